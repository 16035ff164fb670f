// Field attributes beyond kinds and values: file and object values, rich
// text and default style, byte names, additional actions, visibility, the
// default appearance font, XFA packets, unison rebuilds and selected values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_xfa.h"
#include "test_support.h"
#include "vx/vx_memory.h"

using formdump::U8;
using namespace formfix;

namespace {

// Stands as object 6 in the file name cases. Its Params entry is what sets it apart from the bare
// stream in object 7.
const char kEmbedded[] = "<< /Params << /Size 1 >> /Length 1 >>\nstream\nx\nendstream";

TEST(FormFieldFile, ReadsTheFileName) {
  const struct {
    const char* name;
    // Bit 20 of Ff, 1048576, marks a text field as a file-select field. The same kind of file
    // specification without that bit reads as empty text.
    const char* dict;
    const char* filespec;
    const char* value;
  } cases[] = {
      {"UF wins", "<< /T (f) /FT /Tx /Ff 1048576 /V 5 0 R >>",
       "<< /Type /Filespec /F (a.txt) /UF <FEFF00E9002E0074> /EF << /F 6 0 R >> >>", "\xC3\xA9.t"},
      {"F alone", "<< /T (f) /FT /Tx /Ff 1048576 /V 5 0 R >>",
       "<< /Type /Filespec /F (report.pdf) /EF << /F 6 0 R >> >>", "report.pdf"},
      {"default value", "<< /T (f) /FT /Tx /Ff 1048576 /DV 5 0 R >>",
       "<< /Type /Filespec /F (d.txt) /EF << /F 6 0 R >> >>", "d.txt"},
      {"embedded file without Params", "<< /T (f) /FT /Tx /Ff 1048576 /V 5 0 R >>",
       "<< /Type /Filespec /F (a.txt) /EF << /F 7 0 R >> >>", ""},
      {"no embedded file", "<< /T (f) /FT /Tx /Ff 1048576 /V 5 0 R >>",
       "<< /Type /Filespec /F (a.txt) >>", ""},
      {"a dictionary value of a text field", "<< /T (f) /FT /Tx /V 5 0 R >>",
       "<< /Type /Filespec /F (a.txt) /EF << /F 6 0 R >> >>", ""},
      {"a string value", "<< /T (f) /FT /Tx /Ff 1048576 /V (typed) >>", "<< >>", "typed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    one_field f(c.dict, {c.filespec, kEmbedded, "<< /Length 1 >>\nstream\nx\nendstream"});
    pdf_form_field* field = f.field();
    // The expectation belongs to whichever of V and DV the row has, and a missing V falls back to
    // DV. The row with only a DV expects d.txt from both readers, while a row with only a V
    // expects an empty default.
    std::string dv = field->GetFieldDict()->KeyExist("DV") ? c.value : "";
    std::string v = field->GetFieldDict()->KeyExist("V") ? c.value : dv;
    EXPECT_EQ(U8(field->GetFieldValue()), v);
    EXPECT_EQ(U8(field->GetFieldDefaultValue()), dv);
  }
}

TEST(FormFieldFile, ObjectValues) {
  // V is a file specification dictionary and DV a bare stream, so both forms a file value can take
  // are covered by one field.
  one_field f("<< /T (f) /FT /Tx /Ff 1048576 /V 5 0 R /DV 6 0 R >>",
              {"<< /Type /Filespec /F (a.txt) >>", kEmbedded});
  pdf_form_field* field = f.field();
  ASSERT_NE(field->GetFieldObjectValue(), nullptr);
  EXPECT_EQ(field->GetFieldObjectValue()->GetObjNum(), 5u);
  // V holds a dictionary, so the stream reader gives null although the object reader finds the
  // value.
  EXPECT_EQ(field->GetFieldStreamValue(), nullptr);
  EXPECT_EQ(field->GetFieldDefaultStreamValue()->GetObjNum(), 6u);
  // Text never goes into a file-select value.
  EXPECT_FALSE(field->SetFieldValue(L"x"));
  // An indirect object is stored by reference, a direct one taken over.
  pdf_object* stream = f.file.doc()->GetIndirectObject(6);
  EXPECT_TRUE(field->SetFieldFileObjectValue(stream));
  // GetElement shows the entry as stored, without following it, so the reference itself can be
  // checked. The stream reader does follow it and arrives at the same object.
  EXPECT_EQ(field->GetFieldDict()->GetElement("V")->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(field->GetFieldStreamValue(), stream);
  pdf_dictionary* filespec = new pdf_dictionary;
  filespec->SetAtString("F", "b.txt");
  EXPECT_TRUE(field->SetFieldDefaultFileObjectValue(filespec));
  // The same pointer comes back, so the field took the dictionary over without copying it. That is
  // why the test does not delete it.
  EXPECT_EQ(field->GetFieldDefaultObjectValue(), filespec);
  // Setting the value it holds again changes nothing.
  EXPECT_TRUE(field->SetFieldDefaultFileObjectValue(filespec));
  EXPECT_EQ(field->GetFieldDefaultObjectValue(), filespec);
  // A direct object owned elsewhere is refused: it would have two owners.
  pdf_object* owned = f.file.doc()->GetIndirectObject(5)->GetDict()->GetElement("F");
  EXPECT_FALSE(field->SetFieldFileObjectValue(owned));
  // The refusal comes before any change: V still refers to the stream set earlier.
  EXPECT_EQ(field->GetFieldStreamValue(), stream);
  EXPECT_TRUE(field->SetFieldFileObjectValue(nullptr));
  // Null removes V. DV still holds a file specification, so this also shows that the object reader
  // does not fall back to the default, as the text reader does.
  EXPECT_EQ(field->GetFieldObjectValue(), nullptr);
  // Other kinds take no object value.
  one_field text("<< /T (t) /FT /Tx >>");
  // Even null, which clears a file-select field, is refused here: the kind of field is decisive,
  // not the object.
  EXPECT_FALSE(text.field()->SetFieldFileObjectValue(nullptr));
}

TEST(FormFieldText, RichTextStyleAndNames) {
  one_field f("<< /T (c) /Parent 5 0 R >>",
              {"<< /T (p) /FT /Tx /Ff 33554432 /V (plain) /RV (<p>rich</p>) /DS (font: 12pt) "
               "/TU (Alt) /TM (map) /Kids [4 0 R] >>"});
  // The field has only a name of its own. Its type, flags, value and texts come from the parent,
  // so the reads below all test inheritance.
  pdf_form_field* field = f.form.GetField(0);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->IsRichText());
  EXPECT_EQ(U8(field->GetPlainText()), "plain");
  EXPECT_EQ(U8(field->GetRichTextString()), "<p>rich</p>");
  EXPECT_EQ(pdftest::Str(field->GetDefaultStyle()), "font: 12pt");
  // The kid's own dictionary, kept apart from the inherited view so that the checks can tell a
  // written entry from one that merely shows through.
  pdf_dictionary* own = field->GetFieldDict();
  // Equal to the inherited entries: nothing is written on the own dictionary.
  field->SetDefaultStyle("font: 12pt");
  field->SetAlternateName(vx_string("Alt"));
  field->SetMappingName(vx_string("map"));
  EXPECT_FALSE(own->KeyExist("DS"));
  EXPECT_FALSE(own->KeyExist("TU"));
  EXPECT_FALSE(own->KeyExist("TM"));
  field->SetDefaultStyle("color: red");
  // Differs from the inherited style, so this time it is written on the field itself.
  EXPECT_EQ(Show(own->GetElementValue("DS")), "(color: red)");
  field->SetDefaultStyle("");
  // An empty style removes the field's own entry.
  EXPECT_FALSE(own->KeyExist("DS"));
  // Byte names go in as given, text names as PDF text.
  field->SetAlternateName(vx_string("\xFE\xFF\x00\x41", 4));
  // The four bytes are a UTF-16BE byte order mark and the letter A. The length was passed
  // explicitly because the zero byte would otherwise end the string early.
  EXPECT_EQ(U8(field->GetAlternateName()), "A");
  field->SetMappingName(vx_wstring(L"\u00e9"));
  EXPECT_EQ(pdftest::Str(own->GetString("TM")), "\xE9");
  // Rich text is written without comparison, in both forms.
  field->SetRichTextString(vx_wstring(L"<b>\u4e2d</b>"));
  EXPECT_EQ(U8(field->GetRichTextString()), "<b>\xE4\xB8\xAD</b>");
  // For a rich text field the general value reader returns the markup as well, not the "plain"
  // held in the parent's V.
  EXPECT_EQ(U8(field->GetFieldValue()), "<b>\xE4\xB8\xAD</b>");
  field->SetRichTextString(vx_string("<i/>"));
  EXPECT_EQ(pdftest::Str(own->GetString("RV")), "<i/>");
}

TEST(FormFieldActions, SetAdditionalAction) {
  // The field, object 4, has no actions of its own. Its parent, object 5, supplies K, and object 6
  // is an unrelated field whose AA is a direct dictionary.
  one_field f("<< /T (c) /Parent 5 0 R >>",
              {"<< /T (p) /FT /Tx /AA << /K << /S /JavaScript /JS (k) >> >> /Kids [4 0 R] >>",
               "<< /T (other) /FT /Tx /AA << /F << /S /JavaScript /JS (f) >> >> >>"});
  pdf_form_field* field = f.field();
  pdf_dictionary* own = field->GetFieldDict();
  pdf_document* doc = f.file.doc();
  // The inherited dictionary itself: nothing to do.
  field->SetAdditionalAction(field->GetAdditionalAction());
  // Writing it here would cut the field off from later changes to the parent's actions.
  EXPECT_FALSE(own->KeyExist("AA"));
  // A new dictionary becomes an indirect object referred to by AA.
  pdf_dictionary* made = new pdf_dictionary;
  pdf_dictionary* js = new pdf_dictionary;
  js->SetAtName("S", "JavaScript");
  js->SetAtString("JS", "v");
  made->SetAt("V", js);
  pdf_aaction fresh(made);
  field->SetAdditionalAction(fresh);
  // A direct object has number 0, so a nonzero number shows that the call added the dictionary to
  // the document.
  EXPECT_NE(made->GetObjNum(), 0u);
  EXPECT_EQ(own->GetElement("AA")->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(field->GetAdditionalAction().GetDict(), made);
  // Another field's direct AA is copied, not shared.
  pdf_dictionary* other = doc->GetIndirectObject(6)->GetDict();
  pdf_dictionary* theirs = other->GetDict("AA");
  field->SetAdditionalAction(pdf_aaction(theirs));
  // Still direct and, by the next check, still in its old place: the source was neither moved nor
  // made indirect.
  EXPECT_EQ(theirs->GetObjNum(), 0u);
  EXPECT_EQ(other->GetDict("AA"), theirs);
  pdf_dictionary* mine = field->GetAdditionalAction().GetDict();
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(mine, theirs);
  // The copy is not just a different pointer, it brings the action along.
  EXPECT_TRUE(mine->GetDict("F"));
  // A null dictionary removes the own AA; the inherited one shows again.
  field->SetAdditionalAction(pdf_aaction());
  EXPECT_FALSE(own->KeyExist("AA"));
  // K exists only in the parent's dictionary, so finding it proves that the lookup went up again.
  EXPECT_TRUE(field->GetAdditionalAction().GetDict()->GetDict("K"));
}

TEST(FormFieldVisible, FlagsAndRectangles) {
  const struct {
    // Entries put into each widget dictionary. In F, the values 1, 2 and 32 are the PDF flags
    // Invisible, Hidden and NoView, and 4 is Print.
    std::vector<std::string> widgets;
    // The field needs at least one control that passes the flag test and has a rectangle with an
    // area. A hidden widget beside a shown one therefore still gives true.
    bool visible;
    // The controls answer by their flags alone: a widget with zero width or without a Rect counts
    // as visible here while its field does not.
    std::vector<bool> controls;
  } cases[] = {
      {{"/Rect [0 0 10 10]"}, true, {true}},
      {{"/Rect [0 0 10 10] /F 4"}, true, {true}},  // print only
      {{"/Rect [0 0 10 10] /F 32"}, false, {false}},
      {{"/Rect [0 0 10 10] /F 2"}, false, {false}},
      {{"/Rect [0 0 10 10] /F 1"}, false, {false}},
      {{"/Rect [0 0 0 10]"}, false, {true}},
      {{""}, false, {true}},
      {{"/Rect [10 10 0 0]"}, true, {true}},  // corners swapped
      {{"/Rect [0 0 10 10] /F 2", "/Rect [5 5 20 20]"}, true, {false, true}},
      {{}, false, {}},
  };
  for (const auto& c : cases) {
    std::string kids, trace;
    std::vector<std::string> more;
    for (size_t i = 0; i < c.widgets.size(); i++) {
      // The widgets are numbered from 5, so two of them give "5 0 R 6 0 R " and match the order in
      // which they are added.
      kids += std::to_string(5 + i) + " 0 R ";
      more.push_back("<< /Subtype /Widget /Parent 4 0 R " + c.widgets[i] + " >>");
      trace += c.widgets[i] + ";";
    }
    SCOPED_TRACE(trace);
    // Without widgets the field has no Kids (an empty Kids array is not loaded).
    one_field f(kids.empty() ? "<< /T (f) /FT /Tx >>" : "<< /T (f) /FT /Tx /Kids [" + kids + "] >>",
                more);
    ASSERT_NE(f.field(), nullptr);
    EXPECT_EQ((bool)f.field()->IsVisible(), c.visible);
    // The number of controls has to agree before the loop uses the index on both sides.
    ASSERT_EQ(f.field()->CountControls(), (int)c.controls.size());
    for (size_t i = 0; i < c.controls.size(); i++)
      EXPECT_EQ((bool)f.field()->GetControl((int)i)->IsVisible(), c.controls[i]);
  }
}

TEST(FormFieldDA, FontAndSize) {
  const char kFont[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  const struct {
    const char* name;
    // The field's own DA goes first, and an empty one gives way to the form's, as in the second
    // row. Names are compared after decoding: #6c is the letter l, so /He#6cv finds /Helv.
    const char* dict;
    const char* acroform;
    bool font;
    // Size and font stand or fall together. A DA that says 12 Tf still expects 0 when DR does not
    // supply the font.
    float size;
  } cases[] = {
      {"field DA", "<< /T (f) /FT /Tx /DA (/Helv 12 Tf 0 g) >>",
       "/DR << /Font << /Helv 5 0 R >> >>", true, 12},
      {"form DA", "<< /T (f) /FT /Ch /DA () >>",
       "/DA (0 g /Helv 9.5 Tf) /DR << /Font << /Helv 5 0 R >> >>", true, 9.5f},
      {"escaped name", "<< /T (f) /FT /Tx /DA (/He#6cv 10 Tf) >>",
       "/DR << /Font << /Helv 5 0 R >> >>", true, 10},
      {"no DR entry", "<< /T (f) /FT /Tx /DA (/Helv 12 Tf) >>", "/DR << /Font << >> >>", false, 0},
      {"no DR", "<< /T (f) /FT /Tx /DA (/Helv 12 Tf) >>", "", false, 0},
      {"no Tf", "<< /T (f) /FT /Tx /DA (0 g) >>", "/DR << /Font << /Helv 5 0 R >> >>", false, 0},
      {"Tf without a name", "<< /T (f) /FT /Tx /DA (0 g 12 Tf) >>",
       "/DR << /Font << /Helv 5 0 R >> >>", false, 0},
      {"Tf with one operand", "<< /T (f) /FT /Tx /DA (12 Tf) >>",
       "/DR << /Font << /Helv 5 0 R >> >>", false, 0},
      {"not a dictionary", "<< /T (f) /FT /Tx /DA (/Helv 12 Tf) >>",
       "/DR << /Font << /Helv 6 >> >>", false, 0},
      {"check boxes have none", "<< /T (f) /FT /Btn /DA (/Helv 12 Tf) >>",
       "/DR << /Font << /Helv 5 0 R >> >>", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The font is object 5. In the row "not a dictionary" the 6 under /Helv is a plain number and
    // no reference to the second object.
    one_field f(c.dict, {kFont, "<< /Type /Font >>"}, c.acroform);
    pdf_form_field* field = f.field();
    // Opening the form loads no font; the first ask does.
    const pdf_docpage_data::identity_map& fonts = f.file.doc()->GetPageData()->m_FontMap;
    // This has to come before the first GetFont, which is what fills the map.
    EXPECT_EQ(fonts.GetCount(), 0);
    EXPECT_EQ(field->GetFont() != nullptr, c.font);
    // A failed lookup leaves the map empty, with no placeholder for the missing font.
    EXPECT_EQ(fonts.GetCount(), c.font ? 1 : 0);
    EXPECT_FLOAT_EQ(field->GetFontSize(), c.size);
    if (c.font) {
      EXPECT_EQ(pdftest::Str(field->GetFont()->GetBaseFont()), "Helvetica");
    }
  }
}

TEST(FormXFA, PacketsLoadedFromAnArray) {
  const char kDatasets[] =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data>"
      "<form1><name>Ann</name></form1></xfa:data></xfa:datasets>";
  // The length is computed from the text, so the packet can be edited without the stream
  // dictionary going out of step.
  std::string datasets = "<< /Length " + std::to_string(strlen(kDatasets)) + " >>\nstream\n" +
                         kDatasets + "\nendstream";
  const struct {
    const char* name;
    const char* acroform;
    // Whether the form builds an XFA object. Only the array layout does, even without a datasets
    // packet, while a single stream gives null.
    bool made;
    const char* value;
  } cases[] = {
      {"array", "/XFA [(preamble) 5 0 R (datasets) 6 0 R]", true, "Ann"},
      {"array without datasets", "/XFA [(preamble) 5 0 R]", true, ""},
      {"stream", "/XFA 6 0 R", false, ""},
      {"none", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Object 5 is the preamble and object 6 the datasets packet. In the array they follow their
    // names in pairs.
    one_field f("<< /T (f) /FT /Tx >>", {"<< /Length 5 >>\nstream\n<xdp>\nendstream", datasets},
                c.acroform);
    pdf_xfa_form* xfa = f.form.GetXFAForm();
    ASSERT_EQ(xfa != nullptr, c.made);
    if (xfa) {
      // The path starts below xfa:data, so form1.name reaches the text Ann. With no datasets
      // packet the answer is empty text, not a failure.
      EXPECT_EQ(U8(xfa->GetFieldValue(L"form1.name")), c.value);
    }
  }
}

// Radio widgets (objects 5..) exporting the given on-states, checked where
// `as` names the state.
std::vector<std::string> Radios(const std::vector<std::string>& states,
                                const std::vector<std::string>& as) {
  // The lists must have equal lengths and at most three entries, since the appearance stream has
  // to end up as object 8.
  std::vector<std::string> out;
  for (size_t i = 0; i < states.size(); i++)
    out.push_back("<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 9 9] /AS /" + as[i] +
                  " /AP << /N << /" + states[i] + " 8 0 R /Off 8 0 R >> >> >>");
  while (out.size() < 3) out.push_back("<< >>");
  // With two states the objects are 5 and 6 for the widgets, 7 for the filler and 8 for this
  // stream, which all the appearance entries above refer to.
  out.push_back("<< /Length 0 >>\nstream\n\nendstream");  // 8
  return out;
}

TEST(FormFieldCheck, UpdateUnisonStatus) {
  const struct {
    const char* name;
    // The field is loaded with 32768, the radio bit. Two rows set that same value again, and the
    // middle one adds 33554432, the bit for radios in unison.
    int flags;  // set before the rebuild
    const char* entries;
    std::vector<std::string> states;
    std::vector<std::string> as;
    const char* opt;
    // On-state names of the controls after the rebuild. Without unison two buttons with the value
    // Yes must differ, so they become 0 and 1 and the value moves into Opt. Where the values
    // differ, as with a and b, they serve as state names directly.
    const char* on_states;
    // The value follows the renaming. In the first row /Yes becomes /0, the first button. In the
    // second /1 is looked up in Opt, whose second text is Yes, and becomes /Yes.
    const char* v;
  } cases[] = {
      {"unison turned off splits equal values",
       32768,
       "/V /Yes",
       {"Yes", "Yes"},
       {"Yes", "Yes"},
       "[(Yes) (Yes)]",
       "0,1",
       "/0"},
      {"unison turned on joins them",
       32768 | 33554432,
       "/Opt [(Yes) (Yes)] /V /1",
       {"0", "1"},
       {"Off", "1"},
       "(none)",
       "Yes,Yes",
       "/Yes"},
      {"distinct values need no Opt",
       32768,
       "/Opt [(a) (b)] /DV /0",
       {"0", "1"},
       {"Off", "Off"},
       "(none)",
       "a,b",
       "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string kids;
    for (size_t i = 0; i < c.states.size(); i++) kids += std::to_string(5 + i) + " 0 R ";
    one_field f(
        "<< /T (f) /FT /Btn /Ff 32768 " + std::string(c.entries) + " /Kids [" + kids + "] >>",
        Radios(c.states, c.as));
    pdf_form_field* field = f.field();
    // The new flags have to be in place first, because the rebuild chooses the naming by them.
    field->SetFieldFlags((uint32_t)c.flags);
    field->UpdateUnisonStatus(0);
    EXPECT_EQ(f.raw("Opt"), c.opt);
    std::string on;
    for (int i = 0; i < field->CountControls(); i++)
      on += (i ? "," : "") + pdftest::Str(field->GetControl(i)->GetOnStateName());
    EXPECT_EQ(on, c.on_states);
    EXPECT_EQ(f.raw("V"), c.v);
  }
}

TEST(FormFieldCheck, SavedStatusesAndUnisonTest) {
  one_field f("<< /T (f) /FT /Btn /Ff 32768 /Kids [5 0 R 6 0 R 7 0 R] >>",
              Radios({"a", "b", "c"}, {"Off", "b", "Off"}));
  vx_array_tmpl<unsigned char> statuses;
  // A value already in the array shows that the statuses are appended. The result has four
  // elements, the 9 and one for each of the three buttons.
  statuses.Add(9);
  PDF_SaveCheckedFieldStatus(f.field(), statuses);
  ASSERT_EQ(statuses.GetSize(), 4);
  // Packs the three statuses into one number: only b is on, so 0 * 100 + 1 * 10 + 0 gives 10. Any
  // other combination of zeros and ones gives a different number.
  EXPECT_EQ(statuses[1] * 100 + statuses[2] * 10 + statuses[3], 10);
  EXPECT_FALSE(PDF_FormField_IsUnison(f.field()));
  EXPECT_FALSE(PDF_FormField_IsUnison(nullptr));
  one_field check("<< /T (f) /FT /Btn >>");
  // A check box counts as unison without any flag, whereas the radio field above, lacking the bit,
  // does not.
  EXPECT_TRUE(PDF_FormField_IsUnison(check.field()));
}

TEST(FormFieldChoice, SelectedItemValues) {
  const struct {
    const char* entries;
    // The selected values, each closed by a bar. V is not matched against Opt: the number 3 is
    // returned as text although no option has that name. A name such as /a and an empty string
    // select nothing.
    const char* values;
    int count;
  } cases[] = {
      {"/V [(a) (c)] /I [0 2]", "a|c|", 2},
      {"/V (b)", "b|", 1},
      {"/V ()", "", 0},
      {"/I [1]", "1|", 1},  // without V, the indices as texts
      {"", "", 0},
      {"/V 3", "3|", 1},
      {"/V /a", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    one_field f(std::string("<< /T (f) /FT /Ch /Opt [(a) (b) (c)] ") + c.entries + " >>");
    vx_objectarray_tmpl<vx_wstring> values;
    f.field()->GetSelectedItemValues(nullptr, values);
    std::string out;
    // The bar follows each value instead of separating them, so an empty text in the list would
    // still show up.
    for (int i = 0; i < values.GetSize(); i++) out += U8(values[i]) + "|";
    EXPECT_EQ(out, c.values);
    EXPECT_EQ(f.field()->CountSelectedItems(), c.count);
  }
}

TEST(FormFieldSave, FileValueAndActionsPassQpdf) {
  // Declared first, so it is destroyed last, after the reopened document and its form at the end
  // of the test.
  context_scope ctx;
  std::string data = Doc(
      "4 0 R 5 0 R", {"6 0 R 7 0 R"},
      {"<< /T (file) /FT /Tx /Ff 1048576 /Kids [6 0 R] >>", "<< /T (t) /FT /Tx /Kids [7 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [0 0 9 9] >>",
       "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [0 20 9 29] >>"});
  std::string out = vxtest::ScratchDir() + "/form-file-value.pdf";
  {
    // The inner block closes the form and the document before the saved file is checked and opened
    // again.
    opened f(data);
    ASSERT_EQ(f.result(), 0);
    pdf_interactive_form form(f.doc());
    pdf_document* doc = f.doc();
    pdf_dictionary* params = new pdf_dictionary;
    // Params is needed for the final check: the text reader gives an empty name when the embedded
    // file stream lacks it.
    params->SetAtInteger("Size", 1);
    pdf_dictionary* stream_dict = new pdf_dictionary;
    stream_dict->SetAt("Params", params);
    unsigned char* bytes = (unsigned char*)VX_AllocMemory(1);
    bytes[0] = 'x';
    pdf_stream* embedded = new pdf_stream(bytes, 1, stream_dict);
    // The stream must be added to the document first. That gives it the object number which the EF
    // entry below refers to.
    doc->AddIndirectObject(embedded);
    pdf_dictionary* filespec = new pdf_dictionary;
    filespec->SetAtName("Type", "Filespec");
    filespec->SetAtString("F", "notes.txt");
    pdf_dictionary* ef = new pdf_dictionary;
    ef->SetAtReference("F", doc, embedded->GetObjNum());
    filespec->SetAt("EF", ef);
    // The file specification is a direct object without an owner, so the field accepts it and
    // takes it over.
    ASSERT_TRUE(form.GetField(0)->SetFieldFileObjectValue(filespec));
    pdf_dictionary* js = new pdf_dictionary;
    js->SetAtName("S", "JavaScript");
    js->SetAtString("JS", "event.rc = true;");
    // Starts without a dictionary. SetAction supplies one, and the field then stores it as an
    // indirect object.
    pdf_aaction aa;
    aa.SetAction(doc, pdf_aaction::Validate, pdf_action(js));
    form.GetField(1)->SetAdditionalAction(aa);
    form.GetField(1)->SetRichTextString(vx_wstring(L"<p>x</p>"));
    pdf_creator creator(doc);
    ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
  }
  EXPECT_EQ(pdfopen::QpdfProblems(out), "");
  opened back(pdfopen::ReadAll(out));
  ASSERT_EQ(back.result(), 0);
  pdf_interactive_form form(back.doc());
  // Reading the name back takes the whole chain through the incremental save: V, the file
  // specification, its EF reference and the Params of the stream.
  EXPECT_EQ(U8(form.GetField(0)->GetFieldValue()), "notes.txt");
  EXPECT_NE(form.GetField(1)->GetAdditionalAction().GetDict(), nullptr);
  EXPECT_EQ(U8(form.GetField(1)->GetRichTextString()), "<p>x</p>");
}

}  // namespace

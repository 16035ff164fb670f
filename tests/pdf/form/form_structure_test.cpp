// Creating, renaming, merging and deleting fields and widgets: the
// dictionaries written, the form's view, and qpdf's view of the result
// saved as an incremental update.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_interform.h"

using namespace formfix;

namespace {

std::string U8(const vx_wstring& w) { return formdump::U8(w); }
vx_wstring W(const char* utf8) { return vx_wstring::FromUTF8(utf8); }
// Keeps zero bytes, which the UTF-16 names checked below are full of.
std::string Bytes(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

// Gives null for an object that does not exist, so a test can also use it to ask whether an object
// is still there.
pdf_dictionary* Obj(opened& f, int num) {
  pdf_object* o = f.doc()->GetIndirectObject(num);
  return o ? o->GetDict() : nullptr;
}

// The T entries of an array's dictionaries, "-" for one without T.
std::string Names(pdf_array* array) {
  // Keeps a missing array apart from an empty one, which gives "".
  if (!array) return "(none)";
  std::string out;
  for (int i = 0; i < array->GetCount(); i++) {
    pdf_dictionary* d = array->GetDict(i);
    // Decodes T, so a name reads the same here whether it is stored as PDFDocEncoding or UTF-16.
    std::string t = d && d->KeyExist("T") ? U8(d->GetUnicodeText("T")) : "-";
    out += (i ? " " : "") + t;
  }
  return out;
}

// A widget goes on page 3 (callers place widgets; the form never does).
void Place(opened& f, pdf_dictionary* widget, int y) {
  // The page must be object 3 and must already have an Annots array, which the documents built by
  // EmptyForm do. The widget must be an indirect object, since the page refers to it by number. A
  // widget that is not placed is missing from qpdf's list.
  pdf_dictionary* page = Obj(f, 3);
  widget->SetAtRect("Rect", pdf_rect(10, 110, y, y + 20));
  widget->SetAtReference("P", f.doc(), 3);
  pdf_array* annots = page->GetArray("Annots");
  annots->AddReference(f.doc(), widget->GetObjNum());
}

// Saves the change incrementally, checks the file with qpdf and gives
// qpdf's fields, one line per widget: full name, type and value, sorted.
std::vector<std::string> SaveAndListWithQpdf(opened& f, const std::string& name) {
  // The name becomes the file name in the shared scratch directory, so each test passes its own.
  std::string path = vxtest::ScratchDir() + "/" + name + ".pdf";
  {
    // The block ends the creator before qpdf reads the file.
    pdf_creator creator(f.doc());
    EXPECT_TRUE(creator.Create(path.c_str(), PDFCREATE_INCREMENTAL));
  }
  EXPECT_EQ(pdfopen::QpdfProblems(path), "") << name;
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=acroform " + vxtest::ShellQuote(path), &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  Json::parseFromStream(builder, in, &root, &errors);
  std::vector<std::string> lines;
  for (const Json::Value& q : root["acroform"]["fields"]) {
    // Text loses its "u:" mark, while a name such as "/Off" is kept as it is. A field without a
    // value gives a line ending in a space, as in "Name.Last /Tx ".
    std::string value = q["value"].isString() ? q["value"].asString() : "";
    if (value.compare(0, 2, "u:") == 0) value = value.substr(2);
    lines.push_back(q["fullname"].asString() + " " + q["fieldtype"].asString() + " " + value);
  }
  // Sorting keeps the expectations independent of the order in which qpdf lists the widgets.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Lets an expected list be written in place. The parentheses around lines{...} in the checks are
// needed because the preprocessor would otherwise split the macro arguments at the commas between
// the braces.
typedef std::vector<std::string> lines;

// An empty form on one page: objects 1 catalog, 2 pages, 3 page.
std::string EmptyForm() { return Doc("", {""}, {}); }

TEST(FormStructure, CreateFieldWritesTheHierarchy) {
  context_scope ctx;
  opened f(EmptyForm());
  pdf_interactive_form form(f.doc());
  vx_wstring name = W("Name.First");
  pdf_form_field* field = form.CreateField(name, PDF_FIELDTYPE_TEXTFIELD);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(U8(field->GetFullName()), "Name.First");
  // CreateField makes the field alone; a widget comes from CreateControl or AddWidgetToField.
  EXPECT_EQ(field->CountControls(), 0);
  EXPECT_EQ(form.CountFields(), 1);
  pdf_dictionary* acro = form.GetFormDict();
  // The dotted name becomes a chain of dictionaries: "Name" is listed in Fields, and "First" hangs
  // below it in Kids. A top-level node has no Parent.
  EXPECT_EQ(Names(acro->GetArray("Fields")), "Name");
  pdf_dictionary* parent = acro->GetArray("Fields")->GetDict(0);
  EXPECT_FALSE(parent->KeyExist("Parent"));
  EXPECT_EQ(Names(parent->GetArray("Kids")), "First");
  pdf_dictionary* dict = field->GetFieldDict();
  EXPECT_EQ(dict->GetDict("Parent"), parent);
  EXPECT_EQ(Bytes(dict->GetString("FT")), "Tx");
  // The flags must be written even when they are 0, so the presence of the entry is checked apart
  // from its number.
  ASSERT_NE(dict->GetElement("Ff"), nullptr);
  EXPECT_EQ(dict->GetInteger("Ff"), 0);
  // The form dictionary got its shared resources on the way.
  EXPECT_EQ(Bytes(acro->GetString("DA")), "/Helv 0 Tf 0 g");
  // Asked again: the same field, nothing new.
  vx_wstring again = W(" Name . First ");
  EXPECT_EQ(form.CreateField(again, PDF_FIELDTYPE_TEXTFIELD), field);
  EXPECT_EQ(Names(parent->GetArray("Kids")), "First");
  vx_wstring last = W("Name.Last");
  pdf_form_control* control = form.CreateControl(last, PDF_FIELDTYPE_TEXTFIELD);
  ASSERT_NE(control, nullptr);
  // The existing "Name" node is reused; a second one would split the group in two.
  EXPECT_EQ(Names(parent->GetArray("Kids")), "First Last");
  Place(f, control->GetWidget(), 10);
  // Name.First is in the file too, but it has no widget, so qpdf lists Name.Last alone.
  EXPECT_EQ(SaveAndListWithQpdf(f, "structure-name-first"), (lines{"Name.Last /Tx "}));
}

TEST(FormStructure, CreateFieldKinds) {
  // Several kinds share an FT, and the flags tell them apart: Btn goes with 65536, 0 or 32768, and
  // Ch with 131072 or 0. The kinds 0 and 8 lie just outside the range and must be refused.
  const struct {
    int kind;
    const char* ft;
    int ff;
  } cases[] = {{1, "Btn", 65536}, {2, "Btn", 0}, {3, "Btn", 32768}, {4, "Ch", 131072}, {5, "Ch", 0},
               {6, "Tx", 0},      {7, "Sig", 0}, {0, nullptr, 0},   {8, nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    context_scope ctx;
    opened f(EmptyForm());
    pdf_interactive_form form(f.doc());
    vx_wstring name = W("k");
    pdf_form_field* field = form.CreateField(name, c.kind);
    if (!c.ft) {
      EXPECT_EQ(field, nullptr);
      EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "");  // a refusal writes nothing
      // A refused kind must be caught before the shared resources are set up, so there is no DR
      // either.
      EXPECT_FALSE(form.GetFormDict()->KeyExist("DR"));
      continue;
    }
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Bytes(field->GetFieldDict()->GetString("FT")), c.ft);
    EXPECT_EQ(field->GetFieldDict()->GetInteger("Ff"), c.ff);
    // Reading the kind back shows that FT and Ff together are enough to recover it.
    EXPECT_EQ(field->GetFieldType(), c.kind);
  }
  context_scope ctx;
  // Here "a" is a node above the field a.b. It cannot become a field itself, so asking for that
  // name is refused, as is an empty name.
  opened f(
      Doc("4 0 R", {""}, {"<< /T (a) /Kids [5 0 R] >>", "<< /T (b) /Parent 4 0 R /FT /Tx >>"}));
  pdf_interactive_form form(f.doc());
  vx_wstring refused = W("a");
  EXPECT_EQ(form.CreateField(refused, PDF_FIELDTYPE_TEXTFIELD), nullptr);
  vx_wstring empty;
  EXPECT_EQ(form.CreateField(empty, PDF_FIELDTYPE_TEXTFIELD), nullptr);
  // The cast picks the overload that takes a dictionary.
  EXPECT_EQ(form.CreateField((pdf_dictionary*)nullptr, W("x")), nullptr);
}

TEST(FormStructure, CreateControlSplitsAFieldThatIsItsOwnWidget) {
  context_scope ctx;
  opened f(EmptyForm());
  pdf_interactive_form form(f.doc());
  vx_wstring name = W("sig1");
  pdf_form_control* first = form.CreateControl(name, PDF_FIELDTYPE_SIGNATURE);
  ASSERT_NE(first, nullptr);
  pdf_dictionary* w1 = first->GetWidget();
  // With a single widget, the field and the widget share one dictionary, which carries FT and T as
  // well as the widget's entries.
  EXPECT_EQ(w1, first->GetField()->GetFieldDict());
  EXPECT_EQ(Bytes(w1->GetString("Subtype")), "Widget");
  EXPECT_EQ(Bytes(w1->GetString("Type")), "Annot");
  EXPECT_EQ(w1->GetInteger("F"), 4);
  EXPECT_EQ(Bytes(w1->GetString("FT")), "Sig");
  Place(f, w1, 10);

  // A second widget cannot share that dictionary. The field gets a new one that takes over FT and
  // T, and both widgets become its Kids.
  pdf_form_control* second = form.CreateControl(name, PDF_FIELDTYPE_SIGNATURE);
  ASSERT_NE(second, nullptr);
  pdf_form_field* field = second->GetField();
  // The field object stays the same while its dictionary changes, so a dictionary fetched before
  // the split, like w1, no longer is the field's.
  EXPECT_EQ(first->GetField(), field);
  EXPECT_EQ(field->CountControls(), 2);
  pdf_dictionary* fd = field->GetFieldDict();
  EXPECT_NE(fd, w1);
  EXPECT_EQ(Bytes(fd->GetString("FT")), "Sig");
  EXPECT_EQ(U8(fd->GetUnicodeText("T")), "sig1");
  EXPECT_EQ(Names(fd->GetArray("Kids")), "- -");
  // FT and T must leave the old dictionary. With a T left in place, the widget would read as a
  // child field, sig1.sig1.
  EXPECT_FALSE(w1->KeyExist("FT"));
  EXPECT_FALSE(w1->KeyExist("T"));
  EXPECT_EQ(w1->GetDict("Parent"), fd);
  EXPECT_EQ(second->GetWidget()->GetDict("Parent"), fd);
  // The new dictionary takes the place of the old one in Fields; listing both would give the field
  // twice.
  EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "sig1");
  Place(f, second->GetWidget(), 40);
  // The name appears twice because qpdf gives one entry per widget.
  EXPECT_EQ(SaveAndListWithQpdf(f, "structure-sig1"), (lines{"sig1 /Sig ", "sig1 /Sig "}));
}

TEST(FormStructure, AddWidgetToAFieldWithoutWidgets) {
  context_scope ctx;
  opened f(EmptyForm());
  pdf_interactive_form form(f.doc());
  vx_wstring name = W("t");
  pdf_form_field* field = form.CreateField(name, PDF_FIELDTYPE_TEXTFIELD);
  ASSERT_NE(field, nullptr);
  pdf_dictionary* fd = field->GetFieldDict();
  pdf_dictionary* widget = new pdf_dictionary;
  widget->SetAtName("Subtype", "Widget");
  // A name left on the widget must be removed when it joins the field. The "-" in Kids below shows
  // that it is gone.
  widget->SetAtString("T", "stray");
  // Makes the widget an indirect object; the references in Kids and Annots need its number.
  f.doc()->AddIndirectObject(widget);
  pdf_form_control* control = form.AddWidgetToField(field, widget);
  ASSERT_NE(control, nullptr);
  // Nothing to split: the field keeps its dictionary and gains Kids.
  EXPECT_EQ(field->GetFieldDict(), fd);
  EXPECT_EQ(field->CountControls(), 1);
  EXPECT_EQ(Names(fd->GetArray("Kids")), "-");
  EXPECT_EQ(widget->GetDict("Parent"), fd);
  EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "t");
  Place(f, widget, 10);
  EXPECT_EQ(SaveAndListWithQpdf(f, "structure-nowidget"), (lines{"t /Tx "}));
  pdf_form_field* none = nullptr;
  // A missing field or a missing widget is refused with null.
  EXPECT_EQ(form.AddWidgetToField(none, widget), nullptr);
  EXPECT_EQ(form.AddWidgetToField(field, nullptr), nullptr);
}

TEST(FormStructure, UnicodeNameRewritesTheTopLevelSubtree) {
  context_scope ctx;
  opened f(Doc("4 0 R", {""},
               {"<< /T (Section) /Kids [5 0 R] >>", "<< /T (Old) /Parent 4 0 R /FT /Tx >>"}));
  pdf_interactive_form form(f.doc());
  vx_wstring name = W("Section.\xE5\xA7\x93\xE5\x90\x8D");  // 姓名
  pdf_form_field* field = form.CreateField(name, PDF_FIELDTYPE_TEXTFIELD);
  ASSERT_NE(field, nullptr);
  // The two characters do not fit PDFDocEncoding, so T is written as UTF-16: the mark FE FF and
  // then 59D3 and 540D, six bytes together. The length is passed because such strings hold zero
  // bytes.
  EXPECT_EQ(Bytes(field->GetFieldDict()->GetString("T")),
            std::string("\xFE\xFF\x59\xD3\x54\x0D", 6));
  // The other names under the same top-level node are rewritten as well, even those that were
  // plain ASCII: "Section" takes 2 + 7 * 2 = 16 bytes and "Old" takes 2 + 3 * 2 = 8.
  EXPECT_EQ(Bytes(Obj(f, 4)->GetString("T")), std::string("\xFE\xFF\0S\0e\0c\0t\0i\0o\0n", 16));
  EXPECT_EQ(Bytes(Obj(f, 5)->GetString("T")), std::string("\xFE\xFF\0O\0l\0d", 8));
  EXPECT_EQ(U8(field->GetFullName()), "Section.\xE5\xA7\x93\xE5\x90\x8D");
  EXPECT_EQ(form.CountFields(), 2);
  // Plain names elsewhere stay PDFDocEncoded.
  vx_wstring other = W("Plain");
  // This field has a top-level node of its own, so the rewriting above does not reach it.
  pdf_form_field* plain = form.CreateField(other, PDF_FIELDTYPE_TEXTFIELD);
  EXPECT_EQ(Bytes(plain->GetFieldDict()->GetString("T")), "Plain");
  vx_wstring widget_name = W("Section.\xE5\x90\x8D");  // 名
  pdf_form_control* control = form.CreateControl(widget_name, PDF_FIELDTYPE_TEXTFIELD);
  ASSERT_NE(control, nullptr);
  Place(f, control->GetWidget(), 10);
  // The other fields have no widget on the page and do not show up here.
  EXPECT_EQ(SaveAndListWithQpdf(f, "structure-unicode"), (lines{"Section.\xE5\x90\x8D /Tx "}));
}

TEST(FormStructure, CreateFieldOverAnUnknownDictionary) {
  context_scope ctx;
  // Fields holds a dictionary "a" the form does not take as a field (its
  // Kids array is empty).
  opened f(Doc("4 0 R", {""}, {"<< /T (a) /Kids [] >>"}));
  pdf_interactive_form form(f.doc());
  // The dictionary is in Fields, but the form has no field for it, so a lookup among the known
  // fields would miss the name clash.
  EXPECT_EQ(form.CountFields(), 0);
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("FT", "Tx");
  f.doc()->AddIndirectObject(dict);
  // This overload takes a finished dictionary and a name and hooks the dictionary into the tree.
  pdf_form_field* field = form.CreateField(dict, W("a"));
  ASSERT_NE(field, nullptr);
  pdf_array* fields = form.GetFormDict()->GetArray("Fields");
  // Still one entry named "a". It is a new node that holds the old dictionary and the new one as
  // Kids, so neither is lost and the name is not listed twice.
  EXPECT_EQ(Names(fields), "a");
  pdf_dictionary* node = fields->GetDict(0);
  EXPECT_NE(node, Obj(f, 4));
  EXPECT_EQ(Names(node->GetArray("Kids")), "- -");
  // The name moves up to the new node. Left on the old dictionary, it would make that one a.a.
  EXPECT_FALSE(Obj(f, 4)->KeyExist("T"));
  EXPECT_EQ(Obj(f, 4)->GetDict("Parent"), node);
  EXPECT_EQ(dict->GetDict("Parent"), node);
}

// A new field under an existing node finds that node whatever the encoding
// of its T: PDFDocEncoding, UTF-16 with its mark, or an escape.
TEST(FormStructure, CreateFieldFindsTheParentInAnyEncoding) {
  // The five spellings reach the same two names: octal 160 is "p", and octal 351 in PDFDocEncoding
  // is the character U+00E9 that the UTF-16 form spells out. The backslash is doubled so that the
  // escape reaches the file and not the C++ string.
  const struct {
    const char* what;
    const char* t;     // the node's T as written in the file
    const char* name;  // the new field's full name
  } cases[] = {
      {"plain", "(grp)", "grp.x"},
      {"UTF-16", "<FEFF006700720070>", "grp.x"},
      {"escaped", "(gr\\160)", "grp.x"},
      {"PDFDoc beyond ASCII", "(caf\\351)", "caf\xC3\xA9.x"},
      {"UTF-16 beyond ASCII", "<FEFF00630061006600E9>", "caf\xC3\xA9.x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    context_scope ctx;
    opened f(Doc("4 0 R", {"5 0 R"},
                 {std::string("<< /T ") + c.t + " /Kids [5 0 R] >>",
                  "<< /T (old) /FT /Tx /Parent 4 0 R /Subtype /Widget /Rect [0 0 9 9] >>"}));
    pdf_interactive_form form(f.doc());
    vx_wstring name = W(c.name);
    pdf_form_field* field = form.CreateField(name, PDF_FIELDTYPE_TEXTFIELD);
    ASSERT_NE(field, nullptr);
    pdf_array* fields = form.GetFormDict()->GetArray("Fields");
    // A parent that was not recognised would show up as a second entry in Fields.
    ASSERT_EQ(fields->GetCount(), 1) << Names(fields);
    EXPECT_EQ(field->GetFieldDict()->GetDict("Parent"), Obj(f, 4));
    // The new field is added after the existing child.
    EXPECT_EQ(Names(Obj(f, 4)->GetArray("Kids")), "old x");
  }
}

// Text fields x (6) and y (7), each its own widget on page 3, with values.
std::string TwoTextFields() {
  // Fields and Annots list the same objects, because each dictionary is field and widget in one.
  return Doc("4 0 R 5 0 R", {"4 0 R 5 0 R"},
             {"<< /T (x) /FT /Tx /V (vx) /Subtype /Widget /Rect [0 0 50 20] /P 3 0 R >>",
              "<< /T (y) /FT /Tx /V (vy) /Subtype /Widget /Rect [0 30 50 50] /P 3 0 R >>"});
}

TEST(FormStructure, RenameKeepsValueAndWidget) {
  context_scope ctx;
  opened f(TwoTextFields());
  pdf_interactive_form form(f.doc());
  pdf_form_field* x = form.GetField(0);
  vx_wstring name = W("z");
  // The field pointer is passed by reference: after the call it names the field that now has the
  // widgets, which need not be the one passed in.
  ASSERT_TRUE(form.RenameField(x, name));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(U8(x->GetFullName()), "z");
  // The dictionary itself moves, so the value and the widget's entries go with it.
  EXPECT_EQ(x->GetFieldDict(), Obj(f, 4));
  EXPECT_EQ(U8(x->GetFieldValue()), "vx");
  EXPECT_EQ(x->CountControls(), 1);
  // The renamed field is taken out of Fields and appended, so y now comes first.
  EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "y z");
  vx_wstring same = W("z");
  // Renaming a field to the name it already has succeeds.
  EXPECT_TRUE(form.RenameField(x, same));
  // y is a field with a widget and not a group, so nothing can be created below it. The save
  // afterwards shows that the refusal changed nothing.
  vx_wstring refused = W("y.q");
  EXPECT_FALSE(form.RenameField(x, refused));
  EXPECT_EQ(SaveAndListWithQpdf(f, "structure-rename"), (lines{"y /Tx vy", "z /Tx vx"}));
}

TEST(FormStructure, RenameMergesIntoAnExistingField) {
  context_scope ctx;
  opened f(TwoTextFields());
  pdf_interactive_form form(f.doc());
  pdf_form_field* x = form.GetField(0);
  pdf_form_field* y = form.GetField(1);
  vx_wstring name = W("y");
  ASSERT_TRUE(form.RenameField(x, name));
  // x has been merged away, and the pointer now names the field that took its widget.
  EXPECT_EQ(x, y);
  EXPECT_EQ(form.CountFields(), 1);
  EXPECT_EQ(y->CountControls(), 2);
  pdf_dictionary* fd = y->GetFieldDict();
  // y was its own widget. To hold two it is split first, as in
  // CreateControlSplitsAFieldThatIsItsOwnWidget.
  EXPECT_EQ(Names(fd->GetArray("Kids")), "- -");
  // The value of the field merged in is dropped and y keeps its own, so qpdf shows "vy" for both
  // widgets.
  EXPECT_FALSE(Obj(f, 4)->KeyExist("V"));  // widget entries only
  EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "y");
  EXPECT_EQ(SaveAndListWithQpdf(f, "structure-merge"), (lines{"y /Tx vy", "y /Tx vy"}));
}

TEST(FormStructure, RenameNestedFieldToTopLevel) {
  context_scope ctx;
  // a (4) holds b (5), whose widgets 6 and 7 are kids: they stay kids.
  opened f(Doc("4 0 R", {"6 0 R 7 0 R"},
               {"<< /T (a) /Kids [5 0 R] >>",
                "<< /T (b) /Parent 4 0 R /FT /Tx /V (kept) /Kids [6 0 R 7 0 R] >>",
                "<< /Subtype /Widget /Parent 5 0 R /Rect [0 0 10 10] /P 3 0 R >>",
                "<< /Subtype /Widget /Parent 5 0 R /Rect [0 20 10 30] /P 3 0 R >>"}));
  pdf_interactive_form form(f.doc());
  pdf_form_field* b = form.GetField(0);
  ASSERT_EQ(U8(b->GetFullName()), "a.b");
  vx_wstring name = W("c");
  ASSERT_TRUE(form.RenameField(b, name));
  EXPECT_EQ(U8(b->GetFullName()), "c");
  // The field has a dictionary apart from its widgets, so that dictionary moves as a whole with
  // its value and Kids, and the widgets need no change.
  EXPECT_EQ(b->GetFieldDict(), Obj(f, 5));
  // A field listed in Fields has no Parent; a stale one would still give the name a.c.
  EXPECT_FALSE(Obj(f, 5)->KeyExist("Parent"));
  EXPECT_EQ(b->CountControls(), 2);
  EXPECT_EQ(Names(Obj(f, 5)->GetArray("Kids")), "- -");
  EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "c");  // a left empty: gone
  EXPECT_NE(f.doc()->GetIndirectObject(4), nullptr);              // but still in the file
  EXPECT_EQ(SaveAndListWithQpdf(f, "structure-nested"), (lines{"c /Tx kept", "c /Tx kept"}));
}

TEST(FormStructure, RenameAGroupOfFields) {
  const char* grp = "<< /T (grp) /Kids [5 0 R 6 0 R 7 0 R] >>";
  // Makes a field that is its own widget, 10 units high, starting at y, below the group in object
  // 4.
  auto kid = [](const char* t, const char* ft, int y) {
    return std::string("<< /T (") + t + ") /FT /" + ft +
           " /Parent 4 0 R /Subtype /Widget /Rect [0 " + std::to_string(y) + " 10 " +
           std::to_string(y + 10) + "] /P 3 0 R >>";
  };
  {
    context_scope ctx;
    opened f(Doc("4 0 R", {"5 0 R 6 0 R 7 0 R"},
                 {grp, kid("a", "Tx", 0), kid("b", "Tx", 20), kid("c", "Tx", 40)}));
    pdf_interactive_form form(f.doc());
    vx_wstring name = W("z");
    // This overload takes the old name as text, and it may name a group. The three text fields
    // under grp all move to "z", where they become the three widgets of one field.
    ASSERT_TRUE(form.RenameField(W("grp"), name));
    EXPECT_EQ(form.CountFields(), 1);
    EXPECT_EQ(form.GetField(0)->CountControls(), 3);
    EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "z");
    EXPECT_EQ(SaveAndListWithQpdf(f, "structure-group"), (lines{"z /Tx ", "z /Tx ", "z /Tx "}));
  }
  {
    context_scope ctx;
    // With a button between the text fields, the group cannot become one field. The types must be
    // checked before the first move, or a would already be gone from grp when b is refused.
    opened f(Doc("4 0 R", {"5 0 R 6 0 R 7 0 R"},
                 {grp, kid("a", "Tx", 0), kid("b", "Btn", 20), kid("c", "Tx", 40)}));
    pdf_interactive_form form(f.doc());
    vx_wstring name = W("z");
    EXPECT_FALSE(form.RenameField(W("grp"), name));
    EXPECT_EQ(form.CountFields(), 3);
    EXPECT_EQ(U8(form.GetField(0)->GetFullName()), "grp.a");
    // A name that matches no field gives false.
    EXPECT_FALSE(form.RenameField(W("nothing"), name));
  }
  {
    // A new name that is refused moves nothing and says so.
    context_scope ctx;
    opened f(Doc(
        "4 0 R 8 0 R", {"5 0 R 6 0 R 7 0 R"},
        {grp, kid("a", "Tx", 0), kid("b", "Tx", 20), kid("c", "Tx", 40), "<< /T (y) /FT /Tx >>"}));
    pdf_interactive_form form(f.doc());
    vx_wstring name = W("y.q");
    // y is a field, so y.q cannot be created below it. The count and the name of the last child
    // show that the group is whole.
    EXPECT_FALSE(form.RenameField(W("grp"), name));
    EXPECT_EQ(form.CountFields(), 4);
    EXPECT_EQ(U8(form.GetField(2)->GetFullName()), "grp.c");
  }
}

TEST(FormStructure, RenameControlOfARadioWidget) {
  context_scope ctx;
  // Radio r (4) with Opt and widgets 5 (checked, default) and 6.
  opened f(Doc("4 0 R", {"5 0 R 6 0 R"},
               {"<< /T (r) /FT /Btn /Ff 32768 /Opt [(Yes please) (No thanks)] /V /1 /DV /1 "
                "/Kids [5 0 R 6 0 R] >>",
                "<< /Subtype /Widget /Parent 4 0 R /AS /Off /AP << /N << /0 7 0 R /Off 7 0 R >> >> "
                "/Rect [0 0 10 10] /P 3 0 R >>",
                "<< /Subtype /Widget /Parent 4 0 R /AS /1 /AP << /N << /1 7 0 R /Off 7 0 R >> >> "
                "/Rect [0 20 10 30] /P 3 0 R >>",
                "<< /Length 0 >>\nstream\n\nendstream"}));
  pdf_interactive_form form(f.doc());
  pdf_form_field* r = form.GetField(0);
  ASSERT_EQ(r->CountControls(), 2);
  // Control 1 is object 6. Its state "/1" is the one that V and DV name, so it is both checked and
  // checked by default, and its export value is the second entry of Opt.
  pdf_form_control* moved = r->GetControl(1);
  ASSERT_TRUE(moved->IsChecked());
  ASSERT_EQ(U8(moved->GetExportValue()), "No thanks");
  vx_wstring name = W("r2");
  // Moves a single widget out of its field, while RenameField moves a field with its widgets.
  ASSERT_TRUE(form.RenameControl(moved, name));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(r->CountControls(), 1);
  EXPECT_EQ(Obj(f, 4)->GetArray("Opt")->GetCount(), 1);  // its entry left with it
  pdf_form_field* r2 = moved->GetField();
  EXPECT_EQ(U8(r2->GetFullName()), "r2");
  EXPECT_EQ(r2->GetFieldDict(), Obj(f, 6));  // the widget is the new field
  // The new field must carry over the type and flags, since the widget had them from its parent;
  // without Ff 32768 it would no longer be a radio button.
  EXPECT_EQ(r2->GetType(), pdf_form_field::RadioButton);
  // The export value came from the old field's Opt, so it must be carried along when that array
  // loses the entry.
  EXPECT_EQ(U8(moved->GetExportValue()), "No thanks");
  EXPECT_TRUE(moved->IsChecked());
  EXPECT_TRUE(moved->IsDefaultChecked());
  EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "r r2");
  std::vector<std::string> q = SaveAndListWithQpdf(f, "structure-radio");
  // Sorting puts r before r2, as a space sorts before "2". The name of the new state is left open;
  // the value must just not be Off, because the widget is still checked.
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].substr(0, 7), "r /Btn ");
  EXPECT_EQ(q[1].substr(0, 8), "r2 /Btn ");
  EXPECT_NE(q[1], "r2 /Btn /Off");
}

TEST(FormStructure, DeleteFieldEmptiesAncestors) {
  context_scope ctx;
  opened f(Doc("4 0 R 6 0 R", {"5 0 R 6 0 R"},
               {"<< /T (a) /Kids [5 0 R] >>",
                "<< /T (b) /Parent 4 0 R /FT /Tx /Subtype /Widget /Rect [0 0 1 1] /P 3 0 R >>",
                "<< /T (c) /FT /Tx /Subtype /Widget /Rect [0 2 1 3] /P 3 0 R >>"}));
  pdf_interactive_form form(f.doc());
  pdf_form_field* b = form.GetField(0);
  ASSERT_EQ(U8(b->GetFullName()), "a.b");
  // The pointer is set to null by the call, since the field it named is gone.
  form.DeleteField(b);
  EXPECT_EQ(b, nullptr);
  // a held nothing but b, so it leaves Fields together with it.
  EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "c");
  EXPECT_EQ(form.CountFields(), 1);
  // The widget's dictionary still exists, but the form no longer knows a control for it.
  EXPECT_EQ(form.GetControlByDict(Obj(f, 5)), nullptr);
  EXPECT_NE(Obj(f, 4), nullptr);  // dictionaries stay in the document
  // An empty name takes the fields still there, here c. Fields stays behind as an empty array.
  form.DeleteField(vx_wstring());
  EXPECT_EQ(form.CountFields(), 0);
  EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "");
}

TEST(FormStructure, DeleteEndsOnLoopingParents) {
  context_scope ctx;
  // The field's parents 5 and 6 have no Kids and point at each other.
  opened f(Doc("4 0 R", {"4 0 R"},
               {"<< /T (x) /FT /Tx /Parent 5 0 R /Subtype /Widget /Rect [0 0 1 1] >>",
                "<< /Parent 6 0 R >>", "<< /Parent 5 0 R >>"}));
  pdf_interactive_form form(f.doc());
  // The loop must not stop the field from loading, or the deletion below would have nothing to
  // walk.
  ASSERT_EQ(form.CountFields(), 1);
  pdf_form_field* x = form.GetField(0);
  // Deleting climbs from object 4 to its ancestors: 5, then 6, then 5 again. The climb needs an
  // end of its own, because no ancestor lacks a Parent.
  form.DeleteField(x);
  EXPECT_EQ(form.CountFields(), 0);
}

TEST(FormStructure, DeleteControl) {
  context_scope ctx;
  opened f(Doc("4 0 R", {"5 0 R 6 0 R"},
               {"<< /T (t) /FT /Tx /Kids [5 0 R 6 0 R] >>",
                "<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 1 1] >>",
                "<< /Subtype /Widget /Parent 4 0 R /Rect [0 2 1 3] >>"}));
  pdf_interactive_form form(f.doc());
  pdf_form_field* t = form.GetField(0);
  pdf_form_control* c = t->GetControl(0);
  form.DeleteControl(c);
  // The control is deleted and the caller's pointer cleared, so the next one has to be fetched
  // again from the field.
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(t->CountControls(), 1);
  // The widget must leave Kids as well, or it would come back as a control when the file is read
  // again.
  EXPECT_EQ(Obj(f, 4)->GetArray("Kids")->GetCount(), 1);
  c = t->GetControl(0);
  form.DeleteControl(c);  // the last one takes the field along
  EXPECT_EQ(form.CountFields(), 0);
  EXPECT_EQ(Names(form.GetFormDict()->GetArray("Fields")), "");
  pdf_form_control* none = nullptr;
  // A null control must simply be accepted.
  form.DeleteControl(none);
}

// A form with 40 top-level text fields f00..f39 (objects 4..43, each its
// own widget) and "sp" (44) whose name is stored as UTF-16: large enough
// for the top level's name index, which must answer as walking the
// siblings does.
std::string WideTopLevel() {
  std::string fields, annots;
  std::vector<std::string> objects;
  // Runs to 40 inclusive, which makes 41 objects. The last one is "sp", written as UTF-16 with its
  // mark: 0073 is "s" and 0070 is "p".
  for (int i = 0; i <= 40; i++) {
    char name[8];
    snprintf(name, sizeof name, "f%02d", i);
    std::string t = i < 40 ? "(" + std::string(name) + ")" : "<FEFF00730070>";
    objects.push_back("<< /T " + t + " /FT /Tx /Subtype /Widget /Rect [0 0 10 10] /P 3 0 R >>");
    // The same list of references serves as Fields and as the page's Annots.
    fields += std::to_string(4 + i) + " 0 R ";
  }
  return Doc(fields, {fields}, objects);
}

// Moves the only widget of the top-level field `from` to `to`.
bool Move(pdf_interactive_form& form, const char* from, const char* to) {
  pdf_form_field* field = form.GetField(0, W(from));
  // A field with several widgets would stay in place when one of them moves, and the expected
  // order of names would not hold.
  if (!field || field->CountControls() != 1) return false;
  pdf_form_control* control = field->GetControl(0);
  vx_wstring name = W(to);
  // Beyond the return value, the control must still exist and belong to a field with the wanted
  // name.
  return form.RenameControl(control, name) && control &&
         U8(control->GetField()->GetFullName()) == to;
}

// A dictionary named `t` put into Fields behind the form's back, in place
// of the one named `instead` when that is given (the array keeps its size).
void PutBehindTheForm(opened& f, pdf_interactive_form& form, const char* t,
                      const char* instead = nullptr) {
  // The dictionary has just a name, and the form is not told about it, so the change can be
  // noticed in the Fields array alone.
  pdf_dictionary* d = new pdf_dictionary;
  d->SetAtString("T", t);
  f.doc()->AddIndirectObject(d);
  pdf_array* fields = form.GetFormDict()->GetArray("Fields");
  for (int i = 0; instead && i < fields->GetCount(); i++) {
    pdf_dictionary* kid = fields->GetDict(i);
    if (kid && Bytes(kid->GetString("T")) == instead) {
      // Swapped in place, the array keeps its count, so a name index that checks just the size
      // would go on giving the old entry. Without a replacement the dictionary is appended and the
      // count grows.
      fields->SetAt(i, new pdf_reference(f.doc(), d->GetObjNum()));
      return;
    }
  }
  fields->AddReference(f.doc(), d->GetObjNum());
}

TEST(FormStructure, TopLevelNamesOfALargeForm) {
  // The steps give false as soon as a move fails. Head and tail are compared with the start and
  // the end of the names in Fields, and the last number with the form's own count of fields.
  struct step_case {
    const char* what;
    std::function<bool(opened&, pdf_interactive_form&)> steps;
    const char* head;  // the first and last names of Fields
    const char* tail;
    int fields;
  };
  // When a widget moves onto a name already taken, that node ends up last: f39 lands behind sp
  // because its dictionary is split to hold two widgets. Two fields become one, so 41 goes down to
  // 40.
  const step_case cases[] = {
      {"moved onto a later sibling: merged",
       [](opened&, pdf_interactive_form& form) { return Move(form, "f00", "f39"); }, "f01 f02",
       "f38 sp f39", 40},
      {"moved onto the UTF-16 name: merged",
       [](opened&, pdf_interactive_form& form) { return Move(form, "f00", "sp"); }, "f01 f02",
       "f38 f39 sp", 40},
      {"every field renamed and back: the order of the moves",
       [](opened&, pdf_interactive_form& form) {
         char from[8], to[8];
         // The first pass renames f00 to n00 and so on, the second renames them back. A moved
         // field goes to the end of Fields, so sp, which does not move, comes out first and the
         // others follow in their old order.
         for (int pass = 0; pass < 2; pass++)
           for (int i = 0; i < 40; i++) {
             snprintf(from, sizeof from, pass ? "n%02d" : "f%02d", i);
             snprintf(to, sizeof to, pass ? "f%02d" : "n%02d", i);
             if (!Move(form, from, to)) return false;
           }
         return true;
       },
       "sp f00 f01", "f38 f39", 41},
      {"names put in behind the form are found",
       [](opened& f, pdf_interactive_form& form) {
         // A first move under a new name comes before the array is changed from outside, so the
         // lookups that follow cannot rest on what was known by then.
         if (!Move(form, "f00", "a")) return false;
         PutBehindTheForm(f, form, "yy");
         if (!Move(form, "f02", "yy") || !Move(form, "f03", "b")) return false;
         // f05 is replaced in the array, but the form still counts its field, so the total stays
         // 41.
         PutBehindTheForm(f, form, "zz", "f05");
         return Move(form, "f01", "zz");
       },
       "f04 f06 f07", "sp a yy b zz", 41},
      {"a name listed twice: the first takes the widget",
       [](opened& f, pdf_interactive_form& form) {
         PutBehindTheForm(f, form, "d");
         PutBehindTheForm(f, form, "d");
         return Move(form, "f02", "d");
       },
       "f00 f01 f03", "sp d d", 41},
  };
  for (const step_case& c : cases) {
    SCOPED_TRACE(c.what);
    context_scope ctx;
    opened f(WideTopLevel());
    pdf_interactive_form form(f.doc());
    ASSERT_EQ(form.CountFields(), 41);
    // A failed step ends the test here, since the names would say little after half the moves.
    ASSERT_TRUE(c.steps(f, form));
    std::string names = Names(form.GetFormDict()->GetArray("Fields"));
    std::string head = c.head, tail = c.tail;
    EXPECT_EQ(names.substr(0, head.size()), head) << names;
    // The shorter of the two lengths is subtracted, because names.size() - tail.size() would wrap
    // around if the list came out shorter than the expected tail.
    EXPECT_EQ(names.substr(names.size() - std::min(names.size(), tail.size())), tail) << names;
    EXPECT_EQ(form.CountFields(), c.fields);
  }
}

}  // namespace

// Form data: FDF export and import round trips checked by qpdf, embedded
// files by zlib-flate and cmp, required fields, resets and completion.
#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <sstream>
#include <string>

#include "form_fixture.h"
#include "notify_stub.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_fdf.h"
#include "test_support.h"

using formdump::U8;
using namespace formfix;

namespace {

// Strings in these tests are written as UTF-8 bytes, escaped where they are not ASCII (\xC3\xA9 is
// é). They go into the library through W and come back through U8, so comparisons do not depend on
// the encoding of the source file.
vx_wstring W(const char* utf8) { return vx_wstring::FromUTF8(utf8); }

// Text, CJK text, check box, combo box, list box; one page.
std::string DataDoc() {
  // The six bodies are objects 4 to 9 in order, so GetField(0) to GetField(4) follow the field
  // list: name, cjk, ok, c, l. Adding a body or changing the order shifts both the object numbers
  // and those indexes. Object 9 is an empty stream that both check box states share; /Ff 131072 is
  // the combo flag, and it is all that separates c from the list box l in kind.
  return Doc("4 0 R 5 0 R 6 0 R 7 0 R 8 0 R", {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R"},
             {"<< /T (name) /FT /Tx /Subtype /Widget /Rect [0 0 99 20] >>",
              "<< /T (cjk) /FT /Tx /Subtype /Widget /Rect [0 30 99 50] >>",
              "<< /T (ok) /FT /Btn /Subtype /Widget /Rect [0 60 20 80] /AS /Off "
              "/AP << /N << /Yes 9 0 R /Off 9 0 R >> >> >>",
              "<< /T (c) /FT /Ch /Ff 131072 /Opt [(a) (b)] /Subtype /Widget /Rect [0 90 99 110] >>",
              "<< /T (l) /FT /Ch /Opt [(x) (y)] /Subtype /Widget /Rect [0 120 99 160] >>",
              "<< /Length 0 >>\nstream\n\nendstream"});
}

// Maps each full field name to its value as JSON text, as qpdf reads the saved file. The command's
// exit status and the parser's result are not looked at: if either fails, root has no fields and
// the map comes back empty. Callers must therefore check the size before comparing two maps.
std::map<std::string, std::string> QpdfValues(const std::string& path) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=acroform " + vxtest::ShellQuote(path), &text);
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  Json::Value root;
  Json::parseFromStream(builder, in, &root, &errors);
  std::map<std::string, std::string> out;
  for (const Json::Value& f : root["acroform"]["fields"])
    out[f["fullname"].asString()] = f["value"].toStyledString();
  return out;
}

// Uses EXPECT rather than ASSERT because a fatal gtest assertion may only stand in a function
// returning void. The path is returned even when writing failed, so the failure is recorded here
// and the caller carries on.
std::string Save(pdf_document* doc, const std::string& name) {
  std::string path = vxtest::ScratchDir() + "/" + name;
  pdf_creator creator(doc);
  EXPECT_TRUE(creator.Create(path.c_str()));
  return path;
}

// One copy of the document is filled, saved and exported to FDF; a second, untouched copy imports
// that FDF and is saved too. The two PDFs are then compared through qpdf, so the library's own
// reader does not judge its writer.
TEST(FormData, FdfRoundTripAsQpdfSeesIt) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string fdf_path = vxtest::ScratchDir() + "/data.fdf";
  std::string filled_path;
  {
    // The block closes this form and document before the second copy opens, so the filled values
    // can reach it only through the FDF file on disk.
    opened f(DataDoc());
    pdf_interactive_form form(f.doc());
    ASSERT_EQ(form.CountFields(), 5);
    // The accented Latin letters here fit PDF's single-byte text encoding, while the CJK
    // characters in the next value need UTF-16, so both ways of writing a string make the round
    // trip.
    ASSERT_TRUE(form.GetField(0)->SetFieldValue(W("Jos\xC3\xA9 \xC3\x9Cnal")));
    ASSERT_TRUE(form.GetField(1)->SetFieldValue(W("\xE4\xBD\x93\xE6\xB8\xA9 37\xC2\xB0")));
    ASSERT_TRUE(form.GetField(2)->CheckControl(0, TRUE));
    ASSERT_TRUE(form.GetField(3)->SetFieldValue(W("b")));
    ASSERT_TRUE(form.GetField(4)->SetFieldValue(W("y")));
    filled_path = Save(f.doc(), "filled.pdf");
    pdf_fdf_document* fdf = form.ExportToFDF(W("/data/visit.pdf"));
    ASSERT_NE(fdf, nullptr);
    ASSERT_TRUE(fdf->WriteFile(fdf_path.c_str()));
    delete fdf;
  }
  std::string imported_path;
  {
    opened f(DataDoc());
    pdf_interactive_form form(f.doc());
    pdf_fdf_document* fdf = pdf_fdf_document::ParseFile(fdf_path.c_str());
    ASSERT_NE(fdf, nullptr);
    EXPECT_TRUE(form.ImportFromFDF(fdf));
    delete fdf;
    imported_path = Save(f.doc(), "imported.pdf");
  }
  std::map<std::string, std::string> filled = QpdfValues(filled_path);
  // Must come before the comparison: two failed qpdf runs would give two empty maps, which are
  // equal.
  ASSERT_EQ(filled.size(), 5u);
  EXPECT_EQ(QpdfValues(imported_path), filled);
  // qpdf escapes the CJK characters in its JSON text.
  EXPECT_NE(filled["cjk"].find("\\u4f53\\u6e29 37"), std::string::npos) << filled["cjk"];
}

// A file-select value is embedded only when the user picked the file in
// this session and it is small enough; otherwise its name travels.
TEST(FormData, FileSelectExport) {
  VX_REQUIRE_TOOL("zlib-flate");
  VX_REQUIRE_TOOL("cmp");
  std::string dir = vxtest::ScratchDir();
  // The space and the é put shell quoting and the encoding of the file name to the test along with
  // the contents.
  std::string small = dir + "/scan \xC3\xA9.bin";
  std::string data;
  // The bytes run through 0 to 250 and repeat every 251, for example i = 36 gives 252 % 251 = 1.
  // Zero bytes and bytes above 127 are both present, so text handling anywhere on the way would
  // show up in cmp.
  for (int i = 0; i < 5000; i++) data += (char)(i * 7 % 251);
  ASSERT_TRUE(vxtest::WriteFile(small, data));
  std::string big = dir + "/big.bin";
  // truncate sets the size without writing 65 MiB of data, which keeps the oversized case quick.
  ASSERT_EQ(vxtest::RunCommand("truncate -s 65M " + vxtest::ShellQuote(big)), 0);
  struct row {
    std::string value;
    bool picked;
    bool embedded;
  };
  // Only the first row meets every condition. The others each break one: not picked, too big, or
  // picked but absent from disk; in all three the path is expected as plain text.
  for (const row& r : std::vector<row>{{small, true, true},
                                       {small, false, false},
                                       {big, true, false},
                                       {dir + "/missing.bin", true, false}}) {
    SCOPED_TRACE(r.value + (r.picked ? " picked" : ""));
    context_scope ctx;
    std::string bytes = formdump::U8(W(r.value.c_str()));
    // /Ff 1048576 is the file-select flag of a text field. The path goes in as a hex string so
    // that no character in it needs escaping in PDF syntax.
    opened f(Doc(
        "4 0 R",
        {"4 0 R"}, {"<< /T (f) /FT /Tx /Ff 1048576 /Subtype /Widget /Rect [0 0 9 9] /V <" + [&] {
          std::string hex;
          char b[3];
          vx_string enc = PDF_EncodeText(W(r.value.c_str()).c_str());
          for (int i = 0; i < enc.GetLength(); i++) {
            // The cast keeps a byte such as E9 from being sign-extended where char is signed: it
            // would print as FFFFFFE9, and the three-byte buffer would keep just "FF".
            snprintf(b, 3, "%02X", (unsigned char)enc[i]);
            hex += b;
          }
          return hex;
        }() + "> >>"}));
    pdf_interactive_form form(f.doc());
    // The pick is recorded on this form object, so it has to happen before the export that
    // consults it.
    if (r.picked) form.AddPickedFile(W(r.value.c_str()));
    pdf_fdf_document* fdf = form.ExportToFDF(vx_wstring());
    ASSERT_NE(fdf, nullptr);
    pdf_dictionary* entry = fdf->GetFDFDict()->GetArray("Fields")->GetDict(0);
    pdf_object* v = entry->GetElementValue("V");
    ASSERT_NE(v, nullptr);
    if (!r.embedded) {
      EXPECT_EQ(U8(v->GetUnicodeText()), r.value);
      delete fdf;
      continue;
    }
    ASSERT_EQ(v->GetType(), PDFOBJ_DICTIONARY);
    // UF carries the bare file name; the directory part of the field's value is not exported with
    // an embedded file.
    EXPECT_EQ(U8(v->GetDict()->GetUnicodeText("UF")), "scan \xC3\xA9.bin");
    // Through the writer and parser, then zlib-flate.
    std::string fdf_path = dir + "/file.fdf";
    ASSERT_TRUE(fdf->WriteFile(fdf_path.c_str()));
    delete fdf;
    pdf_fdf_document* back = pdf_fdf_document::ParseFile(fdf_path.c_str());
    ASSERT_NE(back, nullptr);
    pdf_dictionary* filespec = back->GetFDFDict()->GetArray("Fields")->GetDict(0)->GetDict("V");
    ASSERT_NE(filespec, nullptr);
    pdf_stream* stream = filespec->GetDict("EF")->GetStream("F");
    ASSERT_NE(stream, nullptr);
    // DL is the length of the unpacked data, 5000 here, whereas the raw size used below is that of
    // the compressed bytes.
    EXPECT_EQ(stream->GetDict()->GetInteger("DL"), (int)data.size());
    std::string raw(stream->GetRawSize(), '\0');
    // Raw reading skips the library's own decoder, leaving the decompression to zlib-flate. The
    // bytes are copied out before back is deleted, because the stream belongs to that document.
    ASSERT_TRUE(stream->ReadRawData(0, (unsigned char*)&raw[0], (uint32_t)raw.size()));
    delete back;
    ASSERT_TRUE(vxtest::WriteFile(dir + "/packed", raw));
    // The && makes the status 0 only if unpacking succeeded and cmp found the files identical.
    EXPECT_EQ(
        vxtest::RunCommand("zlib-flate -uncompress < " + vxtest::ShellQuote(dir + "/packed") +
                           " > " + vxtest::ShellQuote(dir + "/unpacked") + " && cmp " +
                           vxtest::ShellQuote(dir + "/unpacked") + " " + vxtest::ShellQuote(small)),
        0);
  }
}

// Imported strings decode as PDF text whatever their marks; kids nest.
TEST(FormData, ImportDecodingAndNesting) {
  struct row {
    std::string entry;
    const char* field;
    const char* expected;
  };
  // FEFF marks big-endian UTF-16, so 00E9 4F53 is é体; FFFE marks little-endian, with the same
  // units byte-swapped. Without a mark each byte is one character: 4A E9 is Jé. A name is accepted
  // as a value as well, with #E9 decoded. The last two rows carry no value or an unknown name, and
  // t must keep "old".
  for (const row& r :
       std::vector<row>{{"<< /T (a) /Kids [<< /T (b) /V (x) >>] >>", "a.b", "x"},
                        {"<< /T (t) /V <FEFF00E94F53> >>", "t", "\xC3\xA9\xE4\xBD\x93"},
                        {"<< /T (t) /V <FFFEE900534F> >>", "t", "\xC3\xA9\xE4\xBD\x93"},
                        {"<< /T (t) /V <4AE9> >>", "t", "J\xC3\xA9"},
                        {"<< /T (t) /V /Caf#E9 >>", "t", "Caf\xC3\xA9"},
                        {"<< /T (t) >>", "t", "old"},
                        {"<< /T (nope) /V (x) >>", "t", "old"}}) {
    SCOPED_TRACE(r.entry);
    context_scope ctx;
    // Kid 6 has no /T, so it is merely the widget of field t. Kid 7 has its own /T and is
    // therefore a field of its own, with the full name a.b.
    opened f(
        Doc("4 0 R 5 0 R", {"6 0 R 7 0 R"},
            {"<< /T (t) /FT /Tx /V (old) /Kids [6 0 R] >>", "<< /T (a) /FT /Tx /Kids [7 0 R] >>",
             "<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 9 9] >>",
             "<< /T (b) /Subtype /Widget /Parent 5 0 R /Rect [0 20 9 29] >>"}));
    pdf_interactive_form form(f.doc());
    std::string text = "%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [" + r.entry +
                       "] >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
    pdf_fdf_document* fdf =
        pdf_fdf_document::ParseMemory((const unsigned char*)text.data(), (unsigned)text.size());
    ASSERT_NE(fdf, nullptr);
    EXPECT_TRUE(form.ImportFromFDF(fdf));
    delete fdf;
    EXPECT_EQ(U8(form.GetField(0, W(r.field))->GetFieldValue()), r.expected);
  }
  // No FDF dictionary or no Fields: nothing imported, reported.
  context_scope ctx;
  opened f(DataDoc());
  pdf_interactive_form form(f.doc());
  // Kids nested past 32 levels are not followed (the FDF parser refuses
  // such files, so the entry is built here).
  pdf_dictionary* top = new pdf_dictionary;
  // at walks down while top keeps the root. After 40 rounds at is the innermost dictionary, and it
  // alone is given a V.
  pdf_dictionary* at = top;
  for (int i = 0; i < 40; i++) {
    at->SetAtString("T", "name");
    pdf_array* kids = new pdf_array;
    pdf_dictionary* kid = new pdf_dictionary;
    kids->Add(kid);
    at->SetAt("Kids", kids);
    at = kid;
  }
  at->SetAtString("V", "deep");
  form.FDF_ImportField(top, vx_wstring(), 0, 0);
  EXPECT_EQ(U8(form.GetField(0)->GetFieldValue()), "");
  // The tree was built by hand and belongs to no document, so the test has to release it.
  top->Release();
  std::string text = "%FDF-1.2\n1 0 obj\n<< /FDF << >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n";
  pdf_fdf_document* fdf =
      pdf_fdf_document::ParseMemory((const unsigned char*)text.data(), (unsigned)text.size());
  ASSERT_NE(fdf, nullptr);
  EXPECT_FALSE(form.ImportFromFDF(fdf));
  EXPECT_FALSE(form.ImportFromFDF(nullptr));
  delete fdf;
}

TEST(FormData, RequiredFieldsAndExportChoice) {
  context_scope ctx;
  // p (4) holds V for its required kid p.k (5); r (6) a required radio
  // without V; cb (7) and lb (8) empty; x (9) no-export; e (10) required
  // and empty.
  opened f(Doc("4 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R", {"5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R"},
               {"<< /T (p) /FT /Tx /V (inherited) /Kids [5 0 R] >>",
                "<< /T (k) /Ff 2 /Parent 4 0 R /Subtype /Widget /Rect [0 0 9 9] >>",
                "<< /T (r) /FT /Btn /Ff 32770 /Subtype /Widget /Rect [0 0 9 9] >>",
                "<< /T (cb) /FT /Btn /Subtype /Widget /Rect [0 0 9 9] >>",
                "<< /T (lb) /FT /Ch /Opt [(a)] /Subtype /Widget /Rect [0 0 9 9] >>",
                "<< /T (x) /FT /Tx /Ff 6 /Subtype /Widget /Rect [0 0 9 9] >>",
                "<< /T (e) /FT /Tx /Ff 2 /V () /Subtype /Widget /Rect [0 0 9 9] >>"}));
  pdf_interactive_form form(f.doc());
  // Ff 2 is the required flag, 4 is no-export and 32768 is radio, so r has 32770 and x has 6. p.k
  // passes through the value inherited from p, which leaves r as the first required field without
  // one.
  pdf_form_field* first = form.CheckRequiredFields();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(U8(first->GetFullName()), "r");
  vx_array_tmpl<pdf_form_field*> only_e;
  only_e.Add(form.GetField(0, W("e")));
  // With TRUE the list names the fields to check, so e is reported although r comes earlier in the
  // form. With FALSE and no list the result is null even though r is still empty.
  EXPECT_EQ(form.CheckRequiredFields(&only_e, TRUE), only_e[0]);
  EXPECT_EQ(form.CheckRequiredFields(nullptr, FALSE), nullptr);
  // The export keeps the inherited value and skips the empty required
  // ones and the no-export field.
  pdf_fdf_document* fdf = form.ExportToFDF(vx_wstring());
  pdf_array* list = fdf->GetFDFDict()->GetArray("Fields");
  std::string names;
  for (int i = 0; i < list->GetCount(); i++)
    names += U8(list->GetDict(i)->GetUnicodeText("T")) + "=" +
             Show(list->GetDict(i)->GetElementValue("V")) + " ";
  // Empty fields that are not required still travel: cb as an empty name and lb as an entry
  // without V. r and e drop out as required and empty, x as no-export.
  EXPECT_EQ(names, "p.k=(inherited) cb=/ lb=(none) ");
  delete fdf;
  // An empty list with include set exports nothing.
  vx_array_tmpl<pdf_form_field*> empty;
  fdf = form.ExportToFDF(vx_wstring(), empty, TRUE, FALSE);
  EXPECT_EQ(fdf->GetFDFDict()->GetArray("Fields")->GetCount(), 0);
  delete fdf;
}

TEST(FormData, ResetCases) {
  struct row {
    const char* dict;
    int notify_answer;  // 1 none installed
    int result;
    const char* value_after;
  };
  // A reset takes /DV, or clears the value when there is none. It returns 0 both when the value
  // already equals the default and when the notifier refuses with a negative answer; value_after
  // tells the two apart.
  for (const row& r :
       std::vector<row>{{"<< /T (t) /FT /Tx /V (now) /DV (was) >>", 1, 1, "was"},
                        {"<< /T (t) /FT /Tx /V (same) /DV (same) >>", 1, 0, "same"},
                        {"<< /T (t) /FT /Tx /V (now) >>", 1, 1, ""},
                        {"<< /T (t) /FT /Tx /V (now) /DV (was) >>", -1, 0, "now"},
                        {"<< /T (t) /FT /Ch /Opt [(a) (b)] /V (b) /I [1] /DV (a) >>", 1, 1, "a"},
                        // A refused list reset keeps the selection.
                        {"<< /T (t) /FT /Ch /Opt [(a) (b)] /V (b) /I [1] /DV (a) >>", -1, 0, "b"},
                        {"<< /T (t) /FT /Ch /Opt [(a) (b)] /V (b) /I [1] >>", 1, 1, ""}}) {
    SCOPED_TRACE(std::string(r.dict) + " answer " + std::to_string(r.notify_answer));
    context_scope ctx;
    std::string d = r.dict;
    // Each dict ends in ">>", so inserting two characters before the end puts the widget entries
    // inside the dictionary.
    d.insert(d.size() - 2, " /Subtype /Widget /Rect [0 0 9 9]");
    opened f(Doc("4 0 R", {"4 0 R"}, {d}));
    pdf_interactive_form form(f.doc());
    answering_notify n(r.notify_answer);
    if (r.notify_answer < 0) form.SetFormNotify(&n);
    EXPECT_EQ(form.GetField(0)->ResetField(1), r.result);
    EXPECT_EQ(U8(form.GetField(0)->GetFieldValue()), r.value_after);
  }
  // A refused form reset changes nothing.
  context_scope ctx;
  opened f(Doc("4 0 R", {"4 0 R"}, {"<< /T (t) /FT /Tx /V (now) /DV (was) /Subtype /Widget >>"}));
  pdf_interactive_form form(f.doc());
  // The answer 1 is not a refusal, so only form_answer, set next, can stop the reset.
  answering_notify n(1);
  n.form_answer = -1;
  form.SetFormNotify(&n);
  EXPECT_FALSE(form.ResetForm(1));
  EXPECT_EQ(U8(form.GetField(0)->GetFieldValue()), "now");
  // The notifier is still installed and is changed in place. The value is still "now" after the
  // refusal, so this second reset has something to change.
  n.form_answer = 0;
  EXPECT_TRUE(form.ResetForm(1));
  EXPECT_EQ(U8(form.GetField(0)->GetFieldValue()), "was");
}

TEST(FormData, CompletionCases) {
  struct row {
    const char* what;
    const char* dict;
    std::function<void(pdf_form_field*)> act;
    bool completed;
  };
  // A filled but editable text field does not count as completed: the form is complete once its
  // field is locked, marked not applicable, or recorded as handwritten. An unsigned signature
  // holds completion back unless its dictionary marks it as a placeholder.
  for (const row& r : std::vector<row>{
           {"editable text", "<< /T (t) /FT /Tx /V (filled) >>", nullptr, false},
           {"read-only", "<< /T (t) /FT /Tx >>", [](pdf_form_field* f) { f->SetReadOnly(TRUE); },
            true},
           {"not applicable", "<< /T (t) /FT /Tx >>",
            [](pdf_form_field* f) { f->SetFieldNA(TRUE, W(""), W(""), W(""), ""); }, true},
           {"handwriting recorded", "<< /T (t) /FT /Tx /Tabrix << /HW true >> >>",
            [](pdf_form_field* f) {
              f->GetInterForm()->UpdateFieldValueState(W("t"), W(""), TRUE, "", W(""), W(""), W(""),
                                                       W(""));
            },
            true},
           {"unsigned signature", "<< /T (t) /FT /Sig >>", nullptr, false},
           {"placeholder signature", "<< /T (t) /FT /Sig /Tabrix << /FakeField true >> >>", nullptr,
            true}}) {
    SCOPED_TRACE(r.what);
    context_scope ctx;
    opened f(Doc("4 0 R", {"4 0 R"}, {r.dict}));
    pdf_interactive_form form(f.doc());
    // act is null where the dictionary alone sets up the case, and calling an empty std::function
    // would throw. The action runs after the form has loaded, so it tests a change of state in a
    // live form.
    if (r.act) r.act(form.GetField(0));
    EXPECT_EQ((bool)form.IsFormCompleted(), r.completed);
  }
}

TEST(FormData, ReloadRebuildsFields) {
  context_scope ctx;
  opened f(DataDoc());
  pdf_interactive_form form(f.doc());
  // This edits only the dictionary; the field objects built by the constructor are brought in line
  // by ReloadForm. The removed widget is still listed in the page's annotations, so the control
  // count of 4 also shows that it is not picked up from there.
  form.GetFormDict()->GetArray("Fields")->RemoveAt(0);
  form.ReloadForm();
  EXPECT_EQ(form.CountFields(), 4);
  EXPECT_EQ(U8(form.GetField(0)->GetFullName()), "cjk");
  EXPECT_EQ(form.CountControls(), 4);
}

}  // namespace

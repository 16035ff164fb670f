// Clinical-data attributes: the private field dictionary, field states keyed
// by the digest of the full name, extra-field records; checked against
// md5sum and qpdf's view of the saved file.
#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_formext.h"
#include "qpdf_json.h"
#include "test_support.h"
#include "vx/vx_crypt.h"

using formdump::U8;
using formfix::one_field;

namespace {

// Lets the tests spell non-ASCII text as escaped UTF-8 bytes, independent of the encoding of this
// source file.
vx_wstring W(const char* utf8) { return vx_wstring::FromUTF8(utf8); }

// Gets the reference digest from the md5sum tool, so the library's own MD5 code is never compared
// with itself. printf %s adds no newline, so exactly the bytes of the text are hashed, and
// ShellQuote keeps names with spaces in one argument.
std::string Md5sum(const std::string& text) {
  std::string out;
  vxtest::RunCommand("printf %s " + vxtest::ShellQuote(text) + " | md5sum", &out);
  // md5sum prints 32 hex digits and then a file name column, which is cut off here. Empty output
  // gives an empty string, so a comparison fails instead of throwing.
  return out.substr(0, 32);
}

// Uses EXPECT because an ASSERT cannot return from a function with a result. The path comes back
// even when Create fails, and the same name gives the same path, so callers pick distinct names.
std::string Save(pdf_document* doc, const std::string& name) {
  std::string path = vxtest::ScratchDir() + "/" + name;
  pdf_creator creator(doc);
  EXPECT_TRUE(creator.Create(path.c_str()));
  return path;
}

// Field a.b: a parent and its text field merged with its widget.
struct text_field : one_field {
  // The first string is object 4 and the extra ones are numbered from 5, which is what makes the
  // Kids and Parent references meet. The full name of the field joins both partial names with a
  // period.
  text_field()
      : one_field("<< /FT /Tx /T (a) /Kids [5 0 R] >>",
                  {"<< /T (b) /Parent 4 0 R /Subtype /Widget /Rect [0 0 10 10] >>"}) {}
};

TEST(FieldStateDigest, KeyIsMd5OfUtf8Name) {
  VX_REQUIRE_TOOL("md5sum");
  // An ASCII name alone would give the same digest under Latin-1 as under UTF-8. The accented and
  // the Chinese name are there to pin the encoding down.
  for (const char* name : {"a.b", "Visit 1.Temp\xC3\xA9rature", "\xE4\xBD\x93\xE6\xB8\xA9.x"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(pdftest::Str(VX_MD5Digest(W(name).UTF8Encode())), Md5sum(name));
  }
}

// Each writer, then the entry as qpdf reads it from the saved file.
TEST(FieldStates, WritersAsQpdfSeesThem) {
  VX_REQUIRE_TOOL("qpdf");
  struct row {
    const char* what;
    std::function<void(pdf_form_field*)> write;
    std::map<std::string, std::string> expected;  // key -> qpdf text; "" absent
  };
  std::vector<row> rows = {
      {"NA set",
       [](pdf_form_field* f) { f->SetFieldNA(TRUE, W("n/a"), W("u1"), W("Ann"), "D:2026"); },
       {{"/NA", "true"}, {"/NAReason", "n/a"}, {"/NAUserID", "u1"}, {"/NATime", "D:2026"}}},
      {"NA cleared still writes who",
       [](pdf_form_field* f) { f->SetFieldNA(FALSE, W("r"), W("u2"), W("B\xC3\xA9"), "D:1"); },
       {{"/NA", "false"}, {"/NAUserName", "B\xC3\xA9"}, {"/NATime", "D:1"}}},
      {"Void",
       [](pdf_form_field* f) { f->SetFieldVoid(TRUE, W("dup"), W("u"), W("n"), "D:2"); },
       {{"/Void", "true"}, {"/VoidReason", "dup"}}},
      {"Checked set",
       [](pdf_form_field* f) { f->SetFieldUserChecked(TRUE, W("rv"), W("Rev"), "D:3"); },
       {{"/Checked", "true"}, {"/CheckedUserID", "rv"}, {"/CheckedTime", "D:3"}}},
      {"Checked cleared drops who",
       [](pdf_form_field* f) {
         // The first call puts CheckedUserID and CheckedTime in place. Without it their absence
         // after the second call would not show that clearing removes them.
         f->SetFieldUserChecked(TRUE, W("rv"), W("Rev"), "D:3");
         f->SetFieldUserChecked(FALSE, W("rv"), W("Rev"), "D:4");
       },
       {{"/Checked", "false"}, {"/CheckedUserID", ""}, {"/CheckedTime", ""}}},
      {"AllowEmpty", [](pdf_form_field* f) { f->SetAllowEmpty(TRUE); }, {{"/AllowEmpty", "true"}}},
      {"Value",
       [](pdf_form_field* f) {
         // Values are written through the form and keyed by name, not through a setter of the
         // field. After the value come the HW flag, the time, the reason, the user's id and name,
         // and the parameters.
         f->GetInterForm()->UpdateFieldValueState(f->GetFullName(), W("37,5 \xE4\xBD\x93"), TRUE,
                                                  "D:5", W("fix"), W("id"), W("nm"), W("p"));
       },
       {{"/Value", "37,5 \xE4\xBD\x93"},
        {"/HW", "true"},
        {"/LastModified", "D:5"},
        {"/Reason", "fix"},
        {"/ValueParams", "p"}}},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // A new document for each row, so an entry can hold only what that row's writer put there.
    text_field fx;
    pdf_form_field* f = fx.field();
    // The entry is looked up below under the digest of this name, so a wrong full name has to stop
    // the test here.
    ASSERT_EQ(U8(f->GetFullName()), "a.b");
    r.write(f);
    // The counter gives each row its own file, from states0.pdf upwards.
    std::string path = Save(fx.file.doc(), "states" + std::to_string(n++) + ".pdf");
    qpdfjson::objects q(path);
    Json::Value states = q.Resolve(q.Info()["/FieldStates"]);
    ASSERT_TRUE(states.isObject()) << "FieldStates is an indirect dictionary";
    // qpdf's JSON shows an indirect reference as a string such as "9 0 R" and a direct dictionary
    // as an object. A string in the unresolved value therefore proves that the dictionary is
    // indirect.
    EXPECT_TRUE(q.Info()["/FieldStates"].isString());
    // Names in qpdf's JSON keep their leading slash, so the key is a slash followed by the 32 hex
    // digits.
    Json::Value entry = states["/" + Md5sum("a.b")];
    // The digest cannot be turned back into a name, so the entry also carries the full name as
    // text.
    EXPECT_EQ(qpdfjson::Str(entry["/Name"]), "a.b");
    for (auto& kv : r.expected) {
      if (kv.second.empty())
        EXPECT_FALSE(entry.isMember(kv.first)) << kv.first;
      else
        EXPECT_EQ(qpdfjson::Str(entry[kv.first]), kv.second) << kv.first;
    }
  }
}

TEST(FieldStates, ReadersAndWritersInMemory) {
  text_field fx;
  pdf_form_field* f = fx.field();
  // Nothing recorded: false and empty, and nothing made.
  EXPECT_FALSE(f->IsFieldNA());
  EXPECT_EQ(U8(f->GetFieldFinalValue()), "");
  pdf_dictionary* info = fx.file.doc()->GetInfo();
  // Info may or may not exist at this point and both are accepted. What matters is that the two
  // reads above did not create FieldStates.
  EXPECT_TRUE(!info || !info->GetElement("FieldStates"));
  f->SetFieldNA(TRUE, W("r"), W("u"), W("n"), "t");
  // Info is fetched again because the pointer taken before the write may have been null.
  pdf_dictionary* states = fx.file.doc()->GetInfo()->GetDict("FieldStates");
  ASSERT_NE(states, nullptr);
  f->SetFieldVoid(TRUE, W("r"), W("u"), W("n"), "t");
  // The second write reuses the dictionary.
  EXPECT_EQ(fx.file.doc()->GetInfo()->GetDict("FieldStates"), states);
  EXPECT_TRUE(f->IsFieldNA());
  EXPECT_TRUE(f->IsFieldVoid());
  // The form is given the bare name and the field reads the result below: both reach the same
  // entry, because the name is the only link between a field and its state.
  fx.form.UpdateFieldValueState(L"a.b", W("v"), FALSE, "D:9", W("why"), W("id"), W("name"),
                                W("prm"));
  EXPECT_EQ(U8(f->GetFieldFinalValue()), "v");
  EXPECT_EQ(U8(f->GetFieldValueParams()), "prm");
  EXPECT_EQ(pdftest::Str(f->GetFieldLastModified()), "D:9");
  EXPECT_EQ(U8(f->GetFieldLastUserName()), "name");
  EXPECT_FALSE(f->IsFieldFinalValueHW());
  // An empty name writes nothing.
  fx.form.UpdateFieldValueState(L"", W("x"), FALSE, "", W(""), W(""), W(""), W(""));
  // The NA, Void and value writes all went to the one entry for a.b, so a count of 1 also shows
  // that the empty name added none.
  EXPECT_EQ(states->GetCount(), 1);
  // A non-boolean NA reads false.
  fx.form.GetFieldStateEntry(L"a.b")->SetAtString("NA", "yes");
  EXPECT_FALSE(f->IsFieldNA());
}

// A file without Info: the first state write creates it, and the saved
// trailer refers to it.
TEST(FieldStates, DocumentWithoutInfoGetsOne) {
  VX_REQUIRE_TOOL("qpdf");
  text_field fx;
  // The precondition of this test: if the fixture had an Info dictionary, the write below would
  // not have to create one.
  ASSERT_EQ(fx.file.doc()->GetInfo(), nullptr);
  fx.field()->SetAllowEmpty(TRUE);
  ASSERT_NE(fx.file.doc()->GetInfo(), nullptr);
  EXPECT_TRUE(fx.field()->IsAllowEmpty());
  qpdfjson::objects q(Save(fx.file.doc(), "noinfo.pdf"));
  Json::Value entry = q.Resolve(q.Info()["/FieldStates"])["/" + Md5sum("a.b")];
  EXPECT_EQ(qpdfjson::Str(entry["/AllowEmpty"]), "true");
}

// Renaming a field moves its entry to the digest of the new name.
TEST(FieldStates, RenamedFieldKeepsItsState) {
  text_field fx;
  pdf_form_field* f = fx.field();
  // Gives the entry for a.b something to carry over, so that reading NA under the new name proves
  // a move and not a fresh entry.
  f->SetFieldNA(TRUE, W("r"), W("u"), W("n"), "t");
  vx_wstring to(L"c.d");
  ASSERT_TRUE(fx.form.RenameField(f, to));
  EXPECT_EQ(U8(f->GetFullName()), "c.d");
  EXPECT_TRUE(f->IsFieldNA());
  EXPECT_EQ(fx.form.GetFieldStateEntry(L"a.b"), nullptr);
  // The Name inside the entry has to follow the rename too. Otherwise the entry would sit under
  // the digest of c.d and still call itself a.b.
  EXPECT_EQ(U8(fx.form.GetFieldStateEntry(L"c.d")->GetUnicodeText("Name")), "c.d");
}

TEST(PrivateDict, AccessorsAndRemoval) {
  one_field fx("<< /FT /Ch /Ff 131072 /T (c) /Opt [(x) [(1) (One)]] /Subtype /Widget >>");
  pdf_form_field* f = fx.field();
  // An empty text on a field without the dictionary leaves an empty one.
  f->SetDataSpecName(W(""));
  ASSERT_NE(f->GetPrivateDict(), nullptr);
  EXPECT_EQ(f->GetPrivateDict()->GetCount(), 0);
  // Pairs of member pointers let one loop body check the text attributes. The key is the entry of
  // the private dictionary that the pair works on.
  struct text_row {
    void (pdf_form_field::*set)(const vx_wstring&);
    vx_wstring (pdf_form_field::*get)() const;
    const char* key;
  };
  for (const text_row& r : std::vector<text_row>{
           {&pdf_form_field::SetDataSpecName, &pdf_form_field::GetDataSpecName, "DSName"},
           {&pdf_form_field::SetDataSpec, &pdf_form_field::GetDataSpec, "DS"},
           {&pdf_form_field::SetCodeName, &pdf_form_field::GetCodeName, "CodeName"},
           {&pdf_form_field::SetFieldVarName, &pdf_form_field::GetFieldVarName, "VARName"},
           {&pdf_form_field::SetFieldTerms, &pdf_form_field::GetFieldTerms, "Terms"},
           {&pdf_form_field::SetFieldTermCategory, &pdf_form_field::GetFieldTermCategory,
            "TermCategory"}}) {
    SCOPED_TRACE(r.key);
    (f->*r.set)(W("T\xC3\xA9 \xE4\xBD\x93"));
    EXPECT_EQ(U8((f->*r.get)()), "T\xC3\xA9 \xE4\xBD\x93");
    (f->*r.set)(W(""));
    // An empty text removes the key instead of storing an empty string, so the raw lookup gives
    // null.
    EXPECT_EQ(f->GetPrivateDict()->GetElement(r.key), nullptr);
  }
  f->SetFieldHW(TRUE);
  f->SetForbidReviewSign(TRUE);
  EXPECT_TRUE(f->IsFieldHW());
  EXPECT_TRUE(f->IsForbidReviewSign());
  f->SetFieldHW(FALSE);
  // Clearing the flag removes it here, unlike NA in a field state, where FALSE is stored as an
  // explicit false.
  EXPECT_EQ(f->GetPrivateDict()->GetElement("HW"), nullptr);
  // Options as a code list.
  vx_objectarray_tmpl<vx_wstring> codes, titles;
  f->GetEmbededCodeList(codes, titles);
  // Opt holds a plain text and a code and title pair, and both count as one item. The second one,
  // [(1) (One)], splits into code 1 and title One.
  ASSERT_EQ(codes.GetSize(), 2);
  EXPECT_EQ(U8(codes[1]) + "=" + U8(titles[1]), "1=One");
}

// The private dictionary as qpdf reads it from the saved file.
TEST(PrivateDict, AsQpdfSeesIt) {
  VX_REQUIRE_TOOL("qpdf");
  text_field fx;
  pdf_form_field* f = fx.field();
  f->SetDataSpecName(W("VS.TEMP"));
  f->SetFieldVarName(W("Temp\xC3\xA9rature"));
  f->SetFieldHW(TRUE);
  vx_objectarray_tmpl<vx_wstring> codes, titles;
  codes.Add(W("1"));
  titles.Add(W("\xE4\xBD\x93"));
  // The two arrays run in parallel: codes[i] belongs to titles[i], and each pair is saved as one
  // dictionary with Code and Title.
  f->SetCodeList(codes, titles);
  qpdfjson::objects q(Save(fx.file.doc(), "private.pdf"));
  // The private dictionary hangs on the field's own dictionary, object 5, and not on its parent,
  // object 4.
  Json::Value priv = q.Resolve(q.all["obj:5 0 R"]["value"]["/Tabrix"]);
  EXPECT_EQ(qpdfjson::Str(priv["/DSName"]), "VS.TEMP");
  EXPECT_EQ(qpdfjson::Str(priv["/VARName"]), "Temp\xC3\xA9rature");
  EXPECT_EQ(qpdfjson::Str(priv["/HW"]), "true");
  EXPECT_EQ(qpdfjson::Str(priv["/CodeList"][0]["/Code"]), "1");
  EXPECT_EQ(qpdfjson::Str(priv["/CodeList"][0]["/Title"]), "\xE4\xBD\x93");
}

TEST(CodeList, WriteReadAndRefusals) {
  struct row {
    std::vector<const char*> codes, titles;
    const char* expected;  // codes=titles joined, or "(none)"
  };
  // The rows are a matching pair of lists, three codes against two titles, and two empty lists.
  // The last two must leave no CodeList at all.
  for (const row& r : std::vector<row>{{{"1", "2"}, {"Yes", "N\xC3\xB6"}, "1=Yes,2=N\xC3\xB6"},
                                       {{"1", "2", "3"}, {"a", "b"}, "(none)"},
                                       {{}, {}, "(none)"}}) {
    pdf_dictionary dict;
    // An earlier value is in place, so the refused rows show that the call removes what was there
    // and does not just return.
    dict.SetAtString("CodeList", "old");
    vx_objectarray_tmpl<vx_wstring> codes, titles;
    for (auto c : r.codes) codes.Add(W(c));
    for (auto t : r.titles) titles.Add(W(t));
    PDF_EXT_SetCodeList(&dict, codes, titles);
    vx_objectarray_tmpl<vx_wstring> c2, t2;
    PDF_EXT_GetCodeList(&dict, c2, t2);
    // Starts from "(none)" only when the entry is missing, so an empty list left in the dictionary
    // would give "" and fail. For the first row the loop then builds "1=Yes" and appends
    // ",2=N\xC3\xB6".
    std::string got = dict.GetElement("CodeList") ? "" : "(none)";
    for (int i = 0; i < c2.GetSize(); i++) got += (i ? "," : "") + U8(c2[i]) + "=" + U8(t2[i]);
    EXPECT_EQ(got, r.expected);
  }
  // An element that is not a dictionary reads as two empty texts.
  pdf_dictionary dict;
  pdf_array* list = new pdf_array;
  list->AddInteger(3);
  dict.SetAt("CodeList", list);
  vx_objectarray_tmpl<vx_wstring> c, t;
  PDF_EXT_GetCodeList(&dict, c, t);
  // The bad element still takes its place in both results, so their indexes stay in step with the
  // stored array.
  ASSERT_EQ(c.GetSize(), 1);
  EXPECT_TRUE(c[0].IsEmpty() && t[0].IsEmpty());
}

TEST(ExtraFields, RecordsAndValues) {
  VX_REQUIRE_TOOL("qpdf");
  text_field fx;
  pdf_interactive_form& form = fx.form;
  EXPECT_EQ(form.CountExtraFieldCount(), 0);
  pdf_dictionary* record = new pdf_dictionary;
  // The wrapper writes straight into the record it is given, so the setters below fill the
  // dictionary that is added to the form afterwards.
  pdf_extra_field ef(record);
  ef.SetName(W("AE.Term"));
  ef.SetAltName(W(""));
  ef.SetFieldType("Text");
  ef.SetDataSpecName(W("AETERM"));
  form.AddTxtraField(record);
  pdf_dictionary* unnamed = new pdf_dictionary;
  pdf_extra_field(unnamed).SetName(W(""));
  form.AddTxtraField(unnamed);
  form.AddTxtraField(nullptr);
  // The record with an empty name counts, the null one does not.
  EXPECT_EQ(form.CountExtraFieldCount(), 2);
  // The same pointer comes back, so the form keeps the record itself and not a copy.
  EXPECT_EQ(form.GetExtraField(0), record);
  EXPECT_EQ(form.GetExtraField(5), nullptr);
  EXPECT_EQ(form.GetExtraField(W("AE.Term")), record);
  // An empty name finds nothing, even a record with an empty Name.
  EXPECT_EQ(form.GetExtraField(W("")), nullptr);
  EXPECT_TRUE(form.HasExtraField(W("AE.Term")));
  EXPECT_EQ(pdftest::Str(form.GetExtralFieldType(W("AE.Term"))), "Text");
  EXPECT_EQ(pdftest::Str(form.GetExtralFieldType(W("none"))), "");
  // Both outputs start with values the calls would not produce, which makes it visible whether a
  // call wrote to them.
  vx_wstring value(L"untouched");
  VX_BOOL hw = TRUE;
  // The field is defined but has no state entry yet. That is the case that returns FALSE and
  // leaves the text alone.
  EXPECT_FALSE(form.GetExtraFieldValue(W("AE.Term"), value, hw));
  EXPECT_EQ(U8(value), "untouched");
  // An entry without Value reports true with empty text.
  form.GetOrCreateFieldStateEntry(W("AE.Term"));
  EXPECT_TRUE(form.GetExtraFieldValue(W("AE.Term"), value, hw));
  EXPECT_EQ(U8(value), "");
  EXPECT_FALSE(hw);
  // Extra fields keep their values in the same name-keyed states as form fields, although no form
  // field is called AE.Term.
  form.UpdateFieldValueState(W("AE.Term"), W("Headache"), FALSE, "D:1", W(""), W(""), W(""), W(""));
  EXPECT_TRUE(form.GetExtraFieldValue(W("AE.Term"), value, hw));
  EXPECT_EQ(U8(value), "Headache");
  qpdfjson::objects q(Save(fx.file.doc(), "extra.pdf"));
  Json::Value list = q.Info()["/ExtraFields"];
  // The array is read without resolving a reference, so it is stored directly in Info, unlike
  // FieldStates.
  ASSERT_TRUE(list.isArray());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(qpdfjson::Str(list[0]["/Name"]), "AE.Term");
  EXPECT_EQ(qpdfjson::Str(list[0]["/FieldType"]), "Text");
  EXPECT_EQ(qpdfjson::Str(list[0]["/DSName"]), "AETERM");
}

}  // namespace

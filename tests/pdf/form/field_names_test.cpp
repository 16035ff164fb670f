// Field names typed by users: normal form, conflicts with existing fields,
// name comparison and the UTF-16BE encoding of partial names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "pdf/pdf_interform.h"
#include "test_support.h"

using namespace formfix;

namespace {

std::string U8(const vx_wstring& w) { return formdump::U8(w); }
vx_wstring W(const char* utf8) { return vx_wstring::FromUTF8(utf8); }
std::string Bytes(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

struct validate_case {
  const char* fields;  // Fields entries
  std::vector<std::string> objects;
  const char* given;
  int kind;
  const char* result;  // null: refused
};

TEST(FieldNames, ValidateAgainstExistingFields) {
  const std::vector<std::string> text_ab = {"<< /T (a) /Kids [5 0 R] >>",
                                            "<< /T (b) /Parent 4 0 R /FT /Tx >>"};
  const std::vector<std::string> text_a = {"<< /T (a) /FT /Tx >>"};
  const std::vector<std::string> check_a = {"<< /T (a) /FT /Btn >>"};
  const validate_case cases[] = {
      {"", {}, "  x  . y", 6, "x.y"},
      {"", {}, " a . b ", 6, "a.b"},
      {"", {}, "a b..c", 6, "a b.c"},
      {"", {}, ". .", 6, nullptr},
      {"", {}, "...", 6, nullptr},
      {"", {}, "   ", 6, nullptr},
      {"", {}, "", 6, nullptr},
      {"4 0 R", text_ab, "a", 6, nullptr},      // would be the parent of a.b
      {"4 0 R", text_ab, "a.b", 6, "a.b"},      // same kind: joins it
      {"4 0 R", text_ab, "a.b", 2, nullptr},    // same name, other kind
      {"4 0 R", text_ab, "a.c", 6, "a.c"},      // a sibling
      {"4 0 R", text_ab, "ab", 6, "ab"},        // a prefix without a dot
      {"4 0 R", text_ab, " a", 6, nullptr},     // normalised to "a": still the parent
      {"4 0 R", text_ab, "a.", 6, nullptr},     // likewise
      {"4 0 R", text_ab, "a.b.c", 6, nullptr},  // a.b would become a parent
      {"4 0 R", text_a, "a.x", 6, nullptr},     // last pass: "a" above "a.x"
      {"4 0 R", text_a, "a..x", 6, nullptr},    // the same after normalising
      {"4 0 R", check_a, "a.x", 6, nullptr},    // first pass: "a" of another kind
      {"4 0 R", text_a, "b", 2, "b"},
  };
  for (const validate_case& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " given «" + c.given + "» kind " + std::to_string(c.kind));
    context_scope ctx;
    opened f(Doc(c.fields, {""}, c.objects));
    pdf_interactive_form form(f.doc());
    vx_wstring name = W(c.given);
    VX_BOOL ok = form.ValidateFieldName(name, c.kind);
    if (c.result) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(U8(name), c.result);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(U8(name), c.given);  // a refused name is left as it was
    }
  }
}

TEST(FieldNames, ValidateForRenames) {
  context_scope ctx;
  // A text field "t" with two widgets and a text field "u" with one.
  opened f(Doc("4 0 R 7 0 R", {"5 0 R 6 0 R 7 0 R"},
               {"<< /T (t) /FT /Tx /Kids [5 0 R 6 0 R] >>",
                "<< /Parent 4 0 R /Subtype /Widget /Rect [0 0 10 10] >>",
                "<< /Parent 4 0 R /Subtype /Widget /Rect [0 20 10 30] >>",
                "<< /T (u) /FT /Tx /Subtype /Widget /Rect [0 40 10 50] >>"}));
  pdf_interactive_form form(f.doc());
  pdf_form_field* t = form.GetField(0);
  pdf_form_field* u = form.GetField(1);
  ASSERT_EQ(U8(t->GetFullName()), "t");
  vx_wstring name = W("t");
  EXPECT_TRUE(form.ValidateFieldName(t, name));  // its own name again
  name = W("u.x");
  EXPECT_FALSE(form.ValidateFieldName(t, name));
  name = W("t");
  EXPECT_TRUE(form.ValidateFieldName(t->GetControl(1), name));  // same field, same kind
  name = W("t.x");
  // The field keeps its other widget, so it is still in the way.
  EXPECT_FALSE(form.ValidateFieldName(t->GetControl(1), name));
  name = W("u.x");
  // u has one widget: moving it away takes the whole field along.
  EXPECT_TRUE(form.ValidateFieldName(u->GetControl(0), name));
  EXPECT_FALSE(form.ValidateFieldName((pdf_form_field*)nullptr, name));
  vx_wstring empty;
  EXPECT_FALSE(form.ValidateFieldName(t, empty));
}

TEST(FieldNames, CompareFieldName) {
  struct cmp_case {
    const char* a;
    const char* b;
    int result;
  };
  const cmp_case cases[] = {{"a.b", "a.b", 1}, {"a", "a.b", 2}, {"a.b", "a", 3}, {"a.b", "a.c", 0},
                            {"a", "ab", 2},    {"", "", 1},     {"", "a", 2},    {"ab", "ac", 0}};
  for (const cmp_case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(pdf_interactive_form::CompareFieldName(W(c.a), W(c.b)), c.result);
    EXPECT_EQ(pdf_interactive_form::CompareFieldName(vx_string(c.a), vx_string(c.b)), c.result);
  }
}

TEST(FieldNames, Encoding) {
  EXPECT_EQ(NeedPDFEncodeForFieldFullName(W("Name.First")), 0);
  EXPECT_EQ(NeedPDFEncodeForFieldFullName(W("Name.\xE5\xA7\x93\xE5\x90\x8D")), 1);
  EXPECT_EQ(NeedPDFEncodeForFieldFullName(W("caf\xC3\xA9")), 0);  // é is in PDFDocEncoding

  struct enc_case {
    std::wstring name;
    std::string bytes;
  };
  const enc_case cases[] = {
      {L"Ab", std::string("\xFE\xFF\x00\x41\x00\x62", 6)},
      {L"", std::string("\xFE\xFF", 2)},
      {L"\x59D3", std::string("\xFE\xFF\x59\xD3", 4)},
      // Beyond U+FFFF: a surrogate pair, not the low 16 bits.
      {L"\U0001F600", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
  };
  for (const enc_case& c : cases) {
    vx_string out("junk");
    EncodeFieldName(vx_wstring(c.name.c_str(), (int)c.name.size()), out);
    EXPECT_EQ(Bytes(out), c.bytes);
    EXPECT_EQ(formdump::U8(PDF_DecodeText(out)),
              formdump::U8(vx_wstring(c.name.c_str(), (int)c.name.size())));
  }
}

TEST(FieldNames, EncodeTree) {
  context_scope ctx;
  opened f(Doc("4 0 R", {"6 0 R"},
               {"<< /T (p) /FT /Tx /Kids [5 0 R 6 0 R] >>", "<< /T <FEFF0071> /Parent 4 0 R >>",
                "<< /Parent 4 0 R /Subtype /Widget >>"}));
  pdf_dictionary* p = f.doc()->GetIndirectObject(4)->GetDict();
  pdf_dictionary* q = f.doc()->GetIndirectObject(5)->GetDict();
  pdf_dictionary* w = f.doc()->GetIndirectObject(6)->GetDict();
  EXPECT_EQ(NeedPDFEncodeForFieldTree(p, 0), 1);  // through its kid q
  EXPECT_EQ(NeedPDFEncodeForFieldTree(w, 0), 0);
  EXPECT_EQ(NeedPDFEncodeForFieldTree(p, 33), 0);
  EXPECT_EQ(NeedPDFEncodeForFieldTree(nullptr, 0), 0);
  UpdateEncodeFieldName(p, 0);
  EXPECT_EQ(Bytes(p->GetString("T")), std::string("\xFE\xFF\x00p", 4));
  EXPECT_EQ(Bytes(q->GetString("T")), std::string("\xFE\xFF\x00q", 4));
  EXPECT_FALSE(w->KeyExist("T"));  // a nameless widget stays nameless
}

// Checking a new name for every field of a form costs in step with the
// fields: 4,000 checks against 4,000 fields take about ten times what 400
// take against 400. Each check walked every field and built its full name,
// so a whole-form rename grew with the square (5,000 widgets took half a
// minute).
TEST(FieldNames, CheckingEveryFieldsNewNameCostsInStepWithTheFields) {
  auto manyFields = [](int n) {
    std::string refs;
    std::vector<std::string> objects;
    for (int i = 0; i < n; i++) {
      refs += std::to_string(4 + i) + " 0 R ";
      objects.push_back("<< /T (f" + std::to_string(i) +
                        ") /FT /Tx /Subtype /Widget /Rect [0 0 10 10] >>");
    }
    return Doc(refs, {""}, objects);
  };
  const std::string small_file = manyFields(400), big_file = manyFields(4000);
  auto checkAll = [](const std::string& file) {
    context_scope ctx;
    opened f(file);
    pdf_interactive_form form(f.doc());
    int n = form.CountFields();
    for (int i = 0; i < n; i++) {
      // Free names pass; each field's own name under another kind clashes.
      vx_wstring free_name = vx_wstring::FromUTF8(("g" + std::to_string(i)).c_str());
      vx_wstring taken = vx_wstring::FromUTF8(("f" + std::to_string(i)).c_str());
      vx_wstring below = vx_wstring::FromUTF8(("f" + std::to_string(i) + ".x").c_str());
      if (!form.ValidateFieldName(free_name, 6)) return 1;
      if (form.ValidateFieldName(taken, 2) || form.ValidateFieldName(below, 6)) return 2;
    }
    return n > 0 ? 0 : 3;
  };
  vxtest::cost_ratio run = vxtest::RunAgainstReference([&] { return checkAll(small_file); },
                                                       [&] { return checkAll(big_file); });
  ASSERT_GE(run.code, 0) << "the child did not exit";
  EXPECT_TRUE(run.reference_ok);
  EXPECT_EQ(0, run.code);
  printf("[ figures  ] 4,000 fields %.3f s, %.1f times 400 fields' %.3f s\n", run.work, run.Ratio(),
         run.reference);
  EXPECT_LE(run.Ratio(), 30);
}

}  // namespace

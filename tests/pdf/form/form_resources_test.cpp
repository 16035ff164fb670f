// The form dictionary's shared resources: new resource names, fonts
// listed in DR, the default appearance and alignment, and the calculation
// order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"

using namespace formfix;

namespace {

// Copies by length, so a zero byte inside the string does not cut it short.
std::string S(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

// One call of GenerateNewResourceName: the names already taken, the arguments, and the name it
// must give.
struct name_case {
  const char* resources;  // body of object 3, or "" for no dictionary
  const char* type;
  int min_length;
  const char* prefix;
  const char* result;
};

TEST(FormResources, GenerateNewResourceName) {
  // The expected names show the rule. With a minimum length of 4, "Helvetica" is cut to "Helv" and
  // "F1" is filled up with the positions 2 and 3 to "F123". A taken name grows by every second
  // letter left of the prefix, "Helve", "Helvei", "Helveia", and then by digits. With length 0 the
  // whole prefix is used, and a digit is added when it is taken: "F1" becomes "F12". An empty
  // prefix falls back to a name chosen by resource type.
  const name_case cases[] = {
      {"<< /Font << /ZiTi 1 0 R /ZiTi4 1 0 R >> >>", "Font", 0, "", "ZiTi45"},
      {"", "ExtGState", 0, "", "GS"},
      {"", "Pattern", 0, "", "Res"},
      {"", "ColorSpace", 0, "", "CS"},
      {"", "Font", 0, "", "ZiTi"},
      {"", "Font", 4, "F1", "F123"},
      {"", "Font", 4, "Helvetica", "Helv"},
      {"<< /Font << /Helv 1 0 R >> >>", "Font", 4, "Helvetica", "Helve"},
      {"<< /Font << /Helv 1 0 R /Helve 1 0 R /Helvei 1 0 R >> >>", "Font", 4, "Helvetica",
       "Helveia"},
      {"<< /Font << /Helv 1 0 R /Helve 1 0 R /Helvei 1 0 R /Helveia 1 0 R >> >>", "Font", 4,
       "Helvetica", "Helveia0"},
      {"<< /Font << /F1 1 0 R >> >>", "Font", 0, "F1", "F12"},
      {"<< /ExtGState << /GS 1 0 R >> >>", "ExtGState", 0, "", "GS2"},
      // A font named in UTF-8 (the annotation tools' default face): no byte
      // of a character that a length would cut in two.
      {"", "Font", 4, "\xE5\xAE\x8B\xE4\xBD\x93", "ZiTi"},
      {"", "Font", 4, "MS\xE5\xAE\x8B\xE4\xBD\x93", "MS23"},
      {"", "Font", 0, "A B/C#D", "ABCD"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.prefix + " " + c.resources);
    context_scope ctx;
    // Object 3 exists in either case, so the file stays well formed; the case without resources is
    // made by passing a null dictionary below.
    opened f(BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>",
                       *c.resources ? c.resources : "<< >>"})
                 .data);
    pdf_dictionary* res = *c.resources ? f.doc()->GetIndirectObject(3)->GetDict() : nullptr;
    EXPECT_EQ(S(pdf_interactive_form::GenerateNewResourceName(res, c.type, c.min_length, c.prefix)),
              c.result);
  }
}

TEST(FormResources, NewFormDictionaryNamesItsFont) {
  context_scope ctx;
  std::string path = vxtest::ScratchDir() + "/form-resources-new.pdf";
  std::string data =
      BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"})
          .data;
  {
    opened f(data);
    pdf_interactive_form form(f.doc());
    // The file has no AcroForm. Setting the alignment is the first change and must create the
    // dictionary, hang it on the catalog and fill in its shared resources.
    EXPECT_FALSE(form.HasForm());
    form.SetFormAlignment(1);
    ASSERT_TRUE(form.HasForm());
    pdf_dictionary* acro = f.doc()->GetRoot()->GetDict("AcroForm");
    // The form must work on the very dictionary the catalog refers to, or its later changes would
    // not reach the file.
    ASSERT_EQ(acro, form.GetFormDict());
    EXPECT_EQ(acro->GetInteger("Q"), 1);
    EXPECT_EQ(form.GetFormAlignment(), 1);
    // The default appearance names the listed Helvetica, not just a colour.
    EXPECT_EQ(S(acro->GetString("DA")), "/Helv 0 Tf 0 g");
    EXPECT_EQ(form.CountFormFonts(), 1);
    pdf_font* helv = form.GetFormFont("Helv");
    ASSERT_NE(helv, nullptr);
    EXPECT_EQ(S(helv->GetBaseFont()), "Helvetica");
    EXPECT_EQ(S(helv->GetFontDict()->GetString("Encoding")), "WinAnsiEncoding");
    // The default font is the one DA names, and it must be the same font object that the lookup by
    // tag gives.
    EXPECT_EQ(form.GetDefaultFormFont(), helv);
    pdf_creator creator(f.doc());
    ASSERT_TRUE(creator.Create(path.c_str(), PDFCREATE_INCREMENTAL));
  }
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");
  std::string json;
  // Looks for the entries in qpdf's listing of the saved file, which shows that the new dictionary
  // was written and not just held in memory.
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path), &json);
  EXPECT_NE(json.find("\"/DA\": \"u:/Helv 0 Tf 0 g\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"/Helv\": \""), std::string::npos) << json;
  EXPECT_NE(json.find("\"/Q\": 1"), std::string::npos) << json;
}

TEST(FormResources, ExistingEntriesAreKept) {
  // The form already has a DA and a DR with an empty font list. InitFormDict must leave both as
  // they are, so no Helvetica is added.
  one_field fx("<< /T (a) /FT /Tx >>", {}, "/DA (/Cour 9 Tf 1 g) /DR << /Font << >> >>");
  fx.form.InitFormDict();
  EXPECT_EQ(S(fx.form.GetFormDict()->GetString("DA")), "/Cour 9 Tf 1 g");
  EXPECT_EQ(fx.form.CountFormFonts(), 0);
  EXPECT_EQ(S(fx.form.GetDefaultAppearance().m_csDA), "/Cour 9 Tf 1 g");
  // Setting an empty appearance removes the DA key instead of storing an empty string.
  fx.form.SetDefaultAppearance(pdf_default_appearance(""));
  EXPECT_FALSE(fx.form.GetFormDict()->KeyExist("DA"));
  EXPECT_EQ(S(fx.form.GetDefaultAppearance().m_csDA), "");
  fx.form.SetDefaultAppearance(pdf_default_appearance("/F 1 Tf"));
  EXPECT_EQ(S(fx.form.GetFormDict()->GetString("DA")), "/F 1 Tf");
}

// Form fonts: 5 Helvetica as "Helv", 6 Times New Roman as "Times Roman",
// 7 a Courier under F2, and an entry that is no font.
const char* kFonts =
    "/DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv 5 0 R /Times#20Roman 6 0 R /F2 7 0 R /X 8 0 R "
    ">> >>";
// These become objects 5 to 8, as the references in kFonts expect; the field itself is object 4.
// Changing the order here changes which font each tag means.
std::vector<std::string> FontBodies() {
  return {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
          "<< /Type /Font /Subtype /TrueType /BaseFont /TimesNewRoman >>",
          "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>", "<< /Type /Encoding >>"};
}

TEST(FormResources, FontLookups) {
  one_field fx("<< /T (a) /FT /Tx >>", FontBodies(), kFonts);
  pdf_interactive_form& form = fx.form;
  EXPECT_EQ(form.CountFormFonts(), 3);  // the encoding entry is no font
  vx_string tag;
  // The index runs over the fonts alone, and the tag comes back decoded: "Times#20Roman" in the
  // file is "Times Roman" here.
  pdf_font* times = form.GetFormFont(1, tag);
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(S(tag), "Times Roman");
  // There are three fonts, so index 3 is one past the end.
  EXPECT_EQ(form.GetFormFont(3, tag), nullptr);
  // A tag may also be given in its escaped spelling. Comparing pointers shows that both lookups
  // give one shared font object.
  EXPECT_EQ(form.GetFormFont(vx_string("Times#20Roman")), times);
  // X is listed in DR, but it refers to an encoding and so is not handed out as a font.
  EXPECT_EQ(form.GetFormFont(vx_string("X")), nullptr);
  // This form of the call searches by the font's own name, not by its tag, and hands the tag back.
  EXPECT_EQ(form.GetFormFont(vx_string("TimesNewRoman"), tag), times);
  pdf_font* found = nullptr;
  // Spaces in the wanted name do not matter: "Times New Roman" finds the base font TimesNewRoman.
  EXPECT_TRUE(form.FindFormFont(vx_string("Times New Roman"), found, tag));
  EXPECT_EQ(found, times);
  EXPECT_EQ(S(tag), "Times Roman");
  EXPECT_FALSE(form.FindFormFont(vx_string("Symbol"), found, tag));
  EXPECT_TRUE(form.FindFormFont(times, tag));
  // A bare nullptr would fit more than one overload; the cast picks the one that takes a font.
  EXPECT_FALSE(form.FindFormFont((const pdf_font*)nullptr, tag));
  pdf_font* helv = form.GetDefaultFormFont();
  ASSERT_NE(helv, nullptr);
  EXPECT_EQ(S(helv->GetBaseFont()), "Helvetica");

  // The default font changes, the size stays.
  pdf_font* courier = form.GetFormFont(vx_string("F2"));
  form.SetDefaultFormFont(courier);
  EXPECT_EQ(S(form.GetFormDict()->GetString("DA")), "/F2 10 Tf 0 g");
  // A null font leaves the default appearance as it was.
  form.SetDefaultFormFont(nullptr);
  EXPECT_EQ(S(form.GetFormDict()->GetString("DA")), "/F2 10 Tf 0 g");

  // Removal works by font object or by tag, taking the count from 3 to 2 to 1. An empty tag
  // removes nothing.
  form.RemoveFormFont(times);
  EXPECT_EQ(form.CountFormFonts(), 2);
  form.RemoveFormFont(vx_string("F2"));
  EXPECT_EQ(form.CountFormFonts(), 1);
  form.RemoveFormFont(vx_string(""));
  EXPECT_EQ(form.CountFormFonts(), 1);
}

TEST(FormResources, AddFormFont) {
  one_field fx("<< /T (a) /FT /Tx >>", FontBodies(), kFonts);
  pdf_interactive_form& form = fx.form;
  // A second Helvetica (another encoding) under the name taken.
  pdf_font* helv2 = pdf_interactive_form::AddStandardFont(fx.file.doc(), "Helvetica");
  ASSERT_NE(helv2, nullptr);
  ASSERT_NE(helv2, form.GetFormFont(vx_string("Helv")));
  vx_string tag;
  // The tag is both input and output. Empty on entry, it is made from the font's name: "Helv" is
  // taken, so the next candidate "Helve" is used.
  form.AddFormFont(helv2, tag);
  EXPECT_EQ(S(tag), "Helve");
  EXPECT_EQ(form.GetFormFont(vx_string("Helve")), helv2);
  // Listed already: its tag, nothing written.
  vx_string again("Other");
  form.AddFormFont(helv2, again);
  EXPECT_EQ(S(again), "Helve");
  EXPECT_EQ(form.CountFormFonts(), 4);
  // A tag given by the caller loses its spaces.
  pdf_font* zapf = pdf_interactive_form::AddStandardFont(fx.file.doc(), "ZapfDingbats");
  ASSERT_NE(zapf, nullptr);
  // ZapfDingbats has its own built-in encoding, so no Encoding entry is written for it.
  EXPECT_FALSE(zapf->GetFontDict()->KeyExist("Encoding"));
  vx_string given("Z D");
  form.AddFormFont(zapf, given);
  // "Z D" becomes "ZD", which is then filled up to four characters with the positions 2 and 3.
  EXPECT_EQ(S(given), "ZD23");
  EXPECT_EQ(pdf_interactive_form::AddStandardFont(nullptr, "Helvetica"), nullptr);
  EXPECT_EQ(pdf_interactive_form::AddStandardFont(fx.file.doc(), ""), nullptr);
}

TEST(FormResources, SystemFonts) {
  one_field fx("<< /T (a) /FT /Tx >>");
  pdf_font* arial = pdf_interactive_form::AddSystemFont(fx.file.doc(), vx_string("Arial"), 0);
  ASSERT_NE(arial, nullptr);
  EXPECT_EQ(arial->GetFontType(), PDFFONT_TRUETYPE);
  pdf_font* cjk =
      pdf_interactive_form::AddSystemFont(fx.file.doc(), vx_wstring(L"Noto Sans CJK SC"), 134);
  ASSERT_NE(cjk, nullptr);
  EXPECT_EQ(cjk->GetFontType(), PDFFONT_CIDFONT);
  // An empty face name or a missing document gives no font.
  EXPECT_EQ(pdf_interactive_form::AddSystemFont(fx.file.doc(), vx_string(""), 0), nullptr);
  EXPECT_EQ(pdf_interactive_form::AddSystemFont(nullptr, vx_string("Arial"), 0), nullptr);
  // This platform's native-font hooks supply nothing.
  EXPECT_EQ(pdf_interactive_form::AddSystemDefaultFont(fx.file.doc()), nullptr);
  EXPECT_EQ(pdf_interactive_form::AddNativeFont(134, fx.file.doc()), nullptr);
  EXPECT_EQ(pdf_interactive_form::AddNativeFont(fx.file.doc()), nullptr);
  EXPECT_TRUE(pdf_interactive_form::GetNativeFont(134, nullptr).IsEmpty());
  EXPECT_TRUE(pdf_interactive_form::GetNativeFont(nullptr).IsEmpty());
  vx_string tag;
  // A CJK font must get a usable tag, whatever its name holds. Once listed in the form it is found
  // for 134, even though the native hooks above supply nothing.
  fx.form.AddFormFont(cjk, tag);
  EXPECT_FALSE(tag.IsEmpty());
  EXPECT_EQ(fx.form.GetNativeFormFont(134, tag), cjk);
}

// The full names in calculation order, with "?" for an entry that gives no field, so a gap shows
// up in the comparison.
std::vector<std::string> Order(pdf_interactive_form& form) {
  std::vector<std::string> names;
  for (int i = 0; i < form.CountFieldsInCalculationOrder(); i++) {
    pdf_form_field* f = form.GetFieldInCalculationOrder(i);
    names.push_back(f ? formdump::U8(f->GetFullName()) : "?");
  }
  return names;
}

TEST(FormResources, CalculationOrder) {
  context_scope ctx;
  // Objects 4 to 7 are the fields A to D. CO lists the first three; D is a field of the form
  // outside the order.
  std::string data = Doc("4 0 R 5 0 R 6 0 R 7 0 R", {""},
                         {"<< /T (A) /FT /Tx >>", "<< /T (B) /FT /Tx >>", "<< /T (C) /FT /Tx >>",
                          "<< /T (D) /FT /Tx >>"},
                         "/CO [4 0 R 5 0 R 6 0 R]");
  opened g(data);
  pdf_interactive_form form(g.doc());
  pdf_form_field* a = form.GetField(0);
  pdf_form_field* b = form.GetField(1);
  pdf_form_field* c = form.GetField(2);
  pdf_form_field* d = form.GetField(3);
  EXPECT_EQ(Order(form), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(form.FindFieldInCalculationOrder(c), 2);
  EXPECT_EQ(form.FindFieldInCalculationOrder(d), -1);
  EXPECT_EQ(form.FindFieldInCalculationOrder(nullptr), -1);
  EXPECT_EQ(form.GetFieldInCalculationOrder(-1), nullptr);
  EXPECT_EQ(form.GetFieldInCalculationOrder(3), nullptr);
  EXPECT_EQ(form.MoveFieldInCalculationOrder(c, 0), 0);
  EXPECT_EQ(Order(form), (std::vector<std::string>{"C", "A", "B"}));
  // The target is counted before the field is taken out. In C, A, B, moving C to 2 puts it in
  // front of B; taking C out shifts the rest down by one, so it ends at 1.
  EXPECT_EQ(form.MoveFieldInCalculationOrder(c, 2), 1);
  EXPECT_EQ(Order(form), (std::vector<std::string>{"A", "C", "B"}));
  // Moving a field to where it already stands changes nothing and gives its position.
  EXPECT_EQ(form.MoveFieldInCalculationOrder(c, 1), 1);
  // Beyond the end: to the end.
  EXPECT_EQ(form.MoveFieldInCalculationOrder(a, 9), 2);
  EXPECT_EQ(Order(form), (std::vector<std::string>{"C", "B", "A"}));
  // Moving does not insert: a field outside the order gives -1.
  EXPECT_EQ(form.MoveFieldInCalculationOrder(d, 0), -1);
  EXPECT_EQ(form.InsertFieldInCalculationOrder(b, 0), 1);  // listed: its position
  EXPECT_EQ(form.InsertFieldInCalculationOrder(d, 3), 3);  // at the count: appended
  form.RemoveFieldInCalculationOrder(d);
  // A negative index appends as well. D is removed before each new insertion, because a listed
  // field would just report its position.
  EXPECT_EQ(form.InsertFieldInCalculationOrder(d, -1), 3);
  form.RemoveFieldInCalculationOrder(d);
  EXPECT_EQ(form.InsertFieldInCalculationOrder(d, 1), 1);
  EXPECT_EQ(Order(form), (std::vector<std::string>{"C", "D", "B", "A"}));
  EXPECT_EQ(form.InsertFieldInCalculationOrder(nullptr, 0), -1);
  // The entry must be a reference to the field's object, not a dictionary written in place.
  EXPECT_EQ(form.GetFormDict()->GetArray("CO")->GetElement(1)->GetType(), PDFOBJ_REFERENCE);
}

}  // namespace

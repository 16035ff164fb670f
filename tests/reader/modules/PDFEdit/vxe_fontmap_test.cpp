// Font maps: resource aliases, the per-character fallback chain over
// standard, system and CJK faces, and a form widget's map that finds its DA
// font and lists every font it uses in the widget's own appearance.
#include "PDFEdit/vxe_fontmap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "docdata_test_util.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_vt_apgenerator.h"
#include "pdf_open_test_util.h"

namespace {

std::string Str(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

TEST(VxeFontMap, AliasesAndStandardNames) {
  struct alias_case {
    const char* name;
    int charset;
    const char* alias;
  };
  const alias_case cases[] = {
      {"Times New Roman", 0, "TimesNewRoman_00"},
      {"MS Gothic", 128, "MSGothic_80"},
      {"SimSun", 134, "SimSun_86"},
      {"Helvetica", 0, "Helvetica_00"},
      {"Arial_vexo", 238, "Arial_vexo_EE"},
  };
  for (const alias_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Str(CVXE_FontMap::EncodeFontAlias(c.name, c.charset)), c.alias);
  }
  EXPECT_EQ(Str(CVXE_FontMap::EncodeFontAlias("Times New Roman")), "TimesNewRoman");
  EXPECT_TRUE(CVXE_FontMap::IsStandardFont("Helvetica"));
  EXPECT_TRUE(CVXE_FontMap::IsStandardFont("ZapfDingbats"));
  // Case matters, and aliases of the standard fonts are not standard names.
  EXPECT_FALSE(CVXE_FontMap::IsStandardFont("helvetica"));
  EXPECT_FALSE(CVXE_FontMap::IsStandardFont("Arial"));
}

// The default faces of the charsets are Windows faces; each has an
// installed stand-in here, and the stand-in must really be installed.
TEST(VxeFontMap, DefaultFacesHaveInstalledStandIns) {
  struct face_case {
    int charset;
    const char* name;
    const char* installed;
  };
  const face_case cases[] = {
      {0, "Helvetica", "Helvetica"},
      {128, "MS Gothic", "Noto Sans CJK JP"},
      {129, "Batang", "Noto Serif CJK KR"},
      {134, "SimSun", "Noto Serif CJK SC"},
      {136, "MingLiU", "Noto Serif CJK TC"},
      {178, "Arial", "Liberation Sans"},
      {204, "Arial", "Liberation Sans"},
      {238, "Tahoma", "Liberation Sans"},
      {161, "", ""},
  };
  for (const face_case& c : cases) {
    SCOPED_TRACE(c.charset);
    vx_string name = CVXE_FontMap::GetDefaultFontByCharset(c.charset);
    EXPECT_EQ(Str(name), c.name);
    EXPECT_EQ(Str(CVXE_FontMap::GetInstalledFace(name)), c.installed);
    if (*c.installed && c.charset != 0) {
      // The project's fontconfig aliases make outside tools resolve the old
      // name to the same face (scripts/install-deps.sh installs them).
      std::string out;
      vxtest::RunCommand(std::string("fc-match -f '%{family[0]}' '") + c.name + "'", &out);
      EXPECT_EQ(out, c.installed);
    }
  }
}

struct map_env {
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
};

TEST(VxeFontMap, InitialGivesHelveticaWinAnsi) {
  map_env e;
  e.map.Initial(nullptr);
  ASSERT_EQ(e.map.GetFontMapCount(), 1);
  EXPECT_EQ(e.map.GetFontMapData(0)->nCharset, 0);
  EXPECT_EQ(Str(e.map.GetPDFFontAlias(0)), "Helvetica_00");
  pdf_font* font = e.map.GetPDFFont(0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Str(font->GetBaseFont()), "Helvetica");
  EXPECT_EQ(Str(font->GetFontDict()->GetString("Subtype")), "Type1");
  EXPECT_EQ(Str(font->GetFontDict()->GetString("Encoding")), "WinAnsiEncoding");
  // Out of range gives nothing, never a crash.
  EXPECT_EQ(e.map.GetPDFFont(5), nullptr);
  EXPECT_EQ(Str(e.map.GetPDFFontAlias(-1)), "");
}

// The chain for each script: the entry's alias, the BaseFont written (the
// face actually used) and the font type.
TEST(VxeFontMap, FallbackChainPerScript) {
  struct chain_case {
    const char* what;
    wchar_t ch;
    const char* alias;
    const char* base_font;
    const char* subtype;
  };
  const chain_case cases[] = {
      {"Latin", L'A', "Helvetica_00", "Helvetica", "Type1"},
      {"Latin-1", 0xE9, "Helvetica_00", "Helvetica", "Type1"},
      {"Cyrillic", 0x0416, "Arial_CC", "LiberationSans", "TrueType"},
      {"CJK", 0x4E2D, "SimSun_86", "NotoSerifCJKSC", "Type0"},
  };
  for (const chain_case& c : cases) {
    SCOPED_TRACE(c.what);
    map_env e;
    e.map.Initial(nullptr);
    int index = e.map.GetWordFontIndex(c.ch, 0, -1);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Str(e.map.GetPDFFontAlias(index)), c.alias);
    pdf_font* font = e.map.GetPDFFont(index);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Str(font->GetBaseFont()), c.base_font);
    EXPECT_EQ(Str(font->GetFontDict()->GetString("Subtype")), c.subtype);
    EXPECT_GE(e.map.CharCodeFromUnicode(index, c.ch), 0);
    // Asked again, the same entry answers and the map does not grow.
    int count = e.map.GetFontMapCount();
    EXPECT_EQ(e.map.GetWordFontIndex(c.ch, 0, -1), index);
    EXPECT_EQ(e.map.GetFontMapCount(), count);
  }
}

TEST(VxeFontMap, CharacterNoFontCoversGivesMinusOneAndOneLogLine) {
  map_env e;
  e.map.Initial(nullptr);
  testing::internal::CaptureStdout();
  int index = e.map.GetWordFontIndex(0x10FFFD, 0, -1);  // private use, plane 16
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(index, -1);
  EXPECT_EQ(log, "GetWordFontIndex: Not found\n");
}

// Every character of a long value is looked up: one no listed face covers
// (emoji, astral CJK, unassigned planes) must not take up a new font each
// time it is asked for. The map stays the same size after the first ask,
// and asking costs about what a covered BMP character costs (a generous
// ratio to that, in the same process).
TEST(VxeFontMap, AnUncoveredCharacterAddsNoFontPerAsk) {
  const wchar_t kAstral[] = {0x1F600, 0x2A6D6, 0x10FFFD};
  for (wchar_t ch : kAstral) {
    SCOPED_TRACE(static_cast<int>(ch));
    map_env e;
    e.map.Initial(nullptr);
    testing::internal::CaptureStdout();
    const int first = e.map.GetWordFontIndex(ch, 0, -1);
    const int count = e.map.GetFontMapCount();
    for (int i = 0; i < 50; i++) EXPECT_EQ(first, e.map.GetWordFontIndex(ch, 0, -1));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, e.map.GetFontMapCount());
  }
  // Time per ask, against the BMP ideograph the CJK face covers.
  auto per_ask = [](wchar_t ch) {
    map_env e;
    e.map.Initial(nullptr);
    testing::internal::CaptureStdout();
    e.map.GetWordFontIndex(ch, 0, -1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20000; i++) e.map.GetWordFontIndex(ch, 0, -1);
    const auto spent = std::chrono::steady_clock::now() - start;
    testing::internal::GetCapturedStdout();
    return std::chrono::duration<double>(spent).count();
  };
  const double bmp = per_ask(0x4E2D);
  const double astral = per_ask(0x1F600);
  EXPECT_LT(astral, 50 * bmp) << "astral " << astral << " s, BMP " << bmp << " s";
}

// Characters are whole code points: U+10041 is not 'A', and a
// supplementary ideograph is Chinese, not whatever its low 16 bits name.
TEST(VxeFontMap, WholeCodePoints) {
  map_env e;
  e.map.Initial(nullptr);
  EXPECT_TRUE(e.map.KnowWord(0, L'A'));
  EXPECT_FALSE(e.map.KnowWord(0, 0x10041));
  EXPECT_EQ(e.map.CharCodeFromUnicode(0, 0x10041), -1);
  EXPECT_EQ(e.map.CharSetFromUnicode(0x2000B, 1), 134);
  EXPECT_EQ(e.map.CharSetFromUnicode(0x4E2D, 1), 134);
}

TEST(VxeFontMap, PdwFontIndexIsReused) {
  map_env e;
  e.map.Initial(nullptr);
  int first = e.map.GetPDWFontIndex(L'x', 0);
  ASSERT_GE(first, 0);
  EXPECT_EQ(Str(e.map.GetPDFFontAlias(first)), "Arial_vexo_00");
  EXPECT_EQ(e.map.GetPDFFont(first), e.map.GetPDFFont(0));
  int count = e.map.GetFontMapCount();
  for (int i = 0; i < 100; i++) EXPECT_EQ(e.map.GetPDWFontIndex(L'y', 0), first);
  EXPECT_EQ(e.map.GetFontMapCount(), count);
  // No entry of that charset: nothing to lend.
  EXPECT_EQ(e.map.GetPDWFontIndex(L'x', 204), -1);
}

TEST(VxeFontMap, FindFontAndCharsetOne) {
  map_env e;
  e.map.Initial(nullptr);
  // Charset 1 accepts the alias whatever the entry's charset; an empty
  // alias accepts the first entry of the charset.
  EXPECT_EQ(e.map.FindFont("Helvetica_00", 1), 0);
  EXPECT_EQ(e.map.FindFont("Helvetica_00", 134), -1);
  EXPECT_EQ(e.map.FindFont("", 0), 0);
  EXPECT_EQ(e.map.GetFontIndex("Helvetica", 0, 0), 0);
  EXPECT_EQ(e.map.GetFontMapCount(), 1);
}

// ---------------------------------------------------------------- widgets

// A form with two text fields sharing one normal appearance stream (8), one
// of them with a DA font that no DR lists, and a check box whose normal
// appearance is a dictionary of states.
std::string WriteWidgetFixture(const std::string& name) {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [5 0 R 6 0 R 7 0 R] >>",
      "<< /Fields [5 0 R 6 0 R 7 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /F1 10 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /P 3 0 R /Rect [10 10 110 30]"
      " /DA (/Missing 12 Tf 0 g) /AP << /N 8 0 R >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (b) /P 3 0 R /Rect [10 40 110 60]"
      " /DA (/F1 12 Tf 0 g) /AP << /N 8 0 R >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (c) /P 3 0 R /Rect [10 70 30 90]"
      " /AS /Off /AP << /N << /Yes 11 0 R /Off 9 0 R >> >> >>",
      "<< /Length 4 /BBox [0 0 100 20] >>\nstream\n0 g\n\nendstream",
      "<< /Length 0 >>\nstream\n\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length 0 >>\nstream\n\nendstream",
  };
  return docdata::WriteBuilt(name, bodies);
}

struct widget_doc {
  explicit widget_doc(const std::string& path) : file(path) {
    EXPECT_TRUE(file.ok());
    form.reset(new pdf_interactive_form(file.doc()));
  }
  pdf_dictionary* annot(uint32_t objnum) {
    pdf_object* obj = file.doc()->GetIndirectObject(objnum);
    return obj ? obj->GetDict() : nullptr;
  }
  bool save(const std::string& out) {
    pdf_creator creator(file.doc());
    return creator.Create(out.c_str(), 0);
  }
  pdfopen::context_scope ctx;
  pdfopen::open_file file;
  std::unique_ptr<pdf_interactive_form> form;
};

TEST(CrfFontMap, MissingDAFontBecomesHelveticaAndSharedStreamIsReplaced) {
  widget_doc d(WriteWidgetFixture("fontmap-widgets.pdf"));
  ASSERT_TRUE(PDF_IsAppearanceShared(d.form.get(), 8));
  CRF_FontMap map(d.file.doc(), d.form.get(), d.annot(5));
  map.Initial(nullptr);
  ASSERT_EQ(map.GetFontMapCount(), 1);
  EXPECT_EQ(Str(map.GetPDFFontAlias(0)), "Missing");
  ASSERT_NE(map.GetDefaultPDFFont(), nullptr);
  EXPECT_EQ(Str(map.GetDefaultPDFFont()->GetBaseFont()), "Helvetica");

  std::string out = docdata::Scratch("fontmap-widgets-out.pdf");
  ASSERT_TRUE(d.save(out));
  EXPECT_EQ(pdfopen::QpdfProblems(out), "");
  std::map<int, Json::Value> objects = docdata::QpdfObjects(out);
  ASSERT_FALSE(objects.empty());
  // The DA's name now lists a Helvetica Type1 font in the form's DR.
  const Json::Value& acro = objects[4];
  const Json::Value& missing = docdata::QpdfResolve(objects, acro["/DR"]["/Font"]["/Missing"]);
  EXPECT_EQ(missing["/BaseFont"].asString(), "/Helvetica");
  EXPECT_EQ(missing["/Subtype"].asString(), "/Type1");
  EXPECT_EQ(missing["/Encoding"].asString(), "/WinAnsiEncoding");
  // Widget a got its own normal appearance listing the font; widget b keeps
  // the shared one, which gained no resources.
  int own = docdata::RefNum(objects[5]["/AP"]["/N"]);
  EXPECT_NE(own, 8);
  EXPECT_EQ(docdata::RefNum(objects[6]["/AP"]["/N"]), 8);
  const Json::Value& own_fonts = docdata::QpdfResolve(objects, objects[own]["/Resources"]["/Font"]);
  EXPECT_EQ(docdata::QpdfResolve(objects, own_fonts["/Missing"])["/BaseFont"].asString(),
            "/Helvetica");
  EXPECT_FALSE(objects[8].isMember("/Resources"));
  // The widget's own stream starts as a copy of the shared one, so the
  // widget still shows what it showed.
  EXPECT_EQ(objects[own]["/BBox"].size(), 4u);
  pdf_stream* copy = d.annot(5)->GetDict("AP")->GetStream("N");
  ASSERT_NE(copy, nullptr);
  pdf_stream_acc acc;
  acc.LoadAllData(copy, FALSE);
  EXPECT_EQ(std::string((const char*)acc.GetData(), acc.GetSize()), "0 g\n");
}

TEST(CrfFontMap, CheckBoxStatesStayUntouched) {
  widget_doc d(WriteWidgetFixture("fontmap-checkbox.pdf"));
  CRF_FontMap map(d.file.doc(), d.form.get(), d.annot(7));
  map.Initial(nullptr);
  ASSERT_GE(map.GetFontMapCount(), 1);
  EXPECT_EQ(Str(map.GetPDFFontAlias(0)), "Helv");
  std::string out = docdata::Scratch("fontmap-checkbox-out.pdf");
  ASSERT_TRUE(d.save(out));
  EXPECT_EQ(pdfopen::QpdfProblems(out), "");
  std::map<int, Json::Value> objects = docdata::QpdfObjects(out);
  const Json::Value& normal = objects[7]["/AP"]["/N"];
  ASSERT_TRUE(normal.isObject());
  EXPECT_EQ(docdata::RefNum(normal["/Yes"]), 11);
  EXPECT_EQ(docdata::RefNum(normal["/Off"]), 9);
  EXPECT_EQ(normal.size(), 2u);
  EXPECT_FALSE(objects[11].isMember("/Resources"));
  // The fallback was added to the form's DR under the DA's name.
  EXPECT_EQ(
      docdata::QpdfResolve(objects, objects[4]["/DR"]["/Font"]["/Helv"])["/BaseFont"].asString(),
      "/Helvetica");
}

// A DA font the DR lists is used as it is; fonts the map adds later are
// listed in the widget's appearance under their aliases.
TEST(CrfFontMap, ListedDAFontAndAddedFontsRegistered) {
  widget_doc d(WriteWidgetFixture("fontmap-listed.pdf"));
  CRF_FontMap map(d.file.doc(), d.form.get(), d.annot(6));
  map.Initial(nullptr);
  ASSERT_EQ(map.GetFontMapCount(), 1);
  EXPECT_EQ(Str(map.GetPDFFontAlias(0)), "F1");
  EXPECT_EQ(map.GetPDFFont(0)->GetFontDict()->GetObjNum(), 10u);
  int cjk = map.GetWordFontIndex(0x4E2D, 0, -1);
  ASSERT_GE(cjk, 0);
  EXPECT_EQ(Str(map.GetPDFFontAlias(cjk)), "SimSun_86");
  pdf_dictionary* ap = d.annot(6)->GetDict("AP");
  pdf_stream* normal = ap->GetStream("N");
  ASSERT_NE(normal, nullptr);
  EXPECT_NE(normal->GetObjNum(), 8u);  // shared with widget a: replaced
  pdf_dictionary* fonts = normal->GetDict()->GetDict("Resources")->GetDict("Font");
  ASSERT_NE(fonts, nullptr);
  EXPECT_NE(fonts->GetDict("F1"), nullptr);
  EXPECT_NE(fonts->GetDict("SimSun_86"), nullptr);
}

}  // namespace

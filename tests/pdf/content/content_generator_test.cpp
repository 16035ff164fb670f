// Page objects written back as content: the operators of small fixtures,
// and every page of the shared corpus parsed, regenerated and saved, then
// checked by qpdf, drawn by pdftoppm and read by pdftotext beside the
// original.
#include "pdf/pdf_content_generator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "test_support.h"

using namespace pdfopen;

namespace {

// Copies by length, so binary image bytes, zeros included, survive.
std::string Str(const vx_bytetext_buf& b) { return std::string(b.GetCStr(), b.GetLength()); }

// A one-page document: object 3 the page with the content and resources,
// 4 its content stream, 5.. the extra bodies.
std::string PageDoc(const std::string& content, const std::string& resources,
                    const std::vector<std::string>& extra = {}) {
  // The position in this list fixes the object number, counted from 1, and the references in the
  // text rely on it. Inserting a body before the extras would shift them all. Length counts the
  // content alone, not the newline before endstream.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources " +
          resources + " >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  for (auto& e : extra) bodies.push_back(e);
  return BuildPdf(bodies).data;
}

// Points at object 5, so a test using these resources passes the font as the first extra body.
const char* kFontRes = "<< /Font << /F1 5 0 R >> >>";
const char* kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// The operators the generator writes for the page's objects.
std::string Generate(const std::string& data) {
  // Parsing has to come before generating, as the generator works from the page's objects and not
  // its old stream. The result is an EXPECT because gtest's fatal ASSERT cannot be used in a
  // function that returns a value.
  opened f(data);
  EXPECT_EQ(f.result(), 0);
  pdf_page page;
  page.Load(f.doc(), f.doc()->GetPage(0), FALSE);
  page.ParseContent(nullptr);
  pdf_content_generator gen(&page);
  vx_bytetext_buf buf;
  // With a buffer the operators are returned as text; the call without arguments, used further
  // down, writes them into the document.
  gen.GenerateContent(buf);
  return Str(buf);
}

// Counts substrings, not tokens, so a search text such as " Tf " carries its own spaces to avoid
// matching inside other words.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) n++;
  return n;
}

TEST(ContentGenerator, TextObjectsShareOneBlock) {
  context_scope ctx;
  // Each Tj becomes its own text object. Both must land in one q BT ... ET Q, and the second sets
  // no font since the first one's still holds inside the block.
  std::string out =
      Generate(PageDoc("BT /F1 12 Tf 10 20 Td (Hello) Tj (World) Tj ET", kFontRes, {kFont}));
  EXPECT_EQ(Count(out, "BT"), 1u) << out;
  EXPECT_EQ(Count(out, "ET"), 1u) << out;
  EXPECT_EQ(Count(out, " Tf "), 1u) << out;  // the second writes no Tf
  EXPECT_NE(out.find("[(Hello)]TJ"), std::string::npos) << out;
  EXPECT_NE(out.find("[(World)]TJ"), std::string::npos) << out;
  EXPECT_EQ(out.compare(0, 5, "q\nBT\n"), 0) << out;
  EXPECT_EQ(out.substr(out.size() - 5), "ET\nQ\n") << out;
}

TEST(ContentGenerator, KerningStaysBetweenStrings) {
  context_scope ctx;
  std::string out = Generate(PageDoc("BT /F1 10 Tf [(A) -250 (B)] TJ ET", kFontRes, {kFont}));
  // The -250 moves B relative to A. It has to stay in the array between the two strings, for the
  // gap depends on its place.
  EXPECT_NE(out.find("[(A) -250 (B)]TJ"), std::string::npos) << out;
}

TEST(ContentGenerator, PathAfterTextClosesTheBlock) {
  context_scope ctx;
  std::string out =
      Generate(PageDoc("2 w 1 0 0 rg BT /F1 9 Tf (a) Tj ET 0 0 10 10 re f", kFontRes, {kFont}));
  // Searching from the end of the block on keeps a width or colour written inside the text block
  // from passing for the path's own.
  size_t et = out.find("ET\nQ\n");
  ASSERT_NE(et, std::string::npos) << out;
  // After the block the path writes its state again: the Q dropped it.
  std::string after = out.substr(et);
  EXPECT_NE(after.find("2 w "), std::string::npos) << out;
  // The rg of the source comes back as a named colour space and scn, so the test looks for that
  // form.
  EXPECT_NE(after.find("/DeviceRGB cs 1 0 0 scn "), std::string::npos) << out;
  EXPECT_NE(after.find("0 0 10 10 re\nf\n"), std::string::npos) << out;
}

TEST(ContentGenerator, ZeroImageMatrixWritesNothing) {
  context_scope ctx;
  // An all-zero matrix squeezes the image to nothing, so no Do is expected at all.
  std::string out = Generate(
      PageDoc("0 0 0 0 0 0 cm /Im1 Do", "<< /XObject << /Im1 5 0 R >> >>",
              {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
               "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream"}));
  EXPECT_EQ(out.find("Do"), std::string::npos) << out;
}

TEST(ContentGenerator, FillAlphaMakesOrReusesAGraphicsState) {
  context_scope ctx;
  // No entry to reuse: E1 with just ca.
  {
    // G0 also sets a line width. Reusing it for the alpha would bring the width of 3 along, so a
    // new entry is needed.
    opened f(PageDoc("/G0 gs 0 0 5 5 re f", "<< /ExtGState << /G0 5 0 R >> >>",
                     {"<< /Type /ExtGState /ca 0.5 /LW 3 >>"}));
    pdf_page page;
    page.Load(f.doc(), f.doc()->GetPage(0), FALSE);
    page.ParseContent(nullptr);
    pdf_content_generator gen(&page);
    vx_bytetext_buf buf;
    gen.GenerateContent(buf);
    EXPECT_NE(Str(buf).find("/E1 gs "), std::string::npos) << Str(buf);
    // The generator adds the new state to the resources of the page in memory, so it is looked up
    // there and not in the text.
    pdf_dictionary* e1 = page.m_pResources->GetDict("ExtGState")->GetDict("E1");
    ASSERT_NE(e1, nullptr);
    EXPECT_EQ(e1->GetNumber("ca"), 0.5f);
    EXPECT_FALSE(e1->KeyExist("CA"));  // only what changed
    // A nonzero number shows that E1 was made an indirect object of the document.
    EXPECT_NE(e1->GetObjNum(), 0u);
  }
  // An entry holding just that ca is reused.
  std::string out = Generate(PageDoc("/G0 gs 0 0 5 5 re f", "<< /ExtGState << /G0 5 0 R >> >>",
                                     {"<< /Type /ExtGState /ca 0.5 >>"}));
  EXPECT_NE(out.find("/G0 gs "), std::string::npos) << out;
}

TEST(ContentGenerator, MarkedContentGrowsByItsNewItem) {
  context_scope ctx;
  // The second path is marked with both tags, the first with Span only. Going from one to the
  // other must open Artifact alone and leave Span open, hence one of each and two EMC at the end.
  std::string out =
      Generate(PageDoc("/Span BMC 0 0 1 1 re f /Artifact BMC 0 0 2 2 re f EMC EMC", "<< >>"));
  EXPECT_EQ(Count(out, "/Span BMC "), 1u) << out;
  EXPECT_EQ(Count(out, "/Artifact BMC "), 1u) << out;
  EXPECT_EQ(Count(out, "EMC "), 2u) << out;
  EXPECT_LT(out.find("/Span BMC "), out.find("/Artifact BMC ")) << out;
  // A mark with properties keeps its dictionary inline and uses BDC instead of BMC.
  std::string mcid = Generate(PageDoc("/P <</MCID 3>> BDC 0 0 1 1 re f EMC", "<< >>"));
  EXPECT_NE(mcid.find("/P <</MCID 3>> BDC "), std::string::npos) << mcid;
}

// Save and restore operators pair up, never restoring more than was saved.
bool Balanced(const std::string& content) {
  // Splits on white space, so a q or Q counts only when it stands alone; the one in [(Q)]TJ does
  // not.
  std::istringstream in(content);
  std::string token;
  int depth = 0;
  while (in >> token) {
    if (token == "q") depth++;
    // A Q before its q fails at once. Without this "Q q" would end at depth 0 and pass.
    if (token == "Q" && --depth < 0) return false;
  }
  return depth == 0;
}

TEST(ContentGenerator, ClipPaths) {
  context_scope ctx;
  // The first path is drawn under the clip, the second after the source's Q has dropped it. The
  // generator must therefore open a saved state for the clip and close it before the second path.
  std::string out =
      Generate(PageDoc("q 0 0 50 50 re W n 1 1 80 80 re f Q 2 2 90 90 re f", "<< >>"));
  EXPECT_EQ(out.compare(0, 2, "q "), 0) << out;
  EXPECT_NE(out.find("W n\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Q "), std::string::npos) << out;  // the second path has no clip
  // Text clipping: mode 7 text inside its own BT.
  std::string text =
      Generate(PageDoc("BT /F1 20 Tf 7 Tr 0 0 Td (X) Tj ET 0 0 100 100 re f", kFontRes, {kFont}));
  EXPECT_NE(text.find("BT\n7 Tr "), std::string::npos) << text;
  EXPECT_NE(text.find("[(X)]TJ"), std::string::npos) << text;
  EXPECT_TRUE(Balanced(out)) << out;
  EXPECT_TRUE(Balanced(text)) << text;
  // The last object clipped: its saved state is restored at the end.
  std::string last = Generate(PageDoc("0 0 50 50 re W n 1 1 80 80 re f", "<< >>"));
  EXPECT_TRUE(Balanced(last)) << last;
  std::string clipped_text =
      Generate(PageDoc("0 0 50 50 re W n BT /F1 20 Tf 0 0 Td (X) Tj ET", kFontRes, {kFont}));
  EXPECT_TRUE(Balanced(clipped_text)) << clipped_text;
}

TEST(ContentGenerator, InlineImageKeepsItsBytes) {
  context_scope ctx;
  // Two gray pixels of 8 bits make two data bytes. The second, 0x20, is itself a space, so
  // trimming white space before EI would lose a pixel.
  std::string out =
      Generate(PageDoc("q 10 0 0 10 0 0 cm BI /W 2 /H 1 /CS /G /BPC 8 ID \x10\x20 EI Q", "<< >>"));
  size_t bi = out.find("BI");
  ASSERT_NE(bi, std::string::npos) << out;
  EXPECT_NE(out.find(" ID\n\x10\x20\nEI "), std::string::npos) << out;
  EXPECT_NE(out.find("/CS /G"), std::string::npos) << out;
}

TEST(ContentGenerator, FormsAndShadings) {
  context_scope ctx;
  // The form's Length of 14 is 12 bytes of operators and two newlines. Both objects keep their
  // resource names, and each one's saved state is closed right after it.
  std::string out = Generate(PageDoc(
      "/Fm0 Do /Sh0 sh", "<< /XObject << /Fm0 5 0 R >> /Shading << /Sh0 6 0 R >> >>",
      {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 14 >>\nstream\n0 0 5 5 re "
       "f\n\nendstream",
       "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 10 0] /Function << /FunctionType 2 "
       "/Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>"}));
  EXPECT_NE(out.find("/Fm0 Do Q\n"), std::string::npos) << out;
  EXPECT_NE(out.find("/Sh0 sh Q\n"), std::string::npos) << out;
}

// ------------------------------------------------------------------ corpus

struct ppm {
  // Width and height stay 0 when an image cannot be read, which tells it from every real page.
  int width = 0, height = 0;
  std::string pixels;
};

// pdftoppm's binary PPM.
ppm ReadPpm(const std::string& path) {
  // Reads the P6 mark, then three numbers (width, height, largest sample value), and takes the
  // rest as pixels. For "P6 200 100 255" the header is 200, 100, 255. A missing file, another
  // format or a short header gives the empty image.
  ppm image;
  std::string data;
  if (!vxtest::ReadFile(path, &data)) return image;
  size_t pos = 0;
  std::vector<int> header;
  if (data.compare(0, 2, "P6") != 0) return image;
  pos = 2;
  while (header.size() < 3 && pos < data.size()) {
    while (pos < data.size() && isspace((unsigned char)data[pos])) pos++;
    // A # starts a comment that runs to the end of the line; it may stand between the numbers.
    if (data[pos] == '#') {
      while (pos < data.size() && data[pos] != '\n') pos++;
      continue;
    }
    header.push_back(atoi(data.c_str() + pos));
    while (pos < data.size() && !isspace((unsigned char)data[pos])) pos++;
  }
  // Exactly one white space byte parts the header from the pixels. Skipping more would eat pixels
  // whose value happens to be a space or newline.
  pos++;
  if (header.size() < 3) return image;
  image.width = header[0];
  image.height = header[1];
  image.pixels = data.substr(pos);
  return image;
}

// Percentage of pixels whose channels differ by more than 32 levels.
double DifferingPercent(const ppm& a, const ppm& b) {
  // Images of unlike size cannot be compared pixel by pixel, so they count as wholly different. A
  // regenerated page that was not drawn ends here too.
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 100;
  size_t n = (size_t)a.width * a.height, bad = 0;
  for (size_t i = 0; i < n && 3 * i + 2 < a.pixels.size(); i++) {
    for (int c = 0; c < 3; c++) {
      // The casts matter where char is signed: 0xFF against 0x00 would otherwise differ by 1
      // instead of 255.
      int d = (unsigned char)a.pixels[3 * i + c] - (unsigned char)b.pixels[3 * i + c];
      if (d > 32 || d < -32) {
        // A pixel counts once, however many of its channels are off.
        bad++;
        break;
      }
    }
  }
  // An image without pixels gives 0 instead of a division by zero.
  return n ? 100.0 * bad / n : 0;
}

std::string PdfText(const std::string& path) {
  std::string out;
  // The -raw option keeps the text in content order, so a changed order of text objects shows up
  // as a difference. Messages are dropped to keep them out of the text.
  vxtest::RunCommand("pdftotext -raw " + vxtest::ShellQuote(path) + " - 2>/dev/null", &out);
  return out;
}

// qpdf's warnings without file names and offsets, which differ between
// two saves of one document.
std::string QpdfWarnings(const std::string& path) {
  std::string out;
  // Warnings go to the error output, so it is joined to the normal one.
  vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &out);
  std::string result;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    // The last line may lack its newline.
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    start = end + 1;
    if (line.find("WARNING") == std::string::npos) continue;
    size_t at = line.find(path);
    if (at != std::string::npos) line.erase(at, path.size());
    // "(object 4 0, offset 812)" becomes "(object 4 0, )": the word and its digits go, the object
    // number stays. The 7 is the length of "offset " with its space.
    size_t offset = line.find("offset ");
    if (offset != std::string::npos) {
      size_t digits = offset + 7;
      while (digits < line.size() && isdigit((unsigned char)line[digits])) digits++;
      line.erase(offset, digits - offset);
    }
    result += line + "\n";
  }
  return result;
}

// Parses and regenerates every page; false when a page cannot be loaded.
bool RegenerateAll(pdf_document* doc) {
  // The changes are made in the document in memory, page by page. When a later page fails, the
  // earlier ones are already rewritten.
  for (int i = 0; i < doc->GetPageCount(); i++) {
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) return false;
    pdf_page page;
    page.Load(doc, dict, FALSE);
    page.ParseContent(nullptr);
    pdf_content_generator gen(&page);
    gen.GenerateContent();
  }
  return true;
}

// The parameter is the path of one corpus file.
class GeneratorCorpus : public testing::TestWithParam<std::string> {};

// Opens the file, saves it as it is and with every page regenerated, and
// compares the regenerated file with the original through qpdf, pdftotext
// and pdftoppm.
void CheckRoundTrip(const std::string& original, const std::string& name,
                    const std::function<bool(pdf_document*)>& regenerate = RegenerateAll) {
  ASSERT_TRUE(vxtest::RequireFile(original));
  ASSERT_TRUE(vxtest::RequireTool("pdftoppm"));
  ASSERT_TRUE(vxtest::RequireTool("pdftotext"));
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  context_scope ctx;
  // Both output names carry the case name, so cases sharing the scratch directory do not overwrite
  // each other.
  std::string out = vxtest::ScratchDir() + "/regen-" + name + ".pdf";
  std::string plain = vxtest::ScratchDir() + "/plain-" + name + ".pdf";
  {
    // The inner scope closes the document once both saves are written, before the outside tools
    // read them.
    open_file f(original);
    if (!f.ok()) {
      // Only files qpdf cannot open either (a password) are passed over.
      EXPECT_EQ(QpdfPages(original), -1);
      return;
    }
    pdf_creator plain_creator(f.doc());
    // The plain save must come first, as regenerating changes the same document. It then shows
    // which qpdf warnings the save alone brings.
    ASSERT_TRUE(plain_creator.Create(plain.c_str(), 0));
    ASSERT_TRUE(regenerate(f.doc()));
    pdf_creator creator(f.doc());
    ASSERT_TRUE(creator.Create(out.c_str(), 0));
  }
  // A file qpdf finds fault with already keeps those faults (objects the
  // generator never touches are copied); it gains none.
  if (QpdfWarnings(plain).empty())
    EXPECT_EQ(QpdfProblems(out), "");
  else
    EXPECT_EQ(QpdfWarnings(out), QpdfWarnings(plain));
  // Poppler cannot read this damaged file (nor our plain save of it, which
  // keeps the damage): there is no outside answer to compare pictures and
  // text with. Should poppler come to read it, the comparison applies.
  std::string errors;
  // Here /dev/null is pdftotext's output file and no redirection, so the text is thrown away while
  // its error messages are still captured.
  vxtest::RunCommand("pdftotext -raw " + vxtest::ShellQuote(original) + " /dev/null 2>&1", &errors);
  if (name == "unreadablemetadata_pdf") {
    EXPECT_NE(errors.find("Error"), std::string::npos) << "poppler reads it now";
    if (errors.find("Error") != std::string::npos) return;
  }
  std::string baseline = original;
  // The text of the whole file is compared at once, across its pages.
  EXPECT_EQ(PdfText(out), PdfText(baseline));
  std::string dir = vxtest::ScratchDir();
  // pdftoppm adds the page number and .ppm to these prefixes, as in orig-name-1.ppm. Files with
  // equally many pages get matching suffixes, which the pairing below relies on.
  std::string a = dir + "/orig-" + name, b = dir + "/regen-" + name;
  vxtest::RunCommand("pdftoppm -r 72 " + vxtest::ShellQuote(baseline) + " " +
                     vxtest::ShellQuote(a) + " 2>/dev/null");
  vxtest::RunCommand("pdftoppm -r 72 " + vxtest::ShellQuote(out) + " " + vxtest::ShellQuote(b) +
                     " 2>/dev/null");
  std::string listing;
  // The dash after the name keeps a case from picking up the pages of another whose name merely
  // begins the same.
  vxtest::RunCommand("ls " + vxtest::ShellQuote(dir) + " | grep '^orig-" + name + "-.*\\.ppm$'",
                     &listing);
  int pages = 0;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string file = listing.substr(start, end - start);
    start = end + 1;
    if (file.empty()) continue;
    pages++;
    // Dropping the five characters of "orig-" leaves the case name and page number, which lead to
    // the partner image.
    std::string other = "regen-" + file.substr(5);
    double percent = DifferingPercent(ReadPpm(dir + "/" + file), ReadPpm(dir + "/" + other));
    // A small share allows for edges drawn slightly differently. A 200 by 200 point page at 72 dpi
    // has 40000 pixels, so up to 200 may differ.
    EXPECT_LE(percent, 0.5) << file;
  }
  // Without this a failed pdftoppm would leave nothing to compare and the test would pass.
  EXPECT_GT(pages, 0);
}

TEST_P(GeneratorCorpus, RegeneratedPagesLookAndReadTheSame) {
  CheckRoundTrip(GetParam(), vxtest::CorpusCaseName(GetParam()));
}

// The cases above as files, through the same outside checks.
TEST(GeneratorFixtures, RegeneratedPagesLookAndReadTheSame) {
  const char* form =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F1 5 0 R >> "
      ">> /Length 47 >>\nstream\n0 0 1 rg 0 0 60 60 re f BT /F1 12 Tf (In) Tj ET\nendstream";
  const char* shading =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function << /FunctionType 2 "
      "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
  // Red, green, blue and yellow pixels.
  static const char kInline[] =
      "q 100 0 0 100 50 50 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID "
      "\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00 EI Q";
  // The inline image holds 2 x 2 x 3 = 12 bytes, zeros among them, so its string is built with an
  // explicit size; sizeof less 1 drops only the closing zero.
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"shared_text",
       PageDoc("BT /F1 12 Tf 10 150 Td (Hello) Tj 0 -20 Td (World) Tj ET", kFontRes, {kFont})},
      {"kerning",
       PageDoc("BT /F1 14 Tf 10 100 Td [(W) 120 (A) -500 (V)] TJ ET", kFontRes, {kFont})},
      {"scaled_text", PageDoc("BT /F1 10 Tf 150 Tz 2 Tc 3 Tw 10 50 Td (a b c) Tj ET 1 0 0 rg "
                              "BT /F1 8 Tf 1 Tr 0.5 w 2 0 0 2 20 120 Tm (Out) Tj ET",
                              kFontRes, {kFont})},
      {"clip_text", PageDoc("BT /F1 60 Tf 7 Tr 10 60 Td (Clip) Tj ET 0 0 1 rg 0 0 200 200 re f",
                            kFontRes, {kFont})},
      {"clip_path", PageDoc("q 20 20 100 100 re W n 1 0 0 rg 0 0 200 200 re f Q 0 1 0 rg "
                            "150 150 40 40 re f",
                            "<< >>")},
      {"inline_image", PageDoc(std::string(kInline, sizeof(kInline) - 1), "<< >>")},
      {"shading",
       PageDoc("q 10 10 150 150 re W n /Sh0 sh Q", "<< /Shading << /Sh0 5 0 R >> >>", {shading})},
      {"form",
       PageDoc("q 1 0 0 1 40 40 cm /Fm0 Do Q", "<< /XObject << /Fm0 5 0 R >> >>", {form, kFont})},
      {"marked", PageDoc("/Span <</MCID 0>> BDC BT /F1 12 Tf 10 100 Td (Tagged) Tj ET EMC "
                         "/Artifact BMC 0 0 5 5 re f EMC",
                         kFontRes, {kFont})},
      {"alpha", PageDoc("1 0 0 rg 10 10 100 100 re f /G0 gs 0 0 1 rg 50 50 100 100 re f",
                        "<< /ExtGState << /G0 5 0 R >> >>", {"<< /Type /ExtGState /ca 0.5 >>"})},
  };
  for (const auto& c : cases) {
    // The checks fail inside CheckRoundTrip, so the trace names the fixture. A fatal failure there
    // returns from that function only, and the loop goes on to the next case.
    SCOPED_TRACE(c.name);
    std::string path = vxtest::ScratchDir() + "/fixture-" + c.name + ".pdf";
    ASSERT_TRUE(vxtest::WriteFile(path, c.data));
    CheckRoundTrip(path, std::string("fixture_") + c.name);
  }
}

// A form XObject regenerated on its own: its objects are held outside
// its Matrix, which the written content undoes first.
TEST(GeneratorFixtures, FormWithAMatrix) {
  // Length 60 counts the bytes from "1 0 0 rg" to the last ET; a change to the content must change
  // it too.
  const char* form =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [2 0 0 2 10 0] /Resources << "
      "/Font << /F1 6 0 R >> >> /Length 60 >>\nstream\n"
      "1 0 0 rg 0 0 40 40 re f 0 g BT /F1 10 Tf 5 5 Td (Form) Tj ET\nendstream";
  std::string path = vxtest::ScratchDir() + "/fixture-form-matrix.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, PageDoc("q 1 0 0 1 20 20 cm /Fm0 Do Q",
                                              "<< /XObject << /Fm0 5 0 R >> >>", {form, kFont})));
  CheckRoundTrip(path, "fixture_form_matrix", [](pdf_document* doc) {
    // The form is the first extra body of PageDoc, hence object 5. The page itself is not
    // regenerated, so any difference in the drawing comes from the form.
    pdf_object* obj = doc->GetIndirectObject(5);
    if (!obj || obj->GetType() != PDFOBJ_STREAM) return false;
    pdf_stream* stream = static_cast<pdf_stream*>(obj);
    pdf_form xobject(doc, doc->GetPage(0)->GetDict("Resources"), stream);
    xobject.ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
    // One path and one text are expected. A false here fails the caller's assertion before
    // anything is saved.
    if (xobject.CountObjects() != 2) return false;
    pdf_content_generator gen(&xobject);
    gen.GenerateContent();
    pdf_stream_acc acc;
    // The stream is read back after generating, which shows that the new content went into the
    // form's own stream.
    acc.LoadAllData(stream);
    std::string data((const char*)acc.GetData(), acc.GetSize());
    // The Matrix doubles and then moves by 10, so its inverse halves and moves by -5. The text at
    // (5, 5) is held at (20, 10), and 0.5 * 20 - 5 = 5 and 0.5 * 10 = 5 bring it back. The prefix
    // is 22 characters long.
    EXPECT_EQ(data.compare(0, 22, "0.5 0 0 0.5 -5 0 cm q "), 0) << data;
    EXPECT_TRUE(Balanced(data)) << data;
    return true;
  });
}

INSTANTIATE_TEST_SUITE_P(Corpus, GeneratorCorpus, testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // gtest needs test names that are unique and made of letters, digits
                           // and underscores, so the path is turned into a case name; the same
                           // name marks the scratch files.
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace

// Free text as other readers see it: a fixture of every kind at the four
// rotations, cloudy, dashed, filled and translucent, in Helvetica and in the
// system's CJK face, saved incrementally and checked with qpdf, pdftotext,
// pdftoppm and mutool; and free text that mutool writes, drawn by us.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ft_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

using namespace ftfix;

namespace {

// Makes free-text annotations, saves them and lets command-line tools read, search and draw the
// result, then compares that with what this program draws. MakeFixture returns a word, a Rect and
// a stream number per annotation, which lead the checks to the right place in each tool's output.
// For pictures, Render writes a PPM, image loads it and DiffShare or DarkBox looks at one Rect of
// it. The pixel code relies on a page 792 points high and on 144 dpi throughout; page y runs up
// and picture y down, hence the many 792 - y.
std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// A binary PPM (P6, three channels) or PGM (P5, one channel) held in memory, rows from the top,
// one byte per channel.
struct image {
  int width = 0, height = 0, channels = 3;
  std::string pixels;
  // Fails if the file is missing, has another format, or does not hold exactly width * height *
  // channels bytes, so a picture cut short is not compared.
  bool Read(const std::string& path) {
    std::string data;
    if (!vxtest::ReadFile(path, &data)) return false;
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixel bytes that happen to look like spaces.
    in.get();
    channels = magic == "P5" ? 1 : 3;
    pixels = data.substr((size_t)in.tellg());
    return (magic == "P6" || magic == "P5") && pixels.size() == (size_t)width * height * channels;
  }
  // Grey level of a pixel (the mean of its channels).
  int At(int x, int y) const {
    const unsigned char* p =
        (const unsigned char*)pixels.data() + ((size_t)y * width + x) * channels;
    return channels == 1 ? p[0] : (p[0] + p[1] + p[2]) / 3;
  }
  // A grey picture gives its single value for any channel, so it can be compared with a colour
  // one.
  int Channel(int x, int y, int c) const {
    const unsigned char* p =
        (const unsigned char*)pixels.data() + ((size_t)y * width + x) * channels;
    return channels == 1 ? p[0] : p[c];
  }
};

// Drawn at 144 dpi: two pixels a point.
const int kDpi = 144;
const float kScale = kDpi / 72.0f;

// Share of the pixels of the box (page points on a 792-high page) that have no pixel of the other
// picture within one pixel whose colours are within `tol` in every channel: glyph edges that the
// rasterisers place a pixel apart count as equal, missing or extra marks
// do not.
double DiffShare(const image& a, const image& b, const pdf_rect& r, int tol) {
  // Rounded outwards so that pixels cut by the box's edge are included. A top of 700 becomes row
  // (792 - 700) * 2 = 184.
  int x0 = (int)floorf(r.left * kScale), x1 = (int)ceilf(r.right * kScale);
  int y0 = (int)floorf((792 - r.top) * kScale), y1 = (int)ceilf((792 - r.bottom) * kScale);
  // Kept within the area both pictures have, since the channel lookups do not check their
  // coordinates.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, std::min(a.width, b.width)), y1 = std::min(y1, std::min(a.height, b.height));
  long total = 0, diff = 0;
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      total++;
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; dy++) {
        for (int dx = -1; dx <= 1 && !matched; dx++) {
          int bx = x + dx, by = y + dy;
          // Neighbours outside the other picture are skipped; a pixel at the edge can still match
          // one of the rest.
          if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) continue;
          bool close = true;
          for (int c = 0; c < 3 && close; c++) {
            close = abs(a.Channel(x, y, c) - b.Channel(bx, by, c)) <= tol;
          }
          matched = close;
        }
      }
      if (!matched) diff++;
    }
  }
  // An empty box counts as entirely different, so a Rect off the page cannot pass as equal.
  return total ? (double)diff / total : 1.0;
}

// What the later checks need once the document is closed: the word to search for, the Rect it must
// lie in and the object number of the normal appearance.
struct made {
  std::string word;
  pdf_rect rect;
  uint32_t stream = 0;
};

// Each kind at each view rotation, with one style each, in Helvetica and
// in "宋体" (the fontconfig CJK face).
std::vector<made> MakeFixture(const std::string& path, const std::string& saved) {
  std::vector<made> out;
  ft_doc doc(path);
  if (!doc.d.doc) return out;
  int serial = 0;
  // The view is turned, not the page, so page coordinates mean the same in all four rounds.
  for (int rot = 0; rot < 4; rot++) {
    doc.d.view->rotation = rot;
    CRF_PageView* view = doc.View(0);
    for (int font = 0; font < 2; font++) {
      for (int kind = 0; kind < 3; kind++) {
        FT_FormatInfo info;
        info.sFontName = font ? "\xE5\xAE\x8B\xE4\xBD\x93" : "Helvetica";
        info.fFontSize = 10;
        info.nTextColor = 0x000000;
        info.nBorderColor = 0x0000C0;
        info.nFillColor = 0xC0FFFF;
        // Alternates by kind and flips with each rotation: kind 1 has no fill at rotation 0, kinds
        // 0 and 2 have none at rotation 1.
        info.bNoFill = (kind + rot) % 2;
        info.fOpacity = (rot == 1 && kind == 0) ? 0.5f : 1;
        // Six columns 95 points apart and four rows 180 apart. The last box ends at 40 + 5 * 95 +
        // 80 = 595 and the lowest at 160 - 90 = 70, so the grid stays on the page and neighbours
        // do not overlap.
        int col = kind + 3 * font;  // 0..5
        float x = 40 + col * 95, y = 700 - rot * 180;
        vx_point at = view->ViewPointFromDocPoint(vx_gpoint(x, y));
        vx_point c1 = view->ViewPointFromDocPoint(vx_gpoint(x, y - 20));
        vx_point c2 = view->ViewPointFromDocPoint(vx_gpoint(x + 80, y - 90));
        // In a turned view the two page corners may swap sides, so the smaller and larger values
        // are sorted out here.
        vx_rect drag(std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.x, c2.x),
                     std::max(c1.y, c2.y));
        vx_point press = at;
        // The callout's tip is pressed above the middle of its box, 15 + 20 = 35 points over the
        // top edge.
        if (kind == FT_CALLOUT) press = view->ViewPointFromDocPoint(vx_gpoint(x + 40, y + 15));
        // A typewriter gets an empty rectangle; the press point is its whole placement.
        CFT_Annot* a = CFT_Annot::Create(view, press, (FTType)kind, info,
                                         kind == FT_TYPEWRITER ? vx_rect() : drag);
        // A failed creation leaves a gap, which the caller notices because it counts the results.
        if (!a) continue;
        if (kind == FT_TEXTBOX && rot == 2) {
          a->SetBorderEffect(MKA_BE_CLOUDY);
          a->SetCloudyIntensity(1);
        }
        if (kind != FT_TYPEWRITER && rot == 3) {
          a->SetBorderStyle(MKA_BS_DASHED);
          vx_array_tmpl<int> dash;
          dash.Add(3);
          a->SetBorderDash(dash);
        }
        // The serial number makes the word unique, and the space after it keeps it apart from the
        // Chinese characters when pdftotext splits the text.
        std::string word = "Word" + std::to_string(serial++);
        std::string text = font ? word + " \xE4\xB8\xAD\xE6\x96\x87" : word + " text";
        a->SetContents(vx_wstring::FromUTF8(text.c_str()));
        // Contents and borders come first, as the appearance is built from them. Rect and the
        // stream number are read afterwards, when both are settled.
        a->ResetAppearance(1);
        made m;
        m.word = word;
        m.rect = a->GetRect();
        m.stream = a->GetAnnotDict()->GetDict("AP")->GetStream("N")->GetObjNum();
        out.push_back(m);
      }
    }
  }
  doc.d.view->rotation = 0;
  // An empty list makes the caller's count fail instead of letting it read a file that was not
  // written.
  if (!doc.d.doc->SaveAs(W(saved).c_str(), 0)) out.clear();
  return out;
}

// The picture's file; `out` gets what the tool reported.
std::string Render(const std::string& tool, const std::string& file, const std::string& prefix,
                   std::string& out) {
  // The exit status is not looked at: if the tool fails, the picture is missing, Read fails and
  // the caller prints `out`.
  if (tool == "ours") {
    vxtest::RunCommand(std::string(VX_VXRENDER) + " -r " + std::to_string(kDpi) + " -F ppm " +
                           Q(file) + " " + Q(prefix) + " 2>&1",
                       &out);
    // Our renderer adds the page number to the prefix; pdftoppm with -singlefile does not, and
    // mutool is given the complete name.
    return prefix + "-1.ppm";
  }
  if (tool == "pdftoppm") {
    vxtest::RunCommand("pdftoppm -r " + std::to_string(kDpi) + " -singlefile " + Q(file) + " " +
                           Q(prefix) + " 2>&1",
                       &out);
    return prefix + ".ppm";
  }
  vxtest::RunCommand("mutool draw -q -r " + std::to_string(kDpi) + " -o " + Q(prefix + ".ppm") +
                         " " + Q(file) + " 1 2>&1",
                     &out);
  return prefix + ".ppm";
}

}  // namespace

// Checks one saved file in four ways: its structure, the place of the text, the fonts of each
// appearance and the drawn pixels.
TEST(FreeTextOutside, FixtureAgreesWithOtherReaders) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftotext");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  std::string src = WriteFT("in.pdf", {page_desc()});
  std::string dir = src.substr(0, src.rfind('/'));
  std::string saved = dir + "/saved.pdf";
  std::vector<made> annots = MakeFixture(src, saved);
  // Four rotations, two fonts and three kinds make 24.
  ASSERT_EQ(annots.size(), 24u);

  // Saved incrementally: the original bytes come first, unchanged.
  std::string before, after, report;
  ASSERT_TRUE(vxtest::ReadFile(src, &before));
  ASSERT_TRUE(vxtest::ReadFile(saved, &after));
  EXPECT_EQ(after.compare(0, before.size(), before), 0);
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + Q(saved) + " 2>&1", &report), 0) << report;

  // pdftotext finds each text inside its Rect.
  std::string html;
  // The report has one word element per word with its box; y is measured from the top of the page.
  ASSERT_EQ(vxtest::RunCommand("pdftotext -bbox " + Q(saved) + " - 2>/dev/null", &html), 0);
  for (const made& m : annots) {
    // The closing "<" belongs to the search: without it, Word1 would also match Word10.
    size_t at = html.find(">" + m.word + "<");
    ASSERT_NE(at, std::string::npos) << m.word;
    size_t tag = html.rfind("<word", at);
    float x0, y0, x1, y1;
    ASSERT_EQ(sscanf(html.c_str() + tag, "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\"",
                     &x0, &y0, &x1, &y1),
              4);
    EXPECT_GE(x0, m.rect.left - 1) << m.word;
    EXPECT_LE(x1, m.rect.right + 1) << m.word;
    // yMax is the word's lower edge, so 792 - y1 is compared with the bottom of Rect and 792 - y0
    // with its top.
    EXPECT_GE(792 - y1, m.rect.bottom - 1) << m.word;
    EXPECT_LE(792 - y0, m.rect.top + 1) << m.word;
  }

  // mutool show of each normal appearance lists the text's font.
  for (const made& m : annots) {
    std::string shown;
    ASSERT_EQ(vxtest::RunCommand(
                  "mutool show " + Q(saved) + " " + std::to_string(m.stream) + " 2>&1", &shown),
              0);
    // The operand before the first Tf is the font's resource name, taken from its slash up to the
    // next space.
    size_t tf = shown.find(" Tf");
    ASSERT_NE(tf, std::string::npos) << shown;
    size_t slash = shown.rfind('/', tf);
    std::string font = shown.substr(slash, shown.find(' ', slash) - slash);
    size_t res = shown.find("/Font");
    ASSERT_NE(res, std::string::npos) << shown;
    // The space after the name keeps /F1 from matching /F10, and starting at /Font looks in the
    // resources.
    EXPECT_NE(shown.find(font + " ", res), std::string::npos) << font << "\n" << shown;
  }

  // Ours against pdftoppm and mutool draw, per Rect, both ways.
  image ours, poppler, mupdf;
  std::string said;
  ASSERT_TRUE(ours.Read(Render("ours", saved, dir + "/ours", said))) << said;
  ASSERT_TRUE(poppler.Read(Render("pdftoppm", saved, dir + "/poppler", said))) << said;
  // The form made for the fonts is one poppler accepts.
  EXPECT_EQ(said.find("Error"), std::string::npos) << said;
  ASSERT_TRUE(mupdf.Read(Render("mutool", saved, dir + "/mupdf", said))) << said;
  // VX_KEEP_OUTPUT=folder keeps the files for a look.
  if (const char* keep = getenv("VX_KEEP_OUTPUT")) {
    // Done before the comparisons, so the pictures are there to look at when one of them fails.
    vxtest::RunCommand("cp -r " + Q(dir) + "/. " + Q(keep));
  }
  double worst = 0;
  for (const made& m : annots) {
    for (const image* other : {&poppler, &mupdf}) {
      // Both directions are needed: a mark present in just one picture shows up when that picture
      // comes first, as in the other order its surroundings may still find a match.
      worst = std::max(worst, DiffShare(ours, *other, m.rect, 80));
      worst = std::max(worst, DiffShare(*other, ours, m.rect, 80));
    }
    // One per cent of an 80 by 70 point box, 160 * 140 = 22400 pixels, is 224 pixels.
    EXPECT_LE(DiffShare(ours, poppler, m.rect, 80), 0.01) << m.word << " vs pdftoppm";
    EXPECT_LE(DiffShare(poppler, ours, m.rect, 80), 0.01) << m.word << " pdftoppm vs ours";
    EXPECT_LE(DiffShare(ours, mupdf, m.rect, 80), 0.01) << m.word << " vs mutool";
    EXPECT_LE(DiffShare(mupdf, ours, m.rect, 80), 0.01) << m.word << " mutool vs ours";
  }
  // Printed for information; the limits above decide.
  printf("largest share of differing pixels in a Rect: %.4f\n", worst);
}

// Free text that mutool writes is drawn by us as poppler draws it, and
// loading it regenerates nothing.
TEST(FreeTextOutside, MutoolFreeTextDrawnAsWritten) {
  VX_REQUIRE_TOOL("mutool");
  VX_REQUIRE_TOOL("pdftoppm");
  std::string dir = vxtest::ScratchDir();
  std::string script = dir + "/make.js", file = dir + "/mutool.pdf", said;
  // update() has mutool write the appearance streams that the test later reads and draws. Two
  // fonts, sizes and colours are used.
  vxtest::WriteFile(script,
                    "var doc = new PDFDocument();\n"
                    "doc.insertPage(-1, doc.addPage([0, 0, 612, 792], 0, {}, ''));\n"
                    "var p = doc.loadPage(0);\n"
                    "var a = p.createAnnotation('FreeText');\n"
                    "a.setRect([100, 600, 300, 700]);\n"
                    "a.setContents('Written by mutool');\n"
                    "a.setDefaultAppearance('Helv', 12, [0, 0, 0]);\n"
                    "a.update();\n"
                    "var b = p.createAnnotation('FreeText');\n"
                    "b.setRect([100, 300, 400, 400]);\n"
                    "b.setContents('A second note');\n"
                    "b.setDefaultAppearance('TiRo', 18, [0, 0, 1]);\n"
                    "b.update();\n"
                    "doc.save(scriptArgs[0]);\n");
  ASSERT_EQ(vxtest::RunCommand("mutool run " + Q(script) + " " + Q(file) + " 2>&1", &said), 0)
      << said;

  std::vector<pdf_rect> rects;
  {
    // The block closes the document before the same file is drawn; the Rects are kept outside it.
    ft_doc doc(file);
    ASSERT_NE(doc.d.doc, nullptr);
    ASSERT_EQ(doc.Page()->CountAnnots(), 2);
    for (int i = 0; i < 2; i++) {
      CFT_Annot* a = doc.Annot(i);
      ASSERT_NE(a, nullptr);
      rects.push_back(a->GetRect());
      pdf_stream* n = a->GetAnnotDict()->GetDict("AP")->GetStream("N");
      ASSERT_NE(n, nullptr);
      pdf_stream_acc acc;
      ASSERT_TRUE(acc.LoadAllData(n));
      std::string mine((const char*)acc.GetData(), acc.GetSize()), theirs;
      // -b prints the decoded stream without the object around it, the same bytes that LoadAllData
      // yields.
      vxtest::RunCommand("mutool show -b " + Q(file) + " " + std::to_string(n->GetObjNum()),
                         &theirs);
      // Equal bytes show that loading kept mutool's own stream instead of making a new one.
      EXPECT_EQ(mine, theirs);
    }
    EXPECT_FALSE(doc.d.doc->IsModified());
  }
  image ours, poppler;
  ASSERT_TRUE(ours.Read(Render("ours", file, dir + "/ours", said))) << said;
  ASSERT_TRUE(poppler.Read(Render("pdftoppm", file, dir + "/poppler", said))) << said;
  for (const pdf_rect& r : rects) {
    EXPECT_LE(DiffShare(ours, poppler, r, 80), 0.01);
    EXPECT_LE(DiffShare(poppler, ours, r, 80), 0.01);
  }
}

namespace {

// The box of the dark pixels inside the box r (page points), in pixels.
vx_rect DarkBox(const std::function<int(int, int)>& grey, const pdf_rect& r, float scale) {
  // Starts inside out, so a box without dark pixels comes back with right < left, which the caller
  // tests for. Right and bottom are the last dark pixels themselves, not one past them.
  vx_rect box(1 << 30, 1 << 30, -1, -1);
  for (int y = (int)((792 - r.top) * scale); y < (int)((792 - r.bottom) * scale); y++) {
    for (int x = (int)(r.left * scale); x < (int)(r.right * scale); x++) {
      // Below half brightness counts as dark, so faint smoothed edges do not widen the box.
      if (grey(x, y) >= 128) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

}  // namespace

// The editor draws its text where pdftoppm draws the saved appearance.
TEST(FreeTextOutside, EditorDrawsOverTheAppearance) {
  // Opens an editor on each kind, draws it on a blank bitmap and compares the extent of its text
  // with the saved page as pdftoppm draws it.
  VX_REQUIRE_TOOL("pdftoppm");
  std::string src = WriteFT("draw.pdf", {page_desc()});
  std::string dir = src.substr(0, src.rfind('/'));
  std::string saved = dir + "/saved.pdf", said;
  ft_doc doc(src);
  ASSERT_NE(doc.d.doc, nullptr);
  CRF_PageView* view = doc.View(0);
  std::vector<CFT_Annot*> made;
  // One line, two lines split by a carriage return, and a typewriter's short text; the second is
  // also centred.
  const char* texts[] = {"Edit me here", "Second box\rtwo lines", "Typed"};
  for (int kind = 0; kind < 3; kind++) {
    FT_FormatInfo info;
    info.sFontName = "Helvetica";
    info.fFontSize = 14;
    info.nAlign = kind == 1 ? 1 : 0;
    vx_point at = view->ViewPointFromDocPoint(vx_gpoint(80 + 160 * kind, 600));
    vx_point c1 = view->ViewPointFromDocPoint(vx_gpoint(80 + 160 * kind, 600));
    vx_point c2 = view->ViewPointFromDocPoint(vx_gpoint(200 + 160 * kind, 520));
    // The view is not turned here, so the first corner is already the top left and needs no
    // sorting.
    vx_rect drag(c1.x, c1.y, c2.x, c2.y);
    CFT_Annot* a =
        CFT_Annot::Create(view, at, (FTType)kind, info, kind == FT_TYPEWRITER ? vx_rect() : drag);
    ASSERT_NE(a, nullptr);
    a->SetContents(vx_wstring::FromUTF8(texts[kind]));
    a->ResetAppearance(1);
    made.push_back(a);
  }
  // Saved before an editor exists, so the file holds the appearances alone.
  ASSERT_TRUE(doc.d.doc->SaveAs(W(saved).c_str(), 0));
  image poppler;
  ASSERT_TRUE(poppler.Read(Render("pdftoppm", saved, dir + "/poppler", said))) << said;

  vx_dib bitmap;
  // Two pixels a point, the same size as the pdftoppm picture, so pixel positions compare
  // directly.
  ASSERT_TRUE(bitmap.Create(612 * 2, 792 * 2, VX_DIB_Rgb32));
  for (CFT_Annot* a : made) {
    vx_device device;
    ASSERT_TRUE(device.Attach(&bitmap));
    vx_rect all(0, 0, 612 * 2, 792 * 2);
    // White again for each annotation, so nothing drawn by the previous editor is measured.
    device.FillRect(&all, 0xFFFFFFFF);
    CFT_Edit edit(view, a, 1);
    // Doubles the scale and flips y: page y 600 goes to row 1584 - 1200 = 384.
    vx_matrix m(kScale, 0, 0, -kScale, 0, 792 * kScale);
    edit.Draw(&device, &m);
    // Inside the frame: the text alone.
    pdf_rect inner = a->GetTextRect();
    // Leaves 1.5 points on each side so that the frame's dark line is not taken for text.
    inner = pdf_rect(inner.left + 1.5f, inner.right - 1.5f, inner.bottom + 1.5f, inner.top - 1.5f);
    if (a->GetFTType() == FT_TYPEWRITER) inner = a->GetRect();
    vx_rect mine = DarkBox(
        [&bitmap](int x, int y) {
          uint32_t p = bitmap.GetPixel(x, y);
          // The mean of the three channels, as in image::At, so both boxes use the same threshold
          // on the same scale.
          return (int)(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        },
        inner, kScale);
    vx_rect theirs = DarkBox([&poppler](int x, int y) { return poppler.At(x, y); }, inner, kScale);
    // Without dark pixels the limits below would compare the starting values of the box.
    ASSERT_GE(mine.right, mine.left) << "no text drawn";
    // Each side may be off by one point, which is two pixels.
    EXPECT_NEAR(mine.left, theirs.left, 1 * kScale);
    EXPECT_NEAR(mine.right, theirs.right, 1 * kScale);
    EXPECT_NEAR(mine.top, theirs.top, 1 * kScale);
    EXPECT_NEAR(mine.bottom, theirs.bottom, 1 * kScale);
  }
}

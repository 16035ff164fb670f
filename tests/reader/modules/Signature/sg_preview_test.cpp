// The signature face: the room the preview estimates, its font and
// repaints, and the face written as a signature widget's appearance at
// every rotation, beside qpdf, pdfimages and pdftoppm.
#include <cmath>
#include <memory>

#include "../PDFWindow/pdw_pixel_compare.h"
#include "PDFWindow/pdw_image_edit.h"
#include "PDFWindow/pdw_signature_appearance.h"
#include "pdf/pdf_font.h"
#include "sg_test_fixture.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

using namespace sgtest;

namespace {

std::unique_ptr<vx_dib> Picture(int w, int h, uint32_t argb) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  // An EXPECT and not an ASSERT, because ASSERT macros return without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(dib->Create(w, h, VX_DIB_Rgb));
  dib->Clear(argb);
  return dib;
}

// No real window stands behind the preview: the handle is null, and a repaint request shows only
// as a higher count, which FontAndRepaints reads.
class counting_owner : public IRF_SignaturePreviewOwner {
 public:
  void* GetSafeHwnd() override { return nullptr; }
  void RedrawWindow(const pdf_rect&) override { redraws++; }
  int redraws = 0;
};

struct estimate_row {
  const char* name;
  int hori;
  bool seal;
  bool date;
  const char* reason;
  // When set together with a reason text, the picture alone should decide the room needed.
  bool reasonPicture;
};

TEST(SgPreview, EstimateRows) {
  pdfopen::context_scope scope;
  std::unique_ptr<vx_dib> seal = Picture(60, 60, 0xFF2040A0);
  // 72 dpi: a 60 x 60 point seal.
  std::unique_ptr<vx_dib> reasonPic = Picture(144, 36, 0xFF000000);  // 48 x 12 points at 216 dpi
  const estimate_row rows[] = {
      {"side by side", 1, true, true, "", false},
      {"stacked", 0, true, true, "", false},
      {"nothing to place", 0, false, false, "", false},
      {"reason picture beats text", 0, false, false, "a reason\nof many\nlines\nthat\nneed\nroom",
       true},
      {"reason text", 0, false, false, "a reason\nof many\nlines\nthat\nneed\nroom", false},
  };
  for (const estimate_row& r : rows) {
    SCOPED_TRACE(r.name);
    counting_owner* owner = new counting_owner;
    CRF_SignaturePreview preview(owner, 1, nullptr);
    const pdf_rect start(0, 100, 0, 50);  // left, right, bottom, top
    ASSERT_TRUE(preview.Create(0, L"Helvetica", start));
    RF_SignatureStyle style;
    style.wsFontName = L"Helvetica";
    style.bHoriAlign = r.hori;
    style.bShowDate = r.date;
    style.pSealPic = r.seal ? seal.get() : nullptr;
    // A picture's size in points is its pixels times 72 divided by its resolution, so 72 and 216
    // give the sizes on which the expected numbers rest.
    style.fSealDpiX = style.fSealDpiY = 72;
    style.wsReason = vx_wstring::FromUTF8(r.reason);
    style.pReasonPic = r.reasonPicture ? reasonPic.get() : nullptr;
    style.fReasonDpiX = style.fReasonDpiY = 216;
    preview.SetSignatureStyle(&style, 0);
    pdf_rect got = preview.EstimateSignatureRect(start);
    // The date block as the window shows it, measured at the style's size.
    float dateW = 0, dateH = 0;
    if (r.date) {
      // Measured with the preview's own font map and date text, so the expectation follows
      // whatever face is in use. The rectangle is 65535 wide so that its edge does not limit the
      // measured width.
      pdf_rect d = PDW_ComputeTextRect(preview.GetFontMap(), preview.GetWindow()->GetDatetimeText(),
                                       style.fDatetimeFontSize, pdf_rect(0, 65535, 0, 0));
      dateW = d.right - d.left;
      dateH = d.top - d.bottom;
      // These floors keep the row meaningful: with a date block measured as zero, the sums below
      // would no longer test the date at all.
      EXPECT_GT(dateW, 40);
      EXPECT_GT(dateH, 8);
    }
    float sealSide = r.seal ? 60 : 0;
    // Side by side, the widths add up and the larger height counts; stacked, it is the other way
    // round. A stacked 60-point seal needs 60 + dateH, so the bottom lands at 50 - 60 - dateH,
    // below zero.
    float needW = r.hori ? dateW + sealSide : std::max(dateW, sealSide);
    float needH = r.hori ? std::max(sealSide, dateH) : sealSide + dateH;
    // The left and top edges stay where they were. Room is gained to the right and downward, and
    // neither side shrinks below the 100 by 50 given at the start.
    EXPECT_FLOAT_EQ(0, got.left);
    EXPECT_FLOAT_EQ(50, got.top);
    EXPECT_NEAR(std::max(100.0f, needW), got.right, 0.01);
    float textH = 0;
    if (r.reasonPicture)
      textH = 12;
    else if (*r.reason)
      textH = 6 * 10.5f;  // six lines at the reason size, at least
    if (r.reasonPicture) {
      EXPECT_NEAR(0, got.bottom, 0.01);  // 12 points fit the 50 there are
    } else if (textH > 0) {
      // Only a bound, since the exact line spacing is not computed here: six lines take at least
      // 63 points, so the bottom must lie below 50 - 63 = -13, give or take the 0.01. The picture
      // row above would miss its 0 if its text were counted too.
      EXPECT_LT(got.bottom, 50 - textH + 0.01);
    } else {
      EXPECT_NEAR(50 - std::max(50.0f, needH), got.bottom, 0.01);
    }
  }
}

TEST(SgPreview, FontAndRepaints) {
  pdfopen::context_scope scope;
  counting_owner* owner = new counting_owner;
  CRF_SignaturePreview preview(owner, 1, nullptr);
  ASSERT_TRUE(preview.Create(0, L"Helvetica", pdf_rect(0, 100, 0, 50)));
  CRF_SignatureFontMap* map = preview.GetFontMap();
  // Setting the font already in use must keep the same map object and ask for no repaint; the
  // change to Courier below asks for exactly one.
  preview.SetFont(L"Helvetica", 1);
  EXPECT_EQ(map, preview.GetFontMap());
  EXPECT_EQ(0, owner->redraws);
  preview.SetFont(L"Courier", 1);
  EXPECT_NE(nullptr, preview.GetFontMap());
  EXPECT_EQ(1, owner->redraws);
  // The date shown changes, the style's date does not.
  pdf_datetime kept = preview.GetStyle().Datetime;
  preview.SetShowDate(0, pdf_datetime(2020, 1, 2, 3, 4, 5, 0, 0), 0);
  EXPECT_EQ(kept.ToEpoch(), preview.GetStyle().Datetime.ToEpoch());
  EXPECT_EQ(0, preview.GetStyle().bShowDate);
}

// A 200 x 50 widget at each rotation: the saved appearance has the
// widget's box and both pictures.
TEST(SgPreview, GenerateAppearanceAtEveryRotation) {
  vxtest::RequireTool("qpdf");
  vxtest::RequireTool("pdfimages");
  std::unique_ptr<vx_dib> seal = Picture(120, 120, 0xFFC02020);
  std::unique_ptr<vx_dib> reason = Picture(200, 50, 0xFF203080);
  for (int rotation : {0, 90, 180, 270}) {
    SCOPED_TRACE(rotation);
    sg_doc d(Fixture("face" + std::to_string(rotation) + ".pdf", "form"));
    CSG_SignatureField* sig = d.sig("sig");
    ASSERT_TRUE(sig);
    CRF_Widget* widget = dynamic_cast<CRF_Widget*>(sig->GetDescWidget());
    ASSERT_TRUE(widget);
    // The rotation has to be set before GenerateAppearance, which builds the face for the widget
    // as it stands at that moment.
    widget->SetRotate(rotation);
    RF_SignatureStyle style;
    style.wsFontName = L"Helvetica";
    style.pSealPic = seal.get();
    style.fSealDpiX = style.fSealDpiY = 300;
    style.pReasonPic = reason.get();
    style.fReasonDpiX = style.fReasonDpiY = 300;
    style.Datetime = pdf_datetime(2026, 12, 14, 9, 5, 0, 0, 0);
    // The style points at the two pictures by raw pointer. They are declared outside the loop and
    // so outlive the call that draws them.
    sig->SetFaceStyle(&style);
    pdf_stream* sealStream = nullptr;
    pdf_stream* reasonStream = nullptr;
    ASSERT_EQ(1, sig->GenerateAppearance(d.module(), &sealStream, &reasonStream));
    EXPECT_TRUE(sealStream);
    EXPECT_TRUE(reasonStream);
    pdf_stream* n = sig->GetWidgetDict()->GetDict("AP")
                        ? sig->GetWidgetDict()->GetDict("AP")->GetStream("N")
                        : nullptr;
    ASSERT_TRUE(n);
    std::string saved = d.Save("face" + std::to_string(rotation) + "-saved.pdf");
    ASSERT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(saved) + " >/dev/null"));
    std::string shown = Shell("qpdf --show-object=" + std::to_string(n->GetObjNum()) + " " +
                              vxtest::ShellQuote(saved));
    // The box is the same at all four rotations: at 90 and 270 the width and height must not be
    // swapped to 50 by 200.
    EXPECT_NE(std::string::npos, shown.find("/BBox [ 0 0 200 50 ]")) << shown;
    std::multiset<std::string> images;
    std::string raw;
    ASSERT_EQ(0, pdwtest::ListImages(saved, &images, &raw));
    // The names give pixel sizes, so the pictures must be stored without resampling, and a count
    // of exactly one also catches a picture written twice.
    EXPECT_EQ(1u, images.count("image 120x120 rgb")) << raw;
    EXPECT_EQ(1u, images.count("image 200x50 rgb")) << raw;
  }
}

// The written face as poppler draws it is the preview's own drawing, with
// a standard face and with "宋体", which the system substitutes.
TEST(SgPreview, WrittenFaceMatchesThePreviewDrawing) {
  vxtest::RequireTool("pdftoppm");
  std::unique_ptr<vx_dib> seal = Picture(120, 120, 0xFFC02020);
  struct row {
    const char* name;
    const wchar_t* font;
  };
  const row rows[] = {{"helvetica", L"Helvetica"}, {"substituted", L"\u5B8B\u4F53"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string name = std::string("facedraw-") + r.name;
    sg_doc d(Fixture(name + ".pdf", "form"));
    CSG_SignatureField* sig = d.sig("sig");
    ASSERT_TRUE(sig);
    RF_SignatureStyle style;
    style.wsFontName = r.font;
    style.pSealPic = seal.get();
    style.wsReason = L"Checked by the monitor";
    // A fixed date, so that the saved face and the preview's drawing show the same text.
    style.Datetime = pdf_datetime(2026, 12, 14, 9, 5, 0, 0, 0);
    sig->SetFaceStyle(&style);
    // Both stream outputs are optional; null is passed when the caller has no use for them.
    ASSERT_EQ(1, sig->GenerateAppearance(d.module(), nullptr, nullptr));
    std::string saved = d.Save(name + "-saved.pdf");
    // The widget [50 50 250 100] of a 300-point page at 144 dpi.
    std::string png = vxtest::ScratchDir() + "/" + name;
    // At 144 dpi a point is two pixels. The widget's left edge 50 becomes 100, its top edge is
    // (300 - 100) * 2 = 400 down from the page top, and 200 by 50 points become 400 by 100 pixels.
    ASSERT_EQ(0,
              vxtest::RunCommand("pdftoppm -r 144 -x 100 -y 400 -W 400 -H 100 -png -singlefile " +
                                 vxtest::ShellQuote(saved) + " " + vxtest::ShellQuote(png)));
    std::unique_ptr<vx_dib> theirs = rendertest::ReadPng(png + ".png");
    ASSERT_TRUE(theirs);
    ASSERT_EQ(400, theirs->GetWidth());
    ASSERT_EQ(100, theirs->GetHeight());
    std::unique_ptr<CRF_SignaturePreview> preview(
        sig->CreateAPPreview(nullptr, d.doc(), d.module()));
    ASSERT_TRUE(preview);
    vx_dib ours;
    ASSERT_TRUE(ours.Create(400, 100, VX_DIB_Rgb32));
    // White, to match the blank paper that pdftoppm draws on.
    ours.Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(&ours);
    // Doubles the scale and turns the y axis over, since the bitmap counts rows from the top: (0,
    // 50) goes to (0, 0) and (200, 0) to (400, 100).
    preview->Draw(&device, vx_matrix(2, 0, 0, -2, 0, 100));
    pdwtest::KeepPpm(ours, name + "-ours.ppm");
    pdwtest::KeepPpm(*theirs, name + "-theirs.ppm");
    // Two blank pictures would agree perfectly, so some ink is required before the comparison
    // means anything.
    EXPECT_GT(rendertest::InkShare(ours), 0.05);
    EXPECT_LE(pdwtest::EitherMissingShare(ours, *theirs, {0, 0, 400, 100}, 1), 0.02);
  }
}

// The substituted face draws, for each ASCII code, the glyph whose width
// the font lists: the collection names the full-width form of the letter,
// whose glyph sits centred in a whole em and left narrow letters out of
// place.
TEST(SgPreview, SubstitutedFaceDrawsTheGlyphsItsWidthsMeasure) {
  sg_doc d(Fixture("facewidths.pdf", "form"));
  counting_owner* owner = new counting_owner;
  CRF_SignaturePreview preview(owner, 1, d.doc()->GetPDFDocument());
  ASSERT_TRUE(preview.Create(0, L"\u5B8B\u4F53", pdf_rect(0, 100, 0, 50)));
  pdf_font* font = preview.GetFontMap()->GetPDFFont(0);
  ASSERT_TRUE(font);
  // Without a CID font the loop below would not be testing the substituted face, so the test stops
  // here.
  ASSERT_EQ(PDFFONT_CIDFONT, font->GetFontType()) << "no CJK face stands in for the font";
  std::string wrong;
  for (uint32_t code = 0x21; code <= 0x7E; ++code) {
    int glyph = font->GlyphFromCharCode(code);
    // A missing glyph gets -1, so against a listed width of 500 it differs by 501 and is reported.
    int drawn = glyph < 0 ? -1 : font->GetFont().GetGlyphWidth(static_cast<VX_DWORD>(glyph));
    float listed = font->GetCharWidthF(code, 0);
    // One unit of difference is allowed for rounding. Mismatches are gathered as
    // code:drawn/listed, such as "i:1000/250", so that a single failure shows every wrong letter.
    if (std::fabs(drawn - listed) > 1)
      wrong += std::string(1, static_cast<char>(code)) + ":" + std::to_string(drawn) + "/" +
               std::to_string(static_cast<int>(listed)) + " ";
  }
  EXPECT_EQ("", wrong) << "drawn/listed widths";
}

}  // namespace

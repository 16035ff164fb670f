// Signature appearance previews: where the default and the advanced
// layouts put the seal, the date, the reason and the review, the date's
// size under a seal, the review's own colour and the appearance content.
#include "PDFWindow/pdw_signature_appearance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PDFEdit/vxe_fontmap.h"
#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf_open_test_util.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

const pdf_rect kNone;
// Plates for measuring text. The date gets one so wide that it stays on a single line; a row of
// the advanced layout is measured against a width of 120.
const pdf_rect kDatePlate(0, 65535, 0, 0);
const pdf_rect kRowPlate(0, 120, 0, 0);

// Compares edge by edge with a tolerance, because the expected places are float sums that need not
// round as the widget's own do; `what` names the rectangle in a failure.
void ExpectRect(const pdf_rect& got, const pdf_rect& want, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(got.left, want.left, 1e-3);
  EXPECT_NEAR(got.right, want.right, 1e-3);
  EXPECT_NEAR(got.bottom, want.bottom, 1e-3);
  EXPECT_NEAR(got.top, want.top, 1e-3);
}

bool SameColor(const CPDW_Color& a, const CPDW_Color& b) {
  return a.nColorType == b.nColorType && a.fColor1 == b.fColor1 && a.fColor2 == b.fColor2 &&
         a.fColor3 == b.fColor3;
}

// Takes a corner and a size, where pdf_rect takes left, right, bottom, top: Box(70, 30, 60, 40) is
// pdf_rect(70, 130, 30, 70).
pdf_rect Box(float left, float bottom, float w, float h) {
  return pdf_rect(left, left + w, bottom, bottom + h);
}

void Size(const pdf_rect& r, float& w, float& h) {
  w = r.right - r.left;
  h = r.top - r.bottom;
}

std::unique_ptr<vx_dib> Picture(int w, int h, uint32_t argb = 0xFF2040A0) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(w, h, VX_DIB_Rgb));
  dib->Clear(argb);
  return dib;
}

// Widget, font map and context for one test; destroyed in order.
template <class Widget>
struct preview {
  // The map is initialised before the widget is created with it. On the way out the destructor
  // body destroys the window first, then the members go in reverse order: widget, map, scope.
  // Moving `map` below `widget` would destroy it while the widget still points at it.
  explicit preview(const pdf_rect& rect, unsigned colour = 0) {
    map.Initial(nullptr);
    widget.Create(rect, &map, colour, nullptr);
    widget.SetFontMap(&map);
  }
  ~preview() { widget.Destroy(); }
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  Widget widget;
};

// Hour and minute have one digit each, so the expected "09:05" also shows that they are padded.
const pdf_datetime kWhen(2026, 12, 14, 9, 5, 0, 0, 0);

// Alignment 0 stacks the date under the seal, 1 puts it to the seal's right. Expected sizes of the
// text come from PDW_ComputeTextRect with the test's own map, so the checks cover placement and do
// not depend on the metrics of one font.
TEST(PdwSignatureDefault, SealAndDateAloneAreCentredTogether) {
  const pdf_rect client(0, 200, 0, 100);
  for (int hori : {0, 1}) {
    SCOPED_TRACE(hori);
    preview<CPDW_SignatureAppearanceDefault> p(client);
    auto seal = Picture(60, 40);
    // At 72 dpi a pixel is a point, so the seal takes 60 by 40 units.
    p.widget.SetSealPic(seal.get(), 72, 72);
    p.widget.SetDatetime(kWhen);
    p.widget.SetHoriAlign(hori);
    EXPECT_EQ(std::string(vx_string::FromUnicode(p.widget.GetDatetimeText()).c_str()),
              "2026-12-14 09:05");
    EXPECT_FLOAT_EQ(p.widget.GetDatetimeFontSize(), 10.5f);
    float dw, dh;
    Size(PDW_ComputeTextRect(&p.map, p.widget.GetDatetimeText(), 10.5f, kDatePlate), dw, dh);
    const pdf_rect date = p.widget.GetDatetimeLabel()->GetWindowRect();
    const pdf_rect seal_rect = p.widget.GetSealEdit()->GetWindowRect();
    if (!hori) {
      // The date under the seal, the pair centred in height.
      const float block_h = dh + 40;
      // The pair leaves (100 - block_h) / 2 below it. The date starts there and the seal stands on
      // top of it, dh further up; across, the seal's left edge is (200 - 60) / 2 = 70.
      ExpectRect(date, Box((200 - dw) / 2, (100 - block_h) / 2, dw, dh), "date");
      ExpectRect(seal_rect, Box(70, (100 - block_h) / 2 + dh, 60, 40), "seal");
    } else {
      const float block_w = dw + 60;
      ExpectRect(seal_rect, Box((200 - block_w) / 2, 30, 60, 40), "seal");
      ExpectRect(date, Box((200 - block_w) / 2 + 60, (100 - dh) / 2, dw, dh), "date");
    }
    ExpectRect(p.widget.GetReviewLabel()->GetWindowRect(), kNone, "review");
    ExpectRect(p.widget.GetReasonLabel()->GetWindowRect(), kNone, "reason");
    ExpectRect(p.widget.GetReasonPicEdit()->GetWindowRect(), kNone, "reason picture");
  }
}

// The size is a third of the seal's height but no more than the 10.5 in force before: 30 gives 10,
// 31 gives 10.33, and 40 would give 13.33 and stays at 10.5.
TEST(PdwSignatureDefault, SealHeightLimitsTheDateSize) {
  struct Case {
    int seal_height;  // pixels at 72 dpi: points
    float date_size;
  } cases[] = {{30, 10}, {40, 10.5f}, {31, 31 / 3.0f}, {12, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seal_height);
    preview<CPDW_SignatureAppearanceDefault> p(pdf_rect(0, 200, 0, 100));
    auto seal = Picture(50, c.seal_height);
    p.widget.SetSealPic(seal.get(), 72, 72);
    EXPECT_NEAR(p.widget.GetDatetimeFontSize(), c.date_size, 1e-5);
    // The date label sizes itself to its place, measured at that size.
    p.widget.SetDatetime(kWhen);
    EXPECT_NEAR(p.widget.GetDatetimeLabel()->GetFontSize(), c.date_size, c.date_size * 0.1f);
  }
  // No picture leaves the size; a size set later holds.
  preview<CPDW_SignatureAppearanceDefault> p(pdf_rect(0, 200, 0, 100));
  p.widget.SetSealPic(nullptr, 72, 72);
  EXPECT_FLOAT_EQ(p.widget.GetDatetimeFontSize(), 10.5f);
  p.widget.SetDatetimeFontSize(14);
  p.widget.SetDatetime(kWhen);
  EXPECT_NEAR(p.widget.GetDatetimeLabel()->GetFontSize(), 14, 1.4f);
}

// With a reason and a review present, the seal and date leave the centre for the bottom right
// corner, and the texts run down from the top across the full width.
TEST(PdwSignatureDefault, TextsFromTheTopBlockInTheCorner) {
  const pdf_rect c(10, 250, 20, 140);
  preview<CPDW_SignatureAppearanceDefault> p(c);
  auto seal = Picture(40, 60);
  p.widget.SetSealPic(seal.get(), 72, 72);
  p.widget.SetDatetime(kWhen);
  p.widget.SetReview(1);
  p.widget.SetReviewVal(L"Reviewed");
  p.widget.SetReasonText(L"Approved for the trial");
  float dw, dh, rw, rh, aw, ah;
  Size(PDW_ComputeTextRect(&p.map, p.widget.GetDatetimeText(), 10.5f, kDatePlate), dw, dh);
  Size(PDW_ComputeTextRect(&p.map, L"Reviewed", 10.5f, c), rw, rh);
  Size(PDW_ComputeTextRect(&p.map, L"Approved for the trial", 10.5f, c), aw, ah);
  // The block is as wide as its wider part, with its right side on x = 250 and the narrower part
  // centred in it. With a date 80 wide, the seal's left edge is 250 - 20 - 40 = 190 and the date's
  // is 170.
  const float block_w = std::max(dw, 40.0f);
  ExpectRect(p.widget.GetDatetimeLabel()->GetWindowRect(),
             Box(250 - (block_w - dw) / 2 - dw, 20, dw, dh), "date");
  ExpectRect(p.widget.GetSealEdit()->GetWindowRect(),
             Box(250 - (block_w - 40) / 2 - 40, 20 + dh, 40, 60), "seal");
  ExpectRect(p.widget.GetReviewLabel()->GetWindowRect(), pdf_rect(10, 250, 140 - rh, 140),
             "review");
  ExpectRect(p.widget.GetReasonLabel()->GetWindowRect(), pdf_rect(10, 250, 140 - rh - ah, 140 - rh),
             "reason");
  ExpectRect(p.widget.GetReasonPicEdit()->GetWindowRect(), kNone, "reason picture");
  // Side by side: the block's bottom edge still on the client's.
  p.widget.SetHoriAlign(1);
  // Beside each other the block is as high as its higher part; the seal of 60 sits on the bottom
  // edge and the date is centred against it.
  const float block_h = std::max(dh, 60.0f);
  ExpectRect(p.widget.GetDatetimeLabel()->GetWindowRect(),
             Box(250 - dw, 20 + (block_h - dh) / 2, dw, dh), "date beside");
  ExpectRect(p.widget.GetSealEdit()->GetWindowRect(), Box(250 - dw - 40, 20, 40, 60),
             "seal beside");
  // Without the review flag the reason moves to the top.
  p.widget.SetReview(0);
  ExpectRect(p.widget.GetReviewLabel()->GetWindowRect(), kNone, "no review");
  ExpectRect(p.widget.GetReasonLabel()->GetWindowRect(), pdf_rect(10, 250, 140 - ah, 140),
             "reason on top");
}

// Five lines at 10.5 points need at least 52.5, more than the 40 available. The review is cut to
// the widget, and what is left for the reason must be zero high and not negative.
TEST(PdwSignatureDefault, ReviewTallerThanTheWidgetTakesItAll) {
  const pdf_rect c(0, 120, 0, 40);
  preview<CPDW_SignatureAppearanceDefault> p(c);
  p.widget.SetReview(1);
  p.widget.SetReviewVal(L"one\r\ntwo\r\nthree\r\nfour\r\nfive");
  p.widget.SetReasonText(L"reason");
  ExpectRect(p.widget.GetReviewLabel()->GetWindowRect(), c, "review");
  // The reason gets no room rather than a place below the widget.
  const pdf_rect reason = p.widget.GetReasonLabel()->GetWindowRect();
  EXPECT_GE(reason.bottom, c.bottom);
  EXPECT_LE(reason.top, c.top);
  EXPECT_NEAR(reason.top - reason.bottom, 0, 1e-3);
}

// A picture that fits the room under the review keeps its size in the top left corner. One that is
// too large in either direction gets the whole room: 400 is wider than 200, and 95 is higher than
// 100 less one line of review.
TEST(PdwSignatureDefault, ReasonPictureFitsOrKeepsItsSize) {
  const pdf_rect c(0, 200, 0, 100);
  struct Case {
    const char* name;
    int w, h;
    bool review;
    bool fitted;
  } cases[] = {{"smaller", 30, 20, false, false},
               {"smaller below the review", 30, 20, true, false},
               {"wider than the widget", 400, 20, false, true},
               {"taller than the room below the review", 30, 95, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    preview<CPDW_SignatureAppearanceDefault> p(c);
    p.widget.SetReasonText(L"replaced by the picture");
    auto pic = Picture(k.w, k.h);
    p.widget.SetReasonPic(pic.get(), 72, 72);
    EXPECT_TRUE(p.widget.GetReasonText().IsEmpty());
    float rh = 0, rw = 0;
    if (k.review) {
      p.widget.SetReview(1);
      p.widget.SetReviewVal(L"Checked");
      Size(PDW_ComputeTextRect(&p.map, L"Checked", 10.5f, c), rw, rh);
    }
    float w, h;
    p.widget.GetReasonImageSize(w, h);
    // The reported size is the picture's own, also when it is drawn smaller to fit.
    EXPECT_FLOAT_EQ(w, k.w);
    EXPECT_FLOAT_EQ(h, k.h);
    const pdf_rect got = p.widget.GetReasonPicEdit()->GetWindowRect();
    if (k.fitted) {
      ExpectRect(got, pdf_rect(0, 200, 0, 100 - rh), "fitted");
      // The picture keeps its aspect inside that space.
      const pdf_rect image = p.widget.GetReasonPicEdit()->GetImageRect();
      EXPECT_NEAR((image.right - image.left) / (image.top - image.bottom),
                  static_cast<float>(k.w) / k.h, 1e-3);
    } else {
      ExpectRect(got, Box(0, 100 - rh - k.h, k.w, k.h), "actual size");
    }
    ExpectRect(p.widget.GetReasonLabel()->GetWindowRect(), kNone, "reason text");
  }
}

// The review is red whatever colour the texts get, on the device too.
TEST(PdwSignatureDefault, ReviewTextKeepsItsRed) {
  preview<CPDW_SignatureAppearanceDefault> p(pdf_rect(0, 200, 0, 100), 0x00FF0000);
  const CPDW_Color red(PDW_COLORTYPE_RGB, 200 / 255.0f, 46 / 255.0f, 59 / 255.0f);
  // Created in the widget's colour (blue, packed red-low).
  EXPECT_TRUE(
      SameColor(p.widget.GetReasonLabel()->GetTextColor(), CPDW_Color(PDW_COLORTYPE_RGB, 0, 0, 1)));
  EXPECT_TRUE(SameColor(p.widget.GetReviewLabel()->GetTextColor(), red));
  const CPDW_Color green(PDW_COLORTYPE_RGB, 0, 0.5f, 0);
  p.widget.SetTextColor(green);
  EXPECT_TRUE(SameColor(p.widget.GetReviewLabel()->GetTextColor(), red));
  EXPECT_TRUE(SameColor(p.widget.GetReasonLabel()->GetTextColor(), green));
  EXPECT_TRUE(SameColor(p.widget.GetDatetimeLabel()->GetTextColor(), green));
  p.widget.SetReview(1);
  // Large letters leave strokes thick enough to hold many pixels of the pure colour, which the
  // count of 500 relies on.
  p.widget.SetFontSize(40);
  p.widget.SetReviewVal(L"MMM");
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(400, 200, VX_DIB_Rgb32));
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  // Two pixels per unit with y turned over: the widget's top left (0, 100) lands on pixel (0, 0),
  // its bottom right (200, 0) on (400, 200).
  vx_matrix m(2, 0, 0, -2, 0, 200);
  p.widget.DrawAppearance(&device, &m);
  int solid = 0, other = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) {
      const uint32_t rgb = rendertest::Rgb(bitmap, x, y);
      // 0xC82E3B is 200, 46, 59, the red above. Smoothed edges blend it with white and keep red at
      // or above blue, so they are not counted; more blue than red would point to text still in
      // the blue the widget was created with.
      if (rgb == 0xC82E3Bu)
        ++solid;
      else if (rgb != 0xFFFFFFu && (rgb & 0xFF) > (rgb >> 16))
        ++other;  // bluish
    }
  EXPECT_GT(solid, 500);
  EXPECT_EQ(other, 0);
}

TEST(PdwSignatureDefault, OpacityHoldsForPicturesSetLater) {
  preview<CPDW_SignatureAppearanceDefault> p(pdf_rect(0, 200, 0, 100));
  // Set before there is a picture, so the widget has to remember it and pass it on. The pictures
  // are plain RGB, so alpha in the display image cannot come from the source.
  p.widget.SetOpacity(0.5f);
  auto seal = Picture(20, 20);
  auto pic = Picture(20, 20);
  p.widget.SetSealPic(seal.get(), 72, 72);
  p.widget.SetReasonPic(pic.get(), 72, 72);
  EXPECT_FLOAT_EQ(p.widget.GetSealEdit()->GetOpacity(), 0.5f);
  EXPECT_FLOAT_EQ(p.widget.GetReasonPicEdit()->GetOpacity(), 0.5f);
  ASSERT_NE(p.widget.GetSealEdit()->GetDisplayImage(), nullptr);
  EXPECT_TRUE(p.widget.GetSealEdit()->GetDisplayImage()->HasAlpha());
  // A reason text clears the picture.
  p.widget.SetReasonText(L"text again");
  EXPECT_EQ(p.widget.GetReasonPicEdit()->GetImage(), nullptr);
  EXPECT_EQ(p.widget.IsReasonPic(), 0);
  float w, h;
  p.widget.GetReasonImageSize(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST(PdwSignatureAdvanced, LabelsStayAtNineWithTheirCaptions) {
  preview<CPDW_SignatureAppearanceAdvanced> p(pdf_rect(0, 300, 0, 120));
  // Neither call changes anything in this layout: labels and date stay at 9.
  p.widget.SetFontSize(20);
  p.widget.SetDatetimeFontSize(20);
  EXPECT_FLOAT_EQ(p.widget.GetDatetimeFontSize(), 9);
  // Indexed like the labels, a caption followed by its value. Null marks a value label, which
  // starts out empty.
  const char* captions[] = {"Signer:", nullptr,   "Email:", nullptr, "Revise:",
                            nullptr,   "Reason:", nullptr,  "Time:", nullptr};
  for (int i = 0; i < CPDW_SignatureAppearanceAdvanced::LABEL_COUNT; ++i) {
    SCOPED_TRACE(i);
    CPDW_LabelEdit* label = p.widget.GetLabel(i);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->GetFontSize(), 9);
    const std::string text = vx_string::FromUnicode(label->GetText()).c_str();
    EXPECT_EQ(text, captions[i] ? captions[i] : "");
  }
  // Empty values: the captions still stand; "Revise:" only with review.
  for (int i : {CPDW_SignatureAppearanceAdvanced::SIGNER_CAPTION,
                CPDW_SignatureAppearanceAdvanced::EMAIL_CAPTION,
                CPDW_SignatureAppearanceAdvanced::REASON_CAPTION,
                CPDW_SignatureAppearanceAdvanced::DATE_CAPTION}) {
    const pdf_rect r = p.widget.GetLabel(i)->GetWindowRect();
    EXPECT_GT(r.right - r.left, 10) << i;
  }
  const pdf_rect revise =
      p.widget.GetLabel(CPDW_SignatureAppearanceAdvanced::REVIEW_CAPTION)->GetWindowRect();
  ExpectRect(revise, kNone, "no review");
  // The flag alone brings the caption in; no review text has been set.
  p.widget.SetReview(1);
  const pdf_rect shown =
      p.widget.GetLabel(CPDW_SignatureAppearanceAdvanced::REVIEW_CAPTION)->GetWindowRect();
  EXPECT_GT(shown.right - shown.left, 10);
}

// Rebuilds the layout independently: measure each row, add up the block, centre it, then compare
// each window. It runs once with a reason text and once with a reason picture.
TEST(PdwSignatureAdvanced, SealBesideRowsFromTheSignerDown) {
  typedef CPDW_SignatureAppearanceAdvanced A;
  const pdf_rect c(0, 320, 0, 140);
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture);
    preview<A> p(c);
    auto seal = Picture(50, 50);
    auto pic = Picture(60, 24);
    p.widget.SetSealPic(seal.get(), 72, 72);
    p.widget.SetSigner(L"Ada Lovelace", L"ada@example.org");
    p.widget.SetDatetime(kWhen);
    p.widget.SetReview(1);
    p.widget.SetReviewVal(L"Data checked");
    if (picture) {
      p.widget.SetReasonPic(pic.get(), 72, 72);
    } else {
      p.widget.SetReasonText(L"Approved");
    }
    EXPECT_EQ(std::string(vx_string::FromUnicode(p.widget.GetDatetimeText()).c_str()),
              std::string(kWhen.ToSystemDateTimeString().c_str()));
    // Rows bottom to top.
    const int rows[5][2] = {{A::DATE_CAPTION, A::DATE},
                            {A::REASON_CAPTION, A::REASON},
                            {A::REVIEW_CAPTION, A::REVIEW},
                            {A::EMAIL_CAPTION, A::EMAIL},
                            {A::SIGNER_CAPTION, A::SIGNER}};
    float cw[5], ch[5], vw[5], vh[5], rh[5], W = 0, H = 0;
    for (int i = 0; i < 5; ++i) {
      Size(PDW_ComputeTextRect(&p.map, p.widget.GetLabel(rows[i][0])->GetText(), 9, kRowPlate),
           cw[i], ch[i]);
      if (picture && rows[i][1] == A::REASON) {
        vw[i] = 60;
        vh[i] = 24;
      } else {
        Size(PDW_ComputeTextRect(&p.map, p.widget.GetLabel(rows[i][1])->GetText(), 9, kRowPlate),
             vw[i], vh[i]);
      }
      // A row is as high as the higher of caption and value. W is the widest row, H the sum of the
      // row heights.
      rh[i] = std::max(ch[i], vh[i]);
      W = std::max(W, cw[i] + vw[i]);
      H += rh[i];
    }
    // Seal and rows are centred as one block. With W = 150 the seal starts at (320 - 200) / 2 = 60
    // and the rows at 110. In height each is centred on its own, the seal's bottom at (140 - 50) /
    // 2 = 45.
    const float seal_left = (320 - (W + 50)) / 2;
    ExpectRect(p.widget.GetSealEdit()->GetWindowRect(), Box(seal_left, 45, 50, 50), "seal");
    const float x0 = seal_left + 50;
    float y = (140 - H) / 2;
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      // Caption and value are each centred in the row's height: a caption 10 high beside the
      // picture of 24 is raised by 7.
      ExpectRect(p.widget.GetLabel(rows[i][0])->GetWindowRect(),
                 Box(x0, y + (rh[i] - ch[i]) / 2, cw[i], ch[i]), "caption");
      CPDW_Wnd* value = p.widget.GetLabel(rows[i][1]);
      if (picture && rows[i][1] == A::REASON) value = p.widget.GetReasonPicEdit();
      ExpectRect(value->GetWindowRect(), Box(x0 + cw[i], y + (rh[i] - vh[i]) / 2, vw[i], vh[i]),
                 "value");
      y += rh[i];
    }
    ExpectRect(picture ? p.widget.GetLabel(A::REASON)->GetWindowRect()
                       : p.widget.GetReasonPicEdit()->GetWindowRect(),
               kNone, "unused reason");
  }
}

// The appearance comes back as one form object over a direct stream with
// the children's objects in drawing order.
TEST(PdwSignatureAppearance, ContentIsOneFormObject) {
  pdfopen::context_scope scope;
  const std::string data = rendertest::OnePage("", "<< >>");
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  auto seal = Picture(30, 30);
  auto pic = Picture(20, 10);
  // The kinds pin the drawing order: the default layout draws its reason first and the seal last,
  // the advanced one the seal first and a text last.
  struct Case {
    bool advanced;
    bool reason_picture;
    int first_kind, last_kind;
  } cases[] = {{false, false, PDFPAGE_TEXT, PDFPAGE_IMAGE},
               {false, true, PDFPAGE_IMAGE, PDFPAGE_IMAGE},
               {true, false, PDFPAGE_IMAGE, PDFPAGE_TEXT},
               {true, true, PDFPAGE_IMAGE, PDFPAGE_TEXT}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.advanced * 2 + k.reason_picture);
    CVXE_FontMap map;
    map.Initial(nullptr);
    std::unique_ptr<CPDW_SignatureAppearance> w;
    if (k.advanced) {
      w.reset(new CPDW_SignatureAppearanceAdvanced);
    } else {
      w.reset(new CPDW_SignatureAppearanceDefault);
    }
    w->Create(pdf_rect(5, 205, 10, 110), &map, 0, nullptr);
    w->SetFontMap(&map);
    w->SetSealPic(seal.get(), 72, 72);
    w->SetDatetime(kWhen);
    if (k.reason_picture) {
      w->SetReasonPic(pic.get(), 72, 72);
    } else {
      w->SetReasonText(L"Approved");
    }
    pdf_pageobjects list;
    pdf_stream* out_seal = nullptr;
    pdf_stream* out_reason = nullptr;
    const vx_matrix m(1, 0, 0, 1, 40, 50);
    w->GenerateContent(&list, file.doc(), m, &out_seal, &out_reason);
    ASSERT_EQ(list.CountObjects(), 1);
    pdf_pageobject* obj = list.GetObjectAt(list.GetFirstObjectPosition());
    ASSERT_EQ(obj->m_Type, PDFPAGE_FORM);
    pdf_pageobject_form* form_obj = static_cast<pdf_pageobject_form*>(obj);
    // The shift by (40, 50) stays in the form object's matrix; the BBox remains in the widget's
    // own coordinates, 5 to 205 by 10 to 110.
    EXPECT_EQ(form_obj->m_Matrix, m);
    pdf_form* form = form_obj->m_pForm;
    ASSERT_NE(form, nullptr);
    pdf_stream* stream = form->m_pFormStream;
    // Number 0 marks a direct object: nothing has added the stream to the document yet.
    EXPECT_EQ(stream->GetObjNum(), 0u);
    pdf_dictionary* dict = stream->GetDict();
    EXPECT_EQ(std::string(dict->GetString("Subtype").c_str()), "Form");
    EXPECT_EQ(std::string(dict->GetString("Type").c_str()), "XObject");
    EXPECT_EQ(dict->GetRect("BBox"), pdf_rect(5, 205, 10, 110));
    EXPECT_NE(dict->GetDict("Resources"), nullptr);
    EXPECT_NE(out_seal, nullptr);
    EXPECT_EQ(out_reason != nullptr, k.reason_picture);
    ASSERT_GT(form->CountObjects(), 2);
    EXPECT_EQ(form->GetObjectAt(form->GetFirstObjectPosition())->m_Type, k.first_kind);
    EXPECT_EQ(form->GetObjectAt(form->GetLastObjectPosition())->m_Type, k.last_kind);
    // The caller makes the stream indirect or releases it.
    stream->Release();
    // Destroy() comes before the unique_ptr deletes the widget, while the font map is still there.
    w->Destroy();
  }
}

}  // namespace

// The older signature widget: text or picture beside the description,
// over the three-band emblem.
#include "PDFWindow/pdw_signature.h"

#include <gtest/gtest.h>

#include "PDFEdit/vxe_fontmap.h"
#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"
#include "pdw_test_support.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// Drives a CPDW_Signature over one client rectangle and checks where its labels and picture lie,
// which of them are visible and what pixels they paint. Each test sets flags, text or picture
// after construction and reads the result at once, with no separate layout call. Destroy runs in
// the destructor body, so the window is torn down while the handler and font map it was given
// pointers to still exist.
struct widget {
  explicit widget(const pdf_rect& rect) {
    map.Initial(nullptr);
    PDW_CREATEPARAM p;
    p.pSystemHandler = &handler;
    p.pFontMap = &map;
    p.rcRectWnd = rect;
    p.dwFlags = PDWS_VISIBLE;
    sig.Create(p);
  }
  ~widget() { sig.Destroy(); }
  pdfopen::context_scope scope;
  recording_handler handler;
  CVXE_FontMap map;
  CPDW_Signature sig;
};

TEST(PdwSignatureWidget, HalvesForTextAndDescription) {
  // The arguments run left, right, bottom, top. The longer side is halved: the 200 by 100 client
  // splits at x 100, the 100 by 200 one at y 100 with the first half on top.
  const pdf_rect wide(0, 200, 0, 100), tall(0, 100, 0, 200);
  struct Case {
    const char* name;
    pdf_rect client;
    int text_flag, image_flag;
    const wchar_t* text;
    const wchar_t* description;
    pdf_rect first, second;
    int text_visible;
  } cases[] = {
      {"wide: left and right", wide, 1, 0, L"Ada", L"Signed", pdf_rect(0, 100, 0, 100),
       pdf_rect(100, 200, 0, 100), 1},
      {"tall: top and bottom", tall, 1, 0, L"Ada", L"Signed", pdf_rect(0, 100, 100, 200),
       pdf_rect(0, 100, 0, 100), 1},
      {"no description", wide, 1, 0, L"Ada", L"", wide, wide, 1},
      {"empty text, no picture", wide, 1, 0, L"", L"Signed", wide, wide, 0},
      {"picture only", wide, 0, 1, L"Ada", L"Signed", pdf_rect(0, 100, 0, 100),
       pdf_rect(100, 200, 0, 100), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    widget w(c.client);
    w.sig.SetTextFlag(c.text_flag);
    w.sig.SetImageFlag(c.image_flag);
    w.sig.SetText(c.text);
    w.sig.SetDescription(c.description);
    // Text and picture share the first half, so both rectangles are checked in each case, also for
    // the one that is hidden.
    EXPECT_EQ(w.sig.GetTextLabel()->GetWindowRect(), c.first);
    EXPECT_EQ(w.sig.GetSignatureImage()->GetWindowRect(), c.first);
    EXPECT_EQ(w.sig.GetDescriptionLabel()->GetWindowRect(), c.second);
    EXPECT_EQ(w.sig.GetTextLabel()->IsVisible(), c.text_visible);
    EXPECT_EQ(w.sig.GetSignatureImage()->IsVisible(), c.image_flag);
  }
}

TEST(PdwSignatureWidget, EmblemUnderneathAndPictureStretched) {
  vx_dib red;
  // 4 by 2 pixels for a square client: a picture that kept its proportions would leave part of the
  // bitmap uncovered.
  ASSERT_TRUE(red.Create(4, 2, VX_DIB_Rgb));
  red.Clear(0xFFFF0000);
  for (int emblem : {1, 0}) {
    SCOPED_TRACE(emblem);
    widget w(pdf_rect(0, 100, 0, 100));
    w.sig.SetEmblemFlag(emblem);
    w.sig.SetText(L"");
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(200, 200, VX_DIB_Rgb32));
    bitmap.Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(&bitmap);
    vx_matrix m(2, 0, 0, -2, 0, 200);
    w.sig.DrawAppearance(&device, &m);
    // The emblem's bands cross the middle column.
    int emblem_pixels = 0;
    for (int y = 0; y < 200; ++y)
      emblem_pixels += rendertest::Rgb(bitmap, 100, y) == 0xE8DAEAu;  // 0.91, 0.855, 0.92
    EXPECT_EQ(emblem_pixels > 100, emblem == 1);
    // The picture covers the whole client rectangle on the device.
    w.sig.SetImage(&red);
    // The bitmap is not cleared between the two drawings, so the picture must also paint over the
    // emblem.
    w.sig.SetImageFlag(1);
    w.sig.DrawAppearance(&device, &m);
    for (int xy : {1, 60, 198}) EXPECT_EQ(rendertest::Rgb(bitmap, xy, xy), 0xFF0000u) << xy;
  }
}

TEST(PdwSignatureWidget, ImageScaleByBBox) {
  widget w(pdf_rect(0, 100, 0, 50));
  CPDW_Signature_Image* image = w.sig.GetSignatureImage();
  // Starting from 0 shows that the 1s below are written by GetScale.
  float h = 0, v = 0;
  image->GetScale(h, v);  // no stream: no division by zero
  EXPECT_EQ(h, 1);
  EXPECT_EQ(v, 1);
  pdf_dictionary* dict = new pdf_dictionary;
  // With no description the image has the whole 100 by 50 client, so this 50 by 10 box gives 100 /
  // 50 = 2 across and 50 / 10 = 5 up.
  dict->SetAtRect("BBox", pdf_rect(0, 50, 0, 10));
  pdf_stream* stream = new pdf_stream(nullptr, 0, dict);
  w.sig.SetImageFlag(1);
  w.sig.SetImageStream(stream, "Sig");
  image->GetScale(h, v);
  EXPECT_FLOAT_EQ(h, 2);
  EXPECT_FLOAT_EQ(v, 5);
  EXPECT_EQ(std::string(image->GetImageAlias().c_str()), "Sig");
  stream->Release();
}

}  // namespace

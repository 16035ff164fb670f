// Picture and text-block edits: picture rectangle by style and
// resolution, opacity on the display copy, line counts and text measure.
#include <gtest/gtest.h>

#include <math.h>

#include <limits>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_image_edit.h"
#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "pdw_test_support.h"
#include "render/render_test_util.h"
#include "vx/vx_buffer.h"
#include "vx/vx_dib.h"

namespace {

// Checks picture and label edits from the rectangles they compute to the PDF objects and operators
// they write. Param fills in the creation parameters without a border, so the client area is the
// whole rectangle given; label tests add the font map themselves. Each edit goes through Create,
// then its image or text, then the checks, and is destroyed while its handler and map still exist.
// The tests that write PDF content work on an opened one-page document and read back the form's
// dictionary, resources or operator text.
PDW_CREATEPARAM Param(recording_handler* handler, unsigned flags, const pdf_rect& rect) {
  PDW_CREATEPARAM p;
  p.pSystemHandler = handler;
  p.hAttachedWnd = handler;
  p.dwFlags = flags;
  p.dwBorderWidth = 0;
  p.rcRectWnd = rect;
  return p;
}

TEST(PdwImageEdit, PictureRectangleByStyleAndResolution) {
  recording_handler handler;
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(200, 100, VX_DIB_Rgb));
  const pdf_rect client(0, 300, 0, 300);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The picture is 200 by 100 and the client 300 by 300. Fitting takes the smaller of the scales
  // 1.5 and 3, giving 300 by 150, centred with 75 left above and below.
  struct Case {
    const char* name;
    unsigned style;
    // Actual size is pixels * 72 / resolution, for each axis on its own. At 144 dpi the picture is
    // 100 by 50 points; with -5 across and 144 down only the width falls back to 72 dpi, which
    // makes it 200 by 50.
    float xres, yres;
    pdf_rect want;
  } cases[] = {
      {"stretch", PIES_STRETCH, 72, 72, client},
      {"fit a wide picture", 0, 72, 72, pdf_rect(0, 300, 75, 225)},
      {"actual size at 144 dpi", PIES_ACTUALSIZE, 144, 144, pdf_rect(100, 200, 125, 175)},
      {"actual size at 72 dpi", PIES_ACTUALSIZE, 72, 72, pdf_rect(50, 250, 100, 200)},
      // A resolution of 0, below 0 or not finite counts as 72 dpi.
      {"resolution 0", PIES_ACTUALSIZE, 0, 0, pdf_rect(50, 250, 100, 200)},
      {"resolution below 0", PIES_ACTUALSIZE, -5, 144, pdf_rect(50, 250, 125, 175)},
      {"resolution not finite", PIES_ACTUALSIZE, nan, INFINITY, pdf_rect(50, 250, 100, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDW_ImageEdit edit;
    ASSERT_TRUE(edit.Create(Param(&handler, c.style, client), nullptr, pdf_rect()));
    // Without a bitmap the whole client area comes back, whatever the style.
    EXPECT_EQ(edit.GetImageRect(), client);  // no bitmap yet
    edit.SetImage(&bitmap, c.xres, c.yres);
    EXPECT_EQ(edit.GetImageRect(), c.want);
    edit.Destroy();
  }
  // A tall picture fits by height.
  vx_dib tall;
  ASSERT_TRUE(tall.Create(50, 100, VX_DIB_Rgb));
  CPDW_ImageEdit edit;
  edit.Create(Param(&handler, 0, client), nullptr, pdf_rect());
  edit.SetImage(&tall, 72, 72);
  // 50 by 100 scaled by 3 is 150 by 300, which leaves 75 on the left and right.
  EXPECT_EQ(edit.GetImageRect(), pdf_rect(75, 225, 0, 300));
  // The actual rectangle ignores the fitting style: at 72 dpi it stays 50 by 100 around the centre
  // (150, 150).
  EXPECT_EQ(edit.GetActualImageRect(), pdf_rect(125, 175, 100, 200));
  edit.Destroy();
}

TEST(PdwImageEdit, OpacityOnTheDisplayCopy) {
  recording_handler handler;
  vx_dib opaque;
  ASSERT_TRUE(opaque.Create(4, 4, VX_DIB_Rgb));
  opaque.Clear(0xFF336699);
  CPDW_ImageEdit edit;
  edit.Create(Param(&handler, 0, pdf_rect(0, 10, 0, 10)), nullptr, pdf_rect());
  edit.SetOpacity(0.5f);  // no bitmap: kept, nothing made
  EXPECT_EQ(edit.GetDisplayImage(), nullptr);
  // Setting an image starts again at full opacity: the 0.5 from above leaves no trace in the copy
  // checked next. SetOpacity therefore has to follow SetImage, the order the form tests keep.
  edit.SetImage(&opaque, 72, 72);
  ASSERT_NE(edit.GetDisplayImage(), nullptr);
  // Opacity 1 on a bitmap without alpha leaves a plain clone.
  EXPECT_NE(edit.GetDisplayImage(), &opaque);
  EXPECT_FALSE(edit.GetDisplayImage()->HasAlpha());
  EXPECT_EQ(edit.GetDisplayImage()->GetPixel(2, 2) & 0xFFFFFF, 0x336699u);
  EXPECT_EQ(edit.GetDisplayImage()->GetFormat(), opaque.GetFormat());
  edit.SetOpacity(0.5f);
  EXPECT_EQ(edit.GetOpacity(), 0.5f);
  ASSERT_NE(edit.GetDisplayImage(), nullptr);
  // The copy changes its format to carry the opacity, while the caller's bitmap keeps its own.
  EXPECT_NE(edit.GetDisplayImage()->GetFormat(), opaque.GetFormat());
  edit.Destroy();
}

TEST(PdwLabelEdit, CountLines) {
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  recording_handler handler;
  // The count is the number of breaks plus one, so "a\r\n\r\nb\r\n" with three breaks has four
  // lines, the last one empty. Only an empty text breaks the pattern, with 0 lines and not 1.
  struct Case {
    const wchar_t* text;
    int lines;
  } cases[] = {{L"", 0},
               {L"one", 1},
               {L"a\r\nb", 2},
               {L"a\r\n\r\nb\r\n", 4},
               {L"a\nb\rc", 3}};  // the edit stores lone breaks as "\r\n"
  for (const Case& c : cases) {
    CPDW_LabelEdit label;
    PDW_CREATEPARAM p = Param(&handler, 0, pdf_rect(0, 200, 0, 100));
    p.pFontMap = &map;
    label.Create(p, nullptr, pdf_rect());
    label.SetFontMap(&map);
    label.SetText(c.text);
    EXPECT_EQ(label.CountLines(), c.lines) << c.lines;
    label.Destroy();
  }
}

TEST(PdwComputeTextRect, MeasuresLeftTopBlocks) {
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  // 100 wide: enough for "Short" at size 20, but too narrow for the seven words at size 10, which
  // have to wrap.
  const pdf_rect plate(10, 110, 0, 200);
  const pdf_rect one = PDW_ComputeTextRect(&map, L"Short", 10, plate);
  const pdf_rect two = PDW_ComputeTextRect(&map, L"Short\r\nLine", 10, plate);
  const pdf_rect wrapped =
      PDW_ComputeTextRect(&map, L"words words words words words words words", 10, plate);
  const pdf_rect bigger = PDW_ComputeTextRect(&map, L"Short", 20, plate);
  // The measured block is widened by 0.001 on each side, so its left edge lies just outside the
  // plate.
  EXPECT_NEAR(one.left, plate.left - 0.001f, 1e-4);
  EXPECT_NEAR(one.top, plate.top, 1e-3);  // top aligned
  EXPECT_GT(one.right, one.left + 10);
  // The height of one line depends on the font, so the other heights are compared with it and not
  // with fixed numbers: a second line doubles it, and so does size 20 in place of 10.
  const float h1 = one.top - one.bottom;
  EXPECT_NEAR(two.top - two.bottom, 2 * h1, 0.5f);
  EXPECT_GT(wrapped.top - wrapped.bottom, 1.5f * h1);  // broken into lines
  EXPECT_LE(wrapped.right, plate.right + 0.001f);
  EXPECT_NEAR(bigger.top - bigger.bottom, 2 * h1, 0.5f);
  // An empty text still comes back widened by 0.001 on each side.
  const pdf_rect empty = PDW_ComputeTextRect(&map, L"", 10, plate);
  EXPECT_NEAR(empty.left, plate.left - 0.001f, 1e-4);
  EXPECT_NEAR(empty.right - empty.left, 0.002f, 1e-4);
  // Only an upper limit, so an empty text may measure as one line high or less.
  EXPECT_LE(empty.top - empty.bottom, h1 + 0.01f);
}

}  // namespace

namespace {

TEST(PdwImageEdit, FormXObjectHoldsTheImageAtItsOpacity) {
  pdfopen::context_scope scope;
  recording_handler handler;
  const std::string data = rendertest::OnePage("", "<< >>");
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(20, 10, VX_DIB_Rgb));
  bitmap.Clear(0xFFFF0000);
  CPDW_ImageEdit edit;
  // The window has the picture's 2 to 1 proportions, so the fitted picture fills it completely.
  edit.Create(Param(&handler, 0, pdf_rect(0, 40, 0, 20)), nullptr, pdf_rect());
  pdf_stream* image = nullptr;
  edit.SetImage(&bitmap, 72, 72);
  edit.SetOpacity(0.5f);
  // The matrix scales by 2 and shifts by 5, yet the checks below want no Matrix key and a BBox
  // equal to the untransformed window rectangle.
  pdf_stream* form = edit.GenerateContentStream(file.doc(), vx_matrix(2, 0, 0, 2, 5, 5), &image);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(image, nullptr);
  // Number 0 would mean a direct object; a real number shows that the stream was added to the
  // document and can be referred to.
  EXPECT_NE(form->GetObjNum(), 0u);
  EXPECT_NE(image->GetObjNum(), 0u);
  pdf_dictionary* dict = form->GetDict();
  EXPECT_EQ(dict->GetCount(), 5);  // the four and the Length the content set
  for (const char* key : {"Type", "Subtype", "Resources", "BBox"}) {
    EXPECT_TRUE(dict->KeyExist(key)) << key;
  }
  EXPECT_FALSE(dict->KeyExist("Matrix"));
  EXPECT_EQ(dict->GetRect("BBox"), pdf_rect(0, 40, 0, 20));
  pdf_dictionary* resources = dict->GetDict("Resources");
  ASSERT_NE(resources, nullptr);
  EXPECT_NE(resources->GetDict("XObject"), nullptr);
  pdf_dictionary* states = resources->GetDict("ExtGState");
  ASSERT_NE(states, nullptr);
  // Takes the first state by position, so the test doesn't depend on the resource name chosen for
  // it.
  VX_POSITION pos = states->GetStartPosition();
  vx_string name;
  pdf_object* state = states->GetNextElement(pos, name);
  ASSERT_NE(state, nullptr);
  pdf_dictionary* gs = state->GetDict();
  ASSERT_NE(gs, nullptr);
  // ca is the alpha for fills and images and CA the one for strokes; both have to carry the edit's
  // opacity.
  EXPECT_FLOAT_EQ(gs->GetNumber("ca"), 0.5f);
  EXPECT_FLOAT_EQ(gs->GetNumber("CA"), 0.5f);
  edit.Destroy();
}

}  // namespace

namespace {

TEST(PdwLabelEdit, TextBecomesTextObjects) {
  pdfopen::context_scope scope;
  const std::string data = rendertest::OnePage("", "<< >>");
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  CVXE_FontMap map;
  map.Initial(nullptr);
  recording_handler handler;
  struct Case {
    const wchar_t* text;
    bool objects;
  } cases[] = {{L"", false}, {L"Signed", true}, {L"Two\r\nlines", true}};
  for (const Case& c : cases) {
    // Each case starts from an empty stream with a dictionary of its own, so any object found in
    // the form afterwards comes from the label.
    pdf_stream* stream = new pdf_stream(nullptr, 0, new pdf_dictionary);
    file.doc()->AddIndirectObject(stream);
    pdf_form form(file.doc(), nullptr, stream);
    CPDW_LabelEdit label;
    PDW_CREATEPARAM p = Param(&handler, 0, pdf_rect(0, 200, 0, 100));
    p.pFontMap = &map;
    label.Create(p, nullptr, pdf_rect());
    label.SetText(c.text);
    label.GenerateContent(&form, file.doc());
    // Only presence is checked, as the number of objects for a text isn't part of what is tested.
    EXPECT_EQ(form.CountObjects() > 0, c.objects) << c.objects;
    // The label adds page objects, not operators; the generator turns them into the content text
    // searched below.
    pdf_content_generator generator(&form);
    vx_bytetext_buf out;
    generator.GenerateContent(out);
    // Copied by size, so the buffer needs no terminating null.
    const std::string content(reinterpret_cast<const char*>(out.GetBuffer()), out.GetSize());
    // Black text, opaque, whatever colour type the label had.
    if (c.objects) {
      EXPECT_NE(content.find("/DeviceRGB cs 0 0 0 scn"), std::string::npos) << content;
    }
    label.Destroy();
  }
}

}  // namespace

namespace {

// Text written after a translucent picture in one form stays opaque.
TEST(PdwLabelEdit, TextAfterATranslucentPictureIsOpaque) {
  pdfopen::context_scope scope;
  const std::string data = rendertest::OnePage("", "<< >>");
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  CVXE_FontMap map;
  map.Initial(nullptr);
  recording_handler handler;
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(8, 8, VX_DIB_Rgb));
  CPDW_ImageEdit edit;
  edit.Create(Param(&handler, 0, pdf_rect(0, 40, 0, 40)), nullptr, pdf_rect());
  edit.SetImage(&bitmap, 72, 72);
  // Set after the image, since SetImage goes back to full opacity.
  edit.SetOpacity(0.5f);
  CPDW_LabelEdit label;
  PDW_CREATEPARAM p = Param(&handler, 0, pdf_rect(0, 200, 0, 100));
  p.pFontMap = &map;
  label.Create(p, nullptr, pdf_rect());
  label.SetText(L"Signed");
  pdf_stream* stream = new pdf_stream(nullptr, 0, new pdf_dictionary);
  file.doc()->AddIndirectObject(stream);
  pdf_form form(file.doc(), nullptr, stream);
  // The picture has to go in first: its half alpha is then still in force when the text begins,
  // unless the text brings a state of its own.
  edit.GenerateContent(&form, file.doc());
  label.GenerateContent(&form, file.doc());
  pdf_content_generator generator(&form);
  vx_bytetext_buf out;
  generator.GenerateContent(out);
  const std::string content(reinterpret_cast<const char*>(out.GetBuffer()), out.GetSize());
  // Two states: the picture's half alpha, then the text's full one.
  const size_t image = content.find(" Do");
  const size_t text = content.find("TJ");
  ASSERT_NE(image, std::string::npos);
  ASSERT_NE(text, std::string::npos);
  // The first gs belongs to the picture. The second has to come after the picture's Do and before
  // the text's TJ, or the half alpha would reach the text or the full one the picture.
  const size_t second = content.find(" gs", content.find(" gs") + 1);
  ASSERT_NE(second, std::string::npos) << content;
  EXPECT_GT(second, image);
  EXPECT_LT(second, text);
  pdf_dictionary* states = stream->GetDict()->GetDict("Resources")->GetDict("ExtGState");
  ASSERT_NE(states, nullptr);
  // Two separate entries show that the text's state was added beside the picture's and did not
  // replace it.
  EXPECT_EQ(states->GetCount(), 2);
  label.Destroy();
  edit.Destroy();
}

}  // namespace

namespace {

// Without a bitmap the form still has its four keys and draws nothing.
TEST(PdwImageEdit, FormXObjectWithoutABitmapIsEmpty) {
  pdfopen::context_scope scope;
  recording_handler handler;
  const std::string data = rendertest::OnePage("", "<< >>");
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  CPDW_ImageEdit edit;
  edit.Create(Param(&handler, 0, pdf_rect(0, 40, 0, 20)), nullptr, pdf_rect());
  // Starts as null, so the check below holds whether the call writes null or leaves the pointer
  // alone.
  pdf_stream* image = nullptr;
  pdf_stream* form = edit.GenerateContentStream(file.doc(), vx_matrix(), &image);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(image, nullptr);
  pdf_dictionary* dict = form->GetDict();
  for (const char* key : {"Type", "Subtype", "Resources", "BBox"}) {
    EXPECT_TRUE(dict->KeyExist(key)) << key;
  }
  EXPECT_FALSE(dict->KeyExist("Matrix"));
  EXPECT_EQ(dict->GetRect("BBox"), pdf_rect(0, 40, 0, 20));
  // Nothing is drawn: no picture and no resources for one.
  pdf_stream_acc acc;
  acc.LoadAllData(form, FALSE);
  const std::string content(reinterpret_cast<const char*>(acc.GetData()), acc.GetSize());
  // Do is the operator that paints an XObject, so its absence shows that no picture is drawn.
  EXPECT_EQ(content.find("Do"), std::string::npos) << content;
  pdf_dictionary* resources = dict->GetDict("Resources");
  // The Resources dictionary itself is still required, as one of the four keys; only its entries
  // for a picture and its opacity are left out.
  ASSERT_NE(resources, nullptr);
  EXPECT_EQ(resources->GetDict("XObject"), nullptr);
  EXPECT_EQ(resources->GetDict("ExtGState"), nullptr);
  edit.Destroy();
}

}  // namespace

// Image and icon windows: the XObject drawing text and the icon-fit
// scale and placement table.
#include <gtest/gtest.h>

#include <string>

#include "PDFWindow/pdw_image.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdw_test_support.h"

namespace {

// A form XObject with the given BBox, freed with the test.
struct xobject {
  // The struct's own reference, given up in the destructor, so a window may use this pointer only
  // while the xobject is in scope.
  pdf_stream* stream;
  xobject(const pdf_rect& box, const char* name = nullptr) {
    pdf_dictionary* dict = new pdf_dictionary;
    dict->SetAtName("Type", "XObject");
    dict->SetAtName("Subtype", "Form");
    dict->SetAtRect("BBox", box);
    if (name) dict->SetAtName("Name", name);
    // The dictionary goes to the stream and is not released here. The stream carries no bytes,
    // because the tests depend only on the dictionary's entries.
    stream = new pdf_stream(nullptr, 0, dict);
  }
  ~xobject() { stream->Release(); }
};

// A borderless window over rect, so the client is the rect itself.
template <class W>
void Make(W& w, recording_handler& handler, const pdf_rect& rect) {
  PDW_CREATEPARAM p;
  p.pSystemHandler = &handler;
  p.hAttachedWnd = &handler;
  p.dwFlags = PDWS_VISIBLE;
  p.dwBorderWidth = 0;
  p.rcRectWnd = rect;
  w.Create(p);
}

// Takes one window through three states: no stream, a stream without a Name, and a stream with
// one. The first two must give empty text, since the drawing operator needs a name to refer to.
TEST(PdwImage, StreamTextNeedsAStreamAndAnAlias) {
  recording_handler handler;
  CPDW_Image image;
  Make(image, handler, pdf_rect(10, 110, 20, 70));
  EXPECT_TRUE(image.GetImageAppStream().IsEmpty());
  // Starting at -1 proves that GetImageSize writes both zeros itself when no stream is set.
  float w = -1, h = -1;
  image.GetImageSize(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  xobject unnamed(pdf_rect(0, 40, 0, 20));
  image.SetPDFStream(unnamed.stream);
  EXPECT_TRUE(image.GetImageAppStream().IsEmpty());
  xobject named(pdf_rect(0, 40, 0, 20), "Logo");
  image.SetPDFStream(named.stream);
  // No alias has been set by hand yet, so this one came from the dictionary's Name entry.
  EXPECT_EQ(std::string(image.GetImageAlias().c_str()), "Logo");
  // An alias set by hand replaces the one taken from the stream, and the Do operator below must
  // use it.
  image.SetImageAlias("Img1");
  const std::string s(image.GetImageAppStream().c_str());
  EXPECT_EQ(s.substr(0, 2), "q\n");
  EXPECT_NE(s.find(" re W n\n"), std::string::npos);
  EXPECT_NE(s.find("0 g 0 G 1 w /Img1 Do\nQ\n"), std::string::npos);
  image.Destroy();
}

// Each row's scale comes from field size over box size, and its offset is the space left over
// times A. For the 20 x 25 proportional row the ratios are 5 and 2; the smaller one wins, the icon
// becomes 40 x 50, and half of the spare 60 x 0 gives (30, 0).
TEST(PdwIcon, ScaleAndOffsetByIconFit) {
  recording_handler handler;
  const pdf_rect field(0, 100, 0, 50);  // 100 x 50
  struct Case {
    const char* name;
    pdf_rect box;
    int method;  // -1: no icon fit
    bool proportional;
    // The rows without "A" all fill the field exactly, so their zero offsets do not depend on a
    // default position.
    float ax, ay;  // -1: no "A"
    // Expected scales, then offsets. An offset can be negative: a 200 x 100 icon kept at scale 1
    // overhangs the field by 100 x 50, and half of that gives (-50, -25).
    float h, v, x, y;
  } cases[] = {
      {"no fit stretches", pdf_rect(0, 20, 0, 10), -1, false, -1, -1, 5, 5, 0, 0},
      {"always, anamorphic", pdf_rect(0, 20, 0, 25), 0, false, -1, -1, 5, 2, 0, 0},
      {"always, proportional", pdf_rect(0, 20, 0, 25), 0, true, 0.5f, 0.5f, 2, 2, 30, 0},
      {"bigger: a smaller icon stays", pdf_rect(0, 20, 0, 10), 1, false, 0.5f, 0.5f, 1, 1, 40, 20},
      {"bigger: a bigger icon shrinks", pdf_rect(0, 200, 0, 100), 1, true, 1, 1, 0.5f, 0.5f, 0, 0},
      {"smaller: a smaller icon grows", pdf_rect(0, 20, 0, 25), 2, true, 0, 1, 2, 2, 0, 0},
      {"smaller: a bigger icon stays", pdf_rect(0, 200, 0, 100), 2, false, 0.5f, 0.5f, 1, 1, -50,
       -25},
      {"never, placed by A", pdf_rect(0, 20, 0, 10), 3, true, 1, 0.25f, 1, 1, 80, 10},
      {"box below 1 x 1 counts as 1 x 1", pdf_rect(0, 0.5f, 0, 0.25f), 0, false, -1, -1, 100, 50, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xobject icon_stream(c.box);
    // Released by hand at the end of the pass, after icon.Destroy(), because the icon may have
    // been given the fit that wraps this dictionary.
    pdf_dictionary* fit_dict = new pdf_dictionary;
    pdf_icon_fit fit(fit_dict);
    if (c.method >= 0) {
      fit.SetScaleMethod(static_cast<pdf_icon_fit::ScaleMethod>(c.method));
      fit.ProportionalScale(c.proportional);
    }
    if (c.ax >= 0) fit.SetIconPosition(c.ax, c.ay);
    CPDW_Icon icon;
    Make(icon, handler, field);
    icon.SetPDFStream(icon_stream.stream);
    if (c.method >= 0) icon.SetIconFit(&fit);
    float h = 0, v = 0, x = 0, y = 0;
    icon.GetScale(h, v);
    icon.GetImageOffset(x, y);
    // These are EXPECT checks, so a failing row still reaches Destroy and Release below.
    EXPECT_FLOAT_EQ(h, c.h);
    EXPECT_FLOAT_EQ(v, c.v);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
    icon.Destroy();
    fit_dict->Release();
  }
}

// With neither stream nor icon fit there is no box to divide by, so both scales fall back to 1,
// and the method and proportional flag take their defaults.
TEST(PdwIcon, WithoutAStreamScaleIsOne) {
  recording_handler handler;
  CPDW_Icon icon;
  Make(icon, handler, pdf_rect(0, 100, 0, 50));
  float h = 0, v = 0;
  icon.GetScale(h, v);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(icon.GetScaleMethod(), 0);
  EXPECT_FALSE(icon.IsProportionalScale());
  icon.Destroy();
}

}  // namespace

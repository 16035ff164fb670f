// Push-button faces: where the icon and the caption go for each caption
// position, with automatic and fixed font sizes.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_utils.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"

namespace {

const CPDW_Color kBlack(PDW_COLORTYPE_GRAY, 0);

struct icon_xobject {
  pdf_stream* stream;
  icon_xobject() {
    pdf_dictionary* dict = new pdf_dictionary;
    dict->SetAtName("Subtype", "Form");
    dict->SetAtRect("BBox", pdf_rect(0, 10, 0, 10));
    dict->SetAtName("Name", "Ic");
    stream = new pdf_stream(nullptr, 0, dict);
  }
  ~icon_xobject() { stream->Release(); }
};

// The clip rectangle the icon's drawing starts with; all -1 without an icon.
pdf_rect IconClip(const std::string& s) {
  const size_t first = s.find(" re W n\n");
  const size_t second = first == std::string::npos ? first : s.find(" re W n\n", first + 1);
  if (second == std::string::npos || s.find("/Ic Do") == std::string::npos)
    return pdf_rect(-1, -1, -1, -1);
  const size_t start = s.rfind("q\n", second) + 2;
  float x, y, w, h;
  if (sscanf(s.c_str() + start, "%f %f %f %f", &x, &y, &w, &h) != 4) return pdf_rect();
  return pdf_rect(x, x + w, y, y + h);
}

TEST(PdwPushButtonFace, IconAndCaptionByPosition) {
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  icon_xobject icon;
  pdf_dictionary* fit_dict = new pdf_dictionary;
  pdf_icon_fit fit(fit_dict);
  const pdf_rect face(0, 120, 0, 60);
  struct Case {
    const char* name;
    int position;
    float size;  // 0: automatic
    bool with_icon;
    pdf_rect icon;  // -1s: no icon drawn
    bool caption;
  } cases[] = {
      {"0 caption only", 0, 0, true, pdf_rect(-1, -1, -1, -1), true},
      {"1 icon only", 1, 0, true, face, false},
      {"2 below, auto", 2, 0, true, pdf_rect(0, 120, 20, 60), true},
      {"3 above, auto", 3, 0, true, pdf_rect(0, 120, 0, 40), true},
      {"4 right, auto", 4, 0, true, pdf_rect(0, 80, 0, 60), true},
      {"5 left, auto", 5, 0, true, pdf_rect(40, 120, 0, 60), true},
      {"6 over", 6, 0, true, face, true},
      {"7 nothing", 7, 0, true, pdf_rect(-1, -1, -1, -1), false},
      {"2 without icon is caption only", 2, 0, false, pdf_rect(-1, -1, -1, -1), true},
      {"2 fixed, caption taller than face drops icon", 2, 200, true, pdf_rect(-1, -1, -1, -1),
       true},
      {"3 fixed, caption taller than face drops icon", 3, 200, true, pdf_rect(-1, -1, -1, -1),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string s(CPDW_Utils::GetPushButtonAppStream(face, &map,
                                                           c.with_icon ? icon.stream : nullptr, fit,
                                                           L"OK", kBlack, c.size, c.position)
                            .c_str());
    if (!c.caption && c.icon.left < 0) {
      EXPECT_EQ(s, "");
      continue;
    }
    EXPECT_EQ(s.substr(0, 2), "q\n");
    EXPECT_EQ(IconClip(s), c.icon);
    EXPECT_EQ(s.find("BT\n") != std::string::npos, c.caption);
  }
  // Fixed sizes split at the caption's measured height and width.
  for (int position : {2, 3, 4, 5}) {
    SCOPED_TRACE(position);
    const pdf_rect clip =
        IconClip(std::string(CPDW_Utils::GetPushButtonAppStream(face, &map, icon.stream, fit, L"OK",
                                                                kBlack, 12, position)
                                 .c_str()));
    ASSERT_GE(clip.left, 0);
    const float iw = clip.right - clip.left, ih = clip.top - clip.bottom;
    if (position <= 3) {
      EXPECT_EQ(iw, 120);
      EXPECT_GT(ih, 40);  // the caption takes one 12-point line, less than a third
      EXPECT_LT(ih, 60);
    } else {
      EXPECT_EQ(ih, 60);
      EXPECT_GT(iw, 80);
      EXPECT_LT(iw, 120);
    }
  }
  fit_dict->Release();
}

}  // namespace

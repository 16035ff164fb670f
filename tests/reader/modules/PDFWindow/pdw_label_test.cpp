// Label windows: style flags onto the edit, the text stream and its
// absence without text.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_label.h"
#include "PDFWindow/pdw_utils.h"
#include "pdf_open_test_util.h"
#include "pdw_test_support.h"

namespace {

// The labels here all cover this 200 x 40 rectangle without a border, so the gaps in the alignment
// table are measured against a width of 200 from a left edge at 0.
const pdf_rect kRect(0, 200, 0, 40);

// Gives all tests the same visible, borderless label with 12 point red text; only the style flags
// differ. The handler and map are passed as plain pointers, so each test declares them before the
// label and destroys the label first.
PDW_CREATEPARAM Param(recording_handler* handler, IVXE_FontMap* map, unsigned flags) {
  PDW_CREATEPARAM p;
  p.pSystemHandler = handler;
  p.hAttachedWnd = handler;
  p.pFontMap = map;
  p.dwFlags = PDWS_VISIBLE | flags;
  p.dwBorderWidth = 0;
  p.rcRectWnd = kRect;
  p.fFontSize = 12;
  p.sTextColor = CPDW_Color(PDW_COLORTYPE_RGB, 1, 0, 0);
  return p;
}

TEST(PdwLabel, AlignmentFlagsPlaceTheText) {
  // Declared first so that it is destroyed last, after the font map and the labels.
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  recording_handler handler;
  struct Case {
    const char* name;
    unsigned flags;
    // The ranges leave room for the font's real metrics. Text of width w leaves (200 - w) / 2 when
    // centred and 200 - w at the right, so 60 to 100 and 120 to 200 both accept widths up to 80,
    // and no centred gap can pass as a right-aligned one.
    float left_gap_min, left_gap_max;  // from the client's left edge
  } cases[] = {{"left", PLS_LEFT, 0, 1},
               {"none is left", 0, 0, 1},
               {"centre", PLS_CENTER, 60, 100},
               {"right", PLS_RIGHT, 120, 200},
               {"left wins over right", PLS_LEFT | PLS_RIGHT, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDW_Label label;
    label.Create(Param(&handler, &map, c.flags));
    label.SetText(L"Label");
    EXPECT_EQ(label.GetFontSize(), 12);
    EXPECT_EQ(label.GetTotalWords(), 5);
    const pdf_rect content = label.GetContentRect();
    EXPECT_GE(content.left - kRect.left, c.left_gap_min);
    EXPECT_LE(content.left - kRect.left, c.left_gap_max);
    label.Destroy();
  }
}

TEST(PdwLabel, StreamHasTextOnlyWhenThereIsText) {
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  recording_handler handler;
  CPDW_Label label;
  label.Create(Param(&handler, &map, PLS_CENTER | PLS_VCENTER));
  // The two streams go into separate strings, so the check for no text block cannot be confused by
  // the later output.
  vx_string empty;
  label.GetAppearanceStream(empty);
  EXPECT_EQ(std::string(empty.c_str()).find("BT"), std::string::npos);
  label.SetText(L"Hi");
  EXPECT_TRUE(label.GetText() == vx_wstring(L"Hi"));
  vx_string full;
  label.GetAppearanceStream(full);
  const std::string s(full.c_str());
  const size_t bt = s.find("BT\n");
  ASSERT_NE(bt, std::string::npos);
  // The text colour's fill line opens the block.
  const std::string red(
      CPDW_Utils::GetColorAppStream(CPDW_Color(PDW_COLORTYPE_RGB, 1, 0, 0), 1).c_str());
  // Adding 3 skips "BT\n" itself, so the colour line must follow with nothing in between.
  EXPECT_EQ(s.substr(bt + 3, red.size()), red);
  // The text block must also be the last thing in the stream.
  EXPECT_EQ(s.substr(s.size() - 3), "ET\n");
  label.Destroy();
}

TEST(PdwLabel, TextOverflowClearsTheClip) {
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  recording_handler handler;
  CPDW_Label overflow;
  overflow.Create(Param(&handler, &map, PLS_TEXTOVERFLOW));
  // A default rectangle stands for no clip here; without the flag's effect the 200 x 40 client
  // could cut off long text.
  EXPECT_EQ(overflow.GetClipRect(), pdf_rect());
  overflow.Destroy();
}

}  // namespace

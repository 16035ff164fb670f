// Push-button faces: where the icon and the caption go for each caption
// position, with automatic and fixed font sizes.
#include <gtest/gtest.h>

#include <stdio.h>

#include <set>
#include <string>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_utils.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"
#include "render/render_test_util.h"
#include "test_support.h"

namespace {

const CPDW_Color kBlack(PDW_COLORTYPE_GRAY, 0);

// Owns one form XObject to use as the icon. The dictionary goes into the stream and is not
// released here on its own; the destructor releases the stream, so the object has to outlive each
// call that is given `stream`.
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
  // The first clip in the stream is not the icon's, so the search goes on from `first + 1` to the
  // second. With fewer than two clips, or no drawing of the icon, the answer is the -1 rectangle.
  const size_t first = s.find(" re W n\n");
  const size_t second = first == std::string::npos ? first : s.find(" re W n\n", first + 1);
  if (second == std::string::npos || s.find("/Ic Do") == std::string::npos)
    return pdf_rect(-1, -1, -1, -1);
  // The numbers start after the nearest "q" line before the second clip operator, plus 2 to step
  // over "q\n". They are x, y, width and height, while pdf_rect takes left, right, bottom, top: "0
  // 20 120 40 re W n" becomes pdf_rect(0, 120, 20, 60).
  const size_t start = s.rfind("q\n", second) + 2;
  float x, y, w, h;
  if (sscanf(s.c_str() + start, "%f %f %f %f", &x, &y, &w, &h) != 4) return pdf_rect();
  return pdf_rect(x, x + w, y, y + h);
}

// With an automatic size the expected split gives the caption a third of the face and the icon two
// thirds: 60 high leaves 40 for the icon at positions 2 and 3, 120 wide leaves 80 at 4 and 5. With
// a fixed size the caption's own measure decides, so 200 points leave no room and the icon goes.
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
    // Position 7 alone draws neither part. Its stream is empty rather than an empty q/Q pair, so
    // the checks below, which expect a leading "q", have to be skipped.
    if (!c.caption && c.icon.left < 0) {
      EXPECT_EQ(s, "");
      continue;
    }
    EXPECT_EQ(s.substr(0, 2), "q\n");
    EXPECT_EQ(IconClip(s), c.icon);
    EXPECT_EQ(s.find("BT\n") != std::string::npos, c.caption);
  }
  // Without an icon, positions 2 to 5 lay the caption over the whole face,
  // exactly as position 0 does.
  for (float size : {0.0f, 12.0f}) {
    const std::string whole(
        CPDW_Utils::GetPushButtonAppStream(face, &map, nullptr, fit, L"OK", kBlack, size, 0)
            .c_str());
    // Without this check, a reference that lacked the caption could match four equally bare
    // streams and the comparison would pass.
    ASSERT_NE(whole.find("BT\n"), std::string::npos);
    for (int position : {2, 3, 4, 5}) {
      EXPECT_EQ(std::string(CPDW_Utils::GetPushButtonAppStream(face, &map, nullptr, fit, L"OK",
                                                               kBlack, size, position)
                                .c_str()),
                whole)
          << position << " at " << size;
    }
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

// faces.pdf: one face per caption position with a fixed 12-point caption;
// pdftotext -bbox must find each caption on its side of the face.
TEST(PdwPushButtonFacePdf, PdftotextFindsCaptionsOnTheirSide) {
  VX_REQUIRE_TOOL("pdftotext");
  VX_REQUIRE_TOOL("qpdf");
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  icon_xobject icon;
  pdf_dictionary* fit_dict = new pdf_dictionary;
  pdf_icon_fit fit(fit_dict);
  // Positions 1 and 7 are left out because they draw no caption for the tool to find.
  struct Case {
    int position;
    const wchar_t* caption;
    const char* word;
  } cases[] = {{0, L"Zero", "Zero"},   {2, L"Below", "Below"}, {3, L"Above", "Above"},
               {4, L"Right", "Right"}, {5, L"Left", "Left"},   {6, L"Over", "Over"}};
  const int page = 400;
  std::string content;
  std::vector<pdf_rect> faces;
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    // Faces stack downwards, 60 high with gaps of 5. The first spans 335 to 395, the sixth 10 to
    // 70; a seventh would start at -55, off the page.
    const float b = page - 65.0f * (i + 1);
    const pdf_rect face(20, 180, b, b + 60);
    faces.push_back(face);
    const vx_string s = CPDW_Utils::GetPushButtonAppStream(
        face, &map, icon.stream, fit, cases[i].caption, kBlack, 12, cases[i].position);
    ASSERT_FALSE(s.IsEmpty());
    content += std::string(s.c_str(), s.GetLength());
  }
  fit_dict->Release();
  const vx_string alias = map.GetPDFFontAlias(0);
  const std::string resources = "<< /Font << /" + std::string(alias.c_str()) +
                                " << /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
                                " /Encoding /WinAnsiEncoding >> >> /XObject << /Ic 5 0 R >> >>";
  // The form must be the first extra object, since the resources refer to it as 5 0 R. Its /Length
  // counts the 14 characters of "0 0 10 10 re f" without the line break before endstream.
  const std::string data = rendertest::OnePage(
      content, resources,
      {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 14 >>\nstream\n"
       "0 0 10 10 re f\nendstream"},
      page);
  const std::string path = vxtest::ScratchDir() + "/faces.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");
  std::string out;
  vxtest::RunCommand("pdftotext -bbox " + vxtest::ShellQuote(path) + " -", &out);
  // The tool finds our captions and nothing else.
  std::multiset<std::string> found, wrote;
  // Multisets keep duplicates, so a caption drawn twice fails as surely as a missing one.
  for (const Case& c : cases) wrote.insert(c.word);
  for (size_t at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
    const size_t start = out.find('>', at) + 1;
    found.insert(out.substr(start, out.find("</word>", start) - start));
  }
  EXPECT_EQ(found, wrote) << out;
  for (size_t i = 0; i < faces.size(); ++i) {
    SCOPED_TRACE(cases[i].word);
    const std::string tail = std::string(">") + cases[i].word + "</word>";
    const size_t end = out.find(tail);
    ASSERT_NE(end, std::string::npos) << out;
    const size_t start = out.rfind("<word", end);
    float x0, y0, x1, y1;
    ASSERT_EQ(sscanf(out.c_str() + start, "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\"",
                     &x0, &y0, &x1, &y1),
              4);
    const pdf_rect& f = faces[i];
    // The tool measures y downwards from the page top, so yMax is the lower edge. A word from yMin
    // 30 to yMax 42 on the 400-high page has top 370 and bottom 358, inside the first face.
    const float bottom = page - y1, top = page - y0;
    const float mid_x = (f.left + f.right) / 2, mid_y = (f.bottom + f.top) / 2;
    EXPECT_GE(x0, f.left - 1);
    EXPECT_LE(x1, f.right + 1);
    // The slack of 3 stays under the gap of 5 between faces, so a word placed in a neighbouring
    // face still fails.
    EXPECT_GE(bottom, f.bottom - 3);
    EXPECT_LE(top, f.top + 3);
    switch (cases[i].position) {
      case 2:
        EXPECT_LT(top, mid_y);
        break;
      case 3:
        EXPECT_GT(bottom, mid_y);
        break;
      case 4:
        EXPECT_GT(x0, mid_x);
        break;
      case 5:
        EXPECT_LT(x1, mid_x);
        break;
      default:  // centred on the whole face
        // Positions 0 and 6: the word has to straddle x = 100, the middle of the face; its height
        // is only bounded by the checks above.
        EXPECT_LT(x0, mid_x);
        EXPECT_GT(x1, mid_x);
        break;
    }
  }
}

}  // namespace

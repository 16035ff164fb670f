// The content interpreter: operands, dispatch, abort rules, paths, clips,
// saved states and colours; agreement with mutool trace; the corpus pages.
#include "pdf/pdf_content_parser.h"

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "content_test_util.h"
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "test_support.h"

namespace {

using pdfopen::BuildPdf;
using pdfopen::opened;

// Each Run replaces the resources, the list and the parser, so path pointers and references into
// GetCurStates() are good only until the next Run. The parser is declared last and is therefore
// destroyed first, before the list, resources and document it was given.
class ContentParserTest : public ::testing::Test {
 protected:
  // Runs content with the resources over a fresh list.
  uint32_t Run(const std::string& content, const std::string& resources = "",
               uint32_t max_objects = 0, int level = 0,
               const pdf_parse_options* options = nullptr) {
    // An empty string means no resource dictionary at all, not an empty one. Passing the document
    // lets a reference such as "3 0 R" inside the text resolve to the objects made in SetUp.
    m_Resources.reset(resources.empty() ? nullptr : pdftest::Parse(resources, m_File->doc()));
    m_List.reset(new pdf_pageobjects);
    m_Parser.reset(new pdf_stream_content_parser);
    m_Parser->PrepareParse(m_File->doc(), static_cast<pdf_dictionary*>(m_Resources.get()), nullptr,
                           m_List.get(), nullptr, nullptr, options, nullptr, level);
    // Returns how far into the content the parser got. A max_objects of 0 sets no limit.
    return m_Parser->Parse((const uint8_t*)content.data(), (uint32_t)content.size(), max_objects);
  }
  std::vector<pdf_pageobject_path*> Paths() {
    std::vector<pdf_pageobject_path*> out;
    VX_POSITION pos = m_List->GetFirstObjectPosition();
    while (pos) {
      pdf_pageobject* obj = m_List->GetNextObject(pos);
      // Objects of other kinds are left out, so tests that mix text or images with paths count the
      // paths alone.
      if (obj->m_Type == PDFPAGE_PATH) out.push_back(static_cast<pdf_pageobject_path*>(obj));
    }
    return out;
  }
  void SetUp() override {
    // The third body is the ExtGState that the graphics state test reaches as object 3: line width
    // 7 and stroke alpha 0.5.
    m_File.reset(
        new opened(BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Count 0 /Kids [] >>", "<< /LW 7 /CA 0.5 >>"})
                       .data));
    ASSERT_NE(m_File->doc(), nullptr);
  }

  pdfopen::context_scope m_Context;
  std::unique_ptr<opened> m_File;
  std::unique_ptr<pdf_object, pdftest::destroyer> m_Resources;
  std::unique_ptr<pdf_pageobjects> m_List;
  std::unique_ptr<pdf_stream_content_parser> m_Parser;
};

// Points of a path as "x,y,flag" joined by spaces.
std::string PointsText(const vx_path* path) {
  std::ostringstream out;
  // The flags in the expected strings follow the operators: 6 for a point set by m, 2 for l, 4 for
  // each curve point and 3 for a point that closes the figure. "0 0 m 5 5 l" reads "0,0,6 5,5,2".
  for (int i = 0; i < path->GetPointCount(); i++) {
    if (i) out << ' ';
    out << path->GetPointX(i) << ',' << path->GetPointY(i) << ',' << path->GetFlag(i);
  }
  return out.str();
}

TEST_F(ContentParserTest, PathsAndPainting) {
  const struct {
    // The odd cases pin down clean-up: a trailing m is dropped, a lone point paints nothing, a
    // second m replaces the first, and a line with no start point is ignored.
    std::string content;
    // When the last point is already back at the start, h turns it into the closing point, while
    // b* appends one more. For curves, v uses the current point as its first control point, so (5,
    // 6) appears twice, and y repeats its end point (13, 14).
    std::vector<std::string> paths;  // points of each path object
    // 2 stands for the nonzero rule (f, F, B), 1 for even-odd (f*, B*, b*) and 0 for no fill.
    std::vector<int> fills;
    std::vector<int> strokes;
  } cases[] = {
      {"10 10 m 20 20 l 30 30 m S", {"10,10,6 20,20,2"}, {0}, {1}},
      {"10 10 m S", {}, {}, {}},
      {"0 0 m 10 0 l 10 10 l 0 0 l h f", {"0,0,6 10,0,2 10,10,2 0,0,3"}, {2}, {0}},
      {"0 0 m 10 0 l 10 10 l 0 0 l b*", {"0,0,6 10,0,2 10,10,2 0,0,2 0,0,3"}, {1}, {1}},
      {"20 20 l h 0 0 m 5 5 l s", {"0,0,6 5,5,2 0,0,3"}, {0}, {1}},
      {"1 2 m 3 4 m 5 6 l B", {"3,4,6 5,6,2"}, {2}, {1}},
      {"0 0 10 20 re f*", {"0,0,6 10,0,2 10,20,2 0,20,2 0,0,3"}, {1}, {0}},
      {"0 0 m 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y F",
       {"0,0,6 1,2,4 3,4,4 5,6,4 5,6,4 7,8,4 9,10,4 11,12,4 13,14,4 13,14,4"},
       {2},
       {0}},
      // Operators between path segments leave the fast loop and come back.
      {"0 0 m 2 w 5 5 l 1 0 0 RG S", {"0,0,6 5,5,2"}, {0}, {1}},
      {"0 0 m 5 5 l n", {}, {}, {}},
      {"0 0 m 5 5 l f 0 0 m 1 1 l S", {"0,0,6 5,5,2", "0,0,6 1,1,2"}, {2, 0}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    Run(c.content);
    std::vector<pdf_pageobject_path*> paths = Paths();
    // Fatal on a mismatch, because the loop below indexes the expected vectors by the number of
    // paths found.
    ASSERT_EQ(paths.size(), c.paths.size());
    for (size_t i = 0; i < paths.size(); i++) {
      EXPECT_EQ(PointsText(paths[i]->m_Path.GetObject()), c.paths[i]);
      EXPECT_EQ(paths[i]->m_FillType, c.fills[i]);
      EXPECT_EQ(paths[i]->m_bStroke, c.strokes[i]);
    }
  }
}

TEST_F(ContentParserTest, LongPathsGrow) {
  std::string content = "0 0 m";
  // One start point and 299 lines make 300 points, so the path has to outgrow a small point buffer
  // without losing any.
  for (int i = 1; i < 300; i++) content += " " + std::to_string(i) + " 0 l";
  content += " S";
  Run(content);
  ASSERT_EQ(Paths().size(), 1u);
  EXPECT_EQ(Paths()[0]->m_Path->GetPointCount(), 300);
}

TEST_F(ContentParserTest, Clips) {
  // A clip is stored with the matrix already applied: 100 by 50 under a scale of 2 becomes 200 by
  // 100. n discards the path for painting but still lets W take effect.
  Run("2 0 0 2 0 0 cm 0 0 100 50 re W n");
  EXPECT_TRUE(Paths().empty());
  const pdf_clip_path& clip = m_Parser->GetCurStates()->m_ClipPath;
  ASSERT_EQ(clip.GetPathCount(), 1);
  // Clip rules use the same values as fills: 2 for W and 1 for W*.
  EXPECT_EQ(clip.GetClipType(0), 2);
  EXPECT_EQ(PointsText(clip.GetPath(0).GetObject()), "0,0,6 200,0,2 200,100,2 0,100,2 0,0,3");
  // A single point clips everything away.
  Run("10 10 m W* n");
  const pdf_clip_path& empty = m_Parser->GetCurStates()->m_ClipPath;
  // The empty clip still counts as a path. Leaving it out would mean no clip at all, and
  // everything would be painted.
  ASSERT_EQ(empty.GetPathCount(), 1);
  EXPECT_EQ(empty.GetClipBox().Width(), 0);
  // A filled path under a CTM keeps its points and carries the matrix.
  Run("1 0 0 1 5 6 cm 0 0 m 1 1 l W* f");
  ASSERT_EQ(Paths().size(), 1u);
  EXPECT_EQ(PointsText(Paths()[0]->m_Path.GetObject()), "0,0,6 1,1,2");
  EXPECT_EQ(Paths()[0]->m_Matrix.e, 5);
  EXPECT_EQ(m_Parser->GetCurStates()->m_ClipPath.GetClipType(0), 1);
  // The clip gets the translated points, (0, 0) + (5, 6) and (1, 1) + (5, 6), while the painted
  // path keeps its own points next to the matrix.
  EXPECT_EQ(PointsText(m_Parser->GetCurStates()->m_ClipPath.GetPath(0).GetObject()), "5,6,6 6,7,2");
}

TEST_F(ContentParserTest, StatesAndMatrices) {
  // Three strokes are made at save depths 2, 1 and 0. The two extra Q at the end have nothing to
  // restore and must do no harm.
  Run("q 2 0 0 2 0 0 cm 3 w q 1 0 0 1 10 0 cm 0 0 m 1 1 l S Q 0 0 m 1 1 l S Q 0 0 m 1 1 l S Q Q");
  std::vector<pdf_pageobject_path*> paths = Paths();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0]->m_Matrix.a, 2);
  // The inner translation is applied before the outer scale: 10 * 2 = 20.
  EXPECT_EQ(paths[0]->m_Matrix.e, 20);
  EXPECT_EQ(paths[1]->m_Matrix.e, 0);
  // The width set before the inner q is still in force after its Q; the last path is back at the
  // default width of 1.
  EXPECT_EQ(paths[1]->m_GraphState->m_fWidth, 3);
  EXPECT_EQ(paths[2]->m_Matrix.a, 1);
  EXPECT_EQ(paths[2]->m_GraphState->m_fWidth, 1);
  // Twenty numbers: cm reads the last six.
  Run("9 9 9 9 9 9 9 9 9 9 9 9 9 9 1 0 0 1 7 8 cm 0 0 m 1 1 l S");
  ASSERT_EQ(Paths().size(), 1u);
  // The fourteen leading nines are passed over and 1 0 0 1 7 8 is used, so surplus operands before
  // the ones needed do not stop cm.
  EXPECT_EQ(Paths()[0]->m_Matrix.e, 7);
  EXPECT_EQ(Paths()[0]->m_Matrix.f, 8);
  // Unbounded saves stay bounded in memory and restores still pair.
  std::string deep;
  // The width is changed at the deepest level only, so a final width of 1 proves that the restores
  // got back to a state saved before the change.
  for (int i = 0; i < 10000; i++) deep += "q ";
  deep += "2 w ";
  for (int i = 0; i < 10000; i++) deep += "Q ";
  deep += "0 0 m 1 1 l S";
  Run(deep);
  ASSERT_EQ(Paths().size(), 1u);
  EXPECT_EQ(Paths()[0]->m_GraphState->m_fWidth, 1);
}

TEST_F(ContentParserTest, GraphicsStateOperators) {
  // Order matters here: gs follows w, so its line width wins, and the stroke comes before the
  // unknown /Missing, so the path is complete by the time that lookup fails.
  Run("3 w 1 J 2 j 4 M [2 1] 0.5 d 0.7 i /G1 gs 0 0 m 1 1 l S /Missing gs",
      "<< /ExtGState << /G1 3 0 R >> >>");
  ASSERT_EQ(Paths().size(), 1u);
  pdf_pageobject_path* path = Paths()[0];
  EXPECT_EQ(path->m_GraphState->m_fWidth, 7);  // the ExtGState's LW came later
  EXPECT_EQ(path->m_GraphState->m_nCap, 1);
  EXPECT_EQ(path->m_GraphState->m_nJoin, 2);
  EXPECT_EQ(path->m_GraphState->m_fMiterLimit, 4);
  // The dash array [2 1] has two entries, and the 0.5 after it is the phase.
  EXPECT_EQ(path->m_GraphState->m_nDashCount, 2);
  EXPECT_FLOAT_EQ(path->m_GraphState->m_fDashPhase, 0.5f);
  EXPECT_FLOAT_EQ(path->m_GeneralState->m_Flatness, 0.7f);
  EXPECT_FLOAT_EQ(path->m_GeneralState->m_StrokeAlpha, 0.5f);
  // Set by the failed lookup of /Missing; /G1 was found.
  EXPECT_TRUE(m_Parser->IsResourceMissing());
}

TEST_F(ContentParserTest, ColoursAndAbort) {
  const struct {
    std::string content;
    // Aborting keeps what was painted before. In the third case rg gets two operands instead of
    // three, so the first path stays and the second is never reached.
    bool aborted;
    int paths;
    // Red is in the lowest byte, so 1 0 0 rg gives 0x0000FF and 0 0 1 sc gives 0xFF0000. Gray 0.5
    // is 127.5 of 255 and rounds to 0x80 in each byte.
    uint32_t fill_rgb;  // r | g << 8 | b << 16
  } cases[] = {
      {"1 0 0 rg 0 0 m 1 1 l f", false, 1, 0x0000FF},
      {"0.5 g 0 0 m 1 1 l f", false, 1, 0x808080},
      {"0 0 m 1 1 l f 1 0 rg 0 0 m 1 1 l f", true, 1, 0},
      {"1 0 0 0 0 RG", true, 0, 0},
      {"0 1 0 0 k 0 0 m 1 1 l f", false, 1, 0xFFFFFFFF},
      {"0 1 0 k", true, 0, 0},
      {"1 m", true, 0, 0},
      {"0 0 m 1 l", true, 0, 0},
      {"/DeviceRGB cs 0 0 1 sc 0 0 m 1 1 l f", false, 1, 0xFF0000},
      {"/CS0 cs 1 sc 0 0 m 1 1 l f", false, 1, 0x0000FF},
      {"/Nope cs 0 0 m 1 1 l f", false, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    // The Separation space maps tint 0 to white and tint 1 to pure red, so "1 sc" in /CS0 must
    // give 0x0000FF.
    Run(c.content,
        "<< /ColorSpace << /CS0 [/Separation /Red /DeviceRGB << /FunctionType 2 /Domain [0 1] "
        "/C0 [1 1 1] /C1 [1 0 0] /N 1 >>] >> >>");
    EXPECT_EQ(m_Parser->IsAborted() ? true : false, c.aborted);
    std::vector<pdf_pageobject_path*> paths = Paths();
    ASSERT_EQ((int)paths.size(), c.paths);
    // 0xFFFFFFFF marks a case whose colour is not compared: the CMYK row only checks that four
    // operands are accepted and the path is painted.
    if (c.paths && c.fill_rgb != 0xFFFFFFFF) {
      EXPECT_EQ(paths[0]->m_ColorState->m_FillRGB, c.fill_rgb);
    }
  }
  // Default spaces replace the device ones named by cs.
  Run("/DeviceRGB cs", "<< /ColorSpace << /DefaultRGB [/CalRGB << >>] >> >>");
  // The operator says DeviceRGB, yet the current space is the CalRGB one from the resources,
  // because DefaultRGB is defined there.
  EXPECT_EQ(m_Parser->GetCurStates()->m_ColorState->m_FillColor.GetColorSpace()->GetFamily(),
            PDFCS_CALRGB);
  // Pattern colours: a name alone, or with components below it.
  Run("/Pattern cs /P0 scn", "<< /Pattern << /P0 << /PatternType 1 >> >> >>");
  const pdf_color& fill = m_Parser->GetCurStates()->m_ColorState->m_FillColor;
  EXPECT_EQ(fill.GetColorSpace()->GetFamily(), PDFCS_PATTERN);
  // With no components before the name there is no underlying colour to keep, hence the null
  // pointer.
  EXPECT_EQ(fill.GetPatternColor(), nullptr);
  Run("/Pattern cs 0.5 /P0 scn /P9 SCN", "<< /Pattern << /P0 << /PatternType 1 >> >> >>");
  // Taken afresh, because the Run above replaced the parser that the earlier reference pointed
  // into.
  const pdf_color& fill2 = m_Parser->GetCurStates()->m_ColorState->m_FillColor;
  ASSERT_NE(fill2.GetPatternColor(), nullptr);
  EXPECT_EQ(fill2.GetPatternColor()[0], 0.5f);
  // /P9 is not among the patterns, so SCN reports a missing resource while the fill colour set by
  // scn remains.
  EXPECT_TRUE(m_Parser->IsResourceMissing());
}

TEST_F(ContentParserTest, TextOnlyMode) {
  pdf_parse_options options;
  options.m_bTextOnly = 1;
  // In this mode paths are neither collected nor painted. The rg is still followed, but cs is not,
  // so the fill space stays DeviceRGB below.
  Run("1 0 0 rg 0 0 m 1 1 l 5 5 l f /DeviceCMYK cs 0 0 1 1 re W n", "", 0, 0, &options);
  EXPECT_TRUE(Paths().empty());
  EXPECT_EQ(m_Parser->GetCurStates()->m_ColorState->m_FillRGB, 0x0000FFu);
  EXPECT_EQ(m_Parser->GetCurStates()->m_ColorState->m_FillColor.GetColorSpace()->GetFamily(),
            PDFCS_DEVICERGB);
  EXPECT_FALSE(m_Parser->IsAborted());
}

TEST_F(ContentParserTest, LimitsAndUnknownOperators) {
  std::string content = "0 0 m 1 1 l S 0 0 m 2 2 l S";
  // A limit of one object stops the parser right after the first S. "0 0 m 1 1 l S" is 13
  // characters long, so the returned position is 13 and a later call could go on from there.
  uint32_t pos = Run(content, "", 1);
  EXPECT_EQ(Paths().size(), 1u);
  EXPECT_EQ(pos, 13u);
  // At level 18 the content is reported as used up, although nothing in it is run. Level 17 is the
  // last that works.
  EXPECT_EQ(Run(content, "", 0, 18), content.size());
  EXPECT_TRUE(Paths().empty());
  Run(content, "", 0, 17);
  EXPECT_EQ(Paths().size(), 2u);
  // Tjx and BDCX begin like real operators but must not match them. Their operands are dropped
  // too, or they would pile up in front of the path's own.
  Run("1 2 3 Tjx 4 5 6 BDCX 0 0 m 1 1 l S");
  EXPECT_EQ(Paths().size(), 1u);
  // Operands: long names become objects; both read the same.
  Run("");
  // Long enough to be stored differently from the short name below.
  std::string long_name(40, 'n');
  m_Parser->AddNameParam(long_name.c_str(), -1);
  m_Parser->AddNameParam("Short#41", -1);
  m_Parser->AddNumberParam("2.5", -1);
  m_Parser->AddNumberParam("-2.5", -1);
  // Index 0 is the operand added last. Halves round away from zero, so -2.5 gives -3 and 2.5 gives
  // 3.
  EXPECT_EQ(m_Parser->GetInteger(0), -3);
  EXPECT_EQ(m_Parser->GetInteger(1), 3);
  // The escape #41 is the hexadecimal code of A, so the name reads as ShortA.
  EXPECT_EQ(pdftest::Str(m_Parser->GetString(2)), "ShortA");
  EXPECT_EQ(pdftest::Str(m_Parser->GetString(3)), long_name);
  // Only four operands exist; an index past them reads as 0.
  EXPECT_EQ(m_Parser->GetNumber(9), 0);
  ASSERT_NE(m_Parser->GetObject(1), nullptr);
  // Reading an operand as an integer does not change it: as an object it is still 2.5.
  EXPECT_EQ(m_Parser->GetObject(1)->GetNumber(), 2.5f);
}

TEST_F(ContentParserTest, InlineImagesAndTextAreSteppedOver) {
  // The first image holds 10 * 2 bytes of 8-bit gray, exactly the 20 S characters. The second is
  // hex data ended by >, and it contains text that looks like path operators. Reading either as
  // content could disturb the path count.
  std::string content = "BI /W 10 /H 2 /BPC 8 /CS /G ID\n" + std::string(20, 'S') +
                        "\nEI 0 0 m 1 1 l S "
                        "BI /W 4 /H 4 /F /AHx ID 0 0 m S> EI BT /F1 12 Tf (x) Tj ET 0 0 m 2 2 l S";
  Run(content);
  EXPECT_EQ(Paths().size(), 2u);
}

// ------------------------------------------------------------------ mutool trace

struct trace_event {
  std::string kind;     // fill_path, stroke_path, clip_path
  std::string winding;  // nonzero, eofill, or empty for strokes
  // The six numbers a b c d e f, as mutool writes them.
  std::vector<double> transform;
};

std::vector<trace_event> MutoolEvents(const std::string& path) {
  std::string out;
  // A failing command is only recorded here, and the caller then stops on an empty event list.
  EXPECT_EQ(vxtest::RunCommand("mutool trace " + vxtest::ShellQuote(path) + " 2>/dev/null", &out),
            0);
  std::vector<trace_event> events;
  // Group 1 is the element name and group 2 its attributes, which the two patterns below search
  // separately, so their order in the tag does not matter.
  std::regex tag("<(fill_path|stroke_path|clip_path)([^>]*)>");
  std::regex winding("winding=\"([a-z]+)\"");
  std::regex transform("transform=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), tag); it != std::sregex_iterator();
       ++it) {
    trace_event e;
    e.kind = (*it)[1];
    std::string attrs = (*it)[2];
    std::smatch m;
    // Strokes have no winding attribute, so the field keeps its empty default and matches what the
    // test writes for its own strokes.
    if (std::regex_search(attrs, m, winding)) e.winding = m[1];
    if (std::regex_search(attrs, m, transform)) {
      std::istringstream nums(m[1].str());
      double v;
      while (nums >> v) e.transform.push_back(v);
    }
    events.push_back(e);
  }
  return events;
}

TEST_F(ContentParserTest, AgreesWithMutoolTrace) {
  VX_REQUIRE_TOOL("mutool");
  // Covers both clip rules, clips combined with n, with a stroke and with a fill, and nested
  // matrices including a rotation by 90 degrees.
  const std::string content =
      "q 2 0 0 2 10 10 cm 0 0 100 50 re W n 1 0 0 rg 0 0 m 10 0 l 10 10 l h f* Q\n"
      "5 w 0 0 m 100 100 l S 0 0 50 50 re W* n\n"
      "q 0.5 0 0 0.5 20 30 cm 0 0 m 20 0 l 20 20 l B\n"
      "q 0 1 -1 0 50 0 cm /G1 gs 0 0 1 rg 0 0 30 30 re B* 0 0 m 5 5 l 9 1 l b Q\n"
      "q 1 0 0 1 5 5 cm 0 0 m 9 9 l W S 0 0 40 40 re f Q 0 0 m 7 7 l s Q\n"
      "1 0 0 1 3 4 cm 0 0 m 1 2 3 4 5 6 c 0 0 m 9 9 l 0 9 l W* f*\n";
  std::string scratch = vxtest::ScratchDir() + "/content_trace.pdf";
  std::string body =
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
  ASSERT_TRUE(vxtest::WriteFile(
      scratch,
      BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                "/Resources << /ExtGState << /G1 << /LW 3 >> >> >> >>",
                body})
          .data));
  std::vector<trace_event> expected = MutoolEvents(scratch);
  ASSERT_FALSE(expected.empty());

  // The resources must match those written into the scratch file, or the two sides would interpret
  // /G1 differently.
  Run(content, "<< /ExtGState << /G1 << /LW 3 >> >> >>");
  // Our events in order: clips are counted as they happen, so replay them
  // through the path objects and the clip counts between them.
  std::vector<trace_event> ours;
  // Page space to the trace's device space: y flipped over the page height.
  vx_matrix flip(1, 0, 0, -1, 0, 200);
  for (pdf_pageobject_path* path : Paths()) {
    vx_matrix m = path->m_Matrix;
    // The flip has to come after the path's own matrix. The last line's translation by (3, 4) then
    // ends at x = 3 and y = 200 - 4 = 196.
    m.Concat(flip);
    std::vector<double> t = {m.a, m.b, m.c, m.d, m.e, m.f};
    // B and b give one object that is both filled and stroked. It is split into two events here,
    // the fill first, to line up with the trace.
    if (path->m_FillType)
      ours.push_back({"fill_path", path->m_FillType == 1 ? "eofill" : "nonzero", t});
    if (path->m_bStroke) ours.push_back({"stroke_path", "", t});
  }
  std::vector<trace_event> painted;
  int clips = 0;
  // Clips leave no path object behind, so they are taken out of the trace before the painted
  // events are matched by index.
  for (const auto& e : expected) {
    if (e.kind == "clip_path")
      clips++;
    else
      painted.push_back(e);
  }
  EXPECT_EQ(m_Parser->CountClips(), clips);
  ASSERT_EQ(ours.size(), painted.size());
  for (size_t i = 0; i < ours.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ours[i].kind, painted[i].kind);
    EXPECT_EQ(ours[i].winding, painted[i].winding);
    // Checked before the loop reads six values, in case a transform could not be parsed in full.
    ASSERT_EQ(painted[i].transform.size(), 6u);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(ours[i].transform[k], painted[i].transform[k], 1e-4);
  }
  // Clip fill rules in order.
  std::vector<std::string> clip_rules;
  for (const auto& e : expected)
    if (e.kind == "clip_path") clip_rules.push_back(e.winding);
  // The rules come from W n, W* n, W S and W* f*, in the order in which the content uses them.
  EXPECT_EQ(clip_rules, (std::vector<std::string>{"nonzero", "eofill", "nonzero", "eofill"}));
}

// ------------------------------------------------------------------ corpus

class ContentCorpusTest : public ::testing::TestWithParam<std::string> {};

// Every page of every corpus file runs through the interpreter cleanly.
TEST_P(ContentCorpusTest, EveryPageParses) {
  pdfopen::context_scope context;
  VX_REQUIRE_FILE(GetParam());
  pdfopen::open_file file(GetParam());
  if (!file.ok()) return;  // encrypted or broken files are the parser's tests
  pdf_document* doc = file.doc();
  for (int i = 0; i < doc->GetPageCount(); i++) {
    SCOPED_TRACE(i);
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    pdf_page page;
    page.Load(doc, dict, FALSE);
    std::string content = contenttest::PageContent(dict);
    pdf_stream_content_parser parser;
    // The page serves both as the source of the resources and as the list that receives the
    // objects. The content is run in one go here, without the stepping of ContinueParse.
    parser.PrepareParse(doc, page.m_pPageResources, nullptr, &page, nullptr, nullptr, nullptr,
                        nullptr, 0);
    uint32_t pos = parser.Parse((const uint8_t*)content.data(), (uint32_t)content.size(), 0);
    // The position must stay within the buffer, even for content that breaks off in the middle of
    // an operator.
    EXPECT_LE(pos, content.size());
    // Every colour space the page names loads.
    pdf_dictionary* spaces =
        page.m_pPageResources ? page.m_pPageResources->GetDict("ColorSpace") : nullptr;
    if (!spaces) continue;
    VX_POSITION at = spaces->GetStartPosition();
    while (at) {
      vx_string key;
      // Returns the value, fills in the key and moves the position on, so the loop must not
      // advance it a second time.
      pdf_object* value = spaces->GetNextElement(at, key);
      SCOPED_TRACE(pdftest::Str(key));
      // A damaged file may lose the object itself (qpdf reads it as null too).
      pdf_object* direct = value ? value->GetDirect() : nullptr;
      if (!direct || direct->GetType() == PDFOBJ_NULL) continue;
      // The value is passed as found, which may still be a reference, so the loader has to resolve
      // it itself.
      EXPECT_NE(doc->LoadColorSpace(value), nullptr);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ContentCorpusTest, ::testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Turns the path into a name that gtest accepts, so a failure can be
                           // traced to its file.
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace

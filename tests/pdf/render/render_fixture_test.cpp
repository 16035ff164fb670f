// Feature fixtures rendered at 72 dpi and compared with pdftoppm and
// mutool: the pixels differing by more than 32 levels, over the pixels
// inked in either picture, stay under each fixture's figure (anti-aliasing
// and colour handling differ between renderers). Our own pixels are kept
// as an exact hash per fixture in render_fixture_hashes.inc: a change of
// any pixel fails until the hash is updated with the reason.
#include <gtest/gtest.h>
#include <string.h>

#include <map>

#include "render_test_util.h"

namespace {

using rendertest::OnePage;
using rendertest::Stream;

// A soft-mask group drawing `content` in a 100 × 100 box, with the group
// dictionary's extra entries.
std::string MaskGroup(const std::string& content, const std::string& group_extra = "") {
  return Stream(content,
                "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                "/Transparency " +
                    group_extra + " >>");
}

struct fixture_case {
  std::string name;
  std::string content;
  std::string resources;
  std::vector<std::string> more;
  // Largest share of differing pixels over inked pixels allowed; -1: not
  // compared with that tool (the case says why).
  double pdftoppm_limit;
  double mutool_limit;
  std::string page_extra = "";  // more entries of the page dictionary
};

// Two overlapping colours under the blend mode of G0, and a third one.
const char kBlendContent[] =
    "0.2 0.6 0.9 rg 10 10 60 80 re f /G0 gs 0.9 0.3 0.1 rg 30 20 60 60 re f "
    "1 1 0 rg 20 70 70 20 re f";

// Translucent shapes drawn straight on a page: the blue page colour, red
// and blue squares at half opacity, a multiplied green triangle and a
// screened magenta band.
const char kPageKnockoutContent[] =
    "0.2 0.6 0.9 rg 0 0 60 100 re f /A gs 1 0 0 rg 10 10 50 50 re f 0 0 1 rg 30 30 50 50 re f /M "
    "gs 0 0.8 0 rg 20 20 m 90 40 l 40 90 l f /S gs 1 0 1 rg 0 80 40 15 re f";
const char kPageKnockoutResources[] =
    "<< /ExtGState << /A << /ca 0.5 >> /M << /ca 0.7 /BM /Multiply >> /S << /ca 0.6 /BM /Screen "
    ">> >> >>";

const std::map<std::string, uint64_t>& Hashes() {
  static const std::map<std::string, uint64_t> hashes = {
#include "render_fixture_hashes.inc"
  };
  return hashes;
}

std::vector<fixture_case> Cases() {
  std::vector<fixture_case> cases;
  cases.push_back({"NestedClips",
                   "q 10 10 80 80 re W n q 0 0 m 100 100 l 100 0 l h W* n 1 0 0 rg 0 0 100 100 "
                   "re f Q 0 0 1 rg 0 45 100 10 re f q 50 50 30 0 360 re W n Q Q "
                   "0 0.6 0 rg 0 0 25 25 re f",
                   "<< >>",
                   {},
                   0.02,
                   0.02});
  cases.push_back({"EvenOddAndStrokes",
                   "0 0 1 RG 4 w 1 0 0 rg 20 20 m 80 20 l 80 80 l 20 80 l h 35 35 m 65 35 l 65 "
                   "65 l 35 65 l h B* 0 g 2 w 1 J 10 90 m 90 60 l S",
                   "<< >>",
                   {},
                   0.02,
                   0.02});
  cases.push_back({"FillAlpha",
                   "1 0 0 rg 10 10 60 60 re f /G0 gs 0 0 1 rg 30 30 60 60 re f",
                   "<< /ExtGState << /G0 << /ca 0.5 /CA 0.5 >> >> >>",
                   {},
                   0.02,
                   0.02});
  cases.push_back({"TransferFunction",
                   "/G0 gs 0.2 0.5 0.8 rg 10 10 80 40 re f 0 g 10 60 80 30 re f",
                   "<< /ExtGState << /G0 << /TR 5 0 R >> >> >>",
                   {"<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"},
                   0.02,
                   // mutool leaves transfer functions out: every inked pixel
                   // differs, so it is not compared.
                   -1});
  const char* modes[] = {"Multiply",   "Screen",    "Overlay",    "Darken",    "Lighten",
                         "ColorDodge", "ColorBurn", "HardLight",  "SoftLight", "Difference",
                         "Exclusion",  "Hue",       "Saturation", "Color",     "Luminosity"};
  for (const char* mode : modes) {
    // pdftoppm computes Hue and Saturation its own way; mutool agrees with
    // ours.
    const double poppler = !strcmp(mode, "Hue") ? 0.23 : !strcmp(mode, "Saturation") ? 0.58 : 0.02;
    cases.push_back({std::string("Blend") + mode,
                     kBlendContent,
                     std::string("<< /ExtGState << /G0 << /BM /") + mode + " >> >> >>",
                     {},
                     poppler,
                     0.02});
  }
  cases.push_back({"SoftMaskLuminosity",
                   "/G0 gs 0.8 0.1 0.1 rg 0 0 100 100 re f",
                   "<< /ExtGState << /G0 << /SMask << /Type /Mask /S /Luminosity /G 5 0 R >> >> "
                   ">> >>",
                   {MaskGroup("1 g 10 10 40 80 re f 0.5 g 50 10 40 80 re f")},
                   // pdftoppm keeps the area the group leaves unpainted visible,
                   // where the black backdrop makes it transparent.
                   0.41,
                   0.02});
  cases.push_back({"SoftMaskBackdropColour",
                   "/G0 gs 0 0 0.8 rg 0 0 100 100 re f",
                   "<< /ExtGState << /G0 << /SMask << /Type /Mask /S /Luminosity /G 5 0 R /BC "
                   "[0.5 0.5 0.5] >> >> >> >>",
                   {MaskGroup("1 g 30 30 40 40 re f", "/CS /DeviceRGB")},
                   0.02,
                   0.02});
  cases.push_back({"SoftMaskAlpha",
                   "/G0 gs 0 0.5 0 rg 0 0 100 100 re f",
                   "<< /ExtGState << /G0 << /SMask << /Type /Mask /S /Alpha /G 5 0 R >> >> >> >>",
                   {MaskGroup("0 g 20 20 m 80 20 l 50 80 l h f")},
                   0.02,
                   0.02});
  cases.push_back({"SoftMaskTransfer",
                   "/G0 gs 0.1 0.1 0.7 rg 0 0 100 100 re f",
                   "<< /ExtGState << /G0 << /SMask << /Type /Mask /S /Luminosity /G 5 0 R /TR 6 "
                   "0 R >> >> >> >>",
                   {MaskGroup("1 g 0 0 100 50 re f 0.25 g 0 50 100 50 re f"),
                    "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"},
                   0.02,
                   // mutool leaves the mask's transfer function out: every
                   // inked pixel differs, so it is not compared.
                   -1});
  // Form XObjects and transparency groups (object 5 is the form).
  const std::string group_page =
      "0.2 0.6 0.9 rg 0 0 60 100 re f q /GS0 gs 1 0 0 1 10 10 cm /Fm0 Do Q";
  const std::string group_content =
      "0.9 0.3 0.1 rg 0 0 50 50 re f /B0 gs 1 1 0 rg 25 25 50 50 re f";
  const std::string group_resources =
      "<< /XObject << /Fm0 5 0 R >> /ExtGState << /GS0 << /ca 0.8 >> >> >>";
  auto group_form = [&](const std::string& group, const char* mode = "Multiply") {
    return Stream(group_content,
                  "/Type /XObject /Subtype /Form /BBox [0 0 80 80] /Group << /S "
                  "/Transparency " +
                      group + " >> /Resources << /ExtGState << /B0 << /BM /" + mode +
                      " /ca 0.6 >> >> >>");
  };
  cases.push_back({"FormXObjects",
                   "q 1 0 0 1 5 5 cm /Fm0 Do Q q 0.5 0 0 0.5 50 50 cm /Fm0 Do Q",
                   "<< /XObject << /Fm0 5 0 R >> >>",
                   {Stream("1 0 0 rg 0 0 40 40 re f 0 0 1 RG 3 w 5 5 30 30 re S",
                           "/Type /XObject /Subtype /Form /BBox [0 0 40 40]")},
                   // pdftoppm places the half-size stroke a pixel apart.
                   0.21,
                   0.02});
  // A form that is no group: the alpha and blend mode it is drawn with
  // apply to each of its objects, so its squares show through each other.
  for (const char* state : {"/ca 0.5", "/BM /Multiply", "/ca 0.6 /BM /Screen"})
    cases.push_back(
        {std::string("FormNoGroup") + (state[1] == 'c' ? "Alpha" : "") +
             (strstr(state, "/BM") ? strstr(state, "/BM") + 5 : ""),
         "0.2 0.6 0.9 rg 0 0 60 100 re f /G0 gs /Fm0 Do",
         std::string("<< /XObject << /Fm0 5 0 R >> /ExtGState << /G0 << ") + state + " >> >> >>",
         {Stream("1 0 0 rg 10 10 50 50 re f 0 0 1 rg 30 30 50 50 re f 0 0.5 0 RG 4 w "
                 "20 50 m 90 70 l S",
                 "/Type /XObject /Subtype /Form /BBox [0 0 100 100]")},
         0.02,
         0.02});
  cases.push_back(
      {"IsolatedGroup", group_page, group_resources, {group_form("/I true")}, 0.02, 0.02});
  cases.push_back(
      {"NonIsolatedGroup", group_page, group_resources, {group_form("/I false")}, 0.02, 0.02});
  // pdftoppm leaves knockout out of non-isolated groups: the multiplied
  // square meets the orange one there (6 % of the page).
  cases.push_back(
      {"KnockoutGroup", group_page, group_resources, {group_form("/K true")}, 0.11, 0.02});
  // Blended elements of a translucent non-isolated group meet the page's
  // content, the group's own orange square and, where neither is, paper.
  for (const char* mode : {"Screen", "Overlay", "Difference", "Luminosity"})
    cases.push_back({std::string("NonIsolatedGroup") + mode,
                     group_page,
                     group_resources,
                     {group_form("/I false", mode)},
                     0.02,
                     0.02});
  // The group composited with a blend mode of its own: its colour is taken
  // back out of the backdrop it was drawn over.
  cases.push_back({"ScreenedNonIsolatedGroup",
                   group_page,
                   "<< /XObject << /Fm0 5 0 R >> /ExtGState << /GS0 << /ca 0.8 /BM /Screen >> "
                   ">> >>",
                   {group_form("/I false")},
                   0.02,
                   0.02});
  // Translucent shapes, one over the other, in knockout groups: each
  // replaces what the group drew before it where it covers. pdftoppm
  // composites them over each other instead (a fifth of the page); mutool
  // differs along the triangle's anti-aliased edges only.
  const std::string knockout_page =
      "0.2 0.6 0.9 rg 0 0 60 100 re f 0.9 0.9 0.2 rg 60 0 40 50 re f /Fm0 Do";
  auto knockout_form = [](const std::string& group) {
    return Stream(
        "/A gs 1 0 0 rg 10 10 50 50 re f 0 0 1 rg 30 30 50 50 re f /M gs 0 0.8 0 rg "
        "20 20 m 90 40 l 40 90 l f",
        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency " + group +
            " >> /Resources << /ExtGState << /A << /ca 0.5 >> /M << /ca 0.7 /BM "
            "/Multiply >> >> >>");
  };
  cases.push_back({"KnockoutIsolated",
                   knockout_page,
                   "<< /XObject << /Fm0 5 0 R >> >>",
                   {knockout_form("/I true /K true")},
                   0.29,
                   0.025});
  cases.push_back({"KnockoutNonIsolated",
                   knockout_page,
                   "<< /XObject << /Fm0 5 0 R >> >>",
                   {knockout_form("/I false /K true")},
                   0.29,
                   0.025});
  // The page's own group a knockout group: the shapes drawn straight on
  // the page replace each other where they overlap. Neither pdftoppm nor
  // mutool honour knockout on the page group (they composite the shapes
  // over each other: 61 % of the inked pixels); PageKnockout.ElementsMeetPaperOnly
  // checks the values.
  cases.push_back({"PageKnockout",
                   kPageKnockoutContent,
                   kPageKnockoutResources,
                   {},
                   0.68,
                   0.68,
                   "/Group << /S /Transparency /K true >>"});
  // A non-isolated group at 0.7 holding an isolated one whose elements
  // multiply and screen among themselves only.
  cases.push_back(
      {"NestedGroups",
       "0.2 0.6 0.9 rg 0 0 60 100 re f q /GS0 gs 1 0 0 1 5 5 cm /Fm0 Do Q",
       "<< /XObject << /Fm0 5 0 R >> /ExtGState << /GS0 << /ca 0.7 >> >> >>",
       {Stream("0.9 0.3 0.1 rg 0 0 50 50 re f /B0 gs 0 0 0.6 rg 30 0 20 90 re f /Fm1 Do",
               "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency "
               "/I false >> /Resources << /XObject << /Fm1 6 0 R >> /ExtGState << /B0 << /BM "
               "/Difference >> >> >>"),
        Stream("0 0.7 0.3 rg 20 20 50 50 re f /B0 gs 1 1 0 rg 35 35 50 50 re f /B1 gs 0.5 0 0.5 "
               "rg 10 60 70 20 re f",
               "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency "
               "/I true >> /Resources << /ExtGState << /B0 << /BM /Multiply >> /B1 << /BM "
               "/Screen >> >> >>")},
       0.02,
       0.02});
  // Non-isolated groups nested in a non-isolated one over a page that is
  // partly bare paper: where nothing is drawn below, multiplied and
  // screened shapes keep their own colours. Object 5 is the outer group
  // (drawing `outer`, the inner group with the state /G1), 6 the inner one.
  // pdftoppm blends a nested group's elements as if over paper where the
  // page colour lies below them (at 30,30 it multiplies the yellow with
  // white instead of the blue); mutool composites them over it, as here.
  struct nested_case {
    const char* name;
    const char* page;
    const char* page_state;
    const char* outer;
    const char* inner_state;
    double pdftoppm_limit;
  };
  const nested_case nested_cases[] = {
      // Blended elements two groups down, the outer group translucent.
      {"NestedNonIsolatedBlends", "0.2 0.6 0.9 rg 0 0 60 100 re f", "/ca 0.7",
       "0.9 0.3 0.1 rg 0 0 50 50 re f /G1 gs /Fm1 Do", "/ca 1", 0.22},
      // The inner group itself translucent and multiplied.
      {"NestedMultipliedGroup", "0.2 0.6 0.9 rg 0 0 60 100 re f", "/ca 0.7",
       "0.9 0.3 0.1 rg 0 0 50 50 re f /G1 gs /Fm1 Do", "/ca 0.6 /BM /Multiply", 0.11},
      // The outer group opaque, the inner one screened at half opacity.
      {"NestedScreenedGroup", "0.2 0.6 0.9 rg 0 0 60 100 re f", "/ca 1",
       "0.9 0.3 0.1 rg 0 0 50 50 re f /G1 gs /Fm1 Do", "/ca 0.5 /BM /Screen", 0.13},
      // The page covered only at the bottom right, where no nested shape
      // lies: all three agree.
      {"NestedGroupsOverPaper", "0.2 0.6 0.9 rg 60 0 40 20 re f", "/ca 0.7",
       "0.9 0.3 0.1 rg 0 0 50 50 re f /G1 gs /Fm1 Do", "/ca 0.6 /BM /Multiply", 0.02},
  };
  for (const nested_case& n : nested_cases)
    cases.push_back(
        {n.name,
         std::string(n.page) + " q /GS0 gs 1 0 0 1 5 5 cm /Fm0 Do Q",
         std::string("<< /XObject << /Fm0 5 0 R >> /ExtGState << /GS0 << ") + n.page_state +
             " >> >> >>",
         {Stream(n.outer,
                 std::string("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                             "/Transparency /I false >> /Resources << /XObject << /Fm1 6 0 R >> "
                             "/ExtGState << /G1 << ") +
                     n.inner_state + " >> >> >>"),
          Stream("/B0 gs 1 1 0 rg 25 25 60 50 re f /B1 gs 0.5 0 0.5 rg 10 60 85 25 re f",
                 "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency "
                 "/I false >> /Resources << /ExtGState << /B0 << /BM /Multiply >> /B1 << /BM "
                 "/Screen /ca 0.8 >> >> >>")},
         n.pdftoppm_limit,
         0.02});
  // A non-isolated group with blended elements under a luminosity mask
  // that covers the whole page.
  cases.push_back(
      {"GroupSoftMask",
       group_page,
       "<< /XObject << /Fm0 5 0 R >> /ExtGState << /GS0 << /SMask << /S /Luminosity /G 6 0 R "
       ">> >> >> >>",
       {group_form("/I false"), MaskGroup("1 g 0 0 50 100 re f 0.4 g 50 0 50 100 re f")},
       0.02,
       0.02});
  // Type 3 fonts (object 5) with their glyph procedures in objects 6 and 7
  // and an 8 × 8 image mask in object 8: "a" is the mask alone (a bitmap
  // glyph taking the text colour), "b" a filled triangle. At 24 points the
  // mask grows nine-fold, so neither side smooths it.
  const std::string type3_procs =
      "/CharProcs << /a 6 0 R /b 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] "
      ">> /FirstChar 97 /LastChar 98 /Resources << /XObject << /M 8 0 R >> >>";
  const std::string image_mask = Stream(
      "FF81BDA5A5BD81FF>",
      "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true /BitsPerComponent 1 "
      "/Decode [1 0] /Filter /ASCIIHexDecode");
  cases.push_back({"Type3BitmapGlyphs",
                   "0 0 1 rg BT /F1 24 Tf 5 60 Td (aaa) Tj 0 -40 Td 0.8 0 0 rg (aba) Tj ET",
                   "<< /Font << /F1 5 0 R >> >>",
                   {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] "
                    "/Widths [1.2 1.2] " +
                        type3_procs + " >>",
                    Stream("1.2 0 0 0 1 1 d1 /M Do"),
                    Stream("1.2 0 0 0 1 1 d1 0 0 m 1 0 l 0.5 1 l f"), image_mask},
                   // pdftoppm places the mask glyphs a pixel apart; mutool
                   // smooths their edges.
                   0.21,
                   0.095});
  // Thousandths of text space: "a" sets its own colours (d0), "b" takes
  // the text colour; a second, larger and skewed line.
  cases.push_back(
      {"Type3VectorGlyphs",
       "0 0.5 0 rg BT /F1 24 Tf 5 60 Td (abba) Tj 1 0 0.3 1 5 10 Tm /F1 40 Tf (ba) Tj ET",
       "<< /Font << /F1 5 0 R >> >>",
       {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 "
        "0] /Widths [900 900] " +
            type3_procs + " >>",
        Stream("900 0 d0 1 0 0 rg 100 100 700 700 re f 0 0 1 RG 60 w 200 200 m 700 600 l S"),
        Stream("900 0 0 0 800 800 d1 0 0 m 800 0 l 400 800 l h 200 100 m 400 500 l 600 100 l h "
               "f*"),
        image_mask},
       // pdftoppm snaps the filled squares' edges to whole pixels.
       0.15,
       0.03});
  return cases;
}

void PrintTo(const fixture_case& c, std::ostream* os) { *os << c.name; }

class RenderFixture : public testing::TestWithParam<fixture_case> {};

TEST_P(RenderFixture, AgreesWithOracles) {
  const fixture_case& c = GetParam();
  pdfopen::context_scope scope;
  const std::string data = OnePage(c.content, c.resources, c.more, 100, c.page_extra);
  const std::string path = vxtest::ScratchDir() + "/" + c.name + ".pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, 72);
  ASSERT_TRUE(ours.bitmap);
  EXPECT_EQ(ours.incomplete, 0);
  if (getenv("VX_RENDER_KEEP")) {
    // Keeps the files for a look: VX_RENDER_KEEP=folder.
    std::string keep = std::string(getenv("VX_RENDER_KEEP")) + "/" + c.name;
    vxtest::WriteFile(keep + ".pdf", data);
    std::unique_ptr<vxi_stream_writer> png(
        vxi_stream_writer::CreateFileStreamWriter((keep + "-test.png").c_str()));
    std::unique_ptr<vxi_image_encoder> encoder(VX_CreateImageEncoder(VX_IMAGE_PNG));
    if (png && encoder) encoder->Encode(ours.bitmap.get(), png.get());
  }
  const uint64_t hash = rendertest::PixelHash(*ours.bitmap);
  auto known = Hashes().find(c.name);
  EXPECT_TRUE(known != Hashes().end() && known->second == hash)
      << "our pixels changed; if that is meant, the line of render_fixture_hashes.inc is\n"
      << "{\"" << c.name << "\", 0x" << std::hex << hash << "ull},";
  const struct {
    const char* tool;
    double limit;
  } oracles[] = {{"pdftoppm", c.pdftoppm_limit}, {"mutool", c.mutool_limit}};
  for (const auto& oracle : oracles) {
    SCOPED_TRACE(oracle.tool);
    VX_REQUIRE_TOOL(oracle.tool);
    std::unique_ptr<vx_dib> theirs = rendertest::OracleRender(oracle.tool, path, 1, 72);
    ASSERT_TRUE(theirs);
    const double share = rendertest::InkDiffShare(*ours.bitmap, *theirs);
    RecordProperty(oracle.tool, std::to_string(share));
    printf("[ figures  ] %s %s %.4f\n", c.name.c_str(), oracle.tool, share);
    if (oracle.limit >= 0) {
      EXPECT_LE(share, oracle.limit) << c.name << " against " << oracle.tool;
    }
  }
}

// Under a knockout page group each shape meets the paper only: where it
// covers, what was drawn before is gone, and blend modes have nothing to
// blend with. Without the group the shapes composite over each other.
TEST(PageKnockout, ElementsMeetPaperOnly) {
  struct probe {
    int x, y;              // pixel, from the top left
    uint32_t knockout;     // under /K true
    uint32_t over_others;  // without a knockout group
  };
  const probe probes[] = {
      {20, 20, 0x3399E6, 0x3399E6},  // the page colour alone
      {30, 30, 0x8080FF, 0x194CF2},  // blue at half over paper / over the page colour
      {50, 40, 0x4DDB4D, 0x161F36},  // green at 0.7 over paper / multiplied over the rest
      {10, 10, 0xFF66FF, 0xAD99F5},  // magenta at 0.6 over paper / screened over the page colour
  };
  const struct {
    const char* name;
    std::string page_extra;
    bool progressive;
    bool knockout;
  } cases[] = {
      {"knockout", "/Group << /S /Transparency /K true >>", false, true},
      {"knockout, progressive", "/Group << /S /Transparency /K true >>", true, true},
      {"group without knockout", "/Group << /S /Transparency >>", false, false},
      {"no group", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdfopen::context_scope scope;
    pdfopen::opened file(
        OnePage(kPageKnockoutContent, kPageKnockoutResources, {}, 100, c.page_extra));
    ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
    rendertest::always_pause pause;
    rendertest::render_result ours =
        rendertest::RenderPage(file.doc(), 0, 72, c.progressive, c.progressive ? &pause : nullptr);
    ASSERT_TRUE(ours.bitmap);
    EXPECT_EQ(ours.incomplete, 0);
    for (const probe& p : probes) {
      SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
      const uint32_t want = c.knockout ? p.knockout : p.over_others;
      const uint32_t got = rendertest::Rgb(*ours.bitmap, p.x, p.y);
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR((int)(got >> shift & 0xFF), (int)(want >> shift & 0xFF), 3)
            << std::hex << got << " for " << want;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Features, RenderFixture, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<fixture_case>& info) {
                           return info.param.name;
                         });

}  // namespace

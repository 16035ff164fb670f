// Normal appearances of text fields, combo boxes and list boxes written
// from their values, checked as stream text and stream dictionaries.
#include <gtest/gtest.h>
#include <json/json.h>

#include <math.h>

#include <sstream>
#include <string>
#include <vector>

#include "ap_fixture.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_vt_apgenerator.h"
#include "pdf_test_util.h"
#include "render/render_test_util.h"
#include "test_support.h"

namespace {

using apfix::widget_doc;
using apfix::WidgetDoc;

// The line ends are dropped, and a final newline adds no empty entry, so expected lists can stop
// at the last operator. Empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Td lines carry layout positions; the tests that fix the operators mask
// their numbers.
std::vector<std::string> MaskTd(const std::string& text) {
  std::vector<std::string> out = Lines(text);
  for (std::string& l : out) {
    // Turns a line such as "1.000000 5.700000 Td" into "* Td". The line count and the place of
    // each operator stay, so whole streams can be compared without fixing font metrics.
    if (l.size() > 3 && l.compare(l.size() - 3, 3, " Td") == 0) l = "* Td";
  }
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Written form, without the writer's blank after "[".
std::string Show(pdf_object* obj) {
  // A missing entry becomes ordinary text, so tables can expect "(none)" for an absent key instead
  // of testing for null first.
  if (!obj) return "(none)";
  std::string text = pdftest::Write(obj);
  // The search resumes at the same bracket after each erase, so several blanks behind one "[" go
  // too: "[ 0 0 100 20]" becomes "[0 0 100 20]".
  for (size_t at = text.find("[ "); at != std::string::npos; at = text.find("[ ", at))
    text.erase(at + 1, 1);
  return text;
}

TEST(APWidget, TextValueUnderItsDA) {
  widget_doc d(WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 100 20] /V (Hi) >>"));
  ASSERT_EQ(d.Generate(), 1);
  // The widget has no DA, so font, size and colour come from the form's. The colour is written
  // before the position and the font after it, and no clip appears because the text fits.
  std::vector<std::string> expected = {"/Tx BMC", "q",  "BT", "0 g", "* Td", "/Helv 12.000000 Tf",
                                       "(Hi) Tj", "ET", "Q",  "EMC"};
  EXPECT_EQ(MaskTd(d.AP()), expected) << d.AP();
  // A single line sits on the text box's left edge, centred vertically.
  float x = 0, y = 0;
  // Entry 4 is the Td line in the order checked above.
  std::string td = Lines(d.AP())[4];
  ASSERT_EQ(sscanf(td.c_str(), "%f %f Td", &x, &y), 2);
  // The text box begins 1 unit inside the widget, the default border width, even though no border
  // is drawn here. The baseline depends on font metrics, so y gets a range only.
  EXPECT_NEAR(x, 1, 0.01);
  EXPECT_GT(y, 4);
  EXPECT_LT(y, 10);
  pdf_dictionary* dict = apfix::NormalAP(d.widget())->GetDict();
  EXPECT_EQ(Show(dict->GetElementValue("BBox")), "[0 0 100 20]");
  EXPECT_EQ(Show(dict->GetElementValue("Matrix")), "[1 0 0 1 0 0]");
  // Length can be compared with the readable text because the stream is stored without a filter,
  // which the next check confirms.
  EXPECT_EQ(dict->GetInteger("Length"), (int)d.AP().size());
  EXPECT_FALSE(dict->KeyExist("Filter"));
  pdf_dictionary* res = dict->GetDict("Resources");
  ASSERT_NE(res, nullptr);
  ASSERT_NE(res->GetDict("Font"), nullptr);
  // Pointer equality: the stream's resources lead to the document's own font object 5 and not to a
  // copy of it.
  EXPECT_EQ(res->GetDict("Font")->GetDict("Helv"), d.doc()->GetIndirectObject(5));
}

TEST(APWidget, RotationMatrixAndBox) {
  struct rotation_case {
    const char* r;
    const char* matrix;
    const char* bbox;
  } cases[] = {
      {"0", "[1 0 0 1 0 0]", "[0 0 100 20]"},
      {"90", "[0 1 -1 0 100 0]", "[0 0 20 100]"},
      {"180", "[-1 0 0 -1 100 20]", "[0 0 100 20]"},
      {"270", "[0 -1 1 0 0 20]", "[0 0 20 100]"},
      // Normalised to 0..359, as viewers and scripts read it.
      {"-90", "[0 -1 1 0 0 20]", "[0 0 20 100]"},
      {"450", "[0 1 -1 0 100 0]", "[0 0 20 100]"},
      {"-270.0", "[0 1 -1 0 100 0]", "[0 0 20 100]"},
      // No quarter turn: unrotated, never an empty box.
      {"45", "[1 0 0 1 0 0]", "[0 0 100 20]"},
      {"90.5", "[1 0 0 1 0 0]", "[0 0 100 20]"},
      {"1e30", "[1 0 0 1 0 0]", "[0 0 100 20]"},
      {"99999999999999999999999999999999999999999", "[1 0 0 1 0 0]", "[0 0 100 20]"},
      {"/Ninety", "[1 0 0 1 0 0]", "[0 0 100 20]"},
  };
  for (const rotation_case& c : cases) {
    SCOPED_TRACE(c.r);
    // The Rect does not start at the origin, so the expected boxes also show that BBox uses only
    // its size, 100 by 20. R is pasted in as raw text, which lets rows pass names and overflowing
    // numbers.
    widget_doc d(WidgetDoc(std::string("<< /Subtype /Widget /FT /Tx /Rect [10 10 110 30] /V (x) "
                                       "/MK << /R ") +
                           c.r + " >> >>"));
    ASSERT_EQ(d.Generate(), 1);
    pdf_dictionary* dict = apfix::NormalAP(d.widget())->GetDict();
    // The matrix has to bring the turned box back onto the widget. At 90 the box is 20 by 100 and
    // (x, y) goes to (100 - y, x), so the corner (20, 100) lands on (0, 20). Out of range turns
    // are brought in first: 450 - 360 = 90 and -90 + 360 = 270.
    EXPECT_EQ(Show(dict->GetElementValue("Matrix")), c.matrix);
    EXPECT_EQ(Show(dict->GetElementValue("BBox")), c.bbox);
  }
}

TEST(APWidget, BackgroundAndBorders) {
  struct border_case {
    const char* entries;
    // A solid border is two rectangles filled by the even-odd rule, which leaves a ring 1 wide.
    // Dashed and underline borders are stroked, so their path runs half a width inside: 0.5 for
    // width 1, and y = 1 for width 2. A colour array with two components is no colour and draws
    // nothing.
    std::vector<std::string> expected;  // lines before the text block
  } cases[] = {
      {"", {}},
      {"/MK << /BC [0] >>",
       {"q", "0 g", "0 0 100.000000 20.000000 re", "1.000000 1.000000 98.000000 18.000000 re", "f*",
        "Q"}},
      {"/MK << /BG [1 1 0] >>",
       {"q", "1.000000 1.000000 0 rg", "0 0 100.000000 20.000000 re f", "Q"}},
      {"/MK << /BC [0 1] >>", {}},
      {"/MK << /BC [0] >> /BS << /S /D >>",
       {"q", "0 G", "1.000000 w [3] 0 d", "0.500000 0.500000 m", "0.500000 19.500000 l",
        "99.500000 19.500000 l", "99.500000 0.500000 l", "0.500000 0.500000 l S", "Q"}},
      {"/MK << /BC [0] >> /BS << /S /U /W 2 >>",
       {"q", "0 G", "2.000000 w", "0 1.000000 m", "100.000000 1.000000 l S", "Q"}},
      {"/MK << /BC [0] >> /BS << /W 0 >>", {}},
  };
  for (const border_case& c : cases) {
    SCOPED_TRACE(c.entries);
    // Each row keeps a value, so that the stream has a text block to mark where the border part
    // ends.
    widget_doc d(WidgetDoc(std::string("<< /Subtype /Widget /FT /Tx /Rect [0 0 100 20] /V (x) ") +
                           c.entries + " >>"));
    ASSERT_EQ(d.Generate(), 1);
    std::vector<std::string> lines = Lines(d.AP());
    // Without a text block this is the end of the list, and the whole stream would be compared
    // with the expected border lines.
    auto tx = std::find(lines.begin(), lines.end(), "/Tx BMC");
    EXPECT_EQ(std::vector<std::string>(lines.begin(), tx), c.expected) << d.AP();
  }
}

// Beveled and inset borders take twice the width and push the text in by it.
TEST(APWidget, BeveledBorderDoubledWidth) {
  // Width 1 counts twice here: a plain ring from 0 to 1, then the bevel from 1 to 2. The text box
  // therefore starts at 2 and its top is at 20 - 2 = 18.
  widget_doc d(
      WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 100 20] /V (x) /MK << /BC [0] >> "
                "/BS << /S /B /W 1 >> /Ff 4096 >>"));
  ASSERT_EQ(d.Generate(), 1);
  std::string ap = d.AP();
  EXPECT_NE(ap.find("0 0 100.000000 20.000000 re\n1.000000 1.000000 98.000000 18.000000 re f*\n"),
            std::string::npos)
      << ap;
  // The white part of the bevel starts at the lower left corner inside the ring and the grey part
  // at the upper right one. This order of shades makes the box look raised.
  EXPECT_NE(ap.find("1.000000 g\n1.000000 1.000000 m\n"), std::string::npos);
  EXPECT_NE(ap.find("0.500000 g\n99.000000 19.000000 m\n"), std::string::npos);
  // A multi-line field starts at the text box's top-left corner: x = 2.
  float x = 0, y = 0;
  size_t td = ap.find(" Td");
  ASSERT_NE(td, std::string::npos);
  // Steps back to the start of the Td line to read its two numbers. The border lines before it
  // vary in number, so a fixed line index would not do.
  size_t start = ap.rfind('\n', td) + 1;
  ASSERT_EQ(sscanf(ap.c_str() + start, "%f %f Td", &x, &y), 2);
  EXPECT_NEAR(x, 2, 0.01);
  EXPECT_LT(y, 18);
}

TEST(APWidget, TextFieldFlags) {
  struct flag_case {
    const char* name;
    const char* entries;
    const char* da;
    const char* present;
    // Must not be null, as it goes straight into a string search. Rows with nothing to rule out
    // use "(none)", which their streams do not contain.
    const char* absent;
    // How many strings are drawn. A comb field draws one per character, so "abc" gives 3, or 2
    // when MaxLen is 2. A wrapped field draws one per line, and plain text draws one in total.
    int tj;
  } cases[] = {
      {"password shows asterisks", "/Ff 8192 /V (secret)", "/Helv 12 Tf 0 g", "(******) Tj",
       "secret", 1},
      {"comb: one Tj per cell", "/Ff 16777216 /MaxLen 5 /V (abc)", "/Helv 12 Tf 0 g", "(b) Tj",
       "(abc)", 3},
      {"comb cuts at MaxLen", "/Ff 16777216 /MaxLen 2 /V (abc)", "/Helv 12 Tf 0 g", "(a) Tj", "(c)",
       2},
      {"MaxLen limits plain text", "/MaxLen 2 /V (abc)", "/Helv 12 Tf 0 g", "(ab) Tj", "(abc)", 1},
      {"automatic size", "/V (auto)", "/Helv 0 Tf 0 g", "(auto) Tj", "/Helv 0 Tf", 1},
      {"text colour from DA", "/V (red)", "/Helv 12 Tf 1 0 0 rg", "BT\n1.000000 0 0 rg\n", " g\n",
       1},
      {"no fill colour in DA", "/V (plain)", "/Helv 12 Tf", "BT\n", " g\n", 1},
      {"fits: no clip", "/V (short)", "/Helv 12 Tf 0 g", "(short) Tj", "W\nn\n", 1},
      {"too wide: clipped", "/V (a value far too long for a box that is only this wide)",
       "/Helv 12 Tf 0 g", "1.000000 1.000000 98.000000 18.000000 re\nW\nn\n", "(none)", 1},
      {"multi-line wraps into lines", "/Ff 4096 /V (one two three four five six seven)",
       "/Helv 12 Tf 0 g", "Tj", "(none)", 2},
  };
  for (const flag_case& c : cases) {
    SCOPED_TRACE(c.name);
    // DA sits on the widget itself, so each row chooses its own font size and colour. Size 0 asks
    // for an automatic size, which has to appear as a computed number and not as 0.
    widget_doc d(WidgetDoc(std::string("<< /Subtype /Widget /FT /Tx /Rect [0 0 100 20] /DA (") +
                           c.da + ") " + c.entries + " >>"));
    ASSERT_EQ(d.Generate(), 1);
    std::string ap = d.AP();
    EXPECT_NE(ap.find(c.present), std::string::npos) << ap;
    EXPECT_EQ(ap.find(c.absent), std::string::npos) << ap;
    EXPECT_EQ(Count(ap, " Tj\n"), c.tj) << ap;
  }
}

TEST(APWidget, EmptyValueWritesNoTextBlock) {
  widget_doc d(WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 100 20] /MK << /BG [1] >> >>"));
  // An empty value is still a success: the background is written, and the stream replaces whatever
  // the widget showed. Only the marked text block is left out.
  ASSERT_EQ(d.Generate(), 1);
  EXPECT_EQ(d.AP(), "q\n1.000000 g\n0 0 100.000000 20.000000 re f\nQ\n");
}

TEST(APWidget, ComboBoxButtonAndArrow) {
  widget_doc d(
      WidgetDoc("<< /Subtype /Widget /FT /Ch /Ff 131072 /Rect [0 0 100 20] /V (Pick) "
                "/Opt [(Pick) (Other)] >>"));
  ASSERT_EQ(d.Generate(), 1);
  std::vector<std::string> lines = MaskTd(d.AP());
  // The box inside the border runs from 1 to 99. The button takes the last 13, from 86 to 99,
  // which leaves 98 - 13 = 85 for the text clip. That clip is written even though "Pick" fits,
  // unlike in a text field. The arrow is centred on the button at (92.5, 10), 6 wide and 3 high.
  std::vector<std::string> expected = {
      "/Tx BMC", "q", "1.000000 1.000000 85.000000 18.000000 re", "W", "n", "BT", "0 g", "* Td",
      "/Helv 12.000000 Tf", "(Pick) Tj", "ET", "Q", "EMC",
      // The button: face, beveled ring, arrow.
      "q", "0.862745 0.862745 0.862745 rg", "86.000000 1.000000 13.000000 18.000000 re f", "Q", "q",
      "1.000000 g", "87.000000 2.000000 m", "87.000000 18.000000 l", "98.000000 18.000000 l",
      "97.000000 17.000000 l", "88.000000 17.000000 l", "88.000000 3.000000 l f", "0.500000 g",
      "98.000000 18.000000 m", "98.000000 2.000000 l", "87.000000 2.000000 l",
      "88.000000 3.000000 l", "97.000000 3.000000 l", "97.000000 17.000000 l f", "0 g",
      "86.000000 1.000000 13.000000 18.000000 re", "87.000000 2.000000 11.000000 16.000000 re f*",
      "Q", "q", " 0 g", "89.500000 11.500000 m", "95.500000 11.500000 l", "92.500000 8.500000 l",
      "89.500000 11.500000 l f", "Q"};
  EXPECT_EQ(lines, expected) << d.AP();
}

TEST(APWidget, ComboBoxTooSmallForTheArrow) {
  // Height 7 leaves 5 inside the border, too low for the arrow. There is no value either, so the
  // stream holds the button alone.
  widget_doc d(WidgetDoc("<< /Subtype /Widget /FT /Ch /Ff 131072 /Rect [0 0 100 7] >>"));
  ASSERT_EQ(d.Generate(), 1);
  EXPECT_EQ(d.AP().find("l f\nQ\n"), d.AP().rfind("l f\nQ\n")) << d.AP();
  // The leading blank singles out the arrow's colour line. The button's ring also writes "0 g",
  // but at the start of a line, where this search does not match.
  EXPECT_EQ(d.AP().find(" 0 g\n"), std::string::npos) << d.AP();
}

TEST(APWidget, ListBoxOptionsAndSelection) {
  struct list_case {
    const char* name;
    const char* entries;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
    // Selected items that are drawn, counted by their highlight colour. The items come from I,
    // whose indexes start at 0, so [1] marks "Two" and [0 2] marks the outer pair.
    int highlighted;
  } cases[] = {
      {"display texts",
       "/Opt [[(a) (Apple)] [(b) (Banana)] (Cherry)]",
       {"(Apple) Tj", "(Banana) Tj", "(Cherry) Tj"},
       {"(a) Tj"},
       0},
      {"selected in the selection colours",
       "/Opt [(One) (Two) (Three)] /I [1]",
       {"0 0.200000 0.443137 rg", "BT\n1.000000 g\n", "(Two) Tj"},
       {},
       1},
      {"multiple selection",
       "/Ff 2097152 /Opt [(One) (Two) (Three)] /I [0 2]",
       {"(One) Tj", "(Three) Tj"},
       {},
       2},
      {"from the top index", "/Opt [(One) (Two) (Three)] /TI 1", {"(Two) Tj"}, {"(One) Tj"}, 0},
      {"top index at the end shows nothing", "/Opt [(One) (Two)] /TI 2", {}, {"Tj", "/Tx BMC"}, 0},
      {"only what fits", "/Opt [(1) (2) (3) (4) (5) (6) (7) (8)]", {"(1) Tj"}, {"(8) Tj"}, 0},
      {"a pair without display text is skipped", "/Opt [[(x)] (Kept)]", {"(Kept) Tj"}, {}, 0},
      {"automatic size lists at 12",
       "/Opt [(One)] /DA (/Helv 0 Tf 0 g)",
       {"/Helv 12.000000 Tf"},
       {},
       0},
  };
  for (const list_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The box is 40 high, 38 inside the border. At 12 points that holds the first few options but
    // not eight, which the "only what fits" row relies on.
    widget_doc d(WidgetDoc(std::string("<< /Subtype /Widget /FT /Ch /Rect [0 0 100 40] ") +
                           c.entries + " >>"));
    ASSERT_EQ(d.Generate(), 1);
    std::string ap = d.AP();
    // An option given as a pair shows its second string, so "Apple" is drawn and the export value
    // "a" is not. TI skips that many options from the front; with TI equal to the option count no
    // text block is written at all.
    for (const std::string& s : c.shown)
      EXPECT_NE(ap.find(s), std::string::npos) << s << "\n" << ap;
    for (const std::string& s : c.hidden)
      EXPECT_EQ(ap.find(s), std::string::npos) << s << "\n" << ap;
    EXPECT_EQ(Count(ap, "0 0.200000 0.443137 rg"), c.highlighted) << ap;
    if (!c.shown.empty()) {
      // A search from the end limited to position 0 is a test for a prefix. The clip is the whole
      // inner box, with no room taken for a button as in a combo box.
      EXPECT_EQ(ap.rfind("/Tx BMC\nq\n1.000000 1.000000 98.000000 38.000000 re\nW\nn\n", 0), 0u)
          << ap;
    }
  }
}

TEST(APWidget, ButtonsAndOthersAreLeftAlone) {
  struct other_case {
    const char* name;
    std::string doc;
    int result;
    // Written form of AS on the kid afterwards. The kid never has one in the input, so a name here
    // was taken from the parent.
    const char* as;
  } cases[] = {
      {"check box takes its parent's AS",
       WidgetDoc("<< /FT /Btn /Kids [6 0 R] /AS /Yes /V /Yes >>",
                 {"<< /Subtype /Widget /Parent 4 0 R "
                  "/Rect [0 0 10 10] >>"}),
       0, "/Yes"},
      {"push button",
       WidgetDoc("<< /FT /Btn /Ff 65536 /Kids [6 0 R] /AS /Yes >>",
                 {"<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 10 10] >>"}),
       0, "(none)"},
      {"signature",
       WidgetDoc("<< /FT /Sig /Kids [6 0 R] >>",
                 {"<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 10 10] >>"}),
       0, "(none)"},
      {"not a widget",
       WidgetDoc("<< /FT /Tx /Kids [6 0 R] >>",
                 {"<< /Subtype /Square /Parent 4 0 R /Rect [0 0 10 10] >>"}),
       0, "(none)"},
  };
  for (const other_case& c : cases) {
    SCOPED_TRACE(c.name);
    widget_doc d(c.doc);
    // Object 4 is the parent field and 6 the kid, so type and flags have to be found through
    // Parent. The check box row returns 0 although its AS changes: the result reports a written
    // appearance, not any change.
    EXPECT_EQ(d.Generate(6), c.result);
    EXPECT_EQ(Show(d.widget(6)->GetElementValue("AS")), c.as);
    EXPECT_EQ(d.widget(6)->GetDict("AP"), nullptr);
  }
}

// What generation needs: a form, a DA, a font; otherwise nothing changes.
TEST(APWidget, RefusedWithoutFormDAOrFont) {
  struct refused_case {
    const char* name;
    std::string doc;
    // 1 when an appearance is written. An own DR without a Font dictionary is refused even though
    // the form's DR has the font, while an own DR with an empty Font dictionary lets the form's
    // font be used.
    int result;
  } cases[] = {
      {"no DA anywhere",
       WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 9 9] /V (x) >>", {}, apfix::HelvDR()), 0},
      {"DA without a font",
       WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 9 9] /V (x) >>", {},
                 "/DA (0 g) " + apfix::HelvDR()),
       0},
      {"no DR",
       WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 9 9] /V (x) >>", {},
                 "/DA (/Helv 12 Tf 0 g)"),
       0},
      {"DR without Font",
       WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 9 9] /V (x) >>", {},
                 "/DA (/Helv 12 Tf 0 g) /DR << >>"),
       0},
      {"own DR without Font",
       WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 9 9] /V (x) /DR << >> >>"), 0},
      {"own DR falls back to the form's",
       WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 9 9] /V (x) /DR << /Font << >> >> >>"), 1},
      {"widget DA wins",
       WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 9 9] /V (x) /DA (/Helv 9 Tf) >>", {},
                 apfix::HelvDR()),
       1},
      {"huge Rect", WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 1000000000000 20] /V (x) >>"),
       0},
      {"non-finite Rect",
       WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 "
                 "99999999999999999999999999999999999999999999 20] /V (x) >>"),
       0},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    widget_doc d(c.doc);
    EXPECT_EQ(d.Generate(), c.result);
    // Ties the result to the document: a refused widget must not be left with a half-made AP
    // dictionary.
    EXPECT_EQ(d.widget()->GetDict("AP") != nullptr, c.result == 1);
  }
  // This catalog has no AcroForm. The widget brings its own DA, so that a missing DA cannot be the
  // reason for the refusal. A null widget is refused in the same way.
  pdfopen::context_scope ctx;
  pdfopen::opened bare(
      pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Count 0 /Kids [] >>",
                         "<< /Subtype /Widget /FT /Tx /Rect [0 0 9 9] /DA (/Helv 12 Tf) >>"})
          .data);
  EXPECT_EQ(PDF_GenerateAP(bare.doc(), nullptr, bare.doc()->GetIndirectObject(3)->GetDict()), 0);
  EXPECT_EQ(PDF_GenerateAP(bare.doc(), nullptr, nullptr), 0);
}

// A DA font nobody listed gets a Helvetica entry in the form's DR.
TEST(APWidget, MissingFontMadeAsHelvetica) {
  widget_doc d(
      WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 100 20] /V (x) /DA (/F9 10 Tf) >>"));
  ASSERT_EQ(d.Generate(), 1);
  // The new entry is looked for in the form's DR, not in the widget, so later widgets naming F9
  // can find it there. The stream keeps the name and size from DA; only the font behind the name
  // is made up.
  pdf_dictionary* fonts = d.doc()->GetRoot()->GetDict("AcroForm")->GetDict("DR")->GetDict("Font");
  pdf_dictionary* made = fonts->GetDict("F9");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(pdftest::Str(made->GetString("BaseFont")), "Helvetica");
  EXPECT_EQ(pdftest::Str(made->GetString("Encoding")), "WinAnsiEncoding");
  EXPECT_NE(d.AP().find("/F9 10.000000 Tf"), std::string::npos) << d.AP();
}

// Two widgets sharing one N stream: generating one gives it its own stream
// and leaves the other's alone, whether the form is given or not.
TEST(APWidget, SharedStreamNeverRewrittenInPlace) {
  std::string shared = "<< /Length 3 /BBox [0 0 10 10] >>\nstream\n0 g\nendstream";
  // The first widget is object 4, the shared stream 6 and the second widget 7. Both N entries
  // refer to 6, which is what makes it shared.
  std::string doc = WidgetDoc(
      "<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 100 20] /V (first) /AP << /N 6 0 R >> >>",
      {shared, "<< /Subtype /Widget /FT /Tx /T (b) /Rect [0 30 100 50] /AP << /N 6 0 R >> >>"},
      "/DA (/Helv 12 Tf 0 g) " + apfix::HelvDR(), "7 0 R", "7 0 R");
  widget_doc d(doc);
  EXPECT_TRUE(PDF_IsAppearanceShared(&d.form, 6));
  ASSERT_EQ(d.Generate(4), 1);
  pdf_stream* first = apfix::NormalAP(d.widget(4));
  // Writing into stream 6 would have changed the other widget's look as well. The first widget
  // therefore moves to a new object, and stream 6 keeps its old bytes for widget 7.
  EXPECT_NE(first->GetObjNum(), 6u);
  EXPECT_EQ(apfix::NormalAP(d.widget(7))->GetObjNum(), 6u);
  EXPECT_EQ(apfix::Data(apfix::NormalAP(d.widget(7))), "0 g");
  // Now only widget 7 uses stream 6: it is rewritten in place.
  EXPECT_FALSE(PDF_IsAppearanceShared(&d.form, 6));
  // The second widget has no value, yet generation still counts as done. Reusing number 6 shows
  // that a stream with one user left is not replaced by another new object.
  ASSERT_EQ(d.Generate(7), 1);
  EXPECT_EQ(apfix::NormalAP(d.widget(7))->GetObjNum(), 6u);
  // A second pass over the first widget keeps its own stream.
  uint32_t own = first->GetObjNum();
  // Repeated generation must not add a stream each time, or a document would grow with every
  // refresh.
  ASSERT_EQ(d.Generate(4), 1);
  EXPECT_EQ(apfix::NormalAP(d.widget(4))->GetObjNum(), own);
}

// Entries of one widget's own AP count too (N and D the same stream).
TEST(APWidget, SharingCountsEveryEntry) {
  std::string shared = "<< /Length 3 >>\nstream\n0 g\nendstream";
  // The second reference to 6 sits one level down, in a state dictionary under D, so the count has
  // to look into those as well as at direct streams.
  widget_doc d(
      WidgetDoc("<< /Subtype /Widget /FT /Tx /T (w) /Rect [0 0 100 20] /AP << /N 6 0 R /D << /On 6 "
                "0 R >> >> >>",
                {shared}));
  EXPECT_TRUE(PDF_IsAppearanceShared(&d.form, 6));
  // Object 5 is the font, which no AP entry refers to. Without a form there is nothing to count,
  // and the answer is false.
  EXPECT_FALSE(PDF_IsAppearanceShared(&d.form, 5));
  EXPECT_FALSE(PDF_IsAppearanceShared(nullptr, 6));
  ASSERT_EQ(d.Generate(), 1);
  // N gets a stream of its own here although a single widget is involved; writing into 6 would
  // have changed the D face too.
  EXPECT_NE(apfix::NormalAP(d.widget())->GetObjNum(), 6u);
}

// The user's "checked" mark colours the background.
TEST(APWidget, UserCheckedBackground) {
  // MD5 of "f" as the FieldStates key.
  std::string info_key = "8fa14cdd754f91cc6554c9e71929cce7";
  // Written out by hand because the mark lives in the Info dictionary, object 6, which the trailer
  // below has to name. The widget has a white MK background, so the two possible colours can be
  // told apart.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 12 Tf 0 g) "
      "/DR << /Font << /Helv 5 0 R >> >> >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
      "<< /Subtype /Widget /FT /Tx /T (f) /Rect [0 0 100 20] /V (x) /MK << /BG [1] >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /FieldStates << /" + info_key + " << /Checked true >> >> >>"};
  pdfopen::context_scope ctx;
  pdfopen::built_file built = pdfopen::BuildPdf(bodies, "/Root 1 0 R /Info 6 0 R");
  pdfopen::opened file(built.data);
  pdf_interactive_form form(file.doc());
  pdf_dictionary* widget = file.doc()->GetIndirectObject(4)->GetDict();
  ASSERT_EQ(PDF_GenerateAP(file.doc(), &form, widget), 1);
  // The mark's colour takes the place of MK's white. The check is for a prefix, since the
  // background is the first thing in the stream.
  EXPECT_EQ(apfix::Data(apfix::NormalAP(widget)).rfind("q\n1.000000 0.952941 0.482353 rg\n", 0), 0u)
      << apfix::Data(apfix::NormalAP(widget));
  // Without the form the mark is not known: the widget's own background.
  ASSERT_EQ(PDF_GenerateAP(file.doc(), nullptr, widget), 1);
  EXPECT_EQ(apfix::Data(apfix::NormalAP(widget)).rfind("q\n1.000000 g\n", 0), 0u);
}

// Hostile widgets: bounded work and no crash.
TEST(APWidget, HostileWidgetsStayBounded) {
  std::string many;
  for (int i = 0; i < 5000; i++) many += "(option " + std::to_string(i) + ") ";
  std::string long_value(200000, 'W');
  struct hostile_case {
    const char* name;
    std::string widget;
    // Bodies of the objects from 6 on. The looping row uses them for a chain from 4 to 6 to 7 and
    // back to 6, with FT and V found only on 7.
    std::vector<std::string> more;
  } cases[] = {
      {"thousands of options on a tall list",
       "<< /Subtype /Widget /FT /Ch /Rect [0 0 100 700000] /Opt [" + many + "] /I [1 2 3] >>",
       {}},
      {"a huge value",
       "<< /Subtype /Widget /FT /Tx /Rect [0 0 100 20] /V (" + long_value + ") >>",
       {}},
      {"looping parents",
       "<< /Subtype /Widget /Rect [0 0 100 20] /Parent 6 0 R >>",
       {"<< /Parent 7 0 R >>", "<< /Parent 6 0 R /FT /Tx /V (loop) >>"}},
      {"mistyped entries",
       "<< /Subtype /Widget /FT /Tx /Rect (box) /V 12 /Q /Left /Ff (x) /MaxLen -4 /MK 3 /BS [1] "
       ">>",
       {}},
      {"negative font size and odd MK",
       "<< /Subtype /Widget /FT /Tx /Rect [0 0 50 20] /V (x) "
       "/DA (/Helv -1e38 Tf) /MK << /R (r) /BC 1 /BG [(a)] >> >>",
       {}},
  };
  for (const hostile_case& c : cases) {
    SCOPED_TRACE(c.name);
    widget_doc d(WidgetDoc(c.widget, c.more));
    // The result is ignored because some rows may be refused and others drawn. What counts is that
    // the call returns and that the stream stays under the limit below.
    d.Generate();
    EXPECT_LT(d.AP().size(), 4000000u);
  }
}

// A push button's faces are rebuilt from MK only when the form asks for
// appearances; an icon, or a caption without its font, keeps the old ones.
TEST(APWidget, PushButtonFacesRebuiltWhenTheFormAsksForAppearances) {
  const std::string need = "/NeedAppearances true /DA (/Helv 12 Tf 0 g) " + apfix::HelvDR();
  // Nine bytes that a rebuilt face does not contain, so finding them means the old face was kept.
  const std::string old_face = "<< /Length 9 >>\nstream\n0 0 m 1 1\nendstream";
  struct button_case {
    const char* name;
    std::string mk;
    std::string acroform;
    bool with_down;
    int result;
    std::vector<std::string> normal;  // in N (the old face's "0 0 m 1 1" when kept)
    std::vector<std::string> down;    // in D when the button has one
    std::vector<std::string> absent;  // in neither
    // Null picks one of the two usual dictionaries by with_down. The row where N and D share a
    // stream gives its own, and expects two different faces afterwards.
    const char* ap = nullptr;         // the faces, when not N and D apart
  } cases[] = {
      {"form without NeedAppearances",
       "/MK << /CA (Go) >>",
       "/DA (/Helv 12 Tf 0 g) " + apfix::HelvDR(),
       true,
       0,
       {"0 0 m 1 1"},
       {"0 0 m 1 1"},
       {"(Go)"}},
      {"caption, colours and a pressed face",
       "/MK << /CA (Go) /BC [1 0 0] /BG [1] >>",
       need,
       true,
       1,
       {"(Go) Tj", "1.000000 g\n0 0 60", "1.000000 0 0 rg"},
       {"(Go) Tj", "0.750000 g\n0 0 60"},
       {"0 0 m 1 1"}},
      {"rollover and down captions of their own",
       "/MK << /CA (Go) /AC (Down) >>",
       need,
       true,
       1,
       {"(Go) Tj"},
       {"(Down) Tj"},
       {"0 0 m 1 1"}},
      {"a down face sharing the normal stream gets its own",
       "/MK << /CA (Go) /BG [1] >>",
       need,
       true,
       1,
       {"(Go) Tj", "1.000000 g\n0 0 60"},
       {"(Go) Tj", "0.750000 g\n0 0 60"},
       {"0 0 m 1 1"},
       "/AP << /N 6 0 R /D 6 0 R >>"},
      {"no D face is made", "/MK << /CA (Go) >>", need, false, 1, {"(Go) Tj"}, {}, {"0 0 m 1 1"}},
      {"icon only",
       "/MK << /CA (Go) /TP 1 /BC [0 0 1] >>",
       need,
       true,
       1,
       {"0 0 1.000000 rg"},
       {},
       {"(Go)"}},
      {"an icon keeps the faces",
       "/MK << /CA (Go) /I 7 0 R >>",
       need,
       true,
       0,
       {"0 0 m 1 1"},
       {"0 0 m 1 1"},
       {"(Go)"}},
      {"caption without a font",
       "/MK << /CA (Go) >>",
       "/NeedAppearances true /DA (/Helv 12 Tf 0 g)",
       true,
       0,
       {"0 0 m 1 1"},
       {"0 0 m 1 1"},
       {"(Go)"}},
      {"no caption needs no font",
       "/MK << /BC [0 0 1] >>",
       "/NeedAppearances true",
       true,
       1,
       {"0 0 1.000000 rg"},
       {"0 0 1.000000 rg"},
       {"0 0 m 1 1"}},
  };
  for (const button_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ap = c.ap          ? c.ap
                           : c.with_down ? "/AP << /N 6 0 R /D 8 0 R >>"
                                         : "/AP << /N 6 0 R >>";
    // The three copies of the old face become objects 6, 7 and 8: N is 6, D is 8 and 7 serves as
    // the icon. N and D therefore start apart, and a rebuild of one cannot pass for a rebuild of
    // the other.
    widget_doc d(WidgetDoc(
        "<< /Subtype /Widget /FT /Btn /Ff 65536 /Rect [0 0 60 20] " + ap + " " + c.mk + " >>",
        {old_face, old_face, old_face}, c.acroform));
    EXPECT_EQ(d.Generate(), c.result);
    const std::string normal = d.AP();
    pdf_dictionary* dict = d.widget()->GetDict("AP");
    // A missing AP or D reads as "(none)", which the check at the end of the loop uses to show
    // that no D face was added.
    const std::string down = apfix::Data(dict ? dict->GetStream("D") : nullptr);
    for (const std::string& s : c.normal)
      EXPECT_NE(normal.find(s), std::string::npos) << s << "\n" << normal;
    // The pressed face is darker than the normal one: background 1 becomes 0.75. It shows AC when
    // there is one and falls back to CA otherwise.
    for (const std::string& s : c.down)
      EXPECT_NE(down.find(s), std::string::npos) << s << "\n" << down;
    // Tested in both faces, so a rebuild that replaced one and left the old stream in the other
    // fails here.
    for (const std::string& s : c.absent) {
      EXPECT_EQ(normal.find(s), std::string::npos) << s << "\n" << normal;
      EXPECT_EQ(down.find(s), std::string::npos) << s << "\n" << down;
    }
    if (!c.with_down) {
      EXPECT_EQ(down, "(none)");
    }
  }
}

// A single-line value in a box lower than its font's line height: its
// glyphs are centred in the box (the baseline a little above the box's
// bottom), not the whole line, whose lower half the clip would cut.
TEST(APWidget, LowBoxCentresTheGlyphs) {
  widget_doc d(WidgetDoc(
      "<< /Subtype /Widget /FT /Tx /Rect [0 0 80 7.75] /V (Alice) /DA (/Helv 11 Tf 0 g) >>"));
  ASSERT_EQ(d.Generate(), 1);
  const std::string ap = d.AP();
  // The first Td puts the baseline; Helvetica's capitals reach 0.718 em.
  size_t td = ap.find(" Td");
  ASSERT_NE(td, std::string::npos) << ap;
  size_t line = ap.rfind('\n', td);
  float x = 0, y = 0;
  ASSERT_EQ(sscanf(ap.c_str() + line + 1, "%f %f", &x, &y), 2) << ap;
  const float cap = 0.718f * 11;
  // The capitals are 0.718 * 11 = 7.898 high, slightly more than the box, so the centred baseline
  // comes to (7.75 - 7.898) / 2, about -0.07. The tolerance leaves room for rounding in the
  // layout.
  EXPECT_NEAR(y, (7.75f - cap) / 2, 0.3f) << ap;
  // The clip is the whole box, so that the capitals' tops stay.
  EXPECT_NE(ap.find("re\nW\nn\n"), std::string::npos) << ap;
  // Height 7.75 is the full widget. The usual inset of 1 on each side would leave 5.75 and cut the
  // letters at top and bottom.
  EXPECT_NE(ap.find(" 7.750000 re\nW"), std::string::npos) << ap;
}

}  // namespace

// A radio group with no faces, every button Off, in a form that asks for
// appearances: each button gets an on state of its own, so choosing one
// turns only it on and the value tells which; qpdf and pdftoppm read the
// saved file the same way.
TEST(APWidget, RadioGroupWithoutFacesGetsOneOnStatePerButton) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  struct radio_case {
    const char* name;
    const char* opt;
    bool with_form;
    bool choose_first;  // choose before the faces are built
    // Without Opt this is the state name. With Opt it is the option at the chosen button's index,
    // "Pear" for index 1, while V in the file stays "/1".
    const char* value;  // the field's value read back
  } cases[] = {
      {"no Opt", "", true, false, "1"},
      {"Opt", "/Opt [(Apple) (Pear) (Plum)]", true, false, "Pear"},
      {"no Opt, chosen before the faces", "", true, true, "1"},
      {"faces built without the form", "", false, false, "1"},
  };
  for (const radio_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buttons are alike and have no AP, so nothing but their place in the group can tell them
    // apart. The caption "l" in ZapfDingbats is a filled circle.
    const std::string look =
        "/Type /Annot /Subtype /Widget /Parent 4 0 R /P 3 0 R /AS /Off /F 4 "
        "/MK << /BG [1] /BC [0] /CA (l) >> /DA (/ZaDb 0 Tf 0 g) ";
    // Object 4 is the group and its kids are 6, 7 and 8. Their order in Kids gives the control
    // indexes 0, 1 and 2.
    const std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /NeedAppearances true "
        "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >> >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Annots [6 0 R 7 0 R 8 0 R] >>",
        std::string("<< /FT /Btn /Ff 49152 /T (R) /V /Off /Kids [6 0 R 7 0 R 8 0 R] ") + c.opt +
            " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Rect [20 30 50 60] " + look + ">>",
        "<< /Rect [100 30 130 60] " + look + ">>",
        "<< /Rect [180 30 210 60] " + look + ">>"};
    widget_doc d(pdfopen::BuildPdf(bodies).data);
    pdf_form_control* chosen = d.form.GetControlByDict(d.widget(7));
    ASSERT_TRUE(chosen && chosen->GetField());
    pdf_form_field* field = chosen->GetField();
    const int index = field->GetControlIndex(chosen);
    ASSERT_EQ(index, 1);
    // At this point no button has an on state to name. The choice has to survive the generation
    // below and come out the same as a choice made later.
    if (c.choose_first) {
      ASSERT_TRUE(field->CheckControl(index, TRUE));
    }
    std::vector<std::string> on;
    for (int num : {6, 7, 8}) {
      ASSERT_EQ(PDF_GenerateAP(d.doc(), c.with_form ? &d.form : nullptr, d.widget(num)), 1);
      // N must be a dictionary of states, with Off beside one on state. The loop gathers the names
      // other than Off from the three buttons in order.
      pdf_dictionary* states = d.widget(num)->GetDict("AP")->GetDict("N");
      ASSERT_TRUE(states && states->KeyExist("Off"));
      VX_POSITION pos = states->GetStartPosition();
      while (pos) {
        vx_string key;
        states->GetNextElement(pos, key);
        if (key != "Off") on.push_back(pdftest::Str(key));
      }
    }
    // The on states are named after the control index. If two buttons shared a name, choosing one
    // would turn the other on as well.
    EXPECT_EQ(on, (std::vector<std::string>{"0", "1", "2"}));
    if (!c.choose_first) {
      ASSERT_TRUE(field->CheckControl(index, TRUE));
    }
    EXPECT_EQ(Show(field->GetFieldDict()->GetElementValue("V")), "/1");
    std::vector<std::string> shown;
    for (int num : {6, 7, 8}) shown.push_back(Show(d.widget(num)->GetElementValue("AS")));
    // Checked for both orders of choosing and building, so AS has to match the new state names
    // even when the choice came first.
    EXPECT_EQ(shown, (std::vector<std::string>{"/Off", "/1", "/Off"}));
    for (int i = 0; i < 3; i++) EXPECT_EQ(field->GetControl(i)->IsChecked(), i == 1 ? 1 : 0) << i;
    EXPECT_EQ(pdftest::Str(vx_string::FromUnicode(field->GetCheckValue(FALSE))), c.value);

    const std::string path = vxtest::ScratchDir() + "/radio-on-states.pdf";
    {
      pdf_creator creator(d.doc());
      // The creator lives in its own block and is gone before the tools below open the file.
      ASSERT_TRUE(creator.Create(path.c_str(), 0));
    }
    std::string json;
    ASSERT_EQ(
        vxtest::RunCommand("qpdf --json --json-key=acroform " + vxtest::ShellQuote(path), &json),
        0);
    Json::Value root;
    std::istringstream in(json);
    Json::CharReaderBuilder builder;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    std::vector<std::string> qpdf;
    // Each entry joins the field's value and the widget's state. The value belongs to the group
    // and repeats for each button; the state differs.
    for (const Json::Value& f : root["acroform"]["fields"])
      qpdf.push_back(f["value"].asString() + " " + f["annotation"]["appearancestate"].asString());
    EXPECT_EQ(qpdf, (std::vector<std::string>{"/1 /Off", "/1 /1", "/1 /Off"}));
    // pdftoppm draws the dot in the chosen button only.
    std::unique_ptr<vx_dib> page = rendertest::OracleRender("pdftoppm", path, 1, 72);
    ASSERT_TRUE(page);
    for (int i = 0; i < 3; i++) {
      // At 72 dots per inch one pixel is one unit. The centres are at x = 35, 115 and 195 and at
      // height 45, and image rows count from the top, so y is 100 - 45 = 55. The background is
      // white, so ink there can only be the dot.
      const int x = 35 + 80 * i, y = 100 - 45;
      EXPECT_EQ(rendertest::Inked(rendertest::Rgb(*page, x, y)), i == 1) << i;
    }
  }
}

// Text operators: text objects, positioning, text state, showing with
// kerning, clip texts; glyph origins of fixtures against mutool and
// pdftotext.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "test_support.h"
#include "text_glyphs.h"

namespace {

using pdfopen::BuildPdf;
using pdfopen::opened;

// Courier: every glyph 600 units wide.
const char kCourier[] =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> "
    "/T3 << /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] "
    "/FontBBox [0 0 500 500] /FirstChar 65 /LastChar 65 /Widths [500] "
    "/Encoding << /Differences [65 /a] >> /CharProcs << /a 3 0 R >> >> >> >>";

class TextOperatorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string glyph = "500 0 d0 0 0 500 500 re f";
    m_File.reset(new opened(
        BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>",
                  "<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph +
                      "\nendstream"})
            .data));
    ASSERT_NE(m_File->doc(), nullptr);
  }
  void Run(const std::string& content, const std::string& resources = kCourier) {
    m_Resources.reset(pdftest::Parse(resources, m_File->doc()));
    m_List.reset(new pdf_pageobjects);
    m_Parser.reset(new pdf_stream_content_parser);
    m_Parser->PrepareParse(m_File->doc(), static_cast<pdf_dictionary*>(m_Resources.get()), nullptr,
                           m_List.get(), nullptr, nullptr, nullptr, nullptr, 0);
    m_Parser->Parse((const uint8_t*)content.data(), (uint32_t)content.size(), 0);
  }
  std::vector<pdf_pageobject_text*> Texts() {
    std::vector<pdf_pageobject_text*> out;
    VX_POSITION pos = m_List->GetFirstObjectPosition();
    while (pos) {
      pdf_pageobject* obj = m_List->GetNextObject(pos);
      if (obj->m_Type == PDFPAGE_TEXT) out.push_back(static_cast<pdf_pageobject_text*>(obj));
    }
    return out;
  }
  pdf_all_states* States() { return m_Parser->GetCurStates(); }

  pdfopen::context_scope m_Context;
  std::unique_ptr<opened> m_File;
  std::unique_ptr<pdf_object, pdftest::destroyer> m_Resources;
  std::unique_ptr<pdf_pageobjects> m_List;
  std::unique_ptr<pdf_stream_content_parser> m_Parser;
};

TEST_F(TextOperatorsTest, ObjectsPositionsAndState) {
  const struct {
    const char* content;
    int objects;     // text objects made
    float origin_x;  // of the first object (when any)
    float origin_y;
    float text_x, text_y;  // current position after the content
    float line_y;          // line start y after the content
  } cases[] = {
      // One object at the origin; the position advances by 5 x 600 x 12/1000.
      {"BT /F1 12 Tf (Hello) Tj ET", 1, 0, 0, 36, 0, 0},
      // A kerning before the first segment moves the object 3 units right.
      {"BT /F1 12 Tf [-250 (A)] TJ ET", 1, 3, 0, 3 + 7.2f, 0, 0},
      // Numbers only: x moves by -(100 + 200) x 12/1000 and nothing is made.
      {"BT /F1 12 Tf [100 200] TJ ET", 0, 0, 0, -3.6f, 0, 0},
      // Td moves the line start and the position in text space.
      {"BT /F1 12 Tf 1 0 0 1 50 700 Tm 0 -14 Td (A) Tj ET", 1, 50, 686, 7.2f, -14, -14},
      {"BT 14 TL T* T* ET", 0, 0, 0, 0, -28, -28},
      // TD sets the leading as well.
      {"BT 0 -10 TD T* ET", 0, 0, 0, 0, -20, -20},
      // Rise lifts the object, not the position.
      {"BT /F1 10 Tf 2 Ts (A) Tj ET", 1, 0, 2, 6, 0, 0},
      // ' is T* then Tj; " also sets word and character spacing.
      {"BT /F1 10 Tf 12 TL (A) ' ET", 1, 0, -12, 6, -12, -12},
      {"BT /F1 10 Tf 12 TL 5 1 (A B) \" ET", 1, 0, -12, 18 + 3 + 5, -12, -12},
      // Horizontal scaling stretches advances and kerning alike.
      {"BT /F1 10 Tf 50 Tz (AB) Tj [-1000 (A)] TJ ET", 2, 0, 0, 6 + 5 + 3, 0, 0},
      // A wrong operand count leaves the scaling alone.
      {"BT /F1 10 Tf 100 50 Tz (AB) Tj ET", 1, 0, 0, 12, 0, 0},
      // The CTM places the object, not the text-space position.
      {"2 0 0 2 10 20 cm BT /F1 10 Tf 1 0 0 1 5 5 Tm (A) Tj ET", 1, 20, 30, 6, 0, 0},
      // Without a font nothing is made, but the kerning still applies (at
      // the default size of 1).
      {"BT [-1000 (A)] TJ ET", 0, 0, 0, 1, 0, 0},
      // An unknown font name falls back to the stock Helvetica.
      {"BT /Missing 10 Tf (A) Tj ET", 1, 0, 0, 6.67f, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    Run(c.content);
    std::vector<pdf_pageobject_text*> texts = Texts();
    ASSERT_EQ((int)texts.size(), c.objects);
    if (c.objects) {
      EXPECT_NEAR(texts[0]->GetPosX(), c.origin_x, 1e-3);
      EXPECT_NEAR(texts[0]->GetPosY(), c.origin_y, 1e-3);
    }
    EXPECT_NEAR(States()->m_TextX, c.text_x, 0.01);
    EXPECT_NEAR(States()->m_TextY, c.text_y, 1e-3);
    EXPECT_NEAR(States()->m_TextLineY, c.line_y, 1e-3);
  }
}

TEST_F(TextOperatorsTest, KerningSegments) {
  Run("BT /F1 12 Tf [(A) -500 () 100 (B) (C)] TJ ET");
  std::vector<pdf_pageobject_text*> texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  // A, kerning -400 (the empty string does not close the segment), B, C
  // (two segments with no kerning between them still get an item).
  EXPECT_EQ(texts[0]->CountChars(), 3);
  uint32_t code = 0;
  float kerning = 0;
  texts[0]->GetCharInfo(0, code, kerning);
  EXPECT_EQ(code, (uint32_t)'A');
  EXPECT_FLOAT_EQ(kerning, -400);
  pdf_textobject_item item;
  texts[0]->GetItemInfo(2, &item);
  EXPECT_EQ(item.m_CharCode, (uint32_t)'B');
  EXPECT_NEAR(item.m_OriginX, 7.2f + 4.8f, 1e-3);
  // The kerning of the last segment moves the position after the object.
  Run("2 0 0 2 0 0 cm BT /F1 10 Tf [(A) 500] TJ ET");
  EXPECT_NEAR(States()->m_TextX, 6 - 5, 1e-3);
}

TEST_F(TextOperatorsTest, ModesAndClipTexts) {
  const struct {
    const char* content;
    int mode;         // text state mode after the content
    int clip_texts;   // text slots of the clip path after ET
    bool stroke_ctm;  // the object's text state got the CTM
  } cases[] = {
      {"2 0 0 2 0 0 cm BT /F1 10 Tf 9 Tr (A) Tj ET", 0, 0, false},
      {"2 0 0 2 0 0 cm BT /F1 10 Tf 1 Tr (A) Tj ET", 1, 0, true},
      {"2 0 0 2 0 0 cm BT /F1 10 Tf 3 Tr (A) Tj ET", 3, 0, false},
      // Clipping modes leave a copy that joins the clip path at ET (one
      // group: the copies and a closing slot).
      {"2 0 0 2 0 0 cm BT /F1 10 Tf 7 Tr (A) Tj (B) Tj ET", 7, 3, false},
      {"2 0 0 2 0 0 cm BT /F1 10 Tf 6 Tr (A) Tj ET", 6, 2, true},
      // Back to a mode that does not clip before ET: the copies still clip.
      {"2 0 0 2 0 0 cm BT /F1 10 Tf 7 Tr (A) Tj 0 Tr ET", 0, 2, false},
      // Type 3 text is shown as filled: no copy.
      {"2 0 0 2 0 0 cm BT /T3 10 Tf 7 Tr (A) Tj ET", 7, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    Run(c.content);
    EXPECT_EQ(States()->m_TextState->m_TextMode, c.mode);
    EXPECT_EQ(States()->m_ClipPath.GetTextCount(), c.clip_texts);
    std::vector<pdf_pageobject_text*> texts = Texts();
    ASSERT_FALSE(texts.empty());
    // Every shown text is an object, whatever the mode.
    const float* ctm = texts[0]->m_TextState->m_CTM;
    EXPECT_EQ(ctm[0] == 2 && ctm[3] == 2, c.stroke_ctm);
  }
}

TEST_F(TextOperatorsTest, RenderingMatrix) {
  Run("2 0 0 3 0 0 cm BT 1 0 0 1 0 0 Tm 50 Tz ET");
  const float* m = States()->m_TextState->m_Matrix;  // a, c, b, d
  EXPECT_FLOAT_EQ(m[0], 1);
  EXPECT_FLOAT_EQ(m[3], 3);
  EXPECT_FLOAT_EQ(m[1], 0);
  EXPECT_FLOAT_EQ(m[2], 0);
}

// ------------------------------------------------------------------ outside tools

// A page of text drawn with every positioning and showing operator.
const char kFixtureContent[] =
    "BT /F1 12 Tf 1 0 0 1 40 740 Tm (Plain Tj) Tj 0 -20 Td [(Kern)-500(ed)300(TJ)] TJ\n"
    "0 -20 Td 3 Ts (Risen) Tj 0 Ts ( back) Tj 0 -20 Td 150 Tz (Scaled) Tj [(and)-800(kerned)] TJ\n"
    "100 Tz 16 TL T* (Next) Tj T* (line) Tj (quote) ' 4 1 (double quote) \" ET\n"
    "q BT /F2 11 Tf 40 500 Td 1 Tr (Stroked) Tj 2 Tr ( both) Tj 5 Tr ( clip) Tj 7 Tr ( only)\n"
    "Tj ET Q BT /F2 11 Tf 40 480 Td 2 Tc (Spaced out) Tj 0 Tc 0 -20 Td 6 Tw (word spacing here)\n"
    "Tj ET\n"
    "q 0.8 0.3 -0.3 0.8 300 300 cm BT /F2 14 Tf 0 0 Td (Turned text) Tj ET Q\n";

TEST(TextFixtures, GlyphOriginsAgreeWithTools) {
  pdfopen::context_scope context;
  VX_REQUIRE_TOOL("mutool");
  VX_REQUIRE_TOOL("pdftotext");
  std::string content = kFixtureContent;
  std::string path = vxtest::ScratchDir() + "/text_fixture.pdf";
  ASSERT_TRUE(vxtest::WriteFile(
      path,
      BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
                "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "\nendstream",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                "/Encoding /WinAnsiEncoding >>"})
          .data));
  pdfopen::open_file file(path);
  ASSERT_TRUE(file.ok());
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  page.ParseContent(nullptr);
  std::vector<textglyphs::glyph> ours;
  // mutool leaves out text that only clips, and adds spaces of its own
  // where glyphs stand far apart.
  textglyphs::CollectGlyphs(&page, textglyphs::PageToDevice(page), ours, false);
  bool ok = false;
  std::vector<textglyphs::glyph> theirs = textglyphs::MutoolGlyphs(path, 1, &ok), drawn;
  ASSERT_TRUE(ok);
  ASSERT_FALSE(ours.empty());
  for (const textglyphs::glyph& g : theirs)
    if (g.text != L" ") drawn.push_back(g);
  std::string first;
  EXPECT_EQ(0, textglyphs::CountUnmatched(ours, theirs, 0.5, &first)) << first;
  EXPECT_EQ(0, textglyphs::CountUnmatched(drawn, ours, 0.5, &first)) << first;
  // pdftotext reports every shown text, clipping-only text too.
  std::vector<textglyphs::glyph> all;
  textglyphs::CollectGlyphs(&page, textglyphs::PageToDevice(page), all);
  std::vector<textglyphs::word> words = textglyphs::PdftotextWords(path, 1, &ok);
  ASSERT_TRUE(ok);
  int counted = 0;
  EXPECT_EQ(0, textglyphs::CountWordsWithoutGlyph(words, all, 0.5, &counted, &first)) << first;
  EXPECT_EQ(counted, (int)words.size());
}

}  // namespace

// Text objects: items and kerning, offsets and advances, boxes, words.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pdf/pdf_font.h"
#include "pdf/pdf_textobj.h"
#include "pdf_open_test_util.h"

namespace {

// A font with given widths (thousandths), glyph boxes [0 0 width 700], and
// Unicode equal to the code. As a CID font it reads two bytes per code and
// may write vertically.
class fake_font : public pdf_font {
 public:
  explicit fake_font(bool cid = false, bool vertical = false)
      : pdf_font(cid ? PDFFONT_CIDFONT : PDFFONT_TYPE1), m_bVertical(vertical) {}

  int GlyphFromCharCode(uint32_t code) override { return (int)code; }
  int CountChar(const char* str, int len) const override {
    return m_FontType == PDFFONT_CIDFONT ? len / 2 : len;
  }
  uint32_t GetNextChar(const char* str, int len, int& offset) const override {
    if (m_FontType != PDFFONT_CIDFONT) return pdf_font::GetNextChar(str, len, offset);
    if (offset + 1 >= len) {
      offset = len;
      return 0;
    }
    uint32_t code = (uint8_t)str[offset] << 8 | (uint8_t)str[offset + 1];
    offset += 2;
    return code;
  }
  int GetCharSize(uint32_t) const override { return m_FontType == PDFFONT_CIDFONT ? 2 : 1; }
  float GetCharWidthF(uint32_t code, int) override {
    auto it = m_Widths.find(code);
    return it == m_Widths.end() ? 500.0f : it->second;
  }
  void GetCharBBox(uint32_t code, vx_rect& rect, int) override {
    rect = vx_rect(0, 700, (int)GetCharWidthF(code, 0), 0);
  }
  vx_wstring UnicodeFromCharCode(uint32_t code) const override {
    wchar_t c = (wchar_t)code;
    return vx_wstring(&c, 1);
  }
  VX_BOOL IsVertWriting() const override { return m_bVertical; }

  std::map<uint32_t, float> m_Widths;
  bool m_bVertical;
};

class TextObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Font.m_Widths = {{'A', 600}, {'B', 700}, {'C', 400}, {' ', 250}}; }
  // A text object in the font at the size, with spacing.
  void Prepare(pdf_pageobject_text& text, pdf_font* font, float size, float char_space = 0,
               float word_space = 0, int mode = 0) {
    pdf_text_state_data* state = text.m_TextState.GetModify();
    state->m_pFont = font;
    state->m_FontSize = size;
    state->m_CharSpace = char_space;
    state->m_WordSpace = word_space;
    state->m_TextMode = mode;
  }

  pdfopen::context_scope m_Context;
  fake_font m_Font;
};

TEST_F(TextObjectTest, KerningSegmentsAndAdvance) {
  pdf_pageobject_text text;
  Prepare(text, &m_Font, 10);
  vx_string segments[] = {"AB", "C"};
  float kernings[] = {-500};
  text.SetSegments(segments, kernings, 2);
  ASSERT_EQ(text.CountItems(), 4);
  EXPECT_EQ(text.CountChars(), 3);
  float ax = 0, ay = 1;
  text.CalcPositionData(&ax, &ay, 0.5f, 0);
  EXPECT_FLOAT_EQ(ax, 22 * 0.5f);
  EXPECT_FLOAT_EQ(ay, 0);
  pdf_textobject_item item;
  const struct {
    uint32_t code;
    float x;
  } items[] = {{'A', 0}, {'B', 6}, {PDF_KERNING_CODE, -500}, {'C', 18}};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    text.GetItemInfo(i, &item);
    EXPECT_EQ(item.m_CharCode, items[i].code);
    EXPECT_FLOAT_EQ(item.m_OriginX, items[i].x);
    EXPECT_FLOAT_EQ(item.m_OriginY, 0);
  }
  uint32_t code = 0;
  float kerning = 1;
  text.GetCharInfo(1, code, kerning);
  EXPECT_EQ(code, (uint32_t)'B');
  EXPECT_FLOAT_EQ(kerning, -500);
  text.GetCharInfo(2, code, kerning);
  EXPECT_EQ(code, (uint32_t)'C');
  EXPECT_FLOAT_EQ(kerning, 0);
  // Beyond the characters nothing is written.
  code = 99;
  text.GetCharInfo(3, code, kerning);
  EXPECT_EQ(code, 99u);
  // Box: from 0 to C's end (18 + 4), glyph height 7.
  EXPECT_FLOAT_EQ(text.m_Left, 0);
  EXPECT_FLOAT_EQ(text.m_Right, 22);
  EXPECT_FLOAT_EQ(text.m_Bottom, 0);
  EXPECT_FLOAT_EQ(text.m_Top, 7);
  std::vector<float> pos(6);
  text.CalcCharPos(pos.data());
  EXPECT_EQ(pos, (std::vector<float>{0, 6, 6, 13, 18, 22}));
}

TEST_F(TextObjectTest, SpacingAndAdvance) {
  fake_font cid(true);
  cid.m_Widths = m_Font.m_Widths;
  struct spacing_case {
    const char* name;
    pdf_font* font;
    std::string bytes;
    float char_space, word_space;
    float advance;
  } cases[] = {
      {"word spacing on a simple font's space", &m_Font, "A A", 0, 2, 6 + 2.5f + 2 + 6},
      {"no word spacing on a two-byte space", &cid, std::string("\0A\0 \0A", 6), 0, 2,
       6 + 2.5f + 6},
      {"character spacing after every character", &m_Font, "ABC", 1, 0, 6 + 7 + 4 + 3},
  };
  for (const spacing_case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_pageobject_text text;
    Prepare(text, c.font, 10, c.char_space, c.word_space);
    vx_string segment(c.bytes.data(), (int)c.bytes.size());
    text.SetSegments(&segment, nullptr, 1);
    float ax = 0;
    text.CalcPositionData(&ax, nullptr, 1.0f, 0);
    EXPECT_FLOAT_EQ(ax, c.advance);
  }
}

TEST_F(TextObjectTest, VerticalWriting) {
  fake_font vertical(true, true);
  pdf_pageobject_text text;
  Prepare(text, &vertical, 10);
  vx_string segment(std::string("\0\x41\0\x42", 4).c_str(), 4);
  text.SetSegments(&segment, nullptr, 1);
  float ax = 1, ay = 0;
  text.CalcPositionData(&ax, &ay, 1.0f, 0);
  EXPECT_FLOAT_EQ(ax, 0);
  EXPECT_FLOAT_EQ(ay, -20);  // two vertical widths of -1000 at size 10
  pdf_textobject_item item;
  text.GetItemInfo(1, &item);
  // Offset -10 along y, then moved by the vertical origin (500, 880).
  EXPECT_FLOAT_EQ(item.m_OriginX, -5);
  EXPECT_FLOAT_EQ(item.m_OriginY, -10 - 8.8f);
}

TEST_F(TextObjectTest, SetTextForms) {
  pdf_pageobject_text text;
  Prepare(text, &m_Font, 10);
  text.SetPosition(3, 4);
  text.SetText(vx_string(""));
  EXPECT_EQ(text.CountItems(), 0);
  EXPECT_EQ(text.CountChars(), 0);
  EXPECT_TRUE(text.GetBBox(nullptr) == vx_rect(3, 4, 3, 4));

  uint32_t codes[] = {'A', 'B', 'C'};
  float kernings[] = {0, -200};
  text.SetText(3, codes, kernings);
  ASSERT_EQ(text.CountItems(), 4);
  pdf_textobject_item item;
  text.GetItemInfo(2, &item);
  EXPECT_EQ(item.m_CharCode, PDF_KERNING_CODE);
  EXPECT_FLOAT_EQ(item.m_OriginX, -200);
  text.GetItemInfo(3, &item);
  EXPECT_FLOAT_EQ(item.m_OriginX, 13 + 2);

  // One item is held in place.
  text.SetText(vx_string("A"));
  EXPECT_EQ(text.CountItems(), 1);
  uint32_t code = 0;
  float kerning = 9;
  text.GetCharInfo(5, code, kerning);
  EXPECT_EQ(code, (uint32_t)'A');
  EXPECT_EQ(kerning, 0);
  text.SetEmpty();
  EXPECT_EQ(text.CountItems(), 0);

  // SetData keeps the kerning adjustments and recomputes the characters.
  uint32_t data_codes[] = {'A', PDF_KERNING_CODE, 'B'};
  float positions[] = {100, 55};
  text.SetData(3, data_codes, positions, 10, 20);
  text.GetItemInfo(1, &item);
  EXPECT_FLOAT_EQ(item.m_OriginX, 100);
  text.GetItemInfo(2, &item);
  EXPECT_FLOAT_EQ(item.m_OriginX, 6 - 1);
  EXPECT_FLOAT_EQ(text.m_Left, 10);
}

TEST_F(TextObjectTest, StrokedModesWidenTheBox) {
  const struct {
    int mode;
    float margin;
  } cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 0}, {4, 0}, {5, 2}, {6, 2}, {7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    pdf_pageobject_text text;
    Prepare(text, &m_Font, 10, 0, 0, c.mode);
    text.m_GraphState.GetModify()->m_fWidth = 4;
    text.SetText(vx_string("A"));
    EXPECT_FLOAT_EQ(text.m_Left, -c.margin);
    EXPECT_FLOAT_EQ(text.m_Right, 6 + c.margin);
    EXPECT_FLOAT_EQ(text.m_Top, 7 + c.margin);
  }
}

TEST_F(TextObjectTest, PositionAndTransform) {
  pdf_pageobject_text text;
  Prepare(text, &m_Font, 10);
  text.SetPosition(90, 190);
  text.SetText(vx_string("AB"));
  pdf_rect before(text.m_Left, text.m_Right, text.m_Bottom, text.m_Top);
  text.SetPosition(100, 200);
  EXPECT_FLOAT_EQ(text.m_Left, before.left + 10);
  EXPECT_FLOAT_EQ(text.m_Top, before.top + 10);
  const pdf_text_state_data* shared = text.m_TextState.GetObject();
  pdf_text_state keep = text.m_TextState;
  text.Transform(vx_matrix(2, 0, 0, 2, 0, 0));
  EXPECT_NE(text.m_TextState.GetObject(), shared);  // detached
  EXPECT_EQ(keep->m_Matrix[0], 1.0f);
  vx_matrix m;
  text.GetTextMatrix(&m);
  EXPECT_TRUE(m == vx_matrix(2, 0, 0, 2, 200, 400));
  EXPECT_FLOAT_EQ(text.m_Left, 200);
  EXPECT_FLOAT_EQ(text.m_Right, 200 + 2 * 13);
  EXPECT_FLOAT_EQ(text.m_Top, 400 + 2 * 7);
}

TEST_F(TextObjectTest, Words) {
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> words;
  } cases[] = {
      {L"Hello  World", {L"Hello  ", L"World"}},
      {L"ab cd", {L"ab ", L"cd"}},
      {L"  lead", {L"lead"}},
      {L"\x4E2D\x6587x", {L"\x4E2D", L"\x6587", L"x"}},
      {L"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.text).size());
    pdf_pageobject_text text;
    Prepare(text, &m_Font, 10);
    std::vector<uint32_t> codes;
    for (const wchar_t* p = c.text; *p; p++) codes.push_back((uint32_t)*p);
    if (!codes.empty()) text.SetText((int)codes.size(), codes.data(), nullptr);
    ASSERT_EQ(text.CountWords(), (int)c.words.size());
    for (size_t i = 0; i < c.words.size(); i++) {
      vx_wstring word = text.GetWordString((int)i);
      EXPECT_EQ(std::wstring(word.c_str(), word.GetLength()), c.words[i]);
    }
    EXPECT_TRUE(text.GetWordString((int)c.words.size()).IsEmpty());
  }
}

// Empty segments in content decode to no code: no kerning item is left
// without a character before it.
TEST_F(TextObjectTest, SegmentsWithoutCodes) {
  fake_font cid(true);
  const struct {
    std::vector<std::string> segments;
    int items;
    int chars;
  } cases[] = {
      {{"", std::string("\0A", 2)}, 1, 1},
      {{"", "", std::string("\0A\0B", 4)}, 2, 2},
      {{std::string("\0A", 2), "", std::string("\0B", 2)}, 4, 2},
      {{""}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segments.size());
    pdf_pageobject_text text;
    Prepare(text, &cid, 10);
    std::vector<vx_string> segments;
    for (const std::string& seg : c.segments)
      segments.push_back(vx_string(seg.data(), (int)seg.size()));
    std::vector<float> kernings(segments.size(), -100);
    text.SetSegments(segments.data(), kernings.data(), (int)segments.size());
    text.CalcPositionData(nullptr, nullptr, 1.0f, 0);
    EXPECT_EQ(text.CountItems(), c.items);
    EXPECT_EQ(text.CountChars(), c.chars);
    if (text.CountItems() > 0) {
      pdf_textobject_item item;
      text.GetItemInfo(0, &item);
      EXPECT_NE(item.m_CharCode, PDF_KERNING_CODE);
    }
  }
  // A leading kerning item given by an editor is read without an entry.
  pdf_pageobject_text text;
  Prepare(text, &m_Font, 10);
  uint32_t codes[] = {PDF_KERNING_CODE, 'A'};
  float positions[] = {0};
  text.SetData(2, codes, positions, 0, 0);
  EXPECT_EQ(text.CountChars(), 1);
}

TEST_F(TextObjectTest, CloneCopiesItems) {
  pdf_pageobject_text text;
  Prepare(text, &m_Font, 10);
  vx_string segments[] = {"AB", "C"};
  float kernings[] = {-500};
  text.SetText(segments, kernings, 2);
  pdf_pageobject* clone = text.Clone();
  pdf_pageobject_text* copy = static_cast<pdf_pageobject_text*>(clone);
  ASSERT_EQ(copy->CountItems(), 4);
  EXPECT_NE(copy->m_pCharCodes, text.m_pCharCodes);
  pdf_textobject_item item;
  copy->GetItemInfo(3, &item);
  EXPECT_FLOAT_EQ(item.m_OriginX, 18);
  EXPECT_FLOAT_EQ(copy->m_Right, text.m_Right);
  clone->Release();
}

}  // namespace

// The edit engine over a font map: notifications seen by a recording sink
// (scrolling, caret, content changes, no nesting), text with paragraph
// breaks, fullness, and the content-stream text of its characters.
#include "PDFEdit/vxe_edit.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFEdit/vxe_settings.h"
#include "pdf_open_test_util.h"

namespace {

std::string Str(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

// Records every notification as one line of text.
class recording_sink : public IVXE_Notify {
 public:
  explicit recording_sink(IVXE_Edit* edit = nullptr) : m_pEdit(edit) {}
  void IOnSetScrollInfoX(float, float, float, float, float, float) override { Add("infoX"); }
  void IOnSetScrollInfoY(float, float, float, float, float, float) override { Add("infoY"); }
  void IOnSetScrollPosX(float x) override {
    Add("posX");
    last_x = x;
  }
  void IOnSetScrollPosY(float y) override {
    Add("posY");
    last_y = y;
  }
  void IOnSetCaret(int visible, const vx_gpoint& head, const vx_gpoint& foot,
                   const pdf_vt_wordplace&) override {
    Add("caret");
    caret_visible = visible;
    caret_head = head;
    caret_foot = foot;
  }
  void IOnCaretChange(const pdf_vt_secionprops&, const pdf_vt_wordprops&) override {
    Add("caretChange");
  }
  void IOnContentChange(const pdf_rect&) override { Add("content"); }
  void IOnInvalidateRect(pdf_rect* rect) override {
    Add(rect ? "rect" : "invalidate");
    // An owner that calls back into the engine from a notification: the
    // engine must not notify again while this one runs.
    if (m_pEdit && reenter) m_pEdit->SetScrollPos(vx_gpoint(-50, 50));
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const std::string& e : events)
      if (e == what) n++;
    return n;
  }
  void Add(const std::string& what) {
    if (depth) nested++;
    depth++;
    events.push_back(what);
    depth--;
  }

  std::vector<std::string> events;
  int depth = 0;
  int nested = 0;
  bool reenter = false;
  float last_x = 0, last_y = 0;
  int caret_visible = -1;
  vx_gpoint caret_head, caret_foot;

 private:
  IVXE_Edit* m_pEdit;
};

struct edit_env {
  explicit edit_env(const pdf_rect& plate = pdf_rect(0, 100, 0, 20)) {
    map.Initial(nullptr);
    edit = IVXE_Edit::NewEdit();
    edit->SetFontMap(&map);
    edit->SetFontSize(12, 0);
    edit->SetPlateRect(plate, 0);
    edit->Initialize();
  }
  ~edit_env() { IVXE_Edit::DelEdit(edit); }
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
  IVXE_Edit* edit;
};

TEST(VxeEdit, UninitialisedEngineAnswersEmpty) {
  pdf_vt vt;
  CVXE_Edit edit(&vt);
  EXPECT_EQ(edit.GetCaret(), -1);
  int start = 0, end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(start, -1);
  EXPECT_EQ(end, -1);
  EXPECT_EQ(edit.GetCaretWordPlace().nSec, -1);
  EXPECT_TRUE(edit.GetText().IsEmpty());
  EXPECT_EQ(edit.InsertWord(L'a'), 0);
  EXPECT_EQ(edit.Backspace(), 0);
}

TEST(VxeEdit, TextWithParagraphsComesBackWithCRLF) {
  edit_env e(pdf_rect(0, 200, 0, 100));
  e.edit->SetMultiLine(1, 0);
  e.edit->InsertWord(L'a');
  e.edit->InsertWord(L'b');
  e.edit->InsertReturn();
  e.edit->InsertWord(L'c');
  EXPECT_EQ(e.edit->GetText().UTF8Encode(), vx_string("ab\r\nc"));
  EXPECT_EQ(e.edit->GetTotalWords(), 4);
  // A whole code point above U+FFFF is one character.
  e.edit->InsertWord(0x1F600);
  EXPECT_EQ(e.edit->GetTotalWords(), 5);
  vx_wstring text = e.edit->GetText();
  EXPECT_EQ(text[text.GetLength() - 1], (wchar_t)0x1F600);
}

// Typing past the right edge of a single-line edit.
TEST(VxeEdit, ScrollingWithAndWithoutAutoScroll) {
  for (int auto_scroll = 0; auto_scroll <= 1; auto_scroll++) {
    SCOPED_TRACE(auto_scroll);
    edit_env e(pdf_rect(0, 40, 0, 20));
    recording_sink sink;
    e.edit->SetNotify(&sink);
    e.edit->SetAutoScroll(auto_scroll, 0);
    e.edit->SetTextOverflow(1, 0);  // let the text grow past the plate
    for (int i = 0; i < 20; i++) e.edit->InsertWord(L'W');
    EXPECT_EQ(e.edit->GetTotalWords(), 20);
    if (auto_scroll) {
      EXPECT_GT(sink.Count("posX"), 0);
      // The caret stands exactly at the plate's right edge.
      EXPECT_NEAR(sink.caret_head.x, 40, 0.01);
      EXPECT_GT(e.edit->GetScrollPos().x, 0);
    } else {
      EXPECT_EQ(sink.Count("posX"), 0);
      EXPECT_EQ(sink.Count("posY"), 0);
      EXPECT_FLOAT_EQ(e.edit->GetScrollPos().x, 0);
      EXPECT_GT(sink.caret_head.x, 40);  // the caret left the plate
    }
    EXPECT_EQ(sink.nested, 0);
  }
}

TEST(VxeEdit, CaretTallerThanPlateDoesNotScrollVertically) {
  edit_env e(pdf_rect(0, 200, 0, 5));  // 5 points high, a 12-point caret
  recording_sink sink;
  e.edit->SetNotify(&sink);
  e.edit->SetAutoScroll(1, 0);
  e.edit->InsertWord(L'x');
  e.edit->Paint();
  EXPECT_EQ(sink.Count("posY"), 0);
  EXPECT_GT(sink.caret_head.y - sink.caret_foot.y, 5);
}

TEST(VxeEdit, NotificationsNeverNest) {
  edit_env e;
  recording_sink sink(e.edit);
  sink.reenter = true;
  e.edit->SetNotify(&sink);
  e.edit->SetAutoScroll(1, 0);
  e.edit->InsertWord(L'a');
  e.edit->Paint();
  EXPECT_GT(sink.Count("invalidate"), 0);
  EXPECT_EQ(sink.nested, 0);
  // Disabled notifications send nothing at all.
  sink.events.clear();
  e.edit->EnableNotify(0);
  e.edit->InsertWord(L'b');
  EXPECT_TRUE(sink.events.empty());
}

TEST(VxeEdit, ContentChangeOnlyWhenSizeChanges) {
  edit_env e(pdf_rect(0, 200, 0, 20));
  recording_sink sink;
  e.edit->SetNotify(&sink);
  e.edit->InsertWord(L'a');
  int after_first = sink.Count("content");
  EXPECT_GE(after_first, 1);
  // Repainting without a change reports no new size.
  e.edit->Paint();
  EXPECT_EQ(sink.Count("content"), after_first);
}

TEST(VxeEdit, FullComb) {
  edit_env e;
  e.edit->SetCharArray(5, 0);
  e.edit->Paint();
  for (wchar_t c : std::wstring(L"12345")) e.edit->InsertWord(c);
  EXPECT_EQ(e.edit->GetTotalWords(), 5);
  EXPECT_TRUE(e.edit->IsTextFull());
  EXPECT_EQ(e.edit->GetText().UTF8Encode(), vx_string("12345"));
}

TEST(VxeEdit, FullNonScrollingEditRefusesWithFitTextOff) {
  ASSERT_FALSE(VXE_IsFitTextEnabled());
  edit_env e(pdf_rect(0, 30, 0, 20));
  for (int i = 0; i < 30; i++) e.edit->InsertWord(L'M');
  int kept = e.edit->GetTotalWords();
  EXPECT_LT(kept, 30);
  EXPECT_TRUE(e.edit->IsTextFull());
  EXPECT_EQ(e.edit->InsertWord(L'M'), 0);
  EXPECT_EQ(e.edit->GetTotalWords(), kept);  // nothing already typed is lost
}

// Content-stream text: operators one to a line, numbers as %f, exact zero
// as "0". In a plate 20 high the first baseline lies one Helvetica ascent
// (0.729 of 12 points) below the top: y 11.252.
TEST(VxeEditAppearance, Tables) {
  struct ap_case {
    const char* what;
    const wchar_t* text;
    int continuous;
    wchar_t password;
    int scale;
    float space;
    float size;
    const char* expected;
  };
  const ap_case cases[] = {
      {"empty", L"", 1, 0, 100, 0, 12, ""},
      {"one line", L"Hi", 1, 0, 100, 0, 12,
       "0 11.252000 Td\n/Helvetica_00 12.000000 Tf\n(Hi) Tj\n"},
      {"escaped", L"a)(\\", 1, 0, 100, 0, 12,
       "0 11.252000 Td\n/Helvetica_00 12.000000 Tf\n(a\\)\\(\\\\) Tj\n"},
      {"password", L"ab", 1, L'*', 100, 0, 12,
       "0 11.252000 Td\n/Helvetica_00 12.000000 Tf\n(**) Tj\n"},
      {"scale and spacing", L"a", 1, 0, 90, 1.5f, 12,
       "90 Tz\n1.500000 Tc\n0 11.252000 Td\n/Helvetica_00 12.000000 Tf\n(a) Tj\n"},
      {"separate", L"ab", 0, 0, 100, 0, 12,
       "0 11.252000 Td\n/Helvetica_00 12.000000 Tf\n(a) Tj\n6.672000 0 Td\n(b) Tj\n"},
  };
  for (const ap_case& c : cases) {
    SCOPED_TRACE(c.what);
    edit_env e(pdf_rect(0, 200, 0, 20));
    e.edit->SetFontSize(c.size, 0);
    e.edit->SetHorzScale(c.scale, 0);
    e.edit->SetCharSpace(c.space, 0);
    e.edit->SetText(c.text);
    vx_string ap = IVXE_Edit::GetEditAppearanceStream(e.edit, vx_gpoint(0, 0), nullptr,
                                                      c.continuous, c.password);
    EXPECT_EQ(Str(ap), c.expected);
  }
}

TEST(VxeEditAppearance, TwoLinesOneTjEachAndNoTfAtSizeZero) {
  edit_env e(pdf_rect(0, 200, 0, 100));
  e.edit->SetMultiLine(1, 0);
  e.edit->SetText(L"ab\r\ncd");
  std::string ap = Str(IVXE_Edit::GetEditAppearanceStream(e.edit, vx_gpoint(), nullptr, 1, 0));
  EXPECT_EQ(ap, "0 91.251999 Td\n/Helvetica_00 12.000000 Tf\n(ab) Tj\n0 -12.000000 Td\n(cd) Tj\n")
      << ap;
  edit_env z;
  z.edit->SetFontSize(0, 0);
  z.edit->SetText(L"a");
  std::string ap0 = Str(IVXE_Edit::GetEditAppearanceStream(z.edit, vx_gpoint(), nullptr, 1, 0));
  EXPECT_EQ(ap0.find(" Tf"), std::string::npos) << ap0;
}

// A line in two fonts: one Tf and one Tj per font run, the CJK run in the
// two-byte codes of its CMap.
TEST(VxeEditAppearance, OneTjPerFontRun) {
  edit_env e(pdf_rect(0, 200, 0, 20));
  e.edit->SetText(L"ab\x4E2D\x6587", 0);
  std::string ap = Str(IVXE_Edit::GetEditAppearanceStream(e.edit, vx_gpoint(), nullptr, 1, 0));
  size_t cjk = ap.find("/SimSun_86 12.000000 Tf\n(");
  ASSERT_NE(cjk, std::string::npos) << ap;
  // The line is as high as its tallest font: the baseline sits lower than
  // with Helvetica alone.
  EXPECT_EQ(ap.compare(0, cjk, "0 6.188000 Td\n/Helvetica_00 12.000000 Tf\n(ab) Tj\n"), 0) << ap;
  size_t tj = ap.find(") Tj\n", cjk);
  ASSERT_NE(tj, std::string::npos);
  EXPECT_EQ(tj + 5, ap.size()) << ap;  // the run is the last thing written
  // Two characters of two bytes each between the parentheses.
  size_t open = cjk + strlen("/SimSun_86 12.000000 Tf\n(");
  EXPECT_EQ(tj - open, 4u) << ap;
}

TEST(VxeEditAppearance, SelectionRectangles) {
  edit_env e(pdf_rect(0, 200, 0, 20));
  e.edit->SetText(L"abc");
  pdf_vt_wordrange none(e.edit->WordIndexToWordPlace(1), e.edit->WordIndexToWordPlace(1));
  EXPECT_EQ(Str(IVXE_Edit::GetSelectAppearanceStream(e.edit, vx_gpoint(), &none)), "");
  pdf_vt_wordrange two(e.edit->WordIndexToWordPlace(1), e.edit->WordIndexToWordPlace(3));
  std::string sel = Str(IVXE_Edit::GetSelectAppearanceStream(e.edit, vx_gpoint(), &two));
  EXPECT_EQ(
      sel,
      "6.672000 8.000000 6.672000 12.000000 re\nf\n13.344000 8.000000 6.000000 12.000000 re\nf\n")
      << sel;
}

// Characters of the first and last line one by one, the lines between as
// a whole.
TEST(VxeEdit, RefreshWordRangeSendsCharactersAndWholeLines) {
  edit_env e(pdf_rect(0, 200, 0, 100));
  e.edit->SetMultiLine(1, 0);
  e.edit->SetText(L"ab\r\ncdef\r\ngh");
  recording_sink sink;
  e.edit->SetNotify(&sink);
  // From after "a" to after "g": "b" on the first line, "g" on the last.
  pdf_vt_wordrange range(e.edit->WordIndexToWordPlace(1), e.edit->WordIndexToWordPlace(9));
  e.edit->RefreshWordRange(range);
  EXPECT_EQ(sink.Count("rect"), 3);  // b, the line "cdef", g
  EXPECT_EQ(sink.nested, 0);
}

// A copy has the same text, caret and settings, and editing one leaves the
// other as it was.
TEST(VxeEdit, CloneIsIndependent) {
  edit_env e(pdf_rect(0, 200, 0, 100));
  e.edit->SetMultiLine(1, 0);
  e.edit->SetText(L"ab\r\ncd");
  e.edit->SetCaret(1);
  recording_sink sink;
  e.edit->SetNotify(&sink);
  EXPECT_EQ(IVXE_Edit::CloneEdit(nullptr), nullptr);
  IVXE_Edit* copy = IVXE_Edit::CloneEdit(e.edit);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetVariableText(), e.edit->GetVariableText());
  EXPECT_EQ(copy->GetText().UTF8Encode(), vx_string("ab\r\ncd"));
  EXPECT_EQ(copy->GetCaret(), 1);
  EXPECT_EQ(copy->GetFontMap(), &e.map);
  EXPECT_EQ(copy->IsMultiLine(), 1);
  sink.events.clear();
  copy->InsertWord(L'x');
  EXPECT_TRUE(sink.events.empty());  // the copy has no sink
  EXPECT_EQ(copy->GetText().UTF8Encode(), vx_string("axb\r\ncd"));
  EXPECT_EQ(e.edit->GetText().UTF8Encode(), vx_string("ab\r\ncd"));
  IVXE_Edit::DelEdit(copy);
}

}  // namespace

// A whole value in any script is laid out in time that follows its length:
// astral characters that no face covers, letters with combining accents
// and right-to-left words cost about what a BMP ideograph costs (a
// generous ratio: an uncovered character once cost some seventy times as
// much, and each ask added another font).
TEST(VxeEditAppearance, AnyScriptIsLaidOutInTimeOfItsLength) {
  auto text_of = [](int kind) {
    std::wstring text;
    for (int i = 0; text.size() < 5000; ++i) {
      if (kind == 0x0301)
        text += i % 2 ? static_cast<wchar_t>(0x0301) : static_cast<wchar_t>(L'a' + i % 26);
      else if (kind == 0x05D0)
        text += static_cast<wchar_t>(i % 6 == 5 ? 0x20 : 0x05D0 + i % 27);
      else
        text += static_cast<wchar_t>(kind);
    }
    return text;
  };
  auto layout = [](const std::wstring& text) {
    edit_env e(pdf_rect(0, 400, 0, 300));
    e.edit->SetMultiLine(1, 0);
    e.edit->SetAutoReturn(1, 0);
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    e.edit->SetText(text.c_str());
    vx_string ap = IVXE_Edit::GetEditAppearanceStream(e.edit, vx_gpoint(0, 0), nullptr, 1, 0);
    const auto spent = std::chrono::steady_clock::now() - start;
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ap.IsEmpty());
    EXPECT_EQ(e.edit->GetTotalWords(), static_cast<int>(text.size()));
    return std::chrono::duration<double>(spent).count();
  };
  const double bmp = layout(text_of(0x4E2D));
  const struct {
    const char* what;
    int kind;
  } cases[] = {{"emoji", 0x1F600},
               {"plane-2 ideograph", 0x2A6D6},
               {"combining accents", 0x0301},
               {"Hebrew words", 0x05D0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double spent = layout(text_of(c.kind));
    printf("5,000 characters, %s: %.3f s (BMP ideograph %.3f s)\n", c.what, spent, bmp);
    EXPECT_LT(spent, 20 * bmp + 0.05) << spent << " s, BMP " << bmp << " s";
  }
}

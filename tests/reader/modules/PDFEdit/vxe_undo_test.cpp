// Editing and undo of the edit engine: a differential run against a plain
// code-point string, the undo history's edges, and characters beyond
// U+FFFF through typing, pasting, undo and redo.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "PDFEdit/vxe_settings.h"
#include "pdf_open_test_util.h"
#include "vxe_edit_steps.h"

namespace {

struct undo_env {
  explicit undo_env(bool scroll = true) : scroll(scroll) {
    map.Initial(nullptr);
    edit = Make();
  }
  ~undo_env() { IVXE_Edit::DelEdit(edit); }
  // The engine as the environment makes it, with no text yet.
  IVXE_Edit* Make() {
    IVXE_Edit* made = IVXE_Edit::NewEdit();
    made->SetFontMap(&map);
    made->SetFontSize(12, 0);
    made->SetPlateRect(pdf_rect(0, 100, 0, 40), 0);
    made->SetMultiLine(1, 0);
    made->SetAutoReturn(1, 0);
    made->SetAutoScroll(scroll ? 1 : 0, 0);
    made->Initialize();
    return made;
  }
  std::u32string Text() const { return vxe_steps::EngineText(edit); }
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
  bool scroll;
  IVXE_Edit* edit;
};

std::vector<uint8_t> RandomSteps(unsigned seed, size_t bytes) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data(bytes);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  return data;
}

TEST(VxeUndo, DifferentialAgainstPlainString) {
  std::vector<uint8_t> data = RandomSteps(49, 60000);
  undo_env env;
  EXPECT_EQ(vxe_steps::Run(env.edit, data.data(), data.size(), 10000), "");
}

TEST(VxeUndo, WrappedLinesInANarrowPlate) {
  // A narrow plate wraps after a few characters, so carets land on line
  // starts that are also the ends of the lines before them.
  std::vector<uint8_t> data = RandomSteps(7, 12000);
  undo_env env;
  env.edit->SetPlateRect(pdf_rect(0, 20, 0, 40), 0);
  EXPECT_EQ(vxe_steps::Run(env.edit, data.data(), data.size(), 2000), "");
}

TEST(VxeUndo, DifferentialRichText) {
  // Rich text clears character by character: the same answers.
  std::vector<uint8_t> data = RandomSteps(3, 12000);
  undo_env env;
  env.edit->GetVariableText()->m_bRichText = 1;
  env.edit->Initialize();
  EXPECT_EQ(vxe_steps::Run(env.edit, data.data(), data.size(), 2000), "");
}

TEST(VxeUndo, HistoryEdges) {
  struct undo_case {
    const char* name;
    int typed;        // keys typed one by one
    int undos;        // then undone
    bool edit_after;  // then one more character typed
    int items;        // undo steps left
    bool can_redo;
    bool modified;
  };
  const undo_case cases[] = {
      // The oldest step fell off: the text can never be its original again.
      {"10001 typed, all undone", 10001, 10001, false, 0, true, true},
      {"3 typed, all undone", 3, 3, false, 0, true, false},
      {"new edit after two undos", 4, 2, true, 3, false, false},
      {"nothing typed", 0, 1, false, 0, false, false},
  };
  for (const undo_case& c : cases) {
    SCOPED_TRACE(c.name);
    undo_env env;
    // Short paragraphs keep each step's layout small.
    for (int i = 0; i < c.typed; i++) {
      if (i % 40 == 39)
        env.edit->InsertReturn();
      else
        env.edit->InsertWord(L'a' + i % 26);
    }
    for (int i = 0; i < c.undos; i++) env.edit->Undo();
    if (c.edit_after) env.edit->InsertWord(L'z');
    int items = 0;
    while (env.edit->Undo()) items++;
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(!!env.edit->IsModified(), c.modified);
    // Redo everything that was undone just now, then the branch's own.
    for (int i = 0; i < items; i++) EXPECT_TRUE(env.edit->Redo());
    EXPECT_EQ(!!env.edit->CanRedo(), c.can_redo);
  }
}

TEST(VxeUndo, UndoAllThenRedoMarksModified) {
  undo_env env;
  env.edit->InsertWord(L'a');
  env.edit->Undo();
  EXPECT_FALSE(env.edit->IsModified());
  env.edit->Redo();
  EXPECT_TRUE(env.edit->IsModified());
  EXPECT_EQ(env.Text(), U"a");
}

TEST(VxeUndo, EdgesRecordNothing) {
  undo_env env;
  EXPECT_EQ(env.edit->Backspace(), 0);
  EXPECT_EQ(env.edit->Delete(), 0);
  EXPECT_EQ(env.edit->Clear(), 0);
  EXPECT_FALSE(env.edit->CanUndo());
  env.edit->SetText(L"ab");
  EXPECT_EQ(env.edit->GetCaret(), 0);
  EXPECT_EQ(env.edit->Backspace(), 0);
  env.edit->SetCaret(2);
  EXPECT_EQ(env.edit->Delete(), 0);
  EXPECT_FALSE(env.edit->CanUndo());
}

TEST(VxeUndo, SetTextDropsStepsOfTheOldText) {
  // Replaying "delete at 5" over a two-character text would remove the
  // wrong character; the new text starts a new history.
  undo_env env;
  env.edit->SetText(L"abcdefgh");
  env.edit->SetCaret(5);
  env.edit->Delete();
  env.edit->SetText(L"xy");
  EXPECT_EQ(env.edit->GetCaret(), 0);
  EXPECT_FALSE(env.edit->CanUndo());
  EXPECT_EQ(env.edit->Undo(), 0);
  EXPECT_EQ(env.Text(), U"xy");
}

TEST(VxeUndo, ParagraphBreakComesBackWithItsSectionProperties) {
  undo_env env;
  env.edit->GetVariableText()->m_bRichText = 1;
  env.edit->SetText(L"ab");
  env.edit->SetCaret(2);
  pdf_vt_secionprops sec;
  sec.nAlign = 2;
  sec.fLeading = 3;
  env.edit->InsertReturn(&sec, nullptr);
  env.edit->InsertWord(L'c');
  env.edit->SetCaret(3);  // the start of the second paragraph
  ASSERT_TRUE(env.edit->Backspace());
  EXPECT_EQ(env.Text(), U"abc");
  ASSERT_TRUE(env.edit->Undo());
  EXPECT_EQ(env.Text(), U"ab\nc");
  EXPECT_EQ(env.edit->GetCaret(), 3);
  pdf_vt_iterator* it = env.edit->GetVariableText()->GetIterator();
  it->SetAt(pdf_vt_wordplace(1, 0, -1));
  pdf_vt_section section;
  ASSERT_TRUE(it->GetSection(section));
  EXPECT_EQ(section.Props.nAlign, 2);
  EXPECT_FLOAT_EQ(section.Props.fLeading, 3);
}

// Counts caret reports: every repaint of an edit ends with one.
class caret_counter : public IVXE_Notify {
 public:
  void IOnSetScrollInfoX(float, float, float, float, float, float) override {}
  void IOnSetScrollInfoY(float, float, float, float, float, float) override {}
  void IOnSetScrollPosX(float) override {}
  void IOnSetScrollPosY(float) override {}
  void IOnSetCaret(int, const vx_gpoint&, const vx_gpoint&, const pdf_vt_wordplace&) override {
    carets++;
  }
  void IOnCaretChange(const pdf_vt_secionprops&, const pdf_vt_wordprops&) override {}
  void IOnContentChange(const pdf_rect&) override {}
  void IOnInvalidateRect(pdf_rect*) override {}
  int carets = 0;
};

TEST(VxeUndo, RichClearIsOneStepThatPaintsOnce) {
  undo_env env;
  env.edit->GetVariableText()->m_bRichText = 1;
  env.edit->SetText(L"ab");
  env.edit->SetCaret(2);
  pdf_vt_wordprops red;
  red.dwColor = 0xFF0000;
  env.edit->InsertWord(L'c', 1, &red);
  env.edit->InsertWord(L'd');
  env.edit->SetSel(1, 4);  // "bcd"
  caret_counter sink;
  env.edit->SetNotify(&sink);
  ASSERT_TRUE(env.edit->Clear());
  EXPECT_EQ(env.Text(), U"a");
  sink.carets = 0;
  ASSERT_TRUE(env.edit->Undo());
  EXPECT_EQ(env.Text(), U"abcd");
  EXPECT_EQ(sink.carets, 1);
  EXPECT_EQ(env.edit->GetCaret(), 4);
  pdf_vt_iterator* it = env.edit->GetVariableText()->GetIterator();
  it->SetAt(3);
  pdf_vt_word word;
  ASSERT_TRUE(it->GetWord(word));
  EXPECT_EQ(word.wChar, L'c');
  EXPECT_EQ(word.Props.dwColor, 0xFF0000u);
  EXPECT_EQ(env.edit->Undo(), 1);  // the typed 'd'
  EXPECT_EQ(env.Text(), U"abc");
  sink.carets = 0;
  env.edit->Redo();
  env.edit->Redo();
  EXPECT_EQ(env.Text(), U"a");
  EXPECT_EQ(sink.carets, 2);  // one per step
  env.edit->SetNotify(nullptr);
}

// Style bits of each character of a rich edit.
std::vector<int> Styles(IVXE_Edit* edit) {
  std::vector<int> out;
  pdf_vt_iterator* it = edit->GetVariableText()->GetIterator();
  it->SetAt(0);
  while (it->NextWord()) {
    pdf_vt_word word;
    if (it->GetWord(word)) out.push_back(word.Props.nStyle);
  }
  return out;
}

TEST(VxeUndo, RichPropertyChangesAreOneStepEach) {
  undo_env env;
  env.edit->GetVariableText()->m_bRichText = 1;
  pdf_vt_secionprops sec0;
  pdf_vt_wordprops word0;
  env.edit->SetText(L"abcd", 1, &sec0, &word0);
  env.edit->SetSel(1, 3);
  ASSERT_TRUE(env.edit->SetRichTextBold(1));
  EXPECT_EQ(Styles(env.edit), std::vector<int>({0, 0x20, 0x20, 0}));
  EXPECT_EQ(env.edit->SetRichTextBold(1), 0);  // already bold: no step
  ASSERT_TRUE(env.edit->SetRichTextUnderline(1));
  EXPECT_EQ(Styles(env.edit), std::vector<int>({0, 0x22, 0x22, 0}));
  ASSERT_TRUE(env.edit->Undo());
  EXPECT_EQ(Styles(env.edit), std::vector<int>({0, 0x20, 0x20, 0}));
  ASSERT_TRUE(env.edit->Undo());
  EXPECT_EQ(Styles(env.edit), std::vector<int>({0, 0, 0, 0}));
  EXPECT_FALSE(env.edit->CanUndo());
  env.edit->Redo();
  EXPECT_EQ(Styles(env.edit), std::vector<int>({0, 0x20, 0x20, 0}));

  // A section property: the alignment of the paragraph holding the range.
  ASSERT_TRUE(env.edit->SetRichTextAlignment(2));
  pdf_vt_iterator* it = env.edit->GetVariableText()->GetIterator();
  it->SetAt(pdf_vt_wordplace(0, 0, -1));
  pdf_vt_section section;
  ASSERT_TRUE(it->GetSection(section));
  EXPECT_EQ(section.Props.nAlign, 2);
  env.edit->Undo();
  ASSERT_TRUE(it->GetSection(section));
  EXPECT_EQ(section.Props.nAlign, 0);

  // Plain text has no properties to change.
  undo_env plain;
  plain.edit->SetText(L"abc");
  plain.edit->SelectAll();
  EXPECT_EQ(plain.edit->SetRichTextBold(1), 0);
  EXPECT_FALSE(plain.edit->CanUndo());
}

TEST(VxeUndo, TypingOverASelectionIsOneStep) {
  undo_env env;
  env.edit->SetText(L"hello");
  env.edit->SetSel(1, 4);
  env.edit->InsertWord(L'E');
  EXPECT_EQ(env.Text(), U"hEo");
  ASSERT_TRUE(env.edit->Undo());
  EXPECT_EQ(env.Text(), U"hello");
  EXPECT_FALSE(env.edit->CanUndo());
  ASSERT_TRUE(env.edit->Redo());
  EXPECT_EQ(env.Text(), U"hEo");
  EXPECT_EQ(env.edit->GetCaret(), 2);
}

TEST(VxeUndo, HistoryMovesToAnEngineMadeAgainForTheSameText) {
  // A field's editor rebuilt while the person stays in it (a save): the
  // steps go to the new engine and replay there, word by word, exactly as
  // they would have on the old one, which is gone by then.
  auto steps = [](IVXE_Edit* edit) {
    edit->GroupTyping(1);
    edit->SetText(L"old value");
    edit->SelectAll();
    edit->Clear();
    for (const wchar_t* c = L"Alpha Beta"; *c; c++) edit->InsertWord(*c);
    edit->Backspace();
    edit->InsertText(L" pasted");
    edit->SetSel(0, 2);
    edit->InsertWord(L'X');
  };
  undo_env reference;
  steps(reference.edit);
  undo_env taken;
  steps(taken.edit);
  const std::u32string text = taken.Text();
  ASSERT_EQ(text, reference.Text());
  std::unique_ptr<CVXE_Undo> history = taken.edit->TakeUndo();
  EXPECT_FALSE(taken.edit->CanUndo());
  IVXE_Edit::DelEdit(taken.edit);
  taken.edit = taken.Make();
  taken.edit->GroupTyping(1);
  taken.edit->SetText(vxe_steps::ToWide(text).c_str());
  taken.edit->PutUndo(std::move(history));
  std::vector<std::u32string> undone;
  while (reference.edit->Undo()) {
    undone.push_back(reference.Text());
    ASSERT_TRUE(taken.edit->Undo()) << undone.size();
    EXPECT_EQ(taken.Text(), undone.back()) << undone.size();
  }
  EXPECT_FALSE(taken.edit->CanUndo());
  // Word steps: "Alpha " and "Beta" came back one at a time.
  EXPECT_NE(std::find(undone.begin(), undone.end(), U"Alpha "), undone.end());
  EXPECT_EQ(undone.back(), U"old value");
  while (reference.edit->Redo()) {
    ASSERT_TRUE(taken.edit->Redo());
    EXPECT_EQ(taken.Text(), reference.Text());
  }
  EXPECT_EQ(taken.Text(), text);
  // Typing on after the move is a step of its own in the moved history.
  taken.edit->InsertWord(L'z');
  ASSERT_TRUE(taken.edit->Undo());
  EXPECT_EQ(taken.Text(), text);
}

TEST(VxeUndo, ForwardDeleteUndoneKeepsTheCaret) {
  undo_env env;
  env.edit->SetText(L"abc");
  env.edit->SetCaret(1);
  env.edit->Delete();
  env.edit->Undo();
  EXPECT_EQ(env.Text(), U"abc");
  EXPECT_EQ(env.edit->GetCaret(), 1);
}

TEST(VxeUndo, FullFixedSizeEditRefusesTypingWithFitTextOff) {
  VXE_SetFitTextEnabled(false);
  undo_env env(false);
  env.edit->SetMultiLine(0, 0);
  env.edit->SetPlateRect(pdf_rect(0, 10, 0, 20), 0);
  env.edit->Initialize();
  int typed = 0;
  for (int i = 0; i < 20; i++) typed += env.edit->InsertWord(L'W');
  std::u32string text = env.Text();
  EXPECT_LT(typed, 20);
  EXPECT_EQ(env.edit->InsertWord(L'W'), 0);
  EXPECT_EQ(env.Text(), text);
}

TEST(VxeUndo, FitTextShrinksAFullEditAndGrowsItBack) {
  VXE_SetFitTextEnabled(true);
  {
    undo_env env(false);
    env.edit->SetMultiLine(0, 0);
    env.edit->SetAutoReturn(0, 0);
    env.edit->SetPlateRect(pdf_rect(0, 30, 0, 20), 0);
    env.edit->Initialize();
    for (int i = 0; i < 20; i++) EXPECT_TRUE(env.edit->InsertWord(L'M'));
    EXPECT_EQ(env.edit->GetTotalWords(), 20);  // nothing refused
    EXPECT_TRUE(env.edit->IsAutoFontSize());
    for (int i = 0; i < 19; i++) env.edit->Backspace();
    EXPECT_FALSE(env.edit->IsAutoFontSize());
    EXPECT_FLOAT_EQ(env.edit->GetFontSize(), 12);
    // Undo replays at whatever size the edit has; the text is whole.
    while (env.edit->Undo()) {
    }
    EXPECT_EQ(env.edit->GetTotalWords(), 0);
  }
  VXE_SetFitTextEnabled(false);
}

TEST(VxeUndo, CodePointsBeyondTheBasicPlane) {
  const std::u32string ext_b = U"\U00020000";
  const std::u32string emoji = U"\U0001F600";
  undo_env env;
  env.edit->InsertWord(static_cast<wchar_t>(ext_b[0]));
  env.edit->InsertText(L"\U0001F600\r\n\U00020001");
  EXPECT_EQ(env.Text(), ext_b + emoji + U"\n\U00020001");
  EXPECT_EQ(env.edit->GetTotalWords(), 4);  // the break counts as one
  env.edit->SetCaret(1);
  env.edit->Delete();  // the emoji, whole
  EXPECT_EQ(env.Text(), ext_b + U"\n\U00020001");
  env.edit->Backspace();  // U+20000, whole
  EXPECT_EQ(env.Text(), U"\n\U00020001");
  env.edit->Undo();
  env.edit->Undo();
  EXPECT_EQ(env.Text(), ext_b + emoji + U"\n\U00020001");
  env.edit->Undo();
  env.edit->Undo();
  EXPECT_EQ(env.Text(), U"");
  env.edit->Redo();
  env.edit->Redo();
  EXPECT_EQ(env.Text(), ext_b + emoji + U"\n\U00020001");
  env.edit->SelectAll();
  vx_wstring sel = env.edit->GetSelText();
  ASSERT_GE(sel.GetLength(), 2);
  EXPECT_EQ(static_cast<char32_t>(sel.c_str()[0]), ext_b[0]);
  EXPECT_EQ(static_cast<char32_t>(sel.c_str()[1]), emoji[0]);
}

}  // namespace

// Random edit steps decoded from bytes, run on an edit engine and on a plain
// code-point string with its own snapshot history. After every step the two
// must agree on the text, the caret, the selection and the undo answers.
// Shared by the differential test, its benchmark and the fuzz entry point.
#ifndef VXE_EDIT_STEPS_H
#define VXE_EDIT_STEPS_H

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "PDFEdit/vxe_edit.h"

namespace vxe_steps {

// Characters typed and pasted: Latin, an ideograph, CJK Extension B and an
// emoji beyond U+FFFF.
const char32_t kTyped[] = {U'a',      U'b',      U' ',          U'.',
                           U'\u00E9', U'\u4E00', U'\U00020000', U'\U0001F600'};
// Tab, CR and LF appear here and not among the typed characters, so pastes and whole texts are
// what exercise the pairing of breaks and the change of a tab to a space.
const char32_t kPasted[] = {U'x',  U' ',      U'\t',         U'\r',
                            U'\n', U'\u4E01', U'\U00020001', U'\U0001F680'};

// The plain model: '\n' is a paragraph break; one snapshot pair per step.
class model {
 public:
  // No selection is kept, so undo and redo bring back a text and a caret with nothing selected.
  struct state {
    std::u32string text;
    int caret = 0;
  };

  std::u32string text;
  int caret = 0;
  // When nothing is selected both equal caret. Replace inserts at sel_begin and relies on this;
  // SetCaret, SetSel and Push keep it true.
  int sel_begin = 0, sel_end = 0;  // equal: nothing selected

  void TypeChar(char32_t ch) { Replace(std::u32string(1, ch)); }
  // An empty paste over a selection deletes it and makes a history step; with nothing selected it
  // does nothing.
  void Paste(const std::u32string& raw) { Replace(Normalize(raw)); }
  void Return() { Replace(U"\n"); }
  void Backspace() {
    if (sel_begin != sel_end) return Replace(U"");
    if (caret == 0) return;
    state before = Now();
    text.erase(caret - 1, 1);
    // Must come before Push, which takes the state after the edit from the current caret.
    caret--;
    Push(before);
  }
  void Delete() {
    if (sel_begin != sel_end) return Replace(U"");
    if (caret >= static_cast<int>(text.size())) return;
    state before = Now();
    text.erase(caret, 1);
    Push(before);
  }
  void Clear() {
    if (sel_begin != sel_end) Replace(U"");
  }
  void SetSel(int a, int b) {
    if (a > b) std::swap(a, b);
    sel_begin = a;
    sel_end = b;
    caret = b;
  }
  void SetCaret(int i) {
    caret = i;
    sel_begin = sel_end = i;
  }
  // Left or Right: one character, or to the selection's edge.
  void Arrow(bool left) {
    // A selection collapses to its edge without a further step: with 2 to 5 selected, Left gives 2
    // and Right gives 5.
    if (sel_begin != sel_end)
      SetCaret(left ? sel_begin : sel_end);
    else
      SetCaret(std::max(0, std::min(Length(), caret + (left ? -1 : 1))));
  }
  // Empties the history but leaves modified and intact alone, so a model that counted as modified
  // before still does.
  void SetText(const std::u32string& raw) {
    text = Normalize(raw);
    SetCaret(0);
    history.clear();
    pos = 0;
  }
  void Undo() {
    if (pos == 0) return;
    pos--;
    Restore(history[pos].first);
    modified = pos != 0;
  }
  void Redo() {
    if (pos == static_cast<int>(history.size())) return;
    // pos names the next step to redo, so its later state is read before pos moves on; Undo moves
    // back first for the same reason.
    Restore(history[pos].second);
    pos++;
    modified = true;
  }
  bool CanUndo() const { return pos > 0; }
  bool CanRedo() const { return pos < static_cast<int>(history.size()); }
  bool IsModified() const { return modified || !intact; }
  int Length() const { return static_cast<int>(text.size()); }

 private:
  static std::u32string Normalize(const std::u32string& raw) {
    std::u32string out;
    for (size_t i = 0; i < raw.size(); i++) {
      char32_t ch = raw[i];
      if (ch == U'\r' || ch == U'\n') {
        out += U'\n';
        // Only the opposite character completes a pair: CR LF and LF CR are one break each, while
        // CR CR and CR LF CR are two.
        char32_t partner = ch == U'\n' ? U'\r' : U'\n';
        if (i + 1 < raw.size() && raw[i + 1] == partner) i++;
      } else {
        out += ch == U'\t' ? U' ' : ch;
      }
    }
    return out;
  }
  state Now() const { return state{text, caret}; }
  void Restore(const state& s) {
    text = s.text;
    SetCaret(s.caret);
  }
  void Replace(const std::u32string& with) {
    // Without this, an empty replacement would add a history step that changes nothing.
    if (sel_begin == sel_end && with.empty()) return;
    state before = Now();
    text.replace(sel_begin, sel_end - sel_begin, with);
    // The caret ends after the new text: replacing 2 to 5 with one character puts it at 3.
    SetCaret(sel_begin + static_cast<int>(with.size()));
    Push(before);
  }
  // Undone steps are cut off before the limit is checked, so steps that could only be redone never
  // push out an old one.
  void Push(const state& before) {
    sel_begin = sel_end = caret;
    history.resize(pos);
    if (history.size() >= 10000) {
      history.erase(history.begin());
      // With the oldest step gone, undoing everything no longer reaches the starting text. Nothing
      // sets intact back, so IsModified stays true from here on.
      intact = false;
    }
    history.emplace_back(before, Now());
    pos = static_cast<int>(history.size());
    modified = true;
  }

  // Each pair is the state before and after one step. Steps below pos can be undone, those from
  // pos on can be redone.
  std::vector<std::pair<state, state>> history;
  int pos = 0;
  bool modified = false;
  bool intact = true;
};

// Makes one wchar_t of each code point, so wchar_t must be wide enough for values such as U+1F680;
// 16 bits would cut them short.
inline std::wstring ToWide(const std::u32string& s) { return std::wstring(s.begin(), s.end()); }

// The engine's text with its CR LF paragraph breaks as '\n'.
inline std::u32string EngineText(const IVXE_Edit* edit) {
  vx_wstring text = edit->GetText();
  std::u32string out;
  const wchar_t* p = text.c_str();
  for (int i = 0; i < text.GetLength(); i++) {
    // Dropping the CR makes a break one character, which lines the text up with the model's
    // indices.
    if (p[i] == L'\r' && i + 1 < text.GetLength() && p[i + 1] == L'\n') continue;
    out += static_cast<char32_t>(p[i]);
  }
  return out;
}

class byte_reader {
 public:
  byte_reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
  bool More() const { return m_Pos < m_Size; }
  // The zero past the end lets a step that began on the last byte still read its arguments.
  uint8_t Next() { return m_Pos < m_Size ? m_Data[m_Pos++] : 0; }

 private:
  // Borrowed: the bytes must outlive the reader.
  const uint8_t* m_Data;
  size_t m_Size;
  size_t m_Pos = 0;
};

// Runs one step on the engine (when given) and on the model (when given);
// returns what it did, for failure messages.
inline std::string Step(byte_reader& in, IVXE_Edit* edit, model* m, int len) {
  // Values 0 to 2 all type, which makes typing the most frequent step, and 13 falls through to
  // select all. Bytes are read even when edit or m is null, so either can run alone on the same
  // input. len must be the text's length before the step, counted with a break as one.
  uint8_t op = in.Next() % 16;
  switch (op) {
    case 0:
    case 1:
    case 2: {
      char32_t ch = kTyped[in.Next() % (sizeof(kTyped) / sizeof(kTyped[0]))];
      if (edit) edit->InsertWord(static_cast<wchar_t>(ch));
      if (m) m->TypeChar(ch);
      return "type U+" + std::to_string(static_cast<unsigned>(ch));
    }
    case 3: {
      std::u32string raw;
      for (int n = in.Next() % 8; n > 0; n--)
        raw += kPasted[in.Next() % (sizeof(kPasted) / sizeof(kPasted[0]))];
      if (edit) edit->InsertText(ToWide(raw).c_str());
      if (m) m->Paste(raw);
      return "paste " + std::to_string(raw.size());
    }
    case 4:
      if (edit) edit->InsertReturn();
      if (m) m->Return();
      return "return";
    case 5:
      if (edit) edit->Backspace();
      if (m) m->Backspace();
      return "backspace";
    case 6:
      if (edit) edit->Delete();
      if (m) m->Delete();
      return "delete";
    case 7: {
      // Separate initialisers run in order, so a always takes the first byte; as two call
      // arguments the order would be open. One byte reaches index 255 at most, even in a longer
      // text.
      int a = in.Next() % (len + 1), b = in.Next() % (len + 1);
      if (edit) edit->SetSel(a, b);
      if (m) m->SetSel(a, b);
      return "select " + std::to_string(a) + "," + std::to_string(b);
    }
    case 8:
      if (edit) edit->Clear();
      if (m) m->Clear();
      return "clear";
    case 9: {
      std::u32string raw;
      for (int n = in.Next() % 6; n > 0; n--)
        raw += kPasted[in.Next() % (sizeof(kPasted) / sizeof(kPasted[0]))];
      if (edit) edit->SetText(ToWide(raw).c_str());
      if (m) m->SetText(raw);
      return "set text";
    }
    case 10:
      if (edit) edit->Undo();
      if (m) m->Undo();
      return "undo";
    case 11:
      if (edit) edit->Redo();
      if (m) m->Redo();
      return "redo";
    case 12: {
      int i = in.Next() % (len + 1);
      if (edit) edit->SetCaret(i);
      if (m) m->SetCaret(i);
      return "caret " + std::to_string(i);
    }
    case 14:
    case 15: {
      bool left = op == 14;
      if (edit) left ? edit->OnVK_LEFT(0, 0) : edit->OnVK_RIGHT(0, 0);
      if (m) m->Arrow(left);
      return left ? "left" : "right";
    }
    default:
      if (edit) edit->SelectAll();
      if (m) m->SetSel(0, len);
      return "select all";
  }
}

// Empty when engine and model agree.
inline std::string Compare(const IVXE_Edit* edit, const model& m) {
  // Text is compared first, since caret and selection indices mean little once the texts differ.
  // Non-ASCII characters print as '?', so two different texts can look alike in the message.
  if (EngineText(edit) != m.text) {
    std::string a, b;
    for (char32_t c : EngineText(edit)) a += c < 128 ? static_cast<char>(c) : '?';
    for (char32_t c : m.text) b += c < 128 ? static_cast<char>(c) : '?';
    return "text [" + a + "] != [" + b + "]";
  }
  if (edit->GetCaret() != m.caret) {
    return "caret " + std::to_string(edit->GetCaret()) + " != " + std::to_string(m.caret);
  }
  int start = 0, end = 0;
  edit->GetSel(start, end);
  // The engine reports the caret for both ends when nothing is selected, so the model's answer is
  // put in the same form.
  int mb = m.sel_begin == m.sel_end ? m.caret : m.sel_begin;
  int me = m.sel_begin == m.sel_end ? m.caret : m.sel_end;
  if (start != mb || end != me) return "selection";
  if (!!edit->CanUndo() != m.CanUndo()) return "CanUndo";
  if (!!edit->CanRedo() != m.CanRedo()) return "CanRedo";
  if (!!edit->IsModified() != m.IsModified()) return "IsModified";
  return std::string();
}

// Runs steps until the bytes end or max_steps; empty when all agreed, else
// the failing step.
inline std::string Run(IVXE_Edit* edit, const uint8_t* data, size_t size, int max_steps) {
  // The model starts empty, unmodified and without history, so the engine passed in must start
  // that way too.
  model m;
  byte_reader in(data, size);
  std::vector<std::string> recent;  // the steps before a failure
  for (int i = 0; i < max_steps && in.More(); i++) {
    // The length is taken before the step runs, which keeps the decoded indices within the text
    // that both sides still hold.
    std::string what = Step(in, edit, &m, m.Length());
    recent.push_back(what + " -> " + std::to_string(m.caret));
    // Keeps the last eight steps, the failing one included, each with the model's caret after it.
    if (recent.size() > 8) recent.erase(recent.begin());
    std::string diff = Compare(edit, m);
    if (!diff.empty()) {
      std::string steps;
      for (const std::string& r : recent) steps += "\n  " + r;
      return "step " + std::to_string(i) + " (" + what + "): " + diff + steps;
    }
  }
  return std::string();
}

}  // namespace vxe_steps

#endif  // VXE_EDIT_STEPS_H

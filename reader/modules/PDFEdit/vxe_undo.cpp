/*
 * Replays edits from a linear stack whose position divides the steps already applied from those
 * that can be redone. A group replays its items as one step, newest first on undo and oldest first
 * on redo. Items arrive as raw pointers, and the group or stack that takes one releases it.
 */
#include "PDFEdit/vxe_undo.h"

#include <assert.h>
#include <wctype.h>

#include <utility>

CVXE_GroupUndoItem::~CVXE_GroupUndoItem() {
  for (CVXE_UndoItem* item : m_Items) item->Release();
}

void CVXE_GroupUndoItem::AddUndoItem(CVXE_UndoItem* item) {
  assert(item != nullptr && "pUndoItem != nullptr");
  // An item starts out marked as both first and last; joining a group clears both marks until
  // UpdateItems sets them again.
  item->SetFirst(0);
  item->SetLast(0);
  m_Items.push_back(item);
  if (m_sTitle.IsEmpty()) m_sTitle = item->GetUndoTitle();
}

void CVXE_GroupUndoItem::UpdateItems() {
  if (m_Items.empty()) return;
  assert(m_Items.front() != nullptr && "pFirstItem != nullptr");
  assert(m_Items.back() != nullptr && "pLastItem != nullptr");
  m_Items.front()->SetFirst(1);
  m_Items.back()->SetLast(1);
}

void CVXE_GroupUndoItem::Undo() {
  for (size_t i = m_Items.size(); i-- > 0;) m_Items[i]->Undo();
}

void CVXE_GroupUndoItem::Redo() {
  for (CVXE_UndoItem* item : m_Items) item->Redo();
}

void CVXE_GroupUndoItem::Rebind(CVXE_Edit* edit) {
  for (CVXE_UndoItem* item : m_Items) item->Rebind(edit);
}

// With m_nEnd at 5, a letter typed at 5 continues the run, but once a space has been added only
// further spaces do.
bool CVXE_TypingUndoItem::Continues(int at, wchar_t word) const {
  // A word begun after spaces is the next run's.
  return at == m_nEnd && !(m_bSpaceSeen && !iswspace(word));
}

void CVXE_TypingUndoItem::Add(CVXE_UndoItem* item, int after, wchar_t word) {
  AddUndoItem(item);
  UpdateItems();
  m_nEnd = after;
  if (iswspace(word)) m_bSpaceSeen = true;
}

void CVXE_Undo::AddItem(IVXE_UndoItem* item) {
  assert(!m_bWorking && "!m_bWorking");
  assert(item != nullptr && "pItem != nullptr");
  assert(m_nBufSize > 1 && "m_nBufSize > 1");
  // A new step discards what could have been redone.
  while (CountItems() > m_nCurUndoPos) {
    m_UndoItemStack.back()->Release();
    m_UndoItemStack.pop_back();
  }
  // At capacity the oldest step is dropped, so undoing to position 0 no longer reaches the
  // starting text; m_bIntact at 0 keeps IsModified true even there.
  if (CountItems() >= m_nBufSize) {
    m_UndoItemStack.front()->Release();
    m_UndoItemStack.erase(m_UndoItemStack.begin());
    m_bIntact = 0;
  }
  m_UndoItemStack.push_back(item);
  m_nCurUndoPos = CountItems();
  m_bModified = 1;
}

void CVXE_Undo::Undo() {
  if (m_nCurUndoPos <= 0) return;
  m_bWorking = 1;
  // The position counts applied steps: at 3 this undoes index 2, and Redo at position 2 replays
  // that same index.
  m_UndoItemStack[m_nCurUndoPos - 1]->Undo();
  m_nCurUndoPos--;
  m_bModified = m_nCurUndoPos != 0;
  m_bWorking = 0;
}

void CVXE_Undo::Redo() {
  if (m_nCurUndoPos >= CountItems()) return;
  m_bWorking = 1;
  m_UndoItemStack[m_nCurUndoPos]->Redo();
  m_nCurUndoPos++;
  m_bModified = 1;
  m_bWorking = 0;
}

void CVXE_Undo::Reset() {
  for (size_t i = m_UndoItemStack.size(); i-- > 0;) m_UndoItemStack[i]->Release();
  m_UndoItemStack.clear();
  m_nCurUndoPos = 0;
}

void CVXE_Undo::Swap(CVXE_Undo& other) {
  // m_bWorking is not exchanged, so neither history may be in the middle of a replay.
  assert(!m_bWorking && !other.m_bWorking && "!m_bWorking");
  std::swap(m_UndoItemStack, other.m_UndoItemStack);
  std::swap(m_nCurUndoPos, other.m_nCurUndoPos);
  std::swap(m_nBufSize, other.m_nBufSize);
  std::swap(m_bModified, other.m_bModified);
  std::swap(m_bIntact, other.m_bIntact);
}

void CVXE_Undo::Rebind(CVXE_Edit* edit) {
  for (IVXE_UndoItem* item : m_UndoItemStack) item->Rebind(edit);
}

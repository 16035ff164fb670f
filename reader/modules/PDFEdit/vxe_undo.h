// Undo history of the edit engine: items that replay one operation, groups
// that replay several as one step, and a bounded stack of them.
#ifndef VXE_UNDO_H
#define VXE_UNDO_H

#include <vector>

#include "vx/vx_string.h"

class CVXE_Edit;

class IVXE_UndoItem {
 public:
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual vx_wstring GetUndoTitle() const = 0;
  virtual void Release() = 0;
  // The engine the item replays on, when its history moves to another
  // engine holding the same text; an item that replays on none ignores it.
  virtual void Rebind(CVXE_Edit*) {}

 protected:
  virtual ~IVXE_UndoItem() {}
};

class CVXE_UndoItem : public IVXE_UndoItem {
 public:
  vx_wstring GetUndoTitle() const override { return vx_wstring(); }
  void Release() override { delete this; }
  void SetFirst(int first) { m_bFirst = first; }
  void SetLast(int last) { m_bLast = last; }
  int IsFirst() const { return m_bFirst; }
  int IsLast() const { return m_bLast; }

 private:
  int m_bFirst = 1;
  int m_bLast = 1;
};

class CVXE_GroupUndoItem : public IVXE_UndoItem {
 public:
  explicit CVXE_GroupUndoItem(const vx_wstring& title) : m_sTitle(title) {}
  ~CVXE_GroupUndoItem() override;
  CVXE_GroupUndoItem(const CVXE_GroupUndoItem&) = delete;
  CVXE_GroupUndoItem& operator=(const CVXE_GroupUndoItem&) = delete;
  void AddUndoItem(CVXE_UndoItem* item);
  // Marks the first and last items so that replays paint once.
  void UpdateItems();
  int CountItems() const { return static_cast<int>(m_Items.size()); }
  void Undo() override;
  void Redo() override;
  vx_wstring GetUndoTitle() const override { return m_sTitle; }
  void Release() override { delete this; }
  void Rebind(CVXE_Edit* edit) override;

 private:
  vx_wstring m_sTitle;
  std::vector<CVXE_UndoItem*> m_Items;
};

// Characters typed one after another, a word and the spaces after it: one
// step. It stays open while typing goes on where it ended.
class CVXE_TypingUndoItem : public CVXE_GroupUndoItem {
 public:
  CVXE_TypingUndoItem() : CVXE_GroupUndoItem(vx_wstring()) {}
  // Whether a character typed at word index `at` belongs to this run.
  bool Continues(int at, wchar_t word) const;
  void Add(CVXE_UndoItem* item, int after, wchar_t word);

 private:
  int m_nEnd = -1;
  bool m_bSpaceSeen = false;
};

class CVXE_Undo {
 public:
  explicit CVXE_Undo(int capacity = 10000) : m_nBufSize(capacity) {}
  virtual ~CVXE_Undo() { Reset(); }
  CVXE_Undo(const CVXE_Undo&) = delete;
  CVXE_Undo& operator=(const CVXE_Undo&) = delete;

  void AddItem(IVXE_UndoItem* item);
  void Undo();
  void Redo();
  int CanUndo() const { return m_nCurUndoPos > 0; }
  int CanRedo() const { return m_nCurUndoPos < CountItems(); }
  int IsModified() const { return m_bModified || !m_bIntact; }
  int IsWorking() const { return m_bWorking; }
  void Reset();
  // Exchanges the whole history (steps, position and flags) with `other`.
  void Swap(CVXE_Undo& other);
  void Rebind(CVXE_Edit* edit);
  int CountItems() const { return static_cast<int>(m_UndoItemStack.size()); }
  int GetPosition() const { return m_nCurUndoPos; }
  // The step Undo would take back when nothing is there to redo; null
  // otherwise.
  IVXE_UndoItem* Last() const {
    return m_nCurUndoPos > 0 && m_nCurUndoPos == CountItems() ? m_UndoItemStack.back() : nullptr;
  }

 private:
  std::vector<IVXE_UndoItem*> m_UndoItemStack;
  int m_nCurUndoPos = 0;
  int m_nBufSize;
  int m_bModified = 0;
  int m_bIntact = 1;
  int m_bWorking = 0;
};

#endif  // VXE_UNDO_H

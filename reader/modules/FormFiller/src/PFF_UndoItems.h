// The undo steps of filled fields: a field's value, choice, list selection
// or check state as it was before a commit and after, and the edit
// window's own typing steps while a field is open.
#ifndef PFF_UNDOITEMS_H
#define PFF_UNDOITEMS_H

#include <vector>

#include "framework/document/rf_docmodel.h"

class CPDW_Edit;
class CRF_Reader;
class CRF_Widget;
class pdf_dictionary;

// One typing step of an open edit window. The window goes with Escape,
// focus loss and undo; its steps go with it (DropStepsOf), so the stack
// never holds a step whose window is gone.
class CPFF_EditUndoItem : public IRF_UndoItem {
 public:
  CPFF_EditUndoItem(CPDW_Edit* edit, const vx_wstring& description);
  void Undo() override;
  void Redo() override;
  vx_wstring GetDescription() override;
  void Release() override { delete this; }
  // Takes every step of the window off the document's stack.
  static void DropStepsOf(CPDW_Edit* edit, CRF_Document* doc);
  static int CountSteps();

 protected:
  ~CPFF_EditUndoItem() override;

 private:
  CPDW_Edit* m_pEdit;
  vx_wstring m_wsDescription;
};

// A committed field change; the widget is found again through its
// dictionary, so a step whose widget went does nothing.
class CPFF_UndoItem : public IRF_UndoItem {
 public:
  CPFF_UndoItem(CRF_Reader* reader, CRF_Page* page, pdf_dictionary* dict);
  vx_wstring GetDescription() override;
  void Release() override { delete this; }

 protected:
  ~CPFF_UndoItem() override {}
  CRF_Widget* FindWidget() const;
  // Marks the document modified and, after an undo, drops the widget's
  // windows so that the next one shows the restored value.
  void Finish(CRF_Widget* widget, bool undo);

  CRF_Reader* m_pApp;
  CRF_Page* m_pPage;
  pdf_dictionary* m_pWidgetDict;
};

class CPFF_UndoItem_TextField : public CPFF_UndoItem {
 public:
  CPFF_UndoItem_TextField(CRF_Reader* reader, CRF_Page* page, pdf_dictionary* dict,
                          const vx_wstring& oldValue, const vx_wstring& newValue)
      : CPFF_UndoItem(reader, page, dict), m_wsOld(oldValue), m_wsNew(newValue) {}
  void Undo() override;
  void Redo() override;

 private:
  vx_wstring m_wsOld, m_wsNew;
};

class CPFF_UndoItem_ComboBox : public CPFF_UndoItem {
 public:
  CPFF_UndoItem_ComboBox(CRF_Reader* reader, CRF_Page* page, pdf_dictionary* dict,
                         const vx_wstring& oldText, const vx_wstring& newText)
      : CPFF_UndoItem(reader, page, dict),
        m_bTextMode(1),
        m_wsOld(oldText),
        m_wsNew(newText),
        m_nOld(-1),
        m_nNew(-1) {}
  CPFF_UndoItem_ComboBox(CRF_Reader* reader, CRF_Page* page, pdf_dictionary* dict, int oldIndex,
                         int newIndex)
      : CPFF_UndoItem(reader, page, dict), m_bTextMode(0), m_nOld(oldIndex), m_nNew(newIndex) {}
  void Undo() override;
  void Redo() override;

 private:
  void Apply(int index, const vx_wstring& text);
  int m_bTextMode;
  vx_wstring m_wsOld, m_wsNew;
  int m_nOld, m_nNew;
};

class CPFF_UndoItem_ListBox : public CPFF_UndoItem {
 public:
  CPFF_UndoItem_ListBox(CRF_Reader* reader, CRF_Page* page, pdf_dictionary* dict,
                        const std::vector<int>& oldSel, int oldTop, const std::vector<int>& newSel,
                        int newTop)
      : CPFF_UndoItem(reader, page, dict),
        m_Old(oldSel),
        m_New(newSel),
        m_nOldTop(oldTop),
        m_nNewTop(newTop) {}
  void Undo() override;
  void Redo() override;

 private:
  void Apply(CRF_Widget* widget, const std::vector<int>& sel, int top);
  std::vector<int> m_Old, m_New;
  int m_nOldTop, m_nNewTop;
};

class CPFF_UndoItem_CheckRadio : public CPFF_UndoItem {
 public:
  CPFF_UndoItem_CheckRadio(CRF_Reader* reader, CRF_Page* page, pdf_dictionary* dict, int oldState,
                           pdf_dictionary* previous, int newState)
      : CPFF_UndoItem(reader, page, dict),
        m_nOld(oldState),
        m_pPrevious(previous),
        m_nNew(newState) {}
  void Undo() override;
  void Redo() override;

 private:
  int m_nOld;
  pdf_dictionary* m_pPrevious;
  int m_nNew;
};

// Pushes the step onto the widget's document's stack.
void PFF_PushUndo(CRF_Widget* widget, IRF_UndoItem* item);

#endif  // PFF_UNDOITEMS_H

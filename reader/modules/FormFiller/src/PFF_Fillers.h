// The field fillers of the field kinds: text fields, the three button
// kinds, combo boxes and list boxes.
#ifndef PFF_FILLERS_H
#define PFF_FILLERS_H

#include <memory>
#include <set>
#include <vector>

#include "PDFEdit/vxe_undo.h"
#include "PDFWindow/pdw_editctrl.h"
#include "PFF_FormField.h"

// The header uses these classes only through pointers, so declarations are enough and their
// headers stay out of the files that include this one.
class CPDW_ComboBox;
class CPDW_Edit;
class CPDW_ListBox;
class CRF_FontMap;
class CRF_Page;

// Makes the filler of a widget of field kind 1 to 6.
CPFF_FormField* PFF_CreateFieldFiller(CRF_Reader* reader, CRF_Widget* widget, int kind);

// Besides being a filler, this class is the focus handler and the edit listener for its window.
// OnSetFocus and OnKillFocus therefore exist in two forms: the one with a CRF_Annot concerns the
// annotation's focus, the one with a CPDW_Wnd the window's. Changing a parameter type would
// override the wrong one or none.
class CPFF_TextField : public CPFF_FormField, public IPDW_FocusHandler, public IPDW_Edit_Notify {
 public:
  CPFF_TextField(CRF_Reader* reader, CRF_Widget* widget);
  // Windows that use members of this class have to be gone when this destructor ends. The base
  // destructor also destroys windows, but it runs after these members no longer exist.
  ~CPFF_TextField() override;

  int OnLButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnSetFocus(CRF_Annot*, unsigned) override;
  int OnKillFocus(CRF_Annot*, unsigned) override;
  int OnKeyDown(CRF_Annot*, unsigned, unsigned) override;
  int OnChar(CRF_Annot*, unsigned, unsigned) override;
  void InsertText(const wchar_t* text) override;
  void SetText(const wchar_t* text) override;
  void GetActionData(CRF_PageView*, pdf_aaction::AActionType, RF_FieldAction&) override;
  void SetActionData(CRF_PageView*, pdf_aaction::AActionType, const RF_FieldAction&) override;
  void SaveState(CRF_PageView*) override;
  void RestoreState(CRF_PageView*) override;
  // Called by GetPDFWindow when the widget's appearance has changed since the window was made.
  // restoreValue is nonzero while the field's value is still the one the window started from.
  CPDW_Wnd* ResetPDFWindow(CRF_PageView* view, int restoreValue) override;
  // CommitData asks this first. An answer of 0 ends the commit as a success, and SaveData is then
  // not called.
  int IsDataChanged(CRF_PageView*) override;
  void SaveData(CRF_PageView*) override;
  int IsFieldFull(CRF_PageView*) override;
  PDW_CREATEPARAM GetCreateParam() override;
  // GetPDFWindow passes its private data inside cp. If this returns null the caller frees that
  // data, so an override must not free it as well.
  CPDW_Wnd* NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView* view) override;

  vx_point GetCaretPos();
  void SetTextFieldCaretPos();
  void ReportCaretPos(const vx_point& point);
  // Static, so the question can be asked for a widget that has no filler object.
  static int IsTextOverflow(CRF_PageView* view, CRF_Widget* widget);
  static void DrawScrollMark(CRF_PageView* view, CRF_Widget* widget, vx_render_device* device,
                             vx_matrix* matrix);
  void ExecTextFieldFireEvent(CRF_Reader* reader, vx_wstring url);

  // IPDW_FocusHandler
  void OnSetFocus(CPDW_Wnd* wnd) override;
  void OnKillFocus(CPDW_Wnd* wnd) override;
  // IPDW_Edit_Notify
  void OnAddUndo(CPDW_Edit* edit) override;

 private:
  CPDW_Edit* Edit(CRF_PageView* view) const;
  // The base class reaches the editor through this virtual call for its edit commands and for
  // PendingInput. A null result makes the commands do nothing.
  CPDW_Edit* CurrentEdit(CRF_Document* doc) const override;
  void HoldUndo(CRF_PageView* view);
  void GiveUndoBack(CPDW_Edit* edit);

  CRF_FontMap* m_pFontMap;
  int m_nSelStart, m_nSelEnd;
  vx_wstring m_wsText;
  // The editor's steps while the field is left to be focused again (a
  // save), with the text they were taken on.
  std::unique_ptr<CVXE_Undo> m_pHeldUndo;
  vx_wstring m_wsHeldText;
  // An input object forwards characters and caret queries to an editor through a plain pointer, so
  // it must not be used once that editor is destroyed.
  std::vector<CPFF_EditInput*> m_Inputs;
  std::vector<CPDW_Wnd*> m_InputWnds;
};

// Common base of the push button, check box and radio button fillers. The two mouse flags exist
// once per filler, while windows are kept once per page view, so the flags do not tell views
// apart.
class CPFF_Button : public CPFF_FormField {
 public:
  CPFF_Button(CRF_Reader* reader, CRF_Widget* widget);
  int OnLButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnRButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnRButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnMouseMove(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  void OnMouseEnter(CRF_PageView*, CRF_Annot*, unsigned) override;
  void OnMouseExit(CRF_PageView*, CRF_Annot*, unsigned) override;
  // The base versions draw the annotation with its Normal appearance, which cannot show a hovered
  // or pressed button.
  void OnDraw(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) override;
  void OnDrawDeactive(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) override;

 protected:
  // The page event "fieldClicked" with the field's full name.
  void FireClicked();
  int m_bMouseIn;
  int m_bMouseDown;
};

// Shared by check boxes and radio buttons.
class CPFF_CheckButton : public CPFF_Button {
 public:
  // CPFF_CheckBox passes 0 and CPFF_RadioButton passes 1, so a shared method can choose by
  // m_bRadio without a further override.
  CPFF_CheckButton(CRF_Reader* reader, CRF_Widget* widget, int radio)
      : CPFF_Button(reader, widget), m_bRadio(radio) {}
  int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnKeyDown(CRF_Annot*, unsigned, unsigned) override;
  int OnChar(CRF_Annot*, unsigned, unsigned) override;
  int IsDataChanged(CRF_PageView*) override;
  void SaveData(CRF_PageView*) override;
  CPDW_Wnd* NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView* view) override;

 protected:
  // Takes the general window type, which is what GetPDFWindow returns, so a result from there can
  // be passed on without a cast.
  int WindowChecked(CPDW_Wnd* window) const;
  void SetWindowChecked(CPDW_Wnd* window, int checked);
  // A commit the scripts refused: the window shows the field again.
  int Commit(CRF_PageView* view, unsigned flags);
  int m_bRadio;
};

class CPFF_CheckBox : public CPFF_CheckButton {
 public:
  CPFF_CheckBox(CRF_Reader* reader, CRF_Widget* widget) : CPFF_CheckButton(reader, widget, 0) {}
};

// Differs from the check box filler by the radio flag and by its own handling of the right button
// release.
class CPFF_RadioButton : public CPFF_CheckButton {
 public:
  CPFF_RadioButton(CRF_Reader* reader, CRF_Widget* widget) : CPFF_CheckButton(reader, widget, 1) {}
  int OnRButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
};

// Derives from CPFF_Button directly and has no on or off state of its own. IsDataChanged and
// SaveData are not overridden, so the base answers apply in a commit.
class CPFF_PushButton : public CPFF_Button {
 public:
  using CPFF_Button::CPFF_Button;
  int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnChar(CRF_Annot*, unsigned, unsigned) override;
  CPDW_Wnd* NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView* view) override;
};

// Has the same double role towards its window as the text field filler. Its editor is a part of
// the combo window, so DestroyWindow asks the window for it before dropping undo steps.
class CPFF_ComboBox : public CPFF_FormField, public IPDW_FocusHandler, public IPDW_Edit_Notify {
 public:
  CPFF_ComboBox(CRF_Reader* reader, CRF_Widget* widget);
  ~CPFF_ComboBox() override;
  int OnKeyDown(CRF_Annot*, unsigned, unsigned) override;
  int OnChar(CRF_Annot*, unsigned, unsigned) override;
  void GetActionData(CRF_PageView*, pdf_aaction::AActionType, RF_FieldAction&) override;
  void SetActionData(CRF_PageView*, pdf_aaction::AActionType, const RF_FieldAction&) override;
  void SaveState(CRF_PageView*) override;
  void RestoreState(CRF_PageView*) override;
  CPDW_Wnd* ResetPDFWindow(CRF_PageView* view, int restoreValue) override;
  void OnKeyStroke(int& exit) override;
  int IsDataChanged(CRF_PageView*) override;
  void SaveData(CRF_PageView*) override;
  int IsFieldFull(CRF_PageView*) override;
  PDW_CREATEPARAM GetCreateParam() override;
  CPDW_Wnd* NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView* view) override;
  void OnSetFocus(CPDW_Wnd* wnd) override;
  void OnKillFocus(CPDW_Wnd* wnd) override;
  // The base class runs Undo and Redo through the document, and only while the editor has a step
  // too. The two histories therefore have to stay in step.
  void OnAddUndo(CPDW_Edit* edit) override;

 private:
  CPDW_ComboBox* Combo(CRF_PageView* view) const;
  CPDW_Edit* CurrentEdit(CRF_Document* doc) const override;
  CRF_FontMap* m_pFontMap;
  // These members exist once per filler, although the methods that take a page view can be called
  // for several views.
  int m_nSavedSel;
  int m_nEditStart, m_nEditEnd;
  vx_wstring m_wsText;
};

// Works without an editor: CurrentEdit is not overridden here, and the class is neither a focus
// handler nor an edit listener.
class CPFF_ListBox : public CPFF_FormField {
 public:
  CPFF_ListBox(CRF_Reader* reader, CRF_Widget* widget);
  ~CPFF_ListBox() override;
  int OnKeyDown(CRF_Annot*, unsigned, unsigned) override;
  int OnChar(CRF_Annot*, unsigned, unsigned) override;
  void GetActionData(CRF_PageView*, pdf_aaction::AActionType, RF_FieldAction&) override;
  // Data handed back through this call is dropped, so it cannot change the list.
  void SetActionData(CRF_PageView*, pdf_aaction::AActionType, const RF_FieldAction&) override {}
  void SaveState(CRF_PageView*) override;
  void RestoreState(CRF_PageView*) override;
  CPDW_Wnd* ResetPDFWindow(CRF_PageView* view, int restoreValue) override;
  void OnKeyStroke(int& exit) override;
  int IsDataChanged(CRF_PageView*) override;
  void SaveData(CRF_PageView*) override;
  PDW_CREATEPARAM GetCreateParam() override;
  CPDW_Wnd* NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView* view) override;

 private:
  CPDW_ListBox* List(CRF_PageView* view) const;
  CRF_FontMap* m_pFontMap;
  // A set holds each number once and in order, so two sets compare equal whatever order their
  // numbers were added in.
  std::set<int> m_Initial;
  std::vector<int> m_Saved;
};

// Return, then Enter, then Escape: key codes of the window's keys.
enum { PFF_KEY_RETURN = 0x1000004, PFF_KEY_ENTER = 0x1000005, PFF_KEY_ESCAPE = 0x1000000 };

// Shared by the choice fillers and the text field: Return commits, leaves
// the field and moves to its named next field; 0 when refused.
int PFF_CommitAndLeave(CPFF_FormField* filler, CRF_PageView* view, unsigned flags);

#endif  // PFF_FILLERS_H

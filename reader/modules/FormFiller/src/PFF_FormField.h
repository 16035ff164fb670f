// The field filler base: one per widget, owning one in-page window per
// page view. It maps between PDF space and the window, builds the window's
// creation record from the widget, forwards pointer and key events, and
// commits a changed value (keystroke commit, validate, save, calculate).
// Also the rectangle helpers, the image field filler (no window at all),
// the input-method bridge and the spell-check stub.
#ifndef PFF_FORMFIELD_H
#define PFF_FORMFIELD_H

#include <map>

#include "PDFWindow/pdw_utils.h"
#include "PDFWindow/pdw_wnd.h"
#include "PDFWindow/rf_iinput_method.h"
#include "framework/form/rf_widget_handler.h"

class CPDW_Edit;
class CRF_Reader;
class CRF_Widget;

// Attached to every window: whom it edits, where, and the widget's ages
// when it was made.
struct PFF_PrivateData {
  CRF_Widget* pWidget = nullptr;
  CRF_PageView* pPageView = nullptr;
  unsigned nAppearanceAge = 0;
  unsigned nValueAge = 0;
};

// The system handler of a filler's windows. Their host is the document
// view (a view drawn into a window of its own has no widget to repaint):
// repaints go to the view's InvalidateView, everything else to the
// reader's handler with the view's widget.
class CPFF_ViewSystemHandler : public IRF_SystemHandler {
 public:
  explicit CPFF_ViewSystemHandler(IRF_SystemHandler* base) : m_pBase(base) {}
  void InvalidateRect(void* view, vx_rect rect) override;
  vx_wstring GetClipboardText(void* view) override;
  int SetClipboardText(void* view, vx_wstring text) override;
  void ClientToScreen(void* view, int& x, int& y) override;
  void ScreenToClient(void* view, int& x, int& y) override;
  void SetCursor(RF_CursorType type) override;
  void ShowCursor(int show) override;
  void Beep(int type) override;
  void* CreatePopupMenu() override;
  int AppendMenuItem(void* menu, int id, vx_wstring text) override;
  int EnableMenuItem(void* menu, int id, int enable) override;
  int TrackPopupMenu(void* menu, int x, int y, void* view) override;
  void DestroyMenu(void* menu) override;
  int SetTimer(int elapse, void (*callback)(int)) override;
  void KillTimer(int id) override;
  pdf_datetime GetLocalTime() override;

 private:
  // The widget of the view a window names as its host.
  static void* Widget(void* view);
  IRF_SystemHandler* m_pBase;
};

class CPFF_FormField : public IRF_WidgetFiller, public IPDW_Provider, public CPDW_TimerHandler {
 public:
  CPFF_FormField(CRF_Reader* reader, CRF_Widget* widget);
  ~CPFF_FormField() override;

  // IRF_WidgetFiller
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnLButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnLButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnRButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnRButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnRButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnMouseMove(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnMouseWheel(CRF_PageView*, CRF_Annot*, unsigned, short, vx_point) override;
  int OnSetFocus(CRF_Annot*, unsigned) override;
  int OnKillFocus(CRF_Annot*, unsigned) override;
  int OnKeyDown(CRF_Annot*, unsigned, unsigned) override;
  int OnChar(CRF_Annot*, unsigned, unsigned) override;
  void OnDraw(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) override;

  // Drawn while the field is not being edited: the widget's appearance.
  virtual void OnDrawDeactive(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                              const vx_matrix* matrix);
  // The edit window of the document's current page view that the
  // clipboard and selection commands below act on; none for fields
  // without typed text.
  virtual CPDW_Edit* CurrentEdit(CRF_Document*) const { return nullptr; }
  int CanSelectAll(CRF_Document* doc);
  int CanDelete(CRF_Document* doc);
  int CanCopy(CRF_Document* doc);
  int CanCut(CRF_Document* doc);
  int CanPaste(CRF_Document* doc);
  void DoSelectAll(CRF_Document* doc);
  void DoDelete(CRF_Document* doc);
  void DoCopy(CRF_Document* doc);
  void DoCut(CRF_Document* doc);
  void DoPaste(CRF_Document* doc);
  void DoDeselect(CRF_Document* doc);
  void InsertText(const wchar_t*) override {}
  virtual void SetText(const wchar_t*) {}

  // CPDW_TimerHandler
  IRF_SystemHandler* GetSystemHandler() const override;
  // IPDW_Provider
  vx_matrix GetWindowMatrix(void* privateData) override;
  vx_wstring LoadPopupMenuString(CPDW_Edit* edit, int id) override;
  int CanUndo(CPDW_Edit* edit) override;
  int CanRedo(CPDW_Edit* edit) override;
  int Undo(CPDW_Edit* edit) override;
  int Redo(CPDW_Edit* edit) override;

  virtual void GetActionData(CRF_PageView*, pdf_aaction::AActionType, RF_FieldAction&) {}
  virtual void SetActionData(CRF_PageView*, pdf_aaction::AActionType, const RF_FieldAction&) {}
  virtual void SaveState(CRF_PageView*) {}
  virtual void RestoreState(CRF_PageView*) {}
  // Rebuilds the window behind a new appearance; the base keeps it.
  virtual CPDW_Wnd* ResetPDFWindow(CRF_PageView* view, int restoreValue);
  virtual void OnKeyStroke(int& exit) {}
  virtual int IsDataChanged(CRF_PageView*) { return 0; }
  virtual void SaveData(CRF_PageView*) {}
  virtual int IsFieldFull(CRF_PageView*) { return 0; }
  virtual PDW_CREATEPARAM GetCreateParam();
  // Null: the field gets no window.
  virtual CPDW_Wnd* NewPDFWindow(const PDW_CREATEPARAM& param, CRF_PageView* view) = 0;
  virtual vx_rect GetFocusBox(CRF_PageView* view);

  CPDW_Wnd* GetPDFWindow(CRF_PageView* view, int create);
  void DestroyPDFWindow(CRF_PageView* view);
  void DestroyAllPDFWindow();
  int CountPDFWindows() const { return (int)m_WindowMap.size(); }
  // Leaves editing without a commit; `destroy` also drops the window.
  void EscapeFiller(CRF_PageView* view, int destroy);
  // 1 when the field may be left, 0 when a script refused the value.
  int CommitData(CRF_PageView* view, unsigned flags);
  // The open editor's text becomes the field's value as it stands, no
  // script run (the program must end: IRF_AnnotHandler::KeepPendingInput).
  int KeepPendingInput();
  // Non-zero while the open editor holds typing that differs from the
  // field's value; `text` gets it.
  int PendingInput(vx_wstring* text);
  CRF_PageView* GetCurPageView();
  int IsValid() const { return m_bValid; }
  void SetChangeMark();
  CRF_Widget* GetWidget() const { return m_pWidget; }

  // Window space is the field's upright space: origin at the unrotated
  // lower-left corner, width and height swapped for 90 and 270.
  vx_matrix GetCurMatrix();
  vx_gpoint PFFtoPDW(const vx_gpoint& point);
  pdf_rect PFFtoPDW(const pdf_rect& rect);
  vx_gpoint PDWtoPFF(const vx_gpoint& point);
  pdf_rect PDWtoPFF(const pdf_rect& rect);
  vx_rect PFFtoWnd(CRF_PageView* view, const pdf_rect& rect);
  vx_gpoint WndtoPDW(CRF_PageView* view, const vx_point& point);
  pdf_rect GetPDFWindowRect();

 protected:
  void InvalidateBox(CRF_PageView* view);
  void DestroyWindow(CPDW_Wnd* window);

  CRF_Reader* m_pApp;
  CRF_Widget* m_pWidget;
  int m_bValid;
  std::map<CRF_PageView*, CPDW_Wnd*> m_WindowMap;
  CPFF_ViewSystemHandler m_ViewHandler;
};

// A filler that takes part in no interaction: no window, no events, no
// drawing, nothing to commit.
class CPFF_ImageField : public CPFF_FormField {
 public:
  using CPFF_FormField::CPFF_FormField;
  int OnLButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override { return 0; }
  int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override { return 0; }
  int OnMouseMove(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override { return 0; }
  void OnMouseEnter(CRF_PageView*, CRF_Annot*, unsigned) override {}
  void OnMouseExit(CRF_PageView*, CRF_Annot*, unsigned) override {}
  void OnDraw(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) override {}
  void OnDrawDeactive(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) override {}
  int IsDataChanged(CRF_PageView*) override { return 0; }
  void SaveData(CRF_PageView*) override {}
  CPDW_Wnd* NewPDFWindow(const PDW_CREATEPARAM&, CRF_PageView*) override { return nullptr; }
};

// Rectangles are (left, right, bottom, top), y up.
class CPFF_Utils {
 public:
  static pdf_rect MaxRect(const pdf_rect& a, const pdf_rect& b);
  static pdf_rect InflateRect(const pdf_rect& r, const float& width);
  static pdf_rect DeflateRect(const pdf_rect& r, const float& width);
  // Visits the object and all it holds (references followed once each);
  // 1 for an indirect object.
  static int TraceObject(pdf_object* obj);
};

// The input method's characters into an edit window.
class CPFF_EditInput : public IRF_InputMethodHandler {
 public:
  explicit CPFF_EditInput(CPDW_Edit* edit) : m_pEdit(edit) {}
  void OnCharsetChanged(unsigned char charset, unsigned int codePage);
  // Stops at the first character the edit refuses.
  void OnUnicodeChar(const wchar_t* text, int length, unsigned int flags);
  void OnGetPosition(vx_point& point);

 private:
  CPDW_Edit* m_pEdit;
};

// Spell checking is not offered: every word passes, nothing is suggested.
class CPFF_SpellCheck : public IPDW_SpellCheck {
 public:
  CPFF_SpellCheck(CRF_Reader* reader, const vx_wstring& language)
      : m_pApp(reader), m_wsLanguage(language) {}
  int CheckWord(const char*) override { return 0; }
  void GetSuggestWords(const char*, std::vector<vx_string>&) override {}

 private:
  CRF_Reader* m_pApp;
  vx_wstring m_wsLanguage;
  int m_nReserved = 0;
};

#endif  // PFF_FORMFIELD_H

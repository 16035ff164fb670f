// The reader's one form filler: a field filler per widget, the widget's
// E, X, D, U, Fo, Bl and K actions run around the events, the commit-time
// field events, the in-page windows' notifications, and the undo and
// page-close notifications of the reader.
#ifndef PFF_FORMFILLER_H
#define PFF_FORMFILLER_H

#include <map>

#include "PDFWindow/pdw_edit.h"
#include "PFF_FormField.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/reader/rf_reader.h"

class CRF_Widget;

// Makes the field filler of a widget of a field kind (1 to 6); null for
// none. "Form filling" installs the fillers of the field kinds; tests
// install their own.
typedef CPFF_FormField* (*PFF_FieldFillerFactory)(CRF_Reader* reader, CRF_Widget* widget, int kind);

class CPFF_FormFiller : public IRF_WidgetFiller,
                        public IPDW_Filler_Notify,
                        public IRF_UndoEventHandler,
                        public IRF_PageEventHandler {
 public:
  explicit CPFF_FormFiller(CRF_Reader* reader);
  ~CPFF_FormFiller() override;

  // The field filler of the annotation, made by field kind with `create`.
  CPFF_FormField* GetFormFiller(CRF_Annot* annot, int create);
  CPFF_FormField* GetFormFiller(CRF_Annot* annot) override;
  void UnRegisterFormFiller(CRF_Annot* annot);
  void SetFieldFillerFactory(PFF_FieldFillerFactory factory) { m_Factory = factory; }
  int CountFormFillers() const { return (int)m_FillerMap.size(); }
  static int IsFillingAllowed(CRF_Widget* widget);
  static int IsValidAnnot(CRF_Reader*, CRF_Document*, CRF_DocView*, CRF_PageView* view,
                          CRF_Annot* annot);
  vx_string GetType() const { return "Form Filler"; }
  int IsRunningAction() const { return m_bRunningAction; }

  // IRF_WidgetFiller
  void OnCreate(CRF_Annot* annot) override;
  void OnRelease(CRF_Annot* annot) override;
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnLButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnLButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnRButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnRButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnRButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnMouseMove(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override;
  int OnMouseWheel(CRF_PageView*, CRF_Annot*, unsigned, short, vx_point) override;
  void OnMouseEnter(CRF_PageView*, CRF_Annot*, unsigned) override;
  void OnMouseExit(CRF_PageView*, CRF_Annot*, unsigned) override;
  int OnSetFocus(CRF_Annot*, unsigned) override;
  int OnKillFocus(CRF_Annot*, unsigned) override;
  int KeepPendingInput(CRF_Annot*) override;
  int PendingInput(CRF_Annot*, vx_wstring*) override;
  void OnSelected(CRF_Annot*) override;
  void OnDeSelected(CRF_Annot*) override;
  int OnKeyDown(CRF_Annot*, unsigned, unsigned) override;
  int OnChar(CRF_Annot*, unsigned, unsigned) override;
  void OnDraw(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) override;

  // IPDW_Filler_Notify
  void QueryWherePopup(void* privateData, float popupMin, float popupMax, int& below,
                       float& height) override;
  void OnBeforeKeyStroke(int editOrList, void* privateData, int keyCode, unsigned flags,
                         vx_wstring& change, const vx_wstring& changeEx, int selStart, int selEnd,
                         int keyDown, int& rc, int& exit) override;
  void OnAfterKeyStroke(int editOrList, void* privateData, int& exit) override;
  void OnTextCut(void* privateData, int kept, int given) override;
  void OnPopupPreOpen(void* privateData, unsigned flags, int& exit) override;
  void OnPopupPostOpen(void* privateData, unsigned flags, int& exit) override;

  // Ctrl+Z (Ctrl+Shift+Z with `redo`): the focused field's edit window
  // takes a step of its own typing; else the document's stack. 1 when a
  // step was taken.
  int UndoKey(CRF_Document* doc, int redo);
  // Where the caret stands in the focused field's open editor (a character
  // index), -1 when no typed text is open. A save leaves the field and
  // focuses it again, which selects all of it: PutCaret then sets the
  // caret back with nothing selected, so that the next key goes on typing.
  int FocusedCaret(CRF_Document* doc);
  void PutCaret(CRF_Document* doc, int caret);

  // IRF_UndoEventHandler: the edited field is left without a commit.
  void BeforeUndo(IRF_UndoItem*) override;
  void BeforeRedo(IRF_UndoItem*) override;
  // IRF_PageEventHandler: the windows of a closing page view go.
  void OnPageClose(CRF_PageView* view) override;

  // Clipboard and selection of the focused widget.
  int CanSelectAll(CRF_Document* doc, void* selection);
  void DoSelectAll(CRF_Document* doc, void* selection);
  int CanDelete(CRF_Document* doc, void* selection);
  void DoDelete(CRF_Document* doc, void* selection);
  int CanCopy(CRF_Document* doc, void* selection);
  void DoCopy(CRF_Document* doc, void* selection);
  int CanCut(CRF_Document* doc, void* selection);
  void DoCut(CRF_Document* doc, void* selection);
  int CanPaste(CRF_Document* doc);
  void DoPaste(CRF_Document* doc);
  void DoDeselectAll(CRF_Document* doc, void* selection);
  void LosingSelection(CRF_Document* doc, void* selection, int);

  // Field events of a commit.
  void OnKeyStrokeCommit(CRF_Widget* widget, CRF_PageView* view, unsigned flags, int& rc,
                         int& exit);
  void OnValidate(CRF_Widget* widget, CRF_PageView* view, unsigned flags, int& rc, int& exit);
  void OnCalculate(CRF_Widget* widget, CRF_PageView* view, unsigned flags, int& exit);
  void OnFormat(CRF_Widget* widget, CRF_PageView* view, unsigned flags, int& exit);
  void OnClick(CRF_Widget* widget, CRF_PageView* view, unsigned flags, int& reset, int& exit);
  void OnButtonUp(CRF_Widget* widget, CRF_PageView* view, unsigned flags, int& reset, int& exit);
  void OnFull(CRF_Widget*, CRF_PageView*, unsigned, int&, int&) {}
  void OnPreOpen(CRF_Widget*, CRF_PageView*, unsigned, int&, int&) {}
  void OnPostOpen(CRF_Widget*, CRF_PageView*, unsigned, int&, int&) {}
  static int GetCommitKey() { return 0; }
  static int GetKeyDown() { return 0; }

 private:
  // Runs E, X, D or Fo around an event; false when the annotation went.
  bool RunTrigger(CRF_Annot* annot, CRF_PageView* view, pdf_aaction::AActionType trigger,
                  unsigned flags);
  // After a script: rebuilds the window behind a new appearance.
  void AfterScript(CRF_Annot* annot, CRF_PageView* view, unsigned appearanceAge, unsigned valueAge);
  CRF_PageView* PageViewOf(CRF_Annot* annot);
  CRF_Widget* FocusedWidget(CRF_Document* doc, void* selection, bool needSelection);

  CRF_Reader* m_pApp;
  std::map<CRF_Annot*, CPFF_FormField*> m_FillerMap;
  // Set while a field action or event runs; every action path returns at
  // once while it is set. Each path that sets it restores what it found
  // (see running_action), so that nested loops (alerts, pickers) never
  // leave it cleared under a running script.
  int m_bRunningAction;
  PFF_FieldFillerFactory m_Factory;
};

#endif  // PFF_FORMFILLER_H

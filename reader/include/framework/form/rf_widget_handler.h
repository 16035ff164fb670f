// The handler of every form widget on a page. It makes the widget objects,
// decides whether a widget takes events at all (CanAnswer) and hands each
// event to exactly one delegate: the widget designer in design mode, else
// the signature, file-select or rich-text handler for their fields, else
// the widget filler (the form filler). It implements no field behaviour of
// its own beyond two overlays: the multi-selection frame and the field
// name label.
#ifndef RF_WIDGET_HANDLER_H
#define RF_WIDGET_HANDLER_H

#include "framework/document/rf_docmodel.h"

class CRF_Widget;
class IRF_FormHost;

// The form filler as the widget handler reaches it. Pointer events carry
// the flag word of the pointer record, key events no repeat count. The
// defaults take nothing.
class IRF_WidgetFiller {
 public:
  virtual ~IRF_WidgetFiller() {}
  virtual void OnCreate(CRF_Annot*) {}
  virtual void OnRelease(CRF_Annot*) {}
  virtual IRF_WidgetFiller* GetFormFiller(CRF_Annot*) { return nullptr; }
  // Types the text at the caret of the field's open editor, as keystrokes
  // would; nothing for fields without typed text.
  virtual void InsertText(const wchar_t*) {}
  virtual vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot);
  virtual int OnLButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnLButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnRButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnRButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnRButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMouseMove(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMouseWheel(CRF_PageView*, CRF_Annot*, unsigned, short, vx_point) { return 0; }
  virtual void OnMouseEnter(CRF_PageView*, CRF_Annot*, unsigned) {}
  virtual void OnMouseExit(CRF_PageView*, CRF_Annot*, unsigned) {}
  virtual int OnSetFocus(CRF_Annot*, unsigned) { return 1; }
  virtual int OnKillFocus(CRF_Annot*, unsigned) { return 1; }
  // IRF_AnnotHandler::KeepPendingInput for the field's open editor.
  virtual int KeepPendingInput(CRF_Annot*) { return 0; }
  // CRF_WidgetHandler::PendingInput for the field's open editor.
  virtual int PendingInput(CRF_Annot*, vx_wstring*) { return 0; }
  virtual void OnSelected(CRF_Annot*) {}
  virtual void OnDeSelected(CRF_Annot*) {}
  virtual int OnKeyDown(CRF_Annot*, unsigned, unsigned) { return 0; }
  virtual int OnChar(CRF_Annot*, unsigned, unsigned) { return 0; }
  virtual void OnDraw(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) {}
};

// The form designer as the widget handler reaches it: the filler's
// operations without GetFormFiller, with the painter form of OnDraw.
class IRF_WidgetDesigner {
 public:
  virtual ~IRF_WidgetDesigner() {}
  virtual void OnCreate(CRF_Annot*) {}
  virtual void OnRelease(CRF_Annot*) {}
  virtual vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot);
  virtual int OnLButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnLButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnRButtonDown(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnRButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnRButtonDblClk(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMouseMove(CRF_PageView*, CRF_Annot*, unsigned, vx_point) { return 0; }
  virtual int OnMouseWheel(CRF_PageView*, CRF_Annot*, unsigned, short, vx_point) { return 0; }
  virtual void OnMouseEnter(CRF_PageView*, CRF_Annot*, unsigned) {}
  virtual void OnMouseExit(CRF_PageView*, CRF_Annot*, unsigned) {}
  virtual int OnSetFocus(CRF_Annot*) { return 0; }
  virtual int OnKillFocus(CRF_Annot*) { return 0; }
  virtual void OnSelected(CRF_Annot*) {}
  virtual void OnDeSelected(CRF_Annot*) {}
  virtual int OnKeyDown(CRF_Annot*, unsigned, unsigned) { return 0; }
  virtual int OnChar(CRF_Annot*, unsigned, unsigned) { return 0; }
  virtual void OnDraw(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) {}
  virtual void OnDraw(CRF_PageView*, CRF_Annot*, void*, vx_rect&) {}
};

class CRF_WidgetHandler : public IRF_AnnotHandler {
 public:
  // Copies the delegates from the document's reader once.
  CRF_WidgetHandler(CRF_Document* document, int design);

  vx_string GetType() const override { return "Widget"; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override;
  void ReleaseAnnot(CRF_Annot* annot) override;
  int CanAnswer(CRF_Annot* annot) const override;
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) override;
  int OnLButtonDown(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnLButtonUp(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnLButtonDblClk(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnMButtonDown(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnMButtonUp(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnMButtonDblClk(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnRButtonDown(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnRButtonUp(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnRButtonDblClk(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnMouseMove(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) override;
  int OnMouseWheel(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, short, vx_point) override;
  void OnMouseEnter(CRF_PageView*, CRF_Annot*, unsigned int) override;
  void OnMouseLeave(CRF_PageView*, CRF_Annot*, unsigned int) override;
  int OnSetFocus(CRF_Annot*) override;
  int OnKillFocus(CRF_Annot*) override;
  // What is typed into the widget's open editor and not committed goes into
  // the field as it stands, with no script run: the program must end and
  // keeps its unsaved work. Non-zero when something changed.
  int KeepPendingInput(CRF_Annot* annot);
  // Non-zero while the widget's open editor holds typing that differs from
  // the field's value and is not committed; `text` (when given) gets it.
  int PendingInput(CRF_Annot* annot, vx_wstring* text);
  // The widget of `doc` whose focus is being taken while its value is
  // committed (the validate and blur scripts run then, the document's
  // focus already cleared); null outside. Its editor still holds the typing.
  static CRF_Annot* LeavingAnnot(CRF_Document* doc);
  int OnSelected(CRF_Annot*) override;
  int OnDeselected(CRF_Annot*) override;
  int OnKeyDown(CRF_Annot*, unsigned int, unsigned int, unsigned int) override;
  int OnKeyUp(CRF_Annot*, unsigned int, unsigned int, unsigned int) override { return 0; }
  int OnChar(CRF_Annot*, unsigned int, unsigned int, unsigned int) override;
  void OnDraw(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) override;
  void OnDraw(CRF_PageView*, CRF_Annot*, void* painter, vx_rect&) override;

  // Each replaces one delegate of this handler alone.
  void SetWidgetFiller(IRF_WidgetFiller* filler) { m_pFiller = filler; }
  void SetWidgetDesigner(IRF_WidgetDesigner* designer) { m_pDesigner = designer; }
  void SetSignatureHandler(IRF_AnnotHandler* handler) { m_pSignatureHandler = handler; }
  void SetFileSelectHandler(IRF_AnnotHandler* handler) { m_pFileSelectHandler = handler; }
  void SetRichTextHandler(IRF_AnnotHandler* handler) { m_pRichTextHandler = handler; }

  // 1 signature, 2 file-select, 3 rich text, 0 a form-filler widget.
  static int Category(CRF_Annot* annot);

 private:
  // The special handler that takes the widget's events outside design
  // mode: the first installed one whose category matches; null: the filler.
  IRF_AnnotHandler* Special(CRF_Annot* annot) const;
  // The delegate of the widget's category, installed or not.
  IRF_AnnotHandler* CategoryHandler(int category) const;
  void DrawSelectionFrame(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                          const vx_matrix* matrix);

  IRF_FormHost* m_pReader;
  CRF_Document* m_pDocument;
  int m_bDesign;
  IRF_WidgetFiller* m_pFiller;
  IRF_WidgetDesigner* m_pDesigner;
  IRF_AnnotHandler* m_pSignatureHandler;
  IRF_AnnotHandler* m_pFileSelectHandler;
  IRF_AnnotHandler* m_pRichTextHandler;
};

// 1 for a text field with the RichText flag.
int PFF_IsRichText(CRF_Widget* widget);
// 1 for a text field filled through a picker or handwriting rather than by
// typing: a dictionary of the form configuration, a handwriting field, or a
// format script that starts with an AF number, percent, date, time or
// special format.
int PFF_TextFieldIsCustomizeControl(CRF_Widget* widget);
// 1 when the user may type or pick a value into the widget: not in a
// read-only reader, not read-only, NA or void, no button or signature, no
// barcode, not masked, frozen or externally locked.
int PFF_WidgetCanFill(CRF_Widget* widget);
// 1 when the user may write into the widget with the handwriting dialog:
// the fill rules, except that a read-only field holding handwriting is
// refused too (its own lock cannot be told from another's here).
int PFF_WidgetCanHandwriting(CRF_Widget* widget);
// 1 unless a push button, signature or barcode field.
int PFF_WidgetCanAutoFill(CRF_Widget* widget);
// 1 when the document shows one signature's state and that signature
// locks the field. A signed version allows no filling anyway.
int RF_IsLockedForSignedVersion(CRF_Widget* widget);
// The data check of a filled text field: 1 passes (or no check), 0 fails
// and adds the check's description as the field's tip. Placeholders
// $NAME$ take field values or the reader's global variables as literals:
// a plain decimal number as a number, anything else as a string, so a
// value never becomes code.
int PFF_ValidateField(CRF_Widget* widget);
// The check script with its placeholders bound; false when a name has no
// value (`lookup` answers false).
bool PFF_BindPlaceholders(const vx_wstring& script,
                          bool (*lookup)(void* context, const vx_wstring& name, vx_wstring& value),
                          void* context, vx_wstring& out);
// A multi-line scrolling field whose appearance holds text below its box.
int RF_IsTextOverflow(CRF_PageView* view, CRF_Widget* widget);
// The plus mark in the lower right corner of an overflowing field.
void RF_DrawScrollMark(CRF_PageView* view, CRF_Widget* widget, vx_render_device* device,
                       vx_matrix* matrix);

#endif  // RF_WIDGET_HANDLER_H

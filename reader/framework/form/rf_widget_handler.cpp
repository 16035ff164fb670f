/*
 * Decides which back end answers for a form widget, and holds the field tests and script helpers
 * that go with it. In design mode calls go to the designer; otherwise signature, file-select and
 * rich-text widgets go to their own handlers and the rest to the filler. NewAnnot enters a widget
 * in the form's map and announces it to its back end, and ReleaseAnnot withdraws it before the
 * object goes. OnKillFocus publishes the field being left in two shared atomics for LeavingAnnot.
 * PFF_ValidateField binds field values into a check script and runs it under the document's script
 * mutex.
 */
#include "framework/form/rf_widget_handler.h"

#include <atomic>

#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>

#include "framework/base/rf_convert.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"
#include "vx/vx_system.h"

// With no view or no annotation the result is a default-constructed rectangle, so a caller need
// not test either pointer first.
vx_rect IRF_WidgetFiller::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  return view && annot ? view->ViewRectFromDocRect(annot->GetRect()) : vx_rect();
}

vx_rect IRF_WidgetDesigner::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  return view && annot ? view->ViewRectFromDocRect(annot->GetRect()) : vx_rect();
}

namespace {

// The dynamic cast gives null both for a null annotation and for an object another handler made
// that is not a CRF_Widget, so the result has to be tested before use.
CRF_Widget* AsWidget(CRF_Annot* annot) { return dynamic_cast<CRF_Widget*>(annot); }

// The field kind from the widget's dictionary, for objects that another
// handler made (signature widgets) as well as for CRF_Widgets.
int KindOf(CRF_Annot* annot) {
  if (CRF_Widget* widget = AsWidget(annot)) return widget->GetFieldType();
  pdf_dictionary* dict = annot ? annot->GetAnnotDict() : nullptr;
  pdf_object* ft = dict ? PDF_GetFieldAttr(dict, "FT") : nullptr;
  // Signature is the one kind recognised from the dictionary alone; any other value, or none, is
  // reported as unknown.
  return ft && ft->GetString() == "Sig" ? PDF_FIELDTYPE_SIGNATURE : PDF_FIELDTYPE_UNKNOWN;
}

}  // namespace

// Members are initialised in the order the class declares them, so m_pReader has to be declared
// ahead of the handler pointers that are read through it. Any of these pointers may end up null,
// and the methods below test them before use.
CRF_WidgetHandler::CRF_WidgetHandler(CRF_Document* document, int design)
    : m_pReader(RF_GetFormHost(document)),
      m_pDocument(document),
      m_bDesign(design),
      m_pFiller(m_pReader ? m_pReader->GetWidgetFiller() : nullptr),
      m_pDesigner(m_pReader ? m_pReader->GetWidgetDesigner() : nullptr),
      m_pSignatureHandler(m_pReader ? m_pReader->GetSignatureHandler() : nullptr),
      m_pFileSelectHandler(m_pReader ? m_pReader->GetFileSelectHandler() : nullptr),
      m_pRichTextHandler(m_pReader ? m_pReader->GetRichTextHandler() : nullptr) {}

// Answers 1 for a signature, 2 for file select, 3 for rich text and 0 for an ordinary widget. The
// signature test comes first because such an annotation need not be a CRF_Widget. The answer
// describes the widget alone and does not depend on which handlers exist.
int CRF_WidgetHandler::Category(CRF_Annot* annot) {
  if (KindOf(annot) == PDF_FIELDTYPE_SIGNATURE) return 1;
  CRF_Widget* widget = AsWidget(annot);
  if (!widget) return 0;
  if (widget->IsFileSelectWidget()) return 2;
  if (PFF_IsRichText(widget)) return 3;
  return 0;
}

// Null stands both for category 0 and for a category whose handler is missing, so callers look at
// the category first to tell the two apart.
IRF_AnnotHandler* CRF_WidgetHandler::CategoryHandler(int category) const {
  switch (category) {
    case 1:
      return m_pSignatureHandler;
    case 2:
      return m_pFileSelectHandler;
    case 3:
      return m_pRichTextHandler;
    default:
      return nullptr;
  }
}

// Null here means that the filler takes the event. Input, focus and drawing use this lenient
// choice, while CanAnswer and GetViewBBox use Category with CategoryHandler, where a missing
// handler is not replaced by the filler.
IRF_AnnotHandler* CRF_WidgetHandler::Special(CRF_Annot* annot) const {
  // A category whose handler is missing falls through to the next test:
  // a signature widget without a signature module reaches the filler.
  if (KindOf(annot) == PDF_FIELDTYPE_SIGNATURE && m_pSignatureHandler) return m_pSignatureHandler;
  CRF_Widget* widget = AsWidget(annot);
  if (!widget) return nullptr;
  if (widget->IsFileSelectWidget() && m_pFileSelectHandler) return m_pFileSelectHandler;
  if (PFF_IsRichText(widget) && m_pRichTextHandler) return m_pRichTextHandler;
  return nullptr;
}

// Finds out whether the widget is a signature, lets the signature handler make the object if it
// can, and otherwise makes a CRF_Widget. The caller gets an object that must go back through
// ReleaseAnnot, which undoes the map entry and the announcement made here.
CRF_Annot* CRF_WidgetHandler::NewAnnot(void* pdfAnnot, CRF_Page* page) {
  VX_ASSERT(pdfAnnot != nullptr && page != nullptr);
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  // Without an interactive form there is no map to enter the widget in, so the base class makes
  // the object.
  if (!form) return IRF_AnnotHandler::NewAnnot(pdfAnnot, page);
  pdf_annot* annot = static_cast<pdf_annot*>(pdfAnnot);
  pdf_interactive_form* pdfForm = form->GetPDFInterForm();
  pdf_form_control* control = pdfForm ? pdfForm->GetControlByDict(annot->GetAnnotDict()) : nullptr;
  // A widget outside the form's field list still gets its object (its
  // control is adopted from its field), as it always had: its value can be
  // read and its appearance drawn.
  CRF_Annot* made = nullptr;
  bool signature = false;
  // Design mode skips the signature handler, so there a signature field becomes a CRF_Widget like
  // the others and the designer can work on it.
  if (!m_bDesign) {
    pdf_form_field* field = control ? control->GetField() : nullptr;
    if (field) {
      signature = field->GetFieldType() == PDF_FIELDTYPE_SIGNATURE;
    } else {
      // With no field to ask, the kind is read from the annotation's own dictionary, by the same
      // test as in KindOf.
      pdf_object* ft = PDF_GetFieldAttr(annot->GetAnnotDict(), "FT");
      signature = ft && ft->GetString() == "Sig";
    }
    if (signature && m_pSignatureHandler) made = m_pSignatureHandler->NewAnnot(pdfAnnot, page);
  }
  // This covers ordinary widgets as well as a signature for which the handler is missing or
  // returned null.
  if (!made) made = new CRF_Widget(annot, page, form);
  // An object from the signature handler that is not a CRF_Widget skips this block: it gets no map
  // entry and no back end is told of it.
  if (CRF_Widget* widget = AsWidget(made)) {
    if (pdf_form_control* own = widget->GetFormControl()) form->AddWidgetMap(own, widget);
    if (m_bDesign) {
      // The announcement comes after the map entry, so a back end that looks the widget up through
      // the form can already find it.
      if (m_pDesigner) m_pDesigner->OnCreate(made);
    } else if (m_pFiller && !signature && !widget->IsFileSelectWidget()) {
      m_pFiller->OnCreate(made);
    }
  }
  return made;
}

// Works in the reverse direction of NewAnnot: the back end is told first, then the map entry goes,
// and the object is destroyed last, so the earlier steps still see a whole widget.
void CRF_WidgetHandler::ReleaseAnnot(CRF_Annot* annot) {
  if (!annot) return;
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  // Taken while the annotation is intact, since the choice at the end of the method needs it again
  // after the back ends have been told.
  int category = Category(annot);
  if (m_bDesign) {
    if (m_pDesigner) m_pDesigner->OnRelease(annot);
  } else if (m_pFiller && category != 1 && category != 2) {
    m_pFiller->OnRelease(annot);
  }
  CRF_Widget* widget = AsWidget(annot);
  if (form && widget) {
    pdf_interactive_form* pdfForm = form->GetPDFInterForm();
    // The control is looked up by dictionary, and with no control found there is nothing to take
    // out of the map.
    pdf_form_control* control =
        pdfForm ? pdfForm->GetControlByDict(widget->GetAnnotDict()) : nullptr;
    if (control) form->RemoveWidgetMap(control);
  }
  // A signature object is given back to the signature handler, and the return keeps the delete
  // below from destroying it a second time.
  if (!m_bDesign && category == 1 && m_pSignatureHandler) {
    m_pSignatureHandler->ReleaseAnnot(annot);
    return;
  }
  delete annot;
}

// Tells whether the widget reacts to the user at all. The tests run from the widget's kind and
// state to the locks on its name and then to the document's permissions, and several kinds get
// their answer before the later tests are reached.
int CRF_WidgetHandler::CanAnswer(CRF_Annot* annot) const {
  if (m_bDesign) return m_pDesigner ? 1 : 0;
  // A special category decides alone: no fall-through here.
  int category = Category(annot);
  if (category) {
    IRF_AnnotHandler* handler = CategoryHandler(category);
    return handler ? handler->CanAnswer(annot) : 0;
  }
  CRF_Widget* widget = AsWidget(annot);
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  // A widget without a field, or one that is hidden, takes no input whatever the permissions say.
  if (!field || !annot->IsVisible()) return 0;
  if (m_pReader && m_pDocument && m_pDocument->GetReader() &&
      m_pDocument->GetReader()->IsMaskField(field))
    return 0;
  const int kind = field->GetFieldType();
  // A push button has no value to protect, so it answers ahead of the lock and permission tests.
  if (kind == PDF_FIELDTYPE_PUSHBUTTON) return 1;
  const bool locked = field->IsReadOnly() || field->IsFieldNA() || field->IsFieldVoid();
  if (kind == PDF_FIELDTYPE_TEXTFIELD) {
    // Formatted and handwriting fields are refused when locked, where a plain text field is not. A
    // read-only field whose format script starts with AFDate_Format gives 0, and the same field
    // without a format gives 1.
    if (PFF_TextFieldIsCustomizeControl(widget)) {
      // A handwritten value lets a read-only field go on to the tests below; the NA and void
      // states still refuse it.
      if (field->IsFieldValueHW()) {
        if (field->IsFieldNA() || field->IsFieldVoid()) return 0;
      } else if (locked) {
        return 0;
      }
    } else if (locked) {
      // A plain text field shows its text even when it cannot be changed
      // (selection, copying); the window it gets is read-only.
      return 1;
    }
  } else if (locked) {
    return 0;
  }
  IRF_DocumentHost* host = m_pDocument ? m_pDocument->GetReader() : nullptr;
  // Freezing and external locks are kept by full field name, so they apply to all widgets that
  // share the name.
  const vx_wstring name = field->GetFullName();
  if (host && (host->IsFieldFrozen(name) || host->IsFieldExternalLocked(name))) return 0;
  if (!m_pReader || !m_pDocument || m_pDocument->IsFileReadOnly()) return 0;
  // The two ways to a yes differ in strictness: the fill permission needs either the form-fill or
  // the annotate bit and an initialised document, while the design permission needs both the
  // annotate and the modify bit.
  const unsigned int perms = m_pDocument->GetPermissions();
  if (m_pReader->IsFillPermissionOn() && m_pDocument->IsInitialized() &&
      (perms & (RF_PERM_FILLFORM | RF_PERM_ANNOTATE)))
    return 1;
  if (m_pReader->IsDesignPermissionOn() && (perms & RF_PERM_ANNOTATE) && (perms & RF_PERM_MODIFY))
    return 1;
  return 0;
}

vx_rect CRF_WidgetHandler::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  if (m_bDesign) {
    return m_pDesigner ? m_pDesigner->GetViewBBox(view, annot)
                       : IRF_AnnotHandler::GetViewBBox(view, annot);
  }
  // A special widget whose handler is missing gets the base class's box and not the filler's,
  // since the filler may report a different area from the one the base class gives.
  int category = Category(annot);
  if (category) {
    IRF_AnnotHandler* handler = CategoryHandler(category);
    return handler ? handler->GetViewBBox(view, annot) : IRF_AnnotHandler::GetViewBBox(view, annot);
  }
  return m_pFiller ? m_pFiller->GetViewBBox(view, annot)
                   : IRF_AnnotHandler::GetViewBBox(view, annot);
}

int CRF_WidgetHandler::OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  if (!m_bDesign && Category(annot) == 1 && m_pSignatureHandler)
    return m_pSignatureHandler->OnHitTest(view, annot, point);
  // The left and top edges belong to the box and the right and bottom edges do not, so widgets
  // that touch do not both claim the shared edge. With left 10 and right 20, x hits from 10 to 19.
  vx_rect box = GetViewBBox(view, annot);
  return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

// The ten pointer operations route alike: the designer in design mode, a
// special handler with the whole record, else the filler with the flags.
#define RF_WIDGET_POINTER(Name)                                                                  \
  int CRF_WidgetHandler::Name(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,       \
                              vx_point point) {                                                  \
    if (m_bDesign) return m_pDesigner ? m_pDesigner->Name(view, annot, info.m_nFlag, point) : 0; \
    if (IRF_AnnotHandler* special = Special(annot))                                              \
      return special->Name(view, annot, info, point);                                            \
    return m_pFiller ? m_pFiller->Name(view, annot, info.m_nFlag, point) : 0;                    \
  }

// Each line defines one method, and the macro uses its name on the designer, the special handler
// and the filler alike. A new pointer event therefore needs the same name and matching parameters
// in all three interfaces. Without a back end the answer is 0, meaning not handled.
RF_WIDGET_POINTER(OnLButtonDown)
RF_WIDGET_POINTER(OnLButtonUp)
RF_WIDGET_POINTER(OnLButtonDblClk)
RF_WIDGET_POINTER(OnMButtonDown)
RF_WIDGET_POINTER(OnMButtonUp)
RF_WIDGET_POINTER(OnMButtonDblClk)
RF_WIDGET_POINTER(OnRButtonDown)
RF_WIDGET_POINTER(OnRButtonUp)
RF_WIDGET_POINTER(OnRButtonDblClk)
RF_WIDGET_POINTER(OnMouseMove)

#undef RF_WIDGET_POINTER

int CRF_WidgetHandler::OnMouseWheel(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                    short delta, vx_point point) {
  // The routing is that of the pointer methods above; it is written out because the wheel's delta
  // does not fit the macro's parameter list.
  if (m_bDesign)
    return m_pDesigner ? m_pDesigner->OnMouseWheel(view, annot, info.m_nFlag, delta, point) : 0;
  if (IRF_AnnotHandler* special = Special(annot))
    return special->OnMouseWheel(view, annot, info, delta, point);
  return m_pFiller ? m_pFiller->OnMouseWheel(view, annot, info.m_nFlag, delta, point) : 0;
}

void CRF_WidgetHandler::OnMouseEnter(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) {
  if (m_bDesign) {
    if (m_pDesigner) m_pDesigner->OnMouseEnter(view, annot, flags);
    return;
  }
  // The annotation is used without a null test, so it must exist. Outside design mode a hidden
  // widget gets no enter event.
  if (!annot->IsVisible()) return;
  if (IRF_AnnotHandler* special = Special(annot)) {
    special->OnMouseEnter(view, annot, flags);
    return;
  }
  if (m_pFiller) m_pFiller->OnMouseEnter(view, annot, flags);
}

void CRF_WidgetHandler::OnMouseLeave(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) {
  if (m_bDesign) {
    // The designer and the filler call this event OnMouseExit, while the annotation handlers call
    // it OnMouseLeave.
    if (m_pDesigner) m_pDesigner->OnMouseExit(view, annot, flags);
    return;
  }
  if (!annot->IsVisible()) return;
  if (IRF_AnnotHandler* special = Special(annot)) {
    special->OnMouseLeave(view, annot, flags);
    return;
  }
  if (m_pFiller) m_pFiller->OnMouseExit(view, annot, flags);
}

int CRF_WidgetHandler::OnSetFocus(CRF_Annot* annot) {
  if (m_bDesign) return m_pDesigner ? m_pDesigner->OnSetFocus(annot) : 0;
  if (IRF_AnnotHandler* special = Special(annot)) return special->OnSetFocus(annot);
  // Without a filler the focus change is accepted with 1, as in OnKillFocus, whereas the key and
  // pointer methods answer 0 in that case.
  return m_pFiller ? m_pFiller->OnSetFocus(annot, 0) : 1;
}

namespace {
// Read by the program's last keeping from another thread.
std::atomic<CRF_Annot*> g_LeavingAnnot{nullptr};
// Names the document that g_LeavingAnnot belongs to, so that LeavingAnnot can answer for one
// document without reading the annotation itself.
std::atomic<CRF_Document*> g_LeavingDocument{nullptr};
}  // namespace

// Gives a field only while OnKillFocus is inside the filler for that document. During a nested
// leaving in another document the outer document gets null, because the pair holds just the
// innermost leaving.
CRF_Annot* CRF_WidgetHandler::LeavingAnnot(CRF_Document* doc) {
  return doc && g_LeavingDocument.load() == doc ? g_LeavingAnnot.load() : nullptr;
}

int CRF_WidgetHandler::OnKillFocus(CRF_Annot* annot) {
  if (m_bDesign) return m_pDesigner ? m_pDesigner->OnKillFocus(annot) : 0;
  if (IRF_AnnotHandler* special = Special(annot)) return special->OnKillFocus(annot);
  if (!m_pFiller) return 1;
  // A focus moved from a script that runs here (a blur script's setFocus)
  // leaves a field inside another's leaving: the outer one is restored.
  CRF_Document* outerDocument = g_LeavingDocument.exchange(annot->GetDocument());
  // The old pair is kept on this call's stack, so nesting needs no other list. If leaving A runs a
  // script that leaves B, the shared value goes null, A, B, A, null.
  CRF_Annot* outer = g_LeavingAnnot.exchange(annot);
  const int result = m_pFiller->OnKillFocus(annot, 0);
  // Both values are put back before the result is returned; skipping this would leave a pointer to
  // a field that may since have been released.
  g_LeavingAnnot.store(outer);
  g_LeavingDocument.store(outerDocument);
  return result;
}

// Text typed but not yet committed is known to the filler alone, so design mode and special
// widgets report none.
int CRF_WidgetHandler::PendingInput(CRF_Annot* annot, vx_wstring* text) {
  if (m_bDesign || !annot || Special(annot)) return 0;
  return m_pFiller ? m_pFiller->PendingInput(annot, text) : 0;
}

int CRF_WidgetHandler::KeepPendingInput(CRF_Annot* annot) {
  // A null annotation is not stopped here, unlike in PendingInput: Special returns null for it and
  // the filler receives it.
  if (m_bDesign || Special(annot)) return 0;
  return m_pFiller ? m_pFiller->KeepPendingInput(annot) : 0;
}

// The back end's own answer is dropped, and 0 is returned on all paths; OnDeselected does the
// same.
int CRF_WidgetHandler::OnSelected(CRF_Annot* annot) {
  if (m_bDesign) {
    if (m_pDesigner) m_pDesigner->OnSelected(annot);
  } else if (IRF_AnnotHandler* special = Special(annot)) {
    special->OnSelected(annot);
  } else if (m_pFiller) {
    m_pFiller->OnSelected(annot);
  }
  return 0;
}

int CRF_WidgetHandler::OnDeselected(CRF_Annot* annot) {
  if (m_bDesign) {
    if (m_pDesigner) m_pDesigner->OnDeSelected(annot);
  } else if (IRF_AnnotHandler* special = Special(annot)) {
    special->OnDeselected(annot);
  } else if (m_pFiller) {
    m_pFiller->OnDeSelected(annot);
  }
  return 0;
}

// The repeat count reaches special handlers only, as the designer and the filler have no parameter
// for it. OnChar treats it the same way.
int CRF_WidgetHandler::OnKeyDown(CRF_Annot* annot, unsigned int key, unsigned int repeat,
                                 unsigned int flags) {
  if (m_bDesign) return m_pDesigner ? m_pDesigner->OnKeyDown(annot, key, flags) : 0;
  if (IRF_AnnotHandler* special = Special(annot))
    return special->OnKeyDown(annot, key, repeat, flags);
  return m_pFiller ? m_pFiller->OnKeyDown(annot, key, flags) : 0;
}

int CRF_WidgetHandler::OnChar(CRF_Annot* annot, unsigned int ch, unsigned int repeat,
                              unsigned int flags) {
  if (m_bDesign) return m_pDesigner ? m_pDesigner->OnChar(annot, ch, flags) : 0;
  if (IRF_AnnotHandler* special = Special(annot)) return special->OnChar(annot, ch, repeat, flags);
  return m_pFiller ? m_pFiller->OnChar(annot, ch, flags) : 0;
}

void CRF_WidgetHandler::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                               const vx_matrix* matrix) {
  if (m_bDesign) {
    if (m_pDesigner) m_pDesigner->OnDraw(view, annot, device, matrix);
    // The designer draws the whole widget itself, so the selection frame further down is not added
    // in design mode.
    return;
  }
  if (annot->IsVisible()) {
    if (IRF_AnnotHandler* special = Special(annot)) {
      special->OnDraw(view, annot, device, matrix);
    } else if (m_pFiller) {
      m_pFiller->OnDraw(view, annot, device, matrix);
    } else if (!annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr)) {
      // Without a form filler (a viewer or tool that loads no modules)
      // the page still shows its fields as the file draws them.
      annot->GetPDFAnnot()->DrawBorder(device, matrix, nullptr);
    }
  }
  // Drawn last so that the appearance does not cover it, and outside the visibility test, so a
  // selected field that is hidden is still framed.
  DrawSelectionFrame(view, annot, device, matrix);
}

void CRF_WidgetHandler::DrawSelectionFrame(CRF_PageView* view, CRF_Annot* annot,
                                           vx_render_device* device, const vx_matrix* matrix) {
  if (!m_pReader || !device) return;
  // The view's document is preferred because the view may show another document than the one this
  // handler was made for.
  CRF_Document* doc = view && view->GetDocView() ? view->GetDocView()->GetDocument() : m_pDocument;
  if (!doc || doc->GetParentDocument()) return;
  if (!m_pReader->IsFieldMultiSelection()) return;
  pdf_dictionary* dict = annot->GetAnnotDict();
  // Selection is kept by full field name, so all widgets of a selected field get a frame.
  if (!dict || !m_pReader->IsFieldSelected(PDF_GetFullName(dict))) return;
  pdf_rect rect = annot->GetRect();
  vx_path path;
  path.AppendRect(rect.left, rect.bottom, rect.right, rect.top);
  vx_graph_state state;
  state.m_fWidth = 2;
  const unsigned int c = m_pReader->GetFieldSelectedColor();
  // The host's colour has red in the low byte and the device wants it in the third, so red and
  // blue change places and full opacity is added. The colour 0x0000FF becomes 0xFFFF0000.
  const unsigned int argb = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  device->DrawPath(&path, matrix, &state, 0, argb, 0);
}

// Writes each visible field's name over its box when the host asks for names; the other overload
// draws the widget itself.
void CRF_WidgetHandler::OnDraw(CRF_PageView* view, CRF_Annot* annot, void* painter, vx_rect& clip) {
  if (m_bDesign) {
    if (m_pDesigner) m_pDesigner->OnDraw(view, annot, painter, clip);
    return;
  }
  if (!m_pReader || !m_pReader->IsShowFieldName() || !painter || !view) return;
  if (!view->GetDocView() || !view->GetDocView()->GetDocument() || !annot->IsVisible()) return;
  CRF_Widget* widget = AsWidget(annot);
  if (!widget || !widget->GetFormField()) return;
  vx_rect box = view->ViewRectFromDocRect(annot->GetRect());
  if (box.right <= box.left || box.bottom <= box.top) return;
  // The untyped pointer must really be a QPainter, since the cast checks nothing.
  QPainter* p = static_cast<QPainter*>(painter);
  p->save();
  // A QRect made from two points includes both of them, while the view box excludes its right and
  // bottom edge, hence the subtraction. A box from 10 to 110 gives 10 to 109, which is 100 wide.
  p->drawText(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)),
              Qt::AlignCenter, RF_VXWS2QString(widget->GetName().c_str()));
  p->restore();
}

// ------------------------------------------------------------ gates

int PFF_IsRichText(CRF_Widget* widget) {
  // The kind is tested before the flag because PDF gives the same flag bit another meaning in
  // other field types.
  if (!widget || widget->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD) return 0;
  return (widget->GetFieldFlags() & PDF_FIELDFLAG_RICHTEXT) ? 1 : 0;
}

// A text field counts as customised if the form configuration gives it a dictionary, if it takes
// handwriting, or if its format script starts with one of the listed calls. CanAnswer uses this to
// refuse locked fields of that sort.
int PFF_TextFieldIsCustomizeControl(CRF_Widget* widget) {
  if (!widget || widget->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD) return 0;
  CRF_InterForm* form = widget->GetInterForm();
  CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
  if (config) {
    vx_wstring name = widget->GetName();
    CRF_FCField entry(config->GetField(name.c_str()));
    vx_wstring options = entry.GetOptions();
    vxi_xml2_node* xmlDict = nullptr;
    CRF_DCDict* globalDict = nullptr;
    // Options that are set but lead to no dictionary do not count. The two pointers are filled by
    // the call and not used afterwards; success is what matters.
    if (!options.IsEmpty() && form->GetDictFromFormConfig(options.c_str(), xmlDict, globalDict))
      return 1;
  }
  if (widget->IsFieldHandwriting()) return 1;
  // The names are matched as prefixes, so a script beginning with AFDate_FormatEx also counts,
  // while one with a leading space does not.
  const vx_wstring format = widget->GetFormatJS();
  static const wchar_t* const kFormats[] = {L"AFNumber_Format", L"AFPercent_Format",
                                            L"AFDate_Format", L"AFTime_Format",
                                            L"AFSpecial_Format"};
  for (const wchar_t* name : kFormats) {
    // Only a call at the very start counts; one after a comment does not.
    if (format.Find(name) == 0) return 1;
  }
  return 0;
}

// Judges the host's mode and the widget's state but not the document's permissions, which
// CanAnswer tests separately.
int PFF_WidgetCanFill(CRF_Widget* widget) {
  if (!widget) return 0;
  CRF_Document* doc = widget->GetDocument();
  IRF_FormHost* host = RF_GetFormHost(doc);
  IRF_DocumentHost* reader = doc ? doc->GetReader() : nullptr;
  if (host && host->IsReadOnlyMode()) return 0;
  if (widget->IsReadOnly() || widget->IsWidgetNA() || widget->IsWidgetVoid()) return 0;
  const int kind = widget->GetFieldType();
  if (kind == PDF_FIELDTYPE_PUSHBUTTON || kind == PDF_FIELDTYPE_SIGNATURE) return 0;
  // The barcode test applies to text fields, whose content is then shown as a code and is not
  // typed into the widget.
  if (kind == PDF_FIELDTYPE_TEXTFIELD && widget->IsBarcode()) return 0;
  pdf_form_field* field = widget->GetFormField();
  if (reader && field && reader->IsMaskField(field)) return 0;
  const vx_wstring name = widget->GetName();
  if (reader && (reader->IsFieldFrozen(name) || reader->IsFieldExternalLocked(name))) return 0;
  return 1;
}

// Makes the same tests as PFF_WidgetCanFill with read-only moved to the end, so a condition added
// to one of them alone would make their answers differ.
int PFF_WidgetCanHandwriting(CRF_Widget* widget) {
  if (!widget) return 0;
  CRF_Document* doc = widget->GetDocument();
  IRF_FormHost* host = RF_GetFormHost(doc);
  IRF_DocumentHost* reader = doc ? doc->GetReader() : nullptr;
  if (host && host->IsReadOnlyMode()) return 0;
  if (widget->IsWidgetNA() || widget->IsWidgetVoid()) return 0;
  const int kind = widget->GetFieldType();
  if (kind == PDF_FIELDTYPE_PUSHBUTTON || kind == PDF_FIELDTYPE_SIGNATURE) return 0;
  if (kind == PDF_FIELDTYPE_TEXTFIELD && widget->IsBarcode()) return 0;
  pdf_form_field* field = widget->GetFormField();
  if (reader && field && reader->IsMaskField(field)) return 0;
  const vx_wstring name = widget->GetName();
  if (reader && (reader->IsFieldFrozen(name) || reader->IsFieldExternalLocked(name))) return 0;
  return widget->IsReadOnly() ? 0 : 1;
}

// Looks at the kind alone: a read-only, frozen or masked field still passes, and a caller that
// cares about those states has to ask elsewhere.
int PFF_WidgetCanAutoFill(CRF_Widget* widget) {
  if (!widget) return 0;
  const int kind = widget->GetFieldType();
  if (kind == PDF_FIELDTYPE_PUSHBUTTON || kind == PDF_FIELDTYPE_SIGNATURE) return 0;
  if (kind == PDF_FIELDTYPE_TEXTFIELD && widget->IsBarcode()) return 0;
  return 1;
}

int RF_IsLockedForSignedVersion(CRF_Widget* widget) {
  VX_ASSERT(widget != nullptr);
  // The chain from widget to page to document is followed with no test but the asserts, so the
  // widget must sit on a page of a document.
  CRF_Page* page = widget->GetPage();
  VX_ASSERT(page != nullptr);
  CRF_Document* doc = page->GetDocument();
  VX_ASSERT(doc != nullptr);
  // The signed version keeps no handle on its signature's lock list: every
  // field of it counts as locked, which is what its permissions say too.
  return doc->IsSignedVersion() ? 1 : 0;
}

namespace {

bool IsPlainNumber(const vx_wstring& value) {
  // What matches goes into a script without quotes, so the pattern is narrow: -12.5 passes, while
  // .5, 1e3 and 1,000 do not and are bound as strings.
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
  return number.match(RF_VXWS2QString(value.c_str())).hasMatch();
}

// The value as the inside of a string quoted with `quote`.
QString Escaped(const QString& value, QChar quote) {
  QString out;
  for (QChar c : value) {
    switch (c.unicode()) {
      case '\\':
        out += QStringLiteral("\\\\");
        break;
      case '\n':
        out += QStringLiteral("\\n");
        break;
      case '\r':
        out += QStringLiteral("\\r");
        break;
      // These two separators count as line ends in older JavaScript and would break off a quoted
      // string.
      case 0x2028:
        out += QStringLiteral("\\u2028");
        break;
      case 0x2029:
        out += QStringLiteral("\\u2029");
        break;
      case '$':
        // Inside a template string "${" would open code.
        out += quote == QLatin1Char('`') ? QStringLiteral("\\$") : QStringLiteral("$");
        break;
      default:
        // All three quote characters are escaped whichever one encloses the value, as an unneeded
        // backslash before a quote changes nothing in JavaScript.
        if (c == quote || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`'))
          out += QLatin1Char('\\');
        out += c;
        break;
    }
  }
  return out;
}

}  // namespace

bool PFF_BindPlaceholders(const vx_wstring& script,
                          bool (*lookup)(void* context, const vx_wstring& name, vx_wstring& value),
                          void* context, vx_wstring& out) {
  // The anchor ties the match to the start of the text it is given, which is the rest of the
  // script from the current dollar sign on.
  static const QRegularExpression placeholder(QStringLiteral("^\\$[A-Za-z0-9_/]+\\$"));
  const QString text = RF_VXWS2QString(script.c_str());
  // The result is built in a single pass and bound values are not scanned again, so a value that
  // itself looks like a placeholder stays plain text.
  QString result;
  QChar quote;  // null outside a string
  for (int i = 0; i < text.size();) {
    const QChar c = text[i];
    // Inside a string a backslash and the character after it are copied as a pair. An escaped
    // quote therefore does not end the string, and an escaped dollar sign does not start a
    // placeholder.
    if (!quote.isNull() && c == QLatin1Char('\\') && i + 1 < text.size()) {
      result += c;
      result += text[i + 1];
      i += 2;
      continue;
    }
    if (c == QLatin1Char('$')) {
      QRegularExpressionMatch m = placeholder.match(text.mid(i));
      if (m.hasMatch()) {
        const QString whole = m.captured(0);
        vx_wstring value;
        // The name is passed without its dollar signs. An unknown name ends the whole binding, and
        // out is then left as it was.
        if (!lookup(context, RF_QString2VXWS(whole.mid(1, whole.size() - 2)), value)) return false;
        const QString v = RF_VXWS2QString(value.c_str());
        // The form of the value depends on where it stands. With qty at 12, $qty$ > 5 becomes 12 >
        // 5; with the value n/a it becomes "n/a" > 5; inside a string the escaped text alone is
        // inserted and the script's own quotes enclose it.
        if (!quote.isNull())
          result += Escaped(v, quote);
        else if (IsPlainNumber(value))
          result += v;
        else
          result += QLatin1Char('"') + Escaped(v, QLatin1Char('"')) + QLatin1Char('"');
        i += whole.size();
        continue;
      }
    }
    // Just the quote that opened a string closes it, so an apostrophe inside double quotes leaves
    // the state unchanged.
    if (quote.isNull() &&
        (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')))
      quote = c;
    else if (!quote.isNull() && c == quote)
      quote = QChar();
    result += c;
    i++;
  }
  out = RF_QString2VXWS(result);
  return true;
}

namespace {

// Carries borrowed pointers through the untyped context of PFF_BindPlaceholders; it lives on the
// stack of PFF_ValidateField for the length of that call.
struct bind_context {
  CRF_InterForm* form;
  IRF_DocumentHost* reader;
};

bool LookUp(void* context, const vx_wstring& name, vx_wstring& value) {
  bind_context* c = static_cast<bind_context*>(context);
  // A form field hides a variable of the same name. An empty field still counts as found, and
  // outside a string it is bound as a pair of quotes with nothing between them.
  if (c->form && c->form->GetField(name)) {
    vx_string type;
    int handwriting = 0;
    value = c->form->GetFieldValue(name, type, handwriting);
    return true;
  }
  return c->reader && c->reader->FindVarValue(name, value);
}

}  // namespace

// Returns 1 for a value that passes and also whenever there is nothing to check with, such as an
// empty value, no rule or no script runtime. A 0 means the check ran and failed, or a placeholder
// could not be resolved.
int PFF_ValidateField(CRF_Widget* widget) {
  if (!widget || widget->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD) return 1;
  CRF_Document* doc = widget->GetDocument();
  IRF_DocumentHost* reader = doc ? doc->GetReader() : nullptr;
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  pdf_form_field* field = widget->GetFormField();
  CRF_InterForm* form = widget->GetInterForm();
  if (!config || !field || !form) return 1;
  if (field->GetFieldValue().IsEmpty()) return 1;
  vx_string type;
  int handwriting = 0;
  const vx_wstring value = form->GetFieldValue(field, type, handwriting);
  if (value.IsEmpty()) return 1;
  const vx_wstring dsName = widget->GetDSName();
  // The rule under the long name wins; the short name is tried when that rule is absent or
  // forbidden.
  CRF_LogicalScript* entry = config->GetLogicalScript(form->GetDSLongName(dsName).c_str());
  if (!entry || entry->m_bForbidden) entry = config->GetLogicalScript(dsName.c_str());
  if (!entry || entry->m_bForbidden || entry->m_CheckScript.IsEmpty()) return 1;
  IRF_JSRuntime* runtime = doc->GetJSRuntime();
  if (!runtime) return 1;
  const QString fullName = RF_VXWS2QString(widget->GetName().c_str());
  auto fail = [&]() {
    if (!entry->m_CheckDesc.IsEmpty())
      doc->AddTipMessage(fullName, RF_VXWS2QString(entry->m_CheckDesc.c_str()));
    return 0;
  };
  bind_context context = {form, reader};
  vx_wstring script;
  // A name that resolves to nothing counts as a failed check, and the script is not run at all.
  if (!PFF_BindPlaceholders(entry->m_CheckScript, LookUp, &context, script)) return fail();
  // Starts false, so a script that leaves no result behind counts as a failure.
  bool result = false;
  {
    // The lock spans the context's whole life, from creation to release, and the block ends it
    // before fail() adds its message to the document.
    QMutexLocker lock(&doc->m_ScriptMutex);
    IRF_JSContext* js = runtime->NewContext();
    if (!js) return 1;
    vx_wstring change, shown = value, info;
    // Sets up the validate event with the field and its value before the script runs, so this call
    // has to come before the evaluation.
    js->OnField_Validate(&change, vx_wstring(), false, false, false, field, &shown, &result);
    js->EvalScriptBoolean(script, info, result);
    runtime->ReleaseContext(js);
  }
  return result ? 1 : fail();
}

int RF_IsTextOverflow(CRF_PageView* view, CRF_Widget* widget) {
  if (!view || !widget) return 0;
  // Bit 0x1000 must be set and bit 0x800000 clear: flags of 0x1000 go on, while 0x801000 and 0 end
  // here.
  if ((widget->GetFieldFlags() & 0x801000) != 0x1000) return 0;
  pdf_annot* annot = widget->GetPDFAnnot();
  pdf_page* page = view->GetPage() ? view->GetPage()->GetPDFPage() : nullptr;
  pdf_form* form = annot && page ? annot->GetAPForm(page, pdf_annot::Normal) : nullptr;
  if (!form || !form->m_pFormDict) return 0;
  pdf_rect box = form->m_pFormDict->GetRect("BBox");
  if (box.left >= box.right || box.bottom >= box.top) return 0;
  VX_POSITION pos = form->GetFirstObjectPosition();
  while (pos) {
    pdf_pageobject* obj = form->GetNextObject(pos);
    // PDF's vertical axis points up, so text below the box has the smaller value. With the box's
    // bottom at 0, a text object whose bottom is at -3 overflows. Text past the top or the sides
    // is not looked for.
    if (obj && obj->m_Type == PDFPAGE_TEXT && obj->m_Bottom < box.bottom) return 1;
  }
  return 0;
}

void RF_DrawScrollMark(CRF_PageView* view, CRF_Widget* widget, vx_render_device* device,
                       vx_matrix*) {
  // The overflow test also returns 0 for a null view or widget, which is why both can be used
  // below without another test.
  if (!device || !RF_IsTextOverflow(view, widget)) return;
  pdf_rect r = widget->GetRect();
  r.Normalize();
  const vx_rect box = view->ViewRectFromDocRect(r);
  // The mark takes a 16 by 16 corner, so a box under twice that in either direction goes without
  // it.
  if (box.right - box.left < 32 || box.bottom - box.top < 32) return;
  // For a box ending at 200, 100 the black square starts at 184, 84. The white bars then cover 187
  // to 197 by 91 to 93 and 191 to 193 by 87 to 97, a plus sign centred on 192, 92.
  const int x0 = box.right - 16, y0 = box.bottom - 16;
  vx_rect square(x0, y0, box.right, box.bottom);
  device->FillRect(&square, 0xFF000000u);
  vx_rect bar1(x0 + 3, y0 + 7, x0 + 13, y0 + 9);
  vx_rect bar2(x0 + 7, y0 + 3, x0 + 9, y0 + 13);
  device->FillRect(&bar1, 0xFFFFFFFFu);
  device->FillRect(&bar2, 0xFFFFFFFFu);
}

// Pointer and key events of a document's views, and the focus, selection,
// hover and tool changes they lead to.
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_interform.h"

namespace {

enum button_kind : int {
  kLDown,
  kLUp,
  kLDbl,
  kMDown,
  kMUp,
  kMDbl,
  kRDown,
  kRUp,
  kRDbl,
  kMove,
};

int ToolButton(IRF_ToolHandler* tool, int kind, CRF_PageView* view, _RF_PointerInfo& info,
               vx_point point) {
  switch (kind) {
    case kLDown:
      return tool->OnLButtonDown(view, info, point);
    case kLUp:
      return tool->OnLButtonUp(view, info, point);
    case kLDbl:
      return tool->OnLButtonDblClk(view, info, point);
    case kMDown:
      return tool->OnMButtonDown(view, info, point);
    case kMUp:
      return tool->OnMButtonUp(view, info, point);
    case kMDbl:
      return tool->OnMButtonDblClk(view, info, point);
    case kRDown:
      return tool->OnRButtonDown(view, info, point);
    case kRUp:
      return tool->OnRButtonUp(view, info, point);
    case kRDbl:
      return tool->OnRButtonDblClk(view, info, point);
    default:
      return tool->OnMouseMove(view, info, point);
  }
}

int AnnotButton(IRF_AnnotHandler* handler, int kind, CRF_PageView* view, CRF_Annot* annot,
                _RF_PointerInfo& info, vx_point point) {
  switch (kind) {
    case kLDown:
      return handler->OnLButtonDown(view, annot, info, point);
    case kLUp:
      return handler->OnLButtonUp(view, annot, info, point);
    case kLDbl:
      return handler->OnLButtonDblClk(view, annot, info, point);
    case kMDown:
      return handler->OnMButtonDown(view, annot, info, point);
    case kMUp:
      return handler->OnMButtonUp(view, annot, info, point);
    case kMDbl:
      return handler->OnMButtonDblClk(view, annot, info, point);
    case kRDown:
      return handler->OnRButtonDown(view, annot, info, point);
    case kRUp:
      return handler->OnRButtonUp(view, annot, info, point);
    case kRDbl:
      return handler->OnRButtonDblClk(view, annot, info, point);
    default:
      return handler->OnMouseMove(view, annot, info, point);
  }
}

bool IsPress(int kind) {
  return kind == kLDown || kind == kLDbl || kind == kMDown || kind == kMDbl || kind == kRDown ||
         kind == kRDbl;
}

}  // namespace

// Every entry below holds the document busy while its handler runs: a
// handler keeps its field and widget across the dialogs and menus it may
// open, whose event loops run the document's timers.

IRF_AnnotHandler* CRF_Document::AnswerableHandler(CRF_Annot* annot) const {
  IRF_AnnotHandler* handler = annot ? annot->GetAnnotHandler() : nullptr;
  return handler && handler->CanAnswer(annot) ? handler : nullptr;
}

CRF_Annot* CRF_Document::AnnotAt(CRF_PageView* view, vx_point point) {
  CRF_Page* page = view ? view->GetPage() : nullptr;
  return page ? page->GetAnnot(view, point) : nullptr;
}

int CRF_Document::ButtonToAnnots(CRF_PageView* view, int kind, _RF_PointerInfo& info,
                                 vx_point point) {
  CRF_Annot* focus = GetFocusAnnot();
  // A left press goes first to the focus annotation when it is hit there.
  CRF_Annot* offered = nullptr;
  if (kind == kLDown && focus) {
    IRF_AnnotHandler* handler = focus->GetAnnotHandler();
    if (handler && focus->GetPage() == view->GetPage() && handler->OnHitTest(view, focus, point) &&
        handler->CanAnswer(focus)) {
      if (handler->OnLButtonDown(view, focus, info, point)) return 1;
      offered = focus;
    }
  }
  // A held left press keeps its annotation until the release.
  if ((kind == kMove || kind == kLUp) && m_pPointerAnnot && !focus) {
    CRF_Annot* held = m_pPointerAnnot;
    if (kind == kLUp) m_pPointerAnnot = nullptr;
    IRF_AnnotHandler* handler = AnswerableHandler(held);
    if (handler) return AnnotButton(handler, kind, view, held, info, point);
  }
  if (kind == kLUp) m_pPointerAnnot = nullptr;
  // Releases and moves belong to the focus annotation while there is one.
  if (!IsPress(kind) && focus) {
    IRF_AnnotHandler* handler = AnswerableHandler(focus);
    return handler ? AnnotButton(handler, kind, view, focus, info, point) : 0;
  }
  CRF_Annot* hit = AnnotAt(view, point);
  if (IsPress(kind)) {
    // Pressing elsewhere ends the current annotation's turn.
    if (m_pCurrentAnnot && hit != m_pCurrentAnnot) {
      if (m_pCurrentAnnot->m_bFocus)
        SetFocusAnnot(nullptr);
      else
        SetSelectedAnnot(nullptr);
    }
  }
  if (hit == offered) return 0;
  IRF_AnnotHandler* handler = AnswerableHandler(hit);
  int taken = handler ? AnnotButton(handler, kind, view, hit, info, point) : 0;
  if (kind == kLDown) m_pPointerAnnot = taken ? hit : nullptr;
  return taken;
}

int CRF_Document::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point,
                                int reachAnnots) {
  CRF_BusyHandler busy(this);
  if (m_pCurrentToolHandler && m_pCurrentToolHandler->OnLButtonDown(view, info, point)) return 1;
  return reachAnnots && view ? ButtonToAnnots(view, kLDown, info, point) : 0;
}

int CRF_Document::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point,
                              int reachAnnots) {
  CRF_BusyHandler busy(this);
  if (m_pCurrentToolHandler && m_pCurrentToolHandler->OnLButtonUp(view, info, point)) return 1;
  return reachAnnots && view ? ButtonToAnnots(view, kLUp, info, point) : 0;
}

int CRF_Document::OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point,
                              int reachAnnots) {
  CRF_BusyHandler busy(this);
  if (m_pCurrentToolHandler && m_pCurrentToolHandler->OnMouseMove(view, info, point)) return 1;
  if (!reachAnnots || !view) return 0;
  SetMouseOverAnnot(view, AnnotAt(view, point));
  return ButtonToAnnots(view, kMove, info, point);
}

#define RF_BUTTON_ENTRY(Name, kind)                                                          \
  int CRF_Document::Name(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) {        \
    CRF_BusyHandler busy(this);                                                              \
    if (m_pCurrentToolHandler && ToolButton(m_pCurrentToolHandler, kind, view, info, point)) \
      return 1;                                                                              \
    return view ? ButtonToAnnots(view, kind, info, point) : 0;                               \
  }

RF_BUTTON_ENTRY(OnLButtonDblClk, kLDbl)
RF_BUTTON_ENTRY(OnMButtonDown, kMDown)
RF_BUTTON_ENTRY(OnMButtonUp, kMUp)
RF_BUTTON_ENTRY(OnMButtonDblClk, kMDbl)
RF_BUTTON_ENTRY(OnRButtonDown, kRDown)
RF_BUTTON_ENTRY(OnRButtonUp, kRUp)
RF_BUTTON_ENTRY(OnRButtonDblClk, kRDbl)

#undef RF_BUTTON_ENTRY

int CRF_Document::OnMouseWheel(CRF_PageView* view, _RF_PointerInfo& info, short delta,
                               vx_point point) {
  CRF_BusyHandler busy(this);
  if (m_pCurrentToolHandler && m_pCurrentToolHandler->OnMouseWheel(view, info, delta, point))
    return 1;
  CRF_Annot* focus = GetFocusAnnot();
  IRF_AnnotHandler* handler = AnswerableHandler(focus);
  return handler ? handler->OnMouseWheel(view, focus, info, delta, point) : 0;
}

int CRF_Document::OnKeyDown(unsigned int key, unsigned int count, unsigned int flags) {
  CRF_BusyHandler busy(this);
  if (m_pCurrentToolHandler && m_pCurrentToolHandler->OnKeyDown(key, count, flags)) return 1;
  CRF_Annot* focus = GetFocusAnnot();
  IRF_AnnotHandler* handler = AnswerableHandler(focus);
  return handler ? handler->OnKeyDown(focus, key, count, flags) : 0;
}

int CRF_Document::OnKeyUp(unsigned int key, unsigned int count, unsigned int flags) {
  CRF_BusyHandler busy(this);
  if (m_pCurrentToolHandler && m_pCurrentToolHandler->OnKeyUp(key, count, flags)) return 1;
  CRF_Annot* focus = GetFocusAnnot();
  IRF_AnnotHandler* handler = AnswerableHandler(focus);
  return handler ? handler->OnKeyUp(focus, key, count, flags) : 0;
}

int CRF_Document::OnChar(unsigned int key, unsigned int count, unsigned int flags) {
  CRF_BusyHandler busy(this);
  if (m_pCurrentToolHandler && m_pCurrentToolHandler->OnChar(key, count, flags)) return 1;
  CRF_Annot* focus = GetFocusAnnot();
  IRF_AnnotHandler* handler = AnswerableHandler(focus);
  return handler ? handler->OnChar(focus, key, count, flags) : 0;
}

void CRF_Document::OnSize(CRF_PageView* view, vx_size size) {
  if (m_pCurrentToolHandler) m_pCurrentToolHandler->OnSize(view, size);
}

void CRF_Document::OnSizeForeground(CRF_PageView* view, vx_size size) {
  if (m_pCurrentToolHandler) m_pCurrentToolHandler->OnSizeForeground(view, size);
}

void CRF_Document::OnDraw(CRF_PageView* view, void* painter, vx_rect& clip) {
  if (m_pCurrentToolHandler) m_pCurrentToolHandler->OnDraw(view, painter, clip);
}

void CRF_Document::OnDrawForeground(CRF_PageView* view, void* painter, vx_rect& clip) {
  if (m_pCurrentToolHandler) m_pCurrentToolHandler->OnDrawForeground(view, painter, clip);
}

// ------------------------------------------------------------ focus and selection

void CRF_Document::FireFieldEvent(const char* event, CRF_Annot* annot) {
  if (!annot->IsWidget()) return;
  FireEvent(event, QStringList(RF_VXWS2QString(PDF_GetFullName(annot->GetAnnotDict()).c_str())));
}

void CRF_Document::SetFocusAnnot(CRF_Annot* annot) {
  if (m_pCurrentAnnot && m_pCurrentAnnot->m_bFocus && m_pCurrentAnnot == annot) return;
  CRF_Annot* old = m_pCurrentAnnot;
  // The slot is empty while the old annotation is told, so that what its
  // handler does meanwhile sees no focus.
  m_pCurrentAnnot = nullptr;
  if (old) {
    IRF_AnnotHandler* handler = old->GetAnnotHandler();
    if (old->m_bFocus) {
      old->m_bFocus = 0;
      if (handler) handler->OnKillFocus(old);
      FireFieldEvent("fieldKillFocus", old);
    }
    if (old->m_bSelected) {
      old->m_bSelected = 0;
      if (handler) handler->OnDeselected(old);
      FireFieldEvent("fieldUnselected", old);
    }
  }
  if (!annot) return;
  m_pCurrentAnnot = annot;
  annot->m_bFocus = 1;
  if (IRF_AnnotHandler* handler = annot->GetAnnotHandler()) handler->OnSetFocus(annot);
  FireFieldEvent("fieldSetFocus", annot);
}

int CRF_Document::SetSelectedAnnot(CRF_Annot* annot) {
  if (m_pCurrentAnnot && m_pCurrentAnnot->m_bSelected && m_pCurrentAnnot == annot) return 1;
  CRF_Annot* old = m_pCurrentAnnot;
  if (old) {
    IRF_AnnotHandler* handler = old->GetAnnotHandler();
    // The focus annotation's handler may refuse to give it up (a field
    // whose value does not validate); then nothing changes.
    if (old->m_bFocus && handler && !handler->OnKillFocus(old)) return 0;
    m_pCurrentAnnot = nullptr;
    if (old->m_bFocus) {
      old->m_bFocus = 0;
      FireFieldEvent("fieldKillFocus", old);
    }
    if (old->m_bSelected) {
      old->m_bSelected = 0;
      if (handler) handler->OnDeselected(old);
      FireFieldEvent("fieldUnselected", old);
    }
  }
  if (!annot) return 1;
  m_pCurrentAnnot = annot;
  annot->m_bSelected = 1;
  if (IRF_AnnotHandler* handler = annot->GetAnnotHandler()) handler->OnSelected(annot);
  FireFieldEvent("fieldSelected", annot);
  return 1;
}

void CRF_Document::SetMouseOverAnnot(CRF_PageView* view, CRF_Annot* annot) {
  if (annot == m_pMouseOverAnnot && view == m_pMouseOverPageView) return;
  CRF_Annot* old = m_pMouseOverAnnot;
  CRF_PageView* oldView = m_pMouseOverPageView;
  m_pMouseOverAnnot = annot;
  m_pMouseOverPageView = view;
  if (old == annot) return;
  if (old && old->GetAnnotHandler()) old->GetAnnotHandler()->OnMouseLeave(oldView, old, 0);
  if (annot && annot->GetAnnotHandler()) annot->GetAnnotHandler()->OnMouseEnter(view, annot, 0);
}

void CRF_Document::SetCurrentToolHandler(IRF_ToolHandler* handler) {
  if (handler == m_pCurrentToolHandler) return;
  IRF_ToolHandler* old = m_pCurrentToolHandler;
  m_pCurrentToolHandler = nullptr;
  if (old) old->OnDeactivate();
  if (GetSelectedAnnot()) SetSelectedAnnot(nullptr);
  // A new tool also ends in-place editing (the handler keeps what was typed).
  if (handler && GetFocusAnnot()) SetFocusAnnot(nullptr);
  m_pCurrentToolHandler = handler;
  if (handler) handler->OnActivate();
  UpdateAllViews(nullptr);
  if (m_pFrame) m_pFrame->UpdateToolBarUi();
  FireEvent("currentToolChanged");
}

void CRF_Document::SetPageViewCaptured(int captured) {
  if (captured == m_bPageViewCaptured) return;
  m_bPageViewCaptured = captured;
  for (int i = 0; i < m_DocViewArray.GetSize(); i++)
    m_DocViewArray[i]->m_pCapturedPageView = nullptr;
}

void CRF_Document::OnAnnotRemoved(CRF_Annot* annot) {
  if (!annot) return;
  if (m_pCurrentAnnot == annot) m_pCurrentAnnot = nullptr;
  if (m_pPointerAnnot == annot) m_pPointerAnnot = nullptr;
  if (m_pRememberedFocus == annot) RememberFocusAnnot(nullptr, 0);
  if (m_pMouseOverAnnot == annot) {
    m_pMouseOverAnnot = nullptr;
    m_pMouseOverPageView = nullptr;
  }
}

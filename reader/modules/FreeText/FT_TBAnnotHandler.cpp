/*
 * Handles text-box annotations on the page: hit testing, moving, resizing and drawing. Mouse
 * points arrive in view coordinates, Moved turns a press and a current point into a box, and
 * OnMoved converts that box back to page coordinates and stores it. During a drag only m_Preview
 * changes, and OnDraw outlines it. Cloudy boxes have an inner control rectangle that differs from
 * the annotation's rectangle, so GetControlRect and SetControlRect must be used as a pair when
 * resizing.
 */
#include "FreeText/FT_AnnotHandler.h"
#include "framework/base/rf_draw.h"
#include "pdf/pdf_annot.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

const unsigned kBlue = 0xFF0000;

void Check(bool ok, const char* condition, const char* function) {
  if (ok) return;
  fprintf(stderr, "%s: reader/modules/FreeText/FT_TBAnnotHandler: assertion \"%s\" failed\n",
          function, condition);
  abort();
}

// The part of the text that lies inside the edit area, so text scrolled or grown beyond that area
// does not enlarge the box drawn around it.
pdf_rect EditText(CFT_Edit* edit) {
  pdf_rect t = edit->GetTextBBox();
  t.Intersect(edit->GetTextEditBBox());
  return t;
}

}  // namespace

pdf_rect CFT_TBAnnotHandler::GetControlRect(CFT_Annot* annot) {
  return annot->IsCloudy() ? annot->GetControlRect() : annot->GetRect();
}

// For a cloudy box, r is the inner rectangle. The outer one is derived from it and set first, then
// read back, because the margins must be measured against the rectangle the annotation really
// holds. With r at left 100, right 200, bottom 100, top 150 and R at 90, 210, 90, 160, each margin
// is 10.
void CFT_TBAnnotHandler::SetControlRect(CFT_Annot* annot, const pdf_rect& r) {
  Check(annot != nullptr, "pAnnot != nullptr", "SetControlRect");
  if (!annot->IsCloudy()) {
    annot->SetSmartRect(r);
    return;
  }
  annot->SetSmartRect(annot->GetBBoxByTextRect(r, 0));
  pdf_rect R = annot->GetRect();
  annot->SetRDRect(
      pdf_rect(r.left - R.left, R.right - r.right, r.bottom - R.bottom, R.top - r.top));
}

vx_rect CFT_TBAnnotHandler::GetViewBBox(CRF_PageView* view, CFT_Annot* annot) {
  Check(view != nullptr, "pPageView != nullptr", "GetViewBBox");
  Check(annot != nullptr, "pAnnot != nullptr", "GetViewBBox");
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  // While the text is being edited, the box follows the live text instead of the stored rectangle.
  pdf_rect box = edit ? annot->GetBBoxByTextRect(EditText(edit), 0) : annot->GetRect();
  vx_rect r = view->ViewRectFromDocRect(box);
  return vx_rect(r.left - 13, r.top - 13, r.right + 13, r.bottom + 13);
}

int CFT_TBAnnotHandler::GetMoveType(CRF_PageView* view, CFT_Annot* annot, const vx_point& p) {
  int type = HandleMoveType(view->ViewRectFromDocRect(GetControlRect(annot)), p);
  // No handle under the point means the whole box is dragged, so the result is never zero.
  return type ? type : FT_MOVE_ALL;
}

void CFT_TBAnnotHandler::OnSetCursor(CRF_PageView* view, CFT_Annot* annot, const vx_point& p) {
  SetCursor(CursorOfMoveType(GetMoveType(view, annot, p)));
}

// Shared by OnMoving and OnMoved, so the preview and the final box agree. A press at (100,100)
// with the pointer at (130,90) shifts the box by (30,-10); other types resize it under a minimum
// size.
vx_rect CFT_TBAnnotHandler::Moved(CRF_PageView* view, CFT_Annot* annot, int type,
                                  const vx_point& press, const vx_point& current) {
  vx_rect box = view->ViewRectFromDocRect(GetControlRect(annot));
  if (type == FT_MOVE_ALL) {
    box.Offset(current.x - press.x, current.y - press.y);
    return box;
  }
  int cloudy = annot->IsCloudy();
  int F, E;
  // The minimum must belong to the same rectangle as the box: the control rectangle for cloudy
  // boxes, the full one otherwise.
  MinSizeInView(view, cloudy ? annot->GetControlRectMinWidth() : annot->GetMinWidth(),
                cloudy ? annot->GetControlRectMinHeight() : annot->GetMinHeight(), F, E);
  ResizeBox(box, type, current, F, E);
  return box;
}

void CFT_TBAnnotHandler::OnMoving(CRF_PageView* view, CFT_Annot* annot, int type,
                                  const vx_point& press, const vx_point&, const vx_point& current,
                                  int) {
  Check(view != nullptr, "pPageView != nullptr", "OnMoving");
  Check(annot != nullptr, "pAnnot != nullptr", "OnMoving");
  m_Preview = Moved(view, annot, type, press, current);
  view->InvalidateRect(nullptr);
}

void CFT_TBAnnotHandler::OnMoved(CRF_PageView* view, CFT_Annot* annot, int type,
                                 const vx_point& press, const vx_point& release) {
  Check(view != nullptr, "pPageView != nullptr", "OnMoved");
  Check(annot != nullptr, "pAnnot != nullptr", "OnMoved");
  vx_rect box = Moved(view, annot, type, press, release);
  box.Normalize();
  if (type == FT_MOVE_ALL) {
    // A move shifts the full rectangle, not the control rectangle in box, so a cloudy box keeps
    // its size and margins.
    vx_rect r = view->ViewRectFromDocRect(annot->GetRect());
    r.Offset(release.x - press.x, release.y - press.y);
    annot->SetRect(view->DocRectFromViewRect(r));
    Stamp(annot);
    annot->ResetAppearance();
  } else {
    // An empty result is dropped before anything is stamped or marked modified.
    if (box.IsEmpty()) return;
    SetControlRect(annot, view->DocRectFromViewRect(box));
    Stamp(annot);
    annot->ResetAppearance(0);
  }
  MarkModified(view);
}

// The drag has changed nothing in the annotation, so a repaint is enough to undo it.
void CFT_TBAnnotHandler::CancelMoving(CRF_PageView* view, CFT_Annot*, int, const vx_point&,
                                      const vx_point&) {
  view->InvalidateRect(nullptr);
}

void CFT_TBAnnotHandler::OnDraw(CRF_PageView* view, CFT_Annot* annot, vx_render_device* device,
                                const vx_matrix* matrix) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnDraw");
  Check(annot->GetPage() != nullptr, "pPage != nullptr", "OnDraw");
  Check(annot->GetDocument() != nullptr, "pDocument != nullptr", "OnDraw");
  // With an open editor, the box is drawn around the live text first and the editor on top; the
  // stored appearance would show outdated text, so it is skipped.
  if (CFT_Edit* edit = GetAnnotEdit(view, annot)) {
    DrawLiveBox(view, annot, EditText(edit), device, matrix);
    edit->Draw(device, matrix);
    return;
  }
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  if (!annot->IsSelected(view)) return;
  if (m_pOwner->IsMoving(annot)) {
    vx_path path;
    path.AppendRect(m_Preview.left, m_Preview.top, m_Preview.right, m_Preview.bottom);
    vx_graph_state state;
    state.m_fWidth = 2;
    device->DrawPath(&path, nullptr, &state, 0, vx_argb_encode(255, kBlue), 0);
    return;
  }
  DrawSelection(device, view->ViewRectFromDocRect(GetControlRect(annot)), kBlue,
                annot->IsFocus(view));
}

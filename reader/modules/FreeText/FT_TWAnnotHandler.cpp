/*
 * Handles typewriter annotations on the page: hit testing, moving, resizing and drawing. It works
 * on the annotation's plain rectangle throughout, with no separate control rectangle. Moved
 * computes the dragged box in view coordinates, and OnMoved converts it to page coordinates,
 * stores it and rebuilds the appearance. Moves and resizes take the same path there. While an
 * editor is open, the bounds and the frame follow the live text instead of the stored rectangle.
 */
#include "FreeText/FT_AnnotHandler.h"
#include "framework/base/rf_draw.h"
#include "pdf/pdf_annot.h"
#include "vx/vx_render_device.h"

namespace {

void Check(bool ok, const char* condition, const char* function) {
  if (ok) return;
  fprintf(stderr, "%s: reader/modules/FreeText/FT_TWAnnotHandler: assertion \"%s\" failed\n",
          function, condition);
  abort();
}

pdf_rect EditText(CFT_Edit* edit) {
  pdf_rect t = edit->GetTextBBox();
  t.Intersect(edit->GetTextEditBBox());
  return t;
}

vx_rect Inflate(const vx_rect& r, int d) {
  return vx_rect(r.left - d, r.top - d, r.right + d, r.bottom + d);
}

}  // namespace

vx_rect CFT_TWAnnotHandler::GetViewBBox(CRF_PageView* view, CFT_Annot* annot) {
  Check(view != nullptr, "pPageView != nullptr", "GetViewBBox");
  Check(annot != nullptr, "pAnnot != nullptr", "GetViewBBox");
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  // The margin is added after the conversion, so it stays 13 view units at any zoom.
  return Inflate(view->ViewRectFromDocRect(edit ? EditText(edit) : annot->GetRect()), 13);
}

int CFT_TWAnnotHandler::GetMoveType(CRF_PageView* view, CFT_Annot* annot, const vx_point& p) {
  int type = HandleMoveType(view->ViewRectFromDocRect(annot->GetRect()), p);
  return type ? type : FT_MOVE_ALL;
}

void CFT_TWAnnotHandler::OnSetCursor(CRF_PageView* view, CFT_Annot* annot, const vx_point& p) {
  SetCursor(CursorOfMoveType(GetMoveType(view, annot, p)));
}

// A whole move keeps the size and just adds the pointer's travel; a handle drag goes through
// ResizeBox with the annotation's minimum size converted to view units.
vx_rect CFT_TWAnnotHandler::Moved(CRF_PageView* view, CFT_Annot* annot, int type,
                                  const vx_point& press, const vx_point& current) {
  vx_rect box = view->ViewRectFromDocRect(annot->GetRect());
  if (type == FT_MOVE_ALL) {
    box.Offset(current.x - press.x, current.y - press.y);
    return box;
  }
  int F, E;
  MinSizeInView(view, annot->GetMinWidth(), annot->GetMinHeight(), F, E);
  ResizeBox(box, type, current, F, E);
  return box;
}

void CFT_TWAnnotHandler::OnMoving(CRF_PageView* view, CFT_Annot* annot, int type,
                                  const vx_point& press, const vx_point&, const vx_point& current,
                                  int) {
  Check(view != nullptr, "pPageView != nullptr", "OnMoving");
  // Types outside 1 to 9 are no known drag and are ignored. OnMoved has the same test, so both
  // accept the same drags.
  if (type < 1 || type > 9) return;
  m_DragBox = Moved(view, annot, type, press, current);
  view->InvalidateRect(nullptr);
}

void CFT_TWAnnotHandler::OnMoved(CRF_PageView* view, CFT_Annot* annot, int type,
                                 const vx_point& press, const vx_point& release) {
  Check(view != nullptr, "pPageView != nullptr", "OnMoved");
  if (type < 1 || type > 9) return;
  // Typewriters are not held inside the page: text may run off it.
  vx_rect box = Moved(view, annot, type, press, release);
  // Conversion and storing expect ordered sides, so a box turned inside out is put right first; an
  // empty one then leaves the annotation untouched and the document unmodified.
  box.Normalize();
  if (box.IsEmpty()) return;
  Stamp(annot);
  annot->SetSmartRect(view->DocRectFromViewRect(box));
  annot->ResetAppearance(0);
  MarkModified(view);
}

void CFT_TWAnnotHandler::CancelMoving(CRF_PageView* view, CFT_Annot*, int, const vx_point&,
                                      const vx_point&) {
  view->InvalidateRect(nullptr);
}

void CFT_TWAnnotHandler::OnDraw(CRF_PageView* view, CFT_Annot* annot, vx_render_device* device,
                                const vx_matrix* matrix) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnDraw");
  if (CFT_Edit* edit = GetAnnotEdit(view, annot)) {
    edit->Draw(device, matrix);
    // Drawn after the text, one view unit outside it, so the frame does not cover the glyph edges.
    DrawFrame(device, Inflate(view->ViewRectFromDocRect(EditText(edit)), 1), kEditFrameColor);
    return;
  }
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  Check(annot->GetPage() != nullptr, "pPage != nullptr", "OnDraw");
  Check(annot->GetDocument() != nullptr, "pDocument != nullptr", "OnDraw");
  if (!annot->IsSelected(view)) return;
  // Flipping alternate bits of each channel gives a selection colour that always differs from the
  // text: black 0x000000 becomes 0xAAAAAA and white 0xFFFFFF becomes 0x555555. The mask drops any
  // bits above the three channels.
  unsigned colour = (annot->GetTextColor() ^ 0xAAAAAA) & 0xFFFFFF;
  DrawSelection(device, view->ViewRectFromDocRect(annot->GetRect()), colour, annot->IsFocus(view));
}

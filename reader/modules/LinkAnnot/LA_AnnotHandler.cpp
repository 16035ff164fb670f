/*
 * Handles link annotations on a page view, from hit test and pointer input to drawing. A press
 * sets m_bPressed and gives the link the focus; the release clears both and follows the link if it
 * was the focused one and is still under the pointer. An action goes to the application's action
 * handler, and without one the destination from GetDest is resolved to a page and shown. While the
 * press lasts, OnDraw reads the link's box back from the device and inverts it. The pressed flag
 * belongs to the handler, so the document's focus annotation tells which link it refers to.
 */
#include "LinkAnnot/LA_AnnotHandler.h"

#include "framework/document/rf_action_handler.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_nametree.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_render_device.h"

pdf_object* CLA_Annot::GetDest() const {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_object* dest = dict ? dict->GetElementValue("Dest") : nullptr;
  if (!dest) return nullptr;
  // An explicit array needs no lookup, so it is returned before the document and catalog are asked
  // for.
  if (dest->GetType() == PDFOBJ_ARRAY) return dest;
  if (dest->GetType() != PDFOBJ_NAME && dest->GetType() != PDFOBJ_STRING) return nullptr;
  CRF_Document* doc = GetDocument();
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  pdf_dictionary* catalog = pdf ? pdf->GetRoot() : nullptr;
  if (!catalog) return nullptr;
  vx_string name = dest->GetString();
  pdf_name_tree tree(catalog, "Dests");
  return tree.LookupNamedDest(catalog, name.AsStringC());
}

CRF_Annot* CLA_AnnotHandler::NewAnnot(void* pdfAnnot, CRF_Page* page) {
  return new CLA_Annot(static_cast<pdf_annot*>(pdfAnnot), page);
}

void CLA_AnnotHandler::ReleaseAnnot(CRF_Annot* annot) { delete annot; }

int CLA_AnnotHandler::CanAnswer(CRF_Annot* annot) const {
  if (!annot) return 0;
  CRF_Document* doc = annot->GetDocument();
  if (!doc || !doc->IsInitialized()) return 0;
  return (annot->GetFlags() & (PDF_ANNOT_FLAG_INVISIBLE | PDF_ANNOT_FLAG_HIDDEN)) ? 0 : 1;
}

vx_rect CLA_AnnotHandler::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  VX_ASSERT(nullptr != annot);
  VX_ASSERT(nullptr != view);
  pdf_annot* pdfAnnot = annot->GetPDFAnnot();
  VX_ASSERT(pdfAnnot != nullptr);
  pdf_rect rect;
  pdfAnnot->GetRect(rect);
  return view->ViewRectFromDocRect(rect);
}

int CLA_AnnotHandler::OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  vx_rect box = GetViewBBox(view, annot);
  // Left and top are inside, right and bottom are not: a box from 10 to 20 is hit at 10 through
  // 19, so links that share an edge never both answer.
  return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

// Any missing step between the view and the system handler leaves the cursor as it is.
void CLA_AnnotHandler::SetCursor(CRF_PageView* view, int type) {
  CRF_Page* page = view ? view->GetPage() : nullptr;
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  CRF_SystemHandler* system = reader ? reader->GetSystemHandler() : nullptr;
  if (system) system->SetCursor((RF_CursorType)type);
}

int CLA_AnnotHandler::OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                    vx_point) {
  m_bPressed = 1;
  if (CRF_Document* doc = annot ? annot->GetDocument() : nullptr) doc->SetFocusAnnot(annot);
  if (view) view->InvalidateRect(nullptr);
  return 1;
}

int CLA_AnnotHandler::OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                  vx_point point) {
  CRF_Page* pPage = annot ? annot->GetPage() : nullptr;
  VX_ASSERT(pPage != nullptr);
  CRF_Document* pDocument = pPage->GetDocument();
  VX_ASSERT(pDocument != nullptr);
  m_bPressed = 0;
  // Read the focus before clearing it; the comparison below needs to know which link was pressed.
  CRF_Annot* focus = pDocument->GetFocusAnnot();
  pDocument->SetFocusAnnot(nullptr);
  SetCursor(view, RF_CURSOR_OPENHAND);
  // A release elsewhere, or on a link other than the pressed one, ends the press without following
  // anything.
  if (focus != annot || !view || pPage->GetAnnot(view, point) != annot) return 1;
  CRF_DocView* docView = view->GetDocView();
  pdf_action action = annot->GetAction();
  // An action takes precedence: the Dest entry is not looked at when there is one.
  if (action.GetDict()) {
    // Through the application's handler, which decides what may run.
    CRF_App* app = CRF_App::Get();
    if (app) app->GetActionHandler()->DoAction_Link(action, pDocument, docView);
    return 1;
  }
  pdf_object* target = static_cast<CLA_Annot*>(annot)->GetDest();
  if (!target || !docView) return 1;
  pdf_dest dest(target);
  // A destination outside the document goes nowhere.
  int index = dest.GetPageIndex(pDocument->GetPDFDocument());
  if (index < 0 || index >= pDocument->GetPageCount()) return 1;
  docView->GotoPage(dest);
  return 1;
}

int CLA_AnnotHandler::OnMouseMove(CRF_PageView* view, CRF_Annot*, _RF_PointerInfo&, vx_point) {
  SetCursor(view, RF_CURSOR_POINTINGHAND);
  if (view) view->InvalidateRect(nullptr);
  return 1;
}

void CLA_AnnotHandler::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                              const vx_matrix* matrix) {
  if (!annot || !device) return;
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  CRF_Document* doc = annot->GetDocument();
  // The inverted box is drawn only while the pressed link holds the focus and the pointer is over
  // it, so dragging off the link shows it normal again.
  if (!m_bPressed || !doc || !view || doc->GetFocusAnnot() != annot ||
      doc->GetMouseOverAnnot() != annot)
    return;
  vx_rect box = GetViewBBox(view, annot);
  int width = box.right - box.left, height = box.bottom - box.top;
  if (width <= 0 || height <= 0) return;
  vx_dib bitmap;
  if (!bitmap.Create(width, height, VX_DIB_Rgb32)) return;
  // The pixels are read back after the appearance was drawn, so the inversion covers the link and
  // the page beneath it.
  if (!device->GetDIBits(&bitmap, box.left, box.top)) return;
  InvertPixels(box, &bitmap);
  device->SetDIBits(&bitmap, box.left, box.top, VX_BLEND_NORMAL);
}

void CLA_AnnotHandler::InvertPixels(const vx_rect& rect, vx_dib* bitmap) {
  if (!bitmap) return;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // The bitmap's own size bounds the loops, so a rectangle larger than the bitmap stays within its
  // pixels.
  if (width > bitmap->GetWidth()) width = bitmap->GetWidth();
  if (height > bitmap->GetHeight()) height = bitmap->GetHeight();
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      int a, r, g, b;
      vx_argb_decode(bitmap->GetPixel(x, y), a, r, g, b);
      // Each colour channel is mirrored: (255, 200, 0) becomes (0, 55, 255), and a second pass
      // would restore it.
      bitmap->SetPixel(x, y, vx_argb_encode(a, 255 - r, 255 - g, 255 - b));
    }
  }
}

IRF_AnnotHandler* RF_CreateLinkAnnotHandler(CRF_Document*) { return new CLA_AnnotHandler(); }

/*
 * Draws freehand ink and edits the ink annotations that result from it. While the tool is active,
 * pointer events add document points to a batch of strokes and, in parallel, paint view pixels
 * into one layer shared with the ink engine. A zoom, scroll, resize, deactivation or explicit
 * commit turns the whole batch into one annotation, built from both the strokes and the painted
 * pixels. Layer pixels are valid for one display matrix, so a batch must be committed before its
 * layer is cleared or replaced. The annotation handler works separately: a press stores the handle
 * and start point, moves update a preview rectangle, and the release changes the document.
 */
#include "InkAnnot/IA_AnnotHandler.h"

#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QWidget>
#include <memory>

#include "framework/base/rf_draw.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vxg_pen.h"

namespace {

// Prints the failed condition and aborts in release builds too, unlike assert(), so callers may
// dereference the checked pointer right after.
void Check(bool ok, const char* condition, const char* function) {
  if (ok) return;
  fprintf(stderr, "%s: reader/modules/InkAnnot/IA_AnnotHandler: assertion \"%s\" failed\n",
          function, condition);
  abort();
}

// Yields null for a null document, a document without a reader, or when the module registered
// under this name is of another class; the two factories below then return null instead of a
// handler.
CIA_Module* ModuleOf(CRF_Document* doc) {
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  return reader ? dynamic_cast<CIA_Module*>(reader->GetModuleByName("module_ink")) : nullptr;
}

void SetReaderCursor(CRF_Reader* reader, int cursor) {
  CRF_SystemHandler* system = reader ? reader->GetSystemHandler() : nullptr;
  if (system) system->SetCursor((RF_CursorType)cursor);
}

// Compares with a tolerance so that float noise does not end a batch: scales 1.0 and 1.0004 count
// as equal, while a scroll by one pixel changes e or f by 1 and does not. A NaN in either matrix
// makes them differ.
bool SameMatrix(const vx_matrix& a, const vx_matrix& b) {
  return fabsf(a.a - b.a) < 0.001f && fabsf(a.b - b.b) < 0.001f && fabsf(a.c - b.c) < 0.001f &&
         fabsf(a.d - b.d) < 0.001f && fabsf(a.e - b.e) < 0.001f && fabsf(a.f - b.f) < 0.001f;
}

}  // namespace

// ------------------------------------------------------------ module

CIA_Module::CIA_Module(CRF_Reader* reader) : m_pReader(reader) {
  // Without a reader nothing is registered, and the destructor skips the matching calls by the
  // same test.
  if (!m_pReader) return;
  m_pReader->RegisterAppEventHandler(this);
  m_pReader->RegisterToolHandlerFactory("tool_ink", CreateInkToolHandler);
  m_pReader->RegisterAnnotHandlerFactory("Ink", CreateInkAnnotHandler);
}

CIA_Module::~CIA_Module() {
  if (!m_pReader) return;
  m_pReader->UnregisterToolHandlerFactory("tool_ink");
  m_pReader->UnregisterAnnotHandlerFactory("Ink");
  m_pReader->UnregisterAppEventHandler(this);
}

IRF_ToolHandler* CIA_Module::CreateInkToolHandler(CRF_Document* doc) {
  CIA_Module* module = ModuleOf(doc);
  return module ? new CIA_ToolHandler(module, doc) : nullptr;
}

IRF_AnnotHandler* CIA_Module::CreateInkAnnotHandler(CRF_Document* doc) {
  CIA_Module* module = ModuleOf(doc);
  return module ? new CIA_AnnotHandler(module) : nullptr;
}

IRF_Module* IA_CreateInkAnnotModule(CRF_Reader* reader) { return new CIA_Module(reader); }

void IA_InstallModule() { RF_GetModuleFactories()[12] = IA_CreateInkAnnotModule; }

// ------------------------------------------------------------ handler

CIA_AnnotHandler::CIA_AnnotHandler(CIA_Module* module)
    : m_pModule(module), m_pReader(module ? module->GetReader() : nullptr) {}

CRF_Annot* CIA_AnnotHandler::NewAnnot(void* pdfAnnot, CRF_Page* page) {
  return new CIA_Annot(static_cast<pdf_annot*>(pdfAnnot), page);
}

// Editing needs the reader's annotate permission, a writable and initialized document, and the
// document's own annotate permission. A hidden or invisible annotation is refused even when all of
// these hold.
int CIA_AnnotHandler::CanAnswer(CRF_Annot* annot) const {
  if (!annot) return 0;
  CRF_Document* doc = annot->GetDocument();
  if (!doc) return 0;
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  if (!reader || !reader->IsAnnotatePermissionOn()) return 0;
  if (doc->IsFileReadOnly() || !doc->IsInitialized()) return 0;
  if (!(doc->GetPermissions() & RF_PERM_ANNOTATE)) return 0;
  return (annot->GetFlags() & (PDF_ANNOT_FLAG_INVISIBLE | PDF_ANNOT_FLAG_HIDDEN)) ? 0 : 1;
}

// The margin is added in view pixels after the conversion, so it stays 13 pixels at each zoom. A
// rectangle spanning 100 to 200 across gives a box of 87 to 213.
vx_rect CIA_AnnotHandler::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  if (!view || !annot) return vx_rect();
  vx_rect r = view->ViewRectFromDocRect(annot->GetRect());
  return vx_rect(r.left - 13, r.top - 13, r.right + 13, r.bottom + 13);
}

// A selected annotation is hit anywhere in its widened box, so its handles and empty interior can
// be grabbed. An unselected one must be hit on the ink itself, tested in document coordinates. The
// box excludes its right and bottom edges: with 87 to 213, x = 87 can hit and x = 213 cannot.
int CIA_AnnotHandler::OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  if (!view || !annot) return 0;
  vx_rect box = GetViewBBox(view, annot);
  if (point.x < box.left || point.x >= box.right || point.y < box.top || point.y >= box.bottom)
    return 0;
  if (annot->IsSelected(view)) return 1;
  CIA_Annot* ink = dynamic_cast<CIA_Annot*>(annot);
  vx_gpoint p = view->DocPointFromViewPoint(point);
  return ink ? ink->IsPointInAnnotation(view, p.x, p.y) : 0;
}

// Handles are numbered clockwise from 2 at the top left to 9 at the left side, as MovedRect reads
// them. Opposite handles differ by 4 and share a cursor, for example 2 and 6; the whole-rectangle
// move 1 and no handle 0 keep the default.
void CIA_AnnotHandler::OnSetCursor(int moveType) {
  int cursor = 7;
  switch (moveType) {
    case 2:
    case 6:
      cursor = 11;
      break;
    case 3:
    case 7:
      cursor = 9;
      break;
    case 4:
    case 8:
      cursor = 12;
      break;
    case 5:
    case 9:
      cursor = 10;
      break;
    default:
      break;
  }
  SetReaderCursor(m_pReader, cursor);
}

// Starts a possible drag. An annotation that is not current is selected first and its handle is
// taken from the same press, so one gesture can select and drag.
int CIA_AnnotHandler::OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                    vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnLButtonDown");
  Check(view != nullptr, "pPageView != nullptr", "OnLButtonDown");
  CRF_Document* doc = annot->GetDocument();
  m_bPressed = 1;
  // Both points start equal, which OnDraw reads as no drag yet and so shows no preview frame.
  m_PressPoint = m_LastPoint = point;
  vx_rect r = view->ViewRectFromDocRect(annot->GetRect());
  if (!doc || doc->GetCurrentAnnot() != annot) {
    if (doc) doc->SetSelectedAnnot(annot);
    m_nMoveType = RF_GetSelectMoveType(r, point);
  } else if (annot->IsSelected(view)) {
    m_nMoveType = RF_GetSelectMoveType(r, point);
    OnSetCursor(m_nMoveType);
  } else {
    return 1;
  }
  view->InvalidateRect(nullptr);
  return 1;
}

// Updates the cursor on each move, but changes the preview only during a drag of the current,
// selected annotation. The document stays untouched until the button is released.
int CIA_AnnotHandler::OnMouseMove(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                  vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnMouseMove");
  Check(view != nullptr, "pPageView != nullptr", "OnMouseMove");
  OnSetCursor(RF_GetSelectMoveType(view->ViewRectFromDocRect(annot->GetRect()), point));
  CRF_Document* doc = annot->GetDocument();
  if (doc && doc->GetCurrentAnnot() == annot && annot->IsSelected(view) && m_bPressed &&
      m_nMoveType != 0 && point != m_LastPoint) {
    OnMoving(view, annot, m_nMoveType, m_PressPoint, point);
    m_LastPoint = point;
  }
  return 1;
}

vx_rect CIA_AnnotHandler::MovedRect(CRF_PageView* view, CRF_Annot* annot, int moveType,
                                    const vx_point& press, const vx_point& point) {
  // Works from the annotation's stored rectangle, which does not change during a drag, so repeated
  // calls with new points do not add up.
  vx_rect r = view->ViewRectFromDocRect(annot->GetRect());
  vx_rect none = view->ViewRectFromDocRect(pdf_rect());
  // The width and height of an empty document rectangle in view pixels, plus one, form the lower
  // limit, which allows for what the conversion itself gives an empty rectangle.
  int minW = none.Width() + 1, minH = none.Height() + 1;
  if (moveType == 1) {
    int dx = point.x - press.x, dy = point.y - press.y;
    return vx_rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
  }
  bool left = moveType == 2 || moveType == 8 || moveType == 9;
  bool right = moveType == 4 || moveType == 5 || moveType == 6;
  bool top = moveType == 2 || moveType == 3 || moveType == 4;
  bool bottom = moveType == 6 || moveType == 7 || moveType == 8;
  // A dragged edge follows the pointer but stops short of the opposite edge instead of crossing
  // it. With edges at 100 and 200 and minW 1, pulling the left handle to 250 leaves left at 199.
  // Resizing ignores the press point; the plain move above is what uses it.
  if (left) r.left = point.x < r.right - minW ? point.x : r.right - minW;
  if (right) r.right = point.x > r.left + minW ? point.x : r.left + minW;
  if (top) r.top = point.y < r.bottom - minH ? point.y : r.bottom - minH;
  if (bottom) r.bottom = point.y > r.top + minH ? point.y : r.top + minH;
  return r;
}

void CIA_AnnotHandler::OnMoving(CRF_PageView* view, CRF_Annot* annot, int moveType,
                                const vx_point& press, const vx_point& point) {
  Check(view != nullptr, "pPageView != nullptr", "OnMoving");
  m_MovingRect = MovedRect(view, annot, moveType, press, point);
  view->InvalidateRect(nullptr);
}

// Applies the finished drag. The rectangle is computed again from the press and release points
// rather than taken from m_MovingRect, as the release may differ from the last move. Date,
// appearance and modified mark are touched only after ResizeInk has accepted the change.
void CIA_AnnotHandler::OnMoved(CRF_PageView* view, CRF_Annot* annot, int moveType,
                               const vx_point& press, const vx_point& point) {
  Check(view != nullptr, "pPageView != nullptr", "OnMoved");
  vx_rect r = MovedRect(view, annot, moveType, press, point);
  r.Normalize();
  CRF_Page* page = annot->GetPage();
  Check(page != nullptr, "pPage != nullptr", "OnMoved");
  CRF_Document* doc = page->GetDocument();
  Check(doc != nullptr, "pDocument != nullptr", "OnMoved");
  CIA_Annot* ink = dynamic_cast<CIA_Annot*>(annot);
  // A refused change (a Rect without size from a file) leaves all as it was.
  if (!ink || !ink->ResizeInk(moveType, view->DocRectFromViewRect(r))) {
    view->InvalidateRect(nullptr);
    return;
  }
  pdf_datetime now;
  now.CurrentSystem();
  ink->SetModifiedDate(now.ToPDFDateTimeString());
  ink->ResetAppearance();
  doc->SetAnnotModified(1, 1);
  view->InvalidateRect(nullptr);
}

// Returns 0 when no press on the current annotation is open. A click without movement ends the
// drag state but does not mark the document as modified.
int CIA_AnnotHandler::OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                  vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnLButtonUp");
  Check(view != nullptr, "pPageView != nullptr", "OnLButtonUp");
  CRF_Document* doc = annot->GetDocument();
  if (!doc || doc->GetCurrentAnnot() != annot || !m_bPressed) return 0;
  m_bPressed = 0;
  m_LastPoint = point;
  if (annot->IsSelected(view) && m_nMoveType != 0) {
    if (point != m_PressPoint) OnMoved(view, annot, m_nMoveType, m_PressPoint, point);
    m_nMoveType = 0;
    view->InvalidateRect(nullptr);
  }
  return 1;
}

// Removes the annotation under the document's undo mutex, held across both notifications. The page
// comes from the view when there is one, and an annotation that this page does not accept as valid
// is left alone.
void CIA_AnnotHandler::DeleteAnnot(CRF_PageView* view, CRF_Annot* annot) {
  CRF_Document* doc = annot ? annot->GetDocument() : nullptr;
  CRF_Page* page = view ? view->GetPage() : (annot ? annot->GetPage() : nullptr);
  if (!doc || !page || !page->IsValidAnnot(annot)) return;
  pthread_mutex_lock(&doc->m_UndoMutex);
  // Listeners get the annotation before it is removed. Afterwards they get just its type name, and
  // the pointer must not be used past RemoveAnnot.
  if (m_pReader) m_pReader->OnAnnotWillDelete(view, annot, 0);
  page->RemoveAnnot(annot);
  doc->SetAnnotModified(1, 1);
  if (m_pReader) m_pReader->OnAnnotDidDelete(view, "Ink", 0);
  if (view) view->InvalidateRect(nullptr);
  pthread_mutex_unlock(&doc->m_UndoMutex);
}

// A right press outside the rectangle and its handles clears the selection. Otherwise the menu
// runs until it is closed, and dismissing it returns null, which matches no action and deletes
// nothing.
int CIA_AnnotHandler::OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                    vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnRButtonDown");
  Check(view != nullptr, "pPageView != nullptr", "OnRButtonDown");
  CRF_Document* doc = annot->GetDocument();
  if (!doc) return 0;
  if (RF_GetSelectMoveType(view->ViewRectFromDocRect(annot->GetRect()), point) == 0) {
    doc->SetSelectedAnnot(nullptr);
    return 1;
  }
  if (!doc->GetCurrentAnnot()) doc->SetSelectedAnnot(annot);
  std::unique_ptr<CQV_Menu> menu(new CQV_Menu(m_pReader, nullptr));
  QAction* remove = menu->addAction(QObject::tr("Delete"));
  QAction* chosen = menu->exec(QCursor::pos());
  if (chosen == remove) DeleteAnnot(view, annot);
  return 1;
}

int CIA_AnnotHandler::OnSelected(CRF_Annot* annot) {
  CRF_Page* page = annot ? annot->GetPage() : nullptr;
  if (page) page->UpdateAllViews(nullptr, annot);
  return 0;
}

// Ends an open drag as well, so that a button release arriving later finds no press and changes
// nothing.
int CIA_AnnotHandler::OnDeselected(CRF_Annot* annot) {
  m_bPressed = 0;
  m_nMoveType = 0;
  return OnSelected(annot);
}

// The appearance is drawn with or without a view; frame, handles and preview need a view in which
// the annotation is selected.
void CIA_AnnotHandler::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                              const vx_matrix* matrix) {
  if (!annot || !device) return;
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  if (!view || !annot->IsSelected(view)) return;
  const unsigned int red = vx_rgb_encode(255, 0, 0);
  vx_rect r = view->ViewRectFromDocRect(annot->GetRect());
  vx_rect frame(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
  RF_DrawRect(device, frame, red, 0, 1);
  vx_array_tmpl<vx_rect> handles;
  RF_GetSelectRects(frame, handles);
  bool focus = annot->IsFocus(view);
  for (int i = 0; i < handles.GetSize(); i++) {
    // With focus the handles are red; without it each is drawn white and then red on top with
    // different arguments, so the two states can be told apart.
    if (focus) {
      RF_DrawSelectControlPoint(device, handles[i], red, 1, 1);
    } else {
      RF_DrawSelectControlPoint(device, handles[i], vx_rgb_encode(255, 255, 255), 1, 1);
      RF_DrawSelectControlPoint(device, handles[i], red, 0, 1);
    }
  }
  // The blue preview appears once the pointer has left the press point, since m_MovingRect holds
  // nothing of this drag before the first OnMoving.
  CRF_Document* doc = annot->GetDocument();
  if (doc && doc->GetCurrentAnnot() == annot && m_bPressed && m_LastPoint != m_PressPoint &&
      m_nMoveType != 0)
    RF_DrawRect(device, m_MovingRect, vx_rgb_encode(0, 0, 255), 0, 2);
}

// ------------------------------------------------------------ tool

CIA_ToolHandler::CIA_ToolHandler(CIA_Module* module, CRF_Document* doc)
    : m_pModule(module), m_pReader(module ? module->GetReader() : nullptr), m_pDocument(doc) {}

// Uncommitted strokes are released here without becoming an annotation; OnDeactivate is where they
// are committed. The paint manager goes before the layer its canvas draws on.
CIA_ToolHandler::~CIA_ToolHandler() {
  ForgetSteps();
  delete m_pPaintMgr;
  delete m_pLayer;
  IA_ReleaseInkList(m_pStrokes);
}

namespace {

// Strokes of a batch that can be taken back one by one: each keeps a copy
// of the layer as it was before it.
const size_t kUndoSteps = 32;

}  // namespace

// A stroke taken back has left m_pStrokes and belongs to m_TakenBack alone, so it is deleted here.
// The layer copies free themselves.
void CIA_ToolHandler::ForgetSteps() {
  m_Before.clear();
  for (auto& step : m_TakenBack) delete step.first;
  m_TakenBack.clear();
}

// Copies pixels into the existing buffer instead of swapping layers, because the ink engine was
// given m_pLayer and must keep drawing on the same object. A copy of another size or pitch is
// ignored.
void CIA_ToolHandler::PutLayer(const vx_dib* from) {
  if (!m_pLayer || !from || from->GetWidth() != m_pLayer->GetWidth() ||
      from->GetHeight() != m_pLayer->GetHeight() || from->GetPitch() != m_pLayer->GetPitch())
    return;
  memcpy(m_pLayer->GetBuffer(), from->GetBuffer(),
         (size_t)m_pLayer->GetPitch() * (size_t)m_pLayer->GetHeight());
}

// Steps through the strokes of the uncommitted batch. 1 means the request was dealt with here,
// even if nothing changed; 0 means the batch has no such step or a stroke is being drawn. After
// strokes A and B, undo moves B with the layer showing A and B to m_TakenBack and restores the
// layer showing A; redo reverses this.
int CIA_ToolHandler::UndoPending(int redo) {
  if (m_bDrawing || !m_pLayer) return 0;
  const int held = m_pStrokes ? m_pStrokes->GetSize() : 0;
  if (!redo) {
    if (held == 0) return 0;
    // Older than the steps kept: the batch stays as it is, and the
    // document's earlier steps are not reached past it.
    if (m_Before.empty()) return 1;
    IA_Stroke* last = (*m_pStrokes)[held - 1];
    m_pStrokes->RemoveAt(held - 1);
    // The layer must be cloned before PutLayer overwrites it, as redo restores exactly these
    // pixels. Ownership of the stroke moves along with it.
    m_TakenBack.emplace_back(last, std::unique_ptr<vx_dib>(m_pLayer->Clone()));
    PutLayer(m_Before.back().get());
    m_Before.pop_back();
  } else {
    if (m_TakenBack.empty()) return 0;
    std::unique_ptr<vx_dib> before(m_pLayer->Clone());
    // Without a copy for a later undo the redo is not carried out, and the stroke stays in
    // m_TakenBack to be tried again.
    if (!before) return 1;
    m_Before.push_back(std::move(before));
    PutLayer(m_TakenBack.back().second.get());
    if (!m_pStrokes) m_pStrokes = new IA_InkList;
    m_pStrokes->Add(m_TakenBack.back().first);
    m_TakenBack.pop_back();
    if (CRF_Document* doc = CurrentDocument()) doc->SetAnnotModified(1, 1);
  }
  // The layer's pixels have changed behind the pen's back, so its own copy is refreshed before the
  // next stroke.
  PrepareAhead();
  if (CRF_DocView* dv = ActiveDocView()) dv->InvalidateForegroundView(nullptr);
  return 1;
}

// The document the tool was made for; the reader's current one for a tool
// made without.
CRF_Document* CIA_ToolHandler::CurrentDocument() const {
  if (m_pDocument) return m_pDocument;
  return m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
}

CRF_DocView* CIA_ToolHandler::ActiveDocView() const {
  CRF_Document* doc = CurrentDocument();
  return doc ? doc->GetCurrentDocView() : nullptr;
}

// Rounds the zoom up to whole pixels and keeps it within 1 to 64: 0.5 gives 1, 1.25 gives 2, 200
// gives 64. A zoom that is not finite or not positive gives 1.
int CIA_ToolHandler::InkDiameter() const {
  CRF_DocView* dv = ActiveDocView();
  float zoom = dv ? dv->GetZoom() : 1;
  int d = isfinite(zoom) && zoom > 0 ? (int)ceilf(zoom) : 1;
  return d < 1 ? 1 : (d > 64 ? 64 : d);
}

// Replaces the layer by a fully transparent one. With an empty size or a failed Create m_pLayer
// stays null, which the drawing code tests for. The old layer is deleted, so an existing canvas
// must be given the new one, as OnSizeForeground does.
void CIA_ToolHandler::NewLayer(int width, int height) {
  delete m_pLayer;
  m_pLayer = nullptr;
  if (width <= 0 || height <= 0) return;
  vx_dib* layer = new vx_dib;
  if (!layer->Create(width, height, VX_DIB_Argb)) {
    delete layer;
    return;
  }
  layer->Clear(0);
  m_pLayer = layer;
}

// Takes over the view and starts with an empty batch. The view settings changed here are put back
// by OnDeactivate.
void CIA_ToolHandler::OnActivate() {
  SetReaderCursor(m_pReader, 7);
  if (CRF_Document* doc = CurrentDocument()) doc->SetPageViewCaptured(1);
  CRF_DocView* dv = ActiveDocView();
  if (dv) {
    dv->ShowForegroundView(1);
    dv->m_bEnableScroll = 0;
    dv->m_bEnableInteract = 0;
    dv->EnablePressureEvent(1);
  }
  m_pCurStroke = nullptr;
  IA_ReleaseInkList(m_pStrokes);
  ForgetSteps();
  m_bDrawing = 0;
  m_nBatchPage = -1;
  m_pBatchDocView = nullptr;
  CRF_PageView* current = dv ? dv->GetCurrentPageView() : nullptr;
  // Remembers the matrix for a layer without strokes. OnDrawForeground compares against it until
  // the first press sets m_BatchMatrix.
  m_Matrix = current ? current->GetDisplayMatrix() : vx_matrix();
  int w = 0, h = 0;
  if (QWidget* fg = dv ? dv->GetForegroundViewWnd() : nullptr) {
    w = fg->geometry().width();
    h = fg->geometry().height();
  } else if (dv) {
    vx_rect client = dv->GetClientRect();
    w = client.Width();
    h = client.Height();
  }
  NewLayer(w, h);
  // Layer and diameter must be ready before MakePaint, which hands both to the ink engine.
  m_nInkDiameter = InkDiameter();
  MakePaint(0);
  PrepareAhead();
}

// The pen's layer copy and stroke mask are as large as the layer: made here,
// when the tool is taken up or the view resized, the first press only
// refreshes them as every later point does.
void CIA_ToolHandler::PrepareAhead() {
  if (m_pPen && m_pLayer) m_pPen->Prepare();
}

// Leaves at most one of m_pPen and m_pEraser set. When the pointer switches between pen and
// eraser, AddPoint finds the other one null and comes here to make it.
vxg_paint* CIA_ToolHandler::MakePaint(int eraser) {
  vxg_paint* paint =
      VXG_MakePenOrEraser(m_pPaintMgr, eraser, m_nInkDiameter, m_pLayer, this, &m_pOwner);
  m_pPen = eraser ? nullptr : paint;
  m_pEraser = eraser ? paint : nullptr;
  return paint;
}

// Paints one point into the layer; the stroke's document points are kept by the callers. If there
// is no layer or Prepare fails, the stroke still records its points but nothing is painted.
void CIA_ToolHandler::AddPoint(vx_point point, int kind, _RF_PointerInfo& info) {
  if (!m_pLayer) return;
  vxg_paint* paint = info.m_bEraser ? m_pEraser : m_pPen;
  if (!paint) paint = MakePaint(info.m_bEraser ? 1 : 0);
  if (!paint || !paint->Prepare()) return;
  VXG_InkPoint p;
  p.flags = kind;
  p.x = (float)point.x;
  p.y = (float)point.y;
  float pressure = info.m_fPressure;
  // Pressure is held between 0 and 1: 1.3 becomes 1 and -0.2 becomes 0. A value that is not finite
  // counts as full pressure.
  p.pressure = isfinite(pressure) ? (pressure < 0 ? 0 : (pressure > 1 ? 1 : pressure)) : 1;
  paint->GetInkPath()->AddPoint(p);
  paint->Render(nullptr);
}

int CIA_ToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) {
  if (!view) return 0;
  // Page, view and matrix are fixed by the first stroke; later strokes share the same layer and so
  // must keep them. They are also taken anew when undo has emptied the batch.
  if (!m_pStrokes || m_pStrokes->GetSize() == 0) {
    m_pBatchDocView = view->GetDocView();
    m_nBatchPage = view->GetPageIndex();
    m_BatchMatrix = view->GetDisplayMatrix();
  }
  // A new stroke: what was taken back is gone, and this one can be.
  for (auto& step : m_TakenBack) delete step.first;
  m_TakenBack.clear();
  if (m_pLayer) {
    // The oldest copy is dropped at the limit. After 40 strokes the last 32 can be taken back and
    // 8 remain. At four bytes a pixel, a 1000 by 800 layer costs about 3.2 MB a copy, or some 102
    // MB for all 32. The copy has to be made before AddPoint paints the new stroke.
    if (m_Before.size() >= kUndoSteps) m_Before.erase(m_Before.begin());
    if (vx_dib* before = m_pLayer->Clone()) m_Before.emplace_back(before);
  }
  m_bDrawing = 1;
  m_CurPoint = view->DocPointFromViewPoint(point);
  if (!m_pStrokes) m_pStrokes = new IA_InkList;
  // m_pStrokes owns the stroke from the Add below; m_pCurStroke merely points at it while the
  // button is down.
  m_pCurStroke = new IA_Stroke;
  m_pCurStroke->Add(m_CurPoint);
  m_pStrokes->Add(m_pCurStroke);
  AddPoint(point, VXG_PT_START, info);
  m_LastInkPoint = point;
  return 1;
}

// Each move during a stroke is stored as a document point, but the engine gets points at least two
// pixels from the last painted one. From (10,10), a move to (11,11) is 1.41 away and skipped,
// while (12,10) is painted. Skipped moves leave m_LastInkPoint alone, so slow movement adds up
// until it is painted.
int CIA_ToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) {
  SetReaderCursor(m_pReader, 7);
  if (!m_bDrawing || !view || !m_pCurStroke) return 1;
  m_CurPoint = view->DocPointFromViewPoint(point);
  m_pCurStroke->Add(m_CurPoint);
  float dx = (float)(point.x - m_LastInkPoint.x), dy = (float)(point.y - m_LastInkPoint.y);
  if (sqrtf(dx * dx + dy * dy) >= 2) {
    AddPoint(point, VXG_PT_MOVE, info);
    m_LastInkPoint = point;
  }
  return 1;
}

int CIA_ToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) {
  if (!m_bDrawing || !view) return 0;
  m_CurPoint = view->DocPointFromViewPoint(point);
  // A click stays a one-point stroke (drawn as a dot).
  if (m_pCurStroke && (*m_pCurStroke)[m_pCurStroke->GetSize() - 1] != m_CurPoint)
    m_pCurStroke->Add(m_CurPoint);
  // The release point is painted whatever its distance, so the ink reaches the spot where the
  // pointer was lifted.
  AddPoint(point, VXG_PT_MOVE, info);
  m_LastInkPoint = point;
  m_pCurStroke = nullptr;
  m_bDrawing = 0;
  // The stroke is the user's change from now on, though it becomes an
  // annotation only when the batch ends: the title marks it, a save keeps
  // it and closing asks first.
  if (CRF_Document* doc = CurrentDocument()) doc->SetAnnotModified(1, 1);
  return 1;
}

vx_rect CIA_ToolHandler::PaintedBox(const vx_dib* layer) {
  if (!layer || !layer->GetBuffer()) return vx_rect();
  int w = layer->GetWidth(), h = layer->GetHeight();
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; y++) {
    const uint32_t* row =
        reinterpret_cast<const uint32_t*>(layer->GetBuffer() + y * layer->GetPitch());
    int x0 = 0;
    while (x0 < w && (row[x0] >> 24) == 0) x0++;
    // Fully transparent rows do not count. Past this test the row has a painted pixel, so the
    // search from the right needs no bound of its own.
    if (x0 == w) continue;
    int x1 = w - 1;
    while ((row[x1] >> 24) == 0) x1--;
    if (x0 < left) left = x0;
    if (x1 > right) right = x1;
    if (y < top) top = y;
    bottom = y;
  }
  if (right < 0) return vx_rect();
  // Painted pixels at (3,5) and (7,9) give left 3, top 5, right 8 and bottom 10.
  return vx_rect(left, top, right + 1, bottom + 1);
}

// The stored view may have been closed since the first press, so its pointer is just compared with
// the document's current views and is not dereferenced until found among them.
CRF_Page* CIA_ToolHandler::BatchPage() const {
  CRF_DocView* dv = m_pBatchDocView;
  CRF_Document* doc = CurrentDocument();
  bool viewAlive = false;
  for (int i = 0; doc && dv && i < doc->CountDocViews(); i++)
    if (doc->GetDocView(i) == dv) viewAlive = true;
  CRF_PageView* view = viewAlive && m_nBatchPage >= 0 ? dv->FindPageView(m_nBatchPage) : nullptr;
  return view ? view->GetPage() : nullptr;
}

// The strokes remain the caller's: Commit releases them afterwards, while KeepPending goes on
// drawing with them. The clone is cut to the painted box.
CIA_Annot* CIA_ToolHandler::MakeAnnot(IA_InkList* strokes) {
  if (!strokes) return nullptr;
  vx_rect box = PaintedBox(m_pLayer);
  CRF_Page* page = BatchPage();
  if (box.IsEmpty() || !page) return nullptr;
  std::unique_ptr<vx_dib> copy(m_pLayer->Clone(&box));
  if (!copy) return nullptr;
  // The pixels were drawn with the matrix of the batch's page at its first
  // press; the page may have been zoomed since.
  vx_matrix inverse;
  inverse.SetInverse(m_BatchMatrix);
  pdf_rect rect((float)box.left, (float)box.right, (float)box.top, (float)box.bottom);
  rect.Normalize();
  // Takes the box from view pixels back to page units: under a plain zoom of 2, pixels 100 to 200
  // become 50 to 100.
  rect.Transform(inverse);
  return CIA_Annot::CreateFromInkPathList(page, strokes, m_fWidth, m_Color, m_fOpacity, rect,
                                          copy.get());
}

// Ends the batch and makes its annotation. The temporary one from KeepPending is taken out first,
// so the strokes do not end up in the document twice. The layer's pixels are left as they are;
// callers clear, replace or delete it afterwards.
void CIA_ToolHandler::Commit() {
  KeptPending();
  ForgetSteps();
  IA_InkList* strokes = m_pStrokes;
  m_pStrokes = nullptr;
  m_pCurStroke = nullptr;
  CIA_Annot* annot = MakeAnnot(strokes);
  // The view and page may be forgotten only now, because MakeAnnot looks them up through
  // BatchPage.
  m_pBatchDocView = nullptr;
  m_nBatchPage = -1;
  if (annot && annot->GetDocument()) annot->GetDocument()->SetAnnotModified(1, 1);
  IA_ReleaseInkList(strokes);
}

// Adapts to the view as it is now. Storing the new matrix makes the next OnDrawForeground match
// and draw; otherwise each repaint would commit and reset again.
void CIA_ToolHandler::ResetBatchState(CRF_PageView* view) {
  m_pCurStroke = nullptr;
  m_bDrawing = 0;
  if (view) m_Matrix = view->GetDisplayMatrix();
  m_nInkDiameter = InkDiameter();
  if (m_pPen) VXG_SetPenDiameter(m_pPaintMgr, m_pPen, 0, m_nInkDiameter);
  if (m_pEraser) VXG_SetPenDiameter(m_pPaintMgr, m_pEraser, 1, m_nInkDiameter);
  if (view) view->InvalidateRect(nullptr);
  if (CRF_DocView* dv = ActiveDocView()) dv->InvalidateForegroundView(nullptr);
}

void CIA_ToolHandler::OnDrawForeground(CRF_PageView* view, void* painter, vx_rect&) {
  if (!m_pLayer || !view) return;
  bool batch = m_pStrokes && m_pStrokes->GetSize() > 0;
  const vx_matrix& drawn = batch ? m_BatchMatrix : m_Matrix;
  if (SameMatrix(view->GetDisplayMatrix(), drawn)) {
    if (painter) {
      // QImage uses the layer's buffer without copying it, so the layer must outlive this image;
      // both stay within this call.
      QImage image(m_pLayer->GetBuffer(), m_pLayer->GetWidth(), m_pLayer->GetHeight(),
                   (int)m_pLayer->GetPitch(), QImage::Format_ARGB32);
      static_cast<QPainter*>(painter)->drawImage(0, 0, image);
    }
    return;
  }
  // The page was zoomed, scrolled or turned: what is drawn so far is one
  // annotation, and a new layer starts.
  Commit();
  m_pLayer->Clear(0);
  ResetBatchState(view);
}

// The commit comes first because it reads the old layer's pixels, which NewLayer deletes. The
// canvas must then be attached to the new layer before the pen is prepared again.
void CIA_ToolHandler::OnSizeForeground(CRF_PageView* view, vx_size size) {
  Commit();
  NewLayer(size.cx, size.cy);
  if (m_pPaintMgr) m_pPaintMgr->GetCanvas()->AttachLayer(m_pLayer);
  ResetBatchState(view);
  PrepareAhead();
}

void CIA_ToolHandler::CommitPending() {
  if (!m_pStrokes || m_pStrokes->GetSize() == 0) return;
  Commit();
  // The strokes are the annotation's now: the layer starts empty, as after
  // a zoom, and the pen goes on.
  if (m_pLayer) m_pLayer->Clear(0);
  CRF_DocView* dv = ActiveDocView();
  CRF_PageView* view = dv ? dv->GetCurrentPageView() : nullptr;
  ResetBatchState(view);
  PrepareAhead();
}

// Puts the pending strokes into the document for the time of a copy, without ending the batch.
// KeptPending takes them out again and is also called first, so two calls in a row leave one
// temporary annotation.
void CIA_ToolHandler::KeepPending() {
  KeptPending();
  if (!HasPending()) return;
  CRF_Page* page = BatchPage();
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  pdf_dictionary* pageDict = page ? page->GetPageDict() : nullptr;
  if (!pdfDoc || !pageDict) return;
  // The strokes, the one still being drawn among them, stay the tool's: the
  // copy gets an annotation of them as they stand, taken out again after.
  // Nothing else makes objects meanwhile: all made now are the annotation's.
  m_Kept.page = page;
  // Read before MakeAnnot, which can give the page its first annotation list.
  m_Kept.hadList = pageDict->KeyExist("Annots");
  // Marks the range of new objects: if the last number was 120 and three objects are made, 121 to
  // 123 are released later. If none are made, first exceeds last and the release loop does not
  // run.
  m_Kept.first = pdfDoc->GetLastObjNum() + 1;
  m_Kept.annot = MakeAnnot(m_pStrokes);
  m_Kept.last = pdfDoc->GetLastObjNum();
}

void CIA_ToolHandler::KeptPending() {
  kept_strokes kept = m_Kept;
  // The record is cleared before the work starts, so a repeated call finds no page and returns at
  // once.
  m_Kept = kept_strokes();
  if (!kept.page) return;
  // The annotation is taken off the page before its objects are released below.
  if (kept.annot && kept.page->IsValidAnnot(kept.annot)) kept.page->RemoveAnnot(kept.annot);
  CRF_Document* doc = kept.page->GetDocument();
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  for (uint32_t n = kept.first; pdfDoc && n <= kept.last; n++) pdfDoc->ReleaseIndirectObject(n);
  pdf_dictionary* pageDict = kept.page->GetPageDict();
  pdf_array* list = pageDict ? pageDict->GetArray("Annots") : nullptr;
  // An empty list is removed only if the page had none before, which brings the page dictionary
  // back to its earlier form.
  if (!kept.hadList && list && list->GetCount() == 0) pageDict->RemoveAt("Annots");
}

// Commits while the layer still exists, then deletes the paint manager before the layer. Pen and
// eraser pointers are cleared with the manager, so a later activation makes new ones.
void CIA_ToolHandler::OnDeactivate() {
  Commit();
  delete m_pPaintMgr;
  m_pPaintMgr = nullptr;
  m_pPen = m_pEraser = nullptr;
  delete m_pLayer;
  m_pLayer = nullptr;
  m_bDrawing = 0;
  CRF_DocView* dv = ActiveDocView();
  if (dv) dv->ShowForegroundView(0);
  if (CRF_Document* doc = CurrentDocument()) doc->SetPageViewCaptured(0);
  if (dv) {
    dv->m_bEnableScroll = 1;
    dv->m_bEnableInteract = 1;
    dv->EnablePressureEvent(0);
  }
}

// Asks for a repaint of just the given part of the foreground; the pixels reach the screen later
// through OnDrawForeground.
void CIA_ToolHandler::Flush(const vx_rect& rect) {
  CRF_DocView* dv = ActiveDocView();
  if (dv) dv->InvalidateForegroundView(&rect);
}

// The three creation tools: text box (drag or click), typewriter (click)
// and callout (drag from the tip to the box, or double-click).
#include <math.h>

#include <QPainter>
#include <QPen>

#include "FreeText/FT_Module.h"
#include "framework/base/rf_utility.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_page.h"

namespace {

// A failed condition ends the process, so code after a Check may rely on it. The source argument
// names the tool, since all three share this helper.
void Check(bool ok, const char* condition, const char* function, const char* source) {
  if (ok) return;
  fprintf(stderr, "%s: reader/modules/FreeText/%s: assertion \"%s\" failed\n", function, source,
          condition);
  abort();
}

void ArrowCursor(CRF_Reader* reader) {
  CRF_SystemHandler* system = reader ? reader->GetSystemHandler() : nullptr;
  if (system) system->SetCursor((RF_CursorType)0);
}

// Acts on the reader's current document and does nothing when there is none. Each tool switches
// capture on in OnActivate and off in OnDeactivate, so the two calls must stay paired.
void Capture(CRF_Reader* reader, int on) {
  CRF_Document* doc = reader ? reader->GetCurrentDocument() : nullptr;
  if (doc) doc->SetPageViewCaptured(on);
}

bool OnPage(CRF_PageView* view, const vx_point& p) {
  return view->GetPageViewRect().Contains(p.x, p.y);
}

QPen RedPen() {
  QPen pen(QColor(255, 0, 0, 255), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  pen.setBrush(QBrush(QColor(255, 0, 0, 255), Qt::SolidPattern));
  return pen;
}

// Makes the focused annotation the user types into; the tool is done.
void Hand(CRF_PageView* view, CFT_Annot* annot, const char* source) {
  Check(annot != nullptr, "pNewAnnot != nullptr", "OnLButtonUp", source);
  CRF_Document* doc = view->GetPage()->GetDocument();
  Check(doc != nullptr, "pDocument != nullptr", "OnLButtonUp", source);
  // The tool is put off before the focus changes, so the annotation gets the focus with no
  // creation tool current.
  doc->SetCurrentToolHandler(nullptr);
  doc->SetFocusAnnot(annot);
}

}  // namespace

// ------------------------------------------------------------ text box

CFT_TBToolHandler::CFT_TBToolHandler(CFT_Module* module)
    : m_pReader(module->GetReader()), m_pModule(module) {}

void CFT_TBToolHandler::OnActivate() { Capture(m_pReader, 1); }

void CFT_TBToolHandler::OnDeactivate() {
  Capture(m_pReader, 0);
  m_bPressed = 0;
}

int CFT_TBToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  Check(view != nullptr, "pPageView != nullptr", "OnLButtonDown", "FT_TBToolHandler");
  Check(view->GetPage() != nullptr, "pPage != nullptr", "OnLButtonDown", "FT_TBToolHandler");
  if (!OnPage(view, point) || m_bPressed) return 0;
  m_bPressed = 1;
  // Both corners start at the press point, so until the pointer moves the box is empty and OnDraw
  // shows nothing.
  m_Start = m_End = point;
  return 1;
}

int CFT_TBToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  ArrowCursor(m_pReader);
  if (!m_bPressed || (point.x == m_Start.x && point.y == m_Start.y)) return 0;
  m_End = point;
  // The box is drawn by OnDraw from m_Start and m_End; a move only records the corner and asks for
  // a repaint.
  view->InvalidateRect(nullptr);
  return 1;
}

int CFT_TBToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  Check(view != nullptr, "pPageView != nullptr", "OnLButtonUp", "FT_TBToolHandler");
  Check(view->GetPage() != nullptr, "pPage != nullptr", "OnLButtonUp", "FT_TBToolHandler");
  if (!OnPage(view, point) || !m_bPressed) return 0;
  // A drag may run in any direction. Press (300,200) and release (100,150) normalize to left 100,
  // top 150, right 300, bottom 200, and the box is then cut to the page. A plain click gives an
  // empty box, so Create also receives the release point.
  vx_rect box(m_Start.x, m_Start.y, point.x, point.y);
  box.Normalize();
  box.Intersect(view->GetPageViewRect());
  CFT_Annot* annot = CFT_Annot::Create(view, point, FT_TEXTBOX, m_pModule->GetFormat(), box);
  Hand(view, annot, "FT_TBToolHandler");
  // Members are still written after Hand has put the tool off, so the handler object must outlive
  // that call.
  m_bPressed = 0;
  view->InvalidateRect(nullptr);
  return 1;
}

void CFT_TBToolHandler::OnDraw(CRF_PageView* view, void* painter, vx_rect&) {
  if (!painter || !m_bPressed) return;
  vx_rect box(m_Start.x, m_Start.y, m_End.x, m_End.y);
  box.Normalize();
  box.Intersect(view->GetPageViewRect());
  if (box.IsEmpty()) return;
  // The untyped painter must really be a QPainter, as the cast has no check. Save and restore keep
  // the red pen from leaking into later drawing.
  QPainter* p = static_cast<QPainter*>(painter);
  p->save();
  p->setPen(RedPen());
  // A QRect built from two points includes both, hence the minus one: left 10 and right 60 give
  // columns 10 to 59, which is 50 wide.
  p->drawRect(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)));
  p->restore();
}

// ------------------------------------------------------------ typewriter

CFT_TWToolHandler::CFT_TWToolHandler(CFT_Module* module)
    : m_pReader(module->GetReader()), m_pModule(module) {}

void CFT_TWToolHandler::OnActivate() { Capture(m_pReader, 1); }

void CFT_TWToolHandler::OnDeactivate() {
  Capture(m_pReader, 0);
  m_bBusy = 0;
}

// A typewriter has no drag: the annotation is made on the press itself. The empty rectangle tells
// Create there is no drawn box, so the point alone gives the position.
int CFT_TWToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  Check(view != nullptr, "pPageView != nullptr", "OnLButtonDown", "FT_TWToolHandler");
  Check(view->GetPage() != nullptr, "pPage != nullptr", "OnLButtonDown", "FT_TWToolHandler");
  if (!OnPage(view, point)) return 0;
  m_bBusy = 1;
  CFT_Annot* annot =
      CFT_Annot::Create(view, point, FT_TYPEWRITER, m_pModule->GetFormat(), vx_rect());
  Hand(view, annot, "FT_TWToolHandler");
  m_bBusy = 0;
  view->InvalidateRect(nullptr);
  return 1;
}

int CFT_TWToolHandler::OnMouseMove(CRF_PageView*, _RF_PointerInfo&, vx_point) {
  ArrowCursor(m_pReader);
  return 1;
}

// ------------------------------------------------------------ callout

CFT_COToolHandler::CFT_COToolHandler(CFT_Module* module)
    : m_pReader(module->GetReader()), m_pModule(module) {}

void CFT_COToolHandler::OnActivate() { Capture(m_pReader, 1); }

void CFT_COToolHandler::OnDeactivate() {
  Capture(m_pReader, 0);
  m_bPressed = 0;
}

// Adds the page's own rotation to the view's, which counts quarter turns, and brings the sum into
// 0 to 359. The second modulo is needed because % keeps the sign in C++: a page at 90 with a view
// rotation of -2 gives -90, then 270. A missing document view counts as unrotated.
int CFT_COToolHandler::Rotation(CRF_PageView* view) {
  CRF_DocView* docView = view->GetDocView();
  long long r = CRF_Utility::GetPageRotate(view->GetPage()) +
                90LL * (docView ? docView->GetViewRotation() : 0);
  return (int)(((r % 360) + 360) % 360);
}

// Lays out a callout with its tip at p1 and its text box starting at p2. The work is done in page
// coordinates and converted to view coordinates at the end. OnDraw and CreateAnnot both call it,
// so the box that is previewed is the box that is created.
void CFT_COToolHandler::GetCalloutPoints(CRF_PageView* view, const vx_point& p1, const vx_point& p2,
                                         vx_point& knee, vx_point& end, vx_rect& box) {
  Check(view != nullptr, "pPageView != nullptr", "GetCalloutPoints", "FT_COToolHandler");
  CRF_Page* page = view->GetPage();
  Check(page != nullptr, "pPage != nullptr", "GetCalloutPoints", "FT_COToolHandler");
  Check(page->GetPDFPage() != nullptr, "pPDFPage != nullptr", "GetCalloutPoints",
        "FT_COToolHandler");
  pdf_rect area = page->GetPDFPage()->GetPageBBox();
  // Shrinks the page area by one unit on each side, so a tip or box clipped to it stays just
  // inside the page edge.
  area = pdf_rect(area.left + 1, area.right - 1, area.bottom + 1, area.top - 1);
  vx_gpoint s = CFT_Annot::ClipPagePoint(area, view->DocPointFromViewPoint(p1));
  vx_gpoint q = view->DocPointFromViewPoint(p2);
  pdf_rect b;
  switch (Rotation(view)) {
    case 0:
      // The box is 100 long in the reading direction and 20 across, centred on q. For q at
      // (200,300) it runs from 200 to 300 in x and from 290 to 310 in y. The other cases turn the
      // same shape, so the text still runs away from q on the screen.
      b = pdf_rect(q.x, q.x + 100, q.y - 10, q.y + 10);
      break;
    case 90:
      b = pdf_rect(q.x - 10, q.x + 10, q.y, q.y + 100);
      break;
    case 180:
      b = pdf_rect(q.x - 100, q.x, q.y - 10, q.y + 10);
      break;
    case 270:
      b = pdf_rect(q.x - 10, q.x + 10, q.y - 100, q.y);
      break;
    default:
      break;
  }
  // Clipping has to precede the knee calculation, so that the leader line ends at the box's final
  // place.
  b = CFT_Annot::ClipPageRect(area, b, 0);
  vx_gpoint k, e;
  CFT_Annot::CalculateKneePoint(s, b, k, e, 10);
  box = view->ViewRectFromDocRect(b);
  knee = view->ViewPointFromDocPoint(k);
  end = view->ViewPointFromDocPoint(e);
}

// Only the box from the layout is used; the knee and end points serve the preview and are dropped
// here.
CFT_Annot* CFT_COToolHandler::CreateAnnot(CRF_PageView* view, const vx_point& p1,
                                          const vx_point& p2) {
  vx_point knee, end;
  vx_rect box;
  GetCalloutPoints(view, p1, p2, knee, end, box);
  return CFT_Annot::Create(view, p1, FT_CALLOUT, m_pModule->GetFormat(), box);
}

int CFT_COToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  Check(view != nullptr, "pPageView != nullptr", "OnLButtonDown", "FT_COToolHandler");
  Check(view->GetPage() != nullptr, "pPage != nullptr", "OnLButtonDown", "FT_COToolHandler");
  if (!OnPage(view, point) || m_bPressed) return 0;
  m_bPressed = 1;
  // The press is kept twice: in view coordinates to recognise a click without movement, and in
  // page coordinates so the tip stays on its spot if the view scrolls or zooms before the box is
  // placed.
  m_PressPoint = point;
  m_PressPage = m_CurrentPage = view->DocPointFromViewPoint(point);
  m_bDblClk = 0;
  return 1;
}

int CFT_COToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  ArrowCursor(m_pReader);
  if (!m_bPressed) return 0;
  m_CurrentPage = view->DocPointFromViewPoint(point);
  view->InvalidateRect(nullptr);
  return 1;
}

// Only sets a flag; the annotation is made on the release that follows. The tool is still pressed
// at this point because the first click's release, at the press point, left it so.
int CFT_COToolHandler::OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!OnPage(view, point) || !m_bPressed) return 0;
  m_bDblClk = 1;
  return 1;
}

int CFT_COToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  Check(view != nullptr, "pPageView != nullptr", "OnLButtonUp", "FT_COToolHandler");
  Check(view->GetPage() != nullptr, "pPage != nullptr", "OnLButtonUp", "FT_COToolHandler");
  if (!OnPage(view, point) || !m_bPressed) return 0;
  if (m_bDblClk) {
    vx_gpoint d = view->DocPointFromViewPoint(point);
    switch (Rotation(view)) {
      case 0:
        // Page y grows upward, so this puts the box to the right of the tip and a little below. A
        // tip at (100,100) gives d = (140,90), and GetCalloutPoints then makes a box from 140 to
        // 240 in x and 80 to 100 in y, before clipping.
        d.x += 40, d.y -= 10;
        break;
      case 90:
        d.x -= 10, d.y -= 140;
        break;
      case 180:
        d.x -= 140, d.y += 10;
        break;
      case 270:
        d.x += 10, d.y += 40;
        break;
      default:
        break;
    }
    CFT_Annot* annot = CreateAnnot(view, point, view->ViewPointFromDocPoint(d));
    m_bPressed = m_bDblClk = 0;
    Hand(view, annot, "FT_COToolHandler");
  } else {
    // A click leaves the tool pressed: the next click places the box.
    if (point.x == m_PressPoint.x && point.y == m_PressPoint.y) return 0;
    // The tip is converted afresh from its page position, since the old view point may be out of
    // date. This path serves both a drag and a second click elsewhere, whose press was refused
    // because the tool was already pressed.
    vx_point start = view->ViewPointFromDocPoint(m_PressPage);
    CFT_Annot* annot = CreateAnnot(view, start, point);
    m_bPressed = 0;
    Hand(view, annot, "FT_COToolHandler");
  }
  view->InvalidateRect(nullptr);
  return 1;
}

// Gives up a pending callout and consumes the event. With nothing pending it returns 0, leaving
// the click to others.
int CFT_COToolHandler::OnRButtonUp(CRF_PageView*, _RF_PointerInfo&, vx_point) {
  if (!m_bPressed) return 0;
  m_bPressed = 0;
  return 1;
}

// Drops a pending callout, yet returns 0 in every case, so the key is never reported as handled.
int CFT_COToolHandler::OnKeyDown(unsigned int key, unsigned int, unsigned int) {
  if (key == 0x1000000 && m_bPressed) m_bPressed = 0;
  return 0;
}

// Turns the unit vector from p1 to `toward` by 30 degrees each way and scales it to 6 units. For
// p1 at (100,100) and `toward` at (200,100) the vector is (1,0), so a is (105,103) and b is
// (105,97) after rounding.
bool CFT_COToolHandler::ArrowHead(const vx_point& p1, const vx_point& toward, vx_point& a,
                                  vx_point& b) {
  float ux = (float)(toward.x - p1.x), uy = (float)(toward.y - p1.y);
  float len = sqrtf(ux * ux + uy * uy);
  // Also prevents a division by zero in the next step; a and b are left unset.
  if (len <= 0) return false;
  ux /= len, uy /= len;
  const float c = cosf(0.5235988f), s = sinf(0.5235988f);
  a = vx_point(p1.x + (int)lroundf(6 * (ux * c - uy * s)),
               p1.y + (int)lroundf(6 * (ux * s + uy * c)));
  b = vx_point(p1.x + (int)lroundf(6 * (ux * c + uy * s)),
               p1.y + (int)lroundf(6 * (-ux * s + uy * c)));
  return true;
}

void CFT_COToolHandler::OnDraw(CRF_PageView* view, void* painter, vx_rect&) {
  if (!painter || !m_bPressed) return;
  // Both points are converted from page coordinates on each paint, so the preview stays in place
  // when the view scrolls or zooms.
  vx_point p1 = view->ViewPointFromDocPoint(m_PressPage);
  vx_point p2 = view->ViewPointFromDocPoint(m_CurrentPage);
  vx_point knee, end;
  vx_rect box;
  GetCalloutPoints(view, p1, p2, knee, end, box);
  QPainter* p = static_cast<QPainter*>(painter);
  p->save();
  p->setPen(RedPen());
  QRect rect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
  p->drawRects(&rect, 1);
  // Room for four lines, with the two leader parts filled in now. count limits the drawing to the
  // lines that were set when there is no arrow head.
  QLine lines[4] = {QLine(p1.x, p1.y, knee.x, knee.y), QLine(knee.x, knee.y, end.x, end.y)};
  int count = 2;
  vx_point a, b;
  // Tip and knee in one point give no direction: no head then.
  if (ArrowHead(p1, knee, a, b)) {
    lines[count++] = QLine(p1.x, p1.y, a.x, a.y);
    lines[count++] = QLine(p1.x, p1.y, b.x, b.y);
  }
  p->drawLines(lines, count);
  p->restore();
}

/*
 * Draws new lines, arrows and rectangles by dragging on a page, and lets existing lines be
 * selected, moved, reshaped or deleted. Init registers factories with the reader by name; each
 * factory finds the module again through the document it is given. A tool keeps its drag in page
 * coordinates, previews it in OnDraw, creates the annotation on button up and then gives up its
 * place as current tool. The line handler keeps its drag in view coordinates and leaves the
 * annotation untouched until button up. Changes and deletions of a line run under the document's
 * undo mutex, between the reader's "will" and "did" notices.
 */
#include "PathAnnot/PA_Module.h"

#include <math.h>
#include <pthread.h>

#include <QColor>
#include <QCursor>
#include <QObject>
#include <QPainter>
#include <QPen>
#include <memory>

#include "framework/base/rf_draw.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

const unsigned int kRed = 0x0000FF;  // r | g << 8 | b << 16
const unsigned int kBlue = 0xFF0000;

// Null at any step (no document, no reader, no module of that name or one of another class) gives
// null, and the factories below then return no handler instead of one without a module.
CPA_Module* ModuleOf(CRF_Document* doc) {
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  return reader ? dynamic_cast<CPA_Module*>(reader->GetModuleByName("module_path_annot")) : nullptr;
}

void SetReaderCursor(CRF_Reader* reader, int cursor) {
  CRF_SystemHandler* system = reader ? reader->GetSystemHandler() : nullptr;
  if (system) system->SetCursor((RF_CursorType)cursor);
}

bool InPageView(CRF_PageView* view, const vx_point& p) {
  vx_rect r = view->GetPageViewRect();
  // Right and bottom are exclusive: with left 0 and right 100, x = 99 is inside and x = 100 is
  // not.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The hit width of a line: its border width, at least one point, so a
// hairline can still be picked.
float HitWidth(CRF_Annot* annot) {
  int width = 1;
  if (CRF_MarkupAnnot* markup = dynamic_cast<CRF_MarkupAnnot*>(annot))
    markup->GetBorderWidth(width);
  return width > 0 ? (float)width : 1.0f;
}

bool EndPoints(CRF_Annot* annot, vx_gpoint& start, vx_gpoint& end) {
  CPA_LineAnnot* line = dynamic_cast<CPA_LineAnnot*>(annot);
  // Both points are reset first, so on a false result the caller holds default points and no
  // leftovers.
  start = end = vx_gpoint();
  return line && line->GetAnnotDict() && line->GetStartAndEndPoint(start, end);
}

vx_string NowText() {
  pdf_datetime now;
  now.CurrentSystem();
  return now.ToPDFDateTimeString();
}

}  // namespace

// ------------------------------------------------------------ geometry

float RF_DistancePointToLine(const vx_gpoint& p, const vx_gpoint& a, const vx_gpoint& b) {
  return CRF_Utility::PointToLine(p, a, b);
}

float RF_DistancePointToLine(const vx_point& p, const vx_point& a, const vx_point& b) {
  int minX = a.x < b.x ? a.x : b.x, maxX = a.x < b.x ? b.x : a.x;
  int minY = a.y < b.y ? a.y : b.y, maxY = a.y < b.y ? b.y : a.y;
  // Points outside the box spanned by a and b get 65535, a distance larger than any sensible
  // tolerance. The box edges count as inside.
  if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) return 65535;
  return CRF_Utility::PointToLine(vx_gpoint((float)p.x, (float)p.y),
                                  vx_gpoint((float)a.x, (float)a.y),
                                  vx_gpoint((float)b.x, (float)b.y));
}

int RF_IsPointInLine(CRF_PageView*, const vx_gpoint& point, const vx_gpoint& a, const vx_gpoint& b,
                     float width) {
  float d;
  // A line whose ends coincide has no direction to measure against, so it is treated as a dot and
  // the plain distance to `a` is used.
  if (fabsf(a.x - b.x) < 0.001f && fabsf(a.y - b.y) < 0.001f) {
    float dx = point.x - a.x, dy = point.y - a.y;
    d = sqrtf(dx * dx + dy * dy);
  } else {
    d = CRF_Utility::PointToLine(point, a, b);
  }
  // Width is the full stroke, so half of it lies on each side: with width 3 a point 1.4 away hits
  // and one exactly 1.5 away does not.
  return d < width / 2 ? 1 : 0;
}

int PA_IsSelectSmallRect(CRF_PageView* view, const vx_array_tmpl<vx_gpoint>& points,
                         const vx_point& point, int* index) {
  if (!view) return 0;
  // Points are tested in array order and the first match wins, so when two handles overlap the
  // earlier point is the one picked. Callers that pass start before end therefore get index 0, the
  // start.
  for (int i = 0; i < points.GetSize(); i++) {
    vx_point p = view->ViewPointFromDocPoint(points[i]);
    // The 12 here is the half size of the handles painted by PA_DrawLineSelectedState; change both
    // together or the clickable area no longer matches what is seen. It is in view units, so
    // handles keep their size at every zoom.
    if (point.x >= p.x - 12 && point.x < p.x + 12 && point.y >= p.y - 12 && point.y < p.y + 12) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

void PA_DrawLineSelectedState(vx_render_device* device, const vx_point& p1, const vx_point& p2,
                              unsigned int color, int width) {
  RF_DrawSelectLine(device, p1, p2, color, width);
  // Each handle is painted twice, white first and then in the line colour, so the second pass must
  // stay on top.
  for (const vx_point& p : {p1, p2}) {
    vx_rect handle(p.x - 12, p.y - 12, p.x + 12, p.y + 12);
    RF_DrawSelectControlPoint(device, handle, vx_rgb_encode(255, 255, 255), 1, width);
    RF_DrawSelectControlPoint(device, handle, color, 0, width);
  }
}

// A positive angle, in radians, turns from the x axis towards the y axis: (1, 0) turned by a
// quarter circle becomes (0, 1).
vx_gpoint PA_RotateVector(const vx_gpoint& v, float angle) {
  float c = cosf(angle), s = sinf(angle);
  return vx_gpoint(v.x * c - v.y * s, v.x * s + v.y * c);
}

pdf_rect PA_ComputeBoundaryByPoints(const vx_array_tmpl<vx_gpoint>& points) {
  if (points.GetSize() == 0) return pdf_rect();
  // The box is seeded with the first point, not with zeros, because otherwise the origin would be
  // drawn into every result. The constructor takes left, right, bottom, top.
  pdf_rect r(points[0].x, points[0].x, points[0].y, points[0].y);
  for (int i = 1; i < points.GetSize(); i++) {
    if (points[i].x < r.left) r.left = points[i].x;
    if (points[i].x > r.right) r.right = points[i].x;
    if (points[i].y < r.bottom) r.bottom = points[i].y;
    if (points[i].y > r.top) r.top = points[i].y;
  }
  return r;
}

// Fills `path` with shaft and arrow head and returns the page box they occupy. Example: start (0,
// 0), end (10, 0), size 1 gives wing tips at about (8.27, -1) and (8.27, 1), and the box -0.5 to
// 10.5 across and -1.5 to 1.5 up.
pdf_rect PA_BuildPathForArrow(vx_path& path, const vx_gpoint& start, const vx_gpoint& end,
                              float size) {
  vx_gpoint d(start.x - end.x, start.y - end.y);
  float len = sqrtf(d.x * d.x + d.y * d.y);
  // The unit vector points from the end back to the start, because the wings trail behind the tip.
  // A line of zero length would divide by zero, so it gets a fixed direction to the left.
  vx_gpoint u = len > 0 ? vx_gpoint(d.x / len, d.y / len) : vx_gpoint(-1, 0);
  // Each wing is twice `size` long and is turned 30 degrees to either side of the shaft.
  vx_gpoint wing(u.x * 2 * size, u.y * 2 * size);
  const float sixth = 3.14159265f / 6;
  vx_gpoint w1 = PA_RotateVector(wing, sixth), w2 = PA_RotateVector(wing, -sixth);
  vx_array_tmpl<vx_gpoint> pts;
  pts.Add(start);
  pts.Add(end);
  pts.Add(vx_gpoint(end.x + w1.x, end.y + w1.y));
  pts.Add(vx_gpoint(end.x + w2.x, end.y + w2.y));
  pdf_rect box = PA_ComputeBoundaryByPoints(pts);
  // The bounds so far follow the centre of the strokes; half of `size` on each side makes room for
  // their thickness.
  box = pdf_rect(box.left - size / 2, box.right + size / 2, box.bottom - size / 2,
                 box.top + size / 2);
  path.SetPointCount(5);
  // The shaft is one stroke. The head is a second one running wing, tip, wing, so the two wings
  // join at the tip. Points are stored relative to the left and top of the box, so the y values
  // are zero or negative; in the example above the start becomes (0.5, -1.5).
  const int order[5] = {0, 1, 2, 1, 3};
  const int flags[5] = {VXPATH_MOVE, VXPATH_LINE, VXPATH_MOVE, VXPATH_LINE, VXPATH_LINE};
  for (int i = 0; i < 5; i++)
    path.SetPoint(i, pts[order[i]].x - box.left, pts[order[i]].y - box.top, flags[i]);
  return box;
}

// ------------------------------------------------------------ module

int CPA_Module::Init() {
  if (!m_pReader) return 0;
  m_pReader->RegisterToolHandlerFactory("tool_line", CreateLineToolHandler);
  m_pReader->RegisterToolHandlerFactory("tool_arrow", CreateArrowToolHandler);
  m_pReader->RegisterAnnotHandlerFactory("Line", CreateLineAnnotHandler);
  return 1;
}

// The names must be the ones used in Init, or a factory stays registered after the module is
// cleaned up.
void CPA_Module::Clean() {
  if (!m_pReader) return;
  m_pReader->UnregisterToolHandlerFactory("tool_line");
  m_pReader->UnregisterToolHandlerFactory("tool_arrow");
  m_pReader->UnregisterAnnotHandlerFactory("Line");
}

IRF_ToolHandler* CPA_Module::CreateLineToolHandler(CRF_Document* doc) {
  CPA_Module* module = ModuleOf(doc);
  return module ? new CPA_LineToolHandler(module, doc, 0) : nullptr;
}

IRF_ToolHandler* CPA_Module::CreateArrowToolHandler(CRF_Document* doc) {
  CPA_Module* module = ModuleOf(doc);
  return module ? new CPA_LineToolHandler(module, doc, 1) : nullptr;
}

IRF_AnnotHandler* CPA_Module::CreateLineAnnotHandler(CRF_Document* doc) {
  CPA_Module* module = ModuleOf(doc);
  return module ? new CPA_LineAnnotHandler(module) : nullptr;
}

// The module is returned even when Init did nothing for lack of a reader.
IRF_Module* PA_CreatePathAnnotModule(CRF_Reader* reader) {
  CPA_Module* module = new CPA_Module(reader);
  module->Init();
  return module;
}

void PA_InstallModule() { RF_GetModuleFactories()[8] = PA_CreatePathAnnotModule; }

// ------------------------------------------------------------ handlers

CPA_AnnotHandler::CPA_AnnotHandler(CPA_Module* module)
    : m_pModule(module), m_pReader(module ? module->GetReader() : nullptr) {}

// Editing needs all of these at once: the reader's annotate permission, a writable and initialized
// document, the annotate bit in the document's permissions, and an annotation that is neither
// invisible nor hidden.
int CPA_AnnotHandler::CanAnswer(CRF_Annot* annot) const {
  if (!annot) return 0;
  CRF_Document* doc = annot->GetDocument();
  if (!doc) return 0;
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  if (!reader || !reader->IsAnnotatePermissionOn()) return 0;
  if (doc->IsFileReadOnly() || !doc->IsInitialized()) return 0;
  if (!(doc->GetPermissions() & RF_PERM_ANNOTATE)) return 0;
  return (annot->GetFlags() & (PDF_ANNOT_FLAG_INVISIBLE | PDF_ANNOT_FLAG_HIDDEN)) ? 0 : 1;
}

vx_rect CPA_AnnotHandler::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  CPA_Annot* path = dynamic_cast<CPA_Annot*>(annot);
  if (!view || !path) return vx_rect();
  // The focused annotation is measured by its control frame and the others by their plain view
  // rectangle, so the answer for one annotation changes with the focus.
  return annot == m_pFocused ? path->GetControlFrame(view) : path->GetViewRect(view);
}

int CPA_AnnotHandler::OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  vx_rect r = GetViewBBox(view, annot);
  return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

void CPA_AnnotHandler::Repaint(CRF_Annot* annot) {
  CRF_Page* page = annot ? annot->GetPage() : nullptr;
  if (page) page->UpdateAllViews(nullptr, annot);
}

void CPA_AnnotHandler::SetCursor(int cursor) { SetReaderCursor(m_pReader, cursor); }

int CPA_AnnotHandler::OnSetFocus(CRF_Annot* annot) {
  m_pFocused = annot;
  Repaint(annot);
  return 1;
}

// Another line may have taken the focus already: only its own loss clears it.
int CPA_AnnotHandler::OnKillFocus(CRF_Annot* annot) {
  if (annot == m_pFocused) m_pFocused = nullptr;
  Repaint(annot);
  return 1;
}

int CPA_AnnotHandler::OnSelected(CRF_Annot* annot) {
  m_pFocused = annot;
  Repaint(annot);
  return 0;
}

int CPA_AnnotHandler::OnDeselected(CRF_Annot* annot) {
  if (annot != m_pFocused) {
    Repaint(annot);
    return 0;
  }
  // Losing the selection also ends a running drag: with m_bPressed at 0 a later button up returns
  // early and changes nothing.
  m_pFocused = nullptr;
  m_bPressed = 0;
  m_nMoveType = 0;
  Repaint(annot);
  return 0;
}

CRF_Annot* CPA_LineAnnotHandler::NewAnnot(void* pdfAnnot, CRF_Page* page) {
  return new CPA_LineAnnot(static_cast<pdf_annot*>(pdfAnnot), page);
}

// 0 for the start handle, 1 for the end handle, -1 when the point is on neither or the line has no
// usable end points.
int CPA_LineAnnotHandler::HandleAt(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  vx_gpoint start, end;
  if (!EndPoints(annot, start, end)) return -1;
  vx_array_tmpl<vx_gpoint> points;
  points.Add(start);
  points.Add(end);
  int index = -1;
  return PA_IsSelectSmallRect(view, points, point, &index) ? index : -1;
}

int CPA_LineAnnotHandler::OnLine(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  vx_gpoint start, end;
  if (!EndPoints(annot, start, end)) return 0;
  // The test runs in page coordinates, since the hit width comes from the border width in points;
  // the clickable band therefore grows with the zoom, unlike the handles.
  return RF_IsPointInLine(view, view->DocPointFromViewPoint(point), start, end, HitWidth(annot));
}

int CPA_LineAnnotHandler::OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  if (!view || !annot) return 0;
  // Handles reach beyond the stroke, so they are tried first; a click beside the end of a thin
  // line would miss otherwise.
  if (m_pFocused && m_pFocused->IsSelected(view) && HandleAt(view, annot, point) >= 0) return 1;
  return OnLine(view, annot, point);
}

int CPA_LineAnnotHandler::OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                        vx_point point) {
  if (!view || !annot) return 0;
  CRF_Document* doc = annot->GetDocument();
  // m_nMoveType is 0 for no move, 1 for the whole line and 2 for one end. The first press on a
  // line only selects it; type 0 keeps a drag begun by that press from moving anything. Handles
  // are tested before the line because the end points lie on the line and would otherwise never
  // start a reshape.
  if (annot != m_pFocused) {
    if (doc) doc->SetSelectedAnnot(annot);
    m_nMoveType = 0;
  } else if (HandleAt(view, annot, point) >= 0) {
    m_nMoveType = 2;
    SetCursor(7);
  } else if (OnLine(view, annot, point)) {
    m_nMoveType = 1;
    SetCursor(13);
  } else {
    return 0;
  }
  m_bPressed = 1;
  m_PressPoint = m_CurPoint = point;
  view->InvalidateRect(nullptr);
  return 1;
}

int CPA_LineAnnotHandler::OnMouseMove(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                      vx_point point) {
  if (!view) return 0;
  if (m_bPressed) {
    // A position outside the page view is ignored, so the drag stays at the last point inside it.
    if (InPageView(view, point)) m_CurPoint = point;
    view->InvalidateRect(nullptr);
    return 1;
  }
  if (m_pFocused && m_pFocused->IsSelected(view)) {
    if (HandleAt(view, m_pFocused, point) >= 0)
      SetCursor(7);
    else if (OnLine(view, m_pFocused, point))
      SetCursor(13);
    else
      SetCursor(1);
  } else {
    SetCursor(annot && OnLine(view, annot, point) ? 7 : 1);
  }
  return 1;
}

int CPA_LineAnnotHandler::OnLButtonUp(CRF_PageView* view, CRF_Annot*, _RF_PointerInfo&,
                                      vx_point point) {
  if (!view || !m_bPressed || !m_pFocused || !m_pFocused->IsSelected(view)) return 0;
  if (InPageView(view, point)) m_CurPoint = point;
  CPA_LineAnnot* line = dynamic_cast<CPA_LineAnnot*>(m_pFocused);
  CRF_Document* doc = m_pFocused->GetDocument();
  // A press and release at the same place is a plain click: the date, the modified state and the
  // undo notices are left alone.
  if (line && doc && m_CurPoint != m_PressPoint && m_nMoveType != 0) {
    pthread_mutex_lock(&doc->m_UndoMutex);
    if (m_pReader) m_pReader->OnAnnotWillModify(view, line, 0);
    // Both points are converted before subtracting, because a view distance is not a page
    // distance. If the view shows two units per point with y running down, 20 right and 10 down
    // becomes dx = 10, dy = -5.
    vx_gpoint from = view->DocPointFromViewPoint(m_PressPoint);
    vx_gpoint to = view->DocPointFromViewPoint(m_CurPoint);
    float dx = to.x - from.x, dy = to.y - from.y;
    if (m_nMoveType == 2) {
      vx_gpoint start, end;
      if (line->GetStartAndEndPoint(start, end)) {
        // The grabbed end is found from the press point against the stored end points, so this
        // must come before SetStartAndEndPoint changes them.
        int index = HandleAt(view, line, m_PressPoint);
        vx_gpoint& moved = index == 1 ? end : start;
        moved = vx_gpoint(moved.x + dx, moved.y + dy);
        line->SetStartAndEndPoint(start, end);
        // Rebuilt after the new points are set, so that the appearance is generated from them.
        line->ResetAppearance();
      }
    } else {
      line->Translate(dx, dy);
    }
    // Every change is a modification other readers should see by its date.
    line->SetModifiedDate(NowText());
    doc->SetAnnotModified(1, 1);
    if (m_pReader) m_pReader->OnAnnotDidModify(view, line, 0);
    pthread_mutex_unlock(&doc->m_UndoMutex);
  }
  m_bPressed = 0;
  m_nMoveType = 0;
  // Equal points mean a zero offset, so nothing of this drag carries over.
  m_PressPoint = m_CurPoint;
  view->InvalidateRect(nullptr);
  return 1;
}

void CPA_LineAnnotHandler::DeleteAnnot(CRF_PageView* view, CRF_Annot* annot) {
  CRF_Document* doc = annot ? annot->GetDocument() : nullptr;
  CRF_Page* page = view ? view->GetPage() : (annot ? annot->GetPage() : nullptr);
  // The page must still know the annotation, which guards against a pointer that went stale before
  // the deletion was carried out.
  if (!doc || !page || !page->IsValidAnnot(annot)) return;
  pthread_mutex_lock(&doc->m_UndoMutex);
  if (m_pReader) m_pReader->OnAnnotWillDelete(view, annot, 0);
  // Cleared before RemoveAnnot, so the handler is not left pointing at a removed annotation. For
  // the same reason the notice afterwards carries the type name and not the annotation.
  if (annot == m_pFocused) m_pFocused = nullptr;
  page->RemoveAnnot(annot);
  doc->SetAnnotModified(1, 1);
  if (m_pReader) m_pReader->OnAnnotDidDelete(view, "Line", 0);
  if (view) view->InvalidateRect(nullptr);
  pthread_mutex_unlock(&doc->m_UndoMutex);
}

int CPA_LineAnnotHandler::OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                        vx_point point) {
  if (!view || !annot) return 0;
  if (!m_pFocused) {
    if (CRF_Document* doc = annot->GetDocument()) doc->SetSelectedAnnot(annot);
    view->InvalidateRect(nullptr);
  }
  // With a focused line the menu acts on that one, even if another annotation was passed in; a
  // click off the target is left unhandled.
  CRF_Annot* target = m_pFocused ? m_pFocused : annot;
  if (HandleAt(view, target, point) < 0 && !OnLine(view, target, point)) return 0;
  std::unique_ptr<CQV_Menu> menu(new CQV_Menu(m_pReader, nullptr));
  QAction* remove = menu->addAction(QObject::tr("Delete"));
  QAction* chosen = menu->exec(QCursor::pos());
  // Closing the menu without a choice makes exec return null, which does not match the entry, so
  // nothing is deleted.
  if (chosen == remove) DeleteAnnot(view, target);
  return 1;
}

void CPA_LineAnnotHandler::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                                  const vx_matrix* matrix) {
  if (!annot || !device) return;
  // The stored appearance is drawn first and stays in its old place during a drag; only the
  // selection line painted over it follows the pointer.
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  if (!view || annot != m_pFocused) return;
  vx_gpoint start, end;
  if (!EndPoints(annot, start, end)) return;
  vx_point p1 = view->ViewPointFromDocPoint(start), p2 = view->ViewPointFromDocPoint(end);
  int dx = m_CurPoint.x - m_PressPoint.x, dy = m_CurPoint.y - m_PressPoint.y;
  if (m_bPressed && m_nMoveType == 2) {
    // This lookup works throughout the drag because the stored end points do not change before
    // button up.
    vx_point& moved = HandleAt(view, annot, m_PressPoint) == 1 ? p2 : p1;
    moved = vx_point(moved.x + dx, moved.y + dy);
  } else if (m_bPressed && m_nMoveType == 1) {
    p1 = vx_point(p1.x + dx, p1.y + dy);
    p2 = vx_point(p2.x + dx, p2.y + dy);
  }
  const unsigned int blue = vx_rgb_encode(0, 0, 255);
  // While the button is down only the bare line is shown; the handles return on release.
  if (m_bPressed)
    RF_DrawSelectLine(device, p1, p2, blue, 1);
  else
    PA_DrawLineSelectedState(device, p1, p2, blue, 1);
}

// ------------------------------------------------------------ tools

CPA_ToolHandler::CPA_ToolHandler(CPA_Module* module, CRF_Document* doc)
    : m_pModule(module), m_pReader(module ? module->GetReader() : nullptr), m_pDocument(doc) {
  // These values hold only when there is no settings object. With one, LoadSetting overwrites all
  // three, and a missing width entry then gives 1, not 2.
  m_Props.color = kRed;
  m_Props.opacity = 1;
  m_Props.width = 2;
  CRF_App* app = CRF_App::Get();
  LoadSetting(app ? app->GetSetting() : nullptr);
  if (m_pReader) m_pReader->RegisterAppEventHandler(this);
}

CPA_ToolHandler::~CPA_ToolHandler() {
  // The reader was given this object in the constructor; without this call it would keep a pointer
  // to a destroyed handler.
  if (m_pReader) m_pReader->UnregisterAppEventHandler(this);
}

void CPA_ToolHandler::LoadSetting(CRF_Setting* setting) {
  if (!setting) return;
  // Keeps the three colour bytes and drops whatever is above them: 0xFF0000FF becomes 0x0000FF,
  // red.
  m_Props.color = setting->GetColor("app.annot.common.color", kRed) & 0xFFFFFF;
  // A hand-edited settings file may hold anything; what reaches a new line
  // stays in the range the annotation can hold.
  m_Props.opacity = PA_SaneOpacity(setting->GetFloat("app.annot.common.opacity", 1.0f));
  m_Props.width = PA_SaneWidth((float)setting->GetInteger("app.annot.common.linewidth", 1));
}

// The document the tool was made for; the reader's current one for a tool
// made without.
CRF_Document* CPA_ToolHandler::CurrentDocument() const {
  if (m_pDocument) return m_pDocument;
  return m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
}

void CPA_ToolHandler::SetCursor(int cursor) { SetReaderCursor(m_pReader, cursor); }

void CPA_ToolHandler::OnActivate() {
  // The capture is switched on here and must be released by OnDeactivate, so an override has to
  // call this base method as well.
  if (CRF_Document* doc = CurrentDocument()) doc->SetPageViewCaptured(1);
  SetCursor(7);
}

void CPA_ToolHandler::OnDeactivate() {
  if (CRF_Document* doc = CurrentDocument()) doc->SetPageViewCaptured(0);
}

void CPA_LineToolHandler::OnActivate() {
  CPA_ToolHandler::OnActivate();
  m_bPressed = 0;
  m_Start = m_Current = vx_gpoint();
}

int CPA_LineToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!view) return 0;
  m_bPressed = 1;
  // Page coordinates keep the start fixed to the page if the view scrolls or zooms during the
  // drag.
  m_Start = m_Current = view->DocPointFromViewPoint(point);
  return 1;
}

int CPA_LineToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  SetCursor(7);
  if (m_bPressed && view) {
    m_Current = view->DocPointFromViewPoint(point);
    view->InvalidateRect(nullptr);
  }
  return 1;
}

int CPA_LineToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!m_bPressed || !view) return 0;
  m_Current = view->DocPointFromViewPoint(point);
  const float least = 1.0f / 72;
  // Dropped only when both distances are tiny, so level and upright lines survive: (100, 200) to
  // (150, 200) is kept, (100, 200) to (100.01, 200) is not. After a dropped drag the tool stays
  // active for another try.
  if (fabsf(m_Start.x - m_Current.x) < least && fabsf(m_Start.y - m_Current.y) < least) {
    m_bPressed = 0;
    m_Start = m_Current;
    view->InvalidateRect(nullptr);
    return 1;
  }
  CRF_Page* page = view->GetPage();
  CRF_Annot* made = CPA_LineAnnot::CreateLineAnnot(m_Start, m_Current, page, m_bArrow, &m_Props);
  if (made && page->GetDocument()) page->GetDocument()->SetAnnotModified(1, 1);
  m_bPressed = 0;
  m_Start = m_Current;
  view->InvalidateRect(nullptr);
  // One line per use of the tool; this deactivates it.
  if (CRF_Document* doc = CurrentDocument()) doc->SetCurrentToolHandler(nullptr);
  return 1;
}

void CPA_LineToolHandler::OnDraw(CRF_PageView* view, void* painter, vx_rect&) {
  if (!view || !painter || !m_bPressed) return;
  QPainter* p = static_cast<QPainter*>(painter);
  p->save();
  vx_rect clip = view->GetPageViewRect();
  // The clip is set before the transform, so it is in view units. A QRect built from two points
  // includes the second one, hence the minus 1: left 0 and right 100 give a width of 100.
  p->setClipRect(QRect(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1)));
  vx_matrix m = view->GetDisplayMatrix();
  // From here the painter works in page coordinates, so the points need no conversion and the pen
  // width in points scales with the zoom. The save and restore around it keep this from leaking
  // into later drawing.
  p->setWorldTransform(QTransform(m.a, m.b, m.c, m.d, m.e, m.f));
  unsigned int c = m_Props.color;
  // Red is the lowest byte. Opacity is rounded to 0..255, so 0.5 gives 128.
  QColor color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, (int)(m_Props.opacity * 255 + 0.5f));
  QPen pen(color, m_Props.width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  p->setPen(pen);
  // The ends are cut to whole points for the preview only; the annotation gets the exact values.
  // The arrow tool shows the plain shaft as well, without its head.
  p->drawLine((int)m_Start.x, (int)m_Start.y, (int)m_Current.x, (int)m_Current.y);
  p->restore();
}

void CPA_SquareToolHandler::OnActivate() {
  CPA_ToolHandler::OnActivate();
  m_bPressed = 0;
}

int CPA_SquareToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!view) return 0;
  m_bPressed = 1;
  m_Start = m_Current = view->DocPointFromViewPoint(point);
  return 1;
}

int CPA_SquareToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  SetCursor(6);
  if (m_bPressed && view) {
    m_Current = view->DocPointFromViewPoint(point);
    view->InvalidateRect(nullptr);
  }
  return 1;
}

int CPA_SquareToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!m_bPressed || !view) return 0;
  m_Current = view->DocPointFromViewPoint(point);
  // Unlike a line, a rectangle needs extent in both directions, so a purely level or upright drag
  // is dropped and the tool stays active.
  if (fabsf(m_Start.x - m_Current.x) >= 0.001f && fabsf(m_Start.y - m_Current.y) >= 0.001f) {
    pdf_rect r(m_Start.x, m_Current.x, m_Start.y, m_Current.y);
    // The drag may go in any direction, so the sides are put in order: from (200, 300) to (100,
    // 350) gives left 100, right 200, bottom 300, top 350.
    r.Normalize();
    CRF_Page* page = view->GetPage();
    CRF_Annot* made = CPA_SquareAnnot::CreateSquareAnnot(r, page, &m_Props);
    if (made && page->GetDocument()) page->GetDocument()->SetAnnotModified(1, 1);
    m_bPressed = 0;
    if (CRF_Document* doc = CurrentDocument()) doc->SetCurrentToolHandler(nullptr);
    return 1;
  }
  m_bPressed = 0;
  m_Start = m_Current;
  view->InvalidateRect(nullptr);
  return 1;
}

void CPA_SquareToolHandler::OnDraw(CRF_PageView* view, void* painter, vx_rect&) {
  if (!view || !painter || !m_bPressed) return;
  pdf_rect r(m_Start.x, m_Current.x, m_Start.y, m_Current.y);
  r.Normalize();
  vx_rect box = view->ViewRectFromDocRect(r);
  QPainter* p = static_cast<QPainter*>(painter);
  p->save();
  vx_rect clip = view->GetPageViewRect();
  p->setClipRect(QRect(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1)));
  unsigned int c = m_Props.color;
  QColor color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, (int)(m_Props.opacity * 255 + 0.5f));
  // This preview is drawn in view units, without a transform, so the width has to be converted
  // from points.
  p->setPen(QPen(color, view->ViewLineWidthFromDoc(m_Props.width)));
  p->setBrush(Qt::NoBrush);
  // Outlining a QRect reaches one pixel past its last column and row, hence minus 2: a box from 10
  // to 50 gives a QRect of 10 to 48, and a one-pixel pen then covers 10 to 49, inside the
  // exclusive right edge.
  p->drawRect(QRect(QPoint(box.left, box.top), QPoint(box.right - 2, box.bottom - 2)));
  p->restore();
}

/*
 * Handles mouse and drawing for a text box joined to a pointing line: it decides what a pixel
 * hits, where a drag takes the box, start point and knee, and how the result looks. GetMoveType
 * picks a drag type, OnMoving keeps a trial geometry from Moved in m_Preview, and OnDraw shows it
 * while the owner reports a move. OnMoved runs Moved again and only then writes to the annotation,
 * in page units. While an edit is open, drawing and hit testing go by the editor instead of the
 * stored box.
 */
#include <math.h>

#include "FreeText/FT_AnnotHandler.h"
#include "PDFWindow/pdw_utils.h"
#include "framework/annot/rf_apgenerator.h"
#include "framework/base/rf_draw.h"
#include "framework/base/rf_utility.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_render_context.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

const unsigned kBlue = 0xFF0000;

void Check(bool ok, const char* condition, const char* function) {
  if (ok) return;
  fprintf(stderr, "%s: reader/modules/FreeText/FT_COAnnotHandler: assertion \"%s\" failed\n",
          function, condition);
  abort();
}

pdf_rect EditText(CFT_Edit* edit) {
  pdf_rect t = edit->GetTextBBox();
  t.Intersect(edit->GetTextEditBBox());
  return t;
}

// Half-open on both axes, so the square is exactly 24 pixels wide: with c.x at 100 it takes 88 to
// 111 and leaves out 112.
bool InSquare(const vx_point& c, const vx_point& p) {
  return c.x - 12 <= p.x && p.x < c.x + 12 && c.y - 12 <= p.y && p.y < c.y + 12;
}

vx_rect Square(const vx_point& c) { return vx_rect(c.x - 12, c.y - 12, c.x + 12, c.y + 12); }

// All four edges count as inside. HitTest needs this for a level or upright line without a knee,
// whose box has no height or width.
bool Holds(const pdf_rect& r, const vx_gpoint& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top;
}

pdf_rect Bounds(const vx_gpoint& a, const vx_gpoint& b) {
  return pdf_rect(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
}

// The cloud's box around a control rectangle, grown by half the border.
pdf_rect CloudOf(CFT_Annot* annot, const pdf_rect& t, vx_string* path) {
  int intensity = 0;
  annot->GetCloudyIntensity(intensity);
  vx_string local;
  int count = CFT_Annot::CalculateCloudyIntensity(t, intensity);
  return CMKA_APGenerator::CreateCloudyAP_Rectangle(path ? *path : local, t, count, 0);
}

// Formats a number for a content stream: 10 prints as 10.000 and is cut to 10, and 1.25 stays
// 1.25. A tiny negative such as -0.0001 prints as -0.000, shrinks to -0 and is returned as 0.
vx_string Num(float v) {
  char buf[48];
  snprintf(buf, sizeof(buf), "%.3f", v);
  // Trailing zeros say nothing.
  char* end = buf + strlen(buf) - 1;
  while (end > buf && *end == '0') *end-- = 0;
  if (*end == '.') *end = 0;
  if (!strcmp(buf, "-0")) return "0";
  return buf;
}

}  // namespace

// Maps two page points one unit apart along the page's x axis. When the page is shown with a
// quarter turn, that step runs up or down the screen and leaves the view x unchanged.
int CFT_COAnnotHandler::IsQuarterTurned(CRF_PageView* view) {
  return view->ViewPointFromDocPoint(vx_gpoint(0, 0)).x ==
         view->ViewPointFromDocPoint(vx_gpoint(1, 0)).x;
}

vx_rect CFT_COAnnotHandler::GetViewBBox(CRF_PageView* view, CFT_Annot* annot) {
  Check(view != nullptr, "pPageView != nullptr", "GetViewBBox");
  Check(annot != nullptr, "pAnnot != nullptr", "GetViewBBox");
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  pdf_rect box = edit ? annot->GetBBoxByTextRect(EditText(edit), 0) : annot->GetRect();
  vx_rect r = view->ViewRectFromDocRect(box);
  // The margin is half a handle square, so a square centred on the edge still falls inside.
  // HitTest rejects points outside this rectangle first, and a smaller margin would cut off the
  // outer part of the handles.
  return vx_rect(r.left - 12, r.top - 12, r.right + 12, r.bottom + 12);
}

// Tests in order of priority: resize handles, box, start point, knee. Where they overlap the
// earlier one wins, so a press inside the box drags the box even if the start point lies there.
// Anything unmatched drags the whole annotation.
int CFT_COAnnotHandler::GetMoveType(CRF_PageView* view, CFT_Annot* annot, const vx_point& p) {
  Check(view != nullptr, "pPageView != nullptr", "GetMoveType");
  Check(annot != nullptr, "pAnnot != nullptr", "GetMoveType");
  pdf_rect c = annot->GetControlRect();
  vx_rect R = view->ViewRectFromDocRect(c);
  if (int type = HandleMoveType(R, p)) return type;
  if (R.Contains(p.x, p.y)) return FT_MOVE_BOX;
  if (InSquare(view->ViewPointFromDocPoint(annot->GetStartingPoint()), p)) return FT_MOVE_START;
  if (annot->HasKneePoint()) {
    vx_gpoint k = annot->GetKneePoint();
    if (InSquare(view->ViewPointFromDocPoint(k), p)) {
      // Compared in page units, where y grows upwards, so the result does not depend on how the
      // page is turned on screen. A knee both left of and below the box counts as left and moves
      // only sideways.
      if (k.x < c.left) return FT_MOVE_KNEE_LEFT;
      if (k.x > c.right) return FT_MOVE_KNEE_RIGHT;
      if (k.y < c.bottom) return FT_MOVE_KNEE_BELOW;
      if (k.y > c.top) return FT_MOVE_KNEE_ABOVE;
      return FT_MOVE_ALL;
    }
  }
  return FT_MOVE_ALL;
}

void CFT_COAnnotHandler::OnSetCursor(CRF_PageView* view, CFT_Annot* annot, const vx_point& p) {
  Check(view != nullptr, "pPageView != nullptr", "OnSetCursor");
  Check(annot != nullptr, "pAnnot != nullptr", "OnSetCursor");
  int type = GetMoveType(view, annot, p);
  int quarter = IsQuarterTurned(view);
  int cursor;
  switch (type) {
    case FT_MOVE_START:
    case FT_MOVE_BOX:
      cursor = 13;
      break;
    case FT_MOVE_KNEE_ABOVE:
    case FT_MOVE_KNEE_BELOW:
      // The drag type names a direction on the page. After a quarter turn that direction runs the
      // other way on screen, so the two cursor numbers swap.
      cursor = quarter ? 10 : 9;
      break;
    case FT_MOVE_KNEE_LEFT:
    case FT_MOVE_KNEE_RIGHT:
      cursor = quarter ? 9 : 10;
      break;
    default:
      cursor = CursorOfMoveType(type);
      break;
  }
  SetCursor(cursor);
}

int CFT_COAnnotHandler::HitTest(CRF_PageView* view, CFT_Annot* annot, const vx_point& p) {
  if (!GetViewBBox(view, annot).Contains(p.x, p.y)) return 0;
  if (CFT_Edit* edit = GetAnnotEdit(view, annot))
    return view->ViewRectFromDocRect(edit->GetTextEditBBox()).Contains(p.x, p.y) ? 1 : 0;
  pdf_rect c = annot->GetControlRect();
  if (HandleMoveType(view->ViewRectFromDocRect(c), p)) return 1;
  vx_gpoint d = view->DocPointFromViewPoint(p);
  float w = (float)annot->BorderWidth();
  pdf_rect inner = c;
  if (annot->IsCloudy()) {
    inner = CloudOf(annot, c, nullptr);
    inner =
        pdf_rect(inner.left - w / 2, inner.right + w / 2, inner.bottom - w / 2, inner.top + w / 2);
  }
  if (Holds(inner, d)) return 1;
  vx_gpoint s = annot->GetStartingPoint(), e = annot->GetEndingPoint();
  vx_point sv = view->ViewPointFromDocPoint(s);
  if (annot->HasKneePoint()) {
    vx_gpoint k = annot->GetKneePoint();
    if (InSquare(sv, p) || InSquare(view->ViewPointFromDocPoint(k), p)) return 1;
    const vx_gpoint segments[2][2] = {{s, k}, {k, e}};
    for (const auto& seg : segments) {
      pdf_rect b = Bounds(seg[0], seg[1]);
      // An upright or level segment has a box without width or height, which would leave only a
      // hairline to click. With a border of 1, an upright segment at x 100 gets a box from 98 to
      // 102.
      if (b.right - b.left == 0) b.left -= w + 1, b.right += w + 1;
      if (b.top - b.bottom == 0) b.bottom -= w + 1, b.top += w + 1;
      // The box keeps hits between the segment's ends, and the distance test keeps them near a
      // slanted line whose box is mostly empty.
      if (Holds(b, d) && CRF_Utility::PointToLine(d, seg[0], seg[1]) <= w + 1) return 1;
    }
    return 0;
  }
  // Without a knee the line's box is its exact extent.
  if (Holds(Bounds(s, e), d) && CRF_Utility::PointToLine(d, s, e) <= w) return 1;
  return InSquare(sv, p) ? 1 : 0;
}

// Gives the area that keeps a dragged part on the page along with what is drawn around it. Kind 0
// is for the box, 1 for the start point and 2 for the knee; other values give the whole page. Only
// kind 1 uses p.
vx_rect CFT_COAnnotHandler::GetPageBBox(CRF_PageView* view, CFT_Annot* annot, int kind,
                                        const vx_point& p) {
  Check(view != nullptr, "pPageView != nullptr", "GetPageBBox");
  Check(annot != nullptr, "pAnnot != nullptr", "GetPageBBox");
  vx_rect P = view->GetPageViewRect();
  int w = annot->BorderWidth();
  if (kind == 0) {
    if (!annot->IsCloudy()) return P;
    pdf_rect c = annot->GetControlRect();
    vx_rect control = view->ViewRectFromDocRect(c);
    vx_rect cloud = view->ViewRectFromDocRect(CloudOf(annot, c, nullptr));
    // Each limit moves in by the cloud's overhang. If the control rectangle starts at 100 and the
    // cloud at 92, the left limit moves 8 pixels right; on the right and bottom the difference is
    // negative.
    return vx_rect(P.left + (control.left - cloud.left), P.top + (control.top - cloud.top),
                   P.right + (control.right - cloud.right),
                   P.bottom + (control.bottom - cloud.bottom));
  }
  if (kind == 1) {
    vx_gpoint o = annot->HasKneePoint() ? annot->GetKneePoint() : annot->GetEndingPoint();
    // The shape of the line ending depends on the line's direction, so it is built at the pointer,
    // held to the page, and aimed away from the knee or, without one, the end point.
    vx_gpoint q = view->DocPointFromViewPoint(ClipPagePoint(P, p));
    MKA_LineEndStyle style = MKA_LES_NONE;
    annot->GetLineStartingStyle(style);
    vx_string path;
    vx_vector dir(q.x - o.x, q.y - o.y);
    pdf_rect b = CFT_Annot::GetLineStartingStream(path, q, dir, style, w);
    b = pdf_rect(b.left - w, b.right + w, b.bottom - w, b.top + w);
    vx_rect B = view->ViewRectFromDocRect(b);
    vx_point C = view->ViewPointFromDocPoint(q);
    return vx_rect(P.left + (C.x - B.left), P.top + (C.y - B.top), P.right + (C.x - B.right),
                   P.bottom + (C.y - B.bottom));
  }
  if (kind == 2) {
    vx_point a = view->ViewPointFromDocPoint(vx_gpoint(0, 0));
    vx_point b = view->ViewPointFromDocPoint(vx_gpoint((float)w, 0));
    // Turns the border width into pixels. The change is all in x on an upright page and all in y
    // after a quarter turn, so the sum serves both: width 2 at 1.5 pixels per unit gives 3.
    int r = abs(b.x - a.x) + abs(b.y - a.y);
    return vx_rect(P.left + r, P.top + r, P.right - r, P.bottom - r);
  }
  return P;
}

// Shifts a box back into the area without resizing it: in an area from 0 to 600, a box from 580 to
// 640 ends up at 560 to 600.
vx_rect CFT_COAnnotHandler::ClipPageRect(const vx_rect& area, const vx_rect& child) {
  vx_rect c = child;
  c.Normalize();
  // A box larger than the area cannot be held inside it: it is left where
  // it is rather than pushed across.
  if (c.Width() > area.Width() || c.Height() > area.Height()) return c;
  if (c.left < area.left)
    c.Offset(area.left - c.left, 0);
  else if (c.right > area.right)
    c.Offset(area.right - c.right, 0);
  if (c.top < area.top)
    c.Offset(0, area.top - c.top);
  else if (c.bottom > area.bottom)
    c.Offset(0, area.bottom - c.bottom);
  return c;
}

vx_point CFT_COAnnotHandler::ClipPagePoint(const vx_rect& area, const vx_point& p) {
  return vx_point(std::min(std::max(p.x, area.left), area.right),
                  std::min(std::max(p.y, area.top), area.bottom));
}

// Works out in view pixels where a drag would put the box and line, from the stored position and
// the whole distance since the press, so nothing adds up between mouse events. The annotation is
// only read; m_fKneeLength is the one member written.
CFT_COAnnotHandler::geometry CFT_COAnnotHandler::Moved(CRF_PageView* view, CFT_Annot* annot,
                                                       int type, const vx_point& press,
                                                       const vx_point& current) {
  geometry g;
  pdf_rect c = annot->GetControlRect();
  g.box = view->ViewRectFromDocRect(c);
  vx_gpoint kneePage = annot->HasKneePoint() ? annot->GetKneePoint() : annot->GetEndingPoint();
  g.start = view->ViewPointFromDocPoint(annot->GetStartingPoint());
  g.knee = view->ViewPointFromDocPoint(kneePage);
  g.end = view->ViewPointFromDocPoint(annot->GetEndingPoint());
  m_fKneeLength = annot->GetKneeLength();
  int F, E;
  MinSizeInView(view, annot->GetControlRectMinWidth(), annot->GetControlRectMinHeight(), F, E);
  int dx = current.x - press.x, dy = current.y - press.y;
  switch (type) {
    case FT_MOVE_ALL:
      g.box.Offset(dx, dy);
      for (vx_point* q : {&g.start, &g.knee, &g.end}) q->x += dx, q->y += dy;
      return g;
    case FT_MOVE_START:
      g.start = ClipPagePoint(GetPageBBox(view, annot, 1, current), current);
      break;
    case FT_MOVE_BOX:
      g.box.Offset(dx, dy);
      // A moved box is pushed back inside the limit at full size, whereas a resized one further
      // down is cut off at it.
      g.box = ClipPageRect(GetPageBBox(view, annot, 0, current), g.box);
      break;
    case FT_MOVE_KNEE_ABOVE:
    case FT_MOVE_KNEE_BELOW:
    case FT_MOVE_KNEE_LEFT:
    case FT_MOVE_KNEE_RIGHT: {
      vx_gpoint q = view->DocPointFromViewPoint(current);
      // The knee slides along one axis and stops at the box: with the top at 500, a pointer at 480
      // gives 500 and one at 530 gives 530. The other coordinate keeps its stored value.
      if (type == FT_MOVE_KNEE_ABOVE) kneePage.y = std::max(c.top, q.y);
      if (type == FT_MOVE_KNEE_BELOW) kneePage.y = std::min(c.bottom, q.y);
      if (type == FT_MOVE_KNEE_LEFT) kneePage.x = std::min(c.left, q.x);
      if (type == FT_MOVE_KNEE_RIGHT) kneePage.x = std::max(c.right, q.x);
      g.knee = ClipPagePoint(GetPageBBox(view, annot, 2, current),
                             view->ViewPointFromDocPoint(kneePage));
      return g;
    }
    default:
      if (type < 2 || type > 9) return g;
      ResizeBox(g.box, type, current, F, E);
      g.box.Intersect(GetPageBBox(view, annot, 0, current));
      break;
  }
  vx_gpoint knee, end;
  // Knee and end are derived from the start point and the box, so both must have had their page
  // limits applied by now.
  CFT_Annot::CalculateKneePoint(view->DocPointFromViewPoint(g.start),
                                view->DocRectFromViewRect(g.box), knee, end, m_fKneeLength);
  g.knee = view->ViewPointFromDocPoint(knee);
  g.end = view->ViewPointFromDocPoint(end);
  return g;
}

void CFT_COAnnotHandler::OnMoving(CRF_PageView* view, CFT_Annot* annot, int type,
                                  const vx_point& press, const vx_point&, const vx_point& current,
                                  int) {
  Check(view != nullptr, "pPageView != nullptr", "OnMoving");
  // Only the preview changes. The stored points must stay as they were at the press, because the
  // next call to Moved measures from them again.
  m_Preview = Moved(view, annot, type, press, current);
  view->InvalidateRect(nullptr);
}

// Derives the text rectangle, annotation rectangle and margins from the control rectangle. A plain
// border lies inside it, so the text rectangle is smaller by the border width on each side; a
// cloudy one is taken as it is. OnMoved stores the callout points before calling this.
void CFT_COAnnotHandler::SetControlRect(CFT_Annot* annot, const pdf_rect& c) {
  Check(annot != nullptr, "pAnnot != nullptr", "SetControlRect");
  float w = (float)annot->BorderWidth();
  pdf_rect t = annot->IsCloudy() ? c : pdf_rect(c.left + w, c.right - w, c.bottom + w, c.top - w);
  annot->SetSmartRect(annot->GetBBoxByTextRect(t, 0));
  pdf_rect R = annot->GetRect();
  // Margins are measured from the new annotation rectangle, so that has to be set first. If it
  // runs from 0 to 200 and the control rectangle from 50 to 190, the left margin is 50 and the
  // right one 10.
  annot->SetRDRect(
      pdf_rect(c.left - R.left, R.right - c.right, c.bottom - R.bottom, R.top - c.top));
}

void CFT_COAnnotHandler::OnMoved(CRF_PageView* view, CFT_Annot* annot, int type,
                                 const vx_point& press, const vx_point& release) {
  Check(view != nullptr, "pPageView != nullptr", "OnMoved");
  if (type < FT_MOVE_ALL || type > FT_MOVE_BOX) return;
  // Must come before the setters below, since Moved starts from the stored geometry.
  geometry g = Moved(view, annot, type, press, release);
  Stamp(annot);
  vx_gpoint start = annot->GetStartingPoint();
  vx_gpoint end = annot->GetEndingPoint();
  float len = annot->GetKneeLength();
  pdf_rect control = annot->GetControlRect();
  vx_gpoint knee;
  if (type == FT_MOVE_ALL) {
    pdf_rect old = annot->GetRect();
    vx_rect r = view->ViewRectFromDocRect(old);
    r.Offset(release.x - press.x, release.y - press.y);
    pdf_rect moved = view->DocRectFromViewRect(r);
    pdf_page* page = view->GetPage() ? view->GetPage()->GetPDFPage() : nullptr;
    vx_matrix m = page ? CRF_Utility::GetTransformMatrix(page, page, old, moved)
                       : vx_matrix(1, 0, 0, 1, moved.left - old.left, moved.bottom - old.bottom);
    annot->AjustPosition(m, old, moved);
    annot->SetRect(moved);
  } else if (type >= 2 && type <= 9) {
    pdf_rect box = view->DocRectFromViewRect(g.box);
    // Knee and end are worked out afresh in page units from the stored start. Those in g have been
    // through whole pixels, and using them would add rounding with each drag.
    CFT_Annot::CalculateKneePoint(start, box, knee, end, len);
    annot->SetCalloutPoints(start, knee, end);
    SetControlRect(annot, box);
  } else if (type == FT_MOVE_START) {
    start = view->DocPointFromViewPoint(g.start);
    CFT_Annot::CalculateKneePoint(start, control, knee, end, len);
    annot->SetCalloutPoints(start, knee, end);
    SetControlRect(annot, control);
  } else if (type == FT_MOVE_BOX) {
    pdf_rect box = view->DocRectFromViewRect(g.box);
    CFT_Annot::CalculateKneePoint(start, box, knee, end, len);
    annot->SetCalloutPoints(start, knee, end);
    SetControlRect(annot, box);
  } else {
    knee = view->DocPointFromViewPoint(g.knee);
    annot->SetCalloutPoints(start, knee, end);
    SetControlRect(annot, control);
  }
  annot->ResetAppearance(0);
  MarkModified(view);
}

void CFT_COAnnotHandler::CancelMoving(CRF_PageView* view, CFT_Annot*, int, const vx_point&,
                                      const vx_point&) {
  // A drag has not touched the annotation, so there is nothing to put back and a repaint is
  // enough.
  view->InvalidateRect(nullptr);
}

void CFT_COAnnotHandler::OnDraw(CRF_PageView* view, CFT_Annot* annot, vx_render_device* device,
                                const vx_matrix* matrix) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnDraw");
  Check(annot->GetPage() != nullptr, "pPage != nullptr", "OnDraw");
  CRF_Document* doc = annot->GetDocument();
  Check(doc != nullptr, "pDocument != nullptr", "OnDraw");
  // With an edit open the stored appearance is not drawn. The line is written as a PDF content
  // stream in page units, then the box and the text are drawn over it with the same matrix.
  if (CFT_Edit* edit = GetAnnotEdit(view, annot)) {
    pdf_rect t = EditText(edit);
    int w = annot->BorderWidth();
    if (w <= 0) w = 1;
    CPDW_Color border;
    border.COLORREF2PDWColor(annot->GetBorderColor());
    vx_string s = CPDW_Utils::GetColorAppStream(border, 0);
    s += Num((float)w) + " w\n";
    MKA_BorderStyle style = MKA_BS_PLAIN;
    annot->GetBorderStyle(style);
    if (style == MKA_BS_DASHED) {
      vx_array_tmpl<int> dash;
      annot->GetBorderDash(dash);
      s += "[";
      for (int i = 0; i < dash.GetSize() && i < 64; i++) s += (i ? " " : "") + Num((float)dash[i]);
      // In PDF a single entry stands for equal dashes and gaps, so 3 can be written out as 3 3. An
      // empty array gives a solid line.
      if (dash.GetSize() == 1) s += " " + Num((float)dash[0]);
      s += "] 0 d\n";
    }
    vx_gpoint start = annot->GetStartingPoint();
    vx_gpoint knee = annot->GetKneePoint(), end = annot->GetEndingPoint();
    int hasKnee = annot->HasKneePoint();
    // Knee and end follow the box of the live text, so the line stays attached while typing makes
    // it grow. These are local copies.
    if (hasKnee) CFT_Annot::CalculateKneePoint(start, t, knee, end, annot->GetKneeLength());
    vx_gpoint next = hasKnee ? knee : end;
    MKA_LineEndStyle ending = MKA_LES_NONE;
    annot->GetLineStartingStyle(ending);
    vx_string head;
    vx_vector dir(start.x - next.x, start.y - next.y);
    CFT_Annot::GetLineStartingStream(head, start, dir, ending, w);
    s += head + "S\n";
    s += Num(start.x) + " " + Num(start.y) + " m\n";
    if (hasKnee) s += Num(knee.x) + " " + Num(knee.y) + " l\n";
    s += Num(end.x) + " " + Num(end.y) + " l S\n";
    pdf_render_context context;
    context.Create(doc->GetPDFDocument(), nullptr, nullptr, 0);
    context.DrawStream(device, s.c_str(), s.GetLength(), matrix);
    DrawLiveBox(view, annot, t, device, matrix);
    edit->Draw(device, matrix);
    return;
  }
  // During a drag this still shows the old place; the preview is drawn on top of it.
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  if (!annot->IsSelected(view)) return;
  if (m_pOwner->IsMoving(annot)) {
    const geometry& g = m_Preview;
    vx_path path;
    vx_point pts[7] = {g.start, g.knee, g.end};
    int n = 3;
    float ux = (float)(g.knee.x - g.start.x), uy = (float)(g.knee.y - g.start.y);
    float len = sqrtf(ux * ux + uy * uy);
    if (len > 0) {
      // Without a direction there is no arrow head to draw.
      ux /= len, uy /= len;
      // Adds two strokes of 6 pixels, turned 30 degrees to either side of the line. With the start
      // at 0, 0 and the knee straight to the right, they end at 5, 3 and 5, -3.
      for (float a : {0.5235988f, -0.5235988f}) {
        float hx = ux * cosf(a) - uy * sinf(a), hy = ux * sinf(a) + uy * cosf(a);
        pts[n++] = g.start;
        pts[n++] = vx_point((int)lroundf(g.start.x + 6 * hx), (int)lroundf(g.start.y + 6 * hy));
      }
    }
    path.SetPointCount(n);
    // Points 3 and 5 begin new strokes because both arrow strokes set out from the start point
    // again.
    for (int i = 0; i < n; i++)
      path.SetPoint(i, (float)pts[i].x, (float)pts[i].y,
                    (i == 0 || i == 3 || i == 5) ? VXPATH_MOVE : VXPATH_LINE);
    path.AppendRect(g.box.left, g.box.top, g.box.right, g.box.bottom);
    vx_graph_state state;
    state.m_fWidth = 2;
    device->DrawPath(&path, nullptr, &state, 0, vx_argb_encode(255, kBlue), 0);
    return;
  }
  vx_rect box = view->ViewRectFromDocRect(annot->GetControlRect());
  int focus = annot->IsFocus(view);
  DrawFrame(device, vx_rect(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1), kBlue);
  vx_point s = view->ViewPointFromDocPoint(annot->GetStartingPoint());
  vx_point e = view->ViewPointFromDocPoint(annot->GetEndingPoint());
  vx_array_tmpl<vx_rect> squares;
  // The squares are collected here and drawn last, so they lie on top of the lines. The end point
  // gets none, and GetMoveType does not test for it.
  RF_GetSelectRects(box, squares);
  squares.Add(Square(s));
  if (annot->HasKneePoint()) {
    vx_point k = view->ViewPointFromDocPoint(annot->GetKneePoint());
    RF_DrawSelectLine(device, s, k, kBlue, 1);
    RF_DrawSelectLine(device, k, e, kBlue, 1);
    squares.Add(Square(k));
  } else {
    RF_DrawSelectLine(device, s, e, kBlue, 1);
  }
  for (int i = 0; i < squares.GetSize(); i++) {
    // With focus a square is painted once, in blue. Without it the square is painted white and
    // then gone over in blue with another flag, so the order of the two calls matters.
    RF_DrawSelectControlPoint(device, squares[i], focus ? kBlue : 0xFFFFFF, 1, 1);
    if (!focus) RF_DrawSelectControlPoint(device, squares[i], kBlue, 0, 1);
  }
}

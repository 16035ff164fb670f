/*
 * Turns a press, drag and release over a locked field into the anchor and text box of a review
 * signature. The press checks the widget and keeps its control, the text quads and both drag
 * points; moves shift the end point and repaint; the release hands copies to the module. Points
 * are kept in document space, and preview and release both go through GetCalloutPoints, so the box
 * shown and the box handed on come from one computation. A non-null m_pTarget marks a drag in
 * progress; activation and release clear it.
 */
#include "Signature/SG_ReviewToolHandler.h"

#include <QPainter>

#include <cmath>

#include "Signature/SG_Module.h"
#include "Signature/SG_ReviewGeometry.h"
#include "framework/base/rf_utility.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_sigfield.h"

namespace {

// The crop box cut to the media box and drawn in by one unit a side, so what is clipped to it
// keeps off the page edge. Without a page the result is a default rectangle.
pdf_rect PageBox(CRF_PageView* view) {
  pdf_page* page = view && view->GetPage() ? view->GetPage()->GetPDFPage() : nullptr;
  if (!page) return pdf_rect();
  pdf_rect box = page->GetCropBox();
  box.Intersect(page->GetMediaBox());
  return pdf_rect(box.left + 1, box.right - 1, box.bottom + 1, box.top - 1);
}

// Half-open test in view pixels: the right and bottom edges already count as outside.
bool InPage(CRF_PageView* view, vx_point p) {
  vx_rect r = view->GetPageViewRect();
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

CSG_ReviewToolHandler::CSG_ReviewToolHandler(CSG_Module* module, CRF_Document* doc)
    : m_pModule(module), m_pDocument(doc) {}

CRF_Reader* CSG_ReviewToolHandler::Reader() const {
  return m_pDocument ? CRF_Reader::From(m_pDocument->GetReader()) : nullptr;
}

void CSG_ReviewToolHandler::OnActivate() {
  CRF_Reader* reader = Reader();
  if (!reader) return;
  if (CRF_SystemHandler* system = reader->GetSystemHandler()) system->SetCursor(RF_CURSOR_ARROW);
  reader->SetHoverFrame(1);
  m_pDocument->SetPageViewCaptured(1);
  m_pTarget = nullptr;
}

void CSG_ReviewToolHandler::OnDeactivate() {
  CRF_Reader* reader = Reader();
  if (!reader) return;
  reader->SetHoverFrame(0);
  m_pDocument->SetPageViewCaptured(0);
}

// A press that is turned down returns 0 and leaves a callout already on the pointer as it was,
// since the members change only after the last check.
int CSG_ReviewToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  CRF_Page* page = view ? view->GetPage() : nullptr;
  CRF_Annot* annot = page ? page->GetAnnot(view, point) : nullptr;
  CRF_Widget* widget =
      annot && annot->GetType() == "Widget" ? dynamic_cast<CRF_Widget*>(annot) : nullptr;
  if (!widget) return 0;
  // What can be reviewed: a value nobody can change any more.
  const int kind = widget->GetFieldType();
  if (kind == PDF_FIELDTYPE_PUSHBUTTON) return 0;
  if (kind == PDF_FIELDTYPE_SIGNATURE) {
    pdf_form_field* field = widget->GetFormField();
    if (!field) return 0;
    pdf_signature_field sig(field->GetFieldDict());
    if (sig.IsFakeField() || !sig.IsSigned()) return 0;
  } else if (!widget->IsReadOnly()) {
    return 0;
  }
  if (widget->IsWidgetNA() || widget->IsWidgetVoid() || widget->IsForbidReviewSign()) return 0;
  CRF_Reader* reader = Reader();
  if (reader) {
    vx_wstring name = widget->GetName();
    if (reader->IsMaskField(widget->GetFormField()) || reader->IsFieldFrozen(name) ||
        reader->IsFieldExternalLocked(name))
      return 0;
  }
  m_pTarget = widget->GetFormControl();
  // Equal points make an empty drag, which OnLButtonUp does not accept as a release.
  m_Start = m_End = view->DocPointFromViewPoint(point);
  m_TextQuads.RemoveAll();
  m_OutlinePoints.RemoveAll();
  CalculatePagePointArray(view, widget, m_TextQuads);
  if (m_TextQuads.GetSize() > 0) {
    const vx_gpoint& first = m_TextQuads[0].m_LeftBottom;
    // The box starts as a point on the first quad, not at the origin. Only the outline is kept for
    // OnDraw.
    pdf_rect box(first.x, first.x, first.y, first.y);
    CSG_ReviewGeometry::CalcTextRectPointInfo(m_TextQuads, box, &m_OutlinePoints, nullptr);
  }
  return 1;
}

int CSG_ReviewToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  CRF_Reader* reader = Reader();
  if (!reader) return 1;
  if (CRF_SystemHandler* system = reader->GetSystemHandler()) system->SetCursor(RF_CURSOR_ARROW);
  if (m_pTarget && view) {
    m_End = view->DocPointFromViewPoint(point);
    view->InvalidateRect(nullptr);
  }
  return 1;
}

int CSG_ReviewToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!m_pTarget || !view) return 0;
  // Outside the page or without a drag the callout stays on the pointer.
  if (!InPage(view, point)) return 0;
  m_End = view->DocPointFromViewPoint(point);
  pdf_rect drag(m_Start.x, m_End.x, m_Start.y, m_End.y);
  drag.Normalize();
  if (drag.IsEmpty()) return 0;
  vx_point knee1, knee2;
  vx_rect box;
  GetCalloutPoints(view, view->ViewPointFromDocPoint(m_Start), view->ViewPointFromDocPoint(m_End),
                   knee1, knee2, box);
  pdf_rect text = view->DocRectFromViewRect(box);
  // Target, quads, start and module move to locals first, because the members go away with the
  // tool.
  pdf_form_control* target = m_pTarget;
  vx_array_tmpl<tag_RectPointInfo> quads;
  for (int i = 0; i < m_TextQuads.GetSize(); i++) quads.Add(m_TextQuads[i]);
  vx_gpoint start = m_Start;
  m_pTarget = nullptr;
  CSG_Module* module = m_pModule;
  // The document drops this tool here: nothing of it is used after.
  m_pDocument->SetCurrentToolHandler(nullptr);
  if (module) module->AddReviewSignature(view, start, text, target, quads);
  return 1;
}

void CSG_ReviewToolHandler::GetCalloutPoints(CRF_PageView* view, const vx_point& startPt,
                                             const vx_point& endPt, vx_point& knee1,
                                             vx_point& knee2, vx_rect& box) {
  pdf_rect page = PageBox(view);
  vx_gpoint start = CSG_ReviewGeometry::ClipPagePoint(page, view->DocPointFromViewPoint(startPt));
  vx_gpoint end = view->DocPointFromViewPoint(endPt);
  CRF_DocView* docView = view->GetDocView();
  int turns = docView ? docView->GetViewRotation() : 0;
  int rotate = view->GetPage() ? CRF_Utility::GetPageRotate(view->GetPage()) : 0;
  // The second modulo keeps the angle in 0..359 for negative turns: page 0 with -1 turn gives -90,
  // then 270.
  rotate = ((rotate + 90 * turns) % 360 + 360) % 360;
  const float x = end.x, y = end.y;
  pdf_rect text;
  // The box starts at the pointer and runs 160 units towards what is right on the screen, with 20
  // to either side. At 90 degrees page-up points right, so a pointer at (100, 200) gives left 80,
  // right 120, bottom 200, top 360.
  switch (rotate) {
    case 0:
      text = pdf_rect(x, x + 160, y - 20, y + 20);
      break;
    case 90:
      text = pdf_rect(x - 20, x + 20, y, y + 160);
      break;
    case 180:
      text = pdf_rect(x - 160, x, y - 20, y + 20);
      break;
    case 270:
      text = pdf_rect(x - 20, x + 20, y - 160, y);
      break;
    default:
      break;
  }
  // Clipping may change the box, so it comes before the knee is computed; otherwise the line would
  // end at the unclipped place.
  text = CSG_ReviewGeometry::ClipPageRect(page, text, 0);
  vx_gpoint k1, k2;
  CSG_ReviewGeometry::CalculateKneePoint(start, text, k1, k2, 10);
  box = view->ViewRectFromDocRect(text);
  knee1 = view->ViewPointFromDocPoint(k1);
  knee2 = view->ViewPointFromDocPoint(k2);
}

void CSG_ReviewToolHandler::OnDraw(CRF_PageView* view, void* painter, vx_rect&) {
  if (!m_pTarget || !view || !painter) return;
  QPainter* p = static_cast<QPainter*>(painter);
  vx_point s = view->ViewPointFromDocPoint(m_Start), e = view->ViewPointFromDocPoint(m_End);
  vx_point k1, k2;
  vx_rect box;
  GetCalloutPoints(view, s, e, k1, k2, box);
  p->save();
  p->setPen(QPen(QColor(255, 0, 0, 255), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  p->setBrush(Qt::NoBrush);
  // QRect takes both corners as inside, while right and bottom of a vx_rect lie just outside,
  // hence the -1.
  p->drawRect(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)));
  p->drawLine(s.x, s.y, k1.x, k1.y);
  p->drawLine(k1.x, k1.y, k2.x, k2.y);
  float dx = static_cast<float>(k1.x - s.x), dy = static_cast<float>(k1.y - s.y);
  float length = std::hypot(dx, dy);
  // With the knee on the start point there is no direction to divide by, and no arrow is drawn.
  if (length >= 0.0001f) {
    // Two 6 pixel strokes leave the start at 30 degrees on either side of the line (cosine 0.866,
    // sine 0.5). For a knee straight to the right ux is 6 and uy 0, so they end about 5 pixels
    // right and 3 below or above.
    float ux = dx / length * 6, uy = dy / length * 6;
    const float c = 0.8660254f;
    p->drawLine(s.x, s.y, VX_RoundToInt(s.x + ux * c - uy * 0.5f),
                VX_RoundToInt(s.y + ux * 0.5f + uy * c));
    p->drawLine(s.x, s.y, VX_RoundToInt(s.x + ux * c + uy * 0.5f),
                VX_RoundToInt(s.y + uy * c - ux * 0.5f));
  }
  // The outline is a list of point pairs, one line each; an odd last point is skipped.
  for (int i = 0; i + 1 < m_OutlinePoints.GetSize(); i += 2) {
    vx_point a = view->ViewPointFromDocPoint(m_OutlinePoints[i]);
    vx_point b = view->ViewPointFromDocPoint(m_OutlinePoints[i + 1]);
    p->drawLine(a.x, a.y, b.x, b.y);
  }
  p->restore();
}

// Quads are appended, so the caller empties the array first.
void CSG_ReviewToolHandler::CalculatePagePointArray(CRF_PageView* view, CRF_Widget* widget,
                                                    vx_array_tmpl<tag_RectPointInfo>& quads) {
  pdf_page* page = view && view->GetPage() ? view->GetPage()->GetPDFPage() : nullptr;
  pdf_annot* annot = widget ? widget->GetPDFAnnot() : nullptr;
  if (!page || !annot) return;
  pdf_form* form = annot->GetAPForm(page, pdf_annot::Normal);
  if (!form) return;
  pdf_rect rect = widget->GetRect();
  rect.Normalize();
  pdf_dictionary* formDict = form->m_pFormDict;
  pdf_rect bbox = formDict ? formDict->GetRect("BBox") : pdf_rect();
  bbox.Normalize();
  // The form's own matrix applies to BBox before the result is fitted to the widget rectangle, as
  // PDF places appearances.
  if (formDict) bbox.Transform(formDict->GetMatrix("Matrix"));
  vx_matrix m;
  m.MatchRect(rect, bbox);
  vx_array_tmpl<tag_RectPointInfo> found;
  {
    CRF_TextPage text(page, true);
    text.AddPDFForm(form, &m, nullptr);
    text.GetPDFRectPointInfo(found);
  }
  if (found.GetSize() > 0) {
    for (int i = 0; i < found.GetSize(); i++) {
      // A piece counts when its vertical centre lies in the field: for a field from 100 to 120,
      // text from 118 to 130 has its centre at 124 and is dropped.
      float cy = (found[i].m_LeftBottom.y + found[i].m_RightTop.y) / 2;
      if (cy >= rect.bottom && cy <= rect.top) quads.Add(found[i]);
    }
    return;
  }
  // No text in the appearance: the rectangles of the field's widgets here.
  pdf_form_field* field = widget->GetFormField();
  pdf_dictionary* pageDict = page->m_pFormDict;
  for (int i = 0; field && i < field->CountControls(); i++) {
    pdf_form_control* control = field->GetControl(i);
    pdf_dictionary* w = control ? control->GetWidget() : nullptr;
    if (!w || w->GetDict("P") != pageDict) continue;
    pdf_rect r = w->GetRect("Rect");
    r.Normalize();
    tag_RectPointInfo q;
    // An odd number of quarter turns lays the quad's bottom edge along the left side of the
    // rectangle; -90 becomes 270, then 3, which is odd.
    if (((control->GetRotation() % 360 + 360) % 360 / 90) % 2) {
      q.m_LeftBottom = vx_gpoint(r.left, r.top);
      q.m_RightBottom = vx_gpoint(r.left, r.bottom);
      q.m_RightTop = vx_gpoint(r.right, r.bottom);
      q.m_LeftTop = vx_gpoint(r.right, r.top);
    } else {
      q.m_LeftBottom = vx_gpoint(r.left, r.bottom);
      q.m_RightBottom = vx_gpoint(r.right, r.bottom);
      q.m_RightTop = vx_gpoint(r.right, r.top);
      q.m_LeftTop = vx_gpoint(r.left, r.top);
    }
    quads.Add(q);
  }
}

/*
 * Keeps an ink annotation's points in InkList, its bounds in Rect and its picture in the normal
 * appearance, and derives the last two from the first. SetInkList writes the points and sets Rect;
 * GetInkList reads them back into a heap list that measuring, drawing, hit testing and resizing
 * each fetch, use and release. One ResetAppearance places a bitmap, the other turns the points
 * into path operators. Colour, width and opacity are read back from the annotation, so they have
 * to be set before the steps that depend on them.
 */
#include "InkAnnot/IA_Annot.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "PDFWindow/pdw_image_edit.h"
#include "PathAnnot/PA_Module.h"
#include "framework/base/rf_geometry.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_dib.h"

namespace {

// Beyond this a number is no page position; reading a stroke stops there.
const float kMaxCoordinate = 1e7f;

// Unlike assert, this stays active in builds with NDEBUG, so a broken precondition ends the
// process there too.
void Check(bool ok, const char* condition, const char* function) {
  if (ok) return;
  fprintf(stderr, "%s: reader/modules/InkAnnot/IA_Annot: assertion \"%s\" failed\n", function,
          condition);
  abort();
}

// The attribute lets the compiler check the arguments against the format string.
void Append(vx_string& content, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(vx_string& content, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vx_string piece;
  piece.FormatV(format, args);
  va_end(args);
  content += piece;
}

// One coordinate of InkList, or false when the element is no usable number.
bool ReadNumber(pdf_array* stroke, int i, float& out) {
  pdf_object* e = stroke->GetElementValue(i);
  if (!e || e->GetType() != PDFOBJ_NUMBER) return false;
  out = e->GetNumber();
  return isfinite(out) && fabsf(out) <= kMaxCoordinate;
}

// Writes a straight line as a Bezier curve, with control points one third and two thirds of the
// way along. From (0, 0) to (9, 3) it gives "3 1 6 2 9 3 c", apart from the decimals. `a` must
// already be the current point of the path, as it is not written.
void StraightPiece(vx_string& content, const vx_gpoint& a, const vx_gpoint& b) {
  Append(content, "%.3f %.3f %.3f %.3f %.3f %.3f c\n", (2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3,
         (2 * b.x + a.x) / 3, (2 * b.y + a.y) / 3, b.x, b.y);
}

// The direction of a segment against the positive x axis, 0 to pi; the
// same for a segment and its mirror image in the x axis.
float SegmentAngle(const vx_gpoint& a, const vx_gpoint& b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = sqrtf(dx * dx + dy * dy);
  if (len < 0.001f) return 0;
  float c = dx / len;
  // Rounding can push the quotient just past 1 or -1, where acosf would return NaN.
  if (c > 1) c = 1;
  if (c < -1) c = -1;
  return acosf(c);
}

int Sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Compares the direction of two steps axis by axis. Zero matches nothing but zero: (3, 1) and (5,
// 2) agree, (3, 0) and (5, 2) do not.
bool SameSigns(const vx_gpoint& a, const vx_gpoint& b) {
  return Sign(a.x) == Sign(b.x) && Sign(a.y) == Sign(b.y);
}

vx_gpoint Diff(const vx_gpoint& a, const vx_gpoint& b) { return vx_gpoint(a.x - b.x, a.y - b.y); }

// Writes one stroke as a path of its own. In the loop, p is the path's current point, j the next
// point to use and k how many are left; each round must leave p at the last point drawn, or the
// next piece would start in the wrong place.
void WriteStroke(vx_string& content, const IA_Stroke& s) {
  int n = s.GetSize();
  if (n == 0) return;
  Append(content, "%.3f %.3f m\n", s[0].x, s[0].y);
  if (n == 1) {
    // A line of no length still shows as a dot, because BuildStrokesContent has set round caps.
    Append(content, "%.3f %.3f l\n", s[0].x, s[0].y);
  } else {
    vx_gpoint p = s[0];
    int j = 1;
    while (j < n) {
      int k = n - j;
      if (k == 1) {
        StraightPiece(content, p, s[j]);
        p = s[j];
        j += 1;
      } else if (k == 2) {
        const vx_gpoint q = s[j], r = s[j + 1];
        // The limit is about 60 degrees. A sharper turn keeps its corner: a straight piece goes to
        // q, and r is left for the next round.
        if (fabsf(SegmentAngle(p, q) - SegmentAngle(q, r)) > 1.0471975803375244f) {
          StraightPiece(content, p, q);
          p = q;
          j += 1;
        } else {
          // The "v" operator takes the current point as its first control point, so the curve ends
          // at r and is pulled towards q without having to pass through it.
          Append(content, "%.3f %.3f %.3f %.3f v\n", q.x, q.y, r.x, r.y);
          p = r;
          j += 2;
        }
      } else {
        const vx_gpoint q = s[j], r = s[j + 1], t = s[j + 2];
        vx_gpoint d1 = Diff(q, p), d2 = Diff(r, q), d3 = Diff(t, r);
        // Three steps in the same direction become one curve from p to t. From (0, 0), the points
        // (1, 1), (2, 3), (4, 4) give "1 1 2 3 4 4 c". If the steps differ, the path first goes
        // straight to q, and a curve written next starts there.
        if (!(SameSigns(d1, d2) && SameSigns(d2, d3))) StraightPiece(content, p, q);
        if (SameSigns(d2, d3)) {
          Append(content, "%.3f %.3f %.3f %.3f %.3f %.3f c\n", q.x, q.y, r.x, r.y, t.x, t.y);
          p = t;
          j += 3;
        } else {
          // The path is already at q: when d2 and d3 differ, the test above has failed as well and
          // drawn that piece. With t at (4, 2) in the example, two straight pieces reach r and t
          // waits for the next round.
          StraightPiece(content, q, r);
          p = r;
          j += 2;
        }
      }
    }
  }
  content += "S\n";
}

bool Finite(const pdf_rect& r) {
  return isfinite(r.left) && isfinite(r.right) && isfinite(r.bottom) && isfinite(r.top);
}

}  // namespace

// Sets the caller's pointer to null, so a second call does nothing. Null is accepted, which lets
// callers pass on whatever GetInkList returned.
void IA_ReleaseInkList(IA_InkList*& list) {
  if (!list) return;
  for (int i = 0; i < list->GetSize(); i++) delete (*list)[i];
  delete list;
  list = nullptr;
}

// Needs an existing normal appearance stream and aborts without one, so it has to run after the
// appearance is written. It replaces the whole ExtGState dictionary of the stream's resources.
void IA_SetOpacityToResource(float opacity, pdf_dictionary* annotDict) {
  Check(annotDict != nullptr, "pAnnotDict != nullptr", "IA_SetOpacityToResource");
  pdf_dictionary* ap = annotDict->GetDict("AP");
  Check(ap != nullptr, "pAPDict != nullptr", "IA_SetOpacityToResource");
  pdf_stream* n = ap->GetStream("N");
  pdf_dictionary* sd = n ? n->GetDict() : nullptr;
  Check(sd != nullptr, "pAPStreamDict != nullptr", "IA_SetOpacityToResource");
  pdf_dictionary* resources = sd->GetDict("Resources");
  if (!resources) {
    resources = new pdf_dictionary;
    sd->SetAt("Resources", resources);
  }
  pdf_dictionary* states = new pdf_dictionary;
  pdf_dictionary* gs = new pdf_dictionary;
  gs->SetAtName("Type", "ExtGState");
  gs->SetAtNumber("CA", opacity);
  gs->SetAtNumber("ca", opacity);
  gs->SetAtBoolean("AIS", FALSE);
  // The name must match the "/GS0 gs" that BuildStrokesContent writes, or the content would refer
  // to a state that isn't there.
  states->SetAt("GS0", gs);
  resources->SetAt("ExtGState", states);
}

CIA_Annot::CIA_Annot(pdf_annot* annot, CRF_Page* page)
    : CRF_MarkupAnnot(annot, page), m_pAnnotDict(annot ? annot->GetAnnotDict() : nullptr) {}

CIA_Annot::~CIA_Annot() {}

CIA_Annot* CIA_Annot::CreateFromInkPathList(CRF_Page* page, IA_InkList* strokes, float width,
                                            unsigned int color, float opacity, pdf_rect rect,
                                            vx_dib* image) {
  Check(strokes != nullptr, "pInkPathList != nullptr", "CreateFromInkPathList");
  if (!page) return nullptr;
  CRF_Annot* made = page->AddAnnot("Ink", pdf_rect());
  CIA_Annot* annot = dynamic_cast<CIA_Annot*>(made);
  if (!annot) {
    // An annotation of another class is taken off the page again, so a failure leaves no stray one
    // behind.
    if (made) page->RemoveAnnot(made);
    return nullptr;
  }
  annot->SetDefaultAuthor();
  pdf_datetime now;
  now.CurrentSystem();
  annot->SetCreationDate(now);
  annot->SetModifiedDate(now.ToPDFDateTimeString());
  annot->SetSubject(vx_wstring::FromUTF8("Pencil"));
  annot->SetFlags(4);
  // The qualified call runs the base version even where a derived class overrides SetColor.
  annot->CRF_Annot::SetColor(color);
  // The cast drops the fraction. The width must be stored before SetInkList, which reads it back
  // for the margin of Rect.
  annot->SetBorderWidth((int)PA_SaneWidth(width));
  annot->SetOpacity(PA_SaneOpacity(opacity));
  annot->SetInkList(strokes);
  // Comes last because it replaces the Rect computed by SetInkList with the area the bitmap
  // covers. Without an image it returns early and that computed Rect stays.
  annot->ResetAppearance(rect, image);
  return annot;
}

// Copies the coordinates, so the caller keeps the list and still has to release it. Null entries
// are skipped; a null list aborts.
void CIA_Annot::SetInkList(IA_InkList* strokes) {
  Check(strokes != nullptr, "pInkList != nullptr", "SetInkList");
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || strokes->GetSize() == 0) return;
  pdf_array* list = new pdf_array;
  pdf_rect box;
  bool started = false;
  for (int i = 0; i < strokes->GetSize(); i++) {
    IA_Stroke* s = (*strokes)[i];
    if (!s) continue;
    pdf_array* a = new pdf_array;
    for (int k = 0; k < s->GetSize(); k++) {
      const vx_gpoint& p = (*s)[k];
      a->AddNumber(p.x);
      a->AddNumber(p.y);
      // The first point starts the box; uniting it with the default rectangle instead could
      // stretch the box to a place without ink.
      if (!started) {
        box = pdf_rect(p.x, p.x, p.y, p.y);
        started = true;
      } else {
        box.Union(pdf_rect(p.x, p.x, p.y, p.y));
      }
    }
    list->Add(a);
  }
  dict->SetAt("InkList", list);
  m_InkRect = box;
  int width = 1;
  GetBorderWidth(width);
  // Half the line lies outside the points, so Rect grows by half the width: 2.5 on each side for
  // width 5, and 0.5 for widths of 1 or less. m_InkRect stays without the margin.
  float m = (width > 1 ? width : 1) / 2.0f;
  SetRect(pdf_rect(box.left - m, box.right + m, box.bottom - m, box.top + m));
}

// Strokes without a usable point are left out, so the list returned has no null or empty entries,
// and the loops over it rely on that. An InkList with nothing usable gives an empty list, not
// null.
IA_InkList* CIA_Annot::GetInkList(bool* complete) const {
  if (complete) *complete = true;
  pdf_dictionary* dict = GetAnnotDict();
  pdf_array* list = dict ? dict->GetArray("InkList") : nullptr;
  if (!list) return nullptr;
  IA_InkList* out = new IA_InkList;
  int total = 0;
  for (int i = 0; i < list->GetCount(); i++) {
    pdf_array* a = list->GetArray(i);
    if (!a || a->GetCount() == 0) continue;
    IA_Stroke* s = new IA_Stroke;
    // An odd number at the end is ignored. An unusable number ends its stroke, but the points
    // before it are kept.
    for (int k = 0; k + 1 < a->GetCount(); k += 2) {
      float x, y;
      if (!ReadNumber(a, k, x) || !ReadNumber(a, k + 1, y)) break;
      // The limit counts points across all strokes. Exactly IA_MAX_INK_POINTS is still complete;
      // the flag drops when one more valid pair turns up.
      if (total >= IA_MAX_INK_POINTS) {
        if (complete) *complete = false;
        break;
      }
      s->Add(vx_gpoint(x, y));
      total++;
    }
    if (s->GetSize() == 0) {
      delete s;
      continue;
    }
    out->Add(s);
  }
  return out;
}

pdf_rect CIA_Annot::RetrieveInkRect() const {
  IA_InkList* list = GetInkList();
  pdf_rect box;
  bool started = false;
  for (int i = 0; list && i < list->GetSize(); i++) {
    const IA_Stroke& s = *(*list)[i];
    for (int k = 0; k < s.GetSize(); k++) {
      if (!started) {
        box = pdf_rect(s[k].x, s[k].x, s[k].y, s[k].y);
        started = true;
      } else {
        box.Union(pdf_rect(s[k].x, s[k].x, s[k].y, s[k].y));
      }
    }
  }
  IA_ReleaseInkList(list);
  return box;
}

// Entries must not be null here, unlike in SetInkList, as each one is dereferenced.
vx_string CIA_Annot::BuildStrokesContent(IA_InkList* strokes, unsigned int color, int width,
                                         float opacity) {
  vx_string content;
  // Red is the lowest byte of the colour: 0xFF8000 gives "0.000 0.502 1.000 RG".
  Append(content, "%.3f %.3f %.3f RG\n", (color & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
         ((color >> 16) & 0xFF) / 255.0f);
  Append(content, "%d w\n1 J\n1 j\n", width);
  Append(content, "%.3f M\n", 2.0f * width);
  if (opacity != 1) Append(content, "/%s gs\n", "GS0");
  for (int i = 0; strokes && i < strokes->GetSize(); i++) WriteStroke(content, *(*strokes)[i]);
  return content;
}

int CIA_Annot::ResetAppearance() {
  IA_InkList* list = GetInkList();
  if (!list || list->GetSize() == 0) {
    IA_ReleaseInkList(list);
    return 0;
  }
  unsigned int color = 0;
  GetColor(color);
  int width = 1;
  GetBorderWidth(width);
  float opacity = 1;
  GetOpacity(opacity);
  vx_string content = BuildStrokesContent(list, color, width, opacity);
  IA_ReleaseInkList(list);
  m_InkRect = RetrieveInkRect();
  // Wider than the margin in SetInkList: width 5 gives 4 on each side instead of 2.5.
  float m = ((width > 1 ? width : 1) + 3) / 2.0f;
  pdf_rect r(m_InkRect.left - m, m_InkRect.right + m, m_InkRect.bottom - m, m_InkRect.top + m);
  // The content stays in page coordinates, and the matrix moves the lower left corner of r to the
  // origin: with r.left at 96, a point at x 100 lands at 4.
  if (!WriteAppearance("N", r, vx_matrix(1, 0, 0, 1, -r.left, -r.bottom), content, "", 1)) return 0;
  SetRect(r);
  // Same condition as in BuildStrokesContent, so the state exists exactly when the content names
  // it. It needs the stream that WriteAppearance has just made.
  if (opacity != 1) IA_SetOpacityToResource(opacity, GetAnnotDict());
  Check(m_pAnnot != nullptr, "m_pPDFAnnot != nullptr", "ResetAppearance");
  m_pAnnot->ClearCachedAP();
  return 1;
}

void CIA_Annot::ResetAppearance(pdf_rect rect, vx_dib* image) {
  pdf_dictionary* dict = GetAnnotDict();
  CRF_Document* doc = GetDocument();
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  if (!dict || !pdfDoc || !image) return;
  float w = rect.right - rect.left, h = rect.top - rect.bottom;
  // Written as a negation so that NaN is refused along with zero and negative sizes.
  if (!(w > 0) || !(h > 0)) return;
  int rotate = 0;
  GetRotate(rotate);
  // A quarter turn swaps the sides of the window: at 90 degrees, a rect of 200 by 100 gets a
  // window of 100 by 200.
  bool turned = (rotate / 90) % 2 == 1;
  float ww = turned ? h : w, wh = turned ? w : h;
  PDW_CREATEPARAM param;
  param.rcRectWnd = pdf_rect(0, ww, 0, wh);
  param.dwFlags = PDWS_VISIBLE | PDWS_BACKGROUND;
  param.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_TRANSPARENT, 1, 1, 1, 1);
  CPDW_ImageEdit edit;
  edit.Create(param, nullptr, pdf_rect());
  // With 72 points to the inch, these are the picture's pixels per inch over rect: 400 pixels
  // across 200 points give 144.
  edit.SetImage(image, image->GetWidth() * 72.0f / w, image->GetHeight() * 72.0f / h);
  pdf_dictionary* ap = dict->GetDict("AP");
  if (ap) {
    // Removes the normal appearance alone; other entries in AP are kept.
    ap->RemoveAt("N");
  } else {
    ap = new pdf_dictionary;
    dict->SetAt("AP", ap);
  }
  vx_matrix matrix = RF_GetTransformMatrix(rotate, pdf_rect(0, w, 0, h));
  pdf_stream* stream = edit.GenerateContentStream(pdfDoc, matrix, nullptr);
  // A reference needs an indirect object, so a stream without an object number is not linked.
  if (stream && stream->GetDict() && stream->GetObjNum()) {
    stream->GetDict()->SetAtInteger("FormType", 1);
    stream->GetDict()->SetAtMatrix("Matrix", matrix);
    ap->SetAtReference("N", pdfDoc, stream->GetObjNum());
  }
  edit.Destroy();
  SetRect(rect);
  ClearCachedAP();
}

// Narrows down in steps: first Rect, then each segment's box, then the distance to the line. The
// points are taken as joined by straight lines, not by the curves WriteStroke draws.
int CIA_Annot::IsPointInAnnotation(CRF_PageView* view, float x, float y) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || !dict->GetArray("InkList")) return 0;
  pdf_rect rect = GetRect();
  rect.Normalize();
  if (!rect.Contains(x, y)) return 0;
  int width = 1;
  GetBorderWidth(width);
  if (width <= 0) width = 1;
  float h = width / 2.0f;
  IA_InkList* list = GetInkList();
  int hit = 0;
  for (int i = 0; list && !hit && i < list->GetSize(); i++) {
    const IA_Stroke& s = *(*list)[i];
    if (s.GetSize() == 1) {
      hit = fabsf(x - s[0].x) <= h && fabsf(y - s[0].y) <= h;
      continue;
    }
    for (int k = 1; !hit && k < s.GetSize(); k++) {
      pdf_rect seg(s[k - 1].x, s[k].x, s[k - 1].y, s[k].y);
      seg.Normalize();
      // Cheap rejection before the exact test. With width 4, the segment from (10, 10) to (50, 10)
      // has the box 8..52 by 8..12, so y = 13 is skipped.
      if (x < seg.left - h || x > seg.right + h || y < seg.bottom - h || y > seg.top + h) continue;
      hit = RF_IsPointInLine(view, vx_gpoint(x, y), s[k - 1], s[k], (float)width);
    }
  }
  IA_ReleaseInkList(list);
  return hit;
}

int CIA_Annot::ResizeInk(int moveType, pdf_rect n) {
  bool complete = true;
  IA_InkList* list = GetInkList(&complete);
  if (!list) return 0;
  // Read before SetInkList below overwrites Rect; all points must be mapped from the same old
  // rectangle.
  pdf_rect o = GetRect();
  bool scale = moveType >= 2 && moveType <= 9;
  // A scale divides by the old size: a flat or broken Rect (as files may
  // hold) would put no numbers into InkList. A list cut short on reading
  // would lose its tail if written back.
  bool refused = !complete || !Finite(o) || !Finite(n) ||
                 (scale && (fabsf(o.right - o.left) < 1e-4f || fabsf(o.top - o.bottom) < 1e-4f));
  if (refused) {
    IA_ReleaseInkList(list);
    return 0;
  }
  float sx = scale ? fabsf(n.right - n.left) / fabsf(o.right - o.left) : 1;
  float sy = scale ? fabsf(n.top - n.bottom) / fabsf(o.top - o.bottom) : 1;
  for (int i = 0; i < list->GetSize(); i++) {
    IA_Stroke& s = *(*list)[i];
    for (int k = 0; k < s.GetSize(); k++) {
      vx_gpoint p = s[k];
      switch (moveType) {
        case 1:
          p = vx_gpoint(p.x + n.left - o.left, p.y + n.top - o.top);
          break;
        case 2:
        case 9:
          // Each scaling case measures from one corner of the old rectangle and puts it on the
          // same corner of the new one. If x runs from 10..30 to 0..30, sx is 1.5 and, measured
          // from the right, 20 becomes (20 - 30) * 1.5 + 30 = 15.
          p = vx_gpoint((p.x - o.right) * sx + n.right, (p.y - o.bottom) * sy + n.bottom);
          break;
        case 3:
        case 4:
          p = vx_gpoint((p.x - o.left) * sx + n.left, (p.y - o.bottom) * sy + n.bottom);
          break;
        case 5:
        case 6:
          p = vx_gpoint((p.x - o.left) * sx + n.left, (p.y - o.top) * sy + n.top);
          break;
        case 7:
        case 8:
          p = vx_gpoint((p.x - o.right) * sx + n.right, (p.y - o.top) * sy + n.top);
          break;
        default:
          break;
      }
      s[k] = p;
    }
  }
  // Rect ends up as the box of the moved points plus half the line width, which need not equal n.
  // The appearance stream is not rebuilt here.
  SetInkList(list);
  IA_ReleaseInkList(list);
  return 1;
}

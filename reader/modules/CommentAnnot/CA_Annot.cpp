/*
 * Turns the entries of a markup annotation's dictionary into PDF drawing operators.
 * ResetAppearance drives the work: SetAPString picks the drawing by subtype, the quadrilateral
 * methods append path operators to one shared string, and the result is written as the normal
 * appearance stream. Graphics state entries are patched into that stream afterwards, so they
 * depend on it having been written first. The setters change only the dictionary, the stream or
 * m_Matrix, so a caller sets quadrilaterals, RD and matrix first and calls ResetAppearance last.
 */
#include "CommentAnnot/CA_Annot.h"

#include <math.h>
#include <stdarg.h>

#include "framework/annot/rf_appearance.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

namespace {

const char* const kSubtypes[] = {"Underline", "Highlight", "Squiggly", "StrikeOut", "Caret"};

// Beyond this a coordinate is no page position: such points are dropped
// rather than written into a content stream.
const float kMaxCoordinate = 1e7f;

// A quadrilateral's stroke never gets thinner than this, so a flat or
// tiny quadrilateral still shows a line and its zigzag has a step.
const float kMinStrokeWidth = 0.05f;

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Returns the child dictionary under key, creating and attaching an empty one when there is none.
// An existing child keeps its entries, which lets calls be nested to reach a deep resource without
// wiping its siblings.
pdf_dictionary* TakeDict(pdf_dictionary* parent, const char* key) {
  pdf_dictionary* dict = parent->GetDict(key);
  if (!dict) {
    dict = new pdf_dictionary;
    parent->SetAt(key, dict);
  }
  return dict;
}

void Append(vx_string& content, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(vx_string& content, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vx_string piece;
  piece.FormatV(format, args);
  va_end(args);
  content += piece;
}

// The width of a quadrilateral's stroke: a twentieth of its right edge
// (corner 2 to corner 4), the text height for text in any direction.
float StrokeWidth(const float* xs, const float* ys) {
  // For a right edge from (100, 712) to (100, 700) the length is 12 and the width 0.6. An edge of
  // length 0.5 would give 0.025 and is raised to 0.05.
  float dx = xs[1] - xs[3], dy = ys[1] - ys[3];
  float w = sqrtf(dx * dx + dy * dy) / 20;
  return w < kMinStrokeWidth ? kMinStrokeWidth : w;
}

// The underline's ends: an eighth of the way from the lower corners
// toward the upper ones.
void UnderlineEnds(const float* xs, const float* ys, float& px, float& py, float& ex, float& ey) {
  // With a lower corner at y 700 and the upper one at 712 the end lies at 701.5, so the line runs
  // just inside the quadrilateral, and slanted text gets a slanted line.
  px = xs[2] + (xs[0] - xs[2]) * 0.125f;
  py = ys[2] + (ys[0] - ys[2]) * 0.125f;
  ex = xs[3] + (xs[1] - xs[3]) * 0.125f;
  ey = ys[3] + (ys[1] - ys[3]) * 0.125f;
}

}  // namespace

CCA_Annot::CCA_Annot(pdf_annot* annot, CRF_Page* page)
    : CRF_MarkupAnnot(annot, page), m_Matrix(1, 0, 0, 1, 0, 0) {}

CCA_Annot::~CCA_Annot() {}

CRF_MarkupAnnot* CCA_Annot::CreateAnnot(const vx_string& subtype, CRF_Page* page,
                                        const pdf_rect& rect) {
  if (!page) return nullptr;
  CRF_Annot* made = page->AddAnnot(subtype.c_str(), rect);
  if (!made) return nullptr;
  CCA_Annot* annot = dynamic_cast<CCA_Annot*>(made);
  // The page has already added the annotation by now, so it must be removed again or a failed call
  // would leave it behind.
  if (!annot) {
    page->RemoveAnnot(made);
    return nullptr;
  }
  pdf_datetime now;
  now.CurrentSystem();
  annot->SetCreationDate(now);
  annot->SetModifiedDate(now.ToPDFDateTimeString());
  return annot;
}

int CCA_Annot::IsCommentAnnot(CRF_Annot* annot) {
  if (!annot) return 0;
  vx_string type = annot->GetType();
  for (const char* name : kSubtypes)
    if (type == name) return 1;
  return 0;
}

// Ownership passes in every case: without a dictionary the array is destroyed here, so the caller
// must not use or free it after the call.
void CCA_Annot::SetQuadPoints(pdf_array* quads) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) {
    if (quads) quads->Destroy();
    return;
  }
  dict->SetAt("QuadPoints", quads);
}

void CCA_Annot::SetIT(const vx_string& intent) {
  if (pdf_dictionary* dict = GetAnnotDict()) dict->SetAtName("IT", intent);
}

void CCA_Annot::SetRD(const pdf_rect& rd) {
  if (pdf_dictionary* dict = GetAnnotDict()) dict->SetAtRect("RD", rd);
}

pdf_rect CCA_Annot::GetRD() const {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || !dict->KeyExist("RD")) return pdf_rect();
  return dict->GetRect("RD");
}

// RD is read at the time of the call, so SetRD has to come first; a later change of RD does not
// reach m_Matrix. A scale of 2.5 is kept as 1 and a zero stays 0.
void CCA_Annot::SetMatrix(const vx_matrix& m) {
  pdf_rect rd = GetRD();
  m_Matrix = vx_matrix(Sign(m.a), Sign(m.b), Sign(m.c), Sign(m.d), rd.right, rd.top);
}

void CCA_Annot::SetBlendModes(const vx_string& mode) {
  pdf_dictionary* dict = GetAnnotDict();
  CRF_Document* doc = GetDocument();
  if (!dict || !doc) return;
  CMKA_Appearance ap(dict, doc->GetPDFDocument());
  // The blend mode lives in the appearance stream's resources, so without a normal appearance the
  // call does nothing.
  pdf_stream* stream = ap.GetAP(CMKA_Appearance::MKA_AP_NORMAL, vx_string());
  if (!stream || !stream->GetDict()) return;
  pdf_dictionary* group = new pdf_dictionary;
  group->SetAtName("S", "Transparency");
  group->SetAtName("Type", "Group");
  stream->GetDict()->SetAt("Group", group);
  // TEGS is the name the content selects with its gs operator. Extending that entry rather than
  // replacing it keeps what is already in it, such as an opacity.
  pdf_dictionary* gs =
      TakeDict(TakeDict(TakeDict(stream->GetDict(), "Resources"), "ExtGState"), "TEGS");
  gs->SetAtName("Type", "ExtGState");
  gs->SetAtName("BM", mode);
}

int CCA_Annot::CountQuads(pdf_array* quads) {
  if (!quads) return 0;
  // An array of 20 numbers gives 2 quadrilaterals, and the last 4 numbers are ignored.
  int n = quads->GetCount() / 8;
  return n > kMaxQuads ? kMaxQuads : n;
}

// Corners are stored as x, y pairs, so corner 3 (k = 2) of quadrilateral 1 is read from positions
// 12 and 13. After a false return xs and ys may be partly filled and must not be used.
bool CCA_Annot::GetQuad(pdf_array* quads, int index, float xs[4], float ys[4]) {
  if (!quads || index < 0 || index >= CountQuads(quads)) return false;
  for (int k = 0; k < 4; k++) {
    xs[k] = quads->GetNumber(8 * index + 2 * k);
    ys[k] = quads->GetNumber(8 * index + 2 * k + 1);
    if (!isfinite(xs[k]) || !isfinite(ys[k]) || fabsf(xs[k]) > kMaxCoordinate ||
        fabsf(ys[k]) > kMaxCoordinate)
      return false;
  }
  return true;
}

int CCA_Annot::ResetAppearance() {
  pdf_dictionary* dict = GetAnnotDict();
  CRF_Document* doc = GetDocument();
  if (!dict || !doc || !doc->GetPDFDocument()) return 0;
  CMKA_Appearance::MKA_APPARAM param;
  param.bbox = GetRect();
  param.procSets.Add("PDF");
  param.extGStateName = "TEGS";
  float opacity = 1;
  if (dict->KeyExist("CA")) {
    // Clamped to 0 through 1: a CA of 1.5 becomes 1, -0.2 becomes 0, and a value that is not
    // finite counts as opaque.
    opacity = dict->GetNumber("CA");
    if (!isfinite(opacity)) opacity = 1;
    opacity = opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity);
  }
  param.opacity = opacity;

  unsigned int c = 0;
  GetColor(c);
  // Red sits in the lowest byte: 0x0000FF gives r = 1 and g = b = 0.
  float r = (c & 0xFF) / 255.0f, g = ((c >> 8) & 0xFF) / 255.0f, b = ((c >> 16) & 0xFF) / 255.0f;
  vx_string content;
  // This opening sets the stroke colour for the three line subtypes, which append to it. Highlight
  // and Caret start the string over with their own opening.
  content.Format("/%s gs %f %f %f RG\n", "TEGS", r, g, b);
  SetAPString(content);

  CMKA_Appearance ap(dict, doc->GetPDFDocument());
  ap.WriteAP(reinterpret_cast<const unsigned char*>(content.c_str()), content.GetLength(), &param,
             CMKA_Appearance::MKA_AP_NORMAL, vx_string());
  vx_string type = GetType();
  if (type == "Highlight") SetBlendModes("Multiply");
  // The same conditions as in SetAPString's caret branch, and they must stay the same: that
  // content selects CEGS, which is defined only in this block.
  if (type == "Caret" && !dict->KeyExist("Sy") && dict->KeyExist("RD") && dict->KeyExist("Rect")) {
    pdf_rect rect = GetRect();
    pdf_rect rd = GetRD();
    float w = rect.Width(), h = rect.Height();
    CMKA_Appearance caret(dict, doc->GetPDFDocument());
    caret.SetMatrix(m_Matrix);
    pdf_rect box;
    // For a 20 by 10 rectangle with 2 on each side of RD the box runs from (-2, -2) to (18, 8). A
    // matrix set with positive a and d and zero b and c moves it by (2, 2), back to (0, 0) through
    // (20, 10).
    box.left = -rd.left;
    box.bottom = -rd.bottom;
    box.right = w - rd.right;
    box.top = h - rd.top;
    caret.SetBBox(box);
    pdf_stream* stream = caret.GetAP(CMKA_Appearance::MKA_AP_NORMAL, vx_string());
    if (stream && stream->GetDict()) {
      pdf_dictionary* gs =
          TakeDict(TakeDict(TakeDict(stream->GetDict(), "Resources"), "ExtGState"), "CEGS");
      gs->SetAtName("BM", "Normal");
      gs->SetAtNumber("CA", opacity);
      gs->SetAtNumber("ca", opacity);
      gs->SetAtBoolean("AIS", FALSE);
      gs->SetAtName("Type", "ExtGState");
    }
  }
  ClearCachedAP();
  return 1;
}

int CCA_Annot::SetAPString(vx_string& content) {
  vx_string type = GetType();
  unsigned int c = 0;
  GetColor(c);
  float r = (c & 0xFF) / 255.0f, g = ((c >> 8) & 0xFF) / 255.0f, b = ((c >> 16) & 0xFF) / 255.0f;
  if (type == "Underline" || type == "Squiggly" || type == "StrikeOut")
    return GetAPFromQuadPoint(content);
  if (type == "Highlight") {
    content.Format("/%s gs %f %f %f rg \n", "TEGS", r, g, b);
    return GetAPFromQuadPoint(content);
  }
  if (type == "Caret") {
    pdf_dictionary* dict = GetAnnotDict();
    if (!dict || !dict->KeyExist("Rect") || !dict->KeyExist("RD") || dict->KeyExist("Sy")) return 0;
    pdf_rect rect = GetRect();
    float w = rect.Width(), h = rect.Height();
    // The caret is drawn from the origin, not at its page position. With w = 16 and h = 20 it goes
    // from (2, 5) up to (8, 16.5) and down to (14, 5), with a stroke of 1.
    content.Format("/%s gs \n %.3f %.3f %.3f RG %.4f w\n", "CEGS", r, g, b, h / 20);
    Append(content, "%.4f %.4f m\n", 0.125f * w, 0.25f * h);
    Append(content, "%.4f %.4f l\n", 0.5f * w, 0.825f * h);
    Append(content, "%.4f %.4f l\n S ", 0.875f * w, 0.25f * h);
    return 1;
  }
  return 0;
}

int CCA_Annot::GetAPFromQuadPoint(vx_string& content) {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_array* quads = dict ? dict->GetArray("QuadPoints") : nullptr;
  if (!quads) return 0;
  vx_string type = GetType();
  if (type == "Highlight") return GetAPFromQuadPoint_Highlight(content, quads);
  int n = CountQuads(quads);
  // The length is tested before each quadrilateral, so the content can pass the limit by one
  // quadrilateral's output.
  for (int i = 0; i < n && content.GetLength() < kMaxContentBytes; i++)
    GetAPFromQuadPoint(type, content, quads, i);
  return 1;
}

int CCA_Annot::GetAPFromQuadPoint_Highlight(vx_string& content, pdf_array* quads) {
  int n = CountQuads(quads), drawn = 0;
  for (int i = 0; i < n && content.GetLength() < kMaxContentBytes; i++) {
    float xs[4], ys[4];
    if (!GetQuad(quads, i, xs, ys)) continue;
    // Corners go 1, 2, 4, 3 because they are stored as an upper pair and a lower pair; the stored
    // order would cross itself like a bow tie. One f after the loop paints all the outlines in a
    // single operation.
    Append(content, "%.3f %.3f m ", xs[0], ys[0]);
    Append(content, "%.3f %.3f l ", xs[1], ys[1]);
    Append(content, "%.3f %.3f l ", xs[3], ys[3]);
    Append(content, "%.3f %.3f l ", xs[2], ys[2]);
    drawn++;
  }
  if (!drawn) return 0;
  content += "f\n";
  return 1;
}

int CCA_Annot::GetAPFromQuadPoint(const vx_string& subtype, vx_string& content, pdf_array* quads,
                                  unsigned int index) {
  float xs[4], ys[4];
  if (!GetQuad(quads, (int)index, xs, ys)) return 0;
  float w = StrokeWidth(xs, ys);
  // The strike runs between the midpoints of the left and right edges: 706 for text from 700 to
  // 712.
  if (subtype == "StrikeOut") {
    Append(content, "%.3f w %.3f %.3f m %.3f %.3f l S\n", w, (xs[0] + xs[2]) / 2,
           (ys[0] + ys[2]) / 2, (xs[1] + xs[3]) / 2, (ys[1] + ys[3]) / 2);
    return 1;
  }
  float px, py, ex, ey;
  UnderlineEnds(xs, ys, px, py, ex, ey);
  if (subtype == "Underline") {
    Append(content, "%.3f w %.3f %.3f m %.3f %.3f l S\n", w, px, py, ex, ey);
    return 1;
  }
  if (subtype == "Squiggly") {
    CreateSquigglyApStr(xs, ys, content);
    return 1;
  }
  return 0;
}

int CCA_Annot::CreateSquigglyApStr(const float* xs, const float* ys, vx_string& content) {
  float px, py, ex, ey;
  UnderlineEnds(xs, ys, px, py, ex, ey);
  float dx = (ex - px) * 0.125f, dy = (ey - py) * 0.125f;
  float len = sqrtf(dx * dx + dy * dy);
  // len is an eighth of the line, so lines up to about 0.008 long are left out. The negated test
  // also catches NaN, and the divisions below never see a zero.
  if (!(len > 0.001f)) return 0;
  float w = StrokeWidth(xs, ys);
  float ux = dx / len, uy = dy / len;
  float vx = w * ux, vy = w * uy;
  const float k = -4.371139e-8f;
  // k is so close to 0 that n is practically (-vy, vx) and c its opposite. On a level line with w
  // = 0.6 the zigzag starts 0.6 above, then goes to 1.2 along and 0.6 below, then 2.4 along and
  // 0.6 above.
  float nx = k * vx - vy, ny = vx + k * vy;  // counter-clockwise
  float cx = k * vx + vy, cy = k * vy - vx;  // clockwise
  Append(content, "%.3f w %.3f %.3f m ", w, px + nx, py + ny);
  // Steps of 2w along the line until the first vertex past its end; the
  // count is bounded by the run's length (and a ceiling for absurd runs).
  float run = sqrtf((ex - px) * (ex - px) + (ey - py) * (ey - py));
  // The extra step covers an exact fit: a run of 12 with w = 0.6 needs 11 steps to pass the end,
  // not 10.
  double steps = ceil(run / (2.0 * w)) + 1;
  int limit = steps > kMaxSquigglyVertices ? kMaxSquigglyVertices : (int)steps;
  int count = 0;
  float bx = px, by = py;
  for (int j = 1; j <= limit; j++) {
    bx += 2 * vx;
    by += 2 * vy;
    if (j & 1)
      Append(content, "%.3f %.3f l ", bx + cx, by + cy);
    else
      Append(content, "%.3f %.3f l ", bx + nx, by + ny);
    count++;
    // Near coordinates of 1e7 a float cannot register a step of 0.1, so this test may stay false;
    // limit then ends the loop.
    if ((bx - px) * ux + (by - py) * uy > run) break;
  }
  content += "S\n";
  return count;
}

/*
 * Reads and writes the entries of a callout annotation's dictionary and draws the callout from
 * them. The dictionary holds the state apart from the rotation, and getters parse it afresh, so a
 * setter's change shows at the next read. Boxes nest: Rect is the outer one, the RD insets lead to
 * the control rectangle, and the border width leads on to the text rectangle. The appearance
 * stream is drawn relative to Rect's lower left corner, so Rect, RD, CL and the colours must be in
 * place before it is built.
 */
#include "Signature/SG_ReviewGeometry.h"

#include <algorithm>
#include <cmath>

#include "framework/annot/rf_apgenerator.h"
#include "framework/annot/rf_markupannot.h"
#include "framework/document/rf_textpage.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_buffer.h"

namespace {

const float kTolerance = 0.0001f;

bool IsZero(float d) { return d > -kTolerance && d < kTolerance; }

// Red goes in the low byte: (1, 0.5, 0) gives 255, 127 and 0, packed as 0x007FFF.
unsigned Pack(float r, float g, float b) {
  // Truncated like the products they are; out-of-range components are held
  // to a byte so that one cannot spill into its neighbour.
  auto byte = [](float v) -> unsigned {
    float scaled = v * 255;
    // Written as a negation so that NaN, which fails every comparison, also becomes 0 and never
    // reaches the cast.
    if (!(scaled > 0)) return 0;
    if (scaled >= 255) return 255;
    return static_cast<unsigned>(scaled);
  };
  return byte(r) | byte(g) << 8 | byte(b) << 16;
}

float Red(unsigned c) { return static_cast<float>(c & 0xFF) / 255; }
float Green(unsigned c) { return static_cast<float>((c >> 8) & 0xFF) / 255; }
float Blue(unsigned c) { return static_cast<float>((c >> 16) & 0xFF) / 255; }

// Numbers in their shortest form ("1", "117.5"), as the rest of the
// page's content writes them.
vx_string N(float v) { return vx_string::FromFloat(v); }

// The operator decides the use: "RG" sets the stroke colour, "rg" the fill colour. 0x0000FF with
// "RG" writes "1 0 0 RG".
void ColourOp(vx_bytetext_buf& out, unsigned c, const char* op) {
  out << N(Red(c)) << " " << N(Green(c)) << " " << N(Blue(c)) << " " << op << "\n";
}

// The constructor takes left, right, bottom, top, not the left, bottom, right, top of a PDF array.
// Swapping the two orders compiles without complaint.
pdf_rect PointRect(const vx_gpoint& p) { return pdf_rect(p.x, p.x, p.y, p.y); }

pdf_rect Grow(pdf_rect r, float by) {
  r.left -= by;
  r.right += by;
  r.bottom -= by;
  r.top += by;
  return r;
}

// The open arrow at `s` pointing away from `p`; its content in `ap`.
pdf_rect Arrow(vx_string& ap, const vx_gpoint& s, const vx_gpoint& p, float size) {
  vx_vector dir(s.x - p.x, s.y - p.y);
  return CMKA_APGenerator::CreateLineEndingAP_OpenArrow(ap, s, dir, size);
}

}  // namespace

// Brings the angle into 0 to 359, as the minimum sizes compare it with 0, 90, 180 and 270: -90
// becomes 270 and 450 becomes 90.
CSG_ReviewGeometry::CSG_ReviewGeometry(pdf_dictionary* dict, int rotate)
    : m_pDict(dict), m_nRotate(((rotate % 360) + 360) % 360) {
  VX_ASSERT(m_pDict != nullptr);
}

// Callers judge the entry by the size of the result. A missing array gives an empty vector; an
// element that is not a number counts as 0 so that later ones keep their positions; one non-finite
// value rejects the whole array.
std::vector<float> CSG_ReviewGeometry::Numbers(const char* key) const {
  std::vector<float> out;
  pdf_array* array = m_pDict->GetArray(key);
  if (!array) return out;
  for (int i = 0; i < array->GetCount(); i++) {
    pdf_object* item = array->GetElementValue(i);
    float v = item && item->GetType() == PDFOBJ_NUMBER ? item->GetNumber() : 0.0f;
    if (!std::isfinite(v)) return std::vector<float>();
    out.push_back(v);
  }
  return out;
}

// ---- border and colours

int CSG_ReviewGeometry::GetBorderWidth(int& width) const {
  // The default is set before any return, so BorderWidth can ignore the result. 0 means that the
  // width was not stated, not that it is zero.
  width = 1;
  pdf_object* bs = m_pDict->GetElementValue("BS");
  int found = 0;
  // BS takes precedence over Border. A BS without W ends the search with the default and does not
  // fall back to Border.
  if (bs && bs->GetType() == PDFOBJ_DICTIONARY) {
    pdf_object* w = bs->GetDict()->GetElementValue("W");
    if (!w) return 0;
    found = w->GetInteger();
  } else {
    pdf_array* border = m_pDict->GetArray("Border");
    if (!border) return 0;
    found = border->GetInteger(2);
  }
  // Held to 0 to 12, the same range as in SetBorderWidth: 20 reads as 12 and -3 as 0.
  width = std::max(0, std::min(12, found));
  return 1;
}

int CSG_ReviewGeometry::BorderWidth() const {
  int width = 1;
  GetBorderWidth(width);
  return width;
}

void CSG_ReviewGeometry::SetBorderWidth(int width) {
  width = std::max(0, std::min(12, width));
  // BS is written even if the annotation had only Border, because GetBorderWidth looks there first
  // and would otherwise not depend on the new value alone.
  pdf_dictionary* bs = m_pDict->GetDict("BS");
  if (!bs) {
    bs = new pdf_dictionary;
    m_pDict->SetAt("BS", bs);
  }
  bs->SetAtInteger("W", width);
  pdf_array* border = m_pDict->GetArray("Border");
  // Border is kept in step only if present. Its third element is the width, so a short array is
  // padded with zeros before that slot is replaced.
  if (border) {
    while (border->GetCount() < 3) border->AddInteger(0);
    border->SetAt(2, new pdf_number(width));
  }
}

void CSG_ReviewGeometry::SetFillColor(unsigned colour) {
  pdf_array* c = new pdf_array;
  c->AddNumber(Red(colour));
  c->AddNumber(Green(colour));
  c->AddNumber(Blue(colour));
  m_pDict->SetAt("C", c);
}

int CSG_ReviewGeometry::GetFillColor(unsigned& colour) const {
  std::vector<float> c = Numbers("C");
  // The number of components selects the colour space: four for CMYK, three for RGB, one for grey.
  // Any other count, including a missing or empty array, returns 0 and leaves `colour` alone.
  if (c.size() == 4) {
    // Black is added to each ink and the sum capped at 1, so no channel goes negative. CMYK (0, 1,
    // 1, 0) gives RGB (1, 0, 0), packed as 0x0000FF.
    auto ink = [](float v, float k) { return 1 - std::min(1.0f, v + k); };
    colour = Pack(ink(c[0], c[3]), ink(c[1], c[3]), ink(c[2], c[3]));
  } else if (c.size() == 3) {
    colour = Pack(c[0], c[1], c[2]);
  } else if (c.size() == 1) {
    colour = Pack(c[0], c[0], c[0]);
  } else {
    return 0;
  }
  return 1;
}

void CSG_ReviewGeometry::RemoveFillColor() { m_pDict->RemoveAt("C"); }

// The border colour shares the DA string with the text colour; the last argument is 1 for the
// border and 0 for the text. The existing string is parsed and edited, not built anew.
void CSG_ReviewGeometry::SetBorderColor(unsigned colour) {
  CMKA_DefaultAppearance da(m_pDict->GetString("DA"));
  da.SetColor(colour, 2, 1);
  m_pDict->SetAtString("DA", da.GetText());
}

unsigned CSG_ReviewGeometry::GetBorderColor() const {
  CMKA_DefaultAppearance da(m_pDict->GetString("DA"));
  // Red, since the low byte is red; it stands when DA is empty or sets no border colour.
  unsigned colour = 0x0000FF;
  int type = 0;
  if (!da.GetText().IsEmpty() && da.HasColor(1)) da.GetColor(colour, type, 1);
  return colour;
}

void CSG_ReviewGeometry::SetTextColor(unsigned colour) {
  CMKA_DefaultAppearance da(m_pDict->GetString("DA"));
  da.SetColor(colour, 2, 0);
  m_pDict->SetAtString("DA", da.GetText());
}

unsigned CSG_ReviewGeometry::GetTextColor() const {
  CMKA_DefaultAppearance da(m_pDict->GetString("DA"));
  unsigned colour = 0;
  int type = 0;
  if (!da.GetText().IsEmpty() && da.HasColor(0)) da.GetColor(colour, type, 0);
  return colour;
}

// ---- rectangles

pdf_rect CSG_ReviewGeometry::GetRect() const {
  pdf_rect r = m_pDict->GetRect("Rect");
  r.Normalize();
  return r;
}

pdf_rect CSG_ReviewGeometry::GetRDRect() const {
  std::vector<float> rd = Numbers("RD");
  // Too few numbers mean no insets, so the control rectangle equals Rect. HasRDRect tells this
  // case from insets stored as zeros.
  if (rd.size() < 4) return pdf_rect();
  // Stored as left, bottom, right, top.
  return pdf_rect(rd[0], rd[2], rd[1], rd[3]);
}

int CSG_ReviewGeometry::HasRDRect() const { return Numbers("RD").size() >= 4 ? 1 : 0; }

void CSG_ReviewGeometry::SetRDRect(const pdf_rect& insets) {
  pdf_array* rd = new pdf_array;
  rd->AddNumber(insets.left);
  rd->AddNumber(insets.bottom);
  rd->AddNumber(insets.right);
  rd->AddNumber(insets.top);
  m_pDict->SetAt("RD", rd);
}

// Takes the insets and then the border off each side. With Rect 0 to 100 across, insets of 10 and
// a border of 1, the text runs from 11 to 89.
pdf_rect CSG_ReviewGeometry::GetTextRect() const {
  pdf_rect r = GetRect(), rd = GetRDRect();
  float bw = BW();
  pdf_rect t(r.left + rd.left + bw, r.right - rd.right - bw, r.bottom + rd.bottom + bw,
             r.top - rd.top - bw);
  // Insets wider than the box make the edges cross. They collapse to their midpoint, so 60 and 40
  // both become 50 and the width is never negative.
  if (t.left > t.right) t.left = t.right = (t.left + t.right) / 2;
  if (t.bottom > t.top) t.bottom = t.top = (t.bottom + t.top) / 2;
  return t;
}

// Keeps the border inside the result, unlike GetTextRect, and does not collapse crossed edges.
pdf_rect CSG_ReviewGeometry::GetControlRect() const {
  pdf_rect r = GetRect(), rd = GetRDRect();
  return pdf_rect(r.left + rd.left, r.right - rd.right, r.bottom + rd.bottom, r.top - rd.top);
}

pdf_rect CSG_ReviewGeometry::GetQuadRect() const {
  std::vector<float> q = Numbers("QuadRect");
  if (q.size() < 4) return pdf_rect();
  pdf_rect r(q[0], q[2], q[1], q[3]);
  r.Normalize();
  return r;
}

void CSG_ReviewGeometry::SetQuadRect(const pdf_rect& rect) { m_pDict->SetAtRect("QuadRect", rect); }

std::vector<float> CSG_ReviewGeometry::GetQuadPoints() const { return Numbers("QuadPoints"); }

void CSG_ReviewGeometry::SetQuadPoints(pdf_array* points) { m_pDict->SetAt("QuadPoints", points); }

// The extra 10 follows the rotation: it goes to the height when upright or upside down, and to the
// width at a quarter turn. With a border of 1 the minimum is 2 by 12 at 0 degrees and 12 by 2 at
// 90.
float CSG_ReviewGeometry::GetControlRectMinWidth() const {
  float bw = BW();
  if (m_nRotate == 0 || m_nRotate == 180) return 2 * bw;
  if (m_nRotate == 90 || m_nRotate == 270) return 2 * bw + 10;
  return 1;
}

float CSG_ReviewGeometry::GetControlRectMinHeight() const {
  float bw = BW();
  if (m_nRotate == 0 || m_nRotate == 180) return 2 * bw + 10;
  if (m_nRotate == 90 || m_nRotate == 270) return 2 * bw;
  return 1;
}

float CSG_ReviewGeometry::GetMinWidth() const { return 2 * BW() + GetControlRectMinWidth(); }

float CSG_ReviewGeometry::GetMinHeight() const { return 2 * BW() + GetControlRectMinHeight(); }

// Stores Rect, enlarging one that is too small. The stored Rect shows which corner stayed put, so
// it must be read before it is overwritten.
void CSG_ReviewGeometry::SetSmartRect(const pdf_rect& rect) {
  float w = rect.Width(), h = rect.Height();
  float minW = GetMinWidth(), minH = GetMinHeight();
  pdf_rect out = rect;
  if (!(w > minW && h > minH)) {
    pdf_rect cur = m_pDict->GetRect("Rect");
    // The lower left corner has not moved, so growth goes right and up. With left at 10, a width
    // of 3 and a minimum of 4, the right edge becomes 14. The next branch mirrors this for a fixed
    // upper right corner.
    if (IsZero(rect.left - cur.left) && IsZero(rect.bottom - cur.bottom)) {
      if (w < minW) out.right = out.left + minW;
      if (h < minH) out.top = out.bottom + minH;
    } else if (IsZero(rect.right - cur.right) && IsZero(rect.top - cur.top)) {
      if (w < minW) out.left = out.right - minW;
      if (h < minH) out.bottom = out.top - minH;
    } else {
      out.right = out.left + minW;
      out.top = out.bottom + minH;
    }
  }
  m_pDict->SetAtRect("Rect", out);
}

// ---- callout line

vx_gpoint CSG_ReviewGeometry::GetStartingPoint() const {
  std::vector<float> cl = Numbers("CL");
  return cl.size() >= 2 ? vx_gpoint(cl[0], cl[1]) : vx_gpoint();
}

// CL holds start, knee, end as six numbers or start, end as four, so the end point's index depends
// on the length. Other lengths give a default point.
vx_gpoint CSG_ReviewGeometry::GetEndingPoint() const {
  std::vector<float> cl = Numbers("CL");
  if (cl.size() == 6) return vx_gpoint(cl[4], cl[5]);
  if (cl.size() == 4) return vx_gpoint(cl[2], cl[3]);
  return vx_gpoint();
}

// A default point also comes back when there is no knee, so HasKneePoint must be asked to tell the
// two apart.
vx_gpoint CSG_ReviewGeometry::GetKneePoint() const {
  std::vector<float> cl = Numbers("CL");
  return cl.size() == 6 ? vx_gpoint(cl[2], cl[3]) : vx_gpoint();
}

int CSG_ReviewGeometry::HasKneePoint() const { return Numbers("CL").size() == 6 ? 1 : 0; }

void CSG_ReviewGeometry::SetCalloutPoints(const vx_gpoint& start, const vx_gpoint& knee,
                                          const vx_gpoint& end) {
  pdf_array* cl = new pdf_array;
  for (const vx_gpoint& p : {start, knee, end}) {
    cl->AddNumber(p.x);
    cl->AddNumber(p.y);
  }
  m_pDict->SetAt("CL", cl);
}

// Replacing CL with four numbers also removes a knee, since HasKneePoint goes by the array's
// length.
void CSG_ReviewGeometry::SetCalloutPoints(const vx_gpoint& start, const vx_gpoint& end) {
  pdf_array* cl = new pdf_array;
  for (const vx_gpoint& p : {start, end}) {
    cl->AddNumber(p.x);
    cl->AddNumber(p.y);
  }
  m_pDict->SetAt("CL", cl);
}

float CSG_ReviewGeometry::GetKneeLength() const {
  if (!HasKneePoint()) return 0;
  vx_gpoint k = GetKneePoint(), e = GetEndingPoint();
  return std::hypot(k.x - e.x, k.y - e.y);
}

float CSG_ReviewGeometry::GetDefaultKneeLength() const { return 2 * BW() + 10; }

// Puts `end` at the middle of one side of the box and `knee` a distance k straight out from it.
// Left and right are tried before bottom and top. For a box 100 to 200 by 100 to 140 and k 12, a
// start at (50, 300) gives knee (88, 120) and end (100, 120), though it also lies above the box.
void CSG_ReviewGeometry::CalculateKneePoint(const vx_gpoint& s, const pdf_rect& box,
                                            vx_gpoint& knee, vx_gpoint& end, float k) {
  float mx = (box.left + box.right) / 2, my = (box.bottom + box.top) / 2;
  if (s.x < box.left - k) {
    knee = vx_gpoint(box.left - k, my), end = vx_gpoint(box.left, my);
  } else if (s.x > box.right + k) {
    knee = vx_gpoint(box.right + k, my), end = vx_gpoint(box.right, my);
  } else if (s.y < box.bottom - k) {
    knee = vx_gpoint(mx, box.bottom - k), end = vx_gpoint(mx, box.bottom);
  } else if (s.y > box.top + k) {
    knee = vx_gpoint(mx, box.top + k), end = vx_gpoint(mx, box.top);
  } else if (s.x < mx) {
    knee = vx_gpoint(box.left - k, my), end = vx_gpoint(box.left, my);
  } else {
    knee = vx_gpoint(box.right + k, my), end = vx_gpoint(box.right, my);
  }
}

// Moves the rectangle onto the page at its own size where it fits: 580 to 640 on a page ending at
// 600 becomes 540 to 600. With `noMove`, or when either side exceeds the page, it is cut instead.
pdf_rect CSG_ReviewGeometry::ClipPageRect(pdf_rect page, pdf_rect r, int noMove) {
  r.Normalize();
  float w = r.Width(), h = r.Height();
  if (w > page.Width() || h > page.Height()) noMove = 1;
  if (noMove) {
    // Too large to move in: cut on every side it crosses.
    r.left = std::max(r.left, page.left);
    r.right = std::min(r.right, page.right);
    r.bottom = std::max(r.bottom, page.bottom);
    r.top = std::min(r.top, page.top);
    return r;
  }
  // One test per axis is enough, because the size is known to fit and a shift to one edge cannot
  // cross the opposite one.
  if (r.left < page.left) {
    r.left = page.left;
    r.right = page.left + w;
  } else if (r.right > page.right) {
    r.right = page.right;
    r.left = page.right - w;
  }
  if (r.top > page.top) {
    r.top = page.top;
    r.bottom = page.top - h;
  } else if (r.bottom < page.bottom) {
    r.bottom = page.bottom;
    r.top = page.bottom + h;
  }
  return r;
}

vx_gpoint CSG_ReviewGeometry::ClipPagePoint(const pdf_rect& page, const vx_gpoint& p) {
  vx_gpoint out = p;
  if (out.x < page.left)
    out.x = page.left;
  else if (out.x > page.right)
    out.x = page.right;
  if (out.y > page.top)
    out.y = page.top;
  else if (out.y < page.bottom)
    out.y = page.bottom;
  return out;
}

// Takes coordinates as they are, so a zero-size rectangle from PointRect still counts. An all-zero
// one would likewise pull in the page origin, so callers must leave out absent rectangles
// themselves.
pdf_rect CSG_ReviewGeometry::UnionPDFRect(const pdf_rect& a, const pdf_rect& b) {
  return pdf_rect(std::min(a.left, b.left), std::max(a.right, b.right),
                  std::min(a.bottom, b.bottom), std::max(a.top, b.top));
}

// Carries the callout line and insets through a transform. Rect is not written here; `oldRect` and
// `newRect` serve only to work out the insets.
void CSG_ReviewGeometry::AjustPosition(const vx_matrix& m, const pdf_rect& oldRect,
                                       const pdf_rect& newRect) {
  int knee = HasKneePoint();
  vx_gpoint s = GetStartingPoint(), e = GetEndingPoint(), k = GetKneePoint();
  m.TransformPoint(s);
  m.TransformPoint(e);
  m.TransformPoint(k);
  // NaN compares unequal, so it counts as a change of the linear part.
  bool identity = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
  // A pure move leaves the insets as they are. Otherwise the inner box is transformed and measured
  // against `newRect`: a left inset of 10 in a box at 0, scaled by 2 into a new box at 0, becomes
  // 20.
  if (!identity) {
    pdf_rect rd = GetRDRect();
    pdf_rect inner(oldRect.left + rd.left, oldRect.right - rd.right, oldRect.bottom + rd.bottom,
                   oldRect.top - rd.top);
    inner.Transform(m);
    SetRDRect(pdf_rect(inner.left - newRect.left, newRect.right - inner.right,
                       inner.bottom - newRect.bottom, newRect.top - inner.top));
  }
  if (knee)
    SetCalloutPoints(s, k, e);
  else
    SetCalloutPoints(s, e);
}

// ---- drawing

vx_string CSG_ReviewGeometry::GetReviewDecoratorAppearanceStream() const {
  const float bw = BW();
  const unsigned colour = GetBorderColor();
  const pdf_rect rect = GetRect();
  auto form = [&rect](vx_gpoint p) { return vx_gpoint(p.x - rect.left, p.y - rect.bottom); };
  vx_gpoint s = form(GetStartingPoint()), e = form(GetEndingPoint());
  // Without a knee it coincides with the end, so the arrow follows the straight line and the
  // second segment has no length.
  vx_gpoint k = HasKneePoint() ? form(GetKneePoint()) : e;

  vx_bytetext_buf out;
  std::vector<float> quads = GetQuadPoints();
  if (!quads.empty()) {
    out << "q\n";
    ColourOp(out, colour, "RG");
    out << N(bw) << " w\n";
    // Each quad takes eight numbers, and an incomplete group at the end is ignored: 20 numbers
    // draw two lines.
    for (size_t i = 0; i + 8 <= quads.size(); i += 8) {
      vx_gpoint p1 = form(vx_gpoint(quads[i], quads[i + 1]));
      vx_gpoint p2 = form(vx_gpoint(quads[i + 2], quads[i + 3]));
      vx_gpoint p3 = form(vx_gpoint(quads[i + 4], quads[i + 5]));
      vx_gpoint p4 = form(vx_gpoint(quads[i + 6], quads[i + 7]));
      // Points one and three are the left corners and two and four the right ones, in the order
      // CalcTextRectPointInfo writes, so this line runs through the middle of the quad.
      out << N((p1.x + p3.x) / 2) << " " << N((p1.y + p3.y) / 2) << " m\n";
      out << N((p2.x + p4.x) / 2) << " " << N((p2.y + p4.y) / 2) << " l S\n";
    }
    out << "Q\n";
  }

  out << "q\n";
  ColourOp(out, colour, "RG");
  out << N(bw) << " w\n";
  vx_string arrow;
  // The size must match the one in GetBBoxByTextRect, or the arrowhead could reach beyond the
  // computed box.
  Arrow(arrow, s, k, 6 * bw);
  out << arrow << "S\n";
  out << N(s.x) << " " << N(s.y) << " m\n";
  out << N(k.x) << " " << N(k.y) << " l\n";
  out << N(e.x) << " " << N(e.y) << " l S\n";
  out << "Q\n";

  pdf_rect t = GetTextRect();
  t = pdf_rect(t.left - rect.left, t.right - rect.left, t.bottom - rect.bottom,
               t.top - rect.bottom);
  // A stroke is centred on its path, so the path lies half a border outside the text rectangle.
  // With a border of 2 and text 50 wide, the path is 52 wide and the ink 54, ending exactly at the
  // text's edge.
  float h = bw / 2, w = t.Width() + bw, ht = t.Height() + bw;
  if (w > 1.5f * bw && ht > 1.5f * bw) {
    out << "q\n";
    ColourOp(out, colour, "RG");
    out << N(bw) << " w\n";
    out << N(t.left - h) << " " << N(t.bottom - h) << " " << N(w) << " " << N(ht) << " re S\n";
    out << "Q\n";
  } else {
    // When the text area is no more than half a border across either way, the frame is painted as
    // one solid block with the same outer edges.
    out << "q\n";
    ColourOp(out, colour, "rg");
    out << N(t.left - bw) << " " << N(t.bottom - bw) << " " << N(t.Width() + 2 * bw) << " "
        << N(t.Height() + 2 * bw) << " re f\n";
    out << "Q\n";
  }
  return out.GetString();
}

// Computes the Rect needed to enclose the text box with its border, the quads, the arrowhead and
// the knee. Nothing is written to the dictionary.
pdf_rect CSG_ReviewGeometry::GetBBoxByTextRect(const pdf_rect& text, int recomputeKnee) const {
  const float bw = BW();
  vx_gpoint s = GetStartingPoint();
  std::vector<float> cl = Numbers("CL");
  vx_gpoint p = cl.size() == 6 ? GetKneePoint() : (cl.size() == 4 ? GetEndingPoint() : vx_gpoint());
  if (recomputeKnee) {
    vx_gpoint end;
    // The stored knee length is reused, so the knee keeps its distance from the new box. `end` is
    // not needed, as it lies on the edge of `text`, which is already covered.
    CalculateKneePoint(s, text, p, end, GetKneeLength());
  }
  vx_string ap;
  pdf_rect a = Arrow(ap, s, p, 6 * bw);
  if (a.IsEmpty()) a = PointRect(s);
  pdf_rect b = Grow(text, bw);
  pdf_rect quad = GetQuadRect();
  // An absent QuadRect comes back empty and must be skipped, or the union would stretch to the
  // origin.
  if (!quad.IsEmpty()) b = UnionPDFRect(b, quad);
  b = UnionPDFRect(b, Grow(a, bw));
  b = UnionPDFRect(b, Grow(PointRect(p), bw));
  return b;
}

// Adds each piece to `box`, which may already hold earlier results and must start as all zeros.
// `outline` and `quadPoints` are optional and may be null.
void CSG_ReviewGeometry::CalcTextRectPointInfo(const vx_array_tmpl<tag_RectPointInfo>& pieces,
                                               pdf_rect& box, vx_array_tmpl<vx_gpoint>* outline,
                                               pdf_array* quadPoints) {
  for (int i = 0; i < pieces.GetSize(); i++) {
    const tag_RectPointInfo& piece = pieces[i];
    const vx_gpoint& p1 = piece.m_LeftBottom;
    const vx_gpoint& p2 = piece.m_RightBottom;
    const vx_gpoint& p3 = piece.m_RightTop;
    const vx_gpoint& p4 = piece.m_LeftTop;
    pdf_rect corners(p1.x, p1.x, p1.y, p1.y);
    // The extremes of all four corners are taken because in rotated text the one called left
    // bottom need not be the lowest or leftmost.
    for (const vx_gpoint* p : {&p2, &p3, &p4}) corners = UnionPDFRect(corners, PointRect(*p));
    // A box still all zeros is "nothing yet", not the page origin.
    if (box.left == 0 && box.right == 0 && box.bottom == 0 && box.top == 0)
      box = corners;
    else
      box.Union(corners);
    // Two points per piece, the middles of its left and right edges, so consecutive pairs form one
    // line each.
    if (outline) {
      outline->Add(vx_gpoint((p1.x + p4.x) / 2, (p1.y + p4.y) / 2));
      outline->Add(vx_gpoint((p2.x + p3.x) / 2, (p2.y + p3.y) / 2));
    }
    if (quadPoints) {
      // The order is top left, top right, bottom left, bottom right.
      // GetReviewDecoratorAppearanceStream pairs the points by position, so changing it here would
      // skew the drawn lines.
      for (const vx_gpoint* p : {&p4, &p3, &p1, &p2}) {
        quadPoints->AddNumber(p->x);
        quadPoints->AddNumber(p->y);
      }
    }
  }
}

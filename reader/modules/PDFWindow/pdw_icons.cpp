// The 22 standard icons as vertex lists computed from the rectangle they
// fill, written as stream text or painted on a device from one list so a
// preview and its saved appearance always match.
#include <cmath>
#include <vector>

#include "PDFWindow/pdw_utils.h"

#include "vx/vx_buffer.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// Control-point distance for a quarter circle of radius 1, that is 4/3 * (sqrt(2) - 1).
const float kBezier = 0.5522848f;

// Vertices given as fractions of the rectangle: x = L + u*W, y = B + v*H.
class Shape {
 public:
  explicit Shape(const pdf_rect& r)
      : l_(r.left), b_(r.bottom), w_(r.right - r.left), h_(r.top - r.bottom) {}
  // With left 100 and width 40, u = 0.25 gives 110. Values outside 0 to 1 would land outside the
  // rectangle.
  float X(float u) const { return l_ + u * w_; }
  float Y(float v) const { return b_ + v * h_; }
  void M(float u, float v) { Abs(X(u), Y(v), CPDW_PathData::MOVETO); }
  void L(float u, float v) { Abs(X(u), Y(v), CPDW_PathData::LINETO); }
  // A curve takes three consecutive BEZIERTO entries: two control points, then the end point.
  // Their order and grouping must be kept.
  void C(float u1, float v1, float u2, float v2, float u3, float v3) {
    Abs(X(u1), Y(v1), CPDW_PathData::BEZIERTO);
    Abs(X(u2), Y(v2), CPDW_PathData::BEZIERTO);
    Abs(X(u3), Y(v3), CPDW_PathData::BEZIERTO);
  }
  // A curve that runs straight from the current point to (u, v).
  void CL(float u, float v) {
    // Turns the last stored point back into fractions, so a point must already exist and the
    // rectangle needs a width and height other than zero.
    const float u0 = (pts_.back().x - l_) / w_, v0 = (pts_.back().y - b_) / h_;
    // Control points at one and two thirds of the way keep the curve straight. From (0.9, 0.85) to
    // (0.85, 0.9) they are about (0.883, 0.867) and (0.867, 0.883).
    C(u0 + (u - u0) / 3, v0 + (v - v0) / 3, u0 + 2 * (u - u0) / 3, v0 + 2 * (v - v0) / 3, u, v);
  }
  // Takes final coordinates, not fractions; the other drawing methods end up here.
  void Abs(float x, float y, int kind) { pts_.push_back(CPDW_PathData(x, y, kind)); }
  // Whole ellipse from its leftmost point through the top, right and bottom.
  void Ellipse(float cu, float cv, float ru, float rv) {
    // The radii scale separately with width and height, so equal fractions give a circle only in a
    // square.
    const float cx = X(cu), cy = Y(cv), rx = ru * w_, ry = rv * h_;
    Abs(cx - rx, cy, CPDW_PathData::MOVETO);
    // The first two arguments are ignored by Quarter: each curve starts where the previous one
    // ended.
    Quarter(cx - rx, cy, cx - rx, cy + kBezier * ry, cx - kBezier * rx, cy + ry, cx, cy + ry);
    Quarter(0, 0, cx + kBezier * rx, cy + ry, cx + rx, cy + kBezier * ry, cx + rx, cy);
    Quarter(0, 0, cx + rx, cy - kBezier * ry, cx + kBezier * rx, cy - ry, cx, cy - ry);
    Quarter(0, 0, cx - kBezier * rx, cy - ry, cx - rx, cy - kBezier * ry, cx - rx, cy);
  }
  // Arc of an ellipse from angle a0 to a1 (degrees) in n curves, without a
  // move-to: it continues from the current point.
  void Arc(float cu, float cv, float ru, float rv, float a0, float a1, int n) {
    const float cx = X(cu), cy = Y(cv), rx = ru * w_, ry = rv * h_;
    // The step keeps its sign, so a1 below a0 runs clockwise without a special case. n must not be
    // 0.
    const float step = (a1 - a0) / n * 3.14159265f / 180.0f;
    // Control-point distance for one step, negative for clockwise arcs. From 90 to 0 degrees in
    // one curve, t is 4/3 * tan(-22.5 degrees), about -0.5523, the size of kBezier.
    const float t = 4.0f / 3.0f * std::tan(step / 4);
    float a = a0 * 3.14159265f / 180.0f;
    for (int i = 0; i < n; ++i, a += step) {
      const float c0 = std::cos(a), s0 = std::sin(a);
      const float c1 = std::cos(a + step), s1 = std::sin(a + step);
      // The first control point lies along the tangent at the start angle, the second along the
      // tangent at the end angle. The start itself is not stored, so the current point must
      // already lie there.
      Abs(cx + rx * (c0 - t * s0), cy + ry * (s0 + t * c0), CPDW_PathData::BEZIERTO);
      Abs(cx + rx * (c1 + t * s1), cy + ry * (s1 - t * c1), CPDW_PathData::BEZIERTO);
      Abs(cx + rx * c1, cy + ry * s1, CPDW_PathData::BEZIERTO);
    }
  }
  // Does not close the outline: a caller that wants the last edge stroked repeats the first point.
  // Two points give a single line, and at least one pair is required.
  void Polygon(std::initializer_list<float> uv) {
    const float* p = uv.begin();
    M(p[0], p[1]);
    for (size_t i = 2; i + 1 < uv.size(); i += 2) L(p[i], p[i + 1]);
  }
  // Fills only the output that the form asks for and leaves the other untouched, so callers pass a
  // dummy for it.
  void Emit(vx_string& text, vx_path& path, PDW_PATH_TYPE form) const {
    if (form == PDWPT_APPSTREAM) {
      text = CPDW_Utils::GetAppStreamFromArray(pts_.data(), static_cast<int>(pts_.size()));
    } else {
      CPDW_Utils::GetPathDataFromArray(path, pts_.data(), static_cast<int>(pts_.size()));
    }
  }

 private:
  // The two unnamed parameters have no effect.
  void Quarter(float, float, float x1, float y1, float x2, float y2, float x3, float y3) {
    Abs(x1, y1, CPDW_PathData::BEZIERTO);
    Abs(x2, y2, CPDW_PathData::BEZIERTO);
    Abs(x3, y3, CPDW_PathData::BEZIERTO);
  }
  float l_, b_, w_, h_;
  std::vector<CPDW_PathData> pts_;
};

// Both circles run in the same direction, so the hole appears only under the even-odd rule; the
// nonzero rule would fill the whole disc.
void Ring(Shape& s) {
  s.Ellipse(0.5f, 0.5f, 13.0f / 30, 13.0f / 30);
  s.Ellipse(0.5f, 0.5f, 0.3f, 0.3f);
}

typedef void (*Builder)(vx_string&, vx_path&, const pdf_rect&, PDW_PATH_TYPE);

Builder BuilderOf(int type) {
  // The position in this table is the icon number: 0 is Checkmark, 12 is Star, 21 is Checkmark2.
  // Reordering would change the picture behind every number in use. Arcs is not listed, so it has
  // no number.
  static const Builder kBuilders[22] = {
      CPDW_Utils::GetGraphics_Checkmark,   CPDW_Utils::GetGraphics_Circle,
      CPDW_Utils::GetGraphics_Comment,     CPDW_Utils::GetGraphics_Cross,
      CPDW_Utils::GetGraphics_Help,        CPDW_Utils::GetGraphics_InsertText,
      CPDW_Utils::GetGraphics_Key,         CPDW_Utils::GetGraphics_NewParagraph,
      CPDW_Utils::GetGraphics_TextNote,    CPDW_Utils::GetGraphics_Paragraph,
      CPDW_Utils::GetGraphics_RightArrow,  CPDW_Utils::GetGraphics_RightPointer,
      CPDW_Utils::GetGraphics_Star,        CPDW_Utils::GetGraphics_UpArrow,
      CPDW_Utils::GetGraphics_UpLeftArrow, CPDW_Utils::GetGraphics_Graph,
      CPDW_Utils::GetGraphics_Paperclip,   CPDW_Utils::GetGraphics_Attachment,
      CPDW_Utils::GetGraphics_Tag,         CPDW_Utils::GetGraphics_Bands,
      CPDW_Utils::GetGraphics_Forbid,      CPDW_Utils::GetGraphics_Checkmark2};
  // The bound must follow the table size; a number outside it gives null, which both callers test.
  return type >= 0 && type < 22 ? kBuilders[type] : nullptr;
}

}  // namespace

void CPDW_Utils::GetGraphics_Checkmark(vx_string& text, vx_path& path, const pdf_rect& rect,
                                       PDW_PATH_TYPE form) {
  Shape s(rect);
  // Runs from the left tip down to the corner at (0.4, 0.2), up to the right tip, then back along
  // the upper edge. It stops at (0.15, 0.6), and filling closes the short left end.
  s.M(0.1f, 0.55f);
  s.C(0.2f, 0.45f, 0.3f, 0.3f, 0.4f, 0.2f);
  s.C(0.55f, 0.45f, 0.7f, 0.65f, 0.9f, 0.85f);
  s.CL(0.85f, 0.9f);
  s.C(0.7f, 0.75f, 0.55f, 0.55f, 0.4f, 0.35f);
  s.C(0.3f, 0.45f, 0.22f, 0.55f, 0.15f, 0.6f);
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Circle(vx_string& text, vx_path& path, const pdf_rect& rect,
                                    PDW_PATH_TYPE form) {
  Shape s(rect);
  // The ring alone; Forbid adds a bar to the same ring.
  Ring(s);
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Comment(vx_string& text, vx_path& path, const pdf_rect& rect,
                                     PDW_PATH_TYPE form) {
  Shape s(rect);
  s.M(0.2f, 0.9f);
  s.L(0.8f, 0.9f);
  // Each side ends where the next corner arc begins: this arc around (0.8, 0.8) starts at (0.8,
  // 0.9) and ends at (0.9, 0.8). Moving a side means moving its arcs too.
  s.Arc(0.8f, 0.8f, 0.1f, 0.1f, 90, 0, 1);
  s.L(0.9f, 0.4f);
  s.Arc(0.8f, 0.4f, 0.1f, 0.1f, 0, -90, 1);
  s.L(0.35f, 0.3f);
  // The tail leaves the lower edge at 0.35, reaches its tip at (0.12, 0.1) and rejoins the edge at
  // 0.25.
  s.C(0.3f, 0.22f, 0.22f, 0.14f, 0.12f, 0.1f);
  s.C(0.2f, 0.16f, 0.24f, 0.24f, 0.25f, 0.3f);
  s.L(0.2f, 0.3f);
  s.Arc(0.2f, 0.4f, 0.1f, 0.1f, 270, 180, 1);
  s.L(0.1f, 0.8f);
  s.Arc(0.2f, 0.8f, 0.1f, 0.1f, 180, 90, 1);
  // The three text lines are two-point paths without area, so they rely on the stroke to be seen.
  s.Polygon({0.2f, 0.75f, 0.8f, 0.75f});
  s.Polygon({0.2f, 0.6f, 0.8f, 0.6f});
  s.Polygon({0.2f, 0.45f, 0.6f, 0.45f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Cross(vx_string& text, vx_path& path, const pdf_rect& rect,
                                   PDW_PATH_TYPE form) {
  Shape s(rect);
  // Twelve corners and the first one again. The inner corners lie 0.1 from the centre, which sets
  // the thickness of the arms.
  s.Polygon({0.5f, 0.6f, 0.8f, 0.9f, 0.9f, 0.8f, 0.6f, 0.5f, 0.9f, 0.2f, 0.8f, 0.1f, 0.5f,
             0.4f, 0.2f, 0.1f, 0.1f, 0.2f, 0.4f, 0.5f, 0.1f, 0.8f, 0.2f, 0.9f, 0.5f, 0.6f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Help(vx_string& text, vx_path& path, const pdf_rect& rect,
                                  PDW_PATH_TYPE form) {
  Shape s(rect);
  // The hook and the dot lie inside this disc, so the even-odd rule cuts them out of it as holes.
  s.Ellipse(0.5f, 0.5f, 0.45f, 0.45f);
  // The hook of the question mark, its outer edge then its inner edge.
  s.M(0.3f, 0.62f);
  // Starts at angle 180, which is the point (0.3, 0.62) just moved to, and passes over the top to
  // -40 degrees.
  s.Arc(0.5f, 0.62f, 0.2f, 0.2f, 180, -40, 4);
  s.C(0.6f, 0.5f, 0.55f, 0.45f, 0.55f, 0.38f);
  s.L(0.55f, 0.33f);
  s.L(0.45f, 0.33f);
  // The end point is the inner arc's start at -40 degrees: 0.5 + 0.1 * cos 40 = 0.5766 and 0.62 -
  // 0.1 * sin 40 = 0.5557. Changing the inner radius or angle means recomputing both.
  s.C(0.45f, 0.42f, 0.5f, 0.5f, 0.5766f, 0.5557f);
  s.Arc(0.5f, 0.62f, 0.1f, 0.1f, -40, 180, 4);
  s.Ellipse(0.5f, 0.21f, 0.06f, 0.06f);
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_InsertText(vx_string& text, vx_path& path, const pdf_rect& rect,
                                        PDW_PATH_TYPE form) {
  Shape s(rect);
  // A triangle with its apex at about 0.867 of the height; repeating the first corner draws the
  // base.
  s.Polygon({0.1f, 0.1f, 0.5f, 1 - 2.0f / 15, 0.9f, 0.1f, 0.1f, 0.1f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Key(vx_string& text, vx_path& path, const pdf_rect& rect,
                                 PDW_PATH_TYPE form) {
  Shape s(rect);
  // The round bow comes first, then the shank with its teeth, then a small triangle.
  s.Ellipse(0.3f, 0.7f, 0.2f, 0.2f);
  // The first and last corners lie about 0.2025 from the bow's centre, just beyond its radius of
  // 0.2. A deeper overlap would be cut out by the even-odd rule.
  s.Polygon({0.47f, 0.59f, 0.93f, 0.13f, 0.87f, 0.07f, 0.78f, 0.16f, 0.72f, 0.1f,  0.66f,
             0.16f, 0.72f, 0.22f, 0.66f, 0.28f, 0.6f,  0.22f, 0.56f, 0.26f, 0.41f, 0.53f});
  // Lies wholly inside the bow and so becomes its hole.
  s.Polygon({0.22f, 0.75f, 0.32f, 0.75f, 0.27f, 0.83f, 0.22f, 0.75f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_NewParagraph(vx_string& text, vx_path& path, const pdf_rect& rect,
                                          PDW_PATH_TYPE form) {
  Shape s(rect);
  s.Polygon({0.5f, 0.9f, 0.75f, 0.6f, 0.25f, 0.6f, 0.5f, 0.9f});
  // Left stem, diagonal and right stem of an N in one outline, under the arrowhead drawn above.
  s.Polygon({0.1f,  0.1f, 0.1f,  0.5f, 0.17f, 0.5f, 0.38f, 0.22f, 0.38f, 0.5f,
             0.45f, 0.5f, 0.45f, 0.1f, 0.38f, 0.1f, 0.17f, 0.38f, 0.17f, 0.1f});
  // The outer edge of a P; its bowl is one curve from the top edge back to 0.3.
  s.M(0.55f, 0.1f);
  s.L(0.55f, 0.5f);
  s.L(0.75f, 0.5f);
  s.C(0.85f, 0.5f, 0.85f, 0.3f, 0.75f, 0.3f);
  s.L(0.62f, 0.3f);
  s.L(0.62f, 0.1f);
  s.L(0.55f, 0.1f);
  // Inside the outline of the P, so under the even-odd rule it is the letter's opening.
  s.Polygon({0.62f, 0.36f, 0.62f, 0.44f, 0.72f, 0.44f, 0.72f, 0.36f, 0.62f, 0.36f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_TextNote(vx_string& text, vx_path& path, const pdf_rect& rect,
                                      PDW_PATH_TYPE form) {
  Shape s(rect);
  // A page whose lower right corner is cut from (0.85, 0.3) to (0.65, 0.1).
  s.Polygon(
      {0.5f, 0.9f, 0.85f, 0.9f, 0.85f, 0.3f, 0.65f, 0.1f, 0.15f, 0.1f, 0.15f, 0.9f, 0.5f, 0.9f});
  // The folded corner lies on the page side of the cut, so the even-odd rule leaves it unfilled
  // and it stands out from the page.
  s.Polygon({0.85f, 0.3f, 0.65f, 0.3f, 0.65f, 0.1f, 0.85f, 0.3f});
  s.Polygon({0.25f, 0.7f, 0.75f, 0.7f});
  s.Polygon({0.25f, 0.55f, 0.75f, 0.55f});
  s.Polygon({0.25f, 0.4f, 0.55f, 0.4f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Paragraph(vx_string& text, vx_path& path, const pdf_rect& rect,
                                       PDW_PATH_TYPE form) {
  Shape s(rect);
  s.M(0.45f, 0.9f);
  // The control points lie at 0.2, but the curve reaches only 0.2625: a quarter of 0.45 plus three
  // quarters of 0.2.
  s.C(0.2f, 0.9f, 0.2f, 0.5f, 0.45f, 0.5f);
  s.L(0.45f, 0.1f);
  s.L(0.55f, 0.1f);
  // From here the outline goes over a bridge at 0.85 and down again, leaving the gap between the
  // two stems open at the bottom.
  s.L(0.55f, 0.85f);
  s.L(0.65f, 0.85f);
  s.L(0.65f, 0.1f);
  s.L(0.75f, 0.1f);
  s.L(0.75f, 0.9f);
  s.L(0.45f, 0.9f);
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_RightArrow(vx_string& text, vx_path& path, const pdf_rect& rect,
                                        PDW_PATH_TYPE form) {
  Shape s(rect);
  // Mirrored about 0.5: the shaft spans 0.46 to 0.54, and each barb at 0.23 or 0.77 has its
  // partner, so the two halves have to be changed together.
  s.Polygon({0.1f,  0.46f, 0.76f, 0.46f, 0.58f, 0.28f, 0.63f, 0.23f, 0.9f, 0.5f,
             0.63f, 0.77f, 0.58f, 0.72f, 0.76f, 0.54f, 0.1f,  0.54f, 0.1f, 0.46f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_RightPointer(vx_string& text, vx_path& path, const pdf_rect& rect,
                                          PDW_PATH_TYPE form) {
  Shape s(rect);
  // The third point, at 4/15 of the width, is a notch that makes the back edge concave.
  s.Polygon({1 - 1.0f / 30, 0.5f, 1.0f / 30, 1.0f / 6, 4.0f / 15, 0.5f, 1.0f / 30, 1 - 1.0f / 6,
             1 - 1.0f / 30, 0.5f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Star(vx_string& text, vx_path& path, const pdf_rect& rect,
                                  PDW_PATH_TYPE form) {
  Shape s(rect);
  // Radii from the height alone keep the star regular in a wide rectangle.
  const float h = rect.top - rect.bottom;
  // The centre uses the real width, so the star sits in the middle of a wide rectangle.
  const float cx = rect.left + (rect.right - rect.left) / 2, cy = rect.bottom + h / 2;
  // 1.809017 is 1 + cos 36 degrees, the height of a five-pointed star with outer radius 1, so the
  // star is 0.7 of the height tall. For a height of 100, r1 is about 38.7 and r2 about 21.3.
  const float r1 = 0.7f * h / 1.809017f, r2 = 0.55f * r1;
  // Eleven points for ten corners: step 10 wraps to the first angle and, being even, to the outer
  // radius, which closes the outline.
  for (int i = 0; i <= 10; ++i) {
    // Starting at 18 degrees puts the outer point of step 2 at 90, straight up.
    const float a = (18.0f + 36.0f * (i % 10)) * 3.14159265f / 180.0f;
    const float r = (i % 2) ? r2 : r1;
    s.Abs(cx + r * std::cos(a), cy + r * std::sin(a),
          i == 0 ? CPDW_PathData::MOVETO : CPDW_PathData::LINETO);
  }
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_UpArrow(vx_string& text, vx_path& path, const pdf_rect& rect,
                                     PDW_PATH_TYPE form) {
  Shape s(rect);
  // The head's base lies 0.6 W below the top, whatever the height.
  const float w = rect.right - rect.left, t = rect.top;
  const float cx = rect.left + w / 2, h = rect.top - rect.bottom;
  // In a rectangle 20 wide and 40 high the base is 12 below the top, while the tip, placed by the
  // height, is about 2.7 below it.
  const float base = t - 0.6f * w;
  s.Abs(cx, t - h / 15, CPDW_PathData::MOVETO);
  s.Abs(rect.right - w / 10, base, CPDW_PathData::LINETO);
  // The shaft is a fifth of the width, from 0.4 to 0.6, and ends h / 15 above the bottom.
  s.Abs(s.X(0.6f), base, CPDW_PathData::LINETO);
  s.Abs(s.X(0.6f), rect.bottom + h / 15, CPDW_PathData::LINETO);
  s.Abs(s.X(0.4f), rect.bottom + h / 15, CPDW_PathData::LINETO);
  s.Abs(s.X(0.4f), base, CPDW_PathData::LINETO);
  s.Abs(rect.left + w / 10, base, CPDW_PathData::LINETO);
  s.Abs(cx, t - h / 15, CPDW_PathData::LINETO);
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_UpLeftArrow(vx_string& text, vx_path& path, const pdf_rect& rect,
                                         PDW_PATH_TYPE form) {
  Shape s(rect);
  // The tip is the corner at (0.1, 0.9). Both edges leaving it are 0.45 long, which keeps the head
  // symmetric about the diagonal.
  s.Polygon({0.1f, 0.9f, 0.1f, 0.45f, 0.26f, 0.61f, 0.83f, 0.06f, 0.94f, 0.17f, 0.39f, 0.74f, 0.55f,
             0.9f, 0.1f, 0.9f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Graph(vx_string& text, vx_path& path, const pdf_rect& rect,
                                   PDW_PATH_TYPE form) {
  Shape s(rect);
  const float heights[4] = {0.4f, 0.7f, 0.55f, 0.85f};
  for (int i = 0; i < 4; ++i) {
    // Bars are 0.15 wide at a step of 0.2, leaving gaps of 0.05; the last one runs from 0.7 to
    // 0.85.
    const float l = 0.1f + 0.2f * i, r = l + 0.15f, t = heights[i];
    s.Polygon({l, 0.1f, r, 0.1f, r, t, l, t, l, 0.1f});
  }
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Paperclip(vx_string& text, vx_path& path, const pdf_rect& rect,
                                       PDW_PATH_TYPE form) {
  Shape s(rect);
  // Two nested loops with straight sides, then the clip's inner tongue.
  const float loops[2][4] = {{0.3f, 0.7f, 0.1f, 0.9f}, {0.38f, 0.62f, 0.2f, 0.8f}};
  // Each row holds left, right, bottom and top. The area between the two loops is the wire, since
  // the even-odd rule leaves the inside of the inner loop empty.
  for (const auto& o : loops) {
    // Half the loop's width is the radius of its round ends, 0.2 for the outer loop and 0.12 for
    // the inner, so the straight sides stop that far from top and bottom.
    const float r = (o[1] - o[0]) / 2, c = (o[0] + o[1]) / 2;
    s.M(o[0], o[2] + r);
    s.L(o[0], o[3] - r);
    s.Arc(c, o[3] - r, r, r, 180, 0, 2);
    s.L(o[1], o[2] + r);
    // Ends at the point the loop started from, so no closing line is needed.
    s.Arc(c, o[2] + r, r, r, 0, -180, 2);
  }
  s.Polygon({0.46f, 0.35f, 0.46f, 0.7f, 0.54f, 0.7f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Attachment(vx_string& text, vx_path& path, const pdf_rect& rect,
                                        PDW_PATH_TYPE form) {
  Shape s(rect);
  s.Polygon({0.35f, 0.9f, 0.65f, 0.9f, 0.6f, 0.72f, 0.4f, 0.72f, 0.35f, 0.9f});
  s.Polygon({0.43f, 0.72f, 0.57f, 0.72f, 0.57f, 0.52f, 0.43f, 0.52f});
  // The parts meet at its edges: the neck ends at its top, 0.46 + 0.06 = 0.52, and the needle
  // starts at its bottom, 0.4.
  s.Ellipse(0.5f, 0.46f, 0.25f, 0.06f);
  // A plain line, visible only through the stroke.
  s.Polygon({0.5f, 0.4f, 0.5f, 0.05f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Tag(vx_string& text, vx_path& path, const pdf_rect& rect,
                                 PDW_PATH_TYPE form) {
  Shape s(rect);
  // Five corners with a point on the left side; the three lines inside have no area and need the
  // stroke.
  s.Polygon({0.4f, 0.9f, 0.1f, 0.5f, 0.3f, 0.1f, 0.9f, 0.1f, 0.9f, 0.9f, 0.4f, 0.9f});
  s.Polygon({0.4f, 0.7f, 0.8f, 0.7f});
  s.Polygon({0.4f, 0.5f, 0.8f, 0.5f});
  s.Polygon({0.4f, 0.3f, 0.8f, 0.3f});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Bands(vx_string& text, vx_path& path, const pdf_rect& rect,
                                   PDW_PATH_TYPE form) {
  Shape s(rect);
  s.Polygon({0.1f, 0.92f, 0.9f, 0.92f, 0.9f, 0.95f, 0.1f, 0.95f, 0.1f, 0.92f});
  for (int i = 0; i < 3; ++i) {
    // The tops are 0.88, 0.61 and 0.34 and the straight lower edges 0.76, 0.49 and 0.22. Each band
    // sags 0.1 further in the middle, to 0.66 for the first, which leaves 0.05 above the next one.
    const float t = 0.88f - 0.27f * i, b = t - 0.12f;
    s.M(0.1f, t);
    s.L(0.9f, t);
    s.L(0.9f, b);
    // Two mirrored curves form the sagging lower edge, meeting at its lowest point in the middle.
    s.C(0.75f, b, 0.6f, b - 0.04f, 0.5f, b - 0.1f);
    s.C(0.4f, b - 0.04f, 0.25f, b, 0.1f, b);
    s.L(0.1f, t);
  }
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Forbid(vx_string& text, vx_path& path, const pdf_rect& rect,
                                    PDW_PATH_TYPE form) {
  Shape s(rect);
  Ring(s);
  // A diagonal bar from upper left to lower right. In a square its corners lie about 0.427 from
  // the centre, just within the outer circle's 0.433.
  s.Polygon({1.0f / 6, 23.0f / 30, 23.0f / 30, 1.0f / 6, 5.0f / 6, 7.0f / 30, 7.0f / 30, 5.0f / 6,
             1.0f / 6, 23.0f / 30});
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Checkmark2(vx_string& text, vx_path& path, const pdf_rect& rect,
                                        PDW_PATH_TYPE form) {
  Shape s(rect);
  s.M(0.25f, 0.5f);
  const float to[8][2] = {{0.35f, 0.38f}, {0.42f, 0.3f}, {0.6f, 0.55f},  {0.75f, 0.72f},
                          {0.72f, 0.75f}, {0.58f, 0.6f}, {0.43f, 0.37f}, {0.28f, 0.53f}};
  // Each edge is a straight curve starting at the previous point, so the order of the table is the
  // outline. It ends at (0.28, 0.53), and filling closes the last short side.
  for (const auto& p : to) s.CL(p[0], p[1]);
  s.Emit(text, path, form);
}

void CPDW_Utils::GetGraphics_Arcs(vx_string& text, vx_path& path, const pdf_rect& rect,
                                  PDW_PATH_TYPE form) {
  Shape s(rect);
  // The full square is the first layer; every disc on top of it flips filled and empty under the
  // even-odd rule.
  s.Polygon({0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
  // Three quarter discs around the upper-left corner; with the even-odd
  // rule they cut the square into a quarter disc, two bands and the rest.
  for (float r : {0.8f, 0.55f, 0.3f}) {
    // Counting layers outward from the corner gives 4, 3, 2 and 1: the innermost quarter disc is
    // empty, the next band filled, the next empty and the rest of the square filled.
    s.M(0, 1);
    s.L(r, 1);
    s.C(r, 1 - kBezier * r, kBezier * r, 1 - r, 0, 1 - r);
    s.L(0, 1);
  }
  s.Emit(text, path, form);
}

vx_string CPDW_Utils::GetIconAppStream(int type, const pdf_rect& rect, const CPDW_Color& fill,
                                       const CPDW_Color& stroke) {
  Builder build = BuilderOf(type);
  // An unknown number gives an empty string, without even colour operators.
  if (!build) return vx_string();
  vx_string shape;
  vx_path unused;
  build(shape, unused, rect, PDWPT_APPSTREAM);
  vx_bytetext_buf out;
  // The colours come before the shape because PDF allows no colour operators between building a
  // path and painting it. Both endings use the even-odd rule that the holes in the icons need; a
  // transparent stroke picks the one that only fills.
  out << GetColorAppStream(stroke, 0) << GetColorAppStream(fill, 1) << shape
      << (stroke.nColorType == PDW_COLORTYPE_TRANSPARENT ? "f*\n" : "B*\n");
  return out.GetString();
}

void CPDW_Utils::DrawIconAppStream(vx_render_device* device, const vx_matrix* matrix, int type,
                                   const pdf_rect& rect, const CPDW_Color& fill,
                                   const CPDW_Color& stroke, int alpha) {
  Builder build = BuilderOf(type);
  // Without a device or a known icon nothing is drawn, so a row with icon -1 needs no check of its
  // own.
  if (!build || !device) return;
  vx_string unused;
  vx_path path;
  // The same builder as for the stream text, asked for path data, so the two outputs share their
  // geometry.
  build(unused, path, rect, PDWPT_PATHDATA);
  vx_graph_state state;
  // Equals PDF's default line width, which applies to the stream text since GetIconAppStream
  // writes no width of its own.
  state.m_fWidth = 1.0f;
  // One alpha applies to both fill and stroke, and the matrix maps the icon's rectangle to the
  // device.
  device->DrawPath(&path, matrix, &state, PDWColorToDeviceARGB(fill, alpha),
                   PDWColorToDeviceARGB(stroke, alpha), 1);
}

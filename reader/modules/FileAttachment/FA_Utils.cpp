/*
 * Draws the four attachment icons as PDF path operators and converts colours between gray, RGB and
 * CMYK. GetIconAppStream writes the colours, lets one GetGraphics function scale its point table
 * to the box, and ends with the operator that paints the path. Each table goes through Emit, which
 * produces either operator text or a vx_path from the same points. The colour conversions leave
 * their outputs untouched when an input is outside 0..1, and CFA_Color::ConvertColorType depends
 * on that to detect a refusal.
 */
#include "FileAttachment/FA_Utils.h"

#include <algorithm>

namespace {

// Both ends are included; a NaN fails both comparisons and is refused.
bool InUnit(float v) { return v >= 0 && v <= 1; }

// Emits a finished list through the caller's choice of output.
void Emit(vx_string& text, vx_path& path, const CFA_PathData* points, int count,
          FA_PATH_TYPE type) {
  // Only the chosen output is written, and its former content is replaced; the other argument
  // stays as it was.
  if (type == FA_PATH_APPSTREAM)
    text = CFA_Utils::GetAppStreamFromArray(points, count);
  else
    CFA_Utils::GetPathDataFromArray(path, points, count);
}

CFA_PathData P(float x, float y, FA_PATHDATA_TYPE t) { return CFA_PathData(CFA_Point(x, y), t); }

}  // namespace

// Fixed notation is needed because PDF numbers have no exponent form. 0.5 gives 0.500000, and both
// 0 and -0 give a plain 0.
vx_string FA_Number(float value) {
  if (value == 0) return "0";
  vx_string s;
  s.Format("%f", value);
  return s;
}

// Lower-case operators set the fill colour and upper-case ones the stroke colour. The type tells
// how many parts count: 1 is gray using a, 2 is RGB using a to c, 3 is CMYK using all four. Any
// other type gives no operator, so the colour in force stays.
vx_string CFA_Utils::GetColorAppStream(const CFA_Color& color, const int& isFill) {
  vx_string out;
  switch (color.type) {
    case 1:
      out = FA_Number(color.a) + " " + (isFill ? "g" : "G") + "\n";
      break;
    case 2:
      out = FA_Number(color.a) + " " + FA_Number(color.b) + " " + FA_Number(color.c) + " " +
            (isFill ? "rg" : "RG") + "\n";
      break;
    case 3:
      out = FA_Number(color.a) + " " + FA_Number(color.b) + " " + FA_Number(color.c) + " " +
            FA_Number(color.d) + " " + (isFill ? "k" : "K") + "\n";
      break;
    default:
      break;
  }
  return out;
}

vx_string CFA_Utils::GetIconAppStream(const vx_string& name, const pdf_rect& box,
                                      const CFA_Color& fill, const CFA_Color& stroke) {
  // Colours come before the path, since PDF allows no colour operators between building a path and
  // painting it.
  vx_string out = GetColorAppStream(stroke, 0) + GetColorAppStream(fill, 1);
  vx_string icon;
  vx_path unused;
  if (name == "Graph")
    GetGraphics_Graph(icon, unused, box, FA_PATH_APPSTREAM);
  else if (name == "Paperclip")
    GetGraphics_Paperclip(icon, unused, box, FA_PATH_APPSTREAM);
  else if (name == "Tag")
    GetGraphics_Tag(icon, unused, box, FA_PATH_APPSTREAM);
  else
    GetGraphics_PushPin(icon, unused, box, FA_PATH_APPSTREAM);
  out += icon;
  // B* fills and outlines, f* only fills, both by the even-odd rule. A stroke of type 0 therefore
  // means no outline.
  out += stroke.type != 0 ? "B*\n" : "f*\n";
  return out;
}

vx_string CFA_Utils::GetAppStreamFromArray(const CFA_PathData* points, int count) {
  vx_string out;
  for (int i = 0; i < count; i++) {
    const CFA_PathData& p = points[i];
    if (p.type == FA_MOVETO || p.type == FA_LINETO) {
      out += FA_Number(p.point.x) + " " + FA_Number(p.point.y) +
             (p.type == FA_MOVETO ? " m\n" : " l\n");
    } else if (p.type == FA_BEZIERTO && i + 2 < count) {
      for (int k = 0; k < 3; k++) {
        if (k) out += " ";
        out += FA_Number(points[i + k].point.x) + " " + FA_Number(points[i + k].point.y);
      }
      out += " c\n";
      // The loop's own step adds the third, so the next pass starts behind the curve's end point.
      i += 2;
    }
  }
  return out;
}

// Points keep their index, and each curve point is flagged singly, where the text form joins three
// into one operator.
void CFA_Utils::GetPathDataFromArray(vx_path& path, const CFA_PathData* points, int count) {
  path.SetPointCount(count);
  for (int i = 0; i < count; i++) {
    int flag = points[i].type == FA_MOVETO     ? VXPATH_MOVE
               : points[i].type == FA_LINETO   ? VXPATH_LINE
               : points[i].type == FA_BEZIERTO ? VXPATH_BEZIER
                                               : 0;
    if (flag) path.SetPoint(i, points[i].point.x, points[i].point.y, flag);
  }
}

void CFA_Utils::GetGraphics_Graph(vx_string& text, vx_path& path, const pdf_rect& box,
                                  FA_PATH_TYPE type) {
  float L = box.left, B = box.bottom, T = box.top, W = box.right - box.left,
        H = box.top - box.bottom;
  // Four bars; the Graph icon's first bar tops are measured by the width.
  const CFA_PathData pts[20] = {
      P(L + 0.05f * W, T - 0.15f * W, FA_MOVETO),  P(L + 0.25f * W, T - 0.15f * H, FA_LINETO),
      P(L + 0.275f * W, B + 0.08f * H, FA_LINETO), P(L + 0.05f * W, B + 0.08f * H, FA_LINETO),
      P(L + 0.05f * W, T - 0.15f * W, FA_LINETO),  P(L + 0.275f * W, T - 0.45f * W, FA_MOVETO),
      P(L + 0.475f * W, T - 0.45f * W, FA_LINETO), P(L + 0.475f * W, B + 0.08f * H, FA_LINETO),
      P(L + 0.275f * W, B + 0.08f * H, FA_LINETO), P(L + 0.275f * W, T - 0.45f * W, FA_LINETO),
      P(L + 0.5f * W, T - 0.05f * H, FA_MOVETO),   P(L + 0.7f * W, T - 0.05f * H, FA_LINETO),
      P(L + 0.7f * W, B + 0.08f * H, FA_LINETO),   P(L + 0.5f * W, B + 0.08f * H, FA_LINETO),
      P(L + 0.5f * W, T - 0.05f * H, FA_LINETO),   P(L + 0.725f * W, T - 0.35f * W, FA_MOVETO),
      P(L + 0.925f * W, T - 0.35f * W, FA_LINETO), P(L + 0.925f * W, B + 0.08f * H, FA_LINETO),
      P(L + 0.725f * W, B + 0.08f * H, FA_LINETO), P(L + 0.725f * W, T - 0.35f * W, FA_LINETO)};
  Emit(text, path, pts, 20, type);
}

// Three subpaths: the head with its neck, the curved base, and the needle. The needle is a
// two-point line enclosing no area, so it is the stroke that draws it; in a 24 square at the
// origin it runs from (12, 8.4) down to (12, 2.4). When editing the table keep curve points in
// runs of three, or the text form will pair them wrongly.
void CFA_Utils::GetGraphics_PushPin(vx_string& text, vx_path& path, const pdf_rect& box,
                                    FA_PATH_TYPE type) {
  float L = box.left, R = box.right, B = box.bottom, T = box.top, W = R - L, H = T - B;
  const CFA_PathData pts[24] = {P(L + 0.25f * W, T - 0.1f * H, FA_MOVETO),
                                P(L + 0.4f * W, T - 0.23f * H, FA_LINETO),
                                P(L + 0.4f * W, T - 0.5f * H, FA_LINETO),
                                P(L + 0.4f * W, T - 0.5f * H + 0.04f * W, FA_BEZIERTO),
                                P(L + 0.6f * W, T - 0.5f * H + 0.04f * W, FA_BEZIERTO),
                                P(L + 0.6f * W, T - 0.5f * H, FA_BEZIERTO),
                                P(L + 0.6f * W, T - 0.23f * H, FA_LINETO),
                                P(R - 0.25f * W, T - 0.1f * H, FA_LINETO),
                                P(L + 0.25f * W, T - 0.1f * H, FA_LINETO),
                                P(L + 0.4f * W, T - 0.23f * H, FA_LINETO),
                                P(L + 0.6f * W, T - 0.23f * H, FA_LINETO),
                                P(L + 0.4f * W, T - 0.5f * H, FA_MOVETO),
                                P(L + 0.4f * W - 0.1f * W, T - 0.5f * H, FA_BEZIERTO),
                                P(L + 0.15f * W, T - 0.65f * H + 0.06f * H, FA_BEZIERTO),
                                P(L + 0.15f * W, T - 0.65f * H, FA_BEZIERTO),
                                P(R - 0.15f * W, T - 0.65f * H, FA_LINETO),
                                P(R - 0.15f * W, T - 0.65f * H + 0.06f * H, FA_BEZIERTO),
                                P(L + 0.6f * W + 0.1f * W, T - 0.5f * H, FA_BEZIERTO),
                                P(L + 0.6f * W, T - 0.5f * H, FA_BEZIERTO),
                                P(L + 0.6f * W, T - 0.5f * H + 0.04f * W, FA_BEZIERTO),
                                P(L + 0.4f * W, T - 0.5f * H + 0.04f * W, FA_BEZIERTO),
                                P(L + 0.4f * W, T - 0.5f * H, FA_BEZIERTO),
                                P(L + 0.5f * W, T - 0.65f * H, FA_MOVETO),
                                P(L + 0.5f * W, B + 0.1f * H, FA_LINETO)};
  Emit(text, path, pts, 24, type);
}

// The outline comes first and returns to its starting point, followed by three separate lines for
// the writing on the tag. In a 12 square at the origin those lines run from x 4.8 to 9.6 at
// heights 8.4, 6 and 3.6. They enclose no area, so they show through the stroke.
void CFA_Utils::GetGraphics_Tag(vx_string& text, vx_path& path, const pdf_rect& box,
                                FA_PATH_TYPE type) {
  float L = box.left, R = box.right, B = box.bottom, T = box.top, W = R - L, H = T - B;
  const CFA_PathData pts[12] = {
      P(L + 0.4f * W, T - 0.1f * H, FA_MOVETO), P(L + 0.1f * W, T - 0.5f * H, FA_LINETO),
      P(L + 0.3f * W, B + 0.1f * H, FA_LINETO), P(R - 0.1f * W, B + 0.1f * H, FA_LINETO),
      P(R - 0.1f * W, T - 0.1f * H, FA_LINETO), P(L + 0.4f * W, T - 0.1f * H, FA_LINETO),
      P(L + 0.4f * W, T - 0.3f * H, FA_MOVETO), P(R - 0.2f * W, T - 0.3f * H, FA_LINETO),
      P(L + 0.4f * W, T - 0.5f * H, FA_MOVETO), P(R - 0.2f * W, T - 0.5f * H, FA_LINETO),
      P(L + 0.4f * W, T - 0.7f * H, FA_MOVETO), P(R - 0.2f * W, T - 0.7f * H, FA_LINETO)};
  Emit(text, path, pts, 12, type);
}

void CFA_Utils::GetGraphics_Paperclip(vx_string& text, vx_path& path, const pdf_rect& box,
                                      FA_PATH_TYPE type) {
  float L = box.left, R = box.right, B = box.bottom, T = box.top, W = R - L, H = T - B;
  // The x values are the sides of the wire's upright parts, in pairs 0.12 of the width apart: x0
  // and x3, x2 and x1, x6 and x5, x4 and x7. With L = 0 and W = 60 they are 1 and 8.2, 50.8 and
  // 58, 10.2 and 17.4, 41.6 and 48.8.
  float x0 = L + W / 60, x1 = R - W / 30, x2 = x1 - 0.12f * W, x3 = x0 + 0.12f * W,
        x4 = R - W / 15 - 0.24f * W, x5 = L + 0.29f * W, x6 = L + 0.17f * W,
        x7 = R - W / 15 - 0.12f * W;
  float yA = T - 0.25f * H, yB = B + 0.25f * H, yC = T - 0.33f * H, yD = B + 0.2f * H,
        yE = T - 0.2f * H, yF = B + 0.3f * H;
  // Heights of the control points for the bends. A curve with both control points at one height
  // goes three quarters of the way there, so they may lie outside the box while the wire does not:
  // in a 60 square at the origin yB is 15 and k1 is -4.95, yet the lowest point of that bend is
  // about 0.04.
  float k1 = yB - (57 * W / 60) * 0.35f, k2 = yC + (H / 15) * 0.5f,
        k3 = yD - (57 * W / 60 - 0.24f * W) * 0.25f, k4 = yE + (11 * W / 12 - 0.36f * W) * 0.25f,
        k5 = yB - (14 * W / 15 - 0.53f * W) * 0.25f, k6 = yC + 0.12f * W * 0.35f,
        k7 = yF - 0.6433333f * W * 0.35f, k8 = yA + W * 0.35f * 0.7966667f;
  const FA_PATHDATA_TYPE c = FA_BEZIERTO, l = FA_LINETO;
  // One closed outline that follows the wire along one side and back along the other, ending where
  // it began. Each bend is three curve points, the first two sharing a k height and the third
  // starting the next upright.
  const CFA_PathData pts[33] = {
      P(x0, yA, FA_MOVETO), P(x0, yB, l), P(x0, k1, c), P(x1, k1, c), P(x1, yB, c), P(x1, yC, l),
      P(x1, k2, c),         P(x2, k2, c), P(x2, yC, c), P(x2, yD, l), P(x2, k3, c), P(x3, k3, c),
      P(x3, yD, c),         P(x3, yE, l), P(x3, k4, c), P(x4, k4, c), P(x4, yE, c), P(x4, yB, l),
      P(x4, k5, c),         P(x5, k5, c), P(x5, yB, c), P(x5, yC, l), P(x5, k6, c), P(x6, k6, c),
      P(x6, yC, c),         P(x6, yF, l), P(x6, k7, c), P(x7, k7, c), P(x7, yF, c), P(x7, yA, l),
      P(x7, k8, c),         P(x0, k8, c), P(x0, yA, c)};
  Emit(text, path, pts, 33, type);
}

void CFA_Utils::ConvertGRAY2RGB(float g, float& r, float& gg, float& b) {
  if (!InUnit(g)) return;
  r = gg = b = g;
}

// Gray is carried by black alone: 0.25 gives no coloured ink and k = 0.75.
void CFA_Utils::ConvertGRAY2CMYK(float g, float& c, float& m, float& y, float& k) {
  if (!InUnit(g)) return;
  c = m = y = 0;
  k = 1 - g;
}

void CFA_Utils::ConvertRGB2GRAY(float r, float g, float b, float& gray) {
  if (!InUnit(r) || !InUnit(g) || !InUnit(b)) return;
  // The weights add up to 1, so white stays 1 and equal parts keep their value.
  gray = 0.3f * r + 0.59f * g + 0.11f * b;
}

void CFA_Utils::ConvertRGB2CMYK(float r, float g, float b, float& c, float& m, float& y, float& k) {
  if (!InUnit(r) || !InUnit(g) || !InUnit(b)) return;
  c = 1 - r;
  m = 1 - g;
  y = 1 - b;
  k = std::min(c, std::min(m, y));
}

void CFA_Utils::ConvertCMYK2GRAY(float c, float m, float y, float k, float& gray) {
  if (!InUnit(c) || !InUnit(m) || !InUnit(y) || !InUnit(k)) return;
  // Black adds to the weighted inks and the sum is capped at 1, so heavy ink ends at 0 instead of
  // going negative.
  gray = 1 - std::min(1.0f, 0.3f * c + 0.59f * m + 0.11f * y + k);
}

void CFA_Utils::ConvertCMYK2RGB(float c, float m, float y, float k, float& r, float& g, float& b) {
  if (!InUnit(c) || !InUnit(m) || !InUnit(y) || !InUnit(k)) return;
  // Each ink and black are added and capped: c = 0.8 with k = 0.4 makes 1.2, counts as 1, and
  // gives red 0.
  r = 1 - std::min(1.0f, c + k);
  g = 1 - std::min(1.0f, m + k);
  b = 1 - std::min(1.0f, y + k);
}

// Changes the type in place and returns the old one. Results go to locals first, with -1 put in
// one output that a successful conversion always overwrites; if it is still negative, the input
// was out of range and the parts are left alone. Gray 0.5 turned into type 3 becomes 0, 0, 0, 0.5.
int CFA_Color::ConvertColorType(int newType) {
  int old = type;
  float o1 = 0, o2 = 0, o3 = 0, o4 = 0;
  bool done = false;
  if (old == 1 && newType == 2) {
    o1 = o2 = o3 = -1;
    CFA_Utils::ConvertGRAY2RGB(a, o1, o2, o3);
    done = o1 >= 0;
  } else if (old == 1 && newType == 3) {
    o4 = -1;
    CFA_Utils::ConvertGRAY2CMYK(a, o1, o2, o3, o4);
    done = o4 >= 0;
  } else if (old == 2 && newType == 1) {
    o1 = -1;
    CFA_Utils::ConvertRGB2GRAY(a, b, c, o1);
    done = o1 >= 0;
  } else if (old == 2 && newType == 3) {
    o4 = -1;
    CFA_Utils::ConvertRGB2CMYK(a, b, c, o1, o2, o3, o4);
    done = o4 >= 0;
  } else if (old == 3 && newType == 1) {
    o1 = -1;
    CFA_Utils::ConvertCMYK2GRAY(a, b, c, d, o1);
    done = o1 >= 0;
  } else if (old == 3 && newType == 2) {
    o1 = -1;
    CFA_Utils::ConvertCMYK2RGB(a, b, c, d, o1, o2, o3);
    done = o1 >= 0;
  }
  // Locals the conversion did not fill are still 0, so going to gray clears b, c and d.
  if (done) {
    a = o1;
    b = o2;
    c = o3;
    d = o4;
  }
  // Set even when no conversion took place, as for a pair of types not listed above; the parts
  // then keep their numbers under the new type.
  type = newType;
  return old;
}

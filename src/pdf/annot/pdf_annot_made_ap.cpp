// Content for annotations that come without an appearance stream, made from
// their own entries as other viewers draw them: text markup from QuadPoints,
// ink from InkList, a note icon for text notes, and square, circle, line,
// polygon and polyline from their geometry. Everything is written in page
// space with the path builders the markup library uses.
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "pdf/pdf_annot.h"
#include "pdf/pdf_annot_paths.h"
#include "pdf/pdf_objects.h"

namespace {

// Lists longer than this are cut: a hostile file must not make the drawing
// cost without bound.
const int kMaxPoints = 100000;
const float kMaxCoordinate = 1e6f;

bool Sane(float v) { return isfinite(v) && fabsf(v) <= kMaxCoordinate; }

void Num(vx_string& out, float v) {
  char text[32];
  snprintf(text, sizeof text, "%.3f ", fabsf(v) < 0.0005f ? 0.0f : v);
  out += text;
}

void Point(vx_string& out, float x, float y, const char* op) {
  Num(out, x);
  Num(out, y);
  out += op;
  out += "\n";
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The colour operator of a C or IC array (gray, RGB, CMYK); false for an
// empty or odd-length array, which paints nothing.
bool ColorOp(pdf_array* color, bool stroke, vx_string& out) {
  if (!color) return false;
  const int n = color->GetCount();
  const char* op = nullptr;
  if (n == 1) op = stroke ? "G" : "g";
  if (n == 3) op = stroke ? "RG" : "rg";
  if (!op && n != 4) return false;
  if (n == 4) {
    // As the plain border has always shown a CMYK C: 1 - (c + k) and so on.
    const float k = Clamp01(color->GetNumber(3));
    for (int i = 0; i < 3; i++) Num(out, 1 - Clamp01(Clamp01(color->GetNumber(i)) + k));
    out += stroke ? "RG\n" : "rg\n";
    return true;
  }
  for (int i = 0; i < n; i++) Num(out, Clamp01(color->GetNumber(i)));
  out += op;
  out += "\n";
  return true;
}

// The border width from BS, else Border, else 1.
float BorderWidth(pdf_dictionary* annot) {
  float width = 1;
  if (pdf_dictionary* bs = annot->GetDict("BS")) {
    if (bs->KeyExist("W")) width = bs->GetNumber("W");
  } else if (pdf_array* border = annot->GetArray("Border")) {
    if (border->GetCount() >= 3) width = border->GetNumber(2);
  }
  if (!Sane(width) || width < 0) return 1;
  return width;
}

// The dash operator of a dashed border (BS /S /D with D, or a fourth
// Border element), empty for a solid one.
vx_string DashOp(pdf_dictionary* annot) {
  pdf_array* dash = nullptr;
  bool dashed = false;
  if (pdf_dictionary* bs = annot->GetDict("BS")) {
    vx_string style = bs->GetString("S");
    dashed = !style.IsEmpty() && style[0] == 'D';
    dash = bs->GetArray("D");
  } else if (pdf_array* border = annot->GetArray("Border")) {
    dash = border->GetArray(3);
    dashed = dash != nullptr;
  }
  if (!dashed) return vx_string();
  vx_string out = "[";
  int count = 0;
  for (int i = 0; dash && i < dash->GetCount() && i < 16; i++) {
    const float v = dash->GetNumber(i);
    if (!Sane(v) || v < 0) continue;
    Num(out, v);
    count++;
  }
  if (count == 0) out += "3 ";
  out += "] 0 d\n";
  return out;
}

// Points of a number array as (x, y) pairs, at most kMaxPoints.
std::vector<vx_gpoint> Points(pdf_array* numbers) {
  std::vector<vx_gpoint> points;
  if (!numbers) return points;
  const int n = numbers->GetCount() / 2;
  for (int i = 0; i < n && i < kMaxPoints; i++) {
    const float x = numbers->GetNumber(2 * i), y = numbers->GetNumber(2 * i + 1);
    if (Sane(x) && Sane(y)) points.push_back(vx_gpoint(x, y));
  }
  return points;
}

void Grow(pdf_rect& box, bool& any, const pdf_rect& part, float margin) {
  pdf_rect r(part.left - margin, part.right + margin, part.bottom - margin, part.top + margin);
  if (!any) {
    box = r;
    any = true;
  } else {
    box.Union(r);
  }
}

void GrowPoint(pdf_rect& box, bool& any, const vx_gpoint& p, float margin) {
  Grow(box, any, pdf_rect(p.x, p.x, p.y, p.y), margin);
}

// One quadrilateral of QuadPoints in the order files write it: upper left,
// upper right, lower left, lower right.
struct quad {
  vx_gpoint ul, ur, ll, lr;
  float Height() const {
    return sqrtf((ul.x - ll.x) * (ul.x - ll.x) + (ul.y - ll.y) * (ul.y - ll.y));
  }
};

std::vector<quad> Quads(pdf_dictionary* annot) {
  std::vector<quad> quads;
  std::vector<vx_gpoint> points = Points(annot->GetArray("QuadPoints"));
  for (int i = 0; i + 3 < (int)points.size(); i += 4) {
    quad q;
    q.ul = points[i];
    q.ur = points[i + 1];
    q.ll = points[i + 2];
    q.lr = points[i + 3];
    // Some writers give the lower edge first; the box is the same.
    if (q.ul.y < q.ll.y) {
      std::swap(q.ul, q.ll);
      std::swap(q.ur, q.lr);
    }
    quads.push_back(q);
  }
  return quads;
}

vx_gpoint Lerp(const vx_gpoint& a, const vx_gpoint& b, float t) {
  return vx_gpoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// Highlights: every quad filled, its short ends rounded outwards by a
// quarter of its height, blended so that the text stays readable.
bool Highlight(pdf_dictionary* annot, vx_string& out, pdf_rect& box, bool& any) {
  vx_string color;
  if (!ColorOp(annot->GetArray("C"), false, color)) return false;
  std::vector<quad> quads = Quads(annot);
  if ((int)quads.size() == 0) return false;
  out += "/H gs\n" + color;
  for (int i = 0; i < (int)quads.size(); i++) {
    const quad& q = quads[i];
    const float h = q.Height();
    vx_vector along(q.lr.x - q.ll.x, q.lr.y - q.ll.y);
    const float len = along.Length();
    if (len > 0.0001f) along = vx_vector(along.x / len * h / 4, along.y / len * h / 4);
    Point(out, q.ll.x, q.ll.y, "m");
    Point(out, q.lr.x, q.lr.y, "l");
    Num(out, q.lr.x + along.x);
    Num(out, q.lr.y + along.y);
    Num(out, q.ur.x + along.x);
    Num(out, q.ur.y + along.y);
    Point(out, q.ur.x, q.ur.y, "c");
    Point(out, q.ul.x, q.ul.y, "l");
    Num(out, q.ul.x - along.x);
    Num(out, q.ul.y - along.y);
    Num(out, q.ll.x - along.x);
    Num(out, q.ll.y - along.y);
    Point(out, q.ll.x, q.ll.y, "c");
    out += "f\n";
    Grow(box, any, pdf_rect(q.ll.x, q.ll.x, q.ll.y, q.ll.y), h / 4 + 1);
    GrowPoint(box, any, q.lr, h / 4 + 1);
    GrowPoint(box, any, q.ul, h / 4 + 1);
    GrowPoint(box, any, q.ur, h / 4 + 1);
  }
  return true;
}

// Underline, strike-out and squiggly: a stroke along each quad.
bool TextLine(pdf_dictionary* annot, const vx_string& subtype, vx_string& out, pdf_rect& box,
              bool& any) {
  vx_string color;
  if (!ColorOp(annot->GetArray("C"), true, color)) return false;
  std::vector<quad> quads = Quads(annot);
  if ((int)quads.size() == 0) return false;
  out += color;
  for (int i = 0; i < (int)quads.size(); i++) {
    const quad& q = quads[i];
    const float h = q.Height();
    const float width = h / 14 > 0.5f ? h / 14 : 0.5f;
    Num(out, width);
    out += "w\n";
    if (subtype == "Squiggly") {
      // A zigzag along the bottom, one tooth per sixth of the height.
      const float step = h / 6 > 0.5f ? h / 6 : 0.5f;
      vx_vector along(q.lr.x - q.ll.x, q.lr.y - q.ll.y);
      const float len = along.Length();
      const int teeth = len > 0 ? (int)(len / step) : 0;
      vx_gpoint base = Lerp(q.ll, q.ul, 0.05f), top = Lerp(q.ll, q.ul, 0.05f + 1.0f / 6);
      vx_vector up(top.x - base.x, top.y - base.y);
      Point(out, base.x, base.y, "m");
      for (int t = 1; t <= teeth && t < kMaxPoints; t++) {
        vx_gpoint p = Lerp(base, vx_gpoint(base.x + along.x, base.y + along.y), (float)t / teeth);
        if (t % 2) p = vx_gpoint(p.x + up.x, p.y + up.y);
        Point(out, p.x, p.y, "l");
      }
      out += "S\n";
    } else {
      const float at = subtype == "StrikeOut" ? 0.4f : width / (h > 0 ? h : 1);
      vx_gpoint a = Lerp(q.ll, q.ul, at), b = Lerp(q.lr, q.ur, at);
      Point(out, a.x, a.y, "m");
      Point(out, b.x, b.y, "l");
      out += "S\n";
    }
    GrowPoint(box, any, q.ll, width + 1);
    GrowPoint(box, any, q.lr, width + 1);
    GrowPoint(box, any, q.ul, width + 1);
    GrowPoint(box, any, q.ur, width + 1);
  }
  return true;
}

// Ink: every stroke of InkList with round ends.
bool Ink(pdf_dictionary* annot, vx_string& out, pdf_rect& box, bool& any) {
  pdf_array* list = annot->GetArray("InkList");
  vx_string color;
  if (!list || !ColorOp(annot->GetArray("C"), true, color)) return false;
  const float width = BorderWidth(annot);
  if (!(width > 0)) return false;
  out += color;
  Num(out, width);
  out += "w\n1 J\n1 j\n";
  bool drawn = false;
  for (int i = 0; i < list->GetCount() && i < kMaxPoints; i++) {
    std::vector<vx_gpoint> points = Points(list->GetArray(i));
    if ((int)points.size() == 0) continue;
    Point(out, points[0].x, points[0].y, "m");
    // A single point still leaves a dot.
    if ((int)points.size() == 1) Point(out, points[0].x, points[0].y, "l");
    for (int p = 1; p < (int)points.size(); p++) Point(out, points[p].x, points[p].y, "l");
    for (int p = 0; p < (int)points.size(); p++) GrowPoint(box, any, points[p], width);
    drawn = true;
  }
  if (drawn) out += "S\n";
  return drawn;
}

// A text note: a sheet with a folded corner and three lines of writing,
// 18 by 20 points from the upper left corner of Rect.
bool Note(pdf_dictionary* annot, vx_string& out, pdf_rect& box, bool& any) {
  pdf_rect rect = annot->GetRect("Rect");
  rect.Normalize();
  if (!Sane(rect.left) || !Sane(rect.top)) return false;
  const float l = rect.left, t = rect.top, w = 18, h = 20, fold = 5;
  vx_string fill;
  if (!ColorOp(annot->GetArray("C"), false, fill)) fill = "1 0.95 0.6 rg\n";
  out += fill + "0 G\n0.8 w\n1 j\n";
  Point(out, l + 0.5f, t - 0.5f, "m");
  Point(out, l + w - fold, t - 0.5f, "l");
  Point(out, l + w - 0.5f, t - fold, "l");
  Point(out, l + w - 0.5f, t - h + 0.5f, "l");
  Point(out, l + 0.5f, t - h + 0.5f, "l");
  out += "h\nB\n";
  Point(out, l + w - fold, t - 0.5f, "m");
  Point(out, l + w - fold, t - fold, "l");
  Point(out, l + w - 0.5f, t - fold, "l");
  out += "S\n";
  for (int i = 0; i < 3; i++) {
    const float y = t - 8 - i * 3.5f;
    Point(out, l + 3.5f, y, "m");
    Point(out, l + w - 3.5f, y, "l");
  }
  out += "S\n";
  Grow(box, any, pdf_rect(l, l + w, t - h, t), 1);
  return true;
}

// Square and circle: the shape inside Rect (less RD) by half the border.
bool Shape(pdf_dictionary* annot, bool circle, vx_string& out, pdf_rect& box, bool& any) {
  pdf_rect rect = annot->GetRect("Rect");
  rect.Normalize();
  if (pdf_array* rd = annot->GetArray("RD")) {
    if (rd->GetCount() == 4) {
      rect.left += rd->GetNumber(0);
      rect.top -= rd->GetNumber(1);
      rect.right -= rd->GetNumber(2);
      rect.bottom += rd->GetNumber(3);
    }
  }
  if (!Sane(rect.left) || !Sane(rect.right) || !Sane(rect.bottom) || !Sane(rect.top)) return false;
  const float width = BorderWidth(annot);
  vx_string stroke, fill;
  // Without C the border is black, as the plain border always was; an
  // empty C is none.
  if (!annot->GetArray("C")) stroke = "0 G\n";
  const bool stroked =
      width > 0 && (!annot->GetArray("C") || ColorOp(annot->GetArray("C"), true, stroke));
  const bool filled = ColorOp(annot->GetArray("IC"), false, fill);
  if (!stroked && !filled) return false;
  const float half = stroked ? width / 2 : 0;
  pdf_rect inner(rect.left + half, rect.right - half, rect.bottom + half, rect.top - half);
  if (!(inner.left < inner.right && inner.bottom < inner.top)) return false;
  vx_string path;
  if (circle) {
    pdf_annot_paths::CreateAppearanceStream_Ellipse(path, inner, 0);
  } else {
    // "re" runs along the bottom first: dashes fall where viewers put them.
    Num(path, inner.left);
    Num(path, inner.bottom);
    Num(path, inner.right - inner.left);
    Num(path, inner.top - inner.bottom);
    path += "re\n";
  }
  out += stroke + fill;
  if (stroked) {
    Num(out, width);
    out += "w\n" + DashOp(annot);
  }
  out += path + "h\n" + (stroked && filled ? "B\n" : (stroked ? "S\n" : "f\n"));
  Grow(box, any, rect, 1);
  return true;
}

// The line ending at `at` for a line arriving along `dir`.
void LineEnding(const vx_string& name, const vx_gpoint& at, vx_vector dir, float size,
                vx_string& out, pdf_rect& box, bool& any) {
  vx_string path;
  pdf_rect used;
  bool closed = false;
  if (name == "Square") {
    used = pdf_annot_paths::CreateLineEndingAP_Square(path, at, dir, size);
    closed = true;
  } else if (name == "Circle") {
    used = pdf_annot_paths::CreateLineEndingAP_Circle(path, at, size / 2);
    closed = true;
  } else if (name == "Diamond") {
    used = pdf_annot_paths::CreateLineEndingAP_Diamond(path, at, dir, size);
    closed = true;
  } else if (name == "OpenArrow") {
    used = pdf_annot_paths::CreateLineEndingAP_OpenArrow(path, at, dir, size);
  } else if (name == "ClosedArrow") {
    used = pdf_annot_paths::CreateLineEndingAP_ClosedArrow(path, at, dir, size);
    closed = true;
  } else if (name == "ROpenArrow") {
    used = pdf_annot_paths::CreateLineEndingAP_ROpenArrow(path, at, dir, size);
  } else if (name == "RClosedArrow") {
    used = pdf_annot_paths::CreateLineEndingAP_RClosedArrow(path, at, dir, size);
    closed = true;
  } else if (name == "Butt") {
    used = pdf_annot_paths::CreateLineEndingAP_Butt(path, at, dir, size);
  } else if (name == "Slash") {
    used = pdf_annot_paths::CreateLineEndingAP_Slash(path, at, dir, size);
  } else {
    return;
  }
  if (path.IsEmpty()) return;
  out += path + (closed ? "h\nS\n" : "S\n");
  Grow(box, any, used, size);
}

// Line, polyline and polygon: the stroke through L or Vertices with LE.
bool Lines(pdf_dictionary* annot, const vx_string& subtype, vx_string& out, pdf_rect& box,
           bool& any) {
  std::vector<vx_gpoint> points = Points(annot->GetArray(subtype == "Line" ? "L" : "Vertices"));
  if (subtype == "Line" && (int)points.size() > 2) points.resize(2);
  if ((int)points.size() < 2) return false;
  const float width = BorderWidth(annot);
  vx_string stroke, fill;
  if (!(width > 0) || !ColorOp(annot->GetArray("C"), true, stroke)) return false;
  const bool polygon = subtype == "Polygon";
  const bool filled = polygon && ColorOp(annot->GetArray("IC"), false, fill);
  out += stroke + fill;
  Num(out, width);
  out += "w\n" + DashOp(annot);
  Point(out, points[0].x, points[0].y, "m");
  for (int i = 1; i < (int)points.size(); i++) Point(out, points[i].x, points[i].y, "l");
  out += polygon ? (filled ? "h\nB\n" : "h\nS\n") : "S\n";
  for (int i = 0; i < (int)points.size(); i++) GrowPoint(box, any, points[i], width);
  if (polygon) return true;
  pdf_array* le = annot->GetArray("LE");
  if (!le || le->GetCount() < 2) return true;
  const float size = width * 6 > 6 ? width * 6 : 6;
  const int last = (int)points.size() - 1;
  vx_vector start_dir(points[0].x - points[1].x, points[0].y - points[1].y);
  vx_vector end_dir(points[last].x - points[last - 1].x, points[last].y - points[last - 1].y);
  LineEnding(le->GetString(0), points[0], start_dir, size, out, box, any);
  LineEnding(le->GetString(1), points[last], end_dir, size, out, box, any);
  return true;
}

}  // namespace

bool PDF_IsDrawnFromEntries(const vx_string& subtype) {
  static const char* const kTypes[] = {"Text",     "Highlight", "Underline", "StrikeOut",
                                       "Squiggly", "Ink",       "Square",    "Circle",
                                       "Line",     "Polygon",   "PolyLine"};
  for (const char* type : kTypes) {
    if (subtype == type) return true;
  }
  return false;
}

bool PDF_MakeAnnotContent(pdf_dictionary* annot, vx_string& content, pdf_rect& box,
                          bool& multiply) {
  content.Empty();
  multiply = false;
  if (!annot) return false;
  const vx_string subtype = annot->GetString("Subtype");
  bool any = false;
  bool made = false;
  if (subtype == "Highlight") {
    made = Highlight(annot, content, box, any);
    multiply = made;
  } else if (subtype == "Underline" || subtype == "StrikeOut" || subtype == "Squiggly") {
    made = TextLine(annot, subtype, content, box, any);
  } else if (subtype == "Ink") {
    made = Ink(annot, content, box, any);
  } else if (subtype == "Text") {
    made = Note(annot, content, box, any);
  } else if (subtype == "Square" || subtype == "Circle") {
    made = Shape(annot, subtype == "Circle", content, box, any);
  } else if (subtype == "Line" || subtype == "PolyLine" || subtype == "Polygon") {
    made = Lines(annot, subtype, content, box, any);
  }
  if (!made || !any) {
    content.Empty();
    return false;
  }
  // CA makes the whole drawing translucent.
  if (annot->KeyExist("CA")) content = "/A gs\n" + content;
  content = "q\n" + content + "Q\n";
  return true;
}

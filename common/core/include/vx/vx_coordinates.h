// Geometry value types shared by the PDF engine and the renderer: integer
// device rectangles, float rectangles in device and in PDF orientation,
// points, vectors and the 2x3 affine matrix. All are plain values that
// allocate nothing.
#ifndef VX_COORDINATES_H
#define VX_COORDINATES_H

#include "vx/vx_system.h"

class vx_matrix;
struct pdf_rect;

// Converts a float to int, saturating at the int range; NaN gives 0.
// Device rectangles are often made from coordinates of hostile files, and a
// plain cast of an out-of-range float is undefined behaviour.
int VX_FloatToIntSat(float f);
// The same for the floor, the ceiling and the nearest integer (halves away
// from zero) of a float.
int VX_FloorToInt(float f);
int VX_CeilToInt(float f);
int VX_RoundToInt(float f);

// Integer point (device pixels).
struct vx_point {
  int x;
  int y;
  vx_point() : x(0), y(0) {}
  vx_point(int px, int py) : x(px), y(py) {}
  bool operator==(const vx_point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const vx_point& o) const { return !(*this == o); }
};

// Integer size (device pixels).
struct vx_size {
  int cx;
  int cy;
  vx_size() : cx(0), cy(0) {}
  vx_size(int w, int h) : cx(w), cy(h) {}
  bool operator==(const vx_size& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const vx_size& o) const { return !(*this == o); }
};

// Float point.
struct vx_gpoint {
  float x;
  float y;
  vx_gpoint() : x(0), y(0) {}
  vx_gpoint(float px, float py) : x(px), y(py) {}
  bool operator==(const vx_gpoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const vx_gpoint& o) const { return !(*this == o); }
};

// Float vector.
struct vx_vector {
  float x;
  float y;
  vx_vector() : x(0), y(0) {}
  vx_vector(float px, float py) : x(px), y(py) {}
  // Rotates by `angle` radians: (x·cos − y·sin, x·sin + y·cos).
  void Rotate(float angle);
  float Length() const;
};

// Integer rectangle, y growing downward; right and bottom are exclusive.
// Normalised when left <= right and top <= bottom.
struct vx_rect {
  int left;
  int top;
  int right;
  int bottom;

  vx_rect() : left(0), top(0), right(0), bottom(0) {}
  vx_rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  // Width and height; computed without overflow and saturated to the int range.
  int Width() const;
  int Height() const;
  // True when the rectangle covers no pixel (right <= left or bottom <= top).
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // True when the point lies inside (left/top inclusive, right/bottom exclusive).
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  // True when `other` lies inside this rectangle, edges included.
  bool Contains(const vx_rect& other) const {
    return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
  }
  void Reset() { left = top = right = bottom = 0; }
  void Offset(int dx, int dy);

  void Normalize();
  // Left and top become the larger, right and bottom the smaller values; a
  // reversed result (right < left or bottom < top) becomes all zeros.
  void Intersect(const vx_rect& other);
  void Intersect(int l, int t, int r, int b) { Intersect(vx_rect(l, t, r, b)); }
  // Left and top the smaller, right and bottom the larger values.
  void Union(const vx_rect& other);
  // Covers this rectangle minus `other` with at most four pieces written to
  // `out` and returns how many were written. Both rectangles are normalised in
  // place first. A piece that turns out empty is all zeros but still counted.
  int Substract4(vx_rect& other, vx_rect* out);

  bool operator==(const vx_rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const vx_rect& o) const { return !(*this == o); }
};

// Float rectangle in device orientation (y grows downward).
struct vx_grect {
  float left;
  float top;
  float right;
  float bottom;

  vx_grect() : left(0), top(0), right(0), bottom(0) {}
  vx_grect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool IsEmpty() const { return !(right > left) || !(bottom > top); }

  void Normalize();
  void Intersect(const vx_grect& other);
  void Union(const vx_grect& other);
  // Ceiling of left and top, floor of right and bottom.
  vx_rect GetInnerRect() const;
  // Floor of left and top, ceiling of right and bottom.
  vx_rect GetOutterRect() const;
  // Each edge rounded to the nearest integer, halves away from zero.
  vx_rect GetIntRect() const;

  bool operator==(const vx_grect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const vx_grect& o) const { return !(*this == o); }
};

// Rectangle in PDF orientation (y grows upward). Field order is left, right,
// bottom, top. Normalised when left <= right and bottom <= top.
struct pdf_rect {
  float left;
  float right;
  float bottom;
  float top;

  pdf_rect() : left(0), right(0), bottom(0), top(0) {}
  pdf_rect(float l, float r, float b, float t) : left(l), right(r), bottom(b), top(t) {}
  // left <- left, right <- right, bottom <- rect.top, top <- rect.bottom (no flip).
  explicit pdf_rect(const vx_rect& rect);

  float Width() const { return right - left; }
  float Height() const { return top - bottom; }
  bool IsEmpty() const { return !(right > left) || !(top > bottom); }
  void Reset() { left = right = bottom = top = 0; }

  void Normalize();
  // True when `other` (both read normalised) lies inside, edges included.
  bool Contains(const pdf_rect& other) const;
  // True when the point lies inside or on the edges of the normalised rectangle.
  bool Contains(float x, float y) const;
  // Replaces the rectangle by the bounding box of its transformed corners.
  // A null matrix leaves it unchanged.
  void Transform(const vx_matrix* matrix);
  void Transform(const vx_matrix& matrix) { Transform(&matrix); }
  // Normalises this rectangle and intersects it with the normalised `other`;
  // an empty result becomes all zeros.
  void Intersect(const pdf_rect& other);
  // Normalises this rectangle and grows it to hold the normalised `other`.
  void Union(const pdf_rect& other);
  // (ceil min x, ceil min y, floor max x, floor max y) as (left, top, right, bottom).
  vx_rect GetInnerRect() const;
  // (floor min x, floor min y, ceil max x, ceil max y) as (left, top, right, bottom).
  vx_rect GetOutterRect() const;
  // The integer rectangle whose sides are the float sides rounded up and
  // whose start is the floor or the ceiling of the float start, whichever
  // keeps it closer (the floor on a tie).
  vx_rect GetClosestRect() const;
  // As vx_rect::Substract4, in PDF orientation.
  int Substract4(pdf_rect& other, pdf_rect* out);
  // Grows the rectangle to contain the point (no normalisation first).
  void UpdateRect(float x, float y);
  // Smallest rectangle holding the points; all zeros for no points.
  static pdf_rect GetBBox(const vx_gpoint* points, int count);

  bool operator==(const pdf_rect& o) const {
    return left == o.left && right == o.right && bottom == o.bottom && top == o.top;
  }
  bool operator!=(const pdf_rect& o) const { return !(*this == o); }
};

// Rectangle given by its origin and size.
template <class T>
struct xfa_rectangle_tmpl {
  T x;
  T y;
  T width;
  T height;
  xfa_rectangle_tmpl() : x(0), y(0), width(0), height(0) {}
  xfa_rectangle_tmpl(T px, T py, T w, T h) : x(px), y(py), width(w), height(h) {}
};
typedef xfa_rectangle_tmpl<float> xfa_rectf;

// Affine matrix [a b c d e f]: maps (x, y) to (a·x + c·y + e, b·x + d·y + f).
class vx_matrix {
 public:
  float a, b, c, d, e, f;

  vx_matrix() : a(1), b(0), c(0), d(1), e(0), f(0) {}
  vx_matrix(float pa, float pb, float pc, float pd, float pe, float pf)
      : a(pa), b(pb), c(pc), d(pd), e(pe), f(pf) {}

  void Set(float pa, float pb, float pc, float pd, float pe, float pf) {
    a = pa;
    b = pb;
    c = pc;
    d = pd;
    e = pe;
    f = pf;
  }
  void SetIdentity() { Set(1, 0, 0, 1, 0, 0); }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }

  // this = this × M: the given matrix is applied after this one.
  void Concat(float pa, float pb, float pc, float pd, float pe, float pf);
  // prepend != 0: this = other × this (other applied first); else this × other.
  void Concat(const vx_matrix& other, int prepend = 0);
  // prepend != 0: the translation is applied before the matrix; else after.
  void Translate(float x, float y, int prepend = 0);
  // Scaling in output space: a, c, e by sx; b, d, f by sy.
  void Scale(float sx, float sy);
  // Rotation by `angle` radians applied after the matrix.
  void Rotate(float angle);
  // Shear (1, tan alpha, tan beta, 1, 0, 0) applied after the matrix.
  void Shear(float alpha, float beta);

  // Inverts in place; a matrix whose determinant is exactly 0 becomes the identity.
  void Inverse();
  // Becomes the inverse of `other`; unchanged when its determinant is exactly 0.
  void SetInverse(const vx_matrix& other);

  bool IsScaled() const;
  bool Is90Rotated() const;

  void TransformPoint(float& x, float& y) const;
  void TransformPoint(float x, float y, float& tx, float& ty) const;
  void TransformPoint(double& x, double& y) const;
  void TransformPoint(vx_gpoint& point) const { TransformPoint(point.x, point.y); }
  float TransformDistance(float distance) const;
  // Lengths of the images of the unit x and unit y vectors.
  float GetXUnit() const;
  float GetYUnit() const;

  // Bounding box of the four transformed corners (top the least y).
  vx_grect TransformRect(const vx_grect& rect) const;
  // Corners (left, top), (left, bottom), (right, top), (right, bottom) are
  // transformed; left/right become the least/greatest x, top the greatest and
  // bottom the least y.
  void TransformRect(float& left, float& right, float& top, float& bottom) const;
  void TransformRect(xfa_rectangle_tmpl<float>& rect) const;
  // The unit square (0, 1, 0, 1) transformed.
  pdf_rect GetUnitRect() const;
  // Area of the image of the unit square.
  float GetUnitArea() const;
  // A scale-and-translate matrix mapping `src` onto `dest`; an axis whose
  // source extent is below 0.001 gets scale 1.
  void MatchRect(const pdf_rect& dest, const pdf_rect& src);

  bool operator==(const vx_matrix& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && e == o.e && f == o.f;
  }
  bool operator!=(const vx_matrix& o) const { return !(*this == o); }
};

#endif  // VX_COORDINATES_H

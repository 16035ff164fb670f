#include "vx/vx_coordinates.h"

#include <math.h>

#include <algorithm>

namespace {

template <class T>
void SwapIf(T& lo, T& hi) {
  if (hi < lo) std::swap(lo, hi);
}

}  // namespace

int VX_FloatToIntSat(float f) {
  if (f != f) return 0;
  // 2147483520 is the largest float below 2^31; -2^31 is exact.
  if (f >= 2147483648.0f) return 2147483647;
  if (f <= -2147483648.0f) return (-2147483647 - 1);
  return (int)f;
}

int VX_FloorToInt(float f) { return VX_FloatToIntSat(floorf(f)); }
int VX_CeilToInt(float f) { return VX_FloatToIntSat(ceilf(f)); }
int VX_RoundToInt(float f) { return VX_FloatToIntSat(roundf(f)); }

// ---------------------------------------------------------------- vx_vector

void vx_vector::Rotate(float angle) {
  float s = sinf(angle), co = cosf(angle);
  float nx = x * co - y * s;
  float ny = x * s + y * co;
  x = nx;
  y = ny;
}

float vx_vector::Length() const { return sqrtf(x * x + y * y); }

// ---------------------------------------------------------------- vx_rect

static int SaturatedDiff(int hi, int lo) {
  int64_t v = (int64_t)hi - (int64_t)lo;
  if (v > 2147483647) return 2147483647;
  if (v < -2147483647 - 1) return -2147483647 - 1;
  return (int)v;
}

int vx_rect::Width() const { return SaturatedDiff(right, left); }
int vx_rect::Height() const { return SaturatedDiff(bottom, top); }

void vx_rect::Offset(int dx, int dy) {
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
}

void vx_rect::Normalize() {
  SwapIf(left, right);
  SwapIf(top, bottom);
}

void vx_rect::Intersect(const vx_rect& o) {
  left = std::max(left, o.left);
  top = std::max(top, o.top);
  right = std::min(right, o.right);
  bottom = std::min(bottom, o.bottom);
  if (right < left || bottom < top) Reset();
}

void vx_rect::Union(const vx_rect& o) {
  left = std::min(left, o.left);
  top = std::min(top, o.top);
  right = std::max(right, o.right);
  bottom = std::max(bottom, o.bottom);
}

int vx_rect::Substract4(vx_rect& other, vx_rect* out) {
  Normalize();
  other.Normalize();
  int n = 0;
  if (left < other.left) out[n++] = vx_rect(left, top, other.left, bottom);
  if (other.left < right && top < other.top) out[n++] = vx_rect(other.left, top, right, other.top);
  if (other.top < bottom && other.right < right)
    out[n++] = vx_rect(other.right, other.top, right, bottom);
  if (other.bottom < bottom) out[n++] = vx_rect(other.left, other.bottom, other.right, bottom);
  for (int i = 0; i < n; i++) out[i].Intersect(*this);
  return n;
}

// ---------------------------------------------------------------- vx_grect

void vx_grect::Normalize() {
  SwapIf(left, right);
  SwapIf(top, bottom);
}

void vx_grect::Intersect(const vx_grect& o) {
  left = std::max(left, o.left);
  top = std::max(top, o.top);
  right = std::min(right, o.right);
  bottom = std::min(bottom, o.bottom);
  if (right < left || bottom < top) left = top = right = bottom = 0;
}

void vx_grect::Union(const vx_grect& o) {
  left = std::min(left, o.left);
  top = std::min(top, o.top);
  right = std::max(right, o.right);
  bottom = std::max(bottom, o.bottom);
}

vx_rect vx_grect::GetInnerRect() const {
  return vx_rect(VX_CeilToInt(left), VX_CeilToInt(top), VX_FloorToInt(right),
                 VX_FloorToInt(bottom));
}

vx_rect vx_grect::GetOutterRect() const {
  return vx_rect(VX_FloorToInt(left), VX_FloorToInt(top), VX_CeilToInt(right),
                 VX_CeilToInt(bottom));
}

vx_rect vx_grect::GetIntRect() const {
  return vx_rect(VX_RoundToInt(left), VX_RoundToInt(top), VX_RoundToInt(right),
                 VX_RoundToInt(bottom));
}

// ---------------------------------------------------------------- pdf_rect

pdf_rect::pdf_rect(const vx_rect& r)
    : left((float)r.left), right((float)r.right), bottom((float)r.top), top((float)r.bottom) {}

void pdf_rect::Normalize() {
  SwapIf(left, right);
  SwapIf(bottom, top);
}

bool pdf_rect::Contains(const pdf_rect& other) const {
  pdf_rect me = *this, o = other;
  me.Normalize();
  o.Normalize();
  return o.left >= me.left && o.right <= me.right && o.bottom >= me.bottom && o.top <= me.top;
}

bool pdf_rect::Contains(float x, float y) const {
  pdf_rect me = *this;
  me.Normalize();
  return x >= me.left && x <= me.right && y >= me.bottom && y <= me.top;
}

void pdf_rect::Transform(const vx_matrix* matrix) {
  if (matrix) matrix->TransformRect(left, right, top, bottom);
}

void pdf_rect::Intersect(const pdf_rect& other) {
  Normalize();
  pdf_rect o = other;
  o.Normalize();
  left = std::max(left, o.left);
  bottom = std::max(bottom, o.bottom);
  right = std::min(right, o.right);
  top = std::min(top, o.top);
  if (left > right || bottom > top) Reset();
}

void pdf_rect::Union(const pdf_rect& other) {
  Normalize();
  pdf_rect o = other;
  o.Normalize();
  left = std::min(left, o.left);
  bottom = std::min(bottom, o.bottom);
  right = std::max(right, o.right);
  top = std::max(top, o.top);
}

vx_rect pdf_rect::GetInnerRect() const {
  pdf_rect n = *this;
  n.Normalize();
  return vx_rect(VX_CeilToInt(n.left), VX_CeilToInt(n.bottom), VX_FloorToInt(n.right),
                 VX_FloorToInt(n.top));
}

vx_rect pdf_rect::GetOutterRect() const {
  pdf_rect n = *this;
  n.Normalize();
  return vx_rect(VX_FloorToInt(n.left), VX_FloorToInt(n.bottom), VX_CeilToInt(n.right),
                 VX_CeilToInt(n.top));
}

// One axis of GetClosestRect: the integer span nearest to [lo, hi].
static void ClosestSpan(float lo, float hi, int& start, int& end) {
  if (hi < lo) std::swap(lo, hi);
  float n = ceilf(hi - lo);
  float s_floor = floorf(lo), s_ceil = ceilf(lo);
  float err_floor = fabsf(hi - (s_floor + n)) + fabsf(lo - s_floor);
  float err_ceil = fabsf(hi - (s_ceil + n)) + fabsf(lo - s_ceil);
  float s = err_ceil < err_floor ? s_ceil : s_floor;
  start = VX_FloatToIntSat(s);
  end = VX_FloatToIntSat(s + n);
}

vx_rect pdf_rect::GetClosestRect() const {
  vx_rect r;
  ClosestSpan(left, right, r.left, r.right);
  ClosestSpan(bottom, top, r.top, r.bottom);
  return r;
}

int pdf_rect::Substract4(pdf_rect& other, pdf_rect* out) {
  Normalize();
  other.Normalize();
  int n = 0;
  if (other.left > left) out[n++] = pdf_rect(left, other.left, bottom, top);
  if (other.left < right && other.top < top) out[n++] = pdf_rect(other.left, right, other.top, top);
  if (other.top > bottom && other.right < right)
    out[n++] = pdf_rect(other.right, right, bottom, other.top);
  if (other.bottom > bottom) out[n++] = pdf_rect(other.left, other.right, bottom, other.bottom);
  for (int i = 0; i < n; i++) {
    out[i].Normalize();
    out[i].Intersect(*this);
  }
  return n;
}

void pdf_rect::UpdateRect(float x, float y) {
  left = std::min(left, x);
  right = std::max(right, x);
  bottom = std::min(bottom, y);
  top = std::max(top, y);
}

pdf_rect pdf_rect::GetBBox(const vx_gpoint* points, int count) {
  if (!points || count <= 0) return pdf_rect();
  pdf_rect r(points[0].x, points[0].x, points[0].y, points[0].y);
  for (int i = 1; i < count; i++) r.UpdateRect(points[i].x, points[i].y);
  return r;
}

// ---------------------------------------------------------------- vx_matrix

void vx_matrix::Concat(float pa, float pb, float pc, float pd, float pe, float pf) {
  float na = a * pa + b * pc;
  float nb = a * pb + b * pd;
  float nc = c * pa + d * pc;
  float nd = c * pb + d * pd;
  float ne = e * pa + f * pc + pe;
  float nf = e * pb + f * pd + pf;
  Set(na, nb, nc, nd, ne, nf);
}

void vx_matrix::Concat(const vx_matrix& other, int prepend) {
  if (prepend) {
    vx_matrix m = other;
    m.Concat(a, b, c, d, e, f);
    *this = m;
  } else {
    Concat(other.a, other.b, other.c, other.d, other.e, other.f);
  }
}

void vx_matrix::Translate(float x, float y, int prepend) {
  if (prepend) {
    e += a * x + c * y;
    f += b * x + d * y;
  } else {
    e += x;
    f += y;
  }
}

void vx_matrix::Scale(float sx, float sy) {
  a *= sx;
  c *= sx;
  e *= sx;
  b *= sy;
  d *= sy;
  f *= sy;
}

void vx_matrix::Rotate(float angle) {
  float s = sinf(angle), co = cosf(angle);
  float na = a * co - b * s, nb = a * s + b * co;
  float nc = c * co - d * s, nd = c * s + d * co;
  float ne = e * co - f * s, nf = e * s + f * co;
  Set(na, nb, nc, nd, ne, nf);
}

void vx_matrix::Shear(float alpha, float beta) {
  float ta = tanf(alpha), tb = tanf(beta);
  float na = a + b * tb, nb = b + a * ta;
  float nc = c + d * tb, nd = d + c * ta;
  float ne = e + f * tb, nf = f + e * ta;
  Set(na, nb, nc, nd, ne, nf);
}

void vx_matrix::Inverse() {
  vx_matrix inv;
  inv.SetInverse(*this);  // stays the identity when this one is singular
  *this = inv;
}

void vx_matrix::SetInverse(const vx_matrix& m) {
  float det = m.a * m.d - m.b * m.c;
  if (det == 0) return;
  float na = m.d / det;
  float nb = -m.b / det;
  float nc = -m.c / det;
  float nd = m.a / det;
  float ne = (m.c * m.f - m.d * m.e) / det;
  float nf = (m.b * m.e - m.a * m.f) / det;
  Set(na, nb, nc, nd, ne, nf);
}

bool vx_matrix::IsScaled() const {
  return fabsf(b) * 1000 < fabsf(a) && fabsf(c) * 1000 < fabsf(d);
}

bool vx_matrix::Is90Rotated() const {
  return fabsf(a) * 1000 < fabsf(b) && fabsf(d) * 1000 < fabsf(c);
}

void vx_matrix::TransformPoint(float& x, float& y) const {
  float nx = a * x + c * y + e;
  float ny = b * x + d * y + f;
  x = nx;
  y = ny;
}

void vx_matrix::TransformPoint(float x, float y, float& tx, float& ty) const {
  tx = a * x + c * y + e;
  ty = b * x + d * y + f;
}

void vx_matrix::TransformPoint(double& x, double& y) const {
  double nx = (double)a * x + (double)c * y + (double)e;
  double ny = (double)b * x + (double)d * y + (double)f;
  x = nx;
  y = ny;
}

float vx_matrix::TransformDistance(float distance) const {
  return (GetXUnit() + GetYUnit()) * distance * 0.5f;
}

float vx_matrix::GetXUnit() const {
  if (b == 0) return fabsf(a);
  if (a == 0) return fabsf(b);
  return sqrtf(a * a + b * b);
}

float vx_matrix::GetYUnit() const {
  if (c == 0) return fabsf(d);
  if (d == 0) return fabsf(c);
  return sqrtf(c * c + d * d);
}

void vx_matrix::TransformRect(float& left, float& right, float& top, float& bottom) const {
  float xs[4], ys[4];
  TransformPoint(left, top, xs[0], ys[0]);
  TransformPoint(left, bottom, xs[1], ys[1]);
  TransformPoint(right, top, xs[2], ys[2]);
  TransformPoint(right, bottom, xs[3], ys[3]);
  float minx = xs[0], maxx = xs[0], miny = ys[0], maxy = ys[0];
  for (int i = 1; i < 4; i++) {
    minx = std::min(minx, xs[i]);
    maxx = std::max(maxx, xs[i]);
    miny = std::min(miny, ys[i]);
    maxy = std::max(maxy, ys[i]);
  }
  left = minx;
  right = maxx;
  top = maxy;
  bottom = miny;
}

vx_grect vx_matrix::TransformRect(const vx_grect& rect) const {
  float l = rect.left, r = rect.right, t = rect.top, bt = rect.bottom;
  TransformRect(l, r, t, bt);
  // In device orientation the top is the least y.
  return vx_grect(l, bt, r, t);
}

void vx_matrix::TransformRect(xfa_rectangle_tmpl<float>& rect) const {
  float l = rect.x, r = rect.x + rect.width, t = rect.y + rect.height, bt = rect.y;
  TransformRect(l, r, t, bt);
  rect.x = l;
  rect.y = bt;
  rect.width = r - l;
  rect.height = t - bt;
}

pdf_rect vx_matrix::GetUnitRect() const {
  pdf_rect r(0, 1, 0, 1);
  r.Transform(this);
  return r;
}

float vx_matrix::GetUnitArea() const {
  float A = sqrtf(a * a + b * b);
  float B = sqrtf(c * c + d * d);
  float C = sqrtf((a + c) * (a + c) + (b + d) * (b + d));
  float s = (A + B + C) * 0.5f;
  float p = s * (s - A) * (s - B) * (s - C);
  // Rounding makes p slightly negative for a flat triangle, whose area is 0.
  if (p < 0) p = 0;
  return sqrtf(p) * 2;
}

void vx_matrix::MatchRect(const pdf_rect& dest, const pdf_rect& src) {
  float sw = src.left - src.right;
  float sh = src.bottom - src.top;
  a = fabsf(sw) < 0.001f ? 1 : (dest.left - dest.right) / sw;
  d = fabsf(sh) < 0.001f ? 1 : (dest.bottom - dest.top) / sh;
  b = c = 0;
  e = dest.left - src.left * a;
  f = dest.bottom - src.bottom * d;
}

// Triangle meshes (free-form and lattice Gouraud shadings) filled by a
// scanline filler of their own, and Coons / tensor patch meshes subdivided
// until each piece is small or uniform enough to be filled in one colour.
#include <math.h>
#include <stdint.h>

#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_render_shading.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"
#include "vx/vx_system.h"
#include "vx/vx_work_budget.h"

namespace {

// Paints PDF mesh shadings into an ARGB bitmap, with vertices and control points already moved
// into device space. The triangle routines decode vertices, carry some of them over from one
// triangle or row to the next, put each triangle through a bounds and budget test and fill it row
// by row from its edge crossings. The patch routine turns each patch into four boundary curves and
// splits them recursively, until a piece is small or nearly even in colour and is drawn as one
// closed path. Points and corner colours outlive each patch because the next may share an edge, so
// stream data must be consumed in order even for shapes that are not drawn.
uint32_t PackColor(int alpha, float r, float g, float b) {
  return (uint32_t)alpha << 24 | (uint32_t)PDF_ShadingChannel(r) << 16 |
         (uint32_t)PDF_ShadingChannel(g) << 8 | (uint32_t)PDF_ShadingChannel(b);
}

bool VertexFinite(const pdf_mesh_vertex& v) { return isfinite(v.x) && isfinite(v.y); }

// Whether a triangle is worth filling: it meets the bitmap (cells wholly
// off it are dropped before any set-up) and the budget still pays for it,
// by the cell and by the share of the bitmap it covers.
// False with the budget spent ends the mesh.
bool TakeTriangle(const vx_dib* bitmap, const pdf_mesh_vertex t[3], vx_work_budget* budget,
                  bool* spent) {
  float min_x = t[0].x, max_x = t[0].x, min_y = t[0].y, max_y = t[0].y;
  for (int i = 1; i < 3; i++) {
    min_x = fminf(min_x, t[i].x);
    max_x = fmaxf(max_x, t[i].x);
    min_y = fminf(min_y, t[i].y);
    max_y = fmaxf(max_y, t[i].y);
  }
  const double width = bitmap->GetWidth(), height = bitmap->GetHeight();
  // Written as a negated conjunction so that a not-a-number bound fails the test as well. A box
  // that only touches the bitmap's edge passes, with a share of zero.
  if (!(max_x >= 0 && max_y >= 0 && min_x <= width && min_y <= height)) return false;
  // Its pixels are paid by their share of the bitmap, as a fill is.
  const double covered =
      (fmin(max_x, width) - fmax(min_x, 0.0)) * (fmin(max_y, height) - fmax(min_y, 0.0)) / 2;
  // Half the clipped bounding box stands for the triangle's area. On a 200 by 100 bitmap, a box
  // from (50, -20) to (150, 50) is clipped to 100 by 50, giving 2500 of 20000 pixels, so an eighth
  // of the full-bitmap work is charged on top of the fixed cell cost.
  const int64_t share =
      width * height > 0 ? (int64_t)(PDF_RENDER_CLIP_MASK_WORK * covered / (width * height)) : 0;
  // The flag is only ever raised here, so the caller must start it at false. It tells an exhausted
  // budget, which ends the mesh, from an off-bitmap triangle, which is merely skipped.
  if (budget && !budget->Spend(PDF_RENDER_MESH_CELL_WORK + share)) {
    *spent = true;
    return false;
  }
  return true;
}

}  // namespace

// Returns 1 and sets x where row y meets the segment, both ends included. On 0, for a horizontal
// segment or a row beyond its ends, x is left untouched.
int PDF_GetScanlineIntersect(int y, float x1, float y1, float x2, float y2, float& x) {
  if (y1 == y2) return 0;
  if (y1 < y2) {
    if (y < y1 || y > y2) return 0;
  } else {
    if (y < y2 || y > y1) return 0;
  }
  x = x1 + ((float)y - y1) * (x2 - x1) / (y2 - y1);
  return 1;
}

void PDF_DrawGouraudTriangle(vx_dib* bitmap, int alpha, const pdf_mesh_vertex triangle[3]) {
  if (!bitmap->GetBuffer()) return;
  // Coordinates that are not finite would make the row and column bounds
  // meaningless; such a triangle is dropped.
  for (int i = 0; i < 3; i++) {
    if (!VertexFinite(triangle[i])) return;
  }
  float min_y = triangle[0].y, max_y = triangle[0].y;
  for (int i = 1; i < 3; i++) {
    if (triangle[i].y < min_y) min_y = triangle[i].y;
    if (triangle[i].y > max_y) max_y = triangle[i].y;
  }
  // A triangle of no height has only horizontal edges, which yield no crossings.
  if (min_y == max_y) return;
  const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
  // Bounds are clamped as floats, so huge coordinates never reach an int.
  double top = floor(min_y), bottom = ceil(max_y);
  if (top < 0) top = 0;
  if (bottom > height - 1) bottom = height - 1;
  if (top > bottom) return;
  for (int y = (int)top; y <= (int)bottom; y++) {
    uint32_t* row = (uint32_t*)(bitmap->GetBuffer() + (size_t)y * bitmap->GetPitch());
    float xs[3], colors[3][3];
    int count = 0;
    for (int i = 0; i < 3; i++) {
      const pdf_mesh_vertex& v1 = triangle[i];
      const pdf_mesh_vertex& v2 = triangle[(i + 1) % 3];
      // A horizontal edge has no single crossing and would divide by zero below; the other two
      // edges bound its row.
      if (v1.y == v2.y) continue;
      float lo = v1.y < v2.y ? v1.y : v2.y, hi = v1.y < v2.y ? v2.y : v1.y;
      // Both ends count, so a vertex lying exactly on a row belongs to both its edges. With
      // vertices at y = 0, 5 and 10, row 5 can collect three crossings, which is why the arrays
      // hold three.
      if ((float)y < lo || (float)y > hi) continue;
      float f = ((float)y - v1.y) / (v2.y - v1.y);
      xs[count] = v1.x + f * (v2.x - v1.x);
      colors[count][0] = v1.r + f * (v2.r - v1.r);
      colors[count][1] = v1.g + f * (v2.g - v1.g);
      colors[count][2] = v1.b + f * (v2.b - v1.b);
      count++;
    }
    // A row through a vertex may meet one or three edges: left unfilled.
    if (count != 2) continue;
    int left = xs[0] < xs[1] ? 0 : 1;
    int right = 1 - left;
    // The span is widened outwards to whole pixels, with the end exclusive: crossings at 2.3 and
    // 6.2 give start 2 and end 7, so pixels 2 to 6 are written.
    double start = floor(xs[left]), end = ceil(xs[right]);
    double span = end - start;
    // Two crossings at the same whole x give a span of zero, which must not reach the division
    // below.
    if (span <= 0) continue;
    double first = start < 0 ? 0 : start;
    double last = end > width ? width : end;
    if (first >= last) continue;
    double step[3], color[3];
    for (int c = 0; c < 3; c++) {
      step[c] = (colors[right][c] - colors[left][c]) / span;
      // When the left part is cut off by the bitmap, the colour skips ahead by the hidden pixels:
      // a start of -3 advances it three steps, so clipping does not shift the gradient.
      color[c] = colors[left][c] + step[c] * (first - start);
    }
    for (int x = (int)first; x < (int)last; x++) {
      // Stepping comes before writing, so an unclipped run begins one step past the left colour
      // and its last pixel lands on the right one.
      for (int c = 0; c < 3; c++) color[c] += step[c];
      // The pixel is replaced, not blended, so where triangles overlap the later one wins.
      row[x] = PackColor(alpha, (float)color[0], (float)color[1], (float)color[2]);
    }
  }
}

void PDF_DrawFreeGouraudShading(vx_dib* pBitmap, vx_matrix* matrix, pdf_stream* stream,
                                pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace,
                                int alpha, vx_work_budget* budget) {
  VX_ASSERT(pBitmap->GetFormat() == VX_DIB_Argb);
  if (!stream || stream->GetType() != PDFOBJ_STREAM) return;
  pdf_mesh_stream mesh;
  if (!mesh.Load(stream, funcs, nfuncs, colorspace)) return;
  // Zeroed so that a stream whose first flag is not 0 still continues from defined vertices.
  pdf_mesh_vertex triangle[3] = {};
  while (!mesh.m_BitStream.IsEOF()) {
    pdf_mesh_vertex vertex;
    int flag = mesh.GetVertex(vertex, matrix);
    if (flag == 0) {
      triangle[0] = vertex;
      // A new triangle takes three vertices in a row; the flags returned with the second and third
      // are ignored.
      for (int i = 1; i < 3; i++) mesh.GetVertex(triangle[i], matrix);
    } else if (flag == 1) {
      // Flag 1 keeps the edge between the last two vertices. Any other non-zero flag falls to the
      // branch below, which keeps the first and last vertices instead.
      triangle[0] = triangle[1];
      triangle[1] = triangle[2];
      triangle[2] = vertex;
    } else {
      triangle[1] = triangle[2];
      triangle[2] = vertex;
    }
    bool spent = false;
    // The vertices have been shifted by now whatever this test says, since the next triangle may
    // share an edge with one that was skipped.
    if (TakeTriangle(pBitmap, triangle, budget, &spent))
      PDF_DrawGouraudTriangle(pBitmap, alpha, triangle);
    if (spent) return;
  }
}

void PDF_DrawLatticeGouraudShading(vx_dib* pBitmap, vx_matrix* matrix, pdf_stream* stream,
                                   pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace,
                                   int alpha, vx_work_budget* budget) {
  VX_ASSERT(pBitmap->GetFormat() == VX_DIB_Argb);
  if (!stream || stream->GetType() != PDFOBJ_STREAM) return;
  int per_row = stream->GetDict()->GetInteger("VerticesPerRow");
  // A single column of vertices spans no cell.
  if (per_row < 2) return;
  pdf_mesh_stream mesh;
  if (!mesh.Load(stream, funcs, nfuncs, colorspace)) return;
  // A row needs at least a byte per vertex, so a count beyond the data is
  // refused before anything is allocated.
  if (!mesh.m_pStream || (uint64_t)per_row > (uint64_t)mesh.m_pStream->GetSize() + 1) return;
  // One block holds two rows, so memory use does not grow with the number of rows in the mesh.
  pdf_mesh_vertex* rows =
      (pdf_mesh_vertex*)VX_AllocMemoryArray((size_t)per_row * 2, sizeof(pdf_mesh_vertex));
  if (!rows) return;
  pdf_mesh_vertex* previous = rows;
  pdf_mesh_vertex* next = rows + per_row;
  if (mesh.GetVertexRow(previous, per_row, matrix)) {
    bool spent = false;
    // Each further row forms a strip with the one before it; a row that cannot be read ends the
    // mesh.
    while (!spent && mesh.GetVertexRow(next, per_row, matrix)) {
      for (int i = 0; i < per_row - 1 && !spent; i++) {
        // Each cell is cut along the diagonal from previous[i + 1] to next[i], and both triangles
        // share that edge. Three vertices per row thus give two cells and four triangles per
        // strip.
        pdf_mesh_vertex first[3] = {previous[i + 1], next[i], previous[i]};
        if (TakeTriangle(pBitmap, first, budget, &spent))
          PDF_DrawGouraudTriangle(pBitmap, alpha, first);
        pdf_mesh_vertex second[3] = {previous[i + 1], next[i], next[i + 1]};
        if (!spent && TakeTriangle(pBitmap, second, budget, &spent))
          PDF_DrawGouraudTriangle(pBitmap, alpha, second);
      }
      // The row just read becomes the upper row of the next strip, and the older row's storage is
      // reused for reading.
      pdf_mesh_vertex* swap = previous;
      previous = next;
      next = swap;
    }
  }
  // Freed through the original pointer, because previous and next trade places and either may
  // point into the middle of the block.
  VX_FreeMemory(rows);
}

// Converts Bezier control values to the polynomial a*t^3 + b*t^2 + c*t + d, the form in which
// halving and blending curves is plain arithmetic on coefficients. GetPoints is the inverse.
void pdf_coon_bezier_1d::FromPoints(float p0, float p1, float p2, float p3) {
  a = -p0 + 3 * p1 - 3 * p2 + p3;
  b = 3 * p0 - 6 * p1 + 3 * p2;
  c = 3 * p1 - 3 * p0;
  d = p0;
}

void pdf_coon_bezier_1d::GetPoints(float p[4]) const {
  p[0] = d;
  p[1] = d + c / 3;
  p[2] = d + c * 2 / 3 + b / 3;
  p[3] = a + b + c + d;
}

// Substitutes t = s/2, so s from 0 to 1 covers the first half of the curve. The result is exact
// apart from rounding, not an approximation.
void pdf_coon_bezier_1d::FirstHalf(pdf_coon_bezier_1d& out) const {
  out.a = a / 8;
  out.b = b / 4;
  out.c = c / 2;
  out.d = d;
}

// Substitutes t = (1 + s)/2 and gathers powers of s. The new d is the curve's value at t = 1/2, so
// this half starts where FirstHalf ends.
void pdf_coon_bezier_1d::SecondHalf(pdf_coon_bezier_1d& out) const {
  out.a = a / 8;
  out.b = 3 * a / 8 + b / 4;
  out.c = 3 * a / 8 + b / 2 + c / 2;
  out.d = a / 8 + b / 4 + c / 2 + d;
}

// a + b + c is the value at t = 1 less the value at t = 0, so this measures the displacement
// between the ends and not the length along the curve.
float pdf_coon_bezier_1d::Distance() const { return fabsf(a + b + c); }

void pdf_coon_bezier::FromPoints(float x0, float y0, float x1, float y1, float x2, float y2,
                                 float x3, float y3) {
  x.FromPoints(x0, x1, x2, x3);
  y.FromPoints(y0, y1, y2, y3);
}

void pdf_coon_bezier::FirstHalf(pdf_coon_bezier& out) const {
  x.FirstHalf(out.x);
  y.FirstHalf(out.y);
}

void pdf_coon_bezier::SecondHalf(pdf_coon_bezier& out) const {
  x.SecondHalf(out.x);
  y.SecondHalf(out.y);
}

namespace {

// The Coons surface along the middle of the side curves: the blend of the
// two opposite curves A0, A1 corrected by how far the crossing curves B0,
// B1 bulge at their middle.
pdf_coon_bezier_1d MiddleCurve1d(const pdf_coon_bezier_1d& a0, const pdf_coon_bezier_1d& a1,
                                 const pdf_coon_bezier_1d& b0, const pdf_coon_bezier_1d& b1) {
  float bulge0 = b0.Value(0.5f) - (b0.Value(0) + b0.Value(1)) / 2;
  float bulge1 = b1.Value(0.5f) - (b1.Value(0) + b1.Value(1)) / 2;
  pdf_coon_bezier_1d m;
  m.a = (a0.a + a1.a) / 2;
  m.b = (a0.b + a1.b) / 2;
  // The bulge correction is linear along the curve, bulge0 at its start and bulge1 at its end, so
  // it touches only c and d. It makes the middle curve begin and end on the midpoints of B0 and
  // B1, where the halved side curves meet it.
  m.c = (a0.c + a1.c) / 2 + bulge1 - bulge0;
  m.d = (a0.d + a1.d) / 2 + bulge0;
  return m;
}

pdf_coon_bezier MiddleCurve(const pdf_coon_bezier& a0, const pdf_coon_bezier& a1,
                            const pdf_coon_bezier& b0, const pdf_coon_bezier& b1) {
  pdf_coon_bezier m;
  m.x = MiddleCurve1d(a0.x, a1.x, b0.x, b1.x);
  m.y = MiddleCurve1d(a0.y, a1.y, b0.y, b1.y);
  return m;
}

// Blends the four corner colours at grid point (i, j) of an sx by sy grid, with colours 0 and 3
// along j = 0 and 1 and 2 along j = sy. With corners 0, 100, 100, 200 in index order, sx = 4, sy =
// 2 and i = j = 1, e0 is 50, e1 is 100 and the result is 75. Neighbouring cells ask for the same
// grid point and so agree on its colour.
void CornerColor(const pdf_coon_patch* patch, int sx, int sy, int i, int j, int out[3]) {
  for (int c = 0; c < 3; c++) {
    // 64-bit products: the scales reach 2^24 and the channel range is
    // signed 9 bits.
    int64_t s0 = patch->colors[0][c], s1 = patch->colors[1][c];
    int64_t s2 = patch->colors[2][c], s3 = patch->colors[3][c];
    int64_t e0 = s0 + (s3 - s0) * i / sx;
    int64_t e1 = s1 + (s2 - s1) * i / sx;
    out[c] = (int)(e0 + (e1 - e0) * j / sy);
  }
}

int ColorDistance(const int a[3], const int b[3]) {
  int most = 0;
  for (int c = 0; c < 3; c++) {
    int diff = a[c] > b[c] ? a[c] - b[c] : b[c] - a[c];
    if (diff > most) most = diff;
  }
  return most;
}

// True when the control points of all four curves (which enclose the
// sub-patch) lie wholly off the bitmap; not-a-number counts as off.
bool PatchOutside(const pdf_coon_patch* patch, const pdf_coon_bezier* curves[4]) {
  float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  bool any = false;
  for (int k = 0; k < 4; k++) {
    float px[4], py[4];
    curves[k]->x.GetPoints(px);
    curves[k]->y.GetPoints(py);
    for (int i = 0; i < 4; i++) {
      if (!isfinite(px[i]) || !isfinite(py[i])) return true;
      if (!any || px[i] < min_x) min_x = px[i];
      if (!any || px[i] > max_x) max_x = px[i];
      if (!any || py[i] < min_y) min_y = py[i];
      if (!any || py[i] > max_y) max_y = py[i];
      any = true;
    }
  }
  return max_x <= 0 || max_y <= 0 || min_x >= patch->width || min_y >= patch->height;
}

}  // namespace

// Draws cell (l, m) of a patch divided into sx by sy cells, covering l/sx to (l + 1)/sx in u and
// likewise m and sy in v. U0 and U1 run along u at the low and high v edge, V0 and V1 along v at
// the low and high u edge. Adjoining curves must share their end points, or the outline below
// would not join up.
void PDF_DrawCoonPatch(pdf_coon_patch* patch, int sx, int sy, int l, int m, pdf_coon_bezier U0,
                       pdf_coon_bezier U1, pdf_coon_bezier V0, pdf_coon_bezier V1, int depth) {
  const pdf_coon_bezier* curves[4] = {&U0, &U1, &V0, &V1};
  // Tested again at every level, so the parts of a large patch that fall off the bitmap stop
  // dividing early.
  if (PatchOutside(patch, curves)) return;
  if (patch->budget && patch->budget->IsSpent()) return;
  bool small = U0.Distance() < 2 && U1.Distance() < 2 && V0.Distance() < 2 && V1.Distance() < 2;
  // The depth cap keeps the integer scales in range and the recursion
  // bounded whatever the coordinates.
  if (depth >= PDF_COON_MAX_DEPTH) small = true;
  int c00[3], c01[3], c10[3], c11[3];
  // Worked out ahead of the size test because it is the fill colour; the other corners serve only
  // to decide on splitting.
  CornerColor(patch, sx, sy, l, m, c00);
  int d_bottom = 0, d_left = 0, d_top = 0, d_right = 0;
  if (!small) {
    CornerColor(patch, sx, sy, l, m + 1, c01);
    CornerColor(patch, sx, sy, l + 1, m + 1, c11);
    CornerColor(patch, sx, sy, l + 1, m, c10);
    d_bottom = ColorDistance(c00, c10);
    d_left = ColorDistance(c00, c01);
    d_top = ColorDistance(c01, c11);
    d_right = ColorDistance(c11, c10);
  }
  // A channel running from 0 to 128 along u differs by 4 across 1/32 of the patch and by 2 across
  // 1/64, so such a patch is split to 64 steps unless its pieces become small sooner.
  if (small || (d_bottom <= 3 && d_left <= 3 && d_top <= 3 && d_right <= 3)) {
    float ux0[4], uy0[4], ux1[4], uy1[4], vx0[4], vy0[4], vx1[4], vy1[4];
    U0.x.GetPoints(ux0);
    U0.y.GetPoints(uy0);
    U1.x.GetPoints(ux1);
    U1.y.GetPoints(uy1);
    V0.x.GetPoints(vx0);
    V0.y.GetPoints(vy0);
    V1.x.GetPoints(vx1);
    V1.y.GetPoints(vy1);
    vx_path* path = patch->path;
    // The outline goes forward along U0 and V1, then backward along U1 and V0, to its starting
    // point: one move and four curves of three points make 13. The path object is shared by all
    // pieces and overwritten for each.
    path->SetPoint(0, ux0[0], uy0[0], VXPATH_MOVE);
    path->SetPoint(1, ux0[1], uy0[1], VXPATH_BEZIER);
    path->SetPoint(2, ux0[2], uy0[2], VXPATH_BEZIER);
    path->SetPoint(3, vx1[0], vy1[0], VXPATH_BEZIER);
    path->SetPoint(4, vx1[1], vy1[1], VXPATH_BEZIER);
    path->SetPoint(5, vx1[2], vy1[2], VXPATH_BEZIER);
    path->SetPoint(6, ux1[3], uy1[3], VXPATH_BEZIER);
    path->SetPoint(7, ux1[2], uy1[2], VXPATH_BEZIER);
    path->SetPoint(8, ux1[1], uy1[1], VXPATH_BEZIER);
    path->SetPoint(9, vx0[3], vy0[3], VXPATH_BEZIER);
    path->SetPoint(10, vx0[2], vy0[2], VXPATH_BEZIER);
    path->SetPoint(11, vx0[1], vy0[1], VXPATH_BEZIER);
    path->SetPoint(12, vx0[0], vy0[0], VXPATH_BEZIER);
    if (patch->budget && !patch->budget->Spend(PDF_RENDER_MESH_CELL_WORK)) return;
    unsigned color = (unsigned)patch->alpha << 24 | (unsigned)(c00[0] & 0xFF) << 16 |
                     (unsigned)(c00[1] & 0xFF) << 8 | (unsigned)(c00[2] & 0xFF);
    patch->device->DrawPath(path, nullptr, nullptr, color, 0,
                            VX_FILLRULE_NONZERO | VX_FILL_SOLID_COVER);
    return;
  }
  // Colour hardly changes along u, so only v is halved, giving two pieces where the general case
  // makes four.
  if (d_top <= 3 && d_bottom <= 3) {
    pdf_coon_bezier middle = MiddleCurve(U0, U1, V0, V1);
    pdf_coon_bezier v0a, v0b, v1a, v1b;
    V0.FirstHalf(v0a);
    V0.SecondHalf(v0b);
    V1.FirstHalf(v1a);
    V1.SecondHalf(v1b);
    PDF_DrawCoonPatch(patch, sx, sy * 2, l, m * 2, U0, middle, v0a, v1a, depth + 1);
    PDF_DrawCoonPatch(patch, sx, sy * 2, l, m * 2 + 1, middle, U1, v0b, v1b, depth + 1);
    return;
  }
  // The mirror case: colour is steady along v, so only u is halved and the curve roles are
  // exchanged.
  if (d_left <= 3 && d_right <= 3) {
    pdf_coon_bezier middle = MiddleCurve(V0, V1, U0, U1);
    pdf_coon_bezier u0a, u0b, u1a, u1b;
    U0.FirstHalf(u0a);
    U0.SecondHalf(u0b);
    U1.FirstHalf(u1a);
    U1.SecondHalf(u1b);
    PDF_DrawCoonPatch(patch, sx * 2, sy, l * 2, m, u0a, u1a, V0, middle, depth + 1);
    PDF_DrawCoonPatch(patch, sx * 2, sy, l * 2 + 1, m, u0b, u1b, middle, V1, depth + 1);
    return;
  }
  // Both middle curves pass through the same centre point, up to rounding, so the four pieces meet
  // there without a gap.
  pdf_coon_bezier m_u = MiddleCurve(U0, U1, V0, V1);  // v = 1/2, along u
  pdf_coon_bezier n_v = MiddleCurve(V0, V1, U0, U1);  // u = 1/2, along v
  pdf_coon_bezier u0a, u0b, u1a, u1b, v0a, v0b, v1a, v1b, ma, mb, na, nb;
  U0.FirstHalf(u0a);
  U0.SecondHalf(u0b);
  U1.FirstHalf(u1a);
  U1.SecondHalf(u1b);
  V0.FirstHalf(v0a);
  V0.SecondHalf(v0b);
  V1.FirstHalf(v1a);
  V1.SecondHalf(v1b);
  m_u.FirstHalf(ma);
  m_u.SecondHalf(mb);
  n_v.FirstHalf(na);
  n_v.SecondHalf(nb);
  // Doubling both scales and indices keeps each child on its parent's grid: cell (1, 0) of 2 by 2
  // becomes cells (2, 0), (2, 1), (3, 0) and (3, 1) of 4 by 4.
  PDF_DrawCoonPatch(patch, sx * 2, sy * 2, l * 2, m * 2, u0a, ma, v0a, na, depth + 1);
  PDF_DrawCoonPatch(patch, sx * 2, sy * 2, l * 2, m * 2 + 1, ma, u1a, v0b, nb, depth + 1);
  PDF_DrawCoonPatch(patch, sx * 2, sy * 2, l * 2 + 1, m * 2, u0b, mb, na, v1a, depth + 1);
  PDF_DrawCoonPatch(patch, sx * 2, sy * 2, l * 2 + 1, m * 2 + 1, mb, u1b, nb, v1b, depth + 1);
}

void PDF_DrawCoonPatchMeshes(int tensor, vx_dib* pBitmap, vx_matrix* matrix, pdf_stream* stream,
                             pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace,
                             int alpha, vx_work_budget* budget) {
  VX_ASSERT(pBitmap->GetFormat() == VX_DIB_Argb);
  if (!stream || stream->GetType() != PDFOBJ_STREAM) return;
  pdf_mesh_stream mesh;
  if (!mesh.Load(stream, funcs, nfuncs, colorspace)) return;
  vx_device device;
  if (!device.Attach(pBitmap)) return;
  vx_path path;
  path.SetPointCount(13);
  pdf_coon_patch patch = {};
  patch.path = &path;
  patch.device = &device;
  patch.alpha = alpha;
  patch.width = pBitmap->GetWidth();
  patch.height = pBitmap->GetHeight();
  patch.budget = budget;
  const int point_count = tensor ? 16 : 12;
  float px[16] = {}, py[16] = {};
  while (!mesh.m_BitStream.IsEOF() && !(budget && budget->IsSpent())) {
    int flag = mesh.GetFlag();
    int first_point = 0, first_color = 0;
    // The new patch continues an edge of the previous one, which supplies its first four points
    // and two colours. Flag 1 takes points 3 to 6 with colours 1 and 2, flag 2 points 6 to 9 with
    // colours 2 and 3, and flag 3 points 9, 10, 11 and 0 with colours 3 and 0.
    if (flag >= 1 && flag <= 3) {
      float tx[4], ty[4];
      for (int i = 0; i < 4; i++) {
        tx[i] = px[(flag * 3 + i) % 12];
        ty[i] = py[(flag * 3 + i) % 12];
      }
      // Copied through temporaries because source and target overlap: for flag 3, point 0 is read
      // last, after a direct copy would have replaced it. The colours need the same care.
      for (int i = 0; i < 4; i++) {
        px[i] = tx[i];
        py[i] = ty[i];
      }
      int s0[3], s1[3];
      for (int c = 0; c < 3; c++) {
        s0[c] = patch.colors[flag][c];
        s1[c] = patch.colors[(flag + 1) % 4][c];
      }
      for (int c = 0; c < 3; c++) {
        patch.colors[0][c] = s0[c];
        patch.colors[1][c] = s1[c];
      }
      first_point = 4;
      first_color = 2;
    }
    // All 16 points of a tensor patch are read so that the colours after them are found in place;
    // the curves below use points 0 to 11.
    for (int i = first_point; i < point_count; i++) {
      mesh.GetCoords(px[i], py[i]);
      // Only points just read are transformed; those carried over are already in device space.
      if (matrix) matrix->TransformPoint(px[i], py[i]);
    }
    // Colours are read even for an off-bitmap patch: a following patch may
    // continue it and share its corners.
    for (int i = first_color; i < 4; i++) {
      float r, g, b;
      mesh.GetColor(r, g, b);
      patch.colors[i][0] = PDF_ShadingChannel(r);
      patch.colors[i][1] = PDF_ShadingChannel(g);
      patch.colors[i][2] = PDF_ShadingChannel(b);
    }
    pdf_coon_bezier U0, U1, V0, V1;
    // The twelve points run round the boundary, with colours 0 to 3 at points 0, 3, 6 and 9. U0
    // and V1 therefore take theirs in descending order, so that opposite curves run the same way,
    // as the blending requires.
    U0.FromPoints(px[0], py[0], px[11], py[11], px[10], py[10], px[9], py[9]);
    U1.FromPoints(px[3], py[3], px[4], py[4], px[5], py[5], px[6], py[6]);
    V0.FromPoints(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]);
    V1.FromPoints(px[9], py[9], px[8], py[8], px[7], py[7], px[6], py[6]);
    PDF_DrawCoonPatch(&patch, 1, 1, 0, 0, U0, U1, V0, V1);
  }
}

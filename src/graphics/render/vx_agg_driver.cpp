
#include "vx_agg_driver.h"

#include <limits.h>
#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "agg_basics.h"
#include "agg_conv_dash.h"
#include "agg_conv_stroke.h"
#include "agg_conv_transform.h"
#include "agg_curves.h"
#include "agg_path_storage.h"
#include "agg_rasterizer_cells_aa.h"
#include "agg_rasterizer_scanline_aa_nogamma.h"
#include "agg_rasterizer_sl_clip.h"
#include "agg_scanline_u.h"
#include "agg_trans_affine.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_image_renderer.h"
#include "vx/vx_image_stretcher.h"
#include "vx/vx_path.h"
#include "vx/vx_work_budget.h"
#include "vx_span_renderer.h"

// Anti-aliased coverage from AGG's cell accumulator, with the identity
// gamma. The sweep is our own so that signed cell sums are scaled by
// multiplication (well defined for negative values) rather than shifted.
class vx_agg_rasterizer {
 public:
  vx_agg_rasterizer() : m_bNonZero(true), m_StartX(0), m_StartY(0), m_bOpen(false), m_ScanY(0) {}

  // Far-off points saturate instead of overflowing the fixed-point cells.
  void clip_box(double x1, double y1, double x2, double y2) {
    m_Clipper.clip_box(Conv::upscale(x1), Conv::upscale(y1), Conv::upscale(x2), Conv::upscale(y2));
  }
  // Keeps only the cells of rows [top, bottom), the only rows drawn (a
  // band of a page): the coverage of a row comes from its own cells alone,
  // so those rows come out the same, without sorting and sweeping the rest.
  void keep_rows(int top, int bottom) {
    m_Rows.top = top << agg::poly_subpixel_shift;
    m_Rows.bottom = bottom << agg::poly_subpixel_shift;
  }
  void filling_rule(agg::filling_rule_e rule) { m_bNonZero = rule == agg::fill_non_zero; }

  template <class VertexSource>
  void add_path(VertexSource& vs) {
    double x, y;
    unsigned cmd;
    vs.rewind(0);
    while (!agg::is_stop(cmd = vs.vertex(&x, &y))) {
      if (agg::is_move_to(cmd)) {
        ClosePolygon();
        m_StartX = Conv::upscale(x);
        m_StartY = Conv::upscale(y);
        m_Clipper.move_to(m_StartX, m_StartY);
        m_bOpen = true;
      } else if (agg::is_vertex(cmd)) {
        m_Clipper.line_to(m_Rows, Conv::upscale(x), Conv::upscale(y));
        m_bOpen = true;
      } else if (agg::is_close(cmd)) {
        ClosePolygon();
      }
    }
  }

  int min_x() const { return m_Cells.min_x(); }
  int min_y() const { return m_Cells.min_y(); }
  int max_x() const { return m_Cells.max_x(); }
  int max_y() const { return m_Cells.max_y(); }

  bool rewind_scanlines() {
    ClosePolygon();
    m_Cells.sort_cells();
    if (m_Cells.total_cells() == 0) return false;
    m_ScanY = m_Cells.min_y();
    return true;
  }

  bool sweep_scanline(agg::scanline_u8& sl) {
    const int one = 1 << (agg::poly_subpixel_shift + 1);
    for (;;) {
      if (m_ScanY > m_Cells.max_y()) return false;
      sl.reset_spans();
      unsigned num = m_Cells.scanline_num_cells(m_ScanY);
      const agg::cell_aa* const* cells = m_Cells.scanline_cells(m_ScanY);
      int cover = 0;
      while (num) {
        const agg::cell_aa* cell = *cells;
        int x = cell->x;
        int area = cell->area;
        cover += cell->cover;
        while (--num) {
          cell = *++cells;
          if (cell->x != x) break;
          area += cell->area;
          cover += cell->cover;
        }
        if (area) {
          unsigned alpha = Alpha(cover * one - area);
          if (alpha) sl.add_cell(x, alpha);
          x++;
        }
        if (num && cell->x > x) {
          unsigned alpha = Alpha(cover * one);
          if (alpha) sl.add_span(x, cell->x - x, alpha);
        }
      }
      if (sl.num_spans()) break;
      ++m_ScanY;
    }
    sl.finalize(m_ScanY);
    ++m_ScanY;
    return true;
  }

 private:
  typedef agg::ras_conv_int_sat Conv;

  void ClosePolygon() {
    if (m_bOpen) m_Clipper.line_to(m_Rows, m_StartX, m_StartY);
    m_bOpen = false;
  }
  // Coverage 0..255 of an accumulated signed area.
  unsigned Alpha(int area) const {
    int cover = area / (1 << (agg::poly_subpixel_shift * 2 + 1 - 8));
    if (cover < 0) cover = -cover;
    if (!m_bNonZero) {
      cover &= 511;
      if (cover > 256) cover = 512 - cover;
    }
    return cover > 255 ? 255 : (unsigned)cover;
  }

  // Passes the clipped lines on to the cells, leaving out those whose
  // cells all lie in rows outside [top, bottom) (in subpixels) and the
  // part outside of an upright one, whose cells are a row's share each.
  struct row_filter {
    agg::rasterizer_cells_aa<agg::cell_aa>* cells;
    int top = INT_MIN, bottom = INT_MAX;
    void line(int x1, int y1, int x2, int y2) {
      if ((y1 <= top && y2 <= top) || (y1 >= bottom && y2 >= bottom)) return;
      if (x1 == x2) {
        y1 = y1 < top ? top : (y1 > bottom ? bottom : y1);
        y2 = y2 < top ? top : (y2 > bottom ? bottom : y2);
        if (y1 == y2) return;
      }
      cells->line(x1, y1, x2, y2);
    }
  };

  agg::rasterizer_cells_aa<agg::cell_aa> m_Cells;
  row_filter m_Rows{&m_Cells};
  agg::rasterizer_sl_clip<Conv> m_Clipper;
  bool m_bNonZero;
  int m_StartX, m_StartY;
  bool m_bOpen;
  int m_ScanY;
};

bool VX_IsPathFinite(const vx_path* path, const vx_matrix* matrix) {
  if (matrix && !(isfinite(matrix->a) && isfinite(matrix->b) && isfinite(matrix->c) &&
                  isfinite(matrix->d) && isfinite(matrix->e) && isfinite(matrix->f)))
    return false;
  const int count = path->GetPointCount();
  for (int i = 0; i < count; i++) {
    float x = path->GetPointX(i), y = path->GetPointY(i);
    if (!isfinite(x) || !isfinite(y)) return false;
    if (matrix) {
      matrix->TransformPoint(x, y);
      if (!isfinite(x) || !isfinite(y)) return false;
    }
  }
  return true;
}

namespace {

void MapPoint(const vx_matrix* matrix, float& x, float& y) {
  if (matrix) matrix->TransformPoint(x, y);
}

// Converts a path into the rasteriser's storage, flattening Beziers.
// True when the four points lie wholly to one side of the box: the curve
// they control cannot enter it.
bool CurveMisses(const float* xs, const float* ys, const vx_rect& box) {
  const float margin = 2;
  float x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  for (int k = 1; k < 4; k++) {
    x0 = std::min(x0, xs[k]);
    x1 = std::max(x1, xs[k]);
    y0 = std::min(y0, ys[k]);
    y1 = std::max(y1, ys[k]);
  }
  return x1 < box.left - margin || x0 > box.right + margin || y1 < box.top - margin ||
         y0 > box.bottom + margin;
}

// With `visible` (device pixels, the path mapped to them), a curve that
// cannot enter the box is taken as its chord: the area between them lies
// outside the box too, so nothing drawn changes, and an outline scaled far
// past the device is not flattened into millions of unseen segments.
void BuildPath(agg::path_storage& storage, const vx_path* path, const vx_matrix* matrix,
               const vx_rect* visible = nullptr) {
  const int count = path->GetPointCount();
  const vx_path_point* pts = path->GetPoints();
  for (int i = 0; i < count; i++) {
    float x = pts[i].x, y = pts[i].y;
    MapPoint(matrix, x, y);
    int kind = pts[i].flag & VXPATH_KIND;
    int reached = i;
    if (kind == VXPATH_LINE) {
      // A lone zero-length segment still paints a pixel.
      if (i > 0 && pts[i - 1].flag == VXPATH_MOVE &&
          (i == count - 1 || pts[i + 1].flag == VXPATH_MOVE) && pts[i].x == pts[i - 1].x &&
          pts[i].y == pts[i - 1].y)
        x += 1.0f;
      if (storage.total_vertices() == 0)
        storage.move_to(x, y);
      else
        storage.line_to(x, y);
    } else if (kind == VXPATH_BEZIER) {
      if (i == 0 || i + 2 >= count) break;
      float x0 = pts[i - 1].x, y0 = pts[i - 1].y;
      float x2 = pts[i + 1].x, y2 = pts[i + 1].y;
      float x3 = pts[i + 2].x, y3 = pts[i + 2].y;
      MapPoint(matrix, x0, y0);
      MapPoint(matrix, x2, y2);
      MapPoint(matrix, x3, y3);
      const float xs[4] = {x0, x, x2, x3}, ys[4] = {y0, y, y2, y3};
      if (visible && CurveMisses(xs, ys, *visible)) {
        if (storage.total_vertices() == 0) storage.move_to(x0, y0);
        storage.line_to(x3, y3);
      } else {
        agg::curve4 curve(x0, y0, x, y, x2, y2, x3, y3);
        storage.join_path(curve);
      }
      i += 2;
      reached = i;
    } else if (kind == VXPATH_MOVE) {
      storage.move_to(x, y);
    }
    if (pts[reached].flag & VXPATH_CLOSE) storage.end_poly(agg::path_flags_close);
  }
}

// The pieces of a flattened path that lie in a box, each with its distance
// from the start of its sub-path, so that dashes are made only where they
// can be seen and each piece keeps its place in the dash pattern.
struct visible_piece {
  std::vector<double> points;  // x, y pairs
  double offset;
};

// True when the whole path lies inside the box (nothing to clip).
bool ClipToBox(agg::path_storage& storage, double x0, double y0, double x1, double y1,
               std::vector<visible_piece>* pieces) {
  visible_piece* open = nullptr;  // the piece the last segment extended
  double start_x = 0, start_y = 0, last_x = 0, last_y = 0, walked = 0;
  bool have_last = false;
  auto segment = [&](double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, length = sqrt(dx * dx + dy * dy);
    // Liang-Barsky: the part of the segment inside the box.
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    bool inside = true;
    for (int k = 0; k < 4 && inside; k++) {
      if (p[k] == 0) {
        if (q[k] < 0) inside = false;
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0) {
        if (t > t1) inside = false;
        if (t > t0) t0 = t;
      } else {
        if (t < t0) inside = false;
        if (t < t1) t1 = t;
      }
    }
    if (!inside || !(length > 0)) {
      if (!(length > 0) && inside && open) {
        open->points.push_back(bx);
        open->points.push_back(by);
      }
      if (length > 0) open = nullptr;
      walked += length > 0 ? length : 0;
      return;
    }
    if (t0 > 0 || !open) {
      pieces->push_back(visible_piece{{ax + t0 * dx, ay + t0 * dy}, walked + t0 * length});
      open = &pieces->back();
    }
    open->points.push_back(ax + t1 * dx);
    open->points.push_back(ay + t1 * dy);
    if (t1 < 1) open = nullptr;
    walked += length;
  };
  storage.rewind(0);
  double x, y;
  unsigned cmd;
  bool all_inside = true;
  while (!agg::is_stop(cmd = storage.vertex(&x, &y))) {
    if (agg::is_vertex(cmd) && !(x >= x0 && x <= x1 && y >= y0 && y <= y1)) all_inside = false;
    if (agg::is_move_to(cmd)) {
      start_x = last_x = x;
      start_y = last_y = y;
      walked = 0;
      open = nullptr;
      have_last = true;
    } else if (agg::is_vertex(cmd)) {
      if (!have_last) {
        start_x = last_x = x;
        start_y = last_y = y;
        have_last = true;
        continue;
      }
      segment(last_x, last_y, x, y);
      last_x = x;
      last_y = y;
    } else if (agg::is_end_poly(cmd) && agg::is_closed(cmd) && have_last) {
      segment(last_x, last_y, start_x, start_y);
      last_x = start_x;
      last_y = start_y;
    }
  }
  return all_inside;
}

// Strokes `storage` (in a space `scale` times user space) into the
// rasteriser, mapping the outline through `matrix`. Dashes are made only
// for the part of the path near the box `visible` (device pixels), and at
// most VX_PATH_MAX_DASHES of them; each is taken from `budget`.
void RasterizeStroke(vx_agg_rasterizer& ras, agg::path_storage& storage, const vx_matrix* matrix,
                     const vx_graph_state* state, float scale, const vx_rect& visible,
                     vx_work_budget* budget, double min_pixels = 1.0) {
  agg::line_cap_e cap = agg::butt_cap;
  if (state->m_nCap == 1) cap = agg::round_cap;
  if (state->m_nCap == 2) cap = agg::square_cap;
  agg::line_join_e join = agg::miter_join_revert;
  if (state->m_nJoin == 1) join = agg::round_join;
  if (state->m_nJoin == 2) join = agg::bevel_join;
  double width = state->m_fWidth * scale;
  // Every stroke, width 0 included, is at least one device pixel wide: PDF
  // asks for the thinnest line the device can draw at width 0.
  double units = matrix ? matrix->GetXUnit() + matrix->GetYUnit() : 2.0;
  double min_width = units > 0 ? 2.0 * min_pixels / units : min_pixels;
  if (!(width >= min_width)) width = min_width;
  agg::trans_affine mtx;
  if (matrix)
    mtx = agg::trans_affine(matrix->a, matrix->b, matrix->c, matrix->d, matrix->e, matrix->f);
  if (state->m_nDashCount > 0 && state->m_pDashes) {
    const int count = state->m_nDashCount;
    std::vector<double> pattern;
    double period = 0;
    for (int k = 0; k < (count + 1) / 2; k++) {
      double on = state->m_pDashes[2 * k];
      if (!(on > 0)) on = 0.1;
      double off = 2 * k + 1 == count ? on : state->m_pDashes[2 * k + 1];
      if (!(off >= 0)) off = 0;
      pattern.push_back(on * scale);
      pattern.push_back(off * scale);
      period += (on + off) * scale;
    }
    const double phase = isfinite(state->m_fDashPhase) ? state->m_fDashPhase * scale : 0;
    // The visible box in the storage's space, widened by what a stroke can
    // reach beyond its path (half the width, more at miter joins).
    double x0 = -1e300, y0 = -1e300, x1 = 1e300, y1 = 1e300;
    agg::trans_affine inverse = mtx;
    if (fabs(inverse.determinant()) > 1e-30) {
      inverse.invert();
      const double corners[4][2] = {{(double)visible.left, (double)visible.top},
                                    {(double)visible.right, (double)visible.top},
                                    {(double)visible.left, (double)visible.bottom},
                                    {(double)visible.right, (double)visible.bottom}};
      for (int k = 0; k < 4; k++) {
        double x = corners[k][0], y = corners[k][1];
        inverse.transform(&x, &y);
        if (k == 0 || x < x0) x0 = x;
        if (k == 0 || y < y0) y0 = y;
        if (k == 0 || x > x1) x1 = x;
        if (k == 0 || y > y1) y1 = y;
      }
      const double miter = state->m_fMiterLimit > 1 ? state->m_fMiterLimit : 1;
      const double reach = width * (miter + 1) + period;
      x0 -= reach;
      y0 -= reach;
      x1 += reach;
      y1 += reach;
    }
    std::vector<visible_piece> pieces;
    typedef agg::conv_dash<agg::path_storage> dash_t;
    if (ClipToBox(storage, x0, y0, x1, y1, &pieces)) {
      // Wholly visible: dashed as one path, closed sub-paths joined where
      // they close.
      double length = 0;
      for (const visible_piece& piece : pieces)
        for (size_t k = 2; k + 1 < piece.points.size(); k += 2)
          length += hypot(piece.points[k] - piece.points[k - 2],
                          piece.points[k + 1] - piece.points[k - 1]);
      const double made = period > 0 ? (length / period + 1) * (double)pattern.size() / 2 : 1;
      if (made > VX_PATH_MAX_DASHES || (budget && !budget->Spend((int64_t)made))) {
        if (budget) budget->MarkCut();
        return;
      }
      dash_t dash(storage);
      for (size_t k = 0; k + 1 < pattern.size(); k += 2) dash.add_dash(pattern[k], pattern[k + 1]);
      // A start many periods in is walked dash by dash: take the remainder.
      double start = phase;
      if (period > 0 && fabs(start) > period * 1000) start = fmod(start, period);
      dash.dash_start(start);
      agg::conv_stroke<dash_t> stroke(dash);
      stroke.line_join(join);
      stroke.line_cap(cap);
      stroke.miter_limit(state->m_fMiterLimit);
      stroke.width(width);
      agg::conv_transform<agg::conv_stroke<dash_t>> path_t(stroke, mtx);
      ras.add_path(path_t);
      return;
    }
    int64_t dashes = 0;
    for (const visible_piece& piece : pieces) {
      double length = 0;
      for (size_t k = 2; k + 1 < piece.points.size(); k += 2)
        length +=
            hypot(piece.points[k] - piece.points[k - 2], piece.points[k + 1] - piece.points[k - 1]);
      const double made = period > 0 ? (length / period + 1) * (double)pattern.size() / 2 : 1;
      if (dashes + made > VX_PATH_MAX_DASHES || (budget && !budget->Spend((int64_t)made))) {
        // The rest of the path stays undashed and undrawn.
        if (budget) budget->MarkCut();
        break;
      }
      dashes += (int64_t)made;
      agg::path_storage part;
      part.move_to(piece.points[0], piece.points[1]);
      for (size_t k = 2; k + 1 < piece.points.size(); k += 2)
        part.line_to(piece.points[k], piece.points[k + 1]);
      dash_t dash(part);
      for (size_t k = 0; k + 1 < pattern.size(); k += 2) dash.add_dash(pattern[k], pattern[k + 1]);
      // The piece starts where its distance along the sub-path falls in the
      // pattern; the remainder keeps the start small for far pieces.
      double start = phase + piece.offset;
      if (period > 0 && isfinite(start)) start = fmod(start, period);
      dash.dash_start(isfinite(start) ? start : 0);
      agg::conv_stroke<dash_t> stroke(dash);
      stroke.line_join(join);
      stroke.line_cap(cap);
      stroke.miter_limit(state->m_fMiterLimit);
      stroke.width(width);
      agg::conv_transform<agg::conv_stroke<dash_t>> path_t(stroke, mtx);
      ras.add_path(path_t);
    }
  } else {
    agg::conv_stroke<agg::path_storage> stroke(storage);
    stroke.line_join(join);
    stroke.line_cap(cap);
    stroke.miter_limit(state->m_fMiterLimit);
    stroke.width(width);
    agg::conv_transform<agg::conv_stroke<agg::path_storage>> path_t(stroke, mtx);
    ras.add_path(path_t);
  }
}

// Feeds every swept scanline to the renderer.
void RenderRasterizer(vx_agg_rasterizer& ras, vx_agg_renderer& renderer) {
  if (!ras.rewind_scanlines()) return;
  agg::scanline_u8 sl;
  sl.reset(ras.min_x(), ras.max_x());
  while (ras.sweep_scanline(sl)) {
    int y = sl.y();
    unsigned n = sl.num_spans();
    agg::scanline_u8::const_iterator span = sl.begin();
    for (;;) {
      renderer.RenderSpan(y, span->x, span->len, span->covers);
      if (--n == 0) break;
      ++span;
    }
  }
}

// The least width, in pixels, of a slanted stroke thinner than a pixel.
const double kSlantedMinWidth = 0.5;

bool IsSingular(const vx_matrix* m) { return m && m->a * m->d - m->b * m->c == 0; }

// Centres the horizontal and vertical segments of a path in device space
// on pixel rows and columns. A stroke thinner than a pixel is widened to
// one; off the grid it would cover two rows at half strength where other
// readers draw one dark row.
// True when some segment is slanted (neither horizontal nor vertical).
bool AlignHairline(vx_path* path) {
  vx_path_point* pts = path->GetPoints();
  const int count = path->GetPointCount();
  const float kSame = 0.01f;
  bool slanted = false;
  int start = 0;
  for (int i = 0; i < count; i++) {
    const int kind = pts[i].flag & VXPATH_KIND;
    if (kind == VXPATH_MOVE) start = i;
    // The segment into this point, and the closing one back to the start.
    for (int pass = 0; pass < 2; pass++) {
      int a = i - 1, b = i;
      if (pass == 1) {
        if (!(pts[i].flag & VXPATH_CLOSE)) break;
        a = i;
        b = start;
      } else if (kind != VXPATH_LINE || i == 0) {
        continue;
      }
      if (fabsf(pts[a].y - pts[b].y) < kSame) {
        const float y = floorf(pts[a].y) + 0.5f;
        pts[a].y = pts[b].y = y;
      } else if (fabsf(pts[a].x - pts[b].x) < kSame) {
        const float x = floorf(pts[a].x) + 0.5f;
        pts[a].x = pts[b].x = x;
      } else {
        slanted = true;
      }
    }
    if (kind == VXPATH_BEZIER) slanted = true;
  }
  return slanted;
}

}  // namespace

vx_agg_driver::vx_agg_driver(vx_dib* bitmap, int dither_bits, int rgb_byte_order, vx_dib* backdrop,
                             int knockout)
    : m_pTarget(bitmap),
      m_pClip(nullptr),
      m_nDither(dither_bits),
      m_bRgbByteOrder(rgb_byte_order),
      m_pBackdrop(backdrop),
      m_bKnockout(knockout),
      m_pWorkBudget(nullptr) {}

vx_agg_driver::~vx_agg_driver() {
  delete m_pClip;
  for (int i = 0; i < m_SavedClips.GetSize(); i++) delete m_SavedClips[i];
}

int vx_agg_driver::GetDeviceCaps(int id) const {
  switch (id) {
    case VX_CAPS_CLASS:
      return VX_DEVICE_KIND_BITMAP;
    case VX_CAPS_WIDTH:
      return m_pTarget->GetWidth();
    case VX_CAPS_HEIGHT:
      return m_pTarget->GetHeight();
    case VX_CAPS_BPP:
      return m_pTarget->GetBPP();
    case VX_CAPS_DITHER:
      return m_nDither;
    case VX_CAPS_RENDER_FLAGS: {
      int f = m_pTarget->GetFormat() >> 8;
      int caps;
      if (f & VX_DIBFLAG_ALPHA)
        caps = 0x1F1;
      else if (f != VX_DIBFLAG_MASK)
        caps = 0x1B1;
      else
        caps = m_pTarget->GetBPP() == 1 ? 0x1B3 : 0x1B5;
      if (f & VX_DIBFLAG_CMYK) caps |= VX_RENDER_CMYK_DEVICE;
      return caps;
    }
    default:
      return 0;
  }
}

void vx_agg_driver::SaveState() {
  vx_region* copy = m_pClip ? new vx_region(*m_pClip) : nullptr;
  m_SavedClips.Add(copy);
}

void vx_agg_driver::RestoreState(int keep_saved) {
  int n = m_SavedClips.GetSize();
  if (n == 0) return;
  delete m_pClip;
  m_pClip = nullptr;
  vx_region* last = m_SavedClips[n - 1];
  if (keep_saved) {
    if (last) m_pClip = new vx_region(*last);
  } else {
    m_pClip = last;
    m_SavedClips.RemoveAt(n - 1);
  }
}

vx_region* vx_agg_driver::EnsureClip() {
  if (!m_pClip) m_pClip = new vx_region(m_pTarget->GetWidth(), m_pTarget->GetHeight());
  return m_pClip;
}

// Intersects the clip with the rasterised outline as an 8-bit mask the
// size of the outline's pixel box inside the clip.
static void SetClipMask(vx_region* clip, vx_agg_rasterizer& ras) {
  vx_rect box(0, 0, 0, 0);
  if (ras.rewind_scanlines())
    box = vx_rect(ras.min_x(), ras.min_y(), ras.max_x() + 1, ras.max_y() + 1);
  box.Intersect(clip->GetBox());
  if (box.IsEmpty()) {
    // An outline that encloses nothing clips everything away.
    clip->Reset(vx_rect(0, 0, 0, 0));
    return;
  }
  vx_ref_tmpl<vx_dib> mask;
  vx_dib* bmp = mask.New();
  if (!bmp->Create(box.Width(), box.Height(), VX_DIB_8bppMask)) {
    clip->Reset(vx_rect(0, 0, 0, 0));
    return;
  }
  bmp->Clear(0);
  agg::scanline_u8 sl;
  sl.reset(ras.min_x(), ras.max_x());
  while (ras.sweep_scanline(sl)) {
    int y = sl.y();
    if (y < box.top || y >= box.bottom) continue;
    uint8_t* row = bmp->m_pBuffer + (size_t)(y - box.top) * bmp->GetPitch();
    unsigned n = sl.num_spans();
    agg::scanline_u8::const_iterator span = sl.begin();
    for (;;) {
      for (int i = 0; i < span->len; i++) {
        int x = span->x + i;
        if (x < box.left || x >= box.right) continue;
        int a = ((span->covers[i] + 1) * 255) >> 8;
        uint8_t& old = row[x - box.left];
        old = a == 255 ? 255 : (uint8_t)((a * (255 - old) + old * 256) >> 8);
      }
      if (--n == 0) break;
      ++span;
    }
  }
  clip->IntersectMaskF(box.left, box.top, mask);
}

int vx_agg_driver::SetClip_PathFill(const vx_path* path, const vx_matrix* matrix, int fill_mode) {
  vx_region* clip = EnsureClip();
  if (!VX_IsPathFinite(path, matrix)) return 0;
  const int w = m_pTarget->GetWidth(), h = m_pTarget->GetHeight();
  pdf_rect r;
  int n = path->GetPointCount();
  if ((n == 4 || n == 5) && path->IsRect(matrix, &r)) {
    r.Intersect(pdf_rect(0, (float)w, 0, (float)h));
    // A rectangular clip stays exact and costs no mask.
    clip->IntersectRect(r.GetOutterRect());
    return 1;
  }
  agg::path_storage storage;
  const vx_rect device(0, 0, w, h);
  BuildPath(storage, path, matrix, &device);
  storage.end_poly(agg::path_flags_close);
  vx_agg_rasterizer ras;
  ras.clip_box(0, 0, w, h);
  ras.filling_rule(fill_mode == VX_FILLRULE_NONZERO ? agg::fill_non_zero : agg::fill_even_odd);
  ras.add_path(storage);
  SetClipMask(clip, ras);
  return 1;
}

int vx_agg_driver::SetClip_PathStroke(const vx_path* path, const vx_matrix* matrix,
                                      const vx_graph_state* state) {
  vx_region* clip = EnsureClip();
  if (!VX_IsPathFinite(path, matrix) || IsSingular(matrix)) return 0;
  agg::path_storage storage;
  BuildPath(storage, path, nullptr);
  vx_agg_rasterizer ras;
  ras.clip_box(0, 0, m_pTarget->GetWidth(), m_pTarget->GetHeight());
  ras.filling_rule(agg::fill_non_zero);
  RasterizeStroke(ras, storage, matrix, state, 1.0f,
                  vx_rect(0, 0, m_pTarget->GetWidth(), m_pTarget->GetHeight()), m_pWorkBudget);
  SetClipMask(clip, ras);
  return 1;
}

int vx_agg_driver::DrawPath(const vx_path* path, const vx_matrix* matrix,
                            const vx_graph_state* state, unsigned fill_color, unsigned stroke_color,
                            int fill_mode, int alpha_flag, void* icc, VX_BlendMode blend) {
  if (blend != VX_BLEND_NORMAL) return 0;
  if (!m_pTarget->GetBuffer()) return 1;
  if (!VX_IsPathFinite(path, matrix)) return 0;
  const int w = m_pTarget->GetWidth(), h = m_pTarget->GetHeight();
  const bool cmyk = ((alpha_flag >> 8) & 0xFF) != 0;
  // The renderer draws no row outside the clip's box.
  vx_rect rows;
  GetClipBox(&rows);
  if (fill_color != 0 && (fill_mode & 3)) {
    agg::path_storage storage;
    const vx_rect device(0, 0, w, h);
    BuildPath(storage, path, matrix, &device);
    vx_agg_rasterizer ras;
    ras.clip_box(0, 0, w, h);
    ras.keep_rows(rows.top, rows.bottom);
    ras.filling_rule((fill_mode & 3) == VX_FILLRULE_NONZERO ? agg::fill_non_zero
                                                            : agg::fill_even_odd);
    ras.add_path(storage);
    vx_agg_renderer renderer;
    if (!renderer.Init(m_pTarget, nullptr, m_pClip, fill_color, fill_mode & VX_FILL_SOLID_COVER,
                       m_bRgbByteOrder, alpha_flag, icc))
      return 0;
    RenderRasterizer(ras, renderer);
  }
  int stroke_alpha = 0;
  if (state) stroke_alpha = cmyk ? (alpha_flag >> 16) & 0xFF : (int)(stroke_color >> 24);
  if (state && (stroke_alpha || m_bKnockout)) {
    // A pen that collapses the plane to a line has no outline to draw.
    if (IsSingular(matrix)) return 0;
    float s = 1.0f;
    vx_matrix rest;
    if (matrix) {
      s = fabsf(matrix->a) > fabsf(matrix->b) ? fabsf(matrix->a) : fabsf(matrix->b);
      if (s == 0) s = fabsf(matrix->c) > fabsf(matrix->d) ? fabsf(matrix->c) : fabsf(matrix->d);
      rest = vx_matrix(matrix->a / s, matrix->b / s, matrix->c / s, matrix->d / s, matrix->e,
                       matrix->f);
    }
    vx_matrix prescale(s, 0, 0, s, 0, 0);
    agg::path_storage storage;
    // A hairline under a matrix that keeps lines upright and scales both
    // ways alike is stroked in device space, aligned to the pixel grid.
    const bool upright =
        !matrix || ((matrix->b == 0 && matrix->c == 0) || (matrix->a == 0 && matrix->d == 0));
    const bool uniform = !matrix || fabsf(fabsf(matrix->a) + fabsf(matrix->b) - fabsf(matrix->c) -
                                          fabsf(matrix->d)) < 0.001f * s;
    const bool hairline = upright && uniform && state->m_fWidth * s < 1.0f;
    double min_pixels = 1.0;
    if (hairline) {
      vx_path device(*path);
      device.Transform(matrix);
      // Slanted lines thinner than a pixel keep some of their thinness: at
      // a full pixel they cover two pixels a row and close up hatching.
      if (AlignHairline(&device) && state->m_fWidth > 0) min_pixels = kSlantedMinWidth;
      BuildPath(storage, &device, nullptr);
    } else {
      if (state->m_fWidth > 0) min_pixels = kSlantedMinWidth;
      BuildPath(storage, path, &prescale);
    }
    vx_agg_rasterizer ras;
    ras.clip_box(0, 0, w, h);
    ras.keep_rows(rows.top, rows.bottom);
    ras.filling_rule(agg::fill_non_zero);
    RasterizeStroke(ras, storage, hairline || !matrix ? nullptr : &rest, state, s,
                    vx_rect(0, 0, w, h), m_pWorkBudget, min_pixels);
    int stroke_flag = cmyk ? ((alpha_flag >> 16) & 0xFF) | (alpha_flag & 0xFF00) : 0;
    vx_agg_renderer renderer;
    if (!renderer.Init(m_pTarget, m_bKnockout ? m_pBackdrop : nullptr, m_pClip, stroke_color,
                       fill_mode & VX_FILL_SOLID_COVER, m_bRgbByteOrder, stroke_flag, icc))
      return 0;
    RenderRasterizer(ras, renderer);
  }
  return 1;
}

int vx_agg_driver::SetPixel(int x, int y, unsigned color, int alpha_flag, void* icc) {
  if (!m_pTarget->GetBuffer()) return 1;
  // The last int column or row lies outside every bitmap; its one-pixel
  // rectangle could not even be formed.
  if (x == INT_MAX || y == INT_MAX) return 1;
  vx_rect one(x, y, x + 1, y + 1);
  return FillRect(&one, color, alpha_flag, icc, VX_BLEND_NORMAL);
}

int vx_agg_driver::FillRect(const vx_rect* rect, unsigned color, int alpha_flag, void* icc,
                            VX_BlendMode blend) {
  if (blend != VX_BLEND_NORMAL) return 0;
  if (!m_pTarget->GetBuffer()) return 1;
  vx_rect r = *rect;
  vx_rect box;
  GetClipBox(&box);
  r.Intersect(box);
  if (r.IsEmpty()) return 1;
  vx_agg_renderer renderer;
  if (!renderer.Init(m_pTarget, nullptr, m_pClip, color, 0, m_bRgbByteOrder, alpha_flag, icc))
    return 0;
  if (renderer.FillOpaqueRect(r)) return 1;
  vx_dib covers;
  if (!covers.Create(r.Width(), 1, VX_DIB_8bppMask)) return 0;
  covers.Clear(0xFFFFFFFF);
  for (int y = r.top; y < r.bottom; y++)
    renderer.RenderSpan(y, r.left, r.Width(), covers.m_pBuffer);
  return 1;
}

int vx_agg_driver::DrawCosmeticLine(float, float, float, float, unsigned, int, void*,
                                    VX_BlendMode) {
  return 0;
}

int vx_agg_driver::GetClipBox(vx_rect* rect) {
  *rect =
      m_pClip ? m_pClip->GetBox() : vx_rect(0, 0, m_pTarget->GetWidth(), m_pTarget->GetHeight());
  return 1;
}

int vx_agg_driver::GetDIBits(vx_dib* bitmap, int left, int top, void* icc) {
  (void)icc;
  if (!m_pTarget->GetBuffer()) return 1;
  // A bitmap of another format (the device's compatible format is Rgb for an
  // Rgb32 target) gets the pixels converted; areas off the target are left
  // as they are.
  return bitmap->TransferBitmap(0, 0, bitmap->GetWidth(), bitmap->GetHeight(), m_pTarget, left, top)
             ? 1
             : 0;
}

// 1-bit devices: the row compositors write whole bytes, so masks go
// through the span renderer and colour pixels one by one.
int vx_agg_driver::SetDIBits1bpp(const vx_dib_source* bitmap, unsigned color,
                                 const vx_rect* src_rect, int left, int top, VX_BlendMode blend,
                                 int alpha_flag, void* icc) {
  if (!m_pTarget->GetBuffer()) return 1;
  if (blend != VX_BLEND_NORMAL) return 0;
  const int w = src_rect->Width(), h = src_rect->Height();
  if (w <= 0 || h <= 0) return 1;
  if (bitmap->IsAlphaMask()) {
    // A coverage mask painted in `color`.
    vx_agg_renderer renderer;
    if (!renderer.Init(m_pTarget, nullptr, m_pClip, color, 0, m_bRgbByteOrder, alpha_flag, icc))
      return 0;
    vx_dib covers;
    if (!covers.Create(w, 1, VX_DIB_8bppMask)) return 0;
    for (int y = 0; y < h; y++) {
      int dy = top + y, sy = src_rect->top + y;
      if (dy < 0 || dy >= m_pTarget->GetHeight() || sy < 0 || sy >= bitmap->GetHeight()) continue;
      const uint8_t* src = bitmap->GetScanline(sy);
      int x0 = -1, x1 = -1;
      for (int x = 0; x < w; x++) {
        int sx = src_rect->left + x, dx = left + x;
        int c = 0;
        if (sx >= 0 && sx < bitmap->GetWidth()) {
          c = bitmap->GetBPP() == 1 ? ((src[sx / 8] >> (7 - sx % 8)) & 1) * 255 : src[sx];
        }
        covers.m_pBuffer[x] = (uint8_t)c;
        if (dx >= 0 && dx < m_pTarget->GetWidth()) {
          if (x0 < 0) x0 = x;
          x1 = x + 1;
        }
      }
      if (x0 >= 0) renderer.RenderSpan(dy, left + x0, x1 - x0, covers.m_pBuffer + x0);
    }
    return 1;
  }
  // Colour bitmaps of the device's own RGB layouts, opaque or with alpha.
  const VX_DibFormat sf = bitmap->GetFormat();
  if (sf != VX_DIB_Rgb && sf != VX_DIB_Rgb32 && sf != VX_DIB_Argb) return 0;
  const int sBpp = bitmap->GetBPP() / 8;
  for (int y = 0; y < h; y++) {
    int dy = top + y, sy = src_rect->top + y;
    if (dy < 0 || dy >= m_pTarget->GetHeight() || sy < 0 || sy >= bitmap->GetHeight()) continue;
    const uint8_t* src = bitmap->GetScanline(sy);
    for (int x = 0; x < w; x++) {
      int sx = src_rect->left + x, dx = left + x;
      if (sx < 0 || sx >= bitmap->GetWidth() || dx < 0 || dx >= m_pTarget->GetWidth()) continue;
      const uint8_t* p = src + sx * sBpp;
      int a = sf == VX_DIB_Argb ? p[3] : 255;
      unsigned argb = vx_argb_encode(a, p[2], p[1], p[0]);
      if (a == 0) continue;
      vx_rect one(dx, dy, dx + 1, dy + 1);
      FillRect(&one, argb, 0, nullptr, VX_BLEND_NORMAL);
    }
  }
  return 1;
}

int vx_agg_driver::StretchDIBits1bpp(const vx_dib_source* bitmap, unsigned color, int dest_left,
                                     int dest_top, int dest_width, int dest_height,
                                     const vx_rect* clip, unsigned flags, int alpha_flag, void* icc,
                                     VX_BlendMode blend) {
  if (!m_pTarget->GetBuffer()) return 1;
  if (dest_width == bitmap->GetWidth() && dest_height == bitmap->GetHeight()) {
    vx_rect src(0, 0, bitmap->GetWidth(), bitmap->GetHeight());
    return SetDIBits1bpp(bitmap, color, &src, dest_left, dest_top, blend, alpha_flag, icc);
  }
  if (dest_width == 0 || dest_height == 0) return 1;
  // Negative sizes mirror the picture about the destination's origin edge.
  vx_rect dest(dest_left, dest_top, dest_left + dest_width, dest_top + dest_height);
  dest.Normalize();
  vx_rect visible = dest;
  if (clip) visible.Intersect(*clip);
  if (visible.IsEmpty()) return 1;
  vx_dib* stretched = bitmap->StretchTo(abs(dest_width), abs(dest_height), flags);
  if (!stretched) return 0;
  vx_dib* shown = stretched;
  if (dest_width < 0 || dest_height < 0) {
    shown = stretched->FlipImage(dest_width < 0, dest_height < 0);
    delete stretched;
    if (!shown) return 0;
  }
  vx_rect src = visible;
  src.Offset(-dest.left, -dest.top);
  int ret = SetDIBits1bpp(shown, color, &src, visible.left, visible.top, blend, alpha_flag, icc);
  delete shown;
  return ret;
}

// 1-bit devices: the image renderer's compositors write whole bytes, so
// the picture is transformed into a bitmap of its own and placed in one
// go, without steps.
int vx_agg_driver::DrawTransformed1bpp(const vx_dib_source* bitmap, int bitmap_alpha,
                                       unsigned color, const vx_matrix* matrix, unsigned flags,
                                       int alpha_flag, void* icc, VX_BlendMode blend) {
  vx_rect clip;
  GetClipBox(&clip);
  int left = 0, top = 0;
  std::unique_ptr<vx_dib> picture(bitmap->TransformTo(matrix, left, top, flags, &clip));
  if (!picture) return 1;
  if (picture->IsAlphaMask()) {
    if (alpha_flag >> 8)
      alpha_flag = (alpha_flag & ~0xFF) | (bitmap_alpha * (alpha_flag & 0xFF) / 255 & 0xFF);
    else
      color = vx_argb_multiply_alpha(color, bitmap_alpha);
  } else if (bitmap_alpha != 255) {
    picture->MultiplyAlpha(bitmap_alpha);
  }
  const vx_rect src(0, 0, picture->GetWidth(), picture->GetHeight());
  return SetDIBits1bpp(picture.get(), color, &src, left, top, blend, alpha_flag, icc);
}

int vx_agg_driver::SetDIBits(const vx_dib_source* bitmap, unsigned color, const vx_rect* src_rect,
                             int left, int top, VX_BlendMode blend, int alpha_flag, void* icc) {
  if (!m_pTarget->GetBuffer()) return 1;
  if (m_pTarget->GetBPP() < 8)
    return SetDIBits1bpp(bitmap, color, src_rect, left, top, blend, alpha_flag, icc);
  const int w = src_rect->Width(), h = src_rect->Height();
  if (w <= 0 || h <= 0) return 1;
  if (bitmap->IsAlphaMask())
    return m_pTarget->CompositeMask(left, top, w, h, bitmap, color, src_rect->left, src_rect->top,
                                    blend, m_pClip, m_bRgbByteOrder, alpha_flag, icc);
  return m_pTarget->CompositeBitmap(left, top, w, h, bitmap, src_rect->left, src_rect->top, blend,
                                    m_pClip, m_bRgbByteOrder, icc);
}

int vx_agg_driver::StretchDIBits(const vx_dib_source* bitmap, unsigned color, int dest_left,
                                 int dest_top, int dest_width, int dest_height, const vx_rect* clip,
                                 unsigned flags, int alpha_flag, void* icc, VX_BlendMode blend) {
  if (!m_pTarget->GetBuffer()) return 1;
  if (dest_width == bitmap->GetWidth() && dest_height == bitmap->GetHeight()) {
    vx_rect src(0, 0, bitmap->GetWidth(), bitmap->GetHeight());
    return SetDIBits(bitmap, color, &src, dest_left, dest_top, blend, alpha_flag, icc);
  }
  if (dest_width == 0 || dest_height == 0) return 1;
  if (m_pTarget->GetBPP() < 8)
    return StretchDIBits1bpp(bitmap, color, dest_left, dest_top, dest_width, dest_height, clip,
                             flags, alpha_flag, icc, blend);
  // 64-bit far edges: hostile positions must not wrap around.
  const int64_t far_x = (int64_t)dest_left + dest_width, far_y = (int64_t)dest_top + dest_height;
  if (far_x < INT32_MIN || far_x > INT32_MAX || far_y < INT32_MIN || far_y > INT32_MAX) return 0;
  vx_rect dest(dest_left, dest_top, (int)far_x, (int)far_y);
  dest.Normalize();
  vx_rect rect = dest;
  rect.Intersect(clip ? *clip : vx_rect(0, 0, m_pTarget->GetWidth(), m_pTarget->GetHeight()));
  if (m_pClip) rect.Intersect(m_pClip->GetBox());
  if (rect.IsEmpty()) return 1;
  // Stretched straight into the device through the compositor: only the
  // visible rows are made, however large the destination.
  vx_dib_compositor composer;
  composer.Compose(m_pTarget, m_pClip, 255, color, rect, 0, 0, 0, m_bRgbByteOrder, alpha_flag, icc,
                   blend);
  // The stretcher's clip is in the (already mirrored) destination, counted
  // from its normalised top-left corner, so mirrored pictures stay.
  rect.Offset(-dest.left, -dest.top);
  vx_image_stretcher stretcher;
  if (stretcher.Start(&composer, bitmap, dest_width, dest_height, rect, flags))
    stretcher.Continue(nullptr);
  return 1;
}

namespace {

// A drawing handed out by StartDIBits. It keeps its own copy of the clip
// (sharing the mask): the device's clip may change or be restored away
// between two steps.
struct vx_dibits_job {
  std::unique_ptr<vx_region> clip;
  vx_image_renderer renderer;
};

}  // namespace

int vx_agg_driver::StartDIBits(const vx_dib_source* bitmap, int bitmap_alpha, unsigned color,
                               const vx_matrix* matrix, unsigned flags, void*& handle,
                               int alpha_flag, void* icc, VX_BlendMode blend) {
  if (!m_pTarget->GetBuffer()) return 1;
  if (m_pTarget->GetBPP() < 8)
    return DrawTransformed1bpp(bitmap, bitmap_alpha, color, matrix, flags, alpha_flag, icc, blend);
  // The caller always gets the drawing, also when it has nothing to do:
  // its Continue then answers 0 at once. The blend mode goes with it so
  // that an image drawn in, say, multiply mode is not painted normally.
  vx_dibits_job* job = new vx_dibits_job;
  if (m_pClip) job->clip.reset(new vx_region(*m_pClip));
  job->renderer.Start(m_pTarget, job->clip.get(), bitmap, bitmap_alpha, color, matrix, flags,
                      m_bRgbByteOrder, alpha_flag, icc, blend);
  handle = job;
  return 1;
}

int vx_agg_driver::ContinueDIBits(void* handle, vxi_pause* pause) {
  if (!handle) return 0;
  return static_cast<vx_dibits_job*>(handle)->renderer.Continue(pause);
}

void vx_agg_driver::CancelDIBits(void* handle) { delete static_cast<vx_dibits_job*>(handle); }

int vx_agg_driver::DrawDeviceText(int, const vx_text_char_position*, vx_font*, vx_font_cache*,
                                  const vx_matrix*, float, unsigned, int, void*) {
  return 0;
}

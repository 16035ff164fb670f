// The render device on a letter-size page at 72 and 300 dpi: filling and
// stroking 100,000 random paths and drawing 100,000 glyphs. Each figure has
// a plain scalar reference beside it, the same floating-point coverage the
// tests compare with (16 x 16 point samples per pixel for shapes, FreeType
// rendering each glyph for text), run on fewer items since it is slow; the
// items/s counters make the pairs comparable.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_check.h"
#include "vx/vx_font.h"
#include "vx/vx_glyphcache.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// Size of each shape set and of the glyph list. The reference counts below index the same arrays,
// so they must not exceed it.
const int kItems = 100000;
// The references are run on this many items only.
const int kReferenceShapes72 = 2000;
// A shape covers about 17 times as many pixels at 300 dpi as at 72, (300/72) squared, hence 20
// times fewer shapes.
const int kReferenceShapes300 = 100;
const int kReferenceGlyphs = 20000;
const float kPageW = 612, kPageH = 792;  // points

struct Pt {
  double x, y;
};

// One random shape in page points (y down, as on the device at 72 dpi).
struct Shape {
  int kind;  // 0 polygon, 1 rectangle, 2 ellipse, 3 polyline (strokes)
  // Filled for polygons and polylines only; rectangles and ellipses use the box below instead.
  // Both are in unscaled page points, as is path.
  std::vector<Pt> pts;
  double x0, y0, x1, y1;  // rectangle or ellipse box
  uint32_t color;
  int fill_rule;
  float width;
  int cap, join;
  bool dashed;
  vx_path path;
};

// Builds each set once, on first use, from a fixed seed, and returns the same vector afterwards.
// The device and reference benchmarks therefore draw the same shapes, the reference taking the
// first ones.
std::vector<Shape>& Shapes(bool strokes) {
  static std::vector<Shape> fills, lines;
  std::vector<Shape>& out = strokes ? lines : fills;
  if (!out.empty()) return out;
  std::mt19937 rng(strokes ? 11 : 7);
  std::uniform_real_distribution<double> ux(0, kPageW), uy(0, kPageH), size(4, 60), unit(0, 1);
  out.resize(kItems);
  for (Shape& s : out) {
    const double cx = ux(rng), cy = uy(rng), r = size(rng);
    s.color = 0xFF000000u | (rng() & 0xFFFFFF);
    // About 30% of the shapes get alpha 0x80 in place of 0xFF, so that blending is exercised as
    // well as plain overwriting.
    if (unit(rng) < 0.3) s.color = (s.color & 0xFFFFFF) | 0x80000000u;
    s.fill_rule = unit(rng) < 0.5 ? VX_FILLRULE_NONZERO : VX_FILLRULE_EVENODD;
    s.width = (float)(0.25 + 3 * unit(rng));
    s.cap = (int)(rng() % 3);
    s.join = (int)(rng() % 3);
    s.dashed = unit(rng) < 0.2;
    const double pick = unit(rng);
    // Fills are about half polygons, a quarter rectangles and a quarter ellipses; strokes are all
    // open polylines.
    s.kind = strokes ? 3 : (pick < 0.5 ? 0 : (pick < 0.75 ? 1 : 2));
    if (s.kind == 0 || s.kind == 3) {
      const int n = 3 + (int)(rng() % 5);
      for (int i = 0; i < n; i++)
        s.pts.push_back({cx + r * (unit(rng) - 0.5), cy + r * (unit(rng) - 0.5)});
      s.path.AddPointCount(n);
      for (int i = 0; i < n; i++) {
        int flag = i == 0 ? VXPATH_MOVE : VXPATH_LINE;
        // Only polygons are closed, on their last point. A polyline stays open, so its two ends
        // get caps.
        if (s.kind == 0 && i == n - 1) flag |= VXPATH_CLOSE;
        s.path.SetPoint(i, (float)s.pts[i].x, (float)s.pts[i].y, flag);
      }
    } else {
      s.x0 = cx - r / 2;
      s.y0 = cy - r * unit(rng) / 2;
      s.x1 = cx + r / 2;
      // The added 0.5 keeps the height above zero even when both random factors are 0;
      // ReferenceDraw divides by half this height for ellipses.
      s.y1 = cy + r * unit(rng) / 2 + 0.5;
      if (s.kind == 1)
        s.path.AppendRect((float)s.x0, (float)s.y0, (float)s.x1, (float)s.y1);
      else
        s.path.AppendEllipse_Bezier((float)s.x0, (float)s.y0, (float)s.x1, (float)s.y1);
    }
  }
  return out;
}

std::unique_ptr<vx_device> Page(int dpi) {
  std::unique_ptr<vx_device> device(new vx_device);
  // Letter size gives 612 x 792 pixels at 72 dpi and 2550 x 3300 at 300.
  device->Create((int)(kPageW * dpi / 72), (int)(kPageH * dpi / 72), VX_DIB_Rgb32);
  device->GetBitmap()->Clear(0xFFFFFFFF);
  return device;
}

void BM_FillPaths(benchmark::State& state) {
  const int dpi = (int)state.range(0);
  std::vector<Shape>& shapes = Shapes(false);
  const vx_matrix m(dpi / 72.0f, 0, 0, dpi / 72.0f, 0, 0);
  // The page is created once and not cleared between iterations, so later passes blend over the
  // result of earlier ones.
  auto page = Page(dpi);
  bench_check check(state);
  for (auto _ : state) {
    int drawn = 0;
    for (const Shape& s : shapes)
      drawn += page->DrawPath(&s.path, &m, nullptr, s.color, 0, s.fill_rule) == 1;
    check.Add(drawn);
  }
  check.Expect(shapes.size(), "paths filled");
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_FillPaths)->Arg(72)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_StrokePaths(benchmark::State& state) {
  const int dpi = (int)state.range(0);
  std::vector<Shape>& shapes = Shapes(true);
  const vx_matrix m(dpi / 72.0f, 0, 0, dpi / 72.0f, 0, 0);
  auto page = Page(dpi);
  // The pen settings are prepared before the timed loop, one per shape with the same index, so
  // that only drawing is measured.
  std::vector<vx_graph_state> states(shapes.size());
  for (size_t i = 0; i < shapes.size(); i++) {
    states[i].m_fWidth = shapes[i].width;
    states[i].m_nCap = shapes[i].cap;
    states[i].m_nJoin = shapes[i].join;
    if (shapes[i].dashed) {
      states[i].SetDashCount(2);
      states[i].m_pDashes[0] = 3;
      states[i].m_pDashes[1] = 2;
    }
  }
  bench_check check(state);
  for (auto _ : state) {
    int drawn = 0;
    for (size_t i = 0; i < shapes.size(); i++)
      drawn += page->DrawPath(&shapes[i].path, &m, &states[i], 0, shapes[i].color, 0) == 1;
    check.Add(drawn);
  }
  check.Expect(shapes.size(), "paths stroked");
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StrokePaths)->Arg(72)->Arg(300)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- reference

int Winding(const std::vector<Pt>& poly, double x, double y) {
  // Adds 1 for an edge passing y in the direction of growing y and subtracts 1 for one going back,
  // counting only edges on one side of the point. For the square (0,0) (10,0) (10,10) (0,10) and
  // the point (5,5), only the edge from (10,0) to (10,10) counts, with cross = 50, so the result
  // is 1.
  int w = 0;
  for (size_t i = 0; i < poly.size(); i++) {
    // The modulo joins the last point to the first, so the polygon need not repeat its start.
    const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
    const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
    // One end is tested with <= and the other with >, so a vertex lying exactly on y is not
    // counted twice and a horizontal edge never counts.
    if (a.y <= y) {
      if (b.y > y && cross > 0) w++;
    } else if (b.y <= y && cross < 0) {
      w--;
    }
  }
  return w;
}

double SegDist(double px, double py, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // t is the position along the segment of the point's projection. A segment of zero length gets t
  // = 0, which avoids dividing by zero and measures to a.
  double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
  // Clamping makes points beyond an end measure to that end. For (0,0)-(10,0) and the point
  // (13,4), t goes from 1.3 to 1 and the distance is 5.
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double qx = a.x + t * dx - px, qy = a.y + t * dy - py;
  return sqrt(qx * qx + qy * qy);
}

// Point-sampled coverage of every pixel of the shape's box, blended in
// floating point: the tests' ideal-coverage reference.
void ReferenceDraw(vx_dib* page, const Shape& s, double scale, bool stroke) {
  // The box starts inside out so that the first point sets all four sides.
  double l = 1e30, t = 1e30, r = -1e30, b = -1e30;
  std::vector<Pt> pts;
  for (const Pt& p : s.pts) pts.push_back({p.x * scale, p.y * scale});
  const double x0 = s.x0 * scale, y0 = s.y0 * scale, x1 = s.x1 * scale, y1 = s.y1 * scale;
  // Half the stroke width in pixels, with the full width held to at least one pixel: a 0.25 point
  // line at 72 dpi is drawn with half = 0.5.
  const double half = std::max(s.width * scale, 1.0) / 2;
  if (s.kind == 0 || s.kind == 3) {
    for (const Pt& p : pts) {
      l = std::min(l, p.x);
      r = std::max(r, p.x);
      t = std::min(t, p.y);
      b = std::max(b, p.y);
    }
    if (stroke) {
      l -= half;
      t -= half;
      r += half;
      b += half;
    }
  } else {
    l = x0;
    t = y0;
    r = x1;
    b = y1;
  }
  // The box is rounded outwards to whole pixels and clipped to the page; if it lies wholly
  // outside, the loops below do not run.
  const int px0 = std::max(0, (int)floor(l)), py0 = std::max(0, (int)floor(t));
  const int px1 = std::min(page->GetWidth(), (int)ceil(r)),
            py1 = std::min(page->GetHeight(), (int)ceil(b));
  const double ecx = (x0 + x1) / 2, ecy = (y0 + y1) / 2, erx = (x1 - x0) / 2, ery = (y1 - y0) / 2;
  auto inside = [&](double x, double y) {
    switch (s.kind) {
      case 0: {
        const int w = Winding(pts, x, y);
        // Where a polygon overlaps itself with w = 2, the nonzero rule paints and the even-odd
        // rule leaves a hole. The test on the low bit also works for negative w.
        return s.fill_rule == VX_FILLRULE_NONZERO ? w != 0 : (w & 1) != 0;
      }
      case 1:
        return x >= x0 && x < x1 && y >= y0 && y < y1;
      case 2: {
        const double u = (x - ecx) / erx, v = (y - ecy) / ery;
        return u * u + v * v <= 1;
      }
      default:
        // Being within half of any segment gives round ends and joins and a solid line; cap, join
        // and dashed are not consulted here.
        for (size_t i = 0; i + 1 < pts.size(); i++)
          if (SegDist(x, y, pts[i], pts[i + 1]) <= half) return true;
        return false;
    }
  };
  const double alpha = (s.color >> 24) / 255.0;
  // Components are taken from the low byte of the colour upwards, the order in which they are
  // blended into bytes 0 to 2 of each 4-byte pixel. Byte 3 is left as it was.
  const double comp[3] = {(double)(s.color & 0xFF), (double)((s.color >> 8) & 0xFF),
                          (double)((s.color >> 16) & 0xFF)};
  for (int y = py0; y < py1; y++) {
    uint8_t* row = page->GetBuffer() + (size_t)y * page->GetPitch();
    for (int x = px0; x < px1; x++) {
      int hits = 0;
      // Samples sit at the centres of a 16 x 16 grid, at 1/32, 3/32 and so on, so full coverage is
      // 256 hits.
      for (int j = 0; j < 16; j++)
        for (int i = 0; i < 16; i++)
          if (inside(x + (i + 0.5) / 16.0, y + (j + 0.5) / 16.0)) hits++;
      if (!hits) continue;
      // Coverage scales the shape's own alpha. An opaque black shape with 128 hits gives a = 0.5,
      // and a white channel goes from 255 to 127, the fraction being cut off.
      const double a = alpha * hits / 256.0;
      for (int c = 0; c < 3; c++)
        row[x * 4 + c] = (uint8_t)(row[x * 4 + c] * (1 - a) + comp[c] * a);
    }
  }
}

void ReferenceShapes(benchmark::State& state, bool stroke) {
  const int dpi = (int)state.range(0);
  const int count = dpi == 72 ? kReferenceShapes72 : kReferenceShapes300;
  std::vector<Shape>& shapes = Shapes(stroke);
  auto page = Page(dpi);
  bench_check check(state);
  for (auto _ : state) {
    int drawn = 0;
    for (int i = 0; i < count; i++, drawn++)
      ReferenceDraw(page->GetBitmap(), shapes[i], dpi / 72.0, stroke);
    check.Add(drawn);
  }
  check.Expect(count, "shapes drawn");
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_FillPaths_Reference(benchmark::State& state) { ReferenceShapes(state, false); }
BENCHMARK(BM_FillPaths_Reference)->Arg(72)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_StrokePaths_Reference(benchmark::State& state) { ReferenceShapes(state, true); }
BENCHMARK(BM_StrokePaths_Reference)->Arg(72)->Arg(300)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------ glyphs

const char kFontPath[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const float kFontSize = 12;  // points
// Must divide kItems: each call takes this many positions from pos[i] on, so the last run,
// starting at 99,950, ends exactly at the end of the array.
const int kRun = 50;         // glyphs per DrawNormalText call

struct TextFixture {
  vx_context* context = nullptr;
  // Declared before font and so destroyed after it, which keeps the bytes given to LoadEmbedded
  // valid for the font's whole life.
  std::string bytes;
  vx_font font;
  bool ok = false;
  std::vector<unsigned> glyphs;  // kItems glyph indices of English-like text
  TextFixture() {
    context = vx_context::Create();
    FILE* f = fopen(kFontPath, "rb");
    // A missing font file leaves ok false, and the glyph benchmarks then skip with an error
    // instead of running.
    if (!f) return;
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    fclose(f);
    ok = font.LoadEmbedded((const VX_BYTE*)bytes.data(), (VX_DWORD)bytes.size());
    if (!ok) return;
    // FT_Get_Char_Index looks characters up in the selected charmap, so this has to come before
    // the loop.
    FT_Select_Charmap(font.GetFace(), FT_ENCODING_UNICODE);
    const char text[] =
        "Subjects enrolled in the trial received the study drug once daily for twelve weeks. ";
    // The sentence repeats until the list is full; sizeof text - 1 leaves out the terminating
    // zero.
    for (int i = 0; i < kItems; i++)
      glyphs.push_back(
          FT_Get_Char_Index(font.GetFace(), (unsigned char)text[i % (sizeof text - 1)]));
  }
};

TextFixture& Text() {
  static TextFixture f;
  return f;
}

// Glyph i's origin on the page, in points with y up (PDF text space):
// lines of 80 glyphs every 14 points, wrapping to the top of the page.
void Origin(int i, float* x, float* y) {
  const int line = i / 80, col = i % 80;
  *x = 36 + col * 6.6f;
  *y = kPageH - 36 - (line % 52) * 14.0f;
}

void BM_DrawGlyphs(benchmark::State& state) {
  TextFixture& t = Text();
  if (!t.ok) {
    state.SkipWithError("fonts-liberation2 is not installed");
    return;
  }
  const int dpi = (int)state.range(0);
  const float s = dpi / 72.0f;
  auto page = Page(dpi);
  // Scales to pixels and turns y downwards: the origin (36, 756) lands at (150, 150) at 300 dpi.
  const vx_matrix to_device(s, 0, 0, -s, 0, kPageH * s);
  std::vector<vx_text_char_position> pos(kItems);
  for (int i = 0; i < kItems; i++) {
    pos[i] = vx_text_char_position();
    pos[i].m_GlyphIndex = t.glyphs[i];
    Origin(i, &pos[i].m_OriginX, &pos[i].m_OriginY);
  }
  // Lives across the iterations, so only the first one starts with an empty cache.
  vx_font_cache cache;
  bench_check check(state);
  for (auto _ : state) {
    int drawn = 0;
    for (int i = 0; i < kItems; i += kRun)
      drawn += page->DrawNormalText(kRun, &pos[i], &t.font, &cache, kFontSize, &to_device,
                                    0xFF000000, 0) == 1
                   ? kRun
                   : 0;
    check.Add(drawn);
  }
  check.Expect(kItems, "glyphs drawn");
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DrawGlyphs)->Arg(72)->Arg(300)->Unit(benchmark::kMillisecond);

// FreeType alone: each glyph rendered and blended into the page, no cache.
void BM_DrawGlyphs_Reference(benchmark::State& state) {
  TextFixture& t = Text();
  if (!t.ok) {
    state.SkipWithError("fonts-liberation2 is not installed");
    return;
  }
  const int dpi = (int)state.range(0);
  const double s = dpi / 72.0;
  auto page = Page(dpi);
  vx_dib* bmp = page->GetBitmap();
  FT_Face face = t.font.GetFace();
  // The size is in 1/64 units, and at a resolution of 72 one point is one pixel, so the dpi scale
  // goes into the size: 12 points at 300 dpi is 50 pixels. Width 0 means the same as the height.
  FT_Set_Char_Size(face, 0, (FT_F26Dot6)(kFontSize * s * 64), 72, 72);
  bench_check check(state);
  for (auto _ : state) {
    int loaded = 0;
    for (int i = 0; i < kReferenceGlyphs; i++) {
      // Nonzero means failure: the glyph is left out of loaded, and the final check then shows it.
      // The next load overwrites the face's bitmap, so each glyph is blended before moving on.
      if (FT_Load_Glyph(face, t.glyphs[i], FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) continue;
      loaded++;
      const FT_Bitmap& g = face->glyph->bitmap;
      float ox, oy;
      Origin(i, &ox, &oy);
      const int left = (int)floor(ox * s) + face->glyph->bitmap_left;
      // Turns y downwards and rounds the baseline to a pixel row. bitmap_top counts upwards from
      // the baseline, so it is subtracted: at 72 dpi glyph 0 has its baseline on row 36, and a
      // bitmap_top of 9 puts the first row at 27.
      const int top = (int)floor((kPageH - oy) * s + 0.5) - face->glyph->bitmap_top;
      for (unsigned r = 0; r < g.rows; r++) {
        const int y = top + (int)r;
        if (y < 0 || y >= bmp->GetHeight()) continue;
        uint8_t* row = bmp->GetBuffer() + (size_t)y * bmp->GetPitch();
        for (unsigned c = 0; c < g.width; c++) {
          const int x = left + (int)c;
          const double a = g.buffer[r * g.pitch + c] / 255.0;
          if (x < 0 || x >= bmp->GetWidth() || a == 0) continue;
          // The text is black, so the colour term of the blend is zero and only the dimmed
          // background remains.
          for (int k = 0; k < 3; k++) row[x * 4 + k] = (uint8_t)(row[x * 4 + k] * (1 - a));
        }
      }
    }
    check.Add(loaded);
  }
  check.Expect(kReferenceGlyphs, "glyphs loaded");
  state.SetItemsProcessed(state.iterations() * kReferenceGlyphs);
}
BENCHMARK(BM_DrawGlyphs_Reference)->Arg(72)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

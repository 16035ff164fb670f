// Rasterisers of shadings and tiling-pattern cells into offscreen bitmaps:
// the function, axial and radial shadings, the triangle and patch meshes, and
// the geometry of a pattern cell. The page renderer clears the bitmap first
// (to the Background colour or transparent) and composites it afterwards;
// every rasteriser writes only the pixels its shading covers.
#ifndef PDF_RENDER_SHADING_H
#define PDF_RENDER_SHADING_H

#include <stdint.h>

#include "pdf/pdf_pattern.h"
#include "vx/vx_coordinates.h"

class pdf_colorspace;
class pdf_dictionary;
class pdf_function;
class pdf_stream;
class vx_dib;
struct vx_work_budget;
class vx_render_device;
class vx_path;

// Types 1, 2 and 3. `matrix` maps shading space to bitmap pixels; every
// painted pixel gets `alpha`. The bitmap must be VX_DIB_Argb.
void PDF_DrawFuncShading(vx_dib* bitmap, vx_matrix* matrix, pdf_dictionary* dict,
                         pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace, int alpha);
void PDF_DrawAxialShading(vx_dib* bitmap, vx_matrix* matrix, pdf_dictionary* dict,
                          pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace, int alpha);
void PDF_DrawRadialShading(vx_dib* bitmap, vx_matrix* matrix, pdf_dictionary* dict,
                           pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace, int alpha);

// The 256 colours of an axial or radial shading, entry i at
// t0 + i × (t1 − t0) / 256, as ARGB words with `alpha`.
void PDF_BuildShadingColorTable(float t0, float t1, pdf_function** funcs, int nfuncs,
                                pdf_colorspace* colorspace, int alpha, uint32_t table[256]);

// One colour channel in 0..1 as a byte: rounded half away from zero and
// clamped, so a value out of range or not a number never overflows.
int PDF_ShadingChannel(float v);

// The shading's rasteriser by type (1 to 7; other types paint nothing).
// Mesh cells on the bitmap are taken from `budget` (when given); once it
// is spent the rest of the mesh is left undrawn.
void PDF_DrawShadingByType(vx_dib* bitmap, vx_matrix* matrix, pdf_shading_pattern* pattern,
                           int alpha, vx_work_budget* budget = nullptr);
// The opaque ARGB of the shading's Background entry, or 0 when there is none
// to paint: an sh operator ignores it, and it needs a number per component.
uint32_t PDF_GetShadingBackground(pdf_shading_pattern* pattern);

// Types 4 to 7. `stream` is the shading stream; coordinates are mapped
// through `matrix` as they are read.
void PDF_DrawFreeGouraudShading(vx_dib* bitmap, vx_matrix* matrix, pdf_stream* stream,
                                pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace,
                                int alpha, vx_work_budget* budget = nullptr);
void PDF_DrawLatticeGouraudShading(vx_dib* bitmap, vx_matrix* matrix, pdf_stream* stream,
                                   pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace,
                                   int alpha, vx_work_budget* budget = nullptr);
// `tensor` is 1 for type 7 (shading type − 6).
void PDF_DrawCoonPatchMeshes(int tensor, vx_dib* bitmap, vx_matrix* matrix, pdf_stream* stream,
                             pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace,
                             int alpha, vx_work_budget* budget = nullptr);

// Fills one Gouraud triangle row by row, rows sampled at their integer y.
void PDF_DrawGouraudTriangle(vx_dib* bitmap, int alpha, const pdf_mesh_vertex triangle[3]);
// Where the row y meets the edge (x1, y1)-(x2, y2): 0 for a horizontal edge
// or a row outside the edge's span.
int PDF_GetScanlineIntersect(int y, float x1, float y1, float x2, float y2, float& x);

// A cubic per axis, P(t) = a·t³ + b·t² + c·t + d for t in 0..1.
struct pdf_coon_bezier_1d {
  float a, b, c, d;
  void FromPoints(float p0, float p1, float p2, float p3);
  void GetPoints(float p[4]) const;
  void FirstHalf(pdf_coon_bezier_1d& out) const;
  void SecondHalf(pdf_coon_bezier_1d& out) const;
  float Value(float t) const { return ((a * t + b) * t + c) * t + d; }
  // Distance of the end points along this axis.
  float Distance() const;
};

struct pdf_coon_bezier {
  pdf_coon_bezier_1d x, y;
  void FromPoints(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
  void FirstHalf(pdf_coon_bezier& out) const;
  void SecondHalf(pdf_coon_bezier& out) const;
  // Manhattan distance between the curve's end points.
  float Distance() const { return x.Distance() + y.Distance(); }
};

// What the patch subdivision hands down: the corner colours S0..S3 (0..255
// per channel), the 13-point path the leaves are filled through, the device
// on the bitmap and the alpha.
struct pdf_coon_patch {
  int colors[4][3];
  vx_path* path;
  vx_render_device* device;
  int alpha;
  // Pixel extent of the bitmap; sub-patches wholly outside are dropped.
  int width, height;
  vx_work_budget* budget;  // each filled piece is taken from it; may be null
};

// Deepest subdivision of one patch. At this depth a 2^24-pixel patch is
// already under a pixel per leaf, and the integer scales stay far from
// overflowing.
#define PDF_COON_MAX_DEPTH 24

// One subdivision step over the patch's parameter cell (l, m) of the
// sx × sy grid; `depth` counts the steps taken.
void PDF_DrawCoonPatch(pdf_coon_patch* patch, int sx, int sy, int l, int m, pdf_coon_bezier U0,
                       pdf_coon_bezier U1, pdf_coon_bezier V0, pdf_coon_bezier V1, int depth = 0);

// Tiling cells. The drawing matrix of a cell bitmap of width × height: the
// pattern matrix and `matrix`, followed by the scale-and-translate that maps
// the pattern's BBox (through both) onto (0, 0)-(width, height).
vx_matrix PDF_GetPatternCellMatrix(const pdf_rect& bbox, const vx_matrix& pattern_matrix,
                                   const vx_matrix& matrix, int width, int height);
// The size a cell bitmap is drawn at: cells below 16 pixels in area are
// drawn at 8 × 8 and stretched down.
void PDF_GetPatternDrawSize(int width, int height, int& draw_width, int& draw_height);
// The 8 × 8 cell stretched to width × height (a new bitmap, or null); the
// stretch takes no flags, so each target pixel is a plain sample.
vx_dib* PDF_StretchPatternCell(const vx_dib* cell, int width, int height);
// One cell of a tiling pattern drawn into a new bitmap (ARGB for a coloured
// pattern, an 8-bit coverage mask for an uncoloured one), or null. `matrix`
// maps the pattern's user space to device orientation and scale.
class pdf_document;
class pdf_page_render_cache;
vx_dib* PDF_DrawPatternBitmap(pdf_document* doc, pdf_page_render_cache* cache,
                              pdf_tiling_pattern* pattern, const vx_matrix* matrix, int width,
                              int height);

#endif  // PDF_RENDER_SHADING_H

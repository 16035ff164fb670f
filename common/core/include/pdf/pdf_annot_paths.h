// Path builders for annotation appearances: ellipses, arcs, rectangles,
// rounded rectangles, the nine line endings and cloudy borders. Each writes
// only moveto, lineto and curveto lines (three decimals, one per line) into
// `ap`, which it empties first, and returns the box of every point it used,
// Bezier control points included. The caller adds widths, colours and the
// painting operator. The engine draws annotations that lack an appearance
// with them; the markup library writes appearance streams with them.
#ifndef PDF_ANNOT_PATHS_H
#define PDF_ANNOT_PATHS_H

#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class pdf_annot_paths {
 public:
  // Angles are radians, counter-clockwise, about the rect's centre. A rect
  // is usable when left < right and bottom < top; otherwise the text stays
  // empty and the box is zero.
  static pdf_rect CreateAppearanceStream_Ellipse(vx_string& ap, const pdf_rect& rect, float angle);
  // Nothing for |end - start| <= 0.0001. `close` adds a line back to the
  // start point.
  static pdf_rect CreateAppearanceStream_Arc(vx_string& ap, const pdf_rect& rect, float start,
                                             float end, float angle, int close);
  static pdf_rect CreateAppearanceStream_Rectangle(vx_string& ap, const pdf_rect& rect,
                                                   float angle);
  // rx and ry are made non-negative in the caller's variables.
  static pdf_rect CreateAppearanceStream_RoundRectangle(vx_string& ap, const pdf_rect& rect,
                                                        float& rx, float& ry, float angle);

  // Line endings at `point` for a line running along `dir` there. The
  // arrows, butt and slash store the vector they drew with in `dir`.
  static pdf_rect CreateLineEndingAP_Square(vx_string& ap, const vx_gpoint& point, vx_vector& dir,
                                            float size);
  // `size` is the radius.
  static pdf_rect CreateLineEndingAP_Circle(vx_string& ap, const vx_gpoint& point, float size);
  static pdf_rect CreateLineEndingAP_Diamond(vx_string& ap, const vx_gpoint& point, vx_vector& dir,
                                             float size);
  static pdf_rect CreateLineEndingAP_OpenArrow(vx_string& ap, const vx_gpoint& point,
                                               vx_vector& dir, float size);
  static pdf_rect CreateLineEndingAP_ClosedArrow(vx_string& ap, const vx_gpoint& point,
                                                 vx_vector& dir, float size);
  static pdf_rect CreateLineEndingAP_ROpenArrow(vx_string& ap, const vx_gpoint& point,
                                                vx_vector& dir, float size);
  static pdf_rect CreateLineEndingAP_RClosedArrow(vx_string& ap, const vx_gpoint& point,
                                                  vx_vector& dir, float size);
  static pdf_rect CreateLineEndingAP_Butt(vx_string& ap, const vx_gpoint& point, vx_vector& dir,
                                          float size);
  static pdf_rect CreateLineEndingAP_Slash(vx_string& ap, const vx_gpoint& point, vx_vector& dir,
                                           float size);

  // One arc of a cloud, never rotated; the moveto only when asked.
  static pdf_rect CreateCloudyAP_Arc(vx_string& ap, const pdf_rect& rect, float start, float end,
                                     int moveTo);
  // Clouds of `count` bumps (at least 2). The rectangle draws an even number
  // and the polygon skips repeated points; both store the number drawn.
  static pdf_rect CreateCloudyAP_Ellipse(vx_string& ap, const pdf_rect& rect, int& count,
                                         float angle);
  static pdf_rect CreateCloudyAP_Rectangle(vx_string& ap, const pdf_rect& rect, int& count,
                                           float angle);
  static pdf_rect CreateCloudyAP_Polygon(vx_string& ap, const vx_array_tmpl<vx_gpoint>& vertices,
                                         int& count);
};

#endif  // PDF_ANNOT_PATHS_H

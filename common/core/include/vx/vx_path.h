// Vector paths: a flat array of points, each with a kind (move, line, or one
// of the three points of a cubic Bezier segment) and a close bit. Built by
// the content interpreter, the glyph loader and the drawing helpers; filled,
// stroked and clipped by the render device.
#ifndef VX_PATH_H
#define VX_PATH_H

#include "vx/vx_coordinates.h"
#include "vx/vx_memory.h"
#include "vx/vx_system.h"

// Point flags: the kind in bits 1-2, the close bit in bit 0. So 3 is a
// closing line point and 5 a closing Bezier end point.
enum {
  VXPATH_CLOSE = 1,   // ends its figure, closed back to the figure's first point
  VXPATH_LINE = 2,    // end point of a straight segment
  VXPATH_BEZIER = 4,  // control point 1, control point 2 or end point of a cubic
  VXPATH_MOVE = 6,    // first point of a new figure
  VXPATH_KIND = 6,    // mask selecting the kind
};

struct vx_path_point {
  float x;
  float y;
  int flag;
};

class vx_path : public vx_object {
 public:
  vx_path();
  // Copy with capacity equal to the source's point count.
  vx_path(const vx_path& src);
  ~vx_path();

  int GetPointCount() const { return m_PointCount; }
  const vx_path_point* GetPoints() const { return m_pPoints; }
  vx_path_point* GetPoints() { return m_pPoints; }
  float GetPointX(int index) const { return m_pPoints[index].x; }
  float GetPointY(int index) const { return m_pPoints[index].y; }
  int GetFlag(int index) const { return m_pPoints[index].flag; }

  // Stores one point; the index must be below the point count (assertion).
  void SetPoint(int index, float x, float y, int flag);
  // Grows the capacity when needed and sets the count (it may go down). New
  // points are uninitialised: fill them with SetPoint.
  void SetPointCount(int count);
  // Reserves capacity only.
  void AllocPointCount(int count);
  // Grows the count by `count` uninitialised points.
  void AddPointCount(int count);
  // Cuts the count to `count` when that is smaller.
  void TrimPoints(int count);

  // Five points: (x0, y0) move, (x0, y1), (x1, y1), (x1, y0), (x0, y0) closing.
  void AppendRect(float x0, float y0, float x1, float y1);
  // The three Bezier points of one elliptical arc segment from `start`
  // through `sweep` radians; the current point must be the arc's start.
  // A zero sweep gives a degenerate segment at the start point; a non-finite
  // angle appends nothing.
  void ArcTo_Bezier(float cx, float cy, float rx, float ry, float start, float sweep);
  // A move point at the arc's start and the arc as one to four Bezier
  // segments. A zero sweep, or a non-finite angle, appends nothing.
  void AppendArc_Bezier(float cx, float cy, float rx, float ry, float start, float sweep);
  // The ellipse inscribed in the rectangle with corners (x0, y0), (x1, y1):
  // 13 points, not closed by a close bit.
  void AppendEllipse_Bezier(float x0, float y0, float x1, float y1);
  // Appends every point of `other`; with a matrix, only the appended points
  // are transformed.
  void Append(const vx_path* other, const vx_matrix* matrix);

  // Maps every point through the matrix; null does nothing.
  void Transform(const vx_matrix* matrix);
  // 1 for an axis-aligned rectangle of 4 (closed) or 5 points, exact compares.
  int IsRect() const;
  // The same after mapping through `matrix` (null: as IsRect()); on 1 the
  // normalised rectangle of points 0 and 2 is stored in `rect` when given.
  int IsRect(const vx_matrix* matrix, pdf_rect* rect) const;
  // Box of all points, control points included; all zeros when empty.
  pdf_rect GetBoundingBox() const;
  // Box widened for a stroke of full width `line_width` with square caps and
  // full miter joins (the miter limit does not narrow it). An empty path
  // gives the inverted box (100000, -100000, 100000, -100000).
  pdf_rect GetBoundingBox(float line_width, float miter_limit) const;
  // Appends to `out` the parts of this path that enclose no area, as
  // two-point segments; sets `thin` (never clears it) when they are slanted
  // or many; returns 1 when `out` holds points. `matrix` is not used.
  int GetZeroAreaPath(vx_path& out, const vx_matrix* matrix, int& thin) const;

  int m_PointCount;
  vx_path_point* m_pPoints;
  int m_AllocPointCount;

 private:
  vx_path& operator=(const vx_path&) = delete;
  void Reserve(int count);
};

#endif  // VX_PATH_H

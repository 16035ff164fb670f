// Glyph outlines: a FreeType outline, slanted and emboldened for a
// substitute, as a path in ems.
#include <string.h>

#include "vx/vx_font.h"
#include FT_OUTLINE_H

#include "vx_font_internal.h"

namespace {

// The face is sized at 64 pixels per em, so 26.6 units over 64 * 64 are ems.
const float kCoordDivisor = 4096.0f;

// State for two walks over one outline. While m_bCount is set the callbacks only count points and
// m_pPoints stays null; with it clear they write into an array sized by that count.
struct OUTLINE_PARAMS {
  int m_bCount;
  int m_PointCount;
  vx_path_point* m_pPoints;
  // The pen position in FreeType units, kept because the conic callback is not given its start
  // point.
  FT_Pos m_CurX;
  FT_Pos m_CurY;
  float m_CoordUnit;
};

// Does not check the array's end, so the counting branch of each callback must add as many points
// as its writing branch appends.
void _Append(OUTLINE_PARAMS* p, FT_Pos x, FT_Pos y, int flag) {
  vx_path_point& pt = p->m_pPoints[p->m_PointCount++];
  pt.x = x / p->m_CoordUnit;
  pt.y = y / p->m_CoordUnit;
  pt.flag = flag;
}

// Drops a contour at the end that draws nothing: a move-to followed by one
// point on it, or a move-to followed by a curve that never leaves it.
void _Outline_CheckEmptyContour(OUTLINE_PARAMS* p) {
  vx_path_point* pts = p->m_pPoints;
  int n = p->m_PointCount;
  if (n >= 2 && pts[n - 2].flag == VXPATH_MOVE && pts[n - 2].x == pts[n - 1].x &&
      pts[n - 2].y == pts[n - 1].y) {
    // Lowering the count is enough: the next contour overwrites the dropped points.
    p->m_PointCount -= 2;
    n -= 2;
  }
  if (n >= 4 && pts[n - 4].flag == VXPATH_MOVE && pts[n - 3].flag == VXPATH_BEZIER &&
      pts[n - 3].x == pts[n - 4].x && pts[n - 3].y == pts[n - 4].y &&
      pts[n - 2].x == pts[n - 4].x && pts[n - 2].y == pts[n - 4].y &&
      pts[n - 1].x == pts[n - 4].x && pts[n - 1].y == pts[n - 4].y) {
    p->m_PointCount -= 4;
  }
}

int _Outline_MoveTo(const FT_Vector* to, void* user) {
  OUTLINE_PARAMS* p = static_cast<OUTLINE_PARAMS*>(user);
  if (p->m_bCount) {
    p->m_PointCount++;
  } else {
    // Must come before the close flag is set, or the flag would land on a contour about to be
    // dropped.
    _Outline_CheckEmptyContour(p);
    // FreeType has no close callback, so a contour is closed when the next one starts;
    // LoadGlyphPath closes the last.
    if (p->m_PointCount) p->m_pPoints[p->m_PointCount - 1].flag |= VXPATH_CLOSE;
    _Append(p, to->x, to->y, VXPATH_MOVE);
  }
  p->m_CurX = to->x;
  p->m_CurY = to->y;
  return 0;
}

int _Outline_LineTo(const FT_Vector* to, void* user) {
  OUTLINE_PARAMS* p = static_cast<OUTLINE_PARAMS*>(user);
  if (p->m_bCount) {
    p->m_PointCount++;
  } else {
    _Append(p, to->x, to->y, VXPATH_LINE);
  }
  p->m_CurX = to->x;
  p->m_CurY = to->y;
  return 0;
}

int _Outline_ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  OUTLINE_PARAMS* p = static_cast<OUTLINE_PARAMS*>(user);
  if (p->m_bCount) {
    p->m_PointCount += 3;
  } else {
    // Raises the quadratic curve to an equal cubic, with controls two thirds of the way from each
    // end to the old control. Start 0, control 300 and end 600 give 200, 400 and 600.
    _Append(p, p->m_CurX + (control->x - p->m_CurX) * 2 / 3,
            p->m_CurY + (control->y - p->m_CurY) * 2 / 3, VXPATH_BEZIER);
    _Append(p, control->x + (to->x - control->x) / 3, control->y + (to->y - control->y) / 3,
            VXPATH_BEZIER);
    _Append(p, to->x, to->y, VXPATH_BEZIER);
  }
  p->m_CurX = to->x;
  p->m_CurY = to->y;
  return 0;
}

int _Outline_CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                     void* user) {
  OUTLINE_PARAMS* p = static_cast<OUTLINE_PARAMS*>(user);
  if (p->m_bCount) {
    p->m_PointCount += 3;
  } else {
    _Append(p, control1->x, control1->y, VXPATH_BEZIER);
    _Append(p, control2->x, control2->y, VXPATH_BEZIER);
    _Append(p, to->x, to->y, VXPATH_BEZIER);
  }
  p->m_CurX = to->x;
  p->m_CurY = to->y;
  return 0;
}

}  // namespace

// Returns a path the caller must delete, or null when there is no face, loading fails or the glyph
// draws nothing, as with a space.
vx_path* vx_font::LoadGlyphPath(VX_DWORD glyph, int dest_width) {
  if (!m_Face) return nullptr;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  FT_Set_Pixel_Sizes(m_Face, 64, 64);
  FT_Matrix matrix = {65536, 0, 0, 65536};
  if (m_pSubstFont && m_pSubstFont->m_ItalicAngle) {
    int skew = VX_GetSkewFromAngle(m_pSubstFont->m_ItalicAngle);
    if (m_bVertical) {
      matrix.yx = -skew * 65536 / 100;
    } else {
      // The matrix is 16.16 and the skew a percentage: 20 gives 13107, which shifts x by about a
      // fifth of y. Vertical fonts slant y by x instead.
      matrix.xy = skew * 65536 / 100;
    }
  }
  if (m_pSubstFont && (m_pSubstFont->m_SubstFlags & 1)) {
    AdjustMMParams(glyph, dest_width, m_pSubstFont->m_Weight);
  }
  // FreeType applies the transform while loading, so it is set just before. It is cleared before
  // the error check, or later loads from this shared face would be slanted too.
  FT_Set_Transform(m_Face, &matrix, nullptr);
  int error = FT_Load_Glyph(m_Face, glyph, FT_LOAD_NO_BITMAP);
  FT_Set_Transform(m_Face, nullptr, nullptr);
  if (error) return nullptr;
  // Only substitutes without adjustable axes are thickened; the others got their weight from
  // AdjustMMParams.
  if (m_pSubstFont && !(m_pSubstFont->m_SubstFlags & 1) && m_pSubstFont->m_Weight > 400) {
    int index = VX_GetWeightLevelIndex(m_pSubstFont->m_Weight);
    int level = m_pSubstFont->m_Charset == 128 ? g_WeightPow_SHIFTJIS[index] * 2 * 65536 / 36655
                                               : g_WeightPow[index] * 2;
    FT_Outline_Embolden(&m_Face->glyph->outline, level);
  }
  FT_Outline_Funcs funcs;
  funcs.move_to = _Outline_MoveTo;
  funcs.line_to = _Outline_LineTo;
  funcs.conic_to = _Outline_ConicTo;
  funcs.cubic_to = _Outline_CubicTo;
  funcs.shift = 0;
  funcs.delta = 0;
  OUTLINE_PARAMS params;
  memset(&params, 0, sizeof(params));
  params.m_bCount = 1;
  params.m_CoordUnit = kCoordDivisor;
  if (FT_Outline_Decompose(&m_Face->glyph->outline, &funcs, &params)) return nullptr;
  if (params.m_PointCount == 0) return nullptr;
  vx_path* path = new vx_path;
  // An upper bound, since the writing pass may drop empty contours; TrimPoints cuts the rest.
  path->SetPointCount(params.m_PointCount);
  // The pen position needs no reset, because each contour begins with a move-to.
  params.m_bCount = 0;
  params.m_PointCount = 0;
  params.m_pPoints = path->GetPoints();
  FT_Outline_Decompose(&m_Face->glyph->outline, &funcs, &params);
  // No move-to follows the last contour, so it is checked here.
  _Outline_CheckEmptyContour(&params);
  path->TrimPoints(params.m_PointCount);
  if (params.m_PointCount == 0) {
    delete path;
    return nullptr;
  }
  path->GetPoints()[params.m_PointCount - 1].flag |= VXPATH_CLOSE;
  return path;
}

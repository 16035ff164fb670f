// Content-stream text for widget appearances. Every number goes through
// the byte text buffer, so floats print with six decimals and zero as "0".
#include "PDFWindow/pdw_utils.h"

#include <assert.h>
#include <math.h>

#include <string>
#include <utility>

#include "PDFEdit/vxe_edit.h"
#include "PDFWindow/pdw_spell_words.h"
#include "vx/vx_buffer.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"

namespace {

// The share of the way from a curve's end point towards the corner of its bounding box at which
// the control point is placed.
const float kBezier = 0.5522848f;

// The colour converters below use this as their guard: a component outside 0 to 1, or NaN, makes
// them return with their outputs untouched. Callers therefore need sensible values in the outputs
// beforehand.
bool InUnit(float v) { return v >= 0 && v <= 1; }

// Four curves, one for each quarter, run from the middle of the left side over the top, right and
// bottom back to the start. A rectangle that isn't square gives an ellipse. For 0 to 100 both ways
// the first curve leaves (0, 50) with control points (0, 77.6) and (22.4, 100) and ends at (50,
// 100).
void AppendCircle(vx_bytetext_buf& out, const pdf_rect& r) {
  const float cx = (r.left + r.right) / 2;
  const float cy = (r.bottom + r.top) / 2;
  const float L = r.left, R = r.right, B = r.bottom, T = r.top;
  out << L << " " << cy << " m\n";
  out << L << " " << cy + (T - cy) * kBezier << " " << cx - (cx - L) * kBezier << " " << T << " "
      << cx << " " << T << " c\n";
  out << cx + (R - cx) * kBezier << " " << T << " " << R << " " << cy + (T - cy) * kBezier << " "
      << R << " " << cy << " c\n";
  out << R << " " << cy - (cy - B) * kBezier << " " << cx + (R - cx) * kBezier << " " << B << " "
      << cx << " " << B << " c\n";
  out << cx - (cx - L) * kBezier << " " << B << " " << L << " " << cy - (cy - B) * kBezier << " "
      << L << " " << cy << " c\n";
}

// The head opens with q and the tail holds the painting operator and the closing Q, so the colour
// set in between does not leak into what follows.
vx_string Painted(const vx_string& color, const vx_string& path, const char* head,
                  const char* tail) {
  vx_bytetext_buf out;
  out << head << color << path << tail;
  return out.GetString();
}

pdf_rect SquareOf(const pdf_rect& square, float share) {
  return CPDW_Utils::ScaleRect(square, share);
}

// Draws a zigzag along the lines from begin to end, with one stroked path for each line. It moves
// the iterator it is given, so a caller that is still walking the text must save the place and put
// it back.
void AppendZigZag(vx_bytetext_buf& out, IVXE_Iterator* it, const vx_gpoint& offset,
                  const pdf_vt_wordplace& begin, const pdf_vt_wordplace& end) {
  // Index -1 stands for the start of the line, ahead of its first word.
  it->SetAt(pdf_vt_wordplace(begin.nSec, begin.nLine, -1));
  for (;;) {
    pdf_vt_line line;
    if (!it->GetLine(line)) return;
    const pdf_vt_wordplace at = line.wpPlace;
    const float y0 = line.ptPos.y + offset.y;
    // The step is both the width and the height of a tooth. An ascent of 9 and a descent of -3
    // give 0.75.
    const float step = (line.fAscent - line.fDescent) / 16;
    float x0 = line.ptPos.x;
    float x1 = line.ptPos.x + line.fWidth;
    pdf_vt_word word;
    const bool begin_line = at.nSec == begin.nSec && at.nLine == begin.nLine;
    const bool end_line = at.nSec == end.nSec && at.nLine == end.nLine;
    // Lines in the middle are marked over their full width. On the first line the mark starts at
    // the first word's left edge, and on the last line it stops at the last word's right edge;
    // both may be the same line.
    if (begin_line) {
      it->SetAt(begin);
      if (it->GetWord(word)) x0 = word.ptPos.x;
    }
    if (end_line) {
      it->SetAt(end);
      if (it->GetWord(word)) x1 = word.ptPos.x + word.fWidth;
    }
    out << "0 w\n";
    float x = x0 + offset.x;
    out << x << " " << y0 << " m\n";
    // A step of zero or less would never reach the end.
    if (step > 0) {
      // Odd points are raised by one step and even ones lie on the base line. From 0 to 3 with a
      // step of 0.75 the points are at 0.75, 1.5 and 2.25; the one at 3 is left out because it is
      // no longer short of the end.
      for (int j = 1;; ++j) {
        x += step;
        if (!(x < x1 + offset.x)) break;
        out << x << " " << ((j & 1) ? y0 + step : y0) << " l\n";
      }
    }
    out << "S\n";
    if (end_line || end < at) return;
    // Looking up the begin and end words may have moved the iterator, so it goes back to this line
    // before advancing.
    it->SetAt(at);
    if (!it->NextLine()) return;
    // An iterator that reports success without leaving the line would keep this loop running for
    // ever.
    if (it->GetAt().nSec == at.nSec && it->GetAt().nLine == at.nLine) return;
  }
}

}  // namespace

void CPDW_Color::COLORREF2PDWColor(unsigned packed) {
  nColorType = PDW_COLORTYPE_RGB;
  // Red is in the low byte: 0x3B2EC8 gives 200, 46 and 59, each divided by 255.
  fColor1 = (packed & 0xFF) / 255.0f;
  fColor2 = ((packed >> 8) & 0xFF) / 255.0f;
  fColor3 = ((packed >> 16) & 0xFF) / 255.0f;
  fColor4 = 0;
}

void CPDW_Color::COLORREF2PDWColor(int r, int g, int b) {
  nColorType = PDW_COLORTYPE_RGB;
  fColor1 = r / 255.0f;
  fColor2 = g / 255.0f;
  fColor3 = b / 255.0f;
  fColor4 = 0;
}

// Converts in place. The converters take their inputs by value, so a field can be input and output
// of the same call. For pairs not listed, such as those with a transparent colour, only the type
// changes and the components stay.
void CPDW_Color::ConvertColorType(int target) {
  const int from = nColorType;
  if (from == PDW_COLORTYPE_GRAY && target == PDW_COLORTYPE_RGB) {
    CPDW_Utils::ConvertGRAY2RGB(fColor1, fColor1, fColor2, fColor3);
  } else if (from == PDW_COLORTYPE_GRAY && target == PDW_COLORTYPE_CMYK) {
    CPDW_Utils::ConvertGRAY2CMYK(fColor1, fColor1, fColor2, fColor3, fColor4);
  } else if (from == PDW_COLORTYPE_RGB && target == PDW_COLORTYPE_GRAY) {
    CPDW_Utils::ConvertRGB2GRAY(fColor1, fColor2, fColor3, fColor1);
  } else if (from == PDW_COLORTYPE_RGB && target == PDW_COLORTYPE_CMYK) {
    CPDW_Utils::ConvertRGB2CMYK(fColor1, fColor2, fColor3, fColor1, fColor2, fColor3, fColor4);
  } else if (from == PDW_COLORTYPE_CMYK && target == PDW_COLORTYPE_RGB) {
    CPDW_Utils::ConvertCMYK2RGB(fColor1, fColor2, fColor3, fColor4, fColor1, fColor2, fColor3);
  } else if (from == PDW_COLORTYPE_CMYK && target == PDW_COLORTYPE_GRAY) {
    CPDW_Utils::ConvertCMYK2GRAY(fColor1, fColor2, fColor3, fColor4, fColor1);
  }
  nColorType = target;
}

// The smallest rectangle around both. An empty rectangle is not ignored: its edges count like any
// other.
pdf_rect CPDW_Utils::MaxRect(const pdf_rect& a, const pdf_rect& b) {
  return pdf_rect(fminf(a.left, b.left), fmaxf(a.right, b.right), fminf(a.bottom, b.bottom),
                  fmaxf(a.top, b.top));
}

pdf_rect CPDW_Utils::OffsetRect(const pdf_rect& r, float dx, float dy) {
  return pdf_rect(r.left + dx, r.right + dx, r.bottom + dy, r.top + dy);
}

// Shared edges count as contained, so a rectangle contains itself.
bool CPDW_Utils::ContainsRect(const pdf_rect& outer, const pdf_rect& inner) {
  return inner.left >= outer.left && inner.bottom >= outer.bottom && outer.right >= inner.right &&
         outer.top >= inner.top;
}

// The comparison is strict: rectangles that merely touch along an edge do not intersect.
bool CPDW_Utils::IntersectRect(const pdf_rect& a, const pdf_rect& b) {
  return fminf(a.top, b.top) > fmaxf(a.bottom, b.bottom) &&
         fminf(a.right, b.right) > fmaxf(a.left, b.left);
}

vx_gpoint CPDW_Utils::OffsetPoint(const vx_gpoint& p, float dx, float dy) {
  return vx_gpoint(p.x + dx, p.y + dy);
}

pdf_rect CPDW_Utils::InflateRect(const pdf_rect& r, float x) {
  // An empty or inverted rectangle is returned as it is and does not grow. A negative x can make
  // the edges cross, hence the Normalize.
  if (!(r.left < r.right && r.bottom < r.top)) return r;
  pdf_rect out(r.left - x, r.right + x, r.bottom - x, r.top + x);
  out.Normalize();
  return out;
}

pdf_rect CPDW_Utils::DeflateRect(const pdf_rect& r, float x) {
  if (!(r.left < r.right && r.bottom < r.top)) return r;
  // Taking off more than half a side makes the edges cross: 0 to 10 deflated by 6 gives left 6 and
  // right 4, which is why Normalize follows.
  pdf_rect out(r.left + x, r.right - x, r.bottom + x, r.top - x);
  out.Normalize();
  return out;
}

// The centre stays where it is and both sides are scaled: 0 to 12 with a factor of 0.5 becomes 3
// to 9.
pdf_rect CPDW_Utils::ScaleRect(const pdf_rect& r, float s) {
  const float cx = (r.left + r.right) / 2;
  const float cy = (r.bottom + r.top) / 2;
  const float hw = (r.right - r.left) / 2 * s;
  const float hh = (r.top - r.bottom) / 2 * s;
  return pdf_rect(cx - hw, cx + hw, cy - hh, cy + hh);
}

pdf_rect CPDW_Utils::GetCenterSquare(const pdf_rect& r) {
  // The shorter side decides. A rectangle of 100 by 40 at the origin gives the square from 30 to
  // 70 across and 0 to 40 up.
  const float side = fminf(r.Width(), r.Height());
  const float cx = (r.left + r.right) / 2;
  const float cy = (r.bottom + r.top) / 2;
  return pdf_rect(cx - side / 2, cx + side / 2, cy - side / 2, cy + side / 2);
}

pdf_vt_wordrange CPDW_Utils::OverlapWordRange(const pdf_vt_wordrange& a,
                                              const pdf_vt_wordrange& b) {
  pdf_vt_wordrange out;
  // Ranges that lie apart give a default range. Ranges that meet in a single place are not apart:
  // they give a range whose begin and end are that place.
  if (b.wpEnd < a.wpBegin || b.wpBegin > a.wpEnd) return out;
  out.wpBegin = a.wpBegin < b.wpBegin ? b.wpBegin : a.wpBegin;
  out.wpEnd = a.wpEnd < b.wpEnd ? a.wpEnd : b.wpEnd;
  return out;
}

CPDW_Color CPDW_Utils::SubstractColor(const CPDW_Color& c, float x) {
  switch (c.nColorType) {
    // A transparent colour is treated as white, so the result is an RGB grey: 0.25 taken from it
    // gives 0.75 in all three components.
    case PDW_COLORTYPE_TRANSPARENT: {
      const float v = fmaxf(1 - x, 0);
      return CPDW_Color(PDW_COLORTYPE_RGB, v, v, v);
    }
    case PDW_COLORTYPE_GRAY:
    case PDW_COLORTYPE_RGB:
    case PDW_COLORTYPE_CMYK:
      // Components stop at 0. In gray and RGB a smaller value is darker, whereas in CMYK it means
      // less ink and so a lighter colour.
      return CPDW_Color(c.nColorType, fmaxf(c.fColor1 - x, 0), fmaxf(c.fColor2 - x, 0),
                        fmaxf(c.fColor3 - x, 0), fmaxf(c.fColor4 - x, 0));
  }
  return CPDW_Color(c.nColorType);
}

CPDW_Color CPDW_Utils::DevideColor(const CPDW_Color& c, float x) {
  switch (c.nColorType) {
    case PDW_COLORTYPE_TRANSPARENT:
      // Here too transparent counts as white: a divisor of 2 gives a grey of 0.5.
      return CPDW_Color(PDW_COLORTYPE_RGB, 1 / x, 1 / x, 1 / x);
    case PDW_COLORTYPE_GRAY:
    case PDW_COLORTYPE_RGB:
    case PDW_COLORTYPE_CMYK:
      return CPDW_Color(c.nColorType, c.fColor1 / x, c.fColor2 / x, c.fColor3 / x, c.fColor4 / x);
  }
  return CPDW_Color(c.nColorType);
}

void CPDW_Utils::ConvertCMYK2GRAY(float c, float m, float y, float k, float& gray) {
  if (!InUnit(c) || !InUnit(m) || !InUnit(y) || !InUnit(k)) return;
  // The three weights add up to 1, so full cyan, magenta and yellow already give 0, black. The sum
  // with k is capped at 1 to keep the gray from going negative; k = 0.25 alone gives 0.75.
  gray = 1.0f - fminf(1.0f, 0.3f * c + 0.59f * m + 0.11f * y + k);
}

void CPDW_Utils::ConvertGRAY2CMYK(float gray, float& c, float& m, float& y, float& k) {
  if (!InUnit(gray)) return;
  c = m = y = 0;
  // A gray is expressed in black ink alone: 0.75 becomes k = 0.25.
  k = 1.0f - gray;
}

void CPDW_Utils::ConvertGRAY2RGB(float gray, float& r, float& g, float& b) {
  if (!InUnit(gray)) return;
  r = g = b = gray;
}

void CPDW_Utils::ConvertRGB2GRAY(float r, float g, float b, float& gray) {
  if (!InUnit(r) || !InUnit(g) || !InUnit(b)) return;
  gray = 0.3f * r + 0.59f * g + 0.11f * b;
}

void CPDW_Utils::ConvertCMYK2RGB(float c, float m, float y, float k, float& r, float& g, float& b) {
  if (!InUnit(c) || !InUnit(m) || !InUnit(y) || !InUnit(k)) return;
  // Black is added to each ink and the sum is capped at 1. With c = 0.7 and k = 0.5, red is 0
  // rather than -0.2.
  r = 1.0f - fminf(1.0f, c + k);
  g = 1.0f - fminf(1.0f, m + k);
  b = 1.0f - fminf(1.0f, y + k);
}

void CPDW_Utils::ConvertRGB2CMYK(float r, float g, float b, float& c, float& m, float& y,
                                 float& k) {
  if (!InUnit(r) || !InUnit(g) || !InUnit(b)) return;
  c = 1.0f - r;
  m = 1.0f - g;
  y = 1.0f - b;
  k = fminf(c, fminf(m, y));
}

// Alpha is written only for a transparent colour, and in that case r, g and b are not. The caller
// has to initialise all four.
void CPDW_Utils::PDWColorToARGB(const CPDW_Color& color, int& alpha, float& r, float& g, float& b) {
  switch (color.nColorType) {
    case PDW_COLORTYPE_TRANSPARENT:
      alpha = 0;
      break;
    case PDW_COLORTYPE_GRAY:
      ConvertGRAY2RGB(color.fColor1, r, g, b);
      break;
    case PDW_COLORTYPE_RGB:
      r = color.fColor1;
      g = color.fColor2;
      b = color.fColor3;
      break;
    case PDW_COLORTYPE_CMYK:
      ConvertCMYK2RGB(color.fColor1, color.fColor2, color.fColor3, color.fColor4, r, g, b);
      break;
  }
}

unsigned CPDW_Utils::PDWColorToDeviceARGB(const CPDW_Color& color, int alpha) {
  if (color.nColorType == PDW_COLORTYPE_TRANSPARENT) return vx_argb_encode(0, 0, 0, 0);
  // The zeros matter: a gray or CMYK colour with a component out of range leaves them unchanged
  // and comes out black.
  float r = 0, g = 0, b = 0;
  int a = alpha;
  PDWColorToARGB(color, a, r, g, b);
  // The casts cut off the fraction, so 0.5 becomes 127. The RGB components arrive here without a
  // range check.
  return vx_argb_encode(alpha, static_cast<int>(r * 255), static_cast<int>(g * 255),
                        static_cast<int>(b * 255));
}

vx_string CPDW_Utils::GetColorAppStream(const CPDW_Color& color, const int& fill) {
  vx_bytetext_buf out;
  // Lower case operators set the fill colour, upper case ones the stroke colour. A transparent
  // colour writes nothing, and the callers use the empty string as the sign that there is nothing
  // to paint.
  switch (color.nColorType) {
    case PDW_COLORTYPE_GRAY:
      out << color.fColor1 << " " << (fill ? "g" : "G") << "\n";
      break;
    case PDW_COLORTYPE_RGB:
      out << color.fColor1 << " " << color.fColor2 << " " << color.fColor3 << " "
          << (fill ? "rg" : "RG") << "\n";
      break;
    case PDW_COLORTYPE_CMYK:
      out << color.fColor1 << " " << color.fColor2 << " " << color.fColor3 << " " << color.fColor4
          << " " << (fill ? "k" : "K") << "\n";
      break;
    default:
      break;
  }
  return out.GetString();
}

vx_string CPDW_Utils::GetRectFillAppStream(const pdf_rect& rect, const CPDW_Color& color) {
  vx_string line = GetColorAppStream(color, 1);
  if (line.IsEmpty()) return vx_string();
  vx_bytetext_buf out;
  // The q and Q pair confines the colour to this rectangle. The re operator takes the lower left
  // corner with width and height, not the opposite corner.
  out << "q\n"
      << line << rect.left << " " << rect.bottom << " " << rect.right - rect.left << " "
      << rect.top - rect.bottom << " re f\nQ\n";
  return out.GetString();
}

vx_string CPDW_Utils::GetCircleFillAppStream(const pdf_rect& rect, const CPDW_Color& color) {
  vx_string line = GetColorAppStream(color, 1);
  if (line.IsEmpty()) return vx_string();
  vx_bytetext_buf out;
  out << "q\n" << line << GetAP_Circle(rect) << "f\nQ\n";
  return out.GetString();
}

// Each row of the table holds a point on the outline, a handle for leaving it and a handle for
// reaching the next row's point, all as shares of the width and height from the lower left corner.
// The outline stretches with a rectangle that isn't square.
vx_string CPDW_Utils::GetAP_Check(const pdf_rect& rect) {
  static const float kPoints[8][3][2] = {
      {{0.28f, 0.52f}, {0.27f, 0.48f}, {0.29f, 0.40f}},
      {{0.30f, 0.33f}, {0.31f, 0.29f}, {0.31f, 0.28f}},
      {{0.39f, 0.28f}, {0.49f, 0.29f}, {0.77f, 0.67f}},
      {{0.76f, 0.68f}, {0.78f, 0.69f}, {0.76f, 0.75f}},
      {{0.76f, 0.75f}, {0.73f, 0.80f}, {0.68f, 0.75f}},
      {{0.68f, 0.74f}, {0.68f, 0.74f}, {0.44f, 0.47f}},
      {{0.43f, 0.47f}, {0.40f, 0.47f}, {0.41f, 0.58f}},
      {{0.40f, 0.60f}, {0.28f, 0.66f}, {0.30f, 0.56f}},
  };
  const float W = rect.right - rect.left;
  const float H = rect.top - rect.bottom;
  vx_gpoint p[8][3];
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 3; ++j) {
      p[i][j] = vx_gpoint(rect.left + kPoints[i][j][0] * W, rect.bottom + kPoints[i][j][1] * H);
    }
  }
  vx_bytetext_buf out;
  out << p[0][0].x << " " << p[0][0].y << " m\n";
  for (int i = 0; i < 8; ++i) {
    // The last curve goes back to the first point, which closes the outline.
    const int n = i == 7 ? 0 : i + 1;
    // The handles are not used as control points directly; each is drawn back towards its end
    // point. In a rectangle of 0 to 100 the first point (28, 52) with handle (27, 48) gives the
    // control point (27.45, 49.79).
    const float c1x = p[i][0].x + (p[i][1].x - p[i][0].x) * kBezier;
    const float c1y = p[i][0].y + (p[i][1].y - p[i][0].y) * kBezier;
    const float c2x = p[n][0].x + (p[i][2].x - p[n][0].x) * kBezier;
    const float c2y = p[n][0].y + (p[i][2].y - p[n][0].y) * kBezier;
    out << c1x << " " << c1y << " " << c2x << " " << c2y << " " << p[n][0].x << " " << p[n][0].y
        << " c\n";
  }
  return out.GetString();
}

vx_string CPDW_Utils::GetAP_Circle(const pdf_rect& rect) {
  vx_bytetext_buf out;
  AppendCircle(out, rect);
  return out.GetString();
}

// Two separate open lines without any area, so this path has to be stroked; filling it would show
// nothing useful.
vx_string CPDW_Utils::GetAP_Cross(const pdf_rect& rect) {
  vx_bytetext_buf out;
  out << rect.left << " " << rect.top << " m\n" << rect.right << " " << rect.bottom << " l\n";
  out << rect.left << " " << rect.bottom << " m\n" << rect.right << " " << rect.top << " l\n";
  return out.GetString();
}

vx_string CPDW_Utils::GetAP_Diamond(const pdf_rect& rect) {
  const float cx = (rect.left + rect.right) / 2;
  const float cy = (rect.bottom + rect.top) / 2;
  vx_bytetext_buf out;
  out << rect.left << " " << cy << " m\n" << cx << " " << rect.top << " l\n";
  out << rect.right << " " << cy << " l\n" << cx << " " << rect.bottom << " l\n";
  out << rect.left << " " << cy << " l\n";
  return out.GetString();
}

vx_string CPDW_Utils::GetAP_Square(const pdf_rect& rect) {
  vx_bytetext_buf out;
  out << rect.left << " " << rect.top << " m\n" << rect.right << " " << rect.top << " l\n";
  out << rect.right << " " << rect.bottom << " l\n" << rect.left << " " << rect.bottom << " l\n";
  out << rect.left << " " << rect.top << " l\n";
  return out.GetString();
}

vx_string CPDW_Utils::GetAP_Star(const pdf_rect& rect) {
  // The top point lies 1 radius above the centre and the two lowest 0.809 below it. The divisor
  // therefore makes the star as tall as the rectangle.
  const float radius = (rect.top - rect.bottom) / 1.809017f;
  const float cx = (rect.left + rect.right) / 2;
  const float cy = (rect.bottom + rect.top) / 2;
  // Each entry is 144 degrees beyond the one before, taken modulo 360, so the line skips a corner
  // each time and draws the five-pointed star in one stroke. Sorted angles would give a pentagon.
  static const float kDegrees[5] = {18, 162, 306, 90, 234};
  float px[5], py[5];
  for (int i = 0; i < 5; ++i) {
    const float a = kDegrees[i] * 3.14159265f / 180.0f;
    px[i] = cx + radius * cosf(a);
    py[i] = cy + radius * sinf(a);
  }
  vx_bytetext_buf out;
  out << px[0] << " " << py[0] << " m\n";
  for (int i = 1; i < 5; ++i) out << px[i] << " " << py[i] << " l\n";
  out << px[0] << " " << py[0] << " l\n";
  return out.GetString();
}

// Writes the upper half of an ellipse around the origin, preceded by a matrix that turns it
// counterclockwise by the angle in radians and moves it to the rectangle's centre. The matrix
// stays in force after the path, so the caller must enclose the result in q and Q.
vx_string CPDW_Utils::GetAP_HalfCircle(const pdf_rect& rect, float angle) {
  const float W = rect.right - rect.left;
  const float H = rect.top - rect.bottom;
  const float w = W / 2;
  const float h = H / 2;
  vx_bytetext_buf out;
  out << cosf(angle) << " " << sinf(angle) << " " << -sinf(angle) << " " << cosf(angle) << " "
      << rect.left + W / 2 << " " << rect.bottom + H / 2 << " cm\n";
  out << -w << " " << 0.0f << " m\n";
  out << -w << " " << kBezier * h << " " << -kBezier * w << " " << h << " " << 0.0f << " " << h
      << " c\n";
  out << kBezier * w << " " << h << " " << w << " " << kBezier * h << " " << w << " " << 0.0f
      << " c\n";
  return out.GetString();
}

vx_string CPDW_Utils::GetAppStream_Check(const pdf_rect& rect, const CPDW_Color& color) {
  return Painted(GetColorAppStream(color, 1), GetAP_Check(rect), "q\n", "f\nQ\n");
}

vx_string CPDW_Utils::GetAppStream_Circle(const pdf_rect& rect, const CPDW_Color& color) {
  return Painted(GetColorAppStream(color, 1), GetAP_Circle(rect), "q\n", "f\nQ\n");
}

vx_string CPDW_Utils::GetAppStream_Cross(const pdf_rect& rect, const CPDW_Color& color) {
  // The cross is stroked, so its colour is asked for as a stroke colour; the other shapes are
  // filled.
  return Painted(GetColorAppStream(color, 0), GetAP_Cross(rect), "q\n", "S\nQ\n");
}

vx_string CPDW_Utils::GetAppStream_Diamond(const pdf_rect& rect, const CPDW_Color& color) {
  return Painted(GetColorAppStream(color, 1), GetAP_Diamond(rect), "q\n1 w\n", "f\nQ\n");
}

vx_string CPDW_Utils::GetAppStream_Square(const pdf_rect& rect, const CPDW_Color& color) {
  return Painted(GetColorAppStream(color, 1), GetAP_Square(rect), "q\n", "f\nQ\n");
}

vx_string CPDW_Utils::GetAppStream_Star(const pdf_rect& rect, const CPDW_Color& color) {
  return Painted(GetColorAppStream(color, 1), GetAP_Star(rect), "q\n", "f\nQ\n");
}

vx_string CPDW_Utils::GetCheckBoxAppStream(const pdf_rect& rect, int style,
                                           const CPDW_Color& color) {
  // Shapes are drawn in the centred square so that they keep their proportions. Cross and check
  // use all of it, the others two thirds: a box of 30 by 60 gives a circle 20 across. An unknown
  // style draws a check.
  const pdf_rect square = GetCenterSquare(rect);
  switch (style) {
    case PDW_STYLE_CIRCLE:
      return GetAppStream_Circle(SquareOf(square, 2.0f / 3.0f), color);
    case PDW_STYLE_CROSS:
      return GetAppStream_Cross(square, color);
    case PDW_STYLE_DIAMOND:
      return GetAppStream_Diamond(SquareOf(square, 2.0f / 3.0f), color);
    case PDW_STYLE_SQUARE:
      return GetAppStream_Square(SquareOf(square, 2.0f / 3.0f), color);
    case PDW_STYLE_STAR:
      return GetAppStream_Star(SquareOf(square, 2.0f / 3.0f), color);
    default:
      return GetAppStream_Check(square, color);
  }
}

vx_string CPDW_Utils::GetRadioButtonAppStream(const pdf_rect& rect, int style,
                                              const CPDW_Color& color) {
  // The circle is half the square here, smaller than the two thirds of a check box. The other
  // styles are the same in both.
  if (style == PDW_STYLE_CIRCLE) {
    return GetAppStream_Circle(SquareOf(GetCenterSquare(rect), 0.5f), color);
  }
  return GetCheckBoxAppStream(rect, style, color);
}

vx_string CPDW_Utils::GetBorderAppStream(const pdf_rect& rect, float width, const CPDW_Color& color,
                                         const CPDW_Color& left_top, const CPDW_Color& right_bottom,
                                         int style, const CPDW_Dash& dash) {
  // Written this way round, the test turns away NaN as well as zero and negative widths.
  if (!(width > 0)) return vx_string();
  const float L = rect.left, R = rect.right, B = rect.bottom, T = rect.top;
  const float W = R - L, H = T - B;
  const float w = width, hw = width / 2;
  vx_bytetext_buf out;
  out << "q\n";
  switch (style) {
    case PDW_BORDER_BEVELED:
    case PDW_BORDER_INSET: {
      // The border is made of two rings, each half the width: the outer one in the border colour,
      // the inner one in two shades. With a width of 2 the outer ring takes the first unit from
      // the edge and the shades the second. A transparent colour leaves out its part.
      vx_string line = GetColorAppStream(left_top, 1);
      if (!line.IsEmpty()) {
        out << line;
        // A six-cornered band along the left and top sides. Its ends are cut diagonally, where the
        // right and bottom band below joins it along the same corner points.
        out << L + hw << " " << B + hw << " m\n" << L + hw << " " << T - hw << " l\n";
        out << R - hw << " " << T - hw << " l\n" << R - w << " " << T - w << " l\n";
        out << L + w << " " << T - w << " l\n" << L + w << " " << B + w << " l f\n";
      }
      line = GetColorAppStream(right_bottom, 1);
      if (!line.IsEmpty()) {
        out << line;
        out << R - hw << " " << T - hw << " m\n" << R - hw << " " << B + hw << " l\n";
        out << L + hw << " " << B + hw << " l\n" << L + w << " " << B + w << " l\n";
        out << R - w << " " << B + w << " l\n" << R - w << " " << T - w << " l f\n";
      }
      line = GetColorAppStream(color, 1);
      if (!line.IsEmpty()) {
        out << line;
        out << L << " " << B << " " << W << " " << H << " re\n";
        // The even-odd operator f* leaves the inner rectangle open. Both rectangles run in the
        // same direction, so a plain f would fill the whole area and cover the two shades.
        out << L + hw << " " << B + hw << " " << W - w << " " << H - w << " re f*\n";
      }
      break;
    }
    case PDW_BORDER_DASH: {
      vx_string line = GetColorAppStream(color, 0);
      if (!line.IsEmpty()) {
        out << line;
        // A stroke lies half on either side of its path, so the path is set in by half the width
        // to keep the dashes inside the rectangle.
        out << w << " w [" << dash.nDash << " " << dash.nGap << "] " << dash.nPhase << " d\n";
        out << L + hw << " " << B + hw << " m\n" << L + hw << " " << T - hw << " l\n";
        out << R - hw << " " << T - hw << " l\n" << R - hw << " " << B + hw << " l\n";
        out << L + hw << " " << B + hw << " l S\n";
      }
      break;
    }
    case PDW_BORDER_UNDERLINE: {
      vx_string line = GetColorAppStream(color, 0);
      if (!line.IsEmpty()) {
        out << line << w << " w\n";
        // Half the width above the bottom edge, the line fills exactly the strip from B to B + w.
        out << L << " " << B + hw << " m\n" << R << " " << B + hw << " l S\n";
      }
      break;
    }
    default: {
      vx_string line = GetColorAppStream(color, 1);
      if (!line.IsEmpty()) {
        out << line;
        out << L << " " << B << " " << W << " " << H << " re\n";
        // The inner rectangle is smaller by the width on every side: 100 wide with a border of 2
        // leaves 96. The even-odd fill then paints just the frame between the two.
        out << L + w << " " << B + w << " " << W - w * 2 << " " << H - w * 2 << " re\n";
        out << "f*\n";
      }
      break;
    }
  }
  out << "Q\n";
  return out.GetString();
}

vx_string CPDW_Utils::GetCircleBorderAppStream(const pdf_rect& rect, float width,
                                               const CPDW_Color& color, const CPDW_Color& left_top,
                                               const CPDW_Color& right_bottom, int style,
                                               const CPDW_Dash& dash) {
  if (!(width > 0)) return vx_string();
  vx_bytetext_buf out;
  out << "q\n";
  switch (style) {
    case PDW_BORDER_DASH: {
      vx_string line = GetColorAppStream(color, 0);
      if (!line.IsEmpty()) {
        out << "q\n" << width << " w\n";
        out << "[" << dash.nDash << " " << dash.nGap << "] " << dash.nPhase << " d\n";
        // Deflating by half the width keeps the outer edge of the stroke on the rectangle.
        out << line << GetAP_Circle(DeflateRect(rect, width / 2)) << " S\nQ\n";
      }
      break;
    }
    case PDW_BORDER_BEVELED:
    case PDW_BORDER_INSET: {
      // Each of the three strokes is half the border width. The full circle runs on the rectangle
      // itself, the two arcs slightly inside it: with a width of 4 the strokes are 2 wide and the
      // arcs are set in by 1.5.
      const float half = width / 2;
      vx_string line = GetColorAppStream(color, 0);
      if (!line.IsEmpty()) {
        out << "q\n" << half << " w\n" << line << GetAP_Circle(rect) << " S\nQ\n";
      }
      line = GetColorAppStream(left_top, 0);
      // The arc starts as the upper half. Turned by 45 degrees it covers the upper left, and the
      // next one, turned by 225 degrees, the lower right. The inner q and Q are needed to undo the
      // matrix of the first arc before the second is drawn.
      if (!line.IsEmpty()) {
        out << "q\n"
            << half << " w\n"
            << line << GetAP_HalfCircle(DeflateRect(rect, half * 0.75f), 0.7853982f) << " S\nQ\n";
      }
      line = GetColorAppStream(right_bottom, 0);
      if (!line.IsEmpty()) {
        out << "q\n"
            << half << " w\n"
            << line << GetAP_HalfCircle(DeflateRect(rect, half * 0.75f), 3.926991f) << " S\nQ\n";
      }
      break;
    }
    default: {
      vx_string line = GetColorAppStream(color, 0);
      if (!line.IsEmpty()) {
        out << "q\n"
            << width << " w\n"
            << line << GetAP_Circle(DeflateRect(rect, width / 2)) << " S\nQ\n";
      }
      break;
    }
  }
  out << "Q\n";
  return out.GetString();
}

vx_string CPDW_Utils::GetDropButtonAppStream(const pdf_rect& rect) {
  if (!(rect.left < rect.right && rect.bottom < rect.top)) return vx_string();
  vx_bytetext_buf out;
  // The grey face is painted first because the border and the arrow lie on top of it.
  out << "q\n"
      << GetColorAppStream(
             CPDW_Color(PDW_COLORTYPE_RGB, 220.0f / 255.0f, 220.0f / 255.0f, 220.0f / 255.0f), 1)
      << rect.left << " " << rect.bottom << " " << rect.right - rect.left << " "
      << rect.top - rect.bottom << " re f\nQ\n";
  out << "q\n"
      << GetBorderAppStream(rect, 2, CPDW_Color(PDW_COLORTYPE_GRAY, 0),
                            CPDW_Color(PDW_COLORTYPE_GRAY, 1), CPDW_Color(PDW_COLORTYPE_GRAY, 0.5f),
                            PDW_BORDER_BEVELED, CPDW_Dash(3, 0, 0))
      << "Q\n";
  const float W = rect.right - rect.left;
  const float H = rect.top - rect.bottom;
  // The arrow is 6 wide and 3 high and does not scale. A button less than about 6 in either
  // direction shows the face and border alone.
  if (W - 6 >= 0.0001f && H - 6 >= 0.0001f) {
    const float cx = (rect.left + rect.right) / 2;
    const float cy = (rect.bottom + rect.top) / 2;
    out << "q\n 0 g\n";
    // Two corners above the centre and one below it: the triangle points down.
    out << cx - 3 << " " << cy + 1.5f << " m\n" << cx + 3 << " " << cy + 1.5f << " l\n";
    out << cx << " " << cy - 1.5f << " l\n" << cx - 3 << " " << cy + 1.5f << " l f\n";
    out << "Q\n";
  }
  return out.GetString();
}

vx_string CPDW_Utils::GetTextAppStream(const pdf_rect& rect, IVXE_FontMap* font_map,
                                       const vx_wstring& text, int align_h, int align_v,
                                       float font_size, int multi_line, int auto_return,
                                       const CPDW_Color& color) {
  // A temporary edit does the line breaking and alignment. It is deleted before the result is
  // examined, so both returns below leave nothing behind.
  IVXE_Edit* edit = IVXE_Edit::NewEdit();
  if (!edit) return vx_string();
  edit->SetFontMap(font_map);
  edit->SetAlignmentH(align_h, 0);
  edit->SetAlignmentV(align_v, 0);
  edit->SetMultiLine(multi_line, 0);
  edit->SetAutoReturn(auto_return, 0);
  // A font size of 0 asks the edit to choose a size that suits the rectangle.
  if (fabsf(font_size) < 0.0001f) {
    edit->SetAutoFontSize(1, 0);
  } else {
    edit->SetFontSize(font_size, 0);
  }
  edit->SetPlateRect(rect, 0);
  edit->Initialize();
  edit->SetText(text.c_str());
  vx_string body = IVXE_Edit::GetEditAppearanceStream(edit, vx_gpoint(0, 0), nullptr, 1, 0);
  IVXE_Edit::DelEdit(edit);
  if (body.IsEmpty()) return vx_string();
  vx_bytetext_buf out;
  // An empty body has already returned an empty string, so no bare BT and ET pair is written. The
  // colour is not enclosed in q and Q and stays in force after ET, unless the caller encloses the
  // result.
  out << "BT\n" << GetColorAppStream(color, 1) << body << "ET\n";
  return out.GetString();
}

vx_string CPDW_Utils::GetEditAppStream(IVXE_Edit* edit, const vx_gpoint& offset,
                                       const pdf_vt_wordrange* range, int continuous,
                                       wchar_t sub_word) {
  return IVXE_Edit::GetEditAppearanceStream(edit, offset, range, continuous, sub_word);
}

vx_string CPDW_Utils::GetEditSelAppStream(IVXE_Edit* edit, const vx_gpoint& offset,
                                          const pdf_vt_wordrange* range) {
  return IVXE_Edit::GetSelectAppearanceStream(edit, offset, range);
}

// Collects runs of word characters between the ends of the range, asks the checker about each run
// and underlines those it rejects. In "teh cat" the space ends the first word; the second has
// nothing after it and is ended by the call behind the loop.
vx_string CPDW_Utils::GetSpellCheckAppStream(IVXE_Edit* edit, IPDW_SpellCheck* spell_check,
                                             const vx_gpoint& offset,
                                             const pdf_vt_wordrange* range) {
  assert(edit != nullptr && "pEdit != nullptr");
  assert(spell_check != nullptr && "pSpellCheck != nullptr");
  if (!range || range->wpBegin == range->wpEnd) return vx_string();
  IVXE_Iterator* it = edit->GetIterator();
  if (!it) return vx_string();
  vx_bytetext_buf out;
  std::string word_text;
  pdf_vt_wordplace first, last;
  bool in_word = false;
  // Words go to the checker as UTF-8: the codes above 255 are letters too.
  auto finish = [&]() {
    // Several separators in a row come through here without a word having started; they must not
    // send an empty string to the checker.
    if (!in_word) return;
    in_word = false;
    if (!spell_check->CheckWord(word_text.c_str())) {
      // AppendZigZag uses the same iterator as the loop below, so the place is saved and restored.
      // Otherwise the loop would go on from the end of the marked line and skip or repeat words.
      const pdf_vt_wordplace resume = it->GetAt();
      if (last < first) std::swap(first, last);
      AppendZigZag(out, it, offset, first, last);
      it->SetAt(resume);
    }
    word_text.clear();
  };
  // NextWord advances before the first word is read, so the range's begin is the place ahead of
  // its first word, and its end is the place of the last word included.
  it->SetAt(range->wpBegin);
  while (it->NextWord()) {
    const pdf_vt_wordplace at = it->GetAt();
    if (at > range->wpEnd) break;
    pdf_vt_word word;
    if (!it->GetWord(word) || !PDW_IsSpellWordChar(word.wChar)) {
      finish();
      continue;
    }
    if (!in_word) {
      in_word = true;
      first = at;
    }
    // The last place moves along with every character, so a separator that ends the word is not
    // underlined.
    last = at;
    PDW_AppendUtf8(word_text, static_cast<unsigned>(word.wChar));
  }
  finish();
  return out.GetString();
}

// A curve takes three consecutive entries: two control points and the end point. Only the kind of
// the first is looked at. A count of zero or less gives an empty string.
vx_string CPDW_Utils::GetAppStreamFromArray(const CPDW_PathData* points, int count) {
  vx_bytetext_buf out;
  for (int i = 0; i < count; ++i) {
    const CPDW_PathData& p = points[i];
    switch (p.kind) {
      case CPDW_PathData::MOVETO:
        out << p.x << " " << p.y << " m\n";
        break;
      case CPDW_PathData::LINETO:
        out << p.x << " " << p.y << " l\n";
        break;
      case CPDW_PathData::BEZIERTO:
        // A curve cut short by the end of the array is dropped whole.
        if (i + 2 >= count) return out.GetString();
        out << p.x << " " << p.y << " " << points[i + 1].x << " " << points[i + 1].y << " "
            << points[i + 2].x << " " << points[i + 2].y << " c\n";
        // Two more entries were used; the loop's own increment steps past the third.
        i += 2;
        break;
      default:
        break;
    }
  }
  return out.GetString();
}

// Unlike the stream version, this one maps entries to path points one to one. All three entries of
// a curve must therefore be marked BEZIERTO themselves.
void CPDW_Utils::GetPathDataFromArray(vx_path& path, const CPDW_PathData* points, int count) {
  // A negative count is treated as an empty array, so the path is not asked for a negative number
  // of points.
  if (count < 0) count = 0;
  path.SetPointCount(count);
  for (int i = 0; i < count; ++i) {
    const CPDW_PathData& p = points[i];
    switch (p.kind) {
      case CPDW_PathData::MOVETO:
        path.SetPoint(i, p.x, p.y, 6);
        break;
      case CPDW_PathData::LINETO:
        path.SetPoint(i, p.x, p.y, 2);
        break;
      case CPDW_PathData::BEZIERTO:
        path.SetPoint(i, p.x, p.y, 4);
        break;
      default:
        // Left as they are, but never uninitialised.
        path.SetPoint(i, 0, 0, 2);
        break;
    }
  }
}

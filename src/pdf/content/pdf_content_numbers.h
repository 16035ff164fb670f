// Numbers and matrices as the content generator writes them: six decimals
// at most, trailing zeros dropped, no exponent. Formatting without printf
// keeps regeneration of text-heavy pages cheap.
#ifndef PDF_CONTENT_NUMBERS_H
#define PDF_CONTENT_NUMBERS_H

#include <math.h>

#include "vx/vx_buffer.h"
#include "vx/vx_coordinates.h"

inline void PDF_AppendContentNumber(vx_bytetext_buf& buf, float value) {
  double v = value;
  if (!(v == v) || v > 1e12 || v < -1e12) {
    // Not a number, or beyond what the integer path holds: the buffer's
    // own "%f" writer ("0" for anything that is no number).
    buf << (v == v ? value : 0.0f);
    return;
  }
  long long scaled = llround(v * 1e6);
  if (scaled == 0) {
    buf << "0";
    return;
  }
  char text[48];
  char* end = text + sizeof(text);
  char* p = end;
  bool negative = scaled < 0;
  unsigned long long u = negative ? (unsigned long long)(-scaled) : (unsigned long long)scaled;
  unsigned long long whole = u / 1000000, fraction = u % 1000000;
  int digits = 6;
  while (fraction && fraction % 10 == 0) {
    fraction /= 10;
    digits--;
  }
  if (fraction) {
    for (int i = 0; i < digits; i++) {
      *--p = (char)('0' + fraction % 10);
      fraction /= 10;
    }
    *--p = '.';
  }
  do {
    *--p = (char)('0' + whole % 10);
    whole /= 10;
  } while (whole);
  if (negative) *--p = '-';
  buf.AppendBlock(p, (size_t)(end - p));
}

inline void PDF_AppendContentMatrix(vx_bytetext_buf& buf, const vx_matrix& m) {
  const float values[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (int i = 0; i < 6; i++) {
    if (i) buf << " ";
    PDF_AppendContentNumber(buf, values[i]);
  }
}

#endif  // PDF_CONTENT_NUMBERS_H

// Rounding shared by the colour spaces and the renderer.
#ifndef PDF_ROUND_H
#define PDF_ROUND_H

// Half away from zero; out-of-range values saturate and NaN gives 0.
inline int PDF_RoundHalfAway(float v) {
  if (v != v) return 0;
  float x = v < 0 ? v - 0.5f : v + 0.5f;
  if (x >= 2147483647.0f) return 0x7FFFFFFF;
  if (x <= -2147483648.0f) return (int)0x80000000;
  return (int)x;
}

#endif  // PDF_ROUND_H

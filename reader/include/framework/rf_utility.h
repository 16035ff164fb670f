// Static helpers of the reader framework that stand on their own.
#ifndef RF_UTILITY_H
#define RF_UTILITY_H

#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CRF_Utility {
 public:
  // Each byte as two upper-case hex digits.
  static vx_string StringToHex(const vx_string& bytes);
  // Distance from `p` to the infinite line through `a` and `b`; to `a`
  // itself when the two points coincide.
  static float PointToLine(const vx_gpoint& p, const vx_gpoint& a, const vx_gpoint& b);
};

#endif  // RF_UTILITY_H

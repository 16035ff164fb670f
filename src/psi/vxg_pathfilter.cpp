// The stamping filters that the ink path's chain does not build: pressure
// stepping and the pass-through.
#include <math.h>

#include "vx/vxg_pathfilter.h"

namespace {

// Pen points far outside any layer would make the pixel walk run for a very
// long time; no layer is this wide.
const float kMaxWalk = 1 << 20;

bool Finite(const VXG_InkPoint& p) {
  return isfinite(p.x) && isfinite(p.y) && isfinite(p.pressure);
}

}  // namespace

void vxg_pathfilter_pressure::Start(const VXG_InkPoint& p) {
  NibInfo(m_Size, m_Spacing);
  m_Walked = 0;
  m_Current = VXG_RenderPoint();
  if (!Finite(p)) return;
  m_Current.x = p.x;
  m_Current.y = p.y;
  m_Current.diameter = m_Size * p.pressure;
  m_Current.opacity = 1;
  Queue(m_Current.x, m_Current.y, m_Current.diameter, 1);
}

void vxg_pathfilter_pressure::Continue(const VXG_InkPoint& p) {
  if (m_Spacing < 0.01f) m_Spacing = 0.01f;
  if (!Finite(p)) return;
  const float D0 = m_Current.diameter, D1 = m_Size * p.pressure;
  const float dx = p.x - m_Current.x, dy = p.y - m_Current.y;
  const float ax = fabsf(dx), ay = fabsf(dy);
  if (ax > kMaxWalk || ay > kMaxWalk) return;
  const float distance = hypotf(dx, dy);
  const float per = (D0 + D1) * m_Spacing;
  const int n = per > 0 ? (int)(4 * distance / per) : 0;
  const float change = n >= 2 ? (D1 - D0) / (n - 1) : D1 - D0;

  // One pixel along the longer axis, the slope's share along the other.
  float sx = 0, sy = 0;
  if (ax >= ay && ax > 0) {
    sx = dx > 0 ? 1.0f : -1.0f;
    sy = dy / ax;
  } else if (ay > 0) {
    sy = dy > 0 ? 1.0f : -1.0f;
    sx = dx / ay;
  }
  const float step = hypotf(sx, sy);
  const bool coincide = ax == 0 && ay == 0;
  for (;;) {
    if (!coincide) {
      if (fabsf(p.x - m_Current.x) <= 1 && fabsf(p.y - m_Current.y) <= 1) break;
      m_Current.x += sx;
      m_Current.y += sy;
      m_Walked += step;
    }
    const float threshold = m_Current.diameter < 4 ? 1 : m_Spacing * m_Current.diameter;
    if (m_Walked >= threshold) {
      float d = m_Current.diameter + change;
      // The diameter moves towards the new point's and stops there.
      if ((change > 0 && d > D1) || (change < 0 && d < D1)) d = D1;
      if (d < 0) d = 0;
      m_Current.diameter = d;
      Queue(m_Current.x, m_Current.y, d, 1);
      m_Walked = 0;
    }
    if (coincide) break;
  }
}

void vxg_pathfilter_nothing::Start(const VXG_InkPoint& p) {
  NibInfo(m_Size, m_Spacing);
  Stamp(p);
}

void vxg_pathfilter_nothing::Stamp(const VXG_InkPoint& p) {
  if (!Finite(p)) return;
  const float D = m_Size * p.pressure;
  if (m_Size < 2) {
    if (D < 1)
      Queue(p.x, p.y, 1, D);
    else
      Queue(p.x, p.y, D, 1);
  } else if (D < 2) {
    Queue(p.x, p.y, 2, D / 2);
  } else {
    Queue(p.x, p.y, D, 1);
  }
}

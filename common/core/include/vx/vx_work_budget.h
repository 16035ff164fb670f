// The work one render may still spend (objects drawn, dashes, mesh cells),
// shared by the painters and devices of one page render, and whether
// something was left undrawn to stay within it or within a per-call cap.
#ifndef VX_WORK_BUDGET_H
#define VX_WORK_BUDGET_H

#include <stdint.h>

// Text drawn as paths, in the units of the page render's budget (about a
// quarter of a microsecond of drawing at 72 dpi): each glyph outline that
// reaches the clip box costs VX_TEXT_PATH_GLYPH_WORK plus
// VX_TEXT_PATH_AREA_WORK times the share of the device its box covers (a
// glyph over the whole device takes about as long as filling it), and one
// that misses it VX_TEXT_PATH_MISSED_WORK: a text of a million glyphs, or of
// thousands each as large as the page, stops with the budget like any
// other drawing.
#define VX_TEXT_PATH_GLYPH_WORK 2
#define VX_TEXT_PATH_AREA_WORK 1000
#define VX_TEXT_PATH_MISSED_WORK 1

struct vx_work_budget {
  explicit vx_work_budget(int64_t units = INT64_MAX) : m_Left(units), m_bCut(0) {}

  // Takes `units` from what is left; false (and the render marked cut
  // short) once that is not enough.
  bool Spend(int64_t units) {
    if (units > m_Left) {
      m_Left = -1;
      m_bCut = 1;
      return false;
    }
    m_Left -= units;
    return true;
  }
  bool IsSpent() const { return m_Left < 0; }
  // Something was left undrawn: the budget ran out or a cap was reached.
  void MarkCut() { m_bCut = 1; }
  int IsCut() const { return m_bCut; }

  int64_t m_Left;
  int m_bCut;
};

#endif  // VX_WORK_BUDGET_H

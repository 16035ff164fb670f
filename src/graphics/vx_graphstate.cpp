/*
 * Keeps line drawing settings together with a dash array that each object owns and copies in full,
 * and turns a CMYK word into an ARGB colour.
 */
#include "vx/vx_graphstate.h"

#include <string.h>

#include "vx/vx_util.h"

vx_graph_state::vx_graph_state()
    : m_fWidth(1.0f),
      m_nCap(0),
      m_nJoin(0),
      m_fMiterLimit(10.0f),
      m_nDashCount(0),
      m_pDashes(nullptr),
      m_fDashPhase(0) {}

// The dash pointer must be null before Copy, since SetDashCount frees whatever it finds there.
vx_graph_state::vx_graph_state(const vx_graph_state& src) : m_nDashCount(0), m_pDashes(nullptr) {
  Copy(src);
}

vx_graph_state::~vx_graph_state() {
  if (m_pDashes) VX_FreeMemory(m_pDashes);
}

void vx_graph_state::Copy(const vx_graph_state& src) {
  if (this == &src) return;
  m_fWidth = src.m_fWidth;
  m_nCap = src.m_nCap;
  m_nJoin = src.m_nJoin;
  m_fMiterLimit = src.m_fMiterLimit;
  m_fDashPhase = src.m_fDashPhase;
  // If the allocation fails, the copy ends up with no dashes.
  if (SetDashCount(src.m_nDashCount) && m_nDashCount)
    memcpy(m_pDashes, src.m_pDashes, sizeof(float) * (size_t)m_nDashCount);
}

// Drops the old dashes and leaves the new entries for the caller to fill. Zero or less just clears
// them.
bool vx_graph_state::SetDashCount(int count) {
  if (m_pDashes) VX_FreeMemory(m_pDashes);
  m_pDashes = nullptr;
  m_nDashCount = 0;
  if (count <= 0) return true;
  m_pDashes = (float*)VX_AllocMemoryArray((size_t)count, sizeof(float));
  if (!m_pDashes) return false;
  m_nDashCount = count;
  return true;
}

unsigned _DefaultCMYK2ARGB(unsigned cmyk, int alpha) {
  int r, g, b;
  vx_cmyk_to_srgb_adobe_1((int)(cmyk >> 24), (int)((cmyk >> 16) & 0xFF), (int)((cmyk >> 8) & 0xFF),
                          (int)(cmyk & 0xFF), r, g, b);
  return vx_argb_encode(alpha, r, g, b);
}

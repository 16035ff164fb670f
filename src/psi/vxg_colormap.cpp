/*
 * Holds a grid of string maps. Create reserves the slots, and the maps of a row are made the first
 * time GetScanline asks for it.
 */
#include "vx/vxg_colormap.h"

#include <limits.h>

#include <new>

CVXG_ColorMap::~CVXG_ColorMap() { Release(); }

void CVXG_ColorMap::Release() {
  if (m_pMaps) {
    const long count = static_cast<long>(m_nWidth) * m_nHeight;
    for (long i = 0; i < count; i++) delete m_pMaps[i];
    delete[] m_pMaps;
  }
  m_pMaps = nullptr;
  m_nWidth = m_nHeight = 0;
}

bool CVXG_ColorMap::Create(int width, int height) {
  Release();
  if (width < 0 || height < 0) return false;
  if (width > 0 && height > INT_MAX / width) return false;
  const long count = static_cast<long>(width) * height;
  if (count > 0) {
    // The parentheses zero the pointers, which GetScanline reads as not yet built.
    m_pMaps = new (std::nothrow) vx_compact_string2ptr_map*[count]();
    if (!m_pMaps) return false;
  }
  m_nWidth = width;
  m_nHeight = height;
  return true;
}

vx_compact_string2ptr_map** CVXG_ColorMap::GetScanline(int row) {
  if (!m_pMaps || row < 0 || row >= m_nHeight) return nullptr;
  vx_compact_string2ptr_map** slots = m_pMaps + static_cast<long>(row) * m_nWidth;
  // A row is filled as a whole, so its first slot speaks for the rest.
  if (!slots[0])
    for (int x = 0; x < m_nWidth; x++)
      if (!slots[x]) slots[x] = new vx_compact_string2ptr_map();
  return slots;
}

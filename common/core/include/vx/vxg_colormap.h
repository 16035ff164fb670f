// A grid of small per-pixel maps (name -> pointer), one per pixel, made a
// row at a time when the row is first asked for. The values are the
// caller's; the grid owns only the maps.
#ifndef VXG_COLORMAP_H
#define VXG_COLORMAP_H

#include "vx/vx_map.h"

class CVXG_ColorMap {
 public:
  CVXG_ColorMap() {}
  ~CVXG_ColorMap();
  CVXG_ColorMap(const CVXG_ColorMap&) = delete;
  CVXG_ColorMap& operator=(const CVXG_ColorMap&) = delete;

  // Sizes the grid, dropping any maps it held. False, with an empty grid,
  // for a negative size or one too large to index.
  bool Create(int width, int height);
  // The row's width slots, each with its map; null for a row outside the
  // grid.
  vx_compact_string2ptr_map** GetScanline(int row);

  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }

 private:
  void Release();

  int m_nWidth = 0;
  int m_nHeight = 0;
  vx_compact_string2ptr_map** m_pMaps = nullptr;
};

#endif  // VXG_COLORMAP_H

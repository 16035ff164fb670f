// Fixed-point (16.16, 65536 = 1.0) resampling tables of the progressive
// image decoder: a weight table that maps a line onto a destination line
// with a box filter or two taps, and two-tap tables for columns and rows.
#ifndef VX_CODEC_TABLES_H
#define VX_CODEC_TABLES_H

#include <stddef.h>

#include <vector>

#include "vx/vx_system.h"

// Per destination pixel: the source pixels first..last and one weight each.
class vx_codec_weight_table {
 public:
  // Weights of destination pixels dest_first..dest_end - 1 of a line of
  // dest_len pixels drawn from src_len source pixels, limited to the source
  // pixels src_first..src_end - 1. Enlarging interpolates two neighbours
  // (or takes the nearest without `interpolate`); reducing averages the
  // covered span. false for an empty or inverted range.
  bool Calc(int dest_len, int dest_first, int dest_end, int src_len, int src_first, int src_end,
            VX_BOOL interpolate);
  int GetFirst(int dest) const { return Entry(dest)[0]; }
  int GetLast(int dest) const { return Entry(dest)[1]; }
  // Weights of GetFirst() .. GetLast(), in order.
  const int* GetWeights(int dest) const { return Entry(dest) + 2; }

 private:
  const int* Entry(int dest) const;

  int m_DestFirst = 0;
  int m_DestEnd = 0;
  size_t m_Stride = 0;
  std::vector<int> m_Data;
};

// Two source indices and their weights; weight1 is 0 for a single source.
struct VX_TwoTap {
  int src0;
  int src1;
  int weight0;
  int weight1;
};

// Per destination column: the source columns it takes.
class vx_codec_horz_table {
 public:
  bool Calc(int dest_width, int src_width, VX_BOOL interpolate);
  const VX_TwoTap& operator[](int dest) const { return m_Entries[(size_t)dest]; }
  int GetSize() const { return (int)m_Entries.size(); }

 private:
  std::vector<VX_TwoTap> m_Entries;
};

// Per destination row: the two destination rows, written straight from
// source lines, that it is interpolated from (itself alone for those rows).
class vx_codec_vert_table {
 public:
  bool Calc(int dest_height, int src_height);
  const VX_TwoTap& operator[](int dest) const { return m_Entries[(size_t)dest]; }
  int GetSize() const { return (int)m_Entries.size(); }

 private:
  std::vector<VX_TwoTap> m_Entries;
};

#endif  // VX_CODEC_TABLES_H

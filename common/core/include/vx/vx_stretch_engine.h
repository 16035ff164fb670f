// Separable bitmap resampling: a horizontal pass turns every needed source
// row into an intermediate row of the destination width (pausable between
// rows), a vertical pass then turns the intermediate columns into
// destination rows handed to a vxi_scanline_compositor.
#ifndef VX_STRETCH_ENGINE_H
#define VX_STRETCH_ENGINE_H

#include "vx/vx_bitmap_composer.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_system.h"

class vxi_pause;

// Stretch flags.
#define VX_DIB_QUICK 0x04     // nearest sampling through the source's own down-sampling
#define VX_DIB_BILINEAR 0x20  // linear interpolation when enlarging
#define VX_DIB_BICUBIC 0x80   // cubic interpolation when enlarging

// Cubic convolution kernel (parameter -1) at d = i / 256, scaled by 256.
// Entries 0..256 are rounded to nearest; on the negative lobe (257..512)
// each entry is floor(256 k) + 1, capped at 0, so that four taps sum to
// 256..258 and never less.
extern const int SDP_Table[513];

// Per destination index: the source range and its 16.16 weights.
class vx_weight_table {
 public:
  vx_weight_table()
      : m_DestMin(0), m_bAverage(false), m_ItemSize(0), m_Count(0), m_pWeights(nullptr) {}
  ~vx_weight_table();
  vx_weight_table(const vx_weight_table&) = delete;
  vx_weight_table& operator=(const vx_weight_table&) = delete;

  // Maps destination indices [dest_min, dest_max) onto source indices
  // [src_min, src_max); dest_len is negative for a mirrored axis. False
  // (and no entries) for empty or oversized tables.
  bool Calc(int dest_len, int dest_min, int dest_max, int src_len, int src_min, int src_max,
            int flags);

  struct Entry {
    int first;  // first source index
    int last;   // last source index (inclusive); last < first contributes nothing
    int weights[1];
  };
  // The entry of destination index `dest` (dest_min <= dest < dest_max).
  const Entry* GetEntry(int dest) const {
    return (const Entry*)((const uint8_t*)m_pWeights + (size_t)(dest - m_DestMin) * m_ItemSize);
  }
  bool IsEmpty() const { return m_pWeights == nullptr; }
  // Added to 16.16 sums before they become bytes: averages (reducing) are
  // rounded so that two passes stay within one unit of the exact area
  // average; interpolation truncates.
  int GetRounding() const { return m_bAverage ? 0x8000 : 0; }

 private:
  Entry* MutableEntry(int dest) { return const_cast<Entry*>(GetEntry(dest)); }

  int m_DestMin;
  bool m_bAverage;
  int m_ItemSize;
  int m_Count;
  int* m_pWeights;
};

class vx_stretch_engine {
 public:
  // Prepares a stretch of `source` to dest_width × dest_height (negative
  // mirrors) restricted to `clip` of the destination; rows go to
  // `compositor`. Neither is owned.
  vx_stretch_engine(vxi_scanline_compositor* compositor, VX_DibFormat dest_format, int dest_width,
                    int dest_height, const vx_rect& clip, const vx_dib_source* source, int flags);
  ~vx_stretch_engine();
  vx_stretch_engine(const vx_stretch_engine&) = delete;
  vx_stretch_engine& operator=(const vx_stretch_engine&) = delete;

  // 1 when the horizontal pass can run, 0 when nothing will be drawn.
  int StartStretchHorz();
  // 1 when paused (call again), 0 when every source row is done.
  int ContinueStretchHorz(vxi_pause* pause);
  // The whole vertical pass.
  void StretchVert();
  // The horizontal pass, then the vertical one: 1 paused, 0 finished.
  int Continue(vxi_pause* pause);

  int GetFlags() const { return m_Flags; }
  int GetMethod() const { return m_Method; }
  const vx_rect& GetSourceClip() const { return m_SrcClip; }

 private:
  void HorzRow(int row);

  VX_DibFormat m_DestFormat;
  int m_DestBpp;
  int m_SrcBpp;
  int m_bHasAlpha;
  vxi_scanline_compositor* m_pDestBitmap;
  int m_DestWidth;
  int m_DestHeight;
  vx_rect m_DestClip;
  uint8_t* m_pDestScanline;
  uint8_t* m_pDestMaskScanline;
  vx_rect m_SrcClip;
  const vx_dib_source* m_pSource;
  uint32_t m_Palette[256];
  int m_SrcWidth;
  int m_SrcHeight;
  int m_SrcPitch;
  int m_InterPitch;
  int m_ExtraMaskPitch;
  uint8_t* m_pInterBuf;
  uint8_t* m_pExtraAlphaBuf;
  int m_Method;
  int m_Flags;
  vx_weight_table m_WeightTable;
  int m_CurRow;
  int m_State;
};

#endif  // VX_STRETCH_ENGINE_H

// Pixel-format conversion of bitmap rectangles and the colour quantiser
// that reduces true-colour pixels to a 256-entry palette.
#ifndef VX_DIB_CONVERT_H
#define VX_DIB_CONVERT_H

#include "vx/vx_dib.h"

// Converts the width × height pixels of `src` from (src_left, src_top) into
// `dest` (rows dest_pitch bytes apart) in `dest_format`. For the 8-bit
// indexed destinations a 256-entry palette is allocated into palette_out
// (which must be null on entry), also when the result is 0; the caller
// frees it with VX_FreeMemory. Returns 1, or 0 when refused: a rectangle
// outside the source, a pitch narrower than a destination row, a
// conversion that needs a colour transform there is none for.
int VX_ConvertBuffer(VX_DibFormat dest_format, uint8_t* dest, int dest_pitch, int width, int height,
                     const vx_dib_source* src, int src_left, int src_top, uint32_t*& palette_out,
                     void* transform);

// The quantiser's working tables.
class vx_palette {
 public:
  vx_palette();
  ~vx_palette();
  vx_palette(const vx_palette&) = delete;
  vx_palette& operator=(const vx_palette&) = delete;

  // Counts the colour codes of every pixel of a 24- or 32-bit RGB source
  // and ranks them by frequency; palette entry 0 is the most frequent
  // colour. `type` 1 is the only palette kind built. 0 for a null source
  // or when memory runs out.
  int BuildPalette(const vx_dib_source* src, int type);

  uint32_t* GetPalette() const { return m_pPalette; }
  uint32_t* GetCodes() const { return m_pCodes; }
  uint32_t* GetCounts() const { return m_pCounts; }
  int GetCodeCount() const { return m_Count; }

  uint32_t* m_pPalette;
  uint32_t* m_pCodes;
  uint32_t* m_pCounts;
  int m_Count;

 private:
  void Free();
};

// The colour of a 12-bit code (R >> 4 << 8 | G >> 4 << 4 | B >> 4): each
// 4-bit level times 17, so that the brightest level is 255.
inline uint32_t VX_PaletteCodeColor(uint32_t code) {
  return 0xFF000000u | ((code >> 8) & 0xF) * 17 << 16 | ((code >> 4) & 0xF) * 17 << 8 |
         (code & 0xF) * 17;
}

#endif  // VX_DIB_CONVERT_H

// Device-independent bitmaps: the read-only bitmap interface vx_dib_source
// (size, format, palette, separate alpha mask, scan lines) and the in-memory
// bitmap vx_dib that owns or borrows its pixel buffer.
//
// Rows run top to bottom, `pitch` bytes apart. RGB pixels are stored blue,
// green, red (and alpha); CMYK pixels cyan, magenta, yellow, black. Colour
// words: ARGB 0xAARRGGBB; CMYK C << 24 | M << 16 | Y << 8 | K.
//
// Thread contract: a bitmap belongs to one thread at a time; the count of
// a shared mask handle (vx_ref_tmpl) is atomic, so handles to one mask may
// be copied and dropped on several threads.
#ifndef VX_DIB_H
#define VX_DIB_H

#include <atomic>

#include "vx/vx_codec.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_memory.h"
#include "vx/vx_system.h"

// Bitmaps larger than this many bytes are refused (1 GiB).
#define VX_DIB_MAX_BYTES 0x40000000u

class vx_dib;
class vx_region;
class vxi_pause;

// One byte of a pixel, for LoadChannel.
enum VX_DibChannel : int {
  VX_DIB_Red = 1,      // byte 2
  VX_DIB_Green = 2,    // byte 1
  VX_DIB_Blue = 3,     // byte 0
  VX_DIB_Cyan = 4,     // byte 0
  VX_DIB_Magenta = 5,  // byte 1
  VX_DIB_Yellow = 6,   // byte 2
  VX_DIB_Black = 7,    // byte 3
  VX_DIB_Alpha = 8,    // byte 3 of VX_DIB_Argb, else the separate alpha mask
};

// Format flag bits (the format's high byte).
#define VX_DIBFLAG_MASK 1   // coverage mask only (when the flag byte is exactly 1)
#define VX_DIBFLAG_ALPHA 2  // has alpha
#define VX_DIBFLAG_CMYK 4   // CMYK colours

// flags × 256 + bits per pixel.
enum VX_DibFormat : int {
  VX_DIB_Invalid = 0,
  VX_DIB_1bppIndexed = 0x001,           // 1 bit, 2 ARGB palette entries
  VX_DIB_8bppIndexed = 0x008,           // palette index, 256 ARGB entries
  VX_DIB_Rgb = 0x018,                   // B, G, R
  VX_DIB_Rgb32 = 0x020,                 // B, G, R, unused
  VX_DIB_1bppMask = 0x101,              // coverage bit
  VX_DIB_8bppMask = 0x108,              // coverage 0..255
  VX_DIB_8bppIndexedAlpha = 0x208,      // index; alpha in the separate mask
  VX_DIB_RgbAlpha = 0x218,              // B, G, R; alpha in the separate mask
  VX_DIB_Argb = 0x220,                  // B, G, R, A (the little-endian ARGB word)
  VX_DIB_1bppCmykIndexed = 0x401,       // 1 bit, 2 CMYK palette entries
  VX_DIB_8bppCmykIndexed = 0x408,       // index, 256 CMYK entries
  VX_DIB_Cmyk = 0x420,                  // C, M, Y, K
  VX_DIB_8bppCmykIndexedAlpha = 0x608,  // index; alpha in the separate mask
  VX_DIB_Cmyka = 0x620,                 // C, M, Y, K; alpha in the separate mask
};

// Read-only bitmap: size, format, palette, alpha mask and scan lines.
class vx_dib_source : public vx_object {
 public:
  vx_dib_source();
  // Frees the palette and destroys the alpha mask.
  virtual ~vx_dib_source();

  // The pixel buffer, or null when the source has none.
  virtual uint8_t* GetBuffer() const { return nullptr; }
  // Row `line`, 0 at the top.
  virtual const uint8_t* GetScanline(int line) const = 0;
  // Non-zero when the source must pause before `line` can be read.
  virtual int SkipToScanline(int line, vxi_pause* pause) const { return 0; }
  // Writes clip_width nearest-neighbour samples of row `line` for a
  // destination row dest_width pixels wide, mirrored when flip_x is set.
  virtual void DownSampleScanline(int line, uint8_t* dest, int dest_bpp, int dest_width, int flip_x,
                                  int clip_left, int clip_width) const = 0;
  // Hint of the size the source will be down-sampled to.
  virtual void SetDownSampleSize(int width, int height) const {}

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  uint32_t GetPitch() const { return m_Pitch; }
  int GetBPP() const { return m_bpp; }
  VX_DibFormat GetFormat() const { return (VX_DibFormat)(m_AlphaFlag * 256 + m_bpp); }
  // The palette, null for the format's default palette.
  uint32_t* GetPalette() const { return m_pPalette; }
  // The separate alpha mask (VX_DIB_8bppMask), null when there is none.
  vx_dib* GetAlphaMaskPtr() const { return m_pAlphaMask; }
  bool IsAlphaMask() const { return m_AlphaFlag == VX_DIBFLAG_MASK; }
  bool HasAlpha() const { return (m_AlphaFlag & VX_DIBFLAG_ALPHA) != 0; }
  bool IsCmykImage() const { return (m_AlphaFlag & VX_DIBFLAG_CMYK) != 0; }

  // A new bitmap with a copy of the whole source, or of the part inside
  // `clip` (source pixels), with palette and alpha mask; null on failure.
  vx_dib* Clone(const vx_rect* clip = nullptr) const;

  // Palettes exist for the 1- and 8-bit formats except the masks; a null
  // palette stands for the format's default (black/white, grey ramp, or K
  // only for CMYK). Out-of-range indices read 0 and write nothing.
  void BuildPalette();
  uint32_t GetPaletteEntry(int index) const;
  void SetPaletteEntry(int index, uint32_t color);
  // Copies up to 1 << bpp entries into the palette; null entries drop it.
  void CopyPalette(const uint32_t* entries, uint32_t count = 256);
  // Index of a colour, or -1 (see the implementation for the default palettes).
  int FindPalette(uint32_t color) const;
  // Writes 2 or 256 ARGB entries whose alpha is limited to `alpha`.
  void GetPalette(uint32_t* out, int alpha) const;

  // Geometry; each answers a new bitmap the caller owns, or null for an
  // empty result, a refused size or a failed allocation.
  // Resampled to |dest_width| × |dest_height| (negative sizes mirror),
  // restricted to `clip` of the result.
  vx_dib* StretchTo(int dest_width, int dest_height, uint32_t flags,
                    const vx_rect* clip = nullptr) const;
  // The bitmap under `matrix` (unit square to device pixels); the result's
  // top-left corner in device pixels goes to result_left and result_top.
  vx_dib* TransformTo(const vx_matrix* matrix, int& result_left, int& result_top, uint32_t flags,
                      const vx_rect* clip = nullptr) const;
  // Transposed: result pixel (X, Y) is source pixel (Y, X), with the source
  // row counted from the bottom when flip_x is set and the source column
  // from the right when flip_y is set. `clip` is in result pixels.
  vx_dib* SwapXY(int flip_x, int flip_y, const vx_rect* clip = nullptr) const;
  // Mirrored left to right and/or top to bottom.
  vx_dib* FlipImage(int flip_x, int flip_y) const;

  // A new bitmap of `format` holding the source (or its part inside `clip`)
  // converted, through the ICC transform when there is one; null when the
  // conversion is refused or memory runs out.
  vx_dib* CloneConvert(VX_DibFormat format, const vx_rect* clip = nullptr,
                       void* transform = nullptr) const;

  // Clips a transfer rectangle (dest_left, dest_top, width, height) from
  // (src_left, src_top) to the destination, to a source of the given size
  // and to the clip region's box; an empty result has width = height = 0.
  void GetOverlapRect(int& dest_left, int& dest_top, int& width, int& height, int src_width,
                      int src_height, int& src_left, int& src_top, const vx_region* clip) const;

  // Creates an opaque separate alpha mask when there is none.
  int BuildAlphaMask();
  // Loads the separate alpha mask from an 8-bit mask bitmap (the part
  // inside `clip`, which must match this bitmap's size); a null mask makes
  // the alpha opaque.
  int CopyAlphaMask(const vx_dib_source* mask, const vx_rect* clip = nullptr);
  // A new VX_DIB_8bppMask with the alpha bytes of a VX_DIB_Argb bitmap.
  vx_dib* GetAlphaMask(const vx_rect* clip = nullptr) const;

  vx_dib* m_pAlphaMask;
  int m_Width;
  int m_Height;
  int m_bpp;
  int m_AlphaFlag;
  uint32_t m_Pitch;
  uint32_t* m_pPalette;

 protected:
  // Number of palette entries of the format: 2, 256, or 0 for none.
  int PaletteSize() const;
  // Copies the palette of `source` (same format) into this one.
  void CopyPaletteFrom(const vx_dib_source* source);

 private:
  vx_dib_source(const vx_dib_source&) = delete;
  vx_dib_source& operator=(const vx_dib_source&) = delete;
};

// Base whose only virtual operation is its destructor, so that a bitmap can
// be destroyed through it.
class vx_retainable {
 public:
  virtual ~vx_retainable() {}
};

// In-memory bitmap.
class vx_dib : public vx_dib_source, public vx_retainable {
 public:
  vx_dib();
  ~vx_dib() override;

  // Gives the bitmap pixels: width × height of `format`, rows `pitch` bytes
  // apart (0: the default, 4-byte aligned). With an external buffer the
  // bitmap uses it and never frees it. Refused (0, the bitmap left empty)
  // for a size of 0 or less, a row wider than 0x7FFFFFE0 bits, a pitch
  // narrower than a row, or more than VX_DIB_MAX_BYTES of pixels. New
  // owned bytes are not cleared. Alpha formats other than VX_DIB_Argb get
  // an opaque alpha mask.
  int Create(int width, int height, VX_DibFormat format, uint8_t* external_buffer = nullptr,
             int pitch = 0);
  // Makes an empty bitmap a deep copy of the source; 0 when this bitmap
  // already has pixels.
  int Copy(const vx_dib_source* source);
  // Moves the other bitmap's pixels, palette and alpha mask into this one.
  void TakeOver(vx_dib* other);
  // Fills every pixel with one colour (an ARGB word, or a CMYK word for the
  // CMYK formats). The separate alpha mask is not touched.
  void Clear(uint32_t color);
  // The colour of one pixel (0 without a buffer or outside the bitmap).
  uint32_t GetPixel(int x, int y) const;
  // Sets one pixel; nothing outside the bitmap or without a buffer.
  void SetPixel(int x, int y, uint32_t color);

  // Converts the pixels in place; 0 (the bitmap unchanged) when refused.
  int ConvertFormat(VX_DibFormat format, void* transform = nullptr);
  // Sets one channel of every pixel to `value`, converting the bitmap to a
  // format that has the channel first.
  int LoadChannel(VX_DibChannel dest_channel, int value);
  // Copies one channel of `src` (stretched to this size when it differs).
  int LoadChannel(VX_DibChannel dest_channel, const vx_dib_source* src, VX_DibChannel src_channel);

  // Recolouring in place. Maps every colour onto the ramp from fore_color
  // (what black becomes) to back_color (what white becomes) by its
  // darkness; colours are RGB references (red in the low byte) for RGB
  // bitmaps and CMYK words for CMYK ones. Not for masks.
  int ConvertColorScale(uint32_t fore_color, uint32_t back_color);
  // Floyd-Steinberg error diffusion of an 8-bit grey bitmap (no palette)
  // onto the grey levels in the low bytes of `levels`, inside `rect` (the
  // whole bitmap when null). 0 for other bitmaps and when both sides are
  // below 4 pixels.
  int DitherFS(const uint32_t* levels, int level_count, const vx_rect* rect = nullptr);
  // Turns a palette or RGB bitmap into a VX_DIB_8bppMask of its greys; 0
  // (unchanged) for other formats. The argument is not used.
  int GetGrayData(void* unused = nullptr);
  // Maps 8-bit grey values through the sRGB encoding curve (flag non-zero,
  // lightens) or its inverse (flag zero, darkens).
  int GammaAdjust(int flag);

  // Rectangle operations; each returns 1 when done (also when nothing was
  // to be done) and 0 when refused. Colours are ARGB words when
  // (alpha_flag >> 8) is 0, else CMYK words whose alpha is alpha_flag's
  // low byte.
  // Replaces destination pixels with source pixels (converted).
  int TransferBitmap(int dest_left, int dest_top, int width, int height, const vx_dib_source* src,
                     int src_left, int src_top, void* transform = nullptr);
  // Writes a colour where a mask covers (alpha = coverage × colour alpha).
  int TransferMask(int dest_left, int dest_top, int width, int height, const vx_dib_source* mask,
                   uint32_t color, int src_left, int src_top, int alpha_flag = 0,
                   void* transform = nullptr);
  // Blends source pixels over the destination.
  int CompositeBitmap(int dest_left, int dest_top, int width, int height, const vx_dib_source* src,
                      int src_left, int src_top, int blend = 0, const vx_region* clip = nullptr,
                      int rgb_byte_order = 0, void* transform = nullptr);
  // Blends a colour through a coverage mask.
  int CompositeMask(int dest_left, int dest_top, int width, int height, const vx_dib_source* mask,
                    uint32_t color, int src_left, int src_top, int blend = 0,
                    const vx_region* clip = nullptr, int rgb_byte_order = 0, int alpha_flag = 0,
                    void* transform = nullptr);
  // Fills a rectangle with a colour, blended by the colour's alpha.
  int CompositeRect(int left, int top, int width, int height, uint32_t color, int alpha_flag = 0,
                    void* transform = nullptr);
  // Scales the alpha by alpha / 255, converting to an alpha format first.
  int MultiplyAlpha(int alpha);
  // Scales the alpha by a VX_DIB_8bppMask or VX_DIB_1bppMask (stretched to
  // this size when it differs).
  int MultiplyAlpha(const vx_dib_source* mask);

  uint8_t* GetBuffer() const override { return m_pBuffer; }
  // Row `line`; null without a buffer or for a line outside the bitmap.
  const uint8_t* GetScanline(int line) const override;
  void DownSampleScanline(int line, uint8_t* dest, int dest_bpp, int dest_width, int flip_x,
                          int clip_left, int clip_width) const override;

  uint8_t* m_pBuffer;
  int m_bExtBuf;

 private:
  // Frees what the bitmap owns and makes it empty.
  void Reset();
};

// Counted handle to a shared object; the count is atomic, so handles on
// several threads may share one object. Copying a handle adds one;
// releasing subtracts one and destroys the object when the count was 1 or
// less.
template <class T>
class vx_ref_tmpl {
 public:
  class CountedObj : public T {
   public:
    CountedObj() : m_RefCount(1) {}
    std::atomic<int> m_RefCount;
  };

  vx_ref_tmpl() : m_pObject(nullptr) {}
  vx_ref_tmpl(const vx_ref_tmpl& other) : m_pObject(other.m_pObject) {
    if (m_pObject) m_pObject->m_RefCount++;
  }
  ~vx_ref_tmpl() { Release(); }
  vx_ref_tmpl& operator=(const vx_ref_tmpl& other) {
    CountedObj* object = other.m_pObject;  // `other` may be this handle
    if (object) object->m_RefCount++;
    Release();
    m_pObject = object;
    return *this;
  }

  // Drops the current object and makes a new one with count 1.
  T* New() {
    Release();
    m_pObject = new CountedObj;
    return m_pObject;
  }
  void Release() {
    if (!m_pObject) return;
    if (m_pObject->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) <= 1) delete m_pObject;
    m_pObject = nullptr;
  }
  T* GetObject() const { return m_pObject; }
  T* operator->() const { return m_pObject; }
  bool IsNull() const { return m_pObject == nullptr; }
  int GetRefCount() const { return m_pObject ? m_pObject->m_RefCount.load() : 0; }
  bool operator==(const vx_ref_tmpl& other) const { return m_pObject == other.m_pObject; }
  bool operator!=(const vx_ref_tmpl& other) const { return m_pObject != other.m_pObject; }

  CountedObj* m_pObject;
};

// The bitmap as rows for the codecs' encoders (JPEG, PNG); it must outlive
// the encoding. Null gives a source without rows, which encoders refuse.
vx_row_source VX_DibRowSource(const vx_dib_source* bitmap);

#endif  // VX_DIB_H

// An image XObject or inline image as a line-by-line bitmap source: the
// image dictionary resolved (colour space, bits per component, Decode, colour
// key), the data decoded through the filter's line decoder (or at once for
// JPEG 2000 and JBIG2), and each line handed out as palette indices, blue
// green red, or blue green red alpha when a colour key applies.
#ifndef PDF_IMAGE_SOURCE_H
#define PDF_IMAGE_SOURCE_H

#include "vx/vx_dib.h"

class pdf_colorspace;
class pdf_dictionary;
class pdf_document;
class pdf_stream;
class pdf_stream_acc;
class vx_scanline_decoder;

// Size limits of images: PDF_IMAGE_MAX_* in pdf/pdf_limits.h.
class pdf_image_source : public vx_dib_source {
 public:
  pdf_image_source();
  ~pdf_image_source() override;

  // Loads the image of `stream`. With `mask` given, the soft mask (SMask)
  // or stencil mask (a Mask stream) is loaded as a second source the
  // caller owns, and `matte` receives the soft mask's Matte colour (alpha
  // 0, R, G, B) or 0xFFFFFFFF. `resources` resolve a named colour space.
  // With std_conversion the colour space's simple CMYK formula is used
  // while the palette and the mask are built. Returns 1, or 0 (the caller
  // deletes the half-built source).
  int Load(pdf_document* doc, const pdf_stream* stream, pdf_image_source** mask = nullptr,
           uint32_t* matte = nullptr, pdf_dictionary* resources = nullptr,
           VX_BOOL std_conversion = FALSE);

  const uint8_t* GetScanline(int line) const override;
  int SkipToScanline(int line, vxi_pause* pause) const override;
  void DownSampleScanline(int line, uint8_t* dest, int dest_bpp, int dest_width, int flip_x,
                          int clip_left, int clip_width) const override;
  void SetDownSampleSize(int width, int height) const override;

  // The whole bitmap when the image was decoded at once, else a new copy
  // of every line; ReleaseBitmap deletes what GetBitmap handed out unless
  // it is the whole bitmap.
  vx_dib* GetBitmap() const;
  void ReleaseBitmap(vx_dib* bitmap) const;
  // Drops the line decoder's cache; lines decode again on demand.
  void ClearImageData();

  pdf_colorspace* GetColorSpace() const { return m_pColorSpace; }
  int GetFamily() const { return m_Family; }
  int GetBPC() const { return m_bpc; }
  int CountComps() const { return m_nComponents; }
  VX_BOOL IsImageMask() const { return m_bImageMask; }
  VX_BOOL HasColorKey() const { return m_bColorKey; }
  VX_BOOL IsDefaultDecode() const { return m_bDefaultDecode; }
  // The filter left to the source ("DCTDecode", ...), empty for none.
  const char* GetDecoderName() const;

  // Per component: Decode minimum and step per sample value, colour-key
  // range.
  struct comp_data {
    float m_DecodeMin;
    float m_DecodeStep;
    int m_ColorKeyMin;
    int m_ColorKeyMax;
  };

 private:
  int LoadColorInfo(pdf_dictionary* form_resources);
  void FillComponents(const pdf_dictionary* dict);
  int CreateDecoder();
  void LoadJpxBitmap();
  void LoadJbig2Bitmap();
  void LoadPalette();
  void LoadMask(pdf_image_source** mask, uint32_t* matte);
  pdf_image_source* LoadMaskDIB(const pdf_stream* mask_stream);
  // The undecoded-colour line `line`, or null when it is missing.
  const uint8_t* SourceLine(int line) const;
  void TranslateScanline24bpp(uint8_t* dest, const uint8_t* src) const;
  // 1 when every component of pixel x of a source line lies in its key range.
  bool KeyMatches(const uint8_t* src, int x) const;

  pdf_document* m_pDocument;
  const pdf_stream* m_pStream;
  pdf_stream_acc* m_pStreamAcc;
  const pdf_dictionary* m_pDict;
  pdf_colorspace* m_pColorSpace;
  int m_Family;
  int m_bpc;
  int m_nComponents;
  VX_BOOL m_bDefaultDecode;
  VX_BOOL m_bImageMask;
  VX_BOOL m_bColorKey;
  comp_data* m_pCompData;
  uint8_t* m_pLineBuf;
  uint8_t* m_pMaskedLine;
  vx_dib* m_pCachedBitmap;
  vx_scanline_decoder* m_pDecoder;
  uint32_t m_SrcPitch;
  int m_DecoderKind;
  // The image's own colours by index (also when the published palette is
  // dropped for a colour-keyed 32-bit layout).
  uint32_t m_Palette[256];
  VX_BOOL m_bHasPalette;
  VX_BOOL m_bOwnColorSpace;
  VX_BOOL m_bJpxReversed;
  // The JPEG decoder hands out blue, green, red lines: they are the
  // source's lines as they are.
  VX_BOOL m_bDecoderBGR;
};

#endif  // PDF_IMAGE_SOURCE_H

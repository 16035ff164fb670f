// JPEG 2000 decoding (JP2 files and raw code streams) over OpenJPEG for
// JPXDecode images. A decoder decodes the whole image when it is made; the
// later calls read and convert the result.
#ifndef VX_JPX_H
#define VX_JPX_H

#include "vx/vx_memory.h"
#include "vx/vx_system.h"

struct opj_image;
class vx_dib_attribute;

class CJPX_Decoder : public vx_object {
 public:
  CJPX_Decoder();
  ~CJPX_Decoder();

  // Decodes the data (read only during this call). False when no image
  // could be decoded.
  bool Init(const VX_BYTE* src, VX_DWORD src_size, VX_BOOL use_colorspace);
  void GetInfo(VX_DWORD& width, VX_DWORD& height, VX_DWORD& components,
               VX_DWORD& output_components) const;
  // Writes the image as 8-bit samples: `offsets[k]` is the byte within a
  // pixel that receives component k. False for images with a non-zero origin
  // or subsampled first component, components that differ in sampling or
  // precision, or a pitch below the 32-bit-aligned row size.
  bool Decode(VX_LPBYTE dest, int pitch, int unused, const VX_BYTE* offsets);

  const opj_image* GetImage() const { return m_Image; }

 private:
  const VX_BYTE* m_SrcData = nullptr;
  VX_DWORD m_SrcSize = 0;
  opj_image* m_Image = nullptr;
  VX_BOOL m_UseColorSpace = FALSE;
};

// In-place conversion of a decoded Y, Cb, Cr image (4:4:4, 4:2:0 or 4:2:2,
// odd sizes included) to R, G, B.
void color_sycc_to_rgb(opj_image* image);

class vx_jpx_module : public vx_object {
 public:
  // A fully decoded image, or null when decoding fails. `use_colorspace` is
  // 1 when the PDF image gives no ColorSpace (the file's own colour data
  // then count, including an embedded ICC profile).
  CJPX_Decoder* CreateDecoder(const VX_BYTE* src, VX_DWORD src_size, VX_BOOL use_colorspace);
  void GetImageInfo(CJPX_Decoder* decoder, VX_DWORD& width, VX_DWORD& height, VX_DWORD& components,
                    VX_DWORD& output_components, vx_dib_attribute* attribute);
  VX_BOOL Decode(CJPX_Decoder* decoder, VX_LPBYTE dest, int pitch, int unused,
                 const VX_BYTE* offsets);
  void DestroyDecoder(CJPX_Decoder* decoder);
};

#endif  // VX_JPX_H

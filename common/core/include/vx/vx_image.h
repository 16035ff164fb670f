// Whole image files (BMP, JPEG, PNG, TIFF) read into bitmaps and written
// from them, with a sniffer that tells the format from the first bytes.
#ifndef VX_IMAGE_H
#define VX_IMAGE_H

#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vx/vx_stream.h"

enum VX_ImageFormat : int {
  VX_IMAGE_UNKNOWN = 0,
  VX_IMAGE_BMP = 1,
  VX_IMAGE_JPEG = 2,
  VX_IMAGE_PNG = 3,
  VX_IMAGE_TIFF = 4,
};

// Largest image the readers accept, in pixels and per side. A declared size
// above it is refused before anything is allocated.
#define VX_IMAGE_MAX_PIXELS 0x8000000u /* 128 megapixels */
#define VX_IMAGE_MAX_SIDE 65535

class vxi_image_decoder : public vx_object {
 public:
  virtual ~vxi_image_decoder() {}
  // Reads the file header from the reader's current position. With
  // `restore`, the reader goes back to that position when the decoder is
  // destroyed. 1 when the file can be decoded, 0 otherwise.
  virtual int Init(vxi_stream_reader* reader, int restore) = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // Resolution in dots per inch; 0 and 0 when the file gives none.
  virtual void GetDPI(int* x, int* y) = 0;
  // The whole image as a new bitmap the caller owns; null on bad input.
  virtual vx_dib* Decode() = 0;
  // Samples per pixel and bits per sample as the file stores them (a
  // palette image has one sample); 0 when not known.
  virtual int GetComponentCount() { return 0; }
  virtual int GetBitsPerComponent() { return 0; }
  // Number of images in the file (the pages of a TIFF file).
  virtual int GetFrameCount() { return 1; }
  // Makes image `index` the one the other calls describe and decode; 1 on
  // success, 0 (the current image kept) for a missing or unreadable one.
  virtual int SelectFrame(int index) { return index == 0 ? 1 : 0; }
};

class vxi_image_encoder : public vx_object {
 public:
  virtual ~vxi_image_encoder() {}
  // Writes the bitmap as a file; 1 on success, 0 when the bitmap's format
  // is not supported or a write fails. The caller keeps both arguments.
  virtual int Encode(vx_dib* dib, vxi_stream_writer* writer) = 0;
};

// The format of the file at the reader's position; the position is kept.
VX_ImageFormat VX_GetImageFormat(vxi_stream_reader* reader);
// New decoder or encoder for a format; null for VX_IMAGE_UNKNOWN or an
// unknown value.
vxi_image_decoder* VX_CreateImageDecoder(int format);
vxi_image_encoder* VX_CreateImageEncoder(int format);

// The same, one format each. The factories above bring every codec (and
// libtiff) into a program; a program that names its formats here links only
// those.
vxi_image_decoder* VX_NewBmpDecoder();
vxi_image_encoder* VX_NewBmpEncoder();
vxi_image_decoder* VX_NewJpgDecoder();
vxi_image_encoder* VX_NewJpgEncoder();
vxi_image_decoder* VX_NewPngDecoder();
vxi_image_encoder* VX_NewPngEncoder();
vxi_image_decoder* VX_NewTifDecoder();
vxi_image_encoder* VX_NewTifEncoder();

#endif  // VX_IMAGE_H

// The engine's handle on one image XObject or inline image: the dictionary
// entries the page layer needs, the decoding bitmap source made on demand,
// and the writing of bitmaps and JPEG files into image streams.
#ifndef PDF_IMAGE_H
#define PDF_IMAGE_H

#include "vx/vx_system.h"

class pdf_array;
class pdf_dictionary;
class pdf_document;
class pdf_image_source;
class pdf_object;
class pdf_stream;
class vx_dib_source;
class vxi_stream_reader;
class vxi_stream_writer;

// How an image is masked, as its dictionary says (before any decoding).
enum pdf_image_mask_kind : int {
  PDF_IMAGEMASK_NONE = 0,
  PDF_IMAGEMASK_STENCIL = 1,   // ImageMask true: the image itself is a stencil
  PDF_IMAGEMASK_COLORKEY = 2,  // Mask is an array of colour ranges
  PDF_IMAGEMASK_EXPLICIT = 3,  // Mask is a stencil-mask stream
  PDF_IMAGEMASK_SOFT = 4,      // SMask stream (wins over Mask)
};

// Flags of SetImage.
#define PDF_IMAGE_DCT 1          // compress the pixels with DCT
#define PDF_IMAGE_JBIG2 2        // compress a 1-bit bitmap with JBIG2 (wins over DCT)
#define PDF_IMAGE_SMASK_DCT 4    // compress the soft mask with DCT
#define PDF_IMAGE_SMASK_JBIG2 8  // write the soft mask as a 1-bit JBIG2 mask

// Results of SetImage and SetJpegImage.
enum pdf_image_write_status : int {
  PDF_IMAGEWRITE_OK = 0,
  PDF_IMAGEWRITE_EMPTY = 1,    // the bitmap has no pixels
  PDF_IMAGEWRITE_FORMAT = 2,   // a bitmap depth or data the writer can't take
  PDF_IMAGEWRITE_ENCODER = 3,  // the encoder failed (the image is unchanged)
  PDF_IMAGEWRITE_IO = 4,       // the writer or reader failed
};

class pdf_image {
 public:
  // An empty image bound to the document.
  explicit pdf_image(pdf_document* doc);
  // Releases the stream and the inline dictionary when inline.
  ~pdf_image();

  pdf_image(const pdf_image&) = delete;
  pdf_image& operator=(const pdf_image&) = delete;

  // Binds the stream (owned when inline) and reads OC, the mask flag,
  // Interpolate, Width and Height. Returns 1; 0 for a null stream.
  int LoadImageF(pdf_stream* stream, VX_BOOL is_inline);

  // A new source that decodes the image, with its soft or stencil mask as
  // a second source when `mask` is given (the caller owns both) and the
  // soft mask's Matte colour (-1 when none); null when loading fails.
  pdf_image_source* LoadDIBSource(pdf_image_source** mask = nullptr, uint32_t* matte = nullptr,
                                  VX_BOOL std_conversion = FALSE) const;

  // The image itself when the document's cache holds it; otherwise a new
  // image over a deep copy of the stream.
  pdf_image* Clone();
  // Deletes the image unless the document's cache holds it (the cache frees
  // its images with the page data).
  void Release();

  // Writes a bitmap into the image's stream: raw, or compressed by the
  // PDF_IMAGE_ flags; a palette becomes an Indexed space and an alpha
  // channel a soft mask. With both a writer and a reader (two ends of one
  // scratch store) the pixel data go through them. On any failure the
  // image and the document are left as they were.
  pdf_image_write_status SetImage(const vx_dib_source* bitmap, int flags,
                                  vxi_stream_writer* writer = nullptr,
                                  vxi_stream_reader* reader = nullptr);
  // Wraps the bytes of a JPEG file as a DCTDecode image (not decoded).
  pdf_image_write_status SetJpegImage(const uint8_t* data, uint32_t size);
  pdf_image_write_status SetJpegImage(vxi_stream_reader* reader);
  // The image dictionary for JPEG data (the caller owns it), or null when
  // the data are no JPEG. Sets the size and clears the mask flag.
  pdf_dictionary* InitJPEG(const uint8_t* data, uint32_t size);

  pdf_document* GetDocument() const { return m_pDocument; }
  pdf_stream* GetStream() const { return m_pStream; }
  pdf_dictionary* GetDict() const;
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  // 1 when the image is a stencil mask (ImageMask, or no ColorSpace).
  int IsMask() const { return m_bIsMask; }
  int IsInterpolate() const { return m_bInterpolate; }
  VX_BOOL IsInline() const { return m_bIsInline; }
  pdf_dictionary* GetOC() const { return m_pOC; }

  // The dictionary as the file gives it, without decoding anything.
  // BitsPerComponent (1 for a stencil mask, 0 when absent).
  int GetBPC() const;
  // The ColorSpace entry (resolved), or null.
  pdf_object* GetColorSpaceObj() const;
  pdf_image_mask_kind GetMaskKind() const;

  // The inline-image dictionary as written in the content stream (owned by
  // an inline image, copied by Clone).
  pdf_object* GetInlineDict() const { return m_pInlineDict; }
  void SetInlineDict(pdf_object* dict);

 private:
  friend class pdf_document;
  friend class pdf_image_writer;

  pdf_stream* m_pStream;
  VX_BOOL m_bIsInline;
  // Set for inline images and for copies of direct streams made by Clone.
  VX_BOOL m_bOwnsStream;
  // Set by the document's image cache, which owns the image from then on.
  VX_BOOL m_bCached = FALSE;
  pdf_object* m_pInlineDict;
  int m_Height;
  int m_Width;
  int m_bIsMask;
  int m_bInterpolate;
  pdf_document* m_pDocument;
  pdf_dictionary* m_pOC;
};

#endif  // PDF_IMAGE_H

// A fast nearest-neighbour stretch of an 8-bit image straight from its
// stream: JPEG and Flate data are decoded line by line (JPEG down-scaled by
// the library towards the destination size), and only the rows and columns
// that land on the visible part of the destination are converted. Runs in
// slices between pauses. The result is a 24-bit bitmap of the clipped
// destination, placed at (m_DestLeft, m_DestTop).
#ifndef PDF_QUICK_STRETCHER_H
#define PDF_QUICK_STRETCHER_H

#include <memory>

#include "pdf/pdf_stream_acc.h"
#include "vx/vx_coordinates.h"

class pdf_colorspace;
class pdf_pageobject_image;
class vx_dib;
class vx_scanline_decoder;
class vxi_pause;

class pdf_quick_stretcher {
 public:
  pdf_quick_stretcher();
  ~pdf_quick_stretcher();

  pdf_quick_stretcher(const pdf_quick_stretcher&) = delete;
  pdf_quick_stretcher& operator=(const pdf_quick_stretcher&) = delete;

  // Prepares the stretch of the image under `image_to_device` (unit square
  // to device), limited to `clip` when given. 1 when the image can be drawn
  // this way (8 bits per component, no mask, a grey, RGB or CMYK space or an
  // Indexed space over one, unfiltered, Flate or JPEG data, not rotated); 0
  // otherwise, and the caller draws it the ordinary way.
  int Start(pdf_pageobject_image* image, vx_matrix* image_to_device, const vx_rect* clip);
  // Fills rows of the result. 1 when the pause asked to stop (call again),
  // 0 when finished; rows the data cannot give stay black.
  int Continue(vxi_pause* pause);

  // The result (owned by the stretcher until detached) and its position.
  vx_dib* GetBitmap() const { return m_pBitmap; }
  vx_dib* DetachBitmap();
  int GetLeft() const { return m_DestLeft; }
  int GetTop() const { return m_DestTop; }

  vx_dib* m_pBitmap;  // VX_DIB_Rgb, the clipped destination
  int m_DestLeft;     // device position of the result
  int m_DestTop;
  int m_ClipLeft;  // the result's offset inside the full destination
  int m_ClipTop;
  int m_DestWidth;  // the full destination
  int m_DestHeight;
  int m_ClipWidth;  // the result's size
  int m_ClipHeight;
  int m_nComps;
  int m_SrcWidth;  // the image's Width and Height
  int m_SrcHeight;
  int m_bFlipX;
  int m_bFlipY;
  pdf_colorspace* m_pCS;            // null when rows are copied as RGB
  vx_scanline_decoder* m_pDecoder;  // null for unfiltered data
  pdf_stream_acc m_StreamAcc;
  int m_LineIndex;  // rows of the result done

 private:
  int LoadColorSpace(pdf_pageobject_image* object);
  void Reset();

  // Set when m_pCS was loaded without a document and must be released.
  int m_bOwnCS;
  // Samples of one result row gathered before conversion.
  std::unique_ptr<uint8_t[]> m_RowBuf;
};

#endif  // PDF_QUICK_STRETCHER_H

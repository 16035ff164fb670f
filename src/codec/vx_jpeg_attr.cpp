/*
 * Moves image attributes between an attribute object and JPEG segments, in both directions. The
 * fill functions run after the library has read a header, and the segment one needs the APP1 and
 * APP3 markers to have been kept. On writing, the density must be fetched before compression
 * starts, while the segments are written after the start and before the first scanline. Reader and
 * writer share one APP3 layout, so a change to one needs the same change in the other.
 */
#include "vx_jpeg_attr.h"

#include <string.h>

#include "vx_codec_img_mem.h"

#include "vx/vx_codec.h"

void _JpegFillDensity(vx_dib_attribute* attribute, int x_density, int y_density, int unit) {
  attribute->m_nXDPI = x_density;
  attribute->m_nYDPI = y_density;
  attribute->m_wDPIUnit = (VX_WORD)unit;
}

void _JpegGetDensity(const vx_dib_attribute* attribute, int* x_density, int* y_density, int* unit) {
  // An attribute without a resolution (-1) keeps the JFIF default of a 1:1
  // aspect ratio rather than writing a density of 65535.
  if (attribute->m_nXDPI > 0 && attribute->m_nXDPI <= 0xFFFF && attribute->m_nYDPI > 0 &&
      attribute->m_nYDPI <= 0xFFFF) {
    *x_density = attribute->m_nXDPI;
    *y_density = attribute->m_nYDPI;
    *unit = attribute->m_wDPIUnit <= 2 ? attribute->m_wDPIUnit : 0;
  } else {
    *x_density = 1;
    *y_density = 1;
    *unit = 0;
  }
}

void _JpegFillSegments(vx_dib_attribute* attribute, jpeg_saved_marker_ptr markers) {
  VX_LPBYTE exif = nullptr;
  size_t exif_size = 0;
  bool exif_seen = false;
  for (jpeg_saved_marker_ptr m = markers; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 7 || memcmp(m->data, "Exif\0\0", 6) != 0)
      continue;
    exif_seen = true;
    VX_LPBYTE grown = (VX_LPBYTE)VXC_Realloc(exif, exif_size + m->data_length - 6);
    if (!grown) break;
    exif = grown;
    memcpy(exif + exif_size, m->data + 6, m->data_length - 6);
    exif_size += m->data_length - 6;
  }
  // Without an Exif segment the EXIF object keeps its previous contents.
  if (exif_seen && attribute->m_pExif) {
    attribute->m_pExif->clear();
    if (exif_size >= 7) attribute->m_pExif->SetExifData(exif, (VX_DWORD)exif_size);
  }
  VXC_Free(exif);
  attribute->m_strAuthor.Empty();
  for (jpeg_saved_marker_ptr m = markers; m; m = m->next) {
    // 22 bytes are the count byte, one separator and the 20-byte time block around an empty text.
    // With n = 5 the text is at 1 to 5, the time at 7 to 26, and 27 bytes are needed.
    if (m->marker != JPEG_APP0 + 3 || m->data_length < 22) continue;
    const unsigned n = m->data[0];
    if (n + 22 > m->data_length) continue;  // the counted text would run past the segment
    attribute->m_strAuthor = vx_string(m->data + 1, (int)n);
    memcpy(attribute->m_strTime, m->data + n + 2, 20);
  }
}

void _JpegWriteSegments(const vx_dib_attribute* attribute, jpeg_compress_struct* cinfo) {
  const vx_dib_attribute_exif* exif = attribute->m_pExif;
  if (exif && exif->GetExifData() && exif->GetExifDataLen()) {
    // With the 6-byte header this fills a segment to its 65533-byte limit; 70000 bytes are split
    // into 65527 and 4473.
    const size_t kPiece = 65527;
    VX_LPBYTE seg = (VX_LPBYTE)VXC_Alloc(6 + kPiece);
    if (seg) {
      const VX_BYTE* data = exif->GetExifData();
      size_t left = exif->GetExifDataLen();
      while (left) {
        size_t piece = left < kPiece ? left : kPiece;
        memcpy(seg, "Exif\0\0", 6);
        memcpy(seg + 6, data, piece);
        jpeg_write_marker(cinfo, JPEG_APP0 + 1, seg, (unsigned)(6 + piece));
        data += piece;
        left -= piece;
      }
      VXC_Free(seg);
    }
  }
  VX_BYTE app3[255 + 22];
  int n = attribute->m_strAuthor.GetLength();
  // The count is a single byte, so longer text is cut off.
  if (n > 255) n = 255;
  app3[0] = (VX_BYTE)n;
  memcpy(app3 + 1, attribute->m_strAuthor.c_str(), n);
  app3[n + 1] = 0x14;
  memcpy(app3 + n + 2, attribute->m_strTime, 20);
  jpeg_write_marker(cinfo, JPEG_APP0 + 3, app3, (unsigned)(n + 22));
}

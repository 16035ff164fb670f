// Writing bitmaps and JPEG files into image streams.
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"

pdf_image_write_status pdf_image::SetImage(const vx_dib_source* bitmap, int flags,
                                           vxi_stream_writer* writer, vxi_stream_reader* reader) {
  return PDF_IMAGEWRITE_FORMAT;
}

pdf_dictionary* pdf_image::InitJPEG(const uint8_t* data, uint32_t size) { return nullptr; }

pdf_image_write_status pdf_image::SetJpegImage(const uint8_t* data, uint32_t size) {
  return PDF_IMAGEWRITE_FORMAT;
}

pdf_image_write_status pdf_image::SetJpegImage(vxi_stream_reader* reader) {
  return PDF_IMAGEWRITE_FORMAT;
}

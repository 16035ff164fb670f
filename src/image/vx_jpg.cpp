// JPEG files over libjpeg: greyscale, RGB and CMYK files read into 8-bit,
// BGR and CMYK bitmaps; greyscale and BGR bitmaps written at quality 75.
// Every libjpeg error comes back here through a recovery point and becomes
// a failed result; nothing is printed.
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

// libjpeg's header needs size_t and FILE first.
#include <jerror.h>
#include <jpeglib.h>

#include "vx_image_internal.h"

namespace {

const int kBlock = 4096;

struct ErrorMgr {
  jpeg_error_mgr pub;
  jmp_buf jmp;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  ErrorMgr* err = (ErrorMgr*)cinfo->err;
  cinfo->err->format_message(cinfo, err->message);
  longjmp(err->jmp, 1);
}
void Quiet(j_common_ptr, int) {}
void QuietOutput(j_common_ptr) {}

void InitErrors(ErrorMgr* err) {
  jpeg_std_error(&err->pub);
  err->pub.error_exit = ErrorExit;
  err->pub.emit_message = Quiet;
  err->pub.output_message = QuietOutput;
  err->message[0] = 0;
}

struct Source {
  jpeg_source_mgr pub;
  vxi_stream_reader* reader;
  JOCTET buffer[kBlock];
  bool started;
};

void SrcInit(j_decompress_ptr cinfo) { ((Source*)cinfo->src)->started = false; }

boolean SrcFill(j_decompress_ptr cinfo) {
  Source* src = (Source*)cinfo->src;
  int left = src->reader->GetSize() - src->reader->GetPos();
  int n = std::min(left, kBlock);
  if (n <= 0 || !src->reader->Read(src->buffer, n)) {
    if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // A file cut short ends as if its end marker were there.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->started = true;
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = (size_t)n;
  return TRUE;
}

void SrcSkip(j_decompress_ptr cinfo, long count) {
  Source* src = (Source*)cinfo->src;
  while (count > (long)src->pub.bytes_in_buffer) {
    count -= (long)src->pub.bytes_in_buffer;
    SrcFill(cinfo);
  }
  if (count > 0) {
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= (size_t)count;
  }
}

void SrcTerm(j_decompress_ptr) {}

struct Dest {
  jpeg_destination_mgr pub;
  vxi_stream_writer* writer;
  JOCTET buffer[kBlock];
};

void DestInit(j_compress_ptr cinfo) {
  Dest* d = (Dest*)cinfo->dest;
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kBlock;
}

boolean DestEmpty(j_compress_ptr cinfo) {
  Dest* d = (Dest*)cinfo->dest;
  if (!d->writer->Write(d->buffer, kBlock)) ERREXIT(cinfo, JERR_FILE_WRITE);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kBlock;
  return TRUE;
}

void DestTerm(j_compress_ptr cinfo) {
  Dest* d = (Dest*)cinfo->dest;
  int n = kBlock - (int)d->pub.free_in_buffer;
  if (n > 0 && !d->writer->Write(d->buffer, n)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

class vx_jpg_decoder : public vxi_image_decoder {
 public:
  ~vx_jpg_decoder() override {
    if (m_bCreated) jpeg_destroy_decompress(&m_Info);
    if (m_pStreamReader && m_bRestore) m_pStreamReader->SeekPos(m_Start);
  }

  int Init(vxi_stream_reader* reader, int restore) override {
    VX_ASSERT(reader != nullptr);
    m_pStreamReader = reader;
    m_bRestore = restore;
    m_Start = reader->GetPos();
    m_Info.err = &m_Err.pub;
    InitErrors(&m_Err);
    if (setjmp(m_Err.jmp)) return Fail();
    jpeg_create_decompress(&m_Info);
    m_bCreated = true;
    m_Info.src = (jpeg_source_mgr*)(*m_Info.mem->alloc_small)((j_common_ptr)&m_Info,
                                                              JPOOL_PERMANENT, sizeof(Source));
    Source* src = (Source*)m_Info.src;
    src->reader = reader;
    src->pub.init_source = SrcInit;
    src->pub.fill_input_buffer = SrcFill;
    src->pub.skip_input_data = SrcSkip;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = SrcTerm;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    jpeg_read_header(&m_Info, TRUE);
    if (!VX_ImageSizeAllowed(m_Info.image_width, m_Info.image_height)) return Fail();
    switch (m_Info.out_color_space) {
      case JCS_GRAYSCALE:
      case JCS_RGB:
      case JCS_CMYK:
        break;
      default:
        return Fail();
    }
    return 1;
  }

  int GetWidth() override { return m_bCreated ? (int)m_Info.image_width : 0; }
  int GetHeight() override { return m_bCreated ? (int)m_Info.image_height : 0; }
  int GetComponentCount() override { return m_bCreated ? m_Info.num_components : 0; }
  int GetBitsPerComponent() override { return m_bCreated ? 8 : 0; }
  void GetDPI(int* x, int* y) override {
    *x = *y = 0;
    if (!m_bCreated) return;
    if (m_Info.density_unit == 1) {
      *x = m_Info.X_density;
      *y = m_Info.Y_density;
    } else if (m_Info.density_unit == 2) {
      *x = (int)(m_Info.X_density / 0.39370078 + 0.5);
      *y = (int)(m_Info.Y_density / 0.39370078 + 0.5);
    }
  }

  vx_dib* Decode() override {
    VX_ASSERT(m_pStreamReader != nullptr);
    if (!m_bCreated || m_bDecoded) return nullptr;
    m_bDecoded = true;
    vx_dib* volatile dib = nullptr;
    if (setjmp(m_Err.jmp)) {
      delete dib;
      Fail();
      return nullptr;
    }
    const J_COLOR_SPACE space = m_Info.out_color_space;
    VX_DibFormat format = space == JCS_GRAYSCALE ? VX_DIB_8bppIndexed
                          : space == JCS_CMYK    ? VX_DIB_Cmyk
                                                 : VX_DIB_Rgb;
    dib = new vx_dib;
    if (!dib->Create((int)m_Info.image_width, (int)m_Info.image_height, format)) {
      delete dib;
      return nullptr;
    }
    jpeg_start_decompress(&m_Info);
    // Adobe files store CMYK inverted; the bitmap holds ink amounts.
    const bool invert = space == JCS_CMYK && m_Info.saw_Adobe_marker;
    while (m_Info.output_scanline < m_Info.output_height) {
      uint8_t* row = dib->GetBuffer() + (size_t)m_Info.output_scanline * dib->GetPitch();
      JSAMPROW rows[1] = {row};
      jpeg_read_scanlines(&m_Info, rows, 1);
      const int w = (int)m_Info.output_width;
      if (space == JCS_RGB) {
        for (int x = 0; x < w; x++) std::swap(row[3 * x], row[3 * x + 2]);
      } else if (invert) {
        for (int x = 0; x < 4 * w; x++) row[x] = (uint8_t)(255 - row[x]);
      }
    }
    jpeg_finish_decompress(&m_Info);
    return dib;
  }

 private:
  int Fail() {
    if (m_bCreated) jpeg_destroy_decompress(&m_Info);
    m_bCreated = false;
    return 0;
  }

  vxi_stream_reader* m_pStreamReader = nullptr;
  int m_bRestore = 0;
  int m_Start = 0;
  jpeg_decompress_struct m_Info = {};
  ErrorMgr m_Err;
  bool m_bCreated = false;
  bool m_bDecoded = false;
};

class vx_jpg_encoder : public vxi_image_encoder {
 public:
  int Encode(vx_dib* dib, vxi_stream_writer* writer) override {
    VX_ASSERT(dib != nullptr && writer != nullptr);
    const bool grey = dib->GetFormat() == VX_DIB_8bppIndexed && !dib->GetPalette();
    if (!grey && dib->GetFormat() != VX_DIB_Rgb) return 0;
    if (!dib->GetBuffer()) return 0;
    jpeg_compress_struct info = {};
    ErrorMgr err;
    info.err = &err.pub;
    InitErrors(&err);
    std::vector<uint8_t> line((size_t)dib->GetWidth() * 3);
    if (setjmp(err.jmp)) {
      jpeg_destroy_compress(&info);
      return 0;
    }
    jpeg_create_compress(&info);
    Dest* d = (Dest*)(*info.mem->alloc_small)((j_common_ptr)&info, JPOOL_IMAGE, sizeof(Dest));
    d->writer = writer;
    d->pub.init_destination = DestInit;
    d->pub.empty_output_buffer = DestEmpty;
    d->pub.term_destination = DestTerm;
    info.dest = &d->pub;
    info.image_width = (JDIMENSION)dib->GetWidth();
    info.image_height = (JDIMENSION)dib->GetHeight();
    info.input_components = dib->GetBPP() / 8;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < dib->GetHeight(); y++) {
      const uint8_t* src = dib->GetScanline(y);
      JSAMPROW rows[1];
      if (grey) {
        rows[0] = (JSAMPROW)src;
      } else {
        for (int x = 0; x < dib->GetWidth(); x++) {
          line[3 * x] = src[3 * x + 2];
          line[3 * x + 1] = src[3 * x + 1];
          line[3 * x + 2] = src[3 * x];
        }
        rows[0] = line.data();
      }
      jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return 1;
  }
};

}  // namespace

vxi_image_decoder* VX_NewJpgDecoder() { return new vx_jpg_decoder; }
vxi_image_encoder* VX_NewJpgEncoder() { return new vx_jpg_encoder; }

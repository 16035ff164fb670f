// TIFF files over libtiff: bilevel, grey and palette images of 1 or 8 bits
// read strip by strip or tile by tile into 1-bit or 8-bit bitmaps, every
// other kind through libtiff's RGBA reader; 1, 8, 24, 32-bit and BGRA
// bitmaps written with Group 4, LZW, JPEG or no compression.
#include <string.h>

#include <algorithm>
#include <vector>

#include <tiffio.h>

#include "vx_image_internal.h"

namespace {

// Most pages a file is taken to have.
const tdir_t kMaxPages = 65535;

// Largest single allocation libtiff may make for one file.
const tmsize_t kMaxTiffAlloc = (tmsize_t)VX_IMAGE_MAX_PIXELS * 4;

// This is the handle passed through libtiff to every callback below. One of the two pointers is
// set, reader for decoding or writer for encoding, and the callbacks branch on which. It holds
// plain pointers and closes neither stream. It must stay at the same address until TIFFClose
// returns, because that call still reaches TifClose.
struct Streams {
  vxi_stream_reader* reader = nullptr;
  vxi_stream_writer* writer = nullptr;
  // Where the file starts in the reader: TIFF offsets count from there.
  int64_t base = 0;
};

// A request that runs past the end is cut to what is left: with 10 bytes left, a request for 100
// reads 10 and returns 10. Nothing left, or a failed read, returns 0. No base is added here, since
// the reader already stands at its absolute position.
tmsize_t TifRead(thandle_t h, void* buf, tmsize_t size) {
  Streams* s = (Streams*)h;
  if (!s->reader) return 0;
  int64_t left = (int64_t)s->reader->GetSize() - s->reader->GetPos();
  int64_t n = std::min<int64_t>(left, size);
  if (n <= 0 || n > 0x7FFFFFFF) return 0;
  return s->reader->Read(buf, (int)n) ? (tmsize_t)n : 0;
}

tmsize_t TifWrite(thandle_t h, void* buf, tmsize_t size) {
  Streams* s = (Streams*)h;
  if (!s->writer || size < 0 || size > 0x7FFFFFFF) return 0;
  return s->writer->Write(buf, (int)size) ? size : 0;
}

// Positions are exchanged with libtiff relative to the start of the TIFF, so base is subtracted
// from what the reader reports and added back before seeking. With base 500, a seek to offset 8
// moves the reader to 508 and returns 8. The streams take int positions, hence the 0x7FFFFFFF
// limits.
toff_t TifSeek(thandle_t h, toff_t offset, int whence) {
  Streams* s = (Streams*)h;
  int64_t base = 0;
  int64_t size = s->reader ? s->reader->GetSize() - s->base : s->writer->GetSize();
  int64_t pos = s->reader ? s->reader->GetPos() - s->base : s->writer->GetPos();
  if (whence == SEEK_CUR) base = pos;
  if (whence == SEEK_END) base = size;
  // toff_t is unsigned, so a backward step arrives as a huge number; the cast turns it back into a
  // negative one, and a target before the start is then refused.
  int64_t target = base + (int64_t)offset;
  if (target < 0 || target > 0x7FFFFFFF) return (toff_t)-1;
  if (s->reader) {
    if (target + s->base > 0x7FFFFFFF) return (toff_t)-1;
    return s->reader->SeekPos((int)(target + s->base)) ? (toff_t)target : (toff_t)-1;
  }
  // With 100 bytes written and a target of 108, the writer goes to 100, writes 8 zeros and then
  // seeks to 108. This way the final seek never points past the data that exists.
  if (target > size) {
    // Seeking past the end of the output: fill the gap with zeros.
    std::vector<uint8_t> zeros((size_t)(target - size));
    if (!s->writer->SeekPos((int)size) || !s->writer->Write(zeros.data(), (int)zeros.size()))
      return (toff_t)-1;
  }
  return s->writer->SeekPos((int)target) ? (toff_t)target : (toff_t)-1;
}

// Only flushes. The streams belong to the caller and stay open after TIFFClose.
int TifClose(thandle_t h) {
  Streams* s = (Streams*)h;
  if (s->writer) s->writer->Flush();
  return 0;
}

toff_t TifSize(thandle_t h) {
  Streams* s = (Streams*)h;
  return (toff_t)(s->reader ? s->reader->GetSize() - s->base : s->writer->GetSize());
}

// Returning 0 tells libtiff that the file can't be mapped, so all data comes through TifRead.
// TifUnmap therefore has nothing to undo.
int TifMap(thandle_t, void**, toff_t*) { return 0; }
void TifUnmap(thandle_t, void*, toff_t) {}
// A nonzero result marks the message as handled, which keeps libtiff from passing it on to its
// global handler. Failures show only in the return values of the calls.
int TifQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Shared by decoder and encoder. The limit and the handlers go into per-handle options rather than
// libtiff's global state, so other users of the library in the process are unaffected. The options
// may be freed right after the open because libtiff copies what it needs. Returns null on failure.
TIFF* TifOpen(Streams* s, const char* mode) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxTiffAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(opts, TifQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, TifQuiet, nullptr);
  TIFF* tif = TIFFClientOpenExt("", mode, (thandle_t)s, TifRead, TifWrite, TifSeek, TifClose,
                                TifSize, TifMap, TifUnmap, opts);
  TIFFOpenOptionsFree(opts);
  return tif;
}

// Copies `rows` rows of a tile into the strip buffer.
void TileToStrip(uint8_t* dest, const uint8_t* src, int rows, size_t bytes, size_t dest_stride,
                 size_t src_stride) {
  for (int i = 0; i < rows; i++) memcpy(dest + i * dest_stride, src + i * src_stride, bytes);
}

// Init opens the file and loads the first page, SelectFrame moves to another, and Decode builds a
// bitmap from the page currently loaded. The page fields are a cache of libtiff's current
// directory, so any change of directory has to be followed by ReadDirectory. A zero m_Width means
// that no usable page is loaded.
class vx_tif_decoder : public vxi_image_decoder {
 public:
  ~vx_tif_decoder() override {
    // The TIFF is closed before the reader is moved back, so nothing done by libtiff can disturb
    // the restored position. m_Streams is a member and is still alive here.
    if (m_Tif) TIFFClose(m_Tif);
    if (m_Streams.reader && m_bRestore) m_Streams.reader->SeekPos(m_Start);
  }

  int Init(vxi_stream_reader* reader, int restore) override {
    VX_ASSERT(reader != nullptr);
    m_Streams.reader = reader;
    m_bRestore = restore;
    m_Start = reader->GetPos();
    m_Streams.base = m_Start;
    // The "m" turns off memory mapping, in line with TifMap.
    m_Tif = TifOpen(&m_Streams, "rm");
    if (!m_Tif) return 0;
    return ReadDirectory();
  }

  int GetComponentCount() override { return m_Width ? m_Samples : 0; }
  int GetBitsPerComponent() override { return m_Width ? m_Bits : 0; }

  int GetFrameCount() override {
    if (!m_Tif) return 0;
    // libtiff stops at a directory chain that loops back on itself.
    if (m_FrameCount < 0) {
      const tdir_t current = TIFFCurrentDirectory(m_Tif);
      m_FrameCount = (int)std::min<tdir_t>(TIFFNumberOfDirectories(m_Tif), kMaxPages);
      // Goes back only if counting moved the current directory, so that the cached page fields
      // keep describing it.
      if (TIFFCurrentDirectory(m_Tif) != current) TIFFSetDirectory(m_Tif, current);
    }
    return m_FrameCount;
  }

  int SelectFrame(int index) override {
    if (!m_Tif || index < 0 || index >= GetFrameCount()) return 0;
    const tdir_t current = TIFFCurrentDirectory(m_Tif);
    // A page can exist and still be refused by ReadDirectory, for example for its size. Both cases
    // take the way back below, which also reloads the fields that the failed attempt overwrote.
    if (TIFFSetDirectory(m_Tif, (tdir_t)index) && ReadDirectory()) return 1;
    // Back to the page that was selected, so that the decoder stays usable.
    TIFFSetDirectory(m_Tif, current);
    ReadDirectory();
    return 0;
  }

  int GetWidth() override { return (int)m_Width; }
  int GetHeight() override { return (int)m_Height; }
  void GetDPI(int* x, int* y) override {
    *x = *y = 0;
    if (!m_Tif) return;
    uint16_t unit = 0;
    float rx = 0, ry = 0;
    TIFFGetFieldDefaulted(m_Tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(m_Tif, TIFFTAG_XRESOLUTION, &rx)) rx = 0;
    if (!TIFFGetField(m_Tif, TIFFTAG_YRESOLUTION, &ry)) ry = 0;
    // Dots per centimetre are divided by the inches in a centimetre: 118.11 / 0.39370078 is about
    // 300, and adding 0.5 rounds to the nearest integer. A file without the unit tag counts as
    // inches by libtiff's default. With any other unit both results stay 0.
    if (unit == RESUNIT_CENTIMETER) {
      *x = (int)(rx / 0.39370078 + 0.5);
      *y = (int)(ry / 0.39370078 + 0.5);
    } else if (unit == RESUNIT_INCH) {
      *x = (int)(rx + 0.5);
      *y = (int)(ry + 0.5);
    }
  }

  vx_dib* Decode() override {
    if (!m_Tif || !m_Width) return nullptr;
    uint16_t planar = PLANARCONFIG_CONTIG, extra = 0;
    uint16_t* kinds = nullptr;
    TIFFGetFieldDefaulted(m_Tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(m_Tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds);
    // Colours already multiplied by alpha are kept off the direct path, which copies samples
    // unchanged, and go to DecodeRgba.
    const bool premultiplied = extra > 0 && kinds && kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    const bool grey =
        m_Photometric == PHOTOMETRIC_MINISWHITE || m_Photometric == PHOTOMETRIC_MINISBLACK;
    VX_DibFormat format = VX_DIB_Invalid;
    // Planar layout isn't checked here, because with one sample per pixel a single plane and
    // interleaved data are the same. The branches below need interleaved samples, as ConvertRow
    // steps through whole pixels.
    if (m_Samples == 1 && (m_Bits == 1 || m_Bits == 8) &&
        (grey || m_Photometric == PHOTOMETRIC_PALETTE))
      format = m_Bits == 1 ? VX_DIB_1bppIndexed : VX_DIB_8bppIndexed;
    else if (planar == PLANARCONFIG_CONTIG && m_Bits == 8 && !premultiplied && grey &&
             m_Samples == 2)
      format = VX_DIB_Argb;
    else if (planar == PLANARCONFIG_CONTIG && m_Bits == 8 && !premultiplied &&
             m_Photometric == PHOTOMETRIC_RGB && (m_Samples == 3 || m_Samples == 4))
      format = m_Samples == 4 ? VX_DIB_Argb : VX_DIB_Rgb;
    return format != VX_DIB_Invalid ? DecodeBands(format) : DecodeRgba();
  }

 private:
  // The fields of the current directory (page); 0 for a page we refuse.
  int ReadDirectory() {
    // The size is cleared first and set again only once the page has passed the checks, so a
    // refused page leaves m_Width at 0 and Decode returns null for it.
    m_Width = m_Height = 0;
    uint32_t width = 0, height = 0;
    m_Samples = 1;
    m_Bits = 1;
    m_Photometric = 0;
    TIFFGetField(m_Tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(m_Tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(m_Tif, TIFFTAG_SAMPLESPERPIXEL, &m_Samples);
    TIFFGetFieldDefaulted(m_Tif, TIFFTAG_BITSPERSAMPLE, &m_Bits);
    TIFFGetField(m_Tif, TIFFTAG_PHOTOMETRIC, &m_Photometric);
    if (!VX_ImageSizeAllowed(width, height)) return 0;
    // Without the tag (or with a value past the end) the image is one strip.
    uint32_t rows = 0;
    if (!TIFFGetField(m_Tif, TIFFTAG_ROWSPERSTRIP, &rows) || rows == 0 || rows > height) {
      rows = height;
      // The corrected value is stored in libtiff too, so that TIFFComputeStrip divides rows by the
      // same number DecodeBands steps by.
      TIFFSetField(m_Tif, TIFFTAG_ROWSPERSTRIP, rows);
    }
    m_RowsPerStrip = rows;
    m_Width = width;
    m_Height = height;
    return 1;
  }

  // One decoded row of the file into a bitmap row.
  void ConvertRow(const uint8_t* in, uint8_t* out, size_t copy, VX_DibFormat format) const {
    // Indexed rows are copied as they are, and white-is-zero is handled in their palette by
    // SetPalette. Direct colour has no palette, so it is inverted and reordered per pixel.
    if (format != VX_DIB_Rgb && format != VX_DIB_Argb) {
      memcpy(out, in, copy);
      return;
    }
    const bool invert = m_Photometric == PHOTOMETRIC_MINISWHITE;
    for (uint32_t x = 0; x < m_Width; x++) {
      const uint8_t* p = in + (size_t)x * m_Samples;
      uint8_t* q = out + (size_t)x * (format == VX_DIB_Argb ? 4 : 3);
      // Grey with alpha: the grey value fills all three colours and alpha is never inverted. In a
      // white-is-zero file the pair 0, 200 becomes 255, 255, 255, 200.
      if (m_Samples == 2) {
        q[0] = q[1] = q[2] = invert ? (uint8_t)(255 - p[0]) : p[0];
        q[3] = p[1];
        continue;
      }
      // The file stores red first, the bitmap blue first.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      if (m_Samples == 4) q[3] = p[3];
    }
  }

  // Every other kind (YCbCr, CMYK, 16-bit, planes...) goes through libtiff's
  // RGBA reader, which sizes its buffers from the samples itself.
  vx_dib* DecodeRgba() {
    uint16_t extra = 0;
    uint16_t* kinds = nullptr;
    TIFFGetField(m_Tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds);
    const bool alpha = extra > 0;
    std::vector<uint32_t> rgba((size_t)m_Width * m_Height);
    // The last argument makes libtiff stop at the first error, so a damaged page gives null here,
    // whereas DecodeBands returns the rows it managed to read. Top-left orientation puts the top
    // row first, matching the bitmap.
    if (!TIFFReadRGBAImageOriented(m_Tif, m_Width, m_Height, rgba.data(), ORIENTATION_TOPLEFT, 1))
      return nullptr;
    vx_dib* dib = new vx_dib;
    if (!dib->Create((int)m_Width, (int)m_Height, alpha ? VX_DIB_Argb : VX_DIB_Rgb)) {
      delete dib;
      return nullptr;
    }
    const int step = alpha ? 4 : 3;
    for (uint32_t y = 0; y < m_Height; y++) {
      uint8_t* out = dib->GetBuffer() + (size_t)y * dib->GetPitch();
      const uint32_t* in = &rgba[(size_t)y * m_Width];
      for (uint32_t x = 0; x < m_Width; x++, out += step) {
        out[0] = (uint8_t)TIFFGetB(in[x]);
        out[1] = (uint8_t)TIFFGetG(in[x]);
        out[2] = (uint8_t)TIFFGetR(in[x]);
        if (alpha) out[3] = (uint8_t)TIFFGetA(in[x]);
      }
    }
    return dib;
  }

  // Runs for 1-bit and 8-bit bitmaps only. Black-is-zero images set no entries and rely on the
  // bitmap's default palette. False means a palette image without a colour map, on which
  // DecodeBands gives up.
  bool SetPalette(vx_dib* dib) {
    if (m_Photometric == PHOTOMETRIC_PALETTE) {
      uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
      if (!TIFFGetField(m_Tif, TIFFTAG_COLORMAP, &r, &g, &b)) return false;
      const int n = 1 << m_Bits;
      // Colour maps hold 16-bit values; some writers put 8-bit values in
      // them, which shows as every entry being below 256.
      bool eight = true;
      for (int i = 0; i < n; i++) eight = eight && r[i] < 256 && g[i] < 256 && b[i] < 256;
      // Scales 0..65535 to 0..255: 65535 gives 255 and 32896 gives 128. Values that are already
      // 8-bit pass through, since scaling would turn them all into 0.
      auto level = [eight](uint16_t v) { return eight ? (uint32_t)v : (uint32_t)v * 255 / 65535; };
      for (int i = 0; i < n; i++)
        dib->SetPaletteEntry(i, 0xFF000000u | level(r[i]) << 16 | level(g[i]) << 8 | level(b[i]));
    } else if (m_Photometric == PHOTOMETRIC_MINISWHITE) {
      if (m_Bits == 1) {
        dib->SetPaletteEntry(0, 0xFFFFFFFFu);
        dib->SetPaletteEntry(1, 0xFF000000u);
      } else {
        // Multiplying by 0x010101 repeats the level in all three colours: entry 10 has level 245,
        // or 0xF5, and becomes 0xFFF5F5F5.
        for (int i = 0; i < 256; i++) dib->SetPaletteEntry(i, 0xFF000000u | (255 - i) * 0x010101u);
      }
    }
    return true;
  }

  // Strips or tiles, band by band; buffers are sized from the samples per
  // pixel, whatever the photometric interpretation.
  vx_dib* DecodeBands(VX_DibFormat format) {
    vx_dib* dib = new vx_dib;
    if (!dib->Create((int)m_Width, (int)m_Height, format) ||
        (dib->GetBPP() <= 8 && !SetPalette(dib))) {
      delete dib;
      return nullptr;
    }
    // A read error below returns the bitmap as it stands, so rows never reached must hold zeros
    // rather than leftover memory.
    memset(dib->GetBuffer(), 0, (size_t)dib->GetPitch() * m_Height);
    // Bytes in one packed row, rounded up: 10 pixels of 1 bit take 2 bytes, 10 pixels of three
    // 8-bit samples take 30.
    const size_t row_bytes = ((size_t)m_Bits * m_Width * m_Samples + 7) / 8;
    const size_t copy = std::min<size_t>(row_bytes, dib->GetPitch());
    const bool tiled = TIFFIsTiled(m_Tif);
    uint32_t tile_w = 0, tile_h = 0;
    size_t tile_row = 0;
    std::vector<uint8_t> tile;
    uint32_t band = m_RowsPerStrip;
    if (tiled) {
      TIFFGetField(m_Tif, TIFFTAG_TILEWIDTH, &tile_w);
      TIFFGetField(m_Tif, TIFFTAG_TILELENGTH, &tile_h);
      tmsize_t tile_size = TIFFTileSize(m_Tif);
      // Tile sizes come from the file. Zero sizes would keep the loops below from advancing, and
      // the upper limit bounds the allocation.
      if (!tile_w || !tile_h || tile_size <= 0 || tile_size > kMaxTiffAlloc) {
        delete dib;
        return nullptr;
      }
      tile.resize((size_t)tile_size);
      tile_row = (size_t)TIFFTileRowSize(m_Tif);
      band = tile_h;
    }
    std::vector<uint8_t> strip((size_t)band * row_bytes);
    for (uint32_t r = 0; r < m_Height; r += band) {
      // The last band may be shorter: a height of 100 in bands of 64 gives 64 rows, then 36.
      const uint32_t n = std::min(band, m_Height - r);
      if (tiled) {
        for (uint32_t x = 0; x < m_Width; x += tile_w) {
          if (TIFFReadTile(m_Tif, tile.data(), x, r, 0, 0) < 0) return dib;
          const size_t offset = (size_t)x * m_Bits * m_Samples / 8;
          // A tile at the right edge is wider than what is left of the row, so the copy is
          // clipped. For 300 RGB pixels in 256-pixel tiles, a row has 900 bytes; the second tile
          // starts at byte 768 and gives 132 of its 768 bytes per row.
          TileToStrip(strip.data() + offset, tile.data(), (int)n,
                      std::min(tile_row, row_bytes - offset), row_bytes, tile_row);
        }
      } else {
        if (TIFFReadEncodedStrip(m_Tif, TIFFComputeStrip(m_Tif, r, 0), strip.data(),
                                 (tmsize_t)(n * row_bytes)) < 0)
          return dib;
      }
      for (uint32_t i = 0; i < n; i++)
        ConvertRow(strip.data() + i * row_bytes,
                   dib->GetBuffer() + (size_t)(r + i) * dib->GetPitch(), copy, format);
    }
    return dib;
  }

  Streams m_Streams;
  TIFF* m_Tif = nullptr;
  uint32_t m_Width = 0;
  uint32_t m_Height = 0;
  uint16_t m_Bits = 1;
  uint16_t m_Samples = 1;
  uint32_t m_RowsPerStrip = 0;
  uint16_t m_Photometric = 0;
  int m_FrameCount = -1;
  int m_Start = 0;
  int m_bRestore = 0;
};

// Weighted sum with weights adding up to 100, so white gives 25500. It isn't scaled back, as it
// serves only to compare two colours.
uint32_t Brightness(uint32_t argb) {
  return ((argb >> 16) & 0xFF) * 30 + ((argb >> 8) & 0xFF) * 59 + (argb & 0xFF) * 11;
}

// Keeps no state between calls. Encode picks the layout and compression from the bitmap's format,
// sets the tags, then writes the rows from top to bottom as a single page.
class vx_tif_encoder : public vxi_image_encoder {
 public:
  int Encode(vx_dib* dib, vxi_stream_writer* writer) override {
    if (!dib || !writer || !dib->GetBuffer()) return 0;
    const VX_DibFormat format = dib->GetFormat();
    uint16_t samples = 1, bits = 8, photometric = PHOTOMETRIC_MINISBLACK,
             compression = COMPRESSION_NONE;
    switch (format) {
      case VX_DIB_1bppIndexed:
      case VX_DIB_1bppMask:
        bits = 1;
        compression = COMPRESSION_CCITTFAX4;
        // The bits are written unchanged and the tag says which value is the light one. With entry
        // 0 white and entry 1 black, 25500 > 0 selects white-is-zero. Other colour pairs survive
        // only as light and dark. Masks skip the test and stay black-is-zero.
        if (!dib->IsAlphaMask() &&
            Brightness(dib->GetPaletteEntry(0)) > Brightness(dib->GetPaletteEntry(1)))
          photometric = PHOTOMETRIC_MINISWHITE;
        break;
      case VX_DIB_8bppIndexed:
      case VX_DIB_8bppMask:
        compression = COMPRESSION_LZW;
        // A grey bitmap (no palette) is written as grey: a palette image
        // needs a colour map.
        if (dib->GetPalette()) photometric = PHOTOMETRIC_PALETTE;
        break;
      case VX_DIB_Rgb:
      case VX_DIB_Rgb32:
        samples = 3;
        photometric = PHOTOMETRIC_RGB;
        compression = COMPRESSION_JPEG;
        break;
      case VX_DIB_Argb:
        samples = 4;
        photometric = PHOTOMETRIC_RGB;
        break;
      default:
        return 0;
    }
    Streams streams;
    streams.writer = writer;
    TIFF* tif = TifOpen(&streams, "w");
    if (!tif) return 0;
    const uint32_t w = (uint32_t)dib->GetWidth(), h = (uint32_t)dib->GetHeight();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (samples == 4) {
      // Declares the fourth sample as plain alpha, with colours not multiplied by it. Decode then
      // takes its direct path when reading such a file back.
      uint16_t kind = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    // Must come before the quality setting, because libtiff knows the JPEG tags only once that
    // codec is selected. The default strip size depends on the dimensions and sample tags set
    // above.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    uint32_t rows = TIFFDefaultStripSize(tif, 0);
    if (compression == COMPRESSION_JPEG) {
      TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 75);
      // JPEG works in blocks 8 rows high, so the strip height is rounded up to a multiple of 8: 21
      // becomes 24.
      rows = (rows + 7) / 8 * 8;
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    if (photometric == PHOTOMETRIC_PALETTE) {
      std::vector<uint16_t> map(3 * 256);
      for (int i = 0; i < 256; i++) {
        uint32_t c = dib->GetPaletteEntry(i);
        // 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 128 becomes 32896, which
        // SetPalette turns back into the same values. The map holds 256 reds, then the greens,
        // then the blues.
        map[i] = (uint16_t)(((c >> 16) & 0xFF) * 257);
        map[256 + i] = (uint16_t)(((c >> 8) & 0xFF) * 257);
        map[512 + i] = (uint16_t)((c & 0xFF) * 257);
      }
      TIFFSetField(tif, TIFFTAG_COLORMAP, &map[0], &map[256], &map[512]);
    }
    std::vector<uint8_t> line((size_t)w * samples + 1);
    // Source pixel size in bytes: 3 or 4 for the colour formats. For 32-bit bitmaps without alpha
    // the fourth byte is skipped, as only three samples are written.
    const int step = dib->GetBPP() / 8;
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; y++) {
      const uint8_t* src = dib->GetScanline((int)y);
      if (samples == 1) {
        memcpy(line.data(), src, ((size_t)w * bits + 7) / 8);
      } else {
        for (uint32_t x = 0; x < w; x++) {
          const uint8_t* p = src + (size_t)x * step;
          uint8_t* q = &line[(size_t)x * samples];
          q[0] = p[2];
          q[1] = p[1];
          q[2] = p[0];
          if (samples == 4) q[3] = p[3];
        }
      }
      ok = TIFFWriteScanline(tif, line.data(), y, 0) >= 0;
    }
    if (ok) ok = TIFFWriteDirectory(tif) != 0;
    // Closed on failure as well, to release the handle, and while the local streams object its
    // callbacks use still exists.
    TIFFClose(tif);
    writer->Flush();
    return ok ? 1 : 0;
  }
};

}  // namespace

// Each call makes a new object that the caller has to delete.
vxi_image_decoder* VX_NewTifDecoder() { return new vx_tif_decoder; }
vxi_image_encoder* VX_NewTifEncoder() { return new vx_tif_encoder; }

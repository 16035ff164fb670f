// PNG glue over libpng. Library errors and the module's own failures end in
// the error hook, which stores the message in the module's error text and
// returns to the recovery point of the current operation.
#include "vx/vx_png.h"

#include <limits.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include "vx/vx_stream.h"
#include "vx_codec_img_mem.h"

#include "vx/vx_codec.h"

namespace {

// Every libpng error and each png_error call in this module ends here. The error pointer is the
// text buffer given when the struct was created and must hold at least 256 bytes: 255 of message
// and a terminator. The text != message test avoids copying the buffer onto itself. libpng
// requires that an error hook does not return, hence the jump at the end, which lands in the last
// setjmp armed on this struct; that frame must still be active.
void _png_error_data(png_structp png, png_const_charp message) {
  char* text = static_cast<char*>(png_get_error_ptr(png));
  if (text && message && text != message) {
    strncpy(text, message, 255);
    text[255] = 0;
  }
  png_longjmp(png, 1);
}

// The library goes on after a warning; nothing to report.
void _png_warning_data(png_structp, png_const_charp) {}

// For failures outside a libpng call: it stores the text but does not jump, so the caller has to
// return its own failure value. The same 256-byte buffer size is assumed as in the error hook.
void StoreError(char* text, const char* message) {
  strncpy(text, message, 255);
  text[255] = 0;
}

// Gamma of the file's samples: sRGB files and files without gAMA count as
// 1/2.2.
double FileGamma(png_structp png, png_infop info) {
  // This default survives when an sRGB chunk is present, even beside gAMA, and when gAMA is absent
  // or holds zero.
  double gamma = 0.45455;
  if (!png_get_valid(png, info, PNG_INFO_sRGB)) {
    double file_gamma;
    if (png_get_gAMA(png, info, &file_gamma) && file_gamma > 0) gamma = file_gamma;
  }
  return gamma;
}

// Copies resolution, time and author out of the info struct; a null attribute is allowed and skips
// everything, as happens on each decoder restart. Call it once the chunks before the image data
// have been read, since what comes later in the file is not in the struct yet.
void FillAttribute(png_structp png, png_infop info, vx_dib_attribute* attribute) {
  if (!attribute) return;
  // libpng returns 0 here unless the pHYs unit is the metre, so a file that gives just an aspect
  // ratio yields 0 for both values.
  attribute->m_nXDPI = (int)png_get_x_pixels_per_meter(png, info);
  attribute->m_nYDPI = (int)png_get_y_pixels_per_meter(png, info);
  png_uint_32 rx, ry;
  // Stays unknown when the file has no pHYs chunk, because png_get_pHYs then leaves its outputs
  // alone. The value 3 stored below for the metre is what _PngEncode maps back to
  // PNG_RESOLUTION_METER.
  int unit = PNG_RESOLUTION_UNKNOWN;
  png_get_pHYs(png, info, &rx, &ry, &unit);
  attribute->m_wDPIUnit = unit == PNG_RESOLUTION_METER ? 3 : 0;
  bool have_time = false;
  png_timep time = nullptr;
  memset(attribute->m_strTime, 0, sizeof(attribute->m_strTime));
  if (png_get_tIME(png, info, &time) && time) {
    char text[64];
    // With a four-digit year the fixed widths give exactly 19 characters, padded with blanks and
    // not zeros: 7 March 2024, 09:05:01 becomes "2024: 3: 7  9: 5: 1".
    snprintf(text, sizeof text, "%4d:%2d:%2d %2d:%2d:%2d", time->year, time->month, time->day,
             time->hour, time->minute, time->second);
    memcpy(attribute->m_strTime, text, 19);
    // A tIME chunk takes precedence: with this set, a "Time" text entry further down is ignored.
    have_time = true;
  }
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; i++) {
    const char* key = texts[i].key;
    size_t key_len = strlen(key);
    if (strncmp(key, "Time", key_len < 4 ? key_len : 4) == 0) {
      if (!have_time) {
        memset(attribute->m_strTime, 0, sizeof(attribute->m_strTime));
        // At most 20 bytes are taken, so a longer text is cut there; a shorter one is followed by
        // the zeros of the memset.
        size_t n = texts[i].text_length < 20 ? texts[i].text_length : 20;
        memcpy(attribute->m_strTime, texts[i].text, n);
      }
    } else if (strncmp(key, "Author", key_len < 6 ? key_len : 6) == 0) {
      attribute->m_strAuthor = vx_string(texts[i].text, (int)texts[i].text_length);
    }
  }
}

// libpng's allocations go through the memory manager and none may exceed
// this: libpng sizes a text chunk's buffer by the length the file declares
// before reading a byte of it, and needs nothing near this size for rows.
const png_alloc_size_t kMaxPngAllocation = 16u << 20;

// A null return makes libpng take its own out-of-memory path. A request of exactly 16 MiB still
// passes, one byte more is refused. Only the read structs use this hook; the encoder creates its
// struct with libpng's default allocator.
png_voidp PngAlloc(png_structp, png_alloc_size_t size) {
  if (size > kMaxPngAllocation) return nullptr;
  return VX_AllocMemory((size_t)size);
}

void PngFree(png_structp, png_voidp p) {
  if (p) VX_FreeMemory(p);
}

// Shared by the pull decoder and the push-fed Start, so both get the same error text handling and
// allocation cap. The result is null on failure.
png_structp CreateReadStruct(char* error_text) {
  return png_create_read_struct_2(PNG_LIBPNG_VER_STRING, error_text, _png_error_data,
                                  _png_warning_data, nullptr, PngAlloc, PngFree);
}

// Bounds on what a file can make libpng allocate before a row is decoded:
// images up to 65535 pixels each way, no chunk (nor decompressed text)
// above 8 MiB, at most 128 ancillary chunks kept. Text chunks are read (the
// "Time" and "Author" keys fill the attributes); the other ancillary chunks
// whose contents nothing here reads are skipped.
void SetReadLimits(png_structp png) {
  // Must run before any chunk is read, as limits set later would not cover the header. Larger
  // images fail inside libpng while IHDR is read, which also keeps height times seven interlace
  // passes well within an int in GetScanline.
  png_set_user_limits(png, 65535, 65535);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_set_chunk_cache_max(png, 128);
  // Each entry is five bytes, the four letters of the chunk name and a zero, and the count passed
  // below is in chunks, not bytes. Adding a name means raising that 4 as well.
  static const png_byte kUnused[] = {'h', 'I', 'S', 'T', 0, 's', 'P', 'L', 'T', 0,
                                     's', 'B', 'I', 'T', 0, 'e', 'X', 'I', 'f', 0};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnused, 4);
}

// ---------------------------------------------------------------------------
// Pull decoder.

class vx_png_progressive_decoder : public vxi_png_progressive_decoder {
 public:
  // The text buffer belongs to the module, which therefore has to outlive its decoders. All
  // decoders of one module share it, so a later failure overwrites the earlier message.
  explicit vx_png_progressive_decoder(char* error_text) : m_pErrorText(error_text) {
    memset(&m_BackgroundColor, 0, sizeof(m_BackgroundColor));
  }
  ~vx_png_progressive_decoder() override {
    // The image returned by GetEntireImage is freed here, so that pointer is valid no longer than
    // the decoder. The library goes before the reader because its read hook points at this object
    // and, through it, at the reader.
    VXC_Free(m_pImage);
    DestroyLibrary();
    if (m_bOwnsReader && m_pReader) delete m_pReader;
  }

  VX_BOOL Create(vxi_stream_reader* reader, VX_BOOL owns, vx_dib_attribute* attribute);

  VX_BOOL GetScanline(int pass, int line, VX_LPBYTE buffer) override;
  VX_LPBYTE GetEntireImage() override;
  // Stays -1 until a header has been read. The failure is reported through the error text as well
  // as the value.
  int GetNumberPasses() override {
    if (m_nPasses < 0) StoreError(m_pErrorText, "Get Pass Number Fail");
    return m_nPasses;
  }
  VX_DWORD GetWidth() override { return m_Width; }
  VX_DWORD GetHeight() override { return m_Height; }
  int GetChannels() override { return m_Channels; }
  int GetBitDepth() override { return m_BitDepth; }
  int GetRowBytes() override { return m_RowBytes; }
  int GetColorType() override { return m_ColorType; }
  // This setter and the ones below just record a wish. UpdatePngReadInfo turns the recorded values
  // into libpng calls, and because they stay in members it can repeat them on the fresh struct
  // after a restart. A value changed after that call has no effect on the rows until the call is
  // made again.
  void SetScreenGamma(double gamma) override {
    m_ScreenGamma = gamma;
    m_bScreenGammaSet = true;
  }
  void SetStrip_16_to_8() override { m_bStrip16 = true; }
  void SetScale_16_to_8() override { m_bScale16 = true; }
  void SetIgnoreFileBackground() override { m_bIgnoreFileBackground = true; }
  // Asks about the tRNS chunk, not about an alpha channel: an RGBA file without tRNS reports
  // false. Without a library state the answer is false too.
  VX_BOOL HasTransparency() override {
    return m_pPng && png_get_valid(m_pPng, m_pInfo, PNG_INFO_tRNS) != 0;
  }
  void SetStripAlpha() override { m_bStripAlpha = true; }
  void SetExpandGray_1_2_4_to_8() override { m_bExpandGray = true; }
  void SetPalette2Rgb() override { m_bPalette2Rgb = true; }
  void SetGray2Rgb() override { m_bGray2Rgb = true; }
  void SetRGB2BGR() override { m_bBgr = true; }
  void SetSwapAlpha() override { m_bSwapAlpha = true; }
  void SetSwap() override { m_bSwap = true; }
  void SetFiller(PNG_Filler_Type type, VX_DWORD value) override {
    m_bFiller = true;
    m_FillerType = type;
    m_FillerValue = value;
  }
  void SetTrans2Alpha() override { m_bTrans2Alpha = true; }
  void SetBackground(VX_DWORD color) override {
    m_bBackground = true;
    m_BackgroundColor.index = 0;
    m_BackgroundColor.blue = (png_uint_16)(color >> 24);
    m_BackgroundColor.green = (png_uint_16)((color >> 16) & 0xFF);
    m_BackgroundColor.red = (png_uint_16)((color >> 8) & 0xFF);
    m_BackgroundColor.gray = (png_uint_16)(color & 0xFF);
  }
  VX_BOOL UpdatePngReadInfo() override;
  VX_BOOL ReadImage(VX_LPBYTE buffer, int pitch) override;

  png_color_16 m_BackgroundColor;

 private:
  static void ReadHook(png_structp png, png_bytep data, png_size_t length);
  VX_BOOL InitDecode(vx_dib_attribute* attribute);
  void ReadHeaderFields();
  // Can be called in any state, including half built, where the struct exists but the info does
  // not. A null m_pPng afterwards tells the other methods that there is nothing to read from.
  void DestroyLibrary() {
    if (m_pPng) png_destroy_read_struct(&m_pPng, m_pInfo ? &m_pInfo : nullptr, nullptr);
    m_pPng = nullptr;
    m_pInfo = nullptr;
  }

  // These header fields describe the file after InitDecode and the transformed output after
  // UpdatePngReadInfo, so read them at the stage you need.
  VX_DWORD m_Width = 0;
  VX_DWORD m_Height = 0;
  int m_Channels = 0;
  int m_nPasses = -1;
  int m_ColorType = 0;
  int m_BitDepth = 0;
  int m_RowBytes = 0;
  VX_LPBYTE m_pImage = nullptr;
  png_bytepp m_pRows = nullptr;
  char* m_pErrorText;
  png_structp m_pPng = nullptr;
  png_infop m_pInfo = nullptr;
  // Number of rows already consumed, counted over all passes, thus also the index of the next row:
  // pass * height + line. -1 means the position is unknown and the next GetScanline has to begin
  // at the first row.
  int m_RowPos = -1;
  // Set once rows have been requested from the current library state. libpng cannot go back, so
  // with this set a return to the first row needs a new InitDecode.
  bool m_bStarted = false;
  // Progress within the PNG, counted from its signature. The reader is addressed by m_BaseOffset
  // plus this, so a restart just resets it to 8.
  VX_DWORD m_ReadOffset = 0;
  vxi_stream_reader* m_pReader = nullptr;
  VX_BOOL m_bOwnsReader = FALSE;
  VX_DWORD m_BaseOffset = 0;
  bool m_bScale16 = false, m_bIgnoreFileBackground = false;
  bool m_bStrip16 = false, m_bStripAlpha = false, m_bExpandGray = false, m_bGray2Rgb = false,
       m_bPalette2Rgb = false, m_bBgr = false, m_bSwapAlpha = false, m_bSwap = false,
       m_bTrans2Alpha = false, m_bFiller = false;
  PNG_Filler_Type m_FillerType = PNG_FILLER_AFTER_TYPE;
  VX_DWORD m_FillerValue = 0;
  bool m_bBackground = false;
  double m_ScreenGamma = 1.0;
  // Kept apart from the value because 1.0 is both the initial number and a gamma a caller may ask
  // for.
  bool m_bScreenGammaSet = false;
};

// Feeds libpng from an absolute position and does not depend on the reader's current one, which is
// what lets a restart read the same bytes again. A short read becomes a libpng error and jumps
// out.
void vx_png_progressive_decoder::ReadHook(png_structp png, png_bytep data, png_size_t length) {
  vx_png_progressive_decoder* d = static_cast<vx_png_progressive_decoder*>(png_get_io_ptr(png));
  // Summed in 64 bits because the reader takes int offsets: a start near the top of that range
  // plus the length must be compared with INT_MAX before it is narrowed.
  const uint64_t at = (uint64_t)d->m_BaseOffset + d->m_ReadOffset;
  if (length > (png_size_t)INT_MAX || at + length > (uint64_t)INT_MAX ||
      !d->m_pReader->ReadAt((int)at, data, (int)length))
    png_error(png, "Read Error, Not Enough Buffer");
  d->m_ReadOffset += (VX_DWORD)length;
}

// Can raise png_error, so callers need an armed setjmp. It runs twice per setup: once for the
// file's own layout and once after the transforms. An 8-bit palette image 100 pixels wide first
// gives 1 channel and 100 row bytes, then, with palette-to-RGB and no tRNS, 3 channels and 300.
void vx_png_progressive_decoder::ReadHeaderFields() {
  png_uint_32 width, height;
  int bit_depth, color_type;
  png_get_IHDR(m_pPng, m_pInfo, &width, &height, &bit_depth, &color_type, nullptr, nullptr,
               nullptr);
  m_Width = width;
  m_Height = height;
  m_BitDepth = bit_depth;
  m_ColorType = color_type;
  png_size_t row_bytes = png_get_rowbytes(m_pPng, m_pInfo);
  if (row_bytes > (png_size_t)INT_MAX) png_error(m_pPng, "Image Too Large");
  m_RowBytes = (int)row_bytes;
  m_Channels = png_get_channels(m_pPng, m_pInfo);
}

VX_BOOL vx_png_progressive_decoder::Create(vxi_stream_reader* reader, VX_BOOL owns,
                                           vx_dib_attribute* attribute) {
  if (!reader) return FALSE;
  // Ownership is recorded before anything can fail, so deleting the decoder after a failed Create
  // also deletes an owned reader.
  m_pReader = reader;
  m_bOwnsReader = owns;
  // The PNG may begin in the middle of a stream. With the reader at 100 the signature is bytes 100
  // to 107 and the first chunk starts at 108.
  const int start = reader->GetPos();
  m_BaseOffset = start > 0 ? (VX_DWORD)start : 0;
  VX_BYTE signature[8];
  if (!reader->ReadAt((int)m_BaseOffset, signature, 8)) {
    StoreError(m_pErrorText, "Read Error");
    return FALSE;
  }
  if (png_sig_cmp(signature, 0, 8)) {
    StoreError(m_pErrorText, "Not A PNG File");
    return FALSE;
  }
  return InitDecode(attribute);
}

// Builds a new library state and reads up to the first image data; used for the first open and for
// every restart. It sets no transforms, so a restart must follow it with UpdatePngReadInfo.
// Restarts pass a null attribute, since the caller's struct was filled at the first open.
VX_BOOL vx_png_progressive_decoder::InitDecode(vx_dib_attribute* attribute) {
  DestroyLibrary();
  m_pPng = CreateReadStruct(m_pErrorText);
  if (!m_pPng) return FALSE;
  m_pInfo = png_create_info_struct(m_pPng);
  if (!m_pInfo) {
    DestroyLibrary();
    return FALSE;
  }
  // From here on any error in the header lands in this branch. Dropping the state leaves m_pPng
  // null, which GetScanline takes as a request to build it again.
  if (setjmp(png_jmpbuf(m_pPng))) {
    DestroyLibrary();
    return FALSE;
  }
  // Create has already checked the 8 signature bytes. The offset and png_set_sig_bytes below must
  // agree, otherwise libpng would look for the signature among the chunks.
  m_ReadOffset = 8;
  SetReadLimits(m_pPng);
  png_set_read_fn(m_pPng, this, ReadHook);
  png_set_sig_bytes(m_pPng, 8);
  png_read_info(m_pPng, m_pInfo);
  FillAttribute(m_pPng, m_pInfo, attribute);
  ReadHeaderFields();
  // Gives 7 for an Adam7 image and 1 otherwise, and makes libpng expand each pass to full rows.
  // Callers therefore count height rows in every pass.
  m_nPasses = png_set_interlace_handling(m_pPng);
  m_bStarted = false;
  return TRUE;
}

// Applies the recorded settings to the library state; call it after the setters and before reading
// rows. It also re-arms the jump buffer, because the one set in InitDecode belongs to a frame that
// has returned.
VX_BOOL vx_png_progressive_decoder::UpdatePngReadInfo() {
  if (!m_pPng) return FALSE;
  if (setjmp(png_jmpbuf(m_pPng))) return FALSE;
  // Taken before any transform takes effect, so the conditions below test the file's format and
  // not the output's.
  const int type = png_get_color_type(m_pPng, m_pInfo);
  const int depth = png_get_bit_depth(m_pPng, m_pInfo);
  // Scaling wins when both are set. It rounds the 16-bit sample to 8 bits, while stripping drops
  // the low byte: 0x12FF becomes 0x13 in the first case and 0x12 in the second.
  if (m_bScale16)
    png_set_scale_16(m_pPng);
  else if (m_bStrip16)
    png_set_strip_16(m_pPng);
  if (m_bStripAlpha) png_set_strip_alpha(m_pPng);
  if (m_bExpandGray &&
      (type == PNG_COLOR_TYPE_GRAY || (type == PNG_COLOR_TYPE_GRAY_ALPHA && depth < 8)))
    png_set_expand_gray_1_2_4_to_8(m_pPng);
  if (m_bGray2Rgb) {
    // Expansion comes first because grey-to-RGB needs whole bytes. For a palette image of low
    // depth the same call also expands the indices to RGB.
    if (depth < 8) png_set_expand(m_pPng);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
      png_set_gray_to_rgb(m_pPng);
  }
  if (m_bPalette2Rgb && type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(m_pPng);
  if (m_bBgr) png_set_bgr(m_pPng);
  if (m_bSwapAlpha) png_set_swap_alpha(m_pPng);
  if (m_bSwap) png_set_swap(m_pPng);
  if (m_bTrans2Alpha && png_get_valid(m_pPng, m_pInfo, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(m_pPng);
  if (m_bFiller)
    png_set_filler(m_pPng, m_FillerValue,
                   m_FillerType == PNG_FILLER_BEFORE_TYPE ? PNG_FILLER_BEFORE : PNG_FILLER_AFTER);
  // Samples stay as stored unless the caller names its screen gamma.
  if (m_bScreenGammaSet) png_set_gamma(m_pPng, m_ScreenGamma, FileGamma(m_pPng, m_pInfo));
  png_color_16p file_background = nullptr;
  // A colour from the caller takes precedence over the file's bKGD. Its gamma is that of the
  // screen and it needs no expansion; the file's colour is in the file's gamma and format, hence
  // the 1 that asks libpng to expand it.
  if (m_bBackground) {
    png_set_background(m_pPng, &m_BackgroundColor, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  } else if (!m_bIgnoreFileBackground && png_get_bKGD(m_pPng, m_pInfo, &file_background)) {
    png_set_background(m_pPng, file_background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  }
  // Has to follow all the png_set calls: it fixes the transforms and recomputes the row size that
  // ReadHeaderFields picks up next.
  png_read_update_info(m_pPng, m_pInfo);
  ReadHeaderFields();
  return TRUE;
}

// Delivers one row of one pass. Going forward it reads and drops the rows in between; going
// backward it restarts the decoder and reads from the top, so descending access costs a full
// decode up to the row each time. On failure the position is cleared.
VX_BOOL vx_png_progressive_decoder::GetScanline(int pass, int line, VX_LPBYTE buffer) {
  if (!m_pPng) {
    // A failed restart left no library state: build it again.
    if (!InitDecode(nullptr) || !UpdatePngReadInfo()) {
      m_RowPos = -1;
      return FALSE;
    }
  }
  // Armed on every call, as the frame that set it last has returned. The argument checks below use
  // png_error to reach this branch with the message stored.
  if (setjmp(png_jmpbuf(m_pPng))) {
    m_RowPos = -1;
    return FALSE;
  }
  if (!buffer) png_error(m_pPng, "Input Buffer Should Not Null");
  if (pass < 0 || pass >= m_nPasses) png_error(m_pPng, "Error Input Pass Number");
  if (line < 0 || (VX_DWORD)line >= m_Height) png_error(m_pPng, "Error Input Line Number");
  const int index = pass * (int)m_Height + line;
  if (m_RowPos >= 1 && index == m_RowPos - 1)
    png_error(m_pPng, "The Same Scanline You Read Last Time");
  if (m_RowPos < 0 || index < m_RowPos) {
    if (m_bStarted) {
      if (!InitDecode(nullptr) || !UpdatePngReadInfo()) {
        m_RowPos = -1;
        return FALSE;
      }
      // InitDecode replaced the struct and its jump buffer, and the one armed in UpdatePngReadInfo
      // went with that function's frame. Without this second setjmp an error in the reads below
      // would jump into a dead frame.
      if (setjmp(png_jmpbuf(m_pPng))) {
        m_RowPos = -1;
        return FALSE;
      }
    }
    m_RowPos = 0;
    m_bStarted = true;
  }
  while (m_RowPos < index) {
    const int row_pass = m_RowPos / (int)m_Height;
    const int row_line = m_RowPos % (int)m_Height;
    png_read_row(m_pPng, row_pass < pass && row_line == line ? buffer : nullptr, nullptr);
    m_RowPos++;
  }
  png_read_row(m_pPng, buffer, nullptr);
  m_RowPos++;
  return TRUE;
}

// Decodes the image once and keeps it; later calls return the same pointer, which stays owned by
// the decoder. An error part way, including a truncated file, discards the partial image and gives
// null.
VX_LPBYTE vx_png_progressive_decoder::GetEntireImage() {
  if (m_pImage) return m_pImage;
  if (!m_pPng) return nullptr;
  // The row table lives in a member: locals changed after setjmp are lost
  // when the library jumps back.
  if (setjmp(png_jmpbuf(m_pPng))) {
    VXC_Free(m_pImage);
    m_pImage = nullptr;
    VXC_Free(m_pRows);
    m_pRows = nullptr;
    return nullptr;
  }
  // Rows were already taken from this state, so begin again. The jump buffer is armed once more
  // below for the new struct.
  if (m_bStarted) {
    if (!InitDecode(nullptr) || !UpdatePngReadInfo()) return nullptr;
    if (setjmp(png_jmpbuf(m_pPng))) {
      VXC_Free(m_pImage);
      m_pImage = nullptr;
      VXC_Free(m_pRows);
      m_pRows = nullptr;
      return nullptr;
    }
  }
  // Set after the restart, because InitDecode clears it, and before the first read, so that a
  // failure or a later GetScanline finds the state marked as used. The position of -1 then forces
  // that restart.
  m_bStarted = true;
  m_RowPos = -1;
  // Whole images are bounded like bitmaps (1 GiB).
  const uint64_t total = (uint64_t)m_Height * (uint64_t)m_RowBytes;
  if (total > ((uint64_t)1 << 30) || m_Height == 0) png_error(m_pPng, "Not Enough Memory");
  m_pImage = (VX_LPBYTE)VX_AllocMemory((size_t)total);
  m_pRows = (png_bytepp)VX_AllocMemoryArray(m_Height, sizeof(png_bytep));
  if (!m_pImage || !m_pRows) png_error(m_pPng, "Not Enough Memory");
  memset(m_pImage, 0, (size_t)total);
  // The offset is computed as size_t, since the image may be far larger than one row's int range
  // suggests.
  for (VX_DWORD y = 0; y < m_Height; y++) m_pRows[y] = m_pImage + (size_t)y * m_RowBytes;
  png_read_image(m_pPng, m_pRows);
  // Reads on to the end of the file's chunks, so damage behind the last row also fails the call.
  png_read_end(m_pPng, nullptr);
  VXC_Free(m_pRows);
  m_pRows = nullptr;
  return m_pImage;
}

// Decodes straight into the caller's memory, which must hold height * pitch bytes. It needs a
// state no rows were requested from and fails instead of restarting. After an error the buffer may
// hold part of the image.
VX_BOOL vx_png_progressive_decoder::ReadImage(VX_LPBYTE buffer, int pitch) {
  if (!m_pPng || m_bStarted || !buffer || pitch < m_RowBytes || m_Height == 0) {
    StoreError(m_pErrorText, "Read Image Fail");
    return FALSE;
  }
  m_bStarted = true;
  m_RowPos = -1;
  if (setjmp(png_jmpbuf(m_pPng))) {
    VXC_Free(m_pRows);
    m_pRows = nullptr;
    return FALSE;
  }
  m_pRows = (png_bytepp)VX_AllocMemoryArray(m_Height, sizeof(png_bytep));
  if (!m_pRows) png_error(m_pPng, "Not Enough Memory");
  // Rows are pitch bytes apart: 300 row bytes with a pitch of 304 put row 2 at 608, and the 4
  // bytes behind each row are not written.
  for (VX_DWORD y = 0; y < m_Height; y++) m_pRows[y] = buffer + (size_t)y * pitch;
  png_read_image(m_pPng, m_pRows);
  png_read_end(m_pPng, nullptr);
  VXC_Free(m_pRows);
  m_pRows = nullptr;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Encoder.

void _png_write_data(png_structp png, png_bytep data, png_size_t length) {
  vxi_stream_writer* writer = static_cast<vxi_stream_writer*>(png_get_io_ptr(png));
  if (length > (png_size_t)INT_MAX || !writer->Write(data, (int)length))
    png_error(png, "Write Error, Not Enough Buffer");
}

void _png_flush_data(png_structp png) {
  vxi_stream_writer* writer = static_cast<vxi_stream_writer*>(png_get_io_ptr(png));
  writer->Flush();
}

}  // namespace

vx_png_module::vx_png_module() { memset(m_szLastError, 0, sizeof(m_szLastError)); }

vxi_png_progressive_decoder* vx_png_module::CreateDecoder(vxi_stream_reader* reader,
                                                          VX_BOOL owns_reader,
                                                          vx_dib_attribute* attribute) {
  if (!reader) return nullptr;
  // The decoder takes the reader if owns_reader is set, and then deleting it after a failure
  // deletes the reader too. Without that flag the caller keeps the reader and must hold it open
  // for the decoder's life, as restarts read it again.
  vx_png_progressive_decoder* decoder = new vx_png_progressive_decoder(m_szLastError);
  if (!decoder->Create(reader, owns_reader, attribute)) {
    delete decoder;
    return nullptr;
  }
  return decoder;
}

vxi_png_progressive_decoder* vx_png_module::CreateDecoder(const char* path,
                                                          vx_dib_attribute* attribute) {
  vxi_stream_reader* reader = vxi_stream_reader::CreateFileStreamReader(path);
  if (!reader) {
    StoreError(m_szLastError, "File Open Failed!");
    return nullptr;
  }
  // TRUE hands the reader over, so no path here has to delete it.
  return CreateDecoder(reader, TRUE, attribute);
}

vxi_png_progressive_decoder* vx_png_module::CreateDecoder(const wchar_t* path,
                                                          vx_dib_attribute* attribute) {
  vxi_stream_reader* reader = vxi_stream_reader::CreateFileStreamReader(path);
  if (!reader) {
    StoreError(m_szLastError, "File Open Failed!");
    return nullptr;
  }
  return CreateDecoder(reader, TRUE, attribute);
}

vxi_png_progressive_decoder* vx_png_module::CreateDecoder(const VX_BYTE* data, VX_DWORD size,
                                                          vx_dib_attribute* attribute) {
  // Sizes beyond INT_MAX are refused because ReadHook addresses the reader with int offsets. No
  // message is stored in this case.
  if (!data || size == 0 || size > (VX_DWORD)INT_MAX) return nullptr;
  vxi_stream_reader* reader =
      vxi_stream_reader::CreateMemoryStreamReader(const_cast<VX_LPBYTE>(data), size, FALSE);
  if (!reader) return nullptr;
  return CreateDecoder(reader, TRUE, attribute);
}

namespace {

// Kept on the heap because local variables changed after setjmp are indeterminate once libpng
// jumps back. The pointer itself does not change after setjmp, so the cleanup can rely on it and
// on the null defaults of members not reached yet.
struct EncodeState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_colorp palette = nullptr;
  VX_LPBYTE rgb = nullptr;  // one colour row as R, G, B
};

struct RawRows {
  const VX_BYTE* rows;
  int pitch;
};

// The row getter for plain memory. _PngEncode refuses a pitch below the row size before it asks
// for a row, so the product is not negative here.
const VX_BYTE* _RawRow(const void* source, int line) {
  const RawRows* r = static_cast<const RawRows*>(source);
  return r->rows + (size_t)line * r->pitch;
}

// Blue, green, red pixels `step` bytes apart as packed red, green, blue;
// `out` has room for one byte more than the row. A pixel at a time as one
// 32-bit word where the byte order allows, the last one byte by byte as a
// word load would read past the row.
void BgrToRgb(const VX_BYTE* row, int step, int width, VX_BYTE* out) {
  int x = 0;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  for (; x + 1 < width; x++, row += step, out += 3) {
    // Worked example: bytes 10 20 30 xx (blue, green, red, next byte) load as 0xxx302010, swap to
    // 0x102030xx and shift to 0x00102030, which is stored as 30 20 10 00. The trailing zero falls
    // on the next pixel's first byte and is overwritten by it, so pixels must be written in
    // ascending order.
    uint32_t pixel;
    memcpy(&pixel, row, 4);
    pixel = __builtin_bswap32(pixel) >> 8;
    memcpy(out, &pixel, 4);
  }
#endif
  for (; x < width; x++, row += step, out += 3) {
    out[0] = row[2];
    out[1] = row[1];
    out[2] = row[0];
  }
}

// The encoder behind every entry point; rows come from `get_row`. `filters`
// is the row-filter mask (0: libpng's choice), `level` the deflate level
// (-1: zlib's default).
VX_BOOL _PngEncode(char* error_text, VX_RowGetter get_row, const void* source, int width,
                   int height, int pitch, int format, const VX_DWORD* palette,
                   vxi_stream_writer* writer, VX_BOOL owns_writer, VX_BOOL interlace,
                   const vx_dib_attribute* attribute, int filters, int level) {
  if (!writer) return FALSE;
  EncodeState* st = new (VX_AllocMemory(sizeof(EncodeState))) EncodeState;
  if (!st) {
    if (owns_writer) delete writer;
    return FALSE;
  }
  st->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error_text, _png_error_data,
                                    _png_warning_data);
  if (st->png) st->info = png_create_info_struct(st->png);
  // One cleanup serves both a failed setup and every later png_error; setjmp is reached just when
  // both structs exist. An owned writer is deleted here as it is on success, so the caller must
  // not touch it after the call.
  if (!st->png || !st->info || setjmp(png_jmpbuf(st->png))) {
    if (st->png) png_destroy_write_struct(&st->png, st->info ? &st->info : nullptr);
    VXC_Free(st->palette);
    VXC_Free(st->rgb);
    VXC_Free(st);
    if (owns_writer) delete writer;
    return FALSE;
  }
  png_set_write_fn(st->png, writer, _png_write_data, _png_flush_data);
  if (!source || width <= 0 || height <= 0) png_error(st->png, "Source DIB Format Error");
  // The low byte of the format is the bits per pixel: 0x220 gives 32, 0x108 gives 8. Depth is per
  // sample, so 32 / 4, 24 / 3 and 8 / 1 all give 8, and a 1-bit format gives 1.
  const int bpp = format & 0xFF;
  const int depth = bpp / (bpp == 32 ? 4 : (bpp > 8 ? 3 : 1));
  const bool indexed = (format == 0x001 || format == 0x008) && palette;
  int color_type;
  switch (format) {
    case 0x001:
    case 0x008:
      color_type = palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
      break;
    case 0x101:
    case 0x108:
      color_type = PNG_COLOR_TYPE_GRAY;
      break;
    case 0x018:
    case 0x020:
      color_type = PNG_COLOR_TYPE_RGB;
      break;
    case 0x220:
      color_type = PNG_COLOR_TYPE_RGB_ALPHA;
      break;
    default:
      // Does not return, so color_type is set on every path that goes on.
      png_error(st->png, "Source DIB Format Error");
  }
  if (height >= 0x20000000) png_error(st->png, "Image Too Large");
  // The smallest row is rounded up to whole bytes: 9 pixels at 1 bit need (9 + 7) / 8 = 2, and 10
  // at 24 bits need 30. The 64-bit product keeps a huge width from wrapping to a small value; a
  // negative pitch fails as well.
  if ((int64_t)pitch < ((int64_t)width * bpp + 7) / 8)
    png_error(st->png, "Source DIB Format Error");
  png_color_16 background;
  memset(&background, 0, sizeof background);
  background.red = background.green = background.blue = background.gray = 255;
  if (bpp == 1 && !palette) background.gray = 1;
  png_set_IHDR(st->png, st->info, width, height, depth, color_type,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    // The caller's palette must have this many entries, 2 or 256, since it carries no length of
    // its own.
    const int entries = bpp == 1 ? 2 : 256;
    st->palette = (png_colorp)VX_AllocMemoryArray(entries, sizeof(png_color));
    if (!st->palette) png_error(st->png, "Not Enough Memory");
    for (int i = 0; i < entries; i++) {
      // Entries hold red above green above blue with the top byte dropped: 0xFF336699 gives 0x33,
      // 0x66, 0x99.
      st->palette[i].red = (png_byte)(palette[i] >> 16);
      st->palette[i].green = (png_byte)(palette[i] >> 8);
      st->palette[i].blue = (png_byte)palette[i];
    }
    png_set_PLTE(st->png, st->info, st->palette, entries);
  }
  png_set_bKGD(st->png, st->info, &background);
  if (attribute) {
    png_set_pHYs(st->png, st->info, attribute->m_nXDPI, attribute->m_nYDPI,
                 attribute->m_wDPIUnit == 3 ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    // m_strTime may use all its 20 bytes without a terminator, so it is copied into a longer array
    // and ended there before strlen runs on it.
    char time_text[21];
    memcpy(time_text, attribute->m_strTime, 20);
    time_text[20] = 0;
    png_text texts[2];
    memset(texts, 0, sizeof texts);
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Time");
    texts[0].text = time_text;
    texts[0].text_length = strlen(time_text);
    texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[1].key = const_cast<char*>("Author");
    texts[1].text = const_cast<char*>(attribute->m_strAuthor.c_str());
    texts[1].text_length = attribute->m_strAuthor.GetLength();
    // libpng makes its own copies of the texts, so time_text may go out of scope before they are
    // written.
    png_set_text(st->png, st->info, texts, 2);
  }
  if (filters) png_set_filter(st->png, PNG_FILTER_TYPE_BASE, filters);
  // Any level outside 0 to 9 leaves the library's default in place.
  if (level >= 0 && level <= 9) png_set_compression_level(st->png, level);
  // Filter, level and all chunks set above must be in place by now; the transforms chosen below
  // concern the rows that follow.
  png_write_info(st->png, st->info);
  // Colour rows are turned into R, G, B here in one pass; libpng's own
  // filler and BGR transforms take two passes and cost more.
  const bool colour = color_type == PNG_COLOR_TYPE_RGB;
  if (colour) {
    // The extra byte is the room BgrToRgb asks for behind the row.
    st->rgb = (VX_LPBYTE)VX_AllocMemory((size_t)width * 3 + 1);
    if (!st->rgb) png_error(st->png, "Not Enough Memory");
  } else {
    // Matters for the 32-bit alpha format, whose rows start with blue; grey and indexed rows pass
    // unchanged.
    png_set_bgr(st->png);
  }
  // 0x020 has a fourth byte per pixel that is skipped and does not reach the file.
  const int step = format == 0x020 ? 4 : 3;
  const int passes = png_set_interlace_handling(st->png);
  // An interlaced image takes 7 passes and libpng picks the pixels of each from full rows. get_row
  // is thus called up to seven times per line and must return the same content each time.
  for (int pass = 0; pass < passes; pass++) {
    for (int y = 0; y < height; y++) {
      const VX_BYTE* row = get_row(source, y);
      if (!row) png_error(st->png, "Source DIB Format Error");
      if (colour) {
        BgrToRgb(row, step, width, st->rgb);
        row = st->rgb;
      }
      png_write_row(st->png, const_cast<png_bytep>(row));
    }
  }
  png_write_end(st->png, st->info);
  png_destroy_write_struct(&st->png, &st->info);
  VXC_Free(st->palette);
  VXC_Free(st->rgb);
  VXC_Free(st);
  if (owns_writer) delete writer;
  return TRUE;
}

}  // namespace

VX_BOOL vx_png_module::EncodeRows(const VX_BYTE* rows, int width, int height, int pitch, int format,
                                  const VX_DWORD* palette, vxi_stream_writer* writer,
                                  VX_BOOL owns_writer, VX_BOOL interlace,
                                  const vx_dib_attribute* attribute) {
  // Lives on this stack frame, which lasts as long as the encoding. Null rows are passed on as a
  // null source, so _PngEncode reports the format error and still disposes of an owned writer.
  RawRows raw = {rows, pitch};
  return _PngEncode(m_szLastError, _RawRow, rows ? &raw : nullptr, width, height, pitch, format,
                    palette, writer, owns_writer, interlace, attribute, m_EncodeFilters,
                    m_EncodeLevel);
}

VX_BOOL vx_png_module::Encode(const vx_row_source& bitmap, vxi_stream_writer* writer,
                              VX_BOOL interlace, VX_BOOL owns_writer,
                              const vx_dib_attribute* attribute) {
  // Keeps the ownership rule of _PngEncode on this early exit: an owned writer is gone after the
  // call whatever the result.
  if (!bitmap.GetRow) {
    if (owns_writer) delete writer;
    return FALSE;
  }
  return _PngEncode(m_szLastError, bitmap.GetRow, bitmap.pSource, bitmap.width, bitmap.height,
                    bitmap.pitch, bitmap.format, bitmap.palette, writer, owns_writer, interlace,
                    attribute, m_EncodeFilters, m_EncodeLevel);
}

VX_BOOL vx_png_module::Encode(const vx_row_source& bitmap, const char* path, VX_BOOL interlace,
                              const vx_dib_attribute* attribute) {
  vxi_stream_writer* writer = vxi_stream_writer::CreateFileStreamWriter(path);
  if (!writer) {
    StoreError(m_szLastError, "File Open Failed!");
    return FALSE;
  }
  // TRUE makes the encoder delete the file writer on success and on failure.
  return Encode(bitmap, writer, interlace, TRUE, attribute);
}

VX_BOOL vx_png_module::Encode(const vx_row_source& bitmap, const wchar_t* path, VX_BOOL interlace,
                              const vx_dib_attribute* attribute) {
  vxi_stream_writer* writer = vxi_stream_writer::CreateFileStreamWriter(path);
  if (!writer) {
    StoreError(m_szLastError, "File Open Failed!");
    return FALSE;
  }
  return Encode(bitmap, writer, interlace, TRUE, attribute);
}

VX_BOOL vx_png_module::Encode(const vx_row_source& bitmap, VX_LPBYTE& dest_buf, VX_DWORD& dest_size,
                              VX_BOOL interlace, const vx_dib_attribute* attribute) {
  // Cleared first, so a failed encode leaves null and 0 and not the caller's old values.
  dest_buf = nullptr;
  dest_size = 0;
  vxi_stream_writer* writer = vxi_stream_writer::CreateMemoryStreamWriter();
  if (!writer) return FALSE;
  // Passes FALSE for ownership, because the writer is still needed for its size and buffer after
  // the encode; it is deleted below on both outcomes.
  VX_BOOL ok = Encode(bitmap, writer, interlace, FALSE, attribute);
  if (ok) {
    dest_size = (VX_DWORD)writer->GetSize();
    dest_buf = writer->DetachBuffer();
    ok = dest_buf != nullptr;
  }
  delete writer;
  return ok;
}

VX_BOOL vx_png_module::EncodeRows(const VX_BYTE* rows, int width, int height, int pitch, int format,
                                  const VX_DWORD* palette, VX_LPBYTE& dest_buf, VX_DWORD& dest_size,
                                  VX_BOOL interlace, const vx_dib_attribute* attribute) {
  dest_buf = nullptr;
  dest_size = 0;
  vxi_stream_writer* writer = vxi_stream_writer::CreateMemoryStreamWriter();
  if (!writer) return FALSE;
  VX_BOOL ok =
      EncodeRows(rows, width, height, pitch, format, palette, writer, FALSE, interlace, attribute);
  if (ok) {
    // The size is taken before the buffer is detached from the writer.
    dest_size = (VX_DWORD)writer->GetSize();
    dest_buf = writer->DetachBuffer();
    ok = dest_buf != nullptr;
  }
  delete writer;
  return ok;
}

// ---------------------------------------------------------------------------
// Push-fed decoding.

struct vx_png_context {
  png_structp png;
  png_infop info;
  // Gives the libpng callbacks access to the module's function pointers; the module must outlive
  // the context. The client pointer below is handed back to those functions as it came.
  vx_png_module* module;
  void* client;
};

namespace {

// libpng calls this from within Input once the header chunks are complete. It reduces samples to 8
// bits, lets the client choose an output colour type and sets the matching transforms. Errors
// raised here jump back to Input.
void _png_get_header_func(png_structp png, png_infop info) {
  vx_png_context* ctx = static_cast<vx_png_context*>(png_get_progressive_ptr(png));
  vx_png_module* module = ctx->module;
  png_uint_32 width, height;
  int depth, color_type;
  png_get_IHDR(png, info, &width, &height, &depth, &color_type, nullptr, nullptr, nullptr);
  if (depth > 8) png_set_strip_16(png);
  if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  const int passes = png_set_interlace_handling(png);
  // In and out for the callback: it starts as the file's colour type and may be changed to the
  // wanted one. The 8 passed as depth is what the depth transforms above deliver, not what the
  // file stores.
  int asked = color_type;
  double gamma = 1.0;
  // A missing callback counts as a refusal. A client that returns false stops decoding after the
  // header, and Input recognises that case by this exact message, so the two strings must stay
  // equal.
  if (!module->m_ReadHeaderFunc ||
      !module->m_ReadHeaderFunc(ctx->client, (int)width, (int)height, 8, passes, &asked, &gamma))
    png_error(png, "Read Header Callback Error");
  // 1.0 is "not set": samples stay as stored.
  if (gamma != 1.0 && gamma > 0) png_set_gamma(png, gamma, FileGamma(png, info));
  // The palette type includes the colour bit, so a palette file counts as colour here, matching
  // its expansion to RGB above.
  const bool file_colour = color_type & PNG_COLOR_MASK_COLOR;
  const bool file_alpha = color_type & PNG_COLOR_MASK_ALPHA;
  switch (asked) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      // Weights for red and green; libpng gives blue the rest, 1 - 0.299 - 0.587 = 0.114. The
      // chosen action converts coloured pixels without an error or a warning.
      if (file_colour) png_set_rgb_to_gray(png, PNG_ERROR_ACTION_NONE, 0.299, 0.587);
      break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
      if (!file_colour) png_set_gray_to_rgb(png);
      // Colour output is blue, green, red, also when it was made from a grey file.
      png_set_bgr(png);
      break;
    case PNG_COLOR_TYPE_PALETTE:
      if (color_type != PNG_COLOR_TYPE_PALETTE) png_error(png, "Not Support Output Palette Now");
      // Indices were already expanded above, so even this choice delivers colour pixels in blue,
      // green, red order.
      png_set_bgr(png);
      break;
    default:
      break;
  }
  // The palette type has no alpha bit, so it is handled like RGB here. An RGB file asked for as
  // RGBA gets 0xFF behind each pixel, giving B, G, R, 255.
  if (!(asked & PNG_COLOR_MASK_ALPHA))
    png_set_strip_alpha(png);
  else if (!file_alpha)
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
}

// Runs for each row of each pass. The client supplies the buffer and is told when the row is done.
void _png_get_row_func(png_structp png, png_bytep new_row, png_uint_32 row_num, int pass) {
  vx_png_context* ctx = static_cast<vx_png_context*>(png_get_progressive_ptr(png));
  vx_png_module* module = ctx->module;
  VX_LPBYTE buffer = nullptr;
  if (!module->m_AskScanlineBufFunc ||
      !module->m_AskScanlineBufFunc(ctx->client, (int)row_num, buffer))
    png_error(png, "Ask Scanline buffer Callback Error");
  // Merges just the pixels of this pass into the buffer, so for an interlaced image the client
  // must return the same row content it was left with in the former pass. A null buffer skips the
  // row's pixels, but the completion callback still runs.
  if (buffer) png_progressive_combine_row(png, buffer, new_row);
  if (module->m_FillScanlineBufCompletedFunc)
    module->m_FillScanlineBufCompletedFunc(ctx->client, pass, (int)row_num);
}

void _png_get_end_func(png_structp, png_infop) {}

}  // namespace

// Creates a context that the caller feeds through Input and releases with Finish. The jump buffer
// armed here covers the setup alone; Input arms its own.
vx_png_context* vx_png_module::Start(void* client) {
  vx_png_context* ctx = (vx_png_context*)VXC_Alloc(sizeof(vx_png_context));
  if (!ctx) return nullptr;
  ctx->module = this;
  ctx->client = client;
  ctx->info = nullptr;
  ctx->png = CreateReadStruct(m_szLastError);
  if (ctx->png) ctx->info = png_create_info_struct(ctx->png);
  if (!ctx->png || !ctx->info || setjmp(png_jmpbuf(ctx->png))) {
    if (ctx->png) png_destroy_read_struct(&ctx->png, ctx->info ? &ctx->info : nullptr, nullptr);
    VXC_Free(ctx);
    return nullptr;
  }
  SetReadLimits(ctx->png);
  png_set_progressive_read_fn(ctx->png, ctx, _png_get_header_func, _png_get_row_func,
                              _png_get_end_func);
  return ctx;
}

// Needed after a failed Input as well, as that leaves the context allocated. A null context is
// ignored.
void vx_png_module::Finish(vx_png_context* ctx) {
  if (!ctx) return;
  png_destroy_read_struct(&ctx->png, &ctx->info, nullptr);
  VXC_Free(ctx);
}

// Takes the file in pieces of any size and in order; the header and row callbacks run inside this
// call. ctx must come from Start. After a failure do not feed it further data.
VX_BOOL vx_png_module::Input(vx_png_context* ctx, const VX_BYTE* data, VX_DWORD size,
                             vx_dib_attribute* attribute) {
  if (setjmp(png_jmpbuf(ctx->png))) {
    // When the client stopped at the header, the chunks read so far are intact and give the
    // attributes. This is how a caller gets resolution, time and author without decoding rows; on
    // any other error the attribute is left alone.
    if (attribute && strcmp(m_szLastError, "Read Header Callback Error") == 0)
      FillAttribute(ctx->png, ctx->info, attribute);
    return FALSE;
  }
  png_process_data(ctx->png, ctx->info, const_cast<png_bytep>(data), size);
  return TRUE;
}

// JPEG glue over libjpeg. Every library call that can fail runs under a
// recovery point: the fatal-error hook jumps back to it and the operation
// reports failure. Library messages are not printed.
#include "vx/vx_jpeg.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <utility>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "vx_codec_img_mem.h"
#include "vx_jpeg_attr.h"

namespace {

// pub must stay the first member: libjpeg only knows a jpeg_error_mgr pointer, and the fatal hook
// casts that pointer back to this type to reach jmp.
struct vx_jpeg_error {
  jpeg_error_mgr pub;
  jmp_buf* jmp;
};

void _error_fatal(j_common_ptr cinfo) {
  vx_jpeg_error* err = reinterpret_cast<vx_jpeg_error*>(cinfo->err);
  // libjpeg requires that error_exit does not return, so control leaves by longjmp. The function
  // that called setjmp must still be running, which is why a method sets its own recovery point
  // before calling the library instead of relying on one set by an earlier call.
  longjmp(*err->jmp, -1);
}
void _error_output(j_common_ptr) {}
// This replaces the default hook that counts warnings, so corrupt-data warnings neither stop a
// decode nor show up in num_warnings.
void _error_emit(j_common_ptr, int) {}

void InstallErrorHooks(vx_jpeg_error* err, jmp_buf* jmp) {
  // jpeg_std_error fills the whole table, so the overrides have to come after it.
  jpeg_std_error(&err->pub);
  err->pub.error_exit = _error_fatal;
  err->pub.output_message = _error_output;
  err->pub.emit_message = _error_emit;
  err->jmp = jmp;
}

// Source over one buffer holding all the data.
struct vx_jpeg_source {
  // First member for the same reason as in vx_jpeg_error: the callbacks cast cinfo->src back to
  // vx_jpeg_source.
  jpeg_source_mgr pub;
  const JOCTET* data;
  size_t size;
  bool fake_eoi;  // the end-of-image marker below is being read
};

const JOCTET kEndOfImage[2] = {0xFF, 0xD9};

void _src_do_nothing(j_decompress_ptr) {}

// The data are all there: when the library wants more, the data were cut
// short, and an end-of-image marker ends the image where it stops (the
// missing part decodes grey). The caller's buffer is never written.
boolean _src_fill_buffer(j_decompress_ptr cinfo) {
  vx_jpeg_source* src = reinterpret_cast<vx_jpeg_source*>(cinfo->src);
  src->pub.next_input_byte = kEndOfImage;
  src->pub.bytes_in_buffer = 2;
  // From here on bytes_in_buffer counts bytes of kEndOfImage and no longer bytes of the caller's
  // data. GetSrcOffset checks this flag before using that count.
  src->fake_eoi = true;
  return TRUE;
}

// Skips a segment the library does not want. Unlike a read past the end, which gets a made-up end
// marker, a skip past the end is a fatal error.
void _src_skip_data(j_decompress_ptr cinfo, long num) {
  if (num <= 0) return;
  if ((size_t)num > cinfo->src->bytes_in_buffer) {
    cinfo->err->msg_code = JERR_INPUT_EOF;
    // error_exit jumps away, so the subtraction below never runs with num larger than
    // bytes_in_buffer and the unsigned count cannot wrap.
    cinfo->err->error_exit((j_common_ptr)cinfo);
  }
  cinfo->src->next_input_byte += num;
  cinfo->src->bytes_in_buffer -= num;
}

// FALSE means "suspend" to libjpeg, so no search for the next restart marker is made. The scanline
// read then returns no line, and the callers report that as a failure.
boolean _src_resync(j_decompress_ptr, int) { return FALSE; }

void InstallSource(vx_jpeg_source* src, const VX_BYTE* data, size_t size) {
  src->pub.init_source = _src_do_nothing;
  src->pub.term_source = _src_do_nothing;
  src->pub.fill_input_buffer = _src_fill_buffer;
  src->pub.skip_input_data = _src_skip_data;
  src->pub.resync_to_restart = _src_resync;
  src->pub.next_input_byte = data;
  src->pub.bytes_in_buffer = size;
  src->data = data;
  src->size = size;
  src->fake_eoi = false;
}

// The data begin at the first start-of-image marker; without one the whole
// buffer is used.
void SkipToSOI(const VX_BYTE*& data, VX_DWORD& size) {
  // Testing i + 1 < size keeps data[i + 1] in range and also covers sizes 0 and 1. With bytes 00
  // FF D8 and size 10, the match at i = 1 moves data on by one and leaves size 9.
  for (VX_DWORD i = 0; i + 1 < size; i++) {
    if (data[i] == 0xFF && data[i + 1] == 0xD8) {
      data += i;
      size -= i;
      return;
    }
  }
}

}  // namespace

// Everything one decompression needs, in a single heap block. cinfo points at jerr and src, and
// jerr points at jmp, so the block must not be copied or moved once it is set up. Living on the
// heap also keeps its contents valid after a longjmp.
struct vx_jpeg_decode_state {
  jpeg_decompress_struct cinfo;
  vx_jpeg_error jerr;
  vx_jpeg_source src;
  jmp_buf jmp;
};

// ---------------------------------------------------------------------------
// Line decoder.

vx_jpeg_decoder::vx_jpeg_decoder() {}

vx_jpeg_decoder::~vx_jpeg_decoder() {
  DestroyState();
  VXC_Free(m_pScanlineBuf);
}

// Can be called in any state, including half-built ones. m_bInited tells whether the library
// object exists and has to be destroyed before its memory is freed.
void vx_jpeg_decoder::DestroyState() {
  if (m_pState) {
    if (m_bInited) jpeg_destroy_decompress(&m_pState->cinfo);
    VXC_Free(m_pState);
    m_pState = nullptr;
  }
  m_bInited = FALSE;
  m_bStarted = FALSE;
}

// Builds a fresh decompressor and reads the header from the start of m_SrcBuf. Create uses it once
// and v_Rewind again for each restart, so the caller's data must outlive the decoder. On failure
// no state is left behind.
bool vx_jpeg_decoder::InitDecode() {
  DestroyState();
  m_pState = (vx_jpeg_decode_state*)VXC_Alloc(sizeof(vx_jpeg_decode_state));
  if (!m_pState) return false;
  memset(m_pState, 0, sizeof(*m_pState));
  vx_jpeg_decode_state* st = m_pState;
  InstallErrorHooks(&st->jerr, &st->jmp);
  st->cinfo.err = &st->jerr.pub;
  // Set before the library object is created. If creation itself fails, m_bInited is still FALSE
  // and DestroyState only frees the block.
  if (setjmp(st->jmp)) {
    DestroyState();
    return false;
  }
  jpeg_create_decompress(&st->cinfo);
  m_bInited = TRUE;
  InstallSource(&st->src, m_SrcBuf, m_SrcSize);
  // jpeg_create_decompress clears cinfo except for a few fields such as err, so the source can
  // only be attached after it.
  st->cinfo.src = &st->src.pub;
  if (jpeg_read_header(&st->cinfo, TRUE) != JPEG_HEADER_OK) {
    DestroyState();
    return false;
  }
  // Making the output space equal to the stored one turns conversion off, so the three components
  // come out as they are in the file.
  if (st->cinfo.num_components == 3 && !m_bColorTransform)
    st->cinfo.out_color_space = st->cinfo.jpeg_color_space;
#ifdef JCS_EXTENSIONS
  // The new cinfo has lost the choice made in SetOutputBGR, so it is applied again on each
  // rebuild.
  if (m_bOutputBGR) st->cinfo.out_color_space = JCS_EXT_BGR;
#endif
  m_OrigWidth = m_OutputWidth = (int)st->cinfo.image_width;
  m_OrigHeight = m_OutputHeight = (int)st->cinfo.image_height;
  return true;
}

// Opens the image and allocates the line buffer, but does not start decoding; v_Rewind does that.
// The image may have more components or a greater width than the caller asked for, but not fewer
// or less.
VX_BOOL vx_jpeg_decoder::Create(const VX_BYTE* src, VX_DWORD src_size, int width, int height,
                                int components, VX_BOOL color_transform) {
  if (!src || src_size == 0) return FALSE;
  SkipToSOI(src, src_size);
  m_SrcBuf = src;
  m_SrcSize = src_size;
  m_bColorTransform = color_transform;
  if (!InitDecode()) return FALSE;
  const int image_comps = m_pState->cinfo.num_components;
  if (image_comps < components || m_OrigWidth < width) return FALSE;
  // Rows beyond this size cannot be addressed by the int pitch.
  if ((int64_t)image_comps * m_OrigWidth > 0x7FFFFFF0) return FALSE;
  // Rows are padded to a multiple of 4 bytes: 3 components at width 5 give 15 bytes, and (15 + 3)
  // / 4 * 4 = 16. The buffer is sized for the unscaled width, so lines of a downscaled decode fit
  // in it as well.
  m_Pitch = (image_comps * m_OrigWidth + 3) / 4 * 4;
  m_pScanlineBuf = (VX_LPBYTE)VXC_Alloc(m_Pitch);
  if (!m_pScanlineBuf) return FALSE;
  m_nComps = image_comps;
  m_bpc = 8;
  m_bColorTransformed = FALSE;
  m_bStarted = FALSE;
  return TRUE;
}

// Picks the largest of the factors 1, 2, 4 and 8 that keeps the output at least as large as the
// requested size. For 1000x800 scaled to 300x150 the ratios are 3 and 5; the smaller one, 3, gives
// factor 2 and an output of 500x400. The library only learns of the factor in v_Rewind.
void vx_jpeg_decoder::v_DownScale(int dest_width, int dest_height) {
  if (dest_width <= 0 || dest_height <= 0) return;  // no size to scale to
  const int ratio_w = m_OrigWidth / dest_width;
  const int ratio_h = m_OrigHeight / dest_height;
  const int ratio = ratio_w < ratio_h ? ratio_w : ratio_h;
  int factor = 1;
  if (ratio >= 8)
    factor = 8;
  else if (ratio >= 4)
    factor = 4;
  else if (ratio >= 2)
    factor = 2;
  if (factor == m_DownScale) return;
  m_DownScale = factor;
  // Rounds up, as libjpeg does: width 1001 with factor 2 gives 501. v_Rewind repeats this formula
  // and compares the result with the library's own size.
  m_OutputWidth = (m_OrigWidth + factor - 1) / factor;
  m_OutputHeight = (m_OrigHeight + factor - 1) / factor;
  m_Pitch = (m_OutputWidth * m_nComps + 3) / 4 * 4;
  m_NextLine = -1;
}

// Starts decoding at the first line. A running decompression cannot be wound back, so it is thrown
// away and rebuilt from the header; the state left by Create is used directly the first time.
VX_BOOL vx_jpeg_decoder::v_Rewind() {
  if (m_bStarted || !m_bInited) {
    if (!InitDecode()) return FALSE;
  }
  vx_jpeg_decode_state* st = m_pState;
  // The recovery point set in InitDecode died when that function returned, so a new one is needed
  // here.
  if (setjmp(st->jmp)) {
    DestroyState();
    return FALSE;
  }
  st->cinfo.scale_num = 1;
  st->cinfo.scale_denom = m_DownScale;
  // InitDecode resets the output size to the full image size, so the scaled size is worked out
  // again.
  m_OutputWidth = (m_OrigWidth + m_DownScale - 1) / m_DownScale;
  m_OutputHeight = (m_OrigHeight + m_DownScale - 1) / m_DownScale;
  if (!jpeg_start_decompress(&st->cinfo)) {
    DestroyState();
    return FALSE;
  }
  // The library's own output geometry must fit the line buffer.
  if ((int)st->cinfo.output_width != m_OutputWidth || st->cinfo.output_components != m_nComps) {
    // Dropping the state clears m_bInited and m_bStarted, so v_GetNextLine returns null and a
    // later rewind builds everything anew.
    DestroyState();
    return FALSE;
  }
  m_bStarted = TRUE;
  return TRUE;
}

// Decodes one line into the shared line buffer. The result belongs to the decoder and is
// overwritten by the next call. Null means not started, an error, or no more lines.
VX_BYTE* vx_jpeg_decoder::v_GetNextLine() {
  if (!m_bStarted || !m_pState) return nullptr;
  vx_jpeg_decode_state* st = m_pState;
  if (setjmp(st->jmp)) return nullptr;
  JSAMPROW row = m_pScanlineBuf;
  if (jpeg_read_scanlines(&st->cinfo, &row, 1) != 1) return nullptr;
  return m_pScanlineBuf;
}

VX_BOOL vx_jpeg_decoder::SetOutputBGR() {
#ifdef JCS_EXTENSIONS
  if (m_bOutputBGR) return TRUE;
  // The output format is fixed once decompression starts, so the switch has to come between Create
  // and the first v_Rewind.
  if (!m_pState || !m_bInited || m_bStarted || !m_bColorTransform) return FALSE;
  jpeg_decompress_struct* cinfo = &m_pState->cinfo;
  // Only a three-component image that would come out as RGB can be switched. An unconverted or
  // unknown colour space is left alone.
  if (cinfo->num_components != 3 || cinfo->out_color_space != JCS_RGB) return FALSE;
  cinfo->out_color_space = JCS_EXT_BGR;
  m_bOutputBGR = TRUE;
  return TRUE;
#else
  return FALSE;
#endif
}

// Goes by the header alone: four components together with an Adobe marker, whose writers by
// convention store CMYK inverted. Pixel values are not looked at.
VX_BOOL vx_jpeg_decoder::IsAdobeInverted() const {
  return m_pState && m_bInited && m_nComps == 4 && m_pState->cinfo.saw_Adobe_marker;
}

// Returns how far the library has read, counted from the start-of-image marker that Create moved
// to. With 1000 bytes and 40 still unread the result is 960; once the data ran out it is the full
// size.
VX_DWORD vx_jpeg_decoder::GetSrcOffset() {
  if (!m_pState) return 0;
  if (m_pState->src.fake_eoi) return m_SrcSize;
  return (VX_DWORD)(m_SrcSize - m_pState->src.pub.bytes_in_buffer);
}

// ---------------------------------------------------------------------------
// Module: line decoder and header reading.

vx_jpeg_decoder* vx_jpeg_module::CreateDecoder(const VX_BYTE* src, VX_DWORD src_size, int width,
                                               int height, int components,
                                               VX_BOOL color_transform) {
  if (!src || src_size == 0) return nullptr;
  vx_jpeg_decoder* decoder = new vx_jpeg_decoder;
  if (!decoder->Create(src, src_size, width, height, components, color_transform)) {
    delete decoder;
    return nullptr;
  }
  return decoder;
}

namespace {

// Joins the ICC profile pieces of the kept APP2 segments; null when they
// are not a complete, consistent set.
VX_LPBYTE CollectIccProfile(jpeg_decompress_struct* cinfo, VX_DWORD* out_size) {
  const jpeg_saved_marker_ptr kNone = nullptr;
  // Piece numbers are one byte and start at 1, so 256 slots cover each possible value and slot 0
  // stays empty.
  jpeg_saved_marker_ptr pieces[256] = {kNone};
  int count = 0, found = 0;
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    // More than 13 bytes are required because the piece number and the total are read from bytes
    // 12 and 13.
    if (m->marker != JPEG_APP0 + 2 || m->data_length <= 13 ||
        memcmp(m->data, "ICC_PROFILE\0", 12) != 0)
      continue;
    const int seq = m->data[12], total = m->data[13];
    if (found == 0) count = total;
    // The first piece sets the total and the others must agree. Numbers outside 1 to count and
    // repeated numbers are refused, so found == count later proves that no piece is missing,
    // whatever order they came in.
    if (total != count || seq == 0 || seq > count || pieces[seq]) return nullptr;
    pieces[seq] = m;
    found++;
  }
  if (count == 0 || found != count) return nullptr;
  size_t size = 0;
  for (int i = 1; i <= count; i++) size += pieces[i]->data_length - 14;
  // The buffer passes to the caller of LoadInfo, who has to free it.
  VX_LPBYTE buf = (VX_LPBYTE)VXC_Alloc(size);
  if (!buf) return nullptr;
  size_t at = 0;
  for (int i = 1; i <= count; i++) {
    memcpy(buf + at, pieces[i]->data + 14, pieces[i]->data_length - 14);
    at += pieces[i]->data_length - 14;
  }
  *out_size = (VX_DWORD)size;
  return buf;
}

}  // namespace

// Reads the header with a temporary decompressor and decodes no pixels. If the header cannot be
// read, the size and format outputs keep their old values. A missing or inconsistent ICC profile
// does not fail the call; it just leaves *icc_buf null.
VX_BOOL vx_jpeg_module::LoadInfo(const VX_BYTE* src, VX_DWORD src_size, int& width, int& height,
                                 int& components, int& bits_per_component, VX_BOOL& color_transform,
                                 VX_LPBYTE* icc_buf, VX_DWORD* icc_size,
                                 vx_dib_attribute* attribute) {
  if (icc_buf) *icc_buf = nullptr;
  if (icc_size) *icc_size = 0;
  if (!src || src_size == 0) return FALSE;
  SkipToSOI(src, src_size);
  vx_jpeg_decode_state* st = (vx_jpeg_decode_state*)VXC_Alloc(sizeof(vx_jpeg_decode_state));
  if (!st) return FALSE;
  memset(st, 0, sizeof(*st));
  InstallErrorHooks(&st->jerr, &st->jmp);
  st->cinfo.err = &st->jerr.pub;
  // Filled before setjmp so no argument is live across a longjmp.
  InstallSource(&st->src, src, src_size);
  if (setjmp(st->jmp)) {
    // The block was zeroed, and libjpeg's destroy call does nothing without a memory manager, so
    // this also works when creation failed early.
    jpeg_destroy_decompress(&st->cinfo);
    VXC_Free(st);
    return FALSE;
  }
  jpeg_create_decompress(&st->cinfo);
  st->cinfo.src = &st->src.pub;
  // Segments are kept only if asked for before the header is read. APP1 and APP3 feed
  // _JpegFillSegments.
  jpeg_save_markers(&st->cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&st->cinfo, JPEG_APP0 + 3, 0xFFFF);
  const bool want_icc = icc_buf && icc_size;
  if (want_icc) jpeg_save_markers(&st->cinfo, JPEG_APP0 + 2, 0xFFFF);
  if (jpeg_read_header(&st->cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&st->cinfo);
    VXC_Free(st);
    return FALSE;
  }
  width = (int)st->cinfo.image_width;
  height = (int)st->cinfo.image_height;
  components = st->cinfo.num_components;
  bits_per_component = st->cinfo.data_precision;
  color_transform =
      st->cinfo.jpeg_color_space == JCS_YCbCr || st->cinfo.jpeg_color_space == JCS_YCCK;
  if (attribute) {
    _JpegFillDensity(attribute, st->cinfo.X_density, st->cinfo.Y_density, st->cinfo.density_unit);
    _JpegFillSegments(attribute, st->cinfo.marker_list);
  }
  // The kept segments belong to cinfo, so the profile must be copied out before the destroy call
  // below.
  if (want_icc) *icc_buf = CollectIccProfile(&st->cinfo, icc_size);
  jpeg_destroy_decompress(&st->cinfo);
  VXC_Free(st);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Encoder.

namespace {

struct vx_jpeg_dest {
  jpeg_destination_mgr pub;
  VX_LPBYTE buf;
  size_t size;
};

void _dest_do_nothing(j_compress_ptr) {}

// The buffer grows in 1 MiB steps; the library never has to suspend (it
// cannot while writing headers or finishing).
boolean _dest_empty(j_compress_ptr cinfo) {
  vx_jpeg_dest* dest = reinterpret_cast<vx_jpeg_dest*>(cinfo->dest);
  const size_t step = 0x100000;
  const size_t used = dest->size - dest->pub.free_in_buffer;
  VX_LPBYTE grown = (VX_LPBYTE)VXC_Realloc(dest->buf, dest->size + step);
  // dest->buf is changed only after the allocation succeeded, so on failure the recovery code in
  // _JpegEncode still has the old block to free.
  if (!grown) {
    cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
    cinfo->err->error_exit((j_common_ptr)cinfo);
  }
  dest->buf = grown;
  dest->pub.next_output_byte = grown + used;
  dest->pub.free_in_buffer += step;
  dest->size += step;
  return TRUE;
}

// The output and line buffers are held here and not in locals, so the recovery code in _JpegEncode
// sees their current values after a longjmp.
struct vx_jpeg_encode_state {
  jpeg_compress_struct cinfo;
  vx_jpeg_error jerr;
  vx_jpeg_dest dest;
  jmp_buf jmp;
  VX_LPBYTE line;
};

// Largest profile that fits in 255 segments.
const VX_DWORD kMaxIccSize = 16707344;
// With the 14 header bytes this makes 65533, the most a JPEG segment can carry, since its 16-bit
// length also counts its own two bytes.
const VX_DWORD kIccPiece = 65519;

}  // namespace

namespace {

const VX_BYTE* _RowsGetter(const void* source, int line) {
  const std::pair<const VX_BYTE*, int>* rows =
      static_cast<const std::pair<const VX_BYTE*, int>*>(source);
  return rows->first + (size_t)line * rows->second;
}

// The encoder behind both entry points; rows come from `get_row`.
VX_BOOL _JpegEncode(VX_RowGetter get_row, const void* source, int width, int height, int bpp,
                    VX_BOOL cmyk, VX_LPBYTE& dest_buf, VX_DWORD& dest_size, int quality,
                    const VX_BYTE* icc_buf, VX_DWORD icc_size, const vx_dib_attribute* attribute) {
  dest_buf = nullptr;
  dest_size = 0;
  if (width <= 0 || height <= 0 || width > 65500 || height > 65500) return FALSE;
  const int comps = bpp < 24 ? 1 : (cmyk ? 4 : 3);
  // Volatile: read after setjmp, and the compiler cannot prove it unchanged.
  const volatile int pixel_bytes = bpp / 8;
  // Four components are read straight from four bytes per pixel, so CMYK with 24 bits is refused.
  if (comps == 4 && pixel_bytes < 4) return FALSE;
  vx_jpeg_encode_state* st = (vx_jpeg_encode_state*)VXC_Alloc(sizeof(vx_jpeg_encode_state));
  if (!st) return FALSE;
  memset(st, 0, sizeof(*st));
  InstallErrorHooks(&st->jerr, &st->jmp);
  st->cinfo.err = &st->jerr.pub;
  // Shared cleanup for library errors and for the explicit longjmp calls below. The zeroed block
  // makes buffers that were not yet allocated null here.
  if (setjmp(st->jmp)) {
    jpeg_destroy_compress(&st->cinfo);
    VXC_Free(st->dest.buf);
    VXC_Free(st->line);
    VXC_Free(st);
    return FALSE;
  }
  jpeg_create_compress(&st->cinfo);
  const bool with_icc = icc_buf && icc_size >= 1 && icc_size <= kMaxIccSize;
  size_t size = (size_t)comps * width * height + (with_icc ? icc_size + 5614 : 1024);
  while (size && !(st->dest.buf = (VX_LPBYTE)VXC_Alloc(size))) size /= 2;
  // Reached only when the halving loop got down to zero without finding memory.
  if (!st->dest.buf) longjmp(st->jmp, -1);
  memset(st->dest.buf, 0, size);
  st->dest.size = size;
  st->dest.pub.init_destination = _dest_do_nothing;
  st->dest.pub.term_destination = _dest_do_nothing;
  st->dest.pub.empty_output_buffer = _dest_empty;
  st->dest.pub.next_output_byte = st->dest.buf;
  st->dest.pub.free_in_buffer = size;
  st->cinfo.dest = &st->dest.pub;
  // Grey rows go to the library unchanged. Only colour rows need a buffer to be rearranged in.
  if (comps > 1) {
    st->line = (VX_LPBYTE)VXC_Alloc((size_t)comps * width);
    if (!st->line) longjmp(st->jmp, -1);
  }
  st->cinfo.image_width = width;
  st->cinfo.image_height = height;
  st->cinfo.input_components = comps;
  st->cinfo.in_color_space = comps == 1 ? JCS_GRAYSCALE : (comps == 4 ? JCS_CMYK : JCS_RGB);
  // The defaults depend on in_color_space, so that is set first. They also reset density and
  // quality, so both are set afterwards.
  jpeg_set_defaults(&st->cinfo);
  if (attribute) {
    int xdpi, ydpi, unit;
    _JpegGetDensity(attribute, &xdpi, &ydpi, &unit);
    st->cinfo.X_density = (UINT16)xdpi;
    st->cinfo.Y_density = (UINT16)ydpi;
    st->cinfo.density_unit = (UINT8)unit;
  }
  // 75 is the quality jpeg_set_defaults has already set up.
  if (quality != 75) jpeg_set_quality(&st->cinfo, quality, TRUE);
  // This writes the file header, including the density. Extra segments are allowed only between
  // this call and the first scanline.
  jpeg_start_compress(&st->cinfo, TRUE);
  if (with_icc) {
    // A profile of 100000 bytes gives 1 + 1 = 2 segments of 65519 and 34481 bytes. An exact
    // multiple ends with an empty piece, which CollectIccProfile accepts.
    const int segments = (int)(icc_size / kIccPiece) + 1;
    VX_BYTE* seg = (VX_BYTE*)VXC_Alloc(14 + kIccPiece);
    if (!seg) longjmp(st->jmp, -1);
    for (int i = 0; i < segments; i++) {
      VX_DWORD piece = i + 1 < segments ? kIccPiece : icc_size % kIccPiece;
      memcpy(seg, "ICC_PROFILE\0", 12);
      seg[12] = (VX_BYTE)(i + 1);
      seg[13] = (VX_BYTE)segments;
      memcpy(seg + 14, icc_buf + (size_t)i * kIccPiece, piece);
      // The marker writer cannot fail here: the destination only grows.
      jpeg_write_marker(&st->cinfo, JPEG_APP0 + 2, seg, 14 + piece);
    }
    VXC_Free(seg);
  }
  if (attribute) _JpegWriteSegments(attribute, &st->cinfo);
  for (int y = 0; y < height; y++) {
    const VX_BYTE* src = get_row(source, y);
    // A row the source cannot supply aborts the whole encode; no partial image is returned.
    if (!src) longjmp(st->jmp, -1);
    JSAMPROW row;
    if (comps == 3) {
      for (int x = 0; x < width; x++) {
        // Source pixels are stored blue first and libjpeg expects red first. With 4 bytes per
        // pixel, x = 1 takes bytes 6, 5 and 4 and leaves out byte 7.
        st->line[x * 3] = src[x * pixel_bytes + 2];
        st->line[x * 3 + 1] = src[x * pixel_bytes + 1];
        st->line[x * 3 + 2] = src[x * pixel_bytes];
      }
      row = st->line;
    } else if (comps == 4) {
      // CMYK is stored inverted, so 0x00 becomes 0xFF. libjpeg adds an Adobe marker for this
      // colour space, which is what IsAdobeInverted looks for on reading.
      for (int i = 0; i < width * 4; i++) st->line[i] = (VX_BYTE)~src[i];
      row = st->line;
    } else {
      // libjpeg only reads from input rows, so dropping const does not change the caller's data.
      row = const_cast<VX_BYTE*>(src);
    }
    jpeg_write_scanlines(&st->cinfo, &row, 1);
  }
  jpeg_finish_compress(&st->cinfo);
  // Finishing flushes the last bytes, so the size is taken only now. The buffer passes to the
  // caller, and only the helper memory is freed below.
  dest_buf = st->dest.buf;
  dest_size = (VX_DWORD)(st->dest.size - st->dest.pub.free_in_buffer);
  jpeg_destroy_compress(&st->cinfo);
  VXC_Free(st->line);
  VXC_Free(st);
  return TRUE;
}

}  // namespace

VX_BOOL vx_jpeg_module::EncodeRows(const VX_BYTE* rows, int width, int height, int pitch, int bpp,
                                   VX_BOOL cmyk, VX_LPBYTE& dest_buf, VX_DWORD& dest_size,
                                   int quality, const VX_BYTE* icc_buf, VX_DWORD icc_size,
                                   const vx_dib_attribute* attribute) {
  dest_buf = nullptr;
  dest_size = 0;
  VX_ASSERT(bpp >= 8);
  // Each row must hold all its pixels: 101 pixels at 24 bits need a pitch of at least 303. The
  // height is checked in _JpegEncode.
  if (!rows || width <= 0 || pitch < width * (bpp / 8)) return FALSE;
  // A local is enough, because the rows are fetched before _JpegEncode returns.
  const std::pair<const VX_BYTE*, int> source(rows, pitch);
  return _JpegEncode(_RowsGetter, &source, width, height, bpp, cmyk, dest_buf, dest_size, quality,
                     icc_buf, icc_size, attribute);
}

VX_BOOL vx_jpeg_module::Encode(const vx_row_source& source, VX_LPBYTE& dest_buf,
                               VX_DWORD& dest_size, int quality, const VX_BYTE* icc_buf,
                               VX_DWORD icc_size, const vx_dib_attribute* attribute) {
  // The low byte of the format is the number of bits per pixel.
  int bpp = source.format & 0xff;
  VX_ASSERT(bpp >= 8 && source.palette == nullptr);
  dest_buf = nullptr;
  dest_size = 0;
  if (!source.GetRow) return FALSE;
  return _JpegEncode(source.GetRow, source.pSource, source.width, source.height, bpp, source.bCmyk,
                     dest_buf, dest_size, quality, icc_buf, icc_size, attribute);
}

// ---------------------------------------------------------------------------
// Push-fed context.

struct vx_jpeg_context {
  jmp_buf jmp;
  jpeg_decompress_struct cinfo;
  vx_jpeg_error jerr;
  jpeg_source_mgr src;
  // Bytes still to be dropped from input that has not arrived yet. _push_skip sets it and Input
  // works it off.
  VX_DWORD skip_size;
};

namespace {

// FALSE makes the library suspend and go back to a point it can resume from, so the same call can
// be repeated after more Input.
boolean _push_fill(j_decompress_ptr) { return FALSE; }  // wait for more data

void _push_skip(j_decompress_ptr cinfo, long num) {
  if (num <= 0) return;
  vx_jpeg_context* ctx = reinterpret_cast<vx_jpeg_context*>(reinterpret_cast<char*>(cinfo) -
                                                            offsetof(vx_jpeg_context, cinfo));
  if ((size_t)num > cinfo->src->bytes_in_buffer) {
    // With 300 bytes buffered and 1000 to skip, the buffer is emptied and 700 is left for Input to
    // drop.
    ctx->skip_size = (VX_DWORD)(num - cinfo->src->bytes_in_buffer);
    cinfo->src->next_input_byte += cinfo->src->bytes_in_buffer;
    cinfo->src->bytes_in_buffer = 0;
  } else {
    cinfo->src->next_input_byte += num;
    cinfo->src->bytes_in_buffer -= num;
  }
}

}  // namespace

// Creates a context without data. The usual order is Input, ReadHeader until it stops returning 2,
// StartScanline, then ReadScanline for each line, with Finish at the end.
vx_jpeg_context* vx_jpeg_module::Start() {
  vx_jpeg_context* ctx = (vx_jpeg_context*)VXC_Alloc(sizeof(vx_jpeg_context));
  if (!ctx) return nullptr;
  memset(ctx, 0, sizeof(*ctx));
  InstallErrorHooks(&ctx->jerr, &ctx->jmp);
  ctx->cinfo.err = &ctx->jerr.pub;
  if (setjmp(ctx->jmp)) {
    VXC_Free(ctx);
    return nullptr;
  }
  jpeg_create_decompress(&ctx->cinfo);
  ctx->src.init_source = _src_do_nothing;
  ctx->src.term_source = _src_do_nothing;
  ctx->src.fill_input_buffer = _push_fill;
  ctx->src.skip_input_data = _push_skip;
  ctx->src.resync_to_restart = _src_resync;
  ctx->src.next_input_byte = nullptr;
  ctx->src.bytes_in_buffer = 0;
  ctx->cinfo.src = &ctx->src;
  return ctx;
}

void vx_jpeg_module::Finish(vx_jpeg_context* ctx) {
  if (!ctx) return;
  jpeg_destroy_decompress(&ctx->cinfo);
  VXC_Free(ctx);
}

// Replaces the current input and does not append to it. Bytes still reported by GetAvailInput must
// therefore be placed in front of the new data by the caller, and the buffer must stay valid while
// the library reads from it.
void vx_jpeg_module::Input(vx_jpeg_context* ctx, const VX_BYTE* src, VX_DWORD src_size) {
  if (ctx->skip_size) {
    // With 700 bytes to drop, a block of 500 is used up whole and leaves 200. A following block of
    // 600 then starts at its byte 200 with 400 bytes available.
    if (ctx->skip_size > src_size) {
      ctx->skip_size -= src_size;
      ctx->src.next_input_byte = src + src_size;
      ctx->src.bytes_in_buffer = 0;
      return;
    }
    src += ctx->skip_size;
    src_size -= ctx->skip_size;
    ctx->skip_size = 0;
  }
  ctx->src.next_input_byte = src;
  ctx->src.bytes_in_buffer = src_size;
}

// Returns 0 when the header is complete, 2 when more input is needed and 1 on an error. The
// outputs are written only for 0.
int vx_jpeg_module::ReadHeader(vx_jpeg_context* ctx, int* width, int* height, int* components,
                               vx_dib_attribute* attribute) {
  if (setjmp(ctx->jmp)) return 1;
  int ret = jpeg_read_header(&ctx->cinfo, TRUE);
  if (ret == JPEG_SUSPENDED) return 2;
  if (ret != JPEG_HEADER_OK) return 1;
  *width = (int)ctx->cinfo.image_width;
  *height = (int)ctx->cinfo.image_height;
  *components = ctx->cinfo.num_components;
  if (attribute)
    _JpegFillDensity(attribute, ctx->cinfo.X_density, ctx->cinfo.Y_density,
                     ctx->cinfo.density_unit);
  return 0;
}

// down_scale is the divisor of the image size. A result of 0 means either an error or too little
// input.
int vx_jpeg_module::StartScanline(vx_jpeg_context* ctx, int down_scale) {
  if (setjmp(ctx->jmp)) return 0;
  ctx->cinfo.scale_num = 1;
  ctx->cinfo.scale_denom = down_scale;
  return jpeg_start_decompress(&ctx->cinfo);
}

// dest must have room for one full output line. FALSE does not tell an error from a lack of input.
VX_BOOL vx_jpeg_module::ReadScanline(vx_jpeg_context* ctx, VX_LPBYTE dest) {
  if (setjmp(ctx->jmp)) return FALSE;
  JSAMPROW row = dest;
  return jpeg_read_scanlines(&ctx->cinfo, &row, 1) == 1;
}

// Reports the input not yet consumed. The pointer leads into the buffer last given to Input, and
// is null when nothing is left.
VX_DWORD vx_jpeg_module::GetAvailInput(vx_jpeg_context* ctx, VX_LPBYTE* avail_buf) {
  if (avail_buf) {
    *avail_buf =
        ctx->src.bytes_in_buffer ? const_cast<VX_LPBYTE>(ctx->src.next_input_byte) : nullptr;
  }
  return (VX_DWORD)ctx->src.bytes_in_buffer;
}

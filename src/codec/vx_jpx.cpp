// JPEG 2000 glue over OpenJPEG.
#include "vx/vx_jpx.h"

#include <openjpeg.h>
#include <string.h>

namespace {

// The data that the memory stream reads.
struct decodeData {
  const VX_BYTE* src_data;
  OPJ_SIZE_T src_size;
  OPJ_SIZE_T offset;
};

OPJ_SIZE_T opj_read_from_memory(void* buffer, OPJ_SIZE_T nb_bytes, void* user) {
  decodeData* d = static_cast<decodeData*>(user);
  if (!d || !d->src_data || d->src_size == 0 || d->offset >= d->src_size) return (OPJ_SIZE_T)-1;
  OPJ_SIZE_T left = d->src_size - d->offset;
  OPJ_SIZE_T n = nb_bytes < left ? nb_bytes : left;
  memcpy(buffer, d->src_data + d->offset, n);
  d->offset += n;
  return n;
}

OPJ_SIZE_T opj_write_from_memory(void*, OPJ_SIZE_T, void*) {
  return (OPJ_SIZE_T)-1;  // a decoding stream is never written
}

OPJ_OFF_T opj_skip_from_memory(OPJ_OFF_T nb_bytes, void* user) {
  decodeData* d = static_cast<decodeData*>(user);
  if (!d || !d->src_data || d->offset >= d->src_size) return -1;
  // Forward skips past the end leave the offset there; reads then fail.
  if (nb_bytes < 0 && (OPJ_SIZE_T)(-nb_bytes) > d->offset)
    d->offset = 0;
  else if (nb_bytes > 0 && (OPJ_SIZE_T)nb_bytes > d->src_size - d->offset)
    d->offset = d->src_size;
  else
    d->offset += nb_bytes;
  return nb_bytes;
}

OPJ_BOOL opj_seek_from_memory(OPJ_OFF_T position, void* user) {
  decodeData* d = static_cast<decodeData*>(user);
  // A seek works from anywhere, also after the data were read to the end;
  // a position beyond the data fails.
  if (!d || !d->src_data || position < 0 || (OPJ_SIZE_T)position > d->src_size) return OPJ_FALSE;
  d->offset = (OPJ_SIZE_T)position;
  return OPJ_TRUE;
}

void opj_ignore_message(const char*, void*) {}

opj_stream_t* vx_opj_stream_create_memory_stream(decodeData* data, OPJ_SIZE_T buffer_size,
                                                 bool input) {
  if (!data || !data->src_data || data->src_size == 0) return nullptr;
  opj_stream_t* stream = opj_stream_create(buffer_size, input ? OPJ_TRUE : OPJ_FALSE);
  if (!stream) return nullptr;
  opj_stream_set_user_data(stream, data, nullptr);
  opj_stream_set_user_data_length(stream, data->src_size);
  opj_stream_set_read_function(stream, opj_read_from_memory);
  opj_stream_set_write_function(stream, opj_write_from_memory);
  opj_stream_set_skip_function(stream, opj_skip_from_memory);
  opj_stream_set_seek_function(stream, opj_seek_from_memory);
  return stream;
}

// Images larger than this many samples are refused before decoding; that
// is beyond anything a page image needs, and hostile headers ask for more.
const uint64_t kMaxSamples = (uint64_t)1 << 28;
// Code streams of more tiles than this are refused before the library reads
// their header: it allocates several kilobytes per declared tile there.
const uint64_t kMaxTiles = 4096;

uint32_t Be32(const unsigned char* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// Finds the code stream (SOC and the SIZ segment that must follow it) at the
// start of the data or, in a JP2 file, at the start of its top-level "jp2c"
// box. Null when there is none.
const unsigned char* FindSiz(const unsigned char* data, uint32_t size, uint32_t& left) {
  uint64_t pos = 0;
  if (size >= 4 && data[0] == 0xFF && data[1] == 0x4F) {
    left = size;
    return data;
  }
  while (pos + 8 <= size) {
    uint64_t length = Be32(data + pos);
    uint64_t header = 8;
    if (length == 1) {
      if (pos + 16 > size) return nullptr;
      length = (uint64_t)Be32(data + pos + 8) << 32 | Be32(data + pos + 12);
      header = 16;
    } else if (length == 0) {
      length = size - pos;
    }
    if (length < header) return nullptr;
    if (memcmp(data + pos + 4, "jp2c", 4) == 0) {
      left = (uint32_t)(size - pos - header);
      return data + pos + header;
    }
    // The length is compared with the room left before it is added: one
    // near 2^64 would wrap the position back before the data.
    if (length > size - pos) return nullptr;
    pos += length;
  }
  return nullptr;
}

// Reads the image and tile sizes the code stream declares and refuses one
// beyond kMaxSamples samples or kMaxTiles tiles, before anything is
// allocated for it.
bool DeclaredSizeAcceptable(const unsigned char* data, uint32_t size) {
  uint32_t left = 0;
  const unsigned char* p = FindSiz(data, size, left);
  // SOC, SIZ marker, Lsiz, Rsiz and eight 32-bit sizes, Csiz.
  if (!p || left < 4 + 4 + 32 + 2 || p[0] != 0xFF || p[1] != 0x4F || p[2] != 0xFF || p[3] != 0x51)
    return false;
  const unsigned char* siz = p + 8;
  uint64_t x1 = Be32(siz), y1 = Be32(siz + 4), x0 = Be32(siz + 8), y0 = Be32(siz + 12);
  uint64_t tw = Be32(siz + 16), th = Be32(siz + 20), tx0 = Be32(siz + 24), ty0 = Be32(siz + 28);
  uint64_t comps = (uint64_t)siz[32] << 8 | siz[33];
  if (x1 <= x0 || y1 <= y0 || !tw || !th || tx0 > x0 || ty0 > y0 || !comps) return false;
  uint64_t tiles = ((x1 - tx0 + tw - 1) / tw) * ((y1 - ty0 + th - 1) / th);
  if (tiles > kMaxTiles) return false;
  return (x1 - x0) * (y1 - y0) <= kMaxSamples && (x1 - x0) * (y1 - y0) * comps <= kMaxSamples * 4;
}

inline void sycc_to_rgb(int offset, int upb, int y, int cb, int cr, int* r, int* g, int* b) {
  cb -= offset;
  cr -= offset;
  int v = y + (int)(1.402 * (double)(float)cr);
  *r = v < 0 ? 0 : (v > upb ? upb : v);
  v = y - (int)(0.344 * (double)(float)cb + 0.714 * (double)(float)cr);
  *g = v < 0 ? 0 : (v > upb ? upb : v);
  v = y + (int)(1.772 * (double)(float)cb);
  *b = v < 0 ? 0 : (v > upb ? upb : v);
}

}  // namespace

void color_sycc_to_rgb(opj_image* img) {
  if (img->numcomps < 3) {
    img->color_space = OPJ_CLRSPC_GRAY;
    return;
  }
  opj_image_comp_t* c = img->comps;
  if (c[0].dx != 1) return;
  int sx, sy;
  if (c[0].dy == 1 && c[1].dx == 1 && c[1].dy == 1 && c[2].dx == 1 && c[2].dy == 1) {
    sx = sy = 1;  // 4:4:4
  } else if (c[0].dy == 1 && c[1].dx == 2 && c[1].dy == 2 && c[2].dx == 2 && c[2].dy == 2) {
    sx = sy = 2;  // 4:2:0
  } else if (c[1].dx == 2 && c[2].dx == 2 && c[0].dy == 1 && c[1].dy == 1 && c[2].dy == 1) {
    sx = 2;  // 4:2:2
    sy = 1;
  } else {
    return;
  }
  const OPJ_UINT32 w = c[0].w, h = c[0].h;
  // The chroma planes may be a column or row short of half the luma (odd
  // sizes); the last luma column or row then shares the last chroma sample.
  const OPJ_UINT32 cw = c[1].w < c[2].w ? c[1].w : c[2].w;
  const OPJ_UINT32 ch = c[1].h < c[2].h ? c[1].h : c[2].h;
  if (!w || !h || !cw || !ch || !c[0].data || !c[1].data || !c[2].data) return;
  if (c[0].prec == 0 || c[0].prec > 31) return;
  const size_t count = (size_t)w * h;
  OPJ_INT32* r = (OPJ_INT32*)opj_image_data_alloc(count * sizeof(OPJ_INT32));
  OPJ_INT32* g = (OPJ_INT32*)opj_image_data_alloc(count * sizeof(OPJ_INT32));
  OPJ_INT32* b = (OPJ_INT32*)opj_image_data_alloc(count * sizeof(OPJ_INT32));
  if (!r || !g || !b) {
    opj_image_data_free(r);
    opj_image_data_free(g);
    opj_image_data_free(b);
    return;
  }
  const int offset = 1 << (c[0].prec - 1);
  const int upb = (int)((1u << c[0].prec) - 1);
  const OPJ_INT32* y_data = c[0].data;
  const OPJ_INT32* cb_data = c[1].data;
  const OPJ_INT32* cr_data = c[2].data;
  for (OPJ_UINT32 row = 0; row < h; row++) {
    OPJ_UINT32 crow = row / sy;
    if (crow >= ch) crow = ch - 1;
    for (OPJ_UINT32 col = 0; col < w; col++) {
      OPJ_UINT32 ccol = col / sx;
      if (ccol >= cw) ccol = cw - 1;
      size_t i = (size_t)row * w + col;
      size_t ci_b = (size_t)crow * c[1].w + ccol;
      size_t ci_r = (size_t)crow * c[2].w + ccol;
      sycc_to_rgb(offset, upb, y_data[i], cb_data[ci_b], cr_data[ci_r], &r[i], &g[i], &b[i]);
    }
  }
  opj_image_data_free(c[0].data);
  opj_image_data_free(c[1].data);
  opj_image_data_free(c[2].data);
  c[0].data = r;
  c[1].data = g;
  c[2].data = b;
  for (int k = 1; k < 3; k++) {
    c[k].w = w;
    c[k].h = h;
    c[k].dx = c[0].dx;
    c[k].dy = c[0].dy;
  }
  img->color_space = OPJ_CLRSPC_SRGB;
}

CJPX_Decoder::CJPX_Decoder() {}

CJPX_Decoder::~CJPX_Decoder() {
  if (m_Image) opj_image_destroy(m_Image);
}

bool CJPX_Decoder::Init(const VX_BYTE* src, VX_DWORD src_size, VX_BOOL use_colorspace) {
  static const VX_BYTE kJP2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                            0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
  if (m_Image) {
    opj_image_destroy(m_Image);
    m_Image = nullptr;
  }
  m_SrcData = src;
  m_SrcSize = src_size;
  m_UseColorSpace = use_colorspace;
  if (!src || !DeclaredSizeAcceptable(src, (uint32_t)src_size)) return false;
  decodeData data = {src, src_size, 0};
  opj_stream_t* stream = vx_opj_stream_create_memory_stream(&data, 1024 * 1024, true);
  if (!stream) return false;
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  const bool jp2 = src_size >= 12 && memcmp(src, kJP2Signature, 12) == 0;
  opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  bool ok = codec != nullptr;
  if (ok) {
    opj_set_info_handler(codec, opj_ignore_message, nullptr);
    opj_set_warning_handler(codec, opj_ignore_message, nullptr);
    opj_set_error_handler(codec, opj_ignore_message, nullptr);
    ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &m_Image);
  }
  if (ok) {
    uint64_t samples = 0;
    for (OPJ_UINT32 k = 0; k < m_Image->numcomps; k++) {
      const opj_image_comp_t& c = m_Image->comps[k];
      OPJ_UINT32 dx = c.dx ? c.dx : 1, dy = c.dy ? c.dy : 1;
      samples +=
          (uint64_t)((m_Image->x1 - m_Image->x0) / dx + 1) * ((m_Image->y1 - m_Image->y0) / dy + 1);
    }
    ok = m_Image->numcomps > 0 && samples <= kMaxSamples;
  }
  if (ok) {
    ok = opj_set_decode_area(codec, m_Image, 0, 0, 0, 0) && opj_decode(codec, stream, m_Image) &&
         opj_end_decompress(codec, stream);
  }
  if (codec) opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  if (!ok) {
    if (m_Image) opj_image_destroy(m_Image);
    m_Image = nullptr;
    return false;
  }
  opj_image_comp_t* c = m_Image->comps;
  if (m_Image->numcomps == 3 && m_Image->color_space != OPJ_CLRSPC_SYCC && c[0].dx == c[0].dy &&
      c[1].dx != 1) {
    // Subsampled chroma with no declared colour space: Y, Cb, Cr.
    m_Image->color_space = OPJ_CLRSPC_SYCC;
    color_sycc_to_rgb(m_Image);
  } else if (m_Image->numcomps <= 2) {
    m_Image->color_space = OPJ_CLRSPC_GRAY;
  } else if (m_Image->color_space == OPJ_CLRSPC_SYCC) {
    color_sycc_to_rgb(m_Image);
  }
  if (!m_UseColorSpace && m_Image->icc_profile_buf) {
    // The PDF's ColorSpace rules: the embedded profile no longer counts.
    // The buffer stays with the image, which frees it.
    m_Image->icc_profile_len = 0;
  }
  return true;
}

void CJPX_Decoder::GetInfo(VX_DWORD& width, VX_DWORD& height, VX_DWORD& components,
                           VX_DWORD& output_components) const {
  width = m_Image ? m_Image->x1 : 0;
  height = m_Image ? m_Image->y1 : 0;
  components = output_components = m_Image ? m_Image->numcomps : 0;
}

bool CJPX_Decoder::Decode(VX_LPBYTE dest, int pitch, int, const VX_BYTE* offsets) {
  if (!m_Image || !dest || !offsets || pitch <= 0) return false;
  const opj_image_comp_t* c = m_Image->comps;
  const OPJ_UINT32 ncomps = m_Image->numcomps;
  if (c[0].w != m_Image->x1 || c[0].h != m_Image->y1) return false;
  const uint64_t row_size = (((uint64_t)m_Image->x1 * ncomps * 8 + 31) >> 5) << 2;
  if ((uint64_t)pitch < row_size) return false;
  // Every component's byte must lie inside its pixel.
  for (OPJ_UINT32 k = 0; k < ncomps; k++) {
    if (offsets[k] >= ncomps) return false;
  }
  const OPJ_UINT32 w = c[0].w, h = c[0].h;
  memset(dest, 0xFF, (size_t)pitch * h);
  for (OPJ_UINT32 k = 1; k < ncomps; k++) {
    if (c[k].dx != c[k - 1].dx || c[k].dy != c[k - 1].dy || c[k].prec != c[k - 1].prec ||
        c[k].w != w || c[k].h != h)
      return false;
  }
  for (OPJ_UINT32 k = 0; k < ncomps; k++) {
    const OPJ_INT32* data = c[k].data;
    if (!data) continue;
    const int prec = (int)c[k].prec;
    if (prec <= 0 || prec > 31) continue;
    const int adjust = c[k].sgnd ? 1 << (prec - 1) : 0;
    for (OPJ_UINT32 y = 0; y < h; y++) {
      VX_LPBYTE out = dest + offsets[k] + (size_t)y * pitch;
      const OPJ_INT32* in = data + (size_t)y * w;
      for (OPJ_UINT32 x = 0; x < w; x++) {
        int64_t v = (int64_t)in[x] + adjust;
        int value;
        if (v < 0) v = 0;  // out-of-range samples of damaged data
        if (prec < 8) {
          v <<= 8 - prec;
          value = v > 255 ? 255 : (int)v;
        } else if (prec == 8) {
          value = v > 255 ? 255 : (int)v;
        } else {
          const int shift = prec - 8;
          int64_t t = (v >> shift) + ((v >> (shift - 1)) & 1);
          value = t < 0 ? 0 : (t > 255 ? 255 : (int)t);
        }
        out[(size_t)x * ncomps] = (VX_BYTE)value;
      }
    }
  }
  return true;
}

CJPX_Decoder* vx_jpx_module::CreateDecoder(const VX_BYTE* src, VX_DWORD src_size,
                                           VX_BOOL use_colorspace) {
  if (!src || src_size == 0) return nullptr;
  CJPX_Decoder* decoder = new CJPX_Decoder;
  if (!decoder->Init(src, src_size, use_colorspace)) {
    delete decoder;
    return nullptr;
  }
  return decoder;
}

void vx_jpx_module::GetImageInfo(CJPX_Decoder* decoder, VX_DWORD& width, VX_DWORD& height,
                                 VX_DWORD& components, VX_DWORD& output_components,
                                 vx_dib_attribute*) {
  decoder->GetInfo(width, height, components, output_components);
}

VX_BOOL vx_jpx_module::Decode(CJPX_Decoder* decoder, VX_LPBYTE dest, int pitch, int unused,
                              const VX_BYTE* offsets) {
  return decoder->Decode(dest, pitch, unused, offsets) ? TRUE : FALSE;
}

void vx_jpx_module::DestroyDecoder(CJPX_Decoder* decoder) { delete decoder; }

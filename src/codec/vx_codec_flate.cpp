// Flate (zlib) and LZW decoding, the PNG and TIFF predictors, the Flate line
// decoder and Flate encoding.
#include <limits.h>
#include <string.h>
#include <zlib.h>

#include "vx/vx_flate.h"

namespace {

// zlib's allocation hooks over the engine's memory manager.
void* _FlateAlloc(void* /*opaque*/, unsigned int items, unsigned int size) {
  return VX_AllocMemoryArray(items, size);
}
void _FlateFree(void* /*opaque*/, void* address) { VX_FreeMemory(address); }

// Row sizes beyond this are treated as this: a row longer than any buffer we
// decode behaves the same (one partial row), and the bound keeps every
// product below in 64 bits.
const VX_UINT64 kMaxRowSize = (VX_UINT64)1 << 40;

// The deflate state of one thread, reset between buffers. A fresh state is
// about 256 KiB in several blocks; made and freed for each of the many small
// streams of a large save, the C library handed those blocks back to the
// system and took them again every time (two brk calls a stream).
class deflate_state {
 public:
  deflate_state() { memset(&m_Z, 0, sizeof m_Z); }
  ~deflate_state() {
    if (m_bReady) deflateEnd(&m_Z);
  }
  deflate_state(const deflate_state&) = delete;
  deflate_state& operator=(const deflate_state&) = delete;

  // A state ready for a new buffer at the default level, or null when
  // zlib cannot get its memory.
  z_stream* Get() {
    if (m_bReady) {
      if (deflateReset(&m_Z) == Z_OK) return &m_Z;
      deflateEnd(&m_Z);
      m_bReady = false;
    }
    memset(&m_Z, 0, sizeof m_Z);
    if (deflateInit(&m_Z, Z_DEFAULT_COMPRESSION) != Z_OK) return nullptr;
    m_bReady = true;
    return &m_Z;
  }

 private:
  z_stream m_Z;
  bool m_bReady = false;
};

thread_local deflate_state t_Deflate;

int _PredictorKind(int predictor) {
  if (predictor == 2) return 1;   // TIFF
  if (predictor >= 10) return 2;  // PNG, the tag byte of each row decides
  return 0;
}

// Bytes of a row of `columns` pixels of `colors` samples of `bpc` bits, at
// most kMaxRowSize; 0 when a parameter is not positive.
VX_UINT64 _RowSize(int colors, int bpc, int columns) {
  if (colors <= 0 || bpc <= 0 || columns <= 0) return 0;
  VX_UINT64 per_pixel = (VX_UINT64)colors * (VX_UINT64)bpc;  // below 2^62
  if (per_pixel > kMaxRowSize * 8 / (VX_UINT64)columns) return kMaxRowSize;
  return (per_pixel * (VX_UINT64)columns + 7) / 8;
}

// Bytes from one pixel to the next (at least 1), capped at `cap`.
VX_UINT64 _PixelBytes(int colors, int bpc, VX_UINT64 cap) {
  VX_UINT64 bpp = ((VX_UINT64)colors * (VX_UINT64)bpc + 7) / 8;
  return bpp > cap ? cap : bpp;
}

int _PaethPredictor(int a, int b, int c) {
  int p = a + b - c;
  int pa = p > a ? p - a : a - p;
  int pb = p > b ? p - b : b - p;
  int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// Un-filters one PNG row: raw[0] is the tag byte, raw[1..len] the filtered
// bytes. prev is the un-filtered row above (null for the first row).
void _PngUnpredictRow(VX_BYTE* dest, const VX_BYTE* raw, VX_DWORD len, const VX_BYTE* prev,
                      VX_DWORD bpp) {
  VX_BYTE tag = raw[0];
  const VX_BYTE* src = raw + 1;
  for (VX_DWORD i = 0; i < len; ++i) {
    int x = src[i];
    int a = i >= bpp ? dest[i - bpp] : 0;
    int b = prev ? prev[i] : 0;
    int c = (i >= bpp && prev) ? prev[i - bpp] : 0;
    int v;
    switch (tag) {
      case 1:
        v = x + a;
        break;
      case 2:
        v = x + b;
        break;
      case 3:
        v = x + ((a + b) >> 1);
        break;
      case 4:
        v = x + _PaethPredictor(a, b, c);
        break;
      default:
        v = x;
        break;  // 0 and unknown tags: bytes as they are
    }
    dest[i] = (VX_BYTE)v;
  }
}

// Sample access for packed depths below 8 and odd depths up to 16 bits.
inline VX_DWORD _GetSample(const VX_BYTE* row, VX_UINT64 index, int bpc) {
  VX_UINT64 bit = index * bpc;
  VX_DWORD v = 0;
  for (int k = 0; k < bpc; ++k, ++bit) v = (v << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
  return v;
}
inline void _SetSample(VX_BYTE* row, VX_UINT64 index, int bpc, VX_DWORD v) {
  VX_UINT64 bit = index * bpc + bpc;
  for (int k = 0; k < bpc; ++k, v >>= 1) {
    --bit;
    VX_BYTE mask = (VX_BYTE)(1 << (7 - (bit & 7)));
    if (v & 1)
      row[bit >> 3] |= mask;
    else
      row[bit >> 3] &= (VX_BYTE)~mask;
  }
}

// Horizontal differencing of one TIFF row (in place): each sample gets the
// same component of the pixel before it added (decode) or subtracted
// (encode), modulo 2^bpc. Only whole samples inside the row are touched.
void _TiffPredictRow(VX_BYTE* row, VX_DWORD row_len, int bpc, int colors, int columns,
                     bool encode) {
  if (bpc <= 0 || colors <= 0 || columns <= 0) return;
  if (bpc == 8) {
    if ((VX_UINT64)colors >= row_len) return;
    VX_DWORD bpp = (VX_DWORD)colors;
    if (encode) {
      for (VX_DWORD i = row_len - 1; i >= bpp; --i) row[i] = (VX_BYTE)(row[i] - row[i - bpp]);
    } else {
      for (VX_DWORD i = bpp; i < row_len; ++i) row[i] = (VX_BYTE)(row[i] + row[i - bpp]);
    }
    return;
  }
  if (bpc == 16) {
    if ((VX_UINT64)colors * 2 >= row_len) return;
    VX_DWORD bpp = (VX_DWORD)colors * 2;
    VX_DWORD end = bpp + (row_len - bpp) / 2 * 2;  // whole samples only
    if (encode) {
      for (VX_DWORD i = end; i > bpp;) {
        i -= 2;
        VX_DWORD cur = (row[i] << 8) | row[i + 1];
        VX_DWORD left = (row[i - bpp] << 8) | row[i - bpp + 1];
        VX_DWORD v = (cur - left) & 0xFFFF;
        row[i] = (VX_BYTE)(v >> 8);
        row[i + 1] = (VX_BYTE)v;
      }
    } else {
      for (VX_DWORD i = bpp; i < end; i += 2) {
        VX_DWORD cur = (row[i] << 8) | row[i + 1];
        VX_DWORD left = (row[i - bpp] << 8) | row[i - bpp + 1];
        VX_DWORD v = (cur + left) & 0xFFFF;
        row[i] = (VX_BYTE)(v >> 8);
        row[i + 1] = (VX_BYTE)v;
      }
    }
    return;
  }
  if (bpc > 16) {
    // Not a PDF sample depth: difference whole bytes one pixel apart.
    VX_UINT64 bpp64 = (VX_UINT64)bpc * colors / 8;
    if (bpp64 >= row_len) return;
    VX_DWORD bpp = (VX_DWORD)bpp64;
    if (encode) {
      for (VX_DWORD i = row_len - 1; i >= bpp; --i) row[i] = (VX_BYTE)(row[i] - row[i - bpp]);
    } else {
      for (VX_DWORD i = bpp; i < row_len; ++i) row[i] = (VX_BYTE)(row[i] + row[i - bpp]);
    }
    return;
  }
  VX_UINT64 samples = (VX_UINT64)colors * columns;
  VX_UINT64 fit = (VX_UINT64)row_len * 8 / bpc;
  if (samples > fit) samples = fit;
  VX_DWORD mask = (1u << bpc) - 1;
  if (encode) {
    for (VX_UINT64 s = samples; s-- > (VX_UINT64)colors;) {
      VX_DWORD v = _GetSample(row, s, bpc) - _GetSample(row, s - colors, bpc);
      _SetSample(row, s, bpc, v & mask);
    }
  } else {
    for (VX_UINT64 s = colors; s < samples; ++s) {
      VX_DWORD v = _GetSample(row, s, bpc) + _GetSample(row, s - colors, bpc);
      _SetSample(row, s, bpc, v & mask);
    }
  }
}

// Whole-buffer PNG un-prediction. Rows are a tag byte and row_size bytes;
// the last row may be short. Replaces the buffer; leaves it as it is when
// the parameters are unusable or memory runs out.
void _PngPredictorDecode(VX_BYTE*& data_buf, VX_DWORD& data_size, int colors, int bpc,
                         int columns) {
  VX_UINT64 row_size = _RowSize(colors, bpc, columns);
  if (row_size == 0) {
    // Every row is a tag byte alone.
    VX_BYTE* dest = (VX_BYTE*)VX_AllocMemory(1);
    if (!dest) return;
    VX_FreeMemory(data_buf);
    data_buf = dest;
    data_size = 0;
    return;
  }
  VX_UINT64 src_row = row_size + 1;
  VX_UINT64 rows = (data_size + src_row - 1) / src_row;
  VX_UINT64 tail = data_size % src_row;
  VX_UINT64 out_size = rows * row_size;
  if (tail) out_size -= src_row - tail;
  VX_DWORD bpp = (VX_DWORD)_PixelBytes(colors, bpc, row_size < data_size ? row_size : data_size);
  VX_BYTE* dest = (VX_BYTE*)VX_AllocMemory(out_size ? (size_t)out_size : 1);
  if (!dest) return;
  for (VX_UINT64 row = 0; row < rows; ++row) {
    const VX_BYTE* raw = data_buf + row * src_row;
    VX_UINT64 avail = data_size - row * src_row - 1;
    VX_DWORD len = (VX_DWORD)(avail < row_size ? avail : row_size);
    VX_BYTE* out = dest + row * row_size;
    _PngUnpredictRow(out, raw, len, row ? out - row_size : nullptr, bpp);
  }
  VX_FreeMemory(data_buf);
  data_buf = dest;
  data_size = (VX_DWORD)out_size;
}

void _TiffPredictorDecode(VX_BYTE* data_buf, VX_DWORD data_size, int colors, int bpc, int columns) {
  VX_UINT64 row_size = _RowSize(colors, bpc, columns);
  if (row_size == 0) return;
  for (VX_UINT64 pos = 0; pos < data_size; pos += row_size) {
    VX_UINT64 len = data_size - pos;
    if (len > row_size) len = row_size;
    _TiffPredictRow(data_buf + pos, (VX_DWORD)len, bpc, colors, columns, false);
  }
}

// One inflate step into a block; the status is the caller's to ignore.
int _FlateOutputFull(z_stream* z, VX_BYTE* dest, VX_DWORD size) {
  z->next_out = dest;
  z->avail_out = size;
  return inflate(z, Z_SYNC_FLUSH);
}

}  // namespace

// ---------------------------------------------------------------------------
// Inflate stream interface.

extern "C" {

void* VX_FlateInit(VX_FlateAllocFunc alloc_func, VX_FlateFreeFunc free_func) {
  if (!alloc_func || !free_func) return nullptr;
  z_stream* z = (z_stream*)alloc_func(nullptr, 1, sizeof(z_stream));
  if (!z) return nullptr;
  memset(z, 0, sizeof(z_stream));
  z->zalloc = alloc_func;
  z->zfree = free_func;
  z->opaque = nullptr;
  if (inflateInit(z) != Z_OK) {
    free_func(nullptr, z);
    return nullptr;
  }
  return z;
}

void VX_FlateInput(void* context, const VX_BYTE* src_buf, VX_DWORD src_size) {
  z_stream* z = (z_stream*)context;
  z->next_in = (Bytef*)src_buf;
  z->avail_in = src_size;
}

int VX_FlateOutput(void* context, VX_BYTE* dest_buf, VX_DWORD dest_size) {
  z_stream* z = (z_stream*)context;
  z->next_out = dest_buf;
  z->avail_out = dest_size;
  return inflate(z, Z_SYNC_FLUSH);
}

VX_DWORD VX_FlateGetTotalOut(void* context) { return (VX_DWORD)((z_stream*)context)->total_out; }
VX_DWORD VX_FlateGetTotalIn(void* context) { return (VX_DWORD)((z_stream*)context)->total_in; }
VX_DWORD VX_FlateGetAvailOut(void* context) { return ((z_stream*)context)->avail_out; }
VX_DWORD VX_FlateGetAvailIn(void* context) { return ((z_stream*)context)->avail_in; }

void VX_FlateEnd(void* context) {
  if (!context) return;
  z_stream* z = (z_stream*)context;
  inflateEnd(z);
  z->zfree(z->opaque, z);
}

int VX_FlateCompress(VX_BYTE* dest_buf, VX_DWORD& dest_size, const VX_BYTE* src_buf,
                     VX_DWORD src_size) {
  z_stream* z = t_Deflate.Get();
  if (!z) {
    dest_size = 0;
    return Z_MEM_ERROR;
  }
  z->next_in = (Bytef*)src_buf;
  z->avail_in = src_size;
  z->next_out = dest_buf;
  z->avail_out = dest_size;
  int ret = deflate(z, Z_FINISH);
  dest_size = (VX_DWORD)z->total_out;
  if (ret == Z_STREAM_END) return Z_OK;
  // Output space ran out (deflate says Z_OK or Z_BUF_ERROR then), as
  // compress() reports it.
  return ret == Z_OK ? Z_BUF_ERROR : ret;
}

}  // extern "C"

VX_BOOL VX_FlateUncompress(const VX_BYTE* src_buf, VX_DWORD src_size, VX_DWORD orig_size,
                           VX_BYTE*& dest_buf, VX_DWORD& dest_size, VX_DWORD& consumed,
                           VX_DWORD limit, VX_BOOL* damaged) {
  dest_buf = nullptr;
  dest_size = 0;
  consumed = 0;
  if (damaged) *damaged = FALSE;
  // Deflate can't expand more than about 1032:1, so a size hint beyond that
  // (it comes from the file) only sizes the first block up to there.
  VX_UINT64 most = (VX_UINT64)src_size * 1032 + 1024;
  VX_UINT64 guess = orig_size ? orig_size : (VX_UINT64)src_size * 2;
  if (guess > most) guess = most;
  if (guess > limit) guess = limit;
  if (guess < 64) guess = 64;
  VX_UINT64 step = orig_size ? 10240 : (src_size > 10240 ? src_size : 10240);

  z_stream z;
  memset(&z, 0, sizeof z);
  z.zalloc = _FlateAlloc;
  z.zfree = _FlateFree;
  if (inflateInit(&z) != Z_OK) return FALSE;
  z.next_in = (Bytef*)src_buf;
  z.avail_in = src_size;

  VX_UINT64 capacity = guess;
  VX_BYTE* buf = (VX_BYTE*)VX_AllocMemory((size_t)capacity);
  if (!buf) {
    inflateEnd(&z);
    return FALSE;
  }
  VX_BOOL ok = TRUE;
  // Only a stream that reaches its end (check value included) is whole.
  bool ended = false;
  z.next_out = buf;
  z.avail_out = (uInt)capacity;
  while (true) {
    int ret = inflate(&z, Z_SYNC_FLUSH);
    if (ret == Z_STREAM_END) ended = true;
    if (ret != Z_OK) break;
    if (z.avail_out) continue;  // input used up: the next call ends the loop
    VX_UINT64 produced = z.total_out;
    if (produced >= limit) {
      // The buffer is full at the bound; any further byte is one too many.
      VX_BYTE probe;
      z.next_out = &probe;
      z.avail_out = 1;
      do {
        ret = inflate(&z, Z_SYNC_FLUSH);
      } while (ret == Z_OK && z.avail_out == 1 && z.avail_in);
      if ((ret == Z_OK || ret == Z_STREAM_END) && z.avail_out == 0) ok = FALSE;
      if (ret == Z_STREAM_END) ended = true;
      break;
    }
    VX_UINT64 grown = capacity + step;
    if (grown < capacity + capacity / 2) grown = capacity + capacity / 2;
    if (!orig_size && z.total_in) {
      VX_UINT64 ratio = (produced + z.total_in - 1) / z.total_in;
      VX_UINT64 estimate = ratio * src_size;
      if (estimate > (VX_UINT64)src_size * 32) estimate = (VX_UINT64)src_size * 32;
      if (estimate > grown) grown = estimate;
    }
    if (grown > limit) grown = limit;
    VX_BYTE* nbuf = (VX_BYTE*)VX_ReallocMemory(buf, (size_t)grown);
    if (!nbuf) {
      ok = FALSE;
      break;
    }
    buf = nbuf;
    z.next_out = buf + produced;
    z.avail_out = (uInt)(grown - produced);
    capacity = grown;
  }
  if (z.total_out > limit) ok = FALSE;
  VX_DWORD out_len = (VX_DWORD)z.total_out;
  consumed = (VX_DWORD)z.total_in;
  inflateEnd(&z);
  if (!ok) {
    VX_FreeMemory(buf);
    consumed = 0;
    return FALSE;
  }
  dest_buf = buf;
  dest_size = out_len;
  if (damaged) *damaged = !ended;
  return TRUE;
}

// ---------------------------------------------------------------------------
// LZW.

void vx_lzw_decoder::AddCode(VX_DWORD prefix_code, VX_BYTE append_char) {
  if (m_nCodes + m_bEarlyChange >= 4094) return;
  m_CodeArray[m_nCodes++] = (prefix_code << 16) | append_char;
  if (m_nCodes + m_bEarlyChange == 512 - 258)
    m_CodeLen = 10;
  else if (m_nCodes + m_bEarlyChange == 1024 - 258)
    m_CodeLen = 11;
  else if (m_nCodes + m_bEarlyChange == 2048 - 258)
    m_CodeLen = 12;
}

void vx_lzw_decoder::DecodeString(VX_DWORD code) {
  // Prefix links always point at earlier entries, so the walk ends at a
  // literal; the stack holds the longest string a 12-bit table can define.
  while (code >= 258 && code - 258 < m_nCodes) {
    if (m_StackLen >= kStackSize) return;
    VX_DWORD data = m_CodeArray[code - 258];
    m_DecodeStack[m_StackLen++] = (VX_BYTE)data;
    code = data >> 16;
  }
  if (m_StackLen >= kStackSize) return;
  m_DecodeStack[m_StackLen++] = (VX_BYTE)code;
}

int vx_lzw_decoder::Decode(VX_BYTE* dest_buf, VX_DWORD& dest_size, const VX_BYTE* src_buf,
                           VX_DWORD& src_size, VX_BOOL bEarlyChange) {
  m_CodeLen = 9;
  m_InPos = 0;
  m_OutPos = 0;
  m_pInput = src_buf;
  m_pOutput = dest_buf;
  m_bEarlyChange = bEarlyChange ? 1 : 0;
  m_nCodes = 0;
  m_StackLen = 0;
  const VX_DWORD capacity = dest_size;
  const VX_UINT64 total_bits = (VX_UINT64)src_size * 8;
  VX_UINT64 in_pos = 0;
  VX_DWORD old_code = 0xFFFFFFFFu;
  VX_BYTE last_char = 0;
  while (in_pos + m_CodeLen <= total_bits) {
    VX_UINT64 byte_pos = in_pos >> 3;
    VX_DWORD window = 0;
    for (int k = 0; k < 3; ++k) {
      window <<= 8;
      if (byte_pos + k < src_size) window |= src_buf[byte_pos + k];
    }
    VX_DWORD code = (window >> (24 - (in_pos & 7) - m_CodeLen)) & ((1u << m_CodeLen) - 1);
    in_pos += m_CodeLen;
    if (code < 256) {
      if (m_OutPos == capacity) return -5;
      if (m_pOutput) m_pOutput[m_OutPos] = (VX_BYTE)code;
      ++m_OutPos;
      last_char = (VX_BYTE)code;
      if (old_code != 0xFFFFFFFFu) AddCode(old_code, last_char);
      old_code = code;
    } else if (code == 256) {
      m_CodeLen = 9;
      m_nCodes = 0;
      old_code = 0xFFFFFFFFu;
    } else if (code == 257) {
      break;
    } else {
      if (old_code == 0xFFFFFFFFu) return 2;
      m_StackLen = 0;
      if (code >= m_nCodes + 258) {
        // The code being defined: the previous string and its first byte.
        m_DecodeStack[m_StackLen++] = last_char;
        DecodeString(old_code);
      } else {
        DecodeString(code);
      }
      if ((VX_UINT64)m_StackLen + m_OutPos > capacity) return -5;
      if (m_pOutput) {
        for (VX_DWORD i = 0; i < m_StackLen; ++i)
          m_pOutput[m_OutPos + i] = m_DecodeStack[m_StackLen - 1 - i];
      }
      m_OutPos += m_StackLen;
      last_char = m_DecodeStack[m_StackLen - 1];
      if (old_code >= 258 && old_code - 258 >= m_nCodes) break;
      AddCode(old_code, last_char);
      old_code = code;
    }
  }
  m_InPos = in_pos > 0xFFFFFFFFu ? 0xFFFFFFFFu : (VX_DWORD)in_pos;
  dest_size = m_OutPos;
  src_size = (VX_DWORD)((in_pos + 7) / 8);
  return 0;
}

// ---------------------------------------------------------------------------
// Whole-buffer decoding and encoding.

VX_DWORD vx_flate_module::FlateOrLZWDecode(VX_BOOL bLZW, const VX_BYTE* src_buf, VX_DWORD src_size,
                                           VX_BOOL bEarlyChange, int predictor, int Colors,
                                           int BitsPerComponent, int Columns,
                                           VX_DWORD estimated_size, VX_BYTE*& dest_buf,
                                           VX_DWORD& dest_size, VX_BOOL* damaged, VX_DWORD limit) {
  dest_buf = nullptr;
  dest_size = 0;
  if (damaged) *damaged = FALSE;
  VX_DWORD offset = 0;
  bool broken = false;
  if (limit > VX_MAX_DECODED_SIZE) limit = VX_MAX_DECODED_SIZE;
  if (bLZW) {
    vx_lzw_decoder* decoder = (vx_lzw_decoder*)VX_AllocMemory(sizeof(vx_lzw_decoder));
    if (!decoder) return 0xFFFFFFFFu;
    // Count first so the output is allocated once, at its exact size.
    VX_DWORD in_len = src_size;
    VX_DWORD out_len = limit;
    if (decoder->Decode(nullptr, out_len, src_buf, in_len, bEarlyChange) != 0 || out_len == 0) {
      VX_FreeMemory(decoder);
      return 0xFFFFFFFFu;
    }
    dest_buf = (VX_BYTE*)VX_AllocMemory(out_len);
    if (!dest_buf) {
      VX_FreeMemory(decoder);
      return 0xFFFFFFFFu;
    }
    VX_DWORD out_len2 = out_len;
    VX_DWORD in_len2 = in_len;
    decoder->Decode(dest_buf, out_len2, src_buf, in_len2, bEarlyChange);
    VX_FreeMemory(decoder);
    dest_size = out_len2;
    offset = in_len;
  } else {
    VX_BOOL cut = FALSE;
    if (!VX_FlateUncompress(src_buf, src_size, estimated_size, dest_buf, dest_size, offset, limit,
                            &cut))
      return 0xFFFFFFFFu;
    if (cut) {
      // Damaged data never pass for decoded ones; the bytes before the
      // damage go only to a caller that asked for them.
      if (!damaged || !dest_size) {
        VX_FreeMemory(dest_buf);
        dest_buf = nullptr;
        dest_size = 0;
        return 0xFFFFFFFFu;
      }
      broken = true;
    }
  }
  switch (_PredictorKind(predictor)) {
    case 2:
      _PngPredictorDecode(dest_buf, dest_size, Colors, BitsPerComponent, Columns);
      break;
    case 1:
      _TiffPredictorDecode(dest_buf, dest_size, Colors, BitsPerComponent, Columns);
      break;
    default:
      break;
  }
  if (broken) {
    *damaged = TRUE;
    return 0xFFFFFFFFu;
  }
  return offset;
}

VX_BOOL vx_flate_module::FlateEncode(const VX_BYTE* src_buf, VX_DWORD src_size, VX_BYTE*& dest_buf,
                                     VX_DWORD& dest_size) {
  dest_buf = nullptr;
  dest_size = 0;
  VX_UINT64 capacity = (VX_UINT64)src_size + src_size / 1000 + 12;
  VX_UINT64 bound = compressBound(src_size);
  if (bound > capacity) capacity = bound;
  if (capacity > 0xFFFFFFFFu) return FALSE;
  VX_BYTE* buf = (VX_BYTE*)VX_AllocMemory((size_t)capacity);
  if (!buf) return FALSE;
  VX_DWORD len = (VX_DWORD)capacity;
  if (VX_FlateCompress(buf, len, src_buf, src_size) != Z_OK) {
    VX_FreeMemory(buf);
    return FALSE;
  }
  dest_buf = buf;
  dest_size = len;
  return TRUE;
}

VX_BOOL vx_flate_module::FlateEncode(const VX_BYTE* src_buf, VX_DWORD src_size, int predictor,
                                     int Colors, int BitsPerComponent, int Columns,
                                     VX_BYTE*& dest_buf, VX_DWORD& dest_size) {
  int kind = _PredictorKind(predictor);
  VX_UINT64 row_size = _RowSize(Colors, BitsPerComponent, Columns);
  if (kind == 0 || row_size == 0) return FlateEncode(src_buf, src_size, dest_buf, dest_size);
  dest_buf = nullptr;
  dest_size = 0;
  VX_BYTE* work = nullptr;
  VX_DWORD work_size = 0;
  if (kind == 1) {
    work = (VX_BYTE*)VX_AllocMemory(src_size ? src_size : 1);
    if (!work) return FALSE;
    if (src_size) memcpy(work, src_buf, src_size);
    work_size = src_size;
    for (VX_UINT64 pos = 0; pos < src_size; pos += row_size) {
      VX_UINT64 len = src_size - pos;
      if (len > row_size) len = row_size;
      _TiffPredictRow(work + pos, (VX_DWORD)len, BitsPerComponent, Colors, Columns, true);
    }
  } else {
    VX_UINT64 rows = (src_size + row_size - 1) / row_size;
    VX_UINT64 last = src_size % row_size;
    VX_UINT64 size = rows * (row_size + 1);
    if (last) size -= row_size - last;
    if (size > 0xFFFFFFFFu) return FALSE;
    work = (VX_BYTE*)VX_AllocMemory(size ? (size_t)size : 1);
    if (!work) return FALSE;
    work_size = (VX_DWORD)size;
    VX_UINT64 bpp = _PixelBytes(Colors, BitsPerComponent, row_size);
    VX_BYTE tag = predictor <= 14 ? (VX_BYTE)(predictor - 10) : 0;
    for (VX_UINT64 row = 0; row < rows; ++row) {
      const VX_BYTE* cur = src_buf + row * row_size;
      const VX_BYTE* up = row ? cur - row_size : nullptr;
      VX_UINT64 len = src_size - row * row_size;
      if (len > row_size) len = row_size;
      VX_BYTE* out = work + row * (row_size + 1);
      out[0] = tag;
      for (VX_UINT64 i = 0; i < len; ++i) {
        int x = cur[i];
        int a = i >= bpp ? cur[i - bpp] : 0;
        int b = up ? up[i] : 0;
        int c = (i >= bpp && up) ? up[i - bpp] : 0;
        int v;
        switch (tag) {
          case 1:
            v = x - a;
            break;
          case 2:
            v = x - b;
            break;
          case 3:
            v = x - ((a + b) >> 1);
            break;
          case 4:
            v = x - _PaethPredictor(a, b, c);
            break;
          default:
            v = x;
            break;
        }
        out[1 + i] = (VX_BYTE)v;
      }
    }
  }
  VX_BOOL ok = FlateEncode(work, work_size, dest_buf, dest_size);
  VX_FreeMemory(work);
  return ok;
}

// ---------------------------------------------------------------------------
// Line decoder.

vx_flate_scanline_decoder::vx_flate_scanline_decoder()
    : m_pFlate(nullptr),
      m_SrcBuf(nullptr),
      m_SrcSize(0),
      m_pScanline(nullptr),
      m_pLastLine(nullptr),
      m_pPredictBuffer(nullptr),
      m_pPredictRaw(nullptr),
      m_Predictor(0),
      m_Colors(0),
      m_BitsPerComponent(0),
      m_Columns(0),
      m_PredictPitch(0),
      m_LeftOver(0),
      m_FirstEmptyLine(0x7FFFFFFF) {}

vx_flate_scanline_decoder::~vx_flate_scanline_decoder() {
  if (m_pFlate) VX_FlateEnd(m_pFlate);
  VX_FreeMemory(m_pScanline);
  VX_FreeMemory(m_pLastLine);
  VX_FreeMemory(m_pPredictBuffer);
  VX_FreeMemory(m_pPredictRaw);
}

VX_BOOL vx_flate_scanline_decoder::Create(const VX_BYTE* src_buf, VX_DWORD src_size, int width,
                                          int height, int nComps, int bpc, int predictor,
                                          int Colors, int BitsPerComponent, int Columns) {
  m_SrcBuf = src_buf;
  m_SrcSize = src_size;
  m_OutputWidth = m_OrigWidth = width;
  m_OutputHeight = m_OrigHeight = height;
  m_FirstEmptyLine = height;
  m_nComps = nComps;
  m_bpc = bpc;
  m_bColorTransformed = FALSE;
  if (width <= 0 || height <= 0) return FALSE;
  VX_UINT64 pitch = _RowSize(nComps, bpc, width);
  if (pitch == 0 || pitch > INT_MAX) return FALSE;
  m_Pitch = (int)pitch;
  m_pScanline = (VX_BYTE*)VX_AllocMemory(m_Pitch);
  if (!m_pScanline) return FALSE;
  memset(m_pScanline, 0, m_Pitch);  // what short data leave in a line
  m_Predictor = _PredictorKind(predictor);
  if (!m_Predictor) return TRUE;
  if (Colors <= 0 || BitsPerComponent <= 0 || Columns <= 0) {
    // No usable row shape in the parameters: predict with the image's own.
    Colors = nComps;
    BitsPerComponent = bpc;
    Columns = width;
  }
  m_Colors = Colors;
  m_BitsPerComponent = BitsPerComponent;
  m_Columns = Columns;
  VX_UINT64 predict_pitch = _RowSize(Colors, BitsPerComponent, Columns);
  if (predict_pitch == 0 || predict_pitch >= INT_MAX) return FALSE;
  m_PredictPitch = (VX_DWORD)predict_pitch;
  m_pLastLine = (VX_BYTE*)VX_AllocMemory(m_PredictPitch);
  m_pPredictRaw = (VX_BYTE*)VX_AllocMemory(m_PredictPitch + 1);
  m_pPredictBuffer = (VX_BYTE*)VX_AllocMemory(m_PredictPitch);
  if (!m_pLastLine || !m_pPredictRaw || !m_pPredictBuffer) return FALSE;
  memset(m_pLastLine, 0, m_PredictPitch);
  memset(m_pPredictRaw, 0, m_PredictPitch + 1);
  memset(m_pPredictBuffer, 0, m_PredictPitch);
  return TRUE;
}

VX_DWORD vx_flate_scanline_decoder::GetSrcOffset() {
  return m_pFlate ? VX_FlateGetTotalIn(m_pFlate) : 0;
}

VX_BOOL vx_flate_scanline_decoder::v_Rewind() {
  if (m_pFlate) {
    VX_FlateEnd(m_pFlate);
    m_pFlate = nullptr;
  }
  m_pFlate = VX_FlateInit(_FlateAlloc, _FlateFree);
  if (!m_pFlate) return FALSE;
  VX_FlateInput(m_pFlate, m_SrcBuf, m_SrcSize);
  if (m_pLastLine) memset(m_pLastLine, 0, m_PredictPitch);
  m_LeftOver = 0;
  return TRUE;
}

void vx_flate_scanline_decoder::GetNextPredictedRow() {
  z_stream* z = (z_stream*)m_pFlate;
  if (m_Predictor == 2) {
    _FlateOutputFull(z, m_pPredictRaw, m_PredictPitch + 1);
    _PngUnpredictRow(m_pPredictBuffer, m_pPredictRaw, m_PredictPitch, m_pLastLine,
                     (VX_DWORD)_PixelBytes(m_Colors, m_BitsPerComponent, m_PredictPitch));
    memcpy(m_pLastLine, m_pPredictBuffer, m_PredictPitch);
  } else {
    _FlateOutputFull(z, m_pPredictBuffer, m_PredictPitch);
    _TiffPredictRow(m_pPredictBuffer, m_PredictPitch, m_BitsPerComponent, m_Colors, m_Columns,
                    false);
  }
}

VX_BYTE* vx_flate_scanline_decoder::v_GetNextLine() {
  if (!m_pFlate) return nullptr;
  z_stream* z = (z_stream*)m_pFlate;
  uLong produced_before = z->total_out;
  int leftover_before = m_LeftOver;
  VX_BYTE* line = NextLine();
  // Left-over bytes of a predicted row are data of this line too.
  if (z->total_out == produced_before && leftover_before == 0 && m_NextLine < m_FirstEmptyLine)
    m_FirstEmptyLine = m_NextLine;
  return line;
}

VX_BYTE* vx_flate_scanline_decoder::NextLine() {
  z_stream* z = (z_stream*)m_pFlate;
  if (!m_Predictor) {
    _FlateOutputFull(z, m_pScanline, m_Pitch);
    return m_pScanline;
  }
  if ((VX_DWORD)m_Pitch == m_PredictPitch) {
    if (m_Predictor == 2) {
      _FlateOutputFull(z, m_pPredictRaw, m_PredictPitch + 1);
      _PngUnpredictRow(m_pScanline, m_pPredictRaw, m_PredictPitch, m_pLastLine,
                       (VX_DWORD)_PixelBytes(m_Colors, m_BitsPerComponent, m_PredictPitch));
      memcpy(m_pLastLine, m_pScanline, m_PredictPitch);
    } else {
      _FlateOutputFull(z, m_pScanline, m_Pitch);
      _TiffPredictRow(m_pScanline, m_Pitch, m_bpc, m_nComps, m_OrigWidth, false);
    }
    return m_pScanline;
  }
  VX_DWORD bytes_to_go = (VX_DWORD)m_Pitch;
  VX_DWORD read_leftover = (VX_DWORD)m_LeftOver > bytes_to_go ? bytes_to_go : (VX_DWORD)m_LeftOver;
  if (read_leftover) {
    memcpy(m_pScanline, m_pPredictBuffer + m_PredictPitch - m_LeftOver, read_leftover);
    m_LeftOver -= (int)read_leftover;
    bytes_to_go -= read_leftover;
  }
  while (bytes_to_go) {
    GetNextPredictedRow();
    VX_DWORD bytes = m_PredictPitch < bytes_to_go ? m_PredictPitch : bytes_to_go;
    memcpy(m_pScanline + m_Pitch - bytes_to_go, m_pPredictBuffer, bytes);
    m_LeftOver += (int)(m_PredictPitch - bytes);
    bytes_to_go -= bytes;
  }
  return m_pScanline;
}

// ---------------------------------------------------------------------------

vx_scanline_decoder* vx_flate_module::FlateCreateScanlineDecoder(
    const VX_BYTE* src_buf, VX_DWORD src_size, int width, int height, int nComps, int bpc,
    int predictor, int Colors, int BitsPerComponent, int Columns) {
  vx_flate_scanline_decoder* decoder = new vx_flate_scanline_decoder;
  if (!decoder->Create(src_buf, src_size, width, height, nComps, bpc, predictor, Colors,
                       BitsPerComponent, Columns)) {
    delete decoder;
    return nullptr;
  }
  return decoder;
}

// The codec manager, the line-decoder base, image attributes with EXIF
// parsing, and the ASCII85 and run-length encoders.
#include "vx/vx_codec.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "vx/vx_fax.h"
#include "vx/vx_flate.h"
#include "vx/vx_icc.h"
#include "vx/vx_jbig2.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_jpx.h"
#include "vx/vx_pause.h"
#include "vx/vx_png.h"

// ---------------------------------------------------------------------------
// Codec manager.

vx_codec_mgr::vx_codec_mgr()
    : m_pFlateModule(nullptr),
      m_pFaxModule(nullptr),
      m_pJpegModule(nullptr),
      m_pJpxModule(nullptr),
      m_pJbig2Module(nullptr),
      m_pIccModule(nullptr),
      m_pPngModule(nullptr) {}

vx_codec_mgr::~vx_codec_mgr() { DestroyModules(); }

vx_codec_mgr* vx_codec_mgr::Create() {
  vx_codec_mgr* mgr = new vx_codec_mgr;
  mgr->InitFlateModule();
  mgr->InitFaxModule();
  mgr->InitJpegModule();
  mgr->InitJpxModule();
  mgr->InitJbig2Module();
  mgr->InitIccModule();
  mgr->InitPngModule();
  return mgr;
}

void vx_codec_mgr::DestroyModules() {
  delete m_pFlateModule;
  m_pFlateModule = nullptr;
  delete m_pFaxModule;
  m_pFaxModule = nullptr;
  delete m_pJpxModule;
  m_pJpxModule = nullptr;
  delete m_pIccModule;
  m_pIccModule = nullptr;
  delete m_pJpegModule;
  m_pJpegModule = nullptr;
  delete m_pPngModule;
  m_pPngModule = nullptr;
  delete m_pJbig2Module;
  m_pJbig2Module = nullptr;
}

vx_flate_module* vx_codec_mgr::InitFlateModule() {
  delete m_pFlateModule;
  m_pFlateModule = new vx_flate_module;
  return m_pFlateModule;
}

vx_fax_module* vx_codec_mgr::InitFaxModule() {
  delete m_pFaxModule;
  m_pFaxModule = new vx_fax_module;
  return m_pFaxModule;
}

vx_jpx_module* vx_codec_mgr::InitJpxModule() {
  delete m_pJpxModule;
  m_pJpxModule = new vx_jpx_module;
  return m_pJpxModule;
}

vx_jpeg_module* vx_codec_mgr::InitJpegModule() {
  delete m_pJpegModule;
  m_pJpegModule = new vx_jpeg_module;
  return m_pJpegModule;
}

vx_png_module* vx_codec_mgr::InitPngModule() {
  delete m_pPngModule;
  m_pPngModule = new vx_png_module;
  return m_pPngModule;
}

vx_icc_module* vx_codec_mgr::InitIccModule() {
  delete m_pIccModule;
  m_pIccModule = new vx_icc_module;
  return m_pIccModule;
}

vx_jbig2_module* vx_codec_mgr::InitJbig2Module() {
  delete m_pJbig2Module;
  m_pJbig2Module = new vx_jbig2_module;
  return m_pJbig2Module;
}

// The library context makes the codec manager through this registration;
// the foundation does not know the codec layer.
namespace {
void* CreateCodecLayer() { return vx_codec_mgr::Create(); }
void DestroyCodecLayer(void* mgr) { delete static_cast<vx_codec_mgr*>(mgr); }
const vx_context_layer kCodecLayer = {CreateCodecLayer, nullptr, DestroyCodecLayer, false};
VX_CONTEXT_LAYER(VX_CONTEXT_CODEC, kCodecLayer);
}  // namespace

vx_codec_mgr* VX_GetCodecMgr() {
  vx_context* ctx = vx_context::Get();
  return ctx ? static_cast<vx_codec_mgr*>(ctx->GetLayerObject(VX_CONTEXT_CODEC)) : nullptr;
}

// ASCII85: groups of 4 bytes become 5 digits (or "z" for zero), lines break
// after the group that reaches 75 characters, "~>" ends the data.
namespace {

VX_UINT64 _A85Pass(const VX_BYTE* src, VX_DWORD size, VX_BYTE* out) {
  VX_UINT64 pos = 0;
  VX_DWORD line = 0;
  VX_DWORD i = 0;
  for (; i + 4 <= size; i += 4) {
    VX_DWORD v = ((VX_DWORD)src[i] << 24) | ((VX_DWORD)src[i + 1] << 16) |
                 ((VX_DWORD)src[i + 2] << 8) | src[i + 3];
    if (v == 0) {
      if (out) out[pos] = 'z';
      ++pos;
      ++line;
    } else {
      for (int k = 4; k >= 0; --k) {
        if (out) out[pos + k] = (VX_BYTE)(v % 85 + '!');
        v /= 85;
      }
      pos += 5;
      line += 5;
    }
    if (line >= 75) {
      if (out) {
        out[pos] = '\r';
        out[pos + 1] = '\n';
      }
      pos += 2;
      line = 0;
    }
  }
  VX_DWORD rest = size - i;
  if (rest) {
    VX_DWORD v = 0;
    for (VX_DWORD k = 0; k < 4; ++k) v = (v << 8) | (k < rest ? src[i + k] : 0);
    VX_BYTE digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = (VX_BYTE)(v % 85 + '!');
      v /= 85;
    }
    for (VX_DWORD k = 0; k < rest + 1; ++k) {
      if (out) out[pos] = digits[k];
      ++pos;
    }
  }
  if (out) {
    out[pos] = '~';
    out[pos + 1] = '>';
  }
  return pos + 2;
}

// Run-length: a repeat run starts where two neighbouring bytes are equal;
// runs hold at most 128 bytes; the end byte 128 closes the data.
VX_UINT64 _RunLengthPass(const VX_BYTE* src, VX_DWORD size, VX_BYTE* out) {
  VX_UINT64 pos = 0;
  VX_DWORD i = 0;
  while (i < size) {
    if (i + 1 < size && src[i] == src[i + 1]) {
      VX_DWORD j = i + 2;
      while (j < size && src[j] == src[i] && j - i < 128) ++j;
      if (out) {
        out[pos] = (VX_BYTE)(257 - (j - i));
        out[pos + 1] = src[i];
      }
      pos += 2;
      i = j;
    } else {
      VX_DWORD j = i + 1;
      while (j < size && j - i < 128 && !(j + 1 < size && src[j] == src[j + 1])) ++j;
      if (out) {
        out[pos] = (VX_BYTE)(j - i - 1);
        memcpy(out + pos + 1, src + i, j - i);
      }
      pos += 1 + (j - i);
      i = j;
    }
  }
  if (out) out[pos] = 128;
  return pos + 1;
}

}  // namespace

VX_BOOL vx_codec_mgr::A85Encode(const VX_BYTE* src_buf, VX_DWORD src_size, VX_BYTE*& dest_buf,
                                VX_DWORD& dest_size) {
  dest_buf = nullptr;
  dest_size = 0;
  VX_UINT64 len = _A85Pass(src_buf, src_size, nullptr);
  if (len > 0xFFFFFFFFu) return FALSE;
  dest_buf = (VX_BYTE*)VX_AllocMemory((size_t)len);
  if (!dest_buf) return FALSE;
  _A85Pass(src_buf, src_size, dest_buf);
  dest_size = (VX_DWORD)len;
  return TRUE;
}

VX_BOOL vx_codec_mgr::RunLengthEncode(const VX_BYTE* src_buf, VX_DWORD src_size, VX_BYTE*& dest_buf,
                                      VX_DWORD& dest_size) {
  dest_buf = nullptr;
  dest_size = 0;
  VX_UINT64 len = _RunLengthPass(src_buf, src_size, nullptr);
  if (len > 0xFFFFFFFFu) return FALSE;
  dest_buf = (VX_BYTE*)VX_AllocMemory((size_t)len);
  if (!dest_buf) return FALSE;
  _RunLengthPass(src_buf, src_size, dest_buf);
  dest_size = (VX_DWORD)len;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Line-decoder base.

vx_scanline_decoder::vx_scanline_decoder()
    : m_OrigWidth(0),
      m_OrigHeight(0),
      m_DownScale(1),
      m_OutputWidth(0),
      m_OutputHeight(0),
      m_nComps(0),
      m_bpc(0),
      m_Pitch(0),
      m_bColorTransformed(FALSE),
      m_NextLine(-1),
      m_pLastScanline(nullptr),
      m_pDataCache(nullptr) {}

vx_scanline_decoder::~vx_scanline_decoder() { ClearImageData(); }

void vx_scanline_decoder::ClearImageData() {
  VX_FreeMemory(m_pDataCache);
  m_pDataCache = nullptr;
}

// Decodes the line m_NextLine and offers it to the cache, which takes it
// when it is the next line it lacks.
VX_BYTE* vx_scanline_decoder::DecodeAndCache() {
  m_pLastScanline = v_GetNextLine();
  if (m_pDataCache && m_pLastScanline && m_NextLine == m_pDataCache->m_nCachedLines &&
      m_NextLine < m_pDataCache->m_Height) {
    memcpy(m_pDataCache->m_Data + (size_t)m_NextLine * m_Pitch, m_pLastScanline, m_Pitch);
    ++m_pDataCache->m_nCachedLines;
  }
  ++m_NextLine;
  return m_pLastScanline;
}

VX_BYTE* vx_scanline_decoder::GetScanline(int line) {
  if (line < 0 || line >= m_OutputHeight) return nullptr;
  if (m_pDataCache && m_pDataCache->m_nCachedLines > line)
    return m_pDataCache->m_Data + (size_t)line * m_Pitch;
  if (m_NextLine == line + 1) return m_pLastScanline;
  if (m_NextLine < 0 || m_NextLine > line) {
    if (!v_Rewind()) {
      m_NextLine = -1;
      return nullptr;
    }
    m_NextLine = 0;
  }
  while (m_NextLine <= line) DecodeAndCache();
  return m_pLastScanline;
}

VX_BOOL vx_scanline_decoder::SkipToScanline(int line, vxi_pause* pause) {
  if (line >= m_OutputHeight) line = m_OutputHeight;
  if (line < 0) return FALSE;
  if (m_pDataCache && m_pDataCache->m_nCachedLines > line) return FALSE;
  if (m_NextLine == line || m_NextLine == line + 1) return FALSE;
  if (m_NextLine < 0 || m_NextLine > line) {
    if (!v_Rewind()) {
      m_NextLine = -1;
      return FALSE;
    }
    m_NextLine = 0;
  }
  while (m_NextLine < line) {
    DecodeAndCache();
    if (pause && pause->NeedToPauseNow()) return TRUE;
  }
  return FALSE;
}

VX_BYTE* vx_scanline_decoder::ReadNextLine() {
  if (m_NextLine < 0) {
    if (!v_Rewind()) return nullptr;
    m_NextLine = 0;
  }
  if (m_NextLine >= m_OutputHeight) return nullptr;
  return DecodeAndCache();
}

void vx_scanline_decoder::DownScale(int dest_width, int dest_height) {
  v_DownScale(abs(dest_width), abs(dest_height));
  if (m_pDataCache && m_pDataCache->m_Width == m_OutputWidth &&
      m_pDataCache->m_Height == m_OutputHeight)
    return;
  ClearImageData();
  if (m_Pitch <= 0 || m_OutputHeight <= 0) return;
  // Cached lines share the bound of every decoded buffer; beyond it the
  // decoder simply works without a cache.
  VX_UINT64 bytes = (VX_UINT64)m_Pitch * (VX_UINT64)m_OutputHeight;
  if (bytes > VX_MAX_DECODED_SIZE) return;
  m_pDataCache = (vx_scanline_cache*)VX_AllocMemory(sizeof(vx_scanline_cache) + (size_t)bytes);
  if (!m_pDataCache) return;
  m_pDataCache->m_Width = m_OutputWidth;
  m_pDataCache->m_Height = m_OutputHeight;
  m_pDataCache->m_nCachedLines = 0;
}

// ---------------------------------------------------------------------------
// EXIF.

namespace {

// Bytes of one value of each TIFF field type (1 to 12); 0 for others.
VX_DWORD _ExifTypeSize(VX_WORD type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
      return 4;
    case 5:
    case 10:
    case 12:
      return 8;
    default:
      return 0;
  }
}

// Directories followed at most; a longer chain is a loop or garbage.
const int kMaxExifDirectories = 64;

}  // namespace

vx_dib_attribute_exif::vx_dib_attribute_exif()
    : m_pExifData(nullptr), m_dwExifDataLen(0), m_bBigEndian(FALSE) {}

vx_dib_attribute_exif::~vx_dib_attribute_exif() { clear(); }

void vx_dib_attribute_exif::clear() {
  VX_FreeMemory(m_pExifData);
  m_pExifData = nullptr;
  m_dwExifDataLen = 0;
  m_Entries.clear();
}

VX_BOOL vx_dib_attribute_exif::SetExifData(const VX_BYTE* data, VX_DWORD size) {
  clear();
  if (!data || !size) return TRUE;
  m_pExifData = (VX_BYTE*)VX_AllocMemory(size);
  if (!m_pExifData) return FALSE;
  memcpy(m_pExifData, data, size);
  m_dwExifDataLen = size;
  return TRUE;
}

VX_WORD vx_dib_attribute_exif::Read2(const VX_BYTE* p) const {
  VX_ASSERT(p);
  return m_bBigEndian ? (VX_WORD)((p[0] << 8) | p[1]) : (VX_WORD)((p[1] << 8) | p[0]);
}

VX_DWORD vx_dib_attribute_exif::Read4(const VX_BYTE* p) const {
  VX_ASSERT(p);
  return m_bBigEndian ? ((VX_DWORD)Read2(p) << 16) | Read2(p + 2)
                      : ((VX_DWORD)Read2(p + 2) << 16) | Read2(p);
}

// Reads every directory of the chain. Entries whose value lies outside the
// block are skipped; a directory outside it ends the chain.
VX_BOOL vx_dib_attribute_exif::ParseDirectories() {
  const VX_BYTE* data = m_pExifData;
  VX_DWORD len = m_dwExifDataLen;
  VX_DWORD offset = Read4(data + 4);
  if (offset == 0) return FALSE;
  for (int dir = 0; dir < kMaxExifDirectories && offset && offset < len; ++dir) {
    if ((VX_UINT64)offset + 2 > len) break;
    VX_WORD count = Read2(data + offset);
    VX_UINT64 pos = (VX_UINT64)offset + 2;
    for (VX_WORD e = 0; e < count; ++e, pos += 12) {
      if (pos + 12 > len) return TRUE;
      const VX_BYTE* entry = data + pos;
      VX_WORD tag = Read2(entry);
      VX_WORD type = Read2(entry + 2);
      VX_DWORD n = Read4(entry + 4);
      VX_DWORD unit = _ExifTypeSize(type);
      if (!unit) return FALSE;
      if (m_Entries.count(tag)) continue;  // the first entry wins
      VX_UINT64 size = (VX_UINT64)unit * n;
      const VX_BYTE* value = entry + 8;
      if (size > 4) {
        VX_DWORD value_offset = Read4(entry + 8);
        if ((VX_UINT64)value_offset + size > len) continue;
        value = data + value_offset;
      }
      Entry& stored = m_Entries[tag];
      stored.type = type;
      stored.count = n;
      stored.value.assign(value, value + size);
    }
    if (pos + 4 > len) break;
    offset = Read4(data + pos);
  }
  return TRUE;
}

VX_BOOL vx_dib_attribute_exif::GetInfo(VX_WORD tag, void* val) {
  if (!m_pExifData || m_dwExifDataLen < 9) return FALSE;
  const VX_BYTE* d = m_pExifData;
  if (d[0] == 0x49 && d[1] == 0x49 && d[2] == 0x2A && d[3] == 0x00)
    m_bBigEndian = FALSE;
  else if (d[0] == 0x4D && d[1] == 0x4D && d[2] == 0x00 && d[3] == 0x2A)
    m_bBigEndian = TRUE;
  else
    return FALSE;
  if (Read4(d + 4) == 0) return FALSE;
  // Parsed on the first lookup that finds no entries; what a failed parse
  // stored stays for later lookups.
  if (m_Entries.empty() && !ParseDirectories()) return FALSE;
  EntryMap::const_iterator it = m_Entries.find(tag);
  if (it == m_Entries.end() || !val) return TRUE;
  const Entry& entry = it->second;
  const VX_BYTE* bytes = entry.value.data();
  if (tag == 282 || tag == 283) {
    if (entry.value.size() >= 4) *(VX_DWORD*)val = Read4(bytes);
  } else if (tag == 296) {
    if (entry.value.size() >= 2) *(VX_WORD*)val = (VX_WORD)(Read2(bytes) - 1);
  } else {
    *(const VX_BYTE**)val = bytes;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Image attributes.

vx_dib_attribute::vx_dib_attribute()
    : m_nXDPI(-1),
      m_nYDPI(-1),
      m_fAspectRatio(-1.0f),
      m_wDPIUnit(0),
      m_nGifLeft(0),
      m_nGifTop(0),
      m_pGifLocalPalette(nullptr),
      m_nGifLocalPalNum(0),
      m_nBmpCompressType(0),
      m_pExif(new vx_dib_attribute_exif) {
  memset(m_strTime, 0, sizeof m_strTime);
}

vx_dib_attribute::~vx_dib_attribute() { delete m_pExif; }

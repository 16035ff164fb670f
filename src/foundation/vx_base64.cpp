// Base64 (standard alphabet).
#include "vx/vx_memory.h"
#include "vx/vx_util.h"

namespace {

// A character's position is its six-bit value, so the encoder indexes this string directly and
// DecodeTable inverts it.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
  VX_BYTE v[128];
  DecodeTable() {
    // 0xFF marks characters outside the alphabet. It is above 63, which is what DecodeStrict tests
    // for.
    memset(v, 0xFF, sizeof(v));
    for (int i = 0; i < 64; ++i) v[static_cast<int>(kAlphabet[i])] = static_cast<VX_BYTE>(i);
  }
};

const DecodeTable& Table() {
  // Built on the first call; the language makes this initialization run once even with several
  // threads.
  static const DecodeTable t;
  return t;
}

}  // namespace

wchar_t VX_DefaultBase64Encoder(VX_BYTE sixBits) {
  return static_cast<wchar_t>(kAlphabet[sixBits & 63]);
}

// The mask keeps the index inside the 128 entries but folds wider characters onto ASCII, so
// DecodeStrict checks the range before it calls a decoder.
VX_BYTE VX_DefaultBase64Decoder(wchar_t ch) { return Table().v[static_cast<VX_DWORD>(ch) & 0x7F]; }

vx_base64_encoder::vx_base64_encoder(wchar_t wEqual)
    : m_pEncoder(VX_DefaultBase64Encoder), m_wEqual(wEqual) {}

// With a null pDst only the needed length is returned, so callers can size the buffer first: 4
// bytes give 4 * (6 / 3) = 8 characters. No terminator is written.
int vx_base64_encoder::Encode(const VX_BYTE* pSrc, int iSrcLen, wchar_t* pDst) {
  VX_ASSERT(pSrc != nullptr);
  if (iSrcLen < 1) return 0;
  if (!pDst) return 4 * ((iSrcLen + 2) / 3);
  wchar_t* out = pDst;
  int i = 0;
  for (; i + 3 <= iSrcLen; i += 3) {
    // Three bytes form one 24-bit number, cut into four six-bit values from the top. The bytes of
    // "Man" make 0x4D616E, giving 19, 22, 5 and 46, or "TWFu".
    VX_DWORD v = (VX_DWORD(pSrc[i]) << 16) | (VX_DWORD(pSrc[i + 1]) << 8) | pSrc[i + 2];
    *out++ = m_pEncoder(VX_BYTE(v >> 18));
    *out++ = m_pEncoder(VX_BYTE((v >> 12) & 63));
    *out++ = m_pEncoder(VX_BYTE((v >> 6) & 63));
    *out++ = m_pEncoder(VX_BYTE(v & 63));
  }
  int rest = iSrcLen - i;
  // One leftover byte gives two characters and two pads, two bytes give three and one: "Ma"
  // becomes "TWE=".
  if (rest) {
    VX_DWORD v = VX_DWORD(pSrc[i]) << 16;
    if (rest == 2) v |= VX_DWORD(pSrc[i + 1]) << 8;
    *out++ = m_pEncoder(VX_BYTE(v >> 18));
    *out++ = m_pEncoder(VX_BYTE((v >> 12) & 63));
    *out++ = rest == 2 ? m_pEncoder(VX_BYTE((v >> 6) & 63)) : m_wEqual;
    *out++ = m_wEqual;
  }
  return static_cast<int>(out - pDst);
}

int vx_base64_encoder::Encode(const vx_stringc& src, vx_wstring& dst) {
  int len = src.GetLength();
  // An empty source returns 0 and leaves dst as it was.
  if (len < 1) return 0;
  const VX_BYTE* p = reinterpret_cast<const VX_BYTE*>(src.GetPtr());
  int n = Encode(p, len, nullptr);
  wchar_t* buf = dst.GetBuffer(n);
  Encode(p, len, buf);
  dst.ReleaseBuffer(n);
  return n;
}

int vx_base64_encoder::Encode(const vx_stringc& src, vx_string& dst) {
  vx_wstring wide;
  int n = Encode(src, wide);
  if (n > 0) dst = vx_string::FromUnicode(wide);
  return n;
}

vx_base64_decoder::vx_base64_decoder(wchar_t wEqual)
    : m_pDecoder(VX_DefaultBase64Decoder), m_wEqual(wEqual) {}

// The lenient decoder: trailing pads are optional and characters outside the alphabet are not
// refused. DecodeStrict is the one that reports bad input.
int vx_base64_decoder::Decode(const wchar_t* pSrc, int iSrcLen, VX_BYTE* pDst) {
  VX_ASSERT(pSrc != nullptr);
  int n = iSrcLen;
  while (n > 0 && pSrc[n - 1] == m_wEqual) --n;
  if (n <= 0) return 0;
  int rest = n % 4;
  // Without pads, 6 characters give 3 + 1 = 4 bytes and 7 give 3 + 2 = 5.
  int need = 3 * (n / 4) + (rest == 3 ? 2 : rest ? 1 : 0);
  if (!pDst) return need;
  VX_BYTE* out = pDst;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    VX_DWORD v = (VX_DWORD(m_pDecoder(pSrc[i])) << 18) | (VX_DWORD(m_pDecoder(pSrc[i + 1])) << 12) |
                 (VX_DWORD(m_pDecoder(pSrc[i + 2])) << 6) | VX_DWORD(m_pDecoder(pSrc[i + 3]));
    *out++ = VX_BYTE(v >> 16);
    *out++ = VX_BYTE(v >> 8);
    *out++ = VX_BYTE(v);
  }
  if (rest) {
    VX_DWORD v = VX_DWORD(m_pDecoder(pSrc[i])) << 18;
    if (rest >= 2) v |= VX_DWORD(m_pDecoder(pSrc[i + 1])) << 12;
    if (rest >= 3) v |= VX_DWORD(m_pDecoder(pSrc[i + 2])) << 6;
    *out++ = VX_BYTE(v >> 16);
    if (rest == 3) *out++ = VX_BYTE(v >> 8);
  }
  return static_cast<int>(out - pDst);
}

int vx_base64_decoder::Decode(const vx_wstringc& src, vx_string& dst) {
  int len = src.GetLength();
  if (len < 1) return 0;
  // The first pass only measures, the second fills the buffer. When there is nothing to decode,
  // dst is left alone.
  int n = Decode(src.GetPtr(), len, nullptr);
  if (n <= 0) return 0;
  VX_BYTE* buf = reinterpret_cast<VX_BYTE*>(dst.GetBuffer(n));
  n = Decode(src.GetPtr(), len, buf);
  dst.ReleaseBuffer(n);
  return n;
}

int vx_base64_decoder::Decode(const vx_stringc& src, vx_string& dst) {
  vx_wstring wide = vx_wstring::FromUTF8(src);
  return Decode(vx_wstringc(wide), dst);
}

// Returns the decoded length or -1, and changes dst only on success. Empty input is valid: it
// returns 0 and empties dst.
int vx_base64_decoder::DecodeStrict(const vx_stringc& src, vx_string& dst,
                                    VX_BOOL bSkipLineBreaks) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(src.GetPtr());
  int len = src.GetLength();
  // The significant characters, in quanta of four.
  unsigned char* chars =
      static_cast<unsigned char*>(VX_AllocMemoryOrAbort(static_cast<size_t>(len) + 1));
  int n = 0;
  for (int i = 0; i < len; ++i) {
    if (bSkipLineBreaks && (p[i] == '\n' || p[i] == '\r')) continue;
    chars[n++] = p[i];
  }
  int result = -1;
  vx_string out;
  // Missing pads are an error here, unlike in Decode.
  if (n % 4 == 0) {
    VX_BYTE* o = n ? reinterpret_cast<VX_BYTE*>(out.GetBuffer(3 * (n / 4))) : nullptr;
    int w = 0;
    bool ok = true;
    for (int i = 0; ok && i < n; i += 4) {
      VX_BYTE v[4];
      int pads = 0;
      for (int k = 0; k < 4; ++k) {
        unsigned char ch = chars[i + k];
        // A pad counts only in the last two places of a group. Its value of 0 keeps the bits
        // clean, and pads then decides how many bytes are written.
        if (static_cast<wchar_t>(ch) == m_wEqual && k >= 2) {
          ++pads;
          v[k] = 0;
          continue;
        }
        v[k] = (ch < 0x80 && !pads) ? m_pDecoder(ch) : 0xFF;
        if (v[k] > 63) ok = false;  // outside the alphabet, or data after '='
      }
      if (!ok) break;
      VX_DWORD bits =
          (VX_DWORD(v[0]) << 18) | (VX_DWORD(v[1]) << 12) | (VX_DWORD(v[2]) << 6) | v[3];
      o[w++] = VX_BYTE(bits >> 16);
      if (pads < 2) o[w++] = VX_BYTE(bits >> 8);
      if (pads < 1) o[w++] = VX_BYTE(bits);
    }
    if (ok) {
      // GetBuffer asked for three bytes per group; w is the true length once pads are taken off.
      if (n) out.ReleaseBuffer(w);
      result = w;
    }
  }
  VX_FreeMemory(chars);
  if (result >= 0) dst = out;
  return result;
}

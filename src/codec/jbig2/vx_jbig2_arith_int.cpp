// Arithmetic integer and symbol-ID decoding.
#include "vx_jbig2_arith_int.h"

namespace {

// Value bits and offset after each prefix of 0 to 5 leading ones.
const int kValueBits[6] = {2, 4, 6, 8, 12, 32};
// Each offset is the previous one plus the number of values the shorter prefix covers: 4 + 2^4 =
// 20, 20 + 2^6 = 84.
const int kOffsets[6] = {0, 4, 20, 84, 340, 4436};

}  // namespace

vx_jbig2_arith_int_decoder::vx_jbig2_arith_int_decoder() : m_Contexts(512, {0, 0}) {}

// Reads a sign, a prefix and then the value bits. Example: sign 0, prefix 1 0, bits 0101 give 5 +
// 4 = 9.
int vx_jbig2_arith_int_decoder::Decode(vx_jbig2_arith_decoder* decoder, int* value) {
  int prev = 1;
  auto bit = [&]() {
    const int d = decoder->DecodeBit(&m_Contexts[prev]);
    // The bits read so far choose the next context, with a leading 1 marking their start. From 256
    // on only the last eight bits are kept under a fixed bit 8, so the index stays below 512.
    prev = prev < 256 ? (prev << 1) | d : (((prev << 1) | d) & 511) | 256;
    return d;
  };
  const int sign = bit();
  int prefix = 0;
  while (prefix < 5 && bit()) prefix++;
  VX_UINT64 v = 0;
  for (int i = 0; i < kValueBits[prefix]; i++) v = (v << 1) | (VX_UINT64)bit();
  v += (VX_UINT64)kOffsets[prefix];
  // Minus zero has no use as a number and serves as the out-of-band signal.
  if (sign && v == 0) {
    *value = 0;
    return 1;
  }
  // Values beyond an int are clamped; no caller accepts them anyway.
  const VX_INT64 limit = 0x7FFFFFFF;
  const VX_INT64 magnitude = v > (VX_UINT64)limit ? limit : (VX_INT64)v;
  *value = (int)(sign ? -magnitude : magnitude);
  return 0;
}

vx_jbig2_arith_iaid_decoder::vx_jbig2_arith_iaid_decoder(VX_BYTE code_length)
    : m_Contexts((size_t)1 << (code_length > 31 ? 31 : code_length), {0, 0}),
      m_nCodeLength(code_length > 31 ? 31 : code_length) {}

// As above, a leading 1 precedes the bits read, and it is subtracted at the end. With length 3,
// bits 1 0 1 take prev through 3, 6 and 13, and 13 - 8 = 5. The contexts used are 1 to 7, within
// the 8 allocated.
void vx_jbig2_arith_iaid_decoder::Decode(vx_jbig2_arith_decoder* decoder, int* value) {
  VX_DWORD prev = 1;
  for (int i = 0; i < m_nCodeLength; i++) {
    prev = (prev << 1) | (VX_DWORD)decoder->DecodeBit(&m_Contexts[prev]);
  }
  *value = (int)(prev - ((VX_DWORD)1 << m_nCodeLength));
}

VX_BYTE VX_Jbig2SymbolCodeLength(VX_DWORD count) {
  VX_BYTE n = 0;
  while (n < 32 && ((VX_UINT64)1 << n) < count) n++;
  return n;
}

// Arithmetic integer decoders of symbol dictionaries and text regions: the
// IAx value decoders and the fixed-length symbol-ID decoder.
#ifndef VX_JBIG2_ARITH_INT_H
#define VX_JBIG2_ARITH_INT_H

#include <vector>

#include "vx_jbig2_arith.h"

class vx_jbig2_arith_int_decoder {
 public:
  vx_jbig2_arith_int_decoder();
  // 0 with a value, 1 for out-of-band (value 0).
  int Decode(vx_jbig2_arith_decoder* decoder, int* value);

 private:
  std::vector<VX_JBIG2_ARITH_CTX> m_Contexts;
};

class vx_jbig2_arith_iaid_decoder {
 public:
  // Symbol IDs of `code_length` bits (at most 31).
  explicit vx_jbig2_arith_iaid_decoder(VX_BYTE code_length);
  void Decode(vx_jbig2_arith_decoder* decoder, int* value);

 private:
  std::vector<VX_JBIG2_ARITH_CTX> m_Contexts;
  VX_BYTE m_nCodeLength;
};

// Bits of a symbol ID that tells `count` symbols apart: the smallest n with
// 2^n >= count (0 for one symbol or none).
VX_BYTE VX_Jbig2SymbolCodeLength(VX_DWORD count);

#endif  // VX_JBIG2_ARITH_INT_H

// JBIG2 writer of bilevel images: one generic region, arithmetic coded with
// template 0 and optional typical prediction.
#ifndef VX_JBIG2_ENCODER_H
#define VX_JBIG2_ENCODER_H

#include <vector>

#include "vx_jbig2_arith.h"

// MQ arithmetic coder; the coded bytes end with the 0xFF 0xAC marker.
class vx_jbig2_mq_encoder {
 public:
  vx_jbig2_mq_encoder();
  void Encode(VX_JBIG2_ARITH_CTX* cx, int bit);
  // Flushes the coder and appends the data to `out`.
  void Finish(std::vector<VX_BYTE>* out);

 private:
  void RenormE();
  void ByteOut();

  std::vector<VX_BYTE> m_Out;  // m_Out[0] is the byte before the data
  VX_DWORD m_A = 0x8000;
  VX_DWORD m_C = 0;
  int m_CT = 12;
};

// Coded data of a generic region over `height` rows of `pitch` bytes
// (pixel x in bit 7 - x % 8 of byte x / 8, 1 = black), template 0 with the
// nominal adaptive pixels.
void VX_Jbig2EncodeGenericData(const VX_BYTE* rows, int width, int height, int pitch, bool tpgdon,
                               std::vector<VX_BYTE>* out);

#endif  // VX_JBIG2_ENCODER_H

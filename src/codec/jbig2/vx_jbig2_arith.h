// Adaptive binary arithmetic (MQ) decoder of JBIG2 data.
#ifndef VX_JBIG2_ARITH_H
#define VX_JBIG2_ARITH_H

#include "vx/vx_system.h"
#include "vx_jbig2_bitstream.h"

// One adaptive context; zeroed contexts start with MPS 0 in state 0.
struct VX_JBIG2_ARITH_CTX {
  VX_BYTE MPS;
  VX_BYTE I;
};

// One probability estimation state of the MQ coder.
struct VX_JBIG2_QE_ENTRY {
  VX_WORD qe;
  VX_BYTE nmps;
  VX_BYTE nlps;
  VX_BYTE switch_mps;
};
extern const VX_JBIG2_QE_ENTRY kJbig2QeTable[47];

// A zeroed array of `count` contexts from the core allocator (free with
// VX_FreeMemory); null when memory runs out.
VX_JBIG2_ARITH_CTX* VX_Jbig2AllocContexts(size_t count);

class vx_jbig2_arith_decoder {
 public:
  // Starts decoding at the stream's byte position. Past the end of the data
  // the decoder reads 0xFF bytes, so it never fails and never reads beyond.
  explicit vx_jbig2_arith_decoder(vx_jbig2_bitstream* stream);

  int DecodeBit(VX_JBIG2_ARITH_CTX* cx);

 private:
  void ByteIn();

  VX_BYTE m_B = 0;
  VX_DWORD m_C = 0;
  VX_DWORD m_A = 0;
  VX_DWORD m_CT = 0;
  vx_jbig2_bitstream* m_pStream;
};

// After arithmetic data: to the byte boundary and past the two-byte marker
// at which the decoder stopped.
void VX_Jbig2EndArithData(vx_jbig2_bitstream* stream);

#endif  // VX_JBIG2_ARITH_H

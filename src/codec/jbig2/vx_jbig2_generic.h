// Generic region decoding: arithmetic (every template, typical prediction,
// skip bitmap, adaptive pixels) and MMR.
#ifndef VX_JBIG2_GENERIC_H
#define VX_JBIG2_GENERIC_H

#include "vx_jbig2_arith.h"
#include "vx_jbig2_bitstream.h"
#include "vx_jbig2_image.h"

// Number of contexts a generic region of `gb_template` needs.
size_t VX_Jbig2GenericContextCount(int gb_template);

class vx_jbig2_grd_proc {
 public:
  bool MMR = false;
  int GBW = 0;
  int GBH = 0;
  VX_BYTE GBTEMPLATE = 0;
  bool TPGDON = false;
  bool USESKIP = false;
  const vx_jbig2_image* SKIP = nullptr;  // not owned
  // GBATX1, GBATY1 ... GBATX4, GBATY4.
  VX_INT32 GBAT[8] = {0};

  // A new GBW x GBH bitmap (the caller owns it), or null when the size is
  // not positive-or-zero within the pixel budget or memory runs out. A
  // region with a zero size yields a bitmap without store and reads nothing.
  vx_jbig2_image* DecodeArith(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts);
  // The two implementations DecodeArith chooses from; both give the same
  // bits. The byte-wise one takes the nominal adaptive pixels only.
  vx_jbig2_image* DecodeArithGeneral(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts);
  vx_jbig2_image* DecodeArithFast(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts);
  // True when the byte-wise implementation applies.
  bool CanDecodeFast() const;
  // Group 4 data from the stream's bit position; the stream is left after
  // the last code bit read.
  vx_jbig2_image* DecodeMMR(vx_jbig2_bitstream* stream);

 private:
  vx_jbig2_image* NewRegion() const;
};

#endif  // VX_JBIG2_GENERIC_H

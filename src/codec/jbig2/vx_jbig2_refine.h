// Generic refinement region decoding: a bitmap coded relative to a
// reference bitmap.
#ifndef VX_JBIG2_REFINE_H
#define VX_JBIG2_REFINE_H

#include "vx_jbig2_arith.h"
#include "vx_jbig2_image.h"

// Number of contexts a refinement region of `gr_template` needs.
size_t VX_Jbig2RefineContextCount(int gr_template);

class vx_jbig2_grrd_proc {
 public:
  int GRW = 0;
  int GRH = 0;
  int GRTEMPLATE = 0;                           // non-zero means template 1
  const vx_jbig2_image* GRREFERENCE = nullptr;  // not owned
  int GRREFERENCEDX = 0;
  int GRREFERENCEDY = 0;
  bool TPGRON = false;
  // GRATX1, GRATY1, GRATX2, GRATY2.
  int GRAT[4] = {0};

  // A new GRW x GRH bitmap (the caller owns it), or null when there is no
  // reference, the size is unusable or memory runs out.
  vx_jbig2_image* Decode(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts);
  vx_jbig2_image* DecodeGeneral(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts);
  vx_jbig2_image* DecodeFast(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts);
  // True when the byte-wise implementation applies: no horizontal offset,
  // the reference as wide as the region, nominal adaptive pixels.
  bool CanDecodeFast() const;

 private:
  vx_jbig2_image* NewRegion() const;
};

#endif  // VX_JBIG2_REFINE_H

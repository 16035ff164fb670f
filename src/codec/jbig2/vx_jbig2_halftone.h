// Pattern dictionaries and halftone regions: a grid of gray values, each
// selecting one pattern.
#ifndef VX_JBIG2_HALFTONE_H
#define VX_JBIG2_HALFTONE_H

#include <vector>

#include "vx_jbig2_arith.h"
#include "vx_jbig2_bitstream.h"
#include "vx_jbig2_image.h"

// Holds the parameters and entry points for decoding pattern dictionaries, gray-scale images and
// halftone regions. A caller fills in the public fields, then calls the method that matches the
// coding of its data. The dictionary frees its patterns on destruction, so it must outlive any
// halftone decoder whose HPATS points into it.
class vx_jbig2_pattern_dict : public vx_object {
 public:
  ~vx_jbig2_pattern_dict();
  std::vector<vx_jbig2_image*> m_Patterns;  // owned, never null
};

class vx_jbig2_pdd_proc {
 public:
  bool HDMMR = false;
  VX_BYTE HDPW = 0;
  VX_BYTE HDPH = 0;
  // Largest pattern index, so the dictionary holds GRAYMAX + 1 patterns.
  VX_DWORD GRAYMAX = 0;
  VX_BYTE HDTEMPLATE = 0;

  vx_jbig2_pattern_dict* DecodeArith(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts);
  vx_jbig2_pattern_dict* DecodeMMR(vx_jbig2_bitstream* stream);

 private:
  vx_jbig2_pattern_dict* Split(const vx_jbig2_image* collective) const;
};

class vx_jbig2_gsid_proc {
 public:
  bool GSMMR = false;
  bool GSUSESKIP = false;
  VX_BYTE GSBPP = 0;
  VX_DWORD GSW = 0;
  VX_DWORD GSH = 0;
  VX_BYTE GSTEMPLATE = 0;
  // Borrowed GSW x GSH bitmap, passed on by the arithmetic path only; it must live until decoding
  // returns.
  const vx_jbig2_image* GSKIP = nullptr;

  // GSW x GSH gray values row after row; false on failure.
  bool DecodeArith(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts,
                   std::vector<VX_DWORD>* values);
  bool DecodeMMR(vx_jbig2_bitstream* stream, std::vector<VX_DWORD>* values);
};

class vx_jbig2_htrd_proc {
 public:
  int HBW = 0;
  int HBH = 0;
  bool HMMR = false;
  VX_BYTE HTEMPLATE = 0;
  VX_DWORD HNUMPATS = 0;
  // Must hold at least HNUMPATS pointers, as gray values are clamped to that count.
  vx_jbig2_image* const* HPATS = nullptr;  // not owned
  int HDEFPIXEL = 0;
  int HCOMBOP = 0;
  bool HENABLESKIP = false;
  VX_DWORD HGW = 0;
  VX_DWORD HGH = 0;
  // Grid origin and the steps below are in 1/256 pixel.
  VX_INT32 HGX = 0;
  VX_INT32 HGY = 0;
  VX_WORD HRX = 0;
  VX_WORD HRY = 0;
  // Pattern size as used for the skip test; drawing takes the size of the pattern bitmap itself.
  VX_BYTE HPW = 0;
  VX_BYTE HPH = 0;

  vx_jbig2_image* DecodeArith(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts);
  vx_jbig2_image* DecodeMMR(vx_jbig2_bitstream* stream);

 private:
  vx_jbig2_image* Decode(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts,
                         vx_jbig2_bitstream* stream);
  void GridPosition(VX_DWORD mg, VX_DWORD ng, VX_INT64* x, VX_INT64* y) const;
};

#endif  // VX_JBIG2_HALFTONE_H

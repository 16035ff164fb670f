// Pattern dictionary, gray-scale image and halftone region decoding.
#include "vx_jbig2_halftone.h"

#include <memory>

#include "vx_jbig2_generic.h"
#include "vx_jbig2_limits.h"

// Decodes a grid of gray values and paints one pattern per grid cell. A pattern dictionary is
// decoded as one wide strip and cut into equal pieces; the halftone decoder later indexes such an
// array of patterns. For a region, the number of patterns sets how many bit planes are read, the
// planes become gray values, and each value selects the pattern drawn at its computed position.
// All planes of one region use the same arithmetic decoder and contexts, or the same MMR stream,
// so they must be read in order. Returned objects belong to the caller, and failure gives null or
// false.
vx_jbig2_pattern_dict::~vx_jbig2_pattern_dict() {
  for (vx_jbig2_image* p : m_Patterns) delete p;
}

// Pattern g is copied from columns g * HDPW onward: with HDPW 8, pattern 3 starts at column 24.
// Both callers check the full strip width first, which keeps that product within an int.
vx_jbig2_pattern_dict* vx_jbig2_pdd_proc::Split(const vx_jbig2_image* collective) const {
  if (!collective || !collective->HasStore()) return nullptr;
  // Holding the dictionary here means a failed cut also frees the patterns already pushed, through
  // its destructor.
  std::unique_ptr<vx_jbig2_pattern_dict> dict(new vx_jbig2_pattern_dict);
  for (VX_DWORD g = 0; g <= GRAYMAX; g++) {
    vx_jbig2_image* p = collective->SubImage((int)(g * HDPW), 0, HDPW, HDPH);
    if (!p) return nullptr;
    dict->m_Patterns.push_back(p);
  }
  return dict.release();
}

vx_jbig2_pattern_dict* vx_jbig2_pdd_proc::DecodeArith(vx_jbig2_arith_decoder* decoder,
                                                      VX_JBIG2_ARITH_CTX* contexts) {
  // Widened before adding 1, since a GRAYMAX of 0xFFFFFFFF would wrap to 0 in 32 bits. The width
  // is narrowed to int only after the size check.
  const VX_INT64 width = ((VX_INT64)GRAYMAX + 1) * HDPW;
  if (!VX_Jbig2SizeOk(width, HDPH)) return nullptr;
  vx_jbig2_grd_proc grd;
  grd.GBW = (int)width;
  grd.GBH = HDPH;
  grd.GBTEMPLATE = HDTEMPLATE;
  // The first adaptive pixel looks exactly one pattern to the left, so each pixel is predicted
  // from the same spot in the previous pattern.
  grd.GBAT[0] = -(int)HDPW;
  grd.GBAT[1] = 0;
  // Only template 0 has four adaptive pixels; the other templates use the first pair alone.
  if (HDTEMPLATE == 0) {
    const int rest[6] = {-3, -1, 2, -2, -2, -2};
    for (int i = 0; i < 6; i++) grd.GBAT[2 + i] = rest[i];
  }
  std::unique_ptr<vx_jbig2_image> collective(grd.DecodeArith(decoder, contexts));
  return Split(collective.get());
}

vx_jbig2_pattern_dict* vx_jbig2_pdd_proc::DecodeMMR(vx_jbig2_bitstream* stream) {
  const VX_INT64 width = ((VX_INT64)GRAYMAX + 1) * HDPW;
  if (!VX_Jbig2SizeOk(width, HDPH)) return nullptr;
  vx_jbig2_grd_proc grd;
  grd.MMR = true;
  grd.GBW = (int)width;
  grd.GBH = HDPH;
  // A null strip needs no test here because Split turns it into a null dictionary.
  std::unique_ptr<vx_jbig2_image> collective(grd.DecodeMMR(stream));
  return Split(collective.get());
}

namespace {

// Gray-coded planes to plain values.
bool PlanesToValues(std::vector<std::unique_ptr<vx_jbig2_image>>* planes, VX_DWORD w, VX_DWORD h,
                    std::vector<VX_DWORD>* values) {
  const int bpp = (int)planes->size();
  // Undoes the Gray coding from the second highest plane down. Each plane needs the already
  // restored plane above it, so the order cannot be reversed. Coded bits 1,1,0 become 1, 1^1=0,
  // 0^0=0, which is the value 4.
  for (int j = bpp - 2; j >= 0; j--) {
    (*planes)[j]->ComposeFrom(0, 0, (*planes)[j + 1].get(), VX_JBIG2_COMPOSE_XOR);
  }
  values->assign((size_t)w * h, 0);
  for (VX_DWORD y = 0; y < h; y++) {
    for (VX_DWORD x = 0; x < w; x++) {
      VX_DWORD v = 0;
      // The highest plane is shifted in first and so ends up as the most significant bit.
      for (int j = bpp - 1; j >= 0; j--) v = (v << 1) | (VX_DWORD)(*planes)[j]->GetPixel(x, y);
      (*values)[(size_t)y * w + x] = v;
    }
  }
  return true;
}

}  // namespace

bool vx_jbig2_gsid_proc::DecodeArith(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* contexts,
                                     std::vector<VX_DWORD>* values) {
  // More than 32 planes would not fit a VX_DWORD value, and the size check must precede the casts
  // of GSW and GSH to int.
  if (!GSBPP || GSBPP > 32 || !VX_Jbig2SizeOk(GSW, GSH)) return false;
  std::vector<std::unique_ptr<vx_jbig2_image>> planes(GSBPP);
  // The highest plane comes first in the data. The contexts are not reset between planes, so what
  // they learn from one carries over to the next.
  for (int j = GSBPP - 1; j >= 0; j--) {
    vx_jbig2_grd_proc grd;
    grd.GBW = (int)GSW;
    grd.GBH = (int)GSH;
    grd.GBTEMPLATE = GSTEMPLATE;
    grd.USESKIP = GSUSESKIP;
    grd.SKIP = GSKIP;
    grd.GBAT[0] = GSTEMPLATE <= 1 ? 3 : 2;
    grd.GBAT[1] = -1;
    if (GSTEMPLATE == 0) {
      const int rest[6] = {-3, -1, 2, -2, -2, -2};
      for (int i = 0; i < 6; i++) grd.GBAT[2 + i] = rest[i];
    }
    planes[j].reset(grd.DecodeArith(decoder, contexts));
    // A bitmap without store counts as failure too, so the conversion to values works on real
    // planes only.
    if (!planes[j] || !planes[j]->HasStore()) return false;
  }
  return PlanesToValues(&planes, GSW, GSH, values);
}

bool vx_jbig2_gsid_proc::DecodeMMR(vx_jbig2_bitstream* stream, std::vector<VX_DWORD>* values) {
  if (!GSBPP || GSBPP > 32 || !VX_Jbig2SizeOk(GSW, GSH)) return false;
  std::vector<std::unique_ptr<vx_jbig2_image>> planes(GSBPP);
  for (int j = GSBPP - 1; j >= 0; j--) {
    vx_jbig2_grd_proc grd;
    // No skip bitmap or template is passed on, as MMR coding uses neither.
    grd.MMR = true;
    grd.GBW = (int)GSW;
    grd.GBH = (int)GSH;
    planes[j].reset(grd.DecodeMMR(stream));
    if (!planes[j] || !planes[j]->HasStore()) return false;
    // The code bits of a plane may end inside a byte.
    stream->AlignByte();
    stream->Skip(3);
  }
  return PlanesToValues(&planes, GSW, GSH, values);
}

void vx_jbig2_htrd_proc::GridPosition(VX_DWORD mg, VX_DWORD ng, VX_INT64* x, VX_INT64* y) const {
  // 64-bit sums with floor shifts: negative positions stay negative and
  // large grids cannot overflow.
  const VX_INT64 fx = (VX_INT64)HGX + (VX_INT64)mg * HRY + (VX_INT64)ng * HRX;
  // Positions are in 1/256 pixel. A step along a row adds (HRX, -HRY) and a step down adds (HRY,
  // HRX), so the two axes are perpendicular. With HGX = HGY = 0, HRX = 2048 and HRY = 256, cell mg
  // = 1, ng = 2 gives 4352 >> 8 = 17 and 1536 >> 8 = 6.
  const VX_INT64 fy = (VX_INT64)HGY + (VX_INT64)mg * HRX - (VX_INT64)ng * HRY;
  *x = fx >> 8;
  *y = fy >> 8;
}

vx_jbig2_image* vx_jbig2_htrd_proc::DecodeArith(vx_jbig2_arith_decoder* decoder,
                                                VX_JBIG2_ARITH_CTX* contexts) {
  return Decode(decoder, contexts, nullptr);
}

vx_jbig2_image* vx_jbig2_htrd_proc::DecodeMMR(vx_jbig2_bitstream* stream) {
  return Decode(nullptr, nullptr, stream);
}

// Shared by both codings: a non-null stream selects MMR, otherwise decoder and contexts are used.
vx_jbig2_image* vx_jbig2_htrd_proc::Decode(vx_jbig2_arith_decoder* decoder,
                                           VX_JBIG2_ARITH_CTX* contexts,
                                           vx_jbig2_bitstream* stream) {
  if (HBW < 0 || HBH < 0 || !HNUMPATS || !HPATS || !VX_Jbig2SizeOk(HGW, HGH)) return nullptr;
  std::unique_ptr<vx_jbig2_image> region(new vx_jbig2_image(HBW, HBH));
  // A region of zero width or height may lack a store; any other region without one is a failure.
  if (HBW > 0 && HBH > 0 && !region->HasStore()) return nullptr;
  // The background has to be in place before any pattern is combined with it.
  region->Fill(HDEFPIXEL != 0);
  std::unique_ptr<vx_jbig2_image> skip;
  const bool use_skip = HENABLESKIP && !stream;
  if (use_skip) {
    skip.reset(new vx_jbig2_image((int)HGW, (int)HGH));
    if (!skip->HasStore()) return nullptr;
    for (VX_DWORD mg = 0; mg < HGH; mg++) {
      for (VX_DWORD ng = 0; ng < HGW; ng++) {
        VX_INT64 x, y;
        GridPosition(mg, ng, &x, &y);
        // True when no pixel of the pattern can touch the region. With HPW 8, x = -8 is outside,
        // while x = -7 still shows one column.
        const bool outside = x + HPW <= 0 || x >= HBW || y + HPH <= 0 || y >= HBH;
        skip->SetPixel((int)ng, (int)mg, outside ? 1 : 0);
      }
    }
  }
  // Smallest plane count that can number all patterns, but at least one: 16 patterns need 4
  // planes, 17 need 5. The 64-bit shift keeps the test valid up to 31.
  VX_BYTE bpp = 1;
  while (bpp < 32 && ((VX_UINT64)1 << bpp) < HNUMPATS) bpp++;
  vx_jbig2_gsid_proc gsid;
  gsid.GSMMR = stream != nullptr;
  gsid.GSUSESKIP = use_skip;
  gsid.GSKIP = skip.get();
  gsid.GSBPP = bpp;
  gsid.GSW = HGW;
  gsid.GSH = HGH;
  gsid.GSTEMPLATE = HTEMPLATE;
  std::vector<VX_DWORD> gray;
  const bool ok =
      stream ? gsid.DecodeMMR(stream, &gray) : gsid.DecodeArith(decoder, contexts, &gray);
  if (!ok) return nullptr;
  for (VX_DWORD mg = 0; mg < HGH; mg++) {
    for (VX_DWORD ng = 0; ng < HGW; ng++) {
      VX_INT64 x, y;
      GridPosition(mg, ng, &x, &y);
      // A gray value beyond the patterns selects the last one rather than
      // reading past the array.
      VX_DWORD gi = gray[(size_t)mg * HGW + ng];
      // HNUMPATS was checked to be nonzero, so the subtraction cannot wrap.
      if (gi >= HNUMPATS) gi = HNUMPATS - 1;
      // Tested on the 64-bit values, before the casts to int below could cut them.
      if (x < -kJbig2MaxOffset || x > kJbig2MaxOffset || y < -kJbig2MaxOffset ||
          y > kJbig2MaxOffset) {
        continue;
      }
      // Cells are drawn row by row; where patterns overlap, the operator can make this order
      // visible. A pattern wholly outside the region changes nothing.
      region->ComposeFrom((int)x, (int)y, HPATS[gi], HCOMBOP);
    }
  }
  return region.release();
}

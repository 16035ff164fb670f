// Generic region, generic refinement region and table segments.
#include <memory>

#include "vx_jbig2_arith.h"
#include "vx_jbig2_context.h"
#include "vx_jbig2_generic.h"
#include "vx_jbig2_limits.h"
#include "vx_jbig2_refine.h"

namespace {

// Region sizes must fit the pixel budget; a zero size is an empty region.
bool RegionSizeOk(VX_DWORD width, VX_DWORD height) {
  return width == 0 || height == 0 || VX_Jbig2SizeOk(width, height);
}

struct ContextsDeleter {
  void operator()(VX_JBIG2_ARITH_CTX* p) const { VX_FreeMemory(p); }
};
using ContextArray = std::unique_ptr<VX_JBIG2_ARITH_CTX, ContextsDeleter>;

}  // namespace

bool vx_jbig2_context::ChargePixels(VX_DWORD width, VX_DWORD height, VX_INT64 weight) {
  return VX_Jbig2Charge(m_pWork, (VX_INT64)width * height * weight);
}

int vx_jbig2_context::ParseGenericRegion(vx_jbig2_segment* seg, vx_jbig2_bitstream* stream) {
  VX_JBIG2_REGION_INFO info;
  VX_BYTE flags;
  if (ParseRegionInfo(stream, &info) != VX_JBIG2_OK || !stream->ReadByte(&flags)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  vx_jbig2_grd_proc grd;
  grd.MMR = flags & 1;
  grd.GBTEMPLATE = (flags >> 1) & 3;
  grd.TPGDON = (flags >> 3) & 1;
  if (!grd.MMR) {
    const int count = grd.GBTEMPLATE == 0 ? 8 : 2;
    for (int i = 0; i < count; i++) {
      VX_BYTE b;
      if (!stream->ReadByte(&b)) return VX_JBIG2_ERR_TRUNCATED;
      grd.GBAT[i] = (signed char)b;
    }
  }
  // A region of unknown length gives its real height in its row count.
  if (seg->m_bHasRowCount && (info.height == 0xFFFFFFFF || seg->m_dwRowCount < info.height)) {
    info.height = seg->m_dwRowCount;
  }
  // The general context costs many times the fast one: charged so.
  const VX_INT64 weight = grd.MMR               ? kJbig2MmrWork
                          : grd.CanDecodeFast() ? kJbig2FastWork
                                                : kJbig2GeneralWork;
  if (!RegionSizeOk(info.width, info.height) || !ChargePixels(info.width, info.height, weight)) {
    return VX_JBIG2_ERR_LIMIT;
  }
  grd.GBW = (int)info.width;
  grd.GBH = (int)info.height;
  std::unique_ptr<vx_jbig2_image> image;
  if (grd.MMR) {
    image.reset(grd.DecodeMMR(stream));
    stream->AlignByte();
  } else {
    ContextArray contexts(VX_Jbig2AllocContexts(VX_Jbig2GenericContextCount(grd.GBTEMPLATE)));
    if (!contexts) return VX_JBIG2_ERR_FAILED;
    vx_jbig2_arith_decoder decoder(stream);
    image.reset(grd.DecodeArith(&decoder, contexts.get()));
    VX_Jbig2EndArithData(stream);
  }
  if (!image) return VX_JBIG2_ERR_FAILED;
  return FinishRegion(seg, info, std::move(image));
}

int vx_jbig2_context::ParseGenericRefinementRegion(vx_jbig2_segment* seg,
                                                   vx_jbig2_bitstream* stream) {
  VX_JBIG2_REGION_INFO info;
  VX_BYTE flags;
  if (ParseRegionInfo(stream, &info) != VX_JBIG2_OK || !stream->ReadByte(&flags)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  vx_jbig2_grrd_proc grrd;
  grrd.GRTEMPLATE = flags & 1;
  grrd.TPGRON = (flags >> 1) & 1;
  if (grrd.GRTEMPLATE == 0) {
    for (int i = 0; i < 4; i++) {
      VX_BYTE b;
      if (!stream->ReadByte(&b)) return VX_JBIG2_ERR_TRUNCATED;
      grrd.GRAT[i] = (signed char)b;
    }
  }
  if (!RegionSizeOk(info.width, info.height)) return VX_JBIG2_ERR_LIMIT;
  grrd.GRW = (int)info.width;
  grrd.GRH = (int)info.height;
  // Charged by the path the reference allows (the page under the region,
  // as wide as it, or the referred region), before anything is cut out or
  // decoded.
  vx_jbig2_segment* referred =
      seg->m_Referred.empty() ? nullptr : FindSegmentByNumber(seg->m_Referred[0]);
  const bool fast =
      (grrd.GRTEMPLATE ||
       (grrd.GRAT[0] == -1 && grrd.GRAT[1] == -1 && grrd.GRAT[2] == -1 && grrd.GRAT[3] == -1)) &&
      (seg->m_Referred.empty() ||
       (referred && referred->m_pImage && referred->m_pImage->GetWidth() == grrd.GRW));
  if (!ChargePixels(info.width, info.height, fast ? kJbig2RefineWork : kJbig2GeneralWork)) {
    return VX_JBIG2_ERR_LIMIT;
  }
  // Without a referred segment the reference is the part of the page under
  // the region, cut out: its neighbours beyond the region's edges count as
  // 0, as other decoders read them.
  std::unique_ptr<vx_jbig2_image> page_part;
  if (seg->m_Referred.empty()) {
    if (!m_pPage) return VX_JBIG2_ERR_FAILED;
    if (grrd.GRW > 0 && grrd.GRH > 0) {
      page_part.reset(m_pPage->SubImage(info.x, info.y, grrd.GRW, grrd.GRH));
      if (!page_part) return VX_JBIG2_ERR_FAILED;
      grrd.GRREFERENCE = page_part.get();
    } else {
      grrd.GRREFERENCE = m_pPage.get();
    }
  } else {
    vx_jbig2_segment* ref = FindSegmentByNumber(seg->m_Referred[0]);
    if (!ref || !ref->IsIntermediateRegion() || !ref->m_pImage) return VX_JBIG2_ERR_FAILED;
    grrd.GRREFERENCE = ref->m_pImage.get();
  }
  ContextArray contexts(VX_Jbig2AllocContexts(VX_Jbig2RefineContextCount(grrd.GRTEMPLATE)));
  if (!contexts) return VX_JBIG2_ERR_FAILED;
  vx_jbig2_arith_decoder decoder(stream);
  std::unique_ptr<vx_jbig2_image> image(grrd.Decode(&decoder, contexts.get()));
  if (!image) return VX_JBIG2_ERR_FAILED;
  VX_Jbig2EndArithData(stream);
  return FinishRegion(seg, info, std::move(image));
}

int vx_jbig2_context::ParseTable(vx_jbig2_segment* seg, vx_jbig2_bitstream* stream) {
  std::unique_ptr<vx_jbig2_huffman_table> table(new vx_jbig2_huffman_table(stream));
  if (!table->IsOK()) return VX_JBIG2_ERR_FAILED;
  stream->AlignByte();
  seg->m_nResultKind = VX_JBIG2_RESULT_HUFFMAN_TABLE;
  seg->m_pHuffmanTable = std::move(table);
  return VX_JBIG2_OK;
}

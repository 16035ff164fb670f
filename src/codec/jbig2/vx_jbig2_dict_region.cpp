// Symbol dictionary, text region, pattern dictionary and halftone region
// segments.
#include <memory>
#include <vector>

#include "vx_jbig2_arith_int.h"
#include "vx_jbig2_context.h"
#include "vx_jbig2_generic.h"
#include "vx_jbig2_halftone.h"
#include "vx_jbig2_limits.h"
#include "vx_jbig2_refine.h"
#include "vx_jbig2_symbol.h"
#include "vx_jbig2_text.h"

namespace {

using Table = std::unique_ptr<vx_jbig2_huffman_table>;

// Accepts an empty region, say 0 by 500, without consulting VX_Jbig2SizeOk, so the size limit
// applies to regions that have pixels.
bool RegionSizeOk(VX_DWORD width, VX_DWORD height) {
  return width == 0 || height == 0 || VX_Jbig2SizeOk(width, height);
}

// Reads adaptive pixel offsets as signed bytes, x before y, so 0xFF becomes -1. On false the
// entries before the failing byte are already written; the callers then give up on the segment.
bool ReadSignedBytes(vx_jbig2_bitstream* stream, int count, int* out) {
  for (int i = 0; i < count; i++) {
    VX_BYTE b;
    if (!stream->ReadByte(&b)) return false;
    out[i] = (signed char)b;
  }
  return true;
}

// Picks a standard table or the next user table among the referred-to
// table segments. `standard` maps a selection to a table number, 0 where
// the selection is not allowed, -1 for a user table.
class TablePicker {
 public:
  TablePicker(const vx_jbig2_context* ctx, const vx_jbig2_segment* seg) : m_ctx(ctx), m_seg(seg) {}
  // Null when the selection is not allowed or no user table is left.
  const vx_jbig2_huffman_table* Pick(int number) {
    if (number == 0) return nullptr;
    if (number > 0) {
      // The picker owns the standard tables it creates. Growing m_Own moves the unique_ptrs but
      // not the tables, so pointers handed out earlier stay valid. They die with the picker, which
      // therefore has to outlive the decoding call.
      m_Own.emplace_back(VX_Jbig2NewStandardTable(number));
      return m_Own.back().get();
    }
    // m_nUser advances with each user selection, so the order of the Pick calls decides which
    // table segment goes where. With user tables for DH and BMSIZE but a standard one for DW, DH
    // takes index 0 and BMSIZE index 1.
    vx_jbig2_segment* t =
        m_ctx->FindReferredSegmentByTypeAndIndex(m_seg, VX_JBIG2_SEG_TABLES, m_nUser++);
    return t && t->m_pHuffmanTable ? t->m_pHuffmanTable.get() : nullptr;
  }

 private:
  const vx_jbig2_context* m_ctx;
  const vx_jbig2_segment* m_seg;
  int m_nUser = 0;
  std::vector<Table> m_Own;
};

}  // namespace

// Reads the header fields in stream order, collects the input symbols, picks the Huffman tables,
// prepares the contexts and then runs the decoder. The segment receives its result at the very
// end, so a failure on the way leaves its result fields untouched.
int vx_jbig2_context::ParseSymbolDict(vx_jbig2_segment* seg, vx_jbig2_bitstream* stream) {
  VX_WORD flags;
  if (!stream->ReadShort(&flags)) return VX_JBIG2_ERR_TRUNCATED;
  vx_jbig2_sdd_proc sdd;
  sdd.SDHUFF = flags & 1;
  sdd.SDREFAGG = (flags >> 1) & 1;
  const int dh_sel = (flags >> 2) & 3, dw_sel = (flags >> 4) & 3;
  const int bmsize_sel = (flags >> 6) & 1, agginst_sel = (flags >> 7) & 1;
  const bool ctx_used = (flags >> 8) & 1, ctx_retained = (flags >> 9) & 1;
  sdd.SDTEMPLATE = (flags >> 10) & 3;
  sdd.SDRTEMPLATE = ((flags >> 12) & 3) ? 1 : 0;
  // Template 0 has four adaptive pixels, hence 8 bytes; the other templates have one, hence 2.
  // Huffman coded dictionaries carry none at this place, and reading them regardless would shift
  // the fields that follow.
  if (!sdd.SDHUFF && !ReadSignedBytes(stream, sdd.SDTEMPLATE == 0 ? 8 : 2, sdd.SDAT)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  if (sdd.SDREFAGG && sdd.SDRTEMPLATE == 0 && !ReadSignedBytes(stream, 4, sdd.SDRAT)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  if (!stream->ReadInteger(&sdd.SDNUMEXSYMS) || !stream->ReadInteger(&sdd.SDNUMNEWSYMS)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  // Both counts come straight from the stream and are bounded before the decoder sees them; 65535
  // is the largest value accepted.
  if (sdd.SDNUMEXSYMS >= 65536 || sdd.SDNUMNEWSYMS >= 65536) return VX_JBIG2_ERR_LIMIT;
  std::vector<vx_jbig2_image*> insyms;
  const vx_jbig2_symbol_dict* last = nullptr;
  for (VX_DWORD number : seg->m_Referred) {
    vx_jbig2_segment* ref = FindSegmentByNumber(number);
    // A number that cannot be found is an error, whereas a segment of another type is skipped,
    // because table segments are listed among the same references.
    if (!ref) return VX_JBIG2_ERR_FAILED;
    if (ref->GetType() != VX_JBIG2_SEG_SYMBOL_DICT) continue;
    if (!ref->m_pSymbolDict) return VX_JBIG2_ERR_FAILED;
    last = ref->m_pSymbolDict.get();
    // Symbols are numbered by position across the dictionaries in reference order: after one of 10
    // symbols, the first symbol of the next has number 10. Just the pointers are copied, so the
    // referred-to dictionaries must stay alive while decoding runs.
    insyms.insert(insyms.end(), last->m_Symbols.begin(), last->m_Symbols.end());
  }
  // Input symbols come from at most 64 dictionaries of fewer than 65536.
  sdd.SDNUMINSYMS = (VX_DWORD)insyms.size();
  sdd.SDINSYMS = insyms.data();
  TablePicker tables(this, seg);
  if (sdd.SDHUFF) {
    static const int kDh[4] = {4, 5, 0, -1}, kDw[4] = {2, 3, 0, -1};
    if (dh_sel == 2 || dw_sel == 2) return VX_JBIG2_ERR_FAILED;
    // Keep the order DH, DW, BMSIZE, AGGINST, since user tables are handed out by call order.
    // AGGINST is picked for SDREFAGG alone; otherwise its selection bit uses up no table.
    sdd.SDHUFFDH = tables.Pick(kDh[dh_sel]);
    sdd.SDHUFFDW = tables.Pick(kDw[dw_sel]);
    sdd.SDHUFFBMSIZE = tables.Pick(bmsize_sel ? -1 : 1);
    if (sdd.SDREFAGG) sdd.SDHUFFAGGINST = tables.Pick(agginst_sel ? -1 : 1);
    if (!sdd.SDHUFFDH || !sdd.SDHUFFDW || !sdd.SDHUFFBMSIZE ||
        (sdd.SDREFAGG && !sdd.SDHUFFAGGINST)) {
      return VX_JBIG2_ERR_FAILED;
    }
  }
  // Contexts, continued from the last referred-to dictionary when it kept
  // them for the same templates; other sizes start afresh rather than being
  // read past their end.
  std::vector<VX_JBIG2_ARITH_CTX> gb, gr;
  if (!sdd.SDHUFF) {
    gb.assign(VX_Jbig2GenericContextCount(sdd.SDTEMPLATE), {0, 0});
    if (ctx_used && last && last->m_bContextsRetained &&
        last->m_nGenericTemplate == sdd.SDTEMPLATE && last->m_GenericContexts.size() == gb.size()) {
      // Copied rather than moved, because another dictionary may later continue from the same
      // retained contexts.
      gb = last->m_GenericContexts;
    }
  }
  if (sdd.SDREFAGG) {
    gr.assign(VX_Jbig2RefineContextCount(sdd.SDRTEMPLATE), {0, 0});
    if (ctx_used && last && last->m_bContextsRetained &&
        last->m_nRefineTemplate == sdd.SDRTEMPLATE && last->m_RefineContexts.size() == gr.size()) {
      gr = last->m_RefineContexts;
    }
  }
  sdd.WORK = m_pWork;
  std::unique_ptr<vx_jbig2_symbol_dict> dict;
  if (sdd.SDHUFF) {
    dict.reset(sdd.DecodeHuffman(stream, gb.empty() ? nullptr : gb.data(),
                                 gr.empty() ? nullptr : gr.data()));
    stream->AlignByte();
  } else {
    vx_jbig2_arith_decoder decoder(stream);
    dict.reset(sdd.DecodeArith(&decoder, gb.data(), gr.empty() ? nullptr : gr.data()));
    VX_Jbig2EndArithData(stream);
  }
  // A null result does not say why decoding stopped. The work counter, shared with the decoder
  // through WORK, does: a value above the page budget means the limit was hit.
  if (!dict) return *m_pWork > VX_JBIG2_PAGE_WORK ? VX_JBIG2_ERR_LIMIT : VX_JBIG2_ERR_FAILED;
  if (ctx_retained) {
    dict->m_bContextsRetained = true;
    // By now gb and gr hold the state adapted by this decode, which is what a later dictionary
    // continues from. Moving them is possible because the decoder has finished with them.
    dict->m_GenericContexts = std::move(gb);
    dict->m_RefineContexts = std::move(gr);
    // A template of -1 equals none of the values 0 to 3 that SDTEMPLATE can take, so generic
    // contexts are not continued from a Huffman coded dictionary. The refinement template uses -1
    // in the same way.
    dict->m_nGenericTemplate = sdd.SDHUFF ? -1 : sdd.SDTEMPLATE;
    dict->m_nRefineTemplate = sdd.SDREFAGG ? sdd.SDRTEMPLATE : -1;
  }
  seg->m_nResultKind = VX_JBIG2_RESULT_SYMBOL_DICT;
  seg->m_pSymbolDict = std::move(dict);
  return VX_JBIG2_OK;
}

// The symbol ID code table in the stream has one entry per symbol, so the referred-to dictionaries
// are gathered before it is read. The region is sized and charged next, then decoded, and
// FinishRegion takes over the bitmap.
int vx_jbig2_context::ParseTextRegion(vx_jbig2_segment* seg, vx_jbig2_bitstream* stream) {
  VX_JBIG2_REGION_INFO info;
  VX_WORD flags, hflags = 0;
  if (ParseRegionInfo(stream, &info) != VX_JBIG2_OK || !stream->ReadShort(&flags)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  vx_jbig2_trd_proc trd;
  trd.SBHUFF = flags & 1;
  trd.SBREFINE = (flags >> 1) & 1;
  trd.LOGSBSTRIPS = (flags >> 2) & 3;
  trd.SBSTRIPS = 1 << trd.LOGSBSTRIPS;
  trd.REFCORNER = (flags >> 4) & 3;
  trd.TRANSPOSED = (flags >> 6) & 1;
  trd.SBCOMBOP = (flags >> 7) & 3;
  trd.SBDEFPIXEL = (flags >> 9) & 1;
  trd.SBDSOFFSET = (flags >> 10) & 0x1F;
  // Sign extension of a five-bit field: 15 stays 15, 16 becomes -16 and 31 becomes -1.
  if (trd.SBDSOFFSET > 15) trd.SBDSOFFSET -= 32;
  trd.SBRTEMPLATE = (flags >> 15) & 1;
  if (trd.SBHUFF && !stream->ReadShort(&hflags)) return VX_JBIG2_ERR_TRUNCATED;
  if (trd.SBREFINE && trd.SBRTEMPLATE == 0 && !ReadSignedBytes(stream, 4, trd.SBRAT)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  if (!stream->ReadInteger(&trd.SBNUMINSTANCES)) return VX_JBIG2_ERR_TRUNCATED;
  std::vector<vx_jbig2_image*> syms;
  for (VX_DWORD number : seg->m_Referred) {
    vx_jbig2_segment* ref = FindSegmentByNumber(number);
    if (!ref) return VX_JBIG2_ERR_FAILED;
    if (ref->GetType() != VX_JBIG2_SEG_SYMBOL_DICT) continue;
    if (!ref->m_pSymbolDict) return VX_JBIG2_ERR_FAILED;
    const auto& s = ref->m_pSymbolDict->m_Symbols;
    syms.insert(syms.end(), s.begin(), s.end());
  }
  trd.SBNUMSYMS = (VX_DWORD)syms.size();
  trd.SBSYMS = syms.data();
  std::vector<VX_JBIG2_HUFFMAN_CODE> codes;
  if (trd.SBHUFF) {
    if (!VX_Jbig2DecodeSymbolIDHuffmanTable(stream, trd.SBNUMSYMS, &codes)) {
      return VX_JBIG2_ERR_FAILED;
    }
    stream->AlignByte();
    // Points into codes, which must not be resized or go out of scope before DecodeHuffman
    // returns.
    trd.SBSYMCODES = codes.data();
  } else {
    trd.SBSYMCODELEN = VX_Jbig2SymbolCodeLength(trd.SBNUMSYMS);
  }
  TablePicker tables(this, seg);
  if (trd.SBHUFF) {
    static const int kFs[4] = {6, 7, 0, -1}, kDs[4] = {8, 9, 10, -1}, kDt[4] = {11, 12, 13, -1},
                     kRd[4] = {14, 15, 0, -1};
    const int fs = hflags & 3, ds = (hflags >> 2) & 3, dt = (hflags >> 4) & 3;
    const int rdw = (hflags >> 6) & 3, rdh = (hflags >> 8) & 3, rdx = (hflags >> 10) & 3,
              rdy = (hflags >> 12) & 3, rsize = (hflags >> 14) & 1;
    if (fs == 2 || rdw == 2 || rdh == 2 || rdx == 2 || rdy == 2) return VX_JBIG2_ERR_FAILED;
    // User tables are handed out in the order FS, DS, DT, RDW, RDH, RDX, RDY, RSIZE. The
    // refinement tables are picked even when SBREFINE is 0, so a selection that cannot be met
    // fails the segment in that case too.
    trd.SBHUFFFS = tables.Pick(kFs[fs]);
    trd.SBHUFFDS = tables.Pick(kDs[ds]);
    trd.SBHUFFDT = tables.Pick(kDt[dt]);
    trd.SBHUFFRDW = tables.Pick(kRd[rdw]);
    trd.SBHUFFRDH = tables.Pick(kRd[rdh]);
    trd.SBHUFFRDX = tables.Pick(kRd[rdx]);
    trd.SBHUFFRDY = tables.Pick(kRd[rdy]);
    trd.SBHUFFRSIZE = tables.Pick(rsize ? -1 : 1);
    if (!trd.SBHUFFFS || !trd.SBHUFFDS || !trd.SBHUFFDT || !trd.SBHUFFRDW || !trd.SBHUFFRDH ||
        !trd.SBHUFFRDX || !trd.SBHUFFRDY || !trd.SBHUFFRSIZE) {
      return VX_JBIG2_ERR_FAILED;
    }
  }
  // Size and budget are tested before the decoder runs, so an oversized region is refused before
  // any of its pixels are decoded.
  if (!RegionSizeOk(info.width, info.height) || !ChargePixels(info.width, info.height)) {
    return VX_JBIG2_ERR_LIMIT;
  }
  trd.SBW = (int)info.width;
  trd.SBH = (int)info.height;
  trd.WORK = m_pWork;
  std::vector<VX_JBIG2_ARITH_CTX> gr;
  if (trd.SBREFINE) gr.assign(VX_Jbig2RefineContextCount(trd.SBRTEMPLATE), {0, 0});
  std::unique_ptr<vx_jbig2_image> image;
  if (trd.SBHUFF) {
    image.reset(trd.DecodeHuffman(stream, gr.empty() ? nullptr : gr.data()));
    stream->AlignByte();
  } else {
    vx_jbig2_arith_decoder decoder(stream);
    image.reset(trd.DecodeArith(&decoder, gr.empty() ? nullptr : gr.data(), nullptr));
    VX_Jbig2EndArithData(stream);
  }
  if (!image) {
    return *m_pWork > VX_JBIG2_PAGE_WORK ? VX_JBIG2_ERR_LIMIT : VX_JBIG2_ERR_FAILED;
  }
  return FinishRegion(seg, info, std::move(image));
}

// The patterns lie side by side in one collective bitmap, and that bitmap is what gets checked and
// charged: GRAYMAX 15 with patterns 8 pixels wide makes it 16 * 8 = 128 pixels wide.
int vx_jbig2_context::ParsePatternDict(vx_jbig2_segment* seg, vx_jbig2_bitstream* stream) {
  VX_BYTE flags;
  vx_jbig2_pdd_proc pdd;
  if (!stream->ReadByte(&flags) || !stream->ReadByte(&pdd.HDPW) || !stream->ReadByte(&pdd.HDPH) ||
      !stream->ReadInteger(&pdd.GRAYMAX)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  if (pdd.GRAYMAX > 65535) return VX_JBIG2_ERR_LIMIT;
  pdd.HDMMR = flags & 1;
  pdd.HDTEMPLATE = (flags >> 1) & 3;
  // Widened before the addition and the product. With GRAYMAX at most 65535 and HDPW at most 255,
  // the result is at most 16711680.
  const VX_INT64 width = ((VX_INT64)pdd.GRAYMAX + 1) * pdd.HDPW;
  // The collective bitmap goes through the general context (its adaptive
  // pixel sits off the usual place).
  if (!RegionSizeOk((VX_DWORD)(width > 0xFFFFFFF ? 0xFFFFFFF : width), pdd.HDPH) ||
      !ChargePixels((VX_DWORD)width, pdd.HDPH, pdd.HDMMR ? kJbig2MmrWork : kJbig2GeneralWork)) {
    return VX_JBIG2_ERR_LIMIT;
  }
  std::unique_ptr<vx_jbig2_pattern_dict> dict;
  if (pdd.HDMMR) {
    dict.reset(pdd.DecodeMMR(stream));
    stream->AlignByte();
  } else {
    // Contexts start from zero for each pattern dictionary; nothing is continued from an earlier
    // segment.
    std::vector<VX_JBIG2_ARITH_CTX> gb(VX_Jbig2GenericContextCount(pdd.HDTEMPLATE), {0, 0});
    vx_jbig2_arith_decoder decoder(stream);
    dict.reset(pdd.DecodeArith(&decoder, gb.data()));
    VX_Jbig2EndArithData(stream);
  }
  if (!dict) return VX_JBIG2_ERR_FAILED;
  seg->m_nResultKind = VX_JBIG2_RESULT_PATTERN_DICT;
  seg->m_pPatternDict = std::move(dict);
  return VX_JBIG2_OK;
}

// Takes the grid geometry from the header and the patterns from the single referred-to dictionary,
// which must have been decoded before. The work is charged before the grid is decoded.
int vx_jbig2_context::ParseHalftoneRegion(vx_jbig2_segment* seg, vx_jbig2_bitstream* stream) {
  VX_JBIG2_REGION_INFO info;
  VX_BYTE flags;
  VX_DWORD hgx, hgy;
  vx_jbig2_htrd_proc htrd;
  if (ParseRegionInfo(stream, &info) != VX_JBIG2_OK || !stream->ReadByte(&flags) ||
      !stream->ReadInteger(&htrd.HGW) || !stream->ReadInteger(&htrd.HGH) ||
      !stream->ReadInteger(&hgx) || !stream->ReadInteger(&hgy) || !stream->ReadShort(&htrd.HRX) ||
      !stream->ReadShort(&htrd.HRY)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  htrd.HMMR = flags & 1;
  htrd.HTEMPLATE = (flags >> 1) & 3;
  htrd.HENABLESKIP = (flags >> 3) & 1;
  htrd.HCOMBOP = (flags >> 4) & 7;
  htrd.HDEFPIXEL = (flags >> 7) & 1;
  // The grid origin is read as unsigned but is a signed quantity: 0xFFFFFF00 stands for -256,
  // which puts the origin left of or above the region.
  htrd.HGX = (VX_INT32)hgx;
  htrd.HGY = (VX_INT32)hgy;
  if (seg->m_Referred.size() != 1) return VX_JBIG2_ERR_FAILED;
  vx_jbig2_segment* ref = FindSegmentByNumber(seg->m_Referred[0]);
  if (!ref || ref->GetType() != VX_JBIG2_SEG_PATTERN_DICT || !ref->m_pPatternDict ||
      ref->m_pPatternDict->m_Patterns.empty()) {
    return VX_JBIG2_ERR_FAILED;
  }
  const auto& pats = ref->m_pPatternDict->m_Patterns;
  htrd.HNUMPATS = (VX_DWORD)pats.size();
  htrd.HPATS = pats.data();
  // The first pattern gives the cell size for the whole dictionary. The empty() test above is what
  // makes pats[0] valid.
  htrd.HPW = (VX_BYTE)pats[0]->GetWidth();
  htrd.HPH = (VX_BYTE)pats[0]->GetHeight();
  if (!RegionSizeOk(info.width, info.height) || !ChargePixels(info.width, info.height)) {
    return VX_JBIG2_ERR_LIMIT;
  }
  // Every bit plane of the grid counts as work as well (through the
  // general context unless MMR coded), and so does each cell's pattern,
  // placed a 32-pixel word at a time.
  if (htrd.HGW && htrd.HGH) {
    if (!VX_Jbig2SizeOk(htrd.HGW, htrd.HGH)) return VX_JBIG2_ERR_LIMIT;
    const VX_INT64 plane = htrd.HMMR ? kJbig2MmrWork : kJbig2GeneralWork;
    // Counts the bit planes needed to number the patterns: 5 patterns give n = 1, 2, 4 and so
    // three planes. The n == 1 test makes a single pattern still cost one plane.
    for (VX_DWORD n = 1; n < htrd.HNUMPATS || n == 1; n <<= 1) {
      if (!ChargePixels(htrd.HGW, htrd.HGH, plane)) return VX_JBIG2_ERR_LIMIT;
      // Another shift would turn n into 0, which is below HNUMPATS, and the loop would not end.
      if (n >= 0x80000000u) break;
    }
    // An 8 by 8 pattern costs 1 + 64 / 32 = 3 units per cell. The added 1 keeps patterns of fewer
    // than 32 pixels from being free.
    if (!ChargePixels(htrd.HGW, htrd.HGH, 1 + (VX_INT64)htrd.HPW * htrd.HPH / 32))
      return VX_JBIG2_ERR_LIMIT;
  }
  htrd.HBW = (int)info.width;
  htrd.HBH = (int)info.height;
  std::unique_ptr<vx_jbig2_image> image;
  if (htrd.HGW == 0 || htrd.HGH == 0) {
    // An empty grid places nothing: the region keeps its default pixel.
    image.reset(new vx_jbig2_image(htrd.HBW, htrd.HBH));
    if (htrd.HBW > 0 && htrd.HBH > 0 && !image->HasStore()) return VX_JBIG2_ERR_FAILED;
    image->Fill(htrd.HDEFPIXEL != 0);
  } else if (htrd.HMMR) {
    image.reset(htrd.DecodeMMR(stream));
    stream->AlignByte();
  } else {
    std::vector<VX_JBIG2_ARITH_CTX> gb(VX_Jbig2GenericContextCount(htrd.HTEMPLATE), {0, 0});
    vx_jbig2_arith_decoder decoder(stream);
    image.reset(htrd.DecodeArith(&decoder, gb.data()));
    VX_Jbig2EndArithData(stream);
  }
  if (!image) return VX_JBIG2_ERR_FAILED;
  return FinishRegion(seg, info, std::move(image));
}

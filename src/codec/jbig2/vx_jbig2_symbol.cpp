// Symbol dictionary decoding, arithmetic and Huffman.
#include "vx_jbig2_symbol.h"

#include "vx_jbig2_arith_int.h"
#include "vx_jbig2_generic.h"
#include "vx_jbig2_limits.h"
#include "vx_jbig2_refine.h"
#include "vx_jbig2_text.h"

namespace {

// Height classes and symbols at most this many pixels high and wide.
constexpr VX_INT64 kMaxSymbolSize = 65535;

using ImageList = std::vector<std::unique_ptr<vx_jbig2_image>>;

// Input symbols followed by the new ones decoded so far.
std::vector<vx_jbig2_image*> AllSymbols(vx_jbig2_image* const* in, VX_DWORD count,
                                        const ImageList& news) {
  // The position in this list is the symbol's ID: with 3 input symbols the second new one has ID
  // 4. The pointers are borrowed, and null entries for empty symbols are kept so that later IDs do
  // not shift.
  std::vector<vx_jbig2_image*> all(in, in + count);
  for (const auto& s : news) all.push_back(s.get());
  return all;
}

// Decodes one symbol as a refinement of `ref`, shifted by (rdx, rdy). The callers have already
// limited w and h to kMaxSymbolSize, so the casts to int lose nothing.
vx_jbig2_image* RefineSymbol(const vx_jbig2_image* ref, VX_INT64 w, VX_INT64 h, int rdx, int rdy,
                             int gr_template, const int* grat, vx_jbig2_arith_decoder* decoder,
                             VX_JBIG2_ARITH_CTX* contexts) {
  // Stands in for a null reference, that is an empty symbol: its pixels all read as 0, whereas a
  // null GRREFERENCE would make the decoding fail.
  static const vx_jbig2_image kEmpty(0, 0);
  vx_jbig2_grrd_proc grrd;
  grrd.GRW = (int)w;
  grrd.GRH = (int)h;
  grrd.GRTEMPLATE = gr_template;
  grrd.GRREFERENCE = ref ? ref : &kEmpty;
  grrd.GRREFERENCEDX = rdx;
  grrd.GRREFERENCEDY = rdy;
  for (int i = 0; i < 4; i++) grrd.GRAT[i] = grat[i];
  return grrd.Decode(decoder, contexts);
}

}  // namespace

vx_jbig2_symbol_dict::~vx_jbig2_symbol_dict() {
  // The dictionary owns its symbols; null entries are harmless to delete.
  for (vx_jbig2_image* s : m_Symbols) delete s;
}

// Builds the dictionary from one flag per symbol, input symbols first. Exported new symbols are
// moved out of `new_syms`, leaving null there, and those not exported are freed with that list.
// The caller owns the result.
vx_jbig2_symbol_dict* vx_jbig2_sdd_proc::Export(const std::vector<bool>& flags,
                                                ImageList* new_syms) {
  std::unique_ptr<vx_jbig2_symbol_dict> dict(new vx_jbig2_symbol_dict);
  for (size_t i = 0; i < flags.size(); i++) {
    // Flags beyond SDNUMEXSYMS exported symbols are ignored.
    if (!flags[i] || dict->m_Symbols.size() >= SDNUMEXSYMS) continue;
    if (i < SDNUMINSYMS) {
      const vx_jbig2_image* in = SDINSYMS[i];
      // Input symbols are copied because they are only borrowed here while the new dictionary
      // deletes what it holds. An empty one stays a null entry and keeps its ID.
      vx_jbig2_image* copy = in ? new vx_jbig2_image(*in) : nullptr;
      dict->m_Symbols.push_back(copy);
    } else {
      dict->m_Symbols.push_back((*new_syms)[i - SDNUMINSYMS].release());
    }
  }
  return dict.release();
}

// Reads height classes, each a run of symbols of one height closed by an out-of-band width, then
// the export flags. Bitmaps are coded between the integers in the same arithmetic stream, so the
// order of the reads is fixed. Any failure returns null, and the symbols decoded so far are freed
// with `news`.
vx_jbig2_symbol_dict* vx_jbig2_sdd_proc::DecodeArith(vx_jbig2_arith_decoder* decoder,
                                                     VX_JBIG2_ARITH_CTX* gb_contexts,
                                                     VX_JBIG2_ARITH_CTX* gr_contexts) {
  if ((!SDREFAGG && !gb_contexts) || (SDREFAGG && !gr_contexts)) return nullptr;
  vx_jbig2_arith_int_decoder IADH, IADW, IAAI, IARDX, IARDY, IAEX, IADT, IAFS, IADS, IAIT, IARI,
      IARDW, IARDH;
  const VX_DWORD total = SDNUMINSYMS + SDNUMNEWSYMS;
  // Taken from the final count, input plus new symbols, so the ID length stays the same while the
  // list grows.
  const VX_BYTE codelen = VX_Jbig2SymbolCodeLength(total);
  vx_jbig2_arith_iaid_decoder IAID(codelen);
  // Text regions inside this dictionary borrow these decoders, so their adaptive state carries
  // over from symbol to symbol. IARDX, IARDY and IAID also serve the single-instance case below
  // and must be the same objects.
  const VX_JBIG2_INT_DECODER_STATE lent = {&IADT,  &IAFS,  &IADS,  &IAIT,  &IARI,
                                           &IARDW, &IARDH, &IARDX, &IARDY, &IAID};
  // A symbol's pixels cost what its path costs: the refinement or the
  // general context many times the fast generic one.
  VX_INT64 weight = kJbig2GeneralWork;
  if (!SDREFAGG) {
    // A throwaway procedure, set up like the real ones below, just to ask which path the template
    // and adaptive pixels allow.
    vx_jbig2_grd_proc grd;
    grd.GBTEMPLATE = SDTEMPLATE;
    for (int i = 0; i < 8; i++) grd.GBAT[i] = SDAT[i];
    if (grd.CanDecodeFast()) weight = kJbig2FastWork;
  }
  ImageList news;
  VX_INT64 hcheight = 0;
  int v;
  while (news.size() < SDNUMNEWSYMS) {
    IADH.Decode(decoder, &v);
    // Heights are coded as differences from the previous class: 20 followed by -3 gives 17. The
    // sum is kept in 64 bits so that it can be range-checked before it could overflow.
    hcheight += v;
    if (hcheight < 0 || hcheight > kMaxSymbolSize) return nullptr;
    VX_INT64 symwidth = 0;
    for (;;) {
      // A result of 1 is the out-of-band value that ends the class. It is tested before the symbol
      // count, because a full list is still followed by this marker.
      if (IADW.Decode(decoder, &v) == 1) break;
      if (news.size() >= SDNUMNEWSYMS) return nullptr;
      symwidth += v;
      if (symwidth < 0 || symwidth > kMaxSymbolSize) return nullptr;
      // The extra 1 makes empty symbols cost something too. A 20 x 30 symbol on the fast path
      // costs 1 + 600 * 5 = 3001 units. Both sides are at most 65535, so the product fits 64 bits.
      if (!VX_Jbig2Charge(WORK, 1 + symwidth * hcheight * weight)) return nullptr;
      if (hcheight == 0 || symwidth == 0) {
        // An empty symbol has no bitmap data in the stream but still takes an ID.
        news.emplace_back(nullptr);
        continue;
      }
      std::unique_ptr<vx_jbig2_image> symbol;
      if (!SDREFAGG) {
        vx_jbig2_grd_proc grd;
        grd.GBW = (int)symwidth;
        grd.GBH = (int)hcheight;
        grd.GBTEMPLATE = SDTEMPLATE;
        for (int i = 0; i < 8; i++) grd.GBAT[i] = SDAT[i];
        symbol.reset(grd.DecodeArith(decoder, gb_contexts));
      } else {
        int ninst = 0;
        IAAI.Decode(decoder, &ninst);
        // Rebuilt for each symbol, so that it may refer to ones decoded just before it, even in
        // the same class.
        const std::vector<vx_jbig2_image*> all = AllSymbols(SDINSYMS, SDNUMINSYMS, news);
        // Several instances are drawn together as a small text region the size of the symbol; a
        // single one is coded more briefly as an ID and an offset. A count below 1 leaves `symbol`
        // null and is refused below.
        if (ninst > 1) {
          vx_jbig2_trd_proc trd;
          trd.SBHUFF = false;
          trd.SBREFINE = true;
          trd.SBW = (int)symwidth;
          trd.SBH = (int)hcheight;
          trd.SBNUMINSTANCES = (VX_DWORD)ninst;
          trd.SBSTRIPS = 1;
          trd.SBNUMSYMS = (VX_DWORD)all.size();
          trd.SBSYMCODELEN = codelen;
          trd.SBSYMS = all.data();
          trd.SBCOMBOP = VX_JBIG2_COMPOSE_OR;
          trd.REFCORNER = VX_JBIG2_CORNER_TOPLEFT;
          trd.SBRTEMPLATE = SDRTEMPLATE;
          for (int i = 0; i < 4; i++) trd.SBRAT[i] = SDRAT[i];
          // Sharing the counter makes the nested region's work count against the same budget.
          trd.WORK = WORK;
          symbol.reset(trd.DecodeArith(decoder, gr_contexts, &lent));
        } else if (ninst == 1) {
          int id, rdx, rdy;
          IAID.Decode(decoder, &id);
          IARDX.Decode(decoder, &rdx);
          IARDY.Decode(decoder, &rdy);
          // The code length covers symbols still to come, so an ID may name one that is not
          // decoded yet.
          if (id < 0 || (size_t)id >= all.size()) return nullptr;
          symbol.reset(RefineSymbol(all[id], symwidth, hcheight, rdx, rdy, SDRTEMPLATE, SDRAT,
                                    decoder, gr_contexts));
        }
      }
      if (!symbol) return nullptr;
      news.push_back(std::move(symbol));
    }
  }
  // Export flags are coded as alternating run lengths, starting with symbols not exported: for
  // five symbols, runs of 2 and 3 export the last three.
  std::vector<bool> flags(total, false);
  if (total) {
    bool cur = false;
    VX_DWORD i = 0;
    // Runs of zero length could go on forever on hostile data: a run list
    // longer than the symbols can need is refused.
    VX_INT64 runs = 0;
    while (i < total) {
      IAEX.Decode(decoder, &v);
      // The bound by `total - i` keeps the writes below inside `flags`; it cannot wrap, since i <
      // total here.
      if (v < 0 || (VX_DWORD)v > total - i || ++runs > (VX_INT64)total + 2) return nullptr;
      for (int k = 0; k < v; k++) flags[i++] = cur;
      cur = !cur;
    }
  }
  return Export(flags, &news);
}

// Follows the same class structure as DecodeArith, but without SDREFAGG a class first lists its
// widths and then holds one collective bitmap that is cut into symbols. With SDREFAGG each symbol
// is decoded where its width is read.
vx_jbig2_symbol_dict* vx_jbig2_sdd_proc::DecodeHuffman(vx_jbig2_bitstream* stream,
                                                       VX_JBIG2_ARITH_CTX* gb_contexts,
                                                       VX_JBIG2_ARITH_CTX* gr_contexts) {
  (void)gb_contexts;
  if (!SDHUFFDH || !SDHUFFDW || !SDHUFFBMSIZE || (SDREFAGG && (!SDHUFFAGGINST || !gr_contexts))) {
    return nullptr;
  }
  // Standard tables for values whose table the dictionary does not choose: 1 for sizes and export
  // runs, 15 for refinement offsets and sizes, and 6, 8 and 11 for nested text regions.
  std::unique_ptr<vx_jbig2_huffman_table> b1(VX_Jbig2NewStandardTable(1));
  std::unique_ptr<vx_jbig2_huffman_table> b6(VX_Jbig2NewStandardTable(6));
  std::unique_ptr<vx_jbig2_huffman_table> b8(VX_Jbig2NewStandardTable(8));
  std::unique_ptr<vx_jbig2_huffman_table> b11(VX_Jbig2NewStandardTable(11));
  std::unique_ptr<vx_jbig2_huffman_table> b15(VX_Jbig2NewStandardTable(15));
  vx_jbig2_huffman_decoder huff(stream);
  const VX_DWORD total = SDNUMINSYMS + SDNUMNEWSYMS;
  VX_BYTE idlen = VX_Jbig2SymbolCodeLength(total);
  // An ID takes at least one bit, even when there is a single symbol.
  if (idlen < 1) idlen = 1;
  ImageList news;
  VX_INT64 hcheight = 0;
  int v;
  while (news.size() < SDNUMNEWSYMS) {
    if (huff.DecodeAValue(SDHUFFDH, &v) != 0) return nullptr;
    hcheight += v;
    if (hcheight < 0 || hcheight > kMaxSymbolSize) return nullptr;
    VX_INT64 symwidth = 0, totwidth = 0;
    std::vector<int> widths;
    for (;;) {
      const int r = huff.DecodeAValue(SDHUFFDW, &v);
      if (r == 1) break;
      // Widths collected in this class are counted as well, because their symbols join `news` only
      // after the collective bitmap is read.
      if (r != 0 || news.size() + widths.size() >= SDNUMNEWSYMS) return nullptr;
      symwidth += v;
      if (symwidth < 0 || symwidth > kMaxSymbolSize) return nullptr;
      if (!VX_Jbig2Charge(WORK,
                          1 + symwidth * hcheight * (SDREFAGG ? kJbig2GeneralWork : kJbig2MmrWork)))
        return nullptr;
      if (!SDREFAGG) {
        widths.push_back((int)symwidth);
        totwidth += symwidth;
        continue;
      }
      if (hcheight == 0 || symwidth == 0) {
        news.emplace_back(nullptr);
        continue;
      }
      int ninst;
      if (huff.DecodeAValue(SDHUFFAGGINST, &ninst) != 0) return nullptr;
      const std::vector<vx_jbig2_image*> all = AllSymbols(SDINSYMS, SDNUMINSYMS, news);
      std::unique_ptr<vx_jbig2_image> symbol;
      if (ninst > 1) {
        const VX_DWORD nsyms = (VX_DWORD)all.size();
        VX_BYTE len = VX_Jbig2SymbolCodeLength(nsyms);
        if (len < 1) len = 1;
        std::vector<VX_JBIG2_HUFFMAN_CODE> codes(nsyms);
        for (VX_DWORD i = 0; i < nsyms; i++) codes[i] = {len, (int)i};
        vx_jbig2_trd_proc trd;
        trd.SBHUFF = true;
        trd.SBREFINE = true;
        trd.SBW = (int)symwidth;
        trd.SBH = (int)hcheight;
        trd.SBNUMINSTANCES = (VX_DWORD)ninst;
        trd.SBSTRIPS = 1;
        trd.SBNUMSYMS = nsyms;
        trd.SBSYMCODES = codes.data();
        trd.SBSYMS = all.data();
        trd.SBCOMBOP = VX_JBIG2_COMPOSE_OR;
        trd.REFCORNER = VX_JBIG2_CORNER_TOPLEFT;
        trd.SBHUFFFS = b6.get();
        trd.SBHUFFDS = b8.get();
        trd.SBHUFFDT = b11.get();
        trd.SBHUFFRDW = trd.SBHUFFRDH = trd.SBHUFFRDX = trd.SBHUFFRDY = b15.get();
        trd.SBHUFFRSIZE = b1.get();
        trd.SBRTEMPLATE = SDRTEMPLATE;
        for (int i = 0; i < 4; i++) trd.SBRAT[i] = SDRAT[i];
        trd.WORK = WORK;
        symbol.reset(trd.DecodeHuffman(stream, gr_contexts));
      } else if (ninst == 1) {
        VX_DWORD id;
        int rdx, rdy, bmsize;
        if (!stream->ReadNBits(idlen, &id) || id >= all.size() ||
            huff.DecodeAValue(b15.get(), &rdx) != 0 || huff.DecodeAValue(b15.get(), &rdy) != 0 ||
            huff.DecodeAValue(b1.get(), &bmsize) != 0 || bmsize < 0) {
          return nullptr;
        }
        // The refinement data start on a byte boundary, so the rest of the current byte is dropped
        // before the position is taken.
        stream->AlignByte();
        // The refinement reads its BMSIZE bytes only; decoding goes on
        // right after them.
        const VX_DWORD start = stream->GetBytePos();
        if ((VX_DWORD)bmsize > stream->GetBytesLeft()) return nullptr;
        vx_jbig2_bitstream sub(stream->GetData() + start, (VX_DWORD)bmsize);
        vx_jbig2_arith_decoder decoder(&sub);
        symbol.reset(RefineSymbol(all[id], symwidth, hcheight, rdx, rdy, SDRTEMPLATE, SDRAT,
                                  &decoder, gr_contexts));
        stream->SetBytePos(start + (VX_DWORD)bmsize);
      }
      if (!symbol) return nullptr;
      news.push_back(std::move(symbol));
    }
    // With refinement the symbols are in `news` already, and no collective bitmap follows.
    if (SDREFAGG) continue;
    // The class's symbols side by side in one collective bitmap.
    int bmsize;
    if (huff.DecodeAValue(SDHUFFBMSIZE, &bmsize) != 0 || bmsize < 0) return nullptr;
    stream->AlignByte();
    // Keeps the sum of the widths within int for the casts and for the running x below.
    if (totwidth > VX_JBIG2_MAX_PIXELS) return nullptr;
    std::unique_ptr<vx_jbig2_image> collective;
    if (totwidth > 0 && hcheight > 0) {
      if (!VX_Jbig2SizeOk(totwidth, hcheight)) return nullptr;
      // Size 0 marks uncompressed rows, each padded to a whole byte: a total width of 20 and a
      // height of 10 take 3 * 10 = 30 bytes. The length is checked in 64 bits before anything is
      // copied.
      if (bmsize == 0) {
        const VX_DWORD row = (VX_DWORD)((totwidth + 7) / 8);
        if ((VX_INT64)row * hcheight > stream->GetBytesLeft()) return nullptr;
        collective.reset(new vx_jbig2_image((int)totwidth, (int)hcheight));
        if (!collective->HasStore()) return nullptr;
        const VX_BYTE* src = stream->GetData() + stream->GetBytePos();
        for (int y = 0; y < hcheight; y++) {
          for (VX_DWORD i = 0; i < row; i++) collective->GetLine(y)[i] = src[y * row + i];
        }
        stream->Skip(row * (VX_DWORD)hcheight);
      } else {
        if ((VX_DWORD)bmsize > stream->GetBytesLeft()) return nullptr;
        const VX_DWORD start = stream->GetBytePos();
        // The MMR decoder sees only its BMSIZE bytes, and the main stream then resumes after them
        // however many it used.
        vx_jbig2_bitstream sub(stream->GetData() + start, (VX_DWORD)bmsize);
        vx_jbig2_grd_proc grd;
        grd.MMR = true;
        grd.GBW = (int)totwidth;
        grd.GBH = (int)hcheight;
        collective.reset(grd.DecodeMMR(&sub));
        if (!collective) return nullptr;
        stream->SetBytePos(start + (VX_DWORD)bmsize);
      }
    } else if (bmsize > 0) {
      // A class without pixels may still carry data, which is passed over so that the next class
      // is read from the right place.
      stream->Skip((VX_DWORD)bmsize);
    }
    // Symbols are cut from left to right: widths 5, 0 and 7 give a cut at 0, a null entry and a
    // cut at 5. Null entries keep the IDs in step with the widths.
    int x = 0;
    for (int w : widths) {
      if (w == 0 || hcheight == 0 || !collective) {
        news.emplace_back(nullptr);
      } else {
        news.emplace_back(collective->SubImage(x, 0, w, (int)hcheight));
        if (!news.back()) return nullptr;
      }
      x += w;
    }
  }
  // Same alternating runs as in DecodeArith, here read with standard table 1.
  std::vector<bool> flags(total, false);
  if (total) {
    bool cur = false;
    VX_DWORD i = 0;
    while (i < total) {
      if (huff.DecodeAValue(b1.get(), &v) != 0) return nullptr;
      if (v < 0 || (VX_DWORD)v > total - i) return nullptr;
      for (int k = 0; k < v; k++) flags[i++] = cur;
      cur = !cur;
    }
  }
  return Export(flags, &news);
}

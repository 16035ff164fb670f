// Text region decoding, arithmetic and Huffman, and the symbol-ID code
// table of Huffman text regions.
#include "vx_jbig2_text.h"

#include <limits.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "vx_jbig2_limits.h"
#include "vx_jbig2_refine.h"

namespace {

// Positions are kept in 64 bits: hostile increments cannot overflow them,
// and composition ignores whatever lands far outside the region.
constexpr VX_INT64 kMaxCoordinate = (VX_INT64)1 << 40;

bool CoordinateOk(VX_INT64 v) { return v > -kMaxCoordinate && v < kMaxCoordinate; }

// Work one symbol instance counts for, in pixels: a decode places at most
// a million instances, far more than any page holds.
constexpr VX_INT64 kInstanceWork = 1024;

// Placing a symbol costs its pixels, a 32-pixel word at a time.
VX_INT64 PlaceWork(const vx_jbig2_image* symbol) {
  return symbol ? (VX_INT64)symbol->GetWidth() * symbol->GetHeight() / 32 : 0;
}

// Refines `symbol` (null: empty) by the size and offset deltas; null on
// failure.
vx_jbig2_image* Refine(const vx_jbig2_image* symbol, int rdw, int rdh, int rdx, int rdy,
                       int gr_template, const int* grat, vx_jbig2_arith_decoder* decoder,
                       VX_JBIG2_ARITH_CTX* contexts, VX_INT64* work) {
  static const vx_jbig2_image kEmpty(0, 0);
  const VX_INT64 wo = symbol ? symbol->GetWidth() : 0, ho = symbol ? symbol->GetHeight() : 0;
  const VX_INT64 w = wo + rdw, h = ho + rdh;
  if (w < 0 || h < 0 || (w > 0 && h > 0 && !VX_Jbig2SizeOk(w, h))) return nullptr;
  if (!VX_Jbig2Charge(work, w * h * kJbig2GeneralWork)) return nullptr;
  vx_jbig2_grrd_proc grrd;
  grrd.GRW = (int)w;
  grrd.GRH = (int)h;
  grrd.GRTEMPLATE = gr_template;
  grrd.GRREFERENCE = symbol ? symbol : &kEmpty;
  // Floor halving: a width delta of -3 gives -2.
  grrd.GRREFERENCEDX = (rdw >> 1) + rdx;
  grrd.GRREFERENCEDY = (rdh >> 1) + rdy;
  grrd.TPGRON = false;
  for (int i = 0; i < 4; i++) grrd.GRAT[i] = grat[i];
  return grrd.Decode(decoder, contexts);
}

}  // namespace

vx_jbig2_huffman_table* VX_Jbig2NewStandardTable(int n) {
  int count = 0, htoob = 0;
  const VX_JBIG2_TABLE_LINE* lines = VX_Jbig2StandardTable(n, &count, &htoob);
  if (!lines) return nullptr;
  return new vx_jbig2_huffman_table(lines, count, htoob != 0);
}

void vx_jbig2_trd_proc::Place(vx_jbig2_image* region, const vx_jbig2_image* symbol, VX_INT64 t,
                              VX_INT64* curs) {
  const VX_INT64 wi = symbol ? symbol->GetWidth() : 0, hi = symbol ? symbol->GetHeight() : 0;
  const bool right =
      REFCORNER == VX_JBIG2_CORNER_TOPRIGHT || REFCORNER == VX_JBIG2_CORNER_BOTTOMRIGHT;
  const bool bottom =
      REFCORNER == VX_JBIG2_CORNER_BOTTOMLEFT || REFCORNER == VX_JBIG2_CORNER_BOTTOMRIGHT;
  VX_INT64 x, y;
  if (!TRANSPOSED) {
    if (right) *curs += wi - 1;
    x = right ? *curs - wi + 1 : *curs;
    y = bottom ? t - hi + 1 : t;
    if (!right) *curs += wi - 1;
  } else {
    if (bottom) *curs += hi - 1;
    x = right ? t - wi + 1 : t;
    y = bottom ? *curs - hi + 1 : *curs;
    if (!bottom) *curs += hi - 1;
  }
  if (symbol && CoordinateOk(x) && CoordinateOk(y) && x > INT_MIN && x < INT_MAX && y > INT_MIN &&
      y < INT_MAX) {
    region->ComposeFrom((int)x, (int)y, symbol, SBCOMBOP);
  }
}

vx_jbig2_image* vx_jbig2_trd_proc::DecodeArith(vx_jbig2_arith_decoder* decoder,
                                               VX_JBIG2_ARITH_CTX* gr_contexts,
                                               const VX_JBIG2_INT_DECODER_STATE* shared) {
  if (SBW < 0 || SBH < 0 || (SBREFINE && !gr_contexts)) return nullptr;
  std::unique_ptr<vx_jbig2_arith_int_decoder> own[9];
  std::unique_ptr<vx_jbig2_arith_iaid_decoder> own_id;
  VX_JBIG2_INT_DECODER_STATE ids;
  if (shared) {
    ids = *shared;
  } else {
    for (auto& d : own) d.reset(new vx_jbig2_arith_int_decoder);
    own_id.reset(new vx_jbig2_arith_iaid_decoder(SBSYMCODELEN));
    ids = {own[0].get(), own[1].get(), own[2].get(), own[3].get(), own[4].get(),
           own[5].get(), own[6].get(), own[7].get(), own[8].get(), own_id.get()};
  }
  std::unique_ptr<vx_jbig2_image> region(new vx_jbig2_image(SBW, SBH));
  if (SBW > 0 && SBH > 0 && !region->HasStore()) return nullptr;
  region->Fill(SBDEFPIXEL != 0);
  if (SBNUMINSTANCES == 0) return region.release();
  int v;
  ids.IADT->Decode(decoder, &v);
  VX_INT64 stript = -(VX_INT64)v * SBSTRIPS;
  VX_INT64 firsts = 0;
  VX_DWORD ninstances = 0;
  while (ninstances < SBNUMINSTANCES) {
    ids.IADT->Decode(decoder, &v);
    stript += (VX_INT64)v * SBSTRIPS;
    bool first = true;
    VX_INT64 curs = 0;
    for (;;) {
      if (first) {
        ids.IAFS->Decode(decoder, &v);
        firsts += v;
        curs = firsts;
        first = false;
      } else {
        if (ids.IADS->Decode(decoder, &v) == 1) break;
        curs += (VX_INT64)v + SBDSOFFSET;
      }
      if (ninstances >= SBNUMINSTANCES) break;
      if (!CoordinateOk(curs) || !CoordinateOk(stript)) return nullptr;
      int curt = 0;
      if (SBSTRIPS != 1) {
        ids.IAIT->Decode(decoder, &curt);
        curt &= 0xFF;
      }
      const VX_INT64 t = stript + curt;
      int id;
      ids.IAID->Decode(decoder, &id);
      if (id < 0 || (VX_DWORD)id >= SBNUMSYMS) return nullptr;
      const vx_jbig2_image* symbol = SBSYMS[id];
      if (!VX_Jbig2Charge(WORK, kInstanceWork + PlaceWork(symbol))) return nullptr;
      std::unique_ptr<vx_jbig2_image> refined;
      int ri = 0;
      if (SBREFINE) ids.IARI->Decode(decoder, &ri);
      if (ri) {
        int rdw, rdh, rdx, rdy;
        ids.IARDW->Decode(decoder, &rdw);
        ids.IARDH->Decode(decoder, &rdh);
        ids.IARDX->Decode(decoder, &rdx);
        ids.IARDY->Decode(decoder, &rdy);
        refined.reset(
            Refine(symbol, rdw, rdh, rdx, rdy, SBRTEMPLATE, SBRAT, decoder, gr_contexts, WORK));
        if (!refined) return nullptr;
        symbol = refined.get();
      }
      Place(region.get(), symbol, t, &curs);
      ninstances++;
    }
  }
  return region.release();
}

vx_jbig2_image* vx_jbig2_trd_proc::DecodeHuffman(vx_jbig2_bitstream* stream,
                                                 VX_JBIG2_ARITH_CTX* gr_contexts) {
  if (SBW < 0 || SBH < 0 || (SBREFINE && !gr_contexts) || !SBHUFFFS || !SBHUFFDS || !SBHUFFDT ||
      (SBREFINE && (!SBHUFFRDW || !SBHUFFRDH || !SBHUFFRDX || !SBHUFFRDY || !SBHUFFRSIZE)) ||
      (SBNUMSYMS && !SBSYMCODES)) {
    return nullptr;
  }
  // Symbol codes by (length, code); the first symbol of a code wins.
  std::vector<std::pair<VX_INT64, VX_DWORD>> lookup;
  lookup.reserve(SBNUMSYMS);
  for (VX_DWORD i = 0; i < SBNUMSYMS; i++) {
    if (SBSYMCODES[i].codelen <= 0 || SBSYMCODES[i].codelen > 32) continue;
    lookup.push_back({(VX_INT64)SBSYMCODES[i].codelen << 32 | (VX_DWORD)SBSYMCODES[i].code, i});
  }
  std::stable_sort(lookup.begin(), lookup.end(),
                   [](const std::pair<VX_INT64, VX_DWORD>& a,
                      const std::pair<VX_INT64, VX_DWORD>& b) { return a.first < b.first; });
  std::unique_ptr<vx_jbig2_image> region(new vx_jbig2_image(SBW, SBH));
  if (SBW > 0 && SBH > 0 && !region->HasStore()) return nullptr;
  region->Fill(SBDEFPIXEL != 0);
  if (SBNUMINSTANCES == 0) return region.release();
  vx_jbig2_huffman_decoder huff(stream);
  int v;
  if (huff.DecodeAValue(SBHUFFDT, &v) != 0) return nullptr;
  VX_INT64 stript = -(VX_INT64)v * SBSTRIPS;
  VX_INT64 firsts = 0;
  VX_DWORD ninstances = 0;
  while (ninstances < SBNUMINSTANCES) {
    if (huff.DecodeAValue(SBHUFFDT, &v) != 0) return nullptr;
    stript += (VX_INT64)v * SBSTRIPS;
    bool first = true;
    VX_INT64 curs = 0;
    for (;;) {
      if (first) {
        if (huff.DecodeAValue(SBHUFFFS, &v) != 0) return nullptr;
        firsts += v;
        curs = firsts;
        first = false;
      } else {
        const int r = huff.DecodeAValue(SBHUFFDS, &v);
        if (r == 1) break;
        if (r != 0) return nullptr;
        curs += (VX_INT64)v + SBDSOFFSET;
      }
      if (ninstances >= SBNUMINSTANCES) break;
      if (!CoordinateOk(curs) || !CoordinateOk(stript)) return nullptr;
      VX_DWORD curt = 0;
      if (LOGSBSTRIPS && !stream->ReadNBits(LOGSBSTRIPS, &curt)) return nullptr;
      const VX_INT64 t = stript + curt;
      // Symbol ID: bits until they form the code of a symbol.
      VX_INT64 code = 0;
      VX_DWORD id = SBNUMSYMS;
      for (int len = 1; len <= 32 && id == SBNUMSYMS; len++) {
        VX_DWORD bit;
        if (!stream->Read1Bit(&bit)) return nullptr;
        code = (code << 1) | bit;
        const VX_INT64 key = (VX_INT64)len << 32 | (VX_DWORD)code;
        auto it = std::lower_bound(
            lookup.begin(), lookup.end(), key,
            [](const std::pair<VX_INT64, VX_DWORD>& a, VX_INT64 k) { return a.first < k; });
        if (it != lookup.end() && it->first == key) id = it->second;
      }
      if (id >= SBNUMSYMS) return nullptr;
      const vx_jbig2_image* symbol = SBSYMS[id];
      if (!VX_Jbig2Charge(WORK, kInstanceWork + PlaceWork(symbol))) return nullptr;
      std::unique_ptr<vx_jbig2_image> refined;
      VX_DWORD ri = 0;
      if (SBREFINE && !stream->Read1Bit(&ri)) return nullptr;
      if (ri) {
        int rdw, rdh, rdx, rdy, bmsize;
        if (huff.DecodeAValue(SBHUFFRDW, &rdw) != 0 || huff.DecodeAValue(SBHUFFRDH, &rdh) != 0 ||
            huff.DecodeAValue(SBHUFFRDX, &rdx) != 0 || huff.DecodeAValue(SBHUFFRDY, &rdy) != 0 ||
            huff.DecodeAValue(SBHUFFRSIZE, &bmsize) != 0 || bmsize < 0) {
          return nullptr;
        }
        stream->AlignByte();
        // The refinement reads its own BMSIZE bytes only, and the region
        // goes on right after them whatever the arithmetic decoder read.
        const VX_DWORD start = stream->GetBytePos();
        if ((VX_DWORD)bmsize > stream->GetBytesLeft()) return nullptr;
        vx_jbig2_bitstream sub(stream->GetData() + start, (VX_DWORD)bmsize);
        vx_jbig2_arith_decoder decoder(&sub);
        refined.reset(
            Refine(symbol, rdw, rdh, rdx, rdy, SBRTEMPLATE, SBRAT, &decoder, gr_contexts, WORK));
        if (!refined) return nullptr;
        stream->SetBytePos(start + (VX_DWORD)bmsize);
        symbol = refined.get();
      }
      Place(region.get(), symbol, t, &curs);
      ninstances++;
    }
  }
  return region.release();
}

bool VX_Jbig2DecodeSymbolIDHuffmanTable(vx_jbig2_bitstream* stream, VX_DWORD count,
                                        std::vector<VX_JBIG2_HUFFMAN_CODE>* codes) {
  int run_lengths[35];
  for (int i = 0; i < 35; i++) {
    VX_DWORD v;
    if (!stream->ReadNBits(4, &v)) return false;
    run_lengths[i] = (int)v;
  }
  int run_codes[35];
  if (!VX_Jbig2AssignCodes(run_codes, run_lengths, 35)) return false;
  codes->assign(count, VX_JBIG2_HUFFMAN_CODE{0, 0});
  VX_DWORD i = 0;
  while (i < count) {
    // One run code: bits until they match a code of that length.
    int code = 0, run = -1;
    for (int len = 1; len <= 15 && run < 0; len++) {
      VX_DWORD bit;
      if (!stream->ReadNBits(1, &bit)) return false;
      code = (code << 1) | (int)bit;
      for (int r = 0; r < 35; r++) {
        if (run_lengths[r] == len && run_codes[r] == code) {
          run = r;
          break;
        }
      }
    }
    if (run < 0) return false;
    if (run < 32) {
      (*codes)[i++].codelen = run;
      continue;
    }
    VX_DWORD extra;
    int repeat, value = 0;
    if (run == 32) {
      if (i == 0 || !stream->ReadNBits(2, &extra)) return false;
      repeat = 3 + (int)extra;
      value = (*codes)[i - 1].codelen;
    } else if (run == 33) {
      if (!stream->ReadNBits(3, &extra)) return false;
      repeat = 3 + (int)extra;
    } else {
      if (!stream->ReadNBits(7, &extra)) return false;
      repeat = 11 + (int)extra;
    }
    for (int k = 0; k < repeat && i < count; k++) (*codes)[i++].codelen = value;
  }
  return VX_Jbig2AssignCodes(codes->data(), (int)count);
}

/*
 * Writes symbol dictionary and text region segment data in an arithmetic and a Huffman form, and
 * draws the bitmap that a text region stands for. TextRegionData and SymbolDictData write the
 * headers and pick the form; the integer, symbol id and text coders emit the body in the order a
 * decoder reads it. In the arithmetic form one MQEncoder carries values and bitmaps in separate
 * context ranges. In the Huffman form a BitWriter carries them, and refinements come from a second
 * MQEncoder as whole bytes. PlaceText walks the same strips without coding anything.
 */
#include "jbig2_test_symbol.h"

#include <limits.h>
#include <stdlib.h>

#include "../../../src/codec/jbig2/vx_jbig2_huffman.h"

namespace jbig2test {

// Writes the low `bits` bits of value, highest first; used_ counts the bits taken in the last
// byte. On a byte boundary Put(5, 3) appends 0xA0. Zero bits write nothing.
void BitWriter::Put(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; i--) {
    if (used_ == 0) bytes.push_back(0);
    if ((value >> i) & 1) bytes.back() |= (uint8_t)(0x80 >> used_);
    used_ = (used_ + 1) & 7;
  }
}

// The unused bits of the last byte stay 0 and the next Put opens a new byte. A second call changes
// nothing.
void BitWriter::Align() { used_ = 0; }

void BitWriter::PutBytes(const std::vector<uint8_t>& more) {
  // Without this a later Put would set bits in the last byte of the inserted data.
  Align();
  bytes.insert(bytes.end(), more.begin(), more.end());
}

void PutHuffman(BitWriter* w, int table, int value, bool oob) {
  int n = 0, htoob = 0;
  const VX_JBIG2_TABLE_LINE* lines = VX_Jbig2StandardTable(table, &n, &htoob);
  // Canonical codes, assigned here apart from the decoder.
  std::vector<int> codes(n, 0);
  int maxlen = 0;
  for (int i = 0; i < n; i++) maxlen = lines[i].PREFLEN > maxlen ? lines[i].PREFLEN : maxlen;
  int first = 0, prevcount = 0;
  for (int len = 1; len <= maxlen; len++) {
    // Codes of one length are consecutive, and the next length starts at the following code with a
    // 0 added. Lengths 1, 2, 3, 3 give 0, 10, 110, 111. Lines with PREFLEN 0 get no code.
    first = (first + prevcount) << 1;
    int cur = first, count = 0;
    for (int i = 0; i < n; i++) {
      if (lines[i].PREFLEN == len) {
        codes[i] = cur++;
        count++;
      }
    }
    prevcount = count;
  }
  // The table ends with the lower range line, the upper range line and, if it has one, the
  // out-of-band line.
  const int lower = n - (htoob ? 3 : 2), upper = lower + 1;
  auto emit = [&](int i, uint32_t offset) {
    w->Put((uint32_t)codes[i], lines[i].PREFLEN);
    w->Put(offset, lines[i].RANGELEN);
  };
  if (oob) {
    if (!htoob) abort();
    w->Put((uint32_t)codes[n - 1], lines[n - 1].PREFLEN);
    return;
  }
  for (int i = 0; i < lower; i++) {
    const long long lo = lines[i].RANGELOW, hi = lo + (1LL << lines[i].RANGELEN);
    if (lines[i].PREFLEN && value >= lo && value < hi) return emit(i, (uint32_t)(value - lo));
  }
  if (lines[upper].PREFLEN && value >= lines[upper].RANGELOW) {
    return emit(upper, (uint32_t)(value - lines[upper].RANGELOW));
  }
  // The lower range counts downwards: with RANGELOW -10, the value -12 is sent as offset 2.
  if (lines[lower].PREFLEN && value <= lines[lower].RANGELOW) {
    return emit(lower, (uint32_t)(lines[lower].RANGELOW - value));
  }
  abort();  // a value the table cannot code: a broken test
}

// Codes sign, range prefix and offset bit by bit. The value 100 lies in the range from 84, so it
// becomes 0, then 1110, then 16 in eight bits. Out-of-band is sent as a negative zero, which a
// plain 0 never produces.
void EncodeInt(MQEncoder* enc, IntCoder which, int value, bool oob) {
  const int base = kIntBase + which * 512;
  int prev = 1;
  auto put = [&](int bit) {
    enc->Encode(base + prev, bit);
    // prev starts at 1 so that the leading bit marks how many bits came before. From 256 on it
    // keeps the last eight bits with bit 8 set, so it stays within the 512 contexts of this coder.
    prev = prev < 256 ? (prev << 1) | bit : (((prev << 1) | bit) & 511) | 256;
  };
  const int sign = oob || value < 0;
  const long long v = oob ? 0 : llabs((long long)value);
  static const int kBits[6] = {2, 4, 6, 8, 12, 32};
  // The last entry is a sentinel above any int magnitude; it stops the prefix search at 5.
  static const long long kLow[7] = {0, 4, 20, 84, 340, 4436, 1LL << 40};
  int prefix = 0;
  while (v >= kLow[prefix + 1]) prefix++;
  put(sign);
  for (int i = 0; i < prefix; i++) put(1);
  // The sixth range needs no closing 0, as five ones already identify it.
  if (prefix < 5) put(0);
  const unsigned long long off = (unsigned long long)(v - kLow[prefix]);
  for (int i = kBits[prefix] - 1; i >= 0; i--) put((int)((off >> i) & 1));
}

// The context is the path of bits so far, so 2^code_length contexts are enough. Id 5 in three bits
// uses contexts 1, 3 and 6. A code length of 0 codes nothing.
void EncodeIaid(MQEncoder* enc, int code_length, int id) {
  int prev = 1;
  for (int i = code_length - 1; i >= 0; i--) {
    const int bit = (id >> i) & 1;
    enc->Encode(kIaidBase + prev, bit);
    prev = (prev << 1) | bit;
  }
}

int InstanceCount(const TextParams& p) {
  int n = 0;
  for (const TextStrip& s : p.strips) n += (int)s.instances.size();
  return n;
}

Bitmap PlaceText(const TextParams& p, const std::vector<Bitmap>& symbols, int width, int height) {
  Bitmap out(width, height);
  if (p.defpixel) out.pixels.assign(out.pixels.size(), 1);
  const int strips = 1 << p.logstrips;
  // T positions are coded in units of the strip height. With logstrips 2, first_dt 1 and a first
  // strip dt of 3, stript is -4 + 12 = 8, and curt 2 lands on 10.
  long long stript = -(long long)p.first_dt * strips, firsts = 0;
  for (const TextStrip& strip : p.strips) {
    stript += (long long)strip.dt * strips;
    long long curs = 0;
    for (size_t k = 0; k < strip.instances.size(); k++) {
      const TextInstance& in = strip.instances[k];
      if (k == 0) {
        // The first ds of a strip is relative to the first instance of the strip before, not to
        // where that strip ended; dsoffset does not apply to it.
        firsts += in.ds;
        curs = firsts;
      } else {
        curs += in.ds + p.dsoffset;
      }
      // curt must lie within the strip height, and be 0 when logstrips is 0, because the encoders
      // then leave it out.
      const long long t = stript + in.curt;
      const Bitmap& b = in.refine ? in.refined : symbols[in.id];
      const long long wi = b.width, hi = b.height;
      // Reference corner: which edge of the symbol sits on S and on T.
      const bool right = p.refcorner == 2 || p.refcorner == 3;
      // Corners are numbered 0 bottom left, 1 top left, 2 bottom right, 3 top right.
      const bool bottom = p.refcorner == 0 || p.refcorner == 2;
      long long x, y;
      if (!p.transposed) {
        x = right ? curs : curs;
        if (right) {
          curs += wi - 1;
          x = curs - wi + 1;
        }
        y = bottom ? t - hi + 1 : t;
        // For either corner the symbol starts at the old curs, and curs ends on its last column:
        // width 5 at 10 covers 10 to 14, and the next ds counts from 14.
        if (!right) curs += wi - 1;
      } else {
        // Transposed text runs down the page: S is y and advances by the height, T is x.
        if (bottom) curs += hi - 1;
        y = bottom ? curs - hi + 1 : curs;
        x = right ? t - wi + 1 : t;
        if (!bottom) curs += hi - 1;
      }
      for (int yy = 0; yy < b.height; yy++) {
        for (int xx = 0; xx < b.width; xx++) {
          const long long px = x + xx, py = y + yy;
          // Symbols may hang over the region's edge; Set does no bounds check, so those pixels
          // must be dropped here.
          if (px < 0 || py < 0 || px >= width || py >= height) continue;
          const int d = out.Get(px, py), s = b.Get(xx, yy);
          const int r = p.combop == 0   ? (d | s)
                        : p.combop == 1 ? (d & s)
                        : p.combop == 2 ? (d ^ s)
                                        : !(d ^ s);
          out.Set((int)px, (int)py, r);
        }
      }
    }
  }
  return out;
}

namespace {

// Half the size change goes into the offset, rounded down: rdw -3 and rdx 1 give dx -1. The
// refined bitmap must be rdw wider and rdh taller than its symbol, since a decoder computes its
// size that way.
RefineParams InstanceRefine(const TextParams& p, const TextInstance& in) {
  RefineParams r;
  r.tmpl = p.rtemplate;
  for (int i = 0; i < 4; i++) r.at[i] = p.rat[i];
  r.dx = (in.rdw >> 1) + in.rdx;
  r.dy = (in.rdh >> 1) + in.rdy;
  return r;
}

// Smallest number of bits that tells `count` ids apart: 5 needs 3, 1 needs 0. Huffman callers pass
// a minimum of 1, since a prefix code cannot be empty.
int CodeLength(size_t count, int min) {
  int n = 0;
  while (((size_t)1 << n) < count) n++;
  return n < min ? min : n;
}

}  // namespace

void EncodeTextArith(MQEncoder* enc, const TextParams& p, const std::vector<Bitmap>& symbols,
                     int code_length) {
  if (InstanceCount(p) == 0) return;  // nothing is coded
  EncodeInt(enc, kIADT, p.first_dt);
  for (const TextStrip& strip : p.strips) {
    EncodeInt(enc, kIADT, strip.dt);
    for (size_t k = 0; k < strip.instances.size(); k++) {
      const TextInstance& in = strip.instances[k];
      EncodeInt(enc, k == 0 ? kIAFS : kIADS, in.ds);
      if (p.logstrips) EncodeInt(enc, kIAIT, in.curt);
      EncodeIaid(enc, code_length, in.id);
      if (p.refine) EncodeInt(enc, kIARI, in.refine ? 1 : 0);
      // An instance may set refine only when the region does; otherwise no flag would announce
      // these values.
      if (in.refine) {
        EncodeInt(enc, kIARDW, in.rdw);
        EncodeInt(enc, kIARDH, in.rdh);
        EncodeInt(enc, kIARDX, in.rdx);
        EncodeInt(enc, kIARDY, in.rdy);
        EncodeRefineTo(enc, kRefineBase, in.refined, symbols[in.id], InstanceRefine(p, in));
      }
    }
    // Out-of-band in place of a further ds ends the strip.
    EncodeInt(enc, kIADS, 0, true);
  }
}

static void EncodeTextHuffmanTables(BitWriter* w, const TextParams& p,
                                    const std::vector<Bitmap>& symbols, int code_length,
                                    int rd_table, MQEncoder* refiner) {
  if (InstanceCount(p) == 0) return;  // nothing is coded
  PutHuffman(w, 11, p.first_dt);
  for (const TextStrip& strip : p.strips) {
    PutHuffman(w, 11, strip.dt);
    for (size_t k = 0; k < strip.instances.size(); k++) {
      const TextInstance& in = strip.instances[k];
      PutHuffman(w, k == 0 ? 6 : 8, in.ds);
      if (p.logstrips) w->Put((uint32_t)in.curt, p.logstrips);
      // The raw id serves as its Huffman code because all symbol codes have one length.
      w->Put((uint32_t)in.id, code_length);
      if (p.refine) w->Put(in.refine ? 1 : 0, 1);
      if (in.refine) {
        PutHuffman(w, rd_table, in.rdw);
        PutHuffman(w, rd_table, in.rdh);
        PutHuffman(w, rd_table, in.rdx);
        PutHuffman(w, rd_table, in.rdy);
        // Each refinement is coded data of its own, but the contexts
        // carry on from the region's previous refinement.
        refiner->Restart(INT_MAX);
        EncodeRefineTo(refiner, 0, in.refined, symbols[in.id], InstanceRefine(p, in));
        const std::vector<uint8_t> data = refiner->Finish();
        // The byte count goes first so that a decoder can find where the bit stream resumes.
        PutHuffman(w, 1, (int)data.size());
        w->PutBytes(data);
      }
    }
    PutHuffman(w, 8, 0, true);
  }
}

void EncodeTextHuffman(BitWriter* w, const TextParams& p, const std::vector<Bitmap>& symbols,
                       int code_length) {
  // A fresh encoder per region, so the refinement contexts start out reset.
  MQEncoder refiner;
  EncodeTextHuffmanTables(w, p, symbols, code_length, 15, &refiner);
}

std::vector<uint8_t> TextRegionData(const TextParams& p, const std::vector<Bitmap>& symbols,
                                    int width, int height, int x, int y, int op) {
  std::vector<uint8_t> d = RegionInfo(width, height, x, y, op);
  // dsoffset is a five-bit two's complement field, so it must lie in -16 to 15; -1 is stored as
  // 31.
  const int flags = (p.huff ? 1 : 0) | (p.refine ? 2 : 0) | p.logstrips << 2 | p.refcorner << 4 |
                    (p.transposed ? 0x40 : 0) | p.combop << 7 | p.defpixel << 9 |
                    (p.dsoffset & 0x1F) << 10 | p.rtemplate << 15;
  d.push_back((uint8_t)(flags >> 8));
  d.push_back((uint8_t)flags);
  if (p.huff) {
    // Standard tables throughout, the refinement deltas with B.15.
    d.push_back(0x15);
    // These selectors must agree with the table numbers used in EncodeTextHuffmanTables.
    d.push_back(0x40);
  }
  if (p.refine && p.rtemplate == 0) {
    for (int i = 0; i < 4; i++) d.push_back((uint8_t)(int8_t)p.rat[i]);
  }
  AppendBE32(&d, (uint32_t)InstanceCount(p));
  if (p.huff) {
    // Symbol codes all of one length: one run code of length 1 for it.
    const int len = CodeLength(symbols.size(), 1);
    BitWriter w;
    // Only run code `len` gets a length, so its code is the single bit 0, and one 0 per symbol
    // assigns that length. Five symbols get length 3 and the codes 000 to 100, equal to their ids.
    for (int r = 0; r < 35; r++) w.Put(r == len ? 1 : 0, 4);
    for (size_t i = 0; i < symbols.size(); i++) w.Put(0, 1);
    w.Align();
    EncodeTextHuffman(&w, p, symbols, len);
    Append(&d, w.bytes);
  } else {
    MQEncoder enc;
    EncodeTextArith(&enc, p, symbols, CodeLength(symbols.size(), 0));
    Append(&d, enc.Finish());
  }
  return d;
}

std::vector<uint8_t> SymbolDictData(const DictParams& p, const std::vector<Bitmap>& inputs) {
  MQEncoder enc;
  return SymbolDictData(p, inputs, &enc);
}

// Taking the coder from the caller lets contexts carry over from one dictionary to the next. The
// Huffman form does not touch it.
std::vector<uint8_t> SymbolDictData(const DictParams& p, const std::vector<Bitmap>& inputs,
                                    MQEncoder* enc) {
  std::vector<uint8_t> d;
  const int flags = (p.huff ? 1 : 0) | (p.refagg ? 2 : 0) | (p.ctx_used ? 0x100 : 0) |
                    (p.ctx_retained ? 0x200 : 0) | p.tmpl << 10 | p.rtemplate << 12;
  d.push_back((uint8_t)(flags >> 8));
  d.push_back((uint8_t)flags);
  if (!p.huff) {
    for (int i = 0; i < (p.tmpl == 0 ? 8 : 2); i++) d.push_back((uint8_t)(int8_t)p.at[i]);
  }
  if (p.refagg && p.rtemplate == 0) {
    for (int i = 0; i < 4; i++) d.push_back((uint8_t)(int8_t)p.rat[i]);
  }
  size_t num_new = 0;
  for (const HeightClass& c : p.classes) num_new += c.symbols.size();
  AppendBE32(&d, (uint32_t)p.num_exported);
  AppendBE32(&d, (uint32_t)num_new);
  // Ids index the inputs followed by the new symbols in coding order, so a reference must point to
  // a symbol already in this list.
  std::vector<Bitmap> all = inputs;
  const size_t total = inputs.size() + num_new;
  GenericParams gp;
  gp.tmpl = p.tmpl;
  for (int i = 0; i < 8; i++) gp.at[i] = p.at[i];
  if (!p.huff) {
    // The id length counts the new symbols from the start: 3 inputs and 2 new ones use 3 bits even
    // for the first.
    const int codelen = CodeLength(total, 0);
    for (const HeightClass& c : p.classes) {
      EncodeInt(enc, kIADH, c.dh);
      for (const DictSymbol& s : c.symbols) {
        EncodeInt(enc, kIADW, s.dw);
        // An empty symbol has no bitmap data, but is still added to the list below and takes an
        // id.
        if (s.bitmap.width > 0 && s.bitmap.height > 0) {
          if (!p.refagg) {
            EncodeGenericTo(enc, 0, s.bitmap, gp);
          } else {
            EncodeInt(enc, kIAAI, s.ninst);
            if (s.ninst == 1) {
              EncodeIaid(enc, codelen, s.ref_id);
              EncodeInt(enc, kIARDX, s.rdx);
              EncodeInt(enc, kIARDY, s.rdy);
              RefineParams rp;
              rp.tmpl = p.rtemplate;
              for (int i = 0; i < 4; i++) rp.at[i] = p.rat[i];
              // The offsets are used as they are, unlike in InstanceRefine, as no size deltas are
              // coded here.
              rp.dx = s.rdx;
              rp.dy = s.rdy;
              EncodeRefineTo(enc, kRefineBase, s.bitmap, all[s.ref_id], rp);
            } else {
              EncodeTextArith(enc, s.aggregate, all, codelen);
            }
          }
        }
        all.push_back(s.bitmap);
      }
      EncodeInt(enc, kIADW, 0, true);
    }
    // Runs alternate between symbols left out and symbols exported, starting with those left out,
    // and must add up to the whole list. Exporting just 2 new symbols after 3 inputs takes runs 3
    // and 2.
    for (int run : p.export_runs) EncodeInt(enc, kIAEX, run);
    Append(&d, enc->Finish());
    return d;
  }
  BitWriter w;
  const int idlen = CodeLength(total, 1);
  // The dictionary's refinement contexts, shared by all its refinements.
  MQEncoder refiner;
  for (const HeightClass& c : p.classes) {
    PutHuffman(&w, 4, c.dh);
    int height = 0;
    for (const DictSymbol& s : c.symbols) {
      PutHuffman(&w, 2, s.dw);
      height = s.bitmap.height > height ? s.bitmap.height : height;
      if (p.refagg && s.bitmap.width > 0 && s.bitmap.height > 0) {
        PutHuffman(&w, 1, s.ninst);
        if (s.ninst == 1) {
          w.Put((uint32_t)s.ref_id, idlen);
          PutHuffman(&w, 15, s.rdx);
          PutHuffman(&w, 15, s.rdy);
          RefineParams rp;
          rp.tmpl = p.rtemplate;
          for (int i = 0; i < 4; i++) rp.at[i] = p.rat[i];
          rp.dx = s.rdx;
          rp.dy = s.rdy;
          refiner.Restart(INT_MAX);
          EncodeRefineTo(&refiner, 0, s.bitmap, all[s.ref_id], rp);
          const std::vector<uint8_t> data = refiner.Finish();
          PutHuffman(&w, 1, (int)data.size());
          w.PutBytes(data);
        } else {
          EncodeTextHuffmanTables(&w, s.aggregate, all, CodeLength(all.size(), 1), 15, &refiner);
        }
      }
      all.push_back(s.bitmap);
    }
    PutHuffman(&w, 2, 0, true);
    // Refined symbols were coded one by one above, so the class has no collective bitmap.
    if (p.refagg) continue;
    int totwidth = 0;
    for (const DictSymbol& s : c.symbols) totwidth += s.bitmap.width;
    // The class is sent as one bitmap, symbols side by side and aligned at the top; a decoder cuts
    // it apart by the widths already sent.
    Bitmap collective(totwidth, height);
    int x0 = 0;
    for (const DictSymbol& s : c.symbols) {
      for (int y = 0; y < s.bitmap.height; y++)
        for (int x = 0; x < s.bitmap.width; x++) collective.Set(x0 + x, y, s.bitmap.Get(x, y));
      x0 += s.bitmap.width;
    }
    if (c.mmr) {
      const std::vector<uint8_t> data = EncodeMMR(collective);
      PutHuffman(&w, 1, (int)data.size());
      w.PutBytes(data);
    } else {
      // Size 0 announces uncompressed rows.
      PutHuffman(&w, 1, 0);
      w.Align();
      for (int y = 0; y < height; y++) {
        // Rows are padded to whole bytes: 10 pixels write 16 bits, and Get returns 0 past the
        // edge.
        for (int x = 0; x < (totwidth + 7) / 8 * 8; x++) w.Put(collective.Get(x, y), 1);
      }
    }
  }
  for (int run : p.export_runs) PutHuffman(&w, 1, run);
  w.Align();
  Append(&d, w.bytes);
  return d;
}

}  // namespace jbig2test

// Test-only writer of symbol dictionaries, text regions, pattern
// dictionaries and halftone regions, with a plain model of where a text
// region puts its symbols.
#pragma once

#include <stdint.h>

#include <vector>

#include "jbig2_test_encoder.h"

namespace jbig2test {

// Bits written most significant first (Huffman-coded data).
class BitWriter {
 public:
  void Put(uint32_t value, int bits);
  void Align();
  void PutBytes(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> bytes;

 private:
  int used_ = 0;  // bits used in the last byte
};

// Writes `value` (or out-of-band) with the standard table B.`table`.
void PutHuffman(BitWriter* w, int table, int value, bool oob = false);

// Context bases of one arithmetic coder shared by every procedure of a
// segment: generic, refinement, the integer coders, the symbol IDs.
enum IntCoder : int {
  kIADH,
  kIADW,
  kIAAI,
  kIARDX,
  kIARDY,
  kIAEX,
  kIADT,
  kIAFS,
  kIADS,
  kIAIT,
  kIARI,
  kIARDW,
  kIARDH,
  kIntCoders
};
constexpr int kRefineBase = 65536;
constexpr int kIntBase = kRefineBase + 8192;
constexpr int kIaidBase = kIntBase + kIntCoders * 512;

void EncodeInt(MQEncoder* enc, IntCoder which, int value, bool oob = false);
void EncodeIaid(MQEncoder* enc, int code_length, int id);

// One placed symbol of a text region. `ds` is the first instance's FS
// increment or a later one's IDS.
struct TextInstance {
  int ds = 0;
  int curt = 0;
  int id = 0;
  bool refine = false;
  int rdw = 0, rdh = 0, rdx = 0, rdy = 0;
  Bitmap refined;  // the refined bitmap (WO + rdw x HO + rdh)
};
struct TextStrip {
  int dt = 0;
  std::vector<TextInstance> instances;
};
struct TextParams {
  bool huff = false;
  bool refine = false;
  int logstrips = 0;
  int refcorner = 1;  // TOPLEFT
  bool transposed = false;
  int combop = 0;
  int defpixel = 0;
  int dsoffset = 0;
  int rtemplate = 0;
  int rat[4] = {-1, -1, -1, -1};
  int first_dt = 0;  // the value before the first strip
  std::vector<TextStrip> strips;
};

int InstanceCount(const TextParams& p);
// What the region holds: the symbols placed as the decoder must place them.
Bitmap PlaceText(const TextParams& p, const std::vector<Bitmap>& symbols, int width, int height);
// Arithmetic text data into a running coder.
void EncodeTextArith(MQEncoder* enc, const TextParams& p, const std::vector<Bitmap>& symbols,
                     int code_length);
// Huffman text data with fixed-length symbol codes of `code_length` bits
// (standard tables FS B.6, DS B.8, DT B.11, refinement B.15 and B.1;
// strip increments start at 1).
void EncodeTextHuffman(BitWriter* w, const TextParams& p, const std::vector<Bitmap>& symbols,
                       int code_length);
// Data of a text region segment over `symbols` (the exported symbols of
// the referred-to dictionaries, in order).
std::vector<uint8_t> TextRegionData(const TextParams& p, const std::vector<Bitmap>& symbols,
                                    int width, int height, int x, int y, int op);

// A symbol of a dictionary: generic coded, or a refinement of symbol
// `ref_id` (one instance), or an aggregate text region (several).
struct DictSymbol {
  int dw = 0;
  Bitmap bitmap;  // what the symbol is
  int ninst = 0;  // 0 generic, 1 refinement, >1 aggregate
  int ref_id = 0, rdx = 0, rdy = 0;
  // Placed with SBSTRIPS 1, TOPLEFT, OR; its refinement template and
  // adaptive pixels must be the dictionary's.
  TextParams aggregate;
};
struct HeightClass {
  int dh = 0;
  std::vector<DictSymbol> symbols;
  bool mmr = false;  // Huffman: the collective bitmap MMR coded, else raw
};
struct DictParams {
  bool huff = false;
  bool refagg = false;
  int tmpl = 0;
  int at[8] = {3, -1, -3, -1, 2, -2, -2, -2};
  int rtemplate = 0;
  int rat[4] = {-1, -1, -1, -1};
  bool ctx_used = false, ctx_retained = false;
  int num_exported = 0;
  std::vector<HeightClass> classes;
  std::vector<int> export_runs;
};
// Segment data of a symbol dictionary over its input symbols (the exported symbols of the
// referred-to dictionaries).
std::vector<uint8_t> SymbolDictData(const DictParams& p, const std::vector<Bitmap>& inputs);
// The same with a running coder given (contexts carried over from an
// earlier dictionary); the coder is finished here.
std::vector<uint8_t> SymbolDictData(const DictParams& p, const std::vector<Bitmap>& inputs,
                                    MQEncoder* enc);

}  // namespace jbig2test

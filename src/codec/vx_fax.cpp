// CCITT Group 3 / Group 4 facsimile decoding and Group 4 encoding.
#include "vx/vx_fax.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "vx_codec_img_mem.h"

namespace {

// One entry of the run-length code tables: the code as written in the
// standard (most significant bit first) and the run it stands for.
struct FaxCodeText {
  const char* bits;
  // Below 64 the code ends a run; from 64 up it is a multiple of 64 that further codes add to.
  // FaxTables::Add and ReadRun both rely on that boundary.
  int run;
};

// Terminating and make-up codes of the white runs.
const FaxCodeText kWhiteCodes[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},
    {"1011", 4},         {"1100", 5},         {"1110", 6},         {"1111", 7},
    {"10011", 8},        {"10100", 9},        {"00111", 10},       {"01000", 11},
    {"001000", 12},      {"000011", 13},      {"110100", 14},      {"110101", 15},
    {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},
    {"0101000", 24},     {"0101011", 25},     {"0010011", 26},     {"0100100", 27},
    {"0011000", 28},     {"00000010", 29},    {"00000011", 30},    {"00011010", 31},
    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},    {"00010100", 35},
    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},
    {"00101101", 44},    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},
    {"00001011", 48},    {"01010010", 49},    {"01010011", 50},    {"01010100", 51},
    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},    {"01011000", 55},
    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},
    {"11011", 64},       {"10010", 128},      {"010111", 192},     {"0110111", 256},
    {"00110110", 320},   {"00110111", 384},   {"01100100", 448},   {"01100101", 512},
    {"01101000", 576},   {"01100111", 640},   {"011001100", 704},  {"011001101", 768},
    {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536},
    {"010011010", 1600}, {"011000", 1664},    {"010011011", 1728},
};

// Terminating and make-up codes of the black runs.
const FaxCodeText kBlackCodes[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// Extended make-up codes, shared by both colours.
const FaxCodeText kExtendedCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// The white codes proper stop at 9 bits; the shared extended codes bring the length to 12. A
// smaller value would make the shift by `peek - len` in Add negative.
constexpr int kWhitePeek = 12;  // longest white code
constexpr int kBlackPeek = 13;  // longest black code

// A code ready for writing: the low `length` bits of `value`, highest first. The length has to be
// stored because leading zeros count: "0111" and "00111" both have the value 7.
struct FaxCode {
  uint16_t value;
  uint8_t length;
};

// What the next bits of the data mean: the run, and how many of the peeked bits belong to its
// code.
struct LookupEntry {
  int16_t run;  // -1: no code
  uint8_t length;
};

// Tables built once from the code texts: prefix lookups for decoding,
// (value, length) pairs for encoding, and the leading-bit tables.
struct FaxTables {
  // Indexed by the next 12 bits of the data, so one lookup replaces a search over the code
  // lengths.
  LookupEntry white[1 << kWhitePeek];
  LookupEntry black[1 << kBlackPeek];
  FaxCode white_term[64], black_term[64];
  // Indexed by run / 64 - 1: 64 is at 0, 1728 at 26, and the extended codes follow from 1792 at 27
  // to 2560 at 39.
  FaxCode white_makeup[40], black_makeup[40];
  // Position, counted from the most significant bit, of the first 1 (one_lead) or first 0
  // (zero_lead) in a byte; 8 when it has none. For 0x1F one_lead is 3 and zero_lead is 0.
  VX_BYTE one_lead[256], zero_lead[256];

  // Enters one code in both directions. For decoding it fills each slot whose leading bits are the
  // code: white "1000" (run 3) has the value 8, so with a peek of 12 it takes the 256 slots from
  // 2048 to 2303, whatever the 8 bits after it are. For encoding it stores value and length under
  // the run.
  static void Add(LookupEntry* table, int peek, const FaxCodeText& c, FaxCode* term,
                  FaxCode* makeup) {
    int len = (int)strlen(c.bits);
    int value = 0;
    for (int i = 0; i < len; i++) value = value * 2 + (c.bits[i] - '0');
    int first = value << (peek - len);
    for (int i = 0; i < (1 << (peek - len)); i++) {
      table[first + i].run = (int16_t)c.run;
      table[first + i].length = (uint8_t)len;
    }
    FaxCode code = {(uint16_t)value, (uint8_t)len};
    if (c.run < 64)
      term[c.run] = code;
    else
      makeup[c.run / 64 - 1] = code;
  }

  FaxTables() {
    // Slots that no code claims keep -1, which _FaxGetRun reports as an invalid code, so this must
    // come before the Add calls.
    for (auto& e : white) e = {-1, 0};
    for (auto& e : black) e = {-1, 0};
    for (const auto& c : kWhiteCodes) Add(white, kWhitePeek, c, white_term, white_makeup);
    for (const auto& c : kBlackCodes) Add(black, kBlackPeek, c, black_term, black_makeup);
    for (const auto& c : kExtendedCodes) {
      Add(white, kWhitePeek, c, white_term, white_makeup);
      Add(black, kBlackPeek, c, black_term, black_makeup);
    }
    for (int v = 0; v < 256; v++) {
      int n = 0;
      while (n < 8 && !(v & (0x80 >> n))) n++;
      one_lead[v] = (VX_BYTE)n;
      n = 0;
      while (n < 8 && (v & (0x80 >> n))) n++;
      zero_lead[v] = (VX_BYTE)n;
    }
  }
};

// Built on the first call and constant from then on. The language makes the initialization of a
// local static happen once even when threads race for it.
const FaxTables& Tables() {
  static const FaxTables tables;
  return tables;
}

// Reads one bit; bits outside the data read as 0. The position always moves.
inline int GetBit(const VX_BYTE* src, int bitsize, int& bitpos) {
  int bit = 0;
  if (bitpos >= 0 && bitpos < bitsize) bit = (src[bitpos >> 3] >> (7 - (bitpos & 7))) & 1;
  // Moving even past the end lets loops that wait for a position, such as the alignment check in
  // v_GetNextLine, finish on exhausted data.
  bitpos++;
  return bit;
}

// The next `n` (at most 16) bits without moving; bits outside the data are 0.
inline unsigned PeekBits(const VX_BYTE* src, int bitsize, int bitpos, int n) {
  if (bitpos < 0 || bitpos >= bitsize) return 0;
  int avail = bitsize - bitpos;
  int byte = bitpos >> 3;
  int last_byte = (bitsize - 1) >> 3;
  uint32_t word = 0;
  // Three bytes give 24 bits; up to 7 of them lie before bitpos, which leaves at least 17 and so
  // covers the 16 allowed for `n`.
  for (int i = 0; i < 3; i++) {
    word <<= 8;
    if (byte + i <= last_byte) word |= src[byte + i];
  }
  // Pushes the bits before bitpos out at the top, so that the wanted ones start at bit 23.
  word = (word << (bitpos & 7)) & 0xFFFFFF;
  unsigned bits = word >> (24 - n);
  // Clears what was read beyond bitsize: with n = 7 and 3 bits left, the low 4 bits become 0.
  if (avail < n) bits &= ~((1u << (n - avail)) - 1);
  return bits;
}

// In the rows of this decoder and encoder a set bit is white. Rows therefore start as 0xFF and
// black runs are cleared into them.
inline bool PixelWhite(const VX_BYTE* row, int pos) {
  return (row[pos >> 3] >> (7 - (pos & 7))) & 1;
}

// A run of one colour: make-up codes add up until a terminating code. An
// invalid code adds -1, ends the run and sets `invalid`.
int ReadRun(bool white, const VX_BYTE* src, int bitsize, int& bitpos, bool& invalid) {
  invalid = false;
  int total = 0;
  for (;;) {
    int run = _FaxGetRun(white, src, bitsize, bitpos);
    if (run < 0) {
      invalid = true;
      return total - 1;
    }
    total += run;
    // A make-up code alone does not end a run: 64 pixels are the code for 64 followed by the
    // terminating code for 0.
    if (run < 64) return total;
  }
}

// Bit size of a source buffer, kept within the range of an int bit count.
int BitSize(VX_DWORD size) {
  // INT_MAX / 8 is 268435455 bytes, or 2147483640 bits, which still fits an int. Data beyond that
  // are not read.
  VX_DWORD bytes = size > (VX_DWORD)(INT_MAX / 8) ? (VX_DWORD)(INT_MAX / 8) : size;
  return (int)(bytes * 8);
}

}  // namespace

// Position of the first pixel at or after `start` whose bit equals `bit`, or max_pos when there is
// none. It looks at the rest of the first byte, then skips whole bytes of the other colour, then
// takes the position inside the byte that stopped it from the lead table.
int _FindBit(const VX_BYTE* row, int max_pos, int start, int bit) {
  // A vertical code can place a0 left of the row: b1 = 0 with an offset of -3 gives a0 = -3, and
  // the next search asks for -2.
  if (start < 0) start = 0;
  if (start >= max_pos) return max_pos;
  const VX_BYTE* lead = bit ? Tables().one_lead : Tables().zero_lead;
  int byte = start >> 3;
  int bit_offset = start & 7;
  if (bit_offset) {
    // Bits before `start` are forced to the colour not sought, so the lead table passes over them.
    // For start = 5 the mask keeps the low 3 bits when seeking a 1, and sets the high 5 when
    // seeking a 0.
    VX_BYTE v = row[byte];
    if (bit)
      v &= (VX_BYTE)(0xFF >> bit_offset);
    else
      v |= (VX_BYTE)(0xFF << (8 - bit_offset));
    if (lead[v] < 8) {
      int pos = byte * 8 + lead[v];
      // The match may be a padding bit behind the last pixel, hence the bound here and at the end.
      return pos < max_pos ? pos : max_pos;
    }
    byte++;
  }
  const VX_BYTE skip = bit ? 0 : 0xFF;
  const int max_byte = (max_pos + 7) >> 3;
  while (byte < max_byte && row[byte] == skip) byte++;
  if (byte >= max_byte) return max_pos;
  int pos = byte * 8 + lead[row[byte]];
  return pos < max_pos ? pos : max_pos;
}

// Finds the two reference changes that the two-dimensional codes are relative to: b1, the first
// change right of a0 to the colour opposite to the one being coded, and b2, the change after it.
// Changes that don't exist are at `columns`. With a reference of white 0-4, black 5-7 and white
// from 8, a0 = 2 in white gives b1 = 5 and b2 = 8; in black b1 is 8.
void _FaxG4FindB1B2(const VX_BYTE* ref_row, int columns, int a0, bool a0_white, int& b1, int& b2) {
  if (a0 >= columns) {
    b1 = b2 = columns;
    return;
  }
  // Before the first pixel lies an imaginary white one, so a row that begins in black has its
  // first change at 0.
  const bool white_at_a0 = a0 < 0 ? true : PixelWhite(ref_row, a0);
  b1 = _FindBit(ref_row, columns, a0 + 1, white_at_a0 ? 0 : 1);
  if (b1 >= columns) {
    b1 = b2 = columns;
    return;
  }
  if (white_at_a0 != a0_white) {
    // The first change has the coding colour; b1 is the change after it.
    b1 = _FindBit(ref_row, columns, b1 + 1, white_at_a0 ? 1 : 0);
    if (b1 >= columns) {
      b1 = b2 = columns;
      return;
    }
  }
  b2 = _FindBit(ref_row, columns, b1 + 1, PixelWhite(ref_row, b1) ? 0 : 1);
}

// Paints the pixels from `start` up to but not including `end` black by clearing their bits. Both
// ends are clipped to the row, so callers may pass runs that overshoot it; an empty or reversed
// range does nothing.
void _FaxFillBits(VX_BYTE* row, int columns, int start, int end) {
  if (start < 0) start = 0;
  if (end > columns) end = columns;
  if (start >= end) return;
  const int first = start >> 3;
  const int last = (end - 1) >> 3;
  // `head` covers the byte from the start pixel on, `tail` up to the end pixel. For start = 3 and
  // end = 6 they are 0x1F and 0xFC, and their overlap 0x1C is the pixels 3, 4 and 5.
  const VX_BYTE head = (VX_BYTE)(0xFF >> (start & 7));
  const VX_BYTE tail = (VX_BYTE)(0xFF << (7 - ((end - 1) & 7)));
  if (first == last) {
    row[first] &= (VX_BYTE) ~(head & tail);
    return;
  }
  row[first] &= (VX_BYTE)~head;
  if (last - first > 1) memset(row + first + 1, 0, last - first - 1);
  row[last] &= (VX_BYTE)~tail;
}

// Reads one code, terminating or make-up, and moves past it. It returns the run, or -1 for bits
// that match no code; ReadRun adds the parts together.
int _FaxGetRun(bool white, const VX_BYTE* src, int bitsize, int& bitpos) {
  const FaxTables& t = Tables();
  const int peek = white ? kWhitePeek : kBlackPeek;
  const LookupEntry& e = (white ? t.white : t.black)[PeekBits(src, bitsize, bitpos, peek)];
  if (e.run < 0) {
    // Every length was tried without a match: all the bits stay consumed.
    bitpos += peek;
    return -1;
  }
  // The peek saw up to 13 bits, but those after the code belong to the next one.
  bitpos += e.length;
  return e.run;
}

// Moves past an end-of-line code, fill zeros included, if one starts here. True means that a 1 was
// found, not that something was skipped: with fewer than 11 zeros before it the position is put
// back, so a caller that needs to know must compare positions. When zeros run to the end of the
// data the position stays there and the result is false.
bool _FaxSkipEOL(const VX_BYTE* src, int bitsize, int& bitpos) {
  const int start = bitpos;
  while (bitpos < bitsize) {
    if (GetBit(src, bitsize, bitpos)) {
      if (bitpos - start <= 11) bitpos = start;  // fewer than 11 zeros: not an end-of-line code
      return true;
    }
  }
  if (bitpos < bitsize) bitpos = bitsize;
  return false;
}

// Decodes a row of alternating runs, white first. Just the black ones are drawn, so the caller
// must hand in a row that is already white. False means that the data ended before the row was
// full; what was drawn stays.
bool _FaxGet1DLine(const VX_BYTE* src, int bitsize, int& bitpos, VX_BYTE* row, int columns) {
  int a0 = 0;
  bool white = true;
  while (bitpos < bitsize) {
    bool invalid;
    int run = ReadRun(white, src, bitsize, bitpos, invalid);
    if (invalid) {
      // After an invalid code, reading resumes behind the next 1 bit, which is also the bit that
      // closes an end-of-line code. The row is given up with the runs it has.
      while (bitpos < bitsize) {
        if (GetBit(src, bitsize, bitpos)) return true;
      }
      return false;
    }
    if (!white) _FaxFillBits(row, columns, a0, a0 + run);
    a0 += run;
    if (a0 >= columns) return true;
    white = !white;
  }
  return false;
}

// Decodes a row coded against the row above. a0 is the position reached and a0_white the colour in
// hand; each mode code moves a0 until it reaches `columns`. `row` must come in white, as black
// alone is drawn. False means the data ended first, with the part drawn so far kept.
bool _FaxG4GetRow(const VX_BYTE* src, int bitsize, int& bitpos, VX_BYTE* row,
                  const VX_BYTE* ref_row, int columns) {
  int a0 = -1;
  bool a0_white = true;
  if (bitpos >= bitsize) return false;
  for (;;) {
    int b1, b2;
    _FaxG4FindB1B2(ref_row, columns, a0, a0_white, b1, b2);
    // Seven bits hold the longest vertical code. The tests below go from short codes to long ones,
    // each looking at the top bits; bits past the end read as 0.
    const unsigned code = PeekBits(src, bitsize, bitpos, 7);
    int v_delta = 0;
    bool vertical = false;
    if (code & 0x40) {
      bitpos += 1;
      vertical = true;
    } else if ((code >> 4) == 3) {  // 011
      bitpos += 3;
      vertical = true;
      v_delta = 1;
    } else if ((code >> 4) == 2) {  // 010
      bitpos += 3;
      vertical = true;
      v_delta = -1;
    } else if ((code >> 4) == 1) {  // 001: horizontal
      bitpos += 3;
      bool invalid;
      int run = ReadRun(a0_white, src, bitsize, bitpos, invalid);
      // The first run of a row counts from column 0 although a0 is -1: a run of 5 must give a1 =
      // 5, not 4.
      int a1 = a0 + run + (a0 == -1 ? 1 : 0);
      if (!a0_white) _FaxFillBits(row, columns, a0, a1);
      run = ReadRun(!a0_white, src, bitsize, bitpos, invalid);
      int a2 = a1 + run;
      if (a0_white) _FaxFillBits(row, columns, a1, a2);
      if (a2 >= columns) return true;
      // Two runs were consumed, one of each colour, so the colour in hand is the same as before.
      a0 = a2;
    } else if ((code >> 3) == 1) {  // 0001: pass
      bitpos += 4;
      // Pass mode: the current run continues below b2 without a change, so black is drawn that far
      // and the colour is kept.
      if (!a0_white) _FaxFillBits(row, columns, a0, b2);
      if (b2 >= columns) return true;
      a0 = b2;
    } else if ((code >> 1) == 3) {  // 000011
      bitpos += 6;
      vertical = true;
      v_delta = 2;
    } else if ((code >> 1) == 2) {  // 000010
      bitpos += 6;
      vertical = true;
      v_delta = -2;
    } else if (code == 3) {
      bitpos += 7;
      vertical = true;
      v_delta = 3;
    } else if (code == 2) {
      bitpos += 7;
      vertical = true;
      v_delta = -3;
    } else if (code == 1) {
      bitpos += 10;  // extension code and its 3 bits: nothing changes
    } else {
      bitpos += 12;  // end-of-line code in the row
      return true;
    }
    if (vertical) {
      // Vertical mode: the change lies up to 3 pixels from b1. With b1 = 10, the code 011 puts it
      // at 11 and 010 at 9.
      int a1 = b1 + v_delta;
      if (!a0_white) _FaxFillBits(row, columns, a0, a1);
      if (a1 >= columns) return true;
      a0 = a1;
      a0_white = !a0_white;
    }
    // Tested after the mode has been applied, so a row completed by the very last bits still
    // returns true above.
    if (bitpos >= bitsize) return false;
  }
}

// Decodes `height` rows into `dest`, 1 for white, starting at bit `bitpos` and leaving there the
// position reached. When the data end early the remaining rows are white. If the reference row
// can't be allocated, neither `dest` nor `bitpos` is changed.
void _FaxG4Decode(const VX_BYTE* src, VX_DWORD src_size, VX_DWORD& bitpos, VX_BYTE* dest, int width,
                  int height, int pitch) {
  if (width <= 0 || height <= 0) return;
  if (pitch == 0) pitch = (width + 7) / 8;
  VX_LPBYTE ref = (VX_LPBYTE)VXC_Alloc(pitch);
  if (!ref) return;
  // The first row is coded against an imaginary white row.
  memset(ref, 0xFF, pitch);
  const int bitsize = BitSize(src_size);
  int pos = bitpos > (VX_DWORD)bitsize ? bitsize : (int)bitpos;
  for (int row = 0; row < height; row++) {
    VX_BYTE* line = dest + (size_t)row * pitch;
    memset(line, 0xFF, pitch);
    _FaxG4GetRow(src, bitsize, pos, line, ref, width);
    // The copy must follow the decoding, since each row is the reference of the next one.
    memcpy(ref, line, pitch);
  }
  VXC_Free(ref);
  bitpos = (VX_DWORD)pos;
}

// ---------------------------------------------------------------------------
// Line decoder.

vx_fax_decoder::vx_fax_decoder() {}

vx_fax_decoder::~vx_fax_decoder() {
  VXC_Free(m_pScanlineBuf);
  VXC_Free(m_pRefBuf);
}

VX_BOOL vx_fax_decoder::Create(const VX_BYTE* src, VX_DWORD src_size, int width, int height, int K,
                               VX_BOOL end_of_line, VX_BOOL byte_align, VX_BOOL black_is_1,
                               int columns, int rows) {
  m_K = K;
  m_bEndOfLine = end_of_line;
  // v_GetNextLine may drop the alignment while decoding; the value given is kept so that v_Rewind
  // can restore it.
  m_bByteAlign = m_bByteAlignGiven = byte_align;
  m_bBlack = black_is_1;
  // The pointer is kept, not the data, so the source must outlive the decoder.
  m_pSrcBuf = src;
  m_SrcSize = src ? src_size : 0;
  // End-of-line codes are accepted whatever EndOfLine says. Data that begin
  // with one (at least 11 zeros, then a 1) have them on their lines; when
  // they are also byte-aligned, the fill before each code must not be
  // taken for alignment, which would hide the code.
  int first = 0;
  // The position must be tested too, because _FaxSkipEOL also returns true, without moving, for
  // data that begin with an ordinary code.
  m_bEolInData = _FaxSkipEOL(src, BitSize(m_SrcSize), first) && first > 0;
  if (columns == 0) columns = width;
  if (rows == 0) rows = height;
  // Row sizes beyond this cannot be addressed by the int bit positions.
  if (columns <= 0 || rows < 0 || columns > (1 << 28)) return FALSE;
  m_OrigWidth = m_OutputWidth = columns;
  m_OrigHeight = m_OutputHeight = rows;
  m_nComps = 1;
  m_bpc = 1;
  m_bColorTransformed = FALSE;
  // Lines are padded to 4 bytes: 33 columns take 8.
  m_Pitch = (columns + 31) / 32 * 4;
  m_pScanlineBuf = (VX_LPBYTE)VXC_Alloc(m_Pitch);
  m_pRefBuf = (VX_LPBYTE)VXC_Alloc(m_Pitch);
  // After a failure a buffer that was allocated stays with the object, and the destructor frees
  // it.
  return m_pScanlineBuf && m_pRefBuf;
}

// Create just allocates the reference row; it becomes white here. A rewind is therefore needed
// before the first line as well as before decoding again.
VX_BOOL vx_fax_decoder::v_Rewind() {
  memset(m_pRefBuf, 0xFF, m_Pitch);
  m_bitpos = 0;
  m_bByteAlign = m_bByteAlignGiven;
  return TRUE;
}

// Decodes the next line, or returns null at the end of the data. The order matters: an end-of-line
// code is skipped first, then the row is read by the scheme K selects, then trailing codes and
// alignment bits are consumed. The buffer returned is reused by the next call.
VX_BYTE* vx_fax_decoder::v_GetNextLine() {
  const int bitsize = BitSize(m_SrcSize);
  _FaxSkipEOL(m_pSrcBuf, bitsize, m_bitpos);
  if (m_bitpos >= bitsize) return nullptr;
  memset(m_pScanlineBuf, 0xFF, m_Pitch);
  if (m_K < 0) {
    _FaxG4GetRow(m_pSrcBuf, bitsize, m_bitpos, m_pScanlineBuf, m_pRefBuf, m_OutputWidth);
    memcpy(m_pRefBuf, m_pScanlineBuf, m_Pitch);
  } else if (m_K == 0) {
    _FaxGet1DLine(m_pSrcBuf, bitsize, m_bitpos, m_pScanlineBuf, m_OutputWidth);
  } else {
    // With a positive K a tag bit precedes each row: 1 for a row of plain runs, 0 for one coded
    // against the row above.
    if (GetBit(m_pSrcBuf, bitsize, m_bitpos))
      _FaxGet1DLine(m_pSrcBuf, bitsize, m_bitpos, m_pScanlineBuf, m_OutputWidth);
    else
      _FaxG4GetRow(m_pSrcBuf, bitsize, m_bitpos, m_pScanlineBuf, m_pRefBuf, m_OutputWidth);
    // Rows of plain runs are kept as well, since the next row may be coded against them.
    memcpy(m_pRefBuf, m_pScanlineBuf, m_Pitch);
  }
  if (m_bEndOfLine || m_bEolInData) _FaxSkipEOL(m_pSrcBuf, bitsize, m_bitpos);
  if (m_bByteAlign && (m_bitpos & 7)) {
    // Probes with a copy of the position. From bit 13 the bits 13, 14 and 15 are tested: if they
    // are 0 the position becomes 16, otherwise it stays at 13 and alignment is off until the next
    // rewind.
    int pos = m_bitpos;
    bool all_zero = true;
    while (pos & 7) {
      if (GetBit(m_pSrcBuf, bitsize, pos)) {
        all_zero = false;
        break;
      }
    }
    if (all_zero)
      m_bitpos = pos;
    else
      m_bByteAlign = FALSE;  // the data are not byte-aligned after all
  }
  // Inverted only after the row was copied to m_pRefBuf: the decoding functions need a reference
  // in which 1 is white.
  if (m_bBlack) {
    for (int i = 0; i < m_Pitch; i++) m_pScanlineBuf[i] = (VX_BYTE)~m_pScanlineBuf[i];
  }
  return m_pScanlineBuf;
}

VX_DWORD vx_fax_decoder::GetSrcOffset() {
  // A byte begun counts as used: 13 bits give 2. The position can pass the end of the data because
  // invalid and long codes advance it by fixed amounts, hence the bound.
  VX_DWORD offset = (VX_DWORD)((m_bitpos + 7) / 8);
  return offset > m_SrcSize ? m_SrcSize : offset;
}

// ---------------------------------------------------------------------------
// Group 4 encoder.

vx_fax_encoder::vx_fax_encoder(const VX_BYTE* src, int width, int height, int pitch)
    : m_Cols(width), m_Rows(height), m_Pitch(pitch), m_pSrc(src) {}

vx_fax_encoder::~vx_fax_encoder() {
  VXC_Free(m_pOut);
  VXC_Free(m_pRefLine);
}

// Adds whole bytes to the output, growing it in steps of 10240. m_pOut is replaced only after the
// allocation has succeeded, so on failure the destructor still has the old block to free.
bool vx_fax_encoder::AppendBytes(const VX_BYTE* data, size_t size) {
  if (size == 0) return true;
  if (m_OutSize + size > m_OutAlloc) {
    size_t grow = m_OutAlloc + 10240;
    while (grow < m_OutSize + size) grow += 10240;
    VX_LPBYTE p = (VX_LPBYTE)VXC_Realloc(m_pOut, grow);
    if (!p) return false;
    m_pOut = p;
    m_OutAlloc = grow;
  }
  memcpy(m_pOut + m_OutSize, data, size);
  m_OutSize += size;
  return true;
}

namespace {

// Bit writer over the encoder's output; the last byte is kept partial.
class BitSink {
 public:
  // Rows follow each other without alignment, so a sink starts with the unfinished byte and bit
  // count the row before left behind.
  explicit BitSink(VX_BYTE carry, int carry_bits) : m_Partial(carry), m_Bits(carry_bits) {}
  // Writes the low `length` bits of `value`, highest first, filling bytes from the most
  // significant bit down.
  void Put(unsigned value, int length) {
    for (int i = length - 1; i >= 0; i--) {
      m_Partial = (VX_BYTE)(m_Partial | (((value >> i) & 1) << (7 - m_Bits)));
      if (++m_Bits == 8) {
        m_Whole[m_Count++] = m_Partial;
        m_Partial = 0;
        m_Bits = 0;
      }
    }
  }
  // Splits a run into codes: 2700 becomes 2560, then 128 (makeup[1], as 140 / 64 is 2), then the
  // terminating code for 12.
  void PutRun(int run, bool white) {
    const FaxTables& t = Tables();
    const FaxCode* makeup = white ? t.white_makeup : t.black_makeup;
    const FaxCode* term = white ? t.white_term : t.black_term;
    while (run >= 2560) {
      Put(makeup[39].value, makeup[39].length);
      run -= 2560;
    }
    if (run >= 64) {
      Put(makeup[run / 64 - 1].value, makeup[run / 64 - 1].length);
      run %= 64;
    }
    // Written even for a remainder of 0, because a reader goes on adding until it meets a
    // terminating code.
    Put(term[run].value, term[run].length);
  }
  // Whole bytes are flushed whenever the staging area is nearly full.
  bool NeedsFlush() const { return m_Count + 16 >= (int)sizeof(m_Whole); }

  VX_BYTE m_Whole[4096];
  int m_Count = 0;
  VX_BYTE m_Partial;
  int m_Bits;
};

}  // namespace

// Codes one row against m_pRefLine, mirroring _FaxG4GetRow: pass when the reference run ends
// before a1, vertical when a1 is within 3 pixels of b1, horizontal otherwise. A white row under a
// white one has a1 and b1 both at m_Cols and costs a single bit.
bool vx_fax_encoder::EncodeRow(const VX_BYTE* row) {
  BitSink sink(m_Carry, m_BitPos);
  int a0 = -1;
  bool a0_white = true;
  while (a0 < m_Cols) {
    int a1 = _FindBit(row, m_Cols, a0 + 1, a0_white ? 0 : 1);
    int b1, b2;
    _FaxG4FindB1B2(m_pRefLine, m_Cols, a0, a0_white, b1, b2);
    if (b2 < a1) {
      sink.Put(1, 4);  // pass
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      // Indexed by a1 - b1 + 3, each entry a value and a length: a1 = 12 with b1 = 10 picks entry
      // 5, the 6 bits 000011.
      static const FaxCode kVertical[7] = {{2, 7}, {2, 6}, {2, 3}, {1, 1}, {3, 3}, {3, 6}, {3, 7}};
      const FaxCode& c = kVertical[a1 - b1 + 3];
      sink.Put(c.value, c.length);
      a0 = a1;
      a0_white = !a0_white;
    } else {
      int a2 = _FindBit(row, m_Cols, a1 + 1, a0_white ? 1 : 0);
      sink.Put(1, 3);  // horizontal
      // Counts from column 0 while a0 is still -1, matching the correction the decoder makes for
      // the first run.
      sink.PutRun(a1 - (a0 < 0 ? 0 : a0), a0_white);
      sink.PutRun(a2 - a1, !a0_white);
      a0 = a2;
    }
    if (sink.NeedsFlush()) {
      if (!AppendBytes(sink.m_Whole, sink.m_Count)) return false;
      sink.m_Count = 0;
    }
  }
  if (!AppendBytes(sink.m_Whole, sink.m_Count)) return false;
  // The bits that don't fill a byte go to the next row, or to Encode after the last one.
  m_Carry = sink.m_Partial;
  m_BitPos = sink.m_Bits;
  memcpy(m_pRefLine, row, (m_Cols + 7) / 8);
  return true;
}

bool vx_fax_encoder::Encode(VX_LPBYTE& out_buf, VX_DWORD& out_size) {
  out_buf = nullptr;
  out_size = 0;
  if (!m_pSrc || m_Cols <= 0 || m_Rows < 0 || m_Cols > (1 << 28) || m_Pitch < (m_Cols + 7) / 8)
    return false;
  const int ref_size = (m_Cols + 7) / 8;
  m_pRefLine = (VX_LPBYTE)VXC_Alloc(ref_size);
  if (!m_pRefLine) return false;
  memset(m_pRefLine, 0xFF, ref_size);
  bool ok = true;
  for (int row = 0; ok && row < m_Rows; row++) ok = EncodeRow(m_pSrc + (size_t)row * m_Pitch);
  // The unused low bits of the final byte are 0, since the sink starts each byte from 0.
  if (ok && m_BitPos) ok = AppendBytes(&m_Carry, 1);
  if (!ok) return false;
  // With no rows nothing was appended; one byte is allocated so that success still returns a
  // buffer, with size 0.
  if (!m_pOut) m_pOut = (VX_LPBYTE)VXC_Alloc(1);
  if (!m_pOut) return false;
  out_buf = m_pOut;
  out_size = (VX_DWORD)m_OutSize;
  // The caller owns the buffer now; clearing the pointer keeps the destructor from freeing it.
  m_pOut = nullptr;
  m_OutSize = m_OutAlloc = 0;
  return true;
}

// ---------------------------------------------------------------------------
// Module.

vx_fax_decoder* vx_fax_module::CreateDecoder(const VX_BYTE* src, VX_DWORD src_size, int width,
                                             int height, int K, VX_BOOL end_of_line,
                                             VX_BOOL byte_align, VX_BOOL black_is_1, int columns,
                                             int rows) {
  vx_fax_decoder* decoder = new vx_fax_decoder;
  if (!decoder->Create(src, src_size, width, height, K, end_of_line, byte_align, black_is_1,
                       columns, rows)) {
    delete decoder;
    return nullptr;
  }
  return decoder;
}

VX_BOOL vx_fax_module::Encode(const VX_BYTE* src, int width, int height, int pitch,
                              VX_LPBYTE& out_buf, VX_DWORD& out_size) {
  // The encoder lives just for this call; a successful Encode has detached the output before it is
  // destroyed.
  vx_fax_encoder encoder(src, width, height, pitch);
  return encoder.Encode(out_buf, out_size) ? TRUE : FALSE;
}

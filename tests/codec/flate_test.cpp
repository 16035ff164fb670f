// Flate and LZW decoding, the PNG and TIFF predictors, the Flate line
// decoder and Flate encoding. qpdf and zlib-flate serve as oracles where
// they are installed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "vx/vx_flate.h"

namespace {

typedef std::vector<VX_BYTE> Bytes;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string ToString(const VX_BYTE* p, VX_DWORD n) { return std::string((const char*)p, n); }

Bytes Deflate(const Bytes& in) {
  uLongf len = compressBound(in.size());
  Bytes out(len);
  EXPECT_EQ(Z_OK, compress(out.data(), &len, in.data(), in.size()));
  out.resize(len);
  return out;
}

Bytes Inflate(const VX_BYTE* data, VX_DWORD size) {
  z_stream z = {};
  EXPECT_EQ(Z_OK, inflateInit(&z));
  z.next_in = (Bytef*)data;
  z.avail_in = size;
  Bytes out;
  VX_BYTE chunk[4096];
  int ret;
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    ret = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  } while (ret == Z_OK);
  EXPECT_EQ(Z_STREAM_END, ret);
  inflateEnd(&z);
  return out;
}

// Varied data: text-like runs with some noise, so every predictor and the
// LZW table have work to do.
Bytes Sample(size_t n, unsigned seed) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = (VX_BYTE)((i % 61 < 40) ? ("abcdefgh"[(i / 3) % 8]) : (seed >> 16));
  }
  return out;
}

// Writes LZW codes most significant bit first.
class CodeWriter {
 public:
  void Put(unsigned code, int width) {
    for (int b = width - 1; b >= 0; --b) {
      if (nbits_ % 8 == 0) bytes_.push_back(0);
      if ((code >> b) & 1) bytes_.back() |= (VX_BYTE)(0x80 >> (nbits_ % 8));
      ++nbits_;
    }
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  size_t nbits_ = 0;
};

// Writes codes that follow one another without a clear code, at the widths
// a decoder with the given early change expects: after the first code each
// code defines one table entry.
Bytes LzwCodes(const std::vector<unsigned>& codes, int early) {
  CodeWriter w;
  int width = 9;
  for (size_t j = 0; j < codes.size(); ++j) {
    w.Put(codes[j], width);
    unsigned count = j;  // entries the decoder holds after this code
    if (count + early == 254) width = 10;
    if (count + early == 766) width = 11;
    if (count + early == 1790) width = 12;
  }
  return w.bytes();
}

struct Decoded {
  int result;
  std::string out;
  VX_DWORD consumed;
};

Decoded Lzw(const Bytes& in, int early, VX_DWORD capacity = 1 << 24) {
  vx_lzw_decoder* d = new vx_lzw_decoder;
  Bytes out(capacity);
  VX_DWORD out_len = capacity;
  VX_DWORD in_len = (VX_DWORD)in.size();
  Decoded r;
  r.result = d->Decode(out.data(), out_len, in.data(), in_len, early);
  r.out = ToString(out.data(), r.result == 0 ? out_len : 0);
  r.consumed = in_len;
  delete d;
  return r;
}

// Calls a module function and takes its buffer.
std::string TakeBuffer(VX_BYTE* buf, VX_DWORD size) {
  std::string s = buf ? ToString(buf, size) : std::string();
  VX_FreeMemory(buf);
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// LZW

TEST(LzwDecoder, DecodesCodeSequences) {
  struct Case {
    const char* name;
    std::vector<std::pair<unsigned, int>> codes;  // code, width
    int early;
    int result;
    const char* out;
    VX_DWORD consumed;
  } cases[] = {
      {"clear, literal, end", {{256, 9}, {'A', 9}, {257, 9}}, 1, 0, "A", 4},
      {"same without early change", {{256, 9}, {'A', 9}, {257, 9}}, 0, 0, "A", 4},
      {"table code", {{'A', 9}, {'B', 9}, {258, 9}, {257, 9}}, 1, 0, "ABAB", 5},
      // 260 is the code being defined: the previous string and its first byte.
      {"code being defined", {{'A', 9}, {'B', 9}, {258, 9}, {260, 9}}, 1, 0, "ABABABA", 5},
      {"no end code: up to the last whole code", {{'A', 9}, {'B', 9}, {0xF, 4}}, 1, 0, "AB", 3},
      {"table code first", {{258, 9}, {257, 9}}, 1, 2, "", 3},
      {"table code after clear", {{'A', 9}, {256, 9}, {258, 9}}, 1, 2, "", 4},
      {"clear keeps decoding",
       {{'A', 9}, {256, 9}, {'B', 9}, {'C', 9}, {258, 9}},
       0,
       0,
       "ABCBC",
       6},
  };
  for (const Case& c : cases) {
    CodeWriter w;
    for (auto& code : c.codes) w.Put(code.first, code.second);
    Decoded d = Lzw(w.bytes(), c.early);
    EXPECT_EQ(c.result, d.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(c.out, d.out) << c.name;
      EXPECT_EQ(c.consumed, d.consumed) << c.name;
    }
  }
}

TEST(LzwDecoder, PartialLastByteCountsAsConsumed) {
  CodeWriter w;
  w.Put('A', 9);
  w.Put(0x5, 3);  // 12 bits: two bytes, the second half used
  Decoded d = Lzw(w.bytes(), 1);
  EXPECT_EQ(0, d.result);
  EXPECT_EQ("A", d.out);
  EXPECT_EQ(2u, d.consumed);
}

TEST(LzwDecoder, OutputCapacityAndCounting) {
  CodeWriter w;
  for (unsigned c : {(unsigned)'x', (unsigned)'y', 258u, 257u}) w.Put(c, 9);
  vx_lzw_decoder d;
  // Counting: no destination.
  VX_DWORD out_len = 100, in_len = (VX_DWORD)w.bytes().size();
  EXPECT_EQ(0, d.Decode(nullptr, out_len, w.bytes().data(), in_len, 1));
  EXPECT_EQ(4u, out_len);
  // Room for 3 of the 4 bytes: -5 and the sizes stay as they were.
  VX_BYTE out[3];
  out_len = 3;
  in_len = (VX_DWORD)w.bytes().size();
  EXPECT_EQ(-5, d.Decode(out, out_len, w.bytes().data(), in_len, 1));
  EXPECT_EQ(3u, out_len);
  EXPECT_EQ(w.bytes().size(), in_len);
  // A literal that does not fit.
  out_len = 0;
  EXPECT_EQ(-5, d.Decode(out, out_len, w.bytes().data(), in_len, 1));
}

TEST(LzwDecoder, EarlyChangeDecidesWhenCodesWiden) {
  // 400 literals: every code after the first defines an entry, so the
  // width grows after 253 entries with early change and after 254 without.
  std::vector<unsigned> codes;
  std::string literals;
  for (int i = 0; i < 400; ++i) {
    codes.push_back((i * 37) % 256);
    literals += (char)((i * 37) % 256);
  }
  for (int early : {0, 1}) {
    Bytes data = LzwCodes(codes, early);
    EXPECT_EQ(literals, Lzw(data, early).out) << "early change " << early;
    Decoded other = Lzw(data, 1 - early);
    EXPECT_NE(literals, other.out) << "early change " << early;
    // Alike up to the code where the widths part.
    EXPECT_EQ(literals.substr(0, 254), other.out.substr(0, 254)) << "early change " << early;
  }
}

TEST(LzwDecoder, LongestStringOfTheTable) {
  // "a" then every table code in turn, each the code being defined: code
  // 258 + k stands for k + 2 bytes, up to 3839 bytes for code 4095.
  std::vector<unsigned> codes = {'a'};
  for (unsigned c = 258; c <= 4095; ++c) codes.push_back(c);
  codes.push_back(257);
  Bytes data = LzwCodes(codes, 1);
  Decoded d = Lzw(data, 1, 8 << 20);
  ASSERT_EQ(0, d.result);
  size_t expect = 1;
  for (unsigned len = 2; len <= 3839; ++len) expect += len;
  EXPECT_EQ(expect, d.out.size());
  EXPECT_EQ(std::string::npos, d.out.find_first_not_of('a'));
}

// ---------------------------------------------------------------------------
// Whole-buffer Flate

TEST(FlateUncompress, SizesHintsAndDamage) {
  struct Case {
    const char* name;
    size_t size;
    VX_DWORD hint;  // 0, or a factor: 1 exact, 2 half, 3 double
  } cases[] = {
      {"empty", 0, 0},
      {"small", 10, 0},
      {"no hint", 300000, 0},
      {"exact hint", 300000, 1},
      {"hint too small", 300000, 2},
      {"hint too large", 300000, 3},
  };
  for (const Case& c : cases) {
    Bytes plain = Sample(c.size, 7);
    Bytes z = Deflate(plain);
    VX_DWORD hint = c.hint == 1   ? (VX_DWORD)c.size
                    : c.hint == 2 ? (VX_DWORD)c.size / 2
                    : c.hint == 3 ? (VX_DWORD)c.size * 2
                                  : 0;
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0, consumed = 0;
    ASSERT_TRUE(VX_FlateUncompress(z.data(), (VX_DWORD)z.size(), hint, out, len, consumed))
        << c.name;
    EXPECT_EQ(ToString(plain.data(), plain.size()), TakeBuffer(out, len)) << c.name;
    EXPECT_EQ(z.size(), consumed) << c.name;
  }
}

TEST(FlateUncompress, DamagedDataGiveWhatWasDecoded) {
  Bytes plain = Sample(100000, 3);
  Bytes z = Deflate(plain);
  VX_BYTE* out = nullptr;
  VX_DWORD len = 0, consumed = 0;
  // Truncated: a prefix of the data, not an error.
  ASSERT_TRUE(VX_FlateUncompress(z.data(), (VX_DWORD)z.size() / 2, 0, out, len, consumed));
  std::string got = TakeBuffer(out, len);
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), plain.size());
  EXPECT_EQ(ToString(plain.data(), got.size()), got);
  // Not zlib data at all: nothing decoded.
  Bytes junk = ToBytes("this is not compressed");
  ASSERT_TRUE(VX_FlateUncompress(junk.data(), (VX_DWORD)junk.size(), 0, out, len, consumed));
  EXPECT_EQ("", TakeBuffer(out, len));
}

// Whether zlib reached the end of the stream: only then is the output whole.
TEST(FlateUncompress, DamageIsToldApartFromAWholeStream) {
  Bytes plain = Sample(20000, 5);
  Bytes z = Deflate(plain);
  ASSERT_FALSE(z.empty());
  Bytes bad_check = z;
  // By index: GCC's optimiser cannot see that back() of the copy is in
  // bounds and warns (an error in the release build).
  bad_check[bad_check.size() - 1] ^= 0xFF;
  Bytes trailing = z;
  trailing.push_back('\n');
  Bytes broken = z;
  broken[z.size() / 2] ^= 0x55;
  struct Case {
    const char* name;
    Bytes data;
    bool damaged;
    size_t min_out;  // at least this many bytes, a prefix of `plain`
  } cases[] = {
      {"whole stream", z, false, plain.size()},
      {"end of line after the stream", trailing, false, plain.size()},
      {"cut in half", Bytes(z.begin(), z.begin() + z.size() / 2), true, 1},
      {"check value missing", Bytes(z.begin(), z.end() - 4), true, plain.size()},
      {"wrong check value", bad_check, true, plain.size()},
      {"not zlib data", ToBytes("hello"), true, 0},
      {"bytes changed in the middle", broken, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0, consumed = 0;
    VX_BOOL damaged = !c.damaged;
    ASSERT_TRUE(VX_FlateUncompress(c.data.data(), (VX_DWORD)c.data.size(), 0, out, len, consumed,
                                   VX_MAX_DECODED_SIZE, &damaged));
    EXPECT_EQ(c.damaged, !!damaged);
    std::string got = TakeBuffer(out, len);
    EXPECT_GE(got.size(), c.min_out);
    if (c.min_out) {
      EXPECT_EQ(ToString(plain.data(), got.size()), got.substr(0, plain.size()));
    }
  }
}

TEST(FlateUncompress, OutputBeyondTheLimitFails) {
  Bytes zeros(3 << 20);
  Bytes bomb = Deflate(zeros);  // about 3 KB
  struct Case {
    VX_DWORD limit;
    VX_DWORD hint;
    bool ok;
  } cases[] = {
      {1 << 20, 0, false},       {1 << 20, 3 << 20, false},
      {(3 << 20) - 1, 0, false}, {3 << 20, 0, true},  // exactly at the limit is fine
      {3 << 20, 3 << 20, true},  {100, 0, false},
  };
  for (const Case& c : cases) {
    VX_BYTE* out = (VX_BYTE*)1;
    VX_DWORD len = 7, consumed = 7;
    VX_BOOL ok =
        VX_FlateUncompress(bomb.data(), (VX_DWORD)bomb.size(), c.hint, out, len, consumed, c.limit);
    EXPECT_EQ(c.ok, !!ok) << c.limit;
    if (ok) {
      EXPECT_EQ(zeros.size(), len);
      VX_FreeMemory(out);
    } else {
      EXPECT_EQ(nullptr, out);
      EXPECT_EQ(0u, len);
    }
  }
}

TEST(FlateOrLZWDecode, FailuresReturnAllOnes) {
  vx_flate_module m;
  CodeWriter table_first, empty;
  table_first.Put(258, 9);
  table_first.Put(257, 9);
  empty.Put(256, 9);
  empty.Put(257, 9);
  for (const Bytes* in : {&table_first.bytes(), &empty.bytes()}) {
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    EXPECT_EQ(0xFFFFFFFFu, m.FlateOrLZWDecode(TRUE, in->data(), (VX_DWORD)in->size(), TRUE, 0, 1, 8,
                                              1, 0, out, len));
    EXPECT_EQ(nullptr, out);
  }
}

// Damaged Flate data fail; the bytes before the damage (predicted) go only to
// a caller that asks for them, with the failure still returned.
TEST(FlateOrLZWDecode, DamagedFlateFails) {
  Bytes rows;  // PNG Up rows (tag 2) of 4 bytes, each row one more than the last
  for (int r = 0; r < 2000; ++r) {
    rows.push_back(2);
    for (int k = 0; k < 4; ++k) rows.push_back(r ? 1 : 0);
  }
  Bytes z = Deflate(rows);
  Bytes cut(z.begin(), z.begin() + z.size() / 2);
  vx_flate_module m;
  struct Case {
    const char* name;
    const Bytes* data;
    bool ask;
    bool damaged;  // flagged, with part of the rows
  } cases[] = {
      {"not zlib data, caller asks", nullptr, true, false},
      {"not zlib data", nullptr, false, false},
      {"cut short", &cut, false, false},
      {"cut short, caller asks", &cut, true, true},
  };
  Bytes hello = ToBytes("hello");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes& in = c.data ? *c.data : hello;
    VX_BYTE* out = (VX_BYTE*)1;
    VX_DWORD len = 7;
    VX_BOOL damaged = FALSE;
    EXPECT_EQ(0xFFFFFFFFu, m.FlateOrLZWDecode(FALSE, in.data(), (VX_DWORD)in.size(), FALSE, 12, 1,
                                              8, 4, 0, out, len, c.ask ? &damaged : nullptr));
    EXPECT_EQ(c.damaged, !!damaged);
    if (!c.damaged) {
      EXPECT_EQ(nullptr, out);
      EXPECT_EQ(0u, len);
      continue;
    }
    std::string got = TakeBuffer(out, len);
    ASSERT_GT(got.size(), 4u);
    ASSERT_LT(got.size(), 2000u * 4);
    // Row r holds the byte r: the predictor ran over the part.
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ((VX_BYTE)(i / 4), (VX_BYTE)got[i]) << i;
  }
  // A whole stream with the flag given: decoded, not flagged.
  VX_BYTE* out = nullptr;
  VX_DWORD len = 0;
  VX_BOOL damaged = TRUE;
  EXPECT_EQ(z.size(), m.FlateOrLZWDecode(FALSE, z.data(), (VX_DWORD)z.size(), FALSE, 12, 1, 8, 4, 0,
                                         out, len, &damaged));
  EXPECT_FALSE(damaged);
  EXPECT_EQ(2000u * 4, TakeBuffer(out, len).size());
}

// Rows of tag byte + 3 bytes (1 colour, 8 bits, 3 columns): tags 0 to 5 and a
// short last row.
TEST(FlateOrLZWDecode, PngRowsOfEveryTag) {
  Bytes rows = {0, 1, 2, 3, 1, 1, 1, 1, 2, 1, 1, 1, 3, 10, 10, 10, 4, 5, 5, 5, 5, 7, 8, 9, 2, 1};
  Bytes expect = {1, 2, 3, 1, 2, 3, 2, 3, 4, 11, 17, 20, 16, 22, 27, 7, 8, 9, 8};
  Bytes z = Deflate(rows);
  vx_flate_module m;
  for (int predictor : {10, 11, 12, 13, 14, 15, 99}) {
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    EXPECT_EQ(z.size(), m.FlateOrLZWDecode(FALSE, z.data(), (VX_DWORD)z.size(), FALSE, predictor, 1,
                                           8, 3, 0, out, len));
    EXPECT_EQ(ToString(expect.data(), expect.size()), TakeBuffer(out, len)) << predictor;
  }
}

TEST(FlateOrLZWDecode, PredictorValuesWithoutPrediction) {
  Bytes plain = Sample(500, 11);
  Bytes z = Deflate(plain);
  vx_flate_module m;
  for (int predictor : {-1, 0, 1, 3, 4, 5, 6, 7, 8, 9}) {
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    m.FlateOrLZWDecode(FALSE, z.data(), (VX_DWORD)z.size(), FALSE, predictor, 3, 8, 5, 0, out, len);
    EXPECT_EQ(ToString(plain.data(), plain.size()), TakeBuffer(out, len)) << predictor;
  }
}

// TIFF differencing undone at every depth: rows of 2 pixels of 2 colours.
TEST(FlateOrLZWDecode, TiffRows) {
  struct Case {
    int bpc;
    Bytes in, out;
  } cases[] = {
      {8, {10, 20, 1, 2, 5, 5, 255, 1}, {10, 20, 11, 22, 5, 5, 4, 6}},
      {16,
       {0x01, 0x00, 0x00, 0x10, 0x00, 0x01, 0xFF, 0xFF},
       {0x01, 0x00, 0x00, 0x10, 0x01, 0x01, 0x00, 0x0F}},
      // Samples a b c d of 4 bits per row byte pair: c += a, d += b.
      {4, {0x12, 0x34, 0xF1, 0x11}, {0x12, 0x46, 0xF1, 0x02}},
      {2, {0x1B, 0x1B}, {0x18, 0x18}},  // samples 0 1 2 3 -> 0 1 2 0
      // Each bit adds to the same colour of the pixel before, not to the
      // bit just before it: 0110 -> 0111, 0101 -> 0100.
      {1, {0x60, 0x50}, {0x70, 0x40}},
  };
  vx_flate_module m;
  for (const Case& c : cases) {
    Bytes z = Deflate(c.in);
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    m.FlateOrLZWDecode(FALSE, z.data(), (VX_DWORD)z.size(), FALSE, 2, 2, c.bpc, 2, 0, out, len);
    EXPECT_EQ(ToString(c.out.data(), c.out.size()), TakeBuffer(out, len)) << c.bpc;
  }
}

// ---------------------------------------------------------------------------
// Encoding

TEST(FlateEncode, CrossReferenceStreamPredictor) {
  // 2 rows of 7 bytes and a short third row.
  Bytes plain = {1, 0, 0, 10, 0, 0, 0, 1, 0, 1, 20, 0, 0, 0, 2, 0};
  vx_flate_module m;
  VX_BYTE* out = nullptr;
  VX_DWORD len = 0;
  ASSERT_TRUE(m.FlateEncode(plain.data(), (VX_DWORD)plain.size(), 12, 1, 8, 7, out, len));
  Bytes predicted = Inflate(out, len);
  VX_FreeMemory(out);
  Bytes expect = {2, 1, 0, 0, 10, 0, 0, 0, 2, 0, 0, 1, 10, 0, 0, 0, 2, 1, 0};
  EXPECT_EQ(expect, predicted);
}

TEST(FlateEncode, ShortLastPngRow) {
  Bytes plain = {1, 2, 3, 4, 5};
  vx_flate_module m;
  VX_BYTE* out = nullptr;
  VX_DWORD len = 0;
  ASSERT_TRUE(m.FlateEncode(plain.data(), 5, 10, 1, 8, 2, out, len));
  Bytes predicted = Inflate(out, len);
  VX_FreeMemory(out);
  EXPECT_EQ((Bytes{0, 1, 2, 0, 3, 4, 0, 5}), predicted);
}

TEST(FlateEncode, PredictorsRoundTrip) {
  struct Shape {
    int colors, bpc, columns;
  } shapes[] = {{1, 8, 7},  {3, 8, 5}, {4, 8, 3}, {1, 16, 4}, {3, 16, 3},
                {1, 1, 13}, {1, 2, 9}, {1, 4, 5}, {3, 4, 3},  {2, 2, 7}};
  vx_flate_module m;
  for (const Shape& s : shapes) {
    int row = (s.colors * s.bpc * s.columns + 7) / 8;
    Bytes plain = Sample(row * 17 + row / 2, s.bpc * 31 + s.colors);
    for (int predictor : {2, 10, 11, 12, 13, 14, 15}) {
      VX_BYTE* enc = nullptr;
      VX_DWORD enc_len = 0;
      ASSERT_TRUE(m.FlateEncode(plain.data(), (VX_DWORD)plain.size(), predictor, s.colors, s.bpc,
                                s.columns, enc, enc_len));
      VX_BYTE* dec = nullptr;
      VX_DWORD dec_len = 0;
      m.FlateOrLZWDecode(FALSE, enc, enc_len, FALSE, predictor, s.colors, s.bpc, s.columns, 0, dec,
                         dec_len);
      VX_FreeMemory(enc);
      EXPECT_EQ(ToString(plain.data(), plain.size()), TakeBuffer(dec, dec_len))
          << "predictor " << predictor << " colors " << s.colors << " bpc " << s.bpc;
    }
  }
}

TEST(FlateEncode, ZlibFlateReadsWhatWeWrite) {
  VX_REQUIRE_TOOL("zlib-flate");
  std::string dir = vxtest::ScratchDir();
  vx_flate_module m;
  std::vector<Bytes> inputs = {Bytes(), ToBytes("x"), Sample(70000, 5), Bytes(200000, 0)};
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Bytes& in = inputs[i];
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    ASSERT_TRUE(m.FlateEncode(in.data(), (VX_DWORD)in.size(), out, len));
    std::string path = dir + "/enc" + std::to_string(i);
    ASSERT_TRUE(vxtest::WriteFile(path, TakeBuffer(out, len)));
    std::string plain;
    EXPECT_EQ(0,
              vxtest::RunCommand("zlib-flate -uncompress < " + vxtest::ShellQuote(path), &plain));
    EXPECT_EQ(ToString(in.data(), in.size()), plain) << i;
  }
}

// One deflate state serves buffer after buffer: each output is byte for
// byte what a fresh zlib state makes, also right after a buffer whose
// output did not fit (the state is reset, not left mid-stream).
TEST(FlateEncode, ReusedStateMatchesFreshState) {
  struct compress_case {
    const char* what;
    Bytes input;
    bool room;  // an output buffer of compressBound bytes, else 4 bytes
  } cases[] = {
      {"text", Sample(3000, 1), true},
      {"one byte", ToBytes("x"), true},
      {"no room", Sample(70000, 2), false},
      {"after no room", Sample(70000, 2), true},
      {"empty", Bytes(), true},
      {"zeros", Bytes(200000, 0), true},
      {"text again", Sample(3000, 1), true},
  };
  for (const compress_case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out(c.room ? compressBound(c.input.size()) : 4);
    VX_DWORD len = (VX_DWORD)out.size();
    const int ret = VX_FlateCompress(out.data(), len, c.input.data(), (VX_DWORD)c.input.size());
    if (!c.room) {
      EXPECT_EQ(Z_BUF_ERROR, ret);
      continue;
    }
    ASSERT_EQ(Z_OK, ret);
    out.resize(len);
    EXPECT_EQ(Deflate(c.input), out);
  }
}

// ---------------------------------------------------------------------------
// Inflate stream interface

TEST(FlateStream, DecodesInputFedPieceByPiece) {
  Bytes plain = Sample(50000, 9);
  Bytes z = Deflate(plain);
  void* s = VX_FlateInit(
      [](void*, unsigned items, unsigned size) { return VX_AllocMemoryArray(items, size); },
      [](void*, void* p) { VX_FreeMemory(p); });
  ASSERT_NE(nullptr, s);
  Bytes out;
  VX_BYTE buf[1000];
  int status = 0;
  for (size_t pos = 0; pos < z.size() && status != 1; pos += 777) {
    VX_DWORD n = (VX_DWORD)std::min<size_t>(777, z.size() - pos);
    VX_FlateInput(s, z.data() + pos, n);
    while (true) {
      status = VX_FlateOutput(s, buf, sizeof buf);
      out.insert(out.end(), buf, buf + (sizeof buf - VX_FlateGetAvailOut(s)));
      if (status != 0 || VX_FlateGetAvailOut(s) != 0) break;
    }
    EXPECT_TRUE(status == 0 || status == 1 || status == -5) << status;
  }
  EXPECT_EQ(1, status);
  EXPECT_EQ(plain, out);
  EXPECT_EQ(plain.size(), VX_FlateGetTotalOut(s));
  EXPECT_EQ(z.size(), VX_FlateGetTotalIn(s));
  EXPECT_EQ(0u, VX_FlateGetAvailIn(s));
  VX_FlateEnd(s);
}

// ---------------------------------------------------------------------------
// Line decoder

namespace {

std::string AllLines(vx_scanline_decoder* d) {
  std::string s;
  for (int y = 0; y < d->GetHeight(); ++y) {
    VX_BYTE* line = d->GetScanline(y);
    if (!line) return s + "<null>";
    s += ToString(line, d->GetPitch());
  }
  return s;
}

}  // namespace

TEST(FlateScanlineDecoder, LinesMatchWholeBufferDecoding) {
  struct Case {
    const char* name;
    int width, comps, bpc;  // the image
    int predictor, colors, pbpc, columns;
  } cases[] = {
      {"no predictor", 13, 3, 8, 0, 0, 0, 0},
      {"png, same pitch", 13, 3, 8, 12, 3, 8, 13},
      {"png paeth, 16 bits", 6, 1, 16, 14, 1, 16, 6},
      {"png, predictor rows span two lines", 10, 1, 8, 11, 1, 8, 20},
      {"png, three predictor rows per line", 12, 1, 8, 13, 1, 8, 4},
      {"png, rows cross lines", 10, 1, 8, 14, 1, 8, 7},
      {"tiff, same pitch", 9, 3, 8, 2, 3, 8, 9},
      {"tiff, 4 bits", 9, 1, 4, 2, 1, 4, 9},
      {"tiff, rows cross lines", 10, 1, 8, 2, 1, 8, 7},
  };
  vx_flate_module m;
  for (const Case& c : cases) {
    const int height = 9;
    int pitch = (c.width * c.comps * c.bpc + 7) / 8;
    Bytes plain = Sample(pitch * height, c.width * 7 + c.predictor);
    VX_BYTE* enc = nullptr;
    VX_DWORD enc_len = 0;
    ASSERT_TRUE(m.FlateEncode(plain.data(), (VX_DWORD)plain.size(), c.predictor, c.colors, c.pbpc,
                              c.columns, enc, enc_len));
    vx_scanline_decoder* d = m.FlateCreateScanlineDecoder(
        enc, enc_len, c.width, height, c.comps, c.bpc, c.predictor, c.colors, c.pbpc, c.columns);
    ASSERT_NE(nullptr, d) << c.name;
    EXPECT_EQ(pitch, d->GetPitch());
    EXPECT_EQ(ToString(plain.data(), plain.size()), AllLines(d)) << c.name;
    EXPECT_EQ(enc_len, d->GetSrcOffset()) << c.name;
    // Line 0 again restarts inflation with a zero row above.
    EXPECT_EQ(ToString(plain.data(), pitch), ToString(d->GetScanline(0), pitch)) << c.name;
    delete d;
    VX_FreeMemory(enc);
  }
}

TEST(FlateScanlineDecoder, ZeroRowShapeUsesTheImage) {
  vx_flate_module m;
  Bytes plain = Sample(8 * 3 * 5, 1);
  VX_BYTE* enc = nullptr;
  VX_DWORD enc_len = 0;
  ASSERT_TRUE(m.FlateEncode(plain.data(), (VX_DWORD)plain.size(), 12, 3, 8, 8, enc, enc_len));
  vx_scanline_decoder* d = m.FlateCreateScanlineDecoder(enc, enc_len, 8, 5, 3, 8, 12, 0, 8, 8);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(ToString(plain.data(), plain.size()), AllLines(d));
  delete d;
  VX_FreeMemory(enc);
}

TEST(FlateScanlineDecoder, DataEndingEarlyReportsTheFirstEmptyLine) {
  // Two 4-byte rows of data for images of 2 and 4 rows, with and without a
  // PNG predictor (tag byte 0 before each row).
  const struct {
    const char* name;
    std::string rows;
    int predictor;
    int height;
    int first_empty;
  } cases[] = {
      {"Exact", std::string("\1\2\3\4\5\6\7\10", 8), 0, 2, 2},
      {"Short", std::string("\1\2\3\4\5\6\7\10", 8), 0, 4, 2},
      {"ShortPng", std::string("\0\1\2\3\4\0\5\6\7\10", 10), 10, 4, 2},
  };
  vx_flate_module m;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uLongf packed_size = compressBound(c.rows.size());
    std::vector<Bytef> packed(packed_size);
    ASSERT_EQ(compress(packed.data(), &packed_size, (const Bytef*)c.rows.data(), c.rows.size()),
              Z_OK);
    vx_flate_scanline_decoder* d =
        static_cast<vx_flate_scanline_decoder*>(m.FlateCreateScanlineDecoder(
            packed.data(), (VX_DWORD)packed_size, 4, c.height, 1, 8, c.predictor, 1, 8, 4));
    ASSERT_NE(nullptr, d);
    for (int y = 0; y < c.height; ++y) EXPECT_NE(nullptr, d->GetScanline(y));
    EXPECT_EQ(d->GetFirstEmptyLine(), c.first_empty);
    // A second pass finds the same end.
    EXPECT_NE(nullptr, d->GetScanline(0));
    EXPECT_EQ(d->GetFirstEmptyLine(), c.first_empty);
    delete d;
  }
}

TEST(FlateScanlineDecoder, UnusableShapesGiveNoDecoder) {
  vx_flate_module m;
  VX_BYTE data[4] = {};
  struct Case {
    int width, height, comps, bpc;
  } cases[] = {{0, 5, 1, 8},  {5, 0, 1, 8},           {5, 5, 0, 8},
               {-3, 5, 1, 8}, {0x7FFFFFFF, 1, 4, 16}, {5, 5, 1, -8}};
  for (const Case& c : cases) {
    EXPECT_EQ(nullptr,
              m.FlateCreateScanlineDecoder(data, 4, c.width, c.height, c.comps, c.bpc, 0, 0, 0, 0))
        << c.width << "x" << c.height;
  }
  // A damaged stream still yields every line.
  vx_scanline_decoder* d = m.FlateCreateScanlineDecoder(data, 4, 5, 3, 1, 8, 10, 1, 8, 5);
  ASSERT_NE(nullptr, d);
  for (int y = 0; y < 3; ++y) EXPECT_NE(nullptr, d->GetScanline(y));
  EXPECT_EQ(nullptr, d->GetScanline(3));
  delete d;
}

// ---------------------------------------------------------------------------
// Against qpdf: the Flate and LZW streams of the fixture file.

namespace {

struct FixtureStream {
  int objnum;
  std::string filters;
  bool lzw = false;
  std::map<std::string, int> params;
};

// Reads tests/data/codec/filters.txt: object number, then the filter entries
// as they stand in the stream dictionary. Only single-filter Flate and LZW
// streams are returned (the chains belong to the PDF-level tests).
std::vector<FixtureStream> FlateFixtures() {
  std::string text;
  std::vector<FixtureStream> out;
  if (!vxtest::ReadFile(vxtest::DataDir() + "/codec/filters.txt", &text)) return out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#' || line.find('[') != std::string::npos) continue;
    FixtureStream f;
    std::istringstream words(line);
    words >> f.objnum;
    std::string word, key;
    while (words >> word) {
      if (word == "/FlateDecode" || word == "/LZWDecode") f.lzw = word == "/LZWDecode";
      if (word[0] == '/') {
        key = word.substr(1);
      } else if (!key.empty() && isdigit((unsigned char)word[0])) {
        f.params[key] = atoi(word.c_str());
      }
    }
    if (line.find("/FlateDecode") == std::string::npos &&
        line.find("/LZWDecode") == std::string::npos)
      continue;
    out.push_back(f);
  }
  return out;
}

// Every stream of a file as qpdf gives it, raw or with its general filters
// decoded, by object number (one qpdf run for the whole file).
std::map<int, std::string> QpdfStreams(const std::string& file, bool decoded) {
  std::map<int, std::string> out;
  std::string dir = vxtest::ScratchDir();
  std::string prefix = dir + "/s";
  int rc = vxtest::RunCommand(
      std::string("qpdf --json=2 --json-stream-data=file --json-stream-prefix=") +
      vxtest::ShellQuote(prefix) +
      (decoded ? " --decode-level=generalized " : " --decode-level=none ") +
      vxtest::ShellQuote(file) + " " + vxtest::ShellQuote(dir + "/out.json"));
  EXPECT_EQ(0, rc) << file;
  for (int obj = 1; obj < 1000; ++obj) {
    std::string data;
    if (vxtest::ReadFile(prefix + "-" + std::to_string(obj), &data)) out[obj] = data;
  }
  return out;
}

}  // namespace

TEST(FlateOrLZWDecode, MatchesQpdfOnFixtureStreams) {
  VX_REQUIRE_TOOL("qpdf");
  std::string file = vxtest::DataDir() + "/codec/filters.pdf";
  std::vector<FixtureStream> streams = FlateFixtures();
  ASSERT_GT(streams.size(), 50u);
  std::map<int, std::string> raws = QpdfStreams(file, false);
  std::map<int, std::string> decoded = QpdfStreams(file, true);
  vx_flate_module m;
  for (const FixtureStream& s : streams) {
    const std::string& raw = raws[s.objnum];
    const std::string& expect = decoded[s.objnum];
    ASSERT_FALSE(raw.empty()) << "object " << s.objnum;
    ASSERT_NE(raw, expect) << "qpdf left object " << s.objnum << " undecoded";
    auto param = [&](const char* key, int def) {
      auto it = s.params.find(key);
      return it == s.params.end() ? def : it->second;
    };
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    VX_DWORD used =
        m.FlateOrLZWDecode(s.lzw, (const VX_BYTE*)raw.data(), (VX_DWORD)raw.size(),
                           param("EarlyChange", 1), param("Predictor", 0), param("Colors", 1),
                           param("BitsPerComponent", 8), param("Columns", 1), 0, out, len);
    EXPECT_NE(0xFFFFFFFFu, used) << "object " << s.objnum;
    EXPECT_TRUE(expect == TakeBuffer(out, len)) << "object " << s.objnum;
  }
}

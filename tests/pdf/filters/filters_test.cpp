// Push-style filter chains must give the same bytes as the whole-buffer
// decoders, however the encoded data is cut into pieces.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pdf/pdf_decoders.h"
#include "pdf/pdf_filters.h"
#include "pdf/pdf_objects.h"
#include "pdf_test_util.h"
#include "test_support.h"
#include "vx/vx_codec.h"
#include "vx/vx_flate.h"
#include "vx/vx_memory.h"

namespace {

using pdftest::Parse;
using Bytes = std::string;
using DictPtr = std::unique_ptr<pdf_object, pdftest::destroyer>;

// Returns null for a null object as well as for another type, so a failed Parse reaches the
// caller's ASSERT_TRUE instead of a bad cast. The result is only a view: the DictPtr keeps
// ownership.
pdf_dictionary* AsDict(pdf_object* obj) {
  return obj && obj->GetType() == PDFOBJ_DICTIONARY ? (pdf_dictionary*)obj : nullptr;
}

// Pushes the data through a fresh chain in pieces of random size (seeded)
// and finishes it.
Bytes PushInPieces(pdf_filter* chain, const Bytes& data, unsigned seed, unsigned max_piece) {
  // The same seed gives the same cuts on each run, so a failure can be repeated from the seed and
  // max_piece in its message.
  std::mt19937 rng(seed);
  vx_binary_buf out;
  size_t pos = 0;
  while (pos < data.size()) {
    // Sizes run from 1 to max_piece, so no empty piece is pushed, and max_piece 1 feeds the chain
    // byte by byte. The last piece is cut to what is left.
    size_t piece = 1 + rng() % max_piece;
    if (piece > data.size() - pos) piece = data.size() - pos;
    chain->FilterIn((const unsigned char*)data.data() + pos, (unsigned)piece, out);
    pos += piece;
  }
  // Called once, after the last piece: a filter may still hold an incomplete group or row that
  // only the end of the data settles.
  chain->FilterFinish(out);
  return Bytes((const char*)out.GetBuffer(), out.GetSize());
}

// The whole-buffer decoders' result for the stream dictionary.
Bytes WholeDecode(const Bytes& data, const pdf_dictionary* dict) {
  unsigned char* out = nullptr;
  unsigned out_size = 0;
  vx_string image_filter;
  pdf_dictionary* image_params = nullptr;
  int ok = PDF_DataDecode((const unsigned char*)data.data(), (unsigned)data.size(), dict, out,
                          out_size, image_filter, image_params, 0, 0);
  EXPECT_EQ(1, ok);
  // A name in image_filter would mean the data is not fully decoded, so this helper suits only
  // dictionaries without image filters.
  EXPECT_TRUE(image_filter.IsEmpty());
  // Copied before the free below. The decoder may hand back the input pointer itself, and that
  // memory belongs to the string, so it must not be freed.
  Bytes result((const char*)out, out_size);
  if (out && out != (const unsigned char*)data.data()) VX_FreeMemory(out);
  return result;
}

// The defaults mean no predictor. With one, colors, bpc and cols set the row length and must match
// the /DecodeParms of the dictionary used for decoding, or the rows fall out of step.
Bytes FlateEncode(const Bytes& data, int predictor = 0, int colors = 1, int bpc = 8, int cols = 1) {
  vx_flate_module* module = VX_GetCodecMgr()->GetFlateModule();
  VX_BYTE* out = nullptr;
  VX_DWORD out_size = 0;
  VX_BOOL ok = module->FlateEncode((const VX_BYTE*)data.data(), (VX_DWORD)data.size(), predictor,
                                   colors, bpc, cols, out, out_size);
  EXPECT_TRUE(ok);
  Bytes result((const char*)out, out_size);
  VX_FreeMemory(out);
  return result;
}

Bytes HexEncode(const Bytes& data) {
  static const char digits[] = "0123456789abcdef";
  Bytes out;
  for (size_t i = 0; i < data.size(); i++) {
    // The cast matters where char is signed: a byte such as 0xFF would otherwise be negative and
    // index before the digits.
    out += digits[(unsigned char)data[i] >> 4];
    out += digits[(unsigned char)data[i] & 15];
    // Breaks the line after every 30 bytes (60 digits), so the decoder also has to skip white
    // space, at times right at a piece boundary.
    if (i % 30 == 29) out += "\n";
  }
  return out + ">";
}

// Turns each 4 bytes, read as one big-endian number, into 5 base-85 digits. A last group of n
// bytes is padded with zeros and keeps n + 1 digits: "Hel" becomes 0x48656C00, whose digits start
// with 87cT, and those four are written.
Bytes A85Encode(const Bytes& data) {
  Bytes out;
  for (size_t i = 0; i < data.size(); i += 4) {
    size_t n = data.size() - i < 4 ? data.size() - i : 4;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; k++) v = v * 256 + (k < n ? (unsigned char)data[i + k] : 0);
    // Only a full group may become 'z', which stands for four zero bytes. A short zero group is
    // spelled out, so a single last zero byte gives "!!".
    if (v == 0 && n == 4) {
      out += 'z';
      continue;
    }
    char group[5];
    // The remainder yields the lowest digit first, so the group is filled from the back.
    for (int k = 4; k >= 0; k--) {
      group[k] = (char)('!' + v % 85);
      v /= 85;
    }
    out.append(group, n + 1);
    if (i % 64 == 60) out += "\r\n";
  }
  return out + "~>";
}

// Literal runs of up to 128 bytes and repeats of equal bytes.
Bytes RunLengthEncode(const Bytes& data) {
  Bytes out;
  size_t i = 0;
  while (i < data.size()) {
    size_t run = 1;
    while (i + run < data.size() && run < 128 && data[i + run] == data[i]) run++;
    // A run of 2 to 128 gives a length byte from 255 down to 129, so it never collides with 128,
    // the end marker. "abccc" becomes 1 'a' 'b', then 254 'c'.
    if (run >= 2) {
      out += (char)(257 - run);
      out += data[i];
      i += run;
      continue;
    }
    size_t lit = 1;
    // The literal stops before a byte that equals its successor, leaving the pair to the run
    // branch. It holds 1 to 128 bytes, so its length byte is 0 to 127.
    while (i + lit < data.size() && lit < 128 &&
           !(i + lit + 1 < data.size() && data[i + lit] == data[i + lit + 1]))
      lit++;
    out += (char)(lit - 1);
    out.append(data, i, lit);
    i += lit;
  }
  return out + (char)128;
}

// A plain LZW encoder, codes most significant bit first, with the width
// switch one code earlier when early_change is set.
Bytes LzwEncode(const Bytes& data, int early_change) {
  // The entry at index i has code i + 258, as 256 is the clear code and 257 the end code. The
  // prefix is a byte value or an earlier code, so an entry stands for a whole string. "aaaa" is
  // written as 256, 97, 258, 97, 257.
  std::vector<std::pair<int, int>> table;  // (prefix, byte) of codes 258...
  Bytes out;
  uint32_t acc = 0;
  int nbits = 0, width = 9;
  // Between calls acc holds at most 7 unwritten bits, so adding a code of up to 12 bits needs 19
  // and fits in 32.
  auto put = [&](int code) {
    acc = (acc << width) | (uint32_t)code;
    nbits += width;
    while (nbits >= 8) {
      out += (char)(acc >> (nbits - 8));
      nbits -= 8;
    }
    acc &= (1u << nbits) - 1;
  };
  // Gives the code of the prefix string extended by one byte, or -1 if the table lacks it. The
  // linear search is enough for test data.
  auto find = [&](int prefix, int byte) {
    for (size_t i = 0; i < table.size(); i++)
      if (table[i].first == prefix && table[i].second == byte) return (int)i + 258;
    return -1;
  };
  put(256);
  int cur = -1;
  for (unsigned char c : data) {
    // True only for the first byte; from then on cur is the code of the longest match so far.
    if (cur < 0) {
      cur = c;
      continue;
    }
    int code = find(cur, c);
    if (code >= 0) {
      cur = code;
      continue;
    }
    put(cur);
    table.push_back({cur, c});
    // The decoder adds its entry one code later than the encoder does.
    int next = (int)table.size() + 257;
    // Clearing here keeps the codes below 4096, the limit of 12 bits. The clear code must go out
    // before width is reset, because the decoder still reads at the old width.
    if ((int)table.size() + early_change >= 3800) {
      put(256);
      table.clear();
      width = 9;
    } else if (next + early_change >= 2048) {
      width = 12;
    } else if (next + early_change >= 1024) {
      width = 11;
    } else if (next + early_change >= 512) {
      // next is the code just added. With early_change 1 the width becomes 10 once code 511 is in
      // the table (511 + 1 = 512), with 0 only once 512 is.
      width = 10;
    }
    // The byte that ended the match is not yet written; it starts the next string, also after a
    // clear.
    cur = c;
  }
  if (cur >= 0) put(cur);
  put(257);
  // The last bits move to the top of the byte, with zeros below them.
  if (nbits) out += (char)(acc << (8 - nbits));
  return out;
}

// The fixed seed gives the same text on every call, and the few repeated words let Flate and LZW
// find matches. The last word may be cut to reach exactly n bytes.
Bytes SampleText(size_t n) {
  Bytes s;
  std::mt19937 rng(7);
  const char* words[] = {"patient ", "visit ", "dose ", "0.5mg ", "\n", "adverse ", "event "};
  while (s.size() < n) s += words[rng() % 7];
  s.resize(n);
  return s;
}

// Components are interleaved, rows have no padding, and neighbouring pixels differ by 7 modulo
// 256. Width 37 with 3 components gives rows of 111 bytes, which is why the predictor cases use
// /Colors 3 /Columns 37.
Bytes SampleImage(int w, int h, int comps) {
  Bytes s;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < comps; c++) s += (char)((x * 7 + y * 3 + c * 50) & 0xFF);
  return s;
}

// The codec manager lives in the library context.
class FilterChain : public ::testing::Test {
 protected:
  // FlateEncode needs the codec manager, so test data is built inside the test bodies, not in
  // static initialisers. Locals of a body are gone before TearDown destroys the context.
  void SetUp() override { vx_context::Create(); }
  void TearDown() override { vx_context::Destroy(); }
};
using StreamFilter = FilterChain;

struct ChainCase {
  const char* name;
  std::string dict;  // stream dictionary
  Bytes encoded;
};

std::vector<ChainCase> ChainCases() {
  Bytes text = SampleText(70000);
  Bytes image = SampleImage(37, 20, 3);
  // Long zero runs reach the special forms: 'z' groups in ASCII85, and in run-length 31 runs of
  // 128 plus one of 32.
  Bytes zeros(4000, '\0');
  std::vector<ChainCase> cases;
  cases.push_back({"flate", "<< /Filter /FlateDecode >>", FlateEncode(text)});
  cases.push_back({"flate abbreviated", "<< /Filter /Fl >>", FlateEncode(zeros)});
  for (int predictor : {10, 11, 12, 13, 14, 15})
    cases.push_back({"flate png predictor",
                     "<< /Filter /FlateDecode /DecodeParms << /Predictor " +
                         std::to_string(predictor) + " /Colors 3 /Columns 37 >> >>",
                     FlateEncode(image, predictor, 3, 8, 37)});
  cases.push_back(
      {"flate tiff predictor",
       "<< /Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 3 /Columns 37 >> >>",
       FlateEncode(image, 2, 3, 8, 37)});
  cases.push_back({"lzw early change", "<< /Filter /LZWDecode >>", LzwEncode(text, 1)});
  cases.push_back({"lzw no early change",
                   "<< /Filter /LZWDecode /DecodeParms << /EarlyChange 0 >> >>",
                   LzwEncode(text, 0)});
  cases.push_back({"lzw abbreviated, zeros", "<< /Filter /LZW >>", LzwEncode(zeros, 1)});
  // 3001 + 4000 bytes is one more than a multiple of 4, so the data also ends in a partial group.
  cases.push_back(
      {"ascii85", "<< /Filter /ASCII85Decode >>", A85Encode(text.substr(0, 3001) + zeros)});
  cases.push_back({"asciihex", "<< /Filter /AHx >>", HexEncode(text.substr(0, 5001))});
  cases.push_back({"runlength", "<< /Filter /RunLengthDecode >>",
                   RunLengthEncode(text.substr(0, 3000) + zeros)});
  cases.push_back({"asciihex then flate", "<< /Filter [/ASCIIHexDecode /FlateDecode] >>",
                   HexEncode(FlateEncode(text))});
  // The null in the /DecodeParms array keeps the places aligned: the parameters belong to the
  // second filter, not to ASCII85.
  cases.push_back({"ascii85 then flate with predictor",
                   "<< /Filter [/ASCII85Decode /FlateDecode] /DecodeParms [null << /Predictor 12 "
                   "/Colors 3 /Columns 37 >>] >>",
                   A85Encode(FlateEncode(image, 12, 3, 8, 37))});
  cases.push_back(
      {"ascii85 then lzw", "<< /Filter [/A85 /LZWDecode] >>", A85Encode(LzwEncode(text, 1))});
  cases.push_back({"asciihex then runlength", "<< /Filter [/ASCIIHexDecode /RunLengthDecode] >>",
                   HexEncode(RunLengthEncode(zeros + text.substr(0, 999)))});
  return cases;
}

TEST_F(FilterChain, PiecesGiveTheWholeBufferResult) {
  for (const ChainCase& c : ChainCases()) {
    SCOPED_TRACE(c.name);
    DictPtr dict(Parse(c.dict));
    ASSERT_TRUE(AsDict(dict.get()));
    Bytes expected = WholeDecode(c.encoded, AsDict(dict.get()));
    // Without this, two decoders that both gave nothing would count as equal.
    ASSERT_FALSE(expected.empty());
    for (unsigned seed : {1u, 2u, 3u}) {
      for (unsigned max_piece : {1u, 7u, 5000u, 100000u}) {
        // Filters carry state from piece to piece, so every run needs a new chain.
        std::unique_ptr<pdf_filter> chain(PDF_CreateFilterFromDict(AsDict(dict.get())));
        ASSERT_TRUE(chain);
        EXPECT_EQ(expected, PushInPieces(chain.get(), c.encoded, seed, max_piece))
            << "seed " << seed << " max piece " << max_piece;
      }
    }
  }
}

// Small inputs where the push filters have their own rules.
TEST_F(FilterChain, EdgeCases) {
  // Expected bytes are written out here, not taken from WholeDecode. In "87cURDZ" the two digits
  // DZ give the one byte 'o'; in the run-length case 0xFE repeats x 257 - 254 = 3 times. The
  // literal after \x02 is split because "abc" would otherwise be read as more hex digits.
  struct Case {
    const char* name;
    const char* dict;
    Bytes encoded;
    Bytes decoded;
  } cases[] = {
      {"z inside a group is ignored", "<< /Filter /ASCII85Decode >>", Bytes("87zcUR~>"),
       Bytes("Hell")},
      {"z between groups", "<< /Filter /ASCII85Decode >>", Bytes("z 87cUR~>"),
       Bytes("\0\0\0\0Hell", 8)},
      {"lone digit before ~> gives nothing", "<< /Filter /ASCII85Decode >>", Bytes("87cURD~>"),
       Bytes("Hell")},
      {"partial group", "<< /Filter /ASCII85Decode >>", Bytes("87cURDZ~>"), Bytes("Hello")},
      {"data after ~> is dropped", "<< /Filter /A85 >>", Bytes("87cT~>87cUR"), Bytes("Hel")},
      {"hex single digit", "<< /Filter /ASCIIHexDecode >>", Bytes("4>"), Bytes("\x40")},
      {"hex other byte ends", "<< /Filter /AHx >>", Bytes("41 42x4344"), Bytes("AB")},
      {"runlength 128 ends", "<< /Filter /RunLengthDecode >>",
       Bytes("\x02"
             "abc\xFEx\x80zzz"),
       Bytes("abcxxx")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DictPtr dict(Parse(c.dict));
    for (unsigned max_piece : {1u, 3u, 100u}) {
      std::unique_ptr<pdf_filter> chain(PDF_CreateFilterFromDict(AsDict(dict.get())));
      ASSERT_TRUE(chain);
      EXPECT_EQ(c.decoded, PushInPieces(chain.get(), c.encoded, 5, max_piece));
    }
  }
}

TEST_F(FilterChain, PngUpInFirstRowAndPartialRows) {
  // Two rows of 3 bytes, tag 2 (Up) in both; a trailing partial row.
  Bytes raw("\x02\x01\x02\x03\x02\x01\x01\x01\x02\x09", 10);
  // The row above the first counts as zeros, so row one stays 1 2 3; row two adds it, giving 2 3
  // 4. The last tag with its single byte 9 is no full row and yields nothing.
  std::unique_ptr<pdf_filter> predictor(new pdf_filter_predictor(12, 1, 8, 3));
  EXPECT_EQ(Bytes("\x01\x02\x03\x02\x03\x04", 6), PushInPieces(predictor.get(), raw, 1, 2));
}

TEST_F(FilterChain, LzwEarlyChangeSwitchesWidthOneCodeApart) {
  // Enough distinct pairs to pass 511 codes: decoding with the other
  // setting must go wrong, each with its own setting right.
  Bytes text = SampleText(6000);
  for (int early : {0, 1}) {
    Bytes encoded = LzwEncode(text, early);
    // At the first width switch the wrong filter reads one code with 9 bits instead of 10, or the
    // reverse, and all later codes are then misaligned.
    pdf_filter_lzw right(early), wrong(!early);
    EXPECT_EQ(text, PushInPieces(&right, encoded, 3, 50));
    EXPECT_NE(text, PushInPieces(&wrong, encoded, 3, 50));
  }
}

// The chain ends before the first filter that cannot be built, so a leading one gives no chain at
// all. A predictor counts as a filter of its own, but only after a filter that takes one, and a
// single parameter dictionary is not applied to a /Filter array.
TEST_F(FilterChain, Factories) {
  struct Case {
    const char* dict;
    int length;  // filters in the chain, 0 for none
  } cases[] = {
      {"<< >>", 0},
      {"<< /Filter /JBIG2Decode >>", 0},
      {"<< /Filter /RL >>", 0},
      {"<< /Filter /CCF >>", 0},
      {"<< /Filter /DCT >>", 0},
      {"<< /Filter [/FlateDecode /JBIG2Decode] >>", 1},
      {"<< /Filter [/JBIG2Decode /FlateDecode] >>", 0},
      {"<< /Filter [/ASCII85Decode /LZWDecode /RunLengthDecode] >>", 3},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 >> >>", 2},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 1 >> >>", 1},
      {"<< /Filter /RunLengthDecode /DecodeParms << /Predictor 12 >> >>", 1},
      {"<< /Filter [/FlateDecode] /DecodeParms << /Predictor 12 >> >>", 1},
      {"<< /Filter /CCITTFaxDecode /DecodeParms << /Columns -5 >> >>", 0},
      {"<< /Filter /CCITTFaxDecode /DecodeParms << /Columns 999999999 >> >>", 0},
      {"<< /Filter /DCTDecode >>", 1},
      {"<< /Filter 5 >>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    DictPtr dict(Parse(c.dict));
    std::unique_ptr<pdf_filter> chain(PDF_CreateFilterFromDict(AsDict(dict.get())));
    int length = 0;
    // Counts the head too; a null chain gives 0.
    for (pdf_filter* f = chain.get(); f; f = f->GetDestFilter()) length++;
    EXPECT_EQ(c.length, length);
  }
  EXPECT_EQ(nullptr, PDF_CreateFilterFromDict(nullptr));
}

TEST_F(FilterChain, CorruptFlateEndsWithWhatWasDecoded) {
  Bytes text = SampleText(50000);
  Bytes encoded = FlateEncode(text);
  Bytes truncated = encoded.substr(0, encoded.size() / 2);
  pdf_filter_flate clean;
  // The cut half sets the reference: whatever it yields must be a true beginning of the text.
  Bytes prefix = PushInPieces(&clean, truncated, 9, 300);
  ASSERT_GT(prefix.size(), 0u);
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
  // Garbage after the good half: what was decoded before is delivered, the
  // filter ends and drops the rest.
  pdf_filter_flate flate;
  Bytes got = PushInPieces(&flate, truncated + Bytes(200, '\xFF') + encoded, 9, 300);
  EXPECT_TRUE(flate.IsEOF());
  // Only the beginning is compared, as the garbage may add some bytes before the filter notices
  // the error. A shorter result still fails, because substr then returns less.
  EXPECT_EQ(prefix, got.substr(0, prefix.size()));
}

TEST_F(StreamFilter, ReadBlockKeepsTheRest) {
  Bytes text = SampleText(100);
  Bytes encoded = FlateEncode(text);
  // Neither this buffer nor the parsed dictionary is released here: both are handed to the stream,
  // which owner destroys.
  unsigned char* data = (unsigned char*)VX_AllocMemory(encoded.size());
  memcpy(data, encoded.data(), encoded.size());
  pdf_stream* stream =
      new pdf_stream(data, (uint32_t)encoded.size(), AsDict(Parse("<< /Filter /FlateDecode >>")));
  std::unique_ptr<pdf_object, pdftest::destroyer> owner(stream);
  std::unique_ptr<pdf_stream_filter> reader(pdf_stream_filter::Create(stream));
  unsigned char buf[200];
  ASSERT_EQ(10u, reader->ReadBlock(buf, 10));
  Bytes got((const char*)buf, 10);
  // Takes bytes already decoded but not returned by the ReadBlock of 10. They must follow on
  // directly, as the final comparison with text would show any byte lost or repeated.
  EXPECT_EQ(5u, reader->ReadLeftOver(buf, 5));
  got.append((const char*)buf, 5);
  unsigned n;
  while ((n = reader->ReadBlock(buf, 33)) > 0) got.append((const char*)buf, n);
  EXPECT_EQ(text, got);
  // Reading past the end keeps returning 0.
  EXPECT_EQ(0u, reader->ReadBlock(buf, 10));

  // Without filters the raw bytes come back.
  std::unique_ptr<pdf_stream_filter> raw(pdf_stream_filter::Create(stream, FALSE));
  // A second reader on the same stream starts at its first byte, whatever the first one has
  // consumed.
  Bytes raw_got;
  while ((n = raw->ReadBlock(buf, 7)) > 0) raw_got.append((const char*)buf, n);
  EXPECT_EQ(encoded, raw_got);
}

// Streams of real files: the raw bytes as stored, against the whole-buffer
// decoders (and, for image filters, against one push of the whole data).
TEST_F(FilterChain, CorpusStreams) {
  VX_REQUIRE_TOOL("qpdf");
  struct Case {
    const char* file;
    int objnum;
    // WholeDecode expects no image filter to remain, so for these the expected bytes come from a
    // chain as well.
    bool image;  // decoded only by the chain
  } cases[] = {
      {"/sample-files/003-pdflatex-image/pdflatex-image.pdf", 11, false},
      {"/sample-files/003-pdflatex-image/pdflatex-image.pdf", 4, false},
      {"/sample-files/007-imagemagick-images/imagemagick-lzw.pdf", 8, false},
      {"/sample-files/007-imagemagick-images/imagemagick-ASCII85Decode.pdf", 8, false},
      {"/sample-files/003-pdflatex-image/pdflatex-image.pdf", 1, true},
      {"/sample-files/007-imagemagick-images/imagemagick-CCITTFaxDecode.pdf", 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.objnum));
    std::string path = vxtest::CorpusDir() + c.file;
    std::string head, raw;
    ASSERT_EQ(0, vxtest::RunCommand("qpdf --show-object=" + std::to_string(c.objnum) + " " +
                                        vxtest::ShellQuote(path),
                                    &head));
    ASSERT_EQ(0, vxtest::RunCommand("qpdf --show-object=" + std::to_string(c.objnum) +
                                        " --raw-stream-data " + vxtest::ShellQuote(path),
                                    &raw));
    // qpdf prints text ahead of the dictionary, so parsing starts at the first "<<".
    size_t at = head.find("<<");
    ASSERT_NE(std::string::npos, at);
    DictPtr dict(Parse(head.substr(at)));
    ASSERT_TRUE(AsDict(dict.get()));
    Bytes expected;
    if (c.image) {
      std::unique_ptr<pdf_filter> whole(PDF_CreateFilterFromDict(AsDict(dict.get())));
      ASSERT_TRUE(whole);
      expected = PushInPieces(whole.get(), raw, 1, (unsigned)raw.size());
      int w = AsDict(dict.get())->GetInteger("Width"), h = AsDict(dict.get())->GetInteger("Height");
      int bpc = AsDict(dict.get())->GetInteger("BitsPerComponent");
      // A lower bound for one component, each row rounded up to whole bytes: 10 pixels of 1 bit
      // take (10 + 7) / 8 = 2. Colour images give more.
      EXPECT_GE(expected.size(), (size_t)h * ((w * bpc + 7) / 8));
    } else {
      expected = WholeDecode(raw, AsDict(dict.get()));
    }
    ASSERT_FALSE(expected.empty());
    for (unsigned seed : {11u, 12u}) {
      for (unsigned max_piece : {1u, 64u, 3000u}) {
        std::unique_ptr<pdf_filter> chain(PDF_CreateFilterFromDict(AsDict(dict.get())));
        ASSERT_TRUE(chain);
        EXPECT_EQ(expected, PushInPieces(chain.get(), raw, seed, max_piece))
            << "seed " << seed << " max piece " << max_piece;
      }
    }
  }
}

}  // namespace

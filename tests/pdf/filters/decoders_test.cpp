// Whole-buffer decoders and the filter chain of stream data. qpdf is the
// oracle for real streams: those of the shared corpus and of the generated
// fixture file with every filter, predictor and chain.
#include <gtest/gtest.h>

#include <stdio.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_decoders.h"
#include "pdf/pdf_objects.h"
#include "pdf_test_util.h"
#include "test_support.h"
#include "vx/vx_codec.h"
#include "vx/vx_fax.h"
#include "vx/vx_flate.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_memory.h"

namespace {

using obj_ptr = std::unique_ptr<pdf_object, pdftest::destroyer>;

// The signature the whole-buffer decoders share: input and its length, then the output buffer and
// its size by reference. The return value is the number of input bytes used, or PDF_DECODE_FAILED.
typedef unsigned (*Decoder)(const unsigned char*, unsigned, unsigned char*&, unsigned&);

// null_buffer keeps apart two results that look alike in out: no buffer at all, and a buffer with
// nothing in it.
struct Result {
  unsigned consumed;
  bool null_buffer;
  std::string out;
};

Result Decode(Decoder decoder, const std::string& in) {
  // The pointer starts as a non-null dummy, so null_buffer can only become true if the decoder
  // itself stored null. It also means that a decoder passed to this helper has to set the pointer
  // in every case.
  unsigned char* out = (unsigned char*)1;
  unsigned size = 12345;
  Result r;
  r.consumed = decoder((const unsigned char*)in.data(), (unsigned)in.size(), out, size);
  r.null_buffer = out == nullptr;
  r.out = out ? std::string((const char*)out, size) : std::string();
  // The output belongs to the caller and is released with the library's own function, after its
  // content was copied. The call is made for a null pointer too.
  VX_FreeMemory(out);
  return r;
}

// Builds binary data byte by byte. A string literal converted to std::string would end at its
// first zero byte.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += (char)b;
  return s;
}

// Uses a module of its own and not the one in the codec manager, so it also works in tests that
// run without a library context.
std::string Deflate(const std::string& in) {
  vx_flate_module m;
  VX_BYTE* out = nullptr;
  VX_DWORD len = 0;
  EXPECT_TRUE(m.FlateEncode((const VX_BYTE*)in.data(), (VX_DWORD)in.size(), out, len));
  std::string s((const char*)out, len);
  VX_FreeMemory(out);
  return s;
}

// Tests that reach the codec manager need the library context.
class Decoders : public ::testing::Test {
 protected:
  // The context is created and destroyed around each test. Tests that use VX_GetCodecMgr or the
  // Flate functions have to be TEST_F on this class.
  void SetUp() override { vx_context::Create(); }
  void TearDown() override { vx_context::Destroy(); }
};

}  // namespace

// ---------------------------------------------------------------------------
// ASCII85, ASCIIHex, RunLength

TEST(PdfA85Decode, Cases) {
  // Five digits give four bytes, and a final group of n digits gives n - 1: "9jn" gives the two
  // bytes "Ma", and a single digit gives nothing. "z" stands for four zero bytes and discards
  // digits waiting in an open group. The byte that stops the decoder counts as consumed, so
  // "9jqo^x" uses 6.
  struct Case {
    const char* name;
    std::string in;
    unsigned consumed;
    std::string out;
    bool null_buffer;
  } cases[] = {
      {"hello world", "87cURD]j7BEbo7~>", 16, "Hello world", false},
      {"lone z", "z", 1, std::string(4, '\0'), false},
      {"white space inside", " 87c\tUR\r\nD]j7BEbo7 ~>", 21, "Hello world", false},
      {"not ASCII85 at the start", "~>", 0, "", true},
      {"empty", "", 0, "", true},
      {"single final digit gives nothing", "9jqo^9~>", 8, "Man ", false},
      {"z drops a partial group", "9jz~>", 5, std::string(4, '\0'), false},
      {"tilde without >", "9jqo^~", 6, "Man ", false},
      {"other byte stops", "9jqo^x9jqo^", 6, "Man ", false},
      {"data run out", "9jn", 3, "Ma", false},
  };
  for (const Case& c : cases) {
    Result r = Decode(PDF_A85Decode, c.in);
    EXPECT_EQ(c.consumed, r.consumed) << c.name;
    // The expected strings hold zero bytes, so they are built with a length and compared as
    // std::string, not as C strings.
    EXPECT_EQ(c.out, r.out) << c.name;
    EXPECT_EQ(c.null_buffer, r.null_buffer) << c.name;
  }
}

TEST(PdfHexDecode, Cases) {
  // Bytes that are not hex digits are skipped but still count as consumed: "4x8\n6g5>" uses 8
  // bytes for the two characters 48 and 65. A digit left over is paired with 0, so "7>" gives
  // 0x70, "p", and "414" gives 0x41 and 0x40.
  struct Case {
    const char* name;
    std::string in;
    unsigned consumed;
    std::string out;
  } cases[] = {
      {"hello", "48 65 6C 6C 6F>", 15, "Hello"},
      {"single digit", "7>", 2, "p"},
      {"lower case and stray bytes", "4x8\n6g5>rest", 8, "He"},
      {"no end marker", "414", 3, "A@"},
      {"empty", "", 0, ""},
      {"only the marker", ">", 1, ""},
  };
  for (const Case& c : cases) {
    Result r = Decode(PDF_HexDecode, c.in);
    EXPECT_EQ(c.consumed, r.consumed) << c.name;
    EXPECT_EQ(c.out, r.out) << c.name;
    // Unlike the ASCII85 decoder, this one hands out a buffer even when the input is empty.
    EXPECT_FALSE(r.null_buffer) << c.name;
  }
}

TEST(PdfRunLengthDecode, Cases) {
  // A length byte n below 128 copies the next n + 1 bytes, one above 128 repeats the next byte 257
  // - n times, and 128 ends the data. So 0xFE repeats 3 times and 0x81, the longest run, 128
  // times. Input that breaks off gives what is there and does not fail.
  struct Case {
    const char* name;
    std::string in;
    unsigned consumed;
    std::string out;
  } cases[] = {
      {"literal and repeat", Bytes({0x02, 'a', 'b', 'c', 0xFE, 'x', 0x80}), 7, "abcxxx"},
      {"stops at the end byte", Bytes({0x00, 'q', 0x80, 0x00, 'z'}), 3, "q"},
      {"no end byte", Bytes({0xFF, 'k'}), 2, "kk"},
      {"literal cut short", Bytes({0x05, 'a', 'b'}), 3, "ab"},
      {"repeat without its byte", Bytes({0x00, 'a', 0x81}), 3, "a"},
      {"empty", "", 0, ""},
      {"longest repeat", Bytes({0x81, '-', 0x80}), 3, std::string(128, '-')},
  };
  for (const Case& c : cases) {
    Result r = Decode(PDF_RunLengthDecode, c.in);
    EXPECT_EQ(c.consumed, r.consumed) << c.name;
    EXPECT_EQ(c.out, r.out) << c.name;
  }
}

TEST(PdfRunLengthDecode, OutputBeyondTheLimitFails) {
  // Each pair repeats a byte 128 times: one pair more than fits the bound.
  std::string bomb;
  // The loop makes VX_MAX_DECODED_SIZE / 128 + 1 pairs. Each gives 128 bytes, so the total is
  // above the limit even where the division rounds down.
  for (unsigned i = 0; i <= VX_MAX_DECODED_SIZE / 128; ++i) bomb += Bytes({0x81, 0});
  Result r = Decode(PDF_RunLengthDecode, bomb);
  // Going over the limit is a failure without a buffer, not a shortened result.
  EXPECT_EQ(PDF_DECODE_FAILED, r.consumed);
  EXPECT_TRUE(r.null_buffer);
}

TEST(PdfDecoders, EncodersRoundTrip) {
  // The manager is created directly, without a library context, and so has to be deleted at the
  // end of the test.
  vx_codec_mgr* mgr = vx_codec_mgr::Create();
  unsigned seed = 5;
  // The sizes sit around the edges of the formats: 0 to 5 for the four-byte groups of ASCII85, 127
  // to 130 for the longest run of RunLength.
  for (size_t n : {0, 1, 2, 3, 4, 5, 127, 128, 129, 130, 1000, 4099}) {
    std::string in;
    for (size_t i = 0; i < n; ++i) {
      // Roughly one byte in five is zero. Of the others, 14 out of every 21 positions hold 'r' and
      // the rest are pseudo-random, so the encoders meet runs as well as literal stretches. The
      // fixed seed keeps the data the same on every run.
      seed = seed * 1103515245u + 12345u;
      in += (char)((seed >> 20) % 5 == 0 ? 0 : (i / 7) % 3 ? 'r' : (seed >> 8));
    }
    VX_BYTE* enc = nullptr;
    VX_DWORD enc_len = 0;
    ASSERT_TRUE(mgr->A85Encode((const VX_BYTE*)in.data(), (VX_DWORD)in.size(), enc, enc_len));
    std::string a85((const char*)enc, enc_len);
    // The buffer is released as soon as it is copied, because enc is used again for the RunLength
    // output.
    VX_FreeMemory(enc);
    Result r = Decode(PDF_A85Decode, a85);
    EXPECT_EQ(in, r.out) << "ASCII85 " << n;
    // Empty data encode as the end marker alone, which is no ASCII85 data.
    EXPECT_EQ(n ? a85.size() : 0u, r.consumed) << "ASCII85 " << n;

    ASSERT_TRUE(mgr->RunLengthEncode((const VX_BYTE*)in.data(), (VX_DWORD)in.size(), enc, enc_len));
    std::string rl((const char*)enc, enc_len);
    VX_FreeMemory(enc);
    r = Decode(PDF_RunLengthDecode, rl);
    EXPECT_EQ(in, r.out) << "RunLength " << n;
    // Every encoded byte must be consumed, the end byte included. This holds for empty data too,
    // unlike ASCII85 above.
    EXPECT_EQ(rl.size(), r.consumed) << "RunLength " << n;
  }
  delete mgr;
}

// ---------------------------------------------------------------------------
// Flate through the context

TEST(PdfFlate, NeedsTheCodecManager) {
  // This is a plain TEST, so no context and no codec manager exist. The dummy values must still be
  // there afterwards, because a missing manager leaves the outputs alone. The Decode helper cannot
  // be used for the same reason: it would read through the untouched dummy pointer.
  unsigned char* out = (unsigned char*)1;
  unsigned size = 7;
  std::string z = Deflate("abc");
  EXPECT_EQ(0u, PDF_FlateDecode((const unsigned char*)z.data(), (unsigned)z.size(), out, size));
  EXPECT_EQ(0, PDF_FlateEncode((const unsigned char*)"abc", 3, out, size));
  EXPECT_EQ((unsigned char*)1, out);
  EXPECT_EQ(7u, size);
  EXPECT_EQ(nullptr, PDF_CreateFlateDecoder((const unsigned char*)z.data(), (unsigned)z.size(), 3,
                                            1, 1, 8, nullptr));
}

TEST_F(Decoders, FlateEncodeDecode) {
  std::string plain(5000, 'q');
  unsigned char* enc = nullptr;
  unsigned enc_len = 0;
  ASSERT_EQ(
      1, PDF_FlateEncode((const unsigned char*)plain.data(), (unsigned)plain.size(), enc, enc_len));
  std::string z((const char*)enc, enc_len);
  VX_FreeMemory(enc);
  Result r = Decode(PDF_FlateDecode, z);
  EXPECT_EQ(plain, r.out);
  // The number consumed must be the full encoded length, since a caller uses it to find where the
  // compressed data end.
  EXPECT_EQ(z.size(), r.consumed);
}

TEST_F(Decoders, FlateOrLZWDecodeReadsParameters) {
  // Rows of 2 bytes with PNG tags; without parameters nothing is predicted.
  std::string rows = Bytes({2, 1, 1, 2, 5, 5});
  std::string z = Deflate(rows);
  // The predictor dictionary is parsed from PDF text and stays owned by parms, so the pointer in
  // the cases is valid until the test ends.
  obj_ptr parms(pdftest::Parse("<< /Predictor 12 /Columns 2 >>"));
  struct Case {
    const pdf_dictionary* params;
    std::string out;
  } cases[] = {
      {nullptr, rows},
      {parms->GetDict(), Bytes({1, 1, 6, 6})},
  };
  for (const Case& c : cases) {
    unsigned char* out = nullptr;
    unsigned size = 0;
    EXPECT_EQ(z.size(), PDF_FlateOrLZWDecode(0, (const unsigned char*)z.data(), (unsigned)z.size(),
                                             c.params, 0, out, size));
    EXPECT_EQ(c.out, std::string((const char*)out, size));
    VX_FreeMemory(out);
  }
}

// ---------------------------------------------------------------------------
// The filter chain

namespace {

// Everything one call of PDF_DataDecode reports, with the parameters written out as text so that a
// table of cases can compare them.
struct ChainResult {
  int ok;
  bool same_buffer;  // the output is the input itself
  std::string out;
  std::string image_filter;
  std::string image_params;
};

// Runs the chain on a dictionary given as PDF text. The outputs start with recognisable dummies,
// so a failed call can be shown to have left the buffer pointer, the size and the parameters
// alone.
ChainResult Chain(const std::string& dict_text, const std::string& data, int image = 0) {
  obj_ptr dict(pdftest::Parse(dict_text));
  EXPECT_TRUE(dict && dict->GetDict()) << dict_text;
  unsigned char* out = (unsigned char*)1;
  unsigned size = 99;
  vx_string filter("untouched");
  pdf_dictionary* params = (pdf_dictionary*)1;
  ChainResult r;
  r.ok = PDF_DataDecode((const unsigned char*)data.data(), (unsigned)data.size(), dict->GetDict(),
                        out, size, filter, params, 0, image);
  // When no filter had to be undone, the output pointer is the input pointer itself and nothing
  // was allocated.
  r.same_buffer = out == (const unsigned char*)data.data();
  r.image_filter = pdftest::Str(filter);
  if (r.ok) {
    r.out = std::string((const char*)out, size);
    // "null" stands for a call that gave no parameters, in the same form the writer uses for a
    // null object.
    r.image_params = params ? pdftest::Write(params) : "null";
    // Only a new buffer may be freed. Here the input is memory of the std::string, and releasing
    // it would corrupt the heap.
    if (!r.same_buffer) VX_FreeMemory(out);
  } else {
    EXPECT_EQ((unsigned char*)1, out) << dict_text;
    EXPECT_EQ(99u, size) << dict_text;
    EXPECT_EQ((pdf_dictionary*)1, params) << dict_text;
  }
  return r;
}

}  // namespace

TEST_F(Decoders, DataDecodeStopsAtImageFilters) {
  // Only the first and last two bytes are JPEG markers. That is enough, because the chain must
  // stop before DCT and never decode this.
  std::string jpeg = "\xff\xd8 pretend JPEG data \xff\xd9";
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  VX_BYTE* a85 = nullptr;
  VX_DWORD a85_len = 0;
  ASSERT_TRUE(mgr->A85Encode((const VX_BYTE*)jpeg.data(), (VX_DWORD)jpeg.size(), a85, a85_len));
  std::string a85_jpeg((const char*)a85, a85_len);
  VX_FreeMemory(a85);
  std::string deflated = Deflate("content");

  // Decoding runs until an image filter, then gives its full name (CCF becomes CCITTFaxDecode) and
  // the parameters at the same position in the array. With the image flag set, a Flate filter in
  // last place is left to the caller as well. In the last case the filter is an array but the
  // parameters are a single dictionary: they are not applied, so "content" comes out without a
  // predictor.
  struct Case {
    const char* name;
    std::string dict;
    std::string data;
    int image;
    std::string out, filter, params;
    bool same_buffer;
  } cases[] = {
      {"ASCII85 removed before DCT",
       "<< /Filter [/ASCII85Decode /DCTDecode] /DecodeParms [null << /ColorTransform 0 >>] >>",
       a85_jpeg, 0, jpeg, "DCTDecode", "<</ColorTransform 0>>", false},
      {"last Flate left for the image code", "<< /Filter /FlateDecode >>", deflated, 1, deflated,
       "FlateDecode", "null", true},
      {"Flate decoded when it is not last", "<< /Filter [/Fl /DCT] >>", Deflate(jpeg), 1, jpeg,
       "DCTDecode", "null", false},
      {"Flate without the image flag", "<< /Filter /FlateDecode >>", deflated, 0, "content", "",
       "null", false},
      {"CCITT abbreviation", "<< /Filter /CCF /DecodeParms << /K -1 >> >>", "fax", 0, "fax",
       "CCITTFaxDecode", "<</K -1>>", true},
      {"other names as they are", "<< /Filter [/AHx /JBIG2Decode] >>", "6869>", 0, "hi",
       "JBIG2Decode", "null", false},
      {"Crypt stops too", "<< /Filter /Crypt >>", "x", 0, "x", "Crypt", "null", true},
      {"single name with parameters not in an array",
       "<< /Filter [/FlateDecode] /DecodeParms << /Predictor 12 >> >>", deflated, 0, "content", "",
       "null", false},
  };
  for (const Case& c : cases) {
    ChainResult r = Chain(c.dict, c.data, c.image);
    ASSERT_EQ(1, r.ok) << c.name;
    EXPECT_EQ(c.out, r.out) << c.name;
    EXPECT_EQ(c.filter, r.image_filter) << c.name;
    EXPECT_EQ(c.params, r.image_params) << c.name;
    // The input buffer comes back exactly when no filter was removed. Callers need this to know
    // whether they have something to free.
    EXPECT_EQ(c.same_buffer, r.same_buffer) << c.name;
  }
}

TEST_F(Decoders, DataDecodeFailuresTouchNothing) {
  // The first nine bits are 100000010, which is 258, the first code of the table, while the table
  // is still empty.
  std::string bad_lzw = Bytes({0x81, 0x00, 0x00});  // a table code first
  // The chain must also fail when an earlier filter worked: /AHx turns "810000>" into the bad LZW
  // bytes above, and that intermediate result must not be handed out.
  struct Case {
    const char* name;
    std::string dict;
    std::string data;
  } cases[] = {
      {"no Filter", "<< /Length 3 >>", "abc"},
      {"Filter of another kind", "<< /Filter 3 >>", "abc"},
      {"a filter list entry that is no name", "<< /Filter [/AHx 7] >>", "6869>"},
      {"LZW that fails", "<< /Filter /LZWDecode >>", bad_lzw},
      {"a failure after a decoded filter", "<< /Filter [/AHx /LZW] >>", "810000>"},
      {"Flate over bytes that are not zlib data", "<< /Filter /FlateDecode >>", "hello"},
      {"Flate cut short", "<< /Filter /FlateDecode >>",
       Deflate(std::string(5000, 'q') + "tail").substr(0, 12)},
  };
  // Only the return value is compared here, because Chain itself checks on failure that the
  // outputs kept their dummies.
  for (const Case& c : cases) EXPECT_EQ(0, Chain(c.dict, c.data).ok) << c.name;
}

// Damaged Flate data fail in every case; a caller that asks gets the bytes
// decoded before the damage (through the filters after), never a success.
TEST_F(Decoders, DataDecodeGivesPartOfDamagedFlateOnlyOnRequest) {
  // The numbered lines make every position in the text recognisable, so a part with skipped or
  // repeated data would not match.
  std::string text;
  for (int i = 0; i < 400; ++i) text += "BT (line " + std::to_string(i) + ") Tj ET\n";
  std::string z = Deflate(text);
  std::string cut = z.substr(0, z.size() / 2);
  std::string hex_of_text;
  for (unsigned char ch : text.substr(0, 2000)) {
    // Two hex digits and the terminating zero.
    char h[3];
    snprintf(h, sizeof h, "%02x", ch);
    hex_of_text += h;
  }
  // The end marker is compressed along with the digits and is lost in the cut, so the hex decoder
  // has to finish at the end of the partial data.
  std::string hex_cut = Deflate(hex_of_text + ">");
  hex_cut = hex_cut.substr(0, hex_cut.size() / 2);
  struct Case {
    const char* name;
    std::string dict;
    std::string data;
    bool part;             // a part is handed out
    std::string expected;  // the part starts with this
  } cases[] = {
      {"cut short", "<< /Filter /FlateDecode >>", cut, true, "BT (line 0) Tj ET\nBT (line 1)"},
      {"not zlib data", "<< /Filter /FlateDecode >>", "hello", false, ""},
      {"filters after the damage still run", "<< /Filter [/FlateDecode /AHx] >>", hex_cut, true,
       "BT (line 0) Tj ET"},
      {"an image filter after the damage", "<< /Filter [/FlateDecode /DCTDecode] >>", cut, false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    obj_ptr dict(pdftest::Parse(c.dict));
    unsigned char* out = nullptr;
    unsigned size = 0;
    vx_string filter;
    pdf_dictionary* params = nullptr;
    // Starts as the opposite of the expected value, so the test passes only if the function sets
    // the flag in both directions.
    VX_BOOL partial = !c.part;
    // The return value is 0 in every case, even when a part is handed out. A caller that looks
    // only at the result never takes damaged data for complete data.
    EXPECT_EQ(0, PDF_DataDecode((const unsigned char*)c.data.data(), (unsigned)c.data.size(),
                                dict->GetDict(), out, size, filter, params, 0, 0, &partial));
    EXPECT_EQ(c.part, !!partial);
    if (!c.part) {
      // Without a part there is no buffer, so nothing has to be freed.
      EXPECT_EQ(nullptr, out);
      continue;
    }
    ASSERT_NE(nullptr, out);
    std::string got((const char*)out, size);
    VX_FreeMemory(out);
    EXPECT_EQ(0u, got.find(c.expected));
    // The part must be shorter than the whole text and equal to its beginning, byte for byte.
    EXPECT_LT(got.size(), text.size());
    EXPECT_EQ(text.substr(0, got.size()), got);
  }
}

// ---------------------------------------------------------------------------
// Inline images and line decoders

TEST_F(Decoders, DecodeInlineStream) {
  std::string deflated = Deflate("inline image");
  // The length of inline image data is not known beforehand, so the consumed count has to stop
  // right after the end marker: "696E>EI" uses 5 bytes and leaves "EI" for the parser. In the
  // RunLength case 0xFD repeats its byte 257 - 253 = 4 times.
  struct Case {
    const char* filter;
    std::string data;
    unsigned consumed;
    std::string out;
  } cases[] = {
      {"AHx", "696E>EI", 5, "in"},
      {"ASCIIHexDecode", "696E>", 5, "in"},
      {"A85", "9jqo^~>EI", 7, "Man "},
      {"Fl", deflated, (unsigned)deflated.size(), "inline image"},
      {"RL", Bytes({0xFD, 'z', 0x80, 'E', 'I'}), 3, "zzzz"},
      {"JPXDecode", "data", PDF_DECODE_FAILED, ""},
      {"Unknown", "data", PDF_DECODE_FAILED, ""},
  };
  for (const Case& c : cases) {
    unsigned char* out = nullptr;
    unsigned size = 0;
    unsigned consumed =
        PDF_DecodeInlineStream((const unsigned char*)c.data.data(), (unsigned)c.data.size(), 4, 1,
                               vx_string(c.filter), nullptr, out, size);
    EXPECT_EQ(c.consumed, consumed) << c.filter;
    // An unknown filter and one that is not supported inline fail the same way, with no buffer and
    // size 0.
    if (consumed == PDF_DECODE_FAILED) {
      EXPECT_EQ(nullptr, out) << c.filter;
      EXPECT_EQ(0u, size) << c.filter;
    } else {
      EXPECT_EQ(c.out, std::string((const char*)out, size)) << c.filter;
    }
    VX_FreeMemory(out);
  }
}

TEST_F(Decoders, FlateLineDecoderAndAllRows) {
  // 3 rows of 4 RGB pixels, PNG Up predictor.
  std::string plain;
  // 36 bytes are 3 rows of 4 pixels with 3 components. The largest value is 35 * 5 = 175, so no
  // byte wraps round.
  for (int i = 0; i < 36; ++i) plain += (char)(i * 5);
  vx_flate_module* flate = VX_GetCodecMgr()->GetFlateModule();
  VX_BYTE* enc = nullptr;
  VX_DWORD enc_len = 0;
  // The encoder gets the same predictor, colours and columns as the dictionary below. If the two
  // differed, the decoder would undo the wrong prediction.
  ASSERT_TRUE(flate->FlateEncode((const VX_BYTE*)plain.data(), 36, 12, 3, 8, 4, enc, enc_len));
  obj_ptr parms(pdftest::Parse("<< /Predictor 12 /Colors 3 /Columns 4 >>"));
  vx_scanline_decoder* d = PDF_CreateFlateDecoder(enc, enc_len, 4, 3, 3, 8, parms->GetDict());
  ASSERT_NE(nullptr, d);
  unsigned char* out = nullptr;
  unsigned size = 0;
  // The return value is the number of encoded bytes used, and reading all rows must use the whole
  // stream.
  EXPECT_EQ(enc_len, _DecodeAllScanlines(d, out, size));
  EXPECT_EQ(plain, std::string((const char*)out, size));
  VX_FreeMemory(out);
  // Rows the data no longer reach stay zero; the size is the image's.
  d = PDF_CreateFlateDecoder(enc, 0, 4, 3, 3, 8, parms->GetDict());
  ASSERT_NE(nullptr, d);
  _DecodeAllScanlines(d, out, size);
  EXPECT_EQ(std::string(36, '\0'), std::string((const char*)out, size));
  VX_FreeMemory(out);
  // The encoded data are released only now, because both decoders were created on this buffer.
  VX_FreeMemory(enc);
  // A null decoder, which is what the create functions return for unusable input, is reported as a
  // failure. Callers can pass their result on without a test.
  EXPECT_EQ(PDF_DECODE_FAILED, _DecodeAllScanlines(nullptr, out, size));
}

TEST_F(Decoders, InlineImageCodecs) {
  // A 16 x 8 bi-level picture (1 = white), Group 4 coded, decodes back.
  const int w = 16, h = 8;
  std::string bits;
  for (int y = 0; y < h; ++y) {
    // The first byte of a row moves through F0, 78, 3C and 1E and the second alternates between 81
    // and FF. Neighbouring rows therefore differ, and Group 4, which codes each row against the
    // one above, has real changes to code.
    bits += (char)(0xF0 >> (y % 4));
    bits += (char)(y & 1 ? 0xFF : 0x81);
  }
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  VX_LPBYTE g4 = nullptr;
  VX_DWORD g4_len = 0;
  ASSERT_TRUE(mgr->GetFaxModule()->Encode((const VX_BYTE*)bits.data(), w, h, 2, g4, g4_len));
  // The negative K selects Group 4. Columns and Rows have to match the picture, because the coded
  // data do not carry its size.
  obj_ptr fax_parms(pdftest::Parse("<< /K -1 /Columns 16 /Rows 8 >>"));
  unsigned char* out = nullptr;
  unsigned size = 0;
  unsigned consumed =
      PDF_DecodeInlineStream(g4, g4_len, w, h, vx_string("CCF"), fax_parms->GetDict(), out, size);
  EXPECT_NE(PDF_DECODE_FAILED, consumed);
  // Only an upper bound is checked: the decoder may stop before the last bytes of the coded data,
  // but never claim more than it was given.
  EXPECT_LE(consumed, g4_len);
  EXPECT_EQ(bits, std::string((const char*)out, size));
  VX_FreeMemory(out);
  VX_FreeMemory(g4);

  // An 8 x 8 grey ramp through JPEG: the size is exact, the values close.
  std::string grey;
  // The ramp runs from 0 to 63 * 4 = 252, so it covers almost the whole range without wrapping.
  for (int i = 0; i < 64; ++i) grey += (char)(i * 4);
  VX_LPBYTE jpg = nullptr;
  VX_DWORD jpg_len = 0;
  ASSERT_TRUE(mgr->GetJpegModule()->EncodeRows((const VX_BYTE*)grey.data(), 8, 8, 8, 8, FALSE, jpg,
                                               jpg_len, 95));
  out = nullptr;
  consumed = PDF_DecodeInlineStream(jpg, jpg_len, 8, 8, vx_string("DCT"), nullptr, out, size);
  EXPECT_NE(PDF_DECODE_FAILED, consumed);
  ASSERT_EQ(64u, size);
  // JPEG is lossy, so each value may be off by up to 8. The cast is needed because char may be
  // signed, and values from 128 up would then compare as negative.
  for (int i = 0; i < 64; ++i) EXPECT_NEAR((unsigned char)grey[i], out[i], 8) << i;
  VX_FreeMemory(out);
  // Damaged JPEG data: no decoder, a failure.
  out = (unsigned char*)1;
  // Ten bytes are too few for the JPEG headers, so the picture size cannot be read and no decoder
  // is made.
  EXPECT_EQ(PDF_DECODE_FAILED,
            PDF_DecodeInlineStream(jpg, 10, 8, 8, vx_string("DCTDecode"), nullptr, out, size));
  VX_FreeMemory(jpg);
}

TEST_F(Decoders, FaxDecoderParameters) {
  // Unusable parameters give no decoder whatever the codec.
  for (const char* text : {"<< /Columns 0 >>", "<< /Columns -5 >>", "<< /Rows -1 >>"}) {
    obj_ptr parms(pdftest::Parse(text));
    EXPECT_EQ(nullptr, PDF_CreateFaxDecoder((const unsigned char*)"x", 1, 8, 8, parms->GetDict()))
        << text;
  }
}

// ---------------------------------------------------------------------------
// Against qpdf

namespace {

// qpdf's JSON form of a PDF value (names "/N", references "n g R", text
// "u:...", binary "b:hex") back in PDF syntax; enough for stream dictionaries.
bool JsonToPdf(const std::string& j, size_t& p, std::string& out) {
  auto skip = [&] {
    while (p < j.size() && isspace((unsigned char)j[p])) ++p;
  };
  // Reads a quoted string and leaves p after the closing quote. A backslash is dropped and the
  // character after it is taken as it stands, so an escaped quote does not end the string.
  auto string_at = [&](std::string& s) {
    if (j[p] != '"') return false;
    for (++p; p < j.size() && j[p] != '"'; ++p) {
      if (j[p] == '\\') ++p;
      s += j[p];
    }
    ++p;
    return true;
  };
  skip();
  if (p >= j.size()) return false;
  char c = j[p];
  if (c == '{' || c == '[') {
    bool dict = c == '{';
    out += dict ? "<<" : "[";
    ++p;
    while (true) {
      skip();
      // The closing bracket is looked for before each member, which covers empty containers as
      // well as the end after the last member.
      if (j[p] == (dict ? '}' : ']')) {
        ++p;
        break;
      }
      if (dict) {
        std::string key;
        if (!string_at(key)) return false;
        out += " " + key;
        skip();
        // The test also steps over the colon, so p stands at the value when the function calls
        // itself.
        if (j[p++] != ':') return false;
      }
      out += " ";
      if (!JsonToPdf(j, p, out)) return false;
      skip();
      if (j[p] == ',') ++p;
    }
    out += dict ? " >>" : " ]";
    return true;
  }
  if (c == '"') {
    std::string s;
    string_at(s);
    // The prefix decides the PDF form: "u:" text goes in parentheses, "b:" hex digits in angle
    // brackets. Names and references are already valid PDF and are copied.
    if (s.compare(0, 2, "u:") == 0)
      out += "(" + s.substr(2) + ")";
    else if (s.compare(0, 2, "b:") == 0)
      out += "<" + s.substr(2) + ">";
    else
      out += s;  // a name or a reference
    return true;
  }
  // What is left are numbers, true, false and null, which are spelled alike in both syntaxes. They
  // are copied up to the next delimiter.
  size_t end = p;
  while (end < j.size() && !strchr(",]} \n\r\t", j[end])) ++end;
  out += j.substr(p, end - p);
  p = end;
  return true;
}

struct QpdfStream {
  std::string dict;  // PDF syntax
  std::string raw, decoded;
};

// Every stream of a file as qpdf gives it, raw (but decrypted) and with its
// general filters decoded, with its dictionary (two qpdf runs per file).
std::map<int, QpdfStream> QpdfStreams(const std::string& file) {
  std::map<int, QpdfStream> out;
  std::string dir = vxtest::ScratchDir();
  std::string json;
  // The corpus's encrypted file names its password in its README.
  std::string password;
  if (file.find("libreoffice-writer-password.pdf") != std::string::npos)
    password = " --password=openpassword";
  // The first run writes the streams as stored and the second writes them decoded. Each uses its
  // own file prefix, so the second does not overwrite the first.
  for (int decoded = 0; decoded < 2; ++decoded) {
    std::string prefix = dir + (decoded ? "/d" : "/r");
    std::string json_path = prefix + ".json";
    int rc = vxtest::RunCommand(
        "qpdf" + password +
        " --json=2 --json-key=qpdf --json-stream-data=file --json-stream-prefix=" +
        vxtest::ShellQuote(prefix) +
        (decoded ? " --decode-level=specialized " : " --decode-level=none ") +
        vxtest::ShellQuote(file) + " " + vxtest::ShellQuote(json_path) + " 2>/dev/null");
    EXPECT_TRUE(rc == 0 || rc == 3) << file;  // 3: warnings
    // The JSON of the raw run is the one kept, because the dictionary must describe the filters
    // that are still on the raw bytes.
    if (!decoded) {
      EXPECT_TRUE(vxtest::ReadFile(json_path, &json));
    }
    // qpdf writes one file per stream, named after the object number. The numbers are simply tried
    // from 1 to 4999, and those without a file are not streams.
    for (int obj = 1; obj < 5000; ++obj) {
      std::string data;
      if (!vxtest::ReadFile(prefix + "-" + std::to_string(obj), &data)) continue;
      (decoded ? out[obj].decoded : out[obj].raw) = data;
    }
  }
  for (auto& entry : out) {
    // Only generation 0 is looked up. A stream that is not found this way keeps an empty
    // dictionary, and CompareWithQpdf passes over it.
    std::string key = "\"obj:" + std::to_string(entry.first) + " 0 R\"";
    size_t at = json.find(key);
    size_t dict_at = at == std::string::npos ? at : json.find("\"dict\":", at);
    if (dict_at == std::string::npos) continue;
    // Seven is the length of "dict": with its quotes and colon, so p starts at the value.
    size_t p = dict_at + 7;
    JsonToPdf(json, p, entry.second.dict);
  }
  return out;
}

// True when every filter of the dictionary is one that qpdf decodes at its
// "specialized" level (the general filters and RunLength), so qpdf's output
// is the fully decoded data.
bool OnlyGeneralFilters(const pdf_dictionary* dict) {
  pdf_object* filter = dict->GetElementValue("Filter");
  // Streams without a filter are left out because PDF_DataDecode reports failure when there is no
  // Filter entry.
  if (!filter) return false;
  std::vector<std::string> names;
  if (filter->GetType() == PDFOBJ_ARRAY) {
    for (int i = 0; i < filter->GetArray()->GetCount(); ++i)
      names.push_back(pdftest::Str(filter->GetArray()->GetString(i)));
  } else {
    names.push_back(pdftest::Str(filter->GetString()));
  }
  // One name outside the list rules out the whole stream, because the two programs could then stop
  // at different points in the chain. Full names and abbreviations are both accepted.
  for (const std::string& n : names) {
    if (n != "FlateDecode" && n != "LZWDecode" && n != "ASCII85Decode" && n != "ASCIIHexDecode" &&
        n != "RunLengthDecode" && n != "Fl" && n != "LZW" && n != "A85" && n != "AHx" && n != "RL")
      return false;
  }
  return true;
}

// Decodes every stream of the file that has only general filters and
// compares with qpdf. Returns the number compared.
int CompareWithQpdf(const std::string& file) {
  int compared = 0;
  for (auto& entry : QpdfStreams(file)) {
    const QpdfStream& s = entry.second;
    if (s.dict.empty()) continue;
    obj_ptr dict(pdftest::Parse(s.dict));
    // A dictionary that cannot be converted or parsed is passed over and not counted. That is why
    // a caller which needs proof of real work checks the returned number.
    if (!dict || !dict->GetDict() || !OnlyGeneralFilters(dict->GetDict())) continue;
    unsigned char* out = nullptr;
    unsigned size = 0;
    vx_string image_filter;
    pdf_dictionary* image_params = nullptr;
    int ok = PDF_DataDecode((const unsigned char*)s.raw.data(), (unsigned)s.raw.size(),
                            dict->GetDict(), out, size, image_filter, image_params, 0, 0);
    EXPECT_EQ(1, ok) << file << " object " << entry.first;
    std::string got = out ? std::string((const char*)out, size) : std::string();
    // The decoder may hand back the input itself, which belongs to s.raw and must not be freed.
    if (out != (const unsigned char*)s.raw.data()) VX_FreeMemory(out);
    // A plain comparison inside EXPECT_TRUE keeps a failure readable: it prints the two sizes and
    // the dictionary, where EXPECT_EQ would print both streams in full.
    EXPECT_TRUE(got == s.decoded) << file << " object " << entry.first << " " << s.dict << ": "
                                  << got.size() << " bytes, qpdf " << s.decoded.size();
    // The chain must have run to its end, so no image filter may be left over.
    EXPECT_TRUE(image_filter.IsEmpty());
    ++compared;
  }
  return compared;
}

}  // namespace

TEST_F(Decoders, FixtureStreamsMatchQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  // Every filter, predictor and early-change setting, alone and chained.
  EXPECT_GT(CompareWithQpdf(vxtest::DataDir() + "/codec/filters.pdf"), 70);
}

// Each PDF file of the shared corpus, as a test of its own.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::string listing;
  vxtest::RunCommand(
      "find " + vxtest::ShellQuote(vxtest::CorpusDir() + "/sample-files") + " -name '*.pdf' | sort",
      &listing);
  std::istringstream lines(listing);
  std::string file;
  while (std::getline(lines, file)) files.push_back(file);
  // GoogleTest reports a parameterised suite with no values as a failure. The empty path gives it
  // one test, which the file requirement in the test body then deals with.
  if (files.empty()) files.push_back("");  // keeps the suite instantiated
  return files;
}

// The first base brings the library context for every file, the second the file path as the
// parameter.
class CorpusStreams : public Decoders, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusStreams, MatchQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_FILE(GetParam());
  // Files with image filters only have nothing to compare; the others hold
  // Flate, LZW, ASCII85 and RunLength streams and chains.
  CompareWithQpdf(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusStreams, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "a-b.pdf" becomes "a_b_pdf". Without a slash rfind gives npos, and
                           // adding 1 wraps to 0, which takes the whole string. Names must be
                           // unique within the suite, so two files in different directories must
                           // not share a base name.
                           std::string name = info.param.substr(info.param.rfind('/') + 1);
                           for (char& c : name)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return name.empty() ? std::string("none") : name;
                         });

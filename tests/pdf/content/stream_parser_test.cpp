// The content-stream lexer: element kinds, words, strings, objects, path
// skipping, inline-image data and abbreviations.
#include "pdf/pdf_stream_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace {

using pdftest::Str;
using pdftest::Write;

// Each element as text: N:word, K:word, /name, O:<written object or null>.
std::vector<std::string> Elements(const std::string& content) {
  pdf_stream_parser parser((const uint8_t*)content.data(), (uint32_t)content.size());
  std::vector<std::string> out;
  while (1) {
    int type = parser.ParseNextElement();
    if (type == pdf_stream_parser::EndOfData) break;
    std::string word(parser.GetWord(), parser.GetWordSize());
    switch (type) {
      case pdf_stream_parser::Number:
        out.push_back("N:" + word);
        break;
      case pdf_stream_parser::Keyword:
        out.push_back("K:" + word);
        break;
      case pdf_stream_parser::Name:
        // Names get no prefix because the word already includes its slash; it is also still
        // escaped, as the /A#20B case shows.
        out.push_back(word);
        break;
      default:
        // Null stands for an object the parser could not build, such as a dictionary with a key
        // but no value, or a stray closing bracket.
        out.push_back("O:" +
                      (parser.GetObject() ? Write(parser.GetObject()) : std::string("null")));
    }
  }
  return out;
}

// Several results look odd but are pinned on purpose: "10-5" and a lone "-" are numbers while
// "1e5" is a keyword, and a string cut off by the end of the data is still returned. An octal
// escape takes three digits at most, so \1012 is "A" followed by "2". An odd hex digit is padded
// with zero, so <41 4> becomes 4140.
TEST(StreamParserTest, Elements) {
  // Arrays nest differently by place. On its own, "[1 [2] 3]" ends at the first closing bracket,
  // which leaves 3 and a stray bracket as further elements; inside a dictionary the inner array is
  // kept.
  const struct {
    std::string content;
    std::vector<std::string> elements;
  } cases[] = {
      {"1 0 0 RG", {"N:1", "N:0", "N:0", "K:RG"}},
      {"/A/B", {"/A", "/B"}},
      {"10-5 1e5 .5 -", {"N:10-5", "K:1e5", "N:.5", "N:-"}},
      {"true false null", {"O: true", "O: false", "O: null"}},
      {"% comment\n q%x\rQ", {"K:q", "K:Q"}},
      {"(a(b)c)", {"O:(a\\(b\\)c)"}},
      {"(\\101\\1012)", {"O:(AA2)"}},
      {"(x\\q)", {"O:(xq)"}},
      {"(ab\\", {"O:(ab)"}},
      {"(a\\\nb\\\r\nc)", {"O:(abc)"}},
      {"<41 4>", {"O:<4140>"}},
      {"<>", {"O:<>"}},
      {"[1 [2] 3]", {"O:[ 1 2]", "N:3", "O:null"}},
      {"<< /A [1 [2]] /B << /C 3 >> >>", {"O:<</A[ 1[ 2]]/B<</C 3>>>>"}},
      {"<< /A >> Q", {"O:null", "K:Q"}},
      {"<< 1 2 >>", {"O:null", "N:2", "O:null"}},
      {"/A#20B", {"/A#20B"}},
      {") ]", {"O:null", "O:null"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Elements(c.content), c.elements);
  }
}

TEST(StreamParserTest, LongWordsAreCutButConsumed) {
  std::string content = std::string(300, 'x') + " Q";
  pdf_stream_parser parser((const uint8_t*)content.data(), (uint32_t)content.size());
  EXPECT_EQ(parser.ParseNextElement(), pdf_stream_parser::Keyword);
  EXPECT_EQ(parser.GetWordSize(), 256u);
  // The word is cut to 256 bytes but the position passes all 300, otherwise the remaining 44 would
  // come back as a second keyword before Q.
  EXPECT_EQ(parser.GetPos(), 300u);
  EXPECT_EQ(parser.ParseNextElement(), pdf_stream_parser::Keyword);
  EXPECT_EQ(std::string(parser.GetWord()), "Q");
}

TEST(StreamParserTest, LongStringsAreCut) {
  std::string content = "(" + std::string(40000, 'a') + ")";
  pdf_stream_parser parser((const uint8_t*)content.data(), (uint32_t)content.size());
  ASSERT_EQ(parser.ParseNextElement(), pdf_stream_parser::Object);
  ASSERT_NE(parser.GetObject(), nullptr);
  // The excess of the 40000 characters is dropped, yet the string still arrives as an object.
  EXPECT_EQ(parser.GetObject()->GetString().GetLength(), 32767);
}

// The input has 5001 dictionaries that are closed again, then 5001 arrays that never are. How many
// elements come out is left open; the test asks that parsing ends and that the input is used up.
TEST(StreamParserTest, DeepNestingEndsCleanly) {
  std::string content = "<< /A ";
  for (int i = 0; i < 5000; i++) content += "<< /A ";
  content += "1";
  for (int i = 0; i < 5001; i++) content += " >>";
  content += " [ ";
  for (int i = 0; i < 5000; i++) content += "[";
  pdf_stream_parser parser((const uint8_t*)content.data(), (uint32_t)content.size());
  int elements = 0;
  while (parser.ParseNextElement() != pdf_stream_parser::EndOfData) elements++;
  EXPECT_GT(elements, 0);
  EXPECT_EQ(parser.GetPos(), (uint32_t)content.size());
}

// Operands followed by a path operator such as l, c or re are skipped as a group. An unknown
// operator gives its operands back too: "1 2 lx S" is left whole. Closing with h is not skipped.
TEST(StreamParserTest, SkipPathObject) {
  const struct {
    std::string rest;
    std::string after;
  } cases[] = {
      {" 1 2 l 3 4 5 6 re 1 2 3 4 5 6 c S", "S"},
      {" 1 2 l h f", "h f"},
      {" 1 2 l /Name", "/Name"},
      {" 1 2 l", ""},
      {" 1 2 lx S", "1 2 lx S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    pdf_stream_parser parser((const uint8_t*)c.rest.data(), (uint32_t)c.rest.size());
    parser.SkipPathObject();
    std::string left = c.rest.substr(parser.GetPos());
    // Leading spaces are trimmed, so the test does not fix where in a gap the parser stops;
    // nothing but spaces counts as empty.
    size_t first = left.find_first_not_of(' ');
    EXPECT_EQ(first == std::string::npos ? "" : left.substr(first), c.after);
  }
}

TEST(StreamParserTest, InlineImageData) {
  pdfopen::context_scope context;
  // Without a filter the size comes from the dictionary, with rows rounded up to whole bytes. Ten
  // one-bit samples take 2 bytes, so two rows read "abcd"; one pixel of three 8-bit components
  // over two rows reads 6 bytes. The single space after ID is not part of the data.
  const struct {
    std::string dict;
    std::string data;  // after ID
    VX_BOOL decode;
    std::string stream;  // the image data read
    std::string after;   // what is left for the caller
  } cases[] = {
      // 10 x 2 grey bytes: the raw size, the rest up to EI left.
      {"<< /Width 10 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
       " " + std::string(25, 'z') + " EI", FALSE, std::string(20, 'z'), "zzzzz EI"},
      // No colour space: one bit per sample.
      {"<< /Width 10 /Height 2 >>", " abcdefg EI", FALSE, "abcd", "efg EI"},
      // A space that does not load counts three components.
      {"<< /Width 1 /Height 2 /BitsPerComponent 8 /ColorSpace /Nothing >>", " abcdefgh EI", FALSE,
       "abcdef", "gh EI"},
      // Encoded data stays encoded up to the element before EI.
      {"<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter "
       "/ASCIIHexDecode >>",
       " 4142> EI Q", FALSE, "4142>", " EI Q"},
      {"<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter "
       "[/ASCIIHexDecode] >>",
       " 4142> EI Q", TRUE, "AB", " EI Q"},
      // Less data than the size: what is there.
      {"<< /Width 100 /Height 100 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", " ab", FALSE,
       "ab", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    pdf_dictionary* dict = static_cast<pdf_dictionary*>(pdftest::Parse(c.dict));
    ASSERT_NE(dict, nullptr);
    pdf_stream_parser parser((const uint8_t*)c.data.data(), (uint32_t)c.data.size());
    pdf_stream* stream = parser.ReadInlineStream(nullptr, dict, c.decode);
    ASSERT_NE(stream, nullptr);
    std::string read((const char*)stream->GetMemoryData(), stream->GetRawSize());
    EXPECT_EQ(read, c.stream);
    EXPECT_EQ(stream->GetDict()->GetInteger("Length"), (int)c.stream.size());
    if (c.decode) {
      // Decoding empties the filter array but leaves it in the dictionary, so the stream no longer
      // claims to be encoded.
      EXPECT_EQ(stream->GetDict()->GetArray("Filter")->GetCount(), 0);
    }
    // EI itself is not consumed; the caller has to read on to it.
    EXPECT_EQ(c.data.substr(parser.GetPos()), c.after);
    // The dictionary now belongs to the stream and goes with it, so it is not destroyed
    // separately.
    stream->Destroy();
  }
  pdf_stream_parser empty((const uint8_t*)"", 0);
  pdf_dictionary* dict = new pdf_dictionary;
  // With no data there is no stream, and the dictionary stays with the caller, who must destroy
  // it.
  EXPECT_EQ(empty.ReadInlineStream(nullptr, dict, FALSE), nullptr);
  dict->Destroy();
}

TEST(StreamParserTest, ReplaceAbbr) {
  std::unique_ptr<pdf_object, pdftest::destroyer> dict(
      pdftest::Parse("<< /F [/AHx /DCT] /CS /I /BPC 8 /W 4 /DP << /K /G >> >>"));
  // The object is changed in place, keys and values alike, down into nested arrays and
  // dictionaries. A name that is no abbreviation, like /K, stays as it is.
  PDF_ReplaceAbbr(dict.get());
  EXPECT_EQ(Write(dict.get()),
            "<</Filter[/ASCIIHexDecode/DCTDecode]/ColorSpace/Indexed/BitsPerComponent 8/Width "
            "4/DecodeParms<</K/DeviceGray>>>>");
}

}  // namespace

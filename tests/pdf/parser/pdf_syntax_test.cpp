// The lexer and object parser.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/pdf_crypthandler.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_syntax.h"
#include "pdf_test_util.h"
#include "vx/vx_buffer.h"

using pdftest::Parse;
using pdftest::Str;
using pdftest::Write;

using obj_ptr = std::unique_ptr<pdf_object, pdftest::destroyer>;

namespace {
struct text_parser {
  explicit text_parser(const std::string& t)
      : text(t), reader((const unsigned char*)text.data(), (int)text.size()) {
    parser.InitParser(&reader, 0);
  }
  std::string text;
  pdf_simple_memory_reader reader;
  pdf_syntax_parser parser;
};
}  // namespace

// Parse, write with operator<<, and what that writes must parse to an
// identical object that writes the same bytes.
TEST(PdfSyntax, ParseWriteParseIsIdentity) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"true", " true"},
      {"false", " false"},
      {"null", " null"},
      {"42", " 42"},
      {"-17", " -17"},
      {"+5", " 5"},
      {"3.25", " 3.25"},
      {"-.5", " -0.5"},
      {"12 0 R", " 12 0 R "},
      {"/Name", "/Name"},
      {"/A#20B", "/A#20B"},
      {"/", "/"},
      {"/a#2fb", "/a#2Fb"},
      {"(plain)", "(plain)"},
      {"(a\\101\\)b(c)d)", "(aA\\)b\\(c\\)d)"},
      {"(\\7y)", std::string("(\x07y)", 4)},
      {"(\\0053)", std::string("(\x05"
                               "3)",
                               4)},
      {"(line\\\ncont)", "(linecont)"},
      {"(cr\\\r\nlf)", "(crlf)"},
      {"(cr\\\rx)", "(crx)"},
      {"(\\n\\r\\t\\b\\f\\\\\\q)", "(\\n\\r\t\b\f\\\\q)"},
      {"(\\777)", std::string("(\xFF)", 3)},
      {"(a\nb\rc)", "(a\\nb\\rc)"},
      {"()", "()"},
      {"<4142 43>", "<414243>"},
      {"<414>", "<4140>"},
      {"<>", "<>"},
      {"<a b\nC d>", "<ABCD>"},
      {"[]", "[]"},
      {"[1 2.5 (s) /N [true] <<>>]", "[ 1 2.5(s)/N[ true]<<>>]"},
      {"<<>>", "<<>>"},
      {"<</Type/Page/Parent 3 0 R/MediaBox[0 0 612 792]>>",
       "<</Type/Page/Parent 3 0 R /MediaBox[ 0 0 612 792]>>"},
      {"<</A<</B<</C[[[1]]]>>>>>>", "<</A<</B<</C[[[ 1]]]>>>>>>"},
      {"<</K 1 /K 2>>", "<</K 2>>"},
      {"<</A 1 /B>>", "<</A 1>>"},
      {"<< /A 1 junk /B 2 >>", "<</A 1/B 2>>"},
      {"[1 2", "[ 1 2]"},
      {"<</Key#20With#23 (v)>>", "<</Key#20With#23(v)>>"},
      {"% comment\n[1%c\n2]", "[ 1 2]"},
      {"[1\x80"
       "2]",
       "[ 1 2]"},
      {"[/A/B]", "[/A/B]"},
      {"[12 0 R 13 0 S]", "[ 12 0 R  13 0]"},
  };
  for (const auto& c : cases) {
    obj_ptr first(Parse(c.in));
    ASSERT_TRUE(first) << c.in;
    std::string written = Write(first.get());
    EXPECT_EQ(written, c.out) << c.in;
    obj_ptr second(Parse(written));
    ASSERT_TRUE(second) << written;
    EXPECT_TRUE(first->IsIdentical(second.get())) << c.in;
    EXPECT_EQ(Write(second.get()), written) << c.in;
  }
}

TEST(PdfSyntax, NumbersAndReferences) {
  struct Case {
    const char* in;
    int type;
    int end;  // position after the parse
  } cases[] = {
      {"12 0 R", PDFOBJ_REFERENCE, 6}, {"12 0 S", PDFOBJ_NUMBER, 2}, {"12 R", PDFOBJ_NUMBER, 2},
      {"12 0 RR", PDFOBJ_NUMBER, 2},   {"12", PDFOBJ_NUMBER, 2},
  };
  for (const auto& c : cases) {
    int end = -1;
    obj_ptr obj(Parse(c.in, nullptr, false, &end));
    ASSERT_TRUE(obj) << c.in;
    EXPECT_EQ(obj->GetType(), c.type) << c.in;
    EXPECT_EQ(end, c.end) << c.in;
    EXPECT_EQ(obj->GetInteger(), c.type == PDFOBJ_NUMBER ? 12 : 0) << c.in;
  }
  obj_ptr ref(Parse("12 0 R"));
  EXPECT_EQ(static_cast<pdf_reference*>(ref.get())->GetRefObjNum(), 12u);
}

TEST(PdfSyntax, NonObjectsGiveNull) {
  for (const char* in : {"", "   ", "]", "}", "endobj", "R", "keyword", ">>", "% only a comment"}) {
    obj_ptr obj(Parse(in));
    EXPECT_EQ(obj.get(), nullptr) << in;
  }
  // ">>" is given back so that an enclosing dictionary sees its end.
  int end = -1;
  obj_ptr none(Parse("  >>", nullptr, false, &end));
  EXPECT_EQ(end, 0);
}

TEST(PdfSyntax, StrictRules) {
  struct Case {
    const char* in;
    bool lenient_ok;
    bool strict_ok;
  } cases[] = {
      {"<</A 1 /B>>", true, false},  {"[1 2", true, false},    {"[1 2]", true, true},
      {"<</A 1 /B 2>>", true, true}, {"<</A 1", false, false},
  };
  for (const auto& c : cases) {
    obj_ptr lenient(Parse(c.in, nullptr, false));
    obj_ptr strict(Parse(c.in, nullptr, true));
    EXPECT_EQ(lenient != nullptr, c.lenient_ok) << c.in;
    EXPECT_EQ(strict != nullptr, c.strict_ok) << c.in;
  }
  obj_ptr dup(Parse("<</K 1 /K 2>>", nullptr, true));
  ASSERT_TRUE(dup);
  EXPECT_EQ(Write(dup.get()), "<</K 2>>");
}

// Duplicate keys are resolved the same way whatever their position: the
// later value replaces the earlier one and the key is written once.
TEST(PdfSyntax, DuplicateKeysInLargeDictionaries) {
  for (int keys : {5, 31, 32, 33, 100, 2000}) {
    std::string text = "<<";
    for (int i = 0; i < keys; i++) text += "/K" + std::to_string(i) + " " + std::to_string(i) + " ";
    text += "/K0 (late) /K" + std::to_string(keys - 1) + " /again>>";
    for (bool strict : {false, true}) {
      obj_ptr obj(Parse(text, nullptr, strict));
      ASSERT_TRUE(obj) << keys;
      pdf_dictionary* d = obj->GetDict();
      EXPECT_EQ(d->GetCount(), keys) << keys;
      EXPECT_EQ(Str(d->GetString("K0")), "late") << keys;
      EXPECT_EQ(Str(d->GetString(("K" + std::to_string(keys - 1)).c_str())), "again") << keys;
      std::string written = Write(obj.get());
      EXPECT_EQ(written.find("/K0("), 2u) << keys;  // first position kept
      EXPECT_EQ(written.find("/K0 "), std::string::npos) << keys;
    }
  }
}

TEST(PdfSyntax, NestingDepthIsBounded) {
  auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  // 34 arrays: the 33rd (depth 32) ends empty, the 34th becomes its sibling.
  obj_ptr a(Parse(nested(34)));
  ASSERT_TRUE(a);
  std::string expect = std::string(32, '[') + "[][]" + std::string(32, ']');
  EXPECT_EQ(Write(a.get()), expect);
  // Hostile depth: no stack exhaustion, a bounded result.
  std::string deep(20000, '[');
  obj_ptr b(Parse(deep));
  ASSERT_TRUE(b);
  std::string dicts;
  for (int i = 0; i < 20000; i++) dicts += "<</A";
  obj_ptr c(Parse(dicts));
  EXPECT_EQ(c.get(), nullptr);
}

TEST(PdfSyntax, LongWordsAreCut) {
  std::string word(300, 'a');
  text_parser p(word + " next");
  p.parser.GetNextWord();
  EXPECT_EQ(p.parser.GetWordSize(), 256u);
  EXPECT_EQ(Str(p.parser.GetKeyword()), "next");
  obj_ptr name(Parse("/" + std::string(400, 'n')));
  EXPECT_EQ(Str(name->GetString()).size(), 255u);
}

TEST(PdfSyntax, Words) {
  text_parser p("<<//x%c\r\n>>< <a>1.5-2 +x");
  const char* words[] = {"<<", "/", "/x", ">>", "<", "<", "a", ">", "1.5-2", "+x", ""};
  bool numbers[] = {false, false, false, false, false, false, false, false, true, false, true};
  for (size_t i = 0; i < VX_ArraySize(words); i++) {
    VX_BOOL is_number;
    EXPECT_EQ(Str(p.parser.GetNextWord(is_number)), words[i]) << i;
    EXPECT_EQ(is_number != 0, numbers[i]) << i;
    if (i == 3) {
      EXPECT_TRUE(p.parser.HadCommentBeforeWord());
    }
  }
  text_parser d("  123 x 7");
  EXPECT_EQ(d.parser.GetDirectNum(), 123u);
  EXPECT_EQ(d.parser.GetDirectNum(), 0u);
  EXPECT_EQ(d.parser.GetDirectNum(), 7u);
}

TEST(PdfSyntax, TypeOnly) {
  struct Case {
    const char* in;
    int type;
  } cases[] = {
      {"1", PDFOBJ_NUMBER},    {"1 0 R", PDFOBJ_REFERENCE},
      {"1 0", PDFOBJ_NUMBER},  {"true", PDFOBJ_BOOLEAN},
      {"null", PDFOBJ_NULL},   {"(s)", PDFOBJ_STRING},
      {"<41>", PDFOBJ_STRING}, {"[1]", PDFOBJ_ARRAY},
      {"/N", PDFOBJ_NAME},     {"<<>>stream", PDFOBJ_DICTIONARY},
      {"endobj", 0},
  };
  for (const auto& c : cases) {
    text_parser p(c.in);
    EXPECT_EQ(p.parser.GetObjectType(nullptr), c.type) << c.in;
  }
}

static std::string StreamData(pdf_object* obj) {
  pdf_stream_acc acc;
  acc.LoadAllData(static_cast<pdf_stream*>(obj), TRUE);
  return std::string((const char*)acc.GetData(), acc.GetSize());
}

TEST(PdfSyntax, StreamsAndTheirLength) {
  struct Case {
    std::string in;
    std::string data;
    int length_entry;
  } cases[] = {
      {"<</Length 5>>stream\r\nhello\r\nendstream", "hello", 5},
      {"<</Length 5>>stream\nhello\nendstream", "hello", 5},
      {"<</Length 10>>stream\r\n0123456789ab\r\nendstream", "0123456789ab\r\n", 14},
      {"<</Length 3>>stream\nabcdef endstream", "abcdef ", 7},
      {"<</Length 100>>stream\nshort\nendstream", "short\n", 6},
      {"<</Length -1>>stream\nxy\nendstream", "", -1},  // refused as huge
      {"<</Length 4>>stream\nabcdendstreamX", "abcd", 4},
      {"<<>>stream\nabc\nendstream", "abc\n", 4},
      {"<</Length 3>>stream\nabc", "abc", 3},
      {"<</Length 1000000000>>stream\nab", "ab", 1000000000},
  };
  for (bool file_held : {true, false}) {
    for (const auto& c : cases) {
      text_parser p(c.in);
      p.parser.SetFileStreamOption(file_held);
      obj_ptr obj(p.parser.GetObject(nullptr, 0, 0));
      if (c.length_entry < 0) {
        EXPECT_EQ(obj.get(), nullptr) << c.in;
        continue;
      }
      ASSERT_TRUE(obj) << c.in;
      ASSERT_EQ(obj->GetType(), PDFOBJ_STREAM) << c.in;
      EXPECT_EQ(StreamData(obj.get()), c.data) << c.in;
      EXPECT_EQ(obj->GetDict()->GetInteger("Length"), c.length_entry) << c.in;
    }
  }
}

TEST(PdfSyntax, StreamWithoutEndstreamIsBoundedByTheData) {
  // Many streams whose keyword is missing: each search stops at the end of
  // the data, and later ones are not repeated.
  std::string text = "[";
  for (int i = 0; i < 3000; i++)
    text += "<</Length 99999>>stream\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n";
  text += "]";
  text_parser p(text);
  p.parser.SetFileStreamOption(0);
  obj_ptr obj(p.parser.GetObject(nullptr, 0, 0));
  ASSERT_TRUE(obj);
}

TEST(PdfSyntax, ParseContextReportsPositions) {
  std::string text = "  <</Length 3>>stream\r\nabc\r\nendstream";
  text_parser p(text);
  PARSE_CONTEXT ctx = {};
  obj_ptr obj(p.parser.GetObject(nullptr, 0, 0, 0, &ctx));
  ASSERT_TRUE(obj);
  EXPECT_EQ(ctx.m_DictStart, 0u);
  EXPECT_EQ(ctx.m_DictEnd, 15u);
  EXPECT_EQ(ctx.m_DataStart, 23u);
  EXPECT_EQ(ctx.m_DataEnd, 26u);
  text_parser q(text);
  PARSE_CONTEXT dict_only = {};
  dict_only.m_Flags = PDF_PARSE_NO_STREAM;
  obj_ptr d(q.parser.GetObject(nullptr, 0, 0, 0, &dict_only));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetType(), PDFOBJ_DICTIONARY);
}

TEST(PdfSyntax, ScanningForWords) {
  text_parser p("xref startxref trailer endobj obj 10 0 obj");
  EXPECT_TRUE(p.parser.SearchWord("startxref", TRUE, TRUE, 0));
  EXPECT_EQ(p.parser.GetPos(), 5);
  p.parser.SetPos(0);
  EXPECT_TRUE(p.parser.SearchWord("obj", TRUE, TRUE, 0));  // not inside "endobj"
  EXPECT_EQ(p.parser.GetPos(), 30);
  p.parser.SetPos((int)p.text.size() - 1);
  EXPECT_TRUE(p.parser.SearchWord("obj", TRUE, FALSE, 0));
  EXPECT_EQ(p.parser.GetPos(), 39);
  p.parser.SetPos(0);
  EXPECT_FALSE(p.parser.SearchWord("missing", TRUE, TRUE, 0));
  EXPECT_EQ(p.parser.GetPos(), 0);
  EXPECT_FALSE(p.parser.SearchWord("obj", TRUE, TRUE, 10));
  std::string words("trailer\0startxref\0xref", 22);
  EXPECT_EQ(p.parser.SearchMultiWord(vx_stringc(words.data(), (int)words.size()), TRUE, 0), 2);
  EXPECT_EQ(p.parser.SearchMultiWord(vx_stringc(words.data(), (int)words.size()), FALSE, 0), 2);
  p.parser.SetPos(1);
  EXPECT_EQ(p.parser.SearchMultiWord(vx_stringc(words.data(), (int)words.size()), TRUE, 0), 1);
  p.parser.SetPos(0);
  EXPECT_EQ(p.parser.FindTag("trailer", 0), 15);
  EXPECT_EQ(p.parser.GetPos(), 22);
  EXPECT_EQ(p.parser.FindTag("nothing", 0), -1);
}

TEST(PdfSyntax, WindowRefillsAcrossLargeInput) {
  // Objects straddling many 512-byte windows, read forwards and backwards.
  std::string text;
  for (int i = 0; i < 500; i++)
    text += "<</N " + std::to_string(i) + " /S (" + std::string(i % 50, 'x') + ")>>\n";
  text_parser p(text);
  for (int i = 0; i < 500; i++) {
    obj_ptr obj(p.parser.GetObject(nullptr, 0, 0));
    ASSERT_TRUE(obj);
    ASSERT_EQ(obj->GetDict()->GetInteger("N"), i);
  }
  uint8_t ch;
  EXPECT_TRUE(p.parser.GetCharAtBackward(0, ch));
  EXPECT_EQ(ch, '<');
  EXPECT_TRUE(p.parser.GetCharAtBackward((int)text.size() - 1, ch));
  EXPECT_EQ(ch, '\n');
  EXPECT_FALSE(p.parser.GetCharAt((int)text.size(), ch));
}

TEST(PdfSyntax, StartOffset) {
  std::string text = "garbage%PDF [1 2]";
  pdf_simple_memory_reader reader((const unsigned char*)text.data(), (int)text.size());
  pdf_syntax_parser parser;
  parser.InitParser(&reader, 7);
  EXPECT_EQ(Str(parser.GetKeyword()), "");  // "%PDF ..." is a comment line to the end
  parser.SetPos(5);
  obj_ptr obj(parser.GetObject(nullptr, 0, 0));
  ASSERT_TRUE(obj);
  EXPECT_EQ(Write(obj.get()), "[ 1 2]");
}

namespace {
// A stand-in cipher: XOR with a byte derived from the object and generation
// numbers, so that decrypting with the wrong numbers garbles the data.
class xor_crypt : public pdf_crypthandler {
 public:
  static uint8_t Key(uint32_t objnum, uint32_t gennum) {
    return (uint8_t)(0x5A ^ objnum ^ (gennum << 4));
  }
  VX_BOOL Init(pdf_dictionary*, pdf_securityhandler*) override { return TRUE; }
  uint32_t DecryptGetSize(uint32_t size) override { return size; }
  void* DecryptStart(uint32_t objnum, uint32_t gennum) override {
    return (void*)(uintptr_t)(Key(objnum, gennum) | 0x100);
  }
  VX_BOOL DecryptStream(void* ctx, const unsigned char* data, uint32_t size,
                        vx_binary_buf& out) override {
    uint8_t k = (uint8_t)(uintptr_t)ctx;
    for (uint32_t i = 0; i < size; i++) out.AppendByte(data[i] ^ k);
    return TRUE;
  }
  VX_BOOL DecryptFinish(void*, vx_binary_buf&) override { return TRUE; }
  uint32_t EncryptGetSize(uint32_t, uint32_t, const unsigned char*, uint32_t size) override {
    return size;
  }
  VX_BOOL EncryptContent(uint32_t objnum, uint32_t gennum, const unsigned char* data, uint32_t size,
                         unsigned char* out, uint32_t& out_size) override {
    for (uint32_t i = 0; i < size; i++) out[i] = data[i] ^ Key(objnum, gennum);
    out_size = size;
    return TRUE;
  }
};

std::string Encrypt(const std::string& plain, uint32_t objnum, uint32_t gennum) {
  std::string out = plain;
  for (auto& c : out) c = (char)(c ^ xor_crypt::Key(objnum, gennum));
  return out;
}
}  // namespace

TEST(PdfSyntax, EncryptedStringsAndStreams) {
  xor_crypt crypt;
  std::string secret = Encrypt("secret", 7, 2);
  std::string body = Encrypt("stream data", 7, 2);
  // Literal strings must not contain unbalanced parentheses: write hex.
  auto hex = [](const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string h = "<";
    for (unsigned char c : s) h += {d[c >> 4], d[c & 15]};
    return h + ">";
  };
  // The declared length is wrong (3): an encrypted stream keeps it.
  std::string text = "<</S " + hex(secret) + " /Length 3>>stream\n" + body + "\nendstream";
  for (bool file_held : {true, false}) {
    text_parser p(text);
    p.parser.SetEncrypt(&crypt);
    p.parser.SetFileStreamOption(file_held);
    obj_ptr obj(p.parser.GetObject(nullptr, 7, 2));
    ASSERT_TRUE(obj);
    EXPECT_EQ(Str(obj->GetDict()->GetString("S")), "secret");
    EXPECT_EQ(obj->GetDict()->GetInteger("Length"), 3);
    if (file_held) obj->m_ObjNum = 7;  // as the table numbers it
    pdf_stream_acc acc;
    ASSERT_TRUE(acc.LoadAllData(static_cast<pdf_stream*>(obj.get()), TRUE));
    EXPECT_EQ(std::string((const char*)acc.GetData(), acc.GetSize()), "str");
    if (file_held) obj->m_ObjNum = 0;
  }
  // The exempt object's stream is neither decrypted nor length-trusted.
  text_parser p(text);
  p.parser.SetEncrypt(&crypt);
  p.parser.SetExemptObjNum(7);
  obj_ptr exempt(p.parser.GetObject(nullptr, 7, 2));
  ASSERT_TRUE(exempt);
  EXPECT_EQ(exempt->GetDict()->GetInteger("Length"), (int)body.size() + 1);
  EXPECT_EQ(static_cast<pdf_stream*>(exempt.get())->GetCryptHandler(), nullptr);
}

// Re-reading a stream's dictionary decrypts with the stream's own numbers.
TEST(PdfSyntax, ReloadFileStreamUsesTheStreamsNumbers) {
  xor_crypt crypt;
  std::string body = Encrypt("payload", 12, 3);
  auto hex = [](const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string h = "<";
    for (unsigned char c : s) h += {d[c >> 4], d[c & 15]};
    return h + ">";
  };
  std::string text = "12 3 obj\n<</Length 7 /T " + hex(Encrypt("title", 12, 3)) + ">>stream\n" +
                     body + "\nendstream\nendobj\n";
  pdf_simple_memory_reader reader((const unsigned char*)text.data(), (int)text.size());
  pdf_syntax_parser parser;
  parser.SetFileStreamOption(1);
  parser.InitParser(&reader, 0);
  parser.SetEncrypt(&crypt);
  pdf_indirect_objects table;
  EXPECT_EQ(parser.GetDirectNum(), 12u);
  EXPECT_EQ(parser.GetDirectNum(), 3u);
  EXPECT_EQ(Str(parser.GetKeyword()), "obj");
  pdf_object* obj = parser.GetObject(&table, 12, 3);
  ASSERT_TRUE(obj && obj->GetType() == PDFOBJ_STREAM);
  table.InsertIndirectObject(12, obj);
  pdf_stream* stream = static_cast<pdf_stream*>(obj);
  ASSERT_TRUE(parser.ReloadFileStream(&table, 0, stream));
  EXPECT_EQ(Str(stream->GetDict()->GetString("T")), "title");
  EXPECT_EQ(stream->GetGenNum(), 3u);
  pdf_stream_acc acc;
  ASSERT_TRUE(acc.LoadAllData(stream, TRUE));
  EXPECT_EQ(std::string((const char*)acc.GetData(), acc.GetSize()), "payload");
}

TEST(PdfSyntax, MemoryReader) {
  const unsigned char data[] = "abcdef";
  pdf_simple_memory_reader r(data, 6);
  unsigned char buf[8] = {};
  EXPECT_EQ(r.GetSize(), 6);
  EXPECT_TRUE(r.ReadAt(2, buf, 4));
  EXPECT_EQ(std::string((char*)buf, 4), "cdef");
  EXPECT_FALSE(r.ReadAt(3, buf, 4));
  EXPECT_FALSE(r.ReadAt(-1, buf, 1));
  EXPECT_TRUE(r.Read(buf, 6));
  EXPECT_FALSE(r.Read(buf, 1));
  EXPECT_TRUE(r.SeekPos(1));
  EXPECT_EQ(r.GetPos(), 1);
}

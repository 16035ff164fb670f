// Streams and loading their data.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/pdf_decoders.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_syntax.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

using pdftest::Str;
using pdftest::Write;

using obj_ptr = std::unique_ptr<pdf_object, pdftest::destroyer>;

// The block comes from the library's allocator because a stream takes it over, and the tests do
// not free it themselves. An empty string still allocates one byte.
static unsigned char* Block(const std::string& s) {
  unsigned char* p = (unsigned char*)VX_AllocMemory(s.size() ? s.size() : 1);
  memcpy(p, s.data(), s.size());
  return p;
}

// Builds the string from pointer and size, so zero bytes in the data are kept. Null data become an
// empty string.
static std::string Data(const pdf_stream_acc& acc) {
  return acc.GetData() ? std::string((const char*)acc.GetData(), acc.GetSize()) : std::string();
}

// With no filter to run, the accessor points straight into the stream's own memory and is not the
// owner. That pointer is good only as long as the stream keeps its data.
TEST(PdfStream, MemoryStreamWithoutFilterIsLent) {
  obj_ptr s(new pdf_stream(Block("hello"), 5, new pdf_dictionary));
  pdf_stream* stream = static_cast<pdf_stream*>(s.get());
  pdf_stream_acc acc;
  ASSERT_TRUE(acc.LoadAllData(stream));
  EXPECT_EQ(acc.GetData(), stream->GetMemoryData());
  EXPECT_FALSE(acc.IsOwner());
  // The caller must be able to free what it detaches, so lent data are copied first. Handing out
  // the stream's own block would lead to a double free.
  unsigned char* copy = acc.DetachData();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, stream->GetMemoryData());
  EXPECT_EQ(std::string((char*)copy, 5), "hello");
  VX_FreeMemory(copy);
  pdf_stream_acc again;
  again.LoadAllData(stream);
  EXPECT_EQ(Data(again), "hello");  // the stream is intact
}

TEST(PdfStream, FileHeldStreamReadsItsWindow) {
  std::string file = "junk<</Length 4>>stream\nDATA\nendstream";
  pdf_simple_memory_reader reader((const unsigned char*)file.data(), (int)file.size());
  pdf_syntax_parser parser;
  // With this option the stream remembers its place in the reader instead of copying the bytes.
  parser.SetFileStreamOption(1);
  parser.InitParser(&reader, 4);
  obj_ptr s(parser.GetObject(nullptr, 0, 0));
  ASSERT_TRUE(s && s->GetType() == PDFOBJ_STREAM);
  pdf_stream* stream = static_cast<pdf_stream*>(s.get());
  EXPECT_FALSE(stream->IsMemoryBased());
  // Counted from the start of the reader, not from the parser's start at 4: 4 for "junk", 13 for
  // the dictionary and 7 for "stream" with its line end make 24.
  EXPECT_EQ(stream->GetFileOffset(), 24);
  unsigned char part[2];
  // The offset is relative to the window, so 1 skips the D.
  EXPECT_TRUE(stream->ReadRawData(1, part, 2));
  EXPECT_EQ(std::string((char*)part, 2), "AT");
  pdf_stream_acc acc;
  ASSERT_TRUE(acc.LoadAllData(stream));
  EXPECT_EQ(Data(acc), "DATA");
  // The bytes had to be read into a new buffer, which the accessor owns, unlike the lent memory
  // above.
  EXPECT_TRUE(acc.IsOwner());
  // A window that reaches past the reader loads nothing instead of
  // allocating for bytes that are not there.
  stream->ResetFileStream(&reader, nullptr, (int)file.size() - 2, nullptr);
  pdf_stream_acc past;
  EXPECT_FALSE(past.LoadAllData(stream));
  EXPECT_EQ(past.GetData(), nullptr);
  EXPECT_EQ(past.GetSize(), 0u);
}

TEST(PdfStream, SetDataMakesMemoryHeld) {
  std::string file =
      "<</Length 4/Filter/FlateDecode/DecodeParms<</Predictor 12>>>>stream\nDATA\nendstream";
  pdf_simple_memory_reader reader((const unsigned char*)file.data(), (int)file.size());
  pdf_syntax_parser parser;
  parser.InitParser(&reader, 0);
  pdf_indirect_objects table;
  pdf_object* obj = parser.GetObject(&table, 5, 0);
  ASSERT_TRUE(obj);
  table.InsertIndirectObject(5, obj);
  pdf_stream* stream = static_cast<pdf_stream*>(obj);
  // The first flag says whether the filters are kept. With FALSE the new bytes count as plain
  // data, so Filter and DecodeParms have to go, or a reader would try to decode them.
  stream->SetData((const unsigned char*)"new data", 8, FALSE, FALSE);
  EXPECT_TRUE(stream->IsMemoryBased());
  EXPECT_EQ(stream->GetGenNum(), 0xFFFFFFFFu);
  EXPECT_TRUE(stream->IsModified());
  EXPECT_EQ(Write(stream->GetDict()), "<</Length 8>>");
  // No filter is left at this point, so keeping them shows no effect yet. It matters in the next
  // call, after Filter has been set by hand.
  stream->SetData((const unsigned char*)"xy", 2, TRUE, FALSE);  // filters kept
  stream->GetDict()->SetAtName("Filter", "ASCIIHexDecode");
  // Length counts the encoded bytes, 5 for "4142>", not the two they decode to.
  stream->SetData((const unsigned char*)"4142>", 5, TRUE, FALSE);
  EXPECT_EQ(Write(stream->GetDict()), "<</Length 5/Filter/ASCIIHexDecode>>");
}

// The stream starts with neither data nor dictionary, and SetData has to create the dictionary to
// have a place for Length.
TEST(PdfStream, SetDataWithoutDictionary) {
  obj_ptr s(new pdf_stream(nullptr, 0, nullptr));
  pdf_stream* stream = static_cast<pdf_stream*>(s.get());
  stream->SetData((const unsigned char*)"abc", 3, FALSE, FALSE);
  ASSERT_TRUE(stream->GetDict());
  EXPECT_EQ(Write(stream->GetDict()), "<</Length 3>>");
  unsigned char* adopted = Block("zz");
  // The last flag hands the block over: the stream keeps this very pointer, so the test must not
  // free it.
  stream->SetData(adopted, 2, FALSE, TRUE);
  EXPECT_EQ(stream->GetMemoryData(), adopted);
}

TEST(PdfStream, InitStreamVariants) {
  obj_ptr s(new pdf_stream(Block("abc"), 3, new pdf_dictionary));
  pdf_stream* stream = static_cast<pdf_stream*>(s.get());
  pdf_dictionary* d = new pdf_dictionary;
  d->SetAtName("Filter", "FlateDecode");
  // The stream takes over the dictionary, becomes its container and adds Length to it. The digits
  // are not Flate data, which is why they are loaded raw below.
  stream->InitStream((const unsigned char*)"12345", 5, d);
  EXPECT_EQ(stream->GetDict(), d);
  EXPECT_EQ(d->GetContainer(), stream);
  EXPECT_EQ(Write(d), "<</Filter/FlateDecode/Length 5>>");
  pdf_stream_acc raw;
  raw.LoadAllData(stream, TRUE);
  EXPECT_EQ(Data(raw), "12345");

  const unsigned char whole[] = "reader bytes";
  // The array has a closing zero byte as well, and the size 12 leaves it out.
  pdf_simple_memory_reader reader(whole, 12);
  // No dictionary is passed, yet the stream has one afterwards, with Length taken from the size of
  // the reader.
  stream->InitStream(&reader, nullptr);
  EXPECT_EQ(stream->GetDict()->GetInteger("Length"), 12);
  pdf_stream_acc all;
  all.LoadAllData(stream, TRUE);
  EXPECT_EQ(Data(all), "reader bytes");

  stream->InitStream(nullptr);  // no data source any more
  pdf_stream_acc none;
  EXPECT_FALSE(none.LoadAllData(stream, TRUE));
  EXPECT_EQ(none.GetData(), nullptr);
}

// Cloning moves the bytes from the file into memory without decoding them. They stay "4142" and
// not "AB", so the copied Filter entry still describes them.
TEST(PdfStream, CloneHoldsRawBytesInMemory) {
  std::string file = "<</Length 4/Filter/AHx>>stream\n4142\nendstream";
  pdf_simple_memory_reader reader((const unsigned char*)file.data(), (int)file.size());
  pdf_syntax_parser parser;
  parser.SetFileStreamOption(1);
  parser.InitParser(&reader, 0);
  obj_ptr s(parser.GetObject(nullptr, 0, 0));
  ASSERT_TRUE(s);
  obj_ptr copy(s->Clone());
  pdf_stream* c = static_cast<pdf_stream*>(copy.get());
  EXPECT_TRUE(c->IsMemoryBased());
  EXPECT_EQ(c->GetCryptHandler(), nullptr);
  EXPECT_EQ(Write(c), "<</Length 4/Filter/AHx>>stream\r\n4142\r\nendstream");
  EXPECT_FALSE(c->IsModified());
  // A file-held stream is identical to no other stream; memory ones compare bytes.
  EXPECT_FALSE(s->IsIdentical(copy.get()));
  obj_ptr copy2(copy->Clone());
  EXPECT_TRUE(copy->IsIdentical(copy2.get()));
}

// Broken Flate data never load as decoded: the load fails, and only data
// decoded in part (a stream cut short) are kept, flagged as partial.
TEST(PdfStream, DamagedFlateDataFailToLoad) {
  pdfopen::context_scope ctx;
  std::string text;
  // The lines differ in their numbers and make enough text for half of the packed data to decode
  // into something.
  for (int i = 0; i < 300; ++i) text += "0 0 m " + std::to_string(i) + " 0 l S\n";
  unsigned char* packed = nullptr;
  unsigned packed_size = 0;
  // The encoder allocates the output, which is freed as soon as the string holds a copy.
  ASSERT_TRUE(PDF_FlateEncode((const unsigned char*)text.data(), (unsigned)text.size(), packed,
                              packed_size));
  std::string z((const char*)packed, packed_size);
  VX_FreeMemory(packed);
  // With both flags false nothing may be delivered. The last four bytes of zlib data are the
  // checksum, so without them the load still fails, even though no compressed data are missing.
  struct Case {
    const char* name;
    std::string data;
    bool ok;
    bool partial;
  } cases[] = {
      {"whole", z, true, false},
      {"not zlib data", "hello", false, false},
      {"cut short", z.substr(0, z.size() / 2), false, true},
      {"check value missing", z.substr(0, z.size() - 4), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_dictionary* dict = new pdf_dictionary;
    dict->SetAtName("Filter", "FlateDecode");
    obj_ptr s(new pdf_stream(Block(c.data), (uint32_t)c.data.size(), dict));
    pdf_stream_acc acc;
    EXPECT_EQ(c.ok, !!acc.LoadAllData(static_cast<pdf_stream*>(s.get())));
    EXPECT_EQ(c.partial, !!acc.IsPartial());
    std::string got = Data(acc);
    if (c.ok) {
      EXPECT_EQ(text, got);
    } else if (!c.partial) {
      EXPECT_EQ(acc.GetData(), nullptr);
      EXPECT_EQ(acc.GetSize(), 0u);
    } else {
      EXPECT_FALSE(got.empty());
      // Whatever was decoded before the break must be the true beginning of the text, with no
      // made-up bytes at the end.
      EXPECT_EQ(text.substr(0, got.size()), got);
    }
    // The stored bytes stay available.
    pdf_stream_acc raw;
    // A raw load runs no filter, so damage to the Flate data cannot make it fail.
    EXPECT_TRUE(raw.LoadAllData(static_cast<pdf_stream*>(s.get()), TRUE));
    EXPECT_EQ(c.data, Data(raw));
  }
}

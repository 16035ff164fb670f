// The text PDF: objects in PDF syntax (golden rows), streams rewritten with
// real lengths and the filters their data still need, and whole files that
// qpdf checks clean, that qpdf's object listing matches both ways and that
// poppler renders as it renders their sources.
#include <gtest/gtest.h>

#include <QByteArray>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VexoTextPdf.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"
#include "test_support.h"
#include "vx/vx_jbig2.h"
#include "vx/vx_memory.h"

namespace {

using vxtest::RunCommand;
using vxtest::ShellQuote;

std::string Out(const pdf_object* obj, bool space = false) {
  std::string out;
  EXPECT_TRUE(RF_OutputObject(obj, space, out));
  return out;
}

// A file whose objects are numbered as given; numbers left out are free.
std::string BuildNumbered(const std::vector<std::pair<int, std::string>>& objects, int root,
                          const std::string& version = "1.7") {
  std::string data = "%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n";
  int last = 0;
  std::vector<size_t> offsets(1, 0);
  for (const auto& o : objects) {
    if (o.first >= (int)offsets.size()) offsets.resize(o.first + 1, 0);
    offsets[o.first] = data.size();
    data += std::to_string(o.first) + " 0 obj\n" + o.second + "\nendobj\n";
    last = std::max(last, o.first);
  }
  size_t xref = data.size();
  data += "xref\n0 " + std::to_string(last + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (int n = 1; n <= last; n++) {
    if (offsets[n])
      snprintf(line, sizeof(line), "%010zu 00000 n \n", offsets[n]);
    else
      snprintf(line, sizeof(line), "0000000000 00001 f \n");
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(last + 1) + " /Root " + std::to_string(root) +
          " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return data;
}

std::string StreamObject(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

std::string Deflate(const std::string& data) {
  QByteArray z = qCompress(QByteArray::fromStdString(data));
  return z.mid(4).toStdString();  // qCompress puts the size in front
}

// A JBIG2 global segment poppler reads and skips: an extension segment.
std::string Jbig2Globals() {
  const unsigned char seg[] = {0, 0, 0, 100, 62, 0, 0, 0, 0, 0, 4, 0x20, 0, 0, 0};
  return std::string((const char*)seg, sizeof(seg));
}

std::string Jbig2Page(int w, int h) {
  const int pitch = (w + 7) / 8;
  std::vector<VX_BYTE> rows(pitch * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if ((x / 4 + y / 4) % 2) rows[y * pitch + x / 8] |= 0x80 >> (x % 8);
  VX_BYTE* out = nullptr;
  VX_DWORD size = 0;
  if (VX_Jbig2EncodeGeneric(rows.data(), w, h, pitch, 72, 72, true, false, &out, &size) < 0)
    return std::string();
  std::string data((const char*)out, size);
  VX_FreeMemory(out);
  return data;
}

// A 2.0 file with free numbers, a Flate content stream, a JPEG and a JBIG2
// image with globals, a predicted Flate stream of binary bytes and a hex
// string; empty when a tool it needs is missing.
std::string StreamFixture(const std::string& folder) {
  const std::string jpeg = folder + "/fixture.jpg";
  if (RunCommand("convert -size 40x20 gradient:red-blue -quality 90 " + ShellQuote(jpeg)) != 0)
    return std::string();
  std::string jpeg_data, jbig2 = Jbig2Page(32, 16);
  if (!vxtest::ReadFile(jpeg, &jpeg_data) || jbig2.empty()) return std::string();
  const std::string content =
      "q 80 0 0 40 10 50 cm /Im1 Do Q q 64 0 0 32 100 50 cm /Im2 Do Q\n"
      "BT /F1 12 Tf 10 20 Td (Hello text) Tj ET\n";
  // Two rows of four bytes, PNG predictor "None" in front of each.
  std::string predicted = std::string("\0\x81\x82\x83\x84\0\xF0\x01\x02\x03", 10);
  return BuildNumbered(
      {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
       {2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"},
       {3,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
        "/Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> /Font << /F1 9 0 R >> >> >>"},
       {4, StreamObject("/Filter /FlateDecode", Deflate(content))},
       {5, StreamObject("/Type /XObject /Subtype /Image /Width 40 /Height 20 "
                        "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                        jpeg_data)},
       {6, StreamObject("/Type /XObject /Subtype /Image /Width 32 /Height 16 "
                        "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode "
                        "/DecodeParms << /JBIG2Globals 7 0 R >>",
                        jbig2)},
       {7, StreamObject("/Filter /FlateDecode", Deflate(Jbig2Globals()))},
       {9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
       {10, StreamObject("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>",
                         Deflate(predicted))},
       {12, "<< /Title <FEFF00480069> /Empty << >> /None [] /Box [0 0 612 792] >>"}},
      1, "2.0");
}

std::string Block(const std::string& file, int objnum) {
  const std::string head = "\r\n" + std::to_string(objnum) + " 0 obj\r\n";
  size_t at = file.find(head);
  if (at == std::string::npos) return std::string();
  size_t end = file.find("endobj", at);
  return file.substr(at + head.size(), end - at - head.size());
}

// Pages rendered by poppler at a small resolution: equal pixel for pixel.
void ExpectSameRendering(const std::string& source, const std::string& ours,
                         const std::string& password, const std::string& folder) {
  const std::string pw = password.empty() ? "" : " -upw " + ShellQuote(password);
  ASSERT_EQ(RunCommand("pdftoppm -r 30 -png" + pw + " " + ShellQuote(source) + " " +
                       ShellQuote(folder + "/src") + " 2>/dev/null"),
            0);
  ASSERT_EQ(RunCommand("pdftoppm -r 30 -png " + ShellQuote(ours) + " " +
                       ShellQuote(folder + "/ours") + " 2>/dev/null"),
            0);
  std::string listing;
  RunCommand("cd " + ShellQuote(folder) + " && ls src*.png ours*.png", &listing);
  std::istringstream in(listing);
  std::set<std::string> src, our;
  for (std::string name; in >> name;)
    (name.rfind("src", 0) == 0 ? src : our).insert(name.substr(name.find('-')));
  EXPECT_EQ(src, our) << "page images";
  for (const std::string& page : src) {
    std::string metric;
    RunCommand("compare -metric AE " + ShellQuote(folder + "/src" + page) + " " +
                   ShellQuote(folder + "/ours" + page) + " null: 2>&1",
               &metric);
    EXPECT_EQ(metric, "0") << source << " page" << page;
  }
}

// qpdf finds nothing to report, and its listing of our objects is the
// source's. A damaged source, which qpdf rebuilds its own way, is written
// as our parser reads it: qpdf then only opens ours without errors (warnings
// are the source's damaged streams, kept as stored) with our page count.
void ExpectOracles(const std::string& source, const std::string& ours,
                   const std::string& password = "", int pages = -1) {
  std::string check;
  std::string source_check;
  RunCommand("qpdf --check " + (password.empty() ? "" : "--password=" + password + " ") +
                 ShellQuote(source) + " 2>&1",
             &source_check);
  if (source_check.find("file is damaged") != std::string::npos) {
    const int code = RunCommand("qpdf --check " + ShellQuote(ours) + " 2>&1", &check);
    EXPECT_TRUE(code == 0 || code == 3) << check;
    EXPECT_EQ(pdfopen::QpdfPages(ours), pages);
    return;
  }
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(ours) + " 2>&1", &check), 0) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  std::string diff;
  EXPECT_EQ(RunCommand(std::string("python3 ") + VX_SOURCE_DIR +
                           "/tests/reader/VexoReader/text_pdf_compare.py " + ShellQuote(source) +
                           " " + ShellQuote(ours) + (password.empty() ? "" : " " + password),
                       &diff),
            0)
      << source << "\n"
      << diff;
  ExpectSameRendering(source, ours, password, vxtest::ScratchDir());
}

std::string MakeTextPdf(const std::string& source, const std::string& password,
                        const std::string& target, int* pages = nullptr) {
  pdfopen::opened file(pdfopen::ReadAll(source), password);
  if (file.result() != 0) return std::string();
  if (pages) *pages = file.pages();
  std::string out;
  if (!RF_MakeTextPdf(file.doc(), out)) return std::string();
  vxtest::WriteFile(target, out);
  return out;
}

}  // namespace

TEST(TextPdfObjects, GoldenRows) {
  pdfopen::context_scope ctx;
  pdf_indirect_objects table;
  pdf_dictionary page;
  page.SetAtName("Type", "Page");
  page.SetAtReference("Parent", &table, 3);
  pdf_dictionary empty_dict;
  pdf_array empty_array;
  pdf_array box;
  for (int v : {0, 0, 612, 792}) box.AddInteger(v);
  pdf_string hex(vx_string("\x01\xAB"), TRUE);
  pdf_string literal(vx_string("a(b)"));
  pdf_reference ref(&table, 7);
  pdf_object* name = pdf_object::CreateName("A B");
  pdf_object* yes = pdf_object::CreateBoolean(TRUE);
  pdf_object* null = pdf_object::CreateNull();
  pdf_number integer(42), real(-61.48535f), small(0.00001f);
  pdf_array mixed;
  mixed.Add(pdf_object::CreateNull());
  mixed.AddReference(&table, 9);
  mixed.AddName("N");
  struct {
    const pdf_object* obj;
    bool space;
    const char* expected;
  } cases[] = {
      {&page, false, "<< /Type /Page /Parent 3 0 R >>"},
      {&empty_dict, false, "<< >>"},
      {&empty_array, false, "[]"},
      {&box, false, "[0 0 612 792]"},
      {&hex, false, "<01AB>"},
      {&literal, false, "(a\\(b\\))"},
      {&ref, false, "7 0 R"},
      {name, false, "/A#20B"},
      {yes, true, " true"},
      {null, false, "null"},
      {nullptr, true, " null"},
      {&mixed, false, "[null 9 0 R /N]"},
      {&integer, false, "42"},
      {&real, false, "-61.48535"},
      {&small, false, "0.00001"},
  };
  for (const auto& c : cases) EXPECT_EQ(Out(c.obj, c.space), c.expected);
  std::string block;
  ASSERT_TRUE(RF_OutputIndirectObject(12, &box, block));
  EXPECT_EQ(block, "12 0 obj\r\n[0 0 612 792]\r\nendobj\r\n");
  name->Release();
  yes->Release();
  null->Release();
}

TEST(TextPdfStreams, RewrittenWithTheirRealLengthAndRemainingFilters) {
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("compare");
  pdfopen::context_scope ctx;
  const std::string folder = vxtest::ScratchDir();
  const std::string source = folder + "/streams.pdf";
  const std::string fixture = StreamFixture(folder);
  ASSERT_FALSE(fixture.empty());
  ASSERT_TRUE(vxtest::WriteFile(source, fixture));
  const std::string ours = folder + "/streams-text.pdf";
  const std::string text = MakeTextPdf(source, "", ours);
  ASSERT_FALSE(text.empty());

  // Header: the version as read, 2.0 staying 2.0; object 1 right after.
  EXPECT_EQ(text.rfind("%PDF-2.0\r\n\r\n1 0 obj\r\n", 0), 0u) << text.substr(0, 40);
  // Free numbers leave no trace.
  for (int n : {8, 11}) EXPECT_EQ(Block(text, n), "") << n;
  // Plain decoded content: no Filter, the real Length.
  const std::string content = Block(text, 4);
  EXPECT_EQ(content.find("/Filter"), std::string::npos) << content;
  EXPECT_NE(content.find("<< /Length 104 >>stream\r\nq 80 0 0 40"), std::string::npos) << content;
  // The JPEG keeps its filter behind the hexadecimal one, in lines of 64
  // digits ended by '>'.
  const std::string jpeg = Block(text, 5);
  EXPECT_NE(jpeg.find("/Filter [/ASCIIHexDecode /DCTDecode]"), std::string::npos) << jpeg;
  EXPECT_NE(jpeg.find("stream\r\nFFD8FF"), std::string::npos);
  const size_t data = jpeg.find("stream\r\n") + 8, end = jpeg.find("\r\nendstream");
  std::istringstream lines(jpeg.substr(data, end - data));
  std::string line, last;
  int full = 0;
  while (std::getline(lines, line)) {
    if (!last.empty()) {
      EXPECT_EQ(last.size(), 65u) << "64 digits and CR";
    }
    last = line;
    full++;
  }
  EXPECT_GT(full, 2);
  EXPECT_EQ(last.back(), '>');
  EXPECT_NE(jpeg.find("/Length " + std::to_string(end - data) + " "), std::string::npos);
  // JBIG2 keeps its globals, behind the hexadecimal decoder's null.
  EXPECT_NE(Block(text, 6).find("/Filter [/ASCIIHexDecode /JBIG2Decode] /DecodeParms [null << "
                                "/JBIG2Globals 7 0 R >>]"),
            std::string::npos)
      << Block(text, 6).substr(0, 300);
  // Decoded predicted data: the predictor's parameters go with the filter.
  const std::string predicted = Block(text, 10);
  EXPECT_NE(predicted.find("/Filter /ASCIIHexDecode"), std::string::npos) << predicted;
  EXPECT_EQ(predicted.find("DecodeParms"), std::string::npos) << predicted;
  EXPECT_NE(predicted.find("stream\r\n81828384F0010203>\r\nendstream"), std::string::npos);
  // Dictionaries in their own order, hex strings as hex.
  EXPECT_EQ(Block(text, 12),
            "<< /Title <FEFF00480069> /Empty << >> /None [] /Box [0 0 612 792] >>\r\n");
  // A cross-reference table and trailer readers can use.
  EXPECT_NE(text.find("trailer\r\n<</Size 13 /Root 1 0 R>>\r\nstartxref\r\n"), std::string::npos);
  ExpectOracles(source, ours);
}

class TextPdfCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(TextPdfCorpus, CheckedListedAndRenderedAsTheSource) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("compare");
  VX_REQUIRE_FILE(GetParam());
  pdfopen::context_scope ctx;
  const std::string password =
      GetParam().find("writer-password") != std::string::npos ? "openpassword" : "";
  const std::string folder = vxtest::ScratchDir();
  const std::string ours = folder + "/text.pdf";
  int pages = -1;
  ASSERT_FALSE(MakeTextPdf(GetParam(), password, ours, &pages).empty());
  ExpectOracles(GetParam(), ours, password, pages);
}

INSTANTIATE_TEST_SUITE_P(Corpus, TextPdfCorpus, ::testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

// The stream fixture and a corpus form with their objects packed into
// object streams by qpdf.
TEST(TextPdfObjectStreams, UnpackedAndCheckedAsTheSource) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("convert");
  pdfopen::context_scope ctx;
  const std::string folder = vxtest::ScratchDir();
  const std::string plain = folder + "/streams.pdf";
  ASSERT_TRUE(vxtest::WriteFile(plain, StreamFixture(folder)));
  for (const std::string& source :
       {plain, pdfopen::Corpus("012-libreoffice-form/libreoffice-form.pdf")}) {
    VX_REQUIRE_FILE(source);
    const std::string packed = folder + "/packed.pdf";
    ASSERT_EQ(RunCommand("qpdf --object-streams=generate " + ShellQuote(source) + " " +
                         ShellQuote(packed)),
              0);
    const std::string ours = folder + "/packed-text.pdf";
    const std::string text = MakeTextPdf(packed, "", ours);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("/Type /ObjStm"), std::string::npos);
    ExpectOracles(packed, ours);
  }
}

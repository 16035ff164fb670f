// FDF documents: new, parsed from a hand-written file, written back and read
// again with the same fields; files that must not parse; file references.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "meta_test_util.h"
#include "pdf/pdf_fdf.h"
#include "pdf/pdf_serial.h"
#include "pdf_test_util.h"

using namespace metatest;

namespace {

// Reads the fixture whose five fields and one JavaScript stream the round-trip tests below expect.
std::string Fixture() {
  std::string data;
  vxtest::ReadFile(vxtest::DataDir() + "/pdf/meta/form.fdf", &data);
  return data;
}

// Null means the text did not parse; otherwise the caller owns the document. The length is passed
// explicitly, so the text may hold zero bytes.
std::unique_ptr<pdf_fdf_document> FromText(const std::string& text) {
  return std::unique_ptr<pdf_fdf_document>(
      pdf_fdf_document::ParseMemory((const unsigned char*)text.data(), (unsigned)text.size()));
}

// EXPECT is used here because the ASSERT macros need a function that returns void. A failed write
// is therefore reported and the text gathered so far is still returned.
std::string WriteText(const pdf_fdf_document& doc) {
  vx_bytetext_buf buf;
  EXPECT_TRUE(doc.WriteBuf(buf));
  return std::string((const char*)buf.GetBuffer(), buf.GetSize());
}

// Full field name -> value as PDF text (references resolved).
void CollectFields(pdf_array* fields, const std::string& prefix,
                   std::map<std::string, std::string>& out, int depth = 0) {
  // The null test ends the recursion at a field without Kids. The depth test bounds it when Kids
  // refer back to an ancestor: depth starts at 0, so at most 17 levels are read.
  if (!fields || depth > 16) return;
  for (int i = 0; i < fields->GetCount(); i++) {
    pdf_dictionary* field = fields->GetDict(i);
    if (!field) continue;
    // Partial names are joined with dots on the way down: a field "addr" with the kid "city"
    // passes on the prefix "addr." and gives "addr.city".
    std::string name = prefix + U8(field->GetUnicodeText("T"));
    pdf_object* v = field->GetElementValue("V");
    // A field without a value gets no entry of its own, so a pure parent such as "addr" does not
    // count towards the size of the map.
    if (v) {
      std::string text = pdftest::Write(v);
      // Leading spaces from the writer are dropped. For text that is all spaces find_first_not_of
      // gives npos, and the clamp to size() makes substr return an empty string instead of
      // throwing.
      out[name] = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
    CollectFields(field->GetArray("Kids"), name + ".", out, depth + 1);
  }
}

// A document without an FDF dictionary gives an empty map, the same as one without fields.
std::map<std::string, std::string> Fields(const pdf_fdf_document& doc) {
  std::map<std::string, std::string> out;
  pdf_dictionary* fdf = doc.GetFDFDict();
  if (fdf) CollectFields(fdf->GetArray("Fields"), "", out);
  return out;
}

}  // namespace

TEST(FdfDocument, NewDocumentWritesHeaderObjectAndTrailer) {
  std::unique_ptr<pdf_fdf_document> doc(pdf_fdf_document::CreateNewDoc());
  ASSERT_TRUE(doc->GetRoot());
  EXPECT_EQ(doc->GetRoot()->GetObjNum(), 1u);
  std::string text = WriteText(*doc);
  // Ten characters are compared: the eight of the header and its CR LF.
  EXPECT_EQ(text.compare(0, 10, "%FDF-1.2\r\n"), 0);
  EXPECT_NE(text.find("\r\n1 0 obj\r\n"), std::string::npos);
  // The trailer comes directly after the last object, with no cross-reference table between them.
  EXPECT_NE(text.find("\r\nendobj\r\n\r\ntrailer\r\n<</Root 1 0 R>>\r\n%%EOF\r\n"),
            std::string::npos);
  std::unique_ptr<pdf_fdf_document> back = FromText(text);
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->GetFDFDict());
  EXPECT_EQ(back->GetFDFDict()->GetCount(), 0);
}

TEST(FdfDocument, FixtureRoundTripsThroughBufferAndFile) {
  std::unique_ptr<pdf_fdf_document> doc = FromText(Fixture());
  ASSERT_TRUE(doc);
  // The value of "note" counts only towards the number of entries; its text is checked through
  // object 2 below.
  std::map<std::string, std::string> want = {{"name", "(Alice)"},
                                             {"age", "42"},
                                             {"agree", "/Yes"},
                                             {"note", "(caf\\351 \\(au lait\\))"},
                                             {"addr.city", "(Lyon)"}};
  std::map<std::string, std::string> got = Fields(*doc);
  // The serialiser may escape bytes differently: compare decoded text for
  // the string value and the rest as written.
  EXPECT_EQ(got.size(), want.size());
  EXPECT_EQ(got["name"], want["name"]);
  EXPECT_EQ(got["age"], want["age"]);
  EXPECT_EQ(got["agree"], want["agree"]);
  EXPECT_EQ(got["addr.city"], want["addr.city"]);
  // The note is an indirect string, object 2. Its octal escape \351 is the byte 0xE9, which
  // becomes the two UTF-8 bytes C3 A9.
  pdf_object* note = doc->GetIndirectObject(2);
  ASSERT_TRUE(note);
  EXPECT_EQ(U8(note->GetUnicodeText()), "caf\xC3\xA9 (au lait)");

  // Buffer round trip: same fields, and the indirect value stays indirect.
  std::string text = WriteText(*doc);
  std::unique_ptr<pdf_fdf_document> back = FromText(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(Fields(*back), got);
  ASSERT_TRUE(back->GetIndirectObject(2));
  EXPECT_EQ(U8(back->GetIndirectObject(2)->GetUnicodeText()), "caf\xC3\xA9 (au lait)");
  // Streams keep their data.
  pdf_dictionary* js = back->GetFDFDict()->GetDict("JavaScript");
  ASSERT_TRUE(js);
  pdf_object* after = js->GetElementValue("After");
  // The type is checked first because the static_cast below does no check of its own.
  ASSERT_TRUE(after && after->GetType() == PDFOBJ_STREAM);
  EXPECT_EQ(StreamData(static_cast<pdf_stream*>(after)), "app.alert(\"done\");\n");
  // Writing is stable: the second text equals the first.
  EXPECT_EQ(WriteText(*back), text);

  // File round trip, narrow and wide paths.
  std::string path = Scratch("round.fdf");
  ASSERT_TRUE(doc->WriteFile(path.c_str()));
  std::unique_ptr<pdf_fdf_document> from_file(pdf_fdf_document::ParseFile(path.c_str()));
  ASSERT_TRUE(from_file);
  EXPECT_EQ(Fields(*from_file), got);
  vx_wstring wpath = vx_wstring::FromUTF8(path.c_str());
  std::unique_ptr<pdf_fdf_document> from_wide(pdf_fdf_document::ParseFile(wpath.c_str()));
  ASSERT_TRUE(from_wide);
  EXPECT_EQ(Fields(*from_wide), got);
}

TEST(FdfDocument, ParseMemoryDoesNotKeepTheCallersBlock) {
  std::string text = Fixture();
  std::unique_ptr<pdf_fdf_document> doc = FromText(text);
  ASSERT_TRUE(doc);
  // The new content has the same length and fits the existing capacity, so the very block the
  // parser was given is overwritten. A document still pointing into it would read only 'x' bytes.
  text.assign(text.size(), 'x');  // the caller reuses its memory
  EXPECT_EQ(Fields(*doc).size(), 5u);
  EXPECT_NE(WriteText(*doc).find("Alice"), std::string::npos);
}

TEST(FdfDocument, StructureCases) {
  // Object 1 starts at byte 9, directly after the nine bytes of "%FDF-1.2\n". That is the offset
  // given in the cross-reference row of the second case.
  const std::string obj1 = "1 0 obj\n<< /FDF << /Fields [] >> >>\nendobj\n";
  struct {
    const char* what;
    std::string text;
    bool parses;
  } cases[] = {
      {"header, object, trailer", "%FDF-1.2\n" + obj1 + "trailer\n<< /Root 1 0 R >>\n%%EOF\n",
       true},
      {"cross-reference table before the trailer",
       "%FDF-1.2\n" + obj1 +
           "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Root 1 0 R "
           ">>\n%%EOF\n",
       true},
      {"no trailer", "%FDF-1.2\n" + obj1 + "%%EOF\n", false},
      {"trailer without Root", "%FDF-1.2\n" + obj1 + "trailer\n<< /Size 2 >>\n", false},
      {"Root not a dictionary", "%FDF-1.2\n1 0 obj\n[1 2]\nendobj\ntrailer\n<< /Root 1 0 R >>\n",
       false},
      {"Root refers to a missing object", "%FDF-1.2\n" + obj1 + "trailer\n<< /Root 7 0 R >>\n",
       false},
      {"direct Root", "%FDF-1.2\ntrailer\n<< /Root << /FDF << >> >> >>\n", false},
      {"no endobj", "%FDF-1.2\n1 0 obj\n<< /FDF << >> >>\ntrailer\n<< /Root 1 0 R >>\n", false},
      {"no obj keyword", "%FDF-1.2\n1 0\n<< /FDF << >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n",
       false},
      {"object number 0", "%FDF-1.2\n0 0 obj\n<< >>\nendobj\ntrailer\n<< /Root 0 0 R >>\n", false},
      {"garbage", "not an fdf file", false},
      {"truncated dictionary", "%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [ (a", false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<pdf_fdf_document> doc = FromText(c.text);
    // Parsing is all or nothing: a rejected text gives a null pointer, never a partly filled
    // document.
    EXPECT_EQ(doc != nullptr, c.parses) << c.what;
    if (doc) {
      EXPECT_TRUE(doc->GetFDFDict()) << c.what;
    }
  }
  EXPECT_EQ(pdf_fdf_document::ParseMemory(nullptr, 0), nullptr);
  // The cast picks the stream overload, since a bare nullptr would fit the path overloads as well.
  EXPECT_EQ(pdf_fdf_document::ParseFile((vxi_stream_reader*)nullptr, 1), nullptr);
  EXPECT_EQ(pdf_fdf_document::ParseFile((Scratch("none") + "/missing.fdf").c_str()), nullptr);
}

TEST(FdfDocument, WritingWithoutRootOrToABadPathFails) {
  // A default-constructed document has no root, unlike one from CreateNewDoc, and without a root
  // there is nothing to write.
  pdf_fdf_document empty;
  vx_bytetext_buf buf;
  // Text already in the buffer shows that a refused write appends nothing and clears nothing.
  buf << "keep";
  EXPECT_FALSE(empty.WriteBuf(buf));
  EXPECT_EQ(std::string((const char*)buf.GetBuffer(), buf.GetSize()), "keep");
  EXPECT_FALSE(empty.WriteFile(Scratch("empty.fdf").c_str()));
  std::unique_ptr<pdf_fdf_document> doc(pdf_fdf_document::CreateNewDoc());
  EXPECT_FALSE(doc->WriteFile((Scratch("none") + "/dir/x.fdf").c_str()));
  EXPECT_FALSE(doc->WriteFile((vxi_stream_writer*)nullptr));
}

TEST(FdfDocument, FileReferenceAsWindowsPath) {
  // A first component of one letter becomes a drive, so /C/forms gives C:\forms, while a longer
  // one becomes a server name after two backslashes. A relative path only has its slashes turned.
  // In a dictionary UF wins over F, a URL file system leaves the text as it is, and a value of
  // another type gives an empty path.
  struct {
    const char* f;
    const char* path;
  } cases[] = {
      {"(/C/forms/a.pdf)", "C:\\forms\\a.pdf"},
      {"(/server/share/f.fdf)", "\\\\server\\share\\f.fdf"},
      {"(dir/f.pdf)", "dir\\f.pdf"},
      {"<< /Type /Filespec /F (/D/x/y.pdf) >>", "D:\\x\\y.pdf"},
      {"<< /F (ignored) /UF <FEFF002F0045002F007A002E00700064006600> >>", "E:\\z.pdf"},
      {"<< /FS /URL /F (http://example.com/a.pdf) >>", "http://example.com/a.pdf"},
      {"42", ""},
  };
  for (const auto& c : cases) {
    // Each case is spliced in as the F value of the FDF dictionary, so strings, dictionaries and
    // numbers all go through the real parser.
    std::string text = std::string("%FDF-1.2\n1 0 obj\n<< /FDF << /F ") + c.f +
                       " >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n";
    std::unique_ptr<pdf_fdf_document> doc = FromText(text);
    ASSERT_TRUE(doc) << c.f;
    EXPECT_EQ(U8(doc->GetWin32Path()), c.path) << c.f;
  }
  // A new document has no F entry, which reads as an empty path and is no error.
  std::unique_ptr<pdf_fdf_document> none(pdf_fdf_document::CreateNewDoc());
  EXPECT_TRUE(none->GetWin32Path().IsEmpty());
}

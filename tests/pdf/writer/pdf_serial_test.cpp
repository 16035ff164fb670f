// Writing objects as PDF syntax.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_fdf.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_serial.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_coordinates.h"

using pdftest::Parse;
using pdftest::Str;
using pdftest::Write;

using obj_ptr = std::unique_ptr<pdf_object, pdftest::destroyer>;

// Checks the exact text that PDF objects are written as, and what happens when they are nested too
// deeply. Most tests build a small object, then compare the plain form from Write with the
// diagnostic form from PDF_ObjectToString, spaces included. An obj_ptr holds the outermost object
// and releases it through the destroyer. The last test sends one nested object through the
// serializer, the FDF writer and the file writer, which must agree on the same depth limit.
static std::string Diagnostic(const pdf_object* obj) { return Str(PDF_ObjectToString(obj)); }

TEST(PdfSerial, TokenForms) {
  struct Case {
    // A lambda without captures converts to this function pointer, so a row builds its object only
    // when the loop reaches it, and the obj_ptr there takes it over.
    pdf_object* (*make)();
    const char* plain;
    const char* diagnostic;
  } cases[] = {
      {[]() -> pdf_object* { return new pdf_number(-17); }, " -17", " -17"},
      {[]() -> pdf_object* { return new pdf_number(1.5f); }, " 1.5", " 1.5"},
      {[]() -> pdf_object* { return new pdf_number(1e-7f); }, " 0", " 0"},
      {[]() -> pdf_object* { return new pdf_number(-0.0f); }, " 0", " 0"},
      {[]() -> pdf_object* { return new pdf_number(100000.4f); }, " 100000", " 100000"},
      {[]() -> pdf_object* { return pdf_object::CreateBoolean(TRUE); }, " true", " true"},
      {[]() -> pdf_object* { return pdf_object::CreateNull(); }, " null", " null"},
      {[]() -> pdf_object* { return pdf_object::CreateName(vx_stringc("A B#", 4)); }, "/A#20B#23",
       " /A#20B#23"},
      {[]() -> pdf_object* { return new pdf_string(vx_stringc("a(b)\\\r\n", 7)); },
       "(a\\(b\\)\\\\\\r\\n)", "a(b)\\\r\n"},
      {[]() -> pdf_object* { return new pdf_string(vx_stringc(""), TRUE); }, "<>", ""},
      {[]() -> pdf_object* { return new pdf_string(vx_stringc("\x01\xFE", 2), TRUE); }, "<01FE>",
       "\x01\xC3\xBE"},
      {[]() -> pdf_object* { return new pdf_string(vx_wstring(L"\x221A")); }, "(\xFE\xFF\"\x1A)",
       "\xE2\x88\x9A"},
      {[]() -> pdf_object* { return new pdf_array; }, "[]", "[]"},
      {[]() -> pdf_object* { return new pdf_dictionary; }, "<<>>", "<<>>"},
      {[]() -> pdf_object* { return new pdf_reference(nullptr, 12); }, " 12 0 R ", " 12 0 R"},
  };
  for (const auto& c : cases) {
    obj_ptr obj(c.make());
    EXPECT_EQ(Write(obj.get()), c.plain);
    // The two forms differ most for strings: the diagnostic one is decoded text in UTF-8. The
    // bytes 01 FE are written as <01FE> but shown as 01 C3 BE, and U+221A is written as FE FF 22
    // 1A but shown as E2 88 9A.
    EXPECT_EQ(Diagnostic(obj.get()), c.diagnostic);
  }
  EXPECT_EQ(Write(nullptr), " null");
  // An empty diagnostic therefore does not mean an empty object: a null pointer, an empty string,
  // a stream and a failed write give it too.
  EXPECT_EQ(Diagnostic(nullptr), "");
}

TEST(PdfSerial, PageDictionary) {
  pdf_indirect_objects table;
  obj_ptr page(new pdf_dictionary);
  pdf_dictionary* d = page->GetDict();
  d->SetAtName("Type", "Page");
  d->SetAtReference("Parent", &table, 3);
  // The arguments pair up by axis, 0 to 612 and then 0 to 792, while the written array lists the
  // corners: 0 0 612 792.
  d->SetAtRect("MediaBox", pdf_rect(0, 612, 0, 792));
  EXPECT_EQ(Write(page.get()), "<</Type/Page/Parent 3 0 R /MediaBox[ 0 0 612 792]>>");
  EXPECT_EQ(Diagnostic(page.get()), "<</Type /Page/Parent 3 0 R/MediaBox[ 0 0 612 792]>>");
}

TEST(PdfSerial, IndirectObjectsHeldInPlace) {
  pdf_indirect_objects table;
  pdf_dictionary* target = new pdf_dictionary;
  uint32_t num = table.AddIndirectObject(target);
  ASSERT_EQ(num, 1u);
  obj_ptr array(new pdf_array);
  // The array gets the object itself, not a reference. Because the object has a number in the
  // table, it must still be written as 1 0 R and not expanded.
  array->GetArray()->Add(target);
  array->GetArray()->AddInteger(2);
  obj_ptr dict(new pdf_dictionary);
  dict->GetDict()->SetAt("T", target);
  target->m_pContainer = nullptr;  // held in place: the target stays top-level
  dict->GetDict()->SetAtInteger("N", 2);
  EXPECT_EQ(Write(array.get()), "[ 1 0 R 2]");
  EXPECT_EQ(Write(dict.get()), "<</T 1 0 R /N 2>>");
  EXPECT_EQ(Diagnostic(array.get()), "[ 1 0 R 2]");
  EXPECT_EQ(Diagnostic(dict.get()), "<</T 1 0 R /N 2>>");
  obj_ptr ref_dict(new pdf_dictionary);
  ref_dict->GetDict()->SetAtReference("R", &table, 1);
  EXPECT_EQ(Write(ref_dict.get()), "<</R 1 0 R >>");
  EXPECT_EQ(Diagnostic(ref_dict.get()), "<</R 1 0 R>>");
}

// References are written with the generation of the object they point to.
TEST(PdfSerial, ReferencesKeepTheirGeneration) {
  pdf_indirect_objects table;
  const char body[] = "7 3 obj <</Kids [8 0 R]>> endobj";
  // The number and generation come from the "7 3 obj" header in the text. The size leaves out the
  // terminating zero of the literal.
  pdf_object* seven = table.ImportIndirectObject((const unsigned char*)body, sizeof(body) - 1);
  ASSERT_TRUE(seven);
  EXPECT_EQ(table.GetObjectGenNum(7), 3u);
  obj_ptr holder(Parse("<</P 7 3 R /Q 8 0 R>>", &table));
  EXPECT_EQ(Write(holder.get()), "<</P 7 3 R /Q 8 0 R >>");
  obj_ptr in_place(new pdf_array);
  in_place->GetArray()->Add(seven);
  vx_bytetext_buf buf;
  // Here the array holds object 7 itself and the table is handed to the serializer; the generation
  // must come out as 3, as it does for a parsed reference.
  PDF_SerializeObject(buf, in_place.get(), PDF_SERIAL_STYLE_DEFAULT, &table);
  EXPECT_EQ(Str(buf), "[ 7 3 R]");
  // Object 8 was parsed as 8 0 R inside object 7. Changing the table afterwards changes the output
  // to 8 65535 R, so the generation is looked up at write time.
  table.SetObjectGenNum(8, 65535);
  EXPECT_EQ(Write(seven), "<</Kids[ 8 65535 R ]>>");
}

TEST(PdfSerial, Streams) {
  unsigned char* data = (unsigned char*)VX_AllocMemory(3);
  memcpy(data, "a\0b", 3);
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtInteger("Length", 99);  // not recomputed by this writer
  obj_ptr stream(new pdf_stream(data, 3, dict));
  // The explicit length of 36 is needed because of the zero byte in the data: 14 for the
  // dictionary, 6 for the keyword, 2 for the line end, 3 data bytes, 2 and 9.
  EXPECT_EQ(Write(stream.get()), std::string("<</Length 99>>stream\r\na\0b\r\nendstream", 36));
  EXPECT_EQ(Diagnostic(stream.get()), "");
  obj_ptr reparsed(Parse(Write(stream.get())));
  ASSERT_TRUE(reparsed && reparsed->GetType() == PDFOBJ_STREAM);
  // The stated length of 99 runs past the data, so the parser has to go by the endstream keyword:
  // 3 data bytes plus CR LF make 5.
  EXPECT_EQ(reparsed->GetDict()->GetInteger("Length"),
            5);  // the line end before the keyword counts
}

TEST(PdfSerial, HexHelpersAndMatrix) {
  EXPECT_EQ(Str(GetHexString(vx_string("\x0A\xFF", 2))), "<0AFF>");
  EXPECT_EQ(Str(PDF_GetHexString(vx_string())), "<>");
  vx_bytetext_buf buf;
  buf << vx_matrix();
  // In a matrix a one is written with six decimals and a zero as a bare 0.
  EXPECT_EQ(Str(buf), "1.000000 0 0 1.000000 0 0");
}

namespace {

// `levels` arrays (or dictionaries under /K) around the number 7.
pdf_object* Nest(int levels, bool dicts) {
  // The number does not count as a level, so Nest(0, ...) returns it bare. Each round hands the
  // previous object to a new container, and the caller owns the outermost one.
  pdf_object* inner = new pdf_number(7);
  for (int i = 0; i < levels; i++) {
    if (dicts) {
      pdf_dictionary* d = new pdf_dictionary;
      d->SetAt("K", inner);
      inner = d;
    } else {
      pdf_array* a = new pdf_array;
      a->Add(inner);
      inner = a;
    }
  }
  return inner;
}

}  // namespace

// One depth rule for every writer: past it the write fails and the buffer
// (or the target file) is left as it was; nothing is cut to null. At the
// limit the whole object is written.
TEST(PdfSerial, DepthLimitFailsEveryWriter) {
  struct Case {
    int levels;
    bool dicts;
    bool writes;
  } cases[] = {
      {PDF_MAX_WRITE_DEPTH, false, true},
      {PDF_MAX_WRITE_DEPTH, true, true},
      {PDF_MAX_WRITE_DEPTH + 1, false, false},
      {PDF_MAX_WRITE_DEPTH + 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << (c.dicts ? " dictionaries" : " arrays"));
    obj_ptr obj(Nest(c.levels, c.dicts));
    for (const pdf_serial_style* style :
         {&PDF_SERIAL_STYLE_DEFAULT, &PDF_SERIAL_STYLE_DIAGNOSTIC}) {
      vx_bytetext_buf buf;
      // Text already in the buffer shows whether a failed write rolls back to where it started
      // instead of emptying the buffer.
      buf << "kept";
      EXPECT_EQ(PDF_SerializeObject(buf, obj.get(), *style) != 0, c.writes);
      const std::string out = Str(buf);
      if (c.writes) {
        EXPECT_NE(out.find(" 7"), std::string::npos);
        EXPECT_EQ(out.find("null"), std::string::npos);
      } else {
        EXPECT_EQ(out, "kept");
      }
    }
    EXPECT_EQ(Diagnostic(obj.get()).empty(), !c.writes);

    // FDF: the root holds the nest one level down, so the limit is one less.
    std::unique_ptr<pdf_fdf_document> fdf(pdf_fdf_document::CreateNewDoc());
    // The root dictionary is itself one level, so c.levels - 1 below it gives c.levels in total.
    fdf->GetRoot()->SetAt("Deep", Nest(c.levels - 1, c.dicts));
    vx_bytetext_buf fdf_buf;
    fdf_buf << "kept";
    EXPECT_EQ(fdf->WriteBuf(fdf_buf) != 0, c.writes);
    if (!c.writes) {
      EXPECT_EQ(Str(fdf_buf), "kept");
    }

    // The file writer: an indirect object holding the nest directly.
    pdfopen::context_scope ctx;
    pdf_document doc;
    doc.CreateNewDoc();
    doc.AddIndirectObject(Nest(c.levels, c.dicts));
    const std::string path = vxtest::ScratchDir() + "/serial-deep.pdf";
    ASSERT_TRUE(vxtest::WriteFile(path, "previous contents"));
    {
      // The inner scope ends the creator before the file is read back.
      pdf_creator creator(&doc);
      EXPECT_EQ(creator.Create(path.c_str(), 0) != 0, c.writes);
    }
    std::string saved;
    ASSERT_TRUE(vxtest::ReadFile(path, &saved));
    if (c.writes) {
      EXPECT_EQ(saved.substr(0, 5), "%PDF-");
    } else {
      EXPECT_EQ(saved, "previous contents");
    }
  }
}

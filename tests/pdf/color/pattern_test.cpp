// Patterns, the mesh bit reader, mesh vertices and mesh boxes.
#include "pdf/pdf_pattern.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_function.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_memory.h"

namespace {

using pdfopen::BuildPdf;
using pdfopen::opened;
using pdftest::Parse;

// Builds a stream object from dictionary text and raw bytes. The parse result is cast unchecked,
// so dict_text must be a dictionary. The stream is built on the buffer and the dictionary, neither
// is freed here, and the caller owns the result, usually through Keep.
pdf_stream* MakeStream(const std::string& dict_text, const std::string& data,
                       pdf_indirect_objects* table = nullptr) {
  pdf_dictionary* dict = static_cast<pdf_dictionary*>(Parse(dict_text, table));
  // Empty data still asks for one byte, so the stream has a real buffer; the stated size stays 0.
  unsigned char* buf = (unsigned char*)VX_AllocMemory(data.size() ? data.size() : 1);
  memcpy(buf, data.data(), data.size());
  return new pdf_stream(buf, (uint32_t)data.size(), dict);
}

// Members are destroyed in reverse order: the kept objects go first, then the document, and the
// context scope last, so it outlasts both. Keep the declarations in this order.
class PatternTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_File.reset(new opened(
        BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>"})
            .data));
    ASSERT_NE(m_File->doc(), nullptr);
  }
  // Takes ownership and hands the same pointer back, so a call can wrap a Parse. Keep an object
  // once only, or it is destroyed twice; a stream added to an array is reached through the array
  // and is not kept itself.
  pdf_object* Keep(pdf_object* obj) {
    m_Objects.emplace_back(obj);
    return obj;
  }
  pdf_document* doc() const { return m_File->doc(); }

  pdfopen::context_scope m_Context;
  std::unique_ptr<opened> m_File;
  std::vector<std::unique_ptr<pdf_object, pdftest::destroyer>> m_Objects;
};

TEST(BitStreamTest, Reads) {
  const uint8_t data[3] = {0xA5, 0x0F, 0xFF};
  pdf_bitstream bits;
  bits.Init(data, 3);
  EXPECT_EQ(bits.GetBits(4), 0xAu);
  // Bits come highest first and cross bytes: after the 4 bits of 0xA, the low half of 0xA5 and the
  // high half of 0x0F give 0x50. That leaves position 12, which ByteAlign rounds up to 16.
  EXPECT_EQ(bits.GetBits(8), 0x50u);
  bits.ByteAlign();
  EXPECT_EQ(bits.GetPos(), 16u);
  EXPECT_EQ(bits.GetBits(9), 0u);  // past the end: nothing, no move
  EXPECT_EQ(bits.GetPos(), 16u);
  EXPECT_EQ(bits.GetBits(8), 0xFFu);
  EXPECT_TRUE(bits.IsEOF());
  bits.Init(data, 3);
  // 33 bits are more than the 24 held, so the read gives 0 and stays at the start; the next read
  // still gets all three bytes.
  EXPECT_EQ(bits.GetBits(33), 0u);
  EXPECT_EQ(bits.GetBits(24), 0xA50FFFu);
}

TEST_F(PatternTest, TilingPattern) {
  pdf_stream* stream =
      MakeStream("<< /PatternType 1 /PaintType 1 /XStep -20 /YStep 5 /Matrix [2 0 0 2 0 0] >>",
                 "0 0 m 10 10 l S 0 0 5 5 re f");
  Keep(stream);
  pdf_pattern* pattern = doc()->LoadPattern(stream, FALSE);
  ASSERT_NE(pattern, nullptr);
  // The document keeps one pattern for each object, so a second request returns the same pointer.
  EXPECT_EQ(doc()->LoadPattern(stream, FALSE), pattern);
  ASSERT_EQ(pattern->m_PatternType, PDFPATTERN_TILING);
  pdf_tiling_pattern* tiling = static_cast<pdf_tiling_pattern*>(pattern);
  EXPECT_EQ(tiling->m_Pattern2Form.a, 2);
  EXPECT_EQ(tiling->m_bColored, 1);
  ASSERT_EQ(tiling->Load(), 1);
  // A negative step is stored by its size: -20 becomes 20. The missing BBox leaves a box of zero
  // width, and Load still succeeds.
  EXPECT_EQ(tiling->m_XStep, 20);
  EXPECT_EQ(tiling->m_YStep, 5);
  EXPECT_EQ(tiling->m_BBox.Width(), 0);
  ASSERT_NE(tiling->m_pForm, nullptr);
  EXPECT_EQ(tiling->m_pForm->CountObjects(), 2);
  // A dictionary is no pattern cell.
  pdf_object* dict = Keep(Parse("<< /PatternType 1 /PaintType 2 >>"));
  // The pattern is created from the dictionary's PatternType, but Load fails because there is no
  // content to parse. A plain number does not even give a pattern.
  pdf_tiling_pattern* no_cell = static_cast<pdf_tiling_pattern*>(doc()->LoadPattern(dict, FALSE));
  ASSERT_NE(no_cell, nullptr);
  EXPECT_EQ(no_cell->Load(), 0);
  EXPECT_EQ(doc()->LoadPattern(Keep(Parse("5")), FALSE), nullptr);
}

TEST_F(PatternTest, ShadingPatterns) {
  const std::string f = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
  // Expected results for each shading. Functions are counted before the load is judged, so a
  // failed load can report one or two; the type stays 0 on failure. More than four functions are
  // cut to 4, and [5 f] counts 2 and loads, since one usable function is enough.
  const struct {
    std::string shading;
    int loaded;
    int funcs;
    int type;
  } cases[] = {
      {"<< /ShadingType 2 /ColorSpace /DeviceGray /Function [" + f + f + f + f + f + f + "] >>", 1,
       4, 2},
      {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Function " + f + " >>", 1, 1, 3},
      {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Function [5 " + f + "] >>", 1, 2, 2},
      {"<< /ShadingType 2 /Function " + f + " >>", 0, 1, 0},
      // No function that loads: unusable (it was painted black).
      {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Function 5 >>", 0, 1, 0},
      {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Function [5 6] >>", 0, 2, 0},
      {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Function 99 0 R >>", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shading);
    pdf_object* pattern_dict = Keep(Parse("<< /PatternType 2 /Shading " + c.shading + " >>"));
    pdf_pattern* pattern = doc()->LoadPattern(pattern_dict, FALSE);
    ASSERT_NE(pattern, nullptr);
    ASSERT_EQ(pattern->m_PatternType, PDFPATTERN_SHADING);
    pdf_shading_pattern* shading = static_cast<pdf_shading_pattern*>(pattern);
    EXPECT_EQ(shading->Load(), c.loaded);
    EXPECT_EQ(shading->m_nFuncs, c.funcs);
    EXPECT_EQ(shading->m_ShadingType, c.type);
    if (c.loaded) {
      // A reload starts afresh: the function count must match the first load, not add to it.
      EXPECT_EQ(shading->Reload(), 1);
      EXPECT_EQ(shading->m_nFuncs, c.funcs);
    }
  }
  // The sh operator's shading is the object itself.
  pdf_object* sh = Keep(Parse("<< /ShadingType 1 /ColorSpace /DeviceCMYK >>"));
  // TRUE says that the object is the shading, with no pattern dictionary around it, so
  // m_pPatternObj stays null. With no Function entry at all this one loads, unlike an entry that
  // yields no usable function.
  pdf_shading_pattern* direct = static_cast<pdf_shading_pattern*>(doc()->LoadPattern(sh, TRUE));
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->m_pPatternObj, nullptr);
  ASSERT_EQ(direct->Load(), 1);
  EXPECT_EQ(direct->m_pCS, pdf_colorspace::GetStockCS(PDFCS_DEVICECMYK));
}

// Appends byte by byte, so zeros in the data are kept where a C string would end.
std::string Bytes(const std::vector<int>& v) {
  std::string s;
  for (int b : v) s += (char)b;
  return s;
}

TEST_F(PatternTest, MeshVerticesAndBoxes) {
  pdf_colorspace* gray = pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY);
  pdf_function* no_funcs[1] = {nullptr};
  // Free-form mesh: 8-bit flag, 16-bit coordinates, one 8-bit component.
  std::string data = Bytes({0, 0, 0, 0xFF, 0xFF, 0xFF, 1, 0x80, 0x00, 0x40, 0x00, 0x00});
  pdf_stream* stream = MakeStream(
      "<< /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 100 0 200 0 1] >>",
      data);
  Keep(stream);
  pdf_mesh_stream mesh;
  // Each vertex takes 1 + 2 + 2 + 1 = 6 bytes, so the data holds two. With a function count of 0
  // the component is the gray value itself.
  ASSERT_EQ(mesh.Load(stream, no_funcs, 0, gray), 1);
  pdf_mesh_vertex v;
  EXPECT_EQ(mesh.GetVertex(v, nullptr), 0);
  EXPECT_FLOAT_EQ(v.x, 0);
  EXPECT_FLOAT_EQ(v.y, 200);
  EXPECT_FLOAT_EQ(v.r, 1);
  vx_matrix twice(2, 0, 0, 2, 0, 0);
  // 0x8000 of 0xFFFF over 0..100 is about 50, and 0x4000 over 0..200 is about 50 too; the matrix
  // doubles both. The return value is the flag, here 1.
  EXPECT_EQ(mesh.GetVertex(v, &twice), 1);
  EXPECT_NEAR(v.x, 100.0f, 0.01f);
  EXPECT_NEAR(v.y, 100.0f, 0.01f);
  EXPECT_TRUE(mesh.m_BitStream.IsEOF());
  // The box is read from the stream anew, although mesh has reached its end. The points (0, 200)
  // and (50, 50) give its sides, with top the larger y.
  pdf_rect box = PDF_GetShadingBBox(stream, 4, nullptr, no_funcs, 0, gray);
  EXPECT_NEAR(box.left, 0, 1e-3);
  EXPECT_NEAR(box.right, 50, 0.01);
  EXPECT_NEAR(box.top, 200, 1e-3);
  EXPECT_NEAR(box.bottom, 50, 0.01);

  // Refused meshes: a Decode of the wrong length, nine components, no bits.
  const struct {
    std::string dict;
    std::string cs;
  } bad[] = {
      {"<< /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0] >>",
       "/DeviceGray"},
      {"<< /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1 0 1 0 1 0 "
       "1 0 1 0 1 0 1 0 1 0 1] >>",
       "nine"},
      {"<< /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>", "/DeviceGray"},
      {"<< /BitsPerCoordinate 40 /BitsPerComponent 8 /Decode [0 1 0 1 0 1] >>", "/DeviceGray"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.dict);
    // 64 bytes are plenty for a vertex, so a refusal comes from the dictionary and not from short
    // data.
    pdf_stream* s = MakeStream(c.dict, std::string(64, '\x11'));
    Keep(s);
    pdf_object* cs_obj = nullptr;
    // "nine" is a marker for this loop, not a colour space name.
    if (c.cs == "nine") {
      // Nine colorants with a calculator tint transform.
      pdf_array* array =
          static_cast<pdf_array*>(Parse("[/DeviceN [/a /b /c /d /e /f /g /h /i] /DeviceRGB]"));
      // The calculator gets nine inputs and pops six, which leaves the three that DeviceRGB needs.
      // It is added as an object because it carries stream data.
      array->Add(
          MakeStream("<< /FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] "
                     "/Range [0 1 0 1 0 1] >>",
                     "{ pop pop pop pop pop pop }"));
      cs_obj = array;
    } else {
      cs_obj = Parse(c.cs);
    }
    pdf_colorspace* cs = doc()->LoadColorSpace(Keep(cs_obj));
    ASSERT_NE(cs, nullptr);
    pdf_mesh_stream m;
    EXPECT_EQ(m.Load(s, no_funcs, 0, cs), 0);
    pdf_rect empty = PDF_GetShadingBBox(s, 4, nullptr, no_funcs, 0, cs);
    EXPECT_EQ(empty.left, 0);
    EXPECT_EQ(empty.right, 0);
    EXPECT_EQ(empty.top, 0);
  }
  // Other types have no layout.
  EXPECT_EQ(PDF_GetShadingBBox(stream, 9, nullptr, no_funcs, 0, gray).right, 0);
}

TEST_F(PatternTest, PatchMeshBoxesCountPoints) {
  pdf_colorspace* gray = pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY);
  pdf_function* no_funcs[1] = {nullptr};
  // Coons patches, 8-bit everything: record 1 with flag 0 (12 points at 10,
  // 4 colours), record 2 with flag 1 (8 points at 200, 2 colours).
  std::string data = Bytes({0});
  for (int i = 0; i < 12; i++) data += Bytes({10, 10});
  data += Bytes({0, 0, 0, 0});
  data += Bytes({1});
  for (int i = 0; i < 8; i++) data += Bytes({200, 250});
  data += Bytes({0, 0});
  const char* dict =
      "<< /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1] >>";
  pdf_stream* coons = MakeStream(dict, data);
  Keep(coons);
  // Decode maps 0..255 onto itself, so coordinates equal their bytes. The first record is 1 + 24 +
  // 4 = 29 bytes; a wrong length would take flags or colours for points and move the box.
  pdf_rect box = PDF_GetShadingBBox(coons, 6, nullptr, no_funcs, 0, gray);
  EXPECT_FLOAT_EQ(box.left, 10);
  EXPECT_FLOAT_EQ(box.right, 200);
  EXPECT_FLOAT_EQ(box.top, 250);
  // Read as a tensor mesh the first record takes 16 points, the colour
  // bytes (zeros) among them.
  pdf_rect tensor = PDF_GetShadingBBox(coons, 7, nullptr, no_funcs, 0, gray);
  EXPECT_FLOAT_EQ(tensor.left, 0);
}

TEST_F(PatternTest, MeshColoursThroughFunctions) {
  // Two colorants, (a, b) shown as (b, a, 0).
  pdf_array* array = static_cast<pdf_array*>(Parse("[/DeviceN [/A /B] /DeviceRGB]"));
  array->Add(
      MakeStream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{ exch 0 }"));
  pdf_colorspace* cs = doc()->LoadColorSpace(Keep(array));
  ASSERT_NE(cs, nullptr);
  std::unique_ptr<pdf_function> up(
      pdf_function::Load(Keep(Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"))));
  std::unique_ptr<pdf_function> down(
      pdf_function::Load(Keep(Parse("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"))));
  ASSERT_TRUE(up && down);
  // The array only borrows the functions; up and down own them and must outlive the mesh's use of
  // them.
  pdf_function* funcs[2] = {up.get(), down.get()};
  pdf_stream* stream = MakeStream(
      "<< /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>",
      Bytes({0, 0, 0, 51}));
  Keep(stream);
  pdf_mesh_stream mesh;
  ASSERT_EQ(mesh.Load(stream, funcs, 2, cs), 1);
  // With functions the mesh stores one parameter for each vertex, not the two colorants. The byte
  // 51 of 255 gives t = 0.2.
  EXPECT_EQ(mesh.m_nComps, 1);
  pdf_mesh_vertex v;
  mesh.GetVertex(v, nullptr);
  // t = 0.2: outputs (0.2, 0.8) in function order, shown as (0.8, 0.2, 0).
  EXPECT_NEAR(v.r, 0.8f, 1e-5);
  EXPECT_NEAR(v.g, 0.2f, 1e-5);
  EXPECT_NEAR(v.b, 0, 1e-5);
}

}  // namespace

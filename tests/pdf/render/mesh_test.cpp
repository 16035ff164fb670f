// Mesh shading rasterisers: the scanline triangle filler, the free-form and
// lattice triangle meshes, and the Coons / tensor patch subdivision.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../src/pdf/render/pdf_render_shading.h"
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

using pdftest::Parse;

// Painted pixels in these tests are opaque, so their top byte is FF. This value has 12 there, so a
// pixel still equal to it was not written, which a black or zero background could not show.
const uint32_t kUntouched = 0x12345678;

// Uses EXPECT rather than ASSERT because a gtest ASSERT can only return from a void function, so a
// failed Create is reported and the helper carries on.
std::unique_ptr<vx_dib> Bitmap(int width, int height) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(width, height, VX_DIB_Argb));
  dib->Clear(kUntouched);
  return dib;
}

TEST(ScanlineIntersectTest, Edges) {
  const struct {
    int y;
    float x1, y1, x2, y2;
    int found;
    float x;
  } cases[] = {
      {5, 0, 0, 10, 10, 1, 5},   {5, 10, 10, 0, 0, 1, 5},  {0, 0, 0, 10, 10, 1, 0},
      {10, 0, 0, 10, 10, 1, 10}, {11, 0, 0, 10, 10, 0, 0}, {-1, 0, 0, 10, 10, 0, 0},
      {3, 0, 3, 10, 3, 0, 0},    {2, 4, 0, 8, 8, 1, 5},    {1, 0, 0.5f, 4, 1.5f, 1, 2},
  };
  // The rows of both end points count as hits, whichever way the edge runs: rows 0 and 10 meet the
  // edge (0,0)-(10,10), rows -1 and 11 do not. A horizontal edge is never a hit, even on its own
  // row. Worked slope: the edge (4,0)-(8,8) at row 2 gives 4 + 2 * 4 / 8 = 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.y << " edge " << c.x1 << "," << c.y1 << " - "
                                    << c.x2 << "," << c.y2);
    // A sentinel that no case expects as a crossing. It shows that the function leaves x alone
    // when it reports no hit.
    float x = -99;
    EXPECT_EQ(PDF_GetScanlineIntersect(c.y, c.x1, c.y1, c.x2, c.y2, x), c.found);
    if (c.found) {
      EXPECT_FLOAT_EQ(x, c.x);
    } else {
      EXPECT_EQ(x, -99);
    }
  }
}

// Red channel of each pixel of a row, or -1 where the row was left.
TEST(GouraudTriangleTest, RowsAndColours) {
  // Vertices are x, y, red, green, blue. Row 8 of the first triangle runs from x = 0 to 8 and red
  // rises by 1/8 per pixel, with the step taken before the write: pixel 0 holds 255/8 = 32 and
  // pixel 7 holds 255. The right end is exclusive but rounds up: row 4 of "beside three" ends at 4
  // * 8 / 5 = 6.4, so pixels 0 to 6 are painted. In "clipped left" pixel 0 is the fifth step, 5/8
  // * 255 = 159.
  const struct {
    const char* name;
    pdf_mesh_vertex tri[3];
    int y;
    std::vector<int> red;  // x = 0, 1, ...
  } cases[] = {
      // Right triangle, red 0 on the left edge up to 1 at (8, 8).
      {"row 8",
       {{0, 0, 0, 0, 0}, {8, 8, 1, 0, 0}, {0, 8, 0, 0, 0}},
       8,
       {32, 64, 96, 128, 159, 191, 223, 255, -1, -1}},
      {"row 4",
       {{0, 0, 0, 0, 0}, {8, 8, 1, 0, 0}, {0, 8, 0, 0, 0}},
       4,
       {32, 64, 96, 128, -1, -1, -1, -1, -1, -1}},
      // Row 0 meets the apex only: both intersections at x = 0, no span.
      {"apex row",
       {{0, 0, 0, 0, 0}, {8, 8, 1, 0, 0}, {0, 8, 0, 0, 0}},
       0,
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"below",
       {{0, 0, 0, 0, 0}, {8, 8, 1, 0, 0}, {0, 8, 0, 0, 0}},
       9,
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      // A row through the middle vertex meets three edges and is left.
      {"three",
       {{0, 0, 1, 0, 0}, {8, 5, 1, 0, 0}, {0, 9, 1, 0, 0}},
       5,
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"beside three",
       {{0, 0, 1, 0, 0}, {8, 5, 1, 0, 0}, {0, 9, 1, 0, 0}},
       4,
       {255, 255, 255, 255, 255, 255, 255, -1, -1, -1}},
      // Started left of the bitmap: the colour steps on from the start.
      {"clipped left",
       {{-4, 0, 0, 0, 0}, {4, 8, 1, 0, 0}, {-4, 8, 0, 0, 0}},
       8,
       {159, 191, 223, 255, -1, -1, -1, -1, -1, -1}},
      // Ends past the right side: the last pixels fall off.
      {"clipped right",
       {{6, 0, 0, 0, 0}, {14, 8, 1, 0, 0}, {6, 8, 0, 0, 0}},
       8,
       {-1, -1, -1, -1, -1, -1, 32, 64, 96, 128}},
      // Flat triangle: nothing.
      {"flat",
       {{0, 3, 1, 0, 0}, {8, 3, 1, 0, 0}, {4, 3, 1, 0, 0}},
       3,
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dib = Bitmap(10, 10);
    // A row is filled when exactly two edges meet it. Row 8 of the first triangle qualifies
    // because its horizontal bottom edge reports no intersection, leaving x = 0 and x = 8.
    PDF_DrawGouraudTriangle(dib.get(), 255, c.tri);
    for (int x = 0; x < 10; x++) {
      SCOPED_TRACE(x);
      uint32_t p = dib->GetPixel(x, c.y);
      if (c.red[x] < 0) {
        EXPECT_EQ(p, kUntouched);
      } else {
        // The whole pixel is compared, so the alpha must be FF and the green and blue must stay
        // zero along the span.
        EXPECT_EQ(p, 0xFF000000u | (uint32_t)c.red[x] << 16);
      }
    }
  }
}

TEST(GouraudTriangleTest, CoordinatesThatAreNotFiniteOrHuge) {
  const pdf_mesh_vertex cases[][3] = {
      {{0, 0, 1, 0, 0}, {NAN, 8, 1, 0, 0}, {0, 8, 1, 0, 0}},
      {{0, -INFINITY, 1, 0, 0}, {8, 8, 1, 0, 0}, {0, 8, 1, 0, 0}},
      {{-1e30f, -1e30f, 1, 0, 0}, {1e30f, 0, 1, 0, 0}, {-1e30f, 1e30f, 1, 0, 0}},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    SCOPED_TRACE(i);
    auto dib = Bitmap(4, 4);
    PDF_DrawGouraudTriangle(dib.get(), 255, cases[i]);
    // The first two cases hold a NaN or an infinity and must leave the pixel. The third is finite
    // but reaches 1e30, far beyond int, so its span has to be cut to the bitmap before it can
    // serve as pixel indices.
    if (i < 2) {
      EXPECT_EQ(dib->GetPixel(1, 6 / 2), kUntouched);
    } else {
      // The huge triangle covers the whole bitmap.
      EXPECT_EQ(dib->GetPixel(1, 1) & 0xFFFF0000u, 0xFFFF0000u);
    }
  }
}

// Supplies a one-page document, an RGB colour space loaded from it and storage for the parsed
// objects. Members are destroyed in reverse order: the objects go first, then the document, and
// the context scope last.
class MeshRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_File.reset(new pdfopen::opened(pdfopen::BuildPdf(pdfopen::SimpleDocBodies(1)).data));
    ASSERT_NE(m_File->doc(), nullptr);
    pdf_object* name = Parse("/DeviceRGB");
    m_Objects.emplace_back(name);
    m_pRGB = pdf_colorspace::Load(m_File->doc(), name);
    ASSERT_NE(m_pRGB, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT in SetUp failed, so the colour space may still be null.
    // Releasing it here, before the members are destroyed, means the document it was loaded from
    // is still open.
    if (m_pRGB) m_pRGB->ReleaseCS();
  }
  // Builds a stream from dictionary text and raw bytes. The text has to describe a dictionary,
  // since the cast does not check. The fixture owns the result, so callers must not delete the
  // pointer, and it stays valid until the fixture is destroyed.
  pdf_stream* Stream(const std::string& dict_text, const std::vector<uint8_t>& data) {
    pdf_dictionary* dict = static_cast<pdf_dictionary*>(Parse(dict_text));
    // Asks for at least one byte, so empty data never turns into a zero-sized allocation.
    unsigned char* buf = (unsigned char*)VX_AllocMemory(data.size() ? data.size() : 1);
    if (!data.empty()) memcpy(buf, data.data(), data.size());
    pdf_stream* stream = new pdf_stream(buf, (uint32_t)data.size(), dict);
    m_Objects.emplace_back(stream);
    return stream;
  }

  pdfopen::context_scope m_Context;
  std::unique_ptr<pdfopen::opened> m_File;
  std::vector<std::unique_ptr<pdf_object, pdftest::destroyer>> m_Objects;
  pdf_colorspace* m_pRGB = nullptr;
};

// The Decode array maps a coordinate byte to the same number, so byte 20 means x = 20 and test
// data can be read as pixels, while a colour byte of 255 becomes 1. BitsPerFlag is left to the
// callers because lattice meshes store no flags.
const char kEightBit[] =
    "/BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 255 0 255 0 1 0 1 0 1]";

TEST_F(MeshRasterTest, FreeFormFlagsChooseTheTriangle) {
  // (0,0) (20,0) (0,20) flag 0, then (20,20) flag 1 -> (b, c, v), then
  // (40,0) flag 2 -> (a, c, v) = (20,0) (20,20) (40,0).
  std::vector<uint8_t> data = {0,   0, 0, 255, 0,  0,  0,   20, 0, 255, 0,  0, 0,   0, 20,
                               255, 0, 0, 1,   20, 20, 255, 0,  0, 2,   40, 0, 255, 0, 0};
  // Each vertex takes six bytes: flag, x, y, red, green, blue. The 30 bytes therefore hold five
  // vertices, three for the first triangle and one for each continuation.
  pdf_stream* stream =
      Stream(std::string("<< /ShadingType 4 /BitsPerFlag 8 ") + kEightBit + " >>", data);
  auto dib = Bitmap(50, 30);
  vx_matrix m;
  PDF_DrawFreeGouraudShading(dib.get(), &m, stream, nullptr, 0, m_pRGB, 255);
  // One point inside each triangle, then two outside. (15,15) lies past the first triangle's
  // slanted side x + y = 20, so only the flag 1 triangle can paint it. (30,4) is within the
  // third's side x + y = 40 and (35,15) is beyond it.
  const struct {
    int x, y;
    bool painted;
  } cases[] = {{3, 3, true}, {15, 15, true}, {30, 4, true}, {35, 15, false}, {12, 25, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(dib->GetPixel(c.x, c.y), c.painted ? 0xFFFF0000u : kUntouched);
  }
}

TEST_F(MeshRasterTest, LatticeRows) {
  // Rows of two vertices at y = 0, 10, 20: four triangles over 0..20.
  std::vector<uint8_t> rows = {0,  0,  255, 0, 0, 20, 0,  255, 0, 0, 0,  10, 255, 0, 0,
                               20, 10, 255, 0, 0, 0,  20, 255, 0, 0, 20, 20, 255, 0, 0};
  // A vertex is five bytes without a flag, so a row of two takes ten. Cut to 25 bytes, the data
  // holds two full rows and one spare vertex: the band y 0 to 10 is painted and the one below is
  // not. One vertex per row encloses no area. A row of 1 << 30 vertices would need about 5 GB, so
  // the count cannot be taken at its word against 30 bytes of data.
  const struct {
    const char* name;
    int per_row;
    size_t bytes;
    std::vector<std::pair<int, int>> painted, left;
  } cases[] = {
      {"three rows", 2, rows.size(), {{5, 2}, {15, 8}, {5, 15}, {15, 18}}, {{25, 5}, {5, 25}}},
      {"a row and a half", 2, 25, {{5, 2}, {15, 8}}, {{5, 15}, {15, 18}}},
      {"one vertex per row", 1, rows.size(), {}, {{5, 2}, {15, 18}}},
      {"more vertices than data", 1 << 30, rows.size(), {}, {{5, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data(rows.begin(), rows.begin() + c.bytes);
    pdf_stream* stream = Stream(
        "<< /ShadingType 5 /VerticesPerRow " + std::to_string(c.per_row) + " " + kEightBit + " >>",
        data);
    auto dib = Bitmap(30, 30);
    vx_matrix m;
    PDF_DrawLatticeGouraudShading(dib.get(), &m, stream, nullptr, 0, m_pRGB, 255);
    for (auto p : c.painted) EXPECT_EQ(dib->GetPixel(p.first, p.second), 0xFFFF0000u);
    for (auto p : c.left) EXPECT_EQ(dib->GetPixel(p.first, p.second), kUntouched);
  }
}

TEST_F(MeshRasterTest, BadStreamsPaintNothing) {
  pdf_object* dict = Parse("<< /ShadingType 4 >>");
  // This dictionary does not come from Stream(), so it has to be handed to the fixture's list here
  // to be freed.
  m_Objects.emplace_back(dict);
  const struct {
    const char* name;
    pdf_object* obj;
  } cases[] = {
      {"not a stream", dict},
      {"no Decode", Stream("<< /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 >>",
                           {0, 0, 0, 255, 0, 0})},
      {"bits out of range", Stream("<< /BitsPerCoordinate 40 /BitsPerComponent 8 /BitsPerFlag 8 "
                                   "/Decode [0 255 0 255 0 1 0 1 0 1] >>",
                                   {0, 0, 0, 255, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dib = Bitmap(4, 4);
    vx_matrix m;
    // In the first case this pointer really refers to a plain dictionary, so the painters have to
    // look at the object's type before treating it as a stream.
    pdf_stream* stream = (pdf_stream*)c.obj;
    // The three painters share one bitmap, so a pixel written by any of them fails the loop below.
    PDF_DrawFreeGouraudShading(dib.get(), &m, stream, nullptr, 0, m_pRGB, 255);
    PDF_DrawLatticeGouraudShading(dib.get(), &m, stream, nullptr, 0, m_pRGB, 255);
    PDF_DrawCoonPatchMeshes(0, dib.get(), &m, stream, nullptr, 0, m_pRGB, 255);
    for (int y = 0; y < 4; y++) {
      for (int x = 0; x < 4; x++) EXPECT_EQ(dib->GetPixel(x, y), kUntouched);
    }
  }
}

// One patch record: flag, points, colours (8-bit each).
void AppendPatch(std::vector<uint8_t>& out, int flag, const std::vector<int>& points,
                 const std::vector<std::vector<int>>& colors) {
  // Values are cut to a byte and must be 0 to 255. With flag 0 a Coons record is 1 + 24 + 12 = 37
  // bytes. A continued patch omits the four points and two colours it shares, leaving 1 + 16 + 6 =
  // 23.
  out.push_back((uint8_t)flag);
  for (int v : points) out.push_back((uint8_t)v);
  for (const auto& c : colors) {
    for (int v : c) out.push_back((uint8_t)v);
  }
}

// The square (10,10)-(50,50) with straight sides, in stream order.
const std::vector<int> kSquare = {10, 10, 10, 20, 10, 40, 10, 50, 20, 50, 40, 50,
                                  50, 50, 50, 40, 50, 20, 50, 10, 40, 10, 20, 10};

std::string PatchDict(int type) {
  return "<< /ShadingType " + std::to_string(type) + " /BitsPerFlag 8 " + kEightBit + " >>";
}

TEST_F(MeshRasterTest, UniformPatchIsOneColour) {
  std::vector<uint8_t> data;
  AppendPatch(data, 0, kSquare, {{0, 128, 255}, {0, 128, 255}, {0, 128, 255}, {0, 128, 255}});
  auto dib = Bitmap(60, 60);
  // Clearing to zero replaces the usual marker, so the loop can count a pixel with any coverage as
  // painted, partly covered edges included.
  dib->Clear(0);
  vx_matrix m;
  PDF_DrawCoonPatchMeshes(0, dib.get(), &m, Stream(PatchDict(6), data), nullptr, 0, m_pRGB, 255);
  int painted = 0;
  for (int y = 0; y < 60; y++) {
    for (int x = 0; x < 60; x++) {
      uint32_t p = dib->GetPixel(x, y);
      if (!p) continue;
      painted++;
      // Leaves touch each other: every covered pixel ends fully that colour.
      if (x > 10 && x < 49 && y > 10 && y < 49) {
        EXPECT_EQ(p, 0xFF0080FFu) << x << "," << y;
      }
      // Edge pixels may spill over by one, hence 9 to 50 for a square drawn from 10 to 50.
      EXPECT_TRUE(x >= 9 && x <= 50 && y >= 9 && y <= 50) << x << "," << y;
    }
  }
  EXPECT_GE(painted, 40 * 40);
}

TEST_F(MeshRasterTest, TensorPatchMatchesItsCoonsBoundary) {
  const std::vector<std::vector<int>> colors = {
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  std::vector<uint8_t> coons, tensor;
  AppendPatch(coons, 0, kSquare, colors);
  std::vector<int> points = kSquare;
  // Adds the four inner points that make a 16-point tensor patch. They are not those the Coons
  // formula gives for this square, where the first would be (20,20) rather than (25,25), so
  // identical pixels mean that the drawing follows the boundary alone.
  for (int v : {25, 25, 25, 35, 35, 35, 35, 25}) points.push_back(v);
  AppendPatch(tensor, 0, points, colors);
  auto a = Bitmap(60, 60), b = Bitmap(60, 60);
  vx_matrix m;
  PDF_DrawCoonPatchMeshes(0, a.get(), &m, Stream(PatchDict(6), coons), nullptr, 0, m_pRGB, 255);
  PDF_DrawCoonPatchMeshes(1, b.get(), &m, Stream(PatchDict(7), tensor), nullptr, 0, m_pRGB, 255);
  int differing = 0;
  for (int y = 0; y < 60; y++) {
    for (int x = 0; x < 60; x++) differing += a->GetPixel(x, y) != b->GetPixel(x, y);
  }
  EXPECT_EQ(differing, 0);
  // The corners keep their colours: S0 at point 0, S1 at point 3.
  uint32_t s0 = a->GetPixel(11, 11), s1 = a->GetPixel(11, 48);
  // The sampled pixels lie a little inside the corners, where the neighbouring corners' colours
  // already mix in slightly, so the limits allow for some drift from pure red and pure green.
  EXPECT_GT((s0 >> 16) & 0xFF, 210u);
  EXPECT_LT((s0 >> 8) & 0xFF, 40u);
  EXPECT_GT((s1 >> 8) & 0xFF, 210u);
  EXPECT_LT((s1 >> 16) & 0xFF, 40u);
}

// B has flag 1, so it takes A's points 3 to 6 as its first side and A's S1 and S2 as its first two
// colours. Dropping A for being off the bitmap before keeping those would give B a wrong side or
// wrong colours.
TEST_F(MeshRasterTest, ContinuedPatchTakesTheSharedCornersOfAnOffBitmapPatch) {
  const std::vector<int> green = {0, 255, 0}, blue = {0, 0, 255};
  std::vector<uint8_t> data;
  // A lies at x 150..200, off a 100-pixel bitmap; its S1 and S2 are green.
  AppendPatch(data, 0, {200, 10, 180, 10, 160, 10, 150, 10, 150, 20, 150, 40,
                        150, 50, 160, 50, 180, 50, 200, 50, 200, 40, 200, 20},
              {blue, green, green, blue});
  // B continues A's side 150,10 - 150,50 and reaches back to x = 20.
  AppendPatch(data, 1, {110, 50, 60, 50, 20, 50, 20, 40, 20, 20, 20, 10, 60, 10, 110, 10},
              {green, green});
  auto dib = Bitmap(100, 60);
  dib->Clear(0);
  vx_matrix m;
  PDF_DrawCoonPatchMeshes(0, dib.get(), &m, Stream(PatchDict(6), data), nullptr, 0, m_pRGB, 255);
  int painted = 0;
  for (int yy = 0; yy < 60; yy++) {
    for (int xx = 0; xx < 100; xx++) {
      uint32_t p = dib->GetPixel(xx, yy);
      if (!p) continue;
      painted++;
      // There is no upper limit on xx because B continues past the right edge of the bitmap. With
      // four green corners, the inside must be exactly green.
      if (xx > 21 && yy > 11 && yy < 48) {
        EXPECT_EQ(p, 0xFF00FF00u) << xx << "," << yy;
      }
    }
  }
  // The visible part of B is about 80 by 40 pixels. The bound is lower to leave room for the
  // edges.
  EXPECT_GT(painted, 70 * 38);
}

// Huge or wild coordinates: the subdivision stops at its depth limit and
// drops pieces off the bitmap, so it ends quickly whatever the input.
TEST_F(MeshRasterTest, SubdivisionOfHugePatchesEnds) {
  // The first four ranges are symmetric around zero and grow to lengths where float arithmetic has
  // little room left. The last is so small that the patch shrinks to practically a point at the
  // origin, away from the pixel tested.
  const struct {
    const char* decode;
    bool painted;
  } cases[] = {
      {"[-1000000 1000000 -1000000 1000000 0 1 0 1 0 1]", true},
      {"[-1000000000 1000000000 -1000000000 1000000000 0 1 0 1 0 1]", true},
      {"[-1000000000000000000000000000000 1000000000000000000000000000000 "
       "-1000000000000000000000000000000 1000000000000000000000000000000 0 1 0 1 0 1]",
       true},
      {"[-300000000000000000000000000000000000000 300000000000000000000000000000000000000 "
       "-300000000000000000000000000000000000000 300000000000000000000000000000000000000 0 1 0 1 0 "
       "1]",
       true},
      {"[0 0.000000000000000000000000000001 0 0.000000000000000000000000000001 0 1 0 1 0 1]",
       false}};
  // The outline of the full byte range. Halfway between bytes 0 and 255 decodes to 0 in the
  // symmetric ranges, which puts the patch's centre at the bitmap's origin.
  const std::vector<int> corners = {0,   0,   0,   100, 0,   200, 0,   255, 100, 255, 200, 255,
                                    255, 255, 255, 200, 255, 100, 255, 0,   200, 0,   100, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decode);
    std::vector<uint8_t> data;
    AppendPatch(data, 0, corners, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
    // No ShadingType is given, yet patches are expected to paint: the first argument of the draw
    // call, 0 here, selects Coons patches.
    pdf_stream* stream =
        Stream(std::string("<< /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode ") +
                   c.decode + " >>",
               data);
    auto dib = Bitmap(16, 16);
    vx_matrix m;
    PDF_DrawCoonPatchMeshes(0, dib.get(), &m, stream, nullptr, 0, m_pRGB, 255);
    // The bitmap lies in the middle of the patch.
    EXPECT_EQ(dib->GetPixel(8, 8) != kUntouched, c.painted);
  }
}

// Corner colours far outside a byte never become uniform, so only the
// depth limit ends the subdivision of a patch this large.
TEST(CoonPatchTest, DepthIsLimited) {
  vx_dib dib;
  ASSERT_TRUE(dib.Create(16, 16, VX_DIB_Argb));
  dib.Clear(0);
  vx_device device;
  ASSERT_TRUE(device.Attach(&dib));
  vx_path path;
  // An outline of four joined cubic curves needs one start point and three more per curve, 1 + 4 *
  // 3 = 13. The path is sized before the patch is drawn.
  path.SetPointCount(13);
  pdf_coon_patch patch = {};
  // The patch only borrows the path and the device, and the device draws into dib, so these locals
  // are declared in an order that keeps each one alive for as long as it is used.
  patch.path = &path;
  patch.device = &device;
  patch.alpha = 255;
  patch.width = 16;
  patch.height = 16;
  const int big = 1 << 30;
  const int colors[4][3] = {{0, 0, 0}, {big, 0, 0}, {big, big, 0}, {0, big, big}};
  memcpy(patch.colors, colors, sizeof(colors));
  // Larger than a 32-bit int can hold (about 2.1e9), so corner coordinates cannot simply be
  // converted to pixel positions.
  const float e = 4e9f;
  pdf_coon_bezier U0, U1, V0, V1;
  // U0 and U1 run left to right along y = -e and y = e, V0 and V1 run from -e to e in y along the
  // left and right sides. Their ends must meet at the corners: U0 starts where V0 starts and ends
  // where V1 starts. Control points at thirds keep the sides straight and evenly spaced.
  U0.FromPoints(-e, -e, -e / 3, -e, e / 3, -e, e, -e);
  U1.FromPoints(-e, e, -e / 3, e, e / 3, e, e, e);
  V0.FromPoints(-e, -e, -e, -e / 3, -e, e / 3, -e, e);
  V1.FromPoints(e, -e, e, -e / 3, e, e / 3, e, e);
  PDF_DrawCoonPatch(&patch, 1, 1, 0, 0, U0, U1, V0, V1);
  // The patch surrounds the bitmap, so its middle pixel must have changed from the cleared zero.
  // Returning from the call at all is the other half of the test.
  EXPECT_NE(dib.GetPixel(8, 8), 0u);
}

}  // namespace

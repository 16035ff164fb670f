// Masked, frozen and locked fields, sign permissions, selection, mark
// images, and the handle and tiling helpers they draw with.
#include <QImage>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../document/docmodel_fixture.h"
#include "framework/base/rf_draw.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

TEST(ReaderFieldSets, FrozenLockedAndMaskedFromJson) {
  struct {
    const char* json;
    const char* expected;  // the Get text; "" when the set is empty
  } cases[] = {
      {R"(["A", 3, "", "B"])", "[ \"A\", \"B\" ]\n"},
      {R"({"A": 1})", ""},
      {"", ""},
      {"[broken", ""},
      {"7", ""},
      {R"(["Z", "Z"])", "[ \"Z\" ]\n"},
  };
  for (const auto& c : cases) {
    CRF_Reader reader;
    reader.SetFrozenFields(QStringLiteral(R"(["old"])"));
    reader.SetFrozenFields(QString::fromUtf8(c.json));
    reader.SetExternalLockedFields(QString::fromUtf8(c.json));
    reader.SetMaskFields(QString::fromUtf8(c.json));
    QString frozen = reader.GetFrozenFields();
    // Hash order is free: compare as sets through the two-name case.
    if (QString::fromUtf8(c.expected).contains(QLatin1String("\"B\""))) {
      EXPECT_TRUE(frozen.contains(QLatin1String("\"A\"")) &&
                  frozen.contains(QLatin1String("\"B\"")))
          << c.json;
    } else {
      EXPECT_EQ(QString::fromUtf8(c.expected), frozen) << c.json;
    }
    EXPECT_EQ(frozen.isEmpty(), reader.GetExternalLockedFields().isEmpty()) << c.json;
    EXPECT_EQ(frozen.isEmpty(), reader.GetMaskFields().isEmpty()) << c.json;
    EXPECT_FALSE(reader.IsFieldFrozen(L"old")) << c.json;
  }
  CRF_Reader reader;
  reader.SetFrozenFields(QStringLiteral(R"(["A","B"])"));
  reader.SetExternalLockedFields(QStringLiteral(R"(["L"])"));
  reader.SetMaskFields(QStringLiteral(R"(["M"])"));
  EXPECT_TRUE(reader.IsFieldFrozen(L"A"));
  EXPECT_FALSE(reader.IsFieldFrozen(L"a"));
  EXPECT_FALSE(reader.IsFieldFrozen(L""));
  EXPECT_TRUE(reader.IsFieldExternalLocked(L"L"));
  EXPECT_EQ(1, reader.IsMaskField(vx_wstring(L"M")));
  EXPECT_EQ(0, reader.IsMaskField(vx_wstring(L"")));
  EXPECT_EQ(0, reader.IsMaskField(static_cast<pdf_form_field*>(nullptr)));
  reader.Reset();
  EXPECT_FALSE(reader.IsFieldFrozen(L"A"));
  EXPECT_FALSE(reader.IsFieldExternalLocked(L"L"));
  EXPECT_EQ(0, reader.IsMaskField(vx_wstring(L"M")));
}

TEST(ReaderFieldSets, MaskByFullNameDataSpecNameAndReview) {
  std::string path = docfix::WriteDoc(
      "marks_mask_form.pdf", {"4 0 R 5 0 R 6 0 R"},
      {"<< /T (Age) /FT /Tx /Subtype /Widget /Rect [0 0 10 10] /Tabrix << /DSName (DM.AGE) >> >>",
       "<< /T (Sig) /FT /Sig /Subtype /Widget /Rect [0 20 10 30] /Tabrix << /REVIEW << /T (Age) "
       ">> >> >>",
       "<< /T (Loop) /FT /Sig /Subtype /Widget /Rect [0 40 10 50] /Tabrix << /REVIEW << /T "
       "(Loop) >> >> >>"},
      "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R] >>");
  pdfopen::context_scope ctx;
  CRF_Reader reader;
  CRF_Document* doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(doc, nullptr);
  {
    pdf_interactive_form form(doc->GetPDFDocument());
    ASSERT_EQ(3, form.CountFields());
    pdf_form_field* age = form.GetField(0);
    pdf_form_field* sig = form.GetField(1);
    pdf_form_field* loop = form.GetField(2);
    struct {
      const char* mask;
      int age, sig, loop;
    } cases[] = {
        {R"(["Age"])", 1, 1, 0},     // by full name, and the review shows it
        {R"(["DM.AGE"])", 1, 1, 0},  // by DataSpec name
        {R"(["Sig"])", 0, 1, 0},    {R"(["Other"])", 0, 0, 0}, {"", 0, 0, 0},
        {R"(["Loop"])", 0, 0, 1},  // a review of itself ends
    };
    for (const auto& c : cases) {
      reader.SetMaskFields(QString::fromUtf8(c.mask));
      EXPECT_EQ(c.age, reader.IsMaskField(age)) << c.mask;
      EXPECT_EQ(c.sig, reader.IsMaskField(sig)) << c.mask;
      EXPECT_EQ(c.loop, reader.IsMaskField(loop)) << c.mask;
    }
  }
  CRF_Document::CloseDocument(&reader, doc);
}

TEST(ReaderSignPermission, Table) {
  const char* map = R"({"Sig1": ["CRA", "PI"], "Sig2": [], "Sig3": "PI", "Sig4": [1, ""]})";
  struct {
    const char* permissions;
    const char* roles;  // user_roles JSON
    const wchar_t* field;
    bool expected;
  } cases[] = {
      {map, R"(["DM","PI"])", L"Sig1", true},
      {map, R"(["cra"])", L"Sig1", false},
      {map, R"([])", L"Sig1", false},
      {map, R"([])", L"Other", true},              // absent from a valid map: unrestricted
      {map, R"([])", L"Sig2", true},               // empty array: unrestricted
      {map, R"(["PI"])", L"Sig3", false},          // not an array: denied
      {map, R"([])", L"Sig4", true},               // no usable roles: unrestricted
      {"{not json", R"(["PI"])", L"Sig1", false},  // unparsable: denied
      {"{not json", R"(["PI"])", L"Other", false},
      {R"(["Sig1"])", R"(["PI"])", L"Other", false},  // not an object: denied
      {"", R"([])", L"Sig1", true},                   // no permissions given
  };
  for (const auto& c : cases) {
    CRF_Reader reader;
    reader.SetUserInfo(QStringLiteral("{\"user_id\":\"u\",\"user_roles\":") +
                       QString::fromUtf8(c.roles) + QStringLiteral("}"));
    reader.SetFieldPermissions(QString::fromUtf8(c.permissions));
    EXPECT_EQ(c.expected, reader.HasSignPermission(c.field)) << c.permissions << " " << c.roles;
    EXPECT_EQ(QString::fromUtf8(c.permissions), reader.GetFieldPermissions());
  }
  // Valid text after a broken one lifts the denial.
  CRF_Reader reader;
  reader.SetFieldPermissions(QStringLiteral("{broken"));
  EXPECT_FALSE(reader.HasSignPermission(L"Other"));
  reader.SetFieldPermissions(QStringLiteral("{}"));
  EXPECT_TRUE(reader.HasSignPermission(L"Other"));
  reader.SetFieldPermissions(QStringLiteral("{broken"));
  reader.ClearFieldPermissions();
  EXPECT_TRUE(reader.HasSignPermission(L"Other"));
}

TEST(ReaderSelection, DuplicatesKeptOrderKept) {
  CRF_Reader reader;
  EXPECT_EQ(QString(), reader.GetSelectedFieldsJson());
  reader.SelectField(L"A");
  reader.SelectField(L"A");
  reader.SelectField(L"B");
  reader.UnselectField(L"A");
  EXPECT_EQ(1, reader.IsFieldSelected(L"A"));
  EXPECT_EQ(0, reader.IsFieldSelected(L"a"));
  EXPECT_EQ(QStringLiteral("[ \"A\", \"B\" ]\n"), reader.GetSelectedFieldsJson());
  reader.SetSelectedFieldsJson(QStringLiteral(R"(["X", "X", 1, ""])"));
  EXPECT_EQ(QStringLiteral("[ \"X\", \"X\" ]\n"), reader.GetSelectedFieldsJson());
  reader.SetSelectedFieldsJson(QStringLiteral(R"({"X": 1})"));
  EXPECT_EQ(QString(), reader.GetSelectedFieldsJson());
  reader.SelectField(L"Y");
  reader.UnselectAllFields();
  EXPECT_EQ(0, reader.IsFieldSelected(L"Y"));
}

QImage Filled(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

typedef void (CRF_Reader::*image_setter)(QImage&);

TEST(ReaderMarkImages, SizesTilingAndWatermarkAlpha) {
  struct {
    const char* what;
    image_setter set;
    vx_dib* (CRF_Reader::*get)() const;
    int w, h;
    int expected_w, expected_h;
  } cases[] = {
      {"mask 10x40 tiles 7 times", static_cast<image_setter>(&CRF_Reader::SetMaskImage),
       &CRF_Reader::GetMaskImage, 10, 40, 70, 280},
      {"mask 300x20 stays", static_cast<image_setter>(&CRF_Reader::SetMaskImage),
       &CRF_Reader::GetMaskImage, 300, 20, 300, 20},
      {"mask 128 square tiles 3 times", static_cast<image_setter>(&CRF_Reader::SetMaskImage),
       &CRF_Reader::GetMaskImage, 128, 128, 384, 384},
      {"not applicable 26x16", static_cast<image_setter>(&CRF_Reader::SetNAMark),
       &CRF_Reader::GetNAMark, 100, 100, 26, 16},
      {"void 40x16", static_cast<image_setter>(&CRF_Reader::SetVoidMark), &CRF_Reader::GetVoidMark,
       7, 9, 40, 16},
      {"frozen 18x18", static_cast<image_setter>(&CRF_Reader::SetFrozenMark),
       &CRF_Reader::GetFrozenMark, 5, 50, 18, 18},
      {"file void 384", static_cast<image_setter>(&CRF_Reader::SetFileVoidImage),
       &CRF_Reader::GetFileVoidImage, 1000, 500, 384, 384},
  };
  for (const auto& c : cases) {
    CRF_Reader reader;
    QImage image = Filled(c.w, c.h, qRgba(10, 20, 30, 255));
    (reader.*c.set)(image);
    vx_dib* dib = (reader.*c.get)();
    ASSERT_NE(dib, nullptr) << c.what;
    EXPECT_EQ(c.expected_w, dib->GetWidth()) << c.what;
    EXPECT_EQ(c.expected_h, dib->GetHeight()) << c.what;
    EXPECT_EQ(VX_DIB_Argb, dib->GetFormat()) << c.what;
    uint32_t pixel = dib->GetPixel(dib->GetWidth() - 1, dib->GetHeight() - 1);
    int alpha = c.expected_w == 384 && c.w == 1000 ? 64 * 255 / 255 : 255;
    EXPECT_EQ(static_cast<uint32_t>(alpha), pixel >> 24) << c.what;
    EXPECT_EQ(0x0A141Eu, pixel & 0xFFFFFF) << c.what;
    // An empty image leaves the mark alone.
    QImage empty;
    (reader.*c.set)(empty);
    EXPECT_EQ(dib, (reader.*c.get)()) << c.what;
  }
}

TEST(DrawHelpers, SelectMoveTypeTable) {
  vx_rect r(0, 0, 100, 50);
  struct {
    int x, y, expected;
  } cases[] = {{0, 0, 2},    {50, 0, 3},   {100, 25, 5},  {50, 25, 1}, {-13, 0, 0},
               {112, 62, 0}, {111, 61, 6}, {-12, -12, 2}, {11, 11, 2}, {12, 12, 1},
               {50, 50, 7},  {0, 50, 8},   {0, 25, 9},    {100, 0, 4}, {99, 49, 6}};
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, RF_GetSelectMoveType(r, vx_point(c.x, c.y))) << c.x << "," << c.y;
  // Smaller than a handle: the first handle that holds the point, never 1.
  vx_rect tiny(0, 0, 4, 4);
  EXPECT_EQ(2, RF_GetSelectMoveType(tiny, vx_point(2, 2)));
  vx_array_tmpl<vx_rect> rects;
  rects.Add(vx_rect(1, 2, 3, 4));
  RF_GetSelectRects(r, rects);
  ASSERT_EQ(9, rects.GetSize());
  EXPECT_EQ(vx_rect(1, 2, 3, 4), rects[0]);
  EXPECT_EQ(vx_rect(-12, -12, 12, 12), rects[1]);
  EXPECT_EQ(vx_rect(-12, 13, 12, 37), rects[8]);
}

// A translucent tile is copied, not blended over what the new bitmap's
// memory last held: a block of the same size is dirtied and freed first so
// the allocator hands it back.
TEST(DrawHelpers, TilingCopiesTranslucentTiles) {
  vx_dib tile;
  ASSERT_TRUE(tile.Create(2, 2, VX_DIB_Argb));
  tile.Clear(0x40112233);
  for (int round = 0; round < 3; round++) {
    {
      vx_dib dirty;
      ASSERT_TRUE(dirty.Create(4, 4, VX_DIB_Argb));
      dirty.Clear(0xFFFFFFFF);
    }
    std::unique_ptr<vx_dib> out(CRF_Utility::CreateTiledDIB(4, 4, &tile));
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 4; y++) {
      for (int x = 0; x < 4; x++) EXPECT_EQ(0x40112233u, out->GetPixel(x, y)) << x << "," << y;
    }
  }
}

TEST(DrawHelpers, TilingRefusesEmptyTilesAndCutsLargeOnes) {
  vx_dib tile;
  ASSERT_TRUE(tile.Create(3, 2, VX_DIB_Argb));
  tile.Clear(0xFF112233);
  struct {
    int w, h;
    vx_dib* tile;
    bool made;
  } cases[] = {{7, 5, &tile, true},
               {0, 5, &tile, false},
               {5, -1, &tile, false},
               {2, 1, &tile, true},
               {5, 5, nullptr, false}};
  for (const auto& c : cases) {
    std::unique_ptr<vx_dib> out(CRF_Utility::CreateTiledDIB(c.w, c.h, c.tile));
    EXPECT_EQ(c.made, out != nullptr) << c.w << "x" << c.h;
    if (!out) continue;
    EXPECT_EQ(c.w, out->GetWidth());
    EXPECT_EQ(c.h, out->GetHeight());
    EXPECT_EQ(0xFF112233u, out->GetPixel(c.w - 1, c.h - 1));
  }
  // A tile without pixels would never advance: refused, not looped on.
  vx_dib empty;
  EXPECT_EQ(nullptr, CRF_Utility::CreateTiledDIB(10, 10, &empty));
  EXPECT_EQ(nullptr, CRF_Utility::StretchTiledDIBByMatrix(&empty, vx_matrix()));
  vx_device device;
  ASSERT_TRUE(device.Create(8, 8, VX_DIB_Argb));
  device.GetBitmap()->Clear(0);
  CRF_Utility::RenderTiledDIB(&device, 0, 0, 8, 8, VX_BLEND_NORMAL, &empty);
  EXPECT_EQ(0u, device.GetBitmap()->GetPixel(0, 0));
  CRF_Utility::RenderTiledDIB(&device, 1, 1, 5, 5, VX_BLEND_NORMAL, &tile);
  EXPECT_EQ(0xFF112233u, device.GetBitmap()->GetPixel(5, 5));
  EXPECT_EQ(0u, device.GetBitmap()->GetPixel(6, 6));
  EXPECT_EQ(0u, device.GetBitmap()->GetPixel(0, 0));
}

TEST(DrawHelpers, ShadowsFramesAndFilledRects) {
  vx_device device;
  ASSERT_TRUE(device.Create(64, 64, VX_DIB_Argb));
  vx_dib* bitmap = device.GetBitmap();
  struct {
    const char* what;
    std::function<void()> draw;
    std::vector<std::pair<vx_point, uint32_t>> pixels;
  } cases[] = {
      {"page shadow: right and below, offset 3",
       [&] { RF_DrawShawdow(&device, vx_rect(10, 10, 30, 30)); },
       {{vx_point(31, 13), 0xFF000000},
        {vx_point(33, 31), 0xFF000000},
        {vx_point(31, 12), 0},
        {vx_point(12, 31), 0},
        {vx_point(13, 31), 0xFF000000}}},
      {"thumbnail shadow is grey",
       [&] { RF_DrawThumbnailShadow(&device, vx_rect(10, 10, 30, 30)); },
       {{vx_point(31, 12), 0xFFCACACA}, {vx_point(31, 11), 0}}},
      {"filled rect in the framework colour, opaque",
       [&] { RF_DrawRect(&device, vx_rect(5, 5, 15, 15), 0x0000FF, 1, 1); },
       {{vx_point(5, 5), 0xFFFF0000}, {vx_point(14, 14), 0xFFFF0000}, {vx_point(15, 15), 0}}},
      {"control point square of 48",
       [&] { RF_DrawControlPoint(32, 32, 0x00FF00, &device); },
       {{vx_point(8, 8), 0xFF00FF00}, {vx_point(55, 55), 0xFF00FF00}, {vx_point(7, 7), 0}}},
  };
  for (const auto& c : cases) {
    bitmap->Clear(0);
    c.draw();
    for (const auto& p : c.pixels)
      EXPECT_EQ(p.second, bitmap->GetPixel(p.first.x, p.first.y))
          << c.what << " at " << p.first.x << "," << p.first.y;
  }
}

}  // namespace

// Mapping a mark onto the picture, clipping, and the in-place turns, with
// ImageMagick as the judge of pixels.
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include "capture/capture_image.h"
#include "capture_test_util.h"
#include "test_support.h"

using namespace capturetest;

namespace {

struct MapCase {
  const char* name;
  QSize picture;
  QRectF client;
  QRectF mark;
  bool mapped;
  QRect pixels;
};

class CaptureMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(CaptureMapTest, MarkToPixels) {
  const MapCase& c = GetParam();
  QRect pixels(-7, -7, 1, 1);
  EXPECT_EQ(c.mapped, RF_MapClientRectToImage(c.picture.width(), c.picture.height(), c.client,
                                              c.mark, pixels));
  if (c.mapped)
    EXPECT_EQ(c.pixels, pixels);
  else
    EXPECT_EQ(QRect(-7, -7, 1, 1), pixels) << "a failed mapping leaves its output alone";
}

INSTANTIATE_TEST_SUITE_P(
    Marks, CaptureMapTest,
    ::testing::Values(
        // Letterboxed: scale 0.5, drawn 400 x 200 at (0, 50).
        MapCase{"letterbox_inside",
                {800, 400},
                {0, 0, 400, 300},
                {100, 100, 100, 50},
                true,
                {200, 100, 200, 100}},
        // The client's own x and y play no part.
        MapCase{"client_offset_unused",
                {800, 400},
                {37, 91, 400, 300},
                {100, 100, 100, 50},
                true,
                {200, 100, 200, 100}},
        MapCase{"wholly_in_top_band", {800, 400}, {0, 0, 400, 300}, {100, 0, 100, 40}, false, {}},
        MapCase{"touching_band_edge", {800, 400}, {0, 0, 400, 300}, {100, 0, 100, 50}, false, {}},
        MapCase{
            "half_in_band", {800, 400}, {0, 0, 400, 300}, {0, 30, 100, 40}, true, {0, 0, 200, 40}},
        MapCase{"past_the_right_edge",
                {800, 400},
                {0, 0, 400, 300},
                {350, 60, 200, 20},
                true,
                {700, 20, 100, 40}},
        // Pillarboxed: scale 0.75 (300 / 400), drawn 300 x 300 at (50, 0).
        MapCase{
            "pillarbox", {400, 400}, {0, 0, 400, 300}, {50, 0, 150, 75}, true, {0, 0, 200, 100}},
        MapCase{"wholly_in_side_band", {400, 400}, {0, 0, 400, 300}, {0, 0, 50, 300}, false, {}},
        // Equal ratios take the width: no band at all.
        MapCase{
            "equal_ratio", {800, 600}, {0, 0, 400, 300}, {0, 0, 400, 300}, true, {0, 0, 800, 600}},
        // Without area there is no scale: no data instead of a wild rectangle.
        MapCase{"client_without_width", {800, 400}, {0, 0, 0, 300}, {0, 0, 100, 100}, false, {}},
        MapCase{"client_without_height", {800, 400}, {0, 0, 400, 0}, {0, 0, 100, 100}, false, {}},
        MapCase{"client_negative", {800, 400}, {0, 0, -400, -300}, {0, 0, 100, 100}, false, {}},
        MapCase{"empty_picture", {0, 0}, {0, 0, 400, 300}, {0, 0, 100, 100}, false, {}},
        MapCase{"empty_mark", {800, 400}, {0, 0, 400, 300}, {100, 100, 0, 0}, false, {}}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// Writes `from` (a JPEG) to `to` with an EXIF segment that holds only the
// orientation, as a camera held on its side writes it.
bool TagOrientation(const QString& from, const QString& to, int orientation) {
  std::string jpeg;
  if (!vxtest::ReadFile(from.toStdString(), &jpeg) || jpeg.compare(0, 2, "\xff\xd8") != 0)
    return false;
  const unsigned char exif[] = {
      0xff, 0xe1, 0x00, 34, 'E', 'x', 'i', 'f', 0, 0,
      'M',  'M',  0,    42, 0,   0,   0,   8,   0, 1,
      0x01, 0x12, 0,    3,  0,   0,   0,   1,   0, static_cast<unsigned char>(orientation),
      0,    0,    0,    0,  0,   0};
  std::string tagged = jpeg.substr(0, 2) +
                       std::string(reinterpret_cast<const char*>(exif), sizeof exif) +
                       jpeg.substr(2);
  return vxtest::WriteFile(to.toStdString(), tagged);
}

class CaptureImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vxtest::RequireTool("convert"));
    ASSERT_TRUE(vxtest::RequireTool("compare"));
    ASSERT_TRUE(vxtest::RequireTool("identify"));
    m_dir = FreshFolder("capture_image");
    m_png = m_dir + "/picture.png";
    ASSERT_TRUE(MakePicture(m_png, 800, 400));
  }
  QString Copy(const QString& from, const QString& name) {
    QString to = m_dir + "/" + name;
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    return to;
  }
  QString m_dir;
  QString m_png;
};

// The row's example clipped from the file, against convert -crop: the
// JPEG bytes come close, the same crop kept as PNG is exact.
TEST_F(CaptureImageFileTest, ClipMatchesConvertCrop) {
  QString oracle = m_dir + "/oracle.png";
  ASSERT_EQ(0, Magick("convert", {m_png, "-crop", "200x100+200+100", "+repage", oracle}));

  QByteArray jpeg;
  ASSERT_TRUE(RF_GetClippedImageFileData(m_png, {0, 0, 400, 300}, {100, 100, 100, 50}, jpeg));
  ASSERT_TRUE(jpeg.startsWith("\xff\xd8\xff")) << "JPEG whatever the source's format";
  QString ours = m_dir + "/ours.jpg";
  ASSERT_TRUE(vxtest::WriteFile(ours.toStdString(), jpeg.toStdString()));
  EXPECT_EQ(QSize(200, 100), MagickSize(ours));
  EXPECT_GE(Psnr(oracle, ours), 30.0);
  EXPECT_GE(Psnr(ours, oracle), 30.0);

  QString clipped = Copy(m_png, "clipped.png");
  ASSERT_TRUE(RF_ClipImageFile(clipped, {0, 0, 400, 300}, {100, 100, 100, 50}));
  EXPECT_EQ(QSize(200, 100), MagickSize(clipped));
  EXPECT_EQ(0, DifferentPixels(oracle, clipped));
  EXPECT_EQ(0, DifferentPixels(clipped, oracle));
}

// A mark beside the picture, a missing or broken file: no data, and the
// file and the output stay as they were.
TEST_F(CaptureImageFileTest, NoDataLeavesEverything) {
  QString broken = m_dir + "/broken.jpg";
  ASSERT_TRUE(vxtest::WriteFile(broken.toStdString(), "\xff\xd8\xff not a picture"));
  struct Case {
    QString path;
    QRectF client;
    QRectF mark;
    bool readable;
  } cases[] = {{m_png, {0, 0, 400, 300}, {100, 0, 100, 40}, true},
               {m_png, {0, 0, 0, 0}, {100, 100, 100, 50}, true},
               {m_dir + "/missing.png", {0, 0, 400, 300}, {100, 100, 100, 50}, false},
               {broken, {0, 0, 400, 300}, {100, 100, 100, 50}, false},
               {QString(), {0, 0, 400, 300}, {100, 100, 100, 50}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    std::string before;
    bool existed = vxtest::ReadFile(c.path.toStdString(), &before);
    QByteArray data("kept");
    EXPECT_FALSE(RF_GetClippedImageFileData(c.path, c.client, c.mark, data));
    EXPECT_EQ(QByteArray("kept"), data);
    EXPECT_FALSE(RF_ClipImageFile(c.path, c.client, c.mark));
    if (!c.readable) {
      EXPECT_FALSE(RF_RotateImageFile(c.path, 90));
      EXPECT_FALSE(RF_RewriteImageUpright(c.path));
    }
    std::string after;
    EXPECT_EQ(existed, vxtest::ReadFile(c.path.toStdString(), &after));
    EXPECT_TRUE(before == after) << "the file is untouched";
  }
}

// A camera's JPEG with EXIF orientation 6 is made upright as convert
// -auto-orient makes it; a clip maps the mark on the upright picture.
TEST_F(CaptureImageFileTest, ExifSixMadeUpright) {
  QString tagged = m_dir + "/tagged.jpg";
  QString plain = m_dir + "/plain.jpg";
  ASSERT_EQ(0, Magick("convert", {m_png, "-quality", "95", plain}));
  ASSERT_TRUE(TagOrientation(plain, tagged, 6));
  QByteArray out;
  ASSERT_EQ(0, Magick("identify", {"-format", "%[EXIF:Orientation]", tagged}, &out));
  ASSERT_EQ("6", out.trimmed()) << "fixture carries orientation 6";
  QString oracle = m_dir + "/upright_oracle.png";
  ASSERT_EQ(0, Magick("convert", {tagged, "-auto-orient", oracle}));
  ASSERT_EQ(QSize(400, 800), MagickSize(oracle));

  QString ours = Copy(tagged, "upright.jpg");
  ASSERT_TRUE(RF_RewriteImageUpright(ours));
  EXPECT_EQ(QSize(400, 800), MagickSize(ours));
  out.clear();
  ASSERT_EQ(0, Magick("identify", {"-format", "%[orientation]", ours}, &out));
  EXPECT_TRUE(out.trimmed() == "Undefined" || out.trimmed() == "TopLeft") << out.constData();
  EXPECT_GE(Psnr(oracle, ours), 30.0);
  EXPECT_GE(Psnr(ours, oracle), 30.0);
  // And a second pass changes the orientation no more.
  ASSERT_TRUE(RF_RewriteImageUpright(ours));
  EXPECT_EQ(QSize(400, 800), MagickSize(ours));

  // Upright 400 x 800 in a 400 x 300 client: scale 0.375, drawn 150 x 300
  // at (125, 0); the mark (125, 0, 75, 75) is the picture's top-left
  // 200 x 200.
  QByteArray jpeg;
  ASSERT_TRUE(RF_GetClippedImageFileData(tagged, {0, 0, 400, 300}, {125, 0, 75, 75}, jpeg));
  QString clip = m_dir + "/tagged_clip.jpg";
  ASSERT_TRUE(vxtest::WriteFile(clip.toStdString(), jpeg.toStdString()));
  QString clipOracle = m_dir + "/tagged_clip_oracle.png";
  ASSERT_EQ(0, Magick("convert", {oracle, "-crop", "200x200+0+0", "+repage", clipOracle}));
  EXPECT_EQ(QSize(200, 200), MagickSize(clip));
  EXPECT_GE(Psnr(clipOracle, clip), 30.0);
}

// Left then right gives the picture back: exactly for PNG, closely for a
// re-encoded JPEG; one turn equals convert -rotate.
TEST_F(CaptureImageFileTest, TurnsAgainstConvert) {
  QString jpeg = m_dir + "/picture.jpg";
  ASSERT_EQ(0, Magick("convert", {m_png, "-quality", "95", jpeg}));
  struct Case {
    QString source;
    bool exact;
  } cases[] = {{m_png, true}, {jpeg, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    QString suffix = c.exact ? ".png" : ".jpg";
    for (int degrees : {90, 270}) {
      QString ours = Copy(c.source, QStringLiteral("turned_%1%2").arg(degrees).arg(suffix));
      QString oracle = m_dir + QStringLiteral("/turned_oracle_%1.png").arg(degrees);
      ASSERT_EQ(0, Magick("convert", {c.source, "-rotate", QString::number(degrees), oracle}));
      ASSERT_TRUE(RF_RotateImageFile(ours, degrees));
      EXPECT_EQ(QSize(400, 800), MagickSize(ours));
      if (c.exact)
        EXPECT_EQ(0, DifferentPixels(oracle, ours));
      else
        EXPECT_GE(Psnr(oracle, ours), 30.0);
    }
    QString back = Copy(c.source, "back" + suffix);
    ASSERT_TRUE(RF_RotateImageFile(back, 270));
    ASSERT_TRUE(RF_RotateImageFile(back, 90));
    EXPECT_EQ(QSize(800, 400), MagickSize(back));
    if (c.exact) {
      EXPECT_EQ(0, DifferentPixels(c.source, back));
      EXPECT_EQ(0, DifferentPixels(back, c.source));
    } else {
      EXPECT_GE(Psnr(c.source, back), 30.0);
      EXPECT_GE(Psnr(back, c.source), 30.0);
    }
  }
}

}  // namespace

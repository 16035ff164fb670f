// Pictures from Base64 text and data URLs: decoding, resolutions, pixels
// against ImageMagick, and image objects that outside tools accept.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../pdf/pdf_open_test_util.h"
#include "framework/base/qv_utility.h"
#include "framework/base/rf_image.h"
#include "framework/base/rf_utility.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "test_support.h"
#include "vx/vx_dib.h"

namespace {

// An image file made by ImageMagick from `args` (without the output name).
std::string MakeImage(const std::string& name, const std::string& args) {
  const std::string path = vxtest::ScratchDir() + "/rf_image_" + name;
  std::string bytes;
  if (vxtest::RunCommand("convert " + args + " " + vxtest::ShellQuote(path) + " 2>&1") != 0 ||
      !vxtest::ReadFile(path, &bytes))
    ADD_FAILURE() << "convert failed for " << name;
  return bytes;
}

std::string B64(const std::string& bytes) {
  return QV_Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned int>(bytes.size()));
}

// ImageMagick's 8-bit RGBA pixels of a file.
std::string MagickRgba(const std::string& bytes) {
  const std::string path = vxtest::ScratchDir() + "/rf_image_oracle.bin";
  vxtest::WriteFile(path, bytes);
  std::string out;
  vxtest::RunCommand("convert " + vxtest::ShellQuote(path) + " -depth 8 rgba:-", &out);
  return out;
}

// Our bitmap as RGBA bytes, row after row.
std::string OurRgba(const vx_dib& dib) {
  std::string out;
  for (int y = 0; y < dib.GetHeight(); y++)
    for (int x = 0; x < dib.GetWidth(); x++) {
      const uint32_t argb = dib.GetPixel(x, y);
      out += static_cast<char>((argb >> 16) & 0xFF);
      out += static_cast<char>((argb >> 8) & 0xFF);
      out += static_cast<char>(argb & 0xFF);
      out += static_cast<char>(argb >> 24);
    }
  return out;
}

// The largest difference of one channel between two RGBA images; 256 when
// their sizes differ.
int MaxDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); i++)
    worst = std::max(worst, std::abs((unsigned char)a[i] - (unsigned char)b[i]));
  return worst;
}

class RFImage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without ImageMagick there is nothing to make; SetUp then fails every test.
    if (!vxtest::HaveTool("convert")) return;
    // Transparent left half, an opaque gradient right half.
    png_ = new std::string(
        MakeImage("alpha.png",
                  "-size 13x9 gradient:red-blue -alpha set -region 6x9+0+0 -channel A "
                  "-evaluate set 0 +channel +region -depth 8 -define png:color-type=6 -units "
                  "PixelsPerCentimeter -density 25"));
    jpeg_ = new std::string(
        MakeImage("plasma.jpg",
                  "-seed 3 -size 17x11 plasma: -quality 92 -units PixelsPerCentimeter "
                  "-density 118"));
  }
  static void TearDownTestSuite() {
    delete png_;
    delete jpeg_;
    png_ = jpeg_ = nullptr;
  }
  void SetUp() override {
    VX_REQUIRE_TOOL("convert");
    ASSERT_TRUE(png_ && !png_->empty() && jpeg_ && !jpeg_->empty());
  }

  pdfopen::context_scope ctx_;
  static std::string* png_;
  static std::string* jpeg_;
};

std::string* RFImage::png_ = nullptr;
std::string* RFImage::jpeg_ = nullptr;

TEST_F(RFImage, DataUrlFormsPickTheDecoder) {
  const std::string png = B64(*png_), jpeg = B64(*jpeg_);
  struct {
    std::string text;
    int width;  // 0: no picture
  } cases[] = {
      {"data:image/png;base64," + png, 13},
      {"data:image/jpeg;base64," + jpeg, 17},
      {"data:image/jpg;base64," + jpeg, 17},
      {"data:image/jpeg," + jpeg, 17},       // no ';': the rest of the header
      {"data:image/gif;base64," + png, 13},  // other types are tried as PNG
      {"data:image/gif;base64," + jpeg, 0},
      {"data;x:image/jpeg," + jpeg, 0},  // ';' before ':' means PNG
      {"data;x:image/jpeg," + png, 13},
      {"image/jpeg;base64," + jpeg, 0},  // no ':' means PNG
      {"image/jpeg;base64," + png, 13},
      {png, 13},  // bare Base64 is PNG
      {jpeg, 0},
      {"data:image/jpeg;base64," + png, 0},  // the JPEG reader refuses a PNG
      {"data:image/png;base64," + png + ",tail", 13},
      {"", 0},
      {"data:image/png;base64,", 0},
      {"!!!!", 0},
      {"data:image/png;base64,QUJDREVGR0g=", 0},          // decodes, but to no image
      {"data:image/png;base64," + png.substr(0, 24), 0},  // cut inside the header
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40) + " (" + std::to_string(c.text.size()) + ")");
    float x = -1, y = -2;
    std::unique_ptr<vx_dib> dib(RF_ParseImageFromBase64(c.text.c_str(), x, y));
    if (!c.width) {
      EXPECT_EQ(nullptr, dib);
      EXPECT_EQ(-1, x);  // the caller's values stay
      EXPECT_EQ(-2, y);
      continue;
    }
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(c.width, dib->GetWidth());
    EXPECT_EQ(VX_DIB_Argb, dib->GetFormat());
    EXPECT_GT(x, 0);
  }
  float x = 7, y = 8;
  EXPECT_EQ(nullptr, RF_ParseImageFromBase64(nullptr, x, y));
  EXPECT_EQ(nullptr, RF_ReadImage(nullptr, 10, VXCODEC_IMAGE_PNG, x, y));
  EXPECT_EQ(nullptr, RF_ReadImage(reinterpret_cast<const unsigned char*>(png_->data()), 0,
                                  VXCODEC_IMAGE_PNG, x, y));
  EXPECT_EQ(nullptr, RF_ReadImage(reinterpret_cast<const unsigned char*>(png_->data()), -5,
                                  VXCODEC_IMAGE_PNG, x, y));
  // A kind without this reader's support is refused even when the data fit.
  EXPECT_EQ(nullptr, RF_ReadImage(reinterpret_cast<const unsigned char*>(png_->data()),
                                  (int)png_->size(), VXCODEC_IMAGE_BMP, x, y));
  EXPECT_EQ(7, x);
  EXPECT_EQ(8, y);
}

TEST_F(RFImage, ResolutionsInDotsPerInch) {
  struct {
    const char* name;
    const char* args;
    float x, y;
  } cases[] = {
      // pHYs in dots per metre: 2500 × 0.0254 = 63.5 rounds away from zero.
      {"half.png", "-size 5x3 xc:blue -units PixelsPerCentimeter -density 25", 64, 64},
      {"two.png", "-size 5x3 xc:blue -units PixelsPerCentimeter -density 39.37x78.74", 100, 200},
      {"none.png", "-size 5x3 xc:blue -define png:exclude-chunks=pHYs", 300, 300},
      {"inch.jpg", "-size 5x3 xc:blue -units PixelsPerInch -density 72x144", 72, 144},
      // 118 × 2.54 = 299.72
      {"cm.jpg", "-size 5x3 xc:blue -units PixelsPerCentimeter -density 118x40", 300, 102},
      {"nounit.jpg", "-size 5x3 xc:blue -units Undefined -density 5", 300, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = MakeImage(c.name, c.args);
    const bool jpeg = std::string(c.name).find(".jpg") != std::string::npos;
    float x = 0, y = 0;
    std::unique_ptr<vx_dib> dib(RF_ReadImage(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             (int)bytes.size(),
                                             jpeg ? VXCODEC_IMAGE_JPG : VXCODEC_IMAGE_PNG, x, y));
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
  }
}

TEST_F(RFImage, PixelsEqualImageMagicks) {
  struct {
    const char* name;
    std::string bytes;
    const char* media;
    int tolerance;
  } cases[] = {
      {"alpha png", *png_, "image/png", 0},
      {"rgb png", MakeImage("rgb.png", "-seed 4 -size 19x7 plasma: -alpha off -depth 8"),
       "image/png", 0},
      // Sixteen bits a sample: the two may round the low byte differently.
      {"16-bit png", MakeImage("deep.png", "-seed 7 -size 8x8 plasma: -depth 16"), "image/png", 1},
      {"palette with transparency",
       MakeImage("trns.png",
                 "-size 13x9 gradient:red-blue -alpha set -region 6x9+0+0 -channel "
                 "A -evaluate set 0 +channel +region -depth 8"),
       "image/png", 0},
      {"grey png", MakeImage("grey.png", "-seed 5 -size 9x9 plasma: -colorspace gray -depth 8"),
       "image/png", 0},
      {"palette png", MakeImage("pal.png", "-seed 6 -size 12x5 plasma: -colors 7 -type Palette"),
       "image/png", 0},
      // Both sides decode with libjpeg; its IDCT choice may differ by one.
      {"jpeg", *jpeg_, "image/jpeg", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = std::string("data:") + c.media + ";base64," + B64(c.bytes);
    float x = 0, y = 0;
    std::unique_ptr<vx_dib> dib(RF_ParseImageFromBase64(url.c_str(), x, y));
    ASSERT_NE(nullptr, dib);
    EXPECT_LE(MaxDifference(OurRgba(*dib), MagickRgba(c.bytes)), c.tolerance);
  }
  // Without an alpha channel in the file every pixel stays opaque.
  float x = 0, y = 0;
  std::unique_ptr<vx_dib> dib(RF_ParseImageFromBase64(B64(cases[1].bytes).c_str(), x, y));
  ASSERT_NE(nullptr, dib);
  for (int py = 0; py < dib->GetHeight(); py++)
    for (int px = 0; px < dib->GetWidth(); px++) ASSERT_EQ(0xFFu, dib->GetPixel(px, py) >> 24);
  // The transparent half of the alpha picture has no alpha.
  dib.reset(RF_ParseImageFromBase64(B64(*png_).c_str(), x, y));
  ASSERT_NE(nullptr, dib);
  EXPECT_EQ(0u, dib->GetPixel(0, 0) >> 24);
  EXPECT_EQ(0xFFu, dib->GetPixel(12, 8) >> 24);
}

// A one-page document whose page draws /Im0 (object 5, at first a stream
// of Base64 text) and holds more Base64 streams: 6 empty, 7 garbage.
std::string ImagePdf(const std::string& base64) {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << "
      "/XObject << /Im0 5 0 R >> >> >>",
      "<< /Length 30 >>\nstream\nq 60 0 0 40 10 10 cm /Im0 Do Q\nendstream",
      "<< /Length " + std::to_string(base64.size()) + " >>\nstream\n" + base64 + "\nendstream",
      "<< /Length 0 >>\nstream\n\nendstream",
      "<< /Length 8 >>\nstream\nQUJDREVG\nendstream",
  };
  const std::string path = vxtest::ScratchDir() + "/rf_image_doc.pdf";
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies, "/Root 1 0 R").data);
  return path;
}

TEST_F(RFImage, ImageObjectFromBase64Stream) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfimages");
  pdfopen::open_file in(ImagePdf("data:image/png;base64," + B64(*png_)));
  ASSERT_TRUE(in.ok());
  pdf_document* doc = in.doc();
  auto stream = [&](uint32_t n) {
    pdf_object* o = doc->GetIndirectObject(n);
    return o && o->GetType() == PDFOBJ_STREAM ? static_cast<pdf_stream*>(o) : nullptr;
  };
  ASSERT_NE(nullptr, stream(6));
  const uint32_t last = doc->GetLastObjNum();
  // Bad input makes no object.
  EXPECT_EQ(nullptr, RF_AddImageStreamByImageBase64Stream(nullptr, stream(5)));
  EXPECT_EQ(nullptr, RF_AddImageStreamByImageBase64Stream(doc, nullptr));
  EXPECT_EQ(nullptr, RF_AddImageStreamByImageBase64Stream(doc, stream(6)));
  EXPECT_EQ(nullptr, RF_AddImageStreamByImageBase64Stream(doc, stream(7)));
  EXPECT_EQ(last, doc->GetLastObjNum());

  pdf_stream* image = RF_AddImageStreamByImageBase64Stream(doc, stream(5));
  ASSERT_NE(nullptr, image);
  ASSERT_NE(0u, image->GetObjNum());
  pdf_dictionary* dict = image->GetDict();
  EXPECT_EQ(13, dict->GetInteger("Width"));
  EXPECT_EQ(9, dict->GetInteger("Height"));
  EXPECT_EQ(64, dict->GetNumber("HDPI"));
  EXPECT_EQ(64, dict->GetNumber("VDPI"));
  doc->GetPage(0)
      ->GetDict("Resources")
      ->GetDict("XObject")
      ->SetAtReference("Im0", doc, image->GetObjNum());
  const std::string out = vxtest::ScratchDir() + "/rf_image_saved.pdf";
  pdf_creator creator(doc);
  ASSERT_TRUE(creator.Create(out.c_str()));
  EXPECT_EQ("", pdfopen::QpdfProblems(out));
  std::string list;
  ASSERT_EQ(0, vxtest::RunCommand("pdfimages -list " + vxtest::ShellQuote(out), &list));
  // Header, rule, the picture and its soft mask, both at the picture's size.
  std::vector<std::string> lines;
  QMT_SplitStdString(list, "\n", lines);
  ASSERT_GE(lines.size(), 4u) << list;
  std::vector<std::string> rows(lines.begin() + 2, lines.end());
  if (!rows.empty() && rows.back().empty()) rows.pop_back();
  ASSERT_EQ(2u, rows.size()) << list;
  char type[2][16] = {};
  int width[2] = {}, height[2] = {};
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(3, sscanf(rows[i].c_str(), "%*d %*d %15s %d %d", type[i], &width[i], &height[i]))
        << rows[i];
    EXPECT_EQ(13, width[i]) << rows[i];
    EXPECT_EQ(9, height[i]) << rows[i];
  }
  EXPECT_STREQ("image", type[0]);
  EXPECT_STREQ("smask", type[1]);
}

}  // namespace

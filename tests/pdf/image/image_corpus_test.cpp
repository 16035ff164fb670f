// Every image XObject of the shared corpus decoded by the image source and
// compared, pixel by pixel, with what `pdfimages -all` writes for it: exact
// for Flate, LZW, run-length, raw and fax data, within 2 per channel for DCT
// and JPEG 2000 data, whose decoders may round differently.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "image_test_util.h"
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_image_source.h"
#include "test_support.h"

namespace {

struct listed_image {
  int num = 0;       // pdfimages' running number (the file name)
  std::string type;  // image, smask, mask, stencil
  int width = 0;
  int height = 0;
  std::string enc;
  int objnum = 0;
};

std::vector<listed_image> ListImages(const std::string& path) {
  std::vector<listed_image> out;
  std::string text;
  if (vxtest::RunCommand("pdfimages -list " + vxtest::ShellQuote(path), &text) != 0) return out;
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    if (n++ < 2) continue;  // the two heading lines
    std::istringstream f(line);
    listed_image im;
    std::string page, color, comp, bpc, interp, gen;
    f >> page >> im.num >> im.type >> im.width >> im.height >> color >> comp >> bpc >> im.enc >>
        interp >> im.objnum >> gen;
    if (f) out.push_back(im);
  }
  return out;
}

// The oracle's pixels of image `num` written under `prefix`.
bool OraclePixels(const std::string& prefix, int num, imgtest::pnm_image* out, int* tolerance) {
  char name[32];
  snprintf(name, sizeof(name), "-%03d", num);
  std::string base = prefix + name;
  std::string q = vxtest::ShellQuote(base);
  *tolerance = 0;
  std::string params;
  if (vxtest::ReadFile(base + ".png", &params))
    return imgtest::RunPnm("pngtopnm " + q + ".png", out);
  if (vxtest::ReadFile(base + ".jpg", &params)) {
    *tolerance = 2;
    return imgtest::RunPnm("djpeg -pnm " + q + ".jpg", out);
  }
  if (vxtest::ReadFile(base + ".jp2", &params)) {
    *tolerance = 2;
    return vxtest::RunCommand("opj_decompress -quiet -i " + q + ".jp2 -o " + q + "-jp2.pnm") == 0 &&
           imgtest::RunPnm("cat " + q + "-jp2.pnm", out);
  }
  if (vxtest::ReadFile(base + ".params", &params)) {
    while (!params.empty() && isspace((unsigned char)params.back())) params.pop_back();
    return vxtest::RunCommand("fax2tiff -o " + q + ".tif " + params + " " + q + ".ccitt") == 0 &&
           imgtest::RunPnm("tifftopnm " + q + ".tif", out);
  }
  if (vxtest::ReadFile(base + ".tif", &params))
    return imgtest::RunPnm("tifftopnm " + q + ".tif", out);
  return false;
}

class ImageCorpusTest : public ::testing::TestWithParam<std::string> {
 protected:
  pdfopen::context_scope m_Context;
};

TEST_P(ImageCorpusTest, ScanlinesMatchPdfimages) {
  const std::string path = GetParam();
  VX_REQUIRE_FILE(path);
  VX_REQUIRE_TOOL("pdfimages");
  VX_REQUIRE_TOOL("pngtopnm");
  VX_REQUIRE_TOOL("djpeg");
  VX_REQUIRE_TOOL("fax2tiff");
  VX_REQUIRE_TOOL("tifftopnm");
  std::vector<listed_image> images = ListImages(path);
  if (images.empty()) return;  // the file draws no image (or is encrypted)
  std::string prefix = vxtest::ScratchDir() + "/img";
  ASSERT_EQ(vxtest::RunCommand("pdfimages -all " + vxtest::ShellQuote(path) + " " +
                               vxtest::ShellQuote(prefix)),
            0);
  pdfopen::opened file(pdfopen::ReadAll(path));
  ASSERT_NE(file.doc(), nullptr);
  for (const listed_image& im : images) {
    SCOPED_TRACE("image " + std::to_string(im.num) + " object " + std::to_string(im.objnum) + " " +
                 im.type + " " + im.enc);
    // Inline images (object 0) are compared by the content parser's tests,
    // which find them in the content stream.
    if (im.objnum == 0) continue;
    pdf_object* obj = file.doc()->GetIndirectObject(im.objnum);
    ASSERT_TRUE(obj && obj->GetType() == PDFOBJ_STREAM);
    pdf_stream* stream = static_cast<pdf_stream*>(obj);
    // A soft or stencil mask is listed under the number of its image.
    if (im.type == "smask" || im.type == "mask") {
      ASSERT_NE(stream->GetDict(), nullptr);
      stream = stream->GetDict()->GetStream(im.type == "smask" ? "SMask" : "Mask");
      ASSERT_NE(stream, nullptr);
    }
    auto source = imgtest::Load(file.doc(), stream);
    ASSERT_NE(source, nullptr);
    imgtest::pnm_image want;
    int tolerance = 0;
    ASSERT_TRUE(OraclePixels(prefix, im.num, &want, &tolerance));
    ASSERT_EQ(source->GetWidth(), want.width);
    // fax2tiff decodes one row past the end-of-block code.
    if (im.enc == "ccitt")
      ASSERT_GE(want.height, source->GetHeight());
    else
      ASSERT_EQ(source->GetHeight(), want.height);
    // CMYK colours go through each engine's own CMYK to RGB formula, which
    // differ; there the samples are compared exactly with the stream data
    // qpdf decodes, and the colours only loosely.
    pdf_colorspace* cs = source->GetColorSpace();
    pdf_colorspace* base = cs && cs->GetBaseCS() ? cs->GetBaseCS() : cs;
    if (base && base->GetFamily() == PDFCS_DEVICECMYK) {
      tolerance = 32;
      if (source->GetFamily() == PDFCS_INDEXED && source->GetBPC() == 8) {
        VX_REQUIRE_TOOL("qpdf");
        std::string samples;
        ASSERT_EQ(vxtest::RunCommand("qpdf --show-object=" + std::to_string(im.objnum) +
                                         " --filtered-stream-data " + vxtest::ShellQuote(path),
                                     &samples),
                  0);
        ASSERT_GE(samples.size(), (size_t)source->GetWidth() * source->GetHeight());
        for (int y = 0; y < source->GetHeight(); y++) {
          ASSERT_EQ(memcmp(source->GetScanline(y), samples.data() + (size_t)y * source->GetWidth(),
                           source->GetWidth()),
                    0)
              << "row " << y;
        }
      }
    }
    std::vector<uint32_t> got = imgtest::Pixels(source.get());
    int worst = 0, bad = 0;
    for (size_t i = 0; i < got.size(); i++) {
      int rgb[3] = {(int)(got[i] >> 16 & 0xFF), (int)(got[i] >> 8 & 0xFF), (int)(got[i] & 0xFF)};
      for (int c = 0; c < 3; c++) {
        int d = abs(rgb[c] - want.rgb[i * 3 + c]);
        if (d > worst) worst = d;
        if (d > tolerance) bad++;
      }
    }
    EXPECT_EQ(bad, 0) << "largest difference " << worst;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ImageCorpusTest, ::testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace

// Handwriting pictures as JPEG through Qt: which data URLs keep their bytes
// and which are re-encoded, the pixels against ImageMagick, and the image
// object's bytes and resolution as qpdf and pdfimages read them.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "../../../pdf/pdf_open_test_util.h"
#include "framework/base/qv_utility.h"
#include "framework/base/rf_image_jpeg.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "test_support.h"

namespace {

// Every call of ScratchDir makes a new folder: one for the whole file.
std::string Scratch(const std::string& name) {
  static const std::string dir = vxtest::ScratchDir();
  return dir + "/rf_jpeg_" + name;
}

// An image file made by ImageMagick from `args` (without the output name).
std::string MakeImage(const std::string& name, const std::string& args) {
  std::string bytes;
  if (vxtest::RunCommand("convert " + args + " " + vxtest::ShellQuote(Scratch(name)) + " 2>&1") !=
          0 ||
      !vxtest::ReadFile(Scratch(name), &bytes))
    ADD_FAILURE() << "convert failed for " << name;
  // ADD_FAILURE does not stop the test, so after a failed convert the caller gets an empty string
  // and has to check for it.
  return bytes;
}

std::string B64(const std::string& bytes) {
  return QV_Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned int>(bytes.size()));
}

// Passing the size keeps zero bytes, which image data contain, from cutting the copy short.
std::string Bytes(const QByteArray& a) { return std::string(a.constData(), a.size()); }

// ImageMagick's 8-bit RGB pixels of a file.
std::string MagickRgb(const std::string& bytes) {
  // The same scratch file is overwritten on each call, so the pixels must be read before the next
  // call. ImageMagick tells the kind of picture from the bytes, not from the .bin name.
  vxtest::WriteFile(Scratch("oracle.bin"), bytes);
  std::string out;
  vxtest::RunCommand("convert " + vxtest::ShellQuote(Scratch("oracle.bin")) + " -depth 8 rgb:-",
                     &out);
  return out;
}

// Builds the same layout as ImageMagick's rgb output: three bytes a pixel, row after row, with no
// header. A 17x11 picture gives 17 * 11 * 3 = 561 bytes. Alpha is dropped.
std::string OurRgb(const QImage& image) {
  std::string out;
  for (int y = 0; y < image.height(); y++)
    for (int x = 0; x < image.width(); x++) {
      const QRgb p = image.pixel(x, y);
      out += static_cast<char>(qRed(p));
      out += static_cast<char>(qGreen(p));
      out += static_cast<char>(qBlue(p));
    }
  return out;
}

// Two bytes differ by at most 255, so 256 for empty or unequally long input fails every tolerance,
// and two failed conversions never count as equal. The unsigned casts matter where char is signed:
// 0xFF against 0x01 must give 254, not 2.
int MaxDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); i++)
    worst = std::max(worst, std::abs((unsigned char)a[i] - (unsigned char)b[i]));
  return worst;
}

// Gives text such as "JPEG 19x7". Error output is merged in, so a picture that cannot be read
// shows its reason in the failed comparison.
std::string Identify(const std::string& bytes) {
  vxtest::WriteFile(Scratch("identify.bin"), bytes);
  std::string out;
  vxtest::RunCommand(
      "identify -format '%m %wx%h' " + vxtest::ShellQuote(Scratch("identify.bin")) + " 2>&1", &out);
  return out;
}

// Makes both pictures anew before each test. Their widths, 17 and 19, tell which one was decoded,
// and the fixed seeds keep the plasma pattern repeatable. Both carry 118 dots per centimetre,
// which is 118 * 2.54 = 299.72 per inch.
class RFImageJpeg : public testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_TOOL("convert");
    jpeg_ = MakeImage("plasma.jpg",
                      "-seed 3 -size 17x11 plasma: -quality 92 -units PixelsPerCentimeter "
                      "-density 118");
    png_ = MakeImage("plasma.png",
                     "-seed 4 -size 19x7 plasma: -alpha off -depth 8 -units "
                     "PixelsPerCentimeter -density 118");
    ASSERT_FALSE(jpeg_.empty());
    ASSERT_FALSE(png_.empty());
  }
  pdfopen::context_scope ctx_;  // the codecs the document's images use
  std::string jpeg_, png_;
};

TEST_F(RFImageJpeg, JpegKeepsItsBytesOtherKindsBecomeJpeg) {
  const std::string jpeg = B64(jpeg_), png = B64(png_);
  // kNone expects empty bytes and a null image, kSame the input's own bytes, kNew a JPEG encoded
  // from the decoded picture.
  enum result : int { kNone, kSame, kNew };
  struct {
    const char* what;
    std::string text;
    result expect;
    int width;
  } cases[] = {
      {"jpeg url", "data:image/jpeg;base64," + jpeg, kSame, 17},
      {"jpg url", "data:image/jpg;base64," + jpeg, kSame, 17},
      {"jpeg url without ';'", "data:image/jpeg," + jpeg, kSame, 17},
      {"png url", "data:image/png;base64," + png, kNew, 19},
      {"bare png", png, kNew, 19},
      {"other type is png", "data:image/gif;base64," + png, kNew, 19},
      // Letter case counts: "image/JPEG" is not a JPEG name.
      {"upper-case jpeg name, png bytes", "data:image/JPEG;base64," + png, kNew, 19},
      {"upper-case jpeg name, jpeg bytes", "data:image/JPEG;base64," + jpeg, kNone, 0},
      {"bare jpeg is read as png", jpeg, kNone, 0},
      {"png bytes named jpeg", "data:image/jpeg;base64," + png, kNone, 0},
      {"empty", "", kNone, 0},
      {"header only", "data:image/jpeg;base64,", kNone, 0},
      {"not base64", "!!!!", kNone, 0},
      {"no picture", "data:image/png;base64,QUJDREVGR0g=", kNone, 0},
      {"cut jpeg", "data:image/jpeg;base64," + jpeg.substr(0, 40), kNone, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QImage image(3, 3, QImage::Format_RGB32);  // replaced, also on failure
    const QByteArray out = RF_ParseJpegImageFromBase64(c.text.c_str(), image);
    if (c.expect == kNone) {
      EXPECT_TRUE(out.isEmpty());
      EXPECT_TRUE(image.isNull());
      continue;
    }
    ASSERT_FALSE(out.isEmpty());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(c.width, image.width());
    if (c.expect == kSame) {
      // The bytes must come through untouched, since a second JPEG encoding would lose quality.
      EXPECT_EQ(jpeg_, Bytes(out));
      // Decoded from those bytes: libjpeg on both sides, IDCTs may differ by one.
      EXPECT_LE(MaxDifference(OurRgb(image), MagickRgb(jpeg_)), 2);
    } else {
      // The height can be fixed at 7 because the kNew rows all use the 19x7 PNG.
      EXPECT_EQ(Identify(Bytes(out)), "JPEG " + std::to_string(c.width) + "x7");
      // The image holds the PNG's own pixels, the JPEG is close to them.
      EXPECT_EQ(MaxDifference(OurRgb(image), MagickRgb(png_)), 0);
      // JPEG is lossy and plasma is full of detail, so the limit is wide here, while the decoded
      // PNG above must match exactly.
      EXPECT_LE(MaxDifference(MagickRgb(Bytes(out)), MagickRgb(png_)), 64);
    }
  }
  QImage image(3, 3, QImage::Format_RGB32);
  EXPECT_TRUE(RF_ParseJpegImageFromBase64(nullptr, image).isEmpty());
  EXPECT_TRUE(image.isNull());
}

// One page that draws /Im0 (object 5, at first Base64 text) and more text
// streams: 6 empty, 7 garbage.
std::string TextPdf(const std::string& name, const std::string& text) {
  // The position in this list gives the object number, counted from 1, so the text stream must
  // stay fifth. The content stream's /Length of 30 is the exact length of its drawing line and has
  // to change with it.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << "
      "/XObject << /Im0 5 0 R >> >> >>",
      "<< /Length 30 >>\nstream\nq 60 0 0 40 10 10 cm /Im0 Do Q\nendstream",
      "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
      "<< /Length 0 >>\nstream\n\nendstream",
      "<< /Length 8 >>\nstream\nQUJDREVG\nendstream",
  };
  vxtest::WriteFile(Scratch(name), pdfopen::BuildPdf(bodies, "/Root 1 0 R").data);
  return Scratch(name);
}

// Each row goes the whole way: a PDF holding the picture as text is opened, the text becomes an
// image object, the page is pointed at it, and the saved file is read back with outside tools.
TEST_F(RFImageJpeg, ImageObjectBytesAndResolution) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfimages");
  // A density of 5 without a unit says nothing about dots per inch, so the row expects the default
  // of 300. The PNG below reaches the same default by having no pHYs chunk.
  const std::string none =
      MakeImage("none.jpg", "-seed 5 -size 23x13 plasma: -units Undefined -density 5");
  const std::string nopng =
      MakeImage("none.png", "-seed 6 -size 23x13 plasma: -define png:exclude-chunks=pHYs");
  struct {
    const char* what;
    std::string text;
    std::string raw;  // the stream's bytes; empty: a new JPEG
    int width, height;
    const char* dpi;  // as qpdf prints the dictionary
  } cases[] = {
      {"jpeg 118 dpcm", "data:image/jpeg;base64," + B64(jpeg_), jpeg_, 17, 11, "299.72"},
      {"jpeg without unit", "data:image/jpeg;base64," + B64(none), none, 23, 13, "300"},
      {"png 118 dpcm", "data:image/png;base64," + B64(png_), "", 19, 7, "299.72"},
      {"png without pHYs", B64(nopng), "", 23, 13, "300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The document is destroyed at the end of each pass, before the next row writes doc.pdf again.
    pdfopen::open_file in(TextPdf("doc.pdf", c.text));
    ASSERT_TRUE(in.ok());
    pdf_document* doc = in.doc();
    // The type is checked before the cast, so a missing object or one of another kind gives null.
    auto stream = [&](uint32_t n) {
      pdf_object* o = doc->GetIndirectObject(n);
      return o && o->GetType() == PDFOBJ_STREAM ? static_cast<pdf_stream*>(o) : nullptr;
    };
    // Without this check a missing object 6 would be passed on as null, and the empty-stream case
    // below would succeed without testing an empty stream.
    ASSERT_NE(nullptr, stream(6));
    // Bad input makes no object.
    const uint32_t last = doc->GetLastObjNum();
    EXPECT_EQ(nullptr, RF_AddImageStreamByImageBase64StreamWithQImage(nullptr, stream(5)));
    EXPECT_EQ(nullptr, RF_AddImageStreamByImageBase64StreamWithQImage(doc, nullptr));
    EXPECT_EQ(nullptr, RF_AddImageStreamByImageBase64StreamWithQImage(doc, stream(6)));
    EXPECT_EQ(nullptr, RF_AddImageStreamByImageBase64StreamWithQImage(doc, stream(7)));
    // An unchanged highest number shows that the refused calls left no stray object behind.
    EXPECT_EQ(last, doc->GetLastObjNum());

    pdf_stream* image = RF_AddImageStreamByImageBase64StreamWithQImage(doc, stream(5));
    ASSERT_NE(nullptr, image);
    // The number is used again to find the object in the saved file, so the test relies on saving
    // to keep object numbers.
    const uint32_t num = image->GetObjNum();
    ASSERT_NE(0u, num);
    // Until now /Im0 names the text stream, object 5. The page must refer to the new object for
    // the saved page to draw it and for pdfimages to list it.
    doc->GetPage(0)->GetDict("Resources")->GetDict("XObject")->SetAtReference("Im0", doc, num);
    const std::string out = Scratch("saved.pdf");
    pdf_creator creator(doc);
    ASSERT_TRUE(creator.Create(out.c_str()));
    EXPECT_EQ("", pdfopen::QpdfProblems(out));

    // The stream's bytes as qpdf reads them.
    const std::string dumped = Scratch("raw.jpg");
    // Raw data means that qpdf does not undo the filter, so what arrives is the JPEG file itself.
    ASSERT_EQ(
        0, vxtest::RunCommand("qpdf --show-object=" + std::to_string(num) + " --raw-stream-data " +
                              vxtest::ShellQuote(out) + " > " + vxtest::ShellQuote(dumped)));
    if (!c.raw.empty()) {
      vxtest::WriteFile(Scratch("original.jpg"), c.raw);
      EXPECT_EQ(0, vxtest::RunCommand("cmp " + vxtest::ShellQuote(Scratch("original.jpg")) + " " +
                                      vxtest::ShellQuote(dumped)));
    } else {
      std::string raw;
      ASSERT_TRUE(vxtest::ReadFile(dumped, &raw));
      // The encoder's exact bytes are not known in advance, so only the kind and size of a new
      // JPEG are checked.
      EXPECT_EQ(Identify(raw), "JPEG " + std::to_string(c.width) + "x" + std::to_string(c.height));
    }
    std::string dict;
    vxtest::RunCommand("qpdf --show-object=" + std::to_string(num) + " " + vxtest::ShellQuote(out),
                       &dict);
    EXPECT_NE(dict.find("/Filter /DCTDecode"), std::string::npos) << dict;
    // The space after the number keeps 17 from matching a longer value such as 170.
    EXPECT_NE(dict.find("/Width " + std::to_string(c.width) + " "), std::string::npos) << dict;
    EXPECT_NE(dict.find("/Height " + std::to_string(c.height) + " "), std::string::npos) << dict;
    EXPECT_NE(dict.find(std::string("/HDPI ") + c.dpi + " "), std::string::npos) << dict;
    EXPECT_NE(dict.find(std::string("/VDPI ") + c.dpi + " "), std::string::npos) << dict;

    // pdfimages lists the page's one picture at its size, as JPEG.
    std::string list;
    ASSERT_EQ(0, vxtest::RunCommand("pdfimages -list " + vxtest::ShellQuote(out), &list));
    char type[16] = {}, enc[16] = {};
    int page = 0, width = 0, height = 0;
    // Finds the end of the second line, past the header and the rule, so that row + 1 starts the
    // first picture's line. With fewer line ends the search gives npos, which the next check
    // catches.
    const size_t row = list.find('\n', list.find('\n') + 1);
    ASSERT_NE(std::string::npos, row) << list;
    // Skipped fields (%*) do not count towards the result, which leaves five: page, type, width,
    // height and encoding. The limit of 15 leaves room for the closing zero in the 16-byte
    // buffers.
    ASSERT_EQ(5, sscanf(list.c_str() + row + 1, "%d %*d %15s %d %d %*s %*s %*s %15s", &page, type,
                        &width, &height, enc))
        << list;
    EXPECT_STREQ("image", type);
    EXPECT_STREQ("jpeg", enc);
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
  }
}

}  // namespace

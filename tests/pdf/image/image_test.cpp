// The image object: the entries it reads, sharing and copying, the
// document's cache, and bitmaps and JPEG data written into image streams
// (checked by reading them back, with qpdf and with pdfimages).
#include "pdf/pdf_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "image_test_util.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_codec.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_stream.h"

namespace {

using imgtest::image_doc;

// Exercises pdf_image in both directions: dictionaries are parsed and loaded to check what the
// image reports, and bitmaps or JPEG data are written into streams that are then decoded and
// compared with their source. Pattern makes the bitmaps, and one table from WriteCases drives both
// the read-back test and the external-tool test, so a new row is checked in both. The fixture
// gives each test a fresh document, which matters because some checks depend on object numbers.
// Ownership is tested through Clone and Release, with a cached image, an inline one and one in a
// document without page data behaving differently.
class ImageTest : public ::testing::Test {
 protected:
  image_doc m_Doc;
};

// Each row lists a dictionary and the answers expected of the getters after loading it. The stream
// data is a single byte in each case, far too little for the 5 by 7 or 2 by 2 sizes at their depth
// or not, so only the dictionary entries count here and no pixels are decoded.
TEST_F(ImageTest, ReadsItsEntries) {
  const struct {
    const char* name;
    const char* dict;
    int width, height, mask, interpolate, bpc;
    pdf_image_mask_kind kind;
    bool oc;
  } cases[] = {
      {"Plain", "/Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", 3, 2, 0, 0, 8,
       PDF_IMAGEMASK_NONE, false},
      {"Stencil", "/Width 5 /Height 7 /ImageMask true /Interpolate true", 5, 7, 1, 1, 1,
       PDF_IMAGEMASK_STENCIL, false},
      {"NoColorSpaceIsMask", "/Width 1 /Height 1", 1, 1, 1, 0, 0, PDF_IMAGEMASK_NONE, false},
      {"ColorKey", "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 4 /Mask [0 3]", 1,
       1, 0, 0, 4, PDF_IMAGEMASK_COLORKEY, false},
      {"SoftMaskWins",
       "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [0 3] "
       "/SMask 4 0 R",
       1, 1, 0, 0, 8, PDF_IMAGEMASK_SOFT, false},
      {"OptionalContent",
       "/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /OC << "
       "/Type /OCG /Name (x) >>",
       2, 2, 0, 0, 8, PDF_IMAGEMASK_NONE, true},
      {"NoSize", "/ColorSpace /DeviceGray /BitsPerComponent 8", 0, 0, 0, 0, 8, PDF_IMAGEMASK_NONE,
       false},
  };
  // A stream for the SMask reference, which the case names as 4 0 R (the
  // new document holds three objects).
  pdf_stream* smask =
      m_Doc.Stream("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "x");
  // The stream has to be made before the loop: the loop adds streams of its own, and the first of
  // them would otherwise take number 4 and become the soft mask that the SoftMaskWins row refers
  // to.
  ASSERT_EQ(smask->GetObjNum(), 4u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_image image(m_Doc.doc());
    // Loading succeeds even for the NoSize row, where width and height come back as 0, so a return
    // of 1 does not promise usable dimensions.
    ASSERT_EQ(image.LoadImageF(m_Doc.Stream(c.dict, "x"), FALSE), 1);
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    // IsMask and GetMaskKind answer different questions. The NoColorSpaceIsMask row has neither a
    // colour space nor an ImageMask entry, and reports 1 here but PDF_IMAGEMASK_NONE below.
    EXPECT_EQ(image.IsMask(), c.mask);
    EXPECT_EQ(image.IsInterpolate(), c.interpolate);
    EXPECT_EQ(image.GetBPC(), c.bpc);
    EXPECT_EQ(image.GetMaskKind(), c.kind);
    EXPECT_EQ(image.GetOC() != nullptr, c.oc);
  }
  // An image without a stream must refuse quietly: the load returns 0, and asking for a source
  // afterwards gives null.
  pdf_image empty(m_Doc.doc());
  EXPECT_EQ(empty.LoadImageF(nullptr, FALSE), 0);
  EXPECT_EQ(empty.LoadDIBSource(), nullptr);
}

// Covers the two ownership models side by side: an image shared through the document's cache, and
// an inline image that belongs to its holder.
TEST_F(ImageTest, SharingCopyingAndTheCache) {
  pdf_stream* indirect =
      m_Doc.Stream("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "x");
  pdf_image* cached = m_Doc.doc()->LoadImageF(indirect);
  ASSERT_NE(cached, nullptr);
  // A reference to the stream must lead to the same cache entry as the stream itself, so the two
  // loads are compared by pointer.
  pdf_reference ref(m_Doc.doc(), indirect->GetObjNum());
  EXPECT_EQ(m_Doc.doc()->LoadImageF(&ref), cached);
  // Shared: Clone gives the image itself and Release leaves it to the cache.
  EXPECT_EQ(cached->Clone(), cached);
  // The pointer is still compared after this call, which holds only because the cache keeps the
  // image alive; the next load must return the same address.
  cached->Release();
  EXPECT_EQ(m_Doc.doc()->LoadImageF(indirect), cached);
  EXPECT_EQ(m_Doc.doc()->LoadImageF(nullptr), nullptr);
  // A dictionary that is not a stream gives null even though it has a Width entry. The object was
  // never added to the document, so the test destroys it itself.
  pdf_object* not_stream = pdftest::Parse("<< /Width 1 >>");
  EXPECT_EQ(m_Doc.doc()->LoadImageF(not_stream), nullptr);
  not_stream->Destroy();

  // An inline image owns its stream and dictionary; its clone owns copies.
  pdf_object* dict = pdftest::Parse("<< /W 2 /H 1 /CS /G /BPC 8 >>");
  pdf_stream* stream = static_cast<pdf_stream*>(
      pdftest::Parse("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                     "/Length 2 >>\nstream\nab\nendstream"));
  ASSERT_TRUE(stream && stream->GetType() == PDFOBJ_STREAM);
  pdf_image* inline_image = new pdf_image(m_Doc.doc());
  // TRUE marks the image as inline. From here on the test does not destroy the stream, nor the
  // dictionary set on the next line, because the image frees them.
  inline_image->LoadImageF(stream, TRUE);
  inline_image->SetInlineDict(dict);
  // Unlike the cached image above, whose Clone returns itself, this one must yield a new object
  // with its own stream and its own inline dictionary. Hence the pointer comparisons that follow.
  pdf_image* copy = inline_image->Clone();
  ASSERT_NE(copy, inline_image);
  EXPECT_NE(copy->GetStream(), stream);
  EXPECT_TRUE(copy->IsInline());
  ASSERT_NE(copy->GetInlineDict(), nullptr);
  EXPECT_NE(copy->GetInlineDict(), dict);
  // Frees the original stream and dictionary before the copy is decoded. Had the clone shared
  // either of them, the decode below would read freed memory.
  inline_image->Release();
  // The copy still decodes on its own.
  std::unique_ptr<pdf_image_source> source(copy->LoadDIBSource());
  ASSERT_NE(source, nullptr);
  // At 2 by 1 pixels and 8 bits of grey, a scanline is exactly the two data bytes, so the text
  // comes back unchanged.
  EXPECT_EQ(std::string((const char*)source->GetScanline(0), 2), "ab");
  copy->Release();
}

// A document without page data has no cache: an image over one of its
// indirect streams belongs to the caller, and Release must free it (the
// sanitizer build reports the leak otherwise).
TEST(ImageCacheTest, IndirectImageWithoutPageDataIsFreedByRelease) {
  pdf_document doc;  // no module context, so no page data
  doc.CreateNewDoc();
  ASSERT_EQ(doc.GetPageData(), nullptr);
  pdf_object* dict =
      pdftest::Parse("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>");
  ASSERT_TRUE(dict && dict->GetType() == PDFOBJ_DICTIONARY);
  // One pixel at 8 bits needs exactly one byte. The buffer comes from the library's allocator and
  // goes to the stream, so the test does not free it.
  unsigned char* buf = (unsigned char*)VX_AllocMemory(1);
  buf[0] = 'x';
  pdf_stream* stream = new pdf_stream(buf, 1, static_cast<pdf_dictionary*>(dict));
  // The stream must become indirect, since that is the kind a document with page data would share
  // through its cache.
  ASSERT_NE(doc.AddIndirectObject(stream), 0u);
  pdf_image* image = doc.LoadImageF(stream);
  ASSERT_NE(image, nullptr);
  pdf_image* second = doc.LoadImageF(stream);
  EXPECT_NE(second, image);  // not shared: each caller owns its own
  // With no cache to share through, Clone has to make a real copy, stream included, although the
  // source stream is indirect.
  pdf_image* copy = image->Clone();
  EXPECT_NE(copy, image);
  EXPECT_NE(copy->GetStream(), stream);
  EXPECT_EQ(copy->GetWidth(), 1);
  // Three separate images, so three releases; none of them may affect the other two.
  image->Release();
  second->Release();
  copy->Release();
}

// ------------------------------------------------------------ writing

// A w × h bitmap of `format` with a pattern of colours, alpha and bits.
std::unique_ptr<vx_dib> Pattern(int w, int h, VX_DibFormat format, bool palette) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  // EXPECT is used rather than ASSERT because gtest's fatal assertions need a function returning
  // void.
  EXPECT_EQ(dib->Create(w, h, format), 1);
  int bpp = dib->GetBPP();
  for (int y = 0; y < h; y++) {
    uint8_t* row = dib->GetBuffer() + (size_t)y * dib->GetPitch();
    // Clears the padding at the end of the row as well as the pixels. The 1-bit branch depends on
    // this, because it only ever sets bits.
    memset(row, 0, dib->GetPitch());
    for (int x = 0; x < w; x++) {
      if (bpp == 1) {
        // The leftmost pixel is the highest bit of its byte. For x = 3, y = 0 the sum divides by
        // 3, so 0x80 >> 3 sets 0x10 in byte 0.
        if ((x + y) % 3 == 0) row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
      } else if (bpp == 8) {
        row[x] = (uint8_t)(x * 7 + y * 13);
      } else {
        // Three or four bytes per pixel. At the 19 by 7 size used for read-back the three values
        // peak at 180, 120 and 108, so they do not wrap and form smooth ramps, which keeps the
        // loss from JPEG coding small.
        int step = bpp / 8;
        row[step * x] = (uint8_t)(x * 10);
        row[step * x + 1] = (uint8_t)(y * 20);
        row[step * x + 2] = (uint8_t)(x * y);
        // Alpha is 0 on every fourth diagonal. Elsewhere x * 30 + 15 is odd and stays odd when cut
        // to a byte (x = 9 gives 285, stored as 29), so it never becomes 0 by accident. The JBIG2
        // mask check relies on that split between zero and non-zero.
        if (step == 4) row[step * x + 3] = (uint8_t)((x + y) % 4 == 0 ? 0 : x * 30 + 15);
      }
    }
  }
  if (palette) {
    if (bpp == 1) {
      dib->SetPaletteEntry(0, 0xFF102030);
      dib->SetPaletteEntry(1, 0xFFC0B0A0);
    } else {
      // Red rises, green falls and blue rises at half speed: entry 100 is 0xFF649B32. No entry is
      // a plain grey of its own index, so a palette lost in writing shows up as a colour
      // difference.
      for (int i = 0; i < 256; i++)
        dib->SetPaletteEntry(i, 0xFF000000u | (uint32_t)i << 16 | (uint32_t)(255 - i) << 8 | i / 2);
    }
  }
  return dib;
}

// Turns a dictionary entry into text that can be compared with a table column. A missing
// dictionary or key gives "-", which the tables use for "no such entry".
std::string Name(const pdf_dictionary* dict, const char* key) {
  pdf_object* obj = dict ? dict->GetElementValue(key) : nullptr;
  if (!obj) return "-";
  if (obj->GetType() == PDFOBJ_ARRAY) {
    pdf_array* a = static_cast<pdf_array*>(obj);
    // Joins the first element and the integer at index 2. In an Indexed colour space that is the
    // highest palette index, so a 256-entry palette reads "[Indexed 255]" and a two-entry one
    // "[Indexed 1]".
    return "[" + pdftest::Str(a->GetString(0)) + " " + std::to_string(a->GetInteger(2)) + "]";
  }
  return pdftest::Str(obj->GetString());
}

// One bitmap format and flag combination, with the dictionary entries the written stream must
// have. The strings use the same "-" convention as Name, so they can be compared directly.
struct write_case {
  const char* name;
  VX_DibFormat format;
  bool palette;
  int flags;
  const char* color_space;  // "-" none; "[Indexed n]" for Indexed
  int bpc;
  const char* filter;
  bool image_mask;
  const char* smask_filter;  // "-": no soft mask, "" uncompressed
  int tolerance;             // read-back colour difference allowed
};

// The order of the rows is also the drawing order in the saved file, and the pdfimages listing is
// matched against it line by line.
std::vector<write_case> WriteCases() {
  return {
      {"Argb", VX_DIB_Argb, false, 0, "DeviceRGB", 8, "-", false, "", 0},
      {"ArgbDct", VX_DIB_Argb, false, PDF_IMAGE_DCT, "DeviceRGB", 8, "DCTDecode", false, "", 40},
      {"ArgbDctMaskDct", VX_DIB_Argb, false, PDF_IMAGE_DCT | PDF_IMAGE_SMASK_DCT, "DeviceRGB", 8,
       "DCTDecode", false, "DCTDecode", 40},
      {"ArgbMaskJbig2", VX_DIB_Argb, false, PDF_IMAGE_SMASK_JBIG2, "DeviceRGB", 8, "-", false,
       "JBIG2Decode", 0},
      {"Rgb", VX_DIB_Rgb, false, 0, "DeviceRGB", 8, "-", false, "-", 0},
      {"Rgb32", VX_DIB_Rgb32, false, 0, "DeviceRGB", 8, "-", false, "-", 0},
      {"Gray8", VX_DIB_8bppIndexed, false, 0, "DeviceGray", 8, "-", false, "-", 0},
      {"Gray8Dct", VX_DIB_8bppIndexed, false, PDF_IMAGE_DCT, "DeviceGray", 8, "DCTDecode", false,
       "-", 40},
      {"Palette8", VX_DIB_8bppIndexed, true, 0, "[Indexed 255]", 8, "-", false, "-", 0},
      {"Palette8Dct", VX_DIB_8bppIndexed, true, PDF_IMAGE_DCT, "DeviceRGB", 8, "DCTDecode", false,
       "-", 40},
      {"Gray1", VX_DIB_1bppIndexed, false, 0, "DeviceGray", 1, "-", false, "-", 0},
      {"Palette1", VX_DIB_1bppIndexed, true, 0, "[Indexed 1]", 1, "-", false, "-", 0},
      {"Mask1", VX_DIB_1bppMask, false, 0, "-", 1, "-", true, "-", 0},
      {"Gray1Jbig2", VX_DIB_1bppIndexed, false, PDF_IMAGE_JBIG2, "DeviceGray", 1, "JBIG2Decode",
       false, "-", 0},
      {"Palette1Jbig2", VX_DIB_1bppIndexed, true, PDF_IMAGE_JBIG2, "[Indexed 1]", 1, "JBIG2Decode",
       false, "-", 0},
      {"Mask1Jbig2", VX_DIB_1bppMask, false, PDF_IMAGE_JBIG2, "-", 1, "JBIG2Decode", true, "-", 0},
      // DCT has nothing to offer a 1-bit bitmap: it is written uncompressed.
      {"Gray1Dct", VX_DIB_1bppIndexed, false, PDF_IMAGE_DCT, "DeviceGray", 1, "-", false, "-", 0},
  };
}

// The colour the bitmap shows at (x, y); a mask gives paint or not.
uint32_t Shown(const vx_dib* dib, int x, int y) {
  // The original bitmap and the decoded source both go through PixelArgb, so palettes and pixel
  // layouts are resolved the same way on each side of a comparison.
  const uint8_t* row = dib->GetScanline(y);
  return imgtest::PixelArgb(dib, row, x);
}

TEST_F(ImageTest, SetImageWritesWhatReadsBack) {
  // 19 is not a multiple of 8, so 1-bit rows end in a partly used byte: (19 + 7) / 8 = 3 bytes per
  // row.
  const int w = 19, h = 7;
  for (const write_case& c : WriteCases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<vx_dib> dib = Pattern(w, h, c.format, c.palette);
    pdf_image image(m_Doc.doc());
    ASSERT_EQ(image.SetImage(dib.get(), c.flags), PDF_IMAGEWRITE_OK);
    ASSERT_NE(image.GetStream(), nullptr);
    pdf_dictionary* dict = image.GetDict();
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(image.GetWidth(), w);
    EXPECT_EQ(image.GetHeight(), h);
    EXPECT_EQ(image.IsMask(), c.format == VX_DIB_1bppMask ? 1 : 0);
    EXPECT_EQ(Name(dict, "Type"), "XObject");
    EXPECT_EQ(Name(dict, "Subtype"), "Image");
    EXPECT_EQ(dict->GetInteger("Width"), w);
    EXPECT_EQ(Name(dict, "ColorSpace"), c.color_space);
    EXPECT_EQ(dict->GetInteger("BitsPerComponent"), c.bpc);
    EXPECT_EQ(Name(dict, "Filter"), c.filter);
    EXPECT_EQ(dict->GetBoolean("ImageMask") != 0, c.image_mask);
    pdf_stream* smask = dict->GetStream("SMask");
    if (std::string(c.smask_filter) == "-") {
      EXPECT_EQ(smask, nullptr);
    } else {
      ASSERT_NE(smask, nullptr);
      // A stream can only be reached from a dictionary through a reference, so the soft mask must
      // have an object number of its own.
      EXPECT_NE(smask->GetObjNum(), 0u);
      // An empty string in the table means a mask without compression, which has no Filter entry
      // and therefore reads as "-".
      EXPECT_EQ(Name(smask->GetDict(), "Filter"), c.smask_filter[0] ? c.smask_filter : "-");
    }
    if (std::string(c.filter) == "-" && !c.image_mask) {
      // Raw rows: W × 3 bytes for RGB, W or (W + 7) / 8 for the others.
      uint32_t row = c.bpc == 1                                  ? (w + 7) / 8
                     : std::string(c.color_space) == "DeviceRGB" ? w * 3
                                                                 : w;
      // Rows are stored without the bitmap's padding. For 19 by 7 that is 57 * 7 = 399 bytes in
      // RGB, 133 at 8 bits and 21 at 1 bit. Argb also gives 399, since its alpha goes to the soft
      // mask.
      EXPECT_EQ(image.GetStream()->GetRawSize(), row * h);
    }
    // Read back through the image source.
    pdf_image_source* mask = nullptr;
    std::unique_ptr<pdf_image_source> source(image.LoadDIBSource(&mask));
    // The mask source returned through the pointer belongs to the caller. It stays null when there
    // is no soft mask, which the unique_ptr accepts.
    std::unique_ptr<pdf_image_source> owned_mask(mask);
    ASSERT_NE(source, nullptr);
    int worst = 0;
    for (int y = 0; y < h; y++) {
      const uint8_t* row = source->GetScanline(y);
      for (int x = 0; x < w; x++) {
        uint32_t want = Shown(dib.get(), x, y);
        uint32_t got = imgtest::PixelArgb(source.get(), row, x);
        // Stencil pixels are either painted or not, so they must match exactly and the tolerance
        // does not apply.
        if (c.image_mask) {
          EXPECT_EQ(got, want) << x << "," << y;
          continue;
        }
        // Shifts of 0, 8 and 16 cover the three colour bytes. The alpha byte is left out because
        // transparency is compared through the separate mask below. Only the largest difference is
        // kept, so a bad case fails once and not for each pixel.
        for (int s = 0; s < 24; s += 8) {
          int d = abs((int)((got >> s) & 0xFF) - (int)((want >> s) & 0xFF));
          if (d > worst) worst = d;
        }
      }
    }
    EXPECT_LE(worst, c.tolerance);
    if (smask) {
      ASSERT_NE(mask, nullptr);
      for (int y = 0; y < h; y++) {
        const uint8_t* row = mask->GetScanline(y);
        for (int x = 0; x < w; x++) {
          // Byte 3 of a four-byte pixel. This indexing holds because only the Argb rows of the
          // table expect a soft mask.
          int alpha = dib->GetScanline(y)[4 * x + 3];
          int got = imgtest::PixelArgb(mask, row, x) & 0xFF;
          // A JBIG2 mask has one bit per pixel, so partial alpha is lost: 45 reads back as 255,
          // and only 0 stays 0.
          if (std::string(c.smask_filter) == "JBIG2Decode")
            EXPECT_EQ(got, alpha ? 255 : 0) << x << "," << y;
          else
            EXPECT_LE(abs(got - alpha), c.tolerance) << x << "," << y;
        }
      }
    }
  }
}

// A refused write must leave both the image and the document as they were. Each row fails for a
// different reason, from missing input to an encoder that gives up.
TEST_F(ImageTest, FailedWritesChangeNothing) {
  std::unique_ptr<vx_dib> gray = Pattern(8, 2, VX_DIB_8bppIndexed, false);
  // libjpeg refuses sides above 65500 pixels.
  std::unique_ptr<vx_dib> wide = Pattern(70000, 1, VX_DIB_Rgb, false);
  // Only the mask is to be JPEG coded in the row that uses this bitmap, so the colour data is
  // acceptable and the failure comes from the soft mask alone.
  std::unique_ptr<vx_dib> wide_alpha = Pattern(70000, 1, VX_DIB_Argb, false);
  std::unique_ptr<vx_dib> cmyk = Pattern(4, 1, VX_DIB_Cmyk, false);
  // Never given a size or a buffer, so it stands for a bitmap object that exists but holds
  // nothing.
  vx_dib empty;
  const struct {
    const char* name;
    const vx_dib_source* bitmap;
    int flags;
    pdf_image_write_status status;
  } cases[] = {
      {"Empty", &empty, 0, PDF_IMAGEWRITE_EMPTY},
      {"Null", nullptr, 0, PDF_IMAGEWRITE_EMPTY},
      {"Jbig2NeedsOneBit", gray.get(), PDF_IMAGE_JBIG2, PDF_IMAGEWRITE_FORMAT},
      {"Cmyk", cmyk.get(), 0, PDF_IMAGEWRITE_FORMAT},
      {"DctEncoderFails", wide.get(), PDF_IMAGE_DCT, PDF_IMAGEWRITE_ENCODER},
      {"SoftMaskEncoderFails", wide_alpha.get(), PDF_IMAGE_SMASK_DCT, PDF_IMAGEWRITE_ENCODER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_image image(m_Doc.doc());
    // The image already holds a written bitmap, which must survive.
    ASSERT_EQ(image.SetImage(gray.get(), 0), PDF_IMAGEWRITE_OK);
    pdf_stream* stream = image.GetStream();
    // The same stream pointer could still hide a dictionary edited in place, so its serialised
    // text is kept for comparison too.
    std::string before = pdftest::Write(stream->GetDict());
    uint32_t last = m_Doc.doc()->GetLastObjNum();
    EXPECT_EQ(image.SetImage(c.bitmap, c.flags), c.status);
    EXPECT_EQ(image.GetStream(), stream);
    EXPECT_EQ(pdftest::Write(stream->GetDict()), before);
    // The 8 by 2 grey bitmap at one byte per pixel.
    EXPECT_EQ(stream->GetRawSize(), 16u);
    EXPECT_EQ(image.GetWidth(), 8);
    // An unchanged last number shows that the failed call left no new object behind, such as a
    // soft mask that nothing refers to.
    EXPECT_EQ(m_Doc.doc()->GetLastObjNum(), last);
  }
}

// The reading end of a memory writer: what was written so far.
class writer_reader : public vxi_stream_reader {
 public:
  // Holds a plain pointer and does not own the writer, which must outlive this reader.
  explicit writer_reader(const vx_memory_streamwriter* writer) : m_pWriter(writer) {}
  // Asked of the writer on each call, so data written after the reader was built becomes readable
  // at once.
  int GetSize() const override { return m_pWriter->GetSize(); }
  int GetPos() const override { return m_Pos; }
  VX_BOOL SeekPos(int pos) override {
    // A position equal to the size is allowed and means the end of the data.
    if (pos < 0 || pos > GetSize()) return FALSE;
    m_Pos = pos;
    return TRUE;
  }
  VX_BOOL Read(void* buf, int size) override {
    // The position moves only after a successful read, so a failed one can be retried from the
    // same place.
    if (!ReadAt(m_Pos, buf, size)) return FALSE;
    m_Pos += size;
    return TRUE;
  }
  VX_BOOL ReadAt(int offset, void* buf, int size) override {
    // A read is all or nothing: with 16 bytes stored, asking for 8 at offset 10 fails and copies
    // nothing, where a short read would return 6.
    if (offset < 0 || size < 0 || offset + size > GetSize()) return FALSE;
    memcpy(buf, m_pWriter->GetBuffer() + offset, size);
    return TRUE;
  }

 private:
  const vx_memory_streamwriter* m_pWriter;
  int m_Pos = 0;
};

// With a writer and a reader the pixel data go through the scratch store
// and the stream reads them back from it.
TEST_F(ImageTest, SetImageThroughAScratchStore) {
  const struct {
    const char* name;
    VX_DibFormat format;
    int flags;
  } cases[] = {{"Raw", VX_DIB_Rgb, 0},
               {"Dct", VX_DIB_Rgb, PDF_IMAGE_DCT},
               {"Jbig2", VX_DIB_1bppIndexed, PDF_IMAGE_JBIG2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<vx_dib> dib = Pattern(13, 5, c.format, false);
    vx_memory_streamwriter writer;
    // The declaration order matters. The stream keeps a pointer to the reader, and the reader one
    // to the writer, so the image is declared last and destroyed first.
    writer_reader reader(&writer);
    pdf_image image(m_Doc.doc());
    ASSERT_EQ(image.SetImage(dib.get(), c.flags, &writer, &reader), PDF_IMAGEWRITE_OK);
    ASSERT_GT(writer.GetSize(), 0);
    // The store must hold this stream's data and nothing else, so the two sizes agree exactly.
    EXPECT_EQ(image.GetStream()->GetRawSize(), (uint32_t)writer.GetSize());
    EXPECT_EQ(image.GetStream()->GetFileReader(), &reader);
    std::unique_ptr<pdf_image_source> source(image.LoadDIBSource());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetWidth(), 13);
    // JPEG is lossy, so for that row only a successful decode and the width are checked; the other
    // two must return the exact pixels.
    if (c.flags != PDF_IMAGE_DCT) {
      for (int y = 0; y < 5; y++)
        for (int x = 0; x < 13; x++)
          EXPECT_EQ(imgtest::PixelArgb(source.get(), source->GetScanline(y), x),
                    Shown(dib.get(), x, y));
    }
  }
}

// JPEG data of a small grey or RGB picture.
std::string Jpeg(int comps) {
  vx_jpeg_module* jpeg = VX_GetCodecMgr()->GetJpegModule();
  std::vector<uint8_t> rows(16 * 8 * 4, 0x80);
  // The values wrap at 256, for instance 86 * 3 = 258 is stored as 2. The picture's content is
  // unimportant because the tests look at the wrapping and not at the colours.
  for (size_t i = 0; i < rows.size(); i++) rows[i] = (uint8_t)(i * 3);
  VX_LPBYTE out = nullptr;
  VX_DWORD size = 0;
  // The pitch is 64 bytes for both kinds: an RGB row uses 48 of them and a grey row 16. The
  // encoder allocates the output, which is copied into the string and then freed here.
  EXPECT_EQ(jpeg->EncodeRows(rows.data(), 16, 8, 16 * 4, comps == 1 ? 8 : 24, FALSE, out, size), 1);
  std::string data((const char*)out, size);
  VX_FreeMemory(out);
  return data;
}

TEST_F(ImageTest, SetJpegImageWrapsTheFile) {
  const struct {
    const char* name;
    int comps;
    const char* space;
  } cases[] = {{"Gray", 1, "DeviceGray"}, {"Rgb", 3, "DeviceRGB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string jpeg = Jpeg(c.comps);
    // The same expectations run for both overloads, so bytes in memory and a stream reader must
    // produce the same dictionary.
    for (int from_reader = 0; from_reader < 2; from_reader++) {
      SCOPED_TRACE(from_reader ? "reader" : "bytes");
      pdf_image image(m_Doc.doc());
      vx_memory_streamreader reader((VX_LPBYTE)jpeg.data(), (int)jpeg.size(), FALSE);
      pdf_image_write_status status =
          from_reader ? image.SetJpegImage(&reader)
                      : image.SetJpegImage((const uint8_t*)jpeg.data(), (uint32_t)jpeg.size());
      ASSERT_EQ(status, PDF_IMAGEWRITE_OK);
      pdf_dictionary* dict = image.GetDict();
      EXPECT_EQ(Name(dict, "ColorSpace"), c.space);
      EXPECT_EQ(Name(dict, "Filter"), "DCTDecode");
      EXPECT_EQ(dict->GetInteger("BitsPerComponent"), 8);
      EXPECT_EQ(dict->GetInteger("Width"), 16);
      EXPECT_EQ(dict->GetInteger("Height"), 8);
      EXPECT_EQ(image.GetWidth(), 16);
      EXPECT_EQ(image.IsMask(), 0);
      // Grey data carry no colour transform, which the dictionary says.
      EXPECT_EQ(dict->KeyExist("DecodeParms") != 0, c.comps == 1);
      if (!from_reader) {
        // The bytes go in as they are, undecoded.
        pdf_stream_acc acc;
        acc.LoadAllData(image.GetStream(), TRUE);
        EXPECT_EQ(std::string((const char*)acc.GetData(), acc.GetSize()), jpeg);
      }
    }
  }
  pdf_image image(m_Doc.doc());
  // Data that is not JPEG is a format error, while null with length 0 counts as empty input. After
  // the rejection the image still has no stream.
  EXPECT_EQ(image.SetJpegImage((const uint8_t*)"not a jpeg", 10), PDF_IMAGEWRITE_FORMAT);
  EXPECT_EQ(image.GetStream(), nullptr);
  EXPECT_EQ(image.SetJpegImage(nullptr, 0), PDF_IMAGEWRITE_EMPTY);
  // These bytes only begin a JPEG file and stop before any frame header, so there is no size or
  // component count to build a dictionary from.
  EXPECT_EQ(image.InitJPEG((const uint8_t*)"\xFF\xD8\xFF", 3), nullptr);
}

// A one-page file drawing every written image, saved to `path`.
void SaveWithImages(pdf_document* doc, const std::vector<pdf_image*>& images,
                    const std::string& path) {
  pdf_dictionary* page = doc->CreateNewPage(0);
  // A fatal assertion leaves only this function, so the caller carries on and would then fail at
  // the qpdf check.
  ASSERT_NE(page, nullptr);
  pdf_array* box = new pdf_array;
  for (int v : {0, 0, 612, 792}) box->AddInteger(v);
  page->SetAt("MediaBox", box);
  pdf_dictionary* xobjects = new pdf_dictionary;
  std::string content;
  for (size_t i = 0; i < images.size(); i++) {
    // Images are drawn by name through the page's resources, and those entries are references, so
    // each stream needs an object number first.
    uint32_t objnum = doc->AddIndirectObject(images[i]->GetStream());
    std::string name = "Im" + std::to_string(i);
    xobjects->SetAtReference(name.c_str(), doc, objnum);
    // Draws each image into a 50 by 50 square, 60 units after the previous one: index 0 starts at
    // x = 10 and index 2 at 130. The q and Q pair restores the matrix, so the offsets do not add
    // up from image to image.
    content += "q 50 0 0 50 " + std::to_string(10 + 60 * i) + " 10 cm /" + name + " Do Q\n";
  }
  pdf_dictionary* resources = new pdf_dictionary;
  resources->SetAt("XObject", xobjects);
  page->SetAt("Resources", resources);
  pdf_stream* contents = new pdf_stream(nullptr, 0, new pdf_dictionary);
  contents->SetData((const unsigned char*)content.data(), (uint32_t)content.size(), FALSE, FALSE);
  page->SetAtReference("Contents", doc, doc->AddIndirectObject(contents));
  pdf_creator creator(doc);
  ASSERT_NE(creator.Create(path.c_str(), 0), 0);
}

TEST_F(ImageTest, WrittenImagesPassQpdfAndPdfimages) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfimages");
  const int w = 19, h = 7;
  std::vector<write_case> cases = WriteCases();
  std::vector<std::unique_ptr<vx_dib>> bitmaps;
  std::vector<std::unique_ptr<pdf_image>> images;
  // A non-owning list in drawing order; the vector above keeps the images alive until the file is
  // saved.
  std::vector<pdf_image*> raw;
  for (const write_case& c : cases) {
    bitmaps.push_back(Pattern(w, h, c.format, c.palette));
    images.emplace_back(new pdf_image(m_Doc.doc()));
    ASSERT_EQ(images.back()->SetImage(bitmaps.back().get(), c.flags), PDF_IMAGEWRITE_OK) << c.name;
    raw.push_back(images.back().get());
  }
  std::string jpeg = Jpeg(3);
  images.emplace_back(new pdf_image(m_Doc.doc()));
  ASSERT_EQ(images.back()->SetJpegImage((const uint8_t*)jpeg.data(), (uint32_t)jpeg.size()),
            PDF_IMAGEWRITE_OK);
  raw.push_back(images.back().get());
  std::string path = vxtest::ScratchDir() + "/images.pdf";
  SaveWithImages(m_Doc.doc(), raw, path);

  std::string out;
  // qpdf exits with 0 only when it finds neither errors nor warnings. Its error output is merged
  // in so that a failure prints the reason.
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &out), 0)
      << out;
  out.clear();
  ASSERT_EQ(vxtest::RunCommand("pdfimages -list " + vxtest::ShellQuote(path), &out), 0);
  // One line per image and soft mask, in drawing order.
  std::istringstream lines(out);
  std::string line;
  // The listing starts with a heading and a ruled line, and both are read and dropped.
  std::getline(lines, line);
  std::getline(lines, line);
  // Each call consumes one line of the listing, so the calls must follow the drawing order
  // exactly; one extra or missing entry shifts all later comparisons.
  auto next = [&](const std::string& what, const std::string& type, int width, int height,
                  const std::string& color, int bpc, const std::string& enc) {
    SCOPED_TRACE(what);
    ASSERT_TRUE((bool)std::getline(lines, line));
    std::istringstream f(line);
    std::string page, num, t, c, comp, b, e;
    int lw = 0, lh = 0;
    // All leading columns have to be read to reach the later ones, but page, number and component
    // count are not compared.
    f >> page >> num >> t >> lw >> lh >> c >> comp >> b >> e;
    EXPECT_EQ(t, type);
    EXPECT_EQ(lw, width);
    EXPECT_EQ(lh, height);
    EXPECT_EQ(c, color);
    EXPECT_EQ(atoi(b.c_str()), bpc);
    EXPECT_EQ(e, enc);
  };
  // Translates a filter name into the tool's encoding column, where "image" stands for data
  // without an image codec.
  auto enc_of = [](const std::string& filter) {
    return filter == "DCTDecode" ? "jpeg" : filter == "JBIG2Decode" ? "jbig2" : "image";
  };
  for (const write_case& c : cases) {
    std::string space = c.color_space;
    std::string color = c.image_mask            ? "-"
                        : space == "DeviceRGB"  ? "rgb"
                        : space == "DeviceGray" ? "gray"
                                                : "index";
    next(c.name, c.image_mask ? "stencil" : "image", w, h, color, c.bpc, enc_of(c.filter));
    // A soft mask is listed directly after the image it belongs to. It is always grey, at 1 bit
    // for JBIG2 and 8 bits otherwise.
    if (std::string(c.smask_filter) != "-")
      next(std::string(c.name) + " soft mask", "smask", w, h, "gray",
           std::string(c.smask_filter) == "JBIG2Decode" ? 1 : 8, enc_of(c.smask_filter));
  }
  // The wrapped JPEG was added after the table's images, so its line comes last. It has the 16 by
  // 8 size that Jpeg encodes, not the 19 by 7 of the bitmaps.
  next("jpeg", "image", 16, 8, "rgb", 8, "jpeg");
}

}  // namespace

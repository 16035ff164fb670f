// The page image cache: decoding once, replacing pictures, the byte budget
// and large images kept as their decoding source; the cache keys.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_render_cache.h"
#include "vx/vx_dib.h"

namespace {

// A decoder that makes width × height Rgb32 pictures with a mask and a matte
// colour, and counts its calls.
struct fake_decoder {
  static int calls;
  static vx_dib_source* last;  // the picture made last
  static int width, height;
  static bool with_mask;
  static vx_dib_source* Decode(pdf_document*, pdf_stream*, vx_dib_source** mask, uint32_t* matte,
                               pdf_dictionary*, int) {
    calls++;
    vx_dib* bitmap = new vx_dib;
    if (!bitmap->Create(width, height, VX_DIB_Rgb32)) {
      delete bitmap;
      return nullptr;
    }
    if (with_mask) {
      vx_dib* m = new vx_dib;
      m->Create(width, height, VX_DIB_8bppMask);
      *mask = m;
      *matte = 0x00123456;
    }
    last = bitmap;
    return bitmap;
  }
};
int fake_decoder::calls = 0;
vx_dib_source* fake_decoder::last = nullptr;
int fake_decoder::width = 10;
int fake_decoder::height = 10;
bool fake_decoder::with_mask = true;

class RenderCache : public testing::Test {
 protected:
  void SetUp() override {
    fake_decoder::calls = 0;
    fake_decoder::width = fake_decoder::height = 10;
    fake_decoder::with_mask = true;
    PDF_SetImageDecodeFunc(fake_decoder::Decode);
  }
  void TearDown() override {
    PDF_SetImageDecodeFunc(nullptr);
    for (pdf_stream* stream : m_Keys)
      if (stream) stream->Destroy();
  }
  // Distinct empty streams as keys; the fake decoder does not read them.
  pdf_stream* Key(int i) {
    if (!m_Keys[i]) m_Keys[i] = new pdf_stream(nullptr, 0, new pdf_dictionary);
    return m_Keys[i];
  }
  pdf_stream* m_Keys[8] = {nullptr};
};

TEST_F(RenderCache, SameImageDecodedOnce) {
  pdf_page_render_cache cache(nullptr);
  vx_dib_source *bitmap1, *mask1, *bitmap2, *mask2;
  uint32_t matte1, matte2;
  cache.GetCachedBitmap(Key(0), bitmap1, mask1, matte1, 0);
  cache.GetCachedBitmap(Key(0), bitmap2, mask2, matte2, 0);
  ASSERT_NE(bitmap1, nullptr);
  EXPECT_EQ(bitmap1, bitmap2);
  EXPECT_EQ(mask1, mask2);
  EXPECT_NE(mask1, nullptr);
  EXPECT_EQ(matte1, 0x00123456u);
  EXPECT_EQ(matte2, matte1);
  EXPECT_EQ(fake_decoder::calls, 1);
  EXPECT_EQ(cache.GetDecodeCount(), 1);
  cache.ClearAll();
  EXPECT_EQ(cache.CountEntries(), 0);
  cache.GetCachedBitmap(Key(0), bitmap1, mask1, matte1, 0);
  EXPECT_EQ(fake_decoder::calls, 2);
}

TEST_F(RenderCache, FailedDecodeIsRetried) {
  pdf_page_render_cache cache(nullptr);
  PDF_SetImageDecodeFunc(nullptr);
  vx_dib_source *bitmap, *mask;
  uint32_t matte;
  cache.GetCachedBitmap(Key(0), bitmap, mask, matte, 0);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(cache.CountEntries(), 1);
  PDF_SetImageDecodeFunc(fake_decoder::Decode);
  cache.GetCachedBitmap(Key(0), bitmap, mask, matte, 0);
  EXPECT_NE(bitmap, nullptr);
}

TEST_F(RenderCache, ResetBitmapDropsTheOldMaskAndMatte) {
  pdf_page_render_cache cache(nullptr);
  vx_dib_source *bitmap, *mask;
  uint32_t matte;
  // Never drawn and nothing given: nothing is made.
  cache.ResetBitmap(Key(1), nullptr);
  EXPECT_EQ(cache.CountEntries(), 0);

  cache.GetCachedBitmap(Key(0), bitmap, mask, matte, 0);
  ASSERT_NE(mask, nullptr);
  vx_dib replacement;
  ASSERT_TRUE(replacement.Create(4, 3, VX_DIB_Rgb));
  replacement.Clear(0xFF00FF00);
  cache.ResetBitmap(Key(0), &replacement);
  cache.GetCachedBitmap(Key(0), bitmap, mask, matte, 0);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetWidth(), 4);
  EXPECT_EQ(static_cast<vx_dib*>(bitmap)->GetPixel(1, 1) & 0xFFFFFF, 0x00FF00u);
  // The replaced picture's mask would cut the new one: it is gone.
  EXPECT_EQ(mask, nullptr);
  EXPECT_EQ(matte, 0xFFFFFFFFu);
  EXPECT_EQ(fake_decoder::calls, 1);

  // A null picture empties the entry; the next use decodes again.
  cache.ResetBitmap(Key(0), nullptr);
  cache.GetCachedBitmap(Key(0), bitmap, mask, matte, 0);
  EXPECT_EQ(fake_decoder::calls, 2);
}

TEST_F(RenderCache, BudgetEvictsLeastRecentlyUsed) {
  pdf_page_render_cache cache(nullptr);
  fake_decoder::with_mask = false;
  fake_decoder::width = fake_decoder::height = 100;  // 40,000 bytes each
  cache.SetBudget(100000);
  vx_dib_source *bitmap, *mask;
  uint32_t matte;
  pdf_image_cache* first = cache.GetCachedBitmap(Key(0), bitmap, mask, matte, 0);
  cache.GetCachedBitmap(Key(1), bitmap, mask, matte, 0);
  EXPECT_EQ(cache.GetMemorySize(), 80000);
  cache.GetCachedBitmap(Key(2), bitmap, mask, matte, 0);
  EXPECT_LE(cache.GetMemorySize(), 100000);
  EXPECT_EQ(first->m_pCachedBitmap, nullptr);
  // The evicted image decodes again when drawn again.
  cache.GetCachedBitmap(Key(0), bitmap, mask, matte, 0);
  EXPECT_NE(bitmap, nullptr);
  EXPECT_EQ(fake_decoder::calls, 4);

  // An entry a loader is using stays even when it is the oldest.
  pdf_image_cache* held = cache.GetCachedBitmap(Key(3), bitmap, mask, matte, 0);
  held->m_UseCount = 1;
  cache.GetCachedBitmap(Key(4), bitmap, mask, matte, 0);
  cache.GetCachedBitmap(Key(5), bitmap, mask, matte, 0);
  EXPECT_NE(held->m_pCachedBitmap, nullptr);
  held->m_UseCount = 0;
}

TEST_F(RenderCache, LargeImagesStayAsTheirSource) {
  fake_decoder::with_mask = false;
  struct size_case {
    int width, height;
    bool kept_as_source;
  } cases[] = {
      {10000, 1000, true},  // 40,000,000 bytes
      {9999, 1000, false},  // 39,996,000 bytes: copied
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.width);
    fake_decoder::width = c.width;
    fake_decoder::height = c.height;
    pdf_image_cache entry(nullptr, Key(0));
    vx_dib_source *bitmap, *mask;
    uint32_t matte;
    entry.GetCachedBitmap(bitmap, mask, matte, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), c.width);
    EXPECT_EQ(bitmap == fake_decoder::last, c.kept_as_source);
  }
}

TEST(RenderModule, DestroyNullDoesNothing) {
  pdf_render_module module;
  module.DestroyDocData(nullptr);
  module.DestroyPageCache(nullptr);
  EXPECT_NE(module.GetRenderData(), nullptr);
  EXPECT_NE(module.GetConfig(), nullptr);
}

TEST(UniqueKey, IntegersInMemoryOrder) {
  pdf_unique_key_gen key;
  key.Generate(4, 1, -2, 3, 0x01020304);
  EXPECT_EQ(key.GetLength(), 16);
  const unsigned char* bytes = (const unsigned char*)key.GetKey();
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[4], 0xFE);
  EXPECT_EQ(bytes[12], 0x04);
  EXPECT_EQ(bytes[15], 0x01);
}

}  // namespace

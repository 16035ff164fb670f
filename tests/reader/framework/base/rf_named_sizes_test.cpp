#include "framework/base/rf_named_sizes.h"

#include <gtest/gtest.h>

#include "framework/base/rf_fileinfo.h"
#include "test_support.h"

namespace {

TEST(RFNamedSizesTest, FontSizeTable) {
  QStringList names;
  vx_array_tmpl<float> sizes;
  RF_GetFontSizeList(names, sizes);
  ASSERT_EQ(16, names.size());
  ASSERT_EQ(16, sizes.GetSize());
  EXPECT_EQ(QStringLiteral("Chuhao"), names.first());
  EXPECT_EQ(42.0f, sizes[0]);
  EXPECT_EQ(QStringLiteral("Bahao"), names.last());
  EXPECT_EQ(5.0f, sizes[15]);
  for (int i = 1; i < sizes.GetSize(); ++i) EXPECT_LT(sizes[i], sizes[i - 1]);
}

TEST(RFNamedSizesTest, FontSizeLookups) {
  const struct {
    const char* name;
    bool found;
    float size;
    float smaller;
  } cases[] = {
      {"Wuhao", true, 10.5f, 7.5f}, {"Chuhao", true, 42.0f, 26.0f}, {"Qihao", true, 5.5f, 5.0f},
      {"Bahao", true, 5.0f, 5.0f},  {"wuhao", false, 0, 0},         {"", false, 0, 0},
      {"Wuhao ", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float size = -1;
    float smaller = -1;
    EXPECT_EQ(c.found, RF_GetFontSizeFromName(QString::fromUtf8(c.name), size));
    EXPECT_EQ(c.found, RF_GetFontSizeFromName_Smaller(QString::fromUtf8(c.name), smaller));
    EXPECT_EQ(c.found ? c.size : -1, size);
    EXPECT_EQ(c.found ? c.smaller : -1, smaller);
  }
}

TEST(RFNamedSizesTest, LineWidths) {
  QStringList names;
  vx_array_tmpl<int> widths;
  RF_GetLineWidthList(names, widths);
  ASSERT_EQ(12, names.size());
  EXPECT_EQ(QStringLiteral("1 dot"), names.first());
  EXPECT_EQ(QStringLiteral("12 dot"), names.last());
  EXPECT_EQ(12, widths[11]);
  int width = -1;
  EXPECT_TRUE(RF_GetLineWidthFromName(QStringLiteral("3 dot"), width));
  EXPECT_EQ(3, width);
  width = -1;
  EXPECT_FALSE(RF_GetLineWidthFromName(QStringLiteral("13 dot"), width));
  EXPECT_FALSE(RF_GetLineWidthFromName(QStringLiteral("3"), width));
  EXPECT_EQ(-1, width);
}

TEST(RFFileInfoTest, MimeFilters) {
  const struct {
    const char* key;
    const char* filter;
  } cases[] = {
      {"image/jpeg", "JPEG images|*.jpeg;*.jpg"},
      {".jpg", "JPEG images|*.jpg"},
      {"text/javascript", "JavaScript module|*.mjs"},
      {".js", "JavaScript|*.js"},
      {"audio/video", "3GPP audio container|*.3gp"},
      {"text/html", "HTML|*.htm;*.html"},
      {"audio/x-midi", "MIDI|*.mid;*.midi"},
      {".7z", "7-zip archive|*.7z"},
      {"application/pdf", "PDF|*.pdf"},
      {"APPLICATION/PDF", ""},
      {"text/html; charset=utf-8", ""},
      {"application/x-unknown", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(QString::fromUtf8(c.filter), RF_MIME2FileFilter(QString::fromUtf8(c.key)));
  }
  // Asking for an unknown key does not make it known.
  EXPECT_TRUE(RF_MIME2FileFilter(QStringLiteral("application/x-unknown")).isEmpty());
}

TEST(RFFileInfoTest, NameAndSuffix) {
  const struct {
    const wchar_t* path;
    const wchar_t* suffix;
    const wchar_t* name;
  } cases[] = {
      {L"/a/b.c/file", L"c/file", L"file"},
      {L"/tmp/archive.tar.gz", L"gz", L"archive.tar.gz"},
      {L"plain", L"", L""},
      {L"", L"", L""},
      {L"/dir/", L"", L""},
      {L"name.pdf", L"pdf", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vx_string::FromUnicode(c.path).c_str());
    CRF_FileInfo info{vx_wstring(c.path)};
    EXPECT_TRUE(info.GetSuffix() == vx_wstring(c.suffix));
    EXPECT_TRUE(info.GetFileName() == vx_wstring(c.name));
  }
}

TEST(RFFileInfoTest, SizeAndTimes) {
  std::string path = vxtest::ScratchDir() + "/seven.bin";
  ASSERT_TRUE(vxtest::WriteFile(path, "1234567"));
  CRF_FileInfo info(vx_wstring::FromUTF8(path.c_str()));
  EXPECT_EQ(7, info.GetFileSize());
  long changed = 0;
  long modified = 0;
  info.GetTimeInfo(changed, modified);
  EXPECT_GT(changed, 0);
  EXPECT_GT(modified, 0);

  CRF_FileInfo missing(vx_wstring::FromUTF8((path + ".missing").c_str()));
  EXPECT_EQ(0, missing.GetFileSize());
  changed = modified = 5;
  missing.GetTimeInfo(changed, modified);
  EXPECT_EQ(0, changed);
  EXPECT_EQ(0, modified);
  EXPECT_EQ(0, CRF_FileInfo().GetFileSize());
}

}  // namespace

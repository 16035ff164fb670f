// The private copy a document reads its file through.
#include <unistd.h>

#include <gtest/gtest.h>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/document/rf_source_file.h"
#include "test_support.h"

namespace {

std::wstring SourcePath(const std::string& path) {
  return QString::fromStdString(path).toStdWString();
}

}  // namespace

// What a document reads its file through keeps the bytes it opened,
// small files copied at once and large ones beside the caller, whatever is
// then done to the file in place; it tells a file of the same bytes from a
// changed one.
TEST(DocumentSourceFile, KeepsTheBytesOpened) {
  struct row {
    const char* what;
    std::function<void(const std::string& path)> change;
  };
  const std::vector<row> rows = {
      {"written in place",
       [](const std::string& path) {
         FILE* f = fopen(path.c_str(), "r+b");
         ASSERT_TRUE(f);
         fputs("theirs", f);
         fclose(f);
       }},
      {"truncated", [](const std::string& path) { ASSERT_EQ(0, truncate(path.c_str(), 0)); }},
      {"appended to",
       [](const std::string& path) {
         FILE* f = fopen(path.c_str(), "ab");
         ASSERT_TRUE(f);
         fputs("theirs", f);
         fclose(f);
       }},
  };
  const std::string dir = vxtest::ScratchDir();
  int n = 0;
  for (const int size : {4096, CRF_SourceFile::kCopyAtOnce + 4096})
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(r.what) + " " + std::to_string(size));
      std::string bytes(size, '\0');
      for (int i = 0; i < size; i++) bytes[i] = (char)(i * 7 + i / 4096);
      const std::string path = dir + "/source" + std::to_string(n++) + ".bin";
      const std::string same = path + ".same";
      vxtest::WriteFile(path, bytes);
      vxtest::WriteFile(same, bytes);
      std::unique_ptr<CRF_SourceFile> source(CRF_SourceFile::Open(SourcePath(path).c_str()));
      ASSERT_TRUE(source);
      ASSERT_TRUE(source->WaitForCopy());
      EXPECT_TRUE(source->SameBytesAs(QString::fromStdString(path)));
      r.change(path);
      std::string back(size, '\0');
      ASSERT_TRUE(source->ReadAt(0, &back[0], size));
      EXPECT_TRUE(back == bytes);
      EXPECT_EQ(size, source->GetSize());
      EXPECT_TRUE(source->SameBytesAs(QString::fromStdString(same)));
      EXPECT_FALSE(source->SameBytesAs(QString::fromStdString(path)));
    }
  // A file that is not there has no source.
  EXPECT_EQ(nullptr, CRF_SourceFile::Open(SourcePath(dir + "/missing.bin").c_str()));
}

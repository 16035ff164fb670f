// Moving a document onto a local file (office and redirected documents):
// local paths only, the old file deleted only after the new one opened,
// and file names from files made safe.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "docmodel_fixture.h"
#include "framework/document/rf_modrecords.h"

namespace {

using docfix::open_doc;
using docfix::W;

// Existence is judged by a successful read, so a file that cannot be read counts as absent.
bool Exists(const std::string& path) {
  std::string bytes;
  return vxtest::ReadFile(path, &bytes);
}

// Each row moves a new one-page document and then checks either the full switch to the new file or
// that nothing changed. The document is first given a state that differs from the expected result,
// so a skipped reset or a premature one shows up.
TEST(DocumentMove, OfficeAndRedirectTable) {
  const std::string dir = vxtest::ScratchDir();
  const struct {
    const char* title;
    bool redirect;
    // For a redirect with an empty target this path is the destination. In the office row that
    // sets it, it names the file whose content does not open.
    std::string source;  // the document's source path ("" none)
    std::string target;
    bool ok;
  } cases[] = {
      {"office: working file to a local path", false, "", dir + "/moved_office.pdf", true},
      {"office: a URL is refused", false, "", "http://127.0.0.1/x.pdf", false},
      {"office: a file URL is refused", false, "", "file://" + dir + "/x.pdf", false},
      {"office: a relative path is refused", false, "", "moved.pdf", false},
      {"office: a folder that does not exist", false, "", dir + "/none/x.pdf", false},
      {"office: a source that does not open", false, dir + "/not_a_pdf.pdf", dir + "/moved_bad.pdf",
       false},
      {"redirect: to the given target", true, "", dir + "/moved_redirect.pdf", true},
      {"redirect: to the source path", true, dir + "/moved_source.pdf", "", true},
      {"redirect: a URL source is refused", true, "http://127.0.0.1/x.pdf", "", false},
      {"redirect: a read-only source is not replaced", true, dir + "/read_only_source.pdf", "",
       false},
  };
  vxtest::WriteFile(dir + "/not_a_pdf.pdf", "not a pdf");
  const std::string readOnly = dir + "/read_only_source.pdf";
  vxtest::WriteFile(readOnly, "the user's own file");
  // The mode alone marks the file as not replaceable. A rename over it would need write permission
  // only on the folder, so the refusal has to come from an explicit check.
  ASSERT_EQ(0, chmod(readOnly.c_str(), 0444));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Written anew for every row, because a successful move deletes it.
    std::string path = docfix::WriteDoc("move_me.pdf", {""}, {});
    std::string before;
    vxtest::ReadFile(path, &before);
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    // open_doc opens with RF_OPEN_LOCAL, the very value a good move must leave, so the type is
    // changed first.
    d.doc->SetOpenType(RF_OPEN_DOWNLOAD);
    d.doc->m_wsSourceURL = W(c.source);
    d.doc->SetUploadNeeded(1);
    pdf_datetime now;
    // One pending record, which success must clear and failure must keep. The file has no Info
    // dictionary, for which docsave_test.cpp expects this call to return 0, so only the count is
    // tested here.
    d.doc->AddDocumentModifyRecord(nullptr, now, 0, 0, L"f", L"", L"", 0, 0, 0, L"x", 0, 0, 0, L"");
    bool ok = c.redirect ? d.doc->SaveRedirect2Direct(W(c.target))
                         : d.doc->SaveOfficeDocument(QString::fromStdString(c.target));
    EXPECT_EQ(c.ok, ok);
    // With target "" and source "/s/moved_source.pdf" the document should end up at
    // "/s/moved_source.pdf".
    std::string moved = c.target.empty() ? c.source : c.target;
    if (c.ok) {
      EXPECT_FALSE(Exists(path)) << "the old file goes after a good reopen";
      EXPECT_EQ(W(moved), d.doc->GetFilePath());
      EXPECT_EQ(RF_OPEN_LOCAL, d.doc->GetOpenType());
      EXPECT_EQ(0, d.doc->m_bUploadNeeded);
      EXPECT_EQ(0, d.doc->GetModifyRecords().GetCount());
      // The document reads its new file: a save appends to it.
      ASSERT_NE(d.doc->GetPage(0)->AddAnnot("Square", pdf_rect(1, 2, 1, 2)), nullptr);
      EXPECT_TRUE(d.doc->Save(nullptr, 0));
      EXPECT_EQ("", pdfopen::QpdfProblems(moved));
      std::string after;
      vxtest::ReadFile(moved, &after);
      // The old bytes must be an exact prefix of the new file, which holds only if the move copied
      // them unchanged and the save then appended.
      EXPECT_EQ(before, after.substr(0, before.size()));
    } else {
      std::string still;
      EXPECT_TRUE(vxtest::ReadFile(path, &still));
      // This comparison has to stay ahead of the closing Save, which adds to the same file.
      EXPECT_EQ(before, still) << "a failure changes nothing";
      EXPECT_EQ(W(path), d.doc->GetFilePath());
      EXPECT_EQ(RF_OPEN_DOWNLOAD, d.doc->GetOpenType());
      EXPECT_EQ(1, d.doc->m_bUploadNeeded);
      EXPECT_EQ(1, d.doc->GetModifyRecords().GetCount());
      EXPECT_EQ(1, d.doc->GetPageCount()) << "the document still reads its file";
      // The leading slash picks out local sources, as a URL has no file here to look for.
      if (!c.source.empty() && c.source[0] == '/') {
        EXPECT_TRUE(Exists(c.source)) << "the source stays when its copy does not open";
      }
      if (c.source == readOnly) {
        std::string kept;
        vxtest::ReadFile(readOnly, &kept);
        EXPECT_EQ("the user's own file", kept);
      }
      // The whole scratch folder is scanned for hidden names ending in ".tmp", so a temporary left
      // by an earlier row fails here too.
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        EXPECT_FALSE(name[0] == '.' && name.size() > 4 &&
                     name.compare(name.size() - 4, 4, ".tmp") == 0)
            << "left behind: " << name;
      }
      if (c.target.find("://") == std::string::npos && !c.target.empty() && c.target[0] == '/') {
        EXPECT_FALSE(Exists(c.target));
      }
      // It still reads its old file soundly: a save appends to it.
      EXPECT_TRUE(d.doc->Save(nullptr, 0));
      EXPECT_EQ("", pdfopen::QpdfProblems(path));
    }
  }
}

// Both slash and backslash separate folders and only the last part is kept. Control characters are
// dropped and outer spaces trimmed, and a result of "" or ".." is replaced by "attachment".
TEST(DocumentMove, SafeFileBaseNames) {
  const struct {
    const wchar_t* from;
    const wchar_t* safe;
  } cases[] = {
      {L"notes.txt", L"notes.txt"},
      {L"../../etc/passwd", L"passwd"},
      {L"..\\..\\boot.ini", L"boot.ini"},
      {L"/abs/path/report.pdf", L"report.pdf"},
      {L"..", L"attachment"},
      {L"a/..", L"attachment"},
      {L"", L"attachment"},
      {L"bad\x01\nname\x7f.txt", L"badname.txt"},
      {L"  spaced.txt  ", L"spaced.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vx_wstring(c.from).UTF8Encode().c_str());
    EXPECT_EQ(vx_wstring(c.safe), RF_SafeFileBaseName(c.from));
  }
  // Declared before the file specification that is given its address, so it is destroyed after it.
  pdf_dictionary dict;
  dict.SetAtString("F", "../../x/evil.sh");
  CRF_FileSpec filespec(&dict);
  EXPECT_EQ(vx_wstring(L"evil.sh"), filespec.GetSafeFileName());
  // The extension comes without its dot.
  EXPECT_EQ(vx_wstring(L"sh"), filespec.GetFileExt());
}

}  // namespace

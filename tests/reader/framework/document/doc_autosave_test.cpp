// A document's local auto-save copies: the copy, its records as JSON and
// the description in the folder of its file id, the store's record, the
// list and paths the page asks for, clearing, and failures that leave
// nothing behind. Also records imported from JSON files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <string>

#include "docmodel_fixture.h"
#include "framework/base/rf_file.h"
#include "framework/document/rf_modrecords.h"
#include "framework/reader/rf_app.h"
#include "framework/storage/rf_autosave.h"

namespace {

using docfix::open_doc;
using docfix::W;

const char kURL[] = "https://zaz.example/files/visit3.pdf";
// The file_id names the folder below the auto-save path, so it has to match the f1 in Folder().
const char kParams[] =
    "{\"project_id\": \"p1\", \"title\": \"Visit 3\", \"user_id\": \"u9\", \"file_id\": \"f1\"}";

// A file that cannot be opened or parsed gives an empty object, so the caller's checks fail key by
// key.
QJsonObject ReadJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QJsonObject();
  return QJsonDocument::fromJson(file.readAll()).object();
}

class DocumentAutoSave : public ::testing::Test {
 protected:
  void SetUp() override {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create("TESVAR", "Lumivo", folder);
    QDir(RF_GetAutoSavePath()).removeRecursively();
    QSettings settings("TESVAR", "Lumivo");
    // These settings live outside the scratch folder and outlast the process, so TearDown removes
    // both keys.
    settings.setValue("backup_path", folder + "/backups");
    settings.setValue("backup_days", 3);
    m_pApp->m_URLFileParams[kURL] = kParams;
    // Object 4 is the Info dictionary, which the records need as a place to be stored.
    m_Input = docfix::WriteDoc("autosave_in.pdf", {""}, {"<< /Title (t) >>"}, "",
                               "/Root 1 0 R /Info 4 0 R");
  }
  void TearDown() override {
    QSettings settings("TESVAR", "Lumivo");
    settings.remove("backup_path");
    settings.remove("backup_days");
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // The source URL links the document to its entry in m_URLFileParams, and through the file_id
  // there to a folder. The save URL and the MD5 end up in the folder's description.
  static void Prepare(CRF_Document* doc) {
    doc->m_wsSourceURL = W(kURL);
    doc->m_wsSURL = L"https://zaz.example/save";
    doc->m_wsFileMD5 = L"0123abcd";
  }
  // A failed ASSERT returns from this helper alone; the test is marked as failed but carries on.
  static void Change(CRF_Document* doc, const wchar_t* field, const wchar_t* value) {
    pdf_datetime now;
    now.CurrentSystem();
    ASSERT_EQ(1, doc->AddDocumentModifyRecord(nullptr, now, 0, 0, field, L"", L"", 0, 0, 0, value,
                                              0, 0, 0, L"entry"));
  }
  QString Folder() const { return RF_GetAutoSavePath() + "/f1"; }

  CRF_App* m_pApp = nullptr;
  std::string m_Input;
};

// Each recorded change writes a copy and its records; the first one also
// describes the folder. What is written reopens with the records.
TEST_F(DocumentAutoSave, ChangesWriteCopiesRecordsAndDescription) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("cmp");
  std::string input;
  ASSERT_TRUE(vxtest::ReadFile(m_Input, &input));
  QString firstCopy, secondCopy;
  {
    open_doc d(m_Input);
    ASSERT_NE(d.doc, nullptr);
    Prepare(d.doc);
    Change(d.doc, L"AGE", L"41");
    Change(d.doc, L"SEX", L"F");
    QJsonArray list = QJsonDocument::fromJson(d.doc->GetAutoSaveList().toUtf8()).array();
    ASSERT_EQ(2, list.size());
    firstCopy = list[0].toObject()["file_name"].toString();
    secondCopy = list[1].toObject()["file_name"].toString();
    // Copy names sort in the order the copies were written. The strict comparison also catches two
    // changes that got the same name.
    EXPECT_LT(firstCopy, secondCopy);
    EXPECT_EQ(QFileInfo(Folder() + "/" + secondCopy).size(),
              list[1].toObject()["file_size"].toVariant().toLongLong());
    EXPECT_FALSE(d.doc->GetAutoSaveList().contains(' '));
    // The records stay pending for the real save.
    EXPECT_EQ(2, d.doc->GetModifyRecords().GetCount());
  }
  ASSERT_TRUE(firstCopy.endsWith(".pdf"));
  QJsonObject description = ReadJson(Folder() + "/file_params.json");
  // The description is written with the first change, so it still names the first copy after the
  // second one. left(17) cuts a name down to its stem, as in 20260101120000000.pdf.
  const struct {
    const char* key;
    QString value;
  } expected[] = {{"file_id", "f1"},
                  {"file_md5", "0123abcd"},
                  {"project_id", "p1"},
                  {"user_id", "u9"},
                  {"title", "Visit 3"},
                  {"file_url", kURL},
                  {"save_url", "https://zaz.example/save"},
                  {"file_name", firstCopy},
                  {"mod_file_name", firstCopy.left(17) + ".json"}};
  for (const auto& e : expected) EXPECT_EQ(e.value, description[e.key].toString()) << e.key;
  // The default -1 tells a missing status from a stored 0.
  EXPECT_EQ(0, description["status"].toInt(-1));

  // The store follows the newest copy, unlike the description.
  RF_AutoSaveRecord last = RF_FindLastAutoSaveRecord("f1");
  EXPECT_EQ(secondCopy, last["file_name"].toString());
  EXPECT_EQ(secondCopy.left(17) + ".json", last["mod_file_name"].toString());
  EXPECT_EQ("zaz.example", last["host"].toString());

  std::string copy = (Folder() + "/" + secondCopy).toStdString();
  EXPECT_EQ("", pdfopen::QpdfProblems(copy));
  // cmp stops after the input's length, so the copy must begin with the untouched input; what the
  // save adds comes after it.
  EXPECT_EQ(0, vxtest::RunCommand("cmp -n " + std::to_string(input.size()) + " " +
                                  vxtest::ShellQuote(m_Input) + " " + vxtest::ShellQuote(copy)));
  // Both ways back: the auto-save version inside the copy, and the side
  // file the page restores from.
  for (int fromSideFile = 0; fromSideFile < 2; fromSideFile++) {
    SCOPED_TRACE(fromSideFile);
    open_doc d(copy);
    ASSERT_NE(d.doc, nullptr);
    Prepare(d.doc);
    // Cleared so that the IsModified check below can be met by the import alone.
    d.doc->SetModified(0, 0);
    if (fromSideFile) {
      QString json;
      QString path = d.doc->GetAutoSaveFilePath(secondCopy, json);
      EXPECT_EQ(Folder() + "/" + secondCopy, path);
      // The side file's path came back through the second argument above, and the import returns
      // the number of records taken, here AGE and SEX.
      EXPECT_EQ(2, d.doc->ImportModifiedData(RF_QString2VXWS(json).c_str()));
    } else {
      d.doc->ImportAutoSaveModifiedData();
    }
    CRF_ModifyRecords& records = d.doc->GetModifyRecords();
    ASSERT_EQ(2, records.GetCount());
    EXPECT_EQ(L"41", records.GetModifyRecord(L"AGE")->m_wsNewVal);
    EXPECT_EQ(L"F", records.GetModifyRecord(L"SEX")->m_wsNewVal);
    EXPECT_TRUE(d.doc->IsModified());
  }

  // Static and given just the URL: the folder is found through the app's parameters, so no open
  // document is needed. Both the folder and the store's record go.
  EXPECT_TRUE(CRF_Document::ClearAutoSaveRecords(W(kURL).c_str()));
  EXPECT_FALSE(QFileInfo::exists(Folder()));
  EXPECT_TRUE(RF_FindLastAutoSaveRecord("f1").isEmpty());
}

// Names from the page name files in the folder only.
TEST_F(DocumentAutoSave, PathsOnlyForPlainNames) {
  open_doc d(m_Input);
  ASSERT_NE(d.doc, nullptr);
  Prepare(d.doc);
  // Accepted names are answered although no such file exists here: the paths are put together from
  // the name, not looked up. With .pdf.enc both endings are dropped, so it shares its .json with
  // the plain .pdf.
  const struct {
    const char* name;
    bool accepted;
    const char* json;
  } cases[] = {{"20260101120000000.pdf", true, "20260101120000000.json"},
               {"20260101120000000.pdf.enc", true, "20260101120000000.json"},
               {"../f2/20260101120000000.pdf", false, ""},
               {"a/b.pdf", false, ""},
               {"..", false, ""},
               {"", false, ""},
               {"/etc/passwd", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A filled string shows that a refused name also empties json and does not leave the caller an
    // old path.
    QString json = "stale";
    QString path = d.doc->GetAutoSaveFilePath(c.name, json);
    EXPECT_EQ(c.accepted ? Folder() + "/" + c.name : QString(), path);
    EXPECT_EQ(c.accepted ? Folder() + "/" + c.json : QString(), json);
  }
  // Without parameters for its URL a document has no folder.
  d.doc->m_wsSourceURL = L"https://zaz.example/other.pdf";
  QString json;
  EXPECT_TRUE(d.doc->GetAutoSaveFilePath("20260101120000000.pdf", json).isEmpty());
  EXPECT_EQ("[]", d.doc->GetAutoSaveList());
  EXPECT_FALSE(d.doc->AddAutoSaveRecord());
  EXPECT_FALSE(CRF_Document::ClearAutoSaveRecords(L"https://zaz.example/other.pdf"));
}

// A file id that cannot name a folder, or a folder that cannot be made,
// writes nothing and records nothing.
TEST_F(DocumentAutoSave, FailuresLeaveNothing) {
  // The first three give no usable id: one climbs out of the folder, one is empty and one is no
  // JSON at all. The last id is fine, but its folder cannot be created.
  const char* params[] = {"{\"file_id\": \"../escape\"}", "{\"file_id\": \"\"}", "not json",
                          "{\"file_id\": \"f2\"}"};
  // "f2" is taken by a plain file.
  ASSERT_TRUE(QDir().mkpath(RF_GetAutoSavePath()));
  ASSERT_TRUE(vxtest::WriteFile((RF_GetAutoSavePath() + "/f2").toStdString(), "x"));
  open_doc d(m_Input);
  ASSERT_NE(d.doc, nullptr);
  Prepare(d.doc);
  for (const char* p : params) {
    SCOPED_TRACE(p);
    // The document stays open while its parameters change, so AddAutoSaveRecord has to read them
    // afresh on each call.
    m_pApp->m_URLFileParams[kURL] = p;
    EXPECT_FALSE(d.doc->AddAutoSaveRecord());
  }
  QStringList entries =
      QDir(RF_GetAutoSavePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  // The store's database lies in the same folder, and its -wal and -shm files come and go with
  // SQLite, so none of the three count as leftovers.
  entries.removeAll("auto_save.sqlite");
  entries.removeAll("auto_save.sqlite-wal");
  entries.removeAll("auto_save.sqlite-shm");
  EXPECT_EQ(QStringList{"f2"}, entries);
  EXPECT_TRUE(RF_FindLastAutoSaveRecord("f2").isEmpty());
  EXPECT_FALSE(QFileInfo::exists(RF_GetAutoSavePath() + "/../escape"));
}

// A side file that is no record list imports nothing and leaves the
// document unmodified.
TEST_F(DocumentAutoSave, ImportOfBadFilesAddsNothing) {
  std::string dir = vxtest::ScratchDir();
  // Four ways to be no list: absent, an object in place of an array, an array cut off in the
  // middle, and zero bytes.
  const struct {
    const char* name;
    const char* bytes;  // null: no file
  } files[] = {{"missing.json", nullptr},
               {"object.json", "{\"name\": \"A\"}"},
               {"cut.json", "[{\"name\": \"A\""},
               {"empty.json", ""}};
  open_doc d(m_Input);
  ASSERT_NE(d.doc, nullptr);
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    std::string path = dir + "/" + f.name;
    if (f.bytes) {
      ASSERT_TRUE(vxtest::WriteFile(path, f.bytes));
    }
    EXPECT_EQ(0, d.doc->ImportModifiedData(W(path).c_str()));
  }
  EXPECT_EQ(0, d.doc->GetModifyRecords().GetCount());
  EXPECT_FALSE(d.doc->IsModified());
}

}  // namespace

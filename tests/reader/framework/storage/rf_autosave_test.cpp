// The auto-save store: its table as sqlite3 sees it, the newest copy, the
// pending list, status updates, clearing into the dated backup, moving a
// folder aside, the folder-name checks and the description check.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "framework/base/rf_file.h"
#include "framework/base/rf_scramble.h"
#include "framework/base/rf_sqlite_engine.h"
#include "framework/reader/rf_app.h"
#include "framework/storage/rf_autosave.h"
#include "test_support.h"

namespace {

// Builds a full record without "host" or "status", which the store fills in itself. The default
// file URL spells its host in capitals, so the tests also see that the host is stored in lower
// case.
RF_AutoSaveRecord Row(const QString& fileId, const QString& fileName,
                      const QString& project = QStringLiteral("p1"),
                      const QString& user = QStringLiteral("u1"),
                      const QString& fileUrl = QStringLiteral("https://ZAZ.example/doc?id=1")) {
  return RF_AutoSaveRecord{{"file_id", fileId},
                           {"file_name", fileName},
                           {"project_id", project},
                           {"user_id", user},
                           {"title", fileId + ".pdf"},
                           {"file_url", fileUrl},
                           {"save_url", QStringLiteral("https://zaz.example/save")},
                           {"file_md5", QStringLiteral("abc")},
                           {"mod_file_name", fileName + ".json"}};
}

// Creates the missing parent folders first, since QFile does not. A short write counts as a
// failure, and the file is closed on return, before a test reads it.
bool WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class AutoSaveStoreTest : public ::testing::Test {
 protected:
  // The store's folder is emptied before a test adds anything, so row counts and lists hold only
  // that test's records. The backup settings give the clearing tests a known folder and three
  // backup days.
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    QDir(RF_GetAutoSavePath()).removeRecursively();
    m_Backup = m_Folder + QStringLiteral("/backups");
    QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
    settings.setValue(QStringLiteral("backup_path"), m_Backup);
    settings.setValue(QStringLiteral("backup_days"), 3);
  }
  // QSettings values persist after the fixture is gone, so both keys are removed here. Destroy is
  // repeated until Get returns null, so that the next test starts without an application object.
  void TearDown() override {
    QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
    settings.remove(QStringLiteral("backup_path"));
    settings.remove(QStringLiteral("backup_days"));
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  QString DbPath() const { return RF_GetAutoSavePath() + QStringLiteral("/auto_save.sqlite"); }
  // Counts the rows of a file id whatever their status, with its own SQL and not through the
  // store's lookups. A query that fails gives -1, so an error cannot pass for "no rows".
  int CountRows(const QString& fileId) {
    QSqlDatabase db = m_pApp->GetAutoSaveSqliteEngine()->GetDatabase();
    // Makes sure that the table exists, so a test whose records were all refused counts 0 and does
    // not get -1.
    RF_InitAutoSaveDatabase(db);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM auto_save_record WHERE file_id = ?"));
    query.addBindValue(fileId);
    if (!query.exec() || !query.next()) return -1;
    return query.value(0).toInt();
  }

  QString m_Folder;
  QString m_Backup;
  CRF_App* m_pApp = nullptr;
};

TEST_F(AutoSaveStoreTest, TableAsSqliteSeesIt) {
  VX_REQUIRE_TOOL("sqlite3");
  // One record goes in first, so that the file, the table and a row are there for the outside
  // tool.
  ASSERT_GT(RF_AddAutoSaveRecord(Row("f1", "20260101120000000.pdf.enc")), 0);
  // The outside tool reads the file while our connection holds it.
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand(
                   "sqlite3 " + vxtest::ShellQuote(DbPath().toStdString()) + " .schema", &out));
  // Each piece is looked for on its own: the order of the columns is free, but a changed name or
  // type fails.
  for (const char* column :
       {"CREATE TABLE auto_save_record", "id INTEGER PRIMARY KEY AUTOINCREMENT", "file_id TEXT",
        "host TEXT", "project_id TEXT", "user_id TEXT", "title TEXT", "file_url TEXT",
        "save_url TEXT", "file_md5 TEXT", "file_name TEXT", "mod_file_name TEXT", "status INTEGER",
        "create_time TEXT", "auto_save_record_file_id"})
    EXPECT_NE(std::string::npos, out.find(column)) << column;
  out.clear();
  ASSERT_EQ(0, vxtest::RunCommand("sqlite3 " + vxtest::ShellQuote(DbPath().toStdString()) +
                                      " 'PRAGMA journal_mode; SELECT file_id, host, status "
                                      "FROM auto_save_record'",
                                  &out));
  // The journal mode comes first, then the row with sqlite3's "|" between the columns. The host is
  // "zaz.example" although the file URL says "ZAZ.example", and the status left out of the record
  // is stored as 0.
  EXPECT_EQ("wal\nf1|zaz.example|0\n", out);
}

TEST_F(AutoSaveStoreTest, NewestFileNameWins) {
  // The newest name is added second and the oldest last, so picking the first row, the last row or
  // the highest id would all give the wrong copy. The mixed ".pdf" and ".pdf.enc" endings must not
  // disturb the comparison.
  for (const char* name :
       {"20260102080000000.pdf.enc", "20260103090000000.pdf", "20260101235959999.pdf.enc"})
    ASSERT_GT(RF_AddAutoSaveRecord(Row("f1", name)), 0);
  // A later name under another file id, which must not win for "f1".
  ASSERT_GT(RF_AddAutoSaveRecord(Row("f2", "20270101000000000.pdf")), 0);
  RF_AutoSaveRecord last = RF_FindLastAutoSaveRecord(QStringLiteral("f1"));
  EXPECT_EQ(QStringLiteral("20260103090000000.pdf"), last.value("file_name").toString());
  EXPECT_EQ(QStringLiteral("u1"), last.value("user_id").toString());
  EXPECT_EQ(QStringLiteral("zaz.example"), last.value("host").toString());
  // RF_UpdateAutoSaveRecordStatus finds its row by this id, so a record that was looked up has to
  // carry it.
  EXPECT_TRUE(last.contains(QStringLiteral("id")));
  EXPECT_TRUE(RF_FindLastAutoSaveRecord(QStringLiteral("none")).isEmpty());
  // The other columns may be left out.
  ASSERT_GT(RF_AddAutoSaveRecord({{"file_id", "bare"}, {"file_name", "a.pdf"}}), 0);
  // Without a file URL there is no host to store. Qt compares a null and an empty QString as
  // equal, so either one passes here.
  EXPECT_EQ(QString(""),
            RF_FindLastAutoSaveRecord(QStringLiteral("bare")).value("host").toString());
  EXPECT_TRUE(RF_FindLastAutoSaveRecord(QStringLiteral("..")).isEmpty());
}

// The file id and the file name become parts of a path, so neither may be empty or contain a
// separator that leads elsewhere. A refusal gives -1, which cannot be mistaken for a row id, as
// those are above 0.
TEST_F(AutoSaveStoreTest, BadRecordsAreRefused) {
  EXPECT_EQ(-1, RF_AddAutoSaveRecord(Row("../f1", "a.pdf")));
  EXPECT_EQ(-1, RF_AddAutoSaveRecord(Row("f1", "")));
  EXPECT_EQ(-1, RF_AddAutoSaveRecord(Row("f1", "../a.pdf")));
  EXPECT_EQ(-1, RF_AddAutoSaveRecord(Row("f1", "sub/a.pdf")));
  // The three refused names under "f1" must not have left a row behind.
  EXPECT_EQ(0, CountRows(QStringLiteral("f1")));
}

TEST_F(AutoSaveStoreTest, PendingListPerHostAndProject) {
  // "f1" gets two pending copies and the rows after it differ from it in one respect each: another
  // file, another project, another host and a failed status.
  ASSERT_GT(RF_AddAutoSaveRecord(Row("f1", "20260101000000000.pdf")), 0);
  ASSERT_GT(RF_AddAutoSaveRecord(Row("f1", "20260102000000000.pdf")), 0);
  ASSERT_GT(RF_AddAutoSaveRecord(Row("f2", "20260101000000000.pdf")), 0);
  ASSERT_GT(RF_AddAutoSaveRecord(Row("f3", "20260101000000000.pdf", "p2")), 0);
  // Only the file URL differs, while the save URL still names zaz.example. That this row stays out
  // of the lists below shows that the host is taken from the file URL.
  ASSERT_GT(RF_AddAutoSaveRecord(
                Row("f4", "20260101000000000.pdf", "p1", "u1", "https://other.example/doc")),
            0);
  qint64 failed = RF_AddAutoSaveRecord(Row("f5", "20260101000000000.pdf"));
  ASSERT_TRUE(RF_UpdateAutoSaveRecordStatus({{"id", failed}}, RF_AUTOSAVE_FAILED));

  // Joins file id and file name, so that one comparison checks which files are listed, which copy
  // of each, and in what order.
  auto ids = [](const QList<RF_AutoSaveRecord>& list) {
    QStringList out;
    for (const RF_AutoSaveRecord& r : list)
      out << r.value("file_id").toString() + "/" + r.value("file_name").toString();
    return out;
  };
  // One, the newest, per file; hosts compare without case.
  EXPECT_EQ(QStringList({"f1/20260102000000000.pdf", "f2/20260101000000000.pdf"}),
            ids(RF_GetAutoSaveList(QStringLiteral("Zaz.Example"), QStringLiteral("p1"), false)));
  // With true as the last argument, copies whose upload failed are listed too, which adds "f5" to
  // the two from before.
  EXPECT_EQ(QStringList({"f1/20260102000000000.pdf", "f2/20260101000000000.pdf",
                         "f5/20260101000000000.pdf"}),
            ids(RF_GetAutoSaveList(QStringLiteral("zaz.example"), QStringLiteral("p1"), true)));
  EXPECT_EQ(QStringList({"f3/20260101000000000.pdf"}),
            ids(RF_GetAutoSaveList(QStringLiteral("zaz.example"), QStringLiteral("p2"), false)));
  // Values are bound: a quote is only a character.
  EXPECT_TRUE(
      RF_GetAutoSaveList(QStringLiteral("zaz.example"), QStringLiteral("p1' OR '1'='1"), true)
          .isEmpty());
}

TEST_F(AutoSaveStoreTest, StatusUpdate) {
  qint64 id = RF_AddAutoSaveRecord(Row("f1", "a.pdf"));
  ASSERT_GT(id, 0);
  EXPECT_TRUE(RF_UpdateAutoSaveRecordStatus({{"id", id}}, RF_AUTOSAVE_FAILED));
  EXPECT_EQ(RF_AUTOSAVE_FAILED, RF_FindLastAutoSaveRecord("f1").value("status").toInt());
  // A file id alone does not say which of its copies is meant, so an update without "id" is
  // refused. An id that no row has also gives false, and the last check shows that neither call
  // changed the stored status.
  EXPECT_FALSE(RF_UpdateAutoSaveRecordStatus({{"file_id", "f1"}}, RF_AUTOSAVE_PENDING));
  EXPECT_FALSE(RF_UpdateAutoSaveRecordStatus({{"id", id + 100}}, RF_AUTOSAVE_PENDING));
  EXPECT_EQ(RF_AUTOSAVE_FAILED, RF_FindLastAutoSaveRecord("f1").value("status").toInt());
}

// Clearing deletes the records and keeps the copies in the dated backup for
// the backup days, or removes them when there are none.
TEST_F(AutoSaveStoreTest, ClearMovesIntoDatedBackupOrRemoves) {
  // Both rounds use the same store, so the number of days goes into the id: "file-3" is backed up
  // and "file-0" is removed.
  for (int days : {3, 0}) {
    SCOPED_TRACE(days);
    QSettings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"))
        .setValue(QStringLiteral("backup_days"), days);
    QString id = QStringLiteral("file-%1").arg(days);
    QString folder = RF_GetAutoSaveFolder(id);
    ASSERT_TRUE(WriteFile(folder + "/20260101000000000.pdf.enc", "copy"));
    // No record names this file. Finding it in the backup shows that the whole folder is moved and
    // not just the recorded copies.
    ASSERT_TRUE(WriteFile(folder + "/file_params.json", "{}"));
    ASSERT_GT(RF_AddAutoSaveRecord(Row(id, "20260101000000000.pdf.enc")), 0);
    // This record has no copy on disk. Clearing still has to succeed and delete both rows.
    ASSERT_GT(RF_AddAutoSaveRecord(Row(id, "20260102000000000.pdf.enc")), 0);
    // The other id begins with the cleared one, so deleting by prefix would take its row as well.
    QString other = id + QStringLiteral("-other");
    ASSERT_GT(RF_AddAutoSaveRecord(Row(other, "20260102000000000.pdf.enc")), 0);

    EXPECT_TRUE(RF_ClearAutoSaveRecordsByFiledID(id));
    EXPECT_EQ(0, CountRows(id));
    EXPECT_EQ(1, CountRows(other));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // For three days and the date 2026-01-31 this is "backups/2026-01-31/auto_save/file-3" in the
    // scratch folder.
    QString backup =
        m_Backup + "/" + QDate::currentDate().toString("yyyy-MM-dd") + "/auto_save/" + id;
    if (days > 0) {
      QFile copy(backup + "/20260101000000000.pdf.enc");
      ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
      EXPECT_EQ(QByteArray("copy"), copy.readAll());
      EXPECT_TRUE(QFileInfo::exists(backup + "/file_params.json"));
    } else {
      EXPECT_FALSE(QFileInfo::exists(backup));
    }
  }
  // A second clear of the same id keeps the first backup.
  QSettings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"))
      .setValue(QStringLiteral("backup_days"), 3);
  // "file-3" has no records left at this point, only this new folder, and clearing it must still
  // work.
  ASSERT_TRUE(WriteFile(RF_GetAutoSaveFolder("file-3") + "/second.pdf", "2"));
  EXPECT_TRUE(RF_ClearAutoSaveRecordsByFiledID(QStringLiteral("file-3")));
  QDir dated(m_Backup + "/" + QDate::currentDate().toString("yyyy-MM-dd") + "/auto_save");
  // The first backup of "file-3" and the second one, under a name of its own, make two folders.
  // Overwriting or merging would leave one, and "file-0" adds none.
  EXPECT_EQ(2, dated.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST_F(AutoSaveStoreTest, FileIdsThatNameNoFolderOfTheStore) {
  ASSERT_TRUE(WriteFile(m_Folder + "/outside/keep.pdf", "keep"));
  // SetUp removed the store's folder, and a link cannot be created in a folder that does not
  // exist.
  QDir().mkpath(RF_GetAutoSavePath());
  // A link inside the store to a folder outside it.
  ASSERT_TRUE(QFile::link(m_Folder + "/outside", RF_GetAutoSavePath() + "/linked"));
  // "valid" is about the spelling of the id alone. "linked" is therefore true here, although its
  // folder is refused further down because of where the link leads.
  struct Case {
    const char* id;
    bool valid;
  } cases[] = {{"abc_1.2-3", true}, {"", false},     {".", false},    {"..", false},
               {"../x", false},     {"a/b", false},  {"a b", false},  {"a\\b", false},
               {"é", false},        {"x'--", false}, {"linked", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QString id = QString::fromUtf8(c.id);
    EXPECT_EQ(c.valid, RF_IsValidAutoSaveFileID(id));
    // Each function that takes a file id has to refuse a bad one by itself: two answer with an
    // empty string and the clearing answers false.
    if (!c.valid) {
      EXPECT_TRUE(RF_GetAutoSaveFolder(id).isEmpty());
      EXPECT_FALSE(RF_ClearAutoSaveRecordsByFiledID(id));
      EXPECT_TRUE(RF_BackupLocalAutoSaveVersion(id).isEmpty());
    }
  }
  EXPECT_FALSE(RF_GetAutoSaveFolder("abc_1.2-3").isEmpty());
  // The link leads out of the store: no folder, nothing removed.
  EXPECT_TRUE(RF_GetAutoSaveFolder("linked").isEmpty());
  EXPECT_FALSE(RF_ClearAutoSaveRecordsByFiledID(QStringLiteral("linked")));
  // Both ends are checked: the file behind the link was not deleted through it, and the link
  // itself is still in place.
  EXPECT_TRUE(QFileInfo::exists(m_Folder + "/outside/keep.pdf"));
  EXPECT_TRUE(QFileInfo::exists(RF_GetAutoSavePath() + "/linked"));
}

TEST_F(AutoSaveStoreTest, BackupLocalVersionMovesFolderAndRecords) {
  QString folder = RF_GetAutoSaveFolder("f1");
  ASSERT_TRUE(WriteFile(folder + "/20260101000000000.pdf.enc", "copy"));
  ASSERT_GT(RF_AddAutoSaveRecord(Row("f1", "20260101000000000.pdf.enc")), 0);
  QString newId = RF_BackupLocalAutoSaveVersion(QStringLiteral("f1"));
  ASSERT_FALSE(newId.isEmpty());
  // The old id stays readable in front of the dot, which is how RF_ListAsideAutoSaveVersions can
  // find the version later. The new id must also be valid itself, or RF_GetAutoSaveFolder would
  // return nothing for it.
  EXPECT_TRUE(newId.startsWith(QStringLiteral("f1.")));
  EXPECT_TRUE(RF_IsValidAutoSaveFileID(newId));
  EXPECT_FALSE(QFileInfo::exists(folder));
  // Only the folder changes and the copy keeps its file name, so the record still leads to it once
  // its file id is changed too. Moving just one of the two would leave a record without its copy.
  EXPECT_TRUE(QFileInfo::exists(RF_GetAutoSaveFolder(newId) + "/20260101000000000.pdf.enc"));
  EXPECT_EQ(0, CountRows(QStringLiteral("f1")));
  EXPECT_EQ(1, CountRows(newId));
  // Still pending: listed for upload under the new id.
  QList<RF_AutoSaveRecord> list = RF_GetAutoSaveList("zaz.example", "p1", false);
  ASSERT_EQ(1, list.size());
  EXPECT_EQ(newId, list[0].value("file_id").toString());
  // Nothing left under the old id: nothing to move.
  EXPECT_TRUE(RF_BackupLocalAutoSaveVersion(QStringLiteral("f1")).isEmpty());
}

// Work set aside for another version stays findable by the file id it
// came from, newest first; ids that only look alike are not its.
TEST_F(AutoSaveStoreTest, AsideVersionsAreListedByTheirFileId) {
  // Only the first two are "a_b", a dot and 17 digits. The others are the plain id, a suffix that
  // is too short, a suffix on an id that is itself set aside, a longer id, and "aXb", which would
  // match if "_" were read as the SQL LIKE wildcard for one character.
  for (const char* id :
       {"a_b.20250101000000000", "a_b.20260101000000000", "a_b", "aXb.20270101000000000",
        "a_b.2026", "a_b.20260101000000000.20270101000000000", "a_bc.20270101000000000"})
    ASSERT_GT(RF_AddAutoSaveRecord(Row(id, "20260101000000000.pdf")), 0) << id;
  // Two copies of one aside version: listed once.
  ASSERT_GT(RF_AddAutoSaveRecord(Row("a_b.20260101000000000", "20260101000000001.pdf")), 0);
  // The later suffix comes first, although its record was added second.
  EXPECT_EQ(QStringList({"a_b.20260101000000000", "a_b.20250101000000000"}),
            RF_ListAsideAutoSaveVersions(QStringLiteral("a_b")));
  EXPECT_TRUE(RF_ListAsideAutoSaveVersions(QStringLiteral("none")).isEmpty());
  EXPECT_TRUE(RF_ListAsideAutoSaveVersions(QStringLiteral("../a_b")).isEmpty());
  // Moving one aside makes it listed; clearing it takes it off the list.
  const QString moved = RF_BackupLocalAutoSaveVersion(QStringLiteral("a_b"));
  ASSERT_FALSE(moved.isEmpty());
  // Expected in front, so the suffix it was given must sort after both of the others. value(0)
  // gives an empty string for an empty list, which fails the comparison instead of stopping the
  // program.
  EXPECT_EQ(moved, RF_ListAsideAutoSaveVersions(QStringLiteral("a_b")).value(0));
  ASSERT_TRUE(RF_ClearAutoSaveRecordsByFiledID(moved));
  EXPECT_EQ(2, RF_ListAsideAutoSaveVersions(QStringLiteral("a_b")).size());
}

// The copy of a set-aside version is its user's alone, named inside its
// folder and on disk; an encrypted one reads decrypted.
TEST_F(AutoSaveStoreTest, AsideVersionCopyIsItsUsersAndReadsWhole) {
  // One good plain copy and one good encrypted copy, then three that each fail for a single
  // reason: another user's record, a file missing from disk, and a name that leads out of the
  // folder.
  struct Case {
    const char* id;
    const char* name;  // the record's file name
    const char* user;  // the record's user
    bool onDisk;
    bool encrypted;
    bool found;  // for user "u1"
  } cases[] = {{"v.20260101000000001", "20260101000000000.pdf", "u1", true, false, true},
               {"v.20260101000000002", "20260101000000000.pdf.enc", "u1", true, true, true},
               {"v.20260101000000003", "20260101000000000.pdf", "u2", true, false, false},
               {"v.20260101000000004", "20260101000000000.pdf", "u1", false, false, false},
               {"v.20260101000000005", "../20260101000000000.pdf", "u1", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const QString folder = RF_GetAutoSaveFolder(c.id);
    const QByteArray data("%PDF-1.7 kept");
    // The folder is created in every case, so in the fourth one it is only the file that is
    // missing.
    ASSERT_TRUE(QDir().mkpath(folder));
    if (c.onDisk) {
      // In the last case "../" puts the file beside the version's folder. It does exist there, so
      // the refusal has to come from its name.
      ASSERT_TRUE(WriteFile(folder + "/" + c.name, c.encrypted ? RF_BackupEncrypt(data) : data));
    }
    RF_AutoSaveRecord row = Row(c.id, c.name, QStringLiteral("p1"), QString::fromLatin1(c.user));
    QSqlDatabase db = m_pApp->GetAutoSaveSqliteEngine()->GetDatabase();
    ASSERT_TRUE(RF_InitAutoSaveDatabase(db));
    QSqlQuery query(db);
    // A name with a path is refused by the store's own insert: written as
    // another program might have left it.
    if (QString(c.name).contains('/')) {
      // The user is "u1" here, the same one the lookup asks for, so the user cannot be the reason
      // for the refusal.
      query.prepare("INSERT INTO auto_save_record (file_id, file_name, user_id) VALUES (?, ?, ?)");
      query.addBindValue(c.id);
      query.addBindValue(c.name);
      query.addBindValue(c.user);
      ASSERT_TRUE(query.exec());
    } else {
      ASSERT_GT(RF_AddAutoSaveRecord(row), 0);
    }
    const QString copy = RF_AsideVersionCopy(c.id, QStringLiteral("u1"));
    EXPECT_EQ(c.found, !copy.isEmpty()) << copy.toStdString();
    if (c.found) {
      // The same plain bytes are expected from the ".pdf" and the ".pdf.enc" copy, so the caller
      // need not tell them apart.
      EXPECT_EQ(data, RF_ReadAutoSaveCopy(copy));
    }
  }
}

TEST_F(AutoSaveStoreTest, SameDirectoryNeedsMd5AndUser) {
  QString path = m_Folder + QStringLiteral("/file_params.json");
  ASSERT_TRUE(WriteFile(path, R"({"file_id": "f1", "file_md5": "abc", "user_id": "u1"})"));
  QString numeric = m_Folder + QStringLiteral("/numeric.json");
  // The user id is a JSON number here and has to match the text "42".
  ASSERT_TRUE(WriteFile(numeric, R"({"file_md5": "abc", "user_id": 42})"));
  QString junk = m_Folder + QStringLiteral("/junk.json");
  ASSERT_TRUE(WriteFile(junk, "not json"));
  // "same" needs both the MD5 and the user to match, and an empty MD5 matches nothing. "out" is
  // the MD5 read from the file even when the answer is no, and empty when the file is missing or
  // is not JSON.
  struct Case {
    QString path, md5, user;
    bool same, sameUser;
    const char* out;
  } cases[] = {
      {path, "abc", "u1", true, true, "abc"},
      {path, "abc", "u2", false, false, "abc"},  // another user's copy
      {path, "def", "u1", false, true, "abc"},
      {path, "", "u1", false, true, "abc"},
      {numeric, "abc", "42", true, true, "abc"},
      {junk, "abc", "u1", false, false, ""},
      {m_Folder + "/none.json", "abc", "u1", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.path + " " + c.md5 + " " + c.user).toStdString());
    // Both outputs start with a wrong value, the opposite flag and "stale", so a call that leaves
    // one of them unset fails.
    bool sameUser = !c.sameUser;
    QString out = QStringLiteral("stale");
    EXPECT_EQ(c.same, RF_IsSameAutoSaveDirectory(c.path, c.md5, c.user, sameUser, out));
    EXPECT_EQ(c.sameUser, sameUser);
    EXPECT_EQ(QString::fromLatin1(c.out), out);
  }
}

}  // namespace

/*
 * Exercises the file, folder, settings and system helpers on real files in a scratch folder. The
 * fixture's SetUp picks that folder, and Path, W and Write build names, convert them for the
 * wide-character functions and create input files. Two tests need an application object: they
 * create CRF_App themselves and destroy it at the end, because the data folder functions answer
 * differently without one. The later tests cover writing bitmaps, checked with Qt's reader, the
 * system description, and a size-limited view of a stream.
 */
#include "framework/base/rf_file.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"
#include "vx/vx_dib.h"

namespace {

class RFFileTest : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = QString::fromStdString(vxtest::ScratchDir()); }
  QString Path(const char* name) const {
    return m_dir + QLatin1Char('/') + QString::fromUtf8(name);
  }
  static vx_wstring W(const QString& s) { return RF_QString2VXWS(s); }
  static void Write(const QString& path, const QByteArray& data) {
    // Makes missing parent folders, so a test can write "src/sub/b.txt" directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fatal assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }
  QString m_dir;
};

TEST_F(RFFileTest, CopyFileHonoursFailIfExists) {
  Write(Path("from.txt"), "new");
  Write(Path("to.txt"), "old");
  // The last argument, when not 0, forbids replacing an existing target.
  EXPECT_FALSE(RF_CopyFile(W(Path("from.txt")).c_str(), W(Path("to.txt")).c_str(), 1));
  EXPECT_EQ(QByteArray("old"), RF_GetFileData(Path("to.txt")));
  EXPECT_TRUE(RF_CopyFile(W(Path("from.txt")).c_str(), W(Path("to.txt")).c_str(), 0));
  EXPECT_EQ(QByteArray("new"), RF_GetFileData(Path("to.txt")));
  EXPECT_FALSE(RF_CopyFile(W(Path("missing")).c_str(), W(Path("x.txt")).c_str(), 0));
  EXPECT_TRUE(RF_DeleteFile(W(Path("to.txt")).c_str()));
  // Deleting a file that is already gone is reported as a failure.
  EXPECT_FALSE(RF_DeleteFile(W(Path("to.txt")).c_str()));
}

TEST_F(RFFileTest, CanWriteFile) {
  // A file that does not exist counts as writable if it could be made there; a folder does not.
  EXPECT_TRUE(RF_CanWriteFile(W(Path("absent")).c_str()));
  Write(Path("here"), "x");
  EXPECT_TRUE(RF_CanWriteFile(W(Path("here")).c_str()));
  EXPECT_EQ(QByteArray("x"), RF_GetFileData(Path("here")));  // not truncated
  QDir().mkpath(Path("folder"));
  EXPECT_FALSE(RF_CanWriteFile(W(Path("folder")).c_str()));
}

TEST_F(RFFileTest, FileDataAndMd5) {
  const struct {
    const char* data;
    const char* md5;
  } cases[] = {
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(QString::fromLatin1(c.md5), RF_GetMd5(QByteArray(c.data)));
  }
  // Empty input gives a null string, not the MD5 of zero bytes.
  EXPECT_TRUE(RF_GetMd5(QByteArray()).isNull());

  QString path = Path("data.bin");
  EXPECT_TRUE(RF_GetFileData(path).isEmpty());
  EXPECT_TRUE(RF_SetFileData(path, QByteArray("first")));
  // The shorter text must replace the longer one completely, with no tail of "first" left.
  EXPECT_TRUE(RF_SetFileData(path, QByteArray("2nd")));
  EXPECT_EQ(QByteArray("2nd"), RF_GetFileData(path));
  // Saving empty data removes the file instead of leaving one of zero length. RF_GetFileData gives
  // empty data for a missing file, so it reads back the same.
  EXPECT_TRUE(RF_SetFileData(path, QByteArray()));
  EXPECT_FALSE(QFile::exists(path));
  // A folder that does not exist: an error, nothing made.
  EXPECT_FALSE(RF_SetFileData(Path("no/such/file"), QByteArray("x")));
}

TEST_F(RFFileTest, TemporaryFilesExistAndAreOwnedByTheCaller) {
  const QRegularExpression hex(QStringLiteral("/[0-9a-f]{32}$"));
  // An empty name gives 32 hex digits. A run of XXXXXX is filled in where it stands, which keeps
  // the extension, and a name without one gets a random suffix. If the file cannot be made under
  // the wanted name, the hex form is used instead.
  const struct {
    const char* name;
    const char* pattern;
  } cases[] = {
      {"", "/[0-9a-f]{32}$"},
      {"upload-XXXXXX.pdf", "/upload-[A-Za-z0-9]{6}\\.pdf$"},
      {"plain", "/plain\\.[A-Za-z0-9]{6}$"},
      {"no/such/folder/x", "/[0-9a-f]{32}$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString first = RF_GetUniqueTempFile(QString::fromUtf8(c.name));
    QString second = RF_GetUniqueTempFile(QString::fromUtf8(c.name));
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.pattern)).match(first).hasMatch())
        << first.toStdString();
    EXPECT_NE(first, second);
    // The file itself must exist, not just the name, so no other caller can be given the same
    // path.
    ASSERT_TRUE(QFile::exists(first));
    struct stat st;
    ASSERT_EQ(0, stat(QFile::encodeName(first).constData(), &st));
    // Only the owner may read or write it, whatever the umask of the process.
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    QFile::remove(first);
    QFile::remove(second);
  }
}

TEST_F(RFFileTest, Identifiers) {
  // Plain digits in lower case, without the hyphens or braces of the usual UUID form.
  QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
  QString a = RF_GenerateUUIDString();
  QString b = RF_GenerateUUIDString();
  EXPECT_TRUE(hex.match(a).hasMatch());
  EXPECT_NE(a, b);
  vx_wstring w = RF_GenerateUUID();
  EXPECT_TRUE(hex.match(RF_VXWS2QString(w.c_str())).hasMatch());
}

TEST_F(RFFileTest, CopyDirectoryCopiesHiddenFilesAndReportsFailures) {
  Write(Path("src/a.txt"), "a");
  Write(Path("src/.hidden"), "h");
  Write(Path("src/sub/b.txt"), "b");
  QDir().mkpath(Path("dst"));
  EXPECT_TRUE(RF_CopyDirectory(Path("src"), Path("dst"), true));
  EXPECT_EQ(QByteArray("a"), RF_GetFileData(Path("dst/a.txt")));
  EXPECT_EQ(QByteArray("h"), RF_GetFileData(Path("dst/.hidden")));
  EXPECT_EQ(QByteArray("b"), RF_GetFileData(Path("dst/sub/b.txt")));
  // The copies must be writable by their owner, or the user could not edit or replace them.
  EXPECT_TRUE(QFileInfo(Path("dst/a.txt")).permissions() & QFile::WriteOwner);

  // An existing target is not overwritten, and the copy says so.
  Write(Path("dst2/a.txt"), "keep");
  // The result is false if a single file could not be copied, so false does not mean that nothing
  // was copied.
  EXPECT_FALSE(RF_CopyDirectory(Path("src"), Path("dst2"), false));
  EXPECT_EQ(QByteArray("keep"), RF_GetFileData(Path("dst2/a.txt")));
  EXPECT_EQ(QByteArray("h"), RF_GetFileData(Path("dst2/.hidden")));  // the rest is copied

  // A target folder that cannot be made fails too.
  Write(Path("dst3/sub"), "a file where a folder goes");
  EXPECT_FALSE(RF_CopyDirectory(Path("src"), Path("dst3"), false));

  // A missing source is a failure even though the target folder exists.
  EXPECT_FALSE(RF_CopyDirectory(Path("missing"), Path("dst"), false));
}

TEST_F(RFFileTest, RemoveDirectory) {
  // An empty path is refused, since Qt would take it for the current folder. A folder that does
  // not exist counts as removed.
  EXPECT_FALSE(RF_RemoveDirectory(QString()));
  EXPECT_TRUE(RF_RemoveDirectory(Path("never")));

  // Files before or after sub-folders: the order of listing must not matter.
  for (const char* first : {"a.txt", "z.txt"}) {
    SCOPED_TRACE(first);
    Write(Path("only/child/") + QString::fromUtf8(first), "x");
    Write(Path("only/child/m/y.txt"), "y");
    Write(Path("only/child/m/n/o.txt"), "o");
    // Emptied parents are removed as well, so without this file the scratch folder itself could
    // go.
    Write(Path("marker"), "keeps the scratch folder");
    EXPECT_TRUE(RF_RemoveDirectory(Path("only/child")));
    EXPECT_FALSE(QDir(Path("only")).exists());  // the empty parent goes too
    EXPECT_TRUE(QDir(m_dir).exists());
  }

  Write(Path("keep/child/.hidden"), "h");
  Write(Path("keep/child/v.txt"), "v");
  // The hidden file is not deleted, so the folder stays and the call fails, but the visible file
  // is already gone. A false result can thus leave a folder partly emptied.
  EXPECT_FALSE(RF_RemoveDirectory(Path("keep/child")));
  EXPECT_TRUE(QFile::exists(Path("keep/child/.hidden")));
  EXPECT_FALSE(QFile::exists(Path("keep/child/v.txt")));
}

TEST_F(RFFileTest, SafeFileNames) {
  // The name is what follows the last slash or backslash. Control characters and those reserved in
  // file names become underscores, and dots and blanks at the end are dropped. If nothing usable
  // remains, the fallback goes through the same steps, so "../x.pdf" gives "x.pdf"; if that fails
  // too, the result is empty and callers must expect it.
  const struct {
    const char* name;
    const char* fallback;
    const char* safe;
  } cases[] = {
      {"report.pdf", "x.pdf", "report.pdf"},
      {"../../etc/passwd", "x.pdf", "passwd"},
      {"..\\..\\boot.ini", "x.pdf", "boot.ini"},
      {"/abs/path/to/file.pdf", "x.pdf", "file.pdf"},
      {"..", "x.pdf", "x.pdf"},
      {"dir/", "x.pdf", "x.pdf"},
      {"a\nb\tc:d*e?.pdf", "x.pdf", "a_b_c_d_e_.pdf"},
      {"name. . .", "x.pdf", "name"},
      {"", "../x.pdf", "x.pdf"},
      {"..", "..", ""},
      {"Studie 01 – Visite.pdf", "x.pdf", "Studie 01 – Visite.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QString::fromUtf8(c.safe),
              RF_SafeFileName(QString::fromUtf8(c.name), QString::fromUtf8(c.fallback)));
  }
}

TEST_F(RFFileTest, FileParams) {
  QString project = QStringLiteral("p");
  QString title = QStringLiteral("t");
  QString user = QStringLiteral("u");
  QString file = QStringLiteral("f");
  // Anything but a JSON object is refused, and the outputs keep their old values, as project
  // shows.
  const char* rejected[] = {"", "[1,2]", "not json", "null", "\"text\""};
  for (const char* json : rejected) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(RF_GetFileParams(QString::fromUtf8(json), project, title, user, file));
    EXPECT_EQ(QStringLiteral("p"), project);
  }
  EXPECT_TRUE(RF_GetFileParams(QStringLiteral("{}"), project, title, user, file));
  // An empty object is accepted, and each absent member clears its output.
  EXPECT_TRUE(project.isEmpty() && title.isEmpty() && user.isEmpty() && file.isEmpty());
  EXPECT_TRUE(RF_GetFileParams(
      QStringLiteral(R"({"project_id":12,"title":"Visit 1.pdf","user_id":1.5,"file_id":true})"),
      project, title, user, file));
  EXPECT_EQ(QStringLiteral("12"), project);
  EXPECT_EQ(QStringLiteral("Visit 1.pdf"), title);
  // Values that are not strings are turned into text: fractions with six decimals, whole numbers
  // without any, booleans as words. An array gives an empty string, and 9000000000 shows that
  // whole numbers beyond 32 bits survive.
  EXPECT_EQ(QStringLiteral("1.500000"), user);
  EXPECT_EQ(QStringLiteral("true"), file);
  EXPECT_TRUE(RF_GetFileParams(QStringLiteral(R"({"project_id":[1],"file_id":9000000000})"),
                               project, title, user, file));
  EXPECT_EQ(QString(), project);
  EXPECT_EQ(QStringLiteral("9000000000"), file);

  // The parameter may be a plain file name or JSON with a title. A title is reduced to a bare file
  // name, so "../../.bashrc" gives ".bashrc", and "../" leaves nothing and selects the fallback.
  const struct {
    const char* params;
    const char* name;
  } names[] = {
      {"", "fallback.pdf"},
      {"report.pdf", "report.pdf"},
      {R"({"title":"CRF.pdf"})", "CRF.pdf"},
      {R"({"title":"../../.bashrc"})", ".bashrc"},
      {R"({"title":"../"})", "fallback.pdf"},
      {R"({"file_id":1})", "fallback.pdf"},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(
        QString::fromUtf8(c.name),
        RF_GetFileNameFromFileParams(QString::fromUtf8(c.params), QStringLiteral("fallback.pdf")));
  }
}

TEST_F(RFFileTest, DataFoldersAndBackupSettings) {
  EXPECT_TRUE(RF_GetAppDataDir().isNull());  // no application object yet
  // Without an application the data folder is empty text, so only the suffix is left. Callers need
  // the application object first to get a usable path.
  EXPECT_EQ(QStringLiteral("/browser"), RF_GetAppBrowserCachePath());
  QString folder = m_dir;
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  QString data = RF_GetAppDataDir();
  // The test home stands in for the user's.
  EXPECT_EQ(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Lumivo"), data);
  EXPECT_EQ(data + QStringLiteral("/browser"), RF_GetAppBrowserCachePath());
  EXPECT_EQ(data + QStringLiteral("/auto_save"), RF_GetAutoSavePath());

  // Uses the same two names as CRF_App::Create, so these writes reach the settings that the
  // functions under test read.
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
  // Absent, empty and negative values fall back to 30 days, but text that is no number is read as
  // 0.
  const struct {
    const char* value;  // null: absent
    int days;
  } cases[] = {{nullptr, 30}, {"-5", 30}, {"abc", 0}, {"7", 7}, {"", 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(absent)");
    if (c.value)
      settings.setValue(QStringLiteral("backup_days"), QString::fromUtf8(c.value));
    else
      settings.remove(QStringLiteral("backup_days"));
    // Writes the change out so that it is visible outside this QSettings object.
    settings.sync();
    EXPECT_EQ(c.days, RF_GetLocalBackupDays());
  }
  settings.remove(QStringLiteral("backup_path"));
  settings.sync();
  EXPECT_EQ(data + QStringLiteral("/backup"), RF_GetLocalBackupPath());
  settings.setValue(QStringLiteral("backup_path"), m_dir);
  settings.sync();
  EXPECT_EQ(m_dir, RF_GetLocalBackupPath());
  // The settings outlive the test, so they are cleared here for later runs.
  settings.clear();
  settings.sync();
  CRF_App::Destroy();
  EXPECT_TRUE(RF_GetAppDataDir().isNull());
}

TEST_F(RFFileTest, DataFolderWithSlashFitsTheBuffer) {
  QString folder = m_dir;
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  std::wstring expected = (RF_GetAppDataDir() + QLatin1Char('/')).toStdWString();
  // The count includes the terminating zero and is returned whether or not the text fits.
  const size_t needed = expected.size() + 1;
  // It is all or nothing: one character too few gives an empty string, not a shortened path. With
  // a capacity of 1 there is room for just the terminator.
  const struct {
    size_t capacity;
    bool written;
  } cases[] = {{needed + 10, true}, {needed, true}, {needed - 1, false}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    std::vector<wchar_t> buffer(c.capacity + 1, L'#');  // one guard past the end
    EXPECT_EQ(needed, RF_GetAppDataDirWithSlash(buffer.data(), c.capacity));
    EXPECT_EQ(c.written ? expected : std::wstring(), std::wstring(buffer.data()));
    // The extra element lies beyond the capacity passed in, so any write past the end would change
    // it.
    EXPECT_EQ(L'#', buffer[c.capacity]) << "nothing past the buffer";
  }
  // A null buffer with capacity 0 asks only for the size to allocate.
  EXPECT_EQ(needed, RF_GetAppDataDirWithSlash(nullptr, 0));
  CRF_App::Destroy();
}

// Qt's own BMP reader checks what we write.
TEST_F(RFFileTest, SaveBMP) {
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(5, 3, VX_DIB_Rgb32));
  bitmap.Clear(0xff336699);
  // One odd pixel in a corner shows a flipped or mirrored image, and its pure red shows swapped
  // channels.
  bitmap.SetPixel(4, 0, 0xffff0000);
  QString path = Path("picture.bmp");
  ASSERT_TRUE(RF_SaveBMP(path, &bitmap));
  QImage image(path, "BMP");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(QSize(5, 3), image.size());
  EXPECT_EQ(qRgb(0x33, 0x66, 0x99), image.pixel(0, 2));
  EXPECT_EQ(qRgb(0xff, 0, 0), image.pixel(4, 0));

  // Create is never called on this one, so it has no pixels to write.
  vx_dib empty;
  const struct {
    const char* name;
    QString path;
    vx_dib* bitmap;
  } refused[] = {
      {"null bitmap", Path("null.bmp"), nullptr},
      {"empty path", QString(), &bitmap},
      {"missing folder", Path("no/such/folder/x.bmp"), &bitmap},
      {"bitmap without pixels", Path("empty.bmp"), &empty},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(RF_SaveBMP(c.path, c.bitmap));
    // An empty path names no file that could be looked for.
    if (!c.path.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(c.path)) << "nothing left behind";
    }
  }
}

TEST_F(RFFileTest, SystemInfo) {
  EXPECT_EQ(QStringLiteral("0000000000000000"), RF_GetCpuID());
  EXPECT_EQ(QStringLiteral("Apple"), RF_GetSystemVersion());
  EXPECT_EQ(QStringLiteral("Unknown"), RF_GetUserName());
  EXPECT_TRUE(RF_GetProductVersion(nullptr).isNull());
  EXPECT_FALSE(RF_GetVolumeSerial().isEmpty());
  QString info = RF_GetSystemInfo();
  ASSERT_TRUE(info.endsWith(QLatin1Char('\n')));
  // The members must appear in alphabetical order with no blanks between them, in one line ended
  // by a newline. Changing the JSON writer's format breaks this match.
  QRegularExpression shape(QStringLiteral(
      "^\\{\"app_name\":\"[^\"]*\",\"app_version\":\"[^\"]*\",\"cpu_id\":\"0{16}\","
      "\"machine_name\":\"[^\"]*\",\"network_interfaces\":\\[.*\\],\"system_version\":\"Apple\","
      "\"user_name\":\"Unknown\",\"volume_serial\":\"[^\"]+\"\\}\\n$"));
  EXPECT_TRUE(shape.match(info).hasMatch()) << info.toStdString();
  // Neither IPv6 entries nor the IPv4 loopback interface may be listed.
  EXPECT_FALSE(info.contains(QStringLiteral("\"ip_v6\":true")));
  EXPECT_FALSE(info.contains(QStringLiteral("127.0.0.1")));
  EXPECT_FALSE(RF_IsIPhone());
  EXPECT_FALSE(RF_IsIPad());
}

TEST_F(RFFileTest, SubStreamWindow) {
  static unsigned char bytes[50];
  // Each byte holds its own offset, so a value read back tells where it came from.
  for (int i = 0; i < 50; ++i) bytes[i] = static_cast<unsigned char>(i);
  std::unique_ptr<vxi_stream_reader> base(
      vxi_stream_reader::CreateMemoryStreamReader(bytes, 50, 0));
  EXPECT_EQ(nullptr, RF_CreateSubStreamReader(nullptr, 10));
  // The wrapper does not own the base, which stays with its own pointer and serves a second
  // wrapper below. Being declared later, both wrappers are destroyed before it.
  std::unique_ptr<CRF_SubStreamReader> wide(RF_CreateSubStreamReader(base.get(), 100));
  // The requested 100 is cut down to the 50 bytes that exist.
  EXPECT_EQ(50, wide->GetSize());
  // Seeking accepts 0 to 49 only, although reading the last bytes moves the position on to 50.
  EXPECT_FALSE(wide->SeekPos(50));
  EXPECT_TRUE(wide->SeekPos(49));
  ASSERT_TRUE(wide->SeekPos(45));
  unsigned char buf[10] = {};
  // Reads are all or nothing: 45 + 10 passes the end, so the call fails and the position stays at
  // 45.
  EXPECT_FALSE(wide->Read(buf, 10));
  EXPECT_EQ(45, wide->GetPos());
  EXPECT_TRUE(wide->Read(buf, 5));
  EXPECT_EQ(49, buf[4]);
  EXPECT_EQ(50, wide->GetPos());

  std::unique_ptr<CRF_SubStreamReader> narrow(RF_CreateSubStreamReader(base.get(), 20));
  EXPECT_EQ(20, narrow->GetSize());
  // 15 + 5 = 20 just fits the window, while 16 + 5 = 21 does not, even though the base has bytes
  // there.
  EXPECT_TRUE(narrow->ReadAt(15, buf, 5));
  EXPECT_EQ(15, buf[0]);
  EXPECT_FALSE(narrow->ReadAt(16, buf, 5));
  EXPECT_FALSE(narrow->ReadAt(-1, buf, 1));
  // ReadAt leaves the position of the reader where it was.
  EXPECT_EQ(0, narrow->GetPos());
  EXPECT_EQ(nullptr, narrow->Clone());
  EXPECT_EQ(-1, narrow->CloseFilePointer());
}

}  // namespace

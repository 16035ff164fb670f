// Where the single-instance socket goes: a private folder where its path
// fits, else a short private folder of the user's own; never a folder
// another user could write to or redirect.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "framework/reader/rf_instance_socket.h"

namespace {

// Taken unchanged as the socket's file name in the runtime or temporary folder, and as the start
// of the name in the short folder.
const QString kName = QStringLiteral("qv_zaz_client-7");

// Builds its folders under one temporary directory. m_System plays the part of the system's
// temporary folder, with the sticky bit and write access for everyone, so the real one is not
// touched.
class InstanceSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Dir.isValid());
    m_Root = m_Dir.path();
    m_System = Folder(QStringLiteral("sys"), 01777);
    m_Short = Folder(QStringLiteral("run"), 0700);
    // A folder whose socket path would pass the 107 bytes a socket holds.
    m_Long = Folder(QStringLiteral("deep/") + QString(110, QLatin1Char('d')), 0700);
  }

  QString Folder(const QString& name, mode_t mode) {
    QString path = m_Root + QLatin1Char('/') + name;
    EXPECT_TRUE(QDir().mkpath(path));
    // The mode is set after the folder is made, because the umask would cut bits from a mode given
    // at creation. Only the last folder of a nested name gets it.
    chmod(QFile::encodeName(path).constData(), mode);
    return path;
  }

  // The short folder carries the effective user id, so two users get different folders under the
  // same m_System.
  QString Fallback() const { return m_System + QStringLiteral("/lumivo-%1").arg(geteuid()); }

  // The system folder, user and name stay fixed; a case varies only the runtime and temporary
  // folders.
  RF_InstanceSocketPlace Place(const QString& runtime, const QString& temp) const {
    return RF_InstanceSocketPlaceFor(runtime, temp, m_System, geteuid(), kName);
  }

  QTemporaryDir m_Dir;
  QString m_Root, m_System, m_Short, m_Long;
};

TEST_F(InstanceSocket, GoesWhereItFitsAndStaysPrivate) {
  QString shared = Folder(QStringLiteral("shared"), 0777);
  QString groupWritable = Folder(QStringLiteral("group"), 0770);
  QString link = m_Root + QStringLiteral("/link");
  // The link leads to m_Short, which the first row accepts when named directly, so being a link is
  // the one reason to pass it over.
  ASSERT_EQ(symlink(QFile::encodeName(m_Short).constData(), QFile::encodeName(link).constData()),
            0);
  QString temp = Folder(QStringLiteral("tmp"), 0755);
  QString missing = m_Root + QStringLiteral("/missing");
  // Says which of the three folders has to hold the socket; the switch below checks the path
  // accordingly.
  enum Where : int { kRuntime, kTemp, kFallback };
  struct {
    const char* what;
    QString runtime, temp;
    Where where;
    QString key;  // the folder the fallback name stands for
  } cases[] = {
      {"the runtime folder first", m_Short, temp, kRuntime, {}},
      {"no runtime folder: the temporary one", {}, temp, kTemp, {}},
      {"a relative runtime folder is passed over", QStringLiteral("run"), temp, kTemp, {}},
      {"a missing runtime folder is passed over", missing, temp, kTemp, {}},
      {"a group-writable runtime folder is passed over", groupWritable, temp, kTemp, {}},
      {"a link as runtime folder is passed over", link, temp, kTemp, {}},
      {"a runtime folder too deep: the short folder", m_Long, temp, kFallback, m_Long},
      {"a temporary folder too deep", {}, m_Long, kFallback, m_Long},
      {"a temporary folder others write to (as /tmp)", {}, shared, kFallback, shared},
      {"a missing temporary folder", {}, missing, kFallback, missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RF_InstanceSocketPlace place = Place(c.runtime, c.temp);
    EXPECT_TRUE(place.error.isEmpty()) << place.error.toStdString();
    // The limit counts bytes of the encoded name, not QString characters. The 110 letters in
    // m_Long alone are more than 107.
    ASSERT_LE(QFile::encodeName(place.path).size(), RF_UNIX_SOCKET_PATH_MAX);
    QString folder = QFileInfo(place.path).path();
    switch (c.where) {
      case kRuntime:
        EXPECT_EQ(place.path.toStdString(), (c.runtime + QLatin1Char('/') + kName).toStdString());
        break;
      case kTemp:
        EXPECT_EQ(place.path.toStdString(), (c.temp + QLatin1Char('/') + kName).toStdString());
        break;
      case kFallback: {
        EXPECT_EQ(folder.toStdString(), Fallback().toStdString());
        // After the name and a dash comes a part that depends on the folder replaced, as the
        // comparison below shows.
        EXPECT_TRUE(QFileInfo(place.path).fileName().startsWith(kName + QLatin1Char('-')));
        struct stat st;
        // lstat does not follow links, so a link in the folder's place would fail the directory
        // check.
        ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, geteuid());
        // The same folder always gives the same socket: a second start finds
        // the first.
        EXPECT_EQ(Place({}, c.key).path.toStdString(), place.path.toStdString());
        break;
      }
    }
  }
}

// Both folders are too deep and so share one short folder; only the file name can keep their
// sockets apart.
TEST_F(InstanceSocket, EachDeepFolderKeepsItsOwnInstance) {
  QString other = Folder(QStringLiteral("deep2/") + QString(110, QLatin1Char('e')), 0700);
  QString a = Place({}, m_Long).path;
  QString b = Place({}, other).path;
  // Two failures would give two empty paths, so both are checked before the comparison.
  EXPECT_FALSE(a.isEmpty());
  EXPECT_FALSE(b.isEmpty());
  EXPECT_NE(a.toStdString(), b.toStdString());
}

// When the short folder's place is taken by something unsuitable, the result has no path and an
// error that says why; no other folder is tried instead.
TEST_F(InstanceSocket, AShortFolderNotOursIsRefused) {
  QString fallback = Fallback();
  // The link's target is a private folder of this user, so the refusal must come from the link
  // itself and not from the target's mode or owner.
  QString decoy = Folder(QStringLiteral("decoy"), 0700);
  // Each maker leaves something in the short folder's place; false when this
  // user cannot make it.
  struct {
    const char* what;
    // The makers capture fallback and decoy by reference and run inside this test, while both
    // still exist.
    std::function<bool()> make;
    const char* said;
  } cases[] = {
      {"a symbolic link",
       [&] {
         return symlink(QFile::encodeName(decoy).constData(),
                        QFile::encodeName(fallback).constData()) == 0;
       },
       "symbolic link"},
      {"a file",
       [&] {
         QFile f(fallback);
         return f.open(QIODevice::WriteOnly);
       },
       "not a folder"},
      {"a folder others may write to",
       [&] {
         // mkdir alone would leave a mode shaped by the umask, so chmod adds the write bits for
         // others.
         return QDir().mkdir(fallback) && chmod(QFile::encodeName(fallback).constData(), 0777) == 0;
       },
       "written by other users"},
      {"another user's folder",
       [&] {
         // Only root can give a folder away.
         return QDir().mkdir(fallback) &&
                lchown(QFile::encodeName(fallback).constData(), 65534, 65534) == 0;
       },
       "belongs to user 65534"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // This order matters: QFile::remove takes away a file or the link itself, so removeRecursively
    // does not go through the link into the decoy. In the first round there is nothing to remove
    // and both results are ignored.
    QFile::remove(fallback);
    QDir(fallback).removeRecursively();
    // A case this user cannot set up is reported and skipped, not failed.
    if (!c.make()) {
      std::printf("note: %s cannot be made by this user; not checked\n", c.what);
      continue;
    }
    // m_Long is too deep for a socket, which forces the choice onto the short folder under test.
    RF_InstanceSocketPlace place = Place({}, m_Long);
    EXPECT_TRUE(place.path.isEmpty()) << place.path.toStdString();
    EXPECT_NE(place.error.indexOf(QLatin1String(c.said)), -1) << place.error.toStdString();
  }
}

}  // namespace

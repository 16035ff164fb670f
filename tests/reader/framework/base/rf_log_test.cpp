#include "framework/base/rf_log.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include "framework/base/rf_scramble.h"
#include "test_support.h"

namespace {

const char kStamp[] = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}";

// Debug output arrives from every logging thread.
std::mutex g_debugMutex;
QStringList g_debugLines;
void CaptureDebug(QtMsgType, const QMessageLogContext&, const QString& message) {
  std::lock_guard<std::mutex> lock(g_debugMutex);
  g_debugLines.append(message);
}

// Each test logs into fresh folders and keeps the debug output quiet.
class RFLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = QString::fromStdString(vxtest::ScratchDir());
    m_logDir = m_root + QStringLiteral("/log");
    m_backupDir = m_root + QStringLiteral("/backup");
    RF_LogSetFolders(m_logDir, m_backupDir);
    g_debugLines.clear();
    m_oldHandler = qInstallMessageHandler(CaptureDebug);
  }
  void TearDown() override {
    qInstallMessageHandler(m_oldHandler);
    RF_LogClearFolders();
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
  }
  QByteArray LogText() const { return Read(m_logDir + QStringLiteral("/log.txt")); }

  QString m_root;
  QString m_logDir;
  QString m_backupDir;
  QtMessageHandler m_oldHandler = nullptr;
};

TEST_F(RFLogTest, LineFormatPerModule) {
  const struct {
    RF_LogModule module;
    const char* file;
    const char* prefix;  // regular expression before the stamp
  } cases[] = {
      {RF_LOG_GENERAL, "log/log.txt", ""},
      {RF_LOG_READER, "log/log.txt", "\\[reader\\] "},
      {RF_LOG_CONFIG, "log/log.txt", "\\[config\\] "},
      {RF_LOG_SCRIPT, "log/log.txt", "\\[script\\] "},
      {RF_LOG_BACKUP, "backup/backup.txt", ""},
      {RF_LOG_OFFICE, "log/log.txt", "\\[office\\] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.module));
    QString path = m_root + QLatin1Char('/') + QString::fromUtf8(c.file);
    QFile::remove(path);
    RF_Log(c.module, "OpenURL(%s) %d", "ü", 7);
    QRegularExpression re(QStringLiteral("^%1%2: OpenURL\\(ü\\) 7\\r\\n$")
                              .arg(QString::fromUtf8(c.prefix), QString::fromUtf8(kStamp)));
    QString text = QString::fromUtf8(Read(path));
    EXPECT_TRUE(re.match(text).hasMatch()) << text.toStdString();
  }
  EXPECT_EQ(6, g_debugLines.size());
}

TEST_F(RFLogTest, UnknownModuleAndNoApplicationWriteNothing) {
  RF_Log(static_cast<RF_LogModule>(6), "lost");
  RF_Log(static_cast<RF_LogModule>(-1), "lost");
  EXPECT_FALSE(QFile::exists(m_logDir + QStringLiteral("/log.txt")));
  RF_LogClearFolders();
  RF_Log(RF_LOG_READER, "lost");
  EXPECT_FALSE(QDir(m_logDir).exists());
  EXPECT_TRUE(g_debugLines.isEmpty());
}

TEST_F(RFLogTest, MissingFolderIsCreatedAndLinesAppend) {
  ASSERT_FALSE(QDir(m_logDir).exists());
  RF_Log(RF_LOG_GENERAL, "ClearGlobalVars()");
  RF_Log(RF_LOG_GENERAL, "second");
  QList<QByteArray> lines = LogText().split('\n');
  ASSERT_EQ(3, lines.size());
  EXPECT_TRUE(lines[0].endsWith(": ClearGlobalVars()\r"));
  EXPECT_TRUE(lines[1].endsWith(": second\r"));
  EXPECT_TRUE(lines[2].isEmpty());
}

TEST_F(RFLogTest, LineBreaksCannotForgeLines) {
  RF_Log(RF_LOG_READER, "user=%s", "x\r\n[reader] 2024-01-01 00:00:00.000: forged\nend");
  QByteArray text = LogText();
  EXPECT_EQ(1, text.count('\n'));
  EXPECT_TRUE(text.contains("user=x\\r\\n[reader] 2024-01-01 00:00:00.000: forged\\nend\r\n"));
}

TEST_F(RFLogTest, UrlLinesLeaveOutQueryAndCredentials) {
  QUrl url(QStringLiteral("https://user:secret@example.org:8443/api/login?password=hunter2#tok"));
  RF_Log_UrlStart(RF_LOG_GENERAL, "Login", url);
  RF_Log_UrlEnd(RF_LOG_GENERAL, "Login", url, 200);
  QString text = QString::fromUtf8(LogText());
  QRegularExpression re(
      QStringLiteral(
          "^%1: Login: Start\\.\\.\\., url=https://example\\.org:8443/api/login\\r\\n"
          "%1: Login: End, status_code=200, url=https://example\\.org:8443/api/login\\r\\n$")
          .arg(QString::fromUtf8(kStamp)));
  EXPECT_TRUE(re.match(text).hasMatch()) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("secret")));
  EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
  EXPECT_FALSE(text.contains(QStringLiteral("tok")));

  RF_SetLogScrambling(1);
  RF_Log_UrlStart(RF_LOG_GENERAL, "Login", url);
  RF_SetLogScrambling(0);
  QString last = QString::fromUtf8(LogText()).split(QStringLiteral("\r\n")).at(2);
  QString scrambled = last.mid(last.indexOf(QStringLiteral("url=")) + 4);
  EXPECT_FALSE(scrambled.contains(QStringLiteral("example")));
  EXPECT_EQ(QStringLiteral("https://example.org:8443/api/login"), RF_LegacyUnscramble(scrambled));
}

TEST_F(RFLogTest, LargeLogMovesAside) {
  ASSERT_TRUE(QDir().mkpath(m_logDir));
  QString log = m_logDir + QStringLiteral("/log.txt");
  const struct {
    qint64 size;
    bool moved;
    const char* target;
  } cases[] = {
      {RF_LOG_ROTATE_SIZE - 1, false, nullptr},
      {RF_LOG_ROTATE_SIZE, true, "log1.txt"},
      {RF_LOG_ROTATE_SIZE + 10, true, "log2.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(c.size));  // sparse: no 32 MiB written
    file.close();
    EXPECT_EQ(c.moved, RF_LogRotate(m_logDir));
    if (c.moved) {
      EXPECT_FALSE(QFile::exists(log));
      QFileInfo moved(m_logDir + QLatin1Char('/') + QString::fromUtf8(c.target));
      EXPECT_EQ(c.size, moved.size());
    } else {
      EXPECT_EQ(c.size, QFileInfo(log).size());
    }
  }
  // The next line starts a new log.
  RF_Log(RF_LOG_GENERAL, "fresh");
  EXPECT_LT(QFileInfo(log).size(), 100);
  EXPECT_FALSE(RF_LogRotate(m_root + QStringLiteral("/nowhere")));
}

// The log stays open between lines; a file moved aside or removed under it
// must not swallow the next lines.
TEST_F(RFLogTest, LogMovedOrRemovedStartsAFreshFile) {
  const QString log = m_logDir + QStringLiteral("/log.txt");
  const QString aside = m_logDir + QStringLiteral("/aside.txt");
  const struct {
    const char* name;
    bool (*away)(const QString& log, const QString& aside, const QString& folder);
    bool keptAside;
  } cases[] = {
      {"moved aside",
       [](const QString& l, const QString& a, const QString&) { return QFile::rename(l, a); },
       true},
      {"removed", [](const QString& l, const QString&, const QString&) { return QFile::remove(l); },
       false},
      {"folder removed",
       [](const QString&, const QString&, const QString& f) { return QDir(f).removeRecursively(); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(aside);
    QFile::remove(log);
    RF_Log(RF_LOG_GENERAL, "before");
    ASSERT_TRUE(c.away(log, aside, m_logDir));
    RF_Log(RF_LOG_GENERAL, "after");
    RF_Log(RF_LOG_GENERAL, "again");
    QList<QByteArray> lines = LogText().split('\n');
    ASSERT_EQ(3, lines.size());
    EXPECT_TRUE(lines[0].endsWith(": after\r"));
    EXPECT_TRUE(lines[1].endsWith(": again\r"));
    if (c.keptAside) {
      EXPECT_TRUE(Read(aside).endsWith(": before\r\n"));
    }
  }
}

// A line is in the file when the call returns: a process killed right
// after it keeps it.
TEST_F(RFLogTest, LineSurvivesAKillRightAfterIt) {
  RF_Log(RF_LOG_GENERAL, "opened");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RF_Log(RF_LOG_SCRIPT, "last words");
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status));
  QList<QByteArray> lines = LogText().split('\n');
  ASSERT_EQ(3, lines.size());
  EXPECT_TRUE(lines[0].endsWith(": opened\r"));
  EXPECT_TRUE(lines[1].endsWith(": last words\r"));
}

TEST_F(RFLogTest, ThreadsNeverInterleaveWithinALine) {
  const int kThreads = 8;
  const int kLines = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      QByteArray payload(300, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i)
        RF_Log(RF_LOG_SCRIPT, "t%d i%d %s", t, i, payload.constData());
    });
  }
  for (std::thread& th : threads) th.join();
  QList<QByteArray> lines = LogText().split('\n');
  // The first few lines shown when the count is off tell what came in.
  QByteArray head;
  for (int i = 0; i < lines.size() && i < 3; ++i) head += lines[i].left(80) + "\n";
  ASSERT_EQ(kThreads * kLines + 1, lines.size()) << head.constData();
  QRegularExpression re(QStringLiteral("^\\[script\\] %1: t(\\d) i\\d+ ([a-h])\\2{299}\\r$")
                            .arg(QString::fromUtf8(kStamp)));
  int bad = 0;
  QByteArray firstBad;
  for (int i = 0; i + 1 < lines.size(); ++i) {
    QRegularExpressionMatch m = re.match(QString::fromUtf8(lines[i]));
    if (!m.hasMatch() || m.captured(1).toInt() != m.captured(2).at(0).unicode() - 'a') {
      if (!bad) firstBad = lines[i].left(120);
      ++bad;
    }
  }
  EXPECT_EQ(0, bad) << "first: " << firstBad.constData();
}

}  // namespace

#include "framework/base/rf_log.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <vector>

namespace {

// The local time as "yyyy-MM-dd hh:mm:ss.zzz". Qt's current date and time,
// asked for the first time by several threads at once, now and then came
// back invalid and the line went without its time; the C library's local
// time is safe on any thread. `day` tells one local day from another.
QString LocalStamp(int* day) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  time_t seconds = now.tv_sec;
  struct tm local;
  if (!localtime_r(&seconds, &local)) gmtime_r(&seconds, &local);
  *day = local.tm_year * 400 + local.tm_yday;
  char text[48];
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
           local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
           (int)(now.tv_nsec / 1000000));
  return QString::fromLatin1(text);
}

// Serialises every append to every log file, and guards the folders. Std
// locks, not QMutex: a contended QMutex waits inside Qt, where the thread
// sanitizer cannot see the hand-over, and reports the log's state as raced.
std::mutex g_logLock;
std::mutex g_folderLock;
QString g_logDir;
QString g_backupDir;

// A log file kept open between lines: opening and closing it for every
// line cost more than the line. Each line goes to the file in one write,
// with no buffer of ours, so a crash loses at most the line being written.
struct open_log {
  QString path;
  QByteArray native;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  int day = -1;
};

// The logs kept open, under g_logLock: the log and the backup log, and room
// for a caller's own file; the oldest is closed to make room.
const size_t kOpenLogs = 4;
std::vector<open_log> g_openLogs;

void CloseLog(open_log& log) {
  if (log.fd >= 0) ::close(log.fd);
  log.fd = -1;
}

void CloseAllLogs() {
  for (open_log& log : g_openLogs) CloseLog(log);
  g_openLogs.clear();
}

open_log& LogFor(const QString& path) {
  for (open_log& log : g_openLogs)
    if (log.path == path) return log;
  if (g_openLogs.size() >= kOpenLogs) {
    CloseLog(g_openLogs.front());
    g_openLogs.erase(g_openLogs.begin());
  }
  g_openLogs.emplace_back();
  open_log& log = g_openLogs.back();
  log.path = path;
  log.native = QFile::encodeName(path);
  return log;
}

// The handle still names the file at the path: one moved aside or removed
// (rotation, a cleaning tool, a test) is left to its new owner, and a new
// day starts from the path afresh.
bool StillCurrent(const open_log& log, int day) {
  if (log.fd < 0 || log.day != day) return false;
  struct stat now;
  if (::stat(log.native.constData(), &now) != 0) return false;
  return now.st_dev == log.device && now.st_ino == log.inode;
}

int OpenAppend(const QByteArray& native) {
  int fd;
  do {
    fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool Reopen(open_log& log, int day) {
  CloseLog(log);
  int fd = OpenAppend(log.native);
  // The folder is made when the first append finds it missing: looking for
  // it before every line cost more than the line.
  if (fd < 0) {
    QFileInfo(log.path).absoluteDir().mkpath(QStringLiteral("."));
    fd = OpenAppend(log.native);
    if (fd < 0) return false;
  }
  struct stat opened;
  if (::fstat(fd, &opened) != 0) {
    ::close(fd);
    return false;
  }
  log.fd = fd;
  log.device = opened.st_dev;
  log.inode = opened.st_ino;
  log.day = day;
  return true;
}

// The whole line in one write when the system allows (an append by
// another process cannot land inside it); the rest follows if it was cut.
void WriteAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  size_t left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

const char* TagOf(int module) {
  switch (module) {
    case RF_LOG_READER:
      return "reader";
    case RF_LOG_CONFIG:
      return "config";
    case RF_LOG_SCRIPT:
      return "script";
    case RF_LOG_OFFICE:
      return "office";
    default:
      return nullptr;
  }
}

// A message is one line: CR and LF would let logged text forge lines.
QString EscapeLineBreaks(const QString& text) {
  if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return text;
  QString out;
  out.reserve(text.size() + 8);
  for (QChar ch : text) {
    if (ch == QLatin1Char('\r'))
      out += QLatin1String("\\r");
    else if (ch == QLatin1Char('\n'))
      out += QLatin1String("\\n");
    else
      out += ch;
  }
  return out;
}

void LogMessage(int module, const QString& message) {
  QString folder;
  {
    std::lock_guard<std::mutex> lock(g_folderLock);
    if (g_logDir.isEmpty()) return;
    if (module < RF_LOG_GENERAL || module > RF_LOG_OFFICE) return;
    folder = module == RF_LOG_BACKUP ? g_backupDir : g_logDir;
  }
  if (folder.isEmpty()) return;
  QString name = module == RF_LOG_BACKUP ? QStringLiteral("backup.txt") : QStringLiteral("log.txt");
  RF_LogLine(TagOf(module), folder + QLatin1Char('/') + name, message);
}

}  // namespace

void RF_LogSetFolders(const QString& logDir, const QString& backupDir) {
  std::lock_guard<std::mutex> lock(g_folderLock);
  g_logDir = logDir;
  g_backupDir = backupDir;
}

void RF_LogClearFolders() {
  RF_LogSetFolders(QString(), QString());
  std::lock_guard<std::mutex> lock(g_logLock);
  CloseAllLogs();
}

bool RF_LogRotate(const QString& logDir) {
  std::lock_guard<std::mutex> lock(g_logLock);
  QString path = logDir + QStringLiteral("/log.txt");
  // The next line starts the new file.
  for (open_log& log : g_openLogs)
    if (log.path == path) CloseLog(log);
  QFileInfo info(path);
  if (!info.exists() || info.size() < RF_LOG_ROTATE_SIZE) return false;
  for (int n = 1; n < 1000000; ++n) {
    QString target = logDir + QStringLiteral("/log%1.txt").arg(n);
    if (QFileInfo::exists(target)) continue;
    return QFile::rename(path, target);
  }
  return false;
}

void RF_LogLine(const char* tag, const QString& path, const QString& message) {
  int day = 0;
  QString stamp = LocalStamp(&day);
  QString line;
  line.reserve(message.size() + stamp.size() + 16);
  if (tag) line += QLatin1Char('[') + QString::fromUtf8(tag) + QLatin1String("] ");
  line += stamp + QLatin1String(": ") + EscapeLineBreaks(message);
  qDebug().noquote() << line;
  QByteArray bytes = line.toUtf8();
  bytes += "\r\n";
  std::lock_guard<std::mutex> lock(g_logLock);
  open_log& log = LogFor(path);
  if (!StillCurrent(log, day) && !Reopen(log, day)) return;
  WriteAll(log.fd, bytes);
}

void RF_Log(RF_LogModule module, const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  QString message = QString::vasprintf(format, args);
  va_end(args);
  LogMessage(module, message);
}

QString RF_LogSafeUrl(const QUrl& url) {
  return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

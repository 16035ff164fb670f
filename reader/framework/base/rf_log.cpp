#include "framework/base/rf_log.h"

#include <stdarg.h>
#include <stdio.h>
#include <time.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include "framework/base/rf_scramble.h"

namespace {

// The local time as "yyyy-MM-dd hh:mm:ss.zzz". Qt's current date and time,
// asked for the first time by several threads at once, now and then came
// back invalid and the line went without its time; the C library's local
// time is safe on any thread.
QString LocalStamp() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  time_t seconds = now.tv_sec;
  struct tm local;
  if (!localtime_r(&seconds, &local)) gmtime_r(&seconds, &local);
  char text[48];
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
           local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
           (int)(now.tv_nsec / 1000000));
  return QString::fromLatin1(text);
}

// Serialises every append to every log file, and guards the folders.
QMutex g_logLock;
QMutex g_folderLock;
QString g_logDir;
QString g_backupDir;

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
    QMutexLocker lock(&g_folderLock);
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
  QMutexLocker lock(&g_folderLock);
  g_logDir = logDir;
  g_backupDir = backupDir;
}

void RF_LogClearFolders() { RF_LogSetFolders(QString(), QString()); }

bool RF_LogRotate(const QString& logDir) {
  QMutexLocker lock(&g_logLock);
  QString path = logDir + QStringLiteral("/log.txt");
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
  QString stamp = LocalStamp();
  QString text = EscapeLineBreaks(message);
  QString line = tag ? QStringLiteral("[%1] %2: %3").arg(QString::fromUtf8(tag), stamp, text)
                     : QStringLiteral("%1: %2").arg(stamp, text);
  qDebug().noquote() << line;
  QByteArray bytes = line.toUtf8();
  bytes += "\r\n";
  QMutexLocker lock(&g_logLock);
  QFile file(path);
  // The folder is made when the first append finds it missing: looking for
  // it before every line cost more than the line (form events log several
  // lines per field).
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    QFileInfo(path).absoluteDir().mkpath(QStringLiteral("."));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  }
  file.write(bytes);
  file.flush();
  file.close();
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

void RF_Log_UrlStart(RF_LogModule module, const char* name, const QUrl& url) {
  RF_Log(module, "%s: Start..., url=%s", name ? name : "",
         RF_EncryptLog(RF_LogSafeUrl(url)).toUtf8().constData());
}

void RF_Log_UrlEnd(RF_LogModule module, const char* name, const QUrl& url, int status) {
  RF_Log(module, "%s: End, status_code=%d, url=%s", name ? name : "", status,
         RF_EncryptLog(RF_LogSafeUrl(url)).toUtf8().constData());
}

// The client's diagnostic log: one timestamped line per call, appended to
// "log.txt" in the log folder (or "backup.txt" in the backup folder) under
// one process-wide lock, and echoed to the Qt debug output.
#ifndef RF_LOG_H
#define RF_LOG_H

#include <QString>
#include <QUrl>

enum RF_LogModule : int {
  RF_LOG_GENERAL = 0,  // no tag
  RF_LOG_READER = 1,   // "reader"
  RF_LOG_CONFIG = 2,   // "config"
  RF_LOG_SCRIPT = 3,   // "script"
  RF_LOG_BACKUP = 4,   // backup.txt, no tag
  RF_LOG_OFFICE = 5,   // "office"
};

// A log file this large or larger is moved aside when the application starts.
const qint64 RF_LOG_ROTATE_SIZE = 32 * 1024 * 1024;

// The application object names the folders when it starts and clears them
// when it ends; while they are empty nothing is logged.
void RF_LogSetFolders(const QString& logDir, const QString& backupDir);
void RF_LogClearFolders();

// Moves "log.txt" of the folder to "log<N>.txt" (the smallest free N from 1)
// when it has reached RF_LOG_ROTATE_SIZE. True when it was moved.
bool RF_LogRotate(const QString& logDir);

// printf-style message; "%s" takes UTF-8. Line breaks in the message are
// written as the two characters "\r" and "\n" so that a message is always
// one line. Unknown modules write nothing.
void RF_Log(RF_LogModule module, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// "<name>: Start..., url=<url>" and "<name>: End, status_code=<n>,
// url=<url>". The URL is written without its query, fragment and user
// information, which may carry passwords and tokens, and scrambled while
// log scrambling is on.
void RF_Log_UrlStart(RF_LogModule module, const char* name, const QUrl& url);
void RF_Log_UrlEnd(RF_LogModule module, const char* name, const QUrl& url, int status);

// Writes one line with the tag (null for none) to the file `path`.
void RF_LogLine(const char* tag, const QString& path, const QString& message);

// The URL text safe to log: no query, fragment or user information.
QString RF_LogSafeUrl(const QUrl& url);

#endif  // RF_LOG_H

// Log lines of network requests, with the address scrambled. Apart from
// the log itself, so that a program that only logs does not load the
// cipher library.
#include <QUrl>

#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"

void RF_Log_UrlStart(RF_LogModule module, const char* name, const QUrl& url) {
  RF_Log(module, "%s: Start..., url=%s", name ? name : "",
         RF_EncryptLog(RF_LogSafeUrl(url)).toUtf8().constData());
}

void RF_Log_UrlEnd(RF_LogModule module, const char* name, const QUrl& url, int status) {
  RF_Log(module, "%s: End, status_code=%d, url=%s", name ? name : "", status,
         RF_EncryptLog(RF_LogSafeUrl(url)).toUtf8().constData());
}

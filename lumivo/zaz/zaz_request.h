// What every operation of the ZAZ REST client shares: one blocking request
// and the reading of the server's JSON answers.
#ifndef ZAZ_REQUEST_H
#define ZAZ_REQUEST_H

#include <json/value.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QNetworkAccessManager;
class QThread;

namespace zaz {

using Pairs = QList<QPair<QString, QString>>;

enum Verb : int { kGet, kPost, kDelete };

struct Call {
  const char* name = "";  // the operation, for the log
  QThread* thread = nullptr;
  QNetworkAccessManager* manager = nullptr;
  QString baseUrl;
  QString path;  // service root and path, appended to the base URL as text
  Pairs query;   // in the order the server reads them
  Verb verb = kGet;
  QByteArray body;
  QByteArray contentType;
  // A multipart upload of `fileName` and `fileData` (POST), waiting with
  // the upload time-out.
  bool upload = false;
  QString fileName;
  const QByteArray* fileData = nullptr;
  // The URL stays out of the wait's own log lines (logins).
  bool hideUrl = false;
  // Carries the password or a token: refused over anything but https
  // unless the setting allows plain http.
  bool credentials = true;
};

struct Answer {
  int status = 0;  // HTTP status, 0 when none arrived
  // Ended without a network error (time-out, interruption, cut-off or
  // TLS failure) and with the whole announced body.
  bool whole = false;
  QByteArray body;
  QByteArray contentType;
};

// Runs the request. False when nothing was sent or the reply failed at
// once (nothing to judge); else true with what arrived.
bool Send(const Call& call, Answer& answer);

// HTTP 200 with the whole body.
inline bool Complete(const Answer& answer) { return answer.whole && answer.status == 200; }

// The JSON object of a body; false for anything else.
bool ParseObject(const QByteArray& body, Json::Value& root);
// "status" is exactly the text "success".
bool IsSuccess(const Json::Value& root);
// A complete answer whose body is a JSON object with "status" "success".
bool SuccessObject(const Answer& answer, Json::Value& root);
// A member's text (UTF-8); empty when it is missing or not a text.
QString Text(const Json::Value& root, const char* key);
// A member's integer; 0 when missing or not an integer.
int Code(const Json::Value& root, const char* key);
// The value as compact JSON text with sorted members and a line feed, as
// Python's json.dumps(v, separators=(',', ':'), sort_keys=True,
// ensure_ascii=False) + "\n" writes it.
QByteArray CompactLine(const Json::Value& value);

}  // namespace zaz

#endif  // ZAZ_REQUEST_H

// Helpers shared by the transfers and the blocking calls of CRF_Network and
// by the clients built on them: request set-up, safe log texts, form
// encoding, multipart boundaries, Content-Disposition names and the private
// download folder.
#ifndef RF_NETWORK_SUPPORT_H
#define RF_NETWORK_SUPPORT_H

#include <sys/types.h>
#include <time.h>

#include <functional>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>

class QHttpMultiPart;
class QIODevice;
class QNetworkReply;
class QNetworkRequest;

// True when the text holds no control character (it may go into a header).
bool RF_NetIsHeaderSafe(const QString& text);

// Percent-encodes every byte of the UTF-8 names and values except the
// unreserved ASCII characters, blanks as '+', as curl --data-urlencode
// does; pairs with an empty name are left out.
QByteArray RF_NetFormEncode(const QMap<QString, QString>& params);
// The same for pairs in the order given (a query or a form whose order the
// server reads); a name may repeat.
QByteArray RF_NetFormEncodePairs(const QList<QPair<QString, QString>>& pairs);

// The URL with the encoded form appended to its query ("?" or "&").
QUrl RF_NetAppendQuery(const QString& url, const QByteArray& form);

// A reply's error text as it may be logged: the request URL inside it is
// replaced by its safe form (no query, fragment or user information).
QString RF_NetSafeErrorText(const QNetworkReply* reply);

// Redirects: none, or only those that are no less safe (https stays https).
void RF_NetSetRedirects(QNetworkRequest& request, bool follow);

// True when both addresses name the same origin (scheme, host and port, the
// default port of the scheme when none is given): credentials set for one
// go only to the other when this holds.
bool RF_NetSameOrigin(const QUrl& a, const QUrl& b);

// A random multipart boundary (192 bits) that the bytes do not contain.
QByteArray RF_NetNewBoundary(const QByteArray& content);

// The file name of a Content-Disposition header: filename* (RFC 5987,
// UTF-8) before filename; empty when absent or when it holds a control
// character.
QString RF_NetDispositionFileName(const QByteArray& header);

// The part header's quoted file name: '"', CR and LF percent-encoded as
// browsers do, other characters as UTF-8.
QByteArray RF_NetQuoteFileName(const QString& name);

// The private folder of downloads, "<temp>/lumivo-<uid>", made on first
// use with mode 0700; empty when it cannot be made or is not a folder of
// this user's alone.
QString RF_NetDownloadDir();

// Whether the announced length (when there is one and the body was not
// re-encoded) matches the bytes received.
bool RF_NetLengthMatches(const QNetworkReply* reply, qint64 received);

// The multipart body of an upload from a file: one part "tabrix_file"
// with the file name, streamed from the device (which the body takes),
// under a random boundary.
QHttpMultiPart* RF_NetNewUploadBody(const QString& fileName, QIODevice* device);

// The same body's bytes before and after the file's, under a random
// boundary, and its Content-Type: for sending the file's bytes from where
// they are.
void RF_NetUploadBodyEnds(const QString& fileName, QByteArray& head, QByteArray& tail,
                          QByteArray& contentType);

// The same body in one piece for `size` bytes that `fill` writes into
// place (false when it could not), with a random boundary the bytes do
// not contain, and its Content-Type. False when filling failed.
bool RF_NetUploadBodyBytes(const QString& fileName, int size,
                           const std::function<bool(char*)>& fill, QByteArray& body,
                           QByteArray& contentType);

// The same body for `size` bytes that `read` copies chunk by chunk (from
// an offset, at most 1 MiB at a time; false when it could not), written
// into a private file in memory: an open, random-access device of the whole
// body, with a random boundary the bytes do not contain, and its
// Content-Type. A large body then costs no fresh process memory, which is
// much dearer to make than the file's. Null when no such file could be made
// or the bytes hold the boundary (build the body in memory then), and also
// when reading failed, which sets `readFailed`.
QIODevice* RF_NetNewUploadBodyFile(const QString& fileName, qint64 size,
                                   const std::function<bool(qint64, char*, int)>& read,
                                   QByteArray& contentType, bool& readFailed);

// The same body read in place from `data` (which the device shares, never
// copies): an open, random-access device of the whole body, with a random
// boundary the bytes do not contain, and its Content-Type. A large upload
// then needs no second buffer of its size.
QIODevice* RF_NetNewUploadBodyDevice(const QString& fileName, const QByteArray& data,
                                     QByteArray& contentType);

// What tells, without reading them, that an open file's bytes are still
// the ones they were: the file, its size and the times of its last changes.
struct RF_NetFileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  qint64 size = -1;
  struct timespec modified = {0, 0};
  struct timespec changed = {0, 0};
};

// The stamp of the regular file open at `fd`; false for anything else.
bool RF_NetStampFile(int fd, RF_NetFileStamp& stamp);
// The same, taken once the clock has passed the file's last change (which
// may take up to a clock tick): every later change then gives other times.
// False when the file is no regular file, its times are in whole seconds
// (a file system too coarse to tell), or it kept changing for a while.
bool RF_NetSettledFileStamp(int fd, RF_NetFileStamp& stamp);
bool RF_NetSameFileStamp(const RF_NetFileStamp& a, const RF_NetFileStamp& b);

// The server's answer to an upload: true for HTTP 200 with the JSON
// "status" "success"; otherwise the answer's "code" and "message", or -1
// and "Network error." when the answer is no such JSON object.
bool RF_NetReadUploadAnswer(int status, const QByteArray& body, bool wholeBody, int& code,
                            QString& message);

#endif  // RF_NETWORK_SUPPORT_H

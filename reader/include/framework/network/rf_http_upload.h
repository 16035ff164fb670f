// One HTTP/1.1 request straight on a socket, for transfers over plain http
// without a proxy: an upload's body written by sendfile or send, or a
// download's body read in large blocks and handed to the caller. Qt's
// stack copies bodies through small chunks with a thread hop and signals
// for each, which cost several times the transfer itself.
//
// Redirects are not followed (the caller sees the 3xx and its Location);
// the caller keeps time (stall limits) and may abort. Everything runs on
// the thread that made the object, in its event loop.
#ifndef RF_HTTP_UPLOAD_H
#define RF_HTTP_UPLOAD_H

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QUrl>

#include "framework/network/rf_network_support.h"

class QNetworkAccessManager;

class RF_HttpUpload {
 public:
  enum Error : int {
    kNoError,
    kUnreachable,  // no connection: no address, refused, unreachable
    kClosed,       // the connection ended before a whole answer head
    kAborted,      // Abort()
    kTooLarge,     // the answer's body passed the cap given to Start
    kBodyFailed,   // a descriptor gave fewer bytes than it was to give
    kBodyChanged,  // a watched file changed while (or after) it was sent
    kRefused,      // onAnswerBody refused bytes
  };

  // Whether a request to the URL through the manager may take this path:
  // plain http, no proxy for it, no strict-transport upgrade and no stored
  // cookies to add. Anything else goes through the manager.
  static bool Suits(QNetworkAccessManager* manager, const QUrl& url);

  explicit RF_HttpUpload(const QUrl& url);
  // Closes a running request without calling back.
  ~RF_HttpUpload();

  // Before Start; POST unless set.
  void SetMethod(const QByteArray& method);
  // Before Start. Header values must be free of line breaks (the caller
  // checks what it takes from outside).
  void AddHeader(const QByteArray& name, const QByteArray& value);
  // The body, in the order added: bytes, or `size` bytes from offset 0 of a
  // descriptor that stays the caller's and open until the end.
  void AddBody(const QByteArray& bytes);
  void AddBody(int fd, qint64 size);
  // The same from a file that others may change: its stamp, taken before,
  // is compared once its bytes went (the rest of the body, which would
  // complete it, is then not sent) and again when the answer is whole.
  void AddBody(int fd, qint64 size, const RF_NetFileStamp& stamp);

  // Bytes of the body sent and their total: whenever some went, and also
  // when answer bytes arrived (any progress).
  std::function<void(qint64 sent, qint64 total)> onProgress;
  // Once, at the end (also from within Abort).
  std::function<void()> onFinished;
  // When the answer's head is whole (status and headers known): false ends
  // the request there, unread body and all, with no error.
  std::function<bool()> onAnswerHead;
  // When set, the answer's body goes here as it arrives instead of into
  // body(); false ends the request with kRefused.
  std::function<bool(const char* bytes, qint64 size)> onAnswerBody;

  // Starts on the next turn of the event loop; an answer body larger than
  // maxAnswer ends with kTooLarge.
  void Start(qint64 maxAnswer);
  // Ends a running request with kAborted (onFinished is called before it
  // returns).
  void Abort();

  Error error() const;
  // The answer: status line and body; wholeBody when it arrived complete
  // as its framing (length, chunks or the connection's end) says.
  bool hasStatus() const;
  int status() const;
  QByteArray reason() const;
  const QByteArray& body() const;
  bool wholeBody() const;
  // The answer's first header of the lower-case name, and all of them.
  QByteArray header(const QByteArray& name) const;
  QList<QByteArray> headers(const QByteArray& name) const;
  // Body bytes received so far, and the announced length (-1: none).
  qint64 received() const;
  qint64 expected() const;

 private:
  RF_HttpUpload(const RF_HttpUpload&) = delete;
  RF_HttpUpload& operator=(const RF_HttpUpload&) = delete;

  struct Impl;
  std::unique_ptr<Impl> d;
};

#endif  // RF_HTTP_UPLOAD_H

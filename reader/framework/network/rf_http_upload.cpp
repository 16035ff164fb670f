#include "framework/network/rf_http_upload.h"

#include <errno.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

namespace {

// An answer head longer than this is no answer of an upload server.
const int kMaxHead = 64 * 1024;
// Bytes handed to the system in one call: large enough that calls cost
// nothing beside the copying, small enough to come back to the event loop.
const qint64 kSendStep = 8 << 20;
// A download's body is read in blocks this large (few calls, and the same
// memory again and again), at most kReadStep bytes before the event loop
// gets a turn.
const size_t kReadBlock = 1 << 20;
const qint64 kReadStep = 16 << 20;

struct BodyChunk {
  QByteArray bytes;
  int fd = -1;
  qint64 size = 0;
  bool watched = false;
  RF_NetFileStamp stamp;
};

// sendfile has no MSG_NOSIGNAL: a peer that closed would raise SIGPIPE and
// end the program. The signal is held back for the call and a pending one
// taken away.
ssize_t SendFileQuietly(int sock, int fd, off_t* offset, size_t count) {
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigset_t pending;
  sigemptyset(&pending);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  bool wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
  ssize_t n = sendfile(sock, fd, offset, count);
  int saved = errno;
  if (n < 0 && saved == EPIPE && !wasPending) {
    struct timespec zero = {0, 0};
    while (sigtimedwait(&pipe, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return n;
}

}  // namespace

struct RF_HttpUpload::Impl {
  enum Phase : int { kIdle, kLookup, kConnecting, kSending, kDone };
  enum Framing : int { kLength, kChunked, kToClose, kNone };

  QUrl url;
  QByteArray method = "POST";
  QByteArray head;
  std::vector<BodyChunk> body;
  qint64 bodyTotal = 0;
  qint64 maxAnswer = 0;

  Phase phase = kIdle;
  bool sendDone = false;
  size_t part = 0;
  qint64 partAt = 0;
  qint64 bodySent = 0;

  QObject context;
  int sock = -1;
  std::unique_ptr<QSocketNotifier> readable, writable;
  QList<QHostAddress> addresses;
  int nextAddress = 0;
  quint16 port = 80;

  // The answer.
  QByteArray in;
  bool headDone = false;
  bool hasStatus = false;
  int status = 0;
  QByteArray reason;
  QList<QPair<QByteArray, QByteArray>> headers;
  qint64 received = 0;
  qint64 expected = -1;
  std::vector<char> block;
  Framing framing = kToClose;
  qint64 lengthLeft = 0;
  qint64 chunkLeft = 0;
  bool chunkCrlf = false;
  bool trailers = false;
  bool whole = false;
  QByteArray answer;
  Error error = kNoError;

  std::function<void(qint64, qint64)>* onProgress = nullptr;
  std::function<void()>* onFinished = nullptr;
  std::function<bool()>* onAnswerHead = nullptr;
  std::function<bool(const char*, qint64)>* onAnswerBody = nullptr;

  // A notifier may be in its own signal: it goes later, switched off now.
  static void Drop(std::unique_ptr<QSocketNotifier>& notifier) {
    if (!notifier) return;
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
  }

  void CloseSocket() {
    Drop(readable);
    Drop(writable);
    if (sock >= 0) {
      ::close(sock);
      sock = -1;
    }
  }

  // Whether a watched file whose bytes all went is no longer as it was: the
  // server may hold a body of mixed bytes.
  bool SentFileChanged() const {
    for (size_t i = 0; i < part && i < body.size(); ++i) {
      RF_NetFileStamp now;
      if (body[i].watched &&
          (!RF_NetStampFile(body[i].fd, now) || !RF_NetSameFileStamp(now, body[i].stamp)))
        return true;
    }
    return false;
  }

  void Finish(Error why) {
    if (phase == kDone) return;
    // Zero-copy sends may still take bytes from the file after the send
    // call: an answer over a file that has changed since proves nothing.
    if (why == kNoError && SentFileChanged()) why = kBodyChanged;
    phase = kDone;
    error = why;
    CloseSocket();
    if (*onFinished) (*onFinished)();
  }

  void Progress() {
    if (*onProgress) (*onProgress)(bodySent, bodyTotal);
  }

  void Begin() {
    QString host = url.host();
    port = static_cast<quint16>(url.port(80));
    QHostAddress literal;
    if (literal.setAddress(host)) {
      addresses = {literal};
      ConnectNext();
      return;
    }
    phase = kLookup;
    QHostInfo::lookupHost(host, &context, [this](const QHostInfo& info) {
      if (phase != kLookup) return;
      addresses = info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
      ConnectNext();
    });
  }

  // Tries the addresses in turn; kUnreachable when none takes the connection.
  void ConnectNext() {
    CloseSocket();
    phase = kConnecting;
    while (nextAddress < addresses.size()) {
      QHostAddress address = addresses[nextAddress++];
      sockaddr_storage storage;
      memset(&storage, 0, sizeof(storage));
      socklen_t length = 0;
      if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        sockaddr_in* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
      } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        sockaddr_in6* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        Q_IPV6ADDR bytes = address.toIPv6Address();
        memcpy(&in6->sin6_addr, &bytes, sizeof(bytes));
        in6->sin6_scope_id = address.scopeId().toUInt();
        length = sizeof(sockaddr_in6);
      } else {
        continue;
      }
      sock = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (sock < 0) continue;
      int r;
      do {
        r = ::connect(sock, reinterpret_cast<sockaddr*>(&storage), length);
      } while (r < 0 && errno == EINTR);
      if (r < 0 && errno != EINPROGRESS) {
        CloseSocket();
        continue;
      }
      writable.reset(new QSocketNotifier(sock, QSocketNotifier::Write));
      QObject::connect(writable.get(), &QSocketNotifier::activated, &context,
                       [this] { OnWritable(); });
      if (r == 0) {
        Connected();
      }
      return;
    }
    Finish(kUnreachable);
  }

  void Connected() {
    phase = kSending;
    readable.reset(new QSocketNotifier(sock, QSocketNotifier::Read));
    QObject::connect(readable.get(), &QSocketNotifier::activated, &context,
                     [this] { OnReadable(); });
  }

  void OnWritable() {
    if (phase == kConnecting) {
      int problem = 0;
      socklen_t size = sizeof(problem);
      if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &problem, &size) != 0 || problem != 0) {
        ConnectNext();
        return;
      }
      Connected();
    }
    if (phase == kSending) Send();
  }

  // Writes until the socket is full or the body sent.
  void Send() {
    bool moved = false;
    while (part < body.size()) {
      const BodyChunk& chunk = body[part];
      const qint64 left = chunk.size - partAt;
      ssize_t n;
      if (chunk.fd < 0) {
        int flags = MSG_NOSIGNAL | (part + 1 < body.size() ? MSG_MORE : 0);
        n = ::send(sock, chunk.bytes.constData() + partAt,
                   static_cast<size_t>(qMin(left, kSendStep)), flags);
      } else {
        off_t offset = static_cast<off_t>(partAt);
        n = SendFileQuietly(sock, chunk.fd, &offset, static_cast<size_t>(qMin(left, kSendStep)));
        if ((n == 0 && left > 0) ||
            (n < 0 && (errno == EIO || errno == EINVAL || errno == ENOSYS))) {
          // The file is shorter than it was, or cannot be read (by sendfile
          // at least): the body cannot be whole.
          Finish(kBodyFailed);
          return;
        }
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        // The peer went; what it answered before still counts.
        Stop();
        return;
      }
      partAt += n;
      if (part > 0) bodySent += n;
      moved = true;
      if (partAt == chunk.size) {
        ++part;
        partAt = 0;
        // What follows would complete a body of mixed bytes.
        if (chunk.watched && SentFileChanged()) {
          Finish(kBodyChanged);
          return;
        }
      }
    }
    if (part == body.size()) {
      sendDone = true;
      Drop(writable);
    }
    if (moved) Progress();
  }

  // Sending ends early: the answer (or the connection's end) decides.
  void Stop() {
    sendDone = true;
    Drop(writable);
    shutdown(sock, SHUT_WR);
  }

  // A body of known framing read straight into one large block for the
  // caller, past the answer buffer.
  bool ReadsIntoBlock() const {
    return headDone && in.isEmpty() && *onAnswerBody && (framing == kLength || framing == kToClose);
  }

  // One read: the bytes read; 0 when none are waiting; -1 when the
  // connection ended (Ended has run).
  ssize_t Receive(char* into, size_t size) {
    for (;;) {
      ssize_t n = ::recv(sock, into, size, 0);
      if (n > 0) return n;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
      Ended(n == 0);
      return -1;
    }
  }

  void OnReadable() {
    char buffer[64 * 1024];
    qint64 budget = kReadStep;
    for (;;) {
      if (ReadsIntoBlock()) {
        if (block.empty()) block.resize(kReadBlock);
        ssize_t n = Receive(block.data(), block.size());
        if (n == 0) break;
        if (n < 0) return;
        // Bytes past the announced length belong to no answer: dropped.
        qint64 use = framing == kLength ? qMin<qint64>(n, lengthLeft) : n;
        if (!Deliver(block.data(), use)) return;
        if (framing == kLength) {
          lengthLeft -= use;
          if (lengthLeft == 0) {
            Complete();
            return;
          }
        }
        budget -= n;
        if (budget <= 0) break;
        continue;
      }
      ssize_t n = Receive(buffer, sizeof(buffer));
      if (n == 0) break;
      if (n < 0) return;
      in.append(buffer, static_cast<int>(n));
      if (!Parse()) return;
    }
    Progress();
  }

  // The connection ended, in order or broken.
  void Ended(bool orderly) {
    if (!headDone) {
      Finish(kClosed);
      return;
    }
    whole = orderly && framing == kToClose;
    Finish(kNoError);
  }

  // Takes what arrived; false once finished.
  bool Parse() {
    while (!headDone) {
      int end = in.indexOf("\r\n\r\n");
      if (end < 0) {
        if (in.size() > kMaxHead) {
          Finish(kClosed);
          return false;
        }
        return true;
      }
      QList<QByteArray> lines = in.left(end).split('\n');
      in.remove(0, end + 4);
      QByteArray first = lines.takeFirst().trimmed();
      QList<QByteArray> words = first.split(' ');
      bool ok = false;
      int code = words.size() >= 2 && first.startsWith("HTTP/1.") ? words[1].toInt(&ok) : 0;
      if (!ok || code < 100 || code > 999) {
        Finish(kClosed);
        return false;
      }
      // 100 Continue and other interim answers come before the real one.
      if (code < 200) continue;
      headDone = true;
      hasStatus = true;
      status = code;
      reason = first.mid(first.indexOf(' ', first.indexOf(' ') + 1) + 1);
      if (words.size() < 3) reason.clear();
      framing = kToClose;
      headers.clear();
      for (const QByteArray& line : lines) {
        int colon = line.indexOf(':');
        if (colon <= 0) continue;
        QByteArray name = line.left(colon).trimmed().toLower();
        QByteArray value = line.mid(colon + 1).trimmed();
        headers.append(qMakePair(name, value));
        if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
          framing = kChunked;
        } else if (name == "content-length" && framing != kChunked) {
          bool good = false;
          lengthLeft = value.toLongLong(&good);
          if (!good || lengthLeft < 0) {
            Finish(kClosed);
            return false;
          }
          framing = kLength;
        }
      }
      if (status == 204 || status == 304) framing = kNone;
      expected = framing == kLength ? lengthLeft : -1;
      if (*onAnswerHead && !(*onAnswerHead)()) {
        if (phase != kDone) Finish(kNoError);
        return false;
      }
      if (phase == kDone) return false;
    }
    return ParseBody();
  }

  // Body bytes to the caller or into the answer; false once finished.
  bool Deliver(const char* bytes, qint64 n) {
    if (received + n > maxAnswer) {
      Finish(kTooLarge);
      return false;
    }
    received += n;
    if (!*onAnswerBody) {
      answer.append(bytes, static_cast<int>(n));
    } else if (n > 0 && !(*onAnswerBody)(bytes, n)) {
      Finish(kRefused);
      return false;
    }
    return phase != kDone;
  }

  bool Take(qint64 n) {
    if (!Deliver(in.constData(), n)) return false;
    in.remove(0, static_cast<int>(n));
    return true;
  }

  void Complete() {
    whole = true;
    Finish(kNoError);
  }

  bool ParseBody() {
    switch (framing) {
      case kNone:
        Complete();
        return false;
      case kToClose:
        return Take(in.size());
      case kLength: {
        qint64 n = qMin<qint64>(lengthLeft, in.size());
        if (!Take(n)) return false;
        lengthLeft -= n;
        if (lengthLeft == 0) {
          Complete();
          return false;
        }
        return true;
      }
      case kChunked:
        break;
    }
    for (;;) {
      if (chunkLeft > 0) {
        qint64 n = qMin<qint64>(chunkLeft, in.size());
        if (!Take(n)) return false;
        chunkLeft -= n;
        if (chunkLeft > 0) return true;
        chunkCrlf = true;
      }
      if (chunkCrlf) {
        if (in.size() < 2) return true;
        if (!in.startsWith("\r\n")) {
          Bad();
          return false;
        }
        in.remove(0, 2);
        chunkCrlf = false;
      }
      int end = in.indexOf("\r\n");
      if (end < 0) {
        if (in.size() > kMaxHead) {
          Bad();
          return false;
        }
        return true;
      }
      QByteArray line = in.left(end);
      in.remove(0, end + 2);
      if (trailers) {
        if (line.isEmpty()) {
          Complete();
          return false;
        }
        continue;
      }
      int semicolon = line.indexOf(';');
      bool ok = false;
      qint64 size = (semicolon < 0 ? line : line.left(semicolon)).trimmed().toLongLong(&ok, 16);
      if (!ok || size < 0) {
        Bad();
        return false;
      }
      if (size == 0)
        trailers = true;
      else
        chunkLeft = size;
    }
  }

  // A broken body: the answer is not whole.
  void Bad() {
    whole = false;
    Finish(kNoError);
  }
};

bool RF_HttpUpload::Suits(QNetworkAccessManager* manager, const QUrl& url) {
  if (!manager || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 ||
      url.host().isEmpty() || !url.userInfo().isEmpty())
    return false;
  if (manager->isStrictTransportSecurityEnabled()) return false;
  if (manager->cookieJar() && !manager->cookieJar()->cookiesForUrl(url).isEmpty()) return false;
  // The proxy the manager would use, as it chooses it.
  QNetworkProxyQuery query(url);
  QList<QNetworkProxy> proxies;
  if (manager->proxyFactory())
    proxies = manager->proxyFactory()->queryProxy(query);
  else if (manager->proxy().type() != QNetworkProxy::DefaultProxy)
    proxies = {manager->proxy()};
  else
    proxies = QNetworkProxyFactory::proxyForQuery(query);
  return proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy ||
         proxies.first().type() == QNetworkProxy::DefaultProxy;
}

RF_HttpUpload::RF_HttpUpload(const QUrl& url) : d(new Impl) {
  d->url = url;
  d->onProgress = &onProgress;
  d->onFinished = &onFinished;
  d->onAnswerHead = &onAnswerHead;
  d->onAnswerBody = &onAnswerBody;
}

RF_HttpUpload::~RF_HttpUpload() {
  onFinished = nullptr;
  onProgress = nullptr;
  onAnswerHead = nullptr;
  onAnswerBody = nullptr;
  d->CloseSocket();
}

void RF_HttpUpload::SetMethod(const QByteArray& method) { d->method = method; }

void RF_HttpUpload::AddHeader(const QByteArray& name, const QByteArray& value) {
  d->head += name + ": " + value + "\r\n";
}

void RF_HttpUpload::AddBody(const QByteArray& bytes) {
  BodyChunk chunk;
  chunk.bytes = bytes;
  chunk.size = bytes.size();
  d->body.push_back(chunk);
  d->bodyTotal += chunk.size;
}

void RF_HttpUpload::AddBody(int fd, qint64 size) {
  BodyChunk chunk;
  chunk.fd = fd;
  chunk.size = size;
  d->body.push_back(chunk);
  d->bodyTotal += size;
}

void RF_HttpUpload::AddBody(int fd, qint64 size, const RF_NetFileStamp& stamp) {
  AddBody(fd, size);
  d->body.back().watched = true;
  d->body.back().stamp = stamp;
}

void RF_HttpUpload::Start(qint64 maxAnswer) {
  d->maxAnswer = maxAnswer;
  QByteArray target = d->url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (d->url.hasQuery()) target += "?" + d->url.query(QUrl::FullyEncoded).toLatin1();
  QByteArray host = d->url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) host = "[" + host + "]";
  if (d->url.port() != -1 && d->url.port() != 80) host += ":" + QByteArray::number(d->url.port());
  BodyChunk request;
  // A GET without a body announces none, as other clients do.
  QByteArray length;
  if (d->method != "GET" || d->bodyTotal > 0)
    length = "Content-Length: " + QByteArray::number(d->bodyTotal) + "\r\n";
  request.bytes = d->method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + length +
                  d->head +
                  "Connection: close\r\nAccept-Encoding: identity\r\n"
                  "User-Agent: Mozilla/5.0\r\n\r\n";
  request.size = request.bytes.size();
  d->body.insert(d->body.begin(), request);
  // Outcomes come from the event loop, never before the caller returns.
  QTimer::singleShot(0, &d->context, [this] {
    if (d->phase == Impl::kIdle) d->Begin();
  });
}

void RF_HttpUpload::Abort() { d->Finish(kAborted); }

RF_HttpUpload::Error RF_HttpUpload::error() const { return d->error; }
bool RF_HttpUpload::hasStatus() const { return d->hasStatus; }
int RF_HttpUpload::status() const { return d->status; }
QByteArray RF_HttpUpload::reason() const { return d->reason; }
const QByteArray& RF_HttpUpload::body() const { return d->answer; }
bool RF_HttpUpload::wholeBody() const { return d->whole; }
qint64 RF_HttpUpload::received() const { return d->received; }
qint64 RF_HttpUpload::expected() const { return d->expected; }

QByteArray RF_HttpUpload::header(const QByteArray& name) const {
  for (const auto& field : d->headers)
    if (field.first == name) return field.second;
  return QByteArray();
}

QList<QByteArray> RF_HttpUpload::headers(const QByteArray& name) const {
  QList<QByteArray> values;
  for (const auto& field : d->headers)
    if (field.first == name) values.append(field.second);
  return values;
}

// The asynchronous transfers of CRF_Network: downloads and multipart
// uploads that end with exactly one outcome signal.
#include "framework/network/rf_network.h"

#include <fcntl.h>
#include <unistd.h>

#include <limits>
#include <memory>

#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QSslError>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/network/rf_http_upload.h"
#include "framework/network/rf_network_support.h"
#include "vx/vx_stream.h"

namespace {

const char kUnreachableText[] = "Destination Unreachable.";
// The server took the connection and then went silent: the user should
// wait or call the site, not check the address.
const char kStoppedText[] = "The server stopped answering (time-out).";

// The message of a kUnreachable outcome. The code stays kUnreachable for
// callers that test it; the text says whether the server was never
// reached or went silent (a time-out of ours or of the manager).
QString UnreachableText(bool timedOut, QNetworkReply::NetworkError error) {
  // Picks between the two texts: a refused connection gives kUnreachableText, while an abort, ours
  // or the manager's, gives kStoppedText. The direct path takes part through its own error
  // mapping, where kUnreachable becomes ConnectionRefusedError and kAborted becomes
  // OperationCanceledError.
  bool silent = timedOut || error == QNetworkReply::OperationCanceledError ||
                error == QNetworkReply::TimeoutError;
  return QString::fromLatin1(silent ? kStoppedText : kUnreachableText);
}
const char kNetworkErrorText[] = "Network error.";

}  // namespace

// One object carries one transfer: m_bDone and m_nReceived are set here and not reset later. The
// object ends itself through deleteLater(), so it must be created with new.
CRF_Network::CRF_Network(QProgressBar* progress, QObject* parent)
    : QObject(parent),
      m_bSignature(false),
      m_pProgress(progress),
      m_bShowProgress(false),
      m_bUploadProgress(false),
      m_Kind(kNone),
      m_pReply(nullptr),
      m_pStallTimer(nullptr),
      m_nReceived(0),
      m_bCanceled(false),
      m_bTimedOut(false),
      m_bDone(false) {}

CRF_Network::~CRF_Network() {
  // Closed without a signal (its destructor calls nobody back).
  m_pDirect.reset();
  // The disconnect has to come before abort(), which emits finished() and would run OnFinished on
  // an object half destroyed.
  if (m_pReply) {
    // Destroyed with its parent while running: no signal any more.
    disconnect(m_pReply, nullptr, this, nullptr);
    m_pReply->abort();
    m_pReply->deleteLater();
    m_pReply = nullptr;
  }
  // A file still open here belongs to a download that did not finish. A successful one was closed
  // by CloseFile() before its signal, so it is skipped and stays on disk for the receiver.
  if (m_File.isOpen()) {
    m_File.close();
    m_File.remove();
  }
}

// Upload or download changes just the bar's text here; the bytes counted depend on m_Kind.
// QProgressBar itself replaces %p with the percentage.
void CRF_Network::setShowProgress(int show, int upload) {
  m_bShowProgress = show != 0;
  m_bUploadProgress = upload != 0;
  if (!m_pProgress || !m_bShowProgress) return;
  m_pProgress->setFormat((m_bUploadProgress ? tr("Uploading...") : tr("Downloading...")) +
                         QStringLiteral("%p%"));
  m_pProgress->setRange(0, 100);
  m_pProgress->setValue(0);
  m_pProgress->show();
}

// Emits nothing itself. The abort leads to the finish handler, which tests m_bCanceled before any
// other cause, so the flag must be set before the abort: finished() can arrive inside that call.
void CRF_Network::cancel() {
  // Does nothing before a transfer runs or after its outcome. While a direct download waits to be
  // handed to the manager, m_pDirect is still set, so a cancel in that gap is recorded and the
  // queued step reports it.
  if ((!m_pReply && !m_pDirect) || m_bDone) return;
  m_bCanceled = true;
  if (m_pDirect)
    m_pDirect->Abort();
  else
    m_pReply->abort();
}

// Common checks before any request. On failure it leaves the reason in m_LocalError and emits
// nothing: the download methods turn it into a failure signal, the uploads return false and delete
// the object. Kind and address are stored first because the failure signals carry m_Url.
bool CRF_Network::Begin(Kind kind, QNetworkAccessManager* manager, const QString& url) {
  m_Kind = kind;
  m_Url = url;
  QUrl parsed(url);
  // A text without a scheme, such as "docs/a.pdf", parses as a valid but relative URL, so it needs
  // the third test.
  if (url.isEmpty() || !parsed.isValid() || parsed.isRelative()) {
    m_LocalError = tr("Invalid URL.");
    return false;
  }
  if (!manager) {
    m_LocalError = QString::fromLatin1(kNetworkErrorText);
    return false;
  }
  if (!RF_NetIsHeaderSafe(m_Cookie)) {
    // A line break would let the text add headers of its own.
    RF_Log(RF_LOG_GENERAL, "Network Error: cookie with control characters refused, url=%s",
           RF_LogSafeUrl(parsed).toUtf8().constData());
    m_LocalError = tr("Invalid cookie.");
    return false;
  }
  return true;
}

// Ties a manager's reply to this object. Both progress directions restart the stall clock, but the
// bar follows just the direction that matters: the small answer to an upload must not pull a full
// bar back.
void CRF_Network::Watch(QNetworkReply* reply) {
  m_pReply = reply;
  connect(reply, &QIODevice::readyRead, this, &CRF_Network::OnReadyRead);
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
    OnProgress();
    if (m_Kind != kUpload) UpdateProgress(done, total);
  });
  connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 done, qint64 total) {
    OnProgress();
    if (m_Kind == kUpload) UpdateProgress(done, total);
  });
  // Arriving headers count as a sign of life as well, so a server that sends its head and prepares
  // the body gets the full stall time again.
  connect(reply, &QNetworkReply::metaDataChanged, this, &CRF_Network::OnProgress);
  connect(reply, &QNetworkReply::finished, this, &CRF_Network::OnFinished);
  connect(reply, &QNetworkReply::sslErrors, this, [reply](const QList<QSslError>& errors) {
    // Never ignored: the transfer fails.
    QStringList texts;
    for (const QSslError& error : errors) texts << error.errorString();
    RF_Log(RF_LOG_GENERAL, "SSL Error: %s, url=%s",
           texts.join(QStringLiteral("; ")).toUtf8().constData(),
           RF_LogSafeUrl(reply->url()).toUtf8().constData());
  });
  StartStallTimer();
}

// Creates a new timer at each call, so a caller that replaces a running request must drop the old
// timer first, as both redirect paths do.
void CRF_Network::StartStallTimer() {
  m_SinceProgress.start();
  m_pStallTimer = new QTimer(this);
  connect(m_pStallTimer, &QTimer::timeout, this, &CRF_Network::OnStallCheck);
  // The timer polls instead of being restarted for each chunk. With a slice of 1000 ms and a limit
  // of 30000 ms, silence is noticed about 30 to 31 seconds after the last progress. The minimum
  // keeps a limit shorter than the slice from being noticed late.
  m_pStallTimer->start(qMin(GetLimits().sliceMs, StallLimitMs()));
}

// Computed anew at each check, since the answer changes when a download moves from the direct
// request to the manager. With a stall limit of 60000 ms and a manager time-out of 20000 ms, a
// direct download gets 20000; after the move the manager applies its own time-out and the limit is
// 60000 again.
int CRF_Network::StallLimitMs() const {
  RF_NetworkLimits limits = GetLimits();
  int stallMs = m_Kind == kUpload ? limits.uploadStallMs : limits.stallMs;
  // A download past the manager keeps its transfer time-out too.
  if (m_pDirect && m_Kind != kUpload && m_pManager && m_pManager->transferTimeout() > 0)
    stallMs = qMin(stallMs, m_pManager->transferTimeout());
  return stallMs;
}

// Failures before the request starts are signalled from inside this call, so the signals must be
// connected before it is made.
void CRF_Network::downloadFile(QNetworkAccessManager* manager, const QString& url) {
  if (!Begin(kDownloadFile, manager, url)) {
    EmitDownloadFailed(kNetworkError, m_LocalError);
    return;
  }
  QString folder = RF_NetDownloadDir();
  // The suffix names no folder: only its last path part counts.
  QString suffix = RF_SafeFileName(m_TempFileSuffix, QString());
  QTemporaryFile temp(folder + QStringLiteral("/XXXXXXXXXX") + suffix);
  // QTemporaryFile serves to claim a unique name. Its automatic removal is off because the file
  // must outlive this local object; from here on each failure path has to remove it.
  temp.setAutoRemove(false);
  // The folder is tested before open() runs: with an empty folder the template would start at the
  // root directory.
  if (folder.isEmpty() || !temp.open()) {
    RF_Log(RF_LOG_GENERAL, "Network Error: no temporary file for the download");
    EmitDownloadFailed(kNetworkError, tr("Cannot create a temporary file."));
    return;
  }
  QString path = temp.fileName();
  temp.close();
  m_File.setFileName(path);
  // Opened again through m_File, unbuffered, so a full disk shows in the write of the chunk
  // concerned and TakeBody can stop the transfer there.
  if (!m_File.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    QFile::remove(path);
    EmitDownloadFailed(kNetworkError, tr("Cannot create a temporary file."));
    return;
  }
  StartDownload(manager, QUrl(url), "downloadFile");
}

// Opens no file: the body gathers in m_Body and m_File keeps an empty name, which is how the
// failure and cancel paths know there is nothing to remove.
void CRF_Network::downloadFileStream(QNetworkAccessManager* manager, const QString& url) {
  if (!Begin(kDownloadStream, manager, url)) {
    EmitDownloadFailed(kNetworkError, m_LocalError);
    return;
  }
  StartDownload(manager, QUrl(url), "downloadFileStream");
}

void CRF_Network::StartDownload(QNetworkAccessManager* manager, const QUrl& url,
                                const char* logName) {
  RF_Log_UrlStart(RF_LOG_GENERAL, logName, url);
  // Two ways to fetch: a direct request where RF_HttpUpload suits the manager and address,
  // otherwise the manager. A direct download may still change to the manager after its answer's
  // head.
  if (!RF_HttpUpload::Suits(manager, url)) {
    GetThroughManager(manager, url);
    return;
  }
  // Set for direct downloads alone: the cookie jar, the transfer time-out and a later handover
  // need it.
  m_pManager = manager;
  std::unique_ptr<RF_HttpUpload> direct(new RF_HttpUpload(url));
  direct->SetMethod("GET");
  direct->onAnswerHead = [this] { return OnDirectHead(); };
  direct->onAnswerBody = [this](const char* bytes, qint64 size) { return TakeBody(bytes, size); };
  WatchDirect(std::move(direct));
}

// Runs for a first request, for a direct download handed over, and again for a redirect that
// leaves the origin. The address may therefore differ from m_Url, which stays the one the caller
// asked for and is what the cookie is checked against.
void CRF_Network::GetThroughManager(QNetworkAccessManager* manager, const QUrl& url) {
  QNetworkRequest request(url);
  RF_NetSetRedirects(request, true);
  // The cookie was set for the address asked for: it goes to that origin
  // alone. The manager would carry it along every redirect, so a request
  // that holds it checks each one itself.
  const bool cookie = !m_Cookie.trimmed().isEmpty() && RF_NetSameOrigin(url, QUrl(m_Url));
  if (cookie) {
    request.setRawHeader("Cookie", m_Cookie.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
  }
  QNetworkReply* reply = manager->get(request);
  if (cookie) {
    // Under the user-verified policy the manager holds each redirect until redirectAllowed() is
    // called, so each path of this handler must allow, abort or replace the request. The new
    // address can be relative and is resolved against the reply's current one.
    connect(reply, &QNetworkReply::redirected, this, [this, reply, manager](const QUrl& to) {
      const QUrl target = reply->url().resolved(to);
      if (RF_NetSameOrigin(target, QUrl(m_Url))) {
        reply->redirectAllowed();
        return;
      }
      // Allowed are any step to https and a step from http to http.
      const bool safe = target.scheme() == QLatin1String("https") ||
                        (target.scheme() == QLatin1String("http") &&
                         reply->url().scheme() == QLatin1String("http"));
      if (!safe) {
        // https to http, or no web address: refused as the manager's own
        // policy refuses it.
        reply->abort();
        return;
      }
      // Another origin: the redirect is followed by a request of its own,
      // which carries no cookie.
      RF_Log(RF_LOG_GENERAL, "Network: redirect to another host, cookie left out, url=%s",
             RF_LogSafeUrl(target).toUtf8().constData());
      // Order matters: without the disconnect, abort() would reach OnFinished and end the whole
      // transfer as a time-out. m_pReply is cleared because the reply is about to be deleted.
      disconnect(reply, nullptr, this, nullptr);
      if (m_pReply == reply) m_pReply = nullptr;
      reply->abort();
      reply->deleteLater();
      if (m_pStallTimer) {
        m_pStallTimer->deleteLater();
        m_pStallTimer = nullptr;
      }
      // The target's origin differs from m_Url's, so the nested call takes the branch without the
      // cookie and leaves further redirects to the manager's policy.
      GetThroughManager(manager, target);
    });
  }
  Watch(reply);
}

namespace {

// Other 3xx codes, such as 304, are no redirect here and end as a failure with their status.
bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 ||
         status == 308;
}

}  // namespace

// The body is read only from a 200 answer in plain bytes; anything else is
// decided by its head.
bool CRF_Network::OnDirectHead() {
  RF_HttpUpload* direct = m_pDirect.get();
  // The manager keeps what the server sets, as it does for its own requests.
  QList<QByteArray> cookies = direct->headers("set-cookie");
  // The values are joined with line breaks, the separator parseCookies() expects; a comma would
  // not do, since expiry dates contain one.
  if (!cookies.isEmpty() && m_pManager && m_pManager->cookieJar())
    m_pManager->cookieJar()->setCookiesFromUrl(QNetworkCookie::parseCookies(cookies.join('\n')),
                                               QUrl(m_Url));
  QByteArray encoding = direct->header("content-encoding").toLower();
  // A gzip answer gives false here, so no encoded byte enters the file or m_Body.
  // OnDirectDownloadFinished then sees the same header and fetches the address again through the
  // manager.
  return direct->status() == 200 && (encoding.isEmpty() || encoding == "identity");
}

// Either hands the transfer to the manager, for a redirect or an encoded body, or settles it with
// the direct request's result.
void CRF_Network::OnDirectDownloadFinished() {
  RF_HttpUpload* direct = m_pDirect.get();
  const int status = direct->status();
  const bool answered = direct->error() == RF_HttpUpload::kNoError && direct->hasStatus();
  QUrl target;
  // Location may be relative: "b.pdf" resolves against m_Url. In all other cases target stays
  // invalid and the handover test fails on it.
  if (answered && IsRedirect(status) && !direct->header("location").isEmpty())
    target = QUrl(m_Url).resolved(QUrl::fromEncoded(direct->header("location")));
  QByteArray encoding = direct->header("content-encoding").toLower();
  const bool encoded = answered && status == 200 && !encoding.isEmpty() && encoding != "identity";
  // A canceled, timed-out or locally failed transfer must not start a second request, so it falls
  // through to FinishDownloadWith, which reports the cause.
  if (!m_bCanceled && !m_bTimedOut && m_LocalError.isEmpty() && m_pManager &&
      (encoded || (target.isValid() && (target.scheme() == QLatin1String("http") ||
                                        target.scheme() == QLatin1String("https"))))) {
    // The manager follows redirects by its policy and decodes bodies; it
    // goes on from here, once the direct request (now in its own call
    // back) can go.
    QUrl next = encoded ? QUrl(m_Url) : target;
    // Resetting m_pDirect right here would destroy the object whose callback is running. Passing
    // this as context drops the step if the object is deleted first.
    QTimer::singleShot(0, this, [this, next] {
      m_pDirect.reset();
      if (m_bDone) return;
      // cancel() may have come between the callback and this step; the direct request was already
      // finished, so nobody else would report it.
      if (m_bCanceled) {
        EmitCanceled();
        return;
      }
      if (!m_pManager) {
        EmitDownloadFailed(kNetworkError, QString::fromLatin1(kNetworkErrorText));
        return;
      }
      if (m_pStallTimer) {
        m_pStallTimer->deleteLater();
        m_pStallTimer = nullptr;
      }
      GetThroughManager(m_pManager, next);
    });
    return;
  }
  if (m_pStallTimer) m_pStallTimer->stop();
  RF_Log_UrlEnd(RF_LOG_GENERAL, "downloadFile", QUrl(m_Url), status);
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  // Translates the direct request's end into the manager's error codes, so one finish method
  // serves both paths. Causes without a code of their own count as a connection closed early.
  if (direct->error() == RF_HttpUpload::kAborted)
    error = QNetworkReply::OperationCanceledError;
  else if (direct->error() == RF_HttpUpload::kUnreachable)
    error = QNetworkReply::ConnectionRefusedError;
  else if (direct->error() != RF_HttpUpload::kNoError)
    error = QNetworkReply::RemoteHostClosedError;
  if (direct->error() == RF_HttpUpload::kNoError && status == 200)
    UpdateProgress(direct->received(), direct->expected());
  FinishDownloadWith(direct->hasStatus(), status, QString::fromLatin1(direct->reason()), error,
                     direct->wholeBody(), direct->header("content-disposition"));
}

// A false result means no signal follows and the object deletes itself; after true the outcome
// comes by signal. The caller must not use the object after false.
bool CRF_Network::Tabrix_uploadFile(QNetworkAccessManager* manager, const QString& url,
                                    vxi_stream_reader* data) {
  // A null stream gives -1, which the tests below reject before data is used. A size of 0 is
  // accepted.
  int size = data ? data->GetSize() : -1;
  const bool direct = RF_HttpUpload::Suits(manager, QUrl(url));
  // A plain file is sent from where it is, as the file variant does: a copy
  // cost more than the whole transfer. The upload holds a descriptor of its
  // own (the caller's stream may go first) and the file's stamp, taken when
  // no change can hide in the clock's tick: an upload whose bytes changed
  // fails instead of handing the server a mix. A file still being written,
  // or one whose times cannot tell, is copied as any other stream.
  RF_NetFileStamp stamp;
  int fd = -1;
  if (direct && size >= 0) {
    int source = data->GetFileDescriptor();
    // The size must match what the stream reports, since the descriptor could otherwise describe
    // more or fewer bytes than the caller means to send. When a test fails, fd stays -1 and the
    // copy below is used.
    if (source >= 0 && RF_NetSettledFileStamp(source, stamp) && stamp.size == size)
      fd = fcntl(source, F_DUPFD_CLOEXEC, 0);
  }
  std::unique_ptr<QIODevice> device;
  if (fd >= 0) {
    QFile* file = new QFile;
    device.reset(file);
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
      // AutoCloseHandle hands the descriptor over just on a successful open, so here it is closed
      // by hand; resetting fd then leads into the copy.
      close(fd);
      device.reset();
      fd = -1;
    }
  }
  // Otherwise the body holds a copy: the caller's stream may go before the
  // upload ends. It goes into a file in memory where the system has them: a
  // large copy in process memory cost more than the whole transfer.
  bool readFailed = false;
  QByteArray body, contentType;
  if (fd < 0 && size >= 0) {
    // Three results are possible: a file, null with readFailed set, which ends the upload, or null
    // without it, which means no such file could be had and leads to the copy in process memory
    // below.
    device.reset(RF_NetNewUploadBodyFile(
        m_FileName, size,
        [data](qint64 at, char* out, int n) {
          return data->ReadAt(static_cast<int>(at), out, n) != 0;
        },
        contentType, readFailed));
  }
  // The order of the tests carries the logic: RF_NetUploadBodyBytes runs just when the size is
  // valid, nothing failed and no device exists. With a descriptor or a memory file the condition
  // is false and body stays empty.
  if (size < 0 || readFailed ||
      (!device &&
       !RF_NetUploadBodyBytes(
           m_FileName, size, [data, size](char* out) { return data->ReadAt(0, out, size) != 0; },
           body, contentType))) {
    RF_Log(RF_LOG_GENERAL, "Network Error: the upload's stream could not be read");
    deleteLater();
    return false;
  }
  if (!Begin(kUpload, manager, url)) {
    deleteLater();
    return false;
  }
  QNetworkRequest request = UploadRequest(url);
  if (direct) {
    std::unique_ptr<RF_HttpUpload> upload(new RF_HttpUpload(request.url()));
    QByteArray head, tail;
    // With a descriptor nothing has set contentType yet; the two copying ways have filled it
    // already. It must be known before the header is added.
    if (fd >= 0) RF_NetUploadBodyEnds(m_FileName, head, tail, contentType);
    upload->AddHeader("Content-Type", contentType);
    if (fd >= 0) {
      // The three pieces form one multipart body, so they have to be added in the order in which
      // they are sent.
      upload->AddBody(head);
      upload->AddBody(fd, size, stamp);
      upload->AddBody(tail);
    } else if (device) {
      upload->AddBody(static_cast<QFile*>(device.get())->handle(), device->size());
    } else {
      upload->AddBody(body);
    }
    // The upload was given a plain descriptor number, so the device that owns it is kept in a
    // member and stays open while the upload runs.
    m_pBodyDevice = std::move(device);
    WatchDirect(std::move(upload));
    return true;
  }
  request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  if (!device) {
    Watch(manager->post(request, body));
    return true;
  }
  // The length is that of the whole multipart body, which is larger than the stream's own size.
  request.setHeader(QNetworkRequest::ContentLengthHeader, device->size());
  QNetworkReply* reply = manager->post(request, device.get());
  // post() does not take the device over, yet reads from it until the reply finishes. As the
  // reply's child it lives exactly that long.
  device.release()->setParent(reply);
  Watch(reply);
  return true;
}

bool CRF_Network::Tabrix_uploadFile(QNetworkAccessManager* manager, const QString& url,
                                    const QString& localPath) {
  std::unique_ptr<QFile> file(new QFile(localPath));
  if (localPath.isEmpty() || !file->open(QIODevice::ReadOnly)) {
    RF_Log(RF_LOG_GENERAL, "Network Error: the upload's file could not be read");
    deleteLater();
    return false;
  }
  if (!Begin(kUpload, manager, url)) {
    deleteLater();
    return false;
  }
  QNetworkRequest request = UploadRequest(url);
  qint64 size = file->size();
  // A sequential source such as a pipe cannot tell its length ahead, so it goes through the
  // manager's multipart body instead.
  if (!file->isSequential() && size >= 0 && RF_HttpUpload::Suits(manager, request.url())) {
    // Sent from the file as it is, between the part's head and tail; a
    // change meanwhile fails the upload (surely so when its stamp settled).
    QByteArray head, tail, contentType;
    RF_NetUploadBodyEnds(m_FileName, head, tail, contentType);
    std::unique_ptr<RF_HttpUpload> direct(new RF_HttpUpload(request.url()));
    direct->AddHeader("Content-Type", contentType);
    direct->AddBody(head);
    RF_NetFileStamp stamp;
    // Here an unsettled stamp is accepted too, unlike in the stream variant, which copies in that
    // case. If neither stamp can be taken, or its size differs, the file goes without one.
    if ((RF_NetSettledFileStamp(file->handle(), stamp) || RF_NetStampFile(file->handle(), stamp)) &&
        stamp.size == size)
      direct->AddBody(file->handle(), size, stamp);
    else
      direct->AddBody(file->handle(), size);
    direct->AddBody(tail);
    m_pBodyDevice = std::move(file);
    WatchDirect(std::move(direct));
    return true;
  }
  // Streamed from the file.
  QHttpMultiPart* multipart = RF_NetNewUploadBody(m_FileName, file.release());
  QNetworkReply* reply = manager->post(request, multipart);
  // The multipart must exist until the reply is done with it; as the reply's child it is freed
  // together with it.
  multipart->setParent(reply);
  Watch(reply);
  return true;
}

// Also writes the start entry to the log, so it is called once per upload and after Begin() has
// checked the cookie.
QNetworkRequest CRF_Network::UploadRequest(const QString& url) const {
  QNetworkRequest request{QUrl(url)};
  RF_NetSetRedirects(request, false);
  if (!m_Cookie.trimmed().isEmpty()) request.setRawHeader("Cookie", m_Cookie.toUtf8());
  RF_Log_UrlStart(RF_LOG_GENERAL, "Tabrix_uploadFile", request.url());
  return request;
}

// The direct counterpart of Watch(). The callbacks read m_pDirect, so it is set before Start().
// The cookie needs no origin test here because a direct request goes to the address asked for.
void CRF_Network::WatchDirect(std::unique_ptr<RF_HttpUpload> direct) {
  m_pDirect = std::move(direct);
  if (!m_Cookie.trimmed().isEmpty()) m_pDirect->AddHeader("Cookie", m_Cookie.toUtf8());
  m_pDirect->onProgress = [this](qint64 done, qint64 total) {
    OnProgress();
    UpdateProgress(done, total);
  };
  m_pDirect->onFinished = [this] { OnDirectFinished(); };
  if (m_Kind != kUpload) {
    // Replaces the handler above: for a download the bar follows the bytes received, not the ones
    // sent.
    m_pDirect->onProgress = [this](qint64, qint64) {
      OnProgress();
      UpdateProgress(m_pDirect->received(), m_pDirect->expected());
    };
  }
  // A download's size is capped as its bytes are taken.
  m_pDirect->Start(m_Kind == kUpload ? GetLimits().maxMemoryBody
                                     : std::numeric_limits<qint64>::max());
  StartStallTimer();
}

// Settles uploads itself and passes downloads on. m_pDirect is left alive because this runs inside
// its callback.
void CRF_Network::OnDirectFinished() {
  if (m_bDone || !m_pDirect) return;
  if (m_Kind != kUpload) {
    OnDirectDownloadFinished();
    return;
  }
  if (m_pStallTimer) m_pStallTimer->stop();
  RF_HttpUpload* direct = m_pDirect.get();
  RF_Log_UrlEnd(RF_LOG_GENERAL, "Tabrix_uploadFile", QUrl(m_Url), direct->status());
  // These three causes have no manager error to map to, so they become a local error, which
  // FinishUploadWith tests before the error code. A cancel keeps precedence.
  if (direct->error() == RF_HttpUpload::kTooLarge && !m_bCanceled)
    FailLocally(tr("The server's answer is too large."));
  if (direct->error() == RF_HttpUpload::kBodyFailed && !m_bCanceled)
    FailLocally(tr("The upload's file could not be read."));
  if (direct->error() == RF_HttpUpload::kBodyChanged && !m_bCanceled)
    FailLocally(tr("The upload's file changed while it was sent."));
  // The manager's errors for the same ends, which the texts follow.
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  if (direct->error() == RF_HttpUpload::kAborted)
    error = QNetworkReply::OperationCanceledError;
  else if (direct->error() == RF_HttpUpload::kUnreachable)
    error = QNetworkReply::ConnectionRefusedError;
  else if (direct->error() == RF_HttpUpload::kClosed)
    error = QNetworkReply::RemoteHostClosedError;
  // Has to be copied before the call below, which reads the server's verdict from m_Body.
  m_Body = direct->body();
  FinishUploadWith(direct->hasStatus(), direct->status(), error, direct->wholeBody());
}

void CRF_Network::UpdateProgress(qint64 done, qint64 total) {
  // An unknown total is reported as -1 and an empty transfer as 0; both would break the division
  // below.
  if (!m_pProgress || !m_bShowProgress || total <= 0) return;
  // 50 of 200 bytes gives 25. The bound catches a count that runs past the announced total.
  m_pProgress->setValue(static_cast<int>(qBound<qint64>(0, done * 100 / total, 100)));
}

void CRF_Network::OnProgress() { m_SinceProgress.restart(); }

// Called for arriving data and once more by OnFinished, to fetch what is still in the reply's
// buffer.
void CRF_Network::OnReadyRead() {
  m_SinceProgress.restart();
  if (!m_pReply || m_bDone || !m_LocalError.isEmpty() || !m_pReply->isOpen()) return;
  if (m_Kind == kUpload) {
    // The server's answer is a short JSON text.
    QByteArray chunk = m_pReply->readAll();
    // Tested before appending, so m_Body does not grow past the limit. FailLocally may run the
    // whole finish inside its call, hence the return right after it.
    if (m_Body.size() + chunk.size() > GetLimits().maxMemoryBody) {
      FailLocally(tr("The server's answer is too large."));
      return;
    }
    m_Body += chunk;
    return;
  }
  // Read through one buffer: no allocation per arriving chunk.
  if (m_Chunk.isEmpty()) m_Chunk.resize(256 * 1024);
  // Reads until nothing is left, since readyRead() is not repeated for bytes already waiting.
  // After abort() m_pReply may be null, so the loop must not go round again.
  for (;;) {
    qint64 n = m_pReply->read(m_Chunk.data(), m_Chunk.size());
    if (n <= 0) return;
    if (!TakeBody(m_Chunk.constData(), n)) {
      m_pReply->abort();
      return;
    }
  }
}

// Stores one piece of a download for both paths. It notes the reason and returns false but does
// not abort, as the caller knows how to stop. With a cap of 100 and 90 received, a piece of 20
// makes 110 and is refused whole; one of 10 reaches 100 and is kept.
bool CRF_Network::TakeBody(const char* bytes, qint64 size) {
  qint64 cap = m_Kind == kDownloadFile ? GetLimits().maxFileBody : GetLimits().maxMemoryBody;
  m_nReceived += size;
  if (m_nReceived > cap) {
    NoteLocalError(tr("The file is too large."));
    return false;
  }
  if (m_Kind == kDownloadStream) {
    m_Body.append(bytes, static_cast<int>(size));
  } else if (m_File.write(bytes, size) != size) {
    NoteLocalError(tr("Cannot write the temporary file."));
    return false;
  }
  return true;
}

// Records the cause without stopping anything; a message in m_LocalError makes the finish methods
// report it in place of the abort that follows.
void CRF_Network::NoteLocalError(const QString& message) {
  m_LocalError = message;
  RF_Log(RF_LOG_GENERAL, "Network Error: %s, url=%s", message.toUtf8().constData(),
         RF_LogSafeUrl(QUrl(m_Url)).toUtf8().constData());
}

// The message must be noted before the abort, whose finished() can be handled inside the call and
// would otherwise look like a silent server.
void CRF_Network::FailLocally(const QString& message) {
  NoteLocalError(message);
  if (m_pDirect) m_pDirect->Abort();
  if (m_pReply) m_pReply->abort();
}

void CRF_Network::OnStallCheck() {
  if ((!m_pReply && !m_pDirect) || m_bDone) return;
  int stallMs = StallLimitMs();
  // Measures the time since the last sign of progress, not the whole duration: a slow transfer
  // that keeps moving is not stopped here.
  if (m_SinceProgress.elapsed() < stallMs) return;
  RF_Log(RF_LOG_GENERAL, "Network Timeout: no progress %d ms, url=%s", stallMs,
         RF_LogSafeUrl(QUrl(m_Url)).toUtf8().constData());
  m_bTimedOut = true;
  if (m_pDirect)
    m_pDirect->Abort();
  else
    m_pReply->abort();
}

void CRF_Network::OnFinished() {
  if (m_bDone || !m_pReply) return;
  if (m_pStallTimer) m_pStallTimer->stop();
  // The last bytes may arrive together with finished(); without this read the length check would
  // see a body cut short.
  if (m_LocalError.isEmpty() && !m_bCanceled) OnReadyRead();
  int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  RF_Log_UrlEnd(RF_LOG_GENERAL, m_Kind == kUpload ? "Tabrix_uploadFile" : "downloadFile",
                QUrl(m_Url), status);
  if (m_Kind == kUpload)
    FinishUpload();
  else
    FinishDownload();
}

void CRF_Network::FinishDownload() {
  QNetworkReply* reply = m_pReply;
  FinishDownloadWith(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(),
                     reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                     reply->error(), RF_NetLengthMatches(reply, m_nReceived),
                     reply->rawHeader("Content-Disposition"));
}

// The order of the tests decides the outcome, since cancel, local error and time-out all end in
// the same aborted request. A file over the cap is reported as too large although its error is
// OperationCanceledError. The status goes before the error so that a 404 arrives as code 404 with
// the server's reason.
void CRF_Network::FinishDownloadWith(bool hasStatus, int status, const QString& reason,
                                     int errorCode, bool wholeBody, const QByteArray& disposition) {
  QNetworkReply::NetworkError error = static_cast<QNetworkReply::NetworkError>(errorCode);
  if (m_bCanceled) {
    EmitCanceled();
  } else if (!m_LocalError.isEmpty()) {
    EmitDownloadFailed(kNetworkError, m_LocalError);
  } else if (m_bTimedOut || error == QNetworkReply::OperationCanceledError || !hasStatus) {
    // Aborted by a time-out of ours or of the manager, or no answer at all.
    EmitDownloadFailed(kUnreachable, UnreachableText(m_bTimedOut, error));
  } else if (status != 200) {
    EmitDownloadFailed(status, reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : reason);
  } else if (error != QNetworkReply::NoError || !wholeBody) {
    // A body cut short is no file.
    EmitDownloadFailed(kNetworkError, QString::fromLatin1(kNetworkErrorText));
  } else if (m_Kind == kDownloadStream) {
    vxi_stream_writer* stream = vxi_stream_writer::CreateMemoryStreamWriter();
    // An empty body with status 200 is a success and gives an empty stream; Write is skipped for
    // it.
    if (!stream || (m_Body.size() > 0 && !stream->Write(m_Body.constData(), m_Body.size()))) {
      delete stream;
      EmitDownloadFailed(kNetworkError, QString::fromLatin1(kNetworkErrorText));
    } else {
      // Set before the signal, so a slot that calls cancel() finds the transfer already over.
      m_bDone = true;
      emit Tabrix_download_stream_success(stream);
      // The stream belongs to this method and goes right after the signal: slots must use it
      // during the call, and a queued connection would get a dangling pointer.
      delete stream;
      End();
    }
  } else if (!CloseFile()) {
    EmitDownloadFailed(kNetworkError, tr("Cannot write the temporary file."));
  } else {
    // A name set by the caller wins; the server's header fills in just when there is none.
    if (m_FileName.isEmpty()) {
      m_FileName = RF_NetDispositionFileName(disposition);
      if (m_FileName.isEmpty() && !disposition.isEmpty())
        RF_Log(RF_LOG_GENERAL, "downloadFile: no usable file name in Content-Disposition");
    }
    // The signal passes raw pointers into these strings, valid until this method returns, so a
    // receiver that needs them later must copy them.
    vx_wstring path = RF_QString2VXWS(m_File.fileName());
    vx_wstring url = RF_QString2VXWS(m_Url);
    vx_wstring name = RF_QString2VXWS(m_FileName);
    vx_wstring save = RF_QString2VXWS(m_SaveURL);
    m_bDone = true;
    emit Tabrix_download_success(path.c_str(), url.c_str(), TRUE, name.c_str(), save.c_str());
    End();
  }
}

// close() returns nothing, so the result of flush() is taken first and the file's error is read
// after closing. A failure in either turns a complete download into a failed one.
bool CRF_Network::CloseFile() {
  bool flushed = m_File.flush();
  m_File.close();
  return flushed && m_File.error() == QFileDevice::NoError;
}

void CRF_Network::FinishUpload() {
  QNetworkReply* reply = m_pReply;
  FinishUploadWith(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(),
                   reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                   reply->error(), RF_NetLengthMatches(reply, m_Body.size()));
}

// Same order of causes as for downloads. An HTTP status alone is no success here:
// RF_NetReadUploadAnswer judges status, text and completeness together and supplies code and
// message for a refusal.
void CRF_Network::FinishUploadWith(bool hasStatus, int status, int error, bool wholeBody) {
  QNetworkReply::NetworkError replyError = static_cast<QNetworkReply::NetworkError>(error);
  if (m_bCanceled) {
    EmitCanceled();
    return;
  }
  if (!m_LocalError.isEmpty()) {
    EmitUploadFailed(kNetworkError, m_LocalError);
    return;
  }
  if (m_bTimedOut || replyError == QNetworkReply::OperationCanceledError || !hasStatus) {
    EmitUploadFailed(kUnreachable, UnreachableText(m_bTimedOut, replyError));
    return;
  }
  int code = kNetworkError;
  QString message;
  if (RF_NetReadUploadAnswer(status, m_Body, wholeBody, code, message)) {
    vx_wstring url = RF_QString2VXWS(m_Url);
    vx_wstring fileURL = RF_QString2VXWS(m_FileURL);
    m_bDone = true;
    emit Tabrix_upload_success(url.c_str(), fileURL.c_str(), m_bSignature ? TRUE : FALSE);
    End();
    return;
  }
  EmitUploadFailed(code, message);
}

void CRF_Network::EmitDownloadFailed(int code, const QString& message) {
  if (m_bDone) return;
  m_bDone = true;
  // After a failed CloseFile() the file is closed but still on disk, so the name is tested as well
  // as the open state.
  if (m_File.isOpen() || !m_File.fileName().isEmpty()) {
    m_File.close();
    m_File.remove();
  }
  vx_wstring url = RF_QString2VXWS(m_Url);
  emit Tabrix_download_network_failed(url.c_str(), code, message);
  End();
}

void CRF_Network::EmitUploadFailed(int code, const QString& message) {
  if (m_bDone) return;
  m_bDone = true;
  vx_wstring url = RF_QString2VXWS(m_Url);
  vx_wstring fileURL = RF_QString2VXWS(m_FileURL);
  emit Tabrix_upload_network_failed(url.c_str(), fileURL.c_str(), m_bSignature ? TRUE : FALSE, code,
                                    message);
  End();
}

// Reports by kind, since uploads and downloads have separate signals. A partly written download is
// removed first, so the receiver finds no leftover.
void CRF_Network::EmitCanceled() {
  if (m_bDone) return;
  m_bDone = true;
  vx_wstring url = RF_QString2VXWS(m_Url);
  if (m_Kind == kUpload) {
    vx_wstring fileURL = RF_QString2VXWS(m_FileURL);
    emit Tabrix_upload_network_canceled(url.c_str(), fileURL.c_str(), m_bSignature ? TRUE : FALSE);
  } else {
    if (!m_File.fileName().isEmpty()) {
      m_File.close();
      m_File.remove();
    }
    emit Tabrix_download_network_canceled(url.c_str());
  }
  End();
}

// Last step after each outcome signal. It can run inside a signal of the reply or a callback of
// m_pDirect, so both the reply and this object are deleted later from the event loop, and
// m_pDirect is left to the destructor.
void CRF_Network::End() {
  if (m_pStallTimer) m_pStallTimer->stop();
  if (m_pProgress && m_bShowProgress) m_pProgress->hide();
  if (m_pReply) {
    disconnect(m_pReply, nullptr, this, nullptr);
    m_pReply->deleteLater();
    m_pReply = nullptr;
  }
  m_Body.clear();
  deleteLater();
}

// The meta-object code of the public header.
#include "framework/network/moc_rf_network.cpp"

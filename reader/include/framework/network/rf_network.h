// The reader's network client: one asynchronous transfer per object
// (download into a private temporary file or into memory, multipart upload),
// and static blocking calls for scripts and server data that wait with
// overall and no-progress time-outs.
//
// TLS is always verified (the system store plus the application's own
// authority); a certificate error fails the request. Logged URLs carry no
// query, fragment or user information.
#ifndef RF_NETWORK_H
#define RF_NETWORK_H

#include <memory>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include "framework/network/rf_network_host.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class QObject;

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class RF_HttpUpload;
class QNetworkRequest;
class QProgressBar;
class QThread;
class QTimer;
class pdf_datetime;
class vxi_stream_reader;
class vxi_stream_writer;

// Time-outs and size caps of the client. Tests shorten them; the defaults
// are what the application uses.
struct RF_NetworkLimits {
  // A request that makes no progress for this long is aborted.
  int stallMs = 5000;
  // The same for uploads, where the server may take a while to answer.
  int uploadStallMs = 10000;
  // Worker-thread waits look at interruption and time-outs this often.
  int sliceMs = 100;
  // Bodies read into memory (server calls, stream downloads).
  qint64 maxMemoryBody = 256LL * 1024 * 1024;
  // Bodies written to a file; the engine reads files of int size.
  qint64 maxFileBody = 0x7fffffffLL;
};

class CRF_Network : public QObject {
  Q_OBJECT

 public:
  // Failure codes of the transfer signals besides HTTP and server codes.
  static const int kUnreachable = 600;  // no answer: refused, no host, time-out
  static const int kNetworkError = -1;  // any other failure

  static void SetLimits(const RF_NetworkLimits& limits);
  static RF_NetworkLimits GetLimits();

  // One transfer; `progress` (may be null) shows its progress when
  // setShowProgress asks for it. The object deletes itself after its one
  // outcome signal.
  CRF_Network(QProgressBar* progress, QObject* parent);
  ~CRF_Network() override;

  // Shows the bound progress bar with "Downloading..." or "Uploading..."
  // and the percentage; it is hidden again when the transfer ends.
  void setShowProgress(int show, int upload);

  // Downloads into a new file (owner-only) in a private folder (owner-only)
  // below the system's temporary folder, named with m_TempFileSuffix. Ends
  // with Tabrix_download_success (temporary path, URL, TRUE, file name,
  // save URL) on HTTP 200 with the whole body; else
  // Tabrix_download_network_failed (URL, HTTP status, or kUnreachable with
  // "Destination Unreachable." when no status came or the transfer timed
  // out, or kNetworkError), or Tabrix_download_network_canceled.
  void downloadFile(QNetworkAccessManager* manager, const QString& url);
  // The same into memory: Tabrix_download_stream_success gets a stream
  // holding the body; it belongs to the transfer and is freed after the
  // signal returns.
  void downloadFileStream(QNetworkAccessManager* manager, const QString& url);
  // Multipart upload of the bytes as the part "tabrix_file" with the file
  // name m_FileName. False (and the object deletes itself, without a
  // signal) when it cannot start. Ends with Tabrix_upload_success when the
  // server answers HTTP 200 with the JSON "status" "success"; otherwise
  // Tabrix_upload_network_failed with the reply's "code" and "message",
  // kUnreachable, or kNetworkError with "Network error."; or
  // Tabrix_upload_network_canceled. Every upload signal hands back
  // m_FileURL and m_bSignature. The bytes are those of the call: a file
  // sent from where it is that changes before the upload ends makes it
  // fail (kNetworkError) rather than succeed with other bytes.
  bool Tabrix_uploadFile(QNetworkAccessManager* manager, const QString& url,
                         vxi_stream_reader* data);
  bool Tabrix_uploadFile(QNetworkAccessManager* manager, const QString& url,
                         const QString& localPath);

  // ---- blocking calls

  // Waits until the reply has ended; never deletes it. With a thread:
  // slices of RF_NetworkLimits::sliceMs, ending on the thread's
  // interruption request, the end of the reply or an inaccessible network,
  // and aborting after timeoutMs (unless noOverallTimeout) or after
  // stallMs without progress. Without a thread: a local event loop ending
  // with the reply, aborting after timeoutMs, or after stallMs without
  // progress when noOverallTimeout is set. Errors and time-outs are
  // logged, with an empty URL when hideUrl is set. TLS errors fail the
  // reply.
  static void WaitForReplyFinished(QThread* thread, QNetworkReply* reply, bool hideUrl,
                                   int timeoutMs, bool noOverallTimeout);
  // The same with the application's upload time-out and uploadStallMs.
  static void WaitForUploadReplyFinished(QThread* thread, QNetworkReply* reply, bool hideUrl);

  // Sends the pairs (names and values percent-encoded as UTF-8, empty names
  // left out) as a GET query or a POST form and waits within the
  // application's network time-out. True only for HTTP 200 with the whole
  // body, which then replaces `reply`; `reply` is untouched otherwise.
  static bool ajax_http_request(IRF_NetworkHost* reader, bool post, const QString& url,
                                const QMap<QString, QString>& params, QByteArray& reply);
  // POSTs the bytes as one body of the content type and waits within the
  // application's network time-out; redirects are not followed. True only
  // for HTTP 200 with the whole body, which then replaces `reply`.
  static bool PostData(const QString& url, const QByteArray& body, const QByteArray& contentType,
                       QByteArray& reply);
  // GET into `data` (untouched on failure) on the manager, or the
  // application's when null; a worker thread uses a manager of its own.
  // Redirects are followed, when asked, only if no less safe. 1 on HTTP 200
  // with the whole body, else 0.
  static int GetServerFileData(QThread* thread, QNetworkAccessManager* manager, const wchar_t* url,
                               QByteArray& data, bool follow_redirects);
  // {"status":"success","date_time":"D:..."}: the time plus the seconds the
  // request took goes to `out`; 1 then, else 0 with `out` unchanged.
  static int GetServerTime(IRF_NetworkHost* reader, const wchar_t* url, pdf_datetime& out);
  // {"status":"success","form_class_list":[{...}, ...]}: the objects of the
  // list; empty otherwise.
  static QList<QMap<QString, QVariant>> GetFormClassList(IRF_NetworkHost* reader,
                                                         const wchar_t* url);
  // {"status":"success"} with "mark_list" (names in "field") or else
  // "qrr_list" (names in "name"); empty names are skipped.
  static QSet<QString> GetMarkList(IRF_NetworkHost* reader, const wchar_t* url);

  // Downloads the DataSpec document and applies it to the
  // reader's configuration (on the GUI thread). 1 when a JSON object
  // arrived with HTTP 200 and was applied; 0 for an empty URL, a failed
  // transfer, another status, an empty body or no JSON object, and the
  // configuration is then unchanged.
  static int UpdateDataSpec(IRF_NetworkHost* reader, const wchar_t* url);
  // {"status":"success", "global_data": {...}, "subject_data": [...],
  // "sas_data": {...}}: each member present with that type goes to the
  // reader as compact JSON text (others are skipped). A worker thread only
  // downloads; the reader's data change on the GUI thread. True when the
  // answer was a success.
  static bool UpdateGlobalVarSet(QThread* thread, QNetworkAccessManager* manager,
                                 IRF_NetworkHost* reader, const wchar_t* url);
  // {"status":"success", "dictionary_list": [...]}: the list as compact
  // JSON text; empty otherwise. `logName` names the call in the log.
  static QByteArray GetDictionaryList(QThread* thread, const wchar_t* url, const char* logName);

  // ---- network time (ntp)

  // One SNTP exchange with the host's UDP port, waiting in a local event
  // loop at most timeoutMs (negative: the application's network
  // time-out). On success the server's clock offset (server minus local,
  // ms) is stored for GetNtpTimeOffset and true returned; on failure the
  // stored offset is unchanged.
  static bool SyncNtpTime(const QString& host, quint16 port = 123, int timeoutMs = -1);
  static qint64 GetNtpTimeOffset();

  // ---- set by the caller before starting

  // Sent as the Cookie header when not blank; control characters refuse
  // the transfer.
  QString m_Cookie;
  // Ending of the temporary download file's name, such as ".pdf".
  QString m_TempFileSuffix;
  // Handed back by the download success signal.
  QString m_SaveURL;
  // Download: handed back, filled from Content-Disposition when empty.
  // Upload: the file name of the multipart part.
  QString m_FileName;
  // Upload: the document URL or local path handed back by every signal.
  QString m_FileURL;
  bool m_bSignature;

 public slots:
  // Ends a running transfer with the cancel signal.
  void cancel();

 signals:
  void Tabrix_download_success(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL,
                               VX_LPCWSTR fileName, VX_LPCWSTR saveURL);
  void Tabrix_download_stream_success(vxi_stream_writer* stream);
  void Tabrix_download_network_failed(VX_LPCWSTR url, int code, QString message);
  void Tabrix_download_network_canceled(VX_LPCWSTR url);
  void Tabrix_upload_success(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature);
  void Tabrix_upload_network_failed(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature,
                                    int code, QString message);
  void Tabrix_upload_network_canceled(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature);

 private slots:
  void OnReadyRead();
  void OnProgress();
  void OnStallCheck();
  void OnFinished();

 private:
  enum Kind : int { kNone, kDownloadFile, kDownloadStream, kUpload };

  CRF_Network(const CRF_Network&) = delete;
  CRF_Network& operator=(const CRF_Network&) = delete;

  bool Begin(Kind kind, QNetworkAccessManager* manager, const QString& url);
  QNetworkRequest UploadRequest(const QString& url) const;
  void Watch(QNetworkReply* reply);
  // A download's GET, on the direct path when it suits, else the manager's.
  void StartDownload(QNetworkAccessManager* manager, const QUrl& url, const char* logName);
  void GetThroughManager(QNetworkAccessManager* manager, const QUrl& url);
  bool OnDirectHead();
  void OnDirectDownloadFinished();
  // Body bytes of a download to the file or memory; false (with the
  // transfer's local error set) when they cannot go there.
  bool TakeBody(const char* bytes, qint64 size);
  void NoteLocalError(const QString& message);
  void StartStallTimer();
  int StallLimitMs() const;
  // Plain http without a proxy: the body goes to the socket directly.
  void WatchDirect(std::unique_ptr<RF_HttpUpload> direct);
  void OnDirectFinished();
  void FinishUploadWith(bool hasStatus, int status, int error, bool wholeBody);
  void UpdateProgress(qint64 done, qint64 total);
  void FailLocally(const QString& message);
  bool CloseFile();
  void FinishDownload();
  void FinishDownloadWith(bool hasStatus, int status, const QString& reason, int error,
                          bool wholeBody, const QByteArray& disposition);
  void FinishUpload();
  void EmitDownloadFailed(int code, const QString& message);
  void EmitUploadFailed(int code, const QString& message);
  void EmitCanceled();
  void End();

  QProgressBar* m_pProgress;
  bool m_bShowProgress;
  bool m_bUploadProgress;
  Kind m_Kind;
  QString m_Url;
  // The manager a direct download hands a redirect or an encoded body to.
  QPointer<QNetworkAccessManager> m_pManager;
  QNetworkReply* m_pReply;
  // A transfer that bypasses the manager, and an upload's body file.
  std::unique_ptr<RF_HttpUpload> m_pDirect;
  std::unique_ptr<QIODevice> m_pBodyDevice;
  QTimer* m_pStallTimer;
  QElapsedTimer m_SinceProgress;
  QFile m_File;
  QByteArray m_Body;
  QByteArray m_Chunk;
  qint64 m_nReceived;
  bool m_bCanceled;
  bool m_bTimedOut;
  bool m_bDone;
  QString m_LocalError;
};

#endif  // RF_NETWORK_H

// The asynchronous transfers of CRF_Network against the scripted stand-in
// server: one outcome per transfer, then the object is gone; downloads
// byte-equal to the served file in a private folder; uploads whose part
// reads back as curl -F's does.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QPointer>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "framework/base/rf_convert.h"
#include "framework/network/rf_http_upload.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"
#include "vx/vx_stream.h"
#include "zaz_stand_in.h"

namespace {

QJsonObject Answer(std::initializer_list<QPair<QString, QJsonValue>> fields) {
  QJsonObject object;
  for (const auto& field : fields) object.insert(field.first, field.second);
  return object;
}

QString W(VX_LPCWSTR text) { return RF_VXWS2QString(text); }

// What a transfer reported.
struct Outcome {
  QString kind;  // "success", "stream", "failed", "canceled"
  QString url;
  QString path;  // download: temporary file
  QString fileName;
  QString saveUrl;
  QString fileUrl;  // upload
  bool webUrl = false;
  bool signature = false;
  int code = 0;
  QString message;
  QByteArray stream;
  int count = 0;  // outcome signals received
};

void Record(CRF_Network* net, Outcome* out) {
  QObject::connect(
      net, &CRF_Network::Tabrix_download_success,
      [out](VX_LPCWSTR path, VX_LPCWSTR url, VX_BOOL web, VX_LPCWSTR name, VX_LPCWSTR save) {
        out->kind = "success";
        out->path = W(path);
        out->url = W(url);
        out->webUrl = web != 0;
        out->fileName = W(name);
        out->saveUrl = W(save);
        ++out->count;
      });
  QObject::connect(
      net, &CRF_Network::Tabrix_download_stream_success, [out](vxi_stream_writer* stream) {
        out->kind = "stream";
        out->stream =
            QByteArray(reinterpret_cast<const char*>(stream->GetBuffer()), stream->GetSize());
        ++out->count;
      });
  QObject::connect(net, &CRF_Network::Tabrix_download_network_failed,
                   [out](VX_LPCWSTR url, int code, QString message) {
                     out->kind = "failed";
                     out->url = W(url);
                     out->code = code;
                     out->message = message;
                     ++out->count;
                   });
  QObject::connect(net, &CRF_Network::Tabrix_download_network_canceled, [out](VX_LPCWSTR url) {
    out->kind = "canceled";
    out->url = W(url);
    ++out->count;
  });
  QObject::connect(net, &CRF_Network::Tabrix_upload_success,
                   [out](VX_LPCWSTR url, VX_LPCWSTR fileUrl, VX_BOOL signature) {
                     out->kind = "success";
                     out->url = W(url);
                     out->fileUrl = W(fileUrl);
                     out->signature = signature != 0;
                     ++out->count;
                   });
  QObject::connect(
      net, &CRF_Network::Tabrix_upload_network_failed,
      [out](VX_LPCWSTR url, VX_LPCWSTR fileUrl, VX_BOOL signature, int code, QString message) {
        out->kind = "failed";
        out->url = W(url);
        out->fileUrl = W(fileUrl);
        out->signature = signature != 0;
        out->code = code;
        out->message = message;
        ++out->count;
      });
  QObject::connect(net, &CRF_Network::Tabrix_upload_network_canceled,
                   [out](VX_LPCWSTR url, VX_LPCWSTR fileUrl, VX_BOOL signature) {
                     out->kind = "canceled";
                     out->url = W(url);
                     out->fileUrl = W(fileUrl);
                     out->signature = signature != 0;
                     ++out->count;
                   });
}

// Runs the event loop until the transfer has deleted itself.
bool WaitGone(QPointer<CRF_Network>& net, int ms = 8000) {
  for (int waited = 0; net && waited < ms; waited += 10) nettest::Pump(10);
  nettest::Pump(20);  // a second outcome would come now
  return net.isNull();
}

class NetworkTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    m_Saved = CRF_Network::GetLimits();
    RF_NetworkLimits limits;
    limits.stallMs = 400;
    limits.uploadStallMs = 600;
    CRF_Network::SetLimits(limits);
    // A source that holds CR LF and dash lines, as a multipart body does.
    m_Source = m_Folder + QStringLiteral("/source.pdf");
    QByteArray bytes("%PDF-1.7\r\n--\r\n------WebKitFormBoundary\r\n\r\n--boundary--\r\n");
    for (int i = 0; i < 64 * 1024; ++i)
      bytes += static_cast<char>(QRandomGenerator::global()->generate() & 0xff);
    QFile file(m_Source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    m_SourceBytes = bytes;
  }
  void TearDown() override {
    CRF_Network::SetLimits(m_Saved);
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  bool StartServer() {
    QJsonObject routes;
    routes["/file"] = Answer(
        {{"body_file", m_Source},
         {"headers", QJsonObject{{"Content-Disposition", "attachment; filename=\"form a.pdf\""}}}});
    routes["/file-utf8"] =
        Answer({{"body", "x"},
                {"headers", QJsonObject{{"Content-Disposition",
                                         "attachment; filename=\"plain.pdf\"; "
                                         "filename*=UTF-8''%E8%A1%A8%20b.pdf"}}}});
    routes["/file-control"] = Answer(
        {{"body", "x"},
         {"headers", QJsonObject{{"Content-Disposition", "attachment; filename=\"a\tb.pdf\""}}}});
    routes["/missing"] = Answer({{"status", 404}, {"body", "no"}});
    routes["/short"] = Answer({{"body", "0123456789"}, {"content_length", 20}, {"close_after", 5}});
    routes["/stall"] = Answer({{"body", "0123456789"}, {"stall_after", 3}, {"stall", 25}});
    routes["/slow"] = Answer({{"delay", 3}, {"body", "late"}});
    routes["/silent"] = Answer({{"hang", 25}});
    routes["/upload"] = Answer({{"json", QJsonObject{{"status", "success"}}}});
    routes["/upload-2019"] = Answer(
        {{"json", QJsonObject{{"status", "error"}, {"code", 2019}, {"message", "File changed"}}}});
    routes["/upload-20003"] = Answer(
        {{"status", 409},
         {"json", QJsonObject{{"status", "error"}, {"code", "20003"}, {"message", "Locked"}}}});
    routes["/upload-html"] = Answer({{"body", "<html>ok</html>"}});
    routes["/upload-404"] = Answer({{"status", 404}, {"body", "<html>404</html>"}});
    routes["/upload-hang"] = Answer({{"hang", 25}});
    return m_Server.Start(QJsonObject{{"routes", routes}});
  }

  QString m_Folder;
  QString m_Source;
  QByteArray m_SourceBytes;
  CRF_App* m_pApp = nullptr;
  RF_NetworkLimits m_Saved;
  nettest::StandIn m_Server;
  QNetworkAccessManager m_Manager;
};

TEST_F(NetworkTransferTest, DownloadOutcomes) {
  ASSERT_TRUE(StartServer());
  QString refused = QStringLiteral("http://127.0.0.1:%1/file").arg(nettest::ClosedPort());
  struct Case {
    const char* path;
    const char* kind;
    int code;
    const char* message;
  } cases[] = {
      {"/file", "success", 0, ""},
      {"/missing", "failed", 404, "Not Found"},
      // Never reached, or reached and then silent (after its headers, or
      // before any): the same code, a text that tells them apart.
      {"refused", "failed", 600, "Destination Unreachable."},
      {"/stall", "failed", 600, "The server stopped answering (time-out)."},
      {"/silent", "failed", 600, "The server stopped answering (time-out)."},
      {"/short", "failed", -1, "Network error."},
      {"/slow", "canceled", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    QString url =
        strcmp(c.path, "refused") == 0 ? refused : m_Server.Url(QString::fromLatin1(c.path));
    Outcome out;
    QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
    net->m_TempFileSuffix = QStringLiteral(".pdf");
    net->m_SaveURL = QStringLiteral("http://save.example/up?id=1");
    Record(net, &out);
    net->downloadFile(&m_Manager, url);
    if (strcmp(c.kind, "canceled") == 0) {
      nettest::Pump(200);
      ASSERT_TRUE(net);
      net->cancel();
    }
    EXPECT_TRUE(WaitGone(net));
    EXPECT_EQ(1, out.count);
    EXPECT_EQ(QString::fromLatin1(c.kind), out.kind);
    EXPECT_EQ(url, out.url);
    if (out.kind == "failed") {
      EXPECT_EQ(c.code, out.code);
      EXPECT_EQ(QString::fromLatin1(c.message), out.message);
    }
    if (out.kind != "success") continue;
    EXPECT_TRUE(out.webUrl);
    EXPECT_EQ(QStringLiteral("form a.pdf"), out.fileName);
    EXPECT_EQ(QStringLiteral("http://save.example/up?id=1"), out.saveUrl);
    EXPECT_TRUE(out.path.endsWith(QStringLiteral(".pdf")));
    // Byte for byte the served file, by an outside tool.
    EXPECT_TRUE(nettest::Run(QStringLiteral("cmp"), {m_Source, out.path}));
    // Only this user may read the file or list its folder.
    struct stat info;
    ASSERT_EQ(0, stat(QFile::encodeName(out.path).constData(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    ASSERT_EQ(0, stat(QFile::encodeName(QFileInfo(out.path).absolutePath()).constData(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777);
    QFile::remove(out.path);
  }
}

// A failed or canceled download leaves no temporary file behind.
TEST_F(NetworkTransferTest, FailedDownloadLeavesNoFile) {
  ASSERT_TRUE(StartServer());
  // Other test processes share the folder: this test's files carry a
  // suffix of their own.
  QString folder = QDir::tempPath() + QStringLiteral("/lumivo-") + QString::number(geteuid());
  QString suffix = QStringLiteral(".failed-%1").arg(QRandomGenerator::global()->generate());
  for (const char* path : {"/missing", "/short", "/slow"}) {
    Outcome out;
    QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
    net->m_TempFileSuffix = suffix;
    Record(net, &out);
    net->downloadFile(&m_Manager, m_Server.Url(QString::fromLatin1(path)));
    if (strcmp(path, "/slow") == 0) {
      nettest::Pump(100);
      ASSERT_TRUE(net);
      EXPECT_EQ(1, QDir(folder).entryList({"*" + suffix}, QDir::Files).size());
      net->cancel();
    }
    EXPECT_TRUE(WaitGone(net));
    EXPECT_NE(QStringLiteral("success"), out.kind);
  }
  EXPECT_TRUE(QDir(folder).entryList({"*" + suffix}, QDir::Files).isEmpty());
}

TEST_F(NetworkTransferTest, DownloadFileNames) {
  ASSERT_TRUE(StartServer());
  struct Case {
    const char* path;
    const char* given;
    const char* expected;
  } cases[] = {
      {"/file", "", "form a.pdf"},
      {"/file-utf8", "", "表 b.pdf"},  // filename* before filename
      {"/file-control", "", ""},       // a control character: refused
      {"/file", "chosen.pdf", "chosen.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Outcome out;
    QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
    net->m_FileName = QString::fromUtf8(c.given);
    Record(net, &out);
    net->downloadFile(&m_Manager, m_Server.Url(QString::fromLatin1(c.path)));
    EXPECT_TRUE(WaitGone(net));
    EXPECT_EQ(QStringLiteral("success"), out.kind);
    EXPECT_EQ(QString::fromUtf8(c.expected), out.fileName);
    QFile::remove(out.path);
  }
}

TEST_F(NetworkTransferTest, CookieIsSentAndControlCharactersRefused) {
  ASSERT_TRUE(StartServer());
  Outcome out;
  QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
  net->m_Cookie = QStringLiteral("sid=abc; lang=en");
  Record(net, &out);
  net->downloadFileStream(&m_Manager, m_Server.Url(QStringLiteral("/file")));
  EXPECT_TRUE(WaitGone(net));
  EXPECT_EQ(QStringLiteral("stream"), out.kind);
  EXPECT_EQ(m_SourceBytes, out.stream);
  EXPECT_EQ(QStringLiteral("sid=abc; lang=en"),
            m_Server.Requests().last()["headers"].toObject()["cookie"].toString());

  // A line break would add a header of the page's choosing.
  int requests = m_Server.Requests().size();
  Outcome refused;
  net = new CRF_Network(nullptr, nullptr);
  net->m_Cookie = QStringLiteral("sid=abc\r\nX-Admin: 1");
  Record(net, &refused);
  net->downloadFile(&m_Manager, m_Server.Url(QStringLiteral("/file")));
  EXPECT_TRUE(WaitGone(net));
  EXPECT_EQ(QStringLiteral("failed"), refused.kind);
  EXPECT_EQ(-1, refused.code);
  EXPECT_EQ(QStringLiteral("Invalid cookie."), refused.message);
  EXPECT_EQ(requests, m_Server.Requests().size());

  QPointer<CRF_Network> upload = new CRF_Network(nullptr, nullptr);
  upload->m_Cookie = QStringLiteral("a\nb");
  EXPECT_FALSE(
      upload->Tabrix_uploadFile(&m_Manager, m_Server.Url(QStringLiteral("/upload")), m_Source));
  EXPECT_TRUE(WaitGone(upload));
  EXPECT_EQ(requests, m_Server.Requests().size());
}

TEST_F(NetworkTransferTest, UploadOutcomes) {
  ASSERT_TRUE(StartServer());
  QString refused = QStringLiteral("http://127.0.0.1:%1/upload").arg(nettest::ClosedPort());
  struct Case {
    const char* path;
    const char* kind;
    int code;
    const char* message;
  } cases[] = {
      {"/upload", "success", 0, ""},
      {"/upload-2019", "failed", 2019, "File changed"},
      {"/upload-20003", "failed", 20003, "Locked"},
      {"/upload-html", "failed", -1, "Network error."},
      {"/upload-404", "failed", -1, "Network error."},
      {"refused", "failed", 600, "Destination Unreachable."},
      {"/upload-hang", "failed", 600, "The server stopped answering (time-out)."},
      {"/upload-hang", "canceled", 0, ""},
  };
  for (const Case& c : cases) {
    for (bool fromStream : {false, true}) {
      SCOPED_TRACE(std::string(c.path) + " " + c.kind + (fromStream ? " stream" : " file"));
      QString url =
          strcmp(c.path, "refused") == 0 ? refused : m_Server.Url(QString::fromLatin1(c.path));
      Outcome out;
      QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
      net->m_FileName = QStringLiteral("form.pdf");
      net->m_FileURL = QStringLiteral("http://zaz.example/doc?id=7");
      net->m_bSignature = fromStream;
      Record(net, &out);
      bool started;
      if (fromStream) {
        std::unique_ptr<vxi_stream_reader> stream(
            vxi_stream_reader::CreateFileStreamReader(QFile::encodeName(m_Source).constData()));
        started = net->Tabrix_uploadFile(&m_Manager, url, stream.get());
      } else {
        started = net->Tabrix_uploadFile(&m_Manager, url, m_Source);
      }
      ASSERT_TRUE(started);
      if (strcmp(c.kind, "canceled") == 0) {
        nettest::Pump(200);
        ASSERT_TRUE(net);
        net->cancel();
      }
      EXPECT_TRUE(WaitGone(net));
      EXPECT_EQ(1, out.count);
      EXPECT_EQ(QString::fromLatin1(c.kind), out.kind);
      EXPECT_EQ(url, out.url);
      // Every outcome hands back the one file URL it was given.
      EXPECT_EQ(QStringLiteral("http://zaz.example/doc?id=7"), out.fileUrl);
      EXPECT_EQ(fromStream, out.signature);
      if (out.kind == "failed") {
        EXPECT_EQ(c.code, out.code);
        EXPECT_EQ(QString::fromLatin1(c.message), out.message);
      }
    }
  }
}

// A server that reads each request whole and answers with the bytes given
// (then closes when asked): the answer's framings, byte for byte.
class CannedServer {
 public:
  QByteArray answer;
  bool closeAfter = true;
  QList<QByteArray> requestLines;

  bool Start() {
    QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_Server.nextPendingConnection()) {
        auto* got = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [got] { delete got; });
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, got] {
          *got += socket->readAll();
          int end = got->indexOf("\r\n\r\n");
          if (end < 0) return;
          qint64 length = 0;
          for (const QByteArray& line : got->left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
              length = line.mid(15).trimmed().toLongLong();
          }
          if (got->size() < end + 4 + length) return;
          requestLines << got->left(got->indexOf("\r\n"));
          got->clear();
          socket->write(answer);
          if (closeAfter) socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    return m_Server.listen(QHostAddress::LocalHost);
  }
  QString Url() const {
    return QStringLiteral("http://127.0.0.1:%1/upload").arg(m_Server.serverPort());
  }
  quint16 Port() const { return m_Server.serverPort(); }

 private:
  QTcpServer m_Server;
};

// The direct path takes plain http without a proxy only; Qt's manager
// takes the rest (TLS, proxies, strict transport security).
TEST_F(NetworkTransferTest, DirectUploadOnlyForPlainHttpWithoutProxy) {
  QUrl plain(QStringLiteral("http://127.0.0.1:8080/upload"));
  EXPECT_TRUE(RF_HttpUpload::Suits(&m_Manager, plain));
  EXPECT_FALSE(RF_HttpUpload::Suits(&m_Manager, QUrl(QStringLiteral("https://127.0.0.1/upload"))));
  EXPECT_FALSE(RF_HttpUpload::Suits(nullptr, plain));
  QNetworkAccessManager proxied;
  proxied.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 3128));
  EXPECT_FALSE(RF_HttpUpload::Suits(&proxied, plain));
  QNetworkAccessManager strict;
  strict.setStrictTransportSecurityEnabled(true);
  EXPECT_FALSE(RF_HttpUpload::Suits(&strict, plain));
  // The application's proxy, as the manager uses it: never for the loopback.
  QUrl remote(QStringLiteral("http://zaz.example/upload"));
  EXPECT_TRUE(RF_HttpUpload::Suits(&m_Manager, remote));
  QNetworkProxy::setApplicationProxy(
      QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 3128));
  EXPECT_FALSE(RF_HttpUpload::Suits(&m_Manager, remote));
  EXPECT_TRUE(RF_HttpUpload::Suits(&m_Manager, plain));
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  EXPECT_TRUE(RF_HttpUpload::Suits(&m_Manager, remote));
}

// Every answer framing ends alike on the direct path and through Qt's
// manager (strict transport security keeps an upload on the manager), and
// through a proxy the request goes to the proxy in absolute form.
TEST_F(NetworkTransferTest, UploadAnswersAlikeOnBothPaths) {
  const QByteArray ok = "{\"status\":\"success\"}";
  struct Case {
    const char* name;
    QByteArray answer;
    bool closeAfter;
    const char* kind;
    int code;
    const char* message;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n" + ok, false, "success", 0, ""},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
       "chunked\r\n\r\n5\r\n{\"sta\r\nf;x=1\r\ntus\":\"success\"}"
       "\r\n0\r\nX-Trailer: 1\r\n\r\n",
       false, "success", 0, ""},
      {"interim first",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n" + ok, false,
       "success", 0, ""},
      {"to the end", "HTTP/1.0 200 OK\r\n\r\n" + ok, true, "success", 0, ""},
      {"server code",
       "HTTP/1.1 500 Oops\r\nContent-Length: 55\r\n\r\n"
       "{\"status\":\"error\",\"code\":2019,\"message\":\"File changed\"}",
       false, "failed", 2019, "File changed"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n" + ok, true, "failed", -1,
       "Network error."},
      {"broken chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n" + ok, true,
       "failed", -1, "Network error."},
      {"no answer", "", true, "failed", 600, "Destination Unreachable."},
  };
  QNetworkAccessManager strict;
  strict.setStrictTransportSecurityEnabled(true);
  for (const Case& c : cases) {
    for (int path = 0; path < 3; ++path) {
      SCOPED_TRACE(std::string(c.name) + (path == 0   ? " direct"
                                          : path == 1 ? " manager"
                                                      : " proxy"));
      CannedServer server;
      server.answer = c.answer;
      server.closeAfter = c.closeAfter;
      ASSERT_TRUE(server.Start());
      QNetworkAccessManager proxied;
      // The canned server stands in for the proxy: it answers whatever it is asked.
      proxied.setProxy(
          QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.Port()));
      QNetworkAccessManager* manager = path == 0 ? &m_Manager : path == 1 ? &strict : &proxied;
      QString url = path == 2 ? QStringLiteral("http://zaz.example/upload") : server.Url();
      Outcome out;
      QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
      net->m_FileName = QStringLiteral("form.pdf");
      Record(net, &out);
      std::unique_ptr<vxi_stream_reader> stream(
          vxi_stream_reader::CreateFileStreamReader(QFile::encodeName(m_Source).constData()));
      ASSERT_TRUE(net->Tabrix_uploadFile(manager, url, stream.get()));
      EXPECT_TRUE(WaitGone(net));
      EXPECT_EQ(1, out.count);
      EXPECT_EQ(QString::fromLatin1(c.kind), out.kind);
      EXPECT_EQ(c.code, out.code);
      EXPECT_EQ(QString::fromLatin1(c.message), out.message);
      // The manager sends once more when a connection ends before any
      // answer; the direct path never sends an upload twice.
      ASSERT_FALSE(server.requestLines.isEmpty());
      if (path == 0) {
        EXPECT_EQ(1, server.requestLines.size());
      }
      EXPECT_EQ(path == 2 ? QByteArray("POST http://zaz.example/upload HTTP/1.1")
                          : QByteArray("POST /upload HTTP/1.1"),
                server.requestLines[0]);
    }
  }
}

// A download ends alike on the direct path and through Qt's manager for
// every framing, a body cut short or broken is never a file, bytes past
// the announced length are no part of it, redirects are followed, a packed
// body is unpacked and the server's cookies are kept.
TEST_F(NetworkTransferTest, DownloadAnswersAlikeOnBothPaths) {
  ASSERT_TRUE(StartServer());
  const QByteArray packed = QByteArray::fromHex(
      "1f8b08000000000000032bc849cccc532849ad28d151c8cf4b4e552848"
      "4cce4e4d010062a21bab17000000");
  const QByteArray redirect =
      "HTTP/1.1 302 Found\r\nLocation: " + m_Server.Url(QStringLiteral("/file")).toUtf8() +
      "\r\nContent-Length: 5\r\n\r\nmoved";
  struct Case {
    const char* name;
    QByteArray answer;
    const char* kind;
    int code;
    const char* message;
    QByteArray body;  // of a success
    // Qt's manager takes a chunk size it cannot read for the last chunk,
    // and at times a connection closed inside a chunk for the end, and
    // hands the body over as whole: only the direct path can tell.
    bool directOnly;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", "success", 0, "",
       "0123456789"},
      {"empty", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "success", 0, "", ""},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n0123\r\n6;x=1\r\n456789\r\n"
       "0\r\nX-Trailer: 1\r\n\r\n",
       "success", 0, "", "0123456789"},
      {"to the end", "HTTP/1.0 200 OK\r\n\r\n0123456789", "success", 0, "", "0123456789"},
      {"more than announced", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0123456789", "success",
       0, "", "0123"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n0123456789", "failed", -1,
       "Network error.", ""},
      {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789",
       "failed", -1, "Network error.", "", true},
      {"broken chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n0123456789",
       "failed", -1, "Network error.", "", true},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno", "failed", 404,
       "Not Found", ""},
      {"no answer", "", "failed", 600, "Destination Unreachable.", ""},
      {"redirect", redirect, "success", 0, "", m_SourceBytes},
      {"packed",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
           QByteArray::number(packed.size()) + "\r\n\r\n" + packed,
       "success", 0, "", "plain text, once packed"},
      {"cookie", "HTTP/1.1 200 OK\r\nSet-Cookie: sid=42; Path=/\r\nContent-Length: 1\r\n\r\nx",
       "success", 0, "", "x"},
  };
  for (const Case& c : cases) {
    for (int path = 0; path < (c.directOnly ? 1 : 2); ++path) {
      SCOPED_TRACE(std::string(c.name) + (path == 0 ? " direct" : " manager"));
      CannedServer server;
      server.answer = c.answer;
      ASSERT_TRUE(server.Start());
      // Strict transport security keeps a download on the manager.
      QNetworkAccessManager manager;
      manager.setStrictTransportSecurityEnabled(path == 1);
      Outcome out;
      QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
      Record(net, &out);
      net->downloadFile(&manager, server.Url());
      EXPECT_TRUE(WaitGone(net));
      EXPECT_EQ(1, out.count);
      EXPECT_EQ(QString::fromLatin1(c.kind), out.kind);
      EXPECT_EQ(c.code, out.code);
      EXPECT_EQ(QString::fromLatin1(c.message), out.message);
      if (out.kind == "success") {
        QFile file(out.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(c.body, file.readAll());
        QFile::remove(out.path);
      }
      ASSERT_FALSE(server.requestLines.isEmpty());
      EXPECT_EQ(QByteArray("GET /upload HTTP/1.1"), server.requestLines[0]);
      EXPECT_EQ(strcmp(c.name, "cookie") == 0 ? 1 : 0,
                manager.cookieJar()->cookiesForUrl(QUrl(server.Url())).size());
    }
  }
}

// A host that answers each path with its canned answer (a 404 for any
// other) and keeps the head of every request.
class RouteHost {
 public:
  QMap<QByteArray, QByteArray> answers;
  QList<QByteArray> heads;

  bool Start(const QHostAddress& address) {
    QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_Server.nextPendingConnection()) {
        auto* got = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [got] { delete got; });
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, got] {
          *got += socket->readAll();
          const int end = got->indexOf("\r\n\r\n");
          if (end < 0) return;
          const QByteArray head = got->left(end);
          got->clear();
          heads << head;
          const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
          const QByteArray path = first.size() > 1 ? first[1] : QByteArray();
          socket->write(answers.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    return m_Server.listen(address);
  }
  QByteArray Url(const char* path) const {
    return "http://" + m_Server.serverAddress().toString().toLatin1() + ":" +
           QByteArray::number(m_Server.serverPort()) + path;
  }
  // The Cookie header of each request, in order ("" for none).
  QList<QByteArray> Cookies() const {
    QList<QByteArray> out;
    for (const QByteArray& head : heads) {
      QByteArray value;
      for (const QByteArray& line : head.split('\n'))
        if (line.toLower().startsWith("cookie:")) value = line.mid(7).trimmed();
      out << value;
    }
    return out;
  }

 private:
  QTcpServer m_Server;
};

// The page's cookie goes to the host it was set for alone: a redirect within
// that origin keeps it, one to another host (here 127.0.0.2) loses it, on
// both download paths and whether the other host comes first or after a
// redirect within the origin.
TEST_F(NetworkTransferTest, CookieStaysWithItsHostAcrossRedirects) {
  RouteHost own, other;
  ASSERT_TRUE(own.Start(QHostAddress(QStringLiteral("127.0.0.1"))));
  ASSERT_TRUE(other.Start(QHostAddress(QStringLiteral("127.0.0.2"))))
      << "127.0.0.2 must be reachable (the loopback range)";
  const auto moved = [](const QByteArray& to) {
    return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
  };
  const QByteArray body = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nform";
  own.answers["/away"] = moved(other.Url("/file"));
  own.answers["/here"] = moved(own.Url("/file"));
  own.answers["/here-then-away"] = moved(own.Url("/away"));
  own.answers["/file"] = body;
  other.answers["/file"] = body;
  struct Case {
    const char* path;
    QList<QByteArray> ownCookies;
    int otherRequests;
  } cases[] = {
      {"/away", {"SESSION=s3cret"}, 1},
      {"/here", {"SESSION=s3cret", "SESSION=s3cret"}, 0},
      {"/here-then-away", {"SESSION=s3cret", "SESSION=s3cret"}, 1},
  };
  for (const Case& c : cases) {
    for (int path = 0; path < 2; ++path) {
      SCOPED_TRACE(std::string(c.path) + (path == 0 ? " direct" : " manager"));
      own.heads.clear();
      other.heads.clear();
      QNetworkAccessManager manager;
      manager.setStrictTransportSecurityEnabled(path == 1);
      Outcome out;
      QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
      net->m_Cookie = QStringLiteral("SESSION=s3cret");
      Record(net, &out);
      net->downloadFileStream(&manager, QString::fromLatin1(own.Url(c.path)));
      EXPECT_TRUE(WaitGone(net));
      EXPECT_EQ(QStringLiteral("stream"), out.kind);
      EXPECT_EQ(QByteArray("form"), out.stream);
      EXPECT_EQ(c.ownCookies, own.Cookies());
      ASSERT_EQ(c.otherRequests, other.heads.size());
      for (const QByteArray& cookie : other.Cookies()) EXPECT_EQ(QByteArray(), cookie);
    }
  }
}

// The manager's transfer time-out holds on the direct path as on its own.
TEST_F(NetworkTransferTest, DownloadKeepsTheManagersTransferTimeout) {
  ASSERT_TRUE(StartServer());
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  limits.stallMs = 60000;
  CRF_Network::SetLimits(limits);
  for (bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "manager" : "direct");
    QNetworkAccessManager manager;
    manager.setStrictTransportSecurityEnabled(strict);
    manager.setTransferTimeout(300);
    Outcome out;
    QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
    Record(net, &out);
    net->downloadFile(&manager, m_Server.Url(QStringLiteral("/stall")));
    EXPECT_TRUE(WaitGone(net));
    EXPECT_EQ(QStringLiteral("failed"), out.kind);
    EXPECT_EQ(600, out.code);
    EXPECT_EQ(QStringLiteral("The server stopped answering (time-out)."), out.message);
  }
}

// A file cut short after the upload started is no whole body: the upload
// fails and says so instead of waiting for the server to give up.
TEST_F(NetworkTransferTest, UploadOfAFileCutShortFails) {
  ASSERT_TRUE(StartServer());
  Outcome out;
  QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
  net->m_FileName = QStringLiteral("form.pdf");
  Record(net, &out);
  ASSERT_TRUE(
      net->Tabrix_uploadFile(&m_Manager, m_Server.Url(QStringLiteral("/upload")), m_Source));
  ASSERT_EQ(0, truncate(QFile::encodeName(m_Source).constData(), 100));
  EXPECT_TRUE(WaitGone(net));
  EXPECT_EQ(1, out.count);
  EXPECT_EQ(QStringLiteral("failed"), out.kind);
  EXPECT_EQ(-1, out.code);
  EXPECT_EQ(QStringLiteral("The upload's file could not be read."), out.message);
}

// Takes connections on 127.0.0.1 with a small receive buffer and reads
// nothing until asked: a client sending a large body stalls with the
// socket full.
class HeldServer {
 public:
  ~HeldServer() {
    if (m_nClient >= 0) close(m_nClient);
    if (m_nListen >= 0) close(m_nListen);
  }
  bool Start() {
    m_nListen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int small = 64 * 1024;
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    return m_nListen >= 0 &&
           setsockopt(m_nListen, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)) == 0 &&
           bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
           listen(m_nListen, 1) == 0 &&
           getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           (m_nPort = ntohs(address.sin_port)) != 0;
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/upload").arg(m_nPort); }
  // Reads what came (the event loop running meanwhile) until the request
  // is whole or the client closed; false when neither came in time.
  bool ReadRequest(int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 5) {
      if (m_nClient < 0) m_nClient = accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
      char buffer[256 * 1024];
      ssize_t n = 0;
      while (m_nClient >= 0 && (n = recv(m_nClient, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0)
        got.append(buffer, static_cast<int>(n));
      if (m_nClient >= 0 && n == 0) closed = true;
      if (closed || Whole()) return true;
      nettest::Pump(5);
    }
    return false;
  }
  // The request's head and all the bytes its Content-Length announced.
  bool Whole() const {
    int end = got.indexOf("\r\n\r\n");
    if (end < 0) return false;
    qint64 length = -1;
    for (const QByteArray& line : got.left(end).split('\n')) {
      if (line.toLower().startsWith("content-length:"))
        length = line.mid(15).trimmed().toLongLong();
    }
    return length >= 0 && got.size() >= end + 4 + length;
  }
  // The bytes of the request's one part.
  QByteArray Part() const {
    int body = got.indexOf("\r\n\r\n") + 4;
    int start = got.indexOf("\r\n\r\n", body) + 4;
    int end = got.lastIndexOf("\r\n--");
    return start < 4 || end < start ? QByteArray() : got.mid(start, end - start);
  }
  void Answer(const QByteArray& answer) {
    if (m_nClient >= 0) {
      EXPECT_EQ(answer.size(), send(m_nClient, answer.constData(), answer.size(), 0));
    }
  }

  QByteArray got;
  bool closed = false;

 private:
  int m_nListen = -1;
  int m_nClient = -1;
  int m_nPort = 0;
};

// A file is sent from where it is, for a stream over it as for its path:
// it must stay as it was until the answer. A change while its bytes go
// fails the upload before the body's end is sent; a change after they
// went fails it whatever the server answered; a file cut short cannot be
// read. An unchanged file arrives byte for byte.
TEST_F(NetworkTransferTest, UploadOfAFileChangedWhileSentFails) {
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  limits.stallMs = limits.uploadStallMs = 30000;
  CRF_Network::SetLimits(limits);
  // Larger than anything the sockets can hold, so that sending stalls
  // with the file's end not yet read.
  qint64 sendBuffer = 4 << 20;
  QFile wmem(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
  if (wmem.open(QIODevice::ReadOnly)) {
    QList<QByteArray> fields = wmem.readAll().simplified().split(' ');
    if (fields.size() == 3) sendBuffer = qMax(sendBuffer, fields[2].toLongLong());
  }
  // The file is held in memory too: a machine whose buffers pass this
  // bound fails the test in plain words rather than running it untested.
  ASSERT_LE(sendBuffer, qint64(1) << 30) << "tcp_wmem allows more than the test can outgrow";
  QByteArray bytes(static_cast<int>(sendBuffer) + (8 << 20), Qt::Uninitialized);
  for (int i = 0; i < bytes.size(); i += 4) {
    quint32 word = QRandomGenerator::global()->generate();
    memcpy(bytes.data() + i, &word, qMin(4, bytes.size() - i));
  }
  enum Change : int { kNone, kWhileSent, kAfterSent, kCutShort };
  struct Case {
    const char* name;
    Change change;
    const char* kind;
    const char* message;
  };
  const Case cases[] = {
      {"unchanged", kNone, "success", ""},
      {"changed while sent", kWhileSent, "failed", "The upload's file changed while it was sent."},
      {"changed after sent", kAfterSent, "failed", "The upload's file changed while it was sent."},
      {"cut short", kCutShort, "failed", "The upload's file could not be read."},
  };
  const QByteArray success =
      "HTTP/1.1 200 OK\r\nContent-Length: 20\r\nConnection: close\r\n\r\n"
      "{\"status\":\"success\"}";
  const QByteArray path = QFile::encodeName(m_Source);
  for (const Case& c : cases) {
    for (bool stream : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (stream ? " stream" : " path"));
      QFile file(m_Source);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(bytes.size(), file.write(bytes));
      file.close();
      HeldServer server;
      ASSERT_TRUE(server.Start());
      Outcome out;
      QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
      net->m_FileName = QStringLiteral("form.pdf");
      Record(net, &out);
      if (stream) {
        // Gone before the upload ends, as the caller's may be.
        std::unique_ptr<vxi_stream_reader> reader(
            vxi_stream_reader::CreateFileStreamReader(path.constData()));
        ASSERT_TRUE(net->Tabrix_uploadFile(&m_Manager, server.Url(), reader.get()));
      } else {
        ASSERT_TRUE(net->Tabrix_uploadFile(&m_Manager, server.Url(), m_Source));
      }
      int fd = open(path.constData(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      if (c.change == kCutShort) {
        ASSERT_EQ(0, ftruncate(fd, 100));
      }
      if (c.change == kWhileSent) {
        nettest::Pump(300);
        ASSERT_EQ(8, pwrite(fd, "changed!", 8, bytes.size() - 8));
      }
      ASSERT_TRUE(server.ReadRequest());
      if (c.change == kAfterSent) {
        ASSERT_EQ(8, pwrite(fd, "changed!", 8, 0));
      }
      close(fd);
      if (server.Whole()) server.Answer(success);
      EXPECT_TRUE(WaitGone(net, 20000));
      EXPECT_EQ(1, out.count);
      EXPECT_EQ(c.kind, out.kind.toStdString());
      EXPECT_EQ(c.message, out.message.toStdString());
      // The server never sees the end of a body over changed bytes.
      EXPECT_EQ(c.change != kWhileSent && c.change != kCutShort, server.Whole());
      if (c.change == kNone) {
        EXPECT_TRUE(server.Part() == bytes);
      }
    }
  }
}

TEST_F(NetworkTransferTest, UploadThatCannotStart) {
  ASSERT_TRUE(StartServer());
  Outcome out;
  QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
  Record(net, &out);
  EXPECT_FALSE(net->Tabrix_uploadFile(&m_Manager, m_Server.Url(QStringLiteral("/upload")),
                                      m_Folder + QStringLiteral("/no-such-file.pdf")));
  EXPECT_TRUE(WaitGone(net));
  net = new CRF_Network(nullptr, nullptr);
  Record(net, &out);
  EXPECT_FALSE(net->Tabrix_uploadFile(nullptr, m_Server.Url(QStringLiteral("/upload")), m_Source));
  EXPECT_TRUE(WaitGone(net));
  net = new CRF_Network(nullptr, nullptr);
  Record(net, &out);
  EXPECT_FALSE(net->Tabrix_uploadFile(&m_Manager, QString(), m_Source));
  EXPECT_TRUE(WaitGone(net));
  EXPECT_EQ(0, out.count);
  EXPECT_TRUE(m_Server.Requests().isEmpty());
}

// A document held by the engine: the bytes, or a failed read from `failAt` on.
class BytesReader : public vxi_stream_reader {
 public:
  BytesReader(const QByteArray& bytes, int failAt) : m_Bytes(bytes), m_nFailAt(failAt) {}
  int GetSize() const override { return m_Bytes.size(); }
  int GetPos() const override { return m_nPos; }
  VX_BOOL SeekPos(int pos) override {
    m_nPos = pos;
    return TRUE;
  }
  VX_BOOL Read(void* buf, int size) override {
    if (!ReadAt(m_nPos, buf, size)) return FALSE;
    m_nPos += size;
    return TRUE;
  }
  VX_BOOL ReadAt(int offset, void* buf, int size) override {
    if (offset < 0 || size < 0 || offset + size > m_Bytes.size()) return FALSE;
    if (m_nFailAt >= 0 && offset + size > m_nFailAt) return FALSE;
    memcpy(buf, m_Bytes.constData() + offset, static_cast<size_t>(size));
    return TRUE;
  }

 private:
  QByteArray m_Bytes;
  int m_nFailAt;
  int m_nPos = 0;
};

// The engine's bytes are copied in chunks of 1 MiB: sizes about a chunk's
// length arrive whole and in order, and a read failing past the first chunk
// starts no upload (nothing half-read reaches the server).
TEST_F(NetworkTransferTest, StreamUploadArrivesWholeAcrossChunks) {
  // Wholeness, not time-outs: a loaded machine may pause a 2 MiB upload
  // longer than the fixture's short stall limits.
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  limits.stallMs = limits.uploadStallMs = 30000;
  CRF_Network::SetLimits(limits);
  ASSERT_TRUE(StartServer());
  const int chunk = 1 << 20;
  QByteArray bytes(2 * chunk + 4099, Qt::Uninitialized);
  for (int i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(QRandomGenerator::global()->generate() & 0xff);
  // Dash lines across the end of the first chunk, as a body's boundary line looks.
  bytes.replace(chunk - 8, 16, "\r\n------Lumivo");
  const int sizes[] = {1, chunk - 1, chunk, chunk + 1, bytes.size()};
  for (int size : sizes) {
    SCOPED_TRACE(size);
    QByteArray source = bytes.left(size);
    Outcome out;
    QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
    net->m_FileName = QStringLiteral("form.pdf");
    Record(net, &out);
    {
      // Gone before the upload ends, as the caller's may be.
      BytesReader reader(source, -1);
      ASSERT_TRUE(
          net->Tabrix_uploadFile(&m_Manager, m_Server.Url(QStringLiteral("/upload")), &reader));
    }
    EXPECT_TRUE(WaitGone(net, 20000));
    EXPECT_EQ(QStringLiteral("success"), out.kind);
    QList<QJsonObject> requests = m_Server.Requests();
    ASSERT_FALSE(requests.isEmpty());
    QJsonArray parts = requests.last()["parts"].toArray();
    ASSERT_EQ(1, parts.size());
    QJsonObject part = parts[0].toObject();
    EXPECT_EQ(size, part["size"].toInt());
    EXPECT_EQ(QCryptographicHash::hash(source, QCryptographicHash::Md5).toHex().toStdString(),
              part["md5"].toString().toStdString());
  }
  int before = m_Server.Requests().size();
  Outcome out;
  QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
  Record(net, &out);
  BytesReader failing(bytes, chunk + 10);
  EXPECT_FALSE(
      net->Tabrix_uploadFile(&m_Manager, m_Server.Url(QStringLiteral("/upload")), &failing));
  EXPECT_TRUE(WaitGone(net));
  EXPECT_EQ(0, out.count);
  EXPECT_EQ(before, m_Server.Requests().size());
}

// The part "tabrix_file" parses (Python's email.parser) into the source
// bytes and file name, as curl -F's does; each upload has a new boundary.
TEST_F(NetworkTransferTest, MultipartPartEqualsSourceAsWithCurl) {
  VX_REQUIRE_TOOL("curl");
  ASSERT_TRUE(StartServer());
  QString name = QStringLiteral("表 \"quoted\".pdf");
  for (int i = 0; i < 2; ++i) {
    Outcome out;
    QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
    net->m_FileName = name;
    Record(net, &out);
    ASSERT_TRUE(
        net->Tabrix_uploadFile(&m_Manager, m_Server.Url(QStringLiteral("/upload")), m_Source));
    EXPECT_TRUE(WaitGone(net));
    EXPECT_EQ(QStringLiteral("success"), out.kind);
  }
  ASSERT_TRUE(nettest::Run(
      QStringLiteral("curl"),
      {"-s", "-o", "/dev/null", "-F", "tabrix_file=@" + m_Source + ";filename=plain.pdf",
       m_Server.Url(QStringLiteral("/upload"))}));
  QList<QJsonObject> requests = m_Server.Requests();
  ASSERT_EQ(3, requests.size());
  QString md5 =
      QString::fromLatin1(QCryptographicHash::hash(m_SourceBytes, QCryptographicHash::Md5).toHex());
  for (const QJsonObject& request : requests) {
    QJsonArray parts = request["parts"].toArray();
    ASSERT_EQ(1, parts.size());
    QJsonObject part = parts[0].toObject();
    EXPECT_EQ(QStringLiteral("tabrix_file"), part["name"].toString());
    EXPECT_EQ(m_SourceBytes.size(), part["size"].toInt());
    EXPECT_EQ(md5, part["md5"].toString());
    EXPECT_EQ(m_SourceBytes, QByteArray::fromBase64(part["b64"].toString().toLatin1()));
  }
  // The quote is encoded as browsers do; the rest is UTF-8.
  EXPECT_EQ(QStringLiteral("表 %22quoted%22.pdf"),
            requests[0]["parts"].toArray()[0].toObject()["filename"].toString());
  EXPECT_EQ(QStringLiteral("plain.pdf"),
            requests[2]["parts"].toArray()[0].toObject()["filename"].toString());
  QString type0 = requests[0]["headers"].toObject()["content-type"].toString();
  QString type1 = requests[1]["headers"].toObject()["content-type"].toString();
  EXPECT_TRUE(type0.startsWith(QStringLiteral("multipart/form-data; boundary=")));
  EXPECT_NE(type0, type1);
}

TEST_F(NetworkTransferTest, ProgressBar) {
  ASSERT_TRUE(StartServer());
  QProgressBar bar;
  for (int upload : {0, 1}) {
    SCOPED_TRACE(upload);
    Outcome out;
    QPointer<CRF_Network> net = new CRF_Network(&bar, nullptr);
    Record(net, &out);
    net->setShowProgress(1, upload);
    EXPECT_EQ(upload ? QStringLiteral("Uploading...%p%") : QStringLiteral("Downloading...%p%"),
              bar.format());
    EXPECT_TRUE(bar.isVisible());
    if (upload)
      ASSERT_TRUE(
          net->Tabrix_uploadFile(&m_Manager, m_Server.Url(QStringLiteral("/upload")), m_Source));
    else
      net->downloadFile(&m_Manager, m_Server.Url(QStringLiteral("/file")));
    EXPECT_TRUE(WaitGone(net));
    EXPECT_EQ(QStringLiteral("success"), out.kind);
    EXPECT_EQ(100, bar.value());
    EXPECT_FALSE(bar.isVisible());
    if (!upload) QFile::remove(out.path);
  }
}

// A parent that goes first takes the transfer along, silently.
TEST_F(NetworkTransferTest, DeletedWithItsParent) {
  ASSERT_TRUE(StartServer());
  Outcome out;
  QObject* parent = new QObject;
  QPointer<CRF_Network> net = new CRF_Network(nullptr, parent);
  Record(net, &out);
  net->downloadFile(&m_Manager, m_Server.Url(QStringLiteral("/slow")));
  nettest::Pump(100);
  delete parent;
  EXPECT_TRUE(net.isNull());
  nettest::Pump(200);
  EXPECT_EQ(0, out.count);
}

// Downloads larger than the caps fail as they arrive, without a file.
TEST_F(NetworkTransferTest, DownloadsAreCapped) {
  ASSERT_TRUE(StartServer());
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  limits.maxMemoryBody = 1024;
  limits.maxFileBody = 2048;
  CRF_Network::SetLimits(limits);
  QString folder = QDir::tempPath() + QStringLiteral("/lumivo-") + QString::number(geteuid());
  QString suffix = QStringLiteral(".capped-%1").arg(QRandomGenerator::global()->generate());
  for (bool toFile : {true, false}) {
    SCOPED_TRACE(toFile ? "file" : "stream");
    Outcome out;
    QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
    net->m_TempFileSuffix = suffix;
    Record(net, &out);
    if (toFile)
      net->downloadFile(&m_Manager, m_Server.Url(QStringLiteral("/file")));
    else
      net->downloadFileStream(&m_Manager, m_Server.Url(QStringLiteral("/file")));
    EXPECT_TRUE(WaitGone(net));
    EXPECT_EQ(QStringLiteral("failed"), out.kind);
    EXPECT_EQ(-1, out.code);
    EXPECT_EQ(QStringLiteral("The file is too large."), out.message);
  }
  EXPECT_TRUE(QDir(folder).entryList({"*" + suffix}, QDir::Files).isEmpty());
}

// One transfer's cancel touches no other's: an upload cancelled while its
// server is silent, or while its answer trickles in, leaves a later upload
// (to the same server or another) its own slow answer, heard within its
// own bound; the cancelled one ends once, cancelled. On both paths: the
// direct one and the manager's.
TEST_F(NetworkTransferTest, CancelledUploadLeavesTheNextOneItsAnswer) {
  const QJsonObject success{{"status", "success"}};
  QJsonObject routes{{"/silent", Answer({{"hang", 25}})},
                     {"/trickle", Answer({{"drip", 0.3}, {"json", success}})},
                     {"/slow", Answer({{"delay", 0.6}, {"json", success}})}};
  nettest::StandIn first, other;
  ASSERT_TRUE(first.Start(QJsonObject{{"routes", routes}}));
  ASSERT_TRUE(other.Start(QJsonObject{{"routes", routes}}));
  // The slow answer comes well inside the stall bound.
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  limits.uploadStallMs = 4000;
  CRF_Network::SetLimits(limits);
  QNetworkAccessManager strict;
  strict.setStrictTransportSecurityEnabled(true);
  const auto start = [this](CRF_Network* net, QNetworkAccessManager* manager, const QString& url,
                            bool fromStream) {
    net->m_FileName = QStringLiteral("form.pdf");
    if (!fromStream) return net->Tabrix_uploadFile(manager, url, m_Source);
    std::unique_ptr<vxi_stream_reader> stream(
        vxi_stream_reader::CreateFileStreamReader(QFile::encodeName(m_Source).constData()));
    return net->Tabrix_uploadFile(manager, url, stream.get());
  };
  struct Case {
    const char* cancelled;  // the first upload's route
    int cancelAfterMs;
    bool sameServer;
  } cases[] = {
      {"/silent", 200, false},
      {"/silent", 200, true},
      {"/trickle", 500, false},
      {"/trickle", 500, true},
  };
  for (const Case& c : cases) {
    for (int variant = 0; variant < 4; ++variant) {
      const bool fromStream = variant & 1;
      QNetworkAccessManager* manager = variant & 2 ? &strict : &m_Manager;
      SCOPED_TRACE(std::string(c.cancelled) + (c.sameServer ? " same server" : " other server") +
                   (fromStream ? " stream" : " file") + (variant & 2 ? " manager" : " direct"));
      Outcome gone, out;
      QPointer<CRF_Network> cancelled = new CRF_Network(nullptr, nullptr);
      Record(cancelled, &gone);
      ASSERT_TRUE(
          start(cancelled, manager, first.Url(QString::fromLatin1(c.cancelled)), fromStream));
      nettest::Pump(c.cancelAfterMs);
      ASSERT_TRUE(cancelled);
      cancelled->cancel();
      // The next starts before the cancelled one has gone.
      QPointer<CRF_Network> next = new CRF_Network(nullptr, nullptr);
      Record(next, &out);
      ASSERT_TRUE(start(next, manager, (c.sameServer ? first : other).Url(QStringLiteral("/slow")),
                        fromStream));
      EXPECT_TRUE(WaitGone(next));
      EXPECT_EQ(1, out.count);
      EXPECT_EQ(QStringLiteral("success"), out.kind)
          << out.code << " " << out.message.toStdString();
      EXPECT_TRUE(WaitGone(cancelled));
      EXPECT_EQ(1, gone.count);
      EXPECT_EQ(QStringLiteral("canceled"), gone.kind);
    }
  }
}

}  // namespace

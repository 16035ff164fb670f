// The blocking calls of CRF_Network against the scripted stand-in server:
// outcomes, time-outs, interruption, form encoding beside curl, the server
// JSON calls, and what the log may show.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <gtest/gtest.h>

#include "framework/base/rf_convert.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_datetime.h"
#include "test_support.h"
#include "zaz_stand_in.h"

namespace {

QJsonObject Answer(std::initializer_list<QPair<QString, QJsonValue>> fields) {
  QJsonObject object;
  for (const auto& field : fields) object.insert(field.first, field.second);
  return object;
}

// Gives each test an application in a scratch folder, short time limits and a reader. The server
// is created but not started: a test calls StartServer for the common routes or starts m_Server
// with routes of its own. The limits are static in CRF_Network and outlive a test, so they are
// saved and put back around each one.
class NetworkBlockingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    // The tests search the log for phrases, so nothing written before this point may be left to
    // match.
    QFile::remove(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
    // Must come before SetLimits below. TearDown restores this copy, and DefaultLimits reads it as
    // the limits the application runs with.
    m_Saved = CRF_Network::GetLimits();
    RF_NetworkLimits limits;
    // The limits differ widely on purpose: 400 ms, 700 ms for uploads and 1500 ms overall where a
    // test sets it. The elapsed time then tells which of them ended a wait. Fields not set here,
    // such as sliceMs, keep their defaults.
    limits.stallMs = 400;
    limits.uploadStallMs = 700;
    CRF_Network::SetLimits(limits);
  }
  void TearDown() override {
    // Runs after a failed assertion as well, so short limits do not leak into the next test.
    CRF_Network::SetLimits(m_Saved);
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // The log as it stands now, read anew on every call. Without a log file the result is empty, so
  // a check for a missing line passes and a check for a present one fails.
  QByteArray LogText() const {
    QFile file(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  // Every answer the stand-in gives in the table below.
  bool StartServer() {
    QJsonObject routes;
    routes["/ok"] = Answer({{"body", "payload"}});
    routes["/missing"] = Answer({{"status", 404}, {"body", "not here"}});
    routes["/broken"] = Answer({{"status", 500}, {"body", "oops"}});
    // Announces 20 bytes for a body of 10 and breaks off after 5. The status is 200, so only the
    // incomplete body can make the call fail.
    routes["/short"] = Answer({{"body", "0123456789"}, {"content_length", 20}, {"close_after", 5}});
    // Goes silent after 3 bytes, while /hang below is silent from the start. Together they show
    // that an answer already begun is given up as well. The 25 s are far beyond every limit used
    // with these routes, apart from the 60 s ones.
    routes["/stall"] = Answer({{"body", "0123456789"}, {"stall_after", 3}, {"stall", 25}});
    routes["/hang"] = Answer({{"hang", 25}});
    return m_Server.Start(QJsonObject{{"routes", routes}});
  }

  QString m_Folder;
  CRF_App* m_pApp = nullptr;
  RF_NetworkLimits m_Saved;
  nettest::StandIn m_Server;
  CRF_Reader m_Reader;
};

TEST_F(NetworkBlockingTest, DefaultLimits) {
  // The application's limits: 5 s without progress, 10 s for uploads,
  // worker threads look every 100 ms.
  RF_NetworkLimits defaults;
  // A fresh structure and the limits found before SetUp are checked apart: the first catches a
  // changed default, the second limits that were set elsewhere or not restored by an earlier test.
  EXPECT_EQ(5000, defaults.stallMs);
  EXPECT_EQ(10000, defaults.uploadStallMs);
  EXPECT_EQ(100, defaults.sliceMs);
  EXPECT_EQ(5000, m_Saved.stallMs);
  EXPECT_EQ(10000, m_Saved.uploadStallMs);
}

// GetServerFileData on the GUI thread (overall limit) and on a worker
// thread (no-progress limit): only a whole 200 answer fills the output. A
// prompt answer ends without a time-out; a silent server is given up by
// its limit, within twice the time a reference sleep of that limit takes
// (a loaded machine delays both), long before the server's 25 s.
TEST_F(NetworkBlockingTest, OutcomesWithAndWithoutThread) {
  ASSERT_TRUE(StartServer());
  // The overall limit of a call without a thread. It is well above the 400 ms no-progress limit,
  // so the two cannot be confused by their duration.
  m_pApp->m_nNetworkTimeout = 1500;
  struct Case {
    const char* path;
    bool ok;
    bool timesOut;
  } cases[] = {
      {"/ok", true, false},      {"/missing", false, false}, {"/broken", false, false},
      {"/short", false, false},  {"/stall", false, true},    {"/hang", false, true},
      {"refused", false, false},
  };
  // Nothing listens on this port, so the connection fails at once. That is a failure but must not
  // be logged as a time-out.
  QString refused = QStringLiteral("http://127.0.0.1:%1/ok").arg(nettest::ClosedPort());
  for (const Case& c : cases) {
    QString url =
        strcmp(c.path, "refused") == 0 ? refused : m_Server.Url(QString::fromLatin1(c.path));
    // Lives outside the inner loop because the worker's lambda holds it by reference and uses the
    // pointer from c_str().
    vx_wstring wurl = RF_QString2VXWS(url);
    for (bool onThread : {false, true}) {
      SCOPED_TRACE(std::string(c.path) + (onThread ? " on a worker thread" : " without thread"));
      // A recognisable text rather than an empty array: a call that clears its output on failure
      // would otherwise go unnoticed.
      QByteArray data("untouched");
      // Neither of the expected results 0 and 1, so a worker that never made the call cannot pass.
      int result = -1;
      // Emptied for every run, since the time-out line is looked up by text. Without this the line
      // left by /hang would make the refused case, which expects none, fail.
      QFile::remove(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
      // The limit that ends a silent server here: no progress on a thread,
      // the overall one without.
      vxtest::reference_sleep reference(onThread ? 400 : 1500);
      QElapsedTimer timer;
      timer.start();
      if (onThread) {
        QThread* worker = QThread::create([&] {
          // currentThread() is evaluated inside the lambda and so names the worker. Passing a
          // thread is what selects the no-progress limit.
          result = CRF_Network::GetServerFileData(QThread::currentThread(), nullptr, wurl.c_str(),
                                                  data, false);
        });
        // The main thread waits in steps of 10 ms and handles its events in between, so it stays
        // responsive while the worker is blocked in the call.
        worker->start();
        while (!worker->wait(10)) nettest::Pump(1);
        // Allowed only because wait() has returned true: a QThread must not be destroyed while it
        // runs.
        delete worker;
      } else {
        result = CRF_Network::GetServerFileData(nullptr, nullptr, wurl.c_str(), data, false);
      }
      // Taken before the log is read, so that file access does not count towards the limit.
      const qint64 elapsed = timer.elapsed();
      EXPECT_EQ(c.ok ? 1 : 0, result);
      EXPECT_EQ(c.ok ? QByteArray("payload") : QByteArray("untouched"), data);
      // Tells a time-out from other failures, which also return 0: /missing and /short must leave
      // no such line, /stall and /hang must.
      EXPECT_EQ(c.timesOut, LogText().contains("Network Timeout")) << LogText().constData();
      if (c.timesOut) {
        // If the reference sleep of 400 ms took 500 ms on a busy machine, the call may take up to
        // 1000 ms.
        EXPECT_TRUE(reference.Allows(elapsed, 2)) << elapsed << " ms";
      }
    }
  }
  // A stall ends by the no-progress limit on a thread (0.4 s here) and by
  // the overall limit without one (1.5 s here).
  QByteArray data;
  // The same route once more without a thread, now with a lower bound and the exact log line. The
  // loop above checks only that the wait was not too long.
  vx_wstring stall = RF_QString2VXWS(m_Server.Url(QStringLiteral("/stall")));
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(0, CRF_Network::GetServerFileData(nullptr, nullptr, stall.c_str(), data, false));
  // 100 ms below the limit, so a timer that fires slightly early does not fail the test, yet far
  // above the 400 ms at which the no-progress limit would have ended the wait.
  EXPECT_GE(timer.elapsed(), 1400);
  // The log was last emptied before the refused run on a worker, which must log no time-out, so
  // this line comes from the call just made.
  EXPECT_TRUE(LogText().contains("Network Timeout: overall 1500 ms"));
}

// No server is started here. Both an empty and a null URL count as no URL, and a missing reader is
// refused even with a well-formed one.
TEST_F(NetworkBlockingTest, EmptyUrlFailsAtOnce) {
  QByteArray data("untouched");
  EXPECT_EQ(0, CRF_Network::GetServerFileData(nullptr, nullptr, L"", data, false));
  EXPECT_EQ(0, CRF_Network::GetServerFileData(nullptr, nullptr, nullptr, data, false));
  EXPECT_FALSE(CRF_Network::ajax_http_request(&m_Reader, false, QString(), {}, data));
  EXPECT_FALSE(CRF_Network::ajax_http_request(nullptr, false, QStringLiteral("http://127.0.0.1/"),
                                              {}, data));
  // One check serves all four calls, as they share the same output.
  EXPECT_EQ(QByteArray("untouched"), data);
}

// Without a thread and without an overall limit a silent server is still
// given up after the no-progress limit.
TEST_F(NetworkBlockingTest, NoOverallTimeoutKeepsTheStallLimit) {
  ASSERT_TRUE(StartServer());
  QNetworkAccessManager manager;
  // The reply is made by hand so that the wait can be tested alone, without GetServerFileData and
  // the overall limit it takes from the application.
  QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(m_Server.Url(QStringLiteral("/hang")))));
  QElapsedTimer timer;
  timer.start();
  vxtest::reference_sleep reference(400);
  CRF_Network::WaitForReplyFinished(nullptr, reply, false, 100, true);
  EXPECT_GE(timer.elapsed(), 350);
  EXPECT_TRUE(reference.Allows(timer.elapsed(), 2)) << timer.elapsed() << " ms";
  // The server is still silent at this point, so the reply can be finished only because the wait
  // ended it.
  EXPECT_TRUE(reply->isFinished());
  EXPECT_TRUE(LogText().contains("Network Timeout: no progress 400 ms"));
  // The manager is the reply's parent; deleting the reply first takes it out of the manager's
  // children, so it is not deleted twice.
  delete reply;
}

// The upload wait has its own no-progress limit (0.7 s here).
TEST_F(NetworkBlockingTest, UploadWaitUsesTheUploadStallLimit) {
  ASSERT_TRUE(StartServer());
  QByteArray data;
  // Written by the worker and read only after wait() has returned, so it needs no lock.
  int64_t elapsed = 0;
  vxtest::reference_sleep reference(700);
  QThread* worker = QThread::create([&] {
    // Created inside the worker because a network access manager and its replies may be used only
    // in the thread they belong to.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_Server.Url(QStringLiteral("/hang"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    QNetworkReply* reply = manager.post(request, "x=1");
    QElapsedTimer timer;
    timer.start();
    CRF_Network::WaitForUploadReplyFinished(QThread::currentThread(), reply, true);
    elapsed = timer.elapsed();
    delete reply;
  });
  worker->start();
  while (!worker->wait(10)) nettest::Pump(1);
  delete worker;
  // Lies between the two no-progress limits: a wait that used the 400 ms one would end too early
  // and fail here.
  EXPECT_GE(elapsed, 650);
  EXPECT_TRUE(reference.Allows(elapsed, 2)) << elapsed << " ms";
  // hideUrl: the line names no address.
  EXPECT_TRUE(LogText().contains("Network Timeout: no progress 700 ms, url=\r\n"));
}

// Shows that an interruption ends a wait long before any time limit could.
TEST_F(NetworkBlockingTest, InterruptedWaitEndsWithinASlice) {
  ASSERT_TRUE(StartServer());
  vx_wstring url = RF_QString2VXWS(m_Server.Url(QStringLiteral("/hang")));
  // Starts from the limits in force, so only stallMs changes and the slice stays at 100 ms. With
  // this and the overall limit both at 60 s, nothing but the interruption can end the call in the
  // time allowed.
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  limits.stallMs = 60000;
  CRF_Network::SetLimits(limits);
  m_pApp->m_nNetworkTimeout = 60000;
  QByteArray data("untouched");
  int result = -1;
  QThread* worker = QThread::create([&] {
    result =
        CRF_Network::GetServerFileData(QThread::currentThread(), nullptr, url.c_str(), data, false);
  });
  worker->start();
  // Gives the worker time to send the request and enter its wait. Interrupted earlier, the call
  // might end without ever having waited.
  nettest::Pump(300);
  QElapsedTimer timer;
  timer.start();
  // One slice (100 ms), and room for the thread to be scheduled: within
  // four times what a reference sleep of a slice takes.
  vxtest::reference_sleep slice(100);
  // This only sets a flag that the waiting code has to look at. It does so once per slice, so the
  // delay can be nearly a whole slice.
  worker->requestInterruption();
  while (!worker->wait(5)) nettest::Pump(1);
  EXPECT_TRUE(slice.Allows(timer.elapsed(), 4)) << timer.elapsed() << " ms";
  delete worker;
  // An interrupted call counts as a failure, with the output left alone.
  EXPECT_EQ(0, result);
  EXPECT_EQ(QByteArray("untouched"), data);
}

// The worker-thread defaults, measured: 5 s without progress for a
// request, 10 s for an upload.
TEST_F(NetworkBlockingTest, DefaultStallLimitsInRealTime) {
  // Replaces the short limits of SetUp with the defaults; TearDown still restores the saved ones.
  CRF_Network::SetLimits(RF_NetworkLimits());
  ASSERT_TRUE(StartServer());
  // Both overall limits are moved out of the way, so that the 5 s and 10 s without progress are
  // what ends the calls.
  m_pApp->m_nNetworkTimeout = 60000;
  m_pApp->m_nUploadTimeout = 60000;
  vx_wstring url = RF_QString2VXWS(m_Server.Url(QStringLiteral("/hang")));
  int64_t getMs = 0, uploadMs = 0;
  // The two waits run side by side, so the test takes about 10 s instead of 15 s.
  vxtest::reference_sleep getReference(5000), uploadReference(10000);
  QThread* get = QThread::create([&] {
    QElapsedTimer timer;
    timer.start();
    QByteArray data;
    CRF_Network::GetServerFileData(QThread::currentThread(), nullptr, url.c_str(), data, false);
    getMs = timer.elapsed();
  });
  QThread* upload = QThread::create([&] {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_Server.Url(QStringLiteral("/hang"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    QNetworkReply* reply = manager.post(request, "x");
    QElapsedTimer timer;
    timer.start();
    CRF_Network::WaitForUploadReplyFinished(QThread::currentThread(), reply, false);
    uploadMs = timer.elapsed();
    delete reply;
  });
  get->start();
  // The loop below asks for the second thread only once the first has ended. Both must have
  // finished before they are deleted and their times read.
  upload->start();
  while (!get->wait(10) || !upload->wait(10)) nettest::Pump(1);
  delete get;
  delete upload;
  // Each ends by its limit: no sooner, and within half as much again as a
  // reference sleep of the limit takes (the server would hang 25 s).
  EXPECT_GE(getMs, 4900);
  // With an exact sleep the bound is 7.5 s, below the 10 s for uploads, so a request timed by the
  // upload limit would fail. The lower bound of 9900 ms below catches the opposite mix-up.
  EXPECT_TRUE(getReference.Allows(getMs, 1.5)) << getMs << " ms";
  EXPECT_GE(uploadMs, 9900);
  EXPECT_TRUE(uploadReference.Allows(uploadMs, 1.5)) << uploadMs << " ms";
}

// Names and values with reserved and non-ASCII characters reach the server
// as sent, encoded exactly as curl --data-urlencode encodes them.
TEST_F(NetworkBlockingTest, AjaxPairsArriveAsSent) {
  VX_REQUIRE_TOOL("curl");
  QJsonObject routes;
  routes["/ajax"] = Answer({{"body", "answer"}});
  routes["/missing"] = Answer({{"status", 404}, {"body", "no"}});
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
  // A QMap iterates in key order, not in the order written here, and the expected pairs below are
  // built by the same iteration. A pair with an empty name is not sent, while an empty value is:
  // seven of the eight pairs go out.
  QMap<QString, QString> params{
      {QStringLiteral("a b"), QStringLiteral("one two")},
      {QStringLiteral("amp&"), QStringLiteral("x&y")},
      {QStringLiteral("eq="), QStringLiteral("1=2")},
      {QStringLiteral("plus+"), QStringLiteral("1+1")},
      {QStringLiteral("pct%"), QStringLiteral("100%25")},
      {QStringLiteral("名字"), QStringLiteral("值 é")},
      {QStringLiteral("empty"), QString()},
      {QString(), QStringLiteral("left out")},
  };
  QJsonArray expected;
  for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
    if (!it.key().isEmpty()) expected.append(QJsonArray{it.key(), it.value()});
  }
  // curl's encoding of each name and value, one token per file.
  QString dir = QString::fromStdString(vxtest::ScratchDir());
  QStringList curlArgs{"-s", "-o", "/dev/null"};
  int n = 0;
  for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
    if (it.key().isEmpty()) continue;
    // Name and value go to curl as separate tokens, each read from a file. On the command line an
    // "=" or "@" inside a token such as "eq=" would be taken as curl's own syntax.
    for (const QString& token : {it.key(), it.value()}) {
      QString path = dir + QStringLiteral("/token%1").arg(n++);
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(token.toUtf8());
      file.close();
      curlArgs << "--data-urlencode"
               << "@" + path;
    }
  }
  curlArgs << m_Server.Url(QStringLiteral("/ajax"));
  ASSERT_TRUE(nettest::Run(QStringLiteral("curl"), curlArgs));
  // The recorded body is base64, which keeps its exact bytes. Splitting at "&" is unambiguous
  // because an "&" inside a token has been encoded as %26.
  QList<QByteArray> tokens =
      QByteArray::fromBase64(m_Server.Requests().last()["body_b64"].toString().toLatin1())
          .split('&');
  // Seven pairs give 14 tokens. The empty value counts too, as split() keeps empty parts; without
  // it the pairing below would slip by one.
  ASSERT_EQ(2 * expected.size(), tokens.size());
  QByteArray curlForm;
  // Joins the tokens again in twos, so "amp%26" and "x%26y" become "amp%26=x%26y", with "&" before
  // every pair but the first.
  for (int i = 0; i < tokens.size(); i += 2)
    curlForm += (i ? "&" : "") + tokens[i] + "=" + tokens[i + 1];

  QByteArray reply;
  ASSERT_TRUE(CRF_Network::ajax_http_request(&m_Reader, true, m_Server.Url(QStringLiteral("/ajax")),
                                             params, reply));
  EXPECT_EQ(QByteArray("answer"), reply);
  QJsonObject post = m_Server.Requests().last();
  EXPECT_EQ("POST", post["method"].toString());
  EXPECT_EQ("application/x-www-form-urlencoded",
            post["headers"].toObject()["content-type"].toString());
  // Compares the decoded pairs, and the next check the raw bytes. The first shows that the meaning
  // survives, the second that the encoding is curl's.
  EXPECT_EQ(expected, post["form_pairs"].toArray());
  EXPECT_EQ(curlForm, QByteArray::fromBase64(post["body_b64"].toString().toLatin1()));

  reply.clear();
  // The URL already has a query, so the pairs must follow it after an "&" and not start a second
  // query with "?".
  ASSERT_TRUE(CRF_Network::ajax_http_request(
      &m_Reader, false, m_Server.Url(QStringLiteral("/ajax?fixed=1")), params, reply));
  QJsonObject get = m_Server.Requests().last();
  EXPECT_EQ("GET", get["method"].toString());
  // Appended, not braced: QJsonArray{QJsonArray{...}} nests under GCC but
  // copies under clang.
  QJsonArray withFixed;
  withFixed.append(QJsonArray{"fixed", "1"});
  for (const QJsonValue& pair : expected) withFixed.append(pair);
  EXPECT_EQ(withFixed, get["query_pairs"].toArray());
  EXPECT_EQ("fixed=1&" + curlForm, get["query"].toString().toLatin1());

  // No pairs: the URL alone.
  ASSERT_TRUE(CRF_Network::ajax_http_request(&m_Reader, false,
                                             m_Server.Url(QStringLiteral("/ajax")), {}, reply));
  EXPECT_EQ(QString(), m_Server.Requests().last()["query"].toString());

  // Another status: false, the output untouched.
  QByteArray untouched("untouched");
  // The 404 answer has a body of its own, "no", which must not reach the output.
  EXPECT_FALSE(CRF_Network::ajax_http_request(
      &m_Reader, true, m_Server.Url(QStringLiteral("/missing")), params, untouched));
  EXPECT_EQ(QByteArray("untouched"), untouched);
  EXPECT_TRUE(LogText().contains("ajax_http_request: End, status_code=404"));
}

TEST_F(NetworkBlockingTest, ServerJsonCalls) {
  QJsonObject routes;
  routes["/time"] = Answer(
      {{"json", QJsonObject{{"status", "success"}, {"date_time", "D:20260102030405+08'00'"}}}});
  routes["/time-slow"] = Answer(
      {{"delay", 1.2},
       {"json", QJsonObject{{"status", "success"}, {"date_time", "D:20260102030405+08'00'"}}}});
  // The date is valid, so only the status can be the reason to refuse the answer. In /time-junk it
  // is the other way round.
  routes["/time-error"] =
      Answer({{"json", QJsonObject{{"status", "error"}, {"date_time", "D:20260102030405Z"}}}});
  routes["/time-junk"] =
      Answer({{"json", QJsonObject{{"status", "success"}, {"date_time", "soon"}}}});
  routes["/text"] = Answer({{"body", "not json"}});
  // The bare 3 is not an object and is dropped. The entry without a name stays, which leaves two
  // classes.
  routes["/classes"] = Answer(
      {{"json", QJsonObject{{"status", "success"},
                            {"form_class_list", QJsonArray{QJsonObject{{"id", 1}, {"name", "AE"}},
                                                           3, QJsonObject{{"id", 2}}}}}}});
  // Has both lists: mark_list is used and qrr_list ignored. The entry with an empty field is left
  // out.
  routes["/marks"] =
      Answer({{"json", QJsonObject{{"status", "success"},
                                   {"mark_list", QJsonArray{QJsonObject{{"field", "age"}},
                                                            QJsonObject{{"field", ""}},
                                                            QJsonObject{{"field", "sex"}}}},
                                   {"qrr_list", QJsonArray{QJsonObject{{"name", "ignored"}}}}}}});
  // Without a mark_list the names come from qrr_list, and an entry that has no name is left out.
  routes["/qrr"] =
      Answer({{"json", QJsonObject{{"status", "success"},
                                   {"qrr_list", QJsonArray{QJsonObject{{"name", "q1"}},
                                                           QJsonObject{{"other", 1}}}}}}});
  routes["/marks-error"] =
      Answer({{"json", QJsonObject{{"status", "fail"},
                                   {"mark_list", QJsonArray{QJsonObject{{"field", "age"}}}}}}});
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
  // Returns a temporary string; the pointer from c_str() is valid until the end of the full
  // expression, which covers the call it is passed to.
  auto url = [&](const char* path) {
    return RF_QString2VXWS(m_Server.Url(QString::fromLatin1(path)));
  };

  pdf_datetime time(2000, 1, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(1, CRF_Network::GetServerTime(&m_Reader, url("/time").c_str(), time));
  // The local time and the +08'00' offset are both taken over. A prompt answer takes less than a
  // second and adds nothing.
  EXPECT_EQ(pdf_datetime(2026, 1, 2, 3, 4, 5, 8, 0), time);
  // The seconds the request took are added.
  EXPECT_EQ(1, CRF_Network::GetServerTime(&m_Reader, url("/time-slow").c_str(), time));
  // The answer says second 5 and is delayed by 1.2 s, so the result must be at least 6. Up to 7 is
  // accepted for a slower request.
  EXPECT_GE(time, pdf_datetime(2026, 1, 2, 3, 4, 6, 8, 0));
  EXPECT_LE(time, pdf_datetime(2026, 1, 2, 3, 4, 7, 8, 0));
  // /missing has no route in this test. Each path starts with a fresh time, so a change by one
  // cannot hide behind another.
  for (const char* path : {"/time-error", "/time-junk", "/text", "/missing"}) {
    SCOPED_TRACE(path);
    pdf_datetime kept(2000, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(0, CRF_Network::GetServerTime(&m_Reader, url(path).c_str(), kept));
    EXPECT_EQ(pdf_datetime(2000, 1, 1, 0, 0, 0, 0, 0), kept);
  }
  EXPECT_EQ(0, CRF_Network::GetServerTime(nullptr, url("/time").c_str(), time));
  EXPECT_TRUE(LogText().contains("GetServerTime: Start..."));

  QList<QMap<QString, QVariant>> classes =
      CRF_Network::GetFormClassList(&m_Reader, url("/classes").c_str());
  ASSERT_EQ(2, classes.size());
  EXPECT_EQ(QStringLiteral("AE"), classes[0].value(QStringLiteral("name")).toString());
  EXPECT_EQ(2, classes[1].value(QStringLiteral("id")).toInt());
  EXPECT_TRUE(CRF_Network::GetFormClassList(&m_Reader, url("/text").c_str()).isEmpty());
  // This answer is JSON with status success but has no form_class_list, which gives an empty list.
  EXPECT_TRUE(CRF_Network::GetFormClassList(&m_Reader, url("/marks").c_str()).isEmpty());
  EXPECT_TRUE(CRF_Network::GetFormClassList(nullptr, url("/classes").c_str()).isEmpty());

  // Compared as sets, so the order of the marks does not matter.
  EXPECT_EQ(QSet<QString>({"age", "sex"}),
            CRF_Network::GetMarkList(&m_Reader, url("/marks").c_str()));
  EXPECT_EQ(QSet<QString>({"q1"}), CRF_Network::GetMarkList(&m_Reader, url("/qrr").c_str()));
  EXPECT_TRUE(CRF_Network::GetMarkList(&m_Reader, url("/marks-error").c_str()).isEmpty());
  EXPECT_TRUE(CRF_Network::GetMarkList(&m_Reader, L"").isEmpty());
}

// Queries (tokens), user information and error texts that repeat the URL
// never reach the log.
TEST_F(NetworkBlockingTest, LogShowsNoQuery) {
  ASSERT_TRUE(StartServer());
  // The token and the password both contain "secret", so a single search of the log covers the
  // two.
  QUrl url(m_Server.Url(QStringLiteral("/missing?token=secret-token&x=1")));
  url.setUserName(QStringLiteral("user"));
  url.setPassword(QStringLiteral("secret-password"));
  QByteArray data;
  vx_wstring wurl = RF_QString2VXWS(url.toString());
  EXPECT_EQ(0, CRF_Network::GetServerFileData(nullptr, nullptr, wurl.c_str(), data, false));
  QByteArray log = LogText();
  // 203 is Qt's ContentNotFoundError, its code for a 404. The path may still be logged, as the
  // next check shows.
  EXPECT_TRUE(log.contains("Network Error: code=203"));
  EXPECT_TRUE(log.contains("/missing"));
  EXPECT_FALSE(log.contains("secret"));
  EXPECT_FALSE(log.contains("x=1"));
}

}  // namespace

namespace {

// Redirects are followed only when asked.
TEST_F(NetworkBlockingTest, RedirectsOnlyWhenAsked) {
  ASSERT_TRUE(StartServer());
  // A second server that only redirects; the target is /ok on m_Server, given as an absolute
  // address with another port.
  nettest::StandIn redirecting;
  QJsonObject routes{
      {"/moved",
       Answer({{"status", 302},
               {"headers", QJsonObject{{"Location", m_Server.Url(QStringLiteral("/ok"))}}}})}};
  ASSERT_TRUE(redirecting.Start(QJsonObject{{"routes", routes}}));
  vx_wstring url = RF_QString2VXWS(redirecting.Url(QStringLiteral("/moved")));
  QByteArray data("untouched");
  // Not followed, the 302 is itself the answer, and anything but 200 is a failure. This call comes
  // first, while the output still holds its mark.
  EXPECT_EQ(0, CRF_Network::GetServerFileData(nullptr, nullptr, url.c_str(), data, false));
  EXPECT_EQ(QByteArray("untouched"), data);
  EXPECT_EQ(1, CRF_Network::GetServerFileData(nullptr, nullptr, url.c_str(), data, true));
  EXPECT_EQ(QByteArray("payload"), data);
}

// A body larger than the cap is refused as it arrives.
TEST_F(NetworkBlockingTest, BodiesAreCapped) {
  QJsonObject routes{{"/big", Answer({{"body", QString(4096, QLatin1Char('x'))}})},
                     {"/small", Answer({{"body", QString(64, QLatin1Char('y'))}})}};
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
  // Changes only the cap and keeps the short time limits of SetUp. The 4096 bytes of /big exceed
  // it and the 64 of /small do not.
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  limits.maxMemoryBody = 1024;
  CRF_Network::SetLimits(limits);
  QByteArray data("untouched");
  vx_wstring big = RF_QString2VXWS(m_Server.Url(QStringLiteral("/big")));
  vx_wstring small = RF_QString2VXWS(m_Server.Url(QStringLiteral("/small")));
  EXPECT_EQ(0, CRF_Network::GetServerFileData(nullptr, nullptr, big.c_str(), data, false));
  EXPECT_EQ(QByteArray("untouched"), data);
  EXPECT_TRUE(LogText().contains("body larger than 1024 bytes"));
  // Also shows that a refused body does not disturb the next request.
  EXPECT_EQ(1, CRF_Network::GetServerFileData(nullptr, nullptr, small.c_str(), data, false));
  EXPECT_EQ(64, data.size());
}

}  // namespace

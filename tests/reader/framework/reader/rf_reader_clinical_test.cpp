// Clinical data handed to form scripts: what reaches the script (checked
// with jq), the variable set, SAS paths through the document's runtime,
// calls from worker threads, and the server time against the stand-in.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "../document/docmodel_fixture.h"
#include "../network/zaz_stand_in.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "test_support.h"

namespace {

// Records every script call with the thread it ran on; its clock can be
// turned.
class script_reader : public CRF_Reader {
 public:
  // Nothing is run: the text and the calling thread are stored at the same index of the two lists,
  // and a null string is returned.
  QString ExecPDFScript(const QString& script) override {
    scripts.append(script);
    threads.append(QThread::currentThread());
    return QString();
  }
  // Replaces the real clock, so a test can let seconds pass without waiting.
  qint64 CurrentEpochSeconds() const override { return clock; }
  QStringList scripts;
  QList<QThread*> threads;
  qint64 clock = 1000000;
};

// `jq -c -S .` of a text; empty when jq refuses it. A missing jq fails.
QByteArray Jq(const QByteArray& text) {
  QProcess jq;
  // Sorted keys and compact output make two texts equal when they differ only in key order or
  // spacing.
  jq.start(QStringLiteral("jq"), {QStringLiteral("-c"), QStringLiteral("-S"), QStringLiteral(".")});
  EXPECT_TRUE(jq.waitForStarted()) << "jq is needed";
  jq.write(text);
  // jq reads its input to the end, so without closing the channel it would go on waiting and
  // waitForFinished would run into its timeout.
  jq.closeWriteChannel();
  jq.waitForFinished();
  // Two refused texts would compare equal as empty arrays, so a caller has to check that its
  // expected side is not empty.
  return jq.exitCode() == 0 ? jq.readAllStandardOutput().trimmed() : QByteArray();
}

// The argument between the call's "(" and its final ")".
QString Argument(const QString& script, const QString& prefix) {
  EXPECT_TRUE(script.startsWith(prefix)) << script.toStdString();
  EXPECT_TRUE(script.endsWith(QLatin1Char(')'))) << script.toStdString();
  // For "RIZIVA.__setSASData({})" the prefix has 20 of the 23 characters, so mid(20, 23 - 20 - 1)
  // returns the two characters "{}".
  return script.mid(prefix.size(), script.size() - prefix.size() - 1);
}

// Runs each test with an application in the scratch folder, and with its log file removed so that
// LogText() shows just what this test wrote.
class ReaderClinical : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    QFile::remove(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
  }
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // If the file cannot be opened the result is empty, so a check that expects a log line fails
  // instead of passing by chance.
  QByteArray LogText() const {
    QFile file(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  QString m_Folder;
  CRF_App* m_pApp = nullptr;
};

// A text that is one valid JSON value has to arrive with the same meaning; anything else is
// replaced by an empty value of the right shape, "[]" for subjects and "{}" for the other two.
// Pasted in as it stands, the row with alert(1) would end the call early and run a second
// statement.
TEST_F(ReaderClinical, ScriptsReceiveTheValueRewrittenNeverRawText) {
  struct {
    // Chooses the setter, the expected call prefix and the getter for the row.
    int kind;  // 0 global, 1 subject, 2 SAS
    const char* json;
    const char* fallback;  // null: the value itself must arrive
  } cases[] = {
      {0, R"({"a":1,"b":2.5,"c":"x","d":true,"e":null,"f":[1,2],"g":{"h":"i"}})", nullptr},
      {0, R"([1, "two", {"three": 3}])", nullptr},
      {0, R"({"name":"Zo\u00eb \u2028 </script>","n":12345678901234567890,"neg":-7})", nullptr},
      {1, R"([{"subject":"S-001","visits":[1,2,3]}])", nullptr},
      {2, R"({"AE/AETERM":{"value":"Headache"},"x":0.1})", nullptr},
      {2, R"("just a string")", nullptr},
      {0, R"({}); alert(1); ({)", "{}"},
      {0, R"({"a":1}) ; evil(1)", "{}"},
      {1, "not json at all", "[]"},
      {2, R"({"unterminated": )", "{}"},
  };
  const char* prefixes[] = {"RIZIVA.__setGlobalData(", "RIZIVA.__setSubjectList(",
                            "RIZIVA.__setSASData("};
  for (const auto& c : cases) {
    // A new reader for each row, so exactly one script is expected and index 0 is the one under
    // test.
    script_reader reader;
    QString json = QString::fromUtf8(c.json);
    if (c.kind == 0) reader.SetGlobalDataJson(json);
    if (c.kind == 1) reader.SetSubjectDataJson(json);
    if (c.kind == 2) reader.SetSASDataJson(json);
    ASSERT_EQ(1, reader.scripts.size()) << c.json;
    QString argument = Argument(reader.scripts[0], QString::fromLatin1(prefixes[c.kind]));
    if (c.fallback) {
      EXPECT_EQ(QString::fromLatin1(c.fallback), argument) << c.json;
    } else {
      QByteArray expected = Jq(QByteArray(c.json));
      // Makes sure jq itself accepts the row; otherwise the next line could compare two empty
      // results.
      ASSERT_FALSE(expected.isEmpty()) << c.json;
      EXPECT_EQ(expected, Jq(argument.toUtf8())) << c.json;
      // Nothing but the value: the argument alone is one JSON text.
      EXPECT_FALSE(argument.contains(QLatin1Char('\n')));
    }
    // The text is kept as the page gave it.
    QString stored = c.kind == 0   ? reader.GetGlobalDataJson()
                     : c.kind == 1 ? reader.GetSubjectDataJson()
                                   : reader.GetSASDataJson();
    // This holds for refused rows too: only the script gets the replacement, while the getter
    // still returns the refused text.
    EXPECT_EQ(json, stored);
  }
  // Refusals are logged without the data.
  QByteArray log = LogText();
  // The log names the call that was refused, which is enough to find the cause without the
  // content.
  EXPECT_TRUE(log.contains("Refused data for RIZIVA.__setGlobalData(")) << log.toStdString();
  EXPECT_FALSE(log.contains("alert")) << log.toStdString();
  EXPECT_FALSE(log.contains("not json at all")) << log.toStdString();
}

// Eleven calls are expected: three from the first refresh, one from the setter, three from the
// clears, one from the second setter and three from the last refresh. A refresh passes no argument
// for data that is not set, while a clear passes an explicit empty value.
TEST_F(ReaderClinical, ClearAndRefreshCalls) {
  script_reader reader;
  reader.RefreshDataForJavascript();
  // The blank after the colon is missing in the expected call, because the value is written anew
  // in compact form.
  reader.SetGlobalDataJson(QStringLiteral(R"({"a": 1})"));
  reader.ClearGlobalData();
  reader.ClearSubjectData();
  reader.ClearSASData();
  // After a clear the stored text is empty, although the script was given "{}". That is why the
  // last refresh calls __setGlobalData() without an argument.
  EXPECT_EQ(QString(), reader.GetGlobalDataJson());
  reader.SetSubjectDataJson(QStringLiteral("[1]"));
  reader.RefreshDataForJavascript();
  EXPECT_EQ(
      QStringList({"RIZIVA.__setGlobalData()", "RIZIVA.__setSubjectList()", "RIZIVA.__setSASData()",
                   "RIZIVA.__setGlobalData({\"a\":1})", "RIZIVA.__setGlobalData({})",
                   "RIZIVA.__setSubjectList([])", "RIZIVA.__setSASData({})",
                   "RIZIVA.__setSubjectList([1])", "RIZIVA.__setGlobalData()",
                   "RIZIVA.__setSubjectList([1])", "RIZIVA.__setSASData()"}),
      reader.scripts);
}

// Only plain values of a top-level object become variables: arrays and objects inside it are left
// out and null becomes an empty text. Fractions keep six significant digits, so 3.14159265 gives
// "3.14159" and 1234567.0 gives "1.23457e+06", while whole numbers keep all theirs. An empty key
// is skipped, the last of two equal keys wins, and a comment in the text is accepted.
TEST_F(ReaderClinical, VariableTable) {
  struct {
    const char* json;
    QMap<QString, QString> vars;
  } cases[] = {
      {R"({"a":1,"b":2.5,"c":"x","d":true,"e":null,"f":[1],"g":{"h":1}})",
       {{"a", "1"}, {"b", "2.5"}, {"c", "x"}, {"d", "true"}, {"e", ""}}},
      {R"({"pi":3.14159265,"big":1234567.0,"neg":-42,"u":18446744073709551615})",
       {{"pi", "3.14159"}, {"big", "1.23457e+06"}, {"neg", "-42"}, {"u", "18446744073709551615"}}},
      {R"({"":"skipped","k":"v","k":"w"})", {{"k", "w"}}},
      {R"({"n": /* kept */ "yes"})", {{"n", "yes"}}},
      {R"([1,2])", {}},
      {"nonsense", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    script_reader reader;
    // Fills the set first, so that every row also shows the old variables are dropped, even when
    // the new text is empty or not JSON.
    reader.SetGlobalDataJson(QStringLiteral(R"({"stale": 1})"));
    reader.SetGlobalDataJson(QString::fromUtf8(c.json));
    EXPECT_EQ(c.vars, reader.GetVarSet()) << c.json;
  }
  script_reader reader;
  vx_wstring value(L"unchanged");
  // FindVarValue reports an unknown name without adding it.
  EXPECT_FALSE(reader.FindVarValue(L"file_VISITNUM", value));
  // GetGlobalVar returns an empty text for an unknown name but also adds the name to the set, so
  // the same search succeeds on the next line with an empty value.
  EXPECT_EQ(QString(), reader.GetGlobalVar(QStringLiteral("file_VISITNUM")));
  EXPECT_TRUE(reader.FindVarValue(L"file_VISITNUM", value));
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_EQ(QString(), reader.GetGlobalVar(QString()));
  // Looking up plain names must not cause any script call.
  EXPECT_TRUE(reader.scripts.isEmpty());
  // A path with no current document finds nothing and runs nothing.
  EXPECT_FALSE(reader.FindVarValue(L"AE/AETERM", value));
}

// A runtime whose contexts answer SAS paths and note whether the
// document's script lock was held by the asking thread.
struct sas_log {
  QStringList names;
  int lockedWhileAsked = 0;
  // Points to the document's mutex. It has to be set before the first path is looked up, because
  // the context uses it without a check.
  QRecursiveMutex* lock = nullptr;
};
class sas_context : public IRF_JSContext {
 public:
  explicit sas_context(sas_log* log) : m_pLog(log) {}
  bool FindVarValueInSAS(const vx_wstring& name, vx_wstring& value) override {
    m_pLog->names.append(RF_VXWS2QString(name.c_str()));
    std::atomic<bool> free{false};
    // The attempt has to come from another thread: the mutex is recursive, so the thread that
    // already holds it would get it again and the test would learn nothing.
    std::thread other([&] {
      if (m_pLog->lock->tryLock()) {
        free = true;
        // Given back at once, so the probe does not keep the document locked.
        m_pLog->lock->unlock();
      }
    });
    // Joined before "free" is read and before the locals that the thread uses by reference go
    // away.
    other.join();
    if (!free) m_pLog->lockedWhileAsked++;
    value = vx_wstring(L"Headache");
    return true;
  }
  ~sas_context() override {}

 private:
  sas_log* m_pLog;
};
class sas_runtime : public IRF_JSRuntime {
 public:
  explicit sas_runtime(sas_log* log) : m_pLog(log) {}
  IRF_JSContext* NewContext() override { return new sas_context(m_pLog); }
  void ReleaseContext(IRF_JSContext* context) override {
    // Contexts are made with new in NewContext, so this runtime deletes them, through the concrete
    // type.
    delete static_cast<sas_context*>(context);
  }

 private:
  sas_log* m_pLog;
};
class sas_factory : public IRF_JSRuntimeFactory {
 public:
  explicit sas_factory(sas_log* log) : m_pLog(log) {}
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override { return new sas_runtime(m_pLog); }
  void DeleteJSRuntime(IRF_JSRuntime* runtime) override { delete runtime; }
  // The factory deletes itself, so it must be created with new and not be a local variable.
  void Release() override { delete this; }

 private:
  sas_log* m_pLog;
};

TEST_F(ReaderClinical, PathNamesGoToTheRuntimeUnderTheScriptLock) {
  sas_log log;
  // Installed before the document is opened, so that the document's runtime can come from this
  // factory.
  m_pApp->SetJSRuntimeFactory(new sas_factory(&log));
  std::string path = docfix::WriteDoc("clinical_sas.pdf", {""}, {});
  pdfopen::context_scope ctx;
  script_reader reader;
  CRF_Document* doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(doc, nullptr);
  // The mutex exists only once the document is open, and the first lookup comes after this line.
  log.lock = &doc->m_ScriptMutex;
  // A path is answered by the current document; without one it finds nothing, as VariableTable
  // shows.
  reader.SetCurrentDocumentIndex(0);
  vx_wstring value;
  EXPECT_TRUE(reader.FindVarValue(L"AE/AETERM", value));
  EXPECT_EQ(vx_wstring(L"Headache"), value);
  EXPECT_FALSE(reader.FindVarValue(L"plain_name", value));  // no "/": no script
  // Only the name with a slash has reached the runtime; the plain one was looked up in the
  // variables.
  EXPECT_EQ(QStringList({"AE/AETERM"}), log.names);
  EXPECT_EQ(1, log.lockedWhileAsked);

  // From a worker thread the question is asked on the GUI thread.
  bool found = false;
  // found and value are written by the worker and read here only after wait() has returned.
  QThread* worker = QThread::create([&] { found = reader.FindVarValue(L"DM/SEX", value); });
  // The GUI thread has to keep handling events while the worker runs. If it only waited, the
  // question passed to it would not be answered and the worker could not finish.
  worker->start();
  while (!worker->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker->wait();
  delete worker;
  EXPECT_TRUE(found);
  EXPECT_EQ(QStringList({"AE/AETERM", "DM/SEX"}), log.names);
  EXPECT_EQ(2, log.lockedWhileAsked);
  CRF_Document::CloseDocument(&reader, doc);
  // The factory holds a pointer to the local log, so it is taken off the application before the
  // log goes out of scope.
  m_pApp->SetJSRuntimeFactory(nullptr);
}

TEST_F(ReaderClinical, WorkerSettersQueueTheirScriptsToTheGuiThread) {
  script_reader reader;
  QThread* worker = QThread::create([&] {
    reader.SetGlobalDataJson(QStringLiteral(R"({"visit": 3})"));
    reader.SetSASDataJson(QStringLiteral(R"({"s": 1})"));
    // A reader of the set while the worker writes takes the lock.
    for (int i = 0; i < 200; ++i) reader.SetGlobalDataJson(QStringLiteral(R"({"visit": 4})"));
  });
  worker->start();
  // Reads on the GUI thread while the worker replaces the set. The seven names v0 to v6 are not in
  // the data, and GetGlobalVar adds unknown names, so both threads change the set and the lock is
  // needed on both sides.
  for (int i = 0; i < 200; ++i) reader.GetGlobalVar(QStringLiteral("v") + QString::number(i % 7));
  worker->wait();
  delete worker;
  // The variables change at once on the worker, before any script has run: the last value written,
  // 4, is already there.
  EXPECT_EQ(QStringLiteral("4"), reader.GetVarSet().value(QStringLiteral("visit")));
  EXPECT_TRUE(reader.scripts.isEmpty());  // nothing ran on the worker
  // wait() does not handle events, so the queued scripts run only here, in one pass.
  QCoreApplication::processEvents();
  // One global call, one SAS call and 200 repeats make 202: queued calls are neither merged nor
  // dropped, and the first two keep their order.
  ASSERT_EQ(202, reader.scripts.size());
  EXPECT_EQ(QStringLiteral("RIZIVA.__setGlobalData({\"visit\":3})"), reader.scripts[0]);
  EXPECT_EQ(QStringLiteral("RIZIVA.__setSASData({\"s\":1})"), reader.scripts[1]);
  for (QThread* thread : reader.threads) EXPECT_EQ(QCoreApplication::instance()->thread(), thread);
}

TEST_F(ReaderClinical, CallbacksOnlyWhenInstalled) {
  script_reader reader;
  // Without an installed function the call does nothing, and ExecScript below reports false.
  reader.ExecFireFunc(QStringLiteral("nobody"), {});
  EXPECT_FALSE(reader.ExecScript(QStringLiteral("x"), {}));
  reader.TriggerFullScreenFunc();
  QStringList fired;
  reader.SetFireFunc(
      [](void* context, const QString& event, const QStringList& args) {
        // The context pointer comes back unchanged with each event; here it is the list that
        // collects them.
        static_cast<QStringList*>(context)->append(event + ":" + args.join(','));
      },
      &fired);
  reader.ExecFireFunc(QStringLiteral("isModifiedChanged"), {QStringLiteral("1")});
  // A null function uninstalls the callback even though a context is given, so "dropped" must not
  // appear in the list.
  reader.SetFireFunc(nullptr, &fired);
  reader.ExecFireFunc(QStringLiteral("dropped"), {});
  EXPECT_EQ(QStringList({"isModifiedChanged:1"}), fired);
  reader.SetExecScriptFunc([](void*, QString script, const QStringList&) { return script == "ok"; },
                           nullptr);
  // The installed function's own result is passed back to the caller.
  EXPECT_TRUE(reader.ExecScript(QStringLiteral("ok"), {}));
}

TEST_F(ReaderClinical, ServerTimeFetchedOnceThenCarriedOn) {
  nettest::StandIn server;
  QJsonObject routes;
  routes["/time"] = QJsonObject{
      {"json", QJsonObject{{"status", "success"}, {"date_time", "D:20260102030405+08'00'"}}}};
  routes["/time2"] = routes["/time"];
  ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}));
  script_reader reader;
  // A date that cannot be mistaken for an answer: a failed call must return 0 and leave the
  // argument as it was.
  pdf_datetime kept(2000, 1, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(0, reader.GetServerDateTime(kept));  // no URL yet
  EXPECT_EQ(pdf_datetime(2000, 1, 1, 0, 0, 0, 0, 0), kept);
  reader.SetTimeURL(RF_QString2VXWS(server.Url(QStringLiteral("/time"))));
  pdf_datetime first, second;
  ASSERT_EQ(1, reader.GetServerDateTime(first));
  // The second answer is worked out from the first and the reader's clock: ten seconds later on
  // the clock, ten seconds later in the result, and still one request.
  reader.clock += 10;
  ASSERT_EQ(1, reader.GetServerDateTime(second));
  pdf_datetime expected = first;
  expected.AddSeconds(10);
  EXPECT_EQ(expected, second);
  // The date text of the route means 2026-01-02 03:04:05 at an offset of +08:00; the result may
  // not lie before it.
  EXPECT_GE(first, pdf_datetime(2026, 1, 2, 3, 4, 5, 8, 0));
  EXPECT_EQ(1, server.Requests().size());
  // Reset forgets it: the next call asks again.
  reader.Reset();
  ASSERT_EQ(1, reader.GetServerDateTime(second));
  EXPECT_EQ(2, server.Requests().size());
  // The same address again keeps the time; another server is asked.
  reader.SetTimeURL(RF_QString2VXWS(server.Url(QStringLiteral("/time"))));
  ASSERT_EQ(1, reader.GetServerDateTime(second));
  EXPECT_EQ(2, server.Requests().size());
  // /time2 gives the same answer as /time, so only the number of requests, now 3, shows that the
  // server was asked again.
  reader.SetTimeURL(RF_QString2VXWS(server.Url(QStringLiteral("/time2"))));
  ASSERT_EQ(1, reader.GetServerDateTime(second));
  EXPECT_EQ(3, server.Requests().size());
}

TEST_F(ReaderClinical, FormClassListFetchedOnceUntilReset) {
  nettest::StandIn server;
  QJsonObject routes;
  routes["/classes"] =
      QJsonObject{{"json", QJsonObject{{"status", "success"},
                                       {"form_class_list", QJsonArray{QJsonObject{{"id", 1}}}}}}};
  ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}));
  script_reader reader;
  // The address is set directly in the field, before the first call for the list.
  reader.m_wsFCURL = RF_QString2VXWS(server.Url(QStringLiteral("/classes")));
  EXPECT_EQ(1, reader.GetFormClassList().size());
  // The second call has to be answered from the stored list, which leaves the count at one
  // request.
  EXPECT_EQ(1, reader.GetFormClassList().size());
  EXPECT_EQ(1, server.Requests().size());
  // Reset drops the list but keeps the address, so the next call fetches again and the count rises
  // to 2.
  reader.Reset();
  EXPECT_EQ(1, reader.GetFormClassList().size());
  EXPECT_EQ(2, server.Requests().size());
}

TEST_F(ReaderClinical, ProgressBarCentredInTheMainWidget) {
  script_reader reader;
  // Declared after the reader, so it is destroyed first and takes its child bar with it.
  QWidget main;
  main.resize(1000, 600);
  reader.SetMainWidget(&main);
  QProgressBar* bar = reader.GetProgressBar();
  ASSERT_NE(bar, nullptr);
  // The bar is created once and handed out again on later calls.
  EXPECT_EQ(bar, reader.GetProgressBar());
  EXPECT_EQ(&main, bar->parentWidget());
  // The expected size goes through the same scaling as the bar. At a scale of 1 it is 420 by 32,
  // which puts the bar at (1000 - 420) / 2 = 290 and (600 - 32) / 2 = 284.
  int w = RFSA_AdaptWidth(420), h = RFSA_AdaptHeight(32);
  EXPECT_EQ(QRect((1000 - w) / 2, (600 - h) / 2, w, h), bar->geometry());
  main.resize(500, 300);
  // The place is worked out again from the new size of the main widget: at a scale of 1 that is 40
  // and 134, with the bar's own size unchanged.
  reader.RelocateProgressBar();
  EXPECT_EQ(QRect((500 - w) / 2, (300 - h) / 2, w, h), bar->geometry());
  // The widget may go before the reader: its child bar goes with it and
  // the reader does not delete it again.
}

}  // namespace

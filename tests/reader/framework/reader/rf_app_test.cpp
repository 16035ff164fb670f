/*
 * Exercises the application object through its whole life: reference counting, folders and log,
 * settings, language, the current reader, shared services and TLS trust. Each test begins without
 * an application, makes one with Start() and either destroys it itself to look at what remains or
 * leaves that to TearDown(). Much of the state reaches beyond the object, such as the data folder
 * under XDG_DATA_HOME, the default locale and the default TLS configuration, so tests put back or
 * remove what they change. The TLS tests add real openssl servers, each with its own authority,
 * and judge only the handshake.
 */
#include "framework/reader/rf_app.h"
#include "framework/viewer/rf_pdfviewer.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/base/rf_sqlite_engine.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "test_support.h"
#include "vx/vx_xml.h"

namespace {

class RFAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = QString::fromStdString(vxtest::ScratchDir());
    // Create hands back an existing application, so one left over from an earlier test would bring
    // its own folder and settings into this one.
    ASSERT_EQ(nullptr, CRF_App::Get());
  }
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // Each call takes one more reference; a test that calls it twice needs two Destroy() calls
  // before Get() is null.
  CRF_App* Start() {
    return CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_folder);
  }
  QString m_folder;
};

TEST_F(RFAppTest, CreateCountsReferencesAndMakesFolders) {
  CRF_App* app = Start();
  ASSERT_NE(nullptr, app);
  // The second Start() gives the same object and raises the count to 2, so the first Destroy()
  // below leaves the application in place and the second ends it.
  EXPECT_EQ(app, Start());
  EXPECT_EQ(app, CRF_App::Get());
  QString home = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
  EXPECT_EQ(home + QStringLiteral("/Lumivo/log"), app->GetLogDir());
  EXPECT_EQ(home + QStringLiteral("/Lumivo/backup"), app->GetBackupDir());
  EXPECT_TRUE(QDir(app->GetLogDir()).exists());
  EXPECT_TRUE(QDir(app->GetBackupDir()).exists());
  EXPECT_EQ(QStringLiteral("VexoReader"), app->m_ProductName);
  EXPECT_EQ(15000, app->m_nNetworkTimeout);
  CRF_App::Destroy();
  EXPECT_EQ(app, CRF_App::Get());
  CRF_App::Destroy();
  EXPECT_EQ(nullptr, CRF_App::Get());
  CRF_App::Destroy();  // without an object: nothing
  // Logging stops with the application, the page viewer's too.
  RF_Log(RF_LOG_READER, "after the end");
  RF_ViewerLog("viewer after the end");
  // (No file at all is as good.)
  QFile ended(home + QStringLiteral("/Lumivo/log/log.txt"));
  ended.open(QIODevice::ReadOnly);
  EXPECT_FALSE(ended.readAll().contains("after the end"));
}

TEST_F(RFAppTest, ThePageViewersLinesGoToTheLog) {
  Start();
  RF_ViewerLog("viewer: page %d could not be rendered", 7);
  // The path is taken while the application exists, since Get() gives null after Destroy(); the
  // file itself is read only after the end.
  QFile log(CRF_App::Get()->GetLogDir() + QStringLiteral("/log.txt"));
  CRF_App::Destroy();
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  // The first check looks at the very start of the file, the second anywhere in it, with 7 filled
  // in for %d.
  EXPECT_TRUE(text.startsWith("[reader] "));
  EXPECT_TRUE(text.contains(": viewer: page 7 could not be rendered"));
}

TEST_F(RFAppTest, LargeLogMovesAsideAtStart) {
  QString logDir = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Lumivo/log");
  // Log files of earlier runs would shift the number that the moved file gets, so the folder
  // starts empty.
  QDir(logDir).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(logDir));
  // With numbers 1 and 2 taken by empty files, a log that moves aside has to become log3.txt and
  // must not overwrite either.
  for (const char* name : {"log1.txt", "log2.txt"}) {
    QFile f(logDir + QLatin1Char('/') + QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    // The limit itself counts as too large: one byte less stays, the exact size moves. The order
    // matters, as log3.txt must still be absent when the first case is checked.
    qint64 size;
    bool moved;
  } cases[] = {{RF_LOG_ROTATE_SIZE - 1, false}, {RF_LOG_ROTATE_SIZE, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    QFile log(logDir + QStringLiteral("/log.txt"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Gives the file its length without writing any log text; only the size decides.
    ASSERT_TRUE(log.resize(c.size));
    log.close();
    Start();
    CRF_App::Destroy();
    EXPECT_EQ(c.moved, QFileInfo::exists(logDir + QStringLiteral("/log3.txt")));
  }
  // The moved file has exactly the old size, so nothing was added to it before or after the move.
  EXPECT_EQ(RF_LOG_ROTATE_SIZE, QFileInfo(logDir + QStringLiteral("/log3.txt")).size());
  QDir(logDir).removeRecursively();
}

TEST_F(RFAppTest, SettingsLiveWithTheApplication) {
  CRF_App* app = Start();
  CRF_Setting* setting = app->GetSetting();
  ASSERT_NE(nullptr, setting);
  EXPECT_EQ(setting, app->GetSetting());
  setting->SetInteger("app.form.common.fontsize", 14);
  QString path = RF_GetAppDataDir() + QStringLiteral("/config.xml");
  CRF_App::Destroy();  // writes at exit
  // A second, independent object reads the file, so 14 can come only from the disk; a lost value
  // would show as the default 0.
  std::unique_ptr<CRF_Setting> again(CRF_Setting::CreateFromFile(path.toUtf8().constData()));
  ASSERT_TRUE(again);
  EXPECT_EQ(14, again->GetInteger("app.form.common.fontsize", 0));
  // Removed so that the changed font size does not reach later tests through the file.
  QFile::remove(path);
}

TEST_F(RFAppTest, LanguageAndLocale) {
  CRF_App* app = Start();
  // The language is reported as zh_CN even when none was chosen, while the locale below follows
  // the system; the two agree only after SetLang().
  EXPECT_EQ(QStringLiteral("zh_CN"), app->GetLang());
  // No language chosen: the locale follows the system's, English unless
  // it is Chinese (a C locale gets English names).
  const QLocale system;
  // The default locale belongs to the whole process, so it stands in for the system's here and is
  // restored after the loop. German shows that a language other than Chinese falls back to
  // English.
  for (QLocale::Language language :
       {QLocale::C, QLocale::English, QLocale::German, QLocale::Chinese}) {
    QLocale::setDefault(QLocale(language));
    EXPECT_EQ(language == QLocale::Chinese ? QLocale::Chinese : QLocale::English,
              app->GetLocale().language())
        << QLocale::languageToString(language).toStdString();
  }
  QLocale::setDefault(system);
  const struct {
    const char* lang;
    // The comparison is case-sensitive: "zh_cn" is kept as the language but gets the English
    // locale, and only "zh_CN" gets the Chinese one.
    QLocale::Language locale;
  } cases[] = {{"en", QLocale::English}, {"zh_cn", QLocale::English}, {"zh_CN", QLocale::Chinese}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    app->SetLang(QString::fromUtf8(c.lang));
    EXPECT_EQ(QString::fromUtf8(c.lang), app->GetLang());
    EXPECT_EQ(c.locale, app->GetLocale().language());
    app->SwitchLanguage(QString::fromUtf8(c.lang));  // missing files: untranslated
  }
  // The loop ends on zh_CN, so the language is switched back for whatever runs next.
  app->SwitchLanguage(QStringLiteral("en"));
}

TEST_F(RFAppTest, ScreenMetrics) {
  CRF_App* app = Start();
  EXPECT_GT(app->GetXDPI(), 0.0f);
  // 96 dpi is the ratio 1, so 120 dpi would give 1.25 and, with the scale of 1.5 set below, 1.875.
  EXPECT_FLOAT_EQ(app->GetXDPI() / 96.0f, app->GetXDPIRatio());
  app->m_fXScale = 1.5f;
  EXPECT_FLOAT_EQ(app->GetXDPIRatio() * 1.5f, app->GetXScale());
  // The sides are in millimetres and their diagonal is compared with 177.8, the limit included.
  // 150 by 100 gives about 180.3 and passes although neither side is long enough alone; 140 by 70
  // gives about 156.5 and fails.
  EXPECT_TRUE(CRF_App::IsTabletSize(177.8f, 0.0f));  // exactly 7 inches
  EXPECT_TRUE(CRF_App::IsTabletSize(150.0f, 100.0f));
  EXPECT_FALSE(CRF_App::IsTabletSize(140.0f, 70.0f));
}

TEST_F(RFAppTest, ValuesAndCallbacks) {
  CRF_App* app = Start();
  // An empty key is ignored on setting, so looking it up below still gives nothing; the global
  // parameters follow the same rule.
  app->SetDomainMapping(QString(), QStringLiteral("x"));
  app->SetDomainMapping(QStringLiteral("a.example"), QStringLiteral("b.example"));
  EXPECT_EQ(QStringLiteral("b.example"), app->GetDomainMapping(QStringLiteral("a.example")));
  EXPECT_TRUE(app->GetDomainMapping(QString()).isEmpty());
  EXPECT_TRUE(app->GetDomainMapping(QStringLiteral("c.example")).isEmpty());
  app->SetGlobalParameter(QString(), 1);
  app->SetGlobalParameter(QStringLiteral("visit"), 3);
  EXPECT_EQ(3, app->GetGlobalParameter(QStringLiteral("visit")).toInt());
  EXPECT_FALSE(app->GetGlobalParameter(QString()).isValid());
  EXPECT_FALSE(app->GetGlobalParameter(QStringLiteral("none")).isValid());

  // Receives what the callbacks report. They are plain functions without captures, so the
  // application hands this object back to them through the context pointer.
  struct Calls {
    QList<bool> modal;
    QString plugin;
    int geometry = 0;
  } calls;
  app->SetAppModalFuncCallback(
      [](void* ctx, bool modal) { static_cast<Calls*>(ctx)->modal << modal; }, &calls);
  app->SetPluginVisibleFuncCallback(
      [](void* ctx, const char* name, bool) { static_cast<Calls*>(ctx)->plugin = name; }, &calls);
  app->SetPluginGeometryFuncCallback(
      [](void* ctx, const char*, int x, int y, int w, int h) {
        // The sum shows that all four numbers arrive: 1 + 2 + 3 + 4 is 10.
        static_cast<Calls*>(ctx)->geometry = x + y + w + h;
      },
      &calls);
  app->SetPluginVisible("reader", true);
  app->SetPluginGeometry("reader", 1, 2, 3, 4);
  EXPECT_EQ(QStringLiteral("reader"), calls.plugin);
  EXPECT_EQ(10, calls.geometry);

  QWidget* a = reinterpret_cast<QWidget*>(&calls);  // only the pointer is kept
  QWidget* b = reinterpret_cast<QWidget*>(&calls.geometry);
  app->SetupModal(a);
  // Setting up the same widget again is not reported, and it counts once: a single ClearModal(a)
  // later is enough to remove it.
  app->SetupModal(a);
  EXPECT_EQ((QList<bool>{true}), calls.modal);
  app->SetupModal(b);
  // Clearing a while b is still set up keeps the application modal; the state ends with the last
  // widget, not with the first one cleared.
  app->ClearModal(a);
  EXPECT_TRUE(app->IsAppModal());
  app->ClearModal(b);
  EXPECT_FALSE(app->IsAppModal());
  app->ClearModal(a);  // never mind: the list is empty, so false again
  EXPECT_EQ((QList<bool>{true, true, false, false}), calls.modal);
  app->SetupModal(nullptr);
  // Still the four calls from before, so a null widget is not reported.
  EXPECT_EQ(4, calls.modal.size());

  app->SetEncryptLog(1);
  EXPECT_EQ(1, app->GetEncryptLog());
  app->SetEncryptLog(0);
}

// Journals the application events of one reader as "<name><active>" and
// "<name>:settings".
class Journal : public IRF_AppEventHandler {
 public:
  // Registration is with the reader, not the application, so the journal shows what reaches
  // handlers through their reader. All journals of a test write to one list, which keeps the order
  // across readers.
  Journal(CRF_Reader* reader, const char* name, QStringList* out)
      : m_reader(reader), m_name(QString::fromLatin1(name)), m_out(out) {
    reader->RegisterAppEventHandler(this);
  }
  // Uses the reader, which must therefore outlive the journal; the tests declare their readers
  // first, and locals are destroyed in reverse order.
  ~Journal() override { m_reader->UnregisterAppEventHandler(this); }
  void OnActivateApp(int active) override { *m_out << m_name + QString::number(active); }
  void OnSettingChanged(CRF_Setting*) override { *m_out << m_name + QStringLiteral(":settings"); }

 private:
  CRF_Reader* m_reader;
  QString m_name;
  QStringList* m_out;
};

TEST_F(RFAppTest, CurrentReaderAndActivation) {
  CRF_App* app = Start();
  CRF_Reader a, b, c;
  QStringList events;
  Journal ja(&a, "a", &events), jb(&b, "b", &events), jc(&c, "c", &events);
  // The steps form one sequence, each starting from the state the one before left. Going back to a
  // keeps the list as a, b, c, so its index is 0 and the count stays 3. Removing b, which is not
  // current, causes no events. Removing the current a deactivates it and then activates c, which
  // is now alone at index 0. After the last reader the current one is null and the index -1.
  const struct {
    const char* step;
    std::function<void()> run;
    QStringList events;
    CRF_Reader* current;
    int count;
    int index;  // of the current reader
  } steps[] = {
      {"first", [&] { app->SetCurrentReader(&a); }, {"a1"}, &a, 1, 0},
      {"again", [&] { app->SetCurrentReader(&a); }, {}, &a, 1, 0},
      {"null", [&] { app->SetCurrentReader(nullptr); }, {}, &a, 1, 0},
      {"second", [&] { app->SetCurrentReader(&b); }, {"a0", "b1"}, &b, 2, 1},
      {"third", [&] { app->SetCurrentReader(&c); }, {"b0", "c1"}, &c, 3, 2},
      {"back", [&] { app->SetCurrentReader(&a); }, {"c0", "a1"}, &a, 3, 0},
      {"not current", [&] { app->RemoveReader(&b); }, {}, &a, 2, 0},
      {"unknown", [&] { app->RemoveReader(&b); }, {}, &a, 2, 0},
      {"current", [&] { app->RemoveReader(&a); }, {"a0", "c1"}, &c, 1, 0},
      {"last", [&] { app->RemoveReader(&c); }, {"c0"}, nullptr, 0, -1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // Cleared before each step, so that a step is compared with its own events only and an empty
    // list means it caused none.
    events.clear();
    s.run();
    EXPECT_EQ(s.events, events);
    EXPECT_EQ(s.current, app->GetCurrentReader());
    EXPECT_EQ(s.count, app->CountReaders());
    EXPECT_EQ(s.index, app->GetCurrentReaderIndex());
  }
  // A null reader is simply not found: index -1 here, and no parent window below.
  EXPECT_EQ(-1, app->GetReaderIndex(nullptr));
  EXPECT_EQ(nullptr, app->GetDialogParentWidget(nullptr));
  QWidget* window = reinterpret_cast<QWidget*>(&events);  // only the pointer is kept
  a.SetMainWidget(window);
  EXPECT_EQ(window, app->GetDialogParentWidget(&a));
}

TEST_F(RFAppTest, NotifyingSaveTellsEveryReader) {
  CRF_App* app = Start();
  CRF_Reader a, b;
  QStringList events;
  Journal ja(&a, "a", &events), jb(&b, "b", &events);
  app->SetCurrentReader(&a);
  app->SetCurrentReader(&b);
  CRF_Setting* setting = app->GetSetting();
  setting->SetInteger("app.annot.common.linewidth", 2);
  // Drops the activation events of the two SetCurrentReader() calls, leaving only what the saves
  // cause.
  events.clear();
  // The argument decides about the notice, not about the result: both saves return 1, but only
  // Save(1) tells the readers, including a, which is not the current one.
  EXPECT_EQ(1, setting->Save(0));
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(1, setting->Save(1));
  EXPECT_EQ((QStringList{"a:settings", "b:settings"}), events);
  // The readers are locals and die before TearDown() ends the application, which must not be left
  // holding pointers to them.
  app->RemoveReader(&a);
  app->RemoveReader(&b);
  QFile::remove(RF_GetAppDataDir() + QStringLiteral("/config.xml"));
}

// A factory that lives on the test's stack: Release() only counts and frees nothing, so the
// application may call it without ending the object.
class CountingFactory : public IRF_JSRuntimeFactory {
 public:
  explicit CountingFactory(int* released) : m_released(released) {}
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override { return nullptr; }
  void DeleteJSRuntime(IRF_JSRuntime*) override {}
  void Release() override { ++*m_released; }

 private:
  int* m_released;
};

TEST_F(RFAppTest, ScriptRuntimeFactoriesAreReleased) {
  int firstReleased = 0, secondReleased = 0;
  CountingFactory first(&firstReleased), second(&secondReleased);
  CRF_App* app = Start();
  EXPECT_EQ(nullptr, app->GetJSRuntimeFactory());
  app->SetJSRuntimeFactory(&first);
  // Were this treated as a replacement, the factory would be released while still in use; the
  // count of 0 below rules that out.
  app->SetJSRuntimeFactory(&first);  // the same one again stays usable
  EXPECT_EQ(0, firstReleased);
  // Replacing releases the old factory once. Ending the application then releases the second and
  // leaves the first at 1.
  app->SetJSRuntimeFactory(&second);
  EXPECT_EQ(1, firstReleased);
  EXPECT_EQ(&second, app->GetJSRuntimeFactory());
  CRF_App::Destroy();
  EXPECT_EQ(1, secondReleased);
  EXPECT_EQ(1, firstReleased);
}

TEST_F(RFAppTest, SharedServicesMadeOnFirstUse) {
  CRF_App* app = Start();
  CRF_ActionHandler* actions = app->GetActionHandler();
  ASSERT_NE(nullptr, actions);
  EXPECT_EQ(actions, app->GetActionHandler());
  EXPECT_EQ(app, actions->GetApp());

  // The providers of the settings are attached on first use; libraries
  // that are not there attach nothing.
  vx_xml_element* list = app->GetSetting()->GetElement("app.signature.pkcs11", 1);
  ASSERT_NE(nullptr, list);
  // An absolute path without a library, an empty location and a relative path: each is passed over
  // without stopping the rest.
  const char* const locations[] = {"/opt/token/libone.so", "", "relative/libtwo.so"};
  for (const char* location : locations) {
    vx_xml_element* provider = new vx_xml_element("provider");
    provider->SetAttrValue("location", vx_wstring::FromLocal(location));
    provider->SetAttrValue("ManufacturerID", L"Maker");
    list->AddChildElement(provider);
  }
  CRF_Pkcs11Mgr* pkcs11 = app->GetPkcs11Mgr();
  ASSERT_NE(nullptr, pkcs11);
  EXPECT_EQ(pkcs11, app->GetPkcs11Mgr());
  // The manager counts as loaded even though no provider could be attached, so callers have to
  // look at the count as well.
  EXPECT_EQ(1, pkcs11->IsLoaded());
  EXPECT_EQ(0, pkcs11->GetProviderCount());
  // The settings are written when the application ends, so the made-up providers have to leave
  // them before that.
  app->GetSetting()->RemoveKey("app.signature");

  QString folder = RF_GetAutoSavePath();
  // With the folder gone, the engine has to make it again before the database can be opened.
  QDir(folder).removeRecursively();
  CRF_SqliteEngine* engine = app->GetAutoSaveSqliteEngine();
  ASSERT_NE(nullptr, engine);
  EXPECT_EQ(engine, app->GetAutoSaveSqliteEngine());
  EXPECT_EQ(folder + QStringLiteral("/auto_save.sqlite"), engine->GetPath());
  ASSERT_TRUE(engine->IsOpen());
  QSqlQuery query(engine->GetDatabase());
  // SQLite creates the file only when something is first written, so a table is made before the
  // file is looked for.
  EXPECT_TRUE(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS probe (id INTEGER)")));
  EXPECT_TRUE(QFileInfo::exists(engine->GetPath()));
  CRF_App::Destroy();
  QDir(folder).removeRecursively();
}

TEST_F(RFAppTest, SqliteEnginesShareOneConnectionPerFile) {
  QString path = m_folder + QStringLiteral("/shared.sqlite");
  // Held by pointers so that the engines can be ended one at a time, the first while the second
  // still uses the connection.
  auto first = std::make_unique<CRF_SqliteEngine>(path);
  auto second = std::make_unique<CRF_SqliteEngine>(path);
  ASSERT_TRUE(first->IsOpen());
  EXPECT_EQ(first->GetDatabase().connectionName(), second->GetDatabase().connectionName());
  first.reset();
  EXPECT_TRUE(second->IsOpen()) << "still used by the second engine";
  second.reset();
  // A folder that does not exist cannot hold the database.
  CRF_SqliteEngine missing(m_folder + QStringLiteral("/no/such/folder/x.sqlite"));
  EXPECT_FALSE(missing.IsOpen());
}

TEST_F(RFAppTest, NetworkManagersAreSharedAndRecreated) {
  CRF_App* app = Start();
  QNetworkAccessManager* nam = app->GetNetworkAccessManager();
  ASSERT_NE(nullptr, nam);
  EXPECT_EQ(nam, app->GetNetworkAccessManager());
  EXPECT_NE(nam, app->GetOpenUrlNAM());
  EXPECT_EQ(15000, nam->transferTimeout());
  // The time-out is taken over when a manager is made: the existing one keeps 15000, and only one
  // made after the clearing gets 5000.
  app->m_nNetworkTimeout = 5000;
  EXPECT_EQ(15000, app->GetNetworkAccessManager()->transferTimeout());
  // Deletes the managers, so the pointer taken above must not be used from here on.
  app->ClearNetworkAccessManagers();
  EXPECT_EQ(5000, app->GetSaveUrlNAM()->transferTimeout());
}

// A TLS server on a free port with a certificate of its own test CA.
class TlsServer {
 public:
  // All files carry the server's name, so several servers can share a folder. With set -e the
  // first failing openssl command fails the whole script, and then no server is started. The
  // certificate names localhost, the host used by Url().
  TlsServer(const std::string& dir, const std::string& name) {
    std::string ca = dir + "/" + name + "-ca";
    std::string srv = dir + "/" + name + "-srv";
    std::string script =
        "set -e; cd " + vxtest::ShellQuote(dir) + ";" +
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name + "-ca -keyout " +
        ca + ".key -out " + ca + ".pem 2>/dev/null;" +
        "openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " + srv + ".key -out " +
        srv + ".csr 2>/dev/null;" + "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1' > " + srv +
        ".ext;" + "openssl x509 -req -in " + srv + ".csr -CA " + ca + ".pem -CAkey " + ca +
        ".key -CAcreateserial -days 2 -extfile " + srv + ".ext -out " + srv + ".pem 2>/dev/null";
    m_ok = vxtest::RunCommand(script) == 0;
    m_caPem = ca + ".pem";
    for (int attempt = 0; m_ok && attempt < 20 && m_pid <= 0; ++attempt) {
      // Ports lie between 20000 and 49999, and each attempt moves on by 131. The process id
      // separates test runs, the length of the name separates servers: "trusted" and "untrusted"
      // start 1994 apart, and their 20 attempts never meet.
      m_port = 20000 + static_cast<int>((getpid() * 7 + attempt * 131 + name.size() * 997) % 30000);
      std::string out;
      // A log for each attempt, so that the error text of a port already in use is not read again
      // for the next one.
      m_log = srv + "-" + std::to_string(attempt) + ".log";
      // The shell leaves the server in the background and prints its process id. The server's own
      // output goes to the log, so the id is the only text to read here.
      vxtest::RunCommand("openssl s_server -www -accept " + std::to_string(m_port) + " -cert " +
                             srv + ".pem -key " + srv + ".key < /dev/null > " + m_log +
                             " 2>&1 & echo $!",
                         &out);
      int pid = atoi(out.c_str());
      // The id is kept only once the server listens, which also ends the loop; a process that did
      // not get that far is stopped before the next port is tried.
      if (pid > 0 && WaitListening())
        m_pid = pid;
      else if (pid > 0)
        kill(pid, SIGTERM);
    }
  }
  ~TlsServer() {
    // The check matters because the id is -1 when no server came up, and kill() with -1 signals
    // every process the user may signal.
    if (m_pid > 0) kill(m_pid, SIGTERM);
  }
  bool Ready() const { return m_ok && m_pid > 0; }
  const std::string& CaPem() const { return m_caPem; }
  QUrl Url() const { return QUrl(QStringLiteral("https://localhost:%1/").arg(m_port)); }

 private:
  // The server says ACCEPT once it listens; a probe connection would hold
  // the single-threaded server.
  bool WaitListening() {
    // 200 rounds of 50 ms give the server about ten seconds; an error in its log ends the wait at
    // once, so the next port is tried sooner.
    for (int i = 0; i < 200; ++i) {
      std::string text;
      vxtest::ReadFile(m_log, &text);
      if (text.find("ACCEPT") != std::string::npos) return true;
      // "rror" matches both "Error" and "error".
      if (text.find("error") != std::string::npos || text.find("rror") != std::string::npos)
        return false;
      QEventLoop loop;
      QTimer::singleShot(50, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return false;
  }
  bool m_ok = false;
  int m_pid = -1;
  int m_port = 0;
  std::string m_caPem;
  std::string m_log;
};

// True when the TLS handshake with the server succeeded (the certificate
// was accepted); the HTTP exchange itself does not matter here.
bool Handshake(QNetworkAccessManager* nam, const QUrl& url, QNetworkReply::NetworkError* error) {
  // The wait ends in one of three ways: the connection is encrypted, the reply finishes without
  // that, or 20 seconds pass. Only the first gives true. False alone does not tell a refused
  // certificate from a slow server, so callers check the error too.
  QNetworkReply* reply = nam->get(QNetworkRequest(url));
  bool encrypted = false;
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::encrypted, &loop, [&] {
    encrypted = true;
    loop.quit();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();
  *error = reply->error();
  // The error is read before this, because aborting a running reply replaces it with a
  // cancellation.
  reply->abort();
  reply->deleteLater();
  return encrypted;
}

TEST_F(RFAppTest, TlsIsVerifiedAgainstTheApplicationCA) {
  VX_REQUIRE_TOOL("openssl");
  std::string dir = m_folder.toStdString();
  TlsServer trusted(dir, "trusted");
  // Made just like the first server, with the same host name and validity, so the authority is the
  // only thing that can make the results differ.
  TlsServer untrusted(dir, "untrusted");
  ASSERT_TRUE(trusted.Ready());
  ASSERT_TRUE(untrusted.Ready());
  ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("/ca")));
  // Only the first server's authority is put in place, and before Start(), because the application
  // takes it in when it is created.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(trusted.CaPem()),
                          m_folder + QStringLiteral("/ca/server.pem")));
  CRF_App* app = Start();
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  EXPECT_TRUE(Handshake(app->GetNetworkAccessManager(), trusted.Url(), &error));
  EXPECT_EQ(QNetworkReply::NoError, error);
  EXPECT_FALSE(Handshake(app->GetOpenUrlNAM(), untrusted.Url(), &error));
  EXPECT_EQ(QNetworkReply::SslHandshakeFailedError, error);
  EXPECT_FALSE(Handshake(app->GetCertUrlNAM(), untrusted.Url(), &error));
  EXPECT_EQ(QNetworkReply::SslHandshakeFailedError, error);

  // Managers made on a worker thread report their TLS errors there, while
  // the reply still exists.
  app->ClearNetworkAccessManagers();
  // Starts as true, the opposite of what is expected, so the test cannot pass unless the worker
  // stores a result.
  bool workerEncrypted = true;
  QNetworkReply::NetworkError workerError = QNetworkReply::NoError;
  std::thread worker([&] {
    workerEncrypted = Handshake(app->GetSaveUrlNAM(), untrusted.Url(), &workerError);
    // No event loop runs on this thread once Handshake() returns, so the reply's deferred deletion
    // is carried out by hand, while its manager still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app->ClearNetworkAccessManagers();  // deleted on the thread that made them
  });
  // The main thread is blocked here and runs no events, so the worker has to get its TLS error
  // without help from it. The results may be read only after this.
  worker.join();
  QCoreApplication::processEvents();  // anything left for the main thread runs now
  EXPECT_FALSE(workerEncrypted);
  EXPECT_EQ(QNetworkReply::SslHandshakeFailedError, workerError);
}

// The application's authority joins the system's; it never replaces them.
TEST_F(RFAppTest, ApplicationCAWidensTheSystemStore) {
  VX_REQUIRE_TOOL("openssl");
  ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("/ca")));
  QString pem = m_folder + QStringLiteral("/ca/server.pem");
  ASSERT_EQ(0, vxtest::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 "
                                  "-subj /CN=widen-ca -keyout " +
                                  vxtest::ShellQuote(m_folder.toStdString() + "/ca/k.pem") +
                                  " -out " + vxtest::ShellQuote(pem.toStdString()) + " 2>&1"));
  QList<QSslCertificate> own = QSslCertificate::fromPath(pem);
  ASSERT_EQ(1, own.size());
  QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
  ASSERT_FALSE(system.isEmpty()) << "the machine has no system authorities to keep";
  // Kept to compare with after the end: the default configuration belongs to the process, and the
  // application changes it only for its own lifetime.
  QList<QSslCertificate> before = QSslConfiguration::defaultConfiguration().caCertificates();

  Start();
  QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
  EXPECT_TRUE(trusted.contains(own[0]));
  int missing = 0;
  // Counts the system authorities that are no longer trusted, so a failure gives one number
  // instead of one message per certificate.
  for (const QSslCertificate& cert : system) missing += trusted.contains(cert) ? 0 : 1;
  EXPECT_EQ(0, missing);
  CRF_App::Destroy();
  // The lists are compared with their order, so the former configuration has to be back exactly,
  // without the added authority.
  EXPECT_EQ(before, QSslConfiguration::defaultConfiguration().caCertificates());
}

}  // namespace

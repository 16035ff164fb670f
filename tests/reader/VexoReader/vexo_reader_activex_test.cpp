// The page-facing reader object: named events become signals with checked
// payloads, Reset cuts the page off from its events, the script hook only
// logs, and the document state the page reads.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <functional>

#include "Signature/SG_Module.h"
#include "VexoReaderActiveX.h"
#include "test_source.h"
#include "vexo_window_fixture.h"

namespace {

using namespace vexofix;

// Hook renders each signal argument through these overloads. A bool matches its own overload
// exactly, so it prints as "true" and not as 1. A signal carrying a further argument type needs an
// overload here before it can be hooked.
std::string Text(const QString& v) { return v.toStdString(); }
std::string Text(int v) { return std::to_string(v); }
std::string Text(bool v) { return v ? "true" : "false"; }

// Every page event and state signal of a facade, in the order emitted.
struct recorder {
  explicit recorder(VexoReaderActiveX* x) : facade(x) {
    Hook(&VexoReaderActiveX::pageCountChanged, "pageCountChanged");
    Hook(&VexoReaderActiveX::currentPageChanged, "currentPageChanged");
    Hook(&VexoReaderActiveX::fileNameChanged, "fileNameChanged");
    Hook(&VexoReaderActiveX::fileURLChanged, "fileURLChanged");
    Hook(&VexoReaderActiveX::isModifiedChanged, "isModifiedChanged");
    Hook(&VexoReaderActiveX::isAnnotModifiedChanged, "isAnnotModifiedChanged");
    Hook(&VexoReaderActiveX::signatureCountChanged, "signatureCountChanged");
    Hook(&VexoReaderActiveX::attachmentCountChanged, "attachmentCountChanged");
    Hook(&VexoReaderActiveX::fieldCountChanged, "fieldCountChanged");
    Hook(&VexoReaderActiveX::documentReady, "documentReady");
    Hook(&VexoReaderActiveX::openOptionsURL, "openOptionsURL");
    Hook(&VexoReaderActiveX::certPassVerified, "certPassVerified");
    Hook(&VexoReaderActiveX::warningMessageBox, "warningMessageBox");
    Hook(&VexoReaderActiveX::execExternalEvent, "execExternalEvent");
    Hook(&VexoReaderActiveX::urlSaveSuccess, "urlSaveSuccess");
    Hook(&VexoReaderActiveX::urlSaveFailed, "urlSaveFailed");
    Hook(&VexoReaderActiveX::signatureFinished, "signatureFinished");
    Hook(&VexoReaderActiveX::fieldChanged, "fieldChanged");
    Hook(&VexoReaderActiveX::javascriptLog, "javascriptLog");
    Hook(&VexoReaderActiveX::playSound, "playSound");
    Hook(&VexoReaderActiveX::imageCaptured, "imageCaptured");
    Hook(&VexoReaderActiveX::externalBackClicked, "externalBackClicked");
    Hook(&VexoReaderActiveX::richTextFieldClicked, "richTextFieldClicked");
    Hook(&VexoReaderActiveX::navigateModeChanged, "navigateModeChanged");
  }
  template <typename Signal>
  void Hook(Signal signal, const std::string& name) {
    // The facade is both sender and context object, so the connection ends with it. Emission and
    // receiver share one thread, which makes the call direct: lines land in seen in the order of
    // emission. The name is captured by value because Hook's parameter is gone by the time a
    // signal fires.
    QObject::connect(facade, signal, facade, [this, name](auto... args) {
      std::string line = name + "(";
      // The separator starts empty and becomes a comma after the first argument, so the values
      // true, 404 and m give "urlSaveFailed(true,404,m)". A signal without arguments folds over
      // nothing and gives "openOptionsURL()".
      std::string sep;
      ((line += sep + Text(args), sep = ","), ...);
      seen.push_back(line + ")");
    });
  }
  VexoReaderActiveX* facade;
  journal seen;
};

// An absent or unreadable log reads as empty text, so a count of 0 alone would also pass when
// nothing was logged at all. The tests below therefore also require a line that must occur exactly
// once.
std::string LogText() {
  QFile file(CRF_App::Get()->GetLogDir() + QStringLiteral("/log.txt"));
  if (!file.open(QIODevice::ReadOnly)) return std::string();
  return file.readAll().toStdString();
}

// The search resumes one character after the last hit, so overlapping hits count separately: "aa"
// occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// Members are built in declaration order, whatever the initialiser list says: the application and
// the document context exist before the facade, and the facade exists before the recorder hooks
// its signals. Destruction runs the other way, so the facade goes while the application is still
// there. Keep this order when adding members.
struct facade_scope {
  facade_scope() : facade(new VexoReaderActiveX(false, nullptr)), rec(facade.get()) {}
  app_scope app;
  pdfopen::context_scope ctx;
  std::unique_ptr<VexoReaderActiveX> facade;
  recorder rec;
};

TEST(VexoReaderActiveXEvents, PayloadsBecomeSignals) {
  struct row {
    const char* name;
    QStringList args;
    journal expected;
  };
  // The rows pin how text arguments are converted. "1" and " 1" read as true, "0" and "x" as
  // false, and text that is no number reads as 0. signatureFinished first reports the signature
  // count, and viewerLayoutChanged reaches the page as navigateModeChanged. Names that match
  // nothing emit nothing.
  const std::vector<row> rows = {
      {"urlSaveFailed", {"1", "404", "m"}, {"urlSaveFailed(true,404,m)"}},
      {"urlSaveFailed", {"x", "y", "m"}, {"urlSaveFailed(false,0,m)"}},
      // Fewer items than the event names read as empty and 0.
      {"urlSaveFailed", {"1"}, {"urlSaveFailed(true,0,)"}},
      {"urlSaveFailed", {}, {"urlSaveFailed(false,0,)"}},
      {"urlSaveSuccess", {"0", "data"}, {"urlSaveSuccess(false,data)"}},
      {"urlSaveSuccess", {" 1"}, {"urlSaveSuccess(true,)"}},
      {"execExternalEvent", {"{}"}, {"execExternalEvent({},)"}},
      {"imageCaptured", {"p", "i"}, {"imageCaptured(p,i)"}},
      {"playSound", {"3"}, {"playSound(3)"}},
      {"playSound", {"three"}, {"playSound(0)"}},
      {"warningMessageBox", {"w"}, {"warningMessageBox(w)"}},
      {"openOptionsURL", {}, {"openOptionsURL()"}},
      {"signatureFinished", {"{}"}, {"signatureCountChanged(0)", "signatureFinished({})"}},
      // The password never reaches the page.
      {"certPassVerified", {"cert", "secret"}, {"certPassVerified(cert,)"}},
      {"externalBackClicked", {}, {"externalBackClicked()"}},
      {"javascriptLog", {"hello"}, {"javascriptLog(hello)"}},
      {"viewerLayoutChanged", {}, {"navigateModeChanged(0)"}},
      // Names are compared whole and with their case.
      {"documentready", {}, {}},
      {"fieldChanged ", {"a"}, {}},
      {"unknownEvent", {"a"}, {}},
  };
  facade_scope s;
  for (const row& r : rows) {
    // All rows share one facade, so the record is emptied first and each expected list holds the
    // signals of its own event alone.
    s.rec.seen.clear();
    s.facade->FireEvent(QString::fromLatin1(r.name), r.args);
    EXPECT_EQ(s.rec.seen, r.expected) << r.name << " " << r.args.join(",").toStdString();
  }
}

TEST(VexoReaderActiveXEvents, DocumentReadyRefreshesStateFirst) {
  facade_scope s;
  s.facade->FireEvent(QStringLiteral("documentReady"), {});
  // No file is open, so counts are 0 and names empty. Comparing the whole list also pins the
  // order: the nine state signals come before documentReady, so a page handler for that event
  // already sees fresh values.
  EXPECT_EQ(s.rec.seen,
            (journal{"pageCountChanged(0)", "currentPageChanged(0)", "fileNameChanged()",
                     "fileURLChanged()", "isModifiedChanged(false)",
                     "isAnnotModifiedChanged(false)", "signatureCountChanged(0)",
                     "attachmentCountChanged(0)", "fieldCountChanged(0)", "documentReady()"}));

  // With a form open the values are the document's.
  const std::string path = FormFile("facade_ready.pdf");
  s.rec.seen.clear();
  ASSERT_TRUE(s.facade->OpenFile(QString::fromStdString(path)));
  // Signals are looked at only after this, so the check does not depend on whether they come
  // during OpenFile or later from the event loop.
  Flush();
  // Opening may emit further signals earlier on, so only the last ten are compared. The size is
  // asserted first because stepping back ten from the end of a shorter vector would be undefined.
  ASSERT_GE(s.rec.seen.size(), 10u);
  journal tail(s.rec.seen.end() - 10, s.rec.seen.end());
  EXPECT_EQ(tail[0], "pageCountChanged(1)");
  EXPECT_EQ(tail[2], "fileNameChanged(facade_ready.pdf)");
  EXPECT_EQ(tail[3], "fileURLChanged(" + QString::fromStdString(path).toStdString() + ")");
  EXPECT_EQ(tail[7], "attachmentCountChanged(0)");
  EXPECT_EQ(tail[8], "fieldCountChanged(2)");
  EXPECT_EQ(tail[9], "documentReady()");
  EXPECT_EQ(s.facade->get_PageCount(), 1);
  EXPECT_EQ(s.facade->get_FieldCount(), 2);
}

TEST(VexoReaderActiveXEvents, LogLinesOfEventsAndScriptHook) {
  facade_scope s;
  // Neither the name nor the text of this event may reach the log, while fieldChanged leaves its
  // name there once.
  s.facade->FireEvent(QStringLiteral("javascriptLog"), {"quiet"});
  s.facade->FireEvent(QStringLiteral("fieldChanged"), {"loud"});
  struct row {
    const char* params;
    const char* logged;
  };
  // Array items are logged as plain text: strings lose their quotes, 1 stays "1" and 2.5 becomes
  // "2.500000". Null, a nested array and an object each leave an empty item, which explains the
  // three trailing commas. An object at the top or text that is not JSON logs an empty list.
  const std::vector<row> rows = {
      {"[1, \"a\", true]", "ExecScript(f1, [1,a,true])"},
      {"[2.5, null, [1], {}]", "ExecScript(f2, [2.500000,,,])"},
      {"{\"a\": 1}", "ExecScript(f3, [])"},
      {"not json", "ExecScript(f4, [])"},
  };
  int i = 0;
  for (const row& r : rows) {
    // The counter is raised before use, giving f1 to f4 in row order. These names are part of the
    // logged texts above, so a row inserted in the middle means renumbering the ones after it.
    QString name = QStringLiteral("f%1").arg(++i);
    EXPECT_FALSE(s.facade->ExecScript(name, QString::fromLatin1(r.params)));
  }
  // The framework's requests are logged and refused.
  EXPECT_FALSE(s.facade->GetReader()->ExecScript(QStringLiteral("g"), {"x", "y"}));
  const std::string log = LogText();
  EXPECT_EQ(Count(log, "FireEvent(javascriptLog)"), 0u);
  EXPECT_EQ(Count(log, "quiet"), 0u);
  EXPECT_EQ(Count(log, "FireEvent(fieldChanged)"), 1u);
  for (const row& r : rows) EXPECT_EQ(Count(log, r.logged), 1u) << r.logged;
  EXPECT_EQ(Count(log, "ExecScript(g, [x,y])"), 1u);
}

TEST(VexoReaderActiveXEvents, ResetCutsThePageOffFromItsEvents) {
  facade_scope s;
  // Set directly on the reader to show at the end that Reset also drops the stored cookie.
  s.facade->GetReader()->m_wsCookie = L"c";
  s.facade->FireEvent(QStringLiteral("fieldChanged"), {"a"});
  s.facade->Reset();
  s.facade->FireEvent(QStringLiteral("fieldChanged"), {"b"});
  s.facade->FireEvent(QStringLiteral("urlSaveFailed"), {"1", "2", "3"});
  s.facade->FireEvent(QStringLiteral("richTextFieldClicked"), {"{}"});
  // After Reset this still refreshes the nine state values, and their signals are recorded. Only
  // the closing documentReady is absent from the list, as are the second fieldChanged and
  // urlSaveFailed.
  s.facade->FireEvent(QStringLiteral("documentReady"), {});
  // Property change signals stay; the 25 page events go.
  journal expected = {"fieldChanged(a)",          "richTextFieldClicked({})",
                      "pageCountChanged(0)",      "currentPageChanged(0)",
                      "fileNameChanged()",        "fileURLChanged()",
                      "isModifiedChanged(false)", "isAnnotModifiedChanged(false)",
                      "signatureCountChanged(0)", "attachmentCountChanged(0)",
                      "fieldCountChanged(0)"};
  EXPECT_EQ(s.rec.seen, expected);
  EXPECT_TRUE(s.facade->GetReader()->m_wsCookie.IsEmpty());
}

TEST(VexoReaderActiveXEvents, UrlsAndSecretsStayOutOfTheLog) {
  facade_scope s;
  s.facade->put_SURL(QStringLiteral("https://h.example/up?token=T0KEN&x=1"));
  s.facade->SetCookie(QStringLiteral("SESSION=C00KIE"));
  s.facade->put_FileParams(QStringLiteral(
      "{\"token\":\"F1LETOKEN\",\"file_id\":\"F9\",\"file_url\":\"https://h/f?token=URLT0K\"}"));
  s.facade->put_SURLParams(QStringLiteral("sig=PARAMSECRET"));
  // The getters must return the full values: the shortening and masking applies to the log line
  // and not to what is stored.
  EXPECT_EQ(s.facade->get_SURL(), QStringLiteral("https://h.example/up?token=T0KEN&x=1"));
  EXPECT_EQ(s.facade->get_Cookie(), QStringLiteral("SESSION=C00KIE"));
  const std::string log = LogText();
  // The closing parenthesis directly after the path proves that the query was cut off, not merely
  // altered.
  EXPECT_EQ(Count(log, "put_SURL(https://h.example/up)"), 1u);
  EXPECT_EQ(Count(log, "\"file_id\":\"F9\""), 1u);
  // The key stays and its value becomes "###". The file_id next to it is logged unchanged, so the
  // masking picks out single entries instead of dropping the whole object.
  EXPECT_EQ(Count(log, "\"token\":\"###\""), 1u);
  for (const char* secret : {"T0KEN", "C00KIE", "F1LETOKEN", "PARAMSECRET", "URLT0K"})
    EXPECT_EQ(Count(log, secret), 0u) << secret;
}

// A signature that a later update removed together with the catalog it
// signed still counts in what the page hears: a stripped file never reads
// as one that was never signed.
TEST(VexoReaderActiveXEvents, RemovedSignatureStillCounts) {
  // Installed before the scope below builds the facade and its reader.
  SG_InstallModule();
  facade_scope s;
  const std::string dir = vxtest::ScratchDir();
  const std::string tools = vxtest::TestSource("reader/modules/Signature/");
  auto q = [](const std::string& text) { return vxtest::ShellQuote(text); };
  // The script makes a key with a certificate, a form, a signed update of it, and then an update
  // appending three objects. "@n" refers to the nth new object: @1 is the page tree, @2 its page
  // and @3 the catalog that becomes the root. That catalog has no form entry, so the signed field
  // can no longer be reached from it. With "set -e" the first failing command ends the script with
  // a failure status.
  const std::string script =
      "set -e; cd " + q(dir) +
      "; openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem -out c.pem -subj /CN=s -days 2 "
      "2>/dev/null; python3 " +
      q(tools + "sg_fixtures.py") + " form in.pdf; python3 " + q(tools + "sg_increment.py") +
      " in.pdf signed.pdf sign 9 key=k.pem cert=c.pem; python3 " + q(tools + "sg_increment.py") +
      " signed.pdf swapped.pdf new " + q("<< /Type /Pages /Kids [@2 0 R] /Count 1 >>") + " new " +
      q("<< /Type /Page /Parent @1 0 R /MediaBox [0 0 300 300] >>") + " new " +
      q("<< /Type /Catalog /Pages @1 0 R >>") + " root " + q("@3 0 R");
  std::string out;
  // The whole script is quoted once more so that bash receives it as one argument. Its output is
  // captured and printed when the status is not 0.
  ASSERT_EQ(0, vxtest::RunCommand("bash -c " + q(script) + " 2>&1", &out)) << out;
  for (const char* name : {"signed.pdf", "swapped.pdf"}) {
    SCOPED_TRACE(name);
    // Without this the count signal left from signed.pdf would satisfy the check for swapped.pdf.
    s.rec.seen.clear();
    ASSERT_TRUE(s.facade->OpenFile(QString::fromStdString(dir + "/" + name)));
    Flush();
    EXPECT_EQ(1, s.facade->get_SignatureCount());
    s.facade->FireEvent(QStringLiteral("documentReady"), {});
    EXPECT_NE(s.rec.seen.end(),
              std::find(s.rec.seen.begin(), s.rec.seen.end(), "signatureCountChanged(1)"));
  }
}

}  // namespace

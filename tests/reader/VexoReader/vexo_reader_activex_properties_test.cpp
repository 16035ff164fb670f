// The page's view, user, mode, switch and address properties, one table
// over every row: the default, the log line of a write, the value read
// back, the change signal, and whether the page's Reset keeps the value.
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>

#include "framework/reader/rf_app.h"
#include "vexo_activex_fixture.h"
#include "zaz_stand_in.h"

namespace {

using namespace vexoax;

// One row drives two passes: the write with its checks, and the look at the value after Reset.
struct row {
  const char* name;
  QVariant initial;  // after construction and after Reset
  QVariant written;
  const char* log;  // the line a write leaves; null for none
  bool kept;        // Reset keeps the written value
  bool signal = true;
};

// Goes through Qt's property system by name, as the page does, so the declared property is tested
// together with its getter.
QVariant Read(VexoReaderActiveX* x, const char* name) { return x->property(name); }

TEST(VexoReaderActiveXProperties, EveryRowAsThePageSeesIt) {
  facade_scope s;
  // The default list is taken from the facade instead of being spelled out here. It must be read
  // before the loop writes the property.
  const QString reasons = s.facade->get_SignatureReasons();
  // Apart from the signature reasons, whose default is read at run time, the written value differs
  // from the default in each row. Without that difference the check after Reset could not tell a
  // kept value from a restored one. Plain string literals become QString inside the QVariant and
  // so compare equal to string properties.
  const std::vector<row> rows = {
      {"voiceInputMode", false, true, "put_VoiceInputMode(true)", false},
      {"userID", "", "u7", "put_UserID(u7)", true},
      {"userName", "", "Ann", "put_UserName(Ann)", true},
      {"formLocked", false, true, "put_FormLocked(true)", false},
      {"enableCopy", true, false, "put_EnableCopy(false)", false},
      {"enablePrint", true, false, "put_EnablePrint(false)", false},
      {"fullScreen", false, true, "put_FullScreen(true)", false},
      {"defaultTool", "", "Hand", "put_DefaultTool(Hand)", true},
      {"fieldMultiSelect", false, true, "put_FieldMultiSelect(true)", false},
      {"showFieldName", false, true, "put_ShowFieldName(true)", false},
      {"isNA", false, true, "put_IsNA(true)", false},
      {"markMode", 1, 3, "put_MarkMode(3)", false},
      {"markFirst", true, false, "put_MarkFirst(false)", false},
      {"enableDSNameForMark", false, true, "put_EnableDSNameForMark(true)", false},
      {"networkTimeout", 15000, 0, "put_NetworkTimeout(0)", true},
      {"uploadTimeout", 30000, 45000, "put_UploadTimeout(45000)", true},
      {"readOnly", false, true, "put_ReadOnly(true)", false},
      {"markOnly", false, true, "put_MarkOnly(true)", false},
      {"autoPrompt", false, true, "put_AutoPrompt(true)", false},
      {"verifyCertWhenSign", false, true, "put_VerifyCertWhenSign(true)", false},
      {"autoSaveWhenSign", true, false, "put_AutoSaveWhenSign(false)", false},
      {"enableSignatureVerify", true, false, "put_EnableSignatureVerify(false)", false},
      {"enableAutoVerifySignatures", false, true, "put_EnableAutoVerifySignatures(true)", false},
      {"defaultSignWithDate", true, false, "put_DefaultSignWithDate(false)", false},
      {"defaultHWSignWithDate", false, true, "put_DefaultHWSignWithDate(true)", false},
      {"enablePastDate", true, false, "put_EnablePastDate(false)", false},
      {"enableFutureDate", true, false, "put_EnableFutureDate(false)", false},
      {"promptUnfilled", true, false, "put_PromptUnfilled(false)", false},
      {"promptUnfilledMessage", "", "Fill all", "put_PromptUnfilledMessage(Fill all)", true},
      {"certifyNumber", "", "C-1", nullptr, true},
      {"certifyNumberReadOnly", false, true, nullptr, false},
      {"cacheUserPass", false, true, "put_CacheUserPass(true)", false},
      {"cachePassForOthers", false, true, "put_CachePassForOthers(true)", false},
      {"enableEventLog", false, true, "put_EnableEventLog(true)", true},
      {"enableFileAuditLogExceptSign", true, false, "put_EnableFileAuditLogExceptSign(false)",
       true},
      {"enableStrongAudit", false, true, "put_EnableStrongAudit(true)", true},
      {"autoSave", true, false, "put_AutoSave(false)", false},
      {"disableClearHandwriting", true, false, "put_DisableClearHandwriting(false)", false},
      {"disableClearSignature", true, false, "put_DisableClearSignature(false)", false},
      {"signatureAppearanceMode", 0, 2, "put_SignatureAppearanceMode(2)", false},
      {"enableSystemJS", true, false, "put_EnableSystemJS(false)", false},
      {"enableEmbeddedJS", true, false, "put_EnableEmbeddedJS(false)", false},
      {"enableJSAlert", true, false, "put_EnableJSAlert(false)", false},
      {"enableBrowserJSAlert", false, true, "put_EnableBrowserJSAlert(true)", false},
      {"enableBrowserPlaySound", false, true, "put_EnableBrowserPlaySound(true)", false},
      {"enableLogicalVerify", true, false, "put_EnableLogicalVerify(false)", false},
      {"enableQuery", true, false, "put_EnableQuery(false)", false},
      {"ocspURL", "", "http://ocsp.test/r", "put_OCSPURL(http://ocsp.test/r)", true},
      {"tURL", "", "http://127.0.0.1:1/time", "put_TURL(http://127.0.0.1:1/time)", true},
      {"gvURL", "", "http://127.0.0.1:1/gv", "put_GVURL(http://127.0.0.1:1/gv)", true},
      {"hURL", "", "http://127.0.0.1:1/h?a=1", "put_HURL(http://127.0.0.1:1/h?a=1)", true},
      {"ntpServer", "", "srv", "put_NTPServer(srv)", true},
      {"ocspAPI", "", "api", "put_OCSPAPI(api)", false},
      {"dcURL", "", "http://127.0.0.1:1/dc", "put_DCURL(http://127.0.0.1:1/dc)", true},
      {"ejsURL", "", "http://127.0.0.1:1/e.js", "put_EJSURL(http://127.0.0.1:1/e.js)", true},
      {"mkURL", "", "http://127.0.0.1:1/mk", "put_MKURL(http://127.0.0.1:1/mk)", true},
      {"signatureReasons", reasons, "[\"Witness\", 2, true]",
       "put_SignatureReasons([\"Witness\", 2, true])", true},
      {"encryptLog", false, true, "put_EncryptLog(true)", true},
  };
  const QMetaObject* meta = s.facade->metaObject();
  // The rows run on one facade, and a write can change an earlier property: markOnly set to true
  // turns readOnly off again. A row therefore reads its value back before the next one writes.
  for (const row& r : rows) {
    int index = meta->indexOfProperty(r.name);
    // indexOfProperty gives -1 for a name that is not declared, so a misspelled row stops here.
    ASSERT_GE(index, 0) << r.name;
    QMetaProperty property = meta->property(index);
    ASSERT_TRUE(property.isWritable()) << r.name;
    EXPECT_EQ(Read(s.facade.get(), r.name), r.initial) << r.name;
    // The spy listens to the signal the property itself declares. A property without one would
    // give an invalid spy and fail the count below.
    QSignalSpy spy(s.facade.get(), property.notifySignal());
    log_mark mark;
    // setProperty returns false for an undeclared name, for which it would add a dynamic property,
    // and for a value that does not convert to the property's type.
    ASSERT_TRUE(s.facade->setProperty(r.name, r.written)) << r.name;
    if (r.log) {
      EXPECT_EQ(Count(mark.Since(), r.log), 1u) << r.name << " log: " << mark.Since();
    } else {
      // Such a property must leave no write line at all, so the search is for the bare prefix and
      // not for one name.
      EXPECT_EQ(Count(mark.Since(), std::string("put_")), 0u) << r.name;
    }
    ASSERT_EQ(spy.count(), 1) << r.name;
    EXPECT_EQ(spy.at(0).at(0), r.written) << r.name;
    // The signal carries the reasons as they were written, but the getter returns them normalised:
    // the number 2 and the boolean come back as strings. They are compared as parsed JSON after
    // the loop.
    if (std::string(r.name) != "signatureReasons") {
      EXPECT_EQ(Read(s.facade.get(), r.name), r.written) << r.name;
    }
  }
  // The reasons as the page reads them: one text per element.
  EXPECT_EQ(QJsonDocument::fromJson(s.facade->get_SignatureReasons().toUtf8()).array(),
            (QJsonArray{"Witness", "2", "true"}));
  // Reset must keep the normalised text, so that is what the last loop compares with, not the text
  // in the row.
  const QString written_reasons = s.facade->get_SignatureReasons();

  s.facade->Reset();
  for (const row& r : rows) {
    QVariant expected = r.kept ? r.written : r.initial;
    if (std::string(r.name) == "signatureReasons") expected = written_reasons;
    EXPECT_EQ(Read(s.facade.get(), r.name), expected) << r.name << " after Reset";
  }
  // Reset keeps this switch, so it is still on here and the test has to turn it off itself.
  s.facade->put_EncryptLog(false);
}

TEST(VexoReaderActiveXProperties, ModeSwitchesFollowEachOther) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  // qrOnly: its own line, then markOnly's, and the two signals in order.
  std::vector<std::string> order;
  // Both handlers append to one list, so the list shows the order across the two signals, which
  // two separate spies would not.
  QObject::connect(x, &VexoReaderActiveX::markOnlyChanged, x,
                   [&](bool v) { order.push_back(std::string("markOnly:") + (v ? "1" : "0")); });
  QObject::connect(x, &VexoReaderActiveX::qrOnlyChanged, x,
                   [&](bool v) { order.push_back(std::string("qrOnly:") + (v ? "1" : "0")); });
  log_mark mark;
  x->put_QrOnly(true);
  std::string log = mark.Since();
  size_t qr = log.find("put_QrOnly(true)");
  size_t markonly = log.find("put_MarkOnly(true)");
  ASSERT_NE(qr, std::string::npos);
  ASSERT_NE(markonly, std::string::npos);
  // The log and the signals run in opposite orders. put_QrOnly writes its line, then makes the
  // whole markOnly change with its line and signal, and only then sends its own signal.
  EXPECT_LT(qr, markonly);
  EXPECT_EQ(order, (std::vector<std::string>{"markOnly:1", "qrOnly:1"}));
  EXPECT_TRUE(x->get_MarkOnly());
  EXPECT_TRUE(x->get_QrOnly());
  EXPECT_FALSE(x->get_ReadOnly());
  // Read-only and mark-only exclude each other: turning either one on turns the other off, checked
  // here in both directions.
  x->put_ReadOnly(true);
  EXPECT_FALSE(x->get_MarkOnly());
  x->put_MarkOnly(true);
  EXPECT_FALSE(x->get_ReadOnly());
  x->put_ReadOnly(false);
  VexoReader* r = x->GetReader();
  // Writing readOnly as false grants filling, signing, annotating and marking. The design
  // permission is not part of that and stays off.
  EXPECT_TRUE(r->m_bFillPermission && r->m_bSignPermission && r->m_bAnnotatePermission &&
              r->m_bMarkPermission);
  EXPECT_FALSE(r->m_bDesignPermission);

  // qrURL writes through mkURL: both lines, both signals, one value.
  order.clear();
  QObject::connect(x, &VexoReaderActiveX::mkURLChanged, x,
                   [&](QString) { order.push_back("mkURL"); });
  QObject::connect(x, &VexoReaderActiveX::qrURLChanged, x,
                   [&](QString) { order.push_back("qrURL"); });
  log_mark mark2;
  x->put_QRURL(QString());
  EXPECT_EQ(Count(mark2.Since(), "put_QRURL()"), 1u);
  EXPECT_EQ(Count(mark2.Since(), "put_MKURL()"), 1u);
  EXPECT_EQ(order, (std::vector<std::string>{"mkURL", "qrURL"}));
  EXPECT_EQ(x->get_QRURL(), x->get_MKURL());

  // userInfo that is no object keeps the user and still signals.
  x->put_UserInfo(
      QStringLiteral("{\"user_id\": \"u1\", \"user_name\": \"N\", "
                     "\"user_roles\": [\"cra\", \"\"]}"));
  // Created after the valid write, so the one signal it counts belongs to the text that is no
  // object.
  QSignalSpy spy(x, &VexoReaderActiveX::userInfoChanged);
  x->put_UserInfo(QStringLiteral("[1]"));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(x->get_UserID(), QStringLiteral("u1"));
  EXPECT_EQ(x->get_UserName(), QStringLiteral("N"));
  EXPECT_EQ(QJsonDocument::fromJson(x->get_UserInfo().toUtf8()).object()["user_roles"].toArray(),
            (QJsonArray{"cra"}));

  // Reasons: "[]" and text that is no array keep the list and signal nothing.
  const QString before = x->get_SignatureReasons();
  QSignalSpy reasons(x, &VexoReaderActiveX::signatureReasonsChanged);
  for (const char* text : {"[]", "{\"a\": 1}", "nope"}) {
    x->put_SignatureReasons(QString::fromLatin1(text));
    EXPECT_EQ(x->get_SignatureReasons(), before) << text;
  }
  EXPECT_EQ(reasons.count(), 0);

  // gvURL written empty reads empty, signals nothing and the reader keeps
  // the previous address.
  x->put_GVURL(QStringLiteral("http://127.0.0.1:1/gv"));
  // The address is set before the spy exists, so a count of 0 speaks for the empty write alone.
  // After it the facade and the reader differ: the facade reports an empty address while the
  // reader still holds the earlier one.
  QSignalSpy gv(x, &VexoReaderActiveX::gvURLChanged);
  x->put_GVURL(QString());
  EXPECT_EQ(x->get_GVURL(), QString());
  EXPECT_EQ(gv.count(), 0);
  EXPECT_EQ(RF_VXWS2QString(r->m_wsGVURL.c_str()), QStringLiteral("http://127.0.0.1:1/gv"));

  // currentPage without a document: the line and nothing else.
  QSignalSpy page(x, &VexoReaderActiveX::currentPageChanged);
  log_mark mark3;
  x->put_CurrentPage(2);
  EXPECT_EQ(Count(mark3.Since(), "put_CurrentPage(2)"), 1u);
  EXPECT_EQ(page.count(), 0);
}

TEST(VexoReaderActiveXProperties, ExtraScriptComesOnlyFromTheConfiguredServer) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
  // The settings outlast the test, so the old entry is kept and put back at the end. An invalid
  // QVariant means there was none, and then the key is removed instead of being written empty.
  const QVariant saved = settings.value(QStringLiteral("server"));
  settings.setValue(QStringLiteral("server"), QStringLiteral("https://trial.test/site"));
  // Plain http, another host, another port: refused before any request.
  for (const char* url : {"http://trial.test/e.js", "https://other.test/e.js",
                          "https://trial.test:8443/e.js", "file:///etc/passwd"}) {
    // Put in before each write, so an empty script afterwards shows that a refusal also clears the
    // old one. The refused address itself still reads back from the property.
    s.Reader()->m_ExtraDocumentScript = QStringLiteral("old");
    log_mark mark;
    x->put_EJSURL(QString::fromLatin1(url));
    EXPECT_EQ(s.Reader()->m_ExtraDocumentScript, QString()) << url;
    EXPECT_EQ(x->get_EJSURL(), QString::fromLatin1(url));
    EXPECT_EQ(Count(mark.Since(), "put_EJSURL: refused"), 1u) << url;
  }
  x->put_EJSURL(QString());
  EXPECT_EQ(s.Reader()->m_ExtraDocumentScript, QString());
  if (saved.isValid())
    settings.setValue(QStringLiteral("server"), saved);
  else
    settings.remove(QStringLiteral("server"));
}

TEST(VexoReaderActiveXProperties, MarksAndDataDefinitionFromTheServer) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  nettest::StandIn server;
  // The two lists differ in form: one holds its names under "field" in mark_list, the other under
  // "name" in qrr_list. The entry with an empty field must not become a mark.
  QJsonObject routes{
      {"/mk",
       QJsonObject{{"json", QJsonObject{{"status", "success"},
                                        {"mark_list", QJsonArray{QJsonObject{{"field", "A"}},
                                                                 QJsonObject{{"field", ""}},
                                                                 QJsonObject{{"field", "B"}}}}}}}},
      {"/qr",
       QJsonObject{{"json", QJsonObject{{"status", "success"},
                                        {"qrr_list", QJsonArray{QJsonObject{{"name", "Q"}}}}}}}},
      {"/fail", QJsonObject{{"json", QJsonObject{{"status", "fail"}}}}},
      {"/dc", QJsonObject{{"json",
                           QJsonObject{{"data_check_list", QJsonArray{}},
                                       {"initialize_script", QJsonObject{{"script", "init()"}}}}}}},
  };
  ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}));
  struct row {
    const char* path;
    bool qr;
    std::vector<const char*> marks;
  };
  // Each row starts with the marks of the one before, so the order matters: the failed answer has
  // to remove "Q", and the empty address has to remove "A" and "B". The fourth row fetches the
  // first kind of list through the other property, so the answer and not the property decides how
  // it is read.
  const std::vector<row> rows = {
      {"/mk", false, {"A", "B"}}, {"/qr", true, {"Q"}}, {"/fail", false, {}},
      {"/mk", true, {"A", "B"}},  {"", false, {}},
  };
  for (const row& r : rows) {
    const QString url = *r.path ? server.Url(QString::fromLatin1(r.path)) : QString();
    if (r.qr)
      x->put_QRURL(url);
    else
      x->put_MKURL(url);
    // Both getters must give the same address whichever property was written, since the two share
    // one value.
    EXPECT_EQ(x->get_MKURL(), url);
    EXPECT_EQ(x->get_QRURL(), url);
    for (const char* name : {"A", "B", "Q"}) {
      // The names are compared as std::string because == on two const char pointers would compare
      // addresses and not text.
      bool in = std::find_if(r.marks.begin(), r.marks.end(), [&](const char* m) {
                  return std::string(m) == name;
                }) != r.marks.end();
      EXPECT_EQ(s.Reader()->HasMarkName(QString::fromLatin1(name)), in) << r.path << " " << name;
    }
  }
  // The data definition arrives before the write returns.
  x->put_DCURL(server.Url(QStringLiteral("/dc")));
  EXPECT_EQ(x->GetInitializeScript(), QStringLiteral("init()"));
  EXPECT_EQ(x->get_DCURL(), server.Url(QStringLiteral("/dc")));
  // Written empty, nothing is fetched and nothing signalled.
  QSignalSpy dc(x, &VexoReaderActiveX::dcURLChanged);
  x->put_DCURL(QString());
  EXPECT_EQ(dc.count(), 0);
  EXPECT_EQ(x->get_DCURL(), QString());
}

}  // namespace

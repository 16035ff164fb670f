// The page's scripts, data definitions, dictionaries and clinical data; the
// file cache, catalog entries, auto-save restore, history form data and
// modal dialogs. Oracles: qpdf for saved files, jq for JSON values, the
// network tests' stand-in server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "framework/form/rf_formconfig.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "vexo_activex_fixture.h"
#include "zaz_stand_in.h"

namespace {

using namespace vexoax;

std::string Widget(int objnum, int y) {
  return "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [5 " + std::to_string(y) + " 95 " +
         std::to_string(y + 8) + "] >>";
}

// Field "a" (object 4) with the widgets 5 and 6, and the text field "b" (7).
std::string TwoWidgetForm(const std::string& file, const std::string& info_extra = "",
                          const std::string& catalog_extra = "") {
  return docfix::WriteDoc(file, {"5 0 R 6 0 R 7 0 R"},
                          {"<< /FT /Tx /T (a) /Kids [5 0 R 6 0 R] >>", Widget(5, 80), Widget(6, 60),
                           "<< /Type /Annot /Subtype /Widget /FT /Tx /T (b) /Rect [5 20 95 28] >>",
                           "<< /Producer (test) " + info_extra + " >>"},
                          "/AcroForm << /Fields [4 0 R 7 0 R] >> " + catalog_extra,
                          "/Root 1 0 R /Info 8 0 R");
}

// The JavaScript of the trigger in the object's AA, as qpdf reads the file.
std::string QpdfScript(const std::string& path, int objnum, const char* trigger) {
  auto resolve = [&](QJsonValue v) {
    QString text = v.toString();
    if (text.endsWith(QLatin1String(" 0 R")))
      return QJsonValue(QpdfObject(path, text.section(' ', 0, 0).toInt()));
    return v;
  };
  QJsonObject object = QpdfObject(path, objnum);
  QJsonObject aa = resolve(object["/AA"]).toObject();
  QJsonObject action = resolve(aa[QString::fromLatin1(trigger)]).toObject();
  QString js = action["/JS"].toString();
  return (js.startsWith(QLatin1String("u:")) ? js.mid(2) : js).toStdString();
}

std::string Jq(const std::string& json) {
  std::string out;
  const std::string file = vxtest::ScratchDir() + "/v.json";
  vxtest::WriteFile(file, json);
  vxtest::RunCommand("jq -cS . " + vxtest::ShellQuote(file) + " 2>&1", &out);
  return out;
}

TEST(VexoReaderActiveXScripts, LogicalScriptsReadBackAsWritten) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  const QString full = QStringLiteral(
      "{\"ds_name\": \"AGE\", \"calc_script\": \"c()\", \"check_script\": \"k()\", "
      "\"check_desc\": \"d\", \"valid_script\": \"v()\", \"button_up_script\": \"u()\", "
      "\"blur_script\": \"b()\", \"change_script\": \"h()\", \"forbidden\": 1}");
  x->SetLogicalScript(QStringLiteral("f1"), full);
  const QString read = x->GetLogicalScript(QStringLiteral("f1"));
  QJsonObject object = QJsonDocument::fromJson(read.toUtf8()).object();
  EXPECT_EQ(object["name"].toString(), QStringLiteral("f1"));
  EXPECT_EQ(object["blur_script"].toString(), QStringLiteral("b()"));
  EXPECT_EQ(object["forbidden"].toInt(), 1);
  EXPECT_TRUE(read.endsWith(QLatin1Char('\n')));
  // Written back as read, nothing changes.
  x->SetLogicalScript(QStringLiteral("f1"), read);
  EXPECT_EQ(x->GetLogicalScript(QStringLiteral("f1")), read);

  struct row {
    const char* json;
    bool changes;
  };
  const std::vector<row> rows = {{"{}", false}, {"", false}, {"[1]", false}, {"no", false}};
  for (const row& r : rows) {
    x->SetLogicalScript(QStringLiteral("f1"), QString::fromLatin1(r.json));
    EXPECT_EQ(x->GetLogicalScript(QStringLiteral("f1")), read) << r.json;
  }
  // A script of one member clears the others.
  x->SetLogicalScript(QStringLiteral("f1"), QStringLiteral("{\"calc_script\": \"only()\"}"));
  object = QJsonDocument::fromJson(x->GetLogicalScript(QStringLiteral("f1")).toUtf8()).object();
  EXPECT_EQ(object["calc_script"].toString(), QStringLiteral("only()"));
  for (const char* cleared : {"ds_name", "check_script", "blur_script", "change_script"})
    EXPECT_EQ(object[cleared].toString(), QString()) << cleared;
  EXPECT_EQ(object["forbidden"].toInt(), 0);
  EXPECT_EQ(x->GetLogicalScript(QStringLiteral("nosuch")), QString());

  x->SetInitializeScript(QStringLiteral("init()"));
  x->SetLogicalControlScript(QStringLiteral("control()"));
  EXPECT_EQ(x->GetInitializeScript(), QStringLiteral("init()"));
  EXPECT_EQ(x->GetLogicalControlScript(), QStringLiteral("control()"));
  // Reset empties the data definition.
  x->Reset();
  EXPECT_EQ(x->GetLogicalScript(QStringLiteral("f1")), QString());
  EXPECT_EQ(x->GetInitializeScript(), QString());
  EXPECT_EQ(x->GetLogicalControlScript(), QString());
}

TEST(VexoReaderActiveXScripts, EmbeddedScriptsLandWhereQpdfFindsThem) {
  VX_REQUIRE_TOOL("qpdf");
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  EXPECT_EQ(x->GetEmbeddedScript(QStringLiteral("a"), QStringLiteral("calc_script")), QString());
  const std::string path = TwoWidgetForm("embedded.pdf");
  ASSERT_TRUE(s.Open(path));
  struct row {
    const char* type;
    const char* script;
    std::vector<int> objects;  // where the action is stored
    const char* key;
  };
  const std::vector<row> rows = {
      {"calc_script", "event.value = 1;", {4}, "/C"},
      {"valid_script", "event.rc = true;", {4}, "/V"},
      {"button_up_script", "app.beep(0);", {5, 6}, "/U"},
      {"blur_script", "blurred();", {5, 6}, "/Bl"},
  };
  for (const row& r : rows) {
    x->SetEmbeddedScript(QStringLiteral("a"), QString::fromLatin1(r.type),
                         QString::fromLatin1(r.script));
    EXPECT_EQ(x->GetEmbeddedScript(QStringLiteral("a"), QString::fromLatin1(r.type)),
              QString::fromLatin1(r.script))
        << r.type;
  }
  // Another letter case is no type: nothing read, nothing written.
  x->SetEmbeddedScript(QStringLiteral("b"), QStringLiteral("Calc_Script"), QStringLiteral("x()"));
  EXPECT_EQ(x->GetEmbeddedScript(QStringLiteral("a"), QStringLiteral("CALC_SCRIPT")), QString());
  EXPECT_EQ(x->GetEmbeddedScript(QStringLiteral("nosuch"), QStringLiteral("calc_script")),
            QString());
  log_mark mark;
  x->SetEmbeddedScript(QString(), QStringLiteral("calc_script"), QStringLiteral("x()"));
  EXPECT_EQ(Count(mark.Since(), "SetEmbeddedScript"), 0u);

  s.Doc()->SetModified(1, 1);
  ASSERT_TRUE(s.Doc()->Save(nullptr, 1));
  for (const row& r : rows)
    for (int objnum : r.objects)
      EXPECT_EQ(QpdfScript(path, objnum, r.key), r.script) << r.type << " in " << objnum;
  EXPECT_EQ(QpdfScript(path, 7, "/C"), "");
}

TEST(VexoReaderActiveXScripts, ClinicalDataReachesTheScriptsAsParsedValues) {
  VX_REQUIRE_TOOL("jq");
  facade_scope s;
  s.RecordScripts();
  VexoReaderActiveX* x = s.facade.get();
  ASSERT_TRUE(s.Open(TwoWidgetForm("clinical.pdf")));
  const std::string prefix = "RIZIVA.__setGlobalData(";
  auto last_argument = [&]() {
    for (auto it = s.factory.runs.rbegin(); it != s.factory.runs.rend(); ++it)
      if (it->rfind(prefix, 0) == 0)
        return it->substr(prefix.size(), it->size() - prefix.size() - 1);
    return std::string();
  };
  struct row {
    const char* given;
    const char* reaches;  // as jq reads it
  };
  const std::vector<row> rows = {
      {"{\"visit\": \"V1\", \"n\": 2.50, \"list\": [1, \"a\"]}",
       "{\"visit\": \"V1\", \"n\": 2.50, \"list\": [1, \"a\"]}"},
      // A closing parenthesis and a script in a value stay data.
      {"{\"x\": \"1); evil(\"}", "{\"x\": \"1); evil(\"}"},
      // Text that is no JSON gives the scripts an empty object.
      {"{\"a\": 1}); evil(", "{}"},
  };
  for (const row& r : rows) {
    log_mark mark;
    x->SetGlobalData(QString::fromLatin1(r.given));
    EXPECT_EQ(x->GetGlobalData(), QString::fromLatin1(r.given));
    EXPECT_EQ(Jq(last_argument()), Jq(r.reaches)) << r.given;
    EXPECT_EQ(Count(mark.Since(), "SetGlobalData()"), 1u);
    EXPECT_EQ(Count(mark.Since(), "visit"), 0u);
  }
  EXPECT_EQ(x->ExecPDFScript(QStringLiteral("secret()")), QStringLiteral("ok"));
  EXPECT_EQ(s.factory.runs.back(), "secret()");
  EXPECT_EQ(x->ExecPDFScript(QString()), QString());

  log_mark mark;
  x->ClearGlobalVars();
  const std::string log = mark.Since();
  size_t at = 0;
  for (const char* line :
       {"ClearGlobalVars()", "ClearGlobalData()", "ClearSubjectData()", "ClearSASData()"}) {
    size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << line;
    at = next;
  }
  EXPECT_EQ(x->GetGlobalData(), QString());
  EXPECT_EQ(s.factory.runs.back(), "RIZIVA.__setSASData({})");
}

TEST(VexoReaderActiveXScripts, DocumentsRunTheExtraScriptWhenTheyOpen) {
  facade_scope s;
  s.RecordScripts();
  ASSERT_TRUE(s.Open(TwoWidgetForm("noextra.pdf")));
  EXPECT_EQ(std::count(s.factory.runs.begin(), s.factory.runs.end(), "extra();"), 0);
  s.Reader()->m_ExtraDocumentScript = QStringLiteral("extra();");
  ASSERT_TRUE(s.Open(TwoWidgetForm("extra.pdf")));
  EXPECT_EQ(std::count(s.factory.runs.begin(), s.factory.runs.end(), "extra();"), 1);
}

// The document's own scripts (its JavaScript name tree in name order, each
// with the JavaScript of its Next chain), then the reader's extra script,
// then the open action: once each as the document opens in a window.
TEST(VexoReaderActiveXScripts, DocumentScriptsRunAtOpenBeforeTheOpenAction) {
  const std::string scripts =
      "/Names << /JavaScript << /Names [(alpha) << /S /JavaScript /JS (first();) /Next << /S "
      "/JavaScript /JS (chained();) >> >> (beta) << /S /JavaScript /JS (second();) >>] >> >> ";
  const std::string open = "/OpenAction << /S /JavaScript /JS (opened();) >>";
  struct row {
    const char* name;
    int embedded;
    const char* extra;
    std::string catalog;
    std::vector<std::string> runs;
  };
  const std::vector<row> rows = {
      {"all",
       1,
       "extra();",
       scripts + open,
       {"first();", "chained();", "second();", "extra();", "opened();"}},
      {"no extra", 1, "", scripts + open, {"first();", "chained();", "second();", "opened();"}},
      {"no document scripts", 1, "extra();", open, {"extra();", "opened();"}},
      // The reader's switch for embedded scripts holds for document scripts
      // as for field scripts; the reader's own extra script still runs.
      {"embedded off", 0, "extra();", scripts, {"extra();"}},
  };
  const std::set<std::string> ours = {"first();", "chained();", "second();", "extra();",
                                      "opened();"};
  for (const row& r : rows) {
    facade_scope s;
    s.RecordScripts();
    s.Reader()->m_bEmbeddedJS = r.embedded;
    s.Reader()->m_ExtraDocumentScript = QString::fromLatin1(r.extra);
    ASSERT_TRUE(s.Open(TwoWidgetForm("docjs.pdf", "", r.catalog))) << r.name;
    std::vector<std::string> runs;
    for (const std::string& run : s.factory.runs)
      if (ours.count(run)) runs.push_back(run);
    EXPECT_EQ(runs, r.runs) << r.name;
  }
}

TEST(VexoReaderActiveXScripts, DictionariesAndDataDefinitions) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  EXPECT_FALSE(x->ImportDictData(QString()));
  EXPECT_EQ(s.Reader()->GetGlobalDictConfig(), nullptr);
  EXPECT_TRUE(x->ImportDictData(QStringLiteral("[{\"item\": \"Male\", \"name\": \"SEX\"}]")));
  CRF_DictConfig* config = s.Reader()->GetGlobalDictConfig();
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->GetDict(L"SEX"));
  // Text that is no dictionary list keeps the one there.
  EXPECT_FALSE(x->ImportDictData(QStringLiteral("{\"a\": 1}")));
  EXPECT_EQ(s.Reader()->GetGlobalDictConfig(), config);
  EXPECT_FALSE(x->ImportDataSpec(QString()));
  log_mark mark;
  EXPECT_TRUE(x->ImportDataSpec(QStringLiteral("{\"initialize_script\": {\"script\": \"i()\"}}")));
  EXPECT_EQ(Count(mark.Since(), "ImportDataSpec"), 1u);
  EXPECT_EQ(Count(mark.Since(), "i()"), 0u);
}

TEST(VexoReaderActiveXMisc, FileCacheKeysStayInTheirFolder) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  const QString folder = VexoReaderActiveX::FileCacheFolder();
  struct row {
    const char* key;
    const char* file;
  };
  const std::vector<row> rows = {
      {"plain.txt", "plain.txt"}, {"../x", "%2E.%2Fx"}, {".hidden", "%2Ehidden"},
      {"a/b", "a%2Fb"},           {"a%2Fb", "a%252Fb"}, {"sp ace", "sp%20ace"},
      {"\xc3\xbc", "%C3%BC"},
  };
  for (const row& r : rows) {
    const QString key = QString::fromUtf8(r.key);
    log_mark mark;
    x->SetFileCache(key, QStringLiteral("data of ") + key);
    EXPECT_EQ(Count(mark.Since(), std::string("SetFileCache(") + r.key + ")"), 1u);
    EXPECT_EQ(Count(mark.Since(), "data of"), 0u);
    const QString file = folder + QLatin1Char('/') + QString::fromLatin1(r.file);
    EXPECT_TRUE(QFileInfo::exists(file)) << r.key;
    struct stat file_info;
    ASSERT_EQ(stat(file.toUtf8().constData(), &file_info), 0) << r.key;
    EXPECT_EQ(file_info.st_mode & 0777, 0600u) << r.key;
    EXPECT_EQ(x->GetFileCache(key), QStringLiteral("data of ") + key) << r.key;
  }
  // Nothing landed outside the folder, and each key has its own file.
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/../x")));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), (int)rows.size());
  struct stat info;
  ASSERT_EQ(stat(folder.toUtf8().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  x->SetFileCache(QStringLiteral("../x"), QString());
  EXPECT_EQ(x->GetFileCache(QStringLiteral("../x")), QString());
  EXPECT_EQ(x->GetFileCache(QStringLiteral("never")), QString());
}

TEST(VexoReaderActiveXMisc, CatalogEntriesAreSavedAndMarkTheDocument) {
  VX_REQUIRE_TOOL("qpdf");
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  EXPECT_EQ(x->GetMetaData(QStringLiteral("Study")), QString());
  const std::string path = TwoWidgetForm("meta.pdf");
  ASSERT_TRUE(s.Open(path));
  s.Doc()->SetModified(0, 0);
  x->SetMetaData(QStringLiteral("Study"), QStringLiteral("Étude 7"));
  EXPECT_EQ(x->GetMetaData(QStringLiteral("Study")), QStringLiteral("Étude 7"));
  EXPECT_TRUE(s.Doc()->IsModified());
  ASSERT_TRUE(s.Doc()->Save(nullptr, 1));
  QString entry = QpdfObject(path, 1)["/Study"].toString();
  EXPECT_EQ(entry, QStringLiteral("u:Étude 7"));
}

TEST(VexoReaderActiveXMisc, RestoreByAutoSaveReopensTheCopyUnderTheSameUrl) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  const std::string path = TwoWidgetForm("autosave.pdf");
  ASSERT_TRUE(s.Open(path));
  CRF_Document* doc = s.Doc();
  const QString url = QStringLiteral("https://trial.test/files/autosave.pdf");
  doc->m_wsSourceURL = RF_QString2VXWS(url);
  CRF_App::Get()->m_URLFileParams[url] =
      QStringLiteral("{\"file_id\": \"F77\", \"project_id\": \"P\"}");
  ASSERT_TRUE(x->SetFieldValue(QStringLiteral("b"), QStringLiteral("restored")));
  ASSERT_TRUE(doc->AddAutoSaveRecord());
  QTest::qWait(20);
  ASSERT_TRUE(doc->AddAutoSaveRecord());
  QJsonArray list = QJsonDocument::fromJson(x->GetAutoSaveList().toUtf8()).array();
  ASSERT_GE(list.size(), 2);
  const QString name = list.last().toObject()["file_name"].toString();
  QString json_path;
  const QString copy = doc->GetAutoSaveFilePath(name, json_path);

  // A copy that does not open leaves the open document as it was.
  const QString broken_name = list.first().toObject()["file_name"].toString();
  ASSERT_NE(broken_name, name);
  vxtest::WriteFile(doc->GetAutoSaveFilePath(broken_name, json_path).toStdString(), "not a pdf");
  doc->SetModified(1, 1);
  x->RestoreByAutoSave(broken_name);
  Flush();
  EXPECT_EQ(s.Doc(), doc);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(s.Reader()->CountDocuments(), 1);

  // A name that is not listed leaves the document alone.
  x->RestoreByAutoSave(QStringLiteral("nosuch.pdf"));
  Flush();
  EXPECT_EQ(s.Doc(), doc);
  x->RestoreByAutoSave(name);
  Flush();
  CRF_Document* restored = s.Doc();
  ASSERT_TRUE(restored);
  EXPECT_NE(restored, doc);
  EXPECT_EQ(RF_VXWS2QString(restored->m_wsSourceURL.c_str()), url);
  EXPECT_EQ(vxtest::RunCommand(
                "cmp " + vxtest::ShellQuote(copy.toStdString()) + " " +
                vxtest::ShellQuote(RF_VXWS2QString(restored->GetFilePath().c_str()).toStdString())),
            0);
}

TEST(VexoReaderActiveXMisc, HistoryFormDataAsksTheServerSafely) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  ASSERT_TRUE(s.Open(TwoWidgetForm("history.pdf", "/RZBH (S 01&x)")));
  // Without an address nothing is sent.
  EXPECT_FALSE(x->ImportHistoryFormData());
  nettest::StandIn server;
  QJsonObject routes{
      {"/404", QJsonObject{{"status", 404}, {"body", "gone"}}},
      {"/text", QJsonObject{{"body", "not json"}}},
      {"/other", QJsonObject{{"json", QJsonObject{{"status", "fail"}, {"form_data", "<a/>"}}}}},
      {"/empty", QJsonObject{{"body", ""}}},
  };
  ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}));
  for (const char* route : {"/404", "/text", "/other", "/empty"}) {
    x->put_HURL(server.Url(QString::fromLatin1(route)) + QStringLiteral("?visit=2"));
    EXPECT_FALSE(x->ImportHistoryFormData()) << route;
  }
  QList<QJsonObject> requests = server.Requests();
  ASSERT_EQ(requests.size(), 4);
  // The subject number arrives as one query value, encoded.
  EXPECT_EQ(requests[0]["query"].toString(), QStringLiteral("visit=2&RZBH=S%2001%26x"));
  EXPECT_EQ(requests[0]["query_pairs"].toArray()[1].toArray()[1].toString(),
            QStringLiteral("S 01&x"));
}

TEST(VexoReaderActiveXMisc, ModalDialogsAndGlobalParameters) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  EXPECT_FALSE(x->HasActiveModal());
  x->CloseActiveModal();
  // A dialog that refuses to close ends the loop instead of hanging it.
  struct stubborn : QDialog {
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void reject() override {}
  } dialog;
  dialog.setModal(true);
  dialog.show();
  Flush();
  EXPECT_TRUE(x->HasActiveModal());
  x->CloseActiveModal();
  EXPECT_TRUE(x->HasActiveModal());
  dialog.hide();
  Flush();
  EXPECT_FALSE(x->HasActiveModal());

  EXPECT_FALSE(x->GetGlobalParameter(QStringLiteral("p")).isValid());
  x->SetGlobalParameter(QStringLiteral("p"), QVariant(42));
  x->SetGlobalParameter(QString(), QVariant(1));
  VexoReaderActiveX other(false, nullptr);
  EXPECT_EQ(other.GetGlobalParameter(QStringLiteral("p")), QVariant(42));
  EXPECT_FALSE(other.GetGlobalParameter(QString()).isValid());
}

}  // namespace

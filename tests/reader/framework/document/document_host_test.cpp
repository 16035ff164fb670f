// The document model reaches the reader and the application only through
// the interfaces it declares: these tests run it on small fakes of them,
// with no reader and no application object.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../../../pdf/pdf_open_test_util.h"
#include "framework/base/rf_app_services.h"
#include "framework/base/rf_file.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/document/rf_plain_host.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "test_support.h"

namespace {

using journal = std::vector<std::string>;

// std::string copies the bytes, so the result does not depend on how long the encoded text lives.
// The copy stops at the first NUL character.
std::string Utf8(const vx_wstring& text) { return text.UTF8Encode().c_str(); }

// Answers with fixed values and writes the document's life-cycle calls to a log in the order they
// arrive. The tests compare that log as a whole, so logging one more callback here changes the
// journals they must expect.
class fake_host : public IRF_DocumentHost {
 public:
  // The same id on each call, so a test can look for it in the saved records. Two records made
  // under this host carry equal ids.
  vx_wstring MR_GenerateUUID() override { return vx_wstring(L"uuid-fake"); }
  vx_wstring MR_GetServer() override { return vx_wstring(L"server-fake"); }
  vx_wstring MR_GetUserID() override { return vx_wstring(L"user-7"); }
  vx_wstring MR_GetUserName() override { return vx_wstring(L"Fake User"); }
  vx_wstring MR_GetAppName() override { return vx_wstring(L"app"); }
  vx_wstring MR_GetAppVersion() override { return vx_wstring(L"1"); }
  vx_wstring MR_GetMachineName() override { return vx_wstring(L"machine"); }
  vx_wstring MR_GetSystemVersion() override { return vx_wstring(L"system"); }
  CRF_DataSpecConfig* GetDataSpecConfig() const override { return nullptr; }

  void AddDocument(CRF_Document*) override { log.push_back("add"); }
  void RemoveDocument(CRF_Document*) override { log.push_back("remove"); }
  // Registers nothing and leaves no log entry, so the expected journals do not show that handlers
  // were asked for.
  int InstallMessageHandlers(CRF_Document*) override { return 1; }
  void OnDocWillOpen(CRF_Document*) override { log.push_back("will open"); }
  void OnDocDidOpen(CRF_Document*) override { log.push_back("did open"); }
  void OnDocWillClose(CRF_Document*) override { log.push_back("will close"); }
  void OnDocDidClose(CRF_Document*) override { log.push_back("did close"); }
  void OnDocWillSave(CRF_Document*) override { log.push_back("will save"); }
  void OnDocDidSave(CRF_Document*) override { log.push_back("did save"); }
  void OnDocDidModify(CRF_Document*) override { log.push_back("modified"); }
  void OnDocPermissionsDidChange(CRF_Document*) override { log.push_back("permissions"); }
  // Title updates and undo steps are swallowed without a log entry: a journal that matches says
  // nothing about whether they happened.
  void OnUpdateTitle(CRF_Document*, int) override {}
  void OnUndoStep(CRF_Document*, int, int) override {}
  // Keeps the event name and drops its arguments: isModifiedChanged is logged as "fire
  // isModifiedChanged".
  void ExecFireFunc(const QString& event, const QStringList&) override {
    log.push_back("fire " + event.toStdString());
  }
  vx_wstring GetCurrentUserName() const override { return vx_wstring(L"Fake User"); }
  // Read from the member at each call, so a test can flip the answer while a document is open.
  int IsSignPermissionOn() const override { return sign; }
  int IsAutoSaveOn() const override { return 0; }
  int IsQueryOn() const override { return 0; }
  int IsCopyOn() const override { return 1; }
  int IsPastDateOn() const override { return 1; }
  int IsFutureDateOn() const override { return 1; }
  int IsEmbeddedJSOn() const override { return 1; }
  int IsSystemJSOn() const override { return 1; }
  // An exact, case-sensitive match on the UTF-8 name: with masked = {"SECRET"}, SECRET gives 1 and
  // AGE gives 0.
  int IsMaskField(const vx_wstring& name) const override {
    return masked.count(Utf8(name)) ? 1 : 0;
  }
  // The overload by field object does not consult the masked set, so masking in these tests works
  // by name only.
  int IsMaskField(pdf_form_field*) const override { return 0; }
  bool IsFieldFrozen(const vx_wstring&) const override { return false; }
  bool IsFieldExternalLocked(const vx_wstring&) const override { return false; }
  bool FindVarValue(const vx_wstring&, vx_wstring&) override { return false; }

  // Public so that a test can clear it before a step and then compare just the events of that
  // step.
  journal log;
  int sign = 1;
  std::set<std::string> masked;
};

// A page and one text field "AGE" with the value 41.
std::string WriteForm(const std::string& name) {
  // An object's number is its place in this list, counted from 1: the widget is 4 0 R and the
  // title dictionary 5 0 R. Adjacent literals without a comma form one object, as in the widget's
  // two lines. Inserting an entry shifts the numbers after it, and the references must follow.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (AGE) /V (41) /Rect [10 10 100 30] "
      "/P 3 0 R >>",
      "<< /Title (host) >>"};
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(objects, "/Root 1 0 R /Info 5 0 R").data);
  return path;
}

vx_wstring W(const std::string& text) { return vx_wstring::FromUTF8(text.c_str()); }

// Follows one document through opening, recording, saving, signing and closing. The steps build on
// each other: the save can only show the records added before it, and the log is cleared between
// steps.
TEST(DocumentHost, AFakeHostSeesTheDocumentsLifeAndAnswersForIt) {
  // Declared before the host, and so destroyed after it.
  pdfopen::context_scope ctx;
  fake_host host;
  // Filled before any record is added, so the answer is the same whether the name is asked about
  // on adding or on saving.
  host.masked = {"SECRET"};
  CRF_Document* doc =
      CRF_Document::ParseFile(&host, W(WriteForm("host.pdf")).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(&host, doc->GetReader());
  // The whole vector is compared, so an extra, missing or reordered event fails, not just a wrong
  // name.
  EXPECT_EQ((journal{"will open", "add", "did open"}), host.log);

  // Records take who and what from the host; a masked field's values stay
  // in the reader.
  pdf_datetime now;
  // AGE goes from 41, the value stored in the form, to 42. The second record differs in its field
  // name, which the host masks, and in its values.
  ASSERT_EQ(1, doc->AddDocumentModifyRecord(nullptr, now, 0, 0, L"AGE", L"", L"41", 0, 0, 0, L"42",
                                            0, 0, 0, L""));
  ASSERT_EQ(1, doc->AddDocumentModifyRecord(nullptr, now, 0, 0, L"SECRET", L"", L"", 0, 0, 0,
                                            L"hidden-value", 0, 0, 0, L""));
  // Drops the events of opening, and whatever the records may have logged, so the next comparison
  // covers the save alone.
  host.log.clear();
  ASSERT_TRUE(doc->Save(nullptr, 1));
  EXPECT_EQ((journal{"will save", "fire isModifiedChanged", "did save"}), host.log);
  std::string data = doc->GetModifiedData().c_str();
  EXPECT_NE(data.find("user-7"), std::string::npos) << data;
  EXPECT_NE(data.find("uuid-fake"), std::string::npos) << data;
  EXPECT_NE(data.find("42"), std::string::npos) << data;
  // This absence means something only because the checks above found the user, the id and 42 in
  // the same data; an empty string would pass it too.
  EXPECT_EQ(data.find("hidden-value"), std::string::npos) << data;

  // The sign switch is the host's.
  doc->SetInitialized(1);
  EXPECT_EQ(1, doc->CanFillSign());
  host.sign = 0;
  // Nothing but the host's switch changed between the two calls, so the document must ask again
  // and not keep its first answer of 1.
  EXPECT_EQ(0, doc->CanFillSign());

  host.log.clear();
  CRF_Document::CloseDocument(&host, doc);
  EXPECT_EQ((journal{"will close", "remove", "did close"}), host.log);
}

// The order of the lookups is the point here: asking with 0 must find nothing until a call with 1
// has created the form layer, and afterwards must return that same object.
TEST(DocumentHost, TheFormLayerComesWithoutAFormHost) {
  pdfopen::context_scope ctx;
  fake_host host;
  CRF_Document* doc =
      CRF_Document::ParseFile(&host, W(WriteForm("formlayer.pdf")).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(doc, nullptr);
  // The host is no form host: the form layer runs without a reset sink.
  EXPECT_EQ(nullptr, RF_GetFormHost(doc));
  EXPECT_EQ(nullptr, RF_GetInterForm(doc, 0));
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form, RF_GetInterForm(doc, 0));
  // The document's own accessor must lead to the same layer, not to a second one.
  EXPECT_EQ(form, doc->GetFormLayer(0));
  vx_string type;
  int hw = 0;
  // A missing inner form becomes a null field, which the next assertion reports instead of the
  // test crashing here.
  pdf_form_field* field = form->GetPDFInterForm() ? form->GetPDFInterForm()->GetField(0) : nullptr;
  ASSERT_NE(field, nullptr);
  EXPECT_EQ("41", Utf8(form->GetFieldValue(field, type, hw)));
  CRF_Document::CloseDocument(&host, doc);
}

// Two pages: a field's widget, a link and a note on the first, nothing on
// the second.
std::string WriteAnnotated(const std::string& name) {
  // Objects 4, 5 and 6 are the widget, the link and the note, all listed in the first page's
  // Annots. The second page comes last as object 7, which is why Kids reads 3 and 7. It has no
  // Annots key at all.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
      "<< /Type /Pages /Count 2 /Kids [3 0 R 7 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R 6 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (AGE) /V (41) /Rect [10 10 100 30] "
      "/P 3 0 R >>",
      "<< /Type /Annot /Subtype /Link /Rect [10 40 100 60] /A << /S /URI /URI (http://x) >> >>",
      "<< /Type /Annot /Subtype /Text /Rect [10 70 30 90] /Contents (note) >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(objects, "/Root 1 0 R").data);
  return path;
}

// Opens two documents on one host at the same time, so that the host's list, its index limits and
// the removal of an entry can be checked.
TEST(PlainDocumentHost, ListsItsDocumentsAndGivesPagesTheModelsOwnAnnotations) {
  pdfopen::context_scope ctx;
  CRF_PlainDocumentHost host;
  EXPECT_EQ(0, host.CountDocuments());
  CRF_Document* first =
      CRF_Document::ParseFile(&host, W(WriteAnnotated("plain-a.pdf")).c_str(), RF_OPEN_LOCAL);
  CRF_Document* second =
      CRF_Document::ParseFile(&host, W(WriteForm("plain-b.pdf")).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(&host, first->GetReader());
  ASSERT_EQ(2, host.CountDocuments());
  EXPECT_EQ(first, host.GetDocument(0));
  EXPECT_EQ(second, host.GetDocument(1));
  // With two documents the valid indexes are 0 and 1; one past the end and a negative index both
  // give null.
  EXPECT_EQ(nullptr, host.GetDocument(2));
  EXPECT_EQ(nullptr, host.GetDocument(-1));

  // Every annotation gets an object, and no handler: widgets, links and
  // notes alike are the model's own.
  ASSERT_EQ(2, first->GetPageCount());
  // Annotations expected per page, matching what WriteAnnotated puts there: three on the first,
  // none on the second.
  const int expected[] = {3, 0};
  for (int p = 0; p < 2; p++) {
    CRF_Page* page = first->GetPage(p);
    ASSERT_NE(page, nullptr);
    page->LoadAnnots();
    // Holds for the second page too: a page without annotations still has a list after loading,
    // and its count is 0.
    ASSERT_NE(page->GetAnnotList(), nullptr);
    EXPECT_EQ(expected[p], page->GetAnnotList()->Count()) << "page " << p;
    EXPECT_EQ(expected[p], page->CountAnnots()) << "page " << p;
    for (int i = 0; i < page->CountAnnots(); i++)
      EXPECT_EQ(nullptr, page->GetAnnotAt(i)->GetAnnotHandler()) << "page " << p << " #" << i;
  }
  EXPECT_EQ(nullptr, first->GetWidgetHandler());

  // Reading only: no signing, and records name nobody.
  first->SetInitialized(1);
  // The document is marked initialized just as in the fake host's test, where the answer was 1, so
  // the 0 comes from this host.
  EXPECT_EQ(0, first->CanFillSign());
  EXPECT_TRUE(host.MR_GetUserID().IsEmpty());
  EXPECT_FALSE(host.MR_GenerateUUID().IsEmpty());
  // Two calls in a row must differ, unlike the fake host's constant id.
  EXPECT_NE(host.MR_GenerateUUID(), host.MR_GenerateUUID());

  // Closing in any order takes each out of the list.
  CRF_Document::CloseDocument(&host, first);
  // Closing the first document moves the second from index 1 to index 0, so an index is not a
  // lasting handle on a document.
  ASSERT_EQ(1, host.CountDocuments());
  EXPECT_EQ(second, host.GetDocument(0));
  CRF_Document::CloseDocument(&host, second);
  EXPECT_EQ(0, host.CountDocuments());
}

// Counts the requests for a runtime and hands out none, so a test can see that the factory was
// reached without a script engine.
class fake_runtime_factory : public IRF_JSRuntimeFactory {
 public:
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override {
    ++made;
    return nullptr;
  }
  // Nothing was made, so there is nothing to delete. Release is empty as well, because the factory
  // is a member of fake_services and ends with it.
  void DeleteJSRuntime(IRF_JSRuntime*) override {}
  void Release() override {}
  int made = 0;
};

class fake_services : public IRF_DocumentServices {
 public:
  CRF_ActionHandler* GetActionHandler() override { return nullptr; }
  IRF_JSRuntimeFactory* GetJSRuntimeFactory() const override {
    // The getter is const but must return a mutable pointer. Counting through it is well defined
    // because the test's services object is not itself const.
    return const_cast<fake_runtime_factory*>(&factory);
  }
  fake_runtime_factory factory;
};

TEST(DocumentHost, ScriptRuntimesComeFromTheInstalledServices) {
  pdfopen::context_scope ctx;
  fake_host host;
  CRF_Document* doc =
      CRF_Document::ParseFile(&host, W(WriteForm("services.pdf")).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(nullptr, RF_GetDocumentServices());
  EXPECT_EQ(nullptr, doc->GetJSRuntime());  // no services: no scripts
  fake_services services;
  // The services are a local object behind a global pointer, so the pointer must be cleared before
  // this test returns.
  RF_SetDocumentServices(&services);
  doc->GetJSRuntime();
  // Exactly one request: the earlier call, made with no services installed, did not reach this
  // factory.
  EXPECT_EQ(1, services.factory.made);
  RF_SetDocumentServices(nullptr);
  CRF_Document::CloseDocument(&host, doc);
}

// Mostly null or empty answers: the test only asks whether an application is installed and whether
// a data folder follows from that.
class fake_app : public IRF_AppServices {
 public:
  QString GetApplicationFolder() const override { return QStringLiteral("/nowhere"); }
  CRF_Setting* GetSetting() override { return nullptr; }
  CRF_SqliteEngine* GetAutoSaveSqliteEngine() override { return nullptr; }
  QNetworkAccessManager* GetNetworkAccessManager() override { return nullptr; }
  int GetNetworkTimeout() const override { return 1000; }
  int GetUploadTimeout() const override { return 1000; }
  QString GetServerCAPath() const override { return QString(); }
  QString GetGlobalOCSPUrl() const override { return QString(); }
  QString GetDomainMapping(const QString&) const override { return QString(); }
  bool IsFileAudit() const override { return false; }
  bool IsStrongAudit() const override { return false; }
  QMap<QString, QString> GetURLFileParams() const override { return {}; }
};

// Checks the state before, during and after installation. It starts by asserting that nothing is
// installed, so a test that leaves its services behind makes this one fail.
TEST(AppServices, TheLowerAreasAskWhatIsInstalled) {
  ASSERT_EQ(nullptr, RF_GetAppServices());
  // The application's data folder exists only with an application.
  EXPECT_TRUE(RF_GetAppDataDir().isEmpty());
  fake_app app;
  RF_SetAppServices(&app);
  EXPECT_EQ(&app, RF_GetAppServices());
  EXPECT_FALSE(RF_GetAppDataDir().isEmpty());
  RF_SetAppServices(nullptr);
  // The folder must be gone again, so an answer given while the application was installed may not
  // be remembered.
  EXPECT_TRUE(RF_GetAppDataDir().isEmpty());
}

}  // namespace

// Opening forms from the stand-in server, restoring local auto-save copies,
// landing, auto-fill, saving and uploading with their outcomes, and
// exporting revisions; checked against the server's view of the upload
// (email.parser), qpdf, md5sum and sqlite3.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <algorithm>
#include <functional>
#include <map>

#include "VexoReaderActiveX.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_scramble.h"
#include "framework/document/rf_signedversion.h"
#include "framework/form/rf_interform.h"
#include "framework/network/rf_network.h"
#include "framework/storage/rf_autosave.h"
#include "framework/storage/rf_autosave_upload_thread.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "vexo_window_fixture.h"
#include "zaz_stand_in.h"

namespace {

using namespace vexofix;

// Stands in for the modal prompts: each one is written to `log` under a prefix of its own
// ("question ", "information ", "older ") and answered at once, so no test waits for a click. The
// tests match log lines by these prefixes, so changing one means changing its checks too.
class url_window : public recording_window {
 public:
  bool AskUploadQuestion(const QString& title, const QString& text) override {
    log.push_back("question " + title.toStdString() + "|" + text.toStdString());
    return take_server_version;
  }
  void ShowUploadInformation(const QString& title, const QString& text) override {
    log.push_back("information " + title.toStdString() + "|" + text.toStdString());
  }
  int AskOlderVersion(const QString& text) override {
    log.push_back("older " + text.toStdString());
    return older_answer;
  }
  // No test here sets it to true, so every upload question is answered with false and the local
  // file stays the one still to be uploaded.
  bool take_server_version = false;
  // 1 has the kept copy saved in a file, 0 leaves it for later.
  int older_answer = 0;
};

std::string Bytes(const std::string& path) {
  std::string data;
  vxtest::ReadFile(path, &data);
  return data;
}

QString Md5(const std::string& data) {
  return QString::fromLatin1(
      QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Md5).toHex());
}

// Fails the test on a non-zero exit status but still returns the output, since EXPECT does not
// stop the caller. Calls such as `cmp` and `qpdf --check` drop the text and rely on the status
// alone.
std::string Shell(const std::string& command) {
  std::string out;
  int rc = vxtest::RunCommand(command, &out);
  EXPECT_EQ(rc, 0) << command << "\n" << out;
  return out;
}

// A form with the text fields "a" and "b"; `catalog_extra` may embed files.
std::string ServerForm(const std::string& name, const std::string& a_extra = "",
                       const std::vector<std::string>& more_bodies = {},
                       const std::string& catalog_extra = "") {
  // The bodies become objects 4, 5, 6 and so on, which is why the page and the /Fields array name
  // 4 0 R and 5 0 R. Entries of `more_bodies` start at object 6.
  std::vector<std::string> bodies = {TextField("a", "10 60 90 80", a_extra),
                                     TextField("b", "10 20 90 40")};
  for (const std::string& b : more_bodies) bodies.push_back(b);
  return docfix::WriteDoc(name, {"4 0 R 5 0 R"}, bodies,
                          "/AcroForm << /Fields [4 0 R 5 0 R] >> " + catalog_extra,
                          "/Root 1 0 R /Info << /Producer (test) >>");
}

// WriteDoc numbers objects in order; the Info dictionary goes last.
std::string ServerFormWithInfo(const std::string& name, const std::string& info = "",
                               const std::string& a_extra = "") {
  // The information dictionary is the third body, so object 6, and the trailer names it by that
  // number. A body put in before it would shift it and need /Info changed as well.
  std::vector<std::string> bodies = {TextField("a", "10 60 90 80", a_extra),
                                     TextField("b", "10 20 90 40"),
                                     "<< /Producer (test) " + info + " >>"};
  return docfix::WriteDoc(name, {"4 0 R 5 0 R"}, bodies, "/AcroForm << /Fields [4 0 R 5 0 R] >>",
                          "/Root 1 0 R /Info 6 0 R");
}

struct url_scope {
  url_scope() {
    window.reset(new url_window);
    window->resize(1000, 700);
    window->show();
    // Off by default, so that opening a form leaves its fields as the file has them and the byte
    // comparisons hold. The auto-fill test turns it on again before it opens its form.
    window->m_bAutoFill = false;
    // Start-up always sets it: one document at a time, failures to the page.
    CRF_App::Get()->m_bEmbedded = 1;
    Flush();
  }
  // The window is dropped by hand rather than left to the member destructors, so that the Flush
  // after it still runs with the application and the server alive.
  ~url_scope() {
    window.reset();
    Flush();
  }
  bool Serve(const QJsonObject& routes) { return server.Start(QJsonObject{{"routes", routes}}); }
  // Pumps until the window has fired the event (with any arguments).
  bool WaitFor(const std::string& event, size_t count = 1, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      // An event matches by its bare name or by the name and a colon: "urlSaveFailed" finds
      // "urlSaveFailed:0,2019,m" but not a longer name that merely begins the same.
      size_t n = std::count_if(
          window->events.begin(), window->events.end(),
          [&](const std::string& e) { return e == event || e.rfind(event + ":", 0) == 0; });
      if (n >= count) return true;
      // Downloads, uploads and queued signals move on only while this thread runs its event loop,
      // so the wait has to pump; a plain sleep would run into the timeout.
      nettest::Pump(20);
    }
    return false;
  }
  bool WaitRequests(const QString& path, int count, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      // More requests than asked for also count as success. A test that needs an exact number
      // checks the list size itself afterwards.
      if (Requests(path).size() >= count) return true;
      nettest::Pump(20);
    }
    return false;
  }
  // Compares the path alone; the query is a separate entry of the request. An upload to
  // /save?sig=abc is thus found under "/save", and its parameters are read from "query".
  QList<QJsonObject> Requests(const QString& path) const {
    QList<QJsonObject> out;
    for (const QJsonObject& r : server.Requests())
      if (r.value("path").toString() == path) out << r;
    return out;
  }
  // Follows the frame in front, so the result changes when another document opens or is activated,
  // and is null when no document is open. Tests check it before the first use.
  CRF_Document* Doc() const {
    VexoPDFViewer* f = window->GetActivePDFViewer();
    return f ? f->GetDocument() : nullptr;
  }
  // Reads the file behind the document from disk, so changes not yet saved do not show here.
  // Without a document the result is an empty string.
  std::string DocBytes() const {
    CRF_Document* d = Doc();
    return d ? Bytes(RF_VXWS2QString(d->GetFilePath().c_str()).toStdString()) : std::string();
  }
  // The order of these members matters: they are destroyed from the last to the first, so the
  // application outlives the contexts, the server and the window that run on it.
  app_scope app;
  pdfopen::context_scope ctx;
  nettest::StandIn server;
  std::unique_ptr<url_window> window;
};

QJsonObject FileAnswer(const std::string& path) {
  return QJsonObject{{"status", 200}, {"body_file", QString::fromStdString(path)}};
}

// ------------------------------------------------------------ opening

TEST(VexoReaderURL, OpenURLShowsTheFormOnceAndRefusesOtherSchemes) {
  url_scope s;
  const std::string form = ServerForm("server_form.pdf");
  ASSERT_TRUE(
      s.Serve({{"/form.pdf", FileAnswer(form)}, {"/missing.pdf", QJsonObject{{"status", 404}}}}));
  const QString url = s.server.Url("/form.pdf");
  // An empty address, a local file, another scheme and a bare path are all refused by the return
  // value itself. The empty request list below shows that nothing was fetched before the refusal.
  for (const char* bad : {"", "file:///etc/passwd", "ftp://127.0.0.1/x.pdf", "/tmp/x.pdf"})
    EXPECT_FALSE(s.window->OpenURL(RF_QString2VXWS(QString::fromLatin1(bad)), vx_wstring())) << bad;
  EXPECT_TRUE(s.server.Requests().isEmpty());

  // Nothing is edited or saved in this test, so the save URL is never contacted. It counts only as
  // text that has to be equal in the second call.
  ASSERT_TRUE(s.window->OpenURL(RF_QString2VXWS(url), L"http://127.0.0.1:1/save"));
  ASSERT_TRUE(s.WaitFor("documentReady"));
  ASSERT_TRUE(s.Doc());
  EXPECT_EQ(s.DocBytes(), Bytes(form));
  EXPECT_EQ(RF_VXWS2QString(s.Doc()->m_wsSourceURL.c_str()), url);
  // The MD5 is stored as lower-case hex, the form `toHex` gives, and is taken over the bytes as
  // downloaded.
  EXPECT_EQ(s.Doc()->m_wsFileMD5, RF_QString2VXWS(Md5(Bytes(form))));
  EXPECT_TRUE(s.Doc()->IsInitialized());

  // The same URL and save URL again only activates the frame.
  ASSERT_TRUE(s.window->OpenURL(RF_QString2VXWS(url), L"http://127.0.0.1:1/save"));
  // The repeated call does download again, hence two requests; what must not happen is a second
  // document.
  ASSERT_TRUE(s.WaitRequests("/form.pdf", 2));
  // Time for a wrong second documentReady to arrive. Without it the counts below could pass before
  // the second download has been dealt with.
  nettest::Pump(300);
  EXPECT_EQ(s.window->CountDocuments(), 1);
  EXPECT_EQ(std::count(s.window->events.begin(), s.window->events.end(), "documentReady"), 1);

  // A failed download reaches the page as a warning.
  ASSERT_TRUE(s.window->OpenURL(RF_QString2VXWS(s.server.Url("/missing.pdf")), vx_wstring()));
  ASSERT_TRUE(s.WaitFor("warningMessageBox"));
  // The form opened earlier stays in front: a failed download does not close it, even though
  // embedded mode holds one document at a time.
  EXPECT_EQ(s.window->CountDocuments(), 1);
}

TEST(VexoReaderURL, LandingRunsOnceAndIsSaved) {
  url_scope s;
  const std::string form = ServerFormWithInfo("landing.pdf");
  const std::string landed = ServerFormWithInfo("landed.pdf", "/landed 1");
  const std::string no_info = ServerForm("no_info.pdf");
  struct row {
    std::string path;
    bool landed_after;
  };
  // The first form has no /landed entry and the second already has the value 1. Both must end at
  // exactly 1, so the step sets a mark and does not count up.
  for (const row& r : std::vector<row>{{form, true}, {landed, true}}) {
    ASSERT_TRUE(s.window->OpenFile(docfix::W(r.path).c_str(), 0));
    Flush();
    CRF_Document* doc = s.Doc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetPDFDocument()->GetInfo()->GetInteger("landed", 0), 1) << r.path;
    ASSERT_TRUE(doc->Save(nullptr, 1)) << r.path;
    // The check above only proves the value in memory. Reading the saved file with qpdf shows that
    // the mark was written as well.
    std::string objects =
        Shell("qpdf --json --json-key=qpdf " +
              vxtest::ShellQuote(RF_VXWS2QString(doc->GetFilePath().c_str()).toStdString()));
    EXPECT_NE(objects.find("\"/landed\": 1"), std::string::npos) << r.path;
  }
  // A file without an information dictionary is never landed.
  ASSERT_TRUE(s.window->OpenFile(docfix::W(no_info).c_str(), 0));
  Flush();
  ASSERT_TRUE(s.Doc());
  // GetInfo may be null, and the order of the two conditions keeps GetInteger from being called on
  // it then.
  EXPECT_TRUE(s.Doc()->GetPDFDocument()->GetInfo() == nullptr ||
              s.Doc()->GetPDFDocument()->GetInfo()->GetInteger("landed", 0) == 0);
}

TEST(VexoReaderURL, OpeningFilesInEmbeddedMode) {
  url_scope s;
  const std::string first = ServerForm("first.pdf");
  const std::string second = ServerForm("second.pdf");
  const std::string bad = vxtest::ScratchDir() + "/bad.pdf";
  vxtest::WriteFile(bad, "%PDF-1.4 but nothing else");
  const std::string missing = vxtest::ScratchDir() + "/missing.pdf";
  struct row {
    std::string path;
    int result;
    const char* shown;  // the title in front afterwards
    const char* asked;  // the warning, "" for none
  };
  // The rows build on each other: first.pdf opens, the two failures must leave it in front, and
  // second.pdf then replaces it. Reordering them changes the expected titles.
  const std::vector<row> rows = {
      {first, 1, "first.pdf", ""},
      {missing, 0, "first.pdf", "Prompt|File not exist!"},
      // A file that does not parse leaves the document in front open.
      {bad, 0, "first.pdf",
       "Prompt|Open file failed!\nbad.pdf: damaged PDF file: its structure cannot be read"},
      {second, 1, "second.pdf", ""},
  };
  for (const row& r : rows) {
    // Cleared for each row because the journal is compared as a whole below: a prompt too many
    // fails the row just as a missing one does.
    s.window->asked.clear();
    EXPECT_EQ(s.window->OpenFile(docfix::W(r.path).c_str(), 0), r.result) << r.path;
    Flush();
    EXPECT_EQ(s.window->CountDocuments(), 1) << r.path;
    ASSERT_TRUE(s.Doc()) << r.path;
    EXPECT_EQ(RF_VXWS2QString(s.Doc()->m_wsTitle.c_str()).toStdString(), r.shown);
    EXPECT_EQ(s.window->asked, *r.asked ? journal{r.asked} : journal{}) << r.path;
  }

  // An attachment opens beside its parent, titled after both, without a
  // form run of its own.
  s.window->events.clear();
  // The document in front after the last row, second.pdf, which is where the second half of the
  // attachment's title comes from.
  CRF_Document* parent = s.Doc();
  CRF_Document* attachment =
      s.window->OpenAttachment(parent, L"notes.pdf", docfix::W(first).c_str(), nullptr, nullptr);
  ASSERT_TRUE(attachment);
  Flush();
  // The title uses the name passed in, notes.pdf, and not the name of the file on disk, which is
  // first.pdf.
  EXPECT_EQ(RF_VXWS2QString(attachment->m_wsTitle.c_str()), "notes.pdf - From second.pdf");
  EXPECT_TRUE(attachment->IsInitialized());
  EXPECT_EQ(std::count(s.window->events.begin(), s.window->events.end(), "documentReady"), 0);
}

// A revision as the signature module describes it.
struct stub_version : IRF_SignedVersion {
  // Set by the test: how many bytes of the file belong to the revision, and the object number of
  // the signature field. The signature value number stays 0.
  uint32_t length = 0, field = 0;
  uint32_t GetRevisionLength() const override { return length; }
  uint32_t GetSignatureFieldObjNum() const override { return field; }
  uint32_t GetSignatureValueObjNum() const override { return 0; }
};

TEST(VexoReaderURL, SignedRevisionOpensBesideItsDocument) {
  url_scope s;
  const std::string path = docfix::WriteDoc(
      "signed.pdf", {"4 0 R"},
      {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig1) /Rect [10 10 90 40] /V 5 0 R >>",
       "<< /Type /Sig /Name (Alice Martin) >>"},
      "/AcroForm << /Fields [4 0 R] >>", "/Root 1 0 R /Info << /Producer (test) >>");
  ASSERT_TRUE(s.window->OpenFile(docfix::W(path).c_str(), 0));
  Flush();
  CRF_Document* doc = s.Doc();
  ASSERT_TRUE(doc);
  stub_version version;
  // The length of the whole file, so the revision opened is the complete document as it stands on
  // disk.
  version.length = static_cast<uint32_t>(Bytes(path).size());
  // Object 4 is the first body, the signature widget. Its /V leads to object 5, which holds the
  // /Name shown in the title.
  version.field = 4;
  CRF_Document* revision = s.window->OpenSignatureVersion(doc, &version);
  ASSERT_TRUE(revision);
  Flush();
  EXPECT_EQ(RF_VXWS2QString(revision->m_wsTitle.c_str()), "signed.pdf - Signed by Alice Martin");
  EXPECT_TRUE(revision->IsInitialized());
  // Embedded mode replaces a document when another file is opened, but a revision stands beside
  // its document, so there are two.
  EXPECT_EQ(s.window->CountDocuments(), 2);
  EXPECT_EQ(s.window->OpenSignatureVersion(doc, nullptr), nullptr);
}

// ------------------------------------------------------------ auto-save restore

TEST(VexoReaderURL, RestoreTheSameUsersCopyOfTheSameServerFile) {
  // Decides both the name and the content of the stored copy: PLAIN is a .pdf as it is, ENCRYPTED
  // a .pdf.enc made by RF_BackupEncrypt, and DAMAGED has the .pdf.enc name over bytes that cannot
  // be decrypted.
  enum copy_kind : int { PLAIN, ENCRYPTED, DAMAGED };
  struct row {
    const char* what;
    bool same_md5;
    const char* stored_user;
    copy_kind kind;
    bool with_params;
    const char* token;  // "" takes it from file_url
    bool restored;
    bool moved;
    bool upload_started;
  };
  // A copy is restored only if the server file's MD5 and the user both match, the copy can be read
  // and file parameters are given. It is moved aside when the MD5 or the user differs, and
  // uploaded only when it is this user's work on another server file. A damaged copy is neither
  // restored nor moved.
  const std::vector<row> rows = {
      {"same file and user", true, "u1", PLAIN, true, "tok", true, false, false},
      {"same file and user, encrypted copy", true, "u1", ENCRYPTED, true, "tok", true, false,
       false},
      {"damaged encrypted copy", true, "u1", DAMAGED, true, "tok", false, false, false},
      {"another user's copy", true, "u2", PLAIN, true, "tok", false, true, false},
      {"another server file", false, "u1", PLAIN, true, "tok", false, true, true},
      {"another server file, token from file_url", false, "u1", PLAIN, true, "", false, true, true},
      {"no file parameters", true, "u1", PLAIN, false, "tok", false, false, false},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    url_scope s;
    const std::string form = ServerForm("restore_server_" + std::to_string(n) + ".pdf");
    // The value in field "a" makes the local copy differ from the server form, so comparing bytes
    // later tells which of the two was opened.
    const std::string local =
        ServerForm("restore_local_" + std::to_string(n) + ".pdf", "/V (local work)");
    n++;
    ASSERT_TRUE(s.Serve({{"/form.pdf", FileAnswer(form)},
                         {"/asr", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}}));
    const QString url = s.server.Url("/form.pdf");
    // When the row has no token of its own, it is put into the query of file_url and left out of
    // the parameters. The upload must then carry "fromurl", which can have come from nowhere else.
    const QString file_url = url + (*r.token ? QString() : QStringLiteral("?token=fromurl"));
    QJsonObject params{{"file_id", "F1"},
                       {"user_id", "u1"},
                       {"project_id", "p1"},
                       {"title", "Visit 1.pdf"},
                       {"file_url", file_url}};
    if (*r.token) params.insert("token", r.token);
    if (r.with_params) s.window->m_FileParams = QString::fromUtf8(QJsonDocument(params).toJson());

    // The local store: the folder of F1 with its description, one copy and
    // its record.
    const QString folder = RF_GetAutoSaveFolder(QStringLiteral("F1"));
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy_name = r.kind == PLAIN ? QStringLiteral("20260101000000000.pdf")
                                              : QStringLiteral("20260101000000000.pdf.enc");
    QByteArray copy_bytes = QByteArray::fromStdString(Bytes(local));
    if (r.kind == ENCRYPTED) copy_bytes = RF_BackupEncrypt(copy_bytes);
    if (r.kind == DAMAGED) copy_bytes = QByteArray("not an encrypted backup");
    {
      // The block ends the life of both QFile objects, which closes and flushes them. The copy and
      // its description are complete on disk before OpenURL looks at them.
      QFile out(folder + "/" + copy_name);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(copy_bytes);
      QFile desc(folder + "/file_params.json");
      ASSERT_TRUE(desc.open(QIODevice::WriteOnly));
      // "0123" can never match: an MD5 in hex has 32 characters. The user, too, varies only here;
      // the record below names u1 in every row, so "another user's copy" can be told from this
      // description alone.
      QJsonObject d{{"file_id", "F1"},
                    {"file_md5", r.same_md5 ? Md5(Bytes(form)) : QStringLiteral("0123")},
                    {"user_id", r.stored_user},
                    {"project_id", "p1"},
                    {"status", 0}};
      desc.write(QJsonDocument(d).toJson());
    }
    // Its save_url points at /asr, a route used for nothing else, so a request there means that
    // the kept copy is being uploaded.
    RF_AutoSaveRecord record{{"file_id", "F1"},
                             {"file_name", copy_name},
                             {"mod_file_name", "20260101000000000.json"},
                             {"file_url", url},
                             {"save_url", s.server.Url("/asr")},
                             {"user_id", "u1"},
                             {"project_id", "p1"},
                             {"title", "Visit 1"}};
    ASSERT_GE(RF_AddAutoSaveRecord(record), 0);

    ASSERT_TRUE(s.window->OpenURL(RF_QString2VXWS(url), vx_wstring()));
    ASSERT_TRUE(s.WaitFor("documentReady"));
    ASSERT_TRUE(s.Doc());
    // The document comes either from the local copy or from the download, never from a mixture:
    // all bytes are compared.
    EXPECT_EQ(s.DocBytes(), r.restored ? Bytes(local) : Bytes(form));
    // Restored work is a change the server lacks: modified, for the next
    // save or the close sequence to upload, records or none.
    const bool changed = s.Doc()->IsModified() || s.Doc()->m_bUploadNeeded;
    EXPECT_EQ(changed, r.restored);
    // Either way the document carries the server's MD5 for the upload.
    EXPECT_EQ(RF_VXWS2QString(s.Doc()->m_wsFileMD5.c_str()), Md5(Bytes(form)));
    // Moving aside takes the folder away from its place, so its absence is the sign. A damaged
    // copy stays where it was.
    EXPECT_EQ(QDir(folder).exists(), !r.moved);
    if (r.upload_started) {
      ASSERT_TRUE(s.WaitRequests("/asr", 1));
      QUrlQuery query(s.Requests("/asr").first().value("query").toString());
      EXPECT_EQ(query.queryItemValue("token"), *r.token ? QString(r.token) : QString("fromurl"));
    } else {
      // That no upload starts can only be seen by giving it time to start.
      nettest::Pump(200);
      EXPECT_TRUE(s.Requests("/asr").isEmpty());
    }
    // The pointer is null if no upload thread was started. Waiting for it here keeps the thread
    // from running on while the scope takes down the window and the server.
    if (s.window->GetUploadThread()) s.window->GetUploadThread()->wait(10000);
  }
}

// This user's changes kept for an older version of the server file are
// offered once the new version shows: saved in a file of their own (the
// whole copy, decrypted) or left; another user's are never shown. Their
// records stay either way, for the server's store; the server's version
// stays the form on the screen.
TEST(VexoReaderURL, KeptChangesOfAnOlderVersionAreOffered) {
  struct row {
    const char* what;
    int answer;  // 1 save as, 0 later
  } rows[] = {{"later", 0}, {"saved in a file", 1}, {"save as, no file chosen", 1}};
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    url_scope s;
    // `n` is raised here already, so further down it counts from 1: the value 3 means the last
    // row.
    const std::string tag = std::to_string(n++);
    const std::string form = ServerForm("older_server_" + tag + ".pdf");
    const std::string local = ServerForm("older_local_" + tag + ".pdf", "/V (older work)");
    ASSERT_TRUE(s.Serve({{"/form.pdf", FileAnswer(form)}}));
    const QString url = s.server.Url("/form.pdf");
    const QString id = "OLD" + QString::fromStdString(tag);
    s.window->m_FileParams = QString::fromUtf8(QJsonDocument(QJsonObject{{"file_id", id},
                                                                         {"user_id", "u1"},
                                                                         {"project_id", "p1"},
                                                                         {"title", "Visit 1.pdf"},
                                                                         {"file_url", url}})
                                                   .toJson());
    // Set aside earlier: this user's encrypted copy, and another user's.
    for (const char* user : {"u1", "u2"}) {
      // A copy set aside is kept under the file id, a dot and a time stamp, for instance
      // OLD0.20260101000000000. The two users get different stamps and so separate folders and
      // records.
      const QString aside =
          id + (user == std::string("u1") ? ".20260101000000000" : ".20260102000000000");
      const QString folder = RF_GetAutoSaveFolder(aside);
      ASSERT_TRUE(QDir().mkpath(folder));
      QFile out(folder + "/20260101000000000.pdf.enc");
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(RF_BackupEncrypt(QByteArray::fromStdString(Bytes(local))));
      out.close();
      // No description file is written into these folders, so the record is where the copy's user
      // is found.
      ASSERT_GE(RF_AddAutoSaveRecord({{"file_id", aside},
                                      {"file_name", "20260101000000000.pdf.enc"},
                                      {"file_url", url},
                                      {"user_id", user},
                                      {"project_id", "p1"},
                                      {"title", "Visit 1.pdf"}}),
                0);
    }
    const std::string saved = vxtest::ScratchDir() + "/older.pdf";
    // The third row leaves `save_as` empty, which stands for a file dialog closed without a
    // choice. The offer is accepted there, yet nothing may be written.
    if (n != 3) s.window->save_as = QString::fromStdString(saved);
    s.window->older_answer = r.answer;
    ASSERT_TRUE(s.window->OpenURL(RF_QString2VXWS(url), vx_wstring()));
    ASSERT_TRUE(s.WaitFor("documentReady"));
    Flush();
    int offers = 0;
    // Both copies belong to the same file id, so a second "older" line would mean that the other
    // user's copy was offered too. Only the start of the text is compared, as it goes on after "on
    // ".
    for (const std::string& line : s.window->log)
      if (line.rfind("older ", 0) == 0) {
        offers++;
        EXPECT_EQ(0u, line.rfind("older Changes to Visit 1.pdf were kept on this computer on ", 0))
            << line;
      }
    EXPECT_EQ(1, offers) << "this user's copy alone";
    // The list holds both users' copies, while only one was offered: the choice by user is made
    // when offering, not when listing.
    EXPECT_EQ(2, RF_ListAsideAutoSaveVersions(id).size()) << "the records stay for the server";
    // One frame only: saving the older copy in a file does not open it as a document.
    EXPECT_EQ(1, s.window->GetMdiArea()->subWindowList().size());
    EXPECT_EQ(s.DocBytes(), Bytes(form)) << "the server's version is the form shown";
    if (r.answer == 1 && !s.window->save_as.isEmpty()) {
      EXPECT_EQ(Bytes(saved), Bytes(local));
      // A second proof, apart from the byte comparison: qpdf can read the decrypted file and finds
      // the older value. It writes text strings in its JSON with the prefix "u:".
      EXPECT_NE(std::string::npos, Shell("qpdf --json --json-key=acroform '" + saved + "'")
                                       .find("\"value\": \"u:older work\""));
    } else {
      EXPECT_FALSE(QFile::exists(QString::fromStdString(saved)));
    }
    if (s.window->GetUploadThread()) s.window->GetUploadThread()->wait(10000);
  }
}

// ------------------------------------------------------------ auto-fill

TEST(VexoReaderURL, AutoFillFromGlobalDataOnTheGuiThread) {
  url_scope s;
  s.window->m_bAutoFill = true;
  // user_name is the value that @user stands for; field "a" is expected to receive it.
  s.window->SetUserInfo(QStringLiteral("{\"user_id\":\"u1\",\"user_name\":\"Dr Who\"}"));
  const std::string config =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><fields>"
      "<field name=\"a\" autoFill=\"@user\"/><field name=\"b\" autoFill=\"@currentDate\"/>"
      "<field name=\"c\" autoFill=\"@site\"/><field name=\"code\" autoFill=\"@user\"/>"
      "</fields></config>\n";
  // The bodies become objects 4 to 10: five fields as 4 to 8, the file specification as 9 and the
  // embedded configuration as 10. The references in /Fields, /EF and /Names depend on this order.
  std::vector<std::string> bodies = {
      TextField("a", "10 60 90 80"), TextField("b", "10 20 90 40"), TextField("c", "10 5 90 15"),
      // Read-only and named like a variable.
      TextField("visit", "50 5 90 15", "/Ff 1"),
      // A barcode field is left alone.
      TextField("code", "50 60 90 80", "/PMD << /Type /Barcode >>"),
      "<< /Type /Filespec /F (__tabrix_config__.xml) /UF (__tabrix_config__.xml) /EF << /F 10 0 R "
      ">> >>",
      "<< /Type /EmbeddedFile /Length " + std::to_string(config.size()) + " >>\nstream\n" + config +
          "\nendstream"};
  const std::string form =
      docfix::WriteDoc("autofill.pdf", {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R"}, bodies,
                       "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] >> "
                       "/Names << /EmbeddedFiles << /Names [(cfg) 9 0 R] >> >>",
                       "/Root 1 0 R /Info << /Producer (test) >>");
  ASSERT_TRUE(s.Serve(
      {{"/form.pdf", FileAnswer(form)},
       {"/gv",
        QJsonObject{{"json", QJsonObject{{"status", "success"},
                                         {"global_data",
                                          QJsonObject{{"site", "S-01"}, {"visit", "V2"}}}}}}}}));
  // Has to be set before OpenURL: the fields are read right after documentReady without another
  // wait, so the global data must have been fetched and filled in by then.
  s.window->m_wsGVURL = RF_QString2VXWS(s.server.Url("/gv"));
  ASSERT_TRUE(s.window->OpenURL(RF_QString2VXWS(s.server.Url("/form.pdf")), vx_wstring()));
  ASSERT_TRUE(s.WaitFor("documentReady"));
  CRF_Document* doc = s.Doc();
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->IsInitialized());
  ASSERT_TRUE(doc->Save(nullptr, 1));
  const std::string saved = RF_VXWS2QString(doc->GetFilePath().c_str()).toStdString();
  std::string json = Shell("qpdf --json --json-key=acroform " + vxtest::ShellQuote(saved));
  QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
  QMap<QString, QString> values;
  // Keyed by the full field name; the order in which qpdf lists the fields does not matter.
  for (const QJsonValue& f : root.value("acroform").toObject().value("fields").toArray())
    values[f.toObject().value("fullname").toString()] = f.toObject().value("value").toString();
  EXPECT_EQ(values.value("a"), "u:Dr Who");
  EXPECT_EQ(values.value("b"), "u:" + QString::fromUtf8(RF_GetSystemDateString().c_str()));
  EXPECT_EQ(values.value("c"), "u:S-01");
  // "visit" does not appear in the configuration. It gets V2 because its own name is a key of the
  // global data, and the read-only flag does not prevent that.
  EXPECT_EQ(values.value("visit"), "u:V2");
  EXPECT_EQ(values.value("code"), "");
}

// ------------------------------------------------------------ upload URL

TEST(VexoReaderUpload, UploadAddressCarriesTheMd5s) {
  struct row {
    const char* url;
    const char* params;
    const char* server_md5;
    const char* expected;
  };
  const std::vector<row> rows = {
      {"https://h/up", "", "", "https://h/up?new_md5=N"},
      {"https://h/up", "", "S", "https://h/up?new_md5=N&md5=S"},
      {"https://h/up?a=1", "", "S", "https://h/up?a=1&new_md5=N&md5=S"},
      {"https://h/up", "?sig=2", "", "https://h/up?sig=2&new_md5=N"},
      {"https://h/up?a=1", "&b=2", "", "https://h/up?a=1&b=2&new_md5=N"},
  };
  for (const row& r : rows)
    EXPECT_EQ(VexoReader::BuildUploadURL(r.url, r.params, "N", r.server_md5), QString(r.expected))
        << r.url << r.params;
}

// ------------------------------------------------------------ saving and uploading

struct upload_fixture : url_scope {
  // Opens the server form from the stand-in and changes field "a".
  void OpenAndEdit(const QJsonValue& save_answer, const QString& save_path = "/save") {
    // The function returns void because the ASSERT macros leave it with a plain return.
    form = ServerForm("upload_server.pdf");
    ASSERT_TRUE(Serve({{"/form.pdf", FileAnswer(form)}, {"/save", save_answer}}));
    // A file id of its own: the auto-save store outlives the fixture.
    static int next = 0;
    file_id = QStringLiteral("U%1").arg(++next);
    window->m_FileParams =
        QStringLiteral("{\"file_id\":\"%1\",\"user_id\":\"u1\",\"project_id\":\"p1\"}")
            .arg(file_id);
    window->m_wsSURLParams = L"?sig=abc";
    save_url = save_path.startsWith("http") ? save_path : server.Url(save_path);
    ASSERT_TRUE(
        window->OpenURL(RF_QString2VXWS(server.Url("/form.pdf")), RF_QString2VXWS(save_url)));
    ASSERT_TRUE(WaitFor("documentReady"));
    ASSERT_TRUE(Doc());
    CRF_InterForm* f = RF_GetInterForm(Doc(), 1);
    ASSERT_TRUE(f);
    f->SetFieldValue(L"a", L"edited", nullptr);
    // An annotation changed too: the page reads isAnnotModified.
    Doc()->SetAnnotModified(1, 1);
  }
  std::string form;
  QString save_url;
  QString file_id;
};

TEST(VexoReaderUpload, SuccessSendsTheSavedFileAndClearsTheRecords) {
  upload_fixture s;
  s.OpenAndEdit(QJsonObject{{"json", QJsonObject{{"status", "success"}}}});
  // A record is put in first, so that the count of 0 at the end shows a removal and not a store
  // that was empty all along.
  ASSERT_TRUE(s.Doc()->AddAutoSaveRecord());
  ASSERT_EQ(1, s.window->Save());
  // Editing is off while the upload runs.
  EXPECT_EQ(s.window->IsFillPermissionOn(), 0);
  ASSERT_TRUE(s.WaitFor("urlSaveSuccess"));
  EXPECT_EQ(s.window->IsFillPermissionOn(), 1);
  QList<QJsonObject> requests = s.Requests("/save");
  ASSERT_EQ(requests.size(), 1);
  QUrlQuery query(requests[0].value("query").toString());
  EXPECT_EQ(query.queryItemValue("sig"), "abc");
  // "md5" names the file the server handed out and "new_md5" the one now being sent, so the server
  // can tell whether its version has changed in between.
  EXPECT_EQ(query.queryItemValue("md5"), Md5(Bytes(s.form)));
  QJsonArray parts = requests[0].value("parts").toArray();
  ASSERT_EQ(parts.size(), 1);
  QJsonObject part = parts[0].toObject();
  // The part's MD5 comes from the server side, computed over what arrived, so the two values are
  // independent of each other.
  EXPECT_EQ(query.queryItemValue("new_md5"), part.value("md5").toString());

  // The part as the server took it is the saved file: md5sum, cmp, qpdf,
  // and it begins with the download.
  const std::string saved = RF_VXWS2QString(s.Doc()->GetFilePath().c_str()).toStdString();
  const std::string received = vxtest::ScratchDir() + "/received.pdf";
  vxtest::WriteFile(received,
                    QByteArray::fromBase64(part.value("b64").toString().toLatin1()).toStdString());
  // md5sum prints 32 hex digits followed by a name, and only the digits are compared.
  EXPECT_EQ(Shell("md5sum < " + vxtest::ShellQuote(received)).substr(0, 32),
            part.value("md5").toString().toStdString());
  Shell("cmp " + vxtest::ShellQuote(received) + " " + vxtest::ShellQuote(saved));
  Shell("qpdf --check " + vxtest::ShellQuote(received) + " >/dev/null");
  // Compares just the length of the original form: the save appends its changes behind the
  // downloaded bytes and leaves these untouched.
  Shell("cmp -n " + std::to_string(Bytes(s.form).size()) + " " + vxtest::ShellQuote(received) +
        " " + vxtest::ShellQuote(s.form));
  // The server now holds the new file: its MD5 goes with the next upload.
  EXPECT_EQ(RF_VXWS2QString(s.Doc()->m_wsFileMD5.c_str()), part.value("md5").toString());
  EXPECT_FALSE(s.Doc()->m_bUploadNeeded);
  EXPECT_FALSE(s.Doc()->m_bAnnotModified);
  // Read with the sqlite3 program rather than through the storage code, and only for this test's
  // own file id, so records of other tests do not count. The newline in the expected text is
  // sqlite3's.
  std::string count = Shell(
      "sqlite3 " + vxtest::ShellQuote(RF_GetAutoSavePath().toStdString() + "/auto_save.sqlite") +
      " \"SELECT count(*) FROM auto_save_record WHERE file_id='" + s.file_id.toStdString() + "'\"");
  EXPECT_EQ(count, "0\n");
}

TEST(VexoReaderUpload, FailuresReachThePageAndTheNextSaveUploadsAgain) {
  struct row {
    const char* what;
    QJsonObject answer;
    bool closed_port;
    std::string event;
    const char* box;  // the start of the box shown, "" for none
  };
  // The event carries the code and the message: those of the server when it answers in JSON, -1
  // when the answer is not JSON, 600 when no connection is made. Code 2019 leads to a question,
  // 20003 to no box at all and the other two to an information box.
  const std::vector<row> rows = {
      {"server version changed",
       QJsonObject{{"json", QJsonObject{{"status", "fail"}, {"code", 2019}, {"message", "m"}}}},
       false, "urlSaveFailed:0,2019,m", "question System Tips|File upload failed:"},
      {"quiet code",
       QJsonObject{{"json", QJsonObject{{"status", "fail"}, {"code", 20003}, {"message", "q"}}}},
       false, "urlSaveFailed:0,20003,q", ""},
      {"not JSON", QJsonObject{{"body", "<html>oops</html>"}}, false,
       "urlSaveFailed:0,-1,Network error.", "information System Tips|File upload failed:"},
      {"closed port", QJsonObject{}, true, "urlSaveFailed:0,600,Destination Unreachable.",
       "information System Tips|File upload failed:"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    upload_fixture s;
    QString target = r.closed_port
                         ? QStringLiteral("http://127.0.0.1:%1/save").arg(nettest::ClosedPort())
                         : QStringLiteral("/save");
    s.OpenAndEdit(r.answer, target);
    ASSERT_EQ(1, s.window->Save());
    ASSERT_TRUE(s.WaitFor("urlSaveFailed"));
    // The failure has to be the last event, so nothing else may be reported to the page after it.
    EXPECT_EQ(s.window->events.back(), r.event);
    EXPECT_EQ(s.window->IsFillPermissionOn(), 1);
    EXPECT_TRUE(s.Doc()->m_bUploadNeeded);
    // The server does not hold the annotations yet.
    EXPECT_TRUE(s.Doc()->m_bAnnotModified);
    bool shown = std::any_of(s.window->log.begin(), s.window->log.end(), [&](const std::string& l) {
      // The test for an empty `box` comes first because every string begins with the empty string;
      // without it the quiet row would count any log line as its box.
      return *r.box && l.rfind(r.box, 0) == 0;
    });
    EXPECT_EQ(shown, *r.box != 0);
    if (!*r.box) {
      EXPECT_TRUE(
          std::none_of(s.window->log.begin(), s.window->log.end(), [](const std::string& l) {
            return l.rfind("information", 0) == 0 || l.rfind("question", 0) == 0;
          }));
    }
    // Unchanged since, but still to be uploaded.
    EXPECT_FALSE(s.Doc()->IsModified());
    if (!r.closed_port) {
      ASSERT_EQ(1, s.window->Save());
      ASSERT_TRUE(s.WaitRequests("/save", 2));
      // The journal still holds the first failure, so the second one is reached at count 2.
      ASSERT_TRUE(s.WaitFor("urlSaveFailed", 2));
    }
  }
}

TEST(VexoReaderUpload, CancelRestoresEditingAlsoWithoutDocument) {
  upload_fixture s;
  // The delay holds the answer back, so the transfer is still running when it is cancelled.
  s.OpenAndEdit(QJsonObject{{"delay", 5}, {"json", QJsonObject{{"status", "success"}}}});
  ASSERT_EQ(1, s.window->Save());
  ASSERT_TRUE(s.WaitRequests("/save", 1));
  // A running transfer is a child of the window, not of the document. That is how the test gets
  // hold of it, and why it survives the closing of its document below.
  QList<CRF_Network*> transfers = s.window->findChildren<CRF_Network*>();
  ASSERT_EQ(transfers.size(), 1);
  transfers[0]->cancel();
  ASSERT_TRUE(s.WaitFor("urlSaveFailed"));
  // A cancelled upload is reported like a failed one, with code -1 and an empty message.
  EXPECT_EQ(s.window->events.back(), "urlSaveFailed:0,-1,");
  EXPECT_EQ(s.window->IsFillPermissionOn(), 1);

  // The document closes while its upload runs: the cancel still gives the
  // editing back, and nothing reaches the page.
  s.window->events.clear();
  // The ended transfer goes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(1, s.window->Save());
  transfers = s.window->findChildren<CRF_Network*>();
  // Exactly one, because the deferred deletion of the first transfer was carried out just before.
  // Otherwise the ended one could still be found here, and index 0 might be the wrong transfer.
  ASSERT_EQ(transfers.size(), 1);
  s.window->answer = QMessageBox::No;
  CRF_Document* doc = s.Doc();
  // With both flags cleared the document counts as neither changed nor waiting for an upload, so
  // Close has no reason to save or send it again.
  doc->SetModified(0, 0);
  doc->m_bUploadNeeded = 0;
  ASSERT_TRUE(s.window->Close(doc));
  Flush();
  ASSERT_EQ(s.window->CountDocuments(), 0);
  // Closing the document does not give the editing back; only the end of the transfer does.
  EXPECT_EQ(s.window->IsFillPermissionOn(), 0);
  transfers[0]->cancel();
  nettest::Pump(200);
  EXPECT_EQ(s.window->IsFillPermissionOn(), 1);
  // The prefix "urlSave" covers success and failure alike: with the document gone, neither may be
  // reported.
  EXPECT_TRUE(std::none_of(s.window->events.begin(), s.window->events.end(),
                           [](const std::string& e) { return e.rfind("urlSave", 0) == 0; }));
}

// ------------------------------------------------------------ page SaveAs targets

TEST(VexoReaderUpload, PageSaveAsTargetsAreChecked) {
  const std::string dir = vxtest::ScratchDir();
  vxtest::WriteFile(dir + "/notes.pdf", "plain notes, not a PDF");
  vxtest::WriteFile(dir + "/old.pdf", "%PDF-1.4\n%%EOF\n");
  struct row {
    std::string path;
    bool allowed;
  };
  // A target must be an absolute path whose last extension is .pdf in upper or lower case, and not
  // a folder. A file already there may be replaced only if it looks like a PDF: old.pdf starts
  // with the PDF header, notes.pdf does not.
  const std::vector<row> rows = {
      {dir + "/new.pdf", true},
      {dir + "/old.pdf", true},
      {dir + "/NEW2.PDF", true},
      {"relative.pdf", false},
      {dir + "/x.txt", false},
      {dir + "/notes.pdf", false},
      {dir, false},
      {dir + "/x.pdf.sh", false},
  };
  for (const row& r : rows)
    EXPECT_EQ(VexoReaderActiveX::IsSafeSaveAsPath(QString::fromStdString(r.path)), r.allowed)
        << r.path;
}

// ------------------------------------------------------------ versions

TEST(VexoReaderUpload, ExportAllVersionsWritesEachRevision) {
  shown_window s;
  const std::string path = FormFile("versions.pdf");
  ASSERT_TRUE(s.Open(path));
  CRF_Document* doc = s.Doc();
  // Two saves on top of the original make three revisions, each closed by a "%%EOF" of its own.
  for (const wchar_t* value : {L"one", L"two"}) {
    RF_GetInterForm(doc, 1)->SetFieldValue(L"a", value, nullptr);
    doc->SetModified(1, 0);
    ASSERT_TRUE(doc->Save(nullptr, 0));
  }
  const std::string file = Bytes(RF_VXWS2QString(doc->GetFilePath().c_str()).toStdString());
  // Where each "%%EOF" line ends, by our own reading of the bytes.
  std::vector<size_t> ends;
  for (size_t at = file.find("%%EOF"); at != std::string::npos; at = file.find("%%EOF", at + 1)) {
    // 5 is the length of "%%EOF". The line breaks after it still belong to the revision, so a
    // marker at 100 followed by \r\n ends at 107.
    size_t end = at + 5;
    while (end < file.size() && (file[end] == '\r' || file[end] == '\n')) end++;
    ends.push_back(end);
  }
  ASSERT_EQ(ends.size(), 3u);
  const std::string out = vxtest::ScratchDir();
  ASSERT_TRUE(VexoReader::ExportAllVersions(doc, QString::fromStdString(out)));
  for (size_t n = 0; n < ends.size(); n++) {
    std::string version = Bytes(out + "/version_" + std::to_string(n) + ".pdf");
    // Stops here on a shorter file, as `size() - 2` would wrap round in the unsigned type and
    // `substr` would throw.
    ASSERT_GE(version.size(), 2u) << n;
    EXPECT_EQ(version.substr(version.size() - 2), "\r\n") << n;
    // The closing \r\n is taken off before the comparison with the original file, whose own line
    // ending may be a different one.
    std::string body = version.substr(0, version.size() - 2);
    // The parser lists the newest revision first; the list is taken from
    // its end, so version 0 is the first revision and the last the whole file.
    size_t expected_end = ends[n];
    // The export may leave out the line break after "%%EOF", so up to two bytes may be missing.
    // For a revision ending at 107, bodies of 105 to 107 bytes pass, provided they equal the start
    // of the file.
    EXPECT_TRUE(body.size() <= expected_end && body.size() + 2 >= expected_end &&
                file.compare(0, body.size(), body) == 0)
        << n << " " << body.size() << " " << expected_end << " of " << file.size();
    EXPECT_NE(body.rfind("%%EOF"), std::string::npos) << n;
  }
  // The numbers run from 0, so three revisions end at version_2.pdf.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "/version_3.pdf")));
}

}  // namespace

// ------------------------------------------------------------ timing beside the tools

namespace {

std::string ManyFieldForm(const std::string& name, int fields, const std::string& blob = "") {
  std::vector<std::string> bodies;
  std::string annots, refs;
  for (int i = 0; i < fields; i++) {
    // Lays the fields out in columns of 40, 2 units apart, with a new column every 7 units. Field
    // 45 has y = 5 + 5 * 2 = 15 and x = 2 + 1 * 7 = 9, so its rectangle is 9 15 15 17.
    int y = 5 + (i % 40) * 2;
    int x = 2 + (i / 40) * 7;
    bodies.push_back(TextField("f" + std::to_string(i),
                               std::to_string(x) + " " + std::to_string(y) + " " +
                                   std::to_string(x + 6) + " " + std::to_string(y + 2)));
    // Field i is object 4 + i, as bodies are numbered from 4.
    annots += std::to_string(4 + i) + " 0 R ";
  }
  std::string extra;
  if (!blob.empty()) {
    bodies.push_back("<< /Length " + std::to_string(blob.size()) + " >>\nstream\n" + blob +
                     "\nendstream");
    // The stream follows the last field, so it is object 4 + fields; with one field that is 5. The
    // entry in the catalog ties it to the document.
    extra = "/Blob " + std::to_string(4 + fields) + " 0 R ";
  }
  return docfix::WriteDoc(name, {annots}, bodies,
                          "/AcroForm << /Fields [" + annots + "] >> " + extra,
                          "/Root 1 0 R /Info << /Producer (test) >>");
}

double Seconds(const std::function<void()>& run) {
  QElapsedTimer t;
  t.start();
  run();
  return t.nsecsElapsed() / 1e9;
}

}  // namespace

TEST(VexoReaderBench, OpenAndUploadBesideCurlAndQpdf) {
  // Checked before anything is timed, so that a missing program is reported by its name.
  for (const char* t : {"curl", "qpdf", "pdftoppm"})
    ASSERT_EQ(vxtest::RunCommand(std::string("command -v ") + t + " >/dev/null"), 0) << t;
  url_scope s;
  // The server is told not to keep the body, as the upload further down is larger than 10 MB.
  QJsonObject routes{
      {"/save", QJsonObject{{"keep_body", false}, {"json", QJsonObject{{"status", "success"}}}}}};
  const std::vector<int> sizes = {1, 50, 500};
  std::map<int, std::string> forms;
  for (int n : sizes) {
    forms[n] = ManyFieldForm("bench_" + std::to_string(n) + ".pdf", n);
    routes.insert(QString("/f%1.pdf").arg(n), FileAnswer(forms[n]));
  }
  std::string blob(10 * 1024 * 1024, '\0');
  // Varied bytes that depend on the position alone, so each run builds and sends the same file.
  for (size_t i = 0; i < blob.size(); i++) blob[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string big = ManyFieldForm("bench_big.pdf", 1, blob);
  routes.insert("/big.pdf", FileAnswer(big));
  ASSERT_TRUE(s.Serve(routes));
  const std::string tmp = vxtest::ScratchDir();
  for (int n : sizes) {
    const QString url = s.server.Url(QString("/f%1.pdf").arg(n));
    double ours = 0, tools = 0;
    const int rounds = 3;
    for (int r = 0; r < rounds; r++) {
      // The journal is not cleared between rounds, so the wait needs the number of earlier
      // documentReady events plus one.
      size_t before = std::count(s.window->events.begin(), s.window->events.end(), "documentReady");
      ours += Seconds([&] {
        // The round number serves as the save URL only to make it different each time. The same
        // pair of addresses would merely activate the open frame, and no further documentReady
        // would come.
        ASSERT_TRUE(s.window->OpenURL(RF_QString2VXWS(url), RF_QString2VXWS(QString::number(r))));
        ASSERT_TRUE(s.WaitFor("documentReady", before + 1));
      });
      // The tools do comparable work: download the file, check its structure and draw the first
      // page.
      tools += Seconds([&] {
        std::string out = tmp + "/b.pdf";
        ASSERT_EQ(vxtest::RunCommand("curl -s -o " + out + " " + url.toStdString() +
                                     " && qpdf --check " + out +
                                     " >/dev/null && pdftoppm -f 1 "
                                     "-l 1 -r 72 " +
                                     out + " " + tmp + "/page"),
                  0);
      });
    }
    ASSERT_TRUE(s.Doc());
    // -1 stands for a document without PDF data and can equal none of the sizes, so the check
    // fails instead of crashing.
    EXPECT_EQ(s.Doc()->GetPDFDocument()
                  ? RF_GetInterForm(s.Doc(), 1)->GetPDFInterForm()->CountFields()
                  : -1,
              n);
    // The times are only printed, with no limit that could fail the test. The ratio uses the sums,
    // as dividing both by the number of rounds would cancel out.
    printf(
        "bench: OpenURL to documentReady, %d fields: %.4f s; curl+qpdf+pdftoppm %.4f s; "
        "ratio %.2f\n",
        n, ours / rounds, tools / rounds, ours / tools);
  }
  // 10 MB: save and upload against curl -F.
  s.window->events.clear();
  // With the journal cleared just before, the waits below for a first documentReady and a first
  // urlSaveSuccess can only be met by this document.
  ASSERT_TRUE(s.window->OpenURL(RF_QString2VXWS(s.server.Url("/big.pdf")),
                                RF_QString2VXWS(s.server.Url("/save"))));
  ASSERT_TRUE(s.WaitFor("documentReady"));
  RF_GetInterForm(s.Doc(), 1)->SetFieldValue(L"f0", L"x", nullptr);
  s.Doc()->SetModified(1, 1);
  // Covers writing the file as well as sending it. WaitFor looks at the journal between pumps of
  // 20 ms, so the result can be late by about that much.
  double ours = Seconds([&] {
    ASSERT_EQ(1, s.window->Save());
    ASSERT_TRUE(s.WaitFor("urlSaveSuccess", 1, 60000));
  });
  const std::string saved = RF_VXWS2QString(s.Doc()->GetFilePath().c_str()).toStdString();
  double curl = Seconds([&] {
    // Sends the very file saved above as a form upload to the same route, so both sides transfer
    // the same amount of file data.
    ASSERT_EQ(vxtest::RunCommand("curl -s -o /dev/null -F tabrix_file=@" + saved + " '" +
                                 s.server.Url("/save").toStdString() + "'"),
              0);
  });
  printf("bench: 10 MB save and upload %.4f s; curl -F %.4f s; ratio %.2f\n", ours, curl,
         ours / curl);
}

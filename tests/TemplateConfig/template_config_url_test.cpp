// Templates opened from and uploaded to the stand-in server, closing
// URL-opened and downloaded templates, and the data the page hands in.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "framework/form/rf_formconfig.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "template_config_fixture.h"
#include "zaz_stand_in.h"

namespace {

using tcfix::WindowTest;

// Wraps one value under one key, the shape of a route's answer in the server script: body_file
// names a file to serve, status sets an HTTP code, json gives an object to send.
QJsonObject Answer(const QString& key, const QJsonValue& value) {
  QJsonObject a;
  a[key] = value;
  return a;
}

// Gives {"json": {"status": "success"}}, the reply that the tests below expect the window to count
// as a taken upload.
QJsonObject Success() {
  QJsonObject ok;
  ok["status"] = "success";
  return Answer("json", ok);
}

// Adds a server to the window fixture. Each test calls Serve before U or OpenFromServer, since
// both build on the server's URL. TearDown deletes the window before the server member is
// destroyed, so the window never outlives its server.
class UrlTest : public WindowTest {
 protected:
  // Serves the template at /form.pdf and takes uploads at /upload with the
  // given answer; uploaded parts are kept in the parts folder.
  void Serve(const QJsonObject& upload = Success()) {
    m_Template = tcfix::WriteTemplate("served.pdf");
    m_Parts = QString::fromStdString(vxtest::ScratchDir()) + "/parts";
    QDir().mkpath(m_Parts);
    QJsonObject routes;
    routes["/form.pdf"] = Answer("body_file", QString::fromStdString(m_Template));
    routes["/upload"] = upload;
    routes["/missing.pdf"] = Answer("status", 404);
    QJsonObject script;
    script["routes"] = routes;
    script["parts_dir"] = m_Parts;
    // ASSERT_TRUE returns without a value when it fails, so Serve has to stay void.
    ASSERT_TRUE(server.Start(script));
  }
  std::wstring U(const char* path) { return server.Url(path).toStdWString(); }
  // OpenURL only starts the transfer, so true here means that one more documentReady came than
  // before the call. The count is taken first so that a quick download is not missed. A null
  // saveURL is passed on as an empty string. False means a refused URL or a wait that ran out.
  bool OpenFromServer(const char* saveURL) {
    const int ready = Count("documentReady");
    const std::wstring save = saveURL ? U(saveURL) : std::wstring();
    if (!window->OpenURL(U("/form.pdf?token=s3cret").c_str(), save.c_str())) return false;
    return tcfix::WaitFor([&] { return Count("documentReady") > ready; });
  }
  // Counts the upload requests the server lists. The closing table expects each row's own number,
  // so it relies on the list being empty again after Stop and a new Start.
  int Uploads() {
    int n = 0;
    for (const QJsonObject& r : server.Requests()) n += r["path"].toString() == "/upload";
    return n;
  }
  // Reads the log below the application folder, or else the one in the application's log
  // directory. If neither opens, the result is empty text, which the first test notices because
  // its start index is then -1.
  QString Log() {
    QFile f(m_Folder + "/log/log.txt");
    if (!f.open(QIODevice::ReadOnly)) {
      QFile g(m_pApp->GetLogDir() + "/log.txt");
      g.open(QIODevice::ReadOnly);
      return QString::fromUtf8(g.readAll());
    }
    return QString::fromUtf8(f.readAll());
  }

  nettest::StandIn server;
  std::string m_Template;
  QString m_Parts;
};

TEST_F(UrlTest, OneFramePerUrlAndSaveUrlPair) {
  Serve();
  ASSERT_TRUE(OpenFromServer("/upload"));
  EXPECT_EQ(1, window->CountDocuments());
  const QString log = Log();
  // indexOf gives -1 for absent text, so start >= 0 together with end > start proves that both
  // lines exist and stand in that order.
  const int start = log.indexOf("Open URL: Start..."), end = log.indexOf("Open URL: End");
  EXPECT_GE(start, 0);
  EXPECT_GT(end, start);
  // Logged URLs lose their query (the token).
  EXPECT_TRUE(log.contains("/form.pdf"));
  EXPECT_FALSE(log.contains("s3cret"));
  CRF_Document* doc = Active();
  ASSERT_TRUE(doc);
  EXPECT_EQ(QString("form.pdf"), window->windowTitle());
  EXPECT_EQ(1, doc->m_bWebURL);
  EXPECT_EQ(RF_QString2VXWS(server.Url("/upload")), doc->m_wsSURL);
  EXPECT_EQ(0, window->GetActivePDFFrame()->GetRightPanelMode());
  EXPECT_TRUE(window->actionTools->isChecked());

  // The same pair again: downloaded, but the first frame comes forward.
  const int requests = server.Requests().size();
  // OpenFromServer does not fit here, because it waits for a new documentReady and this call
  // should only bring the first frame forward. The growing request list shows that the download
  // was asked for.
  ASSERT_TRUE(window->OpenURL(U("/form.pdf?token=s3cret").c_str(), U("/upload").c_str()));
  ASSERT_TRUE(tcfix::WaitFor([&] { return server.Requests().size() > requests; }));
  // A condition that never holds makes this a 300 ms pause with the event loop running, so its
  // false result is ignored. The server notes the request before the window has handled the reply,
  // and a second frame would need this time to appear.
  tcfix::WaitFor([&] { return false; }, 300);
  EXPECT_EQ(1, window->CountDocuments());
  EXPECT_EQ(1, SubWindows());
  // Another save URL is another document.
  ASSERT_TRUE(OpenFromServer("/elsewhere"));
  EXPECT_EQ(2, window->CountDocuments());
  EXPECT_EQ(2, SubWindows());
  // Refused before any transfer.
  EXPECT_FALSE(window->OpenURL(L"", L""));
  EXPECT_FALSE(window->OpenURL(L"file:///etc/passwd", L""));
}

TEST_F(UrlTest, FailedDownloadIsReportedWhereTheUserSeesIt) {
  Serve();
  struct way {
    int embedded;
    std::string event, box;
  };
  // The embedded window reports by an event whose single argument is the text, the other one by a
  // box. Only the column that fits the mode is compared.
  const way ways[] = {
      {1, "warningMessageBox", ""},
      {0, "", "information Download failed: "},
  };
  for (const way& w : ways) {
    m_pApp->m_bEmbedded = w.embedded;
    events.clear();
    window->boxes.clear();
    // The call succeeds although the page is missing: the 404 arrives later, through the event
    // loop. Events and boxes were cleared before it, as the wait ends at the first of either.
    ASSERT_TRUE(window->OpenURL(U("/missing.pdf").c_str(), L""));
    ASSERT_TRUE(tcfix::WaitFor([&] { return !events.empty() || !window->boxes.empty(); }));
    EXPECT_EQ(0, window->CountDocuments());
    if (w.embedded) {
      ASSERT_EQ(1u, events.size());
      EXPECT_EQ(w.event, events[0].name);
      ASSERT_EQ(1, events[0].args.size());
      EXPECT_TRUE(events[0].args[0].startsWith("Download failed: "))
          << events[0].args[0].toStdString();
      EXPECT_TRUE(window->boxes.empty());
    } else {
      ASSERT_EQ(1u, window->boxes.size());
      // rfind with position 0 looks only at the start, so a result of 0 means "begins with". The
      // reason after the colon is left open.
      EXPECT_EQ(0u, window->boxes[0].rfind(w.box, 0)) << window->boxes[0];
    }
  }
}

TEST_F(UrlTest, SaveUploadsTheFileAsWritten) {
  Serve();
  ASSERT_TRUE(OpenFromServer("/upload"));
  CRF_Document* doc = Active();
  doc->SetModified(1, 1);
  bool finished = false, success = false;
  // Connected before Save, since the upload may end inside it; WaitFor tests its condition first
  // and then returns at once. The lambda writes to this test's locals and stays connected until
  // the window is deleted, so no upload may end after the test body returns.
  QObject::connect(window, &TemplateConfig::uploadFinished, [&](const QString&, bool ok) {
    finished = true;
    success = ok;
  });
  ASSERT_TRUE(window->Save());
  ASSERT_TRUE(tcfix::WaitFor([&] { return finished; }));
  EXPECT_TRUE(success);
  EXPECT_EQ(QString("form.pdf"), Title(doc));
  QJsonObject upload;
  for (const QJsonObject& r : server.Requests())
    if (r["path"].toString() == "/upload") upload = r;
  const QJsonArray parts = upload["parts"].toArray();
  ASSERT_EQ(1, parts.size());
  EXPECT_EQ(QString("tabrix_file"), parts[0]["name"].toString());
  EXPECT_EQ(QString("form.pdf"), parts[0]["filename"].toString());
  // The stored part is the saved file, byte for byte (cmp).
  const std::string kept = parts[0]["file"].toString().toStdString();
  const std::string saved = RF_VXWS2QString(doc->GetFilePath().c_str()).toStdString();
  EXPECT_EQ(0, tcfix::RunTool("cmp -s '" + kept + "' '" + saved + "'"));
  EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + saved + "' >/dev/null"));
  EXPECT_FALSE(Log().contains("s3cret"));
}

TEST_F(UrlTest, RefusedUploadLeavesTheTemplateToUpload) {
  QJsonObject refused;
  refused["status"] = 500;
  refused["body"] = "no";
  Serve(refused);
  ASSERT_TRUE(OpenFromServer("/upload"));
  CRF_Document* doc = Active();
  doc->SetModified(1, 1);
  bool finished = false;
  QObject::connect(window, &TemplateConfig::uploadFinished,
                   [&](const QString&, bool) { finished = true; });
  // The save answers the server's refusal, not the transfer's start.
  EXPECT_FALSE(window->Save());
  ASSERT_TRUE(tcfix::WaitFor([&] { return finished; }));
  // A refused upload must stay pending: the flag and the star in the title both tell that the
  // server still lacks this version.
  EXPECT_EQ(1, doc->m_bUploadNeeded);
  EXPECT_EQ(QString("form.pdf*"), Title(doc));
  ASSERT_EQ(1u, window->boxes.size());
  EXPECT_EQ(0u, window->boxes[0].rfind("information Upload failed: ", 0)) << window->boxes[0];
}

// The window's part of closing: what the frame's question leads to for
// templates from the server and for downloads without a place.
TEST_F(UrlTest, ClosingUrlTemplatesUploadsOrStays) {
  // The answers feed the window's scripted boxes in order; closed and uploads are what the row
  // expects. Rows that leave out the last member get false for it.
  struct row {
    const char* name;
    int embedded;
    bool serverTakes;
    std::deque<int> answers;
    bool closed;
    int uploads;
    bool onlyUploadNeeded = false;
  };
  // Take "page, yes refused": Yes starts the upload, the server answers 500, so one upload is
  // counted, the close returns 0 and the document count stays. The Ok is there for a further
  // warning or question; an information box takes no answer from the queue.
  const row rows[] = {
      {"shell, only to upload", 1, true, {}, true, 1, true},
      {"shell, taken", 1, true, {}, true, 1},
      {"shell, refused", 1, false, {}, false, 1},
      {"page, yes", 0, true, {QMessageBox::Yes}, true, 1},
      {"page, yes refused", 0, false, {QMessageBox::Yes, QMessageBox::Ok}, false, 1},
      {"page, no", 0, true, {QMessageBox::No}, true, 0},
      {"page, cancel", 0, true, {QMessageBox::Cancel}, false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The upload answer is part of the server's script, so each row needs a new start.
    server.Stop();
    QJsonObject refused;
    refused["status"] = 500;
    Serve(r.serverTakes ? Success() : refused);
    m_pApp->m_bEmbedded = r.embedded;
    ASSERT_TRUE(OpenFromServer("/upload"));
    CRF_Document* doc = Active();
    // Leaves the template unmodified, so this row shows that a pending upload alone makes the
    // close upload.
    if (r.onlyUploadNeeded)
      doc->SetUploadNeeded(1);
    else
      doc->SetModified(1, 1);
    window->answers = r.answers;
    window->boxes.clear();
    const int docs = window->CountDocuments();
    const int closed = window->Close(doc);
    EXPECT_EQ(r.closed, closed != 0);
    EXPECT_EQ(r.closed ? docs - 1 : docs, window->CountDocuments());
    EXPECT_EQ(r.uploads, Uploads());
    if (!r.closed) {
      // The document is used again only after a refused close; a closed one must not be touched
      // through this pointer.
      EXPECT_EQ(doc, Active());
      if (r.uploads) {
        EXPECT_EQ(1, doc->m_bUploadNeeded);
      }
    }
    // Leave nothing open for the next row.
    m_pApp->m_bEmbedded = 0;
    // With both flags cleared there is nothing to save or upload, and No is ready should a
    // question still come. The break keeps a refused close from looping forever; the assertion
    // after the loop then reports it.
    while (window->CountDocuments() > 0) {
      window->answers = {QMessageBox::No};
      window->GetDocument(0)->SetModified(0, 0);
      window->GetDocument(0)->m_bUploadNeeded = 0;
      if (!window->Close(window->GetDocument(0))) break;
    }
    ASSERT_EQ(0, window->CountDocuments());
  }
}

TEST_F(WindowTest, ClosingADownloadWithoutAPlaceSavesWhereAsked) {
  struct row {
    const char* name;
    std::deque<int> answers;
    bool givePath;
    bool closed;
  };
  const row rows[] = {
      {"yes, a place", {QMessageBox::Yes}, true, true},
      {"yes, no place", {QMessageBox::Yes, QMessageBox::Ok}, false, false},
      {"no", {QMessageBox::No}, false, true},
      {"cancel", {QMessageBox::Cancel}, false, false},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string work = tcfix::WriteTemplate("download" + std::to_string(n) + ".pdf");
    // The counter moves on here, after both names used it: the first row gets download0.pdf and
    // placed0.pdf.
    const std::string target = vxtest::ScratchDir() + "/placed" + std::to_string(n++) + ".pdf";
    ASSERT_TRUE(Open(work));
    CRF_Document* doc = Active();
    // The file was opened from disk; these two marks make the window treat it as a download
    // without a place of its own.
    doc->m_bTempFile = 1;
    doc->SetOpenType(RF_OPEN_DOWNLOAD);
    doc->SetModified(1, 1);
    window->answers = r.answers;
    window->paths.clear();
    // With no path queued, the window's file question returns an empty string, as a cancelled
    // dialog would.
    if (r.givePath) window->paths = {QString::fromStdString(target)};
    EXPECT_EQ(r.closed, window->Close(doc) != 0);
    if (r.givePath) {
      EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + target + "' >/dev/null"));
    }
    if (!r.closed) {
      EXPECT_EQ(doc, Active());
      doc->SetModified(0, 0);
      doc->m_bTempFile = 0;
      window->answers = {QMessageBox::No};
      ASSERT_TRUE(window->Close(doc));
    }
  }
}

TEST_F(WindowTest, ClosingAModifiedLocalTemplate) {
  struct row {
    const char* name;
    std::deque<int> answers;
    bool folderGone;
    bool closed;
    bool written;
  };
  const row rows[] = {
      {"yes", {QMessageBox::Yes}, false, true, true},
      {"yes, save fails", {QMessageBox::Yes, QMessageBox::Ok}, true, false, false},
      {"no", {QMessageBox::No}, false, true, false},
      {"cancel", {QMessageBox::Cancel}, false, false, false},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string dir = vxtest::ScratchDir() + "/local" + std::to_string(n++);
    QDir().mkpath(QString::fromStdString(dir));
    const std::string original = tcfix::WriteTemplate("local_src.pdf");
    const std::string path = dir + "/local.pdf";
    // QFile::copy does not overwrite, so each row has its own folder. The source stays apart as
    // the reference for the byte comparisons below.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(original), QString::fromStdString(path)));
    ASSERT_TRUE(Open(path));
    CRF_Document* doc = Active();
    doc->SetModified(1, 1);
    // A folder that went away takes the save with it.
    if (r.folderGone) QDir(QString::fromStdString(dir)).removeRecursively();
    window->answers = r.answers;
    window->boxes.clear();
    EXPECT_EQ(r.closed, window->Close(doc) != 0);
    if (r.written) {
      EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + path + "' >/dev/null"));
      // A save must change the bytes, so cmp has to fail here. After "no" and "cancel" it has to
      // succeed, and where the folder is gone there is nothing to compare.
      EXPECT_NE(0, tcfix::RunTool("cmp -s '" + path + "' '" + original + "'"));
    } else if (!r.folderGone) {
      EXPECT_EQ(0, tcfix::RunTool("cmp -s '" + path + "' '" + original + "'"));
    }
    if (!r.closed) {
      EXPECT_EQ(doc, Active());
      EXPECT_TRUE(doc->IsModified());
      doc->SetModified(0, 0);
      window->answers = {QMessageBox::No};
      ASSERT_TRUE(window->Close(doc));
    }
    EXPECT_EQ(0, window->CountDocuments());
  }
}

TEST_F(WindowTest, PageDataKeepsTheOldSetWhenTheTextIsBad) {
  // Dictionaries: a list replaces them; anything else keeps them.
  EXPECT_TRUE(window->ImportDictData("[{\"name\":\"Colour\",\"item\":\"Red\"}]"));
  // The pointer is kept so that the loop can check that a refused import leaves the same object in
  // place, not just equal contents.
  CRF_DictConfig* dicts = window->GetGlobalDictConfig();
  ASSERT_TRUE(dicts);
  ASSERT_TRUE(dicts->GetDict(L"Colour"));
  for (const char* bad : {"", "{not json", "{\"name\":\"x\"}"}) {
    EXPECT_FALSE(window->ImportDictData(bad)) << bad;
    EXPECT_EQ(dicts, window->GetGlobalDictConfig()) << bad;
    EXPECT_TRUE(window->GetGlobalDictConfig()->GetDict(L"Colour")) << bad;
  }
  // Data definitions: bad text changes neither the definitions nor the
  // template's fields.
  ASSERT_TRUE(Open(tcfix::WriteTemplate("defs.pdf")));
  CRF_Document* doc = Active();
  // The definition is named txt like the template's only field, so the two can be matched by name.
  ASSERT_TRUE(window->ImportDataSpec(
      "{\"data_spec_table_list\":[{\"name\":\"T\",\"data_spec_list\":[{\"name\":\"txt\","
      "\"type\":\"String\"}]}]}"));
  // Both reference values are taken after the good import, so whatever it changed does not count
  // against the bad ones.
  const int modified = doc->IsModified();
  const QString before = window->GetFieldsJson();
  // Here an object is expected, so the valid list [1,2] is bad text; for the dictionaries above it
  // is the other way round.
  for (const char* bad : {"", "[1,2]", "{broken"}) {
    EXPECT_FALSE(window->ImportDataSpec(bad)) << bad;
    EXPECT_EQ(modified, doc->IsModified()) << bad;
    EXPECT_EQ(before, window->GetFieldsJson()) << bad;
  }
  // An object without a table list is still accepted, and the template's field can still be read
  // afterwards.
  EXPECT_TRUE(window->ImportDataSpec("{}"));
  EXPECT_FALSE(window->GetFieldsJson().isEmpty());
  EXPECT_TRUE(window->GetFieldJson("txt").contains("txt"));
}

}  // namespace

// The designer's unsaved work: a template from the server is kept by the
// end-signal rescue (its auto-save identity is registered when it opens),
// a local one by the periodic keeping, and what was kept is offered when
// the template opens again, coming back as unsaved changes of the
// template itself. Judged by qpdf on the kept copies and saved files.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "../../TemplateConfig/TemplateConfigActiveX.h"
#include "../../TemplateConfig/field_replace_dialog.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_setting.h"
#include "framework/form/rf_interform.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_rescue.h"
#include "framework/storage/rf_autosave.h"
#include "template_config_fixture.h"
#include "zaz_stand_in.h"

namespace {

using tcfix::WindowTest;

// The full names qpdf reads in the file; its warnings (a loop in the field
// tree, exit status 3) still give the fields it reached.
QStringList QpdfNames(const std::string& path) {
  std::string out;
  const int rc = vxtest::RunCommand(
      "qpdf --json --json-key=acroform " + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
  QStringList names;
  if (rc != 0 && rc != 3) return names;
  const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  for (const QJsonValue& f : root["acroform"].toObject()["fields"].toArray())
    names << f.toObject()["fullname"].toString();
  return names;
}

// `count` text fields ("f0", "f1", ...) plus "txt"; with `cycle`, "txt"
// also stands in a field tree that leads back to itself.
std::string Template(const std::string& file, int count, bool cycle) {
  formbuild::form f;
  f.pages.push_back("/MediaBox [0 0 600 800]");
  formbuild::field t;
  t.name = "txt";
  t.type = "Tx";
  t.widgets.push_back(formbuild::W(0, 10, 10, 90, 30));
  f.fields.push_back(t);
  for (int i = 0; i < count; ++i) {
    formbuild::field g;
    g.name = "f" + std::to_string(i);
    g.type = "Tx";
    const float x = 10 + (i % 20) * 29, y = 40 + (i / 20 % 25) * 29;
    g.widgets.push_back(formbuild::W(0, x, y, x + 25, y + 25));
    f.fields.push_back(g);
  }
  if (cycle) {
    const int inner = f.FirstExtraObject();
    f.fields[0].extra = "/Kids [" + std::to_string(inner) + " 0 R]";
    f.extraObjects.push_back("<< /T (inner) /Parent 6 0 R /Kids [6 0 R] >>");
  }
  return f.Write(file);
}

class KeepTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QDir(RF_KeptCopiesFolder()).removeRecursively();
  }
  void Serve(const std::string& served) {
    QJsonObject routes, body, script;
    body["body_file"] = QString::fromStdString(served);
    routes["/form.pdf"] = body;
    script["routes"] = routes;
    ASSERT_TRUE(server.Start(script));
  }
  bool OpenFromServer() {
    const int ready = Count("documentReady");
    const std::wstring url = server.Url("/form.pdf").toStdWString();
    if (!window->OpenURL(url.c_str(), L"")) return false;
    return tcfix::WaitFor([&] { return Count("documentReady") > ready; });
  }
  // The person's edit: a field becomes "renamed" through the Field Replace.
  int Rename(CRF_Document* doc, const QString& source = QStringLiteral("txt")) {
    VexoFieldReplaceDialog dialog(window, nullptr);
    return dialog.ReplaceInDocument(doc, source, QStringLiteral("renamed"));
  }
  // The next start of the client: a window of its own.
  void Restart() {
    delete window;
    window = new tcfix::test_window();
    window->SetFireFunc(&tcfix::Fire, &events);
    window->resize(900, 600);
    window->show();
  }
  QString FileId() const {
    QString project, title, user, id;
    RF_GetFileParams(m_pApp->m_URLFileParams.value(server.Url("/form.pdf")), project, title, user,
                     id);
    return id;
  }

  nettest::StandIn server;
};

TEST_F(KeepTest, AnEndSignalKeepsATemplateFromTheServerAndTheNextOpenOffersIt) {
  struct row {
    const char* name;
    int fields;
    bool cycle;
    const char* edited;  // the field renamed
  } rows[] = {{"small", 0, false, "txt"},
              {"10,000 fields", 10000, false, "txt"},
              // "txt" stands in the cycle, which the form refuses to rename.
              {"cycled tree", 3, true, "f1"}};
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    server.Stop();
    Serve(Template("served" + std::to_string(n++) + ".pdf", r.fields, r.cycle));
    ASSERT_TRUE(OpenFromServer());
    CRF_Document* doc = Active();
    ASSERT_TRUE(doc);
    ASSERT_EQ(1, Rename(doc, QLatin1String(r.edited)));
    // What SIGTERM runs before the client ends by it.
    EXPECT_EQ(1, RF_RescueOpenDocuments("a test end"));
    const RF_AutoSaveRecord record = RF_FindLastAutoSaveRecord(FileId());
    ASSERT_FALSE(record.isEmpty()) << "no auto-save record for the template";
    const std::string copy = (RF_GetAutoSaveFolder(FileId()) + QLatin1Char('/') +
                              record.value(QStringLiteral("file_name")).toString())
                                 .toStdString();
    EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + copy + "' >/dev/null")) << copy;
    EXPECT_TRUE(QpdfNames(copy).contains(QStringLiteral("renamed"))) << copy;

    // The next start: the same template is offered back; Yes gives the
    // designer the template with the changes, unsaved, to be uploaded.
    Restart();
    window->answers = {QMessageBox::Yes};
    ASSERT_TRUE(OpenFromServer());
    ASSERT_EQ(1u, window->boxes.size());
    EXPECT_EQ(0u,
              window->boxes[0].rfind("question Unsaved changes were kept: Changes to form.pdf", 0))
        << window->boxes[0];
    CRF_Document* back = Active();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsModified());
    EXPECT_EQ(QString("form.pdf*"), Title(back));
    CRF_InterForm* form = RF_GetInterForm(back, 1);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->GetField(L"renamed"));
    EXPECT_FALSE(form->GetField(RF_QString2VXWS(QLatin1String(r.edited))));
    // Refused the next time: the record goes, nothing is offered again.
    Restart();
    window->answers = {QMessageBox::No};
    ASSERT_TRUE(OpenFromServer());
    EXPECT_EQ(1u, window->boxes.size());
    EXPECT_TRUE(RF_FindLastAutoSaveRecord(FileId()).isEmpty());
    EXPECT_TRUE(RF_GetInterForm(Active(), 1)->GetField(RF_QString2VXWS(QLatin1String(r.edited))));
    Restart();
    ASSERT_TRUE(OpenFromServer());
    EXPECT_TRUE(window->boxes.empty());
    Restart();
  }
}

TEST_F(KeepTest, PeriodicKeepingOfALocalTemplateComesBackAsItsOwnUnsavedChanges) {
  m_pApp->GetSetting()->SetUTF8String("app.autosave.interval", "1");
  const std::string file = Template("local.pdf", 2, false);
  const QString path = QString::fromStdString(file);
  ASSERT_TRUE(Open(file));
  ASSERT_EQ(1, Rename(Active()));
  // Left alone: the copy an end no handler sees (kill -9) leaves behind.
  QVector<RF_KeptCopy> kept;
  ASSERT_TRUE(tcfix::WaitFor(
      [&] {
        kept = RF_ListKeptCopies(RF_KeptCopiesFolder(), path);
        return !kept.isEmpty();
      },
      20000))
      << "no periodic copy";
  const std::string copy = kept.first().copy.toStdString();
  EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + copy + "' >/dev/null"));
  EXPECT_TRUE(QpdfNames(copy).contains(QStringLiteral("renamed")));
  EXPECT_TRUE(QpdfNames(file).contains(QStringLiteral("txt"))) << "the person's file is untouched";
  // A kill leaves the copy and its note; a normal end would remove them, so
  // they are set aside while this window goes.
  const QString note = kept.first().note;
  ASSERT_TRUE(QFile::copy(kept.first().copy, kept.first().copy + ".aside"));
  ASSERT_TRUE(QFile::copy(note, note + ".aside"));
  Restart();
  EXPECT_FALSE(QFile::exists(kept.first().copy)) << "a normal end keeps no periodic copy";
  ASSERT_TRUE(QFile::rename(kept.first().copy + ".aside", kept.first().copy));
  ASSERT_TRUE(QFile::rename(note + ".aside", note));

  window->answers = {QMessageBox::Yes};
  ASSERT_TRUE(Open(file));
  ASSERT_EQ(1u, window->boxes.size());
  EXPECT_EQ(0u,
            window->boxes[0].rfind("question Unsaved changes were kept: Changes to local.pdf", 0))
      << window->boxes[0];
  CRF_Document* doc = Active();
  ASSERT_TRUE(doc);
  EXPECT_EQ(path, RF_VXWS2QString(doc->GetFilePath().c_str())) << "the person's own file";
  EXPECT_EQ(QString("local.pdf*"), Title(doc));
  EXPECT_TRUE(doc->IsModified());
  // Opening the file again finds this frame: one template, one frame.
  ASSERT_TRUE(Open(file));
  EXPECT_EQ(1, window->CountDocuments());
  ASSERT_TRUE(window->Save());
  EXPECT_EQ(QString("local.pdf"), Title(doc));
  EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + file + "' >/dev/null"));
  EXPECT_TRUE(QpdfNames(file).contains(QStringLiteral("renamed")));
  EXPECT_FALSE(QpdfNames(file).contains(QStringLiteral("txt")));
  tcfix::WaitFor([] { return false; }, 1500);
  EXPECT_TRUE(RF_ListKeptCopies(RF_KeptCopiesFolder(), path).isEmpty());
  EXPECT_FALSE(QFile::exists(kept.first().copy)) << "the copy goes once its changes are saved";
  m_pApp->GetSetting()->SetUTF8String("app.autosave.interval", "15");
}

}  // namespace

namespace {

// config.SaveURL answers the server's outcome: a 200 whose body the
// client does not take as success is a failure, and the page hears why.
TEST_F(KeepTest, SaveUrlAnswersWhatTheServerDid) {
  struct row {
    const char* name;
    QJsonObject answer;
    bool uploaded;
  } rows[] = {
      {"taken", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}, true},
      {"200, not a success", QJsonObject{{"body", "saved? no"}}, false},
      {"500", QJsonObject{{"status", 500}, {"body", "no"}}, false},
  };
  m_pApp->m_bEmbedded = 1;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    server.Stop();
    QJsonObject routes, body, script;
    body["body_file"] = QString::fromStdString(Template("page.pdf", 0, false));
    routes["/form.pdf"] = body;
    routes["/upload"] = r.answer;
    script["routes"] = routes;
    ASSERT_TRUE(server.Start(script));
    TemplateConfigActiveX config(false, nullptr);
    TemplateConfig* designer = config.GetTemplateConfig();
    std::vector<tcfix::fired_event> fired;
    designer->SetFireFunc(&tcfix::Fire, &fired);
    ASSERT_TRUE(config.OpenURL(server.Url("/form.pdf")));
    ASSERT_TRUE(tcfix::WaitFor([&] { return designer->GetActivePDFFrame() != nullptr; }));
    designer->GetActivePDFFrame()->GetDocument()->SetModified(1, 1);
    const bool answer = config.SaveURL(server.Url("/upload"));
    int uploads = 0;
    for (const QJsonObject& q : server.Requests()) uploads += q["path"].toString() == "/upload";
    EXPECT_EQ(1, uploads) << "the answer came before the upload reached the server";
    EXPECT_EQ(r.uploaded, answer);
    EXPECT_EQ(!r.uploaded, config.get_IsModified()) << "a failed upload stays to be sent";
    int warnings = 0;
    for (const tcfix::fired_event& e : fired) warnings += e.name == "warningMessageBox";
    EXPECT_EQ(r.uploaded ? 0 : 1, warnings);
    designer->GetActivePDFFrame()->GetDocument()->SetModified(0, 0);
    designer->GetActivePDFFrame()->GetDocument()->m_bUploadNeeded = 0;
  }
  m_pApp->m_bEmbedded = 0;
}

}  // namespace

namespace {

// A page's designer with a template from the server, edited; the upload
// routes as given.
struct served_config {
  served_config(nettest::StandIn& server, const std::string& file, const QJsonObject& uploads) {
    QJsonObject routes = uploads, body, script;
    body["body_file"] = QString::fromStdString(file);
    routes["/form.pdf"] = body;
    script["routes"] = routes;
    started = server.Start(script);
    designer = config.GetTemplateConfig();
    designer->SetFireFunc(&tcfix::Fire, &fired);
    opened = started && config.OpenURL(server.Url("/form.pdf")) &&
             tcfix::WaitFor([&] { return designer->GetActivePDFFrame() != nullptr; });
    if (opened) document()->SetModified(1, 1);
  }
  CRF_Document* document() const {
    VexoPdfDesigner* frame = designer->GetActivePDFFrame();
    return frame ? frame->GetDocument() : nullptr;
  }
  TemplateConfigActiveX config{false, nullptr};
  TemplateConfig* designer = nullptr;
  std::vector<tcfix::fired_event> fired;
  bool started = false, opened = false;
};

QJsonObject With(QJsonObject answer, const char* key, const QJsonValue& value) {
  answer.insert(QLatin1String(key), value);
  return answer;
}

int Uploads(const nettest::StandIn& server, const QString& path) {
  int n = 0;
  for (const QJsonObject& q : server.Requests()) n += q["path"].toString() == path;
  return n;
}

// Each SaveURL waits for its own upload: the first, given up at its bound
// while its transfer still trickles in, is cancelled then (a trickle would
// hold it for as long as it lasts) and its end settles nothing; the second
// answers its own server's word, neither taken from the first transfer's
// end nor ended early by it.
TEST_F(KeepTest, EachSaveUrlAnswersForItsOwnUpload) {
  const QJsonObject success{{"json", QJsonObject{{"status", "success"}}}};
  struct row {
    const char* name;
    QJsonObject first, second;
    bool secondTaken;
  } rows[] = {
      {"a slow success, then a refusal", With(success, "drip", 0.5),
       QJsonObject{{"status", 500}, {"body", "no"}}, false},
      {"a slow refusal, then a success", QJsonObject{{"body", "saved? no"}, {"drip", 0.8}},
       With(success, "delay", 2), true},
  };
  m_pApp->m_bEmbedded = 1;
  const int timeout = m_pApp->m_nUploadTimeout;
  // The wait's bound: this plus five seconds.
  m_pApp->m_nUploadTimeout = 1000;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    server.Stop();
    served_config c(server, Template("page.pdf", 0, false), QJsonObject{{"/a", r.first}});
    ASSERT_TRUE(c.opened);
    // The second upload goes to another server.
    nettest::StandIn other;
    ASSERT_TRUE(other.Start(QJsonObject{{"routes", QJsonObject{{"/b", r.second}}}}));
    EXPECT_FALSE(c.config.SaveURL(server.Url("/a"))) << "the first wait gives up";
    ASSERT_EQ(1, Uploads(server, "/a"));
    nettest::Pump(100);
    EXPECT_TRUE(c.designer->findChildren<CRF_Network*>().isEmpty())
        << "the given-up transfer still runs";
    // An edit between the two.
    c.document()->SetModified(1, 1);
    EXPECT_EQ(r.secondTaken, c.config.SaveURL(other.Url("/b")));
    EXPECT_EQ(1, Uploads(other, "/b"));
    // Past the time the first transfer would have ended: nothing changes.
    nettest::Pump(8000);
    EXPECT_EQ(!r.secondTaken, c.config.get_IsModified());
    EXPECT_EQ(r.secondTaken ? 0 : 1, c.document()->m_bUploadNeeded);
    c.document()->SetModified(0, 0);
    c.document()->m_bUploadNeeded = 0;
  }
  m_pApp->m_nUploadTimeout = timeout;
  m_pApp->m_bEmbedded = 0;
}

// Answers the designer's real boxes as the person would: Save at the
// first question, Cancel at any later one, OK at the rest; each box's text
// is kept.
struct box_answerer {
  box_answerer() {
    QObject::connect(&poll, &QTimer::timeout, [this]() {
      QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box == last) return;
      last = box;
      texts << box->text() + " " + box->informativeText();
      QAbstractButton* save = box->button(QMessageBox::Save);
      QAbstractButton* cancel = box->button(QMessageBox::Cancel);
      QAbstractButton* button = save && !questioned ? save
                                : cancel            ? cancel
                                                    : box->button(QMessageBox::Ok);
      if (save) questioned = true;
      if (button) button->click();
    });
    poll.start(20);
  }
  QTimer poll;
  // Guarded: a later box may take a closed one's address.
  QPointer<QMessageBox> last;
  bool questioned = false;
  QStringList texts;
};

// The client closes while a template has changes: Save, and the slow
// server refuses the upload. The page's CloseFile arriving during that
// wait would free the template the close goes on with: it runs after the
// wait, the changes are kept and the template stays open.
TEST_F(KeepTest, ThePagesCloseWaitsForTheClientsCloseUpload) {
  m_pApp->m_bEmbedded = 1;
  // The person answers until the designer has gone.
  box_answerer person;
  served_config c(
      server, Template("closing.pdf", 0, false),
      QJsonObject{{"/up", QJsonObject{{"delay", 1.5}, {"status", 500}, {"body", "no"}}}});
  ASSERT_TRUE(c.opened);
  c.document()->m_wsSURL = RF_QString2VXWS(server.Url("/up"));
  const quint64 serial = c.document()->GetSerial();
  // The page's call, once the upload has reached the server.
  int closeAnswer = -1;
  bool openAtClose = false;
  QTimer page;
  QObject::connect(&page, &QTimer::timeout, [&]() {
    if (closeAnswer >= 0 || Uploads(server, "/up") == 0) return;
    closeAnswer = c.config.CloseFile() ? 1 : 0;
    openAtClose = c.document() != nullptr;
  });
  page.start(20);
  EXPECT_FALSE(c.designer->SettleBeforeClientClose());
  page.stop();
  EXPECT_EQ(0, closeAnswer) << "the page's close ran inside the wait";
  EXPECT_TRUE(openAtClose);
  ASSERT_NE(c.document(), nullptr);
  EXPECT_EQ(serial, c.document()->GetSerial());
  // Written to its file before the upload, not on the server.
  EXPECT_EQ(1, c.document()->m_bUploadNeeded);
  ASSERT_FALSE(person.texts.isEmpty());
  EXPECT_TRUE(person.texts.last().contains("could not be saved"))
      << person.texts.join("|").toStdString();
  // The held-back close runs once the wait is over: the embedded designer
  // uploads before it closes, the server refuses again, and the template
  // stays with its changes.
  EXPECT_TRUE(tcfix::WaitFor([&] { return Uploads(server, "/up") == 2; }, 20000));
  nettest::Pump(2500);
  ASSERT_NE(c.document(), nullptr);
  EXPECT_EQ(serial, c.document()->GetSerial());
  EXPECT_EQ(1, c.document()->m_bUploadNeeded);
  c.document()->SetModified(0, 0);
  c.document()->m_bUploadNeeded = 0;
  m_pApp->m_bEmbedded = 0;
}

// Closing a changed template from the server that has nowhere to go (no
// save address) keeps it open and says why: the page hears it as the
// embedded designer's other failures.
TEST_F(KeepTest, ClosingWithoutASaveAddressSaysWhy) {
  Serve(Template("nowhere.pdf", 0, false));
  m_pApp->m_bEmbedded = 1;
  ASSERT_TRUE(OpenFromServer());
  CRF_Document* doc = Active();
  ASSERT_EQ(1, Rename(doc));
  events.clear();
  EXPECT_FALSE(window->Close(doc));
  EXPECT_EQ(doc, Active()) << "the template stays open with its changes";
  EXPECT_TRUE(doc->IsModified());
  const QString said =
      "The template form.pdf has changes that are not saved and no save address: it stays open.";
  ASSERT_EQ(1, Count("warningMessageBox"));
  for (const tcfix::fired_event& e : events) {
    if (e.name == "warningMessageBox") {
      EXPECT_EQ(said, e.args.value(0));
    }
  }
  // The page shows it: no box holds the page's call.
  EXPECT_TRUE(window->boxes.empty());
  m_pApp->m_bEmbedded = 0;
}

}  // namespace

namespace {

// Kept changes of a template whose server version changed since: the new
// version opens, and the kept changes are offered, never laid over it nor
// set aside unsaid: opened as a template of their own, saved in a file, or
// left for a later open, which offers them again.
TEST_F(KeepTest, KeptChangesOfAnOlderVersionAreOfferedUntilTheyAreSavedOrOpened) {
  enum { kOpen = 0, kSaveAs = 1, kLater = 2 };
  struct row {
    const char* name;
    std::deque<int> answers;  // one open after another, each a new start
    bool savedAs;             // the last answer saved them in a file
  } rows[] = {
      {"later, later, then opened", {kLater, kLater, kOpen}, false},
      {"Escape is later, then saved in a file", {-1, kSaveAs}, true},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string tag = std::to_string(n++);
    server.Stop();
    const std::string served = Template("served" + tag + ".pdf", 0, false);
    Serve(served);
    ASSERT_TRUE(OpenFromServer());
    ASSERT_EQ(1, Rename(Active()));
    EXPECT_EQ(1, RF_RescueOpenDocuments("a test end"));
    // The server now has another version of the template at its address.
    ASSERT_EQ(0, tcfix::RunTool("mv '" + Template("newer.pdf", 1, false) + "' '" + served + "'"));
    const std::string saved = vxtest::ScratchDir() + "/older" + tag + ".pdf";
    QFile::remove(QString::fromStdString(saved));
    CRF_Document* older = nullptr;
    for (size_t i = 0; i < r.answers.size(); ++i) {
      SCOPED_TRACE(i);
      Restart();
      window->answers = {r.answers[i]};
      if (r.answers[i] == kSaveAs) window->paths = {QString::fromStdString(saved)};
      ASSERT_TRUE(OpenFromServer());
      ASSERT_EQ(1u, window->boxes.size()) << "nothing was offered";
      EXPECT_EQ(0u, window->boxes[0].rfind("choice Kept changes of an older version: Changes to "
                                           "form.pdf that were not uploaded were kept",
                                           0))
          << window->boxes[0];
      EXPECT_NE(std::string::npos, window->boxes[0].find("[&Open Them|&Save As...|&Later]"))
          << window->boxes[0];
      // The server's version is there as it is.
      CRF_Document* current = nullptr;
      for (int d = 0; d < window->CountDocuments(); ++d)
        if (!window->GetDocument(d)->m_wsSourceURL.IsEmpty()) current = window->GetDocument(d);
      ASSERT_TRUE(current);
      EXPECT_FALSE(current->IsModified());
      EXPECT_TRUE(RF_GetInterForm(current, 1)->GetField(L"f0"));
      EXPECT_TRUE(RF_GetInterForm(current, 1)->GetField(L"txt"));
      const bool last = i + 1 == r.answers.size();
      EXPECT_EQ(last && r.answers[i] == kOpen ? 2 : 1, window->CountDocuments());
      if (!last) {
        EXPECT_EQ(1, RF_ListAsideAutoSaveVersions(FileId()).size()) << "not kept for later";
        continue;
      }
      if (r.answers[i] == kOpen) older = Active();
    }
    if (r.savedAs) {
      // The whole kept copy, and it is no longer offered.
      EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + saved + "' >/dev/null"));
      EXPECT_TRUE(QpdfNames(saved).contains(QStringLiteral("renamed"))) << saved;
      EXPECT_TRUE(RF_ListAsideAutoSaveVersions(FileId()).isEmpty());
    } else {
      // A template of its own with the changes, unsaved, without an address:
      // its save asks for a file, never goes over the server's version.
      ASSERT_TRUE(older);
      EXPECT_TRUE(older->m_wsSourceURL.IsEmpty());
      EXPECT_TRUE(older->IsModified());
      EXPECT_EQ(QString("form.pdf (older version)*"), Title(older));
      EXPECT_TRUE(RF_GetInterForm(older, 1)->GetField(L"renamed"));
      EXPECT_EQ(1, RF_ListAsideAutoSaveVersions(FileId()).size()) << "gone before it was saved";
      window->paths = {QString::fromStdString(saved)};
      ASSERT_TRUE(window->Save());
      EXPECT_TRUE(QpdfNames(saved).contains(QStringLiteral("renamed"))) << saved;
      ASSERT_TRUE(window->Close(older));
      EXPECT_TRUE(RF_ListAsideAutoSaveVersions(FileId()).isEmpty());
    }
    // Settled: the next open asks nothing.
    Restart();
    ASSERT_TRUE(OpenFromServer());
    EXPECT_TRUE(window->boxes.empty()) << window->boxes[0];
    EXPECT_EQ(1, window->CountDocuments());
    Restart();
  }
}

// A kept copy that cannot be written where the person chose stays and is
// offered again.
TEST_F(KeepTest, AnOlderVersionThatCouldNotBeSavedIsOfferedAgain) {
  const std::string served = Template("versions.pdf", 0, false);
  Serve(served);
  ASSERT_TRUE(OpenFromServer());
  ASSERT_EQ(1, Rename(Active()));
  EXPECT_EQ(1, RF_RescueOpenDocuments("a test end"));
  ASSERT_EQ(0, tcfix::RunTool("mv '" + Template("newer.pdf", 1, false) + "' '" + served + "'"));
  m_pApp->m_bEmbedded = 1;
  for (const QString& path : {QString(), QStringLiteral("/nonexistent-folder/older.pdf")}) {
    SCOPED_TRACE(path.toStdString());
    Restart();
    events.clear();
    window->answers = {1};
    window->paths = {path};
    ASSERT_TRUE(OpenFromServer());
    ASSERT_EQ(1u, window->boxes.size());
    EXPECT_EQ(1, RF_ListAsideAutoSaveVersions(FileId()).size());
    // A file that could not be written is said so; no file chosen is no
    // failure.
    EXPECT_EQ(path.isEmpty() ? 0 : 1, Count("warningMessageBox"));
  }
  m_pApp->m_bEmbedded = 0;
  Restart();
  window->answers = {2};
  ASSERT_TRUE(OpenFromServer());
  EXPECT_EQ(1u, window->boxes.size()) << "no longer offered";
}

// A save that another program's change to the file refused writes nothing
// and says so: the page hears why, and the person is asked the question
// the reader window asks (Save As, Reload, Cancel), answered here on its
// real boxes.
TEST_F(KeepTest, ASaveRefusedBecauseTheFileChangedAsksAndTellsThePage) {
  enum { kSaveAs = 0, kReload = 1, kCancel = 2 };
  enum target { NONE, ELSEWHERE, OWN };
  struct row {
    const char* name;
    std::deque<QString> buttons;  // "%1" the file's name
    target into;                  // the file Save As names
    int outcome;
  } rows[] = {
      {"cancel", {"Cancel"}, NONE, kCancel},
      {"Escape", {"Escape"}, NONE, kCancel},
      {"save as", {"Save As..."}, ELSEWHERE, kSaveAs},
      {"save as onto the changed file, replaced", {"Save As...", "Replace %1"}, OWN, kSaveAs},
      {"save as onto the changed file, not replaced",
       {"Save As...", "Cancel", "Cancel"},
       OWN,
       kCancel},
      {"save as, no file chosen", {"Save As...", "Cancel"}, NONE, kCancel},
      {"reload, changes dropped", {"Reload", "Drop changes and reload"}, NONE, kReload},
      {"reload, changes kept", {"Reload", "Cancel", "Cancel"}, NONE, kCancel},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string tag = std::to_string(n++);
    const std::string file = Template("mine" + tag + ".pdf", 0, false);
    const QString path = QString::fromStdString(file);
    const QString name = QFileInfo(path).fileName();
    ASSERT_TRUE(Open(file));
    CRF_Document* doc = Active();
    const quint64 serial = doc->GetSerial();
    ASSERT_EQ(1, Rename(doc));
    // Kept meanwhile, as a changed template is.
    window->KeepCheck();
    m_pApp->GetSetting()->SetUTF8String("app.autosave.interval", "1");
    ASSERT_TRUE(tcfix::WaitFor(
        [&] { return !RF_ListKeptCopies(RF_KeptCopiesFolder(), path).isEmpty(); }, 20000));
    m_pApp->GetSetting()->SetUTF8String("app.autosave.interval", "15");
    // Another program writes its own version of the file.
    const std::string theirs = Template("theirs" + tag + ".pdf", 2, false);
    ASSERT_EQ(0, tcfix::RunTool("cp '" + theirs + "' '" + file + ".new' && mv '" + file +
                                ".new' '" + file + "'"));
    events.clear();
    window->boxes.clear();
    const std::string elsewhere = r.into == ELSEWHERE ? vxtest::ScratchDir() + "/elsewhere.pdf"
                                  : r.into == OWN     ? file
                                                      : "";
    window->paths = {QString::fromStdString(elsewhere)};
    std::deque<QString> buttons;
    for (const QString& b : r.buttons) buttons.push_back(QString(b).replace("%1", name));
    tcfix::box_answerer answerer(buttons);
    EXPECT_EQ(r.outcome == kSaveAs, window->Save() != 0);
    EXPECT_EQ(0u, answerer.Left());
    ASSERT_EQ(r.buttons.size(), answerer.seen.size());
    EXPECT_EQ(0u, answerer.seen[0].rfind("The file changed on disk: " + name.toStdString() +
                                             " was changed on disk since it was opened",
                                         0))
        << answerer.seen[0];
    EXPECT_NE(std::string::npos,
              answerer.seen[0].find("[&Reload|&Save As...|Cancel] default &Save As..."))
        << answerer.seen[0];
    if (r.into == OWN) {
      EXPECT_EQ(0u, answerer.seen[1].rfind("Replace the changed file?: " + name.toStdString() +
                                               " now holds what another program or reader "
                                               "wrote",
                                           0))
          << answerer.seen[1];
    }
    // Nothing else was shown.
    EXPECT_TRUE(window->boxes.empty()) << window->boxes.front();
    // The page hears it first, with the reason.
    ASSERT_GE(Count("warningMessageBox"), 1);
    EXPECT_EQ("The document could not be saved: " + name.toStdString() +
                  " was changed on disk by another program since it was opened, and was left "
                  "as it is.",
              events[0].args.value(0).toStdString());
    // The other program's file is written over only when the person said
    // so.
    EXPECT_EQ(r.into == OWN && r.outcome == kSaveAs,
              tcfix::RunTool("cmp -s '" + theirs + "' '" + file + "'") != 0);
    if (r.outcome == kSaveAs) {
      EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + elsewhere + "' >/dev/null"));
      EXPECT_TRUE(QpdfNames(elsewhere).contains(QStringLiteral("renamed")));
      EXPECT_EQ(QString::fromStdString(elsewhere),
                QDir::fromNativeSeparators(RF_VXWS2QString(Active()->GetFilePath().c_str())));
      EXPECT_FALSE(Active()->IsModified());
      EXPECT_EQ(QFileInfo(QString::fromStdString(elsewhere)).fileName(), Title(Active()));
      // Saved where they went, the changes are no longer kept.
      EXPECT_TRUE(RF_ListKeptCopies(RF_KeptCopiesFolder(), path).isEmpty());
      if (r.into == OWN) {
        // The file on disk is the template's own again: the next save
        // asks nothing.
        VexoFieldReplaceDialog dialog(window, nullptr);
        ASSERT_EQ(1, dialog.ReplaceInDocument(Active(), QStringLiteral("renamed"),
                                              QStringLiteral("again")));
        events.clear();
        EXPECT_NE(0, window->Save());
        EXPECT_TRUE(QpdfNames(file).contains(QStringLiteral("again")));
        EXPECT_EQ(0, Count("warningMessageBox"));
      }
    } else if (r.outcome == kReload) {
      // Once the save is over: the file as it is now, in the frame, and
      // the changes the person gave up are not offered back.
      // A new document (perhaps where the old one was in memory).
      ASSERT_TRUE(
          tcfix::WaitFor([&] { return Active() && Active()->GetSerial() != serial; }, 10000));
      EXPECT_EQ(1, window->CountDocuments());
      EXPECT_FALSE(Active()->IsModified());
      EXPECT_TRUE(RF_GetInterForm(Active(), 1)->GetField(L"f1")) << "not the file as it is now";
      EXPECT_TRUE(window->boxes.empty()) << window->boxes.back();
      EXPECT_TRUE(RF_ListKeptCopies(RF_KeptCopiesFolder(), path).isEmpty());
    } else {
      EXPECT_EQ(doc, Active());
      EXPECT_TRUE(doc->IsModified()) << "the changes went";
      EXPECT_TRUE(RF_GetInterForm(doc, 1)->GetField(L"renamed"));
      EXPECT_FALSE(RF_ListKeptCopies(RF_KeptCopiesFolder(), path).isEmpty());
    }
    CRF_Document* left = Active();
    left->SetModified(0, 0);
    left->m_bNoPromptOnClose = 1;
    ASSERT_TRUE(window->Close(left));
    QFile::remove(QString::fromStdString(vxtest::ScratchDir() + "/elsewhere.pdf"));
  }
}

// A save refused for another reason says the real one and, outside the
// page, offers another place at once; inside the page its warning event is
// the answer.
TEST_F(KeepTest, ASaveRefusedByTheFileOrItsFolderSaysWhyAndOffersAnotherPlace) {
  enum cause { FOLDER_RENAMED, READ_ONLY_FILE };
  struct row {
    const char* name;
    cause what;
    bool embedded;
    std::deque<int> answers;  // the offer's
    bool elsewhereExists;
    std::deque<QString> buttons;  // the shared questions'
    bool saved;
    const char* reason;
  } rows[] = {
      {"folder renamed, offer declined",
       FOLDER_RENAMED,
       false,
       {QMessageBox::No},
       false,
       {},
       false,
       "that should hold mine.pdf is not there (it was removed, renamed or moved)"},
      {"folder renamed, saved elsewhere",
       FOLDER_RENAMED,
       false,
       {QMessageBox::Yes},
       false,
       {},
       true,
       "that should hold mine.pdf is not there (it was removed, renamed or moved)"},
      {"folder renamed, over a file there",
       FOLDER_RENAMED,
       false,
       {QMessageBox::Yes},
       true,
       {"Replace elsewhere.pdf"},
       true,
       "that should hold mine.pdf is not there (it was removed, renamed or moved)"},
      {"folder renamed, in the page",
       FOLDER_RENAMED,
       true,
       {},
       false,
       {},
       false,
       "that should hold mine.pdf is not there (it was removed, renamed or moved)"},
      {"read-only file, saved elsewhere",
       READ_ONLY_FILE,
       false,
       {QMessageBox::Yes},
       false,
       {},
       true,
       "mine.pdf is read-only"},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string folder = vxtest::ScratchDir() + "/site" + std::to_string(n++);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string file = folder + "/mine.pdf";
    ASSERT_EQ(0, tcfix::RunTool("cp '" + Template("made.pdf", 0, false) + "' '" + file + "'"));
    ASSERT_TRUE(Open(file));
    CRF_Document* doc = Active();
    ASSERT_EQ(1, Rename(doc));
    const std::string elsewhere = vxtest::ScratchDir() + "/elsewhere.pdf";
    QFile::remove(QString::fromStdString(elsewhere));
    if (r.elsewhereExists) {
      ASSERT_EQ(0, tcfix::RunTool("cp '" + file + "' '" + elsewhere + "'"));
    }
    if (r.what == FOLDER_RENAMED) {
      ASSERT_EQ(0, tcfix::RunTool("mv '" + folder + "' '" + folder + "-renamed'"));
    } else {
      ASSERT_EQ(0, tcfix::RunTool("chmod 444 '" + file + "'"));
    }
    m_pApp->m_bEmbedded = r.embedded;
    events.clear();
    window->boxes.clear();
    window->answers = r.answers;
    window->paths = {QString::fromStdString(elsewhere)};
    tcfix::box_answerer answerer(r.buttons);
    EXPECT_EQ(r.saved, window->Save() != 0);
    m_pApp->m_bEmbedded = 0;
    EXPECT_EQ(r.buttons.size(), answerer.seen.size());
    EXPECT_EQ(0u, answerer.Left());
    // The page hears the real reason, and so does the person.
    ASSERT_GE(Count("warningMessageBox"), 1);
    const std::string heard = events[0].args.value(0).toStdString();
    EXPECT_EQ(0u, heard.rfind("The document could not be saved: ", 0)) << heard;
    EXPECT_NE(std::string::npos, heard.find(r.reason)) << heard;
    if (r.embedded) {
      EXPECT_TRUE(window->boxes.empty()) << window->boxes.front();
    } else {
      ASSERT_EQ(1u, window->boxes.size());
      EXPECT_EQ("warning Prompt: " + heard +
                    "\n\nYour changes are still here. Save them in another place?",
                window->boxes[0]);
    }
    if (r.saved) {
      EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + elsewhere + "' >/dev/null"));
      EXPECT_TRUE(QpdfNames(elsewhere).contains(QStringLiteral("renamed")));
      EXPECT_EQ(QString::fromStdString(elsewhere),
                QDir::fromNativeSeparators(RF_VXWS2QString(Active()->GetFilePath().c_str())));
      EXPECT_FALSE(Active()->IsModified());
      EXPECT_EQ(QString("elsewhere.pdf"), Title(Active()));
    } else {
      EXPECT_EQ(doc, Active());
      EXPECT_TRUE(doc->IsModified()) << "the changes went";
    }
    CRF_Document* left = Active();
    left->SetModified(0, 0);
    left->m_bNoPromptOnClose = 1;
    ASSERT_TRUE(window->Close(left));
  }
}

}  // namespace

// The office object "webOffice": download, change detection and upload of
// an office document against the stand-in server, the retry and replace
// questions, the local-file rule, the log, and the browser window's save
// and close reaching it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>

#include "Lumivo.h"
#include "WebOfficeActiveX.h"
#include "ZAZBrowserWindow.h"
#include "framework/reader/rf_app.h"
#include "zaz_stand_in.h"

namespace {

// The office object with its questions answered by the test.
class office_under_test : public WebOfficeActiveX {
 public:
  office_under_test() : WebOfficeActiveX(false, nullptr) {}
  // Title and text are joined with a bar, so one startsWith such as "Download failed|" checks the
  // whole title at once.
  QStringList questions;
  QStringList informations;
  // Taken from the front, one for each question. When the list runs out the answer is no, so an
  // unplanned question declines and still shows up in `questions`.
  QList<bool> answers;

 protected:
  bool AskQuestion(const QString& title, const QString& text) override {
    questions << title + "|" + text;
    return answers.isEmpty() ? false : answers.takeFirst();
  }
  void ShowInformation(const QString& title, const QString& text) override {
    informations << title + "|" + text;
  }
};

// A file that cannot be opened reads as empty, the same as an empty file. Callers that look for
// absent text also need a check that finds something.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing truncates, so a second call on the same path replaces the content. The file
// is closed when `f` goes out of scope, so the bytes are on disk before the caller goes on.
bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// md5sum's answer for the file: the oracle for every digest here.
QString Md5sum(const QString& path) {
  QByteArray out;
  // On failure the result is a text that no digest can equal, so the comparison fails and names
  // the reason.
  if (!nettest::Run(QStringLiteral("md5sum"), {path}, &out))
    return QStringLiteral("(md5sum failed)");
  // md5sum prints the 32 hex digits first and the file name after them.
  return QString::fromLatin1(out.left(32));
}

// Every document is 4 + 40000 = 40004 bytes long whatever the seed, so two of them differ in
// content but never in size. The seeds used here shift every byte after the header: at i = 0, seed
// 1 gives 7 and seed 2 gives 14.
QByteArray Document(int seed) {
  QByteArray bytes("PK\x03\x04");
  for (int i = 0; i < 40000; ++i) bytes.append(static_cast<char>((i * 131 + seed * 7) % 251));
  return bytes;
}

QJsonObject FileAnswer(const QString& path) {
  return QJsonObject{
      {"body_file", path},
      {"headers", QJsonObject{{"Content-Disposition", "attachment; filename=\"report.docx\""}}}};
}

QJsonObject UploadAnswer(const QJsonObject& json) { return QJsonObject{{"json", json}}; }

// The path is compared without its query, so a POST to "/up?ticket=7" is found under "/up". The
// order of arrival is kept.
QList<QJsonObject> RequestsOf(const nettest::StandIn& server, const QString& method,
                              const QString& path) {
  QList<QJsonObject> found;
  for (const QJsonObject& r : server.Requests())
    if (r.value("method").toString() == method && r.value("path").toString() == path) found << r;
  return found;
}

// Names are compared whole, so asking for "md5" does not return the value of "new_md5". The first
// match wins, and a missing name gives a null string.
QString QueryValue(const QJsonObject& request, const QString& name) {
  for (const QJsonValue& pair : request.value("query_pairs").toArray())
    if (pair.toArray().at(0).toString() == name) return pair.toArray().at(1).toString();
  return QString();
}

// Reads the whole log anew at each call. The log is shared by the tests of this program, so counts
// in it mean something only as a difference from an earlier count.
QString LogText() { return QString::fromUtf8(ReadAll(CRF_App::Get()->GetLogDir() + "/log.txt")); }

// Downloads the served document into the object; false when it did not
// arrive.
bool Download(office_under_test& office, const nettest::StandIn& server, const QString& query) {
  office.put_FileType(QStringLiteral(".docx"));
  // True only says that the download has started; whether it succeeds is known later.
  if (!office.WebOpen(server.Url("/files/report.docx") + query)) return false;
  // The wait runs the event loop until a local path appears. This works only for an object that
  // has no document yet: with one open, the old path would end the wait at once.
  return QTest::qWaitFor([&office]() { return !office.GetLocalPath().isEmpty(); }, 15000);
}

// The Qt messages in order: the log's echo and the window's debug lines.
QStringList g_lines;
// Messages are passed on to this handler, so capturing does not silence them.
QtMessageHandler g_previous = nullptr;

void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  g_lines << message;
  if (g_previous) g_previous(type, context, message);
}

// Only one capture may be alive at a time. A nested one would get Collect back as the previous
// handler, and Collect would then call itself without end.
struct message_capture {
  // The list is cleared before the handler goes in, so it holds only lines written during this
  // capture's life.
  message_capture() {
    g_lines.clear();
    g_previous = qInstallMessageHandler(Collect);
  }
  // Being a destructor, this also runs when a failed ASSERT returns early from the test.
  ~message_capture() { qInstallMessageHandler(g_previous); }
  // The first line at or after `from` holding `part`; -1 when none.
  int Find(const QString& part, int from = 0) const {
    for (int i = from; i < g_lines.size(); ++i)
      if (g_lines[i].contains(part)) return i;
    return -1;
  }
};

// Sets the application-wide closing flag for one scope. The end of the scope sets it to false, not
// to its earlier value, and does so on an early return too.
struct closing_scope {
  explicit closing_scope(bool on) { CRF_App::Get()->m_bClosing = on; }
  ~closing_scope() { CRF_App::Get()->m_bClosing = false; }
};

}  // namespace

TEST(WebOffice, DownloadsComparesAndNoticesChanges) {
  QTemporaryDir dir;
  const QString source = dir.path() + "/served.docx";
  ASSERT_TRUE(Write(source, Document(1)));
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(
      QJsonObject{{"routes", QJsonObject{{"/files/report.docx", FileAnswer(source)}}}}));
  office_under_test office;
  EXPECT_FALSE(office.WebOpen(QString())) << "an empty address starts nothing";
  ASSERT_TRUE(Download(office, server, QStringLiteral("?token=SECRETTOKEN")));

  const QString local = office.GetLocalPath();
  EXPECT_TRUE(local.endsWith(QLatin1String(".docx"))) << local.toStdString();
  EXPECT_TRUE(nettest::Run(QStringLiteral("cmp"), {source, local})) << "download differs";
  // The file on disk is called served.docx, so this name must have come with the HTTP exchange and
  // not from the source path.
  EXPECT_EQ(office.get_FileName(), QStringLiteral("report.docx"));
  EXPECT_EQ(office.GetOpenDigest(), Md5sum(source));
  EXPECT_FALSE(office.get_IsModified());
  EXPECT_TRUE(office.IsWordFormat());
  EXPECT_TRUE(office.informations.isEmpty());

  // The change is made behind the object's back, so it can notice it only by looking at the file
  // again.
  QFile f(local);
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("x");
  // Closing flushes the byte to disk; before that the object could still see the old content.
  f.close();
  // Read by property name through the meta-object, the way a page reaches it, where the check
  // above used the C++ getter.
  EXPECT_TRUE(office.property("isModified").toBool());

  // The tokens of the address never reach the log; the path does.
  const QString log = LogText();
  // The token was part of the address given to Download. The next check expects the closing
  // parenthesis right after the path, which shows that the query was cut off, and also that the
  // log was found and read.
  EXPECT_FALSE(log.contains(QLatin1String("SECRETTOKEN")));
  EXPECT_TRUE(log.contains(QStringLiteral("WebOpen(%1)").arg(server.Url("/files/report.docx"))))
      << log.right(2000).toStdString();
}

TEST(WebOffice, FailedDownloadKeepsTheDocumentAndSaysWhy) {
  QTemporaryDir dir;
  const QString source = dir.path() + "/served.docx";
  ASSERT_TRUE(Write(source, Document(2)));
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(
      QJsonObject{{"routes", QJsonObject{{"/files/report.docx", FileAnswer(source)},
                                         {"/files/gone.docx", QJsonObject{{"status", 404}}}}}}));
  office_under_test office;
  ASSERT_TRUE(Download(office, server, QString()));
  const QString local = office.GetLocalPath();
  const QString digest = office.GetOpenDigest();
  // The address is well formed, so the start succeeds; the 404 arrives later through the event
  // loop.
  ASSERT_TRUE(office.WebOpen(server.Url("/files/gone.docx")));
  // Waiting for a local path would prove nothing here, since the first document already supplies
  // one. The message to the user marks the end of the failed download.
  ASSERT_TRUE(QTest::qWaitFor([&office]() { return !office.informations.isEmpty(); }, 15000));
  EXPECT_TRUE(office.informations[0].startsWith(QLatin1String("Download failed|")));
  EXPECT_EQ(office.GetLocalPath(), local);
  EXPECT_EQ(office.GetOpenDigest(), digest);
  EXPECT_EQ(office.get_FileName(), QStringLiteral("report.docx"));
}

// Each upload outcome: what the page hears, which question the user gets,
// and what the answer starts.
TEST(WebOffice, UploadOutcomesQuestionsAndAddresses) {
  const QJsonObject success{{"status", "success"}};
  struct row {
    const char* name;
    const char* save_path;  // the save URL's path and query
    QJsonObject first;      // the server's answer to the first upload
    // The application's closing flag during the upload. With it set, code 1001 asks nothing,
    // although the same code asks "Upload again?" otherwise.
    bool closing;
    QList<bool> answers;
    int failed_code;       // 0: the upload succeeds
    const char* question;  // a text the question holds; null: no question
    // Counts the first GET made by Download(), so 2 means that the server's version was fetched
    // once more.
    int downloads;         // GETs of the document in all
    // Counts the first upload, so 2 means one repeat.
    int uploads;           // POSTs in all
  } rows[] = {
      {"success", "/up", success, false, {}, 0, nullptr, 1, 1},
      {"replace yes",
       "/up",
       QJsonObject{{"status", "failed"}, {"code", 2019}, {"message", "<b>x</b>"}},
       false,
       {true},
       2019,
       "Do you replace the file with a server-side version?",
       2,
       1},
      {"replace no",
       "/up",
       QJsonObject{{"status", "failed"}, {"code", 2019}, {"message", "<b>x</b>"}},
       false,
       {false},
       2019,
       "Do you replace the file with a server-side version?",
       1,
       1},
      {"again yes",
       "/up?ticket=7",
       QJsonObject{{"status", "failed"}, {"code", 1001}, {"message", "<b>x</b>"}},
       false,
       {true},
       1001,
       "Upload again?",
       1,
       2},
      {"quiet code",
       "/up",
       QJsonObject{{"status", "failed"}, {"code", 20003}, {"message", "m"}},
       false,
       {},
       20003,
       nullptr,
       1,
       1},
      {"closing",
       "/up",
       QJsonObject{{"status", "failed"}, {"code", 1001}, {"message", "m"}},
       true,
       {},
       1001,
       nullptr,
       1,
       1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    QTemporaryDir dir;
    const QString source = dir.path() + "/served.docx";
    ASSERT_TRUE(Write(source, Document(3)));
    nettest::StandIn server;
    // The two answers to POST /up are meant in turn: the row's own for the first upload and
    // success for a repeat. That lets "again yes" end with one failure followed by one success.
    ASSERT_TRUE(server.Start(QJsonObject{
        {"routes",
         QJsonObject{{"/files/report.docx", FileAnswer(source)},
                     {"POST /up", QJsonArray{UploadAnswer(r.first), UploadAnswer(success)}}}}}));
    office_under_test office;
    office.answers = r.answers;
    office.put_SURL(server.Url(QString::fromLatin1(r.save_path)));
    ASSERT_TRUE(Download(office, server, QString()));
    const QString local = office.GetLocalPath();
    // Kept before the edit and the upload, because a successful upload moves the object's digest
    // to the new content while the requests must carry the old one.
    const QString openDigest = office.GetOpenDigest();
    QByteArray edited = ReadAll(local) + "edited";
    ASSERT_TRUE(Write(local, edited));
    ASSERT_TRUE(office.get_IsModified());

    // The spies have to be in place before the upload starts, or an early outcome would be missed.
    QSignalSpy succeeded(&office, &WebOfficeActiveX::urlSaveSuccess);
    QSignalSpy failed(&office, &WebOfficeActiveX::urlSaveFailed);
    QSignalSpy modified(&office, &WebOfficeActiveX::isModifiedChanged);
    // Raised only now, so the download above runs in the ordinary state. It is declared after the
    // office object and so is undone before that object is destroyed.
    closing_scope closing(r.closing);
    ASSERT_TRUE(office.UploadURL(office.get_SURL()));
    // A repeated upload reports twice: "again yes" has code 1001 and 2 uploads, so it waits for 2
    // signals. "replace yes" has a single upload and waits for 1, as the second download reports
    // through neither signal.
    const int outcomes = r.failed_code && r.uploads > 1 ? 2 : 1;
    ASSERT_TRUE(
        QTest::qWaitFor([&]() { return succeeded.count() + failed.count() >= outcomes; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() { return RequestsOf(server, "GET", "/files/report.docx").size() >= r.downloads; },
        15000));
    // Seeing the request at the server does not mean that the object has taken in the answer yet.
    // The pause also gives a surplus request or question time to appear, since the counts below
    // are exact.
    QTest::qWait(200);

    if (r.failed_code) {
      ASSERT_GE(failed.count(), 1);
      EXPECT_EQ(failed[0][0].toBool(), false);
      EXPECT_EQ(failed[0][1].toInt(), r.failed_code);
    } else {
      EXPECT_EQ(failed.count(), 0);
    }
    if (r.question) {
      // Exactly one, also for "again yes", whose second upload succeeds and has nothing to ask.
      ASSERT_EQ(office.questions.size(), 1);
      EXPECT_TRUE(office.questions[0].startsWith(QLatin1String("System Tips|File upload failed:")));
      EXPECT_TRUE(office.questions[0].contains(QLatin1String(r.question)));
      // The server's markup shows as text.
      EXPECT_TRUE(office.questions[0].contains(QLatin1String("&lt;b&gt;x&lt;/b&gt;")));
      EXPECT_FALSE(office.questions[0].contains(QLatin1String("<b>x")));
    } else {
      EXPECT_TRUE(office.questions.isEmpty());
    }
    EXPECT_EQ(RequestsOf(server, "GET", "/files/report.docx").size(), r.downloads);
    const QList<QJsonObject> posts = RequestsOf(server, "POST", "/up");
    ASSERT_EQ(posts.size(), r.uploads);

    // Every upload: "?" or "&" as the save URL needs, the new digest of the
    // very part sent (as email.parser reads it), the digest at opening.
    for (const QJsonObject& post : posts) {
      const QString query = post.value("query").toString();
      // The save address "/up?ticket=7" must become "ticket=7&new_md5=...", while "/up" gives a
      // query that begins with new_md5 itself.
      if (QString::fromLatin1(r.save_path).contains('?'))
        EXPECT_TRUE(query.startsWith(QLatin1String("ticket=7&new_md5="))) << query.toStdString();
      else
        EXPECT_TRUE(query.startsWith(QLatin1String("new_md5="))) << query.toStdString();
      const QJsonArray parts = post.value("parts").toArray();
      ASSERT_EQ(parts.size(), 1);
      EXPECT_EQ(parts[0].toObject().value("md5").toString(), QueryValue(post, "new_md5"));
      EXPECT_EQ(parts[0].toObject().value("filename").toString(), QStringLiteral("report.docx"));
      // `local` is the path of the edited file. In "replace yes" the object has moved to another
      // path by now, and this check relies on the edited file still being at the old one.
      EXPECT_EQ(QueryValue(post, "new_md5"), Md5sum(local));
      // The repeat carries the digest at opening as well: a failed upload must not move it, or the
      // server would be told of a version it never had.
      EXPECT_EQ(QueryValue(post, "md5"), openDigest);
    }

    // True for the rows that end in success: "success" itself with code 0, and "again yes" with
    // its 2 uploads.
    if (!r.failed_code || r.uploads > 1) {
      ASSERT_EQ(succeeded.count(), 1);
      EXPECT_EQ(succeeded[0][0].toBool(), false);
      EXPECT_EQ(succeeded[0][1].toString(), QString());
      ASSERT_GE(modified.count(), 1);
      // The last signal counts, since the state may have been announced as changed before.
      EXPECT_FALSE(modified.last()[0].toBool());
      EXPECT_FALSE(office.get_IsModified());
      // The uploaded content is the new base for comparison, which is why the object no longer
      // counts as modified.
      EXPECT_EQ(office.GetOpenDigest(), Md5sum(local));
    }
    if (r.downloads > 1) {
      // The server's version replaced the edited one.
      EXPECT_NE(office.GetLocalPath(), local);
      // The source was never edited, so equality shows that the user's edit is gone from the open
      // document.
      EXPECT_TRUE(nettest::Run(QStringLiteral("cmp"), {source, office.GetLocalPath()}));
      EXPECT_FALSE(office.get_IsModified());
    }
  }
  // Upload addresses and tokens stay out of the log.
  EXPECT_FALSE(LogText().contains(QLatin1String("new_md5=")));
  EXPECT_FALSE(LogText().contains(QLatin1String("ticket=7")));
}

TEST(WebOffice, UploadAddressWithoutKnownDigest) {
  struct row {
    const char* url;
    const char* open;
    const char* expected;
  } rows[] = {
      {"http://h/up", "", "http://h/up?new_md5=N"},
      {"http://h/up", "O", "http://h/up?new_md5=N&md5=O"},
      {"http://h/up?a=1", "", "http://h/up?a=1&new_md5=N"},
      {"http://h/up?a=1", "O", "http://h/up?a=1&new_md5=N&md5=O"},
  };
  // "N" and "O" take the place of the new digest and the one at opening. An empty opening digest
  // leaves the md5 parameter out altogether instead of sending it empty.
  for (const row& r : rows)
    EXPECT_EQ(WebOfficeActiveX::ComposeUploadURL(QLatin1String(r.url), QStringLiteral("N"),
                                                 QLatin1String(r.open)),
              QLatin1String(r.expected))
        << r.url << " " << r.open;
  // Nothing to send: no upload starts.
  office_under_test office;
  // No document has been opened in this object, so the call must refuse before any connection is
  // tried.
  EXPECT_FALSE(office.UploadURL(QStringLiteral("http://127.0.0.1:1/up")));
  QTemporaryDir dir;
  const QString empty = dir.path() + "/empty.docx";
  ASSERT_TRUE(Write(empty, QByteArray()));
  office.put_FileType(QStringLiteral(".docx"));
  // An empty file may be opened; it is the upload that refuses it.
  ASSERT_TRUE(office.WebOpenLocal(empty));
  EXPECT_FALSE(office.UploadURL(QStringLiteral("http://127.0.0.1:1/up")));
  EXPECT_FALSE(office.UploadURL(QString()));
}

// The page may name only an office document by its absolute path: a later
// upload sends the file away.
TEST(WebOffice, LocalFilesOnlyOfficeDocuments) {
  QTemporaryDir dir;
  const QString good = dir.path() + "/notes.docx";
  ASSERT_TRUE(Write(good, Document(4)));
  ASSERT_TRUE(Write(dir.path() + "/upper.DOCX", Document(5)));
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/folder"));
  // The name passes as a document but the link leads to a folder, so a check of the name alone
  // would accept it.
  ASSERT_TRUE(QFile::link(dir.path() + "/folder", dir.path() + "/linked.docx"));
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/real.xlsx"));
  ASSERT_TRUE(Write(dir.path() + "/target.pptx", Document(6)));
  // The counterpart of the link above: it leads to a regular file and is accepted.
  ASSERT_TRUE(QFile::link(dir.path() + "/target.pptx", dir.path() + "/alias.pptx"));

  office_under_test office;
  office.put_FileType(QStringLiteral(".docx"));
  // Opened first so that each refused path below has a document, a name and a digest that it must
  // leave untouched.
  ASSERT_TRUE(office.WebOpenLocal(good));
  EXPECT_EQ(office.GetLocalPath(), good);
  EXPECT_EQ(office.get_FileName(), QStringLiteral("notes.docx"));
  EXPECT_EQ(office.GetOpenDigest(), Md5sum(good));

  // upper.DOCX exists and is refused for its extension's case alone, while missing.doc has a good
  // name but no file. The accepted alias.pptx shows that the FileType ".docx" set above does not
  // limit what may be opened.
  struct row {
    QString path;
    bool accepted;
  } rows[] = {
      {QStringLiteral("/etc/passwd"), false},
      {QStringLiteral("../x.docx"), false},
      {QStringLiteral("notes.docx"), false},
      {dir.path() + "/linked.docx", false},
      {dir.path() + "/real.xlsx", false},
      {dir.path() + "/missing.doc", false},
      {dir.path() + "/upper.DOCX", false},
      {dir.path() + "/.docx", false},
      {QString(), false},
      {dir.path() + "/alias.pptx", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path.toStdString());
    // Taken anew for each row, so the checks do not depend on the order of the rows.
    const QString path = office.GetLocalPath(), name = office.get_FileName(),
                  digest = office.GetOpenDigest();
    EXPECT_EQ(office.WebOpenLocal(r.path), r.accepted);
    if (r.accepted) {
      // The path stays that of the link and is not replaced by its target, while the digest is
      // that of the content behind it.
      EXPECT_EQ(office.GetLocalPath(), r.path);
      EXPECT_EQ(office.GetOpenDigest(), Md5sum(r.path));
    } else {
      EXPECT_EQ(office.GetLocalPath(), path);
      EXPECT_EQ(office.get_FileName(), name);
      EXPECT_EQ(office.GetOpenDigest(), digest);
    }
  }
}

TEST(WebOffice, TypesSavesAndPageProperties) {
  struct row {
    const char* type;
    bool word, excel, powerpoint;
  } rows[] = {
      {".doc", true, false, false},   {".docx", true, false, false}, {".xls", false, true, false},
      {".xlsx", false, true, false},  {".ppt", false, false, true},  {".pptx", false, false, true},
      {".DOCX", false, false, false}, {"docx", false, false, false}, {".pdf", false, false, false},
      {"", false, false, false},
  };
  office_under_test office;
  QSignalSpy types(&office, &WebOfficeActiveX::fileTypeChanged);
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    // setProperty returns false for a name that is not a declared property, so a renamed property
    // fails here.
    ASSERT_TRUE(office.setProperty("FileType", QString::fromLatin1(r.type)));
    EXPECT_EQ(types.last()[0].toString(), QLatin1String(r.type));
    EXPECT_EQ(office.IsWordFormat(), r.word);
    EXPECT_EQ(office.IsExcelFormat(), r.excel);
    EXPECT_EQ(office.IsPowerPointFormat(), r.powerpoint);
    const bool office_type = r.word || r.excel || r.powerpoint;
    EXPECT_EQ(office.IsOfficeFormat(), office_type);
    // No document is open in this test, so the results follow from the type and the read-only flag
    // alone.
    EXPECT_EQ(office.WebSave(), office_type);
    EXPECT_EQ(office.WebClose(), office_type);
    office.put_ReadOnly(true);
    EXPECT_FALSE(office.WebSave()) << "a read-only document is never saved";
    // Cleared for the next row, which expects WebSave to succeed again, and so that setting the
    // flag after the loops is a real change with one signal.
    office.put_ReadOnly(false);
  }
  // Each text property through the page's put_ slot: stored, and its
  // change signal carries the value.
  struct prop {
    const char* name;
    const char* put;
    // Kept as a SIGNAL() string because the spy has to pick the signal at run time from the table.
    const char* signal;
  } props[] = {{"sURL", "put_SURL", SIGNAL(sURLChanged(QString))},
               {"fileParams", "put_FileParams", SIGNAL(fileParamsChanged(QString))},
               {"UserName", "put_UserName", SIGNAL(userNameChanged(QString))},
               {"FileName", "put_FileName", SIGNAL(fileNameChanged(QString))},
               {"fileURL", "put_FileURL", SIGNAL(fileURLChanged(QString))}};
  for (const prop& p : props) {
    SCOPED_TRACE(p.name);
    // The value differs for each property, as in "v-sURL", so a slot that stores into the wrong
    // one is caught.
    const QString value = QStringLiteral("v-") + QLatin1String(p.name);
    QSignalSpy changed(&office, p.signal);
    // Called by name, so a slot that is missing or takes another argument type makes this return
    // false.
    ASSERT_TRUE(QMetaObject::invokeMethod(&office, p.put, Q_ARG(QString, value)));
    EXPECT_EQ(office.property(p.name).toString(), value);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), value);
  }
  QSignalSpy readOnly(&office, &WebOfficeActiveX::readOnlyChanged);
  office.setProperty("readOnly", true);
  ASSERT_EQ(readOnly.count(), 1);
  EXPECT_TRUE(office.get_ReadOnly());
}

TEST(WebOffice, FireEventReachesThePage) {
  office_under_test office;
  QSignalSpy saved(&office, &WebOfficeActiveX::urlSaveSuccess);
  QSignalSpy failed(&office, &WebOfficeActiveX::urlSaveFailed);
  QSignalSpy errors(&office, &WebOfficeActiveX::javascriptError);
  QSignalSpy logs(&office, &WebOfficeActiveX::javascriptLog);
  // Arguments come as strings and are converted to the signal's types: "1" becomes true and "2019"
  // the number 2019.
  office.FireEvent(QStringLiteral("urlSaveFailed"), {"1", "2019", "x"});
  office.FireEvent(QStringLiteral("urlSaveSuccess"), {"0", "data"});
  office.FireEvent(QStringLiteral("javascriptError"), {"e"});
  office.FireEvent(QStringLiteral("javascriptLog"), {"l"});
  // An unknown event name is dropped; the exact counts below would show it if it reached one of
  // the four signals.
  office.FireEvent(QStringLiteral("somethingElse"), {"1"});
  // Missing arguments become false, 0 and an empty string instead of suppressing the signal.
  office.FireEvent(QStringLiteral("urlSaveFailed"), {});
  ASSERT_EQ(failed.count(), 2);
  EXPECT_EQ(failed[0], (QList<QVariant>{true, 2019, QStringLiteral("x")}));
  EXPECT_EQ(failed[1], (QList<QVariant>{false, 0, QString()}));
  ASSERT_EQ(saved.count(), 1);
  EXPECT_EQ(saved[0], (QList<QVariant>{false, QStringLiteral("data")}));
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors[0][0].toString(), QStringLiteral("e"));
  ASSERT_EQ(logs.count(), 1);
  EXPECT_EQ(logs[0][0].toString(), QStringLiteral("l"));
}

TEST(WebOffice, VirtualKeysBecomeQtKeys) {
  struct row {
    int vk;
    int qt;
  } rows[] = {
      {0x41, Qt::Key_A},
      {0x5A, Qt::Key_Z},
      {0x30, Qt::Key_0},
      {0x39, Qt::Key_9},
      {0x60, Qt::Key_0},
      {0x69, Qt::Key_9},
      {0x70, Qt::Key_F1},
      {0x87, Qt::Key_F24},
      {0x0D, Qt::Key_Return},
      {0x1B, Qt::Key_Escape},
      {0x10, Qt::Key_Shift},
      {0xA1, Qt::Key_Shift},
      {0x25, Qt::Key_Left},
      {0x2E, Qt::Key_Delete},
      {0x6A, Qt::Key_Asterisk},
      {0x00, 0},
      {0x01, 0},
      {0x07, 0},
      {0xFF, 0},
      {256, 0},
      {-1, 0},
      {0x88, 0},
  };
  // The rows test the ends of each range: 0x70 gives F1 and 0x87, 23 further on, gives F24, while
  // 0x88 just past it gives 0. Digits 0x30 and 0x60 share one Qt key, as do the Shift codes 0x10
  // and 0xA1. Values outside a byte, -1 and 256, give 0 too.
  for (const row& r : rows) EXPECT_EQ(qt_translateKeyCode(r.vk), r.qt) << std::hex << r.vk;
}

// The browser window publishes the office object and reaches it from its
// plug-in save and its hiding of the plug-ins.
TEST(WebOffice, BrowserWindowSavesAndClosesIt) {
  CRF_App::Get()->m_nPluginMode = 0;
  // Declared before the window, so it outlives the window that is given its address.
  Lumivo lumivo;
  ZAZBrowserWindow window(&lumivo, QWebEngineProfile::defaultProfile());
  window.setGeometry(0, 0, 1000, 700);
  window.show();
  QTest::qWait(100);
  WebOfficeActiveX* office = window.GetOffice();
  ASSERT_TRUE(office);
  EXPECT_EQ(office->objectName(), QStringLiteral("webOffice"));

  QTemporaryDir dir;
  const QString file = dir.path() + "/sheet.xlsx";
  ASSERT_TRUE(Write(file, Document(7)));
  office->put_FileType(QStringLiteral(".xlsx"));
  ASSERT_TRUE(office->WebOpenLocal(file));
  office->SetVisible(true);
  QTest::qWait(50);
  // Gives -1 when the log holds no office line at all, which keeps an unreadable log apart from a
  // true count of 0.
  auto count = [](const QString& line) {
    return LogText().count(QStringLiteral("[office] ")) ? LogText().count(line) : -1;
  };
  // Earlier tests may have logged saves and closes too, so the checks below compare against these
  // starting counts.
  const int saves = count(QStringLiteral(": WebSave()"));
  const int closes = count(QStringLiteral(": WebClose()"));
  window.PluginSave();
  EXPECT_EQ(count(QStringLiteral(": WebSave()")), saves) << "unchanged: nothing to save";
  // Same length as the document it replaces, so the size cannot give the change away.
  ASSERT_TRUE(Write(file, Document(8)));
  window.PluginSave();
  EXPECT_EQ(count(QStringLiteral(": WebSave()")), saves + 1);
  window.HidePlugins();
  EXPECT_EQ(count(QStringLiteral(": WebClose()")), closes + 1);
}

// Closing the window saves a changed office document before the page's exit
// script and closes it after, as it does the reader's form.
TEST(WebOffice, BrowserWindowCloseSavesThenClosesIt) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/deck.pptx";
  ASSERT_TRUE(Write(file, Document(9)));
  Lumivo lumivo;
  // The QPointer turns null when the window is deleted, which is what the wait after close() looks
  // for.
  QPointer<ZAZBrowserWindow> w = lumivo.createWindow();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  WebOfficeActiveX* office = w->GetOffice();
  ASSERT_TRUE(office);
  office->put_FileType(QStringLiteral(".pptx"));
  ASSERT_TRUE(office->WebOpenLocal(file));
  // Without a change the close would have nothing to save, and the WebSave line looked for below
  // would be missing.
  ASSERT_TRUE(Write(file, Document(10)));
  ASSERT_TRUE(office->get_IsModified());
  // Starts only after the setup, so the lines found belong to the closing.
  message_capture lines;
  w->close();
  EXPECT_TRUE(QTest::qWaitFor([&w]() { return w.isNull(); }, 10000))
      << "the window goes after its close";
  const int begin = lines.Find(QStringLiteral("-----------begin"));
  const int step1 = lines.Find(QStringLiteral("-----------step1"));
  const int step2 = lines.Find(QStringLiteral("-----------step2"));
  // These stop the test on failure because the positions serve as starting points for the searches
  // below, and a -1 would index before the start of the list.
  ASSERT_GE(begin, 0);
  ASSERT_GT(step1, begin);
  ASSERT_GT(step2, step1);
  const int save = lines.Find(QStringLiteral("WebSave()"), begin);
  EXPECT_GT(save, begin);
  EXPECT_LT(save, step1) << "saved before the page's exit script";
  const int end = lines.Find(QStringLiteral("-----------end"), step2);
  ASSERT_GT(end, step2);
  // Searched from step2 on, so a WebClose logged earlier in the sequence does not count. If there
  // is none, the -1 fails the first check.
  const int close = lines.Find(QStringLiteral("WebClose()"), step2);
  EXPECT_GT(close, step2);
  EXPECT_LT(close, end) << "closed by the close sequence, not only when deleted";
  // Put back for the tests that follow: with the flag set, a failed upload asks the user nothing.
  CRF_App::Get()->m_bClosing = false;
}

// With the application's event log on, the object's events are logged by
// name, mouse moves and paints left out.
TEST(WebOffice, EventLogLeavesOutMouseMovesAndPaints) {
  office_under_test office;
  office.resize(50, 50);
  office.show();
  // The widget must be on screen, since repaint() on a hidden one paints nothing and the check for
  // Paint would pass without testing anything.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&office));
  // Without tracking, QApplication drops a mouse move with no button pressed before it reaches the
  // widget, and its absence from the log would prove nothing.
  office.setMouseTracking(true);
  struct pass {
    int log;
    bool named;
  } passes[] = {{0, false}, {1, true}};
  for (const pass& p : passes) {
    CRF_App::Get()->m_bEventLog = p.log;
    // A fresh capture in each pass clears the lines of the one before.
    message_capture lines;
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&office, &move);
    // repaint() paints at once, where update() would only queue the event until after the checks.
    office.repaint();
    QStatusTipEvent tip(QStringLiteral("tip"));
    QApplication::sendEvent(&office, &tip);
    // The status tip is the control: in the second pass it must be logged, which shows that
    // logging is on while the move and the paint stay out.
    EXPECT_EQ(lines.Find(QStringLiteral("WebOfficeActiveX event: QEvent::StatusTip")) >= 0,
              p.named);
    EXPECT_LT(lines.Find(QStringLiteral("WebOfficeActiveX event: QEvent::MouseMove")), 0);
    EXPECT_LT(lines.Find(QStringLiteral("WebOfficeActiveX event: QEvent::Paint")), 0);
  }
  // The flag belongs to the whole application, so it is switched off again for the tests that
  // follow.
  CRF_App::Get()->m_bEventLog = 0;
}

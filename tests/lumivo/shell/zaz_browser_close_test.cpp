// The browser window's close sequence in this process: the modified form is
// saved before the page's exit script runs (qpdf reads the result), a page
// that never answers is left after the bound, a second close during the
// wait is ignored, and afterwards no channel lists an object. A designer's
// unsaved template is asked for and stops the close when it cannot be
// saved. Also the
// window's event log and screen orientation signals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include "Lumivo.h"
#include "TemplateConfig.h"
#include "TemplateConfigActiveX.h"
#include "VexoReaderActiveX.h"
#include "ZAZBrowserWindow.h"
#include "ZAZWebView.h"
#include "framework/base/rf_file.h"
#include "framework/reader/rf_app.h"
#include "framework/storage/rf_autosave.h"
#include "lumivo_settings.h"
#include "test_support.h"
#include "zaz_stand_in.h"

namespace {

// The Qt messages of the test, the reader log's echo and the window's debug
// lines among them.
std::mutex g_linesLock;
// Shared by Collect and message_capture, and touched just with g_linesLock held, since Qt may call
// a message handler from any thread.
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

// The lock is released before the message is passed on. The earlier handler may log itself and
// come back here, and a std::mutex locked twice by one thread would hang.
void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  {
    std::lock_guard<std::mutex> lock(g_linesLock);
    g_lines << message;
  }
  if (g_previous) g_previous(type, context, message);
}

// Collects Qt's messages for its lifetime, starting from an empty list. Two of them must not
// overlap: the second would get Collect back as the previous handler, and Collect would then call
// itself without end.
struct message_capture {
  message_capture() {
    std::lock_guard<std::mutex> lock(g_linesLock);
    g_lines.clear();
    g_previous = qInstallMessageHandler(Collect);
  }
  ~message_capture() { qInstallMessageHandler(g_previous); }
  // Counts lines that contain the text, not occurrences: a line holding it twice counts once.
  int Count(const QString& part) const {
    std::lock_guard<std::mutex> lock(g_linesLock);
    int n = 0;
    for (const QString& line : g_lines)
      if (line.contains(part)) ++n;
    return n;
  }
};

// The trial site's stand-in for the exit script: the page's function asks
// it synchronously, so the script ends only when this answers.
class exit_peer : public QObject {
 public:
  // With answer set to false the request is read and counted but gets no reply and the socket
  // stays open, so the page's synchronous call keeps hanging.
  explicit exit_peer(bool answer) : m_answer(answer) {
    connect(&m_server, &QTcpServer::newConnection, this, [this]() {
      while (QTcpSocket* s = m_server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s]() {
          // A request may arrive in pieces, so bytes are gathered until the blank line that ends
          // the header. The buffer is shared by all connections and emptied after each full
          // request, because the test for "GET /exit " looks at its very start.
          m_request += s->readAll();
          if (!m_request.contains("\r\n\r\n")) return;
          // The browser asks for other things too (the icon).
          const bool exit = m_request.startsWith("GET /exit ");
          m_request.clear();
          if (!exit) return;
          ++requests;
          if (order) order->append(QStringLiteral("exit"));
          // The length of 2 matches the body "ok", so the page's call finishes as soon as that has
          // arrived.
          if (m_answer)
            s->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                "Connection: close\r\n\r\nok");
        });
      }
    });
    // Port 0 lets the system pick a free port. Origin reads the chosen one, so it is meaningful
    // once this call has been made.
    m_server.listen(QHostAddress::LocalHost, 0);
  }
  QUrl Origin() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
  }
  int requests = 0;
  // Borrowed, and null when no order is wanted. The first test points it at the window's own list,
  // so saves and exit requests land in one sequence; it must not be used after that window is
  // deleted.
  QStringList* order = nullptr;

 private:
  bool m_answer;
  QTcpServer m_server;
  QByteArray m_request;
};

// The third argument of open() makes the request synchronous, so the function does not return
// before the peer answers. The path /exit is resolved against the origin passed to setHtml, which
// leads it to exit_peer.
const char kExitPage[] =
    "<html><head><title>exit page</title><script>"
    "function tabrix_native_app_exit() {"
    "  var x = new XMLHttpRequest(); x.open('GET', '/exit', false); x.send(); return x.status;"
    "}</script></head><body>exit page</body></html>";

class close_window : public ZAZBrowserWindow {
 public:
  explicit close_window(Lumivo* app) : ZAZBrowserWindow(app, QWebEngineProfile::defaultProfile()) {}
  // Notes the save as it begins and then runs the real one, so the order can be checked without
  // changing what the close does.
  bool SaveReaderDocument(VexoReaderActiveX* reader) override {
    order.append(QStringLiteral("save"));
    return ZAZBrowserWindow::SaveReaderDocument(reader);
  }
  QStringList order;
};

// A null string removes the key and stands for a setting that was never made; other values are
// stored as given. Deleting the QSettings writes pending changes out, so the window reads the new
// value when it closes.
void StoreExitWait(const QString& value) {
  QSettings* settings = LV_OpenSettings();
  if (value.isNull())
    settings->remove(QStringLiteral("exit_script_wait_ms"));
  else
    settings->setValue(QStringLiteral("exit_script_wait_ms"), value);
  delete settings;
}

bool LoadExitPage(ZAZBrowserWindow* w, const QUrl& origin) {
  // The spy connects before the load starts, so the signal cannot be missed. The result is true
  // when the page finished within 20 seconds and reported success; a timeout returns before the
  // empty list is touched.
  QSignalSpy loaded(w->GetMainView(), &QWebEngineView::loadFinished);
  w->GetMainView()->setHtml(QString::fromLatin1(kExitPage), origin);
  return loaded.wait(20000) && loaded.first().first().toBool();
}

int RegisteredObjects(ZAZBrowserWindow* w) {
  int n = 0;
  for (QWebChannel* channel : w->GetChannels()) n += channel->registeredObjects().size();
  return n;
}

std::string Form() {
  return vxtest::CorpusDir() + "/sample-files/012-libreoffice-form/libreoffice-form.pdf";
}

// The value qpdf reads for the field, "" when it finds none.
std::string QpdfFieldValue(const std::string& path, const std::string& field) {
  std::string out;
  if (vxtest::RunCommand("qpdf --json --json-key=acroform " + vxtest::ShellQuote(path), &out) != 0)
    return "";
  // Qt's JSON classes turn missing keys and unreadable text into empty objects, so the loop then
  // simply finds no field and the result is "".
  QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  for (const QJsonValue& f : root["acroform"].toObject()["fields"].toArray())
    if (f.toObject()["fullname"].toString().toStdString() == field)
      return f.toObject()["value"].toString().toStdString();
  return "";
}

struct event_counter : QObject {
  // Returning false lets the event go on to the window, so counting does not change what is
  // tested.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    if (e->type() == QEvent::MouseMove) ++moves;
    return false;
  }
  int paints = 0;
  int moves = 0;
};

}  // namespace

TEST(ShellClose, SavesTheModifiedFormBeforeTheExitScriptThenLetsGo) {
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  ASSERT_TRUE(vxtest::RequireFile(Form()));
  QTemporaryDir dir;
  const QString copy = dir.path() + QStringLiteral("/form.pdf");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(Form()), copy));
  // QFile::copy carries the source's permissions over, and a read-only sample would make the save
  // fail.
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
  // Far longer than the page needs, so a loaded machine does not turn an answering page into a
  // silent one.
  StoreExitWait(QStringLiteral("30000"));
  message_capture lines;
  exit_peer peer(true);
  Lumivo lumivo;
  // The window deletes itself after its close, so the test does not. The QPointer turns null at
  // that moment, which is how the deletion is seen.
  QPointer<close_window> w = new close_window(&lumivo);
  peer.order = &w->order;
  w->show();
  ASSERT_TRUE(LoadExitPage(w, peer.Origin()));
  // Shown: the saved form is drawn again while the window waits for the
  // page, from what the save read back.
  w->GetMainReader()->SetVisible(true);
  w->GetMainReader()->SetGeometry(10, 20, 600, 700);
  ASSERT_TRUE(w->GetMainReader()->OpenFile(copy));
  QTest::qWait(300);
  ASSERT_TRUE(
      w->GetMainReader()->SetFieldValue(QStringLiteral("Last Name"), QStringLiteral("Closewell")));
  ASSERT_TRUE(w->GetMainReader()->get_IsModified());
  // Gives the later 0 its meaning: every channel lists eight objects before the close.
  ASSERT_EQ(RegisteredObjects(w), 8 * w->GetChannels().size());

  QElapsedTimer clock;
  clock.start();
  // close() comes back after the whole sequence, save and exit script included. That is why the
  // order, the log lines and the channels can be checked straight away, while the window object
  // itself still exists.
  w->close();
  const qint64 closeNs = clock.nsecsElapsed();
  ASSERT_FALSE(w.isNull()) << "the window goes through the event loop, not at once";
  EXPECT_EQ(w->order, (QStringList{QStringLiteral("save"), QStringLiteral("exit")}));
  EXPECT_EQ(peer.requests, 1);
  EXPECT_EQ(lines.Count(QStringLiteral("closeEvent: runJavaScript finished")), 1);
  EXPECT_EQ(lines.Count(QStringLiteral("did not answer within")), 0);
  EXPECT_EQ(RegisteredObjects(w), 0) << "a channel still lists objects after the close";
  EXPECT_TRUE(CRF_App::Get()->m_bClosing) << "the application is marked as quitting";
  EXPECT_FALSE(w->isVisible());
  for (const char* step : {"begin", "step1", "step2", "end"})
    EXPECT_EQ(lines.Count(QStringLiteral("closing=false-----------") + QLatin1String(step)), 1)
        << step;

  // The deletion is left to the event loop, so the loop has to run before the pointer can become
  // null.
  QTest::qWait(200);
  EXPECT_TRUE(w.isNull()) << "the window is deleted after its close";
  std::string out;
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(copy.toStdString()), &out), 0)
      << out;
  // In its JSON output qpdf puts "u:" before text strings, so the prefix belongs to qpdf and not
  // to the value typed into the field.
  EXPECT_EQ(QpdfFieldValue(copy.toStdString(), "Last Name"), "u:Closewell");
  // The figures for the record (no limit: machines are loaded): the whole
  // sequence beside qpdf rewriting the same file.
  clock.restart();
  EXPECT_EQ(vxtest::RunCommand("qpdf " + vxtest::ShellQuote(copy.toStdString()) + " " +
                               vxtest::ShellQuote(copy.toStdString() + ".rewritten")),
            0);
  const qint64 qpdfNs = clock.nsecsElapsed();
  // Nanoseconds divided by 1e6 give milliseconds, so 250000000 prints as 250.0. The ratio falls
  // back to 0 when no time was measured for qpdf.
  std::printf(
      "bench: close sequence with a modified form %.1f ms, qpdf rewriting it %.1f ms, "
      "ratio %.2f\n",
      closeNs / 1e6, qpdfNs / 1e6, qpdfNs ? double(closeNs) / qpdfNs : 0.0);
  // The close set this flag in the process-wide application object; later tests need an
  // application that is not quitting.
  CRF_App::Get()->m_bClosing = false;
  StoreExitWait(QString());
}

TEST(ShellClose, ASilentPageIsLeftAfterTheBoundAndASecondCloseIsIgnored) {
  const int bound = 1500;
  StoreExitWait(QString::number(bound));
  message_capture lines;
  exit_peer peer(false);
  Lumivo lumivo;
  QPointer<close_window> w = new close_window(&lumivo);
  w->show();
  ASSERT_TRUE(LoadExitPage(w, peer.Origin()));
  // The flags start at the opposite of what is expected, so a timer callback that never ran fails
  // the test instead of passing it.
  bool runningSeen = false;
  bool aliveAfterSecond = false;
  bool directAccepted = true;
  // Fires 300 ms into the 1500 ms wait, which works because the window keeps an event loop running
  // while it waits for the page.
  QTimer::singleShot(300, [&]() {
    runningSeen = w && w->IsCloseRunning();
    if (!w) return;
    // Qt keeps close() from re-entering; a close event sent straight to the
    // window is not kept out by Qt.
    w->close();
    // A QCloseEvent starts out accepted, so finding it not accepted shows that the window refused
    // it.
    QCloseEvent direct;
    QApplication::sendEvent(w, &direct);
    directAccepted = direct.isAccepted();
    aliveAfterSecond = !w.isNull() && w->IsCloseRunning();
  });
  QElapsedTimer clock;
  clock.start();
  w->close();
  const qint64 took = clock.elapsed();
  EXPECT_TRUE(runningSeen);
  EXPECT_TRUE(aliveAfterSecond) << "the second close must not end the running one";
  EXPECT_FALSE(directAccepted) << "a close during the wait is refused";
  EXPECT_GE(took, bound) << "the page had the whole bound";
  EXPECT_EQ(peer.requests, 1) << "the exit script ran more than once";
  EXPECT_EQ(lines.Count(QStringLiteral("closing=false-----------begin")), 1);
  EXPECT_EQ(lines.Count(QStringLiteral("closing=false-----------end")), 1);
  // One line for two attempts: Qt stops the nested close() itself, and just the event sent
  // directly reaches the window's handler.
  EXPECT_EQ(lines.Count(QStringLiteral("a close is already running, ignored")), 1);
  EXPECT_EQ(lines.Count(QStringLiteral("did not answer within 1500 ms")), 1);
  EXPECT_EQ(lines.Count(QStringLiteral("closeEvent: runJavaScript finished")), 0);
  // No document was opened or changed in this test, so the sequence must skip the save.
  EXPECT_TRUE(w->order.isEmpty()) << "an unmodified form is not saved";
  EXPECT_EQ(RegisteredObjects(w), 0);
  // Closed but not yet deleted: another close (closeAllWindows of a second
  // window) must not run the sequence over the released window.
  w->close();
  QCloseEvent late;
  QApplication::sendEvent(w, &late);
  EXPECT_EQ(lines.Count(QStringLiteral("closing=false-----------begin")), 1);
  // Two this time. The first close() has returned, so Qt no longer holds the next one back, and
  // both close() and the sent event get as far as the handler.
  EXPECT_EQ(lines.Count(QStringLiteral("a close is already done, ignored")), 2);
  QTest::qWait(300);
  EXPECT_TRUE(w.isNull());
  // The late answer of the abandoned script must find nothing to touch.
  QTest::qWait(300);
  EXPECT_EQ(lines.Count(QStringLiteral("closeEvent: runJavaScript finished")), 0);
  CRF_App::Get()->m_bClosing = false;
  StoreExitWait(QString());
}

TEST(ShellClose, ExitWaitSettingFallsBackToFiveSeconds) {
  // Missing, non-numeric, zero and negative values all give 5000, while a positive number is taken
  // as it is: "250" gives 250 and "12000" gives 12000, so there is no cap at the default.
  struct row {
    const char* stored;  // null: absent
    int ms;
  } rows[] = {{nullptr, 5000}, {"", 5000},   {"abc", 5000},   {"0", 5000},
              {"-20", 5000},   {"250", 250}, {"12000", 12000}};
  for (const row& r : rows) {
    StoreExitWait(r.stored ? QString::fromLatin1(r.stored) : QString());
    EXPECT_EQ(ZAZBrowserWindow::ExitScriptWaitMs(), r.ms) << (r.stored ? r.stored : "(absent)");
  }
  StoreExitWait(QString());
}

TEST(ShellWindowEvents, EventLogLeavesOutMouseMovesAndPaints) {
  Lumivo lumivo;
  QPointer<ZAZBrowserWindow> w = lumivo.createWindow();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  w->setMouseTracking(true);  // else Qt turns a move without buttons into a hover
  // With the log off nothing is named. With it on, the status tip and the activation are named
  // once each, while the move and the paint stay out in both passes.
  struct pass {
    int log;
    int named;
  } passes[] = {{0, 0}, {1, 1}};
  for (const pass& p : passes) {
    CRF_App::Get()->m_bEventLog = p.log;
    // Declared inside the loop, so each pass starts with no lines. The event filter also ends with
    // its pass, since Qt drops a filter when the object is destroyed.
    message_capture lines;
    event_counter seen;
    w->installEventFilter(&seen);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    w->repaint();  // a real paint: a made-up one has no paint device
    QStatusTipEvent tip(QStringLiteral("tip"));
    QApplication::sendEvent(w, &tip);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w, &activate);
    EXPECT_EQ(lines.Count(QStringLiteral("ZAZBrowserWindow event: QEvent::StatusTip")), p.named);
    EXPECT_EQ(lines.Count(QStringLiteral("ZAZBrowserWindow event: QEvent::WindowActivate")),
              p.named);
    EXPECT_EQ(lines.Count(QStringLiteral("ZAZBrowserWindow event: QEvent::MouseMove")), 0);
    EXPECT_EQ(lines.Count(QStringLiteral("ZAZBrowserWindow event: QEvent::Paint")), 0);
    // The left-out kinds did reach the window.
    EXPECT_GT(seen.paints, 0);
    // Without these two counts, the zeros above could just mean that no move or paint had taken
    // place.
    EXPECT_GT(seen.moves, 0);
  }
  CRF_App::Get()->m_bEventLog = 0;
  delete w;
}

TEST(ShellWindowEvents, OrientationEventsAndTheScreenSlot) {
  Lumivo lumivo;
  QPointer<ZAZBrowserWindow> w = lumivo.createWindow();
  // The name orientationChanged covers both this int signal and the slot called further down, so
  // the overload has to be picked by its argument type.
  QSignalSpy ints(w.data(), qOverload<int>(&ZAZBrowserWindow::orientationChanged));
  QSignalSpy landscapes(w.data(), &ZAZBrowserWindow::landscapeChanged);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // Both landscape forms emit 1; both portrait forms and PrimaryOrientation emit 0.
  struct row {
    Qt::ScreenOrientation turned;
    int emitted;
  } rows[] = {{Qt::PortraitOrientation, 0},
              {Qt::LandscapeOrientation, 1},
              {Qt::InvertedPortraitOrientation, 0},
              {Qt::InvertedLandscapeOrientation, 1},
              {Qt::PrimaryOrientation, 0}};
  for (const row& r : rows) {
    ints.clear();
    QScreenOrientationChangeEvent turn(screen, r.turned);
    EXPECT_TRUE(QApplication::sendEvent(w, &turn)) << "the event counts as handled";
    // Stops here when nothing was emitted, because first() on an empty spy is not allowed.
    ASSERT_EQ(ints.count(), 1) << r.turned;
    EXPECT_EQ(ints.first().first().toInt(), r.emitted) << r.turned;
  }
  EXPECT_EQ(landscapes.count(), 0) << "events tell only the orientation";

  // The slot reports the primary screen as it is, whatever it was given:
  // the virtual display is wider than high.
  ASSERT_GT(screen->size().width(), screen->size().height());
  ints.clear();
  w->orientationChanged(Qt::PortraitOrientation);
  ASSERT_EQ(ints.count(), 1);
  // Portrait was passed in, but the display is landscape and 2 comes out. The turn events above
  // gave 1 for landscape, so the slot and the events do not use the same numbers.
  EXPECT_EQ(ints.first().first().toInt(), 2);
  ASSERT_EQ(landscapes.count(), 1);
  EXPECT_TRUE(landscapes.first().first().toBool());
  delete w;
}

namespace {

// Answers the client's message boxes as a person would, one button per box
// in turn, and keeps what each said and a picture of the first ones.
struct box_answerer {
  explicit box_answerer(std::deque<QMessageBox::StandardButton> buttons, const QString& shots)
      : m_buttons(std::move(buttons)), m_shots(shots) {
    // The timer keeps firing inside the event loop of a modal box, which is how a box gets
    // answered while the code that opened it is blocked. Ticks without a visible message box do
    // nothing.
    QObject::connect(&m_timer, &QTimer::timeout, [this]() {
      QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts << box->text() + QStringLiteral(": ") + box->informativeText();
      if (!m_shots.isEmpty())
        box->grab().save(m_shots + QStringLiteral("-%1.png").arg(texts.size()));
      // When the planned answers run out the box gets Cancel, and a box without the wanted button
      // is rejected. An unexpected box is therefore closed and shows up in texts instead of
      // hanging the test.
      const QMessageBox::StandardButton b =
          m_buttons.empty() ? QMessageBox::Cancel : m_buttons.front();
      // Taken off before the click, so whatever the click sets off finds the next answer in front.
      if (!m_buttons.empty()) m_buttons.pop_front();
      if (QAbstractButton* button = box->button(b))
        button->click();
      else
        box->reject();
    });
    m_timer.start(100);
  }
  void Stop() { m_timer.stop(); }
  QStringList texts;

 private:
  std::deque<QMessageBox::StandardButton> m_buttons;
  QString m_shots;
  // The connected lambda holds this object's pointer without a context object. The connection ends
  // with its sender, this timer, so no tick can reach a destroyed answerer.
  QTimer m_timer;
};

// A one-page template with one text field, written for the test.
std::string WriteTemplate(const std::string& path) {
  // The position in the list decides the object number, index plus one: catalog 1, pages 2, page
  // 3, field 4, font 5, info 6. The references inside the strings and in the trailer rely on it,
  // so a new object belongs at the end, before which nothing may move.
  const std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 5 0 R >> >> >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (site) /Rect [20 200 200 230] /P 3 0 R "
      "/DA (/Helv 10 Tf 0 g) >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Producer (test) >>"};
  std::string pdf = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); ++i) {
    // Noted before the object is appended, so it is the byte at which the object starts. The
    // header line has 9 bytes, which makes the first offset 9.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    // A PDF cross-reference entry takes exactly 20 bytes: ten digits, a space, five digits, a
    // space, the letter, a space and the line end. The first comes out as "0000000009 00000 n "
    // plus the newline, and 32 bytes leave room for it.
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) +
         " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return std::string();
  file.write(pdf.data(), static_cast<qint64>(pdf.size()));
  return path;
}

int Uploads(const nettest::StandIn& server) {
  int n = 0;
  // The comparison adds 1 or 0. The server's list also holds the download of the template, so the
  // path has to be checked.
  for (const QJsonObject& r : server.Requests()) n += r["path"].toString() == "/upload";
  return n;
}

}  // namespace

// The designer's unsaved template is an unsaved document of the client: the
// close asks for it, uploads it when told to, and stays open (with the
// changes kept) when it cannot be saved.
TEST(ShellClose, AnUnsavedTemplateIsAskedForAndStopsTheCloseWhenItCannotBeSaved) {
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  const std::string served = WriteTemplate(vxtest::ScratchDir() + "/served-template.pdf");
  ASSERT_FALSE(served.empty());
  struct row {
    const char* name;
    bool saveAddress;
    bool serverTakes;
    std::deque<QMessageBox::StandardButton> buttons;
    bool closes;
    int uploads;
    int boxes;
    const char* said;  // in the last box
  } rows[] = {
      {"no save address",
       false,
       true,
       {QMessageBox::Save, QMessageBox::Ok},
       false,
       0,
       2,
       "could not be saved: it has no save address"},
      {"server refuses",
       true,
       false,
       {QMessageBox::Save, QMessageBox::Ok},
       false,
       1,
       2,
       "could not be saved"},
      {"cancel", true, true, {QMessageBox::Cancel}, false, 0, 1, "has changes that are not saved"},
      {"uploaded", true, true, {QMessageBox::Save}, true, 1, 1, "has changes that are not saved"},
      {"given up",
       false,
       true,
       {QMessageBox::Discard},
       true,
       0,
       1,
       "has changes that are not saved"},
  };
  // Saving a picture does not create missing folders, so the folder is made first.
  QDir().mkpath(QString::fromUtf8(VX_SHELL_SHOTS));
  const QString shots = QString::fromUtf8(VX_SHELL_SHOTS) + "/template-close";
  StoreExitWait(QStringLiteral("2000"));
  // As the client runs: failed uploads go to the page, not into boxes.
  struct embedded {
    // Set and cleared by an object, so the process-wide flag is taken back even when an ASSERT
    // leaves the test in the middle of a row.
    embedded() { CRF_App::Get()->m_bEmbedded = 1; }
    ~embedded() { CRF_App::Get()->m_bEmbedded = 0; }
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new server for each row, so its request list starts empty and the upload counts do not add
    // up across rows.
    nettest::StandIn server;
    QJsonObject routes, form, upload, answer, script;
    form["body_file"] = QString::fromStdString(served);
    routes["/form.pdf"] = form;
    // The refusing server still replies, but with a body that is not the success JSON. The upload
    // is therefore made and counted, and fails on its answer.
    if (r.serverTakes) {
      answer["status"] = "success";
      upload["json"] = answer;
    } else {
      upload["body"] = "not a success";
    }
    routes["/upload"] = upload;
    script["routes"] = routes;
    ASSERT_TRUE(server.Start(script));
    message_capture lines;
    exit_peer peer(true);
    Lumivo lumivo;
    embedded client;
    QPointer<close_window> w = new close_window(&lumivo);
    w->show();
    ASSERT_TRUE(LoadExitPage(w, peer.Origin()));
    TemplateConfigActiveX* config = w->GetConfig();
    ASSERT_TRUE(config);
    config->SetVisible(true);
    config->put_SURL(r.saveAddress ? server.Url("/upload") : QString());
    QSignalSpy ready(config, &TemplateConfigActiveX::documentReady);
    ASSERT_TRUE(config->OpenURL(server.Url("/form.pdf")));
    ASSERT_TRUE(ready.wait(20000));
    TemplateConfig* designer = config->GetTemplateConfig();
    CRF_Document* doc = designer->GetActivePDFFrame()->GetDocument();
    // Marks the document as changed without a real edit, which is enough for the close to treat
    // the template as unsaved.
    doc->SetModified(1, 1);
    ASSERT_TRUE(config->get_IsModified());

    // Must be running before close(), which blocks in the first box. The row's name goes into the
    // picture names, for example "template-close-cancel-1.png".
    box_answerer person(r.buttons, shots + QLatin1Char('-') + QLatin1String(r.name));
    w->close();
    QTest::qWait(300);
    EXPECT_EQ(r.closes, w.isNull()) << "the window " << (r.closes ? "stayed" : "went");
    EXPECT_EQ(r.uploads, Uploads(server));
    // ASSERT, because first() and last() below need at least one box.
    ASSERT_EQ(r.boxes, person.texts.size()) << person.texts.join(" | ").toStdString();
    EXPECT_TRUE(
        person.texts.first().contains("The template form.pdf has changes that are not saved"))
        << person.texts.first().toStdString();
    // In the two rows with a failed save the first box is the question and the second gives the
    // reason. In the other rows one box is both first and last.
    EXPECT_TRUE(person.texts.last().contains(QLatin1String(r.said)))
        << person.texts.last().toStdString();
    if (r.closes) {
      EXPECT_EQ(peer.requests, 1) << "the close went on to the page's exit script";
      EXPECT_EQ(lines.Count(QStringLiteral("close refused")), 0);
    } else {
      // The question comes before the exit script, so a refused close leaves the page untouched
      // and the window ready for another try.
      EXPECT_EQ(peer.requests, 0) << "a stopped close runs no exit script";
      EXPECT_FALSE(w->IsCloseRunning());
      EXPECT_TRUE(config->get_IsModified()) << "the edits are still there";
      EXPECT_FALSE(CRF_App::Get()->m_bClosing);
      // Two boxes mean that a save was tried and failed; the cancelled row has one box and leaves
      // no copy to look for.
      if (r.boxes == 2) {
        // Kept on this computer, where the next open finds them.
        QString project, title, user, id;
        // The file's parameters are kept under the address it was opened from. The id among them
        // leads to the autosave record, and the record names the copy in that id's folder.
        RF_GetFileParams(CRF_App::Get()->m_URLFileParams.value(server.Url("/form.pdf")), project,
                         title, user, id);
        const RF_AutoSaveRecord record = RF_FindLastAutoSaveRecord(id);
        ASSERT_FALSE(record.isEmpty());
        const std::string copy = (RF_GetAutoSaveFolder(id) + QLatin1Char('/') +
                                  record.value(QStringLiteral("file_name")).toString())
                                     .toStdString();
        std::string out;
        EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(copy), &out), 0) << out;
        // Removed so that the next row, which opens the same template, does not find this copy.
        RF_ClearAutoSaveRecordsByFiledID(id);
      }
      // Given up now: the client closes.
      person.Stop();
      box_answerer again({QMessageBox::Discard}, QString());
      w->close();
      QTest::qWait(300);
      EXPECT_TRUE(w.isNull());
    }
    // Both ways through the row end with a finished close, which sets this flag, so it is cleared
    // before the next window is made.
    CRF_App::Get()->m_bClosing = false;
  }
  std::printf("screenshots: %s-*.png\n", shots.toUtf8().constData());
  StoreExitWait(QString());
}

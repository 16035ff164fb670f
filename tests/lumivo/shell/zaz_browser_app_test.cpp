// The page object "app": orientation and landscape mode, language, titles,
// OCSP, global parameters, Reset, outside links, alerts, and the captures
// handed to the page as Base64 (the stand-in camera, a private PulseAudio
// daemon for sound).
#include <gtest/gtest.h>

#include <QApplication>
#include <QAudioRecorder>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <functional>

#include "Lumivo.h"
#include "ZAZBrowserWindow.h"
#include "ZAZPluginPopups.h"
#include "ZAZWebView.h"
#include "capture/ZAZAudioRecorderDialog.h"
#include "capture/ZAZCaptureCamera.h"
#include "capture/ZAZCaptureImageDialog.h"
#include "capture/ZAZCaptureImageWidget.h"
#include "capture/ZAZCaptureVideoDialog.h"
#include "framework/reader/rf_app.h"
#include "pulse_stand_in.h"
#include "recorder_test_util.h"
#include "shell_page_util.h"
#include "test_support.h"

namespace {

// Registered during static initialization, so gtest sets the environment up before the first test
// runs. gtest owns the object and deletes it, which is why the pointer is not freed here.
static auto* const pulse_env = ::testing::AddGlobalTestEnvironment(new pulse_environment);

// Holds one shown window for the length of a test. The destructor body deletes the window before
// the member lumivo goes, so the window never outlives the Lumivo it was given. The plug-in mode
// sits in the process-wide CRF_App and is zeroed at both ends, so a test that stops in mode 1 or 2
// does not pass it on.
struct app_scope {
  app_scope() {
    CRF_App::Get()->m_nPluginMode = 0;
    window = new ZAZBrowserWindow(&lumivo, QWebEngineProfile::defaultProfile());
    window->setGeometry(0, 0, 1000, 700);
    window->show();
    // Runs the event loop, so the events that follow show() are handled before a test asks the
    // window anything.
    QTest::qWait(100);
  }
  ~app_scope() {
    delete window;
    CRF_App::Get()->m_nPluginMode = 0;
  }
  Lumivo lumivo;
  ZAZBrowserWindow* window;
};

using shelltest::WhenShown;

// A file that cannot be opened gives the same empty result as an empty file, so a caller has to
// check for emptiness before comparing. Qt's toBase64 puts in no line breaks.
QString FileBase64(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toBase64()) : QString();
}

}  // namespace

TEST(ShellApp, OrientationLanguageTitlesAndSettings) {
  app_scope s;
  ZAZBrowserWindow* w = s.window;
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(w->get_Orentation(), static_cast<int>(screen->primaryOrientation()));
  EXPECT_EQ(w->get_Landscape(),
            screen->primaryOrientation() == Qt::LandscapeOrientation ||
                screen->primaryOrientation() == Qt::InvertedLandscapeOrientation);
  // No mask set yet: reads as landscape mode.
  screen->setOrientationUpdateMask(Qt::ScreenOrientations());
  EXPECT_TRUE(w->get_LandscapeMode());
  // Created after the mask was emptied, so it counts just the two puts below.
  QSignalSpy modes(w, &ZAZBrowserWindow::landscapeModeChanged);
  w->put_LandscapeMode(false);
  EXPECT_FALSE(w->get_LandscapeMode());
  w->put_LandscapeMode(true);
  EXPECT_TRUE(w->get_LandscapeMode());
  EXPECT_EQ(screen->orientationUpdateMask(),
            Qt::LandscapeOrientation | Qt::InvertedLandscapeOrientation);
  // ASSERT rather than EXPECT: the next line indexes the first recorded signal, which must exist.
  ASSERT_EQ(modes.count(), 2);
  EXPECT_FALSE(modes[0][0].toBool());

  // Language: stored for the next start, announced at once.
  const QString before = w->get_Language();
  QSignalSpy languages(w, &ZAZBrowserWindow::languageChanged);
  w->put_Language(QStringLiteral("en"));
  EXPECT_EQ(languages.count(), 1);
  EXPECT_EQ(w->get_Language(), QStringLiteral("en"));
  EXPECT_EQ(CRF_App::Get()->GetLang(), QStringLiteral("en"));
  // The language is stored beyond this window, so the value found at the start is put back for
  // later tests and runs.
  w->put_Language(before);

  // Titles: the popups' only while they exist.
  QSignalSpy pluginTitles(w, &ZAZBrowserWindow::pluginDialogTitleChanged);
  QSignalSpy readerTitles(w, &ZAZBrowserWindow::readerDialogTitleChanged);
  // A title given too early is dropped, not kept for later: no signal comes and both getters still
  // read empty, so "early" must not turn up once the popups are built.
  w->put_PluginDialogTitle(QStringLiteral("early"));
  w->put_ReaderDialogTitle(QStringLiteral("early"));
  EXPECT_EQ(pluginTitles.count(), 0);
  EXPECT_EQ(readerTitles.count(), 0);
  EXPECT_TRUE(w->get_PluginDialogTitle().isEmpty());
  EXPECT_TRUE(w->get_ReaderDialogTitle().isEmpty());
  w->put_PluginMode(2);
  // The popup is dereferenced just below, so the test stops here if mode 2 did not build it.
  ASSERT_TRUE(w->GetPluginPopup());
  w->put_PluginDialogTitle(QStringLiteral("Plug-in"));
  EXPECT_EQ(w->GetPluginPopup()->windowTitle(), QStringLiteral("Plug-in"));
  EXPECT_EQ(w->get_PluginDialogTitle(), QStringLiteral("Plug-in"));
  EXPECT_EQ(pluginTitles.count(), 1);
  w->put_PluginMode(0);
  // Builds the reader's popup directly, without a plug-in mode. The same put that had no effect
  // above now sets the title and signals once.
  w->checkBuildSecondPopupDialog();
  w->put_ReaderDialogTitle(QStringLiteral("Reader"));
  EXPECT_EQ(w->get_ReaderDialogTitle(), QStringLiteral("Reader"));
  EXPECT_EQ(readerTitles.count(), 1);
  QSignalSpy appTitles(w, &ZAZBrowserWindow::appTitleChanged);
  w->put_AppTitle(QStringLiteral("Trial"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Trial"));
  EXPECT_EQ(w->get_AppTitle(), QStringLiteral("Trial"));
  EXPECT_EQ(appTitles.count(), 1);

  // OCSP responder and global parameters live in the application.
  QSignalSpy ocsp(w, &ZAZBrowserWindow::ocspURLChanged);
  w->put_OCSPURL(QStringLiteral("http://127.0.0.1:1/ocsp"));
  EXPECT_EQ(CRF_App::Get()->GetGlobalOCSPUrl(), QStringLiteral("http://127.0.0.1:1/ocsp"));
  EXPECT_EQ(w->get_OCSPURL(), QStringLiteral("http://127.0.0.1:1/ocsp"));
  EXPECT_EQ(ocsp.count(), 1);
  // CRF_App is shared by the whole process, so the test address is taken out again before another
  // test runs.
  w->put_OCSPURL(QString());
  w->SetGlobalParameter(QStringLiteral("site"), QVariant(42));
  EXPECT_EQ(w->GetGlobalParameter(QStringLiteral("site")).toInt(), 42);
  EXPECT_EQ(CRF_App::Get()->GetGlobalParameter(QStringLiteral("site")).toInt(), 42);
  // Checked with isValid, because toInt() would give 0 for an unknown name and so could not tell
  // it from a stored 0.
  EXPECT_FALSE(w->GetGlobalParameter(QStringLiteral("never set")).isValid());

  // No position or speech engine: nothing comes back.
  QSignalSpy gps(w, &ZAZBrowserWindow::gpsUpdated);
  // Start, update, read, stop and speech are all called without an engine behind them. They must
  // return quietly, and the spy must still stand at 0 after the last one.
  w->StartGPS();
  w->UpdateGPS();
  EXPECT_TRUE(w->GetLastGPSPosition().isEmpty());
  w->StopGPS();
  w->TTSSay(QStringLiteral("hello"));
  EXPECT_EQ(gps.count(), 0);
  EXPECT_FALSE(w->get_SystemInfo().isEmpty());
}

TEST(ShellApp, ResetCutsThePageSignalsAndAssistView) {
  app_scope s;
  ZAZBrowserWindow* w = s.window;
  // These three spies connect before Reset and play the listeners of an old page. Reset must cut
  // the first two and leave the third.
  QSignalSpy before(w, &ZAZBrowserWindow::pluginModeChanged);
  QSignalSpy landscape(w, &ZAZBrowserWindow::landscapeModeChanged);
  QSignalSpy language(w, &ZAZBrowserWindow::languageChanged);
  w->put_PluginMode(1);
  ASSERT_EQ(before.count(), 1);
  w->Reset();
  EXPECT_EQ(w->get_PluginMode(), 0);
  // Reset itself changes the mode from 1 to 0. Whether the old listener still hears that change is
  // left open, so the count is taken after Reset and just later changes are judged.
  const int seen = before.count();
  w->put_PluginMode(1);
  w->put_LandscapeMode(false);
  EXPECT_EQ(before.count(), seen) << "a listener from before Reset hears nothing more";
  EXPECT_EQ(landscape.count(), 0);
  // The language is set to the value it already has, and the signal is still expected:
  // put_Language announces without comparing first.
  w->put_Language(w->get_Language());
  EXPECT_EQ(language.count(), 1) << "signals Reset does not name keep their listeners";
  QSignalSpy after(w, &ZAZBrowserWindow::pluginModeChanged);
  w->put_PluginMode(0);
  EXPECT_EQ(after.count(), 1) << "a new listener hears again";

  QSignalSpy assist(w, &ZAZBrowserWindow::assistWindowVisibilityChanged);
  w->SetAssistUrl(QStringLiteral("about:blank"));
  EXPECT_EQ(w->GetAssistUrl(), QStringLiteral("about:blank"));
  w->ShowAssistWindow(true);
  EXPECT_TRUE(w->GetAssistDock()->isVisible());
  // The dock is laid exactly over the window, so both geometries have to agree while it is shown.
  EXPECT_EQ(w->GetAssistDock()->geometry(), w->geometry());
  w->ShowAssistWindow(false);
  EXPECT_FALSE(w->GetAssistDock()->isVisible());
  ASSERT_EQ(assist.count(), 2);
  EXPECT_TRUE(assist[0][0].toBool());
  EXPECT_FALSE(assist[1][0].toBool());
}

// The page is remote content: only web addresses reach the platform's
// opener, never files, shares or scripts.
TEST(ShellApp, OpenUrlByNativeBrowserOpensOnlyWebAddresses) {
  app_scope s;
  QList<QUrl> opened;
  // The replacement opener is static and captures the local list by reference, so it must be
  // removed before the list goes. The loop uses EXPECT alone, so a failing row still reaches the
  // call at the end that removes it.
  ZAZBrowserWindow::SetUrlOpenerFunc([&](const QUrl& url) {
    opened << url;
    return true;
  });
  struct row {
    const char* text;
    bool opens;
  } rows[] = {{"https://example.org/help?a=1", true},
              {"http://127.0.0.1:8080/", true},
              {"HTTPS://EXAMPLE.ORG/", true},
              {"", false},
              {"file:///etc/passwd", false},
              {"javascript:alert(1)", false},
              {"smb://server/share", false},
              {"FILE:///etc/passwd", false},
              {"ftp://example.org/", false},
              {"mailto:a@example.org", false},
              {"/etc/passwd", false},
              {"http:///etc/passwd", false},
              {"https://", false}};
  for (const row& r : rows) {
    opened.clear();
    s.window->OpenUrlByNativeBrowser(QString::fromLatin1(r.text));
    EXPECT_EQ(opened.size(), r.opens ? 1 : 0) << r.text;
    // The list is checked again because a failed EXPECT above does not stop the row, and indexing
    // an empty list would crash. QUrl lowercases scheme and host on both sides, so the upper-case
    // row compares equal.
    if (r.opens && !opened.isEmpty()) {
      EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(r.text))) << r.text;
    }
  }
  ZAZBrowserWindow::SetUrlOpenerFunc(nullptr);
}

// The page's SetUrl and SetAssistUrl load web addresses only: a local
// page loaded so could read the user's files. A local document the user
// opens reads no other file and reaches no web site.
TEST(ShellApp, PageAddressesAreWebAddressesAndLocalPagesReadNoFiles) {
  app_scope s;
  ZAZBrowserWindow* w = s.window;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString canary = dir.filePath(QStringLiteral("canary.txt"));
  const QString page = dir.filePath(QStringLiteral("page.html"));
  {
    // The inner block closes both files at its end, so their content is on disk before a view
    // loads the page.
    QFile c(canary), p(page);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly) && c.write("CANARY") == 6);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    // The page reports through its title, which the test can read: "read:CANARY" if the request
    // for the neighbouring file succeeds, "blocked" if it fails or throws.
    p.write(("<html><body><script>var x = new XMLHttpRequest();"
             "x.onload = function() { document.title = 'read:' + x.responseText; };"
             "x.onerror = function() { document.title = 'blocked'; };"
             "try { x.open('GET', '" +
             QUrl::fromLocalFile(canary).toString() +
             "'); x.send(); } catch (e) { document.title = 'blocked'; }"
             "</script></body></html>")
                .toUtf8());
  }
  const QString pageUrl = QUrl::fromLocalFile(page).toString();
  // Covers several spellings besides the plain file address: an upper-case scheme, a file address
  // without slashes, a bare path, a file address wrapped in view-source, and a web scheme with an
  // empty host.
  const QString refused[] = {pageUrl,
                             QStringLiteral("FILE:///etc/hostname"),
                             QStringLiteral("file:etc/hostname"),
                             QStringLiteral("/etc/hostname"),
                             QStringLiteral("data:text/html,<b>x</b>"),
                             QStringLiteral("javascript:alert(1)"),
                             QStringLiteral("qrc:/VexoReader/Resources/credits.html"),
                             QStringLiteral("view-source:http://127.0.0.1/"),
                             QStringLiteral("ftp://127.0.0.1/"),
                             QStringLiteral("http:///etc/hostname")};
  // Gives the assist view a known address, so that a refused one can be recognised by about:blank
  // still standing.
  w->SetAssistUrl(QStringLiteral("about:blank"));
  const QUrl mainBefore = w->GetMainView()->page()->requestedUrl();
  for (const QString& text : refused) {
    w->SetUrl(text);
    w->SetAssistUrl(text);
    // Navigation starts asynchronously, so a load wrongly let through gets time to show in
    // requestedUrl before the comparison.
    QTest::qWait(50);
    EXPECT_EQ(w->GetMainView()->page()->requestedUrl(), mainBefore) << text.toStdString();
    EXPECT_EQ(w->GetAssistUrl(), QStringLiteral("about:blank")) << text.toStdString();
  }
  // The counter-check: the same two methods do take a web address, so the refusals above are not
  // just setters that do nothing. No server has to listen on port 9, since the requested address
  // is compared and not the result of the load.
  const QString web = QStringLiteral("http://127.0.0.1:9/x?a=1");
  w->SetAssistUrl(web);
  EXPECT_EQ(w->GetAssistUrl(), web);
  w->SetUrl(web);
  EXPECT_TRUE(captest::WaitFor([&] {
    return w->GetMainView()->page()->requestedUrl() == QUrl(web);
  })) << w->GetMainView()->page()->requestedUrl().toString().toStdString();

  QWebEngineView* assist = qobject_cast<QWebEngineView*>(w->GetAssistDock()->widget());
  ASSERT_TRUE(assist);
  // The two views have separate pages with separate settings, so both attributes are checked on
  // each.
  for (QWebEngineSettings* settings :
       {w->GetMainView()->page()->settings(), assist->page()->settings()}) {
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
  }
  // The user's own local document still shows, and reads no other file.
  w->GetMainView()->load(QUrl(pageUrl));
  // The load went straight to the view because SetUrl refuses file addresses. Waiting for either
  // title makes a page that did read the file fail at once with its content, instead of running
  // into the timeout.
  EXPECT_TRUE(captest::WaitFor([&] {
    return w->GetMainView()->title() == QStringLiteral("blocked") ||
           w->GetMainView()->title().startsWith(QStringLiteral("read:"));
  }));
  EXPECT_EQ(w->GetMainView()->title().toStdString(), "blocked");
}

TEST(ShellApp, AlertShowsPlainText) {
  app_scope s;
  QString title, text;
  Qt::TextFormat format = Qt::AutoText;
  QPixmap shot;
  // Alert blocks until its box is closed, so the answer is arranged beforehand. The lambda copies
  // what it needs and then clicks OK, which lets Alert return.
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    format = box->textFormat();
    // Qt gives this object name to the label that draws the message text. Its format decides what
    // the user sees, so it takes precedence over the box's own property.
    QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label) format = label->textFormat();
    shot = box->grab();
    box->button(QMessageBox::Ok)->click();
  });
  s.window->Alert(QStringLiteral("Notice"), QStringLiteral("<b>bold</b> & <img src=x>"));
  EXPECT_EQ(title, QStringLiteral("Notice"));
  EXPECT_EQ(text, QStringLiteral("<b>bold</b> & <img src=x>"));
  // With AutoText Qt would take this string for rich text and render the bold tag; PlainText
  // leaves the tags readable as characters.
  EXPECT_EQ(format, Qt::PlainText);
  shot.save(QString::fromLatin1(VX_SHELL_SHOTS) + "/app-alert.png");
}

class ShellAppCaptures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ZAZCaptureCamera::SetCaptureFolder(folder.path() + "/captures");
    // Read back from the camera class instead of being put together here, so the tests watch the
    // folder that is really in use.
    captures = ZAZCaptureCamera::CaptureFolder();
    ASSERT_FALSE(captures.isEmpty());
  }
  void TearDown() override {
    ZAZCaptureCamera::ClearStandIn();
    ZAZCaptureCamera::SetCaptureFolder(QString());
  }
  QTemporaryDir folder;
  QString captures;
};

TEST_F(ShellAppCaptures, TakePhotoHandsOverTheStandInPictureAndDeletesIt) {
  const QString fixture = folder.path() + "/fixture.jpg";
  QImage picture(320, 200, QImage::Format_RGB32);
  // Red follows x and wraps at 256, so x = 300 gives 44. Green follows y, which stays below 200,
  // and blue is fixed at 128.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y, 128));
  ASSERT_TRUE(picture.save(fixture, "JPEG", 90));
  ZAZCaptureCamera::SetStandInPicture(fixture);
  app_scope s;
  QString handed;
  QByteArray handedBytes;
  // The screen's stand-in camera takes the picture, the screen is left by OK.
  WhenShown<ZAZCaptureImageDialog>([&](ZAZCaptureImageDialog* d) {
    ZAZCaptureImageWidget* widget = d->captureWidget();
    // Whatever fails, the dialog is closed: the test never hangs in exec.
    if (!captest::WaitFor([&] { return captest::Click(widget, "captureButton"); }) ||
        !captest::WaitFor([&] { return !captest::Files(captures).isEmpty(); })) {
      ADD_FAILURE() << "the stand-in took no picture";
      d->reject();
      return;
    }
    if (!captest::WaitFor([&] { return captest::Click(widget, "okButton"); })) {
      d->reject();
      return;
    }
    // The screen has handed over its file (turned upright, maybe cropped):
    // these are the bytes the page must get.
    handed = d->capturedImageFilePath();
    // Read inside the lambda, while TakePhoto is still waiting: the file is deleted by the time
    // TakePhoto returns, as checked below.
    handedBytes = QByteArray::fromBase64(FileBase64(handed).toLatin1());
  });
  const QString base64 = s.window->TakePhoto();
  // Still empty when the lambda gave up and rejected the dialog, in which case the comparisons
  // below would mean nothing.
  ASSERT_FALSE(handed.isEmpty());
  EXPECT_FALSE(base64.isEmpty());
  EXPECT_FALSE(base64.contains('\n'));
  EXPECT_FALSE(handedBytes.isEmpty());
  EXPECT_EQ(QByteArray::fromBase64(base64.toLatin1()), handedBytes)
      << "the picture the stand-in took, byte for byte";
  EXPECT_FALSE(QFileInfo::exists(handed));
  EXPECT_TRUE(captest::Files(captures).isEmpty());
}

TEST_F(ShellAppCaptures, TakeVideoHandsOverTheSecondClip) {
  const QString fixture = folder.path() + "/clip.mp4";
  QFile f(fixture);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("clip bytes");
  f.close();
  ZAZCaptureCamera::SetStandInClip(fixture);
  app_scope s;
  QStringList seen;
  WhenShown<ZAZCaptureVideoDialog>([&](ZAZCaptureVideoDialog* d) {
    QQuickWidget* widget = reinterpret_cast<QQuickWidget*>(d->captureWidget());
    // Each round waits for exactly one file with a name not seen before. After the first, seen
    // holds a; the second waits until the folder holds b alone, which shows that a was deleted
    // when b was recorded. Had both stayed, the wait would run out, seen would get three entries
    // and the size check after TakeVideo would fail.
    for (int i = 0; i < 2; ++i) {
      captest::WaitFor([&] { return captest::Click(widget, "recordButton"); });
      captest::WaitFor([&] { return captest::Click(widget, "stopButton"); });
      captest::WaitFor([&] {
        return captest::Files(captures).size() == 1 && !seen.contains(captest::Files(captures)[0]);
      });
      seen << captest::Files(captures);
    }
    // If OK never becomes clickable the dialog is rejected, since TakeVideo would otherwise not
    // return.
    if (!captest::WaitFor([&] { return captest::Click(widget, "okButton"); })) d->reject();
  });
  const QString base64 = s.window->TakeVideo();
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(QByteArray::fromBase64(base64.toLatin1()), QByteArray("clip bytes"));
  EXPECT_TRUE(captest::Files(captures).isEmpty()) << "both clips are gone";

  // Cancel: nothing handed over, nothing left.
  WhenShown<ZAZCaptureVideoDialog>([&](ZAZCaptureVideoDialog* d) {
    QQuickWidget* widget = reinterpret_cast<QQuickWidget*>(d->captureWidget());
    captest::WaitFor([&] { return captest::Click(widget, "recordButton"); });
    captest::WaitFor([&] { return captest::Click(widget, "stopButton"); });
    if (!captest::WaitFor([&] { return captest::Click(widget, "cancelButton"); })) d->reject();
  });
  EXPECT_TRUE(s.window->TakeVideo().isEmpty());
  EXPECT_TRUE(captest::Files(captures).isEmpty());
}

TEST_F(ShellAppCaptures, TakeAudioRecordsTheToneAsBase64) {
  // Without the sound daemon there is nothing to record, so the test stops here and shows the
  // daemon's own error text.
  ASSERT_EQ(pulse_environment::error, std::string());
  app_scope s;
  QString file;
  double recorded = 0;
  WhenShown<ZAZAudioRecorderDialog>([&](ZAZAudioRecorderDialog* d) {
    d->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
    if (!captest::WaitFor(
            [&] { return d->recorder()->status() == QMediaRecorder::RecordingStatus; })) {
      ADD_FAILURE() << "no recording: " << d->statusLabel()->text().toStdString();
      // TakeAudio returns once the dialog is closed, so the failure path has to cancel as well.
      d->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
      return;
    }
    // The dialog gives the file as a URL, while the existence check below needs a local path.
    file = QUrl(d->capturedFilePath()).toLocalFile();
    qint64 reported = 0;
    QObject::connect(d->recorder(), &QAudioRecorder::durationChanged, d,
                     [&](qint64 ms) { reported = qMax(reported, ms); });
    // Lets about two and a half seconds be recorded, enough for sox to measure a length and a
    // pitch. The duration is in milliseconds and is divided by 1000 before the comparison: 2600
    // becomes 2.6, and sox may then read 2.1 to 3.1 seconds.
    captest::WaitFor([&] { return reported >= 2500; });
    d->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    // The length the recorder reported last, the file complete.
    recorded = qMax(reported, d->recorder()->duration()) / 1000.0;
  });
  const QString base64 = s.window->TakeAudio();
  ASSERT_FALSE(file.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(file)) << "the recording is gone once handed over";
  EXPECT_TRUE(captest::Files(captures).isEmpty());
  // The page's bytes, written out, are what sox reads.
  const QString out = folder.path() + "/handed.wav";
  QFile w(out);
  ASSERT_TRUE(w.open(QIODevice::WriteOnly));
  w.write(QByteArray::fromBase64(base64.toLatin1()));
  // Closed before sox reads it, so no bytes are left in Qt's write buffer.
  w.close();
  EXPECT_NEAR(captest::SoxSeconds(out), recorded, 0.5);
  EXPECT_NEAR(captest::SoxFrequency(out), 1000, 50);

  // Cancel: empty result, the recording deleted.
  WhenShown<ZAZAudioRecorderDialog>([&](ZAZAudioRecorderDialog* d) {
    d->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
    captest::WaitFor([&] { return d->recorder()->status() == QMediaRecorder::RecordingStatus; });
    // Lets some sound reach the file, so that Cancel has a real recording to delete.
    QTest::qWait(300);
    d->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
  });
  EXPECT_TRUE(s.window->TakeAudio().isEmpty());
  EXPECT_TRUE(captest::Files(captures).isEmpty());
}

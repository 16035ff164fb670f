// The download list against the stand-in server: a page's links download
// through a browser profile of the test's own, the save dialog and the
// desktop answered through the download desk's seam.
#include "DownloadManagerWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <functional>

#include "DownloadDesk.h"
#include "DownloadWidget.h"
#include "Lumivo.h"
#include "ZAZBrowserWindow.h"
#include "ZAZWebView.h"
#include "zaz_stand_in.h"

namespace {

// Stands in for the dialog and the desktop with calls that return at once, so nothing can block a
// test. What the code under test asks for piles up in the lists until a test clears them.
class FakeDesk : public IZAZDownloadDesk {
 public:
  QString AskSavePath(QWidget*, const QString& caption, const QString& start) override {
    captions << caption;
    offered << start;
    // An empty path means the user cancelled. Each answer is used up by one call, so a test must
    // queue its path before the click that leads to the question.
    return answers.isEmpty() ? QString() : answers.takeFirst();
  }
  bool OpenUrl(const QUrl& url) override {
    opened << url;
    return true;
  }
  void Warn(QWidget*, const QString& title, const QString& text) override {
    warnings << title + "|" + text;
  }
  QStringList answers;  // the paths "chosen" in turn; none: cancelled
  QStringList captions, offered, warnings;
  QList<QUrl> opened;
};

// Polls the condition about every 20 ms and gives false once ms have passed without it. qWait
// keeps the event loop running, which the downloads need to make progress; a plain sleep would
// hold them up. The condition is tested before the clock, so one that already holds returns at
// once.
bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

// A file that cannot be opened reads as empty, so comparing the result with the served bytes fails
// for a missing file too.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds the headers that make the engine download the answer instead of showing it. Headers already
// in more are replaced, and the name goes between the quotes as it is, so it must hold no quote
// itself.
QJsonObject Attachment(const QString& name, const QJsonObject& more) {
  QJsonObject answer = more;
  answer["headers"] = QJsonObject{{"Content-Type", "application/octet-stream"},
                                  {"Content-Disposition", "attachment; filename=\"" + name + "\""}};
  return answer;
}

QString BarText(DownloadWidget* row) {
  return row->findChild<QProgressBar*>(QStringLiteral("m_progressBar"))->format();
}

// One button serves two purposes: it stops a running download and removes an ended one from the
// list. Its tooltip tells which applies.
QPushButton* Button(DownloadWidget* row) {
  return row->findChild<QPushButton*>(QStringLiteral("m_cancelButton"));
}

// isVisibleTo asks whether the label would show if the list were shown, so the answer also holds
// while the list window itself is hidden.
bool NoDownloadsShown(DownloadManagerWidget* list) {
  return list->findChild<QLabel*>(QStringLiteral("m_zeroItemsLabel"))->isVisibleTo(list);
}

// A page of download links on the stand-in, a profile of its own (other
// tests' lists stay out of it) and a list connected to it.
struct Fixture {
  FakeDesk desk;
  QTemporaryDir dir;
  QByteArray served;
  nettest::StandIn site;
  // Must outlive its pages: the page belongs to view, which is declared later and is therefore
  // destroyed first.
  QWebEngineProfile profile;
  DownloadManagerWidget list;
  QWebEngineView view;
  QStringList firstBars;  // each new row's bar text as it was made

  Fixture() {
    ZAZ_SetDownloadDesk(&desk);
    // Only saved is created. The folder offered stays absent, so a test can tell that merely
    // offering a path creates nothing.
    QDir(dir.path()).mkpath("saved");
    // 300 KiB that no compression or sniffing makes look like anything.
    for (int i = 0; served.size() < 300 * 1024; ++i)
      served += QByteArray::number(quint64(i) * 2654435761u % 1000003u, 36);
    // Each number adds at most four base-36 digits, so the loop can overshoot by up to three
    // bytes. The cut gives exactly 307200 bytes, which a row shows as 300.00 KiB.
    served.truncate(300 * 1024);
    QFile file(dir.filePath("served.dat"));
    file.open(QIODevice::WriteOnly);
    file.write(served);
    file.close();
    list.SetDownloadFolder(dir.filePath("offered"));
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &list,
                     &DownloadManagerWidget::downloadRequested);
    // Slots run in the order they were connected, so the list has already handled the request when
    // this reads the bar. Connected the other way round, it would miss the new row.
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &list, [this]() {
      const QList<DownloadWidget*> rows = list.Rows();
      // A cancelled request adds no row, and the size comparison then keeps an older row's text
      // from being recorded again. The newest row is the first.
      if (!rows.isEmpty() && firstBars.size() < rows.size()) firstBars << BarText(rows.first());
    });
    view.setPage(new QWebEnginePage(&profile, &view));
    view.resize(400, 300);
    view.show();
  }
  ~Fixture() {
    // The engine's downloads end before their profile goes.
    for (DownloadWidget* row : list.Rows())
      if (row->Download() && !row->Download()->isFinished()) row->Download()->cancel();
    QTest::qWait(100);
    // The desk is a member and ends after this body, so the pointer handed out in the constructor
    // has to be withdrawn here.
    ZAZ_SetDownloadDesk(nullptr);
  }

  // Serves the page and its files, loads the page and gives false if either fails. The link for
  // big is on the page in any case, but it has a route only when a path is passed.
  bool Start(const QString& big = QString()) {
    QString links;
    for (const char* id : {"report", "sneaky", "stalled", "big"})
      links += QStringLiteral("<a id='%1' href='/files/%1'>%1</a> ").arg(id);
    QJsonObject routes{
        {"/", QJsonObject{{"body", "<!DOCTYPE html><html><body>" + links + "</body></html>"},
                          {"headers", QJsonObject{{"Content-Type", "text/html"}}}}},
        {"/files/report", Attachment("report.dat", {{"body_file", dir.filePath("served.dat")}})},
        {"/files/sneaky", Attachment("../../.bashrc", {{"body", "echo owned"}})},
        // No announced size, 1 KiB and then silence.
        {"/files/stalled", Attachment("stalled.dat", {{"body_file", dir.filePath("served.dat")},
                                                      {"content_length", QJsonValue::Null},
                                                      {"stall_after", 1024},
                                                      {"stall", 30}})},
    };
    if (!big.isEmpty()) routes["/files/big"] = Attachment("big.dat", {{"body_file", big}});
    if (!site.Start(QJsonObject{{"routes", routes}})) return false;
    // The spy exists before the load starts, so the signal cannot be missed. Its first argument
    // says whether the page loaded.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(QUrl(site.Url("/")));
    return loaded.wait(30000) && loaded.first().first().toBool();
  }

  // Clicks the link and waits until the save dialog was asked.
  bool Click(const QString& id) {
    // Counting from before the click makes this work for any number of earlier questions. The wait
    // ends once the path was asked for, not once the download has ended, so callers go on to wait
    // with Finished.
    const int asked = desk.offered.size();
    view.page()->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
    return WaitFor([&]() { return desk.offered.size() > asked; });
  }

  QString Saved(const QString& name) const { return dir.filePath("saved/" + name); }
};

// isFinished covers completed, cancelled and interrupted alike, so callers check state() for the
// outcome.
bool Finished(DownloadWidget* row) {
  return WaitFor([row]() { return row->Download() && row->Download()->isFinished(); });
}

TEST(DownloadList, NamesOfferedInTheDownloadFolder) {
  // Both kinds of slash separate folders and the last part is kept: ../../.bashrc leaves .bashrc,
  // and dropping the leading dot gives bashrc. Where nothing is left, as with ... or sub/dir/, the
  // name is download. CR and LF together become one space, whereas a space already there is kept
  // beside the one made from a control character, hence the two spaces before [1m.pdf.
  struct Case {
    QString suggested, name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", "bashrc"},
      {"a\r\nb.pdf", "a b.pdf"},
      {"", "download"},
      {"...", "download"},
      {"sub/dir/", "download"},
      {"..\\..\\evil.bat", "evil.bat"},
      {"/etc/passwd", "passwd"},
      {QString::fromUtf8("\xe8\xa1\xa8 \x1b[1m.pdf"), QString::fromUtf8("\xe8\xa1\xa8  [1m.pdf")},
      {QString::fromUtf8("\xe2\x80\xae"
                         "fdp.exe"),
       "fdp.exe"},  // right-to-left override
      {"  .hidden  ", "hidden"},
  };
  for (const Case& c : cases) {
    const QString name = DownloadManagerWidget::SafeFileName(c.suggested);
    EXPECT_EQ(name.toStdString(), c.name.toStdString()) << c.suggested.toStdString();
    EXPECT_EQ(DownloadManagerWidget::OfferedPath("/home/u/Downloads", c.suggested).toStdString(),
              ("/home/u/Downloads/" + c.name).toStdString());
  }
}

TEST(DownloadList, SizesAndSpeed) {
  // The decimal point in the texts follows the default locale, so it is fixed to C here and put
  // back below. The checks in between are EXPECT, which do not return early and leave the C locale
  // behind.
  const QLocale before;
  QLocale::setDefault(QLocale::c());
  // The unit is chosen from the raw byte count, before rounding: 1048575 is still below 1 MiB, and
  // 1048575 / 1024 = 1023.999 rounds to 1024.00 KiB. GiB is the largest unit, so 5.5 * 1024 GiB
  // shows as 5632.00 GiB.
  struct Case {
    double bytes;
    const char* text;
  } sizes[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KiB"},
      {1536, "1.50 KiB"},
      {1048575, "1024.00 KiB"},
      {1048576, "1.00 MiB"},
      {1024.0 * 1024 * 1024, "1.00 GiB"},
      {5.5 * 1024 * 1024 * 1024 * 1024, "5632.00 GiB"},
  };
  for (const auto& c : sizes)
    EXPECT_EQ(DownloadWidget::FormatSize(c.bytes).toStdString(), c.text) << c.bytes;
  QLocale::setDefault(before);
  // No time passed yet: 0, not "nan" or "inf".
  struct {
    // The speed is in bytes per second and the time in milliseconds: 1000 bytes in 500 ms give
    // 1000 * 1000 / 500 = 2000.
    qint64 received, ms;
    double speed;
  } speeds[] = {{0, 0, 0}, {5000, 0, 0}, {1000, 500, 2000}, {3, 1000, 3}, {0, 250, 0}};
  for (const auto& c : speeds)
    EXPECT_EQ(DownloadWidget::Speed(c.received, c.ms), c.speed) << c.received << "/" << c.ms;
  EXPECT_EQ(DownloadWidget::FormatSize(DownloadWidget::Speed(0, 0)).toStdString(), "0 B");
}

// The head of a 64-bit executable, without its execute bit.
QByteArray Elf() {
  QByteArray head(64, '\0');
  // The literal is split after \x7f because E is a hex digit and would otherwise join the escape.
  // Seven bytes replace seven, so the head stays 64 bytes long.
  head.replace(0, 7,
               QByteArray("\x7f"
                          "ELF\x02\x01\x01",
                          7));
  head[16] = 2;  // an executable, not an object file
  head[18] = 0x3e;
  return head;
}

TEST(DownloadList, FilesThatWouldRun) {
  QTemporaryDir dir;
  // What makes a file count as one that would run differs by row: the execute bit (tool), the
  // extension in either letter case (install.sh, INSTALL.SH), a #! line (script) or the ELF head
  // (program).
  struct Case {
    const char* name;
    QByteArray content;
    bool executable;
    bool runs;
  } cases[] = {
      {"form.pdf", "%PDF-1.7\n", false, false},
      {"notes.txt", "plain words\n", false, false},
      {"data", "1,2,3\n", false, false},
      {"tool", "binary-ish\n", true, true},
      {"launcher.desktop", "[Desktop Entry]\nExec=sh\n", false, true},
      {"install.sh", "echo hi\n", false, true},
      {"INSTALL.SH", "echo hi\n", false, true},
      {"setup.py", "print(1)\n", false, true},
      {"script", "#!/bin/sh\necho hi\n", false, true},
      {"program", Elf(), false, true},
      {"setup.exe", "MZ", false, true},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(c.name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    // Closed before the check, so the content is on disk when WouldRun is given the path.
    file.close();
    if (c.executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
    EXPECT_EQ(DownloadWidget::WouldRun(path), c.runs) << c.name;
  }
}

// One fixture goes through a cancelled, a completed and a stalled download in turn. The order
// matters, since the counts and row positions build on the steps before.
TEST(DownloadList, SavesListsStopsAndRemoves) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  EXPECT_TRUE(NoDownloadsShown(&f.list));
  EXPECT_EQ(f.list.windowTitle().toStdString(), "Downloads");

  // A name that reaches out of the folder is offered inside it, without its
  // dots; the user cancels, and nothing is listed or written.
  ASSERT_TRUE(f.Click("sneaky"));
  EXPECT_EQ(f.desk.captions.last().toStdString(), "Save as");
  const QFileInfo offered(f.desk.offered.last());
  EXPECT_EQ(offered.absolutePath().toStdString(), f.dir.filePath("offered").toStdString());
  EXPECT_FALSE(offered.fileName().startsWith('.')) << offered.fileName().toStdString();
  EXPECT_TRUE(offered.fileName().endsWith("bashrc")) << offered.fileName().toStdString();
  // Nothing signals that no row will come, so the pause gives a wrongly made one time to appear.
  QTest::qWait(300);
  EXPECT_EQ(f.list.Count(), 0);
  EXPECT_FALSE(f.list.isVisible());
  EXPECT_TRUE(NoDownloadsShown(&f.list));
  EXPECT_FALSE(QDir(f.dir.filePath("offered")).exists());
  EXPECT_TRUE(QDir(f.dir.filePath("saved")).entryList(QDir::Files).isEmpty());

  // A download saves where the user chose, byte for byte.
  f.desk.answers << f.Saved("mine.dat");
  ASSERT_TRUE(f.Click("report"));
  EXPECT_EQ(f.desk.offered.last().toStdString(),
            f.dir.filePath("offered/report.dat").toStdString());
  ASSERT_EQ(f.list.Count(), 1);
  EXPECT_TRUE(f.list.isVisible());
  EXPECT_FALSE(NoDownloadsShown(&f.list));
  // value(0) gives null for an empty list, which the next check reports.
  DownloadWidget* report = f.list.Rows().value(0);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(Finished(report));
  EXPECT_EQ(report->Download()->state(), QWebEngineDownloadItem::DownloadCompleted);
  // Compared inside EXPECT_TRUE, so a mismatch does not print both 300 KiB contents.
  EXPECT_TRUE(ReadAll(f.Saved("mine.dat")) == f.served) << "the saved file differs";
  EXPECT_EQ(report->findChild<QLabel*>("m_dstName")->text().toStdString(), "mine.dat");
  EXPECT_EQ(report->findChild<QLabel*>("m_srcUrl")->text().toStdString(),
            f.site.Url("/files/report").toStdString());
  QProgressBar* bar = report->findChild<QProgressBar*>("m_progressBar");
  EXPECT_TRUE(BarText(report).startsWith("completed - 300.00 KiB - "))
      << BarText(report).toStdString();
  EXPECT_EQ(bar->value(), 100);
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_EQ(Button(report)->toolTip().toStdString(), "Remove from list");
  // A missing resource gives a null pixmap rather than an error, so the pictures are loaded here
  // explicitly.
  for (const char* icon :
       {":/Lumivo/Resources/process-stop.png", ":/Lumivo/Resources/edit-clear.png"})
    EXPECT_FALSE(QIcon(QString::fromLatin1(icon)).pixmap(16, 16).isNull()) << icon;

  // A stalled download without an announced size is listed on top; stopping it
  // cancels it, and only then can it be removed.
  f.desk.answers << f.Saved("stalled.dat");
  ASSERT_TRUE(f.Click("stalled"));
  ASSERT_EQ(f.list.Count(), 2);
  DownloadWidget* stalled = f.list.Rows().value(0);
  ASSERT_NE(stalled, report) << "the newest row is on top";
  EXPECT_EQ(f.list.Rows().value(1), report);
  // The server sends 1024 bytes and then stalls, so this count is reached while the download stays
  // in progress. The pause after it lets the row show the new count.
  ASSERT_TRUE(WaitFor([&]() { return stalled->Download()->receivedBytes() >= 1024; }));
  QTest::qWait(200);
  EXPECT_EQ(stalled->Download()->state(), QWebEngineDownloadItem::DownloadInProgress);
  // The engine gives an unannounced size as 0; the row says it is unknown
  // rather than "1.00 KiB of 0 B".
  EXPECT_TRUE(BarText(stalled).startsWith("unknown size - 1.00 KiB - "))
      << BarText(stalled).toStdString();
  // Without a total there is no percentage, so the value stays 0 although bytes have arrived.
  EXPECT_EQ(stalled->findChild<QProgressBar*>("m_progressBar")->value(), 0);
  EXPECT_TRUE(stalled->findChild<QProgressBar*>("m_progressBar")->isEnabled());
  EXPECT_EQ(Button(stalled)->toolTip().toStdString(), "Stop downloading");
  // Each row's first picture has a speed of 0, not "nan" or "inf".
  ASSERT_EQ(f.firstBars.size(), 2);
  // Three links were clicked, but the cancelled one made no row, hence two texts.
  for (const QString& text : f.firstBars)
    EXPECT_TRUE(text.endsWith(" - 0 B/s")) << text.toStdString();

  // The window closes into hiding and comes back with the same rows.
  f.list.close();
  EXPECT_FALSE(f.list.isVisible());
  f.list.show();
  EXPECT_EQ(f.list.Rows(), (QList<DownloadWidget*>{stalled, report}));

  // Turns null when the row is deleted. After the second click below, the plain pointer stalled
  // may dangle and must not be followed.
  QPointer<DownloadWidget> gone = stalled;
  QTest::mouseClick(Button(stalled), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&]() { return stalled->Download()->isFinished(); }));
  EXPECT_EQ(stalled->Download()->state(), QWebEngineDownloadItem::DownloadCancelled);
  EXPECT_TRUE(BarText(stalled).startsWith("cancelled - ")) << BarText(stalled).toStdString();
  EXPECT_EQ(Button(stalled)->toolTip().toStdString(), "Remove from list");
  EXPECT_EQ(f.list.Count(), 2) << "stopping does not remove";
  QTest::mouseClick(Button(stalled), Qt::LeftButton);
  EXPECT_EQ(f.list.Count(), 1);
  // The row leaves the list at once, but the widget itself may be deleted later by the event loop,
  // hence the wait.
  EXPECT_TRUE(WaitFor([&]() { return gone.isNull(); }));
  EXPECT_EQ(f.list.Rows(), QList<DownloadWidget*>{report});
  EXPECT_FALSE(NoDownloadsShown(&f.list));
  QTest::mouseClick(Button(report), Qt::LeftButton);
  EXPECT_EQ(f.list.Count(), 0);
  EXPECT_TRUE(NoDownloadsShown(&f.list)) << "shown again after the last removal";
  EXPECT_TRUE(ReadAll(f.Saved("mine.dat")) == f.served) << "removing a row keeps the file";
}

TEST(DownloadList, UnwritableTargetEndsTheRowAndLosesNothing) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  // A folder that is a file: the engine cannot write there.
  f.desk.answers << f.dir.filePath("served.dat/report.dat");
  ASSERT_TRUE(f.Click("report"));
  DownloadWidget* row = f.list.Rows().value(0);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(Finished(row));
  // Accepts an interrupted as well as a cancelled state; what counts is that the row ends and does
  // not claim success.
  EXPECT_NE(row->Download()->state(), QWebEngineDownloadItem::DownloadCompleted);
  EXPECT_FALSE(BarText(row).startsWith("completed")) << BarText(row).toStdString();
  EXPECT_FALSE(row->findChild<QProgressBar*>("m_progressBar")->isEnabled());
  EXPECT_EQ(Button(row)->toolTip().toStdString(), "Remove from list");
  // served.dat is both the file in the way and the one being served, and the failed attempt must
  // leave it whole.
  EXPECT_TRUE(ReadAll(f.dir.filePath("served.dat")) == f.served);
  QTest::mouseClick(Button(row), Qt::LeftButton);
  EXPECT_EQ(f.list.Count(), 0);
}

TEST(DownloadList, OpenRefusesMissingAndRunnableFiles) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  f.desk.answers << f.Saved("report.dat");
  ASSERT_TRUE(f.Click("report"));
  DownloadWidget* row = f.list.Rows().value(0);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(Finished(row));
  const QString path = f.Saved("report.dat");

  // The row's menu, as the user opens it.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
  // sendEvent runs the row's handler before it returns, and the menu is looked for straight after,
  // so the handler has to show the menu without blocking until it closes.
  QApplication::sendEvent(row, &event);
  QMenu* menu = row->findChild<QMenu*>("FrameMenu");
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) {
    texts << action->text();
    EXPECT_EQ(action->toolTip(), action->text());
  }
  EXPECT_EQ(texts, QStringList({"Open", "Open file location"}));
  menu->actions().first()->trigger();
  menu->close();
  // Looked up by name on each turn, because the pointer menu dangles once the menu is deleted.
  EXPECT_TRUE(WaitFor([&]() { return !row->findChild<QMenu*>("FrameMenu"); }))
      << "the menu goes when closed";
  EXPECT_EQ(f.desk.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
  EXPECT_TRUE(f.desk.warnings.isEmpty());

  const QUrl folder = QUrl::fromLocalFile(f.dir.filePath("saved"));
  // The cases run in order on the same saved file: it is left as it is, gets the execute bit, and
  // is then moved away. OpenFile has to judge the file as it is when asked, not as it was when the
  // download ended.
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* warning;  // null: opened
  } cases[] = {
      {"plain file", [] {}, nullptr},
      {"executable bit",
       [&] { QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner); },
       "Open file location"},
      {"moved away", [&] { QFile::rename(path, path + ".moved"); }, "Tips|File not exist!"},
  };
  for (const Case& c : cases) {
    f.desk.opened.clear();
    f.desk.warnings.clear();
    c.change();
    row->OpenFile();
    if (c.warning) {
      EXPECT_TRUE(f.desk.opened.isEmpty()) << c.what;
      // An ASSERT, because the next lines index the first warning.
      ASSERT_EQ(f.desk.warnings.size(), 1) << c.what;
      EXPECT_TRUE(f.desk.warnings[0].startsWith("Tips|")) << c.what;
      EXPECT_TRUE(f.desk.warnings[0].contains(c.warning)) << f.desk.warnings[0].toStdString();
    } else {
      EXPECT_EQ(f.desk.opened, QList<QUrl>{QUrl::fromLocalFile(path)}) << c.what;
      EXPECT_TRUE(f.desk.warnings.isEmpty()) << c.what;
    }
    // The folder opens whatever became of the file.
    f.desk.opened.clear();
    row->OpenFileLocation();
    EXPECT_EQ(f.desk.opened, QList<QUrl>{folder}) << c.what;
  }
  EXPECT_TRUE(ReadAll(path + ".moved") == f.served) << "refusing loses nothing";
}

TEST(DownloadList, TheShellsPagesDownloadIntoItsList) {
  Fixture f;  // for the stand-in and the desk; its own profile stays unused
  ASSERT_TRUE(f.Start());
  // Made after the fixture and so destroyed before it, while the fake desk is still installed.
  Lumivo lumivo;
  DownloadManagerWidget* list = lumivo.DownloadList();
  // Without this attribute, a list left open does not keep the application running after its last
  // main window has closed.
  EXPECT_FALSE(list->testAttribute(Qt::WA_QuitOnClose));
  ZAZBrowserWindow* window = lumivo.createWindow();
  QSignalSpy loaded(window->GetMainView(), &QWebEngineView::loadFinished);
  window->GetMainView()->load(QUrl(f.site.Url("/")));
  ASSERT_TRUE(loaded.wait(30000));
  f.desk.answers << f.Saved("from-shell.dat");
  // The same steps as Click, which cannot be used here because it clicks in the fixture's own
  // view.
  const int asked = f.desk.offered.size();
  window->GetMainView()->page()->runJavaScript("document.getElementById('report').click()");
  ASSERT_TRUE(WaitFor([&]() { return f.desk.offered.size() > asked; }));
  ASSERT_EQ(list->Count(), 1) << "the download is listed, not refused";
  ASSERT_TRUE(Finished(list->Rows().first()));
  EXPECT_TRUE(ReadAll(f.Saved("from-shell.dat")) == f.served);

  // The list closes into hiding; the window's menu entry shows it again.
  list->close();
  EXPECT_FALSE(list->isVisible());
  QMenu* menu = window->findChild<QMenu*>(QStringLiteral("FrameMenu"));
  ASSERT_NE(menu, nullptr);
  QAction* download = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == QStringLiteral("Download")) download = action;
  ASSERT_NE(download, nullptr);
  download->trigger();
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->Count(), 1);
  window->close();
  QTest::qWait(100);
}

// Wall time of a 50 MiB download through the list beside curl on the same
// URL, interleaved three times; run by hand with
// --gtest_also_run_disabled_tests --gtest_filter='*BesideCurl'.
TEST(DownloadList, DISABLED_BesideCurl) {
  Fixture f;
  const QString big = f.dir.filePath("big.dat");
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 52428800 / 307200 is 170 in whole numbers, so 171 copies are written, 52531200 bytes, and
    // the resize cuts them to exactly 50 MiB.
    for (int i = 0; i < 50 * 1024 * 1024 / f.served.size() + 1; ++i) file.write(f.served);
    file.resize(50 * 1024 * 1024);
  }
  const QByteArray expected = ReadAll(big);
  ASSERT_TRUE(f.Start(big));
  qint64 ours = -1, theirs = -1;
  for (int round = 0; round < 3; ++round) {
    const QString mine = f.Saved(QStringLiteral("big-%1.dat").arg(round));
    QElapsedTimer timer;
    timer.start();
    f.desk.answers << mine;
    ASSERT_TRUE(f.Click("big"));
    DownloadWidget* row = f.list.Rows().value(0);
    ASSERT_TRUE(WaitFor([row]() { return row->Download()->isFinished(); }, 300000));
    const qint64 listMs = timer.elapsed();
    ASSERT_EQ(row->Download()->state(), QWebEngineDownloadItem::DownloadCompleted);
    EXPECT_TRUE(ReadAll(mine) == expected);
    const QString curled = f.Saved(QStringLiteral("curl-%1.dat").arg(round));
    timer.restart();
    ASSERT_TRUE(nettest::Run("curl", {"-s", "-f", "-o", curled, f.site.Url("/files/big")}));
    const qint64 curlMs = timer.elapsed();
    EXPECT_TRUE(ReadAll(curled) == expected);
    // Keeps the fastest round of each; -1 means that no round has been timed yet.
    ours = ours < 0 ? listMs : qMin(ours, listMs);
    theirs = theirs < 0 ? curlMs : qMin(theirs, curlMs);
    QFile::remove(mine);
    QFile::remove(curled);
  }
  // The divisor is at least 1, so a curl time of 0 ms does not divide by zero.
  std::printf("50 MiB: download list %lld ms, curl %lld ms, ratio %.2f\n", (long long)ours,
              (long long)theirs, double(ours) / double(qMax<qint64>(theirs, 1)));
}

}  // namespace

// The plug-in area's modes, popups and floating bars, and the exit that
// waits for the upload before it closes the reader's document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QWebEngineProfile>
#include <cmath>

#include "Lumivo.h"
#include "TemplateConfig.h"
#include "TemplateConfigActiveX.h"
#include "VexoPDFViewer.h"
#include "VexoPdfDesigner.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "ZAZBrowserWindow.h"
#include "ZAZPluginPopups.h"
#include "ZAZWebView.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"

namespace {

// The save of the reader's document stands in here: it "succeeds" and, when
// asked, goes on as an upload whose end the test reports.
class save_window : public ZAZBrowserWindow {
 public:
  explicit save_window(Lumivo* app) : ZAZBrowserWindow(app, QWebEngineProfile::defaultProfile()) {}
  bool SaveReaderDocument(VexoReaderActiveX* reader) override {
    saves++;
    // As a real save: a saved document is no longer modified.
    VexoPDFViewer* f = save_ok ? reader->GetReader()->GetActivePDFViewer() : nullptr;
    if (f && f->GetDocument()) f->GetDocument()->m_bUploadNeeded = 0;
    return save_ok;
  }
  bool SaveUploads(VexoReaderActiveX*) const override { return uploads; }
  int saves = 0;
  bool save_ok = true;
  bool uploads = true;
};

std::string Form() {
  return vxtest::CorpusDir() + "/sample-files/012-libreoffice-form/libreoffice-form.pdf";
}

CRF_Document* ReaderDoc(ZAZBrowserWindow* w) {
  VexoPDFViewer* f = w->GetMainReader()->GetReader()->GetActivePDFViewer();
  return f ? f->GetDocument() : nullptr;
}

void Settle(int ms = 100) {
  QTest::qWait(ms);
  QApplication::processEvents();
}

struct window_scope {
  window_scope() {
    CRF_App::Get()->m_nPluginMode = 0;
    CRF_App::Get()->m_fPluginRatio = 0.6667f;
    window = new save_window(&lumivo);
    window->setGeometry(0, 0, 1200, 800);
    window->show();
    Settle();
  }
  ~window_scope() {
    // Deleted in whatever mode the test left: the plug-ins must go with it.
    delete window;
    CRF_App::Get()->m_nPluginMode = 0;
    CRF_App::Get()->m_nUploadTimeout = 30000;
  }
  void OpenForm() {
    ASSERT_TRUE(vxtest::RequireFile(Form()));
    ASSERT_TRUE(window->GetMainReader()->OpenFile(QString::fromStdString(Form())));
    Settle();
    ASSERT_TRUE(ReaderDoc(window));
  }
  void Shot(const char* name, QWidget* w) {
    const std::string dir = std::string(VX_SHELL_SHOTS);
    QDir().mkpath(QString::fromStdString(dir));
    w->grab().save(QString::fromStdString(dir + "/" + name));
  }
  Lumivo lumivo;
  save_window* window;
};

TEST(ShellPluginArea, ModesRatiosAndSplit) {
  window_scope s;
  ZAZBrowserWindow* w = s.window;
  QSignalSpy modes(w, &ZAZBrowserWindow::pluginModeChanged);
  QSignalSpy ratios(w, &ZAZBrowserWindow::pluginRatioChanged);
  w->put_PluginMode(1);
  w->put_PluginMode(1);
  EXPECT_EQ(modes.count(), 1);
  ASSERT_TRUE(w->GetPluginSplitter());
  EXPECT_EQ(w->GetPluginSplitter()->widget(0), w->GetPluginArea());
  EXPECT_EQ(w->GetPluginSplitter()->widget(1), w->GetMainView());
  ASSERT_EQ(w->width(), 1200);
  s.OpenForm();
  w->GetMainReader()->SetVisible(true);
  Settle(300);
  EXPECT_EQ(w->GetRequestedSplitSizes(), (QList<int>{800, 399}));
  // In mode 1 the page's rectangle is ignored.
  const QRect before = w->GetPluginArea()->geometry();
  w->GetMainReader()->SetGeometry(1, 2, 3, 4);
  EXPECT_EQ(w->GetPluginArea()->geometry(), before);
  s.Shot("plugin-mode-1.png", w);

  struct row {
    float in, stored;
  } rows[] = {{2.0f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}};
  for (const row& r : rows) {
    ratios.clear();
    w->put_PluginRatio(r.in);
    EXPECT_FLOAT_EQ(w->get_PluginRatio(), r.stored);
    ASSERT_EQ(ratios.count(), 1);
    EXPECT_FLOAT_EQ(ratios[0][0].toFloat(), r.stored);
  }
  EXPECT_EQ(w->GetRequestedSplitSizes(), (QList<int>{300, 900}));

  // Back to the overlay: the view is in the window again, the area on it.
  w->put_PluginMode(0);
  EXPECT_FALSE(w->GetPluginSplitter());
  EXPECT_EQ(w->GetPluginArea()->parentWidget(), w->GetMainView());
  EXPECT_EQ(modes.count(), 2);
  // Unknown modes are kept and place the area as the overlay does.
  w->put_PluginMode(5);
  EXPECT_EQ(w->get_PluginMode(), 5);
  CRF_App::Get()->m_fZoomFactor = 1.0f;
  w->GetMainReader()->SetGeometry(10, 20, 300, 200);
  EXPECT_EQ(w->GetPluginArea()->geometry(), QRect(10, 20, 300, 200));
}

TEST(ShellPluginArea, OverlayAndPopupScreens) {
  window_scope s;
  ZAZBrowserWindow* w = s.window;
  s.OpenForm();
  CRF_App::Get()->m_fZoomFactor = 1.0f;
  w->GetMainReader()->SetVisible(true);
  w->GetMainReader()->SetGeometry(100, 60, 900, 650);
  Settle(300);
  EXPECT_EQ(w->GetPluginArea()->geometry(), QRect(100, 60, 900, 650));
  s.Shot("plugin-mode-0.png", w);

  w->put_PluginMode(2);
  ASSERT_TRUE(w->GetPluginPopup());
  EXPECT_FALSE(w->GetPluginPopup()->isVisible()) << "shown only with a plug-in";
  w->GetMainReader()->SetVisible(true);
  Settle(300);
  ZAZBrowserPopupDialog* popup = w->GetPluginPopup();
  ASSERT_TRUE(popup->isVisible());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(popup->size(), QSize(static_cast<int>(std::lround(screen.width() * 0.618f)),
                                 static_cast<int>(std::lround(screen.height() * 0.618f))));
  // Qt adds the system menu hint for windows with a title on its own.
  EXPECT_EQ(popup->windowFlags() & ~Qt::WindowSystemMenuHint,
            Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QToolBar* bar = w->GetMainReader()->GetReader()->GetToolBar();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isHidden());
  ASSERT_TRUE(w->GetReaderFlowToolbar());
  EXPECT_TRUE(w->GetReaderFlowToolbar()->isVisible());
  s.Shot("plugin-mode-2.png", popup);
  // The floating button brings the bars back, and takes them away again.
  QTest::mouseClick(w->GetReaderFlowToolbar()->GetShowToolbarsButton(), Qt::LeftButton);
  EXPECT_FALSE(bar->isHidden());
  QTest::mouseClick(w->GetReaderFlowToolbar()->GetShowToolbarsButton(), Qt::LeftButton);
  EXPECT_TRUE(bar->isHidden());

  // Hiding keeps mode 2 and hides the popup.
  w->GetMainReader()->SetVisible(false);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(w->get_PluginMode(), 2);
}

TEST(ShellPluginArea, NavigationClosesTheReaderOnce) {
  window_scope s;
  ZAZBrowserWindow* w = s.window;
  w->put_PluginMode(1);
  s.OpenForm();
  w->GetMainReader()->SetVisible(true);
  QSignalSpy closed(w, &ZAZBrowserWindow::pluginClosed);
  w->setMainUrl(QUrl(QStringLiteral("about:blank")));
  QTest::qWait(1500);
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed[0][0].toString(), QString("reader"));
  EXPECT_EQ(w->GetMainReader()->GetReader()->CountDocuments(), 0);
  EXPECT_FALSE(w->GetPluginArea()->isVisible());
  EXPECT_EQ(w->get_PluginMode(), 0);
  EXPECT_EQ(w->GetPluginName(), QString());
}

// The exit used to close the documents while the upload had only started:
// a failed upload found no document to mark and the edits stayed only in a
// closed temporary file.
TEST(ShellPluginArea, ExitClosesOnlyAfterTheUploadSucceeded) {
  window_scope s;
  save_window* w = s.window;
  s.OpenForm();
  w->GetMainReader()->SetVisible(true);
  QSignalSpy failed(w->GetMainReader(), &VexoReaderActiveX::urlSaveFailed);
  QSignalSpy closed(w, &ZAZBrowserWindow::pluginClosed);
  struct row {
    const char* outcome;  // "failed", "timeout", "success"
    bool open_after;
  } rows[] = {{"failed", true}, {"timeout", true}, {"success", false}};
  for (const row& r : rows) {
    CRF_Document* doc = ReaderDoc(w);
    ASSERT_TRUE(doc) << r.outcome;
    doc->m_bUploadNeeded = 1;  // modified: the exit saves
    failed.clear();
    CRF_App::Get()->m_nUploadTimeout = std::string(r.outcome) == "timeout" ? 200 : 60000;
    const int saves = w->saves;
    w->btnExit_clicked();
    EXPECT_EQ(w->saves, saves + 1) << r.outcome;
    EXPECT_TRUE(w->IsWaitingForUpload()) << r.outcome;
    EXPECT_TRUE(ReaderDoc(w)) << "still open while the upload runs";
    doc->m_bUploadNeeded = 0;  // as the reader's save leaves it
    if (std::string(r.outcome) == "failed")
      w->GetMainReader()->FireEvent("urlSaveFailed", {"0", "500", "server error"});
    else if (std::string(r.outcome) == "success")
      w->GetMainReader()->FireEvent("urlSaveSuccess", {"0", ""});
    else
      QTest::qWait(600);
    Settle();
    EXPECT_FALSE(w->IsWaitingForUpload()) << r.outcome;
    EXPECT_EQ(ReaderDoc(w) != nullptr, r.open_after) << r.outcome;
    if (r.open_after) {
      EXPECT_EQ(ReaderDoc(w)->m_bUploadNeeded, 1) << r.outcome;
      ASSERT_EQ(failed.count(), 1) << r.outcome;
      if (std::string(r.outcome) == "timeout") {
        EXPECT_EQ(failed[0][1].toInt(), 600);
      }
      EXPECT_EQ(closed.count(), 0);
    }
  }
  EXPECT_EQ(closed.count(), 1);
  // An unmodified document closes at once.
  s.OpenForm();
  w->GetMainReader()->SetVisible(true);
  const int saves = w->saves;
  w->btnExit_clicked();
  EXPECT_EQ(w->saves, saves);
  EXPECT_FALSE(ReaderDoc(w));
}

TEST(ShellPluginArea, ClosingThePopupSavesFirst) {
  window_scope s;
  save_window* w = s.window;
  w->uploads = false;
  w->put_PluginMode(2);
  s.OpenForm();
  w->GetMainReader()->SetVisible(true);
  Settle(200);
  ASSERT_TRUE(w->GetPluginPopup()->isVisible());
  QSignalSpy closed(w, &ZAZBrowserWindow::pluginClosed);
  ReaderDoc(w)->m_bUploadNeeded = 1;  // modified
  w->GetPluginPopup()->close();
  Settle();
  EXPECT_EQ(w->saves, 1);
  EXPECT_FALSE(ReaderDoc(w));
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(w->get_PluginMode(), 2) << "the popup's mode stays";
  // A save that fails keeps the document and the area.
  s.OpenForm();
  w->GetMainReader()->SetVisible(true);
  Settle(200);
  w->save_ok = false;
  ReaderDoc(w)->m_bUploadNeeded = 1;
  w->btnExit_clicked();
  Settle();
  EXPECT_EQ(w->saves, 2);
  ASSERT_TRUE(ReaderDoc(w));
  EXPECT_EQ(closed.count(), 1);
  ReaderDoc(w)->m_bUploadNeeded = 0;  // no question when the window goes
}

TEST(ShellPluginArea, ReaderDialogOkAndCancel) {
  window_scope s;
  ZAZBrowserWindow* w = s.window;
  QSignalSpy accepted(w, &ZAZBrowserWindow::readerDialogAccepted);
  QSignalSpy rejected(w, &ZAZBrowserWindow::readerDialogRejected);
  ASSERT_TRUE(vxtest::RequireFile(Form()));
  ASSERT_TRUE(w->GetReaderDialog()->OpenFile(QString::fromStdString(Form())));
  w->ShowReaderDialog(true);
  Settle(300);
  ZAZBrowserSecondPopupDialog* popup = w->GetReaderDialogPopup();
  ASSERT_TRUE(popup);
  ASSERT_TRUE(popup->isVisible());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize size(static_cast<int>(std::lround(screen.width() * 0.618f)),
                   static_cast<int>(std::lround(screen.height() * 0.618f)));
  EXPECT_EQ(popup->size(), size);
  QDialogButtonBox* box = popup->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  ASSERT_TRUE(box);
  ASSERT_EQ(box->buttons().size(), 2);
  box->buttons()[0]->click();  // Ok
  Settle();
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(w->GetReaderDialog()->GetReader()->CountDocuments(), 0);

  ASSERT_TRUE(w->GetReaderDialog()->OpenFile(QString::fromStdString(Form())));
  w->ShowReaderDialogWithRect(0.1f, 0.2f, 0.5f, 0.5f);
  Settle(300);
  EXPECT_EQ(popup->geometry().size(), QSize(static_cast<int>(std::floor(0.5f * screen.width())),
                                            static_cast<int>(std::floor(0.5f * screen.height()))));
  box->buttons()[1]->click();  // Cancel
  Settle();
  EXPECT_EQ(rejected.count(), 1);
  EXPECT_EQ(w->GetReaderDialog()->GetReader()->CountDocuments(), 0);
}

}  // namespace

namespace {

// dconfig: the designer's page object "config" in the plug-in area.
TEST(ShellPluginArea, DesignerIsSavedAndClosedThroughTheArea) {
  ASSERT_TRUE(vxtest::RequireFile(Form()));
  window_scope s;
  ZAZBrowserWindow* w = s.window;
  TemplateConfigActiveX* config = w->GetConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->objectName(), QStringLiteral("config"));
  auto read = [](const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(vxtest::ReadFile(path, &bytes)) << path;
    return bytes;
  };
  const std::string copy = vxtest::ScratchDir() + "/template.pdf";
  vxtest::WriteFile(copy, read(Form()));
  config->SetVisible(true);
  Settle();
  EXPECT_EQ(w->GetPluginArea()->currentWidget(), config);
  EXPECT_EQ(w->GetPluginName(), QStringLiteral("config"));
  ASSERT_TRUE(config->OpenFile(QString::fromStdString(copy)));
  Settle();
  VexoPdfDesigner* frame = config->GetTemplateConfig()->GetActivePDFFrame();
  ASSERT_NE(frame, nullptr);
  config->SetGeometry(20, 20, 1000, 700);
  Settle(300);
  s.Shot("config_overlay.png", w);
  // Not modified: the area's save writes nothing.
  const std::string before = read(copy);
  w->PluginSave();
  EXPECT_EQ(read(copy), before);
  // Modified: the area's save reaches the designer and qpdf reads the file.
  frame->GetDocument()->SetModified(1, 1);
  ASSERT_TRUE(config->get_IsModified());
  w->PluginSave();
  EXPECT_FALSE(config->get_IsModified());
  EXPECT_NE(read(copy), before);
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(copy) + " 2>&1", &out))
      << out;
  // Hiding the plug-ins closes the template.
  QSignalSpy closed(w, &ZAZBrowserWindow::pluginClosed);
  w->HidePlugins();
  Settle();
  EXPECT_EQ(config->GetTemplateConfig()->GetActivePDFFrame(), nullptr);
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed[0][0].toString(), QStringLiteral("config"));
  EXPECT_FALSE(w->GetPluginArea()->isVisible());
}

}  // namespace

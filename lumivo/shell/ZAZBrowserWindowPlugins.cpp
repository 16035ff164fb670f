// The plug-in area of the browser window: its three modes (over the page,
// beside it in a splitter, in a popup), showing and hiding plug-ins, saving
// and closing their documents, the floating bars and the reader dialog.
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "TemplateConfigActiveX.h"
#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "WebOfficeActiveX.h"
#include "ZAZBrowserWindow.h"
#include "ZAZPluginPopups.h"
#include "ZAZWebView.h"
#include "framework/base/rf_log.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"

namespace {

CRF_Document* ActiveDocumentOf(VexoReaderActiveX* facade) {
  VexoReader* reader = facade ? facade->GetReader() : nullptr;
  VexoPDFViewer* frame = reader ? reader->GetActivePDFViewer() : nullptr;
  return frame ? frame->GetDocument() : nullptr;
}

}  // namespace

// ------------------------------------------------------------ modes

int ZAZBrowserWindow::get_PluginMode() const {
  CRF_App* app = CRF_App::Get();
  return app ? app->m_nPluginMode : 0;
}

float ZAZBrowserWindow::get_PluginRatio() const {
  CRF_App* app = CRF_App::Get();
  return app ? app->m_fPluginRatio : 0.6667f;
}

void ZAZBrowserWindow::put_PluginMode(int mode) {
  RF_Log(RF_LOG_GENERAL, "put_PluginMode(%d)", mode);
  CRF_App* app = CRF_App::Get();
  if (!app || app->m_nPluginMode == mode) return;
  const int old = app->m_nPluginMode;
  app->m_nPluginMode = mode;
  if (old == 1 && m_pSplitter) {
    m_pCentralLayout->removeWidget(m_pSplitter);
    m_pWebView->setParent(m_pCentralLayout->parentWidget());
    m_pCentralLayout->addWidget(m_pWebView);
    m_pWebView->show();
    m_pPluginArea->setParent(m_pWebView);
    delete m_pSplitter;
    m_pSplitter = nullptr;
  } else if (old == 2 && m_pPopup) {
    m_pPopup->layout()->removeWidget(m_pPluginArea);
    m_pPluginArea->setParent(m_pWebView);
    // The bars stay in their plug-ins and hide with the popup's mode.
    ShowFlowToolbar(false);
    delete m_pPopup;
    m_pPopup = nullptr;
  }
  if (mode == 1) {
    m_pCentralLayout->removeWidget(m_pWebView);
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("pluginSplitter"));
    m_pSplitter->setStyleSheet(
        QStringLiteral("QSplitter::handle{border-image: url(:/VexoReader/Resources/Splitter.png);}"
                       "QSplitter::handle:horizontal {width: 15px;}"));
    m_pSplitter->setHandleWidth(RFSA_AdaptWidth(10));
    m_pSplitter->addWidget(m_pPluginArea);
    m_pSplitter->addWidget(m_pWebView);
    m_pCentralLayout->addWidget(m_pSplitter);
  } else if (mode == 2) {
    m_pPopup = new ZAZBrowserPopupDialog(this);
    m_pPopup->resize(ZAZPopupSize());
    QVBoxLayout* layout = new QVBoxLayout(m_pPopup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pPluginArea);
    connect(m_pPopup, &ZAZBrowserPopupDialog::resized, this,
            &ZAZBrowserWindow::RelayoutFlowToolbar);
    connect(m_pPopup, &ZAZBrowserPopupDialog::closing, this,
            [this]() { SaveAndHidePlugins(false); });
  }
  emit pluginModeChanged(mode);
}

void ZAZBrowserWindow::put_PluginRatio(float ratio) {
  const float clamped = ratio < 0.0f ? 0.0f : ratio > 1.0f ? 1.0f : ratio;
  if (CRF_App* app = CRF_App::Get()) app->m_fPluginRatio = clamped;
  if (get_PluginMode() == 1) ResizeSplitter();
  emit pluginRatioChanged(clamped);
}

void ZAZBrowserWindow::ResizeSplitter() {
  if (!m_pSplitter) return;
  const float ratio = get_PluginRatio();
  const int width = this->width();
  m_SplitSizes = {static_cast<int>(std::floor(ratio * width)),
                  static_cast<int>(std::floor((1.0f - ratio) * width))};
  m_pSplitter->setSizes(m_SplitSizes);
}

// ------------------------------------------------------------ showing and hiding

void ZAZBrowserWindow::SetPluginVisible(const QString& name, bool visible) {
  const int mode = get_PluginMode();
  if (!visible) {
    m_PluginName.clear();
    m_pPluginArea->hide();
    ShowFlowToolbar(false);
    if (mode == 2 && m_pPopup) m_pPopup->hide();
    return;
  }
  m_PluginName = name;
  m_pPluginArea->raise();
  m_pPluginArea->show();
  QWidget* page = nullptr;
  if (name == QLatin1String("reader")) {
    page = m_pReader;
    // In the popup the floating bar stands in for the reader's bars.
    SetReaderToolbars(m_pReader, mode != 2);
  }
  for (QWidget* standIn : m_StandIns) {
    if (standIn->objectName() == name) page = standIn;
  }
  if (page) {
    m_pPluginArea->setCurrentWidget(page);
    page->show();
  }
  if (mode == 2 && m_pPopup) {
    m_pPopup->raise();
    m_pPopup->show();
    RelayoutFlowToolbar();
    ShowFlowToolbar(true);
  } else if (mode == 1) {
    ResizeSplitter();
  }
}

void ZAZBrowserWindow::SetPluginGeometry(const QString& name, int x, int y, int w, int h) {
  App_SetPluginGeometry(this, name.toUtf8().constData(), x, y, w, h);
}

void ZAZBrowserWindow::App_SetPluginVisible(void* ctx, const char* name, bool visible) {
  static_cast<ZAZBrowserWindow*>(ctx)->SetPluginVisible(QString::fromUtf8(name), visible);
}

void ZAZBrowserWindow::App_SetPluginGeometry(void* ctx, const char*, int x, int y, int w, int h) {
  ZAZBrowserWindow* window = static_cast<ZAZBrowserWindow*>(ctx);
  // Beside the page or in a popup the area has its own place; other
  // modes behave as the overlay.
  const int mode = window->get_PluginMode();
  if (mode == 1 || mode == 2) return;
  window->m_pPluginArea->setGeometry(x, y, w, h);
}

void ZAZBrowserWindow::HidePlugins() {
  if (m_bClosing || !m_pPluginArea) return;
  for (VexoReaderActiveX* reader : {m_pReader, m_pReaderDialog}) {
    if (!reader || !reader->GetReader()) continue;
    reader->GetReader()->SetDocumentRightPanelMode(0, true);
    if (ActiveDocumentOf(reader)) reader->CloseFile();
  }
  // The designer decides itself whether its template may close: a modified
  // one from a URL is uploaded first and stays when the upload fails.
  if (m_pConfig) m_pConfig->CloseFile();
  if (m_pOffice) m_pOffice->WebClose();
  const QString shown = m_PluginName;
  SetPluginVisible(QString(), false);
  if (!shown.isEmpty()) emit pluginClosed(shown);
  if (get_PluginMode() != 2) put_PluginMode(0);
}

void ZAZBrowserWindow::PluginSave() {
  if (m_pConfig && m_pPluginArea->currentWidget() == m_pConfig) {
    m_pConfig->ExitEditMode();
    if (m_pConfig->get_IsModified()) m_pConfig->Save();
    return;
  }
  if (m_pOffice && m_pPluginArea->currentWidget() == m_pOffice) {
    if (m_pOffice->get_IsModified()) m_pOffice->WebSave();
    return;
  }
  if (m_pPluginArea->currentWidget() != m_pReader) return;
  m_pReader->ExitEditMode();
  if (m_pReader->get_IsModified()) SaveReaderDocument(m_pReader);
}

bool ZAZBrowserWindow::SaveReaderDocument(VexoReaderActiveX* reader) {
  // Through the page-facing call, so the save is logged as the page's are.
  return reader && reader->Save();
}

bool ZAZBrowserWindow::SaveUploads(VexoReaderActiveX* reader) const {
  CRF_Document* doc = ActiveDocumentOf(reader);
  return doc && (!doc->m_wsSURL.IsEmpty() || !doc->m_wsSourceURL.IsEmpty());
}

void ZAZBrowserWindow::SaveAndHidePlugins(bool rejectPopup) {
  if (m_bWaitingForUpload) return;
  if (m_pPluginArea->currentWidget() == m_pReader && !m_PluginName.isEmpty()) {
    m_pReader->ExitEditMode();
    if (m_pReader->get_IsModified()) {
      // A failed save keeps the document: closing it would lose the edits.
      if (!SaveReaderDocument(m_pReader)) return;
      if (SaveUploads(m_pReader)) {
        // The save only started the upload; the document stays open until
        // the server has it, so a failure can still mark it.
        m_bWaitingForUpload = true;
        m_UploadWait << connect(
            m_pReader, &VexoReaderActiveX::urlSaveSuccess, this,
            [this, rejectPopup]() { FinishSaveAndHide(true, false, rejectPopup); });
        m_UploadWait << connect(
            m_pReader, &VexoReaderActiveX::urlSaveFailed, this,
            [this, rejectPopup]() { FinishSaveAndHide(false, false, rejectPopup); });
        if (!m_pUploadTimer) {
          m_pUploadTimer = new QTimer(this);
          m_pUploadTimer->setSingleShot(true);
        }
        m_UploadWait << connect(m_pUploadTimer, &QTimer::timeout, this, [this, rejectPopup]() {
          FinishSaveAndHide(false, true, rejectPopup);
        });
        CRF_App* app = CRF_App::Get();
        m_pUploadTimer->start(app ? app->m_nUploadTimeout : 30000);
        return;
      }
    }
  } else {
    PluginSave();
  }
  FinishSaveAndHide(true, false, rejectPopup);
}

void ZAZBrowserWindow::FinishSaveAndHide(bool success, bool timedOut, bool rejectPopup) {
  for (const QMetaObject::Connection& c : m_UploadWait) disconnect(c);
  m_UploadWait.clear();
  if (m_pUploadTimer) m_pUploadTimer->stop();
  m_bWaitingForUpload = false;
  if (!success) {
    if (CRF_Document* doc = ActiveDocumentOf(m_pReader)) doc->m_bUploadNeeded = 1;
    // A reported failure reached the page already; a time-out is told here.
    if (timedOut)
      m_pReader->FireEvent(
          QStringLiteral("urlSaveFailed"),
          {QStringLiteral("0"), QStringLiteral("600"), tr("The upload did not finish in time")});
    return;
  }
  HidePlugins();
  if (rejectPopup && m_pPopup) m_pPopup->reject();
}

// ------------------------------------------------------------ floating bars

void ZAZBrowserWindow::CreateFlowToolbars() {
  m_pReaderFlowBar = new ZAZFlowToolbar(m_pReader, true, true);
  connect(m_pReaderFlowBar->GetShowToolbarsButton(), &QPushButton::clicked, this,
          &ZAZBrowserWindow::btnShowToolbar_clicked);
  connect(m_pReaderFlowBar->GetExitButton(), &QPushButton::clicked, this,
          &ZAZBrowserWindow::btnExit_clicked);
  QWidget* office = nullptr;
  for (QWidget* standIn : m_StandIns)
    if (standIn->objectName() == QLatin1String("webOffice")) office = standIn;
  if (office) {
    m_pOfficeFlowBar = new ZAZFlowToolbar(office, false, true);
    m_pOfficeFlowBar->setFixedSize(RFSA_AdaptWidth(56), RFSA_AdaptHeight(22));
    connect(m_pOfficeFlowBar->GetExitButton(), &QPushButton::clicked, this,
            &ZAZBrowserWindow::btnExit_clicked);
  }
  m_pSecondFlowBar = new ZAZFlowToolbar(m_pReaderDialog, true, false);
  connect(m_pSecondFlowBar->GetShowToolbarsButton(), &QPushButton::clicked, this,
          &ZAZBrowserWindow::btnSecondShowToolbar_clicked);
  RelayoutFlowToolbar();
}

void ZAZBrowserWindow::RelayoutFlowToolbar() {
  if (m_pReaderFlowBar) {
    const int w = m_pReader->width();
    m_pReaderFlowBar->setGeometry(w - RFSA_AdaptWidth(48) - RFSA_AdaptWidth(56),
                                  RFSA_AdaptHeight(11), RFSA_AdaptWidth(56), RFSA_AdaptHeight(22));
    m_pReaderFlowBar->raise();
  }
  if (m_pOfficeFlowBar) {
    const int w = m_pOfficeFlowBar->parentWidget()->width();
    m_pOfficeFlowBar->move(w - RFSA_AdaptWidth(48) - RFSA_AdaptWidth(22), RFSA_AdaptHeight(11));
    m_pOfficeFlowBar->raise();
  }
}

void ZAZBrowserWindow::RelayoutSecondFlowToolbar() {
  if (!m_pSecondFlowBar) return;
  const int w = m_pReaderDialog->width();
  m_pSecondFlowBar->setGeometry(w - RFSA_AdaptWidth(48) - RFSA_AdaptWidth(22), RFSA_AdaptHeight(11),
                                RFSA_AdaptWidth(22), RFSA_AdaptHeight(22));
  m_pSecondFlowBar->raise();
}

void ZAZBrowserWindow::ShowFlowToolbar(bool show) {
  if (m_pReaderFlowBar) m_pReaderFlowBar->setVisible(show);
  if (m_pOfficeFlowBar) m_pOfficeFlowBar->setVisible(show);
}

void ZAZBrowserWindow::ShowSecondFlowToolbar(bool show) {
  if (m_pSecondFlowBar) m_pSecondFlowBar->setVisible(show);
}

void ZAZBrowserWindow::SetReaderToolbars(VexoReaderActiveX* reader, bool show) {
  VexoReader* window = reader ? reader->GetReader() : nullptr;
  if (!window) return;
  window->SetToolbarVisible(show ? 1 : 0);
  if (QToolBar* bar = window->GetToolBar()) bar->setVisible(show);
}

bool ZAZBrowserWindow::ReaderToolbarsShown(VexoReaderActiveX* reader) const {
  VexoReader* window = reader ? reader->GetReader() : nullptr;
  QToolBar* bar = window ? window->GetToolBar() : nullptr;
  return bar && !bar->isHidden();
}

void ZAZBrowserWindow::btnShowToolbar_clicked() {
  SetReaderToolbars(m_pReader, !ReaderToolbarsShown(m_pReader));
}

void ZAZBrowserWindow::btnSecondShowToolbar_clicked() {
  SetReaderToolbars(m_pReaderDialog, !ReaderToolbarsShown(m_pReaderDialog));
}

void ZAZBrowserWindow::btnExit_clicked() { SaveAndHidePlugins(false); }

void ZAZBrowserWindow::browserPopupDialogAccepted() { PluginSave(); }

void ZAZBrowserWindow::browserPopupDialogRejected() { SaveAndHidePlugins(true); }

void ZAZBrowserWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (get_PluginMode() == 2) RelayoutFlowToolbar();
}

// ------------------------------------------------------------ reader dialog

void ZAZBrowserWindow::checkBuildSecondPopupDialog() {
  if (m_pSecondPopup) return;
  m_pSecondPopup = new ZAZBrowserSecondPopupDialog(this);
  m_pReaderDialogButtons = new QDialogButtonBox(m_pSecondPopup);
  m_pReaderDialogButtons->setObjectName(QStringLiteral("buttonBox"));
  m_pReaderDialogButtons->setOrientation(Qt::Horizontal);
  m_pReaderDialogButtons->setGeometry(30, 240, 341, 32);
  m_pReaderDialogButtons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
  m_pReaderDialogButtons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  connect(m_pReaderDialogButtons, &QDialogButtonBox::accepted, this,
          &ZAZBrowserWindow::browserReaderDialogAccepted);
  connect(m_pReaderDialogButtons, &QDialogButtonBox::rejected, this,
          &ZAZBrowserWindow::browserReaderDialogRejected);
  QVBoxLayout* layout = new QVBoxLayout(m_pSecondPopup);
  layout->addWidget(m_pReaderDialog);
  layout->addWidget(m_pReaderDialogButtons);
  connect(m_pSecondPopup, &ZAZBrowserSecondPopupDialog::resized, this,
          &ZAZBrowserWindow::RelayoutSecondFlowToolbar);
  connect(m_pSecondPopup, &ZAZBrowserSecondPopupDialog::closing, this, [this]() {
    emit readerDialogRejected();
    if (ActiveDocumentOf(m_pReaderDialog)) m_pReaderDialog->CloseFile();
  });
}

void ZAZBrowserWindow::PlaceReaderDialogPopup(const QRect& rect) {
  checkBuildSecondPopupDialog();
  m_pReaderDialog->show();
  m_pSecondPopup->raise();
  m_pSecondPopup->setGeometry(rect);
  m_pSecondPopup->show();
}

void ZAZBrowserWindow::ShowReaderDialog(bool show) {
  checkBuildSecondPopupDialog();
  if (!show) {
    m_pSecondPopup->hide();
    return;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
  const QSize size = ZAZPopupSize();
  PlaceReaderDialogPopup(QRect((available.width() - size.width()) / 2,
                               (available.height() - size.height()) / 2, size.width(),
                               size.height()));
}

void ZAZBrowserWindow::ShowReaderDialogFullScreen(bool fullscreen) {
  if (!fullscreen) {
    ShowReaderDialog(true);
    return;
  }
  checkBuildSecondPopupDialog();
  m_pReaderDialog->show();
  m_pSecondPopup->raise();
  m_pSecondPopup->showFullScreen();
}

void ZAZBrowserWindow::ShowReaderDialogWithRect(float left, float top, float width, float height) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
  const int W = available.width();
  const int H = available.height();
  PlaceReaderDialogPopup(
      QRect(static_cast<int>(std::floor(left * W)), static_cast<int>(std::floor(top * H)),
            static_cast<int>(std::floor(width * W)), static_cast<int>(std::floor(height * H))));
}

void ZAZBrowserWindow::browserReaderDialogAccepted() {
  m_pReaderDialog->ExitEditMode();
  // The fields as they are now: the save below may change what reads back.
  QString json;
  QMetaObject::invokeMethod(m_pReaderDialog, "GetExportFieldsJson", Qt::DirectConnection,
                            Q_RETURN_ARG(QString, json));
  if (m_pReaderDialog->get_IsModified()) SaveReaderDocument(m_pReaderDialog);
  emit readerDialogAccepted(json);
  if (ActiveDocumentOf(m_pReaderDialog)) m_pReaderDialog->CloseFile();
  if (m_pSecondPopup) m_pSecondPopup->hide();
}

void ZAZBrowserWindow::browserReaderDialogRejected() {
  emit readerDialogRejected();
  if (ActiveDocumentOf(m_pReaderDialog)) m_pReaderDialog->CloseFile();
  if (m_pSecondPopup) m_pSecondPopup->hide();
}

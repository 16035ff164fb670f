#include "DownloadWidget.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QWebEngineDownloadItem>

#include "DownloadDesk.h"

namespace {

const QIcon& StopIcon() {
  static const QIcon icon(QStringLiteral(":/Lumivo/Resources/process-stop.png"));
  return icon;
}

const QIcon& RemoveIcon() {
  static const QIcon icon(QStringLiteral(":/Lumivo/Resources/edit-clear.png"));
  return icon;
}

}  // namespace

DownloadWidget::DownloadWidget(QWebEngineDownloadItem* download, const QString& path,
                               QWidget* parent)
    : QFrame(parent), m_pDownload(download), m_strPath(path) {
  m_TimeAdded.start();
  setObjectName(QStringLiteral("DownloadWidget"));
  resize(128, 80);
  setStyleSheet(QStringLiteral(
      "#DownloadWidget {\n  background: palette(button);\n  border: 1px solid palette(dark);\n"
      "  margin: 0px;\n}"));
  QGridLayout* layout = new QGridLayout(this);
  layout->setObjectName(QStringLiteral("m_topLevelLayout"));
  layout->setSizeConstraint(QLayout::SetMinAndMaxSize);

  m_dstName = new QLabel(this);
  m_dstName->setObjectName(QStringLiteral("m_dstName"));
  m_dstName->setStyleSheet(QStringLiteral("font-weight: bold\n"));
  layout->addWidget(m_dstName, 0, 0);

  m_cancelButton = new QPushButton(this);
  m_cancelButton->setObjectName(QStringLiteral("m_cancelButton"));
  m_cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_cancelButton->setFlat(false);
  m_cancelButton->setStyleSheet(
      QStringLiteral("QPushButton {\n  margin: 1px;\n  border: none;\n}\nQPushButton:pressed {\n"
                     "  margin: none;\n  border: 1px solid palette(shadow);\n"
                     "  background: palette(midlight);\n}"));
  layout->addWidget(m_cancelButton, 0, 1);

  m_srcUrl = new QLabel(this);
  m_srcUrl->setObjectName(QStringLiteral("m_srcUrl"));
  m_srcUrl->setMaximumSize(16777215, 16777215);
  layout->addWidget(m_srcUrl, 1, 0, 1, 2);

  m_progressBar = new QProgressBar(this);
  m_progressBar->setObjectName(QStringLiteral("m_progressBar"));
  m_progressBar->setStyleSheet(QStringLiteral("font-size: 12px"));
  m_progressBar->setValue(24);
  layout->addWidget(m_progressBar, 2, 0, 1, 2);

  m_dstName->setText(QFileInfo(m_strPath).fileName());
  if (download) m_srcUrl->setText(download->url().toDisplayString());
  m_srcUrl->setWordWrap(true);
  for (QLabel* label : {m_dstName, m_srcUrl}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContextMenuPolicy(Qt::NoContextMenu);
  }

  connect(m_cancelButton, &QPushButton::clicked, this, &DownloadWidget::OnButtonClicked);
  if (download) {
    connect(download, &QWebEngineDownloadItem::downloadProgress, this,
            &DownloadWidget::updateWidget);
    connect(download, &QWebEngineDownloadItem::stateChanged, this, &DownloadWidget::updateWidget);
  }
  updateWidget();
}

QString DownloadWidget::FormatSize(double bytes) {
  if (bytes < 1024) return tr("%L1 B").arg(bytes);
  if (bytes < 1024 * 1024) return tr("%L1 KiB").arg(bytes / 1024, 0, 'f', 2);
  if (bytes < 1024 * 1024 * 1024) return tr("%L1 MiB").arg(bytes / 1024 / 1024, 0, 'f', 2);
  return tr("%L1 GiB").arg(bytes / 1024 / 1024 / 1024, 0, 'f', 2);
}

double DownloadWidget::Speed(qint64 received, qint64 elapsedMs) {
  // The first update comes as the row is made: no time has passed, and a
  // division would write "nan" or "inf" into the bar.
  if (elapsedMs <= 0) return 0.0;
  return double(received) / double(elapsedMs) * 1000.0;
}

bool DownloadWidget::WouldRun(const QString& path) {
  QFileInfo info(path);
  if (info.isFile() && info.isExecutable()) return true;
  static const QStringList runnable = {
      "desktop", "sh",  "bash", "zsh", "csh", "ksh", "fish", "py",  "pyc",
      "pl",      "rb",  "php",  "lua", "tcl", "js",  "jar",  "run", "appimage",
      "command", "exe", "com",  "bat", "cmd", "msi", "ps1",  "vbs", "scr"};
  if (runnable.contains(info.suffix().toLower())) return true;
  // A name that says nothing, or one the desktop would read past: the
  // content decides.
  static const char* const kinds[] = {"application/x-executable",
                                      "application/x-sharedlib",
                                      "application/x-shellscript",
                                      "application/x-desktop",
                                      "application/x-ms-dos-executable",
                                      "text/x-python",
                                      "text/x-perl",
                                      "application/x-perl",
                                      "application/x-ruby",
                                      "application/x-java-archive"};
  QMimeDatabase db;
  for (const QMimeType& type : {db.mimeTypeForFile(info, QMimeDatabase::MatchDefault),
                                db.mimeTypeForFile(info, QMimeDatabase::MatchContent)}) {
    for (const char* kind : kinds)
      if (type.inherits(QString::fromLatin1(kind))) return true;
  }
  QFile file(path);
  if (file.open(QIODevice::ReadOnly) && file.read(2) == "#!") return true;
  return false;
}

void DownloadWidget::updateWidget() {
  if (!m_pDownload) return;
  const qint64 total = m_pDownload->totalBytes();
  const qint64 received = m_pDownload->receivedBytes();
  const double speed = Speed(received, m_TimeAdded.elapsed());
  switch (m_pDownload->state()) {
    case QWebEngineDownloadItem::DownloadInProgress:
      // The engine gives an unannounced size as 0, not -1: bytes that have
      // come beyond a total of 0 mean the size is unknown.
      if (total > 0 || (total == 0 && received == 0)) {
        if (total > 0) m_progressBar->setValue(qRound(100.0 * double(received) / double(total)));
        m_progressBar->setDisabled(false);
        m_progressBar->setFormat(
            tr("%p% - %1 of %2 - %3/s")
                .arg(FormatSize(received), FormatSize(total), FormatSize(speed)));
      } else {
        m_progressBar->setValue(0);
        m_progressBar->setDisabled(false);
        m_progressBar->setFormat(
            tr("unknown size - %1 - %2/s").arg(FormatSize(received), FormatSize(speed)));
      }
      m_cancelButton->setIcon(StopIcon());
      m_cancelButton->setToolTip(tr("Stop downloading"));
      return;
    case QWebEngineDownloadItem::DownloadCompleted:
      m_progressBar->setValue(100);
      m_progressBar->setDisabled(true);
      m_progressBar->setFormat(
          tr("completed - %1 - %2/s").arg(FormatSize(received), FormatSize(speed)));
      break;
    case QWebEngineDownloadItem::DownloadCancelled:
      m_progressBar->setValue(0);
      m_progressBar->setDisabled(true);
      m_progressBar->setFormat(
          tr("cancelled - %1 - %2/s").arg(FormatSize(received), FormatSize(speed)));
      break;
    case QWebEngineDownloadItem::DownloadInterrupted:
      m_progressBar->setValue(0);
      m_progressBar->setDisabled(true);
      m_progressBar->setFormat(tr("interrupted: %1").arg(m_pDownload->interruptReasonString()));
      break;
    case QWebEngineDownloadItem::DownloadRequested:
      break;
  }
  m_cancelButton->setIcon(RemoveIcon());
  m_cancelButton->setToolTip(tr("Remove from list"));
}

void DownloadWidget::OnButtonClicked() {
  if (m_pDownload && m_pDownload->state() == QWebEngineDownloadItem::DownloadInProgress)
    m_pDownload->cancel();
  else
    emit removeClicked(this);
}

void DownloadWidget::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("FrameMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* open = menu->addAction(tr("Open"));
  open->setToolTip(open->text());
  connect(open, &QAction::triggered, this, &DownloadWidget::OpenFile);
  QAction* location = menu->addAction(tr("Open file location"));
  location->setToolTip(location->text());
  connect(location, &QAction::triggered, this, &DownloadWidget::OpenFileLocation);
  menu->popup(event->globalPos());
}

void DownloadWidget::OpenFile() {
  IZAZDownloadDesk* desk = ZAZ_GetDownloadDesk();
  if (!QFileInfo(m_strPath).isFile()) {
    desk->Warn(this, tr("Tips"), tr("File not exist!"));
    return;
  }
  // A downloaded program or script would run with the user's rights; the
  // user can still see it through its folder and decide there.
  if (WouldRun(m_strPath)) {
    desk->Warn(this, tr("Tips"),
               tr("This file could run a program, so it is not opened. Use \"Open file "
                  "location\" to see it in its folder."));
    return;
  }
  desk->OpenUrl(QUrl::fromLocalFile(m_strPath));
}

void DownloadWidget::OpenFileLocation() {
  ZAZ_GetDownloadDesk()->OpenUrl(QUrl::fromLocalFile(QFileInfo(m_strPath).absolutePath()));
}

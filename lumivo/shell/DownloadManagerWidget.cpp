/*
 * Shows the downloads as rows in a scrolling window. A request from the web engine gets a cleaned
 * file name, then a save dialog; only a chosen path leads to accepting the download and adding a
 * row. The row's remove signal comes back here to take it out. The row count has to match the rows
 * in the layout, because it decides when the "No downloads" label shows.
 */
#include "DownloadManagerWidget.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "DownloadDesk.h"
#include "DownloadWidget.h"
#include "framework/base/rf_log.h"
#include "framework/reader/rf_app.h"

static void InitDownloadResources() { Q_INIT_RESOURCE(downloads); }

DownloadManagerWidget::DownloadManagerWidget(QWidget* parent)
    : QWidget(parent),
      m_nItems(0),
      m_strFolder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)) {
  // The row icons live in this library's resources, which a static link
  // would otherwise leave out.
  InitDownloadResources();
  // The style sheet below selects by this name, so the two have to change together.
  setObjectName(QStringLiteral("DownloadManagerWidget"));
  resize(400, 212);
  setWindowTitle(tr("Downloads"));
  setStyleSheet(QStringLiteral("#DownloadManagerWidget {\n    background: palette(button)\n}"));

  m_topLevelLayout = new QVBoxLayout(this);
  m_topLevelLayout->setObjectName(QStringLiteral("m_topLevelLayout"));
  m_topLevelLayout->setSizeConstraint(QLayout::SetNoConstraint);
  m_topLevelLayout->setContentsMargins(0, 0, 0, 0);

  m_scrollArea = new QScrollArea(this);
  m_scrollArea->setObjectName(QStringLiteral("m_scrollArea"));
  m_scrollArea->setStyleSheet(
      QStringLiteral("#m_scrollArea {\n  margin: 2px;\n  border: none;\n}"));
  m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scrollArea->setWidgetResizable(true);
  m_scrollArea->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);

  // Created without a parent; the scroll area takes ownership in setWidget.
  m_items = new QWidget();
  m_items->setObjectName(QStringLiteral("m_items"));
  m_items->setStyleSheet(QStringLiteral("#m_items {background: palette(mid)}"));
  m_itemsLayout = new QVBoxLayout(m_items);
  m_itemsLayout->setObjectName(QStringLiteral("m_itemsLayout"));
  m_itemsLayout->setSpacing(2);
  m_itemsLayout->setContentsMargins(3, 3, 3, 3);

  m_zeroItemsLabel = new QLabel(m_items);
  m_zeroItemsLabel->setObjectName(QStringLiteral("m_zeroItemsLabel"));
  m_zeroItemsLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_zeroItemsLabel->setStyleSheet(QStringLiteral("color: palette(shadow)"));
  m_zeroItemsLabel->setAlignment(Qt::AlignCenter);
  m_zeroItemsLabel->setText(tr("No downloads"));
  m_itemsLayout->addWidget(m_zeroItemsLabel);

  m_scrollArea->setWidget(m_items);
  m_topLevelLayout->addWidget(m_scrollArea);
  // The spacer takes up the spare height, so that a few rows stay together at the top.
  m_itemsLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));

  // Replaces the 400 x 212 size set above, which stays only without a primary screen. A 1920 x
  // 1080 screen gives 733 x 412. The size comes from the full screen but the centring from the
  // free area, so panels do not shift the window off its middle.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const double share = 0.38192397356033325;
    const QSize size = screen->size();
    const int width = qRound(size.width() * share);
    const int height = qRound(size.height() * share);
    const QRect free = screen->availableGeometry();
    setGeometry(free.left() + (free.width() - width) / 2, free.top() + (free.height() - height) / 2,
                width, height);
  }
}

// Cuts the folders first, then blanks control characters, then strips leading dots. The name
// "docs\..inv", a line break and "2.pdf" become "..inv 2.pdf" and then "inv 2.pdf". A name with
// nothing left, such as "...", becomes "download".
QString DownloadManagerWidget::SafeFileName(const QString& suggested) {
  // Only the last component: a page's name must not lead out of the folder.
  QString name = suggested;
  const int slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (slash >= 0) name = name.mid(slash + 1);
  // Control characters (line breaks in a header's name, escapes) become one
  // blank for each run.
  QString clean;
  bool inRun = false;
  for (const QChar c : name) {
    // Format characters are invisible but can change how a name is displayed, for example by
    // reversing its direction.
    const bool control =
        c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    if (control) {
      if (!inRun) clean += QLatin1Char(' ');
      inRun = true;
      continue;
    }
    inRun = false;
    clean += c;
  }
  // Trimmed before the dots are counted, so that a blank in front does not hide them: " .x" gives
  // "x".
  clean = clean.trimmed();
  // No hidden files: "../../.bashrc" must not become ~/.bashrc's twin.
  int dots = 0;
  while (dots < clean.size() && clean.at(dots) == QLatin1Char('.')) ++dots;
  clean = clean.mid(dots).trimmed();
  return clean.isEmpty() ? QStringLiteral("download") : clean;
}

QString DownloadManagerWidget::OfferedPath(const QString& folder, const QString& suggested) {
  // filePath returns an absolute name unchanged, so the name has to lose its slashes before the
  // join.
  return QDir(folder).filePath(SafeFileName(suggested));
}

void DownloadManagerWidget::downloadRequested(QWebEngineDownloadItem* download) {
  if (!download) return;
  // The item's folder is the profile's joined with the page's name, so a
  // name with "../" has already led it astray; only the name is taken.
  const QString offered = OfferedPath(m_strFolder, download->downloadFileName());
  CRF_App* app = CRF_App::Get();
  // Without an application object the dialog simply has no parent.
  QWidget* parent = app ? app->m_pBrowserWindow : nullptr;
  const QString path = ZAZ_GetDownloadDesk()->AskSavePath(parent, tr("Save as"), offered);
  if (path.isEmpty()) return;  // not accepted: the engine drops it
  const QFileInfo chosen(path);
  // Folder and name have to be set before accept(); the engine does not let them change
  // afterwards.
  download->setDownloadDirectory(chosen.absolutePath());
  download->setDownloadFileName(chosen.fileName());
  download->accept();
  RF_Log(RF_LOG_GENERAL, "Download started: %s",
         RF_LogSafeUrl(download->url()).toUtf8().constData());
  add(new DownloadWidget(download, chosen.absoluteFilePath()));
  show();
}

void DownloadManagerWidget::add(DownloadWidget* row) {
  connect(row, &DownloadWidget::removeClicked, this, &DownloadManagerWidget::remove);
  // Index 0 puts the newest row on top and keeps the label and the spacer below the rows.
  m_itemsLayout->insertWidget(0, row, 0, Qt::AlignTop);
  // The count is tested before it is raised, so only the step from 0 to 1 hides the label.
  if (m_nItems++ == 0) m_zeroItemsLabel->hide();
}

void DownloadManagerWidget::remove(DownloadWidget* row) {
  // The row stays alive until the event loop runs again and may signal twice. Without this test
  // the count would drop twice for one row.
  if (m_itemsLayout->indexOf(row) < 0) return;  // a second click before it went
  m_itemsLayout->removeWidget(row);
  // Leaving the layout does not take the row off the screen, so it is hidden. It is the sender of
  // the signal being handled, which is why its deletion is deferred.
  row->hide();
  row->deleteLater();
  if (--m_nItems == 0) m_zeroItemsLabel->show();
}

// Lists the rows from top to bottom, newest first. The cast drops the label, and also the spacer,
// whose widget() is null.
QList<DownloadWidget*> DownloadManagerWidget::Rows() const {
  QList<DownloadWidget*> rows;
  for (int i = 0; i < m_itemsLayout->count(); ++i) {
    if (auto* row = qobject_cast<DownloadWidget*>(m_itemsLayout->itemAt(i)->widget())) rows << row;
  }
  return rows;
}

void DownloadManagerWidget::closeEvent(QCloseEvent* event) {
  // Shown again by the browser window's menu with the same rows.
  hide();
  // Ignoring the event keeps Qt from carrying out the close, so the window is only hidden and
  // running downloads keep their rows.
  event->ignore();
}

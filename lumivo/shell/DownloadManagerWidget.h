// The "Downloads" window: one row per download, newest first. It is made
// once with the application object, only ever hidden, and asks the user
// where each download goes before it starts.
#ifndef DOWNLOAD_MANAGER_WIDGET_H
#define DOWNLOAD_MANAGER_WIDGET_H

#include <QWidget>

class DownloadWidget;
class QCloseEvent;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWebEngineDownloadItem;

class DownloadManagerWidget : public QWidget {
  Q_OBJECT
 public:
  explicit DownloadManagerWidget(QWidget* parent = nullptr);

  // Connected to the browser profile's download requests.
  void downloadRequested(QWebEngineDownloadItem* download);
  void add(DownloadWidget* row);
  void remove(DownloadWidget* row);

  // The folder first offered for downloads: the user's download folder
  // unless set.
  void SetDownloadFolder(const QString& folder) { m_strFolder = folder; }
  QString DownloadFolder() const { return m_strFolder; }

  int Count() const { return m_nItems; }
  // The rows, newest first.
  QList<DownloadWidget*> Rows() const;

  // The path first offered for a download: the download folder and the
  // suggested name's last component, without separators, control
  // characters or leading dots ("download" when nothing is left).
  static QString OfferedPath(const QString& folder, const QString& suggested);
  static QString SafeFileName(const QString& suggested);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int m_nItems;
  QString m_strFolder;
  QVBoxLayout* m_topLevelLayout;
  QScrollArea* m_scrollArea;
  QWidget* m_items;
  QVBoxLayout* m_itemsLayout;
  QLabel* m_zeroItemsLabel;
};

#endif  // DOWNLOAD_MANAGER_WIDGET_H

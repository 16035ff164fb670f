// One row of the download list: the file name, the source address, a
// progress bar with sizes and speed, a button that stops the download or
// removes the row, and a context menu that opens the file or its folder.
#ifndef DOWNLOAD_WIDGET_H
#define DOWNLOAD_WIDGET_H

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <QString>

class QContextMenuEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QWebEngineDownloadItem;

class DownloadWidget : public QFrame {
  Q_OBJECT
 public:
  // `download` belongs to the browser engine; the row only observes it.
  DownloadWidget(QWebEngineDownloadItem* download, const QString& path, QWidget* parent = nullptr);

  QString Path() const { return m_strPath; }
  QWebEngineDownloadItem* Download() const { return m_pDownload; }

  // "1023 B", "1.50 KiB", "1.00 MiB", "2.00 GiB" in the default locale.
  static QString FormatSize(double bytes);
  // Bytes per second; 0 until time has passed.
  static double Speed(qint64 received, qint64 elapsedMs);
  // True for a file that opening would run: the executable bit, a desktop
  // entry, a script or a program by its name or content.
  static bool WouldRun(const QString& path);

  // The context menu's entries.
  void OpenFile();
  void OpenFileLocation();

 signals:
  void removeClicked(DownloadWidget* self);

 public slots:
  void updateWidget();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnButtonClicked();

  QPointer<QWebEngineDownloadItem> m_pDownload;
  QString m_strPath;
  QElapsedTimer m_TimeAdded;
  QLabel* m_dstName;
  QPushButton* m_cancelButton;
  QLabel* m_srcUrl;
  QProgressBar* m_progressBar;
};

#endif  // DOWNLOAD_WIDGET_H

// The shell's application object: the browser profile (cache folder, user
// agent), the "disable-cache" option, the open browser windows and the
// navigation actions' texts, and the download list.
#ifndef LUMIVO_H
#define LUMIVO_H

#include <QObject>
#include <QVector>
#include <QWebEnginePage>

#include "DownloadManagerWidget.h"

class QAction;
class QThread;
class ZAZBrowserWindow;

class Lumivo : public QObject {
  Q_OBJECT
 public:
  Lumivo();
  ~Lumivo() override;

  ZAZBrowserWindow* createWindow();
  void closeAllWindows(ZAZBrowserWindow* except);
  void ClearBrowserCache();
  void TranslateAction(QAction* action, QWebEnginePage::WebAction webAction);
  void StartUploadThread();
  bool IsDisableCache() const { return m_bDisableCache; }
  const QVector<ZAZBrowserWindow*>& Windows() const { return m_Windows; }
  // " Lumivo/1.0 (<system>)" behind the browser's own agent.
  static QString UserAgentFor(const QString& engineAgent);
  // The single download list; hidden, never closed.
  DownloadManagerWidget* DownloadList() { return &m_DownloadList; }

 private:
  bool m_bDisableCache;
  QVector<ZAZBrowserWindow*> m_Windows;
  QThread* m_pUploadThread;
  DownloadManagerWidget m_DownloadList;
};

#endif  // LUMIVO_H

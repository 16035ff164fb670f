// What the download list asks of the desktop, behind one seam: where to save
// a file, opening a file or folder with the desktop's application, and
// warning boxes. The shell uses the real ones, tests answer in their place.
#ifndef DOWNLOAD_DESK_H
#define DOWNLOAD_DESK_H

#include <QString>
#include <QUrl>

class QWidget;

class IZAZDownloadDesk {
 public:
  virtual ~IZAZDownloadDesk() {}
  // The path the user chose in a save-file dialog starting at `start`;
  // empty when cancelled.
  virtual QString AskSavePath(QWidget* parent, const QString& caption, const QString& start) = 0;
  // Opens a local-file URL with the desktop's default application.
  virtual bool OpenUrl(const QUrl& url) = 0;
  // A warning box with an Ok button.
  virtual void Warn(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The desk in use: the shell's own unless a test installed another (not
// owned; null restores the shell's).
IZAZDownloadDesk* ZAZ_GetDownloadDesk();
void ZAZ_SetDownloadDesk(IZAZDownloadDesk* desk);

#endif  // DOWNLOAD_DESK_H

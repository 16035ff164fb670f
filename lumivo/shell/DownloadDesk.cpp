/*
 * Forwards the download list's desktop requests to Qt's dialogs and URL opener, unless another
 * desk is installed.
 */
#include "DownloadDesk.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace {

class ZAZShellDownloadDesk : public IZAZDownloadDesk {
 public:
  QString AskSavePath(QWidget* parent, const QString& caption, const QString& start) override {
    return QFileDialog::getSaveFileName(parent, caption, start);
  }
  bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
  void Warn(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
  }
};

ZAZShellDownloadDesk g_ShellDesk;
IZAZDownloadDesk* g_pDesk = nullptr;

}  // namespace

IZAZDownloadDesk* ZAZ_GetDownloadDesk() { return g_pDesk ? g_pDesk : &g_ShellDesk; }

// Only the pointer is kept: the installed object has to outlive its use, until null or another
// desk is set.
void ZAZ_SetDownloadDesk(IZAZDownloadDesk* desk) { g_pDesk = desk; }

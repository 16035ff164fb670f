/*
 * Keeps one process-wide set of hooks and fills it with desktop implementations built from
 * lambdas. The set is created on first use and replaced in place, so a reference obtained from
 * FS_GetHooks sees whatever FS_SetHooks assigned last.
 */
#include "FileSelect/FS_Hooks.h"

#include <QCursor>
#include <QDesktopServices>
#include <QUrl>

#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"

namespace {

FS_Hooks& Current() {
  static FS_Hooks hooks = FS_DesktopHooks();
  return hooks;
}

}  // namespace

FS_Hooks FS_DesktopHooks() {
  FS_Hooks h;
  h.openFile = [](CRF_Reader* reader, const QString& title, const QString& filter) {
    return RF_GetOpenFileName(reader, title, QString(), filter);
  };
  h.saveFile = [](CRF_Reader* reader, const QString& title, const QString& proposed,
                  const QString& filter) {
    return RF_GetSaveFileName(reader, title, proposed, filter);
  };
  // An empty entry becomes a separator. exec blocks until the menu closes and gives null when it
  // is dismissed, which turns into the empty string.
  h.chooseMenu = [](CRF_Reader* reader, const QStringList& entries) {
    CQV_Menu menu(reader, nullptr);
    for (const QString& entry : entries) {
      if (entry.isEmpty())
        menu.addSeparator();
      else
        menu.addAction(entry);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->text() : QString();
  };
  // No is the default button, so pressing Enter at once declines.
  h.confirmOpen = [](CRF_Reader* reader, const QString& name) {
    return RF_MessageBox_Question(reader, QObject::tr("Open the attached file \"%1\"?").arg(name),
                                  QObject::tr("Only open files from sources you trust."),
                                  QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) == QMessageBox::Yes;
  };
  h.openExternal = [](const QString& path) {
    // fromLocalFile takes the path as a file name, so a '#' or '%' in it is not read as URL
    // syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  };
  h.notice = [](CRF_Reader* reader, const QString& text) {
    RF_MessageBox_Warning(reader, text, QString(), QMessageBox::Ok, QMessageBox::Ok);
  };
  return h;
}

void FS_SetHooks(const FS_Hooks& hooks) { Current() = hooks; }
const FS_Hooks& FS_GetHooks() { return Current(); }

/*
 * Words the reason a save failed and leads the person out when a file cannot simply be saved where
 * it was. The dialogs here only decide which way to go; picking a file name, writing and reloading
 * go through the IRF_ChangedFileRoad the caller passes in. RF_AnswerChangedFile repeats its
 * question until a save succeeds, a reload is chosen or the person cancels, so backing out of an
 * inner step leads back to the question. RF_SaveInAnotherPlace is the shorter loop that asks for
 * nothing but a place. Nothing is remembered between calls.
 */
#include "framework/reader/rf_changed_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_file_stamp.h"

namespace {

QString ChangedText(const QString& name) {
  return QObject::tr(
             "%1 was changed on disk since it was opened: another program or another reader "
             "wrote it. Nothing was written over it.\n\n"
             "Save As... puts your changes into a file you choose (this one too, after a "
             "question). Reload opens the file as it is now. Cancel goes back to your changes.")
      .arg(name);
}

// The one name a file has on disk, links resolved; for a file that is not
// there, its cleaned absolute path.
QString OneName(const QString& path) {
  // Used to tell whether two paths mean one file, so both sides of a comparison must go through
  // it. canonicalFilePath is empty for a file that is not there, hence the fallback, which still
  // makes /a/../b and /b equal.
  const QFileInfo info(RF_SaveTarget(path));
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// True only when the button named by yes was clicked. Escape and closing the window both count as
// Cancel.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text, const QString& yes) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
  QPushButton* go = box.addButton(yes, QMessageBox::AcceptRole);
  QPushButton* back = box.addButton(QMessageBox::Cancel);
  // Losing work is never the default.
  box.setDefaultButton(back);
  box.setEscapeButton(back);
  box.exec();
  // With custom buttons the value of exec() does not say which one was pressed, so the clicked
  // button is compared by pointer.
  return box.clickedButton() == go;
}

// Another file that is there is replaced only when the person says so.
bool MayReplace(QWidget* parent, const QString& target) {
  if (!QFileInfo::exists(target)) return true;
  return AskYesNo(parent, QObject::tr("Replace the file?"),
                  QObject::tr("%1 already exists. Saving there replaces what it holds with the "
                              "form as you see it, your changes included.")
                      .arg(QDir::toNativeSeparators(target)),
                  QObject::tr("&Replace %1").arg(QFileInfo(target).fileName()));
}

// A file that no longer opens (truncated, half written) is not worth the
// changes: they stay.
bool OpensAsItIs(QWidget* parent, const QString& path) {
  // A trial run: the file is parsed into a document of its own and closed at once, and only
  // whether that worked is used. The document in the window is not touched.
  const vx_wstring wide = RF_QString2VXWS(path);
  CRF_Document* probe = CRF_Document::ParseFile(nullptr, wide.c_str(), RF_OPEN_LOCAL);
  if (probe) {
    CRF_Document::CloseDocument(nullptr, probe);
    return true;
  }
  // The person is told here, so a caller that gets false has nothing more to show.
  QMessageBox::warning(parent, QObject::tr("Prompt"),
                       QObject::tr("%1 cannot be opened as it is on disk now; your changes stay "
                                   "in the window.")
                           .arg(QFileInfo(path).fileName()));
  return false;
}

}  // namespace

// An empty string means there is nothing to say: either the last save went well, or there is no
// document. In the second case the error is taken as RF_SAVE_FAILED, which has no case of its own
// and ends in the default branch.
QString RF_SaveFailureText(CRF_Document* doc, const QString& tried) {
  const int error = doc ? doc->GetLastSaveError() : CRF_Document::RF_SAVE_FAILED;
  // The path just tried goes before the document's own path, so that after a failed Save As the
  // text names the file the person chose.
  const QString path = RF_SaveTarget(!tried.isEmpty() ? tried
                                     : doc            ? RF_VXWS2QString(doc->GetFilePath().c_str())
                                                      : QString());
  const QString name = QFileInfo(path).fileName();
  const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
  switch (error) {
    case CRF_Document::RF_SAVE_DISK_FULL:
      return QObject::tr("The document could not be saved: the disk holding %1 is full.").arg(name);
    case CRF_Document::RF_SAVE_READ_ONLY:
      return QObject::tr(
                 "The document could not be saved: %1 is read-only (its permissions, or "
                 "a disk that takes no changes).")
          .arg(name);
    case CRF_Document::RF_SAVE_FOLDER_READ_ONLY:
      // The folder stands first in the sentence but is %2, matching the order of arg(name,
      // folder). The two-argument form fills both places in one pass, so a file name that itself
      // contains "%2" is left alone; two chained arg calls would replace it.
      return QObject::tr(
                 "The document could not be saved: the folder %2 that holds %1 does not "
                 "let you add files, which saving needs.")
          .arg(name, folder);
    case CRF_Document::RF_SAVE_FOLDER_GONE:
      return QObject::tr(
                 "The document could not be saved: the folder %2 that should hold %1 is "
                 "not there (it was removed, renamed or moved).")
          .arg(name, folder);
    case CRF_Document::RF_SAVE_SOURCE_CHANGED:
      return QObject::tr(
                 "The document could not be saved: another program wrote over %1 in "
                 "place while it was open, so the reader can no longer make a whole copy "
                 "of it. The values you see are still in the window.")
          .arg(name);
    case CRF_Document::RF_SAVE_CHANGED_ON_DISK:
      return QObject::tr(
                 "The document could not be saved: %1 was changed on disk by another "
                 "program since it was opened, and was left as it is.")
          .arg(name);
    case CRF_Document::RF_SAVE_OK:
      return QString();
    default:
      return doc ? QObject::tr("The document could not be saved into %1.").arg(name) : QString();
  }
}

// Ends in two ways: an empty name, meaning the person gave up, returns false, and a SaveTo that
// worked returns true. A refused replacement or a failed SaveTo asks for a name again.
bool RF_SaveInAnotherPlace(const QString& path, IRF_ChangedFileRoad* road, QWidget* parent) {
  if (!road) return false;
  for (;;) {
    const QString target = road->AskSaveFileName(path);
    if (target.isEmpty()) return false;
    // The document's own file again is another try, nothing to replace.
    if (OneName(target) != OneName(path) && !MayReplace(parent, target)) continue;
    if (road->SaveTo(target)) return true;
  }
}

// RF_CHANGED_SAVED and RF_CHANGED_RELOADED are returned only after the road reports success. Every
// other way out, a null road included, is RF_CHANGED_KEPT: the changes are still in the window.
int RF_AnswerChangedFile(QWidget* parent, const QString& path, IRF_ChangedFileRoad* road) {
  if (!road) return RF_CHANGED_KEPT;
  const QString name = QFileInfo(path).fileName();
  for (;;) {
    QMessageBox box(QMessageBox::Warning, QObject::tr("The file changed on disk"),
                    ChangedText(name), QMessageBox::NoButton, parent);
    QPushButton* saveAs = box.addButton(QObject::tr("&Save As..."), QMessageBox::AcceptRole);
    QPushButton* reload = box.addButton(QObject::tr("&Reload"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Save As is the default because choosing it drops nothing by itself; each replacement is
    // asked about separately.
    box.setDefaultButton(saveAs);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == saveAs) {
      const QString target = road->AskSaveFileName(path);
      if (target.isEmpty()) continue;
      const QString where = QFileInfo(target).fileName();
      // Going back to the changed file gets a sharper question than MayReplace asks, since it
      // destroys what somebody else wrote. Comparing through OneName also catches the same file
      // reached by a link or another spelling.
      if (OneName(target) == OneName(path)) {
        if (!AskYesNo(parent, QObject::tr("Replace the changed file?"),
                      QObject::tr("%1 now holds what another program or reader wrote since you "
                                  "opened it. Saving here replaces that with the form as you "
                                  "see it, your changes included: what the other program "
                                  "wrote in %1 is lost.")
                          .arg(where),
                      QObject::tr("&Replace %1").arg(where)))
          continue;
      } else if (!MayReplace(parent, target)) {
        continue;
      }
      if (road->SaveTo(target)) return RF_CHANGED_SAVED;
      continue;
    }
    if (box.clickedButton() == reload) {
      // With no unsaved changes there is nothing to lose, so the second question is left out.
      if (road->HasUnsavedChanges() &&
          !AskYesNo(parent, QObject::tr("Reload and drop your changes?"),
                    QObject::tr("Reloading opens %1 as it is on disk now. Your changes that "
                                "are not saved anywhere (typing included) are dropped.")
                        .arg(name),
                    QObject::tr("&Drop changes and reload")))
        continue;
      // The probe has to come before Reload: once the reload has begun it is too late to find that
      // the file does not parse.
      if (!OpensAsItIs(parent, path)) return RF_CHANGED_KEPT;
      RF_Log(RF_LOG_READER, "the changed file is read again; the unsaved changes go");
      return road->Reload() ? RF_CHANGED_RELOADED : RF_CHANGED_KEPT;
    }
    // Reached by Cancel, Escape and closing the window.
    return RF_CHANGED_KEPT;
  }
}

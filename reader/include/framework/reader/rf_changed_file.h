// The question a window asks when the file of the document it shows was
// changed on disk by another program or reader (written in place, appended
// to, truncated, replaced) and a save would write over that work, and the
// road each answer takes. The document keeps a private copy of what it
// read (CRF_SourceFile), so every answer can be carried out:
//   Save As...  the changes go into a file the person picks, any file, the
//               changed one too once a question has said what is lost there;
//   Reload      the file is opened again as it is now, after a question when
//               that drops unsaved changes;
//   Cancel      nothing is written, the changes stay in the window.
// Every window that saves a document (the reader, the form designer) asks
// through it, with its own save dialog and writing.
#ifndef RF_CHANGED_FILE_H
#define RF_CHANGED_FILE_H

#include <QString>

class CRF_Document;
class QWidget;

// What the window does for each answer.
class IRF_ChangedFileRoad {
 public:
  virtual ~IRF_ChangedFileRoad() {}
  // The file the changes go into (a save dialog that does not ask about
  // existing files itself), starting at `suggested`; empty when cancelled.
  virtual QString AskSaveFileName(const QString& suggested) = 0;
  // Writes the document into `path`, the document's file from then on;
  // false when not written, the reason told to the person already.
  virtual bool SaveTo(const QString& path) = 0;
  // True when reading the file again drops changes not saved anywhere.
  virtual bool HasUnsavedChanges() = 0;
  // Opens the file again as it is on disk (it was seen to open); the
  // unsaved changes go.
  virtual bool Reload() = 0;
};

enum RF_ChangedFileOutcome {
  RF_CHANGED_KEPT = 0,  // cancelled: nothing written, the changes stay
  RF_CHANGED_SAVED,     // the changes were written (SaveTo)
  RF_CHANGED_RELOADED,  // the file was read again (Reload)
};

// Asks about `path` (the document's file, changed on disk) over `parent`
// and carries the answer out through `road`; the outcome.
int RF_AnswerChangedFile(QWidget* parent, const QString& path, IRF_ChangedFileRoad* road);

// Why the last save of `doc` (into `tried`, else its own file) wrote
// nothing, in the person's words; empty when it did not fail.
QString RF_SaveFailureText(CRF_Document* doc, const QString& tried = QString());

// A save of `path` that failed for another reason (its folder gone or
// read-only, the file read-only, a full disk): the changes go into a file
// the person picks through `road`, asked again until one is written or the
// person cancels (false). A file that is there is replaced only after a
// question.
bool RF_SaveInAnotherPlace(const QString& path, IRF_ChangedFileRoad* road, QWidget* parent);

#endif  // RF_CHANGED_FILE_H

// Keeping a document's unsaved changes when it cannot stay open the usual
// way: closing in client mode, or a fault the program cannot outlive.
#ifndef RF_RESCUE_H
#define RF_RESCUE_H

#include <QDateTime>
#include <QString>
#include <QVector>

class CRF_Document;

// A copy of a local file's unsaved changes kept by RF_KeepUnsavedChanges,
// as its note ("<copy>.json" beside it) tells.
struct RF_KeptCopy {
  QString copy;    // the copy, inside the folder it was listed from
  QString note;    // the note beside it
  QString source;  // the file it holds the changes of (canonical, absolute)
  QDateTime time;  // when it was kept
};

// True when the document holds changes no save has written yet.
bool RF_HasUnsavedChanges(CRF_Document* doc);
// Keeps the document as it stands where auto-save puts it: an auto-save
// record for a document from the server, otherwise a copy in
// "<auto-save folder>/local" named after the file and the time, with its
// note beside it so that the next start can offer it back. `where` gets
// the address or the copy's path; false when nothing was written. A note
// that cannot be written is logged; the copy stays and true is returned.
bool RF_KeepUnsavedChanges(CRF_Document* doc, QString* where);
// "<auto-save folder>/local", where local copies are kept; empty without
// the application.
QString RF_KeptCopiesFolder();
// Writes the note of a kept copy: "<copy>.json" with the copy's file name,
// the canonical absolute path of `source` and `time`. False when it could
// not be written; the copy is never touched.
bool RF_WriteKeptCopyNote(const QString& copy, const QString& source, const QDateTime& time);
// The copies kept in `folder` for `file` (matched by its canonical absolute
// path) and not offered yet, newest first. Notes that cannot be read or
// make no sense, whose copy is missing or lies outside `folder`, are left
// out.
QVector<RF_KeptCopy> RF_ListKeptCopies(const QString& folder, const QString& file);
// Marks a kept copy as offered: its note becomes "<copy>.offered.json", so
// that it is not listed again. The copy itself stays. False on failure.
bool RF_MarkKeptCopyOffered(const RF_KeptCopy& kept);
// For a fault the program cannot outlive (the script engine's fatal
// error): logs `cause`, then keeps the unsaved changes of every open
// document of the application's readers, so that the next start offers
// them back. The number of documents kept.
int RF_RescueOpenDocuments(const char* cause);

#endif  // RF_RESCUE_H

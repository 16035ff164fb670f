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
  // The source file's device and inode when it was kept (0: not noted).
  quint64 device = 0;
  quint64 inode = 0;
};

// True when the document holds changes no save has written yet.
bool RF_HasUnsavedChanges(CRF_Document* doc);
// Keeps the document as it stands where auto-save puts it: an auto-save
// record for a document from the server, otherwise a copy in
// "<auto-save folder>/local" named after the file and the time, with its
// note beside it so that the next start can offer it back. `where` gets
// the address or the copy's path; false when nothing was kept. A copy whose
// note cannot be written (it would never be offered) is removed, logged,
// and false returned.
bool RF_KeepUnsavedChanges(CRF_Document* doc, QString* where);
// "<auto-save folder>/local", where local copies are kept; empty without
// the application.
QString RF_KeptCopiesFolder();
// Writes the note of a kept copy: "<copy>.json" with the copy's file name,
// the canonical absolute path of `source` and `time`, read back once
// written. False when it could not be written whole (none is left then);
// the copy is never touched.
// `device` and `inode` name the source file as the document read it (0:
// the file at `source` now).
bool RF_WriteKeptCopyNote(const QString& copy, const QString& source, const QDateTime& time,
                          quint64 device = 0, quint64 inode = 0);
// The copies kept in `folder` for `file` (matched by its canonical absolute
// path, or, for a file moved since, by the file itself when the copy
// still starts as it) and not offered yet, newest first. Notes that cannot be read or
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
// The text typed into each open document's focused field and not committed
// is part of what is kept.
int RF_RescueOpenDocuments(const char* cause);
// Non-zero once RF_RescueOpenDocuments has run in this process (read from
// a signal handler: a plain lock-free load).
int RF_RescueRan();

// Removes, from the kept copies' folder, the halves of copies of `source`
// that a kill left unfinished (none another keep is writing); the number
// removed.
int RF_RemoveStaleKeptTemps(const QString& source);

// Seconds between two keeps of a changed local document's unsaved state:
// the setting "app.autosave.interval" of config.xml (0 turns them off, at
// most 86400), 15 by default or for a value that is no whole number.
int RF_KeepInterval();

// Keeps every changed local document's unsaved state at an interval, in
// the folder and with the notes of RF_KeepUnsavedChanges, so that an end
// no handler sees (kill -9, a power cut) loses at most that interval of
// committed work. Documents from the server are kept by their own
// auto-save records, one for each committed change; the keeper adds one
// for the typing in a field never left. Each local document has at most one such copy at a time:
// a newer one replaces it, and it goes once the document has no unsaved
// changes (saved, or closed with the person's answer) and when the keeper
// goes with a normal end. One keeper per process, made on the GUI thread
// after the application object.
class CRF_UnsavedKeeper {
 public:
  // `seconds` 0 keeps nothing; without `localCopies` only documents from
  // the server are looked at (a program that never offers local copies
  // back).
  explicit CRF_UnsavedKeeper(int seconds, bool localCopies = true);
  ~CRF_UnsavedKeeper();
  CRF_UnsavedKeeper(const CRF_UnsavedKeeper&) = delete;
  CRF_UnsavedKeeper& operator=(const CRF_UnsavedKeeper&) = delete;
  // One look at the documents (the keeper's timer calls it every second).
  void Check();
  // The copy kept for `doc` now, empty when none.
  QString CopyOf(CRF_Document* doc) const;
  // A newer copy of `doc` was kept by other means: its periodic copy goes.
  void Forget(CRF_Document* doc);

 private:
  struct state;
  state* m_pState;
};

#endif  // RF_RESCUE_H

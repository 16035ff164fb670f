// What a document's file on disk is, so that a save notices another
// program's or reader's change to it, and the hidden temporary files of
// saves that never finished.
#ifndef RF_FILE_STAMP_H
#define RF_FILE_STAMP_H

#include <QByteArray>
#include <QString>

// The file as the document last read or wrote it.
struct RF_FileStamp {
  bool valid = false;
  qint64 size = 0;
  qint64 mtimeNs = 0;
  quint64 device = 0;
  quint64 inode = 0;
  // SHA-256 of the file's last bytes (its last revision, up to
  // kRF_StampTail of them): an in-place write keeping size and time.
  QByteArray tail;
};

const qint64 kRF_StampTail = 1024 * 1024;

enum RF_DiskState {
  RF_DISK_SAME = 0,
  // Replaced (renamed over), written in place, truncated, or never noted.
  RF_DISK_CHANGED = 1,
  // No file there any more: writing it again loses nothing.
  RF_DISK_GONE = 2,
};

// The stamp of `path` now; not valid when it cannot be read.
RF_FileStamp RF_ReadFileStamp(const QString& path);
// The same of an open file (the descriptor stays open).
RF_FileStamp RF_ReadFileStampOf(int fd);
// How `path` stands against what was noted.
int RF_CompareFileStamp(const RF_FileStamp& noted, const QString& path);
// True when the very file noted (its device and inode) now holds other
// bytes: written in place or truncated. A document reads its file as it
// goes, so what it read is gone then; a file replaced by a rename is not
// (the document still holds the old one open).
bool RF_ChangedInPlace(const RF_FileStamp& noted, const QString& path);
// True when `file` holds `prefix`'s bytes at its start (a kept copy
// written over the form as it stood).
bool RF_FileStartsWith(const QString& file, const QString& prefix);

// The file a save of `path` writes: `path` itself, or for a link the file
// it leads to (through every link), so that the link stays a link.
QString RF_SaveTarget(const QString& path);

// A hidden temporary file for a save over `target`, beside it
// (".NAME.<32 hex>.tmp"), created and locked for as long as the returned
// descriptor stays open, so that another reader's start never takes it
// for a leftover. -1 on failure (errno set).
int RF_CreateSaveTemp(const QString& target, QString* temp);
// The temporaries of saves over `target` that ended before their rename
// (a kill or power cut): none holds the person's only copy of anything,
// the form itself is whole. Those nobody holds locked are removed; the
// number removed.
int RF_RemoveStaleSaveTemps(const QString& target);

#endif  // RF_FILE_STAMP_H

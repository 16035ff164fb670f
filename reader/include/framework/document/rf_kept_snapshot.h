// A kept copy of a document taken in two parts, so that the large part is
// written off the GUI thread: at one moment on the GUI thread, the update
// that holds every change (small, in memory) and the opened file's bytes
// it follows (an open descriptor of the very file the document reads);
// then, on any thread, the copy written from those alone.
#ifndef RF_KEPT_SNAPSHOT_H
#define RF_KEPT_SNAPSHOT_H

#include <QByteArray>
#include <QString>

#include "framework/document/rf_file_stamp.h"

struct RF_KeptSnapshot {
  RF_KeptSnapshot() = default;
  ~RF_KeptSnapshot();
  RF_KeptSnapshot(const RF_KeptSnapshot&) = delete;
  RF_KeptSnapshot& operator=(const RF_KeptSnapshot&) = delete;

  int fd = -1;         // the opened file, read from its start
  qint64 length = 0;   // its bytes the update follows
  QByteArray update;   // the incremental update with the changes
  RF_FileStamp stamp;  // how the document noted the opened file
};

// Writes `snapshot` as the file `path`: whole or not at all (a temporary
// beside it, flushed, renamed into place). Touches no document: any
// thread. False on failure, nothing left behind; false too when the opened
// file no longer stands as noted (written over in place: the update would
// follow other bytes).
bool RF_WriteKeptSnapshot(const RF_KeptSnapshot& snapshot, const QString& path);

#endif  // RF_KEPT_SNAPSHOT_H

// Saving an embedded file (an attachment) to disk without holding it whole.
#ifndef RF_EMBEDDED_FILE_H
#define RF_EMBEDDED_FILE_H

#include <QString>

#include <stdint.h>

#include "pdf/pdf_stream_chunks.h"

class pdf_stream;

// The most bytes one attachment is saved as, unless the caller gives less.
#define RF_EMBEDDED_FILE_MAX_BYTES (qint64(1) << 30)
// What a save leaves free on the disk at the least.
#define RF_EMBEDDED_FILE_FREE_RESERVE (qint64(4) << 20)

// Writes the embedded file's decoded bytes to `path`, a chunk at a time.
// The bytes go to a new file beside `path` that takes its place only once
// the whole stream has decoded and been written: on failure (data that
// cannot be read or decode only in part, a file that cannot be written)
// gives 0 with the reason in `error`, and `path` is left as it was.
// The writing stops, and nothing is saved, at the first bound reached:
// the size the file declares (/Params /Size), `limit`, or the disk's free
// space less RF_EMBEDDED_FILE_FREE_RESERVE; the reason names the bound
// (a full disk is called so).
int RF_SaveEmbeddedFile(const pdf_stream* stream, const QString& path, QString* error,
                        uint32_t chunk = PDF_CHUNK_SIZE, qint64 limit = RF_EMBEDDED_FILE_MAX_BYTES);

#endif  // RF_EMBEDDED_FILE_H

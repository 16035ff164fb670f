// Saving an embedded file (an attachment) to disk without holding it whole.
#ifndef RF_EMBEDDED_FILE_H
#define RF_EMBEDDED_FILE_H

#include <QString>

#include <stdint.h>

#include "pdf/pdf_stream_chunks.h"

class pdf_stream;

// Writes the embedded file's decoded bytes to `path`, a chunk at a time.
// The bytes go to a new file beside `path` that takes its place only once
// the whole stream has decoded and been written: on failure (data that
// cannot be read or decode only in part, a file that cannot be written)
// gives 0 with the reason in `error`, and `path` is left as it was.
int RF_SaveEmbeddedFile(const pdf_stream* stream, const QString& path, QString* error,
                        uint32_t chunk = PDF_CHUNK_SIZE);

#endif  // RF_EMBEDDED_FILE_H

#include "framework/document/rf_embedded_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include "pdf/pdf_objects.h"

namespace {

// Free bytes of the disk that holds `path`'s folder; -1 when unknown.
qint64 FreeBytes(const QString& path) {
  QStorageInfo disk(QFileInfo(path).absolutePath());
  return disk.isValid() ? disk.bytesAvailable() : -1;
}

// The size the attachment declares for its file (/Params /Size); -1 when
// it declares none.
qint64 DeclaredSize(const pdf_stream* stream) {
  const pdf_dictionary* dict = stream->GetDict();
  const pdf_dictionary* params = dict ? dict->GetDict("Params") : nullptr;
  pdf_object* size = params ? params->GetElementValue("Size") : nullptr;
  if (!size || size->GetType() != PDFOBJ_NUMBER) return -1;
  float value = size->GetNumber();
  return value >= 0 ? (qint64)value : -1;
}

}  // namespace

int RF_SaveEmbeddedFile(const pdf_stream* stream, const QString& path, QString* error,
                        uint32_t chunk, qint64 limit) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return 0;
  };
  if (!stream) return fail(QStringLiteral("the attachment holds no file"));
  // What the writing may reach, whichever is least: the size the file
  // declares, the limit and the disk's free space less a reserve, so that
  // a small stream inflating without end never fills the disk.
  enum bound_kind { kNone, kDeclared, kLimit, kSpace, kWrite };
  qint64 bound = limit;
  bound_kind boundKind = kLimit;
  const qint64 declared = DeclaredSize(stream);
  if (declared >= 0 && declared < bound) {
    bound = declared;
    boundKind = kDeclared;
  }
  const qint64 freeAtStart = FreeBytes(path);
  if (freeAtStart >= 0 && freeAtStart - RF_EMBEDDED_FILE_FREE_RESERVE < bound) {
    bound = qMax<qint64>(0, freeAtStart - RF_EMBEDDED_FILE_FREE_RESERVE);
    boundKind = kSpace;
  }
  auto diskFull = [&](qint64 freeBytes) {
    return QStringLiteral(
               "the disk holding %1 is full: %2 bytes were free, the attached file needs more; "
               "nothing was saved")
        .arg(QFileInfo(path).absolutePath())
        .arg(qMax<qint64>(0, freeBytes));
  };
  // Never written over in place: a save that stops half-way would leave a
  // shorter file where the old one was.
  QSaveFile out(path);
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly))
    return fail(QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString()));
  qint64 written = 0;
  bound_kind stopped = kNone;
  QString writeError;
  int result = PDF_ReadStreamChunks(
      stream,
      [&](const unsigned char* data, uint32_t size) {
        if (written + (qint64)size > bound) {
          stopped = boundKind;
          return 0;
        }
        if (out.write(reinterpret_cast<const char*>(data), size) != (qint64)size || !out.flush()) {
          stopped = kWrite;
          writeError = out.errorString();
          return 0;
        }
        written += size;
        return 1;
      },
      chunk);
  switch (result) {
    case PDF_CHUNKS_OK:
      break;
    case PDF_CHUNKS_DAMAGED:
      out.cancelWriting();
      return fail(QStringLiteral("the attached file is damaged: it does not decode whole"));
    case PDF_CHUNKS_STOPPED:
      out.cancelWriting();
      switch (stopped) {
        case kDeclared:
          return fail(QStringLiteral("the attached file is damaged: it decodes to more than the %1 "
                                     "bytes it declares; nothing was saved")
                          .arg(declared));
        case kLimit:
          return fail(QStringLiteral("the attached file is larger than the limit of %1 bytes; "
                                     "nothing was saved")
                          .arg(limit));
        case kSpace:
          return fail(diskFull(freeAtStart));
        default:
          break;
      }
      // Another program may have filled the disk meanwhile.
      if (FreeBytes(path) >= 0 && FreeBytes(path) < (qint64)chunk + RF_EMBEDDED_FILE_FREE_RESERVE)
        return fail(diskFull(freeAtStart));
      return fail(QStringLiteral("%1 cannot be written: %2").arg(path, writeError));
    default:
      out.cancelWriting();
      return fail(QStringLiteral("the attached file cannot be read from the document"));
  }
  if (!out.commit()) {
    if (FreeBytes(path) >= 0 && FreeBytes(path) < RF_EMBEDDED_FILE_FREE_RESERVE)
      return fail(diskFull(freeAtStart));
    return fail(QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString()));
  }
  return 1;
}

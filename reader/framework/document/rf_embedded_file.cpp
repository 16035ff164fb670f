#include "framework/document/rf_embedded_file.h"

#include <QSaveFile>

#include "pdf/pdf_objects.h"

int RF_SaveEmbeddedFile(const pdf_stream* stream, const QString& path, QString* error,
                        uint32_t chunk) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return 0;
  };
  if (!stream) return fail(QStringLiteral("the attachment holds no file"));
  // Never written over in place: a save that stops half-way would leave a
  // shorter file where the old one was.
  QSaveFile out(path);
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly))
    return fail(QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString()));
  int result = PDF_ReadStreamChunks(
      stream,
      [&out](const unsigned char* data, uint32_t size) {
        return out.write(reinterpret_cast<const char*>(data), size) == (qint64)size ? 1 : 0;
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
      return fail(QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString()));
    default:
      out.cancelWriting();
      return fail(QStringLiteral("the attached file cannot be read from the document"));
  }
  if (!out.commit())
    return fail(QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString()));
  return 1;
}

// Handwriting pictures as JPEG: a data URL (JPEG or PNG) read into a QImage
// with the JPEG bytes that stand for it, and an image object of a document
// made from a stream holding such text. GUI thread, like QImage's readers.
#ifndef RF_IMAGE_JPEG_H
#define RF_IMAGE_JPEG_H

#include <QByteArray>

class QImage;
class pdf_document;
class pdf_stream;

// A JPEG data URL ("image/jpeg" or "image/jpg") gives its own bytes
// unchanged; any other text is read as PNG and re-encoded as JPEG at the
// writer's default quality. `image` holds the decoded pixels. Empty (and
// `image` null) for null or empty text, or bytes that are not a picture of
// the named kind.
QByteArray RF_ParseJpegImageFromBase64(const char* text, QImage& image);

// A new indirect DCTDecode image object of the document from a stream whose
// data is such text, with Width and Height of the picture and HDPI and VDPI
// from its stored resolution (300 when the file stores none). Null, with
// the document unchanged, when either is null or the text gives no picture.
pdf_stream* RF_AddImageStreamByImageBase64StreamWithQImage(pdf_document* doc, pdf_stream* stream);

#endif  // RF_IMAGE_JPEG_H

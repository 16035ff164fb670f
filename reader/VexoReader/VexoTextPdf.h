// The text PDF: every object of a document written out uncompressed and
// readable, in object-number order, as a file other readers open. Stream
// data is decoded up to an image filter; what is not plain text becomes
// ASCII hexadecimal lines.
#ifndef VEXOTEXTPDF_H
#define VEXOTEXTPDF_H

#include <stdint.h>

#include <string>

class pdf_document;
class pdf_object;

// Appends one object in PDF syntax (a missing object as "null"), one space
// first with `leading_space`. Indirect members of arrays and dictionaries
// are written as references. True when written; false only when a stream's
// stored bytes cannot be read at all (its data is then left empty).
bool RF_OutputObject(const pdf_object* obj, bool leading_space, std::string& out);
// "n 0 obj", the object, "endobj", each followed by CR LF.
bool RF_OutputIndirectObject(uint32_t objnum, const pdf_object* obj, std::string& out);
// The whole text PDF: header with the file's version, the objects, a
// cross-reference table with their offsets and a trailer naming the
// catalog. False without a document or catalog (nothing appended).
bool RF_MakeTextPdf(pdf_document* doc, std::string& out);

#endif  // VEXOTEXTPDF_H

// Helpers shared by the action sources.
#ifndef PDF_ACTION_INTERNAL_H
#define PDF_ACTION_INTERNAL_H

#include "pdf/pdf_objects.h"

class pdf_document;

namespace pdfact {

// The object as a dictionary after a reference is followed; streams and
// other kinds give null.
pdf_dictionary* AsDict(pdf_object* obj);
// The object's number, giving it one in the document first.
uint32_t MakeIndirect(pdf_document* doc, pdf_object* obj);
// Inserts at the index (appends for an index outside the array) and makes
// the array the object's container.
void InsertInArray(pdf_array* array, int index, pdf_object* obj);
// A copy to store elsewhere: a reference for an indirect object (null
// without a document), else a deep copy keeping references inside.
pdf_object* MovableCopy(pdf_document* doc, pdf_object* value);

}  // namespace pdfact

#endif  // PDF_ACTION_INTERNAL_H

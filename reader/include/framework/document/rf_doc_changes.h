// How many changes a document has had marked: whoever keeps copies of
// unsaved work sees whether there is anything new since the last one.
#ifndef RF_DOC_CHANGES_H
#define RF_DOC_CHANGES_H

class CRF_Document;

// Every SetModified or SetUploadNeeded with a non-zero value counts one.
void RF_NoteDocumentChange(const CRF_Document* doc);
// The count so far; 0 for a document never changed.
unsigned RF_DocumentChangeCount(const CRF_Document* doc);
// The document goes: its count with it.
void RF_ForgetDocumentChanges(const CRF_Document* doc);

#endif  // RF_DOC_CHANGES_H

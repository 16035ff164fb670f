// Removing what identifies who worked on a document.
#ifndef VEXO_READER_CLEAR_H
#define VEXO_READER_CLEAR_H

class pdf_document;

// Removes from the information dictionary every entry but "Title",
// "Author", "Subject", "Keywords", "CreationDate" and "Creator" (exact
// keys, case included). True when anything was removed; false without an
// information dictionary or when nothing was.
bool RF_ClearUserData(pdf_document* doc);

#endif  // VEXO_READER_CLEAR_H

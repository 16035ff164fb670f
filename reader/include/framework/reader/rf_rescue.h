// Keeping a document's unsaved changes when it cannot stay open the usual
// way: closing in client mode, or a fault the program cannot outlive.
#ifndef RF_RESCUE_H
#define RF_RESCUE_H

#include <QString>

class CRF_Document;

// True when the document holds changes no save has written yet.
bool RF_HasUnsavedChanges(CRF_Document* doc);
// Keeps the document as it stands where auto-save puts it: an auto-save
// record for a document from the server, otherwise a copy in
// "<auto-save folder>/local" named after the file and the time. `where`
// gets the address or the copy's path; false when nothing was written.
bool RF_KeepUnsavedChanges(CRF_Document* doc, QString* where);
// For a fault the program cannot outlive (the script engine's fatal
// error): logs `cause`, then keeps the unsaved changes of every open
// document of the application's readers, so that the next start offers
// them back. The number of documents kept.
int RF_RescueOpenDocuments(const char* cause);

#endif  // RF_RESCUE_H

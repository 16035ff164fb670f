#include "framework/document/rf_doc_changes.h"

#include <QHash>

#include "framework/document/rf_docmodel.h"

namespace {

// By serial, never by address: a new document may take a gone one's.
QHash<quint64, unsigned>& ChangeCounts() {
  static QHash<quint64, unsigned> counts;
  return counts;
}

}  // namespace

void RF_NoteDocumentChange(const CRF_Document* doc) {
  if (doc) ChangeCounts()[doc->GetSerial()]++;
}

unsigned RF_DocumentChangeCount(const CRF_Document* doc) {
  return doc ? ChangeCounts().value(doc->GetSerial(), 0) : 0;
}

void RF_ForgetDocumentChanges(const CRF_Document* doc) {
  if (doc) ChangeCounts().remove(doc->GetSerial());
}

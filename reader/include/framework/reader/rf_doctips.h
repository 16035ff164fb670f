// What the tip strip of a document says: the facts a document's state
// gives, the sentences, icon and buttons made of them, and the window
// layer's hook that gathers what only it can see (signature states).
#ifndef RF_DOCTIPS_H
#define RF_DOCTIPS_H

#include <QString>

class CRF_Document;

struct RF_DocTipFacts {
  int hasParent = 0;
  int signedVersion = 0;
  int attachment = 0;
  int signedCount = 0;   // signatures with a signed value
  int unverified = 0;    // some of them not yet verified
  int allValid = 0;      // every verification result valid
  int problemKind = -1;  // result code of the first result that is not valid
  int fieldsToFill = 0;
  int canHideAnnots = 0;
};

struct RF_DocTip {
  int show = 0;
  QString text;
  QString icon;
  int signatureButton = 0;
  int highlightButton = 0;
  int hideAnnotsButton = 0;
  int backButton = 0;
};

RF_DocTip RF_ComposeDocumentTip(const RF_DocTipFacts& facts);

// Fills what the framework cannot see; null leaves the facts of the
// document model alone.
typedef void (*RF_DocTipGatherer)(CRF_Document* doc, RF_DocTipFacts& facts);
void RF_SetDocumentTipGatherer(RF_DocTipGatherer gatherer);
// The document model's own facts, then the gatherer's.
RF_DocTipFacts RF_GatherDocumentTipFacts(CRF_Document* doc);

#endif  // RF_DOCTIPS_H

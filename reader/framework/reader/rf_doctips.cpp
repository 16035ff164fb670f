/*
 * Decides what the tip strip of a document view says, which icon it carries and which buttons it
 * offers. Facts about the document are gathered first, then turned into text, icon and flags
 * without touching the document, and last pushed to the strip of the current view. The registered
 * gatherer is shared by all documents; while none is set, only the facts asked of the document
 * itself are filled in.
 */
#include "framework/reader/rf_doctips.h"

#include <QObject>

#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_doctip.h"
#include "framework/reader/rf_reader.h"

namespace {
RF_DocTipGatherer g_Gatherer = nullptr;
const char kSignatureIcons[] = ":/VexoReader/Resources/signature/";
}  // namespace

void RF_SetDocumentTipGatherer(RF_DocTipGatherer gatherer) { g_Gatherer = gatherer; }

RF_DocTipFacts RF_GatherDocumentTipFacts(CRF_Document* doc) {
  RF_DocTipFacts facts;
  if (!doc) return facts;
  facts.hasParent = doc->GetParentDocument() != nullptr;
  facts.signedVersion = doc->IsSignedVersion();
  facts.attachment = doc->IsAttachment();
  // Runs last, when the facts above are already set.
  if (g_Gatherer) g_Gatherer(doc, facts);
  return facts;
}

// Sentences add up in a fixed order, but there is one icon, so the later blocks check what came
// before. Example: an attachment with signedCount 2, allValid and fieldsToFill gets three
// sentences, the signature_valid.png icon, and the back, signature and highlight buttons.
RF_DocTip RF_ComposeDocumentTip(const RF_DocTipFacts& facts) {
  RF_DocTip tip;
  bool fromSignatures = false, fromFields = false;
  if (facts.hasParent) {
    if (facts.signedVersion)
      tip.text += QObject::tr("This is a signature version document.");
    else if (facts.attachment)
      tip.text += QObject::tr("This is an attachment.");
    // A child document that is neither a signed version nor an attachment still gets the icon, the
    // panel and the back button, just no sentence.
    tip.icon = QStringLiteral(":/VexoReader/Resources/attachment/attachment_open.png");
    tip.show = 1;
  }
  if (facts.signedCount > 0) {
    const char* icon;
    // The order is the priority: one unverified signature hides the verdict on the others, and
    // problemKind counts only when allValid is not set.
    if (facts.unverified) {
      tip.text += QObject::tr("At least one signature requires validating.");
      icon = "signature_uncheck.png";
    } else if (facts.allValid) {
      tip.text += QObject::tr("Signed and all signatures are valid.");
      icon = "signature_valid.png";
    } else if (facts.problemKind == 7 || facts.problemKind == 8) {
      tip.text += QObject::tr("At least one signature problem.");
      icon = "signature_unknown.png";
    } else {
      tip.text += QObject::tr("At least one signature is invalid.");
      icon = "signature_invalid.png";
    }
    tip.icon = QLatin1String(kSignatureIcons) + QLatin1String(icon);
    fromSignatures = true;
    tip.show = 1;
  }
  if (facts.fieldsToFill) {
    tip.text += QObject::tr("There are some form fields needed to fill.");
    // Form fields replace the attachment icon but not a signature icon.
    if (!fromSignatures) tip.icon = QStringLiteral(":/VexoReader/Resources/form/form.png");
    fromFields = true;
    tip.show = 1;
  }
  if (facts.canHideAnnots) {
    tip.text += QObject::tr("Can Hide Annots.");
    if (!fromSignatures && !fromFields)
      tip.icon = QStringLiteral(":/VexoReader/Resources/View_HideAnnot.png");
    tip.show = 1;
  }
  tip.signatureButton = fromSignatures;
  tip.highlightButton = fromFields;
  tip.hideAnnotsButton = facts.canHideAnnots ? 1 : 0;
  tip.backButton = facts.hasParent ? 1 : 0;
  return tip;
}

void CRF_Document::UpdateDocumentTips() {
  CRF_Reader* reader = dynamic_cast<CRF_Reader*>(GetReader());
  CRF_DocView* view = GetCurrentDocView();
  if (!reader || !reader->m_bAutoPrompt || !view) return;
  IRF_DocumenTip* strip = view->GetDocumentTip();
  if (!strip) return;
  RF_DocTip tip = RF_ComposeDocumentTip(RF_GatherDocumentTipFacts(this));
  // Only the panel is hidden; the strip keeps its last text and buttons, which the next shown tip
  // overwrites.
  if (!tip.show) {
    view->ShowTipPanel(0);
    return;
  }
  view->ShowTipPanel(1);
  strip->SetImage(RF_QString2VXWS(tip.icon).c_str());
  strip->setText(RF_QString2VXWS(tip.text).c_str());
  strip->showHighlightFieldsButton(tip.highlightButton);
  strip->showSignatureButton(tip.signatureButton);
  strip->showHideAnnotButton(tip.hideAnnotsButton);
  strip->showBackMainFileButton(tip.backButton);
}

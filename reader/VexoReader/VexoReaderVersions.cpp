// Signed revisions of an open document shown in frames of their own.
#include <QFileInfo>
#include <QMdiSubWindow>

#include "Signature/SG_Module.h"
#include "Signature/SG_PDFVersion.h"
#include "Signature/SG_Signature.h"
#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_dialog_bases.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_sigfield.h"

// Brings a signed revision to the front if it is already shown, and otherwise opens it in a frame
// of its own. Null means a missing argument or a revision that could not be parsed.
CRF_Document* VexoReader::OpenSignatureVersion(CRF_Document* document, IRF_SignedVersion* version) {
  if (!document || !version) return nullptr;
  // Version objects are rebuilt with the revision list: the same revision
  // is the same length of the same parent.
  for (int i = 0; i < CountDocuments(); i++) {
    CRF_Document* open = GetDocument(i);
    // Only revisions of this same parent are compared, since an equal length in another file means
    // nothing. Revisions of 1000 and 2500 bytes get two frames; asking for 1000 again activates
    // the first.
    IRF_SignedVersion* shown =
        open && open->IsSignedVersion() && open->GetParentDocument() == document
            ? open->GetSignedVersion()
            : nullptr;
    if (shown && (shown == version || shown->GetRevisionLength() == version->GetRevisionLength())) {
      SetDocumentActive(open);
      return open;
    }
  }
  CRF_Document* doc = CRF_Document::ParseSignedVersion(this, document, version);
  if (!doc) {
    MessageBoxWarning(windowTitle(), tr("Open signed version failed!"), QMessageBox::Ok,
                      QMessageBox::Ok);
    return nullptr;
  }
  // The signer is read from the parent document. Without a field dictionary the name stays empty
  // and the title simply ends after "Signed by".
  pdf_document* pdf = document->GetPDFDocument();
  pdf_object* object = pdf ? pdf->GetIndirectObject(version->GetSignatureFieldObjNum()) : nullptr;
  pdf_dictionary* fieldDict = object ? object->GetDict() : nullptr;
  pdf_signature_field signature(fieldDict);
  const QString signer =
      fieldDict ? RF_VXWS2QString(signature.GetSignatureSigner().c_str()) : QString();
  QString file = QFileInfo(RF_VXWS2QString(document->GetFilePath().c_str())).fileName();
  QString title = tr("%1 - Signed by %2").arg(file, signer);
  doc->m_wsTitle = RF_QString2VXWS(title);
  VexoPDFViewer* frame = ShowInNewFrame(doc, title, nullptr);
  if (frame) {
    // The frame may sit several widgets deep, so the walk goes up to the nearest subwindow and
    // enlarges that one.
    for (QWidget* w = frame; w; w = w->parentWidget())
      if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(w)) {
        sub->showMaximized();
        break;
      }
  }
  doc->SetInitialized(1);
  enableUI(1);
  CSG_Module* module = CSG_Module::FromReader(this);
  CSG_Signatures* signatures = module ? CSG_Signatures::GetSignatures(doc, module) : nullptr;
  CSG_SignatureField* field =
      signatures ? signatures->FindSignedSignatureField(version->GetSignatureFieldObjNum())
                 : nullptr;
  // If the signature module knows no such field, the view jumps to the widget by name.
  if (field)
    field->GotoHere();
  else if (fieldDict)
    doc->JumpAndFocusWidget(signature.GetName(), false);
  return doc;
}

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
#include "pdf/pdf_sigfield.h"

CRF_Document* VexoReader::OpenSignatureVersion(CRF_Document* document, IRF_SignedVersion* version) {
  if (!document || !version) return nullptr;
  for (int i = 0; i < CountDocuments(); i++) {
    CRF_Document* open = GetDocument(i);
    if (open && open->IsSignedVersion() && open->GetParentDocument() == document &&
        open->GetSignedVersion() == version) {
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
  vx_wstring signer;
  CSG_PDFVersion* own = dynamic_cast<CSG_PDFVersion*>(version);
  if (own && own->GetSignatureFieldDict())
    signer = pdf_signature_field(own->GetSignatureFieldDict()).GetSignatureSigner();
  QString file = QFileInfo(RF_VXWS2QString(document->GetFilePath().c_str())).fileName();
  QString title = tr("%1 - Signed by %2").arg(file, RF_VXWS2QString(signer.c_str()));
  VexoPDFViewer* frame = ShowInNewFrame(doc, title, nullptr);
  if (frame) {
    for (QWidget* w = frame; w; w = w->parentWidget())
      if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(w)) {
        sub->showMaximized();
        break;
      }
  }
  CSG_Module* module = CSG_Module::FromReader(this);
  CSG_Signatures* signatures = module ? CSG_Signatures::GetSignatures(doc, module) : nullptr;
  CSG_SignatureField* field =
      signatures ? signatures->FindSignedSignatureField(version->GetSignatureFieldObjNum())
                 : nullptr;
  if (field) field->GotoHere();
  return doc;
}

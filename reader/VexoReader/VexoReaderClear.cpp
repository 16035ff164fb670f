// Clear All Signatures: the user's data in the information dictionary, the
// metadata and permissions of the catalog, and every signature, after one
// confirmation and only when the user may clear each of them.
#include "VexoReaderClear.h"

#include <vector>

#include "Signature/SG_Clear.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_Verify.h"
#include "VexoReader.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_sigfield.h"

namespace {

// The document's Info; a trailer may hold it as a direct dictionary, which
// the document does not take but the writer copies with the trailer.
pdf_dictionary* InfoOf(pdf_document* doc) {
  if (!doc) return nullptr;
  if (pdf_dictionary* info = doc->GetInfo()) return info;
  pdf_dictionary* trailer = doc->GetParser() ? doc->GetParser()->GetTrailer() : nullptr;
  pdf_object* direct = trailer ? trailer->GetElement("Info") : nullptr;
  return direct && direct->GetType() == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(direct)
                                                          : nullptr;
}

}  // namespace

bool RF_ClearUserData(pdf_document* doc) {
  pdf_dictionary* info = InfoOf(doc);
  if (!info) return false;
  static const char* const kept[] = {"Title",    "Author",       "Subject",
                                     "Keywords", "CreationDate", "Creator"};
  // Collected first: the dictionary is not changed while it is walked.
  std::vector<vx_string> gone;
  VX_POSITION pos = info->GetStartPosition();
  while (pos) {
    vx_string key;
    info->GetNextElement(pos, key);
    bool keep = false;
    for (const char* k : kept) keep = keep || key == k;
    if (!keep) gone.push_back(key);
  }
  for (const vx_string& key : gone) info->RemoveAt(key);
  return !gone.empty();
}

namespace {

struct signing_scope {
  explicit signing_scope(CRF_Reader* r) : reader(r) { reader->SetSigning(1); }
  ~signing_scope() { reader->SetSigning(0); }
  CRF_Reader* reader;
};

// A value that really signs: a field the reader made to carry a signature
// (a "fake" field, e.g. an invisible certification) counts when signed.
bool HoldsSignature(CSG_SignatureField* field) {
  return pdf_signature_field(field->GetValueFieldDict()).IsSigned() != 0;
}

// Unsigned placeholders and fields added since the document opened are only
// removed; every real signature needs the user's right to clear it.
bool NeedsRight(CRF_Document* doc, CSG_SignatureField* field) {
  pdf_form_field* formField = field->GetFormField();
  const vx_wstring name = formField ? formField->GetFullName() : vx_wstring();
  return HoldsSignature(field) && !doc->IsAddedSignatureField(name.c_str());
}

}  // namespace

void VexoReader::on_actionClearAllSignatures_triggered() {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  if (!pdf) return;
  CSG_Module* module = GetModuleByName("module_signature") ? CSG_Module::FromReader(this) : nullptr;
  CSG_Signatures* signatures = module ? CSG_Signatures::GetSignatures(doc, module) : nullptr;

  // The form-field object numbers first: clearing changes the collection.
  std::vector<unsigned> numbers;
  for (int i = 0; signatures && i < signatures->CountSignedSignatures(); i++) {
    CSG_SignatureField* field = signatures->GetSignedSignatureField(i);
    pdf_form_field* formField = field ? field->GetFormField() : nullptr;
    if (formField && formField->GetFieldDict())
      numbers.push_back(formField->GetFieldDict()->GetObjNum());
  }
  // Nothing goes unless every signature may go.
  for (unsigned number : numbers) {
    CSG_SignatureField* field = signatures->FindSignedSignatureField(number);
    if (!field || !NeedsRight(doc, field)) continue;
    CSG_SignatureV* value = field->GetSignature();
    if (value && !value->GetLastCheckedResult()) SG_Verify(value, module, 0);
    if (!CSG_SignatureField::CanClearSignature(field)) {
      RF_Log(RF_LOG_READER, "Clear all signatures refused: a signature the user may not clear");
      MessageBoxWarning(tr("Prompt"),
                        tr("You are not allowed to clear every signature of this document."),
                        QMessageBox::Ok, QMessageBox::NoButton);
      return;
    }
  }
  if (MessageBoxWarning(tr("Prompt"),
                        tr("Clear all signatures and the personal data of this document?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;

  if (RF_ClearUserData(pdf)) doc->SetModified(1, 1);
  if (pdf_dictionary* root = pdf->GetRoot()) {
    if (root->GetStream("Metadata")) {
      root->RemoveAt("Metadata");
      doc->SetModified(1, 1);
    }
    if (root->KeyExist("Perms")) {
      root->RemoveAt("Perms");
      doc->SetModified(1, 1);
    }
  }
  if (!signatures || numbers.empty()) {
    doc->UpdateAllViews(nullptr);
    return;
  }

  signing_scope signing(this);
  RF_ModifyParams params;
  RF_BuildModifyParams(this, nullptr, params);
  const vx_string now = RF_ModifyRecordDate();
  CRF_ModifyRecords records(doc->GetModifyRecords().IsKeepAll());
  for (unsigned number : numbers) {
    CSG_SignatureField* field = signatures->FindSignedSignatureField(number);
    if (!field) continue;
    pdf_form_field* formField = field->GetFormField();
    const vx_wstring name = formField ? formField->GetFullName() : vx_wstring();
    // Each signature that goes is recorded as a single clearing records it.
    if (HoldsSignature(field)) SG_BuildClearRecords(field, params, now, records);
    const int added = doc->IsAddedSignatureField(name.c_str());
    if (field->IsFakeField() || field->IsCertified() || added) {
      field->ClearFakeValue();
      delete signatures->Delete(field);
      if (added) doc->RemoveAddedSignatureField(name.c_str());
      signatures->Update(nullptr);
    } else {
      field->ClearValue(0);
    }
    doc->SetModified(1, 1);
  }
  doc->AddDocumentModifyRecords(records);
  doc->UpdateAllViews(nullptr);
  doc->RefreshSignaturesNaviga();
}

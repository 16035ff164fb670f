/*
 * Removes a signature from its document, records the removal and announces it.
 * SG_ClearSignatureByUser obtains a reason and hands over to SG_ClearSignature, which does the
 * work for either origin. That routine first copies what it needs to know and builds the change
 * records, because the field may be deleted afterwards. Then come the removal, the refresh of the
 * views, the handover of the records, the upload if one is set up, and last the "signatureCleared"
 * event.
 */
#include "Signature/SG_Clear.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include "Signature/SG_ClearDialog.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_Verify.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_signature_value.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_interform.h"

namespace {

// A static inside a function is built on first use, so an asker can be set even while other static
// objects are still being initialised.
SG_ClearReasonAsker& Asker() {
  static SG_ClearReasonAsker asker;
  return asker;
}

// Keeps the reader marked as signing for the length of a scope and unmarks it on every way out.
// The destructor sets 0 rather than the earlier state, so an inner scope would end the mark of an
// outer one.
struct signing_flag {
  explicit signing_flag(CRF_Reader* r) : reader(r) {
    if (reader) reader->SetSigning(1);
  }
  ~signing_flag() {
    if (reader) reader->SetSigning(0);
  }
  CRF_Reader* reader;
};

// Null at any step gives null, so callers need to test only the document.
CRF_Document* DocumentOf(CSG_SignatureField* field) {
  CSG_Signatures* signatures = field ? field->GetSignatures() : nullptr;
  return signatures ? signatures->GetDocument() : nullptr;
}

// What clearing needs to know, gathered before anything changes.
struct clear_facts {
  // The full field name, which SG_ClearSignature replaces with the widget's name on a form reset.
  vx_wstring name;
  vx_wstring signer;
  vx_string signDate;
  vx_wstring reason;
  vx_wstring lockFields;
  vx_wstring reviewField;
  QString reviewFields;
  int review = 0;
  // Nonzero for a placeholder field, which is deleted as a whole instead of being emptied.
  int fake = 0;
  vx_string serial;
  vx_string signature;
};

// Collects the facts in a structure of its own, for use after the field is gone. `field` must not
// be null. Without a signature value the signer, date, reason, serial number and signature stay
// empty; without a CRF_Widget the review members keep their defaults.
clear_facts Gather(CSG_SignatureField* field) {
  clear_facts f;
  pdf_form_field* formField = field->GetFormField();
  f.name = formField ? formField->GetFullName() : vx_wstring();
  CSG_SignatureV* value = field->GetSignature();
  if (value) {
    f.signer = value->GetSignerName();
    f.signDate = value->GetSignedTime().ToSystemDateTimeString();
    value->GetReason(f.reason);
    f.serial = value->GetSerialNumber();
    f.signature = value->GetSignature();
  }
  f.lockFields = field->GetLockedFields();
  if (CRF_Widget* widget = dynamic_cast<CRF_Widget*>(field->GetDescWidget())) {
    f.reviewField = widget->GetDirectiveReviewField();
    f.reviewFields = widget->GetArbitraryReviewFields();
    f.review = widget->IsReview();
  }
  f.fake = field->IsFakeField();
  return f;
}

vx_wstring Text(pdf_dictionary* dict, const char* key) {
  return dict ? dict->GetUnicodeText(key) : vx_wstring();
}

}  // namespace

void SG_SetClearReasonAsker(SG_ClearReasonAsker asker) { Asker() = std::move(asker); }

int SG_AskClearReason(CSG_Module* module, QWidget* parent, vx_wstring& reason) {
  // An installed asker replaces the dialog entirely, and any answer other than 1 counts as a
  // cancel.
  if (Asker()) return Asker()(reason) == 1 ? 1 : 0;
  SG_SignClearDlg dialog(module, parent);
  // The Clear button ends the dialog with 1. On any other result `reason` is left as the caller
  // passed it.
  if (dialog.exec() != 1) return 0;
  reason = dialog.GetReason();
  return 1;
}

std::vector<CSG_SignatureField*> SG_ClearableSignatures(CSG_Module* module,
                                                        CSG_Signatures* signatures) {
  std::vector<CSG_SignatureField*> out;
  if (!signatures) return out;
  // Counting down puts the last signed field first: three signatures are visited as 2, 1, 0.
  for (int i = signatures->CountSignedSignatures() - 1; i >= 0; --i) {
    CSG_SignatureField* field = signatures->GetSignedSignatureField(i);
    // Who signed it is known only after a verification.
    CSG_SignatureV* value = field ? field->GetSignature() : nullptr;
    // Only values without a check result are verified, so earlier results are not computed again.
    // With no module nothing is verified, and the rights check works with what is already known.
    if (module && value && !value->GetLastCheckedResult()) SG_Verify(value, module, 0);
    if (field && CSG_SignatureField::CanClearSignature(field)) out.push_back(field);
  }
  return out;
}

// Must run while the field still holds its value, since the records are filled from it. `field`
// must not be null. The widget decides the form: a directive review records the reviewed field, an
// arbitrary review its entries, and anything else the signature field itself.
void SG_BuildClearRecords(CSG_SignatureField* field, const RF_ModifyParams& params,
                          const vx_string& now, CRF_ModifyRecords& records) {
  CRF_Document* doc = DocumentOf(field);
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  CSG_SignatureV* value = field->GetSignature();
  pdf_form_field* formField = field->GetFormField();
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(field->GetDescWidget());
  clear_facts f = Gather(field);
  // Called once per record, so each gets its own id; without a reader the id is empty.
  auto id = [reader]() { return reader ? reader->MR_GenerateUUID() : vx_wstring(); };
  // The value that goes is the old value of the record; what stood before
  // the signature is the new one, as the records of the document expect.
  auto add = [&](const vx_wstring& name, const vx_wstring& altName, int review,
                 const vx_wstring& gone, int goneNA, int goneVoid, int goneHW,
                 const vx_wstring& back, int backNA, int backVoid, int backHW) {
    records.AddModifyRecord(CRF_ModifyRecord::MakeSignatureModifyRecord(
        params, now, id(), 0, 0, 0, name, altName, review, gone, goneNA, goneVoid, goneHW, back,
        backNA, backVoid, backHW, f.name, f.signer, f.signDate, f.lockFields, vx_string(), f.serial,
        f.signature));
  };
  if (widget && widget->IsDirectiveReview()) {
    pdf_form_field* reviewed = widget->GetDirectiveReview();
    int na = reviewed ? reviewed->IsFieldNA() : 0;
    int isVoid = reviewed ? reviewed->IsFieldVoid() : 0;
    vx_wstring reviewVal, oldVal;
    if (value) {
      value->GetReviewVal(reviewVal);
      value->GetOldVal(oldVal);
    }
    // NA and void are the same on both sides, because the record describes a change of value only.
    // The HW flag of the restored side comes from the signature value. If the reviewed field is
    // not found, the record is still made, with empty names.
    add(reviewed ? reviewed->GetFullName() : vx_wstring(),
        reviewed ? reviewed->GetAlternateName() : vx_wstring(), 1, reviewVal, na, isVoid, 0, oldVal,
        na, isVoid, value ? value->GetOldHW() : 0);
  } else if (widget && widget->IsArbitraryReview()) {
    pdf_array* entries = widget->GetArbitraryReview();
    // A missing array gives no records, and elements that are not dictionaries are skipped: two
    // dictionaries and a number make two records.
    for (int i = 0; entries && i < entries->GetCount(); i++) {
      pdf_dictionary* entry = entries->GetDict(i);
      if (!entry) continue;
      add(Text(entry, "Name"), Text(entry, "AltName"), 1, Text(entry, "ReviewVal"), 0, 0, 0,
          Text(entry, "OldVal"), 0, 0, entry->GetBoolean("OldHW", FALSE) ? 1 : 0);
    }
  } else {
    int na = formField ? formField->IsFieldNA() : 0;
    int isVoid = formField ? formField->IsFieldVoid() : 0;
    int hw = formField ? formField->IsFieldValueHW() : 0;
    // For a plain signature the signer's name is the value that goes, and an empty text takes its
    // place.
    add(f.name, formField ? formField->GetAlternateName() : vx_wstring(), 0, f.signer, na, isVoid,
        hw, vx_wstring(), na, isVoid, hw);
  }
}

// The line feed at the end is part of the argument. Members review = 1 and name = "A" give
// {"name":"A","review":1} and a line feed.
QByteArray SG_ClearingJson(const QVariantMap& members) {
  // QJsonObject keeps its keys sorted: byte order for these ASCII keys.
  return QJsonDocument(QJsonObject::fromVariantMap(members)).toJson(QJsonDocument::Compact) + "\n";
}

// Query items already in the address are kept: one ending in ?id=7 with the serial number 0A ends
// in ?id=7&SerialNumber=0A.
QString SG_UploadAddress(const vx_wstring& address, const vx_string& serial) {
  QUrl url(RF_VXWS2QString(address.c_str()));
  QUrlQuery query(url);
  query.addQueryItem("SerialNumber", QString::fromLocal8Bit(serial.c_str()));
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

// Returns 0 only from the checks at the top, before anything has changed. After a 1 the caller
// must not use `field` again, as it may have been deleted.
int SG_ClearSignature(CSG_Module* module, CSG_SignatureField* field, const vx_wstring& reason,
                      SG_ClearOrigin origin) {
  CRF_Document* doc = DocumentOf(field);
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  CSG_Signatures* signatures = field ? field->GetSignatures() : nullptr;
  if (!doc || !reader || !signatures || !module) return 0;
  // The dialog ran its own event loop: the document may have changed and
  // the rights are asked again right before anything goes.
  if (!CSG_SignatureField::CanClearSignature(field)) {
    RF_Log(RF_LOG_READER, "Clearing refused: the current user may not clear this signature");
    return 0;
  }
  signing_flag flag(reader);
  clear_facts f = Gather(field);
  // The records are not affected by this name, because SG_BuildClearRecords gathers its own. It is
  // used for the lookup among the added fields and for the event.
  if (origin == SG_CLEAR_BY_RESET) {
    if (CRF_Widget* widget = dynamic_cast<CRF_Widget*>(field->GetDescWidget()))
      f.name = widget->GetName();
  }
  RF_ModifyParams params;
  RF_BuildModifyParams(reader, nullptr, params);
  params.m_wsReason = reason;
  vx_string now = RF_ModifyRecordDate();
  // A separate list that takes over the document's keep-all setting; it joins the document's own
  // records only after the removal.
  CRF_ModifyRecords records(doc->GetModifyRecords().IsKeepAll());
  SG_BuildClearRecords(field, params, now, records);

  const int added = doc->IsAddedSignatureField(f.name.c_str());
  // A placeholder is deleted whatever the origin. A newly added field is deleted when the user
  // clears it but only emptied by a form reset, and every other field is only emptied.
  if (f.fake || (origin == SG_CLEAR_BY_USER && added)) {
    field->ClearFakeValue();
    // Delete takes the field out of the collection and returns it, and it is freed here. From then
    // on only the copies in `f` and `records` may be used.
    CSG_SignatureField* gone = signatures->Delete(field);
    delete gone;
    if (added) doc->RemoveAddedSignatureField(f.name.c_str());
  } else {
    field->ClearValue(0);
  }
  field = nullptr;
  doc->SetModified(1, 1);
  doc->UpdateAllViews(nullptr);
  doc->RefreshSignaturesNaviga();
  // Only a placeholder that is no review leaves no records. This has to precede the upload, which
  // passes on the document's last record.
  if (f.review || !f.fake) doc->AddDocumentModifyRecords(records);

  vx_wstring address = doc->m_wsSURL;
  // Uploads only when automatic saving is on and the document has an address. The serial number
  // comes from `f`, as the signature value is gone by now.
  if (reader->m_bAutoSaveWhenSign && !address.IsEmpty())
    reader->SaveURL(RF_QString2VXWS(SG_UploadAddress(address, f.serial)), 1,
                    doc->GetModifyRecords().GetLastModifyRecord());

  QVariantMap json;
  json["user_id"] = RF_VXWS2QString(reader->MR_GetUserID().c_str());
  json["user_name"] = RF_VXWS2QString(reader->MR_GetUserName().c_str());
  json["name"] = RF_VXWS2QString(f.name.c_str());
  json["reason"] = RF_VXWS2QString(f.reason.c_str());
  json["review"] = f.review ? 1 : 0;
  json["signer"] = RF_VXWS2QString(f.signer.c_str());
  json["review_field"] = RF_VXWS2QString(f.reviewField.c_str());
  json["review_fields"] = f.reviewFields;
  json["sign_date"] = QString::fromUtf8(f.signDate.c_str());
  json["lock_fields"] = RF_VXWS2QString(f.lockFields.c_str());
  json["serial_number"] = QString::fromLatin1(f.serial.c_str());
  json["signature"] = QString::fromLatin1(f.signature.c_str());
  reader->ExecFireFunc("signatureCleared", QStringList()
                                               << QString::fromUtf8(SG_ClearingJson(json)));
  return 1;
}

// 0 stands for a cancelled dialog as well as for a refused clearing; nothing has been removed in
// either case.
int SG_ClearSignatureByUser(CSG_Module* module, CSG_SignatureField* field, QWidget* parent) {
  if (!module || !field) return 0;
  // The reason dialog holds the field.
  CRF_BusyHandler busy(field->GetSignatures() ? field->GetSignatures()->GetDocument() : nullptr);
  vx_wstring reason;
  if (!SG_AskClearReason(module, parent, reason)) return 0;
  return SG_ClearSignature(module, field, reason, SG_CLEAR_BY_USER);
}

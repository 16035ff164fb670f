// The page's field and file state methods: read-only, not applicable (N/A)
// and void marks with their reasons, form completion and signature locks.
#include <json/json.h>

#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/security/rf_signature_value.h"
#include "pdf/pdf_interform.h"

namespace {

QByteArray U8(const QString& text) { return text.toUtf8(); }

std::string Utf8(const vx_wstring& text) { return std::string(text.UTF8Encode().c_str()); }

const char* Flag(bool on) { return on ? "true" : "false"; }

CRF_InterForm* FormOf(CRF_Document* doc) { return doc ? RF_GetInterForm(doc, 1) : nullptr; }

}  // namespace

// ------------------------------------------------------------ field states

bool VexoReaderActiveX::IsFieldReadOnly(QString field) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "IsFieldReadOnly(%s)", U8(field).constData());
  CRF_InterForm* form = FormOf(CurrentDocument());
  return form && form->IsFieldReadOnly(RF_QString2VXWS(field)) != 0;
}

void VexoReaderActiveX::SetFieldReadOnly(QString field, bool read_only) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetFieldReadOnly(%s, %s)", U8(field).constData(), Flag(read_only));
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = FormOf(doc);
  if (!form || !form->CanFillForm()) return;
  const vx_wstring name = RF_QString2VXWS(field);
  const int before = form->IsFieldReadOnly(name);
  form->SetFieldReadOnly(name, read_only ? 1 : 0);
  // The flag is stored in the file: a change must reach the next save.
  if (form->IsFieldReadOnly(name) != before) doc->SetModified(1, 1);
}

bool VexoReaderActiveX::IsFieldNA(QString field) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "IsFieldNA(%s)", U8(field).constData());
  CRF_InterForm* form = FormOf(CurrentDocument());
  return form && form->IsFieldNA(RF_QString2VXWS(field)) != 0;
}

bool VexoReaderActiveX::IsFieldVoid(QString field) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "IsFieldVoid(%s)", U8(field).constData());
  CRF_InterForm* form = FormOf(CurrentDocument());
  return form && form->IsFieldVoid(RF_QString2VXWS(field)) != 0;
}

void VexoReaderActiveX::SetFieldNA(QString field, bool is_na, QString reason) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetFieldNA(%s, %s, %s)", U8(field).constData(), Flag(is_na),
         U8(reason).constData());
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = FormOf(doc);
  if (!form || !form->CanFillForm()) return;
  const vx_wstring name = RF_QString2VXWS(field);
  const int before = form->IsFieldNA(name);
  form->SetFieldNA(name, is_na ? 1 : 0, RF_QString2VXWS(reason));
  if (form->IsFieldNA(name) != before) doc->SetModified(1, 1);
}

void VexoReaderActiveX::SetFieldVoid(QString field, bool is_void, QString reason) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetFieldVoid(%s, %s, %s)", U8(field).constData(), Flag(is_void),
         U8(reason).constData());
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = FormOf(doc);
  if (!form || !form->CanFillForm()) return;
  const vx_wstring name = RF_QString2VXWS(field);
  const int before = form->IsFieldVoid(name);
  form->SetFieldVoid(name, is_void ? 1 : 0, RF_QString2VXWS(reason));
  if (form->IsFieldVoid(name) != before) doc->SetModified(1, 1);
}

bool VexoReaderActiveX::IsFormCompleted() {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "IsFormCompleted()");
  CRF_InterForm* form = FormOf(CurrentDocument());
  return form && form->IsFormCompleted() != 0;
}

bool VexoReaderActiveX::IsFieldLocked(QString field) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "IsFieldLocked(%s)", U8(field).constData());
  CRF_InterForm* form = FormOf(CurrentDocument());
  return form && form->IsFieldLocked(RF_QString2VXWS(field)) == 1;
}

QString VexoReaderActiveX::GetFieldLockInfo(QString field) {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetFieldLockInfo(%s)", U8(field).constData());
  CRF_Document* doc = CurrentDocument();
  if (field.isEmpty() || !doc) return QString();
  CSG_Module* module = dynamic_cast<CSG_Module*>(m_pReader->GetModuleByName("module_signature"));
  CSG_Signatures* signatures = module ? CSG_Signatures::GetSignatures(doc, module) : nullptr;
  if (!signatures) return QString();
  const vx_wstring name = RF_QString2VXWS(field);
  for (int i = 0; i < signatures->CountSignedSignatures(); i++) {
    CSG_SignatureField* sig = signatures->GetSignedSignatureField(i);
    if (!sig || !sig->IsFieldLocked(name)) continue;
    CSG_SignatureV* value = sig->GetSignature();
    if (!value || !value->GetDictionary()) return QString();
    pdf_form_field* formField = sig->GetFormField();
    Json::Value info(Json::objectValue);
    info["user_id"] = Utf8(value->GetUserID());
    info["user_name"] = Utf8(value->GetUserName());
    info["signer"] = Utf8(value->GetSignerName());
    info["sign_field"] = formField ? Utf8(formField->GetFullName()) : std::string();
    info["sign_date"] = std::string(value->GetSignedTime().ToSystemDateTimeString().c_str());
    info["lock_fields"] = Utf8(sig->GetLockedFields());
    info["serial_number"] = std::string(value->GetSerialNumber().c_str());
    return QString::fromStdString(Json::StyledWriter().write(info));
  }
  return QString();
}

// ------------------------------------------------------------ file states

bool VexoReaderActiveX::IsFileNA() {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "IsFileNA()");
  CRF_Document* doc = CurrentDocument();
  return doc && doc->IsFileNA();
}

bool VexoReaderActiveX::IsFileVoid() {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "IsFileVoid()");
  CRF_Document* doc = CurrentDocument();
  return doc && doc->IsFileVoid();
}

// The password and the placement never reach the log.
bool VexoReaderActiveX::SetFileNA(bool is_na, QString reason, QString cert_pass) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SetFileNA(%s, %s, ###)", Flag(is_na), U8(reason).constData());
  return SetFileState(false, is_na, reason, cert_pass, QString());
}

bool VexoReaderActiveX::SetFileVoid(bool is_void, QString reason, QString cert_pass) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SetFileVoid(%s, %s, ###)", Flag(is_void), U8(reason).constData());
  return SetFileState(true, is_void, reason, cert_pass, QString());
}

bool VexoReaderActiveX::SetFileNAEx(bool is_na, QString reason, QString cert_pass,
                                    QString sign_params) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SetFileNAEx(%s, %s, ###, ###)", Flag(is_na), U8(reason).constData());
  return SetFileState(false, is_na, reason, cert_pass, sign_params);
}

bool VexoReaderActiveX::SetFileVoidEx(bool is_void, QString reason, QString cert_pass,
                                      QString sign_params) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SetFileVoidEx(%s, %s, ###, ###)", Flag(is_void), U8(reason).constData());
  return SetFileState(true, is_void, reason, cert_pass, sign_params);
}

bool VexoReaderActiveX::SetFileState(bool is_void, bool on, const QString& reason,
                                     const QString& cert_pass, const QString& sign_params) {
  CRF_Document* doc = CurrentDocument();
  CRF_DocView* docView = doc ? doc->GetCurrentDocView() : nullptr;
  CRF_PageView* pageView = docView ? docView->GetCurrentPageView() : nullptr;
  CSG_Module* module = dynamic_cast<CSG_Module*>(m_pReader->GetModuleByName("module_signature"));
  if (!pageView || !module) return false;
  const vx_wstring why = RF_QString2VXWS(reason);
  const vx_string password = RF_QString2VXBS(cert_pass);
  int result = is_void ? module->AddFileVoidSignature(pageView, on, why, password, sign_params)
                       : module->AddFileNASignature(pageView, on, why, password, sign_params);
  return result != 0;
}

// The page's field and file state methods: read-only, not applicable (N/A)
// and void marks with their reasons, form completion and signature locks.
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"

namespace {

QByteArray U8(const QString& text) { return text.toUtf8(); }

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

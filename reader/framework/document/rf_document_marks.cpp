// What the form's checks and the signing commands note on a document:
// queried fields with their tip messages, signature fields added while it
// is open, and signature values as text.
#include "framework/base/rf_convert.h"
#include "framework/base/rf_utility.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

namespace {

// A null name becomes the empty key. The adders refuse that key, so a lookup or removal with a
// null or empty name finds nothing.
QString Key(const wchar_t* name) { return name ? RF_VXWS2QString(name) : QString(); }

}  // namespace

void CRF_Document::AddQueryField(const wchar_t* fullName, int highlight) {
  QString key = Key(fullName);
  if (key.isEmpty()) return;
  // The subscript inserts 0 for a new field, so one queried without highlight is still recorded. A
  // mark is only ever raised here: calls with highlight 1 and then 0 leave it at 1.
  int& mark = m_QueryFields[key];
  if (highlight) mark = 1;
}

int CRF_Document::IsFieldQueried(const wchar_t* fullName) const {
  return m_QueryFields.contains(Key(fullName)) ? 1 : 0;
}

// Returns 0 both for a field never queried and for one queried without highlight; IsFieldQueried
// tells the two apart.
int CRF_Document::IsFieldQueriedHighlight(const wchar_t* fullName) const {
  return m_QueryFields.value(Key(fullName), 0);
}

void CRF_Document::ClearQueryFields() { m_QueryFields.clear(); }

void CRF_Document::AddTipMessage(const QString& key, const QString& text) {
  if (key.isEmpty()) return;
  QStringList& tips = m_TipMessages[key];
  if (!tips.contains(text)) tips.append(text);
}

// Replaces what AddTipMessage gathered under the key, and takes the list as given, repeats
// included.
void CRF_Document::SetTipMessageList(const QString& key, const QStringList& tips) {
  if (!key.isEmpty()) m_TipMessages[key] = tips;
}

QStringList CRF_Document::GetTipMessageList(const QString& key) const {
  // Switching queries off hides the tips without dropping them, so they show again once it is back
  // on. With no reader set, the stored tips are returned.
  if (m_pReader && !m_pReader->IsQueryOn()) return QStringList();
  return m_TipMessages.value(key);
}

void CRF_Document::ClearTipMessages() { m_TipMessages.clear(); }

void CRF_Document::AddAddedSignatureFields(const QStringList& names) {
  for (const QString& name : names) AddAddedSignatureField(RF_QString2VXWS(name).c_str());
}

void CRF_Document::AddAddedSignatureField(const wchar_t* fullName) {
  QString key = Key(fullName);
  if (!key.isEmpty() && !m_AddedSignatureFields.contains(key)) m_AddedSignatureFields.append(key);
}

int CRF_Document::IsAddedSignatureField(const wchar_t* fullName) const {
  QString key = Key(fullName);
  return !key.isEmpty() && m_AddedSignatureFields.contains(key) ? 1 : 0;
}

void CRF_Document::RemoveAddedSignatureField(const wchar_t* fullName) {
  m_AddedSignatureFields.removeAll(Key(fullName));
}

vx_string CRF_Document::GetSignature(uint32_t objnum) const {
  // Object number 0, a missing object and one that is not a dictionary all end in an empty string.
  pdf_object* obj = m_pPDFDoc && objnum ? m_pPDFDoc->GetIndirectObject(objnum, nullptr) : nullptr;
  pdf_dictionary* value = obj && obj->GetType() == PDFOBJ_DICTIONARY ? obj->GetDict() : nullptr;
  if (!value) return vx_string();
  return CRF_Utility::StringToHex(value->GetString("Contents"));
}

/*
 * Keeps a list of documents in the order they were added, each at most once, and looks them up by
 * index, with null for an index out of range.
 */
#include "framework/document/rf_plain_host.h"

#include "framework/base/rf_file.h"
#include "vx/vx_system.h"

// Each document has to be removed before the host goes.
CRF_PlainDocumentHost::~CRF_PlainDocumentHost() { VX_ASSERT(m_Documents.GetSize() == 0); }

CRF_Document* CRF_PlainDocumentHost::GetDocument(int index) const {
  if (index < 0 || index >= m_Documents.GetSize()) return nullptr;
  return m_Documents[index];
}

vx_wstring CRF_PlainDocumentHost::MR_GenerateUUID() { return RF_GenerateUUID(); }

void CRF_PlainDocumentHost::AddDocument(CRF_Document* document) {
  if (document && m_Documents.Find(document) < 0) m_Documents.Add(document);
}

void CRF_PlainDocumentHost::RemoveDocument(CRF_Document* document) {
  int index = m_Documents.Find(document);
  if (index >= 0) m_Documents.RemoveAt(index);
}

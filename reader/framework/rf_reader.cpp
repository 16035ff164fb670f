/*
 * Keeps a reader's list of documents and passes application events on to registered handlers. Both
 * lists hold plain pointers that are not freed here, and both must be empty when the reader is
 * destroyed, so owners remove and unregister first.
 */
#include "framework/rf_reader.h"

#include "vx/vx_system.h"

CRF_Reader::CRF_Reader() : m_pMainWidget(nullptr) {}

CRF_Reader::~CRF_Reader() {
  VX_ASSERT(m_DocumentArray.GetSize() == 0);
  VX_ASSERT(m_AppEventHandlerArray.GetSize() == 0);
}

// Null and a document already listed are ignored, so one RemoveDocument call is enough.
void CRF_Reader::AddDocument(CRF_Document* document) {
  if (document && m_DocumentArray.Find(document) < 0) m_DocumentArray.Add(document);
}

void CRF_Reader::RemoveDocument(CRF_Document* document) {
  int index = m_DocumentArray.Find(document);
  if (index >= 0) m_DocumentArray.RemoveAt(index);
}

CRF_Document* CRF_Reader::GetDocument(int index) const {
  if (index < 0 || index >= m_DocumentArray.GetSize()) return nullptr;
  return m_DocumentArray[index];
}

// Returns 1 on success. Duplicates are not filtered: a handler registered twice is called twice
// and must be unregistered twice.
int CRF_Reader::RegisterAppEventHandler(IRF_AppEventHandler* handler) {
  if (!handler) return 0;
  return m_AppEventHandlerArray.Add(handler) ? 1 : 0;
}

void CRF_Reader::UnregisterAppEventHandler(IRF_AppEventHandler* handler) {
  if (!handler) return;
  int index = m_AppEventHandlerArray.Find(handler);
  if (index >= 0) m_AppEventHandlerArray.RemoveAt(index);
}

void CRF_Reader::OnActivateApp(int active) {
  int count = m_AppEventHandlerArray.GetSize();
  for (int i = 0; i < count; ++i) {
    IRF_AppEventHandler* handler = m_AppEventHandlerArray[i];
    if (handler) handler->OnActivateApp(active);
  }
}

void CRF_Reader::OnSettingChanged(CRF_Setting* setting) {
  int count = m_AppEventHandlerArray.GetSize();
  for (int i = 0; i < count; ++i) {
    IRF_AppEventHandler* handler = m_AppEventHandlerArray[i];
    if (handler) handler->OnSettingChanged(setting);
  }
}

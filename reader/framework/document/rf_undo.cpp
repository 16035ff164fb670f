/*
 * Keeps a document's undo and redo lists, and tells observers when an observed object is
 * destroyed. A new item goes on the undo list and empties the redo list; Undo and Redo move the
 * last item from one list to the other. The lists own their items and release them when they are
 * dropped. The host hears of each step twice, before and after.
 */
#include "framework/document/rf_docmodel.h"
#include "vx/vx_lock.h"

namespace {

void ReleaseAll(vx_array_tmpl<IRF_UndoItem*>& items) {
  for (int i = 0; i < items.GetSize(); i++) items[i]->Release();
  items.RemoveAll();
}

}  // namespace

CRF_Observable::~CRF_Observable() { NotifyObservers(); }

void CRF_Observable::AddObserver(IRF_ObjectObserver* observer) {
  if (observer && m_Observers.Find(observer) < 0) m_Observers.Add(observer);
}

void CRF_Observable::RemoveObserver(IRF_ObjectObserver* observer) {
  int index = m_Observers.Find(observer);
  if (index >= 0) m_Observers.RemoveAt(index);
}

void CRF_Observable::NotifyObservers() {
  // Each observer is told once, even when it unregisters others meanwhile.
  while (m_Observers.GetSize() > 0) {
    IRF_ObjectObserver* observer = m_Observers[0];
    // Taken off the list before the call, so the observer may unregister itself or others, and
    // index 0 is then whatever is left.
    m_Observers.RemoveAt(0);
    observer->OnObjectDestroyed(this);
  }
}

CRF_Undo::CRF_Undo(IRF_DocumentHost* reader) : m_pUndoReader(reader) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive, because Undo and Redo call the host with the lock held, and a handler may come back
  // on the same thread through RemoveUndoItem.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_UndoMutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

CRF_Undo::~CRF_Undo() {
  ClearUndo();
  pthread_mutex_destroy(&m_UndoMutex);
}

void CRF_Undo::AddUndoItem(IRF_UndoItem* item) {
  if (!item) return;
  CRF_Document* doc = static_cast<CRF_Document*>(this);
  // OnUndoStep's second argument is 0 for add, 1 for undo and 2 for redo; the third is 0 before
  // and 1 after. Here both calls are made outside the lock.
  if (m_pUndoReader) m_pUndoReader->OnUndoStep(doc, 0, 0);
  {
    vx_lock_guard<pthread_mutex_t> lock(&m_UndoMutex);
    m_UndoList.Add(item);
    ReleaseAll(m_RedoList);
  }
  if (m_pUndoReader) m_pUndoReader->OnUndoStep(doc, 0, 1);
}

int CRF_Undo::CanUndo() const { return m_UndoList.GetSize() > 0; }

int CRF_Undo::CanRedo() const { return m_RedoList.GetSize() > 0; }

int CRF_Undo::Undo() {
  CRF_Document* doc = static_cast<CRF_Document*>(this);
  vx_lock_guard<pthread_mutex_t> lock(&m_UndoMutex);
  int count = m_UndoList.GetSize();
  if (count == 0) return 0;
  IRF_UndoItem* top = m_UndoList[count - 1];
  // Handlers end the editing first; steps that die with it leave the
  // list. When the top went so, the step was the dropped editing itself.
  if (m_pUndoReader) m_pUndoReader->OnUndoStep(doc, 1, 0);
  count = m_UndoList.GetSize();
  if (count == 0 || m_UndoList[count - 1] != top) {
    if (m_pUndoReader) m_pUndoReader->OnUndoStep(doc, 1, 1);
    return 1;
  }
  m_UndoList.RemoveAt(count - 1);
  top->Undo();
  m_RedoList.Add(top);
  if (m_pUndoReader) m_pUndoReader->OnUndoStep(doc, 1, 1);
  return 1;
}

int CRF_Undo::Redo() {
  CRF_Document* doc = static_cast<CRF_Document*>(this);
  vx_lock_guard<pthread_mutex_t> lock(&m_UndoMutex);
  if (m_RedoList.GetSize() == 0) return 0;
  if (m_pUndoReader) m_pUndoReader->OnUndoStep(doc, 2, 0);
  // Counted again, since the handler may have emptied the list, for instance by adding a new item.
  int count = m_RedoList.GetSize();
  if (count == 0) {
    if (m_pUndoReader) m_pUndoReader->OnUndoStep(doc, 2, 1);
    return 1;
  }
  IRF_UndoItem* item = m_RedoList[count - 1];
  m_RedoList.RemoveAt(count - 1);
  item->Redo();
  m_UndoList.Add(item);
  if (m_pUndoReader) m_pUndoReader->OnUndoStep(doc, 2, 1);
  return 1;
}

// Returns 1 when the item was found and released, so the caller must not use it after that unless
// it holds its own reference; 0 leaves it untouched.
int CRF_Undo::RemoveUndoItem(IRF_UndoItem* item) {
  vx_lock_guard<pthread_mutex_t> lock(&m_UndoMutex);
  for (vx_array_tmpl<IRF_UndoItem*>* list : {&m_UndoList, &m_RedoList}) {
    for (int i = 0; i < list->GetSize(); i++) {
      if ((*list)[i] != item) continue;
      list->RemoveAt(i);
      item->Release();
      return 1;
    }
  }
  return 0;
}

void CRF_Undo::ClearUndo() {
  vx_lock_guard<pthread_mutex_t> lock(&m_UndoMutex);
  ReleaseAll(m_UndoList);
  ReleaseAll(m_RedoList);
}

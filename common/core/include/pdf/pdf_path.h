// A path shared between page objects and clip paths: a handle to a
// reference-counted vx_path, copied before a change when shared.
#ifndef PDF_PATH_H
#define PDF_PATH_H

#include "vx/vx_path.h"

// The shared record: the path and its count of handles.
class pdf_path_data : public vx_path {
 public:
  pdf_path_data() : m_RefCount(1) {}
  explicit pdf_path_data(const vx_path& src) : vx_path(src), m_RefCount(1) {}
  int m_RefCount;
};

class pdf_path {
 public:
  pdf_path() : m_pObject(nullptr) {}
  // Shares the other handle's path.
  pdf_path(const pdf_path& other) : m_pObject(other.m_pObject) {
    if (m_pObject) m_pObject->m_RefCount++;
  }
  pdf_path& operator=(const pdf_path& other) {
    if (other.m_pObject) other.m_pObject->m_RefCount++;
    SetNull();
    m_pObject = other.m_pObject;
    return *this;
  }
  ~pdf_path() { SetNull(); }

  bool IsNull() const { return m_pObject == nullptr; }
  const vx_path* GetObject() const { return m_pObject; }
  const vx_path* operator->() const { return m_pObject; }
  int GetRefCount() const { return m_pObject ? m_pObject->m_RefCount : 0; }
  // Drops this handle's share; the path goes with its last handle.
  void SetNull() {
    if (m_pObject && --m_pObject->m_RefCount <= 0) delete m_pObject;
    m_pObject = nullptr;
  }

  pdf_path_data* m_pObject;
};

// The path of the handle, private to it and so safe to change: a null handle
// gets a new empty path; a shared one is replaced by its own copy.
vx_path* GetWritablePath(pdf_path& path);

#endif  // PDF_PATH_H

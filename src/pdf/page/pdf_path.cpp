// Copy-on-write access to shared paths.
#include "pdf/pdf_path.h"

vx_path* GetWritablePath(pdf_path& path) {
  if (!path.m_pObject) {
    path.m_pObject = new pdf_path_data;
    return path.m_pObject;
  }
  if (path.m_pObject->m_RefCount < 2) return path.m_pObject;
  path.m_pObject->m_RefCount--;
  path.m_pObject = new pdf_path_data(*path.m_pObject);
  return path.m_pObject;
}

// The document area's view mode and bringing a document's frame forward.
#include <QMdiArea>

#include "VexoMdiArea.h"
#include "VexoReader.h"

void VexoReader::SetSDI(bool sdi) {
  if ((m_bSDI != 0) == sdi) return;
  m_bSDI = sdi ? 1 : 0;
  RF_SetMdiViewMode(m_pMdiArea, sdi);
}

bool VexoReader::ActivateDocView(const QString& file_name) {
  VexoMdiSubWindow* sub = findMdiSubWindowByTitle(file_name);
  if (!sub) return false;
  m_pMdiArea->setActiveSubWindow(sub);
  return true;
}

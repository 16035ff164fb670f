// The document area's view mode and bringing a document's frame forward.
#include <QMdiArea>
#include <QTabWidget>

#include "VexoReader.h"

void VexoReader::SetSDI(bool sdi) {
  if ((m_bSDI != 0) == sdi) return;
  m_bSDI = sdi ? 1 : 0;
  if (sdi) {
    m_pMdiArea->setViewMode(QMdiArea::SubWindowView);
    return;
  }
  m_pMdiArea->setViewMode(QMdiArea::TabbedView);
  m_pMdiArea->setObjectName(QStringLiteral("MDIBUTTON"));
  m_pMdiArea->setTabShape(QTabWidget::Rounded);
  m_pMdiArea->setDocumentMode(true);
  m_pMdiArea->setTabsClosable(true);
  m_pMdiArea->setTabsMovable(true);
}

bool VexoReader::ActivateDocView(const QString& file_name) {
  VexoMdiSubWindow* sub = findMdiSubWindowByTitle(file_name);
  if (!sub) return false;
  m_pMdiArea->setActiveSubWindow(sub);
  return true;
}

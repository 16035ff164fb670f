#include "VexoMdiArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QTabWidget>

void RF_SetMdiViewMode(QMdiArea* area, bool subWindows) {
  if (subWindows) {
    area->setViewMode(QMdiArea::SubWindowView);
    return;
  }
  area->setViewMode(QMdiArea::TabbedView);
  area->setObjectName(QStringLiteral("MDIBUTTON"));
  area->setTabShape(QTabWidget::Rounded);
  area->setDocumentMode(true);
  area->setTabsClosable(true);
  area->setTabsMovable(true);
}

QLabel* RF_AddMdiBackground(QMdiArea* area) {
  QHBoxLayout* layout = new QHBoxLayout(area->viewport());
  QLabel* background = new QLabel(area->viewport());
  background->setAlignment(Qt::AlignCenter);
  background->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  layout->addWidget(background);
  return background;
}

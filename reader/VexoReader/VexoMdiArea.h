// The document area of the reader and designer windows: its view modes and
// the label that fills it while no document is open.
#ifndef VEXO_MDI_AREA_H
#define VEXO_MDI_AREA_H

class QLabel;
class QMdiArea;

// Sub-windows, or closable and movable tabs in document mode.
void RF_SetMdiViewMode(QMdiArea* area, bool subWindows);
// A centred label filling the area's viewport behind its sub-windows.
QLabel* RF_AddMdiBackground(QMdiArea* area);

#endif  // VEXO_MDI_AREA_H

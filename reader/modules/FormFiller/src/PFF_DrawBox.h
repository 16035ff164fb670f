// Where a widget lies on the device the page is drawn into, and the two
// drawings made in that box: the fill highlight and the overflow plus.
// The device may hold a tile of the page rather than the whole view, so
// the box comes from the drawing matrix, never from view coordinates.
#ifndef PFF_DRAWBOX_H
#define PFF_DRAWBOX_H

#include "vx/vx_coordinates.h"

class CRF_Annot;
class CRF_PageView;
class CRF_Reader;
class CRF_Widget;
class vx_render_device;

// The widget's rectangle through the matrix, in whole device pixels.
vx_rect PFF_DeviceBox(CRF_Annot* annot, const vx_matrix* matrix);
// The offset from view pixels to device pixels for this widget.
vx_point PFF_ViewToDevice(CRF_PageView* view, CRF_Annot* annot, const vx_matrix* matrix);
// The reader's fill highlight multiplied over the box, and the required
// outline when the reader asks for it.
void PFF_DrawFillHighlight(CRF_Reader* reader, CRF_Widget* widget, vx_render_device* device,
                           const vx_matrix* matrix, const vx_rect& box);
// The 16-pixel plus at the box's lower right corner of a text field whose
// text runs past its box.
void PFF_DrawOverflowMark(CRF_PageView* view, CRF_Widget* widget, vx_render_device* device,
                          const vx_rect& box);

#endif  // PFF_DRAWBOX_H

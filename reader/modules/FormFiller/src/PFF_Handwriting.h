// Handwriting pictures as field values: the JPEG data URL a handwriting
// field stores, the date stamp written onto a signature, and the dialog
// that takes the writing (installed by the capture layer; tests install
// their own).
#ifndef PFF_HANDWRITING_H
#define PFF_HANDWRITING_H

#include <QString>

#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CRF_Reader;
class QWidget;
class vx_dib;

// "data:image/jpeg;base64," and the Base64 of the picture as JPEG; empty
// for a bitmap without pixels.
vx_string RF_DIBToImageJpegBase64(vx_dib* dib);
// Writes the text in Helvetica (black), 10.5 points high at the bitmap's
// vertical resolution (dots per inch), centred at the bottom edge: the
// descenders end on the last row. The horizontal resolution is unused.
void RF_AddSignDateForHandwriting(vx_dib* dib, float xdpi, float ydpi, const vx_string& text);

// The handwriting dialog: the written picture (a new bitmap the caller
// owns, flattened onto white when `flatten` is set) or null; `cleared` set
// when the user removed the current picture and accepted; the picture's
// horizontal and vertical resolution in dots per inch (it covers the field
// at that resolution).
typedef vx_dib* (*RF_HandwritingDialogFunc)(CRF_Reader* reader, QWidget* parent,
                                            const pdf_rect& rect, float fontSize, int multiLine,
                                            int flatten, vx_dib* current, int& cleared, float& xdpi,
                                            float& ydpi);
// Installs the dialog (null: none). Without one no handwriting is taken.
void RF_SetHandwritingDialog(RF_HandwritingDialogFunc dialog);
vx_dib* RF_AquireHandwrittingDialog(CRF_Reader* reader, QWidget* parent, const pdf_rect& rect,
                                    float fontSize, int multiLine, int flatten, vx_dib* current,
                                    int& cleared, float& xdpi, float& ydpi);

#endif  // PFF_HANDWRITING_H

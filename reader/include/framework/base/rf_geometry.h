// Page geometry helpers: the zoom ladders and their stepping, XFA
// rectangles, mapping between default user space and page space, and the
// matrices that turn an appearance by a page rotation.
#ifndef RF_GEOMETRY_H
#define RF_GEOMETRY_H

#include "vx/vx_coordinates.h"

// Ascending zoom factors of the page view and of the thumbnail view.
extern const double g_dbScales[19];
extern const double g_dbThumbScales[9];

// The next step of the ladder below (`smaller` != 0) or above the current
// zoom; past either end the end value itself.
double RF_GetPredefinedPageScale(double current, int smaller);
double RF_GetPredefinedThumbScale(double current, int smaller);

void RF_XFARectF2VXRect(const xfa_rectangle_tmpl<float>& rect, vx_rect& out);
void RF_XFARectF2PDFRect(const xfa_rectangle_tmpl<float>& rect, pdf_rect& out);

pdf_rect RF_doc_rect_default_to_page(const vx_matrix& matrix, const pdf_rect& rect);
// With the inverse matrix; a matrix without inverse maps by the identity.
pdf_rect RF_doc_rect_page_to_default(const vx_matrix& matrix, const pdf_rect& rect);

// The rectangle and the form matrix of an appearance of `rect` on a page
// turned by `rotation` degrees (quarter turns; the rest ignored).
pdf_rect RF_GetTranformRect(int rotation, const pdf_rect& rect);
vx_matrix RF_GetTransformMatrix(int rotation, const pdf_rect& rect);

#endif  // RF_GEOMETRY_H

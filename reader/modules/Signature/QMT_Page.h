// Page geometry for signatures placed by the page's coordinates: the
// displayed page (crop box within the media box, turned by Rotate) against
// the page's default user space.
#ifndef QMT_PAGE_H
#define QMT_PAGE_H

#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CRF_Document;
class pdf_dictionary;
class pdf_document;
class pdf_object;
struct RF_SignatureStyle;

// The value of `key` in the page or the nearest ancestor that has it; the
// walk stops at a missing or self-referring parent and after 1000
// dictionaries. Null when not found.
pdf_object* QMT_GetPageAttr(pdf_dictionary* page, const vx_stringc& key);

// Maps the page's default user space to the displayed page, its
// bottom-left corner at the origin; identity without a document or page.
vx_matrix QMT_GetPageMatrix(pdf_document* doc, pdf_dictionary* page);

// The displayed height: the crop box height, or its width when the page
// is turned by a quarter or three quarters.
float QMT_GetPageHeight(pdf_document* doc, pdf_dictionary* page);

// `r` through the inverse of `m`: the bounding rectangle of its corners.
pdf_rect QMT_doc_rect_page_to_default(const vx_matrix& m, const pdf_rect& r);

// The size the appearance of `style` takes when fitted into a box of
// `rect`'s size (only width and height matter); all zero when not visible.
pdf_rect QMT_EstimateSignatureRect(CRF_Document* doc, RF_SignatureStyle& style,
                                   const pdf_rect& rect, bool visible);

#endif  // QMT_PAGE_H

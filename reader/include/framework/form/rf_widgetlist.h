// Every form widget of a document in reading order: page by page, then in
// rows by vertical centre and in columns by horizontal centre, each with a
// tolerance of 10 points. Exports and field lists walk fields in this order.
#ifndef RF_WIDGETLIST_H
#define RF_WIDGETLIST_H

#include "vx/vx_array.h"

class pdf_document;
class pdf_form_control;
class pdf_interactive_form;

struct RF_PDFFormWidget {
  // Null when the widget belongs to no field of the form.
  pdf_form_control* control;
  // Zero-based page index.
  int page;
  // The rectangle on the page as displayed (its rotation applied), in
  // points from the top-left corner, y downward; top < bottom.
  int left;
  int top;
  int right;
  int bottom;
  // Position in the sorted listing.
  int index;
};

// Appends every widget annotation of the document's pages, sorted.
void RF_GetPDFFormWidgetArray(pdf_document* doc, pdf_interactive_form* form,
                              vx_array_tmpl<RF_PDFFormWidget>& widgets);

// The reading-order comparison: negative when a comes first, positive when
// b does, 0 for one place (same page, centres within 10 points).
int RF_CompareFormWidgets(const RF_PDFFormWidget& a, const RF_PDFFormWidget& b);

#endif  // RF_WIDGETLIST_H

// Form widgets in reading order.
#include "framework/form/rf_widgetlist.h"

#include <math.h>

#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"

namespace {

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Round(float value) { return static_cast<int>(lroundf(value)); }

// Merge sort: the comparison has a tolerance, so it is no strict ordering
// (a ~ b and b ~ c do not give a ~ c), which std::sort may answer by
// reading past the ends of the array. Merging only ever compares the two
// heads and stays in bounds whatever the comparison says.
void MergeSort(std::vector<RF_PDFFormWidget>& items, std::vector<RF_PDFFormWidget>& scratch,
               size_t begin, size_t end) {
  // Ranges of none or one are already sorted, which also covers a document without widgets.
  if (end - begin < 2) return;
  size_t middle = begin + (end - begin) / 2;
  MergeSort(items, scratch, begin, middle);
  MergeSort(items, scratch, middle, end);
  size_t left = begin;
  size_t right = middle;
  size_t out = begin;
  while (left < middle && right < end) {
    // The right head goes first only when strictly smaller, so ties keep the order in which the
    // widgets were found.
    if (RF_CompareFormWidgets(items[right], items[left]) < 0)
      scratch[out++] = items[right++];
    else
      scratch[out++] = items[left++];
  }
  while (left < middle) scratch[out++] = items[left++];
  while (right < end) scratch[out++] = items[right++];
  // Copied back because the caller's merge reads its two halves from `items`, not from `scratch`.
  for (size_t i = begin; i < end; i++) items[i] = scratch[i];
}

}  // namespace

// Orders by page, then by row, then from left to right, using centres. Vertical centres 100 and
// 110 count as one row and the horizontal ones decide; 100 and 111 are separate rows.
int RF_CompareFormWidgets(const RF_PDFFormWidget& a, const RF_PDFFormWidget& b) {
  if (a.page != b.page) return a.page < b.page ? -1 : 1;
  int ca = (a.top + a.bottom) / 2;
  int cb = (b.top + b.bottom) / 2;
  if (ca > cb + 10) return 1;
  if (ca + 10 < cb) return -1;
  int xa = (a.left + a.right) / 2;
  int xb = (b.left + b.right) / 2;
  if (xa > xb + 10) return 1;
  if (xa + 10 < xb) return -1;
  return 0;
}

void RF_GetPDFFormWidgetArray(pdf_document* doc, pdf_interactive_form* form,
                              vx_array_tmpl<RF_PDFFormWidget>& widgets) {
  if (!doc) return;
  std::vector<RF_PDFFormWidget> found;
  int pages = doc->GetPageCount();
  for (int i = 0; i < pages; i++) {
    pdf_dictionary* pageDict = doc->GetPage(i);
    if (!pageDict) continue;
    pdf_array* annots = pageDict->GetArray("Annots");
    if (!annots) continue;
    pdf_page page;
    page.Load(doc, pageDict, FALSE);
    vx_matrix matrix;
    // The matrix maps the page at about one pixel per point with y growing downward, so the
    // tolerance of 10 in the comparison is roughly 10 points.
    page.GetDisplayMatrix(matrix, 0, 0, static_cast<int>(page.GetPageWidth()),
                          static_cast<int>(page.GetPageHeight()), 0);
    for (int k = 0; k < annots->GetCount(); k++) {
      pdf_dictionary* annot = annots->GetDict(k);
      if (!annot || annot->GetString("Subtype") != "Widget") continue;
      pdf_rect rect = annot->GetRect("Rect");
      rect.Normalize();
      rect.Transform(matrix);
      RF_PDFFormWidget entry;
      entry.control = form ? form->GetControlByDict(annot) : nullptr;
      entry.page = i;
      entry.left = Round(rect.left);
      entry.right = Round(rect.right);
      // With y pointing down, the rectangle's lower value, held in `bottom`, is the upper edge on
      // screen, so the two change places.
      entry.top = Round(rect.bottom);
      entry.bottom = Round(rect.top);
      // A placeholder, as the position is known only after the pages are all collected and sorted.
      entry.index = -1;
      found.push_back(entry);
    }
  }
  std::vector<RF_PDFFormWidget> scratch(found.size());
  MergeSort(found, scratch, 0, found.size());
  for (size_t i = 0; i < found.size(); i++) {
    // Counts from 0 across the whole document, not per page.
    found[i].index = static_cast<int>(i);
    widgets.Add(found[i]);
  }
}

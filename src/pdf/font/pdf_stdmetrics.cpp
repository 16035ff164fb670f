// Widths of the 14 standard fonts, for fonts that neither give Widths nor
// have a face to measure. The table is generated from the AFM files of the
// metric-compatible fonts the system ships.
#include <string.h>

#include "pdf_font_internal.h"

namespace {

#include "pdf_stdmetrics.inc"

}  // namespace

int PDF_GetStandardCharWidth(int index, const char* glyph_name) {
  if (index < 0 || index >= 14 || !glyph_name) return -1;
  size_t lo = 0, hi = sizeof(kStdGlyphNames) / sizeof(kStdGlyphNames[0]);
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int cmp = strcmp(kStdGlyphNames[mid], glyph_name);
    if (cmp == 0) return kStdWidths[index][mid] == 0xFFFF ? -1 : kStdWidths[index][mid];
    if (cmp < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return -1;
}

// The work object that lays out one section of variable text: line
// breaking, line and word positions, and comb cells.
#ifndef PDF_VT_TYPESET_H
#define PDF_VT_TYPESET_H

#include "pdf/pdf_vt.h"

class pdf_vt_typeset {
 public:
  explicit pdf_vt_typeset(pdf_vt_typeset_section* section);

  // A normal section: breaks it into lines and positions them.
  pdf_rect Typeset();
  // A comb section: one character per cell on one line.
  pdf_rect CharArray();
  // Breaks the section into lines. With typeset 0 it only measures, at
  // fontSize, and records no lines.
  void SplitLines(int typeset, float fontSize);
  void OutputLines();
  // Width (right) and height (bottom) at a font size.
  pdf_rect GetEditSize(float fontSize);

 private:
  // Left, right, bottom (the height), top (0), in layout space.
  pdf_rect m_rcResult;
  pdf_vt* m_pVT;
  pdf_vt_typeset_section* m_pSection;
};

#endif  // PDF_VT_TYPESET_H

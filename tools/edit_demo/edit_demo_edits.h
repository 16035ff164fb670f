// The two edits edit_demo writes, shared with the tests that draw them and
// compare with outside tools' rendering of the written page.
#ifndef EDIT_DEMO_EDITS_H
#define EDIT_DEMO_EDITS_H

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"

// A multi-line edit holding "Hello (World)" and a Chinese line. Charset 0,
// as a field with a Latin default font: characters Helvetica cannot show go
// down the fallback chain to the Chinese default face.
inline IVXE_Edit* MakeDemoLines(CVXE_FontMap* map) {
  IVXE_Edit* edit = IVXE_Edit::NewEdit();
  edit->SetFontMap(map);
  edit->SetPlateRect(pdf_rect(20, 280, 100, 180), 0);
  edit->SetFontSize(14, 0);
  edit->SetMultiLine(1, 0);
  edit->Initialize();
  edit->SetText(L"Hello (World)\r\n\x4E2D\x6587\x5B57\x5E93", 0);
  return edit;
}

// A comb of five cells.
inline IVXE_Edit* MakeDemoComb(CVXE_FontMap* map) {
  IVXE_Edit* edit = IVXE_Edit::NewEdit();
  edit->SetFontMap(map);
  edit->SetPlateRect(pdf_rect(20, 120, 40, 60), 0);
  edit->SetFontSize(14, 0);
  edit->SetCharArray(5, 0);
  edit->Initialize();
  edit->SetText(L"12345", 0);
  return edit;
}

#endif  // EDIT_DEMO_EDITS_H

// The reader's text model of a page: its characters in reading order with
// their places, the runs of a character range, and the character, word or
// caret at a point. Pages make theirs on first use (CRF_Page::GetTextPage);
// the selection and markup tools read it.
#ifndef RF_TEXTPAGE_H
#define RF_TEXTPAGE_H

#include "pdf/pdf_textpage.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class pdf_form;
class pdf_page;
class pdf_pageobject_text;

// One run of characters as four corners in page space, in the order
// lower-left, lower-right, upper-right, upper-left of the text's own
// direction.
struct tag_RectPointInfo {
  vx_gpoint m_LeftBottom;
  vx_gpoint m_RightBottom;
  vx_gpoint m_RightTop;
  vx_gpoint m_LeftTop;
};

// A caret of the text page: the zero-width line at a character's leading
// (bBefore 1) or trailing edge, with the character's text object; index
// -1 for none.
struct CaretInfo {
  pdf_rect rect;
  pdf_pageobject_text* pTextObj = nullptr;
  int index = -1;
  int bBefore = 0;
};

class CRF_TextPage {
 public:
  // `formsOnly`: the page's own content is left out and the text page
  // holds what AddPDFForm adds; otherwise the page's text is extracted on
  // first use (the page is parsed then when it is not yet).
  CRF_TextPage(pdf_page* page, bool formsOnly);
  ~CRF_TextPage();

  // The whole text: characters in content order, lines ended by "\n".
  // Each character is one code point.
  vx_wstring GetPageText();
  // Number of characters (generated spaces and line breaks included).
  int GetSize();
  // The rectangles (one per run) covering a range; count -1 to the end.
  // Appends; the number appended.
  int GetPDFRect(int first, int count, vx_array_tmpl<pdf_rect>& rects);
  // The same runs as four corners.
  int GetPDFRectPointInfo(vx_array_tmpl<tag_RectPointInfo>& runs, int first = 0, int count = -1);
  // Adds the text of a parsed form XObject placed with `matrix` (null:
  // identity) after the text there is; `previous`, when given, is the text
  // object it follows on the page.
  void AddPDFForm(const pdf_form* form, const vx_matrix* matrix,
                  const pdf_pageobject_text* previous);
  // The character at a page point, -1 for none.
  int GetIndexByPoint(const vx_gpoint& point);
  // The word around a character; 0 when there is none (a space, a line
  // break, an index outside the page).
  int GetWordRange(int index, int& first, int& last);
  CaretInfo GetCaretAtPoint(const vx_gpoint& point);

  // The engine's text page, for the tools that read characters directly.
  const pdf_textpage& GetEngineTextPage();

 private:
  CRF_TextPage(const CRF_TextPage&) = delete;
  CRF_TextPage& operator=(const CRF_TextPage&) = delete;
  void Extract();

  pdf_page* m_pPage;
  bool m_bExtracted;
  pdf_textpage m_TextPage;
};

#endif  // RF_TEXTPAGE_H

// The reader's text page over the engine's text extraction.
#include "framework/document/rf_textpage.h"

#include "pdf/pdf_page.h"

// With formsOnly the extraction counts as done from the start, so the page's own content is never
// added and the text comes from AddPDFForm alone.
CRF_TextPage::CRF_TextPage(pdf_page* page, bool formsOnly)
    : m_pPage(page), m_bExtracted(formsOnly) {}

CRF_TextPage::~CRF_TextPage() {}

// The getters call this first, so a page is parsed and read only when its text is first asked for.
// The flag is set before the work, so later calls return at once, also for a null page.
void CRF_TextPage::Extract() {
  if (m_bExtracted) return;
  m_bExtracted = true;
  if (!m_pPage) return;
  if (!m_pPage->IsParsed()) {
    pdf_parse_options options;
    m_pPage->ParseContent(&options);
  }
  // Text placed off the visible box does not show and is not the page's.
  pdf_rect box = m_pPage->GetPageBBox();
  m_TextPage.AddObjects(m_pPage, nullptr, &box);
}

const pdf_textpage& CRF_TextPage::GetEngineTextPage() {
  Extract();
  return m_TextPage;
}

vx_wstring CRF_TextPage::GetPageText() {
  Extract();
  return m_TextPage.GetText();
}

int CRF_TextPage::GetSize() {
  Extract();
  return m_TextPage.CountChars();
}

int CRF_TextPage::GetPDFRect(int first, int count, vx_array_tmpl<pdf_rect>& rects) {
  Extract();
  return m_TextPage.GetRects(first, count, rects);
}

// Appends to runs without clearing it. The engine gives four corners per run, taken here as left
// bottom, right bottom, right top, left top.
int CRF_TextPage::GetPDFRectPointInfo(vx_array_tmpl<tag_RectPointInfo>& runs, int first,
                                      int count) {
  Extract();
  vx_array_tmpl<pdf_text_run> found;
  int n = m_TextPage.GetRuns(first, count, found);
  for (int i = 0; i < n; i++) {
    tag_RectPointInfo info;
    info.m_LeftBottom = found[i].m_Points[0];
    info.m_RightBottom = found[i].m_Points[1];
    info.m_RightTop = found[i].m_Points[2];
    info.m_LeftTop = found[i].m_Points[3];
    runs.Add(info);
  }
  return n;
}

void CRF_TextPage::AddPDFForm(const pdf_form* form, const vx_matrix* matrix,
                              const pdf_pageobject_text* previous) {
  // The page's own text goes in before the form's, so a later getter does not add it behind.
  Extract();
  m_TextPage.AddForm(form, matrix, previous);
}

int CRF_TextPage::GetIndexByPoint(const vx_gpoint& point) {
  Extract();
  return m_TextPage.GetIndexAtPoint(point.x, point.y);
}

int CRF_TextPage::GetWordRange(int index, int& first, int& last) {
  Extract();
  return m_TextPage.GetWordRange(index, first, last);
}

CaretInfo CRF_TextPage::GetCaretAtPoint(const vx_gpoint& point) {
  Extract();
  pdf_text_caret caret = m_TextPage.GetCaretAtPoint(point.x, point.y);
  CaretInfo info;
  info.index = caret.m_Index;
  // A negative index means no caret there: the other fields keep their initial values.
  if (caret.m_Index < 0) return info;
  info.rect = caret.m_Rect;
  info.bBefore = caret.m_bBefore;
  // The text object belongs to the page, which callers may edit through it.
  info.pTextObj = const_cast<pdf_pageobject_text*>(caret.m_pTextObj);
  return info;
}

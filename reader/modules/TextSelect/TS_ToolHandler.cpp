// The select tool: carets from the page's text model, the selection
// between two carets, and copying.
#include "TextSelect/TS_ToolHandler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "framework/base/rf_convert.h"
#include "framework/form/rf_fieldaccess.h"

CTS_ToolHandler::CTS_ToolHandler(CRF_Document* document)
    : m_pDocument(document), m_bSelecting(0), m_nAnchorPage(-1), m_nCurrentPage(-1) {}

CTS_ToolHandler::~CTS_ToolHandler() {}

// Page index -1 stands for "no caret yet"; CalcSelect refuses to build a selection while either
// page or caret index is negative.
void CTS_ToolHandler::OnActivate() {
  m_bSelecting = 0;
  m_nAnchorPage = m_nCurrentPage = -1;
  m_Anchor = m_Current = CaretInfo();
  m_Selection.clear();
}

void CTS_ToolHandler::OnDeactivate() {
  ClearSelection();
  m_bSelecting = 0;
  if (m_pDocument) m_pDocument->UpdateAllViews(nullptr);
}

void CTS_ToolHandler::ClearSelection() { m_Selection.clear(); }

// Null when the document, the page or its text model is missing. Every caller tests for it,
// because m_Selection and the page loop hold bare page numbers.
CRF_TextPage* CTS_ToolHandler::TextPageOf(int pageIndex) const {
  CRF_Page* page = m_pDocument ? m_pDocument->GetPage(pageIndex) : nullptr;
  return page ? page->GetTextPage() : nullptr;
}

void CTS_ToolHandler::Repaint(CRF_PageView* view) {
  if (view) view->InvalidateRect(nullptr);
}

// A press drops the old selection at once, even when it hits no text, and is reported as handled
// in both cases. Only a press that finds a caret sets m_bSelecting, so a drag begun off the text
// selects nothing.
int CTS_ToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!view || !view->GetPage()) return 0;
  ClearSelection();
  m_bSelecting = 0;
  CRF_TextPage* text = view->GetPage()->GetTextPage();
  if (text) {
    CaretInfo caret = text->GetCaretAtPoint(view->DocPointFromViewPoint(point));
    if (caret.index >= 0) {
      m_bSelecting = 1;
      m_Anchor = m_Current = caret;
      m_nAnchorPage = m_nCurrentPage = view->GetPageIndex();
    }
  }
  Repaint(view);
  return 1;
}

// Moves the free end of the selection and rebuilds the whole map from the two carets. The view may
// show another page than the one pressed on, which is how a selection comes to span pages. A point
// without a caret leaves the last good one in place.
int CTS_ToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!m_bSelecting || !view || !view->GetPage()) return 0;
  CRF_TextPage* text = view->GetPage()->GetTextPage();
  CaretInfo caret = text ? text->GetCaretAtPoint(view->DocPointFromViewPoint(point)) : CaretInfo();
  if (caret.index >= 0) {
    m_Current = caret;
    m_nCurrentPage = view->GetPageIndex();
    CalcSelect();
    Repaint(view);
  }
  return 1;
}

int CTS_ToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) {
  if (!m_bSelecting) return 0;
  // The release point ends the selection even when the last move was not
  // reported (a fast drag, or a window system that coalesces moves).
  OnMouseMove(view, info, point);
  // Cleared only after the OnMouseMove call above, which returns at once when the flag is 0.
  m_bSelecting = 0;
  // After a plain click both carets are equal, CalcSelect finds an empty range, and the clipboard
  // keeps its content.
  CopySelection();
  Repaint(view);
  return 1;
}

int CTS_ToolHandler::OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!view || !view->GetPage()) return 0;
  // With the flag off, a button release that follows returns early, so it can't replace the word
  // with the empty range between two equal carets.
  m_bSelecting = 0;
  ClearSelection();
  CRF_TextPage* text = view->GetPage()->GetTextPage();
  CaretInfo caret = text ? text->GetCaretAtPoint(view->DocPointFromViewPoint(point)) : CaretInfo();
  int first = -1, last = -1;
  // The index test also guards the pointer: without a text page the caret is a default CaretInfo,
  // whose index must be negative for this to hold.
  if (caret.index >= 0 && text->GetWordRange(caret.index, first, last)) {
    m_Selection[view->GetPageIndex()] = std::make_pair(first, last);
    m_Anchor = m_Current = caret;
    m_nAnchorPage = m_nCurrentPage = view->GetPageIndex();
    CopySelection();
  }
  Repaint(view);
  return 1;
}

// Turns two carets into inclusive character ranges, one for each page. Example on one page: anchor
// before character 7, current after character 3. They are swapped, first becomes 3 + 1 = 4 and
// last 7 - 1 = 6, so characters 4 to 6 are selected.
void CTS_ToolHandler::CalcSelect() {
  m_Selection.clear();
  if (m_nAnchorPage < 0 || m_nCurrentPage < 0 || m_Anchor.index < 0 || m_Current.index < 0) return;
  // Order the carets: the selection runs from the earlier to the later.
  CaretInfo start = m_Anchor, end = m_Current;
  int startPage = m_nAnchorPage, endPage = m_nCurrentPage;
  // Two carets on the same character still need ordering by side. From "after 5" to "before 5" the
  // swap gives first 5 and last 5, one character; unswapped it would give 6 to 4, nothing.
  if (startPage > endPage || (startPage == endPage && start.index > end.index) ||
      (startPage == endPage && start.index == end.index && !start.bBefore && end.bBefore)) {
    std::swap(start, end);
    std::swap(startPage, endPage);
  }
  // The first character after the start caret, the last before the end.
  int first = start.bBefore ? start.index : start.index + 1;
  int last = end.bBefore ? end.index - 1 : end.index;
  // Pages between the two ends are taken whole. A page without text has count 0, so its range ends
  // at -1 and gets no entry; stored ranges therefore hold at least one character.
  for (int page = startPage; page <= endPage; page++) {
    CRF_TextPage* text = TextPageOf(page);
    int count = text ? text->GetSize() : 0;
    int from = page == startPage ? first : 0;
    int to = page == endPage ? last : count - 1;
    if (to >= count) to = count - 1;
    if (from <= to) m_Selection[page] = std::make_pair(from, to);
  }
}

vx_wstring CTS_ToolHandler::GetSelectedText() const {
  vx_wstring text;
  bool firstPage = true;
  for (const auto& entry : m_Selection) {
    CRF_TextPage* page = TextPageOf(entry.first);
    if (!page) continue;
    if (!firstPage) text += L"\n";
    firstPage = false;
    const pdf_textpage& chars = page->GetEngineTextPage();
    // The stored pair is inclusive, hence the + 1: the range 4 to 6 asks for 3 characters.
    text += chars.GetText(entry.second.first, entry.second.second - entry.second.first + 1);
  }
  return text;
}

bool CTS_ToolHandler::CopySelection() {
  if (m_Selection.empty() || !RF_CanCopyFromDocument(m_pDocument)) return false;
  // The clipboard belongs to QGuiApplication, so a process running with a plain QCoreApplication,
  // or none, must stop here.
  QGuiApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return false;
  vx_wstring text = GetSelectedText();
  if (text.IsEmpty()) return false;
  QGuiApplication::clipboard()->setText(RF_VXWS2QString(text.c_str()));
  return true;
}

void CTS_ToolHandler::OnDraw(CRF_PageView* view, void* painter, vx_rect&) {
  if (!view || !painter || m_Selection.empty()) return;
  auto it = m_Selection.find(view->GetPageIndex());
  if (it == m_Selection.end()) return;
  CRF_TextPage* text = TextPageOf(it->first);
  if (!text) return;
  vx_array_tmpl<pdf_rect> rects;
  // The rectangles are in page coordinates; the display matrix set on the painter below takes them
  // to the view.
  text->GetPDFRect(it->second.first, it->second.second - it->second.first + 1, rects);
  QPainterPath path;
  for (int i = 0; i < rects.GetSize(); i++)
    path.addRect(rects[i].left, rects[i].bottom, rects[i].Width(), rects[i].Height());
  QPainter* p = static_cast<QPainter*>(painter);
  vx_matrix m = view->GetDisplayMatrix();
  // The painter belongs to the caller. setTransform replaces its current transform instead of
  // adding to it, so the old state has to be restored afterwards.
  p->save();
  p->setTransform(QTransform(m.a, m.b, m.c, m.d, m.e, m.f));
  p->fillPath(path, QColor(0, 128, 255, 128));
  p->restore();
}

// The select tool ("tool_select"): dragging over page text selects it
// character by character, across pages; a double click selects a word.
// The selection is copied to the clipboard when the drag or double click
// ends, as long as the reader's copy switch and the document's copy
// permission allow it.
#ifndef TS_TOOLHANDLER_H
#define TS_TOOLHANDLER_H

#include <map>
#include <utility>

#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_textpage.h"

class CTS_ToolHandler : public IRF_ToolHandler {
 public:
  explicit CTS_ToolHandler(CRF_Document* document);
  ~CTS_ToolHandler() override;

  vx_string GetName() const override { return "tool_select"; }
  void OnActivate() override;
  void OnDeactivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  void OnDraw(CRF_PageView* view, void* painter, vx_rect& clip) override;

  // The selected text, pages in ascending order, a line break between
  // pages.
  vx_wstring GetSelectedText() const;
  // The selection by page index: first and last character.
  const std::map<int, std::pair<int, int>>& GetSelection() const { return m_Selection; }
  void ClearSelection();
  // Puts the selected text on the clipboard; false (and nothing copied)
  // when the selection is empty or copying is not allowed.
  bool CopySelection();

 private:
  CRF_TextPage* TextPageOf(int pageIndex) const;
  // The selection between the anchor and the current caret.
  void CalcSelect();
  void Repaint(CRF_PageView* view);

  CRF_Document* m_pDocument;
  int m_bSelecting;
  CaretInfo m_Anchor;
  int m_nAnchorPage;
  CaretInfo m_Current;
  int m_nCurrentPage;
  // Ordered by page: the text reads, and copies, from the first page on.
  std::map<int, std::pair<int, int>> m_Selection;
};

#endif  // TS_TOOLHANDLER_H

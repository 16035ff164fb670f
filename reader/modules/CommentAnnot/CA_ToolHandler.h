// The six markup tools: a drag over page text (across pages too) selects
// it, and the release makes one markup annotation per page of the
// selection, a caret at the release point, or a replacement (a strike-out
// grouped to a caret). Colours and opacity come from the settings.
#ifndef READER_MODULES_COMMENTANNOT_CA_TOOLHANDLER_H
#define READER_MODULES_COMMENTANNOT_CA_TOOLHANDLER_H

#include <map>
#include <utility>

#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_textpage.h"
#include "framework/reader/rf_reader.h"

class CCA_Module;
class CRF_MarkupAnnot;
class CRF_Setting;
class pdf_array;

class CCA_ToolHandler : public IRF_ToolHandler, public IRF_AppEventHandler {
 public:
  CCA_ToolHandler(CCA_Module* module, const char* name, CRF_Document* document = nullptr);
  ~CCA_ToolHandler() override;

  vx_string GetName() const override { return m_Name; }
  void OnActivate() override;
  void OnDeactivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  void OnDraw(CRF_PageView* view, void* painter, vx_rect& clip) override;

  void OnActivateApp(int) override {}
  void OnSettingChanged(CRF_Setting* setting) override { LoadSetting(setting); }

  void LoadSetting(CRF_Setting* setting);
  unsigned int GetColor() const { return m_Color; }
  float GetOpacity() const { return m_fOpacity; }

  void ClearSelection() { m_Selection.clear(); }
  // Page index -> first and last selected character, pages ascending.
  const std::map<int, std::pair<int, int>>& GetSelection() const { return m_Selection; }
  int CalcSelect(CRF_DocView* docView, const CaretInfo& caret1, const CaretInfo& caret2, int page1,
                 int page2);
  int IsPointInSelectRegion(CRF_DocView* docView, vx_point point);
  // The annotations of the selection; `replacement` gets the caret of a
  // replacement made, the annotation that holds its comment.
  int CreateAnnots(CRF_PageView* view, CRF_MarkupAnnot** replacement = nullptr);
  // The comment of a caret or replacement just placed, typed by the person
  // in a question on the view's window (none without a window); Cancel or
  // nothing typed leaves the annotation without one.
  void AskComment(CRF_PageView* view, CRF_MarkupAnnot* annot);
  CRF_MarkupAnnot* CreateAnnot(CRF_PageView* view, CRF_Page* page,
                               const vx_array_tmpl<tag_RectPointInfo>& runs, int asStrikeOut);
  CRF_MarkupAnnot* CreateReplaceAnnot(CRF_PageView* view, CRF_Page* page,
                                      const vx_array_tmpl<tag_RectPointInfo>& runs);
  CRF_MarkupAnnot* CreateCaretAnnot(CRF_PageView* view, CaretInfo& caret);
  CRF_MarkupAnnot* CreateCaretAnnot(CRF_PageView* view, pdf_rect caretRect,
                                    const vx_matrix& orientation);
  static void CalcRectPointInfo(pdf_rect& bounds, const vx_array_tmpl<tag_RectPointInfo>& runs,
                                pdf_array* quads);
  vx_string GetAnnotType() const;
  static vx_wstring GetDefaultSubject(const vx_stringc& toolName);
  vx_wstring GetDefaultSubject() const { return GetDefaultSubject(m_Name.AsStringC()); }
  // The orientation of a text object's text, each value cut to four
  // decimals; the identity without one.
  static vx_matrix TextObjectOrientation(pdf_pageobject_text* text);

 private:
  CRF_Document* CurrentDocument() const;
  CRF_TextPage* TextPageOf(CRF_DocView* docView, int pageIndex) const;

  CRF_Reader* m_pReader;
  CCA_Module* m_pModule;
  vx_string m_Name;
  unsigned int m_Color;
  float m_fOpacity;
  CRF_Document* m_pDocument;
  // The page of the last press, move or double click. A page index, not
  // the page view: views go when their window closes, the tool stays.
  int m_nCurrentPage;
  CaretInfo m_CurrentCaret;
  CaretInfo m_AnchorCaret;
  int m_nAnchorPage;
  int m_bSelecting;
  // Ordered: annotations are made from the lowest page up, whichever way
  // the drag went.
  std::map<int, std::pair<int, int>> m_Selection;
};

#endif  // READER_MODULES_COMMENTANNOT_CA_TOOLHANDLER_H

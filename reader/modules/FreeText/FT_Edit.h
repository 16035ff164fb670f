// The in-place editor of a free-text annotation: an edit window of the
// in-page toolkit laid over the annotation's text, turned and aligned as the
// annotation is. The appearance code uses the same window, without a view,
// to lay the text out for the stream, so what is edited is what is saved.
#ifndef FREETEXT_FT_EDIT_H
#define FREETEXT_FT_EDIT_H

#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_wnd.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CFT_Annot;
class CRF_FontMap;
class CRF_Page;
class CRF_PageView;
class vx_render_device;

class CFT_Edit : public IPDW_Provider, public IPDW_FocusHandler {
 public:
  CFT_Edit(CRF_PageView* view, CFT_Annot* annot, int expand);
  CFT_Edit(CFT_Annot* annot, int expand);
  virtual ~CFT_Edit();
  CFT_Edit(const CFT_Edit&) = delete;
  CFT_Edit& operator=(const CFT_Edit&) = delete;

  PDW_CREATEPARAM GetCreateParam(int expand);
  CRF_PageView* GetPageView() const { return m_pPageView; }
  // The view is going: nothing is drawn or told through it any more.
  void DetachView() { m_pPageView = nullptr; }
  CFT_Annot* GetAnnot() const { return m_pAnnot; }
  CPDW_Edit* GetEditWnd() const { return m_pEdit; }
  void SetNotify(IPDW_Edit_Notify* notify);
  void Show(int visible);
  void SetFocus();
  void KillFocus();
  int IsCaptured() const;
  void ExitEdit(void*) {}

  vx_gpoint GetEditOrigin() const;
  vx_matrix GetCurMatrix() const;
  vx_matrix GetWindowMatrix(void* attached) override;
  pdf_rect GetEditBBox(int expand) const;
  pdf_rect GetTWEditBBox(int expand) const;
  pdf_rect GetTBCOEditBBox(int expand) const;
  pdf_rect GetTextBBox() const;
  pdf_rect GetTextEditBBox() const;
  static int GetPageRotate(CRF_Page* page);
  static pdf_rect GetPageMediaBox(CRF_Page* page);
  static pdf_rect GetPageBBox(CRF_Page* page);

  vx_wstring GetText() const;
  vx_string GetAppearanceStream() const;
  // The fonts of the text, to be listed in the appearance written from it.
  const CRF_FontMap* GetFontMap() const { return m_pFontMap; }
  int GetCaretPos() const;
  void SetCaretPos(int pos);
  void GetSel(int& start, int& end) const;
  void SetSel(int start, int end);
  int Count() const;
  int CanSelectAll() const;
  void SelectAll();
  int CanClear() const;
  void Clear();
  int CanCopy() const;
  void CopyText();
  int CanCut() const;
  void CutText();
  int CanPaste() const;
  void PasteText();

  int OnKeyDown(unsigned key, unsigned flags);
  int OnKeyUp(unsigned key, unsigned flags);
  int OnChar(unsigned ch, unsigned flags);
  int OnLButtonDown(const vx_gpoint& point, unsigned flags);
  int OnLButtonUp(const vx_gpoint& point, unsigned flags);
  int OnLButtonDblClk(const vx_gpoint& point, unsigned flags);
  int OnMButtonDown(const vx_gpoint& point, unsigned flags);
  int OnMButtonUp(const vx_gpoint& point, unsigned flags);
  int OnMButtonDblClk(const vx_gpoint& point, unsigned flags);
  int OnRButtonDown(const vx_gpoint& point, unsigned flags);
  int OnRButtonUp(const vx_gpoint& point, unsigned flags);
  int OnRButtonDblClk(const vx_gpoint& point, unsigned flags);
  int OnMouseMove(const vx_gpoint& point, unsigned flags);
  int OnMouseWheel(short delta, const vx_gpoint& point, unsigned flags);
  void Draw(vx_render_device* device, const vx_matrix* matrix);

  vx_wstring LoadPopupMenuString(CPDW_Edit* edit, int id) override;
  int CanUndo(CPDW_Edit* edit) override;
  int CanRedo(CPDW_Edit* edit) override;
  int Undo(CPDW_Edit* edit) override;
  int Redo(CPDW_Edit* edit) override;
  void OnSetFocus(CPDW_Wnd* wnd) override;
  void OnKillFocus(CPDW_Wnd* wnd) override;

 private:
  void Init(int expand);
  vx_gpoint ToEdit(const vx_gpoint& page) const;
  pdf_rect BoxRule(int typewriter, int expand) const;

  CRF_PageView* m_pPageView;
  CFT_Annot* m_pAnnot;
  CPDW_Edit* m_pEdit;
  CRF_FontMap* m_pFontMap;
};

#endif  // FREETEXT_FT_EDIT_H

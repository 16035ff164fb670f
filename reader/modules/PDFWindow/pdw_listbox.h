// The list box inside a page, over the list model: mouse, wheel, arrow
// and typed-letter selection, reported to the form filler; and the
// child-window list, a scrolling stack of child windows.
#ifndef PDW_LISTBOX_H
#define PDW_LISTBOX_H

#include "PDFEdit/vxe_list.h"
#include "PDFWindow/pdw_wnd.h"

class CPDW_ListBox;
class IPDW_Filler_Notify;

// Class styles of a list box.
enum : unsigned { PLBS_MULTIPLESEL = 0x0001u, PLBS_HOVERSEL = 0x0008u };

// The list model's sink of one list box.
class CPDW_List_Notify : public IVXE_ListNotify {
 public:
  explicit CPDW_List_Notify(CPDW_ListBox* list);
  void IOnSetScrollInfoX(float plate_min, float plate_max, float content_min, float content_max,
                         float small_step, float big_step) override {}
  void IOnSetScrollInfoY(float plate_min, float plate_max, float content_min, float content_max,
                         float small_step, float big_step) override;
  void IOnSetScrollPosX(float x) override {}
  void IOnSetScrollPosY(float y) override;
  void IOnInvalidateRect(pdf_rect* rect) override;

 private:
  CPDW_ListBox* m_pList;
};

class CPDW_ListBox : public CPDW_Wnd {
 public:
  CPDW_ListBox();
  ~CPDW_ListBox() override;
  CPDW_ListBox(const CPDW_ListBox&) = delete;
  CPDW_ListBox& operator=(const CPDW_ListBox&) = delete;

  vx_string GetClassName() const override { return "PDW ListBox Class"; }
  int OnKeyDown(unsigned key, unsigned flags) override;
  int OnChar(unsigned ch, unsigned flags) override;
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;
  int OnMouseMove(const vx_gpoint& point, unsigned flags) override;
  int OnMouseWheel(short delta, const vx_gpoint& point, unsigned flags) override;
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0) override;
  pdf_rect GetFocusRect() const override;
  float GetFontSize() const override;
  void SetFontSize(float size) override;
  vx_wstring GetListTooltip(const vx_gpoint& point) override;

  virtual void SetText(const wchar_t* text, int refresh) {}
  virtual vx_wstring GetText() const;

  void AddString(const wchar_t* text);
  void Select(int index);
  void SetCaret(int index);
  void SetTopVisibleIndex(int index);
  void ScrollToListItem(int index);
  void ResetContent();
  void Reset();
  void ClearSelection();
  int IsMultipleSel() const;
  int GetCaretIndex() const;
  int GetCurSel() const;
  int IsItemSelected(int index) const;
  // Brings the first selected item into view first.
  int GetTopVisibleIndex();
  int GetCount() const;
  int FindNext(int index, wchar_t ch) const;
  pdf_rect GetContentRect() const;
  float GetFirstHeight() const;
  pdf_rect GetListRect() const;
  void SetHoverSel(int on) { m_bHoverSel = on; }
  void SetFillerNotify(IPDW_Filler_Notify* notify) { m_pFillerNotify = notify; }
  // Offers the current text to the filler; exit set stops the report.
  void OnNotifySelChanged(int key_down, int& exit);
  IVXE_List* GetList() const { return m_pList; }

  // From the list model's sink.
  void OnListScrollInfoY(float plate_min, float plate_max, float content_min, float content_max,
                         float small_step, float big_step);

 protected:
  void RePosChildWnd() override;
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;
  void OnCreated() override;
  void OnDestroy() override;
  // The item's rectangle cut to where its text may show; false when the
  // item lies outside the plate.
  bool VisibleItemRect(int index, pdf_rect& rect, vx_gpoint& offset) const;
  // Moves the caret and selection for an arrow, Home or End key; false
  // for any other key.
  bool StepSelection(unsigned key, unsigned flags);
  // Type-ahead: false when ch moves nothing.
  bool SelectByChar(unsigned ch, unsigned flags);

  IVXE_List* m_pList;
  CPDW_List_Notify* m_pListNotify = nullptr;
  int m_bMouseDown = 0;
  int m_bHoverSel = 0;
  IPDW_Filler_Notify* m_pFillerNotify = nullptr;
};

// Child windows stacked top to bottom inside the client area, scrolled as
// one. Children keep their rectangles in content space: x from the client's
// left edge, y from its top edge going down into negative values.
class CPDW_ListCtrl : public CPDW_Wnd {
 public:
  CPDW_ListCtrl() {}
  ~CPDW_ListCtrl() override {}

  // Limited to the scroll area; nothing is laid out again.
  void SetScrollPos(const vx_gpoint& point);
  vx_gpoint GetScrollPos() const { return m_ptScrollPos; }
  pdf_rect GetScrollArea() const { return m_rcContent; }
  void SetItemSpace(float space) { m_fItemSpace = space; }
  void SetTopSpace(float space) { m_fTopSpace = space; }
  void SetBottomSpace(float space) { m_fBottomSpace = space; }
  // Places the children from start on (move) and sets their matrices.
  void ResetAll(int move, int start);
  void ResetContent(int start);
  void ResetFace() { ResetAll(0, 0); }
  float GetContentsHeight(float width);
  int GetItemIndex(CPDW_Wnd* child) const;
  vx_gpoint InToOut(const vx_gpoint& point) const;
  vx_gpoint OutToIn(const vx_gpoint& point) const;
  pdf_rect InToOut(const pdf_rect& rect) const;
  pdf_rect OutToIn(const pdf_rect& rect) const;

 protected:
  void RePosChildWnd() override { ResetAll(0, 0); }
  void DrawChildAppearance(vx_render_device* device, vx_matrix* matrix) override;

 private:
  pdf_rect m_rcContent;
  vx_gpoint m_ptScrollPos;
  float m_fItemSpace = 0;
  float m_fTopSpace = 0;
  float m_fBottomSpace = 0;
};

#endif  // PDW_LISTBOX_H

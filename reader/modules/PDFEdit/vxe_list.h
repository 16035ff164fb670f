// The list model behind list boxes and drop-down lists: items laid out top
// to bottom, single or multiple selection with Shift and Control, a caret,
// scrolling inside a plate and typed-letter search. Each item's text is an
// edit engine, so items measure and draw like edit text.
#ifndef VXE_LIST_H
#define VXE_LIST_H

#include <vector>

#include "PDFEdit/vxe_edit.h"

// Carries scroll and repaint notices to the list's owner. CVX_ListCtrl uses the Y methods and
// IOnInvalidateRect. A handler may call back into the list, but changes made there raise no second
// notice.
class IVXE_ListNotify {
 public:
  virtual ~IVXE_ListNotify() {}
  virtual void IOnSetScrollInfoX(float plate_min, float plate_max, float content_min,
                                 float content_max, float small_step, float big_step) = 0;
  // Limits are given with y growing upward, so the minimum is the bottom. The small step is the
  // first item's height and the big step the plate's height.
  virtual void IOnSetScrollInfoY(float plate_min, float plate_max, float content_min,
                                 float content_max, float small_step, float big_step) = 0;
  virtual void IOnSetScrollPosX(float x) = 0;
  virtual void IOnSetScrollPosY(float y) = 0;
  // The rectangle is a local variable of the caller: copy it if it is needed after the call.
  virtual void IOnInvalidateRect(pdf_rect* rect) = 0;
};

// Indexes start at 0, and GetCaret, GetSelect and GetFirstSelected give -1 for none. Points and
// rectangles share the plate's coordinates, with y growing upward.
class IVXE_List {
 public:
  virtual void SetFontMap(IVXE_FontMap* font_map) = 0;
  virtual void SetNotify(IVXE_ListNotify* notify) = 0;
  virtual void SetPlateRect(const pdf_rect& rect) = 0;
  virtual void SetFontSize(float size) = 0;
  virtual pdf_rect GetPlateRect() const = 0;
  virtual pdf_rect GetContentRect() const = 0;
  virtual float GetFontSize() const = 0;
  virtual IVXE_Edit* GetItemEdit(int index) const = 0;
  virtual int GetCount() const = 0;
  virtual int IsItemSelected(int index) const = 0;
  virtual float GetFirstHeight() const = 0;
  virtual void SetMultipleSel(int multiple) = 0;
  virtual int IsMultipleSel() const = 0;
  virtual int IsValid(int index) const = 0;
  // Characters are whole code points.
  virtual int FindNext(int index, wchar_t ch) const = 0;
  virtual void SetScrollPos(const vx_gpoint& point) = 0;
  virtual void ScrollToListItem(int index) = 0;
  virtual pdf_rect GetItemRect(int index) const = 0;
  virtual int GetCaret() const = 0;
  virtual int GetSelect() const = 0;
  virtual int GetTopItem() const = 0;
  virtual int GetItemIndex(const vx_gpoint& point) const = 0;
  virtual int GetFirstSelected() const = 0;
  virtual void AddString(const wchar_t* text) = 0;
  virtual void SetTopItem(int index) = 0;
  virtual void Select(int index) = 0;
  virtual void SetCaret(int index) = 0;
  virtual void Empty() = 0;
  virtual void Cancel() = 0;
  virtual vx_wstring GetText() const = 0;
  virtual void OnMouseDown(const vx_gpoint& point, int bShift, int bCtrl) = 0;
  virtual void OnMouseMove(const vx_gpoint& point, int bShift, int bCtrl) = 0;
  virtual void OnVK_UP(int bShift, int bCtrl) = 0;
  virtual void OnVK_DOWN(int bShift, int bCtrl) = 0;
  virtual void OnVK_LEFT(int bShift, int bCtrl) = 0;
  virtual void OnVK_RIGHT(int bShift, int bCtrl) = 0;
  virtual void OnVK_HOME(int bShift, int bCtrl) = 0;
  virtual void OnVK_END(int bShift, int bCtrl) = 0;
  virtual void OnVK(int index, int bShift, int bCtrl) = 0;
  virtual int OnChar(wchar_t ch, int bShift, int bCtrl) = 0;

  static IVXE_List* NewList();
  static void DelList(IVXE_List* list);

 protected:
  ~IVXE_List() {}
};

// List space: y grows downward from the first item's top.
struct CLST_Rect {
  // Here bottom is the larger y: two items 12 high take 0 to 12 and 12 to 24. ReArrange leaves
  // left and right at 0, as the width comes from the plate.
  float left = 0, right = 0, bottom = 0, top = 0;
};

// One row of the list. It owns its edit from constructor to destructor, and a copy would release
// that edit twice, hence the deleted copy operations. The selected and caret flags are plain
// storage; repainting is left to CVX_ListCtrl.
class CVX_ListItem {
 public:
  CVX_ListItem();
  virtual ~CVX_ListItem();
  CVX_ListItem(const CVX_ListItem&) = delete;
  CVX_ListItem& operator=(const CVX_ListItem&) = delete;
  void SetFontMap(IVXE_FontMap* font_map);
  // The item keeps ownership, so the pointer ends with Empty or with the list.
  IVXE_Edit* GetEdit() const { return m_pEdit; }
  void SetRect(const CLST_Rect& rect) { m_rcListItem = rect; }
  const CLST_Rect& GetRect() const { return m_rcListItem; }
  int IsSelected() const { return m_bSelected; }
  void SetSelect(int on) { m_bSelected = on; }
  int IsCaret() const { return m_bCaret; }
  void SetCaret(int on) { m_bCaret = on; }
  void SetText(const wchar_t* text);
  void SetFontSize(float size);
  float GetItemHeight() const;
  wchar_t GetFirstChar() const;
  vx_wstring GetText() const;

 private:
  IVXE_Edit* m_pEdit;
  int m_bSelected = 0;
  int m_bCaret = 0;
  CLST_Rect m_rcListItem;
};

// Pending selection changes: 1 to select, -1 to deselect, 0 applied.
class CPLST_Select {
 public:
  void Add(int item);
  void Add(int from, int to);
  void Sub(int item);
  void Sub(int from, int to);
  int Find(int item) const;
  int IsExist(int item) const { return Find(item) >= 0; }
  int GetCount() const { return static_cast<int>(m_Items.size()); }
  int GetItemIndex(int pos) const;
  // A position out of range gives 0, the same as a change already applied.
  int GetState(int pos) const;
  void DeselectAll();
  void Done();
  // Drops the records without applying them, for when the items they name are gone.
  void Clear() { m_Items.clear(); }

 private:
  struct record {
    int item;
    int state;
  };
  std::vector<record> m_Items;
};

// Owns the items and their layout and knows nothing of scrolling or notices: its rectangles are
// those of a list resting at its start. CVX_ListCtrl calls these versions by class name when it
// needs a place that scrolling does not affect.
class CVX_List : public IVXE_List {
 public:
  CVX_List() {}
  virtual ~CVX_List();
  CVX_List(const CVX_List&) = delete;
  CVX_List& operator=(const CVX_List&) = delete;

  void SetPlateRect(const pdf_rect& rect) override { m_rcPlate = rect; }
  // Borrowed, not deleted here, so the map has to outlive its use by the items.
  void SetFontMap(IVXE_FontMap* font_map) override { m_pFontMap = font_map; }
  void SetFontSize(float size) override { m_fFontSize = size; }
  pdf_rect GetPlateRect() const override { return m_rcPlate; }
  pdf_rect GetContentRect() const override;
  float GetFontSize() const override { return m_fFontSize; }
  IVXE_Edit* GetItemEdit(int index) const override;
  int GetCount() const override { return static_cast<int>(m_ListItems.size()); }
  int IsItemSelected(int index) const override;
  float GetFirstHeight() const override;
  // Changes the flag alone. Item flags, m_nSelItem and the caret are not converted, so the mode
  // should be settled before anything is selected.
  void SetMultipleSel(int multiple) override { m_bMultiple = multiple; }
  int IsMultipleSel() const override { return m_bMultiple; }
  int IsValid(int index) const override { return index >= 0 && index < GetCount(); }
  int FindNext(int index, wchar_t ch) const override;
  void Empty() override;
  // Restacks the items from `from` to the end; virtual so that the control can report the new
  // height each time.
  virtual void ReArrange(int from);
  pdf_rect GetItemRect(int index) const override;
  int GetItemIndex(const vx_gpoint& point) const override;
  int GetFirstSelected() const override;

  // Appends without layout: the new item's rectangle is all zeros until ReArrange runs. AddString
  // does both.
  void AddItem(const wchar_t* text);
  vx_wstring GetItemText(int index) const;
  int GetLastSelected() const;
  // Folds ASCII a to z only; other letters are compared as they stand.
  static wchar_t Toupper(wchar_t ch);
  void SetItemSelect(int index, int on);
  void SetItemCaret(int index, int on);

 protected:
  // Its top is where y 0 of list space lies when nothing is scrolled.
  pdf_rect m_rcPlate;
  // In list space; only bottom is filled in, with the total height of the items.
  CLST_Rect m_rcContent;
  // Owned: Empty and the destructor delete them.
  std::vector<CVX_ListItem*> m_ListItems;
  float m_fFontSize = 0;
  IVXE_FontMap* m_pFontMap = nullptr;
  int m_bMultiple = 0;
};

// Adds scrolling, input and notices. Single mode tracks its choice in m_nSelItem; multiple mode
// uses the items' own flags, changed through m_aSelItems, together with a caret and an anchor.
class CVX_ListCtrl : public CVX_List {
 public:
  CVX_ListCtrl() {}
  ~CVX_ListCtrl() override {}

  void SetPlateRect(const pdf_rect& rect) override;
  pdf_rect GetContentRect() const override;
  void Empty() override;
  void ReArrange(int from) override;
  pdf_rect GetItemRect(int index) const override;
  int GetItemIndex(const vx_gpoint& point) const override;

  void SetNotify(IVXE_ListNotify* notify) override { m_pNotify = notify; }
  void OnMouseDown(const vx_gpoint& point, int bShift, int bCtrl) override;
  void OnMouseMove(const vx_gpoint& point, int bShift, int bCtrl) override;
  void OnVK_UP(int bShift, int bCtrl) override;
  void OnVK_DOWN(int bShift, int bCtrl) override;
  void OnVK_LEFT(int bShift, int bCtrl) override;
  void OnVK_RIGHT(int bShift, int bCtrl) override;
  void OnVK_HOME(int bShift, int bCtrl) override;
  void OnVK_END(int bShift, int bCtrl) override;
  void OnVK(int index, int bShift, int bCtrl) override;
  int OnChar(wchar_t ch, int bShift, int bCtrl) override;
  vx_gpoint InToOut(const vx_gpoint& point) const;
  vx_gpoint OutToIn(const vx_gpoint& point) const;
  pdf_rect InToOut(const pdf_rect& rect) const;
  pdf_rect OutToIn(const pdf_rect& rect) const;
  void SetScrollPos(const vx_gpoint& point) override;
  void ScrollToListItem(int index) override;
  int GetCaret() const override { return m_nCaretIndex; }
  int GetSelect() const override { return m_nSelItem; }
  int GetTopItem() const override;
  void AddString(const wchar_t* text) override;
  void SetTopItem(int index) override;
  void Select(int index) override;
  void SetCaret(int index) override;
  void Cancel() override;
  vx_wstring GetText() const override;
  int GetAnchor() const { return m_nFootIndex; }
  vx_gpoint GetScrollPos() const { return m_ptScrollPos; }

 private:
  void SetSingleSelect(int index);
  void SetMultipleSelect(int index, int on);
  void SelectItems();
  void InvalidateItem(int index);
  int IsItemVisible(int index) const;
  void ScrollIntoView(int index);
  void SetScrollPosY(float y);
  void SetScrollInfo();

  // Not owned; while null, the list changes without telling anyone.
  IVXE_ListNotify* m_pNotify = nullptr;
  // 1 while a notice is being handled, which mutes further ones.
  int m_bNotifyFlag = 0;
  // Its y is the unscrolled coordinate shown at the plate's top: equal to m_rcPlate.top at the
  // start of the list, smaller further down.
  vx_gpoint m_ptScrollPos;
  CPLST_Select m_aSelItems;
  int m_nSelItem = -1;
  // The anchor, the fixed end of Shift and drag ranges. It can be out of range, so handlers test
  // it with IsValid before use.
  int m_nFootIndex = -1;
  // Direction of a Ctrl drag, set by the Ctrl click that begins it: 1 selects, 0 deselects.
  int m_bCtrlSel = 0;
  // Moves in multiple mode only, and can rest on an item that is not selected.
  int m_nCaretIndex = -1;
};

#endif  // VXE_LIST_H

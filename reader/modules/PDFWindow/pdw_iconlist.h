// A scrolling list of rows, each an icon and a label: the window with its
// vertical scroll bar, the list of rows, and one row. Selection follows
// presses, drags and the Up and Down keys, and is reported to a target.
#ifndef PDW_ICONLIST_H
#define PDW_ICONLIST_H

#include "PDFWindow/pdw_label.h"
#include "PDFWindow/pdw_listbox.h"
#include "PDFWindow/pdw_wnd.h"

class IPDW_IconList_Notify {
 public:
  // Called during the selection change, when the list already returns this index as its selection.
  virtual void OnNoteListSelChanged(int index) = 0;

 protected:
  // Keeps the list from deleting a target through this interface; the target's owner must keep it
  // alive while it is set.
  ~IPDW_IconList_Notify() {}
};

class CPDW_IconList_Item : public CPDW_Wnd {
 public:
  CPDW_IconList_Item() {}
  ~CPDW_IconList_Item() override {}

  // Serves as the row's type tag: the list compares it before casting a child to a row. A subclass
  // returning another name would no longer be found or counted.
  vx_string GetClassName() const override { return "PWD IconListItem Class"; }
  // Fixed, whatever the limit. CPDW_IconList::GetListItemHeight repeats the number, so the two
  // must change together.
  float GetItemHeight(float limit) override { return 20; }

  void SetSelect(int selected);
  int IsSelected() const { return m_bSelected; }
  // The pointer is only stored and handed back; the row neither reads nor frees what it points at.
  void SetData(void* data) { m_pData = data; }
  void* GetData() const { return m_pData; }
  void SetIcon(int icon) { m_nIconIndex = icon; }
  int GetIcon() const { return m_nIconIndex; }
  void SetText(const wchar_t* text);
  vx_wstring GetText() const;
  void SetIconFillColor(const CPDW_Color& color) { m_crIcon = color; }
  CPDW_Label* GetLabel() const { return m_pText; }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;
  void OnSetFocus() override;
  void OnKillFocus() override;

 private:
  // -1 matches no icon, so a row shows its label alone until an icon is set.
  int m_nIconIndex = -1;
  void* m_pData = nullptr;
  int m_bSelected = 0;
  // Null until CreateChildWnd runs, which is why the text and colour methods test it.
  CPDW_Label* m_pText = nullptr;
  // Used as the fill while the row is enabled; a disabled row draws its icon in gray instead.
  CPDW_Color m_crIcon;
};

class CPDW_IconList_Content : public CPDW_ListCtrl {
 public:
  // A negative count becomes 0, so -3 gives an empty list.
  explicit CPDW_IconList_Content(int count) : m_nListCount(count < 0 ? 0 : count) {}
  ~CPDW_IconList_Content() override {}

  int OnKeyDown(unsigned key, unsigned flags) override;
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;
  int OnMouseMove(const vx_gpoint& point, unsigned flags) override;

  // An index outside the rows is ignored.
  void SetSelect(int index);
  int GetSelect() const { return m_nSelectIndex; }
  void SetNotify(IPDW_IconList_Notify* notify) { m_pNotify = notify; }
  void EnableNotify(int enable) { m_bEnableNotify = enable; }
  // Disabling hides the target without forgetting it, so enabling again needs no second SetNotify.
  // Selection changes made meanwhile are not reported afterwards.
  IPDW_IconList_Notify* GetNotify() const { return m_bEnableNotify ? m_pNotify : nullptr; }
  void SetListData(int index, void* data);
  void SetListIcon(int index, int icon);
  void SetListString(int index, const wchar_t* text);
  vx_wstring GetListString(int index) const;
  CPDW_IconList_Item* GetListItem(int index) const;
  void SetIconFillColor(const CPDW_Color& color);
  int CountItems() const;
  // Scrolls so that the row's top or bottom meets the client's.
  void ScrollToItem(int index);

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;

 private:
  // The row under a point of the list: the last whose top lies above it,
  // 0 when none.
  int FindItemIndex(const vx_gpoint& point) const;
  void SelectItem(int index, int select);

  // -1 until the first selection; after that it changes only to the index of an existing row, so
  // it does not return to -1.
  int m_nSelectIndex = -1;
  IPDW_IconList_Notify* m_pNotify = nullptr;
  int m_bEnableNotify = 1;
  // Set between press and release, which is when a mouse move changes the selection.
  int m_bMouseDown = 0;
  // Read when the children are created.
  int m_nListCount;
};

class CPDW_IconList : public CPDW_Wnd {
 public:
  explicit CPDW_IconList(int count) : m_nListCount(count < 0 ? 0 : count) {}
  ~CPDW_IconList() override {}

  int OnMouseWheel(short delta, const vx_gpoint& point, unsigned flags) override;
  void SetFocus() override;
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0) override;

  void SetSelect(int index);
  void SetTopItem(int index);
  int GetSelect() const;
  void SetNotify(IPDW_IconList_Notify* notify);
  void EnableNotify(int enable);
  void SetListData(int index, void* data);
  void SetListIcon(int index, int icon);
  void SetListString(int index, const wchar_t* text);
  vx_wstring GetListString(int index) const;
  void SetIconFillColor(const CPDW_Color& color);
  // The height of the row alone, without the spacing of 4 that the list sets between rows.
  float GetListItemHeight() const { return 20; }
  float GetContentHeight() const;
  void SetScrollPos(float y);
  float GetScrollPos() const;
  CPDW_IconList_Content* GetContent() const { return m_pListContent; }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void OnCreated() override;
  // Empty, so the base class's handling of this event does not run for the frame.
  void OnDisabled() override {}

 private:
  // Null until CreateChildWnd. The forwarding methods test it, dropping setters and answering
  // reads with -1, 0 or an empty string.
  CPDW_IconList_Content* m_pListContent = nullptr;
  int m_nListCount;
};

#endif  // PDW_ICONLIST_H

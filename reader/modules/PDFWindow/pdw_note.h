// The comment-thread note: a caption (icon, subject, date, close box), an
// author line with an options field, the note's own text and a scrolling
// list of replies, each again an item with a review mark, subject, date,
// text and replies. Every visible change is reported to the owner's sink.
#ifndef PDW_NOTE_H
#define PDW_NOTE_H

#include "PDFWindow/pdw_button.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_label.h"
#include "PDFWindow/pdw_listbox.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "PDFWindow/pdw_wnd.h"
#include "pdf/pdf_datetime.h"

class CPDW_Note;
class CPDW_NoteItem;
class IPopup_Note;
class IPDW_NoteHandler;

class IPDW_NoteItem {
 public:
  virtual void SetPrivateData(void* data) = 0;
  virtual void SetBkColor(const CPDW_Color& color) = 0;
  virtual void SetSubjectName(const vx_wstring& name) = 0;
  virtual void SetAuthorName(const vx_wstring& name) = 0;
  virtual void SetDateTime(const pdf_datetime& time, const vx_wstring& text) = 0;
  virtual void SetContents(const vx_wstring& text) = 0;
  virtual void SetReviewState(int state) = 0;
  virtual IPDW_NoteItem* CreateSubItem() = 0;
  virtual int CountSubItems() const = 0;
  virtual IPDW_NoteItem* GetSubItems(int index) const = 0;
  virtual void DeleteSubItem(IPDW_NoteItem* item) = 0;
  virtual void SetFocus() = 0;
  virtual void SetSel(int start, int end) = 0;
  virtual void GetSel(int& start, int& end) const = 0;
  virtual IPDW_NoteItem* GetParentItem() const = 0;
  virtual void* GetPrivateData() const = 0;
  virtual vx_wstring GetAuthorName() const = 0;
  virtual CPDW_Color GetBkColor() const = 0;
  virtual vx_wstring GetContents() const = 0;
  virtual pdf_datetime GetDateTime() const = 0;
  virtual vx_wstring GetSubjectName() const = 0;
  virtual CPDW_Edit* GetEdit() const = 0;

 protected:
  ~IPDW_NoteItem() {}
};

// The owner's sink. Points are in screen coordinates.
class IPDW_NoteNotify {
 public:
  virtual void OnNoteItemCreated(IPDW_NoteItem* item) = 0;
  virtual void OnNoteItemDeleted(IPDW_NoteItem* item) = 0;
  virtual void OnSetAuthorName(IPDW_NoteItem* item) = 0;
  virtual void OnSetBkColor(IPDW_NoteItem* item) = 0;
  virtual void OnSetContents(IPDW_NoteItem* item) = 0;
  virtual void OnSetDateTime(IPDW_NoteItem* item) = 0;
  virtual void OnSetSubjectName(IPDW_NoteItem* item) = 0;
  virtual void OnPopupMenu(int x, int y) = 0;
  virtual void OnPopupMenu(IPDW_NoteItem* item, int x, int y) = 0;

 protected:
  ~IPDW_NoteNotify() {}
};

class CPDW_Note_Options : public CPDW_Wnd {
 public:
  void SetTextColor(const CPDW_Color& color) override;
  void SetText(const vx_wstring& text);
  pdf_rect GetContentRect() const;
  CPDW_Label* GetLabel() const { return m_pText; }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;

 private:
  CPDW_Label* m_pText = nullptr;
};

class CPDW_Note_Edit : public CPDW_Edit {
 public:
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0) override;
  float GetItemHeight(float width) override;
  float GetItemLeftMargin() override { return 2.0f; }
  float GetItemRightMargin() override { return 2.0f; }
  void SetText(const wchar_t* text) override;
  void EnableNotify(int enable) { m_bEnableNotify = enable; }

 protected:
  void RePosChildWnd() override;
  void OnSetFocus() override;
  void OnKillFocus() override;

 private:
  int m_bEnableNotify = 1;
  int m_bSizeChanged = 1;
  float m_fItemHeight = 0;
  float m_fWidth = -1;
  float m_fLastContentMin = 0;
  float m_fLastContentMax = 0;
};

class CPDW_Note_LBBox : public CPDW_Wnd {
 protected:
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;
};

class CPDW_Note_RBBox : public CPDW_Wnd {
 protected:
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;
};

class CPDW_Note_Icon : public CPDW_Wnd {
 public:
  void SetIconType(int type) { m_nType = type; }
  int GetIconType() const { return m_nType; }

 protected:
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;

 private:
  int m_nType = 0;
};

class CPDW_Note_ReviewState : public CPDW_Wnd {
 public:
  void SetReviewState(int state) { m_nState = state; }
  int GetReviewState() const { return m_nState; }
  // Marks: 1 a green check, 2 a red cross, 3 an orange prohibition sign,
  // 4 a check filled gray 0.75 and stroked gray 0.5; others nothing.
  static void DrawReviewState(int state, const pdf_rect& rect, int alpha, vx_render_device* device,
                              vx_matrix* matrix);
  // The stroke colour of a mark (ARGB), 0 for states that draw nothing.
  static unsigned ReviewStateColor(int state);

 protected:
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;

 private:
  int m_nState = 0;
};

class CPDW_Note_CloseBox : public CPDW_Button {
 public:
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;

 protected:
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;

 private:
  int m_bMouseDown = 0;
};

class CPDW_Note_Contents : public CPDW_ListCtrl {
 public:
  vx_string GetClassName() const override { return "PDW NoteContents Class"; }
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0) override;
  virtual CPDW_NoteItem* GetHitNoteItem(const vx_gpoint& point);

  void SetText(const vx_wstring& text);
  vx_wstring GetText() const;
  CPDW_NoteItem* CreateSubItem();
  int CountSubItems() const;
  CPDW_NoteItem* GetSubItems(int index) const;
  void DeleteSubItem(CPDW_NoteItem* item);
  void SetEditFocus(int atEnd);
  CPDW_Note_Edit* GetEdit() const { return m_pEdit; }
  void EnableModify(int enable);
  void EnableRead(int enable);
  // Lays the children out again from `start` and tells the owner.
  void Restack(int start);

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;

 private:
  CPDW_Note_Edit* m_pEdit = nullptr;
};

class CPDW_NoteItem : public CPDW_Wnd, public IPDW_NoteItem {
 public:
  CPDW_NoteItem() {}
  ~CPDW_NoteItem() override {}

  vx_string GetClassName() const override { return "PDW NoteItem Class"; }
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnRButtonUp(const vx_gpoint& point, unsigned flags) override;
  void SetFocus() override;
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0) override;
  float GetItemHeight(float width) override;
  float GetItemLeftMargin() override { return 3.0f; }
  float GetItemRightMargin() override { return 3.0f; }

  void SetPrivateData(void* data) override { m_pPrivateData = data; }
  void SetBkColor(const CPDW_Color& color) override;
  void SetSubjectName(const vx_wstring& name) override;
  void SetAuthorName(const vx_wstring& name) override;
  void SetDateTime(const pdf_datetime& time, const vx_wstring& text) override;
  void SetContents(const vx_wstring& text) override;
  void SetReviewState(int state) override;
  IPDW_NoteItem* CreateSubItem() override;
  int CountSubItems() const override;
  IPDW_NoteItem* GetSubItems(int index) const override;
  void DeleteSubItem(IPDW_NoteItem* item) override;
  void SetSel(int start, int end) override;
  void GetSel(int& start, int& end) const override;
  IPDW_NoteItem* GetParentItem() const override;
  void* GetPrivateData() const override { return m_pPrivateData; }
  vx_wstring GetAuthorName() const override { return m_wsAuthor; }
  CPDW_Color GetBkColor() const override { return GetBackgroundColor(); }
  vx_wstring GetContents() const override;
  pdf_datetime GetDateTime() const override { return m_DateTime; }
  vx_wstring GetSubjectName() const override;
  virtual int IsRootItem() const { return 0; }
  CPDW_Edit* GetEdit() const override;
  virtual CPDW_NoteItem* GetHitNoteItem(const vx_gpoint& point);
  virtual CPDW_NoteItem* GetFocusedNoteItem() const;
  virtual void ResetSubjectName(int index);
  virtual CPDW_Note* GetNote() const;
  virtual IPDW_NoteNotify* GetNoteNotify() const;

  CPDW_Note_Contents* GetContents_() const { return m_pContents; }
  CPDW_Label* GetSubjectLabel() const { return m_pSubject; }
  CPDW_Label* GetDateLabel() const { return m_pDateTime; }
  CPDW_Note_ReviewState* GetReviewStateWnd() const { return m_pReviewState; }
  // The index of this item in its list (replies from 1), -1 outside one.
  int GetItemIndex() const;
  void InvalidateHeight() { m_bSizeChanged = 1; }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void SetWhiteOrBlackText(const CPDW_Color& background);

  CPDW_Note_ReviewState* m_pReviewState = nullptr;
  CPDW_Label* m_pSubject = nullptr;
  CPDW_Label* m_pDateTime = nullptr;
  CPDW_Note_Contents* m_pContents = nullptr;
  vx_wstring m_wsAuthor;
  pdf_datetime m_DateTime;
  void* m_pPrivateData = nullptr;
  int m_bEnableModify = 1;
  float m_fItemHeight = 0;
  int m_bSizeChanged = 1;
};

class CPDW_Note : public CPDW_NoteItem {
 public:
  CPDW_Note(IPopup_Note* popup, IPDW_NoteNotify* notify, IPDW_NoteHandler* handler)
      : m_pPopup(popup), m_pNoteNotify(notify), m_pNoteHandler(handler) {}
  ~CPDW_Note() override {}

  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnRButtonUp(const vx_gpoint& point, unsigned flags) override;
  int OnMouseWheel(short delta, const vx_gpoint& point, unsigned flags) override;
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0) override;
  void SetBkColor(const CPDW_Color& color) override;
  void SetSubjectName(const vx_wstring& name) override;
  void SetAuthorName(const vx_wstring& name) override;
  vx_wstring GetAuthorName() const override;
  int IsRootItem() const override { return 1; }
  void ResetSubjectName(int) override {}
  CPDW_Note* GetNote() const override { return const_cast<CPDW_Note*>(this); }
  IPDW_NoteNotify* GetNoteNotify() const override {
    return m_bEnableNotify ? m_pNoteNotify : nullptr;
  }

  IPDW_NoteItem* Reply() { return CreateSubItem(); }
  void EnableNotify(int enable) { m_bEnableNotify = enable; }
  void RePosNoteChildren();
  void ResetScrollBar();
  bool ScrollBarShouldVisible() const;
  void SetOptionsText(const vx_wstring& text);
  // 0 contents or scroll bar, 1 caption (drag), 2 lower-left grip,
  // 3 lower-right grip, 4 close box, 5 options.
  int NoteHitTest(const vx_gpoint& point) const;
  void SetIconType(int type);
  void EnableModify(int enable);
  void EnableRead(int enable);
  // The owner's reply text, with "%d" where the reply's number goes.
  void SetReplyString(const vx_wstring& text) { m_wsReplyString = text; }
  vx_wstring GetReplyString() const { return m_wsReplyString; }
  // The reply text with the number in place of each "%d" ("%%" is a
  // percent sign); everything else, other conversions included, is text.
  static vx_wstring FormatReplyString(const vx_wstring& format, int index);
  pdf_rect GetDateTimeRect() const;
  bool IsValidItem(IPDW_NoteItem* item) const;

  CPDW_Label* GetAuthorLabel() const { return m_pAuthor; }
  CPDW_Note_CloseBox* GetCloseBox() const { return m_pCloseBox; }
  CPDW_Note_Options* GetOptions() const { return m_pOptions; }
  CPDW_ScrollBar* GetContentsBar() const { return m_pContentsBar; }
  CPDW_Note_Icon* GetIcon() const { return m_pIcon; }
  CPDW_Note_LBBox* GetLBBox() const { return m_pLBBox; }
  CPDW_Note_RBBox* GetRBBox() const { return m_pRBBox; }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;

 private:
  IPopup_Note* m_pPopup;
  IPDW_NoteNotify* m_pNoteNotify;
  IPDW_NoteHandler* m_pNoteHandler;
  CPDW_Label* m_pAuthor = nullptr;
  CPDW_Note_Icon* m_pIcon = nullptr;
  CPDW_Note_CloseBox* m_pCloseBox = nullptr;
  CPDW_Note_LBBox* m_pLBBox = nullptr;
  CPDW_Note_RBBox* m_pRBBox = nullptr;
  CPDW_ScrollBar* m_pContentsBar = nullptr;
  CPDW_Note_Options* m_pOptions = nullptr;
  int m_bResizing = 0;
  int m_bEnableNotify = 1;
  vx_wstring m_wsReplyString;
};

#endif  // PDW_NOTE_H

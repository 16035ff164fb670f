// The combo box inside a page: an edit part with the chosen text, a drop
// button, and a list that opens above or below the field where the form
// filler lets it.
#ifndef PDW_COMBOBOX_H
#define PDW_COMBOBOX_H

#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_listbox.h"

class CPDW_ComboBox;

// Class style of a combo box: the user may type a text that is no option.
enum : unsigned { PCBS_ALLOWCUSTOMTEXT = 0x0001u };

class CPDW_CBEdit : public CPDW_Edit {};

class CPDW_CBButton : public CPDW_Wnd {
 public:
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;

 protected:
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;

 private:
  bool HasTriangle() const;
};

class CPDW_CBListBox : public CPDW_ListBox {
 public:
  explicit CPDW_CBListBox(CPDW_ComboBox* combo) : m_pComboBox(combo) {}
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;
  virtual int OnKeyDownWithExit(unsigned key, unsigned flags, int& exit);
  virtual int OnCharWithExit(unsigned ch, unsigned flags, int& exit);

 private:
  CPDW_ComboBox* m_pComboBox;
};

class CPDW_ComboBox : public CPDW_Wnd {
 public:
  CPDW_ComboBox() {}

  vx_string GetClassName() const override { return "PDW ComboBox Class"; }
  int OnKeyDown(unsigned key, unsigned flags) override;
  int OnChar(unsigned ch, unsigned flags) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0) override;
  pdf_rect GetFocusRect() const override { return pdf_rect(); }
  int IsModified() const override;
  vx_wstring GetListTooltip(const vx_gpoint& point) override;

  vx_wstring GetText() const;
  void SetText(const wchar_t* text);
  void AddString(const wchar_t* text);
  int GetSelect() const { return m_nSelect; }
  void SetSelect(int index);
  void SetEditSel(int start, int end);
  void GetEditSel(int& start, int& end) const;
  void SelectAll();
  void ClearSelection();
  int IsPopup() const { return m_bPopup; }
  void SetPopup(int open);
  // The edit part shows the list's current item, all selected.
  void SetSelectText();
  void SetFillerNotify(IPDW_Filler_Notify* notify);
  int IsEditable() const { return HasFlag(PCBS_ALLOWCUSTOMTEXT); }
  int GetPopupWhere() const { return m_nPopupWhere; }

  CPDW_CBEdit* GetEdit() const { return m_pEdit; }
  CPDW_CBButton* GetButton() const { return m_pButton; }
  CPDW_CBListBox* GetList() const { return m_pList; }

  void CreateEdit(const PDW_CREATEPARAM& param);
  void CreateButton(const PDW_CREATEPARAM& param);
  void CreateListBox(const PDW_CREATEPARAM& param);

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void OnCreate(PDW_CREATEPARAM& param) override;

 private:
  // Back to the rectangle before opening, when the list has content.
  void CloseList();
  float ListContentHeight() const;
  // A keyboard step in the closed list, reported to the filler as its
  // pop-up opening and closing; false when the filler stops it.
  bool ReportPopupStep(unsigned flags);

  CPDW_CBEdit* m_pEdit = nullptr;
  CPDW_CBButton* m_pButton = nullptr;
  CPDW_CBListBox* m_pList = nullptr;
  int m_bPopup = 0;
  pdf_rect m_rcOldWindow;
  int m_nPopupWhere = 0;
  int m_nSelect = -1;
  IPDW_Filler_Notify* m_pFillerNotify = nullptr;
};

#endif  // PDW_COMBOBOX_H

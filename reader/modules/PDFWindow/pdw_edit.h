// The text field inside a page: the edit control with its drawing, comb
// cells, clipboard, context menu, vertical scroll bar and the keystroke
// reports that let the form filler accept or refuse each change.
#ifndef PDW_EDIT_H
#define PDW_EDIT_H

#include "PDFWindow/pdw_editctrl.h"

class CPDW_ComboBox;
class pdf_font;
class pdf_pageobjects;
class pdf_pageobject_text;

// Class styles of a text field (the low half of its flags).
enum : unsigned {
  PES_MULTILINE = 0x0001u,
  PES_PASSWORD = 0x0002u,
  PES_LEFT = 0x0004u,
  PES_RIGHT = 0x0008u,
  PES_MIDDLE = 0x0010u,
  PES_TOP = 0x0020u,
  PES_BOTTOM = 0x0040u,
  PES_CENTER = 0x0080u,
  PES_CHARARRAY = 0x0100u,
  PES_AUTOSCROLL = 0x0200u,
  PES_AUTORETURN = 0x0400u,
  PES_UNDO = 0x0800u,
  PES_RICH = 0x1000u,
  PES_SPELLCHECK = 0x2000u,
  PES_TEXTOVERFLOW = 0x4000u,
  PES_NOREAD = 0x8000u
};

// Context-menu item identifiers; suggestions take the five after the last.
enum {
  PDW_MENU_CUT = 32753,
  PDW_MENU_COPY = 32754,
  PDW_MENU_PASTE = 32755,
  PDW_MENU_DELETE = 32756,
  PDW_MENU_CLEAR = 32757,
  PDW_MENU_SELECTALL = 32758,
  PDW_MENU_SUGGEST = 32759,
  PDW_MENU_SUGGEST_LAST = 32763
};

// The form filler's side: each keystroke, paste and list choice is offered
// before it is applied (rc 0 refuses it, exit stops the handler) and
// reported after. editOrList is 1 for a text field, 0 for a list.
class IPDW_Filler_Notify {
 public:
  virtual void QueryWherePopup(void* data, float popup_min, float popup_max, int& where,
                               float& popup_height) = 0;
  virtual void OnBeforeKeyStroke(int edit_or_list, void* data, int key_code, unsigned flags,
                                 vx_wstring& change, const vx_wstring& change_ex, int sel_start,
                                 int sel_end, int key_down, int& rc, int& exit) = 0;
  virtual void OnAfterKeyStroke(int edit_or_list, void* data, int& exit) = 0;
  // A paste the field's length limit cut: `kept` of its `given` characters
  // went in.
  virtual void OnTextCut(void* data, int kept, int given) {}
  virtual void OnPopupPreOpen(void* data, unsigned flags, int& exit) = 0;
  virtual void OnPopupPostOpen(void* data, unsigned flags, int& exit) = 0;

 protected:
  ~IPDW_Filler_Notify() {}
};

// The form layer turns rich text into its plain text; it installs this
// hook. Without it rich text is taken as plain.
typedef vx_wstring (*PDW_RichTextToPlain)(const vx_wstring& rich);
void PDW_SetRichTextToPlain(PDW_RichTextToPlain convert);

class CPDW_Edit : public CPDW_EditCtrl, public IVXE_OPNotify {
 public:
  CPDW_Edit();
  ~CPDW_Edit() override;

  vx_string GetClassName() const override { return "PDW Edit Class"; }
  int OnKeyDown(unsigned key, unsigned flags) override;
  int OnChar(unsigned ch, unsigned flags) override;
  int OnLButtonDblClk(const vx_gpoint& point, unsigned flags) override;
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnRButtonUp(const vx_gpoint& point, unsigned flags) override;
  int OnMouseWheel(short delta, const vx_gpoint& point, unsigned flags) override;
  pdf_rect GetFocusRect() const override { return pdf_rect(); }
  pdf_rect GetClientRect() const override;
  int WndHitTest(const vx_gpoint& point) const override;

  int IsTextFull() const override;
  void SetText(const wchar_t* text) override;
  void CopyText() override;
  void PasteText() override;
  void CutText() override;
  void ShowVScrollBar(int show) override;
  // Also on a read-only field: owners fill read-only fields this way.
  void InsertText(const wchar_t* text) override;
  virtual vx_wstring ClipboardText();

  void OnInsertWord(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) override;
  void OnInsertReturn(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) override;
  void OnBackSpace(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) override;
  void OnDelete(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) override;
  void OnClear(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) override;
  void OnSetText(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) override {}
  void OnInsertText(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) override;
  void OnAddUndo(IVXE_UndoItem* item) override;

  void ReplaceSel(const wchar_t* text);
  void SetAlignFormatH(int format, int paint);
  void SetAlignFormatV(int format, int paint);
  void SetHorzScale(int scale, int paint);
  void SetCharSpace(float space, int paint);
  void SetLineLeading(float leading, int paint);
  void SetLimitChar(int limit);
  void SetCharArray(int cells);
  // The size that fits one glyph of font into each of cells cells of rect;
  // 0 without a font, for a standard font or for a font without a box.
  static float GetCharArrayAutoFontSize(pdf_font* font, const pdf_rect& rect, int cells);
  void EnableSpellCheck(int on);
  int IsVScrollBarVisible() const;

  pdf_vt_wordrange GetSelectWordRange() const;
  int CanSelectAll() const;
  int CanClear() const;
  int CanCopy() const;
  int CanCut() const;
  int CanPaste();
  pdf_vt_wordrange GetSameWordsRange(const pdf_vt_wordplace& place, int latin, int arabic) const;
  pdf_vt_wordrange GetLatinWordsRange(const vx_gpoint& point) const;
  pdf_vt_wordrange GetLatinWordsRange(const pdf_vt_wordplace& place) const;
  pdf_vt_wordrange GetArabicWordsRange(const pdf_vt_wordplace& place) const;
  static pdf_vt_wordrange CombineWordRange(const pdf_vt_wordrange& a, const pdf_vt_wordrange& b);
  vx_gpoint GetWordRightBottomPoint(const pdf_vt_wordplace& place) const;

  vx_string GetSelectAppearanceStream(const vx_gpoint& offset) const;
  // A password field writes its mask character, never its text.
  vx_string GetTextAppearanceStream(const vx_gpoint& offset) const;
  vx_string GetCaretAppearanceStream(const vx_gpoint& offset) const;
  void GeneratePageObjects(pdf_pageobjects* objects, const vx_gpoint& offset,
                           std::vector<pdf_pageobject_text*>& made);
  void GeneratePageObjects(pdf_pageobjects* objects, const vx_gpoint& offset);

  void SetFillerNotify(IPDW_Filler_Notify* notify) { m_pFillerNotify = notify; }
  IPDW_Filler_Notify* GetFillerNotify() const { return m_pFillerNotify; }
  void SetComboBox(CPDW_ComboBox* combo) { m_pComboBox = combo; }
  IPDW_SpellCheck* GetSpellCheck() const { return m_pSpellCheck; }

 protected:
  void RePosChildWnd() override;
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;
  void OnCreated() override;
  void OnDestroy() override {}
  void OnSetFocus() override;
  void OnKillFocus() override;

 private:
  void SetParamByFlag();
  void RefreshSpellWords(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old);
  // Offers a change to the filler; false when it refused or asked to stop.
  bool BeforeKeyStroke(int key_code, unsigned flags, vx_wstring& change, int start, int end,
                       int& exit);
  bool AfterKeyStroke();
  vx_string CombStream() const;

  IPDW_Filler_Notify* m_pFillerNotify = nullptr;
  IPDW_SpellCheck* m_pSpellCheck = nullptr;
  int m_bFocus = 0;
  pdf_rect m_rcOldWindow;
  CPDW_ComboBox* m_pComboBox = nullptr;
};

#endif  // PDW_EDIT_H

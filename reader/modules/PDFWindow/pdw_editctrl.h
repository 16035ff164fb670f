// An edit engine inside a page: keys, characters and the mouse become
// engine calls, and the engine's notifications become a caret, scroll-bar
// updates and invalidations. It draws nothing; the text field on it does.
#ifndef PDW_EDITCTRL_H
#define PDW_EDITCTRL_H

#include "PDFEdit/vxe_edit.h"
#include "PDFWindow/pdw_wnd.h"

// CPDW_Caret and pdf_font appear below only as pointers, so their names suffice here; a source
// file that calls into either needs the full type.
class CPDW_Caret;
class pdf_font;

// What owners hear of an edit's changes (each edit operation with the new
// and the old word place).
class IPDW_Edit_Notify {
 public:
  // Every notification has an empty body, so an owner overrides just the ones it cares about.
  virtual void OnContentChange(const pdf_rect& content) {}
  virtual void OnInsertWord(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {}
  virtual void OnInsertReturn(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {}
  virtual void OnBackSpace(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {}
  virtual void OnDelete(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {}
  virtual void OnClear(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {}
  virtual void OnInsertText(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {}
  // Unlike the others this one carries the edit control itself, so one owner of several edits can
  // tell which of them added an undo step.
  virtual void OnAddUndo(CPDW_Edit* edit) {}

 protected:
  // Protected and not virtual: nobody can delete an owner through this interface, so an edit only
  // borrows the target it is given.
  ~IPDW_Edit_Notify() {}
};

// What the set-caret notification points at.
struct PDW_CARET_INFO {
  int bVisible = 0;
  vx_gpoint ptHead;
  vx_gpoint ptFoot;
};

// The two bases have separate jobs: the CPDW_Wnd overrides take input and window events, and the
// IOn methods take the engine's callbacks.
class CPDW_EditCtrl : public CPDW_Wnd, public IVXE_Notify {
 public:
  CPDW_EditCtrl();
  ~CPDW_EditCtrl() override;
  // Copying is barred because a copy would hold the same raw engine and caret pointers as its
  // source.
  CPDW_EditCtrl(const CPDW_EditCtrl&) = delete;
  CPDW_EditCtrl& operator=(const CPDW_EditCtrl&) = delete;

  int OnKeyDown(unsigned key, unsigned flags) override;
  int OnChar(unsigned ch, unsigned flags) override;
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;
  int OnMouseMove(const vx_gpoint& point, unsigned flags) override;
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0) override;
  float GetFontSize() const override;
  int IsModified() const override;
  void SetFontSize(float size) override;
  void SetCursor() override;

  virtual void SetAutoFontSize(int on, int paint);
  virtual int IsAutoFontSize() const;
  virtual int IsTextFull() const;
  virtual void SetText(const wchar_t* text);
  // The clipboard calls and ShowVScrollBar do nothing at this level; a derived control has to
  // override them to give them an effect.
  virtual void CopyText() {}
  virtual void PasteText() {}
  virtual void CutText() {}
  virtual void ShowVScrollBar(int show) {}
  // A whole code point: characters beyond U+FFFF stay one character.
  virtual void InsertWord(unsigned word, int charset);
  virtual void InsertReturn();
  virtual void InsertText(const wchar_t* text);

  // Horizontal scroll reports, both range and position, are dropped here; the vertical pair is
  // declared without a body and handled in the source file.
  void IOnSetScrollInfoX(float plate_min, float plate_max, float content_min, float content_max,
                         float small_step, float big_step) override {}
  void IOnSetScrollInfoY(float plate_min, float plate_max, float content_min, float content_max,
                         float small_step, float big_step) override;
  void IOnSetScrollPosX(float x) override {}
  void IOnSetScrollPosY(float y) override;
  void IOnSetCaret(int visible, const vx_gpoint& head, const vx_gpoint& foot,
                   const pdf_vt_wordplace& place) override;
  // Dropped as well: a change of section or word properties at the caret has no effect at this
  // level.
  void IOnCaretChange(const pdf_vt_secionprops& sec, const pdf_vt_wordprops& word) override {}
  void IOnContentChange(const pdf_rect& content) override;
  void IOnInvalidateRect(pdf_rect* rect) override;

  void Delete();
  void Backspace();
  void Clear();
  void Undo();
  void Redo();
  int CanUndo() const;
  int CanRedo() const;
  void SelectAll();
  void SetSel(int start, int end);
  void GetSel(int& start, int& end) const;
  vx_wstring GetText() const;
  vx_wstring GetText(int start, int end) const;
  void GetTextRange(const pdf_rect& rect, int& start, int& end) const;
  int GetCaret() const;
  void SetCaret(int index);
  int GetTotalWords() const;
  void SetScrollPos(const vx_gpoint& point);
  vx_gpoint GetScrollPos() const;
  pdf_rect GetContentRect() const;
  void Paint();
  void EnableEditRefresh(int enable);

  void GetCaretInfo(vx_gpoint& head, vx_gpoint& foot) const;
  void GetCaretPos(int& x, int& y) const;
  pdf_font* GetCaretFont() const;
  float GetCaretFontSize() const;
  void SetEditCaret(int visible);
  int IsWndHorV() const;
  // The caret shown at head and foot, hidden when this control lacks the
  // focus or holds a selection.
  void SetCaret(int visible, const vx_gpoint& head, const vx_gpoint& foot);

  IVXE_Edit* GetEdit() const { return m_pEdit; }
  CPDW_Caret* GetEditCaret() const { return m_pEditCaret; }
  // The pointer is stored without taking ownership, so the target must stay alive for as long as
  // it is set. Passing null detaches it.
  void SetEditNotify(IPDW_Edit_Notify* notify) { m_pEditNotify = notify; }
  IPDW_Edit_Notify* GetEditNotify() const { return m_pEditNotify; }
  // A negative charset reads as 1 while the field keeps its raw value: after SetCharSet(-1) this
  // returns 1, after SetCharSet(0) it returns 0.
  int GetCharSet() const { return m_nCharSet < 0 ? 1 : m_nCharSet; }
  void SetCharSet(int charset) { m_nCharSet = charset; }
  int IsMouseDown() const { return m_bMouseDown; }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void OnCreate(PDW_CREATEPARAM& param) override;
  void OnCreated() override;
  void CreateEditCaret(const PDW_CREATEPARAM& param);

  // Has no initializer, unlike the fields after it, so the constructor must set it before any
  // method reads it.
  IVXE_Edit* m_pEdit;
  // Starts null, so GetEditCaret can return null until a caret has been made.
  CPDW_Caret* m_pEditCaret = nullptr;
  int m_bMouseDown = 0;
  // Null while no owner listens, so it has to be tested before a call.
  IPDW_Edit_Notify* m_pEditNotify = nullptr;
  // May hold a negative value; GetCharSet is the reader that maps it to a usable one.
  int m_nCharSet = 1;
};

#endif  // PDW_EDITCTRL_H

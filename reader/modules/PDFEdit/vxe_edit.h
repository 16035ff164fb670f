// The edit engine: an editable text over one variable-text layout object,
// with a caret, a selection, scrolling inside a plate rectangle and
// notifications to its owner. It draws nothing itself; the appearance text
// and drawing functions walk its iterator, which reports edit space (the
// plate moved by scrolling and vertical alignment).
#ifndef VXE_EDIT_H
#define VXE_EDIT_H

#include <memory>
#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFEdit/vxe_undo.h"
#include "pdf/pdf_vt.h"
#include "pdf/pdf_vt_iterator.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class IVXE_Edit;
class CVXE_Edit;
class vx_matrix;
class vx_render_device;
class pdf_pageobjects;
class pdf_pageobject_text;

// Selection colours of DrawEdit (ARGB).
#define VXE_SELECT_BACKGROUND 0xFF003371u
#define VXE_SELECT_TEXT 0xFFFFFFFFu

class IVXE_Notify {
 public:
  virtual ~IVXE_Notify() {}
  virtual void IOnSetScrollInfoX(float plate_min, float plate_max, float content_min,
                                 float content_max, float small_step, float big_step) = 0;
  virtual void IOnSetScrollInfoY(float plate_min, float plate_max, float content_min,
                                 float content_max, float small_step, float big_step) = 0;
  virtual void IOnSetScrollPosX(float x) = 0;
  virtual void IOnSetScrollPosY(float y) = 0;
  virtual void IOnSetCaret(int visible, const vx_gpoint& head, const vx_gpoint& foot,
                           const pdf_vt_wordplace& place) = 0;
  virtual void IOnCaretChange(const pdf_vt_secionprops& sec, const pdf_vt_wordprops& word) = 0;
  virtual void IOnContentChange(const pdf_rect& content) = 0;
  // Null: the whole edit window.
  virtual void IOnInvalidateRect(pdf_rect* rect) = 0;
};

class IVXE_OPNotify {
 public:
  virtual ~IVXE_OPNotify() {}
  virtual void OnInsertWord(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) = 0;
  virtual void OnInsertReturn(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) = 0;
  virtual void OnBackSpace(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) = 0;
  virtual void OnDelete(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) = 0;
  virtual void OnClear(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) = 0;
  virtual void OnInsertText(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) = 0;
  virtual void OnSetText(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) = 0;
  // A step entered the undo history.
  virtual void OnAddUndo(IVXE_UndoItem* item) {}
};

// Walks the engine's text; positions are in edit space.
class IVXE_Iterator {
 public:
  virtual ~IVXE_Iterator() {}
  virtual int NextWord() = 0;
  virtual int NextLine() = 0;
  virtual int NextSection() = 0;
  virtual int PrevWord() = 0;
  virtual int PrevLine() = 0;
  virtual int PrevSection() = 0;
  virtual int GetWord(pdf_vt_word& word) const = 0;
  virtual int GetLine(pdf_vt_line& line) const = 0;
  virtual int GetSection(pdf_vt_section& section) const = 0;
  virtual void SetAt(int index) = 0;
  virtual void SetAt(const pdf_vt_wordplace& place) = 0;
  virtual const pdf_vt_wordplace& GetAt() const = 0;
  virtual IVXE_Edit* GetEdit() const = 0;
};

class IVXE_Edit {
 public:
  virtual ~IVXE_Edit() {}

  virtual void SetFontMap(IVXE_FontMap* font_map) = 0;
  virtual void SetNotify(IVXE_Notify* notify) = 0;
  virtual void SetOprNotify(IVXE_OPNotify* notify) = 0;
  virtual IVXE_Iterator* GetIterator() = 0;
  virtual pdf_vt* GetVariableText() = 0;
  virtual IVXE_FontMap* GetFontMap() = 0;
  virtual void Initialize() = 0;
  virtual void SetPlateRect(const pdf_rect& rect, int paint = 1) = 0;
  virtual void SetScrollPos(const vx_gpoint& point) = 0;
  virtual void SetAlignmentH(int align, int paint = 1) = 0;
  virtual void SetAlignmentV(int align, int paint = 1) = 0;
  virtual void SetPasswordChar(wchar_t ch, int paint = 1) = 0;
  virtual void SetLimitChar(int limit, int paint = 1) = 0;
  virtual void SetCharArray(int cells, int paint = 1) = 0;
  // SetText lays out only what the plate shows: for an appearance, never
  // for an edit a user types in.
  virtual void SetVisibleOnly(int on, int paint = 1) = 0;
  virtual void SetCharSpace(float space, int paint = 1) = 0;
  virtual void SetHorzScale(int scale, int paint = 1) = 0;
  virtual void SetLineLeading(float leading, int paint = 1) = 0;
  virtual void SetMultiLine(int multi, int paint = 1) = 0;
  virtual void SetAutoReturn(int on, int paint = 1) = 0;
  virtual void SetAutoFontSize(int on, int paint = 1) = 0;
  virtual int IsAutoFontSize() const = 0;
  virtual void SetAutoScroll(int on, int paint = 1) = 0;
  virtual void SetFontSize(float size, int paint = 1) = 0;
  virtual void SetTextOverflow(int allow, int paint = 1) = 0;

  // Property changes over the selection of a rich text, one undo step each.
  virtual int SetRichFontSize(float size) = 0;
  virtual int SetRichFontIndex(int index) = 0;
  virtual int SetRichTextColor(unsigned color) = 0;
  virtual int SetRichTextScript(int script) = 0;
  virtual int SetRichTextBold(int on) = 0;
  virtual int SetRichTextItalic(int on) = 0;
  virtual int SetRichTextUnderline(int on) = 0;
  virtual int SetRichTextCrossout(int on) = 0;
  virtual int SetRichTextCharSpace(float space) = 0;
  virtual int SetRichTextHorzScale(int scale) = 0;
  virtual int SetRichTextLineLeading(float leading) = 0;
  virtual int SetRichTextLineIndent(float indent) = 0;
  virtual int SetRichTextAlignment(int align) = 0;
  virtual void SetSel(int start, int end) = 0;
  // Mouse and keys; points in edit space. Shift extends the selection;
  // control moves by words (left, right) or to the text's ends (home, end).
  virtual void OnMouseDown(const vx_gpoint& point, int bShift, int bCtrl) = 0;
  virtual void OnMouseMove(const vx_gpoint& point, int bShift, int bCtrl) = 0;
  virtual void OnVK_UP(int bShift, int bCtrl) = 0;
  virtual void OnVK_DOWN(int bShift, int bCtrl) = 0;
  virtual void OnVK_LEFT(int bShift, int bCtrl) = 0;
  virtual void OnVK_RIGHT(int bShift, int bCtrl) = 0;
  virtual void OnVK_HOME(int bShift, int bCtrl) = 0;
  virtual void OnVK_END(int bShift, int bCtrl) = 0;
  virtual void GetSel(int& start, int& end) const = 0;
  virtual void SelectAll() = 0;
  virtual void SelectNone() = 0;
  virtual int GetCaret() const = 0;
  virtual pdf_vt_wordplace GetCaretWordPlace() const = 0;
  virtual vx_wstring GetSelText() const = 0;
  virtual vx_wstring GetText() const = 0;
  virtual int IsSelected() const = 0;
  virtual vx_gpoint GetScrollPos() const = 0;
  virtual pdf_rect GetPlateRect() const = 0;
  virtual pdf_rect GetContentRect() const = 0;
  virtual pdf_vt_wordrange GetVisibleWordRange() const = 0;
  virtual pdf_vt_wordrange GetWholeWordRange() const = 0;
  virtual pdf_vt_wordrange GetSelectWordRange() const = 0;

  virtual void SetText(const wchar_t* text, int charset = 1,
                       const pdf_vt_secionprops* sec = nullptr,
                       const pdf_vt_wordprops* word = nullptr) = 0;
  // Whole code points.
  virtual int InsertWord(wchar_t word, int charset = 1,
                         const pdf_vt_wordprops* props = nullptr) = 0;
  virtual int InsertReturn(const pdf_vt_secionprops* sec = nullptr,
                           const pdf_vt_wordprops* word = nullptr) = 0;
  virtual int InsertText(const wchar_t* text, int charset = 1,
                         const pdf_vt_secionprops* sec = nullptr,
                         const pdf_vt_wordprops* word = nullptr) = 0;
  virtual int Backspace() = 0;
  virtual int Delete() = 0;
  virtual int Clear() = 0;
  virtual void SetCaret(int index) = 0;
  virtual void Paint() = 0;
  virtual void EnableRefresh(int on) = 0;
  virtual void RefreshWordRange(const pdf_vt_wordrange& range) = 0;
  virtual void EnableNotify(int on) = 0;
  virtual void EnableOprNotify(int on) = 0;
  virtual int WordPlaceToWordIndex(const pdf_vt_wordplace& place) const = 0;
  virtual pdf_vt_wordplace WordIndexToWordPlace(int index) const = 0;
  virtual pdf_vt_wordplace SearchWordPlace(const vx_gpoint& point) const = 0;
  virtual float GetFontSize() const = 0;
  virtual wchar_t GetPasswordChar() const = 0;
  virtual int GetCharArray() const = 0;
  virtual int GetHorzScale() const = 0;
  virtual float GetCharSpace() const = 0;
  virtual vx_wstring GetRangeText(const pdf_vt_wordrange& range) const = 0;
  virtual int IsTextFull() const = 0;
  virtual int GetTotalWords() const = 0;
  virtual int IsMultiLine() const = 0;
  virtual int IsAutoScroll() const = 0;

  // Undo history: each change is one step unless grouped; at most 10,000
  // steps are kept, the oldest dropped first.
  virtual void EnableUndo(int on) = 0;
  virtual int Undo() = 0;
  virtual int Redo() = 0;
  virtual int CanUndo() const = 0;
  virtual int CanRedo() const = 0;
  virtual void ResetUndo() = 0;
  virtual int IsModified() const = 0;
  virtual void AddUndoItem(IVXE_UndoItem* item) = 0;
  // The history leaves the engine (which has none afterwards), to come back
  // to an engine made again for the same text: a field whose editor is
  // rebuilt while the person stays in it keeps its steps. Given back,
  // it replaces the engine's own; only an engine holding the text the
  // history was taken from may take it.
  virtual std::unique_ptr<CVXE_Undo> TakeUndo() = 0;
  virtual void PutUndo(std::unique_ptr<CVXE_Undo> history) = 0;
  // With `on`, characters typed one after another (InsertWord at the
  // caret where the last one went) are one step up to a word's end: a
  // word with the spaces after it, as text editors undo typing. Off by
  // default: one step a character.
  virtual void GroupTyping(int on) = 0;

  // Factories: a new layout object with an engine over it; DelEdit frees
  // both.
  static IVXE_Edit* NewEdit();
  static void DelEdit(IVXE_Edit* edit);
  // A copy over a copy of the layout object, with the same text, caret,
  // selection, scrolling and switches, no sinks and an empty history; null
  // for a null edit. Released with DelEdit.
  static IVXE_Edit* CloneEdit(IVXE_Edit* edit);

  // Content-stream text of the edit's characters (no BT/ET): a line's
  // characters as one string when continuous, else one by one; subWord
  // replaces every character (0: none).
  static vx_string GetEditAppearanceStream(IVXE_Edit* edit, const vx_gpoint& offset,
                                           const pdf_vt_wordrange* range, int continuous,
                                           wchar_t sub_word);
  // Paints the edit's characters (the selection as white on its background)
  // through the matrix, clipped to clip when it is not empty.
  static void DrawEdit(vx_render_device* device, const vx_matrix* matrix, IVXE_Edit* edit,
                       unsigned text_color, unsigned text_stroke_color, const pdf_rect& clip,
                       const vx_gpoint& offset, const pdf_vt_wordrange* range);
  // Text page objects of the edit's characters, one per line and font run,
  // in color (ARGB, alpha ignored), appended to objects and listed in made.
  static void GeneratePageObjects(pdf_pageobjects* objects, IVXE_Edit* edit,
                                  const vx_gpoint& offset, const pdf_vt_wordrange* range,
                                  unsigned color, std::vector<pdf_pageobject_text*>& made);
  // Filled rectangles behind the characters of the range.
  static vx_string GetSelectAppearanceStream(IVXE_Edit* edit, const vx_gpoint& offset,
                                             const pdf_vt_wordrange* range);
};

// The bytes that show a character in the font of the index; sub_word, when
// given, is written as a code as it is.
vx_string GetPDFWordString(IVXE_FontMap* font_map, int font_index, wchar_t word, wchar_t sub_word);

// Character metrics of the layout from a font map.
class CVXE_Provider : public pdfi_vt_provider {
 public:
  explicit CVXE_Provider(IVXE_FontMap* font_map);
  int GetCharWidth(int font, wchar_t ch, int style) override;
  int GetTypeAscent(int font) override;
  int GetTypeDescent(int font) override;
  int GetWordFontIndex(wchar_t ch, int charset, int font) override;
  bool IsLatinWord(wchar_t ch) override;
  int GetDefaultFontIndex() override { return 0; }
  IVXE_FontMap* GetFontMap() const { return m_pFontMap; }

 private:
  IVXE_FontMap* m_pFontMap;
};

class CVXE_Iterator : public IVXE_Iterator {
 public:
  CVXE_Iterator(CVXE_Edit* edit, pdf_vt_iterator* vt_iterator);
  int NextWord() override;
  int NextLine() override;
  int NextSection() override;
  int PrevWord() override;
  int PrevLine() override;
  int PrevSection() override;
  int GetWord(pdf_vt_word& word) const override;
  int GetLine(pdf_vt_line& line) const override;
  int GetSection(pdf_vt_section& section) const override;
  void SetAt(int index) override;
  void SetAt(const pdf_vt_wordplace& place) override;
  const pdf_vt_wordplace& GetAt() const override;
  IVXE_Edit* GetEdit() const override;

 private:
  CVXE_Edit* m_pEdit;
  pdf_vt_iterator* m_pVTIterator;
};

struct CVXE_LineRect {
  pdf_vt_wordrange range;
  pdf_rect rect;
};

// Line rectangles from one repaint to the next, and what changed.
class CVXE_Refresh {
 public:
  void BeginRefresh();
  void Push(const pdf_vt_wordrange& range, const pdf_rect& rect);
  void NoAnalyse();
  void Analyse(int alignment);
  void AddRefresh(const pdf_rect& rect);
  const std::vector<pdf_rect>& GetRefreshRects() const { return m_Refresh; }
  void EndRefresh();

 private:
  std::vector<CVXE_LineRect> m_New;
  std::vector<CVXE_LineRect> m_Old;
  std::vector<pdf_rect> m_Refresh;
};

enum REFRESH_PLAN_E : int { RP_ANALYSE = 0, RP_NOANALYSE = 1, RP_OPTIONAL = 2 };

// The property a rich-text change sets; 0-2 are section properties.
enum EDIT_PROPS_E : int {
  EP_LINELEADING = 0,
  EP_LINEINDENT,
  EP_ALIGNMENT,
  EP_FONTINDEX,
  EP_FONTSIZE,
  EP_WORDCOLOR,
  EP_SCRIPTTYPE,
  EP_UNDERLINE,
  EP_CROSSOUT,
  EP_CHARSPACE,
  EP_HORZSCALE,
  EP_BOLD,
  EP_ITALIC
};

class CVXE_Edit : public IVXE_Edit {
 public:
  explicit CVXE_Edit(pdf_vt* vt);
  ~CVXE_Edit() override;
  CVXE_Edit(const CVXE_Edit&) = delete;
  CVXE_Edit& operator=(const CVXE_Edit&) = delete;

  void SetFontMap(IVXE_FontMap* font_map) override;
  void SetNotify(IVXE_Notify* notify) override { m_pNotify = notify; }
  void SetOprNotify(IVXE_OPNotify* notify) override { m_pOprNotify = notify; }
  IVXE_Iterator* GetIterator() override;
  pdf_vt* GetVariableText() override { return m_pVT; }
  IVXE_FontMap* GetFontMap() override;
  void Initialize() override;
  void SetPlateRect(const pdf_rect& rect, int paint = 1) override;
  void SetScrollPos(const vx_gpoint& point) override;
  void SetAlignmentH(int align, int paint = 1) override;
  void SetAlignmentV(int align, int paint = 1) override;
  void SetPasswordChar(wchar_t ch, int paint = 1) override;
  void SetLimitChar(int limit, int paint = 1) override;
  void SetCharArray(int cells, int paint = 1) override;
  void SetVisibleOnly(int on, int paint = 1) override;
  void SetCharSpace(float space, int paint = 1) override;
  void SetHorzScale(int scale, int paint = 1) override;
  void SetLineLeading(float leading, int paint = 1) override;
  void SetMultiLine(int multi, int paint = 1) override;
  void SetAutoReturn(int on, int paint = 1) override;
  void SetAutoFontSize(int on, int paint = 1) override;
  int IsAutoFontSize() const override { return m_pVT->m_bAutoFontSize; }
  void SetAutoScroll(int on, int paint = 1) override;
  void SetFontSize(float size, int paint = 1) override;
  void SetTextOverflow(int allow, int paint = 1) override;

  int SetRichFontSize(float size) override;
  int SetRichFontIndex(int index) override;
  int SetRichTextColor(unsigned color) override;
  int SetRichTextScript(int script) override;
  int SetRichTextBold(int on) override;
  int SetRichTextItalic(int on) override;
  int SetRichTextUnderline(int on) override;
  int SetRichTextCrossout(int on) override;
  int SetRichTextCharSpace(float space) override;
  int SetRichTextHorzScale(int scale) override;
  int SetRichTextLineLeading(float leading) override;
  int SetRichTextLineIndent(float indent) override;
  int SetRichTextAlignment(int align) override;
  int SetRichTextProps(EDIT_PROPS_E prop, const pdf_vt_secionprops* sec,
                       const pdf_vt_wordprops* word);
  int SetSecProps(EDIT_PROPS_E prop, const pdf_vt_wordplace& place, const pdf_vt_secionprops* sec,
                  const pdf_vt_wordprops* word, const pdf_vt_wordrange& range, int bAddUndo);
  int SetWordProps(EDIT_PROPS_E prop, const pdf_vt_wordplace& place, const pdf_vt_wordprops* word,
                   const pdf_vt_wordrange& range, int bAddUndo);
  void PaintSetProps(EDIT_PROPS_E prop, const pdf_vt_wordrange& range);
  void SetSel(int start, int end) override;
  void SetSel(const pdf_vt_wordplace& begin, const pdf_vt_wordplace& end);
  // Moves the caret only; the old one is kept.
  void SetCaret(const pdf_vt_wordplace& place);
  void OnMouseDown(const vx_gpoint& point, int bShift, int bCtrl) override;
  void OnMouseMove(const vx_gpoint& point, int bShift, int bCtrl) override;
  void OnVK_UP(int bShift, int bCtrl) override;
  void OnVK_DOWN(int bShift, int bCtrl) override;
  void OnVK_LEFT(int bShift, int bCtrl) override;
  void OnVK_RIGHT(int bShift, int bCtrl) override;
  void OnVK_HOME(int bShift, int bCtrl) override;
  void OnVK_END(int bShift, int bCtrl) override;
  void GetSel(int& start, int& end) const override;
  void SelectAll() override;
  void SelectNone() override;
  int GetCaret() const override;
  pdf_vt_wordplace GetCaretWordPlace() const override { return m_wpCaret; }
  vx_wstring GetSelText() const override;
  vx_wstring GetText() const override;
  int IsSelected() const override { return m_SelBegin != m_SelEnd; }
  vx_gpoint GetScrollPos() const override { return m_ptScrollPos; }
  pdf_rect GetPlateRect() const override { return m_pVT->GetPlateRect(); }
  pdf_rect GetContentRect() const override;
  pdf_vt_wordrange GetVisibleWordRange() const override;
  pdf_vt_wordrange GetWholeWordRange() const override;
  pdf_vt_wordrange GetSelectWordRange() const override;

  void SetText(const wchar_t* text, int charset = 1, const pdf_vt_secionprops* sec = nullptr,
               const pdf_vt_wordprops* word = nullptr) override;
  int InsertWord(wchar_t word, int charset = 1, const pdf_vt_wordprops* props = nullptr) override;
  int InsertReturn(const pdf_vt_secionprops* sec = nullptr,
                   const pdf_vt_wordprops* word = nullptr) override;
  int InsertText(const wchar_t* text, int charset = 1, const pdf_vt_secionprops* sec = nullptr,
                 const pdf_vt_wordprops* word = nullptr) override;
  int Backspace() override;
  int Delete() override;
  int Clear() override;
  void SetCaret(int index) override;
  void Paint() override;
  void EnableRefresh(int on) override { m_bEnableRefresh = on; }
  void RefreshWordRange(const pdf_vt_wordrange& range) override;
  void EnableNotify(int on) override { m_bEnableNotify = on; }
  void EnableOprNotify(int on) override { m_bOprNotify = on; }
  int WordPlaceToWordIndex(const pdf_vt_wordplace& place) const override;
  pdf_vt_wordplace WordIndexToWordPlace(int index) const override;
  pdf_vt_wordplace SearchWordPlace(const vx_gpoint& point) const override;
  float GetFontSize() const override { return m_pVT->m_fFontSize; }
  wchar_t GetPasswordChar() const override { return m_pVT->m_wPasswordChar; }
  int GetCharArray() const override { return m_pVT->m_nCharArray; }
  int GetHorzScale() const override { return m_pVT->m_nHorzScale; }
  float GetCharSpace() const override { return m_pVT->m_fCharSpace; }
  vx_wstring GetRangeText(const pdf_vt_wordrange& range) const override;
  int IsTextFull() const override;
  int GetTotalWords() const override { return m_pVT->GetTotalWords(); }
  int IsMultiLine() const override { return m_pVT->m_bMultiLine; }
  int IsAutoScroll() const override { return m_bEnableScroll; }

  void EnableUndo(int on) override { m_bEnableUndo = on; }
  int Undo() override;
  int Redo() override;
  int CanUndo() const override { return m_bEnableUndo && m_Undo.CanUndo(); }
  int CanRedo() const override { return m_bEnableUndo && m_Undo.CanRedo(); }
  void ResetUndo() override { m_Undo.Reset(); }
  int IsModified() const override { return m_bEnableUndo && m_Undo.IsModified(); }
  void AddUndoItem(IVXE_UndoItem* item) override;
  std::unique_ptr<CVXE_Undo> TakeUndo() override;
  void PutUndo(std::unique_ptr<CVXE_Undo> history) override;
  void GroupTyping(int on) override { m_bGroupTyping = on; }
  void BeginGroupUndo(const vx_wstring& title);
  void EndGroupUndo();
  int IsGroupOpen() const { return m_pGroupUndoItem != nullptr; }

  // The operations as undo items replay them: bAddUndo records a step,
  // bPaint lays out and repaints.
  int InsertWord(wchar_t word, int charset, const pdf_vt_wordprops* props, int bAddUndo,
                 int bPaint);
  int InsertReturn(const pdf_vt_secionprops* sec, const pdf_vt_wordprops* word, int bAddUndo,
                   int bPaint);
  int InsertText(const wchar_t* text, int charset, const pdf_vt_secionprops* sec,
                 const pdf_vt_wordprops* word, int bAddUndo, int bPaint);
  int Backspace(int bAddUndo, int bPaint);
  int Delete(int bAddUndo, int bPaint);
  int Clear(int bAddUndo, int bPaint);
  // Places the caret at a character index with nothing selected, for
  // replays (no notifications of its own).
  void ReplayCaret(int index);
  void ReplaySel(int begin, int end);

  CVXE_Edit* CloneWithVariableText(pdf_vt* vt) const;
  int IsTextOverflow() const;
  int GetTotalLines() const;
  float GetFixFontSize() const { return static_cast<float>(m_nFixFontSize); }
  // Layout space (the layout object's own) to edit space and back.
  vx_gpoint VTToEdit(const vx_gpoint& point) const;
  vx_gpoint EditToVT(const vx_gpoint& point) const;
  pdf_rect VTToEdit(const pdf_rect& rect) const;
  const CVXE_Refresh& GetRefresh() const { return m_Refresh; }

 private:
  bool Initialized() const { return m_pVT->m_bInitialized != 0; }
  bool NotifyFree() const { return m_bEnableNotify && m_pNotify && !m_bNotifyFlag; }
  float GetYOffset() const;
  void CaretHeadFoot(float& x, float& head, float& foot) const;
  void SetCaretOrigin();
  void SetCaretInfo();
  void RearrangeAll();
  void RearrangePart(const pdf_vt_wordrange& range);
  void SendScrollInfo();
  void SetScrollLimit();
  void ScrollToCaret();
  void SetScrollPosX(float x);
  void SetScrollPosY(float y);
  void Refresh(REFRESH_PLAN_E plan, const pdf_vt_wordrange* range1 = nullptr,
               const pdf_vt_wordrange* range2 = nullptr);
  void RefreshPushLineRects(const pdf_vt_wordrange& range);
  void RefreshPushRandomRects(const pdf_vt_wordrange& range);
  void WalkCharRects(const pdf_vt_wordrange& range, bool send);
  void AddEditUndoItem(CVXE_UndoItem* item);
  // With fit text on, tries op on a copy at the fixed font size and turns
  // automatic font size on when the result would not fit, off when it would.
  template <typename Op>
  void FitTextTrial(Op op);
  pdf_vt_wordplace PrevPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace NextPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace WordLeft(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace WordRight(const pdf_vt_wordplace& place) const;
  // The character between index and index + 1; -1 for a paragraph break.
  long CharAt(int index) const;
  void MoveTo(const pdf_vt_wordplace& place);
  // The shift branch of the keys; stop_if_same for the arrows.
  void ExtendTo(const pdf_vt_wordplace& place, bool stop_if_same);
  void SettleCaret(bool new_origin);
  bool Recording(int bAddUndo) const { return bAddUndo && m_bEnableUndo && !m_Undo.IsWorking(); }
  // Runs op after deleting a selection, both as one undo step.
  template <typename Op>
  int OverSelection(int bAddUndo, int bPaint, Op op);
  void AfterEdit(const pdf_vt_wordplace& old, const pdf_vt_wordplace& from, int bPaint = 1);

  pdf_vt* m_pVT;
  IVXE_Notify* m_pNotify = nullptr;
  IVXE_OPNotify* m_pOprNotify = nullptr;
  CVXE_Provider* m_pVTProvider = nullptr;
  pdf_vt_wordplace m_wpCaret;
  pdf_vt_wordplace m_wpOldCaret;
  pdf_vt_wordplace m_SelBegin;
  pdf_vt_wordplace m_SelEnd;
  vx_gpoint m_ptScrollPos;
  vx_gpoint m_ptRefreshScrollPos;
  int m_bEnableScroll = 0;
  CVXE_Iterator* m_pIterator = nullptr;
  CVXE_Refresh m_Refresh;
  vx_gpoint m_ptCaret;
  int m_nAlignment = 0;
  int m_bNotifyFlag = 0;
  int m_bEnableOverflow = 0;
  int m_bEnableRefresh = 1;
  pdf_rect m_rcOldContent;
  int m_bEnableNotify = 1;
  int m_bOprNotify = 0;
  int m_nFixFontSize = 14;
  CVXE_Undo m_Undo;
  int m_bEnableUndo = 1;
  int m_bGroupTyping = 0;
  CVXE_GroupUndoItem* m_pGroupUndoItem = nullptr;
  // Adds a typed character's step to the typing run it continues, or as a
  // new run.
  void AddTypedUndoItem(CVXE_UndoItem* item, int before, int after, wchar_t word);
};

#endif  // VXE_EDIT_H

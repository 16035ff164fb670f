/*
 * Implements the text editing engine over a pdf_vt layout object: caret, selection, scrolling,
 * editing, rich-text properties and undo. Input handlers turn points and keys into word places,
 * and the editing methods change the layout, record an undo item with character indices and pass
 * through AfterEdit, which lays out, scrolls and refreshes. Layout coordinates are turned into
 * edit coordinates by VTToEdit, which applies scrolling and vertical alignment. The layout has one
 * iterator that nearly all methods move, so a walk must set its place again after calling another
 * method. Notifications run under a flag that keeps them from nesting. Undo items replay through
 * the same editing methods with recording switched off.
 */
#include "PDFEdit/vxe_edit.h"

#include <assert.h>
#include <math.h>

#include <algorithm>

#include "PDFEdit/vxe_settings.h"
#include "pdf/pdf_font.h"

namespace {

// Coordinates closer than this count as equal, which absorbs rounding: FloatLess(1.0, 1.00005) is
// false.
const float kEpsilon = 0.0001f;
bool FloatEqual(float a, float b) { return fabsf(a - b) < kEpsilon; }
bool FloatLess(float a, float b) { return a < b && !FloatEqual(a, b); }
bool FloatGreater(float a, float b) { return a > b && !FloatEqual(a, b); }

pdf_rect Union(const pdf_rect& a, const pdf_rect& b) {
  // pdf_rect takes left, right, bottom, top in that order, and top is the larger y.
  return pdf_rect(std::min(a.left, b.left), std::max(a.right, b.right),
                  std::min(a.bottom, b.bottom), std::max(a.top, b.top));
}

bool RectContains(const pdf_rect& outer, const pdf_rect& inner) {
  // Edges may touch, so a rectangle contains an equal one; AddRefresh relies on this to drop
  // duplicates.
  return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
         inner.top <= outer.top;
}

// Places compared by section and line only.
bool LineAfter(const pdf_vt_wordplace& a, const pdf_vt_wordplace& b) {
  if (a.nSec != b.nSec) return a.nSec > b.nSec;
  return a.nLine > b.nLine;
}

// Sets a flag for the duration of a notification, so none nests.
class notify_guard {
 public:
  explicit notify_guard(int& flag) : m_Flag(flag) { m_Flag = 1; }
  // Clearing in the destructor also covers an early return out of the guarded block.
  ~notify_guard() { m_Flag = 0; }

 private:
  int& m_Flag;
};

}  // namespace

// ------------------------------------------------------------------ provider

CVXE_Provider::CVXE_Provider(IVXE_FontMap* font_map) : m_pFontMap(font_map) {
  assert(m_pFontMap != nullptr && "m_pFontMap != nullptr");
}

// A missing font or a character without a code measures 0, so it takes no room in the layout. The
// font's width is cut to a whole number.
int CVXE_Provider::GetCharWidth(int font, wchar_t ch, int) {
  pdf_font* pdf = m_pFontMap->GetPDFFont(font);
  if (!pdf) return 0;
  int code = m_pFontMap->CharCodeFromUnicode(font, ch);
  if (code < 0) return 0;
  return static_cast<int>(pdf->GetCharWidthF(static_cast<uint32_t>(code), 0));
}

int CVXE_Provider::GetTypeAscent(int font) {
  pdf_font* pdf = m_pFontMap->GetPDFFont(font);
  return pdf ? pdf->GetAscent() : 0;
}

int CVXE_Provider::GetTypeDescent(int font) {
  pdf_font* pdf = m_pFontMap->GetPDFFont(font);
  return pdf ? pdf->GetDescent() : 0;
}

int CVXE_Provider::GetWordFontIndex(wchar_t ch, int charset, int font) {
  return m_pFontMap->GetWordFontIndex(ch, charset, font);
}

// Letters, the hyphen (0x2D) and the apostrophe (0x27) count as parts of one word, as do 0xC0 to
// 0x2AF. IsLetter below accepts the same set for moving by words.
bool CVXE_Provider::IsLatinWord(wchar_t ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == 0x2D || ch == 0x27 ||
         (ch >= 0xC0 && ch <= 0x2AF);
}

// ------------------------------------------------------------------ iterator

CVXE_Iterator::CVXE_Iterator(CVXE_Edit* edit, pdf_vt_iterator* vt_iterator)
    : m_pEdit(edit), m_pVTIterator(vt_iterator) {
  assert(m_pVTIterator != nullptr && "m_pVTIterator != nullptr");
}

int CVXE_Iterator::NextWord() { return m_pVTIterator->NextWord(); }
int CVXE_Iterator::NextLine() { return m_pVTIterator->NextLine(); }
int CVXE_Iterator::NextSection() { return m_pVTIterator->NextSection(); }
int CVXE_Iterator::PrevWord() { return m_pVTIterator->PrevWord(); }
int CVXE_Iterator::PrevLine() { return m_pVTIterator->PrevLine(); }
int CVXE_Iterator::PrevSection() { return m_pVTIterator->PrevSection(); }
void CVXE_Iterator::SetAt(int index) { m_pVTIterator->SetAt(index); }
void CVXE_Iterator::SetAt(const pdf_vt_wordplace& place) { m_pVTIterator->SetAt(place); }
const pdf_vt_wordplace& CVXE_Iterator::GetAt() const { return m_pVTIterator->GetAt(); }
IVXE_Edit* CVXE_Iterator::GetEdit() const { return m_pEdit; }

// Only the position is converted. The conversion to edit space is a pure shift, so widths, ascents
// and descents hold in both spaces.
int CVXE_Iterator::GetWord(pdf_vt_word& word) const {
  assert(m_pEdit != nullptr && "m_pEdit != nullptr");
  if (!m_pVTIterator->GetWord(word)) return 0;
  word.ptPos = m_pEdit->VTToEdit(word.ptPos);
  return 1;
}

int CVXE_Iterator::GetLine(pdf_vt_line& line) const {
  assert(m_pEdit != nullptr && "m_pEdit != nullptr");
  if (!m_pVTIterator->GetLine(line)) return 0;
  line.ptPos = m_pEdit->VTToEdit(line.ptPos);
  return 1;
}

int CVXE_Iterator::GetSection(pdf_vt_section& section) const {
  assert(m_pEdit != nullptr && "m_pEdit != nullptr");
  if (!m_pVTIterator->GetSection(section)) return 0;
  // A section carries a rectangle instead of a position, so both of its corners are shifted.
  section.rcSection = m_pEdit->VTToEdit(section.rcSection);
  return 1;
}

// ------------------------------------------------------------------- refresh

void CVXE_Refresh::BeginRefresh() {
  m_Refresh.clear();
  // The lines pushed last time become the old state to compare with. A moved-from vector has no
  // promised content, hence the clear that follows.
  m_Old = std::move(m_New);
  m_New.clear();
}

void CVXE_Refresh::Push(const pdf_vt_wordrange& range, const pdf_rect& rect) {
  m_New.push_back(CVXE_LineRect{range, rect});
}

// Takes the old and the new line boxes, so the area that text has left is covered as well as the
// area it now fills.
void CVXE_Refresh::NoAnalyse() {
  for (const CVXE_LineRect& l : m_Old) AddRefresh(l.rect);
  for (const CVXE_LineRect& l : m_New) AddRefresh(l.rect);
}

// Compares the old and new lines by their number and adds the areas that differ. Lines present on
// one side only are added whole.
void CVXE_Refresh::Analyse(int alignment) {
  bool moved = false;
  size_t count = std::max(m_Old.size(), m_New.size());
  for (size_t i = 0; i < count; i++) {
    const CVXE_LineRect* old_line = i < m_Old.size() ? &m_Old[i] : nullptr;
    const CVXE_LineRect* new_line = i < m_New.size() ? &m_New[i] : nullptr;
    if (!new_line) {
      AddRefresh(old_line->rect);
      continue;
    }
    if (!old_line) {
      AddRefresh(new_line->rect);
      continue;
    }
    const pdf_rect& o = old_line->rect;
    const pdf_rect& n = new_line->rect;
    // Once one line has changed its top or height, the lines below it are taken as shifted too and
    // are no longer compared in detail.
    if (moved) {
      AddRefresh(Union(o, n));
      continue;
    }
    if (old_line->range.wpBegin == new_line->range.wpBegin &&
        old_line->range.wpEnd == new_line->range.wpEnd && o.left == n.left && o.right == n.right &&
        o.bottom == n.bottom && o.top == n.top)
      continue;
    if (!FloatEqual(o.top, n.top) || !FloatEqual(o.Height(), n.Height())) {
      moved = true;
      AddRefresh(Union(o, n));
      continue;
    }
    if (alignment == 0 && old_line->range.wpBegin == new_line->range.wpBegin &&
        FloatEqual(o.left, n.left)) {
      // With left alignment and an unmoved start only the right end differs. Growing from right
      // edge 80 to 100 adds the strip 80 to 100; shrinking from 80 to 60 adds 60 to 80.
      float dw = n.Width() - o.Width();
      if (dw > 0)
        AddRefresh(pdf_rect(n.right - dw, n.right, n.bottom, n.top));
      else
        AddRefresh(pdf_rect(n.right, n.right - dw, n.bottom, n.top));
    } else {
      // With other alignments a width change moves the line's start too, so both boxes are needed
      // whole.
      AddRefresh(Union(o, n));
    }
  }
}

void CVXE_Refresh::AddRefresh(const pdf_rect& rect) {
  // A rectangle already inside a listed one is skipped. The reverse is not checked, so smaller
  // entries stay in the list when a larger one arrives.
  for (const pdf_rect& r : m_Refresh)
    if (RectContains(r, rect)) return;
  m_Refresh.push_back(rect);
}

void CVXE_Refresh::EndRefresh() { m_Refresh.clear(); }

// -------------------------------------------------------------------- engine

CVXE_Edit::CVXE_Edit(pdf_vt* vt) : m_pVT(vt) { assert(m_pVT != nullptr && "pVT != nullptr"); }

// The layout object must still be alive here, because the provider is taken off it before being
// deleted. It is not deleted by the engine; DelEdit does that afterwards.
CVXE_Edit::~CVXE_Edit() {
  if (m_pVTProvider) {
    if (m_pVT->GetProvider() == m_pVTProvider) m_pVT->SetProvider(nullptr);
    delete m_pVTProvider;
  }
  delete m_pIterator;
}

void CVXE_Edit::SetFontMap(IVXE_FontMap* font_map) {
  assert(font_map != nullptr && "m_pFontMap != nullptr");
  // The old provider is detached before its deletion, so the layout object does not keep a pointer
  // to it. A provider set by someone else is left in place.
  if (m_pVTProvider && m_pVT->GetProvider() == m_pVTProvider) m_pVT->SetProvider(nullptr);
  delete m_pVTProvider;
  m_pVTProvider = new CVXE_Provider(font_map);
  m_pVT->SetProvider(m_pVTProvider);
}

// Created on first use and kept until the engine is destroyed. Callers share this one object and
// must not delete it.
IVXE_Iterator* CVXE_Edit::GetIterator() {
  if (!m_pIterator) m_pIterator = new CVXE_Iterator(this, m_pVT->GetIterator());
  return m_pIterator;
}

IVXE_FontMap* CVXE_Edit::GetFontMap() {
  return m_pVTProvider ? m_pVTProvider->GetFontMap() : nullptr;
}

void CVXE_Edit::Initialize() {
  m_pVT->Initialize();
  m_wpCaret = m_pVT->GetBeginWordPlace();
  // Both caret places start out equal, so the first SetCaretInfo sees no caret change to report.
  m_wpOldCaret = m_wpCaret;
  SetCaretOrigin();
}

void CVXE_Edit::SetPlateRect(const pdf_rect& rect, int paint) {
  m_pVT->SetPlateRect(rect);
  // Scrolling starts at the plate's top left corner, where VTToEdit shifts nothing apart from the
  // vertical alignment. Setting the plate again therefore drops any earlier scrolling.
  m_ptScrollPos = vx_gpoint(rect.left, rect.top);
  if (paint) Paint();
}

// Each generated setter stores its value in the layout object and lays out again only when paint
// is set. To change several settings, pass 0 for all but the last one. Before Initialize, Paint
// does nothing.
#define VXE_SETTING(method, type, member)     \
  void CVXE_Edit::method(type v, int paint) { \
    m_pVT->member = v;                        \
    if (paint) Paint();                       \
  }
VXE_SETTING(SetAlignmentH, int, m_nAlignment)
VXE_SETTING(SetPasswordChar, wchar_t, m_wPasswordChar)
VXE_SETTING(SetLimitChar, int, m_nLimitChar)
VXE_SETTING(SetCharArray, int, m_nCharArray)
VXE_SETTING(SetVisibleOnly, int, m_bVisibleOnly)
VXE_SETTING(SetCharSpace, float, m_fCharSpace)
VXE_SETTING(SetHorzScale, int, m_nHorzScale)
VXE_SETTING(SetLineLeading, float, m_fLineLeading)
VXE_SETTING(SetMultiLine, int, m_bMultiLine)
VXE_SETTING(SetAutoReturn, int, m_bAutoReturn)
VXE_SETTING(SetAutoFontSize, int, m_bAutoFontSize)
#undef VXE_SETTING

void CVXE_Edit::SetFontSize(float size, int paint) {
  m_pVT->m_fFontSize = size;
  // The whole part is remembered as the fixed size, so 9.5 gives 9. A value of 0 turns off the
  // trial in FitTextTrial and the overflow check in InsertWord.
  m_nFixFontSize = static_cast<int>(size);
  if (paint) Paint();
}

void CVXE_Edit::SetAlignmentV(int align, int paint) {
  // Vertical alignment is kept here and not in the layout object; it takes effect through
  // GetYOffset when coordinates are converted.
  m_nAlignment = align;
  if (paint) Paint();
}

void CVXE_Edit::SetAutoScroll(int on, int paint) {
  m_bEnableScroll = on;
  if (paint) Paint();
}

void CVXE_Edit::SetTextOverflow(int allow, int paint) {
  m_bEnableOverflow = allow;
  if (paint) Paint();
}

// ----------------------------------------------------------- coordinates

float CVXE_Edit::GetYOffset() const {
  // The free height decides the shift: a plate 100 high with content 40 high gives 30 for
  // alignment 1 and 60 for other non-zero values. Content taller than the plate makes it negative.
  if (m_nAlignment == 0) return 0;
  pdf_rect plate = m_pVT->GetPlateRect();
  pdf_rect content = m_pVT->GetContentRect();
  float diff = plate.Height() - content.Height();
  return m_nAlignment == 1 ? diff / 2 : diff;
}

// Shifts a layout point by the scrolling and the vertical offset. With the plate's left at 0 and
// the scroll position at 15, layout x 40 becomes 25.
vx_gpoint CVXE_Edit::VTToEdit(const vx_gpoint& point) const {
  pdf_rect plate = m_pVT->GetPlateRect();
  return vx_gpoint(point.x - (m_ptScrollPos.x - plate.left),
                   point.y - (m_ptScrollPos.y + GetYOffset() - plate.top));
}

// The exact inverse of VTToEdit. A change to one must be made in the other, or clicks land beside
// the characters that are drawn.
vx_gpoint CVXE_Edit::EditToVT(const vx_gpoint& point) const {
  pdf_rect plate = m_pVT->GetPlateRect();
  return vx_gpoint(point.x + (m_ptScrollPos.x - plate.left),
                   point.y + (GetYOffset() + m_ptScrollPos.y - plate.top));
}

pdf_rect CVXE_Edit::VTToEdit(const pdf_rect& rect) const {
  vx_gpoint lb = VTToEdit(vx_gpoint(rect.left, rect.bottom));
  vx_gpoint rt = VTToEdit(vx_gpoint(rect.right, rect.top));
  return pdf_rect(lb.x, rt.x, lb.y, rt.y);
}

pdf_rect CVXE_Edit::GetContentRect() const { return VTToEdit(m_pVT->GetContentRect()); }

// ----------------------------------------------------------------- caret

void CVXE_Edit::CaretHeadFoot(float& x, float& head, float& foot) const {
  // All three stay 0 when the caret's place has neither a character nor a line.
  x = head = foot = 0;
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(m_wpCaret);
  pdf_vt_word word;
  pdf_vt_line line;
  if (it->GetWord(word)) {
    // The caret stands behind the character at its place, hence the added width. A place without a
    // character, such as a line's start, uses the line's own position and height.
    x = word.ptPos.x + word.fWidth;
    head = word.ptPos.y + word.fAscent;
    foot = word.ptPos.y + word.fDescent;
  } else if (it->GetLine(line)) {
    x = line.ptPos.x;
    head = line.ptPos.y + line.fAscent;
    foot = line.ptPos.y + line.fDescent;
  }
}

// Stores the caret's layout position in m_ptCaret. The Up and Down keys use it as their reference
// and do not update it, so moving through a short line and on to a long one returns to the earlier
// column.
void CVXE_Edit::SetCaretOrigin() {
  if (!Initialized()) return;
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(m_wpCaret);
  pdf_vt_word word;
  pdf_vt_line line;
  if (it->GetWord(word))
    m_ptCaret = vx_gpoint(word.ptPos.x + word.fWidth, word.ptPos.y);
  else if (it->GetLine(line))
    m_ptCaret = line.ptPos;
}

void CVXE_Edit::SetCaretInfo() {
  if (NotifyFree()) {
    float x, head, foot;
    CaretHeadFoot(x, head, foot);
    notify_guard guard(m_bNotifyFlag);
    // The first argument tells whether the selection is empty; the two points are the caret's top
    // and bottom in edit space.
    m_pNotify->IOnSetCaret(m_SelBegin == m_SelEnd, VTToEdit(vx_gpoint(x, head)),
                           VTToEdit(vx_gpoint(x, foot)), m_wpCaret);
  }
  // The guard above has ended with its block. If it were still in force, m_bNotifyFlag would be
  // set and this second notification would never be sent.
  if (m_wpCaret != m_wpOldCaret && m_bEnableNotify && m_pVT->m_bRichText && m_pNotify &&
      !m_bNotifyFlag) {
    pdf_vt_secionprops sec;
    pdf_vt_wordprops word;
    pdf_vt_iterator* it = m_pVT->GetIterator();
    it->SetAt(m_wpCaret);
    pdf_vt_word w;
    pdf_vt_section s;
    // Where there is no character or section, the default-made records are passed on.
    if (it->GetWord(w)) word = w.Props;
    if (it->GetSection(s)) sec = s.Props;
    notify_guard guard(m_bNotifyFlag);
    m_pNotify->IOnCaretChange(sec, word);
  }
}

// ---------------------------------------------------------------- layout

void CVXE_Edit::Paint() {
  // The order matters: layout first, since scrolling needs the new caret position, and the refresh
  // after scrolling, since its rectangles depend on the scroll position. The caret is reported
  // last with its final coordinates.
  if (!Initialized()) return;
  RearrangeAll();
  ScrollToCaret();
  Refresh(RP_NOANALYSE);
  SetCaretOrigin();
  SetCaretInfo();
}

void CVXE_Edit::RearrangeAll() {
  if (!Initialized()) return;
  // A place names a section, a line and a word, and laying out can move line breaks. The caret is
  // therefore brought up to date on both sides of the layout.
  m_pVT->UpdateWordPlace(m_wpCaret);
  m_pVT->RearrangeAll();
  m_pVT->UpdateWordPlace(m_wpCaret);
  SendScrollInfo();
}

void CVXE_Edit::RearrangePart(const pdf_vt_wordrange& range) {
  if (!Initialized()) return;
  m_pVT->UpdateWordPlace(m_wpCaret);
  // The same steps as RearrangeAll, limited to the sections of the range.
  m_pVT->RearrangePart(range);
  m_pVT->UpdateWordPlace(m_wpCaret);
  SendScrollInfo();
}

void CVXE_Edit::SendScrollInfo() {
  if (!m_bEnableNotify || !m_pNotify) return;
  pdf_rect plate = m_pVT->GetPlateRect();
  pdf_rect content = m_pVT->GetContentRect();
  if (!m_bNotifyFlag) {
    notify_guard guard(m_bNotifyFlag);
    // Each axis gets the plate's range, the content's range, a third of the plate and the whole
    // plate: a plate 90 wide passes 30 and 90.
    m_pNotify->IOnSetScrollInfoX(plate.left, plate.right, content.left, content.right,
                                 plate.Width() / 3, plate.Width());
    m_pNotify->IOnSetScrollInfoY(plate.bottom, plate.top, content.bottom, content.top,
                                 plate.Height() / 3, plate.Height());
  }
  // A content change is reported for a new width or height only; content that moves without
  // changing size is not.
  if (content.Width() != m_rcOldContent.Width() || content.Height() != m_rcOldContent.Height()) {
    if (!m_bNotifyFlag) {
      notify_guard guard(m_bNotifyFlag);
      m_pNotify->IOnContentChange(content);
    }
    m_rcOldContent = content;
  }
}

// ------------------------------------------------------------- scrolling

void CVXE_Edit::SetScrollPosX(float x) {
  // An unchanged position ends here, so repeated calls cause neither a refresh nor a notification.
  if (FloatEqual(m_ptScrollPos.x, x)) return;
  // Stored before the refresh, which compares it with the last refreshed position to notice that
  // everything has moved.
  m_ptScrollPos.x = x;
  Refresh(RP_NOANALYSE);
  if (NotifyFree()) {
    notify_guard guard(m_bNotifyFlag);
    m_pNotify->IOnSetScrollPosX(x);
  }
}

void CVXE_Edit::SetScrollPosY(float y) {
  if (FloatEqual(m_ptScrollPos.y, y)) return;
  m_ptScrollPos.y = y;
  Refresh(RP_NOANALYSE);
  if (NotifyFree()) {
    notify_guard guard(m_bNotifyFlag);
    m_pNotify->IOnSetScrollPosY(y);
  }
}

// Keeps the scroll position inside the content. Content narrower or lower than the plate is put
// back to the plate's corner.
void CVXE_Edit::SetScrollLimit() {
  if (!Initialized() || !m_bEnableScroll) return;
  pdf_rect p = m_pVT->GetPlateRect();
  pdf_rect c = m_pVT->GetContentRect();
  if (FloatGreater(p.Width(), c.Width())) {
    SetScrollPosX(p.left);
  } else if (FloatLess(m_ptScrollPos.x, c.left)) {
    SetScrollPosX(c.left);
  } else if (FloatGreater(m_ptScrollPos.x, c.right - p.Width())) {
    // The position is the left edge of the visible part, so it ends one plate width before the
    // content does: content from 0 to 300 in a plate 100 wide allows 0 to 200.
    SetScrollPosX(c.right - p.Width());
  }
  if (FloatGreater(p.Height(), c.Height())) {
    SetScrollPosY(p.top);
  } else if (FloatLess(m_ptScrollPos.y, c.bottom + p.Height())) {
    // Vertically the position is the top edge and y grows upwards. Content from 100 down to -200
    // in a plate 100 high allows -100 to 100.
    SetScrollPosY(c.bottom + p.Height());
  } else if (FloatGreater(m_ptScrollPos.y, c.top)) {
    SetScrollPosY(c.top);
  }
}

void CVXE_Edit::ScrollToCaret() {
  // Limits come first: after a deletion the old position may lie beyond the shorter content.
  SetScrollLimit();
  if (!Initialized()) return;
  pdf_rect p = m_pVT->GetPlateRect();
  float x, head, foot;
  CaretHeadFoot(x, head, foot);
  vx_gpoint head_e = VTToEdit(vx_gpoint(x, head));
  vx_gpoint foot_e = VTToEdit(vx_gpoint(x, foot));
  if (!FloatEqual(p.left, p.right)) {
    // The comparison is made in edit space, but the new position is set in layout space. A caret
    // left of the plate is brought to its left edge, one right of it to its right edge.
    if (FloatLess(head_e.x, p.left) || FloatEqual(head_e.x, p.left)) {
      if (m_bEnableScroll) SetScrollPosX(x);
    } else if (FloatGreater(head_e.x, p.right)) {
      if (m_bEnableScroll) SetScrollPosX(x - p.Width());
    }
  }
  if (!FloatEqual(p.top, p.bottom)) {
    // A caret below the plate is brought up until its foot meets the bottom edge: foot -40 with a
    // plate 100 high gives position 60. A caret that reaches past both edges moves nothing, so the
    // text does not jump back and forth.
    if ((FloatLess(foot_e.y, p.bottom) || FloatEqual(foot_e.y, p.bottom)) &&
        FloatLess(head_e.y, p.top)) {
      if (m_bEnableScroll) SetScrollPosY(foot + p.Height());
    } else if (FloatGreater(head_e.y, p.top) && FloatGreater(foot_e.y, p.bottom)) {
      if (m_bEnableScroll) SetScrollPosY(head);
    }
  }
}

void CVXE_Edit::SetScrollPos(const vx_gpoint& point) {
  if (m_bEnableScroll && Initialized()) {
    SetScrollPosX(point.x);
    SetScrollPosY(point.y);
  }
  // Any position may be asked for; the limits pull it back into the content afterwards.
  SetScrollLimit();
  SetCaretInfo();
}

// --------------------------------------------------------------- refresh

void CVXE_Edit::Refresh(REFRESH_PLAN_E plan, const pdf_vt_wordrange* range1,
                        const pdf_vt_wordrange* range2) {
  if (!m_bEnableRefresh || !Initialized()) return;
  m_Refresh.BeginRefresh();
  // The lines now visible must be pushed before any comparison, as BeginRefresh has just turned
  // the previous ones into the old state.
  RefreshPushLineRects(GetVisibleWordRange());
  // After scrolling, the rectangles of all lines have shifted, so the plan asked for is passed
  // over and both states are added whole.
  if (m_ptRefreshScrollPos != m_ptScrollPos) {
    m_Refresh.NoAnalyse();
    m_ptRefreshScrollPos = m_ptScrollPos;
  } else if (plan == RP_ANALYSE) {
    m_Refresh.Analyse(m_pVT->m_nAlignment);
    // Analyse compares line boxes and cannot see a character replaced by one of equal width; the
    // ranges add the characters that were touched.
    if (range1) RefreshPushRandomRects(*range1);
    if (range2) RefreshPushRandomRects(*range2);
  } else if (plan == RP_NOANALYSE) {
    m_Refresh.NoAnalyse();
  } else {
    if (range1) RefreshPushRandomRects(*range1);
    if (range2) RefreshPushRandomRects(*range2);
  }
  if (NotifyFree()) {
    notify_guard guard(m_bNotifyFlag);
    m_pNotify->IOnInvalidateRect(nullptr);
  }
  m_Refresh.EndRefresh();
}

void CVXE_Edit::RefreshPushLineRects(const pdf_vt_wordrange& range) {
  pdf_vt_wordplace begin = range.wpBegin, end = range.wpEnd;
  // Local copies are brought up to date, as the range may come from before the last layout.
  m_pVT->UpdateWordPlace(begin);
  m_pVT->UpdateWordPlace(end);
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(begin);
  do {
    pdf_vt_line line;
    if (!it->GetLine(line)) break;
    if (LineAfter(line.wpPlace, end)) break;
    // The box runs from descent to ascent around the baseline: a baseline at 700 with ascent 9 and
    // descent -3 gives 697 to 709.
    pdf_rect rect(line.ptPos.x, line.ptPos.x + line.fWidth, line.ptPos.y + line.fDescent,
                  line.ptPos.y + line.fAscent);
    m_Refresh.Push(pdf_vt_wordrange(line.wpPlace, line.wpEnd), VTToEdit(rect));
  } while (it->NextLine());
}

// Gives the rectangles that cover a range: single characters on its first and last line, one whole
// box for a line in between. With send they go to the notifier one by one, otherwise they are
// added to the refresh list.
void CVXE_Edit::WalkCharRects(const pdf_vt_wordrange& range, bool send) {
  pdf_vt_wordplace begin = range.wpBegin, end = range.wpEnd;
  m_pVT->UpdateWordPlace(begin);
  m_pVT->UpdateWordPlace(end);
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(begin);
  auto emit = [&](pdf_rect rect) {
    rect = VTToEdit(rect);
    if (!send) {
      m_Refresh.AddRefresh(rect);
    } else if (NotifyFree()) {
      notify_guard guard(m_bNotifyFlag);
      m_pNotify->IOnInvalidateRect(&rect);
    }
  };
  while (it->NextWord()) {
    pdf_vt_wordplace place = it->GetAt();
    if (place > end) break;
    pdf_vt_line line;
    if (!it->GetLine(line)) continue;
    // On the range's end lines only some of the characters may belong to it, so these lines are
    // walked character by character.
    bool edge_line = (place.nSec == begin.nSec && place.nLine == begin.nLine) ||
                     (place.nSec == end.nSec && place.nLine == end.nLine);
    if (edge_line) {
      pdf_vt_word word;
      if (it->GetWord(word))
        emit(pdf_rect(word.ptPos.x, word.ptPos.x + word.fWidth, line.ptPos.y + line.fDescent,
                      line.ptPos.y + line.fAscent));
    } else {
      emit(pdf_rect(line.ptPos.x, line.ptPos.x + line.fWidth, line.ptPos.y + line.fDescent,
                    line.ptPos.y + line.fAscent));
      if (!it->NextLine()) break;
      // NextLine has already moved to the following line. One step back lets the loop's own
      // NextWord arrive at its start instead of passing over it.
      it->PrevWord();
    }
  }
}

void CVXE_Edit::RefreshPushRandomRects(const pdf_vt_wordrange& range) {
  WalkCharRects(range, false);
}

void CVXE_Edit::RefreshWordRange(const pdf_vt_wordrange& range) { WalkCharRects(range, true); }

// ------------------------------------------------------ places and text

pdf_vt_wordrange CVXE_Edit::GetVisibleWordRange() const {
  // With overflow allowed, text outside the plate counts as visible, so the plate cannot limit the
  // range.
  if (m_bEnableOverflow) return GetWholeWordRange();
  if (!Initialized()) return pdf_vt_wordrange();
  pdf_rect p = m_pVT->GetPlateRect();
  // The plate's corners are edit coordinates and are converted, so scrolling decides which text
  // lies between them.
  pdf_vt_wordplace a = m_pVT->SearchWordPlace(EditToVT(vx_gpoint(p.left, p.top)));
  pdf_vt_wordplace b = m_pVT->SearchWordPlace(EditToVT(vx_gpoint(p.right, p.bottom)));
  return pdf_vt_wordrange(a, b);
}

pdf_vt_wordrange CVXE_Edit::GetWholeWordRange() const {
  if (!Initialized()) return pdf_vt_wordrange();
  return pdf_vt_wordrange(m_pVT->GetBeginWordPlace(), m_pVT->GetEndWordPlace());
}

pdf_vt_wordrange CVXE_Edit::GetSelectWordRange() const {
  return pdf_vt_wordrange(m_SelBegin, m_SelEnd);
}

int CVXE_Edit::WordPlaceToWordIndex(const pdf_vt_wordplace& place) const {
  // An engine that is not initialised answers -1, which is no valid index.
  return Initialized() ? m_pVT->WordPlaceToWordIndex(place) : -1;
}

pdf_vt_wordplace CVXE_Edit::WordIndexToWordPlace(int index) const {
  return m_pVT->WordIndexToWordPlace(index);
}

pdf_vt_wordplace CVXE_Edit::SearchWordPlace(const vx_gpoint& point) const {
  if (!Initialized()) return pdf_vt_wordplace();
  return m_pVT->SearchWordPlace(EditToVT(point));
}

int CVXE_Edit::GetCaret() const { return Initialized() ? WordPlaceToWordIndex(m_wpCaret) : -1; }

void CVXE_Edit::GetSel(int& start, int& end) const {
  start = end = -1;
  if (!Initialized()) return;
  if (m_SelBegin == m_SelEnd) {
    // With nothing selected, both ends give the caret's index.
    start = end = GetCaret();
    return;
  }
  start = WordPlaceToWordIndex(m_SelBegin);
  end = WordPlaceToWordIndex(m_SelEnd);
  // A selection made backwards has its beginning behind its end: 7 and 3 are returned as 3 and 7.
  if (start > end) std::swap(start, end);
}

void CVXE_Edit::SetSel(int start, int end) {
  if (!Initialized()) return;
  // A start of 0 with a negative end selects everything, and a negative start selects nothing.
  // Other pairs may come in either order: (5, 2) selects 2 to 5.
  if (start == 0 && end < 0) {
    SelectAll();
    return;
  }
  if (start < 0) {
    SelectNone();
    return;
  }
  if (start > end) std::swap(start, end);
  SetSel(m_pVT->WordIndexToWordPlace(start), m_pVT->WordIndexToWordPlace(end));
}

void CVXE_Edit::SetSel(const pdf_vt_wordplace& begin, const pdf_vt_wordplace& end) {
  if (!Initialized()) return;
  // The old selection is collapsed and refreshed first, since the refresh below covers the new
  // range only.
  SelectNone();
  m_SelBegin = begin;
  m_SelEnd = end;
  m_wpOldCaret = m_wpCaret;
  m_wpCaret = m_SelEnd;
  ScrollToCaret();
  if (m_SelBegin != m_SelEnd) {
    pdf_vt_wordrange range(m_SelBegin, m_SelEnd);
    Refresh(RP_OPTIONAL, &range);
  }
  SetCaretInfo();
}

// Only records the move and the place before it. Selection, scrolling and notification are left to
// the caller, usually through SettleCaret or ExtendTo.
void CVXE_Edit::SetCaret(const pdf_vt_wordplace& place) {
  m_wpOldCaret = m_wpCaret;
  m_wpCaret = place;
}

void CVXE_Edit::SelectAll() {
  if (!Initialized()) return;
  pdf_vt_wordrange whole = GetWholeWordRange();
  m_SelBegin = whole.wpBegin;
  m_SelEnd = whole.wpEnd;
  m_wpOldCaret = m_wpCaret;
  m_wpCaret = m_SelEnd;
  ScrollToCaret();
  Refresh(RP_NOANALYSE);
  SetCaretInfo();
}

// Collapses the selection onto the current caret. A caller that wants it to end elsewhere must
// move the caret first, as the key handlers do.
void CVXE_Edit::SelectNone() {
  if (!Initialized() || m_SelBegin == m_SelEnd) return;
  m_SelBegin = m_SelEnd = m_wpCaret;
  Refresh(RP_NOANALYSE);
  SetCaretInfo();
}

void CVXE_Edit::SetCaret(int index) {
  if (!Initialized()) return;
  m_SelBegin = m_SelEnd = pdf_vt_wordplace();
  m_wpOldCaret = m_wpCaret;
  m_wpCaret = m_pVT->WordIndexToWordPlace(index);
  SettleCaret(true);
}

// ------------------------------------------------------- mouse and keys

namespace {

// Keep this in step with CVXE_Provider::IsLatinWord, which accepts the same characters.
bool IsLetter(long ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '\'' ||
         (ch >= 0xC0 && ch <= 0x2AF);
}

bool IsSeparator(long ch) {
  // Tested first because the hyphen and the apostrophe lie inside the range 0x20 to 0x2F. Digits
  // are neither letters nor separators, and neither is the -1 that CharAt returns for a paragraph
  // break.
  if (IsLetter(ch)) return false;
  return (ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x60) ||
         (ch >= 0x7B && ch <= 0xBF) || (ch >= 0x2B0 && ch <= 0x385);
}

}  // namespace

void CVXE_Edit::OnMouseDown(const vx_gpoint& point, int, int) {
  if (!Initialized()) return;
  // The former selection collapses before the caret moves; SettleCaret then sets the start from
  // which a drag extends.
  SelectNone();
  SetCaret(SearchWordPlace(point));
  SettleCaret(true);
}

void CVXE_Edit::OnMouseMove(const vx_gpoint& point, int, int) {
  if (!Initialized()) return;
  pdf_vt_wordplace place = SearchWordPlace(point);
  // Movement within the same character place changes nothing and is not refreshed.
  if (place == m_wpCaret) return;
  SetCaret(place);
  // Only the end follows the pointer; m_SelBegin stays where the press put it. It is enough to
  // refresh what lies between the old and the new caret.
  m_SelEnd = m_wpCaret;
  ScrollToCaret();
  pdf_vt_wordrange range(m_wpOldCaret, m_wpCaret);
  Refresh(RP_OPTIONAL, &range);
  SetCaretOrigin();
  SetCaretInfo();
}

void CVXE_Edit::MoveTo(const pdf_vt_wordplace& place) { SetCaret(place); }

// After a caret move that selects nothing: the selection collapses onto the
// caret, which is scrolled into view; with `new_origin` the caret's place also
// becomes the origin that vertical moves keep to.
void CVXE_Edit::SettleCaret(bool new_origin) {
  m_SelBegin = m_SelEnd = m_wpCaret;
  ScrollToCaret();
  if (new_origin) SetCaretOrigin();
  SetCaretInfo();
}

// Moves the caret and takes the selection's end along. Without a selection the old caret becomes
// its beginning: from place 4, Shift and Right select 4 to 5. With stop_if_same, a caret that
// could not move ends the call without a refresh.
void CVXE_Edit::ExtendTo(const pdf_vt_wordplace& place, bool stop_if_same) {
  pdf_vt_wordplace old = m_wpCaret;
  SetCaret(place);
  if (m_SelBegin == m_SelEnd) m_SelBegin = old;
  m_SelEnd = m_wpCaret;
  if (stop_if_same && m_wpCaret == old) return;
  ScrollToCaret();
  pdf_vt_wordrange range(old, m_wpCaret);
  Refresh(RP_OPTIONAL, &range);
  SetCaretInfo();
}

pdf_vt_wordplace CVXE_Edit::PrevPlace(const pdf_vt_wordplace& place) const {
  // The start of a wrapped line and the end of the line above are one
  // position on screen: step over both.
  pdf_vt_wordplace from = place;
  // A paragraph's first line is exempt, because its start and the end of the paragraph above are
  // two different positions.
  if (from == m_pVT->GetLineBeginPlace(from) && from != m_pVT->GetSectionBeginPlace(from))
    from = m_pVT->GetPrevWordPlace(from);
  return m_pVT->GetPrevWordPlace(from);
}

pdf_vt_wordplace CVXE_Edit::NextPlace(const pdf_vt_wordplace& place) const {
  pdf_vt_wordplace to = m_pVT->GetNextWordPlace(place);
  // From a wrapped line's end the next place is the following line's start,
  // the same character position: Right always passes one character.
  if (to != place && WordPlaceToWordIndex(to) == WordPlaceToWordIndex(place))
    to = m_pVT->GetNextWordPlace(to);
  // A wrapped line's end is passed over in favour of the next line's start; a paragraph's end is a
  // position of its own and is kept.
  if (to == m_pVT->GetLineEndPlace(to) && to != m_pVT->GetSectionEndPlace(to))
    to = m_pVT->GetNextWordPlace(to);
  return to;
}

// Character number index is the one that ends at place index + 1. A paragraph break takes one
// index too and is answered with -1.
long CVXE_Edit::CharAt(int index) const {
  pdf_vt_wordplace at = m_pVT->AjustLineHeader(m_pVT->WordIndexToWordPlace(index + 1), 1);
  if (at == m_pVT->GetSectionBeginPlace(at)) return -1;
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(at);
  pdf_vt_word word;
  return it->GetWord(word) ? static_cast<long>(word.wChar) : -1;
}

// Skips separators to the left, then one run of letters. In "one two" index 7 leads to 4, and 4
// leads to 0. A character that is neither, such as a digit or a paragraph break, is a step of its
// own.
pdf_vt_wordplace CVXE_Edit::WordLeft(const pdf_vt_wordplace& place) const {
  int i = WordPlaceToWordIndex(place) - 1;
  while (i >= 0 && IsSeparator(CharAt(i))) i--;
  if (i >= 0) {
    if (IsLetter(CharAt(i))) {
      while (i >= 0 && IsLetter(CharAt(i))) i--;
    } else {
      i--;
    }
  }
  // The loops stop on the character before the word, or at -1, so the word starts one further on.
  return m_pVT->WordIndexToWordPlace(i + 1);
}

// Passes the current run of letters, or one other character, and then the separators behind it: in
// "one two" index 0 leads to 4.
pdf_vt_wordplace CVXE_Edit::WordRight(const pdf_vt_wordplace& place) const {
  int total = GetTotalWords();
  int i = WordPlaceToWordIndex(place);
  if (i < total) {
    if (IsLetter(CharAt(i))) {
      while (i < total && IsLetter(CharAt(i))) i++;
    } else {
      i++;
    }
  }
  while (i < total && IsSeparator(CharAt(i))) i++;
  return i >= total ? m_pVT->GetEndWordPlace() : m_pVT->WordIndexToWordPlace(i);
}

void CVXE_Edit::OnVK_UP(int bShift, int) {
  if (!Initialized()) return;
  // The target is sought from the remembered origin m_ptCaret, not from the caret's present
  // column.
  pdf_vt_wordplace target = m_pVT->GetUpWordPlace(m_wpCaret, m_ptCaret);
  if (bShift) return ExtendTo(target, true);
  // The caret moves before SelectNone, which collapses the selection onto it; passing false then
  // leaves the origin for the next vertical move.
  MoveTo(target);
  SelectNone();
  SettleCaret(false);
}

void CVXE_Edit::OnVK_DOWN(int bShift, int) {
  if (!Initialized()) return;
  pdf_vt_wordplace target = m_pVT->GetDownWordPlace(m_wpCaret, m_ptCaret);
  if (bShift) return ExtendTo(target, true);
  MoveTo(target);
  SelectNone();
  SettleCaret(false);
}

void CVXE_Edit::OnVK_LEFT(int bShift, int bCtrl) {
  if (!Initialized()) return;
  if (bShift) return ExtendTo(PrevPlace(m_wpCaret), true);
  if (bCtrl) {
    MoveTo(WordLeft(m_wpCaret));
    SelectNone();
  } else if (m_SelBegin != m_SelEnd) {
    // With a selection the key only drops it and goes to its lower end: 3 to 7 leaves the caret at
    // 3, without a further step.
    MoveTo(std::min(m_SelBegin, m_SelEnd));
    SelectNone();
  } else {
    MoveTo(PrevPlace(m_wpCaret));
  }
  SettleCaret(true);
}

void CVXE_Edit::OnVK_RIGHT(int bShift, int bCtrl) {
  if (!Initialized()) return;
  if (bShift) return ExtendTo(NextPlace(m_wpCaret), true);
  if (bCtrl) {
    MoveTo(WordRight(m_wpCaret));
    SelectNone();
  } else if (m_SelBegin != m_SelEnd) {
    // The mirror case of OnVK_LEFT: a selection from 3 to 7 leaves the caret at 7.
    MoveTo(std::max(m_SelBegin, m_SelEnd));
    SelectNone();
  } else {
    MoveTo(NextPlace(m_wpCaret));
  }
  SettleCaret(true);
}

void CVXE_Edit::OnVK_HOME(int bShift, int bCtrl) {
  if (!Initialized()) return;
  pdf_vt_wordplace target =
      bCtrl ? m_pVT->GetBeginWordPlace() : m_pVT->GetLineBeginPlace(m_wpCaret);
  if (bShift) return ExtendTo(target, false);
  // An existing selection decides the place before the line does: the caret goes to the
  // selection's lower end.
  MoveTo(m_SelBegin != m_SelEnd ? std::min(m_SelBegin, m_SelEnd) : target);
  SelectNone();
  SettleCaret(true);
}

void CVXE_Edit::OnVK_END(int bShift, int bCtrl) {
  if (!Initialized()) return;
  pdf_vt_wordplace target = bCtrl ? m_pVT->GetEndWordPlace() : m_pVT->GetLineEndPlace(m_wpCaret);
  if (bShift) return ExtendTo(target, false);
  MoveTo(m_SelBegin != m_SelEnd ? std::max(m_SelBegin, m_SelEnd) : target);
  SelectNone();
  SettleCaret(true);
}

// Collects the characters of the range and writes a carriage return and line feed where a new
// section begins. The text can be longer than the index difference, since a paragraph break counts
// as one index but gives two characters.
vx_wstring CVXE_Edit::GetRangeText(const pdf_vt_wordrange& range) const {
  vx_wstring text;
  if (!Initialized()) return text;
  pdf_vt_wordplace begin = range.wpBegin, end = range.wpEnd;
  m_pVT->UpdateWordPlace(begin);
  m_pVT->UpdateWordPlace(end);
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(begin);
  int last_section = begin.nSec;
  while (it->NextWord()) {
    pdf_vt_wordplace place = it->GetAt();
    if (place > end) break;
    pdf_vt_word word;
    // A section's first place holds no character, so the line break below lands between the last
    // character of one paragraph and the first of the next.
    if (it->GetWord(word)) text += word.wChar;
    if (place.nSec != last_section) {
      text += L'\r';
      text += L'\n';
    }
    last_section = place.nSec;
  }
  return text;
}

vx_wstring CVXE_Edit::GetText() const { return GetRangeText(GetWholeWordRange()); }

vx_wstring CVXE_Edit::GetSelText() const { return GetRangeText(GetSelectWordRange()); }

int CVXE_Edit::GetTotalLines() const {
  if (!Initialized()) return 1;
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(0);
  int lines = 1;
  while (it->NextLine()) lines++;
  return lines;
}

int CVXE_Edit::IsTextOverflow() const {
  // Text that may scroll or overflow has no limit, so it never counts as overflowing.
  if (m_bEnableScroll || m_bEnableOverflow) return 0;
  pdf_rect p = m_pVT->GetPlateRect();
  pdf_rect c = m_pVT->GetContentRect();
  // Height counts only for several lines; a single line taller than the plate is not an overflow,
  // while too much width is one in either case.
  if (m_pVT->m_bMultiLine && GetTotalLines() > 1 && FloatGreater(c.Height(), p.Height())) return 1;
  return FloatGreater(c.Width(), p.Width()) ? 1 : 0;
}

int CVXE_Edit::IsTextFull() const {
  int total = GetTotalWords();
  // Full means that the plate is overfilled or that a count is reached: with a limit of 5, the
  // fifth character makes it full. Limits of 0 do not apply.
  if (IsTextOverflow()) return 1;
  if (m_pVT->m_nLimitChar > 0 && total >= m_pVT->m_nLimitChar) return 1;
  if (m_pVT->m_nCharArray > 0 && total >= m_pVT->m_nCharArray) return 1;
  return 0;
}

// --------------------------------------------------------------- editing

void CVXE_Edit::AfterEdit(const pdf_vt_wordplace& old, const pdf_vt_wordplace& from, int bPaint) {
  // The common end of an edit. The layout is done even without bPaint, because later calls need
  // valid places; scrolling, refresh and caret notification are what bPaint leaves out.
  m_SelBegin = m_SelEnd = m_wpCaret;
  pdf_vt_wordrange touched(from, m_wpCaret);
  // The touched sections are laid out again; those after them only move.
  pdf_vt_wordrange part(pdf_vt_wordplace(std::min(from.nSec, m_wpCaret.nSec), 0, -1),
                        pdf_vt_wordplace(std::max(from.nSec, m_wpCaret.nSec), 0, -1));
  RearrangePart(part);
  if (!bPaint) return;
  ScrollToCaret();
  Refresh(RP_ANALYSE, &touched);
  SetCaretOrigin();
  SetCaretInfo();
  (void)old;
}

namespace {

// What a deleted character or paragraph break needs to come back as it was.
struct deleted_word {
  wchar_t ch = 0;
  int charset = 1;
  bool has_word = false;
  bool has_sec = false;
  pdf_vt_wordprops word;
  pdf_vt_secionprops sec;
};

// The character that ends at place (none at a section start) and the
// properties of place's section.
deleted_word ReadWord(pdf_vt* vt, const pdf_vt_wordplace& at) {
  deleted_word d;
  // A wrapped line's start is the end of the line before it.
  pdf_vt_wordplace place = vt->AjustLineHeader(at, 1);
  pdf_vt_iterator* it = vt->GetIterator();
  it->SetAt(place);
  pdf_vt_word word;
  if (place.nWord >= 0 && it->GetWord(word)) {
    d.ch = word.wChar;
    d.charset = word.nCharset;
    d.word = word.Props;
    // The properties are marked as present for rich text only. On replay a plain text passes null
    // instead of them.
    d.has_word = vt->m_bRichText != 0;
  }
  pdf_vt_section section;
  if (it->GetSection(section)) {
    d.sec = section.Props;
    d.has_sec = vt->m_bRichText != 0;
    // A paragraph's start has no character of its own, so the section's defaults stand in and are
    // given to InsertReturn when the break is restored.
    if (!d.has_word) {
      d.word = section.WordDefaults;
      d.has_word = vt->m_bRichText != 0;
    }
  }
  return d;
}

// Undo items keep character indices: unlike places, they stay valid when
// the text is laid out again, and in another engine holding the same text.
class edit_item : public CVXE_UndoItem {
 public:
  explicit edit_item(CVXE_Edit* edit) : m_pEdit(edit) {}
  // A history can move to another engine through PutUndo, and each item must then act on that
  // engine.
  void Rebind(CVXE_Edit* edit) override { m_pEdit = edit; }

 protected:
  CVXE_Edit* m_pEdit;
};

// One typed character. Typed at index 4, it has before 4 and after 5: undo puts the caret at 5 and
// deletes backwards, redo puts it at 4 and inserts again. The zero for bAddUndo keeps the replay
// from recording itself.
class insert_word_item : public edit_item {
 public:
  insert_word_item(CVXE_Edit* edit, int before, int after, wchar_t ch, int charset,
                   const pdf_vt_wordprops* props)
      : edit_item(edit), m_nBefore(before), m_nAfter(after), m_Char(ch), m_nCharset(charset) {
    if (props) m_Props = *props;
    // The properties are copied, as the caller's record may be gone by the time of the replay; the
    // flag keeps a null pointer null.
    m_bProps = props != nullptr;
  }
  void Redo() override {
    m_pEdit->ReplayCaret(m_nBefore);
    m_pEdit->InsertWord(m_Char, m_nCharset, m_bProps ? &m_Props : nullptr, 0, 1);
  }
  void Undo() override {
    m_pEdit->ReplayCaret(m_nAfter);
    m_pEdit->Backspace(0, 1);
  }

 private:
  int m_nBefore, m_nAfter;
  wchar_t m_Char;
  int m_nCharset;
  pdf_vt_wordprops m_Props;
  bool m_bProps;
};

// One paragraph break. It takes one index like a character, so a single Backspace from the place
// behind it joins the paragraphs again.
class insert_return_item : public edit_item {
 public:
  insert_return_item(CVXE_Edit* edit, int before, int after, const pdf_vt_secionprops* sec,
                     const pdf_vt_wordprops* word)
      : edit_item(edit), m_nBefore(before), m_nAfter(after) {
    if (sec) m_Sec = *sec;
    if (word) m_Word = *word;
    m_bSec = sec != nullptr;
    m_bWord = word != nullptr;
  }
  void Redo() override {
    m_pEdit->ReplayCaret(m_nBefore);
    m_pEdit->InsertReturn(m_bSec ? &m_Sec : nullptr, m_bWord ? &m_Word : nullptr, 0, 1);
  }
  void Undo() override {
    m_pEdit->ReplayCaret(m_nAfter);
    m_pEdit->Backspace(0, 1);
  }

 private:
  int m_nBefore, m_nAfter;
  pdf_vt_secionprops m_Sec;
  pdf_vt_wordprops m_Word;
  bool m_bSec, m_bWord;
};

// One deleted character or paragraph break; backwards is Backspace. Inside
// a rich-text clear, the characters of the group lay out as they replay and
// only the replay that finishes the group paints.
class delete_item : public edit_item {
 public:
  // For Backspace at index 5, before is 5 and after is 4; for Delete at index 4 both are 4. Redo
  // starts from before, undo inserts again at after.
  delete_item(CVXE_Edit* edit, bool backwards, int before, int after, bool is_break,
              const deleted_word& d, bool paint_once = false)
      : edit_item(edit),
        m_bBackwards(backwards),
        m_nBefore(before),
        m_nAfter(after),
        m_bBreak(is_break),
        m_bPaintOnce(paint_once),
        m_Word(d) {}
  void Redo() override {
    int paint = !m_bPaintOnce || IsLast();
    m_pEdit->ReplayCaret(m_nBefore);
    if (m_bBackwards)
      m_pEdit->Backspace(0, paint);
    else
      m_pEdit->Delete(0, paint);
  }
  void Undo() override {
    // Undo runs through a group in reverse, so its first item is the last to be replayed and the
    // one that paints.
    int paint = !m_bPaintOnce || IsFirst();
    m_pEdit->ReplayCaret(m_nAfter);
    if (m_bBreak)
      m_pEdit->InsertReturn(m_Word.has_sec ? &m_Word.sec : nullptr,
                            m_Word.has_word ? &m_Word.word : nullptr, 0, paint);
    else
      m_pEdit->InsertWord(m_Word.ch, m_Word.charset, m_Word.has_word ? &m_Word.word : nullptr, 0,
                          paint);
    // A forward deletion undone leaves the caret where it was, before the
    // restored character.
    if (!m_bBackwards) m_pEdit->ReplayCaret(m_nBefore);
  }

 private:
  bool m_bBackwards;
  int m_nBefore, m_nAfter;
  bool m_bBreak;
  bool m_bPaintOnce;
  deleted_word m_Word;
};

// A cleared range of plain text, kept as one string since its characters have no properties of
// their own. Rich text is recorded character by character in CVXE_Edit::Clear instead.
class clear_item : public edit_item {
 public:
  clear_item(CVXE_Edit* edit, int begin, int end, const vx_wstring& text)
      : edit_item(edit), m_nBegin(begin), m_nEnd(end), m_Text(text) {}
  void Redo() override {
    m_pEdit->ReplaySel(m_nBegin, m_nEnd);
    m_pEdit->Clear(0, 1);
  }
  void Undo() override {
    m_pEdit->ReplayCaret(m_nBegin);
    m_pEdit->InsertText(m_Text.c_str(), 1, nullptr, nullptr, 0, 1);
  }

 private:
  int m_nBegin, m_nEnd;
  vx_wstring m_Text;
};

// Text inserted in one go. Undo selects what lies between the two indices and clears it: three
// characters inserted at 2 are removed as 2 to 5.
class insert_text_item : public edit_item {
 public:
  insert_text_item(CVXE_Edit* edit, int before, int after, const wchar_t* text, int charset,
                   const pdf_vt_secionprops* sec, const pdf_vt_wordprops* word)
      : edit_item(edit), m_nBefore(before), m_nAfter(after), m_Text(text), m_nCharset(charset) {
    if (sec) m_Sec = *sec;
    if (word) m_Word = *word;
    m_bSec = sec != nullptr;
    m_bWord = word != nullptr;
  }
  void Redo() override {
    m_pEdit->ReplayCaret(m_nBefore);
    m_pEdit->InsertText(m_Text.c_str(), m_nCharset, m_bSec ? &m_Sec : nullptr,
                        m_bWord ? &m_Word : nullptr, 0, 1);
  }
  void Undo() override {
    m_pEdit->ReplaySel(m_nBefore, m_nAfter);
    m_pEdit->Clear(0, 1);
  }

 private:
  int m_nBefore, m_nAfter;
  vx_wstring m_Text;
  int m_nCharset;
  pdf_vt_secionprops m_Sec;
  pdf_vt_wordprops m_Word;
  bool m_bSec, m_bWord;
};

}  // namespace

// Places the caret for a replay without scrolling or notifying. The selection must collapse too,
// or the Backspace or Delete that follows would clear it instead of one character.
void CVXE_Edit::ReplayCaret(int index) {
  m_wpOldCaret = m_wpCaret;
  m_wpCaret = m_pVT->WordIndexToWordPlace(index);
  m_SelBegin = m_SelEnd = m_wpCaret;
}

// Sets up the range that the replay's Clear removes, with the caret at its end.
void CVXE_Edit::ReplaySel(int begin, int end) {
  m_wpOldCaret = m_wpCaret;
  m_SelBegin = m_pVT->WordIndexToWordPlace(begin);
  m_SelEnd = m_wpCaret = m_pVT->WordIndexToWordPlace(end);
}

void CVXE_Edit::AddEditUndoItem(CVXE_UndoItem* item) {
  // While a group is open, the item goes into it and the owner is not told; it hears of the whole
  // group once, in EndGroupUndo.
  if (m_pGroupUndoItem) {
    m_pGroupUndoItem->AddUndoItem(item);
    return;
  }
  m_Undo.AddItem(item);
  if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnAddUndo(item);
}

// Joins typed characters into one undo step. The last step is extended if it is a typing run that
// accepts this index and character; otherwise a new run is started.
void CVXE_Edit::AddTypedUndoItem(CVXE_UndoItem* item, int before, int after, wchar_t word) {
  CVXE_TypingUndoItem* run = dynamic_cast<CVXE_TypingUndoItem*>(m_Undo.Last());
  if (run && run->Continues(before, word)) {
    // Part of a step the history and its owner know already.
    run->Add(item, after, word);
    return;
  }
  run = new CVXE_TypingUndoItem;
  run->Add(item, after, word);
  AddUndoItem(run);
}

void CVXE_Edit::AddUndoItem(IVXE_UndoItem* item) {
  assert(item != nullptr && "pUndoItem != nullptr");
  m_Undo.AddItem(item);
  if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnAddUndo(item);
}

void CVXE_Edit::BeginGroupUndo(const vx_wstring& title) {
  // Groups do not nest. A caller that may run inside a group checks m_pGroupUndoItem first, as
  // OverSelection, Clear and SetRichTextProps do.
  assert(m_pGroupUndoItem == nullptr && "m_pGroupUndoItem == nullptr");
  m_pGroupUndoItem = new CVXE_GroupUndoItem(title);
}

void CVXE_Edit::EndGroupUndo() {
  assert(m_pGroupUndoItem != nullptr && "m_pGroupUndoItem != nullptr");
  CVXE_GroupUndoItem* group = m_pGroupUndoItem;
  // Cleared before the owner is notified, so an edit made from OnAddUndo is not added to the
  // finished group.
  m_pGroupUndoItem = nullptr;
  group->UpdateItems();
  m_Undo.AddItem(group);
  if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnAddUndo(group);
}

int CVXE_Edit::Undo() {
  if (!m_bEnableUndo || !m_Undo.CanUndo()) return 0;
  m_Undo.Undo();
  return 1;
}

// Hands the recorded steps over and leaves this engine with an empty history. The items still
// point to this engine until PutUndo binds them to another, so it must not be destroyed and the
// steps replayed in between.
std::unique_ptr<CVXE_Undo> CVXE_Edit::TakeUndo() {
  assert(m_pGroupUndoItem == nullptr && "m_pGroupUndoItem == nullptr");
  std::unique_ptr<CVXE_Undo> history(new CVXE_Undo);
  history->Swap(m_Undo);
  return history;
}

// The steps hold character indices, so this engine must contain the text that they were recorded
// on. A null history leaves the present one untouched.
void CVXE_Edit::PutUndo(std::unique_ptr<CVXE_Undo> history) {
  assert(m_pGroupUndoItem == nullptr && "m_pGroupUndoItem == nullptr");
  if (!history) return;
  m_Undo.Swap(*history);
  m_Undo.Rebind(this);
  // `history` now holds this engine's own steps, released with it.
}

int CVXE_Edit::Redo() {
  if (!m_bEnableUndo || !m_Undo.CanRedo()) return 0;
  m_Undo.Redo();
  return 1;
}

template <typename Op>
void CVXE_Edit::FitTextTrial(Op op) {
  // Tries an edit on a copy at the fixed font size to learn whether the result still fits. It
  // applies only where a fixed size is set, fit text is enabled and the text cannot scroll. The
  // operation must work on the copy it is given and not on this engine.
  if (m_nFixFontSize == 0 || !VXE_IsFitTextEnabled() || m_bEnableScroll || !Initialized()) return;
  CVXE_Edit* copy = static_cast<CVXE_Edit*>(IVXE_Edit::CloneEdit(this));
  if (!copy) return;
  float fixed = GetFixFontSize();
  copy->SetAutoFontSize(0, 0);
  copy->SetFontSize(fixed, 0);
  op(copy);
  // The whole copy at the fixed size, not only the part the edit touched.
  copy->RearrangeAll();
  int full = copy->IsTextFull();
  // The copy has a layout object of its own; DelEdit releases both.
  IVXE_Edit::DelEdit(copy);
  if (full) {
    // If the text does not fit, the size is left to the layout. If it does, the fixed size is
    // restored, so text that had shrunk grows back after a deletion.
    SetAutoFontSize(1, 0);
  } else {
    SetAutoFontSize(0, 1);
    SetFontSize(fixed, 1);
  }
}

template <typename Op>
int CVXE_Edit::OverSelection(int bAddUndo, int bPaint, Op op) {
  // Without a selection the operation runs alone, and no group is needed for its single item.
  if (m_SelBegin == m_SelEnd) return op();
  // Typing over a selection is one step: the deletion and the insertion
  // undo together.
  bool group = Recording(bAddUndo) && !m_pGroupUndoItem;
  if (group) BeginGroupUndo(vx_wstring());
  int cleared = Clear(bAddUndo, bPaint);
  int done = op();
  if (group) {
    // Neither part recorded anything, so the empty group is dropped instead of becoming an undo
    // step without effect.
    if (m_pGroupUndoItem->CountItems() == 0) {
      delete m_pGroupUndoItem;
      m_pGroupUndoItem = nullptr;
    } else {
      EndGroupUndo();
    }
  }
  // A successful deletion counts as a change even if the insertion was refused.
  return cleared || done;
}

// The call for user input: it settles the font size by a trial on a copy, then inserts for real
// with undo and painting. The other editing methods have the same pair of overloads, and replays
// use the longer one directly.
int CVXE_Edit::InsertWord(wchar_t word, int charset, const pdf_vt_wordprops* props) {
  FitTextTrial([&](CVXE_Edit* copy) { copy->InsertWord(word, charset, props, 0, 0); });
  return InsertWord(word, charset, props, 1, 1);
}

int CVXE_Edit::InsertWord(wchar_t word, int charset, const pdf_vt_wordprops* props, int bAddUndo,
                          int bPaint) {
  if (!Initialized()) return 0;
  // A full edit that cannot grow refuses more text; with fit text on the
  // layout object picks a smaller size instead.
  if (!VXE_IsFitTextEnabled() && !m_bEnableScroll && m_nFixFontSize != 0 && IsTextOverflow())
    return 0;
  // At the limit a character is still accepted over a selection, because the selection is cleared
  // first and makes room.
  if (m_pVT->m_nLimitChar > 0 && GetTotalWords() >= m_pVT->m_nLimitChar && !IsSelected()) return 0;
  return OverSelection(bAddUndo, bPaint, [&]() {
    pdf_vt_wordplace from = m_wpCaret;
    // Indices are taken for the undo item because places lose their meaning once the text is laid
    // out again.
    int before = WordPlaceToWordIndex(from);
    pdf_vt_wordplace after = m_pVT->InsertWord(m_wpCaret, word, charset, props);
    // An unmoved caret means that the layout object took nothing in, so nothing is recorded or
    // painted.
    if (after == from) return 0;
    m_wpOldCaret = from;
    m_wpCaret = after;
    if (Recording(bAddUndo)) {
      const int end = WordPlaceToWordIndex(after);
      CVXE_UndoItem* item = new insert_word_item(this, before, end, word, charset, props);
      // Inside an open group the items already form one step, so typing runs are built outside a
      // group only.
      if (m_bGroupTyping && !m_pGroupUndoItem)
        AddTypedUndoItem(item, before, end, word);
      else
        AddEditUndoItem(item);
    }
    AfterEdit(from, from, bPaint);
    // Sent last, when the caret's place already agrees with the new layout.
    if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnInsertWord(m_wpCaret, from);
    return 1;
  });
}

int CVXE_Edit::InsertReturn(const pdf_vt_secionprops* sec, const pdf_vt_wordprops* word) {
  FitTextTrial([&](CVXE_Edit* copy) { copy->InsertReturn(sec, word, 0, 0); });
  return InsertReturn(sec, word, 1, 1);
}

int CVXE_Edit::InsertReturn(const pdf_vt_secionprops* sec, const pdf_vt_wordprops* word,
                            int bAddUndo, int bPaint) {
  if (!Initialized() || IsTextOverflow()) return 0;
  return OverSelection(bAddUndo, bPaint, [&]() {
    pdf_vt_wordplace from = m_wpCaret;
    int before = WordPlaceToWordIndex(from);
    pdf_vt_wordplace after = m_pVT->InsertSection(m_wpCaret, sec, word);
    // As for a character, an unmoved caret means that no paragraph was made.
    if (after == from) return 0;
    m_wpOldCaret = from;
    m_wpCaret = after;
    if (Recording(bAddUndo))
      AddEditUndoItem(new insert_return_item(this, before, WordPlaceToWordIndex(after), sec, word));
    AfterEdit(from, from, bPaint);
    if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnInsertReturn(m_wpCaret, from);
    return 1;
  });
}

int CVXE_Edit::InsertText(const wchar_t* text, int charset, const pdf_vt_secionprops* sec,
                          const pdf_vt_wordprops* word) {
  FitTextTrial([&](CVXE_Edit* copy) { copy->InsertText(text, charset, sec, word, 0, 0); });
  return InsertText(text, charset, sec, word, 1, 1);
}

int CVXE_Edit::InsertText(const wchar_t* text, int charset, const pdf_vt_secionprops* sec,
                          const pdf_vt_wordprops* word, int bAddUndo, int bPaint) {
  // The overflow is judged on the text as it is now, before a selection is replaced.
  if (!Initialized() || !text || IsTextOverflow()) return 0;
  return OverSelection(bAddUndo, bPaint, [&]() {
    pdf_vt_wordplace from = m_wpCaret;
    int before = WordPlaceToWordIndex(from);
    pdf_vt_wordplace after = m_pVT->InsertText(m_wpCaret, text, charset, sec, word);
    if (after == from) return 0;
    m_wpOldCaret = from;
    m_wpCaret = after;
    if (Recording(bAddUndo))
      AddEditUndoItem(new insert_text_item(this, before, WordPlaceToWordIndex(after), text, charset,
                                           sec, word));
    AfterEdit(from, from, bPaint);
    if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnInsertText(m_wpCaret, from);
    return 1;
  });
}

int CVXE_Edit::Backspace() {
  FitTextTrial([](CVXE_Edit* copy) { copy->Backspace(0, 0); });
  return Backspace(1, 1);
}

int CVXE_Edit::Backspace(int bAddUndo, int bPaint) {
  if (!Initialized()) return 0;
  // With a selection the key removes exactly that range, and no further character.
  if (m_SelBegin != m_SelEnd) return Clear(bAddUndo, bPaint);
  m_pVT->UpdateWordPlace(m_wpCaret);
  if (m_wpCaret == m_pVT->GetBeginWordPlace()) return 0;
  pdf_vt_wordplace old = m_wpCaret;
  int before = WordPlaceToWordIndex(old);
  bool record = Recording(bAddUndo);
  deleted_word d;
  // The character and its properties must be read before BackSpaceWord removes them.
  if (record) d = ReadWord(m_pVT, old);
  m_wpCaret = m_pVT->BackSpaceWord(m_wpCaret);
  if (m_wpCaret == old) return 0;
  m_wpOldCaret = old;
  // A caret that ends up in another section has removed a paragraph break and not a character;
  // undo then inserts a return.
  if (record)
    AddEditUndoItem(new delete_item(this, true, before, WordPlaceToWordIndex(m_wpCaret),
                                    m_wpCaret.nSec != old.nSec, d));
  AfterEdit(old, m_wpCaret, bPaint);
  if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnBackSpace(m_wpCaret, old);
  return 1;
}

int CVXE_Edit::Delete() {
  FitTextTrial([](CVXE_Edit* copy) { copy->Delete(0, 0); });
  return Delete(1, 1);
}

int CVXE_Edit::Delete(int bAddUndo, int bPaint) {
  if (!Initialized()) return 0;
  if (m_SelBegin != m_SelEnd) return Clear(bAddUndo, bPaint);
  m_pVT->UpdateWordPlace(m_wpCaret);
  if (m_wpCaret == m_pVT->GetEndWordPlace()) return 0;
  pdf_vt_wordplace old = m_wpCaret;
  int before = WordPlaceToWordIndex(old);
  bool record = Recording(bAddUndo);
  // Decided before the deletion: from a paragraph's end, what disappears is the break to the next
  // one.
  bool is_break = old == m_pVT->GetSectionEndPlace(old);
  deleted_word d;
  // By index: the next place after a line's end is the next line's start,
  // which still lies before the character.
  if (record) d = ReadWord(m_pVT, m_pVT->WordIndexToWordPlace(before + 1));
  // The caret normally stays where it is, so an unchanged place is no sign of failure here, unlike
  // in Backspace.
  m_wpCaret = m_pVT->DeleteWord(m_wpCaret);
  if (GetTotalWords() < 0) return 0;
  m_wpOldCaret = old;
  if (record)
    AddEditUndoItem(
        new delete_item(this, false, before, WordPlaceToWordIndex(m_wpCaret), is_break, d));
  AfterEdit(old, m_wpCaret, bPaint);
  if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnDelete(m_wpCaret, old);
  return 1;
}

int CVXE_Edit::Clear() {
  FitTextTrial([](CVXE_Edit* copy) { copy->Clear(0, 0); });
  return Clear(1, 1);
}

int CVXE_Edit::Clear(int bAddUndo, int bPaint) {
  if (!Initialized() || m_SelBegin == m_SelEnd) return 0;
  pdf_vt_wordrange range(m_SelBegin, m_SelEnd);
  m_pVT->UpdateWordPlace(range.wpBegin);
  m_pVT->UpdateWordPlace(range.wpEnd);
  // Undo items and the loop below work on indices, so the range is converted while the old text
  // still exists.
  int first = WordPlaceToWordIndex(range.wpBegin);
  int last = WordPlaceToWordIndex(range.wpEnd);
  if (Recording(bAddUndo) && m_pVT->m_bRichText) {
    // Rich text keeps each character's properties: one deletion per
    // character, from the end, as one step.
    bool group = !m_pGroupUndoItem;
    if (group) BeginGroupUndo(vx_wstring());
    // For a range from 2 to 5 the items lead from 5 to 4, 4 to 3 and 3 to 2. They only describe
    // the deletion; the text itself is removed in one go below, so ReadWord still finds it
    // complete.
    for (int i = last; i > first; i--) {
      pdf_vt_wordplace at = m_pVT->WordIndexToWordPlace(i);
      // A place at a section's start has a paragraph break in front of it and no character.
      bool is_break = at == m_pVT->GetSectionBeginPlace(at);
      AddEditUndoItem(new delete_item(this, true, i, i - 1, is_break, ReadWord(m_pVT, at), true));
    }
    if (group) EndGroupUndo();
  } else if (Recording(bAddUndo)) {
    AddEditUndoItem(new clear_item(this, first, last, GetRangeText(range)));
  }
  pdf_vt_wordplace old = m_wpCaret;
  m_wpCaret = m_pVT->DeleteWords(range);
  // Collapsed at once, since the old ends refer to text that no longer exists.
  m_SelBegin = m_SelEnd = m_wpCaret;
  m_wpOldCaret = old;
  AfterEdit(old, m_wpCaret, bPaint);
  if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnClear(m_wpCaret, old);
  return 1;
}

// --------------------------------------------------- rich-text properties

namespace {

const int kStyleBits[] = {2, 4, 0x20, 0x40};  // underline, cross-out, bold, italic

int StyleBit(EDIT_PROPS_E prop) {
  switch (prop) {
    case EP_UNDERLINE:
      return kStyleBits[0];
    case EP_CROSSOUT:
      return kStyleBits[1];
    case EP_BOLD:
      return kStyleBits[2];
    case EP_ITALIC:
      return kStyleBits[3];
    default:
      return 0;
  }
}

// Copies the one field that prop names and returns whether its value changed. Other properties
// return false, so callers can pass any of them.
bool ApplySec(EDIT_PROPS_E prop, pdf_vt_secionprops& to, const pdf_vt_secionprops& from) {
  switch (prop) {
    case EP_LINELEADING:
      if (FloatEqual(to.fLeading, from.fLeading)) return false;
      to.fLeading = from.fLeading;
      return true;
    case EP_LINEINDENT:
      if (FloatEqual(to.fIndent, from.fIndent)) return false;
      to.fIndent = from.fIndent;
      return true;
    case EP_ALIGNMENT:
      if (to.nAlign == from.nAlign) return false;
      to.nAlign = from.nAlign;
      return true;
    default:
      return false;
  }
}

// The counterpart for character properties. A false result also keeps unchanged characters out of
// the undo history.
bool ApplyWord(EDIT_PROPS_E prop, pdf_vt_wordprops& to, const pdf_vt_wordprops& from) {
  switch (prop) {
    case EP_FONTINDEX:
      if (to.nFont == from.nFont) return false;
      to.nFont = from.nFont;
      return true;
    case EP_FONTSIZE:
      if (FloatEqual(to.fSize, from.fSize)) return false;
      to.fSize = from.fSize;
      return true;
    case EP_WORDCOLOR:
      if (to.dwColor == from.dwColor) return false;
      to.dwColor = from.dwColor;
      return true;
    case EP_SCRIPTTYPE:
      if (to.nScript == from.nScript) return false;
      to.nScript = from.nScript;
      return true;
    case EP_CHARSPACE:
      if (FloatEqual(to.fSpace, from.fSpace)) return false;
      to.fSpace = from.fSpace;
      return true;
    case EP_HORZSCALE:
      if (to.nScale == from.nScale) return false;
      to.nScale = from.nScale;
      return true;
    case EP_UNDERLINE:
    case EP_CROSSOUT:
    case EP_BOLD:
    case EP_ITALIC: {
      int bit = StyleBit(prop);
      if ((to.nStyle & bit) == (from.nStyle & bit)) return false;
      // Only the named bit is taken over: switching bold off in 0x22 leaves 0x02, so underline
      // survives.
      to.nStyle = (to.nStyle & ~bit) | (from.nStyle & bit);
      return true;
    }
    default:
      return false;
  }
}

// One property change of a section or of a character, with both records;
// the replay that finishes its group repaints.
class props_item : public edit_item {
 public:
  props_item(CVXE_Edit* edit, bool section, EDIT_PROPS_E prop, const pdf_vt_wordplace& place,
             const pdf_vt_secionprops& old_sec, const pdf_vt_secionprops& new_sec,
             const pdf_vt_wordprops& old_word, const pdf_vt_wordprops& new_word,
             const pdf_vt_wordrange& range)
      : edit_item(edit),
        m_bSection(section),
        m_Prop(prop),
        m_Place(place),
        m_OldSec(old_sec),
        m_NewSec(new_sec),
        m_OldWord(old_word),
        m_NewWord(new_word),
        m_Range(range) {}
  void Redo() override {
    Apply(m_NewSec, m_NewWord);
    // The group's other items only store their values; one layout and refresh at the end serves
    // them all.
    if (IsLast()) m_pEdit->PaintSetProps(m_Prop, m_Range);
  }
  void Undo() override {
    Apply(m_OldSec, m_OldWord);
    if (IsFirst()) m_pEdit->PaintSetProps(m_Prop, m_Range);
  }

 private:
  void Apply(const pdf_vt_secionprops& sec, const pdf_vt_wordprops& word) {
    // Only the field named by m_Prop is applied, so the rest of the stored records does not
    // overwrite changes made to other properties.
    if (m_bSection)
      m_pEdit->SetSecProps(m_Prop, m_Place, &sec, &word, m_Range, 0);
    else
      m_pEdit->SetWordProps(m_Prop, m_Place, &word, m_Range, 0);
  }
  bool m_bSection;
  EDIT_PROPS_E m_Prop;
  pdf_vt_wordplace m_Place;
  pdf_vt_secionprops m_OldSec, m_NewSec;
  pdf_vt_wordprops m_OldWord, m_NewWord;
  pdf_vt_wordrange m_Range;
};

// A record to carry one value. ApplyWord reads just the field that prop names, so the other fields
// are never applied to the text.
pdf_vt_wordprops EmptyWordProps() {
  pdf_vt_wordprops w;
  w.nFont = -1;
  w.nScale = 0;
  return w;
}

}  // namespace

int CVXE_Edit::SetSecProps(EDIT_PROPS_E prop, const pdf_vt_wordplace& place,
                           const pdf_vt_secionprops* sec, const pdf_vt_wordprops* word,
                           const pdf_vt_wordrange& range, int bAddUndo) {
  if (!Initialized() || !m_pVT->m_bRichText) return 0;
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(place);
  pdf_vt_section section;
  if (!it->GetSection(section)) return 0;
  pdf_vt_section old = section;
  bool changed = false;
  // Properties up to EP_ALIGNMENT belong to sections, those after it to characters. This and the
  // checks in SetWordProps and PaintSetProps depend on the order of the enumeration.
  if (prop <= EP_ALIGNMENT) {
    changed = sec && ApplySec(prop, section.Props, *sec);
  } else if (word && place == m_pVT->GetSectionBeginPlace(place)) {
    changed = ApplyWord(prop, section.WordDefaults, *word);
  }
  if (!changed) return 0;
  it->SetSection(section);
  // A section made without property records cannot hold them.
  pdf_vt_section check;
  it->GetSection(check);
  // Reads the section back and applies the value once more: if that still changes something, the
  // value was not kept, so no change is reported and no undo item is made.
  if (prop <= EP_ALIGNMENT ? ApplySec(prop, check.Props, *sec)
                           : ApplyWord(prop, check.WordDefaults, *word))
    return 0;
  if (Recording(bAddUndo))
    AddEditUndoItem(new props_item(this, true, prop, place, old.Props, section.Props,
                                   old.WordDefaults, section.WordDefaults, range));
  return 1;
}

int CVXE_Edit::SetWordProps(EDIT_PROPS_E prop, const pdf_vt_wordplace& place,
                            const pdf_vt_wordprops* word, const pdf_vt_wordrange& range,
                            int bAddUndo) {
  // Section properties are turned away here, which lets SetRichTextProps call both setters for
  // each place without sorting them.
  if (!Initialized() || !m_pVT->m_bRichText || !word || prop <= EP_ALIGNMENT) return 0;
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(place);
  pdf_vt_word w;
  if (!it->GetWord(w)) return 0;
  pdf_vt_wordprops old = w.Props;
  if (!ApplyWord(prop, w.Props, *word)) return 0;
  it->SetWord(w);
  if (Recording(bAddUndo))
    AddEditUndoItem(new props_item(this, false, prop, place, pdf_vt_secionprops(),
                                   pdf_vt_secionprops(), old, w.Props, range));
  return 1;
}

void CVXE_Edit::PaintSetProps(EDIT_PROPS_E prop, const pdf_vt_wordrange& range) {
  if (!Initialized()) return;
  // Colour, underline and cross-out do not change any measurement, so the layout stands and a
  // refresh is enough.
  if (prop == EP_WORDCOLOR || prop == EP_UNDERLINE || prop == EP_CROSSOUT) {
    Refresh(RP_OPTIONAL, &range);
    return;
  }
  // Other properties can move line breaks anywhere in a paragraph, so the layout covers whole
  // sections even if only a few characters changed.
  pdf_vt_wordrange sections(m_pVT->GetSectionBeginPlace(range.wpBegin),
                            m_pVT->GetSectionEndPlace(range.wpEnd));
  RearrangePart(sections);
  ScrollToCaret();
  if (prop <= EP_ALIGNMENT)
    Refresh(RP_ANALYSE);
  else
    Refresh(RP_ANALYSE, &sections);
  SetCaretOrigin();
  SetCaretInfo();
}

int CVXE_Edit::SetRichTextProps(EDIT_PROPS_E prop, const pdf_vt_secionprops* sec,
                                const pdf_vt_wordprops* word) {
  if (!Initialized() || !m_pVT->m_bRichText) return 0;
  pdf_vt_wordrange range(m_SelBegin, m_SelEnd);
  m_pVT->UpdateWordPlace(range.wpBegin);
  m_pVT->UpdateWordPlace(range.wpEnd);
  // No group is opened inside another one or while a step is being replayed.
  bool group = m_bEnableUndo && !m_pGroupUndoItem && !m_Undo.IsWorking();
  if (group) BeginGroupUndo(vx_wstring());
  // The range's own start is handled here because the loop begins with NextWord and steps past it.
  // Without a selection this still changes the caret's paragraph.
  int changed = SetSecProps(prop, range.wpBegin, sec, word, range, 1);
  pdf_vt_iterator* it = m_pVT->GetIterator();
  it->SetAt(range.wpBegin);
  while (it->NextWord()) {
    pdf_vt_wordplace place = it->GetAt();
    if (place > range.wpEnd) break;
    // Called at each place but effective once per section: after the first change the value is
    // equal and ApplySec returns false.
    changed |= SetSecProps(prop, place, sec, word, range, 1);
    changed |= SetWordProps(prop, place, word, range, 1);
    it->SetAt(place);  // the setters moved the shared iterator
  }
  if (group) {
    // A change that changed nothing is no undo step.
    if (m_pGroupUndoItem->CountItems() == 0) {
      delete m_pGroupUndoItem;
      m_pGroupUndoItem = nullptr;
    } else {
      EndGroupUndo();
    }
  }
  // One layout and refresh for all the changes, after the walk, so the places in the loop stay
  // valid.
  if (changed) PaintSetProps(prop, range);
  return changed;
}

// This and the setters after it put one value into an otherwise neutral record and name the field
// through the property, so the selected text keeps its other properties.
int CVXE_Edit::SetRichFontSize(float size) {
  pdf_vt_wordprops w = EmptyWordProps();
  w.fSize = size;
  return SetRichTextProps(EP_FONTSIZE, nullptr, &w);
}
int CVXE_Edit::SetRichFontIndex(int index) {
  pdf_vt_wordprops w = EmptyWordProps();
  w.nFont = index;
  return SetRichTextProps(EP_FONTINDEX, nullptr, &w);
}
int CVXE_Edit::SetRichTextColor(unsigned color) {
  pdf_vt_wordprops w = EmptyWordProps();
  w.dwColor = color;
  return SetRichTextProps(EP_WORDCOLOR, nullptr, &w);
}
int CVXE_Edit::SetRichTextScript(int script) {
  pdf_vt_wordprops w = EmptyWordProps();
  w.nScript = script;
  return SetRichTextProps(EP_SCRIPTTYPE, nullptr, &w);
}
int CVXE_Edit::SetRichTextBold(int on) {
  pdf_vt_wordprops w = EmptyWordProps();
  // The style bits used by these four setters must agree with kStyleBits; a value of 0 clears the
  // bit.
  w.nStyle = on ? 0x20 : 0;
  return SetRichTextProps(EP_BOLD, nullptr, &w);
}
int CVXE_Edit::SetRichTextItalic(int on) {
  pdf_vt_wordprops w = EmptyWordProps();
  w.nStyle = on ? 0x40 : 0;
  return SetRichTextProps(EP_ITALIC, nullptr, &w);
}
int CVXE_Edit::SetRichTextUnderline(int on) {
  pdf_vt_wordprops w = EmptyWordProps();
  w.nStyle = on ? 2 : 0;
  return SetRichTextProps(EP_UNDERLINE, nullptr, &w);
}
int CVXE_Edit::SetRichTextCrossout(int on) {
  pdf_vt_wordprops w = EmptyWordProps();
  w.nStyle = on ? 4 : 0;
  return SetRichTextProps(EP_CROSSOUT, nullptr, &w);
}
int CVXE_Edit::SetRichTextCharSpace(float space) {
  pdf_vt_wordprops w = EmptyWordProps();
  w.fSpace = space;
  return SetRichTextProps(EP_CHARSPACE, nullptr, &w);
}
int CVXE_Edit::SetRichTextHorzScale(int scale) {
  pdf_vt_wordprops w = EmptyWordProps();
  w.nScale = scale;
  return SetRichTextProps(EP_HORZSCALE, nullptr, &w);
}
// Paragraph settings pass a section record and no character record, so SetWordProps does nothing
// for them.
int CVXE_Edit::SetRichTextLineLeading(float leading) {
  pdf_vt_secionprops sec;
  sec.fLeading = leading;
  return SetRichTextProps(EP_LINELEADING, &sec, nullptr);
}
int CVXE_Edit::SetRichTextLineIndent(float indent) {
  pdf_vt_secionprops sec;
  sec.fIndent = indent;
  return SetRichTextProps(EP_LINEINDENT, &sec, nullptr);
}
int CVXE_Edit::SetRichTextAlignment(int align) {
  pdf_vt_secionprops sec;
  sec.nAlign = align;
  return SetRichTextProps(EP_ALIGNMENT, &sec, nullptr);
}

void CVXE_Edit::SetText(const wchar_t* text, int charset, const pdf_vt_secionprops* sec,
                        const pdf_vt_wordprops* word) {
  // The text may be set on a fresh engine; the layout has to be initialised before it can take it.
  if (!Initialized()) Initialize();
  pdf_vt_wordplace old = m_wpCaret;
  m_pVT->SetText(text ? text : L"", charset, sec, word);
  // A replaced text starts with the caret at its beginning. It is no undo
  // step, and the steps recorded so far are dropped: they hold character
  // indices of the old text and would replay them over the new one.
  if (m_pGroupUndoItem == nullptr && !m_Undo.IsWorking()) m_Undo.Reset();
  m_wpCaret = m_pVT->GetBeginWordPlace();
  m_SelBegin = m_SelEnd = m_wpCaret;
  m_wpOldCaret = old;
  // Replaced text needs a full layout, so Paint is used here rather than AfterEdit.
  Paint();
  if (m_bOprNotify && m_pOprNotify) m_pOprNotify->OnSetText(m_wpCaret, old);
}

// Copies the caret, selection, scrolling and settings onto a layout object that is already a
// clone. The notifiers and the undo history are not carried over, so edits on the copy are not
// reported to the original's owner.
CVXE_Edit* CVXE_Edit::CloneWithVariableText(pdf_vt* vt) const {
  CVXE_Edit* copy = new CVXE_Edit(vt);
  copy->m_wpCaret = m_wpCaret;
  copy->m_wpOldCaret = m_wpOldCaret;
  copy->m_SelBegin = m_SelBegin;
  copy->m_SelEnd = m_SelEnd;
  copy->m_ptScrollPos = m_ptScrollPos;
  copy->m_ptRefreshScrollPos = m_ptRefreshScrollPos;
  copy->m_bEnableScroll = m_bEnableScroll;
  copy->m_Refresh = m_Refresh;
  copy->m_ptCaret = m_ptCaret;
  copy->m_nAlignment = m_nAlignment;
  copy->m_bEnableOverflow = m_bEnableOverflow;
  copy->m_bEnableRefresh = m_bEnableRefresh;
  copy->m_rcOldContent = m_rcOldContent;
  copy->m_bEnableNotify = m_bEnableNotify;
  copy->m_bOprNotify = m_bOprNotify;
  copy->m_nFixFontSize = m_nFixFontSize;
  if (m_pIterator) copy->GetIterator();
  // The copy gets a provider of its own over the same font map, so the map must outlive both
  // engines.
  if (m_pVTProvider) copy->SetFontMap(m_pVTProvider->GetFontMap());
  return copy;
}

// ----------------------------------------------------------- factories

IVXE_Edit* IVXE_Edit::NewEdit() {
  pdf_vt* vt = new pdf_vt;
  return new CVXE_Edit(vt);
}

void IVXE_Edit::DelEdit(IVXE_Edit* edit) {
  assert(edit != nullptr && "pEdit != nullptr");
  // The layout object is fetched while the engine still exists and deleted after it, since the
  // engine's destructor still uses it.
  pdf_vt* vt = edit->GetVariableText();
  delete edit;
  delete vt;
}

// Returns null when there is nothing to clone. Otherwise the caller owns the copy and releases it
// with DelEdit, as FitTextTrial does.
IVXE_Edit* IVXE_Edit::CloneEdit(IVXE_Edit* edit) {
  if (!edit || !edit->GetVariableText()) return nullptr;
  pdf_vt* vt = edit->GetVariableText()->Clone();
  if (!vt) return nullptr;
  return static_cast<CVXE_Edit*>(edit)->CloneWithVariableText(vt);
}

// The iterator over the words, lines and sections of a laid-out text.
#include "pdf/pdf_vt_iterator.h"

#include "pdf_vt_section.h"

pdf_vt_iterator::pdf_vt_iterator(pdf_vt* vt) : m_pVT(vt) {}

// Stores the place unchecked. The getters and setters look it up again and return false when it
// names nothing they can use.
void pdf_vt_iterator::SetAt(const pdf_vt_wordplace& place) {
  VX_ASSERT(m_pVT != nullptr);
  m_CurPos = place;
}

void pdf_vt_iterator::SetAt(int index) {
  VX_ASSERT(m_pVT != nullptr);
  m_CurPos = m_pVT->WordIndexToWordPlace(index);
}

// Moves one place forward, or returns false and stays where it is.
bool pdf_vt_iterator::NextWord() {
  VX_ASSERT(m_pVT != nullptr);
  if (m_CurPos == m_pVT->GetEndWordPlace()) return false;
  pdf_vt_wordplace next = m_pVT->GetNextWordPlace(m_CurPos);
  // A place that does not advance counts as the end, so a loop that runs until false cannot spin
  // on it.
  if (next == m_CurPos) return false;
  m_CurPos = next;
  return true;
}

bool pdf_vt_iterator::PrevWord() {
  VX_ASSERT(m_pVT != nullptr);
  if (m_CurPos == m_pVT->GetBeginWordPlace()) return false;
  pdf_vt_wordplace prev = m_pVT->GetPrevWordPlace(m_CurPos);
  if (prev == m_CurPos) return false;
  m_CurPos = prev;
  return true;
}

// Goes to the start of the next line, which has word index -1, and crosses into the next section
// after the last line. A section with no lines yet is left at once, since its line count minus 1
// is -1.
bool pdf_vt_iterator::NextLine() {
  VX_ASSERT(m_pVT != nullptr);
  const pdf_vt_typeset_section* section = m_pVT->GetSection(m_CurPos.nSec);
  if (!section) return false;
  if (m_CurPos.nLine < section->CountLines() - 1) {
    m_CurPos = pdf_vt_wordplace(m_CurPos.nSec, m_CurPos.nLine + 1, -1);
    return true;
  }
  if (m_CurPos.nSec + 1 < m_pVT->CountSections()) {
    m_CurPos = pdf_vt_wordplace(m_CurPos.nSec + 1, 0, -1);
    return true;
  }
  return false;
}

bool pdf_vt_iterator::PrevLine() {
  VX_ASSERT(m_pVT != nullptr);
  if (!m_pVT->GetSection(m_CurPos.nSec)) return false;
  if (m_CurPos.nLine > 0) {
    m_CurPos = pdf_vt_wordplace(m_CurPos.nSec, m_CurPos.nLine - 1, -1);
    return true;
  }
  // In the first section this asks for section -1 and relies on GetSection to answer null.
  if (const pdf_vt_typeset_section* prev = m_pVT->GetSection(m_CurPos.nSec - 1)) {
    int last = prev->CountLines() > 0 ? prev->CountLines() - 1 : 0;
    m_CurPos = pdf_vt_wordplace(m_CurPos.nSec - 1, last, -1);
    return true;
  }
  return false;
}

bool pdf_vt_iterator::NextSection() {
  VX_ASSERT(m_pVT != nullptr);
  if (m_CurPos.nSec + 1 >= m_pVT->CountSections()) return false;
  m_CurPos = pdf_vt_wordplace(m_CurPos.nSec + 1, 0, -1);
  return true;
}

// Lands at the start of the previous section, not on its last line as PrevLine does.
bool pdf_vt_iterator::PrevSection() {
  VX_ASSERT(m_pVT != nullptr);
  if (m_CurPos.nSec <= 0) return false;
  m_CurPos = pdf_vt_wordplace(m_CurPos.nSec - 1, 0, -1);
  return true;
}

// wpPlace is filled in even when the result is false. The word index counts from the start of the
// section, so the line is only checked for existence and plays no part in finding the word.
bool pdf_vt_iterator::GetWord(pdf_vt_word& word) const {
  VX_ASSERT(m_pVT != nullptr);
  word.wpPlace = m_CurPos;
  const pdf_vt_typeset_section* section = m_pVT->GetSection(m_CurPos.nSec);
  if (!section || !section->GetLine(m_CurPos.nLine)) return false;
  const pdf_vt_wordinfo* info = section->GetWord(m_CurPos.nWord);
  if (!info) return false;
  const pdf_rect& rc = section->m_Info.rcLayout;
  // Word positions are relative to the section's rectangle, and that rectangle to the laid-out
  // content. Adding the two gives an inner point, which InToOut turns into the caller's
  // coordinates.
  word.ptPos = m_pVT->InToOut(vx_gpoint(rc.left + info->fX, rc.top + info->fY));
  word.fWidth = m_pVT->GetWordWidth(*info);
  word.nFont = m_pVT->GetWordFontIndex(*info);
  word.fSize = m_pVT->GetWordFontSize(*info);
  // Passing the size just read selects the overloads that take a float, so ascent and descent
  // match the reported fSize.
  word.fAscent = m_pVT->GetWordAscent(*info, word.fSize);
  word.fDescent = m_pVT->GetWordDescent(*info, word.fSize);
  // A word without properties leaves word.Props as the caller had it; section properties are
  // handled the same way in GetSection.
  if (info->pProps) word.Props = *info->pProps;
  word.wChar = info->wChar;
  word.nCharset = info->nCharset;
  return true;
}

bool pdf_vt_iterator::GetLine(pdf_vt_line& line) const {
  VX_ASSERT(m_pVT != nullptr);
  line.wpPlace = pdf_vt_wordplace(m_CurPos.nSec, m_CurPos.nLine, -1);
  const pdf_vt_typeset_section* section = m_pVT->GetSection(m_CurPos.nSec);
  const pdf_vt_typeset_line* info = section ? section->GetLine(m_CurPos.nLine) : nullptr;
  if (!info) return false;
  const pdf_rect& rc = section->m_Info.rcLayout;
  line.ptPos = m_pVT->InToOut(vx_gpoint(rc.left + info->m_Info.fX, rc.top + info->m_Info.fY));
  line.fWidth = info->m_Info.fWidth;
  line.fAscent = info->m_Info.fAscent;
  line.fDescent = info->m_Info.fDescent;
  line.wpEnd = pdf_vt_wordplace(m_CurPos.nSec, m_CurPos.nLine, info->m_Info.nLast);
  return true;
}

bool pdf_vt_iterator::GetSection(pdf_vt_section& out) const {
  VX_ASSERT(m_pVT != nullptr);
  out.wpPlace = pdf_vt_wordplace(m_CurPos.nSec, 0, -1);
  const pdf_vt_typeset_section* section = m_pVT->GetSection(m_CurPos.nSec);
  if (!section) return false;
  const pdf_rect& rc = section->m_Info.rcLayout;
  const pdf_rect& plate = m_pVT->m_rcPlate;
  // Layout y grows downwards from the top of the plate, while the result grows upwards. With a
  // plate top of 100, a section from 10 to 30 gets its bottom at 70 and its top at 90.
  out.rcSection = pdf_rect(plate.left + rc.left, plate.left + rc.right, plate.top - rc.bottom,
                           plate.top - rc.top);
  if (section->m_Info.pProps) out.Props = *section->m_Info.pProps;
  if (section->m_Info.pWordDefaults) out.WordDefaults = *section->m_Info.pWordDefaults;
  return true;
}

// Writes back the properties only: the character, charset, font and position in the argument are
// ignored. A word that has no properties object stays without one, and the result is still true.
// The layout is not redone here.
bool pdf_vt_iterator::SetWord(const pdf_vt_word& word) {
  VX_ASSERT(m_pVT != nullptr);
  pdf_vt_typeset_section* section = m_pVT->GetSection(m_CurPos.nSec);
  pdf_vt_wordinfo* info = section ? section->GetWord(m_CurPos.nWord) : nullptr;
  if (!info) return false;
  if (info->pProps) *info->pProps = word.Props;
  return true;
}

// Follows the same rule as SetWord: only property objects that already exist are overwritten.
bool pdf_vt_iterator::SetSection(const pdf_vt_section& in) {
  VX_ASSERT(m_pVT != nullptr);
  pdf_vt_typeset_section* section = m_pVT->GetSection(m_CurPos.nSec);
  if (!section) return false;
  if (section->m_Info.pProps) *section->m_Info.pProps = in.Props;
  if (section->m_Info.pWordDefaults) *section->m_Info.pWordDefaults = in.WordDefaults;
  return true;
}

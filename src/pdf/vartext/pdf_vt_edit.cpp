// Editing of variable text: inserting characters, section breaks and text,
// and deleting ranges and single characters. Edits change sections and
// words only; the owner lays the text out afterwards.
#include <math.h>
#include <wchar.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "pdf/pdf_vt.h"
#include "pdf_vt_section.h"

namespace {

bool IsHighSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(wchar_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// The character at text[i] as one code point: a UTF-16 surrogate pair left
// in a wide string becomes the character it encodes. Sets `units` to the
// number of elements read.
wchar_t ReadChar(const wchar_t* text, int& units) {
  units = 1;
  if (IsHighSurrogate(text[0]) && IsLowSurrogate(text[1])) {
    units = 2;
    return static_cast<wchar_t>(0x10000 + ((text[0] - 0xD800) << 10) + (text[1] - 0xDC00));
  }
  return text[0];
}

// Tells, character by character, when the rest of a text laid out by
// SetText can no longer be seen on the plate, so that an appearance of a
// long value lays out only what shows. Conservative: where the layout could
// bring a later character into view (right or centred single lines, sizes
// that follow the text, negative spacing, rich text, comb cells) it never
// stops.
class visible_bound {
 public:
  explicit visible_bound(const pdf_vt& vt) : m_VT(vt) {
    m_fWidth = vt.GetPlateWidth();
    m_fHeight = vt.GetPlateHeight();
    m_bOn = vt.m_bVisibleOnly && !vt.m_bRichText && !vt.m_bAutoFontSize && vt.m_nCharArray == 0 &&
            vt.m_fFontSize > 0 && vt.m_fCharSpace >= 0 && vt.m_nHorzScale > 0 &&
            vt.m_fLineLeading >= 0 && m_fWidth > 0 && m_fHeight > 0 &&
            (vt.m_bMultiLine ? vt.m_bAutoReturn != 0 : vt.m_nAlignment == 0);
    if (m_bOn && vt.m_bMultiLine) Font(vt.GetDefaultFontIndex());
  }
  bool On() const { return m_bOn; }
  // The character just inserted; true once everything after it lies beyond
  // the plate.
  bool Past(const pdf_vt_wordinfo& word) {
    if (!m_bOn) return false;
    float width = m_VT.GetWordWidth(word);
    if (!(width >= 0)) return m_bOn = false;
    if (!m_VT.m_bMultiLine) {
      // One line from the plate's left edge: a character starting at or
      // past the right edge is clipped whole.
      m_fLine += width;
      return m_fLine > m_fWidth;
    }
    Font(m_VT.GetWordFontIndex(word));
    // No line holds more than the plate's width, but for one character
    // wider than it alone.
    m_fLine += std::min(width, m_fWidth);
    return Lines() > VisibleLines();
  }
  // A section break: its last line ends.
  bool Break() {
    if (!m_bOn || !m_VT.m_bMultiLine) return false;
    m_fLines += std::max(1.0f, std::ceil(m_fLine / m_fWidth));
    m_fLine = 0;
    return Lines() > VisibleLines();
  }

 private:
  void Font(int font) {
    float height = m_VT.GetFontAscent(font, m_VT.m_fFontSize) -
                   m_VT.GetFontDescent(font, m_VT.m_fFontSize) + m_VT.m_fLineLeading;
    if (height > 0 && (m_fLineHeight <= 0 || height < m_fLineHeight)) m_fLineHeight = height;
  }
  // Lines the text so far fills at least, and lines that can show a part
  // of themselves at most (no line is lower than the lowest font's).
  float Lines() const { return m_fLines + std::floor(m_fLine / m_fWidth); }
  float VisibleLines() const {
    return m_fLineHeight > 0 ? std::ceil(m_fHeight / m_fLineHeight) + 2 : HUGE_VALF;
  }

  const pdf_vt& m_VT;
  bool m_bOn;
  float m_fWidth = 0, m_fHeight = 0;
  float m_fLine = 0;  // width of the section so far
  float m_fLines = 0;
  float m_fLineHeight = 0;
};

}  // namespace

void pdf_vt::Normalize(pdf_vt_wordplace& place) const {
  UpdateWordPlace(place);
  // Before Initialize the begin place names no section.
  if (place.nSec < 0 && !m_Sections.empty()) place = pdf_vt_wordplace(0, 0, -1);
}

bool pdf_vt::CanInsert() const {
  if (m_Sections.empty()) return false;
  int total = GetTotalWords();
  if (m_nLimitChar > 0 && total >= m_nLimitChar) return false;
  if (m_nCharArray > 0 && total >= m_nCharArray) return false;
  return true;
}

bool pdf_vt::InsertWordAt(pdf_vt_wordplace& place, wchar_t ch, int charset,
                          const pdf_vt_wordprops* props) {
  if (!CanInsert()) return false;
  // The start of a wrapped line stands after the last word of the line
  // above; its word index -1 would otherwise put the character at the
  // start of the section.
  pdf_vt_wordplace at = AjustLineHeader(place, 1);
  pdf_vt_wordinfo word(ch, charset, -1);
  if (m_bRichText) {
    if (props) {
      word.pProps = new pdf_vt_wordprops(*props);
    } else {
      // Without given properties the word takes the text's own settings;
      // all-zero properties would make it a character of size and width 0.
      word.pProps = new pdf_vt_wordprops;
      word.pProps->fSize = m_fFontSize;
      word.pProps->fSpace = m_fCharSpace;
      word.pProps->nScale = m_nHorzScale;
    }
    word.pProps->nFont = GetWordFontIndex(ch, charset, props ? props->nFont : -1);
  } else if (m_wPasswordChar) {
    word.nFont = GetDefaultFontIndex();
  } else {
    word.nFont = GetWordFontIndex(ch, charset, GetDefaultFontIndex());
  }
  int sec = std::max(0, std::min(at.nSec, CountSections() - 1));
  pdf_vt_typeset_section* section = m_Sections[sec];
  int index = std::max(0, std::min(at.nWord + 1, section->CountWords()));
  section->InsertWord(index, std::move(word));
  place = pdf_vt_wordplace(sec, at.nLine, index);
  return true;
}

pdf_vt_wordplace pdf_vt::InsertWord(const pdf_vt_wordplace& place, wchar_t ch, int charset,
                                    const pdf_vt_wordprops* props) {
  pdf_vt_wordplace p = place;
  InsertWordAt(p, ch, charset, props);
  return p;
}

pdf_vt_wordplace pdf_vt::InsertSection(const pdf_vt_wordplace& place,
                                       const pdf_vt_secionprops* secprops,
                                       const pdf_vt_wordprops* props) {
  if (!CanInsert() || !m_bMultiLine) return place;
  pdf_vt_wordplace p = place;
  Normalize(p);
  pdf_vt_typeset_section* old = GetSection(p.nSec);
  if (!old) return place;
  pdf_vt_typeset_section* section = new pdf_vt_typeset_section(this);
  if (m_bRichText) {
    if (secprops) section->m_Info.pProps = new pdf_vt_secionprops(*secprops);
    if (props) section->m_Info.pWordDefaults = new pdf_vt_wordprops(*props);
  }
  int from = std::max(0, std::min(p.nWord + 1, old->CountWords()));
  section->m_Words.assign(std::make_move_iterator(old->m_Words.begin() + from),
                          std::make_move_iterator(old->m_Words.end()));
  old->m_Words.erase(old->m_Words.begin() + from, old->m_Words.end());
  InsertSectionObject(p.nSec + 1, section);
  return pdf_vt_wordplace(p.nSec + 1, 0, -1);
}

pdf_vt_wordplace pdf_vt::InsertText(const pdf_vt_wordplace& place, const wchar_t* text, int charset,
                                    const pdf_vt_secionprops* secprops,
                                    const pdf_vt_wordprops* props) {
  pdf_vt_wordplace p = place;
  if (!text) return p;
  for (int i = 0; text[i];) {
    int units;
    wchar_t ch = ReadChar(text + i, units);
    i += units;
    if (ch == L'\t') ch = L' ';
    if (ch == L'\n' || ch == L'\r') {
      if (!m_bMultiLine) break;
      pdf_vt_wordplace next = InsertSection(p, secprops, props);
      if (next == p) break;
      p = next;
      wchar_t partner = ch == L'\n' ? L'\r' : L'\n';
      if (text[i] == partner) i++;
      continue;
    }
    if (!InsertWordAt(p, ch, charset, props)) break;
  }
  return p;
}

void pdf_vt::SetText(const wchar_t* text, int charset, const pdf_vt_secionprops* secprops,
                     const pdf_vt_wordprops* props) {
  DeleteWords(pdf_vt_wordrange(GetBeginWordPlace(), GetEndWordPlace()));
  pdf_vt_typeset_section* first = GetSection(0);
  if (!first) return;
  pdf_vt_sectioninfo info;
  if (m_bRichText) {
    if (secprops) info.pProps = new pdf_vt_secionprops(*secprops);
    if (props) info.pWordDefaults = new pdf_vt_wordprops(*props);
  }
  // Clears the rectangle and the line count, and keeps section 0's property
  // objects where none are given.
  first->m_Info = info;
  if (!text) return;

  pdf_vt_wordplace p(0, 0, -1);
  // Counted as the text's total: characters plus section breaks. A break
  // that a single-line text drops is not in the text and does not count.
  int count = 0;
  visible_bound bound(*this);
  // A single line grows one array: made once at its size, not doubled.
  if (!m_bMultiLine && !bound.On()) {
    size_t length = wcslen(text);
    if (m_nLimitChar > 0) length = std::min(length, static_cast<size_t>(m_nLimitChar));
    first->m_Words.reserve(length);
  }
  for (int i = 0; text[i];) {
    if (m_nLimitChar > 0 && count >= m_nLimitChar) break;
    if (m_nCharArray > 0 && count >= m_nCharArray) break;
    int units;
    wchar_t ch = ReadChar(text + i, units);
    i += units;
    if (ch == L'\t') ch = L' ';
    if (ch == L'\n' || ch == L'\r') {
      wchar_t partner = ch == L'\n' ? L'\r' : L'\n';
      if (!m_bMultiLine) continue;
      AddSection(pdf_vt_wordplace(p.nSec + 1, -1, -1), info);
      p = pdf_vt_wordplace(p.nSec + 1, 0, -1);
      if (text[i] == partner) i++;
      count++;
      if (bound.Break()) break;
      continue;
    }
    if (!InsertWordAt(p, ch, charset, props)) continue;
    count++;
    const pdf_vt_wordinfo* word = m_Sections[p.nSec]->GetWord(p.nWord);
    if (word && bound.Past(*word)) break;
  }
}

// --- Deleting -------------------------------------------------------------

void pdf_vt::ClearWords(const pdf_vt_wordrange& range) {
  pdf_vt_wordplace begin = range.wpBegin;
  pdf_vt_wordplace end = range.wpEnd;
  Normalize(begin);
  Normalize(end);
  pdf_vt_wordrange r(begin, end);
  for (int s = std::min(r.wpEnd.nSec, CountSections() - 1); s >= std::max(r.wpBegin.nSec, 0); s--)
    m_Sections[s]->ClearWords(r);
}

pdf_vt_wordplace pdf_vt::DeleteWords(const pdf_vt_wordrange& range) {
  if (m_Sections.empty()) return range.wpBegin;
  pdf_vt_wordplace begin = range.wpBegin;
  pdf_vt_wordplace end = range.wpEnd;
  Normalize(begin);
  Normalize(end);
  if (end < begin) std::swap(begin, end);
  // Judged on word indices, which do not depend on the last layout.
  bool endsAtSectionEnd = end.nWord >= m_Sections[end.nSec]->CountWords() - 1;
  ClearWords(pdf_vt_wordrange(begin, end));
  if (begin.nSec != end.nSec) {
    for (int s = end.nSec; s > begin.nSec; s--) {
      if (m_Sections[s]->CountWords() == 0) RemoveSection(s);
    }
    if (!endsAtSectionEnd) LinkLatterSection(begin);
  }
  return begin;
}

pdf_vt_wordplace pdf_vt::ClearRightWord(const pdf_vt_wordplace& place) {
  pdf_vt_wordplace p = place;
  Normalize(p);
  pdf_vt_typeset_section* section = GetSection(p.nSec);
  if (!section) return p;
  // Worked out on word indices: the character after the place is the next
  // word of the section, or else the break to the next section.
  int words = section->CountWords();
  int after = std::max(-1, std::min(p.nWord, words - 1));
  if (after + 1 < words)
    section->ClearWord(pdf_vt_wordplace(p.nSec, p.nLine, after + 1));
  else if (p.nSec + 1 < CountSections())
    LinkLatterSection(p);
  return p;
}

pdf_vt_wordplace pdf_vt::ClearLeftWord(const pdf_vt_wordplace& place) {
  pdf_vt_wordplace p = place;
  Normalize(p);
  pdf_vt_typeset_section* section = GetSection(p.nSec);
  if (!section) return p;
  pdf_vt_wordplace prev = GetPrevWordPlace(p);
  int words = section->CountWords();
  int at = std::max(-1, std::min(p.nWord, words - 1));
  if (at >= 0) {
    section->ClearWord(pdf_vt_wordplace(p.nSec, p.nLine, at));
    // The caret stands after the word before the deleted one. The start of
    // a wrapped line names no word: once the text reflows it would stand
    // at another character.
    if (prev.nSec != p.nSec || prev.nWord != at - 1) {
      int line = at > 0 ? section->FindLineOfWord(at - 1) : 0;
      prev = pdf_vt_wordplace(p.nSec, line >= 0 ? line : 0, at - 1);
    }
  } else if (p.nSec > 0) {
    // At the start of a section: the break before it goes.
    pdf_vt_wordplace end = m_Sections[p.nSec - 1]->GetEndWordPlace();
    if (words > 0)
      LinkLatterSection(end);
    else
      RemoveSection(p.nSec);
    prev = end;
  } else {
    prev = p;
  }
  return prev;
}

pdf_vt_wordplace pdf_vt::DeleteWord(const pdf_vt_wordplace& place) { return ClearRightWord(place); }

pdf_vt_wordplace pdf_vt::BackSpaceWord(const pdf_vt_wordplace& place) {
  return ClearLeftWord(place);
}

void pdf_vt::LinkLatterSection(const pdf_vt_wordplace& place) {
  pdf_vt_wordplace p = place;
  Normalize(p);
  pdf_vt_typeset_section* section = GetSection(p.nSec);
  pdf_vt_typeset_section* next = GetSection(p.nSec + 1);
  if (!section || !next) return;
  int at = std::max(0, std::min(p.nWord + 1, section->CountWords()));
  section->m_Words.insert(section->m_Words.begin() + at,
                          std::make_move_iterator(next->m_Words.begin()),
                          std::make_move_iterator(next->m_Words.end()));
  RemoveSection(p.nSec + 1);
}

bool pdf_vt::ClearEmptySection(const pdf_vt_wordplace& place) {
  pdf_vt_typeset_section* section = GetSection(place.nSec);
  if (!section || section->CountWords() > 0) return false;
  if (place.nSec == 0 && CountSections() == 1) return false;
  RemoveSection(place.nSec);
  return true;
}

void pdf_vt::ClearEmptySections(const pdf_vt_wordrange& range) {
  for (int s = std::min(range.wpEnd.nSec, CountSections() - 1); s > range.wpBegin.nSec; s--) {
    if (s >= 0) ClearEmptySection(pdf_vt_wordplace(s, 0, -1));
  }
}

void pdf_vt::ClearSectionRightWords(const pdf_vt_wordplace& place) {
  pdf_vt_wordplace p = AjustLineHeader(place, 1);
  if (pdf_vt_typeset_section* section = GetSection(p.nSec)) section->ClearRightWords(p.nWord);
}

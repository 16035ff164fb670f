// A section of variable text: word places within it, its words and lines.
#include "pdf_vt_section.h"

#include <algorithm>
#include <utility>

// Steps between word places and edits the word array of a section. A place names the word it
// stands behind, and word -1 is the start of a line. Inserting or deleting words leaves the lines
// alone, so until the next layout the line bounds may disagree with the words; the stepping
// methods guard against that, and the deletions work on word indices only. The first m_nUsed
// entries of m_Lines are the lines in force, and entries past them are spare slots that AddLine
// fills again.
pdf_vt_wordplace pdf_vt_typeset_line::GetPrevWordPlace(const pdf_vt_wordplace& place) const {
  pdf_vt_wordplace p = place;
  p.nWord = place.nWord > m_Info.nLast ? m_Info.nLast : place.nWord - 1;
  return p;
}

pdf_vt_wordplace pdf_vt_typeset_line::GetNextWordPlace(const pdf_vt_wordplace& place) const {
  pdf_vt_wordplace p = place;
  p.nWord = place.nWord < m_Info.nFirst ? m_Info.nFirst : place.nWord + 1;
  return p;
}

pdf_vt_typeset_section::pdf_vt_typeset_section(pdf_vt* vt) : m_pVT(vt) {}

// The lines carry the section number too, because a line builds its begin and end places from its
// own m_Place; both must change together when a section moves.
void pdf_vt_typeset_section::SetIndex(int index) {
  m_Place = pdf_vt_wordplace(index, -1, -1);
  for (pdf_vt_typeset_line& line : m_Lines) line.m_Place.nSec = index;
}

pdf_vt_wordplace pdf_vt_typeset_section::GetEndWordPlace() const {
  int words = CountWords();
  if (words == 0) return GetBeginWordPlace();
  // The word comes from the word array and not from the line's nLast, so words added since the
  // last layout are included.
  int line = m_nUsed > 0 ? m_nUsed - 1 : 0;
  return pdf_vt_wordplace(Index(), line, words - 1);
}

pdf_vt_wordplace pdf_vt_typeset_section::GetPrevWordPlace(const pdf_vt_wordplace& place) const {
  pdf_vt_wordplace begin = GetBeginWordPlace();
  if (place.nLine < 0) return begin;
  if (place.nLine >= m_nUsed) return GetEndWordPlace();
  const pdf_vt_lineinfo& info = m_Lines[place.nLine].m_Info;
  pdf_vt_wordplace r = place;
  if (place.nWord == info.nFirst) {
    r.nWord = -1;
  } else if (place.nWord > info.nFirst) {
    r.nWord = std::min(info.nLast, place.nWord - 1);
  } else if (place.nLine > 0) {
    r = pdf_vt_wordplace(Index(), place.nLine - 1, m_Lines[place.nLine - 1].m_Info.nLast);
  } else {
    r = begin;
  }
  // Lines of an older layout may not fit the words any more; a step back
  // must still move back.
  if (!(r < place)) r = begin;
  return r;
}

pdf_vt_wordplace pdf_vt_typeset_section::GetNextWordPlace(const pdf_vt_wordplace& place) const {
  pdf_vt_wordplace end = GetEndWordPlace();
  if (place.nLine < 0) return GetBeginWordPlace();
  if (place.nLine >= m_nUsed) return end;
  const pdf_vt_lineinfo& info = m_Lines[place.nLine].m_Info;
  pdf_vt_wordplace r = place;
  if (place.nWord < info.nLast) {
    r.nWord = place.nWord < info.nFirst ? info.nFirst : place.nWord + 1;
  } else if (place.nLine + 1 < m_nUsed) {
    r = pdf_vt_wordplace(Index(), place.nLine + 1, -1);
  } else {
    r = end;
  }
  // Guarantees progress, so a caller stepping forward cannot circle; at the end the result stays
  // the end place.
  if (!(r > place)) r = end;
  return r;
}

// Binary search over the lines in use, which must hold ascending word ranges. In a section laid
// out with words, word -1 lies before the first range and gives -1, so UpdateWordPlace keeps the
// line it was handed.
int pdf_vt_typeset_section::FindLineOfWord(int word) const {
  int lo = 0;
  int hi = m_nUsed - 1;
  int mid = hi / 2;
  while (lo <= hi) {
    const pdf_vt_lineinfo& info = m_Lines[mid].m_Info;
    if (word < info.nFirst)
      hi = mid - 1;
    else if (word > info.nLast)
      lo = mid + 1;
    else
      return mid;
    mid = (lo + hi) / 2;
  }
  return -1;
}

void pdf_vt_typeset_section::UpdateWordPlace(pdf_vt_wordplace& place) const {
  int line = FindLineOfWord(place.nWord);
  if (line >= 0) place.nLine = line;
}

pdf_vt_wordplace pdf_vt_typeset_section::AddWord(const pdf_vt_wordplace& place,
                                                 const pdf_vt_wordinfo& word) {
  InsertWord(place.nWord, pdf_vt_wordinfo(word));
  return place;
}

void pdf_vt_typeset_section::InsertWord(int index, pdf_vt_wordinfo&& word) {
  // An index outside the array is pulled to the nearest end: in a section of 3 words, 9 appends
  // and -1 inserts at the front.
  index = std::max(0, std::min(index, CountWords()));
  m_Words.insert(m_Words.begin() + index, std::move(word));
}

pdf_vt_wordplace pdf_vt_typeset_section::AddLine(const pdf_vt_lineinfo& info) {
  // A new layout sets m_nUsed to 0 without clearing m_Lines, so existing slots are overwritten
  // before the vector has to grow.
  if (m_nUsed < static_cast<int>(m_Lines.size())) {
    m_Lines[m_nUsed].m_Info = info;
  } else {
    pdf_vt_typeset_line line;
    line.m_Info = info;
    m_Lines.push_back(line);
  }
  m_Lines[m_nUsed].m_Place = pdf_vt_wordplace(Index(), m_nUsed, -1);
  return pdf_vt_wordplace(Index(), m_nUsed++, -1);
}

void pdf_vt_typeset_section::ResetLinePlace() {
  for (int i = 0; i < static_cast<int>(m_Lines.size()); i++)
    m_Lines[i].m_Place = pdf_vt_wordplace(Index(), i, -1);
}

// Replaces everything but m_pVT, so the section goes on measuring with the engine it was
// constructed for.
void pdf_vt_typeset_section::Copy(const pdf_vt_typeset_section& other) {
  m_Place = other.m_Place;
  m_Info = other.m_Info;
  m_Lines = other.m_Lines;
  m_nUsed = other.m_nUsed;
  m_Words = other.m_Words;
}

void pdf_vt_typeset_section::ClearWords(const pdf_vt_wordrange& range) {
  // Worked out on section indices alone, so that lines of an older layout
  // cannot widen or narrow the deletion.
  int s = Index();
  if (range.wpBegin.nSec > s || range.wpEnd.nSec < s) return;
  // The begin word itself stays and the end word goes. A range that starts in an earlier section
  // removes from word 0 here, and one that ends in a later section removes through the last word.
  int after = range.wpBegin.nSec == s ? range.wpBegin.nWord : -1;
  int last = range.wpEnd.nSec == s ? range.wpEnd.nWord : CountWords() - 1;
  ClearMidWords(after, last);
}

void pdf_vt_typeset_section::ClearWord(const pdf_vt_wordplace& place) {
  if (place.nWord >= 0 && place.nWord < CountWords()) m_Words.erase(m_Words.begin() + place.nWord);
}

void pdf_vt_typeset_section::ClearLeftWords(int last) { ClearMidWords(-1, last); }

void pdf_vt_typeset_section::ClearRightWords(int after) { ClearMidWords(after, CountWords() - 1); }

void pdf_vt_typeset_section::ClearMidWords(int after, int last) {
  // With 10 words, after 2 and last 5 give the half-open range 3 to 6, so words 3, 4 and 5 are
  // erased. Bounds outside the array are clamped, and an empty or reversed range does nothing.
  int first = std::max(after + 1, 0);
  int end = std::min(last + 1, CountWords());
  if (first < end) m_Words.erase(m_Words.begin() + first, m_Words.begin() + end);
}

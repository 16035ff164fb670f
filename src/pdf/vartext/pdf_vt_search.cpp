// Word places under a point and one line up or down, read from the last
// layout.
#include <algorithm>

#include "pdf/pdf_vt.h"
#include "pdf_vt_section.h"

namespace {

// Turns a point on the plate into a word place through nested binary searches: sections by their
// rectangles, lines by their vertical extent, words by their horizontal middles. The point is
// first flipped into layout space, where y grows downwards, and then made relative to the section
// that holds it. A move up or down picks the neighbouring line itself and needs the word search
// alone. Nothing is modified, and the searches rely on sections, lines and words standing in
// ascending position, as a layout leaves them.
const float kTolerance = 0.0001f;

}  // namespace

pdf_vt_wordplace pdf_vt::SearchWordPlace(const vx_gpoint& point) const {
  if (m_Sections.empty()) return GetBeginWordPlace();
  float y = m_rcPlate.top - point.y;
  int lo = 0;
  int hi = CountSections() - 1;
  int mid = CountSections() / 2;
  bool below = false;
  while (lo <= hi) {
    const pdf_vt_typeset_section* section = m_Sections[mid];
    const pdf_rect& rc = section->m_Info.rcLayout;
    if (y < rc.top - kTolerance) {
      below = false;
      hi = mid - 1;
    } else if (y > rc.bottom + kTolerance) {
      below = true;
      lo = mid + 1;
    } else {
      // Line and word positions are stored relative to the section's rectangle, so its left and
      // top come off before the inner search.
      vx_gpoint inner(point.x - m_rcPlate.left - rc.left, y - rc.top);
      pdf_vt_wordplace p = section->SearchWordPlace(inner);
      p.nSec = mid;
      return p;
    }
    mid = (lo + hi) / 2;
  }
  return below ? GetEndWordPlace() : GetBeginWordPlace();
}

pdf_vt_wordplace pdf_vt_typeset_section::SearchWordPlace(const vx_gpoint& point) const {
  float leading = m_pVT->GetLineLeading(m_Info);
  int lo = 0;
  int hi = m_nUsed - 1;
  int mid = m_nUsed / 2;
  bool below = false;
  while (lo <= hi) {
    const pdf_vt_lineinfo& line = m_Lines[mid].m_Info;
    // The leading above a line belongs to that line, so neighbours meet without a gap. With
    // leading 2, ascent 9 and descent -3 the first line has fY 11 and covers 0 to 14, and the next
    // one starts at 14.
    float top = line.fY - line.fAscent - leading;
    float bottom = line.fY - line.fDescent;
    if (point.y < top - kTolerance) {
      below = false;
      hi = mid - 1;
    } else if (point.y > bottom + kTolerance) {
      below = true;
      lo = mid + 1;
    } else {
      // Set field by field: an empty line's bounds must not be swapped.
      pdf_vt_wordrange range;
      // A line with bounds -1 and -1 gives the range 0 to -1, which the word search does not
      // enter, so the answer is the line start.
      range.wpBegin = pdf_vt_wordplace(Index(), mid, std::max(line.nFirst, 0));
      range.wpEnd = pdf_vt_wordplace(Index(), mid, line.nLast);
      return SearchWordPlace(point.x, range);
    }
    mid = (lo + hi) / 2;
  }
  if (below && m_nUsed > 0) return m_Lines[m_nUsed - 1].GetEndWordPlace();
  return GetBeginWordPlace();
}

pdf_vt_wordplace pdf_vt_typeset_section::SearchWordPlace(float x,
                                                         const pdf_vt_wordrange& range) const {
  int first = std::max(range.wpBegin.nWord, 0);
  int last = std::min(range.wpEnd.nWord, CountWords() - 1);
  // Stays -1, the place before the line's first word, unless some word has its middle left of x.
  // With words 10 wide at 0, 10 and 20, x 17 passes the middles 5 and 15 but not 25, so word 1 is
  // found.
  int found = -1;
  int lo = first;
  int hi = last;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    const pdf_vt_wordinfo& word = m_Words[mid];
    if (word.fX + m_pVT->GetWordWidth(word) / 2 < x) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return pdf_vt_wordplace(range.wpBegin.nSec, range.wpBegin.nLine, found);
}

pdf_vt_wordplace pdf_vt_typeset_section::SearchWordPlace(float x,
                                                         const pdf_vt_wordplace& place) const {
  const pdf_vt_typeset_line* line = GetLine(place.nLine);
  if (!line) return GetBeginWordPlace();
  pdf_vt_wordrange range;
  range.wpBegin = pdf_vt_wordplace(Index(), place.nLine, std::max(line->m_Info.nFirst, 0));
  range.wpEnd = pdf_vt_wordplace(Index(), place.nLine, line->m_Info.nLast);
  // Here x is relative to the plate, unlike in the other overloads, so the section's left is taken
  // off.
  return SearchWordPlace(x - m_Info.rcLayout.left, range);
}

pdf_vt_wordplace pdf_vt::GetUpWordPlace(const pdf_vt_wordplace& place,
                                        const vx_gpoint& point) const {
  const pdf_vt_typeset_section* section = GetSection(place.nSec);
  if (!section) return place;
  pdf_vt_wordplace target(place.nSec, place.nLine - 1, -1);
  if (place.nLine <= 0) {
    section = GetSection(place.nSec - 1);
    if (!section) return place;
    // If the section above has no lines this asks for line -1, and the search answers with that
    // section's begin place.
    target = pdf_vt_wordplace(place.nSec - 1, section->CountLines() - 1, -1);
  }
  return section->SearchWordPlace(point.x - m_rcPlate.left, target);
}

pdf_vt_wordplace pdf_vt::GetDownWordPlace(const pdf_vt_wordplace& place,
                                          const vx_gpoint& point) const {
  const pdf_vt_typeset_section* section = GetSection(place.nSec);
  if (!section) return place;
  pdf_vt_wordplace target(place.nSec, place.nLine + 1, -1);
  if (place.nLine >= section->CountLines() - 1) {
    section = GetSection(place.nSec + 1);
    if (!section) return place;
    target = pdf_vt_wordplace(place.nSec + 1, 0, -1);
  }
  return section->SearchWordPlace(point.x - m_rcPlate.left, target);
}

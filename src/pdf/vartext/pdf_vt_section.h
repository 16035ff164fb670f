// One section (paragraph) of a variable text: its words, its laid-out lines
// and its rectangle. Private to the variable-text engine.
#ifndef PDF_VT_SECTION_H
#define PDF_VT_SECTION_H

#include <vector>

#include "pdf/pdf_vt.h"

// One laid-out line.
class pdf_vt_typeset_line {
 public:
  pdf_vt_wordplace m_Place;  // (section, line, -1)
  pdf_vt_lineinfo m_Info;

  pdf_vt_wordplace GetBeginWordPlace() const {
    return pdf_vt_wordplace(m_Place.nSec, m_Place.nLine, -1);
  }
  pdf_vt_wordplace GetEndWordPlace() const {
    return pdf_vt_wordplace(m_Place.nSec, m_Place.nLine, m_Info.nLast);
  }
  pdf_vt_wordplace GetPrevWordPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace GetNextWordPlace(const pdf_vt_wordplace& place) const;
};

class pdf_vt_typeset_section : public vx_object {
 public:
  explicit pdf_vt_typeset_section(pdf_vt* vt);
  pdf_vt_typeset_section(const pdf_vt_typeset_section&) = delete;
  pdf_vt_typeset_section& operator=(const pdf_vt_typeset_section&) = delete;

  int Index() const { return m_Place.nSec; }
  int CountWords() const { return static_cast<int>(m_Words.size()); }
  int CountLines() const { return m_nUsed; }
  pdf_vt_wordinfo* GetWord(int index) {
    return index >= 0 && index < CountWords() ? &m_Words[index] : nullptr;
  }
  const pdf_vt_wordinfo* GetWord(int index) const {
    return index >= 0 && index < CountWords() ? &m_Words[index] : nullptr;
  }
  pdf_vt_typeset_line* GetLine(int index) {
    return index >= 0 && index < m_nUsed ? &m_Lines[index] : nullptr;
  }
  const pdf_vt_typeset_line* GetLine(int index) const {
    return index >= 0 && index < m_nUsed ? &m_Lines[index] : nullptr;
  }

  // Places. A section without lines answers as if it had one empty line 0,
  // and its end place names its last word, so that edits made before the
  // next layout still address every word.
  pdf_vt_wordplace GetBeginWordPlace() const { return pdf_vt_wordplace(Index(), 0, -1); }
  pdf_vt_wordplace GetEndWordPlace() const;
  pdf_vt_wordplace GetPrevWordPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace GetNextWordPlace(const pdf_vt_wordplace& place) const;
  // The line holding the word, or -1.
  int FindLineOfWord(int word) const;
  void UpdateWordPlace(pdf_vt_wordplace& place) const;

  // Structure.
  pdf_vt_wordplace AddWord(const pdf_vt_wordplace& place, const pdf_vt_wordinfo& word);
  void InsertWord(int index, pdf_vt_wordinfo&& word);
  pdf_vt_wordplace AddLine(const pdf_vt_lineinfo& info);
  void ResetWordArray() { m_Words.clear(); }
  void ResetLineArray() {
    m_Lines.clear();
    m_nUsed = 0;
  }
  void ResetLinePlace();
  void ResetAll() {
    ResetWordArray();
    ResetLineArray();
  }
  void Copy(const pdf_vt_typeset_section& other);
  void SetIndex(int index);

  // Deleting words.
  void ClearWords(const pdf_vt_wordrange& range);
  void ClearWord(const pdf_vt_wordplace& place);
  void ClearLeftWords(int last);
  void ClearRightWords(int after);
  void ClearMidWords(int after, int last);

  // Layout.
  pdf_rect Rearrange();
  // Width (right) and height (bottom) of the section at a font size.
  pdf_rect GetSectionSize(float fontSize);

  // Point searches; the point is relative to the section.
  pdf_vt_wordplace SearchWordPlace(const vx_gpoint& point) const;
  pdf_vt_wordplace SearchWordPlace(float x, const pdf_vt_wordrange& range) const;
  pdf_vt_wordplace SearchWordPlace(float x, const pdf_vt_wordplace& place) const;

  pdf_vt_wordplace m_Place;
  pdf_vt_sectioninfo m_Info;
  std::vector<pdf_vt_typeset_line, vx_std_allocator<pdf_vt_typeset_line>> m_Lines;
  int m_nUsed = 0;
  std::vector<pdf_vt_wordinfo, vx_std_allocator<pdf_vt_wordinfo>> m_Words;
  pdf_vt* m_pVT;
};

#endif  // PDF_VT_SECTION_H

// Walks the laid-out words, lines and sections of a variable text and
// reports them in PDF space with their metrics.
#ifndef PDF_VT_ITERATOR_H
#define PDF_VT_ITERATOR_H

#include "pdf/pdf_vt.h"

// One word as the iterator reports it.
struct pdf_vt_word {
  wchar_t wChar = 0;
  int nCharset = 0;
  pdf_vt_wordplace wpPlace;
  vx_gpoint ptPos;  // left edge on the baseline, PDF space
  float fAscent = 0;
  float fDescent = 0;
  float fWidth = 0;
  int nFont = -1;
  float fSize = 0;
  pdf_vt_wordprops Props;
};

struct pdf_vt_line {
  pdf_vt_wordplace wpPlace;  // (section, line, -1)
  pdf_vt_wordplace wpEnd;    // (section, line, last word)
  vx_gpoint ptPos;           // start on the baseline, PDF space
  float fWidth = 0;
  float fAscent = 0;
  float fDescent = 0;
};

struct pdf_vt_section {
  pdf_vt_wordplace wpPlace;  // (section, 0, -1)
  pdf_rect rcSection;        // PDF space
  pdf_vt_secionprops Props;
  pdf_vt_wordprops WordDefaults;
};

class pdf_vt_iterator : public vx_object {
 public:
  explicit pdf_vt_iterator(pdf_vt* vt);

  void SetAt(const pdf_vt_wordplace& place);
  void SetAt(int index);
  const pdf_vt_wordplace& GetAt() const { return m_CurPos; }

  // Each is true when it moved.
  bool NextWord();
  bool PrevWord();
  bool NextLine();
  bool PrevLine();
  bool NextSection();
  bool PrevSection();

  // Each is true when the place addresses one.
  bool GetWord(pdf_vt_word& word) const;
  bool GetLine(pdf_vt_line& line) const;
  bool GetSection(pdf_vt_section& section) const;
  bool SetWord(const pdf_vt_word& word);
  bool SetSection(const pdf_vt_section& section);

 private:
  pdf_vt_wordplace m_CurPos;
  pdf_vt* m_pVT;
};

#endif  // PDF_VT_ITERATOR_H

// Variable text: the text of a form field or an edit box held as sections
// (paragraphs) of one-character words, laid out into lines inside a plate
// rectangle, edited character by character and addressed by word places.
//
// Characters are whole Unicode code points (one wchar_t each); text handed
// in as UTF-16 surrogate pairs is joined into one character.
#ifndef PDF_VT_H
#define PDF_VT_H

#include <vector>

#include "vx/vx_coordinates.h"
#include "vx/vx_memory.h"
#include "vx/vx_system.h"

class pdf_vt;
class pdf_vt_iterator;
class pdf_vt_typeset_section;

// A caret position: just after word nWord of section nSec, shown on line
// nLine. nWord -1 is the start of a line; every line has its own start, so
// the position between two wrapped lines exists as the end of the first and
// as the start of the next. Places order by section, then line, then word.
struct pdf_vt_wordplace {
  int nSec;
  int nLine;
  int nWord;

  pdf_vt_wordplace() : nSec(-1), nLine(-1), nWord(-1) {}
  pdf_vt_wordplace(int sec, int line, int word) : nSec(sec), nLine(line), nWord(word) {}

  void Default() { nSec = nLine = nWord = -1; }
  int Compare(const pdf_vt_wordplace& o) const {
    if (nSec != o.nSec) return nSec < o.nSec ? -1 : 1;
    if (nLine != o.nLine) return nLine < o.nLine ? -1 : 1;
    if (nWord != o.nWord) return nWord < o.nWord ? -1 : 1;
    return 0;
  }
  bool operator==(const pdf_vt_wordplace& o) const { return Compare(o) == 0; }
  bool operator!=(const pdf_vt_wordplace& o) const { return Compare(o) != 0; }
  bool operator<(const pdf_vt_wordplace& o) const { return Compare(o) < 0; }
  bool operator>(const pdf_vt_wordplace& o) const { return Compare(o) > 0; }
  bool operator<=(const pdf_vt_wordplace& o) const { return Compare(o) <= 0; }
  bool operator>=(const pdf_vt_wordplace& o) const { return Compare(o) >= 0; }
};

// Two places, always held in order.
struct pdf_vt_wordrange {
  pdf_vt_wordplace wpBegin;
  pdf_vt_wordplace wpEnd;

  pdf_vt_wordrange() {}
  pdf_vt_wordrange(const pdf_vt_wordplace& a, const pdf_vt_wordplace& b) { Set(a, b); }
  void Set(const pdf_vt_wordplace& a, const pdf_vt_wordplace& b) {
    wpBegin = a;
    wpEnd = b;
    if (wpEnd < wpBegin) {
      wpBegin = b;
      wpEnd = a;
    }
  }
};

// Properties of one word in rich text.
struct pdf_vt_wordprops : public vx_object {
  int nFont = -1;
  float fSize = 0;
  unsigned int dwColor = 0;
  int nScript = 0;  // 0 normal, 1 superscript, 2 subscript
  int nStyle = 0;   // passed to the provider's character width
  float fSpace = 0;
  int nScale = 100;  // percent
};

// Properties of one section in rich text.
struct pdf_vt_secionprops : public vx_object {
  float fLeading = 0;
  float fIndent = 0;
  int nAlign = 0;  // 0 left, 1 centred, 2 right
};

// One word (one character). Copies duplicate the properties.
struct pdf_vt_wordinfo {
  wchar_t wChar = 0;
  int nCharset = 0;
  float fX = 0;     // left edge, relative to the section
  float fY = 0;     // baseline, relative to the section
  float fTail = 0;  // extra advance after the word (comb cells)
  int nFont = -1;
  pdf_vt_wordprops* pProps = nullptr;  // owned

  pdf_vt_wordinfo() {}
  pdf_vt_wordinfo(wchar_t ch, int charset, int font) : wChar(ch), nCharset(charset), nFont(font) {}
  pdf_vt_wordinfo(const pdf_vt_wordinfo& o);
  pdf_vt_wordinfo(pdf_vt_wordinfo&& o) noexcept;
  pdf_vt_wordinfo& operator=(const pdf_vt_wordinfo& o);
  pdf_vt_wordinfo& operator=(pdf_vt_wordinfo&& o) noexcept;
  ~pdf_vt_wordinfo();
};

// One line of a section.
struct pdf_vt_lineinfo {
  int nCount = 0;
  int nFirst = -1;  // -1 for an empty line
  int nLast = -1;
  float fX = 0;  // start, relative to the section
  float fY = 0;  // baseline, relative to the section
  float fWidth = 0;
  float fAscent = 0;   // 0 or more
  float fDescent = 0;  // 0 or less
};

// One section's data. Assignment copies each property object the source has
// into the target's own object (or a new one) and keeps the target's objects
// where the source has none.
struct pdf_vt_sectioninfo {
  // Layout space: left, right, bottom (the larger y), top.
  pdf_rect rcLayout;
  int nLines = 0;
  pdf_vt_secionprops* pProps = nullptr;       // owned
  pdf_vt_wordprops* pWordDefaults = nullptr;  // owned

  pdf_vt_sectioninfo() {}
  pdf_vt_sectioninfo(const pdf_vt_sectioninfo& o) { *this = o; }
  pdf_vt_sectioninfo& operator=(const pdf_vt_sectioninfo& o);
  ~pdf_vt_sectioninfo();
};

// Font metrics of the layout. Widths, ascents and descents are in thousandths
// of the font size. Characters are whole code points.
class pdfi_vt_provider {
 public:
  virtual ~pdfi_vt_provider() {}
  virtual int GetCharWidth(int font, wchar_t ch, int style) = 0;
  virtual int GetTypeAscent(int font) = 0;
  // Negative below the baseline.
  virtual int GetTypeDescent(int font) = 0;
  // A font that can show the character, or -1.
  virtual int GetWordFontIndex(wchar_t ch, int charset, int font) = 0;
  virtual bool IsLatinWord(wchar_t ch) = 0;
  virtual int GetDefaultFontIndex() = 0;
};

class pdf_font;
class vx_string;

// Reaches the real fonts behind the font indices of a provider.
class pdfi_vt_fontmapper {
 public:
  virtual ~pdfi_vt_fontmapper() {}
  virtual pdf_font* GetPDFFont(int font) = 0;
  virtual vx_string GetPDFFontAlias(int font) = 0;
};

// Writes a character as UTF-16 into units[0..1] and returns the number of
// units (2 above U+FFFF). Values that are no code point give U+FFFD.
int PDF_VT_CharToUTF16(wchar_t ch, unsigned short units[2]);

// The text, its settings and its layout. Settings are public members that
// the owner sets before Initialize and may change between layouts.
class pdf_vt : public vx_object {
 public:
  pdf_vt();
  virtual ~pdf_vt();
  pdf_vt(const pdf_vt&) = delete;
  pdf_vt& operator=(const pdf_vt&) = delete;

  // --- Settings ---------------------------------------------------------
  pdf_rect m_rcPlate;    // PDF units
  pdf_rect m_rcContent;  // layout space, after the last layout
  int m_nLimitChar = 0;  // 0: no limit
  int m_nCharArray = 0;  // comb cells; 0: no comb layout
  int m_bMultiLine = 0;
  int m_bAutoReturn = 0;
  int m_bAutoFontSize = 0;
  int m_nAlignment = 0;  // 0 left, 1 centred, 2 right
  float m_fLineLeading = 0;
  float m_fCharSpace = 0;
  int m_nHorzScale = 100;
  wchar_t m_wPasswordChar = 0;  // 0: none
  float m_fFontSize = 0;
  int m_bInitialized = 0;
  int m_bRichText = 0;
  // SetText keeps only what the plate can show (an appearance of a long
  // value); the rest of the text is not laid out. Off for editing.
  int m_bVisibleOnly = 0;

  void SetPlateRect(const pdf_rect& rc) { m_rcPlate = rc; }
  const pdf_rect& GetPlateRect() const { return m_rcPlate; }
  float GetPlateWidth() const { return m_rcPlate.right - m_rcPlate.left; }
  float GetPlateHeight() const { return m_rcPlate.top - m_rcPlate.bottom; }
  bool IsValid() const { return !m_Sections.empty(); }

  // --- Lifecycle ----------------------------------------------------------
  pdfi_vt_provider* SetProvider(pdfi_vt_provider* provider);
  pdfi_vt_provider* GetProvider() const { return m_pProvider; }
  void Initialize();
  void ResetAll();
  void ResetSectionArray();
  pdf_vt_iterator* GetIterator();
  // All settings and sections; no provider.
  pdf_vt* Clone() const;

  // --- Word places --------------------------------------------------------
  pdf_vt_wordplace GetBeginWordPlace() const;
  pdf_vt_wordplace GetEndWordPlace() const;
  void UpdateWordPlace(pdf_vt_wordplace& place) const;
  pdf_vt_wordplace GetPrevWordPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace GetNextWordPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace GetLineBeginPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace GetLineEndPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace GetSectionBeginPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace GetSectionEndPlace(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace AjustLineHeader(const pdf_vt_wordplace& place, int toPrev) const;
  int WordPlaceToWordIndex(const pdf_vt_wordplace& place) const;
  pdf_vt_wordplace WordIndexToWordPlace(int index) const;
  int GetTotalWords() const;
  int CountSections() const { return static_cast<int>(m_Sections.size()); }

  // --- Low-level access ---------------------------------------------------
  pdf_vt_wordplace AddSection(const pdf_vt_wordplace& place, const pdf_vt_sectioninfo& info);
  pdf_vt_wordplace AddLine(const pdf_vt_wordplace& place, const pdf_vt_lineinfo& lineinfo);
  pdf_vt_wordplace AddWord(const pdf_vt_wordplace& place, const pdf_vt_wordinfo& wordinfo);
  bool GetWordInfo(const pdf_vt_wordplace& place, pdf_vt_wordinfo& info) const;
  bool SetWordInfo(const pdf_vt_wordplace& place, const pdf_vt_wordinfo& info);
  bool GetLineInfo(const pdf_vt_wordplace& place, pdf_vt_lineinfo& lineinfo) const;
  bool GetSectionInfo(const pdf_vt_wordplace& place, pdf_vt_sectioninfo& info) const;

  // --- Provider pass-throughs ---------------------------------------------
  int GetCharWidth(int font, wchar_t ch, wchar_t substitute, int style) const;
  // A font that reports no height (ascent and descent both 0, or inverted)
  // gets 800 and -200: a line as high as the font size.
  int GetTypeAscent(int font) const;
  int GetTypeDescent(int font) const;
  int GetWordFontIndex(wchar_t ch, int charset, int font) const;
  int GetDefaultFontIndex() const;
  bool IsLatinWord(wchar_t ch) const;

  // --- Metrics --------------------------------------------------------------
  int GetWordFontIndex(const pdf_vt_wordinfo& word) const;
  float GetWordFontSize(const pdf_vt_wordinfo& word, int actual = 0) const;
  float GetCharSpace(const pdf_vt_wordinfo& word) const;
  int GetHorzScale(const pdf_vt_wordinfo& word) const;
  float GetWordWidth(const pdf_vt_wordinfo& word) const;
  float GetWordWidth(int font, wchar_t ch, wchar_t substitute, float space, int scale, float size,
                     float tail, int style) const;
  float GetWordAscent(const pdf_vt_wordinfo& word, int actual) const;
  float GetWordDescent(const pdf_vt_wordinfo& word, int actual) const;
  float GetWordAscent(const pdf_vt_wordinfo& word, float size) const;
  float GetWordDescent(const pdf_vt_wordinfo& word, float size) const;
  float GetFontAscent(int font, float size) const;
  float GetFontDescent(int font, float size) const;
  float GetLineAscent(const pdf_vt_sectioninfo& info) const;
  float GetLineDescent(const pdf_vt_sectioninfo& info) const;
  float GetLineLeading(const pdf_vt_sectioninfo& info) const;
  float GetLineIndent(const pdf_vt_sectioninfo& info) const;
  int GetAlignment(const pdf_vt_sectioninfo& info) const;

  // --- Layout ---------------------------------------------------------------
  void RearrangeAll();
  void RearrangePart(const pdf_vt_wordrange& range);
  void Rearrange(const pdf_vt_wordrange& range);
  pdf_rect RearrangeSections(const pdf_vt_wordrange& range);
  float GetAutoFontSize();
  bool IsBigger(float fontSize);
  // PDF space.
  pdf_rect GetContentRect() const;

  // --- Editing --------------------------------------------------------------
  // Each returns the caret place afterwards; an unchanged place means that
  // nothing was inserted.
  pdf_vt_wordplace InsertWord(const pdf_vt_wordplace& place, wchar_t ch, int charset,
                              const pdf_vt_wordprops* props);
  pdf_vt_wordplace InsertSection(const pdf_vt_wordplace& place, const pdf_vt_secionprops* secprops,
                                 const pdf_vt_wordprops* props);
  pdf_vt_wordplace InsertText(const pdf_vt_wordplace& place, const wchar_t* text, int charset,
                              const pdf_vt_secionprops* secprops, const pdf_vt_wordprops* props);
  void SetText(const wchar_t* text, int charset, const pdf_vt_secionprops* secprops,
               const pdf_vt_wordprops* props);
  pdf_vt_wordplace DeleteWords(const pdf_vt_wordrange& range);
  // The Delete key: removes the character (or section break) after the place.
  pdf_vt_wordplace DeleteWord(const pdf_vt_wordplace& place);
  // The Backspace key: removes the one before it.
  pdf_vt_wordplace BackSpaceWord(const pdf_vt_wordplace& place);
  void ClearWords(const pdf_vt_wordrange& range);
  void ClearEmptySections(const pdf_vt_wordrange& range);
  bool ClearEmptySection(const pdf_vt_wordplace& place);
  void LinkLatterSection(const pdf_vt_wordplace& place);
  void ClearSectionRightWords(const pdf_vt_wordplace& place);
  pdf_vt_wordplace ClearRightWord(const pdf_vt_wordplace& place);
  pdf_vt_wordplace ClearLeftWord(const pdf_vt_wordplace& place);

  // --- Point searches (read the last layout) --------------------------------
  pdf_vt_wordplace SearchWordPlace(const vx_gpoint& point) const;
  pdf_vt_wordplace GetUpWordPlace(const pdf_vt_wordplace& place, const vx_gpoint& point) const;
  pdf_vt_wordplace GetDownWordPlace(const pdf_vt_wordplace& place, const vx_gpoint& point) const;

  // Layout space to PDF space and back.
  vx_gpoint InToOut(const vx_gpoint& point) const;
  vx_gpoint OutToIn(const vx_gpoint& point) const;

  // The section of an index, or null.
  pdf_vt_typeset_section* GetSection(int index) const {
    return index >= 0 && index < CountSections() ? m_Sections[index] : nullptr;
  }

 private:
  friend class pdf_vt_iterator;

  bool InsertWordAt(pdf_vt_wordplace& place, wchar_t ch, int charset,
                    const pdf_vt_wordprops* props);
  bool CanInsert() const;
  // UpdateWordPlace, and a section index that exists whenever one does.
  void Normalize(pdf_vt_wordplace& place) const;
  void InsertSectionObject(int index, pdf_vt_typeset_section* section);
  void RemoveSection(int index);
  void RenumberSections(int from);

  std::vector<pdf_vt_typeset_section*> m_Sections;
  pdfi_vt_provider* m_pProvider = nullptr;  // not owned
  pdf_vt_iterator* m_pIterator = nullptr;   // owned
};

#endif  // PDF_VT_H

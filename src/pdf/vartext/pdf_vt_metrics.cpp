// Word and line metrics of variable text. In rich text a word's or a
// section's own properties override the text's settings.
#include "pdf/pdf_vt.h"

namespace {

// Null outside rich text even if the word has properties, which makes the getters below fall back
// to the text's settings.
const pdf_vt_wordprops* RichProps(const pdf_vt* vt, const pdf_vt_wordinfo& word) {
  return vt->m_bRichText ? word.pProps : nullptr;
}

}  // namespace

int pdf_vt::GetWordFontIndex(const pdf_vt_wordinfo& word) const {
  const pdf_vt_wordprops* props = RichProps(this, word);
  // In rich text InsertWordAt stores the chosen font in the properties, not in word.nFont.
  return props ? props->nFont : word.nFont;
}

// Superscript and subscript words count at half size, so 12 becomes 6, unless a nonzero actual
// asks for the stored size.
float pdf_vt::GetWordFontSize(const pdf_vt_wordinfo& word, int actual) const {
  const pdf_vt_wordprops* props = RichProps(this, word);
  if (!props) return m_fFontSize;
  return props->nScript != 0 && !actual ? props->fSize / 2 : props->fSize;
}

float pdf_vt::GetCharSpace(const pdf_vt_wordinfo& word) const {
  const pdf_vt_wordprops* props = RichProps(this, word);
  return props ? props->fSpace : m_fCharSpace;
}

int pdf_vt::GetHorzScale(const pdf_vt_wordinfo& word) const {
  const pdf_vt_wordprops* props = RichProps(this, word);
  return props ? props->nScale : m_nHorzScale;
}

float pdf_vt::GetWordWidth(const pdf_vt_wordinfo& word) const {
  // The style reaches the provider also outside rich text.
  int style = word.pProps ? word.pProps->nStyle : 0;
  return GetWordWidth(GetWordFontIndex(word), word.wChar, m_wPasswordChar, GetCharSpace(word),
                      GetHorzScale(word), GetWordFontSize(word), word.fTail, style);
}

// Character widths are in thousandths of the font size and scale is a percentage. A width of 500
// at size 12 with space 1 gives 6 + 1 = 7 at scale 100 and 3.5 at scale 50. The tail is added
// afterwards and is not scaled.
float pdf_vt::GetWordWidth(int font, wchar_t ch, wchar_t substitute, float space, int scale,
                           float size, float tail, int style) const {
  float width = static_cast<float>(GetCharWidth(font, ch, substitute, style));
  return tail + scale * (width * size * 0.001f + space) * 0.01f;
}

// The type of the second argument picks the overload: an int is the actual flag, a float is a
// size. A size passed as an int would be taken for the flag.
float pdf_vt::GetWordAscent(const pdf_vt_wordinfo& word, int actual) const {
  return GetFontAscent(GetWordFontIndex(word), GetWordFontSize(word, actual));
}

float pdf_vt::GetWordDescent(const pdf_vt_wordinfo& word, int actual) const {
  return GetFontDescent(GetWordFontIndex(word), GetWordFontSize(word, actual));
}

float pdf_vt::GetWordAscent(const pdf_vt_wordinfo& word, float size) const {
  return GetFontAscent(GetWordFontIndex(word), size);
}

float pdf_vt::GetWordDescent(const pdf_vt_wordinfo& word, float size) const {
  return GetFontDescent(GetWordFontIndex(word), size);
}

float pdf_vt::GetFontAscent(int font, float size) const {
  return size * GetTypeAscent(font) / 1000;
}

// Descent keeps the sign of the font's value: -250 at size 12 gives -3. A line's height is
// therefore ascent minus descent.
float pdf_vt::GetFontDescent(int font, float size) const {
  return size * GetTypeDescent(font) / 1000;
}

// Uses the section's default word properties, not those of its words. They count only in rich
// text; otherwise the default font at the text's size is used, and GetLineDescent chooses the same
// way so that the two agree.
float pdf_vt::GetLineAscent(const pdf_vt_sectioninfo& info) const {
  if (m_bRichText && info.pWordDefaults)
    return GetFontAscent(info.pWordDefaults->nFont, info.pWordDefaults->fSize);
  return GetFontAscent(GetDefaultFontIndex(), m_fFontSize);
}

float pdf_vt::GetLineDescent(const pdf_vt_sectioninfo& info) const {
  if (m_bRichText && info.pWordDefaults)
    return GetFontDescent(info.pWordDefaults->nFont, info.pWordDefaults->fSize);
  return GetFontDescent(GetDefaultFontIndex(), m_fFontSize);
}

float pdf_vt::GetLineLeading(const pdf_vt_sectioninfo& info) const {
  return m_bRichText && info.pProps ? info.pProps->fLeading : m_fLineLeading;
}

// There is no text-wide indent to fall back on, unlike leading and alignment, so the result is 0
// without section properties.
float pdf_vt::GetLineIndent(const pdf_vt_sectioninfo& info) const {
  return m_bRichText && info.pProps ? info.pProps->fIndent : 0;
}

int pdf_vt::GetAlignment(const pdf_vt_sectioninfo& info) const {
  return m_bRichText && info.pProps ? info.pProps->nAlign : m_nAlignment;
}

// A default appearance string (the DA of a field, widget, form or
// annotation): a short run of content-stream operators setting the font,
// size and colours of variable text, such as "/Helv 12 Tf 0 g". The class
// holds the text and reads or edits its entries; it knows no document, so a
// caller copies DA in, edits it and stores it back.
//
// An entry is an operator token with the n tokens directly before it. Edits
// change only the entry they concern and keep every other operator of the
// text where it was.
#ifndef PDF_DEFAULT_APPEARANCE_H
#define PDF_DEFAULT_APPEARANCE_H

#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

// Colour types of a DA colour entry.
#define PDF_DA_COLOR_NONE 0
#define PDF_DA_COLOR_GRAY 1
#define PDF_DA_COLOR_RGB 2
#define PDF_DA_COLOR_CMYK 3

class pdf_default_appearance {
 public:
  pdf_default_appearance() {}
  explicit pdf_default_appearance(const vx_string& da) : m_csDA(da) {}

  // ---- font (Tf)
  bool HasFont() const;
  // "/Name size Tf" with single spaces; empty when absent.
  vx_string GetFontString() const;
  // The resource name without "/" and with #xx decoded, and the size; ""
  // and 0 when absent.
  void GetFont(vx_string& name, float& size) const;
  // Replaces the font entry, or puts one at the front; an empty name changes
  // nothing. A leading "/" of the name is its marker, the rest is written
  // with name escapes.
  void SetFont(vx_string name, float size);

  // ---- colours: kind 0 the fill (text) colour, any other the stroke colour.
  // Gray is looked up first, then RGB, then CMYK.
  bool HasColor(int kind = 0) const;
  vx_string GetColorString(int kind = 0) const;
  // The type (PDF_DA_COLOR_...) and up to four components; the array is
  // zeroed first.
  void GetColor(int& type, float* components, int kind = 0) const;
  // The colour as opaque 0xAARRGGBB and its type; 0 and 0 when absent.
  void GetColor(unsigned int& argb, int& type, int kind = 0) const;
  // Replaces every colour entry of the kind by the new one (at the first
  // one's place, else at the end); a type other than gray, RGB or CMYK
  // removes the colour.
  void SetColor(unsigned int argb, int type, int kind = 0);

  // ---- text matrix (Tm)
  bool HasTextMatrix() const;
  vx_string GetTextMatrixString() const;
  // The identity when absent.
  vx_matrix GetTextMatrix() const;
  void SetTextMatrix(vx_matrix m);

  // ---- one-operand entries. The getters leave the output untouched for an
  // empty text; otherwise they give the default (100, 0, 0) unless the entry
  // is there.
  bool HasHorzScale() const;
  vx_string GetHorzScaleString() const;
  bool GetHorzScale(float& scale) const;
  void SetHorzScale(float scale);
  bool HasCharSpace() const;
  vx_string GetCharSpaceString() const;
  bool GetCharSpace(float& space) const;
  void SetCharSpace(float space);
  // Line leading is written with the TL operator; older files wrote "Tl",
  // which is still read (and rewritten as TL on the next change).
  bool HasLineLeading() const;
  vx_string GetLineLeadingString() const;
  bool GetLineLeading(float& leading) const;
  void SetLineLeading(float leading);

  // ---- any entry
  bool HasEntry(const vx_stringc& tag, int count) const;
  // The entry's bytes from its first operand through the operator, as they
  // stand; "" when absent.
  vx_string GetEntryString(const vx_stringc& tag, int count) const;
  // The operand token at index (0..count-1); "" outside or when absent.
  vx_string GetEntryParam(const vx_stringc& tag, int count, int index) const;
  // Removes the entry when present, then appends it with these operands.
  void SetEntry(const vx_stringc& tag, int count, const vx_objectarray_tmpl<vx_string>& params);
  // Deletes the entry's bytes; the white space around them stays.
  void RemoveEntry(const vx_stringc& tag, int count);

  vx_string m_csDA;

 private:
  struct entry {
    int m_Start;  // first operand's first byte
    int m_End;    // one past the operator's last byte
    int m_FirstToken;
  };
  bool FindEntry(const vx_stringc& tag, int count, entry* found, int from_byte = 0) const;
  // The operand tokens and the operator joined by single spaces.
  vx_string NormalizedEntry(const vx_stringc& tag, int count) const;
  bool FindColor(int kind, int& type, entry* found) const;
  void ReplaceOrAppend(const char* const* tags, const int* counts, int tag_count,
                       const vx_string& text, bool at_front);
};

#endif  // PDF_DEFAULT_APPEARANCE_H

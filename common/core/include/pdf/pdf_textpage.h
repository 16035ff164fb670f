// The text of a page as characters: each code point its fonts give the
// shown codes, in content order, with its place on the page, and the spaces
// and line breaks the layout implies between them. Selection, copying and
// search read pages through it.
//
// Thread contract: a text page reads its page's objects and fonts and so
// belongs to the thread that uses the document.
#ifndef PDF_TEXTPAGE_H
#define PDF_TEXTPAGE_H

#include <stdint.h>

#include <vector>

#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_form;
class pdf_pageobjects;
class pdf_pageobject_text;

// What a character of a text page is.
#define PDFTEXT_CHAR_NORMAL 0
// A space or line break the layout implies; it has no place of its own.
#define PDFTEXT_CHAR_GENERATED 1

struct pdf_textpage_char {
  uint32_t m_Unicode;  // one code point
  int m_Flag;          // PDFTEXT_CHAR_*
  // The text object that shows it and the index of its code there
  // (kerning items not counted); null and -1 for generated characters.
  const pdf_pageobject_text* m_pTextObj;
  int m_CharIndex;
  uint32_t m_CharCode;
  // Font size on the page: along the text's vertical direction.
  float m_FontSize;
  vx_gpoint m_Origin;
  // Unit vector of the writing direction on the page.
  vx_gpoint m_Direction;
  // Corners in page space, in the text's own direction: lower-left,
  // lower-right, upper-right, upper-left. Lower and upper are the font's
  // descent and ascent; left and right the advance.
  vx_gpoint m_Quad[4];
  pdf_rect m_BBox;  // the quad's axis-aligned box
};

// A caret between characters: a zero-width line across the text at the
// character's leading (before) or trailing edge.
struct pdf_text_caret {
  int m_Index = -1;  // the character; -1 for none
  int m_bBefore = 0;
  const pdf_pageobject_text* m_pTextObj = nullptr;
  vx_gpoint m_Bottom;  // the line's two ends
  vx_gpoint m_Top;
  pdf_rect m_Rect;  // their axis-aligned box
};

// One run of characters of one text object: the four corners, in the order
// lower-left, lower-right, upper-right, upper-left of the text's direction.
struct pdf_text_run {
  vx_gpoint m_Points[4];
  const pdf_pageobject_text* m_pTextObj;
};

class pdf_textpage : public vx_object {
 public:
  pdf_textpage();
  ~pdf_textpage();

  pdf_textpage(const pdf_textpage&) = delete;
  pdf_textpage& operator=(const pdf_textpage&) = delete;

  // Adds the text of a parsed list (a page, or a form with its matrix to
  // page space; null: identity), nested forms included. Characters whose
  // origin lies outside `clip` (when given) are left out, as they do not
  // show on the page. Text added later follows what is there.
  void AddObjects(const pdf_pageobjects* list, const vx_matrix* matrix, const pdf_rect* clip);
  // Adds the text of a form placed with `matrix`. `previous`, when given,
  // is the text object the form's text follows on the page, so the layout
  // decides between them as it would inside one list.
  void AddForm(const pdf_form* form, const vx_matrix* matrix, const pdf_pageobject_text* previous);
  void Clear();

  int CountChars() const { return (int)m_Chars.size(); }
  // Null outside 0..CountChars()-1.
  const pdf_textpage_char* GetChar(int index) const;
  // The text of a range (count -1: to the end); empty for a range outside
  // the page. Ranges are clipped to the characters there are.
  vx_wstring GetText(int first = 0, int count = -1) const;

  // The character whose quad holds the point; in a hairline gap between
  // characters (a twentieth of the font size), the nearer one; -1 for
  // none. Generated characters have no place and are never found.
  int GetIndexAtPoint(float x, float y) const;
  // The caret at a point: on a character, before it when the point is in
  // its leading half; beside a line within half its font size of its first
  // or last character, at that end; otherwise no caret (index -1).
  pdf_text_caret GetCaretAtPoint(float x, float y) const;
  // The word around a character: letters and digits of one line, of one
  // size and baseline, joined; any other shown character is a word of its
  // own. 0 for a generated
  // character, a space or an index outside the page.
  int GetWordRange(int index, int& first, int& last) const;
  // The runs of a range: one per text object it touches, a line break of
  // the layout ending a run too. Appends to `runs`; the count appended.
  int GetRuns(int first, int count, vx_array_tmpl<pdf_text_run>& runs) const;
  // The same as axis-aligned rectangles.
  int GetRects(int first, int count, vx_array_tmpl<pdf_rect>& rects) const;

 private:
  void AddList(const pdf_pageobjects* list, const vx_matrix& matrix, const pdf_rect* clip,
               int depth);
  void AddTextObject(const pdf_pageobject_text* obj, const vx_matrix& matrix, const pdf_rect* clip);
  // Adds the separator the layout implies between the last shown
  // character and `next`.
  void AddSeparator(const pdf_textpage_char& next);
  void AddGenerated(uint32_t unicode);
  // Clips [first, first + count) to the characters; 0 when nothing is left.
  int ClipRange(int& first, int& count) const;

  std::vector<pdf_textpage_char> m_Chars;
  int m_LastShown;  // index of the last shown character, -1 for none
};

#endif  // PDF_TEXTPAGE_H

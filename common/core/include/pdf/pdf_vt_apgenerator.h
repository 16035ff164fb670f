// Appearance streams of form fields. A text field, combo box or list box
// gets its normal appearance (AP N) rewritten from its value, options and
// selection: a background, a border and the laid-out text. The pieces (a
// colour, a border, the text of a laid-out variable text) are written by
// pdf_vt_apgenerator and reused by the in-page edit controls.
//
// Everything written is plain content text, one operator to a line ended by
// a line feed, with numbers as "%f" (an exact zero as "0").
#ifndef PDF_VT_APGENERATOR_H
#define PDF_VT_APGENERATOR_H

#include "pdf/pdf_vt.h"
#include "pdf/pdf_vt_iterator.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class pdf_array;
class pdf_dictionary;
class pdf_document;
class pdf_font;
class pdf_interactive_form;

// A colour of an appearance. type 0 none (no operator), 1 gray, 2 RGB,
// 3 CMYK; unused components are 0.
struct pdf_vt_color {
  int nColorType = 0;
  float fColor1 = 0;
  float fColor2 = 0;
  float fColor3 = 0;
  float fColor4 = 0;

  pdf_vt_color() {}
  pdf_vt_color(int type, float c1, float c2 = 0, float c3 = 0, float c4 = 0)
      : nColorType(type), fColor1(c1), fColor2(c2), fColor3(c3), fColor4(c4) {}
};

// The dash of a dashed border: dash length, gap length, phase.
struct pdf_vt_dash {
  int nDash = 3;
  int nGap = 0;
  int nPhase = 0;

  pdf_vt_dash() {}
  pdf_vt_dash(int dash, int gap, int phase) : nDash(dash), nGap(gap), nPhase(phase) {}
};

// Border style codes; anything else is drawn solid.
#define PDF_BORDER_SOLID 0
#define PDF_BORDER_DASH 1
#define PDF_BORDER_BEVELED 2
#define PDF_BORDER_INSET 3
#define PDF_BORDER_UNDERLINE 4

// The fill colour of a DA text: the first "g" (one operand), else "rg"
// (three), else "k" (four); none when there is no fill colour.
pdf_vt_color ParseColor(const vx_string& da);
// A colour array of MK: 1 number gray, 3 RGB, 4 CMYK, any other length none.
pdf_vt_color ParseColor(const pdf_array& array);

// Generator kinds.
#define PDF_AP_TEXTFIELD 0
#define PDF_AP_COMBOBOX 1
#define PDF_AP_LISTBOX 2

class pdf_vt_apgenerator {
 public:
  // The operator that sets the colour ("g", "rg", "k" when filling, "G",
  // "RG", "K" when stroking); empty for no colour.
  static vx_string GenerateColorAP(const pdf_vt_color& color, const int& fill);
  // The operators of a border around the rectangle; empty for a width of 0
  // or less. The beveled and inset styles expect twice the border width.
  static vx_string GenerateBorderAP(const pdf_rect& rect, float width, const pdf_vt_color& color,
                                    const pdf_vt_color& upper_left, const pdf_vt_color& lower_right,
                                    int style, const pdf_vt_dash& dash);
  // The text-object operators of a laid-out text, from the iterator's words
  // (within the range when given), moved by the offset. Continuous mode
  // shows a line as one string; otherwise every word is placed on its own
  // (comb cells). A substitute character replaces every character shown.
  static vx_string GenerateEditAP(pdfi_vt_fontmapper* font_map, pdf_vt_iterator* iterator,
                                  const vx_gpoint& offset, int continuous,
                                  unsigned short substitute, const pdf_vt_wordrange* range);

  // Rewrite the widget's normal appearance from its field; 1 when written.
  static int GenerateTextFieldAP(pdf_document* doc, pdf_interactive_form* form,
                                 pdf_dictionary* widget);
  static int GenerateComboBoxAP(pdf_document* doc, pdf_interactive_form* form,
                                pdf_dictionary* widget);
  static int GenerateListBoxAP(pdf_document* doc, pdf_interactive_form* form,
                               pdf_dictionary* widget);
  static int GenerateWidgetAP(pdf_document* doc, pdf_interactive_form* form, pdf_dictionary* widget,
                              int kind);
};

// Regenerates a widget's normal appearance by its field kind: text fields,
// combo boxes and list boxes get a new stream (1); a check box or radio
// widget without AS takes its parent's AS (0); anything else is left alone
// (0). With a form, a stream that other appearance entries of the form also
// use is never rewritten in place: the widget gets a stream of its own.
int PDF_GenerateAP(pdf_document* doc, pdf_interactive_form* form, pdf_dictionary* widget);

// The on-state name of a check box or radio widget that has no state
// appearances yet: its AS when that names an on state; for a check box
// else the field's value, else "Yes"; for a radio button its index among
// its parent's kids ("0", "1", ...), so the buttons of a group stay apart.
vx_string PDF_DefaultOnStateName(const pdf_dictionary* widget, bool radio);

// 1 when more than one appearance entry of the form's widgets is the object
// with that number. The counts are kept by the form and rebuilt when its
// widgets change.
int PDF_IsAppearanceShared(pdf_interactive_form* form, unsigned int objnum);

// Fonts of an appearance: index 0 the DA font, index 1 the form's font of
// the system's character set, looked up on first need and only when the
// appearance has resources to list it in. Owns neither font.
class pdf_vt_fontmap : public pdfi_vt_fontmapper {
 public:
  pdf_vt_fontmap(pdf_document* doc, pdf_dictionary* resources, pdf_font* default_font,
                 const vx_string& default_alias);
  ~pdf_vt_fontmap() override {}

  pdf_font* GetPDFFont(int index) override;
  vx_string GetPDFFontAlias(int index) override;

  // The form's native-charset font and its resource name, listed in the
  // resources' Font dictionary when missing there. Nothing without a
  // document or resources.
  static void GetAnnotSysPDFFont(pdf_document* doc, pdf_dictionary* resources, pdf_font*& font,
                                 vx_string& alias);

 private:
  void LoadSysFont();

  pdf_document* m_pDocument;
  pdf_dictionary* m_pResDict;
  pdf_font* m_pDefFont;
  vx_string m_sDefFontAlias;
  pdf_font* m_pSysFont;
  vx_string m_sSysFontAlias;
};

// Character metrics for the layout through a font map.
class pdf_vt_provider : public pdfi_vt_provider {
 public:
  explicit pdf_vt_provider(pdfi_vt_fontmapper* font_map);

  int GetCharWidth(int font, wchar_t ch, int style) override;
  int GetTypeAscent(int font) override;
  int GetTypeDescent(int font) override;
  int GetWordFontIndex(wchar_t ch, int charset, int font) override;
  bool IsLatinWord(wchar_t ch) override;
  int GetDefaultFontIndex() override { return 0; }

 private:
  pdfi_vt_fontmapper* m_pFontMap;
};

#endif  // PDF_VT_APGENERATOR_H

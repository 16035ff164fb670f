// The fonts an appearance's text is laid out with, and the metrics the
// layout reads from them.
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_form_fonts.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_vt_apgenerator.h"

// Supplies the fonts for laying out an appearance's text and answers the layout's questions about
// them. The map holds two slots: index 0 is the font given at construction, index 1 a form font
// looked up on first request and then kept. The provider reaches fonts through the map, so asking
// it for a word's font or metrics can trigger that look-up.
pdf_vt_fontmap::pdf_vt_fontmap(pdf_document* doc, pdf_dictionary* resources, pdf_font* default_font,
                               const vx_string& default_alias)
    : m_pDocument(doc),
      m_pResDict(resources),
      m_pDefFont(default_font),
      m_sDefFontAlias(default_alias),
      m_pSysFont(nullptr) {}

void pdf_vt_fontmap::LoadSysFont() {
  // A failed look-up is tried again on the next request.
  if (!m_pSysFont) GetAnnotSysPDFFont(m_pDocument, m_pResDict, m_pSysFont, m_sSysFontAlias);
}

pdf_font* pdf_vt_fontmap::GetPDFFont(int index) {
  if (index == 0) return m_pDefFont;
  if (index != 1) return nullptr;
  LoadSysFont();
  return m_pSysFont;
}

vx_string pdf_vt_fontmap::GetPDFFontAlias(int index) {
  if (index == 0) return m_sDefFontAlias;
  if (index != 1) return vx_string();
  // The look-up fills font and alias together, so it must run before the alias is read, even if
  // the font was never requested.
  LoadSysFont();
  return m_sSysFontAlias;
}

void pdf_vt_fontmap::GetAnnotSysPDFFont(pdf_document* doc, pdf_dictionary* resources,
                                        pdf_font*& font, vx_string& alias) {
  // Each early return leaves the caller's font untouched, which keeps the slot null.
  if (!doc || !resources) return;
  pdf_dictionary* root = doc->GetRoot();
  pdf_dictionary* form_dict = root ? root->GetDict("AcroForm") : nullptr;
  if (!form_dict) return;
  pdf_font* found = AddNativeInterFormFont(form_dict, doc, alias);
  if (!found) return;
  pdf_dictionary* fonts = resources->GetDict("Font");
  pdf_dictionary* font_dict = found->GetFontDict();
  // A font the form lists directly becomes an object of its own, so that
  // the appearance can refer to it.
  if (fonts && !alias.IsEmpty() && !fonts->KeyExist(alias) &&
      NumberInterFormFont(doc, form_dict, nullptr, font_dict, alias)) {
    fonts->SetAtReference(alias, doc, font_dict->GetObjNum());
  }
  font = found;
}

pdf_vt_provider::pdf_vt_provider(pdfi_vt_fontmapper* font_map) : m_pFontMap(font_map) {
  VX_ASSERT(m_pFontMap != nullptr);
}

int pdf_vt_provider::GetCharWidth(int font, wchar_t ch, int style) {
  (void)style;
  pdf_font* pdffont = m_pFontMap->GetPDFFont(font);
  // A missing font or an unmapped character takes up no width.
  if (!pdffont) return 0;
  uint32_t code = pdffont->CharCodeFromUnicode(ch);
  if (code == PDFFONT_NO_CODE) return 0;
  return (int)pdffont->GetCharWidthF(code);
}

int pdf_vt_provider::GetTypeAscent(int font) {
  pdf_font* pdffont = m_pFontMap->GetPDFFont(font);
  return pdffont ? pdffont->GetAscent() : 0;
}

int pdf_vt_provider::GetTypeDescent(int font) {
  pdf_font* pdffont = m_pFontMap->GetPDFFont(font);
  return pdffont ? pdffont->GetDescent() : 0;
}

int pdf_vt_provider::GetWordFontIndex(wchar_t ch, int charset, int font) {
  (void)charset;
  (void)font;
  // The default font wins when both can encode the character; -1 means neither can.
  pdf_font* def = m_pFontMap->GetPDFFont(0);
  if (def && def->CharCodeFromUnicode(ch) != PDFFONT_NO_CODE) return 0;
  pdf_font* sys = m_pFontMap->GetPDFFont(1);
  if (sys && sys->CharCodeFromUnicode(ch) != PDFFONT_NO_CODE) return 1;
  return -1;
}

bool pdf_vt_provider::IsLatinWord(wchar_t ch) {
  // Rejected before the narrowing below, which would turn 0x10041 into 0x41, an 'A'.
  if ((unsigned long)ch > 0xFFFF) return false;
  unsigned short c = (unsigned short)ch;
  // Clearing bit 0x20 folds case: 'z' (0x7A) becomes 0x5A and gives 25, while '@' wraps to 0xFFFF
  // and fails.
  if ((unsigned short)((c & 0xFFDF) - 0x41) < 26) return true;
  return c == 0x27 || c == 0x2D;
}

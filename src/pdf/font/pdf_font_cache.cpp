// The document's font cache: one font per font dictionary.
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_module.h"

pdf_font* pdf_document::LoadFont(pdf_dictionary* font_dict) {
  if (!font_dict || !m_pDocPage) return nullptr;
  void* value = nullptr;
  const uint64_t key = font_dict->GetIdentity();
  if (m_pDocPage->m_FontMap.Lookup(key, value)) return static_cast<pdf_font*>(value);
  pdf_font* font = pdf_font::CreateFontF(this, font_dict);
  // Dictionaries that do not load are not remembered; they are rare and
  // asking again costs little.
  if (font) m_pDocPage->m_FontMap.SetAt(key, font);
  return font;
}

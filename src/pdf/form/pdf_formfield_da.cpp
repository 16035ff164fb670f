// The font and size of a field's default appearance.
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_text.h"

void pdf_form_field::LoadDA() {
  m_bDAPending = false;
  if (!m_pDict || !m_pForm) return;
  pdf_dictionary* form_dict = m_pForm->GetFormDict();
  pdf_object* da_obj = GetAttr("DA");
  vx_string da = da_obj ? da_obj->GetString() : vx_string();
  vx_string name;
  float size = 0;
  pdf_default_appearance(da).GetFont(name, size);
  // A DA that names no usable font counts as none: the form's stands in.
  if (name.IsEmpty() && form_dict)
    pdf_default_appearance(form_dict->GetString("DA")).GetFont(name, size);
  if (name.IsEmpty()) return;
  pdf_dictionary* dr = form_dict ? form_dict->GetDict("DR") : nullptr;
  pdf_dictionary* fonts = dr ? dr->GetDict("Font") : nullptr;
  pdf_dictionary* font_dict = fonts ? fonts->GetDict(name) : nullptr;
  if (!font_dict) return;
  pdf_document* doc = m_pForm->GetDocument();
  pdf_font* font = doc ? doc->LoadFont(font_dict) : nullptr;
  if (!font) return;
  m_pFont = font;
  m_FontSize = size;
}

pdf_font* pdf_form_field::GetFont() const {
  if (m_bDAPending) const_cast<pdf_form_field*>(this)->LoadDA();
  return m_pFont;
}

float pdf_form_field::GetFontSize() const {
  if (m_bDAPending) const_cast<pdf_form_field*>(this)->LoadDA();
  return m_FontSize;
}

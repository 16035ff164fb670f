// Fonts of a form's resource lists made objects of their own for the
// appearance streams that name them.
#include "pdf/pdf_form_fonts.h"

#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

pdf_dictionary* IndirectInterFormFont(pdf_dictionary* fonts, pdf_document* doc,
                                      const vx_string& tag) {
  pdf_object* value = fonts && doc ? fonts->GetElement(tag) : nullptr;
  pdf_object* direct = value ? value->GetDirect() : nullptr;
  if (!direct || direct->GetType() != PDFOBJ_DICTIONARY) return nullptr;
  pdf_dictionary* dict = static_cast<pdf_dictionary*>(direct);
  if (dict->GetObjNum()) return dict;
  uint32_t num = doc->AddIndirectObject(dict);
  if (!num) return nullptr;
  // Numbered, the dictionary is the table's: the reference that takes its
  // place leaves it alone, and the list is written with the reference.
  fonts->SetAtReference(tag, doc, num);
  dict->m_pContainer = nullptr;
  return dict;
}

uint32_t NumberInterFormFont(pdf_document* doc, const pdf_dictionary* formDict,
                             const pdf_dictionary* widgetDict, pdf_dictionary* fontDict,
                             const vx_string& tag) {
  if (!fontDict || fontDict->GetObjNum()) return fontDict ? fontDict->GetObjNum() : 0;
  for (const pdf_dictionary* holder : {widgetDict, formDict}) {
    pdf_dictionary* dr = holder ? holder->GetDict("DR") : nullptr;
    pdf_dictionary* fonts = dr ? dr->GetDict("Font") : nullptr;
    if (fonts && fonts->GetDict(tag) == fontDict && IndirectInterFormFont(fonts, doc, tag))
      return fontDict->GetObjNum();
  }
  return 0;
}

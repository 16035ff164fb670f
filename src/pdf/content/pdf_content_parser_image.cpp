// Inline images and image placements.
#include <string.h>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_stream_parser.h"

pdf_pageobject_image* pdf_stream_content_parser::AddImage(pdf_stream* stream, pdf_image* image,
                                                          VX_BOOL is_inline) {
  (void)stream;
  (void)image;
  (void)is_inline;
  return nullptr;
}

// Reads the image dictionary up to ID, the data and up to EI.
void pdf_stream_content_parser::Handle_BeginImage() {
  pdf_dictionary* dict = new pdf_dictionary;
  while (1) {
    int type = m_pSyntax->ParseNextElement();
    if (type == pdf_stream_parser::EndOfData) {
      dict->Destroy();
      return;
    }
    if (type == pdf_stream_parser::Keyword) {
      if (m_pSyntax->GetWordSize() == 2 && !memcmp(m_pSyntax->GetWord(), "ID", 2)) break;
      continue;
    }
    if (type != pdf_stream_parser::Name) continue;
    vx_string key(m_pSyntax->GetWord() + 1, (int)m_pSyntax->GetWordSize() - 1);
    pdf_object* value = nullptr;
    int vtype = m_pSyntax->ParseNextElement();
    if (vtype == pdf_stream_parser::Object) {
      value = m_pSyntax->TakeObject();
    } else if (vtype == pdf_stream_parser::Number) {
      value = new pdf_number(vx_stringc(m_pSyntax->GetWord(), (int)m_pSyntax->GetWordSize()));
    } else if (vtype == pdf_stream_parser::Name) {
      value = new pdf_name(vx_stringc(m_pSyntax->GetWord() + 1, (int)m_pSyntax->GetWordSize() - 1));
    } else if (vtype == pdf_stream_parser::Keyword && m_pSyntax->GetWordSize() == 2 &&
               !memcmp(m_pSyntax->GetWord(), "ID", 2)) {
      break;
    }
    if (value) dict->SetAt(key, value);
  }
  PDF_ReplaceAbbr(dict);
  pdf_stream* stream =
      m_pSyntax->ReadInlineStream(m_pDocument, dict, m_Options.m_bDecodeInlineImage, m_pResources);
  if (stream)
    stream->Destroy();
  else
    dict->Destroy();
  // Whatever stands before EI belongs to the image.
  while (1) {
    int type = m_pSyntax->ParseNextElement();
    if (type == pdf_stream_parser::EndOfData) return;
    if (type == pdf_stream_parser::Keyword && m_pSyntax->GetWordSize() == 2 &&
        !memcmp(m_pSyntax->GetWord(), "EI", 2))
      return;
  }
}

// Inline images and image placements.
#include <string.h>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_stream_parser.h"

// Places images, whether drawn from an XObject or written inline in the content. The inline
// handler collects the dictionary, completes it from the resources, reads the data through the
// parser's current syntax object and passes the resulting stream to AddImage. AddImage picks the
// image source, copies the current states, sets the matrix and adds the object to the list,
// returning null if nothing was placed.
pdf_pageobject_image* pdf_stream_content_parser::AddImage(pdf_stream* stream, pdf_image* image,
                                                          VX_BOOL is_inline) {
  if (!stream && !image) return nullptr;
  pdf_pageobject_image* obj = new pdf_pageobject_image;
  if (image) {
    // Shared when the document caches it; a private copy otherwise, so
    // that every object can release its own.
    obj->m_pImage = image->Clone();
  } else if (stream->GetObjNum() && m_pDocument) {
    // A numbered stream goes through the document's loader. An inline stream has no object number,
    // so it is loaded into an image of its own.
    obj->m_pImage = m_pDocument->LoadImageF(stream);
  } else {
    obj->m_pImage = new pdf_image(m_pDocument);
    obj->m_pImage->LoadImageF(stream, is_inline);
  }
  // Only a mask is painted with the current color, so only then is the color state copied. The
  // image must already be set for this test.
  SetGraphicStates(obj, obj->m_pImage && obj->m_pImage->IsMask(), FALSE, FALSE);
  obj->m_Matrix = m_pCurStates->m_CTM;
  obj->m_Matrix.Concat(m_mtContentToUser);
  obj->CalcBoundingBox();
  if (m_pObjectList) {
    m_pObjectList->AddObject(obj);
  } else {
    // Without a list nobody would own the object, so it is released and callers get null.
    obj->Release();
    return nullptr;
  }
  return obj;
}

// Reads the image dictionary up to ID, the data and up to EI, and places
// the image.
void pdf_stream_content_parser::Handle_BeginImage() {
  pdf_dictionary* dict = new pdf_dictionary;
  VX_BOOL ended = TRUE;
  while (1) {
    // Keys and values are read in pairs. The first element that is not a name, normally ID, ends
    // the dictionary; running out of data before that abandons the image.
    int type = m_pSyntax->ParseNextElement();
    if (type == pdf_stream_parser::EndOfData) break;
    if (type != pdf_stream_parser::Name) {
      ended = FALSE;
      break;
    }
    vx_string key(m_pSyntax->GetWord() + 1, (int)m_pSyntax->GetWordSize() - 1);
    pdf_object* value = m_pSyntax->ReadNextObject(FALSE, FALSE);
    if (value) dict->SetAt(key, value);
  }
  if (ended) {
    dict->Destroy();
    return;
  }
  // The dictionary as written is kept with the image.
  pdf_object* as_written = dict->Clone();
  // Works on the dictionary in place, turning short keys such as CS into ColorSpace, so the
  // lookups below need only the full names.
  PDF_ReplaceAbbr(dict);
  pdf_object* cs = dict->GetElementValue("ColorSpace");
  if (cs && cs->GetType() == PDFOBJ_NAME) {
    vx_string name = cs->GetString();
    if (name != "DeviceRGB" && name != "DeviceGray" && name != "DeviceCMYK") {
      pdf_dictionary* spaces = m_pResources ? m_pResources->GetDict("ColorSpace") : nullptr;
      pdf_object* entry = spaces ? spaces->GetElement(name) : nullptr;
      if (entry) {
        // A reference is stored again as a reference to the same object, while a direct value is
        // cloned because the resources keep their own.
        if (entry->GetType() == PDFOBJ_REFERENCE)
          dict->SetAtReference("ColorSpace", m_pDocument,
                               static_cast<pdf_reference*>(entry)->GetRefObjNum());
        else
          dict->SetAt("ColorSpace", entry->Clone());
      }
    }
  }
  pdf_stream* stream =
      m_pSyntax->ReadInlineStream(m_pDocument, dict, m_Options.m_bDecodeInlineImage, m_pResources);
  // Whatever stands before EI belongs to the image.
  while (1) {
    int type = m_pSyntax->ParseNextElement();
    if (type == pdf_stream_parser::EndOfData) break;
    // The length is tested before the bytes, so a longer word that merely begins with EI does not
    // end the image.
    if (type == pdf_stream_parser::Keyword && m_pSyntax->GetWordSize() == 2 &&
        !memcmp(m_pSyntax->GetWord(), "EI", 2))
      break;
  }
  // Text-only parsing gives up only here, after the data has been read, because otherwise the
  // image bytes would be taken for operators.
  if (TextOnly() || !stream) {
    // The dictionary is freed along with the stream if there is one, and by itself only when no
    // stream was made.
    if (stream)
      stream->Destroy();
    else
      dict->Destroy();
    as_written->Destroy();
    return;
  }
  dict->SetAtName("Subtype", "Image");
  pdf_pageobject_image* obj = AddImage(stream, nullptr, TRUE);
  if (obj && obj->m_pImage)
    obj->m_pImage->SetInlineDict(as_written);
  else
    as_written->Destroy();
}

// The image object: binding to its stream, the entries the page layer reads,
// sharing and copying, and the document's cache of images by object number.
#include "pdf/pdf_image.h"

#include "pdf/pdf_document.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"

// Binds an image to its PDF stream, keeps a few dictionary entries read at that moment, and
// answers other queries from the dictionary on each call. No pixels are held here: LoadDIBSource
// builds a separate source from the bound stream for the caller. pdf_document::LoadImageF shares
// images by putting them in the page data's map and marking them as cached. Clone and Release both
// test that mark, so callers can handle shared and private images alike. Until LoadImageF has
// bound a stream, the dictionary getters give only their empty answers.
pdf_image::pdf_image(pdf_document* doc)
    : m_pStream(nullptr),
      m_bIsInline(FALSE),
      m_bOwnsStream(FALSE),
      m_pInlineDict(nullptr),
      m_Height(0),
      m_Width(0),
      m_bIsMask(0),
      m_bInterpolate(0),
      m_pDocument(doc),
      m_pOC(nullptr) {}

pdf_image::~pdf_image() {
  if (m_bOwnsStream && m_pStream) m_pStream->Release();
  if (m_pInlineDict) m_pInlineDict->Release();
}

// An inline stream becomes the image's property and is released with it; any other stream is only
// borrowed. Binding again first releases an owned stream, unless the same one is passed, which
// must stay alive.
int pdf_image::LoadImageF(pdf_stream* stream, VX_BOOL is_inline) {
  if (!stream) return 0;
  if (m_bOwnsStream && m_pStream && m_pStream != stream) m_pStream->Release();
  m_pStream = stream;
  m_bIsInline = is_inline;
  m_bOwnsStream = is_inline;
  pdf_dictionary* dict = stream->GetDict();
  if (!dict) {
    m_Width = m_Height = 0;
    m_bIsMask = 1;
    m_bInterpolate = 0;
    m_pOC = nullptr;
    return 1;
  }
  m_pOC = dict->GetDict("OC");
  // An image without a colour space can only be a stencil mask.
  m_bIsMask = dict->KeyExist("ColorSpace") ? (dict->GetBoolean("ImageMask") ? 1 : 0) : 1;
  m_bInterpolate = dict->GetBoolean("Interpolate") ? 1 : 0;
  m_Height = dict->GetInteger("Height");
  m_Width = dict->GetInteger("Width");
  return 1;
}

pdf_dictionary* pdf_image::GetDict() const { return m_pStream ? m_pStream->GetDict() : nullptr; }

int pdf_image::GetBPC() const {
  pdf_dictionary* dict = GetDict();
  if (!dict) return 0;
  if (dict->GetBoolean("ImageMask")) return 1;
  return dict->GetInteger("BitsPerComponent");
}

pdf_object* pdf_image::GetColorSpaceObj() const {
  pdf_dictionary* dict = GetDict();
  return dict ? dict->GetElementValue("ColorSpace") : nullptr;
}

// The tests run in order of precedence: ImageMask wins over SMask, and SMask over Mask. A Mask
// array gives colour key ranges, a Mask stream is an image of its own, and other types count as no
// mask.
pdf_image_mask_kind pdf_image::GetMaskKind() const {
  pdf_dictionary* dict = GetDict();
  if (!dict) return PDF_IMAGEMASK_NONE;
  if (dict->GetBoolean("ImageMask")) return PDF_IMAGEMASK_STENCIL;
  if (dict->GetStream("SMask")) return PDF_IMAGEMASK_SOFT;
  pdf_object* mask = dict->GetElementValue("Mask");
  if (!mask) return PDF_IMAGEMASK_NONE;
  if (mask->GetType() == PDFOBJ_ARRAY) return PDF_IMAGEMASK_COLORKEY;
  if (mask->GetType() == PDFOBJ_STREAM) return PDF_IMAGEMASK_EXPLICIT;
  return PDF_IMAGEMASK_NONE;
}

// Takes over the caller's reference, which the destructor releases. Setting the same dictionary
// again changes nothing.
void pdf_image::SetInlineDict(pdf_object* dict) {
  if (m_pInlineDict && m_pInlineDict != dict) m_pInlineDict->Release();
  m_pInlineDict = dict;
}

// On success the caller owns the returned source and also *mask, when one is set. A matte of
// 0xFFFFFFFF means there is none.
pdf_image_source* pdf_image::LoadDIBSource(pdf_image_source** mask, uint32_t* matte,
                                           VX_BOOL std_conversion) const {
  if (mask) *mask = nullptr;
  if (matte) *matte = 0xFFFFFFFFu;
  if (!m_pStream) return nullptr;
  pdf_image_source* source = new pdf_image_source;
  if (!source->Load(m_pDocument, m_pStream, mask, matte, nullptr, std_conversion)) {
    delete source;
    if (mask && *mask) {
      delete *mask;
      *mask = nullptr;
    }
    return nullptr;
  }
  return source;
}

// A cached image returns itself, which stays balanced because Release ignores cached images. Other
// images are copied along with their stream and inline dictionary, so original and copy can be
// released in either order.
pdf_image* pdf_image::Clone() {
  if (m_bCached) return this;
  pdf_image* image = new pdf_image(m_pDocument);
  if (m_pStream) {
    pdf_object* copy = m_pStream->Clone();
    if (copy && copy->GetType() == PDFOBJ_STREAM) {
      image->LoadImageF(static_cast<pdf_stream*>(copy), m_bIsInline);
      // The copy belongs to nobody else, whether or not the image is inline.
      image->m_bOwnsStream = TRUE;
    } else if (copy) {
      copy->Release();
    }
  }
  if (m_pInlineDict) image->m_pInlineDict = m_pInlineDict->Clone();
  return image;
}

void pdf_image::Release() {
  if (m_bCached) return;
  delete this;
}

// ------------------------------------------------------------ document cache
pdf_image* pdf_document::LoadImageF(pdf_object* obj) {
  if (!obj) return nullptr;
  pdf_object* direct = obj->GetDirect();
  if (!direct || direct->GetType() != PDFOBJ_STREAM) return nullptr;
  pdf_stream* stream = static_cast<pdf_stream*>(direct);
  uint32_t objnum = stream->GetObjNum();
  pdf_docpage_data* data = GetPageData();
  if (!objnum || !data) {
    // Direct streams are not shared: each caller gets its own image.
    pdf_image* image = new pdf_image(this);
    image->LoadImageF(stream, FALSE);
    return image;
  }
  void* found = nullptr;
  // Keyed by the stream's identity, so repeated requests for one stream get the same image object.
  if (data->m_ImageMap.Lookup(stream->GetIdentity(), found) && found)
    return static_cast<pdf_image*>(found);
  pdf_image* image = new pdf_image(this);
  image->LoadImageF(stream, FALSE);
  image->m_bCached = TRUE;
  data->m_ImageMap.SetAt(stream->GetIdentity(), image);
  return image;
}

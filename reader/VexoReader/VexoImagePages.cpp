#include "VexoImagePages.h"

#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "vx/vx_codec.h"
#include "vx/vx_dib.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_memory.h"

namespace {

// JPEG of quality 75 of a bitmap without palette, 24 bits or more.
pdf_image_write_status WriteJpeg(pdf_image* image, const vx_dib_source* bitmap) {
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  vx_jpeg_module* jpeg = mgr ? mgr->GetJpegModule() : nullptr;
  if (!jpeg) return PDF_IMAGEWRITE_ENCODER;
  VX_LPBYTE data = nullptr;
  VX_DWORD size = 0;
  if (!jpeg->Encode(VX_DibRowSource(bitmap), data, size, 75) || !data || !size) {
    VX_FreeMemory(data);
    return PDF_IMAGEWRITE_ENCODER;
  }
  pdf_image_write_status status = image->SetJpegImage(data, size);
  VX_FreeMemory(data);
  return status;
}

// Writes the bitmap into `stream` (a direct stream of no document yet).
bool WriteImage(pdf_document* doc, pdf_stream* stream, const vx_dib* bitmap) {
  pdf_image image(doc);
  if (!image.LoadImageF(stream, FALSE)) return false;
  pdf_image_write_status status = PDF_IMAGEWRITE_FORMAT;
  const int bpp = bitmap->GetBPP();
  if (bpp == 1) {
    // One generic region without file header; a mask bitmap becomes a
    // stencil (ImageMask, no colour space).
    status = image.SetImage(bitmap, PDF_IMAGE_JBIG2);
  } else if (bpp == 32) {
    // Colour with or without alpha as it is; CMYK is refused by the writer.
    status = image.SetImage(bitmap, 0);
  } else if (bpp == 8) {
    vx_dib* rgb = bitmap->CloneConvert(VX_DIB_Rgb);
    if (!rgb) return false;
    status = WriteJpeg(&image, rgb);
    delete rgb;
  } else {
    status = WriteJpeg(&image, bitmap);
  }
  if (status != PDF_IMAGEWRITE_OK)
    RF_Log(RF_LOG_READER, "Image page: the picture could not be written (%d)", (int)status);
  return status == PDF_IMAGEWRITE_OK;
}

}  // namespace

bool RF_AddImageToDocument(pdf_document* doc, int index, const vx_dib* bitmap) {
  if (!doc || !bitmap || bitmap->GetWidth() < 1 || bitmap->GetHeight() < 1) return false;
  if (index < 0 || index > doc->GetPageCount()) return false;
  const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
  // The image first: a failed encoder must not leave an empty page behind.
  pdf_stream* stream = new pdf_stream(nullptr, 0, new pdf_dictionary);
  if (!WriteImage(doc, stream, bitmap)) {
    stream->Destroy();
    return false;
  }
  const uint32_t objnum = doc->AddIndirectObject(stream);
  if (!objnum) {
    stream->Destroy();
    return false;
  }
  pdf_image* image = doc->LoadImageF(stream);
  if (!image) {
    doc->DeleteIndirectObject(objnum);
    return false;
  }
  pdf_dictionary* dict = doc->CreateNewPage(index);
  if (!dict) {
    // The document's image cache holds the stream now: it stays, unused.
    RF_Log(RF_LOG_READER, "Image page: no page tree to insert into");
    return false;
  }
  pdf_array* box = new pdf_array;
  box->AddInteger(0);
  box->AddInteger(0);
  box->AddInteger(width);
  box->AddInteger(height);
  dict->SetAt("MediaBox", box);
  pdf_page page;
  page.Load(doc, dict, FALSE);
  pdf_pageobject_image* object = new pdf_pageobject_image;
  object->m_pImage = image;
  object->m_Matrix = vx_matrix((float)width, 0, 0, (float)height, 0, 0);
  object->DefaultStates();
  object->CalcBoundingBox();
  page.AddObject(object);
  pdf_content_generator generator(&page);
  generator.GenerateContent();
  return true;
}

bool VexoAddImagePage(VexoReader* reader, bool first) {
  VexoPDFViewer* frame = reader ? reader->GetActivePDFViewer() : nullptr;
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (!doc || doc->GetParentDocument() || !doc->GetPDFDocument()) return false;
  vx_dib* mask = reader->GetMaskImage();
  if (!mask) return false;
  const int index = first ? 0 : doc->GetPDFDocument()->GetPageCount();
  if (!RF_AddImageToDocument(doc->GetPDFDocument(), index, mask)) return false;
  doc->OnPageInserted(index);
  // A page nobody saves would be lost at close.
  doc->SetModified(1, 1);
  frame->ReloadPages();
  doc->UpdateAllViews(nullptr);
  reader->enableUI(1);
  return true;
}

/*
 * Drives two child windows, a picture and a caption, which hold all the content shown and written.
 * Setters pass their values on to the children and, where the text, font or picture changes, run
 * RePosChildWnd once the window is valid. Content generation reads the same children and does no
 * layout of its own.
 */
#include "PDFWindow/pdw_barcode_edit.h"

#include <assert.h>

#include <algorithm>

#include "PDFEdit/vxe_edit.h"
#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "vx/vx_dib.h"

bool CPDW_BarcodeEdit::Create(const pdf_rect& rect, IVXE_FontMap* font_map, unsigned colour,
                              void*) {
  CPDW_Wnd::Create(PDW_EditorCreateParam(rect, font_map, colour));
  return true;
}

// Both children start with an empty rectangle and get their place from RePosChildWnd. The caption
// loses automatic sizing because the layout measures its text at a definite font size.
void CPDW_BarcodeEdit::CreateChildWnd(const PDW_CREATEPARAM& param) {
  m_pImage = new CPDW_ImageEdit;
  m_pImage->Create(param, this, pdf_rect());
  m_pCaption = new CPDW_LabelEdit;
  m_pCaption->Create(param, this, pdf_rect());
  m_pCaption->RemoveFlag(PLS_VCENTER | PDWS_AUTOFONTSIZE);
  m_pCaption->AddFlag(PLS_TOP);
  m_pCaption->DoFlagChange();
  // The automatic size it was created with has already replaced the size.
  m_pCaption->SetFontSize(param.fFontSize);
}

void CPDW_BarcodeEdit::SetFontMap(IVXE_FontMap* font_map) {
  assert(nullptr != font_map && "nullptr != pFontMap");
  // The caption takes the new map before the layout runs, since RePosChildWnd measures the text
  // with the caption's own map.
  if (m_pCaption) m_pCaption->SetFontMap(font_map);
  CPDW_Wnd::SetFontMap(font_map);
  if (IsValid()) RePosChildWnd();
}

void CPDW_BarcodeEdit::SetFontSize(float size) {
  CPDW_Wnd::SetFontSize(size);
  if (m_pCaption) m_pCaption->SetFontSize(size);
  if (IsValid()) RePosChildWnd();
}

void CPDW_BarcodeEdit::SetCaption(const vx_wstring& text) {
  if (m_pCaption) m_pCaption->SetText(text.c_str());
  if (IsValid()) RePosChildWnd();
}

void CPDW_BarcodeEdit::SetBarcode(vx_dib* dib, float xres, float yres) {
  if (m_pImage) m_pImage->SetImage(dib, xres, yres);
  if (IsValid()) RePosChildWnd();
}

void CPDW_BarcodeEdit::SetOpacity(float opacity) {
  if (m_pImage) m_pImage->SetOpacity(opacity);
  // The fraction is scaled to 255 and truncated, so 0.5 gives 127.
  if (m_pCaption) m_pCaption->SetTransparency(static_cast<int>(opacity * 255));
}

void CPDW_BarcodeEdit::SetTextColor(const CPDW_Color& color) {
  if (m_pCaption) m_pCaption->SetTextColor(color);
}

vx_string CPDW_BarcodeEdit::GetImageAlias() const {
  return m_pImage ? m_pImage->GetImageAlias() : vx_string();
}

void CPDW_BarcodeEdit::SetImageAlias(const vx_string& alias) {
  if (m_pImage) m_pImage->SetImageAlias(alias);
}

void CPDW_BarcodeEdit::RePosChildWnd() {
  if (!m_pImage || !m_pCaption) return;
  const pdf_rect c = GetClientRect();
  const float cw = c.right - c.left;
  pdf_rect area = c;
  const vx_wstring caption = m_pCaption->GetText();
  if (!caption.IsEmpty()) {
    const pdf_rect r = PDW_ComputeTextRect(m_pCaption->GetFontMap(), caption,
                                           m_pCaption->GetFontSize(), pdf_rect(0, 65535, 0, 0));
    const float tw = r.right - r.left, th = r.top - r.bottom;
    // A client 100 wide and a caption 40 wide give an offset of 30. A caption wider than the
    // client gets a negative offset and overhangs both sides equally.
    const float left = c.left + (cw - tw) * 0.5f;
    m_pCaption->Move(pdf_rect(left, left + tw, c.bottom, c.bottom + th), 1, 0);
    // The picture gets what is left above the caption. The cap at the client's top keeps the area
    // from turning upside down when the caption is taller than the client.
    area.bottom = std::min(c.bottom + th, c.top);
  } else {
    m_pCaption->Move(pdf_rect(), 1, 0);
  }
  vx_dib* dib = m_pImage->GetImage();
  if (!dib) {
    m_pImage->Move(pdf_rect(), 1, 0);
    return;
  }
  // The actual size, no larger than the area above the caption.
  float xres = 0, yres = 0;
  m_pImage->GetResolution(xres, yres);
  const float aw = area.right - area.left, ah = area.top - area.bottom;
  // Pixels divided by the resolution and multiplied by 72 give points: 300 pixels at 150 per inch
  // make 144. Width and height are capped separately, each by its own side of the area.
  const float w = std::min(dib->GetWidth() / xres * 72, aw);
  const float h = std::min(dib->GetHeight() / yres * 72, ah);
  const float left = area.left + std::max(0.0f, (aw - w) * 0.5f);
  const float bottom = area.bottom + std::max(0.0f, (ah - h) * 0.5f);
  m_pImage->Move(pdf_rect(left, left + w, bottom, bottom + h), 1, 0);
}

pdf_stream* CPDW_BarcodeEdit::NewForm(pdf_document* doc, bool indirect) {
  pdf_stream* stream = PDW_NewFormXObject(GetClientRect());
  if (indirect) doc->AddIndirectObject(stream);
  return stream;
}

void CPDW_BarcodeEdit::GenerateContent(pdf_pageobjects* objects, pdf_document* doc,
                                       const vx_matrix& matrix, pdf_stream** out_image) {
  assert(nullptr != objects);
  assert(nullptr != doc);
  pdf_stream* stream = NewForm(doc, false);
  // The form goes to PDW_AppendFormObject with its objects still in it; it is not deleted here,
  // and no content stream is generated.
  pdf_form* form = new pdf_form(doc, nullptr, stream);
  if (m_pImage && m_pImage->GetImage()) m_pImage->GenerateContent(form, doc, out_image);
  if (m_pCaption && !m_pCaption->GetText().IsEmpty()) m_pCaption->GenerateContent(form, doc);
  PDW_AppendFormObject(objects, form, matrix);
}

pdf_stream* CPDW_BarcodeEdit::GenerateContentStream(pdf_document* doc, const vx_matrix&,
                                                    pdf_stream** out_image) {
  if (!doc) return nullptr;
  pdf_stream* stream = NewForm(doc, true);
  // This form lives only until the return, so the generator has to write its objects into the
  // stream before then.
  pdf_form form(doc, nullptr, stream);
  if (m_pImage && m_pImage->GetImage()) m_pImage->GenerateContent(&form, doc, out_image);
  if (m_pCaption && !m_pCaption->GetText().IsEmpty()) m_pCaption->GenerateContent(&form, doc);
  pdf_content_generator generator(&form);
  generator.GenerateContent();
  return stream;
}

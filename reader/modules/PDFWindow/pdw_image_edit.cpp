/*
 * Shows a bitmap or a block of text in a window and turns either into PDF page objects. The
 * picture works with two bitmaps: the borrowed source, which goes into the document with the
 * opacity set as a graphics state, and an owned copy with the opacity worked into its pixels,
 * which is drawn on devices. SetImage has to come before drawing or generating, since the sizes
 * and the copy derive from the source. The free functions build form XObjects, measure text and
 * fill in window parameters.
 */
#include "PDFWindow/pdw_image_edit.h"

#include <assert.h>
#include <math.h>

#include <memory>
#include <vector>

#include "PDFEdit/vxe_edit.h"
#include "PDFWindow/pdw_utils.h"
#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "vx/vx_buffer.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// A resolution of 0 would divide by zero in the actual size.
float UsableResolution(float res) { return std::isfinite(res) && res > 0 ? res : 72.0f; }

}  // namespace

// The display copy is the only bitmap owned here; the source belongs to whoever called SetImage.
CPDW_ImageEdit::~CPDW_ImageEdit() { delete m_pDisplay; }

bool CPDW_ImageEdit::Create(const PDW_CREATEPARAM& param, CPDW_Wnd* parent, const pdf_rect&) {
  PDW_CREATEPARAM p = param;
  // The caller's flags stay in force, so PIES_STRETCH or PIES_ACTUALSIZE can come in through
  // param. CPDW_LabelEdit::Create replaces the flags instead.
  p.dwFlags |= PDWS_CHILD | PDWS_VISIBLE;
  p.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  p.pParentWnd = parent;
  CPDW_Wnd::Create(p);
  return true;
}

void CPDW_ImageEdit::SetImage(vx_dib* dib, float xres, float yres) {
  m_pSource = dib;
  m_fXRes = UsableResolution(xres);
  m_fYRes = UsableResolution(yres);
  SetOpacity(1.0f);
}

void CPDW_ImageEdit::SetOpacity(float opacity) {
  m_fOpacity = opacity;
  if (!m_pSource) return;
  delete m_pDisplay;
  m_pDisplay = nullptr;
  const int a = static_cast<int>(opacity * 255);
  if (m_pSource->HasAlpha()) {
    // The mask has to come from the source, because the RGB conversion leaves the alpha behind.
    // The copy starts at alpha 255 and is then multiplied by the opacity and by the mask: a source
    // alpha of 128 at opacity 0.5 ends near 64.
    std::unique_ptr<vx_dib> mask(m_pSource->GetAlphaMask());
    m_pDisplay = m_pSource->CloneConvert(VX_DIB_Rgb);
    if (!m_pDisplay) return;
    m_pDisplay->LoadChannel(VX_DIB_Alpha, 255);
    m_pDisplay->MultiplyAlpha(a);
    if (mask) m_pDisplay->MultiplyAlpha(mask.get());
  } else {
    m_pDisplay = m_pSource->Clone();
    // An opaque source at full opacity stays a plain clone, with no alpha channel added.
    if (m_pDisplay && fabsf(opacity - 1) > 0.000001f) {
      m_pDisplay->LoadChannel(VX_DIB_Alpha, 255);
      m_pDisplay->MultiplyAlpha(a);
    }
  }
}

// Converts pixels to points at 72 an inch: 300 pixels at 150 per inch give 144 points. It reads
// m_pSource without a test, so callers check it first.
void CPDW_ImageEdit::ActualSize(float& w, float& h) const {
  w = m_pSource->GetWidth() / m_fXRes * 72;
  h = m_pSource->GetHeight() / m_fYRes * 72;
}

pdf_rect CPDW_ImageEdit::GetImageRect() const {
  const pdf_rect c = GetClientRect();
  // PIES_STRETCH wins when both style flags are set.
  if (!m_pSource || HasFlag(PIES_STRETCH)) return c;
  const float cw = c.right - c.left, ch = c.top - c.bottom;
  float w = 0, h = 0;
  if (HasFlag(PIES_ACTUALSIZE)) {
    ActualSize(w, h);
  } else {
    const float r = static_cast<float>(m_pSource->GetWidth()) / m_pSource->GetHeight();
    // The picture is fitted to the side that runs out first. In a 200 by 100 client, a 400 by 100
    // picture (r is 4, above 2) becomes 200 by 50, and a square one 100 by 100. Testing ch first
    // keeps the division off a zero height.
    if (ch > 0 && r > cw / ch) {
      w = cw;
      h = cw / r;
    } else {
      h = ch;
      w = ch * r;
    }
  }
  const float left = c.left + (cw - w) * 0.5f, bottom = c.bottom + (ch - h) * 0.5f;
  return pdf_rect(left, left + w, bottom, bottom + h);
}

// Gives the centred rectangle at actual size whatever the style flags say. It is not cut to the
// client, so a large picture reaches past it equally on opposite sides.
pdf_rect CPDW_ImageEdit::GetActualImageRect() const {
  const pdf_rect c = GetClientRect();
  if (!m_pSource) return c;
  float w = 0, h = 0;
  ActualSize(w, h);
  const float left = c.left + (c.right - c.left - w) * 0.5f;
  const float bottom = c.bottom + (c.top - c.bottom - h) * 0.5f;
  return pdf_rect(left, left + w, bottom, bottom + h);
}

void CPDW_ImageEdit::GetScale(float& h, float& v) { GetStretchScale(h, v); }

void CPDW_ImageEdit::GenerateContent(pdf_pageobjects* objects, pdf_document* doc,
                                     pdf_stream** out_image) {
  if (!m_pSource) return;
  assert(nullptr != objects);
  assert(nullptr != doc);
  // The stream is made indirect first so the document's image cache owns
  // the image and the page object only borrows it.
  pdf_stream* stream = new pdf_stream(nullptr, 0, new pdf_dictionary);
  doc->AddIndirectObject(stream);
  pdf_image* image = doc->LoadImageF(stream);
  if (!image || image->SetImage(m_pSource, 0) != PDF_IMAGEWRITE_OK) {
    if (image) image->Release();
    return;
  }
  // Written only once the image has accepted the bitmap; on the earlier returns the caller's
  // pointer keeps its old value.
  if (out_image) *out_image = stream;
  pdf_pageobject_image* object = new pdf_pageobject_image;
  object->m_pImage = image;
  const pdf_rect r = GetImageRect();
  // A PDF image fills the unit square, so the matrix carries the rectangle's size as scale and its
  // lower left corner as offset.
  object->m_Matrix = vx_matrix(r.right - r.left, 0, 0, r.top - r.bottom, r.left, r.bottom);
  object->DefaultStates();
  pdf_general_state_data* general = object->m_GeneralState.GetModify();
  general->m_FillAlpha = m_fOpacity;
  general->m_StrokeAlpha = m_fOpacity;
  object->CalcBoundingBox();
  objects->AddObject(object);
}

pdf_stream* CPDW_ImageEdit::GenerateContentStream(pdf_document* doc, const vx_matrix&,
                                                  pdf_stream** out_image) {
  if (!doc) return nullptr;
  pdf_stream* stream = PDW_NewFormXObject(GetClientRect());
  doc->AddIndirectObject(stream);
  // The form is a local that lives just long enough to collect the image object and write it out
  // as the stream's content; the stream, already in the document, is what remains.
  pdf_form form(doc, nullptr, stream);
  GenerateContent(&form, doc, out_image);
  pdf_content_generator generator(&form);
  generator.GenerateContent();
  return stream;
}

void CPDW_ImageEdit::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  // This text draws the form XObject set by SetPDFStream, not the bitmap, and is empty until one
  // is set. The base window's part is not added.
  stream << GetImageAppStream();
}

void CPDW_ImageEdit::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Wnd::DrawThisAppearance(device, matrix);
  if (!m_pSource || !m_pDisplay) return;
  CPDW_Utils::DrawStretchedDIB(device, matrix, GetImageRect(), m_pDisplay);
}

bool CPDW_LabelEdit::Create(const PDW_CREATEPARAM& param, CPDW_Wnd* parent, const pdf_rect&) {
  PDW_CREATEPARAM p = param;
  p.dwFlags = PDWS_CHILD | PDWS_VISIBLE | PDWS_AUTOFONTSIZE | PLS_AUTORETURN | PLS_VCENTER |
              PLS_LEFT | PLS_MULTILINE;
  p.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  p.pParentWnd = parent;
  CPDW_Wnd::Create(p);
  return true;
}

void CPDW_LabelEdit::SetFontMap(IVXE_FontMap* font_map) {
  // OnCreated hands the window's font map to the edit engine once, so a later change has to be
  // given to both.
  m_pEdit->SetFontMap(font_map);
  CPDW_Wnd::SetFontMap(font_map);
}

void CPDW_LabelEdit::GenerateContent(pdf_pageobjects* objects, pdf_document* doc) {
  assert(nullptr != objects);
  assert(nullptr != doc);
  CPDW_Color color = GetTextColor();
  color.ConvertColorType(PDW_COLORTYPE_RGB);
  const unsigned argb =
      vx_argb_encode(255, static_cast<int>(color.fColor1 * 255),
                     static_cast<int>(color.fColor2 * 255), static_cast<int>(color.fColor3 * 255));
  // Collects just the text objects made by this call, so that others already in the list keep
  // their graphics state.
  std::vector<pdf_pageobject_text*> made;
  IVXE_Edit::GeneratePageObjects(objects, m_pEdit, vx_gpoint(0, 0), nullptr, argb, made);
  // Opaque on their own: without a general state the writer would carry
  // over the alpha of a translucent picture written just before.
  for (pdf_pageobject_text* text : made) text->m_GeneralState.GetModify();
}

int CPDW_LabelEdit::CountLines() const {
  const vx_wstring text = GetText();
  if (text.GetLength() == 0) return 0;
  int lines = 1;
  const wchar_t* s = text.c_str();
  for (int i = 0; i + 1 < text.GetLength(); ++i) {
    // Only the pair counts, and skipping its second half moves on to the next character. "a\r\nb"
    // and "a\r\n" both give 2, a lone "\n" adds nothing, and lines broken by the layout are not
    // counted.
    if (s[i] == L'\r' && s[i + 1] == L'\n') {
      ++lines;
      ++i;
    }
  }
  return lines;
}

PDW_CREATEPARAM PDW_EditorCreateParam(const pdf_rect& rect, IVXE_FontMap* font_map,
                                      unsigned colour) {
  PDW_CREATEPARAM p;
  p.rcRectWnd = rect;
  p.dwFlags = PDWS_BACKGROUND | PDWS_VISIBLE;
  p.sBackgroundColor = CPDW_Color();
  p.nBorderStyle = PDW_BORDER_SOLID;
  p.dwBorderWidth = 1;
  // For example, 0xFF8000 gives red 0, green about 0.5 and blue 1.
  p.sTextColor = CPDW_Color(PDW_COLORTYPE_RGB, (colour & 0xFF) / 255.0f,
                            ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f);
  p.nTransparency = 255;
  p.fFontSize = 10.5f;
  p.pFontMap = font_map;
  return p;
}

pdf_stream* PDW_NewFormXObject(const pdf_rect& bbox) {
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "XObject");
  dict->SetAtName("Subtype", "Form");
  dict->SetAt("Resources", new pdf_dictionary);
  dict->SetAtRect("BBox", bbox);
  return new pdf_stream(nullptr, 0, dict);
}

void PDW_AppendFormObject(pdf_pageobjects* objects, pdf_form* form, const vx_matrix& matrix) {
  pdf_content_generator generator(form);
  generator.GenerateContent();
  pdf_pageobject_form* object = new pdf_pageobject_form;
  // The form object takes over the form, so the caller must pass one made with new and not delete
  // it. Form and matrix are set before the bounding box is calculated from them.
  object->m_pForm = form;
  object->m_Matrix = matrix;
  object->DefaultStates();
  object->CalcBoundingBox();
  objects->AddObject(object);
}

pdf_rect PDW_ComputeTextRect(IVXE_FontMap* font_map, const vx_wstring& text, float font_size,
                             const pdf_rect& plate) {
  IVXE_Edit* edit = IVXE_Edit::NewEdit();
  if (!edit) return pdf_rect();
  edit->SetFontMap(font_map);
  edit->SetAlignmentH(0, 1);
  edit->SetAlignmentV(0, 1);
  edit->SetMultiLine(1, 1);
  edit->SetAutoReturn(1, 1);
  edit->SetFontSize(font_size, 1);
  // With automatic sizing on, font_size would not decide the measured result.
  edit->SetAutoFontSize(0, 1);
  edit->Initialize();
  edit->SetPlateRect(plate, 1);
  edit->SetText(text.c_str());
  pdf_rect r = edit->GetContentRect();
  IVXE_Edit::DelEdit(edit);
  r.left -= 0.001f;
  r.right += 0.001f;
  return r;
}

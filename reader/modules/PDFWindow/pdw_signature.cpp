/*
 * Shows a signature as a text label or picture next to a description label, all three being child
 * windows of one widget. The content setters hand their value to the child, if it exists, and then
 * call Relayout, which moves and shows the children of a valid window. Text or pictures set before
 * CreateChildWnd has run therefore have no child to go to, while the flags are kept and take
 * effect at the next layout.
 */
#include "PDFWindow/pdw_signature.h"

#include "PDFWindow/pdw_utils.h"
#include "vx/vx_buffer.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

void CPDW_Signature_Image::GetScale(float& h, float& v) { GetStretchScale(h, v); }

void CPDW_Signature_Image::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  CPDW_Image::GetThisAppearanceStream(stream);
  stream << GetImageAppStream();
}

void CPDW_Signature_Image::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Image::DrawThisAppearance(device, matrix);
  if (!m_pImage) return;
  CPDW_Utils::DrawStretchedDIB(device, matrix, GetClientRect(), m_pImage);
}

void CPDW_Signature::CreateChildWnd(const PDW_CREATEPARAM& param) {
  const CPDW_Color black(PDW_COLORTYPE_GRAY, 0);
  PDW_CREATEPARAM p = param;
  p.pParentWnd = this;
  // The labels are created with black text, whatever text colour the caller's parameters hold.
  p.sTextColor = black;
  p.dwFlags = PDWS_CHILD | PDWS_VISIBLE;
  m_pImage = new CPDW_Signature_Image;
  m_pImage->Create(p);
  p.dwFlags = PDWS_CHILD | PDWS_VISIBLE | PDWS_AUTOFONTSIZE | PLS_AUTORETURN | PLS_VCENTER |
              PLS_CENTER | PLS_MULTILINE;
  m_pText = new CPDW_Label;
  m_pText->Create(p);
  p.dwFlags = PDWS_CHILD | PDWS_VISIBLE | PDWS_AUTOFONTSIZE | PLS_AUTORETURN | PLS_VCENTER |
              PLS_LEFT | PLS_MULTILINE;
  m_pDescription = new CPDW_Label;
  m_pDescription->Create(p);
}

void CPDW_Signature::OnDestroy() {
  // The setters test these pointers, so after destruction they must be null rather than point at
  // destroyed children.
  m_pText = m_pDescription = nullptr;
  m_pImage = nullptr;
}

void CPDW_Signature::SetTextFlag(int on) {
  m_bText = on;
  Relayout();
}

void CPDW_Signature::SetImageFlag(int on) {
  m_bImage = on;
  Relayout();
}

void CPDW_Signature::SetText(const wchar_t* text) {
  if (m_pText) m_pText->SetText(text);
  Relayout();
}

void CPDW_Signature::SetDescription(const wchar_t* text) {
  if (m_pDescription) m_pDescription->SetText(text);
  Relayout();
}

void CPDW_Signature::SetImage(vx_dib* dib) {
  if (m_pImage) m_pImage->SetImage(dib);
  Relayout();
}

void CPDW_Signature::SetImageStream(pdf_stream* stream, const vx_string& alias) {
  if (m_pImage) {
    m_pImage->SetPDFStream(stream);
    m_pImage->SetImageAlias(alias);
  }
  Relayout();
}

void CPDW_Signature::RePosChildWnd() {
  if (!m_pText || !m_pDescription || !m_pImage) return;
  const pdf_rect c = GetClientRect();
  const bool text = m_bText && !m_pText->GetText().IsEmpty();
  pdf_rect first = c, second = c;
  // The area is split only when there is something for both parts; otherwise the two rectangles
  // stay equal to the client area. A client area 200 wide and 100 high is cut at x = 100, with the
  // text or picture on the left; one taller than wide is cut across, with the description below.
  if ((text || m_bImage) && !m_pDescription->GetText().IsEmpty()) {
    if (c.right - c.left >= c.top - c.bottom) {
      const float mid = (c.left + c.right) / 2;
      first.right = mid;
      second.left = mid;
    } else {
      const float mid = (c.bottom + c.top) / 2;
      first.bottom = mid;
      second.top = mid;
    }
  }
  // Text and picture get the same rectangle, so with both visible they overlap.
  m_pText->Move(first, 1, 0);
  m_pImage->Move(first, 1, 0);
  m_pDescription->Move(second, 1, 0);
  m_pText->SetVisible(text ? 1 : 0);
  m_pImage->SetVisible(m_bImage ? 1 : 0);
}

void CPDW_Signature::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Wnd::DrawThisAppearance(device, matrix);
  if (!m_bEmblem) return;
  CPDW_Utils::DrawIconAppStream(device, matrix, 19, CPDW_Utils::GetCenterSquare(GetClientRect()),
                                CPDW_Color(PDW_COLORTYPE_RGB, 0.91f, 0.855f, 0.92f), CPDW_Color(),
                                255);
}

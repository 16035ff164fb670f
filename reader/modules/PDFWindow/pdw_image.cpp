/*
 * Builds the content-stream text that draws a form XObject in a window's client rectangle, and
 * works out its scale and offset. GetImageAppStream drives the work: it reads the name and Matrix
 * from the borrowed stream's dictionary and asks the virtual GetScale and GetImageOffset for the
 * placement. The base class answers with scale 1 and offset 0, the icon class from its icon fit
 * and the stream's BBox. Without a stream the result is an empty string.
 */
#include "PDFWindow/pdw_image.h"

#include <algorithm>

#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "vx/vx_buffer.h"

namespace {

pdf_dictionary* DictOf(pdf_stream* stream) { return stream ? stream->GetDict() : nullptr; }

}  // namespace

vx_string CPDW_Image::GetImageAlias() const {
  if (!m_sImageAlias.IsEmpty()) return m_sImageAlias;
  pdf_dictionary* dict = DictOf(m_pPDFStream);
  return dict ? dict->GetString("Name") : vx_string();
}

vx_matrix CPDW_Image::GetImageMatrix() const {
  pdf_dictionary* dict = DictOf(m_pPDFStream);
  return dict ? dict->GetMatrix("Matrix") : vx_matrix();
}

void CPDW_Image::GetImageSize(float& w, float& h) const {
  w = h = 0;
  pdf_dictionary* dict = DictOf(m_pPDFStream);
  if (!dict) return;
  const pdf_rect box = dict->GetRect("BBox");
  w = box.right - box.left;
  h = box.top - box.bottom;
}

void CPDW_Image::GetScale(float& h, float& v) { h = v = 1; }

void CPDW_Image::GetStretchScale(float& h, float& v) const {
  float iw = 0, ih = 0;
  GetImageSize(iw, ih);
  const pdf_rect c = GetClientRect();
  // A stream without a usable BBox draws at scale 1 rather than dividing by 0.
  h = iw > 0 ? (c.right - c.left) / iw : 1;
  v = ih > 0 ? (c.top - c.bottom) / ih : 1;
}

void CPDW_Image::GetImageOffset(float& x, float& y) { x = y = 0; }

vx_string CPDW_Image::GetImageAppStream() {
  const vx_string alias = GetImageAlias();
  if (!m_pPDFStream || alias.IsEmpty()) return vx_string();
  const pdf_rect p = GetClientRect();
  // The inverse of the form's Matrix goes out in the second cm, which acts on the drawing before
  // the first one does. Do applies Matrix itself, so the two cancel and the scale and offset
  // remain.
  vx_matrix m = GetImageMatrix();
  m.Inverse();
  float hs = 1, vs = 1, ox = 0, oy = 0;
  GetScale(hs, vs);
  GetImageOffset(ox, oy);
  vx_bytetext_buf out;
  out << "q\n"
      << p.left << " " << p.bottom << " " << p.right - p.left << " " << p.top - p.bottom
      << " re W n\n"
      << hs << " 0 0 " << vs << " " << ox + p.left << " " << oy + p.bottom << " cm\n"
      << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.e << " " << m.f << " cm\n"
      << "0 g 0 G 1 w /" << PDF_NameEncode(alias) << " Do\n"
      << "Q\n";
  return out.GetString();
}

int CPDW_Icon::GetScaleMethod() const {
  return m_pIconFit ? static_cast<int>(m_pIconFit->GetScaleMethod()) : 0;
}

bool CPDW_Icon::IsProportionalScale() const {
  return m_pIconFit && m_pIconFit->IsProportionalScale();
}

bool CPDW_Icon::GetFittingBounds() const { return m_pIconFit && m_pIconFit->GetFittingBounds(); }

void CPDW_Icon::GetIconPosition(float& x, float& y) const {
  x = y = 0;
  pdf_dictionary* dict = m_pIconFit ? m_pIconFit->GetDict() : nullptr;
  pdf_array* a = dict ? dict->GetArray("A") : nullptr;
  if (!a) return;
  if (a->GetCount() > 0) x = a->GetNumber(0);
  if (a->GetCount() > 1) y = a->GetNumber(1);
}

void CPDW_Icon::GetScale(float& h, float& v) {
  h = v = 1;
  if (!m_pPDFStream) return;
  float iw = 0, ih = 0;
  GetImageSize(iw, ih);
  const pdf_rect client = GetClientRect();
  const float pw = client.right - client.left, ph = client.top - client.bottom;
  // A box below 1 x 1 scales as 1 x 1 rather than blowing the icon up.
  const float dw = std::max(iw, 1.0f), dh = std::max(ih, 1.0f);
  // Without an icon fit the icon fills the client. For a 50 by 20 client and a 100 by 10 BBox,
  // method 1 gives 0.5 and 1, method 2 gives 1 and 2, and method 0 gives 0.5 and 2.
  switch (m_pIconFit ? GetScaleMethod() : 0) {
    case 1:
      if (pw < iw) h = pw / dw;
      if (ph < ih) v = ph / dh;
      break;
    case 2:
      if (iw < pw) h = pw / dw;
      if (ih < ph) v = ph / dh;
      break;
    case 3:
      break;
    default:
      h = pw / dw;
      v = ph / dh;
      break;
  }
  // One factor for both sides keeps the aspect ratio: 0.5 and 2 become 0.5 and 0.5.
  if (IsProportionalScale()) h = v = std::min(h, v);
}

void CPDW_Icon::GetImageOffset(float& x, float& y) {
  float fx = 0, fy = 0, iw = 0, ih = 0, h = 1, v = 1;
  GetIconPosition(fx, fy);
  GetImageSize(iw, ih);
  GetScale(h, v);
  const pdf_rect client = GetClientRect();
  // The position is a fraction of the room left after scaling: a client 100 wide, an icon 40 wide
  // at scale 1 and fx 0.5 give 30. An icon larger than the client makes the room, and so the
  // offset, negative.
  x = fx * (client.right - client.left - iw * h);
  y = fy * (client.top - client.bottom - ih * v);
}

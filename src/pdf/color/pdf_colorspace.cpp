// Device colour spaces, the Pattern space and colour values.
#include "pdf/pdf_colorspace.h"

#include <string.h>

#include <algorithm>

#include "pdf/pdf_module.h"

pdf_colorspace::pdf_colorspace(pdf_document* doc, int family, int components)
    : m_pDocument(doc), m_Family(family), m_nComponents(components), m_pArray(nullptr) {}

pdf_colorspace* pdf_colorspace::GetStockCS(int family) {
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  if (!mgr || !mgr->GetPageModule()) return nullptr;
  return mgr->GetPageModule()->GetStockCS(family);
}

void pdf_colorspace::ReleaseCS() {
  if (GetStockCS(m_Family) == this) return;
  delete this;
}

static float Clip01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

VX_BOOL pdf_colorspace::GetRGB(const float* buf, float& r, float& g, float& b) const {
  switch (m_Family) {
    case PDFCS_DEVICEGRAY:
      r = g = b = Clip01(buf[0]);
      return TRUE;
    case PDFCS_DEVICERGB:
      r = Clip01(buf[0]);
      g = Clip01(buf[1]);
      b = Clip01(buf[2]);
      return TRUE;
    case PDFCS_DEVICECMYK: {
      float k = Clip01(buf[3]);
      r = 1.0f - std::min(1.0f, Clip01(buf[0]) + k);
      g = 1.0f - std::min(1.0f, Clip01(buf[1]) + k);
      b = 1.0f - std::min(1.0f, Clip01(buf[2]) + k);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void pdf_colorspace::GetDefaultColor(float* buf) const {
  for (int i = 0; i < m_nComponents; i++) buf[i] = 0;
  // CMYK starts as black: K = 1.
  if (m_Family == PDFCS_DEVICECMYK) buf[3] = 1.0f;
}

int PDF_ColorSpaceFamilyFromName(const vx_stringc& name) {
  if (name == "DeviceGray" || name == "G") return PDFCS_DEVICEGRAY;
  if (name == "DeviceRGB" || name == "RGB") return PDFCS_DEVICERGB;
  if (name == "DeviceCMYK" || name == "CMYK") return PDFCS_DEVICECMYK;
  if (name == "Pattern") return PDFCS_PATTERN;
  return 0;
}

// ----------------------------------------------------------------- colours

pdf_color::~pdf_color() { ReleaseBuffer(); }

void pdf_color::ReleaseBuffer() {
  VX_FreeMemory(m_pBuffer);
  m_pBuffer = nullptr;
}

void pdf_color::SetColorSpace(pdf_colorspace* cs) {
  if (cs && cs == m_pCS && m_pBuffer) return;
  ReleaseBuffer();
  m_pCS = cs;
  if (!cs) return;
  int n = cs->CountComponents();
  m_pBuffer = (float*)VX_AllocMemory(sizeof(float) * (size_t)(n > 0 ? n : 1));
  if (!m_pBuffer) return;
  m_pBuffer[0] = 0;
  cs->GetDefaultColor(m_pBuffer);
}

void pdf_color::SetValue(const float* comps) {
  if (!m_pCS || !m_pBuffer || !comps) return;
  memcpy(m_pBuffer, comps, sizeof(float) * (size_t)m_pCS->CountComponents());
}

VX_BOOL pdf_color::GetRGB(int& r, int& g, int& b) const {
  if (!m_pCS || !m_pBuffer) return FALSE;
  float fr = 0, fg = 0, fb = 0;
  if (!m_pCS->GetRGB(m_pBuffer, fr, fg, fb)) return FALSE;
  // Half away from zero: values are not negative here.
  r = (int)(fr * 255 + 0.5f);
  g = (int)(fg * 255 + 0.5f);
  b = (int)(fb * 255 + 0.5f);
  return TRUE;
}

void pdf_color::Copy(const pdf_color* src) {
  if (src == this) return;
  ReleaseBuffer();
  m_pCS = src->m_pCS;
  if (!m_pCS || !src->m_pBuffer) return;
  int n = m_pCS->CountComponents();
  m_pBuffer = (float*)VX_AllocMemory(sizeof(float) * (size_t)(n > 0 ? n : 1));
  if (m_pBuffer) memcpy(m_pBuffer, src->m_pBuffer, sizeof(float) * (size_t)(n > 0 ? n : 1));
}

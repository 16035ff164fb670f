// Colour-space loading, the device spaces and colour values.
#include "pdf/pdf_colorspace.h"

#include <string.h>

#include <algorithm>

#include "pdf/pdf_limits.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"
#include "pdf_colorspace_internal.h"
#include "vx/vx_util.h"

pdf_colorspace::pdf_colorspace(pdf_document* doc, int family, int components)
    : m_pDocument(doc),
      m_Family(family),
      m_nComponents(components),
      m_pArray(nullptr),
      m_dwStdConversion(0) {}

// Returns null while no module manager or page module exists, so callers have to expect null even
// for a valid family.
pdf_colorspace* pdf_colorspace::GetStockCS(int family) {
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  if (!mgr || !mgr->GetPageModule()) return nullptr;
  return mgr->GetPageModule()->GetStockCS(family);
}

// Use this instead of delete. The stock object of a family is shared and stays alive, and
// identity, not family, decides: a loaded Pattern array has the stock Pattern family but is a
// different object, so it is deleted.
void pdf_colorspace::ReleaseCS() {
  if (GetStockCS(m_Family) == this) return;
  delete this;
}

// The short names G, RGB and CMYK are the inline-image abbreviations. 0 means the name is not a
// family, and CSFromName turns that into null.
int PDF_ColorSpaceFamilyFromName(const vx_stringc& name) {
  if (name == "DeviceGray" || name == "G") return PDFCS_DEVICEGRAY;
  if (name == "DeviceRGB" || name == "RGB") return PDFCS_DEVICERGB;
  if (name == "DeviceCMYK" || name == "CMYK") return PDFCS_DEVICECMYK;
  if (name == "Pattern") return PDFCS_PATTERN;
  return 0;
}

static pdf_colorspace* CSFromName(const vx_stringc& name) {
  int family = PDF_ColorSpaceFamilyFromName(name);
  return family ? pdf_colorspace::GetStockCS(family) : nullptr;
}

// Loads nest through bases and alternates, also through the document cache;
// the count bounds every cycle among them.
static thread_local int s_LoadDepth = 0;

// Accepts a name, a one-element array holding a name, or a longer array whose first entry selects
// the subclass. The caller gives the result back through ReleaseCS, which suits stock and newly
// built spaces alike. Null covers both unknown and malformed input.
pdf_colorspace* pdf_colorspace::Load(pdf_document* doc, pdf_object* obj) {
  if (!obj) return nullptr;
  obj = obj->GetDirect();
  if (!obj) return nullptr;
  if (obj->GetType() == PDFOBJ_NAME) return CSFromName(obj->GetString());
  if (obj->GetType() != PDFOBJ_ARRAY) return nullptr;
  pdf_array* array = static_cast<pdf_array*>(obj);
  if (array->GetCount() == 0) return nullptr;
  vx_string name = array->GetString(0);
  if (array->GetCount() == 1) return CSFromName(name);
  // Zero filling makes names shorter than four characters comparable. "Lab" is compared with its
  // terminating zero, so it must match in full, while the other names match on their first four
  // letters.
  char prefix[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && i < name.GetLength(); i++) prefix[i] = (char)name.GetAt(i);
  pdf_colorspace* cs = nullptr;
  if (!memcmp(prefix, "CalG", 4))
    cs = new pdf_colorspace_calgray(doc);
  else if (!memcmp(prefix, "CalR", 4))
    cs = new pdf_colorspace_calrgb(doc);
  else if (!memcmp(prefix, "Devi", 4))
    cs = new pdf_colorspace_devicen(doc);
  else if (!memcmp(prefix, "Inde", 4) || name == "I")
    cs = new pdf_colorspace_indexed(doc);
  else if (!memcmp(prefix, "ICCB", 4))
    cs = new pdf_colorspace_iccbased(doc);
  else if (!memcmp(prefix, "Lab", 4))
    cs = new pdf_colorspace_lab(doc);
  else if (!memcmp(prefix, "Patt", 4))
    cs = new pdf_colorspace_pattern(doc);
  else if (!memcmp(prefix, "Sepa", 4))
    cs = new pdf_colorspace_separation(doc);
  else
    return nullptr;
  cs->m_pArray = array;
  // The depth is tested before v_Load, since that is where nested bases and alternates call back
  // into Load.
  if (s_LoadDepth >= PDF_COLORSPACE_MAX_DEPTH) {
    cs->ReleaseCS();
    return nullptr;
  }
  s_LoadDepth++;
  int ok = cs->v_Load(doc, array);
  s_LoadDepth--;
  // v_Load may stop halfway. ReleaseCS then runs the subclass destructor, which copes with the
  // members that are still null, so a v_Load need not clean up before it returns 0.
  if (!ok) {
    cs->ReleaseCS();
    return nullptr;
  }
  return cs;
}

// A pattern value is a pdf_pattern_color and not a row of floats, so its component count plays no
// part in the size.
int pdf_colorspace::GetBufSize() const {
  if (m_Family == PDFCS_PATTERN) return (int)sizeof(pdf_pattern_color);
  return m_nComponents * (int)sizeof(float);
}

// The buffer starts zeroed and is freed with VX_FreeMemory. At least one byte is requested, so a
// null result means that the allocation failed and not that the space has no components.
float* pdf_colorspace::CreateBuf() const {
  int size = GetBufSize();
  float* buf = (float*)VX_AllocMemory((size_t)(size > 0 ? size : 1));
  if (buf) memset(buf, 0, (size_t)(size > 0 ? size : 1));
  return buf;
}

int pdf_colorspace::sRGB() const {
  if (m_Family == PDFCS_DEVICERGB) return 1;
  if (m_Family == PDFCS_ICCBASED) {
    const pdf_icc_profile* profile =
        static_cast<const pdf_colorspace_iccbased*>(this)->GetProfile();
    // The profile flag alone is not enough, because pdf_icc_profile sets it without looking at the
    // component count.
    return profile && m_nComponents == 3 ? profile->m_bsRGB : 0;
  }
  return 0;
}

int pdf_colorspace::GetMaxIndex() const {
  if (m_Family != PDFCS_INDEXED) return 0;
  return static_cast<const pdf_colorspace_indexed*>(this)->GetHival();
}

void pdf_colorspace::GetDefaultValue(int, float& value, float& min, float& max) const {
  value = 0;
  min = 0;
  max = 1;
}

// GetDefaultValue supplies the start values, so subclasses decide them: Separation and DeviceN
// start at 1, Lab at 0 moved into its range. A pattern buffer is left alone because it does not
// hold plain floats.
void pdf_colorspace::GetDefaultColor(float* buf) const {
  if (!buf || m_Family == PDFCS_PATTERN) return;
  for (int i = 0; i < m_nComponents; i++) {
    float min, max;
    GetDefaultValue(i, buf[i], min, max);
  }
  // The initial CMYK colour is black, as for the other device spaces.
  if (m_Family == PDFCS_DEVICECMYK) buf[3] = 1.0f;
}

static float Clip01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Handles the device families. FALSE tells the caller that the value has no colour of its own,
// which is the case for a Pattern space held as a plain pdf_colorspace.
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
    case PDFCS_DEVICECMYK:
      // The standard conversion adds black to each ink and subtracts from 1: cyan 0.2 with black
      // 0.3 gives red 0.5, and a sum above 1 is cut to give 0. Otherwise the Adobe-style
      // conversion is used on clipped inks.
      if (m_dwStdConversion) {
        float k = buf[3];
        r = 1.0f - std::min(1.0f, buf[0] + k);
        g = 1.0f - std::min(1.0f, buf[1] + k);
        b = 1.0f - std::min(1.0f, buf[2] + k);
      } else {
        vx_cmyk_to_srgb_adobe(Clip01(buf[0]), Clip01(buf[1]), Clip01(buf[2]), Clip01(buf[3]), r, g,
                              b);
      }
      return TRUE;
    default:
      VX_ASSERT(m_Family == PDFCS_PATTERN);
      r = g = b = 0;
      return FALSE;
  }
}

VX_BOOL pdf_colorspace::SetRGB(float* buf, float r, float g, float b) const {
  switch (m_Family) {
    case PDFCS_DEVICEGRAY:
      // Grey takes a colour only if the three components are exactly equal. No luminance is
      // computed, so FALSE leaves the buffer unchanged.
      if (r != g || r != b) return FALSE;
      buf[0] = r;
      return TRUE;
    case PDFCS_DEVICERGB:
      buf[0] = r;
      buf[1] = g;
      buf[2] = b;
      return TRUE;
    case PDFCS_DEVICECMYK:
      vx_srgb_to_cmyk(r, g, b, buf[0], buf[1], buf[2], buf[3]);
      return TRUE;
    default:
      return FALSE;
  }
}

VX_BOOL pdf_colorspace::v_GetCMYK(const float* buf, float& c, float& m, float& y, float& k) const {
  if (m_Family != PDFCS_DEVICECMYK) return FALSE;
  c = buf[0];
  m = buf[1];
  y = buf[2];
  k = buf[3];
  return TRUE;
}

VX_BOOL pdf_colorspace::v_SetCMYK(float* buf, float c, float m, float y, float k) const {
  if (m_Family == PDFCS_DEVICECMYK) {
    buf[0] = c;
    buf[1] = m;
    buf[2] = y;
    buf[3] = k;
    return TRUE;
  }
  if (m_Family == PDFCS_DEVICERGB) {
    vx_cmyk_to_srgb_adobe(c, m, y, k, buf[0], buf[1], buf[2]);
    return TRUE;
  }
  return FALSE;
}

// Spaces that hold inks return them as stored through v_GetCMYK. The others go through RGB, so the
// inks are then derived and need not match those once passed to SetCMYK.
VX_BOOL pdf_colorspace::GetCMYK(const float* buf, float& c, float& m, float& y, float& k) const {
  if (v_GetCMYK(buf, c, m, y, k)) return TRUE;
  float r, g, b;
  if (!GetRGB(buf, r, g, b)) return FALSE;
  vx_srgb_to_cmyk(r, g, b, c, m, y, k);
  return TRUE;
}

// v_SetCMYK covers the CMYK and RGB device spaces. For the rest the inks become RGB first, and
// SetRGB may still refuse them, as DeviceGray does when the converted components differ.
VX_BOOL pdf_colorspace::SetCMYK(float* buf, float c, float m, float y, float k) const {
  if (v_SetCMYK(buf, c, m, y, k)) return TRUE;
  float r, g, b;
  vx_cmyk_to_srgb_adobe(c, m, y, k, r, g, b);
  return SetRGB(buf, r, g, b);
}

int pdf_colorspace::v_Load(pdf_document*, pdf_array*) { return 1; }

// A counter, so enabling calls nest and the standard conversion lasts until the last matching
// disable. An extra disable at 0 is ignored. On a stock space the count is shared by whoever uses
// that space.
void pdf_colorspace::EnableStdConversion(int enable) {
  if (enable)
    m_dwStdConversion++;
  else if (m_dwStdConversion > 0)
    m_dwStdConversion--;
}

static uint8_t ToByte(float v) {
  float x = v * 255.0f + 0.5f;
  // The negated test also sends NaN to 0. Both range tests come before the cast, since converting
  // an out-of-range float to an integer is undefined. 0.5 becomes 127.5 + 0.5 = 128.
  if (!(x > 0)) return 0;
  if (x >= 255.0f) return 255;
  return (uint8_t)(int)x;
}

// Writes three bytes per pixel in blue, green, red order, from source samples of one byte per
// component.
void pdf_colorspace::TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int,
                                        int) const {
  switch (m_Family) {
    case PDFCS_DEVICERGB:
      for (int i = 0; i < pixels; i++) {
        // The three bytes are read before the first write, so the swap also works when dest and
        // src are the same buffer.
        uint8_t r = src[i * 3], g = src[i * 3 + 1], b = src[i * 3 + 2];
        dest[i * 3] = b;
        dest[i * 3 + 1] = g;
        dest[i * 3 + 2] = r;
      }
      return;
    case PDFCS_DEVICEGRAY:
      for (int i = 0; i < pixels; i++) dest[i * 3] = dest[i * 3 + 1] = dest[i * 3 + 2] = src[i];
      return;
    case PDFCS_DEVICECMYK:
      if (!m_dwStdConversion) {
        vx_cmyk_row_to_bgr(dest, 3, src, pixels);
        return;
      }
      for (int i = 0; i < pixels; i++) {
        const uint8_t* p = src + i * 4;
        // The sum is formed as int and cannot wrap: yellow 100 with black 50 gives blue 105, and
        // 200 with 100 is held at 0.
        dest[i * 3] = (uint8_t)std::max(0, 255 - (p[2] + p[3]));
        dest[i * 3 + 1] = (uint8_t)std::max(0, 255 - (p[1] + p[3]));
        dest[i * 3 + 2] = (uint8_t)std::max(0, 255 - (p[0] + p[3]));
      }
      return;
    default:
      break;
  }
  // Generic path: each pixel through GetRGB; a pixel without colour is black.
  int n = m_nComponents;
  float local[PDF_CS_LOCAL_COMPS];
  float* comps = n > PDF_CS_LOCAL_COMPS ? (float*)VX_AllocMemory(sizeof(float) * (size_t)n) : local;
  if (!comps) return;
  // An Indexed sample is the table index itself and must stay unscaled; other samples map from
  // 0..255 to 0..1.
  float scale = m_Family == PDFCS_INDEXED ? 1.0f : 1.0f / 255.0f;
  for (int i = 0; i < pixels; i++) {
    for (int j = 0; j < n; j++) comps[j] = src[(size_t)i * n + j] * scale;
    float r = 0, g = 0, b = 0;
    // GetRGB may have written to its outputs before returning FALSE, so they are reset to get
    // black.
    if (!GetRGB(comps, r, g, b)) r = g = b = 0;
    dest[i * 3] = ToByte(b);
    dest[i * 3 + 1] = ToByte(g);
    dest[i * 3 + 2] = ToByte(r);
  }
  if (comps != local) VX_FreeMemory(comps);
}

// ----------------------------------------------------------------- colours

pdf_color::~pdf_color() { ReleaseBuffer(); }

// Clearing the pointer lets the other methods read a null buffer as "no value" and prevents a
// second free. The colour space is not released here or in the destructor: a pdf_color does not
// own it.
void pdf_color::ReleaseBuffer() {
  VX_FreeMemory(m_pBuffer);
  m_pBuffer = nullptr;
}

void pdf_color::SetColorSpace(pdf_colorspace* cs) {
  // Choosing the current space again keeps the present value instead of going back to the default
  // colour.
  if (cs && cs == m_pCS && m_pBuffer) return;
  if (cs && cs == m_pCS) {
    m_pBuffer = cs->CreateBuf();
    return;
  }
  ReleaseBuffer();
  m_pCS = cs;
  if (!cs) return;
  m_pBuffer = cs->CreateBuf();
  // For a Pattern space GetDefaultColor does nothing, so the zeroed buffer stands: no pattern and
  // no underlying components.
  if (m_pBuffer) cs->GetDefaultColor(m_pBuffer);
}

// comps must hold as many floats as the space has components. Pattern spaces are refused because
// their buffer has another layout; they use the overload below.
void pdf_color::SetValue(const float* comps) {
  if (!m_pCS || !m_pBuffer || !comps || m_pCS->GetFamily() == PDFCS_PATTERN) return;
  memcpy(m_pBuffer, comps, sizeof(float) * (size_t)m_pCS->CountComponents());
}

void pdf_color::SetValue(pdf_pattern* pattern, const float* comps, int count) {
  // Checked before anything changes, because the count is later used to copy into the fixed
  // component array of the value.
  if (count > PDF_PATTERN_MAX_COMPS || count < 0) return;
  // A Pattern space already set is kept along with its base space, which GetPatternCS reports and
  // uncoloured patterns need. Otherwise the stock Pattern space replaces the current one.
  if (!m_pCS || m_pCS->GetFamily() != PDFCS_PATTERN) {
    ReleaseBuffer();
    m_pCS = pdf_colorspace::GetStockCS(PDFCS_PATTERN);
    if (!m_pCS) return;
  }
  if (!m_pBuffer) m_pBuffer = m_pCS->CreateBuf();
  if (!m_pBuffer) return;
  pdf_pattern_color* value = reinterpret_cast<pdf_pattern_color*>(m_pBuffer);
  value->m_pPattern = pattern;
  // Without comps the count is stored as 0, whatever was passed, and GetPatternColor then returns
  // null.
  value->m_nComps = comps ? count : 0;
  if (comps && count) memcpy(value->m_Comps, comps, sizeof(float) * (size_t)count);
}

VX_BOOL pdf_color::GetRGB(int& r, int& g, int& b) const {
  if (!m_pCS || !m_pBuffer) return FALSE;
  float fr = 0, fg = 0, fb = 0;
  if (!m_pCS->GetRGB(m_pBuffer, fr, fg, fb)) return FALSE;
  r = PDF_RoundHalfAway(fr * 255);
  g = PDF_RoundHalfAway(fg * 255);
  b = PDF_RoundHalfAway(fb * 255);
  return TRUE;
}

void pdf_color::Copy(const pdf_color* src) {
  // Without this test ReleaseBuffer would free the very buffer that is to be copied.
  if (src == this) return;
  ReleaseBuffer();
  m_pCS = src->m_pCS;
  if (!m_pCS || !src->m_pBuffer) return;
  m_pBuffer = m_pCS->CreateBuf();
  if (m_pBuffer) memcpy(m_pBuffer, src->m_pBuffer, (size_t)m_pCS->GetBufSize());
}

pdf_pattern* pdf_color::GetPattern() const {
  if (!m_pCS || !m_pBuffer || m_pCS->GetFamily() != PDFCS_PATTERN) return nullptr;
  return reinterpret_cast<const pdf_pattern_color*>(m_pBuffer)->m_pPattern;
}

pdf_colorspace* pdf_color::GetPatternCS() const {
  if (!m_pCS || m_pCS->GetFamily() != PDFCS_PATTERN) return nullptr;
  return m_pCS->GetBaseCS();
}

const float* pdf_color::GetPatternColor() const {
  if (!m_pCS || !m_pBuffer || m_pCS->GetFamily() != PDFCS_PATTERN) return nullptr;
  const pdf_pattern_color* value = reinterpret_cast<const pdf_pattern_color*>(m_pBuffer);
  return value->m_nComps ? value->m_Comps : nullptr;
}

// Compares the stored bytes, not the resulting colour: the same red in two different space objects
// is unequal. A colour without space or buffer equals nothing, not even itself.
VX_BOOL pdf_color::IsEqual(const pdf_color& other) const {
  if (!m_pCS || m_pCS != other.m_pCS || !m_pBuffer || !other.m_pBuffer) return FALSE;
  return memcmp(m_pBuffer, other.m_pBuffer, (size_t)m_pCS->GetBufSize()) == 0;
}

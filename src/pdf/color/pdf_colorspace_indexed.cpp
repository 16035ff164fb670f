// Indexed, Separation, DeviceN and Pattern spaces: colours through a lookup
// table, a tint transform or a pattern.
#include <string.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_function.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_colorspace_internal.h"

// ----------------------------------------------------------------- Indexed

pdf_colorspace_indexed::pdf_colorspace_indexed(pdf_document* doc)
    : pdf_colorspace(doc, PDFCS_INDEXED, 1),
      m_pBaseCS(nullptr),
      m_nBaseComponents(0),
      m_MaxIndex(0),
      m_pCompMinMax(nullptr) {}

// The base space is not released here: it was obtained through the document's LoadColorSpace,
// unlike the alternates of Separation and DeviceN, which come from Load.
pdf_colorspace_indexed::~pdf_colorspace_indexed() { VX_FreeMemory(m_pCompMinMax); }

// The array holds the family name, base space, highest index and lookup table, hence at least four
// entries. A base that is this same array would refer to itself and is refused.
int pdf_colorspace_indexed::v_Load(pdf_document* doc, pdf_array* array) {
  if (array->GetCount() < 4) return 0;
  pdf_object* base = array->GetElementValue(1);
  if (base == array || !doc) return 0;
  m_pBaseCS = doc->LoadColorSpace(base, nullptr);
  // A Pattern base has no colour of its own for an index.
  if (!m_pBaseCS || m_pBaseCS->GetFamily() == PDFCS_PATTERN) return 0;
  m_nBaseComponents = m_pBaseCS->CountComponents();
  if (m_nBaseComponents <= 0) return 0;
  m_pCompMinMax = (float*)VX_AllocMemory(sizeof(float) * 2 * (size_t)m_nBaseComponents);
  if (!m_pCompMinMax) return 0;
  for (int i = 0; i < m_nBaseComponents; i++) {
    float value, min, max;
    m_pBaseCS->GetDefaultValue(i, value, min, max);
    m_pCompMinMax[i * 2] = min;
    // Stores the minimum and the width of the range, not the maximum, so GetRGB needs just one
    // multiplication and one addition per component.
    m_pCompMinMax[i * 2 + 1] = max - min;
  }
  m_MaxIndex = array->GetInteger(2);
  pdf_object* table = array->GetElementValue(3);
  if (!table) return 0;
  // The table may be a stream or a string. With another type it stays empty, and the length test
  // in GetRGB then rejects the indexes.
  if (table->GetType() == PDFOBJ_STREAM) {
    pdf_stream_acc acc;
    acc.LoadAllData(static_cast<pdf_stream*>(table), FALSE, 0, FALSE);
    m_Table = vx_string((const char*)acc.GetData(), (int)acc.GetSize());
  } else if (table->GetType() == PDFOBJ_STRING) {
    m_Table = table->GetString();
  }
  return 1;
}

VX_BOOL pdf_colorspace_indexed::GetRGB(const float* buf, float& r, float& g, float& b) const {
  int index = PDF_RoundHalfAway(buf[0]);
  // Returns before touching r, g and b, so callers must not use them after FALSE.
  if (index < 0 || index > m_MaxIndex) return FALSE;
  int n = m_nBaseComponents;
  // The highest index comes from the document and may promise more than the table holds. Index 2
  // over a base of 3 components needs 9 bytes; a table of 8 is refused.
  if ((long long)(index + 1) * n > (long long)m_Table.GetLength()) {
    r = g = b = 0;
    return FALSE;
  }
  float local[PDF_CS_LOCAL_COMPS] = {};
  float* comps = n > PDF_CS_LOCAL_COMPS ? (float*)VX_AllocMemory(sizeof(float) * (size_t)n) : local;
  if (!comps) return FALSE;
  const uint8_t* bytes = (const uint8_t*)m_Table.c_str() + (size_t)index * n;
  // Spreads a byte over the range of its base component. For a Lab component of -100..100, byte 51
  // gives -100 + 200 * 51 / 255 = -60.
  for (int j = 0; j < n; j++)
    comps[j] = m_pCompMinMax[j * 2] + m_pCompMinMax[j * 2 + 1] * bytes[j] / 255.0f;
  VX_BOOL ok = m_pBaseCS->GetRGB(comps, r, g, b);
  if (comps != local) VX_FreeMemory(comps);
  return ok ? TRUE : FALSE;
}

void pdf_colorspace_indexed::EnableStdConversion(int enable) {
  pdf_colorspace::EnableStdConversion(enable);
  if (m_pBaseCS) m_pBaseCS->EnableStdConversion(enable);
}

void pdf_colorspace_indexed::TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels,
                                                int image_width, int image_height) const {
  // The generic path fits because it passes Indexed samples on unscaled and paints a pixel black
  // if GetRGB rejects its index.
  pdf_colorspace::TranslateImageLine(dest, src, pixels, image_width, image_height);
}

// ----------------------------------------------------------------- tint transforms

// Runs a tint transform and converts its outputs through the alternate.
static VX_BOOL TintToRGB(const pdf_function* func, const pdf_colorspace* alt, const float* comps,
                         int ncomps, float& r, float& g, float& b) {
  // A transform for another number of inputs is refused up front, as inputs is sized and filled by
  // ncomps.
  if (func->CountInputs() != ncomps) return FALSE;
  // The transform clamps its inputs in place; the colour stays as given.
  float in_local[PDF_CS_LOCAL_COMPS];
  float* inputs = ncomps > PDF_CS_LOCAL_COMPS
                      ? (float*)VX_AllocMemory(sizeof(float) * (size_t)ncomps)
                      : in_local;
  // The alternate reads as many values as it has components.
  int nout = func->CountOutputs();
  int need = alt ? alt->CountComponents() : 0;
  // The buffer has to satisfy both sides: the function writes nout values and the alternate reads
  // need values.
  int size = nout > need ? nout : need;
  float out_local[PDF_CS_LOCAL_COMPS];
  float* outputs =
      size > PDF_CS_LOCAL_COMPS ? (float*)VX_AllocMemory(sizeof(float) * (size_t)size) : out_local;
  VX_BOOL ok = FALSE;
  if (inputs && outputs) {
    memcpy(inputs, comps, sizeof(float) * (size_t)ncomps);
    // Values that the function does not supply read as 0. A transform with 3 outputs before a CMYK
    // alternate thus leaves black at 0.
    memset(outputs, 0, sizeof(float) * (size_t)(size > 0 ? size : 0));
    int count = 0;
    if (func->Call(inputs, ncomps, outputs, count) && count) {
      if (alt) {
        ok = alt->GetRGB(outputs, r, g, b);
      } else {
        r = g = b = 0;
      }
    }
  }
  // Reached on failure too, so a buffer that was allocated is freed even if the other one was not.
  if (inputs != in_local) VX_FreeMemory(inputs);
  if (outputs != out_local) VX_FreeMemory(outputs);
  return ok;
}

// The alternate space of a Separation or DeviceN array.
static pdf_colorspace* LoadAlternate(pdf_document* doc, pdf_array* array, int& failed) {
  pdf_object* alt = array->GetElementValue(2);
  failed = alt == array;
  if (failed) return nullptr;
  pdf_colorspace* cs = pdf_colorspace::Load(doc, alt);
  // A Pattern alternate cannot take tint outputs as a value.
  if (cs && cs->GetFamily() == PDFCS_PATTERN) {
    cs->ReleaseCS();
    cs = nullptr;
  }
  return cs;
}

// ----------------------------------------------------------------- Separation

pdf_colorspace_separation::pdf_colorspace_separation(pdf_document* doc)
    : pdf_colorspace(doc, PDFCS_SEPARATION, 1), m_pAltCS(nullptr), m_pFunc(nullptr), m_Type(0) {}

pdf_colorspace_separation::~pdf_colorspace_separation() {
  if (m_pAltCS) m_pAltCS->ReleaseCS();
  delete m_pFunc;
}

// The default tint is 1, the full amount of the colorant, not 0 as in the base class.
void pdf_colorspace_separation::GetDefaultValue(int, float& value, float& min, float& max) const {
  value = 1;
  min = 0;
  max = 1;
}

int pdf_colorspace_separation::v_Load(pdf_document* doc, pdf_array* array) {
  vx_string name = array->GetString(1);
  // The colorant None leaves no marks, so neither alternate nor transform is loaded, and type 0
  // makes GetRGB return FALSE.
  if (name == "None") {
    m_Type = 0;
    return 1;
  }
  m_Type = 2;
  int failed = 0;
  m_pAltCS = LoadAlternate(doc, array, failed);
  if (failed) return 0;
  pdf_object* func = array->GetElementValue(3);
  // A name in place of a function leaves m_pFunc null, and GetRGB then feeds the tint straight to
  // the alternate.
  if (func && func->GetType() != PDFOBJ_NAME) m_pFunc = pdf_function::Load(func);
  return 1;
}

VX_BOOL pdf_colorspace_separation::GetRGB(const float* buf, float& r, float& g, float& b) const {
  if (m_Type == 0) return FALSE;
  if (m_pFunc) return TintToRGB(m_pFunc, m_pAltCS, buf, 1, r, g, b);
  if (!m_pAltCS) return FALSE;
  int n = m_pAltCS->CountComponents();
  float local[PDF_CS_LOCAL_COMPS] = {};
  float* comps = n > PDF_CS_LOCAL_COMPS ? (float*)VX_AllocMemory(sizeof(float) * (size_t)n) : local;
  if (!comps) return FALSE;
  // Without a transform the tint is used for each component of the alternate: 0.4 over DeviceCMYK
  // becomes 0.4 of all four inks.
  for (int i = 0; i < n; i++) comps[i] = buf[0];
  VX_BOOL ok = m_pAltCS->GetRGB(comps, r, g, b);
  if (comps != local) VX_FreeMemory(comps);
  return ok ? TRUE : FALSE;
}

void pdf_colorspace_separation::EnableStdConversion(int enable) {
  pdf_colorspace::EnableStdConversion(enable);
  if (m_pAltCS) m_pAltCS->EnableStdConversion(enable);
}

// ----------------------------------------------------------------- DeviceN

pdf_colorspace_devicen::pdf_colorspace_devicen(pdf_document* doc)
    : pdf_colorspace(doc, PDFCS_DEVICEN, 0), m_pAltCS(nullptr), m_pFunc(nullptr) {}

pdf_colorspace_devicen::~pdf_colorspace_devicen() {
  delete m_pFunc;
  if (m_pAltCS) m_pAltCS->ReleaseCS();
}

void pdf_colorspace_devicen::GetDefaultValue(int, float& value, float& min, float& max) const {
  value = 1;
  min = 0;
  max = 1;
}

int pdf_colorspace_devicen::v_Load(pdf_document* doc, pdf_array* array) {
  // Without a names array there is no component count.
  pdf_array* names = array->GetArray(1);
  if (!names || names->GetCount() == 0) return 0;
  // One component per colorant name. This count must equal the number of inputs of the transform,
  // or TintToRGB returns FALSE for the colour.
  m_nComponents = names->GetCount();
  int failed = 0;
  m_pAltCS = LoadAlternate(doc, array, failed);
  // Stricter than Separation: both the alternate and the transform are required, because several
  // tints cannot simply be spread over the alternate. On failure, Load deletes the space and the
  // destructor releases the alternate.
  if (failed || !m_pAltCS) return 0;
  m_pFunc = pdf_function::Load(array->GetElementValue(3));
  return m_pFunc != nullptr;
}

VX_BOOL pdf_colorspace_devicen::GetRGB(const float* buf, float& r, float& g, float& b) const {
  if (!m_pFunc) return FALSE;
  return TintToRGB(m_pFunc, m_pAltCS, buf, m_nComponents, r, g, b);
}

void pdf_colorspace_devicen::EnableStdConversion(int enable) {
  pdf_colorspace::EnableStdConversion(enable);
  if (m_pAltCS) m_pAltCS->EnableStdConversion(enable);
}

// ----------------------------------------------------------------- Pattern

pdf_colorspace_pattern::pdf_colorspace_pattern(pdf_document* doc)
    : pdf_colorspace(doc, PDFCS_PATTERN, 1), m_pBaseCS(nullptr) {}

// A base is optional and is needed for uncoloured patterns, whose colour is given beside the
// pattern. A base that is unsuitable is dropped and the space still loads.
int pdf_colorspace_pattern::v_Load(pdf_document* doc, pdf_array* array) {
  pdf_object* base = array->GetElementValue(1);
  if (base == array) return 0;
  if (doc) m_pBaseCS = doc->LoadColorSpace(base, nullptr);
  // A pattern colour carries at most so many underlying values.
  if (m_pBaseCS && (m_pBaseCS->GetFamily() == PDFCS_PATTERN ||
                    m_pBaseCS->CountComponents() > PDF_PATTERN_MAX_COMPS))
    m_pBaseCS = nullptr;
  // The pattern itself counts as one component, so an RGB base gives 4. The value buffer does not
  // depend on this number.
  m_nComponents = m_pBaseCS ? m_pBaseCS->CountComponents() + 1 : 1;
  return 1;
}

// buf has to point to a pdf_pattern_color, as made by CreateBuf for this family. The result is the
// underlying colour converted by the base, not anything taken from the pattern.
VX_BOOL pdf_colorspace_pattern::GetRGB(const float* buf, float& r, float& g, float& b) const {
  if (m_pBaseCS) {
    const pdf_pattern_color* value = reinterpret_cast<const pdf_pattern_color*>(buf);
    // Missing underlying values read as 0.
    float comps[PDF_PATTERN_MAX_COMPS] = {0};
    int n = m_pBaseCS->CountComponents();
    // Copies no more than both sides have: 2 stored values over an RGB base fill the first two,
    // and blue stays 0.
    int have = value->m_nComps < n ? value->m_nComps : n;
    if (have > 0) memcpy(comps, value->m_Comps, sizeof(float) * (size_t)have);
    return m_pBaseCS->GetRGB(comps, r, g, b);
  }
  // Without a base there is no colour to report. The outputs get a light grey, and FALSE says that
  // it is not a real value.
  r = g = b = 0.75f;
  return FALSE;
}

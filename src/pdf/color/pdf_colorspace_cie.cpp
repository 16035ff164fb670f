// CalGray, CalRGB, Lab and ICC-based spaces, and cached ICC profiles.
#include <math.h>
#include <string.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_colorspace_internal.h"
#include "vx/vx_codec.h"
#include "vx/vx_icc.h"
#include "vx/vx_util.h"

// A missing dictionary or array yields three zeros. For a white point, zeros make the Lab
// conversion fall back to its built-in white.
static void ReadTriple(pdf_dictionary* dict, const char* key, float* out) {
  pdf_array* array = dict ? dict->GetArray(key) : nullptr;
  for (int i = 0; i < 3; i++) out[i] = array ? array->GetNumber(i) : 0.0f;
}

static uint8_t ToByte(float v) {
  float x = v * 255.0f + 0.5f;
  if (!(x > 0)) return 0;
  if (x >= 255.0f) return 255;
  return (uint8_t)(int)x;
}

static void SwapRGB(uint8_t* dest, const uint8_t* src, int pixels) {
  for (int i = 0; i < pixels; i++) {
    uint8_t r = src[i * 3], g = src[i * 3 + 1], b = src[i * 3 + 2];
    dest[i * 3] = b;
    dest[i * 3 + 1] = g;
    dest[i * 3 + 2] = r;
  }
}

// ----------------------------------------------------------------- CalGray

pdf_colorspace_calgray::pdf_colorspace_calgray(pdf_document* doc)
    : pdf_colorspace(doc, PDFCS_CALGRAY, 1), m_Gamma(1) {
  memset(m_WhitePoint, 0, sizeof(m_WhitePoint));
  memset(m_BlackPoint, 0, sizeof(m_BlackPoint));
}

// A missing dictionary is no error. A gamma of 0 stands for "not given" and becomes 1.
int pdf_colorspace_calgray::v_Load(pdf_document*, pdf_array* array) {
  pdf_dictionary* dict = array->GetDict(1);
  ReadTriple(dict, "WhitePoint", m_WhitePoint);
  ReadTriple(dict, "BlackPoint", m_BlackPoint);
  m_Gamma = dict ? dict->GetNumber("Gamma") : 0.0f;
  if (m_Gamma == 0) m_Gamma = 1;
  return 1;
}

// The component serves directly as the grey level, which agrees with TranslateImageLine, where the
// byte is copied to the three channels.
VX_BOOL pdf_colorspace_calgray::GetRGB(const float* buf, float& r, float& g, float& b) const {
  r = g = b = buf[0];
  return TRUE;
}

VX_BOOL pdf_colorspace_calgray::SetRGB(float* buf, float r, float g, float b) const {
  if (r != g || r != b) return FALSE;
  buf[0] = r;
  return TRUE;
}

void pdf_colorspace_calgray::TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int,
                                                int) const {
  for (int i = 0; i < pixels; i++) dest[i * 3] = dest[i * 3 + 1] = dest[i * 3 + 2] = src[i];
}

// ----------------------------------------------------------------- CalRGB

pdf_colorspace_calrgb::pdf_colorspace_calrgb(pdf_document* doc)
    : pdf_colorspace(doc, PDFCS_CALRGB, 3), m_bGamma(false), m_bMatrix(false) {
  memset(m_WhitePoint, 0, sizeof(m_WhitePoint));
  memset(m_BlackPoint, 0, sizeof(m_BlackPoint));
  memset(m_Gamma, 0, sizeof(m_Gamma));
  memset(m_Matrix, 0, sizeof(m_Matrix));
}

// Gamma and Matrix are optional. The two flags record which of them were present, so that GetRGB
// skips an absent step instead of computing with the zeros set by the constructor.
int pdf_colorspace_calrgb::v_Load(pdf_document*, pdf_array* array) {
  pdf_dictionary* dict = array->GetDict(1);
  ReadTriple(dict, "WhitePoint", m_WhitePoint);
  ReadTriple(dict, "BlackPoint", m_BlackPoint);
  pdf_array* gamma = dict ? dict->GetArray("Gamma") : nullptr;
  if (gamma) {
    m_bGamma = true;
    for (int i = 0; i < 3; i++) m_Gamma[i] = gamma->GetNumber(i);
  }
  pdf_array* matrix = dict ? dict->GetArray("Matrix") : nullptr;
  if (matrix) {
    m_bMatrix = true;
    for (int i = 0; i < 9; i++) m_Matrix[i] = matrix->GetNumber(i);
  }
  return 1;
}

VX_BOOL pdf_colorspace_calrgb::GetRGB(const float* buf, float& r, float& g, float& b) const {
  float abc[3] = {buf[0], buf[1], buf[2]};
  // The gamma step has to come before the matrix, which expects linear components.
  if (m_bGamma)
    for (int i = 0; i < 3; i++) abc[i] = powf(abc[i], m_Gamma[i]);
  float x = abc[0], y = abc[1], z = abc[2];
  if (m_bMatrix) {
    const float* m = m_Matrix;
    // The matrix is stored by columns: m[0] to m[2] are the X, Y and Z of the first component. The
    // value (1, 0, 0) without gamma therefore gives exactly these three numbers.
    x = m[0] * abc[0] + m[3] * abc[1] + m[6] * abc[2];
    y = m[1] * abc[0] + m[4] * abc[1] + m[7] * abc[2];
    z = m[2] * abc[0] + m[5] * abc[1] + m[8] * abc[2];
  }
  vx_xyz_to_srgb(x, y, z, r, g, b);
  return TRUE;
}

VX_BOOL pdf_colorspace_calrgb::SetRGB(float* buf, float r, float g, float b) const {
  buf[0] = r;
  buf[1] = g;
  buf[2] = b;
  return TRUE;
}

// Samples are taken as RGB bytes and only change order; gamma and matrix take effect in GetRGB.
void pdf_colorspace_calrgb::TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int,
                                               int) const {
  SwapRGB(dest, src, pixels);
}

// ----------------------------------------------------------------- Lab

pdf_colorspace_lab::pdf_colorspace_lab(pdf_document* doc) : pdf_colorspace(doc, PDFCS_LAB, 3) {
  memset(m_WhitePoint, 0, sizeof(m_WhitePoint));
  memset(m_BlackPoint, 0, sizeof(m_BlackPoint));
  m_Ranges[0] = m_Ranges[2] = -100;
  m_Ranges[1] = m_Ranges[3] = 100;
}

int pdf_colorspace_lab::v_Load(pdf_document*, pdf_array* array) {
  pdf_dictionary* dict = array->GetDict(1);
  ReadTriple(dict, "WhitePoint", m_WhitePoint);
  ReadTriple(dict, "BlackPoint", m_BlackPoint);
  pdf_array* range = dict ? dict->GetArray("Range") : nullptr;
  static const float kDefault[4] = {-100, 100, -100, 100};
  // The four numbers are the minimum and maximum of a, then those of b.
  for (int i = 0; i < 4; i++) m_Ranges[i] = range ? range->GetNumber(i) : kDefault[i];
  return 1;
}

// An Indexed space over Lab uses these limits to spread its table bytes, so they have to be in Lab
// units and not in 0..1.
void pdf_colorspace_lab::GetDefaultValue(int comp, float& value, float& min, float& max) const {
  if (comp == 0) {
    min = 0;
    max = 100;
  } else {
    int pair = comp == 1 ? 0 : 2;
    min = m_Ranges[pair];
    max = m_Ranges[pair + 1];
  }
  value = 0;
  // Zero is not always within the range: limits of 10 and 50 give a default of 10.
  if (value < min)
    value = min;
  else if (value > max)
    value = max;
}

// Inverse of the CIE Lab curve: a cube above 6/29 and a straight line below. Both give about
// 0.008856 at the joint, so there is no step between dark tones.
static double LabInverse(double t) {
  const double d = 6.0 / 29.0;
  return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

static float SrgbEncode(double v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 1) return 1;
  // The sRGB transfer curve, linear near black. Clipping above has already dealt with colours
  // outside the sRGB gamut, so pow never sees a negative number.
  return (float)(v <= 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1 / 2.4) - 0.055);
}

// CIE Lab relative to the space's white point, adapted to D65 (Bradford)
// and encoded as sRGB: what colour-managed viewers show. A fixed white and
// a coarse curve drift several levels off in the mid-tones.
VX_BOOL pdf_colorspace_lab::GetRGB(const float* buf, float& r, float& g, float& b) const {
  double white[3] = {m_WhitePoint[0], m_WhitePoint[1], m_WhitePoint[2]};
  // A white point with a zero, negative or NaN entry is replaced as a whole. The adaptation below
  // divides by cone values computed from it.
  if (!(white[0] > 0 && white[1] > 0 && white[2] > 0)) {
    white[0] = 0.9642;  // D50, the white of profile connection
    white[1] = 1.0;
    white[2] = 0.8249;
  }
  // Lightness 100 with a = b = 0 gives fy = 1, so xyz equals the white point and the result is
  // white. Lightness 0 gives fy = 4/29, for which LabInverse returns 0.
  double fy = (buf[0] + 16.0) / 116.0;
  double xyz[3] = {white[0] * LabInverse(fy + buf[1] / 500.0), white[1] * LabInverse(fy),
                   white[2] * LabInverse(fy - buf[2] / 200.0)};
  static const double kBradford[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135,
                                      0.0367, 0.0389, -0.0685, 1.0296};
  static const double kBradfordInv[9] = {0.9869929, -0.1470543, 0.1599627, 0.4323053, 0.5183603,
                                         0.0492912, -0.0085287, 0.0400428, 0.9684867};
  static const double kD65[3] = {0.95047, 1.0, 1.08883};
  double src_cone[3], dst_cone[3], cone[3];
  for (int i = 0; i < 3; i++) {
    const double* m = kBradford + i * 3;
    src_cone[i] = m[0] * white[0] + m[1] * white[1] + m[2] * white[2];
    dst_cone[i] = m[0] * kD65[0] + m[1] * kD65[1] + m[2] * kD65[2];
    // Adaptation scales each cone response by the ratio of the target white to the source white.
    // The source white itself thus lands on D65 in whatever space it was given.
    cone[i] = (m[0] * xyz[0] + m[1] * xyz[1] + m[2] * xyz[2]) * dst_cone[i] / src_cone[i];
  }
  double d65[3];
  for (int i = 0; i < 3; i++) {
    const double* m = kBradfordInv + i * 3;
    d65[i] = m[0] * cone[0] + m[1] * cone[1] + m[2] * cone[2];
  }
  // These rows turn D65-based XYZ into linear sRGB. They are valid only after the adaptation, and
  // out-of-gamut results are cut to 0 or 1 in SrgbEncode.
  r = SrgbEncode(3.2404542 * d65[0] - 1.5371385 * d65[1] - 0.4985314 * d65[2]);
  g = SrgbEncode(-0.9692660 * d65[0] + 1.8760108 * d65[1] + 0.0415560 * d65[2]);
  b = SrgbEncode(0.0556434 * d65[0] - 0.2040259 * d65[1] + 1.0572252 * d65[2]);
  return TRUE;
}

void pdf_colorspace_lab::TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int,
                                            int) const {
  for (int i = 0; i < pixels; i++) {
    // Lightness bytes are scaled to 0..100, while a and b are stored with an offset of 128. The
    // bytes 255, 128, 128 become (100, 0, 0), which is white.
    float lab[3] = {src[i * 3] * 100.0f / 255.0f, src[i * 3 + 1] - 128.0f, src[i * 3 + 2] - 128.0f};
    float r, g, b;
    GetRGB(lab, r, g, b);
    dest[i * 3] = ToByte(b);
    dest[i * 3 + 1] = ToByte(g);
    dest[i * 3 + 2] = ToByte(r);
  }
}

// ----------------------------------------------------------------- ICC profiles

pdf_icc_profile::pdf_icc_profile(const uint8_t* data, uint32_t size, int components)
    : m_bsRGB(0), m_pTransform(nullptr) {
  // The size test comes first and guarantees that offset 400 lies inside the data. A match sets
  // the flag and makes no transform, so users must check m_bsRGB themselves rather than take a
  // null transform for a useless profile.
  if (size == 3144 && data && !memcmp(data + 400, "sRGB IEC61966-2.1", 17)) {
    m_bsRGB = 1;
    return;
  }
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  vx_icc_module* icc = mgr ? mgr->GetIccModule() : nullptr;
  // A null transform with m_bsRGB at 0 marks a profile that cannot be applied; the ICCBased space
  // then works through its alternate.
  if (icc && data && size) m_pTransform = icc->CreateTransform_sRGB(data, size, components, 0, 0);
}

pdf_icc_profile::~pdf_icc_profile() {
  if (!m_pTransform) return;
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  // The transform goes back to the module that made it.
  if (mgr && mgr->GetIccModule()) mgr->GetIccModule()->DestroyTransform(m_pTransform);
}

// ----------------------------------------------------------------- ICCBased

pdf_colorspace_iccbased::pdf_colorspace_iccbased(pdf_document* doc)
    : pdf_colorspace(doc, PDFCS_ICCBASED, 0),
      m_pRanges(nullptr),
      m_pProfile(nullptr),
      m_pAlterCS(nullptr),
      m_pCache(nullptr),
      m_bOwn(0) {}

// An alternate is released only if this space loaded it itself. The profile came from the document
// and is left alone.
pdf_colorspace_iccbased::~pdf_colorspace_iccbased() {
  VX_FreeMemory(m_pRanges);
  VX_FreeMemory(m_pCache);
  if (m_pAlterCS && m_bOwn) m_pAlterCS->ReleaseCS();
}

// Order matters: the component count sizes the ranges and selects the profile, and the profile
// decides whether an alternate is needed. A missing stream, a bad count or no profile object fails
// the load; a missing alternate does not.
int pdf_colorspace_iccbased::v_Load(pdf_document* doc, pdf_array* array) {
  pdf_stream* stream = array->GetStream(1);
  if (!stream) return 0;
  pdf_dictionary* dict = stream->GetDict();
  int n = dict ? dict->GetInteger("N") : 0;
  // No components give no colour value at all.
  if (n < 1 || n > 65536) return 0;
  m_nComponents = n;
  m_pRanges = (float*)VX_AllocMemory(sizeof(float) * 2 * (size_t)n);
  if (!m_pRanges) return 0;
  pdf_array* ranges = dict->GetArray("Range");
  // Without a Range array, i & 1 yields 0, 1, 0, 1 and so on, which is the pair 0..1 for each
  // component.
  for (int i = 0; i < 2 * n; i++) m_pRanges[i] = ranges ? ranges->GetNumber(i) : (float)(i & 1);
  m_pProfile = doc ? doc->LoadIccProfile(stream, n) : nullptr;
  if (!m_pProfile) return 0;
  // A working transform makes the alternate unnecessary. The recognised sRGB profile has no
  // transform and therefore goes on to get one, which serves when the component count does not fit
  // the sRGB shortcut.
  if (m_pProfile->m_pTransform) return 1;
  pdf_object* alternate = dict->GetElementValue("Alternate");
  if (alternate) {
    // The alternate must not lead back to this array.
    if (alternate == array) return 0;
    m_pAlterCS = pdf_colorspace::Load(doc, alternate);
    m_bOwn = 1;
    // A space of another size would read past the value buffer.
    if (m_pAlterCS && m_pAlterCS->CountComponents() > n) {
      m_pAlterCS->ReleaseCS();
      m_pAlterCS = nullptr;
    }
  }
  if (!m_pAlterCS) {
    m_bOwn = 0;
    // The stock space is picked by count alone. Counts other than 3 and 4 get DeviceGray, so with
    // 2 components the first one sets the grey. m_bOwn is 0 because stock spaces are shared.
    m_pAlterCS = GetStockCS(n == 4   ? PDFCS_DEVICECMYK
                            : n == 3 ? PDFCS_DEVICERGB
                                     : PDFCS_DEVICEGRAY);
    if (m_pAlterCS && m_pAlterCS->CountComponents() > n) m_pAlterCS = nullptr;
  }
  return 1;
}

// Tries the sRGB shortcut, then the transform, then the alternate. If none of them is available
// the colour is black and still counts as valid.
VX_BOOL pdf_colorspace_iccbased::GetRGB(const float* buf, float& r, float& g, float& b) const {
  if (m_pProfile && m_pProfile->m_bsRGB && m_nComponents >= 3) {
    r = buf[0];
    g = buf[1];
    b = buf[2];
    return TRUE;
  }
  if (m_pProfile && m_pProfile->m_pTransform) {
    vx_codec_mgr* mgr = VX_GetCodecMgr();
    float rgb[4] = {0, 0, 0, 0};
    if (mgr && mgr->GetIccModule())
      mgr->GetIccModule()->Translate(m_pProfile->m_pTransform, buf, rgb);
    r = rgb[0];
    g = rgb[1];
    b = rgb[2];
    return TRUE;
  }
  if (m_pAlterCS) return m_pAlterCS->GetRGB(buf, r, g, b);
  r = g = b = 0;
  return TRUE;
}

// Four components are taken as inks and returned unchanged, so GetCMYK does not send them through
// the profile and back.
VX_BOOL pdf_colorspace_iccbased::v_GetCMYK(const float* buf, float& c, float& m, float& y,
                                           float& k) const {
  if (m_nComponents != 4) return FALSE;
  c = buf[0];
  m = buf[1];
  y = buf[2];
  k = buf[3];
  return TRUE;
}

void pdf_colorspace_iccbased::EnableStdConversion(int enable) {
  pdf_colorspace::EnableStdConversion(enable);
  // The alternate may be the one that converts CMYK, so it has to follow the setting.
  if (m_pAlterCS) m_pAlterCS->EnableStdConversion(enable);
}

void pdf_colorspace_iccbased::TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels,
                                                 int image_width, int image_height) const {
  if (m_pProfile && m_pProfile->m_bsRGB && m_nComponents == 3) {
    SwapRGB(dest, src, pixels);
    return;
  }
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  vx_icc_module* icc = mgr ? mgr->GetIccModule() : nullptr;
  if (m_pProfile && m_pProfile->m_pTransform && icc) {
    int n = m_nComponents;
    // This test must come before the node count: 52 to the power 4 is already over 7 million
    // nodes, and a power of 6 would not fit an int.
    if (n > 3) {
      icc->TranslateScanline(m_pProfile->m_pTransform, dest, src, pixels);
      return;
    }
    // Large images go through a lattice of 52 steps per component, made once.
    int nodes = 1;
    for (int i = 0; i < n; i++) nodes *= 52;
    long long area = (long long)image_width * image_height;
    // Building the lattice costs one conversion per node, so it has to be worth it. With 3
    // components there are 140608 nodes and the limit is 210912 pixels: a 400 x 400 image is
    // converted directly, a 500 x 500 one uses the lattice.
    if (area < (3LL * nodes) / 2) {
      icc->TranslateScanline(m_pProfile->m_pTransform, dest, src, pixels);
      return;
    }
    // The table lives as long as the space, so later lines and images find it ready. It depends on
    // the profile and component count alone, neither of which changes after loading.
    if (!m_pCache) {
      uint8_t* lattice = (uint8_t*)VX_AllocMemory((size_t)nodes * (size_t)n);
      m_pCache = (uint8_t*)VX_AllocMemory((size_t)nodes * 3);
      if (!lattice || !m_pCache) {
        VX_FreeMemory(lattice);
        VX_FreeMemory(m_pCache);
        // Resetting the pointer keeps a half-made table from being taken for a finished one; this
        // line is converted directly and a later call tries again.
        m_pCache = nullptr;
        icc->TranslateScanline(m_pProfile->m_pTransform, dest, src, pixels);
        return;
      }
      for (int i = 0; i < nodes; i++) {
        int rest = i;
        // Writes the node number in base 52 with the last component as the lowest digit, the same
        // order in which the lookup below builds its index. Digits 0..51 times 5 span 0..255.
        for (int j = n - 1; j >= 0; j--) {
          lattice[(size_t)i * n + j] = (uint8_t)((rest % 52) * 5);
          rest /= 52;
        }
      }
      icc->TranslateScanline(m_pProfile->m_pTransform, m_pCache, lattice, nodes);
      VX_FreeMemory(lattice);
    }
    for (int i = 0; i < pixels; i++) {
      int index = 0;
      // The pixel (10, 255, 3) has the steps 2, 51 and 0, giving index (2 * 52 + 51) * 52 + 0 =
      // 8060. That node was made from (10, 255, 0), so samples are rounded down to a multiple of
      // 5.
      for (int j = 0; j < n; j++) index = index * 52 + src[(size_t)i * n + j] / 5;
      dest[i * 3] = m_pCache[index * 3];
      dest[i * 3 + 1] = m_pCache[index * 3 + 1];
      dest[i * 3 + 2] = m_pCache[index * 3 + 2];
    }
    return;
  }
  // Without an alternate dest is left as it was.
  if (m_pAlterCS) m_pAlterCS->TranslateImageLine(dest, src, pixels, image_width, image_height);
}

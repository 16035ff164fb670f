// Colour spaces and colour values: every PDF colour-space family, its
// conversions of colour values and image rows to RGB and CMYK, and colours
// that carry a space with one value or a pattern.
#ifndef PDF_COLORSPACE_H
#define PDF_COLORSPACE_H

#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_document;
class pdf_array;
class pdf_object;
class pdf_pattern;

// Families.
#define PDFCS_DEVICEGRAY 1
#define PDFCS_DEVICERGB 2
#define PDFCS_DEVICECMYK 3
#define PDFCS_CALGRAY 4
#define PDFCS_CALRGB 5
#define PDFCS_LAB 6
#define PDFCS_ICCBASED 7
#define PDFCS_SEPARATION 8
#define PDFCS_DEVICEN 9
#define PDFCS_INDEXED 10
#define PDFCS_PATTERN 11

// Underlying components a pattern colour may carry.
#define PDF_PATTERN_MAX_COMPS 16

// The value of a colour in a Pattern space.
struct pdf_pattern_color {
  pdf_pattern* m_pPattern;
  int m_nComps;
  float m_Comps[PDF_PATTERN_MAX_COMPS];
};

// The base class is the device families (and the stock Pattern space
// without underlying space); the other families derive from it.
class pdf_colorspace : public vx_object {
 public:
  pdf_colorspace(pdf_document* doc, int family, int components);
  virtual ~pdf_colorspace() {}

  pdf_colorspace(const pdf_colorspace&) = delete;
  pdf_colorspace& operator=(const pdf_colorspace&) = delete;

  // The space of a name or array; null when it does not load. The caller
  // releases the result with ReleaseCS().
  static pdf_colorspace* Load(pdf_document* doc, pdf_object* obj);
  // The page module's stock space of a family (1, 2, 3 or 11), or null.
  static pdf_colorspace* GetStockCS(int family);
  // Frees a space that is not one of the stock spaces; null is ignored.
  void ReleaseCS();

  int GetFamily() const { return m_Family; }
  int CountComponents() const { return m_nComponents; }
  // The PDF object the space was loaded from; null for the stock spaces.
  pdf_object* GetArray() const { return m_pArray; }
  // Bytes of a colour value: the components as floats, or a pattern colour.
  int GetBufSize() const;
  // A zero-filled value buffer; free with VX_FreeMemory.
  float* CreateBuf() const;
  // 1 when image rows in this space are plain sRGB.
  int sRGB() const;
  int GetMaxIndex() const;

  // The initial value and range of one component.
  virtual void GetDefaultValue(int comp, float& value, float& min, float& max) const;
  // The RGB of a colour value. Returns 0 when the space has no colour for it.
  virtual VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const;
  // Component values for an RGB colour; 0 when the space cannot take it.
  virtual VX_BOOL SetRGB(float* buf, float r, float g, float b) const;
  VX_BOOL GetCMYK(const float* buf, float& c, float& m, float& y, float& k) const;
  VX_BOOL SetCMYK(float* buf, float c, float m, float y, float k) const;
  // One row of 8-bit components to blue, green, red bytes.
  virtual void TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int image_width,
                                  int image_height) const;
  // Indexed base or Pattern underlying space; null otherwise.
  virtual pdf_colorspace* GetBaseCS() const { return nullptr; }
  // Raises (non-zero) or lowers the use of the simple CMYK formula.
  virtual void EnableStdConversion(int enable);
  // The initial value of a colour in this space; nothing for Pattern.
  void GetDefaultColor(float* buf) const;

  pdf_document* m_pDocument;
  int m_Family;
  int m_nComponents;
  pdf_object* m_pArray;
  int m_dwStdConversion;

 protected:
  virtual int v_Load(pdf_document* doc, pdf_array* array);
  virtual VX_BOOL v_GetCMYK(const float* buf, float& c, float& m, float& y, float& k) const;
  virtual VX_BOOL v_SetCMYK(float* buf, float c, float m, float y, float k) const;
};

// The family of a colour-space name: full device names, their inline
// abbreviations (G, RGB, CMYK) and Pattern; 0 for anything else.
int PDF_ColorSpaceFamilyFromName(const vx_stringc& name);

// An ICC profile stream as the document caches it.
class pdf_icc_profile : public vx_object {
 public:
  pdf_icc_profile(const uint8_t* data, uint32_t size, int components);
  ~pdf_icc_profile();
  pdf_icc_profile(const pdf_icc_profile&) = delete;
  pdf_icc_profile& operator=(const pdf_icc_profile&) = delete;

  int m_bsRGB;
  void* m_pTransform;
};

// A colour: its space and its component values.
class pdf_color : public vx_object {
 public:
  pdf_color() : m_pCS(nullptr), m_pBuffer(nullptr) {}
  ~pdf_color();

  pdf_color(const pdf_color&) = delete;
  pdf_color& operator=(const pdf_color&) = delete;

  VX_BOOL IsNull() const { return m_pBuffer == nullptr; }
  pdf_colorspace* GetColorSpace() const { return m_pCS; }
  const float* GetBuffer() const { return m_pBuffer; }

  // Takes the space; the value becomes the space's default unless the
  // space is the one already held.
  void SetColorSpace(pdf_colorspace* cs);
  // Sets the value from CountComponents() floats; nothing without a space
  // or in a Pattern space.
  void SetValue(const float* comps);
  // A pattern with count underlying values (at most 16; more change
  // nothing); the space becomes the stock Pattern space unless it is one.
  void SetValue(pdf_pattern* pattern, const float* comps, int count);
  // The RGB of the value; 0 when there is none.
  VX_BOOL GetRGB(int& r, int& g, int& b) const;
  void Copy(const pdf_color* src);
  pdf_pattern* GetPattern() const;
  pdf_colorspace* GetPatternCS() const;
  const float* GetPatternColor() const;
  VX_BOOL IsEqual(const pdf_color& other) const;

 private:
  void ReleaseBuffer();

  pdf_colorspace* m_pCS;
  float* m_pBuffer;
};

#endif  // PDF_COLORSPACE_H

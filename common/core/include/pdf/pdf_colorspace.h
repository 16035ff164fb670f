// Colour spaces and colour values. For now the device families and the
// Pattern space: enough for the stock spaces of the page module, the
// document's colour-space cache and the colour state of page objects.
#ifndef PDF_COLORSPACE_H
#define PDF_COLORSPACE_H

#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_document;
class pdf_array;
class pdf_object;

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

class pdf_colorspace : public vx_object {
 public:
  pdf_colorspace(pdf_document* doc, int family, int components);
  virtual ~pdf_colorspace() {}

  pdf_colorspace(const pdf_colorspace&) = delete;
  pdf_colorspace& operator=(const pdf_colorspace&) = delete;

  // The page module's stock space of a family (1, 2, 3 or 11), or null.
  static pdf_colorspace* GetStockCS(int family);
  // Frees a space that is not one of the stock spaces; null is ignored.
  void ReleaseCS();

  int GetFamily() const { return m_Family; }
  int CountComponents() const { return m_nComponents; }
  // The PDF object the space was loaded from; null for the stock spaces.
  pdf_object* GetArray() const { return m_pArray; }

  // The RGB of a colour value of CountComponents() floats, each 0 to 1.
  // Returns 0 when the space has no RGB for it (Pattern).
  virtual VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const;
  // The initial value of a colour in this space (CountComponents() floats).
  virtual void GetDefaultColor(float* buf) const;

  pdf_document* m_pDocument;
  int m_Family;
  int m_nComponents;
  pdf_object* m_pArray;
};

// The family of a colour-space name: full device names, their inline
// abbreviations (G, RGB, CMYK) and Pattern; 0 for anything else.
int PDF_ColorSpaceFamilyFromName(const vx_stringc& name);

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
  // Sets the value from CountComponents() floats; nothing without a space.
  void SetValue(const float* comps);
  // The RGB of the value; 0 when there is none.
  VX_BOOL GetRGB(int& r, int& g, int& b) const;
  void Copy(const pdf_color* src);

 private:
  void ReleaseBuffer();

  pdf_colorspace* m_pCS;
  float* m_pBuffer;
};

#endif  // PDF_COLORSPACE_H

// The colour-space families beside the device spaces.
#ifndef PDF_COLORSPACE_INTERNAL_H
#define PDF_COLORSPACE_INTERNAL_H

#include "../pdf_round.h"
#include "pdf/pdf_colorspace.h"

// Declares eight colour-space families behind the common pdf_colorspace interface. Each overrides
// v_Load, which takes the PDF array that describes the space, and GetRGB, which turns one set of
// components into RGB; five also override TranslateImageLine for rows of image pixels. Five keep a
// pointer to another colour space, so a colour may need a second conversion there. The conversion
// methods are const and cannot alter the loaded fields, apart from one mutable cache in the ICC
// family.
class pdf_function;
class pdf_icc_profile;

// Component buffers up to this size stay on the stack.
#define PDF_CS_LOCAL_COMPS 16

class pdf_colorspace_calgray : public pdf_colorspace {
 public:
  explicit pdf_colorspace_calgray(pdf_document* doc);
  VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const override;
  VX_BOOL SetRGB(float* buf, float r, float g, float b) const override;
  void TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int image_width,
                          int image_height) const override;

 protected:
  int v_Load(pdf_document* doc, pdf_array* array) override;

 private:
  float m_WhitePoint[3];
  float m_BlackPoint[3];
  // One exponent is enough because a CalGray colour has a single component; pdf_colorspace_calrgb
  // keeps three, one per component.
  float m_Gamma;
};

class pdf_colorspace_calrgb : public pdf_colorspace {
 public:
  explicit pdf_colorspace_calrgb(pdf_document* doc);
  VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const override;
  VX_BOOL SetRGB(float* buf, float r, float g, float b) const override;
  void TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int image_width,
                          int image_height) const override;

 protected:
  int v_Load(pdf_document* doc, pdf_array* array) override;

 private:
  float m_WhitePoint[3];
  float m_BlackPoint[3];
  float m_Gamma[3];
  // The nine numbers form the 3 x 3 matrix that PDF's CalRGB uses to take gamma-decoded components
  // to CIE XYZ.
  float m_Matrix[9];
  bool m_bGamma;
  bool m_bMatrix;
};

class pdf_colorspace_lab : public pdf_colorspace {
 public:
  explicit pdf_colorspace_lab(pdf_document* doc);
  void GetDefaultValue(int comp, float& value, float& min, float& max) const override;
  VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const override;
  // There is no way back from RGB here: the call returns FALSE and leaves the buffer untouched, so
  // a caller must test the result before it reads the components. The other classes with this
  // inline body behave the same.
  VX_BOOL SetRGB(float*, float, float, float) const override { return FALSE; }
  void TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int image_width,
                          int image_height) const override;

 protected:
  int v_Load(pdf_document* doc, pdf_array* array) override;

 private:
  float m_WhitePoint[3];
  float m_BlackPoint[3];
  // Two minimum and maximum pairs, for a* and b*. PDF fixes L* at 0 to 100, so it needs no pair.
  float m_Ranges[4];
};

class pdf_colorspace_iccbased : public pdf_colorspace {
 public:
  explicit pdf_colorspace_iccbased(pdf_document* doc);
  ~pdf_colorspace_iccbased() override;
  VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const override;
  VX_BOOL SetRGB(float*, float, float, float) const override { return FALSE; }
  void TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int image_width,
                          int image_height) const override;
  void EnableStdConversion(int enable) override;
  pdf_icc_profile* GetProfile() const { return m_pProfile; }

 protected:
  int v_Load(pdf_document* doc, pdf_array* array) override;
  VX_BOOL v_GetCMYK(const float* buf, float& c, float& m, float& y, float& k) const override;

 private:
  float* m_pRanges;
  pdf_icc_profile* m_pProfile;
  pdf_colorspace* m_pAlterCS;
  // Being mutable, this can be written from the const conversion methods, so const access to one
  // object does not by itself rule out a data race between threads.
  mutable uint8_t* m_pCache;
  int m_bOwn;
};

class pdf_colorspace_indexed : public pdf_colorspace {
 public:
  explicit pdf_colorspace_indexed(pdf_document* doc);
  ~pdf_colorspace_indexed() override;
  VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const override;
  VX_BOOL SetRGB(float*, float, float, float) const override { return FALSE; }
  pdf_colorspace* GetBaseCS() const override { return m_pBaseCS; }
  void EnableStdConversion(int enable) override;
  void TranslateImageLine(uint8_t* dest, const uint8_t* src, int pixels, int image_width,
                          int image_height) const override;
  // This is the highest index, not the number of entries: 255 stands for 256 colours.
  int GetHival() const { return m_MaxIndex; }

 protected:
  int v_Load(pdf_document* doc, pdf_array* array) override;

 private:
  pdf_colorspace* m_pBaseCS;
  int m_nBaseComponents;
  int m_MaxIndex;
  // PDF lays out the palette as one byte per base component, entry after entry. Three base
  // components and a highest index of 255 take 256 * 3 = 768 bytes.
  vx_string m_Table;
  float* m_pCompMinMax;
};

class pdf_colorspace_separation : public pdf_colorspace {
 public:
  explicit pdf_colorspace_separation(pdf_document* doc);
  ~pdf_colorspace_separation() override;
  void GetDefaultValue(int comp, float& value, float& min, float& max) const override;
  VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const override;
  VX_BOOL SetRGB(float*, float, float, float) const override { return FALSE; }
  void EnableStdConversion(int enable) override;

 protected:
  int v_Load(pdf_document* doc, pdf_array* array) override;

 private:
  pdf_colorspace* m_pAltCS;
  // PDF's tint transform has one input for a Separation space and one per colorant for DeviceN.
  // pdf_function::Call refuses any other input count.
  pdf_function* m_pFunc;
  int m_Type;  // 0 for the colorant None
};

class pdf_colorspace_devicen : public pdf_colorspace {
 public:
  explicit pdf_colorspace_devicen(pdf_document* doc);
  ~pdf_colorspace_devicen() override;
  void GetDefaultValue(int comp, float& value, float& min, float& max) const override;
  VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const override;
  VX_BOOL SetRGB(float*, float, float, float) const override { return FALSE; }
  void EnableStdConversion(int enable) override;

 protected:
  int v_Load(pdf_document* doc, pdf_array* array) override;

 private:
  pdf_colorspace* m_pAltCS;
  // pdf_function::Call is not told the size of the output buffer, so the buffer passed to it must
  // hold all the function's outputs, not just the components m_pAltCS needs.
  pdf_function* m_pFunc;
};

class pdf_colorspace_pattern : public pdf_colorspace {
 public:
  explicit pdf_colorspace_pattern(pdf_document* doc);
  VX_BOOL GetRGB(const float* buf, float& r, float& g, float& b) const override;
  VX_BOOL SetRGB(float*, float, float, float) const override { return FALSE; }
  pdf_colorspace* GetBaseCS() const override { return m_pBaseCS; }

 protected:
  int v_Load(pdf_document* doc, pdf_array* array) override;

 private:
  // In PDF only uncoloured patterns name an underlying space, so users of GetBaseCS must allow for
  // there being none.
  pdf_colorspace* m_pBaseCS;
};

#endif  // PDF_COLORSPACE_INTERNAL_H

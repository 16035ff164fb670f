// The graphic state of page objects, split into five shared parts (clip
// path, graph state, colour state, text state, general state). Each part is a
// handle to a reference-counted record that is copied only when a shared one
// is about to change, so objects drawn with the same state share it.
#ifndef PDF_GRAPHICSTATE_H
#define PDF_GRAPHICSTATE_H

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_path.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_string.h"

class pdf_array;
class pdf_dictionary;
class pdf_document;
class pdf_font;
class pdf_object;
class pdf_pageobjects;
class pdf_pageobject_text;
class pdf_transfer_function;

// A handle to a shared record T (which has an int m_RefCount and a copy
// constructor that leaves the count to the caller).
template <class T>
class pdf_shared_handle {
 public:
  pdf_shared_handle() : m_pObject(nullptr) {}
  pdf_shared_handle(const pdf_shared_handle& other) : m_pObject(other.m_pObject) {
    if (m_pObject) m_pObject->m_RefCount++;
  }
  pdf_shared_handle& operator=(const pdf_shared_handle& other) {
    if (other.m_pObject) other.m_pObject->m_RefCount++;
    SetNull();
    m_pObject = other.m_pObject;
    return *this;
  }
  ~pdf_shared_handle() { SetNull(); }

  bool IsNull() const { return m_pObject == nullptr; }
  const T* GetObject() const { return m_pObject; }
  const T* operator->() const { return m_pObject; }
  int GetRefCount() const { return m_pObject ? m_pObject->m_RefCount : 0; }
  void SetNull() {
    if (m_pObject && --m_pObject->m_RefCount <= 0) delete m_pObject;
    m_pObject = nullptr;
  }
  // The record, private to this handle: a fresh default one for a null
  // handle, a copy when it is shared, else the record itself.
  T* GetModify() {
    if (!m_pObject) {
      m_pObject = new T;
      m_pObject->m_RefCount = 1;
    } else if (m_pObject->m_RefCount >= 2) {
      m_pObject->m_RefCount--;
      m_pObject = new T(*m_pObject);
      m_pObject->m_RefCount = 1;
    }
    return m_pObject;
  }

  T* m_pObject;
};

// ------------------------------------------------------------ graph state
class pdf_graph_state_data : public vx_graph_state {
 public:
  pdf_graph_state_data() : m_RefCount(1) {}
  pdf_graph_state_data(const pdf_graph_state_data& src) : vx_graph_state(src), m_RefCount(1) {}
  int m_RefCount;
};
class pdf_graph_state : public pdf_shared_handle<pdf_graph_state_data> {};

// ------------------------------------------------------------ colour state
class pdf_color_state_data : public vx_object {
 public:
  // Both colours empty, both RGB fields 0.
  pdf_color_state_data() : m_FillRGB(0), m_StrokeRGB(0), m_RefCount(1) {}
  pdf_color_state_data(const pdf_color_state_data& src);
  pdf_color_state_data& operator=(const pdf_color_state_data&) = delete;

  // Both colours in the stock DeviceGray space, both RGB fields 0.
  void Default();

  pdf_color m_FillColor;
  uint32_t m_FillRGB;  // r | g << 8 | b << 16; 0xFFFFFFFF when not convertible
  pdf_color m_StrokeColor;
  uint32_t m_StrokeRGB;
  int m_RefCount;
};

class pdf_color_state : public pdf_shared_handle<pdf_color_state_data> {
 public:
  // With a space the colour takes it; the value and the RGB field change
  // only when at least the space's component count of values is given.
  void SetFillColor(pdf_colorspace* cs, const float* values, int count);
  void SetStrokeColor(pdf_colorspace* cs, const float* values, int count);

 private:
  static void SetColor(pdf_color& color, uint32_t& rgb, pdf_colorspace* cs, const float* values,
                       int count);
};

// ------------------------------------------------------------ text state
class pdf_text_state_data : public vx_object {
 public:
  pdf_text_state_data();
  pdf_text_state_data(const pdf_text_state_data& src);
  pdf_text_state_data& operator=(const pdf_text_state_data&) = delete;

  pdf_font* m_pFont;  // not owned: the document's font cache owns it
  float m_FontSize;
  float m_CharSpace;
  float m_WordSpace;
  float m_Matrix[4];  // the rendering matrix's a, c, b, d
  int m_TextMode;     // 0..7
  float m_CTM[4];     // a, c, b, d of the CTM, for stroked text
  int m_RefCount;

  // The horizontal and vertical font size on the device.
  float GetFontSizeH() const;
  float GetFontSizeV() const;
  // Radians: atan2(b, a), and that plus atan2(c, d).
  float GetBaselineAngle() const;
  float GetShearAngle() const;
};
class pdf_text_state : public pdf_shared_handle<pdf_text_state_data> {};

// ------------------------------------------------------------ general state
#define PDF_BLEND_NORMAL 0
#define PDF_BLEND_MULTIPLY 1
#define PDF_BLEND_SCREEN 2
#define PDF_BLEND_OVERLAY 3
#define PDF_BLEND_DARKEN 4
#define PDF_BLEND_LIGHTEN 5
#define PDF_BLEND_COLORDODGE 6
#define PDF_BLEND_COLORBURN 7
#define PDF_BLEND_HARDLIGHT 8
#define PDF_BLEND_SOFTLIGHT 9
#define PDF_BLEND_DIFFERENCE 10
#define PDF_BLEND_EXCLUSION 11
#define PDF_BLEND_HUE 21
#define PDF_BLEND_SATURATION 22
#define PDF_BLEND_COLOR 23
#define PDF_BLEND_LUMINOSITY 24

class pdf_general_state_data : public vx_object {
 public:
  pdf_general_state_data();
  // Copies every field; object pointers are shared, never owned.
  pdf_general_state_data(const pdf_general_state_data& src);
  pdf_general_state_data& operator=(const pdf_general_state_data&) = delete;

  // Stores a blend-mode name of at most 15 characters and its mode; a
  // longer name changes nothing; an unknown one is reported and gives 0.
  void SetBlendMode(const vx_stringc& name);

  char m_BlendMode[16];
  int m_BlendType;
  vx_matrix m_Matrix;  // the CTM at the end of the last parameter dictionary
  pdf_object* m_pSoftMask;
  vx_matrix m_SMaskMatrix;
  float m_StrokeAlpha;
  float m_FillAlpha;
  pdf_object* m_pTR;
  pdf_transfer_function* m_pTransferFunc;
  int m_RenderIntent;  // 0 relative, 1 absolute colorimetric, 2 saturation, 3 perceptual
  int m_StrokeAdjust;
  int m_AlphaSource;
  int m_TextKnockout;
  int m_StrokeOP;
  int m_FillOP;
  int m_OPMode;
  pdf_object* m_pBG;
  pdf_object* m_pUCR;
  pdf_object* m_pHT;
  float m_Flatness;
  float m_Smoothness;
  int m_RefCount;
};

class pdf_general_state : public pdf_shared_handle<pdf_general_state_data> {
 public:
  void SetRenderIntent(const vx_string& name);
};

// The rendering-intent value of a name: 1 Abso.., 2 Satu.., 3 Perc.., else 0.
int RI_StringToId(const vx_string& name);

// ------------------------------------------------------------ clip path
class pdf_clip_path_data : public vx_object {
 public:
  pdf_clip_path_data();
  // Paths shared, text objects copied.
  pdf_clip_path_data(const pdf_clip_path_data& src);
  pdf_clip_path_data& operator=(const pdf_clip_path_data&) = delete;
  ~pdf_clip_path_data();

  // Pre-sizes an empty record (both counts must be 0).
  void SetCount(int path_count, int text_count);

  int m_PathCount;
  int m_PathAlloc;  // capacity of the two lists
  pdf_path* m_pPathList;
  uint8_t* m_pTypeList;  // fill type per path: 1 even-odd, 2 non-zero
  int m_TextCount;
  pdf_pageobject_text** m_pTextList;  // groups of owned texts, each ended by a null slot
  int m_RefCount;
};

// At most this many text slots in one clip path.
#define PDF_CLIP_MAX_TEXT_SLOTS 1024

class pdf_clip_path : public pdf_shared_handle<pdf_clip_path_data> {
 public:
  int GetPathCount() const { return m_pObject ? m_pObject->m_PathCount : 0; }
  pdf_path GetPath(int index) const { return m_pObject->m_pPathList[index]; }
  int GetClipType(int index) const { return m_pObject->m_pTypeList[index]; }
  int GetTextCount() const { return m_pObject ? m_pObject->m_TextCount : 0; }
  pdf_pageobject_text* GetText(int index) const { return m_pObject->m_pTextList[index]; }

  // Appends a clipping path; with merge, a new path inside a last
  // rectangle replaces that rectangle.
  void AppendPath(pdf_path path, int type, VX_BOOL merge);
  // Removes one path; an index out of range does nothing.
  void DeletePath(int index);
  // Takes the objects as one group; a group that would make the slots 1025
  // or more is released instead.
  void AppendTexts(pdf_pageobject_text** texts, int count);
  void Transform(const vx_matrix& matrix);
  // The box of the clip region (zero when it is empty).
  pdf_rect GetClipBox() const;
};

// ------------------------------------------------------------ bundles
class pdf_graphic_states {
 public:
  pdf_graphic_states() {}
  virtual ~pdf_graphic_states();

  // A fresh private colour state with both colours in DeviceGray.
  void DefaultStates();
  // Shares the five parts of `src`.
  void CopyStates(const pdf_graphic_states& src);

  pdf_clip_path m_ClipPath;
  pdf_graph_state m_GraphState;
  pdf_color_state m_ColorState;
  pdf_text_state m_TextState;
  pdf_general_state m_GeneralState;
};

class pdf_all_states : public pdf_graphic_states {
 public:
  pdf_all_states();
  ~pdf_all_states() {}

  void Copy(const pdf_all_states& src);
  // Dash values and phase scaled by `scale`.
  void SetLineDash(pdf_array* dashes, float phase, float scale);
  // Applies a graphics-state parameter dictionary. Fonts load through the
  // document; a blend mode of 2 or more raises the target list's blend flag.
  // Both may be null.
  void ProcessExtGS(pdf_dictionary* gs, pdf_document* doc, pdf_pageobjects* target);

  vx_matrix m_TextMatrix;
  vx_matrix m_CTM;
  float m_TextX, m_TextY;
  float m_TextLineX, m_TextLineY;
  float m_TextLeading;
  float m_TextRise;
  float m_TextHorzScale;
};

#endif  // PDF_GRAPHICSTATE_H

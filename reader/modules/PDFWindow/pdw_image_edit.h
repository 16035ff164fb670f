// A picture with a display resolution and an opacity, drawn on a device,
// and a label whose text block can be measured; the parts of a signature
// preview.
#ifndef PDW_IMAGE_EDIT_H
#define PDW_IMAGE_EDIT_H

#include "PDFWindow/pdw_image.h"
#include "PDFWindow/pdw_label.h"

class pdf_document;
class pdf_form;
class pdf_pageobjects;
class vx_dib;

// Picture styles.
enum : unsigned { PIES_STRETCH = 0x0001u, PIES_ACTUALSIZE = 0x0002u };

class CPDW_ImageEdit : public CPDW_Image {
 public:
  ~CPDW_ImageEdit() override;
  // A visible child of parent over param's rectangle; rect does not enter.
  bool Create(const PDW_CREATEPARAM& param, CPDW_Wnd* parent, const pdf_rect& rect);
  // dib is not owned. Resolutions in pixels per inch; 0, below 0 or not
  // finite counts as 72 (one pixel a point).
  void SetImage(vx_dib* dib, float xres, float yres);
  void SetOpacity(float opacity);
  float GetOpacity() const { return m_fOpacity; }
  vx_dib* GetImage() const { return m_pSource; }
  // Pixels per inch as used (72 in place of an unusable value).
  void GetResolution(float& xres, float& yres) const {
    xres = m_fXRes;
    yres = m_fYRes;
  }
  // The display copy: the source with the opacity applied.
  const vx_dib* GetDisplayImage() const { return m_pDisplay; }
  // Stretched, actual size or fitted by aspect ratio, by the style.
  pdf_rect GetImageRect() const;
  pdf_rect GetActualImageRect() const;
  void GetScale(float& h, float& v) override;
  // Appends an image object of the source bitmap over the picture
  // rectangle, at the opacity; nothing without a bitmap. The image's
  // stream (indirect) comes back through out_image when given.
  void GenerateContent(pdf_pageobjects* objects, pdf_document* doc,
                       pdf_stream** out_image = nullptr);
  // A new indirect form XObject of exactly Type, Subtype, Resources and
  // BBox (the client rectangle) holding that image object; matrix does
  // not enter.
  pdf_stream* GenerateContentStream(pdf_document* doc, const vx_matrix& matrix,
                                    pdf_stream** out_image = nullptr);

 protected:
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;

 private:
  void ActualSize(float& w, float& h) const;

  float m_fOpacity = 1.0f;
  vx_dib* m_pSource = nullptr;
  float m_fXRes = 72;
  float m_fYRes = 72;
  vx_dib* m_pDisplay = nullptr;
};

class CPDW_LabelEdit : public CPDW_Label {
 public:
  ~CPDW_LabelEdit() override {}
  // A visible, left, vertically centred, multi-line label with automatic
  // size and line breaks; rect does not enter.
  bool Create(const PDW_CREATEPARAM& param, CPDW_Wnd* parent, const pdf_rect& rect);
  void DoFlagChange() { SetParamByFlag(); }
  void SetFontMap(IVXE_FontMap* font_map);
  // Appends the text as text objects in the text colour, opaque.
  void GenerateContent(pdf_pageobjects* objects, pdf_document* doc);
  // 0 for no text, else 1 plus the "\r\n" pairs.
  int CountLines() const;
};

// The content rectangle of text laid out left and top, multi-line with
// line breaks, in the plate; widened by 0.001 each side.
pdf_rect PDW_ComputeTextRect(IVXE_FontMap* font_map, const vx_wstring& text, float font_size,
                             const pdf_rect& plate);

// The parameters of a top-level editor window (a code picture, a signature
// preview): visible over rect with a transparent background and a 10.5-point
// font; colour is packed with red in the low byte.
PDW_CREATEPARAM PDW_EditorCreateParam(const pdf_rect& rect, IVXE_FontMap* font_map,
                                      unsigned colour);

// A new direct form XObject stream with Type, Subtype, empty Resources and
// bbox, and no content yet.
pdf_stream* PDW_NewFormXObject(const pdf_rect& bbox);

// Writes the form's objects as its content and appends it to objects as a
// form object placed by matrix; the form object takes the form's share.
void PDW_AppendFormObject(pdf_pageobjects* objects, pdf_form* form, const vx_matrix& matrix);

#endif  // PDW_IMAGE_EDIT_H

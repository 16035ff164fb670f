// A code picture with its caption centred under it, shown in a page and
// written as a form XObject.
#ifndef PDW_BARCODE_EDIT_H
#define PDW_BARCODE_EDIT_H

#include "PDFWindow/pdw_image_edit.h"

class pdf_document;
class pdf_pageobjects;
class pdf_stream;
class vx_dib;

class CPDW_BarcodeEdit : public CPDW_Wnd {
 public:
  ~CPDW_BarcodeEdit() override {}

  void SetTextColor(const CPDW_Color& color) override;
  void SetFontSize(float size) override;

  // A visible window over rect with a transparent background; colour is
  // packed with red in the low byte. data does not enter.
  bool Create(const pdf_rect& rect, IVXE_FontMap* font_map, unsigned colour, void* data);
  // font_map must not be null.
  void SetFontMap(IVXE_FontMap* font_map);
  void SetCaption(const vx_wstring& text);
  // dib is not owned; shown at opacity 1.
  void SetBarcode(vx_dib* dib, float xres, float yres);
  // The picture's opacity and the caption's transparency.
  void SetOpacity(float opacity);
  vx_string GetImageAlias() const;
  void SetImageAlias(const vx_string& alias);

  // Appends a form object (with matrix) over a direct form stream holding
  // the picture and the caption; making the stream indirect is the
  // caller's.
  void GenerateContent(pdf_pageobjects* objects, pdf_document* doc, const vx_matrix& matrix,
                       pdf_stream** out_image = nullptr);
  // The same as a new indirect form XObject of Type, Subtype, Resources
  // and BBox; matrix does not enter.
  pdf_stream* GenerateContentStream(pdf_document* doc, const vx_matrix& matrix,
                                    pdf_stream** out_image = nullptr);

  CPDW_ImageEdit* GetPicture() const { return m_pImage; }
  CPDW_LabelEdit* GetCaption() const { return m_pCaption; }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override {
    CPDW_Wnd::GetThisAppearanceStream(stream);
  }
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override {
    CPDW_Wnd::DrawThisAppearance(device, matrix);
  }
  void OnDestroy() override {
    m_pImage = nullptr;
    m_pCaption = nullptr;
  }

 private:
  pdf_stream* NewForm(pdf_document* doc, bool indirect);

  CPDW_ImageEdit* m_pImage = nullptr;
  CPDW_LabelEdit* m_pCaption = nullptr;
};

#endif  // PDW_BARCODE_EDIT_H

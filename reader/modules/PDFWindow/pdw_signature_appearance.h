// The signature appearance laid out as an in-page widget: a live preview
// on a render device while the signer adjusts it, then the same layout as
// page content for the signature's appearance. Two layouts: the default
// (texts from the top, seal and date in the lower right) and the advanced
// (seal on the left of a column of caption and value rows).
#ifndef PDW_SIGNATURE_APPEARANCE_H
#define PDW_SIGNATURE_APPEARANCE_H

#include <vector>

#include "PDFWindow/pdw_image_edit.h"

class pdf_datetime;
class pdf_document;
class pdf_pageobjects;
class pdf_stream;
class vx_dib;

class CPDW_SignatureAppearance : public CPDW_Wnd {
 public:
  ~CPDW_SignatureAppearance() override {}

  // A visible window over rect with a transparent background; colour is
  // packed with red in the low byte, then green, then blue.
  virtual bool Create(const pdf_rect& rect, IVXE_FontMap* font_map, unsigned colour,
                      void* native_view);
  // font_map must not be null.
  virtual void SetFontMap(IVXE_FontMap* font_map);
  virtual void SetDatetimeFontSize(float size) = 0;
  // The opacity of both pictures; it holds for pictures set later too.
  virtual void SetOpacity(float opacity);
  // dib is not owned and must outlive the widget or the next call.
  virtual void SetSealPic(vx_dib* dib, float xres, float yres);
  virtual void SetReasonText(const vx_wstring& text);
  virtual void SetReasonPic(vx_dib* dib, float xres, float yres);
  virtual void SetDatetime(const pdf_datetime& datetime) = 0;
  // 0 stacks the seal over the date, otherwise they sit side by side.
  virtual void SetHoriAlign(int hori);
  virtual void SetReview(int review);
  virtual void SetReviewVal(const vx_wstring& text);
  virtual void SetSigner(const vx_wstring& name, const vx_wstring& email) {}
  virtual vx_wstring GetReasonText() const;
  virtual vx_wstring GetDatetimeText() const;
  // Actual size of the picture; 0 by 0 without one.
  virtual void GetSealImageSize(float& w, float& h) const;
  virtual void GetReasonImageSize(float& w, float& h) const;
  // Appends a form object (with matrix) holding the layout as page
  // content; its stream is not made indirect, that is the caller's. The
  // image streams of the pictures come back through the out-parameters
  // when given.
  virtual void GenerateContent(pdf_pageobjects* objects, pdf_document* doc, const vx_matrix& matrix,
                               pdf_stream** out_seal = nullptr, pdf_stream** out_reason = nullptr);

  int GetHoriAlign() const { return m_bHori; }
  int GetReview() const { return m_bReview; }
  int IsReasonPic() const { return m_bReasonPic; }
  float GetDatetimeFontSize() const { return m_fDateFontSize; }
  CPDW_ImageEdit* GetSealEdit() const { return m_pSeal; }
  CPDW_ImageEdit* GetReasonPicEdit() const { return m_pReasonPic; }
  CPDW_LabelEdit* GetReasonLabel() const { return m_pReasonText; }
  CPDW_LabelEdit* GetDatetimeLabel() const { return m_pDateText; }
  CPDW_LabelEdit* GetReviewLabel() const { return m_pReviewText; }

 protected:
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override {
    CPDW_Wnd::GetThisAppearanceStream(stream);
  }
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override {
    CPDW_Wnd::DrawThisAppearance(device, matrix);
  }
  void OnDestroy() override;
  // The children's page objects in drawing order.
  virtual void AppendContent(pdf_pageobjects* objects, pdf_document* doc, pdf_stream** out_seal,
                             pdf_stream** out_reason) = 0;

  CPDW_ImageEdit* NewImage(const PDW_CREATEPARAM& param);
  // A label edit in the widget's text colour, listed in m_aLabels.
  CPDW_LabelEdit* NewLabel(const PDW_CREATEPARAM& param);
  // The same, top and left aligned at a fixed size.
  CPDW_LabelEdit* NewTopLabel(const PDW_CREATEPARAM& param);
  // Width and height of a label's text at its font size in the plate.
  void Measure(CPDW_LabelEdit* label, const pdf_rect& plate, float& w, float& h) const;
  void Place(CPDW_Wnd* child, const pdf_rect& rect);
  void PictureContent(CPDW_ImageEdit* edit, pdf_pageobjects* objects, pdf_document* doc,
                      pdf_stream** out_image);
  static void LabelContent(CPDW_LabelEdit* label, pdf_pageobjects* objects, pdf_document* doc);
  void Relayout() {
    if (IsValid()) RePosChildWnd();
  }

  CPDW_ImageEdit* m_pSeal = nullptr;
  CPDW_ImageEdit* m_pReasonPic = nullptr;
  CPDW_LabelEdit* m_pReasonText = nullptr;
  CPDW_LabelEdit* m_pDateText = nullptr;
  CPDW_LabelEdit* m_pReviewText = nullptr;
  std::vector<CPDW_LabelEdit*> m_aLabels;  // every label, owned as children
  int m_bHori = 0;
  int m_bReasonPic = 0;
  float m_fDateFontSize = 10.5f;
  int m_bReview = 0;
  float m_fOpacity = 1.0f;
};

class CPDW_SignatureAppearanceDefault : public CPDW_SignatureAppearance {
 public:
  ~CPDW_SignatureAppearanceDefault() override {}

  void SetDatetimeFontSize(float size) override;
  // Also lowers the date size to a third of the seal's height.
  void SetSealPic(vx_dib* dib, float xres, float yres) override;
  // "yyyy-mm-dd hh:mm".
  void SetDatetime(const pdf_datetime& datetime) override;
  // Reason and date; the review keeps its own red.
  void SetTextColor(const CPDW_Color& color) override;
  // Review and reason.
  void SetFontSize(float size) override;

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void AppendContent(pdf_pageobjects* objects, pdf_document* doc, pdf_stream** out_seal,
                     pdf_stream** out_reason) override;
};

class CPDW_SignatureAppearanceAdvanced : public CPDW_SignatureAppearance {
 public:
  ~CPDW_SignatureAppearanceAdvanced() override {}

  // Every label stays at 9 points whatever size is asked.
  void SetDatetimeFontSize(float size) override;
  void SetFontSize(float size) override;
  // The date's system form.
  void SetDatetime(const pdf_datetime& datetime) override;
  void SetSigner(const vx_wstring& name, const vx_wstring& email) override;
  void SetTextColor(const CPDW_Color& color) override;

  // The ten labels, captions and values in creation order.
  enum {
    SIGNER_CAPTION,
    SIGNER,
    EMAIL_CAPTION,
    EMAIL,
    REVIEW_CAPTION,
    REVIEW,
    REASON_CAPTION,
    REASON,
    DATE_CAPTION,
    DATE,
    LABEL_COUNT
  };
  CPDW_LabelEdit* GetLabel(int which) const {
    return which >= 0 && which < LABEL_COUNT ? m_pLabels[which] : nullptr;
  }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void OnDestroy() override;
  void AppendContent(pdf_pageobjects* objects, pdf_document* doc, pdf_stream** out_seal,
                     pdf_stream** out_reason) override;

 private:
  CPDW_LabelEdit* m_pLabels[LABEL_COUNT] = {};
};

#endif  // PDW_SIGNATURE_APPEARANCE_H

// The visible face of a signature: the record that describes it, and the
// preview that lays it out in an in-page signature appearance window,
// estimates the room it needs and writes it as a form XObject and a
// default appearance. Qt-free: the dialogs show it through an owner.
#ifndef RF_SIGNATUREPREVIEW_H
#define RF_SIGNATUREPREVIEW_H

#include "PDFEdit/vxe_fontmap.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CPDW_SignatureAppearance;
class pdf_default_appearance;
class pdf_document;
class pdf_pageobjects;
class pdf_stream;
class vx_dib;
class vx_render_device;

struct RF_SignatureStyle {
  RF_SignatureStyle();
  // Every field from a non-null source; pictures by pointer.
  void Copy(const RF_SignatureStyle* source);

  float fOpacity = 1.0f;
  unsigned int nTextColor = 0;  // 0x00BBGGRR
  vx_wstring wsFontName;
  float fFontSize = 10.5f;
  float fDatetimeFontSize = 10.5f;
  vx_wstring wsSigner;
  vx_wstring wsSignerDetail;
  vx_dib* pSealPic = nullptr;  // not owned
  float fSealDpiX = 300, fSealDpiY = 300;
  vx_wstring wsReason;
  vx_dib* pReasonPic = nullptr;  // not owned; replaces the typed reason
  float fReasonDpiX = 300, fReasonDpiY = 300;
  int bShowDate = 1;
  pdf_datetime Datetime;
  int bHoriAlign = 0;
  int bReview = 0;
  vx_wstring wsReviewText;
};

// Who shows a preview: the native parent of its window and a repaint.
class IRF_SignaturePreviewOwner {
 public:
  virtual ~IRF_SignaturePreviewOwner() {}
  virtual void* GetSafeHwnd() = 0;
  virtual void RedrawWindow(const pdf_rect& rect) = 0;
};

// The preview's font map: the face's font, and the document's form
// resources for the default appearance.
class CRF_SignatureFontMap : public CVXE_FontMap {
 public:
  explicit CRF_SignatureFontMap(pdf_document* doc) : m_pDocument(doc) {}
  void Initial(const char* fontName = nullptr) override;
  pdf_document* GetDocument() override;
  int GetCharSetByFont(const vx_string&) const { return -1; }
  // 1 with the resource name of the font in the document's AcroForm.
  int FindFormFont(pdf_font* font, vx_string& name);
  // Lists the font in the AcroForm's resources; its name.
  void AddFormFont(pdf_font* font, vx_string& name);

 private:
  pdf_document* m_pDocument;
};

class CRF_SignaturePreview {
 public:
  CRF_SignaturePreview(IRF_SignaturePreviewOwner* owner, int ownsOwner, pdf_document* doc);
  ~CRF_SignaturePreview();
  CRF_SignaturePreview(const CRF_SignaturePreview&) = delete;
  CRF_SignaturePreview& operator=(const CRF_SignaturePreview&) = delete;

  void DestroyView();
  // kind 1: the advanced layout, else the default one.
  bool Create(int kind, const vx_wstring& fontName, const pdf_rect& rect);
  void SetRect(const pdf_rect& rect);
  void UpdateWindowRect(const pdf_rect& rect);
  pdf_rect EstimateSignatureRect(const pdf_rect& rect);
  void SetSignatureStyle(const RF_SignatureStyle* style, int redraw);
  void Draw(vx_render_device* device, const vx_matrix& matrix) { OnDraw(device, matrix); }
  void OnDraw(vx_render_device* device, const vx_matrix& matrix);
  void GenerateContentForm(pdf_pageobjects* objects, const vx_matrix& matrix,
                           pdf_stream** sealStream, pdf_stream** reasonStream);
  void GenerateDefaultAppearance(pdf_default_appearance& da);

  void SetOpacity(float opacity, int redraw);
  void SetTextColor(unsigned int colour, int redraw);
  void SetFont(const vx_wstring& name, int redraw);
  void SetFontSize(float size, int redraw);
  void SetDatetimeFontSize(float size, float redraw);
  void SetSealPic(vx_dib* picture, float dpiX, float dpiY, int redraw);
  void SetSigner(const vx_wstring& signer, const vx_wstring& detail, int redraw);
  void SetReason(const vx_wstring& text, int redraw);
  void SetReasonPic(vx_dib* picture, float dpiX, float dpiY, int redraw);
  void SetShowDate(int show, const pdf_datetime& datetime, int redraw);
  void SetHoriAlign(int align, int redraw);
  void SetReview(int review, int redraw);
  void SetReviewText(const vx_wstring& text, int redraw);

  const RF_SignatureStyle& GetStyle() const { return m_Style; }
  const pdf_rect& GetRect() const { return m_Rect; }
  CPDW_SignatureAppearance* GetWindow() const { return m_pWindow; }
  CRF_SignatureFontMap* GetFontMap() const { return m_pFontMap; }

 private:
  void Redraw(int redraw);

  pdf_rect m_Rect;
  IRF_SignaturePreviewOwner* m_pOwner;
  int m_bOwnsOwner;
  pdf_document* m_pOwnerDoc;
  vx_matrix m_Matrix;
  RF_SignatureStyle m_Style;
  CRF_SignatureFontMap* m_pFontMap = nullptr;
  CPDW_SignatureAppearance* m_pWindow = nullptr;
};

#endif  // RF_SIGNATUREPREVIEW_H

// An older signature widget: a signer's text or picture beside a
// description, over a faint three-band emblem.
#ifndef PDW_SIGNATURE_H
#define PDW_SIGNATURE_H

#include "PDFWindow/pdw_image.h"
#include "PDFWindow/pdw_label.h"

class vx_dib;

// The signer's picture, stretched over the client rectangle.
class CPDW_Signature_Image : public CPDW_Image {
 public:
  ~CPDW_Signature_Image() override {}
  // Not owned.
  void SetImage(vx_dib* dib) { m_pImage = dib; }
  vx_dib* GetImage() const { return m_pImage; }
  // Client size over the stream's BBox size (1 without a usable BBox).
  void GetScale(float& h, float& v) override;

 protected:
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;

 private:
  vx_dib* m_pImage = nullptr;
};

class CPDW_Signature : public CPDW_Wnd {
 public:
  ~CPDW_Signature() override {}

  void SetTextFlag(int on);
  void SetImageFlag(int on);
  void SetEmblemFlag(int on) { m_bEmblem = on; }
  void SetText(const wchar_t* text);
  void SetDescription(const wchar_t* text);
  // Not owned.
  void SetImage(vx_dib* dib);
  void SetImageStream(pdf_stream* stream, const vx_string& alias);

  CPDW_Label* GetTextLabel() const { return m_pText; }
  CPDW_Label* GetDescriptionLabel() const { return m_pDescription; }
  CPDW_Signature_Image* GetSignatureImage() const { return m_pImage; }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override;
  void RePosChildWnd() override;
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override {
    CPDW_Wnd::GetThisAppearanceStream(stream);
  }
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;
  void OnDestroy() override;

 private:
  void Relayout() {
    if (IsValid()) RePosChildWnd();
  }

  CPDW_Label* m_pText = nullptr;
  CPDW_Label* m_pDescription = nullptr;
  CPDW_Signature_Image* m_pImage = nullptr;
  int m_bText = 1;
  int m_bImage = 0;
  int m_bEmblem = 1;
};

#endif  // PDW_SIGNATURE_H

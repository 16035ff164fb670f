// Windows that show a form XObject in their client rectangle as
// content-stream text; the icon variant places a push button's icon by
// its icon-fit rules.
#ifndef PDW_IMAGE_H
#define PDW_IMAGE_H

#include "PDFWindow/pdw_wnd.h"

class pdf_icon_fit;
class pdf_stream;

class CPDW_Image : public CPDW_Wnd {
 public:
  ~CPDW_Image() override {}
  virtual vx_string GetImageAppStream();
  virtual void GetScale(float& h, float& v);
  virtual void GetImageOffset(float& x, float& y);
  virtual pdf_stream* GetPDFStream() const { return m_pPDFStream; }

  void SetPDFStream(pdf_stream* stream) { m_pPDFStream = stream; }
  void SetImageAlias(const vx_string& alias) { m_sImageAlias = alias; }
  // The alias when set, else the stream's "Name", else empty.
  vx_string GetImageAlias() const;
  vx_matrix GetImageMatrix() const;
  // Size of the stream's BBox; 0 by 0 without a stream.
  void GetImageSize(float& w, float& h) const;

 protected:
  // The scale that stretches the stream's BBox over the client rectangle;
  // 1 along a side the BBox gives no size for.
  void GetStretchScale(float& h, float& v) const;

  pdf_stream* m_pPDFStream = nullptr;  // not owned
  vx_string m_sImageAlias;
};

class CPDW_Icon : public CPDW_Image {
 public:
  ~CPDW_Icon() override {}
  void GetScale(float& h, float& v) override;
  void GetImageOffset(float& x, float& y) override;
  virtual pdf_icon_fit* GetFitParams() const { return m_pIconFit; }

  // Not owned; set before use.
  void SetIconFit(pdf_icon_fit* fit) { m_pIconFit = fit; }
  // 0 always, 1 when the icon is bigger, 2 when smaller, 3 never.
  int GetScaleMethod() const;
  bool IsProportionalScale() const;
  bool GetFittingBounds() const;
  // 0 and 0 unless the icon fit has an "A" array.
  void GetIconPosition(float& x, float& y) const;

 private:
  pdf_icon_fit* m_pIconFit = nullptr;
};

#endif  // PDW_IMAGE_H

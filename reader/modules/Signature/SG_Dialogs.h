// The sign and certify dialogs, their live preview with the two size
// sliders, and the runners the commands call.
#ifndef SG_DIALOGS_H
#define SG_DIALOGS_H

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>
#include <QWidget>

#include <memory>

#include "Signature/rf_signaturepreview.h"
#include "framework/reader/rf_dialog_bases.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"

class CRF_Seal;
class CSG_Module;
struct SG_VALUEPARAM;

// Runs the dialog modally on the request; 1 when accepted.
int SG_RunSignDialog(SG_VALUEPARAM* request, CSG_Module* module);
int SG_RunCertifyDialog(SG_VALUEPARAM* request, CSG_Module* module);

// The signature face being prepared, painted scaled into the widget.
class SG_SignaturePreviewWidget : public QWidget, public IRF_SignaturePreviewOwner {
 public:
  SG_SignaturePreviewWidget(CSG_Module* module, SG_VALUEPARAM* request, QWidget* parent);
  ~SG_SignaturePreviewWidget() override;
  void* GetSafeHwnd() override { return this; }
  void RedrawWindow(const pdf_rect&) override { repaint(); }
  void SetStyleApperance(const RF_SignatureStyle* style);
  CRF_SignaturePreview* GetPreview() const { return m_pSigPreview; }
  // The face as painted now (the widget's size, device pixels).
  QImage RenderImage() { return RenderFrame().copy(); }
  // The same over the widget's frame buffer, valid until the next frame.
  const QImage& RenderFrame();
  int PaintCount() const { return m_nPaints; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CSG_Module* m_pModule;
  CRF_SignaturePreview* m_pSigPreview = nullptr;
  int m_nPaints = 0;
  // Kept between frames: only the face's old and new places are redrawn.
  std::unique_ptr<vx_dib> m_pFrameDib;
  QImage m_Frame;
  QRect m_LastFace;
};

// The preview with a width slider and a height slider that rewrite the
// request's rectangle.
class SG_SignatureCtrl : public QWidget {
 public:
  SG_SignatureCtrl(CSG_Module* module, SG_VALUEPARAM* request, QWidget* parent);
  SG_SignaturePreviewWidget* GetPreviewWidget() const { return m_pPreview; }
  CRF_SignaturePreview* GetPreview() const { return m_pPreview->GetPreview(); }
  QSlider* HorizontalSlider() const { return m_pHori; }
  QSlider* VerticalSlider() const { return m_pVert; }
  void UpdatePreviewRect();
  void EnableSliders(bool enable);

 private:
  void SliderChanged(int h, int v);

  SG_SignaturePreviewWidget* m_pPreview;
  QSlider* m_pHori;
  QSlider* m_pVert;
  pdf_rect m_InitRect;
  SG_VALUEPARAM* m_pRequest;
};

// What both dialogs share: seal list, reason box, handwriting, font and
// size, date and layout, the preview and the fingerprint hooks.
class SG_SignDialogBase : public CQV_Dialog {
 public:
  SG_SignDialogBase(SG_VALUEPARAM* request, CSG_Module* module, QWidget* parent);
  SG_SignatureCtrl* PreviewCtrl() const { return m_pPreviewCtrl; }
  CRF_SignaturePreview* GetPreview() const;
  bool IsHandwrittingReason() const;
  // A ready handwritten picture with its resolution (dpi).
  void OnSpenActivityFinished(const QImage& picture, float dpiX, float dpiY);
  // The fingerprint monitor's signals.
  void fingerMatched(CRF_Seal* seal);
  void showMessage(const QString& text);
  void showImage(const QImage& image);

  QComboBox* sealComboBox = nullptr;
  QCheckBox* showDatetimeCheckBox = nullptr;
  QCheckBox* horizontalAlignCheckBox = nullptr;
  QFontComboBox* fontComboBox = nullptr;
  QComboBox* fontSizeComboBox = nullptr;
  QPushButton* handwrittingButton = nullptr;
  QPushButton* readHandwrittingButton = nullptr;
  QTextEdit* reasonTextEdit = nullptr;
  QGroupBox* previewGroupBox = nullptr;
  QLabel* fingerOutputLabel = nullptr;
  QLabel* fingerImageLabel = nullptr;
  QPushButton* signButton = nullptr;
  QPushButton* cancelButton = nullptr;

 protected:
  // Builds the shared controls under `root`; the subclass places them.
  void BuildShared(QWidget* root);
  void LoadCerts();
  void InitializeFonts();
  // Preview set-up after the controls are filled.
  void SetUpPreview();
  CRF_Seal* CurrentSeal() const;
  void ShowSeal(CRF_Seal* seal);
  void OnReasonChanged();
  void OnHandwriting();
  void UpdatePreviewRect();
  // Stores a copy of the preview's style in the request; the stored
  // rectangle becomes the preview's estimate unless `keepRect`.
  void WriteStyleAndRect(bool keepRect);
  virtual void UpdateButtonStates() {}
  virtual void WriteRequest(CRF_Seal* seal, int acquired) = 0;

  CSG_Module* m_pModule;
  SG_VALUEPARAM* m_pRequest;
  SG_SignatureCtrl* m_pPreviewCtrl = nullptr;
  unsigned m_bInitialized = 0;
  // The current seal's picture as the preview draws it.
  std::unique_ptr<vx_dib> m_SealDib;
};

class SG_SignDocDlg : public SG_SignDialogBase {
 public:
  SG_SignDocDlg(SG_VALUEPARAM* request, CSG_Module* module, QWidget* parent);
  void UpdateButtonStates() override;

  QCheckBox* lockAllFieldsCheckBox = nullptr;
  QGroupBox* reasonGroupBox = nullptr;
  QGroupBox* groupBox = nullptr;
  QComboBox* reasonComboBox = nullptr;
  QGroupBox* reviewGroupBox = nullptr;
  QGroupBox* reviewFormGroupBox = nullptr;

 private:
  void WriteRequest(CRF_Seal* seal, int acquired) override;
};

class SG_CertifyDocDlg : public SG_SignDialogBase {
 public:
  SG_CertifyDocDlg(SG_VALUEPARAM* request, CSG_Module* module, QWidget* parent);

  QRadioButton* permission1RadioButton = nullptr;
  QRadioButton* permission2RadioButton = nullptr;
  QRadioButton* permission3RadioButton = nullptr;
  QCheckBox* visibleCertifyCheckBox = nullptr;
  QLineEdit* certifySNLineEdit = nullptr;
  QGroupBox* reasonGroupBox = nullptr;

 private:
  void UpdateButtonStates() override;
  void WriteRequest(CRF_Seal* seal, int acquired) override;
};

#endif  // SG_DIALOGS_H

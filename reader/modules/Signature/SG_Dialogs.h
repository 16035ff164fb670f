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
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QWidget>

#include <memory>

#include "Signature/SG_ReviewChoices.h"
#include "Signature/rf_signaturepreview.h"
#include "framework/reader/rf_dialog_bases.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"

class CRF_Document;
class CRF_Seal;
class CSG_Module;
struct SG_VALUEPARAM;

// List rows of a fixed height.
class SG_FixedRowDelegate : public QStyledItemDelegate {
 public:
  SG_FixedRowDelegate(int height, QObject* parent)
      : QStyledItemDelegate(parent), m_nHeight(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(m_nHeight);
    return size;
  }

 private:
  int m_nHeight;
};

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

  // ---- review of one field and the data-review list (SG_ReviewDialog.cpp)
  // Title for a code of the reviewed field's code list and back; only text
  // fields translate.
  QString SG_GetItemTitleVal(const QString& code) const;
  QString SG_GetItemCodeVal(const QString& text) const;
  void on_reviewNewTextEdit_textChanged();
  void on_reviewChooseButton_clicked();
  void on_reviewFormAddButton_clicked();
  void on_reviewFormRemoveButton_clicked();
  // Rebuilds the request's review entries and the preview's review text.
  void UpdateReviewFormFields();
  // The value box of list row `row` and its "..." button.
  QComboBox* ReviewFormFieldBox(int row) const;
  QTextEdit* ReviewFormValueBox(int row) const;
  QPushButton* ReviewFormChooseButton(int row) const;

  QCheckBox* lockAllFieldsCheckBox = nullptr;
  QGroupBox* reasonGroupBox = nullptr;
  QGroupBox* groupBox = nullptr;
  QComboBox* reasonComboBox = nullptr;
  QGroupBox* reviewGroupBox = nullptr;
  QGroupBox* reviewFormGroupBox = nullptr;
  QTextEdit* reviewOldTextEdit = nullptr;
  QTextEdit* reviewNewTextEdit = nullptr;
  QPushButton* reviewChooseButton = nullptr;
  QListWidget* reviewFormListWidget = nullptr;
  QPushButton* reviewFormAddButton = nullptr;
  QPushButton* reviewFormRemoveButton = nullptr;

 private:
  void WriteRequest(CRF_Seal* seal, int acquired) override;
  void BuildReviewGroups();
  void InitializeReviewUI();
  void InitializeReviewFormUI();
  void SetUpReviewPreview();
  // A seal change: a reviewed signature shows the seal's signer.
  void ShowSealForReview(CRF_Seal* seal);
  void UpdateSealForReviewForm();
  void OnReviewFormFieldChanged(QComboBox* box);
  void OnReviewFormChoose(QPushButton* button);
  int RowOf(QWidget* control) const;

  std::unique_ptr<CSG_ReviewChoices> m_pChoices;
};

// One option map per extra field of the document's data definition
// ("name", "alt_name", "type", "format", "old_val", "code_name", "codes",
// "ds_name", "ds_data"), by ascending name.
QList<QVariant> SG_FetchExtFieldOptionList(CRF_Document* doc);
// Whether the document's reader defines at least one extra field.
bool SG_HasExtraFields(CRF_Document* doc);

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

/*
 * Builds the sign and certify dialogs with their live preview, and writes the user's choices into
 * the caller's SG_VALUEPARAM. BuildShared makes the common controls; each dialog's constructor
 * then places them in its groups, fills them and sets m_bInitialized, which lets the index
 * handlers act. Changes go from the controls to a CRF_SignaturePreview, which the preview widget
 * draws into a bitmap it keeps between paints. The sign button or a matched fingerprint runs
 * WriteRequest and then accepts. The request's rectangle is kept in default space and turned into
 * page space with PageMatrix for display.
 */
#include "Signature/SG_Dialogs.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cmath>
#include <memory>

#include "Signature/SG_Module.h"
#include "Signature/SG_Sign.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_geometry.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_named_sizes.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

CRF_Reader* ReaderOf(CSG_Module* module) { return module ? module->GetReader() : nullptr; }

// Null without an application or a reader, and the dialog then has no parent window.
QWidget* DialogParent(CSG_Module* module) {
  CRF_Reader* reader = ReaderOf(module);
  CRF_App* app = CRF_App::Get();
  return app && reader ? app->GetDialogParentWidget(reader) : nullptr;
}

using fixed_row_delegate = SG_FixedRowDelegate;

const wchar_t kDefaultFont[] = L"\u5b8b\u4f53";  // the Song typeface

}  // namespace

// Returns 1 when the dialog was accepted. The sliders and the reason box write into the request
// while the dialog is open, so a cancelled request may be partly changed and should be dropped, as
// the signing commands do.
int SG_RunSignDialog(SG_VALUEPARAM* request, CSG_Module* module) {
  std::unique_ptr<SG_SignDocDlg> dialog(new SG_SignDocDlg(request, module, DialogParent(module)));
  return dialog->exec() == QDialog::Accepted ? 1 : 0;
}

// Works as SG_RunSignDialog does, with the dialog that also sets the certification's permission
// and number.
int SG_RunCertifyDialog(SG_VALUEPARAM* request, CSG_Module* module) {
  std::unique_ptr<SG_CertifyDocDlg> dialog(
      new SG_CertifyDocDlg(request, module, DialogParent(module)));
  return dialog->exec() == QDialog::Accepted ? 1 : 0;
}

// ------------------------------------------------------------ preview

SG_SignaturePreviewWidget::SG_SignaturePreviewWidget(CSG_Module* module, SG_VALUEPARAM* request,
                                                     QWidget* parent)
    : QWidget(parent), m_pModule(module) {
  m_pSigPreview = new CRF_SignaturePreview(this, 0, nullptr);
  pdf_rect rect = RF_doc_rect_default_to_page(request->PageMatrix, request->Rect);
  // The page matrix can swap or flip the sides; normalized, the width and height taken below are
  // not negative.
  rect.Normalize();
  CRF_Reader* reader = ReaderOf(module);
  // The face is described in its own space, from 0,0 to its width and height, so the place on the
  // page plays no part in the preview.
  m_pSigPreview->Create(reader ? reader->m_nSignatureAppearanceMode : 0, vx_wstring(kDefaultFont),
                        pdf_rect(0, rect.right - rect.left, 0, rect.top - rect.bottom));
}

SG_SignaturePreviewWidget::~SG_SignaturePreviewWidget() { delete m_pSigPreview; }

void SG_SignaturePreviewWidget::SetStyleApperance(const RF_SignatureStyle* style) {
  VX_ASSERT(nullptr != m_pSigPreview);
  m_pSigPreview->SetSignatureStyle(style, 1);
}

namespace {

// Clips to the bitmap first, so a rectangle that reaches over the edge is fine. Pixels are taken
// as 32 bits wide. QRect's right and bottom are the last pixels inside, hence the <= and the + 1:
// left 2 and width 4 give right 5, and the fill runs over pixels 2 to 5.
void FillRect(vx_dib* dib, const QRect& rect, uint32_t colour) {
  QRect r = rect.intersected(QRect(0, 0, dib->GetWidth(), dib->GetHeight()));
  for (int y = r.top(); y <= r.bottom(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(dib->GetBuffer() + y * dib->GetPitch());
    std::fill(row + r.left(), row + r.right() + 1, colour);
  }
}

}  // namespace

// Draws the face centred in the widget and returns the frame. It shrinks a face that is too large
// and does not enlarge a small one. A widget without size gives a null image, which paintEvent
// skips.
const QImage& SG_SignaturePreviewWidget::RenderFrame() {
  int w = width(), h = height();
  if (w <= 0 || h <= 0 || !m_pSigPreview) {
    m_Frame = QImage();
    return m_Frame;
  }
  const pdf_rect& rect = m_pSigPreview->GetRect();
  float cw = rect.right - rect.left, ch = rect.top - rect.bottom;
  QScreen* screen = QGuiApplication::primaryScreen();
  // Face sizes are in units of 1/72 inch, so 96 dots per inch give a factor of 1.333. Without a
  // screen the factor is 1.
  float sx = screen ? static_cast<float>(screen->logicalDotsPerInchX() / 72.0) : 1.0f;
  float sy = screen ? static_cast<float>(screen->logicalDotsPerInchY() / 72.0) : 1.0f;
  float r = screen ? static_cast<float>(screen->devicePixelRatio()) : 1.0f;
  float fit = 1;
  // One factor serves both directions, so the proportions stay. A face of 200 by 100 at 96 dpi
  // needs 266.7 by 133.3 pixels; in a widget of 200 by 200 the factors are 0.75 and 1.5, the
  // smaller wins, and the scale becomes 0.75 * 1.333 = 1.
  if (cw > 0 && ch > 0 && (cw * sx * r > w || ch * sy * r > h))
    fit = std::min(w / (cw * sx * r), h / (ch * sy * r));
  float fScaleX = fit * sx * r, fScaleY = fit * sy * r;
  RF_Log(RF_LOG_READER, "fScaleX = %f, fScaleY = %f", fScaleX, fScaleY);
  // What is left over is split evenly. With the scale of 1 from above, the 200 by 100 face gets dx
  // 0 and dy 50, and the matrix puts its top edge at y = 50.
  float dx = (w - cw * fScaleX) / 2, dy = (h - ch * fScaleY) / 2;
  // Flipped so that the face's top is up, scaled and centred.
  vx_matrix matrix(fScaleX, 0, 0, -fScaleY, dx - rect.left * fScaleX, dy + rect.top * fScaleY);
  // The bitmap is kept while the size stays the same. The frame from the last call points into the
  // old buffer, so both ways out after a new bitmap is made give m_Frame a new value.
  if (!m_pFrameDib || m_pFrameDib->GetWidth() != w || m_pFrameDib->GetHeight() != h) {
    m_pFrameDib.reset(new vx_dib);
    if (!m_pFrameDib->Create(w, h, VX_DIB_Rgb32)) {
      m_pFrameDib.reset();
      m_Frame = QImage();
      return m_Frame;
    }
    m_pFrameDib->Clear(0xFFF0F0F0);
    // A fresh bitmap holds no old face, so there is nothing to paint over.
    m_LastFace = QRect();
  }
  // The face's old place goes back to the background.
  if (!m_LastFace.isEmpty()) FillRect(m_pFrameDib.get(), m_LastFace, 0xFFF0F0F0);
  // Whole pixels for the white ground; the matrix keeps the unrounded scale, so the two can differ
  // by a fraction of a pixel.
  int fw = static_cast<int>(std::lround(cw * fScaleX));
  int fh = static_cast<int>(std::lround(ch * fScaleY));
  QRect face((w - fw) / 2, (h - fh) / 2, fw, fh);
  FillRect(m_pFrameDib.get(), face, 0xFFFFFFFF);
  // What the face draws may reach a little past its box.
  m_LastFace = face.adjusted(-2, -2, 2, 2);
  vx_device device;
  device.Attach(m_pFrameDib.get());
  m_pSigPreview->OnDraw(&device, matrix);
  // The image shares the bitmap's buffer and copies nothing. It holds good while m_pFrameDib
  // lives, and drawing into the bitmap changes it.
  m_Frame = QImage(m_pFrameDib->GetBuffer(), w, h, static_cast<int>(m_pFrameDib->GetPitch()),
                   QImage::Format_RGB32);
  return m_Frame;
}

void SG_SignaturePreviewWidget::paintEvent(QPaintEvent*) {
  m_nPaints++;
  // The frame is drawn afresh on each paint, so a changed style or size needs no more than a
  // repaint.
  const QImage& image = RenderFrame();
  if (image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  painter.drawImage(0, 0, image);
}

SG_SignatureCtrl::SG_SignatureCtrl(CSG_Module* module, SG_VALUEPARAM* request, QWidget* parent)
    : QWidget(parent), m_pRequest(request) {
  // The sliders measure from this rectangle, so it is taken once, before they can change the
  // request.
  m_InitRect = RF_doc_rect_default_to_page(request->PageMatrix, request->Rect);
  m_pPreview = new SG_SignaturePreviewWidget(module, request, this);
  m_pHori = new QSlider(Qt::Horizontal, this);
  m_pVert = new QSlider(Qt::Vertical, this);
  m_pHori->setObjectName("horiSlider");
  m_pVert->setObjectName("vertSlider");
  // The middle position 0 stands for the starting size. Values are set before the signals are
  // connected, so building the control leaves the request's rectangle alone.
  m_pHori->setRange(-306, 306);
  m_pVert->setRange(-396, 396);
  m_pHori->setValue(0);
  m_pVert->setValue(0);
  QGridLayout* grid = new QGridLayout(this);
  grid->addWidget(m_pPreview, 0, 0);
  grid->addWidget(m_pVert, 0, 1);
  grid->addWidget(m_pHori, 1, 0);
  // Each slider passes its new value together with the other's present one, because SliderChanged
  // works out both sides at once.
  auto hori = [this](int value) { SliderChanged(value, m_pVert->value()); };
  auto vert = [this](int value) { SliderChanged(m_pHori->value(), value); };
  connect(m_pHori, &QSlider::valueChanged, this, hori);
  // A drag can raise both signals. That does no harm, as the size is worked out from m_InitRect
  // and not added to the last one.
  connect(m_pHori, &QSlider::sliderMoved, this, hori);
  connect(m_pVert, &QSlider::valueChanged, this, vert);
  connect(m_pVert, &QSlider::sliderMoved, this, vert);
}

// Keeps the left and top sides and moves the other two. From 100..200 by 50..80, h = 20 puts the
// right side at 220, and v = 10 puts the bottom at 80 - (30 - 10) = 60. A larger v thus makes the
// face lower in height, a larger h makes it wider.
void SG_SignatureCtrl::SliderChanged(int h, int v) {
  const pdf_rect& init = m_InitRect;
  float width = init.right - init.left, height = init.top - init.bottom;
  pdf_rect rect;
  rect.left = init.left;
  rect.top = init.top;
  // The limits are there to stop the right side from passing the left one, and the bottom from
  // passing the top.
  rect.right = std::max(init.left + width + h, m_pRequest->Rect.left);
  rect.bottom = std::min(init.top - (height - v), m_pRequest->Rect.top);
  m_pRequest->Rect = RF_doc_rect_page_to_default(m_pRequest->PageMatrix, rect);
  UpdatePreviewRect();
}

void SG_SignatureCtrl::UpdatePreviewRect() {
  // A field signed in place keeps its rectangle, so its preview keeps the size it was built with.
  if (m_pRequest->bByField || !GetPreview()) return;
  GetPreview()->UpdateWindowRect(
      RF_doc_rect_default_to_page(m_pRequest->PageMatrix, m_pRequest->Rect));
}

void SG_SignatureCtrl::EnableSliders(bool enable) {
  m_pHori->setEnabled(enable);
  m_pVert->setEnabled(enable);
}

// ------------------------------------------------------------ shared dialog

SG_SignDialogBase::SG_SignDialogBase(SG_VALUEPARAM* request, CSG_Module* module, QWidget* parent)
    : CQV_Dialog(ReaderOf(module), parent), m_pModule(module), m_pRequest(request) {
  // Takes the question-mark button off the title bar.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// Makes the controls both dialogs share and connects them, but gives them no place. It has to run
// before the fonts, seals and preview are set up, as those use the controls, and the request must
// already hold Rect and PageMatrix for the preview.
void SG_SignDialogBase::BuildShared(QWidget* root) {
  // Hands back a plain QWidget pointer, hence the casts to the type just created.
  auto named = [](QWidget* w, const char* name) {
    w->setObjectName(name);
    return w;
  };
  sealComboBox = static_cast<QComboBox*>(named(new QComboBox(root), "sealComboBox"));
  showDatetimeCheckBox = static_cast<QCheckBox*>(
      named(new QCheckBox(tr("Show signature date"), root), "showDatetimeCheckBox"));
  horizontalAlignCheckBox = static_cast<QCheckBox*>(
      named(new QCheckBox(tr("Horizontal layout of handwriting and time"), root),
            "horizontalAlignCheckBox"));
  fontComboBox = static_cast<QFontComboBox*>(named(new QFontComboBox(root), "fontComboBox"));
  fontComboBox->setEditable(false);
  fontSizeComboBox = static_cast<QComboBox*>(named(new QComboBox(root), "fontSizeComboBox"));
  handwrittingButton = static_cast<QPushButton*>(
      named(new QPushButton(tr("Handwrite"), root), "handwrittingButton"));
  readHandwrittingButton = static_cast<QPushButton*>(
      named(new QPushButton(tr("Read Handwritting"), root), "readHandwrittingButton"));
  readHandwrittingButton->hide();
  reasonTextEdit = static_cast<QTextEdit*>(named(new QTextEdit(root), "reasonTextEdit"));
  previewGroupBox =
      static_cast<QGroupBox*>(named(new QGroupBox(tr("Preview"), root), "previewGroupBox"));
  fingerOutputLabel = static_cast<QLabel*>(named(new QLabel(root), "fingerOutputLabel"));
  fingerImageLabel = static_cast<QLabel*>(named(new QLabel(root), "fingerImageLabel"));
  fingerOutputLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  fingerImageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  signButton = static_cast<QPushButton*>(named(new QPushButton(root), "signButton"));
  cancelButton =
      static_cast<QPushButton*>(named(new QPushButton(tr("Cancel"), root), "cancelButton"));
  // Each delegate is a child of its box and is deleted with it.
  for (QComboBox* box : {sealComboBox, static_cast<QComboBox*>(fontComboBox), fontSizeComboBox})
    box->setItemDelegate(new fixed_row_delegate(RFSA_AdaptHeight(32), box));

  m_pPreviewCtrl = new SG_SignatureCtrl(m_pModule, m_pRequest, previewGroupBox);
  m_pPreviewCtrl->setObjectName("previewWidget");

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(sealComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
    // Filling the box raises this signal while the dialog is still being built. Until
    // m_bInitialized is set it is ignored, and SetUpPreview shows the first seal instead.
    if (!m_bInitialized) return;
    ShowSeal(CurrentSeal());
    UpdatePreviewRect();
  });
  // Not held back by m_bInitialized: text set while the dialog is built reaches the preview and
  // the sign button as typed text does.
  connect(reasonTextEdit, &QTextEdit::textChanged, this, [this]() { OnReasonChanged(); });
  connect(fontComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
    if (!m_bInitialized) return;
    GetPreview()->SetFont(RF_QString2VXWS(fontComboBox->currentText()), 1);
    UpdatePreviewRect();
  });
  connect(fontSizeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
    if (!m_bInitialized) return;
    GetPreview()->SetFontSize(fontSizeComboBox->currentData().toFloat(), 1);
    UpdatePreviewRect();
  });
  // clicked comes from the user and not from setChecked, so no test of m_bInitialized is needed.
  // The starting state reaches the preview through SetUpPreview.
  connect(showDatetimeCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
    GetPreview()->SetShowDate(checked, m_pRequest->SignTime, 1);
    UpdatePreviewRect();
  });
  connect(horizontalAlignCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
    GetPreview()->SetHoriAlign(checked, 1);
    UpdatePreviewRect();
  });
  connect(handwrittingButton, &QPushButton::clicked, this, [this]() { OnHandwriting(); });
  connect(signButton, &QPushButton::clicked, this, [this]() {
    // Written before accept, because the caller reads the request once exec has returned. The 0
    // says that the seal is still to be acquired.
    WriteRequest(CurrentSeal(), 0);
    accept();
  });
}

CRF_SignaturePreview* SG_SignDialogBase::GetPreview() const {
  // Null until BuildShared has made the control, which is why the other methods test it.
  return m_pPreviewCtrl ? m_pPreviewCtrl->GetPreview() : nullptr;
}

void SG_SignDialogBase::InitializeFonts() {
  fontComboBox->setCurrentFont(QFont(QString::fromWCharArray(kDefaultFont)));
  QStringList names;
  vx_array_tmpl<float> sizes;
  RF_GetFontSizeList(names, sizes);
  int current = 0;
  // Names and sizes are paired by index, and the shorter list sets the end. The size goes in as
  // item data, which the index handler reads, so the name shown need not be a number.
  for (int i = 0; i < names.size() && i < sizes.GetSize(); ++i) {
    fontSizeComboBox->addItem(names[i], sizes[i]);
    if (names[i] == QString::fromWCharArray(L"\u4e94\u53f7")) current = i;
  }
  // The entry whose name matched becomes current, or the first one when none did.
  if (fontSizeComboBox->count()) fontSizeComboBox->setCurrentIndex(current);
}

// Fills the seal box from a refreshed store and picks the first entry. The box can stay empty when
// there is no store or when each seal is one the page does not list.
void SG_SignDialogBase::LoadCerts() {
  CRF_Reader* reader = ReaderOf(m_pModule);
  CRF_SealStore* store = reader ? reader->GetSealStore() : nullptr;
  if (store) {
    store->RefreshSeals();
    for (int i = 0; i < store->GetSealCount(); ++i) {
      CRF_Seal* seal = store->GetSeal(i);
      if (!seal) continue;
      // A user seal shows only when the page lists it.
      if (seal->GetType() == RF_SEAL_USER && !reader->IsVisibleSeal(seal->GetName())) continue;
      // The item holds a bare pointer: the seal is not owned by the box and must outlive the
      // dialog. CurrentSeal reads it back as the same void pointer type.
      sealComboBox->addItem(RF_VXWS2QString(seal->GetName().c_str()),
                            QVariant::fromValue(static_cast<void*>(seal)));
    }
    if (sealComboBox->count()) sealComboBox->setCurrentIndex(0);
  }
  // Runs without a store too, so that the sign button is off when there is nothing to sign with.
  UpdateButtonStates();
}

// An empty box has no data, and the result is then null. ShowSeal accepts that.
CRF_Seal* SG_SignDialogBase::CurrentSeal() const {
  return static_cast<CRF_Seal*>(sealComboBox->currentData().value<void*>());
}

// Puts the seal's picture and, when there is a certificate, its name and e-mail into the preview.
void SG_SignDialogBase::ShowSeal(CRF_Seal* seal) {
  CRF_SignaturePreview* preview = GetPreview();
  if (!seal || !preview) return;
  // Kept in a member because the preview gets a plain pointer to the bitmap. The old one is freed
  // here and the preview is given the new one straight after, with no drawing in between.
  m_SealDib.reset(SG_DibFromImage(seal->GetSealPic()));
  // The seal picture's resolution decides its size on the face.
  preview->SetSealPic(m_SealDib.get(), seal->GetDpiX(), seal->GetDpiY(), 0);
  // A seal may have no certificate at this point; the signer shown before then stays as it was.
  std::unique_ptr<CRF_Cert> cert(seal->GetCert() ? CRF_Cert::CreateWith(seal->GetCert(), 0)
                                                 : nullptr);
  if (cert) preview->SetSigner(cert->GetSubjectCommonName(), cert->GetSubjectEmail(), 0);
}

// Copies the state of the controls into the preview in one go. It belongs after InitializeFonts
// and LoadCerts, since it reads the font and the chosen seal, and the handlers are still held back
// then.
void SG_SignDialogBase::SetUpPreview() {
  CRF_SignaturePreview* preview = GetPreview();
  if (!preview) return;
  preview->SetFont(RF_QString2VXWS(fontComboBox->currentText()), 1);
  // Given as a number and not read from the size box, whose handler takes over once the dialog is
  // ready.
  preview->SetFontSize(10.5f, 0);
  preview->SetDatetimeFontSize(10.5f, 0);
  preview->SetShowDate(showDatetimeCheckBox->isChecked(), m_pRequest->SignTime, 0);
  preview->SetHoriAlign(horizontalAlignCheckBox->isChecked(), 0);
  preview->SetReason(RF_QString2VXWS(reasonTextEdit->toPlainText()), 0);
  if (sealComboBox->count()) ShowSeal(CurrentSeal());
}

// Recognises a handwritten reason by the image name in the box's HTML. The name must stay the one
// that OnSpenActivityFinished inserts, or a picture would be taken for typed text.
bool SG_SignDialogBase::IsHandwrittingReason() const {
  return reasonTextEdit->toHtml().contains("src=\"image\"");
}

// Once the box holds no handwriting picture, typed or emptied, the picture is dropped and the text
// counts. While the picture is there, text typed beside it does not reach the preview.
void SG_SignDialogBase::OnReasonChanged() {
  CRF_SignaturePreview* preview = GetPreview();
  if (!IsHandwrittingReason()) {
    if (preview) {
      // The preview lets go of the picture first, because it was given the request's pointer and
      // the request replaces its picture below.
      preview->SetReasonPic(nullptr, 300, 300, 0);
      preview->SetReason(RF_QString2VXWS(reasonTextEdit->toPlainText()), 1);
    }
    m_pRequest->SetReasonPicture(QImage(), 300, 300);
    UpdateButtonStates();
  }
  UpdatePreviewRect();
}

void SG_SignDialogBase::OnHandwriting() {
  CRF_Reader* reader = ReaderOf(m_pModule);
  QImage picture;
  float dpiX = 0, dpiY = 0;
  // No reader, a pad that gives no picture and an empty picture all leave the present reason as it
  // is.
  if (!reader || !reader->GetInkPadPicture(&picture, &dpiX, &dpiY) || picture.isNull()) return;
  OnSpenActivityFinished(picture, dpiX, dpiY);
}

// Takes a handwritten picture as the reason: a scaled copy goes into the text box, the picture as
// it came into the request and from there into the preview.
void SG_SignDialogBase::OnSpenActivityFinished(const QImage& picture, float dpiX, float dpiY) {
  if (picture.isNull()) return;
  // Clearing raises textChanged, which drops the request's picture. It must therefore come before
  // SetReasonPicture, or the new picture would be lost.
  reasonTextEdit->clear();
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  // Leaves 10 pixels for the frame and stays at 1 or more. In the sign dialog the box is 311 by
  // 111, so the limit is 301 by 101, and a picture of 600 by 200 becomes 301 by 100.
  QSize box(std::max(1, reasonTextEdit->width() - 10), std::max(1, reasonTextEdit->height() - 10));
  QImage scaled = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // Stored under its name before insertImage refers to it, so the document finds it when it lays
  // out the text.
  reasonTextEdit->document()->addResource(QTextDocument::ImageResource, QUrl("image"), scaled);
  reasonTextEdit->setAlignment(Qt::AlignCenter);
  QTextCursor cursor = reasonTextEdit->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertImage("image");
  // The box shows the copy; the request owns the full picture.
  m_pRequest->SetReasonPicture(picture, dpiX, dpiY);
  // Comes after SetReasonPicture, as the preview shows the picture the request now owns.
  if (CRF_SignaturePreview* preview = GetPreview())
    preview->SetReasonPic(m_pRequest->pReasonPic, dpiX, dpiY, 1);
  UpdatePreviewRect();
  UpdateButtonStates();
}

void SG_SignDialogBase::UpdatePreviewRect() {
  if (m_pPreviewCtrl) m_pPreviewCtrl->UpdatePreviewRect();
}

// Copies the preview's style into the request and, unless the rectangle is to be kept, fits Rect
// to the face. WriteRequest must set pSeal first, because the seal's picture goes into the style.
void SG_SignDialogBase::WriteStyleAndRect(bool keepRect) {
  CRF_SignaturePreview* preview = GetPreview();
  if (!preview) return;
  CRF_Seal* seal = m_pRequest->pSeal;
  m_pRequest->SetStyle(preview->GetStyle(), seal ? seal->GetSealPic() : QImage());
  if (!keepRect) {
    const vx_matrix& m = m_pRequest->PageMatrix;
    // The estimate works in page space, so the rectangle is turned there and back with the same
    // matrix.
    pdf_rect page = RF_doc_rect_default_to_page(m, m_pRequest->Rect);
    m_pRequest->Rect = RF_doc_rect_page_to_default(m, preview->EstimateSignatureRect(page));
  }
}

// Picks the matched seal, writes the request and closes the dialog without a press of the sign
// button. The 1 marks the seal as acquired, and CreateSignature then does not ask for it again.
void SG_SignDialogBase::fingerMatched(CRF_Seal* seal) {
  if (!seal) return;
  for (int i = 0; i < sealComboBox->count(); ++i) {
    if (sealComboBox->itemData(i).value<void*>() == seal) {
      sealComboBox->setCurrentIndex(i);
      break;
    }
  }
  // Called outright, because the box raises no change when the seal was already the current one or
  // is not in the list.
  ShowSeal(seal);
  UpdatePreviewRect();
  WriteRequest(seal, 1);
  accept();
}

void SG_SignDialogBase::showMessage(const QString& text) { fingerOutputLabel->setText(text); }

void SG_SignDialogBase::showImage(const QImage& image) {
  // Fits the picture to the label, whatever its own size.
  fingerImageLabel->setScaledContents(true);
  fingerImageLabel->setPixmap(QPixmap::fromImage(image));
}

// ------------------------------------------------------------ sign dialog

SG_SignDocDlg::SG_SignDocDlg(SG_VALUEPARAM* request, CSG_Module* module, QWidget* parent)
    : SG_SignDialogBase(request, module, parent) {
  CRF_Reader* reader = ReaderOf(module);
  setWindowTitle(tr("Sign"));
  setWindowIcon(QIcon(":/VexoReader/Resources/vexo.png"));
  resize(674, 508);
  setMinimumSize(674, 508);
  // The smallest and largest size are equal, so the window cannot be resized and the fixed places
  // below hold.
  setMaximumSize(674, 508);
  QWidget* root = new QWidget(this);
  root->setFixedSize(674, 508);
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root, 0, Qt::AlignCenter);

  QGroupBox* groupBox_2 = new QGroupBox(tr("Signature"), root);
  groupBox_2->setObjectName("groupBox_2");
  groupBox_2->setGeometry(20, 10, 301, 191);
  groupBox = new QGroupBox(tr("Approval reason [Required]"), root);
  groupBox->setObjectName("groupBox");
  groupBox->setGeometry(330, 10, 331, 191);
  groupBox->setStyleSheet("QGroupBox{color: red;}");
  reasonGroupBox = new QGroupBox(tr("Appearance"), root);
  reasonGroupBox->setObjectName("reasonGroupBox");
  // A group without size keeps the layout, font and size controls out of sight. They must still
  // exist, since SetUpPreview reads them.
  reasonGroupBox->setGeometry(0, 0, 0, 0);
  reviewFormGroupBox = new QGroupBox(tr("Data Review"), root);
  reviewFormGroupBox->setObjectName("reviewFormGroupBox");
  reviewFormGroupBox->setGeometry(20, 210, 301, 231);
  reviewGroupBox = new QGroupBox(tr("Data modify"), root);
  reviewGroupBox->setObjectName("reviewGroupBox");
  // The same place as the "Data Review" group above, so the two cannot be shown side by side.
  reviewGroupBox->setGeometry(20, 210, 301, 231);
  if (request->pReviewControl) {
    reviewGroupBox->setTitle(tr("Data modify [Required]"));
    reviewGroupBox->setStyleSheet("QGroupBox{color: red;}");
  }
  BuildReviewGroups();

  BuildShared(root);
  QLabel* label = new QLabel(tr("Seal:"), groupBox_2);
  label->setObjectName("label");
  label->setGeometry(7, 30, 61, 31);
  label->setAlignment(Qt::AlignCenter);
  // Moves the shared control into this dialog's group; the place set next is then counted from the
  // group's corner.
  sealComboBox->setParent(groupBox_2);
  sealComboBox->setGeometry(70, 30, 201, 31);
  showDatetimeCheckBox->setParent(groupBox_2);
  showDatetimeCheckBox->setGeometry(30, 70, 261, 31);
  lockAllFieldsCheckBox = new QCheckBox(tr("Lock all fields after signed"), groupBox_2);
  lockAllFieldsCheckBox->setObjectName("lockAllFieldsCheckBox");
  lockAllFieldsCheckBox->setGeometry(30, 100, 241, 31);
  reasonComboBox = new QComboBox(groupBox);
  reasonComboBox->setObjectName("reasonComboBox");
  reasonComboBox->setGeometry(10, 30, 191, 31);
  reasonComboBox->setItemDelegate(new fixed_row_delegate(RFSA_AdaptHeight(32), reasonComboBox));
  handwrittingButton->setParent(groupBox);
  handwrittingButton->setGeometry(220, 30, 101, 31);
  readHandwrittingButton->setParent(groupBox);
  readHandwrittingButton->setGeometry(220, 30, 101, 31);
  // Both handwriting buttons have the same place, so this one has to be hidden.
  readHandwrittingButton->hide();
  reasonTextEdit->setParent(groupBox);
  reasonTextEdit->setGeometry(10, 70, 311, 111);
  horizontalAlignCheckBox->setParent(reasonGroupBox);
  horizontalAlignCheckBox->setGeometry(30, 60, 271, 31);
  fontComboBox->setParent(reasonGroupBox);
  fontComboBox->setGeometry(90, 100, 151, 31);
  fontSizeComboBox->setParent(reasonGroupBox);
  fontSizeComboBox->setGeometry(90, 140, 151, 31);
  previewGroupBox->setGeometry(330, 210, 331, 231);
  fingerOutputLabel->setGeometry(30, 450, 231, 48);
  fingerImageLabel->setGeometry(270, 450, 48, 48);
  signButton->setText(tr("Sign"));
  signButton->setShortcut(QKeySequence("Return"));
  signButton->setGeometry(444, 460, 101, 31);
  cancelButton->setGeometry(560, 460, 101, 31);
  m_pPreviewCtrl->setGeometry(10, 20, previewGroupBox->width() - 11,
                              previewGroupBox->height() - 22);

  bool review = request->pReviewControl || !request->ReviewForms.isEmpty();
  // Not offered when certifying, reviewing one field or signing an existing one. The hidden box
  // stays unchecked, so WriteRequest then writes bLockAll as 0.
  lockAllFieldsCheckBox->setVisible(!request->bCertify && !request->pReviewControl &&
                                    !request->pSignField);
  showDatetimeCheckBox->setChecked(reader && reader->m_bSignWithDate);
  // Hidden unless the request certifies, but its state still decides whether the preview shows the
  // date.
  showDatetimeCheckBox->setVisible(request->bCertify != 0);
  reasonTextEdit->setPlaceholderText(tr("Please choose or input your reason!"));

  InitializeFonts();
  // Reasons: "Fill" first when an existing field is signed, else "Empty".
  if (request->pSignField)
    reasonComboBox->addItem(tr("Fill"), tr("Fill"));
  else
    reasonComboBox->addItem(tr("Empty"), QString());
  if (reader)
    for (const QString& reason : reader->m_SignatureReasons)
      reasonComboBox->addItem(reason, reason);
  // Set directly, as the reason box's handler is still held back. "Empty" gives no text, so the
  // sign button stays off until a reason is given, while "Fill" satisfies it at once.
  reasonTextEdit->setPlainText(reasonComboBox->itemData(0).toString());
  connect(reasonComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
    if (!m_bInitialized) return;
    reasonTextEdit->setPlainText(reasonComboBox->currentData().toString());
  });
  InitializeReviewUI();
  InitializeReviewFormUI();
  LoadCerts();
  // After LoadCerts, so that the first seal is there to be shown.
  SetUpPreview();
  if (CRF_SignaturePreview* preview = GetPreview()) preview->SetReview(review ? 1 : 0, 0);
  SetUpReviewPreview();
  // A second handler on the seal box, which runs after the one from BuildShared, as Qt calls them
  // in the order they were connected.
  connect(sealComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
    if (!m_bInitialized) return;
    ShowSealForReview(CurrentSeal());
    UpdateSealForReviewForm();
  });
  UpdatePreviewRect();
  // From here on the index handlers act; the button is brought up to date once by hand.
  m_bInitialized = 1;
  UpdateButtonStates();
  if (request->pReviewControl) {
    // The cursor goes to the new value when it can be edited, with its text selected for typing
    // over, else to the reason.
    if (reviewNewTextEdit->isReadOnly()) {
      reasonTextEdit->setFocus();
    } else {
      reviewNewTextEdit->selectAll();
      reviewNewTextEdit->setFocus();
    }
  }
}

void SG_SignDocDlg::UpdateButtonStates() {
  // Guards against a call before BuildShared has made the controls.
  if (!signButton || !sealComboBox || !reasonTextEdit) return;
  // Signing needs a seal and a reason, written or drawn.
  signButton->setEnabled(sealComboBox->count() > 0 &&
                         (IsHandwrittingReason() || !reasonTextEdit->toPlainText().isEmpty()));
}

void SG_SignDocDlg::WriteRequest(CRF_Seal* seal, int acquired) {
  // A matched fingerprint leaves the review value as it was.
  if (!acquired)
    m_pRequest->wsReviewValue =
        RF_QString2VXWS(SG_GetItemCodeVal(reviewNewTextEdit->toPlainText()));
  // Set before WriteStyleAndRect, which takes the seal's picture from it.
  m_pRequest->pSeal = seal;
  m_pRequest->bSealAcquired = acquired;
  m_pRequest->wsReason = RF_QString2VXWS(reasonTextEdit->toPlainText());
  // With 0 here CreateSignature sets an ACP just when all fields are to be locked.
  m_pRequest->nCertifyPermission = 0;
  m_pRequest->bLockAll = lockAllFieldsCheckBox->isChecked() ? 1 : 0;
  // A field signed in place keeps its rectangle; otherwise it is fitted to the face.
  WriteStyleAndRect(m_pRequest->bByField != 0);
}

// ------------------------------------------------------------ certify dialog

SG_CertifyDocDlg::SG_CertifyDocDlg(SG_VALUEPARAM* request, CSG_Module* module, QWidget* parent)
    : SG_SignDialogBase(request, module, parent) {
  CRF_Reader* reader = ReaderOf(module);
  setWindowTitle(tr("Certify"));
  setWindowIcon(QIcon(":/VexoReader/Resources/vexo.png"));
  resize(676, 537);
  setMinimumSize(676, 537);
  setMaximumSize(676, 537);
  QGroupBox* certifyGroupBox = new QGroupBox(tr("Certify"), this);
  certifyGroupBox->setObjectName("certifyGroupBox");
  certifyGroupBox->setGeometry(20, 10, 301, 271);
  reasonGroupBox = new QGroupBox(tr("Appearance"), this);
  reasonGroupBox->setObjectName("reasonGroupBox");
  reasonGroupBox->setGeometry(20, 290, 301, 181);
  QGroupBox* groupBox = new QGroupBox(tr("Certify Reason"), this);
  groupBox->setObjectName("groupBox");
  groupBox->setGeometry(330, 10, 331, 201);

  BuildShared(this);
  QLabel* label = new QLabel(tr("Seal:"), certifyGroupBox);
  label->setGeometry(20, 31, 51, 31);
  label->setAlignment(Qt::AlignCenter);
  sealComboBox->setParent(certifyGroupBox);
  sealComboBox->setGeometry(80, 30, 201, 31);
  QLabel* label_3 = new QLabel(tr("Permissions after certified:"), certifyGroupBox);
  label_3->setGeometry(20, 70, 171, 31);
  permission1RadioButton = new QRadioButton(tr("No changes allowed"), certifyGroupBox);
  permission1RadioButton->setObjectName("permission1RadioButton");
  permission1RadioButton->setGeometry(50, 100, 201, 31);
  permission2RadioButton =
      new QRadioButton(tr("Form fill-in and digital signatues"), certifyGroupBox);
  permission2RadioButton->setObjectName("permission2RadioButton");
  permission2RadioButton->setGeometry(50, 130, 231, 31);
  permission3RadioButton =
      new QRadioButton(tr("Annotations,form fill-in and digital signatues"), certifyGroupBox);
  permission3RadioButton->setObjectName("permission3RadioButton");
  permission3RadioButton->setGeometry(50, 160, 241, 31);
  // The third choice is set and the other two are disabled, so the request gets permission 3
  // unless one of them is enabled.
  permission3RadioButton->setChecked(true);
  permission1RadioButton->setEnabled(false);
  permission2RadioButton->setEnabled(false);
  visibleCertifyCheckBox = new QCheckBox(tr("Visible"), certifyGroupBox);
  visibleCertifyCheckBox->setObjectName("visibleCertifyCheckBox");
  visibleCertifyCheckBox->setGeometry(20, 190, 121, 31);
  visibleCertifyCheckBox->setChecked(true);
  QLabel* label_6 = new QLabel(tr("Certify Number:"), certifyGroupBox);
  label_6->setGeometry(10, 231, 91, 31);
  label_6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  certifySNLineEdit = new QLineEdit(certifyGroupBox);
  certifySNLineEdit->setObjectName("certifySNLineEdit");
  certifySNLineEdit->setGeometry(110, 230, 181, 31);
  showDatetimeCheckBox->setParent(reasonGroupBox);
  showDatetimeCheckBox->setGeometry(20, 20, 201, 31);
  horizontalAlignCheckBox->setParent(reasonGroupBox);
  horizontalAlignCheckBox->setGeometry(20, 50, 271, 31);
  fontComboBox->setParent(reasonGroupBox);
  fontComboBox->setGeometry(80, 90, 151, 31);
  fontSizeComboBox->setParent(reasonGroupBox);
  fontSizeComboBox->setGeometry(80, 129, 151, 31);
  handwrittingButton->setParent(groupBox);
  handwrittingButton->setGeometry(220, 30, 101, 31);
  readHandwrittingButton->setParent(groupBox);
  readHandwrittingButton->setGeometry(220, 30, 101, 31);
  readHandwrittingButton->hide();
  reasonTextEdit->setParent(groupBox);
  reasonTextEdit->setGeometry(10, 70, 311, 121);
  reasonTextEdit->setPlaceholderText(tr("Please input your reason!"));
  previewGroupBox->setGeometry(330, 220, 331, 251);
  fingerOutputLabel->setGeometry(30, 480, 231, 48);
  fingerImageLabel->setGeometry(270, 480, 48, 48);
  signButton->setText(tr("Certify"));
  signButton->setGeometry(440, 490, 101, 31);
  cancelButton->setGeometry(560, 490, 101, 31);
  m_pPreviewCtrl->setGeometry(10, 20, previewGroupBox->width() - 11,
                              previewGroupBox->height() - 22);

  // Sets all three buttons from the one clicked, so exactly one stays checked.
  auto exclusive = [this](QRadioButton* chosen) {
    for (QRadioButton* b : {permission1RadioButton, permission2RadioButton, permission3RadioButton})
      b->setChecked(b == chosen);
  };
  for (QRadioButton* b : {permission1RadioButton, permission2RadioButton, permission3RadioButton})
    connect(b, &QRadioButton::clicked, this, [exclusive, b]() { exclusive(b); });
  // An invisible certification has no face, so the controls that shape it are disabled and the
  // preview is hidden. The starting state matches, as the box is checked above.
  connect(visibleCertifyCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
    reasonGroupBox->setEnabled(checked);
    previewGroupBox->setEnabled(checked);
    showDatetimeCheckBox->setEnabled(checked);
    horizontalAlignCheckBox->setEnabled(checked);
    m_pPreviewCtrl->setVisible(checked);
  });

  showDatetimeCheckBox->setChecked(reader && reader->m_bSignWithDate);
  InitializeFonts();
  LoadCerts();
  if (reader) {
    certifySNLineEdit->setText(RF_VXWS2QString(reader->m_wsCertifyNumber.c_str()));
    // A fixed number is shown but cannot be edited; WriteRequest still reads it from the box.
    if (reader->m_bCertifyNumberReadOnly) {
      certifySNLineEdit->setReadOnly(true);
      certifySNLineEdit->setEnabled(false);
    }
  }
  SetUpPreview();
  UpdatePreviewRect();
  // The button needs no further update: it depends on the seals alone, and LoadCerts has already
  // set it.
  m_bInitialized = 1;
}

// Unlike signing, certifying asks for no reason, so a seal is enough.
void SG_CertifyDocDlg::UpdateButtonStates() {
  if (signButton && sealComboBox) signButton->setEnabled(sealComboBox->count() > 0);
}

// Marks the request as certifying and takes the permission from the buttons: 1 for the first, 3
// for the third, and 2 otherwise.
void SG_CertifyDocDlg::WriteRequest(CRF_Seal* seal, int acquired) {
  m_pRequest->pSeal = seal;
  m_pRequest->bSealAcquired = acquired;
  m_pRequest->wsReason = RF_QString2VXWS(reasonTextEdit->toPlainText());
  bool visible = visibleCertifyCheckBox->isChecked();
  if (permission1RadioButton->isChecked())
    m_pRequest->nCertifyPermission = 1;
  else
    m_pRequest->nCertifyPermission = permission3RadioButton->isChecked() ? 3 : 2;
  m_pRequest->bCertify = 1;
  m_pRequest->wsCertifyNumber = RF_QString2VXWS(certifySNLineEdit->text());
  if (visible) {
    WriteStyleAndRect(false);
  } else {
    // No style is written for an invisible certification, and the empty rectangle gives the field
    // no area on the page.
    m_pRequest->Rect = pdf_rect();
  }
}

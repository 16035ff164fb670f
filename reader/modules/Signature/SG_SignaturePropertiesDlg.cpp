/*
 * Builds and fills the modal window that shows the verification outcome of one signature field.
 * SG_ShowSignatureProperties either hands over to an installed runner or executes the dialog. The
 * constructor lays out the widgets at fixed positions, connects the slots by object name and then
 * calls InitProperties, which reads the field's signature value, its last stored verify result and
 * the values recorded at signing. The dialog does not verify anything itself: it shows what an
 * earlier check left behind, and the certificate buttons look that result up again at each click.
 */
#include "Signature/SG_SignaturePropertiesDlg.h"

#include <QIcon>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include "Signature/SG_CertPropertiesDlg.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"

namespace {

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }

// The object name matters beyond style sheets: connectSlotsByName pairs it with the
// on_<name>_clicked slots, so renaming a button here silently disconnects its slot. The parent
// owns the widget, so callers do not delete it.
template <typename T>
T* Make(QWidget* parent, const char* name, int x, int y, int w, int h) {
  T* widget = new T(parent);
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

// Verdict texts hold names from certificates and documents: plain text.
QLabel* Label(QWidget* parent, const char* name, int x, int y, int w, int h) {
  QLabel* label = Make<QLabel>(parent, name, x, y, w, h);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Scaled contents stretch the pixmap to the label's own size, so one icon serves both the 31 by 31
// overall mark and the 22 by 22 marks in the group box.
QLabel* Mark(QWidget* parent, const char* name, int x, int y, int w, int h) {
  QLabel* label = Make<QLabel>(parent, name, x, y, w, h);
  label->setScaledContents(true);
  return label;
}

QLineEdit* ReadOnlyLine(QWidget* parent, const char* name, int x, int y, int w, int h) {
  QLineEdit* line = Make<QLineEdit>(parent, name, x, y, w, h);
  line->setReadOnly(true);
  line->setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240);"));
  return line;
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                int h) {
  QLabel* label = Make<QLabel>(parent, name, x, y, w, h);
  label->setText(text);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Null when there is no field or no signature, or when no result is stored for the value. It is
// fetched at click time rather than kept, so a slot does not hold a pointer from when the dialog
// was opened.
CSG_VerifyResult* ResultOf(CSG_SignatureField* field) {
  CSG_SignatureV* value = field ? field->GetSignature() : nullptr;
  return value ? SG_GetLastCheckedResult(value) : nullptr;
}

// Empty by default, which means the real dialog is shown. Setting an empty function restores that.
SG_PropertiesRunner g_Runner;

}  // namespace

void SG_SetSignaturePropertiesRunner(SG_PropertiesRunner runner) { g_Runner = runner; }

// An installed runner replaces the dialog completely, and is called before the reader or parent
// widget is looked up, so it also works without an application. Otherwise the parent is null when
// the module, its reader or the application is missing.
void SG_ShowSignatureProperties(CSG_SignatureField* field, CSG_Module* module) {
  if (g_Runner) {
    g_Runner(field, module);
    return;
  }
  CRF_Reader* reader = module ? module->GetReader() : nullptr;
  CRF_App* app = CRF_App::Get();
  QWidget* parent = app && reader ? app->GetDialogParentWidget(reader) : nullptr;
  SG_SignaturePropertiesDlg dialog(field, module, parent);
  dialog.exec();
}

// The order counts: connectSlotsByName finds children that already exist and are named, so it
// follows the last button, and InitProperties writes into the labels and lines, so it runs at the
// very end.
SG_SignaturePropertiesDlg::SG_SignaturePropertiesDlg(CSG_SignatureField* field, CSG_Module* module,
                                                     QWidget* parent)
    : CQV_Dialog(module ? module->GetReader() : nullptr, parent),
      m_pField(field),
      m_pModule(module) {
  setWindowFlags(windowFlags() & ~Qt::WindowFlags(0x1e000));
  setObjectName(QStringLiteral("SG_SignaturePropertiesDlg"));
  setWindowTitle(tr("Signature Attributes"));
  setWindowIcon(QIcon(QStringLiteral(":/VexoReader/Resources/vexo.png")));
  setFixedSize(RFSA_AdaptWidth(560), RFSA_AdaptHeight(648));
  dateLabel = Caption(this, "dateLabel", tr("Signed time:"), 0, 50, 81, 31);
  groupBox = Make<QGroupBox>(this, "groupBox", 20, 90, 521, 321);
  groupBox->setTitle(tr("Verify Status"));
  modifyDetailLabel = Label(groupBox, "modifyDetailLabel", 60, 20, 451, 111);
  modifyDetailLabel->setWordWrap(true);
  signerMarkLabel = Mark(groupBox, "signerMarkLabel", 20, 150, 22, 22);
  signerDetailLabel = Label(groupBox, "signerDetailLabel", 60, 130, 451, 61);
  signerDetailLabel->setWordWrap(true);
  modifyMarkLabel = Mark(groupBox, "modifyMarkLabel", 20, 60, 22, 21);
  sealMaskMarkLabel = Mark(groupBox, "sealMaskMarkLabel", 20, 210, 22, 22);
  sealMaskDetailLabel = Label(groupBox, "sealMaskDetailLabel", 60, 200, 451, 51);
  sealMaskDetailLabel->setWordWrap(true);
  timeStampDetailLabel = Label(groupBox, "timeStampDetailLabel", 60, 260, 451, 51);
  timeStampDetailLabel->setWordWrap(true);
  timeStampMarkLabel = Mark(groupBox, "timeStampMarkLabel", 20, 270, 22, 22);
  closeButton = Make<QPushButton>(this, "closeButton", 240, 604, 101, 31);
  closeButton->setText(tr("OK"));
  // The close button has no on_closeButton_clicked slot, so it is connected by hand.
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
  approverLineEdit = ReadOnlyLine(this, "approverLineEdit", 90, 420, 341, 31);
  certButton = Make<QPushButton>(this, "certButton", 440, 420, 101, 31);
  certButton->setText(tr("Cert"));
  dateLineEdit = ReadOnlyLine(this, "dateLineEdit", 80, 50, 261, 31);
  signatureValidLabel = Label(this, "signatureValidLabel", 80, 10, 461, 31);
  signatueMarkLabel = Mark(this, "signatueMarkLabel", 30, 10, 31, 31);
  reasonTextEdit = Make<QTextEdit>(this, "reasonTextEdit", 90, 460, 441, 81);
  reasonTextEdit->setReadOnly(true);
  reasonTextEdit->setFrameShape(QFrame::StyledPanel);
  reasonTextEdit->setFrameShadow(QFrame::Sunken);
  reasonTextEdit->setOverwriteMode(false);
  reasonTextEdit->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Caption(this, "approverLabel_2", tr("Timestamp:"), 10, 560, 71, 27);
  timeStampAuthorityLineText = ReadOnlyLine(this, "timeStampAuthorityLineText", 90, 560, 341, 31);
  timeStampCertButton = Make<QPushButton>(this, "timeStampCertButton", 440, 560, 101, 31);
  timeStampCertButton->setText(tr("Timestamp Cert"));
  Caption(this, "approverLabel", tr("Signer:"), 10, 420, 71, 26);
  Caption(this, "reasonLabel", tr("Reason:"), 0, 460, 81, 31);
  QMetaObject::connectSlotsByName(this);
  RFSA_CenterWidget(this);
  InitProperties();
}

// Without a field or a signature value the lines and verdict labels stay empty. The verdicts need
// a completed check, while the date, signer and reason are filled either way.
void SG_SignaturePropertiesDlg::InitProperties() {
  CSG_SignatureV* value = m_pField ? m_pField->GetSignature() : nullptr;
  if (!value) return;
  if (value->IsChecked()) {
    SetSigPropDetails();
  } else {
    modifyDetailLabel->setText(
        tr("The integrity of the document that was signed has not yet been verified."));
    signerDetailLabel->setText(tr("The Signer's identity has not yet been verified."));
    signatueMarkLabel->setPixmap(SG_GetDefaultIcon(2));
    modifyMarkLabel->setPixmap(SG_GetDefaultIcon(2));
  }
  // This may be null, since an unchecked signature can also be opened, so each use below tests it
  // first.
  CSG_VerifyResult* result = SG_GetLastCheckedResult(value);
  // What the signed revision says, not what a later update wrote over it.
  SG_SignedValueInfo signedInfo;
  SG_GetSignedValueInfo(value, signedInfo);
  // The time is recorded as a PDF date string; it is parsed first and then shown in local time.
  pdf_datetime signedTime;
  signedTime.FromPDFDatetimeString(signedInfo.time.UTF8Encode());
  // A time only the signer vouches for says so: it decided nothing about
  // the signer's certificate.
  QString date = QString::fromUtf8(RF_GetLocalDateTimeString(signedTime).c_str());
  if (result && !result->m_nSigningTimeProven) date += tr(" (the signer's own claim)");
  dateLineEdit->setText(date);
  dateLineEdit->setToolTip(result ? result->GetSigningTimeNote() : QString());
  // Enabled again only if the result holds a signer certificate to show. In that case the name
  // comes from the certificate; otherwise it is the name recorded in the signed value.
  certButton->setEnabled(false);
  vx_wstring name;
  if (result && result->m_SignerCertStore.GetCertCount() > 0) {
    certButton->setEnabled(true);
    if (result->GetMasterSignerName(name, 1)) approverLineEdit->setText(Q(name));
  } else {
    approverLineEdit->setText(Q(signedInfo.name));
  }
  // A handwritten reason takes precedence: the recorded text is shown only when there is no
  // picture.
  QImage picture = value->LoadReasonPic();
  if (picture.isNull()) {
    const vx_wstring& reason = signedInfo.reason;
    QString text = reason.IsEmpty() ? tr("Not available") : Q(reason);
    if (!signedInfo.changed.empty())
      text += QStringLiteral("\n") + tr("(changed after signing; the signed values are shown)");
    reasonTextEdit->setPlainText(text);
  } else {
    // Leaves a 10 pixel allowance in each direction: the 441 by 81 box gives 431 by 71. A 200 by
    // 142 picture is limited by height and becomes 100 by 71; a smaller picture is enlarged by the
    // same rule.
    QSize room(reasonTextEdit->width() - 10, reasonTextEdit->height() - 10);
    m_ReasonImage = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QTextDocument* document = reasonTextEdit->document();
    // The document finds the picture by this name, so it must equal the one given to the image
    // format below. Without the resource the inserted image would have nothing to draw.
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("image")),
                          m_ReasonImage);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignCenter);
    // Centring belongs to the paragraph and not to the image, so it is set on the block that
    // receives the picture.
    cursor.setBlockFormat(centred);
    QTextImageFormat image;
    image.setName(QStringLiteral("image"));
    image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cursor.insertImage(image);
  }
  timeStampCertButton->setEnabled(false);
  if (result && result->m_TimeStampCertStore.GetCertCount() > 0) {
    timeStampCertButton->setEnabled(true);
    timeStampAuthorityLineText->setText(Q(result->GetTimeStampSigner()));
  } else {
    timeStampAuthorityLineText->setText(tr("Not available"));
  }
}

// Called by InitProperties after it has found a value, so the field and its signature are not
// tested again here.
void SG_SignaturePropertiesDlg::SetSigPropDetails() {
  CSG_SignatureV* value = m_pField->GetSignature();
  CSG_VerifyResult* result = SG_GetLastCheckedResult(value);
  if (!result) {
    for (QLabel* mark : {signatueMarkLabel, signerMarkLabel, sealMaskMarkLabel, timeStampMarkLabel})
      mark->setPixmap(SG_GetDefaultIcon(2));
    return;
  }
  // The certify value selects the wording of the title, the modification text and the signer text;
  // the seal and time-stamp texts do not depend on it.
  int certify = value->IsCertifiable();
  signatureValidLabel->setText(result->GetReturnTitle(certify));
  // The overall mark is taken from the field, whereas the smaller marks come from the stored
  // result.
  signatueMarkLabel->setPixmap(m_pField->GetStatesIcon());
  modifyDetailLabel->setText(result->GetModifiedStatusDetail(certify));
  modifyMarkLabel->setPixmap(result->GetModifiedStatusIcon());
  signerDetailLabel->setText(result->GetSignerStatusDetail(GetReader(), certify));
  signerMarkLabel->setPixmap(result->GetSignerStatusIcon());
  sealMaskDetailLabel->setText(result->GetSealMaskStatusDetail());
  sealMaskMarkLabel->setPixmap(result->GetSealMaskStatusIcon());
  timeStampDetailLabel->setText(result->GetTimeStampDetail());
  timeStampMarkLabel->setPixmap(result->GetTimeStampIcon());
}

void SG_SignaturePropertiesDlg::on_certButton_clicked() {
  CSG_VerifyResult* result = ResultOf(m_pField);
  if (!result || result->m_SignerCertStore.GetCertCount() == 0) return;
  // Prefers the certificate identified as the signer and falls back to the first in the store. The
  // count test above guarantees that there is a first one.
  X509* cert = result->m_pSigner ? result->m_pSigner : result->m_SignerCertStore.GetFirst();
  SG_CertPropertiesDlg dialog(GetReader(), cert, this);
  RFSA_CenterWidget(&dialog);
  dialog.exec();
}

void SG_SignaturePropertiesDlg::on_timeStampCertButton_clicked() {
  CSG_VerifyResult* result = ResultOf(m_pField);
  if (!result || result->m_SignerCertStore.GetCertCount() == 0 ||
      result->m_TimeStampCertStore.GetCertCount() == 0)
    return;
  // Same choice as for the signer: the identified time-stamp certificate, else the first of the
  // time-stamp store.
  X509* cert = result->m_pTimeStampSigner ? result->m_pTimeStampSigner
                                          : result->m_TimeStampCertStore.GetFirst();
  SG_CertPropertiesDlg dialog(GetReader(), cert, this);
  RFSA_CenterWidget(&dialog);
  dialog.exec();
}

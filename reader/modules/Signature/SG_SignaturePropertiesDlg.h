// What is known about one verified signature: the verdicts with their
// icons, signer, time, reason (text or handwritten picture) and time-stamp
// authority, with the certificates one click away.
#ifndef SG_SIGNATUREPROPERTIESDLG_H
#define SG_SIGNATUREPROPERTIESDLG_H

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

#include "framework/reader/rf_dialog_bases.h"

class CSG_Module;
class CSG_SignatureField;

// Runs the dialog modally for the field on the reader's dialog parent;
// tests put a runner of their own in its place.
void SG_ShowSignatureProperties(CSG_SignatureField* field, CSG_Module* module);
typedef std::function<void(CSG_SignatureField*, CSG_Module*)> SG_PropertiesRunner;
void SG_SetSignaturePropertiesRunner(SG_PropertiesRunner runner);

class SG_SignaturePropertiesDlg : public CQV_Dialog {
  Q_OBJECT
 public:
  SG_SignaturePropertiesDlg(CSG_SignatureField* field, CSG_Module* module, QWidget* parent);

  QLabel* dateLabel;
  QGroupBox* groupBox;
  QLabel* modifyDetailLabel;
  QLabel* signerMarkLabel;
  QLabel* signerDetailLabel;
  QLabel* modifyMarkLabel;
  QLabel* sealMaskMarkLabel;
  QLabel* sealMaskDetailLabel;
  QLabel* timeStampDetailLabel;
  QLabel* timeStampMarkLabel;
  QPushButton* closeButton;
  QLineEdit* approverLineEdit;
  QPushButton* certButton;
  QLineEdit* dateLineEdit;
  QLabel* signatureValidLabel;
  QLabel* signatueMarkLabel;
  QTextEdit* reasonTextEdit;
  QLineEdit* timeStampAuthorityLineText;
  QPushButton* timeStampCertButton;
  // The handwritten reason as placed in the reason box; null without one.
  QImage ReasonImage() const { return m_ReasonImage; }

 public slots:
  void on_certButton_clicked();
  void on_timeStampCertButton_clicked();

 private:
  void InitProperties();
  void SetSigPropDetails();
  CSG_SignatureField* m_pField;
  CSG_Module* m_pModule;
  QImage m_ReasonImage;
};

#endif  // SG_SIGNATUREPROPERTIESDLG_H

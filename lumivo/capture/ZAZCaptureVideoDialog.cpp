/*
 * Wraps one video capture widget in a dialog and passes settings down to it and results back up.
 * The widget's exit signal ends the dialog, and the getters read the widget's own state, so
 * nothing is copied here. The widget is a child of the dialog: results have to be read before the
 * dialog is destroyed.
 */
#include "ZAZCaptureVideoDialog.h"

#include <QVBoxLayout>

#include "ZAZCaptureVideoWidget.h"

ZAZCaptureVideoDialog::ZAZCaptureVideoDialog(QWidget* parent)
    : CQV_Dialog(nullptr, parent), m_widget(new ZAZCaptureVideoWidget(this)) {
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_widget);
  // Joined by signature text at run time, so a changed parameter list on either side still
  // compiles but leaves the dialog open.
  connect(m_widget, SIGNAL(cameraExited(bool, const QString&)), this,
          SLOT(onCameraExited(bool, const QString&)));
}

void ZAZCaptureVideoDialog::SetGlobalParams(const QString& server, const QString& userId,
                                            const QString& projectId, const QString& tcId) {
  m_widget->SetGlobalParams(server, userId, projectId, tcId);
}

void ZAZCaptureVideoDialog::SetOCRParams(const QString& ocrText, int ocrMode) {
  m_widget->SetOCRParams(ocrText, ocrMode);
}

void ZAZCaptureVideoDialog::SetCanOCR(bool canOcr) { m_widget->SetCanOCR(canOcr); }

bool ZAZCaptureVideoDialog::isForOCR() const { return m_widget->isForOCR(); }

QString ZAZCaptureVideoDialog::capturedFilePath() const { return m_widget->capturedFilePath(); }

QString ZAZCaptureVideoDialog::getOCRTextCache() const { return m_widget->getOCRTextCache(); }

QMap<QString, QVariant> ZAZCaptureVideoDialog::getOCRLSCache() const {
  return m_widget->getOCRLSCache();
}

// Left by OK or by cancel: the dialog is accepted either way, and the
// host tells a cancel by the empty path.
void ZAZCaptureVideoDialog::onCameraExited(bool, const QString&) { accept(); }

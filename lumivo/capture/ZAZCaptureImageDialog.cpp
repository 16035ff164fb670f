/*
 * Wraps the capture widget in a dialog: settings are forwarded to the widget, its cameraExited
 * signal ends the dialog, and the results are read back through the same widget.
 */
#include "ZAZCaptureImageDialog.h"

#include <QVBoxLayout>

#include "ZAZCaptureImageWidget.h"

ZAZCaptureImageDialog::ZAZCaptureImageDialog(QWidget* parent)
    : CQV_Dialog(nullptr, parent), m_widget(new ZAZCaptureImageWidget(this)) {
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_widget);
  connect(m_widget, &ZAZCaptureImageWidget::cameraExited, this,
          &ZAZCaptureImageDialog::onCameraExited);
}

void ZAZCaptureImageDialog::SetGlobalParams(const QString& server, const QString& userId,
                                            const QString& projectId, const QString& tcId) {
  m_widget->SetGlobalParams(server, userId, projectId, tcId);
}

void ZAZCaptureImageDialog::SetOCRParams(const QString& ocrText, int ocrMode) {
  m_widget->SetOCRParams(ocrText, ocrMode);
}

void ZAZCaptureImageDialog::SetCanOCR(bool canOcr) { m_widget->SetCanOCR(canOcr); }

bool ZAZCaptureImageDialog::isForOCR() const { return m_widget->isForOCR(); }

// The result lives in the child widget, so it must be read before the dialog is destroyed. The
// file itself outlives both.
QString ZAZCaptureImageDialog::capturedImageFilePath() const {
  return m_widget->capturedImageFilePath();
}

QString ZAZCaptureImageDialog::getOCRTextCache() const { return m_widget->getOCRTextCache(); }

QMap<QString, QVariant> ZAZCaptureImageDialog::getOCRLSCache() const {
  return m_widget->getOCRLSCache();
}

// The arguments can be ignored: the widget stores its result before it emits the signal, so the
// getters are already valid when exec returns.
void ZAZCaptureImageDialog::onCameraExited(bool, bool, const QString&) {
  // A cancel is accepted too; the empty path tells it.
  accept();
}

#include "FingerSampleActiveX.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <cmath>

#include "FingerSample.h"
#include "framework/reader/rf_app.h"

namespace {

int Scale(int value, float zoom) { return static_cast<int>(std::lround(value * zoom)); }

}  // namespace

FingerSampleActiveX::FingerSampleActiveX(QWidget* parent) : QWidget(parent) {
  m_pLayout = new QHBoxLayout(this);
  m_pLayout->setContentsMargins(0, 0, 0, 0);
  m_pLayout->setSpacing(0);
  m_pFingerSample = new FingerSample(this);
  // A plain child, not a window of its own.
  m_pFingerSample->setWindowFlags(Qt::Widget);
  m_pFingerSample->SetFireFunc(&FingerSampleActiveX::FingerSample_fireEvent, this);
  m_pLayout->addWidget(m_pFingerSample);
}

FingerSampleActiveX::~FingerSampleActiveX() {
  if (m_pFingerSample) {
    m_pFingerSample->StopFingerMonitor();
    m_pFingerSample->close();
    delete m_pFingerSample;
    m_pFingerSample = nullptr;
  }
}

void FingerSampleActiveX::FingerSample_fireEvent(void*, const QString&, const QStringList&) {}

void FingerSampleActiveX::SetVisible(bool visible) {
  if (CRF_App* app = CRF_App::Get()) app->SetPluginVisible("fingerSample", visible);
  if (visible)
    m_pFingerSample->StartFingerMonitor();
  else
    m_pFingerSample->StopFingerMonitor();
}

void FingerSampleActiveX::SetGeometry(int left, int top, int width, int height) {
  CRF_App* app = CRF_App::Get();
  if (!app) return;
  const float zoom = app->m_fZoomFactor;
  app->SetPluginGeometry("fingerSample", Scale(left, zoom), Scale(top, zoom), Scale(width, zoom),
                         Scale(height, zoom));
}

QString FingerSampleActiveX::GetThumbnail() {
  QImage image = grab().toImage();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "png")) return QString();
  return QString::fromLatin1(bytes.toBase64());
}

void FingerSampleActiveX::SetUID(const QString& uid) { m_pFingerSample->SetUID(uid); }

void FingerSampleActiveX::SetFPParams(const QString& fp_params_json_string) {
  m_pFingerSample->SetFPParams(fp_params_json_string);
}

QString FingerSampleActiveX::GetFPParams() { return m_pFingerSample->GetFPParams(); }

void FingerSampleActiveX::Clear() { m_pFingerSample->Clear(); }

bool FingerSampleActiveX::event(QEvent* e) { return QWidget::event(e); }

#include "VexoReaderActiveX.h"

#include <cmath>

#include <QDir>
#include <QHBoxLayout>

#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"

VexoReaderActiveX::VexoReaderActiveX(bool, QWidget* parent)
    : QWidget(parent), m_pReader(nullptr), m_pLayout(nullptr) {
  m_pReader = new VexoReader(this, 1);
  m_pReader->SetExecScriptFunc(&VexoReaderActiveX::ExecScript, this);
  m_pReader->SetFireFunc(&VexoReaderActiveX::FireEvent, this);
  m_pReader->setWindowFlags(Qt::Widget);
  m_pReader->setAcceptDrops(false);
  m_pLayout = new QHBoxLayout(this);
  m_pLayout->setContentsMargins(0, 0, 0, 0);
  m_pLayout->setSpacing(0);
  m_pLayout->addWidget(m_pReader);
}

VexoReaderActiveX::~VexoReaderActiveX() {
  CRF_App* app = CRF_App::Get();
  // The application must not keep a reader that is gone.
  if (app && m_pReader) app->RemoveReader(m_pReader);
  delete m_pReader;
  m_pReader = nullptr;
}

int VexoReaderActiveX::ScaleByZoom(int value, float zoom) {
  return static_cast<int>(std::lround(static_cast<double>(value) * zoom));
}

void VexoReaderActiveX::SetVisible(bool visible) {
  RF_Log(RF_LOG_READER, "SetVisible(%s)", visible ? "true" : "false");
  CRF_App* app = CRF_App::Get();
  if (app) {
    app->SetPluginVisible("reader", visible);
    if (visible && m_pReader) app->SetCurrentReader(m_pReader);
  }
  emit visibleChanged(visible);
}

void VexoReaderActiveX::SetGeometry(int left, int top, int width, int height) {
  RF_Log(RF_LOG_READER, "SetGeometry(%d, %d, %d, %d)", left, top, width, height);
  CRF_App* app = CRF_App::Get();
  if (!app) return;
  float zoom = app->m_fZoomFactor;
  app->SetPluginGeometry("reader", ScaleByZoom(left, zoom), ScaleByZoom(top, zoom),
                         ScaleByZoom(width, zoom), ScaleByZoom(height, zoom));
}

bool VexoReaderActiveX::OpenFile(QString file_path) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "OpenFile(%s)", file_path.toUtf8().constData());
  QString path = file_path;
  if (path.isEmpty()) {
    path = RF_GetOpenFileName(m_pReader, tr("Open"), QStringLiteral("."),
                              QStringLiteral("PDF File(*.pdf)"));
    if (path.isEmpty()) return false;
    path = QDir::toNativeSeparators(path);
  }
  vx_wstring wide = RF_QString2VXWS(path);
  return m_pReader->OpenFile(wide.c_str(), 0) != 0;
}

void VexoReaderActiveX::FireEvent(void*, const QString& event, const QStringList& arguments) {
  // The page hears the reader's events once the facade's signals exist; until
  // then they are only written down, without their arguments (field values).
  RF_Log(RF_LOG_READER, "event %s, %d arguments", event.toUtf8().constData(),
         static_cast<int>(arguments.size()));
}

bool VexoReaderActiveX::ExecScript(void*, QString script, const QStringList&) {
  // No framework request runs script in the page.
  RF_Log(RF_LOG_READER, "ExecScript refused: %d characters", static_cast<int>(script.size()));
  return false;
}

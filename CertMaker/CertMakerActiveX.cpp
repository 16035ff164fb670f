/*
 * Embeds the certificate maker in a page widget and passes properties and calls on to it. Results
 * travel the other way: the maker calls a static function with this widget as context, and that
 * function picks the signal to emit by the event's name. Visibility and geometry go through shared
 * helpers under the plugin's name instead of being set on the widget here.
 */
#include "CertMakerActiveX.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

#include "CertMaker.h"
#include "cm_common.h"

CertMakerActiveX::CertMakerActiveX(QWidget* parent) : QWidget(parent) {
  m_pMaker = new CertMaker(true, this);
  m_pMaker->SetFireFunc(&CertMakerActiveX::CertMaker_fireEvent, this);
  // A QMainWindow is a top-level window even with a parent; clearing its flags turns it into a
  // plain child that the layout can hold.
  m_pMaker->setWindowFlags(Qt::WindowFlags());
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_pMaker);
  if (QPushButton* exit = m_pMaker->findChild<QPushButton*>(QStringLiteral("exitButton")))
    exit->hide();
  if (QPushButton* make = m_pMaker->findChild<QPushButton*>(QStringLiteral("makeCertButton")))
    make->move(make->x() + 190, make->y());
  QCoreApplication::processEvents();
}

CertMakerActiveX::~CertMakerActiveX() {
  // The callback goes first because its context is this object: the maker must not hold that
  // pointer while it closes.
  m_pMaker->SetFireFunc(nullptr, nullptr);
  m_pMaker->close();
  delete m_pMaker;
  m_pMaker = nullptr;
}

bool CertMakerActiveX::event(QEvent* event) { return QWidget::event(event); }

// Names other than the two below are dropped, and value(0) yields an empty string when the maker
// sends no arguments.
void CertMakerActiveX::CertMaker_fireEvent(void* context, const QString& name,
                                           const QStringList& args) {
  CertMakerActiveX* self = static_cast<CertMakerActiveX*>(context);
  if (!self) return;
  if (name == QLatin1String("makeCertSuccess"))
    emit self->makeCertSuccess(args.value(0));
  else if (name == QLatin1String("makeCertFailed"))
    emit self->makeCertFailed(args.value(0));
}

void CertMakerActiveX::SetVisible(bool visible) { CM_SetPluginVisible("certMaker", visible); }

void CertMakerActiveX::SetGeometry(int left, int top, int width, int height) {
  CM_SetPluginGeometry("certMaker", left, top, width, height);
}

QString CertMakerActiveX::GetThumbnail() { return CM_Thumbnail(this); }

void CertMakerActiveX::SetCertParams(QString cert_params_json_string) {
  // An empty string leaves the maker's settings as they are.
  if (!cert_params_json_string.isEmpty()) m_pMaker->SetCertParams(cert_params_json_string);
}

QString CertMakerActiveX::get_UserAPI() const { return m_pMaker->GetUserAPI(); }
QString CertMakerActiveX::get_CertApplyAPI() const { return m_pMaker->m_CertApplyAPI; }
QString CertMakerActiveX::get_CertUploadAPI() const { return m_pMaker->m_CertUploadAPI; }
bool CertMakerActiveX::get_IsOfficial() const { return m_pMaker->IsOfficial(); }
QString CertMakerActiveX::get_CertID() const { return m_pMaker->GetCertID(); }
bool CertMakerActiveX::get_LockParams() const { return m_pMaker->IsLockParams(); }

void CertMakerActiveX::put_UserAPI(QString urlString) { m_pMaker->SetUserAPI(urlString); }
void CertMakerActiveX::put_CertApplyAPI(QString urlString) { m_pMaker->m_CertApplyAPI = urlString; }
void CertMakerActiveX::put_CertUploadAPI(QString urlString) {
  m_pMaker->m_CertUploadAPI = urlString;
}
void CertMakerActiveX::put_IsOfficial(bool is_official) { m_pMaker->SetOfficial(is_official); }
void CertMakerActiveX::put_CertID(QString cid) { m_pMaker->SetCertID(cid); }
void CertMakerActiveX::put_LockParams(bool lock_params) { m_pMaker->SetLockParams(lock_params); }

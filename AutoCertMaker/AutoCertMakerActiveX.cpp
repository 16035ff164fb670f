/*
 * Embeds the batch maker in a page widget and translates between the two. Property reads and
 * writes go straight to the child window, while its events arrive as a name with string arguments
 * in a static callback and leave as typed Qt signals. The callback is registered in the
 * constructor with this object as context and withdrawn first in the destructor.
 */
#include "AutoCertMakerActiveX.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

#include "AutoCertMaker.h"
#include "cm_common.h"

AutoCertMakerActiveX::AutoCertMakerActiveX(QWidget* parent) : QWidget(parent) {
  m_pMaker = new AutoCertMaker(this);
  m_pMaker->SetFireFunc(&AutoCertMakerActiveX::AutoCertMaker_fireEvent, this);
  // A QMainWindow is a top-level window by default; clearing the flags makes it a plain child that
  // the layout can hold.
  m_pMaker->setWindowFlags(Qt::WindowFlags());
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_pMaker);
  if (QPushButton* exit = m_pMaker->findChild<QPushButton*>(QStringLiteral("exitPushButton")))
    exit->hide();
  // With Exit hidden, the button moves into the free space, from x 800 to 900.
  if (QPushButton* batch =
          m_pMaker->findChild<QPushButton*>(QStringLiteral("batchMakeCertPushButton")))
    batch->move(batch->x() + 100, batch->y());
  QCoreApplication::processEvents();
}

AutoCertMakerActiveX::~AutoCertMakerActiveX() {
  // Deleting the maker waits for its worker, so the callback is cut first and no event reaches
  // this object while it is being destroyed.
  m_pMaker->SetFireFunc(nullptr, nullptr);
  m_pMaker->close();
  delete m_pMaker;
  m_pMaker = nullptr;
}

void AutoCertMakerActiveX::AutoCertMaker_fireEvent(void* context, const QString& name,
                                                   const QStringList& args) {
  AutoCertMakerActiveX* self = static_cast<AutoCertMakerActiveX*>(context);
  if (!self) return;
  // value(n) gives an empty string for a missing argument, which toInt() turns into 0; other names
  // are ignored.
  if (name == QLatin1String("makeSingleCertSuccess"))
    emit self->makeSingleCertSuccess(args.value(0).toInt(), args.value(1));
  else if (name == QLatin1String("makeSingleCertFailed"))
    emit self->makeSingleCertFailed(args.value(0).toInt(), args.value(1));
  else if (name == QLatin1String("batchMakeCertFinished"))
    emit self->batchMakeCertFinished(args.value(0));
}

void AutoCertMakerActiveX::SetVisible(bool visible) {
  CM_SetPluginVisible("autoCertMaker", visible);
}

void AutoCertMakerActiveX::SetGeometry(int left, int top, int width, int height) {
  CM_SetPluginGeometry("autoCertMaker", left, top, width, height);
}

QString AutoCertMakerActiveX::GetThumbnail() { return CM_Thumbnail(this); }

QString AutoCertMakerActiveX::get_UserAPI() const { return m_pMaker->GetUserAPI(); }
QString AutoCertMakerActiveX::get_CertApplyAPI() const { return m_pMaker->m_CertApplyAPI; }
QString AutoCertMakerActiveX::get_CertUploadAPI() const { return m_pMaker->m_CertUploadAPI; }

void AutoCertMakerActiveX::put_UserAPI(QString urlString) { m_pMaker->SetUserAPI(urlString); }
void AutoCertMakerActiveX::put_CertApplyAPI(QString urlString) {
  m_pMaker->m_CertApplyAPI = urlString;
}
void AutoCertMakerActiveX::put_CertUploadAPI(QString urlString) {
  m_pMaker->m_CertUploadAPI = urlString;
}

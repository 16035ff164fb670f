// The users' seals the page hands the window: one at a time on the GUI
// thread, or a batch on the seal worker, whose decoded seals come back as
// posted events so that the seal store only ever changes on this thread.
// Also the seals offered for signing and the seal password cache.
#include <openssl/x509.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "VexoLoadCertsThread.h"
#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_thread_join.h"
#include "framework/security/rf_seal.h"

namespace {

// Lives beside the window on the GUI thread and puts the seals of the
// current batch into the store; seals of a batch stopped since are
// dropped.
class seal_receiver : public QObject {
 public:
  explicit seal_receiver(VexoReader* reader) : QObject(reader), m_pReader(reader) {}
  bool event(QEvent* event) override {
    if (event->type() != VexoSealReadyEvent::kType) return QObject::event(event);
    CRF_ThreadJoin::Received();
    VexoSealReadyEvent* ready = static_cast<VexoSealReadyEvent*>(event);
    if (ready->m_pParts && ready->m_nBatch == m_pReader->CurrentSealBatch())
      m_pReader->ApplySeal(*ready->m_pParts);
    return true;
  }

 private:
  VexoReader* m_pReader;
};

}  // namespace

bool VexoReader::AddSeal(const QString& json) {
  if (json.isEmpty()) return false;
  QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
  VexoSealRequest request;
  if (!doc.isObject() || !VexoSealRequest::FromJson(doc.object(), request)) return false;
  return __AddSeal(request);
}

bool VexoReader::__AddSeal(const VexoSealRequest& request) {
  VexoSealParts parts;
  // Both downloads first: a seal is never half added.
  if (!VexoFetchSealParts(nullptr, nullptr, request, parts)) return false;
  ApplySeal(parts);
  return true;
}

void VexoReader::AddSeal(const QString& userId, const QString& userName, const QByteArray& pem,
                         const QByteArray& pkcs12) {
  VexoSealParts parts;
  if (!VexoDecodeSealParts(pem, pkcs12, parts)) return;
  parts.request.userId = userId;
  parts.request.userName = userName;
  ApplySeal(parts);
}

void VexoReader::ApplySeal(const VexoSealParts& parts) {
  CRF_SealStore* store = GetSealStore();
  if (!store || !parts.cert || parts.commonName.isEmpty()) return;
  vx_wstring name = RF_QString2VXWS(parts.commonName);
  CRF_Seal* seal = store->GetSeal(name);
  if (!seal) {
    seal = store->AddUserSeal(name);
    if (!seal) return;
    QString userName = parts.request.userName.isEmpty() ? parts.commonName : parts.request.userName;
    seal->m_UserID = RF_QString2VXWS(parts.request.userId);
    seal->m_UserName = RF_QString2VXWS(userName);
  }
  X509* cert = X509_dup(parts.cert);
  if (!cert) return;
  // A key unlocked from the old key file belongs to the old certificate:
  // it must be unlocked again from the new one before it signs.
  seal->SetPrivateKey(nullptr);
  seal->SetCertChain(nullptr);
  seal->SetCert(cert);
  seal->SetP12Data(reinterpret_cast<const unsigned char*>(parts.pkcs12.constData()),
                   parts.pkcs12.size());
  if (!parts.picture.isNull()) seal->SetSealPic(parts.picture, parts.dpiX, parts.dpiY);
  seal->m_FingerPassword = parts.request.fingerPassword;
  seal->m_FingerTemplates = parts.request.fingerTemplates;
}

void VexoReader::RemoveSeal(const QString& name) {
  if (name.isEmpty()) return;
  if (CRF_SealStore* store = GetSealStore()) store->RemoveSeal(RF_QString2VXWS(name));
}

void VexoReader::SetSealPass(const QString& name, const QString& password) {
  if (name.isEmpty()) return;
  QByteArray bytes = password.toLocal8Bit();
  if (CRF_SealStore* store = GetSealStore())
    store->SetSealPassword(RF_QString2VXWS(name), std::string(bytes.constData(), bytes.size()));
  bytes.fill('\0');
}

bool VexoReader::BatchAddSeals(const QString& json) {
  if (json.isEmpty()) return false;
  QObject* receiver =
      findChild<QObject*>(QStringLiteral("__seal_receiver"), Qt::FindDirectChildrenOnly);
  if (!receiver) {
    receiver = new seal_receiver(this);
    receiver->setObjectName(QStringLiteral("__seal_receiver"));
  }
  // Seals of the running batch still on their way are dropped from now.
  m_nSealBatch++;
  StartWorker(WORKER_SEALS, new VexoLoadCertsThread(receiver, json, m_nSealBatch));
  return true;
}

void VexoReader::ClearSeals() {
  m_nSealBatch++;
  StopWorker(WORKER_SEALS);
  if (CRF_SealStore* store = GetSealStore()) store->RemoveAllSeals();
}

void VexoReader::SetVisibleSeals(const QString& json) {
  if (json.isEmpty()) return;
  m_VisibleSeals.RemoveAll();
  QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
  if (!doc.isArray()) return;
  for (const QJsonValue& value : doc.array())
    if (value.isString() && !value.toString().isEmpty())
      m_VisibleSeals.Add(RF_QString2VXWS(value.toString()));
}

void VexoReader::ClearVisibleSeals() { m_VisibleSeals.RemoveAll(); }

#include "VexoLoadCertsThread.h"

#include <openssl/crypto.h>
#include <openssl/pem.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_scramble.h"
#include "framework/network/rf_network.h"
#include "framework/security/rf_cert_pcks11.h"

namespace {

std::string Utf8(const QJsonValue& value) {
  return value.isString() ? value.toString().toStdString() : std::string();
}

}  // namespace

bool VexoSealRequest::FromJson(const QJsonObject& object, VexoSealRequest& out) {
  VexoSealRequest request;
  request.certURL = object.value(QLatin1String("cURL")).toString();
  request.keyURL = object.value(QLatin1String("kURL")).toString();
  if (request.certURL.isEmpty() || request.keyURL.isEmpty()) return false;
  request.userId = object.value(QLatin1String("user_id")).toString();
  request.userName = object.value(QLatin1String("user_name")).toString();
  std::string pass = Utf8(object.value(QLatin1String("fp_pass")));
  if (!pass.empty()) request.fingerPassword = RF_PassDecrypt(pass);
  QJsonValue fingers = object.value(QLatin1String("user_fp"));
  if (fingers.isObject()) {
    QJsonObject fp = fingers.toObject();
    std::string uid = Utf8(fp.value(QLatin1String("uid")));
    for (int digit = 1; digit <= 5; digit++) {
      std::string text = Utf8(fp.value(QStringLiteral("finger%1").arg(digit)));
      if (text.empty()) continue;
      std::string plain = RF_FP_Decrypt(text, uid);
      // A template that unscrambles to nothing is no template.
      if (!plain.empty())
        request.fingerTemplates.emplace_back(plain.data(), static_cast<int>(plain.size()));
      OPENSSL_cleanse(&plain[0], plain.size());
    }
  }
  out = std::move(request);
  return true;
}

QByteArray VexoSealRequest::LogText(const QString& json) {
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
  // What does not parse may hold anything: only its length is logged.
  if (!doc.isObject()) return QByteArray("### (") + QByteArray::number(json.size()) + ")";
  QJsonObject object = doc.object();
  for (const char* key : {"fp_pass", "user_fp"})
    if (object.contains(QLatin1String(key)))
      object.insert(QLatin1String(key), QStringLiteral("###"));
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool VexoParseSealBatch(const QString& json, QList<VexoSealRequest>& out) {
  out.clear();
  if (json.isEmpty()) return false;
  QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
  if (!doc.isArray()) return false;
  for (const QJsonValue& element : doc.array()) {
    VexoSealRequest request;
    if (element.isObject() && VexoSealRequest::FromJson(element.toObject(), request))
      out.append(std::move(request));
  }
  return true;
}

bool VexoDecodeSealParts(const QByteArray& pem, const QByteArray& pkcs12, VexoSealParts& out) {
  if (pem.isEmpty() || pkcs12.isEmpty()) return false;
  BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
  X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  if (!cert) return false;
  CRF_Cert view(cert);
  QString name = RF_VXWS2QString(view.GetSubjectCommonName().c_str());
  if (name.isEmpty()) {
    X509_free(cert);
    return false;
  }
  // The picture goes by its own resolution, not a fixed box: a mask drawn
  // at 600 dpi is as large on paper as the same mask at 300.
  QImage picture = view.LoadSealPic();
  if (!picture.isNull()) {
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    float dpiX = static_cast<float>(picture.dotsPerMeterX() / 39.37008);
    float dpiY = static_cast<float>(picture.dotsPerMeterY() / 39.37008);
    out.dpiX = dpiX > 0 ? dpiX : 300;
    out.dpiY = dpiY > 0 ? dpiY : 300;
    // The mask's paper must not hide what lies under the seal.
    for (int y = 0; y < picture.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        if (row[x] == 0xFFFFFFFFu) row[x] = 0x00FFFFFFu;
    }
  }
  X509_free(out.cert);
  out.cert = cert;
  out.commonName = name;
  out.pkcs12 = pkcs12;
  out.picture = picture;
  return true;
}

bool VexoFetchSealParts(QThread* thread, QNetworkAccessManager* manager,
                        const VexoSealRequest& request, VexoSealParts& out) {
  QByteArray pem;
  vx_wstring certURL = RF_QString2VXWS(request.certURL);
  if (!CRF_Network::GetServerFileData(thread, manager, certURL.c_str(), pem, false) ||
      pem.isEmpty())
    return false;
  // A certificate that does not load spares the key file's download.
  VexoSealParts probe;
  if (!VexoDecodeSealParts(pem, QByteArray("-"), probe)) return false;
  if (thread && thread->isInterruptionRequested()) return false;
  QByteArray pkcs12;
  vx_wstring keyURL = RF_QString2VXWS(request.keyURL);
  if (!CRF_Network::GetServerFileData(thread, manager, keyURL.c_str(), pkcs12, false) ||
      pkcs12.isEmpty())
    return false;
  if (!VexoDecodeSealParts(pem, pkcs12, out)) return false;
  out.request = request;
  return true;
}

VexoLoadCertsThread::VexoLoadCertsThread(QObject* receiver, const QString& json, quint64 batch)
    : VexoWorkerThread(receiver, nullptr, "__BatchAddSeals"), m_Json(json), m_nBatch(batch) {}

void VexoLoadCertsThread::run() {
  QList<VexoSealRequest> seals;
  VexoParseSealBatch(m_Json, seals);
  {
    QNetworkAccessManager manager;
    for (const VexoSealRequest& request : seals) {
      if (isInterruptionRequested()) break;
      std::unique_ptr<VexoSealParts> parts(new VexoSealParts);
      // A seal that fails is left out; the batch goes on.
      if (!VexoFetchSealParts(this, &manager, request, *parts)) continue;
      if (isInterruptionRequested()) break;
      PostToWindow(new VexoSealReadyEvent(m_nBatch, parts.release()));
    }
  }
  OPENSSL_thread_stop();
}

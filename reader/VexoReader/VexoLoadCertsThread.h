// The users' seals that the page hands over: their descriptions, what the
// downloads of one seal give once decoded, and the worker that loads a batch.
// Downloads and decoding run where the caller is (the worker's own thread
// for a batch); the seal store only ever changes on the GUI thread, where
// the window takes each decoded seal from a posted event.
#ifndef VEXO_LOAD_CERTS_THREAD_H
#define VEXO_LOAD_CERTS_THREAD_H

#include <openssl/x509.h>

#include <QByteArray>
#include <QEvent>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "VexoWorker.h"

class QNetworkAccessManager;
class QThread;

// One seal object of the page: {"cURL", "kURL", "user_id", "user_name",
// "fp_pass", "user_fp": {"uid", "finger1" ... "finger5"}}, its fingerprint
// password and templates already unscrambled.
struct VexoSealRequest {
  QString userId;
  QString userName;
  QString certURL;
  QString keyURL;
  std::string fingerPassword;
  std::vector<QByteArray> fingerTemplates;

  // False for a value that is no object or lacks "cURL" or "kURL".
  static bool FromJson(const QJsonObject& object, VexoSealRequest& out);
  // The seal object text as it may be logged: "fp_pass" and "user_fp"
  // (when present) read "###".
  static QByteArray LogText(const QString& json);
};

// The elements of a batch text in order; false for an empty text or one
// that is no JSON array. Elements that are no usable seal are left out.
bool VexoParseSealBatch(const QString& json, QList<VexoSealRequest>& out);

// A seal's certificate, key file and picture, ready for the store.
struct VexoSealParts {
  VexoSealParts() = default;
  ~VexoSealParts() { X509_free(cert); }
  VexoSealParts(const VexoSealParts&) = delete;
  VexoSealParts& operator=(const VexoSealParts&) = delete;

  VexoSealRequest request;
  X509* cert = nullptr;
  QString commonName;
  QByteArray pkcs12;
  // The picture of the certificate's seal mask, opaque white made clear,
  // and the resolution it is drawn at (300 when it records none).
  QImage picture;
  float dpiX = 300;
  float dpiY = 300;
};

// The certificate (PEM) and key file bytes as parts; false when the
// certificate does not load, has no common name or a part is empty.
bool VexoDecodeSealParts(const QByteArray& pem, const QByteArray& pkcs12, VexoSealParts& out);

// Downloads the certificate then the key file (on `manager`, waiting in
// slices that end on the thread's interruption when a thread is given)
// and decodes them; false on any failure, with nothing kept.
bool VexoFetchSealParts(QThread* thread, QNetworkAccessManager* manager,
                        const VexoSealRequest& request, VexoSealParts& out);

// Carries one decoded seal of a batch to the GUI thread.
class VexoSealReadyEvent : public QEvent {
 public:
  static const QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x2D2);
  VexoSealReadyEvent(quint64 batch, VexoSealParts* parts)
      : QEvent(kType), m_nBatch(batch), m_pParts(parts) {}
  quint64 m_nBatch;
  std::unique_ptr<VexoSealParts> m_pParts;
};

// Loads the seals of a batch text, one after the other, and posts each to
// the receiver; stops before the next seal, or inside a download within
// one wait slice, once interruption is requested.
class VexoLoadCertsThread : public VexoWorkerThread {
  Q_OBJECT
 public:
  VexoLoadCertsThread(QObject* receiver, const QString& json, quint64 batch);

 protected:
  void run() override;

 private:
  QString m_Json;
  quint64 m_nBatch;
};

#endif  // VEXO_LOAD_CERTS_THREAD_H

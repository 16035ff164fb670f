// The seal chain the page starts before the user signs: a trust bundle
// (rURL), the user's certificate (cURL), its PKCS#12 file (kURL) and, when
// the certificate carries no seal picture, the picture (iURL). Writing rURL
// starts it; each finished download starts the next, so the page writes the
// other three addresses first. The chain ends quietly at the first step
// that fails; failed or cancelled downloads reach the page through the
// reader's own download slots.
#include <QSettings>
#include <QUrl>

#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"
#include "vx/vx_dib.h"
#include "vx/vx_stream.h"

namespace {

// The bytes of a finished download; empty without any.
QByteArray StreamBytes(vxi_stream_writer* stream) {
  if (!stream || !stream->GetBuffer() || stream->GetSize() <= 0) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(stream->GetBuffer()), stream->GetSize());
}

}  // namespace

bool VexoReaderActiveX::IsTrustAnchorAddress(const QString& url) {
  // Roots decide whose signatures the reader trusts, so only the trial's
  // own server may hand them out, and only over verified TLS.
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
  const QUrl server(settings.value(QStringLiteral("server")).toString());
  const QUrl address(url);
  return address.isValid() && address.scheme() == QLatin1String("https") &&
         address.userInfo().isEmpty() && server.isValid() &&
         server.scheme() == QLatin1String("https") && !address.host().isEmpty() &&
         address.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
         address.port(443) == server.port(443);
}

// ------------------------------------------------------------ properties

void VexoReaderActiveX::put_RURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_RURL(%s)", LogURL(value).constData());
  m_RURL = value;
  if (value.isEmpty()) return;
  emit rURLChanged(value);

  if (!IsTrustAnchorAddress(value)) {
    RF_Log(RF_LOG_READER, "put_RURL: refused, trust roots come only from the server over https");
    return;
  }
  QByteArray bundle;
  const vx_wstring address = RF_QString2VXWS(value);
  if (!CRF_Network::GetServerFileData(nullptr, nullptr, address.c_str(), bundle, false)) {
    RF_Log(RF_LOG_READER, "put_RURL: the trust roots did not arrive");
    return;
  }
  CRF_CertStore* store = m_pReader->GetSystemCertStore();
  if (!store || !store->AddLookup(bundle)) {
    RF_Log(RF_LOG_READER, "put_RURL: no certificate in the trust roots");
    return;
  }
  RF_Log(RF_LOG_READER, "put_RURL: trust roots added");
  if (m_CURL.isEmpty()) return;
  StartSealDownload(m_CURL, SLOT(curl_stream_downloaded(vxi_stream_writer*)));
}

void VexoReaderActiveX::put_CURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_CURL(%s)", LogURL(value).constData());
  m_CURL = value;
  if (!value.isEmpty()) emit cURLChanged(value);
}

void VexoReaderActiveX::put_KURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_KURL(%s)", LogURL(value).constData());
  m_KURL = value;
  if (!value.isEmpty()) emit kURLChanged(value);
}

void VexoReaderActiveX::put_IURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_IURL(%s)", LogURL(value).constData());
  m_IURL = value;
  emit iURLChanged(value);
}

// Reading gives the empty text (no password reaches the page); a write is
// only acknowledged and never logged.
void VexoReaderActiveX::put_CertPass(QString value) { emit certPassChanged(value); }

// ------------------------------------------------------------ the chain

void VexoReaderActiveX::StartSealDownload(const QString& url, const char* slot) {
  CRF_App* app = CRF_App::Get();
  if (!m_pReader || !app) return;
  RF_Log(RF_LOG_READER, "seal download: %s", LogURL(url).constData());
  CRF_Network* network = new CRF_Network(m_pReader->GetProgressBar(), m_pReader);
  network->m_Cookie = RF_VXWS2QString(m_pReader->m_wsCookie.c_str());
  connect(network, SIGNAL(Tabrix_download_stream_success(vxi_stream_writer*)), this, slot);
  connect(network, SIGNAL(Tabrix_download_network_failed(VX_LPCWSTR, int, QString)), m_pReader,
          SLOT(urlOpenFailed(VX_LPCWSTR, int, QString)));
  connect(network, SIGNAL(Tabrix_download_network_canceled(VX_LPCWSTR)), m_pReader,
          SLOT(urlOpenCanceled(VX_LPCWSTR)));
  network->downloadFileStream(app->GetCertUrlNAM(), url);
}

void VexoReaderActiveX::curl_stream_downloaded(vxi_stream_writer* pFileStream) {
  const QByteArray bytes = StreamBytes(pFileStream);
  if (!m_pReader || bytes.isEmpty()) return;
  CRF_Cert cert;
  if (!cert.LoadPEM(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size())) {
    RF_Log(RF_LOG_READER, "curl_stream_downloaded: no PEM certificate");
    return;
  }
  const vx_wstring name = cert.GetSubjectCommonName();
  if (name.IsEmpty()) {
    RF_Log(RF_LOG_READER, "curl_stream_downloaded: the certificate names no one");
    return;
  }
  CRF_SealStore* store = m_pReader->GetSealStore();
  if (!store) return;
  m_DownloadedSealName = RF_VXWS2QString(name.c_str());
  CRF_Seal* seal = store->GetSeal(name);
  if (!seal) seal = store->AddUserSeal(name);
  if (!seal) return;
  // A known name gets the new certificate; no second seal is made.
  seal->SetCert(cert.Detach());
  RF_Log(RF_LOG_READER, "curl_stream_downloaded: certificate of the seal added");
  if (!m_KURL.isEmpty())
    StartSealDownload(m_KURL, SLOT(kurl_stream_downloaded(vxi_stream_writer*)));
}

void VexoReaderActiveX::kurl_stream_downloaded(vxi_stream_writer* pFileStream) {
  const QByteArray bytes = StreamBytes(pFileStream);
  if (!m_pReader || bytes.isEmpty() || m_DownloadedSealName.isEmpty()) return;
  CRF_SealStore* store = m_pReader->GetSealStore();
  CRF_Seal* seal = store ? store->GetSeal(RF_QString2VXWS(m_DownloadedSealName)) : nullptr;
  if (!seal) return;
  seal->SetP12Data(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
  RF_Log(RF_LOG_READER, "kurl_stream_downloaded: PKCS#12 of the seal added");
  if (seal->GetCert()) {
    float dpiX = 300, dpiY = 300;
    CRF_Cert view(seal->GetCert());
    vx_dib_source* carried = view.LoadSealPic(dpiX, dpiY);
    if (carried) {
      delete carried;
      QImage picture = view.LoadSealPic().convertToFormat(QImage::Format_ARGB32);
      // The mask's paper is opaque white: it must not hide the page.
      for (int y = 0; y < picture.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
          if (row[x] == 0xFFFFFFFFu) row[x] = 0x00FFFFFFu;
      }
      seal->SetSealPic(picture, dpiX, dpiY);
      RF_Log(RF_LOG_READER, "kurl_stream_downloaded: seal picture from the certificate");
      return;
    }
  }
  if (!m_IURL.isEmpty())
    StartSealDownload(m_IURL, SLOT(iurl_stream_downloaded(vxi_stream_writer*)));
}

void VexoReaderActiveX::iurl_stream_downloaded(vxi_stream_writer* pFileStream) {
  const QByteArray bytes = StreamBytes(pFileStream);
  if (!m_pReader || bytes.isEmpty() || m_DownloadedSealName.isEmpty()) return;
  CRF_SealStore* store = m_pReader->GetSealStore();
  CRF_Seal* seal = store ? store->GetSeal(RF_QString2VXWS(m_DownloadedSealName)) : nullptr;
  if (!seal) return;
  float dpiX = 300, dpiY = 300;
  QImage picture = CRF_Seal::LoadSealPic(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         bytes.size(), dpiX, dpiY);
  if (picture.isNull()) {
    RF_Log(RF_LOG_READER, "iurl_stream_downloaded: no PNG picture");
    return;
  }
  seal->SetSealPic(picture, dpiX, dpiY);
  RF_Log(RF_LOG_READER, "iurl_stream_downloaded: seal picture added");
}

/*
 * Answers what the web engine asks on behalf of a page: logins, permissions, certificates, script
 * boxes and file choices. Questions for the user go through the installed page dialogs, and the
 * reply is handed back to the engine. SetTrustedOrigin stores the server's origin for the whole
 * process in two forms: one grants device permissions without asking, the other is written into a
 * script that removes the web channel from documents of other origins. Each page keeps its own
 * copy of that script and renews it when a navigation is requested.
 */
#include "ZAZWebPage.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <QAuthenticator>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QWebEngineCertificateError>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "ZAZPageDialogs.h"
#include "framework/base/rf_fileinfo.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_local_access.h"

namespace {
// Guards both origin strings and the map of answers, which all pages share. It is not recursive,
// so it must not be held while a dialog runs.
QMutex g_PermissionLock;
QString g_TrustedOrigin;
// The same origin in the form documents see it.
QString g_TrustedDocumentOrigin;
// The name by which a page finds its own guard again among its scripts.
const char kChannelGuardName[] = "lumivo-channel-guard";
// Answers given for other origins, by origin and feature, for the process.
QMap<QPair<QString, int>, bool> g_PermissionAnswers;

// The words complete the question "Allow %1 to use %2?" and go through tr at the call. Features
// without a case, such as MouseLock, read as "a device".
const char* FeatureName(QWebEnginePage::Feature feature) {
  switch (feature) {
    case QWebEnginePage::Geolocation:
      return "your location";
    case QWebEnginePage::MediaAudioCapture:
      return "your microphone";
    case QWebEnginePage::MediaVideoCapture:
      return "your camera";
    case QWebEnginePage::MediaAudioVideoCapture:
      return "your camera and microphone";
    case QWebEnginePage::Notifications:
      return "notifications";
    case QWebEnginePage::DesktopVideoCapture:
    case QWebEnginePage::DesktopAudioVideoCapture:
      return "your screen";
    default:
      return "a device";
  }
}
}  // namespace

ZAZWebPage::ZAZWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
  connect(this, &QWebEnginePage::authenticationRequired, this,
          &ZAZWebPage::handleAuthenticationRequired);
  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          &ZAZWebPage::handleFeaturePermissionRequested);
  connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
          &ZAZWebPage::handleProxyAuthenticationRequired);
  connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
          &ZAZWebPage::handleRegisterProtocolHandlerRequested);
  connect(this, &QWebEnginePage::selectClientCertificate, this,
          &ZAZWebPage::handleSelectClientCertificate);
  // Installed at construction, so the guard is in place before the page's first load.
  UpdateChannelGuard();
}

// Both forms change under one lock, so no reader sees the old one beside the new one. Existing
// pages keep their guard script until their next navigation request.
void ZAZWebPage::SetTrustedOrigin(const QUrl& server) {
  QMutexLocker lock(&g_PermissionLock);
  g_TrustedOrigin = CRF_LocalAccess::OriginOf(server);
  g_TrustedDocumentOrigin = DocumentOrigin(server);
}

// Builds the text that self.origin gives for a document: lower-case scheme and host, plus the port
// unless it is the scheme's default. HTTPS on port 443 loses the port, on 8443 it keeps it, and
// HTTP on 443 keeps it too. Path, query and user name are dropped. An invalid URL or one without a
// host gives an empty string, which the guard treats as no trusted origin.
QString ZAZWebPage::DocumentOrigin(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return QString();
  QUrl origin;
  origin.setScheme(url.scheme().toLower());
  origin.setHost(url.host().toLower());
  int port = url.port();
  bool defaultPort = (origin.scheme() == QLatin1String("http") && port == 80) ||
                     (origin.scheme() == QLatin1String("https") && port == 443);
  if (port >= 0 && !defaultPort) origin.setPort(port);
  return origin.toString(QUrl::FullyEncoded);
}

QString ZAZWebPage::ChannelGuardSource(const QString& trustedOrigin) {
  // The transport is put in place when the document's script context is
  // made, before any script of the document runs; this runs first of
  // those scripts. self.origin is "null" for file:, data:, about: and
  // sandboxed documents.
  QString quoted = QString::fromUtf8(
      QJsonDocument(QJsonArray{trustedOrigin}).toJson(QJsonDocument::Compact).mid(1));
  // The origin is encoded as a one-element JSON array for its quoting: ["x"] loses its first
  // character above and its last here, leaving "x" as a script literal with special characters
  // escaped.
  quoted.chop(1);
  // With an empty trusted origin the early return is never taken, so the transport is removed from
  // each document. The qt object itself goes only when nothing else is left in it.
  return QStringLiteral(
             "(function () {\n"
             "  var trusted = %1;\n"
             "  if (trusted !== '' && self.origin === trusted) return;\n"
             "  if (typeof qt !== 'object' || qt === null) return;\n"
             "  delete qt.webChannelTransport;\n"
             "  if (Object.keys(qt).length === 0) delete self.qt;\n"
             "})();\n")
      .arg(quoted);
}

void ZAZWebPage::UpdateChannelGuard() {
  QString trusted;
  {
    QMutexLocker lock(&g_PermissionLock);
    trusted = g_TrustedDocumentOrigin;
  }
  // Works on this page's own scripts, after the lock has been released.
  QWebEngineScriptCollection& collection = scripts();
  const QList<QWebEngineScript> old = collection.findScripts(QLatin1String(kChannelGuardName));
  // Both tests are needed: on the first call no script exists yet, though an empty trusted origin
  // would already equal the initial m_GuardedOrigin.
  if (!old.isEmpty() && trusted == m_GuardedOrigin) return;
  // The old guard must go: left beside the new one it would still remove the channel from
  // documents of the new origin.
  for (const QWebEngineScript& script : old) collection.remove(script);
  QWebEngineScript guard;
  guard.setName(QLatin1String(kChannelGuardName));
  guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // The transport object lives in the page's own script world, so a guard in an isolated world
  // would not see it.
  guard.setWorldId(QWebEngineScript::MainWorld);
  // Each frame is judged by its own origin, so a foreign frame inside a trusted page loses the
  // channel as well.
  guard.setRunsOnSubFrames(true);
  guard.setSourceCode(ChannelGuardSource(trusted));
  collection.insert(guard);
  m_GuardedOrigin = trusted;
}

bool ZAZWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // The server may have been changed in the settings since the last
  // document: the next one is judged against the current origin.
  UpdateChannelGuard();
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

// Null when the page is not shown in a QWebEngineView; the dialogs then open without a parent.
QWidget* ZAZWebPage::DialogParent() const {
  QWebEngineView* v = qobject_cast<QWebEngineView*>(view());
  return v ? v->window() : nullptr;
}

// On cancel the authenticator is replaced by a null one, which tells the engine to give up the
// login rather than try empty credentials.
void ZAZWebPage::AskCredentials(const QString& info, QAuthenticator* auth) {
  QString user, password;
  if (ZAZ_GetPageDialogs()->AskCredentials(DialogParent(), info, &user, &password)) {
    auth->setUser(user);
    auth->setPassword(password);
  } else {
    *auth = QAuthenticator();
  }
}

void ZAZWebPage::handleAuthenticationRequired(const QUrl& requestUrl, QAuthenticator* auth) {
  // Realm and address come from the site and end up in a label that may read markup, hence the
  // escaping. Passing both to one arg call keeps a "%2" inside the realm from being filled in.
  QString info = tr("Enter username and password for \"%1\" at %2")
                     .arg(auth->realm().toHtmlEscaped(), requestUrl.toString().toHtmlEscaped());
  AskCredentials(info, auth);
}

void ZAZWebPage::handleProxyAuthenticationRequired(const QUrl&, QAuthenticator* auth,
                                                   const QString& proxyHost) {
  AskCredentials(tr("Connect to proxy \"%1\" using:").arg(proxyHost.toHtmlEscaped()), auth);
}

// Decides in three steps: the trusted origin is granted at once, an earlier answer for the same
// origin and feature is reused, and otherwise the user is asked and the answer kept. A refusal is
// remembered like a consent, so a page cannot repeat its question until the user gives in.
void ZAZWebPage::handleFeaturePermissionRequested(const QUrl& securityOrigin,
                                                  QWebEnginePage::Feature feature) {
  QString origin = CRF_LocalAccess::OriginOf(securityOrigin);
  bool granted = false;
  bool known = false;
  {
    QMutexLocker lock(&g_PermissionLock);
    // Without the empty check, an origin that cannot be determined would equal a trusted origin
    // that is not set, and be granted.
    if (!origin.isEmpty() && origin == g_TrustedOrigin) {
      granted = known = true;
    } else {
      auto it = g_PermissionAnswers.find(qMakePair(origin, static_cast<int>(feature)));
      if (it != g_PermissionAnswers.end()) {
        granted = it.value();
        known = true;
      }
    }
  }
  // The lock is released before asking, because the dialog runs an event loop in which another
  // permission request can arrive and take the same lock.
  if (!known) {
    granted = ZAZ_GetPageDialogs()->AskYesNo(
        DialogParent(), tr("Permission Request"),
        tr("Allow %1 to use %2?").arg(origin, tr(FeatureName(feature))));
    QMutexLocker lock(&g_PermissionLock);
    g_PermissionAnswers.insert(qMakePair(origin, static_cast<int>(feature)), granted);
  }
  // The engine matches the answer to its request by the URL it passed in, not by the normalised
  // text used as the key.
  setFeaturePermission(securityOrigin, feature,
                       granted ? PermissionGrantedByUser : PermissionDeniedByUser);
}

// The answer is not stored: each request asks again.
void ZAZWebPage::handleRegisterProtocolHandlerRequested(
    QWebEngineRegisterProtocolHandlerRequest request) {
  bool yes = ZAZ_GetPageDialogs()->AskYesNo(
      DialogParent(), tr("Permission Request"),
      tr("Allow %1 to open all %2 links?").arg(request.origin().host(), request.scheme()));
  if (yes)
    request.accept();
  else
    request.reject();
}

void ZAZWebPage::handleSelectClientCertificate(QWebEngineClientCertificateSelection selection) {
  QList<QSslCertificate> offered = selection.certificates().toList();
  // With nothing to offer, no dialog is shown. The range check below covers -1 for cancel as well
  // as a bad index from another dialog implementation, and selectNone still answers the request so
  // that it can go on.
  int index = offered.isEmpty() ? -1
                                : ZAZ_GetPageDialogs()->PickCertificate(
                                      DialogParent(), selection.host().host(), offered);
  if (index >= 0 && index < offered.size())
    selection.select(offered.at(index));
  else
    selection.selectNone();
}

// True only if the chain leads to a certificate in the PEM file at caPath and the first
// certificate is valid for the host as a TLS server. The system's certificate store is not
// consulted. An empty chain or host, an unreadable file or one without certificates gives false.
bool ZAZWebPage::ChainVerifiesToApplicationCA(const QList<QSslCertificate>& chain,
                                              const QString& host, const QString& caPath) {
  if (chain.isEmpty() || host.isEmpty()) return false;
  QFile file(caPath);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QList<QSslCertificate> anchors = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
  if (anchors.isEmpty()) return false;
  // Qt's certificate is handed to OpenSSL through its DER bytes. The caller owns the result, which
  // is null if parsing fails.
  auto toX509 = [](const QSslCertificate& cert) -> X509* {
    QByteArray der = cert.toDer();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    return d2i_X509(nullptr, &p, der.size());
  };
  X509_STORE* store = X509_STORE_new();
  for (const QSslCertificate& anchor : anchors) {
    if (X509* x = toX509(anchor)) {
      // The store takes its own reference, so the local one is released right after.
      X509_STORE_add_cert(store, x);
      X509_free(x);
    }
  }
  X509* leaf = toX509(chain.first());
  // The rest of the chain, sent by the site, only helps to build a path; it never serves as an
  // anchor. The stack takes over each pushed certificate, and sk_X509_pop_free releases them.
  STACK_OF(X509)* untrusted = sk_X509_new_null();
  for (int i = 1; i < chain.size(); ++i) {
    if (X509* x = toX509(chain.at(i))) sk_X509_push(untrusted, x);
  }
  bool ok = false;
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  if (leaf && ctx && X509_STORE_CTX_init(ctx, store, leaf, untrusted) == 1) {
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
    // Requires a certificate fit for a server, so one issued by the same authority purely for
    // clients fails.
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    QByteArray hostBytes = host.toUtf8();
    // An address is matched against the certificate's IP names, a name
    // against its DNS names.
    bool named =
        QHostAddress().setAddress(host)
            ? X509_VERIFY_PARAM_set1_ip_asc(param, hostBytes.constData()) == 1
            : X509_VERIFY_PARAM_set1_host(param, hostBytes.constData(), hostBytes.size()) == 1;
    // If the host could not be set, verification is skipped and the result stays false; otherwise
    // the name would go unchecked.
    ok = named && X509_verify_cert(ctx) == 1;
  }
  // The context only borrows the store, leaf and stack, so it is freed before them. The free calls
  // accept null, which covers a leaf that did not parse.
  X509_STORE_CTX_free(ctx);
  sk_X509_pop_free(untrusted, X509_free);
  X509_free(leaf);
  X509_STORE_free(store);
  return ok;
}

bool ZAZWebPage::certificateError(const QWebEngineCertificateError& error) {
  // Only a site certified by the application's own authority passes; any
  // other error (self-signed, wrong host, expired, unknown issuer) fails.
  if (!error.isOverridable()) return false;
  CRF_App* app = CRF_App::Get();
  if (!app) return false;
  return ChainVerifiesToApplicationCA(error.certificateChain(), error.url().host(),
                                      app->GetServerCAPath());
}

void ZAZWebPage::javaScriptAlert(const QUrl&, const QString& msg) {
  ZAZ_GetPageDialogs()->AlertOrConfirm(tr("Javascript Alert"), msg, false);
}

bool ZAZWebPage::javaScriptConfirm(const QUrl&, const QString& msg) {
  return ZAZ_GetPageDialogs()->AlertOrConfirm(tr("Javascript Confirm"), msg, true);
}

// Builds one "label(patterns)" filter from the page's accept list. A mapped MIME type supplies
// "label|patterns", split at the bar; an extension without a mapping becomes a pattern itself, so
// ".abc" alone gives "*.abc(*.abc)". Several entries share one label: unmapped ".abc" and ".xyz"
// give "Custom file(*.abc;*.xyz)", and entries that yield no pattern are skipped. An empty list
// gives no filter.
QString ZAZWebPage::UploadFilter(const QStringList& accepted) {
  if (accepted.isEmpty()) return QString();
  QString label, patterns;
  if (accepted.size() == 1) {
    const QString& entry = accepted.first();
    QString filter = RF_MIME2FileFilter(entry);
    if (!filter.isEmpty()) {
      label = filter.section(QLatin1Char('|'), 0, 0);
      patterns = filter.section(QLatin1Char('|'), 1, 1);
    } else if (entry.startsWith(QLatin1Char('.'))) {
      label = patterns = QLatin1Char('*') + entry;
    }
  } else {
    label = tr("Custom file");
    for (const QString& entry : accepted) {
      if (entry.isEmpty()) continue;
      QString filter = RF_MIME2FileFilter(entry);
      QString pattern;
      if (!filter.isEmpty())
        pattern = filter.section(QLatin1Char('|'), 1, 1);
      else if (entry.startsWith(QLatin1Char('.')))
        pattern = QLatin1Char('*') + entry;
      if (pattern.isEmpty()) continue;
      if (!patterns.isEmpty()) patterns += QLatin1Char(';');
      patterns += pattern;
    }
  }
  return label + QLatin1Char('(') + patterns + QLatin1Char(')');
}

// The page's earlier selection, the unnamed argument, is not used to preset the chooser.
QStringList ZAZWebPage::chooseFiles(FileSelectionMode mode, const QStringList&,
                                    const QStringList& acceptedMimeTypes) {
  QString filter = UploadFilter(acceptedMimeTypes);
  if (mode == FileSelectOpenMultiple) return ZAZ_GetPageDialogs()->ChooseFiles(tr("Open"), filter);
  // A cancelled chooser gives an empty list (never one empty path, which
  // the browser would take as a chosen file).
  QString one = ZAZ_GetPageDialogs()->ChooseFile(tr("Open"), filter);
  return one.isEmpty() ? QStringList() : QStringList(one);
}

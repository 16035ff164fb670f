// The page behind every web view of the shell: answers the browser's
// requests for a decision or for user input (log-ins, permissions, client
// certificates, certificate errors, alerts, file choosers).
#ifndef ZAZ_WEB_PAGE_H
#define ZAZ_WEB_PAGE_H

#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QWebEngineClientCertificateSelection>
#include <QWebEnginePage>
#include <QWebEngineRegisterProtocolHandlerRequest>

class QAuthenticator;

class ZAZWebPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ZAZWebPage(QWebEngineProfile* profile, QObject* parent);

  // The chooser's filter for the accepted MIME types and extensions
  // ("JPEG images(*.jpeg;*.jpg)", "Custom file(*.png;*.pdf)"); empty
  // without entries.
  static QString UploadFilter(const QStringList& acceptedMimeTypes);
  // True when the chain verifies, for `host`, to the application's own
  // authority (the CA file beside the program) alone.
  static bool ChainVerifiesToApplicationCA(const QList<QSslCertificate>& chain, const QString& host,
                                           const QString& caPath);
  // The origin whose permission requests are granted without asking (the
  // trial's site); others are asked once and the answer remembered. It is
  // also the only origin whose documents keep the page objects' channel.
  static void SetTrustedOrigin(const QUrl& server);
  // The origin as a document's `self.origin` gives it ("https://h",
  // "http://[::1]:8080"); empty for a URL without a host.
  static QString DocumentOrigin(const QUrl& url);
  // The script every document runs before its own: a document of any
  // origin but `trustedOrigin` (all of them when it is empty) loses
  // qt.webChannelTransport, so a site the view is led to cannot reach the
  // reader, the designer or the certificate makers.
  static QString ChannelGuardSource(const QString& trustedOrigin);

 protected:
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                          const QStringList& acceptedMimeTypes) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool certificateError(const QWebEngineCertificateError& error) override;
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private slots:
  void handleAuthenticationRequired(const QUrl& requestUrl, QAuthenticator* auth);
  void handleFeaturePermissionRequested(const QUrl& securityOrigin,
                                        QWebEnginePage::Feature feature);
  void handleProxyAuthenticationRequired(const QUrl& requestUrl, QAuthenticator* auth,
                                         const QString& proxyHost);
  void handleRegisterProtocolHandlerRequested(QWebEngineRegisterProtocolHandlerRequest request);
  void handleSelectClientCertificate(QWebEngineClientCertificateSelection clientCertSelection);

 private:
  QWidget* DialogParent() const;
  void AskCredentials(const QString& info, QAuthenticator* auth);
  void UpdateChannelGuard();

  // The origin the installed guard lets keep the channel.
  QString m_GuardedOrigin;
};

#endif  // ZAZ_WEB_PAGE_H

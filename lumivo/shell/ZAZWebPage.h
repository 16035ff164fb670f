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
  // trial's site); others are asked once and the answer remembered.
  static void SetTrustedOrigin(const QUrl& server);

 protected:
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                          const QStringList& acceptedMimeTypes) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool certificateError(const QWebEngineCertificateError& error) override;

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
};

#endif  // ZAZ_WEB_PAGE_H

// What the framework's lower areas ask of the application object. CRF_App
// (in the reader core, above them) implements it and installs itself while
// it lives, so security, network, storage and the document model reach the
// settings, folders and network managers without reaching up to it. Null
// while no application exists (tools and tests that run without one).
#ifndef RF_APP_SERVICES_H
#define RF_APP_SERVICES_H

#include <QMap>
#include <QString>

class CRF_Setting;
class CRF_SqliteEngine;
class QNetworkAccessManager;

class IRF_AppServices {
 public:
  virtual ~IRF_AppServices() {}
  // The folder of the application's own files ("certs", "seals", ...).
  virtual QString GetApplicationFolder() const = 0;
  virtual CRF_Setting* GetSetting() = 0;
  virtual CRF_SqliteEngine* GetAutoSaveSqliteEngine() = 0;
  virtual QNetworkAccessManager* GetNetworkAccessManager() = 0;
  // Milliseconds.
  virtual int GetNetworkTimeout() const = 0;
  virtual int GetUploadTimeout() const = 0;
  virtual QString GetServerCAPath() const = 0;
  virtual QString GetGlobalOCSPUrl() const = 0;
  virtual QString GetDomainMapping(const QString& domain) const = 0;
  // Records of every version are kept (file audit), and each record keeps
  // every change (strong audit).
  virtual bool IsFileAudit() const = 0;
  virtual bool IsStrongAudit() const = 0;
  // The parameters the page gave with each file URL it opened.
  virtual QMap<QString, QString> GetURLFileParams() const = 0;
};

IRF_AppServices* RF_GetAppServices();
void RF_SetAppServices(IRF_AppServices* services);

#endif  // RF_APP_SERVICES_H

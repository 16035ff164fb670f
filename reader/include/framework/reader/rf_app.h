// The process-wide application object of the reader framework: folders,
// settings, language, screen metrics, the shared network access managers,
// the readers, the services shared by all of them, process-wide switches
// and values, and application-modal tracking.
#ifndef RF_APP_H
#define RF_APP_H

#include <QColor>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QSslConfiguration>
#include <QString>
#include <QTranslator>
#include <QVariant>

#include "framework/base/rf_app_services.h"
#include "framework/document/rf_document_host.h"
#include "framework/security/rf_seal_host.h"
#include "vx/vx_array.h"

class CRF_ActionHandler;
class CRF_Pkcs11Mgr;
class CRF_Reader;
class CRF_Setting;
class CRF_SqliteEngine;
class IRF_JSRuntimeFactory;
class CRF_NetworkAccessManagerHandler;
class QInputMethod;
class QNetworkAccessManager;
class QWidget;

typedef void (*RF_PluginVisibleFunc)(void* context, const char* name, bool visible);
typedef void (*RF_PluginGeometryFunc)(void* context, const char* name, int x, int y, int width,
                                      int height);
typedef void (*RF_AppModalFunc)(void* context, bool modal);
typedef void (*RF_GPSUpdatedFunc)(void* context, const QString& position);

// The application object. It serves the areas below the reader core through
// the interfaces they declare, installed while it lives.
class CRF_App : public IRF_AppServices, public IRF_DocumentServices, public IRF_Pkcs11MgrProvider {
 public:
  // The first call makes the object; later calls add a reference.
  static CRF_App* Create(const QString& organisation, const QString& application,
                         QString& applicationFolder);
  static CRF_App* Get();
  // Drops a reference; the last one deletes the object.
  static void Destroy();

  ~CRF_App() override;

  QString GetApplicationFolder() const override { return m_ApplicationFolder; }
  int GetNetworkTimeout() const override { return m_nNetworkTimeout; }
  int GetUploadTimeout() const override { return m_nUploadTimeout; }
  bool IsFileAudit() const override { return m_bFileAudit != 0; }
  bool IsStrongAudit() const override { return m_bStrongAudit != 0; }
  QMap<QString, QString> GetURLFileParams() const override { return m_URLFileParams; }

  QString GetLogDir() const;
  QString GetBackupDir() const;
  // The settings of "<application data>/config.xml", made on first use. A
  // notifying save tells every reader (UpdateReaderSettings).
  CRF_Setting* GetSetting() override;
  // The auto-save database "<auto-save folder>/auto_save.sqlite", made on
  // first use together with its folder.
  CRF_SqliteEngine* GetAutoSaveSqliteEngine() override;

  QString GetLang() const;
  void SetLang(const QString& lang);
  void SwitchLanguage(const QString& lang);
  QLocale GetLocale() const;

  // Readers enter the list when first made current. Making a reader current
  // or removing the current one tells the application event handlers of
  // the reader that stops and of the one that starts being current.
  void SetCurrentReader(CRF_Reader* reader);
  void RemoveReader(CRF_Reader* reader);
  CRF_Reader* GetCurrentReader() const { return m_pCurrentReader; }
  int CountReaders() const { return m_pReaderArray->GetSize(); }
  CRF_Reader* GetReader(int index) const;
  int GetReaderIndex(CRF_Reader* reader) const;
  int GetCurrentReaderIndex() const;
  // OnSettingChanged on every reader's application event handlers.
  void UpdateReaderSettings();
  QWidget* GetDialogParentWidget(CRF_Reader* reader) const;
  CRF_ActionHandler* GetActionHandler() override;
  // Made on first use with the providers the settings list.
  CRF_Pkcs11Mgr* GetPkcs11Mgr() override;
  // Release()s the factory it replaces.
  void SetJSRuntimeFactory(IRF_JSRuntimeFactory* factory);
  IRF_JSRuntimeFactory* GetJSRuntimeFactory() const override { return m_pJSRuntimeFactory; }

  float GetXDPI() const;
  float GetYDPI() const;
  float GetXDPIRatio() const { return GetXDPI() / 96.0f; }
  float GetYDPIRatio() const { return GetYDPI() / 96.0f; }
  float GetXScale() const { return GetXDPIRatio() * m_fXScale; }
  float GetYScale() const { return GetYDPIRatio() * m_fYScale; }
  bool IsTablet() const;
  // A screen diagonal in inches of 7 or more is a tablet.
  static bool IsTabletSize(float widthMm, float heightMm);

  // Shared managers, made on first use. Certificates are verified against
  // the system store and "<application folder>/ca/server.pem"; a reply
  // with TLS errors fails.
  QNetworkAccessManager* GetNetworkAccessManager() override;
  QNetworkAccessManager* GetCertUrlNAM();
  QNetworkAccessManager* GetOpenUrlNAM();
  QNetworkAccessManager* GetSaveUrlNAM();
  void ClearNetworkAccessManagers();
  // The application's own certificate authority file.
  QString GetServerCAPath() const override;

  QInputMethod* GetInputMethod() const;
  void InputMethodVisible(bool visible);

  void SetGlobalOCSPUrl(const QString& url) { m_GlobalOCSPUrl = url; }
  QString GetGlobalOCSPUrl() const override { return m_GlobalOCSPUrl; }
  void SetDomainMapping(const QString& domain, const QString& replacement);
  QString GetDomainMapping(const QString& domain) const override;
  void SetGlobalParameter(const QString& name, const QVariant& value);
  QVariant GetGlobalParameter(const QString& name) const;

  void SetPluginVisibleFuncCallback(RF_PluginVisibleFunc fn, void* context);
  void SetPluginGeometryFuncCallback(RF_PluginGeometryFunc fn, void* context);
  void SetAppModalFuncCallback(RF_AppModalFunc fn, void* context);
  void SetPluginVisible(const char* name, bool visible);
  void SetPluginGeometry(const char* name, int x, int y, int width, int height);
  void ShowAppModalEffect(bool modal);

  void SetupModal(QWidget* widget);
  void ClearModal(QWidget* widget);
  bool IsAppModal() const { return !m_ModalWidgets.isEmpty(); }

  // This client has no position service: these do nothing.
  void StartGPS() {}
  void StopGPS() {}
  void UpdateGPS() {}
  QString GetLastGPSPosition() const { return QString(); }
  void SetAppGPSUpdatedFuncCallback(RF_GPSUpdatedFunc, void*) {}
  void GPSUpdated(const QString&) {}

  // Log scrambling of page-supplied log parts.
  void SetEncryptLog(int on);
  int GetEncryptLog() const;

  // Read and written directly by the shell, facades and windows.
  QString m_OrganisationName;
  QString m_ApplicationName;
  QString m_ApplicationFolder;
  QString m_ProductName;
  QString m_ProductVersion;
  QString m_LogFileName;
  int m_bEventLog;
  int m_bFileAudit;
  int m_bStrongAudit;
  int m_bEmbedded;
  // Set by the shell's start-up: the reader runs for a web page, and its
  // document frames close without asking to save.
  int m_bClientMode;
  int m_bHostWindow;
  int m_bTextFit;
  int m_bInkKeepStrokes;
  int m_nNetworkTimeout;
  int m_nMetaChangeWait;
  int m_nUploadTimeout;
  QWidget* m_pBrowserWindow;
  float m_fXScale;
  float m_fYScale;
  float m_fZoomFactor;
  QColor m_TipColor;
  QColor m_TipBackgroundColor;
  float m_fTipFontSize;
  bool m_bClosing;
  int m_nPluginMode;
  float m_fPluginRatio;
  // The file parameters (JSON text) current when each document URL opened.
  QMap<QString, QString> m_URLFileParams;

 private:
  CRF_App(const QString& organisation, const QString& application, const QString& folder);
  CRF_App(const CRF_App&) = delete;
  CRF_App& operator=(const CRF_App&) = delete;
  QNetworkAccessManager* SharedManager(QNetworkAccessManager*& slot);

  void TrustApplicationCA();

  int m_nRefCount;
  vx_array_tmpl<CRF_Reader*>* m_pReaderArray;
  CRF_Reader* m_pCurrentReader;
  CRF_ActionHandler* m_pActionHandler;
  CRF_Pkcs11Mgr* m_pPkcs11Mgr;
  CRF_SqliteEngine* m_pAutoSaveEngine;
  IRF_JSRuntimeFactory* m_pJSRuntimeFactory;
  // The process's TLS defaults before the application's authority joined
  // them; they come back when the application ends. Null until then: a
  // TLS configuration initialises OpenSSL, which a run that never connects
  // should not pay for at start-up.
  QSslConfiguration* m_pPreviousSslDefaults;
  CRF_Setting* m_pSetting;
  QNetworkAccessManager* m_pNAM;
  QNetworkAccessManager* m_pCertUrlNAM;
  QNetworkAccessManager* m_pOpenUrlNAM;
  QNetworkAccessManager* m_pSaveUrlNAM;
  CRF_NetworkAccessManagerHandler* m_pSslHandler;
  QRecursiveMutex m_NetworkLock;
  QString m_GlobalOCSPUrl;
  QMap<QString, QString> m_DomainMapping;
  QMap<QString, QVariant> m_GlobalParameters;
  RF_PluginVisibleFunc m_PluginVisibleFunc;
  void* m_pPluginVisibleContext;
  RF_PluginGeometryFunc m_PluginGeometryFunc;
  void* m_pPluginGeometryContext;
  RF_AppModalFunc m_AppModalFunc;
  void* m_pAppModalContext;
  QList<QWidget*> m_ModalWidgets;
  QTranslator m_QtTranslator;
  QTranslator m_AppTranslator;
  QTranslator m_BrowserTranslator;
};

#endif  // RF_APP_H

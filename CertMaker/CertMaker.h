// The certificate maker for one person: the subject, the certificate type,
// the user the certificate belongs to, the password and a seal mask made
// from the name or imported; "Make Cert" makes the key and request, has the
// authority issue it, packs PKCS#12 and uploads both, and fires the result.
#ifndef CERT_MAKER_H
#define CERT_MAKER_H

#include <QByteArray>
#include <QImage>
#include <QMainWindow>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;

typedef void (*CertMakerFireFunc)(void* context, const QString& name, const QStringList& args);

class CertMaker : public QMainWindow {
  Q_OBJECT

 public:
  CertMaker(bool embedded, QWidget* parent = nullptr);
  ~CertMaker() override;

  void SetUserAPI(const QString& url);
  QString GetUserAPI() const { return m_UserAPI; }
  void InitCertList(bool official);
  bool IsOfficial() const;
  void SetOfficial(bool official);
  QString GetCertID() const;
  void SetCertID(const QString& text);
  bool IsLockParams() const;
  void SetLockParams(bool lock);
  void SetCertParams(const QString& json);
  void SetFireFunc(CertMakerFireFunc fire, void* context);
  void ExecFireFunc(const QString& name, const QStringList& args);
  // The result the page gets: the CID used, the fields, the code and text.
  QString GetCertInfo(int code, const QString& text, const QString& cid) const;
  void InitializeFontSizeComboBox();
  void UpdateSealMask(const QImage& image);
  void DoSealMaskProcessing();
  // Takes a picture file as the seal mask (the import's work after the
  // file was chosen); false when it does not load.
  bool ImportSealMask(const QString& path);
  const QImage& SealMask() const { return m_SealMask; }
  const QByteArray& SealMaskData() const { return m_SealMaskData; }
  bool IsBusy() const { return m_bBusy; }

  // Messages go to a warning box; tests read them through the hook.
  typedef void (*MessageHook)(const QString& text);
  static void SetMessageHook(MessageHook hook);
  // The processing dialog's run; tests replace it (accepted: the picture).
  typedef bool (*ProcessHook)(QWidget* parent, const QImage& in, QImage* out);
  static void SetProcessHook(ProcessHook hook);

  // Written directly by the page object.
  QString m_CertApplyAPI;
  QString m_CertUploadAPI;

 private slots:
  void on_domainLineEdit_textChanged(const QString& text);
  void on_sealMaskFontComboBox_currentFontChanged(const QFont& font);
  void on_sealMaskFontSizeComboBox_currentIndexChanged(int index);
  void on_certTypeComboBox_currentIndexChanged(int index);
  void on_certUIDComboBox_currentIndexChanged(int index);
  void on_sealMaskImportPushButton_clicked();
  void on_sealMaskProcessPushButton_clicked();
  void on_exitButton_clicked();
  void on_makeCertCSRButton_clicked();
  void on_makeTestCertButton_clicked();
  void on_makeCertButton_clicked();

 private:
  void BuildForm();
  void SetDefaults();
  void MakeTextMask();
  QVariantMap FieldsRecord() const;
  int MakeRequest(QByteArray& csr, QByteArray& key);
  void Message(const QString& text);
  void SetBusy(bool busy);
  bool CheckMaskSize();

  QString m_UserAPI;
  QNetworkAccessManager* m_pManager = nullptr;
  QImage m_SealMask;
  QByteArray m_SealMaskData;
  QVector<QVariantMap> m_Records;
  QVector<QVariantMap> m_Listed;
  CertMakerFireFunc m_pFire = nullptr;
  void* m_pFireContext = nullptr;
  bool m_bBusy = false;

  QLineEdit* m_pName = nullptr;
  QLineEdit* m_pEmail = nullptr;
  QLineEdit* m_pCountry = nullptr;
  QLineEdit* m_pProvince = nullptr;
  QLineEdit* m_pCity = nullptr;
  QLineEdit* m_pCompany = nullptr;
  QLineEdit* m_pDepartment = nullptr;
  QLineEdit* m_pPassword = nullptr;
  QComboBox* m_pCipher = nullptr;
  QComboBox* m_pCertType = nullptr;
  QComboBox* m_pUser = nullptr;
  QFontComboBox* m_pFont = nullptr;
  QComboBox* m_pSize = nullptr;
  QLabel* m_pPreview = nullptr;
  QLabel* m_pTips = nullptr;
  QList<QPushButton*> m_Actions;
};

#endif  // CERT_MAKER_H

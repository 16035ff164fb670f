// The batch certificate maker: the user list of the server in a table, the
// seal-mask font and size, and "Batch Make", which runs every listed user's
// certificate road on a worker thread and reports each user and the end to
// the page.
#ifndef AUTO_CERT_MAKER_H
#define AUTO_CERT_MAKER_H

#include <QList>
#include <QMainWindow>
#include <QSslError>
#include <QVariantMap>
#include <QVector>

class CertMakerWorkerThread;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

typedef void (*AutoCertMakerFireFunc)(void* context, const QString& name, const QStringList& args);

class AutoCertMaker : public QMainWindow {
  Q_OBJECT

 public:
  explicit AutoCertMaker(QWidget* parent = nullptr);
  ~AutoCertMaker() override;

  void SetUserAPI(const QString& url);
  QString GetUserAPI() const { return m_UserAPI; }
  void InitCertList();
  void SetFireFunc(AutoCertMakerFireFunc fire, void* context);
  void ExecFireFunc(const QString& name, const QStringList& args);
  void InitializeFontSizeComboBox();

  // Where the password file goes (a private folder of the application data
  // unless set) and how it is shown; tests replace both.
  void SetPasswordFolder(const QString& folder) { m_PasswordFolder = folder; }
  typedef bool (*FileOpener)(const QString& path);
  static void SetFileOpener(FileOpener opener);
  // The last batch's password file, empty when it could not be written.
  QString LastPasswordFile() const { return m_LastPasswordFile; }
  bool IsBatchRunning() const;
  CertMakerWorkerThread* Worker() const { return m_pWorker; }

  // Written directly by the page object.
  QString m_CertApplyAPI;
  QString m_CertUploadAPI;

 private slots:
  void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
  void on_defaultPasswordRadioButton_clicked();
  void on_randomPasswordRadioButton_clicked();
  void on_fetchUsersPushButton_clicked();
  void on_deleteUserPushButton_clicked();
  void on_batchMakeCertPushButton_clicked();
  void on_exitPushButton_clicked();
  void makeSingleCertFinished(int index, QVariantMap cert_state);
  void makeAllCertsFinished();

 private:
  void BuildForm();
  void AppendRow(const QVariantMap& record);
  int RowOfSerial(qint64 serial) const;
  QString WritePasswordFile(const QVector<QVariantMap>& results);
  void Warn(const QString& text);

  QString m_UserAPI;
  CertMakerWorkerThread* m_pWorker = nullptr;
  QNetworkAccessManager* m_pManager = nullptr;
  int m_nFinished = 0;
  qint64 m_nNextSerial = 1;
  AutoCertMakerFireFunc m_pFire = nullptr;
  void* m_pFireContext = nullptr;
  QString m_PasswordFolder;
  QString m_LastPasswordFile;

  QGroupBox* m_pPassGroup = nullptr;
  QFontComboBox* m_pFontBox = nullptr;
  QComboBox* m_pSizeBox = nullptr;
  QProgressBar* m_pProgress = nullptr;
  QPushButton* m_pBatchButton = nullptr;
  QPushButton* m_pExitButton = nullptr;
  QPushButton* m_pFetchButton = nullptr;
  QPushButton* m_pDeleteButton = nullptr;
  QLineEdit* m_pDefaultPassword = nullptr;
  QRadioButton* m_pDefaultRadio = nullptr;
  QRadioButton* m_pRandomRadio = nullptr;
  QTableWidget* m_pTable = nullptr;
  QLabel* m_pReportLabel = nullptr;
};

#endif  // AUTO_CERT_MAKER_H

// The page-facing object "config": the web page drives the template
// designer through it (open, save, close and upload templates, import
// dictionaries and data definitions, read fields and form data, preview,
// small cached texts) and hears the designer's events as Qt signals.
#ifndef TEMPLATECONFIG_TEMPLATECONFIGACTIVEX_H
#define TEMPLATECONFIG_TEMPLATECONFIGACTIVEX_H

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class CRF_Document;
class TemplateConfig;
class vxi_stream_writer;

class TemplateConfigActiveX : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString version READ get_Version)
  Q_PROPERTY(QString userID READ get_UserID WRITE put_UserID NOTIFY userIDChanged)
  Q_PROPERTY(QString userName READ get_UserName WRITE put_UserName NOTIFY userNameChanged)
  Q_PROPERTY(bool isModified READ get_IsModified NOTIFY isModifiedChanged)
  Q_PROPERTY(bool isAnnotModified READ get_IsAnnotModified NOTIFY isAnnotModifiedChanged)
  Q_PROPERTY(
      QString defaultFont READ get_DefaultFont WRITE put_DefaultFont NOTIFY defaultFontChanged)
  Q_PROPERTY(int defaultFontSize READ get_DefaultFontSize WRITE put_DefaultFontSize NOTIFY
                 defaultFontSizeChanged)
  Q_PROPERTY(QColor dataSpecHighlightColor READ get_DataSpecHighlightColor WRITE
                 put_DataSpecHighlightColor NOTIFY dataSpecHighlightColorChanged)
  Q_PROPERTY(bool encryptLog READ get_EncryptLog WRITE put_EncryptLog NOTIFY encryptLogChanged)
  Q_PROPERTY(bool enableEventLog READ get_EnableEventLog WRITE put_EnableEventLog NOTIFY
                 enableEventLogChanged)
  Q_PROPERTY(bool previewMode READ get_PreviewMode WRITE put_PreviewMode NOTIFY previewModeChanged)
  Q_PROPERTY(int networkTimeout READ get_NetworkTimeout WRITE put_NetworkTimeout NOTIFY
                 networkTimeoutChanged)
  Q_PROPERTY(QString sURL READ get_SURL WRITE put_SURL NOTIFY sURLChanged)
  Q_PROPERTY(QString tURL READ get_TURL WRITE put_TURL NOTIFY tURLChanged)
  Q_PROPERTY(QString dcURL READ get_DCURL WRITE put_DCURL NOTIFY dcURLChanged)
  Q_PROPERTY(QString fcURL READ get_FCURL WRITE put_FCURL NOTIFY fcURLChanged)
  Q_PROPERTY(QString gvURL READ get_GVURL WRITE put_GVURL NOTIFY gvURLChanged)
  Q_PROPERTY(QString dictURL READ get_DictURL WRITE put_DictURL NOTIFY dictURLChanged)
  Q_PROPERTY(QString ejsURL READ get_EJSURL WRITE put_EJSURL NOTIFY ejsURLChanged)

 public:
  // The flag is not used; the browser window passes false and its view.
  TemplateConfigActiveX(bool unused, QWidget* parent);
  ~TemplateConfigActiveX() override;

  // Every event the designer's reader fires arrives here.
  static void TemplateConfigActive_fireEvent(void* context, const QString& name,
                                             const QStringList& args);
  void FireEvent(const QString& name, const QStringList& args);
  // A native receiver of documentReady that lasts until the next Reset.
  // The page's receivers (the web channels) are never cut by Reset.
  QMetaObject::Connection ConnectDocumentReady(QObject* context, std::function<void()> receiver);
  // The cache folder and a key's file there: the reader's, so the page
  // sees one cache whichever object it asks.
  static QString CacheFilePath(const QString& key);
  // The script that ejsURL brought (empty when refused or failed): the
  // designer's reader slot, which its templates run after their document
  // scripts.
  QString GetExtraDocumentScript() const;

  QString get_Version() const;
  QString get_UserID() const;
  QString get_UserName() const;
  bool get_IsModified() const;
  bool get_IsAnnotModified() const;
  QString get_DefaultFont() const;
  int get_DefaultFontSize() const;
  QColor get_DataSpecHighlightColor() const;
  bool get_EncryptLog() const;
  bool get_EnableEventLog() const;
  bool get_PreviewMode() const;
  int get_NetworkTimeout() const;
  QString get_SURL() const;
  QString get_TURL() const;
  QString get_DCURL() const;
  QString get_FCURL() const;
  QString get_GVURL() const;
  QString get_DictURL() const;
  QString get_EJSURL() const;

 signals:
  void documentReady();
  void isModifiedChanged(bool isModified);
  void isAnnotModifiedChanged(bool isAnnotModified);
  void userIDChanged(QString user_id);
  void userNameChanged(QString userName);
  void defaultFontChanged(QString fontName);
  void defaultFontSizeChanged(int fFontSize);
  void dataSpecHighlightColorChanged(QColor color);
  void encryptLogChanged(bool encrypt);
  void enableEventLogChanged(bool enable);
  void previewModeChanged(bool b);
  void networkTimeoutChanged(int network_timeout);
  void sURLChanged(QString urlString);
  void tURLChanged(QString urlString);
  void dcURLChanged(QString urlString);
  void fcURLChanged(QString urlString);
  void gvURLChanged(QString urlString);
  void dictURLChanged(QString urlString);
  void ejsURLChanged(QString urlString);
  // What the designer must tell the person (a failed transfer, a refused
  // save, a definition a field did not take), for the page to show.
  void warningMessageBox(QString message);

 public slots:
  void SetVisible(bool visible);
  void SetGeometry(int left, int top, int width, int height);
  QString GetThumbnail();
  void Reset();
  void ExitEditMode();
  bool OpenFile(QString filename);
  bool CloseFile();
  bool OpenURL(QString lpswzURL);
  bool SaveURL(QString filename);
  bool Save();
  bool SaveAs(QString filename);
  bool ImportDictData(QString dict_json_string);
  bool ImportDataSpec(QString data_def_json);
  QString GetCurrentField();
  bool SetCurrentField(QString qsFieldName);
  QString GetAllFieldNames();
  QString GetFormData();
  void ConfuseFields();
  void SyncFieldsByDataSpec();
  QString GetFieldsJson();
  QString GetFieldJson(QString field);
  QString GetFileCache(QString file_name);
  void SetFileCache(QString file_name, QString file_data);
  TemplateConfig* GetTemplateConfig();
  void put_UserID(QString user_id);
  void put_UserName(QString userName);
  void put_DefaultFont(QString fontName);
  void put_DefaultFontSize(int fFontSize);
  void put_DataSpecHighlightColor(QColor color);
  void put_EncryptLog(bool encrypt);
  void put_EnableEventLog(bool enable);
  void put_PreviewMode(bool b);
  void put_NetworkTimeout(int network_timeout);
  void put_SURL(QString urlString);
  void put_TURL(QString urlString);
  void put_DCURL(QString urlString);
  void put_FCURL(QString urlString);
  void put_GVURL(QString urlString);
  void put_DictURL(QString urlString);
  void put_EJSURL(QString urlString);

 private slots:
  // Nothing connects it: a dictionary configuration from a stream's JSON.
  void dict_stream_download(vxi_stream_writer* pFileStream);

 private:
  // A call that closes, replaces or uploads a template while the designer
  // waits with one in hand (an upload, the client's close) is held back
  // and runs once the wait has ended: true when `call` was held back (the
  // page is answered false at once and hears the outcome by its signals).
  bool HeldBack(const char* name, std::function<void()> call);
  CRF_Document* ActiveDocument() const;
  CRF_Document* CurrentDocument() const;
  void SetUser(const QString& id, const QString& name);

  TemplateConfig* m_pTemplateConfig = nullptr;
  QString m_SURL;
  QString m_DCURL;
  QString m_GVURL;
  QString m_DictURL;
  QString m_EJSURL;
  // The native receivers of documentReady, cut by Reset.
  QList<QMetaObject::Connection> m_OwnReadyConnections;
};

#endif  // TEMPLATECONFIG_TEMPLATECONFIGACTIVEX_H

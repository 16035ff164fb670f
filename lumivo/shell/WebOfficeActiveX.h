// The page-facing object "webOffice": the web page hands it an office
// document's download and upload addresses; it downloads the document into
// a private temporary file, tells whether the file changed since, and
// uploads it back with its old and new MD5 digests. No office editor is
// attached on this platform: opening, saving, printing and closing in an
// editor are empty hooks that only test the file type.
#ifndef LUMIVO_SHELL_WEBOFFICEACTIVEX_H
#define LUMIVO_SHELL_WEBOFFICEACTIVEX_H

#include <QString>
#include <QStringList>
#include <QWidget>

#include "vx/vx_system.h"

class QEvent;
class QHBoxLayout;
class QProgressBar;

class WebOfficeActiveX : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString fileURL READ get_FileURL)
  Q_PROPERTY(QString sURL READ get_SURL WRITE put_SURL NOTIFY sURLChanged)
  Q_PROPERTY(QString fileParams READ get_FileParams WRITE put_FileParams NOTIFY fileParamsChanged)
  Q_PROPERTY(QString UserName READ get_UserName WRITE put_UserName NOTIFY userNameChanged)
  Q_PROPERTY(QString FileType READ get_FileType WRITE put_FileType NOTIFY fileTypeChanged)
  Q_PROPERTY(QString FileName READ get_FileName WRITE put_FileName NOTIFY fileNameChanged)
  Q_PROPERTY(bool readOnly READ get_ReadOnly WRITE put_ReadOnly NOTIFY readOnlyChanged)
  Q_PROPERTY(bool isModified READ get_IsModified NOTIFY isModifiedChanged)

 public:
  // The flag is not used; the browser window passes false and its view.
  WebOfficeActiveX(bool unused, QWidget* parent);
  ~WebOfficeActiveX() override;

  // Turns a named event into its page signal (see the .cpp).
  void FireEvent(const QString& name, const QStringList& args);
  // Starts the download of `url` into a temporary file; false for an
  // empty address.
  bool OpenURL(const QString& url, const QString& saveURL);
  // Starts the upload of the local file to `url` with "new_md5" (and "md5"
  // when the file's digest at opening is known); false when there is no
  // address, the file is empty or unreadable, or the upload cannot start.
  bool UploadURL(const QString& url);
  // The office test of the file type (the editor's open hook).
  bool OpenLocalFile(const QString& path);
  QProgressBar* GetProgressBar();

  bool IsWordFormat() const;
  bool IsExcelFormat() const;
  bool IsPowerPointFormat() const;
  bool IsOfficeFormat() const;

  QString get_FileURL() const { return m_FileURL; }
  QString get_SURL() const { return m_SaveURL; }
  QString get_FileParams() const { return m_FileParams; }
  QString get_UserName() const { return m_UserName; }
  QString get_FileType() const { return m_FileType; }
  QString get_FileName() const { return m_FileName; }
  bool get_ReadOnly() const { return m_bReadOnly; }
  // True when the local file's bytes no longer have the digest they had
  // when opened or last uploaded.
  bool get_IsModified() const;
  // The document's local file and its digest at opening (for the host).
  QString GetLocalPath() const { return m_LocalPath; }
  QString GetOpenDigest() const { return m_OpenMD5; }

  // Hooks of an office editor; none is attached here.
  void CheckCreateWordApp() {}
  void CheckCreatePowerPointApp() {}
  void CloseAxApplications() {}

  // The upload address: `url`, "?" or "&", "new_md5=<new>" and, when the
  // old digest is known, "&md5=<old>".
  static QString ComposeUploadURL(const QString& url, const QString& newMD5,
                                  const QString& openMD5);
  // Lowercase hexadecimal MD5 of the file's bytes; empty when unreadable.
  static QString FileMD5(const QString& path);
  // True for an absolute path of an existing regular file whose name ends
  // in one of the six office suffixes (case as written).
  static bool IsAcceptableLocalFile(const QString& path);

 public slots:
  void SetVisible(bool visible);
  void SetGeometry(int left, int top, int width, int height);
  bool WebOpen(const QString& fileURL);
  bool WebOpenLocal(const QString& filePath);
  bool WebSave();
  void WebPrint();
  bool WebClose();
  void put_FileURL(const QString& v);
  void put_SURL(const QString& v);
  void put_FileParams(const QString& v);
  void put_UserName(const QString& v);
  void put_FileType(const QString& v);
  void put_FileName(const QString& v);
  void put_ReadOnly(bool v);
  // Hook for an office editor's errors; none is attached here.
  void onAxWidgetException(int code, const QString& source, const QString& description,
                           const QString& help);

 signals:
  void urlSaveSuccess(bool signature, const QString& modified_data);
  void urlSaveFailed(bool signature, int code, const QString& message);
  void javascriptError(const QString& error);
  void javascriptLog(const QString& log);
  void fileURLChanged(const QString& v);
  void sURLChanged(const QString& v);
  void fileParamsChanged(const QString& v);
  void userNameChanged(const QString& v);
  void fileTypeChanged(const QString& v);
  void fileNameChanged(const QString& v);
  void readOnlyChanged(bool v);
  void isModifiedChanged(bool v);

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // Seams for the modal parts, so tests can answer them: Yes (true) or No
  // to a question whose text is rich text; an information box with OK.
  virtual bool AskQuestion(const QString& title, const QString& text);
  virtual void ShowInformation(const QString& title, const QString& text);

 private:
  // Receivers of the transfer's outcome. Not slots: the page has no
  // business calling them, and the page signals of the same names stay
  // unambiguous on the channel.
  void DownloadSucceeded(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL, VX_LPCWSTR fileName,
                         VX_LPCWSTR saveURL);
  void DownloadFailed(VX_LPCWSTR url, int code, QString message);
  void DownloadCanceled(VX_LPCWSTR url);
  void UploadSucceeded(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature);
  void UploadFailed(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature, int code,
                    QString message);
  void UploadCanceled(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature);
  // The editor's close hook: logs and tests the type.
  bool CloseHook();

  QHBoxLayout* m_pLayout = nullptr;
  QProgressBar* m_pProgressBar = nullptr;
  QString m_FileURL;
  QString m_LocalPath;
  QString m_SaveURL;
  QString m_FileParams;
  QString m_UserName;
  QString m_FileType;
  QString m_FileName;
  bool m_bReadOnly = false;
  QString m_OpenMD5;
};

// The Qt key of a Windows virtual-key code (0 to 255); 0 for other codes
// and for keys Qt has no code for.
int qt_translateKeyCode(int key);

#endif  // LUMIVO_SHELL_WEBOFFICEACTIVEX_H

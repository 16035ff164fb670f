// The page's "certMaker": the certificate maker embedded as a child
// widget, its results as Qt signals, its endpoints and selections as
// properties.
#ifndef CERT_MAKER_ACTIVEX_H
#define CERT_MAKER_ACTIVEX_H

#include <QString>
#include <QStringList>
#include <QWidget>

class CertMaker;

// The put_ methods serve both as property writers and as public slots, so a setting can be made
// through the property or by a call by name. The values live in the maker; this class keeps no
// copy.
class CertMakerActiveX : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString userAPI READ get_UserAPI WRITE put_UserAPI)
  Q_PROPERTY(QString certApplyAPI READ get_CertApplyAPI WRITE put_CertApplyAPI)
  Q_PROPERTY(QString certUploadAPI READ get_CertUploadAPI WRITE put_CertUploadAPI)
  Q_PROPERTY(bool isOfficial READ get_IsOfficial WRITE put_IsOfficial)
  Q_PROPERTY(QString certID READ get_CertID WRITE put_CertID)
  Q_PROPERTY(bool lockParams READ get_LockParams WRITE put_LockParams)

 public:
  explicit CertMakerActiveX(QWidget* parent = nullptr);
  ~CertMakerActiveX() override;

  QString get_UserAPI() const;
  QString get_CertApplyAPI() const;
  QString get_CertUploadAPI() const;
  bool get_IsOfficial() const;
  QString get_CertID() const;
  bool get_LockParams() const;
  // The maker stays owned by this widget: do not delete it, or use the pointer after the widget is
  // gone.
  CertMaker* Maker() const { return m_pMaker; }

  // Static because the maker takes a plain function pointer; the object to act on comes back in
  // context.
  static void CertMaker_fireEvent(void* context, const QString& name, const QStringList& args);

 protected:
  bool event(QEvent* event) override;

 signals:
  void makeCertSuccess(QString cert_info);
  void makeCertFailed(QString cert_info);

 public slots:
  void SetVisible(bool visible);
  void SetGeometry(int left, int top, int width, int height);
  QString GetThumbnail();
  void SetCertParams(QString cert_params_json_string);
  void put_UserAPI(QString urlString);
  void put_CertApplyAPI(QString urlString);
  void put_CertUploadAPI(QString urlString);
  void put_IsOfficial(bool is_official);
  void put_CertID(QString cid);
  void put_LockParams(bool lock_params);

 private:
  // Set in the constructor and cleared only at the end of the destructor; the forwarding methods
  // use it without a check.
  CertMaker* m_pMaker = nullptr;
};

#endif  // CERT_MAKER_ACTIVEX_H

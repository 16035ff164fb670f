// The page's "autoCertMaker": the batch maker embedded as a child widget,
// its events as Qt signals, its endpoints as properties.
#ifndef AUTO_CERT_MAKER_ACTIVEX_H
#define AUTO_CERT_MAKER_ACTIVEX_H

#include <QString>
#include <QStringList>
#include <QWidget>

class AutoCertMaker;

class AutoCertMakerActiveX : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString userAPI READ get_UserAPI WRITE put_UserAPI)
  Q_PROPERTY(QString certApplyAPI READ get_CertApplyAPI WRITE put_CertApplyAPI)
  Q_PROPERTY(QString certUploadAPI READ get_CertUploadAPI WRITE put_CertUploadAPI)

 public:
  explicit AutoCertMakerActiveX(QWidget* parent = nullptr);
  ~AutoCertMakerActiveX() override;

  QString get_UserAPI() const;
  QString get_CertApplyAPI() const;
  QString get_CertUploadAPI() const;
  AutoCertMaker* Maker() const { return m_pMaker; }

  // Static because the maker's callback is a plain function pointer; context carries the object
  // whose signals are emitted, and null is ignored.
  static void AutoCertMaker_fireEvent(void* context, const QString& name, const QStringList& args);

 signals:
  // The index is the position in the batch as started, counted from 0, not the present table row.
  void makeSingleCertSuccess(int index, QString cert_info);
  void makeSingleCertFailed(int index, QString cert_info);
  void batchMakeCertFinished(QString cert_info_list);

 public slots:
  void SetVisible(bool visible);
  void SetGeometry(int left, int top, int width, int height);
  QString GetThumbnail();
  // Fetches the user list right away; the two setters below just store their address for the next
  // batch.
  void put_UserAPI(QString urlString);
  void put_CertApplyAPI(QString urlString);
  void put_CertUploadAPI(QString urlString);

 private:
  // Owned here and deleted in the destructor, ahead of Qt's own child clean-up.
  AutoCertMaker* m_pMaker = nullptr;
};

#endif  // AUTO_CERT_MAKER_ACTIVEX_H

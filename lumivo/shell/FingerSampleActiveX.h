// The page-facing object "fingerSample": shows the fingerprint sampler in
// the plug-in area, hands its picture to the page and passes the page's
// user id and parameters on to the (empty) device hooks.
#ifndef LUMIVO_SHELL_FINGERSAMPLEACTIVEX_H
#define LUMIVO_SHELL_FINGERSAMPLEACTIVEX_H

#include <QString>
#include <QStringList>
#include <QWidget>

class FingerSample;
class QEvent;
class QHBoxLayout;

class FingerSampleActiveX : public QWidget {
  Q_OBJECT
 public:
  explicit FingerSampleActiveX(QWidget* parent);
  ~FingerSampleActiveX() override;

  FingerSample* GetFingerSample() const { return m_pFingerSample; }
  // The window's events end here: none of them is for the page.
  static void FingerSample_fireEvent(void* context, const QString& name, const QStringList& args);

 public slots:
  void SetVisible(bool visible);
  void SetGeometry(int left, int top, int width, int height);
  // Base64 text of a PNG picture of the whole view.
  QString GetThumbnail();
  void SetUID(const QString& uid);
  void SetFPParams(const QString& fp_params_json_string);
  QString GetFPParams();
  void Clear();

 protected:
  bool event(QEvent* e) override;

 private:
  QHBoxLayout* m_pLayout = nullptr;
  FingerSample* m_pFingerSample = nullptr;
};

#endif  // LUMIVO_SHELL_FINGERSAMPLEACTIVEX_H

// Unlocking a seal by its owner's fingerprint: the reader SDK's entry
// points (stubs that report failure: no reader SDK is part of the system)
// and the monitor that matches a captured template against the seals.
#ifndef SG_FINGER_H
#define SG_FINGER_H

#include <QImage>
#include <QMetaType>
#include <QString>
#include <QThread>

#include <memory>

#include "framework/security/rf_seal.h"

class CRF_Reader;

class CRF_ZKFP {
 public:
  virtual ~CRF_ZKFP() {}
  virtual int ZKFPM_Init() { return -1; }
  virtual void* ZKFPM_OpenDevice(int) { return nullptr; }
  virtual int ZKFPM_SetParameters(void*, int, unsigned char*, unsigned int) { return -1; }
  virtual int ZKFPM_GetParameters(void*, int, unsigned char*, unsigned int*) { return -1; }
  virtual int ZKFPM_AcquireFingerprint(void*, unsigned char*, unsigned int, unsigned char*,
                                       unsigned int*) {
    return -1;
  }
  virtual void* ZKFPM_DBInit() { return nullptr; }
  virtual int ZKFPM_DBMerge(void*, unsigned char*, unsigned char*, unsigned char*, unsigned char*,
                            unsigned int*) {
    return -1;
  }
  // A score above 0 when the templates match.
  virtual int ZKFPM_DBMatch(void*, unsigned char*, unsigned int, unsigned char*, unsigned int) {
    return -1;
  }
  virtual int ZKFPM_CloseDevice(void*) { return -1; }
  virtual int ZKFPM_Terminate() { return -1; }
};

class RF_FingerMonitorThread : public QThread {
  Q_OBJECT
 public:
  RF_FingerMonitorThread(CRF_Reader* reader, QObject* parent = nullptr);
  // A binding's SDK in place of the stubs; the thread owns it.
  void SetSDK(CRF_ZKFP* sdk) { m_pSDK.reset(sdk); }
  void ShowMessage(const QString& text) { emit showMessage(text); }
  void ShowImage(const QImage& image) { emit showImage(image); }
  // Matches a captured template against every seal's enrolled ones; the
  // first match unlocks that seal with its fingerprint password and, when
  // that works, emits fingerMatched. Either way the search ends there.
  void VerifyFingerprint(const unsigned char* fingerTemplate, unsigned int size);

 signals:
  void fingerMatched(CRF_Seal* seal);
  void showMessage(const QString& text);
  void showImage(const QImage& image);

 protected:
  // Without a reader SDK there is nothing to capture.
  void run() override {}

 private:
  CRF_Reader* m_pReader;
  std::unique_ptr<CRF_ZKFP> m_pSDK;
  void* m_hDBCache = nullptr;
  QImage m_Image;
};

Q_DECLARE_METATYPE(CRF_Seal*)

#endif  // SG_FINGER_H

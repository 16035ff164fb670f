// The auto-fill worker: it only downloads the trial's global data on its
// own network access manager, then hands the document back to the window,
// which fills the fields and runs the first form run on the GUI thread
// (fields, scripts, records and page events never leave that thread).
#ifndef VEXO_AUTOFILL_H
#define VEXO_AUTOFILL_H

#include <QEvent>
#include <QString>

#include "VexoWorker.h"

class VexoReader;
class pdf_form_field;

// Whether auto-fill may write a field: not push buttons, signature fields
// or barcode text fields (a barcode carries its own data).
bool RF_FieldCanAutoFill(pdf_form_field* field);
// Whether the field's value text is empty.
bool RF_FieldIsEmpty(pdf_form_field* field);

// Posted by the worker when its download has ended.
class VexoAutoFillDoneEvent : public QEvent {
 public:
  static const QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 105);
  VexoAutoFillDoneEvent(quint64 serial, bool globalDataFailed)
      : QEvent(kType), m_nSerial(serial), m_bGlobalDataFailed(globalDataFailed) {}
  quint64 m_nSerial;
  bool m_bGlobalDataFailed;
};

class VexoAutoFillThread : public VexoWorkerThread {
  Q_OBJECT
 public:
  VexoAutoFillThread(VexoReader* window, CRF_Document* document);

 protected:
  void run() override;

 private:
  VexoReader* m_pReader;
  quint64 m_nSerial;
  QString m_GlobalDataURL;
};

#endif  // VEXO_AUTOFILL_H

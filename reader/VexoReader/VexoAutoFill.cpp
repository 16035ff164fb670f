/*
 * Decides which form fields auto-fill may write and runs the worker that downloads the global
 * data. The worker copies what it needs at construction, and its run always ends by posting one
 * done event with the document's serial number.
 */
#include "VexoAutoFill.h"

#include <QNetworkAccessManager>

#include "VexoReader.h"
#include "framework/network/rf_network.h"
#include "pdf/pdf_interform.h"

// A null field is refused here, while RF_FieldIsEmpty counts it as empty.
bool RF_FieldCanAutoFill(pdf_form_field* field) {
  if (!field) return false;
  const int type = field->GetFieldType();
  if (type == PDF_FIELDTYPE_PUSHBUTTON || type == PDF_FIELDTYPE_SIGNATURE) return false;
  return !(type == PDF_FIELDTYPE_TEXTFIELD && field->GetFieldDict() &&
           field->GetFieldDict()->GetDict("PMD"));
}

bool RF_FieldIsEmpty(pdf_form_field* field) { return !field || field->GetFieldValue().IsEmpty(); }

// The URL is copied here, so run() works from its own string.
VexoAutoFillThread::VexoAutoFillThread(VexoReader* window, CRF_Document* document)
    : VexoWorkerThread(window, document, "auto-fill"),
      m_pReader(window),
      m_nSerial(document ? document->GetSerial() : 0),
      m_GlobalDataURL(QString::fromStdWString(window->m_wsGVURL.c_str())) {}

void VexoAutoFillThread::run() {
  bool failed = false;
  if (!m_GlobalDataURL.isEmpty()) {
    // Only the download happens here; the reader's variables are set on
    // the GUI thread before the done event reaches the window.
    QNetworkAccessManager manager;
    std::wstring url = m_GlobalDataURL.toStdWString();
    failed = !CRF_Network::UpdateGlobalVarSet(this, &manager, m_pReader, url.c_str());
  }
  PostToWindow(new VexoAutoFillDoneEvent(m_nSerial, failed));
}

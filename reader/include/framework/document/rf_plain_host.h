// A document host without a reader, for programs that only read documents
// (tools, benchmarks): it keeps the list of open documents and answers for
// them, but installs no handlers, so pages make the document model's own
// annotation objects, and no form layer, module, window or service of the
// reader is made. A program built on it links the document model alone,
// not the reader with everything it loads.
#ifndef RF_PLAIN_HOST_H
#define RF_PLAIN_HOST_H

#include "framework/document/rf_document_host.h"
#include "vx/vx_array.h"

class CRF_PlainDocumentHost : public IRF_DocumentHost {
 public:
  CRF_PlainDocumentHost() {}
  // Every document must be closed (CRF_Document::CloseDocument) first.
  ~CRF_PlainDocumentHost() override;

  int CountDocuments() const { return m_Documents.GetSize(); }
  CRF_Document* GetDocument(int index) const;

  // Records made through it carry a fresh identifier and no user, server
  // or machine: there is nobody signed in.
  vx_wstring MR_GenerateUUID() override;
  vx_wstring MR_GetServer() override { return vx_wstring(); }
  vx_wstring MR_GetUserID() override { return vx_wstring(); }
  vx_wstring MR_GetUserName() override { return vx_wstring(); }
  vx_wstring MR_GetAppName() override { return vx_wstring(); }
  vx_wstring MR_GetAppVersion() override { return vx_wstring(); }
  vx_wstring MR_GetMachineName() override { return vx_wstring(); }
  vx_wstring MR_GetSystemVersion() override { return vx_wstring(); }
  CRF_DataSpecConfig* GetDataSpecConfig() const override { return nullptr; }

  void AddDocument(CRF_Document* document) override;
  void RemoveDocument(CRF_Document* document) override;
  // Installs nothing: no tool, no widget or link handler.
  int InstallMessageHandlers(CRF_Document*) override { return 1; }
  void OnDocWillOpen(CRF_Document*) override {}
  void OnDocDidOpen(CRF_Document*) override {}
  void OnDocWillClose(CRF_Document*) override {}
  void OnDocDidClose(CRF_Document*) override {}
  void OnDocWillSave(CRF_Document*) override {}
  void OnDocDidSave(CRF_Document*) override {}
  void OnDocDidModify(CRF_Document*) override {}
  void OnDocPermissionsDidChange(CRF_Document*) override {}
  void OnUpdateTitle(CRF_Document*, int) override {}
  void OnUndoStep(CRF_Document*, int, int) override {}
  void ExecFireFunc(const QString&, const QStringList&) override {}
  vx_wstring GetCurrentUserName() const override { return vx_wstring(); }
  // Reading only: signing, saving on its own, queries, copying, dates out
  // of range and scripts are all off.
  int IsSignPermissionOn() const override { return 0; }
  int IsAutoSaveOn() const override { return 0; }
  int IsQueryOn() const override { return 0; }
  int IsCopyOn() const override { return 0; }
  int IsPastDateOn() const override { return 0; }
  int IsFutureDateOn() const override { return 0; }
  int IsEmbeddedJSOn() const override { return 0; }
  int IsSystemJSOn() const override { return 0; }
  // No field is masked, frozen or locked, and there are no clinical data.
  int IsMaskField(const vx_wstring&) const override { return 0; }
  int IsMaskField(pdf_form_field*) const override { return 0; }
  bool IsFieldFrozen(const vx_wstring&) const override { return false; }
  bool IsFieldExternalLocked(const vx_wstring&) const override { return false; }
  bool FindVarValue(const vx_wstring&, vx_wstring&) override { return false; }

 private:
  CRF_PlainDocumentHost(const CRF_PlainDocumentHost&) = delete;
  CRF_PlainDocumentHost& operator=(const CRF_PlainDocumentHost&) = delete;

  vx_array_tmpl<CRF_Document*> m_Documents;
};

#endif  // RF_PLAIN_HOST_H

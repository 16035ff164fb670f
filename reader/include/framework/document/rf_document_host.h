// The interfaces through which the document model reaches what stands
// above it: the reader that owns the documents and the form layer that a
// document makes on first use. The reader core implements the first, the
// form layer installs the factory of the second.
#ifndef RF_DOCUMENT_HOST_H
#define RF_DOCUMENT_HOST_H

#include <QString>
#include <QStringList>

#include "framework/rf_datadef/rf_datadef_host.h"
#include "vx/vx_string.h"

class CRF_ActionHandler;
class CRF_Annot;
class CRF_Document;
class CRF_PageView;
class IRF_JSRuntimeFactory;
class pdf_form_field;

// Who records: the reader answers for the user, server and machine.
class IRF_ModifyRecordAppProvider {
 public:
  virtual ~IRF_ModifyRecordAppProvider() {}
  virtual vx_wstring MR_GenerateUUID() = 0;
  virtual vx_wstring MR_GetServer() = 0;
  virtual vx_wstring MR_GetUserID() = 0;
  virtual vx_wstring MR_GetUserName() = 0;
  virtual vx_wstring MR_GetAppName() = 0;
  virtual vx_wstring MR_GetAppVersion() = 0;
  virtual vx_wstring MR_GetMachineName() = 0;
  virtual vx_wstring MR_GetSystemVersion() = 0;
};

// What documents, pages, annotations and views ask of the reader that owns
// them (CRF_Reader, above them, implements it): its events, switches and
// field lists. A null host is allowed: a document without a reader.
class IRF_DocumentHost : public IRF_ModifyRecordAppProvider, public virtual IRF_DataSpecHost {
 public:
  // The document list.
  virtual void AddDocument(CRF_Document* document) = 0;
  virtual void RemoveDocument(CRF_Document* document) = 0;
  virtual int InstallMessageHandlers(CRF_Document* document) = 0;
  // Events to the reader's handlers and to the page.
  virtual void OnDocWillOpen(CRF_Document* document) = 0;
  virtual void OnDocDidOpen(CRF_Document* document) = 0;
  virtual void OnDocWillClose(CRF_Document* document) = 0;
  virtual void OnDocDidClose(CRF_Document* document) = 0;
  virtual void OnDocWillSave(CRF_Document* document) = 0;
  virtual void OnDocDidSave(CRF_Document* document) = 0;
  virtual void OnDocDidModify(CRF_Document* document) = 0;
  virtual void OnDocPermissionsDidChange(CRF_Document* document) = 0;
  virtual void OnUpdateTitle(CRF_Document* document, int modified) = 0;
  virtual void OnUndoStep(CRF_Document* document, int kind, int after) = 0;
  virtual void ExecFireFunc(const QString& event, const QStringList& arguments) = 0;
  virtual vx_wstring GetCurrentUserName() const = 0;
  // Switches.
  virtual int IsSignPermissionOn() const = 0;
  virtual int IsAutoSaveOn() const = 0;
  virtual int IsQueryOn() const = 0;
  virtual int IsCopyOn() const = 0;
  virtual int IsPastDateOn() const = 0;
  virtual int IsFutureDateOn() const = 0;
  virtual int IsEmbeddedJSOn() const = 0;
  virtual int IsSystemJSOn() const = 0;
  // The page's field lists.
  virtual int IsMaskField(const vx_wstring& name) const = 0;
  virtual int IsMaskField(pdf_form_field* field) const = 0;
  virtual bool IsFieldFrozen(const vx_wstring& name) const = 0;
  virtual bool IsFieldExternalLocked(const vx_wstring& name) const = 0;
  virtual bool FindVarValue(const vx_wstring& name, vx_wstring& value) = 0;
  // A view drops one of its page views: what holds on to it lets go.
  virtual void OnPageClose(CRF_PageView* view) {}
  // The script every document runs when it opens, after its own document
  // scripts; empty for none.
  virtual vx_wstring GetExternalDocumentScript() const { return vx_wstring(); }
};

// The document's form layer, which stands above the document model: the
// document makes it on first use through the factory the form layer
// installs, and deletes it when it closes.
class IRF_FormLayer {
 public:
  virtual ~IRF_FormLayer() {}
  // The form field of a widget annotation; null for another annotation.
  virtual pdf_form_field* GetFieldOfAnnot(CRF_Annot* annot) { return nullptr; }
};
typedef IRF_FormLayer* (*RF_FormLayerFactory)(CRF_Document* document);
void RF_SetFormLayerFactory(RF_FormLayerFactory factory);

// What the document model asks of the application object: its one action
// handler and the form-script runtime factory. CRF_App (above) implements
// it and installs itself while it lives; null without an application.
class IRF_DocumentServices {
 public:
  virtual ~IRF_DocumentServices() {}
  virtual CRF_ActionHandler* GetActionHandler() = 0;
  virtual IRF_JSRuntimeFactory* GetJSRuntimeFactory() const = 0;
};
IRF_DocumentServices* RF_GetDocumentServices();
void RF_SetDocumentServices(IRF_DocumentServices* services);

#endif  // RF_DOCUMENT_HOST_H

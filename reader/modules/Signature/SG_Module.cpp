/*
 * Ties signature support to a reader and its documents. The module registers tool factories and
 * owns an event handler, which keeps two maps keyed by document serial: the signature collection,
 * filled on open, and the revision list, loaded on first request. Saving drops the revision list,
 * and closing drops both. The free functions registered as providers hold no state: they go from a
 * document to its reader, then to the module and its handler, and answer null where a link is
 * absent.
 */
#include "Signature/SG_Module.h"

#include <QMutexLocker>

#include "Signature/SG_AnnotHandler.h"
#include "Signature/SG_Commands.h"
#include "Signature/SG_PDFVersion.h"
#include "Signature/SG_ReviewToolHandler.h"
#include "Signature/SG_Sign.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_ToolHandler.h"
#include "Signature/SG_Verify.h"
#include "framework/document/rf_signedversion.h"
#include "framework/form/rf_signatures.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

namespace {

// Init pairs these names with their factories by index, so the order matters there; Clean walks
// the whole array.
const char* const kToolNames[] = {"tool_sign", "tool_review", "tool_certify"};

CSG_Module* ModuleOf(CRF_Document* doc) {
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  return CSG_Module::FromReader(reader);
}

// The form layer's way to the collection of a document.
IRF_SignatureCollection* ProvideCollection(CRF_Document* doc) {
  CSG_Module* module = ModuleOf(doc);
  CSG_EventHandler* handler = module ? module->GetEventHandler() : nullptr;
  CSG_Signatures* signatures = handler ? handler->GetSignaturesForDocument(doc) : nullptr;
  return signatures ? signatures->GetFormView() : nullptr;
}

// The document's way back to the signed revision it shows: the revision
// list of its parent, kept by the parent reader's module.
class CSG_SignedVersionProvider : public IRF_SignedVersionProvider {
 public:
  // May load the revision list, since GetVersionsForDocument builds it on demand.
  IRF_SignedVersion* FindSignedVersion(CRF_Document* doc, uint32_t field, uint32_t value) override {
    CSG_Module* module = ModuleOf(doc);
    CSG_EventHandler* handler = module ? module->GetEventHandler() : nullptr;
    CSG_PDFVersionMgr* versions = handler ? handler->GetVersionsForDocument(doc) : nullptr;
    return versions ? versions->GetVersionBySignatureFieldObjNum(field, value) : nullptr;
  }
};

}  // namespace

// ------------------------------------------------------------ event handler

CSG_EventHandler::CSG_EventHandler(CSG_Module* module) : m_pModule(module) {
  CRF_Reader* reader = m_pModule->GetReader();
  // Created even without a reader, so the destructor can delete it unconditionally.
  m_pAnnotHandler = new CSG_AnnotHandler(module);
  if (reader) {
    reader->RegisterDocEventHandler(this);
    reader->SetSignatureHandler(m_pAnnotHandler);
    reader->SetFormNotify(m_pAnnotHandler);
  }
  RF_SetSignatureCollectionProvider(ProvideCollection);
}

CSG_EventHandler::~CSG_EventHandler() {
  for (auto& entry : m_VersionMap) delete entry.second;
  m_VersionMap.clear();
  for (auto& entry : m_SignatureMap) delete entry.second;
  m_SignatureMap.clear();
  CRF_Reader* reader = m_pModule->GetReader();
  if (reader) {
    // Cleared only while they still point to this handler's object, so a replacement installed
    // later stays. This has to come before the delete below, or the reader would keep a dangling
    // pointer.
    if (reader->GetSignatureHandler() == m_pAnnotHandler) reader->SetSignatureHandler(nullptr);
    if (reader->GetFormNotify() == m_pAnnotHandler) reader->SetFormNotify(nullptr);
    reader->UnregisterDocEventHandler(this);
  }
  delete m_pAnnotHandler;
  m_pAnnotHandler = nullptr;
  // Another reader's module may still stand; the provider finds modules
  // through the document's reader and answers null for a reader without one.
}

// Documents turned away here, dynamic XFA among them, get no collection, so the other events find
// null for them. A document that already has a collection keeps it and is not loaded again, but
// automatic verification still runs.
void CSG_EventHandler::OnDocDidOpen(CRF_Document* doc) {
  if (!doc || !doc->GetPDFDocument() || doc->GetDocumentType() == RF_DOCTYPE_XFA_DYNAMIC) return;
  CSG_Signatures* signatures = GetSignaturesForDocument(doc);
  if (!signatures) {
    signatures = new CSG_Signatures(doc);
    signatures->LoadAll(m_pModule);
    // Entered only after LoadAll, so a lookup made during loading still answers null.
    m_SignatureMap[doc->GetSerial()] = signatures;
    if (signatures->CountSignedSignatures() > 0) {
      doc->SetPermissions(signatures->GetAccessPermissions());
      // An incremental save appends to the file and leaves the bytes covered by existing
      // signatures as they are; a full rewrite would break them.
      doc->EnableIncreamentalSave(1);
    }
  }
  CRF_Reader* reader = m_pModule->GetReader();
  if (reader && reader->m_bSignatureVerify && reader->m_bAutoVerify)
    signatures->VerifyAll(m_pModule);
}

void CSG_EventHandler::OnDocWillClose(CRF_Document* doc) {
  if (!doc) return;
  auto it = m_SignatureMap.find(doc->GetSerial());
  if (it != m_SignatureMap.end()) {
    CSG_Signatures* signatures = it->second;
    // Taken out of the map before the delete, so code run by the collection's destructor can no
    // longer look it up, while DocumentIsClosed already answers 1 for this document.
    m_SignatureMap.erase(it);
    m_nClosingSerial = doc->GetSerial();
    delete signatures;
  }
  DropVersions(doc);
}

void CSG_EventHandler::OnDocDidClose(CRF_Document* doc) {
  SG_OnDocumentClosed(doc);
  // The document is gone: nothing can ask for it any more.
  if (doc && doc->GetSerial() == m_nClosingSerial) m_nClosingSerial = 0;
}

void CSG_EventHandler::OnDocDidSave(CRF_Document* doc) {
  // The file has new revisions: the list is rebuilt on its next use.
  DropVersions(doc);
  CSG_Signatures* signatures = GetSignaturesForDocument(doc);
  // Only a document with a collection but no signed signature goes on to reload its revisions at
  // once and refresh the navigation.
  if (!signatures || signatures->CountSignedSignatures() > 0) return;
  if (GetVersionsForDocument(doc)) doc->RefreshSignaturesNaviga();
}

// Verification results describe the state before the edit, so they are cleared; the revision list
// is kept until a save or close.
void CSG_EventHandler::OnDocDidModify(CRF_Document* doc) {
  CSG_Signatures* signatures = GetSignaturesForDocument(doc);
  if (signatures) signatures->ClearVerifyResults();
}

CSG_Signatures* CSG_EventHandler::GetSignaturesForDocument(CRF_Document* doc) const {
  if (!doc) return nullptr;
  auto it = m_SignatureMap.find(doc->GetSerial());
  return it == m_SignatureMap.end() ? nullptr : it->second;
}

CSG_PDFVersionMgr* CSG_EventHandler::GetVersionsForDocument(CRF_Document* doc) {
  if (!doc) return nullptr;
  CRF_Reader* reader = m_pModule->GetReader();
  if (!reader) return nullptr;
  // Held over both lookup and load, so two threads cannot each build a list for the same document.
  // A failed load is not stored and is tried again on the next call.
  QMutexLocker locker(&reader->GetSignatureLock());
  auto it = m_VersionMap.find(doc->GetSerial());
  if (it != m_VersionMap.end()) return it->second;
  CSG_PDFVersionMgr* versions = CSG_PDFVersionMgr::LoadFromDocument(reader, doc->GetPDFDocument());
  if (versions) m_VersionMap[doc->GetSerial()] = versions;
  return versions;
}

// Pointers handed out earlier by GetVersionsForDocument are invalid after this.
void CSG_EventHandler::DropVersions(CRF_Document* doc) {
  CRF_Reader* reader = m_pModule->GetReader();
  if (!doc || !reader) return;
  QMutexLocker locker(&reader->GetSignatureLock());
  auto it = m_VersionMap.find(doc->GetSerial());
  if (it == m_VersionMap.end()) return;
  delete it->second;
  m_VersionMap.erase(it);
}

// Zero means no document is closing. With serial 7, OnDocWillClose stores 7 if a collection
// existed and this answers 1; OnDocDidClose resets the mark and it answers 0.
int CSG_EventHandler::DocumentIsClosed(CRF_Document* doc) const {
  return doc && m_nClosingSerial && doc->GetSerial() == m_nClosingSerial ? 1 : 0;
}

// ------------------------------------------------------------ module

CSG_Module::CSG_Module(CRF_Reader* reader) : m_pReader(reader) {}

CSG_Module::~CSG_Module() { Clean(); }

int CSG_Module::Init() {
  SG_InstallVerification();
  m_pEventHandler = new CSG_EventHandler(this);
  if (m_pReader) {
    m_pReader->RegisterToolHandlerFactory(kToolNames[0], CreateSignToolHandler);
    m_pReader->RegisterToolHandlerFactory(kToolNames[1], CreateReviewToolHandler);
    m_pReader->RegisterToolHandlerFactory(kToolNames[2], CreateCertifyToolHandler);
  }
  CRF_Document::SetCertifyHandler(SG_CertifyFromDocument);
  return 1;
}

void CSG_Module::Clean() {
  if (m_pReader) {
    for (const char* name : kToolNames) m_pReader->UnregisterToolHandlerFactory(name);
  }
  // The handler's destructor still calls into the reader, so the reader must outlive this step.
  // The pointer is nulled so that the destructor's own Clean does not delete twice after an
  // explicit call.
  delete m_pEventHandler;
  m_pEventHandler = nullptr;
}

CSG_Module* CSG_Module::FromReader(CRF_Reader* reader) {
  // The cast gives null when the module found under that name is of another class.
  return reader ? dynamic_cast<CSG_Module*>(reader->GetModuleByName("module_signature")) : nullptr;
}

IRF_ToolHandler* CreateSignToolHandler(CRF_Document* doc) {
  CSG_Module* module = ModuleOf(doc);
  return module ? new CSG_ToolHandler(SG_SIGNATURE_SIGN, module, doc) : nullptr;
}

IRF_ToolHandler* CreateReviewToolHandler(CRF_Document* doc) {
  CSG_Module* module = ModuleOf(doc);
  return module ? new CSG_ReviewToolHandler(module, doc) : nullptr;
}

IRF_ToolHandler* CreateCertifyToolHandler(CRF_Document* doc) {
  CSG_Module* module = ModuleOf(doc);
  return module ? new CSG_ToolHandler(SG_SIGNATURE_CERTIFY, module, doc) : nullptr;
}

CSG_Module* RF_CreateSignatureModule(CRF_Reader* reader) {
  CSG_Module* module = new CSG_Module(reader);
  module->Init();
  return module;
}

namespace {
// Needed because a pointer to a function returning CSG_Module* does not convert to one returning
// IRF_Module*, even though the classes are related.
IRF_Module* CreateForTable(CRF_Reader* reader) { return RF_CreateSignatureModule(reader); }
}  // namespace

void SG_InstallModule() {
  RF_GetModuleFactories()[6] = CreateForTable;
  // Static because its address is kept beyond this call; having no members, one instance serves
  // every document.
  static CSG_SignedVersionProvider provider;
  RF_SetSignedVersionProvider(&provider);
}

/*
 * Keeps the application-wide state of the reader: the open documents and the index of the current
 * one, the factories for tool and annotation handlers, the loaded modules and the lists of event
 * listeners. Construction installs the default factories before the modules load, and
 * InstallMessageHandlers later runs the registered factories to equip one document. Events enter
 * through the On..., Before... and After... methods and go to the listeners in the order of
 * registration. Opening a file parses it, makes it current, and only then queues the closing of
 * the document it replaces. Documents and listeners are held as bare pointers, while modules and
 * the lazily made services are deleted with the reader.
 */
#include "framework/reader/rf_reader.h"

#include <QCoreApplication>
#include <QObject>
#include <QProgressBar>
#include <QThread>

#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_key_refusal.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_stand_ins.h"
#include "framework/reader/rf_system_handler.h"
#include "framework/security/rf_cert_pcks11.h"
#include "vx/vx_dib.h"
#include "vx/vx_system.h"

CRF_Reader::CRF_Reader()
    : m_nCurrentDocIndex(-1),
      m_pSystemHandler(nullptr),
      m_pUIMgr(nullptr),
      m_pSealStore(nullptr),
      m_pMainWidget(nullptr),
      m_nNativeWindowId(0),
      m_pDataSpecConfig(CRF_DataSpecConfig::Create()),
      m_bDesignMode(0),
      m_bCachePass(0),
      m_bCachePassForOthers(0),
      m_bFormClassListFetched(false),
      m_FireFunc(nullptr),
      m_pFireContext(nullptr),
      m_ExecScriptFunc(nullptr),
      m_pExecScriptContext(nullptr),
      m_FullScreenFunc(nullptr),
      m_pFullScreenContext(nullptr),
      m_nServerTimeEpoch(0),
      m_bServerTimeKnown(0),
      m_pDictConfig(nullptr),
      m_pCertStore(nullptr),
      m_pProgressBar(nullptr),
      m_pGuiContext(new QObject()),
      m_pNAMark(nullptr),
      m_pVoidMark(nullptr),
      m_pFrozenMark(nullptr),
      m_pExternalLockedMark(nullptr),
      m_pFileNAImage(nullptr),
      m_pFileVoidImage(nullptr),
      m_pMaskImage(nullptr),
      m_bPermissionsInvalid(false),
      m_bFieldMultiSelect(0) {
  // Queued script calls run where documents live.
  if (QCoreApplication::instance())
    m_pGuiContext->moveToThread(QCoreApplication::instance()->thread());
  // Both run after the initialiser list, so they work on members that already hold a defined
  // value.
  m_nMarkMode = 1;
  Reset();
  // Documents make their form layer on first use.
  RF_InstallFormLayerFactory();
  // Widgets get their form-layer objects; modules loaded next may put a
  // richer handler in its place.
  RegisterAnnotHandlerFactory("Widget", RF_CreateWidgetHandler);
  // Modules receive this reader while it is still being constructed, so the load has to stay the
  // last step, when the members and default factories are in place.
  LoadModules();
}

// Documents leave the list first, then the modules go, then the services. Modules are built with a
// pointer to this reader, so their destructors can still reach the UI manager or the seal store in
// this order. The GUI context is a QObject and may only be deleted directly on its own thread;
// from another thread the deletion is posted there.
CRF_Reader::~CRF_Reader() {
  // A word waiting for the end of the typing has no window to show in.
  RF_ForgetKeyMessage(this);
  VX_ASSERT(m_DocumentArray.GetSize() == 0);
  // This empties the list without deleting the documents; they should have been closed before,
  // which the assertion above checks.
  m_DocumentArray.RemoveAll();
  UnloadAllModules();
  // The listener lists are checked only after the modules are gone, so a module may unregister its
  // listeners as late as in its destructor.
  VX_ASSERT(m_AppEventHandlerArray.GetSize() == 0);
  VX_ASSERT(m_DocEventHandlerArray.GetSize() == 0);
  VX_ASSERT(m_PageEventHandlerArray.GetSize() == 0);
  VX_ASSERT(m_AnnotEventHandlerArray.GetSize() == 0);
  VX_ASSERT(m_UndoEventHandlerArray.GetSize() == 0);
  delete m_pNAMark;
  delete m_pVoidMark;
  delete m_pFrozenMark;
  delete m_pExternalLockedMark;
  delete m_pFileNAImage;
  delete m_pFileVoidImage;
  delete m_pMaskImage;
  // The bar is a child of the main widget, which may already have deleted it. The guarded pointer
  // then reads null and the delete does nothing.
  delete m_pProgressBar.data();
  delete m_pUIMgr;
  delete m_pSystemHandler;
  delete m_pSealStore;
  delete m_pCertStore;
  delete m_pDictConfig;
  delete m_pDataSpecConfig;
  // Queued script calls that have not run yet are dropped with it.
  if (m_pGuiContext->thread() == QThread::currentThread())
    delete m_pGuiContext;
  else
    m_pGuiContext->deleteLater();
}

// ------------------------------------------------------------ registries

void CRF_Reader::RegisterToolHandlerFactory(const char* name, RF_ToolHandlerFactory factory) {
  // A null or empty name and a null factory are ignored, so the map holds no entry without a
  // factory. Registering a name again replaces its earlier factory, but documents that already
  // have their handlers keep them.
  if (!name || !*name || !factory) return;
  m_ToolHandlerFactories.SetAt(name, reinterpret_cast<void*>(factory));
}

void CRF_Reader::UnregisterToolHandlerFactory(const char* name) {
  if (name && *name) m_ToolHandlerFactories.RemoveKey(name);
}

RF_ToolHandlerFactory CRF_Reader::GetToolHandlerFactoryByName(const char* name) const {
  if (!name || !*name) return nullptr;
  // The map stores plain void pointers, so the factory must be cast back to exactly the type it
  // was registered with. Tool and annotation factories live in separate maps for that reason too:
  // a mix-up would call through the wrong signature.
  return reinterpret_cast<RF_ToolHandlerFactory>(m_ToolHandlerFactories.GetValueAt(name));
}

void CRF_Reader::RegisterAnnotHandlerFactory(const char* type, RF_AnnotHandlerFactory factory) {
  if (!type || !*type || !factory) return;
  m_AnnotHandlerFactories.SetAt(type, reinterpret_cast<void*>(factory));
}

// Only later documents are affected; handlers this factory has already made stay with their
// documents.
void CRF_Reader::UnregisterAnnotHandlerFactory(const char* type) {
  if (type && *type) m_AnnotHandlerFactories.RemoveKey(type);
}

RF_AnnotHandlerFactory CRF_Reader::GetAnnotHandlerFactoryByType(const char* type) const {
  if (!type || !*type) return nullptr;
  return reinterpret_cast<RF_AnnotHandlerFactory>(m_AnnotHandlerFactories.GetValueAt(type));
}

// Gives one document its own set of handlers by running each registered factory on it. A factory
// may return null to contribute nothing for this document. The handlers are made in the order of
// the map, which need not be the order of registration, so a factory must not count on another
// having run before it. The result is 0 only for a null document.
int CRF_Reader::InstallMessageHandlers(CRF_Document* document) {
  if (!document) return 0;
  VX_POSITION pos = m_ToolHandlerFactories.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_ToolHandlerFactories.GetNextAssoc(pos, key, value);
    RF_ToolHandlerFactory factory = reinterpret_cast<RF_ToolHandlerFactory>(value);
    IRF_ToolHandler* handler = factory ? factory(document) : nullptr;
    if (handler) document->RegisterToolHandler(handler);
  }
  // The annotation factories run in a second pass, so the tool handlers are already registered
  // with the document when an annotation factory gets it.
  pos = m_AnnotHandlerFactories.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_AnnotHandlerFactories.GetNextAssoc(pos, key, value);
    RF_AnnotHandlerFactory factory = reinterpret_cast<RF_AnnotHandlerFactory>(value);
    IRF_AnnotHandler* handler = factory ? factory(document) : nullptr;
    if (handler) document->RegisterAnnotHandler(handler);
  }
  // The link handler does not come from the factory map, so UnregisterAnnotHandlerFactory cannot
  // take it away. It is registered last, after the handlers from the map.
  document->RegisterAnnotHandler(RF_CreateLinkAnnotHandler(document));
  return 1;
}

// ------------------------------------------------------------ modules

void CRF_Reader::LoadModules() {
  RF_ModuleFactory* table = RF_GetModuleFactories();
  for (int i = 0; i < RF_MODULE_COUNT; ++i) {
    // A table entry may be null and a factory may return null; both just leave that module out,
    // and the loop goes on with the next.
    IRF_Module* module = table[i] ? table[i](this) : nullptr;
    if (!module) continue;
    vx_string name = module->GetModuleName();
    void* old = nullptr;
    // Loading twice must not leak the first module of a name.
    if (m_ModuleMap.Lookup(name.AsStringC(), old) && old != module)
      delete static_cast<IRF_Module*>(old);
    // The map owns the module under the name the module itself reports. When an earlier module of
    // that name was deleted above, this store also replaces its dangling pointer.
    m_ModuleMap.SetAt(name.AsStringC(), module);
  }
}

// The map is the owner, so each module is deleted here. The entries stay in place during the walk
// because the position refers to them, and are dropped together at the end.
void CRF_Reader::UnloadAllModules() {
  VX_POSITION pos = m_ModuleMap.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_ModuleMap.GetNextAssoc(pos, key, value);
    delete static_cast<IRF_Module*>(value);
  }
  m_ModuleMap.RemoveAll();
}

IRF_Module* CRF_Reader::GetModuleByName(const char* name) const {
  if (!name || !*name) return nullptr;
  return static_cast<IRF_Module*>(m_ModuleMap.GetValueAt(name));
}

// ------------------------------------------------------------ event handlers

template <typename T>
int CRF_Reader::Register(vx_array_tmpl<T*>& list, T* handler) {
  // Listeners stay the property of their caller: the list holds the bare pointer and the reader
  // does not delete it. Duplicates are not filtered, so a listener added twice is called twice per
  // event and needs two calls of Unregister. A listener must be unregistered before it is
  // destroyed.
  if (!handler) return 0;
  return list.Add(handler) ? 1 : 0;
}

template <typename T>
void CRF_Reader::Unregister(vx_array_tmpl<T*>& list, T* handler) {
  if (!handler) return;
  // Only the first match is removed, and the entries behind it move up, so the order of the others
  // is kept. An unknown listener is ignored.
  int index = list.Find(handler);
  if (index >= 0) list.RemoveAt(index);
}

int CRF_Reader::RegisterAppEventHandler(IRF_AppEventHandler* h) {
  return Register(m_AppEventHandlerArray, h);
}
void CRF_Reader::UnregisterAppEventHandler(IRF_AppEventHandler* h) {
  Unregister(m_AppEventHandlerArray, h);
}
int CRF_Reader::RegisterDocEventHandler(IRF_DocEventHandler* h) {
  return Register(m_DocEventHandlerArray, h);
}
void CRF_Reader::UnregisterDocEventHandler(IRF_DocEventHandler* h) {
  Unregister(m_DocEventHandlerArray, h);
}
int CRF_Reader::RegisterPageEventHandler(IRF_PageEventHandler* h) {
  return Register(m_PageEventHandlerArray, h);
}
void CRF_Reader::UnregisterPageEventHandler(IRF_PageEventHandler* h) {
  Unregister(m_PageEventHandlerArray, h);
}
int CRF_Reader::RegisterAnnotEventHandler(IRF_AnnotEventHandler* h) {
  return Register(m_AnnotEventHandlerArray, h);
}
void CRF_Reader::UnregisterAnnotEventHandler(IRF_AnnotEventHandler* h) {
  Unregister(m_AnnotEventHandlerArray, h);
}
int CRF_Reader::RegisterUndoEventHandler(IRF_UndoEventHandler* h) {
  return Register(m_UndoEventHandlerArray, h);
}
void CRF_Reader::UnregisterUndoEventHandler(IRF_UndoEventHandler* h) {
  Unregister(m_UndoEventHandlerArray, h);
}

// Every handler present when the fan-out starts, in order; the length is
// taken once, so handlers added meanwhile wait for the next fan-out.
#define RF_FAN_OUT(list, call)            \
  do {                                    \
    int count_ = (list).GetSize();        \
    for (int i_ = 0; i_ < count_; ++i_) { \
      if (i_ >= (list).GetSize()) break;  \
      auto* handler_ = (list)[i_];        \
      if (handler_) handler_->call;       \
    }                                     \
  } while (0)

// The macro checks the list's size again before each call, since a listener may unregister others
// while it runs. If the first of three listeners cuts the list to one entry, the next index 1 is
// no longer below the size and the loop stops.
void CRF_Reader::OnActivateApp(int active) {
  RF_FAN_OUT(m_AppEventHandlerArray, OnActivateApp(active));
}
void CRF_Reader::OnSettingChanged(CRF_Setting* setting) {
  RF_FAN_OUT(m_AppEventHandlerArray, OnSettingChanged(setting));
}
void CRF_Reader::OnDocWillOpen(CRF_Document* d) {
  RF_FAN_OUT(m_DocEventHandlerArray, OnDocWillOpen(d));
}
void CRF_Reader::OnDocDidOpen(CRF_Document* d) {
  RF_FAN_OUT(m_DocEventHandlerArray, OnDocDidOpen(d));
}
void CRF_Reader::OnDocWillClose(CRF_Document* d) {
  RF_FAN_OUT(m_DocEventHandlerArray, OnDocWillClose(d));
}
void CRF_Reader::OnDocDidClose(CRF_Document* d) {
  RF_FAN_OUT(m_DocEventHandlerArray, OnDocDidClose(d));
}
void CRF_Reader::OnDocWillSave(CRF_Document* d) {
  RF_FAN_OUT(m_DocEventHandlerArray, OnDocWillSave(d));
}
void CRF_Reader::OnDocDidSave(CRF_Document* d) {
  RF_FAN_OUT(m_DocEventHandlerArray, OnDocDidSave(d));
}
void CRF_Reader::OnDocDidModify(CRF_Document* d) {
  RF_FAN_OUT(m_DocEventHandlerArray, OnDocDidModify(d));
}
void CRF_Reader::OnDocPermissionsDidChange(CRF_Document* d) {
  RF_FAN_OUT(m_DocEventHandlerArray, OnDocPermissionsDidChange(d));
}
void CRF_Reader::OnPageOpen(CRF_PageView* v) { RF_FAN_OUT(m_PageEventHandlerArray, OnPageOpen(v)); }
void CRF_Reader::OnPageClose(CRF_PageView* v) {
  RF_FAN_OUT(m_PageEventHandlerArray, OnPageClose(v));
}
void CRF_Reader::OnPageVisible(CRF_PageView* v) {
  RF_FAN_OUT(m_PageEventHandlerArray, OnPageVisible(v));
}
void CRF_Reader::OnPageInvisible(CRF_PageView* v) {
  RF_FAN_OUT(m_PageEventHandlerArray, OnPageInvisible(v));
}
// The page itself is passed only before the deletion; OnPageDidDelete gets just the view.
void CRF_Reader::OnPageWillDelete(CRF_PageView* v, CRF_Page* p) {
  RF_FAN_OUT(m_PageEventHandlerArray, OnPageWillDelete(v, p));
}
void CRF_Reader::OnPageDidDelete(CRF_PageView* v) {
  RF_FAN_OUT(m_PageEventHandlerArray, OnPageDidDelete(v));
}
void CRF_Reader::OnAnnotWillCreate(CRF_PageView* v, const char* type, int f) {
  RF_FAN_OUT(m_AnnotEventHandlerArray, OnAnnotWillCreate(v, type, f));
}
void CRF_Reader::OnAnnotDidCreate(CRF_PageView* v, CRF_Annot* a, int f) {
  RF_FAN_OUT(m_AnnotEventHandlerArray, OnAnnotDidCreate(v, a, f));
}
void CRF_Reader::OnAnnotWillDelete(CRF_PageView* v, CRF_Annot* a, int f) {
  RF_FAN_OUT(m_AnnotEventHandlerArray, OnAnnotWillDelete(v, a, f));
}
// Listeners get a name here instead of the annotation pointer that OnAnnotWillDelete passes, so
// whatever they need from the annotation has to be read in that earlier call.
void CRF_Reader::OnAnnotDidDelete(CRF_PageView* v, const char* name, int f) {
  RF_FAN_OUT(m_AnnotEventHandlerArray, OnAnnotDidDelete(v, name, f));
}
void CRF_Reader::OnAnnotWillModify(CRF_PageView* v, CRF_Annot* a, int f) {
  RF_FAN_OUT(m_AnnotEventHandlerArray, OnAnnotWillModify(v, a, f));
}
void CRF_Reader::OnAnnotDidModify(CRF_PageView* v, CRF_Annot* a, int f) {
  RF_FAN_OUT(m_AnnotEventHandlerArray, OnAnnotDidModify(v, a, f));
}
void CRF_Reader::BeforeUndo(IRF_UndoItem* i) { RF_FAN_OUT(m_UndoEventHandlerArray, BeforeUndo(i)); }
void CRF_Reader::AfterUndo(IRF_UndoItem* i) { RF_FAN_OUT(m_UndoEventHandlerArray, AfterUndo(i)); }
void CRF_Reader::BeforeRedo(IRF_UndoItem* i) { RF_FAN_OUT(m_UndoEventHandlerArray, BeforeRedo(i)); }
void CRF_Reader::AfterRedo(IRF_UndoItem* i) { RF_FAN_OUT(m_UndoEventHandlerArray, AfterRedo(i)); }
void CRF_Reader::BeforeAdd(IRF_UndoItem* i) { RF_FAN_OUT(m_UndoEventHandlerArray, BeforeAdd(i)); }
void CRF_Reader::AfterAdd(IRF_UndoItem* i) { RF_FAN_OUT(m_UndoEventHandlerArray, AfterAdd(i)); }

// Translates a numeric step into one of the six undo events: kind 0 is an add, 1 an undo, 2 a
// redo, and a nonzero `after` picks the After variant. Kind 1 with `after` 0 thus calls
// BeforeUndo. Other kinds are ignored. Undo listeners must accept a null item, because that is
// what arrives on this path.
void CRF_Reader::OnUndoStep(CRF_Document* document, int kind, int after) {
  // The item is not known here; handlers learn of the step itself.
  switch (kind) {
    case 0:
      after ? AfterAdd(nullptr) : BeforeAdd(nullptr);
      break;
    case 1:
      after ? AfterUndo(nullptr) : BeforeUndo(nullptr);
      break;
    case 2:
      after ? AfterRedo(nullptr) : BeforeRedo(nullptr);
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------ documents

void CRF_Reader::AddDocument(CRF_Document* document) {
  // A document is listed at most once, so its index is unambiguous and one RemoveDocument is
  // enough.
  if (document && m_DocumentArray.Find(document) < 0) m_DocumentArray.Add(document);
}

void CRF_Reader::RemoveDocument(CRF_Document* document) {
  // Only the list entry goes; the document is not deleted here. With three documents and the third
  // current (index 2), removing the first lowers the index to 1, which is still the same document.
  int index = m_DocumentArray.Find(document);
  if (index < 0) return;
  m_DocumentArray.RemoveAt(index);
  // The current document stays current when one before it goes.
  if (index < m_nCurrentDocIndex) m_nCurrentDocIndex--;
}

CRF_Document* CRF_Reader::GetDocument(int index) const {
  // The range check also serves the state without a current document: index -1, set by the
  // constructor, gives null, and GetCurrentDocument and GetActiveDocView pass that on.
  if (index < 0 || index >= m_DocumentArray.GetSize()) return nullptr;
  return m_DocumentArray[index];
}

int CRF_Reader::GetDocumentIndex(CRF_Document* document) const {
  return m_DocumentArray.Find(document);
}

CRF_Document* CRF_Reader::GetCurrentDocument() const { return GetDocument(m_nCurrentDocIndex); }

CRF_DocView* CRF_Reader::GetActiveDocView() const {
  CRF_Document* document = GetCurrentDocument();
  return document ? document->GetCurrentDocView() : nullptr;
}

// The path is compared as it is given, without normalising, so another spelling of the same file
// does not match. `index` is written only on a hit; after a result of 0 the caller must not read
// it.
int CRF_Reader::IsDocumentOpened(const wchar_t* path, int& index) const {
  if (!path || !*path) return 0;
  for (int i = 0; i < m_DocumentArray.GetSize(); ++i) {
    CRF_Document* document = m_DocumentArray[i];
    if (document && document->GetFilePath() == path) {
      index = i;
      return 1;
    }
  }
  return 0;
}

// ------------------------------------------------------------ services

CRF_SystemHandler* CRF_Reader::GetSystemHandler() {
  // Made on first use and kept until the destructor, so callers may hold the pointer for the
  // reader's lifetime but must not delete it.
  if (!m_pSystemHandler) m_pSystemHandler = RF_CreateSystemHandler(this);
  return m_pSystemHandler;
}

CRF_UIMgr* CRF_Reader::GetUIMgr() {
  if (!m_pUIMgr) m_pUIMgr = new CRF_UIMgr(this);
  return m_pUIMgr;
}

// The widget argument is not used; the popup behaves exactly as InputPassword does.
bool CRF_Reader::ExecPasswordPopup(const QString& label, QWidget*, QString* text) {
  return RF_InputPassword(this, label, text);
}

bool CRF_Reader::InputPassword(const QString& label, QString* text) {
  return RF_InputPassword(this, label, text);
}

CRF_SealStore* CRF_Reader::GetSealStore() {
  // The seals are refreshed once, when the store is made. Later calls return the same store
  // without another refresh.
  if (!m_pSealStore) {
    m_pSealStore = CRF_SealStore::Create(this);
    m_pSealStore->RefreshSeals();
  }
  return m_pSealStore;
}

namespace {

// The replaced document goes once the event that replaced it is over: the
// code that asked may still run inside one of its handlers.
void CloseReplacedLater(CRF_Reader* reader, CRF_Document* replaced) {
  if (!replaced) return;
  // The closure keeps the serial number, not the pointer, because the document may be closed and
  // freed before the queued call runs.
  quint64 serial = replaced->GetSerial();
  auto close = [reader, serial]() {
    // An outdated serial or a document this reader no longer lists means it is already closed, and
    // nothing is left to do.
    CRF_Document* doc = CRF_Document::FromSerial(serial);
    if (doc && reader->GetDocumentIndex(doc) >= 0) reader->CloseReplacedDocument(doc);
  };
  QObject* context = reader->GetGuiContext();
  if (context)
    QMetaObject::invokeMethod(context, close, Qt::QueuedConnection);
  else
    close();
}

}  // namespace

void CRF_Reader::CloseReplacedDocument(CRF_Document* document) {
  CRF_Document::CloseDocument(this, document);
}

// Opens a file that came from a URL, optionally in place of another document. Nothing is changed
// until the file has parsed, so on failure the replaced document stays open and current and the
// caller gets null.
CRF_Document* CRF_Reader::openURLStream(const wchar_t* path, const vx_wstring& sourceURL,
                                        int sourceFlag, const vx_wstring& surl,
                                        const vx_wstring& uploadURL, const vx_wstring& title,
                                        const vx_wstring& extra, const RF_LayoutScroll& scroll,
                                        CRF_Document* replaced) {
  (void)extra;
  (void)scroll;
  // The new document takes over how the replaced one was opened; without one it counts as a local
  // file.
  int type = replaced ? replaced->GetOpenType() : RF_OPEN_LOCAL;
  CRF_Document* doc = CRF_Document::ParseFile(this, path, type);
  if (!doc) return nullptr;
  doc->m_wsSourceURL = sourceURL;
  doc->m_bWebURL = sourceFlag;
  // A non-empty upload URL takes precedence over `surl`.
  doc->m_wsSURL = uploadURL.IsEmpty() ? surl : uploadURL;
  doc->m_wsTitle = title;
  // ParseFile must have put the document in the list by now, since GetDocumentIndex gives -1 for
  // one that is not there. The switch comes before the closing is queued, so the replaced document
  // is no longer the current one when it goes.
  SetCurrentDocumentIndex(GetDocumentIndex(doc));
  CloseReplacedLater(this, replaced);
  return doc;
}

// Follows the same order as openURLStream: parse, fill in, make current, then queue the closing of
// the replaced document. A failed parse leaves everything as it was. The new document is also tied
// to its parent and to the file dictionary it came from.
CRF_Document* CRF_Reader::OpenAttachment(CRF_Document* parent, const vx_wstring& name,
                                         const wchar_t* path, pdf_dictionary* fileDict,
                                         CRF_Document* replaced) {
  int type = replaced ? replaced->GetOpenType() : RF_OPEN_LOCAL;
  CRF_Document* doc = CRF_Document::ParseFile(this, path, type);
  if (!doc) return nullptr;
  doc->SetParentDocument(parent);
  doc->SetFSDict(fileDict);
  doc->m_wsTitle = name;
  SetCurrentDocumentIndex(GetDocumentIndex(doc));
  CloseReplacedLater(this, replaced);
  return doc;
}

// The abstract reader: the framework's view of one reader window. It loads
// the reader's modules, keeps the registries from which documents get their
// tool and annotation handlers, fans application, document, page,
// annotation and undo events out to registered handlers, and keeps the
// state the page sets: switches, permissions, user, marks, field masks,
// locks and selection, and the clinical data handed to form scripts. The
// reader windows derive from it. Everything but the clinical-data setters
// and ExecFireFunc runs on the GUI thread.
#ifndef RF_READER_H
#define RF_READER_H

#include <QList>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "framework/document/rf_document_host.h"
#include "framework/form/rf_form_host.h"
#include "framework/network/rf_network_host.h"
#include "framework/security/rf_seal_host.h"
#include "framework/viewer/rf_pdfviewer.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

class CRF_Annot;
class CRF_CertStore;
class CRF_DataSpecConfig;
class CRF_DictConfig;
class CRF_Widget;
class IRF_FormNotify;
class IRF_SignedVersion;
class CRF_DocView;
class CRF_ModifyRecord;
class pdf_dictionary;
class CRF_Document;
class CRF_Page;
class CRF_PageView;
class CRF_SealStore;

class CRF_Setting;
class CRF_SystemHandler;
class CRF_UIMgr;
class IRF_AnnotHandler;
class IRF_InputMethod;
class IRF_Module;
class IRF_ToolHandler;
class IRF_UndoItem;
class IRF_WidgetDesigner;
class IRF_WidgetFiller;
class QImage;
class QObject;
class QWidget;
class pdf_form_field;
class vx_dib;
namespace Json {
class Value;
}

// Told when its reader's application becomes active or inactive and when
// the settings were saved.
class IRF_AppEventHandler {
 public:
  virtual ~IRF_AppEventHandler() {}
  virtual void OnActivateApp(int active) = 0;
  virtual void OnSettingChanged(CRF_Setting* setting) = 0;
};

class IRF_DocEventHandler;

class IRF_PageEventHandler {
 public:
  virtual ~IRF_PageEventHandler() {}
  virtual void OnPageOpen(CRF_PageView*) {}
  virtual void OnPageClose(CRF_PageView*) {}
  virtual void OnPageVisible(CRF_PageView*) {}
  virtual void OnPageInvisible(CRF_PageView*) {}
  virtual void OnPageWillDelete(CRF_PageView*, CRF_Page*) {}
  virtual void OnPageDidDelete(CRF_PageView*) {}
};

// The integer of each event is passed through unchanged.
class IRF_AnnotEventHandler {
 public:
  virtual ~IRF_AnnotEventHandler() {}
  virtual void OnAnnotWillCreate(CRF_PageView*, const char* type, int) {}
  virtual void OnAnnotDidCreate(CRF_PageView*, CRF_Annot*, int) {}
  virtual void OnAnnotWillDelete(CRF_PageView*, CRF_Annot*, int) {}
  virtual void OnAnnotDidDelete(CRF_PageView*, const char* name, int) {}
  virtual void OnAnnotWillModify(CRF_PageView*, CRF_Annot*, int) {}
  virtual void OnAnnotDidModify(CRF_PageView*, CRF_Annot*, int) {}
};

class IRF_UndoEventHandler {
 public:
  virtual ~IRF_UndoEventHandler() {}
  virtual void BeforeUndo(IRF_UndoItem*) {}
  virtual void AfterUndo(IRF_UndoItem*) {}
  virtual void BeforeRedo(IRF_UndoItem*) {}
  virtual void AfterRedo(IRF_UndoItem*) {}
  virtual void BeforeAdd(IRF_UndoItem*) {}
  virtual void AfterAdd(IRF_UndoItem*) {}
};

typedef IRF_ToolHandler* (*RF_ToolHandlerFactory)(CRF_Document*);
typedef IRF_AnnotHandler* (*RF_AnnotHandlerFactory)(CRF_Document*);
typedef void (*RF_FireFunc)(void* context, const QString& event, const QStringList& arguments);
typedef bool (*RF_ExecScriptFunc)(void* context, QString script, const QStringList& arguments);
typedef void (*RF_TriggerFullScreenFunc)(void* context);

// The abstract reader. The areas below it see it through the interfaces they
// declare (the document model's host, the form layer's, the network's and
// the seals'), which it implements here.
class CRF_Reader : public IRF_DocumentHost,
                   public IRF_FormHost,
                   public IRF_NetworkHost,
                   public IRF_SealHost {
 public:
  CRF_Reader();
  // Every document must be closed and every handler unregistered by its
  // owner before the reader goes.
  ~CRF_Reader() override;

  // ---- modification-record identity
  vx_wstring MR_GenerateUUID() override;
  vx_wstring MR_GetServer() override { return m_wsNTPServer; }
  vx_wstring MR_GetUserID() override { return m_wsUserID; }
  vx_wstring MR_GetUserName() override { return m_wsUserName; }
  vx_wstring MR_GetAppName() override;
  vx_wstring MR_GetAppVersion() override;
  vx_wstring MR_GetMachineName() override;
  vx_wstring MR_GetSystemVersion() override;

  // ---- window operations: the windows override what they support
  virtual void SetMarkMode(int mode) { m_nMarkMode = mode; }
  // Another server's time is asked for again; the same address keeps the
  // time already fetched.
  virtual void SetTimeURL(const vx_wstring& url) {
    if (url == m_wsTimeURL) return;
    m_wsTimeURL = url;
    m_bServerTimeKnown = 0;
  }
  virtual int IsMenuVisible() const { return 0; }
  virtual void SetMenuVisible(int) {}
  virtual int IsToolbarVisible() const { return 0; }
  virtual void SetToolbarVisible(int) {}
  virtual int IsNavigateBarVisible() const { return 0; }
  virtual void SetNavigateBarVisible(int) {}
  // Command names of the page ("save", "tool_sign" ...); the base has none.
  virtual bool IsCommandVisible(const QString& command) { return false; }
  virtual bool SetCommandVisible(const QString& command, bool visible) { return false; }
  virtual int OpenFile(const wchar_t* path, int flag) { return 0; }
  virtual int OpenURL(const wchar_t* url) { return 0; }
  virtual int Save() { return 0; }
  virtual int SaveAs(const wchar_t* path) { return 0; }
  virtual int Close(CRF_Document* document) { return 0; }
  // Closes a document that a reopened copy (a signed revision) replaced;
  // a reader that shows documents in frames closes the frame with it.
  virtual void CloseReplacedDocument(CRF_Document* document);
  virtual int SetCurrentDocument(CRF_Document* document) { return 0; }
  virtual vx_wstring BrowseImage() const { return vx_wstring(); }
  virtual int JS_AppAlert(const wchar_t* message, const wchar_t* title, unsigned int type,
                          unsigned int icon) {
    return 0;
  }
  virtual void OnUpdateTitle(CRF_Document* document, int modified) override {}
  virtual void OnUpdateToolbarsUI() {}
  virtual void UpdateUI() {}
  // Shows whether the seal's password is now cached (1) or not (0).
  void ChangeSealButtonState(int) override {}
  // Runs the named command later, on the window's event loop; true when
  // it was taken.
  virtual bool TriggerTool(const QString& tool) { return false; }
  // Runs the text in the current document's script runtime; the base has
  // no runtime to run it in and answers empty.
  virtual QString ExecPDFScript(const QString& script) { return QString(); }
  // Hooks of form scripts the main window may take up; the base hands no
  // mail on (false), knows no logical script (empty) and keeps none.
  virtual bool Mailto(const wchar_t* file, const wchar_t* to, const wchar_t* cc, const wchar_t* bcc,
                      const wchar_t* subject, const wchar_t* message, int showUI) {
    return false;
  }
  virtual QString GetLogicalScript(const QString& name) { return QString(); }
  virtual void SetLogicalScript(const QString& name, const QString& script) {}
  // The signed-in user's name, which new annotations carry as author.
  virtual vx_wstring GetCurrentUserName() const override { return m_wsUserName; }

  // The switches as the areas below read them.
  int IsSignPermissionOn() const override { return m_bSignPermission; }
  int IsAutoSaveOn() const override { return m_bAutoSave; }
  int IsQueryOn() const override { return m_bQuery; }
  int IsCopyOn() const override { return m_bCopy; }
  int IsPastDateOn() const override { return m_bPastDate; }
  int IsFutureDateOn() const override { return m_bFutureDate; }
  int IsEmbeddedJSOn() const override { return m_bEmbeddedJS; }
  int IsSystemJSOn() const override { return m_bSystemJS; }
  // The modal password dialog (RF_InputPassword).
  bool InputPassword(const QString& label, QString* text) override;
  // The reader behind a document's host; null for another host or none.
  static CRF_Reader* From(IRF_DocumentHost* host) { return dynamic_cast<CRF_Reader*>(host); }

  // ---- handler-factory registries (null or empty names are ignored)
  void RegisterToolHandlerFactory(const char* name, RF_ToolHandlerFactory factory);
  void UnregisterToolHandlerFactory(const char* name);
  RF_ToolHandlerFactory GetToolHandlerFactoryByName(const char* name) const;
  void RegisterAnnotHandlerFactory(const char* type, RF_AnnotHandlerFactory factory);
  void UnregisterAnnotHandlerFactory(const char* type);
  RF_AnnotHandlerFactory GetAnnotHandlerFactoryByType(const char* type) const;
  // Equips a new document with a handler from every factory and the link
  // annotation handler last.
  virtual int InstallMessageHandlers(CRF_Document* document) override;
  // The sink the form layers of the reader's documents tell around resets.
  // The signature module sets it (SetFormNotify) and clears it when it goes.
  virtual IRF_FormNotify* GetFormNotify() override { return m_pFormNotify; }
  void SetFormNotify(IRF_FormNotify* notify) { m_pFormNotify = notify; }
  // While on (the review tool), the widget under the pointer is framed.
  void SetHoverFrame(int on) { m_bHoverFrame = on ? 1 : 0; }
  int IsHoverFrame() const { return m_bHoverFrame; }
  // The template designer's reader answers 1: its forms get an empty
  // configuration when they carry none.
  virtual int IsTemplateDesigner() const override { return 0; }
  int IsFillPermissionOn() const override { return m_bFillPermission; }
  // Off in read-only mode: annotations can then be neither edited nor made.
  int IsAnnotatePermissionOn() const { return m_bAnnotatePermission; }
  int IsLogicalVerifyOn() const override { return m_bLogicalVerify; }
  void EnableLogicalVerify(int on) { m_bLogicalVerify = on ? 1 : 0; }
  int IsDataUnavailable() const override { return m_bDataUnavailable; }
  void SetDataUnavailable(int on) { m_bDataUnavailable = on ? 1 : 0; }

  // ---- modules, owned; loaded by the constructor
  void LoadModules();
  void UnloadAllModules();
  IRF_Module* GetModuleByName(const char* name) const;
  int CountModules() const { return m_ModuleMap.GetCount(); }
  // The rich-text slot: the handler of rich-text fields that the rich-text
  // module installs (it stays the module's); null when none.
  void SetRichTextHandler(IRF_AnnotHandler* handler) { m_pRichTextHandler = handler; }
  IRF_AnnotHandler* GetRichTextHandler() const override { return m_pRichTextHandler; }
  // The other four delegate slots of form widgets, filled and cleared by
  // their modules. The widget filler is the reader's form filler.
  void SetWidgetFiller(IRF_WidgetFiller* filler) { m_pWidgetFiller = filler; }
  IRF_WidgetFiller* GetWidgetFiller() const override { return m_pWidgetFiller; }
  void SetWidgetDesigner(IRF_WidgetDesigner* designer) { m_pWidgetDesigner = designer; }
  IRF_WidgetDesigner* GetWidgetDesigner() const override { return m_pWidgetDesigner; }
  void SetSignatureHandler(IRF_AnnotHandler* handler) { m_pSignatureHandler = handler; }
  IRF_AnnotHandler* GetSignatureHandler() const override { return m_pSignatureHandler; }
  void SetFileSelectHandler(IRF_AnnotHandler* handler) { m_pFileSelectHandler = handler; }
  IRF_AnnotHandler* GetFileSelectHandler() const override { return m_pFileSelectHandler; }
  // Held around the documents' signed-revision lists (recursive).
  QRecursiveMutex& GetSignatureLock() { return m_SignatureLock; }

  // ---- event handlers: 0 for null, else appended (twice registered,
  // twice called); unregistering removes the first registration.
  int RegisterAppEventHandler(IRF_AppEventHandler* handler);
  void UnregisterAppEventHandler(IRF_AppEventHandler* handler);
  int RegisterDocEventHandler(IRF_DocEventHandler* handler);
  void UnregisterDocEventHandler(IRF_DocEventHandler* handler);
  int RegisterPageEventHandler(IRF_PageEventHandler* handler);
  void UnregisterPageEventHandler(IRF_PageEventHandler* handler);
  int RegisterAnnotEventHandler(IRF_AnnotEventHandler* handler);
  void UnregisterAnnotEventHandler(IRF_AnnotEventHandler* handler);
  int RegisterUndoEventHandler(IRF_UndoEventHandler* handler);
  void UnregisterUndoEventHandler(IRF_UndoEventHandler* handler);
  int CountAppEventHandlers() const { return m_AppEventHandlerArray.GetSize(); }

  // Fan-outs call every handler registered when they start, in order;
  // handlers registered meanwhile wait for the next one.
  void OnActivateApp(int active);
  void OnSettingChanged(CRF_Setting* setting);
  virtual void OnDocWillOpen(CRF_Document* document) override;
  virtual void OnDocDidOpen(CRF_Document* document) override;
  virtual void OnDocWillClose(CRF_Document* document) override;
  virtual void OnDocDidClose(CRF_Document* document) override;
  virtual void OnDocWillSave(CRF_Document* document) override;
  virtual void OnDocDidSave(CRF_Document* document) override;
  virtual void OnDocDidModify(CRF_Document* document) override;
  virtual void OnDocPermissionsDidChange(CRF_Document* document) override;
  void OnPageOpen(CRF_PageView* view);
  void OnPageClose(CRF_PageView* view) override;
  void OnPageVisible(CRF_PageView* view);
  void OnPageInvisible(CRF_PageView* view);
  void OnPageWillDelete(CRF_PageView* view, CRF_Page* page);
  void OnPageDidDelete(CRF_PageView* view);
  void OnAnnotWillCreate(CRF_PageView* view, const char* type, int flag);
  void OnAnnotDidCreate(CRF_PageView* view, CRF_Annot* annot, int flag);
  void OnAnnotWillDelete(CRF_PageView* view, CRF_Annot* annot, int flag);
  void OnAnnotDidDelete(CRF_PageView* view, const char* name, int flag);
  void OnAnnotWillModify(CRF_PageView* view, CRF_Annot* annot, int flag);
  void OnAnnotDidModify(CRF_PageView* view, CRF_Annot* annot, int flag);
  void BeforeUndo(IRF_UndoItem* item);
  void AfterUndo(IRF_UndoItem* item);
  void BeforeRedo(IRF_UndoItem* item);
  void AfterRedo(IRF_UndoItem* item);
  void BeforeAdd(IRF_UndoItem* item);
  void AfterAdd(IRF_UndoItem* item);
  // A step of a document's undo stack (kind 0 adding, 1 undoing, 2 redoing;
  // after 0 before the step, 1 after it): fanned out to the undo handlers.
  virtual void OnUndoStep(CRF_Document* document, int kind, int after) override;

  // ---- documents, in opening order
  void AddDocument(CRF_Document* document) override;
  void RemoveDocument(CRF_Document* document) override;
  int CountDocuments() const { return m_DocumentArray.GetSize(); }
  CRF_Document* GetDocument(int index) const;
  int GetDocumentIndex(CRF_Document* document) const;
  void SetCurrentDocumentIndex(int index) { m_nCurrentDocIndex = index; }
  CRF_Document* GetCurrentDocument() const;
  CRF_DocView* GetActiveDocView() const;
  // 1 with the index of the first document of exactly that path.
  int IsDocumentOpened(const wchar_t* path, int& index) const;

  // ---- services, made on first use
  CRF_SystemHandler* GetSystemHandler();
  CRF_UIMgr* GetUIMgr();
  CRF_SealStore* GetSealStore() override;
  CRF_DataSpecConfig* GetDataSpecConfig() const override { return m_pDataSpecConfig; }
  // An object on the GUI thread that lives as long as the reader: calls
  // from workers that change the reader's state are queued to it.
  QObject* GetGuiContext() const override { return m_pGuiContext; }
  QWidget* GetMainWidget() const { return m_pMainWidget; }
  void SetMainWidget(QWidget* widget) { m_pMainWidget = widget; }
  quint64 GetNativeWindowId() const { return m_nNativeWindowId; }
  void SetNativeWindowId(quint64 id) { m_nNativeWindowId = id; }

  // ---- switches, permissions and user
  void Reset();
  void SetDesignMode(int design) { m_bDesignMode = design; }
  int IsDesignMode() const override { return m_bDesignMode; }
  void SetReadOnlyMode(int readOnly);
  int IsReadOnlyMode() const override;
  // Each setter repaints the current view when the value changes.
  void EnableHighlight(int on);
  void SetHighlightColor(unsigned int colour);
  void EnableSignatureHighlight(int on);
  void SetSignatureHighlightColor(unsigned int colour);
  void EnableDataCheckHighlight(int on);
  void SetDataCheckHighlightColor(unsigned int colour);
  void EnableMarkHighlight(int on);
  void SetMarkHighlightColor(unsigned int colour);
  void EnableRequiredHighlight(int on);
  void SetRequiredColor(unsigned int colour);
  unsigned int GetFieldHighlightColor() const override { return m_HighlightColor; }
  int IsRequiredHighlightOn() const override { return m_bRequiredHighlight; }
  unsigned int GetFieldRequiredColor() const override { return m_RequiredColor; }
  vx_wstring GetFormDefaultFont() const;
  void SetFormDefaultFont(const vx_wstring& font);
  float GetFormDefaultFontSize() const;
  void SetFormDefaultFontSize(float size);
  // A blocking POST of the file (whole body) by the network client; 1 on
  // HTTP 200 with the reply body, else 0 and an empty response.
  int UploadFile(const wchar_t* url, const wchar_t* file, vx_string& response) override;
  int IsVisibleSeal(const vx_wstring& name) const;
  int IsCachePass() const override { return m_bCachePass; }
  void SetCachePass(int on) { m_bCachePass = on; }
  int IsCachePassForOthers() const override { return m_bCachePassForOthers; }
  void SetCachePassForOthers(int on) { m_bCachePassForOthers = on; }
  // Where the seal store finds seals: RF_SEALS_LOCAL (the seal folder) and
  // RF_SEALS_TOKEN (hardware tokens); both unless set.
  int GetSealSources() const override { return m_nSealSources; }
  void SetSealSources(int sources) { m_nSealSources = sources; }
  // Certificate passwords cached for the signed-in user while caching is
  // on. A password is only ever given back to the user who cached it; a
  // change of user forgets them all.
  void CacheCertPassword(const vx_wstring& cert, const vx_wstring& password);
  bool GetCachedCertPassword(const vx_wstring& cert, vx_wstring& password) const;
  void ClearCertPasswords();
  QString GetUserInfo() const;
  void SetUserInfo(const QString& json);
  QStringList GetUserRoles() const { return m_UserRoles; }
  vx_wstring GetSURL() const;
  void SetSURL(const wchar_t* url);
  void SetAutoPrompt(int on);
  IRF_InputMethod* GetInputMethod();
  QList<QMap<QString, QVariant>> GetFormClassList();
  void AddMark(const QString& name);
  void RemoveMark(const QString& name);
  void ClearMarks();
  QString GetMarks() const;
  bool HasMarkName(const QString& name) const { return m_Marks.contains(name); }

  // ---- page callbacks
  void SetFireFunc(RF_FireFunc fn, void* context);
  void SetExecScriptFunc(RF_ExecScriptFunc fn, void* context);
  void SetTriggerFullScreenFunc(RF_TriggerFullScreenFunc fn, void* context);
  // Delivers a named event to the page; any thread, the callback runs on
  // the calling one. Nothing without a callback.
  virtual void ExecFireFunc(const QString& event, const QStringList& arguments) override;

  // ---- main-window hooks of the signature code; the base has no window
  // The main window's password pop-up under `anchor`, labelled `label`;
  // true with the typed text when the user pressed Return or OK. The base
  // asks with the input dialog instead.
  virtual bool ExecPasswordPopup(const QString& label, QWidget* anchor, QString* text) override;
  bool ExecScript(const QString& script, const QStringList& arguments);
  void TriggerFullScreenFunc();

  // ---- signing: the signature commands' flag (a plain save does nothing
  // while it is set), the reasons offered and the certification number.
  int IsSigning() const { return m_bSigning; }
  void SetSigning(int on) { m_bSigning = on ? 1 : 0; }
  QStringList m_SignatureReasons;
  vx_wstring m_wsCertifyNumber;
  // Opens the signed file in place of `replaced` (which closes once the
  // current event is over) and makes it current; the windows keep their
  // view with `scroll`. The new document, or null with `replaced` kept.
  virtual CRF_Document* openURLStream(const wchar_t* path, const vx_wstring& sourceURL,
                                      int sourceFlag, const vx_wstring& surl,
                                      const vx_wstring& uploadURL, const vx_wstring& title,
                                      const vx_wstring& extra, const RF_LayoutScroll& scroll,
                                      CRF_Document* replaced);
  // The same for an attachment of `parent` named `name`.
  virtual CRF_Document* OpenAttachment(CRF_Document* parent, const vx_wstring& name,
                                       const wchar_t* path, pdf_dictionary* fileDict,
                                       CRF_Document* replaced);
  // Shows the signed revision of `document` in a window of its own; the
  // reader window does it, the base has no window (null).
  virtual CRF_Document* OpenSignatureVersion(CRF_Document* document, IRF_SignedVersion* version) {
    return nullptr;
  }
  // Uploads the current document to `url`; the page's facade does it, the
  // base cannot (0).
  virtual int SaveURL(const vx_wstring& url, int flag, CRF_ModifyRecord* record) { return 0; }
  // The handwriting pad: true with a picture and its resolution; the base
  // has none.
  virtual bool GetInkPadPicture(QImage* picture, float* dpiX, float* dpiY) { return false; }

  // ---- server time: fetched once, then carried on by the local clock
  int GetServerDateTime(pdf_datetime& out);
  const vx_wstring& GetTimeURL() const { return m_wsTimeURL; }

  void SetGlobalDictConfig(CRF_DictConfig* config);
  CRF_DictConfig* GetGlobalDictConfig() const override { return m_pDictConfig; }

  // ---- clinical data. The setters may run on a worker thread: the script
  // call then goes to the GUI thread. Text that is not JSON is kept as
  // given but never reaches a script: "{}" or "[]" goes instead.
  void SetGlobalDataJson(const QString& json) override;
  void SetSubjectDataJson(const QString& json) override;
  void SetSASDataJson(const QString& json) override;
  void ClearGlobalData();
  void ClearSubjectData();
  void ClearSASData();
  void RefreshDataForJavascript();
  QString GetGlobalDataJson() const;
  QString GetSubjectDataJson() const;
  QString GetSASDataJson() const;
  QString GetGlobalVar(const QString& name);
  bool FindVarValue(const vx_wstring& name, vx_wstring& value) override;
  QMap<QString, QString> GetVarSet() const;
  // The text of a script call handing the value on: the prefix, the value
  // re-serialised (or the fallback when the text is not JSON; nothing for
  // an empty text) and ")".
  static QString BuildDataScript(const char* function, const QString& json, const char* fallback);

  CRF_CertStore* GetSystemCertStore() override;
  void VirtualKeyboardAppeared(int height);
  void VirtualKeyboardDisappeared();
  QProgressBar* GetProgressBar();
  void RelocateProgressBar();

  // ---- mark images, owned; the QImage forms convert and scale first
  void SetNAMark(vx_dib* dib);
  void SetVoidMark(vx_dib* dib);
  void SetFrozenMark(vx_dib* dib);
  void SetExternalLockedMark(vx_dib* dib);
  void SetFileNAImage(vx_dib* dib);
  void SetFileVoidImage(vx_dib* dib);
  void SetMaskImage(vx_dib* dib);
  void SetNAMark(QImage& image);
  void SetVoidMark(QImage& image);
  void SetFrozenMark(QImage& image);
  void SetExternalLockedMark(QImage& image);
  void SetFileNAImage(QImage& image);
  void SetFileVoidImage(QImage& image);
  void SetMaskImage(QImage& image);
  vx_dib* GetNAMark() const { return m_pNAMark; }
  vx_dib* GetVoidMark() const { return m_pVoidMark; }
  vx_dib* GetFrozenMark() const { return m_pFrozenMark; }
  vx_dib* GetExternalLockedMark() const { return m_pExternalLockedMark; }
  vx_dib* GetFileNAImage() const { return m_pFileNAImage; }
  vx_dib* GetFileVoidImage() const { return m_pFileVoidImage; }
  vx_dib* GetMaskImage() const { return m_pMaskImage; }
  // The fill of masked fields without a mask picture, r | g << 8 | b << 16.
  unsigned int GetMaskColor() const { return m_MaskColor; }
  void SetMaskColor(unsigned int colour) { m_MaskColor = colour; }

  // ---- masked, frozen and externally locked fields
  void SetMaskFields(const QString& json);
  void ClearMaskFields() { m_MaskFields.RemoveAll(); }
  int IsMaskField(const vx_wstring& name) const override;
  int IsMaskField(pdf_form_field* field) const override;
  QString GetMaskFields() const;
  void SetFrozenFields(const QString& json);
  QString GetFrozenFields() const;
  void ClearFrozenFields() { m_FrozenFields.RemoveAll(); }
  bool IsFieldFrozen(const vx_wstring& name) const override;
  void SetExternalLockedFields(const QString& json);
  QString GetExternalLockedFields() const;
  void ClearExternalLockedFields() { m_ExternalLockedFields.RemoveAll(); }
  bool IsFieldExternalLocked(const vx_wstring& name) const override;

  // ---- who may sign which field. A field absent from a valid map is
  // unrestricted; after text that does not parse, or for an entry that is
  // not an array, nobody may sign until valid text comes.
  void SetFieldPermissions(const QString& json);
  QString GetFieldPermissions() const { return m_FieldPermissionsJson; }
  void ClearFieldPermissions();
  bool HasSignPermission(const vx_wstring& name) const;

  // ---- field selection
  void SetFieldMultiSelection(int on) { m_bFieldMultiSelect = on; }
  int IsFieldMultiSelection() const override { return m_bFieldMultiSelect; }
  int IsFieldSelected(const vx_wstring& name) const override;
  int IsDesignPermissionOn() const override { return m_bDesignPermission; }
  unsigned int GetFieldSelectedColor() const override { return m_FieldSelectedColor; }
  int IsShowFieldName() const override { return m_bShowFieldName; }
  void SelectField(const vx_wstring& name);
  void UnselectField(const vx_wstring& name);
  void UnselectAllFields();
  QString GetSelectedFieldsJson() const;
  void SetSelectedFieldsJson(const QString& json);

  // ---- switches kept for the page (Reset gives their defaults)
  int m_bAutoVerify;
  int m_bHighlight;
  unsigned int m_HighlightColor;
  int m_bSignatureHighlight;
  unsigned int m_SignatureHighlightColor;
  int m_bDataCheckHighlight;
  unsigned int m_DataCheckHighlightColor;
  int m_bMarkHighlight;
  unsigned int m_MarkHighlightColor;
  int m_nMarkMode;
  bool m_bMarkFirst;
  unsigned int m_RequiredColor;
  int m_bHandwritingMode;
  int m_bVoiceInputMode;
  int m_bSignWithDate;
  int m_bHWSignWithDate;
  int m_bPastDate;
  int m_bFutureDate;
  int m_bPromptUnfilled;
  QString m_PromptUnfilledMessage;
  int m_bRequiredHighlight;
  unsigned int m_DataSpecHighlightColor;
  int m_bMouseOverHighlight;
  unsigned int m_MouseOverHighlightColor;
  vx_objectarray_tmpl<vx_wstring> m_VisibleSeals;
  int m_bAutoSave;
  int m_bSilentUpload;
  int m_bUploadASRAfterSave;
  vx_wstring m_wsNTPServer;
  vx_wstring m_wsCookie;
  vx_wstring m_wsSURLParams;
  QString m_FileParams;
  // The external document script (brought by a page's ejsURL, to the
  // reader window or the designer alike): every document runs it when it
  // opens, after its own document scripts (CRF_Document::ProcJavascriptInit).
  QString m_ExtraDocumentScript;
  vx_wstring GetExternalDocumentScript() const override;
  vx_wstring m_wsOCSPAPI;
  int m_bFullScreen;
  int m_bCopy;
  int m_bPrint;
  vx_string m_DefaultTool;
  int m_bAutoPrompt;
  int m_bVerifyCertWhenSign;
  int m_bAutoSaveWhenSign;
  int m_bSignatureVerify;
  int m_bNavigateBarShown;
  int m_nRightPanelMode;
  int m_bDesignPermission;
  int m_bFillPermission;
  int m_bSignPermission;
  int m_bAnnotatePermission;
  int m_bMarkPermission;
  int m_bFormLocked;
  vx_wstring m_wsHURL;
  vx_wstring m_wsFCURL;
  bool m_bDSNameForMark;
  vx_wstring m_wsMKURL;
  int m_bSystemJS;
  int m_bEmbeddedJS;
  int m_bJSAlert;
  int m_bBrowserJSAlert;
  int m_bBrowserPlaySound;
  int m_bLogicalVerify;
  int m_bDataUnavailable = 0;
  int m_bSigning = 0;
  IRF_FormNotify* m_pFormNotify = nullptr;  // not owned
  int m_bHoverFrame = 0;
  int m_bQuery;
  int m_bShowFieldName;
  bool m_bAutoFill;
  bool m_bKeyboardShown;
  int m_nKeyboardHeight;
  bool m_bCertifyNumberReadOnly;
  int m_nSignatureAppearanceMode;
  unsigned int m_NAHighlightColor;
  unsigned int m_VoidHighlightColor;
  int m_bIsNA;
  unsigned int m_FrozenHighlightColor;
  unsigned int m_ExternalLockedHighlightColor;
  int m_bDisableClearSignature;
  int m_bDisableClearHandwriting;
  unsigned int m_FieldSelectedColor;

 protected:
  // Seconds since the epoch on the local clock; tests turn it.
  virtual qint64 CurrentEpochSeconds() const;
  // The form class list as the server gives it; a blocking request.
  virtual QList<QMap<QString, QVariant>> FetchFormClassList();

 private:
  CRF_Reader(const CRF_Reader&) = delete;
  CRF_Reader& operator=(const CRF_Reader&) = delete;

  void RepaintCurrentView();
  void UpdateCurrentDocViews();
  void RebuildVarSet(const Json::Value& root);
  // Runs the call now on the GUI thread, else queues it there.
  void HandOnScript(const QString& script);
  void SetImage(vx_dib*& slot, vx_dib* dib);
  void SetImage(vx_dib*& slot, QImage& image, int width, int height, int fileImage, int tile);
  template <typename T>
  int Register(vx_array_tmpl<T*>& list, T* handler);
  template <typename T>
  void Unregister(vx_array_tmpl<T*>& list, T* handler);

  vx_string2ptr_map m_ToolHandlerFactories;
  vx_string2ptr_map m_AnnotHandlerFactories;
  vx_array_tmpl<IRF_AppEventHandler*> m_AppEventHandlerArray;
  vx_array_tmpl<IRF_DocEventHandler*> m_DocEventHandlerArray;
  vx_array_tmpl<IRF_PageEventHandler*> m_PageEventHandlerArray;
  vx_array_tmpl<IRF_AnnotEventHandler*> m_AnnotEventHandlerArray;
  vx_array_tmpl<IRF_UndoEventHandler*> m_UndoEventHandlerArray;
  vx_string2ptr_map m_ModuleMap;
  IRF_AnnotHandler* m_pRichTextHandler = nullptr;
  IRF_WidgetFiller* m_pWidgetFiller = nullptr;
  IRF_WidgetDesigner* m_pWidgetDesigner = nullptr;
  IRF_AnnotHandler* m_pSignatureHandler = nullptr;
  IRF_AnnotHandler* m_pFileSelectHandler = nullptr;
  QRecursiveMutex m_SignatureLock;
  vx_array_tmpl<CRF_Document*> m_DocumentArray;
  int m_nCurrentDocIndex;
  CRF_SystemHandler* m_pSystemHandler;
  CRF_UIMgr* m_pUIMgr;
  CRF_SealStore* m_pSealStore;
  QWidget* m_pMainWidget;
  quint64 m_nNativeWindowId;
  CRF_DataSpecConfig* m_pDataSpecConfig;

  int m_bDesignMode;
  int m_bCachePass;
  int m_bCachePassForOthers;
  int m_nSealSources = 7;
  vx_wstring m_wsPasswordUser;
  QMap<QString, QString> m_CertPasswords;
  vx_wstring m_wsUserID;
  vx_wstring m_wsUserName;
  QStringList m_UserRoles;
  bool m_bFormClassListFetched;
  QList<QMap<QString, QVariant>> m_FormClassList;
  QMap<QString, int> m_Marks;

  RF_FireFunc m_FireFunc;
  void* m_pFireContext;
  RF_ExecScriptFunc m_ExecScriptFunc;
  void* m_pExecScriptContext;
  RF_TriggerFullScreenFunc m_FullScreenFunc;
  void* m_pFullScreenContext;
  vx_wstring m_wsTimeURL;
  pdf_datetime m_ServerTime;
  qint64 m_nServerTimeEpoch;
  int m_bServerTimeKnown;
  CRF_DictConfig* m_pDictConfig;
  QString m_GlobalDataJson;
  QMap<QString, QString> m_VarSet;
  QString m_SubjectDataJson;
  QString m_SASDataJson;
  mutable QRecursiveMutex m_DataLock;
  CRF_CertStore* m_pCertStore;
  // A child of the main widget, which may go first.
  QPointer<QProgressBar> m_pProgressBar;
  // Lives on the GUI thread; queued script calls die with it.
  QObject* m_pGuiContext;

  vx_dib* m_pNAMark;
  vx_dib* m_pVoidMark;
  vx_dib* m_pFrozenMark;
  vx_dib* m_pExternalLockedMark;
  vx_dib* m_pFileNAImage;
  vx_dib* m_pFileVoidImage;
  vx_dib* m_pMaskImage;
  unsigned int m_MaskColor = 0;
  vx_wstring2ptr_map m_MaskFields;
  vx_wstring2ptr_map m_FrozenFields;
  vx_wstring2ptr_map m_ExternalLockedFields;
  QString m_FieldPermissionsJson;
  QMap<QString, QStringList> m_FieldPermissions;
  bool m_bPermissionsInvalid;
  QStringList m_InvalidPermissionFields;
  int m_bFieldMultiSelect;
  vx_objectarray_tmpl<vx_wstring> m_SelectedFields;
};

// 1 when the reader's marks (highlighting on) name the widget's field: by
// full name, or by its data-specification name when marks use those.
int RF_HasMark(CRF_Reader* reader, CRF_Widget* widget);

#endif  // RF_READER_H

// The window's script hooks (runs in the current document's runtime, the
// logical scripts of fields, the initialise and logical-control scripts) and
// the loading of data definitions and dictionaries.
#include <json/json.h>

#include <QEvent>
#include <QMutexLocker>

#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_thread_join.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_formconfig.h"
#include "framework/rf_datadef/rf_datadef.h"

namespace {

// Runs scripts in the current document and keeps the scripts, data definitions and dictionaries
// the window works with. Each run holds the document's script mutex, takes a new context from its
// runtime and releases it before returning. Logical scripts live in the data definition config and
// are exchanged as JSON under that config's mutex. Dictionaries come as JSON text or from an
// address; a download runs on a worker, and its result travels as a posted event to a receiver on
// the GUI thread, which installs it.
std::string Utf8(const vx_wstring& text) {
  vx_string bytes = text.UTF8Encode();
  return std::string(bytes.c_str(), bytes.GetLength());
}

// A missing member or one that is no string gives an empty text. The value passed must be a JSON
// object, which SetLogicalScript checks before its calls.
vx_wstring Wide(const Json::Value& object, const char* member) {
  const Json::Value& v = object[member];
  if (!v.isString()) return vx_wstring();
  std::string text = v.asString();
  return vx_wstring::FromUTF8(text.c_str(), static_cast<int>(text.size()));
}

// Carries a downloaded dictionary configuration to the GUI thread.
class dict_loaded_event : public QEvent {
 public:
  explicit dict_loaded_event(CRF_DictConfig* config)
      : QEvent(static_cast<QEvent::Type>(kType)), m_pConfig(config) {}
  // Frees a configuration nobody took, which also covers an event that Qt discards before
  // delivery.
  ~dict_loaded_event() override { delete m_pConfig; }
  // Hands the configuration to the caller and clears the member, so the destructor does not delete
  // it as well.
  CRF_DictConfig* Take() {
    CRF_DictConfig* config = m_pConfig;
    m_pConfig = nullptr;
    return config;
  }
  // QEvent::User is 1000, so the type is 1000 + 721 = 1721. The receiver casts on this number
  // alone, so no other event sent to it may use it.
  static const int kType = QEvent::User + 0x2D1;

 private:
  CRF_DictConfig* m_pConfig;
};

// Lives on the GUI thread beside the window and installs what the
// dictionary worker downloaded.
class dict_receiver : public QObject {
 public:
  // As a child of the window the receiver is deleted with it, so m_pReader stays valid while
  // events can arrive.
  explicit dict_receiver(VexoReader* reader) : QObject(reader), m_pReader(reader) {}
  bool event(QEvent* event) override {
    if (event->type() != dict_loaded_event::kType) return QObject::event(event);
    CRF_ThreadJoin::Received();
    CRF_DictConfig* config = static_cast<dict_loaded_event*>(event)->Take();
    if (config) {
      // Ownership goes to the window here. The widget is reloaded afterwards, once the new
      // configuration is in place.
      m_pReader->SetGlobalDictConfig(config);
      m_pReader->ReloadDictWidget();
    }
    return true;
  }

 private:
  VexoReader* m_pReader;
};

// Downloads the dictionary list of one address.
class VexoLoadDictThread : public VexoWorkerThread {
 public:
  // The address is kept as a member because run() executes on the worker after the caller has
  // returned.
  VexoLoadDictThread(QObject* receiver, IRF_NetworkHost* reader, const QString& url)
      : VexoWorkerThread(receiver, nullptr, "__LoadDictUrl"), m_pReader(reader), m_URL(url) {}

 protected:
  void run() override {
    vx_wstring url = RF_QString2VXWS(m_URL);
    CRF_DictConfig* config = CRF_DictConfig::LoadFromURL(this, m_pReader, url.c_str());
    // An interruption during the download throws the finished result away. Deleting a null config
    // does nothing.
    if (!config || isInterruptionRequested()) {
      delete config;
      return;
    }
    // From here the event owns the configuration.
    PostToWindow(new dict_loaded_event(config));
  }

 private:
  IRF_NetworkHost* m_pReader;
  QString m_URL;
};

}  // namespace

// ------------------------------------------------------------ running script

QString VexoReader::ExecPDFScript(const QString& script) {
  if (script.isEmpty()) return QString();
  CRF_Document* doc = GetCurrentDocument();
  IRF_JSRuntime* runtime = doc ? doc->GetJSRuntime() : nullptr;
  if (!runtime) return QString();
  // Held until the function returns, so the context is released while the lock is still in place
  // and no other run of the same document comes between.
  QMutexLocker lock(&doc->m_ScriptMutex);
  IRF_JSContext* pContext = runtime->NewContext();
  VX_ASSERT(pContext != nullptr);
  // Announces an external run to the context before the script starts; the two Eval methods below
  // do without this step.
  pContext->OnExternal_Exec();
  vx_wstring info;
  pContext->RunScript(RF_QString2VXWS(script), info);
  runtime->ReleaseContext(pContext);
  // The result is the text the run left in info, not the value of an expression.
  return RF_VXWS2QString(info.c_str());
}

// False also stands for an empty script, no document, no runtime or a failed evaluation; the
// caller cannot tell these from a script that gave false.
bool VexoReader::EvalPDFScriptBoolean(const QString& script) {
  if (script.isEmpty()) return false;
  CRF_Document* doc = GetCurrentDocument();
  IRF_JSRuntime* runtime = doc ? doc->GetJSRuntime() : nullptr;
  if (!runtime) return false;
  QMutexLocker lock(&doc->m_ScriptMutex);
  IRF_JSContext* pContext = runtime->NewContext();
  VX_ASSERT(pContext != nullptr);
  vx_wstring info;
  bool result = false;
  // A failed evaluation may have touched the result, so it is set back.
  if (!pContext->EvalScriptBoolean(RF_QString2VXWS(script), info, result)) result = false;
  runtime->ReleaseContext(pContext);
  return result;
}

QString VexoReader::EvalPDFScriptString(const QString& script) {
  if (script.isEmpty()) return QString();
  CRF_Document* doc = GetCurrentDocument();
  IRF_JSRuntime* runtime = doc ? doc->GetJSRuntime() : nullptr;
  if (!runtime) return QString();
  QMutexLocker lock(&doc->m_ScriptMutex);
  IRF_JSContext* pContext = runtime->NewContext();
  VX_ASSERT(pContext != nullptr);
  vx_wstring info, result;
  // As with the boolean form, a failure gives the empty value; the text in info is dropped.
  if (!pContext->EvalScriptString(RF_QString2VXWS(script), info, result)) result = vx_wstring();
  runtime->ReleaseContext(pContext);
  return RF_VXWS2QString(result.c_str());
}

// ------------------------------------------------------------ logical scripts

QString VexoReader::GetLogicalScript(const QString& name) {
  CRF_DataSpecConfig* config = GetDataSpecConfig();
  if (name.isEmpty() || !config) return QString();
  // The entry belongs to the config, so the lock covers both the lookup and the copying of its
  // members.
  QMutexLocker lock(&config->m_Mutex);
  CRF_LogicalScript* script = config->GetLogicalScript(RF_QString2VXWS(name).c_str());
  if (!script) return QString();
  Json::Value root(Json::objectValue);
  root["name"] = Utf8(script->m_Name);
  root["ds_name"] = Utf8(script->m_DSName);
  root["calc_script"] = Utf8(script->m_CalcScript);
  root["check_script"] = Utf8(script->m_CheckScript);
  root["check_desc"] = Utf8(script->m_CheckDesc);
  root["valid_script"] = Utf8(script->m_ValidScript);
  root["button_up_script"] = Utf8(script->m_ButtonUpScript);
  root["blur_script"] = Utf8(script->m_BlurScript);
  root["change_script"] = Utf8(script->m_ChangeScript);
  root["forbidden"] = script->m_bForbidden;
  return QString::fromStdString(Json::StyledWriter().write(root));
}

void VexoReader::SetLogicalScript(const QString& name, const QString& json) {
  CRF_DataSpecConfig* config = GetDataSpecConfig();
  if (name.isEmpty() || json.isEmpty() || !config) return;
  Json::Value root;
  // Kept in a variable because the parser gets bare pointers into these bytes.
  QByteArray bytes = json.toUtf8();
  Json::CharReaderBuilder builder;
  if (!RF_ParseJson(builder, bytes.constData(), bytes.constData() + bytes.size(), root)) return;
  // An empty object is turned down, so "{}" leaves an entry untouched, while {"ds_name":"x"} sets
  // that member and clears the other scripts.
  if (!root.isObject() || root.empty()) return;
  // Taken after the parsing, so bad text is rejected without holding up other users of the config.
  QMutexLocker lock(&config->m_Mutex);
  vx_wstring wide = RF_QString2VXWS(name);
  CRF_LogicalScript* script = config->GetLogicalScript(wide.c_str());
  // An unknown name gets a new entry, so setting works for both a first and a repeated call.
  if (!script) script = config->AddLogicalScript(wide.c_str());
  if (!script) return;
  // Setting replaces the whole entry: members left out are cleared.
  script->m_Name = wide;
  // The entry's name came from the argument above; a "name" member in the JSON is not read.
  script->m_DSName = Wide(root, "ds_name");
  script->m_CalcScript = Wide(root, "calc_script");
  script->m_CheckScript = Wide(root, "check_script");
  script->m_CheckDesc = Wide(root, "check_desc");
  script->m_ValidScript = Wide(root, "valid_script");
  script->m_ButtonUpScript = Wide(root, "button_up_script");
  script->m_BlurScript = Wide(root, "blur_script");
  script->m_ChangeScript = Wide(root, "change_script");
  const Json::Value& forbidden = root["forbidden"];
  // A missing or non-integral member counts as 0.
  script->m_bForbidden = forbidden.isIntegral() ? forbidden.asInt() : 0;
}

QString VexoReader::GetInitializeScript() const {
  CRF_DataSpecConfig* config = GetDataSpecConfig();
  if (!config) return QString();
  QMutexLocker lock(&config->m_Mutex);
  // The text is converted into the returned string before the lock is released.
  return RF_VXWS2QString(config->m_InitializeScript.c_str());
}

void VexoReader::SetInitializeScript(const QString& script) {
  CRF_DataSpecConfig* config = GetDataSpecConfig();
  if (!config) return;
  QMutexLocker lock(&config->m_Mutex);
  config->m_InitializeScript = RF_QString2VXWS(script);
}

QString VexoReader::GetLogicalControlScript() const {
  CRF_DataSpecConfig* config = GetDataSpecConfig();
  if (!config) return QString();
  QMutexLocker lock(&config->m_Mutex);
  return RF_VXWS2QString(config->m_LogicalControlScript.c_str());
}

void VexoReader::SetLogicalControlScript(const QString& script) {
  CRF_DataSpecConfig* config = GetDataSpecConfig();
  if (!config) return;
  QMutexLocker lock(&config->m_Mutex);
  config->m_LogicalControlScript = RF_QString2VXWS(script);
}

void VexoReader::SetDataCheckList(const QString& json) {
  if (CRF_DataSpecConfig* config = GetDataSpecConfig()) config->SetDataSpecListJson(json);
}

void VexoReader::SetLogicalVerifyScriptList(const QString& json) {
  if (CRF_DataSpecConfig* config = GetDataSpecConfig()) config->SetDVPListJson(json);
}

// ------------------------------------------------------------ dictionaries

bool VexoReader::ImportDictData(const QString& json) {
  if (json.isEmpty()) return false;
  QByteArray bytes = json.toUtf8();
  // Loaded into a separate object first, so the installed configuration is replaced only by one
  // that parsed.
  CRF_DictConfig* config = CRF_DictConfig::Create();
  // Text that is no dictionary list keeps the configuration there.
  if (!config->LoadFromJson(bytes.constData(), bytes.size())) {
    delete config;
    return false;
  }
  // The window takes over the object, which is why it is deleted just on the failure path.
  SetGlobalDictConfig(config);
  ReloadDictWidget();
  return true;
}

// True says that the text was not empty and was passed on; the outcome of the update is not
// reported.
bool VexoReader::ImportDataSpec(const QString& json) {
  if (json.isEmpty()) return false;
  CRF_DataSpecConfig::UpdateFromJson(this, json.toUtf8());
  return true;
}

void VexoReader::LoadDictUrl(const QString& url) {
  if (url.isEmpty()) return;
  // One receiver serves all downloads of the window: it is found by object name among the direct
  // children and made on first use.
  QObject* receiver =
      findChild<QObject*>(QStringLiteral("__dict_receiver"), Qt::FindDirectChildrenOnly);
  if (!receiver) {
    receiver = new dict_receiver(this);
    receiver->setObjectName(QStringLiteral("__dict_receiver"));
  }
  // The receiver is created on the calling thread before the worker starts, so a result has
  // somewhere to go from the beginning.
  StartWorker(WORKER_DICTS, new VexoLoadDictThread(receiver, this, url));
}

void VexoReader::ReloadDictWidget() {
  if (VexoPDFViewer* frame = GetActivePDFViewer()) frame->ReloadDictWidget();
}

// The reader's page callbacks, server time and the clinical data it hands
// to form scripts.
#include <json/json.h>

#include <memory>

#include <QDateTime>
#include <QMetaObject>
#include <QMutexLocker>
#include <QProgressBar>
#include <QThread>
#include <QWidget>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_json_text.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/network/rf_server_calls.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_stand_ins.h"
#include "framework/security/rf_cert_pcks11.h"

namespace {

// Comments are allowed, as the page has always sent them; anything after
// the value is refused, since the value ends up in script source.
bool ParseData(const QByteArray& bytes, Json::Value& value) {
  // Comments are skipped instead of being stored in the value, because the writer in ScriptFor
  // would otherwise write them back into the script. Duplicate keys are accepted and the last one
  // wins. NaN and infinities are refused, as they are not JSON.
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["allowComments"] = true;
  builder["failIfExtra"] = true;
  builder["rejectDupKeys"] = false;
  builder["allowSpecialFloats"] = false;
  return RF_ParseJson(builder, bytes.constData(), bytes.constData() + bytes.size(), value);
}

// The values index kFunctions and kFallbacks, so all three must keep the same order.
enum DataKind : int { kGlobal, kSubject, kSAS };

// Each entry ends with the opening parenthesis; ScriptFor adds the argument and the closing one.
const char* const kFunctions[] = {"RIZIVA.__setGlobalData(", "RIZIVA.__setSubjectList(",
                                  "RIZIVA.__setSASData("};
// Each fallback has the shape its function takes: a list for the subjects, an object for the other
// two.
const char* const kFallbacks[] = {"{}", "[]", "{}"};

// The call with the value written anew (null `value`: the text did not
// parse, the fallback goes instead; an empty text gives no argument).
QString ScriptFor(const char* function, const QString& json, const Json::Value* value,
                  const char* fallback) {
  // Three results are possible. The text {"a":1} for the global data gives
  // RIZIVA.__setGlobalData({"a":1}), an unreadable subject text gives RIZIVA.__setSubjectList([]),
  // and an empty SAS text gives RIZIVA.__setSASData().
  QString script = QString::fromLatin1(function);
  if (!json.isEmpty()) {
    if (value) {
      // Whatever the page sent, only a JSON value reaches the script source.
      Json::StreamWriterBuilder writer;
      // An empty indentation keeps the value on one line.
      writer["indentation"] = "";
      writer["emitUTF8"] = false;
      script += QString::fromUtf8(Json::writeString(writer, *value).c_str());
    } else {
      // The text itself stays out of the log: it is clinical data.
      RF_Log(RF_LOG_READER, "Refused data for %s: not JSON (%d characters)", function, json.size());
      script += QString::fromLatin1(fallback);
    }
  }
  return script + QStringLiteral(")");
}

}  // namespace

// ------------------------------------------------------------ callbacks

void CRF_Reader::SetFireFunc(RF_FireFunc fn, void* context) {
  // The context is kept only together with a function, so clearing the callback leaves no stale
  // pointer behind. The reader does not own the context; it must stay valid until the callback is
  // replaced or cleared.
  m_FireFunc = fn;
  m_pFireContext = fn ? context : nullptr;
}

void CRF_Reader::SetExecScriptFunc(RF_ExecScriptFunc fn, void* context) {
  m_ExecScriptFunc = fn;
  m_pExecScriptContext = fn ? context : nullptr;
}

void CRF_Reader::SetTriggerFullScreenFunc(RF_TriggerFullScreenFunc fn, void* context) {
  m_FullScreenFunc = fn;
  m_pFullScreenContext = fn ? context : nullptr;
}

void CRF_Reader::ExecFireFunc(const QString& event, const QStringList& arguments) {
  if (m_FireFunc) m_FireFunc(m_pFireContext, event, arguments);
}

bool CRF_Reader::ExecScript(const QString& script, const QStringList& arguments) {
  // False can mean that the callback reported it or that no callback is set.
  return m_ExecScriptFunc ? m_ExecScriptFunc(m_pExecScriptContext, script, arguments) : false;
}

void CRF_Reader::TriggerFullScreenFunc() {
  if (m_FullScreenFunc) m_FullScreenFunc(m_pFullScreenContext);
}

// ------------------------------------------------------------ server time

qint64 CRF_Reader::CurrentEpochSeconds() const { return QDateTime::currentSecsSinceEpoch(); }

// Asks the server only until one call succeeds, then adds the locally elapsed seconds to that
// answer. If the server said 10:00:00 at local second 1000, a call at second 1090 gives 10:01:30.
// On failure the result is 0, `out` is untouched, and the next call asks again.
int CRF_Reader::GetServerDateTime(pdf_datetime& out) {
  if (!m_bServerTimeKnown) {
    // Fetched into a local first, so a failed request cannot leave a half-filled time in the
    // cache.
    pdf_datetime fetched;
    const RF_ServerCalls* server = RF_GetServerCalls();
    if (!server || !server->getServerTime(this, m_wsTimeURL.c_str(), fetched)) return 0;
    m_ServerTime = fetched;
    m_nServerTimeEpoch = CurrentEpochSeconds();
    m_bServerTimeKnown = 1;
  }
  out = m_ServerTime;
  out.AddSeconds(static_cast<int>(CurrentEpochSeconds() - m_nServerTimeEpoch));
  return 1;
}

void CRF_Reader::SetGlobalDictConfig(CRF_DictConfig* config) {
  // The reader owns the configuration. Without this check, setting the same pointer again would
  // delete the object that is about to be kept.
  if (m_pDictConfig == config) return;
  delete m_pDictConfig;
  m_pDictConfig = config;
}

// ------------------------------------------------------------ clinical data

QString CRF_Reader::BuildDataScript(const char* function, const QString& json,
                                    const char* fallback) {
  Json::Value value;
  // Empty text is not parsed at all; ScriptFor tells it apart from refused text and does not log
  // it.
  bool parsed = !json.isEmpty() && ParseData(json.toUtf8(), value);
  return ScriptFor(function, json, parsed ? &value : nullptr, fallback);
}

// The callers hold m_DataLock. On the GUI thread the script runs at once under that lock; from a
// worker a copy of the script is queued, and the closure takes the lock itself when it runs. A
// worker must therefore not expect the script to have run on return.
void CRF_Reader::HandOnScript(const QString& script) {
  if (QThread::currentThread() == m_pGuiContext->thread()) {
    ExecPDFScript(script);
    return;
  }
  // Documents and their runtimes live on the GUI thread: the call goes
  // there and takes the data lock before the script lock, as here.
  QMetaObject::invokeMethod(
      m_pGuiContext,
      [this, script]() {
        QMutexLocker locker(&m_DataLock);
        ExecPDFScript(script);
      },
      Qt::QueuedConnection);
}

// Must be called with m_DataLock held. From {"site":"01","visits":[1,2],"age":30} the variables
// site and age remain, while visits is left out.
void CRF_Reader::RebuildVarSet(const Json::Value& root) {
  m_VarSet.clear();
  // Anything but an object leaves the set empty, so variables of earlier data do not survive.
  if (!root.isObject()) return;
  for (Json::ValueConstIterator it = root.begin(); it != root.end(); ++it) {
    std::string name = it.name();
    if (name.empty()) continue;
    const Json::Value& v = *it;
    if (!RF_JsonIsScalar(v)) continue;  // arrays and objects are not variables
    const QString text = RF_JsonValueText(v);
    // The length is passed along so that a name containing a null character is not cut short.
    m_VarSet.insert(QString::fromUtf8(name.data(), static_cast<int>(name.size())), text);
  }
}

// The text, the variables and the script are handled under one lock, so another thread cannot see
// new text with old variables.
void CRF_Reader::SetGlobalDataJson(const QString& json) {
  QMutexLocker locker(&m_DataLock);
  // The text is kept even if it does not parse: GetGlobalDataJson returns it as given, while the
  // script gets the fallback.
  m_GlobalDataJson = json;
  // One parse serves the variables and the script.
  Json::Value value;
  bool parsed = !json.isEmpty() && ParseData(json.toUtf8(), value);
  RebuildVarSet(parsed ? value : Json::Value());
  HandOnScript(
      ScriptFor(kFunctions[kGlobal], json, parsed ? &value : nullptr, kFallbacks[kGlobal]));
}

void CRF_Reader::SetSubjectDataJson(const QString& json) {
  QMutexLocker locker(&m_DataLock);
  m_SubjectDataJson = json;
  HandOnScript(BuildDataScript(kFunctions[kSubject], json, kFallbacks[kSubject]));
}

void CRF_Reader::SetSASDataJson(const QString& json) {
  QMutexLocker locker(&m_DataLock);
  m_SASDataJson = json;
  HandOnScript(BuildDataScript(kFunctions[kSAS], json, kFallbacks[kSAS]));
}

void CRF_Reader::ClearGlobalData() {
  QMutexLocker locker(&m_DataLock);
  m_GlobalDataJson.clear();
  m_VarSet.clear();
  // The call is spelled out, since building it from the empty text would give a call without an
  // argument.
  HandOnScript(QStringLiteral("RIZIVA.__setGlobalData({})"));
}

void CRF_Reader::ClearSubjectData() {
  QMutexLocker locker(&m_DataLock);
  m_SubjectDataJson.clear();
  HandOnScript(QStringLiteral("RIZIVA.__setSubjectList([])"));
}

void CRF_Reader::ClearSASData() {
  QMutexLocker locker(&m_DataLock);
  m_SASDataJson.clear();
  HandOnScript(QStringLiteral("RIZIVA.__setSASData({})"));
}

// Hands the stored texts to the scripts again, parsing each anew; the variables are not touched.
// The lock is held throughout, so the three calls come from one consistent state. From a worker
// they are queued one by one, in this order.
void CRF_Reader::RefreshDataForJavascript() {
  QMutexLocker locker(&m_DataLock);
  HandOnScript(BuildDataScript(kFunctions[kGlobal], m_GlobalDataJson, kFallbacks[kGlobal]));
  HandOnScript(BuildDataScript(kFunctions[kSubject], m_SubjectDataJson, kFallbacks[kSubject]));
  HandOnScript(BuildDataScript(kFunctions[kSAS], m_SASDataJson, kFallbacks[kSAS]));
}

QString CRF_Reader::GetGlobalDataJson() const {
  QMutexLocker locker(&m_DataLock);
  return m_GlobalDataJson;
}

QString CRF_Reader::GetSubjectDataJson() const {
  QMutexLocker locker(&m_DataLock);
  return m_SubjectDataJson;
}

QString CRF_Reader::GetSASDataJson() const {
  QMutexLocker locker(&m_DataLock);
  return m_SASDataJson;
}

// Returns a copy taken under the lock, which later changes of the data do not affect.
QMap<QString, QString> CRF_Reader::GetVarSet() const {
  QMutexLocker locker(&m_DataLock);
  return m_VarSet;
}

QString CRF_Reader::GetGlobalVar(const QString& name) {
  if (name.isEmpty()) return QString();
  // A worker may be rebuilding the set meanwhile.
  QMutexLocker locker(&m_DataLock);
  auto it = m_VarSet.find(name);
  // An unknown name is entered with an empty value, so it appears in GetVarSet until the variables
  // are next rebuilt or cleared.
  if (it == m_VarSet.end()) it = m_VarSet.insert(name, QString());
  return it.value();
}

// Looks among the variables first, and only for a name with a slash in the SAS data of the current
// document. A worker calling this must not hold m_DataLock, because it waits for the GUI thread,
// which takes that lock in the query.
bool CRF_Reader::FindVarValue(const vx_wstring& name, vx_wstring& value) {
  QString key = RF_VXWS2QString(name.c_str());
  {
    // The lock ends with this block, before the query below takes it again.
    QMutexLocker locker(&m_DataLock);
    auto it = m_VarSet.constFind(key);
    if (it != m_VarSet.constEnd()) {
      value = RF_QString2VXWS(it.value());
      return true;
    }
  }
  if (!key.contains(QLatin1Char('/'))) return false;
  // A path into the SAS data: only the GUI thread touches documents and
  // runtimes. A worker asks it and waits, holding no lock meanwhile.
  bool found = false;
  // Capturing the arguments by reference works because both ways of running the closure finish
  // before this method returns.
  auto query = [this, &name, &value, &found]() {
    QMutexLocker locker(&m_DataLock);
    CRF_Document* document = GetCurrentDocument();
    IRF_JSRuntime* runtime = document ? document->GetJSRuntime() : nullptr;
    if (!runtime) return;
    // The data lock comes before the script lock, the same order as in HandOnScript; taking them
    // the other way round could deadlock.
    QMutexLocker scriptLocker(&document->m_ScriptMutex);
    IRF_JSContext* context = runtime->NewContext();
    if (!context) return;
    found = context->FindVarValueInSAS(name, value);
    // Each context made here is released again, whether or not the value was found.
    runtime->ReleaseContext(context);
  };
  // On the GUI thread the query must run directly: a blocking queued call to one's own thread
  // would wait forever.
  if (QThread::currentThread() == m_pGuiContext->thread())
    query();
  else
    QMetaObject::invokeMethod(m_pGuiContext, query, Qt::BlockingQueuedConnection);
  return found;
}

// ------------------------------------------------------------ other services

CRF_CertStore* CRF_Reader::GetSystemCertStore() {
  // Loaded once on first use; the store belongs to the reader and is deleted in its destructor.
  if (!m_pCertStore) {
    m_pCertStore = new CRF_CertStore();
    m_pCertStore->Create();
    // The shipped read-only bundle is always the source of trust anchors,
    // whatever mode the application runs in.
    m_pCertStore->LoadMySystem();
  }
  return m_pCertStore;
}

void CRF_Reader::VirtualKeyboardAppeared(int height) {
  qDebug("KEYBOARD APPEAR---CRF_Reader::VirtualKeyboardAppeared(%d)", height);
}

void CRF_Reader::VirtualKeyboardDisappeared() {
  qDebug("KEYBOARD DISAPPEAR---CRF_Reader::VirtualKeyboardDisappeared");
}

QProgressBar* CRF_Reader::GetProgressBar() {
  // The bar belongs to the main widget. If that widget is destroyed, the guarded pointer becomes
  // null and the next call makes a new bar.
  if (m_pProgressBar) return m_pProgressBar;
  m_pProgressBar = new QProgressBar(m_pMainWidget);
  m_pProgressBar->setStyleSheet(QStringLiteral(
      "QProgressBar {border:2px solid #dbc23a;border-radius: 5px;} QProgressBar::chunk "
      "{background-color: #05b8cc;width: 20px;}"));
  m_pProgressBar->setTextVisible(true);
  m_pProgressBar->setAlignment(Qt::AlignCenter);
  RelocateProgressBar();
  return m_pProgressBar;
}

// Centres the bar in the main widget. With a widget 1000 wide and an adapted width of 420, the
// left edge is at (1000 - 420) / 2 = 290. The position is fixed, not part of a layout, so this has
// to be called again when the widget changes size.
void CRF_Reader::RelocateProgressBar() {
  if (!m_pProgressBar) return;
  int width = RFSA_AdaptWidth(420);
  int height = RFSA_AdaptHeight(32);
  int w = m_pMainWidget ? m_pMainWidget->width() : 0;
  int h = m_pMainWidget ? m_pMainWidget->height() : 0;
  m_pProgressBar->setGeometry((w - width) / 2, (h - height) / 2, width, height);
  m_pProgressBar->setFixedSize(width, height);
}

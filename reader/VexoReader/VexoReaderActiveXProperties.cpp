// The page's view, user and mode properties, its signing, script, audit and
// saving switches and its server and data addresses. Most values live in
// the reader or the application object, where the code that acts on them
// reads them; a write logs "put_Name(value)", stores and signals.
#include <json/json.h>

#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QUrl>

#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"

namespace {

// Both results are string literals, so the pointer can go straight to a %s in the log calls.
const char* Bool(bool on) { return on ? "true" : "false"; }

// The result is a temporary. U8(x).constData() is good until the end of the full statement, so
// code that needs the bytes for longer must keep the array in a variable, as put_DefaultTool does.
QByteArray U8(const QString& text) { return text.toUtf8(); }

// The address setters use this for their log lines in place of U8, so that the text goes through
// RF_EncryptLog first.
QByteArray Scrambled(const QString& text) { return RF_EncryptLog(text).toUtf8(); }

// The origin of the trial's web site from the platform settings.
QUrl ServerOrigin() {
  // Read anew on each call, so a changed setting counts from the next check on. A missing setting
  // gives an empty, invalid URL, and ScriptAddressAllowed then refuses all addresses.
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
  QUrl server(settings.value(QStringLiteral("server")).toString());
  return server;
}

// Extra document scripts run in every form: they come only over verified
// https from the origin of the configured server.
bool ScriptAddressAllowed(const QUrl& url) {
  // Scheme, host and port must agree, while the path is free. The default of 443 makes an address
  // without a port equal to one that names 443, but an address with port 8443 does not match a
  // server without a port.
  QUrl server = ServerOrigin();
  return url.isValid() && url.scheme() == QLatin1String("https") && server.isValid() &&
         server.scheme() == QLatin1String("https") &&
         url.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
         url.port(443) == server.port(443);
}

}  // namespace

// Opens the file-local check to other code, so that put_EJSURL and outside callers judge an
// address by the same rule.
bool VexoReaderActiveX::IsScriptURLAllowed(const QUrl& url) { return ScriptAddressAllowed(url); }

// A switch held as an int member of the reader, stored without further
// action.
#define VX_READER_SWITCH(Cap, name, member)                                            \
  bool VexoReaderActiveX::get_##Cap() const { return m_pReader && m_pReader->member; } \
  void VexoReaderActiveX::put_##Cap(bool value) {                                      \
    if (!m_pReader) return;                                                            \
    RF_Log(RF_LOG_READER, "put_" #Cap "(%s)", Bool(value));                            \
    m_pReader->member = value;                                                         \
    emit name##Changed(value);                                                         \
  }

// ------------------------------------------------------------ view, user, mode

QString VexoReaderActiveX::get_Version() const {
  // The version belongs to the application object, so it can be read without a reader.
  CRF_App* app = CRF_App::Get();
  return app ? app->m_ProductVersion : QString();
}

QString VexoReaderActiveX::get_SystemInfo() const {
  if (!m_pReader) return QString();
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
  // Reading this property is more than a plain read: the configured server address is handed to
  // this call before the system information is gathered.
  RF_CheckUpdateCompleterServerList(settings.value(QStringLiteral("server")).toString());
  return RF_GetSystemInfo();
}

// Qt also answers false while a parent window is hidden, so this can be false right after the
// control was set visible.
bool VexoReaderActiveX::get_Visible() const { return isVisible(); }

// Works on the widget alone and therefore needs no reader, unlike most setters here.
void VexoReaderActiveX::put_Visbile(bool value) {
  RF_Log(RF_LOG_READER, "put_Visbile(%s)", Bool(value));
  setVisible(value);
  if (value) {
    // Lifts the control above its sibling widgets, which setVisible does not do.
    raise();
    show();
  } else {
    hide();
  }
  emit visibleChanged(value);
}

// No copy is kept in this object. This getter and those of the bars below ask the reader each
// time.
bool VexoReaderActiveX::get_ShowMenu() const { return m_pReader && m_pReader->IsMenuVisible(); }

void VexoReaderActiveX::put_ShowMenu(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_ShowMenu(%s)", Bool(value));
  m_pReader->SetMenuVisible(value ? 1 : 0);
  emit showMenuChanged(value);
}

bool VexoReaderActiveX::get_ShowToolbars() const {
  return m_pReader && m_pReader->IsToolbarVisible();
}

void VexoReaderActiveX::put_ShowToolbars(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_ShowToolbars(%s)", Bool(value));
  m_pReader->SetToolbarVisible(value ? 1 : 0);
  emit showToolbarsChanged(value);
}

bool VexoReaderActiveX::get_ShowNavigateBar() const {
  return m_pReader && m_pReader->IsNavigateBarVisible();
}

void VexoReaderActiveX::put_ShowNavigateBar(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_ShowNavigateBar(%s)", Bool(value));
  m_pReader->SetNavigateBarVisible(value ? 1 : 0);
  emit showNavigateBarChanged(value);
}

// There is no separate flag for the panel: it counts as shown while the navigate mode is not 0.
bool VexoReaderActiveX::get_ShowNavigatePanel() const {
  return m_pReader && m_pReader->GetNavigateMode() != 0;
}

void VexoReaderActiveX::put_ShowNavigatePanel(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_ShowNavigatePanel(%s)", Bool(value));
  m_pReader->SetNavigateMode(value ? m_pReader->GetNavigateMode() : 0, true);
  emit showNavigatePanelChanged(value);
}

int VexoReaderActiveX::get_NavigateMode() const {
  return m_pReader ? m_pReader->GetNavigateMode() : 0;
}

// The value is passed on without a range check. Mode 0 is the one that get_ShowNavigatePanel reads
// as hidden.
void VexoReaderActiveX::put_NavigateMode(int value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_NavigateMode(%d)", value);
  m_pReader->SetNavigateMode(value, true);
  emit navigateModeChanged(value);
}

// The window's own right-hand panel (the camera panel), not a document's.
bool VexoReaderActiveX::get_ShowRightPanel() const {
  return m_pReader && m_pReader->IsReaderRightPanelVisible();
}

void VexoReaderActiveX::put_ShowRightPanel(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_ShowRightPanel(%s)", Bool(value));
  m_pReader->SetReaderRightPanelVisible(value ? 1 : 0);
  emit showRightPanelChanged(value);
}

QString VexoReaderActiveX::get_CurrentTool() const {
  return m_pReader ? m_pReader->GetCurrentTool() : QString();
}

void VexoReaderActiveX::put_CurrentTool(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_CurrentTool(%s)", U8(value).constData());
  // The document tells the page when its tool changes.
  m_pReader->SetCurrentTool(value);
}

// A getter made by this macro answers true for any nonzero member and false without a reader. The
// setter signals on each write, even when the value stays the same, and without a reader it
// neither logs, stores nor signals.
VX_READER_SWITCH(VoiceInputMode, voiceInputMode, m_bVoiceInputMode)

void VexoReaderActiveX::put_CurrentPage(int value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_CurrentPage(%d)", value);
  VexoPDFViewer* frame = m_pReader->GetActivePDFViewer();
  // Without an active frame or a document in it, there is no page to go to, and the page gets no
  // signal either.
  if (!frame || !frame->GetDocument()) return;
  frame->GotoPage(value);
  // The signal carries the number that was asked for, not one read back from the frame.
  emit currentPageChanged(value);
}

// Builds the JSON record for SetUserInfo from both values, because the reader takes the user as
// one record. The JSON writer escapes quotes and backslashes in a name. Id 7 and name Ann give
// {"user_id":"7","user_name":"Ann"} and a line break.
void VexoReaderActiveX::SetUserRecord(CRF_Reader* reader, const QString& id, const QString& name) {
  Json::Value root(Json::objectValue);
  root["user_id"] = U8(id).toStdString();
  root["user_name"] = U8(name).toStdString();
  reader->SetUserInfo(QString::fromStdString(Json::FastWriter().write(root)));
}

QString VexoReaderActiveX::get_UserID() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->MR_GetUserID().c_str()) : QString();
}

void VexoReaderActiveX::put_UserID(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_UserID(%s)", U8(value).constData());
  // The name is read back first, so that a new id does not wipe it. The record passed on holds
  // these two members and no others.
  SetUserRecord(m_pReader, value, get_UserName());
  emit userIDChanged(value);
}

QString VexoReaderActiveX::get_UserName() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->MR_GetUserName().c_str()) : QString();
}

void VexoReaderActiveX::put_UserName(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_UserName(%s)", U8(value).constData());
  // The mirror of put_UserID: here the current id is read back and kept.
  SetUserRecord(m_pReader, get_UserID(), value);
  emit userNameChanged(value);
}

QString VexoReaderActiveX::get_UserInfo() const {
  return m_pReader ? m_pReader->GetUserInfo() : QString();
}

// Hands the page's text to the reader as it stands. Only userInfoChanged is sent, so listeners to
// the id or name signals hear nothing of this write.
void VexoReaderActiveX::put_UserInfo(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_UserInfo(%s)", U8(value).constData());
  m_pReader->SetUserInfo(value);
  emit userInfoChanged(value);
}

bool VexoReaderActiveX::get_ReadOnly() const { return m_pReader && m_pReader->IsReadOnlyMode(); }

void VexoReaderActiveX::put_ReadOnly(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_ReadOnly(%s)", Bool(value));
  m_pReader->SetReadOnlyMode(value ? 1 : 0);
  // Redraws the active frame so that it shows the new state at once. Other frames are not touched
  // here.
  if (VexoPDFViewer* frame = m_pReader->GetActivePDFViewer()) frame->update();
  emit readOnlyChanged(value);
}

// Not a stored flag but a reading of four permissions: true while marking is allowed and filling,
// signing and annotating are all off. Code that switches one of those three on makes this false.
bool VexoReaderActiveX::get_MarkOnly() const {
  return m_pReader && m_pReader->m_bMarkPermission && !m_pReader->m_bFillPermission &&
         !m_pReader->m_bSignPermission && !m_pReader->m_bAnnotatePermission;
}

// Writes all four permissions in both directions. Setting false does not bring back earlier
// values: if filling was off before, put_MarkOnly(false) switches it on together with signing and
// annotating. Marking ends up allowed either way.
void VexoReaderActiveX::put_MarkOnly(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_MarkOnly(%s)", Bool(value));
  m_pReader->m_bFillPermission = !value;
  m_pReader->m_bSignPermission = !value;
  m_pReader->m_bAnnotatePermission = !value;
  m_pReader->m_bMarkPermission = 1;
  emit markOnlyChanged(value);
}

// A second name for MarkOnly with no state of its own.
bool VexoReaderActiveX::get_QrOnly() const { return get_MarkOnly(); }

void VexoReaderActiveX::put_QrOnly(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_QrOnly(%s)", Bool(value));
  // Leaves the work to put_MarkOnly, so one write gives two log lines and two signals,
  // markOnlyChanged before qrOnlyChanged.
  put_MarkOnly(value);
  emit qrOnlyChanged(value);
}

// These three store a flag and signal. Unlike put_ReadOnly, they do not ask the frame to redraw.
VX_READER_SWITCH(FormLocked, formLocked, m_bFormLocked)
VX_READER_SWITCH(EnableCopy, enableCopy, m_bCopy)
VX_READER_SWITCH(EnablePrint, enablePrint, m_bPrint)

bool VexoReaderActiveX::get_FullScreen() const { return m_pReader && m_pReader->m_bFullScreen; }

void VexoReaderActiveX::put_FullScreen(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_FullScreen(%s)", Bool(value));
  // Goes through the reader's method and does not just write m_bFullScreen, since the window
  // itself has to change.
  m_pReader->ShowFullScreen(value ? 1 : 0);
  emit fullScreenChanged(value);
}

QString VexoReaderActiveX::get_DefaultTool() const {
  // The member holds UTF-8 bytes, as put_DefaultTool writes them, and is decoded by its byte
  // length.
  return m_pReader ? QString::fromUtf8(m_pReader->m_DefaultTool.c_str(),
                                       m_pReader->m_DefaultTool.GetLength())
                   : QString();
}

void VexoReaderActiveX::put_DefaultTool(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_DefaultTool(%s)", U8(value).constData());
  // Kept in a variable because the next line needs both pointer and size of the same array. The
  // size counts bytes, not characters: é is one character but two bytes.
  QByteArray bytes = U8(value);
  m_pReader->m_DefaultTool = vx_string(bytes.constData(), bytes.size());
  emit defaultToolChanged(value);
}

bool VexoReaderActiveX::get_FieldMultiSelect() const {
  return m_pReader && m_pReader->IsFieldMultiSelection();
}

void VexoReaderActiveX::put_FieldMultiSelect(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_FieldMultiSelect(%s)", Bool(value));
  m_pReader->SetFieldMultiSelection(value ? 1 : 0);
  emit fieldMultiSelectChanged(value);
}

VX_READER_SWITCH(ShowFieldName, showFieldName, m_bShowFieldName)
VX_READER_SWITCH(IsNA, isNA, m_bIsNA)

int VexoReaderActiveX::get_MarkMode() const { return m_pReader ? m_pReader->m_nMarkMode : 0; }

void VexoReaderActiveX::put_MarkMode(int value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_MarkMode(%d)", value);
  // Reading takes the member directly, but a write goes through SetMarkMode so that the reader can
  // act on the new mode.
  m_pReader->SetMarkMode(value);
  emit markModeChanged(value);
}

VX_READER_SWITCH(MarkFirst, markFirst, m_bMarkFirst)
VX_READER_SWITCH(EnableDSNameForMark, enableDSNameForMark, m_bDSNameForMark)

int VexoReaderActiveX::get_NetworkTimeout() const {
  // The timeout is the application's, so a write affects whatever takes it from there and not this
  // page's reader alone. The getter still answers 0 when there is no reader.
  CRF_App* app = CRF_App::Get();
  return m_pReader && app ? app->m_nNetworkTimeout : 0;
}

void VexoReaderActiveX::put_NetworkTimeout(int value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_NetworkTimeout(%d)", value);
  if (CRF_App* app = CRF_App::Get()) app->m_nNetworkTimeout = value;
  emit networkTimeoutChanged(value);
}

int VexoReaderActiveX::get_UploadTimeout() const {
  CRF_App* app = CRF_App::Get();
  return m_pReader && app ? app->m_nUploadTimeout : 0;
}

void VexoReaderActiveX::put_UploadTimeout(int value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_UploadTimeout(%d)", value);
  // Stored as given, without a range check, and separately from the network timeout.
  if (CRF_App* app = CRF_App::Get()) app->m_nUploadTimeout = value;
  emit uploadTimeoutChanged(value);
}

// ------------------------------------------------------------ switches

bool VexoReaderActiveX::get_AutoPrompt() const { return m_pReader && m_pReader->m_bAutoPrompt; }

void VexoReaderActiveX::put_AutoPrompt(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_AutoPrompt(%s)", Bool(value));
  // Written through the reader's method, unlike the plain switches that follow, although the
  // getter reads the member directly.
  m_pReader->SetAutoPrompt(value ? 1 : 0);
  emit autoPromptChanged(value);
}

// The signing switches from here on store their value and signal. The write itself neither
// verifies nor changes any signature.
VX_READER_SWITCH(VerifyCertWhenSign, verifyCertWhenSign, m_bVerifyCertWhenSign)
VX_READER_SWITCH(AutoSaveWhenSign, autoSaveWhenSign, m_bAutoSaveWhenSign)
VX_READER_SWITCH(EnableSignatureVerify, enableSignatureVerify, m_bSignatureVerify)
VX_READER_SWITCH(EnableAutoVerifySignatures, enableAutoVerifySignatures, m_bAutoVerify)
VX_READER_SWITCH(DefaultSignWithDate, defaultSignWithDate, m_bSignWithDate)
VX_READER_SWITCH(DefaultHWSignWithDate, defaultHWSignWithDate, m_bHWSignWithDate)
VX_READER_SWITCH(EnablePastDate, enablePastDate, m_bPastDate)
VX_READER_SWITCH(EnableFutureDate, enableFutureDate, m_bFutureDate)
VX_READER_SWITCH(PromptUnfilled, promptUnfilled, m_bPromptUnfilled)

QString VexoReaderActiveX::get_PromptUnfilledMessage() const {
  return m_pReader ? m_pReader->m_PromptUnfilledMessage : QString();
}

void VexoReaderActiveX::put_PromptUnfilledMessage(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_PromptUnfilledMessage(%s)", U8(value).constData());
  m_pReader->m_PromptUnfilledMessage = value;
  emit promptUnfilledMessageChanged(value);
}

// Gives the list as an indented JSON array of strings, so the text can differ from what the page
// wrote: after [1,"a"] it reads back as an array of "1" and "a".
QString VexoReaderActiveX::get_SignatureReasons() const {
  if (!m_pReader) return QString();
  Json::Value root(Json::arrayValue);
  for (const QString& reason : m_pReader->m_SignatureReasons) root.append(U8(reason).toStdString());
  return QString::fromStdString(Json::StyledWriter().write(root));
}

// Replaces the whole list from a JSON array. Text that does not parse, a value that is not an
// array and an empty array all leave the old list in place and send no signal, so the list cannot
// be emptied through this property.
void VexoReaderActiveX::put_SignatureReasons(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_SignatureReasons(%s)", U8(value).constData());
  // Begin and end pointer below must point into the same array. Two separate calls of U8 would
  // give two unrelated buffers.
  QByteArray bytes = U8(value);
  Json::Value root;
  Json::CharReaderBuilder builder;
  if (!RF_ParseJson(builder, bytes.constData(), bytes.constData() + bytes.size(), root) ||
      !root.isArray() || root.empty())
    return;
  QStringList reasons;
  for (const Json::Value& item : root) {
    if (item.isString()) {
      reasons << QString::fromStdString(item.asString());
    } else {
      // Numbers, booleans, null, and nested values as their compact JSON.
      std::string text = Json::FastWriter().write(item);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      // FastWriter ends its text with a line break, which has been cut off by now: the number 12
      // becomes the reason "12" and nothing more.
      reasons << QString::fromStdString(text);
    }
  }
  // Assigned once the new list is complete, so the reader does not see a half-filled one.
  m_pReader->m_SignatureReasons = reasons;
  // The signal carries the page's own text, not the list as converted above.
  emit signatureReasonsChanged(value);
}

QString VexoReaderActiveX::get_CertifyNumber() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->m_wsCertifyNumber.c_str()) : QString();
}

// Writes no log line, so the number itself does not get into the log from here.
void VexoReaderActiveX::put_CertifyNumber(QString value) {
  if (!m_pReader) return;
  m_pReader->m_wsCertifyNumber = RF_QString2VXWS(value);
  emit certifyNumberChanged(value);
}

bool VexoReaderActiveX::get_CertifyNumberReadOnly() const {
  return m_pReader && m_pReader->m_bCertifyNumberReadOnly;
}

void VexoReaderActiveX::put_CertifyNumberReadOnly(bool value) {
  if (!m_pReader) return;
  // This flag does not stop put_CertifyNumber, which stores a new number whatever the flag says.
  m_pReader->m_bCertifyNumberReadOnly = value;
  emit certifyNumberReadOnlyChanged(value);
}

bool VexoReaderActiveX::get_CacheUserPass() const { return m_pReader && m_pReader->IsCachePass(); }

void VexoReaderActiveX::put_CacheUserPass(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_CacheUserPass(%s)", Bool(value));
  m_pReader->SetCachePass(value ? 1 : 0);
  emit cacheUserPassChanged(value);
}

// Kept apart from CacheUserPass: each setter calls its own reader method and leaves the other
// alone.
bool VexoReaderActiveX::get_CachePassForOthers() const {
  return m_pReader && m_pReader->IsCachePassForOthers();
}

void VexoReaderActiveX::put_CachePassForOthers(bool value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_CachePassForOthers(%s)", Bool(value));
  m_pReader->SetCachePassForOthers(value ? 1 : 0);
  emit cachePassForOthersChanged(value);
}

bool VexoReaderActiveX::get_EncryptLog() const {
  CRF_App* app = CRF_App::Get();
  return m_pReader && app && app->GetEncryptLog();
}

void VexoReaderActiveX::put_EncryptLog(bool value) {
  if (!m_pReader) return;
  // Logged before the switch is made, so this line is still written under the old setting.
  RF_Log(RF_LOG_READER, "put_EncryptLog(%s)", Bool(value));
  if (CRF_App* app = CRF_App::Get()) app->SetEncryptLog(value ? 1 : 0);
  emit encryptLogChanged(value);
}

// The application-wide audit and logging switches.
#define VX_APP_SWITCH(Cap, name, member)                    \
  bool VexoReaderActiveX::get_##Cap() const {               \
    CRF_App* app = CRF_App::Get();                          \
    return m_pReader && app && app->member;                 \
  }                                                         \
  void VexoReaderActiveX::put_##Cap(bool value) {           \
    if (!m_pReader) return;                                 \
    RF_Log(RF_LOG_READER, "put_" #Cap "(%s)", Bool(value)); \
    if (CRF_App* app = CRF_App::Get()) app->member = value; \
    emit name##Changed(value);                              \
  }

// event() tests m_bEventLog for each event, so this switch takes effect with the next one. The
// macro writes to the application object, which makes these three settings common to whatever uses
// that object.
VX_APP_SWITCH(EnableEventLog, enableEventLog, m_bEventLog)
VX_APP_SWITCH(EnableFileAuditLogExceptSign, enableFileAuditLogExceptSign, m_bFileAudit)
VX_APP_SWITCH(EnableStrongAudit, enableStrongAudit, m_bStrongAudit)

VX_READER_SWITCH(AutoSave, autoSave, m_bAutoSave)
VX_READER_SWITCH(DisableClearHandwriting, disableClearHandwriting, m_bDisableClearHandwriting)
VX_READER_SWITCH(DisableClearSignature, disableClearSignature, m_bDisableClearSignature)

int VexoReaderActiveX::get_SignatureAppearanceMode() const {
  return m_pReader ? m_pReader->m_nSignatureAppearanceMode : 0;
}

void VexoReaderActiveX::put_SignatureAppearanceMode(int value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_SignatureAppearanceMode(%d)", value);
  // Stored as given, with no range check and no redraw of the open document.
  m_pReader->m_nSignatureAppearanceMode = value;
  emit signatureAppearanceModeChanged(value);
}

// Each script switch has its own member, so turning off embedded scripts, for example, leaves the
// system scripts as they were.
VX_READER_SWITCH(EnableSystemJS, enableSystemJS, m_bSystemJS)
VX_READER_SWITCH(EnableEmbeddedJS, enableEmbeddedJS, m_bEmbeddedJS)
VX_READER_SWITCH(EnableJSAlert, enableJSAlert, m_bJSAlert)
VX_READER_SWITCH(EnableBrowserJSAlert, enableBrowserJSAlert, m_bBrowserJSAlert)
VX_READER_SWITCH(EnableBrowserPlaySound, enableBrowserPlaySound, m_bBrowserPlaySound)
VX_READER_SWITCH(EnableLogicalVerify, enableLogicalVerify, m_bLogicalVerify)
VX_READER_SWITCH(EnableQuery, enableQuery, m_bQuery)

// ------------------------------------------------------------ addresses

QString VexoReaderActiveX::get_OCSPURL() const {
  CRF_App* app = CRF_App::Get();
  return m_pReader && app ? app->GetGlobalOCSPUrl() : QString();
}

// This address is held by the application object, while the TURL below belongs to the reader.
void VexoReaderActiveX::put_OCSPURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_OCSPURL(%s)", Scrambled(value).constData());
  if (CRF_App* app = CRF_App::Get()) app->SetGlobalOCSPUrl(value);
  emit ocspURLChanged(value);
}

QString VexoReaderActiveX::get_TURL() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->GetTimeURL().c_str()) : QString();
}

void VexoReaderActiveX::put_TURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_TURL(%s)", Scrambled(value).constData());
  m_pReader->SetTimeURL(RF_QString2VXWS(value));
  emit tURLChanged(value);
}

QString VexoReaderActiveX::get_DCURL() const { return m_DCURL; }

// An empty address is stored and ends the call there, with no signal and no load. Otherwise the
// signal goes out before UpdateDataSpec runs, so a directly connected handler must not count on
// the new data being there yet.
void VexoReaderActiveX::put_DCURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_DCURL(%s)", Scrambled(value).constData());
  m_DCURL = value;
  if (value.isEmpty()) return;
  emit dcURLChanged(value);
  CRF_Network::UpdateDataSpec(m_pReader, RF_QString2VXWS(value).c_str());
}

// The address is held twice: this getter answers from the page's own m_GVURL, while code in the
// reader has m_wsGVURL.
QString VexoReaderActiveX::get_GVURL() const { return m_GVURL; }

void VexoReaderActiveX::put_GVURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_GVURL(%s)", Scrambled(value).constData());
  m_GVURL = value;
  if (value.isEmpty()) return;
  emit gvURLChanged(value);
  m_pReader->m_wsGVURL = RF_QString2VXWS(value);
}

// Unlike DCURL and GVURL, this address has no copy in the page object, so without a reader it
// reads as empty.
QString VexoReaderActiveX::get_MKURL() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->m_wsMKURL.c_str()) : QString();
}

void VexoReaderActiveX::put_MKURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_MKURL(%s)", Scrambled(value).constData());
  // The reader was tested above, which WriteMarkURL relies on.
  WriteMarkURL(value);
}

// Needs a reader, which it does not test for itself. The old marks go first, so that marks from
// two addresses do not mix, and mkURLChanged comes last, when the new ones are in place.
void VexoReaderActiveX::WriteMarkURL(const QString& url) {
  m_pReader->ClearMarks();
  m_pReader->m_wsMKURL = RF_QString2VXWS(url);
  // A set holds each name once and in no fixed order, so the marks are not added in the order the
  // server lists them. An empty set leaves the reader without marks.
  const QSet<QString> marks = CRF_Network::GetMarkList(m_pReader, m_pReader->m_wsMKURL.c_str());
  for (const QString& name : marks) m_pReader->AddMark(name);
  emit mkURLChanged(url);
}

// A second name for MKURL, read from the same place.
QString VexoReaderActiveX::get_QRURL() const { return get_MKURL(); }

void VexoReaderActiveX::put_QRURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_QRURL(%s)", Scrambled(value).constData());
  // Does the full work of put_MKURL: the marks are loaded again and mkURLChanged is sent before
  // qrURLChanged.
  put_MKURL(value);
  emit qrURLChanged(value);
}

QString VexoReaderActiveX::get_DictURL() const { return m_DictURL; }

// Runs in the same order as put_DCURL: an empty address is stored without a signal, and any other
// is signalled before the dictionary is loaded.
void VexoReaderActiveX::put_DictURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_DictURL(%s)", Scrambled(value).constData());
  m_DictURL = value;
  if (value.isEmpty()) return;
  emit dictURLChanged(value);
  m_pReader->LoadDictUrl(value);
}

QString VexoReaderActiveX::get_EJSURL() const { return m_EJSURL; }

// Loads the extra script anew for each address. Even a refused address is stored and signalled, so
// get_EJSURL tells what the page asked for, not whether a script was loaded.
void VexoReaderActiveX::put_EJSURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_EJSURL(%s)", Scrambled(value).constData());
  m_EJSURL = value;
  emit ejsURLChanged(value);
  QString script;
  if (!value.isEmpty()) {
    QUrl url(value);
    // Tested before the fetch, so that an address outside the configured server is not even
    // contacted.
    if (!ScriptAddressAllowed(url)) {
      RF_Log(RF_LOG_READER, "put_EJSURL: refused, not https from the configured server");
    } else {
      QByteArray body;
      // Both conditions are needed: a call that succeeds with an empty body also leaves the script
      // empty.
      if (CRF_Network::GetServerFileData(nullptr, nullptr, RF_QString2VXWS(value).c_str(), body,
                                         false) &&
          !body.isEmpty())
        script = QString::fromUtf8(body);
    }
  }
  // Reached on each path. An empty or refused address, a failed fetch or an empty body sets an
  // empty script here, so the script from an earlier address does not live on.
  m_pReader->m_ExtraDocumentScript = script;
}

QString VexoReaderActiveX::get_HURL() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->m_wsHURL.c_str()) : QString();
}

// Plain storage: nothing is fetched, and an empty address is stored and signalled like any other,
// unlike in put_DCURL or put_DictURL.
void VexoReaderActiveX::put_HURL(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_HURL(%s)", Scrambled(value).constData());
  m_pReader->m_wsHURL = RF_QString2VXWS(value);
  emit hURLChanged(value);
}

QString VexoReaderActiveX::get_NTPServer() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->m_wsNTPServer.c_str()) : QString();
}

void VexoReaderActiveX::put_NTPServer(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_NTPServer(%s)", Scrambled(value).constData());
  // Only the name is stored here. No time is asked for during the write.
  m_pReader->m_wsNTPServer = RF_QString2VXWS(value);
  emit ntpServerChanged(value);
}

QString VexoReaderActiveX::get_OCSPAPI() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->m_wsOCSPAPI.c_str()) : QString();
}

// Kept in the reader, apart from the application's address behind put_OCSPURL, so setting one
// leaves the other unchanged.
void VexoReaderActiveX::put_OCSPAPI(QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_OCSPAPI(%s)", Scrambled(value).constData());
  m_pReader->m_wsOCSPAPI = RF_QString2VXWS(value);
  emit ocspAPIChanged(value);
}

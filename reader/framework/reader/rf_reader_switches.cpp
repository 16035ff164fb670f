// The reader's switches, permissions, user and marks.
#include <json/json.h>

#include <QFile>
#include <QFileInfo>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_setting.h"
#include "framework/base/rf_utility.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_widget.h"
#include "framework/network/rf_server_calls.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_stand_ins.h"

namespace {

// Packs red into the lowest byte and blue into the third: Rgb(0xCC, 0xD7, 0xFF) gives 0xFFD7CC,
// not 0xCCD7FF. Nothing is masked, so each part must lie in 0 to 255 or it spills into its
// neighbour.
unsigned int Rgb(int r, int g, int b) {
  return static_cast<unsigned int>(r) | (static_cast<unsigned int>(g) << 8) |
         (static_cast<unsigned int>(b) << 16);
}

bool ParseJson(const QString& text, Json::Value& value) {
  // The UTF-8 text needs a name of its own: both pointers handed to the parser must point into one
  // buffer that outlives the call.
  QByteArray bytes = text.toUtf8();
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  return RF_ParseJson(builder, bytes.constData(), bytes.constData() + bytes.size(), value);
}

// A member as text: strings as themselves, numbers and booleans in their
// JSON form, anything else empty.
vx_wstring MemberText(const Json::Value& object, const char* name) {
  // A const lookup of a missing name yields a null value and adds nothing, so an absent member
  // ends as empty text.
  const Json::Value& v = object[name];
  std::string text;
  // FastWriter ends its output with a newline, hence the trim below: the number 42 is written as
  // "42\n" and comes back as "42".
  if (v.isString())
    text = v.asString();
  else if (v.isBool() || v.isNumeric())
    text = Json::FastWriter().write(v), text.erase(text.find_last_not_of('\n') + 1);
  return vx_wstring::FromUTF8(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

// Puts the switches back to their defaults. The user's id, name and roles and the marks are left
// as they are. Highlight values are assigned directly, not through their setters, so
// RepaintCurrentView does not run for them.
void CRF_Reader::Reset() {
  // An empty list means no restriction: IsVisibleSeal then accepts every name.
  m_VisibleSeals.RemoveAll();
  m_bCachePass = 0;
  m_bCachePassForOthers = 0;
  // Turning m_bCachePass off only hides the passwords from GetCachedCertPassword; this wipes them.
  ClearCertPasswords();
  m_bAutoSave = 1;
  m_bSilentUpload = 0;
  m_bUploadASRAfterSave = 1;
  m_wsCookie = vx_wstring();
  m_wsSURLParams = vx_wstring();
  m_FileParams.clear();
  m_wsOCSPAPI = vx_wstring();

  m_bAutoVerify = 0;
  m_bHighlight = 1;
  m_HighlightColor = Rgb(0xCC, 0xD7, 0xFF);
  m_bSignatureHighlight = 1;
  m_SignatureHighlightColor = Rgb(0xFB, 0xF6, 0xE7);
  m_bDataCheckHighlight = 1;
  m_DataCheckHighlightColor = Rgb(0xF0, 0xAD, 0x4E);
  m_bMarkHighlight = 1;
  m_MarkHighlightColor = Rgb(0xF0, 0xAD, 0x4E);
  m_nMarkMode = 1;
  m_bMarkFirst = true;
  m_RequiredColor = Rgb(0xFF, 0, 0);
  m_bHandwritingMode = 0;
  m_bVoiceInputMode = 0;
  m_bSignWithDate = 1;
  m_bHWSignWithDate = 0;
  m_bPastDate = 1;
  m_bFutureDate = 1;
  m_bPromptUnfilled = 1;
  m_bRequiredHighlight = 0;
  m_DataSpecHighlightColor = Rgb(0xBF, 0xE5, 0xC6);
  m_bMouseOverHighlight = 0;
  m_MouseOverHighlightColor = Rgb(0, 0, 0xFF);
  m_bFullScreen = 0;
  m_bCopy = 1;
  m_bPrint = 1;
  m_bAutoPrompt = 0;
  m_bVerifyCertWhenSign = 0;
  m_bAutoSaveWhenSign = 1;
  m_bSignatureVerify = 1;
  m_bNavigateBarShown = 0;
  m_nRightPanelMode = 0;

  // The permissions follow m_bDesignMode, which Reset does not touch: a reader in design mode
  // comes out with the design permission alone.
  SetReadOnlyMode(0);
  m_bFormLocked = 0;

  m_bServerTimeKnown = 0;
  m_nServerTimeEpoch = 0;
  // The old list stays in m_FormClassList, but the next GetFormClassList fetches again if there is
  // an address to ask.
  m_bFormClassListFetched = false;
  m_bDSNameForMark = false;

  m_bSystemJS = 1;
  m_bEmbeddedJS = 1;
  m_bJSAlert = 1;
  m_bBrowserJSAlert = 0;
  m_bBrowserPlaySound = 0;
  m_bLogicalVerify = 1;
  m_bDataUnavailable = 0;
  m_bQuery = 1;
  m_bShowFieldName = 0;

  SetGlobalDictConfig(nullptr);
  if (m_pDataSpecConfig) m_pDataSpecConfig->Clear();

  m_bAutoFill = true;
  m_bCertifyNumberReadOnly = false;
  m_nSignatureAppearanceMode = 0;
  m_bIsNA = 0;
  m_NAHighlightColor = Rgb(0xF0, 0xF0, 0xF0);
  m_VoidHighlightColor = Rgb(0xF0, 0xF0, 0xF0);
  m_FrozenHighlightColor = Rgb(0xE5, 0xE5, 0xE5);
  m_ExternalLockedHighlightColor = Rgb(0xE5, 0xE5, 0xE5);

  m_MaskFields.RemoveAll();
  m_FrozenFields.RemoveAll();
  m_ExternalLockedFields.RemoveAll();
  ClearFieldPermissions();
  m_bFieldMultiSelect = 0;
  m_FieldSelectedColor = Rgb(0x00, 0x8A, 0xFF);
  m_SelectedFields.RemoveAll();
  m_bDisableClearSignature = 1;
  m_bDisableClearHandwriting = 1;

  m_bKeyboardShown = false;
  m_nKeyboardHeight = 0;

  // A store not made yet holds no password: it is made (and its seals
  // read) when first asked for, not by every reader that never signs.
  if (m_pSealStore) m_pSealStore->ClearAllPasswordsCache();
}

// Sets all five permissions at once, so any that was changed singly before is lost. Read-only
// clears them all; otherwise designing excludes the other four: design mode gives design 1 and the
// rest 0, any other mode design 0 and the rest 1.
void CRF_Reader::SetReadOnlyMode(int readOnly) {
  if (readOnly) {
    m_bDesignPermission = m_bFillPermission = m_bSignPermission = 0;
    m_bAnnotatePermission = m_bMarkPermission = 0;
    return;
  }
  int design = m_bDesignMode ? 1 : 0;
  m_bDesignPermission = design;
  m_bFillPermission = m_bSignPermission = m_bAnnotatePermission = m_bMarkPermission = !design;
}

// There is no stored read-only flag. The answer comes from the five permissions, so it is also
// true when they were switched off one by one.
int CRF_Reader::IsReadOnlyMode() const {
  return !m_bDesignPermission && !m_bFillPermission && !m_bSignPermission &&
         !m_bAnnotatePermission && !m_bMarkPermission;
}

// Reaches only the current view of the current document, and does nothing when either is absent.
void CRF_Reader::RepaintCurrentView() {
  CRF_Document* document = GetCurrentDocument();
  CRF_DocView* view = document ? document->GetCurrentDocView() : nullptr;
  if (view) view->InvalidateView(nullptr);
}

void CRF_Reader::UpdateCurrentDocViews() {
  CRF_Document* document = GetCurrentDocument();
  if (document) document->UpdateAllViews(static_cast<CRF_DocView*>(nullptr));
}

// Makes a setter that repaints only on a real change, so a page may set the same value repeatedly
// at no cost. The switches are compared as plain integers: going from 1 to 2 counts as a change.
#define RF_HIGHLIGHT_SETTER(function, member, type) \
  void CRF_Reader::function(type value) {           \
    if (member == value) return;                    \
    member = value;                                 \
    RepaintCurrentView();                           \
  }

RF_HIGHLIGHT_SETTER(EnableHighlight, m_bHighlight, int)
RF_HIGHLIGHT_SETTER(SetHighlightColor, m_HighlightColor, unsigned int)
RF_HIGHLIGHT_SETTER(EnableSignatureHighlight, m_bSignatureHighlight, int)
RF_HIGHLIGHT_SETTER(SetSignatureHighlightColor, m_SignatureHighlightColor, unsigned int)
RF_HIGHLIGHT_SETTER(EnableDataCheckHighlight, m_bDataCheckHighlight, int)
RF_HIGHLIGHT_SETTER(SetDataCheckHighlightColor, m_DataCheckHighlightColor, unsigned int)
RF_HIGHLIGHT_SETTER(EnableMarkHighlight, m_bMarkHighlight, int)
RF_HIGHLIGHT_SETTER(SetMarkHighlightColor, m_MarkHighlightColor, unsigned int)
RF_HIGHLIGHT_SETTER(EnableRequiredHighlight, m_bRequiredHighlight, int)
RF_HIGHLIGHT_SETTER(SetRequiredColor, m_RequiredColor, unsigned int)

vx_wstring CRF_Reader::GetExternalDocumentScript() const {
  return RF_QString2VXWS(m_ExtraDocumentScript);
}

vx_wstring CRF_Reader::GetFormDefaultFont() const {
  CRF_App* app = CRF_App::Get();
  CRF_Setting* setting = app ? app->GetSetting() : nullptr;
  vx_string font = setting ? setting->GetString("app.form.common.font", vx_string()) : vx_string();
  // No application, no settings and an empty setting all end here, so callers always get a font
  // name.
  if (font.IsEmpty()) return vx_wstring(L"\x5B8B\x4F53");
  return vx_wstring::FromUTF8(font.AsStringC());
}

// The font lives in the application's settings, not in this reader, so other readers that ask for
// it get the new one too. Without an application the call has no effect.
void CRF_Reader::SetFormDefaultFont(const vx_wstring& font) {
  CRF_App* app = CRF_App::Get();
  CRF_Setting* setting = app ? app->GetSetting() : nullptr;
  if (!setting) return;
  setting->SetString("app.form.common.font", font.UTF8Encode());
  setting->Save(1);
}

float CRF_Reader::GetFormDefaultFontSize() const {
  CRF_App* app = CRF_App::Get();
  CRF_Setting* setting = app ? app->GetSetting() : nullptr;
  // The same 10 points apply whether the setting or the settings object itself is absent; keep
  // both in step.
  return setting ? setting->GetFloat("app.form.common.fontsize", 10.0f) : 10.0f;
}

void CRF_Reader::SetFormDefaultFontSize(float size) {
  CRF_App* app = CRF_App::Get();
  CRF_Setting* setting = app ? app->GetSetting() : nullptr;
  if (!setting) return;
  setting->SetFloat("app.form.common.fontsize", size);
  setting->Save(1);
}

// Posts the whole file and returns 1 only when the post succeeded. On any failure it returns 0
// with `response` empty, since that is cleared before the first check.
int CRF_Reader::UploadFile(const wchar_t* url, const wchar_t* file, vx_string& response) {
  response = vx_string();
  const RF_ServerCalls* server = RF_GetServerCalls();
  QString target = RF_VXWS2QString(url);
  QFile in(RF_VXWS2QString(file));
  if (!server || target.isEmpty() || !in.open(QIODevice::ReadOnly)) return 0;
  // The body goes in one piece; a submission is a form's data or one PDF.
  if (in.size() > server->getLimits().maxMemoryBody) return 0;
  QByteArray body = in.readAll();
  // A read that broke off early must not be sent as if it were the whole file.
  if (body.size() != in.size()) return 0;
  // Only the last suffix counts, in any case: "Form.PDF" goes as application/pdf. An unlisted or
  // missing suffix keeps the general binary type.
  QString suffix = QFileInfo(in.fileName()).suffix().toLower();
  QByteArray type = "application/octet-stream";
  if (suffix == QLatin1String("fdf"))
    type = "application/vnd.fdf";
  else if (suffix == QLatin1String("xfdf"))
    type = "application/vnd.adobe.xfdf";
  else if (suffix == QLatin1String("xml"))
    type = "application/xml";
  else if (suffix == QLatin1String("pdf"))
    type = "application/pdf";
  else if (suffix == QLatin1String("txt"))
    type = "application/x-www-form-urlencoded";
  QByteArray reply;
  if (!server->postData(target, body, type, reply)) return 0;
  response = vx_string(reply.constData(), reply.size());
  return 1;
}

int CRF_Reader::IsVisibleSeal(const vx_wstring& name) const {
  if (m_VisibleSeals.GetSize() == 0) return 1;
  for (int i = 0; i < m_VisibleSeals.GetSize(); ++i)
    if (m_VisibleSeals[i] == name) return 1;
  return 0;
}

// Keeps a password only while caching is on and the certificate has a name. The map holds one
// user's passwords at a time, and a second password for the same certificate replaces the first.
void CRF_Reader::CacheCertPassword(const vx_wstring& cert, const vx_wstring& password) {
  if (!m_bCachePass || cert.IsEmpty()) return;
  // The old user's entries go before the new owner is recorded. The order matters, because
  // ClearCertPasswords also empties m_wsPasswordUser.
  if (m_wsPasswordUser != m_wsUserID) ClearCertPasswords();
  m_wsPasswordUser = m_wsUserID;
  m_CertPasswords.insert(RF_VXWS2QString(cert.c_str()), RF_VXWS2QString(password.c_str()));
}

// On false, `password` is left as the caller passed it.
bool CRF_Reader::GetCachedCertPassword(const vx_wstring& cert, vx_wstring& password) const {
  // Another user never gets a password cached for someone else, whatever
  // the "for others" switch says.
  if (!m_bCachePass || m_wsPasswordUser != m_wsUserID) return false;
  auto it = m_CertPasswords.constFind(RF_VXWS2QString(cert.c_str()));
  if (it == m_CertPasswords.constEnd()) return false;
  password = RF_QString2VXWS(it.value());
  return true;
}

void CRF_Reader::ClearCertPasswords() {
  // Clearing the map alone would release the texts with their characters still in them, so each is
  // overwritten first.
  for (auto it = m_CertPasswords.begin(); it != m_CertPasswords.end(); ++it) it.value().fill('\0');
  m_CertPasswords.clear();
  m_wsPasswordUser = vx_wstring();
}

// Writes the same three members SetUserInfo reads, so the result can be passed back to it.
QString CRF_Reader::GetUserInfo() const {
  Json::Value root(Json::objectValue);
  // The encoded text is a temporary that lives to the end of the statement, long enough for the
  // JSON value to copy it.
  root["user_id"] = m_wsUserID.UTF8Encode().c_str();
  root["user_name"] = m_wsUserName.UTF8Encode().c_str();
  // Created as an array so that a user without roles is written as an empty list, not as null.
  Json::Value roles(Json::arrayValue);
  for (const QString& role : m_UserRoles) roles.append(role.toUtf8().constData());
  root["user_roles"] = roles;
  return QString::fromUtf8(Json::StyledWriter().write(root).c_str());
}

// Empty text, broken JSON or anything but an object leaves the present user unchanged.
void CRF_Reader::SetUserInfo(const QString& json) {
  if (json.isEmpty()) return;
  Json::Value root;
  if (!ParseJson(json, root) || !root.isObject()) return;
  // The id may be a number: 42 and "42" name the same user. A missing id reads as empty.
  vx_wstring id = MemberText(root, "user_id");
  // Must be compared before m_wsUserID is overwritten below, or a change of user would go
  // unnoticed.
  if (id != m_wsUserID) {
    // Cached certificate passwords belong to the user who gave them.
    ClearCertPasswords();
    if (m_pSealStore) m_pSealStore->ClearAllPasswordsCache();
  }
  m_wsUserID = id;
  m_wsUserName = MemberText(root, "user_name");
  const Json::Value& roles = root["user_roles"];
  // The roles are replaced as a whole, not merged, and an empty array clears them. Entries that
  // are not strings, or are empty, are skipped.
  if (roles.isArray()) {
    m_UserRoles.clear();
    for (const Json::Value& role : roles)
      if (role.isString() && !role.asString().empty())
        m_UserRoles.append(QString::fromUtf8(role.asCString()));
  }
}

// The address is held by the outermost document, so an attachment gives the same answer as the
// document that holds it.
vx_wstring CRF_Reader::GetSURL() const {
  CRF_Document* document = GetCurrentDocument();
  if (!document) return vx_wstring();
  while (document->GetParentDocument()) document = document->GetParentDocument();
  return document->m_wsSURL;
}

void CRF_Reader::SetSURL(const wchar_t* url) {
  CRF_Document* document = GetCurrentDocument();
  if (!document) return;
  while (document->GetParentDocument()) document = document->GetParentDocument();
  // Stored after the same climb GetSURL makes, so a value set while an attachment is current is
  // found again from its holder.
  document->m_wsSURL = vx_wstring(url);
}

// Turning prompts off also hides a tip already on screen; turning them on only sets the switch.
void CRF_Reader::SetAutoPrompt(int on) {
  m_bAutoPrompt = on;
  CRF_DocView* view = GetActiveDocView();
  if (!on && view) view->ShowTipPanel(0);
}

IRF_InputMethod* CRF_Reader::GetInputMethod() {
  CRF_DocView* view = GetActiveDocView();
  return view ? view->GetInputMethod() : nullptr;
}

// Asks the server on every call and stores nothing; GetFormClassList adds the caching.
QList<QMap<QString, QVariant>> CRF_Reader::FetchFormClassList() {
  const RF_ServerCalls* server = RF_GetServerCalls();
  if (!server) return QList<QMap<QString, QVariant>>();
  return server->getFormClassList(this, m_wsFCURL.c_str());
}

QList<QMap<QString, QVariant>> CRF_Reader::GetFormClassList() {
  // With no address set, the list held so far is returned and the flag stays down, so a later
  // address is still asked.
  if (m_bFormClassListFetched || m_wsFCURL.IsEmpty()) return m_FormClassList;
  m_FormClassList = FetchFormClassList();
  // The flag, not the list's size, tells that the fetch was made: a server with no classes is not
  // asked again until Reset.
  m_bFormClassListFetched = true;
  return m_FormClassList;
}

// The map serves as a set: the names are its keys, so adding one twice keeps one entry. The views
// are updated either way.
void CRF_Reader::AddMark(const QString& name) {
  if (name.isEmpty()) return;
  m_Marks.insert(name, 1);
  UpdateCurrentDocViews();
}

void CRF_Reader::RemoveMark(const QString& name) {
  if (name.isEmpty()) return;
  m_Marks.remove(name);
  UpdateCurrentDocViews();
}

void CRF_Reader::ClearMarks() {
  m_Marks.clear();
  UpdateCurrentDocViews();
}

QString CRF_Reader::GetMarks() const {
  // No marks gives an empty string, not "[]". RF_HasMark relies on this to tell that there is
  // nothing to look for.
  if (m_Marks.isEmpty()) return QString();
  Json::Value list(Json::arrayValue);
  for (auto it = m_Marks.constBegin(); it != m_Marks.constEnd(); ++it)
    list.append(it.key().toUtf8().constData());
  return QString::fromUtf8(Json::StyledWriter().write(list).c_str());
}

vx_wstring CRF_Reader::MR_GenerateUUID() { return RF_GenerateUUID(); }

vx_wstring CRF_Reader::MR_GetAppName() {
  CRF_App* app = CRF_App::Get();
  return app ? RF_QString2VXWS(app->m_ProductName) : vx_wstring();
}

vx_wstring CRF_Reader::MR_GetAppVersion() {
  CRF_App* app = CRF_App::Get();
  return app ? RF_QString2VXWS(app->m_ProductVersion) : vx_wstring();
}

vx_wstring CRF_Reader::MR_GetMachineName() { return RF_QString2VXWS(RF_GetMachineName()); }

vx_wstring CRF_Reader::MR_GetSystemVersion() { return RF_QString2VXWS(RF_GetSystemVersion()); }

// Tells whether the widget is to be shown as marked. With mark highlighting off the answer is 0,
// even for a widget whose name is in the set.
int RF_HasMark(CRF_Reader* reader, CRF_Widget* widget) {
  if (!reader || !widget || !reader->m_bMarkHighlight || reader->GetMarks().isEmpty()) return 0;
  if (reader->HasMarkName(RF_VXWS2QString(widget->GetName().c_str()))) return 1;
  // The second name counts only while m_bDSNameForMark is on, which Reset turns off; until then a
  // mark matches by the widget's own name alone.
  if (reader->m_bDSNameForMark && reader->HasMarkName(RF_VXWS2QString(widget->GetDSName().c_str())))
    return 1;
  return 0;
}

/*
 * Embeds a VexoReader in a plain widget and presents it to a web page through getters and Qt
 * signals. The constructor registers two static callbacks with this object as their user data; the
 * reader calls them with an event name and a list of strings. FireEvent maps the name to a signal,
 * and for state events it asks the getters or the reader for the current value instead of using
 * the arguments. Script requests are logged and answered with false. The getters tolerate a
 * missing reader, viewer or document and then return a neutral value. Reset cuts the page's event
 * connections before it resets the reader.
 */
#include "VexoReaderActiveX.h"

#include <cmath>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenuBar>
#include <QUrl>

#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_Verify.h"
#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_interform.h"

namespace {
// The seal source of the page's own seals; no refresh reads or drops them.
const int kPageSeals = 2;
}  // namespace

// The unnamed bool has no effect. The reader is created as a child of this widget, but the
// destructor deletes it explicitly.
VexoReaderActiveX::VexoReaderActiveX(bool, QWidget* parent)
    : QWidget(parent), m_pReader(nullptr), m_pLayout(nullptr) {
  m_pReader = new VexoReader(this, 1);
  // The page hands over its users' seals (AddSeal): the seal folder is
  // not read, or the refresh before each signing would drop them.
  m_pReader->SetSealSources(kPageSeals | RF_SEALS_TOKEN);
  m_pReader->SetExecScriptFunc(&VexoReaderActiveX::VexoActive_ExecScriptFunc, this);
  m_pReader->SetFireFunc(&VexoReaderActiveX::VexoActive_fireEvent, this);
  // Makes the reader an ordinary child widget; with a window flag set it would open as a window of
  // its own instead of filling the layout.
  m_pReader->setWindowFlags(Qt::Widget);
  m_pReader->setAcceptDrops(false);
  m_pLayout = new QHBoxLayout(this);
  m_pLayout->setContentsMargins(0, 0, 0, 0);
  m_pLayout->setSpacing(0);
  m_pLayout->addWidget(m_pReader);
  m_pReader->SetMenuVisible(0);
  // Pending events run here, inside the constructor, so callbacks may already arrive. The reader,
  // its callbacks and the layout must be set up before this call, and signals emitted now are
  // missed by connections made after construction.
  QCoreApplication::processEvents();
  if (CRF_App* app = CRF_App::Get())
    RF_Log(RF_LOG_READER, "%s", app->GetApplicationFolder().toUtf8().constData());
}

// The reader is deleted in this body, while the object is still whole, because closing or deleting
// it may call back into FireEvent. Left to the QWidget destructor as a child, it would call into
// an object whose own members are already gone.
VexoReaderActiveX::~VexoReaderActiveX() {
  if (!m_pReader) return;
  m_pReader->close();
  CRF_App* app = CRF_App::Get();
  // The application must not keep a reader that is gone.
  if (app) app->RemoveReader(m_pReader);
  delete m_pReader;
  m_pReader = nullptr;
}

int VexoReaderActiveX::ScaleByZoom(int value, float zoom) {
  // Multiplies in double and rounds halves away from zero, where a plain cast would truncate: 101
  // at zoom 1.5 is 151.5 and gives 152, and -101 gives -152.
  return static_cast<int>(std::lround(static_cast<double>(value) * zoom));
}

// ------------------------------------------------------------ helpers

QString VexoReaderActiveX::Item(const QStringList& args, int index) {
  // Fire sites may pass fewer items than an event names.
  return index >= 0 && index < args.size() ? args.at(index) : QString();
}

// A missing, empty or non-decimal item gives 0, so the caller cannot tell it from a real "0".
int VexoReaderActiveX::NumberItem(const QStringList& args, int index) {
  bool ok = false;
  int value = Item(args, index).toInt(&ok, 10);
  return ok ? value : 0;
}

QByteArray VexoReaderActiveX::LogURL(const QString& url) {
  // Queries carry tokens and ids; only the address reaches the log.
  return RF_EncryptLog(RF_LogSafeUrl(QUrl(url))).toUtf8();
}

// Takes the document from the active viewer, while CurrentDocument asks the reader itself. The two
// modified flags use this one; the page, signature, attachment and field counts use the other.
CRF_Document* VexoReaderActiveX::ActiveFrameDocument() const {
  if (!m_pReader) return nullptr;
  VexoPDFViewer* frame = m_pReader->GetActivePDFViewer();
  return frame ? frame->GetDocument() : nullptr;
}

CRF_Document* VexoReaderActiveX::CurrentDocument() const {
  return m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
}

// ------------------------------------------------------------ document state

int VexoReaderActiveX::get_PageCount() const {
  CRF_Document* doc = CurrentDocument();
  return doc ? doc->GetPageCount() : 0;
}

int VexoReaderActiveX::get_CurrentPage() const {
  if (!m_pReader) return 0;
  VexoPDFViewer* frame = m_pReader->GetActivePDFViewer();
  return frame ? frame->GetCurrentPageIndex() : 0;
}

QString VexoReaderActiveX::get_FileName() const {
  if (!m_pReader) return QString();
  VexoPDFViewer* frame = m_pReader->GetActivePDFViewer();
  return frame ? QFileInfo(frame->GetFilePath()).fileName() : QString();
}

QString VexoReaderActiveX::get_FileURL() const {
  CRF_Document* doc = CurrentDocument();
  if (!doc) return QString();
  // The address the document came from; a local document answers its path.
  if (!doc->m_wsSourceURL.IsEmpty()) return RF_VXWS2QString(doc->m_wsSourceURL.c_str());
  return RF_VXWS2QString(doc->GetFilePath().c_str());
}

bool VexoReaderActiveX::get_IsModified() const {
  CRF_Document* doc = ActiveFrameDocument();
  // A document that still has to be uploaded counts as modified even when it has no unsaved
  // change.
  return doc && (doc->IsModified() || doc->m_bUploadNeeded);
}

bool VexoReaderActiveX::get_IsAnnotModified() const {
  CRF_Document* doc = ActiveFrameDocument();
  return doc && doc->m_bAnnotModified;
}

int VexoReaderActiveX::get_SignatureCount() const {
  CRF_Document* doc = CurrentDocument();
  if (!doc || !m_pReader) return 0;
  // The cast gives null both when the module is missing and when it has another type; either way
  // the count is 0.
  CSG_Module* module = dynamic_cast<CSG_Module*>(m_pReader->GetModuleByName("module_signature"));
  if (!module) return 0;
  CSG_Signatures* signatures = CSG_Signatures::GetSignatures(doc, module);
  // Signatures a later update removed still count: the page must not read
  // a document stripped of them as one that was never signed.
  return signatures ? signatures->Count() + (int)SG_FindRemovedSignatures(signatures).size() : 0;
}

int VexoReaderActiveX::get_AttachmentCount() const {
  CRF_Document* doc = CurrentDocument();
  if (!doc) return 0;
  // A document without a PDF behind it answers -1, which is distinct from 0 for no document or no
  // attachments. A negative result of the search itself is turned into 0 below, so -1 has this one
  // meaning.
  if (!doc->GetPDFDocument()) return -1;
  vx_array_tmpl<pdf_object*> list;
  int count = CRF_FileAttachment(doc->GetPDFDocument()).GetFileAttachments(list);
  return count < 0 ? 0 : count;
}

int VexoReaderActiveX::get_FieldCount() const {
  CRF_Document* doc = CurrentDocument();
  if (!doc) return 0;
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  pdf_interactive_form* pdf = form ? form->GetPDFInterForm() : nullptr;
  return pdf ? pdf->CountFields(vx_wstring()) : 0;
}

// Recomputes each value and emits it whether or not it changed, so receivers must accept repeats.
void VexoReaderActiveX::EmitStateRefresh() {
  emit pageCountChanged(get_PageCount());
  emit currentPageChanged(get_CurrentPage());
  emit fileNameChanged(get_FileName());
  emit fileURLChanged(get_FileURL());
  emit isModifiedChanged(get_IsModified());
  emit isAnnotModifiedChanged(get_IsAnnotModified());
  emit signatureCountChanged(get_SignatureCount());
  emit attachmentCountChanged(get_AttachmentCount());
  emit fieldCountChanged(get_FieldCount());
}

// ------------------------------------------------------------ callbacks

void VexoReaderActiveX::VexoActive_fireEvent(void* user_data, const QString& name,
                                             const QStringList& args) {
  // The cast from void* is unchecked: the user data must be the very VexoReaderActiveX pointer
  // given at registration, not a pointer converted to a base class first.
  static_cast<VexoReaderActiveX*>(user_data)->FireEvent(name, args);
}

bool VexoReaderActiveX::VexoActive_ExecScriptFunc(void* user_data, QString function_name,
                                                  const QStringList& params) {
  static_cast<VexoReaderActiveX*>(user_data)->ExecScript(function_name, params);
  // No framework request runs script in the page.
  return false;
}

void VexoReaderActiveX::ExecScript(QString function_name, const QStringList& params) {
  // For the log only: items are neither quoted nor escaped, so "a,b" as one item looks the same as
  // two.
  QString joined = QLatin1Char('[') + params.join(QLatin1Char(',')) + QLatin1Char(']');
  RF_Log(RF_LOG_READER, "ExecScript(%s, %s)", function_name.toUtf8().constData(),
         joined.toUtf8().constData());
}

// Turns a JSON array into strings and hands them to the other overload: [1, 2.5, true, null]
// becomes "1", "2.500000", "true" and an empty string. Text that is not a JSON array gives an
// empty list, and the call is still logged.
bool VexoReaderActiveX::ExecScript(QString func_name, QString params) {
  QStringList list;
  QJsonDocument json = QJsonDocument::fromJson(params.toUtf8());
  if (json.isArray()) {
    const QJsonArray array = json.array();
    for (const QJsonValue& value : array) {
      if (value.isString()) {
        list << value.toString();
      } else if (value.isDouble()) {
        double number = value.toDouble();
        // The limit is 2 to the power 53. Below it a double holds each whole number exactly and
        // the cast to qint64 is in range, so 3.0 prints as "3". Larger whole numbers take the
        // other branch and print with six decimals.
        if (std::floor(number) == number && std::fabs(number) < 9.007199254740992e15)
          list << QString::number(static_cast<qint64>(number));
        else
          list << QString::asprintf("%f", number);
      } else if (value.isBool()) {
        list << (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
      } else {
        // Null, nested arrays and objects still take a place, so the items after them keep their
        // positions.
        list << QString();
      }
    }
  }
  ExecScript(func_name, list);
  return false;
}

// ------------------------------------------------------------ events

void VexoReaderActiveX::FireEvent(const QString& name, const QStringList& args) {
  // Form scripts log a lot; their lines stay out of the reader log.
  if (name == QLatin1String("javascriptLog")) {
    emit javascriptLog(Item(args, 0));
    return;
  }
  // Logs the name without the arguments, since those of certPassVerified include a password. A
  // name that matches no branch below ends here, with no signal.
  RF_Log(RF_LOG_READER, "FireEvent(%s)", name.toUtf8().constData());
  const QString a0 = Item(args, 0);
  const QString a1 = Item(args, 1);
  if (name == QLatin1String("documentReady")) {
    // Runs first, so that directly connected receivers have current values by the time
    // documentReady arrives.
    EmitStateRefresh();
    emit documentReady();
  } else if (name == QLatin1String("currentPageChanged")) {
    emit currentPageChanged(get_CurrentPage());
  } else if (name == QLatin1String("isModifiedChanged")) {
    emit isModifiedChanged(get_IsModified());
    emit isAnnotModifiedChanged(get_IsAnnotModified());
  } else if (name == QLatin1String("currentToolChanged")) {
    emit currentToolChanged(m_pReader ? m_pReader->GetCurrentTool() : QString());
  } else if (name == QLatin1String("openOptionsURL")) {
    emit openOptionsURL(a0);
  } else if (name == QLatin1String("certPassVerified")) {
    // The password is uploaded only if an upload address is set, the reader caches passwords and
    // the verified user is the current one. The pointer test must stay ahead of the calls through
    // it.
    if (!m_CertPassURL.isEmpty() && m_pReader && m_pReader->IsCachePass() &&
        RF_QString2VXWS(a0) == m_pReader->GetCurrentUserName())
      UploadCertPass(a0, a1);
    // The password never reaches the page.
    emit certPassVerified(a0, QString());
  } else if (name == QLatin1String("warningMessageBox")) {
    emit warningMessageBox(a0);
  } else if (name == QLatin1String("markFieldClicked")) {
    emit markFieldClicked(a0);
  } else if (name == QLatin1String("markFieldDoubleClicked")) {
    emit markFieldDoubleClicked(a0);
  } else if (name == QLatin1String("execExternalScript")) {
    emit execExternalScript(a0);
  } else if (name == QLatin1String("execExternalEvent")) {
    emit execExternalEvent(a0, a1);
  } else if (name == QLatin1String("urlSaveSuccess")) {
    // The flag is true for a non-zero number only; the word "true" reads as 0 and gives false, so
    // fire sites must send digits. In the failure event below the second item is a number and the
    // text moves to the third.
    emit urlSaveSuccess(NumberItem(args, 0) != 0, a1);
  } else if (name == QLatin1String("urlSaveFailed")) {
    emit urlSaveFailed(NumberItem(args, 0) != 0, NumberItem(args, 1), Item(args, 2));
  } else if (name == QLatin1String("signatureStarted")) {
    emit signatureStarted(a0);
  } else if (name == QLatin1String("signatureFinished")) {
    // The new count goes out before the event, so a handler of signatureFinished already finds it
    // updated; signatureCleared keeps the same order.
    emit signatureCountChanged(get_SignatureCount());
    emit signatureFinished(a0);
  } else if (name == QLatin1String("signatureCleared")) {
    emit signatureCountChanged(get_SignatureCount());
    emit signatureCleared(a0);
  } else if (name == QLatin1String("fieldSetFocus")) {
    emit fieldSetFocus(a0);
  } else if (name == QLatin1String("fieldKillFocus")) {
    emit fieldKillFocus(a0);
  } else if (name == QLatin1String("fieldSelected")) {
    emit fieldSelected(a0);
  } else if (name == QLatin1String("fieldUnselected")) {
    emit fieldUnselected(a0);
  } else if (name == QLatin1String("fieldClicked")) {
    emit fieldClicked(a0);
  } else if (name == QLatin1String("fieldChanged")) {
    emit fieldChanged(a0);
  } else if (name == QLatin1String("javascriptError")) {
    emit javascriptError(a0);
  } else if (name == QLatin1String("playSound")) {
    emit playSound(NumberItem(args, 0));
  } else if (name == QLatin1String("viewerLayoutChanged")) {
    // Read once, so that the panel flag and the mode signal agree: mode 0 means no panel, and so
    // does a missing reader.
    int mode = m_pReader ? m_pReader->GetNavigateMode() : 0;
    emit showNavigateBarChanged(m_pReader && m_pReader->IsNavigateBarVisible());
    emit showNavigatePanelChanged(mode != 0);
    emit navigateModeChanged(mode);
    emit showRightPanelChanged(m_pReader && m_pReader->IsReaderRightPanelVisible());
  } else if (name == QLatin1String("imageCaptured")) {
    emit imageCaptured(a0, a1);
  } else if (name == QLatin1String("externalBackClicked")) {
    emit externalBackClicked();
  } else if (name == QLatin1String("externalCustomClicked")) {
    emit externalCustomClicked();
  } else if (name == QLatin1String("richTextFieldClicked")) {
    emit richTextFieldClicked(a0);
  } else if (name == QLatin1String("richTextFieldDoubleClicked")) {
    emit richTextFieldDoubleClicked(a0);
  }
}

void VexoReaderActiveX::Reset() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "Reset()");
  // Every receiver goes, the web channel's included; the property change
  // signals and the rich-text clicks stay with the page.
  disconnect(this, &VexoReaderActiveX::documentReady, nullptr, nullptr);
  // Each signal is listed by hand: an event signal added to FireEvent but not here would keep its
  // old receivers through a Reset. After the call the page has to connect again to hear these
  // events.
  disconnect(this, &VexoReaderActiveX::openOptionsURL, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::certPassVerified, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::warningMessageBox, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::markFieldClicked, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::markFieldDoubleClicked, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::execExternalScript, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::execExternalEvent, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::urlSaveSuccess, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::urlSaveFailed, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::signatureStarted, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::signatureFinished, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::signatureCleared, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::fieldSetFocus, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::fieldKillFocus, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::fieldSelected, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::fieldUnselected, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::fieldClicked, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::fieldChanged, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::javascriptError, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::javascriptLog, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::playSound, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::imageCaptured, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::externalBackClicked, nullptr, nullptr);
  disconnect(this, &VexoReaderActiveX::externalCustomClicked, nullptr, nullptr);
  // The qualified name calls the base class version directly, even if VexoReader overrides it. It
  // comes last, so events fired during the reset no longer reach the receivers dropped above.
  m_pReader->CRF_Reader::Reset();
}

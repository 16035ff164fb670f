// Opening a form from a URL: the download, the choice between the newest
// local auto-save copy and the fresh download, landing, and the first form
// run inline or after the auto-fill worker's download.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

#include "VexoAutoFill.h"
#include "VexoPDFView.h"
#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/document/rf_signedversion.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "framework/storage/rf_autosave.h"
#include "framework/storage/rf_autosave_upload_thread.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_sigfield.h"

namespace {

// The download slots receive raw wide pointers; a null one becomes an empty string here, so the
// code after them needs no test but isEmpty().
QString Q(VX_LPCWSTR text) { return text ? QString::fromWCharArray(text) : QString(); }

// A URL as it may be logged: no query or user information, scrambled when
// log scrambling is on.
QByteArray SafeURL(const QString& url) { return RF_EncryptLog(RF_LogSafeUrl(QUrl(url))).toUtf8(); }

bool IsWebURL(const QString& url) {
  QUrl parsed(url);
  QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && !parsed.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Writes the bytes to a new file beside `target` and renames it over; the
// target is untouched on failure.
bool ReplaceFile(const QString& target, const QByteArray& data) {
  // The temporary file lies beside the target, so the final rename stays within one directory. A
  // leftover of an earlier attempt is removed first. For "/tmp/a.pdf" the bytes go to
  // "/tmp/a.pdf.restore".
  QString temp = target + QStringLiteral(".restore");
  QFile::remove(temp);
  QFile out(temp);
  // A short write counts as a failure, and the flush hands Qt's buffer to the system, so that a
  // full disk shows here, while the old target still exists.
  if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.flush()) {
    out.close();
    QFile::remove(temp);
    return false;
  }
  out.close();
  // QFile::rename does not overwrite an existing file, so the old target has to go first. This
  // point is reached only with the new bytes completely written.
  QFile::remove(target);
  return QFile::rename(temp, target);
}

}  // namespace

// The 1 means that a transfer was started, not that a form is open. A null address becomes an
// empty one, which the other overload turns down.
int VexoReader::OpenURL(const wchar_t* url) {
  return OpenURL(vx_wstring(url ? url : L""), vx_wstring()) ? 1 : 0;
}

// Starts the download and returns at once. The form itself appears later, in urlOpenSuccess; true
// says nothing about whether the transfer will succeed.
bool VexoReader::OpenURL(const vx_wstring& url, const vx_wstring& saveURL) {
  const QString text = RF_VXWS2QString(url.c_str());
  if (text.isEmpty()) return false;
  // Only the server's forms are opened this way; "file:" and other schemes
  // are refused before any transfer.
  if (!IsWebURL(text)) {
    RF_Log(RF_LOG_READER, "Open URL refused: not http(s): %s", SafeURL(text).constData());
    return false;
  }
  CRF_App* app = CRF_App::Get();
  // The parameters are kept under the exact address text, because the auto-save lookups after the
  // download find the file id through the address. They are thus tied to this form, whatever
  // m_FileParams holds by then.
  if (app && !m_FileParams.isEmpty()) app->m_URLFileParams[text] = m_FileParams;
  // StartASRUpload does nothing while the thread runs and fills in its token and record list only
  // when it is idle, so the upload of an earlier form is ended here. The wait blocks the caller
  // until the thread has left its run method.
  if (m_pUploadThread && m_pUploadThread->isRunning()) {
    m_pUploadThread->requestInterruption();
    m_pUploadThread->quit();
    m_pUploadThread->wait();
  }
  RF_Log(RF_LOG_READER, "Open URL: Start...");
  CRF_Network* network = new CRF_Network(GetProgressBar(), this);
  network->setShowProgress(1, 0);
  network->m_Cookie = RF_VXWS2QString(m_wsCookie.c_str());
  network->m_SaveURL = RF_VXWS2QString(saveURL.c_str());
  network->m_TempFileSuffix = QStringLiteral(".pdf");
  // All three outcomes are connected before the transfer starts, so a result reported immediately
  // still reaches its slot.
  connect(network, &CRF_Network::Tabrix_download_success, this, &VexoReader::urlOpenSuccess);
  connect(network, &CRF_Network::Tabrix_download_network_failed, this, &VexoReader::urlOpenFailed);
  connect(network, &CRF_Network::Tabrix_download_network_canceled, this,
          &VexoReader::urlOpenCanceled);
  network->downloadFile(app ? app->GetOpenUrlNAM() : nullptr, text);
  return true;
}

void VexoReader::urlOpenSuccess(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL,
                                VX_LPCWSTR fileName, VX_LPCWSTR saveURL) {
  const QString temp = Q(tempPath), address = Q(url), name = Q(fileName), save = Q(saveURL);
  RF_Log(RF_LOG_READER, "urlOpenSuccess(%s, %s, %s, %s)", SafeURL(address).constData(),
         bWebURL ? "true" : "false", RF_EncryptLog(name).toUtf8().constData(),
         SafeURL(save).constData());
  // The fingerprint is taken from the untouched download, since it stands for the server's
  // version: FindAutoSaveVersion compares it with the one recorded beside the local work.
  const QString md5 = RF_GetMD5(temp);
  QString modifiedData, matchedMD5;
  // An empty result covers every reason not to restore: no file id, no record, another user,
  // another server version or a missing file. The path put into modifiedData serves the log here;
  // ShowURLDocument gets an empty path below and imports the document's own auto-save data
  // instead.
  const QString copy = FindAutoSaveVersion(address, md5, 0, modifiedData, matchedMD5);
  QString open = temp;
  QString serverMD5 = md5;
  if (!copy.isEmpty()) {
    RF_Log(RF_LOG_READER, "Restoring auto-saved version: %s, %s", copy.toUtf8().constData(),
           modifiedData.toUtf8().constData());
    // The copy goes into a file of its own; the download stays until the
    // copy is in place, and is what opens when the copy cannot be read.
    QFile in(copy);
    QByteArray data;
    bool read = in.open(QIODevice::ReadOnly);
    if (read) data = in.readAll();
    in.close();
    // Copies with the ".pdf.enc" ending are decrypted, others are taken as they are. If the result
    // is empty, the condition below sends the flow to the plain download.
    if (read && copy.endsWith(QLatin1String(".pdf.enc"))) data = RF_BackupDecrypt(data);
    const QString restored = temp + QStringLiteral(".restored.pdf");
    if (read && !data.isEmpty() && ReplaceFile(restored, data)) {
      open = restored;
      // The document keeps the fingerprint recorded in the auto-save folder. One computed from the
      // restored file would describe the edited bytes and no longer the server's version.
      serverMD5 = matchedMD5;
      QFile::remove(temp);
    } else {
      RF_Log(RF_LOG_READER, "Restoring auto-saved version failed; the download opens");
    }
  } else {
    // This comes before the form is shown, so that work which does not fit the fresh version is
    // already set aside when OfferOlderVersions lists it below.
    BackupLocalAutoSaveVersion(address);
  }
  // The result is null when the form is already open in a window or the file cannot be parsed; the
  // steps below that need a document test for it.
  CRF_Document* doc =
      ShowURLDocument(open, address, bWebURL != 0, name, save, serverMD5, QString(), nullptr);
  // What was restored is work the server does not have: a changed
  // document, uploaded by the next save or the close sequence like any
  // change, whether or not its copy carried records of it.
  if (doc && open != temp) {
    // The paths differ only after a successful restore. When the copy could not be used, the
    // download opens and is not marked as changed here.
    doc->SetModified(1, 1);
    doc->m_bUserModified = 1;
  }
  if (copy.isEmpty()) {
    // Work kept for an older version of this form is not set aside unsaid:
    // offered once the server's version shows, before its upload starts.
    if (doc) OfferOlderVersions(address);
    // The upload needs no open document, so it is tried even when ShowURLDocument returned null.
    StartASRUpload();
  }
}

void VexoReader::urlOpenFailed(VX_LPCWSTR url, int code, QString message) {
  RF_Log(RF_LOG_READER, "urlOpenFailed(%s, %d, %s)", SafeURL(Q(url)).constData(), code,
         message.toUtf8().constData());
  CRF_App* app = CRF_App::Get();
  // In an embedded reader, or without an application object, the page is told through its script
  // function. The return keeps the reader's own message from appearing as well.
  if (!app || app->m_bEmbedded) {
    ExecFireFunc(QStringLiteral("warningMessageBox"),
                 QStringList() << tr("Download failed: %1").arg(message));
    return;
  }
  ShowUploadInformation(tr("Download failed"), message);
}

// A cancelled transfer is only logged: no document or frame exists before urlOpenSuccess, so there
// is nothing to take back.
void VexoReader::urlOpenCanceled(VX_LPCWSTR url) {
  RF_Log(RF_LOG_READER, "urlOpenCanceled(%s)", SafeURL(Q(url)).constData());
}

// Returns the path of a local copy that may replace the download, or an empty string. Each test
// below ends the search, and both output strings are cleared first, so a caller does not see
// values of an earlier lookup.
QString VexoReader::FindAutoSaveVersion(const QString& url, const QString& md5, int,
                                        QString& modifiedDataPath, QString& fileMD5) {
  modifiedDataPath.clear();
  fileMD5.clear();
  CRF_App* app = CRF_App::Get();
  if (url.isEmpty() || md5.isEmpty() || !app) return QString();
  QString projectId, title, userId, fileId;
  // An address without remembered parameters yields an empty string here, the file id stays empty,
  // and the form opens from the download.
  RF_GetFileParams(app->m_URLFileParams.value(url), projectId, title, userId, fileId);
  if (fileId.isEmpty()) return QString();
  RF_AutoSaveRecord record = RF_FindLastAutoSaveRecord(fileId);
  if (record.isEmpty()) return QString();
  const QString folder = RF_GetAutoSaveFolder(fileId);
  if (folder.isEmpty()) return QString();
  bool sameUser = false;
  QString stored;
  // Another user's work, or work on another version of the server file,
  // is never restored; it is moved aside instead.
  if (!RF_IsSameAutoSaveDirectory(folder + QStringLiteral("/file_params.json"), md5, userId,
                                  sameUser, stored))
    return QString();
  const QString name = record.value(QStringLiteral("file_name")).toString();
  const QString mod = record.value(QStringLiteral("mod_file_name")).toString();
  // Names come from the store; a path in them would leave the folder.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
    return QString();
  const QString copy = folder + QLatin1Char('/') + name;
  // The record and the file are separate things: a record whose file is gone must not lead to a
  // restore.
  if (!QFileInfo(copy).isFile()) return QString();
  if (!mod.isEmpty()) modifiedDataPath = folder + QLatin1Char('/') + mod;
  // Set at the very end, so the recorded fingerprint comes back only together with a usable path.
  fileMD5 = stored;
  return copy;
}

// Finds the file id through the address, as FindAutoSaveVersion does. Without an id there is no
// folder to set aside, and nothing happens.
void VexoReader::BackupLocalAutoSaveVersion(const QString& url) {
  CRF_App* app = CRF_App::Get();
  if (url.isEmpty() || !app) return;
  QString projectId, title, userId, fileId;
  RF_GetFileParams(app->m_URLFileParams.value(url), projectId, title, userId, fileId);
  if (!fileId.isEmpty()) RF_BackupLocalAutoSaveVersion(fileId);
}

// Asks one question for each version set aside, one after the other, and each box blocks until it
// is answered. No answer deletes anything here, so what is left for later can be offered again.
void VexoReader::OfferOlderVersions(const QString& url) {
  CRF_App* app = CRF_App::Get();
  if (url.isEmpty() || !app) return;
  QString projectId, title, userId, fileId;
  RF_GetFileParams(app->m_URLFileParams.value(url), projectId, title, userId, fileId);
  if (fileId.isEmpty()) return;
  for (const QString& id : RF_ListAsideAutoSaveVersions(fileId)) {
    // The lookup takes the current user's id; a version for which it finds no copy is passed over
    // without a question.
    const QString copy = RF_AsideVersionCopy(id, userId);
    if (copy.isEmpty()) continue;
    // The title comes from the record of the kept version. A record without one borrows the title
    // of the form just opened.
    QString shown = RF_FindLastAutoSaveRecord(id).value(QStringLiteral("title")).toString();
    if (shown.isEmpty()) shown = title;
    // Both texts go into one arg call, which replaces %1 and %2 in a single pass. With two chained
    // calls, a title that contains "%2" would swallow the date.
    const int answer = AskOlderVersion(
        tr("Changes to %1 were kept on this computer on %2, for an older version of the form. "
           "The server now has a newer version: it is the one open, without these changes.\n\n"
           "Save the kept changes in a file of their own (to open and compare them), or leave "
           "them for later? They are kept either way, and go to the server's store of kept "
           "copies.")
            .arg(shown,
                 QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    RF_Log(RF_LOG_READER, "kept changes of an older version offered: %s",
           answer == 1 ? "save as" : "later");
    // The window shows one form at a time: the kept changes go into a file
    // of the person's, never over the server's version on the screen.
    if (answer != 1) continue;
    // completeBaseName drops just the last ending: "report.v2.pdf" is suggested as "report.v2
    // (older version).pdf".
    QString target =
        AskSaveFileName(QFileInfo(shown).completeBaseName() + tr(" (older version).pdf"));
    // Leaving the file dialog without a name counts as "later" for this version; the loop goes on
    // to the next one.
    if (target.isEmpty()) continue;
    target = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    const QByteArray data = RF_ReadAutoSaveCopy(copy);
    // Empty data is treated as a failure, so no empty file is left under the chosen name.
    // ReplaceFile lets an existing file stand until the new bytes are written completely.
    if (data.isEmpty() || !ReplaceFile(target, data))
      MessageBoxWarning(tr("Prompt"),
                        tr("The kept changes could not be written to %1; they stay on this "
                           "computer (%2).")
                            .arg(target, QDir::toNativeSeparators(copy)),
                        QMessageBox::Ok, QMessageBox::NoButton);
  }
}

// Gives 1 for Save As alone. Escape and closing the box count as Later and give 0, so kept work is
// not written anywhere without a clear choice.
int VexoReader::AskOlderVersion(const QString& text) {
  QMessageBox box(QMessageBox::Warning, tr("Kept changes of an older version"), text,
                  QMessageBox::NoButton, this);
  QPushButton* saveAs = box.addButton(tr("&Save As..."), QMessageBox::AcceptRole);
  QPushButton* later = box.addButton(tr("&Later"), QMessageBox::RejectRole);
  box.setDefaultButton(saveAs);
  box.setEscapeButton(later);
  box.exec();
  return box.clickedButton() == saveAs ? 1 : 0;
}

// False means that no upload was started and the thread was left as it was: it is busy or missing,
// the parameters lack a user or a token, or there are no records to send.
bool VexoReader::StartASRUpload() {
  if (!m_pUploadThread || m_pUploadThread->isRunning() || m_FileParams.isEmpty()) return false;
  QJsonDocument json = QJsonDocument::fromJson(m_FileParams.toUtf8());
  if (!json.isObject()) return false;
  QJsonObject params = json.object();
  const QString projectId = params.value(QStringLiteral("project_id")).toString();
  const QString userId = params.value(QStringLiteral("user_id")).toString();
  QString token = params.value(QStringLiteral("token")).toString();
  const QUrl fileURL(params.value(QStringLiteral("file_url")).toString());
  if (token.isEmpty())
    token = QUrlQuery(fileURL).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
  if (userId.isEmpty() || token.isEmpty()) return false;
  QList<RF_AutoSaveRecord> list = RF_GetAutoSaveList(fileURL.host(), projectId, false);
  if (list.isEmpty()) return false;
  // The values are handed over while the thread is idle, as the isRunning test above ensures, and
  // before start, so that its run finds them complete.
  m_pUploadThread->SetToken(token);
  m_pUploadThread->SetUserID(userId);
  m_pUploadThread->SetProjectID(projectId);
  m_pUploadThread->SetRecordList(list);
  m_pUploadThread->start(QThread::InheritPriority);
  return true;
}

// Turns a local file into a shown document. Without a layout this is a first opening and StartForm
// takes over at the end; with a layout the form returns to the given scroll position and is run at
// once, without auto-fill.
CRF_Document* VexoReader::ShowURLDocument(const QString& tempPath, const QString& url, bool webURL,
                                          const QString& fileName, const QString& saveURL,
                                          const QString& fileMD5, const QString& modifiedDataPath,
                                          RF_LayoutScroll* layout) {
  if (tempPath.isEmpty() || url.isEmpty()) return nullptr;
  // A form with the same addresses is brought to the front instead of being opened twice. The null
  // result tells urlOpenSuccess that there is no new document to mark or to offer older versions
  // for.
  if (VexoMdiSubWindow* open = findMdiSubWindow(url, saveURL)) {
    m_pMdiArea->setActiveSubWindow(open);
    return nullptr;
  }
  CRF_Document* doc = CRF_Document::ParseFile(this, RF_QString2VXWS(tempPath).c_str(), 1);
  if (!doc) {
    // The download succeeded but brought no PDF (an error page, say): the
    // page hears of it as of a failed download, before the box waits.
    CRF_App* app = CRF_App::Get();
    if (!app || app->m_bEmbedded)
      ExecFireFunc(
          QStringLiteral("warningMessageBox"),
          QStringList() << tr("Download failed: %1").arg(tr("The file is not a PDF document.")));
    MessageBoxWarning(tr("Prompt"), tr("Open url failed!"), QMessageBox::Ok, QMessageBox::NoButton);
    return nullptr;
  }
  doc->m_bTempFile = 1;
  doc->m_wsSourceURL = RF_QString2VXWS(url);
  doc->m_bWebURL = webURL ? 1 : 0;
  doc->m_wsSURL = RF_QString2VXWS(saveURL);
  doc->m_wsFileMD5 = RF_QString2VXWS(fileMD5);
  // The name from the file parameters is settled first, then m_FileNameMapping has the last word
  // on the title.
  QString title = RF_GetFileNameFromFileParams(m_FileParams, fileName);
  if (m_FileNameMapping.contains(title)) title = m_FileNameMapping.value(title);
  doc->m_wsTitle = RF_QString2VXWS(title);
  // The lock is held until the function returns, so the import, the landing and the start of the
  // form all run under it as well.
  QMutexLocker lock(&m_FrameMutex);
  VexoPDFViewer* frame = ShowInNewFrame(doc, title, layout);
  if (layout && frame && frame->GetPDFView())
    if (VexoPDFView* view = qobject_cast<VexoPDFView*>(frame->GetViewWnd()))
      view->Scroll(layout->m_nScrollX, layout->m_nScrollY, 0);
  // The changes are imported before the form runs, so that initialisation and calculation work
  // with the imported values.
  if (!modifiedDataPath.isEmpty())
    doc->ImportModifiedData(RF_QString2VXWS(modifiedDataPath).c_str());
  else
    doc->ImportAutoSaveModifiedData();
  if (!m_DefaultTool.IsEmpty()) {
    IRF_ToolHandler* tool = doc->GetToolHandlerByName(m_DefaultTool.c_str());
    if (tool) doc->SetCurrentToolHandler(tool);
  }
  OnFileLanding(doc);
  // In the first branch the form is ready on return. In the other, StartForm may leave the filling
  // to a worker, and the caller can get a document that is not initialised yet.
  if (layout) {
    RefreshDataForJavascript();
    FirstFormRun(doc);
    doc->SetInitialized(1);
    enableUI(1);
  } else {
    StartForm(doc);
  }
  return doc;
}

CRF_Document* VexoReader::openURLStream(const wchar_t* path, const vx_wstring& sourceURL,
                                        int sourceFlag, const vx_wstring& surl,
                                        const vx_wstring& uploadURL, const vx_wstring& title,
                                        const vx_wstring& extra, const RF_LayoutScroll& scroll,
                                        CRF_Document* replaced) {
  // The signed file is shown again where the old frame was; the old
  // document closes once the current event is over.
  CRF_Document* doc = CRF_Reader::openURLStream(path, sourceURL, sourceFlag, surl, uploadURL, title,
                                                extra, scroll, replaced);
  if (!doc) return nullptr;
  // The caller's position is const, whereas ShowInNewFrame takes a pointer it could write through,
  // hence the local copy.
  RF_LayoutScroll layout = scroll;
  QMutexLocker lock(&m_FrameMutex);
  VexoPDFViewer* frame = ShowInNewFrame(doc, RF_VXWS2QString(title.c_str()), &layout);
  if (frame)
    if (VexoPDFView* view = qobject_cast<VexoPDFView*>(frame->GetViewWnd()))
      view->Scroll(layout.m_nScrollX, layout.m_nScrollY, 0);
  OnFileLanding(doc);
  RefreshDataForJavascript();
  // Called directly and not through StartForm, so that auto-fill does not write into a file that
  // has just been signed.
  FirstFormRun(doc);
  doc->SetInitialized(1);
  enableUI(1);
  // The reloaded document has a fresh script context: the page hears it is
  // ready, as after the open, and puts back what it had put into the old one.
  ExecFireFunc(QStringLiteral("documentReady"), QStringList());
  return doc;
}

// ------------------------------------------------------------ landing and the form

void VexoReader::OnFileLanding(CRF_Document* document) {
  // Landing copies the "may be empty" setting of the data definitions to the fields, once per
  // file. The "landed" entry in the PDF's information dictionary marks it as done; a missing
  // configuration returns before the mark, so a later opening can still do the work.
  CRF_DataSpecConfig* config = GetDataSpecConfig();
  pdf_document* pdf = document ? document->GetPDFDocument() : nullptr;
  pdf_dictionary* info = pdf ? pdf->GetInfo() : nullptr;
  if (!config || !info || info->GetInteger("landed", 0) != 0) return;
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  pdf_interactive_form* fields = form ? form->GetPDFInterForm() : nullptr;
  if (!fields || fields->CountFields() == 0) return;
  CRF_InterForm::lock_scan locks;
  // The locks are collected once, before the loop, and each field is then checked against that
  // list. A locked field keeps its setting.
  form->ScanLocks(locks);
  const int count = fields->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = fields->GetField(static_cast<unsigned>(i));
    if (!field || form->IsLockedIn(locks, field->GetFullName())) continue;
    vx_wstring name = field->GetDataSpecName();
    if (name.IsEmpty()) continue;
    CRF_DataSpec* definition = config->GetDataSpec(name.c_str());
    if (definition) field->SetAllowEmpty(definition->m_bAllowEmpty ? TRUE : FALSE);
  }
  // Set after the loop whether or not a field had a definition, so the same document is not gone
  // through again.
  info->SetAtInteger("landed", 1);
}

// The order counts: calculation follows initialisation and logical control, and verification comes
// last so that it judges the calculated values. Without a form nothing happens.
void VexoReader::FirstFormRun(CRF_Document* document) {
  if (CRF_InterForm* form = RF_GetInterForm(document, 1)) {
    form->OnResetQueryStates();
    form->OnInitialize();
    form->OnLogicalControl(nullptr);
    form->OnCalculate(nullptr);
    form->OnLogicalVerify(nullptr);
  }
}

// Chooses how the opened form becomes ready: at once without filling, filled at once, or filled by
// way of a worker. In the last case the method returns before the values are there.
void VexoReader::StartForm(CRF_Document* document) {
  if (document->IsFileReadOnly() || !m_bAutoFill) {
    FirstFormRun(document);
    document->SetInitialized(1);
    enableUI(1);
    ExecFireFunc(QStringLiteral("documentReady"), QStringList());
    UpdateCameraStatus();
    return;
  }
  // The worker only downloads; with nothing to download the filling runs
  // at once.
  if (m_wsGVURL.IsEmpty()) {
    // A worker left from an earlier form is stopped before this one is filled inline, so that two
    // fills do not overlap.
    StopWorker(WORKER_AUTOFILL);
    BatchAutoFill(document, false);
    return;
  }
  StartWorker(WORKER_AUTOFILL, new VexoAutoFillThread(this, document));
}

// Fills the fields, runs the form and reports it ready. After a failed download the variable
// lookups are skipped, but user name, date and time are still filled in. Without a form the loop
// has no turns, and the document is initialised and the window enabled all the same.
bool VexoReader::BatchAutoFill(CRF_Document* doc, bool globalDataFailed) {
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  pdf_interactive_form* fields = form ? form->GetPDFInterForm() : nullptr;
  CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
  bool changed = false;
  // Auto-fill writes text, never a handwriting value: the locks stay as read.
  CRF_InterForm::lock_scan locks;
  if (form) form->ScanLocks(locks);
  // A count above zero needs both form and fields, so the loop uses them without testing again.
  const int count = fields ? fields->CountFields() : 0;
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = fields->GetField(static_cast<unsigned>(i));
    if (!field) continue;
    if (!RF_FieldCanAutoFill(field)) continue;
    const vx_wstring name = field->GetFullName();
    if (form->IsLockedIn(locks, name)) continue;
    const bool readOnly = field->IsReadOnly() != 0;
    bool have = false;
    vx_wstring value;
    vx_wstring rule;
    if (config) rule = CRF_FCField(config->GetField(name.c_str())).GetAutoFill();
    // The rule "@user" gives the key "user". A lone "@" has length 1 and is ignored, as is a rule
    // without the sign. In a locked form neither this branch nor the one by field name applies, so
    // nothing is filled.
    if (!m_bFormLocked && rule.GetLength() > 1 && rule[0] == L'@') {
      const vx_wstring key = rule.Mid(1);
      if (key == L"user") {
        value = MR_GetUserName();
        have = true;
      } else if (key == L"currentDate") {
        value = RF_QString2VXWS(QString::fromUtf8(RF_GetSystemDateString().c_str()));
        have = true;
      } else if (key == L"currentTime") {
        value = RF_QString2VXWS(QString::fromUtf8(RF_GetSystemTimeString().c_str()));
        have = true;
      } else if (!globalDataFailed) {
        // Any other key is the name of a variable: "@site" looks up "site".
        have = FindVarValue(key, value);
      }
      // An editable field is filled only when it is empty and there is something to put in: one
      // that holds "5" keeps it. A read-only field takes the new value each time, even an empty
      // one.
      if (have && !readOnly && (!RF_FieldIsEmpty(field) || value.IsEmpty())) have = false;
    }
    // A read-only field whose rule gave no value is looked up under its own full name. Editable
    // fields do not get this second chance.
    if (!have && readOnly && !m_bFormLocked && !globalDataFailed) have = FindVarValue(name, value);
    if (!have) continue;
    vx_string valueType;
    int oldHW = 0;
    // The old value and its handwriting flag are read before the write, because the modification
    // record below needs both sides.
    const vx_wstring old = form->GetFieldValue(field, valueType, oldHW);
    const vx_wstring formatted = form->OnFieldFormat(field, value);
    // The comparison uses the formatted text: if the raw value "3.5" formats to "3.50" and the
    // field already shows "3.50", there is no write, no record and no modified mark.
    if (old == formatted) continue;
    const int na = field->IsFieldNA() ? 1 : 0, isVoid = field->IsFieldVoid() ? 1 : 0;
    field->SetFieldValue(formatted, 0, 0);
    form->ResetFieldAppearance(field, nullptr, 1, -1);
    pdf_datetime now;
    now.CurrentSystem();
    doc->AddDocumentModifyRecord(nullptr, now, 1, 1, name, field->GetAlternateName(), old, na,
                                 isVoid, oldHW, formatted, field->IsFieldNA() ? 1 : 0,
                                 field->IsFieldVoid() ? 1 : 0, field->IsFieldValueHW() ? 1 : 0,
                                 vx_wstring());
    changed = true;
  }
  // The form runs after the filling so that its calculations see the new values, and it runs even
  // when no field changed.
  FirstFormRun(doc);
  if (changed) {
    doc->SetModified(1, 0);
    doc->UpdateAllViews(nullptr);
  }
  RF_Log(RF_LOG_GENERAL, "SetInitialized");
  // Set before documentReady is sent, so that the page's script meets an initialised document.
  doc->SetInitialized(1);
  ExecFireFunc(QStringLiteral("documentReady"), QStringList());
  UpdateCameraStatus();
  enableUI(1);
  return true;
}

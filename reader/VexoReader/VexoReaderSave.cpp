// Saving the current document, uploading it to its save URL and the
// outcomes of an upload; writing each revision of a file to its own file.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/document/rf_file_stamp.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_changed_file.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_rescue.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_stream.h"

namespace {

// Saves the active document and, when it has a source URL, passes the written file on to its
// destination. A save commits pending edits first, writes the document, then ends locally, writes
// back to a direct source or goes to UploadURL. An upload reports its outcome through one of three
// urlSave slots. Edit permissions are parked in the window while an upload runs and put back by
// each of those slots, while the focus noted by the commit returns on success. Local files that
// cannot be written lead to dialogs offering another place. ExportAllVersions stands apart and
// splits one file into its revisions.
QString Q(VX_LPCWSTR text) { return text ? QString::fromWCharArray(text) : QString(); }

// The address is reduced by RF_LogSafeUrl and passed through RF_EncryptLog, so the raw URL does
// not go into the log. The byte array returned lives until the end of the log call that uses its
// constData().
QByteArray SafeURL(const QString& url) { return RF_EncryptLog(RF_LogSafeUrl(QUrl(url))).toUtf8(); }

// Climbs the parent links to the outermost document. A document without a parent is its own root,
// and null gives null.
CRF_Document* RootOf(CRF_Document* doc) {
  while (doc && doc->GetParentDocument()) doc = doc->GetParentDocument();
  return doc;
}

}  // namespace

// ------------------------------------------------------------ editor and permissions

void VexoReader::CommitEditor(CRF_Document* doc) {
  // Strokes drawn with a tool become their annotation; the tool stays.
  if (IRF_ToolHandler* tool = doc->GetCurrentToolHandler()) tool->CommitPending();
  // The focused annotation wins over the selected one, and the flag (1 or 0) notes which of the
  // two it was, so that GiveFocusBack can restore the same state. With neither, null and 0 are
  // remembered.
  CRF_Annot* focus = doc->GetFocusAnnot();
  CRF_Annot* selected = focus ? focus : doc->GetSelectedAnnot();
  doc->RememberFocusAnnot(selected, focus ? 1 : 0);
  // Focus is dropped only after it was remembered; the other way round there would be nothing left
  // to remember.
  doc->SetFocusAnnot(nullptr);
}

// Counterpart of CommitEditor: puts back either the focus or the plain selection, depending on the
// remembered flag.
void VexoReader::GiveFocusBack(CRF_Document* doc) {
  CRF_Annot* annot = doc->GetRememberedFocusAnnot();
  int hadFocus = doc->RememberedHadFocus();
  // The memory is emptied before the annotation is restored, so one commit is answered once and a
  // second call does nothing.
  doc->RememberFocusAnnot(nullptr, 0);
  if (!annot) return;
  if (hadFocus)
    doc->SetFocusAnnot(annot);
  else
    doc->SetSelectedAnnot(annot);
}

// There is one set of saved values, so each suspend needs its restore before the next one:
// suspending twice in a row would store the zeros over the real permissions.
void VexoReader::SuspendEditPermissions() {
  m_SavedEditPermissions[0] = m_bFillPermission;
  m_SavedEditPermissions[1] = m_bSignPermission;
  m_SavedEditPermissions[2] = m_bAnnotatePermission;
  m_SavedEditPermissions[3] = m_bMarkPermission;
  m_bFillPermission = m_bSignPermission = m_bAnnotatePermission = m_bMarkPermission = 0;
}

// The indexes must match SuspendEditPermissions: 0 fill, 1 sign, 2 annotate, 3 mark. The saved
// values stay in place, so restoring twice gives the same result.
void VexoReader::RestoreEditPermissions() {
  m_bFillPermission = m_SavedEditPermissions[0];
  m_bSignPermission = m_SavedEditPermissions[1];
  m_bAnnotatePermission = m_SavedEditPermissions[2];
  m_bMarkPermission = m_SavedEditPermissions[3];
}

// ------------------------------------------------------------ saving

int VexoReader::Save() {
  if (!m_pActiveFrame) {
    RF_Log(RF_LOG_READER, "pdfViewer == nullptr");
    return 0;
  }
  // No save while a signature is being cleared. The Save action tests the same flag, so this
  // refusal raises no warning there.
  if (m_bClearingSignature) return 0;
  return Save(m_pActiveFrame) ? 1 : 0;
}

// True means that nothing was left to do, that the file was written, or, for a web document, that
// the upload was started. Whether the upload arrived is known only in the urlSave slots.
bool VexoReader::Save(VexoPDFViewer* frame) {
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (IsReadOnlyMode() || !doc) return false;
  // This must come before the IsModified tests below, because strokes still pending become an
  // annotation of the document here.
  CommitEditor(doc);
  if (doc->m_bTempFile && doc->m_wsSourceURL.IsEmpty() && !doc->GetParentDocument()) {
    // A file that never had a place of its own gets one now.
    if (doc->IsModified() && !doc->Save(nullptr, 1)) return false;
    QString path = AskSaveFileName(QString());
    if (path.isEmpty()) return false;
    path = QDir::toNativeSeparators(path);
    if (!doc->SaveOfficeDocument(path)) return false;
    if (QMdiSubWindow* sub = findMdiSubWindow(doc)) sub->setWindowTitle(QFileInfo(path).fileName());
    return true;
  }
  // An unmodified document counts as saved unless an upload is still due, for instance after
  // urlSaveFailed. Then nothing is written again and just the sending below is repeated.
  if (!doc->IsModified()) {
    if (!doc->m_bUploadNeeded) return true;
    if (doc->IsAttachment()) doc->SaveAttachment();
  } else if (doc->m_wsSourceURL.IsEmpty() && !doc->GetParentDocument() &&
             doc->GetRedirectPath().IsEmpty()) {
    // With no source URL, parent or redirect path this is a local file, and a failure is answered
    // with a question instead of a bare false.
    return SaveLocal(doc);
  } else if (!doc->Save(nullptr, 1)) {
    // No message here; the caller decides. The Save action shows one, a script call just gets the
    // result.
    return false;
  }
  // Without a source URL the write above was the whole job.
  if (doc->m_wsSourceURL.IsEmpty()) return true;
  if (doc->m_bWebURL) return UploadURL(doc->m_wsSURL, false);
  if (doc->SaveRedirect2Direct(vx_wstring())) return true;
  // Keeps the document due for sending. Without the flag, the next Save of a document no longer
  // marked modified would return true at the early test and never try again.
  if (!doc->m_bUploadNeeded) doc->SetUploadNeeded(1);
  WarnSaveFailed();
  return false;
}

void VexoReader::WarnSaveFailed() {
  MessageBoxWarning(tr("Prompt"),
                    tr("The document could not be saved. \nThe file may be read-only, or opened "
                       "by another user."),
                    QMessageBox::Ok, QMessageBox::NoButton);
}

QString VexoReader::SaveFailure(CRF_Document* doc, const QString& tried) {
  return RF_SaveFailureText(doc, tried);
}

// Prefers the text made for the document's last failure and falls back to the general message when
// there is none.
void VexoReader::WarnSaveFailed(CRF_Document* doc, const QString& tried) {
  const QString text = SaveFailure(doc, tried);
  if (text.isEmpty()) {
    WarnSaveFailed();
    return;
  }
  MessageBoxWarning(tr("Prompt"), text, QMessageBox::Ok, QMessageBox::NoButton);
}

bool VexoReader::SaveLocal(CRF_Document* doc) {
  if (doc->Save(nullptr, 1)) return true;
  // A file changed on disk is told apart before the general offer, since here the person may also
  // want the newer file.
  if (doc->GetLastSaveError() == CRF_Document::RF_SAVE_CHANGED_ON_DISK)
    return AnswerChangedFile(doc);
  // The changes have nowhere to go but another place: offered at once,
  // with the reason, before anything else is asked.
  const QString text =
      SaveFailure(doc) + tr("\n\nYour changes are still here. Save them in another place?");
  // Any answer but Yes leaves the changes in the document and reports the save as not done.
  if (MessageBoxWarning(tr("Prompt"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) !=
      QMessageBox::Yes)
    return false;
  return SaveElsewhere(doc);
}

namespace {

// The reader window's answers to the changed-file question.
class window_road : public IRF_ChangedFileRoad {
 public:
  // Both pointers are borrowed. The object lives on the stack of AnswerChangedFile for the length
  // of one question.
  window_road(VexoReader* window, CRF_Document* doc) : m_pWindow(window), m_pDoc(doc) {}
  QString AskSaveFileName(const QString& suggested) override {
    return m_pWindow->AskSaveTarget(suggested);
  }
  // SaveDocumentTo shows its own message when the write fails, so a false here has already been
  // explained.
  bool SaveTo(const QString& path) override { return m_pWindow->SaveDocumentTo(m_pDoc, path); }
  // Typing not yet committed to the document counts as a change too.
  bool HasUnsavedChanges() override {
    return RF_HasUnsavedChanges(m_pDoc) || m_pDoc->HasPendingTyping();
  }
  bool Reload() override {
    // Copied before the close, because the document may be gone by the time OpenFile needs the
    // path.
    const vx_wstring wide = m_pDoc->GetFilePath();
    // The person's choice: the file as it is now, without their changes.
    m_pDoc->SetModified(0, 0);
    m_pDoc->SetUploadNeeded(0);
    m_pDoc->m_bNoPromptOnClose = 1;
    // If the close is refused, the file is not opened a second time. Past this line m_pDoc must
    // not be used.
    if (!m_pWindow->Close(m_pDoc)) return false;
    m_pWindow->OpenFile(wide.c_str(), 0);
    return true;
  }

 private:
  VexoReader* m_pWindow;
  CRF_Document* m_pDoc;
};

}  // namespace

// The dialog's own overwrite question is switched off because SaveElsewhere asks one that says
// what will be replaced. An empty string means the dialog was cancelled.
QString VexoReader::AskSaveTarget(const QString& suggested) {
  return RF_GetSaveFileName(this, tr("Save As"), suggested, tr("PDF files (*.pdf)"), nullptr,
                            QFileDialog::DontConfirmOverwrite);
}

bool VexoReader::AnswerChangedFile(CRF_Document* doc) {
  const QString path = RF_VXWS2QString(doc->GetFilePath().c_str());
  RF_Log(RF_LOG_READER, "the document's file changed on disk; nothing written");
  window_road road(this, doc);
  // Any outcome other than RF_CHANGED_SAVED, a reload included, gives false: the document's
  // changes were not saved.
  return RF_AnswerChangedFile(this, path, &road) == RF_CHANGED_SAVED;
}

// Asks for a place again and again until a write succeeds or the dialog is cancelled; the
// document's own path is proposed each round.
bool VexoReader::SaveElsewhere(CRF_Document* doc) {
  const QString own = RF_VXWS2QString(doc->GetFilePath().c_str());
  for (;;) {
    QString path = AskSaveTarget(own);
    if (path.isEmpty()) return false;
    // Made absolute so that the question below names the full place and tests the same file that
    // is written.
    path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // No is the default button and leads back to the file dialog instead of giving up the save.
    if (QFileInfo::exists(path) &&
        MessageBoxWarning(tr("Prompt"),
                          tr("%1 already exists. Replace what it holds with the form as you "
                             "see it, your changes included?")
                              .arg(path),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      continue;
    // On failure the reason has been shown, and the loop offers the dialog once more.
    if (SaveDocumentTo(doc, path)) return true;
  }
}

bool VexoReader::SaveDocumentTo(CRF_Document* doc, const QString& target) {
  const QString path = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
  // The titles below change after the write has succeeded, so a failed attempt leaves the window
  // showing the old name.
  if (!doc->SaveToNewFile(RF_QString2VXWS(path).c_str(), 1)) {
    WarnSaveFailed(doc, path);
    return false;
  }
  const QString name = QFileInfo(path).fileName();
  if (QMdiSubWindow* sub = findMdiSubWindow(doc)) sub->setWindowTitle(name);
  setWindowTitle(name);
  UpdateUI();
  return true;
}

bool VexoReader::SaveFrameElsewhere(VexoPDFViewer* frame) {
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  return doc && SaveElsewhere(doc);
}

// Gives a document read from a kept copy the path and titles of the person's own file.
void VexoReader::AdoptKeptCopy(CRF_Document* doc, const QString& copy, const QString& own) {
  if (!doc) return;
  doc->SetFilePath(RF_QString2VXWS(own));
  doc->NoteFileBehindKeptCopy(copy);
  const QString name = QFileInfo(own).fileName();
  if (QMdiSubWindow* sub = findMdiSubWindow(doc)) sub->setWindowTitle(name);
  setWindowTitle(name);
  // Marked modified so that the next Save really writes; otherwise it would stop at its unmodified
  // test.
  doc->SetModified(1, 1);
  UpdateUI();
}

// Works on the active frame and a given address. Unlike Save(frame), it returns 0 when there is
// neither a change nor an upload due.
int VexoReader::SaveURL(const vx_wstring& url, int signature, CRF_ModifyRecord* record) {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  if (url.IsEmpty() || !doc) return 0;
  CommitEditor(doc);
  if (doc->IsModified()) {
    if (!doc->Save(record, 1)) return 0;
  } else if (!doc->m_bUploadNeeded) {
    return 0;
  }
  return UploadURL(url, signature != 0) ? 1 : 0;
}

int VexoReader::SaveAs(const wchar_t* path) {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  if (!doc || !path || !*path) return 0;
  CommitEditor(doc);
  if (!doc->SaveAs(path, 1)) return 0;
  // SaveAs ends here without an upload, so the focus returns at once; after an upload
  // urlSaveSuccess does this.
  GiveFocusBack(doc);
  return 1;
}

// Appends the digests to the address. "save" with params "?id=7" and digests a1 and b2 gives
// "save?id=7&new_md5=a1&md5=b2"; with empty params and no server digest it gives
// "save?new_md5=a1".
QString VexoReader::BuildUploadURL(const QString& url, const QString& params, const QString& newMD5,
                                   const QString& serverMD5) {
  QString target = url + params;
  // Tested after the params were added, since the question mark may come from either part.
  target += target.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
  target += QStringLiteral("new_md5=") + newMD5;
  if (!serverMD5.isEmpty()) target += QStringLiteral("&md5=") + serverMD5;
  return target;
}

bool VexoReader::UploadURL(const vx_wstring& url, bool signature) {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  if (url.IsEmpty() || !doc) return false;
  const QString address = RF_VXWS2QString(url.c_str());
  QUrl parsed(address);
  const QString scheme = parsed.scheme().toLower();
  // The document only ever goes to a web server.
  if (!parsed.isValid() || parsed.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    RF_Log(RF_LOG_READER, "Save URL refused: not http(s): %s", SafeURL(address).constData());
    return false;
  }
  // The bytes sent are those of the parser's file, so changes must have been written by a Save
  // before this call.
  pdf_parser* parser = doc->GetParser();
  vxi_stream_reader* file = parser ? parser->GetFileAccess() : nullptr;
  if (!file) return false;
  // Placed after the early returns, which therefore have nothing to restore. From here on each way
  // out must lead to RestoreEditPermissions.
  SuspendEditPermissions();
  RF_Log(RF_LOG_READER, "Save URL: Start...");
  const QString md5 = RF_GetMD5(file);
  // The digest waits here and becomes m_wsFileMD5 in urlSaveSuccess. Until then the old server
  // digest stays valid for a repeated upload.
  doc->m_wsNewMD5 = RF_QString2VXWS(md5);
  const QString target = BuildUploadURL(address, RF_VXWS2QString(m_wsSURLParams.c_str()), md5,
                                        RF_VXWS2QString(doc->m_wsFileMD5.c_str()));
  CRF_Network* network = new CRF_Network(GetProgressBar(), this);
  network->setShowProgress(1, 1);
  network->m_Cookie = RF_VXWS2QString(m_wsCookie.c_str());
  network->m_FileName = RF_VXWS2QString(doc->m_wsTitle.c_str());
  network->m_bSignature = signature;
  network->m_FileURL = RF_VXWS2QString(doc->m_wsSourceURL.c_str());
  // Connected before the transfer starts, so an outcome reported early is not lost.
  connect(network, &CRF_Network::Tabrix_upload_success, this, &VexoReader::urlSaveSuccess);
  connect(network, &CRF_Network::Tabrix_upload_network_failed, this, &VexoReader::urlSaveFailed);
  connect(network, &CRF_Network::Tabrix_upload_network_canceled, this,
          &VexoReader::urlSaveCanceled);
  CRF_App* app = CRF_App::Get();
  // A transfer that does not start gives the permissions back here instead of waiting for an
  // outcome slot.
  if (!network->Tabrix_uploadFile(app ? app->GetSaveUrlNAM() : nullptr, target, file)) {
    RestoreEditPermissions();
    return false;
  }
  return true;
}

// ------------------------------------------------------------ upload outcomes

void VexoReader::urlSaveSuccess(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature) {
  RF_Log(RF_LOG_READER, "urlSaveSuccess(%s, %s)", SafeURL(Q(url)).constData(),
         bSignature ? "true" : "false");
  // Keyed by the file's URL, so the records go even when no document is current any more.
  CRF_Document::ClearAutoSaveRecords(fileURL);
  RestoreEditPermissions();
  CRF_Document* doc = GetCurrentDocument();
  QString data;
  if (doc) {
    GiveFocusBack(doc);
    // The server holds the annotations now, as it holds the fields: the
    // page reads both flags as "not uploaded yet".
    doc->m_bAnnotModified = 0;
    doc->SetUploadNeeded(0);
    // The digest just sent now describes the server's file and goes out as md5 with the next
    // upload.
    doc->m_wsFileMD5 = doc->m_wsNewMD5;
    data = QString::fromUtf8(doc->GetModifiedData().c_str());
  }
  ExecFireFunc(QStringLiteral("urlSaveSuccess"),
               QStringList() << (bSignature ? QStringLiteral("1") : QStringLiteral("0")) << data);
  // A field waiting for focus is served once, after a successful upload; urlSaveFailed drops the
  // request instead.
  if (doc && !doc->GetPendingFocusField().IsEmpty()) {
    vx_wstring name = doc->GetPendingFocusField();
    doc->JumpAndFocusWidget(name, false);
    doc->SetPendingFocusField(vx_wstring());
  }
  if (m_bUploadASRAfterSave) StartASRUpload();
}

void VexoReader::urlSaveFailed(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature, int code,
                               QString message) {
  RF_Log(RF_LOG_READER, "urlSaveFailed(%s, %s, %d, %s)", SafeURL(Q(url)).constData(),
         bSignature ? "true" : "false", code, message.toUtf8().constData());
  RestoreEditPermissions();
  CRF_Document* doc = GetCurrentDocument();
  if (doc) {
    // Keeps the upload due, so the next Save sends the file again even without new changes.
    if (!doc->m_bUploadNeeded) doc->SetUploadNeeded(1);
    doc->SetPendingFocusField(vx_wstring());
  }
  ExecFireFunc(QStringLiteral("urlSaveFailed"),
               QStringList() << (bSignature ? QStringLiteral("1") : QStringLiteral("0"))
                             << QString::number(code) << message);
  CRF_App* app = CRF_App::Get();
  // The page has been told by now; these cases just show no message box to the person.
  if (!doc || m_bSilentUpload || (app && app->m_bClosing) || code == 20003) return;
  const QString failed = tr("File upload failed:") + QStringLiteral("<font color = #ff0000>") +
                         message + QStringLiteral("</font>");
  // For this code the person may give up the local version: Yes discards it and opens the source
  // again, No keeps the document as it is.
  if (code == 2019 && !bSignature) {
    if (!AskUploadQuestion(tr("System Tips"),
                           failed + tr("Do you replace the file with a server-side version?")))
      return;
    CRF_Document::ClearAutoSaveRecords(doc->m_wsSourceURL.c_str());
    CRF_Document* root = RootOf(doc);
    // Changes and upload flag are taken off the root, the document closed next, so no work is left
    // pending on it.
    root->SetModified(0, 0);
    root->SetUploadNeeded(0);
    // Both addresses are copied before Close, since root may not outlive it.
    vx_wstring source = root->m_wsSourceURL, save = root->m_wsSURL;
    Close(root);
    OpenURL(source, save);
    return;
  }
  ShowUploadInformation(tr("System Tips"), failed);
}

// The page hears of a cancel as urlSaveFailed with code -1 and an empty message, and the file
// stays due for upload.
void VexoReader::urlSaveCanceled(VX_LPCWSTR url, VX_LPCWSTR, VX_BOOL bSignature) {
  RF_Log(RF_LOG_READER, "urlSaveCanceled(%s, %s)", SafeURL(Q(url)).constData(),
         bSignature ? "true" : "false");
  // The permissions come back even when the document has gone meanwhile.
  RestoreEditPermissions();
  CRF_Document* doc = GetCurrentDocument();
  if (!doc) return;
  if (!doc->m_bUploadNeeded) doc->SetUploadNeeded(1);
  ExecFireFunc(QStringLiteral("urlSaveFailed"),
               QStringList() << (bSignature ? QStringLiteral("1") : QStringLiteral("0"))
                             << QStringLiteral("-1") << QString());
}

bool VexoReader::AskUploadQuestion(const QString& title, const QString& text) {
  return RF_MessageBox_Question(this, title, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Yes) == QMessageBox::Yes;
}

void VexoReader::ShowUploadInformation(const QString& title, const QString& text) {
  RF_MessageBox_Information(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

// ------------------------------------------------------------ versions

bool VexoReader::ExportAllVersions(CRF_Document* document, const QString& folder) {
  pdf_parser* parser = document ? document->GetParser() : nullptr;
  vxi_stream_reader* file = parser ? parser->GetFileAccess() : nullptr;
  if (!file || folder.isEmpty()) return false;
  vx_array_tmpl<int> lengths;
  parser->GetLengthOfVersions(lengths);
  bool ok = true;
  // Goes through the lengths from the last to the first while n counts up. With three lengths,
  // lengths[2] becomes version_0, lengths[1] version_1 and lengths[0] version_2.
  for (int i = lengths.GetSize() - 1, n = 0; i >= 0; i--, n++) {
    const int length = lengths[i];
    QByteArray data(length > 0 ? length : 0, '\0');
    // Each revision is read from offset 0, as a PDF's incremental updates are appended and an
    // older state is a prefix of the file. A failed read skips this revision, but its number stays
    // used and the others are still written.
    if (length > 0 && !file->ReadAt(0, data.data(), length)) {
      ok = false;
      continue;
    }
    QFile out(folder + QStringLiteral("/version_") + QString::number(n) + QStringLiteral(".pdf"));
    // A line break is added after the revision's bytes. The flush brings out write errors still
    // held back by QFile's buffer.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() ||
        out.write("\r\n", 2) != 2 || !out.flush())
      ok = false;
  }
  return ok;
}

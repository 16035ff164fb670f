// The slots of the window's actions, connected by object name. Frame
// actions do nothing without an active frame; a slot on `toggled` acts only
// when its action becomes checked.
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include "VexoAnnotSettingDialog.h"
#include "VexoDocumentPropertiesDlg.h"
#include "VexoPDFView.h"
#include "VexoReader.h"
#include "VexoSignatureConfigDlg.h"
#include "ZazAboutDialog.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_scramble.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"

// Turns the window's menu and toolbar actions into calls on the active frame, its document or its
// view. A few helpers carry the shared logic: ChooseTool installs a tool handler by name,
// SetShowModeOf and SetFitModeOf change the layout, and the Ask methods wrap the file dialogs.
// Actions that switch a mode pass on their checked state, and the helpers ignore the unchecking
// half of a change. Encrypted backups take their own way in, from decrypted memory to a temporary
// document. The seal action works in both directions, depending on whether a seal is in use.
QString VexoReader::AskOpenFileName() {
  return RF_GetOpenFileName(this, tr("Open"), QString(), QStringLiteral("PDF File(*.pdf)"));
}

// The ENC entry in this filter belongs to the backups that on_actionFile_Open_triggered sends to
// OpenBackupBlob; the other types go to OpenFile.
QString VexoReader::AskOpenFileNameOfMenu() {
  return RF_GetOpenFileName(this, tr("Open"), QString(),
                            tr("PDF File(*.pdf);;Word File(*.doc *.docx);;PowerPoint File(*.ppt "
                               "*.pptx);;Excel File(*.xls *.xlsx);;ENC File(*.enc)"));
}

// Unlike AskSaveTarget, this passes no option that switches off the dialog's overwrite question.
QString VexoReader::AskSaveAsFileName(const QString& proposed) {
  return RF_GetSaveFileName(this, QObject::tr("Save As"), proposed,
                            QStringLiteral("PDF File(*.pdf)"));
}

void VexoReader::OpenMailUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

CRF_DocView* VexoReader::ModeView() const { return ActiveView(); }

// Returns 1 once the document is shown and 0 when the blob could not be decrypted or parsed; both
// failures show the same message.
int VexoReader::OpenBackupBlob(const QString& path) {
  // Authenticated blobs: damage or another install's key gives nothing,
  // and nothing is opened from it.
  QByteArray data = RF_BackupDecrypt(RF_GetFileData(path));
  if (data.isEmpty()) {
    MessageBoxWarning(tr("error"), tr("Unknown error"), QMessageBox::Ok, QMessageBox::NoButton);
    return 0;
  }
  CRF_Document* doc = CRF_Document::ParseOwnedMemory(this, data, RF_OPEN_LOCAL);
  if (!doc) {
    MessageBoxWarning(tr("error"), tr("Unknown error"), QMessageBox::Ok, QMessageBox::NoButton);
    return 0;
  }
  // The temporary mark makes the first Save ask for a file name, since the document has no place
  // of its own to be written to.
  doc->m_bTempFile = 1;
  // Drops just the last suffix: "report.pdf.enc" gets the title "report.pdf".
  const QString title = QFileInfo(path).completeBaseName();
  doc->m_wsTitle = RF_QString2VXWS(title);
  ShowInNewFrame(doc, title, nullptr);
  // Started after the frame exists, as the order of the two calls requires a shown document.
  StartShownDocument(doc);
  return 1;
}

// Switches the layout of the active view. A mode that is already set is left alone, so checking an
// action merely to mirror the view causes no new layout.
void VexoReader::SetShowModeOf(int mode, bool checked) {
  CRF_DocView* view = ModeView();
  if (!checked || !view || view->GetShowMode() == mode) return;
  view->SwitchLayout(mode);
}

// Same guards as SetShowModeOf, applied to the zoom fit.
void VexoReader::SetFitModeOf(int mode, bool checked) {
  CRF_DocView* view = ModeView();
  if (!checked || !view || view->GetFitMode() == mode) return;
  view->SwitchFitMode(mode);
}

void VexoReader::on_actionFile_Open_triggered() {
  QString path = AskOpenFileNameOfMenu();
  if (path.isEmpty()) return;
  path = QDir::toNativeSeparators(path);
  // The suffix is compared in lower case, so "BACKUP.ENC" is recognised as well.
  if (QFileInfo(path).suffix().toLower() == QLatin1String("enc")) {
    OpenBackupBlob(path);
    return;
  }
  OpenFile(RF_QString2VXWS(path).c_str(), 0);
}

// The user's own Save and Save As: a file that could not be written is said
// (the document keeps its changes), where a page's call only gets false.
void VexoReader::on_actionFile_Save_triggered() {
  // Save can open dialogs, and the frame may be closed while they run. The QPointer then reads as
  // null, where a plain pointer would dangle.
  QPointer<VexoPDFViewer> frame = m_pActiveFrame;
  // Besides success, this leaves out the cases in which no write was attempted: no frame,
  // read-only mode or a signature being cleared.
  if (Save() || !frame || IsReadOnlyMode() || m_bClearingSignature) return;
  CRF_Document* doc = frame->GetDocument();
  // The person's own file told its reason and offered another place as it
  // failed; a document of the server's is told here.
  const bool ownFile = doc && doc->m_wsSourceURL.IsEmpty() && !doc->GetParentDocument() &&
                       doc->GetRedirectPath().IsEmpty() && !doc->m_bTempFile;
  // A document no longer marked modified has been written, so a false from Save then concerns the
  // sending and this message would not fit.
  if (doc && doc->IsModified() && !ownFile) WarnSaveFailed(doc);
}

void VexoReader::on_actionFile_SaveAs_triggered() {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  if (!doc) return;
  QString path = AskSaveAsFileName(RF_VXWS2QString(doc->m_wsTitle.c_str()));
  if (path.isEmpty()) return;
  path = QDir::toNativeSeparators(path);
  // "form" becomes "form.pdf" and "form.txt" becomes "form.txt.pdf", while "form.PDF" stays as it
  // is.
  if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
    path += QStringLiteral(".pdf");
  // SaveAs itself is silent, because scripts can call it too; the person is told here, with the
  // path that was tried.
  if (!SaveAs(RF_QString2VXWS(path).c_str())) WarnSaveFailed(doc, path);
}

void VexoReader::on_actionFile_Close_triggered() {
  // Closes the widget around the frame, so the frame does not vanish and leave an empty container
  // behind.
  if (m_pActiveFrame && m_pActiveFrame->parentWidget()) m_pActiveFrame->parentWidget()->close();
}

void VexoReader::on_actionFile_Print_triggered() {
  if (m_pActiveFrame) m_pActiveFrame->PrintDocument();
}

void VexoReader::on_actionFile_Email_triggered() {
  if (!m_pActiveFrame) return;
  // Only a mailto URL reaches the desktop; the path is one encoded query
  // value, so no page or file text can make it another scheme or address.
  QUrl url(QStringLiteral("mailto:someone@example.com"));
  // The path is put between doubled quotation marks, which keeps one with spaces together as a
  // single attachment name.
  const QString attach =
      QStringLiteral("\"\"") + m_pActiveFrame->GetFilePath() + QStringLiteral("\"\"");
  // Encoding comes before the query is set. A path with "a&b.pdf" goes in as "a%26b.pdf", so the
  // ampersand cannot begin a second parameter; strict mode takes the text as already encoded.
  url.setQuery(QStringLiteral("Attach=") + QString::fromLatin1(QUrl::toPercentEncoding(attach)),
               QUrl::StrictMode);
  OpenMailUrl(url);
}

void VexoReader::on_actionFile_Search_triggered() {}

void VexoReader::on_actionFile_Properties_triggered() {
  if (!m_pActiveFrame) return;
  CRF_App* app = CRF_App::Get();
  // The dialog's parent is the widget the app names, or this window when there is no app object.
  // exec() blocks, so the dialog can live on the stack; the other dialogs below follow the same
  // pattern.
  VexoDocumentPropertiesDlg dialog(this, app ? app->GetDialogParentWidget(this) : this);
  dialog.exec();
}

void VexoReader::on_actionPageDisplay_FullScreen_triggered() { ShowFullScreen(1); }

void VexoReader::on_actionPageDisplay_SinglePageContinuous_triggered(bool checked) {
  // Each of the four layout actions passes its own mode constant; the helper deals with a missing
  // view and the unchecked state.
  SetShowModeOf(RF_SHOW_CONTINUOUS, checked);
}

void VexoReader::on_actionPageDisplay_SinglePage_triggered(bool checked) {
  SetShowModeOf(RF_SHOW_SINGLE, checked);
}

void VexoReader::on_actionPageDisplay_TwoUp_triggered(bool checked) {
  SetShowModeOf(RF_SHOW_FACING, checked);
}

void VexoReader::on_actionPageDisplay_TwoUpContinuous_triggered(bool checked) {
  SetShowModeOf(RF_SHOW_FACING_CONTINUOUS, checked);
}

void VexoReader::on_actionPageDisplay_RotateCounterclockwise_triggered() {
  // ActiveView can be null, and this slot then does nothing; the navigation and zoom slots below
  // use the same test.
  if (VexoPDFView* view = ActiveView()) view->RotateInverseClockwise();
}

void VexoReader::on_actionPageDisplay_RotateClockwise_triggered() {
  if (VexoPDFView* view = ActiveView()) view->RotateClockwise();
}

void VexoReader::on_actionPageNavigation_FirstPage_triggered() {
  if (VexoPDFView* view = ActiveView()) view->GotoFirstPage();
}

void VexoReader::on_actionPageNavigation_PreviousPage_triggered() {
  if (VexoPDFView* view = ActiveView()) view->GotoPrevPage();
}

void VexoReader::on_actionPageNavigation_NextPage_triggered() {
  if (VexoPDFView* view = ActiveView()) view->GotoNextPage();
}

void VexoReader::on_actionPageNavigation_LastPage_triggered() {
  if (VexoPDFView* view = ActiveView()) view->GotoLastPage();
}

void VexoReader::on_actionPageNavigation_PreviousView_triggered() {
  if (VexoPDFView* view = ActiveView()) view->GotoPreviousView();
}

void VexoReader::on_actionPageNavigation_NextView_triggered() {
  if (VexoPDFView* view = ActiveView()) view->GotoNextView();
}

void VexoReader::on_actionPageNavigation_GotoPage_triggered() {}

void VexoReader::on_actionSelectZoom_SelectTool_toggled(bool checked) {
  // No action is passed because this is no annotation tool, so the annotation button keeps its
  // last choice.
  ChooseTool("tool_select", checked, nullptr);
}

// Makes the named handler current for the active document. The name must be one the document
// knows, or the tool stays unchanged; annotAction is null for tools outside the annotation button.
void VexoReader::ChooseTool(const char* name, bool checked, QAction* annotAction) {
  if (!checked || !m_pActiveFrame) return;
  CRF_Document* doc = m_pActiveFrame->GetDocument();
  if (!doc) return;
  // The button repeats the last annotation tool chosen, loaded or not.
  if (annotAction && m_pAnnotToolButton) m_pAnnotToolButton->setDefaultAction(annotAction);
  IRF_ToolHandler* tool = doc->GetToolHandlerByName(name);
  // Setting the current handler once more is avoided, so a repeated check does not restart the
  // tool.
  if (!tool || doc->GetCurrentToolHandler() == tool) return;
  doc->SetCurrentToolHandler(tool);
}

// The hand tool has no handler of its own: choosing it means clearing the current one, and nothing
// happens when none is set.
void VexoReader::on_actionSelectZoom_HandTool_toggled(bool checked) {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  if (!checked || !doc || !doc->GetCurrentToolHandler()) return;
  doc->SetCurrentToolHandler(nullptr);
}

void VexoReader::on_actionSelectZoom_ZoomOut_triggered() {
  if (VexoPDFView* view = ActiveView()) view->ZoomOut();
}

void VexoReader::on_actionSelectZoom_ZoomIn_triggered() {
  if (VexoPDFView* view = ActiveView()) view->ZoomIn();
}

void VexoReader::on_actionSelectZoom_ZoomTo_triggered() {}

void VexoReader::on_actionSelectZoom_ActualSize_toggled(bool checked) {
  // The four fit actions differ just in the constant they pass; SetFitModeOf skips a mode already
  // in force.
  SetFitModeOf(RF_ZOOM_ACTUAL, checked);
}

void VexoReader::on_actionSelectZoom_FitWidth_toggled(bool checked) {
  SetFitModeOf(RF_ZOOM_FITWIDTH, checked);
}

void VexoReader::on_actionSelectZoom_FitHeight_toggled(bool checked) {
  SetFitModeOf(RF_ZOOM_FITHEIGHT, checked);
}

void VexoReader::on_actionSelectZoom_FitPage_toggled(bool checked) {
  SetFitModeOf(RF_ZOOM_FITPAGE, checked);
}

void VexoReader::on_actionSelectZoom_LoupeTool_toggled(bool) {}

void VexoReader::on_actionSelectZoom_SnapshotTool_toggled(bool checked) {
  ChooseTool("tool_snapshot", checked, nullptr);
}

void VexoReader::on_actionFind_FindText_triggered() {}

void VexoReader::on_actionView_Rulers_triggered() {}

void VexoReader::on_actionHelp_About_triggered() {
  CRF_App* app = CRF_App::Get();
  ZazAboutDialog dialog(this, app ? app->GetDialogParentWidget(this) : this);
  dialog.exec();
}

void VexoReader::on_actionSignature_Sign_toggled(bool checked) {
  // Signing tools pass null too, so they do not take the place of the annotation tool on the
  // toolbar button.
  ChooseTool("tool_sign", checked, nullptr);
}

void VexoReader::on_actionSignature_Certify_toggled(bool checked) {
  ChooseTool("tool_certify", checked, nullptr);
}

void VexoReader::on_actionAnnotTool_Line_toggled(bool checked) {
  // The action is looked up by object name so that ChooseTool can make it the button's default.
  // The name must equal that of the action, as in the annotation slots that follow.
  ChooseTool("tool_line", checked, GetAction(QStringLiteral("actionAnnotTool_Line")));
}

void VexoReader::on_actionAnnotTool_Arrow_toggled(bool checked) {
  ChooseTool("tool_arrow", checked, GetAction(QStringLiteral("actionAnnotTool_Arrow")));
}

void VexoReader::on_actionAnnotTool_Square_toggled(bool checked) {
  ChooseTool("tool_square", checked, GetAction(QStringLiteral("actionAnnotTool_Square")));
}

void VexoReader::on_actionAnnotTool_Circle_toggled(bool checked) {
  ChooseTool("tool_circle", checked, GetAction(QStringLiteral("actionAnnotTool_Circle")));
}

void VexoReader::on_actionAnnotTool_Textbox_toggled(bool checked) {
  ChooseTool("tool_textbox", checked, GetAction(QStringLiteral("actionAnnotTool_Textbox")));
}

void VexoReader::on_actionAnnotTool_Callout_toggled(bool checked) {
  ChooseTool("tool_callout", checked, GetAction(QStringLiteral("actionAnnotTool_Callout")));
}

void VexoReader::on_actionAnnotTool_Underline_toggled(bool checked) {
  ChooseTool("tool_underline", checked, GetAction(QStringLiteral("actionAnnotTool_Underline")));
}

void VexoReader::on_actionAnnotTool_Strikeout_toggled(bool checked) {
  ChooseTool("tool_strikeout", checked, GetAction(QStringLiteral("actionAnnotTool_Strikeout")));
}

void VexoReader::on_actionAnnotTool_Caret_toggled(bool checked) {
  ChooseTool("tool_caret", checked, GetAction(QStringLiteral("actionAnnotTool_Caret")));
}

void VexoReader::on_actionAnnotTool_Replace_toggled(bool checked) {
  ChooseTool("tool_replace", checked, GetAction(QStringLiteral("actionAnnotTool_Replace")));
}

void VexoReader::on_actionAnnotTool_Highlight_toggled(bool checked) {
  ChooseTool("tool_highlight", checked, GetAction(QStringLiteral("actionAnnotTool_Highlight")));
}

void VexoReader::on_actionAnnotSetting_triggered() {
  CRF_App* app = CRF_App::Get();
  VexoAnnotSettingDialog dialog(this, app ? app->GetDialogParentWidget(this) : this);
  dialog.exec();
}

void VexoReader::on_actionSplitView_triggered() {
  // Flips between split and single view according to the frame's present state. An active view is
  // taken to imply an active frame, which is used without a test of its own.
  if (ActiveView()) m_pActiveFrame->SetViewSplitted(m_pActiveFrame->IsViewSplitted() ? 0 : 1);
}

void VexoReader::on_actionSignatureSetting_triggered() {
  CRF_App* app = CRF_App::Get();
  VexoSignatureConfigDlg dialog(this, app ? app->GetDialogParentWidget(this) : this);
  dialog.exec();
}

void VexoReader::on_actionAnnotTool_Ink_toggled(bool checked) {
  ChooseTool("tool_ink", checked, GetAction(QStringLiteral("actionAnnotTool_Ink")));
}

void VexoReader::on_actionSignature_Review_toggled(bool checked) {
  ChooseTool("tool_review", checked, nullptr);
}

// Unlike the toggled tool slots, this reacts to each trigger and ignores the argument: it compares
// the current handler, so a second trigger switches the tool off again.
void VexoReader::on_actionAnnotTool_Mark_triggered(bool) {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  IRF_ToolHandler* tool = doc ? doc->GetToolHandlerByName("tool_mark") : nullptr;
  if (!tool) return;
  doc->SetCurrentToolHandler(doc->GetCurrentToolHandler() == tool ? nullptr : tool);
}

void VexoReader::on_actionNavigate_Dictionary_toggled(bool) {
  // Goes by the panel's real mode and not by the checked state: 1 turns to 0, and any other mode
  // turns to 1.
  SetDocumentRightPanelMode(GetDocumentRightPanelMode() != 1 ? 1 : 0, true);
}

void VexoReader::on_actionSignature_Seal_triggered() {
  CRF_SealStore* store = GetSealStore();
  // Handled before the store is tested, so a seal in use can be released even when there is no
  // store.
  if (GetSealState()) {
    // Releasing the seal: the page hears it, and no password stays cached.
    ExecFireFunc(QStringLiteral("certPassVerified"),
                 QStringList{RF_VXWS2QString(GetCurrentUserName().c_str()), QString()});
    if (store) store->ClearAllPasswordsCache();
    SetSeal(0);
    return;
  }
  if (!store) return;
  // Refreshed before the count is read, so the choice below works on the present list.
  store->RefreshSeals();
  if (store->GetSealCount() == 0) return;
  CRF_Seal* chosen = nullptr;
  CRF_App* app = CRF_App::Get();
  // In a host window the seal must belong to the current user; otherwise the first seal of the
  // store is taken.
  if (app && app->m_bHostWindow) {
    const vx_wstring user = GetCurrentUserName();
    // The added condition ends the loop at the first match, so the store's order decides when
    // several seals fit.
    for (int i = 0; i < store->GetSealCount() && !chosen; i++) {
      CRF_Seal* seal = store->GetSeal(i);
      // Without a certificate there is no common name to compare with the user.
      if (!seal || !seal->GetCert()) continue;
      // Seals of type RF_SEAL_USER count only when their name is among the visible ones; other
      // types are not held to that list.
      if (seal->GetType() == RF_SEAL_USER && !IsVisibleSeal(seal->GetName())) continue;
      if (CRF_Cert(seal->GetCert()).GetSubjectCommonName() == user) chosen = seal;
    }
  } else {
    chosen = store->GetSeal(0);
  }
  // Reached with null when no seal matches the user, and the action then ends without a message.
  if (!chosen) return;
  QAction* action = GetAction(QStringLiteral("actionSignature_Seal"));
  // The toolbar button of the action serves as anchor; it stays null when the action or the
  // toolbar is missing.
  QWidget* anchor = action && m_pToolBar ? m_pToolBar->widgetForAction(action) : nullptr;
  chosen->AquireCert(this, nullptr, anchor);
}

void VexoReader::on_actionSignature_Panel_triggered() {
  if (!m_pActiveFrame) return;
  // Mode 5 is switched off to 0, and any other mode changes to 5, so the same action opens and
  // closes the panel.
  SetNavigateMode(GetNavigateMode() == 5 ? 0 : 5, true);
}

void VexoReader::on_actionBackToMain_triggered() {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  // Closes just a document that has a parent; a root document stays open.
  if (doc && doc->GetParentDocument()) Close(doc);
}

void VexoReader::on_actionButtonTest_triggered() {}

void VexoReader::on_actionObjectView_toggled(bool checked) {
  ChooseTool("tool_object_view", checked, nullptr);
}

void VexoReader::on_actionExternalBack_triggered() {
  // The window itself changes nothing here: the page is told of the click and decides what
  // follows, as with the custom action below.
  ExecFireFunc(QStringLiteral("externalBackClicked"), QStringList());
}

void VexoReader::on_actionExternalCustom_triggered() {
  ExecFireFunc(QStringLiteral("externalCustomClicked"), QStringList());
}

void VexoReader::on_actionFieldCheck_toggled(bool checked) {
  ChooseTool("tool_field_check", checked, nullptr);
}

// Opening, saving and closing templates in the designer window, and the
// window's modal seams.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "TemplateConfig.h"
#include "VexoPdfDesigner.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "pdf/pdf_open_problem.h"
#include "pdf/pdf_parser.h"

namespace {

// Ends any field editing before the document is written.
void CommitEditing(CRF_Document* doc) {
  if (doc) doc->SetFocusAnnot(nullptr);
}

// Why `file` did not open ("not a PDF file", "damaged PDF file: ..."), as
// the reader window says it: read again for the words, once it failed.
QString OpenProblem(const QString& file) {
  return QString::fromStdString(PDF_OpenProblem(QFile::encodeName(file).constData()));
}

}  // namespace

int TemplateConfig::OpenFile(const wchar_t* path, int type) {
  const QString file = path ? QString::fromWCharArray(path) : QString();
  if (!file.isEmpty() && !QDir().exists(file)) {
    Warn(tr("Prompt"), tr("File not exist!"));
    return 0;
  }
  if (file.isEmpty()) return 0;
  if (QMdiSubWindow* open = findMdiSubWindowByFilePath(file)) {
    m_pMdiArea->setActiveSubWindow(open);
    return 1;
  }
  // Changes kept when the client last ended come back as unsaved changes
  // of the person's own file: the kept copy is read, the file is where it
  // saves.
  const QString kept = OfferKeptCopy(file);
  CRF_Document* doc = nullptr;
  if (!kept.isEmpty()) {
    doc = CRF_Document::ParseFile(this, RF_QString2VXWS(kept).c_str(), RF_OPEN_LOCAL);
    if (doc)
      doc->SetRedirectPath(RF_QString2VXWS(file));
    else
      Warn(tr("Prompt"), tr("The kept changes could not be opened: %1. The file opens as it was "
                            "saved.")
                             .arg(OpenProblem(kept)));
  }
  if (!doc) doc = CRF_Document::ParseFile(this, path, type);
  if (!doc) {
    Warn(tr("Prompt"),
         tr("Open file failed!") + "\n" +
             QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), OpenProblem(file)));
    return 0;
  }
  const QString name = QFileInfo(file).fileName();
  doc->m_wsTitle = RF_QString2VXWS(name);
  QMutexLocker lock(&m_FrameMutex);
  ShowInNewFrame(doc, name);
  if (CRF_InterForm* form = RF_GetInterForm(doc, 1)) form->RemoveRadioReductantApppearances();
  doc->SetInitialized(1);
  if (!doc->GetRedirectPath().IsEmpty()) TakeRestored(doc, kept);
  enableUI(1);
  ExecFireFunc(QStringLiteral("documentReady"), QStringList());
  return 1;
}

int TemplateConfig::Save() {
  CRF_Document* doc = ActiveDocument();
  if (!doc) return 0;
  CommitEditing(doc);
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  if (form) {
    CRF_FormConfig* config = form->GetFormConfig();
    if (config && config->IsModified()) config->SaveToDocument(doc->GetPDFDocument());
    form->FixRadioAppearances();
  }
  if ((doc->m_bTempFile || doc->GetOpenType() != 0) && doc->m_wsSourceURL.IsEmpty() &&
      !doc->GetParentDocument()) {
    if (doc->IsModified() && !doc->Save(nullptr, 1)) return 0;
    QString target =
        AskSaveFileName(QObject::tr("Save"), QString(), QStringLiteral("PDF File(*.pdf)"), false);
    if (target.isEmpty()) return 0;
    target = QDir::toNativeSeparators(target);
    // The working copy stays the document's file unless the move worked.
    if (!doc->SaveOfficeDocument(target)) {
      Warn(tr("Prompt"), tr("Save file failed!"));
      return 0;
    }
    doc->m_bTempFile = 0;
    doc->SetOpenType(0);
    if (QMdiSubWindow* sub = findMdiSubWindow(doc)) {
      sub->setWindowTitle(QFileInfo(target).fileName());
      if (sub == m_pMdiArea->activeSubWindow()) setWindowTitle(sub->windowTitle());
    }
    doc->m_wsTitle = RF_QString2VXWS(QFileInfo(target).fileName());
  }
  if (doc->IsModified()) {
    if (!doc->Save(nullptr, 1)) return AnswerRefusedSave(doc) ? 1 : 0;
    doc->SetUploadNeeded(0);
    // The file holds the changes now; a server template's kept records go
    // once the server has it.
    if (doc->m_wsSourceURL.IsEmpty()) ForgetKept(doc, false);
  } else {
    if (!doc->m_bUploadNeeded) return 1;
    if (doc->IsAttachment()) {
      doc->SaveAttachment();
      doc->SetUploadNeeded(0);
    }
  }
  if (doc->m_wsSourceURL.IsEmpty()) return 1;
  if (doc->m_bWebURL) {
    // True only once the server has taken it.
    if (UploadAndWait(doc, RF_VXWS2QString(doc->m_wsSURL.c_str()), nullptr)) return 1;
    if (!doc->m_bUploadNeeded) doc->SetUploadNeeded(1);
    return 0;
  }
  if (doc->SaveRedirect2Direct(vx_wstring())) return 1;
  if (!doc->m_bUploadNeeded) doc->SetUploadNeeded(1);
  Warn(QObject::tr("Prompt"),
       QObject::tr("The document could not be saved. \nThe file may be read-only, "
                   "or opened by another user."));
  return 0;
}

bool TemplateConfig::AnswerRefusedSave(CRF_Document* doc) {
  const QString path = RF_VXWS2QString(doc->GetFilePath().c_str());
  const QString name = QFileInfo(path).fileName();
  const int error = doc->GetLastSaveError();
  QString why;
  if (error == CRF_Document::RF_SAVE_CHANGED_ON_DISK)
    why =
        tr("%1 was not saved: another program changed it on disk since it was opened, and "
           "nothing was written over it.");
  else if (error == CRF_Document::RF_SAVE_DISK_FULL)
    why = tr("%1 was not saved: the disk holding it is full. The changes are still here.");
  else if (error == CRF_Document::RF_SAVE_SOURCE_CHANGED)
    why =
        tr("%1 was not saved: another program wrote over it in place while it was open. The "
           "changes are still here.");
  else if (error == CRF_Document::RF_SAVE_READ_ONLY)
    why = tr("%1 was not saved: the file is read-only. The changes are still here.");
  else
    why = tr("%1 was not saved: it could not be written. The changes are still here.");
  why = why.arg(name);
  RF_Log(RF_LOG_CONFIG, "save refused (%d): nothing written", error);
  // The page that asked for the save hears why it answers false.
  ExecFireFunc(QStringLiteral("warningMessageBox"), QStringList() << why);
  if (error != CRF_Document::RF_SAVE_CHANGED_ON_DISK || !doc->m_wsSourceURL.IsEmpty()) {
    if (!IsEmbedded()) Warn(tr("Prompt"), why);
    return false;
  }
  // As the reader window asks it.
  const int answer = AskChoice(
      tr("The file changed on disk"),
      tr("%1 was changed on disk since it was opened: another program or another reader wrote "
         "it. Saving now would overwrite that work, so nothing was written.\n\nSave your "
         "changes in another file, or open the file again as it is now (your unsaved changes "
         "are then lost)?")
          .arg(name),
      QStringList() << tr("&Save As...") << tr("&Reload") << tr("Cancel"));
  RF_Log(RF_LOG_CONFIG, "the changed file: %s",
         answer == 0   ? "save as"
         : answer == 1 ? "reload"
                       : "cancel");
  if (answer == 0) return SaveTemplateElsewhere(doc);
  if (answer == 1) {
    // The person's choice: the file as it is now, without the changes.
    // Later, once the save that asked (a close, say) is over with the
    // document.
    QPointer<TemplateConfig> self(this);
    const quint64 serial = doc->GetSerial();
    QTimer::singleShot(0, this, [self, serial, path]() {
      if (!self) return;
      for (int i = 0; i < self->CountDocuments(); ++i) {
        CRF_Document* d = self->GetDocument(i);
        if (!d || d->GetSerial() != serial) continue;
        d->SetModified(0, 0);
        d->SetUploadNeeded(0);
        d->m_bNoPromptOnClose = 1;
        const vx_wstring wide = RF_QString2VXWS(path);
        if (self->Close(d)) self->OpenFile(wide.c_str(), 0);
        return;
      }
    });
  }
  return false;
}

bool TemplateConfig::SaveTemplateElsewhere(CRF_Document* doc) {
  const QString own = RF_VXWS2QString(doc->GetFilePath().c_str());
  QString target = AskSaveFileName(tr("Save As"), QFileInfo(own).absolutePath(),
                                   QStringLiteral("PDF File(*.pdf)"), true);
  if (target.isEmpty()) return false;
  target = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
  if (QFileInfo(target).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
    target += QStringLiteral(".pdf");
  const QString canonical = QFileInfo(target).canonicalFilePath();
  // The changed file itself is not another file.
  if (!canonical.isEmpty() && canonical == QFileInfo(own).canonicalFilePath()) {
    TellPerson(tr("Prompt"),
               tr("%1 is the file another program changed: nothing was written. Choose "
                  "another file.")
                   .arg(QFileInfo(target).fileName()));
    return false;
  }
  if (!doc->SaveToNewFile(RF_QString2VXWS(target).c_str(), 1)) {
    TellPerson(tr("Prompt"), tr("%1 could not be written; the changes are still here.")
                                 .arg(QDir::toNativeSeparators(target)));
    return false;
  }
  const QString name = QFileInfo(target).fileName();
  doc->m_wsTitle = RF_QString2VXWS(name);
  if (QMdiSubWindow* sub = findMdiSubWindow(doc)) {
    sub->setWindowTitle(name);
    if (sub == m_pMdiArea->activeSubWindow()) setWindowTitle(name);
  }
  doc->SetUploadNeeded(0);
  ForgetKept(doc, false);
  RF_Log(RF_LOG_CONFIG, "the template was saved in another file");
  return true;
}

bool TemplateConfig::SaveFrame(VexoPdfDesigner* frame) {
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (!doc) return false;
  // Save works on the active frame.
  if (m_pActiveFrame != frame) {
    if (!SetCurrentDocument(doc) || m_pActiveFrame != frame) return false;
  }
  return Save() != 0;
}

int TemplateConfig::SaveAs(const wchar_t* path) {
  CRF_Document* doc = ActiveDocument();
  if (!doc || !path || !*path) return 0;
  CommitEditing(doc);
  return doc->SaveAs(path, 1) ? 1 : 0;
}

int TemplateConfig::Close(CRF_Document* document) {
  QMdiSubWindow* sub = findMdiSubWindow(document);
  if (!sub) return 0;
  // The frame may refuse (the user cancelled, or an upload failed): only a
  // sub-window that really went counts as closed.
  return sub->close() ? 1 : 0;
}

int TemplateConfig::SetCurrentDocument(CRF_Document* document) {
  if (!document) return 0;
  if (m_pActiveFrame && m_pActiveFrame->GetDocument() == document) return 1;
  QMdiSubWindow* sub = findMdiSubWindow(document);
  if (!sub) return 0;
  m_pMdiArea->setActiveSubWindow(sub);
  return 1;
}

int TemplateConfig::SetDocumentActive(CRF_Document* document) {
  QMdiSubWindow* sub = findMdiSubWindow(document);
  if (!sub) return 0;
  m_pMdiArea->setActiveSubWindow(sub);
  return 1;
}

// ------------------------------------------------------------ modal seams

int TemplateConfig::MessageBoxWarning(const QString& title, const QString& text,
                                      QMessageBox::StandardButtons buttons,
                                      QMessageBox::StandardButton defaultButton) {
  return RF_MessageBox_Warning(this, title, text, buttons, defaultButton);
}

int TemplateConfig::MessageBoxQuestion(const QString& title, const QString& text,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton) {
  return RF_MessageBox_Question(this, title, text, buttons, defaultButton);
}

int TemplateConfig::Warn(const QString& title, const QString& text) {
  return MessageBoxWarning(title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

int TemplateConfig::MessageBoxInformation(const QString& title, const QString& text) {
  return RF_MessageBox_Information(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QString TemplateConfig::AskOpenFileName(const QString& caption, const QString& filter) {
  return RF_GetOpenFileName(this, caption, QString(), filter);
}

QString TemplateConfig::AskSaveFileName(const QString& caption, const QString& folder,
                                        const QString& filter, bool selectFilter) {
  QString selected = filter;
  return RF_GetSaveFileName(this, caption, folder, filter, selectFilter ? &selected : nullptr);
}

int TemplateConfig::RunDialog(QDialog* dialog) { return dialog ? dialog->exec() : 0; }

int TemplateConfig::AskChoice(const QString& title, const QString& text,
                              const QStringList& buttons) {
  CRF_App* app = CRF_App::Get();
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton,
                  app ? app->GetDialogParentWidget(this) : this);
  QList<QAbstractButton*> added;
  for (int i = 0; i < buttons.size(); ++i) {
    const QMessageBox::ButtonRole role = i == 0                    ? QMessageBox::AcceptRole
                                         : i == buttons.size() - 1 ? QMessageBox::RejectRole
                                                                   : QMessageBox::ActionRole;
    added << box.addButton(buttons[i], role);
  }
  if (added.isEmpty()) return -1;
  box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
  box.setEscapeButton(added.last());
  box.exec();
  return added.indexOf(box.clickedButton());
}

void TemplateConfig::TellPerson(const QString& title, const QString& text) {
  if (IsEmbedded()) {
    ExecFireFunc(QStringLiteral("warningMessageBox"), QStringList() << text);
    return;
  }
  Warn(title, text);
}

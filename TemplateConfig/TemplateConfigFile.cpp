// Opening, saving and closing templates in the designer window, and the
// window's modal seams.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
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
#include "framework/reader/rf_changed_file.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_rescue.h"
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

namespace {

// The designer's answers to the changed-file question and to the offer of
// another place.
class designer_road : public IRF_ChangedFileRoad {
 public:
  designer_road(TemplateConfig* window, CRF_Document* doc) : m_pWindow(window), m_pDoc(doc) {}
  QString AskSaveFileName(const QString& suggested) override {
    return m_pWindow->AskSaveTarget(suggested);
  }
  bool SaveTo(const QString& path) override { return m_pWindow->SaveTemplateTo(m_pDoc, path); }
  bool HasUnsavedChanges() override {
    return RF_HasUnsavedChanges(m_pDoc) || m_pDoc->HasPendingTyping();
  }
  bool Reload() override { return m_pWindow->ReloadTemplate(m_pDoc); }

 private:
  TemplateConfig* m_pWindow;
  CRF_Document* m_pDoc;
};

}  // namespace

bool TemplateConfig::AnswerRefusedSave(CRF_Document* doc) {
  const QString path = RF_VXWS2QString(doc->GetFilePath().c_str());
  const int error = doc->GetLastSaveError();
  const QString why = RF_SaveFailureText(doc);
  RF_Log(RF_LOG_CONFIG, "save refused (%d): nothing written", error);
  // The page that asked for the save hears why it answers false.
  ExecFireFunc(QStringLiteral("warningMessageBox"), QStringList() << why);
  // A server template's file is the client's working copy: the server
  // holds the template, another place of the person's is no answer.
  const bool local = doc->m_wsSourceURL.IsEmpty();
  CRF_App* app = CRF_App::Get();
  QWidget* parent = app ? app->GetDialogParentWidget(this) : this;
  designer_road road(this, doc);
  if (local && error == CRF_Document::RF_SAVE_CHANGED_ON_DISK) {
    RF_Log(RF_LOG_CONFIG, "the template's file changed on disk; asked what to do");
    return RF_AnswerChangedFile(parent, path, &road) == RF_CHANGED_SAVED;
  }
  // Inside the page a box would hold the page's call: its event is the
  // answer there.
  if (IsEmbedded()) return false;
  // What another program wrote over in place cannot be copied whole
  // anywhere else either.
  if (!local || error == CRF_Document::RF_SAVE_SOURCE_CHANGED) {
    Warn(tr("Prompt"), why);
    return false;
  }
  // The changes have nowhere to go but another place: offered at once.
  if (MessageBoxWarning(tr("Prompt"),
                        why + tr("\n\nYour changes are still here. Save them in another place?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return false;
  return RF_SaveInAnotherPlace(path, &road, parent);
}

QString TemplateConfig::AskSaveTarget(const QString& suggested) {
  QString target =
      RF_GetSaveFileName(this, tr("Save As"), suggested, QStringLiteral("PDF File(*.pdf)"), nullptr,
                         QFileDialog::DontConfirmOverwrite);
  if (target.isEmpty()) return target;
  target = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
  // Named before any question about what is there.
  if (QFileInfo(target).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
    target += QStringLiteral(".pdf");
  return target;
}

bool TemplateConfig::SaveTemplateTo(CRF_Document* doc, const QString& path) {
  const QString target = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  if (!doc->SaveToNewFile(RF_QString2VXWS(target).c_str(), 1)) {
    TellPerson(tr("Prompt"), RF_SaveFailureText(doc, target));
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

bool TemplateConfig::ReloadTemplate(CRF_Document* doc) {
  const vx_wstring wide = doc->GetFilePath();
  // The person's choice: the file as it is now, without the changes. Once
  // the save that asked (a close, say) is over with the document.
  QPointer<TemplateConfig> self(this);
  const quint64 serial = doc->GetSerial();
  QTimer::singleShot(0, this, [self, serial, wide]() {
    if (!self) return;
    for (int i = 0; i < self->CountDocuments(); ++i) {
      CRF_Document* d = self->GetDocument(i);
      if (!d || d->GetSerial() != serial) continue;
      d->SetModified(0, 0);
      d->SetUploadNeeded(0);
      d->m_bNoPromptOnClose = 1;
      if (self->Close(d)) self->OpenFile(wide.c_str(), 0);
      return;
    }
  });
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

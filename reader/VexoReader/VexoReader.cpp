#include "VexoReader.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>

#include "RF_HandwrittingDlg.h"
#include "VexoAutoFill.h"
#include "VexoMdiArea.h"
#include "VexoPDFView.h"
#include "VexoReaderEvents.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_thread_join.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_rescue.h"
#include "framework/storage/rf_autosave_upload_thread.h"
#include "pdf/pdf_open_problem.h"
#include "pdf/pdf_parser.h"

// The window's pictures live in this static library.
static void VexoInitResources() { Q_INIT_RESOURCE(vexo_reader); }

// ------------------------------------------------------------ sub-window

VexoPDFViewer* VexoMdiSubWindow::GetFrame() const { return qobject_cast<VexoPDFViewer*>(widget()); }

void VexoMdiSubWindow::closeEvent(QCloseEvent* event) {
  VexoPDFViewer* frame = GetFrame();
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  VexoReader* window = frame ? dynamic_cast<VexoReader*>(frame->GetRFReader()) : nullptr;
  if (!frame || !doc || !window) {
    QMdiSubWindow::closeEvent(event);
    return;
  }
  // Inside a handler's nested loop (a timer, a page call): the document is
  // closed once the handler is done with it.
  if (window->IsHandlerBusy()) {
    RF_Log(RF_LOG_READER, "Close: a handler of a document is busy; it closes after");
    event->ignore();
    QPointer<VexoMdiSubWindow> self(this);
    window->RunWhenIdle([self]() {
      if (self) self->close();
    });
    return;
  }
  // Only this document's worker: another document's job goes on.
  window->StopWorker(VexoReader::WORKER_AUTOFILL, doc);
  // Documents opened from this one go first, wherever they stand.
  for (;;) {
    CRF_Document* child = nullptr;
    for (int i = 0; i < window->CountDocuments() && !child; i++)
      if (window->GetDocument(i)->GetParentDocument() == doc) child = window->GetDocument(i);
    if (!child) break;
    if (!window->Close(child)) {
      // A child that stays keeps its parent.
      event->ignore();
      return;
    }
  }
  if (!frame->ClosePDFViewer()) {
    event->ignore();
    return;
  }
  CRF_Document::CloseDocument(window, doc);
  if (window->m_pActiveFrame == frame) window->m_pActiveFrame = nullptr;
  QMdiSubWindow::closeEvent(event);
}

// ------------------------------------------------------------ window

QString VexoReader::ProductTitle() { return tr("Tabrix VexoReader"); }

VexoReader::VexoReader(QWidget* parent, int sdi)
    : QMainWindow(parent),
      m_bSDI(sdi),
      m_pMdiArea(nullptr),
      m_pAreaSplitter(nullptr),
      m_pActiveFrame(nullptr),
      m_pWorkers{nullptr, nullptr, nullptr},
      m_nNavigateMode(0),
      m_nEnableUI(0) {
  VexoInitResources();
  RF_InstallHandwrittingDialog();
  m_pUploadThread = new RF_AutoSaveRecordUploadThread();
  setFocusPolicy(Qt::ClickFocus);
  setAcceptDrops(true);
  SetupUi();
  AdaptSceenForUI();
  InitRFReader();
  InitToolBar();
  setWindowTitle(ProductTitle());
  InitMdiFrame();
  InitActionGroups();
  CreateRecentFileActionsAndMenus();
  // Added to no widget, so it reaches nothing: Escape stays with the
  // fields and full screen, and Exit (Ctrl+Q) closes the window.
  m_pEscAction = new QAction(tr("Esc"), this);
  m_pEscAction->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(m_pEscAction, &QAction::triggered, this, &VexoReader::on_shortcut_esc_pressed);
  connect(m_pUploadThread, &RF_AutoSaveRecordUploadThread::syncUploadProgress, this,
          &VexoReader::syncUploadProgress);
  connect(m_pUploadThread, &RF_AutoSaveRecordUploadThread::syncUploadFinished, this,
          &VexoReader::syncUploadFinished);
  connect(m_pUploadThread, &RF_AutoSaveRecordUploadThread::clearAutoSaveRecordsByFiledID, this,
          &VexoReader::clearAutoSaveRecordsByFiledID);
  connect(m_pUploadThread, &RF_AutoSaveRecordUploadThread::updateAutoSaveRecordStatus, this,
          &VexoReader::updateAutoSaveRecordStatus);
}

VexoReader::~VexoReader() {
  StopAllWorkers();
  // Its own destructor interrupts an upload under way and waits for it.
  delete m_pUploadThread;
  m_pUploadThread = nullptr;
  if (m_pActiveFrame && m_pActiveFrame->GetDocument())
    m_pActiveFrame->GetDocument()->SetFocusAnnot(nullptr);
  m_pActiveFrame = nullptr;
  // The frames let go of their documents as they go; the documents are
  // closed after them, as the reader must not outlive them.
  delete m_pMdiArea;
  m_pMdiArea = nullptr;
  while (CountDocuments() > 0) CRF_Document::CloseDocument(this, GetDocument(CountDocuments() - 1));
  if (CRF_App::Get()) CRF_App::Get()->RemoveReader(this);
}

void VexoReader::InitRFReader() {
  SetMainWidget(this);
  if (CRF_App::Get()) CRF_App::Get()->SetCurrentReader(this);
  m_SignatureReasons = QStringList()
                       << tr("Author") << tr("Approve") << tr("Review") << tr("Agree");
  // Each image is handed over only when it loads.
  const QString base = QStringLiteral(":/VexoReader/Resources/");
  const QString lang = CRF_App::Get() ? CRF_App::Get()->GetLang() : QString();
  struct {
    QString file;
    void (CRF_Reader::*set)(QImage&);
  } images[] = {{base + "form/field_na.png", &CRF_Reader::SetNAMark},
                {base + "form/field_void.png", &CRF_Reader::SetVoidMark},
                {base + "form/field_frozen.png", &CRF_Reader::SetFrozenMark},
                {base + "form/field_locked.png", &CRF_Reader::SetExternalLockedMark},
                {base + "na_watermark.png", &CRF_Reader::SetFileNAImage},
                {base + "void_watermark_" + lang + ".png", &CRF_Reader::SetFileVoidImage},
                {base + "form/mask_image.png", &CRF_Reader::SetMaskImage}};
  for (auto& image : images) {
    QImage picture;
    if (QFile::exists(image.file) && picture.load(image.file)) (this->*image.set)(picture);
  }
}

void VexoReader::InitMdiFrame() {
  m_pMdiArea = new QMdiArea(this);
  RF_AddMdiBackground(m_pMdiArea);
  RF_SetMdiViewMode(m_pMdiArea, m_bSDI != 0);
  m_pMdiArea->setWindowIcon(QIcon());
  m_pAreaSplitter = new QSplitter(this);
  m_pAreaSplitter->setStyleSheet(
      QStringLiteral("QSplitter::handle{border-image: url(:/VexoReader/Resources/Splitter.png);}"
                     "QSplitter::handle:horizontal {width: 15px;}"));
  m_pAreaSplitter->addWidget(m_pMdiArea);
  setCentralWidget(m_pAreaSplitter);
  connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &VexoReader::subWindowActivated);
  m_pActiveFrame = nullptr;
}

// ------------------------------------------------------------ finding frames

template <typename Match>
VexoMdiSubWindow* VexoReader::FindSubWindow(Match match) const {
  if (!m_pMdiArea) return nullptr;
  for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
    VexoMdiSubWindow* vsub = qobject_cast<VexoMdiSubWindow*>(sub);
    VexoPDFViewer* frame = vsub ? vsub->GetFrame() : nullptr;
    if (frame && match(frame)) return vsub;
  }
  return nullptr;
}

VexoMdiSubWindow* VexoReader::findMdiSubWindow(CRF_Document* document) const {
  if (!document) return nullptr;
  return FindSubWindow([document](VexoPDFViewer* f) { return f->GetDocument() == document; });
}

VexoMdiSubWindow* VexoReader::findMdiSubWindowByFilePath(const QString& path) const {
  return FindSubWindow([&path](VexoPDFViewer* f) { return f->GetFilePath() == path; });
}

VexoMdiSubWindow* VexoReader::findMdiSubWindowByTitle(const QString& title) const {
  return FindSubWindow([&title](VexoPDFViewer* f) {
    return f->GetDocument() && RF_VXWS2QString(f->GetDocument()->m_wsTitle.c_str()) == title;
  });
}

VexoMdiSubWindow* VexoReader::findMdiSubWindow(const QString& url, const QString& saveURL) const {
  return FindSubWindow([&](VexoPDFViewer* f) {
    CRF_Document* d = f->GetDocument();
    return d && RF_VXWS2QString(d->m_wsSourceURL.c_str()) == url &&
           RF_VXWS2QString(d->m_wsSURL.c_str()) == saveURL;
  });
}

VexoMdiSubWindow* VexoReader::findMdiSubWindow(CRF_Document*, pdf_dictionary* fileDict) const {
  if (!fileDict) return nullptr;
  return FindSubWindow([fileDict](VexoPDFViewer* f) {
    return f->GetDocument() && f->GetDocument()->GetFSDict() == fileDict;
  });
}

VexoMdiSubWindow* VexoReader::findMdiSubWindowByVersion(CRF_Document* parent) const {
  if (!parent) return nullptr;
  return FindSubWindow([parent](VexoPDFViewer* f) {
    CRF_Document* d = f->GetDocument();
    return d && d->IsSignedVersion() && d->GetParentDocument() == parent;
  });
}

// ------------------------------------------------------------ active frame, titles

bool VexoReader::SetDocumentActive(CRF_Document* document) {
  VexoMdiSubWindow* sub = findMdiSubWindow(document);
  if (!sub) return false;
  m_pMdiArea->setActiveSubWindow(sub);
  return true;
}

int VexoReader::SetCurrentDocument(CRF_Document* document) {
  return SetDocumentActive(document) ? 1 : 0;
}

void VexoReader::subWindowActivated(QMdiSubWindow* window) {
  if (window) {
    VexoMdiSubWindow* vsub = qobject_cast<VexoMdiSubWindow*>(window);
    VexoPDFViewer* frame = vsub ? vsub->GetFrame() : nullptr;
    if (frame) {
      setWindowTitle(window->windowTitle());
      const int index = GetDocumentIndex(frame->GetDocument());
      if (!m_pActiveFrame) {
        m_pActiveFrame = frame;
        enableUI(1);
        SetCurrentDocumentIndex(index);
      } else if (m_pActiveFrame != frame) {
        m_pActiveFrame = frame;
        enableUI(1);
        SetCurrentDocumentIndex(index);
        frame->OnActivateView();
      }
      return;
    }
    m_pActiveFrame = nullptr;
    enableUI(1);
    setWindowTitle(ProductTitle());
    return;
  }
  for (QMdiSubWindow* sub : m_pMdiArea->subWindowList()) {
    // A sub-window on its way out does not count.
    if (sub->isVisible() || !sub->testAttribute(Qt::WA_DeleteOnClose)) return;
  }
  m_pActiveFrame = nullptr;
  enableUI(1);
  setWindowTitle(ProductTitle());
}

void VexoReader::OnUpdateTitle(CRF_Document* document, int modified) {
  VexoMdiSubWindow* sub = findMdiSubWindow(document);
  if (!sub) return;
  QString title = sub->windowTitle();
  const bool starred = title.endsWith(QLatin1Char('*'));
  if (modified) {
    if (starred) return;
    title += QLatin1Char('*');
  } else {
    if (!starred) return;
    title.chop(1);
  }
  sub->setWindowTitle(title);
  setWindowTitle(title);
}

void VexoReader::ShowFullScreen(int on) {
  const int flag = on ? 1 : 0;
  if (flag == m_bFullScreen) return;
  m_bFullScreen = flag;
  if (m_pActiveFrame) m_pActiveFrame->ShowFullScreen(flag);
}

// ------------------------------------------------------------ panels

void VexoReader::SetNavigateBarVisible(int visible) {
  if (m_pActiveFrame) m_pActiveFrame->ShowNavigateBar(visible != 0);
  m_bNavigateBarShown = visible;
  ExecFireFunc(QStringLiteral("viewerLayoutChanged"), QStringList());
}

void VexoReader::SetNavigateMode(int mode, bool apply) {
  if (apply && m_pActiveFrame) m_pActiveFrame->SetNavigateMode((RF_NavigateMode)mode);
  m_nNavigateMode = mode;
  ExecFireFunc(QStringLiteral("viewerLayoutChanged"), QStringList());
}

void VexoReader::SetDocumentRightPanelMode(int mode, bool apply) {
  if (apply && m_pActiveFrame) m_pActiveFrame->SetRightPanelMode(mode);
  m_nRightPanelMode = mode;
  ExecFireFunc(QStringLiteral("viewerLayoutChanged"), QStringList());
}

int VexoReader::IsTipBarVisible() const {
  return m_pActiveFrame ? m_pActiveFrame->IsTipBarVisible() : 0;
}

void VexoReader::SetTipBarVisible(int visible) {
  // A true argument shows the bar: hiding it whatever was asked would make
  // the page's switch one-way.
  if (m_pActiveFrame) m_pActiveFrame->ShowTipBar(visible != 0);
}

bool VexoReader::IsClientMode() const {
  CRF_App* app = CRF_App::Get();
  return app && app->m_bClientMode;
}

int VexoReader::MessageBoxWarning(const QString& title, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton) {
  return RF_MessageBox_Warning(this, title, text, buttons, defaultButton);
}

QString VexoReader::AskSaveFileName(const QString& suggested) {
  return RF_GetSaveFileName(this, tr("Save As"), suggested, tr("PDF files (*.pdf)"));
}

bool VexoReader::SaveFrame(VexoPDFViewer* frame) {
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (!doc) return false;
  if (doc->m_bTempFile && doc->GetRedirectPath().IsEmpty()) {
    // A new document has no place of its own yet.
    const QString path = AskSaveFileName(RF_VXWS2QString(doc->m_wsTitle.c_str()));
    if (path.isEmpty()) return false;
    if (!doc->SaveAs(RF_QString2VXWS(path).c_str(), 1)) return false;
    doc->m_bTempFile = 0;
    return true;
  }
  // A document standing in for another file (the signed copy of a local
  // file, a download) goes back to it: saving only the stand-in would
  // leave the user's file without the changes.
  if (!doc->m_wsSourceURL.IsEmpty() && doc->GetRedirectPath().IsEmpty()) return Save(frame);
  // The person's own file: a failure says why and offers another place.
  if (doc->GetRedirectPath().IsEmpty() && !doc->GetParentDocument()) return SaveLocal(doc);
  if (!doc->Save(nullptr, 1)) return false;
  return doc->GetRedirectPath().IsEmpty() || doc->SaveRedirect2Direct(vx_wstring());
}

// ------------------------------------------------------------ opening and closing

bool VexoReader::MakeRoomFor(CRF_Document* incoming) {
  CRF_App* app = CRF_App::Get();
  if (!app || !m_pActiveFrame || !m_pActiveFrame->GetDocument()) return true;
  CRF_Document* root = m_pActiveFrame->GetDocument();
  while (root->GetParentDocument()) root = root->GetParentDocument();
  // On its own the window stacks its frames with no way between them: a
  // changed document is not hidden behind another without the closing
  // question (save, discard, or cancel and keep it).
  if (!app->m_bEmbedded && !RF_HasUnsavedChanges(root)) return true;
  if (Close(root)) return true;
  CRF_Document::CloseDocument(this, incoming);
  return false;
}

VexoPDFViewer* VexoReader::ShowInNewFrame(CRF_Document* document, const QString& title,
                                          RF_LayoutScroll* layout) {
  QMutexLocker lock(&m_Mutex);
  VexoMdiSubWindow* sub = new VexoMdiSubWindow;
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(title);
  m_pMdiArea->addSubWindow(sub);
  m_pMdiArea->setActiveSubWindow(sub);
  VexoPDFViewer* frame = new VexoPDFViewer(nullptr);
  sub->setWidget(frame);
  sub->setWindowFlags(Qt::FramelessWindowHint);
  sub->showMaximized();
  // The views start at their laid-out size.
  if (frame->layout()) frame->layout()->activate();
  frame->InitPDFViewer(this, document, layout);
  m_pActiveFrame = frame;
  enableUI(1);
  SetCurrentDocumentIndex(GetDocumentIndex(document));
  frame->OnActivateView();
  frame->show();
  return frame;
}

int VexoReader::OpenFile(const wchar_t* path, int temporary) {
  return OpenFile(path, temporary, nullptr);
}

CRF_Document* VexoReader::ParseDocumentFile(const wchar_t* path) {
  return CRF_Document::ParseFile(this, path, RF_OPEN_LOCAL);
}

namespace {

// Why `file` did not open ("not a PDF file", "damaged PDF file: ..."): it
// is read again for the words alone, only once it has failed.
QString OpenProblem(const QString& file) {
  return QString::fromStdString(PDF_OpenProblem(QFile::encodeName(file).constData()));
}

}  // namespace

int VexoReader::OpenFile(const wchar_t* path, int temporary, RF_LayoutScroll* layout) {
  const QString file = RF_VXWS2QString(path);
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    // A file that went away leaves the recent files too.
    if (!file.isEmpty()) RemoveDisableRecentFile(file);
    MessageBoxWarning(tr("Prompt"), tr("File not exist!"), QMessageBox::Ok, QMessageBox::NoButton);
    return 0;
  }
  if (VexoMdiSubWindow* open = findMdiSubWindowByFilePath(file)) {
    m_pMdiArea->setActiveSubWindow(open);
    return 1;
  }
  // The new file is parsed first: one that does not open leaves the
  // document in front of the user where it is.
  CRF_Document* doc = ParseDocumentFile(path);
  if (!doc) {
    // The user is told which file and why, as the command line tells it.
    MessageBoxWarning(
        tr("Prompt"),
        tr("Open file failed!") + "\n" +
            QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), OpenProblem(file)),
        QMessageBox::Ok, QMessageBox::NoButton);
    return 0;
  }
  if (!MakeRoomFor(doc)) return 0;
  doc->m_bTempFile = temporary ? 1 : 0;
  const QString title = QFileInfo(file).fileName();
  doc->m_wsTitle = RF_QString2VXWS(title);
  ShowInNewFrame(doc, title, layout);
  // Working copies are no file the user chose.
  if (!temporary) SetRecentFile(QFileInfo(file).absoluteFilePath());
  StartShownDocument(doc);
  return 1;
}

void VexoReader::StartShownDocument(CRF_Document* doc) {
  if (!m_DefaultTool.IsEmpty()) {
    IRF_ToolHandler* tool = doc->GetToolHandlerByName(m_DefaultTool.c_str());
    if (tool) doc->SetCurrentToolHandler(tool);
  }
  OnFileLanding(doc);
  RefreshDataForJavascript();
  StartForm(doc);
}

CRF_Document* VexoReader::OpenAttachment(CRF_Document* parent, const vx_wstring& name,
                                         const wchar_t* path, pdf_dictionary* fileDict,
                                         CRF_Document* replaced) {
  // Without a frame the document could never be closed, and its parent's
  // frame, which closes its children first, could not close either.
  CRF_Document* doc = CRF_Reader::OpenAttachment(parent, name, path, fileDict, replaced);
  if (!doc) return nullptr;
  const QString parentName = QFileInfo(RF_VXWS2QString(parent->GetFilePath().c_str())).fileName();
  const QString title = tr("%1 - From %2").arg(RF_VXWS2QString(name.c_str()), parentName);
  doc->m_wsTitle = RF_QString2VXWS(title);
  ShowInNewFrame(doc, title, nullptr);
  // An attachment is shown as it is: no landing, no form run.
  doc->SetInitialized(1);
  enableUI(1);
  return doc;
}

int VexoReader::Close(CRF_Document* document) {
  VexoMdiSubWindow* sub = findMdiSubWindow(document);
  if (!sub) return 0;
  return sub->close() ? 1 : 0;
}

bool VexoReader::IsHandlerBusy() const {
  for (int i = 0; i < CountDocuments(); i++)
    if (GetDocument(i)->CountBusyHandlers() > 0) return true;
  return false;
}

void VexoReader::RunWhenIdle(std::function<void()> call) {
  m_WhenIdle << std::move(call);
  // The handlers' loops give no word when they end: the queue looks again
  // from the event loop until none is busy.
  if (!m_pIdleTimer) {
    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setInterval(50);
    connect(m_pIdleTimer, &QTimer::timeout, this, &VexoReader::RunHeldBack);
  }
  if (!m_pIdleTimer->isActive()) m_pIdleTimer->start();
}

// A held call that runs a loop of its own (a question) is never entered
// again from it: a timer's timeout is not delivered inside its own.
void VexoReader::RunHeldBack() {
  QPointer<VexoReader> self(this);
  while (self && !IsHandlerBusy() && !m_WhenIdle.isEmpty()) m_WhenIdle.takeFirst()();
  if (self && m_WhenIdle.isEmpty() && m_pIdleTimer) m_pIdleTimer->stop();
}

// The frame goes with the document: a frame left behind would keep a
// pointer to a document that is gone.
void VexoReader::CloseReplacedDocument(CRF_Document* document) {
  VexoMdiSubWindow* sub = findMdiSubWindow(document);
  if (!sub) {
    CRF_Document::CloseDocument(this, document);
    return;
  }
  sub->close();
  // A maximized sub-window gives back, as it closes, the window title it
  // found when it was shown: the new frame's title (a signed file not yet
  // saved carries its "*") is put back once that is done.
  QTimer::singleShot(0, this, [this]() {
    if (QMdiSubWindow* active = m_pMdiArea->activeSubWindow())
      setWindowTitle(active->windowTitle());
    UpdateUI();
  });
}

// ------------------------------------------------------------ workers

void VexoReader::StartWorker(int kind, VexoWorkerThread* worker) {
  Q_ASSERT(kind >= 0 && kind < 3);
  VexoStopWorker(m_pWorkers[kind]);
  m_pWorkers[kind] = worker;
  if (worker) worker->start();
}

bool VexoReader::StopWorker(int kind, CRF_Document* document) {
  VexoWorkerThread*& slot = m_pWorkers[kind];
  if (!slot) return true;
  if (document && slot->GetDocument() != document) return true;
  return VexoStopWorker(slot);
}

void VexoReader::StopAllWorkers() {
  StopWorker(WORKER_SEALS);
  StopWorker(WORKER_DICTS);
  StopWorker(WORKER_AUTOFILL);
}

// ------------------------------------------------------------ events

void VexoReader::HandleMessageBoxEvent(CRF_MessageBoxEvent* event) {
  AppAlert(event->m_Message, event->m_Title, event->m_nButtons, event->m_nIcon);
}

void VexoReader::HandleShowProgressEvent(CRF_ShowProgressEvent* event) {
  QProgressBar* bar = GetProgressBar();
  if (!bar) return;
  bar->setFormat(event->m_Text);
  bar->setMinimum(event->m_nMinimum);
  bar->setMaximum(event->m_nMaximum);
  bar->setValue(event->m_nValue);
  bar->show();
}

void VexoReader::HandleHideProgressEvent() {
  QProgressBar* bar = GetProgressBar();
  if (!bar) return;
  bar->hide();
  bar->reset();
}

bool VexoReader::event(QEvent* event) {
  CRF_App* app = CRF_App::Get();
  const int type = event->type();
  // Ours may come from a worker (VexoWorkerThread::PostToWindow).
  if (type >= QEvent::User) CRF_ThreadJoin::Received();
  if (app && app->m_bEventLog && type != QEvent::MouseMove && type != QEvent::Paint)
    RF_Log(RF_LOG_READER, "VexoReader event: %s",
           qt_event_type_string(event->type()).toUtf8().constData());
  switch (type) {
    case CRF_EVENT_MESSAGE_BOX:
      HandleMessageBoxEvent(static_cast<CRF_MessageBoxEvent*>(event));
      return true;
    case CRF_EVENT_COMMAND:
      RunCommand(static_cast<CRF_CommandEvent*>(event)->m_Command);
      return true;
    case CRF_EVENT_UPDATE_UI:
      enableUI(1);
      return true;
    case CRF_EVENT_SHOW_PROGRESS:
      HandleShowProgressEvent(static_cast<CRF_ShowProgressEvent*>(event));
      return true;
    case CRF_EVENT_HIDE_PROGRESS:
      HandleHideProgressEvent();
      return true;
    case VexoAutoFillDoneEvent::kType: {
      // The worker's download has ended; the fields fill here, on the GUI
      // thread, if the document is still open.
      auto* done = static_cast<VexoAutoFillDoneEvent*>(event);
      if (CRF_Document* doc = CRF_Document::FromSerial(done->m_nSerial))
        BatchAutoFill(doc, done->m_bGlobalDataFailed);
      return true;
    }
    default:
      return QMainWindow::event(event);
  }
}

void VexoReader::focusInEvent(QFocusEvent* event) {
  QMainWindow::focusInEvent(event);
  if (m_pActiveFrame) m_pActiveFrame->setFocus(Qt::OtherFocusReason);
}

void VexoReader::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  RelocateProgressBar();
}

void VexoReader::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData() && event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
    event->acceptProposedAction();
}

void VexoReader::dropEvent(QDropEvent*) {}

void VexoReader::closeEvent(QCloseEvent* event) {
  StopAllWorkers();
  QList<QMdiSubWindow*> subs = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
  for (int i = subs.size() - 1; i >= 0; i--) {
    if (!subs[i]->close()) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

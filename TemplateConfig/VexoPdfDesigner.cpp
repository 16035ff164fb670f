/*
 * Runs the form designer's frame: a field list on the left, the page, preview or source text in
 * the centre, and property and data definition panels on the right. InitFrame ties a document to
 * the frame and loads the view and the panels from it; CloseFrame saves where needed and unties
 * them again. Selection, form configuration import and dictionary import change the document or
 * its form configuration and then refresh the panels that show it. The frame also holds an
 * optional preview document, which it closes itself, and it sends keys that no shortcut consumed
 * on to the main view.
 */
#include "VexoPdfDesigner.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedLayout>
#include <memory>
#include <vector>

#include "VexoPDFView.h"
#include "datadef_widget.h"
#include "field_property_widget.h"
#include "fields_widget.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_stream.h"

namespace {

const char kRightSplitterStyle[] =
    "QSplitter::handle{border-image: url(:/TemplateConfig/Resources/SplitterV.png);}"
    "QSplitter::handle:vertical {height: 5px;}";
const char kMainSplitterStyle[] =
    "QSplitter::handle{border-image: url(:/VexoReader/Resources/Splitter.png);}"
    "QSplitter::handle:horizontal {width: 5px;}";

}  // namespace

// ------------------------------------------------------------ host defaults

int IVexoDesignerHost::MessageBoxWarning(const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) {
  // A cast across to the reader class, since the host interface does not derive from it. For a
  // host that is not a reader the result is null, and the box gets no reader.
  return RF_MessageBox_Warning(dynamic_cast<CRF_Reader*>(this), title, text, buttons,
                               defaultButton);
}

int IVexoDesignerHost::MessageBoxQuestion(const QString& title, const QString& text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton) {
  return RF_MessageBox_Question(dynamic_cast<CRF_Reader*>(this), title, text, buttons,
                                defaultButton);
}

// ------------------------------------------------------------ source view

VexoSourceTextEdit::VexoSourceTextEdit(VexoPdfDesigner* designer, QWidget* parent)
    : QTextEdit(parent), m_pDesigner(designer) {}

void VexoSourceTextEdit::keyPressEvent(QKeyEvent* event) {
  IVexoDesignerHost* host = m_pDesigner ? m_pDesigner->Host() : nullptr;
  // Keys go to the focused widget first, so the full screen keys are handled here too while the
  // source text has the focus. The event still goes on to QTextEdit afterwards, for scrolling and
  // copying.
  if (host) {
    if (event->key() == Qt::Key_Escape && host->IsFullScreen())
      host->ShowFullScreen(0);
    else if (event->key() == Qt::Key_F11)
      host->ShowFullScreen(host->IsFullScreen() ? 0 : 1);
  }
  QTextEdit::keyPressEvent(event);
}

// ------------------------------------------------------------ construction

VexoPdfDesigner::VexoPdfDesigner(CRF_Reader* reader, QWidget* parent)
    : QWidget(parent), CRF_PdfFrame(nullptr), m_pReader(reader) {
  m_pVScrollBar = new QScrollBar(Qt::Vertical, this);
  m_pHScrollBar = new QScrollBar(Qt::Horizontal, this);
  m_pPDFView = new VexoPDFView(this);
  m_pPreviewView = new VexoPDFView(this);
  // Both views listen to the same pair of scroll bars. actionTriggered comes from user actions and
  // not from setValue, so positions set by code do not come back as scroll requests.
  for (VexoPDFView* view : {m_pPDFView, m_pPreviewView}) {
    connect(m_pHScrollBar, &QScrollBar::actionTriggered, view, &VexoPDFView::OnViewer_HScroll);
    connect(m_pVScrollBar, &QScrollBar::actionTriggered, view, &VexoPDFView::OnViewer_VScroll);
  }

  m_pViewArea = new QWidget(this);
  QGridLayout* area = new QGridLayout(m_pViewArea);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  // The scroll bars sit in the grid beside this stack, not in it, so they keep their place when
  // the preview replaces the page view.
  m_pViewStack = new QStackedLayout;
  m_pViewStack->setContentsMargins(0, 0, 0, 0);
  m_pViewStack->setSpacing(0);
  m_pViewStack->addWidget(m_pPDFView);
  m_pViewStack->addWidget(m_pPreviewView);
  area->addLayout(m_pViewStack, 0, 0);
  area->addWidget(m_pVScrollBar, 0, 1);
  area->addWidget(m_pHScrollBar, 1, 0);

  m_pSourceEdit = new VexoSourceTextEdit(this, this);
  m_pSourceEdit->setReadOnly(true);
  m_pSourceEdit->setObjectName(QStringLiteral("viewSourceEdit"));
  m_pSourceEdit->setStyleSheet(
      QStringLiteral("QTextEdit#viewSourceEdit {background:#fbfbfb;border:0px}"));

  QWidget* centre = new QWidget(this);
  m_pCenterStack = new QStackedLayout(centre);
  m_pCenterStack->setContentsMargins(0, 0, 0, 0);
  m_pCenterStack->setSpacing(0);
  m_pCenterStack->addWidget(m_pViewArea);
  m_pCenterStack->addWidget(m_pSourceEdit);

  m_pFieldsWidget = new VexoFieldsWidget(reader, this);
  connect(m_pFieldsWidget, &VexoFieldsWidget::widgetClicked, this,
          &VexoPdfDesigner::fieldTreeWidget_widgetClicked);
  m_pPropertyWidget = new VexoFieldPropertyWidget(this);
  m_pDataDefWidget = new VexoDataDefWidget(reader, this);

  m_pRightSplitter = new QSplitter(Qt::Vertical, this);
  m_pRightSplitter->addWidget(m_pPropertyWidget);
  m_pRightSplitter->addWidget(m_pDataDefWidget);
  m_pRightSplitter->setStretchFactor(0, 5);
  m_pRightSplitter->setStretchFactor(1, 5);
  m_pRightSplitter->setStyleSheet(QLatin1String(kRightSplitterStyle));
  // With this fixed width and the stretch factors 0, 12 and 0 below, extra window width goes to
  // the centre.
  m_pRightSplitter->setFixedWidth(RFSA_AdaptWidth(360));

  m_pMainSplitter = new QSplitter(Qt::Horizontal, this);
  m_pMainSplitter->addWidget(m_pFieldsWidget);
  m_pMainSplitter->addWidget(centre);
  m_pMainSplitter->addWidget(m_pRightSplitter);
  m_pMainSplitter->setStretchFactor(0, 0);
  m_pMainSplitter->setStretchFactor(1, 12);
  m_pMainSplitter->setStretchFactor(2, 0);
  m_pMainSplitter->setStyleSheet(QLatin1String(kMainSplitterStyle));

  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_pMainSplitter);
}

VexoPdfDesigner::~VexoPdfDesigner() {
  // A frame dropped without CloseFrame still lets go of its documents; the
  // template is checked by serial since the window may have closed it.
  if (!m_bClosed) DetachViews();
  // The tests must stay in this order: m_pFrame may be read only once the serial has shown that
  // the document still exists. The last test leaves alone a document that another frame has taken
  // over.
  if (m_pDocument && CRF_Document::FromSerial(m_nDocumentSerial) == m_pDocument &&
      m_pDocument->m_pFrame == this)
    m_pDocument->m_pFrame = nullptr;
}

IVexoDesignerHost* VexoPdfDesigner::Host() const {
  // A null reader also fails this cast, so callers get the local host and never a null pointer.
  if (IVexoDesignerHost* host = dynamic_cast<IVexoDesignerHost*>(m_pReader)) return host;
  return &m_LocalHost;
}

void VexoPdfDesigner::InitFrame(CRF_Document* document, RF_LayoutScroll* scroll) {
  m_pDocument = document;
  if (!document) return;
  // The serial is kept beside the pointer because the pointer alone cannot tell the destructor
  // whether the document is still alive.
  m_nDocumentSerial = document->GetSerial();
  m_bClosed = false;
  document->m_pFrame = this;
  document->SetCurrentDocView(m_pPDFView);
  m_pPDFView->InitPDFView(this, document, scroll);
  m_pFieldsWidget->LoadFieldsFromDocument(document);
  m_pPropertyWidget->LoadDictsFromDocument(document);
  m_pDataDefWidget->LoadDefinitionsFromDocument(document);
}

// ------------------------------------------------------------ frame operations

IRF_DocumentHost* VexoPdfDesigner::GetReader() const { return m_pReader; }

CRF_DocView* VexoPdfDesigner::GetPDFView() const { return m_pPDFView; }

QWidget* VexoPdfDesigner::GetViewWnd() const { return m_pPDFView; }

QString VexoPdfDesigner::GetFilePath() const {
  return m_pDocument ? RF_VXWS2QString(m_pDocument->GetFilePath().c_str()) : QString();
}

void VexoPdfDesigner::UpdateToolBarUi() {
  if (m_pReader) m_pReader->OnUpdateToolbarsUI();
}

int VexoPdfDesigner::GetScrollBarPos(int vertical) {
  // The slider position is read, not the value: while actionTriggered is being handled, Qt has
  // moved the slider but has not yet updated the value.
  return vertical ? m_pVScrollBar->sliderPosition() : m_pHScrollBar->sliderPosition();
}

void VexoPdfDesigner::SetScrollBarPos(int vertical, int value) {
  QScrollBar* bar = vertical ? m_pVScrollBar : m_pHScrollBar;
  // Signals are blocked so that a position set from code is not announced to listeners as a
  // change.
  const QSignalBlocker block(bar);
  bar->setValue(value);
}

void VexoPdfDesigner::SetScrollBarSizes() {
  CRF_PDFViewer* viewer = m_pPDFView->GetViewer();
  if (!viewer) return;
  const int w = m_pPDFView->width(), h = m_pPDFView->height();
  const int canvasW = viewer->GetCanvasWidth(), canvasH = viewer->GetCanvasHeight();
  const QSignalBlocker hb(m_pHScrollBar), vb(m_pVScrollBar);
  // The range is the part of the canvas that does not fit. A canvas 1000 wide in a view 800 wide
  // gives 0 to 200 with a page step of 800; at equal widths the bar is hidden. The height below
  // works the same way.
  if (w < canvasW) {
    m_pHScrollBar->setRange(0, canvasW - w);
    m_pHScrollBar->setPageStep(w);
    m_pHScrollBar->setSliderPosition(viewer->GetScrollPosX());
    m_pHScrollBar->show();
  } else {
    m_pHScrollBar->hide();
  }
  if (h < canvasH) {
    m_pVScrollBar->setRange(0, canvasH - h);
    m_pVScrollBar->setPageStep(h);
    m_pVScrollBar->setSliderPosition(viewer->GetScrollPosY());
    m_pVScrollBar->show();
  } else {
    m_pVScrollBar->hide();
  }
}

void VexoPdfDesigner::UpdateUI() {
  if (!m_pDocument) return;
  IVexoDesignerHost* host = Host();
  host->enableUI(1);
  // Page indexes start at 0 and the display at 1, so index 0 shows as "1".
  host->ShowPageNumbers(QString::number(GetCurrentPageIndex() + 1),
                        QString::number(m_pDocument->GetPageCount()));
}

void VexoPdfDesigner::ShowFullScreen(int on) {
  if (on) {
    // Changing the window flags hides the widget in Qt, so each branch must show it again after
    // the change.
    setWindowFlags(Qt::Window);
    showFullScreen();
  } else {
    setWindowFlags(Qt::SubWindow);
    showMaximized();
  }
  m_pPDFView->setFocus(Qt::OtherFocusReason);
}

void VexoPdfDesigner::OnActivateView() {
  m_pPDFView->setFocus(Qt::MouseFocusReason);
  m_pPDFView->SetScrolls();
  if (m_pReader) m_pReader->OnUpdateToolbarsUI();
}

// ------------------------------------------------------------ selection

pdf_form_control* VexoPdfDesigner::GetSelectedControl() const {
  return m_pFieldsWidget->GetSelectedControl();
}

void VexoPdfDesigner::SetSelectedControl(pdf_form_control* control) {
  if (control) {
    CRF_InterForm* form = m_pDocument ? RF_GetInterForm(m_pDocument, 0) : nullptr;
    // A control without a widget in this document's form is ignored and the old selection stays.
    // Null skips this check and clears the selection in both panels.
    if (!form || !form->GetWidget(control)) return;
  }
  m_pFieldsWidget->SetSelectedControl(control);
  m_pPropertyWidget->SetSelectedControl(control);
}

void VexoPdfDesigner::UpdateControl(pdf_form_control* control) {
  m_pFieldsWidget->UpdateControl(control);
}

void VexoPdfDesigner::UpdateControls(vx_array_tmpl<pdf_form_control*>& oldControls,
                                     vx_array_tmpl<pdf_form_control*>& newControls) {
  // Read before the field list is updated, because the update replaces controls and the old
  // selection is needed for the search below.
  pdf_form_control* selected = m_pFieldsWidget->GetSelectedControl();
  int found = -1;
  for (int i = 0; selected && i < oldControls.GetSize(); ++i) {
    if (oldControls[i] == selected) {
      found = i;
      break;
    }
  }
  m_pFieldsWidget->UpdateControls(oldControls, newControls);
  // The two arrays are matched by index: if the selected control was oldControls[2], the property
  // panel moves to newControls[2]. With no entry there, or a null one, the panel is left as it is.
  if (found >= 0 && found < newControls.GetSize() && newControls[found])
    m_pPropertyWidget->SetSelectedControl(newControls[found]);
}

void VexoPdfDesigner::ChangePickFieldsStatus() { m_pPropertyWidget->ChangePickFieldsStatus(); }

// ------------------------------------------------------------ closing

int VexoPdfDesigner::Warn(const QString& text, QMessageBox::StandardButtons buttons,
                          QMessageBox::StandardButton defaultButton) {
  return Host()->MessageBoxWarning(tr("Prompt"), text, buttons, defaultButton);
}

bool VexoPdfDesigner::SaveBeforeClose() {
  // Returns true when the frame may close, either because nothing needs saving, the save or upload
  // worked, or the user chose No. False keeps the frame open. The document is used without a null
  // check, so the caller must have made one, as CloseFrame does.
  CRF_Document* doc = m_pDocument;
  const bool fromURL = !doc->m_wsSourceURL.IsEmpty();
  const bool changed = doc->IsModified() || doc->m_bUploadNeeded;
  // The client's close already had the person's answer for it.
  if (Host()->CloseWithoutAsking(doc)) return true;
  // A temporary file counts as unsaved even without changes, as it has no lasting place yet.
  // Documents with a parent, from a URL or with the prompt switched off are exempt.
  const bool newTemporary =
      doc->m_bTempFile && !doc->m_bNoPromptOnClose && !doc->GetParentDocument() && !fromURL;
  if (!changed && !newTemporary) return true;
  IVexoDesignerHost* host = Host();
  if (fromURL) {
    // A template opened by URL belongs on the server: its changes are
    // uploaded, never dropped unasked.
    if (host->IsEmbedded()) {
      if (host->UploadFrame(this)) return true;
      doc->SetUploadNeeded(1);
      RF_Log(RF_LOG_CONFIG, "close refused: the template could not be uploaded");
      return false;
    }
    const int answer =
        Warn(tr("Do you want to save before closing?"),
             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // No closes without uploading. Cancel, or closing the box, is neither No nor Yes and so keeps
    // the frame open on the next line.
    if (answer == QMessageBox::No) return true;
    if (answer != QMessageBox::Yes) return false;
    if (host->UploadFrame(this)) return true;
    doc->SetUploadNeeded(1);
    Warn(tr("Save file failed!"), QMessageBox::Ok, QMessageBox::NoButton);
    return false;
  }
  // This picks just the wording of the question. A temporary file that has a parent gets the
  // ordinary text, yet still goes through SaveFrame below, where m_bTempFile alone decides.
  const bool temporary = doc->m_bTempFile && !doc->GetParentDocument();
  const QString text =
      temporary ? tr("Save file as a new file") : tr("Do you want to save before closing?");
  const int answer =
      Warn(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::No) return true;
  if (answer != QMessageBox::Yes) return false;
  // A temporary download has no place of its own yet: the window's Save
  // asks for one.
  const bool saved = doc->m_bTempFile ? host->SaveFrame(this) : doc->Save(nullptr, 1);
  if (!saved) Warn(tr("Save file failed!"), QMessageBox::Ok, QMessageBox::NoButton);
  return saved;
}

void VexoPdfDesigner::DetachViews() {
  // The views are closed before the preview document, so that no view is left showing a closed
  // document. The main document is not closed here; the frame just lets go of it.
  m_pPDFView->ClosePDFView();
  m_pPreviewView->ClosePDFView();
  if (m_pPreviewDocument) {
    CRF_Document::CloseDocument(m_pReader, m_pPreviewDocument);
    m_pPreviewDocument = nullptr;
  }
}

int VexoPdfDesigner::CloseFrame() {
  CRF_Document* doc = m_pDocument;
  // Returns 0 when there is no document, when the frame is already closed or when the close was
  // refused, and 1 once it is closed.
  if (!doc || m_bClosed) return 0;
  CRF_InterForm* form = RF_GetInterForm(doc, 0);
  CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
  // The configuration goes into the PDF before the save question, so that a save made there
  // includes it.
  if (config && config->IsModified()) config->SaveToDocument(doc->GetPDFDocument());
  if (!SaveBeforeClose()) return 0;
  // Nothing is torn down until the close is certain, so a refused close leaves the focus, the
  // views and the preview as they were.
  if (doc->GetFocusAnnot()) doc->SetFocusAnnot(nullptr);
  DetachViews();
  if (doc->m_pFrame == this) doc->m_pFrame = nullptr;
  // Set before close(), so that a second CloseFrame or the destructor does not detach the views
  // again.
  m_bClosed = true;
  close();
  return 1;
}

// ------------------------------------------------------------ form configuration

namespace {

CRF_FormConfig* ConfigOf(CRF_Document* doc) {
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  return form ? form->GetFormConfig() : nullptr;
}

}  // namespace

int VexoPdfDesigner::ImportFormConfig(const QString& path) {
  CRF_InterForm* form = m_pDocument ? RF_GetInterForm(m_pDocument, 1) : nullptr;
  CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
  if (!config) return 0;
  // The file is loaded into a configuration of its own first, so an unreadable file returns 0 with
  // the document's configuration untouched.
  std::unique_ptr<CRF_FormConfig> loaded(CRF_FormConfig::LoadFile(RF_QString2VXWS(path).c_str()));
  if (!loaded) return 0;
  if (!config->Import(loaded.get(), form)) return 0;
  loaded.reset();
  if (config->IsModified()) m_pDocument->SetModified(1, 1);
  m_pFieldsWidget->ReloadFieldsFromDocument(m_pDocument);
  // Clears both panels after the reload, so that the property panel does not go on showing a
  // control as it was before the import.
  SetSelectedControl(nullptr);
  return 1;
}

int VexoPdfDesigner::ExportFormConfig(const QString& path) {
  CRF_FormConfig* config = ConfigOf(m_pDocument);
  if (!config) return 0;
  return config->SaveFile(RF_QString2VXWS(path).c_str()) ? 1 : 0;
}

QString VexoPdfDesigner::FormConfigText() const {
  CRF_FormConfig* config = ConfigOf(m_pDocument);
  if (!config) return QString();
  std::unique_ptr<vxi_stream_writer> out(vxi_stream_writer::CreateMemoryStreamWriter());
  if (!out || !config->SaveStream(out.get())) return QString();
  // The size is passed along, so the buffer needs no terminating zero. A failure gives an empty
  // string, which the source view shows as an empty page.
  return QString::fromUtf8(reinterpret_cast<const char*>(out->GetBuffer()), out->GetSize());
}

int VexoPdfDesigner::AddFormDict(const QString& path) {
  // Reads an indented word list where the column of a row's first filled cell is its level. In a
  // tab-separated file the rows "Colour", "[tab]Red" and "[tab][tab]Dark" give the dictionary
  // Colour with Red below it and Dark below Red. The result is 1 once the text has been read, even
  // if no row added anything.
  CRF_FormConfig* config = ConfigOf(m_pDocument);
  if (!config) return 0;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  QByteArray bytes = file.readAll();
  // Text from the first zero byte on is ignored, and the rest is read in the system's local 8-bit
  // encoding. A file with nothing before that byte returns 0.
  const int nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  const QString text = QString::fromLocal8Bit(bytes);
  if (text.isEmpty()) return 0;

  const bool csv = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
  const QChar separator = csv ? QLatin1Char(',') : QLatin1Char('\t');
  // Lines end in CR LF or in a bare LF; the CR goes with the line end.
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);

  std::vector<vxi_xml2_node*> nodes;  // the last node per level
  int current = 0;
  bool skip = false;
  // In a CSV file the first line is passed over as a heading; a tab-separated file starts with
  // data at once.
  for (int i = csv ? 1 : 0; i < lines.size(); ++i) {
    const QStringList columns = lines[i].split(separator);
    int level = -1;
    QString word;
    for (int c = 0; c < columns.size(); ++c) {
      word = columns[c].trimmed();
      if (!word.isEmpty()) {
        // The first filled cell supplies both the word and its level; later cells in the row are
        // not read.
        level = c;
        break;
      }
    }
    // A blank row is skipped and does not change the parent of the rows after it.
    if (level < 0) continue;
    if (level == 0) {
      const vx_wstring name = RF_QString2VXWS(word);
      if (config->GetDict(name.c_str())) {
        const int answer = Host()->MessageBoxQuestion(
            tr("Prompt"),
            tr("Dictionary name \"%1\" exists. Do you want replace the dictionary?").arg(word),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        // Set before the answer is tested, so that after a No the words below this name are passed
        // over as well, up to the next dictionary. After a Yes, the result of AddDict sets it
        // again.
        skip = true;
        if (answer != QMessageBox::Yes) continue;
        config->RemoveDict(name.c_str());
      }
      vxi_xml2_node* dict = config->AddDict(name.c_str());
      nodes.assign(1, dict);
      current = 0;
      // Words after a dictionary that could not be added have no parent.
      skip = dict == nullptr;
      continue;
    }
    // A row may go at most one level deeper than the last accepted row: after level 1, level 2 is
    // taken and level 3 is dropped. The size test covers words that come before any dictionary,
    // when the list is still empty. A dropped row leaves `current` as it was.
    if (skip || level > current + 1 || (int)nodes.size() < level || !nodes[level - 1]) continue;
    vxi_xml2_node* node = CRF_FCDict(nodes[level - 1]).AddSubDict_UTF8(word.toUtf8().constData());
    // Cuts off the branch that has ended. With [Colour, Red, Dark] a new level 1 word Blue shrinks
    // the list to [Colour] and then makes it [Colour, Blue], so the next level 2 word goes under
    // Blue.
    nodes.resize(level);
    nodes.push_back(node);
    current = level;
  }
  if (config->IsModified()) m_pDocument->SetModified(1, 1);
  m_pPropertyWidget->ReloadDictsFromDocument(m_pDocument);
  return 1;
}

// ------------------------------------------------------------ centre and panels

void VexoPdfDesigner::ShowSourceCode(int show) {
  if (!m_pDocument) return;
  if (!show) {
    m_pCenterStack->setCurrentWidget(m_pViewArea);
    return;
  }
  // The text is made afresh at each showing and is a snapshot: later changes to the configuration
  // do not appear until this is called again.
  m_pSourceEdit->setPlainText(FormConfigText());
  m_pCenterStack->setCurrentWidget(m_pSourceEdit);
}

int VexoPdfDesigner::IsSourceCodeShown() const {
  return m_pCenterStack->currentWidget() == m_pSourceEdit;
}

void VexoPdfDesigner::SetRightPanelMode(RF_RPanelMode mode) {
  m_RightPanelMode = mode;
  // Each panel is hidden just in the mode that belongs to the other one, so any further mode shows
  // both.
  m_pPropertyWidget->setVisible(mode != RF_RPANEL_DATADEF);
  m_pDataDefWidget->setVisible(mode != RF_RPANEL_PROPERTY);
}

void VexoPdfDesigner::ReloadFieldsWidget() {
  if (m_pDocument) m_pFieldsWidget->ReloadFieldsFromDocument(m_pDocument);
}

void VexoPdfDesigner::ReloadDataDefWidget() {
  if (!m_pDocument) return;
  m_pDataDefWidget->ReloadDefinitionsFromDocument(m_pDocument);
  // The property panel loads its dictionaries from the same document, so it is reloaded together
  // with the definitions.
  m_pPropertyWidget->ReloadDictsFromDocument(m_pDocument);
}

// ------------------------------------------------------------ preview

void VexoPdfDesigner::RefreshPreviewByDocument(CRF_Document* preview) {
  // The frame takes over `preview` and closes it at the next refresh or when the views are
  // detached. The document held now is closed first, so the caller must pass a different one; null
  // just drops the preview.
  if (m_pPreviewDocument) {
    m_pPreviewView->ClosePDFView();
    CRF_Document::CloseDocument(m_pReader, m_pPreviewDocument);
  }
  m_pPreviewDocument = preview;
  if (!preview) return;
  preview->m_pFrame = this;
  preview->SetCurrentDocView(m_pPreviewView);
  m_pPreviewView->InitPDFView(this, preview, m_pPDFView);
}

void VexoPdfDesigner::EnablePreviewMode(bool on) {
  // Switches just which view is visible. The preview document is neither loaded nor closed here,
  // so it is still there when the preview is shown again.
  if (!on) {
    m_pViewStack->setCurrentWidget(m_pPDFView);
    return;
  }
  m_pViewStack->setCurrentWidget(m_pPreviewView);
  const QPixmap hand(QStringLiteral(":/VexoReader/Resources/cursor/cursor-openhand.png"));
  // Builds without the picture get the system's open hand.
  m_pPreviewView->setCursor(hand.isNull() ? QCursor(Qt::OpenHandCursor) : QCursor(hand));
}

int VexoPdfDesigner::IsPreviewShown() const {
  return m_pViewStack->currentWidget() == m_pPreviewView;
}

void VexoPdfDesigner::fieldTreeWidget_widgetClicked(pdf_form_control* pControl) {
  CRF_Document* preview = m_pPreviewDocument;
  if (!preview) return;
  CRF_Widget* widget =
      pControl ? RF_FindControlByControlInOldDocument(preview, pControl->GetWidget()) : nullptr;
  if (!widget || !widget->GetPage()) {
    preview->SetSelectedAnnot(nullptr);
    return;
  }
  preview->SetSelectedAnnot(widget);
  const int page = widget->GetPage()->GetPageIndex();
  const pdf_rect rect = widget->GetRect();
  CRF_DocView* view = preview->GetCurrentDocView();
  if (!view) return;
  // A field that is wholly visible needs just a repaint to show the selection. One that is partly
  // or fully out of sight is scrolled to by its left and top edges.
  if (view->GetPageVisibleRect(page).Contains(rect))
    preview->UpdateAllViews(nullptr);
  else
    view->GotoPageView(page, rect.left, rect.top);
}

CRF_Widget* RF_FindControlByControlInOldDocument(CRF_Document* document,
                                                 pdf_dictionary* widgetDict) {
  // The two documents are matched by object number: a widget that is object 57 in the template is
  // looked up as object 57 in `document`, so this relies on both sharing their numbering. Number 0
  // marks a direct object, which has no number to look up.
  if (!document || !widgetDict || widgetDict->GetObjNum() == 0) return nullptr;
  pdf_document* pdf = document->GetPDFDocument();
  if (!pdf) return nullptr;
  pdf_object* object = pdf->GetIndirectObject(widgetDict->GetObjNum());
  pdf_dictionary* dict = object ? object->GetDict() : nullptr;
  if (!dict) return nullptr;
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  if (!form || !form->GetPDFInterForm()) return nullptr;
  pdf_form_control* control = form->GetPDFInterForm()->GetControlByDict(dict);
  return control ? form->GetWidget(control) : nullptr;
}

// ------------------------------------------------------------ keys

void VexoPdfDesigner::keyPressEvent(QKeyEvent* event) {
  // The property panel has first claim on a key; one that it handles reaches neither the shortcuts
  // below nor the view.
  if (m_pPropertyWidget->HandleShotcutKey(event->key(), event->modifiers(), event->text())) {
    event->accept();
    return;
  }
  // Control must be the sole modifier. Ctrl+Shift+1 does not match, and neither does 1 on the
  // number pad, which Qt reports with a keypad modifier. A key that matches is still forwarded to
  // the view at the end.
  if (event->modifiers() == Qt::ControlModifier && m_pReader) {
    if (event->key() == Qt::Key_1) {
      m_pReader->TriggerTool(QStringLiteral("tool_field_select"));
    } else if (event->key() == Qt::Key_2) {
      IVexoDesignerHost* host = Host();
      // Mode 1 turns to 0, and any other mode turns to 1.
      host->SetFieldLabelMode(host->GetFieldLabelMode() == 1 ? 0 : 1);
      if (m_pDocument) m_pDocument->UpdateAllViews(nullptr);
      m_pReader->OnUpdateToolbarsUI();
    }
  }
  ForwardKey(event);
}

void VexoPdfDesigner::keyReleaseEvent(QKeyEvent* event) { ForwardKey(event); }

void VexoPdfDesigner::ForwardKey(QKeyEvent* event) {
  // The view is a child of this window: a key it leaves unaccepted comes
  // back up here and must not be sent to it again (a release typed into the
  // property editor did so without end).
  if (m_bForwardingKey) {
    // Ignored rather than accepted, so that the key can still pass on to this window's own parent.
    event->ignore();
    return;
  }
  // Handling the key may delete this frame, for example by closing it. The guarded pointer then
  // turns null, and the flag, a member of the deleted object, is not touched.
  QPointer<VexoPdfDesigner> self(this);
  m_bForwardingKey = true;
  QCoreApplication::sendEvent(m_pPDFView, event);
  if (self) m_bForwardingKey = false;
}

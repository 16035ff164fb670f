/*
 * Builds the frame that shows one document: page views in the centre, navigation panels on the
 * left, side panels on the right, a tip bar above and a rich-text overlay over the first page
 * view. InitPDFViewer binds a document, and ClosePDFViewer saves it if needed, then unbinds and
 * closes. In between, the panel, full-screen and split methods change what is visible, mostly
 * ending in a relayout and UpdateUI. Host() links the frame to the window around it; where it
 * yields null, the frame falls back on its own state. After closing, the document and view
 * pointers are null, so methods test them first.
 */
#include "VexoPDFViewer.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>
#include <cmath>

#include "VexoPDFView.h"
#include "VexoPanels.h"
#include "VexoTextEdit.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_rescue.h"
#include "pdf/pdf_interform.h"

namespace {

const char kSplitterStyle[] =
    "QSplitter::handle{border-image: url(:/VexoReader/Resources/Splitter.png);}"
    "QSplitter::handle:horizontal {width: 15px;}";

// PDF points to the overlay editor's pixels.
const float kRTFScale = 1.3325416f;

int AdaptWidth(int w) {
  CRF_App* app = CRF_App::Get();
  const float scale = app && app->m_fXScale > 0 ? app->m_fXScale : 1.0f;
  return (int)(w * scale);
}

}  // namespace

// Builds the fixed widget tree only. The navigation and right-hand panels stay null until their
// mode is first chosen, because they need the document that InitPDFViewer supplies later.
VexoPDFViewer::VexoPDFViewer(QWidget* parent)
    : QWidget(parent),
      CRF_PdfFrame(nullptr),
      m_pRFReader(nullptr),
      m_pBookmarkWidget(nullptr),
      m_pThumbnailWidget(nullptr),
      m_pAttachmentWidget(nullptr),
      m_pAnnotAttachmentWidget(nullptr),
      m_pSignatureWidget(nullptr),
      m_nNavigateMode(0),
      m_pView2(nullptr),
      m_bFullScreen(0),
      m_bSavedNavigatePanel(0),
      m_bSavedTipBar(0),
      m_pDictWidget(nullptr),
      m_pTermsWidget(nullptr),
      m_pSourceEditor(nullptr),
      m_nRightPanelMode(0),
      m_pRTFPageView(nullptr),
      m_pRTFWidget(nullptr) {
  setFocusPolicy(Qt::StrongFocus);
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowTitleHint);
  grabGesture(Qt::TapGesture);
  grabGesture(Qt::TapAndHoldGesture);
  grabGesture(Qt::PanGesture);
  grabGesture(Qt::PinchGesture);
  grabGesture(Qt::SwipeGesture);
  // The parent is made the filter of this widget, so it sees the frame's events before event()
  // does, not the other way round.
  if (parent) installEventFilter(parent);

  m_pNavigateBar = new VexoNavigateBar(this);
  connect(m_pNavigateBar->m_pBookmark, &QToolButton::clicked, this,
          &VexoPDFViewer::on_Navigate_Bookmark_clicked);
  connect(m_pNavigateBar->m_pThumbnail, &QToolButton::clicked, this,
          &VexoPDFViewer::on_Navigate_Thumbnail_clicked);
  connect(m_pNavigateBar->m_pAttachment, &QToolButton::clicked, this,
          &VexoPDFViewer::on_Navigate_Attachment_clicked);
  connect(m_pNavigateBar->m_pAnnotAttachment, &QToolButton::clicked, this,
          &VexoPDFViewer::on_Navigate_AnnotAttachment_clicked);
  connect(m_pNavigateBar->m_pSignature, &QToolButton::clicked, this,
          &VexoPDFViewer::on_Navigate_Signature_clicked);
  // Hide is connected through toggled, which also fires when code calls setChecked;
  // HideNavigatePanel relies on that. The mode buttons use clicked, which setChecked does not
  // emit, so SetNavigateMode can check a button and call NavigateClicked itself without running it
  // twice.
  connect(m_pNavigateBar->m_pHide, &QToolButton::toggled, this,
          &VexoPDFViewer::on_Navigate_Hide_clicked);

  m_pNavigateStack = new QStackedWidget(this);
  m_pNavigateStack->hide();
  m_pRightStack = new QStackedWidget(this);
  m_pRightStack->hide();

  VexoInstallDocumentTipFacts();
  m_pTipBar = new vexoDocumentTip(this, QString(), QString());
  connect(m_pTipBar, &vexoDocumentTip::signatureClicked, this, &VexoPDFViewer::on_SignatureClicked);
  connect(m_pTipBar, &vexoDocumentTip::HighlightFieldClicked, this,
          &VexoPDFViewer::on_HighlightFieldClicked);
  connect(m_pTipBar, &vexoDocumentTip::BackMainFileClicked, this,
          &VexoPDFViewer::on_BackMainFileClicked);
  connect(m_pTipBar, &vexoDocumentTip::HideAnnotsClicked, this,
          &VexoPDFViewer::on_HideAnnotsClicked);
  m_pTipBar->hide();

  // One pair of scroll bars serves both page views. SetScrollBarSizes fills them from whichever
  // view is current.
  m_pVBar = new QScrollBar(Qt::Vertical, this);
  m_pHBar = new QScrollBar(Qt::Horizontal, this);
  m_pView = new VexoPDFView(this);
  ConnectScrollBars(m_pView);

  m_pViewsSplitter = new QSplitter(Qt::Horizontal, this);
  m_pViewsSplitter->setStyleSheet(QLatin1String(kSplitterStyle));
  m_pViewsSplitter->setHandleWidth(AdaptWidth(10));
  m_pViewsSplitter->addWidget(m_pView);

  QWidget* centre = new QWidget(this);
  QGridLayout* centreLayout = new QGridLayout(centre);
  centreLayout->setContentsMargins(0, 0, 0, 0);
  centreLayout->setSpacing(0);
  centreLayout->addWidget(m_pViewsSplitter, 1, 1);
  centreLayout->addWidget(m_pVBar, 1, 2);
  centreLayout->addWidget(m_pHBar, 2, 1);

  // The order of these three widgets is the order of the sizes that RelayoutSizes returns: left
  // panel, centre, right panel. Changing one means changing the other.
  m_pMainSplitter = new QSplitter(Qt::Horizontal, this);
  m_pMainSplitter->addWidget(m_pNavigateStack);
  m_pMainSplitter->addWidget(centre);
  m_pMainSplitter->addWidget(m_pRightStack);
  for (int i = 0; i < 3; i++) m_pMainSplitter->setStretchFactor(i, 1);
  m_pMainSplitter->setHandleWidth(AdaptWidth(10));
  m_pMainSplitter->setStyleSheet(QLatin1String(kSplitterStyle));
  connect(m_pMainSplitter, &QSplitter::splitterMoved, this, &VexoPDFViewer::splitterMoved);

  QGridLayout* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The column span of -1 stretches the tip bar to the right edge, over both the navigation bar
  // and the splitter.
  layout->addWidget(m_pTipBar, 0, 0, 1, -1);
  layout->addWidget(m_pNavigateBar, 1, 0);
  layout->addWidget(m_pMainSplitter, 1, 1);

  // The rich-text overlay: an editor in a scene shown by a graphics view
  // over the first page view.
  m_pRTFEditor = new VexoTextEdit(nullptr);
  // The editor is created without a parent because QGraphicsScene::addWidget accepts only a
  // top-level widget; the proxy it returns then owns the editor.
  m_pRTFEditor->setReadOnly(true);
  m_pRTFEditor->setStyleSheet(QStringLiteral("border:none"));
  connect(m_pRTFEditor, &VexoTextEdit::rtfEditorDoubleClicked, this,
          &VexoPDFViewer::rtfEditorDoubleClicked);
  m_pRTFScene = new QGraphicsScene(this);
  m_pRTFProxy = m_pRTFScene->addWidget(m_pRTFEditor);
  // As a child of the first page view, the overlay moves with that view and is destroyed with it,
  // so m_pRTFView must never be used once m_pView is gone.
  m_pRTFView = new QGraphicsView(m_pView);
  m_pRTFView->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  m_pRTFView->setStyleSheet(QStringLiteral("border:none"));
  m_pRTFView->setScene(m_pRTFScene);
  m_pRTFView->hide();
}

// Also runs after ClosePDFViewer, which leaves the views and the document null, hence the tests.
// Each panel pointer is cleared straight after its delete, so code that tests it, such as
// UpdateUI, cannot reach a deleted panel.
VexoPDFViewer::~VexoPDFViewer() {
  QCoreApplication::removePostedEvents(this, VEXO_EVENT_REPOSITION_RTF);
  // A frame dropped without ClosePDFViewer still lets go of its document;
  // the thumbnails' viewer over its view goes first.
  if (m_pThumbnailWidget) m_pThumbnailWidget->GetThumbnailView()->CloseViewer();
  if (m_pView) m_pView->ClosePDFView();
  if (m_pView2) m_pView2->ClosePDFView();
  delete m_pBookmarkWidget;
  m_pBookmarkWidget = nullptr;
  delete m_pThumbnailWidget;
  m_pThumbnailWidget = nullptr;
  delete m_pAttachmentWidget;
  m_pAttachmentWidget = nullptr;
  delete m_pAnnotAttachmentWidget;
  m_pAnnotAttachmentWidget = nullptr;
  delete m_pSignatureWidget;
  m_pSignatureWidget = nullptr;
  // The back pointer is cleared only if it still names this frame; another frame may have been
  // bound to the document since.
  if (m_pDocument && m_pDocument->m_pFrame == this) m_pDocument->m_pFrame = nullptr;
}

// Null both when there is no reader and when the reader does not implement the host interface.
// Callers must test the result each time.
IVexoFrameHost* VexoPDFViewer::Host() const { return dynamic_cast<IVexoFrameHost*>(m_pRFReader); }

// Uses actionTriggered, which comes from slider actions such as dragging or arrow clicks, and not
// from setValue. Positions written by SetScrollBarPos therefore do not come back as scroll
// requests.
void VexoPDFViewer::ConnectScrollBars(VexoPDFView* view) {
  connect(m_pHBar, &QScrollBar::actionTriggered, view, &VexoPDFView::OnViewer_HScroll);
  connect(m_pVBar, &QScrollBar::actionTriggered, view, &VexoPDFView::OnViewer_VScroll);
}

// Binds the frame to a document. The document must know its frame and current view before the UI
// updates below, and the panel modes come last because opening a panel builds it from m_pDocument.
// With a null document only the two pointers are stored.
void VexoPDFViewer::InitPDFViewer(CRF_Reader* reader, CRF_Document* doc, RF_LayoutScroll* layout) {
  m_pRFReader = reader;
  m_pDocument = doc;
  if (!doc) return;
  doc->m_pFrame = this;
  m_pTipBar->SetHighlightFieldChecked(reader && reader->m_bHighlight);
  m_pTipBar->SetHideAnnotsChecked(!doc->m_bShowAnnots);
  m_pTipBar->m_pBackMainFile->setVisible(doc->GetParentDocument() != nullptr);
  doc->SetCurrentDocView(m_pView);
  m_pView->InitPDFView(this, doc, layout);
  IVexoFrameHost* host = Host();
  // The host decides whether the bar shows; the locally remembered flag counts only when there is
  // no host.
  m_pNavigateBar->setVisible(host ? host->IsNavigateBarVisible() != 0 : m_nLocalNavigateBar != 0);
  UpdateUI();
  UpdateToolBarUi();
  SetNavigateMode((RF_NavigateMode)(host ? host->GetNavigateMode() : 0));
  SetRightPanelMode(host ? host->GetDocumentRightPanelMode() : 0);
}

// ------------------------------------------------------------ navigation

void VexoPDFViewer::ShowNavigateBar(bool show) {
  m_nLocalNavigateBar = show;
  m_pNavigateBar->setVisible(show);
  UpdateUI();
  UpdateToolBarUi();
}

// isHidden reports an explicit hide of this widget, whereas isVisible would also be false while
// the frame itself is not on screen. The other visibility queries and RelayoutPDFViewer depend on
// the same distinction.
bool VexoPDFViewer::IsNavigateBarVisible() const { return !m_pNavigateBar->isHidden(); }

int VexoPDFViewer::IsNavigatePanelVisible() const { return !m_pNavigateStack->isHidden(); }

// Changes visibility but not m_nNavigateMode, so full screen can hide the panel and later bring
// the same one back. With mode 0 there is no panel to show and the stack stays hidden.
void VexoPDFViewer::ShowNavigatePanel(bool show) {
  m_pNavigateStack->setVisible(show && m_nNavigateMode != 0);
  UpdateUI();
  UpdateToolBarUi();
}

// Works through the toggled signal, so nothing happens if Hide is already checked.
void VexoPDFViewer::HideNavigatePanel() { m_pNavigateBar->m_pHide->setChecked(true); }

// Opens the panel for a mode within the bookmarks to signatures range; a value outside it, 0
// included, closes the panel.
void VexoPDFViewer::SetNavigateMode(RF_NavigateMode mode) {
  const int m = (int)mode;
  if (m >= RF_NAVIGATE_BOOKMARKS && m <= RF_NAVIGATE_SIGNATURES) {
    m_pNavigateBar->ButtonOfMode(m)->setChecked(true);
    NavigateClicked(m);
    return;
  }
  {
    // The slot is run below whether or not Hide was checked already.
    const QSignalBlocker block(m_pNavigateBar->m_pHide);
    m_pNavigateBar->m_pHide->setChecked(true);
  }
  // With the signal blocked above, this direct call is the single run of the slot. If Hide had
  // been checked already, setChecked would have emitted nothing and the panel would have stayed
  // open.
  on_Navigate_Hide_clicked(true);
}

// Acts as a toggle: the mode already open is closed, another mode replaces it. Does nothing
// without a document, since the panels are built from it.
void VexoPDFViewer::NavigateClicked(int mode) {
  if (!m_pDocument) return;
  if (m_nNavigateMode == mode) {
    if (mode == VEXO_NAVIGATE_SIGNATURE) SetTipSignaturePanelButtonChecked(false);
    // setChecked emits toggled only on a change, so when Hide is already checked the slot has to
    // be called by hand.
    if (m_pNavigateBar->m_pHide->isChecked())
      on_Navigate_Hide_clicked(true);
    else
      m_pNavigateBar->m_pHide->setChecked(true);
  } else {
    m_nNavigateMode = mode;
    SetTipSignaturePanelButtonChecked(mode == VEXO_NAVIGATE_SIGNATURE);
    if (m_pNavigateStack->isHidden()) m_pNavigateStack->show();
    QWidget* panel = nullptr;
    // Each panel is created the first time its mode is chosen, then kept in the stack and only
    // brought to the front.
    switch (mode) {
      case VEXO_NAVIGATE_BOOKMARK:
        if (!m_pBookmarkWidget) {
          m_pBookmarkWidget = new VexoBookmarkWidget(m_pDocument, this);
          m_pNavigateStack->addWidget(m_pBookmarkWidget);
        }
        panel = m_pBookmarkWidget;
        break;
      case VEXO_NAVIGATE_THUMBNAIL:
        if (!m_pThumbnailWidget) {
          m_pThumbnailWidget = new VexoThumbnailWidget(m_pRFReader, this, m_pDocument);
          m_pNavigateStack->addWidget(m_pThumbnailWidget);
        }
        panel = m_pThumbnailWidget;
        break;
      case VEXO_NAVIGATE_ATTACHMENT:
        if (!m_pAttachmentWidget) {
          m_pAttachmentWidget = new VexoAttachmentWidget(0, this, m_pDocument);
          m_pNavigateStack->addWidget(m_pAttachmentWidget);
        }
        panel = m_pAttachmentWidget;
        break;
      case VEXO_NAVIGATE_ANNOT_ATTACHMENT:
        if (!m_pAnnotAttachmentWidget) {
          // The same class as the plain attachment panel, told apart by the first argument: 0
          // there, 1 here.
          m_pAnnotAttachmentWidget = new VexoAttachmentWidget(1, this, m_pDocument);
          m_pNavigateStack->addWidget(m_pAnnotAttachmentWidget);
        }
        panel = m_pAnnotAttachmentWidget;
        break;
      // Takes the signature mode and any value not named above. Unlike the other panels, this one
      // is reloaded each time it is opened again, so signatures changed while it was closed show
      // up.
      default:
        if (!m_pSignatureWidget) {
          m_pSignatureWidget = new VexoSignatureWidget(m_pRFReader, this);
          m_pNavigateStack->addWidget(m_pSignatureWidget);
          m_pSignatureWidget->LoadSignaturesFromDocument(m_pDocument, 0, 0);
        } else {
          m_pSignatureWidget->ReloadSignaturesNaviga(0, 0);
        }
        panel = m_pSignatureWidget;
        break;
    }
    m_pNavigateStack->setCurrentWidget(panel);
    if (IVexoFrameHost* host = Host()) host->SetNavigateMode(mode, false);
  }
  m_pNavigateBar->update();
  RelayoutPDFViewer();
}

// Closing resets the mode, unchecks the tip bar's signature button, returns focus to the pages and
// tells the host. When Hide becomes unchecked only the layout is refreshed; opening a panel is the
// work of NavigateClicked.
void VexoPDFViewer::on_Navigate_Hide_clicked(bool checked) {
  if (checked) {
    m_nNavigateMode = 0;
    SetTipSignaturePanelButtonChecked(false);
    m_pNavigateStack->hide();
    if (VexoPDFView* view = GetCurrentPDFView()) view->setFocus(Qt::OtherFocusReason);
    m_pNavigateBar->update();
    if (IVexoFrameHost* host = Host()) host->SetNavigateMode(0, false);
  }
  RelayoutPDFViewer();
}

void VexoPDFViewer::ReloadSignaturesNaviga(int showHistory) {
  if (m_pDocument && m_pSignatureWidget) m_pSignatureWidget->ReloadSignaturesNaviga(showHistory, 0);
}

// ------------------------------------------------------------ tip bar

int VexoPDFViewer::IsTipBarVisible() const { return !m_pTipBar->isHidden(); }

// In full screen a request to show the bar is only remembered; SetFullScreen applies it on the way
// out.
void VexoPDFViewer::ShowTipBar(bool show) {
  if (m_bFullScreen && show) {
    m_bSavedTipBar = 1;
    return;
  }
  m_pTipBar->setVisible(show);
  UpdateUI();
  UpdateToolBarUi();
}

IRF_DocumenTip* VexoPDFViewer::GetDocumentTip() { return m_pTipBar; }

void VexoPDFViewer::SetTipSignaturePanelButtonChecked(bool checked) {
  if (m_pTipBar->HasSignaturePanelButton()) m_pTipBar->SetSignaturePanelButtonChecked(checked);
}

void VexoPDFViewer::on_SignatureClicked() {
  // Checking the button in code does not emit clicked, so the slot is called explicitly
  // afterwards.
  if (!m_pNavigateBar->m_pSignature->isChecked()) m_pNavigateBar->m_pSignature->setChecked(true);
  on_Navigate_Signature_clicked();
}

void VexoPDFViewer::on_HighlightFieldClicked() {
  if (m_pRFReader) m_pRFReader->EnableHighlight(!m_pRFReader->m_bHighlight);
}

void VexoPDFViewer::on_BackMainFileClicked() {
  if (!m_pRFReader || !m_pDocument) return;
  CRF_Document* parent = m_pDocument->GetParentDocument();
  IVexoFrameHost* host = Host();
  if (parent && host) host->SetDocumentActive(parent);
}

void VexoPDFViewer::on_HideAnnotsClicked() {
  if (!m_pRFReader || !m_pDocument) return;
  m_pDocument->m_bShowAnnots = !m_pDocument->m_bShowAnnots;
  if (VexoPDFView* view = GetCurrentPDFView()) view->InvalidateView(nullptr);
}

// ------------------------------------------------------------ right-hand panel

void VexoPDFViewer::SetRightPanelMode(int mode) {
  m_nRightPanelMode = (mode >= 1 && mode <= 3) ? mode : 0;
  IVexoFrameHost* host = Host();
  switch (m_nRightPanelMode) {
    case VEXO_RIGHT_SOURCE:
      m_pRightStack->show();
      if (host) host->SetDocumentRightPanelMode(3, false);
      if (m_pSourceEditor) {
        // Reopening the source panel starts it empty; the text arrives separately through
        // UpdateSource.
        m_pSourceEditor->clear();
      } else {
        m_pSourceEditor = new QPlainTextEdit(this);
        m_pSourceEditor->setObjectName(QStringLiteral("viewSourceWidget"));
        m_pSourceEditor->setReadOnly(true);
        m_pSourceEditor->setStyleSheet(
            QStringLiteral("QPlainTextEdit#viewSourceWidget {background:#fbfbfb;border:0px}"));
        m_pSourceEditor->setWordWrapMode(QTextOption::WordWrap);
        m_pRightStack->addWidget(m_pSourceEditor);
      }
      m_pRightStack->setCurrentWidget(m_pSourceEditor);
      break;
    case VEXO_RIGHT_TERMS: {
      m_pRightStack->show();
      if (host) host->SetDocumentRightPanelMode(2, false);
      if (!m_pTermsWidget) {
        m_pTermsWidget = new vexoTermsWidget(this);
        connect(m_pTermsWidget, &vexoTermsWidget::textChange, this,
                &VexoPDFViewer::insertDictToForm);
        m_pRightStack->addWidget(m_pTermsWidget);
      }
      // The list is filled at once for the field that has focus. The stack must be shown and
      // m_pTermsWidget created before this point, as loadControlDict returns early otherwise.
      // Without a focused form widget it gets null and just leaves the list empty.
      CRF_Annot* focus = m_pDocument ? m_pDocument->GetFocusAnnot() : nullptr;
      CRF_Widget* widget =
          focus && focus->GetType() == "Widget" ? dynamic_cast<CRF_Widget*>(focus) : nullptr;
      loadControlDict(widget ? widget->GetFormControl() : nullptr);
      m_pRightStack->setCurrentWidget(m_pTermsWidget);
      break;
    }
    case VEXO_RIGHT_DICTS:
      m_pRightStack->show();
      if (host) host->SetDocumentRightPanelMode(1, false);
      if (!m_pDictWidget) {
        m_pDictWidget = new VexoDictWidget(m_pRFReader, this);
        m_pRightStack->addWidget(m_pDictWidget);
        // Loaded only when the panel is created. Later changes to the document's dictionaries
        // appear through ReloadDictWidget.
        m_pDictWidget->LoadDictsFromDocument(m_pDocument);
      }
      m_pRightStack->setCurrentWidget(m_pDictWidget);
      break;
    default:
      m_pRightStack->hide();
      if (host) host->SetDocumentRightPanelMode(0, false);
      if (VexoPDFView* view = GetCurrentPDFView()) view->setFocus(Qt::OtherFocusReason);
      break;
  }
  RelayoutPDFViewer();
  UpdateUI();
  UpdateToolBarUi();
}

void VexoPDFViewer::ReloadDictWidget() {
  if (m_pDocument && m_pDictWidget) m_pDictWidget->ReloadDictsFromDocument(m_pDocument);
}

// The text is dropped if the source panel has not been created yet.
void VexoPDFViewer::UpdateSource(const QString& source) {
  if (m_pSourceEditor) m_pSourceEditor->setPlainText(source);
}

void VexoPDFViewer::SetSelectedControl(pdf_form_control* control) { loadControlDict(control); }

// Fills the terms panel for one form control. It clears the list first, so a control without a
// field or a term category leaves an empty panel and not the previous field's terms.
void VexoPDFViewer::loadControlDict(pdf_form_control* control) {
  if (!m_pDocument || m_pRightStack->isHidden() || m_nRightPanelMode != VEXO_RIGHT_TERMS ||
      !m_pTermsWidget)
    return;
  m_pTermsWidget->clear();
  if (!control || !control->GetField()) return;
  const vx_wstring category = control->GetField()->GetFieldTermCategory();
  if (category.IsEmpty()) return;
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  if (!form) return;
  const QString text = RF_VXWS2QString(category.c_str());
  QList<CRF_DCDict*> dicts;
  // The category can name several dictionaries separated by semicolons: "a;;b" splits into "a", an
  // empty part and "b", which makes two lookups. Names the form configuration does not know are
  // skipped, and the panel is loaded only if at least one was found.
  for (const QString& name : text.split(QLatin1Char(';'))) {
    if (name.isEmpty()) continue;
    vxi_xml2_node* xmlDict = nullptr;
    CRF_DCDict* dict = nullptr;
    const vx_wstring wname = RF_QString2VXWS(name);
    if (!form->GetDictFromFormConfig(wname.c_str(), xmlDict, dict) || !dict) continue;
    dicts.append(dict);
  }
  if (!dicts.isEmpty()) m_pTermsWidget->LoadTerms(text, dicts);
}

// Accepts a chosen term only while a form widget of field type 6 has focus; in any other state the
// text is ignored.
void VexoPDFViewer::insertDictToForm(QString text) {
  if (!m_pDocument || text.isEmpty()) return;
  CRF_Annot* focus = m_pDocument->GetFocusAnnot();
  if (!focus || focus->GetType() != "Widget") return;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(focus);
  if (!widget || widget->GetFieldType() != 6) return;
  IRF_AnnotHandler* handler = focus->GetAnnotHandler();
  if (!handler || handler->GetType() != "Widget") return;
  // Typed at the caret, as the user would type it.
  const std::u32string chars = text.toStdU32String();
  // Sent as whole code points: a character such as U+1F600 takes two QChars but makes one OnChar
  // call, so it is not split into surrogate halves.
  for (char32_t c : chars) m_pDocument->OnChar((unsigned int)c, 1, 0);
}

// ------------------------------------------------------------ views

VexoPDFView* VexoPDFViewer::GetCurrentPDFView() const {
  if (m_pView2 && m_pDocument &&
      m_pDocument->GetCurrentDocView() == static_cast<CRF_DocView*>(m_pView2))
    return m_pView2;
  return m_pView;
}

CRF_DocView* VexoPDFViewer::GetPDFView() const { return GetCurrentPDFView(); }

QWidget* VexoPDFViewer::GetViewWnd() const { return GetCurrentPDFView(); }

QString VexoPDFViewer::GetFilePath() const {
  return m_pDocument ? RF_VXWS2QString(m_pDocument->GetFilePath().c_str()) : QString();
}

void VexoPDFViewer::OnActivateView() {
  RelayoutPDFViewer();
  VexoPDFView* view = GetCurrentPDFView();
  if (view) {
    view->setFocus(Qt::OtherFocusReason);
    view->SetScrolls();
  }
  if (IVexoFrameHost* host = Host()) host->UpdateUI();
}

void VexoPDFViewer::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (VexoPDFView* view = GetCurrentPDFView()) view->setFocus(Qt::OtherFocusReason);
}

void VexoPDFViewer::UpdateToolBarUi() {
  if (IVexoFrameHost* host = Host()) host->OnUpdateToolbarsUI();
}

// Refreshes what depends on the current view: the host's UI, the page marked in the thumbnails (-1
// without a view) and the overlay's place. The overlay is moved by a posted event, not here.
void VexoPDFViewer::UpdateUI() {
  if (IVexoFrameHost* host = Host()) host->UpdateUI();
  if (m_pThumbnailWidget) {
    VexoPDFView* view = GetCurrentPDFView();
    m_pThumbnailWidget->GetThumbnailView()->SetCurrentPageIndex(view ? view->GetCurrentPageIndex()
                                                                     : -1);
    m_pThumbnailWidget->GetThumbnailView()->update();
  }
  RepositionRTFReader();
}

// Gives a quarter of the width to each open side panel and the rest to the centre. For w = 1000:
// 250, 500, 250 with both, 250, 750, 0 with the left one only. Integer division may lose a few
// pixels, which QSplitter spreads over its widgets.
QList<int> VexoPDFViewer::RelayoutSizes(int w, bool left, bool right) {
  QList<int> sizes;
  if (left && right)
    sizes << w / 4 << w / 2 << w / 4;
  else if (left)
    sizes << w / 4 << (3 * w) / 4 << 0;
  else if (right)
    sizes << 0 << (3 * w) / 4 << w / 4;
  else
    sizes << 0 << w << 0;
  return sizes;
}

// Lays out the existing views again, keeping each one's layout mode. Views without a viewer, or
// bound to another document, are left alone.
void VexoPDFViewer::ReloadPages() {
  if (!m_pDocument) return;
  // A view laid out again leaves the document and joins it anew.
  CRF_DocView* current = m_pDocument->GetCurrentDocView();
  for (VexoPDFView* view : {m_pView, m_pView2}) {
    if (!view || view->GetDocument() != m_pDocument || !view->GetViewer()) continue;
    RF_LayoutScroll kept;
    kept.m_Layout = view->GetViewer()->m_Layout;
    view->InitPDFView(this, m_pDocument, &kept);
  }
  // Rejoining the document can change which view is current, so the one noted before the loop is
  // put back.
  if (current) m_pDocument->SetCurrentDocView(current);
  if (m_pThumbnailWidget) m_pThumbnailWidget->GetThumbnailView()->InitPDFViewer(m_pDocument);
  UpdateUI();
  UpdateToolBarUi();
}

// Applies the standard proportions from the panels' present visibility, which replaces any widths
// the user set by dragging a handle.
void VexoPDFViewer::RelayoutPDFViewer() {
  m_LastRelayout = RelayoutSizes(m_pMainSplitter->width(), !m_pNavigateStack->isHidden(),
                                 !m_pRightStack->isHidden());
  m_pMainSplitter->setSizes(m_LastRelayout);
}

// ------------------------------------------------------------ scroll bars

int VexoPDFViewer::GetScrollBarPos(int vertical) {
  return vertical ? m_pVBar->sliderPosition() : m_pHBar->sliderPosition();
}

// Signals are blocked so that a position set by the program is not announced as a change. Qt
// clamps the value to the bar's range, so SetScrollBarSizes must have set that range first.
void VexoPDFViewer::SetScrollBarPos(int vertical, int value) {
  QScrollBar* bar = vertical ? m_pVBar : m_pHBar;
  const QSignalBlocker block(bar);
  bar->setValue(value);
}

// Fits both bars to the current view. A canvas 1500 wide in a view of 600 gives a range of 0 to
// 900 and a page step of 600; a canvas that fits hides the bar.
void VexoPDFViewer::SetScrollBarSizes() {
  VexoPDFView* view = GetCurrentPDFView();
  CRF_PDFViewer* viewer = view ? view->GetViewer() : nullptr;
  if (!viewer) return;
  const int cw = view->width(), ch = view->height();
  const int canvasW = viewer->GetCanvasWidth(), canvasH = viewer->GetCanvasHeight();
  const QSignalBlocker h(m_pHBar), v(m_pVBar);
  if (cw < canvasW) {
    m_pHBar->setRange(0, canvasW - cw);
    m_pHBar->setPageStep(cw);
    // The range is set before the position because Qt clamps the position to it. The step is at
    // least 1, as a step of 0 would make the arrows do nothing.
    m_pHBar->setSingleStep(std::max(1, view->GetLineStepX()));
    m_pHBar->setSliderPosition(viewer->GetScrollPosX());
    // In full screen the bar stays hidden, but its range and position are still kept current.
    m_pHBar->setVisible(!m_bFullScreen);
  } else {
    m_pHBar->hide();
  }
  if (ch < canvasH) {
    m_pVBar->setRange(0, canvasH - ch);
    m_pVBar->setPageStep(ch);
    m_pVBar->setSingleStep(std::max(1, view->GetLineStepY()));
    m_pVBar->setSliderPosition(viewer->GetScrollPosY());
    m_pVBar->setVisible(!m_bFullScreen);
  } else {
    m_pVBar->hide();
  }
}

// ------------------------------------------------------------ split, full screen

bool VexoPDFViewer::IsViewSplitted() const {
  return m_pDocument && m_pDocument->CountDocViews() > 1;
}

// Adds or removes the second page view; asking for the present state does nothing. The first split
// is half and half, and later ones reuse the sizes saved when the split was last closed.
void VexoPDFViewer::SetViewSplitted(int split) {
  if (!m_pDocument || (split != 0) == IsViewSplitted()) return;
  if (split) {
    if (!m_pView2) {
      m_pView2 = new VexoPDFView(this);
      ConnectScrollBars(m_pView2);
      m_pViewsSplitter->addWidget(m_pView2);
      if (m_ViewSizes.isEmpty()) {
        const int half = m_pViewsSplitter->width() / 2;
        m_ViewSizes << half << half;
      }
      m_pViewsSplitter->setSizes(m_ViewSizes);
      // Sized before it binds, so that its layout fits its own width.
      if (layout()) layout()->activate();
      m_pView2->resize(m_ViewSizes.value(1), m_pView->height());
      m_pView2->InitPDFView(this, m_pDocument, m_pView);
    }
    m_pViewsSplitter->setSizes(m_ViewSizes);
  } else {
    // Saved while both views are still in the splitter; after the delete there would be only one
    // size left.
    m_ViewSizes = m_pViewsSplitter->sizes();
    m_pView->setFocus(Qt::OtherFocusReason);
    // The document must stop naming the second view as current before that view is closed and
    // deleted.
    if (m_pDocument->GetCurrentDocView() == static_cast<CRF_DocView*>(m_pView2))
      m_pDocument->SetCurrentDocView(m_pView);
    m_pView2->ClosePDFView();
    delete m_pView2;
    m_pView2 = nullptr;
  }
}

void VexoPDFViewer::ShowFullScreen(int on) {
  VexoPDFView* view = GetCurrentPDFView();
  // The flag changes before SetFullScreen runs. On leaving, ShowTipBar would otherwise still see
  // full screen and only store the request to show the bar again.
  m_bFullScreen = on ? 1 : 0;
  SetFullScreen(view, on);
}

// Moves one page view into a window of its own covering the screen, or back into the splitter. The
// exit button is created once per view and afterwards only shown or hidden.
void VexoPDFViewer::SetFullScreen(VexoPDFView* view, int on) {
  if (!view) return;
  if (!view->m_pExitFullScreenButton) {
    QPushButton* exit = new QPushButton(view);
    exit->setObjectName(QStringLiteral("exitFullScreen"));
    exit->setFixedSize(40, 40);
    exit->setStyleSheet(QStringLiteral(
        "QPushButton{border:0px;image:url(:/VexoReader/Resources/exitfullscreen.png);}"
        "QPushButton:hover{border:0px;image:url(:/VexoReader/Resources/"
        "exitfullscreen_hover.png);}"));
    connect(exit, &QPushButton::clicked, this, &VexoPDFViewer::ExitFullScreen);
    view->m_pExitFullScreenButton = exit;
  }
  view->m_pExitFullScreenButton->setVisible(on != 0);
  if (on) {
    // Both states are noted before anything is hidden; noted later, they would always read as
    // hidden.
    m_bSavedNavigatePanel = IsNavigatePanelVisible();
    m_bSavedTipBar = IsTipBarVisible();
    ShowNavigatePanel(false);
    // Hidden directly: ShowTipBar keeps requests while full screen.
    m_pTipBar->hide();
    m_pHBar->hide();
    m_pVBar->hide();
    setWindowFlags(Qt::Window);
    // Qt::Window turns the child into a top-level window. Changing window flags also hides a
    // widget, so a show call has to follow.
    view->setWindowFlags(Qt::Window);
    view->showFullScreen();
    // Without a window manager that takes the full-screen state the
    // window keeps its size: it is given the screen itself.
    QScreen* screen =
        view->windowHandle() ? view->windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (screen && view->geometry() != screen->geometry()) view->setGeometry(screen->geometry());
  } else {
    ShowNavigatePanel(m_bSavedNavigatePanel != 0);
    ShowTipBar(m_bSavedTipBar != 0);
    view->setWindowFlags(Qt::SubWindow);
    setWindowFlags(Qt::SubWindow);
    // The view goes back to its place among the views.
    m_pViewsSplitter->insertWidget(view == m_pView2 ? 1 : 0, view);
    view->show();
    // The flag change above hid the frame as well, so an embedded frame is shown again here.
    if (parentWidget()) showMaximized();
    SetScrollBarSizes();
  }
  view->setFocus(Qt::OtherFocusReason);
}

// Goes through the host when there is one, so the window can leave full screen together with the
// frame.
void VexoPDFViewer::ExitFullScreen() {
  if (IVexoFrameHost* host = Host())
    host->ShowFullScreen(0);
  else
    ShowFullScreen(0);
}

// ------------------------------------------------------------ closing

int VexoPDFViewer::Ask(const QString& text, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton defaultButton) {
  const QString title = tr("Prompt");
  if (IVexoFrameHost* host = Host())
    return host->MessageBoxWarning(title, text, buttons, defaultButton);
  return RF_MessageBox_Warning(m_pRFReader, title, text, buttons, defaultButton);
}

// Both log texts take the same single argument, filled in by the call whether or not the copy
// succeeded. The result decides if closing may go on.
bool VexoPDFViewer::SaveClientModeCopy() {
  QString where;
  const bool saved = RF_KeepUnsavedChanges(m_pDocument, &where);
  RF_Log(RF_LOG_READER,
         saved ? "closing in client mode: unsaved changes kept in %s"
               : "closing in client mode: could not keep unsaved changes of %s",
         where.toUtf8().constData());
  return saved;
}

// Returns true if the frame may close: nothing to save, saved, or the user answered No. Cancel and
// a failed save return false and keep the document open. The caller must have checked that
// m_pDocument is not null.
bool VexoPDFViewer::SaveBeforeClose() {
  CRF_Document* doc = m_pDocument;
  if (doc->m_bNoPromptOnClose) return true;
  const bool modified = doc->m_bUserModified || doc->m_bUploadNeeded;
  const bool hasRedirect = !doc->GetRedirectPath().IsEmpty();
  // A temporary file with neither a parent document nor a redirect path has no lasting place yet,
  // so the question is asked even when it is unmodified. An unmodified temporary file that does
  // have a parent closes without a question.
  const bool newTemporary = doc->m_bTempFile && !doc->GetParentDocument() && !hasRedirect;
  if (!modified && !newTemporary) return true;
  // Strokes still held by a drawing tool are part of what may be saved.
  if (IRF_ToolHandler* tool = doc->GetCurrentToolHandler()) tool->CommitPending();
  IVexoFrameHost* host = Host();
  CRF_App* app = CRF_App::Get();
  const bool clientMode = host ? host->IsClientMode() : (app && app->m_bClientMode);
  if (clientMode) {
    // The page relies on no question; unsaved changes are not dropped
    // silently but kept as a local copy first.
    if (!modified) return true;
    if (SaveClientModeCopy()) return true;
    Ask(tr("Save file failed!"), QMessageBox::Ok, QMessageBox::NoButton);
    return false;
  }
  // Read-only modes and read-only files still ask: closing without saving
  // unasked would lose the user's changes.
  const QString question = (!doc->m_bTempFile || doc->GetParentDocument() || hasRedirect)
                               ? tr("Do you want to save \"%1\" before closing?")
                                     .arg(RF_VXWS2QString(doc->m_wsTitle.c_str()))
                               : tr("Save file as a new file");
  const int answer =
      Ask(question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::No) return true;
  if (answer != QMessageBox::Yes) return false;
  bool saved;
  // A document with a source (a signed copy standing in for the user's
  // file) is saved back there, as the host's save does. The window saves
  // the person's own file too: a failure there says why and offers another
  // place (a file changed on disk: Save As, Reload, Cancel) at once.
  const bool ownFile = !hasRedirect && !doc->m_bTempFile && doc->m_wsSourceURL.IsEmpty();
  // Returns directly, without the general failure message below, because the host has already
  // reported the problem.
  if (ownFile && host) return host->SaveFrame(this);
  if (hasRedirect || doc->m_bTempFile || !doc->m_wsSourceURL.IsEmpty())
    saved = host ? host->SaveFrame(this) : false;
  else
    saved = doc->Save(nullptr, 1);
  if (!saved) Ask(tr("Save file failed!"), QMessageBox::Ok, QMessageBox::NoButton);
  return saved;
}

// Saves if needed, then takes the frame apart. Returns false with the views intact if there is no
// document or saving was refused or failed, so the caller must not drop the frame then.
bool VexoPDFViewer::ClosePDFViewer() {
  if (!m_pDocument) return false;
  // Focus is taken away first, so that whatever the annotation does on losing it happens before
  // SaveBeforeClose reads the modified flags.
  m_pDocument->SetFocusAnnot(nullptr);
  if (!SaveBeforeClose()) return false;
  // The overlay's page and widget pointers are dropped before the views close, and the thumbnails'
  // viewer goes before the page view it works over.
  HideRTFReader();
  if (m_pThumbnailWidget) m_pThumbnailWidget->GetThumbnailView()->CloseViewer();
  m_pView->ClosePDFView();
  // Destruction waits for the event loop, so a close started from one of the view's own handlers
  // can still return through it.
  m_pView->deleteLater();
  m_pView = nullptr;
  if (m_pView2) {
    m_pView2->ClosePDFView();
    m_pView2->deleteLater();
    m_pView2 = nullptr;
  }
  // The overlay's view was the first page view's child.
  m_pRTFView = nullptr;
  QCoreApplication::removePostedEvents(this, VEXO_EVENT_REPOSITION_RTF);
  if (m_pDocument->m_pFrame == this) m_pDocument->m_pFrame = nullptr;
  m_pDocument = nullptr;
  close();
  return true;
}

// ------------------------------------------------------------ rich-text overlay

void VexoPDFViewer::PlaceRTFReader() {
  if (!m_pRTFView || !m_pRTFPageView || !m_pRTFWidget) return;
  const vx_rect r = m_pRTFPageView->ViewRectFromDocRect(m_pRTFWidget->GetRect());
  // QRect built from two points includes both corners, hence the -1: left 100 and right 300 give a
  // width of 200.
  m_pRTFView->setGeometry(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
  const vx_matrix m = m_pRTFPageView->GetDisplayMatrix();
  m_pRTFView->setTransform(
      QTransform::fromScale(std::fabs(m.a / kRTFScale), std::fabs(m.d / kRTFScale)));
}

// Shows a field's rich text over the page. The page view and widget are stored first because
// PlaceRTFReader works from those members, as do later repositions and the double click.
void VexoPDFViewer::ShowRTFReader(CRF_PageView* view, CRF_Annot* annot) {
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  if (!view || !widget || !m_pRTFView) return;
  m_pRTFPageView = view;
  m_pRTFWidget = widget;
  PlaceRTFReader();
  const QString value = RF_VXWS2QString(widget->GetWidgetValue(1).c_str());
  QFont font(QStringLiteral("Helvetica"));
  // At least 1, since Qt rejects a point size of zero or less; a field whose size is 0 still gets
  // a usable font.
  font.setPointSize(std::max(1, (int)widget->GetFontSize()));
  m_pRTFEditor->setFont(font);
  m_pRTFEditor->setHtml(value);
  const pdf_rect rect = widget->GetRect();
  const vx_rect vr = view->ViewRectFromDocRect(rect);
  const vx_matrix m = view->GetDisplayMatrix();
  const int width = (int)((rect.right - rect.left) * kRTFScale);
  // The wrap width must be set before the document's height is read below, as the height depends
  // on how the lines break. A field 200 points wide gives 266 pixels.
  m_pRTFEditor->document()->setTextWidth(width);
  // Dividing by the display factor removes the zoom: 100 view pixels at a factor of 2 are 50
  // points, or 66 editor pixels. A zero factor gives 0, and the text's own height decides.
  const int fieldHeight = m.a != 0 ? (int)((vr.bottom - vr.top) * kRTFScale / std::fabs(m.a)) : 0;
  // The larger height wins, so text longer than its field is laid out in full.
  const int height = std::max(fieldHeight, (int)m_pRTFEditor->document()->size().height());
  m_pRTFProxy->resize(width, height);
  m_pRTFView->raise();
  m_pRTFView->show();
}

// Clearing both pointers also makes a reposition event that is still queued do nothing.
void VexoPDFViewer::HideRTFReader() {
  if (m_pRTFView) m_pRTFView->hide();
  m_pRTFPageView = nullptr;
  m_pRTFWidget = nullptr;
}

// Posted at low priority so that it runs after pending layout and resize events, when the view has
// its new geometry. Several queued events do no harm, as each simply places the overlay again.
void VexoPDFViewer::RepositionRTFReader() {
  QCoreApplication::postEvent(this, new VexoRepositionRTFReaderEvent, Qt::LowEventPriority);
}

// Passes the field, as JSON, to the function registered for double clicks. The document is taken
// from the page under the overlay, and the call is skipped if any link from page to field is
// missing.
void VexoPDFViewer::rtfEditorDoubleClicked() {
  if (!m_pRTFPageView || !m_pRTFWidget || !m_pDocument) return;
  CRF_Page* page = m_pRTFPageView->GetPage();
  if (!page || !page->GetDocument()) return;
  CRF_Document* doc = page->GetDocument();
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  if (!form || !reader) return;
  pdf_form_control* control = m_pRTFWidget->GetFormControl();
  if (!control || !control->GetField()) return;
  reader->ExecFireFunc(QStringLiteral("richTextFieldDoubleClicked"),
                       QStringList() << form->GetFieldJson(control->GetField()));
}

bool VexoPDFViewer::event(QEvent* event) {
  CRF_App* app = CRF_App::Get();
  // Mouse moves and paints are left out of the log because they would flood it.
  if (m_pRFReader && app && app->m_bEventLog && event->type() != QEvent::MouseMove &&
      event->type() != QEvent::Paint)
    RF_Log(RF_LOG_GENERAL, "VexoPDFViewer event: %s",
           qt_event_type_string(event->type()).toUtf8().constData());
  if (event->type() == (QEvent::Type)VEXO_EVENT_REPOSITION_RTF) {
    PlaceRTFReader();
    return true;
  }
  // Gestures grabbed in the constructor end here and are not passed on to QWidget.
  if (event->type() == QEvent::Gesture) return true;
  return QWidget::event(event);
}

// The reader window's command names, their triggering and visibility, the
// enabling and checking of the actions for the active document, the two
// tool-bar boxes and the zoom menu, and the slots that forward the page
// display, navigation and zoom actions to the active frame.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCamera>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <QProgressBar>
#include "VexoPDFView.h"
#include "VexoReader.h"
#include "VexoReaderActions.h"
#include "VexoReaderEvents.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/storage/rf_autosave.h"
#include "framework/storage/rf_autosave_upload_thread.h"
#include "pdf/pdf_interform.h"

// ------------------------------------------------------------ command names

QAction* VexoReader::GetAction(const QString& objectName) const {
  return m_ActionsByName.value(objectName);
}

const QMap<QString, QAction*>& VexoReader::getActionMapping() {
  if (m_ActionMapping.isEmpty()) {
    int count = 0;
    const VexoActionInfo* table = VexoActionTable(&count);
    for (int i = 0; i < count; i++)
      if (table[i].command)
        m_ActionMapping.insert(QString::fromLatin1(table[i].command), m_Actions[i]);
  }
  return m_ActionMapping;
}

QAction* VexoReader::GetCommandItem(const QString& name) const {
  if (name == QLatin1String(kVexoZoomItemName)) return m_pZoomItem;
  if (name == QLatin1String(kVexoPageModeItemName)) return m_pPageDisplayItem;
  if (name == QLatin1String(kVexoPageNumberItemName)) return m_pPageNumberItem;
  if (name == QLatin1String(kVexoAnnotItemName)) return m_pAnnotToolItem;
  return nullptr;
}

bool VexoReader::TriggerTool(const QString& name) {
  // Deferred: the action's handler never runs inside the caller.
  QCoreApplication::postEvent(this, new CRF_CommandEvent(name), Qt::LowEventPriority);
  return true;
}

void VexoReader::RunCommand(const QString& name) {
  // Looked up in the fixed table only: the page's text never names a slot.
  QAction* action = getActionMapping().value(name);
  if (action) action->activate(QAction::Trigger);
}

bool VexoReader::IsCommandVisible(const QString& name) {
  QAction* action = GetCommandItem(name);
  if (!action) action = getActionMapping().value(name);
  return action && action->isVisible();
}

bool VexoReader::SetCommandVisible(const QString& name, bool visible) {
  QAction* action = GetCommandItem(name);
  if (!action) action = getActionMapping().value(name);
  if (!action) return false;
  action->setVisible(visible);
  HideReductantSeperators();
  return true;
}

void VexoReader::HideReductantSeperators() {
  if (m_pToolBar) VexoTidySeparators(m_pToolBar->actions());
}

// ------------------------------------------------------------ tools

VexoPDFView* VexoReader::ActiveView() const {
  return m_pActiveFrame && m_pActiveFrame->GetDocument() ? m_pActiveFrame->GetCurrentPDFView()
                                                         : nullptr;
}

QString VexoReader::GetCurrentTool() const {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  IRF_ToolHandler* tool = doc ? doc->GetCurrentToolHandler() : nullptr;
  return tool ? QString::fromUtf8(tool->GetName().c_str()) : QString();
}

void VexoReader::SetCurrentTool(const QString& name) {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  if (!doc) return;
  IRF_ToolHandler* tool = doc->GetToolHandlerByName(name.toUtf8().constData());
  if (tool) doc->SetCurrentToolHandler(tool);
}

// ------------------------------------------------------------ enabling

void VexoReader::enableUI(int enable) {
  m_nEnableUI++;
  if (m_Actions.isEmpty()) return;
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  VexoPDFView* view = ActiveView();
  const bool on = enable != 0;
  const bool e = on && doc;
  if (!doc) {
    m_pZoomEdit->setText(QStringLiteral("100%"));
    m_pPageNumberEdit->setText(QStringLiteral("0"));
    m_pPageCountLabel->setText(QStringLiteral("/0"));
  }
  const bool readOnlyFile = doc && doc->IsFileReadOnly();
  const bool bit32 = doc && (doc->GetPermissions() & 32);
  const bool annot = doc && m_bAnnotatePermission && !readOnlyFile && doc->IsInitialized() && bit32;
  const bool mark = doc && m_bMarkPermission && !readOnlyFile && bit32;
  const bool print = doc && m_bPrint && doc->IsInitialized() && (doc->GetPermissions() & 4);
  auto set = [this](const char* name, bool enabled) {
    QAction* a = m_ActionsByName.value(QString::fromLatin1(name));
    Q_ASSERT(a);
    a->setEnabled(enabled);
  };
  for (QWidget* w :
       {static_cast<QWidget*>(m_pZoomEdit), static_cast<QWidget*>(m_pZoomButton),
        static_cast<QWidget*>(m_pPageNumberEdit), static_cast<QWidget*>(m_pPageCountLabel)})
    w->setEnabled(e);
  set("actionFile_Open", on);
  for (const char* name : {"actionFile_Save",
                           "actionFile_SaveAs",
                           "actionFile_Close",
                           "actionFile_Email",
                           "actionFile_Search",
                           "actionFile_Properties",
                           "actionPageDisplay_FullScreen",
                           "actionPageDisplay_SinglePageContinuous",
                           "actionPageDisplay_SinglePage",
                           "actionPageDisplay_TwoUp",
                           "actionPageDisplay_TwoUpContinuous",
                           "actionSplitView",
                           "actionPageDisplay_RotateCounterclockwise",
                           "actionPageDisplay_RotateClockwise",
                           "actionPageNavigation_GotoPage",
                           "actionSelectZoom_SelectTool",
                           "actionSelectZoom_HandTool",
                           "actionObjectView",
                           "actionSelectZoom_ZoomOut",
                           "actionSelectZoom_ZoomIn",
                           "actionSelectZoom_ZoomTo",
                           "actionSelectZoom_ActualSize",
                           "actionSelectZoom_FitWidth",
                           "actionSelectZoom_FitHeight",
                           "actionSelectZoom_FitPage",
                           "actionSelectZoom_LoupeTool",
                           "actionSelectZoom_SnapshotTool",
                           "actionFind_FindText",
                           "actionView_Rulers",
                           "actionHandwriting",
                           "actionNavigate_Dictionary",
                           "actionSignature_Panel",
                           "actionExportAllText",
                           "actionExportAllVersions",
                           "actionExportTextPDF"})
    set(name, e);
  set("actionFile_Print", e && print);
  const bool nav = on && view;
  set("actionPageNavigation_FirstPage", nav && !view->IsFirstPage());
  set("actionPageNavigation_PreviousPage", nav && view->CanGotoPrevPage());
  set("actionPageNavigation_NextPage", nav && view->CanGotoNextPage());
  set("actionPageNavigation_LastPage", nav && !view->IsLastPage());
  set("actionPageNavigation_PreviousView", nav && view->CanGotoPreviousView());
  set("actionPageNavigation_NextView", nav && view->CanGotoNextView());
  set("actionSignature_Sign", e && doc->CanAnnotSign());
  set("actionSignature_Review", e && doc->CanReview());
  set("actionSignature_Certify", e && doc->CanCertify());
  set("actionSignature_Seal", on);
  set("actionCameraOCR", e && canCameraOCR());
  for (const char* name :
       {"actionAnnotTool_Line", "actionAnnotTool_Arrow", "actionAnnotTool_Square",
        "actionAnnotTool_Circle", "actionAnnotTool_Textbox", "actionAnnotTool_Callout",
        "actionAnnotTool_Caret", "actionAnnotTool_Replace", "actionAnnotTool_Strikeout",
        "actionAnnotTool_Underline", "actionAnnotTool_Highlight", "actionAnnotTool_Ink",
        "actionFieldCheck"})
    set(name, e && annot);
  set("actionAnnotTool_Mark", e && mark);
  const bool child = e && doc->GetParentDocument();
  set("actionBackToMain", child);
  m_ActionsByName.value(QStringLiteral("actionBackToMain"))->setVisible(child);
  HideReductantSeperators();
}

bool VexoReader::canCameraOCR() {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  if (!doc || !HasCamera()) return false;
  if (getFormType() == 1) return true;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(doc->GetFocusAnnot());
  return widget && widget->IsWidget() && widget->GetFieldType() == PDF_FIELDTYPE_TEXTFIELD;
}

int VexoReader::getFormType() const {
  if (m_FileParams.isEmpty()) return 0;
  const QJsonDocument json = QJsonDocument::fromJson(m_FileParams.toUtf8());
  if (!json.isObject()) return 0;
  return json.object().value(QStringLiteral("gcp_form_type")).toInt(0);
}

void VexoReader::SetSeal(int state) {
  if (state == m_nSealState) return;
  m_nSealState = state;
  QAction* seal = m_ActionsByName.value(QStringLiteral("actionSignature_Seal"));
  if (!seal) return;
  seal->setIcon(
      QIcon(state ? QStringLiteral(":/VexoReader/Resources/signature/signature_seal_valid.png")
                  : QStringLiteral(":/VexoReader/Resources/signature/signature_seal.png")));
}

// ------------------------------------------------------------ view controls

void VexoReader::UpdateUI() {
  VexoPDFView* view = ActiveView();
  if (!view || m_Actions.isEmpty()) return;
  enableUI(1);
  m_pZoomEdit->setText(VexoZoomText(view->GetZoom()));
  const QString page = QString::number(view->GetCurrentPageIndex() + 1);
  if (page != m_pPageNumberEdit->text()) {
    m_pPageNumberEdit->setText(page);
    ExecFireFunc(QStringLiteral("currentPageChanged"), QStringList());
  }
  m_pPageCountLabel->setText(QStringLiteral("/") +
                             QString::number(m_pActiveFrame->GetDocument()->GetPageCount()));
}

void VexoReader::OnUpdateToolbarsUI() {
  if (!m_pActiveFrame || m_Actions.isEmpty()) return;
  auto A = [this](const char* name) { return m_ActionsByName.value(QString::fromLatin1(name)); };
  VexoPDFView* view = ActiveView();
  if (view) {
    switch (view->GetFitMode()) {
      case RF_ZOOM_VALUE:
        m_pCustomZoomAction->setChecked(true);
        break;
      case RF_ZOOM_ACTUAL:
        A("actionSelectZoom_ActualSize")->setChecked(true);
        break;
      case RF_ZOOM_FITPAGE:
        A("actionSelectZoom_FitPage")->setChecked(true);
        break;
      case RF_ZOOM_FITWIDTH:
        A("actionSelectZoom_FitWidth")->setChecked(true);
        break;
      case RF_ZOOM_FITHEIGHT:
        A("actionSelectZoom_FitHeight")->setChecked(true);
        break;
      default:
        break;
    }
    const char* const modes[] = {"actionPageDisplay_SinglePage",
                                 "actionPageDisplay_SinglePageContinuous",
                                 "actionPageDisplay_TwoUp", "actionPageDisplay_TwoUpContinuous"};
    const int mode = view->GetShowMode();
    if (mode >= 0 && mode < 4) {
      QAction* a = A(modes[mode]);
      m_pPageDisplayButton->setDefaultAction(a);
      a->setChecked(true);
    }
  }
  static const struct {
    const char* tool;
    const char* action;
  } kTools[] = {{"tool_snapshot", "actionSelectZoom_SnapshotTool"},
                {"tool_select", "actionSelectZoom_SelectTool"},
                {"tool_object_view", "actionObjectView"},
                {"tool_sign", "actionSignature_Sign"},
                {"tool_review", "actionSignature_Review"},
                {"tool_certify", "actionSignature_Certify"},
                {"tool_line", "actionAnnotTool_Line"},
                {"tool_arrow", "actionAnnotTool_Arrow"},
                {"tool_square", "actionAnnotTool_Square"},
                {"tool_circle", "actionAnnotTool_Circle"},
                {"tool_textbox", "actionAnnotTool_Textbox"},
                {"tool_callout", "actionAnnotTool_Callout"},
                {"tool_mark", "actionAnnotTool_Mark"},
                {"tool_caret", "actionAnnotTool_Caret"},
                {"tool_replace", "actionAnnotTool_Replace"},
                {"tool_strikeout", "actionAnnotTool_Strikeout"},
                {"tool_underline", "actionAnnotTool_Underline"},
                {"tool_highlight", "actionAnnotTool_Highlight"},
                {"tool_ink", "actionAnnotTool_Ink"},
                {"tool_field_check", "actionFieldCheck"}};
  const QString tool = GetCurrentTool();
  if (tool.isEmpty()) {
    A("actionSelectZoom_HandTool")->setChecked(true);
  } else {
    for (const auto& t : kTools)
      if (tool == QLatin1String(t.tool)) A(t.action)->setChecked(true);
  }
  A("actionHandwriting")->setChecked(m_bHandwritingMode != 0);
  A("actionSplitView")->setChecked(m_pActiveFrame->IsViewSplitted());
  A("actionSignature_Panel")->setChecked(m_pActiveFrame->GetNavigateMode() == 5);
}

void VexoReader::on_m_PageNumberEdit_returnPressed() {
  VexoPDFView* view = ActiveView();
  if (!view) return;
  int page = 0;
  if (VexoParsePageNumber(m_pPageNumberEdit->text(), m_pActiveFrame->GetDocument()->GetPageCount(),
                          &page)) {
    view->GotoPage(page - 1);
    // The keyboard goes back to the pages (PgDn, Ctrl+R at once).
    view->setFocus();
    return;
  }
  MessageBoxWarning(tr("Prompt"), tr("Invalid number"), QMessageBox::Ok, QMessageBox::NoButton);
  m_pPageNumberEdit->setText(QString::number(view->GetCurrentPageIndex() + 1));
}

void VexoReader::on_m_ZoomEditbox_returnPressed() {
  VexoPDFView* view = ActiveView();
  if (!view) return;
  double percent = 0;
  if (!VexoParseZoomPercent(m_pZoomEdit->text(), &percent)) {
    MessageBoxWarning(tr("Prompt"), tr("Invalid number"), QMessageBox::Ok, QMessageBox::NoButton);
    return;
  }
  view->Zoom(float(percent / 100));
  QAction* entry = m_ZoomActions.value(VexoZoomEntryText(percent));
  (entry ? entry : m_pCustomZoomAction)->setChecked(true);
  view->setFocus();
}

void VexoReader::on_zoomMenuActionTriggerd(QAction* action) {
  VexoPDFView* view = ActiveView();
  if (!view || !action) return;
  if (m_ZoomActions.value(action->text()) != action) return;
  QString text = action->text();
  text.chop(1);
  view->Zoom(float(text.toDouble() / 100));
  action->setChecked(true);
}

// ------------------------------------------------------------ upload reports

void VexoReader::syncUploadProgress(const QString& text, int minimum, int maximum, int value) {
  QProgressBar* bar = GetProgressBar();
  if (!bar) return;
  bar->setFormat(text);
  bar->setMinimum(minimum);
  bar->setMaximum(maximum);
  bar->setValue(value);
  bar->show();
}

void VexoReader::syncUploadFinished() {
  if (m_pUploadThread)
    for (const QString& failed : m_pUploadThread->GetFailedList())
      RF_Log(RF_LOG_READER, "syncUploadFailed: %s", failed.toUtf8().constData());
  if (QProgressBar* bar = GetProgressBar()) bar->hide();
}

void VexoReader::clearAutoSaveRecordsByFiledID(const QString& fileId) {
  RF_ClearAutoSaveRecordsByFiledID(fileId);
}

void VexoReader::updateAutoSaveRecordStatus(const QMap<QString, QVariant>& record, int status) {
  RF_UpdateAutoSaveRecordStatus(record, status);
}

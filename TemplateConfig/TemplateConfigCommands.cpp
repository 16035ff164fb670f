// The designer window's toolbar commands.
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QToolButton>

#include "../reader/VexoReader/VexoAboutDialog.h"
#include "../reader/VexoReader/VexoDocumentPropertiesDlg.h"
#include "../reader/modules/FormDesigner/PFD_Module.h"
#include "TemplateConfig.h"
#include "VexoFormSettingDialog.h"
#include "VexoPdfDesigner.h"
#include "designer_fields.h"
#include "field_replace_dialog.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"

void TemplateConfig::on_actionOpen_triggered() {
  QString path = AskOpenFileName(
      QStringLiteral("Open"),
      QStringLiteral("PDF File(*.pdf);;Word File(*.doc *.docx);;PowerPoint File(*.ppt "
                     "*.pptx);;Excel File(*.xls *.xlsx)"));
  if (path.isEmpty()) return;
  path = QDir::toNativeSeparators(path);
  OpenFile(RF_QString2VXWS(path).c_str(), 0);
}

void TemplateConfig::on_actionSave_triggered() { Save(); }

void TemplateConfig::on_actionSaveAs_triggered() {
  CRF_Document* doc = ActiveDocument();
  if (!doc) return;
  QString path = AskSaveFileName(QStringLiteral("Save As"), RF_VXWS2QString(doc->m_wsTitle.c_str()),
                                 QStringLiteral("PDF File(*.pdf)"), true);
  if (path.isEmpty()) return;
  path = QDir::toNativeSeparators(path);
  if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
    path += QStringLiteral(".pdf");
  SaveAs(RF_QString2VXWS(path).c_str());
}

void TemplateConfig::on_actionClose_triggered() {
  if (!m_pActiveFrame) return;
  if (QMdiSubWindow* sub = findMdiSubWindow(m_pActiveFrame->GetDocument())) sub->close();
}

void TemplateConfig::on_actionPrint_triggered() {
  if (m_pActiveFrame) m_pActiveFrame->PrintDocument();
}

void TemplateConfig::on_actionProperties_triggered() {
  if (!m_pActiveFrame) return;
  VexoDocumentPropertiesDlg dialog(this, nullptr);
  RunDialog(&dialog);
}

void TemplateConfig::on_actionFullScreen_triggered() { ShowFullScreen(1); }

void TemplateConfig::on_actionFirstPage_triggered() {
  if (m_pActiveFrame) m_pActiveFrame->GotoFirstPage();
}

void TemplateConfig::on_actionPreviousPage_triggered() {
  if (m_pActiveFrame) m_pActiveFrame->GotoPrevPage();
}

void TemplateConfig::on_actionNextPage_triggered() {
  if (m_pActiveFrame) m_pActiveFrame->GotoNextPage();
}

void TemplateConfig::on_actionLastPage_triggered() {
  if (m_pActiveFrame) m_pActiveFrame->GotoLastPage();
}

void TemplateConfig::on_actionZoomOut_triggered() {
  if (m_pActiveFrame) m_pActiveFrame->ZoomOut();
}

void TemplateConfig::on_actionZoomIn_triggered() {
  if (m_pActiveFrame) m_pActiveFrame->ZoomIn();
}

void TemplateConfig::SetFitMode(QAction* action, bool on, int mode) {
  if (!on || !m_pActiveFrame) return;
  m_pZoomButton->setDefaultAction(action);
  if (m_pActiveFrame->GetFitMode() != mode) m_pActiveFrame->SwitchFitMode(mode);
}

void TemplateConfig::on_actionActualSize_toggled(bool on) { SetFitMode(actionActualSize, on, 2); }
void TemplateConfig::on_actionFitWidth_toggled(bool on) { SetFitMode(actionFitWidth, on, 4); }
void TemplateConfig::on_actionFitHeight_toggled(bool on) { SetFitMode(actionFitHeight, on, 5); }
void TemplateConfig::on_actionFitPage_toggled(bool on) { SetFitMode(actionFitPage, on, 3); }

void TemplateConfig::on_actionAbout_triggered() {
  CRF_App* app = CRF_App::Get();
  VexoAboutDialog dialog(this, app ? app->GetDialogParentWidget(this) : nullptr);
  RunDialog(&dialog);
}

void TemplateConfig::on_actionImport_triggered() {
  if (!m_pActiveFrame) return;
  const QString path = AskOpenFileName(QStringLiteral("Import"), QStringLiteral("XML File(*.xml)"));
  if (!path.isEmpty()) m_pActiveFrame->ImportFormConfig(path);
}

void TemplateConfig::on_actionExport_triggered() {
  if (!m_pActiveFrame) return;
  const QString path = AskSaveFileName(QStringLiteral("Export"), QString(),
                                       QStringLiteral("XML File(*.xml)"), false);
  if (!path.isEmpty()) m_pActiveFrame->ExportFormConfig(path);
}

void TemplateConfig::on_actionAddDict_triggered() {
  if (!m_pActiveFrame) return;
  const QString path =
      AskOpenFileName(QStringLiteral("Import"), QStringLiteral("TXT File(*.txt);;CSV File(*.csv)"));
  if (!path.isEmpty()) m_pActiveFrame->AddFormDict(path);
}

void TemplateConfig::on_actionViewSource_toggled(bool on) {
  if (m_pActiveFrame) m_pActiveFrame->ShowSourceCode(on ? 1 : 0);
}

void TemplateConfig::SetRightPanel(QAction* action, bool on, int mode) {
  if (!on || !m_pActiveFrame) return;
  m_pPanelButton->setDefaultAction(action);
  m_pActiveFrame->SetRightPanelMode(static_cast<RF_RPanelMode>(mode));
}

void TemplateConfig::on_actionTools_toggled(bool on) { SetRightPanel(actionTools, on, 0); }
void TemplateConfig::on_actionFieldSetting_toggled(bool on) {
  SetRightPanel(actionFieldSetting, on, 1);
}
void TemplateConfig::on_actionDataDefinitions_toggled(bool on) {
  SetRightPanel(actionDataDefinitions, on, 2);
}

void TemplateConfig::on_actionFieldReplace_triggered() {
  if (!m_pActiveFrame) return;
  CRF_App* app = CRF_App::Get();
  VexoFieldReplaceDialog dialog(this, app ? app->GetDialogParentWidget(this) : nullptr);
  RunDialog(&dialog);
}

void TemplateConfig::on_actionFieldSelect_triggered() {
  CRF_Document* doc = ActiveDocument();
  if (!doc) return;
  IRF_ToolHandler* tool = doc->GetToolHandlerByName("tool_field_select");
  if (!tool) return;
  doc->SetCurrentToolHandler(doc->GetCurrentToolHandler() == tool ? nullptr : tool);
}

void TemplateConfig::SetFieldLabelMode(int mode) {
  m_nFieldLabelMode = mode;
  // The design view draws the labels.
  if (CPFD_Module* module = dynamic_cast<CPFD_Module*>(GetModuleByName("module_form_designer")))
    if (module->GetDesigner()) module->GetDesigner()->SetLabelMode(mode);
}

void TemplateConfig::SetFieldLabel(QAction* action, bool on, int mode) {
  CRF_Document* doc = ActiveDocument();
  if (!on || !doc) return;
  m_pLabelButton->setDefaultAction(action);
  if (m_nFieldLabelMode == mode) return;
  SetFieldLabelMode(mode);
  doc->UpdateAllViews(nullptr);
  OnUpdateToolbarsUI();
}

void TemplateConfig::on_actionFieldLabelName_toggled(bool on) {
  SetFieldLabel(actionFieldLabelName, on, 0);
}
void TemplateConfig::on_actionFieldLabelType_toggled(bool on) {
  SetFieldLabel(actionFieldLabelType, on, 1);
}

void TemplateConfig::on_actionSetting_triggered() {
  VexoFormSettingDialog dialog(this, this);
  RunDialog(&dialog);
}

void TemplateConfig::on_actionConfuseFields_triggered() {
  CRF_Document* doc = ActiveDocument();
  if (!doc) return;
  ::ConfuseFields(this, doc);
  if (m_pActiveFrame) m_pActiveFrame->ReloadFieldsWidget();
}

void TemplateConfig::on_actionSyncFieldsByDataSpec_triggered() {
  CRF_Document* doc = ActiveDocument();
  if (!doc) return;
  QStringList refused;
  ::SyncFieldsByDataSpec(this, doc, &refused);
  if (m_pActiveFrame) m_pActiveFrame->ReloadFieldsWidget();
  if (refused.isEmpty()) return;
  for (const QString& line : refused)
    RF_Log(RF_LOG_CONFIG, "data definition refused: %s", RF_EncryptLog(line).toUtf8().constData());
  TellPerson(
      tr("Data definitions"),
      tr("Not every field took its data definition:\n%1").arg(refused.join(QLatin1Char('\n'))));
}

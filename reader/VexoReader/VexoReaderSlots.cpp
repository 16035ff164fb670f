// The slots of the window's actions, connected by object name. Those of
// page display, rotation, navigation, zoom, fit, split view, full screen,
// close and open forward to the active frame; the others are placeholders
// for the operations that come with the window's later parts.
#include <QDir>
#include <QWidget>

#include "VexoPDFView.h"
#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_dialogs.h"

QString VexoReader::AskOpenFileName() {
  return RF_GetOpenFileName(this, tr("Open"), QString(), QStringLiteral("PDF File(*.pdf)"));
}

void VexoReader::SetShowModeOf(int mode, bool checked) {
  VexoPDFView* view = ActiveView();
  if (!checked || !view || view->GetShowMode() == mode) return;
  view->SwitchLayout(mode);
}

void VexoReader::SetFitModeOf(int mode, bool checked) {
  VexoPDFView* view = ActiveView();
  if (!checked || !view || view->GetFitMode() == mode) return;
  view->SwitchFitMode(mode);
}

void VexoReader::on_actionFile_Open_triggered() {
  const QString path = AskOpenFileName();
  if (path.isEmpty()) return;
  OpenFile(RF_QString2VXWS(QDir::toNativeSeparators(path)).c_str(), 0);
}

void VexoReader::on_actionFile_Save_triggered() { Save(); }

void VexoReader::on_actionFile_SaveAs_triggered() {}

void VexoReader::on_actionFile_Close_triggered() {
  if (m_pActiveFrame && m_pActiveFrame->parentWidget()) m_pActiveFrame->parentWidget()->close();
}

void VexoReader::on_actionFile_Print_triggered() {}

void VexoReader::on_actionFile_Email_triggered() {}

void VexoReader::on_actionFile_Search_triggered() {}

void VexoReader::on_actionFile_Properties_triggered() {}

void VexoReader::on_actionPageDisplay_FullScreen_triggered() { ShowFullScreen(1); }

void VexoReader::on_actionPageDisplay_SinglePageContinuous_triggered(bool checked) {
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

void VexoReader::on_actionSelectZoom_SelectTool_toggled(bool) {}

void VexoReader::on_actionSelectZoom_HandTool_toggled(bool) {}

void VexoReader::on_actionSelectZoom_ZoomOut_triggered() {
  if (VexoPDFView* view = ActiveView()) view->ZoomOut();
}

void VexoReader::on_actionSelectZoom_ZoomIn_triggered() {
  if (VexoPDFView* view = ActiveView()) view->ZoomIn();
}

void VexoReader::on_actionSelectZoom_ZoomTo_triggered() {}

void VexoReader::on_actionSelectZoom_ActualSize_toggled(bool checked) {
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

void VexoReader::on_actionSelectZoom_SnapshotTool_toggled(bool) {}

void VexoReader::on_actionFind_FindText_triggered() {}

void VexoReader::on_actionView_Rulers_triggered() {}

void VexoReader::on_actionHelp_About_triggered() {}

void VexoReader::on_actionSignature_Sign_toggled(bool) {}

void VexoReader::on_actionSignature_Certify_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Line_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Arrow_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Square_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Circle_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Textbox_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Callout_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Underline_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Strikeout_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Caret_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Replace_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Highlight_toggled(bool) {}

void VexoReader::on_actionAnnotSetting_triggered() {}

void VexoReader::on_actionSplitView_triggered() {
  if (ActiveView()) m_pActiveFrame->SetViewSplitted(m_pActiveFrame->IsViewSplitted() ? 0 : 1);
}

void VexoReader::on_actionSignatureSetting_triggered() {}

void VexoReader::on_actionHandwriting_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Ink_toggled(bool) {}

void VexoReader::on_actionSignature_Review_toggled(bool) {}

void VexoReader::on_actionAnnotTool_Mark_triggered(bool) {}

void VexoReader::on_actionNavigate_Dictionary_toggled(bool) {}

void VexoReader::on_actionSignature_Seal_triggered() {}

void VexoReader::on_actionSignature_Panel_triggered() {}

void VexoReader::on_actionBackToMain_triggered() {}

void VexoReader::on_actionExportAllVersions_triggered() {}

void VexoReader::on_actionExportTextPDF_triggered() {}

void VexoReader::on_actionButtonTest_triggered() {}

void VexoReader::on_actionCameraOCR_triggered() {}

void VexoReader::on_actionExportFormData_triggered() {}

void VexoReader::on_actionExportModifyRecords_triggered() {}

void VexoReader::on_actionObjectView_toggled(bool) {}

void VexoReader::on_actionExternalBack_triggered() {}

void VexoReader::on_actionExternalCustom_triggered() {}

void VexoReader::on_actionClearAllSignatures_triggered() {}

void VexoReader::on_actionExportAllText_triggered() {}

void VexoReader::on_actionFieldCheck_toggled(bool) {}

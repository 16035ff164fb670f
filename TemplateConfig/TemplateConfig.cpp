// The designer window: construction, toolbar, sub-windows and activation.
#include "TemplateConfig.h"

#include <QCloseEvent>
#include <QMdiArea>

TemplateConfigMdiSubWindow::TemplateConfigMdiSubWindow(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
}

void TemplateConfigMdiSubWindow::closeEvent(QCloseEvent* event) {
  QMdiSubWindow::closeEvent(event);
}

TemplateConfig::TemplateConfig(QWidget* parent, int viewMode)
    : QMainWindow(parent, Qt::WindowFlags()), CRF_Reader(), m_nViewMode(viewMode) {
  m_pMdiArea = new QMdiArea(this);
  setCentralWidget(m_pMdiArea);
  SetMainWidget(this);
}

TemplateConfig::~TemplateConfig() {}

int TemplateConfig::OpenFile(const wchar_t*, int) { return 0; }
int TemplateConfig::OpenURL(const wchar_t* url) { return OpenURL(url, L""); }
int TemplateConfig::OpenURL(const wchar_t* url, const wchar_t* saveURL) {
  return OpenURL(url, saveURL, nullptr);
}
int TemplateConfig::OpenURL(const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
int TemplateConfig::Save() { return 0; }
int TemplateConfig::SaveURL(const vx_wstring& url, int flag, CRF_ModifyRecord* record) {
  return SaveURL(url.c_str(), flag != 0, record);
}
int TemplateConfig::SaveURL(const wchar_t*, bool, CRF_ModifyRecord*) { return 0; }
int TemplateConfig::SaveAs(const wchar_t*) { return 0; }
int TemplateConfig::Close(CRF_Document*) { return 0; }
int TemplateConfig::SetCurrentDocument(CRF_Document*) { return 0; }
int TemplateConfig::SetDocumentActive(CRF_Document*) { return 0; }
void TemplateConfig::OnUpdateTitle(CRF_Document*, int) {}
void TemplateConfig::ShowFullScreen(int) {}
void TemplateConfig::OnUpdateToolbarsUI() {}
void TemplateConfig::UpdateUI() {}
bool TemplateConfig::TriggerTool(const QString&) { return false; }
CRF_Document* TemplateConfig::openURLStream(const wchar_t*, const vx_wstring&, int,
                                            const vx_wstring&, const vx_wstring&, const vx_wstring&,
                                            const vx_wstring&, const RF_LayoutScroll&,
                                            CRF_Document*) {
  return nullptr;
}
void TemplateConfig::enableUI(int) {}
QMdiSubWindow* TemplateConfig::findMdiSubWindow(CRF_Document*) const { return nullptr; }
QMdiSubWindow* TemplateConfig::findMdiSubWindow(const vx_wstring&, const vx_wstring&) const {
  return nullptr;
}
QMdiSubWindow* TemplateConfig::findMdiSubWindowByFilePath(const QString&) const { return nullptr; }
bool TemplateConfig::ImportDictData(const QString&) { return false; }
bool TemplateConfig::ImportDataSpec(const QString&) { return false; }
void TemplateConfig::ReloadDataSpecWidget() {}
QString TemplateConfig::GetFieldsJson() { return QString(); }
QString TemplateConfig::GetFieldJson(const QString&) { return QString(); }
int TemplateConfig::IsPreviewMode() const { return IsDesignMode() ? 0 : 1; }

void TemplateConfig::on_actionOpen_triggered() {}
void TemplateConfig::on_actionSave_triggered() {}
void TemplateConfig::on_actionSaveAs_triggered() {}
void TemplateConfig::on_actionClose_triggered() {}
void TemplateConfig::on_actionPrint_triggered() {}
void TemplateConfig::on_actionProperties_triggered() {}
void TemplateConfig::on_actionFullScreen_triggered() {}
void TemplateConfig::on_actionFirstPage_triggered() {}
void TemplateConfig::on_actionPreviousPage_triggered() {}
void TemplateConfig::on_actionNextPage_triggered() {}
void TemplateConfig::on_actionLastPage_triggered() {}
void TemplateConfig::on_actionZoomOut_triggered() {}
void TemplateConfig::on_actionZoomIn_triggered() {}
void TemplateConfig::on_actionActualSize_toggled(bool) {}
void TemplateConfig::on_actionFitWidth_toggled(bool) {}
void TemplateConfig::on_actionFitHeight_toggled(bool) {}
void TemplateConfig::on_actionFitPage_toggled(bool) {}
void TemplateConfig::on_actionAbout_triggered() {}
void TemplateConfig::on_actionImport_triggered() {}
void TemplateConfig::on_actionExport_triggered() {}
void TemplateConfig::on_actionAddDict_triggered() {}
void TemplateConfig::on_actionViewSource_toggled(bool) {}
void TemplateConfig::on_actionDataSpec_toggled(bool) {}
void TemplateConfig::on_actionFieldSetting_toggled(bool) {}
void TemplateConfig::on_actionTools_toggled(bool) {}
void TemplateConfig::on_actionFieldReplace_triggered() {}
void TemplateConfig::on_actionFieldSelect_triggered() {}
void TemplateConfig::on_actionFieldLabelName_toggled(bool) {}
void TemplateConfig::on_actionFieldLabelType_toggled(bool) {}
void TemplateConfig::on_actionSetting_triggered() {}
void TemplateConfig::on_actionConfuseFields_triggered() {}
void TemplateConfig::on_actionSyncFieldsByDataSpec_triggered() {}
void TemplateConfig::openURLStream(VX_LPCWSTR, VX_LPCWSTR, VX_BOOL, VX_LPCWSTR, VX_LPCWSTR, QString,
                                   QString, RF_LayoutScroll*) {}
void TemplateConfig::openURLStream(VX_LPCWSTR, VX_LPCWSTR, VX_BOOL, VX_LPCWSTR, VX_LPCWSTR, QString,
                                   QString) {}
void TemplateConfig::urlOpenSuccess(VX_LPCWSTR, VX_LPCWSTR, VX_BOOL, VX_LPCWSTR, VX_LPCWSTR) {}
void TemplateConfig::urlOpenFailed(VX_LPCWSTR, int, QString) {}
void TemplateConfig::urlOpenCanceled(VX_LPCWSTR) {}
void TemplateConfig::urlSaveSuccess(VX_LPCWSTR, VX_LPCWSTR, VX_BOOL) {}
void TemplateConfig::urlSaveFailed(VX_LPCWSTR, VX_LPCWSTR, VX_BOOL, int, QString) {}
void TemplateConfig::urlSaveCanceled(VX_LPCWSTR, VX_LPCWSTR, VX_BOOL) {}
void TemplateConfig::ConfuseFields() {}
void TemplateConfig::SyncFieldsByDataSpec() {}
void TemplateConfig::focusInEvent(QFocusEvent*) {}
void TemplateConfig::closeEvent(QCloseEvent* event) { event->accept(); }
void TemplateConfig::dragEnterEvent(QDragEnterEvent*) {}
void TemplateConfig::dropEvent(QDropEvent*) {}
int TemplateConfig::MessageBoxWarning(const QString&, const QString&) { return 0; }
int TemplateConfig::MessageBoxInformation(const QString&, const QString&) { return 0; }
QString TemplateConfig::AskOpenFileName(const QString&, const QString&) { return QString(); }
QString TemplateConfig::AskSaveFileName(const QString&, const QString&, const QString&, bool) {
  return QString();
}
int TemplateConfig::RunDialog(QDialog*) { return 0; }
void TemplateConfig::subWindowActivated(QMdiSubWindow*) {}
void TemplateConfig::on_pageNumberEdit_returnPressed() {}

// The page's view, navigation and tool methods, and the window, printing,
// mapping and thumbnail methods of the document family that are not about
// opening, saving or uploading. Each hands the request to the reader's own
// action handler, so the page and a tool-bar click take one path.
#include <QBuffer>
#include <QPixmap>

#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/reader/rf_app.h"

namespace {

const char* OnOff(bool on) { return on ? "true" : "false"; }

}  // namespace

const char* VexoReaderActiveX::PageModeSlot(int page_mode) {
  switch (page_mode) {
    case 0:
      return "on_actionPageDisplay_SinglePage_triggered";
    case 2:
      return "on_actionPageDisplay_TwoUp_triggered";
    case 3:
      return "on_actionPageDisplay_TwoUpContinuous_triggered";
    default:
      return "on_actionPageDisplay_SinglePageContinuous_triggered";
  }
}

const char* VexoReaderActiveX::FitModeSlot(int fit_mode) {
  switch (fit_mode) {
    case 0:
      return "on_actionSelectZoom_ActualSize_toggled";
    case 1:
      return "on_actionSelectZoom_FitPage_toggled";
    case 3:
      return "on_actionSelectZoom_FitHeight_toggled";
    default:
      return "on_actionSelectZoom_FitWidth_toggled";
  }
}

void VexoReaderActiveX::RunReaderSlot(const char* slot) {
  QMetaObject::invokeMethod(m_pReader, slot, Qt::DirectConnection);
}

// ------------------------------------------------------------ view and tools

void VexoReaderActiveX::ShowToolBar(bool show) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ShowToolBar(%s)", OnOff(show));
  m_pReader->SetToolbarVisible(show ? 1 : 0);
}

void VexoReaderActiveX::GotoFirstPage() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "GotoFirstPage()");
  RunReaderSlot("on_actionPageNavigation_FirstPage_triggered");
}

void VexoReaderActiveX::GotoLastPage() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "GotoLastPage()");
  RunReaderSlot("on_actionPageNavigation_LastPage_triggered");
}

void VexoReaderActiveX::GotoNextPage() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "GotoNextPage()");
  RunReaderSlot("on_actionPageNavigation_NextPage_triggered");
}

void VexoReaderActiveX::GotoPreviousPage() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "GotoPreviousPage()");
  RunReaderSlot("on_actionPageNavigation_PreviousPage_triggered");
}

void VexoReaderActiveX::GotoNextView() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "GotoNextView()");
  RunReaderSlot("on_actionPageNavigation_NextView_triggered");
}

void VexoReaderActiveX::GotoPreviousView() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "GotoPreviousView()");
  RunReaderSlot("on_actionPageNavigation_PreviousView_triggered");
}

void VexoReaderActiveX::SetPageMode(int page_mode) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetPageMode(%d)", page_mode);
  QMetaObject::invokeMethod(m_pReader, PageModeSlot(page_mode), Qt::DirectConnection,
                            Q_ARG(bool, true));
}

void VexoReaderActiveX::SetFitMode(int fit_mode) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetFitMode(%d)", fit_mode);
  QMetaObject::invokeMethod(m_pReader, FitModeSlot(fit_mode), Qt::DirectConnection,
                            Q_ARG(bool, true));
}

bool VexoReaderActiveX::SetZoom(float zoom) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SetZoom(%f)", static_cast<double>(zoom));
  CRF_DocView* view = m_pReader->ModeView();
  if (!view) return false;
  view->Zoom(zoom / 100.0f);
  return true;
}

bool VexoReaderActiveX::IsToolVisible(QString tool) {
  return m_pReader && m_pReader->IsCommandVisible(tool);
}

bool VexoReaderActiveX::SetToolVisible(QString tool, bool visible) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SetToolVisible(%s, %s)", tool.toUtf8().constData(), OnOff(visible));
  return m_pReader->SetCommandVisible(tool, visible);
}

bool VexoReaderActiveX::GotoField(QString field) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "GotoField(%s)", field.toUtf8().constData());
  return m_pReader->GotoField(field);
}

bool VexoReaderActiveX::ImportHistoryFormData() {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "ImportHistoryFormData()");
  return m_pReader->ImportHistoryFormData();
}

bool VexoReaderActiveX::TriggerTool(QString tool) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "TriggerTool(%s)", tool.toUtf8().constData());
  return m_pReader->TriggerTool(tool);
}

// ------------------------------------------------------------ window and printing

QString VexoReaderActiveX::GetThumbnail() {
  QPixmap picture = grab();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return QString::fromLatin1(png.toBase64());
}

void VexoReaderActiveX::ExitEditMode() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ExitEditMode()");
  if (CRF_Document* doc = ActiveFrameDocument()) doc->SetFocusAnnot(nullptr);
}

void VexoReaderActiveX::SetSDI(bool sdi) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetSDI(%s)", OnOff(sdi));
  m_pReader->SetSDI(sdi);
}

void VexoReaderActiveX::Print() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "Print()");
  RunReaderSlot("on_actionFile_Print_triggered");
}

void VexoReaderActiveX::PrintPages(int from, int to) {
  RF_Log(RF_LOG_READER, "PrintPages(%d, %d)", from, to);
}

void VexoReaderActiveX::PrintAll() { RF_Log(RF_LOG_READER, "PrintAll()"); }

void VexoReaderActiveX::SetFileNameMapping(QString file_name, QString new_file_name) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetFileNameMapping(%s, %s)", file_name.toUtf8().constData(),
         new_file_name.toUtf8().constData());
  m_pReader->m_FileNameMapping.insert(file_name, new_file_name);
}

void VexoReaderActiveX::ActiveDocument(QString file_name) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ActiveDocument(%s)", file_name.toUtf8().constData());
  m_pReader->ActivateDocView(file_name);
}

void VexoReaderActiveX::SetCurrentFileName(QString file_name) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetCurrentFileName(%s)", file_name.toUtf8().constData());
  m_pReader->m_CurrentFileName = file_name;
}

QString VexoReaderActiveX::GetCurrentFileName() {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetCurrentFileName()");
  CRF_Document* doc = ActiveFrameDocument();
  return doc ? RF_VXWS2QString(doc->m_wsTitle.c_str()) : QString();
}

void VexoReaderActiveX::SetDomainMapping(QString from, QString to) {
  RF_Log(RF_LOG_READER, "SetDomainMapping(%s, %s)", from.toUtf8().constData(),
         to.toUtf8().constData());
  if (CRF_App* app = CRF_App::Get()) app->SetDomainMapping(from, to);
}

QString VexoReaderActiveX::GetDomainMapping(QString from) {
  RF_Log(RF_LOG_READER, "GetDomainMapping(%s)", from.toUtf8().constData());
  CRF_App* app = CRF_App::Get();
  return app ? app->GetDomainMapping(from) : QString();
}

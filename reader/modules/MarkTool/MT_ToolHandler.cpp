// The mark tool and its module.
#include "MarkTool/MT_ToolHandler.h"

#include "framework/rf_fieldaccess.h"
#include "framework/rf_modules.h"
#include "framework/rf_reader.h"

CRF_Annot* CMT_ToolHandler::WidgetAt(CRF_PageView* view, vx_point point) const {
  CRF_Page* page = view ? view->GetPage() : nullptr;
  if (!page) return nullptr;
  page->LoadAnnots();
  return page->GetAnnot(view, point, "Widget");
}

void CMT_ToolHandler::FireFieldEvent(const char* event, CRF_Annot* widget) {
  if (!RF_IsFieldActionable(m_pDocument, widget)) return;
  QString json = RF_GetFieldAccess()->GetFieldJson(widget);
  if (json.isEmpty()) return;
  m_pDocument->FireEvent(event, QStringList() << json);
}

int CMT_ToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  return WidgetAt(view, point) ? 1 : 0;
}

int CMT_ToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  CRF_Annot* widget = WidgetAt(view, point);
  if (!widget) return 0;
  FireFieldEvent("markFieldClicked", widget);
  return 1;
}

int CMT_ToolHandler::OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  CRF_Annot* widget = WidgetAt(view, point);
  if (!widget) return 0;
  FireFieldEvent("markFieldDoubleClicked", widget);
  return 1;
}

namespace {

IRF_ToolHandler* CreateMarkTool(CRF_Document* document) { return new CMT_ToolHandler(document); }

}  // namespace

IRF_Module* RF_CreateMarkToolModule(CRF_Reader* reader) {
  return RF_CreateToolModule(reader, "module_mark", "tool_mark", CreateMarkTool);
}

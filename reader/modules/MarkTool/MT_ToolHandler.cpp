// The mark tool and its module.
#include "MarkTool/MT_ToolHandler.h"

#include "framework/form/rf_fieldaccess.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

int CMT_ToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  // The press fires no event; it only reports whether a widget is under the pointer.
  return RF_GetWidgetAt(view, point) ? 1 : 0;
}

int CMT_ToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  // The widget is looked up afresh at the release point, so a press on one field and a release on
  // another names the second.
  CRF_Annot* widget = RF_GetWidgetAt(view, point);
  if (!widget) return 0;
  RF_FireFieldEvent(m_pDocument, "markFieldClicked", widget);
  return 1;
}

int CMT_ToolHandler::OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  CRF_Annot* widget = RF_GetWidgetAt(view, point);
  if (!widget) return 0;
  RF_FireFieldEvent(m_pDocument, "markFieldDoubleClicked", widget);
  return 1;
}

namespace {

IRF_ToolHandler* CreateMarkTool(CRF_Document* document) { return new CMT_ToolHandler(document); }

}  // namespace

IRF_Module* RF_CreateMarkToolModule(CRF_Reader* reader) {
  // The tool name here has to match CMT_ToolHandler::GetName.
  return RF_CreateToolModule(reader, "module_mark", "tool_mark", CreateMarkTool);
}

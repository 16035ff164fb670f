// The text-select module: registers the select tool with its reader.
#include "TextSelect/TS_ToolHandler.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

namespace {

IRF_ToolHandler* CreateSelectTool(CRF_Document* document) { return new CTS_ToolHandler(document); }

}  // namespace

IRF_Module* RF_CreateTextSelectModule(CRF_Reader* reader) {
  return RF_CreateToolModule(reader, "module_text_select", "tool_select", CreateSelectTool);
}

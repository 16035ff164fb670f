// The object-view module: its tool ("tool_object_view") can be made
// current, and takes no pointer input, so the page stays as it is.
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

class COV_ToolHandler : public IRF_ToolHandler {
 public:
  vx_string GetName() const override { return "tool_object_view"; }
};

namespace {

IRF_ToolHandler* CreateObjectViewTool(CRF_Document*) { return new COV_ToolHandler; }

}  // namespace

IRF_Module* RF_CreateObjectViewToolModule(CRF_Reader* reader) {
  return RF_CreateToolModule(reader, "module_object_view", "tool_object_view",
                             CreateObjectViewTool);
}

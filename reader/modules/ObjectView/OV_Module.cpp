// The object-view module: its tool ("tool_object_view") can be made
// current, and takes no pointer input, so the page stays as it is.
#include "framework/rf_docmodel.h"
#include "framework/rf_modules.h"
#include "framework/rf_reader.h"

class COV_ToolHandler : public IRF_ToolHandler {
 public:
  vx_string GetName() const override { return "tool_object_view"; }
};

namespace {

IRF_ToolHandler* CreateObjectViewTool(CRF_Document*) { return new COV_ToolHandler; }

}  // namespace

class COV_Module : public IRF_Module {
 public:
  explicit COV_Module(CRF_Reader* reader) : m_pReader(reader) {
    if (m_pReader) m_pReader->RegisterToolHandlerFactory("tool_object_view", CreateObjectViewTool);
  }
  ~COV_Module() override {
    if (m_pReader) m_pReader->UnregisterToolHandlerFactory("tool_object_view");
  }
  vx_string GetModuleName() const override { return "module_object_view"; }

 private:
  CRF_Reader* m_pReader;
};

IRF_Module* RF_CreateObjectViewToolModule(CRF_Reader* reader) { return new COV_Module(reader); }

// The text-select module: registers the select tool with its reader.
#include "TextSelect/TS_ToolHandler.h"
#include "framework/rf_modules.h"
#include "framework/rf_reader.h"

namespace {

IRF_ToolHandler* CreateSelectTool(CRF_Document* document) { return new CTS_ToolHandler(document); }

}  // namespace

class CTS_Module : public IRF_Module {
 public:
  explicit CTS_Module(CRF_Reader* reader) : m_pReader(reader) {
    if (m_pReader) m_pReader->RegisterToolHandlerFactory("tool_select", CreateSelectTool);
  }
  ~CTS_Module() override {
    if (m_pReader) m_pReader->UnregisterToolHandlerFactory("tool_select");
  }
  vx_string GetModuleName() const override { return "module_text_select"; }

 private:
  CRF_Reader* m_pReader;
};

IRF_Module* RF_CreateTextSelectModule(CRF_Reader* reader) { return new CTS_Module(reader); }

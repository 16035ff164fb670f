#include "framework/reader/rf_modules.h"

#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"

namespace {

// A module whose layer is not built yet: it has its name and registers
// nothing.
class CRF_StandInModule : public IRF_Module {
 public:
  explicit CRF_StandInModule(const char* name) : m_Name(name) {}
  vx_string GetModuleName() const override { return m_Name; }

 private:
  vx_string m_Name;
};

class CRF_ToolModule : public IRF_Module {
 public:
  CRF_ToolModule(CRF_Reader* reader, const char* name, const char* toolName,
                 RF_ToolHandlerFactory factory)
      : m_pReader(reader), m_Name(name), m_ToolName(toolName) {
    if (m_pReader) m_pReader->RegisterToolHandlerFactory(toolName, factory);
  }
  ~CRF_ToolModule() override {
    if (m_pReader) m_pReader->UnregisterToolHandlerFactory(m_ToolName.c_str());
  }
  vx_string GetModuleName() const override { return m_Name; }

 private:
  CRF_Reader* m_pReader;
  vx_string m_Name;
  vx_string m_ToolName;
};

}  // namespace

IRF_Module* RF_CreateToolModule(CRF_Reader* reader, const char* moduleName, const char* toolName,
                                RF_ToolHandlerFactory factory) {
  return new CRF_ToolModule(reader, moduleName, toolName, factory);
}

#define RF_STAND_IN_FACTORY(factory, name) \
  IRF_Module* factory(CRF_Reader*) { return new CRF_StandInModule(name); }

// The script and signature modules live in layers above; JS_InstallModule
// and SG_InstallModule put them here.
RF_STAND_IN_FACTORY(RF_CreateJavaScriptStandIn, "JavaScript")
RF_STAND_IN_FACTORY(RF_CreateSignatureStandIn, "module_signature")
RF_STAND_IN_FACTORY(RF_CreateFormFillerModule, "module_form_filler")
RF_STAND_IN_FACTORY(RF_CreateFormDesignerModule, "module_form_designer")
RF_STAND_IN_FACTORY(RF_CreateFileAttachmentModule, "module_file_attachment")
RF_STAND_IN_FACTORY(RF_CreatePathAnnotModule, "module_path_annot")
// The free-text module lives in the annotation layer; FT_InstallModule
// puts it here.
RF_STAND_IN_FACTORY(RF_CreateFreeTextStandIn, "module_freetext")
// The comment module lives in the annotation layer; CA_InstallModule puts
// it here.
RF_STAND_IN_FACTORY(RF_CreateCommentAnnotStandIn, "module_comment_annot")
RF_STAND_IN_FACTORY(RF_CreateInkAnnotModule, "module_ink")
RF_STAND_IN_FACTORY(RF_CreateFileSelectModule, "module_file_select")

RF_ModuleFactory* RF_GetModuleFactories() {
  static RF_ModuleFactory table[RF_MODULE_COUNT] = {
      RF_CreateJavaScriptStandIn,      RF_CreateTextSelectModule,     RF_CreateObjectViewToolModule,
      RF_CreateSnapshotModule,         RF_CreateFormFillerModule,     RF_CreateFormDesignerModule,
      RF_CreateSignatureStandIn,       RF_CreateFileAttachmentModule, RF_CreatePathAnnotModule,
      RF_CreateFreeTextStandIn,        RF_CreateMarkToolModule,       RF_CreateCommentAnnotStandIn,
      RF_CreateInkAnnotModule,         RF_CreateFileSelectModule,     RF_CreateRichTextModule,
      RF_CreateFieldMultiSelectModule, RF_CreateFieldUserCheckModule};
  return table;
}

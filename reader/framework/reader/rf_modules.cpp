#include "framework/reader/rf_modules.h"

#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_module_commands.h"
#include "framework/reader/rf_reader.h"

namespace {

// A module whose layer is not built yet: it has its name, registers
// nothing and handles no command.
class CRF_StandInModule : public IRF_Module, public IRF_SignatureCommands, public IRF_FillCommands {
 public:
  explicit CRF_StandInModule(const char* name) : m_Name(name) {}
  vx_string GetModuleName() const override { return m_Name; }
  int AddCertifySignature(CRF_PageView*, const pdf_rect&) override { return 0; }
  int AddSignSignature(CRF_PageView*, const pdf_rect&) override { return 0; }
  int AddSignSignatureByField(CRF_PageView*, CRF_Annot*) override { return 0; }
  int AddReviewSignature(CRF_PageView*, const vx_gpoint&, const pdf_rect&, const pdf_form_control*,
                         const vx_array_tmpl<tag_RectPointInfo>&) override {
    return 0;
  }
  int IsSimpleSignatureField(CRF_Annot*) override { return 0; }
  int FillTextField(int, CRF_PageView*, CRF_Annot*, CPDW_Edit*, int, vxi_xml2_node*,
                    CRF_DCDict*) override {
    return 0;
  }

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

IRF_SignatureCommands* RF_GetSignatureCommands(CRF_Reader* reader) {
  return reader ? dynamic_cast<IRF_SignatureCommands*>(reader->GetModuleByName("module_signature"))
                : nullptr;
}

IRF_FillCommands* RF_GetFillCommands(CRF_Reader* reader) {
  return reader ? dynamic_cast<IRF_FillCommands*>(reader->GetModuleByName("module_form_filler"))
                : nullptr;
}

#define RF_STAND_IN_FACTORY(factory, name) \
  IRF_Module* factory(CRF_Reader*) { return new CRF_StandInModule(name); }

// The script and signature modules live in layers above; JS_InstallModule
// and SG_InstallModule put them here.
RF_STAND_IN_FACTORY(RF_CreateJavaScriptStandIn, "JavaScript")
RF_STAND_IN_FACTORY(RF_CreateSignatureStandIn, "module_signature")
RF_STAND_IN_FACTORY(RF_CreateFormFillerModule, "module_form_filler")
RF_STAND_IN_FACTORY(RF_CreateFormDesignerModule, "module_form_designer")
// The file-attachment module lives in the annotation layer; FA_InstallModule
// puts it here.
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

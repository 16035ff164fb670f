// The reader's seventeen module factories, in the order the reader loads
// them. A module registers its handler factories and event handlers with
// its reader when it is made and unregisters them when it is deleted. The
// modules whose layers are not built yet are named stand-ins that register
// nothing. The seven tool modules live in reader/modules: TextSelect (the
// select and snapshot tools), ObjectView, MarkTool, RichText,
// FieldMultiSelect and FieldUserCheck.
#ifndef RF_MODULES_H
#define RF_MODULES_H

class CRF_Document;
class CRF_Reader;
class IRF_AnnotHandler;
class IRF_Module;
class IRF_ToolHandler;

typedef IRF_Module* (*RF_ModuleFactory)(CRF_Reader* reader);

// Slot 0, the script module "JavaScript": a stand-in here, replaced by
// the script layer (JS_InstallModule).
IRF_Module* RF_CreateJavaScriptStandIn(CRF_Reader* reader);
IRF_Module* RF_CreateTextSelectModule(CRF_Reader* reader);
IRF_Module* RF_CreateObjectViewToolModule(CRF_Reader* reader);
IRF_Module* RF_CreateSnapshotModule(CRF_Reader* reader);
IRF_Module* RF_CreateFormFillerModule(CRF_Reader* reader);
IRF_Module* RF_CreateFormDesignerModule(CRF_Reader* reader);
// Slot 6, "module_signature": a stand-in here, replaced by the signature
// layer (SG_InstallModule).
IRF_Module* RF_CreateSignatureStandIn(CRF_Reader* reader);
IRF_Module* RF_CreateFileAttachmentModule(CRF_Reader* reader);
IRF_Module* RF_CreatePathAnnotModule(CRF_Reader* reader);
// Slot 9, "module_freetext": a stand-in, replaced by the annotation layer
// (FT_InstallModule).
IRF_Module* RF_CreateFreeTextStandIn(CRF_Reader* reader);
IRF_Module* RF_CreateMarkToolModule(CRF_Reader* reader);
// Slot 11, "module_comment_annot": a stand-in, replaced by the annotation
// layer (CA_InstallModule).
IRF_Module* RF_CreateCommentAnnotStandIn(CRF_Reader* reader);
IRF_Module* RF_CreateInkAnnotModule(CRF_Reader* reader);
IRF_Module* RF_CreateFileSelectModule(CRF_Reader* reader);
IRF_Module* RF_CreateRichTextModule(CRF_Reader* reader);
IRF_Module* RF_CreateFieldMultiSelectModule(CRF_Reader* reader);
IRF_Module* RF_CreateFieldUserCheckModule(CRF_Reader* reader);

// A module named `moduleName` that offers one tool: it registers
// `factory` under `toolName` with its reader (when there is one) and takes
// it away when deleted. The tool modules are made this way.
IRF_Module* RF_CreateToolModule(CRF_Reader* reader, const char* moduleName, const char* toolName,
                                IRF_ToolHandler* (*factory)(CRF_Document*));

// The link annotations' handler, which every document gets.
IRF_AnnotHandler* RF_CreateLinkAnnotHandler(CRF_Document* document);

const int RF_MODULE_COUNT = 17;
// The factory table; entries may be replaced (null skips the module) by
// the layer that builds the module, and by tests, before readers are made.
RF_ModuleFactory* RF_GetModuleFactories();

#endif  // RF_MODULES_H

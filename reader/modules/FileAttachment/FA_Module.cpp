/*
 * Connects file-attachment annotations to the reader: the installed factory makes a CFA_Module and
 * runs Init, which registers the handler factory by annotation type. Clean, which the destructor
 * also runs, unregisters it under the same type name.
 */
#include "FileAttachment/FA_Module.h"

#include "framework/reader/rf_modules.h"

int CFA_Module::Init() {
  if (m_pReader)
    m_pReader->RegisterAnnotHandlerFactory("FileAttachment", CreateFileAttachmentAnnotHandler);
  return 1;
}

void CFA_Module::Clean() {
  if (m_pReader) m_pReader->UnregisterAnnotHandlerFactory("FileAttachment");
}

IRF_AnnotHandler* CreateFileAttachmentAnnotHandler(CRF_Document*) { return new CFA_AnnotHandler; }

CRF_Annot* CFA_AnnotHandler::NewAnnot(void* pdfAnnot, CRF_Page* page) {
  return new CFA_Annot(static_cast<pdf_annot*>(pdfAnnot), page);
}

void CFA_AnnotHandler::OnDraw(CRF_PageView*, CRF_Annot* annot, vx_render_device* device,
                              const vx_matrix* matrix) {
  if (annot) annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
}

IRF_Module* FA_CreateFileAttachmentModule(CRF_Reader* reader) {
  CFA_Module* module = new CFA_Module(reader);
  module->Init();
  return module;
}

// The index must stay that of the "module_file_attachment" slot.
void FA_InstallModule() { RF_GetModuleFactories()[7] = FA_CreateFileAttachmentModule; }

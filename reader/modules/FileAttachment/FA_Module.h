// The file-attachment module "module_file_attachment": one passive
// annotation handler per document that makes CFA_Annot objects and draws
// their normal appearance. It takes no events, so these annotations are
// never picked in the page view; the attachments panel makes new ones.
#ifndef READER_MODULES_FILEATTACHMENT_FA_MODULE_H
#define READER_MODULES_FILEATTACHMENT_FA_MODULE_H

#include "FileAttachment/FA_Annot.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"

class CFA_Module : public IRF_Module {
 public:
  explicit CFA_Module(CRF_Reader* reader) : m_pReader(reader) {}
  ~CFA_Module() override { Clean(); }
  vx_string GetModuleName() const override { return "module_file_attachment"; }
  int Init();
  void Clean();

 private:
  CRF_Reader* m_pReader;
};

class CFA_AnnotHandler : public IRF_AnnotHandler {
 public:
  vx_string GetType() const override { return "FileAttachment"; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override;
  void ReleaseAnnot(CRF_Annot* annot) override { delete annot; }
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override { return vx_rect(0, 0, 0, 0); }
  using IRF_AnnotHandler::OnDraw;
  void OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;
};

IRF_AnnotHandler* CreateFileAttachmentAnnotHandler(CRF_Document* doc);
// The factory of the reader's module table slot "module_file_attachment".
IRF_Module* FA_CreateFileAttachmentModule(CRF_Reader* reader);
// Puts the module's factory into the reader's module table in place of the
// framework's stand-in; call before readers are made.
void FA_InstallModule();

#endif  // READER_MODULES_FILEATTACHMENT_FA_MODULE_H

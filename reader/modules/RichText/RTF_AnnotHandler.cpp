// The rich-text field handler and its module.
#include "RichText/RTF_AnnotHandler.h"

#include "framework/form/rf_fieldaccess.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

// A null annotation still fires the event, with a null document. The framework's answer becomes
// the 1 or 0 that each button method returns, so a press counts as handled only when that call
// succeeds.
int CRTF_AnnotHandler::Fire(const char* event, CRF_Annot* annot) {
  return RF_FireFieldEvent(annot ? annot->GetDocument() : nullptr, event, annot) ? 1 : 0;
}

int CRTF_AnnotHandler::OnLButtonDown(CRF_PageView*, CRF_Annot* annot, _RF_PointerInfo&, vx_point) {
  return Fire("richTextFieldClicked", annot);
}

int CRTF_AnnotHandler::OnRButtonDown(CRF_PageView*, CRF_Annot* annot, _RF_PointerInfo&, vx_point) {
  return Fire("richTextFieldClicked", annot);
}

int CRTF_AnnotHandler::OnLButtonDblClk(CRF_PageView*, CRF_Annot* annot, _RF_PointerInfo&,
                                       vx_point) {
  return Fire("richTextFieldDoubleClicked", annot);
}

int CRTF_AnnotHandler::OnRButtonDblClk(CRF_PageView*, CRF_Annot* annot, _RF_PointerInfo&,
                                       vx_point) {
  return Fire("richTextFieldDoubleClicked", annot);
}

class CRTF_Module : public IRF_Module {
 public:
  explicit CRTF_Module(CRF_Reader* reader) : m_pReader(reader) {
    // The reader gets a pointer to a member of this module, so the handler lives exactly as long
    // as the module does.
    if (m_pReader) m_pReader->SetRichTextHandler(&m_Handler);
  }
  ~CRTF_Module() override {
    // Empty the slot only while it still holds this handler; one put there later must stay.
    if (m_pReader && m_pReader->GetRichTextHandler() == &m_Handler)
      m_pReader->SetRichTextHandler(nullptr);
  }
  vx_string GetModuleName() const override { return "module_rich_text"; }

 private:
  CRF_Reader* m_pReader;
  CRTF_AnnotHandler m_Handler;
};

IRF_Module* RF_CreateRichTextModule(CRF_Reader* reader) { return new CRTF_Module(reader); }

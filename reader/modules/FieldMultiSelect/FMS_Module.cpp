// The field multi-select module and its tool ("tool_field_select"): while
// the tool is current the document is in control-selection mode, and a
// click on a field's widget adds its control to the document's selected
// controls or, when there already, takes it out. Leaving the tool ends the
// mode and empties the selection. Masked, frozen and externally locked
// fields are left alone.
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_fieldaccess.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

class CFMS_ToolHandler : public IRF_ToolHandler {
 public:
  explicit CFMS_ToolHandler(CRF_Document* document) : m_pDocument(document) {}

  vx_string GetName() const override { return "tool_field_select"; }
  void OnActivate() override {
    m_pDocument->m_bControlSelection = 1;
    m_pDocument->UpdateAllViews(nullptr);
  }
  void OnDeactivate() override {
    m_pDocument->m_bControlSelection = 0;
    m_pDocument->ClearSelectedControls();
    m_pDocument->UpdateAllViews(nullptr);
  }
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) override {
    CRF_Annot* widget = RF_GetWidgetAt(view, point);
    if (!widget) return 0;
    if (!RF_IsFieldActionable(m_pDocument, widget)) return 1;
    pdf_form_control* control = RF_GetFieldAccess()->GetFormControl(widget);
    if (!control) return 1;
    if (m_pDocument->IsControlSelected(control))
      m_pDocument->UnselectControl(control);
    else
      m_pDocument->SelectControl(control);
    view->InvalidateRect(nullptr);
    return 1;
  }

 private:
  CRF_Document* m_pDocument;
};

namespace {

IRF_ToolHandler* CreateFieldSelectTool(CRF_Document* document) {
  return document ? new CFMS_ToolHandler(document) : nullptr;
}

}  // namespace

IRF_Module* RF_CreateFieldMultiSelectModule(CRF_Reader* reader) {
  return RF_CreateToolModule(reader, "module_field_multi_select", "tool_field_select",
                             CreateFieldSelectTool);
}

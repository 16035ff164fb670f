// The field user-check module and its tool ("tool_field_check"): a click
// on a field's widget turns the widget's user-checked state over, which
// the form layer keeps and draws. Masked, frozen and externally locked
// fields are left alone.
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_fieldaccess.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

class CFUC_ToolHandler : public IRF_ToolHandler {
 public:
  explicit CFUC_ToolHandler(CRF_Document* document) : m_pDocument(document) {}

  vx_string GetName() const override { return "tool_field_check"; }
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) override {
    CRF_Annot* widget = RF_GetWidgetAt(view, point);
    if (!widget) return 0;
    if (!RF_IsFieldActionable(m_pDocument, widget)) return 1;
    IRF_FieldAccess* access = RF_GetFieldAccess();
    if (access->SetUserChecked(widget, !access->IsUserChecked(widget)))
      view->InvalidateRect(nullptr);
    return 1;
  }

 private:
  CRF_Document* m_pDocument;
};

namespace {

IRF_ToolHandler* CreateFieldCheckTool(CRF_Document* document) {
  return new CFUC_ToolHandler(document);
}

}  // namespace

IRF_Module* RF_CreateFieldUserCheckModule(CRF_Reader* reader) {
  return RF_CreateToolModule(reader, "module_field_check", "tool_field_check",
                             CreateFieldCheckTool);
}

// The mark tool ("tool_mark"): a click on a field tells the page which
// field with "markFieldClicked", a double click with
// "markFieldDoubleClicked", each with the field's JSON. Masked, frozen
// and externally locked fields are left alone, and the fields themselves
// get no pointer input while the tool is current.
#ifndef MT_TOOLHANDLER_H
#define MT_TOOLHANDLER_H

#include "framework/document/rf_docmodel.h"

class CMT_ToolHandler : public IRF_ToolHandler {
 public:
  explicit CMT_ToolHandler(CRF_Document* document) : m_pDocument(document) {}

  vx_string GetName() const override { return "tool_mark"; }
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;

 private:
  CRF_Document* m_pDocument;
};

#endif  // MT_TOOLHANDLER_H

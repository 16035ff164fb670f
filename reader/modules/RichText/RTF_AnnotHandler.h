// The handler of rich-text fields that the rich-text module puts in the
// reader's rich-text slot: a press (left or right button) on such a field
// tells the page with "richTextFieldClicked", a double click with
// "richTextFieldDoubleClicked", each with the field's JSON; the page edits
// the text. Masked, frozen and externally locked fields are left alone.
#ifndef RTF_ANNOTHANDLER_H
#define RTF_ANNOTHANDLER_H

#include "framework/document/rf_docmodel.h"

class CRTF_AnnotHandler : public IRF_AnnotHandler {
 public:
  vx_string GetType() const override { return "Widget"; }
  int CanAnswer(CRF_Annot* annot) const override { return annot && annot->IsWidget(); }
  int OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnLButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                      vx_point point) override;
  int OnRButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                      vx_point point) override;

 private:
  int Fire(const char* event, CRF_Annot* annot);
};

#endif  // RTF_ANNOTHANDLER_H

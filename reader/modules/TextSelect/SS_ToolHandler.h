// The snapshot tool ("tool_snapshot"): a rubber band dragged over the view
// puts that part of the view, as shown, on the clipboard as an image, as
// long as the reader's copy switch and the document's copy permission
// allow it.
#ifndef SS_TOOLHANDLER_H
#define SS_TOOLHANDLER_H

#include "framework/document/rf_docmodel.h"

class QImage;

class CSS_ToolHandler : public IRF_ToolHandler {
 public:
  explicit CSS_ToolHandler(CRF_Document* document);

  vx_string GetName() const override { return "tool_snapshot"; }
  void OnActivate() override;
  void OnDeactivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  void OnDrawForeground(CRF_PageView* view, void* painter, vx_rect& clip) override;

  // The band in view pixels (normalised); empty when none.
  vx_rect GetBand() const;
  // Grabs the band from the view's window and puts it on the clipboard;
  // false (nothing copied) without a band or window, or when copying is
  // not allowed.
  bool CopyBand(CRF_PageView* view);

 private:
  CRF_Document* m_pDocument;
  int m_bDragging;
  vx_point m_Start;
  vx_point m_End;
};

#endif  // SS_TOOLHANDLER_H

// The "tool_sign" and "tool_certify" tools: the user drags the rectangle of
// a new approval or certification signature on a page.
#ifndef SG_TOOLHANDLER_H
#define SG_TOOLHANDLER_H

#include "framework/document/rf_docmodel.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CSG_Module;

enum SG_SignatureType : int { SG_SIGNATURE_SIGN = 0, SG_SIGNATURE_CERTIFY = 1 };

class CSG_ToolHandler : public IRF_ToolHandler {
 public:
  CSG_ToolHandler(SG_SignatureType type, CSG_Module* module, CRF_Document* doc);

  vx_string GetName() const override;
  void OnActivate() override;
  void OnDeactivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  void OnDraw(CRF_PageView* view, void* painter, vx_rect& clip) override;
  // The rubber band's rectangle in view pixels, clipped to the page; empty
  // when not dragging.
  vx_rect GetBandRect(CRF_PageView* view) const;
  int IsDragging() const { return m_bDragging; }

 private:
  void SetCross();

  SG_SignatureType m_Type;
  CSG_Module* m_pModule;
  CRF_Document* m_pDocument;
  int m_bDragging = 0;
  vx_gpoint m_Start;
  vx_gpoint m_End;
};

#endif  // SG_TOOLHANDLER_H

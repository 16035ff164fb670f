// The "tool_review" tool: the reviewer presses on a filled read-only field
// or a signed signature, drags, and releases where the review text goes; a
// callout follows the pointer, and the release starts the review command.
#ifndef SG_REVIEWTOOLHANDLER_H
#define SG_REVIEWTOOLHANDLER_H

#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_textpage.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"

class CRF_Reader;
class CRF_Widget;
class CSG_Module;
class pdf_form_control;

class CSG_ReviewToolHandler : public IRF_ToolHandler {
 public:
  CSG_ReviewToolHandler(CSG_Module* module, CRF_Document* doc);

  vx_string GetName() const override { return "tool_review"; }
  void OnActivate() override;
  void OnDeactivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  void OnDraw(CRF_PageView* view, void* painter, vx_rect& clip) override;

  // The quadrilaterals around the widget's text (or its rectangle when its
  // appearance holds none).
  static void CalculatePagePointArray(CRF_PageView* view, CRF_Widget* widget,
                                      vx_array_tmpl<tag_RectPointInfo>& quads);
  // The two knee points and the 160 × 40 text box, in view pixels, of a
  // callout from `start` to `end` (view pixels).
  static void GetCalloutPoints(CRF_PageView* view, const vx_point& start, const vx_point& end,
                               vx_point& knee1, vx_point& knee2, vx_rect& box);

  pdf_form_control* GetTarget() const { return m_pTarget; }
  const vx_array_tmpl<tag_RectPointInfo>& GetTextQuads() const { return m_TextQuads; }

 private:
  CRF_Reader* Reader() const;

  CSG_Module* m_pModule;
  CRF_Document* m_pDocument;
  pdf_form_control* m_pTarget = nullptr;
  vx_array_tmpl<tag_RectPointInfo> m_TextQuads;
  vx_array_tmpl<vx_gpoint> m_OutlinePoints;
  vx_gpoint m_Start;
  vx_gpoint m_End;
};

#endif  // SG_REVIEWTOOLHANDLER_H

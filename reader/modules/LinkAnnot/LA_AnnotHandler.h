// Links are followed, not edited: a pointing hand over them, the box
// inverted while pressed, and on release the link's action or destination.
// Every document gets one handler, after the modules' ones.
#ifndef READER_MODULES_LINKANNOT_LA_ANNOTHANDLER_H
#define READER_MODULES_LINKANNOT_LA_ANNOTHANDLER_H

#include "framework/annot/rf_markupannot.h"

class pdf_object;
class vx_dib;

class CLA_Annot : public CRF_MarkupAnnot {
 public:
  CLA_Annot(pdf_annot* annot, CRF_Page* page) : CRF_MarkupAnnot(annot, page) {}
  // The Dest entry: an array as it is, a name or string through the
  // document's named destinations; null otherwise.
  pdf_object* GetDest() const;
};

class CLA_AnnotHandler : public IRF_AnnotHandler {
 public:
  CLA_AnnotHandler() {}
  ~CLA_AnnotHandler() override {}

  vx_string GetType() const override { return "Link"; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override;
  void ReleaseAnnot(CRF_Annot* annot) override;
  // A link answers in an initialised document unless it is hidden or
  // invisible; following it changes nothing, so no edit right is needed.
  int CanAnswer(CRF_Annot* annot) const override;
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) override;
  int OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  int OnMouseMove(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  using IRF_AnnotHandler::OnDraw;
  void OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;

  // Inverts the colours of the bitmap's top-left area of the rect's size;
  // alpha stays.
  static void InvertPixels(const vx_rect& rect, vx_dib* bitmap);
  int IsPressed() const { return m_bPressed; }

 private:
  void SetCursor(CRF_PageView* view, int type);
  int m_bPressed = 0;
};

#endif  // READER_MODULES_LINKANNOT_LA_ANNOTHANDLER_H

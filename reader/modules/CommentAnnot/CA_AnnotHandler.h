// The comment module: it registers the six markup tools and a handler per
// markup subtype with its reader. The handler hits an annotation only on
// its marked text, selects it (a dashed outline per quadrilateral) and
// deletes it from a one-entry context menu; a replacement (a strike-out
// grouped to a caret) acts as one.
#ifndef READER_MODULES_COMMENTANNOT_CA_ANNOTHANDLER_H
#define READER_MODULES_COMMENTANNOT_CA_ANNOTHANDLER_H

#include "framework/annot/rf_markupannot.h"

class CRF_Reader;

class CCA_Module : public IRF_Module {
 public:
  explicit CCA_Module(CRF_Reader* reader);
  ~CCA_Module() override;
  vx_string GetModuleName() const override { return "module_comment_annot"; }
  CRF_Reader* GetReader() const { return m_pReader; }

  int Init();
  void Clean();
  static int IsCommentsType(const vx_string& type);

 private:
  CRF_Reader* m_pReader;
};

// The module factory of the reader's table slot "module_comment_annot".
IRF_Module* CA_CreateCommentAnnotModule(CRF_Reader* reader);
// Puts the module's factory into the reader's module table, in place of
// the framework's stand-in; call before readers are made.
void CA_InstallModule();

class CCA_AnnotHandler : public IRF_AnnotHandler {
 public:
  CCA_AnnotHandler(CCA_Module* module, const char* type);
  ~CCA_AnnotHandler() override;

  vx_string GetType() const override { return m_Type; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override;
  void ReleaseAnnot(CRF_Annot* annot) override;
  int CanAnswer(CRF_Annot* annot) const override;
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) override;
  int OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnLButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                      vx_point point) override;
  int OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnMouseMove(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  int OnSelected(CRF_Annot* annot) override;
  int OnDeselected(CRF_Annot* annot) override;
  using IRF_AnnotHandler::OnDraw;
  void OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;

  // Crossing count on a ray toward growing x; the upper end of an edge
  // never counts, so a point on an upper edge is outside, on a lower edge
  // inside.
  static int IsPointInPolygon(float x, float y, vx_array_tmpl<vx_gpoint>& polygon);
  static void DrawPolygon(vx_render_device* device, vx_point* points, int count,
                          unsigned int color);
  static void DrawRect(vx_render_device* device, const vx_rect& rect, unsigned int color);
  // Whether the page point lies on one of the annotation's quadrilaterals
  // (in its Rect, edges included, when it has none).
  static int HitsAnnot(CRF_Annot* annot, float x, float y);

  // Deletes the annotation (its group with it) as the menu's "Delete" does.
  void DeleteAnnot(CRF_PageView* view, CRF_Annot* annot);

 private:
  static CRF_Annot* HeaderOf(CRF_Annot* annot);
  void SelectHeader(CRF_PageView* view, CRF_Annot* header, int toggle);
  void DrawOutline(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device);

  CRF_Reader* m_pReader;
  CCA_Module* m_pModule;
  vx_string m_Type;
};

#endif  // READER_MODULES_COMMENTANNOT_CA_ANNOTHANDLER_H

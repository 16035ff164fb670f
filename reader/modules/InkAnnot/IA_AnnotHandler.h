// The ink module "module_ink": the freehand tool "tool_ink", which draws
// each batch of strokes into a screen-sized layer with the ink engine and
// makes one ink annotation of it, and the "Ink" handler that selects,
// moves, resizes and deletes ink annotations.
#ifndef READER_MODULES_INKANNOT_IA_ANNOTHANDLER_H
#define READER_MODULES_INKANNOT_IA_ANNOTHANDLER_H

#include <memory>
#include <utility>
#include <vector>

#include "InkAnnot/IA_Annot.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"
#include "vx/vxg_ink.h"

class CRF_Setting;
class vx_dib;

class CIA_Module : public IRF_Module, public IRF_AppEventHandler {
 public:
  explicit CIA_Module(CRF_Reader* reader);
  ~CIA_Module() override;
  vx_string GetModuleName() const override { return "module_ink"; }
  void OnActivateApp(int) override {}
  void OnSettingChanged(CRF_Setting*) override {}
  CRF_Reader* GetReader() const { return m_pReader; }

  static IRF_ToolHandler* CreateInkToolHandler(CRF_Document* doc);
  static IRF_AnnotHandler* CreateInkAnnotHandler(CRF_Document* doc);

 private:
  CRF_Reader* m_pReader;
};

// The factory of the reader's module table slot "module_ink".
IRF_Module* IA_CreateInkAnnotModule(CRF_Reader* reader);
// Puts the module's factory into the reader's module table in place of the
// framework's stand-in; call before readers are made.
void IA_InstallModule();

class CIA_AnnotHandler : public IRF_AnnotHandler {
 public:
  explicit CIA_AnnotHandler(CIA_Module* module);
  vx_string GetType() const override { return "Ink"; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override;
  void ReleaseAnnot(CRF_Annot* annot) override { delete annot; }
  int CanAnswer(CRF_Annot* annot) const override;
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) override;
  int OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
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

  void OnSetCursor(int moveType);
  // The annotation's view rectangle with the handle of `moveType` at the
  // pointer, keeping at least one pixel of width and height.
  static vx_rect MovedRect(CRF_PageView* view, CRF_Annot* annot, int moveType,
                           const vx_point& press, const vx_point& point);
  // Removes the annotation as the menu's "Delete" does.
  void DeleteAnnot(CRF_PageView* view, CRF_Annot* annot);
  const vx_rect& GetMovingRect() const { return m_MovingRect; }

 private:
  void OnMoving(CRF_PageView* view, CRF_Annot* annot, int moveType, const vx_point& press,
                const vx_point& point);
  void OnMoved(CRF_PageView* view, CRF_Annot* annot, int moveType, const vx_point& press,
               const vx_point& point);

  CIA_Module* m_pModule;
  CRF_Reader* m_pReader;
  int m_bPressed = 0;
  int m_nMoveType = 0;
  vx_point m_PressPoint;
  vx_point m_LastPoint;
  vx_rect m_MovingRect;
};

class CIA_ToolHandler : public IRF_ToolHandler, public vxgi_notify {
 public:
  CIA_ToolHandler(CIA_Module* module, CRF_Document* doc);
  ~CIA_ToolHandler() override;
  vx_string GetName() const override { return "tool_ink"; }
  void OnActivate() override;
  void OnDeactivate() override;
  void CommitPending() override;
  int HasPending() const override { return m_pStrokes && m_pStrokes->GetSize() > 0; }
  void KeepPending() override;
  void KeptPending() override;
  int UndoPending(int redo) override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  void OnSizeForeground(CRF_PageView* view, vx_size size) override;
  void OnDrawForeground(CRF_PageView* view, void* painter, vx_rect& rect) override;
  void Flush(const vx_rect& rect) override;

  vx_dib* GetLayer() const { return m_pLayer; }
  int CountBatchStrokes() const { return m_pStrokes ? m_pStrokes->GetSize() : 0; }
  // The smallest rectangle of layer pixels (right and bottom exclusive)
  // holding every pixel that is not fully transparent; empty when nothing
  // shows. (The eraser leaves transparent white, which is not drawing.)
  static vx_rect PaintedBox(const vx_dib* layer);

 private:
  CRF_Document* CurrentDocument() const;
  CRF_DocView* ActiveDocView() const;
  void AddPoint(vx_point point, int kind, _RF_PointerInfo& info);
  vxg_paint* MakePaint(int eraser);
  void PrepareAhead();
  void Commit();
  // The batch's page, while the view it was drawn in is still the
  // document's; null else.
  CRF_Page* BatchPage() const;
  // The annotation of `strokes` on the batch's page, drawn as the layer
  // shows them; null when nothing shows or the page has gone.
  CIA_Annot* MakeAnnot(IA_InkList* strokes);
  void NewLayer(int width, int height);
  void ResetBatchState(CRF_PageView* view);
  int InkDiameter() const;
  // The layer as it was before each stroke of the batch still held (the
  // oldest first), and the strokes taken back with the layer as they left
  // it (the last taken back last).
  void ForgetSteps();
  void PutLayer(const vx_dib* from);
  std::vector<std::unique_ptr<vx_dib>> m_Before;
  std::vector<std::pair<IA_Stroke*, std::unique_ptr<vx_dib>>> m_TakenBack;

  CIA_Module* m_pModule;
  CRF_Reader* m_pReader;
  CRF_Document* m_pDocument;
  float m_fWidth = 1;
  unsigned int m_Color = 0;
  float m_fOpacity = 1;
  vx_dib* m_pLayer = nullptr;
  vx_matrix m_Matrix;
  int m_bDrawing = 0;
  vx_gpoint m_CurPoint;
  IA_Stroke* m_pCurStroke = nullptr;
  vx_point m_LastInkPoint;
  IA_InkList* m_pStrokes = nullptr;
  vxg_paint_mgr* m_pPaintMgr = nullptr;
  void* m_pOwner = nullptr;
  vxg_paint* m_pPen = nullptr;
  vxg_paint* m_pEraser = nullptr;
  int m_nInkDiameter = 1;
  // The page the batch is drawn on, taken at its first press (a later
  // commit after a zoom must not look at another page), and the display
  // matrix its layer pixels were drawn with.
  CRF_DocView* m_pBatchDocView = nullptr;
  int m_nBatchPage = -1;
  vx_matrix m_BatchMatrix;
  // What KeepPending put into the document for the copy only: the
  // annotation, the numbers of the objects made for it, and whether the
  // page had an annotation list before.
  struct kept_strokes {
    CRF_Page* page = nullptr;
    CIA_Annot* annot = nullptr;
    uint32_t first = 0;
    uint32_t last = 0;
    bool hadList = false;
  } m_Kept;
};

#endif  // READER_MODULES_INKANNOT_IA_ANNOTHANDLER_H

// The path module "module_path_annot": the line and arrow tools, the
// "Line" annotation handler (select, move, drag an end, delete) and the
// geometry helpers they share with ink. The rectangle tool and the
// rectangle and ellipse handlers are built but not registered.
#ifndef READER_MODULES_PATHANNOT_PA_MODULE_H
#define READER_MODULES_PATHANNOT_PA_MODULE_H

#include "PathAnnot/PA_Annot.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_array.h"

class CRF_Setting;
class vx_path;

class CPA_Module : public IRF_Module {
 public:
  explicit CPA_Module(CRF_Reader* reader) : m_pReader(reader) {}
  ~CPA_Module() override { Clean(); }
  vx_string GetModuleName() const override { return "module_path_annot"; }
  CRF_Reader* GetReader() const { return m_pReader; }
  int Init();
  void Clean();

  static IRF_ToolHandler* CreateLineToolHandler(CRF_Document* doc);
  static IRF_ToolHandler* CreateArrowToolHandler(CRF_Document* doc);
  static IRF_AnnotHandler* CreateLineAnnotHandler(CRF_Document* doc);

 private:
  CRF_Reader* m_pReader;
};

// The factory of the reader's module table slot "module_path_annot".
IRF_Module* PA_CreatePathAnnotModule(CRF_Reader* reader);
// Puts the module's factory into the reader's module table in place of the
// framework's stand-in; call before readers are made.
void PA_InstallModule();

class CPA_AnnotHandler : public IRF_AnnotHandler {
 public:
  explicit CPA_AnnotHandler(CPA_Module* module);
  int CanAnswer(CRF_Annot* annot) const override;
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) override;
  int OnSetFocus(CRF_Annot* annot) override;
  int OnKillFocus(CRF_Annot* annot) override;
  int OnSelected(CRF_Annot* annot) override;
  int OnDeselected(CRF_Annot* annot) override;
  CRF_Annot* GetFocused() const { return m_pFocused; }
  int GetMoveType() const { return m_nMoveType; }
  int IsPressed() const { return m_bPressed; }

 protected:
  void Repaint(CRF_Annot* annot);
  void SetCursor(int cursor);

  CPA_Module* m_pModule;
  CRF_Reader* m_pReader;
  CRF_Annot* m_pFocused = nullptr;
  int m_nMoveType = 0;
  int m_bPressed = 0;
  vx_point m_PressPoint;
  vx_point m_CurPoint;
};

class CPA_LineAnnotHandler : public CPA_AnnotHandler {
 public:
  explicit CPA_LineAnnotHandler(CPA_Module* module) : CPA_AnnotHandler(module) {}
  vx_string GetType() const override { return "Line"; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override;
  void ReleaseAnnot(CRF_Annot* annot) override { delete annot; }
  int OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) override;
  int OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  int OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnMouseMove(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  using IRF_AnnotHandler::OnDraw;
  void OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;
  // Removes the line as the menu's "Delete" does.
  void DeleteAnnot(CRF_PageView* view, CRF_Annot* annot);

 private:
  // Which end handle of the line lies under the view point: 0 start,
  // 1 end, -1 none.
  static int HandleAt(CRF_PageView* view, CRF_Annot* annot, vx_point point);
  static int OnLine(CRF_PageView* view, CRF_Annot* annot, vx_point point);
};

class CPA_ToolHandler : public IRF_ToolHandler, public IRF_AppEventHandler {
 public:
  CPA_ToolHandler(CPA_Module* module, CRF_Document* doc);
  ~CPA_ToolHandler() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnActivateApp(int) override {}
  void OnSettingChanged(CRF_Setting* setting) override { LoadSetting(setting); }
  void LoadSetting(CRF_Setting* setting);
  const _PA_BASEPROP& GetProperties() const { return m_Props; }

 protected:
  CRF_Document* CurrentDocument() const;
  void SetCursor(int cursor);

  CPA_Module* m_pModule;
  CRF_Reader* m_pReader;
  CRF_Document* m_pDocument;
  _PA_BASEPROP m_Props;
};

class CPA_LineToolHandler : public CPA_ToolHandler {
 public:
  CPA_LineToolHandler(CPA_Module* module, CRF_Document* doc, int arrow)
      : CPA_ToolHandler(module, doc), m_bArrow(arrow) {}
  vx_string GetName() const override { return m_bArrow ? "tool_arrow" : "tool_line"; }
  void OnActivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  void OnDraw(CRF_PageView* view, void* painter, vx_rect& clip) override;
  int IsPressed() const { return m_bPressed; }

 private:
  int m_bArrow;
  int m_bPressed = 0;
  vx_gpoint m_Start;
  vx_gpoint m_Current;
};

// Built, not registered: nothing makes it in the running reader.
class CPA_SquareToolHandler : public CPA_ToolHandler {
 public:
  CPA_SquareToolHandler(CPA_Module* module, CRF_Document* doc) : CPA_ToolHandler(module, doc) {}
  vx_string GetName() const override { return "tool_square"; }
  void OnActivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  void OnDraw(CRF_PageView* view, void* painter, vx_rect& clip) override;

 private:
  int m_bPressed = 0;
  vx_gpoint m_Start;
  vx_gpoint m_Current;
};

// 1 when the page point is closer than width / 2 to the straight line
// through a and b (to a when the two nearly coincide).
int RF_IsPointInLine(CRF_PageView* view, const vx_gpoint& point, const vx_gpoint& a,
                     const vx_gpoint& b, float width);
float RF_DistancePointToLine(const vx_gpoint& point, const vx_gpoint& a, const vx_gpoint& b);
// 65535 when the point lies outside the box spanned by a and b.
float RF_DistancePointToLine(const vx_point& point, const vx_point& a, const vx_point& b);
// 1 when the view point lies in the 24-pixel handle square of one of the
// page points; the first hit's index goes to `index`.
int PA_IsSelectSmallRect(CRF_PageView* view, const vx_array_tmpl<vx_gpoint>& points,
                         const vx_point& point, int* index = nullptr);
void PA_DrawLineSelectedState(vx_render_device* device, const vx_point& p1, const vx_point& p2,
                              unsigned int color, int width);
vx_gpoint PA_RotateVector(const vx_gpoint& v, float angle);
pdf_rect PA_ComputeBoundaryByPoints(const vx_array_tmpl<vx_gpoint>& points);
pdf_rect PA_BuildPathForArrow(vx_path& path, const vx_gpoint& start, const vx_gpoint& end,
                              float size);

#endif  // READER_MODULES_PATHANNOT_PA_MODULE_H

// The free-text module "module_freetext": it registers the text-box,
// callout and typewriter tools and the "FreeText" handler with its reader,
// and keeps the format new annotations are made with, refreshed from the
// annotation settings.
#ifndef FREETEXT_FT_MODULE_H
#define FREETEXT_FT_MODULE_H

#include "FreeText/FT_Annot.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"

class CRF_Setting;

class CFT_Module : public IRF_Module, public IRF_AppEventHandler {
 public:
  explicit CFT_Module(CRF_Reader* reader);
  ~CFT_Module() override;
  vx_string GetModuleName() const override { return "module_freetext"; }
  void OnActivateApp(int) override {}
  void OnSettingChanged(CRF_Setting* setting) override { LoadSetting(setting); }

  int Init();
  void Clean();
  void LoadSetting(CRF_Setting* setting);
  CRF_Reader* GetReader() const { return m_pReader; }
  const FT_FormatInfo& GetFormat() const { return m_Format; }

  static IRF_ToolHandler* CreateTBToolHandler(CRF_Document* doc);
  static IRF_ToolHandler* CreateCOToolHandler(CRF_Document* doc);
  static IRF_ToolHandler* CreateTWToolHandler(CRF_Document* doc);
  static IRF_AnnotHandler* CreateFreeTextAnnotHandler(CRF_Document* doc);

 private:
  CRF_Reader* m_pReader;
  FT_FormatInfo m_Format;
};

// The factory of the reader's module table slot "module_freetext".
IRF_Module* RF_CreateFreeTextModule(CRF_Reader* reader);
// Puts the module's factory into the reader's module table in place of the
// framework's stand-in; call before readers are made.
void FT_InstallModule();

class CFT_TBToolHandler : public IRF_ToolHandler {
 public:
  explicit CFT_TBToolHandler(CFT_Module* module);
  vx_string GetName() const override { return "tool_textbox"; }
  void OnActivate() override;
  void OnDeactivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  void OnDraw(CRF_PageView* view, void* painter, vx_rect& rect) override;
  int IsPressed() const { return m_bPressed; }

 private:
  CRF_Reader* m_pReader;
  CFT_Module* m_pModule;
  int m_bPressed = 0;
  vx_point m_Start;
  vx_point m_End;
};

class CFT_TWToolHandler : public IRF_ToolHandler {
 public:
  explicit CFT_TWToolHandler(CFT_Module* module);
  vx_string GetName() const override { return "tool_typewriter"; }
  void OnActivate() override;
  void OnDeactivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;

 private:
  CRF_Reader* m_pReader;
  CFT_Module* m_pModule;
  int m_bBusy = 0;
};

class CFT_COToolHandler : public IRF_ToolHandler {
 public:
  explicit CFT_COToolHandler(CFT_Module* module);
  vx_string GetName() const override { return "tool_callout"; }
  void OnActivate() override;
  void OnDeactivate() override;
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnRButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point) override;
  int OnKeyDown(unsigned int key, unsigned int count, unsigned int flags) override;
  void OnDraw(CRF_PageView* view, void* painter, vx_rect& rect) override;

  static void GetCalloutPoints(CRF_PageView* view, const vx_point& p1, const vx_point& p2,
                               vx_point& knee, vx_point& end, vx_rect& box);
  CFT_Annot* CreateAnnot(CRF_PageView* view, const vx_point& p1, const vx_point& p2);
  // The quarter-turn rotation of new callouts on the view's page.
  static int Rotation(CRF_PageView* view);
  // The arrow head at p1 pointing away from `toward`; false when the two
  // points coincide (no direction).
  static bool ArrowHead(const vx_point& p1, const vx_point& toward, vx_point& a, vx_point& b);
  int IsPressed() const { return m_bPressed; }

 private:
  CRF_Reader* m_pReader;
  CFT_Module* m_pModule;
  vx_point m_PressPoint;
  int m_bDblClk = 0;
  int m_bPressed = 0;
  vx_gpoint m_PressPage;
  vx_gpoint m_CurrentPage;
};

#endif  // FREETEXT_FT_MODULE_H

// The handler of signature widgets: which are live, the clicks (unsigned:
// sign; signed: a menu), the status drawn over their appearance, and the
// reader's form-reset sink that clears the user's signatures around a reset.
#ifndef SG_ANNOTHANDLER_H
#define SG_ANNOTHANDLER_H

#include <functional>
#include <vector>

#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "vx/vx_string.h"

class CRF_Widget;
class CSG_Module;
class CSG_SignatureField;
class vx_dib;

// The entries of a signed field's context menu.
struct SG_MenuEntries {
  int bProperties = 0;  // "Show Signature Properties" (verification switch on)
  int bClear = 0;       // "Clear Signature" visible
};
enum SG_MenuChoice : int { SG_MENU_NONE = 0, SG_MENU_PROPERTIES, SG_MENU_VERSION, SG_MENU_CLEAR };

class CSG_AnnotHandler : public IRF_AnnotHandler, public IRF_FormNotify {
 public:
  explicit CSG_AnnotHandler(CSG_Module* module);
  ~CSG_AnnotHandler() override;
  CSG_AnnotHandler(const CSG_AnnotHandler&) = delete;
  CSG_AnnotHandler& operator=(const CSG_AnnotHandler&) = delete;

  vx_string GetType() const override { return "Signature"; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override;
  void ReleaseAnnot(CRF_Annot* annot) override;
  int CanAnswer(CRF_Annot* annot) const override;
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) override;
  int OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  int OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnRButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  int OnMouseMove(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  void OnMouseEnter(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) override;
  void OnMouseLeave(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) override;
  int OnSetFocus(CRF_Annot* annot) override;
  int OnKillFocus(CRF_Annot* annot) override;
  int OnKeyDown(CRF_Annot*, unsigned int, unsigned int, unsigned int) override { return 1; }
  void OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;

  // ---- form-reset sink
  // Asks once for a reason when the reset would clear signatures; 0
  // (refused) when the user cancels.
  int BeforeFormReset(CRF_InterForm* form) override;
  void AfterFormReset(CRF_InterForm* form) override;

  // Verifies the value and shows the outcome; always 1.
  int VerifySignature(CSG_SignatureField* field, CRF_PageView* view);
  // The menu of a signed field; a never-verified value is verified first,
  // so that whether it may be cleared is decided on its result.
  SG_MenuEntries MenuEntries(CSG_SignatureField* field);
  // Runs a choice of the menu.
  void RunMenuChoice(SG_MenuChoice choice, CSG_SignatureField* field, CRF_PageView* view);
  int IsButtonDown() const { return m_bButtonDown; }
  // The status pictures, loaded when first drawn: a program that never
  // paints a page (the signing tools) never starts the image readers.
  vx_dib* GetFieldIcon() const;
  vx_dib* GetInvalidIcon() const;
  vx_dib* GetUnknownIcon() const;

  // Tests and tools put a chooser in place of the pop-up menu.
  typedef std::function<SG_MenuChoice(const SG_MenuEntries&)> SG_MenuChooser;
  static void SetMenuChooser(SG_MenuChooser chooser);

 private:
  CSG_SignatureField* FieldOf(CRF_Annot* annot) const;
  void RunAction(CRF_Widget* widget, int trigger, unsigned flags, CRF_PageView* view);
  // Focus in or out: the page repainted, the trigger run, input captured.
  void ChangeFocus(CRF_Annot* annot, int trigger, bool focused);
  void Focus(CRF_PageView* view, CRF_Annot* annot);

  CSG_Module* m_pModule;
  int m_bButtonDown = 0;
  int m_bInAction = 0;
  mutable vx_dib* m_pFieldIcon = nullptr;
  mutable vx_dib* m_pUnknownIcon = nullptr;
  mutable vx_dib* m_pInvalidIcon = nullptr;
  // Between BeforeFormReset and AfterFormReset: the reason the user gave
  // and whether the reset was asked about at all.
  vx_wstring m_ResetReason;
  int m_bResetAsked = 0;
};

// 1 when the widget is the signature field of the revision its document
// shows.
int IsSignatureFieldForSignedVersion(CRF_Widget* widget);

#endif  // SG_ANNOTHANDLER_H

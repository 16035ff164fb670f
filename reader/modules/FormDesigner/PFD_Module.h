// The form designer module: made from the reader's module table, it makes
// the widget designer and puts it into the reader's widget-designer slot.
// In design mode the widget handler gives every widget event to it: a
// click selects a widget or picks its field, and drawing shows the design
// view (tints for bound and unbound fields, labels, selection and lock
// frames).
#ifndef PFD_MODULE_H
#define PFD_MODULE_H

#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_widget_handler.h"

class CRF_Reader;
class pdf_form_field;

class CPFD_FormDesigner : public IRF_WidgetDesigner {
 public:
  explicit CPFD_FormDesigner(CRF_Reader* reader) : m_pReader(reader) {}
  ~CPFD_FormDesigner() override {}

  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, unsigned flags, vx_point point) override;
  int OnLButtonUp(CRF_PageView*, CRF_Annot*, unsigned, vx_point) override { return 1; }
  int OnMouseMove(CRF_PageView* view, CRF_Annot* annot, unsigned flags, vx_point point) override;
  void OnSelected(CRF_Annot* annot) override;
  void OnDeSelected(CRF_Annot* annot) override;
  int OnChar(CRF_Annot* annot, unsigned ch, unsigned flags) override;
  void OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;
  void OnDraw(CRF_PageView* view, CRF_Annot* annot, void* painter, vx_rect& rect) override;

  // 1: labels show the field's value type; otherwise its full name.
  void SetLabelMode(int mode) { m_nLabelMode = mode; }
  int GetLabelMode() const { return m_nLabelMode; }
  // Bound: the reader's data-definition configuration knows the
  // widget's DSName.
  int IsFieldBound(CRF_Annot* annot) const;

 private:
  CRF_Reader* m_pReader;
  int m_nLabelMode = 0;
};

class CPFD_Module : public IRF_Module {
 public:
  explicit CPFD_Module(CRF_Reader* reader);
  ~CPFD_Module() override;
  vx_string GetModuleName() const override { return "module_form_designer"; }
  CPFD_FormDesigner* GetDesigner() const { return m_pDesigner; }

 private:
  CRF_Reader* m_pReader;
  CPFD_FormDesigner* m_pDesigner;
};

IRF_Module* PFD_CreateModule(CRF_Reader* reader);
// Puts the designer module into the reader's module table in place of its
// stand-in; readers made afterwards load it.
void PFD_InstallModule();

// 1 when the signature field's Lock dictionary locks the field of that
// full name: All; Include listing it; Exclude without a list or not
// listing it. Names compare exactly.
int RF_IsFieldLocked(pdf_form_field* signatureField, vx_wstring& name);
int RF_IsFieldLockedForWidget(CRF_Annot* annot, vx_wstring& name);

#endif  // PFD_MODULE_H

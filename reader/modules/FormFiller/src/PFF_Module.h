// The form filler module: made from the reader's module table, it makes
// the reader's form filler, puts it into the reader's widget-filler slot
// and registers it for page and undo notifications.
#ifndef PFF_MODULE_H
#define PFF_MODULE_H

#include "framework/document/rf_docmodel.h"

class CPDW_Edit;
class CPFF_FormFiller;
class CRF_DCDict;
class CRF_Reader;
class CRF_Widget;
class vxi_xml2_node;

class CPFF_Module : public IRF_Module {
 public:
  explicit CPFF_Module(CRF_Reader* reader);
  ~CPFF_Module() override;
  vx_string GetModuleName() const override { return "module_form_filler"; }
  CPFF_FormFiller* GetFiller() const { return m_pFiller; }
  // The filler of the reader's "module_form_filler", null without one.
  static CPFF_FormFiller* GetFormFiller(CRF_Reader* reader);

  // Filling a text field without typing: from the date, time and
  // dictionary pickers and the handwriting dialog. The pickers are not
  // built yet: each answers 0 (nothing could be opened) and leaves the
  // field and its focus as they were.
  int FillTextFieldByDatetimeControl(CRF_PageView*, CRF_Widget*, CPDW_Edit*, int) { return 0; }
  int FillTextFieldByTimeControl(CRF_PageView*, CRF_Widget*, CPDW_Edit*) { return 0; }
  int FillTextFieldByDictionaryControl(CRF_PageView*, CRF_Widget*, CPDW_Edit*, vxi_xml2_node*,
                                       CRF_DCDict*) {
    return 0;
  }
  int FillTextFieldByHandwriting(CRF_PageView*, CRF_Widget*) { return 0; }

 private:
  CRF_Reader* m_pApp;
  CPFF_FormFiller* m_pFiller;
};

IRF_Module* PFF_CreateModule(CRF_Reader* reader);
// Puts the form filler module into the reader's module table in place of
// its stand-in; readers made afterwards load it.
void PFF_InstallModule();

#endif  // PFF_MODULE_H

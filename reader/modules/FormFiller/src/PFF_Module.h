// The form filler module: made from the reader's module table, it makes
// the reader's form filler, puts it into the reader's widget-filler slot
// and registers it for page and undo notifications.
#ifndef PFF_MODULE_H
#define PFF_MODULE_H

#include <QString>

#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_module_commands.h"

class CPDW_Edit;
class CPFF_FormFiller;
class CRF_DCDict;
class CRF_Reader;
class CRF_Widget;
class vxi_xml2_node;
class QWidget;

// Tells the user why nothing was filled; the default is a warning box.
typedef void (*PFF_NoticeFunc)(CRF_Reader* reader, const QString& text);

class CPFF_Module : public IRF_Module, public IRF_FillCommands {
 public:
  explicit CPFF_Module(CRF_Reader* reader);
  ~CPFF_Module() override;
  vx_string GetModuleName() const override { return "module_form_filler"; }
  CPFF_FormFiller* GetFiller() const { return m_pFiller; }
  // The filler of the reader's "module_form_filler", null without one.
  static CPFF_FormFiller* GetFormFiller(CRF_Reader* reader);
  static void SetNoticeFunc(PFF_NoticeFunc notice);

  // The pickers over `rect` (parent coordinates), run modally; each
  // answers whether the user accepted, with the picked text in `result`.
  bool Popup_Dialog_Datetime(QWidget* parent, CRF_Widget* widget, vx_rect rect, int withTime,
                             const QString& format, const QString& extra, QString& result);
  bool Popup_Dialog_Time(QWidget* parent, CRF_Widget* widget, vx_rect rect, const QString& format,
                         const QString& extra, QString& result);
  bool Popup_Dialog_Dictionary(QWidget* parent, vx_rect rect, vxi_xml2_node* dict,
                               CRF_DCDict* dcDict, QString& result);

  // Filling a focused text field without typing. 0 when nothing could be
  // opened (no view or widget, the widget not focused there, no current
  // document); 1 otherwise, also when the user cancelled or the field is
  // locked (then with a message and no picker).
  int FillTextFieldByDatetimeControl(CRF_PageView* view, CRF_Widget* widget, CPDW_Edit* edit,
                                     int withTime);
  int FillTextFieldByTimeControl(CRF_PageView* view, CRF_Widget* widget, CPDW_Edit* edit);
  int FillTextFieldByDictionaryControl(CRF_PageView* view, CRF_Widget* widget, CPDW_Edit* edit,
                                       vxi_xml2_node* dict, CRF_DCDict* dcDict);
  // Writes or removes the field's handwriting picture; always 1.
  int FillTextFieldByHandwriting(CRF_PageView* view, CRF_Widget* widget);

  // IRF_FillCommands: the view's queued fill command.
  int FillTextField(int kind, CRF_PageView* view, CRF_Annot* widget, CPDW_Edit* edit, int option,
                    vxi_xml2_node* node, CRF_DCDict* dict) override;

 private:
  enum PickerKind : int { kDate, kTime, kDictionary };
  int FillByPicker(PickerKind kind, CRF_PageView* view, CRF_Widget* widget, int withTime,
                   vxi_xml2_node* dict, CRF_DCDict* dcDict);

  CRF_Reader* m_pApp;
  CPFF_FormFiller* m_pFiller;
};

IRF_Module* PFF_CreateModule(CRF_Reader* reader);
// Puts the form filler module into the reader's module table in place of
// its stand-in; readers made afterwards load it.
void PFF_InstallModule();

#endif  // PFF_MODULE_H

// The commands a document view carries to the signature and form-filler
// modules once its own event handling is over: sign, certify or review,
// and fill a text field from a picker. The view finds the module by name
// and asks it through these interfaces; a module that does not offer one
// (or answers 0) leaves the command unhandled.
#ifndef RF_MODULE_COMMANDS_H
#define RF_MODULE_COMMANDS_H

#include "framework/document/rf_textpage.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"

class CPDW_Edit;
class CRF_Annot;
class CRF_DCDict;
class CRF_PageView;
class CRF_Reader;
class pdf_form_control;
class vxi_xml2_node;

// Picker kinds of a fill command.
enum RF_FillKind : int {
  RF_FILL_DATETIME = 1,
  RF_FILL_TIME = 2,
  RF_FILL_DICTIONARY = 3,
  RF_FILL_HANDWRITING = 4
};

class IRF_SignatureCommands {
 public:
  virtual ~IRF_SignatureCommands() {}
  // Each answers non-zero when it acted, 0 when it did not handle it.
  virtual int AddCertifySignature(CRF_PageView* view, const pdf_rect& rect) = 0;
  virtual int AddSignSignature(CRF_PageView* view, const pdf_rect& rect) = 0;
  // `widget` is a widget of a signature field on the view's page.
  virtual int AddSignSignatureByField(CRF_PageView* view, CRF_Annot* widget) = 0;
  virtual int AddReviewSignature(CRF_PageView* view, const vx_gpoint& point, const pdf_rect& rect,
                                 const pdf_form_control* control,
                                 const vx_array_tmpl<tag_RectPointInfo>& rects) = 0;
  // Whether the widget's signature field signs at once (no dialog).
  virtual int IsSimpleSignatureField(CRF_Annot* widget) = 0;
};

class IRF_FillCommands {
 public:
  virtual ~IRF_FillCommands() {}
  // Opens the picker of `kind` (RF_FillKind) for the text field's widget.
  // `edit` is the field's in-page edit control when known; `option` is the
  // date-time picker's, `node` and `dict` the dictionary picker's.
  virtual int FillTextField(int kind, CRF_PageView* view, CRF_Annot* widget, CPDW_Edit* edit,
                            int option, vxi_xml2_node* node, CRF_DCDict* dict) = 0;
};

// The reader's "module_signature" and "module_form_filler" as command
// takers; null without the module or when it takes no commands.
IRF_SignatureCommands* RF_GetSignatureCommands(CRF_Reader* reader);
IRF_FillCommands* RF_GetFillCommands(CRF_Reader* reader);

#endif  // RF_MODULE_COMMANDS_H

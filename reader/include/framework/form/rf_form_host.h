// What the form layer asks of the reader that stands above it (the reader
// core implements it), and how a document's form layer is reached.
#ifndef RF_FORM_HOST_H
#define RF_FORM_HOST_H

#include "vx/vx_string.h"

class CRF_DictConfig;
class CRF_Document;
class CRF_InterForm;
class IRF_AnnotHandler;
class IRF_WidgetDesigner;
class IRF_WidgetFiller;

// The reader's sink told around form resets.
class IRF_FormNotify {
 public:
  virtual ~IRF_FormNotify() {}
  // 0 refuses the reset: nothing changes and the After slot is not called.
  virtual int BeforeFormReset(CRF_InterForm* form) { return 1; }
  virtual void AfterFormReset(CRF_InterForm* form) {}
};

// What the form layer asks of the reader beyond what the document model
// does: its form-reset sink, whether it is the template designer, and the
// global dictionaries.
class IRF_FormHost {
 public:
  virtual ~IRF_FormHost() {}
  virtual IRF_FormNotify* GetFormNotify() = 0;
  virtual int IsTemplateDesigner() const = 0;
  virtual CRF_DictConfig* GetGlobalDictConfig() const = 0;
  // The reader's switches the form's events and maintenance obey.
  virtual int IsDesignMode() const = 0;
  virtual int IsReadOnlyMode() const = 0;
  virtual int IsFillPermissionOn() const = 0;
  // The page lets the verification (DVP) scripts run.
  virtual int IsLogicalVerifyOn() const = 0;
  // The trial's clinical data could not be fetched: the DataSpec's
  // scripts must not run.
  virtual int IsDataUnavailable() const = 0;
  // The field highlight and the required frame (r | g << 8 | b << 16), as
  // after the reader's reset unless it says otherwise.
  virtual unsigned int GetFieldHighlightColor() const { return 204 | 215 << 8 | 255u << 16; }
  virtual int IsRequiredHighlightOn() const { return 0; }
  virtual unsigned int GetFieldRequiredColor() const { return 255; }
  // The delegates of form widgets the modules install (each stays its
  // module's); the widget handler of a document copies them when made.
  virtual IRF_WidgetFiller* GetWidgetFiller() const { return nullptr; }
  virtual IRF_WidgetDesigner* GetWidgetDesigner() const { return nullptr; }
  virtual IRF_AnnotHandler* GetSignatureHandler() const { return nullptr; }
  virtual IRF_AnnotHandler* GetFileSelectHandler() const { return nullptr; }
  virtual IRF_AnnotHandler* GetRichTextHandler() const { return nullptr; }
  // What the widget handler asks before events and when it draws.
  virtual int IsDesignPermissionOn() const { return 0; }
  virtual int IsFieldMultiSelection() const { return 0; }
  virtual int IsFieldSelected(const vx_wstring& name) const { return 0; }
  // r | g << 8 | b << 16.
  virtual unsigned int GetFieldSelectedColor() const { return 0 | 138 << 8 | 255 << 16; }
  virtual int IsShowFieldName() const { return 0; }
  // A blocking POST of the file to the URL; 1 with the reply body, else 0.
  virtual int UploadFile(const wchar_t* url, const wchar_t* file, vx_string& response) {
    response = vx_string();
    return 0;
  }
};
// The document's reader as the form layer sees it; null without one.
IRF_FormHost* RF_GetFormHost(CRF_Document* document);
// The document's form layer, made on first use with `create`; null without
// an engine document.
CRF_InterForm* RF_GetInterForm(CRF_Document* document, int create = 1);
// Makes the documents' form layers on first use: installed by the reader
// and by RF_GetInterForm, so that every document's first recorded change
// brings its form layer with the field states.
void RF_InstallFormLayerFactory();

#endif  // RF_FORM_HOST_H

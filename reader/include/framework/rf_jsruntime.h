// Interfaces of the form script runtime as the framework sees them. The
// script module installs its factory in the application object, which
// releases it when it is replaced and at exit. A document has one runtime;
// each script run takes a context from it and gives it back.
#ifndef RF_JSRUNTIME_H
#define RF_JSRUNTIME_H

#include "pdf/pdf_action.h"
#include "vx/vx_string.h"

class CRF_Document;
class pdf_form_field;
struct RF_FieldAction;

// What a script run needs of a context: the event it runs in and the run.
class IRF_JSContext {
 public:
  // The field event the next script runs in; the event's fields that the
  // trigger does not carry are empty or false.
  virtual void SetFieldEvent(pdf_aaction::AActionType trigger, pdf_form_field* field,
                             const RF_FieldAction& event) = 0;
  // Runs the script; 0 when it failed (the reason in `error`).
  virtual int RunScript(const vx_wstring& script, vx_wstring& error) = 0;
  // Runs the script and reads its value as a boolean.
  virtual int EvalScriptBoolean(const vx_wstring& script, bool& result) = 0;
  // The event's result code and value after the run.
  virtual void GetFieldEventResult(bool& rc, vx_wstring& value) = 0;
  // The value of a path into the page's SAS data; false unless the page
  // answers that it holds one.
  virtual bool FindVarValueInSAS(const vx_wstring& name, vx_wstring& value) { return false; }

 protected:
  virtual ~IRF_JSContext() {}
};

class IRF_JSRuntime {
 public:
  virtual ~IRF_JSRuntime() {}
  virtual IRF_JSContext* NewContext() = 0;
  virtual void ReleaseContext(IRF_JSContext* context) = 0;
};

class IRF_JSRuntimeFactory {
 public:
  virtual IRF_JSRuntime* NewJSRuntime(CRF_Document* document) = 0;
  virtual void DeleteJSRuntime(IRF_JSRuntime* runtime) = 0;
  // The factory is done with; it frees itself.
  virtual void Release() = 0;

 protected:
  virtual ~IRF_JSRuntimeFactory() {}
};

#endif  // RF_JSRUNTIME_H

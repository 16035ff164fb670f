// Interfaces of the form script runtime as the framework sees them. The
// script module installs its factory in the application object, which
// releases it when it is replaced and at exit. A document has one runtime;
// each script run takes a context from it, names the event that causes the
// script, runs one run or evaluate operation and gives the context back.
//
// The slot orders are fixed: the script module implements them and the
// framework calls them through these tables. Every operation has a body
// that does nothing (or answers false), so a stand-in runtime overrides only
// what it needs.
#ifndef RF_JSRUNTIME_H
#define RF_JSRUNTIME_H

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

#include "vx/vx_array.h"
#include "vx/vx_string.h"

class CRF_Annot;
class CRF_Document;
class pdf_bookmark;
class pdf_form_field;

class IRF_JSContext {
 public:
  virtual ~IRF_JSContext() {}

  // Runs. Each answers whether the job succeeded; `info` tells what happened
  // (a script error is appended to what it held).
  virtual bool Compile(const vx_wstring& script, vx_wstring& info) { return false; }
  virtual bool RunScript(const vx_wstring& script, vx_wstring& info) { return false; }
  // The evaluate operations reset the page's RIZIVA object, run the script
  // as a function body and read RIZIVA.result.
  virtual bool EvalScriptBoolean(const vx_wstring& script, vx_wstring& info, bool& result) {
    return false;
  }
  virtual bool EvalScriptString(const vx_wstring& script, vx_wstring& info, vx_wstring& result) {
    return false;
  }
  virtual bool EvalScriptVoid(const vx_wstring& script, vx_wstring& info) { return false; }
  virtual bool EvalScriptVoidWithQuery(const vx_wstring& script, vx_wstring& info) { return false; }
  // Items with "dvp_no" and "script": one verify job over all of them.
  virtual bool EvalLogicalVerifyScripts(const QVector<QMap<QString, QVariant>>& items,
                                        vx_wstring& info) {
    return false;
  }
  // The value of a path into the page's SAS data; false unless the page
  // answers that it holds one.
  virtual bool FindVarValueInSAS(const vx_wstring& name, vx_wstring& value) { return false; }

  // The event the next run belongs to. Pointers refer to the caller's own
  // variables, which the script may change in place.
  virtual void OnApp_Init() {}
  virtual void OnDoc_Open(CRF_Document* document, const vx_wstring& name) {}
  virtual void OnDoc_WillPrint(CRF_Document* document) {}
  virtual void OnDoc_DidPrint(CRF_Document* document) {}
  virtual void OnDoc_WillSave(CRF_Document* document) {}
  virtual void OnDoc_DidSave(CRF_Document* document) {}
  virtual void OnDoc_WillClose(CRF_Document* document) {}
  virtual void OnDoc_LogicalControl(CRF_Document* document, pdf_form_field* field) {}
  virtual void OnDoc_LogicalVerify(CRF_Document* document, pdf_form_field* field) {}
  virtual void OnPage_Open(CRF_Document* document) {}
  virtual void OnPage_Close(CRF_Document* document) {}
  virtual void OnPage_InView(CRF_Document* document) {}
  virtual void OnPage_OutView(CRF_Document* document) {}
  virtual void OnField_MouseDown(bool modifier, bool shift, pdf_form_field* field) {}
  virtual void OnField_MouseEnter(bool modifier, bool shift, pdf_form_field* field) {}
  virtual void OnField_MouseExit(bool modifier, bool shift, pdf_form_field* field) {}
  virtual void OnField_MouseUp(bool modifier, bool shift, pdf_form_field* field,
                               vx_wstring* value) {}
  virtual void OnField_Focus(bool modifier, bool shift, pdf_form_field* field, vx_wstring* value) {}
  virtual void OnField_Blur(bool modifier, bool shift, pdf_form_field* field, vx_wstring* value) {}
  virtual void OnField_Change(pdf_form_field* field, vx_wstring* value) {}
  virtual void OnField_Calculate(pdf_form_field* source, pdf_form_field* target, vx_wstring* value,
                                 bool* rc) {}
  virtual void OnField_Format(pdf_form_field* field, vx_wstring* value) {}
  virtual void OnField_Keystroke(vx_wstring* change, const vx_wstring& changeEx, bool keyDown,
                                 bool modifier, int* selEnd, int* selStart, bool shift,
                                 pdf_form_field* field, vx_wstring* value, bool willCommit,
                                 bool fieldFull, bool* rc) {}
  virtual void OnField_Validate(vx_wstring* change, const vx_wstring& changeEx, bool keyDown,
                                bool modifier, bool shift, pdf_form_field* field, vx_wstring* value,
                                bool* rc) {}
  virtual void OnScreen_Focus(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnScreen_Blur(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnScreen_Open(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnScreen_Close(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnScreen_MouseDown(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnScreen_MouseUp(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnScreen_MouseEnter(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnScreen_MouseExit(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnScreen_InView(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnScreen_OutView(bool modifier, bool shift, CRF_Annot* screen) {}
  virtual void OnBookmark_MouseUp(pdf_bookmark* bookmark) {}
  virtual void OnLink_MouseUp(CRF_Document* document) {}
  virtual void OnMenu_Exec(CRF_Document* document, const vx_wstring& name) {}
  virtual void OnBatchExec(CRF_Document* document) {}
  virtual void OnConsole_Exec() {}
  virtual void OnExternal_Exec() {}
  // When off, the script's alerts show nothing.
  virtual void SetAlertsEnabled(int enabled) {}
};

class IRF_JSRuntime {
 public:
  virtual IRF_JSContext* NewContext() = 0;
  // Deletes a context this runtime made; others (and null) are ignored.
  virtual void ReleaseContext(IRF_JSContext* context) = 0;
  // The innermost running context: the one made last, null when none.
  virtual IRF_JSContext* GetCurrentContext() { return nullptr; }
  virtual CRF_Document* GetDocument() { return nullptr; }
  virtual ~IRF_JSRuntime() {}
  virtual void SetReaderDocument(CRF_Document* document) {}
  virtual CRF_Document* GetReaderDocument() { return nullptr; }
  // Script names for tools that offer them.
  virtual void GetObjectNames(vx_objectarray_tmpl<vx_wstring>& names) {}
  virtual void GetObjectConsts(const vx_wstring& name, vx_objectarray_tmpl<vx_wstring>& consts) {}
  virtual void GetObjectProps(const vx_wstring& name, vx_objectarray_tmpl<vx_wstring>& props) {}
  virtual void GetObjectMethods(const vx_wstring& name, vx_objectarray_tmpl<vx_wstring>& methods) {}
  virtual void Exit() {}
  virtual void Enter() {}
  virtual int IsEntered() { return 0; }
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

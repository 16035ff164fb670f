// How form scripts enter the reader: the module named "JavaScript", made
// first of the reader's modules, makes sure the application owns one
// runtime factory; the factory makes one runtime per document, starts the
// engine with the first and owns the store of script globals the
// documents share.
#ifndef JS_MODULE_H
#define JS_MODULE_H

#include "Javascript_v8_3_27/src/JS_GlobalData.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/reader/rf_reader.h"

class CRF_Reader;
class CRF_Setting;

class CJS_RuntimeFactory : public IRF_JSRuntimeFactory {
 public:
  CJS_RuntimeFactory();

  IRF_JSRuntime* NewJSRuntime(CRF_Document* document) override;
  void DeleteJSRuntime(IRF_JSRuntime* runtime) override;
  void Release() override;

  void AddRef() { m_nRef++; }
  CJS_GlobalData* NewGlobalData(CRF_Reader* reader);
  void ReleaseGlobalData();
  bool IsEngineStarted() const { return m_bInit != 0; }
  CJS_GlobalData* GetGlobalData() const { return m_pGlobalData; }

 protected:
  ~CJS_RuntimeFactory() override;

 private:
  int m_bInit;
  int m_nRef;
  CJS_GlobalData* m_pGlobalData;
  int m_nGlobalDataCount;
};

class CJS_Module : public IRF_Module, public IRF_AppEventHandler {
 public:
  explicit CJS_Module(CRF_Reader* reader);
  ~CJS_Module() override;

  vx_string GetModuleName() const override { return vx_string("JavaScript"); }
  void Release() { delete this; }

  void OnActivateApp(int) override {}
  void OnSettingChanged(CRF_Setting*) override {}

  static CJS_Module* GetModule(CRF_Reader* reader);
  // A runtime outside the factory (nothing in the reader uses it): the
  // engine must already run.
  IRF_JSRuntime* NewJSRuntime(CRF_Document* document, int, void*);
  // There is no console window.
  void ShowConsole() {}
  void HideConsole() {}
  void ClearConsole() {}
  void PrintLineConsole(const wchar_t*) {}

 private:
  CRF_Reader* m_pReader;
};

// The factory of the reader's first module slot.
IRF_Module* RF_CreateJavaScriptModule(CRF_Reader* reader);
// Puts RF_CreateJavaScriptModule into the reader's module table; readers
// made afterwards load the script module.
void JS_InstallModule();

#endif  // JS_MODULE_H

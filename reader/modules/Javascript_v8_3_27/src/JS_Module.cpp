/*
 * Ties the engine's lifetime to the runtime factory: the first runtime starts it and the factory's
 * destructor releases it. The factory and the shared globals store are counted separately, and the
 * factory deletes whatever store is left when it goes. The module itself only sees to it that the
 * application has a factory and listens for application events while it lives.
 */
#include "Javascript_v8_3_27/src/JS_Module.h"

#include "Javascript_v8_3_27/js_engine.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_modules.h"

CJS_RuntimeFactory::CJS_RuntimeFactory()
    : m_bInit(0), m_nRef(1), m_pGlobalData(nullptr), m_nGlobalDataCount(0) {}

CJS_RuntimeFactory::~CJS_RuntimeFactory() {
  if (m_bInit) {
    JS_Release();
    m_bInit = 0;
  }
  // Whoever still counts on the store has outlived the application.
  delete m_pGlobalData;
  m_pGlobalData = nullptr;
  m_nGlobalDataCount = 0;
}

IRF_JSRuntime* CJS_RuntimeFactory::NewJSRuntime(CRF_Document* document) {
  if (!m_bInit) {
    JS_Initial();
    m_bInit = 1;
  }
  return new CJS_Runtime(document);
}

void CJS_RuntimeFactory::DeleteJSRuntime(IRF_JSRuntime* runtime) { delete runtime; }

void CJS_RuntimeFactory::Release() {
  // The count starts at 1 for the creator. The factory deletes itself, so it must come from new
  // and must not be touched after the last Release.
  if (--m_nRef <= 0) delete this;
}

CJS_GlobalData* CJS_RuntimeFactory::NewGlobalData(CRF_Reader* reader) {
  // Only the first call's reader reaches the store; later callers share that store whatever reader
  // they pass. Each call needs its own ReleaseGlobalData.
  if (m_pGlobalData) {
    m_nGlobalDataCount++;
    return m_pGlobalData;
  }
  m_nGlobalDataCount = 1;
  m_pGlobalData = new CJS_GlobalData(reader);
  return m_pGlobalData;
}

void CJS_RuntimeFactory::ReleaseGlobalData() {
  // Compares the count before the decrement: 2 becomes 1 and the store stays, 1 deletes it. An
  // extra call at 0 deletes a null pointer, which does nothing, and the count is set back to 0.
  if (m_nGlobalDataCount-- <= 1) {
    delete m_pGlobalData;
    m_pGlobalData = nullptr;
    m_nGlobalDataCount = 0;
  }
}

CJS_Module::CJS_Module(CRF_Reader* reader) : m_pReader(reader) {
  CRF_App* app = CRF_App::Get();
  // A second module (a second load, a second reader) shares the first one's
  // factory.
  if (app && !app->GetJSRuntimeFactory()) app->SetJSRuntimeFactory(new CJS_RuntimeFactory());
  if (m_pReader) m_pReader->RegisterAppEventHandler(this);
}

CJS_Module::~CJS_Module() {
  if (m_pReader) m_pReader->UnregisterAppEventHandler(this);
}

CJS_Module* CJS_Module::GetModule(CRF_Reader* reader) {
  VX_ASSERT(reader != nullptr);
  return dynamic_cast<CJS_Module*>(reader->GetModuleByName("JavaScript"));
}

IRF_JSRuntime* CJS_Module::NewJSRuntime(CRF_Document* document, int, void*) {
  return new CJS_Runtime(document);
}

IRF_Module* RF_CreateJavaScriptModule(CRF_Reader* reader) { return new CJS_Module(reader); }

void JS_InstallModule() { RF_GetModuleFactories()[0] = RF_CreateJavaScriptModule; }

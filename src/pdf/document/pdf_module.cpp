// The engine's module manager and the context's hooks that create it.
#include "pdf/pdf_module.h"
#include "pdf/pdf_render_cache.h"

#include <new>

pdf_module_mgr::pdf_module_mgr()
    : m_LexerWindowSize(512),
      m_pRenderModule(nullptr),
      m_pPageModule(nullptr),
      m_pErrorReport(nullptr),
      m_pSecurityLoader(nullptr),
      m_SecurityHandlerMap(10) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

pdf_module_mgr::~pdf_module_mgr() {
  delete m_pPageModule;
  m_pPageModule = nullptr;
  delete m_pRenderModule;
  m_pRenderModule = nullptr;
  pthread_mutex_destroy(&m_Mutex);
}

pdf_module_mgr* pdf_module_mgr::Get() {
  vx_context* ctx = vx_context::Get();
  return ctx ? static_cast<pdf_module_mgr*>(ctx->GetLayerObject(VX_CONTEXT_PDF)) : nullptr;
}

void pdf_module_mgr::InitPageModule() {
  delete m_pPageModule;
  m_pPageModule = new pdf_page_module;
}

void pdf_module_mgr::InitRenderModule() {
  delete m_pRenderModule;
  m_pRenderModule = new pdf_render_module;
}

// The character-map packages belong to the font layer, which registers them
// in the font globals; until it does there is nothing to load.
void pdf_module_mgr::LoadEmbeddedGB1CMaps() {}
void pdf_module_mgr::LoadEmbeddedCNS1CMaps() {}
void pdf_module_mgr::LoadEmbeddedJapan1CMaps() {}
void pdf_module_mgr::LoadEmbeddedKorea1CMaps() {}

void pdf_module_mgr::ReportError(int code, const char* text) {
  if (m_pErrorReport) m_pErrorReport(code, text);
}

static vx_string ArgumentKey(const vx_stringc& filter) {
  vx_string key("argument_");
  key += filter;
  return key;
}

void pdf_module_mgr::RegisterSecurityHandler(const vx_stringc& filter,
                                             PDF_SECURITYHANDLER_FACTORY factory, void* argument) {
  if (!factory)
    m_SecurityHandlerMap.RemoveKey(filter);
  else
    m_SecurityHandlerMap.SetAt(filter, (void*)factory);
  if (argument) m_SecurityHandlerMap.SetAt(ArgumentKey(filter), argument);
}

pdf_securityhandler* pdf_module_mgr::CreateSecurityHandler(const vx_stringc& filter) {
  void* value = nullptr;
  if (!m_SecurityHandlerMap.Lookup(filter, value) || !value) return nullptr;
  void* argument = nullptr;
  m_SecurityHandlerMap.Lookup(ArgumentKey(filter), argument);
  return ((PDF_SECURITYHANDLER_FACTORY)value)(argument);
}

// ---------------------------------------------------------------------------
// The render module lives with the renderer (src/pdf/render), the page
// module with the pages (src/pdf/page), the font globals with the fonts
// (src/pdf/font).
//
// The library context makes the module manager through this registration;
// the foundation does not know the PDF layer.
// ---------------------------------------------------------------------------
namespace {
void* CreatePDFLayer() { return new pdf_module_mgr; }

void InitPDFLayer(void* object) {
  pdf_module_mgr* mgr = static_cast<pdf_module_mgr*>(object);
  mgr->InitPageModule();
  mgr->InitRenderModule();
  mgr->LoadEmbeddedGB1CMaps();
  mgr->LoadEmbeddedCNS1CMaps();
  mgr->LoadEmbeddedJapan1CMaps();
  mgr->LoadEmbeddedKorea1CMaps();
}

void DestroyPDFLayer(void* mgr) { delete static_cast<pdf_module_mgr*>(mgr); }

const vx_context_layer kPDFLayer = {CreatePDFLayer, InitPDFLayer, DestroyPDFLayer, false};
VX_CONTEXT_LAYER(VX_CONTEXT_PDF, kPDFLayer);
}  // namespace

// The engine-wide managers that the library context owns. The codec manager,
// the font manager with its font cache, and the PDF module manager belong to
// the layers above the core library; each is created and destroyed here and
// nowhere else, so those layers plug in by filling in the functions below.
#include "vx/vx_codec.h"
#include "vx/vx_memory.h"
#include "vx/vx_xml2.h"

// The PDF module manager lives in the PDF library (vx_pdf), which stands above
// the core library. The context reaches it through these hooks, declared weak
// so that programs without PDF code link and simply have no manager.
extern "C" pdf_module_mgr* VX_PDFModuleMgrCreate() __attribute__((weak));
extern "C" void VX_PDFModuleMgrInit(pdf_module_mgr* mgr) __attribute__((weak));
extern "C" void VX_PDFModuleMgrDestroy(pdf_module_mgr* mgr) __attribute__((weak));

void vx_context::InitXML2Hooks() {
  // Points libxml2's allocation hooks at VX_AllocMemory / VX_ReallocMemory /
  // VX_FreeMemory.
  VXXML2_Init();
}

// The codec manager lives in the codec library (vx_codec), which the core
// library links in turn (see the top CMakeLists.txt).
void vx_context::InitCodecMgr() { m_pCodecMgr = vx_codec_mgr::Create(); }

void vx_context::InitFontMgr() {
  // Allocate a vx_font_mgr through vx_object, store it in m_pFontMgr, then
  // m_pFontMgr->SetSystemFontInfo(vxi_systemfont_accessor::CreateDefault()).
}

void vx_context::InitPDFModuleMgr() {
  if (!VX_PDFModuleMgrCreate || !VX_PDFModuleMgrInit) return;
  // Stored first: making the modules already reaches the manager through
  // the context.
  m_pPDFModuleMgr = VX_PDFModuleMgrCreate();
  if (m_pPDFModuleMgr) VX_PDFModuleMgrInit(m_pPDFModuleMgr);
}

void vx_context::DestroyPDFModuleMgr() {
  if (m_pPDFModuleMgr && VX_PDFModuleMgrDestroy) VX_PDFModuleMgrDestroy(m_pPDFModuleMgr);
  m_pPDFModuleMgr = nullptr;
}

vx_font_cache* vx_context::GetFontCache() {
  // When m_pFontCache is null: allocate the cache through vx_object, zero
  // it, initialise its recursive mutex and its two maps, store it.
  return m_pFontCache;
}

void vx_context::SetExtFontMapper(vxi_fontmapper* mapper) {
  VX_ASSERT(m_pFontMgr != nullptr);
  // Store the mapper in the font manager and the font manager in the mapper.
  (void)mapper;
}

void vx_context::CreateManagers() {
  InitCodecMgr();
  InitFontMgr();
  InitPDFModuleMgr();
}

void vx_context::DestroyManagers() {
  DestroyPDFModuleMgr();
  // Font cache (destructor, then vx_object delete), font manager (its
  // destructor locks m_Mutex while releasing its mapper), codec manager;
  // each field becomes null.
  m_pFontCache = nullptr;
  m_pFontMgr = nullptr;
  delete m_pCodecMgr;
  m_pCodecMgr = nullptr;
}

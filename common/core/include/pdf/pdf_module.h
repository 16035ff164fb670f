// The PDF engine's process-wide module manager, held by the library context:
// it owns the page module (font globals, stock colour spaces) and the render
// module, keeps the registry of security-handler factories by encryption
// filter name and forwards error reports. Also the copying of objects from
// one document into another with renumbering.
//
// Thread contract: the module manager, its page module (stock fonts and
// colour spaces) and render module are shared by every document and
// thread; the per-document records belong to their document's thread.
#ifndef PDF_MODULE_H
#define PDF_MODULE_H

#include <pthread.h>

#include "vx/vx_map.h"
#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_document;
class pdf_object;
class pdf_reference;
class pdf_securityhandler;
class pdf_colorspace;

// ---------------------------------------------------------------------------
// Page module: engine-wide font data and stock colour spaces, and the
// per-document caches of the resources pages load.
// ---------------------------------------------------------------------------
class pdf_cmap_manager;
class pdf_font;

class pdf_font_globals {
 public:
  pdf_font_globals();
  ~pdf_font_globals();

  pdf_font_globals(const pdf_font_globals&) = delete;
  pdf_font_globals& operator=(const pdf_font_globals&) = delete;

  pdf_cmap_manager* GetCMapManager() const { return m_pCMapManager; }
  // The stock font of a standard index (0-13), made on first request.
  pdf_font* GetStockFont(int index);
  // Deletes the stock fonts and their dictionaries.
  void ClearAll();

 private:
  pdf_font* m_StockFonts[14];
  pdf_cmap_manager* m_pCMapManager;
};

// The page module's record of one document: the caches the document's
// loaders fill, keyed by the identity of the object each value was made
// from (pdf_object::GetIdentity), never by its address: a freed object's
// address goes to the next one, which must not find the old value. Values
// are released by pdf_page_module::ReleaseDoc.
class pdf_docpage_data : public vx_object {
 public:
  explicit pdf_docpage_data(pdf_document* doc);
  ~pdf_docpage_data();

  pdf_docpage_data(const pdf_docpage_data&) = delete;
  pdf_docpage_data& operator=(const pdf_docpage_data&) = delete;

  // Releases every cached value and empties the six maps.
  void Clear();

  pdf_document* m_pDocument;
  typedef vx_map_tmpl<uint64_t, void*> identity_map;
  identity_map m_FontMap;        // font dictionary -> pdf_font
  identity_map m_ColorSpaceMap;  // colour-space array -> pdf_colorspace
  identity_map m_PatternMap;     // pattern stream or dictionary -> pdf_pattern
  identity_map m_ImageMap;       // indirect image stream -> pdf_image
  identity_map m_IccProfileMap;  // ICC stream -> pdf_icc_profile
  identity_map m_FontFileMap;    // font-file stream -> pdf_stream_acc
};

class pdf_page_module : public vx_object {
 public:
  pdf_page_module();
  ~pdf_page_module();

  pdf_page_module(const pdf_page_module&) = delete;
  pdf_page_module& operator=(const pdf_page_module&) = delete;

  // A new record with six empty caches.
  pdf_docpage_data* CreateDocData(pdf_document* doc);
  // Releases every cached value of the document's record and empties it.
  void ReleaseDoc(pdf_document* doc);
  // Frees a record made by CreateDocData.
  void DestroyDocData(pdf_docpage_data* data);
  pdf_font_globals* GetFontGlobals() { return &m_FontGlobals; }
  // The stock space of family 1 (DeviceGray), 2 (DeviceRGB), 3 (DeviceCMYK)
  // or 11 (Pattern); null for any other family.
  pdf_colorspace* GetStockCS(int family);
  // Asks the font globals to reload their character maps; they hold none
  // until character maps are loaded, so there is nothing to do yet.
  void NotifyCJKAvailable() {}

 private:
  pdf_font_globals m_FontGlobals;
  pdf_colorspace* m_StockGrayCS;
  pdf_colorspace* m_StockRGBCS;
  pdf_colorspace* m_StockCMYKCS;
  pdf_colorspace* m_StockPatternCS;
};

// The render module (per-document render caches and the render
// configuration) is declared in pdf_render_cache.h.
class pdf_render_module;
class pdf_docrender_data;

// ---------------------------------------------------------------------------
// The module manager.
// ---------------------------------------------------------------------------
typedef pdf_securityhandler* (*PDF_SECURITYHANDLER_FACTORY)(void* argument);
typedef void (*PDF_SECURITYHANDLER_LOADER)(const char* filter);
typedef void (*PDF_ERROR_REPORT_FUNC)(int code, const char* text);

class pdf_module_mgr : public vx_object {
 public:
  pdf_module_mgr();
  ~pdf_module_mgr();

  pdf_module_mgr(const pdf_module_mgr&) = delete;
  pdf_module_mgr& operator=(const pdf_module_mgr&) = delete;

  // The manager of the current library context, or null.
  static pdf_module_mgr* Get();

  void InitPageModule();
  void InitRenderModule();
  pdf_page_module* GetPageModule() const { return m_pPageModule; }
  pdf_render_module* GetRenderModule() const { return m_pRenderModule; }
  uint32_t GetLexerWindowSize() const { return m_LexerWindowSize; }

  // Embedded predefined character maps, registered with the font globals.
  void LoadEmbeddedGB1CMaps();
  void LoadEmbeddedCNS1CMaps();
  void LoadEmbeddedJapan1CMaps();
  void LoadEmbeddedKorea1CMaps();

  void SetErrorReportFunc(PDF_ERROR_REPORT_FUNC func) { m_pErrorReport = func; }
  void ReportError(int code, const char* text);

  // A null factory removes the name; a non-null argument is stored in any case.
  void RegisterSecurityHandler(const vx_stringc& filter, PDF_SECURITYHANDLER_FACTORY factory,
                               void* argument);
  // A new handler from the factory registered under the filter name, or null.
  pdf_securityhandler* CreateSecurityHandler(const vx_stringc& filter);
  void SetSecurityHandlerLoader(PDF_SECURITYHANDLER_LOADER loader) { m_pSecurityLoader = loader; }
  PDF_SECURITYHANDLER_LOADER GetSecurityHandlerLoader() const { return m_pSecurityLoader; }

  uint32_t m_LexerWindowSize;
  pdf_render_module* m_pRenderModule;
  pdf_page_module* m_pPageModule;
  PDF_ERROR_REPORT_FUNC m_pErrorReport;
  PDF_SECURITYHANDLER_LOADER m_pSecurityLoader;
  vx_string2ptr_map m_SecurityHandlerMap;
  pthread_mutex_t m_Mutex;
};

// ---------------------------------------------------------------------------
// Copying objects between documents. The number map goes from object numbers
// of the source document to numbers in the destination; reuse it across
// imports into the same destination so that an object is copied once.
// ---------------------------------------------------------------------------
typedef vx_map_tmpl<unsigned int, unsigned int> pdf_objnum_map;

// Points every reference inside an object tree now living in the destination
// at the destination's table, copying the objects they reach.
VX_BOOL PDF_UpdateObjRefs(pdf_object* obj, pdf_document* doc, pdf_objnum_map* map);
// The destination number for the object a source reference points at,
// copying it when needed; 0 for pages and unresolvable references, the
// reference's own number for page-tree nodes.
unsigned int PDF_GetNewRefObjNum(pdf_document* doc, pdf_reference* ref, pdf_objnum_map* map);

#endif  // PDF_MODULE_H

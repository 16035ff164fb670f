// The page renderer's caches: per document (transfer-function tables, the
// glyph font cache), per page (decoded images keyed by image stream, within
// a byte budget) and the render module that the module manager owns, which
// destroys documents' and pages' render data for their owners.
//
// Thread contract: a document's render data and a page's cache belong to
// the thread that uses the document; the Type 3 cache map takes its lock.
#ifndef PDF_RENDER_CACHE_H
#define PDF_RENDER_CACHE_H

#include <pthread.h>
#include <stdint.h>

#include "vx/vx_map.h"
#include "vx/vx_memory.h"

class pdf_document;
class pdf_object;
class pdf_page;
class pdf_stream;
class pdf_dictionary;
class pdf_transfer_function;
class pdf_type3_cache;
class pdf_type3_font;
class vx_dib;
class vx_dib_source;
class vx_font_cache;

class pdf_docrender_data : public vx_object {
 public:
  explicit pdf_docrender_data(pdf_document* doc = nullptr);
  ~pdf_docrender_data();

  pdf_docrender_data(const pdf_docrender_data&) = delete;
  pdf_docrender_data& operator=(const pdf_docrender_data&) = delete;

  // The tables of a transfer function ("TR" of a graphics state), built on
  // first use and kept by object identity; null for a null or unusable one
  // and for one that is neither a dictionary, an array nor a stream.
  pdf_transfer_function* GetTransferFunc(pdf_object* tr);
  // The glyph cache of a Type 3 font, made on first use; never null.
  pdf_type3_cache* GetCachedType3(pdf_type3_font* font);
  vx_font_cache* GetFontCache() const { return m_pFontCache; }
  int CountTransferFuncs() const { return m_TransferFuncMap.GetCount(); }

  pdf_document* m_pDocument;
  pthread_mutex_t m_Lock;  // recursive
  vx_font_cache* m_pFontCache;
  // Keyed by identity (pdf_font::GetIdentity, pdf_object::GetIdentity):
  // the next font or object at a freed one's address finds nothing here.
  vx_map_tmpl<uint64_t, void*> m_Type3FaceMap;     // Type 3 font -> its glyph cache
  vx_map_tmpl<uint64_t, void*> m_TransferFuncMap;  // function object -> pdf_transfer_function*
};

class pdf_render_config {
 public:
  pdf_render_config() : m_Reserved(0) {}
  int m_Reserved;
};

class pdf_render_module : public vx_object {
 public:
  pdf_render_module();
  ~pdf_render_module();

  pdf_render_module(const pdf_render_module&) = delete;
  pdf_render_module& operator=(const pdf_render_module&) = delete;

  pdf_docrender_data* CreateDocData(pdf_document* doc);
  // Both do nothing for null.
  void DestroyDocData(pdf_docrender_data* data);
  void DestroyPageCache(class pdf_page_render_cache* cache);
  pdf_render_config* GetConfig() { return m_pConfig; }
  pdf_docrender_data* GetRenderData() { return m_pRenderData; }

 private:
  pdf_docrender_data* m_pRenderData;
  pdf_render_config* m_pConfig;
};

// Decodes an image stream for the page cache: the bitmap (the caller owns
// it), its mask (owned too, may stay null) and matte colour; null when the
// image cannot be decoded.
typedef vx_dib_source* (*PDF_IMAGE_DECODE_FUNC)(pdf_document* doc, pdf_stream* stream,
                                                vx_dib_source** mask, uint32_t* matte,
                                                pdf_dictionary* page_resources, int std_cs);

// Images of this many bytes of pixels or more stay as their decoding source.
#define PDF_IMAGE_CACHE_SOURCE_BYTES 40000000
// Default budget of the decoded images one page keeps.
#define PDF_PAGE_IMAGE_BUDGET ((int64_t)256 * 1024 * 1024)

// One image stream of a page.
class pdf_image_cache : public vx_object {
 public:
  pdf_image_cache(pdf_document* doc, pdf_stream* stream);
  ~pdf_image_cache();

  pdf_image_cache(const pdf_image_cache&) = delete;
  pdf_image_cache& operator=(const pdf_image_cache&) = delete;

  // The cached bitmap, decoding on first use; bitmap null when the image
  // cannot be decoded (a later call tries again). The cache keeps both.
  void GetCachedBitmap(vx_dib_source*& bitmap, vx_dib_source*& mask, uint32_t& matte,
                       pdf_dictionary* page_resources, int std_cs);
  // Stores a copy of a replacing picture; the old mask and matte go with
  // the old picture, since they belong to it.
  void Reset(const vx_dib* bitmap);
  // Drops the decoded pixels; the next use decodes again.
  void Clear();
  // Bytes of pixels held in memory (bitmap and mask copies).
  int64_t GetMemorySize() const;

  pdf_document* m_pDocument;
  pdf_stream* m_pStream;
  vx_dib_source* m_pCachedBitmap;
  vx_dib_source* m_pCachedMask;
  uint32_t m_MatteColor;
  uint32_t m_LastUse;  // stamp of the page cache's clock
  int m_UseCount;      // loaders holding the bitmap now; never evicted then
};

class pdf_page_render_cache : public vx_object {
 public:
  explicit pdf_page_render_cache(pdf_page* page);
  ~pdf_page_render_cache();

  pdf_page_render_cache(const pdf_page_render_cache&) = delete;
  pdf_page_render_cache& operator=(const pdf_page_render_cache&) = delete;

  // The stream's entry, decoded on first use; then, while the page holds
  // more decoded bytes than its budget, the least recently used entries
  // not in use are emptied.
  pdf_image_cache* GetCachedBitmap(pdf_stream* stream, vx_dib_source*& bitmap, vx_dib_source*& mask,
                                   uint32_t& matte, int std_cs);
  void ResetBitmap(pdf_stream* stream, const vx_dib* bitmap);
  void ClearAll();
  void ClearImageData();

  void SetBudget(int64_t bytes) { m_Budget = bytes; }
  int64_t GetBudget() const { return m_Budget; }
  int64_t GetMemorySize() const;
  int CountEntries() const { return m_ImageCaches.GetCount(); }
  // Decodes done so far (a decoded image counts once per decode).
  int GetDecodeCount() const { return m_DecodeCount; }

  pdf_page* m_pPage;
  // Image stream's identity -> pdf_image_cache*.
  vx_map_tmpl<uint64_t, void*> m_ImageCaches;

 private:
  pdf_image_cache* FindOrCreate(pdf_stream* stream);
  void EnforceBudget(pdf_image_cache* keep);

  int64_t m_Budget;
  uint32_t m_Clock;
  int m_DecodeCount;
};

// A decoder standing in for the image sources (tests count decodes with
// one); null (the default) decodes through pdf_image_source.
void PDF_SetImageDecodeFunc(PDF_IMAGE_DECODE_FUNC func);
PDF_IMAGE_DECODE_FUNC PDF_GetImageDecodeFunc();

class pdf_pageobject_image;

// One image's bitmap, mask and matte colour for one draw: from the page
// cache when there is one (the entry is held in use meanwhile), else
// decoded privately and deleted with the loader.
class pdf_image_loader {
 public:
  pdf_image_loader()
      : m_pBitmap(nullptr),
        m_pMask(nullptr),
        m_MatteColor(0xFFFFFFFF),
        m_bCached(0),
        m_pEntry(nullptr) {}
  ~pdf_image_loader();

  pdf_image_loader(const pdf_image_loader&) = delete;
  pdf_image_loader& operator=(const pdf_image_loader&) = delete;

  // 1 when the bitmap came through the cache, 0 when decoded privately;
  // the bitmap is null when the image cannot be decoded.
  int Load(const pdf_pageobject_image* image, pdf_page_render_cache* cache, int std_cs);

  vx_dib_source* m_pBitmap;
  vx_dib_source* m_pMask;
  uint32_t m_MatteColor;
  int m_bCached;

 private:
  pdf_image_cache* m_pEntry;
};

// Binary keys of the Type 3 glyph cache: up to 32 integers.
class pdf_unique_key_gen {
 public:
  pdf_unique_key_gen() : m_KeyLen(0) {}
  void Generate(int count, ...);
  const char* GetKey() const { return (const char*)m_Key; }
  int GetLength() const { return m_KeyLen; }

  int m_Key[32];
  int m_KeyLen;
};

#endif  // PDF_RENDER_CACHE_H

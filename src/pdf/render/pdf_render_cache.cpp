/*
 * Keeps what rendering would otherwise build again: Type 3 glyph caches and transfer functions per
 * document, decoded images per page. Everything is found by object identity and owned by its map,
 * so callers borrow the pointers they get. An image request goes from the loader to the page
 * cache, then to the entry of its stream, which decodes on first use. Afterwards the page cache
 * drops the least recently used pixels if the total exceeds its budget, sparing entries that a
 * live loader has counted as in use.
 */
#include "pdf/pdf_render_cache.h"

#include <stdarg.h>

#include "pdf/pdf_image.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_transferfunc.h"
#include "pdf/pdf_type3font.h"
#include "render/pdf_type3_cache.h"
#include "vx/vx_dib.h"
#include "vx/vx_glyphcache.h"
#include "vx/vx_lock.h"

// ------------------------------------------------------------ document data

pdf_docrender_data::pdf_docrender_data(pdf_document* doc)
    : m_pDocument(doc), m_Type3FaceMap(10), m_TransferFuncMap(10) {
  // Recursive, so a thread that already holds m_Lock can take it again without blocking itself.
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Lock, &attr);
  pthread_mutexattr_destroy(&attr);
  m_pFontCache = new vx_font_cache;
}

// The maps hold plain void pointers, so each value is cast back to its own type and deleted here;
// RemoveAll alone could not run the destructors.
pdf_docrender_data::~pdf_docrender_data() {
  VX_POSITION type3 = m_Type3FaceMap.GetStartPosition();
  while (type3) {
    uint64_t key;
    void* value;
    m_Type3FaceMap.GetNextAssoc(type3, key, value);
    delete static_cast<pdf_type3_cache*>(value);
  }
  m_Type3FaceMap.RemoveAll();
  VX_POSITION pos = m_TransferFuncMap.GetStartPosition();
  while (pos) {
    uint64_t key;
    void* value;
    m_TransferFuncMap.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_transfer_function*>(value);
  }
  m_TransferFuncMap.RemoveAll();
  delete m_pFontCache;
  pthread_mutex_destroy(&m_Lock);
}

// The key is that of the direct object, so different references to one object share a function. A
// failed build is not remembered and is tried again on the next call. The result belongs to the
// map and must not be deleted by the caller.
pdf_transfer_function* pdf_docrender_data::GetTransferFunc(pdf_object* tr) {
  // The map owns what it builds: an object without identity cannot be
  // kept, so nothing is built for it.
  pdf_object* direct = tr ? tr->GetDirect() : nullptr;
  const uint64_t key = direct ? direct->GetIdentity() : 0;
  if (!key) return nullptr;
  void* found = nullptr;
  if (m_TransferFuncMap.Lookup(key, found)) return static_cast<pdf_transfer_function*>(found);
  pdf_transfer_function* func = pdf_transfer_function::Build(tr);
  if (func) m_TransferFuncMap.SetAt(key, func);
  return func;
}

// The lock covers lookup and insertion together; otherwise two threads could both miss, and the
// second SetAt would replace a cache the first is using.
pdf_type3_cache* pdf_docrender_data::GetCachedType3(pdf_type3_font* font) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Lock);
  void* found = nullptr;
  pdf_type3_cache* cache;
  if (m_Type3FaceMap.Lookup(font->GetIdentity(), found)) {
    cache = static_cast<pdf_type3_cache*>(found);
  } else {
    cache = new pdf_type3_cache(font);
    m_Type3FaceMap.SetAt(font->GetIdentity(), cache);
  }
  return cache;
}

// ------------------------------------------------------------ render module

pdf_render_module::pdf_render_module() {
  m_pRenderData = new pdf_docrender_data;
  m_pConfig = new pdf_render_config;
}

pdf_render_module::~pdf_render_module() {
  delete m_pConfig;
  delete m_pRenderData;
}

// The caller owns the result and gives it back through DestroyDocData.
pdf_docrender_data* pdf_render_module::CreateDocData(pdf_document* doc) {
  return new pdf_docrender_data(doc);
}

void pdf_render_module::DestroyDocData(pdf_docrender_data* data) { delete data; }

void pdf_render_module::DestroyPageCache(pdf_page_render_cache* cache) { delete cache; }

// ------------------------------------------------------------ image decoding

namespace {
// While null, DecodeImage does the work. A replacement takes effect at the next decode; entries
// that already hold a bitmap keep it.
PDF_IMAGE_DECODE_FUNC g_ImageDecodeFunc = nullptr;

// On success the caller owns both the returned source and the mask, which may be null. On failure
// both are deleted here and the caller's mask pointer is left as it was.
vx_dib_source* DecodeImage(pdf_document* doc, pdf_stream* stream, vx_dib_source** mask,
                           uint32_t* matte, pdf_dictionary* page_resources, int std_cs) {
  pdf_image_source* source = new pdf_image_source;
  pdf_image_source* mask_source = nullptr;
  if (!source->Load(doc, stream, &mask_source, matte, page_resources, std_cs)) {
    delete source;
    delete mask_source;
    return nullptr;
  }
  *mask = mask_source;
  return source;
}

int64_t PixelBytes(const vx_dib_source* source) {
  return source ? (int64_t)source->GetHeight() * (int64_t)source->GetPitch() : 0;
}
}  // namespace

void PDF_SetImageDecodeFunc(PDF_IMAGE_DECODE_FUNC func) { g_ImageDecodeFunc = func; }
PDF_IMAGE_DECODE_FUNC PDF_GetImageDecodeFunc() { return g_ImageDecodeFunc; }

// ------------------------------------------------------------ one image

pdf_image_cache::pdf_image_cache(pdf_document* doc, pdf_stream* stream)
    : m_pDocument(doc),
      m_pStream(stream),
      m_pCachedBitmap(nullptr),
      m_pCachedMask(nullptr),
      m_MatteColor(0xFFFFFFFF),
      m_LastUse(0),
      m_UseCount(0) {}

pdf_image_cache::~pdf_image_cache() { Clear(); }

// Returns the entry to its undecoded state, so the next request decodes again. Pointers handed out
// earlier dangle after this, which is why EnforceBudget passes over entries in use.
void pdf_image_cache::Clear() {
  delete m_pCachedBitmap;
  m_pCachedBitmap = nullptr;
  delete m_pCachedMask;
  m_pCachedMask = nullptr;
  m_MatteColor = 0xFFFFFFFF;
}

// The resources and std_cs matter only when a decode happens; later calls return the stored result
// whatever they pass. The entry keeps ownership of the bitmap and the mask.
void pdf_image_cache::GetCachedBitmap(vx_dib_source*& bitmap, vx_dib_source*& mask, uint32_t& matte,
                                      pdf_dictionary* page_resources, int std_cs) {
  if (!m_pCachedBitmap) {
    PDF_IMAGE_DECODE_FUNC decode = g_ImageDecodeFunc ? g_ImageDecodeFunc : DecodeImage;
    vx_dib_source* mask_source = nullptr;
    uint32_t matte_color = 0xFFFFFFFF;
    vx_dib_source* source =
        decode(m_pDocument, m_pStream, &mask_source, &matte_color, page_resources, std_cs);
    // Nothing is stored on failure, so the entry stays undecoded and the next request tries again.
    if (!source) {
      delete mask_source;
      bitmap = nullptr;
      mask = nullptr;
      matte = 0xFFFFFFFF;
      return;
    }
    m_MatteColor = matte_color;
    // Very large images stay as their decoding source, which decodes rows
    // on demand; the product is taken in 64 bits so that it cannot wrap.
    vx_dib* copy = PixelBytes(source) >= PDF_IMAGE_CACHE_SOURCE_BYTES ? nullptr : source->Clone();
    // A null copy means that the source was too large or that Clone failed; both cases fall back
    // to keeping the source itself.
    if (copy) {
      delete source;
      m_pCachedBitmap = copy;
    } else {
      m_pCachedBitmap = source;
    }
    // So does a very large mask: its declared size may be far beyond its
    // data and beyond the size it is drawn at.
    if (mask_source) {
      vx_dib* mask_copy =
          PixelBytes(mask_source) >= PDF_IMAGE_CACHE_SOURCE_BYTES ? nullptr : mask_source->Clone();
      if (mask_copy) {
        delete mask_source;
        m_pCachedMask = mask_copy;
      } else {
        m_pCachedMask = mask_source;
      }
    }
  }
  bitmap = m_pCachedBitmap;
  mask = m_pCachedMask;
  matte = m_MatteColor;
}

// Replaces the decoded image with a copy of the given bitmap, without a mask and with the default
// matte. Null just empties the entry.
void pdf_image_cache::Reset(const vx_dib* bitmap) {
  Clear();
  if (bitmap) m_pCachedBitmap = bitmap->Clone();
}

// Only pixels held in a buffer count. A source without one adds 0, so EnforceBudget does not
// choose it: clearing it would not lower the total.
int64_t pdf_image_cache::GetMemorySize() const {
  int64_t size = 0;
  if (m_pCachedBitmap && m_pCachedBitmap->GetBuffer()) size += PixelBytes(m_pCachedBitmap);
  if (m_pCachedMask && m_pCachedMask->GetBuffer()) size += PixelBytes(m_pCachedMask);
  return size;
}

// ------------------------------------------------------------ page cache

pdf_page_render_cache::pdf_page_render_cache(pdf_page* page)
    : m_pPage(page),
      m_ImageCaches(10),
      m_Budget(PDF_PAGE_IMAGE_BUDGET),
      m_Clock(0),
      m_DecodeCount(0) {}

pdf_page_render_cache::~pdf_page_render_cache() { ClearAll(); }

pdf_image_cache* pdf_page_render_cache::FindOrCreate(pdf_stream* stream) {
  void* found = nullptr;
  if (m_ImageCaches.Lookup(stream->GetIdentity(), found))
    return static_cast<pdf_image_cache*>(found);
  pdf_image_cache* entry = new pdf_image_cache(m_pPage ? m_pPage->m_pDocument : nullptr, stream);
  m_ImageCaches.SetAt(stream->GetIdentity(), entry);
  return entry;
}

pdf_image_cache* pdf_page_render_cache::GetCachedBitmap(pdf_stream* stream, vx_dib_source*& bitmap,
                                                        vx_dib_source*& mask, uint32_t& matte,
                                                        int std_cs) {
  pdf_image_cache* entry = FindOrCreate(stream);
  // Noted before the call, which fills the entry; afterwards a hit and a fresh decode look alike.
  // Only a fresh decode can raise the total, so hits skip the budget check.
  const bool decoded = entry->m_pCachedBitmap != nullptr;
  entry->GetCachedBitmap(bitmap, mask, matte, m_pPage ? m_pPage->m_pPageResources : nullptr,
                         std_cs);
  entry->m_LastUse = ++m_Clock;
  if (!decoded && bitmap) {
    m_DecodeCount++;
    EnforceBudget(entry);
  }
  return entry;
}

// Clears one entry per round, the one with the smallest m_LastUse. With a budget of 100 and sizes
// 60, 30 and 40 used in that order, the last being keep, the total of 130 drops to 70 after the
// first is cleared. Entries stay in the map, so pointers to them remain valid.
void pdf_page_render_cache::EnforceBudget(pdf_image_cache* keep) {
  while (GetMemorySize() > m_Budget) {
    pdf_image_cache* oldest = nullptr;
    VX_POSITION pos = m_ImageCaches.GetStartPosition();
    while (pos) {
      uint64_t key;
      void* value;
      m_ImageCaches.GetNextAssoc(pos, key, value);
      pdf_image_cache* entry = static_cast<pdf_image_cache*>(value);
      if (entry == keep || entry->m_UseCount > 0 || entry->GetMemorySize() == 0) continue;
      if (!oldest || entry->m_LastUse < oldest->m_LastUse) oldest = entry;
    }
    // What is left is in use, just decoded or without a buffer, so the total may stay above the
    // budget.
    if (!oldest) return;
    oldest->Clear();
  }
}

void pdf_page_render_cache::ResetBitmap(pdf_stream* stream, const vx_dib* bitmap) {
  void* found = nullptr;
  // Clearing a stream that has no entry must not create one.
  if (!bitmap && !m_ImageCaches.Lookup(stream->GetIdentity(), found)) return;
  FindOrCreate(stream)->Reset(bitmap);
}

// Deletes the entries themselves, whatever their use count. Loaders that took a bitmap from this
// cache must be gone first, because their destructor writes to the entry.
void pdf_page_render_cache::ClearAll() {
  VX_POSITION pos = m_ImageCaches.GetStartPosition();
  while (pos) {
    uint64_t key;
    void* value;
    m_ImageCaches.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_image_cache*>(value);
  }
  m_ImageCaches.RemoveAll();
}

void pdf_page_render_cache::ClearImageData() {
  // Decoding sources hold no pixels of their own to give back here; the
  // in-memory copies stay.
}

int64_t pdf_page_render_cache::GetMemorySize() const {
  int64_t size = 0;
  VX_POSITION pos = m_ImageCaches.GetStartPosition();
  while (pos) {
    uint64_t key;
    void* value;
    m_ImageCaches.GetNextAssoc(pos, key, value);
    size += static_cast<pdf_image_cache*>(value)->GetMemorySize();
  }
  return size;
}

// ------------------------------------------------------------ loader

pdf_image_loader::~pdf_image_loader() {
  // A cached bitmap belongs to the entry, so only the use count is given back; an uncached one is
  // owned by the loader.
  if (m_bCached) {
    if (m_pEntry) m_pEntry->m_UseCount--;
    return;
  }
  delete m_pBitmap;
  delete m_pMask;
}

// The result says whether the bitmap came from the cache, not whether loading worked: 1 can come
// with a null m_pBitmap after a failed decode, and 0 with a valid one loaded directly.
int pdf_image_loader::Load(const pdf_pageobject_image* image, pdf_page_render_cache* cache,
                           int std_cs) {
  pdf_image* source = image ? image->m_pImage : nullptr;
  if (!source) return 0;
  if (cache && source->GetStream()) {
    m_pEntry =
        cache->GetCachedBitmap(source->GetStream(), m_pBitmap, m_pMask, m_MatteColor, std_cs);
    // Holds the entry against EnforceBudget until the loader is destroyed. During the call above,
    // the entry was protected by being the one to keep.
    m_pEntry->m_UseCount++;
    m_bCached = 1;
    return 1;
  }
  pdf_image_source* mask = nullptr;
  m_pBitmap = source->LoadDIBSource(&mask, &m_MatteColor, std_cs);
  m_pMask = mask;
  m_bCached = 0;
  return 0;
}

// ------------------------------------------------------------ keys

void pdf_unique_key_gen::Generate(int count, ...) {
  VX_ASSERT(count >= 1 && count <= 32);
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; i++) m_Key[i] = va_arg(args, int);
  va_end(args);
  // The length is in bytes, 4 per value: three values give 12.
  m_KeyLen = count * 4;
}

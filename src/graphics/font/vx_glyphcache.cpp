// Glyph caches: the font cache's face caches, their bitmap caches per size
// key and their outline cache.
#include "vx/vx_glyphcache.h"

#include <stdarg.h>

#include "vx/vx_lock.h"
#include "vx_font_internal.h"

namespace {

// The mutex is recursive because vx_face_cache locks it twice on one thread: LoadGlyphBitmap holds
// it while RenderGlyph, further down the same call chain, takes it again. With a default mutex
// that second lock could hang the thread.
void _InitRecursive(pthread_mutex_t* m) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
}

// A transform entry to 1/10000 as a key integer. Entries beyond the int
// range (or not numbers) would make the conversion undefined; they are
// pinned, and such glyphs are too large to render anyway.
int _KeyPart(float v) {
  // The fraction is cut off, not rounded: 1.25 gives 12500 and 1.23456 gives 12345. Matrices that
  // agree to that precision therefore share cached bitmaps.
  double scaled = (double)v * 10000;
  // NaN is the only value that differs from itself, so this test catches it before the range
  // checks, which NaN would pass.
  if (!(scaled == scaled)) return 0;
  if (scaled >= 2147483647.0) return 2147483647;
  if (scaled <= -2147483648.0) return (-2147483647 - 1);
  return (int)scaled;
}

}  // namespace

// Packs count integers into m_Key and records the length in bytes, so nine parts make a 36-byte
// key where int has four bytes. Each variadic argument must really be an int, because va_arg reads
// it as one; wider values have to be cast by the caller. Only the first m_KeyLen bytes belong to
// the key.
void VX_UniqueKeyGen::Generate(int count, ...) {
  VX_ASSERT(count >= 0 && count <= 32);
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; i++) m_Key[i] = va_arg(args, int);
  va_end(args);
  m_KeyLen = count * (int)sizeof(int);
}

vx_glyph_cache::vx_glyph_cache() { m_GlyphMap.InitHashTable(253); }

// The map stores untyped pointers, so each bitmap is cast back before deletion. Bitmaps handed out
// by LoadGlyphBitmap are owned here and dangle once this cache is gone.
vx_glyph_cache::~vx_glyph_cache() {
  VX_POSITION pos = m_GlyphMap.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_GlyphMap.GetNextAssoc(pos, key, value);
    delete static_cast<vx_glyph_bitmap*>(value);
  }
}

// A null face is allowed and stands for a font drawn without FreeType. The face is only borrowed:
// the destructor frees the cached bitmaps and outlines but not the face.
vx_face_cache::vx_face_cache(FT_Face face) : m_Face(face), m_nRenderCount(0), m_nPathLoadCount(0) {
  _InitRecursive(&m_Mutex);
}

vx_face_cache::~vx_face_cache() {
  VX_POSITION pos = m_SizeMap.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_SizeMap.GetNextAssoc(pos, key, value);
    delete static_cast<vx_glyph_cache*>(value);
  }
  pos = m_PathMap.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_PathMap.GetNextAssoc(pos, key, value);
    // Null entries can occur, since LoadGlyphPath also stores failed loads; deleting null does
    // nothing.
    delete static_cast<vx_path*>(value);
  }
  pthread_mutex_destroy(&m_Mutex);
}

// Builds a key from everything but the glyph that affects rendering, then lets LookUpGlyphBitmap
// find or render the glyph under it. The lock covers both steps, so two threads cannot render and
// insert the same glyph at once. The result stays owned by the cache.
const vx_glyph_bitmap* vx_face_cache::LoadGlyphBitmap(vx_font* font, VX_DWORD glyph,
                                                      const vx_matrix* matrix, int dest_width,
                                                      int anti_alias, int& text_flags) {
  if (glyph == VX_GLYPH_NONE || !font || !matrix) return nullptr;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  VX_UniqueKeyGen key;
  const vx_subst_font* subst = font->GetSubstFont();
  // Fonts sharing one face may be substituted with different weights, slants or writing
  // directions, so these join the key. Nine parts against six give keys of different lengths,
  // which keeps substituted and plain fonts apart.
  if (subst) {
    key.Generate(9, _KeyPart(matrix->a), _KeyPart(matrix->b), _KeyPart(matrix->c),
                 _KeyPart(matrix->d), dest_width, anti_alias, subst->m_Weight, subst->m_ItalicAngle,
                 font->IsVertical());
  } else {
    key.Generate(6, _KeyPart(matrix->a), _KeyPart(matrix->b), _KeyPart(matrix->c),
                 _KeyPart(matrix->d), dest_width, anti_alias);
  }
  // The key is raw binary and may contain zero bytes, so its length is passed explicitly.
  vx_stringc keystr((const VX_BYTE*)key.m_Key, key.m_KeyLen);
  return LookUpGlyphBitmap(font, matrix, keystr, glyph, dest_width, anti_alias);
}

// Works in two levels: the size key selects a vx_glyph_cache, and the glyph number selects the
// bitmap inside it. A missing size cache is inserted before rendering, so it stays in the map even
// if the render fails.
const vx_glyph_bitmap* vx_face_cache::LookUpGlyphBitmap(vx_font* font, const vx_matrix* matrix,
                                                        const vx_stringc& key, VX_DWORD glyph,
                                                        int dest_width, int anti_alias) {
  void* value = nullptr;
  vx_glyph_cache* cache = nullptr;
  if (m_SizeMap.Lookup(key, value)) {
    cache = static_cast<vx_glyph_cache*>(value);
  } else {
    cache = new vx_glyph_cache;
    m_SizeMap.SetAt(key, cache);
  }
  void* found = nullptr;
  if (cache->m_GlyphMap.Lookup((void*)(VX_UINTPTR)glyph, found)) {
    return static_cast<vx_glyph_bitmap*>(found);
  }
  vx_glyph_bitmap* bitmap = RenderGlyph(font, glyph, matrix, dest_width, anti_alias);
  // A failed render is not stored and is tried again on the next request. A blank glyph is
  // different: RenderGlyph returns an empty bitmap for it, which is cached like any other.
  if (!bitmap) return nullptr;
  cache->m_GlyphMap.SetAt((void*)(VX_UINTPTR)glyph, bitmap);
  return bitmap;
}

const vx_path* vx_face_cache::LoadGlyphPath(vx_font* font, VX_DWORD glyph, int dest_width) {
  if (glyph == VX_GLYPH_NONE || !m_Face || !font) return nullptr;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  // Every input that shapes the outline is part of the key, so two
  // different outlines can never share an entry.
  VX_UniqueKeyGen key;
  const vx_subst_font* subst = font->GetSubstFont();
  // The outline map has a single level, so here the glyph number is part of the key. The second
  // part, 1 or 0, and the key length both separate substituted from plain fonts.
  if (subst) {
    key.Generate(6, (int)glyph, 1, dest_width, subst->m_Weight, subst->m_ItalicAngle,
                 font->IsVertical());
  } else {
    key.Generate(2, (int)glyph, 0);
  }
  vx_stringc keystr((const VX_BYTE*)key.m_Key, key.m_KeyLen);
  void* value = nullptr;
  if (m_PathMap.Lookup(keystr, value)) return static_cast<vx_path*>(value);
  m_nPathLoadCount++;
  vx_path* path = font->LoadGlyphPath(glyph, dest_width);
  // A null path is stored as well, so a glyph without an outline is loaded once and later lookups
  // return null straight away.
  m_PathMap.SetAt(keystr, path);
  return path;
}

vx_font_cache::vx_font_cache() { _InitRecursive(&m_Mutex); }

vx_font_cache::~vx_font_cache() {
  FreeCache();
  pthread_mutex_destroy(&m_Mutex);
}

// Finds or creates the face cache for a font. Fonts with the same face identity share one cache,
// which is why the style of a substitute has to be in the glyph keys. The returned pointer is
// valid until FreeCache runs.
vx_face_cache* vx_font_cache::GetCachedFace(vx_font* font) {
  if (!font) return nullptr;
  FT_Face face = font->GetFace();
  if (!face && !font->GetSubstFont()) return nullptr;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  // Face identities and external handles are unrelated numbers that could coincide, so each kind
  // has its own map.
  vx_map_tmpl<uint64_t, void*>& map = face ? m_FTFaceMap : m_ExtFaceMap;
  const uint64_t key =
      face ? VX_GetFaceIdentity(face) : (uint64_t)(uintptr_t)font->GetSubstFont()->m_ExtHandle;
  void* value = nullptr;
  if (map.Lookup(key, value)) return static_cast<vx_face_cache*>(value);
  vx_face_cache* cache = new vx_face_cache(face);
  map.SetAt(key, cache);
  return cache;
}

// Deletes every face cache, and with them all bitmaps and outlines handed out earlier, so no
// caller may still hold one. The maps end up empty and can be filled again.
void vx_font_cache::FreeCache() {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  vx_map_tmpl<uint64_t, void*>* maps[2] = {&m_FTFaceMap, &m_ExtFaceMap};
  for (vx_map_tmpl<uint64_t, void*>* map : maps) {
    VX_POSITION pos = map->GetStartPosition();
    while (pos) {
      uint64_t key = 0;
      void* value = nullptr;
      map->GetNextAssoc(pos, key, value);
      delete static_cast<vx_face_cache*>(value);
    }
    map->RemoveAll();
  }
}

// Unites the pixel boxes of the drawn glyphs, with y growing downwards. A glyph with origin (10,
// 50), left 1, top 8 and a 6 by 10 bitmap covers x 11 to 17 and y 42 to 52. If nothing is drawn,
// the default-constructed rectangle is returned.
vx_rect VX_GetGlyphsBBox(const VX_TextGlypPos* positions, int count, int anti_alias) {
  vx_rect box;
  bool first = true;
  for (int i = 0; i < count; i++) {
    const vx_glyph_bitmap* glyph = positions[i].m_pGlyph;
    // A blank glyph (a space) has an empty bitmap and covers nothing.
    if (!glyph || glyph->m_Bitmap.GetWidth() <= 0 || glyph->m_Bitmap.GetHeight() <= 0) continue;
    int left = positions[i].m_OriginX + glyph->m_Left;
    int width = glyph->m_Bitmap.GetWidth();
    // LCD bitmaps hold three coverage bytes per pixel across, so 36 bytes span 12 pixels.
    if (anti_alias == VX_GLYPH_AA_LCD) width /= 3;
    int right = left + width;
    int top = positions[i].m_OriginY - glyph->m_Top;
    int bottom = top + glyph->m_Bitmap.GetHeight();
    // The first visible glyph sets the box outright; merging it with the initial rectangle would
    // let coordinates that belong to no glyph into the result.
    if (first) {
      box = vx_rect(left, top, right, bottom);
      first = false;
      continue;
    }
    if (left < box.left) box.left = left;
    if (top < box.top) box.top = top;
    if (right > box.right) box.right = right;
    if (bottom > box.bottom) box.bottom = bottom;
  }
  return box;
}

// The context's shared font cache, made on its first use.
namespace {
void* CreateFontCache() { return new vx_font_cache; }
// The cast matters: deleting through void* would not run the destructor, which frees the face
// caches.
void DestroyFontCache(void* p) { delete static_cast<vx_font_cache*>(p); }
const vx_context_layer kFontCacheLayer = {CreateFontCache, nullptr, DestroyFontCache, true};
VX_CONTEXT_LAYER(VX_CONTEXT_FONT_CACHE, kFontCacheLayer);
}  // namespace

vx_font_cache* VX_GetFontCache(vx_context* ctx) {
  return ctx ? static_cast<vx_font_cache*>(ctx->GetLayerObject(VX_CONTEXT_FONT_CACHE)) : nullptr;
}

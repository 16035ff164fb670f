// Glyph caches: rendered glyph bitmaps per face, transform, width, mode and
// simulation, and glyph outlines per face, glyph and simulation.
//
// Thread contract: a font cache and its face caches may be used by several
// threads at once (the context's cache is shared); each takes its own lock.
#ifndef VX_GLYPHCACHE_H
#define VX_GLYPHCACHE_H

#include <pthread.h>

#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_font.h"
#include "vx/vx_map.h"
#include "vx/vx_memory.h"
#include "vx/vx_path.h"
#include "vx/vx_string.h"

// Anti-alias modes (FreeType's render modes).
enum {
  VX_GLYPH_AA_NORMAL = 0,
  VX_GLYPH_AA_LIGHT = 1,
  VX_GLYPH_AA_MONO = 2,
  VX_GLYPH_AA_LCD = 3,
};

// A glyph index that names no glyph.
#define VX_GLYPH_NONE 0xFFFFFFFFu

// One rendered glyph: offsets from the pen position (up to the first row,
// right to the first column) and a 1-bit or 8-bit coverage mask (three
// bytes per pixel in LCD mode).
class vx_glyph_bitmap : public vx_object {
 public:
  int m_Top;
  int m_Left;
  vx_dib m_Bitmap;
};

// Glyph bitmaps of one size key.
class vx_glyph_cache : public vx_object {
 public:
  vx_glyph_cache();
  ~vx_glyph_cache();
  vx_ptr2ptr_map m_GlyphMap;  // glyph index -> vx_glyph_bitmap*
};

// A byte-string key made of up to 32 integers.
struct VX_UniqueKeyGen {
  void Generate(int count, ...);
  int m_Key[32];
  int m_KeyLen;  // bytes
};

class vx_face_cache : public vx_object {
 public:
  explicit vx_face_cache(FT_Face face);
  ~vx_face_cache();
  vx_face_cache(const vx_face_cache&) = delete;
  vx_face_cache& operator=(const vx_face_cache&) = delete;

  // A cached bitmap (owned by the cache) or null.
  const vx_glyph_bitmap* LoadGlyphBitmap(vx_font* font, VX_DWORD glyph, const vx_matrix* matrix,
                                         int dest_width, int anti_alias, int& text_flags);
  // A cached outline (owned by the cache) or null.
  const vx_path* LoadGlyphPath(vx_font* font, VX_DWORD glyph, int dest_width);
  // A new bitmap owned by the caller, or null.
  vx_glyph_bitmap* RenderGlyph(vx_font* font, VX_DWORD glyph, const vx_matrix* matrix,
                               int dest_width, int anti_alias);

  // How many bitmaps were rendered and outlines loaded (cache misses).
  int GetRenderCount() const { return m_nRenderCount; }
  int GetPathLoadCount() const { return m_nPathLoadCount; }
  int GetSizeCacheCount() const { return m_SizeMap.GetCount(); }
  int GetPathCacheCount() const { return m_PathMap.GetCount(); }

 private:
  const vx_glyph_bitmap* LookUpGlyphBitmap(vx_font* font, const vx_matrix* matrix,
                                           const vx_stringc& key, VX_DWORD glyph, int dest_width,
                                           int anti_alias);

  pthread_mutex_t m_Mutex;
  FT_Face m_Face;
  vx_string2ptr_map m_SizeMap;  // size key -> vx_glyph_cache*
  // Outline key (every field that shapes the outline) -> vx_path*, null
  // outlines included.
  vx_string2ptr_map m_PathMap;
  int m_nRenderCount;
  int m_nPathLoadCount;
};

class vx_font_cache : public vx_object {
 public:
  vx_font_cache();
  ~vx_font_cache();
  vx_font_cache(const vx_font_cache&) = delete;
  vx_font_cache& operator=(const vx_font_cache&) = delete;

  // The face cache of the font's face, made on first use; null for a font
  // with neither a face nor a substitution record.
  vx_face_cache* GetCachedFace(vx_font* font);
  void FreeCache();

 private:
  pthread_mutex_t m_Mutex;
  // A face's identity (never its address: a closed face's address goes to
  // the next face opened) -> vx_face_cache*.
  vx_map_tmpl<uint64_t, void*> m_FTFaceMap;
  vx_map_tmpl<uint64_t, void*> m_ExtFaceMap;  // provider handle -> vx_face_cache*
};

// A glyph placed on the device: its bitmap (null: none) and pen position.
struct VX_TextGlypPos {
  const vx_glyph_bitmap* m_pGlyph;
  int m_OriginX;
  int m_OriginY;
};

// Union of the placed glyphs' bitmaps; all zero when none has one.
vx_rect VX_GetGlyphsBBox(const VX_TextGlypPos* positions, int count, int anti_alias);

// The LCD step of glyph rendering: FreeType's subpixel coverage rows
// (`src_pitch` apart, `src_width` bytes used) spread over three bytes each
// with a contrast lift, into rows of `dest_pitch` bytes (the destination
// is src_width + 6 bytes wide and must be cleared).
void VX_LcdSpreadRows(uint8_t* src, int src_pitch, int src_width, int rows, uint8_t* dest,
                      int dest_pitch);

// The context's shared font cache (the current context's by default), made
// on first use; null without a context.
vx_font_cache* VX_GetFontCache(vx_context* ctx = vx_context::Get());

#endif  // VX_GLYPHCACHE_H

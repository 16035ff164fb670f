// The font manager: owner of the FreeType library, of the faces opened from
// installed fonts (shared by reference count) and of the substitution, plus
// the character-set queries of the form and edit code.
//
// Thread contract: one manager per library context, shared by every thread
// that renders; faces are opened, counted and released under its lock, and
// FreeType work on a shared face under the context's lock.
#ifndef VX_FONTMGR_H
#define VX_FONTMGR_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_memory.h"
#include "vx/vx_string.h"

class vx_font_mapper;
class vx_subst_font;
class vxi_fontmapper;
class vxi_systemfont_accessor;

// Told of each substitute chosen for a font that embeds no program, so a
// tool can say which fonts are drawn in another face. `face` is null when
// nothing could be found.
class vxi_subst_observer {
 public:
  virtual ~vxi_subst_observer() {}
  virtual void OnFontSubstituted(const vx_string& face_name, const vx_subst_font& subst,
                                 FT_Face face) = 0;
};

// One cached font file: a single face, or a collection whose faces open on
// demand (one slot per face the collection lists).
struct vx_truetype_fontdesc : public vx_object {
  vx_truetype_fontdesc();
  ~vx_truetype_fontdesc();
  // 1 when this entry holds the face.
  int HoldsFace(FT_Face face) const;

  int m_Type;  // 1 single face, 2 collection
  int m_bItalic;
  int m_Weight;
  FT_Face m_SingleFace;
  vx_array_tmpl<FT_Face> m_TTCFaces;
  VX_LPBYTE m_pFontData;
  int m_RefCount;
};

class vx_font_mgr : public vx_object {
 public:
  vx_font_mgr();
  ~vx_font_mgr();
  vx_font_mgr(const vx_font_mgr&) = delete;
  vx_font_mgr& operator=(const vx_font_mgr&) = delete;

  void InitFTLibrary();
  FT_Library GetFTLibrary() const { return m_FTLibrary; }

  FT_Face FindSubstFont(const vx_string& face_name, int truetype, VX_DWORD flags, int weight,
                        int italic_angle, int code_page, vx_subst_font* subst);

  FT_Face GetCachedFace(const vx_string& face_name, int weight, int italic, VX_LPBYTE& data);
  // Takes `data` (freed with the entry, or at once when the face fails).
  FT_Face AddCachedFace(const vx_string& face_name, int weight, int italic, VX_LPBYTE data,
                        VX_DWORD size, int face_index);
  FT_Face GetCachedTTCFace(VX_DWORD ttc_size, VX_DWORD checksum, VX_DWORD face_offset,
                           VX_LPBYTE& data);
  // Takes `data` like AddCachedFace.
  FT_Face AddCachedTTCFace(VX_DWORD ttc_size, VX_DWORD checksum, VX_LPBYTE data, VX_DWORD size,
                           VX_DWORD face_offset);
  // The face of a collection whose offset table sits at `face_offset`; 0
  // when no listed face does. Only what the data holds is read.
  static int GetTTCIndex(const VX_BYTE* data, VX_DWORD size, VX_DWORD face_offset);
  // Number of faces a collection header lists within `size` bytes.
  static VX_DWORD GetTTCFaceCount(const VX_BYTE* data, VX_DWORD size);

  // New faces owned by the caller (FT_Done_Face under the context lock).
  FT_Face GetFixedFace(const VX_BYTE* data, VX_DWORD size, int face_index);
  FT_Face GetFileFace(const char* path, int face_index);
  void ReleaseFace(FT_Face face);

  void SetSystemFontInfo(vxi_systemfont_accessor* info);
  // Asked before the built-in mapper; not owned.
  void SetExtFontMapper(vxi_fontmapper* mapper) { m_pExtMapper = mapper; }
  vx_font_mapper* GetBuiltinMapper() const { return m_pBuiltinMapper; }
  // Not owned; null stops the reports.
  void SetSubstObserver(vxi_subst_observer* observer) { m_pSubstObserver = observer; }

  static int GetNativeCharset();
  static int CharSetFromUnicode(VX_WORD unicode, int charset);
  vx_wstring GetNativeTrueTypeFont(int charset);
  vx_wstring GetPSNameFromTT(const vx_wstring& face_name) { return face_name; }
  int FindNativeTrueTypeFont(int charset, const vx_wstring& face_name);

  void FreeCache();
  int GetCacheEntryCount() const { return m_FaceMap.GetCount(); }

 private:
  FT_Face _OpenTTCSlot(vx_truetype_fontdesc* desc, VX_DWORD ttc_size, VX_DWORD face_offset);

  pthread_mutex_t m_Mutex;
  vx_font_mapper* m_pBuiltinMapper;
  vxi_fontmapper* m_pExtMapper;
  vxi_subst_observer* m_pSubstObserver;
  vx_string2ptr_map m_FaceMap;
  FT_Library m_FTLibrary;
};

// The current context's font manager, or null.
vx_font_mgr* VX_GetFontMgr();

#endif  // VX_FONTMGR_H

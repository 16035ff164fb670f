// Font substitution: an installed face or a built-in program for a PDF font
// whose program is not embedded, and the spellings of the 14 standard fonts.
#ifndef VX_FONTMAPPER_H
#define VX_FONTMAPPER_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include "vx/vx_array.h"
#include "vx/vx_memory.h"
#include "vx/vx_string.h"

class vx_font_mgr;
class vx_subst_font;
class vxi_systemfont_accessor;

// PDF font-descriptor flags used by the substitution.
enum {
  VX_FONTFLAG_FIXEDPITCH = 0x01,
  VX_FONTFLAG_SERIF = 0x02,
  VX_FONTFLAG_SYMBOLIC = 0x04,
  VX_FONTFLAG_SCRIPT = 0x08,
  VX_FONTFLAG_ITALIC = 0x40,
  VX_FONTFLAG_FORCEBOLD = 0x40000,
};

// Substitution flags of vx_subst_font::m_SubstFlags.
enum {
  VX_SUBSTFLAG_MM = 0x01,
  VX_SUBSTFLAG_EXACT_MATRIX = 0x10,
  VX_SUBSTFLAG_SYMBOL_FALLBACK = 0x20,
  VX_SUBSTFLAG_EXACT = 0x40,
};

// A substitution engine the font manager asks first (installed by
// vx_font_mgr::SetExtFontMapper).
class vxi_fontmapper : public vx_object {
 public:
  explicit vxi_fontmapper(vx_font_mgr* mgr) : m_pFontMgr(mgr) {}
  virtual ~vxi_fontmapper() {}
  virtual FT_Face FindSubstFont(const vx_string& face_name, int truetype, VX_DWORD flags,
                                int weight, int italic_angle, int code_page,
                                vx_subst_font* subst) = 0;

  vx_font_mgr* const m_pFontMgr;
};

class vx_font_mapper : public vxi_fontmapper {
 public:
  explicit vx_font_mapper(vx_font_mgr* mgr);
  ~vx_font_mapper() override;

  FT_Face FindSubstFont(const vx_string& face_name, int truetype, VX_DWORD flags, int weight,
                        int italic_angle, int code_page, vx_subst_font* subst) override;
  // The accessor's handle for a face name, or null.
  void* GetFont(const char* face_name);

  // Takes ownership of the accessor; null is ignored.
  void SetSystemFontInfo(vxi_systemfont_accessor* info);
  vxi_systemfont_accessor* GetSystemFontInfo() const { return m_pFontInfo; }
  void LoadInstalledFonts();
  void AddInstalledFont(const vx_string& name, int charset);
  vx_string FindFaceNameByCharset(int charset);
  vx_string MatchInstalledFonts(const vx_string& norm_name);
  vx_string GetPSNameFromTT(void* handle);

  // Where the built-in programs of the 14 standard fonts are read from.
  void SetBuiltinFontFolder(const char* folder);
  // The built-in face of a standard index (0-13), opened once and kept.
  FT_Face GetStandardFace(int index);

  const vx_objectarray_tmpl<vx_string>& GetInstalledFonts() const { return m_InstalledTTFonts; }

 private:
  // The search by name and descriptor; null when nothing answers.
  FT_Face _FindFace(const vx_string& face_name, int truetype, VX_DWORD flags, int weight,
                    int italic_angle, int code_page, vx_subst_font* subst);
  FT_Face _Builtin(int index) { return index < 12 ? GetStandardFace(index) : nullptr; }

  vx_objectarray_tmpl<vx_string> m_InstalledTTFonts;
  vx_string m_LastFamily;
  vx_array_tmpl<int> m_CharsetArray;
  vx_objectarray_tmpl<vx_string> m_FaceArray;
  int m_bListLoaded;
  vxi_systemfont_accessor* m_pFontInfo;
  FT_Face m_StandardFaces[14];
  VX_LPBYTE m_StandardData[14];
  vx_string m_BuiltinFolder;
  pthread_mutex_t m_Mutex;
};

// The standard index (0-13) of a standard font's spelling, `name` replaced
// by the standard name; -1 and the name unchanged otherwise.
int VX_GetStandardFontName(vx_string& name);
// The standard font (0-11) closest in kind to a font nothing installed
// answers to: fixed pitch only from the flag; sans or serif from the name,
// else the serif flag; bold from the force-bold flag, a weight of 600 or
// more or the name; italic from the flag, the angle or the name.
int VX_GuessStandardIndex(const vx_string& name, VX_DWORD flags, int weight, int italic_angle);
// The 14 standard names by index.
const char* VX_GetStandardName(int index);
// Spaces, hyphens and commas removed, cut before a "+" after the first
// character, ASCII letters in lower case.
vx_string VX_NormalizeFontName(const vx_stringc& name);
// The standard fonts' faces shipped on this platform (fonts-urw-base35).
#define VX_BUILTIN_FONT_FOLDER "/usr/share/fonts/opentype/urw-base35"

#endif  // VX_FONTMAPPER_H

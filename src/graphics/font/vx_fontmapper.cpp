// Font substitution: chooses an installed face, or one of the built-in
// programs of the standard fonts, for a PDF font that embeds no program.
#include "vx/vx_fontmapper.h"

#include <stdio.h>
#include <string.h>

#include "vx/vx_font.h"
#include "vx/vx_fontinfo.h"
#include "vx/vx_fontmgr.h"
#include "vx/vx_lock.h"
#include "vx_font_internal.h"

namespace {

// Built-in programs of the standard fonts, by standard index.
const char* const kBuiltinFiles[14] = {
    "NimbusMonoPS-Regular.otf",    "NimbusMonoPS-Bold.otf",
    "NimbusMonoPS-BoldItalic.otf", "NimbusMonoPS-Italic.otf",
    "NimbusSans-Regular.otf",      "NimbusSans-Bold.otf",
    "NimbusSans-BoldItalic.otf",   "NimbusSans-Italic.otf",
    "NimbusRoman-Regular.otf",     "NimbusRoman-Bold.otf",
    "NimbusRoman-BoldItalic.otf",  "NimbusRoman-Italic.otf",
    "StandardSymbolsPS.otf",       "D050000L.otf",
};

// A built-in program larger than this is not a font we ship.
const long kMaxBuiltinSize = 16 << 20;

// Returns a buffer that the caller frees with VX_FreeMemory, or null with size set to 0. A
// missing, empty, oversized or partly read file all end the same way, so callers need to test only
// the pointer.
VX_LPBYTE _ReadWholeFile(const vx_string& path, VX_DWORD& size) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  VX_LPBYTE data = nullptr;
  long end = -1;
  // end keeps -1 if the seek fails, and ftell also reports failure as -1, so the range test below
  // rejects both along with an empty file.
  if (fseek(file, 0, SEEK_END) == 0) end = ftell(file);
  if (end > 0 && end <= kMaxBuiltinSize && fseek(file, 0, SEEK_SET) == 0) {
    data = (VX_LPBYTE)VX_AllocMemory((size_t)end);
    if (data && fread(data, 1, (size_t)end, file) != (size_t)end) {
      VX_FreeMemory(data);
      data = nullptr;
    }
  }
  fclose(file);
  size = data ? (VX_DWORD)end : 0;
  return data;
}

}  // namespace

vx_font_mapper::vx_font_mapper(vx_font_mgr* mgr)
    : vxi_fontmapper(mgr),
      m_bListLoaded(0),
      m_pFontInfo(nullptr),
      m_BuiltinFolder(VX_BUILTIN_FONT_FOLDER) {
  // A null slot means "not loaded yet" to GetStandardFace and "nothing to close" to the
  // destructor.
  for (int i = 0; i < 14; i++) {
    m_StandardFaces[i] = nullptr;
    m_StandardData[i] = nullptr;
  }
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

vx_font_mapper::~vx_font_mapper() {
  {
    // FreeType reads a memory face from its buffer for as long as the face is open, so each face
    // is closed before its data is freed.
    vx_lock_guard<vx_context> lock(vx_context::Get());
    for (int i = 0; i < 14; i++) {
      if (m_StandardFaces[i]) FT_Done_Face(m_StandardFaces[i]);
      VX_FreeMemory(m_StandardData[i]);
    }
  }
  if (m_pFontInfo) m_pFontInfo->Release();
  pthread_mutex_destroy(&m_Mutex);
}

// Takes ownership of info and releases the previous accessor. Everything learned from the old one
// is dropped and m_bListLoaded cleared, so the next LoadInstalledFonts enumerates again. Null is
// ignored and keeps the current accessor.
void vx_font_mapper::SetSystemFontInfo(vxi_systemfont_accessor* info) {
  if (!info) return;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  if (m_pFontInfo) m_pFontInfo->Release();
  m_pFontInfo = info;
  m_bListLoaded = 0;
  m_InstalledTTFonts.RemoveAll();
  m_CharsetArray.RemoveAll();
  m_FaceArray.RemoveAll();
  // Without this, a first name from the new accessor that equals the last one from the old would
  // be skipped as a repeat.
  m_LastFamily.Empty();
}

// Affects standard faces loaded from now on; those already in m_StandardFaces stay as they are.
void vx_font_mapper::SetBuiltinFontFolder(const char* folder) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  m_BuiltinFolder = folder;
}

// Loads a standard face on first request and keeps it until the mapper is destroyed, so callers
// borrow it. A failed load leaves the slot null and is tried again on the next call. An index
// outside 0 to 13 gives null.
FT_Face vx_font_mapper::GetStandardFace(int index) {
  if (index < 0 || index >= 14) return nullptr;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  if (m_StandardFaces[index]) return m_StandardFaces[index];
  VX_DWORD size = 0;
  VX_LPBYTE data = _ReadWholeFile(m_BuiltinFolder + "/" + kBuiltinFiles[index], size);
  if (!data) return nullptr;
  FT_Face face = m_pFontMgr->GetFixedFace(data, size, 0);
  if (!face) {
    VX_FreeMemory(data);
    return nullptr;
  }
  // The buffer is kept next to the face because the face goes on reading from it.
  m_StandardFaces[index] = face;
  m_StandardData[index] = data;
  return face;
}

void* vx_font_mapper::GetFont(const char* face_name) {
  return m_pFontInfo ? m_pFontInfo->GetFont(face_name) : nullptr;
}

void vx_font_mapper::LoadInstalledFonts() {
  if (!m_pFontInfo) return;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  if (m_bListLoaded) return;
  // Set before enumerating: the mutex is recursive, so a nested call on this thread would
  // otherwise start a second enumeration.
  m_bListLoaded = 1;
  m_pFontInfo->EnumFontList(this);
}

// Records one installed face. m_CharsetArray and m_FaceArray run in parallel and keep the first
// name seen for each charset. This happens before the repeat test, so a family reported again with
// another charset still registers for it.
void vx_font_mapper::AddInstalledFont(const vx_string& name, int charset) {
  if (!m_pFontInfo) return;
  if (m_CharsetArray.Find(charset) < 0) {
    m_CharsetArray.Add(charset);
    m_FaceArray.Add(name);
  }
  // Compares with the previously listed name alone, so a family reported several times in a row is
  // listed once, while a later return to it adds another entry.
  if (name == vx_stringc(m_LastFamily)) return;
  bool high = false;
  for (int i = 0; i < name.GetLength(); i++) {
    if ((unsigned char)name[i] >= 0x81) high = true;
  }
  // A name with non-ASCII bytes also gets its PostScript name listed, since a PDF may use that
  // one. The PostScript entry starts with a space and stands directly before the family name;
  // MatchInstalledFonts depends on both. If the accessor cannot open the font, the name is not
  // listed at all.
  if (high) {
    int exact = 0;
    void* handle = m_pFontInfo->GetFont(name.c_str());
    if (!handle) handle = m_pFontInfo->MapFont(0, 0, 1, 0, name.c_str(), exact);
    if (!handle) return;
    vx_string ps = GetPSNameFromTT(handle);
    if (!ps.IsEmpty()) m_InstalledTTFonts.Add(" " + ps);
    m_pFontInfo->DeleteFont(handle);
  }
  m_InstalledTTFonts.Add(name);
  m_LastFamily = name;
}

// Looks at what has been enumerated so far and does not start an enumeration itself. Zero,
// negative and unknown charsets give an empty name.
vx_string vx_font_mapper::FindFaceNameByCharset(int charset) {
  if (charset <= 0) return vx_string();
  int i = m_CharsetArray.Find(charset);
  return i < 0 ? vx_string() : m_FaceArray[i];
}

// Compares normalized names from the end of the list, so the entry added last wins among equals.
// The result is the name as installed, not the normalized form.
vx_string vx_font_mapper::MatchInstalledFonts(const vx_string& norm_name) {
  LoadInstalledFonts();
  for (int i = m_InstalledTTFonts.GetSize() - 1; i >= 0; i--) {
    const vx_string& entry = m_InstalledTTFonts[i];
    if (VX_NormalizeFontName(entry) != vx_stringc(norm_name)) continue;
    // A leading space marks a PostScript alias, and the family it belongs to is the next entry: a
    // hit on entry 4 returns entry 5.
    if (!entry.IsEmpty() && entry[0] == ' ') {
      return i + 1 < m_InstalledTTFonts.GetSize() ? m_InstalledTTFonts[i + 1] : vx_string();
    }
    return entry;
  }
  return vx_string();
}

// Asks for the size of the name table first, then reads it whole; a short read gives an empty
// name. Name ID 6 is the PostScript name.
vx_string vx_font_mapper::GetPSNameFromTT(void* handle) {
  if (!m_pFontInfo) return vx_string();
  VX_DWORD size = m_pFontInfo->GetFontData(handle, 0x6E616D65u /* name */, nullptr, 0);
  if (!size) return vx_string();
  VX_LPBYTE buf = (VX_LPBYTE)VX_AllocMemory(size);
  if (!buf) return vx_string();
  vx_string name;
  if (m_pFontInfo->GetFontData(handle, 0x6E616D65u, buf, size) == size) {
    name = VX_GetNameFromTT(buf, size, 6);
  }
  VX_FreeMemory(buf);
  return name;
}

// Tries the requested name, then falls back to a standard face guessed from the name and style. On
// return subst describes the face that was chosen in the end.
FT_Face vx_font_mapper::FindSubstFont(const vx_string& face_name, int truetype, VX_DWORD flags,
                                      int weight, int italic_angle, int code_page,
                                      vx_subst_font* subst) {
  FT_Face face = _FindFace(face_name, truetype, flags, weight, italic_angle, code_page, subst);
  if (face) return face;
  // Nothing installed answers to the name: a standard face of the same kind
  // rather than no text at all. The widths still come from the file.
  const int index = VX_GuessStandardIndex(face_name, flags, weight, italic_angle);
  // The failed attempt may have filled in parts of subst, so these fields go back to their
  // defaults before the second lookup.
  vx_subst_font fresh;
  subst->m_FamilyName = fresh.m_FamilyName;
  subst->m_Charset = fresh.m_Charset;
  subst->m_Weight = fresh.m_Weight;
  subst->m_ItalicAngle = fresh.m_ItalicAngle;
  // The symbol fallback flag alone survives. The second lookup marks a standard name such as
  // Helvetica-Bold as exact, but that is exact for the guess and not for the requested font, so it
  // is overwritten afterwards.
  const int keep = subst->m_SubstFlags & VX_SUBSTFLAG_SYMBOL_FALLBACK;
  subst->m_SubstFlags = 0;
  face = _FindFace(VX_GetStandardName(index), 0, 0, 0, 0, 0, subst);
  subst->m_SubstFlags = keep;
  return face;
}

// Works out family and style from the name, asks the accessor for a face, and opens it through the
// manager's cache. Null means that nothing fitted, which makes FindSubstFont try a standard face.
FT_Face vx_font_mapper::_FindFace(const vx_string& face_name, int truetype, VX_DWORD flags,
                                  int weight, int italic_angle, int code_page,
                                  vx_subst_font* subst) {
  vx_string name = face_name;
  if (truetype) {
    // Windows puts "@" before a family name to ask for its vertical-writing variant; the installed
    // name has no such prefix.
    if (!name.IsEmpty() && name[0] == '@') name = name.Mid(1);
    if (VX_GetStandardFontName(name) < 0 && name.Find(' ') >= 0) {
      // Family names as systems write them ("Courier New", "Times New
      // Roman") are the standard fonts' spellings with spaces.
      vx_string joined;
      for (int i = 0; i < name.GetLength(); i++) {
        if (name[i] != ' ') joined += name[i];
      }
      if (VX_GetStandardFontName(joined) >= 0) name = joined;
    }
  }
  // A TrueType font called Symbol skips this shortcut, so an installed face is tried first; the
  // symbol branch below returns to the built-in one if there is none.
  if (!truetype && name == vx_stringc("Symbol")) {
    subst->m_FamilyName = "StandardSymL";
    subst->m_Charset = VX_CHARSET_SYMBOL;
    return GetStandardFace(12);
  }
  if (name == vx_stringc("ZapfDingbats")) {
    subst->m_FamilyName = "Dingbats";
    subst->m_Charset = VX_CHARSET_SYMBOL;
    return GetStandardFace(13);
  }
  // 12 stands for "not one of the twelve text fonts" in the rest of the method.
  int index = 12;
  for (int i = 0; i < 12; i++) {
    if (name == vx_stringc(VX_GetStandardName(i))) {
      index = i;
      break;
    }
  }
  vx_string family;
  bool bold = false;
  bool italic = false;
  int pitch_family = 0;
  if (index < 12) {
    family = name;
    // Each family takes four places: regular, bold, bold italic, italic. Index 6 gives 6 % 4 = 2,
    // so bold and italic, with pitch 0; index 9 gives 1, so bold, with pitch 0x10.
    bold = index % 4 == 1 || index % 4 == 2;
    italic = index % 4 == 2 || index % 4 == 3;
    pitch_family = index < 4 ? 1 : index < 8 ? 0 : 0x10;
  } else {
    // A comma is preferred to a hyphen, and the first one found splits the name. "Abc,BoldItalic"
    // becomes family "Abc", bold and italic. With an unknown style, as in "Abc-Def-Bold", the
    // whole name remains the family.
    int sep = name.Find(',');
    if (sep < 0) sep = name.Find('-');
    family = name;
    if (sep >= 0) {
      vx_string style = name.Mid(sep + 1);
      if (style == vx_stringc("Bold")) {
        bold = true;
        family = name.Left(sep);
      } else if (style == vx_stringc("BoldItalic")) {
        bold = italic = true;
        family = name.Left(sep);
      } else if (style == vx_stringc("Italic")) {
        italic = true;
        family = name.Left(sep);
      } else if (style == vx_stringc("Regular") || style == vx_stringc("Reg")) {
        family = name.Left(sep);
      }
    }
    // The Linux MapFont reads bit 1 as a request for a fixed-pitch face and 0x10 as a preference
    // for the Mincho list.
    if (flags & VX_FONTFLAG_FIXEDPITCH) pitch_family |= 1;
    if (flags & VX_FONTFLAG_SERIF) pitch_family |= 0x10;
    if (flags & VX_FONTFLAG_SCRIPT) pitch_family |= 0x40;
    if (flags & VX_FONTFLAG_FORCEBOLD) bold = true;
  }
  int default_weight = bold ? 700 : 400;
  if (weight == 0) weight = default_weight;
  if (!m_pFontInfo) return _Builtin(index);

  // A code page not listed below keeps this value.
  int charset = 1;
  switch (code_page) {
    case 932:
      charset = VX_CHARSET_SHIFTJIS;
      break;
    case 936:
      charset = VX_CHARSET_GB2312;
      break;
    case 949:
      charset = VX_CHARSET_HANGUL;
      break;
    case 950:
      charset = VX_CHARSET_BIG5;
      break;
    case 0:
      charset =
          ((flags & VX_FONTFLAG_SYMBOLIC) && index == 12) ? VX_CHARSET_SYMBOL : VX_CHARSET_ANSI;
      break;
    default:
      break;
  }
  // This call also loads the installed list, which the m_CharsetArray lookup further down relies
  // on.
  vx_string match = MatchInstalledFonts(VX_NormalizeFontName(family));
  if (index < 12 || !match.IsEmpty()) {
    subst->m_SubstFlags |= VX_SUBSTFLAG_EXACT;
    if (!match.IsEmpty()) family = match;
    // An installed or standard face brings its own style, so the caller's angle and weight are
    // replaced by what the name implies. The italic flag counts only when neither applies.
    italic_angle = 0;
    weight = default_weight;
  } else if (flags & VX_FONTFLAG_ITALIC) {
    italic = true;
  }
  int exact = match.IsEmpty() ? 0 : 1;
  void* handle =
      m_pFontInfo->MapFont(weight, italic ? 1 : 0, charset, pitch_family, family.c_str(), exact);
  if (exact) subst->m_SubstFlags |= VX_SUBSTFLAG_EXACT;
  if (!handle) {
    if (!match.IsEmpty()) {
      handle = m_pFontInfo->GetFont(match.c_str());
      if (!handle) return _Builtin(index);
    } else if (charset == VX_CHARSET_ANSI) {
      return _Builtin(index);
    } else if (charset == VX_CHARSET_SYMBOL) {
      if (name == vx_stringc("Symbol")) {
        subst->m_FamilyName = "StandardSymL";
        subst->m_Charset = VX_CHARSET_SYMBOL;
        return GetStandardFace(12);
      }
      subst->m_SubstFlags |= VX_SUBSTFLAG_SYMBOL_FALLBACK;
      // Clearing the symbolic flag and passing code page 0 makes the next pass ask for the ANSI
      // charset, so it cannot reach this branch again.
      return FindSubstFont(family, truetype, flags & ~(VX_DWORD)VX_FONTFLAG_SYMBOLIC, weight,
                           italic_angle, 0, subst);
    } else {
      int i = m_CharsetArray.Find(charset);
      if (i >= 0) handle = m_pFontInfo->GetFont(m_FaceArray[i].c_str());
      if (!handle) return nullptr;
    }
  }
  // From here on name is the face really found, so different requests that lead to the same face
  // share one cache entry.
  m_pFontInfo->GetFaceName(handle, name);
  if (charset == VX_CHARSET_DEFAULT) m_pFontInfo->GetFontCharset(handle, charset);
  VX_DWORD ttc_size = m_pFontInfo->GetFontData(handle, VX_FONTTAG_TTCF, nullptr, 0);
  VX_DWORD font_size = m_pFontInfo->GetFontData(handle, 0, nullptr, 0);
  if (!ttc_size && !font_size) {
    m_pFontInfo->DeleteFont(handle);
    return nullptr;
  }
  FT_Face face = nullptr;
  if (ttc_size) {
    VX_BYTE head[1024];
    // The checksum reads all 256 words, so the tail must be zero when the collection is shorter
    // than 1024 bytes.
    memset(head, 0, sizeof(head));
    VX_DWORD want = ttc_size < 1024 ? ttc_size : 1024;
    VX_DWORD checksum = 0;
    if (m_pFontInfo->GetFontData(handle, VX_FONTTAG_TTCF, head, want) == ttc_size) {
      for (int i = 0; i < 256; i++) {
        checksum += (VX_DWORD)head[i * 4] | ((VX_DWORD)head[i * 4 + 1] << 8) |
                    ((VX_DWORD)head[i * 4 + 2] << 16) | ((VX_DWORD)head[i * 4 + 3] << 24);
      }
      // font_size is taken as the bytes from this face's start to the end of the collection. With
      // 5000000 and 4999948 bytes the offset is 52, which the manager looks up in the collection
      // header.
      VX_DWORD offset = ttc_size - font_size;
      VX_LPBYTE data = nullptr;
      face = m_pFontMgr->GetCachedTTCFace(ttc_size, checksum, offset, data);
      if (!face) {
        data = (VX_LPBYTE)VX_AllocMemory(ttc_size);
        if (data) {
          if (m_pFontInfo->GetFontData(handle, VX_FONTTAG_TTCF, data, ttc_size) == ttc_size) {
            // The manager owns data from this call on, even if it returns null; the buffer is
            // freed here only when the read fell short.
            face = m_pFontMgr->AddCachedTTCFace(ttc_size, checksum, data, ttc_size, offset);
          } else {
            VX_FreeMemory(data);
          }
        }
      }
    }
  } else {
    VX_LPBYTE data = nullptr;
    face = m_pFontMgr->GetCachedFace(name, default_weight, italic, data);
    if (!face) {
      data = (VX_LPBYTE)VX_AllocMemory(font_size);
      if (data) {
        if (m_pFontInfo->GetFontData(handle, 0, data, font_size) == font_size) {
          face = m_pFontMgr->AddCachedFace(name, default_weight, italic, data, font_size, 0);
        } else {
          VX_FreeMemory(data);
        }
      }
    }
  }
  if (face) {
    subst->m_FamilyName = name;
    subst->m_Charset = charset;
    // Weight and angle are recorded only for a style the face itself lacks. An italic angle of 0
    // becomes -12, one from -4 to 4 becomes 0, and a steeper one such as -15 is kept.
    if (bold && !(face->style_flags & FT_STYLE_FLAG_BOLD)) subst->m_Weight = default_weight;
    if (italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC)) {
      if (italic_angle == 0) {
        subst->m_ItalicAngle = -12;
      } else if (italic_angle > -5 && italic_angle < 5) {
        subst->m_ItalicAngle = 0;
      } else {
        subst->m_ItalicAngle = italic_angle;
      }
    }
  }
  // The face reads from the manager's copy of the data, so the handle can go back now.
  m_pFontInfo->DeleteFont(handle);
  return face;
}

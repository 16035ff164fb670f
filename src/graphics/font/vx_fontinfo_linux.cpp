// This platform's installed fonts: the user's and the system's font folders
// and the mapping of standard PDF fonts and CJK requests onto the URW
// (PostScript clones), Liberation (metric-compatible fallbacks) and Noto CJK
// families.
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "vx/vx_fontinfo.h"
#include "vx/vx_util.h"

namespace {

// Standard names and the faces that serve them, best first.
struct _StandardFace {
  const char* name;
  const char* faces[3];
};
const _StandardFace kStandardFaces[] = {
    {"Courier", {"Nimbus Mono PS", "Liberation Mono", nullptr}},
    {"Courier-Bold", {"Nimbus Mono PS Bold", "Liberation Mono Bold", nullptr}},
    {"Courier-BoldOblique", {"Nimbus Mono PS Bold Italic", "Liberation Mono Bold Italic", nullptr}},
    {"Courier-Oblique", {"Nimbus Mono PS Italic", "Liberation Mono Italic", nullptr}},
    {"Helvetica", {"Nimbus Sans", "Liberation Sans", nullptr}},
    {"Helvetica-Bold", {"Nimbus Sans Bold", "Liberation Sans Bold", nullptr}},
    {"Helvetica-BoldOblique", {"Nimbus Sans Bold Italic", "Liberation Sans Bold Italic", nullptr}},
    {"Helvetica-Oblique", {"Nimbus Sans Italic", "Liberation Sans Italic", nullptr}},
    {"Times-Roman", {"Nimbus Roman", "Liberation Serif", nullptr}},
    {"Times-Bold", {"Nimbus Roman Bold", "Liberation Serif Bold", nullptr}},
    {"Times-BoldItalic", {"Nimbus Roman Bold Italic", "Liberation Serif Bold Italic", nullptr}},
    {"Times-Italic", {"Nimbus Roman Italic", "Liberation Serif Italic", nullptr}},
};

const char* const kFixedPitch[] = {"Nimbus Mono PS", "Liberation Mono", nullptr};
const char* const kJapaneseGothic[] = {"Noto Sans CJK JP Bold", "Noto Sans CJK JP", nullptr};
const char* const kJapaneseMincho[] = {"Noto Serif CJK JP", "Noto Sans CJK JP", nullptr};
const char* const kKorean[] = {"Noto Serif CJK KR", "Noto Sans CJK KR", nullptr};
const char* const kSimplifiedChinese[] = {"Noto Sans CJK SC", "Noto Serif CJK SC", nullptr};
const char* const kTraditionalChinese[] = {"Noto Sans CJK TC", "Noto Serif CJK TC", nullptr};

// Text of every <dir>...</dir> element of a fontconfig file, with its
// prefix: "~" and prefix="xdg" are resolved against the home folder.
void _ReadFontconfigDirs(const char* path, const vx_string& home,
                         vx_objectarray_tmpl<vx_string>& out) {
  FILE* file = fopen(path, "rb");
  if (!file) return;
  vx_string text;
  char buf[4096];
  size_t n;
  // Configuration files are small; a huge one is not read past 1 MiB.
  while ((n = fread(buf, 1, sizeof(buf), file)) > 0 && text.GetLength() < (1 << 20)) {
    text += vx_stringc(buf, (int)n);
  }
  fclose(file);
  int pos = 0;
  while ((pos = text.Find("<dir", pos)) >= 0) {
    int close = text.Find(">", pos);
    if (close < 0) break;
    vx_string tag = text.Mid(pos, close - pos);
    pos = close + 1;
    if (tag.GetLength() > 4 && tag[4] != ' ') continue;  // <directory...> and the like
    if (close > 0 && text[close - 1] == '/') continue;   // empty element
    int end = text.Find("</dir>", pos);
    if (end < 0) break;
    vx_string dir = text.Mid(pos, end - pos);
    dir.Trim();
    pos = end + 6;
    if (tag.Find("prefix=\"xdg\"") >= 0) {
      const char* data = getenv("XDG_DATA_HOME");
      if (data && *data) {
        dir = vx_string(data) + "/" + dir;
      } else if (!home.IsEmpty()) {
        dir = home + "/.local/share/" + dir;
      } else {
        continue;
      }
    } else if (!dir.IsEmpty() && dir[0] == '~') {
      if (home.IsEmpty()) continue;
      dir = home + dir.Mid(1);
    }
    if (!dir.IsEmpty() && dir[0] == '/') out.Add(dir);
  }
}

void _FontconfigDirs(const vx_string& home, vx_objectarray_tmpl<vx_string>& out) {
  _ReadFontconfigDirs("/etc/fonts/fonts.conf", home, out);
  void* folder = VX_OpenFolder("/etc/fonts/conf.d");
  if (!folder) return;
  // Listing order is not sorted; fontconfig reads conf.d in name order.
  vx_objectarray_tmpl<vx_string> names;
  vx_string name;
  VX_BOOL is_folder = FALSE;
  while (VX_GetNextFile(folder, name, is_folder)) {
    if (!is_folder && name.GetLength() > 5 && name.Right(5) == vx_stringc(".conf")) names.Add(name);
  }
  VX_CloseFolder(folder);
  for (int i = 1; i < names.GetSize(); i++) {
    for (int j = i; j > 0 && names[j] < names[j - 1]; j--) {
      vx_string t = names[j];
      names[j] = names[j - 1];
      names[j - 1] = t;
    }
  }
  for (int i = 0; i < names.GetSize(); i++) {
    _ReadFontconfigDirs((vx_string("/etc/fonts/conf.d/") + names[i]).c_str(), home, out);
  }
}

// A folder already listed, or inside one that is, would be scanned twice.
bool _Covered(const vx_objectarray_tmpl<vx_string>& folders, const vx_string& dir) {
  for (int i = 0; i < folders.GetSize(); i++) {
    const vx_string& f = folders[i];
    if (dir == vx_stringc(f)) return true;
    if (dir.GetLength() > f.GetLength() && dir.Left(f.GetLength()) == vx_stringc(f) &&
        dir[f.GetLength()] == '/') {
      return true;
    }
  }
  return false;
}

}  // namespace

vx_string VX_GetHomeFolder() {
  const char* home = getenv("HOME");
  if (home && *home) return vx_string(home);
  // Services and sandboxes may run without HOME: ask the password database.
  struct passwd pwd;
  struct passwd* result = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pwd, buf, sizeof(buf), &result) == 0 && result && result->pw_dir &&
      *result->pw_dir) {
    return vx_string(result->pw_dir);
  }
  return vx_string();
}

vxi_systemfont_accessor* vxi_systemfont_accessor::CreateDefault() {
  vx_linux_fontinfo* info = new vx_linux_fontinfo;
  info->AddDefaultPaths();
  return info;
}

void vx_linux_fontinfo::AddDefaultPaths() {
  vx_string home = VX_GetHomeFolder();
  vx_objectarray_tmpl<vx_string> wanted;
  // The user's folders first: a face installed there wins over a system
  // face of the same name.
  if (!home.IsEmpty()) {
    wanted.Add(home + "/.local/share/fonts");
    wanted.Add(home + "/.fonts");
  }
  wanted.Add(vx_string("/usr/share/fonts"));
  wanted.Add(vx_string("/usr/local/share/fonts"));
  _FontconfigDirs(home, wanted);
  vx_objectarray_tmpl<vx_string> folders;
  for (int i = 0; i < wanted.GetSize(); i++) {
    if (!_Covered(folders, wanted[i])) folders.Add(wanted[i]);
  }
  for (int i = 0; i < folders.GetSize(); i++) AddPath(folders[i].c_str());
}

void* vx_linux_fontinfo::GetFirstFont(const char* const* names) {
  for (; *names; names++) {
    void* handle = GetFont(*names);
    if (handle) return handle;
  }
  return nullptr;
}

void* vx_linux_fontinfo::MapFont(int weight, int italic, int charset, int pitch_family,
                                 const char* face, int& exact) {
  if (!face) face = "";
  for (const _StandardFace& standard : kStandardFaces) {
    if (strcmp(face, standard.name) == 0) {
      exact = 1;
      return GetFirstFont(standard.faces);
    }
  }
  void* handle = GetFont(face);
  if (handle) return handle;
  if (charset == VX_CHARSET_ANSI) {
    return (pitch_family & 1) ? GetFirstFont(kFixedPitch) : nullptr;
  }
  if (charset == VX_CHARSET_SYMBOL) return nullptr;
  switch (charset) {
    case VX_CHARSET_SHIFTJIS:
      if (strstr(face, "Gothic")) return GetFirstFont(kJapaneseGothic);
      if (weight <= 400 || (pitch_family & 0x10)) return GetFirstFont(kJapaneseMincho);
      return GetFirstFont(kJapaneseGothic);
    case VX_CHARSET_HANGUL:
      return GetFirstFont(kKorean);
    case VX_CHARSET_GB2312:
      return GetFirstFont(kSimplifiedChinese);
    case VX_CHARSET_BIG5:
      return GetFirstFont(kTraditionalChinese);
    default:
      return GetFont(face);
  }
}

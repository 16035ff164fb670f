// Installed fonts: the accessor through which the font substitution sees the
// faces of the system's font folders, and the TrueType table helpers.
#ifndef VX_FONTINFO_H
#define VX_FONTINFO_H

#include <stdio.h>
#include <sys/types.h>

#include <set>
#include <utility>

#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_memory.h"
#include "vx/vx_string.h"

class vx_font_mapper;

// Character-set values (Windows numbering) reported for installed faces.
enum {
  VX_CHARSET_ANSI = 0,
  VX_CHARSET_DEFAULT = 1,
  VX_CHARSET_SYMBOL = 2,
  VX_CHARSET_SHIFTJIS = 128,
  VX_CHARSET_HANGUL = 129,
  VX_CHARSET_GB2312 = 134,
  VX_CHARSET_BIG5 = 136,
  VX_CHARSET_GREEK = 161,
  VX_CHARSET_TURKISH = 162,
  VX_CHARSET_VIETNAMESE = 163,
  VX_CHARSET_HEBREW = 177,
  VX_CHARSET_ARABIC = 178,
  VX_CHARSET_BALTIC = 186,
  VX_CHARSET_RUSSIAN = 204,
  VX_CHARSET_THAI = 222,
  VX_CHARSET_EASTEUROPE = 238,
};

// Tags of GetFontData: the whole collection, or (0) the face's whole font.
#define VX_FONTTAG_TTCF 0x74746366u

// What the substitution asks of the installed fonts. Handles are the
// accessor's own records; they stay owned by the accessor.
class vxi_systemfont_accessor {
 public:
  // A new accessor over this platform's font folders; released with Release.
  static vxi_systemfont_accessor* CreateDefault();

  virtual ~vxi_systemfont_accessor() {}
  virtual void Release() = 0;
  // Reports every installed face to the mapper's AddInstalledFont.
  virtual int EnumFontList(vx_font_mapper* mapper) = 0;
  // A face for a request, or null. `exact` is set when the name was a
  // standard one mapped onto a known face.
  virtual void* MapFont(int weight, int italic, int charset, int pitch_family, const char* face,
                        int& exact) = 0;
  // The face registered under exactly that name, or null.
  virtual void* GetFont(const char* face) = 0;
  // Size of a table (VX_FONTTAG_TTCF: the whole collection; 0: the face's
  // whole font); its bytes too when a buffer is given. 0 when unavailable.
  virtual VX_DWORD GetFontData(void* handle, VX_DWORD table, VX_LPBYTE buffer, VX_DWORD size) = 0;
  virtual int GetFaceName(void* handle, vx_string& name) = 0;
  virtual int GetFontCharset(void* handle, int& charset) = 0;
  virtual void DeleteFont(void* handle) = 0;
};

// One installed face: where it lives and its table directory (16-byte
// entries: tag, checksum, offset from the start of the file, length).
struct vx_fontface_record : public vx_object {
  vx_string m_FilePath;
  vx_string m_FaceName;
  VX_DWORD m_FaceOffset;  // offset table position; 0 for a single-face file
  VX_DWORD m_FileSize;
  vx_string m_TableDirectory;
  // Added for callers that list faces: position in the file and the raw
  // family and style names the face name was made of.
  int m_FaceIndex;
  vx_string m_Family;
  vx_string m_Style;
  // The code-page bits of the face's OS/2 table (0 without one), kept to
  // report the face to a later mapper without reading the file again.
  VX_DWORD m_CodePages = 0;
};

// Scans font folders for TrueType, OpenType and collection files.
class vx_folderfont_accessor : public vx_object, public vxi_systemfont_accessor {
 public:
  vx_folderfont_accessor();
  ~vx_folderfont_accessor() override;

  void Release() override { delete this; }
  int EnumFontList(vx_font_mapper* mapper) override;
  void* MapFont(int weight, int italic, int charset, int pitch_family, const char* face,
                int& exact) override;
  void* GetFont(const char* face) override;
  VX_DWORD GetFontData(void* handle, VX_DWORD table, VX_LPBYTE buffer, VX_DWORD size) override;
  int GetFaceName(void* handle, vx_string& name) override;
  int GetFontCharset(void* handle, int& charset) override;
  void DeleteFont(void* handle) override {}

  virtual void ScanPath(const vx_string& path);
  virtual void ScanFile(const vx_string& path);

  // Appends a folder to scan.
  void AddPath(const char* path);
  // Reads one face at `offset` of an open file and registers it.
  void ReportFace(const vx_string& path, FILE* file, VX_DWORD filesize, VX_DWORD offset,
                  int face_index);
  // Tells the mapper (when there is one) about a face and its character sets.
  void ReportToMapper(const vx_fontface_record& record);

  int GetFolderCount() const { return m_FolderPaths.GetSize(); }
  const vx_string& GetFolder(int i) const { return m_FolderPaths[i]; }
  // The records in registration order (after EnumFontList).
  int GetFaceCount() const { return m_Faces.GetSize(); }
  const vx_fontface_record* GetFace(int i) const { return m_Faces[i]; }

 protected:
  vx_string2ptr_map m_FontList;  // face name -> vx_fontface_record*
  vx_font_mapper* m_pMapper;
  vx_objectarray_tmpl<vx_string> m_FolderPaths;
  vx_array_tmpl<vx_fontface_record*> m_Faces;
  int m_nScanDepth;
  // Folders already read: a later EnumFontList reports their faces from
  // the records and reads only folders added since.
  int m_nScannedFolders = 0;
  // Folders already scanned (device, inode): links back up the tree or
  // across it are not followed twice.
  std::set<std::pair<dev_t, ino_t>, std::less<std::pair<dev_t, ino_t>>,
           vx_std_allocator<std::pair<dev_t, ino_t>>>
      m_Visited;
};

// This platform's accessor: the fontconfig and XDG font folders, and the
// mapping of standard and CJK requests onto the URW, Liberation and Noto
// families.
class vx_linux_fontinfo : public vx_folderfont_accessor {
 public:
  void* MapFont(int weight, int italic, int charset, int pitch_family, const char* face,
                int& exact) override;
  // Adds the default folders: the fontconfig folders, /usr/share/fonts,
  // /usr/local/share/fonts, ~/.local/share/fonts and ~/.fonts.
  void AddDefaultPaths();

 private:
  void* GetFirstFont(const char* const* names);
};

// The user's home folder: HOME, else the password database; empty when
// neither knows one.
vx_string VX_GetHomeFolder();

// A string of a 'name' table: the first record with that id on the Mac
// Roman (bytes as they are) or Windows Unicode (UTF-16BE, converted to
// UTF-8) platform; empty when none. Every read is bounded by the table.
vx_string VX_GetNameFromTT(const VX_BYTE* name_table, VX_DWORD size, VX_DWORD name_id);
// The bytes of a table named in a directory of `count` entries, read from
// an open file of `filesize` bytes; empty when absent or out of the file.
vx_string VX_LoadTableFromTT(FILE* file, const VX_BYTE* directory, VX_DWORD count, VX_DWORD tag,
                             VX_DWORD filesize);

#endif  // VX_FONTINFO_H

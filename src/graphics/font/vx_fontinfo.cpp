// The folder font accessor: scans folders for TrueType, OpenType and
// collection files and serves the faces' tables. The files come from
// folders any user can write, so every offset and length read from them is
// checked against the file before it is used.
#include "vx/vx_fontinfo.h"

#include <sys/stat.h>

#include "vx/vx_fontmapper.h"
#include "vx/vx_util.h"
#include "vx_font_internal.h"

namespace {

// Folders nested deeper than this are not followed (loops through links).
const int kMaxScanDepth = 32;
// A table directory lists at most this many tables (the count is 16-bit).
const VX_DWORD kMaxTables = 0xFFFF;

// Code-page bits of 'OS/2' ulCodePageRange1 and the sets they report, in
// report order. Bits 19 and 21 both mean Korean.
struct _CodePageBit {
  VX_DWORD mask;
  int charset;
};
const _CodePageBit kCodePageBits[] = {
    {1u << 1, VX_CHARSET_EASTEUROPE}, {1u << 3, VX_CHARSET_GREEK},
    {1u << 5, VX_CHARSET_HEBREW},     {1u << 6, VX_CHARSET_ARABIC},
    {1u << 8, VX_CHARSET_VIETNAMESE}, {1u << 16, VX_CHARSET_THAI},
    {1u << 17, VX_CHARSET_SHIFTJIS},  {1u << 18, VX_CHARSET_GB2312},
    {1u << 20, VX_CHARSET_BIG5},      {(1u << 19) | (1u << 21), VX_CHARSET_HANGUL},
    {1u << 31, VX_CHARSET_SYMBOL},
};

// A short read counts as failure, so callers never parse a half-filled buffer.
bool _ReadAt(FILE* file, VX_DWORD pos, void* buf, VX_DWORD size) {
  if (fseek(file, (long)pos, SEEK_SET) != 0) return false;
  return fread(buf, 1, size, file) == size;
}

// Compares the last four characters, dot included, without regard to case.
bool _HasFontExtension(const vx_string& name) {
  if (name.GetLength() < 4) return false;
  vx_string ext = name.Right(4);
  ext.MakeUpper();
  return ext == vx_stringc(".TTF") || ext == vx_stringc(".OTF") || ext == vx_stringc(".TTC");
}

}  // namespace

// Returns the first record with this name id in an encoding it can read: Macintosh Roman bytes
// unchanged, or Windows Unicode converted to UTF-8. Records in other encodings are passed over.
vx_string VX_GetNameFromTT(const VX_BYTE* table, VX_DWORD size, VX_DWORD name_id) {
  if (!table || size < 6) return vx_string();
  VX_DWORD count = VX_ReadBE16(table + 2);
  VX_DWORD storage = VX_ReadBE16(table + 4);
  for (VX_DWORD i = 0; i < count; i++) {
    // A 6-byte header is followed by 12-byte records; the count is not trusted, so the loop stops
    // at the table's end.
    VX_DWORD rec = 6 + i * 12;
    if (rec + 12 > size) break;
    const VX_BYTE* r = table + rec;
    if (VX_ReadBE16(r + 6) != name_id) continue;
    VX_WORD platform = VX_ReadBE16(r);
    VX_WORD encoding = VX_ReadBE16(r + 2);
    VX_DWORD length = VX_ReadBE16(r + 8);
    VX_DWORD start = storage + VX_ReadBE16(r + 10);
    if (platform == 1 && encoding == 0) {
      // Subtracting after the first test avoids a sum that could wrap. A bad record is skipped, as
      // a later one may still serve.
      if (start > size || length > size - start) continue;
      return vx_string(table + start, (int)length);
    }
    if (platform == 3 && encoding == 1) {
      if (start > size || length > size - start) continue;
      vx_wstring text;
      wchar_t* buf = text.GetBuffer((int)(length / 2) + 1);
      // The text is big-endian 16-bit units; an odd last byte is ignored.
      for (VX_DWORD k = 0; k < length / 2; k++) buf[k] = VX_ReadBE16(table + start + k * 2);
      text.ReleaseBuffer((int)(length / 2));
      return text.UTF8Encode();
    }
  }
  return vx_string();
}

// Uses the first entry with the tag. An empty string stands alike for a missing table, an empty
// one, a bad range and a failed read.
vx_string VX_LoadTableFromTT(FILE* file, const VX_BYTE* directory, VX_DWORD count, VX_DWORD tag,
                             VX_DWORD filesize) {
  for (VX_DWORD i = 0; i < count; i++) {
    const VX_BYTE* entry = directory + i * 16;
    if (VX_ReadBE32(entry) != tag) continue;
    // Table offsets count from the start of the file, even for a face inside a collection.
    VX_DWORD pos = VX_ReadBE32(entry + 8);
    VX_DWORD len = VX_ReadBE32(entry + 12);
    if (pos > filesize || len > filesize - pos || len == 0 || len > 0x7FFFFFFF) return vx_string();
    vx_string data;
    char* buf = data.GetBuffer((int)len);
    if (!_ReadAt(file, pos, buf, len)) {
      data.ReleaseBuffer(0);
      return vx_string();
    }
    data.ReleaseBuffer((int)len);
    return data;
  }
  return vx_string();
}

vx_folderfont_accessor::vx_folderfont_accessor() : m_pMapper(nullptr), m_nScanDepth(0) {}

vx_folderfont_accessor::~vx_folderfont_accessor() {
  // m_Faces owns the records; m_FontList only points to the same ones.
  for (int i = 0; i < m_Faces.GetSize(); i++) delete m_Faces[i];
}

void vx_folderfont_accessor::AddPath(const char* path) { m_FolderPaths.Add(vx_string(path)); }

int vx_folderfont_accessor::EnumFontList(vx_font_mapper* mapper) {
  // The folders are read once: scanning opens every font file, which
  // costs more than most pages that need a substitute.
  m_pMapper = mapper;
  // Known faces are repeated before new folders are scanned, because ScanPath reports its finds
  // itself; the other order would report those twice.
  for (int i = 0; i < m_Faces.GetSize(); i++) ReportToMapper(*m_Faces[i]);
  // Resumes after the last folder scanned, so paths added since the previous call are still picked
  // up.
  for (; m_nScannedFolders < m_FolderPaths.GetSize(); m_nScannedFolders++)
    ScanPath(m_FolderPaths[m_nScannedFolders]);
  return 1;
}

void vx_folderfont_accessor::ReportToMapper(const vx_fontface_record& record) {
  if (!m_pMapper) return;
  for (const _CodePageBit& bit : kCodePageBits) {
    // A mask with two bits still yields one report, so a face with both Korean bits is added once
    // for Hangul.
    if (record.m_CodePages & bit.mask) m_pMapper->AddInstalledFont(record.m_FaceName, bit.charset);
  }
  m_pMapper->AddInstalledFont(record.m_FaceName, VX_CHARSET_ANSI);
}

void vx_folderfont_accessor::ScanPath(const vx_string& path) {
  if (m_nScanDepth >= kMaxScanDepth) return;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  // Device and inode identify the folder whatever path or link led to it, which stops link loops
  // and repeated scans. The set outlives the call.
  if (!m_Visited.insert(std::make_pair(st.st_dev, st.st_ino)).second) return;
  void* handle = VX_OpenFolder(path.c_str());
  if (!handle) return;
  m_nScanDepth++;
  vx_string name;
  VX_BOOL folder = FALSE;
  while (VX_GetNextFile(handle, name, folder)) {
    if (folder) {
      // Following the parent entry would climb out of the chosen folder.
      if (name == vx_stringc(".") || name == vx_stringc("..")) continue;
      ScanPath(path + "/" + name);
    } else if (_HasFontExtension(name)) {
      ScanFile(path + "/" + name);
    }
  }
  // Balances the increment, so sibling folders start from the same depth.
  m_nScanDepth--;
  VX_CloseFolder(handle);
}

void vx_folderfont_accessor::ScanFile(const vx_string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return;
  long end = -1;
  if (fseek(file, 0, SEEK_END) == 0) end = ftell(file);
  // Covers a failed ftell, which gives -1, and files too short for a header. The upper limit keeps
  // later lengths and offsets within an int.
  if (end < 12 || end > 0x7FFFFFFF) {
    fclose(file);
    return;
  }
  VX_DWORD filesize = (VX_DWORD)end;
  VX_BYTE header[12];
  if (!_ReadAt(file, 0, header, 12)) {
    fclose(file);
    return;
  }
  if (VX_ReadBE32(header) == VX_FONTTAG_TTCF) {
    // Only offsets the file really holds are read; a count larger than the
    // file could list is cut to what fits.
    VX_DWORD count = VX_ReadBE32(header + 8);
    // A 112-byte file has room for 25 offsets after its header.
    VX_DWORD fits = (filesize - 12) / 4;
    if (count > fits) count = fits;
    VX_BYTE* offsets = count ? (VX_BYTE*)VX_AllocMemoryArray(count, 4) : nullptr;
    if (offsets && _ReadAt(file, 12, offsets, count * 4)) {
      for (VX_DWORD i = 0; i < count; i++) {
        ReportFace(path, file, filesize, VX_ReadBE32(offsets + i * 4), (int)i);
      }
    }
    VX_FreeMemory(offsets);
  } else {
    ReportFace(path, file, filesize, 0, 0);
  }
  fclose(file);
}

// Registers one face of the file, unless its directory or family name cannot be read or its full
// name is already known. Offset is 0 for a plain font file and comes from the collection's list
// otherwise.
void vx_folderfont_accessor::ReportFace(const vx_string& path, FILE* file, VX_DWORD filesize,
                                        VX_DWORD offset, int face_index) {
  if (offset > filesize || filesize - offset < 12) return;
  VX_BYTE table[12];
  if (!_ReadAt(file, offset, table, 12)) return;
  VX_DWORD ntables = VX_ReadBE16(table + 4);
  // The directory has 16 bytes per table and must fit between the 12-byte header and the end of
  // the file.
  if (ntables > kMaxTables || (VX_UINT64)ntables * 16 > filesize - offset - 12) return;
  vx_string directory;
  if (ntables) {
    char* buf = directory.GetBuffer((int)ntables * 16);
    if (!_ReadAt(file, offset + 12, buf, ntables * 16)) {
      directory.ReleaseBuffer(0);
      return;
    }
    directory.ReleaseBuffer((int)ntables * 16);
  }
  const VX_BYTE* dir = directory.GetPtr();
  vx_string names = VX_LoadTableFromTT(file, dir, ntables, 0x6E616D65u /* name */, filesize);
  if (names.IsEmpty()) return;
  // Name id 1 is the family and id 2 the style.
  vx_string family = VX_GetNameFromTT(names.GetPtr(), names.GetLength(), 1);
  if (family.IsEmpty()) return;
  vx_string style = VX_GetNameFromTT(names.GetPtr(), names.GetLength(), 2);
  vx_string facename = family;
  // Family Sample with style Bold becomes "Sample Bold", while Regular leaves just "Sample".
  if (style != vx_stringc("Regular")) facename += " " + style;
  void* existing = nullptr;
  // The first face found under a name wins, so the order of paths and files decides between
  // duplicates.
  if (m_FontList.Lookup(facename.AsStringC(), existing)) return;

  vx_fontface_record* record = new vx_fontface_record;
  record->m_FilePath = path;
  record->m_FaceName = facename;
  record->m_FaceOffset = offset;
  record->m_FileSize = filesize;
  record->m_TableDirectory = directory;
  record->m_FaceIndex = face_index;
  record->m_Family = family;
  record->m_Style = style;
  vx_string os2 = VX_LoadTableFromTT(file, dir, ntables, 0x4F532F32u /* OS/2 */, filesize);
  // ulCodePageRange1 is at offset 78 and its second half ends at 86; version 0 of the table stops
  // before them.
  if (os2.GetLength() >= 86) record->m_CodePages = VX_ReadBE32(os2.GetPtr() + 78);
  m_FontList.SetAt(facename.AsStringC(), record);
  m_Faces.Add(record);
  ReportToMapper(*record);
}

// Offers no match of its own; faces are reached by exact name through GetFont.
void* vx_folderfont_accessor::MapFont(int weight, int italic, int charset, int pitch_family,
                                      const char* face, int& exact) {
  return nullptr;
}

// The handle is the record itself, owned by the accessor and valid until the accessor is
// destroyed.
void* vx_folderfont_accessor::GetFont(const char* face) {
  void* record = nullptr;
  if (!face || !m_FontList.Lookup(vx_stringc(face), record)) return nullptr;
  return record;
}

// Returns the full length of the data, so a call without a buffer asks for the size. Tag 0 means
// the face from its offset to the end of the file, and the collection tag means the whole file.
VX_DWORD vx_folderfont_accessor::GetFontData(void* handle, VX_DWORD table, VX_LPBYTE buffer,
                                             VX_DWORD size) {
  vx_fontface_record* record = static_cast<vx_fontface_record*>(handle);
  if (!record) return 0;
  VX_DWORD pos = 0;
  VX_DWORD length = 0;
  if (table == VX_FONTTAG_TTCF) {
    // Reports 0 for a face at offset 0, which is how a plain font file is told from a collection.
    if (record->m_FaceOffset != 0) length = record->m_FileSize;
  } else if (table == 0) {
    pos = record->m_FaceOffset;
    // Cannot wrap, since ReportFace refused offsets beyond the file size.
    length = record->m_FileSize - record->m_FaceOffset;
  } else {
    const VX_BYTE* dir = record->m_TableDirectory.GetPtr();
    int count = record->m_TableDirectory.GetLength() / 16;
    // Searches from the end, so the last of several entries with one tag is used, whereas
    // VX_LoadTableFromTT takes the first.
    for (int i = count - 1; i >= 0; i--) {
      if (VX_ReadBE32(dir + i * 16) != table) continue;
      pos = VX_ReadBE32(dir + i * 16 + 8);
      length = VX_ReadBE32(dir + i * 16 + 12);
      break;
    }
    // A table that reaches past the file is reported as absent.
    if (pos > record->m_FileSize || length > record->m_FileSize - pos) length = 0;
  }
  if (!buffer || !size || !length) return length;
  FILE* file = fopen(record->m_FilePath.c_str(), "rb");
  if (!file) return 0;
  // A smaller buffer gets the first size bytes, but the result is still the full length.
  VX_DWORD want = length < size ? length : size;
  bool ok = _ReadAt(file, pos, buffer, want);
  fclose(file);
  // The file is reopened for each read and may have shrunk or gone since the scan; that gives 0.
  return ok ? length : 0;
}

int vx_folderfont_accessor::GetFaceName(void* handle, vx_string& name) {
  if (!handle) return 0;
  name = static_cast<vx_fontface_record*>(handle)->m_FaceName;
  return 1;
}

int vx_folderfont_accessor::GetFontCharset(void* handle, int& charset) { return 0; }

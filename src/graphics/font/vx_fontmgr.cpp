// The font manager: the FreeType library, the reference-counted cache of
// faces opened from installed font files and collections, and the
// character-set queries.
#include "vx/vx_fontmgr.h"

#include <mutex>

#include "vx/vx_conv.h"
#include "vx/vx_font.h"
#include "vx/vx_fontinfo.h"
#include "vx/vx_fontmapper.h"
#include "vx/vx_lock.h"
#include "vx_font_internal.h"

namespace {

// Bold italic "Abc" gives "Abc,700I". The closing letter keeps these keys apart from the
// collection keys, which share the map and end in a digit.
vx_string _FaceKey(const vx_string& name, int weight, int italic) {
  vx_string key;
  key.Format("%s,%d%c", name.c_str(), weight, italic ? 'I' : 'N');
  return key;
}

// The casts may print a negative number, for example -1 for checksum 0xFFFFFFFF, but each value
// still has its own text.
vx_string _TTCKey(VX_DWORD ttc_size, VX_DWORD checksum) {
  vx_string key;
  key.Format("%d:%d", (int)ttc_size, (int)checksum);
  return key;
}

}  // namespace

// The count starts at 1 for the caller that adds the entry, so adding needs no separate increment.
vx_truetype_fontdesc::vx_truetype_fontdesc()
    : m_Type(1),
      m_bItalic(0),
      m_Weight(0),
      m_SingleFace(nullptr),
      m_pFontData(nullptr),
      m_RefCount(1) {}

// Closes the faces first and frees the data last, since all of them read from m_pFontData.
// Deleting an entry therefore invalidates every face of its collection.
vx_truetype_fontdesc::~vx_truetype_fontdesc() {
  {
    vx_lock_guard<vx_context> lock(vx_context::Get());
    if (m_SingleFace) FT_Done_Face(m_SingleFace);
    for (int i = 0; i < m_TTCFaces.GetSize(); i++) {
      if (m_TTCFaces[i]) FT_Done_Face(m_TTCFaces[i]);
    }
  }
  VX_FreeMemory(m_pFontData);
}

// Type 1 holds a single face; otherwise any slot may match. Unopened slots are null, so the caller
// must rule out a null face first, as ReleaseFace does.
int vx_truetype_fontdesc::HoldsFace(FT_Face face) const {
  if (m_Type == 1) return m_SingleFace == face;
  for (int i = 0; i < m_TTCFaces.GetSize(); i++) {
    if (m_TTCFaces[i] == face) return 1;
  }
  return 0;
}

vx_font_mgr::vx_font_mgr()
    : m_pExtMapper(nullptr), m_pSubstObserver(nullptr), m_FTLibrary(nullptr) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive because FindSubstFont holds this mutex while the mapper calls back into the cache
  // methods, and AddCachedTTCFace calls GetCachedTTCFace.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  m_pBuiltinMapper = new vx_font_mapper(this);
}

// The order matters: FT_Done_FreeType destroys the faces still open in the library, so the
// mapper's standard faces and the cached faces must be closed before it.
vx_font_mgr::~vx_font_mgr() {
  delete m_pBuiltinMapper;
  FreeCache();
  if (m_FTLibrary) {
    vx_lock_guard<vx_context> lock(vx_context::Get());
    FT_Done_FreeType(m_FTLibrary);
  }
  pthread_mutex_destroy(&m_Mutex);
}

// Creates the library on first need. GetFixedFace and GetFileFace call this while holding the
// context lock, so that lock has to allow the same thread in twice.
void vx_font_mgr::InitFTLibrary() {
  vx_lock_guard<vx_context> lock(vx_context::Get());
  if (!m_FTLibrary) FT_Init_FreeType(&m_FTLibrary);
}

// Ownership of info passes to the built-in mapper.
void vx_font_mgr::SetSystemFontInfo(vxi_systemfont_accessor* info) {
  m_pBuiltinMapper->SetSystemFontInfo(info);
}

// An external mapper is asked first, and the built-in one when it returns null. m_Mutex is held
// throughout and the context lock is taken inside it; code that took them the other way round
// could deadlock.
FT_Face vx_font_mgr::FindSubstFont(const vx_string& face_name, int truetype, VX_DWORD flags,
                                   int weight, int italic_angle, int code_page,
                                   vx_subst_font* subst) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  InitFTLibrary();
  FT_Face face = nullptr;
  if (m_pExtMapper) {
    face = m_pExtMapper->FindSubstFont(face_name, truetype, flags, weight, italic_angle, code_page,
                                       subst);
  }
  if (!face) {
    face = m_pBuiltinMapper->FindSubstFont(face_name, truetype, flags, weight, italic_angle,
                                           code_page, subst);
  }
  // The observer is told even when no face was found, so it has to accept a null face.
  if (m_pSubstObserver) m_pSubstObserver->OnFontSubstituted(face_name, *subst, face);
  return face;
}

// A hit adds a reference, which the caller gives back through ReleaseFace. data is lent by the
// entry and must not be freed.
FT_Face vx_font_mgr::GetCachedFace(const vx_string& face_name, int weight, int italic,
                                   VX_LPBYTE& data) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  void* value = nullptr;
  if (!m_FaceMap.Lookup(_FaceKey(face_name, weight, italic).AsStringC(), value)) return nullptr;
  vx_truetype_fontdesc* desc = static_cast<vx_truetype_fontdesc*>(value);
  data = desc->m_pFontData;
  desc->m_RefCount++;
  return desc->m_SingleFace;
}

// Takes over data whatever the result: it ends up in the cached entry or is freed with the
// discarded one.
FT_Face vx_font_mgr::AddCachedFace(const vx_string& face_name, int weight, int italic,
                                   VX_LPBYTE data, VX_DWORD size, int face_index) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  vx_truetype_fontdesc* desc = new vx_truetype_fontdesc;
  desc->m_Type = 1;
  desc->m_Weight = weight;
  desc->m_bItalic = italic;
  desc->m_pFontData = data;
  desc->m_SingleFace = GetFixedFace(data, size, face_index);
  if (!desc->m_SingleFace) {
    delete desc;
    return nullptr;
  }
  vx_string key = _FaceKey(face_name, weight, italic);
  void* old = nullptr;
  // A second entry under one key would leak the first: keep the newer one
  // only when nobody uses the older.
  if (m_FaceMap.Lookup(key.AsStringC(), old)) {
    vx_truetype_fontdesc* prev = static_cast<vx_truetype_fontdesc*>(old);
    if (prev->m_RefCount > 0) {
      // The older face is already in use, so the caller joins it and the new face goes away
      // together with its data. With one user before, the count becomes 2.
      FT_Face face = prev->m_SingleFace;
      prev->m_RefCount++;
      delete desc;
      return face;
    }
    delete prev;
  }
  m_FaceMap.SetAt(key.AsStringC(), desc);
  return desc->m_SingleFace;
}

// A collection header has 12 bytes, with the face count at byte 8, followed by one 4-byte offset
// per face. The count is limited to the offsets that fit: 32 bytes leave room for (32 - 12) / 4 =
// 5, even if the header claims 1000. This keeps GetTTCIndex within the data.
VX_DWORD vx_font_mgr::GetTTCFaceCount(const VX_BYTE* data, VX_DWORD size) {
  if (!data || size < 12) return 0;
  VX_DWORD count = VX_ReadBE32(data + 8);
  VX_DWORD fits = (size - 12) / 4;
  return count < fits ? count : fits;
}

// Finds the face whose header offset equals face_offset; a match at byte 16 is face 1. An unknown
// offset gives 0, the first face.
int vx_font_mgr::GetTTCIndex(const VX_BYTE* data, VX_DWORD size, VX_DWORD face_offset) {
  VX_DWORD count = GetTTCFaceCount(data, size);
  for (VX_DWORD i = 0; i < count; i++) {
    if (VX_ReadBE32(data + 12 + i * 4) == face_offset) return (int)i;
  }
  return 0;
}

// Opens a face of the collection on first use and keeps it in its slot for later requests. A face
// that fails to open leaves the slot null and is tried again next time. The caller must hold
// m_Mutex and handle the reference count.
FT_Face vx_font_mgr::_OpenTTCSlot(vx_truetype_fontdesc* desc, VX_DWORD ttc_size,
                                  VX_DWORD face_offset) {
  int index = GetTTCIndex(desc->m_pFontData, ttc_size, face_offset);
  if (index >= desc->m_TTCFaces.GetSize()) return nullptr;
  if (!desc->m_TTCFaces[index]) {
    desc->m_TTCFaces[index] = GetFixedFace(desc->m_pFontData, ttc_size, index);
  }
  return desc->m_TTCFaces[index];
}

FT_Face vx_font_mgr::GetCachedTTCFace(VX_DWORD ttc_size, VX_DWORD checksum, VX_DWORD face_offset,
                                      VX_LPBYTE& data) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  void* value = nullptr;
  if (!m_FaceMap.Lookup(_TTCKey(ttc_size, checksum).AsStringC(), value)) return nullptr;
  vx_truetype_fontdesc* desc = static_cast<vx_truetype_fontdesc*>(value);
  FT_Face face = _OpenTTCSlot(desc, ttc_size, face_offset);
  // A face that does not open is no use to hold: the caller gets nothing
  // to release.
  if (!face) return nullptr;
  // References are counted for the whole collection and not per face, so a face stays open while
  // another face of the same collection is in use.
  data = desc->m_pFontData;
  desc->m_RefCount++;
  return face;
}

// Takes over data in every case, so the caller must not touch it afterwards. On success the
// entry's initial count of 1 is the caller's reference.
FT_Face vx_font_mgr::AddCachedTTCFace(VX_DWORD ttc_size, VX_DWORD checksum, VX_LPBYTE data,
                                      VX_DWORD size, VX_DWORD face_offset) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  vx_string key = _TTCKey(ttc_size, checksum);
  void* old = nullptr;
  if (m_FaceMap.Lookup(key.AsStringC(), old)) {
    // Someone added this collection meanwhile: use that entry.
    VX_FreeMemory(data);
    VX_LPBYTE existing = nullptr;
    // This call adds the reference for the caller, or returns null without one if the face does
    // not open.
    return GetCachedTTCFace(ttc_size, checksum, face_offset, existing);
  }
  vx_truetype_fontdesc* desc = new vx_truetype_fontdesc;
  desc->m_Type = 2;
  desc->m_pFontData = data;
  // One slot per face the header lists within the data: no face index is
  // left without a slot, however many faces the collection has.
  VX_DWORD count = GetTTCFaceCount(data, ttc_size < size ? ttc_size : size);
  // GetTTCIndex answers 0 when there are no usable offsets, so slot 0 has to exist.
  if (count == 0) count = 1;
  desc->m_TTCFaces.SetSize((int)count);
  for (VX_DWORD i = 0; i < count; i++) desc->m_TTCFaces[(int)i] = nullptr;
  m_FaceMap.SetAt(key.AsStringC(), desc);
  FT_Face face = _OpenTTCSlot(desc, ttc_size < size ? ttc_size : size, face_offset);
  if (!face) {
    // Nobody will release an entry whose face did not open.
    m_FaceMap.RemoveKey(key.AsStringC());
    // Also frees data, which the entry owns. The key is removed first so that the map does not
    // keep a dangling pointer.
    delete desc;
  }
  return face;
}

// Opens a face directly on data without copying it, so the buffer must outlive the face. The
// result is not in the cache; whoever calls this closes it. FreeType functions return nonzero on
// failure.
FT_Face vx_font_mgr::GetFixedFace(const VX_BYTE* data, VX_DWORD size, int face_index) {
  vx_lock_guard<vx_context> lock(vx_context::Get());
  InitFTLibrary();
  if (!m_FTLibrary || !data) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(m_FTLibrary, data, (FT_Long)size, face_index, &face)) return nullptr;
  // A bitmap-only font without a matching size fails here and is rejected, so each face handed out
  // has an active size.
  if (FT_Set_Pixel_Sizes(face, 64, 64)) {
    FT_Done_Face(face);
    return nullptr;
  }
  VX_SetFaceIdentity(face);
  return face;
}

// Like GetFixedFace, but FreeType reads the file itself, so there is no buffer to keep alive. The
// face does not enter the cache.
FT_Face vx_font_mgr::GetFileFace(const char* path, int face_index) {
  vx_lock_guard<vx_context> lock(vx_context::Get());
  InitFTLibrary();
  if (!m_FTLibrary || !path) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(m_FTLibrary, path, face_index, &face)) return nullptr;
  if (FT_Set_Pixel_Sizes(face, 64, 64)) {
    FT_Done_Face(face);
    return nullptr;
  }
  VX_SetFaceIdentity(face);
  return face;
}

// Gives back one reference by searching for the entry that holds the face. Faces outside the
// cache, such as the mapper's standard faces, match nothing and are left alone.
void vx_font_mgr::ReleaseFace(FT_Face face) {
  if (!face) return;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  VX_POSITION pos = m_FaceMap.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_FaceMap.GetNextAssoc(pos, key, value);
    vx_truetype_fontdesc* desc = static_cast<vx_truetype_fontdesc*>(value);
    if (!desc->HoldsFace(face)) continue;
    if (--desc->m_RefCount <= 0) {
      // The map changes during the walk, which is fine only because the method returns right after
      // and does not use pos again.
      m_FaceMap.RemoveKey(key.AsStringC());
      delete desc;
    }
    return;
  }
}

// Deletes the entries whatever their reference counts, so faces still held by callers become
// invalid.
void vx_font_mgr::FreeCache() {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  VX_POSITION pos = m_FaceMap.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_FaceMap.GetNextAssoc(pos, key, value);
    delete static_cast<vx_truetype_fontdesc*>(value);
  }
  m_FaceMap.RemoveAll();
}

int vx_font_mgr::GetNativeCharset() {
  switch (VXSYS_GetACP()) {
    case 874:
      return VX_CHARSET_THAI;
    case 932:
      return VX_CHARSET_SHIFTJIS;
    case 936:
      return VX_CHARSET_GB2312;
    // 1361 is Johab, a second Korean code page, so it shares the charset of 949.
    case 949:
    case 1361:
      return VX_CHARSET_HANGUL;
    case 950:
      return VX_CHARSET_BIG5;
    case 1250:
      return VX_CHARSET_EASTEUROPE;
    case 1251:
      return VX_CHARSET_RUSSIAN;
    case 1253:
      return VX_CHARSET_GREEK;
    case 1254:
      return VX_CHARSET_TURKISH;
    case 1255:
      return VX_CHARSET_HEBREW;
    case 1256:
      return VX_CHARSET_ARABIC;
    case 1257:
      return VX_CHARSET_BALTIC;
    case 1258:
      return VX_CHARSET_VIETNAMESE;
    default:
      return VX_CHARSET_ANSI;
  }
}

// Characters below 0x7F are ANSI even when the caller names another charset; above that, a named
// charset is returned unchanged. The ranges are consulted for VX_CHARSET_DEFAULT only.
int vx_font_mgr::CharSetFromUnicode(VX_WORD u, int charset) {
  if (u < 0x7F) return VX_CHARSET_ANSI;
  if (charset != VX_CHARSET_DEFAULT) return charset;
  int native = GetNativeCharset();
  auto in = [u](int lo, int hi) { return u >= lo && u <= hi; };
  if (in(0xFE30, 0xFE4F) || in(0xF900, 0xFAFF) || in(0x4E00, 0x9FFF) || in(0x3400, 0x4DBF) ||
      in(0x3200, 0x33FF) || in(0x2E80, 0x2EFF) || in(0x3000, 0x303F)) {
    // Chinese, Japanese and Korean share these characters, so the code point cannot decide and the
    // system's code page does. U+4E2D gives Hangul under code page 949, and GB2312 under 1252,
    // which is none of the four.
    if (native == VX_CHARSET_SHIFTJIS || native == VX_CHARSET_HANGUL ||
        native == VX_CHARSET_GB2312 || native == VX_CHARSET_BIG5) {
      return native;
    }
    return VX_CHARSET_GB2312;
  }
  // Kana, unlike ideographs, point to Japanese whatever the system's code page; Hangul syllables
  // and letters do the same for Korean.
  if (in(0x31F0, 0x31FF) || in(0x3040, 0x309F) || in(0x30A0, 0x30FF)) return VX_CHARSET_SHIFTJIS;
  if (in(0xAC00, 0xD7AF) || in(0x1100, 0x11FF) || in(0x3130, 0x318F)) return VX_CHARSET_HANGUL;
  if (in(0x0E00, 0x0E7F)) return VX_CHARSET_THAI;
  if (in(0x0370, 0x03FF) || in(0x1F00, 0x1FFF)) return VX_CHARSET_GREEK;
  if (in(0xFE70, 0xFEFF) || in(0x0600, 0x06FF) || in(0xFB50, 0xFDFF)) return VX_CHARSET_ARABIC;
  if (in(0x0590, 0x05FF)) return VX_CHARSET_HEBREW;
  if (in(0x0100, 0x024F)) return VX_CHARSET_EASTEUROPE;
  if (in(0x0400, 0x052F)) return VX_CHARSET_RUSSIAN;
  if (in(0x1E00, 0x1EFF)) return VX_CHARSET_VIETNAMESE;
  if (in(0x00A0, 0x00FF)) return VX_CHARSET_ANSI;
  // Characters outside the ranges, such as the bullet U+2022, take the system's charset.
  return native;
}

// Gives the first face recorded for the charset. It does not load the installed list, so the
// result is empty until something else has.
vx_wstring vx_font_mgr::GetNativeTrueTypeFont(int charset) {
  if (charset <= 0) return vx_wstring();
  vx_string name = m_pBuiltinMapper->FindFaceNameByCharset(charset);
  return vx_wstring::FromUTF8(name.AsStringC());
}

// Loads the list if needed and compares exact UTF-8 text, without the normalizing that
// MatchInstalledFonts does. PostScript aliases carry a leading space, so a plain PostScript name
// does not match them.
int vx_font_mgr::FindNativeTrueTypeFont(int charset, const vx_wstring& face_name) {
  m_pBuiltinMapper->LoadInstalledFonts();
  vx_string name = face_name.UTF8Encode();
  const vx_objectarray_tmpl<vx_string>& list = m_pBuiltinMapper->GetInstalledFonts();
  for (int i = 0; i < list.GetSize(); i++) {
    if (list[i] == vx_stringc(name)) return 1;
  }
  return 0;
}

// Null when there is no library context, so callers must check the result.
vx_font_mgr* VX_GetFontMgr() {
  vx_context* ctx = vx_context::Get();
  return ctx ? static_cast<vx_font_mgr*>(ctx->GetLayerObject(VX_CONTEXT_FONT_MGR)) : nullptr;
}

// The library context makes the font manager, with this platform's
// installed-font accessor, through this registration.
namespace {

// The platform accessor, made on first use: finding the font folders reads
// the fontconfig files, which most documents, with their fonts embedded,
// never need.
class vx_deferred_fontinfo : public vxi_systemfont_accessor {
 public:
  ~vx_deferred_fontinfo() override {
    // Tests the pointer instead of calling Info(), which would create the accessor just to release
    // it.
    if (m_pInfo) m_pInfo->Release();
  }
  void Release() override { delete this; }
  int EnumFontList(vx_font_mapper* mapper) override { return Info()->EnumFontList(mapper); }
  void* MapFont(int weight, int italic, int charset, int pitch_family, const char* face,
                int& exact) override {
    return Info()->MapFont(weight, italic, charset, pitch_family, face, exact);
  }
  void* GetFont(const char* face) override { return Info()->GetFont(face); }
  VX_DWORD GetFontData(void* handle, VX_DWORD table, VX_LPBYTE buffer, VX_DWORD size) override {
    return Info()->GetFontData(handle, table, buffer, size);
  }
  int GetFaceName(void* handle, vx_string& name) override {
    return Info()->GetFaceName(handle, name);
  }
  int GetFontCharset(void* handle, int& charset) override {
    return Info()->GetFontCharset(handle, charset);
  }
  void DeleteFont(void* handle) override { Info()->DeleteFont(handle); }

 private:
  // Made once even when threads ask together: some callers hold no lock.
  vxi_systemfont_accessor* Info() {
    // Threads that arrive during creation wait here until m_pInfo is set.
    std::call_once(m_Once, [this] { m_pInfo = vxi_systemfont_accessor::CreateDefault(); });
    return m_pInfo;
  }
  std::once_flag m_Once;
  vxi_systemfont_accessor* m_pInfo = nullptr;
};

void* CreateFontMgr() {
  vx_font_mgr* mgr = new vx_font_mgr;
  // The mapper takes ownership of the accessor and releases it when the manager is deleted. No
  // font folder is read at this point.
  mgr->SetSystemFontInfo(new vx_deferred_fontinfo);
  return mgr;
}
void DestroyFontMgr(void* p) { delete static_cast<vx_font_mgr*>(p); }
const vx_context_layer kFontMgrLayer = {CreateFontMgr, nullptr, DestroyFontMgr, false};
VX_CONTEXT_LAYER(VX_CONTEXT_FONT_MGR, kFontMgrLayer);
}  // namespace

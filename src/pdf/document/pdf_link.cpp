// Destinations and filespecs.
//
// File names are data here: they are converted between the PDF path form and
// the paths of this platform, never opened or resolved.
#include <string.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_nametree.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "vx/vx_stream.h"

// ------------------------------------------------------------------ pdf_dest

namespace {

// The index in this table plus one is the zoom mode number that Create takes and GetZoomMode
// returns, so "XYZ" is 1 and "FitBV" is 8. Reordering the names would change the meaning of
// numbers callers already hold; 0 stays free for "no mode".
const char* const kZoomModes[] = {"XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};
const int kZoomModeCount = (int)(sizeof(kZoomModes) / sizeof(kZoomModes[0]));

pdf_array* AsArray(pdf_object* obj) {
  pdf_object* direct = obj ? obj->GetDirect() : nullptr;
  return direct && direct->GetType() == PDFOBJ_ARRAY ? (pdf_array*)direct : nullptr;
}

}  // namespace

// Builds the two leading elements, page and mode; further parameters are appended with AddParam.
// With a document the page is stored as a reference, without one as the bare page number. Each
// rejected argument gives an empty destination.
pdf_dest pdf_dest::Create(pdf_document* doc, int page_index, int zoom_mode) {
  if (zoom_mode < 1 || zoom_mode > kZoomModeCount || page_index < 0) return pdf_dest();
  pdf_array* array = new pdf_array;
  if (doc) {
    pdf_dictionary* page = doc->GetPage(page_index);
    // A reference needs an object number, so a page without one cannot be a target. Nothing else
    // holds the new array yet, hence it is destroyed here.
    if (!page || !page->GetObjNum()) {
      array->Destroy();
      return pdf_dest();
    }
    array->AddReference(doc, page->GetObjNum());
  } else {
    array->AddInteger(page_index);
  }
  array->AddName(kZoomModes[zoom_mode - 1]);
  return pdf_dest(array);
}

vx_string pdf_dest::GetRemoteName() const { return m_pObj ? m_pObj->GetString() : vx_string(); }

// A dictionary as first element is looked up by its object number, which needs the document:
// without one the result is -1. A number is returned as stored. 0 stands for the first page and
// also for a destination with no usable page element.
int pdf_dest::GetPageIndex(pdf_document* doc) const {
  pdf_array* array = AsArray(m_pObj);
  if (!array) return 0;
  pdf_object* page = array->GetElementValue(0);
  if (!page) return 0;
  if (page->GetType() == PDFOBJ_DICTIONARY) return doc ? doc->GetPageIndex(page->GetObjNum()) : -1;
  if (page->GetType() == PDFOBJ_NUMBER) return page->GetInteger();
  return 0;
}

// The kind of result follows the first element: an object number for a page dictionary, the stored
// page number for the numeric form.
int pdf_dest::GetPageObjNum() const {
  pdf_array* array = AsArray(m_pObj);
  if (!array) return 0;
  pdf_object* page = array->GetElementValue(0);
  if (!page) return 0;
  if (page->GetType() == PDFOBJ_DICTIONARY) return (int)page->GetObjNum();
  if (page->GetType() == PDFOBJ_NUMBER) return page->GetInteger();
  return 0;
}

int pdf_dest::GetZoomMode() const {
  pdf_array* array = AsArray(m_pObj);
  if (!array) return 0;
  pdf_object* mode = array->GetElementValue(1);
  if (!mode || mode->GetType() != PDFOBJ_NAME) return 0;
  vx_string name = mode->GetString();
  for (int i = 0; i < kZoomModeCount; i++)
    if (name == kZoomModes[i]) return i + 1;
  return 0;
}

// Parameters start at element 2, after page and mode: [page /XYZ 10 20 1.5] has three.
int pdf_dest::GetParamCount() const {
  pdf_array* array = AsArray(m_pObj);
  return array && array->GetCount() > 2 ? array->GetCount() - 2 : 0;
}

float pdf_dest::GetParam(int i) const {
  pdf_array* array = AsArray(m_pObj);
  if (!array || i < 0) return 0;
  return array->GetNumber(i + 2);
}

// In an explicit destination a null parameter means "leave unchanged", which differs from a stored
// 0. Checking the type keeps the two apart before GetParam is used.
bool pdf_dest::HasParam(int i) const {
  pdf_array* array = AsArray(m_pObj);
  if (!array || i < 0) return false;
  pdf_object* value = array->GetElementValue(i + 2);
  return value && value->GetType() == PDFOBJ_NUMBER;
}

// Page and mode must already be there, otherwise the number would land in one of their positions.
bool pdf_dest::AddParam(float value) {
  pdf_array* array = AsArray(m_pObj);
  if (!array || array->GetCount() < 2) return false;
  array->AddNumber(value);
  return true;
}

// ------------------------------------------------------- filespecs

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// "C:" at the start of a path. Without `drive_relative` only "C:", "C:\..."
// and "C:/..." count: on this platform "a:b" is an ordinary relative name.
bool HasDriveLetter(const vx_wstring& path, bool drive_relative = false) {
  if (path.GetLength() < 2 || !IsAsciiLetter(path[0]) || path[1] != L':') return false;
  // The length is tested before path[2] is read. "C:" and "C:\f" pass either way, "C:f" only with
  // drive_relative.
  return drive_relative || path.GetLength() == 2 || IsSeparator(path[2]);
}

// Two separators at the start: a network path (\\server\share).
bool IsNetworkPath(const vx_wstring& path) {
  // Only backslashes count here, so "//server/share" does not match, and the third character must
  // begin a server name.
  return path.GetLength() >= 3 && path[0] == L'\\' && path[1] == L'\\' && !IsSeparator(path[2]);
}

// Decides between encodings in NameFromBytes, so it is strict: one malformed sequence rejects the
// whole string. Pure ASCII and empty input pass.
bool IsValidUtf8(const vx_string& bytes) {
  const unsigned char* p = bytes.GetPtr();
  int n = bytes.GetLength();
  for (int i = 0; i < n;) {
    unsigned char c = p[i];
    int extra;
    uint32_t cp;
    if (c < 0x80) {
      i++;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // i + extra is the index of the sequence's last byte; a sequence cut off by the end is refused
    // before p[i + k] is read.
    if (i + extra >= n) return false;
    for (int k = 1; k <= extra; k++) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Smallest code point that needs each number of extra bytes; index 0 is not used. C3 A9 gives
    // 0xE9, at least 0x80, and passes. C0 AF gives 0x2F, an overlong form, and fails. Surrogates
    // and values above 0x10FFFF fail as well.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Byte-string file names: writers use UTF-8, UTF-16 with a byte-order mark or
// PDFDocEncoding; read each so that no character is lost.
vx_wstring NameFromBytes(const vx_string& bytes) {
  if (bytes.GetLength() >= 2) {
    unsigned char b0 = bytes.GetPtr()[0], b1 = bytes.GetPtr()[1];
    if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE)) return PDF_DecodeText(bytes);
  }
  // UTF-8 is tried before the fallback because text in a single-byte encoding seldom passes the
  // check: in "caf" followed by E9, the E9 announces two more bytes that are not there, so
  // PDF_DecodeText reads the string.
  if (IsValidUtf8(bytes)) return vx_wstring::FromUTF8(bytes.c_str(), bytes.GetLength());
  return PDF_DecodeText(bytes);
}

pdf_dictionary* AsDict(pdf_object* obj) {
  pdf_object* direct = obj ? obj->GetDirect() : nullptr;
  return direct && direct->GetType() == PDFOBJ_DICTIONARY ? (pdf_dictionary*)direct : nullptr;
}

bool IsUrlDict(const pdf_dictionary* dict) { return dict && dict->GetString("FS") == "URL"; }

// The stored name of a filespec in its PDF form, and whether it
// is a URL. False when there is no name.
bool StoredName(const pdf_object* obj, bool with_platform_keys, vx_wstring& name, bool& is_url) {
  // Both outputs are reset first, so a false return leaves an empty name and is_url false.
  is_url = false;
  name.Empty();
  if (!obj) return false;
  pdf_object* direct = obj->GetDirect();
  if (!direct) return false;
  if (direct->GetType() == PDFOBJ_DICTIONARY) {
    pdf_dictionary* dict = (pdf_dictionary*)direct;
    // "UF" wins; "F" is read when "UF" is absent or empty.
    if (dict->KeyExist("UF")) name = dict->GetUnicodeText("UF");
    if (name.IsEmpty() && dict->KeyExist("F")) name = NameFromBytes(dict->GetString("F"));
    // Tested before the platform keys, so those are not consulted for a URL. A URL dictionary
    // gives true even when its name is empty.
    if (IsUrlDict(dict)) {
      is_url = true;
      return true;
    }
    if (name.IsEmpty()) {
      static const char* const kPlatformKeys[] = {"DOS", "Mac", "Unix"};
      // "DOS" is tried in both cases, "Mac" and "Unix" only on request. The first key present ends
      // the search, even if its value is empty.
      int keys = with_platform_keys ? 3 : 1;
      bool found = false;
      for (int i = 0; i < keys && !found; i++) {
        if (dict->KeyExist(kPlatformKeys[i])) {
          name = NameFromBytes(dict->GetString(kPlatformKeys[i]));
          found = true;
        }
      }
      if (!found && !dict->KeyExist("UF") && !dict->KeyExist("F")) return false;
    }
    return true;
  }
  if (direct->GetType() == PDFOBJ_STRING || direct->GetType() == PDFOBJ_NAME) {
    name = NameFromBytes(direct->GetString());
    return true;
  }
  return false;
}

// Writes "F" and "UF" together, because StoredName prefers "UF" and would otherwise still return
// the old name. "F" gets UTF-8 bytes, which NameFromBytes recognises. Objects other than
// dictionaries and strings stay unchanged, and obj must not be null. With drop_url the "FS" entry
// goes, so a former URL is read as a path again.
void StoreName(pdf_object* obj, const vx_wstring& name, bool drop_url) {
  pdf_object* direct = obj->GetDirect();
  if (!direct) return;
  if (direct->GetType() == PDFOBJ_DICTIONARY) {
    pdf_dictionary* dict = (pdf_dictionary*)direct;
    dict->SetAtString("F", name.UTF8Encode());
    dict->SetAt("UF", new pdf_string(name));
    if (drop_url) dict->RemoveAt("FS");
  } else if (direct->GetType() == PDFOBJ_STRING) {
    direct->SetString(name.UTF8Encode());
  }
}

}  // namespace

namespace {

vx_wstring EncodePath(const wchar_t* path, bool windows) {
  vx_wstring in(path ? path : L"");
  vx_wstring out;
  if (in.IsEmpty()) return out;
  int from = 0;
  if (IsNetworkPath(in)) {
    // \\server\share\f -> /server/share/f: the server is the first component.
    out = L"/";
    from = 2;
  } else if (HasDriveLetter(in, windows)) {
    // C:\dir\f (and, from a Windows path, C:dir\f) -> /C/dir/f: the drive is the first component.
    out = L"/";
    out += in[0];
    from = 2;
    if (in.GetLength() > 2) {
      out += L'/';
      // The separator after the drive has just been written, so the one in the input is skipped;
      // otherwise "C:\dir" would become "/C//dir". "C:dir" has none to skip and starts at index 2.
      if (IsSeparator(in[2])) from = 3;
    }
  }
  // Relative names are changed only here, in both modes: "a\b" becomes "a/b".
  for (int i = from; i < in.GetLength(); i++) out += in[i] == L'\\' ? L'/' : in[i];
  return out;
}

}  // namespace

vx_wstring PDF_FileSpec_EncodeFileName(const wchar_t* path) { return EncodePath(path, false); }

vx_wstring PDF_FileSpec_DecodeFileName(const vx_wstring& name) {
  // Writers that stored a Windows path as it was (C:\dir\f, \\server\share)
  // get the PDF form first; every other name already is a POSIX path.
  if (HasDriveLetter(name) || IsNetworkPath(name)) return PDF_FileSpec_EncodeFileName(name.c_str());
  return name;
}

// A URL is stored as given, since path encoding would alter its characters. The "FS" entry is not
// touched here; pdf_file_spec::SetFileName sets it.
void PDF_FileSpec_SetFileName(pdf_object* obj, const wchar_t* name, int is_url) {
  VX_ASSERT(obj != nullptr);
  vx_wstring stored = is_url ? vx_wstring(name ? name : L"") : PDF_FileSpec_EncodeFileName(name);
  StoreName(obj, stored, false);
}

vx_wstring PDF_FileSpec_GetWin32Path(const pdf_object* obj) {
  vx_wstring name;
  bool is_url = false;
  // One return serves two cases: the name is empty when none was found, and a URL goes back
  // without path conversion.
  if (!StoredName(obj, false, name, is_url) || is_url) return name;
  vx_wstring out;
  int from = 0;
  int len = name.GetLength();
  if (len >= 2 && name[0] == L'/' && IsAsciiLetter(name[1]) && (len == 2 || name[2] == L'/')) {
    // /C/dir/f -> C:\dir\f
    out += name[1];
    out += L':';
    from = 2;
    // "/C" alone means the root of the drive, so it becomes "C:\" and not "C:", which Windows
    // takes as the current directory on that drive.
    if (len == 2) out += L'\\';
  } else if (len >= 2 && name[0] == L'/' && name[1] != L'/') {
    // /server/share/f -> \\server\share\f
    out = L"\\";
  } else if (HasDriveLetter(name) || IsNetworkPath(name)) {
    // Already a Windows path.
  }
  // Outside the drive case the loop starts at 0. For "/server/share/f" out already holds one
  // backslash and the leading slash supplies the second, giving "\\server\share\f".
  for (int i = from; i < len; i++) out += IsSeparator(name[i]) ? L'\\' : name[i];
  return out;
}

void PDF_FileSpec_SetWin32Path(pdf_object* obj, const vx_wstring& path) {
  if (!obj) return;
  vx_wstring form = EncodePath(path.c_str(), true);
  // Windows accepts "/" as a separator as well: both become "/".
  form.Replace(L'\\', L'/');
  StoreName(obj, form, true);
}

pdf_file_spec::pdf_file_spec() {
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "Filespec");
  m_pObj = dict;
}

VX_BOOL pdf_file_spec::IsURL() const { return IsUrlDict(AsDict(m_pObj)); }

// Leaves the caller's name untouched when it returns FALSE. URLs skip the path decoding.
VX_BOOL pdf_file_spec::GetFileName(vx_wstring& name) const {
  vx_wstring stored;
  bool is_url = false;
  if (!StoredName(m_pObj, true, stored, is_url)) return FALSE;
  name = is_url ? stored : PDF_FileSpec_DecodeFileName(stored);
  return TRUE;
}

// A filespec that is itself a stream is the file; otherwise "EF" is searched, "F" before "UF".
pdf_stream* pdf_file_spec::GetFileStream() const {
  pdf_object* direct = m_pObj ? m_pObj->GetDirect() : nullptr;
  if (!direct) return nullptr;
  if (direct->GetType() == PDFOBJ_STREAM) return (pdf_stream*)direct;
  if (direct->GetType() != PDFOBJ_DICTIONARY) return nullptr;
  pdf_dictionary* ef = ((pdf_dictionary*)direct)->GetDict("EF");
  if (!ef) return nullptr;
  pdf_stream* stream = ef->GetStream("F");
  return stream ? stream : ef->GetStream("UF");
}

void pdf_file_spec::SetFileName(const wchar_t* name, int is_url) {
  VX_ASSERT(m_pObj != nullptr);
  pdf_dictionary* dict = AsDict(m_pObj);
  if (is_url && dict) dict->SetAtName("FS", "URL");
  PDF_FileSpec_SetFileName(m_pObj, name, is_url);
}

// Reading comes first, so a failed read returns before the document or the filespec has changed.
// An empty file is allowed and gives a stream with no data.
VX_BOOL pdf_file_spec::SetEmbeddedFile(pdf_document* doc, vxi_stream_reader* file,
                                       const wchar_t* path) {
  VX_ASSERT(m_pObj != nullptr && doc != nullptr && file != nullptr);
  // Read the data now: a stream left reading from the caller's reader would
  // fail (or worse) at save time once the reader is gone.
  int size = file->GetSize();
  if (size < 0) return FALSE;
  unsigned char* data = size ? (unsigned char*)VX_AllocMemory(size) : nullptr;
  if (size && (!data || !file->ReadAt(0, data, size))) {
    if (data) VX_FreeMemory(data);
    return FALSE;
  }

  vx_wstring full(path ? path : L"");
  // Only the last component is kept: in "C:\dir\a.txt" the last separator is at 6, leaving
  // "a.txt". With no separator cut stays -1 and Mid(0) takes everything.
  int cut = -1;
  for (int i = 0; i < full.GetLength(); i++)
    if (IsSeparator(full[i])) cut = i;
  vx_wstring name = full.Mid(cut + 1);
  // Without a separator only a bare "C:" matches here; it is cut to nothing and receives the
  // default name below, as does a path ending in a separator.
  if (cut < 0 && HasDriveLetter(name)) name = name.Mid(2);
  name.Trim();
  if (name.IsEmpty()) name = L"Embedded File";

  pdf_dictionary* stream_dict = new pdf_dictionary;
  stream_dict->SetAtName("Type", "EmbeddedFile");
  pdf_stream* stream = new pdf_stream(nullptr, 0, stream_dict);
  stream_dict->m_pContainer = stream;
  stream->SetData(data, (uint32_t)size, FALSE, TRUE);
  uint32_t objnum = doc->AddIndirectObject(stream);

  pdf_object* direct = m_pObj->GetDirect();
  // Here the member is switched to the new stream itself, and the name is not stored.
  if (direct && direct->GetType() == PDFOBJ_STREAM) {
    m_pObj = stream;
    return TRUE;
  }
  PDF_FileSpec_SetFileName(m_pObj, name.c_str(), 0);
  pdf_dictionary* dict = AsDict(m_pObj);
  if (!dict) return TRUE;
  pdf_dictionary* ef = dict->GetDict("EF");
  if (!ef) {
    ef = new pdf_dictionary;
    dict->SetAt("EF", ef);
    ef->m_pContainer = dict;
  }
  ef->SetAtReference("F", doc, objnum);
  // An existing "UF" is redirected too, so that both keys lead to the same data; a missing one is
  // not added.
  if (ef->KeyExist("UF")) ef->SetAtReference("UF", doc, objnum);
  return TRUE;
}

// --------------------------------------------------------------------- links

pdf_rect pdf_link::GetRect() const { return m_pDict ? m_pDict->GetRect("Rect") : pdf_rect(); }

// An array is used directly, while a string or name is looked up through the catalog and therefore
// needs the document. The action is not examined, so a link that has only "A" gives an empty
// destination.
pdf_dest pdf_link::GetDest(pdf_document* doc) const {
  if (!m_pDict) return pdf_dest();
  pdf_object* dest = m_pDict->GetElementValue("Dest");
  if (!dest) return pdf_dest();
  if (dest->GetType() == PDFOBJ_ARRAY) return pdf_dest(dest);
  if (dest->GetType() != PDFOBJ_STRING && dest->GetType() != PDFOBJ_NAME) return pdf_dest();
  pdf_dictionary* catalog = doc ? doc->GetRoot() : nullptr;
  if (!catalog) return pdf_dest();
  pdf_name_tree tree(catalog, "Dests");
  return pdf_dest(tree.LookupNamedDest(catalog, dest->GetString()));
}

pdf_dictionary* pdf_link::GetAction() const { return m_pDict ? m_pDict->GetDict("A") : nullptr; }

typedef vx_array_tmpl<pdf_dictionary*> link_array;

pdf_link_list::~pdf_link_list() { Reset(); }

// The map holds plain void pointers, so each array must be deleted before RemoveAll drops the last
// pointer to it. Arrays handed out by GetPageLinks are invalid afterwards; the annotation
// dictionaries are not deleted.
void pdf_link_list::Reset() {
  VX_POSITION pos = m_PageMap.GetStartPosition();
  while (pos) {
    void* key;
    void* value;
    m_PageMap.GetNextAssoc(pos, key, value);
    delete (link_array*)value;
  }
  m_PageMap.RemoveAll();
}

// Scans a page once and then answers from the map, keyed by the dictionary's address. Later
// changes to "Annots" show only after Reset. The list keeps ownership of the array; null is
// returned only for a null page.
vx_array_tmpl<pdf_dictionary*>* pdf_link_list::GetPageLinks(pdf_dictionary* page) {
  if (!page) return nullptr;
  void* found = nullptr;
  if (m_PageMap.Lookup(page, found)) return (link_array*)found;
  link_array* links = new link_array;
  if (pdf_array* annots = page->GetArray("Annots")) {
    for (int i = 0; i < annots->GetCount(); i++) {
      pdf_dictionary* annot = annots->GetDict(i);
      // Other annotations are left out, so a link index is not an "Annots" index: with Text, Link,
      // Link the links 0 and 1 are entries 1 and 2.
      if (annot && annot->GetString("Subtype") == "Link") links->Add(annot);
    }
  }
  // An empty array is stored as well, which spares a page without links a second scan.
  m_PageMap.SetAt(page, links);
  return links;
}

int pdf_link_list::CountLinks(pdf_dictionary* page) {
  link_array* links = GetPageLinks(page);
  return links ? links->GetSize() : 0;
}

// The index must lie in 0 to CountLinks - 1, and a null page breaks the precondition.
pdf_link pdf_link_list::GetLink(pdf_dictionary* page, int index) {
  link_array* links = GetPageLinks(page);
  VX_ASSERT(links != nullptr && index >= 0 && index < links->GetSize());
  return pdf_link((*links)[index]);
}

// Where rectangles overlap, the link that comes first in "Annots" wins. No hit gives an empty
// link.
pdf_link pdf_link_list::GetLinkAtPoint(pdf_dictionary* page, float x, float y) {
  link_array* links = GetPageLinks(page);
  if (!links) return pdf_link();
  for (int i = 0; i < links->GetSize(); i++) {
    pdf_link link((*links)[i]);
    if (link.GetRect().Contains(x, y)) return link;
  }
  return pdf_link();
}

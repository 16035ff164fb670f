/*
 * Keeps a numbered list of fonts and finds, for a character and charset, the entry that can draw
 * it, adding fonts to a PDF document when no entry fits. Most requests go through GetFontIndex,
 * which tries the existing entries, then remembered requests, then a font already in use, then a
 * new font, and last another font of the same charset. The base map can work on a private
 * document. CRF_FontMap ties the list to one form annotation: it takes its default font from the
 * default appearance (DA) and lists fonts in the annotation's appearance, or holds them for
 * ListFontsIn. Its SetAPType has to come first, because listing a font needs to know which
 * appearance is meant.
 */
#include "PDFEdit/vxe_fontmap.h"

#include <assert.h>
#include <stdio.h>
#include <string.h>

#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_form_fonts.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_vt_apgenerator.h"
#include "vx/vx_font.h"
#include "vx/vx_fontmgr.h"
#include "vx/vx_memory.h"
#include "vx/vx_util.h"

namespace {

// Compared whole and case-sensitively by IsStandardFont. A name on this list skips the check for
// an installed face and is added by AddStandardFont.
const char* const kStandardFonts[] = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",          "Times-BoldItalic",
    "Symbol",      "ZapfDingbats",
};

// Faces that forms made on Windows name and this system lacks, with the
// installed face that stands in for each. scripts/fonts gives fontconfig
// the same table, so outside tools resolve old names the same way.
struct face_standin {
  const char* name;
  const char* installed;
};
const face_standin kStandins[] = {
    {"SimSun", "Noto Serif CJK SC"}, {"MS Gothic", "Noto Sans CJK JP"},
    {"Batang", "Noto Serif CJK KR"}, {"MingLiU", "Noto Serif CJK TC"},
    {"Arial", "Liberation Sans"},    {"Tahoma", "Liberation Sans"},
};

// Gives the code page that AddSystemFont hands to LoadSubst. The four East Asian charsets have one
// here; for the rest 0 means that no code page is named.
int CodePageOf(int charset) {
  switch (charset) {
    case VXE_CHARSET_SHIFTJIS:
      return 932;
    case VXE_CHARSET_HANGUL:
      return 949;
    case VXE_CHARSET_GB2312:
      return 936;
    case VXE_CHARSET_BIG5:
      return 950;
    default:
      return 0;
  }
}

// Returns -1 both for a null font and for a font that was loaded without a substitute face.
// Callers must treat -1 as "charset not known": SetDefaultFont and Initial choose a charset of
// their own then, while the searches count it as no match for a real charset.
int SubstCharset(pdf_font* font) {
  vx_subst_font* subst = font ? font->GetFont().GetSubstFont() : nullptr;
  return subst ? subst->m_Charset : -1;
}

}  // namespace

CVXE_FontMap::CVXE_FontMap() {}

CVXE_FontMap::~CVXE_FontMap() {
  // Entries point at fonts of the private document: drop them first.
  Empty();
  m_pPDFDoc.reset();
}

pdf_font* CVXE_FontMap::GetPDFFont(int index) {
  const VXE_FontMapData* data = GetFontMapData(index);
  return data ? data->pFont : nullptr;
}

vx_string CVXE_FontMap::GetPDFFontAlias(int index) {
  const VXE_FontMapData* data = GetFontMapData(index);
  return data ? data->sFontName : vx_string();
}

vx_string CVXE_FontMap::GetFontName(int index) const {
  const VXE_FontMapData* data = GetFontMapData(index);
  return data ? data->sFontName : vx_string();
}

// An index out of range gives null, so the -1 of a failed lookup may be passed straight in. The
// entries are held by pointer, so a result stays valid while more fonts are appended, until Empty
// is called.
const VXE_FontMapData* CVXE_FontMap::GetFontMapData(int index) const {
  if (index < 0 || index >= GetFontMapCount()) return nullptr;
  return m_Data[index].get();
}

// Tries the cheapest source first: the entry the caller already uses, then the native font of the
// charset, then the default font of the charset the character itself belongs to. A font_index of 0
// or below means entry 0, which has the extra test on charset. Returns -1 when nothing covers the
// character.
int CVXE_FontMap::GetWordFontIndex(wchar_t word, int charset, int font_index) {
  if (font_index > 0) {
    if (KnowWord(font_index, word)) return font_index;
  } else if (const VXE_FontMapData* first = GetFontMapData(0)) {
    // Entry 0 is passed over when its charset differs from the one asked for, even if it has the
    // character. A symbol font is exempt, since its charset says nothing about the script of the
    // text.
    if ((charset == VXE_CHARSET_DEFAULT || first->nCharset == VXE_CHARSET_SYMBOL ||
         first->nCharset == charset) &&
        KnowWord(0, word))
      return 0;
  }
  // A character the fallback faces do not cover is asked for again with
  // every occurrence in a long value: answered at once after the first time.
  const long long uncovered =
      (static_cast<long long>(charset) << 32) | static_cast<unsigned int>(word);
  if (m_Uncovered.count(uncovered)) return -1;
  vx_string name = GetNativeFontName(charset);
  int index = GetFontIndex(name, charset, 1);
  if (KnowWord(index, word)) return index;
  index = GetFontIndex(name, charset, 0);
  if (KnowWord(index, word)) return index;

  // The charset asked for may not suit the character, as with a Korean letter in a Latin field.
  // The second round therefore derives the charset from the character. If that charset has no
  // default name, the empty name makes AddSystemFont choose the native font.
  int charset2 = CharSetFromUnicode(word, VXE_CHARSET_DEFAULT);
  vx_string name2 = GetDefaultFontByCharset(charset2);
  index = GetFontIndex(name2, charset2, 1);
  if (KnowWord(index, word)) return index;
  index = GetFontIndex(name2, charset2, 0);
  if (KnowWord(index, word)) return index;
  VX_Log("GetWordFontIndex: Not found");
  m_Uncovered.insert(uncovered);
  return -1;
}

// Returns the code to write for the character, or -1. Code 0 counts as missing, and codes above
// 0x7FFFFFFF are refused because they would turn negative as an int and look like a failure.
int CVXE_FontMap::CharCodeFromUnicode(int index, wchar_t word) {
  pdf_font* font = GetPDFFont(index);
  if (!font) return -1;
  uint32_t code = font->CharCodeFromUnicode(word);
  if (code == PDFFONT_NO_CODE || code == 0 || code > 0x7FFFFFFFu) return -1;
  // An encoding can hold a code for which the font has no glyph. Without this test the character
  // would be accepted here and drawn blank or as a box, and no other font would be tried.
  if (font->GlyphFromCharCode(code) == -1) return -1;
  return static_cast<int>(code);
}

int CVXE_FontMap::CharSetFromUnicode(wchar_t word, int charset) {
  // The font manager's table stops at U+FFFF; the supplementary ideograph
  // planes are Han characters, which the native Chinese set covers.
  if (word > 0xFFFF) {
    // U+20BB7 lies in this range and gets the Chinese set; U+1F600 does not and gets back the
    // charset passed in.
    if (word >= 0x20000 && word <= 0x3FFFF) return VXE_CHARSET_GB2312;
    return charset;
  }
  return vx_font_mgr::CharSetFromUnicode(static_cast<VX_WORD>(word), charset);
}

bool CVXE_FontMap::KnowWord(int index, wchar_t word) {
  return GetFontMapData(index) && CharCodeFromUnicode(index, word) >= 0;
}

// Meant for an empty map, where the font becomes entry 0, the one GetWordFontIndex falls back on
// first. A null or empty name means Helvetica.
void CVXE_FontMap::Initial(const char* font_name) {
  vx_string name = font_name && *font_name ? vx_string(font_name) : vx_string("Helvetica");
  GetFontIndex(name, VXE_CHARSET_ANSI, 0);
}

// The base map has no annotation to search or to update, so this hook and the next two do nothing.
// GetFontIndex then goes straight to adding a font.
pdf_font* CVXE_FontMap::FindSameFont(const vx_string&, int, vx_string&) { return nullptr; }

pdf_font* CVXE_FontMap::FindFontSameCharset(vx_string&, int) { return nullptr; }

void CVXE_FontMap::AddedFont(pdf_font*, const vx_string&) {}

// The document is made on first use. With no vx_context the result is null, which AddStandardFont
// and AddSystemFont answer with a null font.
pdf_document* CVXE_FontMap::GetDocument() {
  if (!m_pPDFDoc && vx_context::Get()) {
    m_pPDFDoc.reset(new pdf_document);
    m_pPDFDoc->CreateNewDoc();
  }
  return m_pPDFDoc.get();
}

// Returns an entry even when no font could be had: its pFont is then null, KnowWord is false for
// it, and the same request is not worked through again. A nonzero find allows reuse of a font that
// FindSameFont turns up.
int CVXE_FontMap::GetFontIndex(const vx_string& name, int charset, int find) {
  const vx_string requested = EncodeFontAlias(name, charset);
  int index = FindFont(requested, charset);
  if (index >= 0) return index;
  // The alias stored in the entry can differ from the one requested, because a reused font keeps
  // its resource name and an empty name is filled in later. FindFont would miss such an entry and
  // each call would add another, so the request itself is remembered as well.
  const std::string key =
      std::string(requested.c_str(), requested.GetLength()) + '\n' + std::to_string(charset);
  auto made = m_Requested.find(key);
  if (made != m_Requested.end() && made->second < GetFontMapCount()) return made->second;
  vx_string alias;
  pdf_font* font = find ? FindSameFont(name, charset, alias) : nullptr;
  if (!font) {
    // AddFontToDocument may change the name it is given. The copy keeps the caller's string
    // intact, and the alias is built from the name that was really used.
    vx_string copy = name;
    font = AddFontToDocument(GetDocument(), copy, static_cast<unsigned char>(charset));
    alias = EncodeFontAlias(copy, charset);
    if (!font) font = FindFontSameCharset(alias, charset);
  }
  // Runs before the entry is stored, and also with a null font, so an override has to accept null.
  AddedFont(font, alias);
  index = AddFontData(font, alias, charset);
  m_Requested[key] = index;
  return index;
}

// The first match wins. VXE_CHARSET_DEFAULT matches entries of every charset, and an empty alias
// matches every name.
int CVXE_FontMap::FindFont(const vx_string& alias, int charset) const {
  for (int i = 0; i < GetFontMapCount(); i++) {
    const VXE_FontMapData& data = *m_Data[i];
    if (charset != VXE_CHARSET_DEFAULT && data.nCharset != charset) continue;
    if (alias.IsEmpty() || data.sFontName == alias) return i;
  }
  return -1;
}

// Appends without looking for duplicates; callers do that first. Existing indexes keep their
// meaning because entries are added at the end.
int CVXE_FontMap::AddFontData(pdf_font* font, const vx_string& alias, int charset) {
  std::unique_ptr<VXE_FontMapData> data(new VXE_FontMapData);
  data->pFont = font;
  data->sFontName = alias;
  data->nCharset = charset;
  m_Data.push_back(std::move(data));
  return GetFontMapCount() - 1;
}

// The caches go together with the entries: m_Requested holds indexes into m_Data, and a character
// that no font covered before may be covered once the list is filled anew.
void CVXE_FontMap::Empty() {
  m_Data.clear();
  m_Requested.clear();
  m_Uncovered.clear();
  m_NativeFonts.clear();
}

// Gives the font of the first entry with this charset a second entry under a fixed alias, for
// example Arial_vexo_80 for charset 128. The word is ignored. Returns -1 if the charset has no
// entry or its first entry has no font.
int CVXE_FontMap::GetPDWFontIndex(wchar_t, int charset) {
  int first = -1;
  for (int i = 0; i < GetFontMapCount(); i++) {
    if (m_Data[i]->nCharset == charset) {
      first = i;
      break;
    }
  }
  if (first < 0 || !m_Data[first]->pFont) return -1;
  vx_string alias = EncodeFontAlias("Arial_vexo", charset);
  // One entry per alias and charset: every call used to append another, so
  // a long-lived map grew without end.
  for (int i = 0; i < GetFontMapCount(); i++) {
    if (m_Data[i]->nCharset == charset && m_Data[i]->sFontName == alias) return i;
  }
  pdf_font* font = m_Data[first]->pFont;
  AddedFont(font, alias);
  return AddFontData(font, alias, charset);
}

// Appends the low byte of the charset in hex, so one face used for two charsets gets two names:
// "MS Gothic" with charset 128 becomes MSGothic_80. The mask keeps the suffix at three characters,
// which fits the buffer even for a negative charset.
vx_string CVXE_FontMap::EncodeFontAlias(const vx_string& name, int charset) {
  vx_string alias = EncodeFontAlias(name);
  char suffix[8];
  snprintf(suffix, sizeof(suffix), "_%02X", charset & 0xFF);
  alias += suffix;
  return alias;
}

// Spaces are taken out because the alias serves as a PDF resource name, where a plain space would
// end the name.
vx_string CVXE_FontMap::EncodeFontAlias(const vx_string& name) {
  vx_string alias = name;
  alias.Remove(' ');
  return alias;
}

bool CVXE_FontMap::IsStandardFont(const vx_string& name) {
  for (const char* standard : kStandardFonts)
    if (name == standard) return true;
  return false;
}

int CVXE_FontMap::GetNativeCharset() { return vx_font_mgr::GetNativeCharset(); }

vx_string CVXE_FontMap::GetInstalledFace(const vx_string& name) {
  for (const face_standin& s : kStandins)
    if (name == s.name) return s.installed;
  return name;
}

// Returns the name from the default table, not the installed face: for Shift-JIS it checks for
// "Noto Sans CJK JP" but returns "MS Gothic". AddSystemFont maps the name again when it loads the
// face. If the mapped face is missing, the font manager picks one, and the result is empty when
// there is no manager.
vx_string CVXE_FontMap::GetNativeFont(int charset) {
  if (charset == VXE_CHARSET_DEFAULT) charset = GetNativeCharset();
  vx_font_mgr* mgr = VX_GetFontMgr();
  vx_string name = GetDefaultFontByCharset(charset);
  if (!name.IsEmpty()) {
    // The default table names Windows faces; what counts is whether their
    // stand-in is installed.
    if (IsStandardFont(name)) return name;
    vx_string face = GetInstalledFace(name);
    if (mgr && mgr->FindNativeTrueTypeFont(charset, vx_wstring::FromUTF8(face.AsStringC())))
      return name;
  }
  if (!mgr) return vx_string();
  return mgr->GetNativeTrueTypeFont(charset).UTF8Encode();
}

vx_string CVXE_FontMap::GetNativeFontName(int charset) {
  for (const VXE_NativeFont& n : m_NativeFonts)
    if (n.nCharset == charset) return n.sFontName;
  vx_string name = GetNativeFont(charset);
  // An empty result is not kept, so the search is made again at the next call.
  if (!name.IsEmpty()) {
    VXE_NativeFont n;
    n.nCharset = charset;
    n.sFontName = name;
    m_NativeFonts.push_back(n);
  }
  return name;
}

vx_string CVXE_FontMap::GetDefaultFontByCharset(int charset) {
  switch (charset) {
    case VXE_CHARSET_ANSI:
      return "Helvetica";
    case VXE_CHARSET_SHIFTJIS:
      return "MS Gothic";
    case VXE_CHARSET_HANGUL:
      return "Batang";
    case VXE_CHARSET_GB2312:
      return "SimSun";
    case VXE_CHARSET_BIG5:
      return "MingLiU";
    case VXE_CHARSET_ARABIC:
    case VXE_CHARSET_RUSSIAN:
      return "Arial";
    case VXE_CHARSET_EASTEUROPE:
      return "Tahoma";
    default:
      return vx_string();
  }
}

// The name is passed by reference because AddSystemFont fills it in when it is empty; GetFontIndex
// relies on that for the alias.
pdf_font* CVXE_FontMap::AddFontToDocument(pdf_document* doc, vx_string& name,
                                          unsigned char charset) {
  if (IsStandardFont(name)) return AddStandardFont(doc, name);
  return AddSystemFont(doc, name, charset);
}

pdf_font* CVXE_FontMap::AddStandardFont(pdf_document* doc, vx_string& name) {
  if (!doc) return nullptr;
  // ZapfDingbats keeps its built-in encoding: WinAnsi names Latin letters, which this font of
  // ornaments does not have.
  if (name == "ZapfDingbats") return doc->AddStandardFont(name.c_str(), nullptr);
  pdf_font_encoding winansi(PDFFONT_ENCODING_WINANSI);
  return doc->AddStandardFont(name.c_str(), &winansi);
}

pdf_font* CVXE_FontMap::AddSystemFont(pdf_document* doc, vx_string& name, unsigned char charset) {
  if (!doc) return nullptr;
  if (name.IsEmpty()) name = GetNativeFont(charset);
  int set = charset == VXE_CHARSET_DEFAULT ? GetNativeCharset() : charset;
  // The face is looked up by its installed stand-in, and the BaseFont
  // written is the face actually used, so other readers draw the same glyphs.
  vx_font face;
  face.LoadSubst(GetInstalledFace(name), 1, 0, 0, 0, CodePageOf(set), 0);
  // With no face loaded the result is null, and GetFontIndex goes on to FindFontSameCharset.
  if (!face.GetFace()) return nullptr;
  return doc->AddFont(&face, set, FALSE);
}

// ---------------------------------------------------------------------------

CRF_FontMap::CRF_FontMap(pdf_document* doc, pdf_interactive_form* form, pdf_dictionary* annot_dict)
    : m_pPDFDocument(doc), m_pPDFInterForm(form), m_pAnnotDict(annot_dict) {}

CRF_FontMap::~CRF_FontMap() {
  Empty();
  m_pDefaultFont = nullptr;
}

// The fonts waiting in m_Unlisted belong to the appearance type used so far and are dropped with
// the rest. The type itself stays.
void CRF_FontMap::Reset() {
  Empty();
  m_Unlisted.clear();
  m_pDefaultFont = nullptr;
  m_sDefaultFontName = vx_string();
}

// The order matters. Initial lists the default font in the appearance named by m_sAPType, so the
// type is set first, and it looks up the annotation's font only if Reset has cleared the old
// default.
void CRF_FontMap::SetAPType(const vx_string& type) {
  m_sAPType = type;
  Reset();
  Initial(nullptr);
}

// The first default stays until Reset; later calls are ignored. The font gets an entry here but is
// not listed in the annotation's appearance.
void CRF_FontMap::SetDefaultFont(pdf_font* font, const vx_string& alias) {
  assert(font != nullptr && "pFont != nullptr");
  if (m_pDefaultFont) return;
  m_pDefaultFont = font;
  m_sDefaultFontName = alias;
  int charset = SubstCharset(font);
  AddFontData(font, alias, charset < 0 ? VXE_CHARSET_DEFAULT : charset);
}

// A given name that differs from the DA's font name is added as a new font. A null name, or one
// equal to the DA's, uses the DA's own font: with Helv in the DA, "Helv" loads that resource while
// "Helvetica" adds a font. If the DA yields no font, the name given or Helvetica is added.
void CRF_FontMap::Initial(const char* font_name) {
  if (font_name) {
    vx_string alias;
    GetAnnotDefaultFont(alias);
    if (alias != font_name) {
      GetFontIndex(*font_name ? vx_string(font_name) : vx_string("Helvetica"), VXE_CHARSET_ANSI, 0);
      // The default is read back from entry 0, which is the font just requested if the map was
      // empty before the call.
      m_pDefaultFont = GetPDFFont(0);
      m_sDefaultFontName = GetPDFFontAlias(0);
      return;
    }
  }
  if (!m_pDefaultFont) {
    m_pDefaultFont = GetAnnotDefaultFont(m_sDefaultFontName);
    if (m_pDefaultFont) {
      int charset = SubstCharset(m_pDefaultFont);
      // A font without a substitute face reports no charset, so it is judged by its alias. Marking
      // the four symbol fonts lets GetWordFontIndex try them whatever charset is asked for.
      if (charset < 0) {
        const vx_string& a = m_sDefaultFontName;
        charset = (a == "Wingdings" || a == "Wingdings2" || a == "Wingdings3" || a == "Webdings")
                      ? VXE_CHARSET_SYMBOL
                      : VXE_CHARSET_ANSI;
      }
      AddFontData(m_pDefaultFont, m_sDefaultFontName, charset);
      AddFontToAnnotDict(m_pDefaultFont, m_sDefaultFontName);
      return;
    }
  }
  GetFontIndex(font_name && *font_name ? vx_string(font_name) : vx_string("Helvetica"),
               VXE_CHARSET_ANSI, 0);
}

// Looks up the font that the DA names and may change the document on the way, by giving a font its
// own object or by adding one. The alias is set as soon as a DA names a font, so it can be filled
// in even though the result is null.
pdf_font* CRF_FontMap::GetAnnotDefaultFont(vx_string& alias) {
  assert(m_pAnnotDict != nullptr && "m_pAnnotDict != nullptr");
  assert(m_pPDFDocument != nullptr && "m_pPDFDocument != nullptr");
  pdf_dictionary* root = m_pPDFDocument->GetRoot();
  pdf_dictionary* acro = root ? root->GetDict("AcroForm") : nullptr;
  if (!acro) return nullptr;
  vx_string da;
  if (pdf_object* obj = PDF_GetFieldAttr(m_pAnnotDict, "DA")) da = obj->GetString();
  float size = 0;
  // A DA such as "/Helv 12 Tf 0 g" gives the alias Helv; the size is read but not used.
  pdf_default_appearance(da).GetFont(alias, size);
  // A DA that names no usable font counts as none: the form's stands in.
  if (alias.IsEmpty()) pdf_default_appearance(acro->GetString("DA")).GetFont(alias, size);
  if (alias.IsEmpty()) return nullptr;

  pdf_dictionary* dr = m_pAnnotDict->GetDict("DR");
  bool own = dr != nullptr;
  if (!dr) dr = acro->GetDict("DR");
  if (!dr) return nullptr;
  pdf_dictionary* fonts = dr->GetDict("Font");
  if (!fonts) return nullptr;
  pdf_dictionary* font_dict = fonts->GetDict(alias);
  // When the annotation's own resources lack the font, fonts moves on to the form's list. The
  // steps below then number or create the font there, not in the annotation's list.
  if (!font_dict && own) {
    pdf_dictionary* acro_dr = acro->GetDict("DR");
    fonts = acro_dr ? acro_dr->GetDict("Font") : nullptr;
    if (!fonts) return nullptr;
    font_dict = fonts->GetDict(alias);
  }
  // The appearance refers to the font: one written directly into the list
  // becomes an object of its own first.
  if (font_dict && !font_dict->GetObjNum()) {
    if (pdf_dictionary* numbered = IndirectInterFormFont(fonts, m_pPDFDocument, alias))
      font_dict = numbered;
  }
  if (!font_dict) {
    // The DA names a font no resource lists: show it as Helvetica under the
    // DA's name, so the appearance and the DA agree.
    font_dict = new pdf_dictionary;
    font_dict->SetAtName("Type", "Font");
    font_dict->SetAtName("Subtype", "Type1");
    font_dict->SetAtName("BaseFont", "Helvetica");
    font_dict->SetAtName("Encoding", "WinAnsiEncoding");
    // The document takes over the new dictionary, and the font list gets a reference to it, so
    // later lookups of the same alias find this font.
    uint32_t objnum = m_pPDFDocument->AddIndirectObject(font_dict);
    fonts->SetAtReference(alias, m_pPDFDocument, objnum);
  }
  return m_pPDFDocument->LoadFont(font_dict);
}

namespace {

// A form XObject a reader can draw: a stream with a dictionary and a box.
bool IsWholeAppearance(pdf_stream* stream) {
  return stream && stream->GetDict() && stream->GetDict()->KeyExist("BBox");
}

// The stream must have a dictionary; both callers make sure with IsWholeAppearance. Missing levels
// are created on the way down, and an alias already listed is pointed at the new object.
void ListFont(pdf_document* doc, pdf_stream* stream, const vx_string& alias, uint32_t num) {
  pdf_dictionary* dict = stream->GetDict();
  pdf_dictionary* resources = dict->GetDict("Resources");
  if (!resources) {
    resources = new pdf_dictionary;
    dict->SetAt("Resources", resources);
  }
  pdf_dictionary* fonts = resources->GetDict("Font");
  if (!fonts) {
    fonts = new pdf_dictionary;
    uint32_t objnum = doc->AddIndirectObject(fonts);
    resources->SetAtReference("Font", doc, objnum);
  }
  fonts->SetAtReference(alias, doc, num);
}

}  // namespace

// Makes the alias usable in the appearance named by m_sAPType. Depending on what is there, the
// font goes into the existing stream, into a private copy of a shared one, or into m_Unlisted to
// wait.
void CRF_FontMap::AddFontToAnnotDict(pdf_font* font, const vx_string& alias) {
  if (!font) return;
  assert(m_pAnnotDict != nullptr && "m_pAnnotDict != nullptr");
  assert(m_pPDFDocument != nullptr && "m_pPDFDocument != nullptr");
  assert(m_pPDFInterForm != nullptr && "m_pPDFInterForm != nullptr");
  pdf_dictionary* ap = m_pAnnotDict->GetDict("AP");
  // Check boxes and radio buttons keep a dictionary of states here.
  pdf_object* entry = ap ? ap->GetElementValue(m_sAPType) : nullptr;
  if (entry && entry->GetType() == PDFOBJ_DICTIONARY) return;
  pdf_dictionary* root = m_pPDFDocument->GetRoot();
  // A font the form lists directly becomes an object of its own, so that
  // the appearance can refer to it.
  uint32_t num = NumberInterFormFont(m_pPDFDocument, root ? root->GetDict("AcroForm") : nullptr,
                                     m_pAnnotDict, font->GetFontDict(), alias);
  if (!num) return;
  pdf_stream* stream = ap ? ap->GetStream(m_sAPType) : nullptr;
  // Sharing is looked up by object number, so a stream without one is not tested.
  if (IsWholeAppearance(stream) && stream->GetObjNum() != 0 &&
      PDF_IsAppearanceShared(m_pPDFInterForm, stream->GetObjNum())) {
    // A shared appearance is never changed in place. The widget gets its
    // own whole copy, so it keeps showing what it showed until its
    // appearance is written again.
    pdf_object* copy = stream->Clone();
    pdf_stream* own =
        copy && copy->GetType() == PDFOBJ_STREAM ? static_cast<pdf_stream*>(copy) : nullptr;
    if (IsWholeAppearance(own)) {
      // The document takes over the copy here. A copy that is not a whole appearance is released
      // in the other branch instead, and the font then waits in m_Unlisted.
      ap->SetAtReference(m_sAPType, m_pPDFDocument, m_pPDFDocument->AddIndirectObject(own));
      stream = own;
    } else {
      if (copy) copy->Release();
      stream = nullptr;
    }
  }
  if (!IsWholeAppearance(stream)) {
    // No whole appearance to add to: the font is listed in the one written
    // next (ListFontsIn). A stream made here would stay a bare one, drawn
    // as nothing and refused by other readers, when no value is committed.
    for (auto& f : m_Unlisted) {
      // An alias waits once, with the latest object number, since ListFont would let the last one
      // win anyway.
      if (f.first == alias) {
        f.second = num;
        return;
      }
    }
    m_Unlisted.emplace_back(alias, num);
    return;
  }
  ListFont(m_pPDFDocument, stream, alias, num);
}

// To be called on the newly written appearance once it has its BBox; a stream without one is left
// alone. The waiting list is kept, so the next appearance written gets the same fonts.
void CRF_FontMap::ListFontsIn(pdf_stream* stream) const {
  if (!m_pPDFDocument || !IsWholeAppearance(stream)) return;
  for (const auto& f : m_Unlisted) ListFont(m_pPDFDocument, stream, f.first, f.second);
}

void CRF_FontMap::AddedFont(pdf_font* font, const vx_string& alias) {
  AddFontToAnnotDict(font, alias);
}

// Looks through the normal appearance, whatever m_sAPType says, and returns the first font with
// the same base name and charset. The alias becomes the font's existing resource name, so text can
// refer to it without a second listing. It is left untouched when nothing matches.
pdf_font* CRF_FontMap::FindSameFont(const vx_string& name, int charset, vx_string& alias) {
  assert(m_pAnnotDict != nullptr && "m_pAnnotDict != nullptr");
  assert(m_pPDFDocument != nullptr && "m_pPDFDocument != nullptr");
  pdf_dictionary* ap = m_pAnnotDict->GetDict("AP");
  pdf_stream* normal = ap ? ap->GetStream("N") : nullptr;
  pdf_dictionary* resources =
      normal && normal->GetDict() ? normal->GetDict()->GetDict("Resources") : nullptr;
  pdf_dictionary* fonts = resources ? resources->GetDict("Font") : nullptr;
  if (!fonts) return nullptr;
  VX_POSITION pos = fonts->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* obj = fonts->GetNextElement(pos, key);
    pdf_dictionary* dict = obj ? obj->GetDict() : nullptr;
    if (!dict) continue;
    pdf_font* font = m_pPDFDocument->LoadFont(dict);
    if (!font || font->GetBaseFont() != name) continue;
    if (SubstCharset(font) != charset) continue;
    alias = key;
    return font;
  }
  return nullptr;
}

// The last resort of GetFontIndex when no font could be added: any font of the right charset from
// the form's default resources, whatever its name.
pdf_font* CRF_FontMap::FindFontSameCharset(vx_string& alias, int charset) {
  assert(m_pAnnotDict != nullptr && "m_pAnnotDict != nullptr");
  assert(m_pPDFDocument != nullptr && "pDocument != nullptr");
  pdf_dictionary* root = m_pPDFDocument->GetRoot();
  pdf_dictionary* acro = root ? root->GetDict("AcroForm") : nullptr;
  pdf_dictionary* dr = acro ? acro->GetDict("DR") : nullptr;
  if (!dr) return nullptr;
  return FindResFontSameCharset(dr, alias, charset);
}

// Goes through the whole list, so the last match wins: if F1 and F2 both fit and F2 comes later,
// F2 is returned. The alias changes together with the result and keeps its old value when there is
// no match.
pdf_font* CRF_FontMap::FindResFontSameCharset(pdf_dictionary* resources, vx_string& alias,
                                              int charset) {
  assert(m_pPDFDocument != nullptr && "pDocument != nullptr");
  pdf_dictionary* fonts = resources ? resources->GetDict("Font") : nullptr;
  if (!fonts) return nullptr;
  pdf_font* result = nullptr;
  VX_POSITION pos = fonts->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* obj = fonts->GetNextElement(pos, key);
    pdf_dictionary* dict = obj ? obj->GetDict() : nullptr;
    if (!dict || dict->GetString("Type") != "Font") continue;
    pdf_font* font = m_pPDFDocument->LoadFont(dict);
    if (!font || SubstCharset(font) != charset) continue;
    result = font;
    alias = key;
  }
  return result;
}

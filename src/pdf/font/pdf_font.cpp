// The font base: creation by subtype, the font descriptor, Unicode in both
// directions and the one-byte defaults of the code operations.
#include "pdf/pdf_font.h"

#include <stdio.h>
#include <string.h>

#include "pdf/pdf_cidfont.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_simplefont.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_tounicode.h"
#include "pdf/pdf_type3font.h"
#include "pdf_font_internal.h"

#include FT_TRUETYPE_TABLES_H

// Builds a font object from its PDF dictionary and supplies what the kinds of font share.
// CreateFontF picks the class, stores document and dictionary, and calls Load, which leaves the
// rest to _Load. The free functions at the top work on FreeType faces: scaling to 1000 units per
// em, choosing charmaps and finding glyphs. Decoding goes through GetNextChar and
// UnicodeFromCharCode, encoding through CharCodeFromUnicode and AppendChar; the ToUnicode map
// behind both is loaded on first use and asked before the font's own encoding.
int PDF_TT2PDF(long value, FT_Face face) {
  int units = face ? face->units_per_EM : 0;
  if (units == 0) return (int16_t)value;
  // Rounded half away from zero: negative values (descents) round as
  // positive ones do.
  long scaled = value * 1000;
  // With 2048 units per em, -434 becomes -((434000 + 1024) / 2048) = -212. Adding the half to a
  // negative number directly would round it differently from 434.
  scaled = scaled >= 0 ? (scaled + units / 2) / units : -((-scaled + units / 2) / units);
  return (int16_t)scaled;
}

FT_CharMap PDF_FindCharmap(FT_Face face, int platform, int encoding) {
  if (!face) return nullptr;
  for (int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    // FreeType adds a Unicode charmap made from glyph names to fonts that
    // lack one; only the font's own subtables count.
    if (FT_Get_CMap_Format(map) < 0) continue;
    if (map->platform_id == platform && map->encoding_id == encoding) return map;
  }
  return nullptr;
}

int PDF_CountFontCharmaps(FT_Face face) {
  int count = 0;
  for (int i = 0; face && i < face->num_charmaps; ++i)
    count += FT_Get_CMap_Format(face->charmaps[i]) >= 0;
  return count;
}

// Takes only a charmap stored in the font, unlike PDF_GlyphFromUnicode, which also accepts the one
// FreeType makes from glyph names.
FT_CharMap PDF_FindUnicodeCharmap(FT_Face face) {
  for (int i = 0; face && i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    if (map->encoding == FT_ENCODING_UNICODE && FT_Get_CMap_Format(map) >= 0) return map;
  }
  return nullptr;
}

FT_UInt PDF_GlyphFromUnicode(FT_Face face, uint32_t unicode) {
  if (!face || !unicode) return 0;
  // Characters with two code points where fonts carry only one of them.
  static const uint32_t kTwins[][2] = {
      {0x03A9, 0x2126}, {0x0394, 0x2206}, {0x03BC, 0x00B5}, {0x00AF, 0x02C9}, {0x2215, 0x002F},
  };
  // The requested character is tried fully, by glyph name and then by charmap, before its twin.
  // For 0x03A9 that means uni03A9 first and 0x2126 only if no glyph was found; 0 in the second
  // slot means no twin.
  uint32_t tries[2] = {unicode, 0};
  for (const auto& twin : kTwins) {
    if (twin[0] == unicode) tries[1] = twin[1];
    if (twin[1] == unicode) tries[1] = twin[0];
  }
  FT_CharMap unicode_map = nullptr;
  for (int i = 0; i < face->num_charmaps && !unicode_map; ++i) {
    if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE) unicode_map = face->charmaps[i];
  }
  for (uint32_t u : tries) {
    if (!u) continue;
    char name[16];
    snprintf(name, sizeof(name), u > 0xFFFF ? "u%04X" : "uni%04X", (unsigned)u);
    FT_UInt glyph = FT_HAS_GLYPH_NAMES(face) ? FT_Get_Name_Index(face, name) : 0;
    if (!glyph && unicode_map) {
      // FreeType looks codes up in the selected charmap: select the
      // Unicode one for the look-up only.
      FT_CharMap previous = face->charmap;
      if (FT_Set_Charmap(face, unicode_map) == 0) {
        glyph = FT_Get_Char_Index(face, (FT_ULong)u);
        if (previous) FT_Set_Charmap(face, previous);
      }
    }
    if (glyph) return glyph;
  }
  return 0;
}

pdf_font::pdf_font(int type)
    : m_FontType(type),
      m_pDocument(nullptr),
      m_pFontDict(nullptr),
      m_FontDictObjNum(0),
      m_pFontFile(nullptr),
      m_bHasFontFile(FALSE),
      m_pToUnicodeMap(nullptr),
      m_bToUnicodeLoaded(FALSE),
      m_pFirstUnicodes(nullptr),
      m_Flags(0),
      m_FontBBox{0, 0, 0, 0},
      m_StemV(0),
      m_Ascent(0),
      m_Descent(0),
      m_ItalicAngle(0) {}

pdf_font::~pdf_font() {
  delete m_pToUnicodeMap;
  delete[] m_pFirstUnicodes;
}

// A missing or unrecognised Subtype is handled as Type 1. The three fields must be set before
// Load, which reads the dictionary and may need the document for the font file. Returns null when
// the dictionary is null or loading fails.
pdf_font* pdf_font::CreateFontF(pdf_document* doc, pdf_dictionary* dict) {
  if (!dict) return nullptr;
  vx_string subtype = dict->GetString("Subtype");
  pdf_font* font;
  if (subtype == "TrueType") {
    font = new pdf_truetype_font;
  } else if (subtype == "Type0") {
    font = new pdf_cid_font;
  } else if (subtype == "Type3") {
    font = new pdf_type3_font;
  } else {
    font = new pdf_type1_font;
  }
  font->m_pDocument = doc;
  font->m_pFontDict = dict;
  font->m_FontDictObjNum = dict->GetObjNum();
  if (!font->Load()) {
    delete font;
    return nullptr;
  }
  return font;
}

// The name is set before _Load runs, because LoadPDFEncoding compares it with Symbol. A BaseFont
// that is not a name object counts as empty.
int pdf_font::Load() {
  pdf_object* base = m_pFontDict ? m_pFontDict->GetElementValue("BaseFont") : nullptr;
  m_BaseFont = base && base->GetType() == PDFOBJ_NAME ? base->GetString() : vx_string();
  return _Load();
}

vx_string pdf_font::GetFontTypeName() const {
  switch (m_FontType) {
    case PDFFONT_TYPE1:
      return "Type1";
    case PDFFONT_TRUETYPE:
      return "TrueType";
    case PDFFONT_TYPE3:
      return "Type3";
    case PDFFONT_CIDFONT:
      return "Type0";
    default:
      return vx_string();
  }
}

void pdf_font::LoadFontDescriptor(pdf_dictionary* descriptor) {
  if (!descriptor) return;
  m_Flags = (uint32_t)descriptor->GetInteger("Flags", PDFFONT_NONSYMBOLIC);
  int italic = descriptor->GetInteger("ItalicAngle");
  // Only a negative angle marks the font as italic; for others m_ItalicAngle keeps its earlier
  // value.
  if (italic < 0) {
    m_Flags |= PDFFONT_ITALIC;
    m_ItalicAngle = italic;
  }
  m_StemV = descriptor->GetInteger("StemV");
  m_Ascent = descriptor->GetInteger("Ascent");
  m_Descent = descriptor->GetInteger("Descent");
  // Some producers write the descent as a positive distance.
  if (m_Descent > 10) m_Descent = -m_Descent;
  pdf_array* box = descriptor->GetArray("FontBBox");
  if (box && box->GetCount() == 4) {
    for (int i = 0; i < 4; ++i) m_FontBBox[i] = box->GetInteger(i);
  }
  pdf_stream* file = descriptor->GetStream("FontFile");
  if (!file) file = descriptor->GetStream("FontFile2");
  if (!file) file = descriptor->GetStream("FontFile3");
  if (!file) return;
  // Records that the descriptor names a font program and stays TRUE even if that program cannot be
  // opened. m_pFontFile is the field that tells whether it is in use.
  m_bHasFontFile = TRUE;
  if (m_pDocument) m_pFontFile = m_pDocument->LoadFontFile(file);
  // A program FreeType cannot open is treated as absent: the font gets a
  // substitute.
  if (m_pFontFile && !(m_pFontFile->GetData() &&
                       m_Font.LoadEmbedded(m_pFontFile->GetData(), m_pFontFile->GetSize())))
    m_pFontFile = nullptr;
}

// Fills in metrics the descriptor left at zero, so it belongs after LoadFontDescriptor. An
// all-zero box is taken from the face, along with ascent and descent, or else built as the union
// of the boxes of codes 0 to 255.
void pdf_font::CheckFontMetrics() {
  if (m_FontBBox[0] == 0 && m_FontBBox[1] == 0 && m_FontBBox[2] == 0 && m_FontBBox[3] == 0) {
    FT_Face face = m_Font.GetFace();
    if (face) {
      vx_lock_guard<vx_context> lock(vx_context::Get());
      m_FontBBox[0] = PDF_TT2PDF(face->bbox.xMin, face);
      m_FontBBox[1] = PDF_TT2PDF(face->bbox.yMin, face);
      m_FontBBox[2] = PDF_TT2PDF(face->bbox.xMax, face);
      m_FontBBox[3] = PDF_TT2PDF(face->bbox.yMax, face);
      m_Ascent = PDF_TT2PDF(face->ascender, face);
      m_Descent = PDF_TT2PDF(face->descender, face);
    } else {
      bool first = true;
      for (uint32_t code = 0; code < 256; ++code) {
        vx_rect box;
        GetCharBBox(code, box, 0);
        if (box.left == box.right) continue;
        // The first real box replaces the zeros instead of being merged with them. Otherwise
        // glyphs spanning 50 to 400 would give a left edge of 0.
        if (first) {
          m_FontBBox[0] = box.left;
          m_FontBBox[1] = box.bottom;
          m_FontBBox[2] = box.right;
          m_FontBBox[3] = box.top;
          first = false;
          continue;
        }
        if (box.left < m_FontBBox[0]) m_FontBBox[0] = box.left;
        if (box.bottom < m_FontBBox[1]) m_FontBBox[1] = box.bottom;
        if (box.right > m_FontBBox[2]) m_FontBBox[2] = box.right;
        if (box.top > m_FontBBox[3]) m_FontBBox[3] = box.top;
      }
    }
  }
  // With both values zero, the top of 'A' and the bottom of 'g' stand in for them. A glyph with an
  // empty box falls back to the font box.
  if (m_Ascent == 0 && m_Descent == 0) {
    vx_rect box;
    GetCharBBox('A', box, 0);
    m_Ascent = box.bottom == box.top ? m_FontBBox[3] : box.top;
    GetCharBBox('g', box, 0);
    m_Descent = box.bottom == box.top ? m_FontBBox[1] : box.bottom;
  }
}

int pdf_font::GetCharTypeWidth(uint32_t code) {
  if (!m_Font.GetFace()) return 0;
  int glyph = GlyphFromCharCode(code);
  return glyph < 0 ? 0 : m_Font.GetGlyphWidth((VX_DWORD)glyph);
}

vx_path* pdf_font::LoadGlyphPath(uint32_t code, int dest_width) {
  int glyph = GlyphFromCharCode(code);
  if (glyph < 0 || !m_Font.GetFace()) return nullptr;
  return m_Font.LoadGlyphPath((VX_DWORD)glyph, dest_width);
}

int pdf_font::IsCharEmbedded(uint32_t code) {
  // A substitute face does not count: m_pFontFile is null whenever the font's own program is
  // absent or could not be opened.
  if (m_FontType == PDFFONT_TYPE3 || !m_pFontFile || !m_Font.GetFace()) return 0;
  int glyph = GlyphFromCharCode(code);
  if (m_FontType != PDFFONT_CIDFONT) return glyph != -1;
  if (glyph < 0) return 0;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  return FT_Load_Glyph(m_Font.GetFace(), (FT_UInt)glyph, FT_LOAD_NO_SCALE) != 1;
}

void pdf_font::LoadUnicodeMap() const {
  // Set before the stream is looked for, so a font without ToUnicode is not searched again on
  // later calls.
  m_bToUnicodeLoaded = TRUE;
  pdf_stream* stream = m_pFontDict ? m_pFontDict->GetStream("ToUnicode") : nullptr;
  if (!stream) return;
  m_pToUnicodeMap = new pdf_tounicode_map;
  m_pToUnicodeMap->Load(stream);
}

// ToUnicode may give several characters for one code, while the fallback gives at most one. An
// empty string means that neither knows the code.
vx_wstring pdf_font::UnicodeFromCharCode(uint32_t code) const {
  if (!m_bToUnicodeLoaded) LoadUnicodeMap();
  if (m_pToUnicodeMap) {
    vx_wstring text = m_pToUnicodeMap->Lookup(code);
    if (!text.IsEmpty()) return text;
  }
  wchar_t u = _UnicodeFromCharCode(code);
  return u ? vx_wstring(u, 1) : vx_wstring();
}

// unicodes must hold 256 entries, as all of them are compared. The font's own table is built once,
// from the first character of each code's text, with 0 where there is none.
VX_BOOL pdf_font::SameFirstUnicodes(const wchar_t* unicodes) const {
  if (!unicodes) return FALSE;
  if (!m_pFirstUnicodes) {
    wchar_t* table = new wchar_t[256];
    for (uint32_t code = 0; code < 256; code++) {
      vx_wstring u = UnicodeFromCharCode(code);
      table[code] = u.IsEmpty() ? 0 : u[0];
    }
    m_pFirstUnicodes = table;
  }
  return memcmp(m_pFirstUnicodes, unicodes, 256 * sizeof(wchar_t)) == 0;
}

VX_BOOL pdf_font::HasMappedText(uint32_t code) const {
  if (!m_bToUnicodeLoaded) LoadUnicodeMap();
  return m_pToUnicodeMap && !m_pToUnicodeMap->Lookup(code).IsEmpty();
}

// A reverse look-up result of 0 means not found, so the font's own encoding is asked next.
uint32_t pdf_font::CharCodeFromUnicode(wchar_t u) const {
  if (!m_bToUnicodeLoaded) LoadUnicodeMap();
  if (m_pToUnicodeMap) {
    uint32_t code = m_pToUnicodeMap->ReverseLookup(u);
    if (code) return code;
  }
  return _CharCodeFromUnicode(u);
}

// Characters without a code are left out of the result and only counted, so a caller that must not
// lose text has to pass unencodable and check it. Four bytes are enough for the longest code
// pdf_cmap::AppendChar writes.
vx_string pdf_font::EncodeString(const vx_wstring& text, int* unencodable) const {
  vx_string bytes;
  int missing = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    uint32_t code = CharCodeFromUnicode(text[i]);
    if (code == PDFFONT_NO_CODE) {
      ++missing;
      continue;
    }
    char out[4];
    int size = AppendChar(out, code);
    if (size > 0) bytes += vx_stringc(out, size);
  }
  if (unencodable) *unencodable = missing;
  return bytes;
}

vx_wstring pdf_font::DecodeString(const vx_string& bytes) const {
  vx_wstring text;
  const char* data = bytes.c_str();
  int len = bytes.GetLength();
  int pos = 0;
  while (pos < len) {
    uint32_t code = GetNextChar(data, len, pos);
    vx_wstring s = UnicodeFromCharCode(code);
    // A code with no known text is kept as a character of the same value, so it does not vanish
    // from the result.
    if (s.IsEmpty()) {
      text += (wchar_t)code;
    } else {
      text += s;
    }
  }
  return text;
}

int pdf_font::GetStringWidth(const char* str, int len) {
  if (!str || len < 1) return 0;
  int width = 0, pos = 0;
  while (pos < len) width += (int)GetCharWidthF(GetNextChar(str, len, pos), 0);
  return width;
}

// base is both input and result. names is null unless there is a Differences array; otherwise it
// is a new array of 256 strings that the caller must free with delete[].
void pdf_font::LoadPDFEncoding(pdf_object* encoding, int& base, vx_string*& names, VX_BOOL embedded,
                               VX_BOOL truetype) const {
  names = nullptr;
  if (!encoding) {
    if (truetype && m_BaseFont == "Symbol") {
      base = PDFFONT_ENCODING_MS_SYMBOL;
      return;
    }
    if (!embedded && base == PDFFONT_ENCODING_BUILTIN) base = PDFFONT_ENCODING_STANDARD;
    return;
  }
  if (encoding->GetType() == PDFOBJ_NAME) {
    // The two symbol encodings are kept whatever name the file gives. An unknown name likewise
    // leaves base as it was.
    if (base == PDFFONT_ENCODING_ADOBE_SYMBOL || base == PDFFONT_ENCODING_ZAPFDINGBATS) return;
    if (truetype && (m_Flags & PDFFONT_SYMBOLIC) && m_BaseFont == "Symbol") return;
    int named = PDF_EncodingFromName(encoding->GetString());
    if (named >= 0) base = named;
    return;
  }
  pdf_dictionary* dict = encoding->GetType() == PDFOBJ_DICTIONARY ? encoding->GetDict() : nullptr;
  if (!dict) return;
  if (base != PDFFONT_ENCODING_ADOBE_SYMBOL && base != PDFFONT_ENCODING_ZAPFDINGBATS) {
    int named = PDF_EncodingFromName(dict->GetString("BaseEncoding"));
    if (named >= 0) base = named;
    // Differences only change single codes, so the remaining ones need a table. The built-in
    // encoding stays the base only for an embedded font that is not TrueType.
    if ((truetype || !embedded) && base == PDFFONT_ENCODING_BUILTIN)
      base = PDFFONT_ENCODING_STANDARD;
  }
  pdf_array* differences = dict->GetArray("Differences");
  if (!differences) return;
  names = new vx_string[256];
  // Wider than the int it is loaded from, so counting up past a huge start number cannot overflow.
  int64_t current = 0;
  bool started = false;  // names before the first number are ignored
  for (int i = 0; i < differences->GetCount(); ++i) {
    pdf_object* item = differences->GetElementValue(i);
    if (!item) continue;
    if (item->GetType() == PDFOBJ_NAME) {
      if (!started) continue;
      // A number sets the position and each name advances it: [65 /A /B] fills 65 and 66. Names
      // outside the table are dropped but still counted, so [-1 /A /B] puts B at 0.
      if (current >= 0 && current <= 255) names[current] = item->GetString();
      ++current;
    } else {
      started = true;
      current = item->GetInteger();
    }
  }
}

int pdf_font::CountChar(const char* str, int len) const {
  (void)str;
  return len > 0 ? len : 0;
}

// Invalid input moves offset to len, which ends the loops in DecodeString and GetStringWidth. The
// cast keeps bytes from 0x80 up positive: 0xE9 gives 233.
uint32_t pdf_font::GetNextChar(const char* str, int len, int& offset) const {
  if (!str || offset < 0 || offset >= len) {
    offset = len;
    return 0;
  }
  return (uint8_t)str[offset++];
}

int pdf_font::GetCharSize(uint32_t code) const {
  (void)code;
  return 1;
}

// Keeps the low eight bits only. It has to agree with GetNextChar and GetCharSize, or encoded
// strings would not read back as the same codes.
int pdf_font::AppendChar(char* out, uint32_t code) const {
  out[0] = (char)code;
  return 1;
}

// The same origin for every CID: half of a 1000-unit advance across and 880 up. With the -1000 of
// GetVertWidth, this matches the defaults of the PDF format for vertical writing.
void pdf_font::GetVertOrigin(uint16_t cid, short& vx, short& vy) const {
  (void)cid;
  vx = 500;
  vy = 880;
}

short pdf_font::GetVertWidth(uint16_t cid) const {
  (void)cid;
  return -1000;
}

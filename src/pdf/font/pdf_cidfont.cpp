// CID-keyed fonts: the CMap, the descendant's metrics, the face (embedded
// program or a substitute chosen by the collection), glyphs through
// CIDToGIDMap or Unicode, and Unicode through the CMap's coding and the
// collection's CID-to-Unicode table.
#include "pdf/pdf_cidfont.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "pdf/pdf_cmap.h"
#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_font_internal.h"
#include "vx/vx_fontmapper.h"

namespace {

// Code page handed to the substitution for a collection.
int CodePageOf(int charset) {
  // Indexed by charset number, so the order of the entries matters: charset 3, the Japanese
  // collection, gives 932. Charset 0 and any value outside 0 to 5 give 0, meaning no particular
  // code page.
  static const int kPages[] = {0, 936, 950, 932, 949, 1200};
  return charset >= 0 && charset <= 5 ? kPages[charset] : 0;
}

// Names the FreeType charmap that matches the CMap's coding, so _Load can try it first on a
// TrueType face. Codings outside the four legacy ones ask for the Unicode charmap.
FT_Encoding EncodingOfCoding(int coding) {
  switch (coding) {
    case PDF_CIDCODING_GB:
      return FT_ENCODING_PRC;
    case PDF_CIDCODING_BIG5:
      return FT_ENCODING_BIG5;
    case PDF_CIDCODING_JIS:
      return FT_ENCODING_SJIS;
    case PDF_CIDCODING_KOREA:
      return FT_ENCODING_JOHAB;
    default:
      return FT_ENCODING_UNICODE;
  }
}

// Transforms that turn horizontal Japanese glyphs of a substitute into
// their vertical forms: CIDs (ranges, sorted) and the six bytes a, b, c,
// d, e, f of the matrix, each byte read by CIDTransformToFloat.
struct vert_transform {
  // Both ends are inclusive; a single CID has first equal to last.
  uint16_t first;
  uint16_t last;
  uint8_t matrix[6];
};

// GetCIDTransform searches this by halving, so entries must stay sorted and must not overlap. The
// common matrix {0, 129, 127, 0, ...} decodes to a=0, b=-0.992, c=1, d=0, which is a quarter turn
// clockwise; the last two bytes then shift the turned glyph back into its cell.
const vert_transform kJapan1VertTransforms[] = {
    {97, 97, {129, 0, 0, 127, 55, 0}},       {7887, 7887, {127, 0, 0, 127, 76, 89}},
    {7888, 7888, {127, 0, 0, 127, 79, 94}},  {7889, 7898, {0, 129, 127, 0, 17, 127}},
    {7899, 7899, {0, 129, 127, 0, 17, 104}}, {7900, 7900, {0, 129, 127, 0, 17, 127}},
    {7901, 7901, {0, 129, 127, 0, 17, 104}}, {7902, 7904, {0, 129, 127, 0, 17, 127}},
    {7905, 7905, {0, 129, 127, 0, 17, 114}}, {7906, 7914, {0, 129, 127, 0, 17, 127}},
    {7915, 7915, {0, 129, 127, 0, 17, 114}}, {7916, 7917, {0, 129, 127, 0, 17, 127}},
    {7918, 7939, {127, 0, 0, 127, 18, 25}},  {8720, 8720, {0, 129, 127, 0, 19, 102}},
    {8721, 8721, {0, 129, 127, 0, 13, 127}}, {8722, 8722, {0, 129, 127, 0, 19, 108}},
    {8723, 8727, {0, 129, 127, 0, 19, 102}}, {8728, 8729, {0, 129, 127, 0, 19, 114}},
    {8730, 8730, {0, 129, 127, 0, 38, 108}}, {8731, 8731, {0, 129, 127, 0, 13, 108}},
    {8732, 8735, {0, 129, 127, 0, 19, 108}}, {8736, 8745, {0, 129, 127, 0, 19, 102}},
    {8746, 8747, {0, 129, 127, 0, 19, 114}}, {8748, 8778, {0, 129, 127, 0, 19, 102}},
    {8779, 8779, {0, 129, 127, 0, 19, 114}}, {8780, 8780, {0, 129, 127, 0, 19, 108}},
    {8781, 8781, {0, 129, 127, 0, 19, 114}}, {8782, 8782, {0, 129, 127, 0, 13, 114}},
    {8783, 8783, {0, 129, 127, 0, 19, 108}}, {8784, 8784, {0, 129, 127, 0, 13, 114}},
    {8785, 8810, {0, 129, 127, 0, 19, 108}}, {8811, 8811, {0, 129, 127, 0, 19, 114}},
    {8812, 8812, {0, 129, 127, 0, 19, 102}}, {8813, 8813, {0, 129, 127, 0, 19, 114}},
    {8814, 8814, {0, 129, 127, 0, 76, 102}}, {8815, 8815, {0, 129, 127, 0, 13, 121}},
    {8816, 8816, {0, 129, 127, 0, 19, 114}}, {8817, 8817, {0, 129, 127, 0, 19, 127}},
    {8818, 8818, {0, 129, 127, 0, 19, 114}}, {8819, 8819, {0, 129, 127, 0, 218, 108}},
};

}  // namespace

// Bytes 0 to 127 become 0 to 1 and bytes 128 to 255 become -1 to 0: 127 gives 1, 128 gives
// -127/127 = -1, 129 gives -126/127 = -0.992, and 255 gives 0.
float pdf_cid_font::CIDTransformToFloat(uint8_t v) {
  return (v >= 128 ? (int)v - 255 : (int)v) / 127.0f;
}

// Returns null when the glyph is to be drawn unchanged. Only non-embedded fonts of the Japanese
// collection qualify, since an embedded program brings its own glyph shapes. The result points
// into the static table, so callers must not free it.
const uint8_t* pdf_cid_font::GetCIDTransform(uint16_t cid) const {
  if (m_Charset != 3 || IsEmbedded()) return nullptr;
  size_t lo = 0, hi = sizeof(kJapan1VertTransforms) / sizeof(kJapan1VertTransforms[0]);
  // The candidates are the half-open range [lo, hi); it shrinks on each pass and is empty when no
  // entry covers the CID.
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    const vert_transform& t = kJapan1VertTransforms[mid];
    if (cid < t.first) {
      hi = mid;
    } else if (cid > t.last) {
      lo = mid + 1;
    } else {
      return t.matrix;
    }
  }
  return nullptr;
}

pdf_cid_font::pdf_cid_font()
    : pdf_font(PDFFONT_CIDFONT),
      m_pCMap(nullptr),
      m_bOwnCMap(FALSE),
      m_pCID2UnicodeMap(nullptr),
      m_bOwnCID2UnicodeMap(FALSE),
      m_pCIDToGIDMap(nullptr),
      m_bCIDIsGID(FALSE),
      m_Charset(0),
      m_bCFFBased(FALSE),
      m_DefaultWidth(1000),
      m_DefaultVY(880),
      m_DefaultW1(-1000) {
  // A right edge of -1 (index 2) marks a box that GetCharBBox has not computed yet.
  for (auto& box : m_CharBBox) {
    for (int& v : box) v = -1;
  }
}

// The CMap and the CID-to-Unicode table may belong to the shared manager, and then must outlive
// this font; the flags tell which ones were created here. The CIDToGIDMap data is always the
// font's own, or null.
pdf_cid_font::~pdf_cid_font() {
  if (m_bOwnCMap) delete m_pCMap;
  if (m_bOwnCID2UnicodeMap) delete m_pCID2UnicodeMap;
  delete m_pCIDToGIDMap;
}

// Returns 1 on success and 0 when a required entry is missing or has the wrong type. The order of
// steps matters: the charset comes from the CMap, the substitute needs both the charset and the
// writing direction, and the CIDToGIDMap decision needs to know which face was obtained.
int pdf_cid_font::_Load() {
  pdf_array* descendants = m_pFontDict->GetArray("DescendantFonts");
  if (!descendants || descendants->GetCount() != 1) return 0;
  pdf_dictionary* cid = descendants->GetDict(0);
  if (!cid) return 0;
  pdf_object* encoding = m_pFontDict->GetElementValue("Encoding");
  if (!encoding) return 0;
  if (encoding->GetType() != PDFOBJ_NAME && encoding->GetType() != PDFOBJ_STREAM) return 0;
  // Any other subtype, or none, is handled as TrueType from here on.
  m_bCFFBased = cid->GetString("Subtype") == "CIDFontType0";
  pdf_dictionary* descriptor = cid->GetDict("FontDescriptor");
  if (descriptor) LoadFontDescriptor(descriptor);
  if (encoding->GetType() == PDFOBJ_NAME) {
    pdf_cmap_manager* manager = pdf_cmap_manager::Get();
    // With a manager the CMap is shared and stays the manager's; without one a private copy is
    // loaded and the ownership flag makes the destructor delete it.
    if (manager) {
      m_pCMap = manager->GetPredefinedCMap(encoding->GetString());
    } else {
      m_pCMap = pdf_cmap_manager::LoadPredefinedCMap(encoding->GetString());
      m_bOwnCMap = TRUE;
    }
  } else {
    pdf_stream_acc acc;
    acc.LoadAllData((const pdf_stream*)encoding);
    m_pCMap = new pdf_cmap;
    m_bOwnCMap = TRUE;
    m_pCMap->LoadEmbedded(acc.GetData(), acc.GetSize());
  }
  m_Charset = m_pCMap->GetCharset();
  pdf_dictionary* info = cid->GetDict("CIDSystemInfo");
  // The collection named by the CMap wins; the descendant's Ordering is consulted only when the
  // CMap names none.
  if (m_Charset == 0 && info) m_Charset = PDF_CharsetFromOrdering(info->GetString("Ordering"));
  // If the charset is still 0 the table pointer stays null, and the Unicode lookups below that
  // depend on it find nothing.
  if (m_Charset != 0) {
    pdf_cmap_manager* manager = pdf_cmap_manager::Get();
    if (manager) {
      m_pCID2UnicodeMap = manager->GetCID2UnicodeMap(m_Charset);
    } else {
      m_pCID2UnicodeMap = new pdf_cid2unicode_map(m_Charset);
      m_bOwnCID2UnicodeMap = TRUE;
    }
  }
  // The substitute is not loaded yet, so this charmap choice does not cover it; GlyphFromCharCode
  // selects a charmap for it on each lookup.
  FT_Face face = m_Font.GetFace();
  if (face) {
    vx_lock_guard<vx_context> lock(vx_context::Get());
    if (m_bCFFBased) {
      // FT_Select_Charmap returns 0 on success. For TrueType the chain is the CMap's own coding,
      // then Unicode, then whatever charmap comes first, so that a face with any charmap has one
      // active.
      FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    } else if (FT_Select_Charmap(face, EncodingOfCoding(m_pCMap->GetCoding())) != 0 &&
               FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0) {
      FT_Set_Charmap(face, face->charmaps[0]);
    }
  }
  m_DefaultWidth = cid->GetInteger("DW", 1000);
  // Stored as triples of first CID, last CID and width.
  LoadMetricsArray(cid->GetArray("W"), m_WidthList, 1);
  if (!IsEmbedded()) LoadSubstFont();
  if (!m_bCFFBased) {
    vx_subst_font* subst = m_Font.GetSubstFont();
    // A CIDToGIDMap holds glyph numbers of one particular font program, so it is used only with
    // the embedded program or with a substitute flagged as exact. For other substitutes those
    // numbers would pick unrelated glyphs.
    bool exact = subst && (subst->m_SubstFlags & VX_SUBSTFLAG_EXACT);
    if (IsEmbedded() || exact) {
      pdf_object* map = cid->GetElementValue("CIDToGIDMap");
      if (map && map->GetType() == PDFOBJ_STREAM) {
        m_pCIDToGIDMap = new pdf_stream_acc;
        m_pCIDToGIDMap->LoadAllData((const pdf_stream*)map);
      } else if (map && map->GetType() == PDFOBJ_NAME && map->GetString() == "Identity") {
        // For an exact substitute this stays false and m_pCIDToGIDMap stays null, so its glyphs
        // are still found through Unicode.
        m_bCIDIsGID = IsEmbedded();
      }
    }
  }
  CheckFontMetrics();
  // Horizontal fonts skip this and keep the constructor's defaults of 880 and -1000.
  if (IsVertWriting()) {
    // Stored as records of five: first CID, last CID, vertical advance, origin x, origin y.
    LoadMetricsArray(cid->GetArray("W2"), m_VertMetrics, 3);
    pdf_array* dw2 = cid->GetArray("DW2");
    // DW2 lists the origin's y first and the advance second; a shorter array is ignored as a
    // whole.
    if (dw2 && dw2->GetCount() >= 2) {
      m_DefaultVY = (short)dw2->GetInteger(0);
      m_DefaultW1 = (short)dw2->GetInteger(1);
    }
  }
  return 1;
}

void pdf_cid_font::LoadSubstFont() {
  // Needs m_Charset and the CMap, so it must run after _Load has set both.
  m_Font.LoadSubst(m_BaseFont, !m_bCFFBased, m_Flags, m_StemV * 5, m_ItalicAngle,
                   CodePageOf(m_Charset), IsVertWriting());
}

// Flattens W or W2 into records of first, last and n values, accepting both forms: "first
// [values]" and "first last values". With n = 1, [1 [500 600] 10 20 700] becomes 1,1,500, 2,2,600,
// 10,20,700. State 0 expects a first CID, state 1 a group or a last CID, state 2 the n values of a
// range. A misplaced group ends the parse but keeps the records already read.
void pdf_cid_font::LoadMetricsArray(pdf_array* array, std::vector<int>& out, int n) {
  if (!array) return;
  int state = 0, first = 0, last = 0, values = 0;
  for (int i = 0; i < array->GetCount(); ++i) {
    pdf_object* item = array->GetElementValue(i);
    // Nulls are skipped without changing the state, so they do not shift the numbers after them.
    if (!item || item->GetType() == PDFOBJ_NULL) continue;
    // Hostile arrays may expand to huge tables; stop at the bound.
    if (out.size() >= PDF_CMAP_MAX_ENTRIES) return;
    pdf_array* group = item->GetType() == PDFOBJ_ARRAY ? item->GetArray() : nullptr;
    if (state == 0) {
      if (group) return;
      first = item->GetInteger();
      state = 1;
    } else if (state == 1) {
      if (group) {
        // Each n numbers describe one CID, counting up from first. An incomplete last set is
        // filled with zeros: with n = 3, a group of four numbers yields a second record whose last
        // two values are 0.
        for (int g = 0; g < group->GetCount() && out.size() < PDF_CMAP_MAX_ENTRIES; g += n) {
          out.push_back(first);
          out.push_back(first);
          for (int k = 0; k < n; ++k)
            out.push_back(g + k < group->GetCount() ? group->GetInteger(g + k) : 0);
          ++first;
        }
        state = 0;
      } else {
        last = item->GetInteger();
        state = 2;
        values = 0;
      }
    } else {
      if (group) return;
      // The range is written only once its first value arrives, so an array that ends right after
      // "first last" leaves no record behind.
      if (values == 0) {
        out.push_back(first);
        out.push_back(last);
      }
      out.push_back(item->GetInteger());
      if (++values == n) state = 0;
    }
  }
  // A record cut short by the end of the array is completed with zeros.
  if (state == 2 && values > 0) {
    for (; values < n; ++values) out.push_back(0);
  }
}

int pdf_cid_font::CountChar(const char* str, int len) const {
  // Until a CMap is set, the base class's reading of the string applies; the code-handling methods
  // below have a similar fallback.
  return m_pCMap ? m_pCMap->CountChar(str, len) : pdf_font::CountChar(str, len);
}

uint32_t pdf_cid_font::GetNextChar(const char* str, int len, int& offset) const {
  return m_pCMap ? m_pCMap->GetNextChar(str, len, offset) : pdf_font::GetNextChar(str, len, offset);
}

int pdf_cid_font::GetCharSize(uint32_t code) const {
  return m_pCMap ? m_pCMap->GetCharSize(code) : 1;
}

int pdf_cid_font::AppendChar(char* out, uint32_t code) const {
  return m_pCMap ? m_pCMap->AppendChar(out, code) : pdf_font::AppendChar(out, code);
}

VX_BOOL pdf_cid_font::IsVertWriting() const { return m_pCMap && m_pCMap->IsVertWriting(); }

uint16_t pdf_cid_font::CIDFromCharCode(uint32_t code) const {
  // Without a CMap the code itself is the CID, cut to its low 16 bits.
  return m_pCMap ? m_pCMap->CIDFromCharCode(code) : (uint16_t)code;
}

int pdf_cid_font::IsUnicodeCompatible() const {
  // True when codes can reach Unicode through both loaded tables; otherwise a known coding of the
  // CMap is enough.
  if (m_pCMap && m_pCMap->IsLoaded() && m_pCID2UnicodeMap && m_pCID2UnicodeMap->IsLoaded())
    return 1;
  return m_pCMap && m_pCMap->GetCoding() != PDF_CIDCODING_UNKNOWN;
}

// Returns a glyph index, or -1 when there is nothing to draw. An embedded program or a CIDToGIDMap
// is addressed by CID; other substitutes number their glyphs differently, so the code is turned
// into Unicode and looked up in the face's charmap.
int pdf_cid_font::GlyphFromCharCode(uint32_t code) {
  FT_Face face = m_Font.GetFace();
  if (IsEmbedded() || m_pCIDToGIDMap) {
    if (!face) return -1;
    uint16_t cid = CIDFromCharCode(code);
    if (m_bCFFBased) return cid;
    if (m_pCIDToGIDMap) {
      const uint8_t* data = m_pCIDToGIDMap->GetData();
      uint32_t size = m_pCIDToGIDMap->GetSize();
      // The map holds two bytes per CID, high byte first: CID 5 is read from bytes 10 and 11 and
      // needs a size of at least 12. A CID beyond the end has no glyph.
      if (!data || size < 2u * cid + 2u) return -1;
      return data[2 * cid] << 8 | data[2 * cid + 1];
    }
    return cid;
  }
  uint16_t cid = CIDFromCharCode(code);
  wchar_t u = 0;
  // CID 0 is the undefined glyph, so it is not looked up; _UnicodeFromCharCode then still covers
  // CMaps whose codes are Unicode themselves.
  if (cid && m_pCID2UnicodeMap && m_pCID2UnicodeMap->IsLoaded())
    u = m_pCID2UnicodeMap->UnicodeFromCID(cid);
  if (u == 0) u = _UnicodeFromCharCode(code);
  // With no Unicode known, the code is returned as the glyph number, except code 0, which draws
  // nothing.
  if (u == 0) return code == 0 ? -1 : (int)code;
  // A one-byte code of a Chinese CMap is the ASCII character, which the
  // collection lists under a full-width form (U+FF01 up, U+FFE3 for "~",
  // U+FFE5 for "$"); the substitute's full-width glyph sits centred in a
  // whole em while the widths (ours and other writers') are those of the
  // ASCII glyph, so the ASCII glyph is drawn, as other readers do.
  if (code >= 0x21 && code <= 0x7E && u >= 0xFF01 && u <= 0xFFEF) u = (wchar_t)code;
  // Japanese fonts show the backslash position as the yen sign.
  if (m_Charset == 3) {
    if (u == 0x5C) {
      u = 0x2F;
    } else if (u == 0xA5) {
      u = 0x5C;
    }
  }
  if (!face) return (int)u;
  // The selected charmap is state kept in the face, so selection and lookup must happen under one
  // lock.
  vx_lock_guard<vx_context> lock(vx_context::Get());
  // Without a Unicode charmap, the first charmap whose encoding gives a nonzero code is selected
  // and u becomes that code. If none does, the first charmap is used with u unchanged.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    int i = 0;
    for (; i < face->num_charmaps; ++i) {
      uint32_t c =
          FT_CharCodeFromUnicode((int)face->charmaps[i]->encoding, (wchar_t)(code & 0xFFFF));
      if (c) {
        FT_Set_Charmap(face, face->charmaps[i]);
        u = (wchar_t)c;
        break;
      }
    }
    if (i == face->num_charmaps && i > 0) FT_Set_Charmap(face, face->charmaps[0]);
  }
  if (!face->charmap) return (int)u;
  FT_UInt glyph = FT_Get_Char_Index(face, (FT_ULong)u);
  // FreeType reports a missing character as index 0, which becomes -1 here.
  return glyph ? (int)glyph : -1;
}

int pdf_cid_font::GetCIDWidth(uint16_t cid) const {
  // The first matching record wins where ranges overlap. The bound on i also skips an incomplete
  // record at the end of the list. With 10,20,700 stored, CID 15 gets 700 and CID 21 falls through
  // to the default.
  for (size_t i = 0; i + 2 < m_WidthList.size(); i += 3) {
    if (m_WidthList[i] <= cid && cid <= m_WidthList[i + 1]) return (uint16_t)m_WidthList[i + 2];
  }
  return (uint16_t)m_DefaultWidth;
}

float pdf_cid_font::GetCharWidthF(uint32_t code, int level) {
  (void)level;
  return (float)GetCIDWidth(CIDFromCharCode(code));
}

// Gives the box in thousandths of the em, after any vertical-form transform. Results for codes
// below 256 are cached, so the box must not depend on anything that changes after loading.
void pdf_cid_font::GetCharBBox(uint32_t code, vx_rect& rect, int level) {
  (void)level;
  if (code < 256 && m_CharBBox[code][2] != -1) {
    rect.left = m_CharBBox[code][0];
    rect.top = m_CharBBox[code][1];
    rect.right = m_CharBBox[code][2];
    rect.bottom = m_CharBBox[code][3];
    return;
  }
  rect = vx_rect();
  rect.left = rect.top = rect.right = rect.bottom = 0;
  int glyph = GlyphFromCharCode(code);
  FT_Face face = m_Font.GetFace();
  // Without a face or a glyph the box stays all zeros.
  if (face && glyph >= 0) {
    // Tricky fonts assemble their outlines with hinting instructions, so the unscaled, unhinted
    // load below would measure misplaced parts.
    if (FT_IS_TRICKY(face)) {
      vx_rect box;
      if (m_Font.GetGlyphBBox((VX_DWORD)glyph, box)) {
        // The face reports the lower edge in top.
        rect.left = box.left;
        rect.right = box.right;
        rect.top = box.bottom;
        rect.bottom = box.top;
      }
    } else {
      // Every load overwrites the face's single glyph slot, so the lock is held until the metrics
      // have been read.
      vx_lock_guard<vx_context> lock(vx_context::Get());
      if (FT_Load_Glyph(face, (FT_UInt)glyph, FT_LOAD_NO_SCALE) == 0) {
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        rect.left = PDF_TT2PDF(m.horiBearingX, face);
        rect.right = PDF_TT2PDF(m.horiBearingX + m.width, face);
        int top = PDF_TT2PDF(m.horiBearingY, face);
        // The top is raised by a 64th, in integer division: 880 becomes 880 + 13 = 893.
        rect.top = top + top / 64;
        rect.bottom = PDF_TT2PDF(m.horiBearingY - m.height, face);
      }
    }
  }
  const uint8_t* transform = GetCIDTransform(CIDFromCharCode(code));
  if (transform) {
    float m[6];
    // The first four numbers are plain factors; the last two are shifts in ems, scaled to the
    // box's units, so byte 17 becomes about 133.9.
    for (int i = 0; i < 6; ++i) m[i] = CIDTransformToFloat(transform[i]) * (i >= 4 ? 1000 : 1);
    float xs[4], ys[4];
    const int corners[4][2] = {{rect.left, rect.bottom},
                               {rect.left, rect.top},
                               {rect.right, rect.bottom},
                               {rect.right, rect.top}};
    // With {0, 129, 127, 0, 17, 127}, a box of left 100, right 900, bottom 0, top 800 maps to x
    // from 133.9 to 933.9 and y from 107.1 to 900.8, stored as 133, 934, 107 and 901.
    for (int i = 0; i < 4; ++i) {
      xs[i] = m[0] * corners[i][0] + m[2] * corners[i][1] + m[4];
      ys[i] = m[1] * corners[i][0] + m[3] * corners[i][1] + m[5];
    }
    // A quarter turn changes which corner is leftmost or lowest, so the extremes are taken over
    // all four.
    float x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (int i = 1; i < 4; ++i) {
      x0 = std::min(x0, xs[i]);
      x1 = std::max(x1, xs[i]);
      y0 = std::min(y0, ys[i]);
      y1 = std::max(y1, ys[i]);
    }
    // The outer integer box, top above bottom as for every other glyph.
    rect.left = (int)floorf(x0);
    rect.right = (int)ceilf(x1);
    rect.bottom = (int)floorf(y0);
    rect.top = (int)ceilf(y1);
  }
  if (code < 256) {
    m_CharBBox[code][0] = (int16_t)rect.left;
    m_CharBBox[code][1] = (int16_t)rect.top;
    m_CharBBox[code][2] = (int16_t)rect.right;
    m_CharBBox[code][3] = (int16_t)rect.bottom;
  }
}

// Uses the last two values of the first W2 record covering the CID. Otherwise x is half the
// horizontal width, so a glyph 600 wide gets 300, and y is the default.
void pdf_cid_font::GetVertOrigin(uint16_t cid, short& vx, short& vy) const {
  for (size_t i = 0; i + 4 < m_VertMetrics.size(); i += 5) {
    if (m_VertMetrics[i] <= cid && cid <= m_VertMetrics[i + 1]) {
      vx = (short)m_VertMetrics[i + 3];
      vy = (short)m_VertMetrics[i + 4];
      return;
    }
  }
  // The vertical origin sits above the middle of the glyph's own
  // horizontal advance, so proportional glyphs in vertical runs stay centred.
  vx = (short)(GetCIDWidth(cid) >> 1);
  vy = m_DefaultVY;
}

short pdf_cid_font::GetVertWidth(uint16_t cid) const {
  for (size_t i = 0; i + 4 < m_VertMetrics.size(); i += 5) {
    // Reads the third number of the same five-number records. A negative advance moves down the
    // page, as the default of -1000 does.
    if (m_VertMetrics[i] <= cid && cid <= m_VertMetrics[i + 1]) return (short)m_VertMetrics[i + 2];
  }
  return m_DefaultW1;
}

// Returns 0 when no Unicode value is known; callers treat that as "not found".
wchar_t pdf_cid_font::_UnicodeFromCharCode(uint32_t code) const {
  if (!m_pCMap) return 0;
  int coding = m_pCMap->GetCoding();
  if (coding == PDF_CIDCODING_UCS2 || coding == PDF_CIDCODING_UTF16) return (wchar_t)code;
  bool map = m_pCID2UnicodeMap && m_pCID2UnicodeMap->IsLoaded();
  // Here the code is already the CID. Codes above 0xFFFF are refused, because cutting them to 16
  // bits would name a different CID.
  if (coding == PDF_CIDCODING_CID)
    return map && code <= 0xFFFF ? m_pCID2UnicodeMap->UnicodeFromCID((uint16_t)code) : 0;
  // Predefined CMaps with their table, and CMap streams of a known
  // collection, reach Unicode through the CID.
  if (map && (m_pCMap->IsLoaded() || m_pCMap->IsEmbedded())) {
    uint16_t cid = CIDFromCharCode(code);
    return cid ? m_pCID2UnicodeMap->UnicodeFromCID(cid) : 0;
  }
  return 0;
}

// The reverse of _UnicodeFromCharCode; PDFFONT_NO_CODE means that the character cannot be written
// with this font's CMap.
uint32_t pdf_cid_font::_CharCodeFromUnicode(wchar_t u) const {
  if (!m_pCMap || u == 0) return PDFFONT_NO_CODE;
  int coding = m_pCMap->GetCoding();
  // Tested before the ASCII shortcut below, so with an unknown coding not even "A" gets a code.
  if (coding == PDF_CIDCODING_UNKNOWN) return PDFFONT_NO_CODE;
  if (coding == PDF_CIDCODING_UCS2 || coding == PDF_CIDCODING_UTF16)
    return (uint32_t)u <= 0xFFFF ? (uint32_t)u : PDFFONT_NO_CODE;
  bool map = m_pCID2UnicodeMap && m_pCID2UnicodeMap->IsLoaded();
  if (coding == PDF_CIDCODING_CID) {
    // Identity codes are CIDs: only the collection's table knows them.
    uint16_t cid = map ? m_pCID2UnicodeMap->CIDFromUnicode(u) : 0;
    return cid ? cid : PDFFONT_NO_CODE;
  }
  // ASCII stays itself in the legacy double-byte codings.
  if (u < 128) return (uint32_t)u;
  if (map && m_pCMap->IsLoaded() && m_Charset >= 1 && m_Charset <= 4) {
    // Every CID of the character, lowest first, until one has a code.
    const uint32_t* table = nullptr;
    uint32_t count = 0;
    // The table is indexed by CID, so finding a character means scanning it from the start; each
    // such call can cost up to count steps.
    PDF_LoadCID2UnicodeMap(m_Charset, table, count);
    for (uint32_t cid = 1; cid < count && cid <= 0xFFFF; ++cid) {
      if (table[cid] != (uint32_t)u) continue;
      // A collection may list one character under several CIDs, and the CMap may not reach all of
      // them. A result of 0 means no code for this CID, so the search goes on.
      uint32_t code = m_pCMap->CharCodeFromCID((uint16_t)cid);
      if (code) return code;
    }
  }
  return PDFFONT_NO_CODE;
}

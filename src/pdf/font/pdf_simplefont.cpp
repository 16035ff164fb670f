// Simple fonts: widths, the encoding, the face (embedded or substitute)
// and the glyph map that decides which glyph of the face a byte shows.
#include "pdf/pdf_simplefont.h"

#include <string.h>

#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_objects.h"
#include "pdf_font_internal.h"
#include "vx/vx_fontmapper.h"

namespace {

// The character of a glyph name: the Adobe list first, then the names of
// the base set itself (ZapfDingbats' "a1" to "a191" are in no list).
wchar_t UnicodeFromName(int base_encoding, const char* name) {
  wchar_t u = PDF_UnicodeFromAdobeName(name);
  // Only a name missing from the list reaches the slower scan of the base set. A null name stops
  // here, before strcmp would read it.
  if (u || !name) return u;
  const uint16_t* base = PDF_UnicodesForPredefinedCharSet(base_encoding);
  for (int code = 0; base && code < 256; ++code) {
    const char* own = PDF_CharNameFromPredefinedCharSet(base_encoding, (uint8_t)code);
    if (own && strcmp(own, name) == 0) return base[code];
  }
  return 0;
}

// The character of a code named `name` through the encoding; `differences`
// is the name Differences gave the code, if any. The built-in encodings of
// Symbol and ZapfDingbats give each of their codes its character, as the
// predefined encodings of the other standard fonts do: Symbol's "Omega" is
// the letter, not the unit the name list gives first.
wchar_t CodeUnicode(int base_encoding, const vx_string& differences, uint8_t code,
                    const char* name) {
  // A name from Differences overrides the built-in table, so the shortcut holds only for codes
  // that have none.
  if (differences.IsEmpty() && (base_encoding == PDFFONT_ENCODING_ADOBE_SYMBOL ||
                                base_encoding == PDFFONT_ENCODING_ZAPFDINGBATS))
    return PDF_UnicodesForPredefinedCharSet(base_encoding)[code];
  return UnicodeFromName(base_encoding, name);
}

}  // namespace

// Fills the tables with "not known yet" marks that later code tests for: 0xFFFF for a width not
// measured and for a code without a glyph, -1 for a box not loaded, 0 for no character. Widths
// count as the face's until a Widths array is found.
pdf_simple_font::pdf_simple_font(int type)
    : pdf_font(type), m_BaseEncoding(PDFFONT_ENCODING_BUILTIN), m_bWidthsFromFace(TRUE) {
  for (int i = 0; i < 256; ++i) {
    m_CharWidth[i] = 0xFFFF;
    m_GlyphIndex[i] = 0xFFFF;
    m_Unicodes[i] = 0;
    for (int k = 0; k < 4; ++k) m_CharBBox[i][k] = -1;
  }
}

int pdf_simple_font::IsUnicodeCompatible() const {
  return m_BaseEncoding != PDFFONT_ENCODING_BUILTIN &&
         m_BaseEncoding != PDFFONT_ENCODING_ADOBE_SYMBOL &&
         m_BaseEncoding != PDFFONT_ENCODING_ZAPFDINGBATS;
}

int pdf_simple_font::LoadSubstFont() {
  // Only the descriptor's fixed-pitch flag asks for a monospaced face:
  // equal widths alone are common in proportional fonts given few codes.
  int weight = m_StemV < 140 ? m_StemV * 5 : m_StemV * 4 + 140;
  return m_Font.LoadSubst(m_BaseFont, m_FontType == PDFFONT_TRUETYPE, m_Flags, weight,
                          m_ItalicAngle, 0, 0);
}

// Runs in a fixed order: descriptor, widths, encoding, face, glyph map, then capitals. The
// descriptor supplies the flags and any embedded program that the later steps ask about, and
// LoadGlyphMap needs both the encoding and the face. It returns 1 even without a face, since
// widths and characters are usable by then.
int pdf_simple_font::LoadCommon() {
  pdf_dictionary* descriptor = m_pFontDict->GetDict("FontDescriptor");
  if (descriptor) LoadFontDescriptor(descriptor);
  pdf_array* widths = m_pFontDict->GetArray("Widths");
  if (widths) {
    m_bWidthsFromFace = FALSE;
    // Fills every code first so that the Widths entries can overwrite their range. Without
    // MissingWidth, the codes outside the range keep what they had, and those still at 0xFFFF
    // measure as 0.
    if (descriptor && descriptor->KeyExist("MissingWidth")) {
      float missing = descriptor->GetNumber("MissingWidth");
      for (int i = 0; i < 256; ++i) m_CharWidth[i] = missing;
    }
    int first = m_pFontDict->GetInteger("FirstChar", 0);
    int last = m_pFontDict->GetInteger("LastChar", 0);
    int count = widths->GetCount();
    // Codes are bytes: a first code outside 0 to 255 places no width.
    if (first >= 0 && first <= 255 && count > 0) {
      // A LastChar that is missing, before FirstChar or past the end of the array is replaced by
      // what the array covers: FirstChar 32 with 95 widths gives 126. This keeps code - first
      // inside the array, and the next line keeps the code inside the tables.
      if (!(last > 0 && last >= first && last < first + count)) last = first + count - 1;
      if (last > 255) last = 255;
      for (int code = first; code <= last; ++code)
        m_CharWidth[code] = widths->GetNumber(code - first);
    }
  }
  if (!(m_Flags & PDFFONT_SYMBOLIC)) m_BaseEncoding = PDFFONT_ENCODING_STANDARD;
  vx_string* names = nullptr;
  // May change m_BaseEncoding and may set `names` to an array with an entry for each of the 256
  // codes; it is copied below and freed here. The base table is therefore looked up only after
  // this call.
  LoadPDFEncoding(m_pFontDict->GetElementValue("Encoding"), m_BaseEncoding, names, IsEmbedded(),
                  m_FontType == PDFFONT_TRUETYPE);
  const uint16_t* base = PDF_UnicodesForPredefinedCharSet(m_BaseEncoding);
  for (int code = 0; code < 256; ++code) {
    if (names) m_CharNames[code] = names[code];
    const char* name = GetCharName((uint8_t)code);
    // The encoding's values serve until the face's glyph map refines them,
    // so a font without a face still decodes.
    if (names && !names[code].IsEmpty()) {
      m_Unicodes[code] = UnicodeFromName(m_BaseEncoding, name);
    } else if (base) {
      m_Unicodes[code] = base[code];
    }
  }
  delete[] names;
  if (IsEmbedded()) {
    if (m_BaseFont.GetLength() > 8 && m_BaseFont[7] == '+')
      m_BaseFont = vx_string(m_BaseFont.Mid(8, m_BaseFont.GetLength() - 8));
  } else {
    LoadSubstFont();
  }
  LoadGlyphMap();
  // Everything below copies or measures glyphs and needs a face.
  if (!m_Font.GetFace()) return 1;
  if (m_Flags & PDFFONT_ALLCAP) {
    // Each range lies 32 above its capitals: 'a' (97) takes from 'A' (65), 0xE0 from 0xC0. 0xF7 is
    // left out because it is the division sign, not a letter.
    static const uint8_t kRanges[][2] = {{'a', 'z'}, {0xE0, 0xF6}, {0xF8, 0xFD}};
    for (const auto& range : kRanges) {
      for (int lower = range[0]; lower <= range[1]; ++lower) {
        int upper = lower - 32;
        // An embedded font keeps a small-letter glyph of its own; a substitute always shows the
        // capital.
        if (!IsEmbedded() || m_GlyphIndex[lower] == 0xFFFF)
          m_GlyphIndex[lower] = m_GlyphIndex[upper];
        // The capital has to be measured before its width and box are copied, or the "not known
        // yet" marks would be copied instead.
        if (m_CharWidth[upper] == 0xFFFF) LoadCharMetrics(upper);
        if (m_CharWidth[upper] != 0 && m_CharWidth[upper] != 0xFFFF) {
          m_CharWidth[lower] = m_CharWidth[upper];
          memcpy(m_CharBBox[lower], m_CharBBox[upper], sizeof(m_CharBBox[lower]));
        }
      }
    }
  }
  CheckFontMetrics();
  return 1;
}

// A name from Differences comes before the one of the base encoding. The result can be null when
// neither names the code, and it points into this font's tables, so it must not be freed.
const char* pdf_simple_font::GetCharName(uint8_t code) const {
  if (!m_CharNames[code].IsEmpty()) return m_CharNames[code].c_str();
  return PDF_CharNameFromPredefinedCharSet(m_BaseEncoding, code);
}

// Turns the 0xFFFF mark into -1. Glyph 0 is passed on as a real glyph, the one the face shows for
// missing characters.
int pdf_simple_font::GlyphFromCharCode(uint32_t code) {
  uint16_t glyph = m_GlyphIndex[code & 0xFF];
  return glyph == 0xFFFF ? -1 : glyph;
}

// Fills in the box of one code and, when no Widths array was given, its width. If there is no face
// or the glyph does not load, the marks stay and the getters deal with them.
void pdf_simple_font::LoadCharMetrics(int code) {
  FT_Face face = m_Font.GetFace();
  if (!face || code < 0 || code > 255) return;
  int glyph = m_GlyphIndex[code];
  if (glyph == 0xFFFF) {
    // A code without a glyph of a substitute shows like a space.
    if (code != 32 && !IsEmbedded()) {
      // The recursion goes one level deep, because code 32 is excluded above. It runs before the
      // lock is taken below.
      LoadCharMetrics(32);
      memcpy(m_CharBBox[code], m_CharBBox[32], sizeof(m_CharBBox[code]));
      if (m_bWidthsFromFace) m_CharWidth[code] = m_CharWidth[32];
    }
    return;
  }
  // The face has a single glyph slot that each load overwrites, so the lock is held until the
  // metrics have been read.
  vx_lock_guard<vx_context> lock(vx_context::Get());
  if (FT_Load_Glyph(face, (FT_UInt)glyph, FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH))
    return;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  int* box = m_CharBBox[code];
  // The box is kept as left, top, right, bottom. FT_LOAD_NO_SCALE gives font units, which are
  // converted to thousandths: 1024 in a face of 2048 units per em becomes 500.
  box[0] = PDF_TT2PDF(m.horiBearingX, face);
  box[2] = PDF_TT2PDF(m.horiBearingX + m.width, face);
  box[1] = PDF_TT2PDF(m.horiBearingY, face);
  box[3] = PDF_TT2PDF(m.horiBearingY - m.height, face);
  if (m_bWidthsFromFace) {
    int advance = PDF_TT2PDF(m.horiAdvance, face);
    if (m_CharWidth[code] == 0xFFFF) {
      // The width is already known from elsewhere, such as the standard metrics, so the
      // substitute's box is stretched sideways to match. With width 600 and advance 500, edges at
      // 50 and 450 move to 60 and 540.
      m_CharWidth[code] = (uint16_t)advance;
    } else if (advance != 0 && m_FontType != PDFFONT_TYPE3 && !IsEmbedded()) {
      box[0] = box[0] * m_CharWidth[code] / advance;
      box[2] = box[2] * m_CharWidth[code] / advance;
    }
  }
}

float pdf_simple_font::GetCharWidthF(uint32_t code, int level) {
  (void)level;
  code &= 0xFF;
  if (m_CharWidth[code] == 0xFFFF) LoadCharMetrics((int)code);
  // Measuring can leave the mark in place, for example when there is no face or a Widths array did
  // not cover the code; that reads as 0.
  float width = m_CharWidth[code];
  return width == 0xFFFF ? 0.0f : width;
}

void pdf_simple_font::GetCharBBox(uint32_t code, vx_rect& rect, int level) {
  (void)level;
  code &= 0xFF;
  // The left edge doubles as the "not loaded" mark, so a glyph whose left edge really is -1 is
  // measured again on each call.
  if (m_CharBBox[code][0] == -1) LoadCharMetrics((int)code);
  rect.left = m_CharBBox[code][0];
  rect.top = m_CharBBox[code][1];
  rect.right = m_CharBBox[code][2];
  rect.bottom = m_CharBBox[code][3];
}

// Codes above 255 give 0 here, while the width, box and glyph lookups wrap them to their low byte.
wchar_t pdf_simple_font::_UnicodeFromCharCode(uint32_t code) const {
  return code < 256 ? m_Unicodes[code] : 0;
}

uint32_t pdf_simple_font::_CharCodeFromUnicode(wchar_t u) const {
  // 0 marks codes without a character; searching for it would return the first of those as if it
  // were a match.
  if (u == 0) return PDFFONT_NO_CODE;
  for (uint32_t code = 0; code < 256; ++code) {
    if (m_Unicodes[code] == u) return code;
  }
  return PDFFONT_NO_CODE;
}

// Prepares what a standard font's dictionary may leave out, then lets LoadCommon read the rest.
// Indexes 0 to 3 are the fixed-pitch fonts, 12 is Symbol and 13 ZapfDingbats; a negative index
// means the font is not a standard one.
int pdf_type1_font::_Load() {
  m_StandardIndex = VX_GetStandardFontName(m_BaseFont);
  if (m_StandardIndex >= 0) {
    pdf_dictionary* descriptor = m_pFontDict->GetDict("FontDescriptor");
    if (descriptor && descriptor->KeyExist("Flags")) {
      m_Flags = (uint32_t)descriptor->GetInteger("Flags");
    } else {
      m_Flags = m_StandardIndex < 12 ? PDFFONT_NONSYMBOLIC : PDFFONT_SYMBOLIC;
    }
    if (m_StandardIndex < 4) {
      // Set before LoadCommon so that a Widths array in the dictionary can still replace them.
      for (int i = 0; i < 256; ++i) m_CharWidth[i] = 600;
    }
    if (m_StandardIndex == 13) {
      m_BaseEncoding = PDFFONT_ENCODING_ZAPFDINGBATS;
    } else if (m_StandardIndex == 12) {
      m_BaseEncoding = PDFFONT_ENCODING_ADOBE_SYMBOL;
    } else if (m_Flags & PDFFONT_NONSYMBOLIC) {
      m_BaseEncoding = PDFFONT_ENCODING_STANDARD;
    }
  }
  // Remembered because LoadCommon may replace the base encoding, either from the flags or from the
  // Encoding entry.
  int keep = m_BaseEncoding;
  LoadCommon();
  // The built-in encodings of Symbol and ZapfDingbats stay.
  if (keep == PDFFONT_ENCODING_ADOBE_SYMBOL || keep == PDFFONT_ENCODING_ZAPFDINGBATS)
    m_BaseEncoding = keep;
  return 1;
}

float pdf_type1_font::GetCharWidthF(uint32_t code, int level) {
  code &= 0xFF;
  // A standard font that gives no widths measures with the standard
  // metrics, whatever face the system substitutes.
  if (m_CharWidth[code] == 0xFFFF && m_bWidthsFromFace && m_StandardIndex >= 0 && !IsEmbedded()) {
    int width = PDF_GetStandardCharWidth(m_StandardIndex, GetCharName((uint8_t)code));
    // Stored, so the next call skips the lookup. A glyph the metrics lack gives -1, and the base
    // class then measures the face.
    if (width >= 0) m_CharWidth[code] = (uint16_t)width;
  }
  return pdf_simple_font::GetCharWidthF(code, level);
}

namespace {

// The character of a glyph by its name in the program; 0 when the program
// has no names or the name says nothing.
wchar_t BuiltInUnicode(FT_Face face, FT_UInt glyph) {
  if (!FT_HAS_GLYPH_NAMES(face)) return 0;
  char name[64] = {0};
  if (FT_Get_Glyph_Name(face, glyph, name, sizeof(name)) != 0) return 0;
  if (strcmp(name, ".notdef") == 0) return 0;
  return PDF_UnicodeFromGlyphName(name);
}

}  // namespace

// Looks glyphs up by name first, since Type 1 programs identify them that way, and uses the
// charmap only as a fallback. Without a face the characters set in LoadCommon stay as they are.
void pdf_type1_font::LoadGlyphMap() {
  FT_Face face = m_Font.GetFace();
  if (!face) return;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  if (face->num_charmaps == 1) {
    // Character lookups below pass raw codes, so a charmap with the program's own encoding is
    // preferred to a Unicode one. With several charmaps the first is taken, or the second if the
    // first is Unicode.
    if (face->charmaps[0]->encoding != FT_ENCODING_UNICODE) FT_Set_Charmap(face, face->charmaps[0]);
  } else if (face->num_charmaps > 1) {
    FT_Set_Charmap(face,
                   face->charmaps[face->charmaps[0]->encoding == FT_ENCODING_UNICODE ? 1 : 0]);
  }
  bool symbolic = (m_Flags & PDFFONT_SYMBOLIC) != 0;
  for (int code = 0; code < 256; ++code) {
    const char* name = GetCharName((uint8_t)code);
    if (!symbolic) {
      // A code without a name keeps the 0xFFFF mark and draws nothing.
      if (!name) continue;
      m_Unicodes[code] = CodeUnicode(m_BaseEncoding, m_CharNames[code], (uint8_t)code, name);
      FT_UInt glyph = FT_Get_Name_Index(face, name);
      if (glyph == 0) {
        // A missing space needs no glyph: the code still decodes to a space, and in a substitute
        // LoadCharMetrics gives it the metrics of code 32.
        if (strcmp(name, ".notdef") == 0 || strcmp(name, "space") == 0) {
          m_Unicodes[code] = 0x20;
          m_GlyphIndex[code] = 0xFFFF;
          continue;
        }
        // A substitute may name the glyph otherwise ("uni03A9" for
        // "Omega"): its character before the code's standard glyph.
        if (!IsEmbedded()) glyph = PDF_GlyphFromUnicode(face, m_Unicodes[code]);
        if (glyph == 0) glyph = FT_Get_Char_Index(face, (FT_ULong)code);
      }
      m_GlyphIndex[code] = (uint16_t)glyph;
    } else if (name) {
      m_Unicodes[code] = CodeUnicode(m_BaseEncoding, m_CharNames[code], (uint8_t)code, name);
      FT_UInt glyph = FT_Get_Name_Index(face, name);
      // A symbolic font has no fallback to the raw code here, so a name that cannot be found ends
      // as glyph 0.
      if (glyph == 0 && !IsEmbedded()) glyph = PDF_GlyphFromUnicode(face, m_Unicodes[code]);
      m_GlyphIndex[code] = (uint16_t)glyph;
    } else {
      FT_UInt glyph = FT_Get_Char_Index(face, (FT_ULong)code);
      m_GlyphIndex[code] = (uint16_t)glyph;
      // The program's own encoding names the glyph (TeX's math and older
      // text fonts): its name gives the character, as Differences would.
      if (glyph) m_Unicodes[code] = IsEmbedded() ? BuiltInUnicode(face, glyph) : 0;
    }
  }
}

int pdf_truetype_font::_Load() { return LoadCommon(); }

namespace {

// The first glyph of a code in a symbol charmap, which may place it at
// 0xF000, 0xF100 or 0xF200 above the code.
FT_UInt SymbolGlyph(FT_Face face, int code) {
  // Works on the selected charmap, so the caller must select the symbol one first. Code 0x41 is
  // tried as 0x41, 0xF041, 0xF141 and 0xF241.
  static const FT_ULong kBases[] = {0, 0xF000, 0xF100, 0xF200};
  for (FT_ULong base : kBases) {
    FT_UInt glyph = FT_Get_Char_Index(face, base + (FT_ULong)code);
    if (glyph) return glyph;
  }
  return 0;
}

}  // namespace

// Takes one of two routes. Fonts with a usable encoding go from code to name to character to
// glyph; the rest try the face's symbol, Mac and Unicode charmaps in turn until one yields glyphs.
void pdf_truetype_font::LoadGlyphMap() {
  FT_Face face = m_Font.GetFace();
  if (!face) return;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  bool has_differences = false;
  for (int code = 0; code < 256 && !has_differences; ++code)
    has_differences = !m_CharNames[code].IsEmpty();
  // The pairs are platform and encoding ids: 3,1 is Windows Unicode, 3,0 Windows Symbol and 1,0
  // Mac Roman.
  FT_CharMap ms_unicode = PDF_FindCharmap(face, 3, 1);
  FT_CharMap ms_symbol = PDF_FindCharmap(face, 3, 0);
  FT_CharMap mac_roman = PDF_FindCharmap(face, 1, 0);

  if (((m_BaseEncoding == PDFFONT_ENCODING_WINANSI ||
        m_BaseEncoding == PDFFONT_ENCODING_MACROMAN) &&
       !has_differences) ||
      (m_Flags & PDFFONT_NONSYMBOLIC)) {
    enum { kNone, kUnicode, kMac, kSymbol } mode = kNone;
    bool nonsymbolic = (m_Flags & PDFFONT_NONSYMBOLIC) != 0;
    // The mode and the selected charmap must agree, because FT_Get_Char_Index reads whichever
    // charmap is selected. Unicode comes first; after it a nonsymbolic font prefers Mac to Symbol,
    // and other fonts the reverse.
    if (ms_unicode) {
      mode = kUnicode;
      FT_Set_Charmap(face, ms_unicode);
    } else if (nonsymbolic ? mac_roman != nullptr : ms_symbol != nullptr) {
      mode = nonsymbolic ? kMac : kSymbol;
      FT_Set_Charmap(face, nonsymbolic ? mac_roman : ms_symbol);
    } else if (nonsymbolic ? ms_symbol != nullptr : mac_roman != nullptr) {
      mode = nonsymbolic ? kSymbol : kMac;
      FT_Set_Charmap(face, nonsymbolic ? ms_symbol : mac_roman);
    }
    for (int code = 0; code < 256; ++code) {
      const char* name = GetCharName((uint8_t)code);
      if (!name) {
        // An embedded font shows its own missing-glyph shape, while a substitute draws nothing.
        m_GlyphIndex[code] = IsEmbedded() ? 0 : 0xFFFF;
        continue;
      }
      m_Unicodes[code] = PDF_UnicodeFromAdobeName(name);
      uint32_t glyph = m_GlyphIndex[code];
      if (mode == kSymbol) {
        glyph = SymbolGlyph(face, code);
      } else if (m_Unicodes[code]) {
        if (mode == kUnicode) {
          glyph = FT_Get_Char_Index(face, (FT_ULong)m_Unicodes[code]);
        } else if (mode == kMac) {
          // The Mac charmap takes Mac codes, so the character is converted first. 0 means Mac
          // Roman does not have it, and the glyph's name is tried instead.
          uint32_t mac = FT_CharCodeFromUnicode(FT_ENCODING_APPLE_ROMAN, m_Unicodes[code]);
          glyph = mac ? FT_Get_Char_Index(face, mac) : FT_Get_Name_Index(face, name);
        }
      }
      // Last resorts in order: the glyph's name, for a substitute the character, then the raw
      // code. ".notdef" shows the space glyph instead. If all of them fail, glyph 0 is stored.
      if (glyph == 0 || glyph == 0xFFFF) {
        if (strcmp(name, ".notdef") == 0) {
          glyph = FT_Get_Char_Index(face, 0x20);
        } else {
          glyph = FT_Get_Name_Index(face, name);
          if (glyph == 0 && !IsEmbedded()) glyph = PDF_GlyphFromUnicode(face, m_Unicodes[code]);
          if (glyph == 0) glyph = FT_Get_Char_Index(face, (FT_ULong)code);
        }
      }
      m_GlyphIndex[code] = (uint16_t)glyph;
    }
    return;
  }

  if (PDF_CountFontCharmaps(face) > 0) {
    if (ms_symbol) {
      FT_Set_Charmap(face, ms_symbol);
      bool found = false;
      for (int code = 0; code < 256; ++code) {
        m_GlyphIndex[code] = (uint16_t)SymbolGlyph(face, code);
        if (m_GlyphIndex[code]) found = true;
      }
      // A symbol charmap that matches no code is ignored, and the attempts below overwrite the
      // zeros it left.
      if (found) {
        // The glyphs are settled; only the characters remain. They come from the encoding's names
        // if there is one, else from Mac Roman when the face has that charmap, else they stay as
        // LoadCommon set them.
        if (m_BaseEncoding != PDFFONT_ENCODING_BUILTIN) {
          for (int code = 0; code < 256; ++code) {
            const char* name = GetCharName((uint8_t)code);
            if (name) m_Unicodes[code] = PDF_UnicodeFromAdobeName(name);
          }
        } else if (mac_roman) {
          FT_Set_Charmap(face, mac_roman);
          for (int code = 0; code < 256; ++code)
            m_Unicodes[code] = FT_UnicodeFromCharCode(FT_ENCODING_APPLE_ROMAN, (uint32_t)code);
        }
        return;
      }
    }
    if (mac_roman) {
      FT_Set_Charmap(face, mac_roman);
      bool found = false;
      for (int code = 0; code < 256; ++code) {
        m_GlyphIndex[code] = (uint16_t)FT_Get_Char_Index(face, (FT_ULong)code);
        m_Unicodes[code] = FT_UnicodeFromCharCode(FT_ENCODING_APPLE_ROMAN, (uint32_t)code);
        if (m_GlyphIndex[code]) found = true;
      }
      // An embedded font stops here even if no glyph was found; a substitute goes on to its
      // Unicode charmap.
      if (found || IsEmbedded()) return;
    }
  }
  FT_CharMap unicode = PDF_FindUnicodeCharmap(face);
  if (!unicode) {
    // With no charmap to ask, the code itself serves as the glyph number.
    for (int code = 0; code < 256; ++code) m_GlyphIndex[code] = (uint16_t)code;
    return;
  }
  FT_Set_Charmap(face, unicode);
  const uint16_t* base = PDF_UnicodesForPredefinedCharSet(m_BaseEncoding);
  bool found = false;
  for (int code = 0; code < 256; ++code) {
    if (IsEmbedded()) {
      // An embedded font's codes are taken as characters directly, so code 0x41 looks up U+0041. A
      // substitute uses the name from Differences, then the base encoding.
      m_Unicodes[code] = (wchar_t)code;
    } else if (!m_CharNames[code].IsEmpty()) {
      m_Unicodes[code] = PDF_UnicodeFromAdobeName(m_CharNames[code].c_str());
    } else if (base) {
      m_Unicodes[code] = base[code];
    }
    m_GlyphIndex[code] = (uint16_t)FT_Get_Char_Index(face, (FT_ULong)m_Unicodes[code]);
    if (m_GlyphIndex[code]) found = true;
  }
  // If not a single code matched, the charmap is no help and codes serve as glyph numbers. One
  // match is enough to keep the results.
  if (!found) {
    for (int code = 0; code < 256; ++code) m_GlyphIndex[code] = (uint16_t)code;
  }
}

// Simple fonts: widths and the encoding. Glyph maps of the font programs
// come with the face work; without a face, widths are the dictionary's.
#include "pdf/pdf_simplefont.h"

#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_fontmapper.h"

pdf_simple_font::pdf_simple_font(int type)
    : pdf_font(type), m_BaseEncoding(PDFFONT_ENCODING_BUILTIN), m_bWidthsFromFace(TRUE) {
  for (int i = 0; i < 256; ++i) {
    m_CharWidth[i] = 0xFFFF;
    m_Unicodes[i] = 0;
  }
}

int pdf_simple_font::IsUnicodeCompatible() const {
  return m_BaseEncoding != PDFFONT_ENCODING_BUILTIN &&
         m_BaseEncoding != PDFFONT_ENCODING_ADOBE_SYMBOL &&
         m_BaseEncoding != PDFFONT_ENCODING_ZAPFDINGBATS;
}

int pdf_simple_font::LoadCommon() {
  pdf_dictionary* descriptor = m_pFontDict->GetDict("FontDescriptor");
  if (descriptor) LoadFontDescriptor(descriptor);
  pdf_array* widths = m_pFontDict->GetArray("Widths");
  if (widths) {
    m_bWidthsFromFace = FALSE;
    if (descriptor && descriptor->KeyExist("MissingWidth")) {
      uint16_t missing = (uint16_t)descriptor->GetInteger("MissingWidth");
      for (int i = 0; i < 256; ++i) m_CharWidth[i] = missing;
    }
    int first = m_pFontDict->GetInteger("FirstChar", 0);
    int last = m_pFontDict->GetInteger("LastChar", 0);
    int count = widths->GetCount();
    // Codes are bytes: a first code outside 0 to 255 places no width.
    if (first >= 0 && first <= 255 && count > 0) {
      if (!(last > 0 && last >= first && last < first + count)) last = first + count - 1;
      if (last > 255) last = 255;
      for (int code = first; code <= last; ++code)
        m_CharWidth[code] = (uint16_t)widths->GetInteger(code - first);
    }
  }
  if (!(m_Flags & PDFFONT_SYMBOLIC)) m_BaseEncoding = PDFFONT_ENCODING_STANDARD;
  vx_string* names = nullptr;
  LoadPDFEncoding(m_pFontDict->GetElementValue("Encoding"), m_BaseEncoding, names, IsEmbedded(),
                  m_FontType == PDFFONT_TRUETYPE);
  const uint16_t* base = PDF_UnicodesForPredefinedCharSet(m_BaseEncoding);
  for (int code = 0; code < 256; ++code) {
    if (names) m_CharNames[code] = names[code];
    const char* name = GetCharName((uint8_t)code);
    if (names && !names[code].IsEmpty()) {
      m_Unicodes[code] = PDF_UnicodeFromAdobeName(name);
    } else if (base) {
      m_Unicodes[code] = base[code];
    }
  }
  delete[] names;
  return 1;
}

const char* pdf_simple_font::GetCharName(uint8_t code) const {
  if (!m_CharNames[code].IsEmpty()) return m_CharNames[code].c_str();
  return PDF_CharNameFromPredefinedCharSet(m_BaseEncoding, code);
}

float pdf_simple_font::GetCharWidthF(uint32_t code, int level) {
  (void)level;
  uint16_t width = m_CharWidth[code & 0xFF];
  return width == 0xFFFF ? 0.0f : (float)width;
}

void pdf_simple_font::GetCharBBox(uint32_t code, vx_rect& rect, int level) {
  (void)level;
  // Without a face a glyph box is the font box across its advance.
  rect.left = 0;
  rect.right = (int)GetCharWidthF(code);
  rect.top = m_FontBBox[3];
  rect.bottom = m_FontBBox[1];
}

wchar_t pdf_simple_font::_UnicodeFromCharCode(uint32_t code) const {
  return code < 256 ? m_Unicodes[code] : 0;
}

uint32_t pdf_simple_font::_CharCodeFromUnicode(wchar_t u) const {
  if (u == 0) return PDFFONT_NO_CODE;
  for (uint32_t code = 0; code < 256; ++code) {
    if (m_Unicodes[code] == u) return code;
  }
  return PDFFONT_NO_CODE;
}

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
  int keep = m_BaseEncoding;
  LoadCommon();
  // The built-in encodings of Symbol and ZapfDingbats stay.
  if (keep == PDFFONT_ENCODING_ADOBE_SYMBOL || keep == PDFFONT_ENCODING_ZAPFDINGBATS)
    m_BaseEncoding = keep;
  return 1;
}

int pdf_truetype_font::_Load() { return LoadCommon(); }

// The text of parsed pages as their fonts decode it, in content order and
// without whitespace, for comparing with what outside tools extract.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pdf/pdf_font.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"

namespace textunicode {

// UTF-8 of a code point.
inline void AppendUtf8(std::string& out, uint32_t u) {
  if (u < 0x80) {
    out += (char)u;
  } else if (u < 0x800) {
    out += (char)(0xC0 | u >> 6);
    out += (char)(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += (char)(0xE0 | u >> 12);
    out += (char)(0x80 | (u >> 6 & 0x3F));
    out += (char)(0x80 | (u & 0x3F));
  } else {
    out += (char)(0xF0 | u >> 18);
    out += (char)(0x80 | (u >> 12 & 0x3F));
    out += (char)(0x80 | (u >> 6 & 0x3F));
    out += (char)(0x80 | (u & 0x3F));
  }
}

// Accents TeX draws as glyphs of their own over a letter: pdftotext writes
// them as combining marks, or composes them with the letter ("a" and "~"
// become "ã"), or leaves them as they are. Comparisons are blind to
// accents: spacing and combining accents are dropped and Latin letters
// with an accent become their base letter.
inline bool IsAccent(uint32_t u) {
  switch (u) {
    case 0x60:
    case 0xA8:
    case 0xAF:
    case 0xB4:
    case 0xB8:
    case 0x2C6:
    case 0x2C7:
    case 0x2D8:
    case 0x2D9:
    case 0x2DA:
    case 0x2DB:
    case 0x2DC:
    case 0x2DD:
      return true;
    default:
      return u >= 0x300 && u <= 0x36F;
  }
}

// The base letter of a Latin letter with an accent (U+00C0 to U+017F); 0
// for an accent; the character itself otherwise.
inline uint32_t FoldAccent(uint32_t u) {
  static const char kBase[] =
      "AAAAAA.CEEEEIIII.NOOOOO..UUUUY..aaaaaa.ceeeeiiii.nooooo..uuuuy.yAaAaAaCcCcCcCcDd..EeEeEeE"
      "eEeGgGgGgGgHh..IiIiIiIiI...JjKk.LlLlLl....NnNnNn...OoOoOo..RrRrRrSsSsSsSsTtTt..UuUuUuUuUuUu"
      "WwYyYZzZzZz.";
  if (IsAccent(u)) return 0;
  if (u >= 0xC0 && u < 0x180 && kBase[u - 0xC0] != '.') return (uint32_t)kBase[u - 0xC0];
  return u;
}

// The text of the list's text objects in content order, forms included,
// without whitespace; a code without text gives nothing and is counted.
// Objects placed off the page are left out, as pdftotext leaves them.
inline void PageText(const pdf_pageobjects* list, const pdf_rect& page, std::string& out,
                     int* undecoded, bool* rtl) {
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) {
    pdf_pageobject* obj = list->GetNextObject(pos);
    if (obj->m_Type == PDFPAGE_FORM && static_cast<pdf_pageobject_form*>(obj)->m_pForm)
      PageText(static_cast<pdf_pageobject_form*>(obj)->m_pForm, page, out, undecoded, rtl);
    if (obj->m_Type != PDFPAGE_TEXT) continue;
    if (!page.Contains(static_cast<pdf_pageobject_text*>(obj)->GetPosX(),
                       static_cast<pdf_pageobject_text*>(obj)->GetPosY()))
      continue;
    pdf_pageobject_text* text = static_cast<pdf_pageobject_text*>(obj);
    pdf_font* font = text->m_TextState.IsNull() ? nullptr : text->m_TextState->m_pFont;
    if (!font) continue;
    for (int i = 0; i < text->CountChars(); i++) {
      uint32_t code = 0;
      float kerning = 0;
      text->GetCharInfo(i, code, kerning);
      vx_wstring u = font->UnicodeFromCharCode(code);
      if (u.IsEmpty()) ++*undecoded;
      for (int k = 0; k < u.GetLength(); k++) {
        uint32_t c = (uint32_t)u.GetAt(k);
        static const char* const ligatures[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
        if (c >= 0xFB00 && c <= 0xFB06)
          out += ligatures[c - 0xFB00];
        else if (c > ' ' && !(c >= 0xE000 && c <= 0xF8FF) && c < 0xF0000)
          if (FoldAccent(c)) AppendUtf8(out, FoldAccent(c));
        // Right-to-left or private-use text: not comparable in order.
        if ((c >= 0x590 && c <= 0x8FF) || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) *rtl = true;
      }
    }
  }
}

// The bytes of `a` that `b` holds fewer times.
inline std::string Missing(const std::string& a, const std::string& b) {
  int counts[256] = {0};
  for (char c : b) counts[(unsigned char)c]++;
  std::string out;
  for (char c : a)
    if (counts[(unsigned char)c]-- <= 0) out += c;
  return out;
}

// The code points of a UTF-8 text as outside tools write it (read
// leniently: the lead byte alone tells a sequence's length).
inline std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t u = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n && i + k < s.size(); k++) u = u << 6 | ((unsigned char)s[i + k] & 0x3F);
    i += n;
    out.push_back(u);
  }
  return out;
}

// The UTF-8 text with FoldAccent applied (a dropped accent becomes a space).
inline std::string WithoutAccents(const std::string& s) {
  std::string out;
  for (uint32_t u : DecodeUtf8(s)) {
    uint32_t f = FoldAccent(u);
    AppendUtf8(out, f ? f : ' ');
  }
  return out;
}

inline std::string WithoutSpace(const std::string& s) {
  std::string out;
  for (char c : s)
    if ((unsigned char)c > ' ') out += c;
  return out;
}

}  // namespace textunicode

// Glyph origins of parsed pages, and those that pdftotext and mutool report
// for the same pages, in points from the top-left corner of the page.
#pragma once

#include <math.h>
#include <stdlib.h>

#include <regex>
#include <string>
#include <vector>

#include "pdf/pdf_font.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "test_support.h"

namespace textglyphs {

struct glyph {
  double x, y;
  std::wstring text;
};

// Every glyph of the list (forms included) mapped through `to_device`;
// without `clip_only`, none of text that only clips (mode 7), which draws
// nothing.
inline void CollectGlyphs(const pdf_pageobjects* list, const vx_matrix& to_device,
                          std::vector<glyph>& out, bool clip_only = true) {
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) {
    pdf_pageobject* obj = list->GetNextObject(pos);
    if (obj->m_Type == PDFPAGE_FORM) {
      pdf_pageobject_form* form = static_cast<pdf_pageobject_form*>(obj);
      vx_matrix m = form->m_Matrix;
      m.Concat(to_device);
      if (form->m_pForm) CollectGlyphs(form->m_pForm, m, out, clip_only);
      continue;
    }
    if (obj->m_Type != PDFPAGE_TEXT) continue;
    pdf_pageobject_text* text = static_cast<pdf_pageobject_text*>(obj);
    pdf_font* font = text->m_TextState.IsNull() ? nullptr : text->m_TextState->m_pFont;
    if (!clip_only && !text->m_TextState.IsNull() && text->m_TextState->m_TextMode == 7) continue;
    vx_matrix m;
    text->GetTextMatrix(&m);
    m.Concat(to_device);
    for (int i = 0; i < text->CountItems(); i++) {
      pdf_textobject_item item;
      text->GetItemInfo(i, &item);
      if (item.m_CharCode == PDF_KERNING_CODE) continue;
      float x = item.m_OriginX, y = item.m_OriginY;
      m.TransformPoint(x, y);
      vx_wstring u = font ? font->UnicodeFromCharCode(item.m_CharCode) : vx_wstring();
      out.push_back({x, y, std::wstring(u.c_str(), (size_t)u.GetLength())});
    }
  }
}

// PDF user space of a loaded page to points from the top-left corner.
inline vx_matrix PageToDevice(const pdf_page& page) {
  vx_matrix m = page.GetPageMatrix();
  m.Concat(vx_matrix(1, 0, 0, -1, 0, page.GetPageHeight()));
  return m;
}

// The glyph origins of a page (1-based) as `mutool draw -F stext` gives them.
inline std::vector<glyph> MutoolGlyphs(const std::string& path, int page, bool* ok) {
  std::string out;
  *ok = vxtest::RunCommand("mutool draw -F stext -o - " + vxtest::ShellQuote(path) + " " +
                               std::to_string(page) + " 2>/dev/null",
                           &out) == 0;
  std::vector<glyph> glyphs;
  static const std::regex tag("<char [^>]*x=\"([-0-9.e]+)\" y=\"([-0-9.e]+)\"[^>]* c=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), tag); it != std::sregex_iterator();
       ++it)
    glyphs.push_back({atof((*it)[1].str().c_str()), atof((*it)[2].str().c_str()),
                      (*it)[3].str() == " " ? L" " : L""});
  return glyphs;
}

struct word {
  double x_min, y_min, x_max, y_max;
};

// The words of a page (1-based) as `pdftotext -bbox-layout` gives them.
inline std::vector<word> PdftotextWords(const std::string& path, int page, bool* ok) {
  std::string out;
  std::string n = std::to_string(page);
  *ok = vxtest::RunCommand("pdftotext -q -bbox-layout -f " + n + " -l " + n + " " +
                               vxtest::ShellQuote(path) + " - 2>/dev/null",
                           &out) == 0;
  std::vector<word> words;
  static const std::regex tag(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\"");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), tag); it != std::sregex_iterator();
       ++it)
    words.push_back({atof((*it)[1].str().c_str()), atof((*it)[2].str().c_str()),
                     atof((*it)[3].str().c_str()), atof((*it)[4].str().c_str())});
  return words;
}

// How many of `a` have no glyph of `b` within `tolerance` in x and y.
inline int CountUnmatched(const std::vector<glyph>& a, const std::vector<glyph>& b,
                          double tolerance, std::string* first = nullptr) {
  int unmatched = 0;
  for (const glyph& g : a) {
    bool found = false;
    for (const glyph& h : b) {
      if (fabs(g.x - h.x) <= tolerance && fabs(g.y - h.y) <= tolerance) {
        found = true;
        break;
      }
    }
    if (!found && unmatched++ == 0 && first)
      *first = "(" + std::to_string(g.x) + ", " + std::to_string(g.y) + ")";
  }
  return unmatched;
}

// Words that hold at least one of the glyphs (pdftotext also reports the
// text of annotations, which a page's content does not hold) go into
// *counted; the result is how many of those start at none of them: no glyph
// on the left edge of a horizontal word's box, or on the top or bottom edge
// or on any edge on a page with turned text.
inline int CountWordsWithoutGlyph(const std::vector<word>& words, const std::vector<glyph>& glyphs,
                                  double tolerance, int* counted, std::string* first = nullptr) {
  int missing = 0;
  *counted = 0;
  // Turned text starts on another edge of its box.
  bool rotated = false;
  for (const word& w : words)
    if (w.y_max - w.y_min > 2 * (w.x_max - w.x_min)) rotated = true;
  for (const word& w : words) {
    bool inside = false, found = false;
    for (const glyph& g : glyphs) {
      if (g.x < w.x_min - tolerance || g.x > w.x_max + tolerance || g.y < w.y_min - tolerance ||
          g.y > w.y_max + tolerance)
        continue;
      inside = true;
      if (fabs(g.x - w.x_min) <= tolerance ||
          (rotated && (fabs(g.y - w.y_min) <= tolerance || fabs(g.y - w.y_max) <= tolerance ||
                       fabs(g.x - w.x_max) <= tolerance))) {
        found = true;
        break;
      }
    }
    if (!inside) continue;
    ++*counted;
    if (!found && missing++ == 0 && first)
      *first = "(" + std::to_string(w.x_min) + ", " + std::to_string(w.y_min) + ")";
  }
  return missing;
}

}  // namespace textglyphs

// Helpers of the variable-text tests: a font provider with fixed metrics
// and readers of the text and its layout.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/pdf_vt.h"
#include "pdf/pdf_vt_iterator.h"

namespace vttest {

// Every character is `width` thousandths wide unless listed in `widths`;
// CJK ideographs are 1000. Font 0 is the default; fonts 1.. may get their
// own ascent and descent.
class FakeProvider : public pdfi_vt_provider {
 public:
  int width = 500;
  int ascent = 800;
  int descent = -200;
  std::map<wchar_t, int> widths;
  std::map<int, std::pair<int, int>> fontMetrics;  // font -> ascent, descent
  int styleSeen = -1;
  int lastFontAsked = -2;

  int GetCharWidth(int font, wchar_t ch, int style) override {
    styleSeen = style;
    auto it = widths.find(ch);
    if (it != widths.end()) return it->second;
    if (ch >= 0x4E00 && ch <= 0x9FFF) return 1000;
    return width;
  }
  int GetTypeAscent(int font) override {
    auto it = fontMetrics.find(font);
    return it != fontMetrics.end() ? it->second.first : ascent;
  }
  int GetTypeDescent(int font) override {
    auto it = fontMetrics.find(font);
    return it != fontMetrics.end() ? it->second.second : descent;
  }
  int GetWordFontIndex(wchar_t ch, int charset, int font) override {
    lastFontAsked = font;
    return font >= 0 ? font : 0;
  }
  bool IsLatinWord(wchar_t ch) override { return ch < 0x80; }
  int GetDefaultFontIndex() override { return 0; }
};

struct Settings {
  float width = 100;
  float height = 100;
  float fontSize = 10;
  int multiLine = 1;
  int autoReturn = 1;
  int alignment = 0;
  int limit = 0;
  int cells = 0;
  float leading = 0;
  float charSpace = 0;
  int horzScale = 100;
  int autoFontSize = 0;
  int richText = 0;
};

// A text on the plate (0, width, 0, height), initialised.
inline void Prepare(pdf_vt& vt, pdfi_vt_provider* provider, const Settings& s) {
  vt.SetProvider(provider);
  vt.SetPlateRect(pdf_rect(0, s.width, 0, s.height));
  vt.m_fFontSize = s.fontSize;
  vt.m_bMultiLine = s.multiLine;
  vt.m_bAutoReturn = s.autoReturn;
  vt.m_nAlignment = s.alignment;
  vt.m_nLimitChar = s.limit;
  vt.m_nCharArray = s.cells;
  vt.m_fLineLeading = s.leading;
  vt.m_fCharSpace = s.charSpace;
  vt.m_nHorzScale = s.horzScale;
  vt.m_bAutoFontSize = s.autoFontSize;
  vt.m_bRichText = s.richText;
  vt.Initialize();
}

// The text with "\n" between sections, read word by word.
inline std::wstring TextOf(const pdf_vt& vt) {
  std::wstring out;
  for (int s = 0; s < vt.CountSections(); s++) {
    if (s > 0) out += L'\n';
    pdf_vt_wordinfo info;
    for (int w = 0; vt.GetWordInfo(pdf_vt_wordplace(s, 0, w), info); w++) out += info.wChar;
  }
  return out;
}

// The laid-out lines, each as its text.
inline std::vector<std::wstring> LinesOf(const pdf_vt& vt) {
  std::vector<std::wstring> out;
  for (int s = 0; s < vt.CountSections(); s++) {
    pdf_vt_lineinfo line;
    for (int l = 0; vt.GetLineInfo(pdf_vt_wordplace(s, l, -1), line); l++) {
      std::wstring text;
      pdf_vt_wordinfo info;
      for (int w = line.nFirst; w >= 0 && w <= line.nLast; w++) {
        if (vt.GetWordInfo(pdf_vt_wordplace(s, l, w), info)) text += info.wChar;
      }
      out.push_back(text);
    }
  }
  return out;
}

// The PDF-space position of a word.
inline pdf_vt_word WordAt(pdf_vt& vt, const pdf_vt_wordplace& place) {
  pdf_vt_iterator* it = vt.GetIterator();
  it->SetAt(place);
  pdf_vt_word word;
  it->GetWord(word);
  return word;
}

inline std::string Str(const pdf_vt_wordplace& p) {
  return "(" + std::to_string(p.nSec) + ", " + std::to_string(p.nLine) + ", " +
         std::to_string(p.nWord) + ")";
}

inline std::string Narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      out += "<U+" + std::to_string(static_cast<unsigned>(c)) + ">";
  }
  return out;
}

}  // namespace vttest

// Shown by GoogleTest in failure messages.
inline void PrintTo(const pdf_vt_wordplace& p, std::ostream* os) { *os << vttest::Str(p); }

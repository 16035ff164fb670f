// Fuzz entry point of the variable-text engine: the first bytes choose the
// settings, the rest is a sequence of edits, layouts, point searches and
// iterator walks. After each step the text must agree with itself: its
// length with its words, and every character index with its place.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "pdf/pdf_vt.h"
#include "pdf/pdf_vt_iterator.h"

namespace {

// Fixed metrics that vary with the character and the font.
class Provider : public pdfi_vt_provider {
 public:
  // While nonzero, ascent and descent are both 0 for every font, so layout runs with faces that
  // report no height.
  int zeroHeight = 0;
  int GetCharWidth(int font, wchar_t ch, int style) override {
    // The sum is unsigned, so a large character or font -1 wraps instead of overflowing. Widths
    // run from 0 to 1199: L'a' (97) gives 3589 % 1200 = 1189 in font 0 but 3600 % 1200 = 0 in font
    // 1.
    return static_cast<int>((static_cast<uint32_t>(ch) * 37u + font * 11u) % 1200u);
  }
  int GetTypeAscent(int font) override { return zeroHeight ? 0 : 700 + font * 10; }
  int GetTypeDescent(int font) override { return zeroHeight ? 0 : -150 - font * 5; }
  int GetWordFontIndex(wchar_t ch, int charset, int font) override {
    // The ideographic space 0x3000 itself is not above the bound and keeps the requested font,
    // reduced to 0..2.
    return ch > 0x3000 ? 1 : (font >= 0 ? font % 3 : 0);
  }
  bool IsLatinWord(wchar_t ch) override { return ch < 0x250; }
  int GetDefaultFontIndex() override { return 0; }
};

// Besides letters and punctuation it holds a character above 0xFFFF and a lone surrogate, 0xD83D.
const wchar_t kChars[] = {L'a',   L' ',   L',',    L'-',  L'(',   L'$',   L'1',   0x4E00,
                          0x3002, 0x3000, 0x1F600, L'\t', 0xFF08, 0x20AC, 0xD83D, L'.'};

void Check(bool ok) {
  if (!ok) abort();
}

void CheckConsistent(pdf_vt& vt) {
  int total = vt.GetTotalWords();
  if (total < 0) return;
  // Each break between sections counts as one word: sections of 2, 0 and 4 words must total 2 + 6
  // = 8.
  int words = vt.CountSections() - 1;
  pdf_vt_wordinfo info;
  for (int s = 0; s < vt.CountSections(); s++) {
    for (int w = 0; vt.GetWordInfo(pdf_vt_wordplace(s, 0, w), info); w++) words++;
  }
  Check(words == total);
  // The stride keeps this to at most 64 indexes; 600 words give a stride of 10 and 61 round trips.
  for (int i = 0; i <= total; i += 1 + total / 64)
    Check(vt.WordPlaceToWordIndex(vt.WordIndexToWordPlace(i)) == i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  Provider provider;
  pdf_vt vt;
  vt.SetProvider(&provider);
  vt.SetPlateRect(pdf_rect(0, static_cast<float>(data[0] % 200) - 10, 0, data[1] % 120));
  uint8_t flags = data[2];
  vt.m_bMultiLine = flags & 1;
  vt.m_bAutoReturn = (flags >> 1) & 1;
  vt.m_bAutoFontSize = (flags >> 2) & 1;
  vt.m_bRichText = (flags >> 3) & 1;
  vt.m_nAlignment = (flags >> 4) % 4;
  provider.zeroHeight = (flags >> 6) & 1;
  if (flags >> 7) vt.m_wPasswordChar = L'*';
  // Only multiples of 8 pass, so the result is 0, 8 or 16: a byte of 40 gives 16, and 24 gives 0.
  vt.m_nCharArray = data[3] % 8 == 0 ? data[3] % 24 : 0;
  vt.m_nLimitChar = data[4] % 4 == 0 ? data[4] : 0;
  vt.m_fFontSize = static_cast<float>(data[5] % 40);
  vt.m_fCharSpace = static_cast<float>(data[5] % 3);
  vt.Initialize();

  const int kMaxSteps = 400;
  const int kMaxWords = 600;
  pdf_vt_wordplace caret = vt.GetBeginWordPlace();
  size_t pos = 6;
  for (int step = 0; step < kMaxSteps && pos + 2 < size; step++, pos += 3) {
    uint8_t op = data[pos];
    uint8_t a = data[pos + 1];
    uint8_t b = data[pos + 2];
    int total = vt.GetTotalWords();
    // The modulus includes total itself, so the place after the last word can be chosen too.
    pdf_vt_wordplace place = vt.WordIndexToWordPlace(total > 0 ? a % (total + 1) : 0);
    // A place built by hand, with section and line from -1 to 3 and word from -2 to 6, need not
    // exist in the text.
    if (op & 0x80) place = pdf_vt_wordplace((a % 5) - 1, (b % 5) - 1, (a ^ b) % 9 - 2);
    pdf_vt_wordprops props;
    props.fSize = static_cast<float>(b % 30);
    props.nScript = b % 3;
    props.nFont = b % 4 - 1;
    switch (op % 12) {
      case 0:
      case 1:
        // The limit is tested before the edit, so an insertion can end slightly above it.
        if (total < kMaxWords)
          caret =
              vt.InsertWord(place, kChars[b % VX_ArraySize(kChars)], 0, b & 1 ? &props : nullptr);
        break;
      case 2:
        if (total < kMaxWords) caret = vt.InsertSection(place, nullptr, &props);
        break;
      case 3: {
        wchar_t text[8];
        int n = 0;
        // The seven characters include both line breaks: a = 2, b = 1 yields CR, LF, tab, space,
        // c, a.
        for (int k = 0; k < 6; k++) text[n++] = "ab\r\n\t c"[(a + k * b) % 7];
        text[n] = 0;
        if (total < kMaxWords) caret = vt.InsertText(place, text, 0, nullptr, nullptr);
        break;
      }
      case 4:
        caret = vt.DeleteWord(place);
        break;
      case 5:
        caret = vt.BackSpaceWord(place);
        break;
      case 6:
        // The second place comes from b alone, so it may precede the first.
        caret = vt.DeleteWords(pdf_vt_wordrange(place, vt.WordIndexToWordPlace(b)));
        break;
      case 7: {
        wchar_t text[16];
        for (int k = 0; k < 15; k++) text[k] = kChars[(a + k * 7 + b) % VX_ArraySize(kChars)];
        // Cuts the text to b % 16 characters; a multiple of 16 makes it empty.
        text[b % 16] = 0;
        text[15] = 0;
        // The caret is not reassigned, so UpdateWordPlace below receives a place from the earlier
        // text.
        vt.SetText(text, 0, nullptr, nullptr);
        break;
      }
      case 8:
        caret = vt.SearchWordPlace(vx_gpoint(a - 20.0f, b - 20.0f));
        caret = vt.GetUpWordPlace(caret, vx_gpoint(a, b));
        caret = vt.GetDownWordPlace(caret, vx_gpoint(b, a));
        break;
      case 9: {
        pdf_vt_iterator* it = vt.GetIterator();
        it->SetAt(place);
        pdf_vt_word word;
        pdf_vt_line line;
        pdf_vt_section section;
        // Odd b walks forward and even b backward, for at most 32 words.
        for (int k = 0; k < 32 && (b & 1 ? it->NextWord() : it->PrevWord()); k++) {
          it->GetWord(word);
          it->GetLine(line);
          it->GetSection(section);
        }
        it->NextLine();
        it->PrevLine();
        it->SetWord(word);
        it->SetSection(section);
        break;
      }
      case 10:
        vt.ClearEmptySections(pdf_vt_wordrange(place, vt.GetEndWordPlace()));
        vt.ClearSectionRightWords(place);
        break;
      case 11: {
        pdf_vt* clone = vt.Clone();
        clone->SetProvider(&provider);
        clone->RearrangeAll();
        CheckConsistent(*clone);
        delete clone;
        break;
      }
    }
    vt.UpdateWordPlace(caret);
    // Layout: mostly of the touched part, as the edit box does; now and
    // then not at all, so the next edit meets lines of an older layout.
    if (b % 5 == 0)
      vt.RearrangeAll();
    else if (b % 5 != 1)
      vt.RearrangePart(pdf_vt_wordrange(place, caret));
  }
  // Steps may leave the layout stale, so a full one precedes the comparison. Within the loop only
  // the clone of case 11 is compared.
  vt.RearrangeAll();
  CheckConsistent(vt);
  return 0;
}

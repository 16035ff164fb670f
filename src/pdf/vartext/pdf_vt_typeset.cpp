// Lays out one section: line breaking at the plate width, alignment, indent
// and leading, and comb cells.
#include "pdf_vt_typeset.h"

#include <algorithm>

#include "pdf_vt_charclass.h"
#include "pdf_vt_section.h"

// Breaks the words of one section into lines and gives lines and words their positions. SplitLines
// walks the words, records lines through AddLine when asked to, and leaves the widest line and
// total height in m_rcResult. OutputLines needs both the lines and that width, so it must run
// after SplitLines; it then replaces m_rcResult with the aligned rectangle. GetEditSize stops
// after the measuring step and leaves the section untouched, while CharArray takes a separate path
// that centres words in equal cells.
pdf_vt_typeset::pdf_vt_typeset(pdf_vt_typeset_section* section)
    : m_pVT(section ? section->m_pVT : nullptr), m_pSection(section) {}

pdf_rect pdf_vt_typeset::Typeset() {
  VX_ASSERT(m_pVT != nullptr);
  VX_ASSERT(m_pSection != nullptr);
  // AddLine writes at m_nUsed, so this restarts at the first slot. The resize after the split
  // drops slots left over from a longer layout.
  m_pSection->m_nUsed = 0;
  SplitLines(1, 0);
  m_pSection->m_Lines.resize(m_pSection->m_nUsed);
  OutputLines();
  return m_rcResult;
}

pdf_rect pdf_vt_typeset::GetEditSize(float fontSize) {
  VX_ASSERT(m_pVT != nullptr);
  VX_ASSERT(m_pSection != nullptr);
  SplitLines(0, fontSize);
  return m_rcResult;
}

namespace {

// What a line looks like at a break opportunity.
struct BreakMark {
  // The word that would open the next line; the line being closed ends at index - 1.
  int index = 0;
  float width = 0;
  float ascent = 0;
  float descent = 0;
  // State of the break test before it looked at that word, needed to repeat the test from there.
  bool openRun = false;
};

}  // namespace

void pdf_vt_typeset::SplitLines(int typeset, float fontSize) {
  VX_ASSERT(m_pVT != nullptr);
  VX_ASSERT(m_pSection != nullptr);
  pdf_vt* vt = m_pVT;
  const pdf_vt_sectioninfo& info = m_pSection->m_Info;
  float avail = vt->GetPlateWidth() - vt->GetLineIndent(info);
  float limit = std::max(avail, 0.0f);
  float leading = vt->GetLineLeading(info);
  // With no width left beside the indent, or with automatic return off, all words go on one line.
  bool wrap = avail > 0 && vt->m_bAutoReturn;
  int n = m_pSection->CountWords();
  float height = 0;
  float widest = 0;

  auto endLine = [&](int first, int last, float width, float ascent, float descent) {
    if (typeset) {
      pdf_vt_lineinfo line;
      line.nCount = last - first + 1;
      line.nFirst = first;
      line.nLast = last;
      line.fWidth = width;
      line.fAscent = ascent;
      line.fDescent = descent;
      m_pSection->AddLine(line);
    }
    // Descent is zero or negative here, so subtracting it adds the depth below the baseline:
    // ascent 9, leading 2 and descent -3 make 14.
    height += ascent + leading - descent;
    widest = std::max(widest, width);
  };

  // A section without words still gets one line, so it has a height and a place for the caret.
  if (n == 0) {
    float ascent, descent;
    if (typeset) {
      ascent = vt->GetLineAscent(info);
      descent = vt->GetLineDescent(info);
    } else {
      ascent = vt->GetFontAscent(vt->GetDefaultFontIndex(), fontSize);
      descent = vt->GetFontDescent(vt->GetDefaultFontIndex(), fontSize);
    }
    if (typeset) {
      pdf_vt_lineinfo line;
      line.fAscent = ascent;
      line.fDescent = descent;
      m_pSection->AddLine(line);
    }
    height = ascent + leading - descent;
  }

  int lineStart = 0;
  int lineWords = 0;
  float lineWidth = 0, lineAscent = 0, lineDescent = 0;
  bool counted = false;  // a break opportunity after the line's first word
  BreakMark mark;
  bool openRun = false;
  int metricsFont = 0;
  float metricsSize = -1;  // no size yet
  float ascent = 0, descent = 0;
  int i = 0;
  while (i < n) {
    const pdf_vt_wordinfo& word = m_pSection->m_Words[i];
    int font = vt->m_bRichText && word.pProps ? word.pProps->nFont : word.nFont;
    float size = fontSize;
    float width;
    if (typeset) {
      size = vt->m_bRichText && word.pProps ? word.pProps->fSize : vt->m_fFontSize;
      width = vt->GetWordWidth(word);
    } else {
      width = vt->GetWordWidth(word.nFont, word.wChar, vt->m_wPasswordChar, vt->m_fCharSpace,
                               vt->m_nHorzScale, fontSize, word.fTail, 0);
    }
    // Runs of one font and size are the rule: their metrics are asked once.
    if (font != metricsFont || size != metricsSize) {
      metricsFont = font;
      metricsSize = size;
      ascent = vt->GetFontAscent(font, size);
      descent = vt->GetFontDescent(font, size);
    }
    lineAscent = std::max(lineAscent, ascent);
    lineDescent = std::min(lineDescent, descent);

    VX_DWORD c = static_cast<VX_DWORD>(word.wChar);
    VX_DWORD p = i > 0 ? static_cast<VX_DWORD>(m_pSection->m_Words[i - 1].wChar) : c;
    // Kept from before the test, so that a line starting at word i can test it again from the same
    // state.
    bool runBefore = openRun;
    if (PDF_VT_IsBreakBefore(p, c, openRun)) {
      mark.index = i;
      mark.width = lineWidth;
      mark.ascent = lineAscent;
      mark.descent = lineDescent;
      mark.openRun = runBefore;
      // A break before the line's first word must not count: it would close an empty line and
      // restart at the same word for ever.
      if (lineWords > 0) counted = true;
    }
    lineWords++;

    // A word that fills the line exactly still fits. Without wrapping this branch is taken for
    // each word, and the single line is closed after the loop.
    if (!wrap || lineWidth + width <= limit) {
      lineWidth += width;
      i++;
      continue;
    }
    int next;
    // Take a limit of 25 and words 10 wide, so word 2 overflows. If the latest opportunity was
    // before word 1, the line keeps word 0 at width 10 and the loop goes back to word 1. With no
    // opportunity, the line keeps words 0 and 1 at width 20 and word 2 starts the next. Each
    // branch sets next beyond lineStart, so the loop ends.
    if (counted) {
      next = mark.index;
      endLine(lineStart, next - 1, mark.width, mark.ascent, mark.descent);
      // The words after the mark are analysed again as they were the
      // first time.
      openRun = mark.openRun;
    } else if (lineWords == 1) {
      // A word wider than the line stays alone on it.
      next = i + 1;
      endLine(lineStart, i, width, lineAscent, lineDescent);
    } else {
      next = i;
      endLine(lineStart, i - 1, lineWidth, lineAscent, lineDescent);
      openRun = runBefore;
    }
    lineStart = next;
    lineWords = 0;
    lineWidth = lineAscent = lineDescent = 0;
    counted = false;
    i = next;
  }
  // Closes the line still open. When an overwide last word has already closed its own line,
  // lineStart equals n and no empty line follows.
  if (lineStart < n) endLine(lineStart, n - 1, lineWidth, lineAscent, lineDescent);

  m_rcResult = pdf_rect(0, widest, height, 0);
}

void pdf_vt_typeset::OutputLines() {
  VX_ASSERT(m_pVT != nullptr);
  VX_ASSERT(m_pSection != nullptr);
  pdf_vt* vt = m_pVT;
  const pdf_vt_sectioninfo& info = m_pSection->m_Info;
  float indent = vt->GetLineIndent(info);
  float avail = std::max(vt->GetPlateWidth() - indent, 0.0f);
  int align = vt->GetAlignment(info);
  float leading = vt->GetLineLeading(info);
  float laidOut = m_rcResult.right;
  auto offset = [&](float width) {
    if (align == 1) return (avail - width) / 2;
    if (align == 2) return avail - width;
    return 0.0f;
  };
  // Left edge of the widest line without the indent. Stored x positions are relative to it:
  // centred in 100 with no indent, a widest line of 60 gives left 20, and a line of 40 starts at
  // 30 and gets fX 10.
  float left = offset(laidOut);

  float y = 0;
  for (int l = 0; l < m_pSection->m_nUsed; l++) {
    pdf_vt_lineinfo& line = m_pSection->m_Lines[l].m_Info;
    float startX = offset(line.fWidth) + indent;
    // The baseline lies below the leading and the ascent; the descent is added after the words, so
    // y then stands at the top of the next line.
    y += leading + line.fAscent;
    line.fX = startX - left;
    line.fY = y;
    float x = startX;
    for (int w = line.nFirst; w >= 0 && w <= line.nLast && w < m_pSection->CountWords(); w++) {
      pdf_vt_wordinfo& word = m_pSection->m_Words[w];
      word.fX = x - left;
      word.fY = y;
      if (word.pProps && word.pProps->nScript != 0) {
        int font = vt->m_bRichText ? word.pProps->nFont : word.nFont;
        float size = vt->m_bRichText ? word.pProps->fSize : vt->m_fFontSize;
        // As y grows downwards, subtracting half the ascent raises script 1, and subtracting half
        // of a negative descent lowers script 2.
        if (word.pProps->nScript == 1)
          word.fY -= vt->GetFontAscent(font, size) / 2;
        else if (word.pProps->nScript == 2)
          word.fY -= vt->GetFontDescent(font, size) / 2;
      }
      x += vt->GetWordWidth(word);
    }
    y -= line.fDescent;
  }
  m_pSection->m_Info.nLines = m_pSection->m_nUsed;
  m_rcResult = pdf_rect(left, left + laidOut, y, 0);
}

pdf_rect pdf_vt_typeset::CharArray() {
  VX_ASSERT(m_pVT != nullptr);
  VX_ASSERT(m_pSection != nullptr);
  pdf_vt* vt = m_pVT;
  pdf_vt_typeset_section* section = m_pSection;
  // A comb section is one line. A section made by an edit has no line yet
  // and lines of an earlier normal layout would name words of no cell.
  if (section->m_nUsed == 0) section->AddLine(pdf_vt_lineinfo());
  section->m_nUsed = 1;
  section->m_Lines.resize(1);
  pdf_vt_lineinfo& line = section->m_Lines[0].m_Info;

  // At least one cell, which keeps the division below from dividing by zero.
  int cells = vt->m_nCharArray < 1 ? 1 : vt->m_nCharArray;
  float cell = vt->GetPlateWidth() / cells;
  int font = vt->GetDefaultFontIndex();
  float lineY = vt->GetLineLeading(section->m_Info) + vt->GetFontAscent(font, vt->m_fFontSize);
  float ascent = vt->GetFontAscent(font, vt->m_fFontSize);
  float descent = vt->GetFontDescent(font, vt->m_fFontSize);
  int n = section->CountWords();
  int align = vt->GetAlignment(section->m_Info);
  // More words than cells (only possible through the low-level calls)
  // start at the first cell rather than left of the plate.
  int k0 = 0;
  // First cell used: 4 words in 10 cells start at cell 6 when aligned right and at cell 3 when
  // centred.
  if (align == 2) k0 = std::max(cells - n, 0);
  if (align == 1) k0 = std::max((cells - n) / 2, 0);
  // Position for a section without words, the middle of a cell; the first word placed overwrites
  // it.
  line.fX = align == 0 ? 0.5f * cell : -0.5f * cell + k0 * cell;
  float right = 0;
  for (int k = 0; k < n && k < cells; k++) {
    pdf_vt_wordinfo& word = section->m_Words[k];
    // Cleared before measuring, so that a tail from an earlier layout has no part in the width.
    word.fTail = 0;
    float w = vt->GetWordWidth(word);
    word.fX = (k0 + k + 0.5f) * cell - w / 2;
    word.fY = lineY;
    if (k == 0) line.fX = word.fX;
    float nextWidth = 0;
    if (k + 1 < n) {
      pdf_vt_wordinfo& next = section->m_Words[k + 1];
      next.fTail = 0;
      nextWidth = vt->GetWordWidth(next);
    }
    // The tail fills the gap up to the next word, whose middle is one cell further on. In cells of
    // 20, widths 8 and 6 span 6 to 14 and 27 to 33, and 20 - (8 + 6) / 2 gives the gap of 13.
    // Words that would overlap get 0.
    word.fTail = std::max(cell - (w + nextWidth) / 2, 0.0f);
    right = word.fX + w;
    ascent = std::max(ascent, vt->GetWordAscent(word, 0));
    descent = std::min(descent, vt->GetWordDescent(word, 0));
  }
  line.nFirst = n > 0 ? 0 : -1;
  line.nLast = n - 1;
  line.nCount = n;
  line.fY = lineY;
  line.fWidth = n > 0 ? right - line.fX : 0;
  line.fAscent = ascent;
  line.fDescent = descent;
  section->m_Info.nLines = 1;
  // The left edge is 0 for each alignment, because the word positions here already count from the
  // plate's left.
  m_rcResult = pdf_rect(0, right, lineY - descent, 0);
  return m_rcResult;
}

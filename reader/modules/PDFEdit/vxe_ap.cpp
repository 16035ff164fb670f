// Content-stream text of an edit: the characters as text-showing operators
// and the selection as filled rectangles, both in edit space.
#include <assert.h>
#include <math.h>

#include "PDFEdit/vxe_edit.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_text.h"
#include "vx/vx_buffer.h"

// Encodes one character for a show operator in the given font. A non-zero sub_word is used as the
// code directly and bypasses the font map, so the real character does not reach the stream. A
// missing font gives an empty string.
vx_string GetPDFWordString(IVXE_FontMap* font_map, int font_index, wchar_t word, wchar_t sub_word) {
  assert(font_map != nullptr && "pFontMap != nullptr");
  pdf_font* font = font_map->GetPDFFont(font_index);
  if (!font) return vx_string();
  uint32_t code;
  if (sub_word) {
    code = static_cast<uint32_t>(sub_word);
  } else {
    int mapped = font_map->CharCodeFromUnicode(font_index, word);
    // When the map has no positive code, the character's own value is used as the code.
    code = mapped <= 0 ? static_cast<uint32_t>(word) : static_cast<uint32_t>(mapped);
  }
  char bytes[4];
  int n = font->AppendChar(bytes, code);
  return vx_string(bytes, n);
}

namespace {

void WriteShow(vx_bytetext_buf& body, const vx_string& pending) {
  if (pending.IsEmpty()) return;
  body << PDF_EncodeString(pending, 0).AsStringC() << " Tj\n";
}

void WriteFont(vx_bytetext_buf& body, IVXE_FontMap* font_map, int index, float size) {
  vx_string alias = font_map->GetPDFFontAlias(index);
  // Without an alias or a positive size no Tf is written, and the font set earlier stays in force.
  if (alias.IsEmpty() || !(size > 0)) return;
  body << "/" << PDF_NameEncode(alias).AsStringC() << " " << size << " Tf\n";
}

}  // namespace

// Walks the characters of the range, or all of them when range is null. With continuous set,
// characters are gathered in pending and shown as one string per line and font; otherwise each is
// positioned and shown on its own.
vx_string IVXE_Edit::GetEditAppearanceStream(IVXE_Edit* edit, const vx_gpoint& offset,
                                             const pdf_vt_wordrange* range, int continuous,
                                             wchar_t sub_word) {
  vx_bytetext_buf body;
  IVXE_FontMap* font_map = edit->GetFontMap();
  IVXE_Iterator* it = edit->GetIterator();
  if (!it || !font_map) return vx_string();
  vx_string pending;
  vx_gpoint last;
  int current = -1;
  int last_sec = -1, last_line = -1;
  if (range)
    it->SetAt(range->wpBegin);
  else
    it->SetAt(0);
  while (it->NextWord()) {
    pdf_vt_wordplace place = it->GetAt();
    if (range && place > range->wpEnd) break;
    pdf_vt_word word;
    bool has_word = it->GetWord(word) != 0;
    auto move_to = [&](vx_gpoint point) {
      point.x += offset.x;
      point.y += offset.y;
      // Td moves relative to the previous position, so differences are written: points (10, 700)
      // and (10, 688) give "10 700 Td" and then "0 -12 Td".
      if (point != last) {
        body << point.x - last.x << " " << point.y - last.y << " Td\n";
        last = point;
      }
    };
    if (continuous) {
      if (place.nSec != last_sec || place.nLine != last_line) {
        // The gathered text belongs to the line before, so it must be shown before the position
        // moves.
        WriteShow(body, pending);
        pending = vx_string();
        pdf_vt_line line;
        if (has_word)
          move_to(word.ptPos);
        else if (it->GetLine(line))
          move_to(line.ptPos);
      }
      if (has_word) {
        if (word.nFont != current) {
          // The same holds for a font change: what is pending was encoded for the old font.
          WriteShow(body, pending);
          pending = vx_string();
          WriteFont(body, font_map, word.nFont, word.fSize);
          current = word.nFont;
        }
        pending += GetPDFWordString(font_map, current, word.wChar, sub_word);
      }
      last_sec = place.nSec;
      last_line = place.nLine;
    } else if (has_word) {
      move_to(word.ptPos);
      if (word.nFont != current) {
        WriteFont(body, font_map, word.nFont, word.fSize);
        current = word.nFont;
      }
      WriteShow(body, GetPDFWordString(font_map, word.nFont, word.wChar, sub_word));
    }
  }
  // The last run has no following line or font change to flush it.
  WriteShow(body, pending);
  if (body.GetSize() == 0) return vx_string();
  vx_bytetext_buf out;
  // Scale and spacing go in front of the text they affect, and are left out at their defaults of
  // 100 and about 0.
  if (edit->GetHorzScale() != 100) out << edit->GetHorzScale() << " Tz\n";
  float space = edit->GetCharSpace();
  if (space >= 0.0001f || space <= -0.0001f) out << space << " Tc\n";
  out << body;
  return out.GetString();
}

vx_string IVXE_Edit::GetSelectAppearanceStream(IVXE_Edit* edit, const vx_gpoint& offset,
                                               const pdf_vt_wordrange* range) {
  if (!range || range->wpBegin == range->wpEnd) return vx_string();
  IVXE_Iterator* it = edit->GetIterator();
  if (!it) return vx_string();
  vx_bytetext_buf out;
  it->SetAt(range->wpBegin);
  while (it->NextWord()) {
    if (it->GetAt() > range->wpEnd) break;
    pdf_vt_word word;
    pdf_vt_line line;
    // Places that hold no character, such as a paragraph's start, give no rectangle.
    if (!it->GetWord(word) || !it->GetLine(line)) continue;
    // The height comes from the line, not the character, so mixed sizes give an even band: a
    // baseline at 700 with ascent 9 and descent -3 starts at 697 and is 12 high.
    out << word.ptPos.x + offset.x << " " << line.ptPos.y + line.fDescent << " " << word.fWidth
        << " " << line.fAscent - line.fDescent << " re\nf\n";
  }
  return out.GetString();
}

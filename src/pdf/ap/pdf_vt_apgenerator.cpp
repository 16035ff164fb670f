// Colours, borders and laid-out text as content-stream operators.
#include "pdf/pdf_vt_apgenerator.h"

#include <math.h>

#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_simple_parser.h"
#include "pdf/pdf_text.h"
#include "vx/vx_buffer.h"

namespace {

// A plain decimal: sign, digits, point, digits; no exponent.
float ReadDecimal(const vx_stringc& word) {
  // Each read is checked against n, so the word needs no terminating zero. Scanning stops at the
  // first character that does not fit: "-.5x" gives -0.5, and a word without digits gives 0.
  const char* p = (const char*)word.GetPtr();
  int n = word.GetLength();
  int i = 0;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  double value = 0;
  while (i < n && p[i] >= '0' && p[i] <= '9') value = value * 10 + (p[i++] - '0');
  if (i < n && p[i] == '.') {
    i++;
    double scale = 0.1;
    while (i < n && p[i] >= '0' && p[i] <= '9') {
      value += (p[i++] - '0') * scale;
      scale /= 10;
    }
  }
  // Keeps the conversion below within the range of a float. A long run of digits can pass that
  // range and even make the double infinite.
  if (value > 3.4e38) value = 3.4e38;
  return (float)(negative ? -value : value);
}

// Colour parts outside 0..1 are clamped, so a hostile DA cannot write
// operands that viewers reject.
float Part(float v) { return isfinite(v) ? PDF_ClipFloat(v) : 0; }

// "x y op" lines of a border.
void Line(vx_bytetext_buf& out, float a, float b, const char* op) {
  out << a << " " << b << " " << op << "\n";
}
void Rect(vx_bytetext_buf& out, float a, float b, float c, float d, const char* op) {
  out << a << " " << b << " " << c << " " << d << " " << op << "\n";
}

}  // namespace

// Turns the colour operator of a default appearance string into a colour type: 1 for grey, 2 for
// RGB, 3 for CMYK. "/Helv 12 Tf 1 0 0 rg" gives type 2 with 1, 0, 0. Without one of the three
// operators the colour stays as its constructor leaves it.
pdf_vt_color ParseColor(const vx_string& da) {
  pdf_vt_color color;
  if (da.IsEmpty()) return color;
  pdf_simple_parser parser(da);
  // A successful search leaves the parser in front of the operands, so the GetWord calls read them
  // in the order they are written.
  if (parser.FindTagParam("g", 1)) {
    color.nColorType = 1;
    color.fColor1 = Part(ReadDecimal(parser.GetWord()));
    return color;
  }
  // The next operator is looked for from the start again, since the search before may have moved
  // through the string.
  parser.SetPos(0);
  if (parser.FindTagParam("rg", 3)) {
    color.nColorType = 2;
    color.fColor1 = Part(ReadDecimal(parser.GetWord()));
    color.fColor2 = Part(ReadDecimal(parser.GetWord()));
    color.fColor3 = Part(ReadDecimal(parser.GetWord()));
    return color;
  }
  parser.SetPos(0);
  if (parser.FindTagParam("k", 4)) {
    color.nColorType = 3;
    color.fColor1 = Part(ReadDecimal(parser.GetWord()));
    color.fColor2 = Part(ReadDecimal(parser.GetWord()));
    color.fColor3 = Part(ReadDecimal(parser.GetWord()));
    color.fColor4 = Part(ReadDecimal(parser.GetWord()));
  }
  return color;
}

// The number of entries alone decides the colour space: [0.5] is grey, [1 0 0] is RGB and four
// entries are CMYK. With another length, zero included, the colour stays as constructed.
pdf_vt_color ParseColor(const pdf_array& array) {
  pdf_vt_color color;
  switch (array.GetCount()) {
    case 1:
      color.nColorType = 1;
      color.fColor1 = Part(array.GetNumber(0));
      break;
    case 3:
      color.nColorType = 2;
      color.fColor1 = Part(array.GetNumber(0));
      color.fColor2 = Part(array.GetNumber(1));
      color.fColor3 = Part(array.GetNumber(2));
      break;
    case 4:
      color.nColorType = 3;
      color.fColor1 = Part(array.GetNumber(0));
      color.fColor2 = Part(array.GetNumber(1));
      color.fColor3 = Part(array.GetNumber(2));
      color.fColor4 = Part(array.GetNumber(3));
      break;
    default:
      break;
  }
  return color;
}

// A non-zero fill picks the lower-case operators, which set the colour for filling; zero picks the
// upper-case ones for stroking. Type 2 with 1, 0, 0 gives "1 0 0 rg" or "1 0 0 RG". A type outside
// 1 to 3 gives an empty string, which GenerateBorderAP takes as a sign to leave that part out.
vx_string pdf_vt_apgenerator::GenerateColorAP(const pdf_vt_color& color, const int& fill) {
  vx_bytetext_buf out;
  switch (color.nColorType) {
    case 1:
      out << color.fColor1 << " " << (fill ? "g" : "G") << "\n";
      break;
    case 2:
      out << color.fColor1 << " " << color.fColor2 << " " << color.fColor3 << " "
          << (fill ? "rg" : "RG") << "\n";
      break;
    case 3:
      out << color.fColor1 << " " << color.fColor2 << " " << color.fColor3 << " " << color.fColor4
          << " " << (fill ? "k" : "K") << "\n";
      break;
    default:
      break;
  }
  return vx_string(out.GetCStr(), out.GetLength());
}

// Draws the border inside rect, so that nothing is painted beyond its edges. The operators change
// colour, line width and dash without restoring them, so a caller wraps the result in q and Q.
vx_string pdf_vt_apgenerator::GenerateBorderAP(const pdf_rect& rect, float width,
                                               const pdf_vt_color& color,
                                               const pdf_vt_color& upper_left,
                                               const pdf_vt_color& lower_right, int style,
                                               const pdf_vt_dash& dash) {
  vx_bytetext_buf out;
  // Written as a negation so that a NaN width is turned away too, along with zero and negative
  // ones.
  if (!(width > 0) || !isfinite(width)) return vx_string();
  const float L = rect.left, R = rect.right, B = rect.bottom, T = rect.top;
  const float h = width / 2;
  switch (style) {
    // The width is split in two: an outer ring of h in the border colour, and inside it a band of
    // h in the two shades. In a box of 100 by 20 with width 2, the ring covers 0 to 1 from the
    // edge and the band 1 to 2.
    case PDF_BORDER_BEVELED:
    case PDF_BORDER_INSET: {
      vx_string shade = GenerateColorAP(upper_left, 1);
      if (!shade.IsEmpty()) {
        out << shade;
        // An L-shaped polygon along the left and top sides. Its ends are cut diagonally at the
        // lower left and upper right corners, where the other shade's polygon meets it.
        Line(out, L + h, B + h, "m");
        Line(out, L + h, T - h, "l");
        Line(out, R - h, T - h, "l");
        Line(out, R - 2 * h, T - 2 * h, "l");
        Line(out, L + 2 * h, T - 2 * h, "l");
        Line(out, L + 2 * h, B + 2 * h, "l f");
      }
      shade = GenerateColorAP(lower_right, 1);
      if (!shade.IsEmpty()) {
        out << shade;
        Line(out, R - h, T - h, "m");
        Line(out, R - h, B + h, "l");
        Line(out, L + h, B + h, "l");
        Line(out, L + 2 * h, B + 2 * h, "l");
        Line(out, R - 2 * h, B + 2 * h, "l");
        Line(out, R - 2 * h, T - 2 * h, "l f");
      }
      vx_string ring = GenerateColorAP(color, 1);
      if (!ring.IsEmpty()) {
        out << ring;
        // Both rectangles belong to one path, and f* fills by the even-odd rule. That leaves the
        // inner one open; a plain f would fill it, as both run in the same direction.
        Rect(out, L, B, R - L, T - B, "re");
        Rect(out, L + h, B + h, R - L - 2 * h, T - B - 2 * h, "re f*");
      }
      break;
    }
    case PDF_BORDER_DASH: {
      vx_string stroke = GenerateColorAP(color, 0);
      if (stroke.IsEmpty()) break;
      out << stroke;
      // A gap of 0 would draw the line solid, so a lone dash length stands
      // for equal dashes and gaps; a dash of 0 or less takes the default 3.
      int on = dash.nDash > 0 ? dash.nDash : 3;
      int phase = dash.nPhase > 0 ? dash.nPhase : 0;
      out << width << " w [" << on;
      if (dash.nGap > 0) out << " " << dash.nGap;
      out << "] " << phase << " d\n";
      // The path runs h inside the edges because a stroke spreads half its width to either side.
      // This way its outer side lies exactly on the rectangle.
      Line(out, L + h, B + h, "m");
      Line(out, L + h, T - h, "l");
      Line(out, R - h, T - h, "l");
      Line(out, R - h, B + h, "l");
      Line(out, L + h, B + h, "l S");
      break;
    }
    case PDF_BORDER_UNDERLINE: {
      vx_string stroke = GenerateColorAP(color, 0);
      if (stroke.IsEmpty()) break;
      out << stroke;
      out << width << " w\n";
      // Raised by h, so the lower side of the stroke rests on the bottom edge instead of falling
      // half outside it.
      Line(out, L, B + h, "m");
      Line(out, R, B + h, "l S");
      break;
    }
    default: {
      vx_string fill = GenerateColorAP(color, 1);
      if (fill.IsEmpty()) break;
      out << fill;
      // The same even-odd frame as above, here at full width: for a box of 100 by 20 and width 1
      // the inner rectangle is "1 1 98 18 re".
      Rect(out, L, B, R - L, T - B, "re");
      Rect(out, L + width, B + width, R - L - 2 * width, T - B - 2 * width, "re");
      out << "f*\n";
      break;
    }
  }
  return vx_string(out.GetCStr(), out.GetLength());
}

namespace {

// Builds the operators of one text object.
class edit_writer {
 public:
  edit_writer(pdfi_vt_fontmapper* map, unsigned short substitute)
      : m_pMap(map), m_Substitute(substitute) {}

  // The move is written with the first word shown there, so that an empty
  // line or value writes nothing.
  void MoveTo(const vx_gpoint& point) {
    // Text still pending must be flushed before the target changes. SelectFont writes the move
    // ahead of the pending string, which would otherwise be shown at the new place.
    m_Target = point;
    m_bMovePending = true;
  }

  void WriteMove() {
    if (!m_bMovePending) return;
    m_bMovePending = false;
    // Td counts from the start of the current line, not from the page origin, so the difference to
    // the last move is written: from 10, 50 to 10, 36 gives "0 -14 Td". m_Last starts at 0, 0,
    // where BT puts the text position.
    if (m_Target.x == m_Last.x && m_Target.y == m_Last.y) return;
    m_Out << m_Target.x - m_Last.x << " " << m_Target.y - m_Last.y << " Td\n";
    m_Last = m_Target;
  }

  void SelectFont(int font, float size) {
    WriteMove();
    if (font == m_CurFont) return;
    // The pending characters are encoded for the old font and have to be shown before Tf switches
    // to the new one.
    FlushString();
    m_CurFont = font;
    vx_string alias = m_pMap->GetPDFFontAlias(font);
    if (!alias.IsEmpty() && size > 0)
      m_Out << "/" << PDF_NameEncode(alias) << " " << size << " Tf\n";
  }

  void AppendWord(int font, wchar_t ch) {
    // The substitute goes out as a byte of its own, past the font's encoding, and stands for
    // whatever character was laid out.
    if (m_Substitute) {
      m_Pending += (char)m_Substitute;
      return;
    }
    pdf_font* pdffont = m_pMap->GetPDFFont(font);
    if (!pdffont) return;
    const vx_string& base = pdffont->GetBaseFont();
    // These two fonts have their own built-in encoding, so the low byte of the character is used
    // as the code: U+F0B7 becomes 0xB7.
    if (base == "Symbol" || base == "ZapfDingbats") {
      m_Pending += (char)(ch & 0xFF);
      return;
    }
    uint32_t code = pdffont->CharCodeFromUnicode(ch);
    // A character the font has no code for is dropped, and the text goes on with the next one.
    if (code == PDFFONT_NO_CODE) return;
    char bytes[4];
    int n = pdffont->AppendChar(bytes, code);
    if (n > 0 && n <= 4) m_Pending += vx_stringc(bytes, n);
  }

  void FlushString() {
    if (m_Pending.IsEmpty()) return;
    m_Out << PDF_EncodeString(m_Pending, 0) << " Tj\n";
    m_Pending.Empty();
  }

  vx_string Result() {
    FlushString();
    return vx_string(m_Out.GetCStr(), m_Out.GetLength());
  }

 private:
  pdfi_vt_fontmapper* m_pMap;
  unsigned short m_Substitute;
  vx_bytetext_buf m_Out;
  vx_string m_Pending;
  vx_gpoint m_Last = vx_gpoint(0, 0);
  vx_gpoint m_Target;
  bool m_bMovePending = false;
  int m_CurFont = -1;
};

bool PastRange(const pdf_vt_wordplace& place, const pdf_vt_wordrange* range) {
  // The end place itself still belongs to the range. A null range sets no limit.
  return range && place.Compare(range->wpEnd) > 0;
}

}  // namespace

vx_string pdf_vt_apgenerator::GenerateEditAP(pdfi_vt_fontmapper* font_map,
                                             pdf_vt_iterator* iterator, const vx_gpoint& offset,
                                             int continuous, unsigned short substitute,
                                             const pdf_vt_wordrange* range) {
  if (!iterator || !font_map) return vx_string();
  edit_writer writer(font_map, substitute);
  // Without a range the walk starts at index -1, the place before the first word of the first
  // line.
  iterator->SetAt(range ? range->wpBegin : pdf_vt_wordplace(0, 0, -1));
  pdf_vt_wordplace previous(-1, -1, -1);
  bool first = true;
  do {
    pdf_vt_wordplace place = iterator->GetAt();
    if (PastRange(place, range)) break;
    pdf_vt_word word;
    bool has_word = iterator->GetWord(word);
    if (continuous) {
      // In continuous mode a line is positioned once and its words collect in one string. Only a
      // change of section or line, or the first place visited, starts a new move.
      if (first || place.nSec != previous.nSec || place.nLine != previous.nLine) {
        // A new line: the pending string ends with the old one.
        writer.FlushString();
        vx_gpoint at;
        if (has_word) {
          at = word.ptPos;
        } else {
          pdf_vt_line line;
          if (!iterator->GetLine(line)) {
            previous = place;
            first = false;
            // In a do loop this jumps to the condition, so the iterator still moves on to the next
            // word.
            continue;
          }
          at = line.ptPos;
        }
        writer.MoveTo(vx_gpoint(at.x + offset.x, at.y + offset.y));
      }
      if (has_word) {
        writer.SelectFont(word.nFont, word.fSize);
        writer.AppendWord(word.nFont, word.wChar);
      }
    } else if (has_word) {
      // Here each word gets its own move and its own string, which keeps characters in the places
      // the layout gave them, as in a comb field.
      writer.MoveTo(vx_gpoint(word.ptPos.x + offset.x, word.ptPos.y + offset.y));
      writer.SelectFont(word.nFont, word.fSize);
      writer.AppendWord(word.nFont, word.wChar);
      writer.FlushString();
    }
    previous = place;
    first = false;
  } while (iterator->NextWord());
  return writer.Result();
}

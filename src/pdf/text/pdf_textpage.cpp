// Text pages: the characters of parsed page objects with their places, and
// the layout between them that turns glyph runs into lines and words.
#include "pdf/pdf_textpage.h"

#include <math.h>

#include <algorithm>

#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_simplefont.h"
#include "pdf/pdf_textobj.h"

namespace {

// Forms drawn inside forms deeper than this add no text; the parser stops
// well before, this only guards against a cycle in hand-made lists.
const int kMaxFormDepth = 64;

// Layout thresholds in font sizes. A gap wider than kWordGap between two
// glyphs of a line is a space; a step back of more than kLineBack, or a
// baseline shift of kLineShift or more, starts a new line. They follow
// what common extractors do, so copied text matches theirs.
const float kWordGap = 0.15f;
const float kLineBack = 0.2f;
const float kLineShift = 0.5f;
// A word ends where the size changes by more than kWordSizeChange or the
// baseline moves by more than kWordBaselineShift, in font sizes.
const float kWordSizeChange = 0.1f;
const float kWordBaselineShift = 0.1f;
// A point this far (in font sizes) beside a character along its line, in
// a gap no other character fills, still finds it.
const float kHitSlack = 0.05f;
// Directions closer than this cosine are one direction.
const float kSameDirection = 0.95f;

vx_gpoint Sub(const vx_gpoint& a, const vx_gpoint& b) { return vx_gpoint(a.x - b.x, a.y - b.y); }
float Dot(const vx_gpoint& a, const vx_gpoint& b) { return a.x * b.x + a.y * b.y; }
float Length(const vx_gpoint& a) { return sqrtf(a.x * a.x + a.y * a.y); }

vx_gpoint Unit(float x, float y) {
  float len = sqrtf(x * x + y * y);
  return len > 0 ? vx_gpoint(x / len, y / len) : vx_gpoint(1, 0);
}

vx_gpoint Apply(const vx_matrix& m, float x, float y) {
  m.TransformPoint(x, y);
  return vx_gpoint(x, y);
}

// The letters a typographic ligature stands for; null for other characters.
const char* LigatureLetters(uint32_t u) {
  static const char* const kLetters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  return u >= 0xFB00 && u <= 0xFB06 ? kLetters[u - 0xFB00] : nullptr;
}

bool IsSpace(uint32_t u) { return u == 0x20 || u == 0xA0 || u == 0x3000 || u == '\t'; }

// Letters and digits join into words; punctuation, symbols and spaces
// stand alone. Beyond ASCII the ranges of punctuation and symbols are
// excluded, which keeps the answer independent of the process locale.
bool IsWordChar(uint32_t u) {
  if (u < 0x80) return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
  if (u < 0xC0) return u == 0xAA || u == 0xB5 || u == 0xBA;
  if (u == 0xD7 || u == 0xF7) return false;
  if (u >= 0x2000 && u <= 0x2BFF) return false;  // punctuation, symbols, arrows, maths
  if (u >= 0x3000 && u <= 0x303F) return false;  // CJK punctuation
  if (u >= 0xFE30 && u <= 0xFE4F) return false;
  if ((u >= 0xFF01 && u <= 0xFF0F) || (u >= 0xFF1A && u <= 0xFF20)) return false;
  if (u >= 0xE000 && u <= 0xF8FF) return false;  // private use
  return true;
}

// True when the point lies inside the convex quad (either winding).
bool QuadContains(const vx_gpoint* q, float x, float y) {
  int sign = 0;
  for (int i = 0; i < 4; i++) {
    const vx_gpoint& a = q[i];
    const vx_gpoint& b = q[(i + 1) % 4];
    float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s == 0) continue;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

pdf_rect QuadBox(const vx_gpoint* q) { return pdf_rect::GetBBox(q, 4); }

// Ascent and descent of a text's font in thousandths of the font size: the
// descriptor's, else the published metrics of a standard font shown by a
// substitute (whose own would move boxes), else the font box, else a usual
// pair.
void FontExtent(pdf_font* font, float& ascent, float& descent) {
  static const short kStandard[14][2] = {
      {629, -157}, {629, -157}, {629, -157}, {629, -157}, {718, -207}, {718, -207},  {718, -207},
      {718, -207}, {683, -217}, {683, -217}, {683, -217}, {683, -217}, {1010, -293}, {820, -143}};
  pdf_dictionary* descriptor =
      font->GetFontDict() ? font->GetFontDict()->GetDict("FontDescriptor") : nullptr;
  if (font->GetFontType() == PDFFONT_TYPE1 && !(descriptor && descriptor->KeyExist("Ascent"))) {
    const pdf_type1_font* type1 = static_cast<const pdf_type1_font*>(font);
    if (type1->IsStandardFont()) {
      ascent = kStandard[type1->GetStandardIndex()][0];
      descent = kStandard[type1->GetStandardIndex()][1];
      return;
    }
  }
  ascent = (float)font->GetAscent();
  descent = (float)font->GetDescent();
  if (!(ascent > descent)) {
    const int* box = font->GetFontBBox();
    ascent = (float)std::max(box[1], box[3]);
    descent = (float)std::min(box[1], box[3]);
  }
  if (!(ascent > descent)) {
    ascent = 800;
    descent = -200;
  }
  if (descent > 0) descent = 0;
}

}  // namespace

pdf_textpage::pdf_textpage() : m_LastShown(-1) {}

pdf_textpage::~pdf_textpage() {}

void pdf_textpage::Clear() {
  m_Chars.clear();
  m_LastShown = -1;
}

const pdf_textpage_char* pdf_textpage::GetChar(int index) const {
  return index >= 0 && index < CountChars() ? &m_Chars[(size_t)index] : nullptr;
}

void pdf_textpage::AddObjects(const pdf_pageobjects* list, const vx_matrix* matrix,
                              const pdf_rect* clip) {
  if (!list) return;
  AddList(list, matrix ? *matrix : vx_matrix(), clip, 0);
}

void pdf_textpage::AddForm(const pdf_form* form, const vx_matrix* matrix,
                           const pdf_pageobject_text* previous) {
  if (!form) return;
  int last = -1;
  if (previous) {
    for (int i = CountChars() - 1; i >= 0 && last < 0; i--)
      if (m_Chars[(size_t)i].m_pTextObj == previous) last = i;
  }
  // Without the text it follows, the form's text starts a line of its own.
  if (last < 0 && m_LastShown >= 0) {
    AddGenerated('\n');
    m_LastShown = -1;
  } else if (last >= 0) {
    m_LastShown = last;
  }
  AddList(form, matrix ? *matrix : vx_matrix(), nullptr, 0);
}

void pdf_textpage::AddList(const pdf_pageobjects* list, const vx_matrix& matrix,
                           const pdf_rect* clip, int depth) {
  if (depth > kMaxFormDepth) return;
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) {
    const pdf_pageobject* obj = list->GetNextObject(pos);
    if (obj->m_Type == PDFPAGE_TEXT) {
      AddTextObject(static_cast<const pdf_pageobject_text*>(obj), matrix, clip);
    } else if (obj->m_Type == PDFPAGE_FORM) {
      const pdf_pageobject_form* placed = static_cast<const pdf_pageobject_form*>(obj);
      if (!placed->m_pForm) continue;
      vx_matrix inner = placed->m_Matrix;
      inner.Concat(matrix);
      AddList(placed->m_pForm, inner, clip, depth + 1);
    }
  }
}

void pdf_textpage::AddTextObject(const pdf_pageobject_text* obj, const vx_matrix& matrix,
                                 const pdf_rect* clip) {
  if (obj->m_TextState.IsNull()) return;
  pdf_font* font = obj->m_TextState->m_pFont;
  int chars = obj->CountChars();
  if (!font || chars <= 0) return;
  float size = obj->m_TextState->m_FontSize;
  vx_matrix tm;
  obj->GetTextMatrix(&tm);
  tm.Concat(matrix);
  bool vertical = font->GetFontType() == PDFFONT_CIDFONT && font->IsVertWriting();
  float ascent = 0, descent = 0;
  FontExtent(font, ascent, descent);
  ascent = ascent * size / 1000;
  descent = descent * size / 1000;
  float page_size = fabsf(size) * Length(Sub(Apply(tm, 0, 1), Apply(tm, 0, 0)));
  if (page_size == 0) page_size = fabsf(size) * Length(Sub(Apply(tm, 1, 0), Apply(tm, 0, 0)));
  vx_gpoint direction = vertical ? Unit(Apply(tm, 0, -1).x - tm.e, Apply(tm, 0, -1).y - tm.f)
                                 : Unit(Apply(tm, 1, 0).x - tm.e, Apply(tm, 1, 0).y - tm.f);

  std::vector<float> positions((size_t)chars * 2);
  obj->CalcCharPos(positions.data());
  for (int i = 0; i < chars; i++) {
    uint32_t code = 0;
    float kerning = 0;
    obj->GetCharInfo(i, code, kerning);
    float start = positions[(size_t)i * 2], end = positions[(size_t)i * 2 + 1];
    vx_gpoint quad[4], origin;
    if (!vertical) {
      quad[0] = Apply(tm, start, descent);
      quad[1] = Apply(tm, end, descent);
      quad[2] = Apply(tm, end, ascent);
      quad[3] = Apply(tm, start, ascent);
      origin = Apply(tm, start, 0);
    } else {
      // Vertical advances run down the page: the glyph sits below its
      // origin, one font size wide and centred on the line.
      float half = fabsf(size) / 2;
      quad[0] = Apply(tm, -half, start);
      quad[1] = Apply(tm, -half, end);
      quad[2] = Apply(tm, half, end);
      quad[3] = Apply(tm, half, start);
      origin = Apply(tm, 0, start);
    }
    if (clip && !clip->Contains(origin.x, origin.y)) continue;
    vx_wstring text = font->UnicodeFromCharCode(code);
    // Ligatures a glyph name gives are spelt out, so search and copy find
    // their letters; a ToUnicode map's text is kept as its author wrote it.
    bool spell = !font->HasMappedText(code);
    std::vector<uint32_t> units;
    for (int k = 0; k < text.GetLength(); k++) {
      uint32_t u = (uint32_t)text.GetAt(k);
      if (u == 0 || u >= 0x110000 || (u >= 0xD800 && u <= 0xDFFF)) continue;
      const char* letters = spell ? LigatureLetters(u) : nullptr;
      if (letters) {
        for (const char* l = letters; *l; l++) units.push_back((uint32_t)*l);
      } else {
        units.push_back(u);
      }
    }
    int n = (int)units.size();
    for (int k = 0; k < n; k++) {
      // Several characters of one glyph share its advance in equal parts.
      float t0 = (float)k / n, t1 = (float)(k + 1) / n;
      pdf_textpage_char c;
      c.m_Unicode = units[(size_t)k];
      c.m_Flag = PDFTEXT_CHAR_NORMAL;
      c.m_pTextObj = obj;
      c.m_CharIndex = i;
      c.m_CharCode = code;
      c.m_FontSize = page_size;
      c.m_Direction = direction;
      vx_gpoint lo = Sub(quad[1], quad[0]), hi = Sub(quad[2], quad[3]);
      c.m_Quad[0] = vx_gpoint(quad[0].x + lo.x * t0, quad[0].y + lo.y * t0);
      c.m_Quad[1] = vx_gpoint(quad[0].x + lo.x * t1, quad[0].y + lo.y * t1);
      c.m_Quad[2] = vx_gpoint(quad[3].x + hi.x * t1, quad[3].y + hi.y * t1);
      c.m_Quad[3] = vx_gpoint(quad[3].x + hi.x * t0, quad[3].y + hi.y * t0);
      vx_gpoint step = Sub(Apply(tm, vertical ? 0 : end, vertical ? end : 0), origin);
      c.m_Origin = vx_gpoint(origin.x + step.x * t0, origin.y + step.y * t0);
      c.m_BBox = QuadBox(c.m_Quad);
      AddSeparator(c);
      m_Chars.push_back(c);
      m_LastShown = CountChars() - 1;
    }
  }
}

void pdf_textpage::AddSeparator(const pdf_textpage_char& next) {
  if (m_LastShown < 0) return;
  const pdf_textpage_char& prev = m_Chars[(size_t)m_LastShown];
  float size = prev.m_FontSize > 0 ? prev.m_FontSize : next.m_FontSize;
  if (!(size > 0)) size = 1;
  const vx_gpoint& u = prev.m_Direction;
  vx_gpoint v(-u.y, u.x);
  bool line_break = Dot(u, next.m_Direction) < kSameDirection;
  if (!line_break) {
    vx_gpoint prev_end(prev.m_Origin.x + (prev.m_Quad[1].x - prev.m_Quad[0].x),
                       prev.m_Origin.y + (prev.m_Quad[1].y - prev.m_Quad[0].y));
    float along = Dot(Sub(next.m_Origin, prev_end), u);
    float across = Dot(Sub(next.m_Origin, prev.m_Origin), v);
    if (fabsf(across) >= kLineShift * size || along < -kLineBack * size) {
      line_break = true;
    } else if (along > kWordGap * size && !IsSpace(prev.m_Unicode) && !IsSpace(next.m_Unicode)) {
      AddGenerated(' ');
    }
  }
  if (line_break) AddGenerated('\n');
}

void pdf_textpage::AddGenerated(uint32_t unicode) {
  pdf_textpage_char c = pdf_textpage_char();
  c.m_Unicode = unicode;
  c.m_Flag = PDFTEXT_CHAR_GENERATED;
  c.m_pTextObj = nullptr;
  c.m_CharIndex = -1;
  c.m_CharCode = 0;
  if (m_LastShown >= 0) {
    // It stands at the end of the character before it, without extent.
    const pdf_textpage_char& prev = m_Chars[(size_t)m_LastShown];
    c.m_FontSize = prev.m_FontSize;
    c.m_Direction = prev.m_Direction;
    c.m_Origin = vx_gpoint(prev.m_Origin.x + (prev.m_Quad[1].x - prev.m_Quad[0].x),
                           prev.m_Origin.y + (prev.m_Quad[1].y - prev.m_Quad[0].y));
    c.m_Quad[0] = c.m_Quad[3] = prev.m_Quad[1];
    c.m_Quad[1] = prev.m_Quad[1];
    c.m_Quad[2] = prev.m_Quad[2];
    c.m_Quad[3] = prev.m_Quad[2];
    c.m_BBox = QuadBox(c.m_Quad);
  }
  m_Chars.push_back(c);
}

int pdf_textpage::ClipRange(int& first, int& count) const {
  int total = CountChars();
  if (first < 0) first = 0;
  if (first >= total) return 0;
  if (count < 0 || count > total - first) count = total - first;
  return count > 0;
}

vx_wstring pdf_textpage::GetText(int first, int count) const {
  vx_wstring text;
  if (!ClipRange(first, count)) return text;
  std::vector<wchar_t> buffer((size_t)count);
  for (int i = 0; i < count; i++)
    buffer[(size_t)i] = (wchar_t)m_Chars[(size_t)(first + i)].m_Unicode;
  return vx_wstring(buffer.data(), count);
}

int pdf_textpage::GetIndexAtPoint(float x, float y) const {
  for (int i = 0; i < CountChars(); i++) {
    const pdf_textpage_char& c = m_Chars[(size_t)i];
    if (c.m_Flag == PDFTEXT_CHAR_GENERATED || !c.m_BBox.Contains(x, y)) continue;
    if (QuadContains(c.m_Quad, x, y)) return i;
  }
  // Kerning leaves hairline gaps inside words: a point in one belongs to
  // the nearer of the characters around it.
  int best = -1;
  float best_distance = 0;
  for (int i = 0; i < CountChars(); i++) {
    const pdf_textpage_char& c = m_Chars[(size_t)i];
    if (c.m_Flag == PDFTEXT_CHAR_GENERATED) continue;
    float slack = kHitSlack * c.m_FontSize;
    if (x < c.m_BBox.left - slack || x > c.m_BBox.right + slack || y < c.m_BBox.bottom - slack ||
        y > c.m_BBox.top + slack)
      continue;
    vx_gpoint grown[4] = {c.m_Quad[0], c.m_Quad[1], c.m_Quad[2], c.m_Quad[3]};
    const vx_gpoint& u = c.m_Direction;
    for (int k = 0; k < 4; k++) {
      float sign = k == 1 || k == 2 ? 1.0f : -1.0f;
      grown[k].x += u.x * slack * sign;
      grown[k].y += u.y * slack * sign;
    }
    if (!QuadContains(grown, x, y)) continue;
    vx_gpoint middle((c.m_Quad[0].x + c.m_Quad[2].x) / 2, (c.m_Quad[0].y + c.m_Quad[2].y) / 2);
    float distance = fabsf(Dot(Sub(vx_gpoint(x, y), middle), u));
    if (best < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

pdf_text_caret pdf_textpage::GetCaretAtPoint(float x, float y) const {
  pdf_text_caret caret;
  int index = GetIndexAtPoint(x, y);
  bool before = false;
  if (index >= 0) {
    const pdf_textpage_char& c = m_Chars[(size_t)index];
    vx_gpoint mid((c.m_Quad[0].x + c.m_Quad[1].x) / 2, (c.m_Quad[0].y + c.m_Quad[1].y) / 2);
    before = Dot(Sub(vx_gpoint(x, y), mid), c.m_Direction) < 0;
  } else {
    // Beside a line: the nearest end character within half a font size
    // along the line, and within its height across it.
    float best = 0;
    for (int i = 0; i < CountChars(); i++) {
      const pdf_textpage_char& c = m_Chars[(size_t)i];
      if (c.m_Flag == PDFTEXT_CHAR_GENERATED) continue;
      const vx_gpoint& u = c.m_Direction;
      vx_gpoint v(-u.y, u.x);
      vx_gpoint p(x, y);
      float across_lo = Dot(Sub(c.m_Quad[0], c.m_Origin), v);
      float across_hi = Dot(Sub(c.m_Quad[3], c.m_Origin), v);
      float across = Dot(Sub(p, c.m_Origin), v);
      if (across < std::min(across_lo, across_hi) || across > std::max(across_lo, across_hi))
        continue;
      float width = Dot(Sub(c.m_Quad[1], c.m_Quad[0]), u);
      float along = Dot(Sub(p, c.m_Quad[0]), u);
      float reach = c.m_FontSize / 2;
      float distance = along < 0 ? -along : along - width;
      if (distance <= 0 || distance > reach) continue;
      if (index < 0 || distance < best) {
        index = i;
        best = distance;
        before = along < 0;
      }
    }
  }
  if (index < 0) return caret;
  const pdf_textpage_char& c = m_Chars[(size_t)index];
  caret.m_Index = index;
  caret.m_bBefore = before ? 1 : 0;
  caret.m_pTextObj = c.m_pTextObj;
  caret.m_Bottom = before ? c.m_Quad[0] : c.m_Quad[1];
  caret.m_Top = before ? c.m_Quad[3] : c.m_Quad[2];
  vx_gpoint ends[2] = {caret.m_Bottom, caret.m_Top};
  caret.m_Rect = pdf_rect::GetBBox(ends, 2);
  return caret;
}

int pdf_textpage::GetWordRange(int index, int& first, int& last) const {
  const pdf_textpage_char* c = GetChar(index);
  if (!c || c->m_Flag == PDFTEXT_CHAR_GENERATED || IsSpace(c->m_Unicode)) return 0;
  first = last = index;
  if (!IsWordChar(c->m_Unicode)) return 1;
  // Neighbours join when they are letters or digits of the same size on
  // the same baseline: a superscript or subscript ("km" and "2") is a word
  // of its own.
  auto joins = [this](int a, int b) {
    const pdf_textpage_char& x = m_Chars[(size_t)a];
    const pdf_textpage_char& y = m_Chars[(size_t)b];
    if (y.m_Flag == PDFTEXT_CHAR_GENERATED || !IsWordChar(y.m_Unicode)) return false;
    float size = std::max(x.m_FontSize, y.m_FontSize);
    if (fabsf(x.m_FontSize - y.m_FontSize) > kWordSizeChange * size) return false;
    vx_gpoint v(-x.m_Direction.y, x.m_Direction.x);
    return fabsf(Dot(Sub(y.m_Origin, x.m_Origin), v)) <= kWordBaselineShift * size;
  };
  while (first > 0 && joins(first, first - 1)) first--;
  while (last + 1 < CountChars() && joins(last, last + 1)) last++;
  return 1;
}

int pdf_textpage::GetRuns(int first, int count, vx_array_tmpl<pdf_text_run>& runs) const {
  if (!ClipRange(first, count)) return 0;
  int added = 0;
  int run_start = -1, run_end = -1;
  auto flush = [&]() {
    if (run_start < 0) return;
    const pdf_textpage_char& a = m_Chars[(size_t)run_start];
    const pdf_textpage_char& b = m_Chars[(size_t)run_end];
    pdf_text_run run;
    run.m_Points[0] = a.m_Quad[0];
    run.m_Points[1] = b.m_Quad[1];
    run.m_Points[2] = b.m_Quad[2];
    run.m_Points[3] = a.m_Quad[3];
    run.m_pTextObj = a.m_pTextObj;
    runs.Add(run);
    added++;
    run_start = run_end = -1;
  };
  for (int i = first; i < first + count; i++) {
    const pdf_textpage_char& c = m_Chars[(size_t)i];
    if (c.m_Flag == PDFTEXT_CHAR_GENERATED) {
      if (c.m_Unicode == '\n') flush();
      continue;
    }
    if (run_start >= 0 && m_Chars[(size_t)run_start].m_pTextObj != c.m_pTextObj) flush();
    if (run_start < 0) run_start = i;
    run_end = i;
  }
  flush();
  return added;
}

int pdf_textpage::GetRects(int first, int count, vx_array_tmpl<pdf_rect>& rects) const {
  vx_array_tmpl<pdf_text_run> runs;
  int n = GetRuns(first, count, runs);
  for (int i = 0; i < n; i++) rects.Add(QuadBox(runs[i].m_Points));
  return n;
}

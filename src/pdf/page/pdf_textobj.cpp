// Text objects: codes, kerning, character offsets, boxes and words.
#include "pdf/pdf_textobj.h"

#include <string.h>

#include <algorithm>

#include "pdf/pdf_font.h"

pdf_pageobject_text::pdf_pageobject_text()
    : pdf_pageobject(PDFPAGE_TEXT),
      m_PosX(0),
      m_PosY(0),
      m_nChars(0),
      m_pCharCodes(nullptr),
      m_pCharPos(nullptr) {}

pdf_pageobject_text::~pdf_pageobject_text() { FreeArrays(); }

void pdf_pageobject_text::FreeArrays() {
  if (m_nChars > 1) VX_FreeMemory(m_pCharCodes);
  VX_FreeMemory(m_pCharPos);
  m_pCharCodes = nullptr;
  m_pCharPos = nullptr;
  m_nChars = 0;
}

int pdf_pageobject_text::CountChars() const {
  if (m_nChars == 1) return 1;
  int count = 0;
  for (int i = 0; i < m_nChars; i++)
    if (m_pCharCodes[i] != PDF_KERNING_CODE) count++;
  return count;
}

static bool IsVertical(const pdf_font* font) {
  return font && font->GetFontType() == PDFFONT_CIDFONT && font->IsVertWriting();
}

void pdf_pageobject_text::GetItemInfo(int index, pdf_textobject_item* info) const {
  VX_ASSERT(index >= 0 && index < m_nChars);
  info->m_CharCode = CodeAt(index);
  info->m_OriginX = index ? m_pCharPos[index - 1] : 0;
  info->m_OriginY = 0;
  if (info->m_CharCode == PDF_KERNING_CODE || m_TextState.IsNull()) return;
  pdf_font* font = m_TextState->m_pFont;
  if (!IsVertical(font)) return;
  info->m_OriginY = info->m_OriginX;
  info->m_OriginX = 0;
  short vx = 0, vy = 0;
  font->GetVertOrigin(font->CIDFromCharCode(info->m_CharCode), vx, vy);
  float size = m_TextState->m_FontSize;
  info->m_OriginX -= vx * size / 1000;
  info->m_OriginY -= vy * size / 1000;
}

void pdf_pageobject_text::GetCharInfo(int index, uint32_t& code, float& kerning) const {
  if (m_nChars == 0) return;
  if (m_nChars == 1) {
    code = CodeAt(0);
    kerning = 0;
    return;
  }
  int seen = 0;
  for (int i = 0; i < m_nChars; i++) {
    if (m_pCharCodes[i] == PDF_KERNING_CODE) continue;
    if (seen++ != index) continue;
    code = m_pCharCodes[i];
    kerning = i + 1 < m_nChars && m_pCharCodes[i + 1] == PDF_KERNING_CODE ? m_pCharPos[i] : 0;
    return;
  }
}

// The first code point of each character's Unicode, 0 when it has none.
static void CharUnicodes(const pdf_pageobject_text* obj, vx_array_tmpl<uint32_t>& out) {
  pdf_font* font = obj->m_TextState.IsNull() ? nullptr : obj->m_TextState->m_pFont;
  int chars = obj->CountChars();
  for (int i = 0; i < chars; i++) {
    uint32_t code = 0;
    float kerning = 0;
    obj->GetCharInfo(i, code, kerning);
    vx_wstring text = font ? font->UnicodeFromCharCode(code) : vx_wstring();
    out.Add(text.IsEmpty() ? 0 : (uint32_t)text.GetAt(0));
  }
}

static bool IsWordChar(uint32_t u) { return u < 0x2900 && u != 32; }

int pdf_pageobject_text::CountWords() const {
  vx_array_tmpl<uint32_t> unicodes;
  CharUnicodes(this, unicodes);
  int words = 0;
  bool prev_word = false;
  for (int i = 0; i < unicodes.GetSize(); i++) {
    uint32_t u = unicodes[i];
    if (u != 32 && (!IsWordChar(u) || !prev_word)) words++;
    prev_word = IsWordChar(u);
  }
  return words;
}

vx_wstring pdf_pageobject_text::GetWordString(int index) const {
  vx_array_tmpl<uint32_t> unicodes;
  CharUnicodes(this, unicodes);
  vx_wstring word;
  int current = -1;
  bool prev_word = false;
  for (int i = 0; i < unicodes.GetSize(); i++) {
    uint32_t u = unicodes[i];
    if (u != 32 && (!IsWordChar(u) || !prev_word)) current++;
    prev_word = IsWordChar(u);
    if (current == index && u) word += (wchar_t)u;
  }
  return word;
}

void pdf_pageobject_text::GetTextMatrix(vx_matrix* matrix) const {
  if (m_TextState.IsNull()) {
    matrix->Set(1, 0, 0, 1, m_PosX, m_PosY);
    return;
  }
  const float* m = m_TextState->m_Matrix;  // a, c, b, d
  matrix->Set(m[0], m[2], m[1], m[3], m_PosX, m_PosY);
}

void pdf_pageobject_text::SetSegments(const vx_string* segments, const float* kernings, int count) {
  FreeArrays();
  if (count <= 0 || !segments) return;
  pdf_font* font = m_TextState.IsNull() ? nullptr : m_TextState->m_pFont;
  if (!font) return;
  int total = 0;
  for (int i = 0; i < count; i++)
    total += font->CountChar(segments[i].c_str(), segments[i].GetLength());
  int n = total + count - 1;
  if (n <= 1) {
    m_nChars = n < 0 ? 0 : n;
    int offset = 0;
    if (m_nChars == 1)
      SetSingleCode(font->GetNextChar(segments[0].c_str(), segments[0].GetLength(), offset));
    return;
  }
  m_pCharCodes = (uint32_t*)VX_AllocMemory(sizeof(uint32_t) * (size_t)n);
  m_pCharPos = (float*)VX_AllocMemory(sizeof(float) * (size_t)(n - 1));
  if (!m_pCharCodes || !m_pCharPos) {
    VX_FreeMemory(m_pCharCodes);
    VX_FreeMemory(m_pCharPos);
    m_pCharCodes = nullptr;
    m_pCharPos = nullptr;
    return;
  }
  memset(m_pCharPos, 0, sizeof(float) * (size_t)(n - 1));
  int index = 0;
  for (int i = 0; i < count && index < n; i++) {
    int offset = 0;
    int len = segments[i].GetLength();
    while (offset < len && index < n) {
      int before = offset;
      m_pCharCodes[index++] = font->GetNextChar(segments[i].c_str(), len, offset);
      if (offset <= before) break;  // a decoder that does not move on
    }
    // Content can hold segments that decode to no code: a kerning item never
    // comes first, where it would have no character to follow.
    if (i + 1 < count && index < n && index > 0) {
      m_pCharPos[index - 1] = kernings ? kernings[i] : 0;
      m_pCharCodes[index++] = PDF_KERNING_CODE;
    }
  }
  m_nChars = index;
  if (m_nChars == 1) {
    uint32_t code = m_pCharCodes[0];
    VX_FreeMemory(m_pCharCodes);
    VX_FreeMemory(m_pCharPos);
    m_pCharPos = nullptr;
    SetSingleCode(code);
  }
}

void pdf_pageobject_text::SetText(const vx_string& text) {
  SetSegments(&text, nullptr, 1);
  CalcPositionData(nullptr, nullptr, 1.0f, 0);
}

void pdf_pageobject_text::SetText(const vx_string* segments, const float* kernings, int count) {
  SetSegments(segments, kernings, count);
  CalcPositionData(nullptr, nullptr, 1.0f, 0);
}

void pdf_pageobject_text::SetText(int count, const uint32_t* codes, const float* kernings) {
  FreeArrays();
  if (count <= 0 || !codes) {
    CalcPositionData(nullptr, nullptr, 1.0f, 0);
    return;
  }
  int n = count;
  for (int j = 0; j < count - 1; j++)
    if (kernings && kernings[j] != 0) n++;
  if (n < 2) {
    m_nChars = n;
    SetSingleCode(codes[0]);
  } else {
    m_pCharCodes = (uint32_t*)VX_AllocMemory(sizeof(uint32_t) * (size_t)n);
    m_pCharPos = (float*)VX_AllocMemory(sizeof(float) * (size_t)(n - 1));
    if (!m_pCharCodes || !m_pCharPos) {
      VX_FreeMemory(m_pCharCodes);
      VX_FreeMemory(m_pCharPos);
      m_pCharCodes = nullptr;
      m_pCharPos = nullptr;
      return;
    }
    memset(m_pCharPos, 0, sizeof(float) * (size_t)(n - 1));
    int index = 0;
    for (int j = 0; j < count; j++) {
      m_pCharCodes[index++] = codes[j];
      if (j < count - 1 && kernings && kernings[j] != 0) {
        m_pCharPos[index - 1] = kernings[j];
        m_pCharCodes[index++] = PDF_KERNING_CODE;
      }
    }
    m_nChars = n;
  }
  CalcPositionData(nullptr, nullptr, 1.0f, 0);
}

void pdf_pageobject_text::SetData(int count, const uint32_t* codes, const float* positions, float x,
                                  float y) {
  VX_ASSERT(m_nChars == 0);
  m_PosX = x;
  m_PosY = y;
  if (count <= 0) return;
  if (count == 1) {
    m_nChars = 1;
    SetSingleCode(codes[0]);
  } else {
    m_pCharCodes = (uint32_t*)VX_AllocMemory(sizeof(uint32_t) * (size_t)count);
    m_pCharPos = (float*)VX_AllocMemory(sizeof(float) * (size_t)(count - 1));
    if (!m_pCharCodes || !m_pCharPos) {
      VX_FreeMemory(m_pCharCodes);
      VX_FreeMemory(m_pCharPos);
      m_pCharCodes = nullptr;
      m_pCharPos = nullptr;
      return;
    }
    memcpy(m_pCharCodes, codes, sizeof(uint32_t) * (size_t)count);
    memcpy(m_pCharPos, positions, sizeof(float) * (size_t)(count - 1));
    m_nChars = count;
  }
  CalcPositionData(nullptr, nullptr, 1.0f, 0);
}

void pdf_pageobject_text::SetEmpty() {
  FreeArrays();
  m_Left = m_Right = m_PosX;
  m_Bottom = m_Top = m_PosY;
}

void pdf_pageobject_text::SetPosition(float x, float y) {
  float dx = x - m_PosX, dy = y - m_PosY;
  m_PosX = x;
  m_PosY = y;
  m_Left += dx;
  m_Right += dx;
  m_Bottom += dy;
  m_Top += dy;
}

void pdf_pageobject_text::SetTextState(const pdf_text_state& state) {
  m_TextState = state;
  CalcPositionData(nullptr, nullptr, 1.0f, 0);
}

void pdf_pageobject_text::Transform(const vx_matrix& matrix) {
  pdf_text_state_data* text = m_TextState.GetModify();
  vx_matrix m(text->m_Matrix[0], text->m_Matrix[2], text->m_Matrix[1], text->m_Matrix[3], m_PosX,
              m_PosY);
  m.Concat(matrix);
  text->m_Matrix[0] = m.a;
  text->m_Matrix[1] = m.c;
  text->m_Matrix[2] = m.b;
  text->m_Matrix[3] = m.d;
  m_PosX = m.e;
  m_PosY = m.f;
  CalcPositionData(nullptr, nullptr, 1.0f, 0);
}

void pdf_pageobject_text::CopyData(const pdf_pageobject* src) {
  const pdf_pageobject_text* text = static_cast<const pdf_pageobject_text*>(src);
  FreeArrays();
  m_PosX = text->m_PosX;
  m_PosY = text->m_PosY;
  if (text->m_nChars <= 1) {
    m_nChars = text->m_nChars;
    m_pCharCodes = text->m_pCharCodes;
    return;
  }
  int n = text->m_nChars;
  m_pCharCodes = (uint32_t*)VX_AllocMemory(sizeof(uint32_t) * (size_t)n);
  m_pCharPos = (float*)VX_AllocMemory(sizeof(float) * (size_t)(n - 1));
  if (!m_pCharCodes || !m_pCharPos) {
    VX_FreeMemory(m_pCharCodes);
    VX_FreeMemory(m_pCharPos);
    m_pCharCodes = nullptr;
    m_pCharPos = nullptr;
    return;
  }
  memcpy(m_pCharCodes, text->m_pCharCodes, sizeof(uint32_t) * (size_t)n);
  memcpy(m_pCharPos, text->m_pCharPos, sizeof(float) * (size_t)(n - 1));
  m_nChars = n;
}

void pdf_pageobject_text::CalcPositionData(float* advance_x, float* advance_y, float horz_scale,
                                           int level) {
  const pdf_text_state_data* state = m_TextState.GetObject();
  pdf_font* font = state ? state->m_pFont : nullptr;
  bool vertical = IsVertical(font);
  float size = state ? state->m_FontSize : 1.0f;
  float char_space = state ? state->m_CharSpace : 0;
  float word_space = state ? state->m_WordSpace : 0;
  float offset = 0;
  float hmin = 10000, hmax = -10000, vmin = 10000, vmax = -10000;
  int chars = 0;
  for (int i = 0; i < m_nChars; i++) {
    uint32_t code = CodeAt(i);
    if (code == PDF_KERNING_CODE) {
      // A leading kerning item (possible through SetData) has no entry.
      if (i) offset -= m_pCharPos[i - 1] * size / 1000;
      continue;
    }
    chars++;
    if (i) m_pCharPos[i - 1] = offset;
    if (!font) continue;
    vx_rect box;
    font->GetCharBBox(code, box, level);
    float ylo = (float)std::min(box.top, box.bottom), yhi = (float)std::max(box.top, box.bottom);
    float advance;
    if (!vertical) {
      hmin = std::min(hmin, box.left * size / 1000 + offset);
      hmax = std::max(hmax, box.right * size / 1000 + offset);
      vmin = std::min(vmin, ylo);
      vmax = std::max(vmax, yhi);
      advance = font->GetCharWidthF(code, level);
    } else {
      uint16_t cid = font->CIDFromCharCode(code);
      short vx = 0, vy = 0;
      font->GetVertOrigin(cid, vx, vy);
      hmin = std::min(hmin, (float)(box.left - vx));
      hmax = std::max(hmax, (float)(box.right - vx));
      vmin = std::min(vmin, (ylo - vy) * size / 1000 + offset);
      vmax = std::max(vmax, (yhi - vy) * size / 1000 + offset);
      advance = font->GetVertWidth(cid);
    }
    offset += advance * size / 1000;
    if (code == 32 && (font->GetFontType() != PDFFONT_CIDFONT || font->GetCharSize(32) == 1))
      offset += word_space;
    offset += char_space;
  }
  if (advance_x) *advance_x = vertical ? 0 : offset * horz_scale;
  if (advance_y) *advance_y = vertical ? offset : 0;
  if (chars == 0 || !font) {
    m_Left = m_Right = m_PosX;
    m_Bottom = m_Top = m_PosY;
    return;
  }
  pdf_rect box;
  if (!vertical)
    box = pdf_rect(hmin, hmax, vmin * size / 1000, vmax * size / 1000);
  else
    box = pdf_rect(hmin * size / 1000, hmax * size / 1000, vmin, vmax);
  vx_matrix matrix;
  GetTextMatrix(&matrix);
  box.Transform(matrix);
  int mode = state->m_TextMode;
  if (mode == 1 || mode == 2 || mode == 5 || mode == 6) {
    float half = m_GraphState.IsNull() ? 0.5f : m_GraphState->m_fWidth / 2;
    box.left -= half;
    box.right += half;
    box.bottom -= half;
    box.top += half;
  }
  m_Left = box.left;
  m_Right = box.right;
  m_Bottom = box.bottom;
  m_Top = box.top;
}

void pdf_pageobject_text::CalcCharPos(float* positions) const {
  pdf_font* font = m_TextState.IsNull() ? nullptr : m_TextState->m_pFont;
  float size = m_TextState.IsNull() ? 1.0f : m_TextState->m_FontSize;
  bool vertical = IsVertical(font);
  int out = 0;
  for (int i = 0; i < m_nChars; i++) {
    uint32_t code = CodeAt(i);
    if (code == PDF_KERNING_CODE) continue;
    float start = i ? m_pCharPos[i - 1] : 0;
    float advance = 0;
    if (font)
      advance =
          vertical ? font->GetVertWidth(font->CIDFromCharCode(code)) : font->GetCharWidthF(code, 0);
    positions[out++] = start;
    positions[out++] = start + advance * size / 1000;
  }
}

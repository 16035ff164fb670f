// Text operators: text objects, the text matrix and position, the text
// state, and the text-showing operators that become text page objects.
#include <string.h>

#include <vector>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"

// Keeps the text position and text state and turns strings into text page objects. The position is
// held in text space, with a separate line start that the line-moving operators work from.
// AddTextObject converts it to user space, measures the text and advances it. Changes to the text
// matrix, horizontal scale or CTM must be followed by OnChangeTextMatrix, which refreshes the
// combined matrix in the text state. Text in a clipping mode is also copied to a list that becomes
// part of the clip path when the text object ends.
static bool IsVerticalFont(const pdf_font* font) {
  return font && font->GetFontType() == PDFFONT_CIDFONT && font->IsVertWriting();
}

// Combines horizontal scale, text matrix, CTM and content-to-user matrix, in that order. Only the
// linear part is kept, as positions go through ConvertTextSpace. It is stored as a, c, b, d, so b
// and c trade places. With a scale of 0.5 and identity matrices the result is 0.5, 0, 0, 1.
void pdf_stream_content_parser::OnChangeTextMatrix() {
  vx_matrix m(m_pCurStates->m_TextHorzScale, 0, 0, 1, 0, 0);
  m.Concat(m_pCurStates->m_TextMatrix);
  m.Concat(m_pCurStates->m_CTM);
  m.Concat(m_mtContentToUser);
  float* out = m_pCurStates->m_TextState.GetModify()->m_Matrix;
  out[0] = m.a;
  out[1] = m.c;
  out[2] = m.b;
  out[3] = m.d;
}

// Maps a text-space point to user space in place. Horizontal scale is left out because
// ApplyKerning already includes it in m_TextX.
void pdf_stream_content_parser::ConvertTextSpace(float& x, float& y) const {
  m_pCurStates->m_TextMatrix.TransformPoint(x, y);
  m_pCurStates->m_CTM.TransformPoint(x, y);
  m_mtContentToUser.TransformPoint(x, y);
}

// Drops texts still waiting for the end of their text object, giving up the list's reference to
// each.
void pdf_stream_content_parser::ReleaseClipTexts() {
  for (int i = 0; i < m_ClipTextList.GetSize(); i++) m_ClipTextList[i]->Release();
  m_ClipTextList.RemoveAll();
}

// Kerning moves against the writing direction by thousandths of the font
// size; across the line it is scaled horizontally like everything else
// there.
void pdf_stream_content_parser::ApplyKerning(float kerning) {
  const pdf_text_state_data* text = m_pCurStates->m_TextState.GetObject();
  float size = text ? text->m_FontSize : 0;
  if (text && IsVerticalFont(text->m_pFont)) {
    m_pCurStates->m_TextY -= kerning * size / 1000;
    return;
  }
  // At size 10 and full scale, a kerning of 120 moves the position back by 1.2, and at half scale
  // by 0.6. A negative value moves it forward.
  m_pCurStates->m_TextX -= kerning * size / 1000 * m_pCurStates->m_TextHorzScale;
}

// ------------------------------------------------------------------ text objects

void pdf_stream_content_parser::Handle_BeginText() {
  // Only the matrix and positions restart. Font, spacing, leading and rise carry over from the
  // previous text object.
  m_pCurStates->m_TextMatrix.SetIdentity();
  m_pCurStates->m_TextX = m_pCurStates->m_TextY = 0;
  m_pCurStates->m_TextLineX = m_pCurStates->m_TextLineY = 0;
  OnChangeTextMatrix();
}

// Text shown in a clipping mode clips at the end of its text object, even
// when the mode was changed back before ET.
void pdf_stream_content_parser::Handle_EndText() {
  if (m_ClipTextList.GetSize() == 0) return;
  m_pCurStates->m_ClipPath.AppendTexts(m_ClipTextList.GetData(), m_ClipTextList.GetSize());
  // The list is emptied without releasing its texts, unlike in ReleaseClipTexts, since they have
  // just been passed to the clip path.
  m_ClipTextList.RemoveAll();
}

void pdf_stream_content_parser::Handle_SetTextMatrix() {
  // Replaces the text matrix instead of multiplying into it. The positions return to zero because
  // the new matrix sets the line origin.
  m_pCurStates->m_TextMatrix.Set(GetNumber(5), GetNumber(4), GetNumber(3), GetNumber(2),
                                 GetNumber(1), GetNumber(0));
  m_pCurStates->m_TextX = m_pCurStates->m_TextY = 0;
  m_pCurStates->m_TextLineX = m_pCurStates->m_TextLineY = 0;
  OnChangeTextMatrix();
}

void pdf_stream_content_parser::Handle_SetHorzScale() {
  if (m_ParamCount != 1) return;
  // The operand is a percentage, so 50 is stored as 0.5.
  m_pCurStates->m_TextHorzScale = GetNumber(0) / 100;
  OnChangeTextMatrix();
}

// ------------------------------------------------------------------ text state

void pdf_stream_content_parser::Handle_SetFont() {
  float size = GetNumber(0);
  pdf_text_state_data* text = m_pCurStates->m_TextState.GetModify();
  text->m_FontSize = size;
  pdf_font* font = FindFont(m_ParamCount >= 2 ? GetString(1) : vx_string());
  // If no font is found, the previous one stays, but the new size already applies.
  if (font) text->m_pFont = font;
}

void pdf_stream_content_parser::Handle_SetCharSpace() {
  m_pCurStates->m_TextState.GetModify()->m_CharSpace = GetNumber(0);
}

void pdf_stream_content_parser::Handle_SetWordSpace() {
  m_pCurStates->m_TextState.GetModify()->m_WordSpace = GetNumber(0);
}

void pdf_stream_content_parser::Handle_SetTextLeading() {
  m_pCurStates->m_TextLeading = GetNumber(0);
}

void pdf_stream_content_parser::Handle_SetTextRise() { m_pCurStates->m_TextRise = GetNumber(0); }

void pdf_stream_content_parser::Handle_SetTextRenderMode() {
  int mode = GetInteger(0);
  // A mode outside 0 to 7 is ignored and the previous one stays in force.
  if (mode >= 0 && mode <= 7) m_pCurStates->m_TextState.GetModify()->m_TextMode = mode;
}

// ------------------------------------------------------------------ positioning

void pdf_stream_content_parser::Handle_MoveTextPoint() {
  // A lone operand is taken as the vertical move.
  float tx = m_ParamCount >= 2 ? GetNumber(1) : 0;
  m_pCurStates->m_TextLineX += tx;
  m_pCurStates->m_TextLineY += GetNumber(0);
  // The move starts from the line start, not from the end of the text shown. With the line at 0
  // 700 and the position at 120 700, "0 -14 Td" leads to 0 686.
  m_pCurStates->m_TextX = m_pCurStates->m_TextLineX;
  m_pCurStates->m_TextY = m_pCurStates->m_TextLineY;
}

void pdf_stream_content_parser::Handle_MoveTextPoint_SetLeading() {
  Handle_MoveTextPoint();
  // Leading is the downward distance, hence the sign change: "0 -14 TD" sets it to 14, and later
  // T* moves go down by 14.
  m_pCurStates->m_TextLeading = -GetNumber(0);
}

void pdf_stream_content_parser::Handle_MoveToNextLine() {
  m_pCurStates->m_TextLineY -= m_pCurStates->m_TextLeading;
  m_pCurStates->m_TextX = m_pCurStates->m_TextLineX;
  m_pCurStates->m_TextY = m_pCurStates->m_TextLineY;
}

// ------------------------------------------------------------------ showing

void pdf_stream_content_parser::AddTextObject(const vx_string* strings, float initial_kerning,
                                              const float* kernings, int count) {
  // Applied before the checks below, so the position moves even when no object can be made for
  // lack of a font.
  if (initial_kerning != 0) ApplyKerning(initial_kerning);
  const pdf_text_state_data* state = m_pCurStates->m_TextState.GetObject();
  if (count == 0 || !state || !state->m_pFont) return;
  pdf_font* font = state->m_pFont;
  // The render mode is ignored for Type 3 fonts, so their text takes neither the stroke branch nor
  // the clip branch below.
  int mode = font->GetFontType() == PDFFONT_TYPE3 ? 0 : state->m_TextMode;
  pdf_pageobject_text* obj = new pdf_pageobject_text;
  SetGraphicStates(obj, TRUE, TRUE, TRUE);
  // These are the modes that stroke the glyph outlines. They also record the CTM, in the same a,
  // c, b, d order as the text matrix.
  if (mode == 1 || mode == 2 || mode == 5 || mode == 6) {
    float* ctm = obj->m_TextState.GetModify()->m_CTM;
    ctm[0] = m_pCurStates->m_CTM.a;
    ctm[1] = m_pCurStates->m_CTM.c;
    ctm[2] = m_pCurStates->m_CTM.b;
    ctm[3] = m_pCurStates->m_CTM.d;
  }
  obj->SetSegments(strings, kernings, count);
  // The rise is added to a local copy only, so it shifts this object without building up in
  // m_TextY.
  float x = m_pCurStates->m_TextX, y = m_pCurStates->m_TextY + m_pCurStates->m_TextRise;
  ConvertTextSpace(x, y);
  obj->m_PosX = x;
  obj->m_PosY = y;
  float dx = 0, dy = 0;
  obj->CalcPositionData(&dx, &dy, m_pCurStates->m_TextHorzScale, m_Level);
  // The measured advance becomes the starting point of the next text. It must be added after the
  // object's own position was taken.
  m_pCurStates->m_TextX += dx;
  m_pCurStates->m_TextY += dy;
  if (mode >= 4) {
    // Modes 4 to 7 add to the clip. The list gets its own copy, because the original goes to the
    // page object list or is released.
    pdf_pageobject_text* copy = new pdf_pageobject_text;
    copy->Copy(obj);
    m_ClipTextList.Add(copy);
  }
  if (m_pObjectList)
    m_pObjectList->AddObject(obj);
  else
    obj->Release();
  // The number after the last segment has no more text to shift in this object, so it moves the
  // position for whatever is shown next.
  if (kernings && kernings[count - 1] != 0) ApplyKerning(kernings[count - 1]);
}

void pdf_stream_content_parser::Handle_ShowText() {
  vx_string text = GetString(0);
  if (!text.IsEmpty()) AddTextObject(&text, 0, nullptr, 1);
}

void pdf_stream_content_parser::Handle_NextLineShowText() {
  Handle_MoveToNextLine();
  Handle_ShowText();
}

void pdf_stream_content_parser::Handle_NextLineShowText_Space() {
  pdf_text_state_data* text = m_pCurStates->m_TextState.GetModify();
  // Operands are word spacing, character spacing and string, in that order. Both spacings stay set
  // for later text, and one that is absent becomes 0.
  text->m_WordSpace = m_ParamCount >= 3 ? GetNumber(2) : 0;
  text->m_CharSpace = m_ParamCount >= 2 ? GetNumber(1) : 0;
  Handle_MoveToNextLine();
  Handle_ShowText();
}

void pdf_stream_content_parser::Handle_ShowText_Positioning() {
  pdf_object* operand = GetObject(0);
  if (!operand || operand->GetType() != PDFOBJ_ARRAY) return;
  pdf_array* array = static_cast<pdf_array*>(operand);
  int n = array->GetCount();
  int strings = 0;
  for (int i = 0; i < n; i++) {
    pdf_object* item = array->GetElementValue(i);
    if (item && item->GetType() == PDFOBJ_STRING) strings++;
  }
  // An array without strings only moves the position, and each number is applied as kerning in
  // turn.
  if (strings == 0) {
    for (int i = 0; i < n; i++) {
      pdf_object* item = array->GetElementValue(i);
      ApplyKerning(item ? item->GetNumber() : 0);
    }
    return;
  }
  std::vector<vx_string> segments;
  std::vector<float> kernings;
  float initial = 0;
  // Numbers before the first string add up in initial, and later ones in the entry of the string
  // before them. For [(A) 50 () 30 (B)] the segments are A and B with kernings 80 and 0.
  for (int i = 0; i < n; i++) {
    pdf_object* item = array->GetElementValue(i);
    if (!item) continue;
    if (item->GetType() == PDFOBJ_STRING) {
      vx_string text = item->GetString();
      if (text.IsEmpty()) continue;
      segments.push_back(text);
      // Every segment gets a kerning entry, so both vectors keep the same length and
      // kernings.back() belongs to the latest segment.
      kernings.push_back(0.0f);
    } else if (item->GetType() == PDFOBJ_NUMBER) {
      if (segments.empty())
        initial += item->GetNumber();
      else
        kernings.back() += item->GetNumber();
    }
  }
  // Reached when all strings were empty. The numbers still move the position.
  if (segments.empty()) {
    ApplyKerning(initial);
    return;
  }
  AddTextObject(segments.data(), initial, kernings.data(), (int)segments.size());
}

// Path, clipping, graphics-state and colour operators.
#include <string.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_path.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_stream_parser.h"
#include "vx/vx_conv.h"
#include "vx/vx_memory.h"

// Collects path points from content operators until a painting or end-path operator turns them
// into a page object, a clip, or both. The points, the start and current positions and the pending
// clip type are shared parser state. AddPathPoint fills them and AddPathObject consumes and resets
// them. After a move-to, ParsePathObject reads the operators that usually follow directly from the
// lexer and rewinds when it meets something it does not handle. The remaining handlers change the
// current graphics state, save and restore it on a bounded stack, and set fill and stroke colours.
// Operands are numbered from the end, so GetNumber(0) is the last one written.
#define PATH_MOVETO 6
// These values are stored in the point flags. PATH_CLOSE is a separate bit combined with a segment
// type, so a closing line has flag 3 and a closing curve point has flag 5.
#define PATH_LINETO 2
#define PATH_BEZIERTO 4
#define PATH_CLOSE 1

// ------------------------------------------------------------------ path building

void pdf_stream_content_parser::AddPathPoint(float x, float y, int flag) {
  // The current point moves even when the point is not stored below, because v curves and
  // ClosePath read it.
  m_PathCurrentX = x;
  m_PathCurrentY = y;
  if (flag == PATH_MOVETO) {
    m_PathStartX = x;
    m_PathStartY = y;
    // Consecutive move-tos collapse into the last one, so the buffer never holds two in a row. For
    // "0 0 m 5 5 m" one point remains, at 5 5.
    if (m_PathPointCount && m_pPathPoints[m_PathPointCount - 1].flag == PATH_MOVETO) {
      m_pPathPoints[m_PathPointCount - 1].x = x;
      m_pPathPoints[m_PathPointCount - 1].y = y;
      return;
    }
  } else if (m_PathPointCount == 0) {
    // A segment with no move-to before it is dropped, so the first stored point is always a
    // move-to. AddPathObject relies on this.
    return;
  }
  if (m_PathPointCount == m_PathAllocSize) {
    // Paths beyond the addressable count stop growing.
    if (m_PathAllocSize > 0x7FFFFFFF / (int)sizeof(vx_path_point) - 257) return;
    // The buffer grows by 257 points at a time: 0, 257, 514 and so on. The check above keeps the
    // byte size within a signed 32-bit range.
    int alloc = m_PathPointCount + 257;
    vx_path_point* grown =
        (vx_path_point*)VX_ReallocMemory(m_pPathPoints, sizeof(vx_path_point) * (size_t)alloc);
    // If the allocation fails, the old buffer and its size stay valid and only this point is lost.
    if (!grown) return;
    m_pPathPoints = grown;
    m_PathAllocSize = alloc;
  }
  vx_path_point& p = m_pPathPoints[m_PathPointCount++];
  p.x = x;
  p.y = y;
  p.flag = flag;
}

// Emits a complete closed subpath of five points and leaves both the start and the current point
// at x, y. Negative widths or heights are kept as given, which only changes the direction of
// travel.
void pdf_stream_content_parser::AddPathRect(float x, float y, float w, float h) {
  AddPathPoint(x, y, PATH_MOVETO);
  AddPathPoint(x + w, y, PATH_LINETO);
  AddPathPoint(x + w, y + h, PATH_LINETO);
  AddPathPoint(x, y + h, PATH_LINETO);
  AddPathPoint(x, y, PATH_LINETO | PATH_CLOSE);
}

// Ends the subpath and puts the current point back at its start. If the pen is already there, the
// last segment just gets the close bit, unless always is set. Otherwise a closing line is added.
// After "0 0 m 10 0 l 10 10 l", h appends a line to 0 0 with flag 3.
void pdf_stream_content_parser::ClosePath(VX_BOOL always) {
  if (m_PathPointCount == 0) return;
  if (!always && m_PathCurrentX == m_PathStartX && m_PathCurrentY == m_PathStartY) {
    vx_path_point& last = m_pPathPoints[m_PathPointCount - 1];
    // A lone move-to has no segment to close, and its flag must stay exactly PATH_MOVETO because
    // other code compares it for equality.
    if (last.flag != PATH_MOVETO) last.flag |= PATH_CLOSE;
  } else {
    AddPathPoint(m_PathStartX, m_PathStartY, PATH_LINETO | PATH_CLOSE);
  }
  m_PathCurrentX = m_PathStartX;
  m_PathCurrentY = m_PathStartY;
}

void pdf_stream_content_parser::Handle_MoveTo() {
  // A wrong operand count on m or l aborts the whole parse, unlike the curve and rectangle
  // handlers, which do not check it.
  if (m_ParamCount != 2) {
    m_bAbort = TRUE;
    return;
  }
  if (TextOnly()) {
    // With only text wanted, the lexer skips the path here, so its segments are not read one by
    // one.
    m_pSyntax->SkipPathObject();
    return;
  }
  AddPathPoint(GetNumber(1), GetNumber(0), PATH_MOVETO);
  // Takes over the lexer until the first element it cannot handle, so this handler may consume
  // many operators before it returns.
  ParsePathObject();
}

void pdf_stream_content_parser::Handle_LineTo() {
  if (m_ParamCount != 2) {
    m_bAbort = TRUE;
    return;
  }
  if (TextOnly()) return;
  AddPathPoint(GetNumber(1), GetNumber(0), PATH_LINETO);
}

void pdf_stream_content_parser::Handle_CurveTo_123() {
  if (TextOnly()) return;
  // A curve is stored as three consecutive points: two control points and then the end point.
  // Consumers need them in groups of three.
  AddPathPoint(GetNumber(5), GetNumber(4), PATH_BEZIERTO);
  AddPathPoint(GetNumber(3), GetNumber(2), PATH_BEZIERTO);
  AddPathPoint(GetNumber(1), GetNumber(0), PATH_BEZIERTO);
}

void pdf_stream_content_parser::Handle_CurveTo_23() {
  if (TextOnly()) return;
  // The v form leaves out the first control point, which is the current point. It has to be read
  // before the next AddPathPoint calls move it.
  AddPathPoint(m_PathCurrentX, m_PathCurrentY, PATH_BEZIERTO);
  AddPathPoint(GetNumber(3), GetNumber(2), PATH_BEZIERTO);
  AddPathPoint(GetNumber(1), GetNumber(0), PATH_BEZIERTO);
}

void pdf_stream_content_parser::Handle_CurveTo_13() {
  if (TextOnly()) return;
  AddPathPoint(GetNumber(3), GetNumber(2), PATH_BEZIERTO);
  // The y form has its second control point on the end point, so the last pair is stored twice to
  // complete the group of three.
  AddPathPoint(GetNumber(1), GetNumber(0), PATH_BEZIERTO);
  AddPathPoint(GetNumber(1), GetNumber(0), PATH_BEZIERTO);
}

void pdf_stream_content_parser::Handle_Rectangle() {
  if (TextOnly()) return;
  AddPathRect(GetNumber(3), GetNumber(2), GetNumber(1), GetNumber(0));
}

void pdf_stream_content_parser::Handle_ClosePath() {
  if (TextOnly()) return;
  ClosePath(FALSE);
}

// The common path operators run straight from the lexer after a move-to;
// anything else hands the group back to the main loop.
void pdf_stream_content_parser::ParsePathObject() {
  // Only the first six operands are kept, while nparams counts them all. A surplus therefore still
  // shows up as a wrong count for m and l.
  float params[6] = {0, 0, 0, 0, 0, 0};
  int nparams = 0;
  uint32_t group_start = m_pSyntax->GetPos();
  while (1) {
    uint32_t before = m_pSyntax->GetPos();
    int type = m_pSyntax->ParseNextElement();
    if (type == pdf_stream_parser::EndOfData) return;
    if (type == pdf_stream_parser::Number) {
      // Remembers where the first operand of the group begins, so the lexer can be rewound to it
      // if the operator is not handled here.
      if (nparams == 0) group_start = before;
      if (nparams < 6) {
        VX_BOOL is_integer;
        int value;
        // The converter writes either an integer or the bit pattern of a float into value, and
        // is_integer says which. The memcpy reinterprets those bits without breaking aliasing
        // rules.
        VXSYS_aton(vx_stringc(m_pSyntax->GetWord(), (int)m_pSyntax->GetWordSize()), &is_integer,
                   &value);
        float f;
        if (is_integer)
          f = (float)value;
        else
          memcpy(&f, &value, sizeof(f));
        params[nparams] = f;
      }
      nparams++;
      continue;
    }
    if (type == pdf_stream_parser::Keyword) {
      const char* word = m_pSyntax->GetWord();
      uint32_t len = m_pSyntax->GetWordSize();
      // A group with the wrong count goes to the regular handlers, which
      // check it (m and l abort there).
      VX_BOOL done = TRUE;
      if (len == 1) {
        switch (word[0]) {
          case 'm':
            if (nparams != 2)
              done = FALSE;
            else
              AddPathPoint(params[0], params[1], PATH_MOVETO);
            break;
          case 'l':
            if (nparams != 2)
              done = FALSE;
            else
              AddPathPoint(params[0], params[1], PATH_LINETO);
            break;
          case 'c':
            if (nparams < 6)
              done = FALSE;
            else {
              AddPathPoint(params[0], params[1], PATH_BEZIERTO);
              AddPathPoint(params[2], params[3], PATH_BEZIERTO);
              AddPathPoint(params[4], params[5], PATH_BEZIERTO);
            }
            break;
          case 'v':
            if (nparams < 4)
              done = FALSE;
            else {
              AddPathPoint(m_PathCurrentX, m_PathCurrentY, PATH_BEZIERTO);
              AddPathPoint(params[0], params[1], PATH_BEZIERTO);
              AddPathPoint(params[2], params[3], PATH_BEZIERTO);
            }
            break;
          case 'y':
            if (nparams < 4)
              done = FALSE;
            else {
              AddPathPoint(params[0], params[1], PATH_BEZIERTO);
              AddPathPoint(params[2], params[3], PATH_BEZIERTO);
              AddPathPoint(params[2], params[3], PATH_BEZIERTO);
            }
            break;
          case 'h':
            // h needs no operands, so any that precede it are ignored and cleared with the group.
            ClosePath(FALSE);
            break;
          default:
            done = FALSE;
        }
      } else if (len == 2 && word[0] == 'r' && word[1] == 'e' && nparams >= 4) {
        AddPathRect(params[0], params[1], params[2], params[3]);
      } else {
        done = FALSE;
      }
      if (done) {
        // The operands were used up by this operator, so the next number starts a new group.
        nparams = 0;
        group_start = m_pSyntax->GetPos();
        continue;
      }
    }
    // Handed back: the main loop reads the operands and the operator.
    m_pSyntax->SetPos(nparams ? group_start : before);
    return;
  }
}

// Turns the collected points into a painted object, a clip, or both. A fill_type of 0 means no
// fill, 1 even-odd and 2 non-zero winding, and clip types use the same 1 and 2.
void pdf_stream_content_parser::AddPathObject(int fill_type, VX_BOOL stroke) {
  int count = m_PathPointCount;
  int clip = m_PathClipType;
  // The shared state is reset before any return, so neither the points nor a pending clip can leak
  // into the next path.
  m_PathPointCount = 0;
  m_PathClipType = 0;
  if (count <= 1) {
    if (count == 1 && clip) {
      // A clip of a single point leaves nothing visible.
      pdf_path empty;
      GetWritablePath(empty)->AppendRect(0, 0, 0, 0);
      m_pCurStates->m_ClipPath.AppendPath(empty, 2, TRUE);
      m_ClipCount++;
    }
    return;
  }
  // A trailing move-to draws nothing. For "0 0 m 10 0 l 5 5 m S" the count drops from 3 to 2. At
  // least two points remain, because the buffer starts with a move-to and never holds two in a
  // row.
  if (m_pPathPoints[count - 1].flag == PATH_MOVETO) count--;
  pdf_path path;
  vx_path* points = GetWritablePath(path);
  points->SetPointCount(count);
  memcpy(points->GetPoints(), m_pPathPoints, sizeof(vx_path_point) * (size_t)count);
  vx_matrix matrix = m_pCurStates->m_CTM;
  // The CTM applies first and the content-to-user matrix second. Concat order matters here.
  matrix.Concat(m_mtContentToUser);
  // The object is built before the clip below is appended, so a path that both paints and clips is
  // painted under the earlier clip.
  if ((fill_type || stroke) && m_pObjectList) {
    pdf_pageobject_path* obj = new pdf_pageobject_path;
    obj->m_FillType = fill_type;
    obj->m_bStroke = stroke;
    obj->m_Path = path;
    obj->m_Matrix = matrix;
    SetGraphicStates(obj, TRUE, FALSE, TRUE);
    obj->CalcBoundingBox();
    m_pObjectList->AddObject(obj);
  }
  if (clip) {
    if (!matrix.IsIdentity()) {
      // The page object may share this path data and expects it untransformed, next to its own
      // matrix. Detaching first keeps the transform from moving the painted object too.
      if (path.GetRefCount() > 1) GetWritablePath(path);
      path.m_pObject->Transform(&matrix);
    }
    m_pCurStates->m_ClipPath.AppendPath(path, clip, TRUE);
    m_ClipCount++;
  }
}

void pdf_stream_content_parser::Handle_StrokePath() {
  if (!TextOnly()) AddPathObject(0, TRUE);
}
void pdf_stream_content_parser::Handle_CloseStrokePath() {
  if (TextOnly()) return;
  ClosePath(FALSE);
  AddPathObject(0, TRUE);
}
void pdf_stream_content_parser::Handle_FillPath() {
  if (!TextOnly()) AddPathObject(2, FALSE);
}
void pdf_stream_content_parser::Handle_FillPathOld() {
  if (!TextOnly()) AddPathObject(2, FALSE);
}
void pdf_stream_content_parser::Handle_EOFillPath() {
  if (!TextOnly()) AddPathObject(1, FALSE);
}
void pdf_stream_content_parser::Handle_FillStrokePath() {
  if (!TextOnly()) AddPathObject(2, TRUE);
}
void pdf_stream_content_parser::Handle_EOFillStrokePath() {
  if (!TextOnly()) AddPathObject(1, TRUE);
}
void pdf_stream_content_parser::Handle_CloseFillStrokePath() {
  if (TextOnly()) return;
  ClosePath(FALSE);
  AddPathObject(2, TRUE);
}
void pdf_stream_content_parser::Handle_CloseEOFillStrokePath() {
  if (TextOnly()) return;
  ClosePath(TRUE);
  AddPathObject(1, TRUE);
}
// Paints nothing, but still has to run AddPathObject so that a pending W or W* takes effect and
// the points are cleared.
void pdf_stream_content_parser::Handle_EndPath() {
  if (!TextOnly()) AddPathObject(0, FALSE);
}
// Only records the rule. The clip is applied by the next path-ending operator, as in "W n".
void pdf_stream_content_parser::Handle_Clip() { m_PathClipType = 2; }
void pdf_stream_content_parser::Handle_EOClip() { m_PathClipType = 1; }

// ------------------------------------------------------------------ graphics state

void pdf_stream_content_parser::Handle_SaveGraphState() {
  // Saves beyond the bound are only counted, so hostile content cannot
  // exhaust memory; their restores then do nothing.
  if (m_StateCount >= PDF_CONTENT_MAX_STATES) {
    m_nSkippedSaves++;
    return;
  }
  if (m_StateCount == m_StateAlloc) {
    // Capacity doubles from 16: 16, 32, 64 and so on.
    int alloc = m_StateAlloc ? m_StateAlloc * 2 : 16;
    pdf_all_states** grown =
        (pdf_all_states**)VX_ReallocMemory(m_pStateStack, sizeof(pdf_all_states*) * (size_t)alloc);
    if (!grown) return;
    m_pStateStack = grown;
    m_StateAlloc = alloc;
  }
  pdf_all_states* saved = new pdf_all_states;
  // The stack owns a full copy, so later changes to the current state do not reach it. Restore
  // copies it back and deletes it.
  saved->Copy(*m_pCurStates);
  m_pStateStack[m_StateCount++] = saved;
}

void pdf_stream_content_parser::Handle_RestoreGraphState() {
  // Skipped saves are the innermost ones, so their restores arrive first and must be used up
  // before the real stack is popped.
  if (m_nSkippedSaves > 0) {
    m_nSkippedSaves--;
    return;
  }
  // A restore without a matching save is ignored.
  if (m_StateCount == 0) return;
  pdf_all_states* saved = m_pStateStack[--m_StateCount];
  m_pCurStates->Copy(*saved);
  delete saved;
}

void pdf_stream_content_parser::Handle_ConcatMatrix() {
  vx_matrix m(GetNumber(5), GetNumber(4), GetNumber(3), GetNumber(2), GetNumber(1), GetNumber(0));
  // The new matrix applies before the existing CTM. With a CTM that scales by 2, a translation of
  // 10 moves the content by 20.
  m.Concat(m_pCurStates->m_CTM);
  m_pCurStates->m_CTM = m;
  // The text state caches a product that includes the CTM, so it must be recomputed whenever the
  // CTM changes.
  OnChangeTextMatrix();
}

void pdf_stream_content_parser::Handle_SetLineWidth() {
  m_pCurStates->m_GraphState.GetModify()->m_fWidth = GetNumber(0);
}
void pdf_stream_content_parser::Handle_SetLineCap() {
  m_pCurStates->m_GraphState.GetModify()->m_nCap = GetInteger(0);
}
void pdf_stream_content_parser::Handle_SetLineJoin() {
  m_pCurStates->m_GraphState.GetModify()->m_nJoin = GetInteger(0);
}
void pdf_stream_content_parser::Handle_SetMiterLimit() {
  m_pCurStates->m_GraphState.GetModify()->m_fMiterLimit = GetNumber(0);
}

void pdf_stream_content_parser::Handle_SetDash() {
  if (TextOnly()) return;
  // The dash array is the first operand and the phase the last. Anything but an array leaves the
  // current dash unchanged.
  pdf_object* dashes = GetObject(1);
  if (!dashes || dashes->GetType() != PDFOBJ_ARRAY) return;
  m_pCurStates->SetLineDash(static_cast<pdf_array*>(dashes), GetNumber(0), 1.0f);
}

void pdf_stream_content_parser::Handle_SetFlat() {
  m_pCurStates->m_GeneralState.GetModify()->m_Flatness = GetNumber(0);
}

// The operator is accepted and has no effect.
void pdf_stream_content_parser::Handle_SetRenderIntent() {}

void pdf_stream_content_parser::Handle_SetExtendGraphState() {
  pdf_object* obj = FindResourceObj("ExtGState", GetString(0));
  if (obj) obj = obj->GetDirect();
  if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) {
    // The current state is kept and the gap is recorded. For a Type 3 glyph, the finishing pass
    // copies this flag to the character.
    m_bResourceMissing = TRUE;
    return;
  }
  m_pCurStates->ProcessExtGS(static_cast<pdf_dictionary*>(obj), m_pDocument, m_pObjectList);
}

// ------------------------------------------------------------------ colour

void pdf_stream_content_parser::SetColor(VX_BOOL fill, pdf_colorspace* cs, const float* values,
                                         int count) {
  if (fill)
    m_pCurStates->m_ColorState.SetFillColor(cs, values, count);
  else
    m_pCurStates->m_ColorState.SetStrokeColor(cs, values, count);
}

void pdf_stream_content_parser::Handle_SetGray_Fill() {
  float v = GetNumber(0);
  SetColor(TRUE, pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY), &v, 1);
}
void pdf_stream_content_parser::Handle_SetGray_Stroke() {
  float v = GetNumber(0);
  SetColor(FALSE, pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY), &v, 1);
}

void pdf_stream_content_parser::Handle_SetRGBColor_Fill() {
  // RGB and CMYK operators abort the parse on a wrong operand count, while the gray ones do not
  // check it.
  if (m_ParamCount != 3) {
    m_bAbort = TRUE;
    return;
  }
  // Operands count back from the last, so "1 0 0.5 rg" gives v = {1, 0, 0.5}.
  float v[3] = {GetNumber(2), GetNumber(1), GetNumber(0)};
  SetColor(TRUE, pdf_colorspace::GetStockCS(PDFCS_DEVICERGB), v, 3);
}
void pdf_stream_content_parser::Handle_SetRGBColor_Stroke() {
  if (m_ParamCount != 3) {
    m_bAbort = TRUE;
    return;
  }
  float v[3] = {GetNumber(2), GetNumber(1), GetNumber(0)};
  SetColor(FALSE, pdf_colorspace::GetStockCS(PDFCS_DEVICERGB), v, 3);
}

void pdf_stream_content_parser::Handle_SetCMYKColor_Fill() {
  if (m_ParamCount != 4) {
    m_bAbort = TRUE;
    return;
  }
  float v[4] = {GetNumber(3), GetNumber(2), GetNumber(1), GetNumber(0)};
  SetColor(TRUE, pdf_colorspace::GetStockCS(PDFCS_DEVICECMYK), v, 4);
}
void pdf_stream_content_parser::Handle_SetCMYKColor_Stroke() {
  if (m_ParamCount != 4) {
    m_bAbort = TRUE;
    return;
  }
  float v[4] = {GetNumber(3), GetNumber(2), GetNumber(1), GetNumber(0)};
  SetColor(FALSE, pdf_colorspace::GetStockCS(PDFCS_DEVICECMYK), v, 4);
}

void pdf_stream_content_parser::Handle_SetColorSpace_Fill() {
  if (TextOnly()) return;
  pdf_colorspace* cs = FindColorSpace(GetString(0));
  // An unknown colour space name leaves the current colour as it was.
  if (cs) m_pCurStates->m_ColorState.GetModify()->m_FillColor.SetColorSpace(cs);
}
void pdf_stream_content_parser::Handle_SetColorSpace_Stroke() {
  if (TextOnly()) return;
  pdf_colorspace* cs = FindColorSpace(GetString(0));
  if (cs) m_pCurStates->m_ColorState.GetModify()->m_StrokeColor.SetColorSpace(cs);
}

void pdf_stream_content_parser::SetComponents(VX_BOOL fill, int max) {
  int n = (int)m_ParamCount;
  // Keeps the last max operands: with five operands and a max of 4, the first is ignored. A max of
  // 0 means no cap, so the operand count must then fit the values array.
  if (max > 0 && n > max) n = max;
  float values[PDF_CONTENT_PARAM_BUF_SIZE];
  for (int i = 0; i < n; i++) values[i] = GetNumber((uint32_t)(n - 1 - i));
  // These operators name no colour space of their own, so none is passed.
  SetColor(fill, nullptr, values, n);
}

void pdf_stream_content_parser::Handle_SetColor_Fill() {
  if (!TextOnly()) SetComponents(TRUE, 4);
}
void pdf_stream_content_parser::Handle_SetColor_Stroke() {
  if (!TextOnly()) SetComponents(FALSE, 4);
}

// Handles colours that may end in a pattern name. Without a name, the operands are plain
// components and go to SetComponents uncapped.
void pdf_stream_content_parser::SetColorPS(VX_BOOL fill) {
  if (TextOnly() || m_ParamCount == 0) return;
  param* top = ParamAt(0);
  VX_BOOL is_name =
      top->type == 4 || (top->type == 0 && top->obj && top->obj->GetType() == PDFOBJ_NAME);
  if (!is_name) {
    SetComponents(fill, 0);
    return;
  }
  pdf_object* pattern = FindResourceObj("Pattern", GetString(0));
  if (pattern) pattern = pattern->GetDirect();
  if (!pattern ||
      (pattern->GetType() != PDFOBJ_DICTIONARY && pattern->GetType() != PDFOBJ_STREAM)) {
    m_bResourceMissing = TRUE;
    return;
  }
  pdf_pattern* loaded = m_pDocument ? m_pDocument->LoadPattern(pattern, FALSE) : nullptr;
  int n = (int)m_ParamCount - 1;
  float values[PDF_CONTENT_PARAM_BUF_SIZE];
  // The name sits at index 0, so components start one further back. For "0.2 0.4 0.6 /P1 scn" n is
  // 3, and indices 3, 2, 1 give 0.2, 0.4, 0.6.
  for (int i = 0; i < n; i++) values[i] = GetNumber((uint32_t)(n - i));
  pdf_color_state_data* data = m_pCurStates->m_ColorState.GetModify();
  pdf_color& color = fill ? data->m_FillColor : data->m_StrokeColor;
  color.SetValue(loaded, values, n);
}

void pdf_stream_content_parser::Handle_SetColorPS_Fill() { SetColorPS(TRUE); }
void pdf_stream_content_parser::Handle_SetColorPS_Stroke() { SetColorPS(FALSE); }

// Widget backgrounds, borders, lines and shadows painted straight on a
// render device, for widgets drawn on screen rather than into a stream.
#include "PDFWindow/pdw_utils.h"

#include <math.h>

#include <string>
#include <utility>

#include "PDFEdit/vxe_edit.h"
#include "PDFWindow/pdw_spell_words.h"

#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

const int kFillEvenOdd = 1;
const int kFillWinding = 2;

void AppendPolygon(vx_path& path, const vx_gpoint* points, int count) {
  for (int i = 0; i < count; ++i) {
    const int at = path.GetPointCount();
    path.SetPointCount(at + 1);
    path.SetPoint(at, points[i].x, points[i].y, i == 0 ? 6 : 2);
  }
}

void AddPoint(vx_path& path, float x, float y, int flag) {
  const int at = path.GetPointCount();
  path.SetPointCount(at + 1);
  path.SetPoint(at, x, y, flag);
}

// Zig-zag lines under the words from begin to end, line by line.
void AddSpellZigZag(vx_path& path, IVXE_Iterator* it, const pdf_vt_wordplace& begin,
                    const pdf_vt_wordplace& end) {
  it->SetAt(begin);
  float y = 0, step = 0, x0 = 0, x1 = 0;
  bool first = true;
  for (;;) {
    pdf_vt_line line;
    const bool have_line = it->GetLine(line);
    if (have_line) {
      y = line.ptPos.y;
      step = (line.fAscent - line.fDescent) * 0.0625f;
    }
    const pdf_vt_wordplace at = have_line ? line.wpPlace : it->GetAt();
    pdf_vt_word word;
    if (first) {
      if (it->GetWord(word)) x0 = word.ptPos.x;
    } else if (have_line) {
      x0 = line.ptPos.x;
    }
    const bool last = at.nSec == end.nSec && at.nLine == end.nLine;
    if (last) {
      const pdf_vt_wordplace keep = it->GetAt();
      it->SetAt(end);
      if (it->GetWord(word)) x1 = word.ptPos.x + word.fWidth;
      it->SetAt(keep);
    } else if (have_line) {
      x1 = line.ptPos.x + line.fWidth;
    }
    AddPoint(path, x0, y, 6);
    // A step of zero or less would never reach the end.
    if (step > 0) {
      for (int k = 1; x0 + k * step < x1; ++k) {
        AddPoint(path, x0 + k * step, (k & 1) ? y + step : y, 2);
      }
    }
    if (last || !have_line) return;
    first = false;
    const pdf_vt_wordplace before = it->GetAt();
    if (!it->NextLine() || it->GetAt() == before || end < it->GetAt()) return;
  }
}

}  // namespace

void CPDW_Utils::DrawFillRect(vx_render_device* device, const vx_matrix* matrix,
                              const pdf_rect& rect, const unsigned& color) {
  vx_path path;
  path.AppendRect(rect.left, rect.bottom, rect.right, rect.top);
  device->DrawPath(&path, matrix, nullptr, color, 0, kFillWinding);
}

void CPDW_Utils::DrawFillRect(vx_render_device* device, const vx_matrix* matrix,
                              const pdf_rect& rect, const CPDW_Color& color, int alpha) {
  DrawFillRect(device, matrix, rect, PDWColorToDeviceARGB(color, alpha));
}

void CPDW_Utils::DrawFillArea(vx_render_device* device, const vx_matrix* matrix,
                              const vx_gpoint* points, int count, unsigned color) {
  if (count <= 0) return;
  vx_path path;
  AppendPolygon(path, points, count);
  device->DrawPath(&path, matrix, nullptr, color, 0, kFillEvenOdd);
}

void CPDW_Utils::DrawStrokeRect(vx_render_device* device, const vx_matrix* matrix,
                                const pdf_rect& rect, unsigned color, float width) {
  vx_path path;
  path.AppendRect(rect.left, rect.bottom, rect.right, rect.top);
  vx_graph_state state;
  state.m_fWidth = width;
  device->DrawPath(&path, matrix, &state, 0, color, kFillEvenOdd);
}

void CPDW_Utils::DrawStrokeLine(vx_render_device* device, const vx_matrix* matrix,
                                const vx_gpoint& p1, const vx_gpoint& p2, unsigned color,
                                float width) {
  const vx_gpoint points[2] = {p1, p2};
  vx_path path;
  AppendPolygon(path, points, 2);
  vx_graph_state state;
  state.m_fWidth = width;
  device->DrawPath(&path, matrix, &state, 0, color, kFillEvenOdd);
}

void CPDW_Utils::DrawStretchedDIB(vx_render_device* device, const vx_matrix* matrix,
                                  const pdf_rect& rect, const vx_dib_source* bitmap) {
  float x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
  if (matrix) {
    matrix->TransformPoint(x0, y0);
    matrix->TransformPoint(x1, y1);
  }
  const int left = static_cast<int>(floorf(fminf(x0, x1) + 0.5f));
  const int top = static_cast<int>(floorf(fminf(y0, y1) + 0.5f));
  const int width = static_cast<int>(floorf(fabsf(x1 - x0) + 0.5f));
  const int height = static_cast<int>(floorf(fabsf(y1 - y0) + 0.5f));
  if (width <= 0 || height <= 0) return;
  device->StretchDIBits(bitmap, left, top, width, height);
}

void CPDW_Utils::DrawShadow(vx_render_device* device, const vx_matrix* matrix, int vertical,
                            int horizontal, pdf_rect rect, int alpha, int start_gray,
                            int end_gray) {
  if (vertical) {
    const float step = static_cast<float>(end_gray - start_gray) / (rect.top - rect.bottom);
    for (float y = rect.bottom + 0.5f; y <= rect.top - 0.5f; y += 1.0f) {
      const int gray = start_gray + static_cast<int>((y - rect.bottom) * step);
      DrawStrokeLine(device, matrix, vx_gpoint(rect.left, y), vx_gpoint(rect.right, y),
                     vx_argb_encode(alpha, gray, gray, gray), 1.5f);
    }
  }
  if (horizontal) {
    const float step = static_cast<float>(end_gray - start_gray) / (rect.right - rect.left);
    for (float x = rect.left + 0.5f; x <= rect.right - 0.5f; x += 1.0f) {
      const int gray = start_gray + static_cast<int>((x - rect.left) * step);
      DrawStrokeLine(device, matrix, vx_gpoint(x, rect.bottom), vx_gpoint(x, rect.top),
                     vx_argb_encode(alpha, gray, gray, gray), 1.5f);
    }
  }
}

void CPDW_Utils::DrawBorder(vx_render_device* device, const vx_matrix* matrix, const pdf_rect& rect,
                            float width, const CPDW_Color& color, const CPDW_Color& left_top,
                            const CPDW_Color& right_bottom, int style, const CPDW_Dash& dash,
                            int alpha) {
  if (!(width > 0)) return;
  const float L = rect.left, R = rect.right, B = rect.bottom, T = rect.top;
  const float h = width / 2;
  const float L1 = L + h, R1 = R - h, B1 = B + h, T1 = T - h;
  const float L2 = L + width, R2 = R - width, B2 = B + width, T2 = T - width;
  switch (style) {
    case PDW_BORDER_DASH: {
      const vx_gpoint points[5] = {{L1, B1}, {L1, T1}, {R1, T1}, {R1, B1}, {L1, B1}};
      vx_path path;
      AppendPolygon(path, points, 5);
      vx_graph_state state;
      state.m_fWidth = width;
      // The pattern is fixed: callers' dashes are for streams only.
      if (state.SetDashCount(2)) {
        state.m_pDashes[0] = 3;
        state.m_pDashes[1] = 3;
      }
      state.m_fDashPhase = 0;
      device->DrawPath(&path, matrix, &state, 0, PDWColorToDeviceARGB(color, alpha), kFillWinding);
      break;
    }
    case PDW_BORDER_BEVELED:
    case PDW_BORDER_INSET: {
      const vx_gpoint top_band[7] = {{L1, B1}, {L1, T1}, {R1, T1}, {R2, T2},
                                     {L2, T2}, {L2, B2}, {L1, B1}};
      DrawFillArea(device, matrix, top_band, 7, PDWColorToDeviceARGB(left_top, alpha));
      const vx_gpoint bottom_band[7] = {{R1, T1}, {R1, B1}, {L1, B1}, {L2, B2},
                                        {R2, B2}, {R2, T2}, {R1, T1}};
      DrawFillArea(device, matrix, bottom_band, 7, PDWColorToDeviceARGB(right_bottom, alpha));
      vx_path path;
      path.AppendRect(L, B, R, T);
      path.AppendRect(L1, B1, R1, T1);
      device->DrawPath(&path, matrix, nullptr, PDWColorToDeviceARGB(color, alpha), 0, kFillEvenOdd);
      break;
    }
    case PDW_BORDER_UNDERLINE:
      DrawStrokeLine(device, matrix, vx_gpoint(L, B1), vx_gpoint(R, B1),
                     PDWColorToDeviceARGB(color, alpha), width);
      break;
    default: {
      vx_path path;
      path.AppendRect(L, B, R, T);
      path.AppendRect(L2, B2, R2, T2);
      const int ring_alpha = style == 5 ? alpha / 2 : alpha;
      device->DrawPath(&path, matrix, nullptr, PDWColorToDeviceARGB(color, ring_alpha), 0,
                       kFillEvenOdd);
      break;
    }
  }
}

int CPDW_Utils::IsBlackOrWhite(const CPDW_Color& color) {
  switch (color.nColorType) {
    case PDW_COLORTYPE_TRANSPARENT:
      return 0;
    case PDW_COLORTYPE_GRAY:
      return color.fColor1 < 0.5f;
    case PDW_COLORTYPE_RGB:
      return color.fColor1 + color.fColor2 + color.fColor3 < 1.5f;
    case PDW_COLORTYPE_CMYK:
      return color.fColor1 + color.fColor2 + color.fColor3 + color.fColor4 > 2.0f;
  }
  return 1;
}

CPDW_Color CPDW_Utils::GetReverseColor(const CPDW_Color& color) {
  CPDW_Color out = color;
  switch (color.nColorType) {
    case PDW_COLORTYPE_CMYK:
      out.fColor4 = 1 - color.fColor4;
      [[fallthrough]];
    case PDW_COLORTYPE_RGB:
      out.fColor2 = 1 - color.fColor2;
      out.fColor3 = 1 - color.fColor3;
      [[fallthrough]];
    case PDW_COLORTYPE_GRAY:
      out.fColor1 = 1 - color.fColor1;
      break;
  }
  return out;
}

void CPDW_Utils::DrawEditSpellCheck(vx_render_device* device, const vx_matrix* matrix,
                                    IVXE_Edit* edit, const pdf_rect& clip, const vx_gpoint& offset,
                                    const pdf_vt_wordrange* range, IPDW_SpellCheck* spell_check) {
  const unsigned red = vx_argb_encode(255, 255, 0, 0);
  device->SaveState();
  if (clip.left < clip.right && clip.bottom < clip.top) {
    float left = clip.left, right = clip.right, top = clip.top, bottom = clip.bottom;
    if (matrix) matrix->TransformRect(left, right, top, bottom);
    // Device rows grow downward: the least y is the clip's top.
    const vx_rect box(static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right),
                      static_cast<int>(top));
    device->SetClip_Rect(&box);
  }
  IVXE_Iterator* it = edit ? edit->GetIterator() : nullptr;
  if (!it || !edit->GetFontMap() || !spell_check) {
    device->RestoreState(0);
    return;
  }
  vx_path path;
  std::string text;
  pdf_vt_wordplace start, last_read;
  // Words reach the checker as UTF-8: letters above U+00FF stay letters.
  auto finish = [&]() {
    if (text.empty()) return;
    if (!spell_check->CheckWord(text.c_str())) {
      const pdf_vt_wordplace resume = it->GetAt();
      pdf_vt_wordplace b = start, e = last_read;
      if (e < b) std::swap(b, e);
      AddSpellZigZag(path, it, b, e);
      it->SetAt(resume);
    }
    text.clear();
  };
  if (range) {
    it->SetAt(range->wpBegin);
  } else {
    it->SetAt(0);
  }
  while (it->NextWord()) {
    const pdf_vt_wordplace at = it->GetAt();
    if (range && at > range->wpEnd) break;
    pdf_vt_word word;
    if (!it->GetWord(word)) {
      finish();
      continue;
    }
    if (!PDW_IsSpellWordChar(word.wChar)) {
      // The run ends before this character: its marks stop at its last letter.
      finish();
      continue;
    }
    if (text.empty()) start = at;
    last_read = at;
    PDW_AppendUtf8(text, static_cast<unsigned>(word.wChar));
  }
  finish();
  if (path.GetPointCount() > 0) {
    vx_graph_state state;
    state.m_fWidth = 0;
    device->DrawPath(&path, matrix, &state, 0, red, 1);
  }
  device->RestoreState(0);
}

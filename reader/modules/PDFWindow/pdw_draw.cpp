// Widget backgrounds, borders, lines and shadows painted straight on a
// render device, for widgets drawn on screen rather than into a stream.
#include "PDFWindow/pdw_utils.h"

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

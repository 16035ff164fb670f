// Caret line at the insertion point, toggled on every timer tick.
#include "PDFWindow/pdw_caret.h"

#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// One phase of the blink; a full on and off cycle takes two ticks.
const int kBlinkMs = 500;

// Both drawing methods take a clip rectangle that fails this test to mean no clipping.
bool NonEmpty(const pdf_rect& r) { return r.left < r.right && r.bottom < r.top; }

}  // namespace

pdf_rect CPDW_Caret::GetCaretRect() const {
  // Head (10, 20) and foot (10, 8) with width 0.4 give 10 to 10.4 across and 8 to 20 up.
  return pdf_rect(m_ptFoot.x, m_ptHead.x + m_fWidth, m_ptFoot.y, m_ptHead.y);
}

void CPDW_Caret::SetCaret(int visible, const vx_gpoint& head, const vx_gpoint& foot) {
  if (!visible) {
    m_bFlash = 0;
    m_ptHead = vx_gpoint();
    m_ptFoot = vx_gpoint();
    if (IsVisible()) {
      EndTimer();
      // The call names the base class because this class's own SetVisible does nothing.
      CPDW_Wnd::SetVisible(0);
    }
    return;
  }
  if (IsVisible()) {
    // An unchanged position returns early, so repeated calls do not restart the blink phase.
    if (head == m_ptHead && foot == m_ptFoot) return;
    m_ptHead = head;
    m_ptFoot = foot;
    m_bFlash = 1;
    Move(GetCaretRect(), 0, 1);
    return;
  }
  m_ptHead = head;
  m_ptFoot = foot;
  EndTimer();
  BeginTimer(kBlinkMs);
  CPDW_Wnd::SetVisible(1);
  // Starting in the lit phase makes the caret show at its new place at once instead of waiting for
  // a tick.
  m_bFlash = 1;
  Move(GetCaretRect(), 0, 1);
}

void CPDW_Caret::TimerProc() {
  m_bFlash = !m_bFlash;
  InvalidateRect(nullptr);
}

void CPDW_Caret::InvalidateRect(pdf_rect* rect) {
  if (!rect) {
    CPDW_Wnd::InvalidateRect(nullptr);
    return;
  }
  // The line is thin, so the repainted area is widened by a margin, with one unit more above and
  // below.
  pdf_rect grown = CPDW_Utils::InflateRect(*rect, 0.5f);
  grown.bottom -= 1;
  grown.top += 1;
  CPDW_Wnd::InvalidateRect(&grown);
}

vx_string CPDW_Caret::GetCaretAppearanceStream(const vx_gpoint& offset) {
  vx_bytetext_buf out;
  GetCaretApp(out, offset);
  return out.GetString();
}

void CPDW_Caret::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  GetCaretApp(stream, vx_gpoint());
}

void CPDW_Caret::GetCaretApp(vx_bytetext_buf& stream, const vx_gpoint& offset) {
  if (!IsVisible() || !m_bFlash) return;
  const pdf_rect c = CPDW_Utils::OffsetRect(GetCaretRect(), offset.x, offset.y);
  const pdf_rect k = CPDW_Utils::OffsetRect(GetClipRect(), offset.x, offset.y);
  const float x = c.left + m_fWidth * 0.5f;
  stream << "q\n";
  if (NonEmpty(k)) {
    // The clip loses 2.5 at the bottom and 2 at the top: from 0 to 20 it becomes 2.5 to 18, a
    // height of 15.5.
    stream << k.left << " " << k.bottom + 2.5f << " " << k.right - k.left << " "
           << k.top - k.bottom - 4.5f << " re W n\n";
  }
  stream << m_fWidth << " w\n0 G\n";
  stream << x << " " << c.bottom << " m\n";
  stream << x << " " << c.top << " l S\nQ\n";
}

void CPDW_Caret::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  if (!IsVisible() || !m_bFlash) return;
  pdf_rect c = GetCaretRect();
  // Taken before the intersection below, so clipping can shorten the line but not shift it
  // sideways.
  const float x = c.left + m_fWidth * 0.5f;
  const pdf_rect clip = GetClipRect();
  if (NonEmpty(clip)) {
    c.Intersect(clip);
    if (!NonEmpty(c)) return;
  }
  vx_path path;
  path.SetPointCount(2);
  path.SetPoint(0, x, c.bottom, 6);
  path.SetPoint(1, x, c.top, 2);
  vx_graph_state state;
  state.m_fWidth = m_fWidth;
  device->DrawPath(&path, matrix, &state, 0, vx_argb_encode(255, 0, 0, 0), 1);
}

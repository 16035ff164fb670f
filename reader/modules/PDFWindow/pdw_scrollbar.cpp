// Scroll bar and its buttons. Positions compare equal within 0.0001;
// position 0 shows the top (or left) of the content.
#include "PDFWindow/pdw_scrollbar.h"

#include <assert.h>

#include "vx/vx_graphstate.h"

namespace {

const float kButtonLength = 12;
const int kRepeatMs = 100;

bool IsFloatZero(float v) {
  const double d = v;
  return d > -0.0001 && d < 0.0001;
}
bool IsFloatEqual(float a, float b) { return IsFloatZero(a - b); }
bool IsFloatBigger(float a, float b) { return a > b && !IsFloatEqual(a, b); }
bool IsFloatSmaller(float a, float b) { return a < b && !IsFloatEqual(a, b); }

pdf_rect Normalized(pdf_rect r) {
  r.Normalize();
  return r;
}

}  // namespace

// ---------------------------------------------------------------- range and data

void PDW_FLOATRANGE::Set(float a, float b) {
  fMin = a < b ? a : b;
  fMax = a < b ? b : a;
}

bool PDW_FLOATRANGE::In(float x) const {
  return (IsFloatBigger(x, fMin) || IsFloatEqual(x, fMin)) &&
         (IsFloatSmaller(x, fMax) || IsFloatEqual(x, fMax));
}

void PDW_SCROLL_PRIVATEDATA::SetScrollRange(float min, float max) {
  ScrollRange.Set(min, max);
  if (IsFloatSmaller(fScrollPos, ScrollRange.fMin)) fScrollPos = ScrollRange.fMin;
  if (IsFloatBigger(fScrollPos, ScrollRange.fMax)) fScrollPos = ScrollRange.fMax;
}

bool PDW_SCROLL_PRIVATEDATA::SetPos(float pos) {
  if (!ScrollRange.In(pos)) return false;
  fScrollPos = pos;
  return true;
}

void PDW_SCROLL_PRIVATEDATA::AddSmall() {
  if (!SetPos(fScrollPos + fSmallStep)) SetPos(ScrollRange.fMax);
}
void PDW_SCROLL_PRIVATEDATA::SubSmall() {
  if (!SetPos(fScrollPos - fSmallStep)) SetPos(ScrollRange.fMin);
}
void PDW_SCROLL_PRIVATEDATA::AddBig() {
  if (!SetPos(fScrollPos + fBigStep)) SetPos(ScrollRange.fMax);
}
void PDW_SCROLL_PRIVATEDATA::SubBig() {
  if (!SetPos(fScrollPos - fBigStep)) SetPos(ScrollRange.fMin);
}

// ---------------------------------------------------------------- buttons

void CPDW_SBButton::OnCreate(PDW_CREATEPARAM& param) { param.eCursorType = RF_CURSOR_ARROW; }

int CPDW_SBButton::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonDown(point, flags);
  vx_gpoint p = point;
  if (CPDW_Wnd* parent = GetParentWindow()) {
    parent->OnNotify(this, PNM_LBUTTONDOWN, 0, reinterpret_cast<long long>(&p));
  }
  SetCapture();
  return 1;
}

int CPDW_SBButton::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonUp(point, flags);
  vx_gpoint p = point;
  if (CPDW_Wnd* parent = GetParentWindow()) {
    parent->OnNotify(this, PNM_LBUTTONUP, 0, reinterpret_cast<long long>(&p));
  }
  ReleaseCapture();
  return 1;
}

int CPDW_SBButton::OnMouseMove(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnMouseMove(point, flags);
  vx_gpoint p = point;
  if (CPDW_Wnd* parent = GetParentWindow()) {
    parent->OnNotify(this, PNM_MOUSEMOVE, 0, reinterpret_cast<long long>(&p));
  }
  return 1;
}

void CPDW_SBButton::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  CPDW_Wnd::GetThisAppearanceStream(stream);
  const pdf_rect r = GetWindowRect();
  if (!IsVisible() || r.IsEmpty() || m_eSBButtonType == PSBT_POS) return;
  stream << "q\n";
  if (r.Width() > 6 && r.Height() > 3) {
    const float cx = (r.left + r.right) / 2, cy = (r.bottom + r.top) / 2;
    vx_gpoint p[3];
    if (m_eScrollBarType == SBT_HSCROLL) {
      const float s = m_eSBButtonType == PSBT_MIN ? 1.5f : -1.5f;
      p[0] = vx_gpoint(cx - s, cy);
      p[1] = vx_gpoint(cx + s, cy + 3);
      p[2] = vx_gpoint(cx + s, cy - 3);
    } else {
      const float s = m_eSBButtonType == PSBT_MIN ? 1.5f : -1.5f;
      p[0] = vx_gpoint(cx - 3, cy - s);
      p[1] = vx_gpoint(cx + 3, cy - s);
      p[2] = vx_gpoint(cx, cy + s);
    }
    stream << "0 g\n" << p[0].x << " " << p[0].y << " m\n";
    stream << p[1].x << " " << p[1].y << " l\n" << p[2].x << " " << p[2].y << " l\n";
    stream << p[0].x << " " << p[0].y << " l f\n";
  }
  stream << "Q\n";
}

void CPDW_SBButton::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  const pdf_rect r = GetWindowRect();
  if (!IsVisible() || r.IsEmpty()) return;
  const int t = GetTransparency();
  const float cx = (r.left + r.right) / 2, cy = (r.bottom + r.top) / 2;
  if (m_eScrollBarType == SBT_HSCROLL) {
    CPDW_Wnd::DrawThisAppearance(device, matrix);
    if (m_eSBButtonType == PSBT_POS || !(r.Width() > 6 && r.Height() > 3)) return;
    const float s = m_eSBButtonType == PSBT_MIN ? 1.5f : -1.5f;
    const vx_gpoint p[3] = {{cx - s, cy}, {cx + s, cy + 3}, {cx + s, cy - 3}};
    CPDW_Utils::DrawFillArea(device, matrix, p, 3, vx_argb_encode(t, 0, 0, 0));
    return;
  }
  CPDW_Utils::DrawStrokeRect(device, matrix, r, vx_argb_encode(t, 100, 100, 100), 0);
  CPDW_Utils::DrawStrokeRect(device, matrix, CPDW_Utils::DeflateRect(r, 0.5f),
                             vx_argb_encode(t, 255, 255, 255), 1);
  if (m_eSBButtonType != PSBT_POS) {
    const pdf_rect inner = CPDW_Utils::DeflateRect(r, 1.5f);
    if (IsEnabled()) {
      CPDW_Utils::DrawShadow(device, matrix, 1, 0, inner, t, 80, 220);
    } else {
      CPDW_Utils::DrawFillRect(device, matrix, inner, vx_argb_encode(255, 255, 255, 255));
    }
    if (r.Height() > 6 && r.Width() > 3) {
      const float s = m_eSBButtonType == PSBT_MIN ? 1.5f : -1.5f;
      const vx_gpoint p[3] = {{cx, cy + s}, {cx + 3, cy - s}, {cx - 3, cy - s}};
      CPDW_Utils::DrawFillArea(device, matrix, p, 3, vx_argb_encode(t, 255, 255, 255));
    }
    return;
  }
  if (IsEnabled()) {
    static const int kGrays[10] = {210, 220, 240, 240, 210, 180, 150, 150, 180, 210};
    for (int i = 0; i < 10; ++i) {
      const float x = r.left + 1.5f + i;
      CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(x, r.top - 1),
                                 vx_gpoint(x, r.bottom + 1),
                                 vx_argb_encode(t, kGrays[i], kGrays[i], kGrays[i]), 1);
    }
  } else {
    CPDW_Utils::DrawFillRect(device, matrix, CPDW_Utils::DeflateRect(r, 0.5f),
                             vx_argb_encode(255, 255, 255, 255));
  }
  if (r.Height() > 8) {
    const unsigned grip =
        IsEnabled() ? vx_argb_encode(t, 120, 120, 120) : vx_argb_encode(255, 127, 127, 127);
    for (float dy : {-2.25f, -0.25f, 1.75f}) {
      CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(cx - 2.5f, cy + dy),
                                 vx_gpoint(cx + 2.5f, cy + dy), grip, 1);
    }
  }
}

// ---------------------------------------------------------------- bar

void CPDW_ScrollBar::OnCreate(PDW_CREATEPARAM& param) { param.eCursorType = RF_CURSOR_ARROW; }

void CPDW_ScrollBar::CreateButtons(const PDW_CREATEPARAM& param) {
  PDW_CREATEPARAM p = param;
  p.pParentWnd = this;
  p.dwFlags = PDWS_CHILD | PDWS_BORDER | PDWS_BACKGROUND | PDWS_VISIBLE | PDWS_NOREFRESHCLIP;
  p.nBorderStyle = PDW_BORDER_BEVELED;
  p.dwBorderWidth = 2;
  if (!m_pMinButton) {
    m_pMinButton = new CPDW_SBButton(m_sbType, PSBT_MIN);
    m_pMinButton->Create(p);
  }
  if (!m_pMaxButton) {
    m_pMaxButton = new CPDW_SBButton(m_sbType, PSBT_MAX);
    m_pMaxButton->Create(p);
  }
  if (!m_pPosButton) {
    m_pPosButton = new CPDW_SBButton(m_sbType, PSBT_POS);
    PDW_CREATEPARAM hidden = p;
    hidden.dwFlags &= ~PDWS_VISIBLE;
    m_pPosButton->Create(hidden);
  }
}

void CPDW_ScrollBar::HideBar() {
  // Laid out during creation, before showing and hiding take effect: a bar
  // too short for its buttons must still start hidden.
  if (IsValid()) {
    SetVisible(0);
    return;
  }
  for (CPDW_Wnd* child : m_aChildren) {
    if (child) child->SetVisible(0);
  }
  m_bVisible = 0;
}

void CPDW_ScrollBar::RePosChildWnd() {
  const pdf_rect c = GetClientRect();
  pdf_rect min_rect, max_rect;
  if (m_sbType == SBT_VSCROLL) {
    const float length = c.top - c.bottom;
    if (IsFloatBigger(length, kButtonLength * 2 + 4)) {
      min_rect = pdf_rect(c.right - kButtonLength, c.right, c.top - kButtonLength, c.top);
      max_rect = pdf_rect(c.right - kButtonLength, c.right, c.bottom, c.bottom + kButtonLength);
    } else {
      const float h = (length - 2 - 2) * 0.5f;
      if (!IsFloatBigger(h, 0)) {
        HideBar();
        return;
      }
      min_rect = pdf_rect(c.right - kButtonLength, c.right, c.top - h, c.top);
      max_rect = pdf_rect(c.right - kButtonLength, c.right, c.bottom, c.bottom + h);
    }
  } else {
    const float length = c.right - c.left;
    if (length > kButtonLength * 2 + 4) {
      min_rect = pdf_rect(c.left, c.left + kButtonLength, c.bottom, c.top);
      max_rect = pdf_rect(c.right - kButtonLength, c.right, c.bottom, c.top);
    } else {
      const float h = (length - 4) * 0.5f;
      if (!(h > 0)) {
        HideBar();
        return;
      }
      min_rect = pdf_rect(c.left, c.left + h, c.bottom, c.top);
      max_rect = pdf_rect(c.right - h, c.right, c.bottom, c.top);
    }
  }
  if (m_pMinButton) m_pMinButton->Move(min_rect, 1, 0);
  if (m_pMaxButton) m_pMaxButton->Move(max_rect, 1, 0);
  if (m_pMinButton && m_pMaxButton && m_pPosButton) MovePosButton(0);
}

float CPDW_ScrollBar::GetScrollBarWidth() const { return IsVisible() ? kButtonLength : 0; }

pdf_rect CPDW_ScrollBar::GetScrollArea() const {
  const pdf_rect c = GetClientRect();
  if (!m_pMinButton || !m_pMaxButton) return c;
  const pdf_rect min_rect = m_pMinButton->GetWindowRect();
  const pdf_rect max_rect = m_pMaxButton->GetWindowRect();
  pdf_rect area;
  if (m_sbType == SBT_VSCROLL) {
    const float min_h = min_rect.Height(), max_h = max_rect.Height();
    area.left = c.left;
    area.right = c.right;
    area.bottom = c.bottom + min_h + 1;
    area.top = c.Height() > min_h + max_h + 2 ? c.top - max_h - 1 : area.bottom;
  } else {
    const float min_w = min_rect.Width(), max_w = max_rect.Width();
    area.bottom = c.bottom;
    area.top = c.top;
    area.left = c.left + min_w + 1;
    area.right = c.Width() > min_w + max_w + 2 ? c.right - max_w - 1 : area.left;
  }
  return Normalized(area);
}

float CPDW_ScrollBar::TrueToFace(float value) const {
  const pdf_rect a = GetScrollArea();
  float w = m_sData.ScrollRange.GetWidth() + m_sData.fClientWidth;
  if (w == 0) w = 1;
  if (m_sbType == SBT_VSCROLL) return a.top - value * (a.top - a.bottom) / w;
  return a.left + value * (a.right - a.left) / w;
}

float CPDW_ScrollBar::FaceToTrue(float face) const {
  const pdf_rect a = GetScrollArea();
  float w = m_sData.ScrollRange.GetWidth() + m_sData.fClientWidth;
  if (w == 0) w = 1;
  // A track of no length maps everything to the start.
  if (m_sbType == SBT_VSCROLL) {
    return a.top == a.bottom ? 0 : (a.top - face) * w / (a.top - a.bottom);
  }
  return a.right == a.left ? 0 : (face - a.left) * w / (a.right - a.left);
}

void CPDW_ScrollBar::MovePosButton(int refresh) {
  assert(m_pPosButton != nullptr && "m_pPosButton != nullptr");
  assert(m_pMinButton != nullptr && "m_pMinButton != nullptr");
  assert(m_pMaxButton != nullptr && "m_pMaxButton != nullptr");
  if (!m_pPosButton->IsVisible()) return;
  const pdf_rect a = GetScrollArea();
  pdf_rect r;
  if (m_sbType == SBT_VSCROLL) {
    float top = TrueToFace(m_sData.fScrollPos);
    float bottom = TrueToFace(m_sData.fScrollPos + m_sData.fClientWidth);
    if (IsFloatSmaller(top - bottom, 2)) bottom = top - 2;
    if (IsFloatSmaller(bottom, a.bottom)) {
      bottom = a.bottom;
      top = a.bottom + 2;
    }
    r = pdf_rect(a.left, a.right, bottom, top);
  } else {
    float left = TrueToFace(m_sData.fScrollPos);
    float right = TrueToFace(m_sData.fScrollPos + m_sData.fClientWidth);
    if (right - left < 2) right = left + 2;
    if (right > a.right) {
      right = a.right;
      left = a.right - 2;
    }
    r = pdf_rect(left, right, a.bottom, a.top);
  }
  m_pPosButton->Move(r, 1, refresh);
}

float CPDW_ScrollBar::ContentPosition() const {
  if (m_sbType == SBT_VSCROLL) return m_OriginInfo.fContentMax - m_sData.fScrollPos;
  return m_OriginInfo.fContentMin + m_sData.fScrollPos;
}

void CPDW_ScrollBar::NotifyScrollWindow() {
  CPDW_Wnd* parent = GetParentWindow();
  if (!parent) return;
  float pos = ContentPosition();
  parent->OnNotify(this, PNM_SCROLLWINDOW, m_sbType, reinterpret_cast<long long>(&pos));
}

void CPDW_ScrollBar::SetScrollRange(float min, float max, float client_width) {
  if (!m_pPosButton) return;
  m_sData.SetScrollRange(min, max);
  m_sData.SetClientWidth(client_width);
  if (IsFloatSmaller(m_sData.ScrollRange.GetWidth(), 0)) {
    m_pPosButton->SetVisible(0);
  } else {
    m_pPosButton->SetVisible(1);
    MovePosButton(1);
  }
}

void CPDW_ScrollBar::SetScrollStep(float big, float small) {
  m_sData.SetBigStep(big);
  m_sData.SetSmallStep(small);
}

void CPDW_ScrollBar::SetScrollPos(float pos) {
  const float old = m_sData.fScrollPos;
  m_sData.SetPos(pos);
  if (!IsFloatEqual(old, m_sData.fScrollPos) && m_pPosButton) MovePosButton(1);
}

void CPDW_ScrollBar::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  CPDW_Wnd::OnNotify(wnd, msg, wparam, lparam);
  switch (msg) {
    case PNM_SETSCROLLINFO: {
      const PDW_SCROLL_INFO* info = reinterpret_cast<const PDW_SCROLL_INFO*>(lparam);
      if (!info) return;
      const PDW_SCROLL_INFO& o = m_OriginInfo;
      if (info->fContentMin == o.fContentMin && info->fContentMax == o.fContentMax &&
          info->fPlateWidth == o.fPlateWidth && info->fBigStep == o.fBigStep &&
          info->fSmallStep == o.fSmallStep) {
        return;
      }
      m_OriginInfo = *info;
      if (m_pPosButton) {
        float max = (info->fContentMax - info->fContentMin) - info->fPlateWidth;
        if (!(max > 0)) max = 0;
        m_sData.SetScrollRange(0, max);
        m_sData.SetClientWidth(info->fPlateWidth);
        m_pPosButton->SetVisible(1);
        if (m_pMinButton && m_pMaxButton) MovePosButton(1);
      }
      m_sData.SetBigStep(info->fBigStep);
      m_sData.SetSmallStep(info->fSmallStep);
      return;
    }
    case PNM_SETSCROLLPOS: {
      const float* value = reinterpret_cast<const float*>(lparam);
      if (!value) return;
      float pos = m_sbType == SBT_VSCROLL ? m_OriginInfo.fContentMax - *value
                                          : *value - m_OriginInfo.fContentMin;
      const float limit =
          m_OriginInfo.fContentMax - m_OriginInfo.fContentMin - m_OriginInfo.fPlateWidth;
      if (pos > limit) pos = limit;
      const float old = m_sData.fScrollPos;
      m_sData.SetPos(pos);
      if (!IsFloatEqual(old, m_sData.fScrollPos) && m_pPosButton && m_pMinButton && m_pMaxButton) {
        MovePosButton(1);
      }
      return;
    }
    case PNM_LBUTTONDOWN:
    case PNM_LBUTTONUP:
    case PNM_MOUSEMOVE: {
      const vx_gpoint* p = reinterpret_cast<const vx_gpoint*>(lparam);
      if (!p) return;
      if (msg == PNM_LBUTTONDOWN) {
        if (wnd == m_pMinButton) OnMinButtonLBDown(*p);
        if (wnd == m_pMaxButton) OnMaxButtonLBDown(*p);
        if (wnd == m_pPosButton) OnPosButtonLBDown(*p);
      } else if (msg == PNM_LBUTTONUP) {
        if (wnd == m_pPosButton) OnPosButtonLBUp(*p);
      } else if (wnd == m_pPosButton) {
        OnPosButtonMouseMove(*p);
      }
      return;
    }
    default:
      return;
  }
}

void CPDW_ScrollBar::OnMinButtonLBDown(const vx_gpoint& point) {
  m_sData.SubSmall();
  MovePosButton(1);
  NotifyScrollWindow();
  m_bMinOrMax = 1;
  EndTimer();
  BeginTimer(kRepeatMs);
}

void CPDW_ScrollBar::OnMaxButtonLBDown(const vx_gpoint& point) {
  m_sData.AddSmall();
  MovePosButton(1);
  NotifyScrollWindow();
  m_bMinOrMax = 0;
  EndTimer();
  BeginTimer(kRepeatMs);
}

void CPDW_ScrollBar::OnPosButtonLBDown(const vx_gpoint& point) {
  m_bMouseDown = 1;
  if (!m_pPosButton) return;
  const pdf_rect r = m_pPosButton->GetWindowRect();
  if (m_sbType == SBT_VSCROLL) {
    m_nOldPos = point.y;
    m_nOldEdge = r.top;
  } else {
    m_nOldPos = point.x;
    m_nOldEdge = r.left;
  }
}

void CPDW_ScrollBar::OnPosButtonLBUp(const vx_gpoint& point) {
  if (m_bMouseDown && !m_bNotifyForever) NotifyScrollWindow();
  m_bMouseDown = 0;
}

void CPDW_ScrollBar::OnPosButtonMouseMove(const vx_gpoint& point) {
  const float along = m_sbType == SBT_VSCROLL ? point.y : point.x;
  const float moved = along - m_nOldPos;
  if (moved > -1 && moved < 1) return;
  const float edge = along + m_nOldEdge - m_nOldPos;
  float v = FaceToTrue(edge);
  if (!m_bMouseDown) return;
  if (IsFloatSmaller(v, m_sData.ScrollRange.fMin)) v = m_sData.ScrollRange.fMin;
  if (IsFloatBigger(v, m_sData.ScrollRange.fMax)) v = m_sData.ScrollRange.fMax;
  const float old = m_sData.fScrollPos;
  m_sData.SetPos(v);
  if (!IsFloatEqual(old, m_sData.fScrollPos)) {
    MovePosButton(1);
    if (m_bNotifyForever) NotifyScrollWindow();
  }
}

void CPDW_ScrollBar::TimerProc() {
  const PDW_SCROLL_PRIVATEDATA before = m_sData;
  if (m_bMinOrMax) {
    m_sData.SubSmall();
  } else {
    m_sData.AddSmall();
  }
  if (!IsFloatEqual(before.fScrollPos, m_sData.fScrollPos)) {
    MovePosButton(1);
    NotifyScrollWindow();
  }
}

int CPDW_ScrollBar::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  SetPressed(1);
  CPDW_Wnd::OnLButtonDown(point, flags);
  if (HasFlag(PDWS_AUTOTRANSPARENT) && GetTransparency() != 255) {
    SetTransparency(255);
    InvalidateRect(nullptr);
  }
  if (!m_pPosButton || !m_pPosButton->IsVisible()) return 1;
  const pdf_rect c = GetClientRect();
  const pdf_rect pos = m_pPosButton->GetWindowRect();
  pdf_rect up, down;
  if (m_sbType == SBT_VSCROLL) {
    up = Normalized(pdf_rect(c.left, c.right, pos.top, c.top - kButtonLength));
    down = Normalized(pdf_rect(c.left, c.right, c.bottom + kButtonLength, pos.bottom));
  } else {
    up = Normalized(pdf_rect(c.left + kButtonLength, pos.left, c.bottom, c.top));
    down = Normalized(pdf_rect(pos.right, c.right - kButtonLength, c.bottom, c.top));
  }
  if (up.Contains(point.x, point.y)) {
    m_sData.SubBig();
    MovePosButton(1);
    NotifyScrollWindow();
  }
  if (down.Contains(point.x, point.y)) {
    m_sData.AddBig();
    MovePosButton(1);
    NotifyScrollWindow();
  }
  return 1;
}

int CPDW_ScrollBar::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonUp(point, flags);
  if (HasFlag(PDWS_AUTOTRANSPARENT) && GetTransparency() != 150) {
    SetTransparency(150);
    InvalidateRect(nullptr);
  }
  EndTimer();
  m_bMouseDown = 0;
  return 1;
}

void CPDW_ScrollBar::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  const pdf_rect r = GetWindowRect();
  if (!IsVisible() || !(r.Width() > 0 && r.Height() > 0)) return;
  stream << "q\n0 w\n" << CPDW_Utils::GetColorAppStream(GetBackgroundColor(), 1);
  stream << r.left << " " << r.bottom << " " << r.Width() << " " << r.Height() << " re b Q\n";
}

void CPDW_ScrollBar::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  const pdf_rect r = GetWindowRect();
  if (!IsVisible() || r.IsEmpty()) return;
  const int t = GetTransparency();
  CPDW_Utils::DrawFillRect(device, matrix, r, GetBackgroundColor(), t);
  const unsigned line = vx_argb_encode(t, 100, 100, 100);
  CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(r.left + 2, r.top - 2),
                             vx_gpoint(r.left + 2, r.bottom + 2), line, 1);
  CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(r.right - 2, r.top - 2),
                             vx_gpoint(r.right - 2, r.bottom + 2), line, 1);
}

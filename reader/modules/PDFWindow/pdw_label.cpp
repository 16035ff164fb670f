/*
 * Shows text in a window by wrapping an edit engine that the label creates and deletes. The text
 * and layout settings live in the engine, and the setters and getters pass straight through to it.
 * Window flags and creation parameters reach the engine in OnCreated, and the client rectangle in
 * RePosChildWnd. The engine's layout is then either written as content-stream text or drawn on a
 * device.
 */
#include "PDFWindow/pdw_label.h"

#include <assert.h>

#include "PDFEdit/vxe_edit.h"
#include "PDFWindow/pdw_utils.h"
#include "vx/vx_buffer.h"

CPDW_Label::CPDW_Label() : m_pEdit(IVXE_Edit::NewEdit()) { assert(m_pEdit != nullptr); }

CPDW_Label::~CPDW_Label() { IVXE_Edit::DelEdit(m_pEdit); }

float CPDW_Label::GetFontSize() const { return m_pEdit->GetFontSize(); }

void CPDW_Label::SetFontSize(float size) { m_pEdit->SetFontSize(size, 1); }

void CPDW_Label::SetText(const wchar_t* text) { m_pEdit->SetText(text); }

vx_wstring CPDW_Label::GetText() const { return m_pEdit->GetText(); }

void CPDW_Label::SetHorzScale(int percent) { m_pEdit->SetHorzScale(percent, 1); }

void CPDW_Label::SetCharSpace(float space) { m_pEdit->SetCharSpace(space, 1); }

void CPDW_Label::SetAutoFontSize(int on) { m_pEdit->SetAutoFontSize(on, 1); }

void CPDW_Label::SetAlignmentH(int align) { m_pEdit->SetAlignmentH(align, 1); }

void CPDW_Label::SetAlignmentV(int align) { m_pEdit->SetAlignmentV(align, 1); }

void CPDW_Label::SetLimitChar(int limit) { m_pEdit->SetLimitChar(limit, 1); }

pdf_rect CPDW_Label::GetContentRect() const { return m_pEdit->GetContentRect(); }

int CPDW_Label::GetTotalWords() const { return m_pEdit ? m_pEdit->GetTotalWords() : 0; }

// Copies the window's flags into the engine, which does not see them otherwise; call it again
// after the flags change. Where several alignment flags are set the first one tested wins, so
// PLS_LEFT beats PLS_CENTER, and with none set the text sits left and top.
void CPDW_Label::SetParamByFlag() {
  if (HasFlag(PLS_LEFT)) {
    m_pEdit->SetAlignmentH(0, 1);
  } else if (HasFlag(PLS_CENTER)) {
    m_pEdit->SetAlignmentH(1, 1);
  } else if (HasFlag(PLS_RIGHT)) {
    m_pEdit->SetAlignmentH(2, 1);
  } else {
    m_pEdit->SetAlignmentH(0, 1);
  }
  if (HasFlag(PLS_TOP)) {
    m_pEdit->SetAlignmentV(0, 1);
  } else if (HasFlag(PLS_VCENTER)) {
    m_pEdit->SetAlignmentV(1, 1);
  } else if (HasFlag(PLS_BOTTOM)) {
    m_pEdit->SetAlignmentV(2, 1);
  } else {
    m_pEdit->SetAlignmentV(0, 1);
  }
  if (HasFlag(PLS_PASSWORD)) m_pEdit->SetPasswordChar(L'*', 1);
  m_pEdit->SetMultiLine(HasFlag(PLS_MULTILINE), 1);
  m_pEdit->SetAutoReturn(HasFlag(PLS_AUTORETURN), 1);
  m_pEdit->SetAutoFontSize(HasFlag(PDWS_AUTOFONTSIZE), 1);
  m_pEdit->SetAutoScroll(HasFlag(PLS_AUTOSCROLL), 1);
}

void CPDW_Label::OnCreated() {
  SetParamByFlag();
  SetFontSize(GetCreationParam().fFontSize);
  // The engine gets its flags, font size and font map before Initialize.
  m_pEdit->SetFontMap(GetFontMap());
  m_pEdit->Initialize();
  if (HasFlag(PLS_TEXTOVERFLOW)) {
    SetClipRect(pdf_rect());
    m_pEdit->SetTextOverflow(1, 1);
  }
}

// The plate is the area the engine lays text out in, so it has to follow the client rectangle or
// lines would break at the old width.
void CPDW_Label::RePosChildWnd() { m_pEdit->SetPlateRect(GetClientRect(), 1); }

vx_string CPDW_Label::GetTextAppearanceStream(const vx_gpoint& offset) const {
  const vx_string text = CPDW_Utils::GetEditAppStream(m_pEdit, offset);
  // No text gives an empty string rather than an empty BT and ET pair.
  if (text.IsEmpty()) return vx_string();
  vx_bytetext_buf out;
  out << "BT\n" << CPDW_Utils::GetColorAppStream(GetTextColor(), 1) << text << "ET\n";
  return out.GetString();
}

void CPDW_Label::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  // The window's own part goes first, since later content paints over earlier content and the text
  // has to end up on top.
  CPDW_Wnd::GetThisAppearanceStream(stream);
  stream << GetTextAppearanceStream(vx_gpoint(0, 0));
}

void CPDW_Label::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Wnd::DrawThisAppearance(device, matrix);
  const int alpha = GetTransparency();
  const unsigned text = CPDW_Utils::PDWColorToDeviceARGB(GetTextColor(), alpha);
  const unsigned stroke = CPDW_Utils::PDWColorToDeviceARGB(GetTextStrokeColor(), alpha);
  if (HasFlag(PLS_TEXTOVERFLOW)) {
    // Overflowing text shows whole and unclipped.
    IVXE_Edit::DrawEdit(device, matrix, m_pEdit, text, stroke, pdf_rect(), vx_gpoint(0, 0),
                        nullptr);
  } else {
    // Drawing is limited to the words in view and clipped to the client. The range is a local
    // passed by address, so it has to outlive the DrawEdit call.
    const pdf_vt_wordrange visible = m_pEdit->GetVisibleWordRange();
    IVXE_Edit::DrawEdit(device, matrix, m_pEdit, text, stroke, GetClientRect(), vx_gpoint(0, 0),
                        &visible);
  }
}

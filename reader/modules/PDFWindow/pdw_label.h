// A window that shows text through its own edit engine, with neither
// caret nor editing.
#ifndef PDW_LABEL_H
#define PDW_LABEL_H

#include "PDFWindow/pdw_wnd.h"

class IVXE_Edit;

// Class styles a label reads from its window flags.
enum : unsigned {
  PLS_MULTILINE = 0x0001u,
  PLS_PASSWORD = 0x0002u,
  PLS_LEFT = 0x0004u,
  PLS_RIGHT = 0x0008u,
  PLS_CENTER = 0x0010u,
  PLS_TOP = 0x0020u,
  PLS_BOTTOM = 0x0040u,
  PLS_VCENTER = 0x0080u,
  PLS_AUTOSCROLL = 0x0200u,
  PLS_AUTORETURN = 0x0400u,
  PLS_TEXTOVERFLOW = 0x4000u
};

class CPDW_Label : public CPDW_Wnd {
 public:
  CPDW_Label();
  ~CPDW_Label() override;

  vx_string GetClassName() const override { return "PDW Label Class"; }
  float GetFontSize() const override;
  void SetFontSize(float size) override;

  void SetText(const wchar_t* text);
  vx_wstring GetText() const;
  void SetHorzScale(int percent);
  void SetCharSpace(float space);
  void SetAutoFontSize(int on);
  // 0 left, 1 centre, 2 right.
  void SetAlignmentH(int align);
  // 0 top, 1 centre, 2 bottom.
  void SetAlignmentV(int align);
  void SetLimitChar(int limit);
  pdf_rect GetContentRect() const;
  int GetTotalWords() const;
  // Configures the edit from the window's style flags.
  void SetParamByFlag();
  // "BT", the text colour and the text, "ET"; empty without text.
  vx_string GetTextAppearanceStream(const vx_gpoint& offset) const;

 protected:
  void RePosChildWnd() override;
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;
  void OnCreated() override;

  IVXE_Edit* m_pEdit;
};

#endif  // PDW_LABEL_H

// The text caret: a child window of an edit that blinks on a timer.
#ifndef PDW_CARET_H
#define PDW_CARET_H

#include "PDFWindow/pdw_wnd.h"

class CPDW_Caret : public CPDW_Wnd {
 public:
  CPDW_Caret() {}
  ~CPDW_Caret() override {}

  void TimerProc() override;
  vx_string GetClassName() const override { return "PDW Caret Class"; }
  void InvalidateRect(pdf_rect* rect = nullptr) override;
  // Parents showing or hiding their children leave the caret alone; only
  // SetCaret shows and hides it.
  void SetVisible(int visible) override {}

  void SetCaret(int visible, const vx_gpoint& head, const vx_gpoint& foot);
  pdf_rect GetCaretRect() const;
  vx_string GetCaretAppearanceStream(const vx_gpoint& offset);
  void GetCaretApp(vx_bytetext_buf& stream, const vx_gpoint& offset);
  int IsShown() const { return m_bFlash; }
  float GetWidth() const { return m_fWidth; }

 protected:
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;

 private:
  int m_bFlash = 0;
  vx_gpoint m_ptHead;
  vx_gpoint m_ptFoot;
  float m_fWidth = 0.4f;
};

#endif  // PDW_CARET_H

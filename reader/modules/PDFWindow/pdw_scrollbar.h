// The in-page scroll bar: two arrow buttons and a draggable thumb over a
// float range, talking to its owner through notifications.
#ifndef PDW_SCROLLBAR_H
#define PDW_SCROLLBAR_H

#include "PDFWindow/pdw_wnd.h"

struct PDW_FLOATRANGE {
  float fMin = 0;
  float fMax = 0;

  PDW_FLOATRANGE() {}
  PDW_FLOATRANGE(float a, float b) { Set(a, b); }
  void Default() { fMin = fMax = 0; }
  void Set(float a, float b);
  // Ends included, within 0.0001.
  bool In(float x) const;
  float GetWidth() const { return fMax - fMin; }
};

struct PDW_SCROLL_PRIVATEDATA {
  PDW_FLOATRANGE ScrollRange;
  float fClientWidth = 0;
  float fScrollPos = 0;
  float fBigStep = 10;
  float fSmallStep = 1;

  void Default() { *this = PDW_SCROLL_PRIVATEDATA(); }
  // Clamps the position into the new range.
  void SetScrollRange(float min, float max);
  void SetClientWidth(float width) { fClientWidth = width; }
  void SetBigStep(float step) { fBigStep = step; }
  void SetSmallStep(float step) { fSmallStep = step; }
  // Ignored outside the range.
  bool SetPos(float pos);
  // A step that would overshoot lands on the end.
  void AddSmall();
  void SubSmall();
  void AddBig();
  void SubBig();
};

// What an owner sends with the set-scroll-information notification.
struct PDW_SCROLL_INFO {
  float fContentMin = 0;
  float fContentMax = 0;
  float fPlateWidth = 0;
  float fBigStep = 0;
  float fSmallStep = 0;
};

enum PDW_SCROLLBAR_TYPE : int { SBT_HSCROLL = 0, SBT_VSCROLL = 1 };
enum PDW_SBBUTTON_TYPE : int { PSBT_MIN = 0, PSBT_MAX = 1, PSBT_POS = 2 };

class CPDW_SBButton : public CPDW_Wnd {
 public:
  CPDW_SBButton(PDW_SCROLLBAR_TYPE bar_type, PDW_SBBUTTON_TYPE button_type)
      : m_eScrollBarType(bar_type), m_eSBButtonType(button_type) {}
  vx_string GetClassName() const override { return "PDW SBButton Class"; }
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;
  int OnMouseMove(const vx_gpoint& point, unsigned flags) override;

 protected:
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;
  void OnCreate(PDW_CREATEPARAM& param) override;

 private:
  PDW_SCROLLBAR_TYPE m_eScrollBarType;
  PDW_SBBUTTON_TYPE m_eSBButtonType;
};

class CPDW_ScrollBar : public CPDW_Wnd {
 public:
  explicit CPDW_ScrollBar(PDW_SCROLLBAR_TYPE type = SBT_HSCROLL) : m_sbType(type) {}

  void TimerProc() override;
  vx_string GetClassName() const override { return "PDW ScrollBar Class"; }
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0) override;
  virtual void SetPressed(int pressed) { m_bPressed = pressed; }
  // Set by a press on the bar; the text field filler clears it once the
  // button is released, so that release is not taken as a click in the
  // text.
  int IsClickScroll() const { return m_bPressed; }
  void SetClickScroll(int pressed) { SetPressed(pressed); }

  void SetScrollRange(float min, float max, float client_width);
  void SetScrollStep(float big, float small);
  void SetScrollPos(float pos);
  float GetScrollBarWidth() const;
  pdf_rect GetScrollArea() const;
  float TrueToFace(float value) const;
  float FaceToTrue(float face) const;
  void MovePosButton(int refresh);
  void NotifyScrollWindow();

  const PDW_SCROLL_PRIVATEDATA& GetData() const { return m_sData; }
  CPDW_SBButton* GetMinButton() const { return m_pMinButton; }
  CPDW_SBButton* GetMaxButton() const { return m_pMaxButton; }
  CPDW_SBButton* GetPosButton() const { return m_pPosButton; }

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override { CreateButtons(param); }
  void RePosChildWnd() override;
  void GetThisAppearanceStream(vx_bytetext_buf& stream) override;
  void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) override;
  void OnCreate(PDW_CREATEPARAM& param) override;

 private:
  void CreateButtons(const PDW_CREATEPARAM& param);
  void HideBar();
  void OnMinButtonLBDown(const vx_gpoint& point);
  void OnMaxButtonLBDown(const vx_gpoint& point);
  void OnPosButtonLBDown(const vx_gpoint& point);
  void OnPosButtonLBUp(const vx_gpoint& point);
  void OnPosButtonMouseMove(const vx_gpoint& point);
  float ContentPosition() const;

  PDW_SCROLLBAR_TYPE m_sbType;
  PDW_SCROLL_INFO m_OriginInfo;
  CPDW_SBButton* m_pMinButton = nullptr;
  CPDW_SBButton* m_pMaxButton = nullptr;
  CPDW_SBButton* m_pPosButton = nullptr;
  PDW_SCROLL_PRIVATEDATA m_sData;
  int m_bMouseDown = 0;
  int m_bMinOrMax = 0;  // auto-repeat towards the minimum
  int m_bNotifyForever = 1;
  float m_nOldPos = 0;
  float m_nOldEdge = 0;
  int m_bPressed = 0;
};

#endif  // PDW_SCROLLBAR_H

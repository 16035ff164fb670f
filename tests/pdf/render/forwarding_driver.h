// A device driver that passes every call to another driver: the base of the
// test drivers that pose as other kinds of device (printers, devices that
// cannot clip with text) by changing a few answers.
#pragma once

#include "vx/vx_render_device.h"

namespace rendertest {

// Holds one pointer to an inner driver and hands it each call with the arguments and the return
// value unchanged, so clip, saved states and pixels live only in the inner driver. A derived
// driver overrides the few methods whose answers should differ and calls m_pInner itself for the
// rest of the work. Calls the inner driver makes on itself do not come back through those
// overrides. A virtual with a default body added to vxi_device_driver needs an override here too,
// or the wrapper would answer with that default.
class forwarding_driver : public vxi_device_driver {
 public:
  // The pointer is stored without a check and used by every method, so it must not be null.
  explicit forwarding_driver(vxi_device_driver* inner) : m_pInner(inner) {}
  // Capabilities and behaviour have to change together in a derived driver: printer_driver clears
  // VX_RENDER_READBACK here and also returns 0 from GetDIBits.
  int GetDeviceCaps(int id) const override { return m_pInner->GetDeviceCaps(id); }
  void SaveState() override { m_pInner->SaveState(); }
  void RestoreState(int keep_saved) override { m_pInner->RestoreState(keep_saved); }
  int SetClip_PathFill(const vx_path* path, const vx_matrix* matrix, int fill_mode) override {
    return m_pInner->SetClip_PathFill(path, matrix, fill_mode);
  }
  int SetClip_PathStroke(const vx_path* path, const vx_matrix* matrix,
                         const vx_graph_state* state) override {
    return m_pInner->SetClip_PathStroke(path, matrix, state);
  }
  int DrawPath(const vx_path* path, const vx_matrix* matrix, const vx_graph_state* state,
               unsigned fill_color, unsigned stroke_color, int fill_mode, int alpha_flag, void* icc,
               VX_BlendMode blend) override {
    return m_pInner->DrawPath(path, matrix, state, fill_color, stroke_color, fill_mode, alpha_flag,
                              icc, blend);
  }
  int SetPixel(int x, int y, unsigned color, int alpha_flag, void* icc) override {
    return m_pInner->SetPixel(x, y, color, alpha_flag, icc);
  }
  int FillRect(const vx_rect* rect, unsigned color, int alpha_flag, void* icc,
               VX_BlendMode blend) override {
    return m_pInner->FillRect(rect, color, alpha_flag, icc, blend);
  }
  int DrawCosmeticLine(float x1, float y1, float x2, float y2, unsigned color, int alpha_flag,
                       void* icc, VX_BlendMode blend) override {
    return m_pInner->DrawCosmeticLine(x1, y1, x2, y2, color, alpha_flag, icc, blend);
  }
  int GetClipBox(vx_rect* rect) override { return m_pInner->GetClipBox(rect); }
  int GetDIBits(vx_dib* bitmap, int left, int top, void* icc) override {
    return m_pInner->GetDIBits(bitmap, left, top, icc);
  }
  vx_dib* GetBackDrop() override { return m_pInner->GetBackDrop(); }
  // Here blend comes before alpha_flag and icc, while in StretchDIBits and StartDIBits it is the
  // last argument; overrides must keep each order.
  int SetDIBits(const vx_dib_source* bitmap, unsigned color, const vx_rect* src_rect, int left,
                int top, VX_BlendMode blend, int alpha_flag, void* icc) override {
    return m_pInner->SetDIBits(bitmap, color, src_rect, left, top, blend, alpha_flag, icc);
  }
  int StretchDIBits(const vx_dib_source* bitmap, unsigned color, int dest_left, int dest_top,
                    int dest_width, int dest_height, const vx_rect* clip, unsigned flags,
                    int alpha_flag, void* icc, VX_BlendMode blend) override {
    return m_pInner->StretchDIBits(bitmap, color, dest_left, dest_top, dest_width, dest_height,
                                   clip, flags, alpha_flag, icc, blend);
  }
  // The handle is passed by reference, so what the inner driver stores in it reaches the caller
  // directly. It belongs to the inner driver, and ContinueDIBits and CancelDIBits must give it
  // back to that same driver.
  int StartDIBits(const vx_dib_source* bitmap, int bitmap_alpha, unsigned color,
                  const vx_matrix* matrix, unsigned flags, void*& handle, int alpha_flag, void* icc,
                  VX_BlendMode blend) override {
    return m_pInner->StartDIBits(bitmap, bitmap_alpha, color, matrix, flags, handle, alpha_flag,
                                 icc, blend);
  }
  int ContinueDIBits(void* handle, vxi_pause* pause) override {
    return m_pInner->ContinueDIBits(handle, pause);
  }
  void CancelDIBits(void* handle) override { m_pInner->CancelDIBits(handle); }
  int DrawDeviceText(int count, const vx_text_char_position* positions, vx_font* font,
                     vx_font_cache* cache, const vx_matrix* text_to_device, float font_size,
                     unsigned color, int alpha_flag, void* icc) override {
    return m_pInner->DrawDeviceText(count, positions, font, cache, text_to_device, font_size, color,
                                    alpha_flag, icc);
  }

 protected:
  // Not deleted here: the inner driver must outlive the wrapper's last call. Protected so that
  // overrides can forward to it after changing an argument or counting a call.
  vxi_device_driver* m_pInner;
};

}  // namespace rendertest

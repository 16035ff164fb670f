/*
 * Binds a render device to a bitmap that is either the caller's or created and owned here. In both
 * cases the target is set before the new driver is installed, because installing it makes the base
 * class read the caps.
 */
#include "vx/vx_render_device.h"
#include "vx_agg_driver.h"

vx_device::vx_device() : m_bOwnsBitmap(0) {}

// The bitmap goes first; the base destructor deletes the driver afterwards.
vx_device::~vx_device() {
  if (m_bOwnsBitmap) delete m_pTarget;
}

int vx_device::Attach(vx_dib* bitmap, int dither_bits, int rgb_byte_order, vx_dib* backdrop,
                      int knockout) {
  if (!bitmap) return 0;
  m_pTarget = bitmap;
  SetDeviceDriver(new vx_agg_driver(bitmap, dither_bits, rgb_byte_order, backdrop, knockout));
  return 1;
}

int vx_device::Create(int width, int height, VX_DibFormat format, int dither_bits,
                      vx_dib* backdrop) {
  vx_dib* bitmap = new vx_dib;
  if (!bitmap->Create(width, height, format)) {
    delete bitmap;
    return 0;
  }
  m_bOwnsBitmap = 1;
  m_pTarget = bitmap;
  SetDeviceDriver(new vx_agg_driver(bitmap, dither_bits, 0, backdrop, 0));
  return 1;
}

// Entry point of the JBIG2 decoder for the other layers.
#include "vx/vx_jbig2.h"

#include <memory>

#include "vx_jbig2_context.h"

int VX_Jbig2DecodeFirstPage(const VX_BYTE* global, VX_DWORD global_size, const VX_BYTE* data,
                            VX_DWORD size, int organisation, VX_BYTE* dest, int width, int height,
                            int pitch) {
  // Pitch is in bytes and width in pixels, one bit each: width 17 needs a pitch of 3, since 2 * 8
  // = 16 is too few. The 64-bit product can't overflow.
  if (!dest || width <= 0 || height <= 0 || pitch <= 0 || (VX_INT64)pitch * 8 < width) {
    return VX_JBIG2_ERR_FAILED;
  }
  std::unique_ptr<vx_jbig2_context> context(
      new vx_jbig2_context(global, global_size, data, size, organisation));
  return context->GetFirstPage(dest, width, height, pitch);
}

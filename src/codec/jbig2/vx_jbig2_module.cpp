// The JBIG2 codec module: PDF image decoding and encoding.
#include <string.h>

#include <memory>

#include "vx/vx_codec.h"
#include "vx/vx_jbig2.h"
#include "vx/vx_stream.h"
#include "vx_jbig2_context.h"

// Turns JBIG2 data into one-bit page bitmaps and pixel rows into JBIG2 data. The first Decode
// fills a caller's buffer from an embedded stream and optional global segments, then inverts it,
// because JBIG2 codes black as 1 while PDF gray samples take 0 as black. The second reads a
// standalone file through a stream reader and hands back a new, uninverted buffer. The methods use
// no member data, so calls do not depend on one another.
VX_BOOL vx_jbig2_module::Decode(VX_DWORD width, VX_DWORD height, const VX_BYTE* data, VX_DWORD size,
                                const VX_BYTE* global, VX_DWORD global_size, VX_BYTE* dest,
                                VX_DWORD pitch, vx_dib_attribute* attributes) {
  (void)attributes;
  // A row needs one bit a pixel: width 10 needs a pitch of at least 2. The product is taken in 64
  // bits so that a large pitch cannot wrap.
  if (!dest || width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      pitch > 0x7FFFFFFF || (VX_UINT64)pitch * 8 < width) {
    return FALSE;
  }
  const size_t bytes = (size_t)height * pitch;
  memset(dest, 0, bytes);
  if (!data || !size) return FALSE;
  const int ret =
      VX_Jbig2DecodeFirstPage(global_size ? global : nullptr, global ? global_size : 0, data, size,
                              VX_JBIG2_ORG_EMBEDDED, dest, (int)width, (int)height, (int)pitch);
  if (ret != VX_JBIG2_OK) return FALSE;
  // Whole rows are flipped, so padding bits change too.
  for (size_t i = 0; i < bytes; i++) dest[i] = (VX_BYTE)~dest[i];
  return TRUE;
}

VX_BOOL vx_jbig2_module::Decode(vxi_stream_reader* reader, VX_DWORD& width, VX_DWORD& height,
                                VX_DWORD& pitch, VX_BYTE*& pixels, vx_dib_attribute* attributes) {
  (void)attributes;
  pixels = nullptr;
  if (!reader) return FALSE;
  const int size = reader->GetSize();
  if (size <= 0) return FALSE;
  VX_BYTE* buffer = (VX_BYTE*)VX_AllocMemory((size_t)size);
  if (!buffer) return FALSE;
  if (!reader->ReadAt(0, buffer, size)) {
    VX_FreeMemory(buffer);
    return FALSE;
  }
  std::unique_ptr<vx_jbig2_image> page;
  int ret;
  {
    // The context works on `buffer`, so this scope destroys it before the buffer is freed; `page`
    // is declared outside to outlive it.
    vx_jbig2_context ctx(nullptr, 0, buffer, (VX_DWORD)size, VX_JBIG2_ORG_FILE);
    ret = ctx.GetFirstPage(&page);
  }
  VX_FreeMemory(buffer);
  if (ret != VX_JBIG2_OK || !page || !page->HasStore()) return FALSE;
  // The page's store goes to the caller in a buffer of the core allocator.
  const size_t bytes = (size_t)page->GetStride() * page->GetHeight();
  pixels = (VX_BYTE*)VX_AllocMemory(bytes);
  if (!pixels) return FALSE;
  memcpy(pixels, page->GetBuffer(), bytes);
  // The sizes are written only on success; on failure the caller's values stay as they were.
  width = (VX_DWORD)page->GetWidth();
  height = (VX_DWORD)page->GetHeight();
  pitch = (VX_DWORD)page->GetStride();
  return TRUE;
}

VX_BOOL vx_jbig2_module::Encode(const VX_BYTE* rows, int width, int height, int pitch,
                                VX_DWORD xres, VX_DWORD yres, int embedded, int generic,
                                VX_BYTE*& page_data, VX_DWORD& page_size, VX_BYTE*& global_data,
                                VX_DWORD& global_size, vx_dib_attribute* attributes) {
  // Symbol coding has no caller: both modes write a generic region, which
  // decodes to the same page.
  (void)generic;
  // Cleared before encoding; the global outputs stay empty because the whole result goes to
  // `page_data`.
  page_data = nullptr;
  page_size = 0;
  global_data = nullptr;
  global_size = 0;
  (void)attributes;
  return VX_Jbig2EncodeGeneric(rows, width, height, pitch, xres, yres, embedded != 0, true,
                               &page_data, &page_size) == VX_JBIG2_OK;
}

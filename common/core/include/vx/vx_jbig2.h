// JBIG2 decoding of the bi-level images of PDF JBIG2Decode streams, and
// encoding of bi-level images as JBIG2 generic regions.
//
// The decoder reads generic and refinement regions (arithmetic and MMR
// coded), symbol dictionaries with text regions and pattern dictionaries
// with halftone regions (arithmetic and Huffman or MMR coded), pages,
// stripes, end-of-page and table segments, in the embedded, sequential and
// random-access organisations. Hostile data cannot make it allocate or work
// without bound: every page, region and intermediate bitmap must fit the
// pixel budget below, symbols and instances count against the decode's
// work budget, and a segment that asks for more fails with
// VX_JBIG2_ERR_LIMIT.
#ifndef VX_JBIG2_H
#define VX_JBIG2_H

#include "vx/vx_memory.h"
#include "vx/vx_system.h"

class vx_dib_attribute;
class vxi_stream_reader;

// Pixel budget of one bitmap: 2^28 pixels (32 MiB at one bit per pixel),
// room for a 1200-dpi A3 page. Larger pages and regions are refused.
constexpr VX_INT64 VX_JBIG2_MAX_PIXELS = (VX_INT64)1 << 28;
// The work the JBIG2 images of one page may spend together, in units of
// about a nanosecond of the release build: within the hostile-page bound
// of a second. Each path is charged what it costs,
// before it runs: a pixel of the general context (adaptive pixels off their
// usual places), of a refinement, a symbol instance, a halftone cell, so
// that many small segments, slow paths or many images on one page cannot
// add up to more. A segment that would pass it fails with VX_JBIG2_ERR_LIMIT.
constexpr VX_INT64 VX_JBIG2_PAGE_WORK = 4 * VX_JBIG2_MAX_PIXELS;
// The older name of the same bound.
constexpr VX_INT64 VX_JBIG2_MAX_DECODED_PIXELS = VX_JBIG2_PAGE_WORK;

// Makes `spent` the work counter of every decode on this thread (the work
// of one page: a renderer sets it for the page and clears it after); null
// gives each decode a counter of its own. Returns the counter set before.
VX_INT64* VX_Jbig2SetPageWork(VX_INT64* spent);

// Results of the decoder.
enum VX_JBIG2_RESULT : int {
  VX_JBIG2_OK = 0,
  VX_JBIG2_END_OF_PAGE = 2,     // internal: an end-of-page segment was read
  VX_JBIG2_END_OF_FILE = 3,     // end-of-file segment, or no data at all
  VX_JBIG2_ERR_TRUNCATED = -2,  // data ended inside a field, bad reference
  VX_JBIG2_ERR_FAILED = -3,     // segment out of place, missing or failed
  VX_JBIG2_ERR_HEADER = -4,     // wrong file identification
  VX_JBIG2_ERR_ORGANISATION = -5,
  VX_JBIG2_ERR_LIMIT = -6,  // a count or the pixel budget was exceeded
};

// File organisations.
enum VX_JBIG2_ORGANISATION : int {
  VX_JBIG2_ORG_FILE = 0,  // file header names the organisation
  VX_JBIG2_ORG_SEQUENTIAL = 1,
  VX_JBIG2_ORG_RANDOM = 2,
  VX_JBIG2_ORG_EMBEDDED = 3,  // PDF streams
};

// Decodes the first page of `data` (with the optional global segments of
// `global`, both in the embedded organisation unless `organisation` says
// otherwise) into `height` rows of `pitch` bytes at `dest`, 1 = black, the
// first pixel in the most significant bit. Whatever the page has outside
// width x height is clipped. Returns VX_JBIG2_OK or a negative result;
// VX_JBIG2_END_OF_FILE when `data` is empty.
int VX_Jbig2DecodeFirstPage(const VX_BYTE* global, VX_DWORD global_size, const VX_BYTE* data,
                            VX_DWORD size, int organisation, VX_BYTE* dest, int width, int height,
                            int pitch);

// Encodes `height` rows of `pitch` bytes (1 = black, the first pixel in the
// most significant bit) as one page with one lossless generic region,
// arithmetic coded with template 0 (and typical prediction when `tpgdon`).
// With `embedded` the data has no file header, as PDF streams want;
// otherwise it is a sequential JBIG2 file. On success *out is a buffer the
// caller frees with VX_FreeMemory; on failure it is null, *out_size 0 and
// the result negative. The rows are only read.
int VX_Jbig2EncodeGeneric(const VX_BYTE* rows, int width, int height, int pitch, VX_DWORD xres,
                          VX_DWORD yres, bool embedded, bool tpgdon, VX_BYTE** out,
                          VX_DWORD* out_size);

// The JBIG2 codec of the codec manager.
class vx_jbig2_module : public vx_object {
 public:
  // Decodes the first page of `data` (with the optional global segments)
  // into `height` rows of `pitch` bytes, 1 = white as a 1-bit DeviceGray
  // image shows it. 1 on success; 0 on failure, the rows as far as they
  // were decoded (1 = black there). The attributes are not used.
  VX_BOOL Decode(VX_DWORD width, VX_DWORD height, const VX_BYTE* data, VX_DWORD size,
                 const VX_BYTE* global, VX_DWORD global_size, VX_BYTE* dest, VX_DWORD pitch,
                 vx_dib_attribute* attributes);
  // Decodes the first page of a whole JBIG2 file read from `reader` into a
  // new buffer (rows padded to 32 bits, 1 = black) the caller frees with
  // VX_FreeMemory. 1 on success, 0 on failure (nothing handed out).
  VX_BOOL Decode(vxi_stream_reader* reader, VX_DWORD& width, VX_DWORD& height, VX_DWORD& pitch,
                 VX_BYTE*& pixels, vx_dib_attribute* attributes);
  // Encodes rows of 1-bit pixels (1 = black) as JBIG2 data; without a file
  // header when `embedded`; the page carries the resolution arguments and
  // the attributes are not used. Both modes write one generic region (symbol coding is
  // not available), so the global data is always null with size 0. 1 on
  // success; 0 on failure with both outputs null. The caller's rows are
  // never changed.
  VX_BOOL Encode(const VX_BYTE* rows, int width, int height, int pitch, VX_DWORD xres,
                 VX_DWORD yres, int embedded, int generic, VX_BYTE*& page_data, VX_DWORD& page_size,
                 VX_BYTE*& global_data, VX_DWORD& global_size, vx_dib_attribute* attributes);
};

#endif  // VX_JBIG2_H

// Whole-buffer decoders of PDF stream data and the filter chain over them.
#include "pdf/pdf_decoders.h"

#include <string.h>

#include "pdf/pdf_objects.h"
#include "vx/vx_codec.h"
#include "vx/vx_fax.h"
#include "vx/vx_flate.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_memory.h"

namespace {

// White space of the ASCII filters: tab, line feed, carriage return, space.
inline bool _IsFilterSpace(unsigned char c) {
  // A fixed set of four bytes. PDF_A85Decode skips these without ending the data, while a byte
  // outside both this set and its digit range stops it.
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Returns 0 to 15 for a hex digit of either case and -1 for anything else, so callers must test
// the sign before they shift or store the result.
inline int _HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Looks the module up again on each call and gives null both when there is no codec manager and
// when the manager has no Flate module. Callers have one null check to make.
vx_flate_module* _FlateModule() {
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  return mgr ? mgr->GetFlateModule() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// ASCII85, ASCIIHex, RunLength.

unsigned PDF_A85Decode(const unsigned char* src_buf, unsigned src_size, unsigned char*& dest_buf,
                       unsigned& dest_size) {
  // The outputs are cleared before any return, so a caller may look at dest_buf after a failure or
  // an empty result.
  dest_buf = nullptr;
  dest_size = 0;
  if (!src_buf) return 0;
  // The data run up to the first byte that can't be part of it.
  unsigned zcount = 0;
  // First pass: it measures the encoded run and counts the 'z' bytes, so that one allocation can
  // hold the whole output.
  unsigned pos = 0;
  while (pos < src_size) {
    unsigned char c = src_buf[pos];
    if (c == 'z') {
      ++zcount;
    } else if (!(c >= '!' && c <= 'u') && !_IsFilterSpace(c)) {
      break;
    }
    ++pos;
  }
  // Data that begin with an end mark, such as "~>", use no bytes and give no buffer: the result is
  // 0 with dest_buf null, which is not PDF_DECODE_FAILED.
  if (pos == 0) return 0;
  // An upper bound for the second pass. A 'z' is one byte in pos and writes four, hence the extra
  // 3; five digits write four bytes and a partial group of n digits writes n - 1, so other input
  // never needs more than its own length. The sum is 64-bit because it can pass the range of
  // unsigned.
  VX_UINT64 capacity = (VX_UINT64)pos + (VX_UINT64)zcount * 3;
  dest_buf = (unsigned char*)VX_AllocMemory((size_t)capacity);
  if (!dest_buf) return PDF_DECODE_FAILED;
  unsigned out = 0;
  int digits = 0;
  VX_DWORD value = 0;
  for (pos = 0; pos < src_size; ++pos) {
    unsigned char c = src_buf[pos];
    if (_IsFilterSpace(c)) continue;
    // A 'z' stands for four zero bytes. Digits collected before it are dropped, so the next digit
    // starts a new group.
    if (c == 'z') {
      memset(dest_buf + out, 0, 4);
      out += 4;
      digits = 0;
      value = 0;
    } else if (c >= '!' && c <= 'u') {
      // The group is a base-85 number, first digit highest. The arithmetic is unsigned, so a group
      // above 32 bits wraps round and is not rejected.
      value = value * 85 + (c - '!');
      if (++digits == 5) {
        dest_buf[out++] = (unsigned char)(value >> 24);
        dest_buf[out++] = (unsigned char)(value >> 16);
        dest_buf[out++] = (unsigned char)(value >> 8);
        dest_buf[out++] = (unsigned char)value;
        digits = 0;
        value = 0;
      }
    } else {
      break;
    }
  }
  // A lone digit holds less than a byte and writes nothing. For "/c" the digits are 14 and 66, so
  // value is 1256; three rounds with 84 make it 771955124, whose top byte is 46, the single output
  // byte '.'.
  if (digits > 1) {
    // A partial group is completed with the highest digit.
    for (int k = digits; k < 5; ++k) value = value * 85 + 84;
    // n digits carry n - 1 bytes, taken from the top of value. The bytes below them come from the
    // padding and are left out.
    for (int k = 0; k < digits - 1; ++k) dest_buf[out++] = (unsigned char)(value >> (24 - 8 * k));
  }
  dest_size = out;
  // No end mark was met, so the whole input counts as used.
  if (pos == src_size) return src_size;
  // Steps over the byte that stopped the loop, and over a '>' right after it, so "~>" is consumed
  // as a pair. The bounds test matters when '~' is the last byte given.
  unsigned consumed = pos + 1;
  if (consumed < src_size && src_buf[consumed] == '>') ++consumed;
  return consumed;
}

// Decodes up to the first '>' or the end of the input and returns the bytes used, the '>'
// included. The caller owns dest_buf, which is allocated even when no digit is found.
unsigned PDF_HexDecode(const unsigned char* src_buf, unsigned src_size, unsigned char*& dest_buf,
                       unsigned& dest_size) {
  dest_buf = nullptr;
  dest_size = 0;
  unsigned end = 0;
  while (end < src_size && src_buf[end] != '>') ++end;
  // Two digits make one byte and the extra byte takes an odd last digit: 7 digits need 7 / 2 + 1 =
  // 4 bytes. It also keeps the request above zero for empty input.
  dest_buf = (unsigned char*)VX_AllocMemory(end / 2 + 1);
  if (!dest_buf) return PDF_DECODE_FAILED;
  if (src_size == 0) return 0;
  unsigned out = 0;
  bool high = true;
  for (unsigned pos = 0; pos < end; ++pos) {
    int v = _HexValue(src_buf[pos]);
    if (v < 0) continue;  // white space and stray bytes are skipped
    // The high digit assigns the whole byte and only the low digit is or-ed in, so the buffer need
    // not be cleared first.
    if (high)
      dest_buf[out] = (unsigned char)(v << 4);
    else
      dest_buf[out++] |= (unsigned char)v;
    high = !high;
  }
  // The high half is already stored, so counting the byte is enough: "4A7" gives 4A 70.
  if (!high) ++out;  // a final single digit: low half 0
  dest_size = out;
  return end < src_size ? end + 1 : src_size;
}

// The form without a limit of its own; it runs under the general cap on decoded size.
unsigned PDF_RunLengthDecode(const unsigned char* src_buf, unsigned src_size,
                             unsigned char*& dest_buf, unsigned& dest_size) {
  return PDF_RunLengthDecode(src_buf, src_size, dest_buf, dest_size, VX_MAX_DECODED_SIZE);
}

// Measures the output in one pass and writes it in a second. Both passes must treat cut-off runs
// alike, because the second writes without checking against the size found by the first. Returns
// the source bytes used, or PDF_DECODE_FAILED with dest_buf null.
unsigned PDF_RunLengthDecode(const unsigned char* src_buf, unsigned src_size,
                             unsigned char*& dest_buf, unsigned& dest_size, unsigned limit) {
  // A caller can lower the cap but not raise it.
  if (limit > VX_MAX_DECODED_SIZE) limit = VX_MAX_DECODED_SIZE;
  dest_buf = nullptr;
  dest_size = 0;
  // First pass: the output size. Runs cut off by the end of the data give
  // only the bytes that are there.
  VX_UINT64 total = 0;
  unsigned pos = 0;
  while (pos < src_size) {
    unsigned char len = src_buf[pos++];
    // A length byte below 128 is followed by len + 1 literal bytes: 2 means three bytes to copy.
    if (len < 128) {
      unsigned avail = src_size - pos;
      unsigned n = (unsigned)len + 1 < avail ? (unsigned)len + 1 : avail;
      total += n;
      pos += n;
    } else if (len > 128) {
      if (pos < src_size) {
        // A length byte above 128 repeats the next byte 257 - len times: 254 gives three copies.
        // If that next byte is missing, the run adds nothing.
        total += 257 - len;
        ++pos;
      }
    } else {
      // The value 128 ends the data. pos already stands after it, so the returned count includes
      // it.
      break;
    }
    // Tested after every run, before anything is allocated, so a small input that expands hugely
    // is refused without taking the memory.
    if (total > limit) return PDF_DECODE_FAILED;
  }
  // At least one byte is requested, so an empty result still has a buffer and a null pointer can
  // only mean failure.
  dest_buf = (unsigned char*)VX_AllocMemory(total ? (size_t)total : 1);
  if (!dest_buf) return PDF_DECODE_FAILED;
  unsigned out = 0;
  unsigned in = 0;
  while (in < src_size) {
    unsigned char len = src_buf[in++];
    if (len < 128) {
      unsigned avail = src_size - in;
      unsigned n = (unsigned)len + 1 < avail ? (unsigned)len + 1 : avail;
      memcpy(dest_buf + out, src_buf + in, n);
      out += n;
      in += n;
    } else if (len > 128) {
      if (in < src_size) {
        memset(dest_buf + out, src_buf[in], 257 - len);
        out += 257 - len;
        ++in;
      }
    } else {
      break;
    }
  }
  dest_size = out;
  // Past the end byte; without one every byte was used (never more than
  // were given: inline-image callers advance by this count).
  return pos;
}

// ---------------------------------------------------------------------------
// Flate and LZW.

unsigned PDF_FlateOrLZWDecode(int bLZW, const unsigned char* src_buf, unsigned src_size,
                              const pdf_dictionary* pParams, unsigned estimated_size,
                              unsigned char*& dest_buf, unsigned& dest_size, VX_BOOL* damaged,
                              unsigned limit) {
  // Cleared first, so the flag is defined even when the module is missing and nothing gets
  // decoded.
  if (damaged) *damaged = FALSE;
  int predictor = 0, colors = 0, bpc = 0, columns = 0, early_change = 1;
  // The defaults 1, 8 and 1 for the row layout apply only when a dictionary is given but lacks the
  // key. With no dictionary the layout values stay 0 along with the predictor, while early_change
  // is 1 either way.
  if (pParams) {
    predictor = pParams->GetInteger("Predictor", 0);
    early_change = pParams->GetInteger("EarlyChange", 1);
    colors = pParams->GetInteger("Colors", 1);
    bpc = pParams->GetInteger("BitsPerComponent", 8);
    columns = pParams->GetInteger("Columns", 1);
  }
  vx_flate_module* flate = _FlateModule();
  if (!flate) {
    dest_buf = nullptr;
    dest_size = 0;
    return PDF_DECODE_FAILED;
  }
  return flate->FlateOrLZWDecode(bLZW ? TRUE : FALSE, src_buf, src_size,
                                 early_change ? TRUE : FALSE, predictor, colors, bpc, columns,
                                 estimated_size, dest_buf, dest_size, damaged, limit);
}

// Plain Flate with no predictor, size estimate or damage report. Without a Flate module it returns
// 0 and does not touch dest_buf or dest_size, so the caller must have initialised them.
unsigned PDF_FlateDecode(const unsigned char* src_buf, unsigned src_size, unsigned char*& dest_buf,
                         unsigned& dest_size) {
  vx_flate_module* flate = _FlateModule();
  if (!flate) return 0;
  return flate->FlateOrLZWDecode(FALSE, src_buf, src_size, FALSE, 0, 0, 0, 0, 0, dest_buf,
                                 dest_size);
}

// Returns 1 on success and 0 on failure. The result is collected in locals, so the caller's
// variables change only on success.
int PDF_FlateEncode(const unsigned char* src_buf, unsigned src_size, unsigned char*& dest_buf,
                    unsigned& dest_size) {
  vx_flate_module* flate = _FlateModule();
  if (!flate) return 0;
  unsigned char* buf = nullptr;
  VX_DWORD size = 0;
  if (!flate->FlateEncode(src_buf, src_size, buf, size)) return 0;
  dest_buf = buf;
  dest_size = size;
  return 1;
}

// ---------------------------------------------------------------------------
// The filter chain.

unsigned PDF_DecodeLimit(unsigned src_size, unsigned max_size) {
  // The product is formed in 64 bits, since src_size times the ratio can exceed 32. The order of
  // the steps counts: small inputs are lifted to the minimum, then the general cap applies, and a
  // caller's max_size comes last and may go below the minimum. A max_size of 0 means no such
  // bound.
  VX_UINT64 limit = (VX_UINT64)src_size * PDF_MAX_DECODE_RATIO;
  if (limit < PDF_MIN_DECODE_LIMIT) limit = PDF_MIN_DECODE_LIMIT;
  if (limit > VX_MAX_DECODED_SIZE) limit = VX_MAX_DECODED_SIZE;
  if (max_size && limit > max_size) limit = max_size;
  return (unsigned)limit;
}

// Runs the filters in order, each one's output being the next one's input, until the list ends or
// a filter is left for an image decoder. Returns 1 with the result. dest_buf may then be src_buf
// itself, when no filter ran, so the caller must compare the two before freeing. On 0 the outputs
// stay unset, except when *partial is TRUE: then dest_buf holds the part that was decoded and
// belongs to the caller.
int PDF_DataDecode(const unsigned char* src_buf, unsigned src_size, const pdf_dictionary* pDict,
                   unsigned char*& dest_buf, unsigned& dest_size, vx_string& ImageEncoding,
                   pdf_dictionary*& pImageParms, unsigned estimated_size, int bImageAcc,
                   VX_BOOL* partial, unsigned max_size) {
  if (partial) *partial = FALSE;
  if (!pDict) return 0;
  // Computed once from the stored size and used for every layer, not recomputed from the growing
  // intermediate data.
  const unsigned limit = PDF_DecodeLimit(src_size, max_size);
  pdf_object* filter = pDict->GetElementValue("Filter");
  if (!filter) return 0;
  pdf_array* filters = nullptr;
  pdf_array* params_array = nullptr;
  pdf_dictionary* single_params = nullptr;
  int count = 1;
  if (filter->GetType() == PDFOBJ_ARRAY) {
    filters = filter->GetArray();
    count = filters->GetCount();
    // Every entry must name a filter: bytes left encoded by an entry we
    // can't read must never pass for decoded data.
    for (int i = 0; i < count; ++i) {
      pdf_object* name = filters->GetElementValue(i);
      if (!name || name->GetType() != PDFOBJ_NAME) return 0;
    }
    pdf_object* parms = pDict->GetElementValue("DecodeParms");
    // With an array of filters, parameters count only if they are an array too, matched by index;
    // otherwise every filter runs without any.
    if (parms && parms->GetType() == PDFOBJ_ARRAY) params_array = parms->GetArray();
  } else if (filter->GetType() == PDFOBJ_NAME) {
    single_params = pDict->GetDict("DecodeParms");
  } else {
    return 0;
  }

  const unsigned char* current = src_buf;
  unsigned current_size = src_size;
  // Set once a Flate filter met damaged data: what follows runs on the
  // bytes decoded before the damage, and the whole decode fails.
  bool damaged = false;
  for (int i = 0; i < count; ++i) {
    vx_string name = filters ? filters->GetString(i) : filter->GetString();
    pdf_dictionary* params =
        filters ? (params_array ? params_array->GetDict(i) : nullptr) : single_params;
    bool last = i == count - 1;
    // The caller's estimate describes the final data, so only the last filter gets it.
    unsigned estimate = last ? estimated_size : 0;
    unsigned char* out = nullptr;
    unsigned out_size = 0;
    unsigned result = 0;
    bool stop = false;
    vx_string stop_name;
    if (name == "FlateDecode" || name == "Fl") {
      // An image caller wants to decode a final Flate layer row by row, so it is handed over still
      // encoded. Flate earlier in the chain is decoded here, as later filters need its output.
      if (bImageAcc && last) {
        stop = true;
        // Stop names are written out in full, so "Fl" and "FlateDecode" look the same to the
        // caller.
        stop_name = "FlateDecode";
      } else {
        VX_BOOL cut = FALSE;
        // Damage is asked about only when the caller passed partial. So damaged can be true only
        // with a non-null partial, which the write through that pointer after the loop relies on.
        result = PDF_FlateOrLZWDecode(0, current, current_size, params, estimate, out, out_size,
                                      partial ? &cut : nullptr, limit);
        if (cut) {
          damaged = true;
          // Any failure code is replaced, so that the check below keeps the bytes decoded before
          // the damage and passes them on.
          result = 0;
        }
      }
    } else if (name == "LZWDecode" || name == "LZW") {
      result = PDF_FlateOrLZWDecode(1, current, current_size, params, estimate, out, out_size,
                                    nullptr, limit);
    } else if (name == "ASCII85Decode" || name == "A85") {
      result = PDF_A85Decode(current, current_size, out, out_size);
    } else if (name == "ASCIIHexDecode" || name == "AHx") {
      result = PDF_HexDecode(current, current_size, out, out_size);
    } else if (name == "RunLengthDecode" || name == "RL") {
      result = PDF_RunLengthDecode(current, current_size, out, out_size, limit);
    } else if (name == "DCTDecode" || name == "DCT") {
      stop = true;
      stop_name = "DCTDecode";
    } else if (name == "CCITTFaxDecode" || name == "CCF") {
      stop = true;
      stop_name = "CCITTFaxDecode";
    } else {
      stop = true;
      // An unknown filter also stops the chain, and its own name tells the caller how the bytes
      // are still encoded.
      stop_name = name;
    }
    if (stop && damaged) {
      // What is left is image data that can't be decoded here: the damage
      // stays a failure, with no part to give.
      if (current != src_buf) VX_FreeMemory(const_cast<unsigned char*>(current));
      return 0;
    }
    if (stop) {
      // The data are handed over still encoded by this filter, together with its parameters. For
      // ASCII85Decode followed by DCTDecode the caller gets the JPEG bytes and the name
      // "DCTDecode".
      ImageEncoding = stop_name;
      pImageParms = params;
      dest_buf = const_cast<unsigned char*>(current);
      dest_size = current_size;
      return 1;
    }
    // The input of this layer is no longer needed, whatever the result. The first layer's input is
    // the caller's own buffer and must not be freed.
    if (current != src_buf) VX_FreeMemory(const_cast<unsigned char*>(current));
    // Every layer stays within the bound of the stored bytes, so that nested
    // layers cannot multiply their ratios.
    if (result == PDF_DECODE_FAILED || out_size > limit) {
      VX_FreeMemory(out);
      return 0;
    }
    current = out;
    current_size = out_size;
  }
  if (damaged) {
    // A part is reported only if there is a buffer made here to hand over.
    if (!current || current == src_buf) return 0;
    *partial = TRUE;
    dest_buf = const_cast<unsigned char*>(current);
    dest_size = current_size;
    return 0;
  }
  // An empty ImageEncoding tells the caller that every filter was undone. An empty filter array
  // also ends here, with src_buf as the result.
  ImageEncoding = vx_string();
  pImageParms = nullptr;
  dest_buf = const_cast<unsigned char*>(current);
  dest_size = current_size;
  return 1;
}

// ---------------------------------------------------------------------------
// Line decoders and inline images.

vx_scanline_decoder* PDF_CreateFaxDecoder(const unsigned char* src_buf, unsigned src_size,
                                          int width, int height, const pdf_dictionary* pParams) {
  // 1728 columns apply both without parameters and when the key is absent.
  int K = 0, EndOfLine = 0, ByteAlign = 0, BlackIs1 = 0, Columns = 1728, Rows = 0;
  if (pParams) {
    K = pParams->GetInteger("K");
    EndOfLine = pParams->GetInteger("EndOfLine");
    ByteAlign = pParams->GetInteger("EncodedByteAlign");
    BlackIs1 = pParams->GetInteger("BlackIs1");
    Columns = pParams->GetInteger("Columns", 1728);
    Rows = pParams->GetInteger("Rows");
  }
  // Zero rows are let through, but a negative count or a width below one yields no decoder.
  if (Columns <= 0 || Rows < 0) return nullptr;
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  if (!mgr || !mgr->GetFaxModule()) return nullptr;
  return mgr->GetFaxModule()->CreateDecoder(src_buf, src_size, width, height, K, EndOfLine,
                                            ByteAlign, BlackIs1, Columns, Rows);
}

// The image's own nComps and bpc describe the pixels, while colors, bits and columns describe the
// rows the predictor worked on. They are passed separately, as the two may differ.
vx_scanline_decoder* PDF_CreateFlateDecoder(const unsigned char* src_buf, unsigned src_size,
                                            int width, int height, int nComps, int bpc,
                                            const pdf_dictionary* pParams) {
  int predictor = 0, colors = 0, bits = 0, columns = 0;
  if (pParams) {
    predictor = pParams->GetInteger("Predictor", 0);
    colors = pParams->GetInteger("Colors", 1);
    bits = pParams->GetInteger("BitsPerComponent", 8);
    columns = pParams->GetInteger("Columns", 1);
  }
  vx_flate_module* flate = _FlateModule();
  if (!flate) return nullptr;
  return flate->FlateCreateScanlineDecoder(src_buf, src_size, width, height, nComps, bpc, predictor,
                                           colors, bits, columns);
}

// Takes ownership of pDecoder and deletes it on every path, so callers must not use it afterwards.
// A null decoder is accepted and reported as a failure, which lets callers pass on a creation
// result unchecked.
unsigned _DecodeAllScanlines(vx_scanline_decoder* pDecoder, unsigned char*& dest_buf,
                             unsigned& dest_size) {
  dest_buf = nullptr;
  dest_size = 0;
  if (!pDecoder) return PDF_DECODE_FAILED;
  int width = pDecoder->GetWidth();
  int height = pDecoder->GetHeight();
  VX_UINT64 row_size = 0;
  if (width > 0 && pDecoder->CountComps() > 0 && pDecoder->GetBPC() > 0)
    row_size = ((VX_UINT64)width * pDecoder->CountComps() * pDecoder->GetBPC() + 7) / 8;
  // Rows are rounded up to whole bytes: 10 pixels of one 1-bit component take 2. Empty images, and
  // those above 0x40000000 bytes in total, are refused before allocating.
  if (height <= 0 || row_size == 0 || row_size * (VX_UINT64)height > 0x40000000u) {
    delete pDecoder;
    return PDF_DECODE_FAILED;
  }
  VX_UINT64 total = row_size * (VX_UINT64)height;
  dest_buf = (unsigned char*)VX_AllocMemory((size_t)total);
  if (!dest_buf) {
    delete pDecoder;
    return PDF_DECODE_FAILED;
  }
  // Rows that can't be decoded stay zero, and dest_size still covers the full image.
  memset(dest_buf, 0, (size_t)total);
  dest_size = (unsigned)total;
  // A decoder whose rows are shorter than the computed size is read only up to its pitch; the rest
  // of each output row stays zero.
  VX_UINT64 copy = row_size;
  if (pDecoder->GetPitch() > 0 && (VX_UINT64)pDecoder->GetPitch() < copy)
    copy = pDecoder->GetPitch();
  for (int row = 0; row < height; ++row) {
    const VX_BYTE* line = pDecoder->GetScanline(row);
    if (!line) break;
    memcpy(dest_buf + row * row_size, line, (size_t)copy);
  }
  // Must be read before the decoder is deleted.
  unsigned offset = pDecoder->GetSrcOffset();
  delete pDecoder;
  return offset;
}

// Picks a decoder by full or short filter name and returns the count that decoder reports, or
// PDF_DECODE_FAILED. Fax and JPEG go through a line decoder and give a full image buffer; the
// others give whatever the data hold.
unsigned PDF_DecodeInlineStream(const unsigned char* src_buf, unsigned src_size, int width,
                                int height, const vx_string& decoder, const pdf_dictionary* pParams,
                                unsigned char*& dest_buf, unsigned& dest_size) {
  if (decoder == "CCITTFaxDecode" || decoder == "CCF") {
    vx_scanline_decoder* fax = PDF_CreateFaxDecoder(src_buf, src_size, width, height, pParams);
    return _DecodeAllScanlines(fax, dest_buf, dest_size);
  }
  if (decoder == "ASCII85Decode" || decoder == "A85")
    return PDF_A85Decode(src_buf, src_size, dest_buf, dest_size);
  if (decoder == "ASCIIHexDecode" || decoder == "AHx")
    return PDF_HexDecode(src_buf, src_size, dest_buf, dest_size);
  if (decoder == "FlateDecode" || decoder == "Fl") {
    // For Flate dest_size is also an input, the expected size. It is copied first because the same
    // variable is passed on by reference as the output.
    unsigned estimate = dest_size;
    return PDF_FlateOrLZWDecode(0, src_buf, src_size, pParams, estimate, dest_buf, dest_size);
  }
  if (decoder == "LZWDecode" || decoder == "LZW")
    return PDF_FlateOrLZWDecode(1, src_buf, src_size, pParams, 0, dest_buf, dest_size);
  if (decoder == "RunLengthDecode" || decoder == "RL")
    return PDF_RunLengthDecode(src_buf, src_size, dest_buf, dest_size);
  if (decoder == "DCTDecode" || decoder == "DCT") {
    vx_codec_mgr* mgr = VX_GetCodecMgr();
    vx_jpeg_module* jpeg = mgr ? mgr->GetJpegModule() : nullptr;
    int transform = pParams ? pParams->GetInteger("ColorTransform", 1) : 1;
    vx_scanline_decoder* d =
        jpeg ? jpeg->CreateDecoder(src_buf, src_size, width, height, 0, transform) : nullptr;
    return _DecodeAllScanlines(d, dest_buf, dest_size);
  }
  dest_buf = nullptr;
  dest_size = 0;
  return PDF_DECODE_FAILED;
}

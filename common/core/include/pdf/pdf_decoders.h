// Whole-buffer decoding of PDF stream data: the filter chain of a stream
// dictionary, the one-shot decoders behind it (ASCII85, ASCIIHex,
// RunLength, Flate and LZW), inline-image decoding and factories of
// line-by-line image decoders.
//
// Buffers returned here come from VX_AllocMemory; the caller frees them with
// VX_FreeMemory. Decoders return the number of input bytes consumed, or
// 0xFFFFFFFF when they fail. Decoded output is bounded by
// VX_MAX_DECODED_SIZE (vx/vx_flate.h); data that would decode to more fail.
#ifndef PDF_DECODERS_H
#define PDF_DECODERS_H

#include "vx/vx_flate.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_dictionary;
class vx_scanline_decoder;

// Result of a decoder that failed.
#define PDF_DECODE_FAILED 0xFFFFFFFFu

// Decodes data through the stream dictionary's Filter list (with its
// DecodeParms). Image filters (DCT, CCITT fax, JPX, JBIG2, unknown names,
// and with bImageAcc set a final Flate) are left undone: decoding stops
// there, reporting the filter's name in ImageEncoding and its parameters in
// pImageParms, with dest_buf the data still encoded for that filter. After
// the last filter ImageEncoding is empty and pImageParms null.
// estimated_size is the expected output size of the last filter (0: unknown).
// Returns 1 on success (or a stop); 0 when Filter is missing or not a name
// or array of names, or when a decoder fails (outputs then untouched).
// When no decoder ran, dest_buf is src_buf itself: free it only when it
// differs from the input.
// Damaged Flate data fail too. A caller that can use part of a stream (a
// content stream cut short) passes `partial`: when bytes were decoded
// before the damage, *partial is set and, with 0 still returned, dest_buf
// (a new buffer) and dest_size hold them, run through the filters after.
//
// Output is bounded by the stored size: no filter chain may give more than
// PDF_MAX_DECODE_RATIO times its input (with PDF_MIN_DECODE_LIMIT allowed
// to any stream), which no single Flate or LZW layer of real data reaches
// but nested layers of a decompression bomb do. max_size, when not 0,
// lowers the bound further (a caller's budget); data that would decode to
// more than the bound fail as soon as they pass it.
#define PDF_MAX_DECODE_RATIO 2048u
#define PDF_MIN_DECODE_LIMIT 0x100000u
int PDF_DataDecode(const unsigned char* src_buf, unsigned src_size, const pdf_dictionary* pDict,
                   unsigned char*& dest_buf, unsigned& dest_size, vx_string& ImageEncoding,
                   pdf_dictionary*& pImageParms, unsigned estimated_size, int bImageAcc,
                   VX_BOOL* partial = nullptr, unsigned max_size = 0);
// The bound above for a stream of src_size stored bytes and a caller's
// max_size (0: none).
unsigned PDF_DecodeLimit(unsigned src_size, unsigned max_size);

// ASCII85Decode. Returns the bytes consumed ("~>" included); 0 with a null
// buffer when the data starts with a byte that is not ASCII85.
unsigned PDF_A85Decode(const unsigned char* src_buf, unsigned src_size, unsigned char*& dest_buf,
                       unsigned& dest_size);
// ASCIIHexDecode. Returns the bytes consumed (">" included).
unsigned PDF_HexDecode(const unsigned char* src_buf, unsigned src_size, unsigned char*& dest_buf,
                       unsigned& dest_size);
// RunLengthDecode. Returns the bytes consumed (the end byte included), or
// PDF_DECODE_FAILED when the output can't be allocated or is too large.
unsigned PDF_RunLengthDecode(const unsigned char* src_buf, unsigned src_size,
                             unsigned char*& dest_buf, unsigned& dest_size);
// The same, failing when the output would exceed limit.
unsigned PDF_RunLengthDecode(const unsigned char* src_buf, unsigned src_size,
                             unsigned char*& dest_buf, unsigned& dest_size, unsigned limit);
// FlateDecode (bLZW 0) or LZWDecode with the predictor parameters of
// pParams (Predictor, EarlyChange, Colors, BitsPerComponent, Columns).
// Returns the bytes consumed or PDF_DECODE_FAILED (also without a codec
// manager, and for damaged Flate data). With `damaged` given, damaged Flate
// data that decoded in part set it and leave those bytes in dest_buf
// (vx_flate_module::FlateOrLZWDecode). limit: the most output accepted.
unsigned PDF_FlateOrLZWDecode(int bLZW, const unsigned char* src_buf, unsigned src_size,
                              const pdf_dictionary* pParams, unsigned estimated_size,
                              unsigned char*& dest_buf, unsigned& dest_size,
                              VX_BOOL* damaged = nullptr, unsigned limit = VX_MAX_DECODED_SIZE);
// FlateDecode without parameters. Returns the bytes consumed; 0 (outputs
// untouched) without a codec manager, PDF_DECODE_FAILED when decoding fails.
unsigned PDF_FlateDecode(const unsigned char* src_buf, unsigned src_size, unsigned char*& dest_buf,
                         unsigned& dest_size);
// zlib compression through the codec manager's Flate module. Returns 1;
// 0 (outputs untouched) without a codec manager or when compression fails.
int PDF_FlateEncode(const unsigned char* src_buf, unsigned src_size, unsigned char*& dest_buf,
                    unsigned& dest_size);

// Decodes inline-image data with one filter, by full name or abbreviation
// (AHx, A85, LZW, Fl, RL, CCF, DCT). dest_size is, on entry, the expected
// output size (a Flate hint). Returns the bytes consumed, or
// PDF_DECODE_FAILED (for an unknown filter with a null buffer and size 0).
unsigned PDF_DecodeInlineStream(const unsigned char* src_buf, unsigned src_size, int width,
                                int height, const vx_string& decoder, const pdf_dictionary* pParams,
                                unsigned char*& dest_buf, unsigned& dest_size);

// Line decoders over CCITT fax and Flate image data (the caller deletes
// them), or null when the parameters are unusable or the codec is missing.
vx_scanline_decoder* PDF_CreateFaxDecoder(const unsigned char* src_buf, unsigned src_size,
                                          int width, int height, const pdf_dictionary* pParams);
vx_scanline_decoder* PDF_CreateFlateDecoder(const unsigned char* src_buf, unsigned src_size,
                                            int width, int height, int nComps, int bpc,
                                            const pdf_dictionary* pParams);

// Decodes every row of a line decoder into one buffer (rows that can't be
// decoded stay zero) and deletes the decoder in every case. Returns the
// decoder's source offset, or PDF_DECODE_FAILED for a missing decoder, an
// empty image or one above 1 GiB.
unsigned _DecodeAllScanlines(vx_scanline_decoder* pDecoder, unsigned char*& dest_buf,
                             unsigned& dest_size);

#endif  // PDF_DECODERS_H

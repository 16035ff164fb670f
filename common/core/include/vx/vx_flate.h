// Flate (zlib) and LZW decoding and Flate encoding with the PNG and TIFF
// predictors of PDF streams: a thin inflate-stream interface for the
// progressive stream filter, whole-buffer decoding, a line decoder for image
// data, and compression for the writer.
//
// Every buffer handed out here comes from VX_AllocMemory and is released by
// the receiver with VX_FreeMemory.
#ifndef VX_FLATE_H
#define VX_FLATE_H

#include "vx/vx_codec.h"
#include "vx/vx_memory.h"
#include "vx/vx_system.h"

// Decoded output of one whole-buffer decode (Flate, LZW, and the PDF
// filters built on them) is never allowed to grow beyond this many bytes.
// Deflate and LZW expand by up to about 1000:1 and 4000:1, so without a
// bound a few kilobytes of hostile data could claim all memory. 1 GiB is far
// above any page content or image a form carries; data that would decode to
// more is reported as a failure, never cut silently.
#define VX_MAX_DECODED_SIZE 0x40000000u

// ---------------------------------------------------------------------------
// Inflate stream interface (zlib format input).

extern "C" {

typedef void* (*VX_FlateAllocFunc)(void* opaque, unsigned int items, unsigned int size);
typedef void (*VX_FlateFreeFunc)(void* opaque, void* address);

// A new inflate stream whose memory comes from the two callbacks, or null
// when its record can't be allocated.
void* VX_FlateInit(VX_FlateAllocFunc alloc_func, VX_FlateFreeFunc free_func);
// Sets the next input block (kept by the caller until consumed).
void VX_FlateInput(void* context, const VX_BYTE* src_buf, VX_DWORD src_size);
// Inflates into the block with a sync flush; returns zlib's status: 0 more
// may follow, 1 end of the compressed data, -5 no progress without more
// input, other negative values data or memory errors.
int VX_FlateOutput(void* context, VX_BYTE* dest_buf, VX_DWORD dest_size);
VX_DWORD VX_FlateGetTotalOut(void* context);
VX_DWORD VX_FlateGetTotalIn(void* context);
VX_DWORD VX_FlateGetAvailOut(void* context);
VX_DWORD VX_FlateGetAvailIn(void* context);
// Ends inflating and frees the stream through its free callback.
void VX_FlateEnd(void* context);

// zlib's one-call compression at the default level. dest_size is the
// capacity in and the compressed length out. Returns zlib's status.
int VX_FlateCompress(VX_BYTE* dest_buf, VX_DWORD& dest_size, const VX_BYTE* src_buf,
                     VX_DWORD src_size);

}  // extern "C"

// Inflates a whole zlib buffer into a new buffer. orig_size is the expected
// output size when known (0 otherwise) and only sizes the first block.
// Damaged or truncated data give the bytes produced before zlib stopped;
// `damaged` (when given) tells them apart from a complete stream: it is set
// when zlib stopped before the end of the stream (bad data, a wrong check
// value, or input that ends too early). Returns FALSE, with a null buffer and
// length 0, when memory runs out or the output would exceed `limit` bytes.
VX_BOOL VX_FlateUncompress(const VX_BYTE* src_buf, VX_DWORD src_size, VX_DWORD orig_size,
                           VX_BYTE*& dest_buf, VX_DWORD& dest_size, VX_DWORD& consumed,
                           VX_DWORD limit = VX_MAX_DECODED_SIZE, VX_BOOL* damaged = nullptr);

// ---------------------------------------------------------------------------
// PDF's LZW variant: codes most significant bit first, 9 to 12 bits wide,
// 256 clears the table, 257 ends the data.
class vx_lzw_decoder {
 public:
  enum { kStackSize = 4096, kTableSize = 4096 };

  // Decodes src_size bytes into dest_buf (null: count only). dest_size is the
  // capacity in and the length produced out; src_size the input length in
  // and the bytes consumed out (partial bytes count). Returns 0 on success,
  // 2 when a table code comes with no code before it, -5 when the output
  // capacity is exhausted (sizes then untouched).
  int Decode(VX_BYTE* dest_buf, VX_DWORD& dest_size, const VX_BYTE* src_buf, VX_DWORD& src_size,
             VX_BOOL bEarlyChange);

  // Table step: defines the next code as prefix code + suffix byte.
  void AddCode(VX_DWORD prefix_code, VX_BYTE append_char);
  // String step: pushes the bytes of a code onto the stack, last byte first.
  void DecodeString(VX_DWORD code);

 private:
  VX_DWORD m_InPos;
  VX_DWORD m_OutPos;
  const VX_BYTE* m_pInput;
  VX_BYTE* m_pOutput;
  VX_BOOL m_bEarlyChange;
  VX_DWORD m_CodeArray[kTableSize];
  VX_DWORD m_nCodes;
  VX_DWORD m_StackLen;
  VX_BYTE m_DecodeStack[kStackSize];
  VX_DWORD m_CodeLen;
};

// ---------------------------------------------------------------------------
// Line decoder over Flate image data, with the predictor applied per row.
class vx_flate_scanline_decoder : public vx_scanline_decoder {
 public:
  vx_flate_scanline_decoder();
  ~vx_flate_scanline_decoder() override;

  // src_buf is borrowed and must outlive the decoder. Returns TRUE when the
  // parameters are usable and every buffer was allocated.
  VX_BOOL Create(const VX_BYTE* src_buf, VX_DWORD src_size, int width, int height, int nComps,
                 int bpc, int predictor, int Colors, int BitsPerComponent, int Columns);

  VX_DWORD GetSrcOffset() override;
  // Deletes the decoder (nothing for null).
  static void Release(vx_flate_scanline_decoder* decoder) { delete decoder; }
  // The first line for which the data held no byte at all (the data ended
  // before it), or the height while every line decoded so far had data.
  // Lines are still returned past the end, as they are for damaged data;
  // a caller that must tell missing lines apart asks here after reading.
  int GetFirstEmptyLine() const { return m_FirstEmptyLine; }

 protected:
  VX_BOOL v_Rewind() override;
  VX_BYTE* v_GetNextLine() override;
  void v_DownScale(int dest_width, int dest_height) override {}

 private:
  void GetNextPredictedRow();
  VX_BYTE* NextLine();

  void* m_pFlate;
  const VX_BYTE* m_SrcBuf;
  VX_DWORD m_SrcSize;
  VX_BYTE* m_pScanline;
  VX_BYTE* m_pLastLine;
  VX_BYTE* m_pPredictBuffer;
  VX_BYTE* m_pPredictRaw;
  int m_Predictor;  // 0 none, 1 TIFF, 2 PNG
  int m_Colors;
  int m_BitsPerComponent;
  int m_Columns;
  VX_DWORD m_PredictPitch;
  int m_LeftOver;
  int m_FirstEmptyLine;
};

// ---------------------------------------------------------------------------
// The codec manager's Flate module (holds no data).
class vx_flate_module : public vx_object {
 public:
  // A line decoder over Flate data, or null when the parameters are unusable
  // or memory runs out. The caller deletes it.
  vx_scanline_decoder* FlateCreateScanlineDecoder(const VX_BYTE* src_buf, VX_DWORD src_size,
                                                  int width, int height, int nComps, int bpc,
                                                  int predictor, int Colors, int BitsPerComponent,
                                                  int Columns);

  // Decodes a whole Flate (bLZW FALSE) or LZW buffer into a new buffer and
  // applies the predictor (2 TIFF, 10 and above PNG, anything else none).
  // estimated_size sizes the first Flate block. Returns the number of input
  // bytes consumed, or 0xFFFFFFFF (no buffer) when the LZW data are bad or
  // empty, memory runs out or the output would exceed VX_MAX_DECODED_SIZE.
  // Damaged or truncated Flate data fail as well. A caller that can use part
  // of a stream passes `damaged`: when bytes were decoded before the damage
  // it is set and, with the failure still returned, dest_buf holds those
  // bytes (predictor applied) for the caller to free. limit: the most output
  // accepted (at most VX_MAX_DECODED_SIZE); data that would decode to more
  // fail as soon as they pass it.
  VX_DWORD FlateOrLZWDecode(VX_BOOL bLZW, const VX_BYTE* src_buf, VX_DWORD src_size,
                            VX_BOOL bEarlyChange, int predictor, int Colors, int BitsPerComponent,
                            int Columns, VX_DWORD estimated_size, VX_BYTE*& dest_buf,
                            VX_DWORD& dest_size, VX_BOOL* damaged = nullptr,
                            VX_DWORD limit = VX_MAX_DECODED_SIZE);

  // Plain zlib compression at the default level. Returns TRUE on success;
  // FALSE (no buffer) when memory runs out or compression fails.
  VX_BOOL FlateEncode(const VX_BYTE* src_buf, VX_DWORD src_size, VX_BYTE*& dest_buf,
                      VX_DWORD& dest_size);
  // The predictor (2 TIFF, 10 to 14 PNG None/Sub/Up/Average/Paeth, other
  // values none) then zlib compression. Same results.
  VX_BOOL FlateEncode(const VX_BYTE* src_buf, VX_DWORD src_size, int predictor, int Colors,
                      int BitsPerComponent, int Columns, VX_BYTE*& dest_buf, VX_DWORD& dest_size);
};

#endif  // VX_FLATE_H

// CCITT facsimile codec: Group 3 one- and two-dimensional and Group 4
// decoding into 1-bit rows, and a Group 4 encoder.
//
// Rows hold 1 bit per pixel, most significant bit first. Inside the codec a
// 1 bit is white and a 0 bit is black; decoded rows start all white and black
// runs are cleared into them.
#ifndef VX_FAX_H
#define VX_FAX_H

#include "vx/vx_codec.h"
#include "vx/vx_system.h"

// Row functions shared with the streaming CCITT filter and the JBIG2 MMR
// regions. Bit positions count bits from the start of `src`; `bitsize` is
// 8 x the byte size. Bits at or past `bitsize` are never read (they count as
// 0), so codes that run past the end of the data are safe.

// Skips an end-of-line code (11 or more zeros and a 1) at `bitpos`. Returns
// true when a 1 bit was found (the position moves only for a real end-of-line
// code), false when the data ended first (position = bitsize).
bool _FaxSkipEOL(const VX_BYTE* src, int bitsize, int& bitpos);
// Decodes one modified-Huffman row into `row` (all white on entry). True when
// the row is complete or ended at an invalid code, false when the data ended.
bool _FaxGet1DLine(const VX_BYTE* src, int bitsize, int& bitpos, VX_BYTE* row, int columns);
// Decodes one two-dimensional row against `ref_row`; `row` must be all white
// on entry. True when complete or ended by an end-of-row code.
bool _FaxG4GetRow(const VX_BYTE* src, int bitsize, int& bitpos, VX_BYTE* row,
                  const VX_BYTE* ref_row, int columns);
// Decodes `height` Group 4 rows into `dest`, `pitch` bytes apart (0 means
// (width + 7) / 8). Rows after the end of the data stay white.
void _FaxG4Decode(const VX_BYTE* src, VX_DWORD src_size, VX_DWORD& bitpos, VX_BYTE* dest, int width,
                  int height, int pitch);

// Helpers of the row functions.
int _FindBit(const VX_BYTE* row, int max_pos, int start, int bit);
void _FaxG4FindB1B2(const VX_BYTE* ref_row, int columns, int a0, bool a0_white, int& b1, int& b2);
void _FaxFillBits(VX_BYTE* row, int columns, int start, int end);
// Reads one run code of the white (`white` true) or black table. Returns the
// run length or -1 for an invalid code (its bits stay consumed).
int _FaxGetRun(bool white, const VX_BYTE* src, int bitsize, int& bitpos);

// Line decoder for PDF images with the CCITTFaxDecode filter. Lines are
// GetPitch() bytes (rows padded to 32 bits), 1 bit per pixel.
class vx_fax_decoder : public vx_scanline_decoder {
 public:
  vx_fax_decoder();
  ~vx_fax_decoder() override;

  // K < 0 Group 4, 0 Group 3 1-D, > 0 Group 3 mixed. Columns 0 means the
  // image width, Rows 0 the image height. Returns 0 when the sizes are
  // unusable or the row buffers cannot be allocated.
  VX_BOOL Create(const VX_BYTE* src, VX_DWORD src_size, int width, int height, int K,
                 VX_BOOL end_of_line, VX_BOOL byte_align, VX_BOOL black_is_1, int columns,
                 int rows);

  // Source bytes consumed so far.
  VX_DWORD GetSrcOffset() override;

 protected:
  // Restarts at the first row.
  VX_BOOL v_Rewind() override;
  // The next row (pitch bytes, owned by the decoder), or null at the end.
  VX_BYTE* v_GetNextLine() override;
  // The fax decoder always decodes at full size.
  void v_DownScale(int dest_width, int dest_height) override {}

 private:
  int m_K = 0;
  VX_BOOL m_bEndOfLine = FALSE;
  VX_BOOL m_bByteAlign = FALSE;
  // EncodedByteAlign as given (m_bByteAlign drops when the data prove not
  // aligned; a rewind restores it).
  VX_BOOL m_bByteAlignGiven = FALSE;
  // The data begin with an end-of-line code: they carry them on every line
  // whatever EndOfLine says, and each line's is taken before aligning.
  VX_BOOL m_bEolInData = FALSE;
  VX_BOOL m_bBlack = FALSE;
  int m_bitpos = 0;
  const VX_BYTE* m_pSrcBuf = nullptr;
  VX_DWORD m_SrcSize = 0;
  VX_LPBYTE m_pScanlineBuf = nullptr;
  VX_LPBYTE m_pRefBuf = nullptr;
};

// Group 4 encoder; made, used once and destroyed by vx_fax_module::Encode.
class vx_fax_encoder {
 public:
  // `src` holds `height` rows of `pitch` bytes, 1 = white.
  vx_fax_encoder(const VX_BYTE* src, int width, int height, int pitch);
  ~vx_fax_encoder();
  // Encodes every row; on success hands the output (allocated for the
  // caller, who frees it) over and returns true.
  bool Encode(VX_LPBYTE& out_buf, VX_DWORD& out_size);

 private:
  bool AppendBytes(const VX_BYTE* data, size_t size);
  bool EncodeRow(const VX_BYTE* row);

  VX_LPBYTE m_pOut = nullptr;
  size_t m_OutSize = 0;
  size_t m_OutAlloc = 0;
  VX_LPBYTE m_pRefLine = nullptr;
  int m_Cols;
  int m_Rows;
  int m_Pitch;
  const VX_BYTE* m_pSrc;
  VX_BYTE m_Carry = 0;  // partial last byte carried from the previous row
  int m_BitPos = 0;     // bits used in m_Carry
};

class vx_fax_module : public vx_object {
 public:
  // New line decoder (the caller deletes it), or null when it cannot be made.
  vx_fax_decoder* CreateDecoder(const VX_BYTE* src, VX_DWORD src_size, int width, int height, int K,
                                VX_BOOL end_of_line, VX_BOOL byte_align, VX_BOOL black_is_1,
                                int columns, int rows);
  // Group 4 encoding of `height` rows of `pitch` bytes (1 = white). Returns 1
  // and a buffer the caller frees with VX_FreeMemory; 0 on bad arguments or
  // when memory runs out.
  VX_BOOL Encode(const VX_BYTE* src, int width, int height, int pitch, VX_LPBYTE& out_buf,
                 VX_DWORD& out_size);
};

#endif  // VX_FAX_H

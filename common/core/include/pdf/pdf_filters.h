// Push-style decoding of stream data: a chain of filters (an optional crypt
// filter, then one decoder per entry of the stream's Filter list, with a
// PNG/TIFF predictor after Flate or LZW) that decodes piece by piece as the
// encoded bytes are pushed in, and pdf_stream_filter, a pull-style reader of
// a stream's decoded bytes over such a chain.
//
// Filters report no errors: a filter that meets bad data or the end of its
// encoded data marks itself finished and drops further input, so the reader
// simply sees fewer bytes.
#ifndef PDF_FILTERS_H
#define PDF_FILTERS_H

#include "vx/vx_buffer.h"
#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_crypthandler;
class pdf_dictionary;
class pdf_stream;
struct vx_jpeg_context;

// Bytes moved per step and growth step of the intermediate buffers.
#define PDF_FILTER_BLOCK 20480

class pdf_filter : public vx_object {
 public:
  pdf_filter() : m_bEOF(0), m_SrcPos(0), m_pDestFilter(nullptr) {}
  // Deletes the rest of the chain as well.
  virtual ~pdf_filter();

  pdf_filter(const pdf_filter&) = delete;
  pdf_filter& operator=(const pdf_filter&) = delete;

  // Appends a filter (taken over) at the end of the chain starting here.
  void SetDestFilter(pdf_filter* filter);
  pdf_filter* GetDestFilter() const { return m_pDestFilter; }

  // Pushes input through this filter and the rest of the chain into out.
  void FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out);
  // Ends the data: flushes this filter and the rest of the chain into out.
  void FilterFinish(vx_binary_buf& out);
  // Marks the filter finished; `left` unused bytes of the last piece are
  // taken off the source position (only the first time).
  void ReportEOF(unsigned left);

  int IsEOF() const { return m_bEOF; }
  // Input bytes this filter has consumed.
  int GetSrcPos() const { return m_SrcPos; }

 protected:
  virtual void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) = 0;
  virtual void v_FilterFinish(vx_binary_buf& out) {}

  int m_bEOF;
  int m_SrcPos;
  pdf_filter* m_pDestFilter;
};

// Decryption of one object's stream through the document's crypt handler
// (borrowed; it must outlive the filter).
class pdf_filter_crypt : public pdf_filter {
 public:
  pdf_filter_crypt(pdf_crypthandler* handler, unsigned objnum, unsigned gennum);
  ~pdf_filter_crypt() override;

 protected:
  void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) override;
  void v_FilterFinish(vx_binary_buf& out) override;

  pdf_crypthandler* m_pCryptHandler;
  void* m_pContext;
  unsigned m_ObjNum;
  unsigned m_GenNum;
};

class pdf_filter_flate : public pdf_filter {
 public:
  pdf_filter_flate();
  ~pdf_filter_flate() override;

 protected:
  void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) override;

  void* m_pContext;
  unsigned char m_DestBuf[PDF_FILTER_BLOCK];
};

class pdf_filter_lzw : public pdf_filter {
 public:
  explicit pdf_filter_lzw(int early_change);

 protected:
  void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) override;
  void AddCode(unsigned prefix, unsigned char last);
  // Rebuilds the string of a table code into m_DecodeBuf.
  void DecodeString(unsigned code);

  int m_bEarlyChange;
  unsigned m_CodeLen;
  unsigned m_OldCode;  // 0xFFFFFFFF: none
  unsigned char m_LastChar;
  unsigned m_InCode;
  unsigned m_nLeftBits;
  unsigned m_nCodes;
  unsigned m_CodeArray[4096];
  unsigned char m_DecodeBuf[4000];
  unsigned m_StackLen;
};

class pdf_filter_predictor : public pdf_filter {
 public:
  pdf_filter_predictor(int predictor, int colors, int bpc, int cols);
  ~pdf_filter_predictor() override;

 protected:
  void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) override;
  void EmitRow(vx_binary_buf& out);

  int m_bTiff;
  unsigned m_Bpp;
  unsigned m_Pitch;
  unsigned char* m_pCurLine;
  unsigned char* m_pRefLine;
  unsigned m_iLine;
  unsigned m_LineInSize;
};

class pdf_filter_ascii85 : public pdf_filter {
 public:
  pdf_filter_ascii85() : m_State(0), m_CharCount(0), m_CurDWord(0) {}

 protected:
  void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) override;

  int m_State;
  int m_CharCount;
  uint32_t m_CurDWord;
};

class pdf_filter_asciihex : public pdf_filter {
 public:
  pdf_filter_asciihex() : m_State(0), m_FirstDigit(0) {}

 protected:
  void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) override;

  int m_State;
  int m_FirstDigit;
};

class pdf_filter_runlength : public pdf_filter {
 public:
  pdf_filter_runlength() : m_State(0), m_Count(0) {}

 protected:
  void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) override;

  int m_State;
  unsigned m_Count;
};

class pdf_filter_dct : public pdf_filter {
 public:
  pdf_filter_dct();
  ~pdf_filter_dct() override;

 protected:
  void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) override;

  vx_jpeg_context* m_pContext;
  vx_binary_buf m_InputBuf;
  int m_Width;
  int m_Height;
  int m_nComps;
  int m_bGotHeader;
  unsigned m_Pitch;
  unsigned char* m_pScanline;
  int m_iLine;
};

class pdf_filter_ccittfax : public pdf_filter {
 public:
  pdf_filter_ccittfax(int K, int end_of_line, int byte_align, int black_is_1, int rows,
                      int columns);
  ~pdf_filter_ccittfax() override;

 protected:
  void v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) override;
  void v_FilterFinish(vx_binary_buf& out) override;
  void ProcessData(const unsigned char* data, unsigned size, int& bitpos, bool finish,
                   vx_binary_buf& out);

  int m_Encoding;
  int m_bEndOfLine;
  int m_bByteAlign;
  int m_bBlack;
  int m_nRows;
  int m_nColumns;
  unsigned m_Pitch;
  unsigned char* m_pScanlineBuf;
  unsigned char* m_pRefBuf;
  int m_iRow;
  vx_binary_buf m_InputBuf;
  int m_InputBitPos;
};

// One decoding filter by name (with a predictor after Flate/LZW when the
// parameters ask for one), or null for a name no filter here decodes.
pdf_filter* PDF_CreateFilter(const vx_stringc& name, const pdf_dictionary* pParam, int width,
                             int height);
// The decoding chain of a stream dictionary, or null when it has no usable
// Filter. An unknown name truncates the chain there.
pdf_filter* PDF_CreateFilterFromDict(pdf_dictionary* pDict);

// Pull-style reader of a stream's decoded bytes.
class pdf_stream_filter {
 public:
  // The stream is borrowed; the chain (may be null: raw bytes) is taken over.
  pdf_stream_filter(const pdf_stream* stream, pdf_filter* chain);
  ~pdf_stream_filter();

  pdf_stream_filter(const pdf_stream_filter&) = delete;
  pdf_stream_filter& operator=(const pdf_stream_filter&) = delete;

  // A reader over the stream's decoded data: a crypt filter first when the
  // stream is file-held under a crypt handler, then its decoding chain.
  // with_decode FALSE reads the (decrypted) encoded bytes.
  static pdf_stream_filter* Create(const pdf_stream* stream, VX_BOOL with_decode = TRUE);

  // The next decoded bytes, at most size; the count returned (0 at the end).
  unsigned ReadBlock(unsigned char* buffer, unsigned size);
  // Decoded bytes already buffered, at most size, without decoding more.
  unsigned ReadLeftOver(unsigned char* buffer, unsigned size);

  const pdf_stream* GetStream() const { return m_pStream; }

 protected:
  unsigned ReadRaw(unsigned char* buffer, unsigned size);

  const pdf_stream* m_pStream;
  pdf_filter* m_pFilter;
  vx_binary_buf* m_pBuffer;
  unsigned m_BufOffset;
  unsigned m_SrcOffset;
  unsigned char m_SrcBuffer[PDF_FILTER_BLOCK];
};

#endif  // PDF_FILTERS_H

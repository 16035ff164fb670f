// Push-style stream filters and the pull-style stream reader over them.
#include "pdf/pdf_filters.h"

#include <string.h>

#include "pdf/pdf_crypthandler.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "vx/vx_codec.h"
#include "vx/vx_fax.h"
#include "vx/vx_flate.h"
#include "vx/vx_jpeg.h"

// Packs four characters with the first one highest, so 'F', 'l', 'a', 't' become 0x466C6174. The
// cast to VX_BYTE keeps a negative char from spreading sign bits over the other three.
#define VX_MAKE_ID(a, b, c, d)                                       \
  (((VX_DWORD)(VX_BYTE)(a) << 24) | ((VX_DWORD)(VX_BYTE)(b) << 16) | \
   ((VX_DWORD)(VX_BYTE)(c) << 8) | (VX_DWORD)(VX_BYTE)(d))

namespace {

// Widest fax row accepted: wider rows come only from hostile parameters and
// would make every row a huge allocation.
const int kMaxFaxColumns = 1 << 20;
// Widest predictor row accepted, for the same reason.
const unsigned kMaxPredictorPitch = 1u << 24;

// Allocation callback for the inflater. Dividing the product back shows whether it wrapped where
// size_t is 32 bits wide; size is tested first to avoid dividing by zero.
void* FlateAlloc(void*, unsigned int items, unsigned int size) {
  size_t total = (size_t)items * size;
  if (size && total / size != items) return nullptr;
  return VX_AllocMemory(total);
}
void FlateFree(void*, void* address) { VX_FreeMemory(address); }

}  // namespace

// ---------------------------------------------------------------------------
// Chain mechanics.

pdf_filter::~pdf_filter() {
  // Deleting iteratively keeps long chains from recursing deeply.
  pdf_filter* next = m_pDestFilter;
  // A filter owns everything linked after it. Each node is unlinked before its deletion, so its
  // own destructor finds no successor and the depth stays at one level.
  m_pDestFilter = nullptr;
  while (next) {
    pdf_filter* after = next->m_pDestFilter;
    next->m_pDestFilter = nullptr;
    delete next;
    next = after;
  }
}

// Appends at the end of the chain and never replaces a link, so a filter that already has a
// predictor behind it can be extended through its first node. The chain then owns the new filter.
// A null argument changes nothing.
void pdf_filter::SetDestFilter(pdf_filter* filter) {
  pdf_filter* last = this;
  while (last->m_pDestFilter) last = last->m_pDestFilter;
  last->m_pDestFilter = filter;
}

// Pushes one piece through this filter and, by recursion, through all later ones; only the last
// filter writes to out. After the end has been reported, further input is ignored.
void pdf_filter::FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) {
  if (m_bEOF) return;
  // Counts the whole piece at once; ReportEOF later takes back what the filter did not use.
  m_SrcPos += (int)size;
  if (!m_pDestFilter) {
    v_FilterIn(data, size, out);
    return;
  }
  vx_binary_buf temp;
  temp.EstimateSize(PDF_FILTER_BLOCK, PDF_FILTER_BLOCK);
  v_FilterIn(data, size, temp);
  // A filter that is still collecting input may produce nothing, and then the later ones are not
  // called.
  if (temp.GetSize()) m_pDestFilter->FilterIn(temp.GetBuffer(), (unsigned)temp.GetSize(), out);
}

// Ends the chain from front to back. What this filter still holds must go through the next one
// before that one is finished, or the tail of the data would be lost. The next filter is finished
// even if this one met its end earlier, since it may hold data of its own.
void pdf_filter::FilterFinish(vx_binary_buf& out) {
  if (m_pDestFilter) {
    vx_binary_buf temp;
    temp.EstimateSize(PDF_FILTER_BLOCK, PDF_FILTER_BLOCK);
    if (!m_bEOF) v_FilterFinish(temp);
    if (temp.GetSize()) m_pDestFilter->FilterIn(temp.GetBuffer(), (unsigned)temp.GetSize(), out);
    m_pDestFilter->FilterFinish(out);
  } else if (!m_bEOF) {
    v_FilterFinish(out);
  }
  // Set only after v_FilterFinish, because the fax filter's row loop runs only while m_bEOF is 0.
  // From here on a second call does not flush again.
  m_bEOF = 1;
}

// Marks the end and corrects the source position by the unused bytes of the current piece: a
// 100-byte piece with 30 left moves m_SrcPos by 70 in all. Only the first report counts, so the
// bytes are not subtracted twice.
void pdf_filter::ReportEOF(unsigned left) {
  if (m_bEOF) return;
  m_bEOF = 1;
  m_SrcPos -= (int)left;
}

// ---------------------------------------------------------------------------
// Decryption.

pdf_filter_crypt::pdf_filter_crypt(pdf_crypthandler* handler, unsigned objnum, unsigned gennum)
    : m_pCryptHandler(handler), m_pContext(nullptr), m_ObjNum(objnum), m_GenNum(gennum) {}

// A context opened by DecryptStart is closed with DecryptFinish even if the stream was dropped
// halfway. Its last output goes to a scratch buffer, as nobody reads it any more.
pdf_filter_crypt::~pdf_filter_crypt() {
  if (m_pContext && m_pCryptHandler) {
    vx_binary_buf scratch;
    m_pCryptHandler->DecryptFinish(m_pContext, scratch);
  }
  m_pContext = nullptr;
}

void pdf_filter_crypt::v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) {
  // Without a handler the data pass through unchanged.
  if (!m_pCryptHandler) {
    out.AppendBlock(data, size);
    return;
  }
  // The context is created with the first data, so a filter that never gets input has nothing to
  // close.
  if (!m_pContext) m_pContext = m_pCryptHandler->DecryptStart(m_ObjNum, m_GenNum);
  m_pCryptHandler->DecryptStream(m_pContext, data, size, out);
}

void pdf_filter_crypt::v_FilterFinish(vx_binary_buf& out) {
  m_bEOF = 1;
  if (m_pContext && m_pCryptHandler) m_pCryptHandler->DecryptFinish(m_pContext, out);
  // Cleared so that the destructor does not finish the same context again.
  m_pContext = nullptr;
}

// ---------------------------------------------------------------------------
// Flate.

pdf_filter_flate::pdf_filter_flate() : m_pContext(nullptr) {}

// The context exists only once data have arrived, hence the test.
pdf_filter_flate::~pdf_filter_flate() {
  if (m_pContext) VX_FlateEnd(m_pContext);
}

void pdf_filter_flate::v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) {
  if (!m_pContext) {
    m_pContext = VX_FlateInit(FlateAlloc, FlateFree);
    // Without a context nothing can be decoded, so the stream ends and the whole piece is given
    // back as unused.
    if (!m_pContext) {
      ReportEOF(size);
      return;
    }
  }
  // The context keeps its state between calls, so a compressed stream may be split at any byte.
  VX_FlateInput(m_pContext, data, size);
  while (true) {
    int ret = VX_FlateOutput(m_pContext, m_DestBuf, PDF_FILTER_BLOCK);
    unsigned produced = PDF_FILTER_BLOCK - VX_FlateGetAvailOut(m_pContext);
    // Output is saved before the return code is looked at, because the call that ends the stream
    // can also deliver its last bytes.
    if (produced) out.AppendBlock(m_DestBuf, produced);
    // 0 means another round. -5 leaves the loop but not the stream, so decoding goes on with the
    // next piece. Any other code ends the stream, and the input left over is reported as unused.
    if (ret == 0) continue;
    if (ret == -5) break;
    ReportEOF(VX_FlateGetAvailIn(m_pContext));
    break;
  }
}

// ---------------------------------------------------------------------------
// LZW.

pdf_filter_lzw::pdf_filter_lzw(int early_change)
    : m_bEarlyChange(early_change ? 1 : 0),
      m_CodeLen(9),
      m_OldCode(0xFFFFFFFFu),
      m_LastChar(0),
      m_InCode(0),
      m_nLeftBits(0),
      m_nCodes(0),
      m_StackLen(0) {}

// Stores a string as the code of its prefix in the upper bits and its last byte in the low 8.
// Index 0 is code 258, as the codes below are the single bytes and the two control codes. When the
// table is full the entry is dropped and decoding goes on with what is there.
void pdf_filter_lzw::AddCode(unsigned prefix, unsigned char last) {
  if (m_nCodes + m_bEarlyChange >= 4094) return;
  m_CodeArray[m_nCodes++] = (prefix << 16) | last;
  // With early change the codes widen one entry sooner. The step to 10 bits comes at 253 entries,
  // when 510 is the highest code, instead of at 254 entries and code 511.
  unsigned n = m_nCodes + m_bEarlyChange;
  if (n + 258 >= 2048)
    m_CodeLen = 12;
  else if (n + 258 >= 1024)
    m_CodeLen = 11;
  else if (n + 258 >= 512)
    m_CodeLen = 10;
}

// Follows the prefix links from code back to a single byte, pushing one byte per link.
void pdf_filter_lzw::DecodeString(unsigned code) {
  // The string is pushed last byte first; the caller emits it reversed.
  while (code >= 258 && code - 258 < m_nCodes) {
    // The bound also ends a walk whose links do not lead to a single byte, since every round
    // pushes one.
    if (m_StackLen >= sizeof(m_DecodeBuf)) return;
    unsigned entry = m_CodeArray[code - 258];
    m_DecodeBuf[m_StackLen++] = (unsigned char)entry;
    code = entry >> 16;
  }
  // The chain ends at a plain byte, which is the first of the string and so lies on top of the
  // stack. The control codes 256 and 257 push nothing.
  if (code < 256 && m_StackLen < sizeof(m_DecodeBuf))
    m_DecodeBuf[m_StackLen++] = (unsigned char)code;
}

void pdf_filter_lzw::v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) {
  for (unsigned i = 0; i < size; i++) {
    // Bits gather in m_InCode and stay there between calls, so a code may lie across two pieces.
    // Fewer than 12 bits are left after the inner loop, so at most 19 are held at once.
    m_InCode = (m_InCode << 8) | data[i];
    m_nLeftBits += 8;
    while (m_nLeftBits >= m_CodeLen) {
      // The oldest bits come first. With 9-bit codes, the bytes 80 0B give 0x800B >> 7 = 256, and
      // the 7 bits left over keep the value 0x0B.
      unsigned code = (m_InCode >> (m_nLeftBits - m_CodeLen)) & ((1u << m_CodeLen) - 1);
      m_nLeftBits -= m_CodeLen;
      m_InCode &= (1u << m_nLeftBits) - 1;
      if (code < 256) {
        // Right after a reset there is no previous string to extend, so the first code adds no
        // entry.
        if (m_OldCode != 0xFFFFFFFFu) AddCode(m_OldCode, (unsigned char)code);
        out.AppendByte((unsigned char)code);
        m_LastChar = (unsigned char)code;
        m_OldCode = code;
        continue;
      }
      // Code 256 empties the table and returns to 9-bit codes. m_OldCode must be reset as well, or
      // the next code would extend a string from the old table.
      if (code == 256) {
        m_CodeLen = 9;
        m_nCodes = 0;
        m_OldCode = 0xFFFFFFFFu;
        continue;
      }
      // 257 is the end mark. A table code with no string before it has nothing to refer to and
      // ends the data too.
      if (code == 257 || m_OldCode == 0xFFFFFFFFu) {
        ReportEOF(size - i - 1);
        return;
      }
      m_StackLen = 0;
      // With 'A' (65) as m_OldCode and an empty table, code 258 pushes 'A' twice and gives "AA".
      // The AddCode call below then stores that string as 258.
      if (code >= m_nCodes + 258) {
        // A code used in the step that defines it: the previous string plus
        // that string's first byte.
        m_DecodeBuf[m_StackLen++] = m_LastChar;
        DecodeString(m_OldCode);
      } else {
        DecodeString(code);
      }
      for (unsigned k = m_StackLen; k > 0; k--) out.AppendByte(m_DecodeBuf[k - 1]);
      // The top of the stack is the first byte of the string just written. It becomes the last
      // byte of the new entry and is kept for the case above.
      if (m_StackLen) m_LastChar = m_DecodeBuf[m_StackLen - 1];
      // A previous code outside the table would become a prefix that leads nowhere, so the data
      // end here instead.
      if (m_OldCode >= 258 + m_nCodes) {
        ReportEOF(size - i - 1);
        return;
      }
      // The entry joins the previous string with the first byte of the current one, so it can be
      // added only after the current code is decoded and before m_OldCode moves on.
      AddCode(m_OldCode, m_LastChar);
      m_OldCode = code;
    }
  }
}

// ---------------------------------------------------------------------------
// Predictors.

pdf_filter_predictor::pdf_filter_predictor(int predictor, int colors, int bpc, int cols)
    : m_bTiff(predictor < 10),
      m_Bpp(0),
      m_Pitch(0),
      m_pCurLine(nullptr),
      m_pRefLine(nullptr),
      m_iLine(0),
      m_LineInSize(0) {
  // Parameters out of range leave m_Pitch at 0. That value marks the filter as unusable, and
  // v_FilterIn ends the stream when it sees it.
  if (colors < 1 || bpc < 1 || cols < 1 || colors > 32 || bpc > 16) return;
  uint64_t bits = (uint64_t)cols * (uint64_t)colors * (uint64_t)bpc;
  // Predictors from 10 up put a type byte before each row: 5 columns of 3 colours at 8 bits give
  // 15 + 1 = 16 bytes. Below 10 there is no such byte.
  uint64_t pitch = (bits + 7) / 8 + (m_bTiff ? 0 : 1);
  if (pitch > kMaxPredictorPitch) return;
  // The distance to the matching byte of the pixel to the left, rounded up so that pixels smaller
  // than a byte use 1.
  m_Bpp = ((unsigned)colors * (unsigned)bpc + 7) / 8;
  m_Pitch = (unsigned)pitch;
  m_pCurLine = (unsigned char*)VX_AllocMemory(m_Pitch);
  m_pRefLine = (unsigned char*)VX_AllocMemory(m_Pitch);
  // One of the two may have been allocated; the destructor frees whichever exists.
  if (!m_pCurLine || !m_pRefLine) {
    m_Pitch = 0;
    return;
  }
  // The first row has no row above it and is predicted from zeros.
  memset(m_pRefLine, 0, m_Pitch);
}

pdf_filter_predictor::~pdf_filter_predictor() {
  if (m_pCurLine) VX_FreeMemory(m_pCurLine);
  if (m_pRefLine) VX_FreeMemory(m_pRefLine);
}

// Undoes the prediction of the full row in m_pCurLine, in place, and writes the result. Working
// from left to right matters, because each byte builds on bytes already restored.
void pdf_filter_predictor::EmitRow(vx_binary_buf& out) {
  unsigned char* row = m_pCurLine;
  if (m_bTiff) {
    // Each byte is a difference from the one m_Bpp before it: with m_Bpp 1, the bytes 10 5 5
    // become 10 15 20. The first m_Bpp bytes are stored as they are.
    for (unsigned i = m_Bpp; i < m_Pitch; i++) row[i] = (unsigned char)(row[i] + row[i - m_Bpp]);
    out.AppendBlock(row, m_Pitch);
  } else {
    unsigned char* data = row + 1;
    const unsigned char* above = m_pRefLine + 1;
    unsigned n = m_Pitch - 1;
    // The type byte of each row selects the method, so rows can differ and the exact number in the
    // parameters does not matter.
    switch (row[0]) {
      case 1:
        // Type 1 adds the byte to the left; the first pixel has none and stays as it is.
        for (unsigned i = m_Bpp; i < n; i++) data[i] = (unsigned char)(data[i] + data[i - m_Bpp]);
        break;
      case 2:
        // Type 2 adds the byte above.
        for (unsigned i = 0; i < n; i++) data[i] = (unsigned char)(data[i] + above[i]);
        break;
      case 3:
        for (unsigned i = 0; i < n; i++) {
          // Type 3 adds the rounded-down mean of left and above. The sum is formed in int, as it
          // can pass 255: 200 and 101 give 150.
          int left = i >= m_Bpp ? data[i - m_Bpp] : 0;
          data[i] = (unsigned char)(data[i] + (left + above[i]) / 2);
        }
        break;
      case 4:
        for (unsigned i = 0; i < n; i++) {
          int a = i >= m_Bpp ? data[i - m_Bpp] : 0;
          int b = above[i];
          int c = i >= m_Bpp ? above[i - m_Bpp] : 0;
          // Type 4 takes whichever of left, above and upper left is nearest to left + above -
          // upper left. For 10, 20 and 12 that is 18, with distances 8, 2 and 6, so 20 is added.
          // On a tie left wins over above, and above over upper left; another order would decode
          // wrong values.
          int p = a + b - c;
          int pa = p > a ? p - a : a - p;
          int pb = p > b ? p - b : b - p;
          int pc = p > c ? p - c : c - p;
          int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          data[i] = (unsigned char)(data[i] + pred);
        }
        break;
      // Type 0 and unknown types leave the row unchanged.
      default:
        break;
    }
    // The type byte is not part of the output.
    out.AppendBlock(data, n);
    // Swapping the pointers makes the restored row the reference for the next one without a copy.
    // The old reference buffer is overwritten in full before it is read again, since a row is
    // emitted only when complete.
    unsigned char* swap = m_pRefLine;
    m_pRefLine = m_pCurLine;
    m_pCurLine = swap;
  }
  m_iLine++;
}

void pdf_filter_predictor::v_FilterIn(const unsigned char* data, unsigned size,
                                      vx_binary_buf& out) {
  // The constructor could not set up its rows, so nothing is decoded.
  if (!m_Pitch) {
    ReportEOF(size);
    return;
  }
  while (size) {
    // Pieces need not match rows. m_LineInSize remembers how much of the current row has arrived,
    // and one call may finish several rows or none.
    unsigned take = m_Pitch - m_LineInSize;
    if (take > size) take = size;
    memcpy(m_pCurLine + m_LineInSize, data, take);
    m_LineInSize += take;
    data += take;
    size -= take;
    if (m_LineInSize == m_Pitch) {
      EmitRow(out);
      m_LineInSize = 0;
    }
  }
}

// ---------------------------------------------------------------------------
// ASCII85, ASCIIHex, RunLength.

void pdf_filter_ascii85::v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) {
  for (unsigned i = 0; i < size; i++) {
    unsigned char byte = data[i];
    if (PDF_IsWhiteSpace(byte)) continue;
    // State 0 is between groups, 1 inside a group and 2 after '~'. The state and the partial value
    // are members, so a group may be spread over several pieces.
    switch (m_State) {
      case 0:
        if (byte >= '!' && byte <= 'u') {
          m_CurDWord = byte - 33;
          m_CharCount = 1;
          m_State = 1;
        } else if (byte == '~') {
          m_State = 2;
        } else if (byte == 'z') {
          // 'z' is a shorthand for four zero bytes and counts only between groups; inside one it
          // is skipped, as are other bytes that are neither digits nor '~'.
          out.AppendByte(0, 4);
        }
        break;
      case 1:
        if (byte >= '!' && byte <= 'u') {
          m_CurDWord = m_CurDWord * 85 + (byte - 33);
          if (++m_CharCount == 5) {
            // Five digits make one 32-bit number, written high byte first.
            for (int k = 3; k >= 0; k--) out.AppendByte((unsigned char)(m_CurDWord >> (k * 8)));
            m_State = 0;
          }
        } else if (byte == '~') {
          // The same rule as in PDF_A85Decode: n digits are filled up with 84 and give n - 1
          // bytes, so a single digit gives none.
          if (m_CharCount > 1) {
            for (int k = m_CharCount; k < 5; k++) m_CurDWord = m_CurDWord * 85 + 84;
            for (int k = 0; k < m_CharCount - 1; k++)
              out.AppendByte((unsigned char)(m_CurDWord >> ((3 - k) * 8)));
          }
          m_State = 2;
        }
        break;
      case 2:
        // Only the '>' ends the data. Until it comes, possibly in a later piece, other bytes are
        // ignored.
        if (byte == '>') {
          ReportEOF(size - i - 1);
          return;
        }
        break;
    }
  }
}

void pdf_filter_asciihex::v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) {
  for (unsigned i = 0; i < size; i++) {
    unsigned char byte = data[i];
    if (PDF_IsWhiteSpace(byte)) continue;
    int digit;
    if (byte >= '0' && byte <= '9')
      digit = byte - '0';
    else if (byte >= 'a' && byte <= 'f')
      digit = byte - 'a' + 10;
    else if (byte >= 'A' && byte <= 'F')
      digit = byte - 'A' + 10;
    else {
      // Any byte that is neither white space nor a hex digit ends the data, '>' included. A digit
      // still waiting is taken as the high half: '7' gives 0x70. PDF_HexDecode differs here, as it
      // skips stray bytes.
      if (m_State) out.AppendByte((unsigned char)(m_FirstDigit * 16));
      m_State = 0;
      ReportEOF(size - i - 1);
      return;
    }
    // m_State is 1 while a first digit waits in m_FirstDigit, which lets a pair be split between
    // two pieces.
    if (m_State) {
      out.AppendByte((unsigned char)(m_FirstDigit * 16 + digit));
      m_State = 0;
    } else {
      m_FirstDigit = digit;
      m_State = 1;
    }
  }
}

void pdf_filter_runlength::v_FilterIn(const unsigned char* data, unsigned size,
                                      vx_binary_buf& out) {
  unsigned i = 0;
  while (i < size) {
    switch (m_State) {
      case 0: {
        unsigned char len = data[i++];
        if (len < 128) {
          // 0 to 127 announce 1 to 128 literal bytes; 129 to 255 announce 128 to 2 copies of one
          // byte.
          m_Count = len + 1u;
          m_State = 1;
        } else if (len > 128) {
          m_Count = 257u - len;
          m_State = 2;
        } else {
          // i is already past the end byte, so only what follows it is reported as unused.
          ReportEOF(size - i);
          return;
        }
        break;
      }
      case 1: {
        // A literal run may be longer than the piece. m_Count keeps the part still to come, and
        // the state changes only when it reaches 0.
        unsigned take = size - i < m_Count ? size - i : m_Count;
        out.AppendBlock(data + i, take);
        i += take;
        m_Count -= take;
        if (!m_Count) m_State = 0;
        break;
      }
      case 2:
        // The byte to repeat may be the first of the next piece; state 2 waits for it.
        out.AppendByte(data[i++], m_Count);
        m_State = 0;
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// DCT (JPEG) through the codec manager's JPEG module.

static vx_jpeg_module* JpegModule() {
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  return mgr ? mgr->GetJpegModule() : nullptr;
}

pdf_filter_dct::pdf_filter_dct()
    : m_pContext(nullptr),
      m_Width(0),
      m_Height(0),
      m_nComps(0),
      m_bGotHeader(0),
      m_Pitch(0),
      m_pScanline(nullptr),
      m_iLine(0) {}

// The decoder context can be closed only through the module, so the module is looked up again
// here.
pdf_filter_dct::~pdf_filter_dct() {
  if (m_pScanline) VX_FreeMemory(m_pScanline);
  vx_jpeg_module* module = JpegModule();
  if (m_pContext && module) module->Finish(m_pContext);
}

void pdf_filter_dct::v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) {
  vx_jpeg_module* module = JpegModule();
  if (!module) {
    ReportEOF(size);
    return;
  }
  if (!m_pContext) {
    m_pContext = module->Start();
    if (!m_pContext) {
      ReportEOF(size);
      return;
    }
  }
  // The module reads from the caller's block, so the kept bytes and the new
  // piece are joined in one buffer that lives until this call returns.
  m_InputBuf.AppendBlock(data, size);
  module->Input(m_pContext, m_InputBuf.GetBuffer(), (VX_DWORD)m_InputBuf.GetSize());
  auto keep_rest = [&]() {
    VX_LPBYTE avail = nullptr;
    VX_DWORD left = module->GetAvailInput(m_pContext, &avail);
    if (left && avail) {
      // avail points into m_InputBuf itself, so source and target can overlap and memcpy would not
      // do.
      memmove(m_InputBuf.GetBuffer(), avail, left);
      m_InputBuf.SetSize(left);
    } else {
      m_InputBuf.Clear();
    }
  };
  // m_bGotHeader: 0 header to read, 1 decompression to start, 2 reading rows;
  // each step may wait for more data.
  if (m_bGotHeader == 0) {
    // A result of 2 asks for more data: the unread bytes are kept and the header is tried again
    // with the next piece.
    int ret = module->ReadHeader(m_pContext, &m_Width, &m_Height, &m_nComps);
    if (ret == 2) {
      keep_rest();
      return;
    }
    // Bad sizes end the stream. The product is checked in 64 bits, so that the 32-bit m_Pitch
    // computed next cannot wrap.
    if (ret != 0 || m_Width <= 0 || m_Height <= 0 || m_nComps <= 0 ||
        (uint64_t)m_Width * (uint64_t)m_nComps > 0x10000000u) {
      m_InputBuf.Clear();
      ReportEOF(0);
      return;
    }
    m_Pitch = (unsigned)m_Width * (unsigned)m_nComps;
    m_pScanline = (unsigned char*)VX_AllocMemory(m_Pitch + 4);
    if (!m_pScanline) {
      m_InputBuf.Clear();
      ReportEOF(0);
      return;
    }
    m_bGotHeader = 1;
  }
  if (m_bGotHeader == 1) {
    // A failed start is treated as a lack of data and tried again in the next call, without
    // reading the header a second time.
    if (!module->StartScanline(m_pContext, 1)) {
      keep_rest();
      return;
    }
    m_bGotHeader = 2;
  }
  while (m_iLine < m_Height) {
    // No row yet: m_iLine keeps its place, and reading goes on from there when more data come.
    if (!module->ReadScanline(m_pContext, m_pScanline)) {
      keep_rest();
      return;
    }
    out.AppendBlock(m_pScanline, m_Pitch);
    m_iLine++;
  }
  VX_DWORD left = module->GetAvailInput(m_pContext);
  m_InputBuf.Clear();
  // The joined buffer can hold bytes from earlier pieces, while ReportEOF counts within the
  // current one, hence the cap at size.
  ReportEOF(left > size ? size : left);
}

// ---------------------------------------------------------------------------
// CCITT fax.

pdf_filter_ccittfax::pdf_filter_ccittfax(int K, int end_of_line, int byte_align, int black_is_1,
                                         int rows, int columns)
    : m_Encoding(K),
      m_bEndOfLine(end_of_line),
      m_bByteAlign(byte_align),
      m_bBlack(black_is_1),
      m_nRows(rows > 0 ? rows : 0),
      m_nColumns(columns),
      m_Pitch(0),
      m_pScanlineBuf(nullptr),
      m_pRefBuf(nullptr),
      m_iRow(0),
      m_InputBitPos(0) {
  // A width out of range leaves m_Pitch at 0, and both v_FilterIn and v_FilterFinish then do no
  // decoding.
  if (columns <= 0 || columns > kMaxFaxColumns) return;
  // One bit per pixel, rounded up to whole bytes: 1728 columns take 216.
  m_Pitch = ((unsigned)columns + 7) / 8;
  m_pScanlineBuf = (unsigned char*)VX_AllocMemory(m_Pitch);
  m_pRefBuf = (unsigned char*)VX_AllocMemory(m_Pitch);
  if (!m_pScanlineBuf || !m_pRefBuf) {
    m_Pitch = 0;
    return;
  }
  memset(m_pScanlineBuf, 0xFF, m_Pitch);
  // The row before the first one counts as all white, and white is a set bit here.
  memset(m_pRefBuf, 0xFF, m_Pitch);
}

pdf_filter_ccittfax::~pdf_filter_ccittfax() {
  if (m_pScanlineBuf) VX_FreeMemory(m_pScanlineBuf);
  if (m_pRefBuf) VX_FreeMemory(m_pRefBuf);
}

// Decodes as many whole rows as the data allow and moves bitpos past them. bitpos ends at the
// start of the first row not decoded, so the caller can keep that part and try it again.
void pdf_filter_ccittfax::ProcessData(const unsigned char* data, unsigned size, int& bitpos,
                                      bool finish, vx_binary_buf& out) {
  // Keeps the bit count within int: 0x0FFFFFFF * 8 is 0x7FFFFFF8.
  if (size > 0x0FFFFFFFu) size = 0x0FFFFFFFu;
  int bitsize = (int)(size * 8);
  while (!m_bEOF) {
    if (bitpos >= bitsize) break;
    // While more data may follow, the last 256 bits are held back, as a row beginning there could
    // be cut off. With finish set they are decoded too.
    if (!finish && bitsize - bitpos < 256) break;
    int start = bitpos;
    // The buffer still holds the previous row, possibly inverted, so it is set back to white.
    memset(m_pScanlineBuf, 0xFF, m_Pitch);
    if (!_FaxSkipEOL(data, bitsize, bitpos)) break;
    bool ok;
    // A negative value codes every row against the one above, 0 codes each row by itself, and a
    // positive value puts a bit before each row: 1 for a row by itself, 0 for one coded against
    // the row above.
    if (m_Encoding < 0) {
      ok = _FaxG4GetRow(data, bitsize, bitpos, m_pScanlineBuf, m_pRefBuf, m_nColumns);
    } else if (m_Encoding == 0) {
      ok = _FaxGet1DLine(data, bitsize, bitpos, m_pScanlineBuf, m_nColumns);
    } else {
      bool one_d = bitpos < bitsize && (data[bitpos / 8] & (0x80 >> (bitpos % 8)));
      bitpos++;
      ok = one_d ? _FaxGet1DLine(data, bitsize, bitpos, m_pScanlineBuf, m_nColumns)
                 : _FaxG4GetRow(data, bitsize, bitpos, m_pScanlineBuf, m_pRefBuf, m_nColumns);
    }
    // A row that read nothing would repeat forever.
    if (!ok || bitpos <= start) {
      bitpos = start;
      break;
    }
    // If the end-of-line code is not complete yet, the whole row is undone, not only the search,
    // since the next try starts from the row's beginning.
    if (m_bEndOfLine && !_FaxSkipEOL(data, bitsize, bitpos)) {
      bitpos = start;
      break;
    }
    // Rows start on byte boundaries: bit 13 moves to 16, while 16 stays.
    if (m_bByteAlign) bitpos = (bitpos + 7) / 8 * 8;
    if (bitpos > bitsize) bitpos = bitsize;
    // The reference must be taken before the inversion below, because the row decoder expects set
    // bits for white. Rows coded by themselves need no reference.
    if (m_Encoding) memcpy(m_pRefBuf, m_pScanlineBuf, m_Pitch);
    if (m_bBlack)
      for (unsigned i = 0; i < m_Pitch; i++) m_pScanlineBuf[i] = (unsigned char)~m_pScanlineBuf[i];
    out.AppendBlock(m_pScanlineBuf, m_Pitch);
    m_iRow++;
    // m_nRows of 0 means that the height is not known, and rows are read until the data run out.
    if (m_nRows && m_iRow >= m_nRows) {
      m_bEOF = 1;
      break;
    }
  }
}

void pdf_filter_ccittfax::v_FilterIn(const unsigned char* data, unsigned size, vx_binary_buf& out) {
  if (!m_Pitch) {
    ReportEOF(size);
    return;
  }
  m_InputBuf.AppendBlock(data, size);
  // Rows end at any bit, so the start inside the first kept byte is carried over in m_InputBitPos.
  int bitpos = m_InputBitPos;
  ProcessData(m_InputBuf.GetBuffer(), (unsigned)m_InputBuf.GetSize(), bitpos, false, out);
  unsigned keep_from = (unsigned)bitpos / 8;
  unsigned total = (unsigned)m_InputBuf.GetSize();
  if (m_bEOF) {
    // Bytes of this piece past the last row were not used.
    unsigned unused = total - keep_from;
    // ProcessData sets m_bEOF directly, and ReportEOF does nothing once it is set. It is cleared
    // for the moment so that m_SrcPos gets corrected.
    m_bEOF = 0;
    ReportEOF(unused > size ? size : unused);
    m_InputBuf.Clear();
    return;
  }
  // Only whole used bytes are dropped. If bitpos is 21, two bytes go and the next call starts at
  // bit 5 of the first byte kept.
  if (keep_from) {
    memmove(m_InputBuf.GetBuffer(), m_InputBuf.GetBuffer() + keep_from, total - keep_from);
    m_InputBuf.SetSize(total - keep_from);
  }
  m_InputBitPos = bitpos % 8;
}

void pdf_filter_ccittfax::v_FilterFinish(vx_binary_buf& out) {
  if (!m_Pitch) return;
  int bitpos = m_InputBitPos;
  // finish lets the held-back bits be decoded; what then still gives no row is dropped.
  ProcessData(m_InputBuf.GetBuffer(), (unsigned)m_InputBuf.GetSize(), bitpos, true, out);
  m_InputBuf.Clear();
}

// ---------------------------------------------------------------------------
// Factories.

static int ParamInt(const pdf_dictionary* params, const char* key, int def) {
  return params ? params->GetInteger(key, def) : def;
}

// Makes the filter for one name, or null for a name it does not know. Long names are mostly told
// apart by their first four characters. The caller owns the result, which can already be a chain
// of two when a predictor is added.
pdf_filter* PDF_CreateFilter(const vx_stringc& name, const pdf_dictionary* pParam, int width,
                             int height) {
  VX_DWORD id = name.GetID();
  int len = name.GetLength();
  pdf_filter* filter = nullptr;
  bool predicted = false;
  // Both ASCII filters begin with "ASCI", so the full hex name must be tested first; any other
  // name with that start is taken as ASCII85.
  if ((len == 3 && name == "AHx") ||
      (id == VX_MAKE_ID('A', 'S', 'C', 'I') && name == "ASCIIHexDecode")) {
    filter = new pdf_filter_asciihex;
  } else if (id == VX_MAKE_ID('A', 'S', 'C', 'I') || (len == 3 && name == "A85")) {
    filter = new pdf_filter_ascii85;
  } else if (id == VX_MAKE_ID('C', 'C', 'I', 'T')) {
    int K = 0, eol = 0, align = 0, black = 0, columns = 1728, rows = height;
    if (pParam) {
      K = pParam->GetInteger("K");
      eol = pParam->GetInteger("EndOfLine");
      align = pParam->GetInteger("EncodedByteAlign");
      black = pParam->GetInteger("BlackIs1");
      columns = pParam->GetInteger("Columns", 1728);
      // An explicit 0 takes the image width, while a missing key takes 1728.
      if (columns == 0) columns = width;
      int r = pParam->GetInteger("Rows");
      // A non-zero row count in the parameters goes before the image height.
      if (r) rows = r;
    }
    // The same range as in the constructor, tested here so that the caller gets null rather than a
    // filter that decodes nothing.
    if (columns <= 0 || columns > kMaxFaxColumns) return nullptr;
    filter = new pdf_filter_ccittfax(K, eol, align, black, rows, columns);
  } else if (id == VX_MAKE_ID('D', 'C', 'T', 'D')) {
    filter = new pdf_filter_dct;
  } else if ((len == 2 && name == "Fl") || id == VX_MAKE_ID('F', 'l', 'a', 't')) {
    filter = new pdf_filter_flate;
    predicted = true;
  } else if ((len == 3 && name == "LZW") || id == VX_MAKE_ID('L', 'Z', 'W', 'D')) {
    filter = new pdf_filter_lzw(ParamInt(pParam, "EarlyChange", 1));
    predicted = true;
  } else if (id == VX_MAKE_ID('R', 'u', 'n', 'L')) {
    filter = new pdf_filter_runlength;
  }
  if (filter && predicted && pParam) {
    int predictor = pParam->GetInteger("Predictor");
    // Values of 0 and 1 mean no prediction. The predictor goes behind the decompressor because it
    // works on the unpacked rows.
    if (predictor > 1) {
      filter->SetDestFilter(new pdf_filter_predictor(predictor, ParamInt(pParam, "Colors", 1),
                                                     ParamInt(pParam, "BitsPerComponent", 8),
                                                     ParamInt(pParam, "Columns", 1)));
    }
  }
  return filter;
}

// Builds the chain in the order of the filter list, which is the order of decoding. Returns null
// if there is no usable first filter.
pdf_filter* PDF_CreateFilterFromDict(pdf_dictionary* pDict) {
  if (!pDict) return nullptr;
  pdf_object* decoder = pDict->GetElementValue("Filter");
  if (!decoder) return nullptr;
  int width = pDict->GetInteger("Width");
  int height = pDict->GetInteger("Height");
  pdf_object* params = pDict->GetElementValue("DecodeParms");
  if (decoder->GetType() == PDFOBJ_NAME) {
    const pdf_dictionary* p =
        params && params->GetType() == PDFOBJ_DICTIONARY ? (pdf_dictionary*)params : nullptr;
    return PDF_CreateFilter(decoder->GetString(), p, width, height);
  }
  if (decoder->GetType() != PDFOBJ_ARRAY) return nullptr;
  pdf_array* names = (pdf_array*)decoder;
  pdf_array* param_array =
      params && params->GetType() == PDFOBJ_ARRAY ? (pdf_array*)params : nullptr;
  pdf_filter* first = nullptr;
  for (int i = 0; i < names->GetCount(); i++) {
    pdf_object* name = names->GetElementValue(i);
    // An entry that is not a name, or one that PDF_CreateFilter does not know, ends the chain
    // there; the filters made before it are still returned.
    if (!name || name->GetType() != PDFOBJ_NAME) break;
    const pdf_dictionary* p = nullptr;
    if (param_array) {
      pdf_object* item = param_array->GetElementValue(i);
      // An entry may be a dictionary or a stream, whose own dictionary is then used. Anything else
      // counts as no parameters.
      if (item && item->GetType() == PDFOBJ_DICTIONARY)
        p = (pdf_dictionary*)item;
      else if (item && item->GetType() == PDFOBJ_STREAM)
        p = ((pdf_stream*)item)->GetDict();
    }
    pdf_filter* filter = PDF_CreateFilter(name->GetString(), p, width, height);
    if (!filter) break;
    if (first)
      first->SetDestFilter(filter);
    else
      first = filter;
  }
  return first;
}

// ---------------------------------------------------------------------------
// Pull-style reader.

pdf_stream_filter::pdf_stream_filter(const pdf_stream* stream, pdf_filter* chain)
    : m_pStream(stream), m_pFilter(chain), m_pBuffer(nullptr), m_BufOffset(0), m_SrcOffset(0) {}

// The reader owns its chain and its buffer; the stream belongs to the caller and must outlive the
// reader.
pdf_stream_filter::~pdf_stream_filter() {
  delete m_pFilter;
  delete m_pBuffer;
}

pdf_stream_filter* pdf_stream_filter::Create(const pdf_stream* stream, VX_BOOL with_decode) {
  if (!stream) return nullptr;
  pdf_filter* chain = with_decode ? PDF_CreateFilterFromDict(stream->GetDict()) : nullptr;
  pdf_crypthandler* crypt = stream->GetCryptHandler();
  // Encryption was applied last to the stored bytes, so decryption must come first in the chain.
  // It is added even without with_decode, but not for memory-based streams.
  if (crypt && !stream->IsMemoryBased()) {
    pdf_filter* decrypt = new pdf_filter_crypt(crypt, stream->GetObjNum(), stream->GetGenNum());
    // chain may be null here, and the decrypting filter then stands alone.
    decrypt->SetDestFilter(chain);
    chain = decrypt;
  }
  return new pdf_stream_filter(stream, chain);
}

// Reads stored bytes from m_SrcOffset on, cut to what is left: at offset 90 of 100, a request for
// 20 gives 10. A result of 0 means either the end or a failed read, and a failed read does not
// move the offset.
unsigned pdf_stream_filter::ReadRaw(unsigned char* buffer, unsigned size) {
  unsigned total = m_pStream ? m_pStream->GetRawSize() : 0;
  if (m_SrcOffset >= total) return 0;
  if (size > total - m_SrcOffset) size = total - m_SrcOffset;
  if (!size) return 0;
  if (!m_pStream->ReadRawData(m_SrcOffset, buffer, size)) return 0;
  m_SrcOffset += size;
  return size;
}

// Fills buffer with up to size decoded bytes and returns the count; less than size means that the
// data have ended. Output beyond the request stays in m_pBuffer for the next call.
unsigned pdf_stream_filter::ReadBlock(unsigned char* buffer, unsigned size) {
  if (!m_pFilter) return ReadRaw(buffer, size);
  unsigned read = 0;
  if (m_pBuffer) {
    read = ReadLeftOver(buffer, size);
    // If less than size came back, the old buffer was drained and deleted by ReadLeftOver, so the
    // allocation below replaces nothing.
    if (read == size) return read;
  }
  if (m_pFilter->IsEOF()) return read;
  m_pBuffer = new vx_binary_buf;
  m_pBuffer->EstimateSize(PDF_FILTER_BLOCK, PDF_FILTER_BLOCK);
  m_BufOffset = 0;
  unsigned total = m_pStream ? m_pStream->GetRawSize() : 0;
  while (true) {
    if (m_SrcOffset >= total) {
      // All source bytes are in, so the filters give out what they hold. This also sets the end
      // mark of the first filter, which makes later calls return at once.
      m_pFilter->FilterFinish(*m_pBuffer);
      break;
    }
    unsigned want = total - m_SrcOffset;
    if (want > PDF_FILTER_BLOCK) want = PDF_FILTER_BLOCK;
    unsigned got = ReadRaw(m_SrcBuffer, want);
    if (!got) {
      // Unreadable source: end the data so that nothing loops on it.
      m_SrcOffset = total;
      continue;
    }
    m_pFilter->FilterIn(m_SrcBuffer, got, *m_pBuffer);
    if (m_pFilter->IsEOF()) {
      // The first filter saw its end: flush what the later ones hold.
      m_pFilter->FilterFinish(*m_pBuffer);
      break;
    }
    // One block can decode to nothing or to far more than was asked for, so the loop goes by the
    // output gathered, not by the input read.
    if (m_pBuffer->GetSize() >= size - read) break;
  }
  if (m_pBuffer->GetSize())
    read += ReadLeftOver(buffer + read, size - read);
  else {
    // An empty buffer is not kept, so a non-null m_pBuffer has unread bytes in it.
    delete m_pBuffer;
    m_pBuffer = nullptr;
  }
  return read;
}

unsigned pdf_stream_filter::ReadLeftOver(unsigned char* buffer, unsigned size) {
  if (!m_pBuffer) return 0;
  unsigned avail = (unsigned)m_pBuffer->GetSize() - m_BufOffset;
  if (size > avail) size = avail;
  memcpy(buffer, m_pBuffer->GetBuffer() + m_BufOffset, size);
  m_BufOffset += size;
  // The buffer is dropped as soon as its last byte is handed out, which ReadBlock counts on when
  // it makes a new one.
  if (m_BufOffset == m_pBuffer->GetSize()) {
    delete m_pBuffer;
    m_pBuffer = nullptr;
    m_BufOffset = 0;
  }
  return size;
}

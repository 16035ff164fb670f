// Text regions: symbol bitmaps placed at decoded positions, optionally
// refined, in arithmetic and Huffman coding.
#ifndef VX_JBIG2_TEXT_H
#define VX_JBIG2_TEXT_H

#include <vector>

#include "vx_jbig2_arith.h"
#include "vx_jbig2_arith_int.h"
#include "vx_jbig2_bitstream.h"
#include "vx_jbig2_huffman.h"
#include "vx_jbig2_image.h"

// Integer decoders a symbol dictionary lends to the text regions of its
// aggregate symbols; none owned.
struct VX_JBIG2_INT_DECODER_STATE {
  vx_jbig2_arith_int_decoder* IADT;
  vx_jbig2_arith_int_decoder* IAFS;
  vx_jbig2_arith_int_decoder* IADS;
  vx_jbig2_arith_int_decoder* IAIT;
  vx_jbig2_arith_int_decoder* IARI;
  vx_jbig2_arith_int_decoder* IARDW;
  vx_jbig2_arith_int_decoder* IARDH;
  vx_jbig2_arith_int_decoder* IARDX;
  vx_jbig2_arith_int_decoder* IARDY;
  vx_jbig2_arith_iaid_decoder* IAID;
};

enum VX_JBIG2_CORNER : int {
  VX_JBIG2_CORNER_BOTTOMLEFT = 0,
  VX_JBIG2_CORNER_TOPLEFT = 1,
  VX_JBIG2_CORNER_BOTTOMRIGHT = 2,
  VX_JBIG2_CORNER_TOPRIGHT = 3,
};

class vx_jbig2_trd_proc {
 public:
  bool SBHUFF = false;
  bool SBREFINE = false;
  int SBW = 0;
  int SBH = 0;
  VX_DWORD SBNUMINSTANCES = 0;
  int SBSTRIPS = 1;
  int LOGSBSTRIPS = 0;
  VX_DWORD SBNUMSYMS = 0;
  const VX_JBIG2_HUFFMAN_CODE* SBSYMCODES = nullptr;  // Huffman only, not owned
  VX_BYTE SBSYMCODELEN = 0;
  // SBNUMSYMS symbols, not owned; a null entry is an empty symbol.
  vx_jbig2_image* const* SBSYMS = nullptr;
  int SBDEFPIXEL = 0;
  int SBCOMBOP = VX_JBIG2_COMPOSE_OR;
  bool TRANSPOSED = false;
  int REFCORNER = VX_JBIG2_CORNER_TOPLEFT;
  int SBDSOFFSET = 0;
  const vx_jbig2_huffman_table* SBHUFFFS = nullptr;
  const vx_jbig2_huffman_table* SBHUFFDS = nullptr;
  const vx_jbig2_huffman_table* SBHUFFDT = nullptr;
  const vx_jbig2_huffman_table* SBHUFFRDW = nullptr;
  const vx_jbig2_huffman_table* SBHUFFRDH = nullptr;
  const vx_jbig2_huffman_table* SBHUFFRDX = nullptr;
  const vx_jbig2_huffman_table* SBHUFFRDY = nullptr;
  const vx_jbig2_huffman_table* SBHUFFRSIZE = nullptr;
  int SBRTEMPLATE = 0;
  int SBRAT[4] = {0};
  // Work counter of the whole decode (may be null): every instance and
  // every refined pixel counts, so hostile counts cannot run without end.
  VX_INT64* WORK = nullptr;

  // A new SBW x SBH region (the caller owns it) or null on failure.
  vx_jbig2_image* DecodeArith(vx_jbig2_arith_decoder* decoder, VX_JBIG2_ARITH_CTX* gr_contexts,
                              const VX_JBIG2_INT_DECODER_STATE* shared);
  vx_jbig2_image* DecodeHuffman(vx_jbig2_bitstream* stream, VX_JBIG2_ARITH_CTX* gr_contexts);

 private:
  // Places `symbol` (null: empty) at the current position and moves CURS.
  void Place(vx_jbig2_image* region, const vx_jbig2_image* symbol, VX_INT64 t, VX_INT64* curs);
};

// The symbol-ID code table at the front of a Huffman text region: `count`
// (length, code) pairs, or false when the table is malformed or the data
// ends first.
bool VX_Jbig2DecodeSymbolIDHuffmanTable(vx_jbig2_bitstream* stream, VX_DWORD count,
                                        std::vector<VX_JBIG2_HUFFMAN_CODE>* codes);

// The standard table B.`n` as a table object (null for a bad number).
vx_jbig2_huffman_table* VX_Jbig2NewStandardTable(int n);

#endif  // VX_JBIG2_TEXT_H

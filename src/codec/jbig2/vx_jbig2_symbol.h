// Symbol dictionaries: sets of symbol bitmaps decoded by height class, of
// which a subset is exported to text regions and later dictionaries.
#ifndef VX_JBIG2_SYMBOL_H
#define VX_JBIG2_SYMBOL_H

#include <memory>
#include <vector>

#include "vx_jbig2_arith.h"
#include "vx_jbig2_bitstream.h"
#include "vx_jbig2_huffman.h"
#include "vx_jbig2_image.h"

class vx_jbig2_symbol_dict : public vx_object {
 public:
  ~vx_jbig2_symbol_dict();

  // Exported symbols, owned; a null entry is an empty symbol.
  std::vector<vx_jbig2_image*> m_Symbols;
  // Adapted contexts kept for a later dictionary (empty when not retained),
  // with the templates they were made for.
  std::vector<VX_JBIG2_ARITH_CTX> m_GenericContexts;
  std::vector<VX_JBIG2_ARITH_CTX> m_RefineContexts;
  bool m_bContextsRetained = false;
  int m_nGenericTemplate = -1;
  int m_nRefineTemplate = -1;
};

class vx_jbig2_sdd_proc {
 public:
  bool SDHUFF = false;
  bool SDREFAGG = false;
  VX_DWORD SDNUMINSYMS = 0;
  vx_jbig2_image* const* SDINSYMS = nullptr;  // not owned
  VX_DWORD SDNUMNEWSYMS = 0;
  VX_DWORD SDNUMEXSYMS = 0;
  const vx_jbig2_huffman_table* SDHUFFDH = nullptr;
  const vx_jbig2_huffman_table* SDHUFFDW = nullptr;
  const vx_jbig2_huffman_table* SDHUFFBMSIZE = nullptr;
  const vx_jbig2_huffman_table* SDHUFFAGGINST = nullptr;
  VX_BYTE SDTEMPLATE = 0;
  int SDAT[8] = {0};
  int SDRTEMPLATE = 0;
  int SDRAT[4] = {0};
  // Work counter of the whole decode (may be null).
  VX_INT64* WORK = nullptr;

  // A new dictionary (the caller owns it) or null on failure.
  vx_jbig2_symbol_dict* DecodeArith(vx_jbig2_arith_decoder* decoder,
                                    VX_JBIG2_ARITH_CTX* gb_contexts,
                                    VX_JBIG2_ARITH_CTX* gr_contexts);
  vx_jbig2_symbol_dict* DecodeHuffman(vx_jbig2_bitstream* stream, VX_JBIG2_ARITH_CTX* gb_contexts,
                                      VX_JBIG2_ARITH_CTX* gr_contexts);

 private:
  // Builds the dictionary from the export flags; takes the new symbols.
  vx_jbig2_symbol_dict* Export(const std::vector<bool>& flags,
                               std::vector<std::unique_ptr<vx_jbig2_image>>* new_syms);
};

#endif  // VX_JBIG2_SYMBOL_H

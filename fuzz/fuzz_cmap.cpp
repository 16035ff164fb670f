// Fuzz entry point: character maps as fonts carry them. The bytes are read
// as a CMap stream and as a ToUnicode stream, then cut into codes and
// looked up over a spread of codes.
#include <stddef.h>
#include <stdint.h>

#include "pdf/pdf_cmap.h"
#include "pdf/pdf_tounicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  pdf_cmap cmap;
  cmap.LoadEmbedded(data, (uint32_t)size);
  int len = size > 64 ? 64 : (int)size;
  int count = cmap.CountChar((const char*)data, len);
  for (int pos = 0; pos < len && count-- > 0;) {
    uint32_t code = cmap.GetNextChar((const char*)data, len, pos);
    char out[4];
    cmap.AppendChar(out, code);
    cmap.CIDFromCharCode(code);
  }
  cmap.CIDFromCharCode(0x81000010u);
  pdf_tounicode_map tounicode;
  tounicode.LoadData(data, (uint32_t)size);
  for (uint32_t code = 0; code < 0x200; ++code) tounicode.Lookup(code);
  tounicode.Lookup(0xFFFFFFFFu);
  tounicode.ReverseLookup(L'A');
  return 0;
}

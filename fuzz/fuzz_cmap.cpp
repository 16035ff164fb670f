// Fuzz entry point: character maps as fonts carry them. The bytes are read
// as a ToUnicode stream and looked up over a spread of codes.
#include <stddef.h>
#include <stdint.h>

#include "pdf/pdf_tounicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  pdf_tounicode_map tounicode;
  tounicode.LoadData(data, (uint32_t)size);
  for (uint32_t code = 0; code < 0x200; ++code) tounicode.Lookup(code);
  tounicode.Lookup(0xFFFFFFFFu);
  tounicode.ReverseLookup(L'A');
  return 0;
}

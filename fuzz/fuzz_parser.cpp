// Fuzz entry point of the file parser: opens the bytes from memory, walks the
// page tree (count, lookup, index, enumeration), runs the revision-attack
// check over the revisions and their form trees, and loads every object the
// cross-reference data lists, with their stream data.
#include <stddef.h>
#include <stdint.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_sigattack.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_memory.h"

namespace {

class counter : public pdfi_enumpage_handler {
 public:
  VX_BOOL OnEnumPage(pdf_dictionary*) override { return ++m_Count < 100000; }
  int m_Count = 0;
};

// Stream data is decoded for the first streams only, so that one input of a
// megabyte stays quick under the sanitizers.
const int kDecodedStreams = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  static vx_context* ctx = vx_context::Get() ? vx_context::Get() : vx_context::Create();
  (void)ctx;
  pdf_parser parser;
  int result = parser.StartParse(data, (unsigned)size);
  pdf_document* doc = parser.GetDocument();
  if (result != PDFPARSE_ERROR_SUCCESS || !doc) return 0;
  int pages = doc->GetPageCount();
  for (int i = 0; i < pages && i < 10000; i++) {
    pdf_dictionary* page = doc->GetPage(i);
    if (page) doc->GetPageIndex(page->GetObjNum());
  }
  counter c;
  doc->EnumPages(&c);
  vx_array_tmpl<int> lengths;
  parser.GetLengthOfVersions(lengths);
  pdf_signatureleck_detect(doc).Detect();
  int decoded = 0;
  uint32_t last = parser.GetLastObjNum();
  for (uint32_t n = 1; n <= last; n++) {
    if (parser.GetObjectType(n) == PDFOBJTYPE_FREE) continue;
    pdf_object* obj = doc->GetIndirectObject(n);
    if (obj && obj->GetType() == PDFOBJ_STREAM && decoded++ < kDecodedStreams) {
      pdf_stream_acc acc;
      acc.LoadAllData(static_cast<pdf_stream*>(obj), FALSE, 0, FALSE);
    }
    parser.GetObjectSize(n);
    unsigned char* raw = nullptr;
    uint32_t raw_size = 0;
    if (n < 256) {
      parser.GetIndirectBinary(n, raw, raw_size);
      if (raw) VX_FreeMemory(raw);
    }
  }
  return 0;
}

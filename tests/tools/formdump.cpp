// formdump FILE [PASSWORD]: prints a PDF file's interactive form, one line
// per field in tree order: full name, kind, flags, value, default value,
// options (export=label, "*" when selected) and widgets (object numbers,
// "*" when checked). The form tests compare the same text with qpdf.
#include <cstdio>
#include <memory>
#include <string>

#include "form_dump.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_memory.h"

namespace {

bool ReadWhole(const char* path, std::string* out) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out->append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: formdump FILE [PASSWORD]\n");
    return 2;
  }
  std::string data;
  if (!ReadWhole(argv[1], &data)) {
    fprintf(stderr, "formdump: cannot read %s\n", argv[1]);
    return 1;
  }
  vx_context::Create();
  int rc = 0;
  {
    std::unique_ptr<pdf_parser> parser(new pdf_parser);
    if (argc == 3) parser->SetPassword(argv[2]);
    int err = parser->StartParse((const unsigned char*)data.data(), (unsigned)data.size());
    if (err != 0 || !parser->GetDocument()) {
      fprintf(stderr, "formdump: cannot open %s (error %d)\n", argv[1], err);
      rc = 1;
    } else {
      pdf_interactive_form form(parser->GetDocument());
      fputs(formdump::DumpForm(form).c_str(), stdout);
    }
  }
  vx_context::Destroy();
  return rc;
}

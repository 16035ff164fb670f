// vxannots: opens PDF files as documents of the reader's document model and
// loads every page's annotations, for the document model's benchmark and for
// people checking what the model sees of a file.
//
//   vxannots [-p password] [-r repeat] file.pdf...
//
// Prints one line per file: pages, annotations, and the annotations that
// got an object. Exit codes: 0 every file opened, 1 bad arguments, 2 some
// file did not open.
//
// The documents live on a plain document host, not on a reader: the pages
// make the document model's own annotation objects (no form layer, no
// module's handler), and the program links only the document model, so
// that starting it does not load the reader's windows, network and
// database libraries.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_plain_host.h"
#include "vx/vx_memory.h"

int main(int argc, char** argv) {
  const char* password = nullptr;
  int repeat = 1;
  int first = 1;
  while (first < argc && argv[first][0] == '-') {
    if (!strcmp(argv[first], "-p") && first + 1 < argc) {
      password = argv[first + 1];
      first += 2;
    } else if (!strcmp(argv[first], "-r") && first + 1 < argc) {
      repeat = atoi(argv[first + 1]);
      first += 2;
    } else {
      break;
    }
  }
  if (first >= argc || repeat < 1) {
    fprintf(stderr, "usage: vxannots [-p password] [-r repeat] file.pdf...\n");
    return 1;
  }
  vx_context::Create();
  int failed = 0;
  {
    CRF_PlainDocumentHost host;
    for (int r = 0; r < repeat; r++) {
      for (int i = first; i < argc; i++) {
        vx_wstring path = vx_wstring::FromUTF8(argv[i]);
        CRF_Document* doc = CRF_Document::ParseFile(&host, path.c_str(), RF_OPEN_LOCAL, password);
        if (!doc) {
          if (r == 0) fprintf(stderr, "%s: does not open\n", argv[i]);
          failed = 1;
          continue;
        }
        int annots = 0;
        int objects = 0;
        for (int p = 0; p < doc->GetPageCount(); p++) {
          CRF_Page* page = doc->GetPage(p);
          if (!page) continue;
          page->LoadAnnots();
          if (page->GetAnnotList()) annots += page->GetAnnotList()->Count();
          objects += page->CountAnnots();
        }
        if (r == 0)
          printf("%s: %d pages, %d annotations, %d objects\n", argv[i], doc->GetPageCount(), annots,
                 objects);
        CRF_Document::CloseDocument(&host, doc);
      }
    }
  }
  vx_context::Destroy();
  return failed ? 2 : 0;
}

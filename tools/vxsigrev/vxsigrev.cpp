// vxsigrev: opens a PDF file and checks its signed revisions for a revision
// attack, for the detector's benchmark and people looking at a file.
//
//   vxsigrev in.pdf
//
// Prints "revisions N signatures M result R" (R: 1 attack, 0 none, -1 not
// examined). Exit codes: 0 examined and no attack, 1 bad arguments or an
// unreadable input, 2 an attack, 3 not examined.
#include <stdio.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_sigattack.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: vxsigrev in.pdf\n");
    return 1;
  }
  vx_context::Create();
  int code = 1;
  {
    pdf_parser parser;
    if (parser.StartParse(argv[1]) != PDFPARSE_ERROR_SUCCESS) {
      fprintf(stderr, "vxsigrev: cannot open %s: not a usable PDF file\n", argv[1]);
    } else {
      pdf_signatureleck_detect detector(parser.GetDocument());
      int result = detector.Detect();
      printf("revisions %d signatures %d result %d\n", detector.CountRevisions(),
             detector.CountSignatures(), result);
      code = result == PDF_SIGATTACK_NONE ? 0 : result == PDF_SIGATTACK_FOUND ? 2 : 3;
    }
  }
  vx_context::Destroy();
  return code;
}

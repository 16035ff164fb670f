// formreport: prints a form's field reports as the page gets them, so they
// can be checked with outside JSON tools and timed beside them.
//
//   formreport FILE (states | fields | export | xml)... [--repeat N]
//
// Prints each report of the file's form in turn (each N times when asked,
// the last one printed). Exit status 1 when the file does not open.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <QCoreApplication>

#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_memory.h"

namespace {

// The engine's context for the whole run, outliving the reader and its
// documents: without it no decoder is there, and a form in a file with
// compressed cross-reference data reads as no form.
struct context_scope {
  context_scope() { vx_context::Create(); }
  ~context_scope() { vx_context::Destroy(); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: formreport FILE (states | fields | export | xml)... [--repeat N]\n");
    return 2;
  }
  int repeat = 1;
  int last = argc;
  if (argc >= 5 && strcmp(argv[argc - 2], "--repeat") == 0) {
    repeat = atoi(argv[argc - 1]);
    last = argc - 2;
    if (repeat < 1) repeat = 1;
  }
  QCoreApplication app(argc, argv);
  context_scope context;
  CRF_Reader reader;
  CRF_Document* doc =
      CRF_Document::ParseFile(&reader, vx_wstring::FromUTF8(argv[1]).c_str(), RF_OPEN_LOCAL);
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  if (!form) {
    fprintf(stderr, "formreport: %s: no form\n", argv[1]);
    if (doc) CRF_Document::CloseDocument(&reader, doc);
    return 1;
  }
  int status = 0;
  for (int i = 2; i < last; i++) {
    QByteArray out;
    for (int r = 0; r < repeat; r++) {
      if (strcmp(argv[i], "states") == 0) {
        out = form->GetFieldStates().toUtf8();
      } else if (strcmp(argv[i], "fields") == 0) {
        out = form->GetFieldsJson().toUtf8();
      } else if (strcmp(argv[i], "export") == 0) {
        out = form->GetExportFieldsJson().toUtf8();
      } else if (strcmp(argv[i], "xml") == 0) {
        vx_string xml = form->ExportToActiveXXML();
        out = QByteArray(xml.c_str(), xml.GetLength());
      } else {
        fprintf(stderr, "formreport: unknown report %s\n", argv[i]);
        status = 2;
        break;
      }
    }
    fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
  }
  CRF_Document::CloseDocument(&reader, doc);
  return status;
}

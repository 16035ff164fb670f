// modrec: applies scripted field changes to a file, auto-saves and saves,
// so that modification records and their ModRecords versions can be
// checked with outside tools and timed.
//
//   modrec FILE COMMAND...
//     change NAME OLD NEW   records one change of a field
//     records N             records N changes of distinct fields
//     autosave COPY         writes an auto-save copy
//     save                  saves in place (prints the save's CPU time)
//     export                prints every version as JSON
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <string>

#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "vx/vx_memory.h"

namespace {

double CpuSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

vx_wstring W(const char* text) { return vx_wstring::FromUTF8(text); }

int Usage() {
  fprintf(stderr,
          "usage: modrec FILE (change NAME OLD NEW | records N | autosave COPY | save | "
          "export)...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  // Without the engine's context no decoder is there, and any file with
  // compressed cross-reference data reads as not a PDF file.
  vx_context::Create();
  CRF_Document* doc = CRF_Document::ParseFile(nullptr, W(argv[1]).c_str(), RF_OPEN_LOCAL);
  if (!doc) {
    fprintf(stderr, "modrec: %s does not open as a PDF file\n", argv[1]);
    vx_context::Destroy();
    return 1;
  }
  int status = 0;
  pdf_datetime now;
  for (int i = 2; i < argc && status == 0; i++) {
    std::string command = argv[i];
    if (command == "change" && i + 3 < argc) {
      doc->AddDocumentModifyRecord(nullptr, now, 0, 0, W(argv[i + 1]), vx_wstring(), W(argv[i + 2]),
                                   0, 0, 0, W(argv[i + 3]), 0, 0, 0, vx_wstring());
      i += 3;
    } else if (command == "records" && i + 1 < argc) {
      int count = atoi(argv[++i]);
      if (count < 0) {
        status = Usage();
        break;
      }
      for (int n = 0; n < count; n++) {
        vx_wstring name = vx_wstring::FromFormat(L"field_%d", n);
        vx_wstring value = vx_wstring::FromFormat(L"value %d", n);
        doc->AddDocumentModifyRecord(nullptr, now, 0, 0, name, vx_wstring(), vx_wstring(), 0, 0, 0,
                                     value, 0, 0, 0, L"entry");
      }
    } else if (command == "autosave" && i + 1 < argc) {
      if (!doc->SaveAutoSaveCopy(W(argv[++i]).c_str())) {
        fprintf(stderr, "modrec: the auto-save copy could not be written\n");
        status = 1;
      }
    } else if (command == "save") {
      double start = CpuSeconds();
      bool ok = doc->Save(nullptr, 0);
      printf("save_cpu_seconds=%.4f\n", CpuSeconds() - start);
      if (!ok) {
        fprintf(stderr, "modrec: the file could not be saved\n");
        status = 1;
      }
    } else if (command == "export") {
      printf("%s\n", doc->GetModifiedData().c_str());
    } else {
      status = Usage();
    }
  }
  CRF_Document::CloseDocument(nullptr, doc);
  vx_context::Destroy();
  return status;
}

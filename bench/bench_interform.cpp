// Opening a generated 50-page form of 2,000 widgets that carry no /P as a
// reader document and finding the widget object of every control through
// the form layer (each lookup has to find the widget's page through the
// pages' Annots). The command-line counterpart is
// `qpdf --json --json-key=acroform` on the same file, which also maps every
// widget to its page (bench/interform_ratio.py runs both).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_files.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_memory.h"

namespace {

const int kPages = 50;
const int kWidgetsPerPage = 40;

// Per page 40 fields, each its own widget: 30 text fields and 10 check
// boxes, none naming its page.
std::string WriteNoPFormFile() {
  const char* env = getenv("VX_BENCH_FORM_DIR");
  std::string folder = env ? env : "/tmp/vx_bench_form";
  std::string path = folder + "/form-2000-nop.pdf";
  if (access(path.c_str(), R_OK) == 0) return path;
  if (system(("mkdir -p '" + folder + "'").c_str()) != 0) return "";
  std::vector<std::string> bodies = {"", "", "<< /Length 0 >>\nstream\n\nendstream"};
  std::string pageRefs, fields;
  for (int p = 0; p < kPages; p++) {
    int pageNum = (int)bodies.size() + 1;
    bodies.push_back("");
    pageRefs += std::to_string(pageNum) + " 0 R ";
    std::string annots;
    for (int w = 0; w < kWidgetsPerPage; w++) {
      int num = (int)bodies.size() + 1;
      annots += std::to_string(num) + " 0 R ";
      fields += std::to_string(num) + " 0 R ";
      int col = w % 4, row = w / 4;
      std::string rect = "/Rect [" + std::to_string(40 + col * 130) + " " +
                         std::to_string(720 - row * 70) + " " + std::to_string(160 + col * 130) +
                         " " + std::to_string(740 - row * 70) + "]";
      std::string name = "/T (p" + std::to_string(p) + "w" + std::to_string(w) + ") ";
      std::string common = "/Type /Annot /Subtype /Widget " + rect + " " + name;
      if (col == 3)
        bodies.push_back("<< " + common +
                         "/FT /Btn /AS /Off /AP << /N << /Yes 3 0 R /Off 3 0 R >> >> >>");
      else
        bodies.push_back("<< " + common + "/FT /Tx /V (value) /DA (/Helv 10 Tf 0 g) >>");
    }
    bodies[pageNum - 1] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
  }
  bodies[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
              "] /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
              ">> >> >> >>";
  bodies[1] = "<< /Type /Pages /Count " + std::to_string(kPages) + " /Kids [" + pageRefs + "] >>";
  std::string data = BenchPdfFromBodies(bodies);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return "";
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  return path;
}

void BM_InterFormGetWidgets2000NoP(benchmark::State& state) {
  if (!vx_context::Get()) vx_context::Create();
  std::string path = WriteNoPFormFile();
  if (path.empty()) {
    state.SkipWithError("cannot write the form file");
    return;
  }
  vx_wstring wpath = vx_wstring::FromUTF8(path.c_str());
  CRF_Reader reader;
  bench_check check(state);
  for (auto _ : state) {
    CRF_Document* doc = CRF_Document::ParseFile(&reader, wpath.c_str(), RF_OPEN_LOCAL);
    if (!doc) {
      state.SkipWithError("open failed");
      return;
    }
    CRF_InterForm* form = RF_GetInterForm(doc, 1);
    pdf_interactive_form* pdfForm = form->GetPDFInterForm();
    int fields = pdfForm->CountFields();
    int found = 0;
    for (int i = 0; i < fields; i++) {
      pdf_form_field* field = pdfForm->GetField((unsigned)i);
      for (int j = 0; field && j < field->CountControls(); j++) {
        pdf_form_control* control = field->GetControl(j);
        if (control && form->GetWidget(control)) found++;
      }
    }
    check.Add(found);
    CRF_Document::CloseDocument(&reader, doc);
  }
  check.Expect(kPages * kWidgetsPerPage, "widgets found");
  state.counters["widgets"] = kPages * kWidgetsPerPage;
}

}  // namespace

BENCHMARK(BM_InterFormGetWidgets2000NoP)->Unit(benchmark::kMillisecond);

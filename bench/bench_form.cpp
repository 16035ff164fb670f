// Loading the interactive form of a generated 2,000-field, 50-page file and
// setting every field's value. The command-line counterpart for loading is
// `qpdf --json --json-key=acroform` on the same file.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_files.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_memory.h"

namespace {

const int kPages = 50;
// Has to be a multiple of 4, because each group holds four fields: 40 / 4 = 10 groups a page, and
// 50 * 40 = 2,000 fields in all.
const int kFieldsPerPage = 40;

// Per page: 10 groups "pN.gK", each with two text fields, one check box and
// one list box; every field one widget merged into its dictionary. The form
// has a default appearance naming a font of its resources.
std::string WriteFormFile() {
  const char* env = getenv("VX_BENCH_FORM_DIR");
  std::string folder = env ? env : "/tmp/vx_bench_form";
  std::string path = folder + "/form-2000-da.pdf";
  // An existing file is used without looking inside it. After a change to the layout or the
  // counts, delete the old file or change its name, or the benchmark goes on reading the old form.
  if (access(path.c_str(), R_OK) == 0) return path;
  if (system(("mkdir -p '" + folder + "'").c_str()) != 0) return "";
  std::vector<std::string> bodies;
  // 1 catalog, 2 pages, 3 appearance stream, then per page: page, groups, fields.
  bodies.push_back("");
  bodies.push_back("");
  bodies.push_back("<< /Length 0 >>\nstream\n\nendstream");
  std::string page_refs, top_fields;
  for (int p = 0; p < kPages; p++) {
    // An object's number is its index in bodies plus one. Pushing an empty body reserves the
    // number, so children can name their parent before its own body, which lists them, can be
    // written. The first page is object 4, its first group 5 and that group's fields 6 to 9; the
    // next group is 10.
    int page_num = (int)bodies.size() + 1;
    bodies.push_back("");
    page_refs += std::to_string(page_num) + " 0 R ";
    std::string annots;
    for (int g = 0; g < kFieldsPerPage / 4; g++) {
      int group = (int)bodies.size() + 1;
      top_fields += std::to_string(group) + " 0 R ";
      bodies.push_back("");
      std::string kids;
      for (int k = 0; k < 4; k++) {
        int num = (int)bodies.size() + 1;
        kids += std::to_string(num) + " 0 R ";
        annots += std::to_string(num) + " 0 R ";
        // Four columns 120 points apart and ten rows 60 points apart, each box 110 by 20, so none
        // overlap. For k = 1 and g = 2 the rectangle is [170 580 280 600].
        std::string rect = "/Rect [" + std::to_string(50 + k * 120) + " " +
                           std::to_string(700 - g * 60) + " " + std::to_string(160 + k * 120) +
                           " " + std::to_string(720 - g * 60) + "]";
        std::string common = "/Type /Annot /Subtype /Widget /Parent " + std::to_string(group) +
                             " 0 R /P " + std::to_string(page_num) + " 0 R " + rect;
        std::string t = "/T (f" + std::to_string(k) + ") ";
        if (k < 2)
          bodies.push_back("<< " + common + t + "/FT /Tx /V (value) >>");
        else if (k == 2)
          bodies.push_back("<< " + common + t +
                           "/FT /Btn /AS /Off /AP << /N << /Yes 3 0 R /Off 3 0 R >> >> >>");
        else
          bodies.push_back("<< " + common + t + "/FT /Ch /Opt [(a) (b) (c)] /V (a) /I [0] >>");
      }
      // The group's field list is complete now, so its reserved body can be filled in.
      bodies[group - 1] =
          "<< /T (p" + std::to_string(p) + "g" + std::to_string(g) + ") /Kids [" + kids + "] >>";
    }
    bodies[page_num - 1] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
  }
  // Text and list fields take the form's default appearance, as real forms do.
  bodies[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + top_fields +
              "] /DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv << /Type /Font /Subtype /Type1 "
              "/BaseFont /Helvetica >> >> >> >> >>";
  bodies[1] = "<< /Type /Pages /Count " + std::to_string(kPages) + " /Kids [" + page_refs + "] >>";
  // Every reserved body must be filled by this point, since the cross-reference offsets are
  // computed from the lengths of the bodies.
  std::string data = BenchPdfFromBodies(bodies);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return "";
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  return path;
}

void FormRun(benchmark::State& state, bool set_values) {
  // A context that already exists is kept, and one made here is left in place for later
  // benchmarks.
  if (!vx_context::Get()) vx_context::Create();
  std::string path = WriteFormFile();
  if (path.empty()) {
    state.SkipWithError("cannot write the form file");
    return;
  }
  bench_check check(state);
  for (auto _ : state) {
    // Parsing anew in each iteration means values set in one do not reach the next; nothing is
    // saved to the file. The form is declared after the parser and so is destroyed before it.
    pdf_parser parser;
    if (parser.StartParse(path.c_str()) != PDFPARSE_ERROR_SUCCESS) {
      state.SkipWithError("open failed");
      return;
    }
    pdf_interactive_form form(parser.GetDocument());
    int count = form.CountFields();
    if (count != kPages * kFieldsPerPage) {
      state.SkipWithError("wrong field count");
      return;
    }
    int visited = 0;
    for (int i = 0; i < count; i++) {
      pdf_form_field* field = form.GetField((unsigned)i);
      // A missing field is not counted, so visited falls short of the 2,000 expected after the
      // loop.
      if (!field) continue;
      if (set_values) {
        // "Yes" is the name of the on state in the check box's /AP dictionary. "b" is one of the
        // list box's options and differs from its stored value "a"; text fields take it as plain
        // text.
        field->SetFieldValue(field->GetType() == pdf_form_field::CheckBox ? vx_wstring(L"Yes")
                                                                          : vx_wstring(L"b"));
      } else {
        // Keeps the compiler from dropping a read whose result is otherwise unused.
        benchmark::DoNotOptimize(field->GetFieldValue().GetLength());
      }
      visited++;
    }
    check.Add(visited);
  }
  check.Expect(kPages * kFieldsPerPage, "fields visited");
  state.counters["fields"] = kPages * kFieldsPerPage;
}

void BM_FormLoad2000(benchmark::State& state) { FormRun(state, false); }
void BM_FormSetValues2000(benchmark::State& state) { FormRun(state, true); }

}  // namespace

BENCHMARK(BM_FormLoad2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormSetValues2000)->Unit(benchmark::kMillisecond);

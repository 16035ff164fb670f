// jsbench: form script jobs as the reader runs them, for timing beside
// node and for the memory of many documents' runtimes.
//
//   jsbench jobs N SCRIPT   runs SCRIPT N times in one document, each a job
//                           (context taken, run, released); prints the CPU
//                           seconds of the loop and the variable `result`
//   jsbench runtimes N      opens N documents, each with its runtime;
//                           prints the resident KiB before and after
//   jsbench chain N K       a form of one input and N calculated fields;
//                           K changes of the input, each running the form
//                           layer's change chain and N calculate scripts
//                           (every one writes and records a new value);
//                           prints the CPU seconds per change and, beside
//                           them, those of N bare jobs of the same script
//   jsbench calc N K        a form of N/2 inputs and N/2 calculated fields
//                           (each reads two inputs with getField); K jobs
//                           of `round++; calculateNow()`; prints the CPU
//                           seconds of the K jobs and the sum of the
//                           calculated values (bench/js_calc_ratio.py runs
//                           the same scripts in node)
//
// With -u first, the documents' contexts keep the engine's own builtins,
// unguarded and unbounded: the guard's cost is measured against that.
//
// Exit status 0 when every job ran.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "Javascript_v8_3_27/src/JS_CallGuard.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Module.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"

namespace {

double CpuSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

long ResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

int Jobs(CRF_Reader* reader, int count, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "jsbench: cannot read %s\n", path.toLocal8Bit().constData());
    return 1;
  }
  // Every byte: a NUL inside a string literal is part of the script (the
  // QByteArray overload of fromUtf8 would stop there).
  const QByteArray bytes = file.readAll();
  vx_wstring script = RF_QString2VXWS(QString::fromUtf8(bytes.constData(), bytes.size()));
  CRF_Document document(reader);
  IRF_JSRuntime* runtime = document.GetJSRuntime();
  double start = CpuSeconds();
  for (int i = 0; i < count; i++) {
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info;
    bool ok = context->RunScript(script, info);
    runtime->ReleaseContext(context);
    if (!ok) {
      fprintf(stderr, "jsbench: job %d failed: %s\n", i, info.UTF8Encode().c_str());
      return 1;
    }
  }
  double seconds = CpuSeconds() - start;
  IRF_JSContext* context = runtime->NewContext();
  vx_wstring info;
  context->RunScript(L"RIZIVA = {__reset: function () {}, result: {ret_val: result}};", info);
  vx_wstring result;
  context->EvalScriptString(L"", info, result);
  runtime->ReleaseContext(context);
  printf("cpu %.6f\nresult %s\n", seconds, result.UTF8Encode().c_str());
  return 0;
}

int Runtimes(CRF_Reader* reader, int count) {
  long before = ResidentKiB();
  std::vector<std::unique_ptr<CRF_Document>> documents;
  for (int i = 0; i < count; i++) {
    documents.emplace_back(new CRF_Document(reader));
    IRF_JSRuntime* runtime = documents.back()->GetJSRuntime();
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info;
    context->RunScript(L"var ready = 1;", info);
    runtime->ReleaseContext(context);
  }
  long after = ResidentKiB();
  printf("runtimes %d\nrss_before_kib %ld\nrss_after_kib %ld\n", count, before, after);
  return 0;
}

// Every calculation answers a new number, so each one writes and records.
const char kCalcScript[] =
    "globalThis.__n = (globalThis.__n || 0) + 1; RIZIVA.result.ret_val = String(globalThis.__n);";

std::string PdfFile(const std::vector<std::string>& objects);

// A one-page form: "in", then `count` calculated fields in rows.
std::string ChainPdf(int count) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
                                      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>", "", ""};
  std::string annots = "5 0 R", fields = "5 0 R";
  objects.push_back(
      "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /T (in) /Rect [10 1380 60 1392] >>");
  for (int i = 0; i < count; i++) {
    int num = 6 + i;
    int x = 10 + (i % 8) * 70, y = 1360 - (i / 8) * 25;
    objects.push_back("<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /T (c" +
                      std::to_string(i) + ") /Rect [" + std::to_string(x) + " " +
                      std::to_string(y) + " " + std::to_string(x + 60) + " " +
                      std::to_string(y + 12) + "] /AA << /C << /S /JavaScript /JS (" + kCalcScript +
                      ") >> >> >>");
    annots += " " + std::to_string(num) + " 0 R";
    fields += " " + std::to_string(num) + " 0 R";
  }
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 1400] /Annots [" + annots + "] >>";
  objects[3] = "<< /Fields [" + fields + "] /DA (/Helv 0 Tf 0 g) >>";
  return PdfFile(objects);
}

// The objects, numbered from 1, as a file with a cross-reference table.
std::string PdfFile(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); i++) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Writes `pdf` to `path` and opens it; null (and a line on stderr) when
// either fails.
CRF_Document* OpenGenerated(CRF_Reader* reader, const QString& path, const std::string& pdf) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(pdf.data(), pdf.size()) != (qint64)pdf.size()) {
    fprintf(stderr, "jsbench: %s cannot be written\n", path.toLocal8Bit().constData());
    return nullptr;
  }
  file.close();
  CRF_Document* document =
      CRF_Document::ParseFile(reader, RF_QString2VXWS(path).c_str(), RF_OPEN_LOCAL);
  if (!document) fprintf(stderr, "jsbench: the form does not open\n");
  return document;
}

int Chain(CRF_Reader* reader, int count, int changes, const QString& folder) {
  if (count < 1 || changes < 1) return 2;
  CRF_Document* document =
      OpenGenerated(reader, folder + QStringLiteral("/chain.pdf"), ChainPdf(count));
  if (!document) return 1;
  document->SetInitialized(1);
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  IRF_JSRuntime* runtime = document->GetJSRuntime();
  IRF_JSContext* context = runtime->NewContext();
  vx_wstring info;
  context->RunScript(
      L"var RIZIVA = { result: undefined, __reset: function() { this.result = { ret_val: null }; "
      L"} };",
      info);
  runtime->ReleaseContext(context);
  // The tab order and the first values come with the form's own start.
  form->OnCalculate(nullptr);
  int records = document->GetModifyRecords().GetCount();
  double start = CpuSeconds();
  for (int i = 0; i < changes; i++)
    form->SetFieldValue(vx_wstring(L"in"), vx_wstring::FromUTF8(std::to_string(i + 1).c_str()),
                        nullptr);
  double chain = (CpuSeconds() - start) / changes;
  int recorded = document->GetModifyRecords().GetCount() - records;
  // The same scripts as bare jobs: what the chain adds is its own cost.
  start = CpuSeconds();
  for (int i = 0; i < changes * count; i++) {
    IRF_JSContext* job = runtime->NewContext();
    vx_wstring answer;
    job->EvalScriptString(vx_wstring::FromUTF8(kCalcScript), info, answer);
    runtime->ReleaseContext(job);
  }
  double bare = (CpuSeconds() - start) / changes;
  vx_wstring last = form->GetField(vx_wstring(L"c0"))->GetFieldValue();
  printf(
      "fields %d\nchanges %d\nchange_cpu %.6f\nbare_jobs_cpu %.6f\nratio %.2f\n"
      "records %d\nc0 %s\n",
      count, changes, chain, bare, bare > 0 ? chain / bare : 0.0, recorded,
      last.UTF8Encode().c_str());
  CRF_Document::CloseDocument(reader, document);
  return 0;
}

// The calculate script of output k of `inputs`: every round gives each
// output a new value, so each calculation writes and records.
std::string CalcScript(int k, int inputs) {
  return "var a = Number(getField(\"in." + std::to_string(k) +
         "\").value), b = Number(getField(\"in." + std::to_string((k + 1) % inputs) +
         "\").value); event.value = (a * 1.5 + b + round).toFixed(2);";
}

// A one-page form: inputs "in.0".. holding 1, 2, ..., then as many
// calculated fields "out.0".. in rows.
std::string CalcPdf(int inputs) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
                                      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                      "",
                                      "",
                                      "<< /T (in) /Kids [] >>",
                                      "<< /T (out) /Kids [] >>"};
  std::string annots, inKids, outKids;
  for (int i = 0; i < 2 * inputs; i++) {
    bool input = i < inputs;
    int k = input ? i : i - inputs;
    int num = static_cast<int>(objects.size()) + 1;
    int x = 10 + (i % 8) * 70, y = 1360 - (i / 8) * 25;
    std::string widget = "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /Parent " +
                         std::string(input ? "5" : "6") + " 0 R /T (" + std::to_string(k) +
                         ") /Rect [" + std::to_string(x) + " " + std::to_string(y) + " " +
                         std::to_string(x + 60) + " " + std::to_string(y + 12) + "]";
    if (input)
      widget += " /V (" + std::to_string(k + 1) + ")";
    else
      widget += " /AA << /C << /S /JavaScript /JS (" + CalcScript(k, inputs) + ") >> >>";
    objects.push_back(widget + " >>");
    annots += " " + std::to_string(num) + " 0 R";
    (input ? inKids : outKids) += " " + std::to_string(num) + " 0 R";
  }
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 1400] /Annots [" + annots + "] >>";
  objects[3] = "<< /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >>";
  objects[4] = "<< /T (in) /Kids [" + inKids + "] >>";
  objects[5] = "<< /T (out) /Kids [" + outKids + "] >>";
  return PdfFile(objects);
}

int Calc(CRF_Reader* reader, int count, int rounds, const QString& folder) {
  int inputs = count / 2;
  if (inputs < 1 || rounds < 1) return 2;
  CRF_Document* document =
      OpenGenerated(reader, folder + QStringLiteral("/calc.pdf"), CalcPdf(inputs));
  if (!document) return 1;
  document->SetInitialized(1);
  IRF_JSRuntime* runtime = document->GetJSRuntime();
  auto run = [&](const wchar_t* script) {
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info;
    bool ok = context->RunScript(vx_wstring(script), info);
    runtime->ReleaseContext(context);
    if (!ok) fprintf(stderr, "jsbench: %s\n", info.UTF8Encode().c_str());
    return ok;
  };
  if (!run(L"var RIZIVA = { result: undefined, __reset: function() { this.result = { ret_val: "
           L"null }; } }; var round = 0;"))
    return 1;
  double start = CpuSeconds();
  for (int i = 0; i < rounds; i++)
    if (!run(L"round++; calculateNow();")) return 1;
  double seconds = CpuSeconds() - start;
  // The sum as node prints it.
  std::string sum = "var s = 0; for (var k = 0; k < " + std::to_string(inputs) +
                    "; k++) s += Number(getField('out.' + k).value); result = s.toFixed(2);";
  IRF_JSContext* context = runtime->NewContext();
  vx_wstring info, result;
  context->RunScript(vx_wstring::FromUTF8(sum.c_str()), info);
  context->RunScript(L"RIZIVA = {__reset: function () {}, result: {ret_val: result}};", info);
  context->EvalScriptString(L"", info, result);
  runtime->ReleaseContext(context);
  printf("cpu %.6f\nresult %s\n", seconds, result.UTF8Encode().c_str());
  CRF_Document::CloseDocument(reader, document);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !strcmp(argv[1], "-u")) {
    JS_GuardCallsOfNewContexts(false);
    argv[1] = argv[0];
    argv++;
    argc--;
  }
  bool jobs = argc == 4 && !strcmp(argv[1], "jobs");
  bool runtimes = argc == 3 && !strcmp(argv[1], "runtimes");
  bool chain = argc == 4 && !strcmp(argv[1], "chain");
  bool calc = argc == 4 && !strcmp(argv[1], "calc");
  if (!jobs && !runtimes && !chain && !calc) {
    fprintf(stderr,
            "usage: jsbench [-u] jobs N SCRIPT | jsbench [-u] runtimes N | "
            "jsbench [-u] chain N K | jsbench [-u] calc N K\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  QTemporaryDir folder;
  QString path = folder.path();
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), path);
  JS_InstallModule();
  int status;
  {
    CRF_Reader reader;
    int count = atoi(argv[2]);
    if (chain)
      status = Chain(&reader, count, atoi(argv[3]), path);
    else if (calc)
      status = Calc(&reader, count, atoi(argv[3]), path);
    else
      status =
          jobs ? Jobs(&reader, count, QString::fromLocal8Bit(argv[3])) : Runtimes(&reader, count);
  }
  CRF_App::Destroy();
  return status;
}

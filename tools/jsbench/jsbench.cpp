// jsbench: form script jobs as the reader runs them, for timing beside
// node and for the memory of many documents' runtimes.
//
//   jsbench jobs N SCRIPT   runs SCRIPT N times in one document, each a job
//                           (context taken, run, released); prints the CPU
//                           seconds of the loop and the variable `result`
//   jsbench runtimes N      opens N documents, each with its runtime;
//                           prints the resident KiB before and after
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
#include <vector>

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Module.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"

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
  vx_wstring script = RF_QString2VXWS(QString::fromUtf8(file.readAll()));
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

}  // namespace

int main(int argc, char** argv) {
  bool jobs = argc == 4 && !strcmp(argv[1], "jobs");
  bool runtimes = argc == 3 && !strcmp(argv[1], "runtimes");
  if (!jobs && !runtimes) {
    fprintf(stderr, "usage: jsbench jobs N SCRIPT | jsbench runtimes N\n");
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
    status =
        jobs ? Jobs(&reader, count, QString::fromLocal8Bit(argv[3])) : Runtimes(&reader, count);
  }
  CRF_App::Destroy();
  return status;
}

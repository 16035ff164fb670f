// previewbench FILE: opens the template in the designer window and enters
// preview mode once, as the page's previewMode does. Prints one JSON line:
// the fields of the copy, how many got a sample, the CPU and wall
// milliseconds of entering preview alone (opening not counted) and the
// process's peak resident size in KiB.
#include <stdio.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "../../TemplateConfig/TemplateConfig.h"
#include "../../TemplateConfig/TemplateConfigPreview.h"
#include "../../TemplateConfig/VexoPdfDesigner.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_memory.h"

namespace {

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: previewbench FILE\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  vx_context::Create();
  QString folder = home.path();
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  int status = 0;
  {
    TemplateConfig window(nullptr, 1);
    window.resize(1200, 900);
    TC_SeedPreviewSamples(1);
    if (!window.OpenFile(vx_wstring::FromUTF8(argv[1]).c_str(), 0) || !window.GetActivePDFFrame()) {
      fprintf(stderr, "previewbench: %s: not opened\n", argv[1]);
      status = 1;
    } else {
      QElapsedTimer wall;
      double cpu = CpuMs();
      wall.start();
      window.EnablePreviewMode(1);
      double cpuMs = CpuMs() - cpu;
      qint64 wallMs = wall.elapsed();
      CRF_Document* copy = window.GetActivePDFFrame()->GetPreviewDocument();
      CRF_InterForm* form = copy ? RF_GetInterForm(copy, 1) : nullptr;
      pdf_interactive_form* engine = form ? form->GetPDFInterForm() : nullptr;
      int fields = engine ? engine->CountFields() : 0, filled = 0;
      for (int i = 0; i < fields; i++) {
        pdf_form_field* field = engine->GetField(static_cast<unsigned int>(i));
        if (field && !field->GetFieldValue().IsEmpty()) filled++;
      }
      rusage usage;
      getrusage(RUSAGE_SELF, &usage);
      printf(
          "{\"preview\": %d, \"fields\": %d, \"filled\": %d, \"cpu_ms\": %.1f, "
          "\"wall_ms\": %lld, \"peak_rss_kb\": %ld}\n",
          window.IsPreviewMode(), fields, filled, cpuMs, static_cast<long long>(wallMs),
          usage.ru_maxrss);
      if (!window.IsPreviewMode()) status = 1;
    }
    window.close();
  }
  CRF_App::Destroy();
  vx_context::Destroy();
  return status;
}

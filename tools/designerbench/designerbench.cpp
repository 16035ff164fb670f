// designerbench FILE: opens the form in a template designer's reader,
// loads the field property panel and selects every widget in turn, as a
// designer clicking through the form. Prints one JSON line: the widgets
// selected, how many the panel took as current, and the CPU and wall
// milliseconds of the selections alone (opening not counted).
#include <stdio.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <vector>

#include "../../TemplateConfig/field_property_widget.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_memory.h"

namespace {

struct context_scope {
  context_scope() { vx_context::Create(); }
  ~context_scope() { vx_context::Destroy(); }
};

class designer_reader : public CRF_Reader {
 public:
  int IsTemplateDesigner() const override { return 1; }
};

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: designerbench FILE\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int status = 0;
  {
    context_scope context;
    designer_reader reader;
    reader.SetDesignMode(1);
    reader.SetReadOnlyMode(0);
    CRF_Document* doc =
        CRF_Document::ParseFile(&reader, vx_wstring::FromUTF8(argv[1]).c_str(), RF_OPEN_LOCAL);
    CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
    if (!form) {
      fprintf(stderr, "designerbench: %s: no form\n", argv[1]);
      if (doc) CRF_Document::CloseDocument(&reader, doc);
      return 1;
    }
    {
      VexoFieldPropertyWidget panel;
      panel.LoadDictsFromDocument(doc);
      pdf_interactive_form* engine = form->GetPDFInterForm();
      std::vector<pdf_form_control*> controls;
      for (int i = 0, n = engine->CountFields(); i < n; ++i) {
        pdf_form_field* field = engine->GetField((unsigned)i);
        for (int j = 0; field && j < field->CountControls(); ++j)
          controls.push_back(field->GetControl(j));
      }
      int count = (int)controls.size();
      int current = 0;
      QElapsedTimer wall;
      double cpu = CpuMs();
      wall.start();
      for (pdf_form_control* control : controls) {
        panel.SetSelectedControl(control);
        CRF_Widget* widget = panel.GetCurrentWidget();
        if (widget && widget == form->GetWidget(control)) ++current;
      }
      double cpuMs = CpuMs() - cpu;
      double wallMs = wall.nsecsElapsed() / 1e6;
      printf(
          "{\"widgets\": %d, \"selected\": %d, \"cpu_ms\": %.3f, \"wall_ms\": %.3f, "
          "\"modified\": %d}\n",
          count, current, cpuMs, wallMs, doc->IsModified());
      if (current != count || doc->IsModified()) status = 1;
    }
    CRF_Document::CloseDocument(&reader, doc);
  }
  return status;
}

// vxform: drives a file's form through the reader's form layer, so that
// generated appearances, the change chain, clearing and the tab order can
// be checked with outside tools and timed beside them.
//
//   vxform FILE (regen | set NAME VALUE | clear | tab | save OUT |
//                 export (fdf|xfdf|xml|formdata) PATH |
//                 import (fdf|xfdf|xml|history) PATH | submit KIND URL)...
//     regen           every widget's appearance generated again
//     set NAME VALUE  a value change through the change chain
//     clear           the form cleared to its start values
//     tab             prints the tab order, one "page name" line a widget
//     save OUT        writes the document with an incremental update
//     export F PATH   the form's data in that format (formdata: the
//                     form-data report); prints "export_cpu_seconds="
//     import F PATH   values from the file (history: the server's earlier
//                     data, filling only empty fields)
//     submit K URL    the form's data (K 0 FDF, 1 XML, 3 XFDF, 6 the PDF;
//                     "u" after the kind: URL-encoded) to the URL; the
//                     URL's origin is made the document's source
//
// Prints "regen_widgets= regen_cpu_seconds=" after each regen; regen clears
// NeedAppearances when every widget then has an appearance. Exit status 1 when the
// file has no form or a step fails, 2 for bad arguments.
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "Javascript_v8_3_27/src/JS_Module.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_export.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"

namespace {

double CpuSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int Usage() {
  fprintf(stderr,
          "usage: vxform FILE (regen | set NAME VALUE | clear | tab | save OUT |\n"
          "       export (fdf|xfdf|xml|formdata) PATH | import (fdf|xfdf|xml|history) PATH |\n"
          "       submit KIND[u] URL)...\n");
  return 2;
}

// Every widget of every field, through the form layer's widgets; the count
// of widgets that got an appearance. NeedAppearances is cleared (as qpdf
// --generate-appearances does) only when every widget then has one, so
// that viewers still draw the fields that have none.
int Regenerate(CRF_InterForm* form) {
  pdf_interactive_form* engine = form->GetPDFInterForm();
  int made = 0, missing = 0;
  int count = engine->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = engine->GetField(i);
    if (!field) continue;
    for (int c = 0; c < field->CountControls(); c++) {
      CRF_Widget* widget = form->GetWidget(field->GetControl(c));
      if (widget && widget->ResetAppearance()) made++;
      if (!widget || !widget->IsAppearanceValid(0)) missing++;
    }
  }
  if (!missing && engine->NeedConstructAP()) engine->NeedConstructAP(0);
  return made;
}

int Exchange(CRF_Document* doc, CRF_InterForm* form, const std::string& command,
             const std::string& format, const char* target) {
  vx_wstring path = vx_wstring::FromUTF8(target);
  int ok = 0;
  double start = CpuSeconds();
  if (command == "export") {
    if (format == "fdf") {
      ok = form->ExportToFDF(path, 0);
    } else if (format == "xfdf") {
      ok = form->ExportToXFDF(path);
    } else if (format == "xml") {
      ok = form->ExportToXML(path);
    } else if (format == "formdata") {
      vx_string xml = RF_GetFormData(doc->GetPDFDocument(), doc->GetFilePath().c_str());
      QFile out(QString::fromUtf8(target));
      ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(xml.c_str(), xml.GetLength()) == xml.GetLength();
    } else {
      return Usage();
    }
    printf("export_cpu_seconds=%.4f\n", CpuSeconds() - start);
  } else {
    if (format == "fdf") {
      ok = form->ImportFromFDF(path, 1);
    } else if (format == "xfdf") {
      ok = form->ImportFromXFDF(path);
    } else if (format == "xml") {
      ok = form->ImportFromXML(path);
    } else if (format == "history") {
      QFile in(QString::fromUtf8(target));
      QByteArray data = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
      ok = form->ImportHistoryFormData(data.constData(), data.size());
    } else {
      return Usage();
    }
  }
  if (!ok) fprintf(stderr, "vxform: %s %s %s failed\n", command.c_str(), format.c_str(), target);
  return ok ? 0 : 1;
}

int Run(CRF_Reader& reader, int argc, char** argv) {
  for (int i = 2; i < argc; i++) {
    std::string command = argv[i];
    bool known =
        command == "regen" || command == "clear" || command == "tab" ||
        (command == "set" && i + 2 < argc) || (command == "save" && i + 1 < argc) ||
        ((command == "export" || command == "import" || command == "submit") && i + 2 < argc);
    if (!known) return Usage();
    if (command == "set" || command == "export" || command == "import" || command == "submit")
      i += 2;
    if (command == "save") i += 1;
  }
  CRF_Document* doc =
      CRF_Document::ParseFile(&reader, vx_wstring::FromUTF8(argv[1]).c_str(), RF_OPEN_LOCAL);
  if (!doc) {
    fprintf(stderr, "vxform: %s does not open as a PDF file\n", argv[1]);
    return 1;
  }
  reader.InstallMessageHandlers(doc);
  doc->SetInitialized(1);
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  if (!form || !form->GetPDFInterForm()) {
    fprintf(stderr, "vxform: %s: no form\n", argv[1]);
    CRF_Document::CloseDocument(&reader, doc);
    return 1;
  }
  int status = 0;
  for (int i = 2; i < argc && status == 0; i++) {
    std::string command = argv[i];
    if (command == "regen") {
      double start = CpuSeconds();
      int made = Regenerate(form);
      printf("regen_widgets=%d regen_cpu_seconds=%.4f\n", made, CpuSeconds() - start);
    } else if (command == "set") {
      vx_wstring name = vx_wstring::FromUTF8(argv[i + 1]);
      if (!form->GetField(name)) {
        fprintf(stderr, "vxform: no field named %s\n", argv[i + 1]);
        status = 1;
      } else if (!form->SetFieldValue(name, vx_wstring::FromUTF8(argv[i + 2]), nullptr)) {
        fprintf(stderr, "vxform: %s refused the value\n", argv[i + 1]);
        status = 1;
      }
      i += 2;
    } else if (command == "clear") {
      form->ClearForm();
    } else if (command == "tab") {
      for (CRF_Widget* widget : form->GetVisualOrderWidgetArray()) {
        int page = widget->GetPage() ? widget->GetPage()->GetPageIndex() + 1 : 0;
        printf("%d %s\n", page, widget->GetName().UTF8Encode().c_str());
      }
    } else if (command == "export" || command == "import") {
      status = Exchange(doc, form, command, argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (command == "submit") {
      std::string kind = argv[i + 1];
      int encoded = !kind.empty() && kind.back() == 'u';
      if (encoded) kind.pop_back();
      vx_wstring url = vx_wstring::FromUTF8(argv[i + 2]);
      doc->m_wsSourceURL = url;
      int result = form->SubmitForm(atoi(kind.c_str()), url, encoded);
      printf("submit_result=%d\n", result);
      if (!result) status = 1;
      i += 2;
    } else if (command == "save") {
      if (!doc->SaveAs(vx_wstring::FromUTF8(argv[++i]).c_str(), 0)) {
        fprintf(stderr, "vxform: %s could not be written\n", argv[i]);
        status = 1;
      }
    }
  }
  CRF_Document::CloseDocument(&reader, doc);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  QCoreApplication app(argc, argv);
  // The application makes the engine's context (without it no decoder is
  // there) and keeps its settings in a folder of its own.
  QTemporaryDir folder;
  QString path = folder.path();
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), path);
  JS_InstallModule();
  int status;
  {
    CRF_Reader reader;
    status = Run(reader, argc, argv);
  }
  CRF_App::Destroy();
  return status;
}

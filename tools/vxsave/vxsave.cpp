// vxsave: opens a PDF file and saves it again, for tests, benchmarks and
// people checking what the writer makes of a file.
//
//   vxsave [-i] [-s] [-c] [-a] [-t title] [-p password] in.pdf out.pdf
//
//   -i  an incremental update: the file's bytes, then what changed
//   -c  every page's content parsed and written again by the generator
//   -a  every form widget's appearance written again from its field, and
//       NeedAppearances cleared (as qpdf --generate-appearances does) when
//       every widget then has one; otherwise the flag stays as it was, so
//       that viewers still draw the fields that have none
//   -s  object streams and a cross-reference stream
//   -t  sets the document's title first (a change to save)
//
// Exit codes: 0 saved, 1 bad arguments or an unreadable input, 2 the save
// failed (the output is then not written).
#include <stdio.h>
#include <string.h>

#include <string>

#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_metadata.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_vt_apgenerator.h"
#include "vx/vx_memory.h"

namespace {

void Usage() {
  fprintf(stderr, "usage: vxsave [-i] [-s] [-c] [-a] [-t title] [-p password] in.pdf out.pdf\n");
}

void RegeneratePages(pdf_document* doc) {
  for (int i = 0; i < doc->GetPageCount(); i++) {
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    pdf_page page;
    page.Load(doc, dict, FALSE);
    page.ParseContent(nullptr);
    pdf_content_generator generator(&page);
    generator.GenerateContent();
  }
}

// True when the widget has a normal appearance a viewer can draw.
bool HasNormalAppearance(pdf_dictionary* widget) {
  pdf_dictionary* ap = widget->GetDict("AP");
  pdf_object* normal = ap ? ap->GetElementValue("N") : nullptr;
  return normal && (normal->GetType() == PDFOBJ_STREAM || normal->GetType() == PDFOBJ_DICTIONARY);
}

// Walks the pages' Annots rather than the fields by index, which keeps a
// large form linear. The widgets left without an appearance: text and
// choice fields whose appearance could not be written (an old one would
// show a stale value), other widgets without one of their own.
int RegenerateAppearances(pdf_document* doc) {
  pdf_interactive_form form(doc);
  if (!form.HasForm()) return 0;
  int missing = 0;
  for (int i = 0; i < doc->GetPageCount(); i++) {
    pdf_dictionary* page = doc->GetPage(i);
    pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
    for (int a = 0; annots && a < annots->GetCount(); a++) {
      pdf_dictionary* widget = annots->GetDict(a);
      if (!widget || widget->GetString("Subtype") != "Widget") continue;
      const bool written = PDF_GenerateAP(doc, &form, widget) != 0;
      pdf_object* ft = PDF_GetFieldAttr(widget, "FT");
      const vx_string type = ft ? ft->GetString() : vx_string();
      const bool variable_text = type == "Tx" || type == "Ch";
      if (variable_text ? !written : !HasNormalAppearance(widget)) missing++;
    }
  }
  // Cleared while widgets lack appearances, the flag would leave those
  // fields blank in every viewer that honours it.
  if (!missing) form.NeedConstructAP(0);
  return missing;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t flags = 0;
  bool retitle = false;
  bool regenerate = false;
  bool appearances = false;
  std::string title, password, input, output;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (!strcmp(arg, "-i")) {
      flags |= PDFCREATE_INCREMENTAL;
    } else if (!strcmp(arg, "-c")) {
      regenerate = true;
    } else if (!strcmp(arg, "-a")) {
      appearances = true;
    } else if (!strcmp(arg, "-s")) {
      flags |= PDFCREATE_OBJECTSTREAM;
    } else if (!strcmp(arg, "-t") && has_value) {
      retitle = true;
      title = argv[++i];
    } else if (!strcmp(arg, "-p") && has_value) {
      password = argv[++i];
    } else if (arg[0] == '-' && arg[1]) {
      Usage();
      return 1;
    } else if (input.empty()) {
      input = arg;
    } else if (output.empty()) {
      output = arg;
    } else {
      Usage();
      return 1;
    }
  }
  if (input.empty() || output.empty()) {
    Usage();
    return 1;
  }
  vx_context::Create();
  int result = 0;
  {
    pdf_parser parser;
    if (!password.empty()) parser.SetPassword(password.c_str());
    const int error = parser.StartParse(input.c_str());
    if (error != PDFPARSE_ERROR_SUCCESS) {
      fprintf(stderr, "vxsave: cannot open %s: %s\n", input.c_str(),
              error == PDFPARSE_ERROR_PASSWORD ? "wrong password" : "not a usable PDF file");
      result = 1;
    } else {
      pdf_document* doc = parser.GetDocument();
      if (retitle) {
        pdf_metadata meta;
        meta.LoadDoc(doc);
        meta.SetString("Title", vx_wstring::FromUTF8(title.c_str()));
      }
      if (regenerate) RegeneratePages(doc);
      if (appearances) {
        if (int missing = RegenerateAppearances(doc))
          fprintf(stderr,
                  "vxsave: %d form widget(s) without an appearance; NeedAppearances left as it "
                  "was\n",
                  missing);
      }
      pdf_creator creator(doc);
      if (!creator.Create(output.c_str(), flags)) {
        fprintf(stderr, "vxsave: cannot save %s\n", output.c_str());
        result = 2;
      }
    }
  }
  vx_context::Destroy();
  return result;
}

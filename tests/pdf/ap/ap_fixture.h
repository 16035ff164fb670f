// Form documents with one or more widgets for the appearance tests, and
// helpers that read a widget's normal appearance back as text.
#ifndef TESTS_PDF_AP_AP_FIXTURE_H
#define TESTS_PDF_AP_AP_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_vt_apgenerator.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace apfix {

// Helvetica under /Helv in the form's DR.
inline std::string HelvDR() { return "/DR << /Font << /Helv 5 0 R >> >>"; }

// Objects: 1 catalog, 2 pages, 3 page, 4 the widget (field and widget in
// one), 5 Helvetica, then `more` from 6. The page lists the widget and
// `annots_extra`.
inline std::string WidgetDoc(const std::string& widget, const std::vector<std::string>& more = {},
                             const std::string& acroform = "/DA (/Helv 12 Tf 0 g) " + HelvDR(),
                             const std::string& annots_extra = "",
                             const std::string& fields_extra = "") {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R " + fields_extra + "] " +
          acroform + " >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R " + annots_extra +
          "] >>",
      widget, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  for (const std::string& m : more) bodies.push_back(m);
  return pdfopen::BuildPdf(bodies).data;
}

inline std::string Data(const pdf_stream* stream) {
  if (!stream) return "(none)";
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream)) return "(unreadable)";
  return std::string((const char*)acc.GetData(), acc.GetSize());
}

inline pdf_stream* NormalAP(pdf_dictionary* widget) {
  pdf_dictionary* ap = widget ? widget->GetDict("AP") : nullptr;
  return ap ? ap->GetStream("N") : nullptr;
}

// One opened widget document with its form.
struct widget_doc {
  explicit widget_doc(const std::string& data, int generate = 0)
      : file(data), form(file.doc(), generate) {}
  pdf_document* doc() { return file.doc(); }
  pdf_dictionary* widget(int objnum = 4) { return doc()->GetIndirectObject(objnum)->GetDict(); }
  int Generate(int objnum = 4) { return PDF_GenerateAP(doc(), &form, widget(objnum)); }
  std::string AP(int objnum = 4) { return Data(NormalAP(widget(objnum))); }
  pdfopen::context_scope ctx;
  pdfopen::opened file;
  pdf_interactive_form form;
};

}  // namespace apfix

#endif  // TESTS_PDF_AP_AP_FIXTURE_H

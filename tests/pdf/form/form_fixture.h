// Small form documents written from object bodies, and one-field fixtures
// whose dictionary entries the tests read back as text.
#ifndef TESTS_PDF_FORM_FORM_FIXTURE_H
#define TESTS_PDF_FORM_FORM_FIXTURE_H

#include <string>
#include <vector>

#include "form_dump.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace formfix {

using pdfopen::BuildPdf;
using pdfopen::context_scope;
using pdfopen::opened;

// Objects 1 catalog, 2 pages, 3.. pages (one per entry of `annots`), then
// the bodies, numbered from 3 + pages. `acroform` adds entries to the
// AcroForm dictionary.
inline std::string Doc(const std::string& fields, const std::vector<std::string>& annots,
                       const std::vector<std::string>& objects, const std::string& acroform = "") {
  int pages = (int)annots.size();
  std::string kids;
  for (int i = 0; i < pages; i++) kids += std::to_string(3 + i) + " 0 R ";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] " + acroform + " >> >>",
      "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>"};
  for (auto& a : annots)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + a + "] >>");
  for (auto& o : objects) bodies.push_back(o);
  return BuildPdf(bodies).data;
}

// A value as the tests expect it: text strings decoded, arrays spaced.
inline std::string Show(const pdf_object* o) {
  if (!o) return "(none)";
  switch (o->GetType()) {
    case PDFOBJ_STRING:
      return "(" + formdump::U8(o->GetUnicodeText()) + ")";
    case PDFOBJ_NAME:
      return "/" + pdftest::Str(o->GetString());
    case PDFOBJ_ARRAY: {
      std::string out = "[";
      const pdf_array* a = o->GetArray();
      for (int i = 0; i < a->GetCount(); i++) out += (i ? " " : "") + Show(a->GetElementValue(i));
      return out + "]";
    }
    default:
      return pdftest::Str(o->GetString());
  }
}

// One field, object 4 on the single page 3, from its dictionary text; the
// objects of `more` follow from 5.
struct one_field {
  explicit one_field(const std::string& dict, const std::vector<std::string>& more = {},
                     const std::string& acroform = "")
      : file([&] {
          std::vector<std::string> objects = {dict};
          for (auto& m : more) objects.push_back(m);
          return Doc("4 0 R", {""}, objects, acroform);
        }()),
        form(file.doc()) {}
  pdf_form_field* field() { return form.GetField(0); }
  pdf_dictionary* dict() { return field()->GetFieldDict(); }
  std::string raw(const char* key) { return Show(dict()->GetElementValue(key)); }
  context_scope ctx;
  opened file;
  pdf_interactive_form form;
};

}  // namespace formfix

#endif  // TESTS_PDF_FORM_FORM_FIXTURE_H

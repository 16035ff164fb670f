// A text dump of a form, one line per field in tree order: full name, kind,
// flags, value, default value, options and widgets (object number, with
// "*" when checked). Tests compare it with expected text and with qpdf.
#ifndef TESTS_PDF_FORM_FORM_DUMP_H
#define TESTS_PDF_FORM_FORM_DUMP_H

#include <string>

#include "pdf/pdf_interform.h"
#include "pdf_test_util.h"

namespace formdump {

inline std::string U8(const vx_wstring& w) { return pdftest::Str(w.UTF8Encode()); }

inline const char* KindName(int type) {
  static const char* kNames[] = {"unknown",  "pushbutton", "radio",   "checkbox", "text",
                                 "richtext", "file",       "listbox", "combobox", "signature"};
  return (type >= 0 && type <= pdf_form_field::Sign) ? kNames[type] : "?";
}

inline std::string Options(const pdf_form_field& field) {
  std::string out;
  for (int i = 0, n = field.CountOptions(); i < n; i++) {
    if (i) out += ",";
    std::string value = U8(field.GetOptionValue(i));
    std::string label = U8(field.GetOptionLabel(i));
    out += value == label ? value : value + "=" + label;
    if (field.IsOptionSelected(i)) out += "*";
  }
  return out;
}

inline std::string DumpField(const pdf_form_field& field) {
  std::string line = U8(field.GetFullName()) + " | " + KindName(field.GetType()) + " | " +
                     std::to_string(field.GetFieldFlags()) + " | " + U8(field.GetFieldValue()) +
                     " | " + U8(field.GetFieldDefaultValue()) + " | " + Options(field) + " |";
  for (int i = 0; i < field.CountControls(); i++) {
    pdf_form_control* control = field.GetControl(i);
    line += " " + std::to_string(control->GetWidget()->GetObjNum());
    bool check = field.GetType() == pdf_form_field::CheckBox ||
                 field.GetType() == pdf_form_field::RadioButton;
    if (check && control->IsChecked()) line += "*";
  }
  return line;
}

inline std::string DumpForm(const pdf_interactive_form& form) {
  std::string out;
  for (int i = 0, n = form.CountFields(); i < n; i++) out += DumpField(*form.GetField(i)) + "\n";
  return out;
}

}  // namespace formdump

#endif  // TESTS_PDF_FORM_FORM_DUMP_H

// A form notifier that answers every "Before" call alike and counts calls.
#ifndef TESTS_PDF_FORM_NOTIFY_STUB_H
#define TESTS_PDF_FORM_NOTIFY_STUB_H

#include <string>

#include "form_dump.h"
#include "pdf/pdf_interform.h"

namespace formfix {

// Every hook that logs appends a space-terminated entry to one string, so a test can compare both
// the set and the order of notifications. A value change to "x" followed by its After call leaves
// "BV:x AV ".
class answering_notify : public pdf_form_notify {
 public:
  explicit answering_notify(int answer) : answer(answer) {}
  int BeforeValueChange(pdf_form_field*, vx_wstring& v) override { return Before("BV", v); }
  void AfterValueChange(pdf_form_field*) override { calls += "AV "; }
  int BeforeSelectionChange(pdf_form_field*, vx_wstring& v) override { return Before("BS", v); }
  void AfterSelectionChange(pdf_form_field*) override { calls += "AS "; }
  void AfterCheckedStatusChange(pdf_form_field*, const vx_array_tmpl<unsigned char>&) override {
    calls += "AC ";
  }
  // Form-wide Before hooks return form_answer and log nothing, so a test can refuse a reset or
  // import independently of the per-field answer.
  int BeforeFormReset(pdf_interactive_form*) override { return form_answer; }
  void AfterFormReset(pdf_interactive_form*) override { calls += "AR "; }
  int BeforeFormImportData(pdf_interactive_form*) override { return form_answer; }
  void AfterFormImportData(pdf_interactive_form*) override { calls += "AI "; }

  int answer;
  int form_answer = 0;
  std::string calls;

 private:
  // Logs the proposed text as UTF-8 and leaves v unchanged.
  int Before(const char* what, vx_wstring& v) {
    calls += std::string(what) + ":" + formdump::U8(v) + " ";
    return answer;
  }
};

}  // namespace formfix

#endif  // TESTS_PDF_FORM_NOTIFY_STUB_H

// A small form for the Document and Field objects' tests: fields of every
// kind, a parent node, a field with a widget on two pages, a field locked
// by a handwritten value, and an Info dictionary with custom entries; and
// the outside tools that read what scripts wrote.
#ifndef JS_FORM_FIXTURE_H
#define JS_FORM_FIXTURE_H

#include <string>
#include <vector>

#include "../../../../pdf/pdf_open_test_util.h"
#include "test_support.h"

namespace jsform {

inline std::string Sh(const std::string& text) { return vxtest::ShellQuote(text); }

// Runs a shell command; its standard output (trailing newline removed).
inline std::string Out(const std::string& command) {
  std::string out;
  int rc = vxtest::RunCommand(command, &out);
  EXPECT_EQ(0, rc) << command;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// Three pages. Fields: t (text), person.name and person.age, cb (check
// box, on state Yes), w (text, one widget on page 1 and one on page 2), lb
// (list box x y z), lbm (multiple-selection list box, x and y selected),
// cmb (combo p q), r (radio r1 on page 2, r2 on page 1), locked (text,
// locked by hwlock's handwritten value), hwlock, lbv (list box whose
// validate script refuses every change once RIZIVA stands in), lbl (list box locked like
// locked). `info` false leaves the Info
// dictionary out.
inline std::string WriteForm(const std::string& name, bool info = true) {
  const std::string w = "/Type /Annot /Subtype /Widget ";
  std::vector<std::string> o = {
      // 1 catalog, 2 pages, 3-5 pages
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R 10 0 R 11 0 R 16 0 R 14 0 R "
      "15 0 R 17 0 R 23 0 R 20 0 R 24 0 R 28 0 R 29 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << "
      "/Helv 30 "
      "0 R >> >> >> >>",
      "<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R 5 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [7 0 R 8 0 R 9 0 R 11 0 R "
      "12 0 R 14 0 R 15 0 R 17 0 R 19 0 R 20 0 R 24 0 R 28 0 R 29 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [13 0 R 18 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
      // 6 Info
      "<< /Title (Form) /Author (Ann) /Subject (Tests) /Keywords (a b) /Creator (gen) /Producer "
      "(vx) /CreationDate (D:20260301101500+01'00') /ModDate (D:20260302101500+01'00') /Trapped "
      "/False /Custom 5 /Flag true /List [1 2] >>",
      // 7 t
      "<< " + w + "/FT /Tx /T (t) /Rect [10 180 60 190] /P 3 0 R >>",
      // 8, 9 person.name, person.age; 10 person
      "<< " + w + "/FT /Tx /T (name) /Parent 10 0 R /V (Ann) /Rect [10 165 60 175] >>",
      "<< " + w + "/FT /Tx /T (age) /Parent 10 0 R /V (40) /Rect [70 165 120 175] >>",
      "<< /T (person) /Kids [8 0 R 9 0 R] >>",
      // 11 cb
      "<< " + w +
          "/FT /Btn /T (cb) /V /Off /AS /Off /Rect [10 150 20 160] /AP << /N << /Yes 21 0 R "
          "/Off 22 0 R >> >> >>",
      // 12, 13 the widgets of w (16)
      "<< " + w + "/Parent 16 0 R /Rect [10 135 60 145] /P 3 0 R >>",
      "<< " + w + "/Parent 16 0 R /Rect [10 135 60 145] /P 4 0 R >>",
      // 14 lb, 15 lbm
      "<< " + w + "/FT /Ch /T (lb) /Opt [(x) (y) (z)] /Rect [10 100 60 130] >>",
      "<< " + w +
          "/FT /Ch /T (lbm) /Ff 2097152 /Opt [(x) (y) (z)] /V [(x) (y)] /I [0 1] /Rect [70 100 "
          "120 130] >>",
      "<< /FT /Tx /T (w) /V (both) /Kids [12 0 R 13 0 R] >>",
      // 17 cmb
      "<< " + w + "/FT /Ch /T (cmb) /Ff 131072 /Opt [(p) (q)] /V (p) /Rect [10 85 60 95] >>",
      // 18, 19 the widgets of r (23)
      "<< " + w +
          "/Parent 23 0 R /AS /Off /Rect [10 70 20 80] /AP << /N << /r1 26 0 R /Off 22 0 "
          "R >> >> /P 4 0 R >>",
      "<< " + w +
          "/Parent 23 0 R /AS /Off /Rect [30 70 40 80] /AP << /N << /r2 27 0 R /Off 22 0 "
          "R >> >> /P 3 0 R >>",
      // 20 locked
      "<< " + w + "/FT /Tx /T (locked) /V (kept) /Rect [10 55 60 65] >>",
      // 21, 22 check box appearances
      Stream("", "0 0 1 rg 0 0 10 10 re f"),
      Stream("", ""),
      // 23 r
      "<< /FT /Btn /Ff 49152 /T (r) /V /Off /Kids [18 0 R 19 0 R] >>",
      // 24 hwlock, 25 its handwritten value
      "<< " + w +
          "/FT /Tx /T (hwlock) /V 25 0 R /Lock << /Type /SigFieldLock /Action /Include /Fields "
          "[(locked) (lbl)] >> /Rect [70 55 120 65] >>",
      Stream("/HW true", "\xFF\xD8\xFF\xE0JFIF"),
      // 26, 27 radio appearances
      Stream("", "1 0 0 rg 0 0 10 10 re f"),
      Stream("", "0 1 0 rg 0 0 10 10 re f"),
      // 28 lbv: its validate script refuses
      "<< " + w +
          "/FT /Ch /T (lbv) /Opt [(1) (20)] /V (1) /I [0] /AA << /V << /S /JavaScript /JS "
          "(RIZIVA.result.ret_val = false;) >> >> /Rect [130 100 180 130] >>",
      // 29 lbl: a list box locked by hwlock's handwritten value
      "<< " + w + "/FT /Ch /T (lbl) /Opt [(x) (y)] /V (x) /I [0] /Rect [130 70 180 95] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  };
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path,
                    pdfopen::BuildPdf(o, info ? "/Root 1 0 R /Info 6 0 R" : "/Root 1 0 R").data);
  return path;
}

}  // namespace jsform

#endif  // JS_FORM_FIXTURE_H

// A second small form for the widget, option and method tests: a text
// field with quadding, MaxLen, a 10.7 point DA, a background colour and a
// Border array; a push button with captions, an icon and a rotation; a
// check box drawn as a cross; three radios; a combo box with export
// values; a file-select field; a parent p with kids b, a and C; and text
// fields on pages 2 and 3. Page 1 is cropped to 150 points wide.
#ifndef JS_WIDGET_FORM_H
#define JS_WIDGET_FORM_H

#include <string>
#include <vector>

#include "../../../../pdf/pdf_open_test_util.h"
#include "js_form_fixture.h"
#include "test_support.h"

namespace jsform {

inline std::string WriteWidgetForm(const std::string& name, const std::string& textExtra = "") {
  const std::string w = "/Type /Annot /Subtype /Widget ";
  auto radio = [&](const char* state, const char* rect) {
    return "<< " + w + "/Parent 8 0 R /AS /Off /F 4 /Rect [" + rect + "] /P 3 0 R /AP << /N << /" +
           state + " 21 0 R /Off 22 0 R >> >> >>";
  };
  auto kid = [&](const char* partial, const char* rect) {
    return "<< " + w + "/FT /Tx /T (" + partial + ") /Parent 23 0 R /F 4 /Rect [" + rect +
           "] /P 3 0 R >>";
  };
  std::vector<std::string> o = {
      // 1 catalog, 2 pages, 3 and 4 pages
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 12 0 R 13 0 "
      "R 23 0 R 17 0 R 24 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 20 0 R >> >> /CO [13 0 "
      "R 5 0 R] >> >>",
      "<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R 19 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /CropBox [0 0 150 220] /Annots [5 0 "
      "R 6 0 R 7 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [17 0 R] >>",
      // 5 t
      "<< " + w +
          "/FT /Tx /T (t) /V (7) /Rect [10 180 60 190] /F 4 /Q 2 /MaxLen 8 /DA (/Helv 10.7 Tf "
          "0.5 g) /MK << /BG [1 0 0] >> /Border [0 0 1] /P 3 0 R " +
          textExtra + ">>",
      // 6 pb
      "<< " + w +
          "/FT /Btn /Ff 65536 /T (pb) /Rect [70 180 120 190] /F 4 /P 3 0 R /MK << /CA (Go) /AC "
          "(Down) /TP 1 /R 90 /I 18 0 R /IF << /A [1 1] /FB true /S /A /SW /N >> >> >>",
      // 7 cb
      "<< " + w +
          "/FT /Btn /T (cb) /V /Off /DV /Yes /AS /Off /F 4 /Rect [10 160 20 170] /P 3 0 R /MK << "
          "/CA (8) >> /AP << /N << /Yes 21 0 R /Off 22 0 R >> >> >>",
      // 8 r and its widgets 9 to 11
      "<< /FT /Btn /Ff 49152 /T (r) /V /Off /Kids [9 0 R 10 0 R 11 0 R] >>",
      radio("a", "10 140 20 150"),
      radio("b", "30 140 40 150"),
      radio("c", "50 140 60 150"),
      // 12 cmb
      "<< " + w +
          "/FT /Ch /Ff 131072 /T (cmb) /Opt [[(ex1) (One)] (Two) [() (Three)]] /V (Two) /F 4 "
          "/Rect [10 120 60 130] /P 3 0 R >>",
      // 13 fs
      "<< " + w + "/FT /Tx /Ff 1048576 /T (fs) /F 4 /Rect [70 120 120 130] /P 3 0 R >>",
      // 14 to 16 p.b, p.a, p.C
      kid("b", "10 100 30 110"),
      kid("a", "40 100 60 110"),
      kid("C", "70 100 90 110"),
      // 17 far (page 2)
      "<< " + w + "/FT /Tx /T (far) /V (x) /F 4 /Rect [10 10 60 20] /P 4 0 R >>",
      // 18 icon
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 1 rg 0 0 10 10 re f"),
      // 19 page 3
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [24 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      // 21, 22 appearances
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 1 rg 0 0 10 10 re f"),
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", ""),
      // 23 p
      "<< /T (p) /Kids [14 0 R 15 0 R 16 0 R] >>",
      // 24 p3 (page 3)
      "<< " + w + "/FT /Tx /T (p3) /V (three) /F 4 /Rect [20 100 120 120] /P 19 0 R >>",
      // 25 Info
      "<< /Title (Widgets) >>",
  };
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(o, "/Root 1 0 R /Info 25 0 R").data);
  return path;
}

}  // namespace jsform

#endif  // JS_WIDGET_FORM_H

// Writes small designer forms: pages of a size and turn, fields with one
// widget (merged) or several (kids), radio widgets with export states, and
// signature locks. Opened with designfix::designer(path, ..., true).
#ifndef TESTS_TEMPLATECONFIG_FORM_BUILDER_H
#define TESTS_TEMPLATECONFIG_FORM_BUILDER_H

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "../pdf/pdf_open_test_util.h"
#include "test_support.h"

namespace formbuild {

struct widget {
  int page = 0;  // 0-based
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string state;  // a radio or check box's on state
};

struct field {
  std::string name;
  std::string type;   // "Tx", "Btn", "Ch", "Sig"
  std::string extra;  // more field entries, e.g. "/Ff 49152"
  std::vector<widget> widgets;
};

inline widget W(int page, float x0, float y0, float x1, float y1, const std::string& state = "") {
  widget w;
  w.page = page;
  w.x0 = x0;
  w.y0 = y0;
  w.x1 = x1;
  w.y1 = y1;
  w.state = state;
  return w;
}

struct form {
  std::vector<std::string> pages;  // per page "/MediaBox [...] /Rotate n"
  std::vector<field> fields;
  std::string acroformExtra;
  std::vector<std::string> extraObjects;  // numbered after everything else

  std::string Write(const std::string& file) const {
    // 1 catalog, 2 pages, 3 font, 4 empty appearance, pages from 5, then
    // fields and widgets, then the extra objects.
    int firstPage = 5;
    int next = firstPage + (int)pages.size();
    std::vector<std::string> fieldBodies;
    std::vector<std::vector<int>> pageAnnots(pages.size());
    std::string fieldRefs;
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    for (const field& f : fields) {
      auto widgetBody = [&](const widget& w, const std::string& own) {
        char rect[128];
        snprintf(rect, sizeof(rect), "[%g %g %g %g]", w.x0, w.y0, w.x1, w.y1);
        std::string ap;
        if (!w.state.empty()) ap = " /AP << /N << /" + w.state + " 4 0 R /Off 4 0 R >> >> /AS /Off";
        return "<< /Type /Annot /Subtype /Widget /Rect " + std::string(rect) + " /P " +
               ref(firstPage + w.page) + " /DA (/Helv 10 Tf 0 g)" + ap + own + " >>";
      };
      std::string own = " /FT /" + f.type + " /T (" + f.name + ") " + f.extra;
      if (f.widgets.size() == 1) {
        int num = next++;
        fieldBodies.push_back(widgetBody(f.widgets[0], own));
        pageAnnots[f.widgets[0].page].push_back(num);
        fieldRefs += ref(num) + " ";
        continue;
      }
      int parent = next++;
      fieldBodies.push_back("");
      size_t parentAt = fieldBodies.size() - 1;
      std::string kids;
      for (const widget& w : f.widgets) {
        int num = next++;
        fieldBodies.push_back(widgetBody(w, " /Parent " + ref(parent)));
        pageAnnots[w.page].push_back(num);
        kids += ref(num) + " ";
      }
      fieldBodies[parentAt] = "<<" + own + " /Kids [" + kids + "] >>";
      fieldRefs += ref(parent) + " ";
    }
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fieldRefs +
            "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> " + acroformExtra + " >> >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length 0 >>\nstream\n\nendstream",
    };
    std::string kids;
    for (size_t i = 0; i < pages.size(); i++) {
      std::string annots;
      for (int n : pageAnnots[i]) annots += ref(n) + " ";
      bodies.push_back("<< /Type /Page /Parent 2 0 R " + pages[i] + " /Annots [" + annots + "] >>");
      kids += ref(firstPage + (int)i) + " ";
    }
    bodies[1] =
        "<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] >>";
    for (const std::string& b : fieldBodies) bodies.push_back(b);
    for (const std::string& b : extraObjects) bodies.push_back(b);
    std::string path = vxtest::ScratchDir() + "/" + file;
    vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
    return path;
  }
  // The object number the first extra object gets.
  int FirstExtraObject() const {
    int n = 5 + (int)pages.size();
    for (const field& f : fields) n += f.widgets.size() == 1 ? 1 : 1 + (int)f.widgets.size();
    return n;
  }
};

// qpdf's JSON of a file (the whole document).
inline QJsonObject QpdfJson(const std::string& path, const std::string& extra = "") {
  std::string out;
  int rc =
      vxtest::RunCommand("qpdf --json " + extra + " " + vxtest::ShellQuote(path) + " 2>&1", &out);
  if (rc != 0) return QJsonObject();
  return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

// qpdf's acroform fields: full name -> the field entries in file order.
inline QJsonArray QpdfFields(const std::string& path) {
  return QpdfJson(path, "--json-key=acroform")["acroform"].toObject()["fields"].toArray();
}

}  // namespace formbuild

#endif  // TESTS_TEMPLATECONFIG_FORM_BUILDER_H

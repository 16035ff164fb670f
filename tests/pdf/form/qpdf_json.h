// qpdf's JSON view of a saved file: its objects by number, references
// followed, for tests that check what the engine wrote.
#ifndef TESTS_PDF_FORM_QPDF_JSON_H
#define TESTS_PDF_FORM_QPDF_JSON_H

#include <json/json.h>

#include <sstream>
#include <string>

#include "pdf/pdf_text.h"
#include "test_support.h"

namespace qpdfjson {

struct objects {
  explicit objects(const std::string& path) {
    std::string text;
    vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path) + " 2>/dev/null",
                       &text);
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    Json::Value root;
    Json::parseFromStream(builder, in, &root, &errors);
    all = root["qpdf"][1];
  }
  // A value with a reference ("N 0 R") replaced by the object's value.
  Json::Value Resolve(const Json::Value& v) const {
    if (v.isString()) {
      std::string s = v.asString();
      if (s.size() > 4 && s.compare(s.size() - 4, 4, " 0 R") == 0) {
        const Json::Value& o = all["obj:" + s];
        if (o.isMember("value")) return o["value"];
        if (o.isMember("stream")) return o["stream"]["dict"];
      }
    }
    return v;
  }
  Json::Value Trailer() const { return all["trailer"]["value"]; }
  Json::Value Info() const { return Resolve(Trailer()["/Info"]); }
  Json::Value Root() const { return Resolve(Trailer()["/Root"]); }
  Json::Value all;
};

// Text as qpdf writes strings ("u:" text, "b:" hex bytes as given).
inline std::string Str(const Json::Value& v) {
  if (!v.isString()) return v.isBool() ? (v.asBool() ? "true" : "false") : v.toStyledString();
  std::string s = v.asString();
  if (s.compare(0, 2, "u:") == 0) return s.substr(2);
  // Bytes qpdf does not show as text: PDFDocEncoding, decoded here.
  if (s.compare(0, 2, "b:") == 0) {
    std::string bytes;
    for (size_t i = 2; i + 1 < s.size(); i += 2)
      bytes += (char)std::stoi(s.substr(i, 2), nullptr, 16);
    vx_wstring text = PDF_DecodeText(vx_string(bytes.data(), (int)bytes.size()));
    vx_string utf8 = text.UTF8Encode();
    return std::string(utf8.c_str(), utf8.GetLength());
  }
  return s;
}

}  // namespace qpdfjson

#endif  // TESTS_PDF_FORM_QPDF_JSON_H

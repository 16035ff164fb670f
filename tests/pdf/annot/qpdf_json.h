// One object of a file as qpdf's JSON shows it, for comparisons with what
// the engine wrote.
#ifndef TESTS_PDF_ANNOT_QPDF_JSON_H
#define TESTS_PDF_ANNOT_QPDF_JSON_H

#include <json/json.h>

#include <sstream>
#include <string>

#include "test_support.h"

namespace annotfix {

// The "value" of object `num` (with "stream" beside it for a stream: its
// "dict"); null when qpdf does not show it.
inline Json::Value QpdfObject(const std::string& path, int num) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=qpdf --json-object=" + std::to_string(num) + " " +
                         vxtest::ShellQuote(path) + " 2>/dev/null",
                     &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
  const Json::Value& objects = root["qpdf"][1];
  const Json::Value& obj = objects["obj:" + std::to_string(num) + " 0 R"];
  if (obj.isMember("stream")) return obj["stream"]["dict"];
  return obj["value"];
}

}  // namespace annotfix

#endif  // TESTS_PDF_ANNOT_QPDF_JSON_H

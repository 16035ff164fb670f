// Helpers of the document-data tests (links, labels, outlines): files opened
// from disk, incremental saves, and qpdf's checks and JSON reports.
#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "pdf_open_test_util.h"
#include "test_support.h"

namespace docdata {

using pdfopen::open_file;

inline std::string Scratch(const std::string& name) {
  return vxtest::ScratchDir() + "/docdata-" + name;
}

// A catalog (with the extra entries), a page-tree root and `pages` empty
// pages: objects 1, 2 and 3.. 2 + pages.
inline std::vector<std::string> CleanDocBodies(int pages, const std::string& catalog_extra = "") {
  std::vector<std::string> bodies;
  bodies.push_back("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  std::string kids;
  for (int i = 0; i < pages; i++) kids += std::to_string(3 + i) + " 0 R ";
  bodies.push_back("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  for (int i = 0; i < pages; i++)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return bodies;
}

// Writes a small file built from object bodies and returns its path.
inline std::string WriteBuilt(const std::string& name, const std::vector<std::string>& bodies) {
  std::string path = Scratch(name);
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

// Saves the document as an incremental update of the file it was opened from.
inline bool SaveIncremental(pdf_document* doc, const std::string& path) {
  pdf_creator creator(doc);
  return creator.Create(path.c_str(), PDFCREATE_INCREMENTAL);
}

using pdfopen::QpdfProblems;

// qpdf's JSON report limited to one key ("outlines", "pagelabels", "pages",
// "attachments"...); a null value when qpdf fails.
inline Json::Value QpdfJson(const std::string& path, const std::string& key) {
  std::string out;
  vxtest::RunCommand(
      "qpdf --json --json-key=" + key + " " + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(out);
  if (!Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
  return root[key];
}

// "12 0 R" -> 12.
inline int RefNum(const Json::Value& ref) { return ref.isString() ? atoi(ref.asCString()) : 0; }

inline std::string Utf8(const vx_wstring& s) {
  vx_string b = s.UTF8Encode();
  return std::string(b.c_str(), b.GetLength());
}

}  // namespace docdata

namespace docdata {

// Every object of the file as qpdf reports it, by object number.
inline std::map<int, Json::Value> QpdfObjects(const std::string& path) {
  std::map<int, Json::Value> objects;
  Json::Value list = QpdfJson(path, "qpdf");
  if (!list.isArray() || list.size() < 2) return objects;
  const Json::Value& table = list[1];
  for (const std::string& key : table.getMemberNames()) {
    // "obj:12 0 R"
    if (key.compare(0, 4, "obj:") != 0) continue;
    const Json::Value& entry = table[key];
    objects[atoi(key.c_str() + 4)] =
        entry.isMember("value") ? entry["value"] : entry["stream"]["dict"];
  }
  return objects;
}

// A value with references to other objects followed once.
inline const Json::Value& QpdfResolve(const std::map<int, Json::Value>& objects,
                                      const Json::Value& v) {
  static const Json::Value null_value;
  if (v.isString()) {
    std::string s = v.asString();
    if (s.size() > 4 && s.compare(s.size() - 4, 4, " 0 R") == 0) {
      auto it = objects.find(atoi(s.c_str()));
      return it == objects.end() ? null_value : it->second;
    }
  }
  return v;
}

// One line of pdfinfo -dests: page (from 1), mode and parameters, name.
struct named_dest {
  int page = 0;
  std::string mode;
  std::vector<std::string> params;
  std::string name;
};

inline std::vector<named_dest> PdfinfoDests(const std::string& path) {
  std::vector<named_dest> dests;
  std::string out;
  vxtest::RunCommand("pdfinfo -dests " + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    size_t open = line.find('['), close = line.find(']'), quote = line.find('"');
    if (open == std::string::npos || close == std::string::npos || quote == std::string::npos)
      continue;
    named_dest d;
    d.page = atoi(line.c_str());
    std::istringstream inside(line.substr(open + 1, close - open - 1));
    inside >> d.mode;
    std::string p;
    while (inside >> p) d.params.push_back(p);
    d.name = line.substr(quote + 1, line.rfind('"') - quote - 1);
    dests.push_back(d);
  }
  return dests;
}

}  // namespace docdata

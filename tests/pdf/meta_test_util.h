// Helpers of the metadata, FDF and XFA tests: stream bodies for built files,
// opening a file from disk, saving through the writer, and the oracles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"

namespace metatest {

// "<< dict /Length n >> stream ... endstream" for BuildPdf.
inline std::string StreamBody(const std::string& data, const std::string& dict = "") {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

inline std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/" + name; }

// qpdf --check output; empty when clean (no errors, no warnings).
inline std::string QpdfProblems(const std::string& path, const std::string& password = "") {
  std::string out;
  std::string cmd = "qpdf --check ";
  if (!password.empty()) cmd += "--password=" + vxtest::ShellQuote(password) + " ";
  int rc = vxtest::RunCommand(cmd + vxtest::ShellQuote(path) + " 2>&1", &out);
  if (rc == 0 && out.find("WARNING") == std::string::npos) return "";
  return out.empty() ? "qpdf failed" : out;
}

// xmllint --noout of the bytes; empty when well-formed.
inline std::string XmllintProblems(const std::string& xml, const std::string& name = "packet.xml") {
  std::string path = Scratch(name);
  if (!vxtest::WriteFile(path, xml)) return "cannot write " + path;
  std::string out;
  int rc = vxtest::RunCommand("xmllint --noout " + vxtest::ShellQuote(path) + " 2>&1", &out);
  return rc == 0 && out.empty() ? "" : (out.empty() ? "xmllint failed" : out);
}

// A document opened from a file on disk.
struct open_file {
  explicit open_file(const std::string& path, const std::string& password = "") {
    parser.reset(new pdf_parser);
    if (!password.empty()) parser->SetPassword(password.c_str());
    result = parser->StartParse(path.c_str());
  }
  pdf_document* doc() const { return parser->GetDocument(); }
  bool ok() const { return result == PDFPARSE_ERROR_SUCCESS && doc(); }
  std::unique_ptr<pdf_parser> parser;
  int result = -1;
};

inline bool Save(pdf_document* doc, const std::string& path, uint32_t flags) {
  pdf_creator creator(doc);
  return creator.Create(path.c_str(), flags) != 0;
}

// The decoded data of a stream.
inline std::string StreamData(const pdf_stream* stream) {
  if (!stream) return std::string();
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream)) return std::string();
  return std::string((const char*)acc.GetData(), acc.GetSize());
}

inline std::string U8(const vx_wstring& s) {
  vx_string b = s.UTF8Encode();
  return std::string(b.c_str(), b.GetLength());
}

}  // namespace metatest

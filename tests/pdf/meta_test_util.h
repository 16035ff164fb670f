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
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

inline std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/" + name; }

using pdfopen::QpdfProblems;

// xmllint --noout of the bytes; empty when well-formed.
inline std::string XmllintProblems(const std::string& xml, const std::string& name = "packet.xml") {
  std::string path = Scratch(name);
  if (!vxtest::WriteFile(path, xml)) return "cannot write " + path;
  std::string out;
  int rc = vxtest::RunCommand("xmllint --noout " + vxtest::ShellQuote(path) + " 2>&1", &out);
  return rc == 0 && out.empty() ? "" : (out.empty() ? "xmllint failed" : out);
}

using pdfopen::open_file;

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

// Helpers of the file-opening tests: a library context with the PDF module
// manager, small PDF files written from object bodies, and opening files.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_parser.h"
#include "test_support.h"
#include "vx/vx_memory.h"

namespace pdfopen {

// Keeps a library context (and with it the PDF module manager) for a test.
class context_scope {
 public:
  context_scope() {
    m_bOwn = vx_context::Get() == nullptr;
    if (m_bOwn) vx_context::Create();
  }
  ~context_scope() {
    if (m_bOwn) vx_context::Destroy();
  }

 private:
  bool m_bOwn;
};

// Writes a classic PDF file: objects 1..n from the bodies (text after
// "N 0 obj"), a cross-reference table, and a trailer with the extra entries.
struct built_file {
  std::string data;
  std::vector<int> offsets;  // offsets[i]: object i + 1
  int xref = 0;
};

inline built_file BuildPdf(const std::vector<std::string>& bodies,
                           const std::string& trailer_extra = "/Root 1 0 R",
                           const std::string& version = "1.4") {
  built_file f;
  f.data = "%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n";
  for (size_t i = 0; i < bodies.size(); i++) {
    f.offsets.push_back((int)f.data.size());
    f.data += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  f.xref = (int)f.data.size();
  f.data += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (int off : f.offsets) {
    snprintf(line, sizeof(line), "%010d 00000 n \n", off);
    f.data += line;
  }
  f.data += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " " + trailer_extra +
            " >>\nstartxref\n" + std::to_string(f.xref) + "\n%%EOF\n";
  return f;
}

// Objects 1..n: those listed in `members` go into object stream n + 1; the
// cross-reference stream is object n + 2, its dictionary carrying Root 1 0 R
// and the extra trailer entries.
inline std::string BuildPdfV5(const std::vector<std::string>& bodies,
                              const std::vector<int>& members, int* objstm_num = nullptr,
                              std::string* member_bytes = nullptr,
                              const std::string& trailer_extra = "") {
  std::string data = "%PDF-1.5\n";
  int n = (int)bodies.size();
  int stm = n + 1, xrefnum = n + 2;
  std::vector<int> offsets(n + 3, 0);
  std::vector<int> index(n + 3, -1);
  std::string header, body;
  for (size_t k = 0; k < members.size(); k++) {
    int num = members[k];
    index[num] = (int)k;
    header += std::to_string(num) + " " + std::to_string(body.size()) + " ";
    body += bodies[num - 1] + "\n";
  }
  if (member_bytes && !members.empty()) *member_bytes = bodies[members.back() - 1] + "\n";
  for (int i = 1; i <= n; i++) {
    if (index[i] >= 0) continue;
    offsets[i] = (int)data.size();
    data += std::to_string(i) + " 0 obj\n" + bodies[i - 1] + "\nendobj\n";
  }
  std::string stmdata = header + body;
  int first = (int)header.size();
  offsets[stm] = (int)data.size();
  data += std::to_string(stm) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(members.size()) +
          " /First " + std::to_string(first) + " /Length " + std::to_string(stmdata.size()) +
          " >>\nstream\n" + stmdata + "\nendstream\nendobj\n";
  offsets[xrefnum] = (int)data.size();
  std::string entries;
  auto put = [&](int type, uint32_t f2, int f3) {
    entries += (char)type;
    for (int b = 3; b >= 0; b--) entries += (char)((f2 >> (8 * b)) & 0xFF);
    entries += (char)((f3 >> 8) & 0xFF);
    entries += (char)(f3 & 0xFF);
  };
  put(0, 0, 65535);
  for (int i = 1; i <= n + 2; i++) {
    if (i <= n && index[i] >= 0)
      put(2, stm, index[i]);
    else
      put(1, offsets[i], 0);
  }
  data += std::to_string(xrefnum) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(n + 3) +
          " /W [1 4 2] /Root 1 0 R " + trailer_extra + " /Length " +
          std::to_string(entries.size()) + " >>\nstream\n" + entries +
          "\nendstream\nendobj\nstartxref\n" + std::to_string(offsets[xrefnum]) + "\n%%EOF\n";
  if (objstm_num) *objstm_num = stm;
  return data;
}

// A catalog, a page-tree root with `pages` leaf pages.
inline std::vector<std::string> SimpleDocBodies(int pages) {
  std::vector<std::string> bodies;
  bodies.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; i++) kids += std::to_string(3 + i) + " 0 R ";
  bodies.push_back("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  for (int i = 0; i < pages; i++)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents (page " +
                     std::to_string(i + 1) + ") >>");
  return bodies;
}

// An open parser over a copy of the bytes it was given.
class opened {
 public:
  explicit opened(const std::string& data, const std::string& password = "") : m_Data(data) {
    m_pParser.reset(new pdf_parser);
    if (!password.empty()) m_pParser->SetPassword(password.c_str());
    m_Result = m_pParser->StartParse((const unsigned char*)m_Data.data(), (unsigned)m_Data.size());
  }
  int result() const { return m_Result; }
  pdf_parser* parser() const { return m_pParser.get(); }
  pdf_document* doc() const { return m_pParser->GetDocument(); }
  int pages() const { return doc() ? doc()->GetPageCount() : -1; }

 private:
  std::string m_Data;
  std::unique_ptr<pdf_parser> m_pParser;
  int m_Result;
};

inline std::string Corpus(const std::string& rel) {
  return vxtest::CorpusDir() + "/sample-files/" + rel;
}

inline std::string ReadAll(const std::string& path) {
  std::string data;
  vxtest::ReadFile(path, &data);
  return data;
}

// The page count qpdf reports, or -1.
inline int QpdfPages(const std::string& path, const std::string& password = "") {
  std::string out;
  std::string cmd = "qpdf ";
  if (!password.empty()) cmd += "--password=" + vxtest::ShellQuote(password) + " ";
  cmd += "--show-npages " + vxtest::ShellQuote(path) + " 2>/dev/null";
  vxtest::RunCommand(cmd, &out);
  if (out.empty()) return -1;
  return atoi(out.c_str());
}

// Loads every object the cross-reference data lists; returns how many
// loaded (the fuzz entry point and the benchmark do the same walk).
inline int LoadAllObjects(pdf_parser* parser) {
  pdf_document* doc = parser->GetDocument();
  int loaded = 0;
  uint32_t last = parser->GetLastObjNum();
  for (uint32_t n = 1; n <= last; n++) {
    if (parser->GetObjectType(n) == PDFOBJTYPE_FREE) continue;
    if (doc->GetIndirectObject(n)) loaded++;
  }
  return loaded;
}

// A document opened from a file path, with a password when given.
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

// qpdf --check output; empty when clean (exit 0 and no warning).
inline std::string QpdfProblems(const std::string& path, const std::string& password = "") {
  if (!vxtest::RequireTool("qpdf")) return "qpdf missing";
  std::string out;
  std::string cmd = "qpdf --check ";
  if (!password.empty()) cmd += "--password=" + vxtest::ShellQuote(password) + " ";
  int rc = vxtest::RunCommand(cmd + vxtest::ShellQuote(path) + " 2>&1", &out);
  if (rc == 0 && out.find("WARNING") == std::string::npos) return "";
  return out.empty() ? "qpdf failed" : out;
}

// mutool info output when it reports a problem; empty when clean (exit 0,
// no warning or error). A missing tool is a problem too.
inline std::string MutoolProblems(const std::string& path, const std::string& password = "") {
  if (!vxtest::RequireTool("mutool")) return "mutool missing";
  std::string out;
  std::string cmd = "mutool info ";
  if (!password.empty()) cmd += "-p " + vxtest::ShellQuote(password) + " ";
  int rc = vxtest::RunCommand(cmd + vxtest::ShellQuote(path) + " 2>&1", &out);
  if (rc == 0 && out.find("warning") == std::string::npos && out.find("error") == std::string::npos)
    return "";
  return out.empty() ? "mutool failed" : out;
}

}  // namespace pdfopen

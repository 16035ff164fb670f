// Updates whose cross-reference sections other readers merge by the
// standard's rules, read the same way: within a hybrid section an object
// its table does not name (or names free) comes from its stream before any
// older section; a section naming one object twice keeps the first entry
// (and says the section is ambiguous); a free entry in a stream hides what
// older sections said; an entry in an object stream is read at the place
// it gives. Each row beside what pdftotext (poppler) extracts from the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "test_support.h"

using pdfopen::context_scope;
using pdfopen::opened;

namespace {

// One page whose content (object 4) shows "old".
std::string Base() {
  return pdfopen::BuildPdf(
             {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
              "/Resources << /Font << /F1 5 0 R >> >> >>",
              "<< /Length 34 >>\nstream\nBT /F1 12 Tf 20 100 Td (old) Tj ET\nendstream",
              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})
      .data;
}

int StartXref(const std::string& data) {
  size_t at = data.rfind("startxref");
  return std::stoi(data.substr(at + 10));
}

std::string Entry(int offset, bool free = false) {
  char line[32];
  snprintf(line, sizeof(line), "%010d %05d %c \n", offset, free ? 65535 : 0, free ? 'f' : 'n');
  return line;
}

// A cross-reference stream object `num` with W [1 4 2] and these entries
// (number, type, field 2, field 3), ending the file with its startxref.
std::string XrefStream(int num, const std::vector<std::vector<int>>& entries,
                       const std::string& keys) {
  std::string rows, index;
  for (const auto& e : entries) {
    index += std::to_string(e[0]) + " 1 ";
    rows += (char)e[1];
    for (int b = 3; b >= 0; b--) rows += (char)((e[2] >> (8 * b)) & 0xFF);
    rows += (char)((e[3] >> 8) & 0xFF);
    rows += (char)(e[3] & 0xFF);
  }
  return std::to_string(num) + " 0 obj\n<< /Type /XRef /Size 9 /W [1 4 2] /Index [" + index + "] " +
         keys + " /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows +
         "\nendstream\nendobj\n";
}

const char kNewContent[] =
    "<< /Length 34 >>\nstream\nBT /F1 12 Tf 20 100 Td (new) Tj ET\nendstream";

// The base with object 4 written anew (as object text at `*at`), ready for
// the update's sections.
std::string WithNewContent(int* at) {
  std::string data = Base();
  *at = (int)data.size();
  data += std::string("4 0 obj\n") + kNewContent + "\nendobj\n";
  return data;
}

std::string ContentOf(const std::string& data) {
  opened f(data);
  if (!f.doc()) return "(no document)";
  pdf_object* obj = f.doc()->GetIndirectObject(4);
  if (!obj || obj->GetType() != PDFOBJ_STREAM) return "(none)";
  pdf_stream_acc acc;
  acc.LoadAllData(static_cast<pdf_stream*>(obj), FALSE, 0, FALSE);
  std::string text((const char*)acc.GetData(), acc.GetSize());
  if (text.find("(new)") != std::string::npos) return "new";
  if (text.find("(old)") != std::string::npos) return "old";
  return "?";
}

bool Ambiguous(const std::string& data, uint32_t n) {
  opened f(data);
  for (const pdf_xref_section_info& s : f.parser()->GetSections())
    for (uint32_t a : s.ambiguous)
      if (a == n) return true;
  return false;
}

std::string Poppler(const std::string& data, const std::string& name) {
  std::string path = vxtest::ScratchDir() + "/xref_update_" + name + ".pdf";
  vxtest::WriteFile(path, data);
  std::string out;
  vxtest::RunCommand("pdftotext -q " + vxtest::ShellQuote(path) + " - 2>/dev/null", &out);
  if (out.find("new") != std::string::npos) return "new";
  if (out.find("old") != std::string::npos) return "old";
  return "(none)";
}

}  // namespace

TEST(XrefUpdates, ReadAsOtherReadersRead) {
  VX_REQUIRE_TOOL("pdftotext");
  context_scope ctx;
  struct row {
    const char* name;
    std::string data;
    const char* content;  // what object 4 reads: new, old or (none)
    bool ambiguous;       // a section names object 4 ambiguously
  };
  std::vector<row> rows;
  {
    // A hybrid section whose table lists only object 0; its stream points
    // object 4 at the new content.
    int at = 0;
    std::string data = WithNewContent(&at);
    int stm = (int)data.size();
    data += XrefStream(6, {{4, 1, at, 0}}, "");
    int table = (int)data.size();
    data += "xref\n0 1\n" + Entry(0, true) + "trailer\n<< /Size 7 /Root 1 0 R /Prev " +
            std::to_string(StartXref(Base())) + " /XRefStm " + std::to_string(stm) +
            " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    rows.push_back({"hybrid, stream only", data, "new", false});
  }
  {
    // The table names object 4 twice, the new entry first.
    int at = 0;
    std::string data = WithNewContent(&at);
    int table = (int)data.size();
    // The other entry: the old content's offset.
    opened base(Base());
    int old = base.parser()->GetObjectOffset(4);
    auto twice = [&](int a, int b) {
      return data + "xref\n4 1\n" + Entry(a) + "4 1\n" + Entry(b) +
             "trailer\n<< /Size 6 /Root 1 0 R /Prev " + std::to_string(StartXref(Base())) +
             " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    };
    rows.push_back({"table names it twice, new first", twice(at, old), "new", true});
    rows.push_back({"table names it twice, new last", twice(old, at), "old", true});
  }
  {
    // A stream update that only frees object 4.
    std::string data = Base();
    int stm = (int)data.size();
    data += XrefStream(6, {{4, 0, 0, 65535}, {6, 1, stm, 0}},
                       "/Root 1 0 R /Prev " + std::to_string(StartXref(Base()))) +
            "startxref\n" + std::to_string(stm) + "\n%%EOF\n";
    rows.push_back({"stream frees it", data, "(none)", false});
  }
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.content, ContentOf(r.data));
    EXPECT_EQ(r.content, Poppler(r.data, std::to_string(&r - rows.data())));
    EXPECT_EQ(r.ambiguous, Ambiguous(r.data, 4));
  }
}

// An object stream naming one number twice: the entry's place decides
// which of them is read.
TEST(XrefUpdates, ObjectStreamMemberAtItsPlace) {
  context_scope ctx;
  for (int place : {0, 1}) {
    SCOPED_TRACE(place);
    // Object 5 twice in stream 6: a font, then a number.
    std::string data = "%PDF-1.5\n";
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
    std::vector<int> offsets;
    for (size_t i = 0; i < bodies.size(); i++) {
      offsets.push_back((int)data.size());
      data += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const std::string first = "<< /Which (first) >>", second = "<< /Which (second) >>";
    std::string header = "5 0 5 " + std::to_string(first.size() + 1) + " ";
    std::string stm = header + first + "\n" + second + "\n";
    int stm_at = (int)data.size();
    data += "6 0 obj\n<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Length " +
            std::to_string(stm.size()) + " >>\nstream\n" + stm + "\nendstream\nendobj\n";
    int xref = (int)data.size();
    data += XrefStream(7,
                       {{1, 1, offsets[0], 0},
                        {2, 1, offsets[1], 0},
                        {3, 1, offsets[2], 0},
                        {5, 2, 6, place},
                        {6, 1, stm_at, 0},
                        {7, 1, xref, 0}},
                       "/Root 1 0 R") +
            "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    opened f(data);
    ASSERT_NE(nullptr, f.doc());
    pdf_object* obj = f.doc()->GetIndirectObject(5);
    ASSERT_NE(nullptr, obj);
    ASSERT_NE(nullptr, obj->GetDict());
    EXPECT_EQ(place == 0 ? "first" : "second",
              std::string(obj->GetDict()->GetString("Which").c_str()));
    EXPECT_EQ((uint32_t)place + 1, f.parser()->GetObjectStreamIndex(5));
  }
}

// Helpers of the PDF object tests: parsing from text and writing back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_serial.h"
#include "pdf/pdf_syntax.h"

namespace pdftest {

inline std::string Str(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }
inline std::string Str(const vx_bytetext_buf& b) {
  return std::string((const char*)b.GetBuffer(), b.GetSize());
}
inline std::wstring WStr(const vx_wstring& s) { return std::wstring(s.c_str(), s.GetLength()); }

// Parses one object from the text (leniently, or strictly).
inline pdf_object* Parse(const std::string& text, pdf_indirect_objects* table = nullptr,
                         bool strict = false, int* end_pos = nullptr) {
  pdf_simple_memory_reader reader((const unsigned char*)text.data(), (int)text.size());
  pdf_syntax_parser parser;
  parser.SetFileStreamOption(0);
  parser.InitParser(&reader, 0);
  pdf_object* obj = strict ? parser.GetObjectByStrict(table, 0, 0) : parser.GetObject(table, 0, 0);
  if (end_pos) *end_pos = parser.GetPos();
  return obj;
}

// What FDF files and objects written into memory hold for the object.
inline std::string Write(const pdf_object* obj) {
  vx_bytetext_buf buf;
  EXPECT_TRUE(PDF_SerializeObject(buf, obj, PDF_SERIAL_STYLE_DEFAULT));
  return Str(buf);
}

struct destroyer {
  void operator()(pdf_object* obj) const {
    if (obj) obj->Destroy();
  }
};

}  // namespace pdftest

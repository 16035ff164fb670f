// Helpers of the content interpreter tests: running content over a list and
// reading a page's content bytes.
#pragma once

#include <string>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_stream_acc.h"

namespace contenttest {

// The page's content streams joined by a space, as the interpreter reads them.
inline std::string PageContent(pdf_dictionary* page) {
  std::string data;
  pdf_object* contents = page ? page->GetElementValue("Contents") : nullptr;
  if (!contents) return data;
  auto add = [&data](pdf_object* obj) {
    if (!obj || obj->GetType() != PDFOBJ_STREAM) return;
    pdf_stream_acc acc;
    acc.LoadAllData(static_cast<pdf_stream*>(obj), FALSE, 0, FALSE);
    if (acc.GetData()) data.append((const char*)acc.GetData(), acc.GetSize());
    data += ' ';
  };
  if (contents->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(contents);
    for (int i = 0; i < array->GetCount(); i++) add(array->GetElementValue(i));
  } else {
    add(contents);
  }
  return data;
}

}  // namespace contenttest

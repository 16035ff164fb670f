// The words of a page as form scripts count them (getPageNumWords,
// getPageNthWord): built once per page and kept, so that a script reading
// every word does not parse the page again for each one; built again when
// the page, its content streams or its resources change.
#ifndef JS_PAGEWORDS_H
#define JS_PAGEWORDS_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_document;

struct page_word_list {
  // Each word followed by the separators after it, in content order.
  std::vector<vx_wstring> m_Words;
  // The separators before the first word of the first text object (the
  // answer for word -1).
  vx_wstring m_Lead;
};

class page_word_cache {
 public:
  // The words of the page dictionary `page` of the document; the list
  // stays valid until the next call.
  const page_word_list& Get(pdf_document* document, pdf_dictionary* page);

 private:
  struct entry {
    std::string m_Stamp;
    page_word_list m_List;
  };
  // By page dictionary identity; a few pages at a time.
  std::map<uint64_t, entry> m_Pages;
};

// What the page's words are made from, as bytes to compare: the identities
// of the page, its resources and content streams, and each stream's data
// (its place in the file, or a hash of the bytes held in memory).
std::string PageWordStamp(pdf_dictionary* page);

#endif  // JS_PAGEWORDS_H

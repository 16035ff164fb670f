#include "Javascript_v8_3_27/src/PageWords.h"

#include <functional>
#include <string_view>

#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_textobj.h"

namespace {

// More pages than a script reads in turn; past it the cache starts over.
const size_t kMaxPages = 16;

enum CharClass : int { kSeparator, kSingle, kWordChar };

// Classed by the first code point: only the space separates; ideographs
// and what follows them in the code table stand alone; everything else,
// a character without Unicode included, continues a word.
CharClass Classify(const vx_wstring& text) {
  unsigned first = text.IsEmpty() ? 0u : static_cast<unsigned>(text[0]);
  if (first == 0x20) return kSeparator;
  if (first >= 0x2900) return kSingle;
  return kWordChar;
}

// Adds the characters of one text object to the list: each to the word it
// belongs to, those before the object's first word to `lead` when given.
// A character's text is its full Unicode text (a ligature gives several
// letters, a letter beyond the BMP one code point).
void AddWords(const pdf_pageobject_text* object, page_word_list& list, vx_wstring* lead) {
  const pdf_font* font = object->m_TextState.IsNull() ? nullptr : object->m_TextState->m_pFont;
  if (!font) return;
  size_t base = list.m_Words.size();
  size_t words = 0;
  bool open = false;
  int count = object->CountChars();
  for (int i = 0; i < count; i++) {
    uint32_t code = 0;
    float kerning = 0;
    object->GetCharInfo(i, code, kerning);
    vx_wstring text = font->UnicodeFromCharCode(code);
    switch (Classify(text)) {
      case kSeparator:
        open = false;
        break;
      case kSingle:
        words++;
        open = false;
        break;
      case kWordChar:
        if (!open) words++;
        open = true;
        break;
    }
    if (words == 0) {
      if (lead) *lead += text;
      continue;
    }
    if (list.m_Words.size() < base + words) list.m_Words.emplace_back();
    list.m_Words.back() += text;
  }
}

// The top-level text objects of the page, in content order.
void BuildWords(pdf_document* document, pdf_dictionary* dict, page_word_list& list) {
  pdf_page page;
  page.Load(document, dict, TRUE);
  page.ParseContent(nullptr);
  bool first = true;
  VX_POSITION pos = page.GetFirstObjectPosition();
  while (pos) {
    pdf_pageobject* object = page.GetNextObject(pos);
    if (!object || object->m_Type != PDFPAGE_TEXT) continue;
    AddWords(static_cast<pdf_pageobject_text*>(object), list, first ? &list.m_Lead : nullptr);
    first = false;
  }
}

void Append(std::string& stamp, uint64_t value) {
  stamp.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void AppendStream(std::string& stamp, const pdf_stream* stream) {
  if (!stream) {
    Append(stamp, 0);
    return;
  }
  Append(stamp, stream->GetIdentity());
  Append(stamp, stream->GetRawSize());
  if (stream->IsMemoryBased()) {
    const unsigned char* data = stream->GetMemoryData();
    std::string_view bytes(reinterpret_cast<const char*>(data), data ? stream->GetRawSize() : 0);
    Append(stamp, std::hash<std::string_view>()(bytes));
  } else {
    Append(stamp, reinterpret_cast<uintptr_t>(stream->GetFileReader()));
    Append(stamp, static_cast<uint64_t>(stream->GetFileOffset()));
  }
  const pdf_dictionary* dict = stream->GetDict();
  Append(stamp, dict ? dict->GetIdentity() : 0);
}

}  // namespace

std::string PageWordStamp(pdf_dictionary* page) {
  std::string stamp;
  Append(stamp, page->GetIdentity());
  pdf_object* resources = page->GetElementValue("Resources");
  Append(stamp, resources ? resources->GetIdentity() : 0);
  pdf_object* contents = page->GetElementValue("Contents");
  if (contents && contents->GetType() == PDFOBJ_STREAM) {
    AppendStream(stamp, static_cast<pdf_stream*>(contents));
  } else if (contents && contents->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(contents);
    Append(stamp, array->GetIdentity());
    for (int i = 0; i < array->GetCount(); i++) AppendStream(stamp, array->GetStream(i));
  }
  return stamp;
}

const page_word_list& page_word_cache::Get(pdf_document* document, pdf_dictionary* page) {
  std::string stamp = PageWordStamp(page);
  auto found = m_Pages.find(page->GetIdentity());
  if (found != m_Pages.end() && found->second.m_Stamp == stamp) return found->second.m_List;
  if (found == m_Pages.end() && m_Pages.size() >= kMaxPages) m_Pages.clear();
  entry& e = m_Pages[page->GetIdentity()];
  e.m_Stamp = stamp;
  e.m_List = page_word_list();
  BuildWords(document, page, e.m_List);
  return e.m_List;
}

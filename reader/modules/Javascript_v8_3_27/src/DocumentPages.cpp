// The Document members that work on pages: the words of a page's text and
// the page-assembly requests.
#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_textobj.h"

namespace {

const unsigned kExtractForAccessibility = 0x200;
const unsigned kModifyOrAssemble = 0x408;

enum CharClass { kSeparator, kSingle, kWordChar };

// A character's full Unicode text (a ligature gives several letters, a
// letter beyond the BMP one code point); empty when the font has none.
vx_wstring CharText(const pdf_font* font, uint32_t code) { return font->UnicodeFromCharCode(code); }

// Classed by the first code point: only the space separates; ideographs
// and what follows them in the code table stand alone; everything else,
// a character without Unicode included, continues a word.
CharClass Classify(const vx_wstring& text) {
  unsigned first = text.IsEmpty() ? 0u : static_cast<unsigned>(text[0]);
  if (first == 0x20) return kSeparator;
  if (first >= 0x2900) return kSingle;
  return kWordChar;
}

const pdf_font* FontOf(const pdf_pageobject_text* object) {
  return object->m_TextState.IsNull() ? nullptr : object->m_TextState->m_pFont;
}

// Walks the characters of one text object; `visit` gets each character's
// text and the number of words opened so far, this character's included.
template <class Visit>
int WalkWords(const pdf_pageobject_text* object, Visit visit) {
  const pdf_font* font = FontOf(object);
  if (!font) return 0;
  int words = 0;
  bool open = false;
  int count = object->CountChars();
  for (int i = 0; i < count; i++) {
    uint32_t code = 0;
    float kerning = 0;
    object->GetCharInfo(i, code, kerning);
    vx_wstring text = CharText(font, code);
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
    if (!visit(text, words)) break;
  }
  return words;
}

int CountWords(const pdf_pageobject_text* object) {
  if (!object) return 0;
  return WalkWords(object, [](const vx_wstring&, int) { return true; });
}

// Word k of the object followed by the separators after it; for k = -1
// the separators before the first word.
vx_wstring GetObjWordStr(const pdf_pageobject_text* object, int k) {
  VX_ASSERT(object != nullptr);
  vx_wstring word;
  WalkWords(object, [&](const vx_wstring& text, int words) {
    if (words == k + 1) word += text;
    return words <= k + 1;
  });
  return word;
}

// The text objects of one page, in content order, for the life of the
// reader.
class page_words {
 public:
  page_words(pdf_document* document, pdf_dictionary* dict) {
    m_Page.Load(document, dict, TRUE);
    m_Page.ParseContent(nullptr);
  }
  template <class Visit>
  void ForEachText(Visit visit) {
    VX_POSITION pos = m_Page.GetFirstObjectPosition();
    while (pos) {
      pdf_pageobject* object = m_Page.GetNextObject(pos);
      if (!object || object->m_Type != PDFPAGE_TEXT) continue;
      if (!visit(static_cast<pdf_pageobject_text*>(object))) return;
    }
  }

 private:
  pdf_page m_Page;
};

int IntArg(const CJS_Parameters& params, int index, int fallback) {
  if (params.GetSize() <= index || params[index].GetType() == VT_undefined) return fallback;
  return params[index];
}

}  // namespace

bool Document::getPageNumWords(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result,
                               vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (!(m_pDocument->GetPermissions() & kExtractForAccessibility)) return false;
  int page = IntArg(params, 0, 0);
  pdf_document* pdf = m_pDocument->GetPDFDocument();
  VX_ASSERT(pdf != nullptr);
  if (page < 0 || page >= pdf->GetPageCount()) return false;
  pdf_dictionary* dict = pdf->GetPage(page);
  if (!dict) return false;
  page_words words(pdf, dict);
  int total = 0;
  words.ForEachText([&](pdf_pageobject_text* text) {
    total += CountWords(text);
    return true;
  });
  result = CJS_Value(result.GetIsolate(), total);
  return true;
}

bool Document::getPageNthWord(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result,
                              vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (!(m_pDocument->GetPermissions() & kExtractForAccessibility)) return false;
  int page = IntArg(params, 0, 0);
  int index = IntArg(params, 1, 0);
  bool strip = params.GetSize() > 2 ? static_cast<bool>(params[2]) : true;
  if (page < 0) return false;
  pdf_document* pdf = m_pDocument->GetPDFDocument();
  if (!pdf || page >= pdf->GetPageCount()) return false;
  pdf_dictionary* dict = pdf->GetPage(page);
  if (!dict) return false;
  page_words words(pdf, dict);
  vx_wstring word;
  int before = 0;
  words.ForEachText([&](pdf_pageobject_text* text) {
    int count = CountWords(text);
    if (before + count > index) {
      word = GetObjWordStr(text, index - before);
      return false;
    }
    before += count;
    return true;
  });
  if (strip) {
    word.TrimLeft();
    word.TrimRight();
  }
  result = CJS_Value(result.GetIsolate(), word.c_str());
  return true;
}

bool Document::getPageNthWordQuads(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return false;
}

bool Document::deletePages(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                           vx_wstring&) {
  VX_ASSERT(cc != nullptr);
  VX_ASSERT(m_pDocument != nullptr);
  if (!(m_pDocument->GetPermissions() & kModifyOrAssemble)) return false;
  int start = 0;
  int end = 0;
  if (params.GetSize() == 1 && params[0].GetType() == VT_object) {
    v8::Isolate* isolate = params[0].GetIsolate();
    v8::Local<v8::Object> object = params[0];
    start = JS_ToInt32(JS_GetObjectElement(isolate, object, L"nStart"));
    end = JS_ToInt32(JS_GetObjectElement(isolate, object, L"nEnd"));
  } else {
    start = IntArg(params, 0, 0);
    end = IntArg(params, 1, 0);
  }
  int pages = m_pDocument->GetPageCount();
  start = start < 0 ? 0 : start >= pages ? pages - 1 : start;
  end = end < 0 ? 0 : end >= pages ? pages - 1 : end;
  int count = end >= start ? end - start + 1 : 1;
  return m_pDocument->DeletePages(start, count);
}

// Every context runs in safe mode: no file is read or written.
bool Document::extractPages(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return CJS_EmbedObj::IsSafeMode(cc);
}
bool Document::insertPages(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return CJS_EmbedObj::IsSafeMode(cc);
}
bool Document::replacePages(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return CJS_EmbedObj::IsSafeMode(cc);
}

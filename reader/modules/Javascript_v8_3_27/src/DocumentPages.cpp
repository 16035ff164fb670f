// The Document members that work on pages: the words of a page's text and
// the page-assembly requests.
#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_document.h"

namespace {

const unsigned kExtractForAccessibility = 0x200;
// Two bits, 0x400 and 0x8; either one is enough.
const unsigned kModifyOrAssemble = 0x408;

int IntArg(const CJS_Parameters& params, int index, int fallback) {
  // An explicit undefined counts as missing: getPageNthWord(undefined, 3) reads word 3 of page 0.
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
  // Pages count from 0, so a document of 10 pages accepts 0 to 9; anything else fails before the
  // page is looked up.
  if (page < 0 || page >= pdf->GetPageCount()) return false;
  pdf_dictionary* dict = pdf->GetPage(page);
  if (!dict) return false;
  // The same cache serves getPageNthWord, so the count given here fits the indexes accepted there.
  const page_word_list& words = m_PageWords.Get(pdf, dict);
  result = CJS_Value(result.GetIsolate(), static_cast<int>(words.m_Words.size()));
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
  const page_word_list& words = m_PageWords.Get(pdf, dict);
  vx_wstring word;
  // Index -1 asks for the text kept in m_Lead. Any other index out of range still succeeds with an
  // empty text: with 5 words, 0 to 4 give words and 5 gives "". Only a bad page fails.
  if (index == -1)
    word = words.m_Lead;
  else if (index >= 0 && static_cast<size_t>(index) < words.m_Words.size())
    word = words.m_Words[index];
  // Trims the local text, not the cached word, so a later call with strip off still gets the
  // blanks.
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
  // Both ends are clamped to the document, and an end before the start means one page. With 10
  // pages, -3 and 20 become 0 and 9, count 10; deletePages(4) has end 0, so count is 1 and only
  // page 4 goes.
  start = start < 0 ? 0 : start >= pages ? pages - 1 : start;
  end = end < 0 ? 0 : end >= pages ? pages - 1 : end;
  int count = end >= start ? end - start + 1 : 1;
  // Asked last, after the arguments were read and directly before the pages go, so the answer
  // describes the moment of the deletion.
  if (!MayRemove(cc, "deletePages")) return false;
  return m_pDocument->DeletePages(start, count);
}

// Every context runs in safe mode: no file is read or written.
bool Document::extractPages(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  // Here and in the two members below the arguments are not read and no page changes; the answer
  // is just the safe mode state.
  return CJS_EmbedObj::IsSafeMode(cc);
}
bool Document::insertPages(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return CJS_EmbedObj::IsSafeMode(cc);
}
bool Document::replacePages(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return CJS_EmbedObj::IsSafeMode(cc);
}

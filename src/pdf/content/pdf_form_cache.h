// The forms one page's parse has made, so that a form drawn many times
// alike (same stream, nesting level and inherited states) is parsed once
// and shared: a page whose forms each draw the next several times would
// otherwise parse and keep a copy per drawing, exponentially many. It also
// counts the form contents parsed, which bounds a parse that expands forms
// in place (text extraction), where nothing can be shared.
#ifndef PDF_FORM_CACHE_H
#define PDF_FORM_CACHE_H

#include <stdint.h>
#include <string.h>

#include <map>
#include <tuple>

#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_pageobjects.h"

class pdf_stream;

class pdf_form_cache {
 public:
  pdf_form_cache() {}
  ~pdf_form_cache() {
    for (auto& entry : m_Forms) entry.second.form->ReleaseShare();
  }
  pdf_form_cache(const pdf_form_cache&) = delete;
  pdf_form_cache& operator=(const pdf_form_cache&) = delete;

  // Counts one more form content parsed for the page: false past
  // PDF_CONTENT_MAX_FORM_PARSES, when the form is to be left out.
  bool CountParse() { return ++m_Parses <= PDF_CONTENT_MAX_FORM_PARSES; }

  // A new share of the form parsed for these inputs, or null.
  pdf_form* Find(const pdf_stream* stream, int level, const pdf_all_states& states) const {
    auto it = m_Forms.find(KeyOf(stream, level, states));
    return it == m_Forms.end() ? nullptr : it->second.form->AddShare();
  }
  // Keeps a share of a form parsed for these inputs.
  void Add(const pdf_stream* stream, int level, const pdf_all_states& states, pdf_form* form) {
    entry& e = m_Forms[KeyOf(stream, level, states)];
    if (e.form) e.form->ReleaseShare();
    e.form = form->AddShare();
    // The states are held so that their addresses, part of the key, are
    // not reused by other states while the cache lives.
    e.states.CopyStates(states);
  }

 private:
  // The text state by value: every "cm" makes a new one, yet its matrices
  // are set afresh wherever the form shows text. Numbers compare by their
  // bits, which order even NaN.
  typedef std::tuple<const void*, int, const void*, const void*, const void*, uint32_t, uint32_t,
                     uint32_t, int>
      key;
  static uint32_t Bits(float v) {
    uint32_t bits;
    memcpy(&bits, &v, sizeof(bits));
    return bits;
  }
  static key KeyOf(const pdf_stream* stream, int level, const pdf_all_states& states) {
    const pdf_text_state_data* text = states.m_TextState.GetObject();
    return key(stream, level, states.m_GraphState.GetObject(), states.m_ColorState.GetObject(),
               text ? (const void*)text->m_pFont : nullptr, text ? Bits(text->m_FontSize) : 0,
               text ? Bits(text->m_CharSpace) : 0, text ? Bits(text->m_WordSpace) : 0,
               text ? text->m_TextMode : -1);
  }
  struct entry {
    pdf_form* form = nullptr;
    pdf_graphic_states states;
  };
  std::map<key, entry> m_Forms;
  int64_t m_Parses = 0;
};

#endif  // PDF_FORM_CACHE_H

// Text pages of parsed pages, and what pdftotext extracts from the same
// pages, for comparing the two.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../content/text_unicode.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_textpage.h"
#include "test_support.h"

namespace textpage {

// A loaded and parsed page with its text page; with `annots`, the text of
// its annotations' normal appearances follows, as pdftotext adds it.
struct parsed_page {
  parsed_page(pdf_document* doc, int index, bool annots = false) {
    pdf_dictionary* dict = doc->GetPage(index);
    if (!dict) return;
    page.Load(doc, dict, FALSE);
    page.ParseContent(nullptr);
    pdf_rect box = page.GetPageBBox();
    text.AddObjects(&page, nullptr, &box);
    if (annots) AddAnnots(doc, dict);
    ok = true;
  }
  ~parsed_page() {
    for (pdf_form* f : forms) f->ReleaseShare();
  }
  void AddAnnots(pdf_document* doc, pdf_dictionary* dict) {
    pdf_array* list = dict->GetArray("Annots");
    for (int i = 0; list && i < list->GetCount(); i++) {
      pdf_dictionary* annot = list->GetDict(i);
      pdf_dictionary* ap = annot ? annot->GetDict("AP") : nullptr;
      if (!ap || (annot->GetInteger("F", 0) & 2)) continue;
      pdf_stream* normal = ap->GetStream("N");
      if (!normal && ap->GetDict("N")) normal = ap->GetDict("N")->GetStream(annot->GetString("AS"));
      if (!normal) continue;
      pdf_form* form = new pdf_form(doc, page.m_pResources, normal);
      form->ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
      forms.push_back(form);
      text.AddForm(form, nullptr, nullptr);
    }
  }
  pdf_page page;
  pdf_textpage text;
  std::vector<pdf_form*> forms;
  bool ok = false;
};

inline std::string Utf8(const vx_wstring& text) {
  vx_string bytes = text.UTF8Encode();
  return std::string(bytes.c_str(), bytes.GetLength());
}

// Runs of white space as one space, none at either end.
inline std::string Normalise(const std::string& s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if ((unsigned char)c <= ' ') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Code points of a UTF-8 text, white space left out.
// Direction marks and embeddings pdftotext adds around right-to-left
// text are not in the page.
inline bool IsDirectionMark(uint32_t u) {
  return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E);
}

inline std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (uint32_t u : textunicode::DecodeUtf8(s)) {
    u = textunicode::FoldAccent(u);
    if (u > ' ' && !IsDirectionMark(u)) out.push_back(u);
  }
  return out;
}

// How many code points of `a` `b` lacks (counted with their repeats).
inline int CountMissing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                        std::string* sample = nullptr) {
  std::map<uint32_t, int> have;
  for (uint32_t u : b) have[u]++;
  int missing = 0;
  for (uint32_t u : a) {
    if (have[u]-- > 0) continue;
    missing++;
    if (sample && sample->size() < 40) textunicode::AppendUtf8(*sample, u);
  }
  return missing;
}

// pdftotext's text of one page (1-based), with -raw or -bbox options.
inline bool Pdftotext(const std::string& path, int page, const std::string& options,
                      std::string* out) {
  std::string n = std::to_string(page);
  return vxtest::RunCommand("pdftotext -q " + options + " -nopgbrk -f " + n + " -l " + n + " " +
                                vxtest::ShellQuote(path) + " - 2>/dev/null",
                            out) == 0;
}

// True when pdftotext refuses the file: its permissions forbid copying.
inline bool CopyRefused(const std::string& path) {
  std::string err;
  vxtest::RunCommand("pdftotext -l 1 " + vxtest::ShellQuote(path) + " - 2>&1 >/dev/null", &err);
  return err.find("Copying of text from this document is not allowed") != std::string::npos;
}

// True when pdftotext cannot read the file's pages (a broken page tree it
// does not repair): it finds no text at all and reports syntax errors.
inline bool ToolCannotRead(const std::string& path) {
  std::string out, err;
  vxtest::RunCommand("pdftotext -q " + vxtest::ShellQuote(path) + " - 2>/dev/null", &out);
  for (char c : out)
    if ((unsigned char)c > ' ') return false;
  vxtest::RunCommand("pdftotext " + vxtest::ShellQuote(path) + " - 2>&1 >/dev/null", &err);
  return err.find("Syntax Error") != std::string::npos;
}

struct word_box {
  double left, top, right, bottom;  // points from the page's top-left corner
  std::string text;
};

inline std::vector<word_box> PdftotextWords(const std::string& path, int page, bool* ok) {
  std::string out;
  *ok = Pdftotext(path, page, "-bbox", &out);
  std::vector<word_box> words;
  static const std::regex tag(
      "<word xMin=\"([-0-9.e]+)\" yMin=\"([-0-9.e]+)\" xMax=\"([-0-9.e]+)\" "
      "yMax=\"([-0-9.e]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), tag); it != std::sregex_iterator();
       ++it)
    words.push_back({atof((*it)[1].str().c_str()), atof((*it)[2].str().c_str()),
                     atof((*it)[3].str().c_str()), atof((*it)[4].str().c_str()), (*it)[5].str()});
  return words;
}

}  // namespace textpage

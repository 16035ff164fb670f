// Page labels: the catalog's "PageLabels" number tree read as label ranges.
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_nametree.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"

namespace {

// Roman numerals from 1000000 on would only repeat "m" further.
const int kRomanModulo = 1000000;
const int kLetterRepeatModulo = 1000;

vx_wstring Roman(int64_t v, bool upper) {
  vx_wstring out;
  v %= kRomanModulo;
  if (v <= 0) return out;
  static const struct {
    int value;
    const wchar_t* text;
  } kDigits[] = {{1000, L"m"}, {900, L"cm"}, {500, L"d"}, {400, L"cd"}, {100, L"c"},
                 {90, L"xc"},  {50, L"l"},   {40, L"xl"}, {10, L"x"},   {9, L"ix"},
                 {5, L"v"},    {4, L"iv"},   {1, L"i"}};
  for (const auto& d : kDigits) {
    while (v >= d.value) {
      out += d.text;
      v -= d.value;
    }
  }
  if (upper) out.MakeUpper();
  return out;
}

vx_wstring Letters(int64_t v, bool upper) {
  vx_wstring out;
  if (v <= 0) return out;
  wchar_t letter = (wchar_t)((upper ? L'A' : L'a') + (v - 1) % 26);
  int64_t repeat = ((v - 1) / 26 + 1) % kLetterRepeatModulo;
  for (int64_t i = 0; i < repeat; i++) out += letter;
  return out;
}

// The label of a page in the range starting at `first` with the dictionary.
vx_wstring RangeLabel(const pdf_object* value, int first, int page) {
  if (!value || value->GetType() != PDFOBJ_DICTIONARY) return vx_wstring::FromInteger(page + 1);
  const pdf_dictionary* range = (const pdf_dictionary*)value;
  vx_wstring label;
  if (range->KeyExist("P")) label = range->GetUnicodeText("P");
  // 64-bit: St and the page offset come from the file and may be anything.
  int64_t v = (int64_t)range->GetInteger("St", 1) + page - first;
  vx_string style = range->GetString("S");
  if (style == "D") {
    char digits[24];
    snprintf(digits, sizeof(digits), "%lld", (long long)v);
    label += vx_wstring::FromASCII(digits);
  } else if (style == "R" || style == "r") {
    label += Roman(v, style == "R");
  } else if (style == "A" || style == "a") {
    label += Letters(v, style == "A");
  }
  return label;
}

struct label_range {
  int first;
  pdf_object* value;
};

// The ranges sorted by first page (stable, so a damaged tree's duplicate
// keys keep tree order and the first one wins as in a lookup).
std::vector<label_range> Ranges(pdf_dictionary* catalog) {
  std::vector<label_range> ranges;
  pdf_number_tree tree(catalog ? catalog->GetDict("PageLabels") : nullptr);
  vx_array_tmpl<int> keys;
  vx_array_tmpl<pdf_object*> values;
  int n = tree.GetPairs(keys, values);
  for (int i = 0; i < n; i++) ranges.push_back({keys[i], values[i]});
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const label_range& a, const label_range& b) { return a.first < b.first; });
  return ranges;
}

// Leading decimal digits (after white space and a sign), as a page number;
// -1 when there are none or the value is out of range.
int64_t LeadingNumber(const vx_stringc& text) {
  int i = 0, n = text.GetLength();
  while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) i++;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  bool any = false;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; i++) {
    any = true;
    v = v * 10 + (text[i] - '0');
    if (v > INT32_MAX) return -1;
  }
  return !any || negative ? -1 : v;
}

}  // namespace

vx_wstring pdf_page_label::GetLabel(int page_index) const {
  pdf_dictionary* catalog = m_pDocument ? m_pDocument->GetRoot() : nullptr;
  if (!catalog) return vx_wstring();
  // One walk for the greatest key not above the page, rather than a lookup
  // per page below it.
  pdf_number_tree tree(catalog->GetDict("PageLabels"));
  int first = 0;
  pdf_object* value = page_index >= 0 ? tree.LookupFloor(page_index, first) : nullptr;
  if (!value) return vx_wstring::FromInteger(page_index + 1);
  return RangeLabel(value, first, page_index);
}

int pdf_page_label::GetPageByLabel(const vx_stringc& label) const {
  pdf_dictionary* catalog = m_pDocument ? m_pDocument->GetRoot() : nullptr;
  if (!catalog) return -1;
  int count = m_pDocument->GetPageCount();
  std::vector<label_range> ranges = Ranges(catalog);
  size_t r = 0;
  const label_range* current = nullptr;
  for (int page = 0; page < count; page++) {
    while (r < ranges.size() && ranges[r].first <= page) {
      if (!current || ranges[r].first != current->first) current = &ranges[r];
      r++;
    }
    vx_wstring text = current ? RangeLabel(current->value, current->first, page)
                              : vx_wstring::FromInteger(page + 1);
    vx_string bytes = PDF_EncodeText(text.c_str(), text.GetLength());
    if (bytes == label) return page;
  }
  int64_t number = LeadingNumber(label);
  return number >= 1 && number <= count ? (int)(number - 1) : -1;
}

int pdf_page_label::GetPageByLabel(const wchar_t* label) const {
  vx_string bytes = PDF_EncodeText(label ? label : L"");
  return GetPageByLabel(bytes.AsStringC());
}

VX_BOOL pdf_page_label::SetRange(int first_page, const vx_stringc& style, const wchar_t* prefix,
                                 int start) {
  pdf_dictionary* catalog = m_pDocument ? m_pDocument->GetRoot() : nullptr;
  if (!catalog || first_page < 0 || start < 1) return FALSE;
  if (!(style.IsEmpty() || style == "D" || style == "R" || style == "r" || style == "A" ||
        style == "a"))
    return FALSE;
  pdf_dictionary* root = catalog->GetDict("PageLabels");
  if (!root) {
    if (catalog->KeyExist("PageLabels")) return FALSE;  // something else is stored there
    root = new pdf_dictionary;
    root->SetAt("Nums", new pdf_array);
    catalog->SetAtReference("PageLabels", m_pDocument, m_pDocument->AddIndirectObject(root));
    if (first_page > 0) {
      // The pages before the new range keep the labels they had.
      pdf_dictionary* plain = new pdf_dictionary;
      plain->SetAtName("S", "D");
      pdf_number_tree(root).SetValue(m_pDocument, 0, plain);
    }
  }
  pdf_dictionary* range = new pdf_dictionary;
  if (!style.IsEmpty()) range->SetAtName("S", style);
  if (prefix && *prefix) range->SetAt("P", new pdf_string(vx_wstring(prefix)));
  if (start != 1) range->SetAtInteger("St", start);
  return pdf_number_tree(root).SetValue(m_pDocument, first_page, range);
}

VX_BOOL pdf_page_label::RemoveRange(int first_page) {
  pdf_dictionary* catalog = m_pDocument ? m_pDocument->GetRoot() : nullptr;
  if (!catalog) return FALSE;
  return pdf_number_tree(catalog->GetDict("PageLabels")).Remove(first_page);
}

// Field names typed by users: validation against the form's fields, the
// normal form, and the encoding of partial names in the document.
#include "pdf/pdf_interform.h"
#include "pdf/pdf_text.h"

#include <unordered_set>

namespace {

const int kMaxEncodeDepth = 32;

// `prefix` is a proper prefix of `name` and the next character of `name`
// is a dot: a field named `prefix` would sit above one named `name`.
bool IsParentName(const vx_wstring& prefix, const vx_wstring& name) {
  int n = prefix.GetLength();
  if (n >= name.GetLength() || name[n] != L'.') return false;
  return vx_wstringc(name.c_str(), n) == prefix.AsStringC();
}

bool PartNeedsUnicode(const vx_wstringc& part) {
  vx_string bytes = PDF_EncodeText(part.GetPtr(), part.GetLength());
  return bytes.GetLength() >= 2 && (unsigned char)bytes[0] == 0xFE &&
         (unsigned char)bytes[1] == 0xFF;
}

bool IsUnicodeBytes(const vx_string& bytes) {
  return bytes.GetLength() >= 2 && (unsigned char)bytes[0] == 0xFE &&
         (unsigned char)bytes[1] == 0xFF;
}

// Every field of the tree in index order (pre-order, a field hiding what
// lies below it, the same depth bound), in one walk: looking fields up by
// index one at a time costs a walk each, and a rename checks every field.
template <typename Visit>
bool AnyField(const pdf_field_tree::tree_node* node, int depth, Visit& visit) {
  if (!node || depth > PDF_FORM_MAX_DEPTH) return false;
  if (node->m_pField) return visit(node->m_pField);
  for (int i = 0; i < node->m_Children.GetSize(); i++) {
    if (AnyField(node->m_Children[i], depth + 1, visit)) return true;
  }
  return false;
}

}  // namespace

int NeedPDFEncodeForFieldFullName(const vx_wstring& name) {
  const wchar_t* text = name.c_str();
  int len = name.GetLength();
  int pos = 0;
  while (pos < len) {
    if (text[pos] == L'.') pos++;
    int end = pos;
    while (end < len && text[end] != L'.') end++;
    if (PartNeedsUnicode(vx_wstringc(text + pos, end - pos))) return 1;
    pos = end;
  }
  return 0;
}

namespace {

// Each node once: a Kids array listing a node twice (or an ancestor) would
// otherwise double the walk on every level.
int NeedEncodeBelow(pdf_dictionary* dict, int depth, std::unordered_set<pdf_dictionary*>& seen) {
  if (!dict || depth > kMaxEncodeDepth || !seen.insert(dict).second) return 0;
  if (IsUnicodeBytes(dict->GetString("T"))) return 1;
  pdf_array* kids = dict->GetArray("Kids");
  for (int i = 0; kids && i < kids->GetCount(); i++) {
    if (NeedEncodeBelow(kids->GetDict(i), depth + 1, seen)) return 1;
  }
  return 0;
}

}  // namespace

// UTF-16BE with its byte-order mark; characters beyond U+FFFF become
// surrogate pairs, so no character is cut down to another one.
void EncodeFieldName(const vx_wstring& name, vx_string& out) {
  out = vx_string("\xFE\xFF", 2);
  auto unit = [&out](unsigned int u) {
    out += (char)((u >> 8) & 0xFF);
    out += (char)(u & 0xFF);
  };
  for (int i = 0; i < name.GetLength(); i++) {
    unsigned int c = (unsigned int)name[i];
    if (c > 0xFFFF && c <= 0x10FFFF) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c & 0xFFFF);
    }
  }
}

namespace {

void EncodeNamesBelow(pdf_dictionary* dict, int depth, std::unordered_set<pdf_dictionary*>& seen) {
  if (!dict || depth > kMaxEncodeDepth || !seen.insert(dict).second) return;
  vx_string bytes = dict->GetString("T");
  if (!bytes.IsEmpty() && !IsUnicodeBytes(bytes)) {
    vx_string encoded;
    EncodeFieldName(PDF_DecodeText(bytes), encoded);
    dict->SetAtString("T", encoded);
  }
  pdf_array* kids = dict->GetArray("Kids");
  for (int i = 0; kids && i < kids->GetCount(); i++)
    EncodeNamesBelow(kids->GetDict(i), depth + 1, seen);
}

}  // namespace

int NeedPDFEncodeForFieldTree(pdf_dictionary* dict, int depth) {
  std::unordered_set<pdf_dictionary*> seen;
  return NeedEncodeBelow(dict, depth, seen);
}

void UpdateEncodeFieldName(pdf_dictionary* dict, int depth) {
  std::unordered_set<pdf_dictionary*> seen;
  EncodeNamesBelow(dict, depth, seen);
}

int pdf_interactive_form::CompareFieldName(const vx_wstring& name1, const vx_wstring& name2) {
  int n1 = name1.GetLength(), n2 = name2.GetLength();
  if (n1 == n2) return name1 == name2 ? 1 : 0;
  int k = 0;
  while (k < n1 && k < n2 && name1[k] == name2[k]) k++;
  if (k == n1) return 2;
  if (k == n2) return 3;
  return 0;
}

int pdf_interactive_form::CompareFieldName(const vx_string& name1, const vx_string& name2) {
  int n1 = name1.GetLength(), n2 = name2.GetLength();
  if (n1 == n2) return name1 == name2 ? 1 : 0;
  int k = 0;
  while (k < n1 && k < n2 && name1[k] == name2[k]) k++;
  if (k == n1) return 2;
  if (k == n2) return 3;
  return 0;
}

// One pass of validation: `result` (the normal form so far) against the
// fields it could clash with. The parent/child tests need the whole name, so
// they run on the last pass only, and on the normalised name: " a" is "a" as
// far as a field "a.b" is concerned. Only the nodes along the name's own path
// and the subtree below it can clash, so the check walks those instead of
// every field: renaming each field of a large form stays linear.
bool pdf_interactive_form::NameConflicts(const vx_wstring& result, bool last_pass, int kind,
                                         const pdf_form_field* excluded_field,
                                         const pdf_form_control* excluded_control) const {
  auto conflicts = [&](pdf_form_field* field) {
    if (field == excluded_field && !(excluded_control && field->CountControls() >= 2)) return false;
    vx_wstring full = field->GetFullName();
    if (full.GetLength() == result.GetLength())
      return full == result && field->GetFieldType() != kind;
    if (!last_pass) return false;
    return IsParentName(result, full) || IsParentName(full, result);
  };
  if (result.IsEmpty()) return false;
  // A field on a node above the name hides everything below it, as in the
  // walk of the whole tree; it is the only field that can clash.
  const wchar_t* text = result.c_str();
  int len = result.GetLength();
  int depth = 0;
  for (int i = 0; i < len; i++) {
    if (text[i] != L'.') continue;
    if (++depth > PDF_FORM_MAX_DEPTH) return false;
    const pdf_field_tree::tree_node* above = m_pFieldTree->FindNode(vx_wstring(text, i));
    if (!above) return false;
    if (above->m_pField) return conflicts(above->m_pField);
  }
  const pdf_field_tree::tree_node* node = m_pFieldTree->FindNode(result);
  if (!node) return false;
  return AnyField(node, depth + 1, conflicts);
}

VX_BOOL pdf_interactive_form::ValidateFieldName(vx_wstring& name, int kind,
                                                const pdf_form_field* excluded_field,
                                                const pdf_form_control* excluded_control) {
  if (name.IsEmpty()) return FALSE;
  const wchar_t* text = name.c_str();
  int len = name.GetLength();
  vx_wstring result;
  int pos = 0;
  for (;;) {
    while (pos < len && (text[pos] == L'.' || text[pos] == L' ')) pos++;
    if (pos < len && !result.IsEmpty()) result += L'.';
    int end = pos;
    while (end < len && text[end] != L'.') end++;
    result += vx_wstring(text + pos, end - pos);
    int keep = result.GetLength();
    while (keep > 0 && (result[keep - 1] == L' ' || result[keep - 1] == L'.')) keep--;
    if (keep < result.GetLength()) result = result.Left(keep);
    pos = end;
    bool last = pos >= len;
    if (NameConflicts(result, last, kind, excluded_field, excluded_control)) return FALSE;
    if (last) break;
  }
  if (result.IsEmpty()) return FALSE;
  name = result;
  return TRUE;
}

VX_BOOL pdf_interactive_form::ValidateFieldName(vx_wstring& name, int kind) {
  return ValidateFieldName(name, kind, nullptr, nullptr);
}

VX_BOOL pdf_interactive_form::ValidateFieldName(const pdf_form_field* field, vx_wstring& name) {
  if (!field || name.IsEmpty()) return FALSE;
  return ValidateFieldName(name, field->GetFieldType(), field, nullptr);
}

VX_BOOL pdf_interactive_form::ValidateFieldName(const pdf_form_control* control, vx_wstring& name) {
  if (!control || name.IsEmpty() || !control->GetField()) return FALSE;
  return ValidateFieldName(name, control->GetField()->GetFieldType(), control->GetField(), control);
}

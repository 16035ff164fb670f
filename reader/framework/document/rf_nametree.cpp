/*
 * Lists, sets and removes the entries of one category in the catalog's Names dictionary. The work
 * starts at GetRoot, and only SetName asks it to create what is missing. Walks down the Kids
 * remember the nodes they have visited, so a tree that loops back on itself still ends. A Names
 * array holds key and value in turn, so adding or removing an entry always moves two elements.
 */
#include <string.h>

#include <set>
#include <vector>

#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"

namespace {

// Walks depth first, which keeps the tree's order. Null nodes, nodes already seen and levels
// deeper than 32 are passed over without an error.
void Collect(pdf_dictionary* node, int depth, std::set<pdf_dictionary*>& seen,
             vx_objectarray_tmpl<vx_wstring>& names, vx_array_tmpl<pdf_object*>& values) {
  if (!node || depth > 32 || !seen.insert(node).second) return;
  pdf_array* pairs = node->GetArray("Names");
  // With five elements the pairs at 0 and 2 are read and the fifth, which has no value, is
  // ignored.
  for (int i = 0; pairs && i + 1 < pairs->GetCount(); i += 2) {
    pdf_object* key = pairs->GetElementValue(i);
    if (!key || key->GetType() != PDFOBJ_STRING) continue;
    names.Add(PDF_DecodeText(key->GetString()));
    // Added even when null, so that names and values stay parallel by index.
    values.Add(pairs->GetElementValue(i + 1));
  }
  pdf_array* kids = node->GetArray("Kids");
  for (int i = 0; kids && i < kids->GetCount(); i++)
    Collect(kids->GetDict(i), depth + 1, seen, names, values);
}

// Byte order, as name trees sort their keys (text strings may hold NULs).
int CompareKeys(const vx_string& a, const vx_string& b) {
  int la = a.GetLength(), lb = b.GetLength();
  int n = la < lb ? la : lb;
  if (n > 0) {
    int cmp = memcmp(a.c_str(), b.c_str(), (size_t)n);
    if (cmp) return cmp;
  }
  // Reached when one key begins with the other: the shorter sorts first, so "ab" against "abc"
  // gives -1.
  return la - lb;
}

}  // namespace

pdf_dictionary* CRF_NameTree::GetRoot(int create) const {
  pdf_dictionary* catalog = m_pDocument ? m_pDocument->GetRoot() : nullptr;
  if (!catalog) return nullptr;
  pdf_dictionary* names = catalog->GetDict("Names");
  if (!names) {
    if (!create) return nullptr;
    names = new pdf_dictionary;
    catalog->SetAt("Names", names);
  }
  pdf_dictionary* root = names->GetDict(m_Category);
  if (!root && create) {
    root = new pdf_dictionary;
    // An empty Names array makes the new root a leaf, where SetName's walk stops at once.
    root->SetAt("Names", new pdf_array);
    names->SetAt(m_Category, root);
  }
  return root;
}

int CRF_NameTree::EnumerateAllNames(vx_objectarray_tmpl<vx_wstring>& names,
                                    vx_array_tmpl<pdf_object*>& values) const {
  std::set<pdf_dictionary*> seen;
  Collect(GetRoot(0), 0, seen, names, values);
  return values.GetSize();
}

int CRF_NameTree::SetName(const vx_wstring& name, uint32_t objnum) {
  pdf_dictionary* root = GetRoot(1);
  if (!root || !objnum) return 0;
  vx_string key = PDF_EncodeText(name.c_str(), name.GetLength());
  // Down to the first leaf whose upper limit is not below the key, else the
  // last one: that keeps the leaves in order.
  std::vector<pdf_dictionary*> path;
  std::set<pdf_dictionary*> seen;
  pdf_dictionary* node = root;
  for (;;) {
    if (path.size() > 32 || !seen.insert(node).second) return 0;
    path.push_back(node);
    pdf_array* kids = node->GetArray("Kids");
    if (!kids) break;
    pdf_dictionary* next = nullptr;
    for (int i = 0; i < kids->GetCount(); i++) {
      pdf_dictionary* kid = kids->GetDict(i);
      if (!kid) continue;
      // Set before the limits are tested, so the last kid remains the choice if none fits. With
      // upper limits f, m and t, key "h" stops at the second kid, and "z" ends up in the third.
      next = kid;
      pdf_array* limits = kid->GetArray("Limits");
      if (limits && limits->GetCount() >= 2 && CompareKeys(key, limits->GetString(1)) <= 0) break;
    }
    if (!next) return 0;
    node = next;
  }
  pdf_array* pairs = node->GetArray("Names");
  if (!pairs) {
    pairs = new pdf_array;
    node->SetAt("Names", pairs);
  }
  // Rounded down to a pair boundary: with five elements a key that sorts last goes in at 4, not at
  // 5, which keeps keys on even positions.
  int at = pairs->GetCount() & ~1;
  for (int i = 0; i + 1 < pairs->GetCount(); i += 2) {
    int cmp = CompareKeys(pairs->GetString(i), key);
    if (cmp == 0) {
      // An existing name keeps its key and only its value is replaced, so the limits need no
      // change.
      pairs->RemoveAt(i + 1);
      pairs->InsertAt(i + 1, new pdf_reference(m_pDocument, objnum));
      return 1;
    }
    if (cmp > 0) {
      at = i;
      break;
    }
  }
  pairs->InsertAt(at, new pdf_string(key));
  pairs->InsertAt(at + 1, new pdf_reference(m_pDocument, objnum));
  // Readers look names up by the ranges: every node below the root must
  // still cover its keys.
  for (size_t i = 1; i < path.size(); i++) {
    pdf_array* limits = path[i]->GetArray("Limits");
    if (!limits || limits->GetCount() < 2) {
      limits = new pdf_array;
      limits->AddString(key);
      limits->AddString(key);
      path[i]->SetAt("Limits", limits);
      continue;
    }
    if (CompareKeys(key, limits->GetString(0)) < 0) limits->SetAt(0, new pdf_string(key));
    if (CompareKeys(key, limits->GetString(1)) > 0) limits->SetAt(1, new pdf_string(key));
  }
  return 1;
}

int CRF_NameTree::RemoveName(const vx_wstring& name) {
  pdf_dictionary* root = GetRoot(0);
  pdf_array* pairs = root ? root->GetArray("Names") : nullptr;
  vx_string key = PDF_EncodeText(name.c_str(), name.GetLength());
  for (int i = 0; pairs && i + 1 < pairs->GetCount(); i += 2) {
    if (pairs->GetString(i) == key) {
      // The value goes first; removing the key first would shift the value down to i.
      pairs->RemoveAt(i + 1);
      pairs->RemoveAt(i);
      return 1;
    }
  }
  return 0;
}

// Removes every entry whose value is this very object, under whatever name, and returns how many
// there were. Equal but separate objects do not match.
int CRF_NameTree::RemoveValue(pdf_object* value) {
  pdf_object* target = value ? value->GetDirect() : nullptr;
  if (!target) return 0;
  std::vector<pdf_dictionary*> stack;
  std::set<pdf_dictionary*> seen;
  int removed = 0;
  if (pdf_dictionary* root = GetRoot(0)) stack.push_back(root);
  while (!stack.empty()) {
    pdf_dictionary* node = stack.back();
    stack.pop_back();
    if (!seen.insert(node).second || seen.size() > 100000) continue;
    pdf_array* pairs = node->GetArray("Names");
    // The index moves on only when nothing was removed, since after a removal the next pair has
    // slid into position i.
    for (int i = 0; pairs && i + 1 < pairs->GetCount();) {
      if (pairs->GetElementValue(i + 1) == target) {
        pairs->RemoveAt(i + 1);
        pairs->RemoveAt(i);
        removed++;
      } else {
        i += 2;
      }
    }
    pdf_array* kids = node->GetArray("Kids");
    for (int i = 0; kids && i < kids->GetCount(); i++) {
      if (pdf_dictionary* kid = kids->GetDict(i)) stack.push_back(kid);
    }
  }
  return removed;
}

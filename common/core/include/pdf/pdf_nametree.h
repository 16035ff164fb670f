// Name trees (keyed collections under the catalog's "Names" dictionary, such
// as "Dests" or "JavaScript") and number-tree lookup (page labels).
//
// Both are light wrappers around a node dictionary they do not own; every
// walk is bounded in depth (32 levels) and visits a node at most once, so
// damaged trees whose kids loop back end cleanly.
#ifndef PDF_NAMETREE_H
#define PDF_NAMETREE_H

#include "vx/vx_array.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_array;
class pdf_dictionary;
class pdf_indirect_objects;
class pdf_object;

class pdf_name_tree {
 public:
  // Wraps a tree's root node (may be null: an absent tree).
  explicit pdf_name_tree(pdf_dictionary* root = nullptr) : m_pRoot(root) {}
  // The catalog's "Names" dictionary's `category` tree; no root when any step
  // is missing.
  pdf_name_tree(const pdf_dictionary* catalog, const vx_stringc& category);

  pdf_dictionary* GetRoot() const { return m_pRoot; }

  // Number of names in the tree.
  int GetCount() const;
  // Position of the name in tree order, or -1.
  int GetIndex(const vx_wstring& name) const;
  // The resolved value stored under the name, or null.
  pdf_object* LookupValue(const vx_wstring& name) const;
  // The resolved value at a position, with its key; null past the end.
  pdf_object* LookupValue(int index, vx_wstring& name) const;

  // Adds the name with the value (taken over) to the category's tree, or
  // replaces an existing name's value, creating the catalog's "Names"
  // dictionary and the tree (as an indirect object of `objects`) when
  // missing. The leaf that receives a new name and every "Limits" above it
  // are kept consistent so that the name can be found again. Returns the
  // position of the name, or -1 for a null value (nothing changes).
  static int SetValue(pdf_indirect_objects* objects, pdf_dictionary* catalog,
                      const vx_stringc& category, const vx_wstring& name, pdf_object* value);
  // Removes the pair named `name`, or at `index` when the name is empty.
  // 1 when a pair was removed.
  int Remove(int index, const vx_wstring& name);

  // A named destination: the text name in this ("Dests") tree, else its raw
  // bytes in the catalog's older "Dests" dictionary. An array value is the
  // destination; a dictionary gives its "D" array; else null.
  pdf_array* LookupNamedDest(const pdf_dictionary* catalog, const vx_stringc& name) const;
  // As LookupNamedDest for the exact name; failing that, the first entry of
  // the catalog's "Dests" dictionary whose key contains the text.
  pdf_array* LookupNamedDestByFuzzyMatch(const pdf_dictionary* catalog,
                                         const vx_wstring& name) const;

  pdf_dictionary* m_pRoot;
};

class pdf_number_tree {
 public:
  explicit pdf_number_tree(pdf_dictionary* root = nullptr) : m_pRoot(root) {}

  // The resolved value stored under the key, or null.
  pdf_object* LookupValue(int key) const;
  // The value under the greatest key not above `key` (its key in `found`),
  // or null when every key is above it.
  pdf_object* LookupFloor(int key, int& found) const;
  // Every pair in tree order (resolved values); the number of pairs.
  int GetPairs(vx_array_tmpl<int>& keys, vx_array_tmpl<pdf_object*>& values) const;

  // Adds the key with the value (taken over; an indirect value is stored as a
  // reference into `objects`) or replaces the value of an existing key, in
  // the leaf whose range holds the key, widening the "Limits" above it.
  // 0 for a null value or a tree without root (the value is released).
  VX_BOOL SetValue(pdf_indirect_objects* objects, int key, pdf_object* value);
  // Removes the pair with the key; 1 when one was removed.
  VX_BOOL Remove(int key);

  pdf_dictionary* m_pRoot;
};

#endif  // PDF_NAMETREE_H

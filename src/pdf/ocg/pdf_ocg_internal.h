// Helpers shared by the optional-content sources.
#ifndef PDF_OCG_INTERNAL_H
#define PDF_OCG_INTERNAL_H

#include "pdf/pdf_document.h"
#include "pdf/pdf_ocg.h"

namespace pdf_ocg_internal {

// The object, references followed, when it is of that kind; else null.
pdf_dictionary* AsDict(pdf_object* obj);
pdf_array* AsArray(pdf_object* obj);
pdf_dictionary* DictAt(const pdf_array* array, int i);

pdf_dictionary* GetOCProperties(pdf_document* doc);
// "D", else the first "Configs" entry whose intent covers "View".
pdf_dictionary* DefaultConfig(const pdf_dictionary* ocp);
// 1 when position 0 holds a text label.
int HasLabel(const pdf_array* array);

// A bounded walk over nested arrays: each node at most once, no deeper than
// PDF_OCG_MAX_DEPTH.
class tree_walk {
 public:
  tree_walk() : m_Seen(10), m_bCut(false) { m_Seen.InitHashTable(257, FALSE); }
  // False when the node was seen already or lies too deep.
  bool Enter(const void* node, int depth);
  // Whether the depth bound stopped the walk somewhere.
  bool WasCut() const { return m_bCut; }

 private:
  vx_ptr2ptr_map m_Seen;
  bool m_bCut;
};

// Whether the target is an element of the tree or of a nested array.
bool TreeHas(const pdf_array* tree, const pdf_object* target, int depth, tree_walk& walk);
// Removes every element of the list that is the target; returns how many.
int RemoveFromList(pdf_array* list, const pdf_object* target);
// The same through nested arrays.
int RemoveFromTree(pdf_array* tree, const pdf_object* target, int depth, tree_walk& walk);
// The groups a visibility expression names (into `out` when given); stops
// with `found` set when `wanted` is among them.
void CollectVEGroups(const pdf_array* ve, vx_array_tmpl<void*>* out, const pdf_dictionary* wanted,
                     int& found, int depth, tree_walk& walk);

}  // namespace pdf_ocg_internal

#endif  // PDF_OCG_INTERNAL_H

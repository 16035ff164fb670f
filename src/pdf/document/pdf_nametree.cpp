// Name and number trees.
#include "pdf/pdf_nametree.h"
#include "pdf/pdf_limits.h"

#include <unordered_set>
#include <vector>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"

namespace {

// Deeper nodes are ignored.
const int kMaxDepth = PDF_MAX_TREE_DEPTH;

using node_set = std::unordered_set<const pdf_dictionary*>;

// Keys are compared as decoded text, not raw bytes, so the same name matches even where two
// producers encoded it differently. A missing key reads as empty text.
vx_wstring KeyText(const pdf_object* key) {
  if (!key) return vx_wstring();
  return PDF_DecodeText(key->GetString());
}

// Negative when the key sorts before the name, positive when after; the callers' range tests
// depend on this argument order.
int CompareKey(const pdf_object* key, const vx_wstring& name) { return KeyText(key).Compare(name); }

// The node dictionaries of a "Kids" array, once each per walk.
pdf_dictionary* KidAt(const pdf_array* kids, int i) {
  pdf_object* kid = kids->GetElementValue(i);
  // Null for an entry that is not a dictionary; the recursive walks take null as an empty node.
  return kid && kid->GetType() == PDFOBJ_DICTIONARY ? (pdf_dictionary*)kid : nullptr;
}

int CountNames(const pdf_dictionary* node, int depth, node_set& seen) {
  // The seen set is shared by the whole walk, so a node reached twice counts once and a cycle of
  // Kids ends.
  if (!node || depth > kMaxDepth || !seen.insert(node).second) return 0;
  // A node with Names is a leaf, and its Kids are not looked at. Halving drops a key without a
  // value: 5 elements make 2 pairs.
  if (pdf_array* names = node->GetArray("Names")) return names->GetCount() / 2;
  pdf_array* kids = node->GetArray("Kids");
  if (!kids) return 0;
  int total = 0;
  for (int i = 0; i < kids->GetCount(); i++) total += CountNames(KidAt(kids, i), depth + 1, seen);
  return total;
}

// Finds a name and, on the way, its position in tree order. The results stay in the members after
// Search returns. The name is held by reference, so the string must outlive the search.
struct name_search {
  const vx_wstring& name;
  node_set seen;
  // Kept apart from seen: Search has already put a skipped node into seen, so CountNames with that
  // set would return 0 for it.
  node_set counted;
  int before = 0;                  // names in tree order before the current place
  pdf_array* receiving = nullptr;  // the "Names" array where the name is or would go
  int pair = -1;                   // pair index of the match in `receiving`
  int position = -1;
  pdf_object* value = nullptr;

  explicit name_search(const vx_wstring& n) : name(n) {}

  bool Search(pdf_dictionary* node, int depth) {
    if (!node || depth > kMaxDepth || !seen.insert(node).second) return false;
    pdf_array* limits = node->GetArray("Limits");
    // A node whose range excludes the name is not searched, but its names still count towards the
    // position: with Limits D to K and 7 names, looking for "M" adds 7. A node without complete
    // Limits is searched in full.
    if (limits && limits->GetCount() >= 2) {
      if (CompareKey(limits->GetElementValue(0), name) > 0 ||
          CompareKey(limits->GetElementValue(1), name) < 0) {
        before += CountNames(node, depth, counted);
        return false;
      }
    }
    if (pdf_array* names = node->GetArray("Names")) {
      int pairs = names->GetCount() / 2;
      for (int i = 0; i < pairs; i++) {
        int cmp = CompareKey(names->GetElementValue(2 * i), name);
        // Keys in a leaf are sorted, so the first one greater than the name ends the look through
        // this leaf.
        if (cmp > 0) break;
        receiving = names;
        if (cmp == 0) {
          pair = i;
          // With 7 names in front of this leaf and a match at pair 2, the position is 9, counted
          // from 0.
          position = before + i;
          value = names->GetElementValue(2 * i + 1);
          return true;
        }
      }
      // After a miss the whole leaf is counted, because the search goes on with the nodes behind
      // it.
      before += pairs;
      return false;
    }
    pdf_array* kids = node->GetArray("Kids");
    if (!kids) return false;
    for (int i = 0; i < kids->GetCount(); i++) {
      pdf_dictionary* kid = KidAt(kids, i);
      if (!kid) continue;
      if (seen.count(kid)) continue;
      if (Search(kid, depth + 1)) return true;
    }
    return false;
  }
};

// Finds the pair at a given position. The caller sets index, which must not be negative, before
// Walk; count holds the pairs in the leaves already passed.
struct index_search {
  int index;
  int count = 0;
  node_set seen;
  pdf_object* value = nullptr;
  vx_wstring name;
  pdf_array* names = nullptr;

  bool Walk(pdf_dictionary* node, int depth) {
    if (!node || depth > kMaxDepth || !seen.insert(node).second) return false;
    if (pdf_array* leaf = node->GetArray("Names")) {
      int pairs = leaf->GetCount() / 2;
      // For index 5 and leaves of 3 and 4 pairs, the first leaf only raises count to 3; in the
      // second, 3 + 4 is above 5, so pair 5 - 3 = 2 is taken.
      if (count + pairs > index) {
        int i = index - count;
        name = KeyText(leaf->GetElementValue(2 * i));
        value = leaf->GetElementValue(2 * i + 1);
        names = leaf;
        return true;
      }
      count += pairs;
      return false;
    }
    pdf_array* kids = node->GetArray("Kids");
    if (!kids) return false;
    for (int i = 0; i < kids->GetCount(); i++)
      if (Walk(KidAt(kids, i), depth + 1)) return true;
    return false;
  }
};

// The least key below a node (its "Limits" when present), for choosing the
// kid that receives a new name. False for a node without any name.
bool LowestKey(pdf_dictionary* node, int depth, node_set& seen, vx_wstring& key) {
  if (!node || depth > kMaxDepth || !seen.insert(node).second) return false;
  pdf_array* limits = node->GetArray("Limits");
  // The lower limit is taken without going further down, which spares a walk of the subtree.
  if (limits && limits->GetCount() >= 2) {
    key = KeyText(limits->GetElementValue(0));
    return true;
  }
  if (pdf_array* names = node->GetArray("Names")) {
    if (names->GetCount() < 2) return false;
    key = KeyText(names->GetElementValue(0));
    return true;
  }
  pdf_array* kids = node->GetArray("Kids");
  if (!kids) return false;
  // Kids are in key order, so the first one that has a name gives the least key; empty kids are
  // passed over.
  for (int i = 0; i < kids->GetCount(); i++)
    if (LowestKey(KidAt(kids, i), depth + 1, seen, key)) return true;
  return false;
}

// A destination is either the array itself or a dictionary that holds the array under "D"; other
// values give null.
pdf_array* DestArray(pdf_object* value) {
  if (!value) return nullptr;
  if (value->GetType() == PDFOBJ_ARRAY) return (pdf_array*)value;
  if (value->GetType() == PDFOBJ_DICTIONARY) return ((pdf_dictionary*)value)->GetArray("D");
  return nullptr;
}

// Inserting moves the later elements up by one, setting replaces the element at i. The container
// pointer is set here for both cases.
void Place(pdf_array* array, int i, pdf_object* obj, bool insert) {
  if (insert)
    array->InsertAt(i, obj);
  else
    array->SetAt(i, obj);
  obj->m_pContainer = array;
}

}  // namespace

// A missing Names dictionary or category leaves the root null; the lookups then find nothing and
// GetCount gives 0.
pdf_name_tree::pdf_name_tree(const pdf_dictionary* catalog, const vx_stringc& category)
    : m_pRoot(nullptr) {
  pdf_dictionary* names = catalog ? catalog->GetDict("Names") : nullptr;
  if (names) m_pRoot = names->GetDict(category);
}

int pdf_name_tree::GetCount() const {
  node_set seen;
  return m_pRoot ? CountNames(m_pRoot, 0, seen) : 0;
}

// The position counts pairs in tree order, as LookupValue by index does; -1 when the name is
// absent.
int pdf_name_tree::GetIndex(const vx_wstring& name) const {
  if (!m_pRoot) return -1;
  name_search search(name);
  return search.Search(m_pRoot, 0) ? search.position : -1;
}

pdf_object* pdf_name_tree::LookupValue(const vx_wstring& name) const {
  if (!m_pRoot) return nullptr;
  name_search search(name);
  return search.Search(m_pRoot, 0) ? search.value : nullptr;
}

pdf_object* pdf_name_tree::LookupValue(int index, vx_wstring& name) const {
  if (!m_pRoot || index < 0) return nullptr;
  index_search search;
  search.index = index;
  if (!search.Walk(m_pRoot, 0)) return nullptr;
  // The caller's name is changed only when the index exists.
  name = search.name;
  return search.value;
}

// Adds or replaces a name, creating the Names dictionary and the category root if needed, and
// returns the name's position. It takes over value: the early exits with -1 release it, so the
// caller must not use it afterwards.
int pdf_name_tree::SetValue(pdf_indirect_objects* objects, pdf_dictionary* catalog,
                            const vx_stringc& category, const vx_wstring& name, pdf_object* value) {
  if (!value) return -1;
  if (!catalog || category.IsEmpty() || name.IsEmpty()) {
    value->Release();
    return -1;
  }
  // An indirect object is stored as a reference to its number; from here on value is that
  // reference, and a later exit releases only the reference.
  if (value->GetObjNum()) value = new pdf_reference(objects, value->GetObjNum());

  pdf_dictionary* names_dict = catalog->GetDict("Names");
  if (!names_dict) {
    if (catalog->GetElementValue("Names")) {
      // Something else is stored there; do not overwrite it.
      value->Release();
      return -1;
    }
    names_dict = new pdf_dictionary;
    catalog->SetAt("Names", names_dict);
    names_dict->m_pContainer = catalog;
  }
  pdf_dictionary* root = names_dict->GetDict(category);
  if (!root) {
    // The category exists but is not a dictionary, so it is left alone, as with "Names" above.
    if (names_dict->GetElementValue(category)) {
      value->Release();
      return -1;
    }
    root = new pdf_dictionary;
    // With an object list the new root becomes an indirect object reached by reference; without
    // one it is stored directly in the Names dictionary.
    if (objects) {
      uint32_t objnum = objects->AddIndirectObject(root);
      names_dict->SetAtReference(category, objects, objnum);
    } else {
      names_dict->SetAt(category, root);
      root->m_pContainer = names_dict;
    }
  }

  pdf_name_tree tree(root);
  name_search search(name);
  if (search.Search(root, 0)) {
    // The name exists: only its value, at element 2 * pair + 1, is replaced. Pair 3 has its value
    // at element 7. The key stays, so no Limits need changing.
    Place(search.receiving, 2 * search.pair + 1, value, false);
    return search.position;
  }

  // Descend to the leaf whose range the name falls in: the last kid whose
  // least key does not sort after it, else the first kid.
  std::vector<pdf_dictionary*> path;
  // Kids that are already on the path are skipped below, so a cycle cannot keep the descent going.
  node_set on_path;
  pdf_dictionary* node = root;
  while (true) {
    path.push_back(node);
    on_path.insert(node);
    if (node->GetArray("Names")) break;
    pdf_array* kids = node->GetArray("Kids");
    if (!kids) break;
    pdf_dictionary* chosen = nullptr;
    pdf_dictionary* first = nullptr;
    for (int i = 0; i < kids->GetCount(); i++) {
      pdf_dictionary* kid = KidAt(kids, i);
      if (!kid || on_path.count(kid)) continue;
      if (!first) first = kid;
      // Each kid gets a fresh copy, so nodes visited while measuring one kid do not hide keys of
      // the next, and nodes on the path stay excluded.
      node_set seen(on_path);
      vx_wstring low;
      // With kids starting at "B", "H" and "P", the name "K" goes to "H", the last that does not
      // sort after it. The name "A" fits none and goes to the first kid.
      if (LowestKey(kid, (int)path.size(), seen, low) && low.Compare(name) <= 0) chosen = kid;
    }
    if (!chosen) chosen = first;
    if (!chosen) {
      if (kids->GetCount()) {
        // Only unusable kids: adding "Names" here would make a node with both.
        value->Release();
        return -1;
      }
      break;
    }
    // The path length equals the depth of the chosen kid. Below the limit the lookups ignore
    // nodes, so a name stored there could not be found again.
    if ((int)path.size() > kMaxDepth) {
      value->Release();
      return -1;
    }
    node = chosen;
  }
  pdf_dictionary* leaf = path.back();
  pdf_array* names = leaf->GetArray("Names");
  // The descent ended at a node with neither names nor usable kids, such as a root just created;
  // it becomes a leaf.
  if (!names) {
    names = new pdf_array;
    leaf->SetAt("Names", names);
    names->m_pContainer = leaf;
  }
  int pairs = names->GetCount() / 2;
  // The new pair goes before the first greater key, else at the end: "D" among "A", "C", "F" gets
  // pair 2, so its key lands at element 4 and its value at 5.
  int at = pairs;
  for (int i = 0; i < pairs; i++) {
    if (CompareKey(names->GetElementValue(2 * i), name) > 0) {
      at = i;
      break;
    }
  }
  if (at == pairs && names->GetCount() % 2) {
    // A dangling key at the end would pair with the new key.
    names->RemoveAt(names->GetCount() - 1);
  }
  // Key before value: the second index counts on the key being in place already.
  Place(names, 2 * at, new pdf_string(name), true);
  Place(names, 2 * at + 1, value, true);

  // Widen the ranges of the nodes above so that lookups reach the new name.
  for (pdf_dictionary* n : path) {
    pdf_array* limits = n->GetArray("Limits");
    if (!limits || limits->GetCount() < 2) continue;
    // Limits only ever grow here: B to F becomes B to H for the name "H". Nodes off the path do
    // not contain the new name and keep theirs.
    if (CompareKey(limits->GetElementValue(0), name) > 0)
      Place(limits, 0, new pdf_string(name), false);
    if (CompareKey(limits->GetElementValue(1), name) < 0)
      Place(limits, 1, new pdf_string(name), false);
  }
  return tree.GetIndex(name);
}

// A non-empty name decides and index is then ignored; with an empty name the index is first turned
// into its name. Returns 1 if a pair was removed, else 0.
int pdf_name_tree::Remove(int index, const vx_wstring& name) {
  if (!m_pRoot) return 0;
  vx_wstring key = name;
  if (key.IsEmpty()) {
    if (!LookupValue(index, key)) return 0;
  }
  name_search search(key);
  if (!search.Search(m_pRoot, 0) || !search.receiving) return 0;
  pdf_array* names = search.receiving;
  int pairs = names->GetCount() / 2;
  for (int i = 0; i < pairs; i++) {
    if (CompareKey(names->GetElementValue(2 * i), key) == 0) {
      // The value goes first; removing the key first would move the value down to the key's index.
      // Limits are left as they are, since a range wider than its keys still admits the names that
      // remain.
      names->RemoveAt(2 * i + 1);
      names->RemoveAt(2 * i);
      return 1;
    }
  }
  return 0;
}

pdf_array* pdf_name_tree::LookupNamedDest(const pdf_dictionary* catalog,
                                          const vx_stringc& name) const {
  // The tree is searched with the decoded text, while the catalog's Dests dictionary, asked only
  // if the tree has nothing, is keyed by the name as given.
  pdf_object* value = LookupValue(PDF_DecodeText(vx_string(name)));
  if (!value && catalog) {
    if (pdf_dictionary* dests = catalog->GetDict("Dests")) value = dests->GetElementValue(name);
  }
  return DestArray(value);
}

pdf_array* pdf_name_tree::LookupNamedDestByFuzzyMatch(const pdf_dictionary* catalog,
                                                      const vx_wstring& name) const {
  pdf_object* value = LookupValue(name);
  // An empty name is excluded because it would be found inside the first key, whatever that is.
  if (!value && catalog && !name.IsEmpty()) {
    if (pdf_dictionary* dests = catalog->GetDict("Dests")) {
      VX_POSITION pos = dests->GetStartPosition();
      while (pos) {
        vx_string key;
        pdf_object* entry = dests->GetNextElement(pos, key);
        // The first key that contains the name wins, in the dictionary's own order: "apter"
        // matches "Chapter1". The tree lookup above is exact.
        if (PDF_DecodeText(key).Find(name.c_str()) >= 0) {
          value = entry ? entry->GetDirect() : nullptr;
          break;
        }
      }
    }
  }
  return DestArray(value);
}

// ---------------------------------------------------------------------------

static pdf_object* LookupNumber(pdf_dictionary* node, int key, int depth, node_set& seen) {
  if (!node || depth > kMaxDepth || !seen.insert(node).second) return nullptr;
  pdf_array* limits = node->GetArray("Limits");
  // Both limits belong to the range, so a key equal to either is still looked for in this node.
  if (limits && limits->GetCount() >= 2 &&
      (key < limits->GetInteger(0) || key > limits->GetInteger(1)))
    return nullptr;
  pdf_array* nums = node->GetArray("Nums");
  // An empty Nums array does not make the node a leaf here; its Kids are still searched.
  if (nums && nums->GetCount() >= 2) {
    int pairs = nums->GetCount() / 2;
    for (int i = 0; i < pairs; i++) {
      int k = nums->GetInteger(2 * i);
      if (k == key) return nums->GetElementValue(2 * i + 1);
      // Keys ascend within a leaf, so a greater one means the key is not in it.
      if (k > key) break;
    }
    return nullptr;
  }
  pdf_array* kids = node->GetArray("Kids");
  if (!kids) return nullptr;
  for (int i = 0; i < kids->GetCount(); i++)
    if (pdf_object* found = LookupNumber(KidAt(kids, i), key, depth + 1, seen)) return found;
  return nullptr;
}

pdf_object* pdf_number_tree::LookupValue(int key) const {
  node_set seen;
  return LookupNumber(m_pRoot, key, 0, seen);
}

namespace {

// Collects the pairs of the whole tree without consulting Limits. Both arrays belong to the caller
// and must be set before Walk.
struct number_walk {
  node_set seen;
  vx_array_tmpl<int>* keys;
  vx_array_tmpl<pdf_object*>* values;

  void Walk(pdf_dictionary* node, int depth) {
    if (!node || depth > kMaxDepth || !seen.insert(node).second) return;
    pdf_array* nums = node->GetArray("Nums");
    if (nums) {
      int pairs = nums->GetCount() / 2;
      for (int i = 0; i < pairs; i++) {
        pdf_object* key = nums->GetElementValue(2 * i);
        // A pair whose key is not a number is left out whole, so keys and values stay in step and
        // one index serves both.
        if (!key || key->GetType() != PDFOBJ_NUMBER) continue;
        keys->Add(key->GetInteger());
        values->Add(nums->GetElementValue(2 * i + 1));
      }
      return;
    }
    pdf_array* kids = node->GetArray("Kids");
    if (!kids) return;
    for (int i = 0; i < kids->GetCount(); i++) Walk(KidAt(kids, i), depth + 1);
  }
};

}  // namespace

// Replaces the contents of both arrays and returns the number of pairs. They come in tree order,
// neither sorted nor freed of duplicates.
int pdf_number_tree::GetPairs(vx_array_tmpl<int>& keys, vx_array_tmpl<pdf_object*>& values) const {
  keys.RemoveAll();
  values.RemoveAll();
  number_walk walk;
  walk.keys = &keys;
  walk.values = &values;
  walk.Walk(m_pRoot, 0);
  return keys.GetSize();
}

pdf_object* pdf_number_tree::LookupFloor(int key, int& found) const {
  vx_array_tmpl<int> keys;
  vx_array_tmpl<pdf_object*> values;
  int n = GetPairs(keys, values);
  pdf_object* value = nullptr;
  bool have = false;
  // Damaged trees need not be sorted: take the greatest fitting key anywhere.
  for (int i = 0; i < n; i++) {
    // For keys 0, 5 and 12 and a key of 9, found ends as 5. The have flag keeps the caller's
    // initial found out of the comparison, and the strict test keeps the first of equal keys. If
    // no key fits, found is not written.
    if (keys[i] <= key && (!have || keys[i] > found)) {
      found = keys[i];
      value = values[i];
      have = true;
    }
  }
  return have ? value : nullptr;
}

// Unlike the name tree, this needs an existing root and creates none. Returns TRUE once the value
// is stored, whether as a new pair or in place of an old one.
VX_BOOL pdf_number_tree::SetValue(pdf_indirect_objects* objects, int key, pdf_object* value) {
  if (!value) return FALSE;
  if (!m_pRoot) {
    value->Release();
    return FALSE;
  }
  if (value->GetObjNum()) {
    // An indirect value can be stored only as a reference, which needs the object list.
    if (!objects) return FALSE;
    value = new pdf_reference(objects, value->GetObjNum());
  }
  // Descend to the leaf whose range holds the key: the kid whose Limits
  // admit it, else the last kid starting below it, else the first kid.
  std::vector<pdf_dictionary*> path;
  node_set on_path;
  pdf_dictionary* node = m_pRoot;
  while (true) {
    path.push_back(node);
    on_path.insert(node);
    if (node->GetArray("Nums")) break;
    pdf_array* kids = node->GetArray("Kids");
    if (!kids || !kids->GetCount()) break;
    pdf_dictionary* chosen = nullptr;
    pdf_dictionary* below = nullptr;
    pdf_dictionary* first = nullptr;
    for (int i = 0; i < kids->GetCount(); i++) {
      pdf_dictionary* kid = KidAt(kids, i);
      if (!kid || on_path.count(kid)) continue;
      if (!first) first = kid;
      pdf_array* limits = kid->GetArray("Limits");
      if (limits && limits->GetCount() >= 2) {
        if (key >= limits->GetInteger(0) && key <= limits->GetInteger(1)) {
          chosen = kid;
          break;
        }
        // For kids ranging 0 to 9 and 20 to 29, key 15 fits neither and goes to the first, whose
        // Limits then become 0 to 15. A kid without Limits can be chosen only as the first kid.
        if (limits->GetInteger(0) <= key) below = kid;
      }
    }
    if (!chosen) chosen = below ? below : first;
    // Fails when no kid is usable or the next node would lie below the depth the lookups reach.
    if (!chosen || (int)path.size() > kMaxDepth) {
      value->Release();
      return FALSE;
    }
    node = chosen;
  }
  pdf_dictionary* leaf = path.back();
  pdf_array* nums = leaf->GetArray("Nums");
  if (!nums) {
    // A node holds either Nums or Kids: an empty Kids array gives way.
    if (leaf->KeyExist("Kids")) leaf->RemoveAt("Kids");
    nums = new pdf_array;
    leaf->SetAt("Nums", nums);
  }
  if (nums->GetCount() % 2) nums->RemoveAt(nums->GetCount() - 1);  // a dangling key
  int pairs = nums->GetCount() / 2;
  int at = pairs;
  for (int i = 0; i < pairs; i++) {
    int k = nums->GetInteger(2 * i);
    // An existing key keeps its place and only its value changes, so the Limits above stay right.
    if (k == key) {
      Place(nums, 2 * i + 1, value, false);
      return TRUE;
    }
    if (k > key) {
      at = i;
      break;
    }
  }
  // For key 5 among 3 and 8, at is 1, so the key goes to element 2, the value to 3, and 8 moves
  // up.
  Place(nums, 2 * at, new pdf_number(key), true);
  Place(nums, 2 * at + 1, value, true);
  for (pdf_dictionary* n : path) {
    pdf_array* limits = n->GetArray("Limits");
    if (!limits || limits->GetCount() < 2) continue;
    // Lookups skip nodes whose Limits exclude the key, so the ranges along the path must take it
    // in.
    if (limits->GetInteger(0) > key) Place(limits, 0, new pdf_number(key), false);
    if (limits->GetInteger(1) < key) Place(limits, 1, new pdf_number(key), false);
  }
  return TRUE;
}

namespace {

// Consults neither Limits nor key order, so it also finds a key that sits outside its proper
// range. Only the first match is removed.
bool RemoveNumber(pdf_dictionary* node, int key, int depth, node_set& seen) {
  if (!node || depth > kMaxDepth || !seen.insert(node).second) return false;
  if (pdf_array* nums = node->GetArray("Nums")) {
    int pairs = nums->GetCount() / 2;
    for (int i = 0; i < pairs; i++) {
      pdf_object* k = nums->GetElementValue(2 * i);
      if (k && k->GetType() == PDFOBJ_NUMBER && k->GetInteger() == key) {
        // Value before key, so that the first removal does not shift the index of the second.
        nums->RemoveAt(2 * i + 1);
        nums->RemoveAt(2 * i);
        return true;
      }
    }
    return false;
  }
  pdf_array* kids = node->GetArray("Kids");
  if (!kids) return false;
  for (int i = 0; i < kids->GetCount(); i++)
    if (RemoveNumber(KidAt(kids, i), key, depth + 1, seen)) return true;
  return false;
}

}  // namespace

// FALSE means the key was not found, which includes a tree without a root. Limits are not
// narrowed, and a leaf left empty stays in the tree.
VX_BOOL pdf_number_tree::Remove(int key) {
  node_set seen;
  return RemoveNumber(m_pRoot, key, 0, seen) ? TRUE : FALSE;
}

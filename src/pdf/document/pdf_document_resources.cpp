// Every resource of one category used by the pages, collected for callers
// that rewrite or list them (fonts of a form, graphics states).
#include <algorithm>
#include <set>
#include <vector>

#include "pdf/pdf_document.h"

namespace {

// Page trees are walked at most this deep; a node met twice is skipped, so
// a tree that refers back to itself ends.
const int kMaxTreeDepth = 1024;

struct resource_walk {
  pdf_document* m_pDoc;
  vx_string m_Category;
  std::set<pdf_object*> m_Found;
  std::set<pdf_dictionary*> m_Visited;
};

// The category's entries, each made indirect when held directly.
void CollectCategory(resource_walk& walk, pdf_dictionary* resources) {
  pdf_dictionary* category = resources ? resources->GetDict(walk.m_Category.AsStringC()) : nullptr;
  if (!category) return;
  std::vector<vx_string> keys;
  VX_POSITION pos = category->GetStartPosition();
  while (pos) {
    vx_string key;
    category->GetNextElement(pos, key);
    keys.push_back(key);
  }
  for (const vx_string& key : keys) {
    pdf_object* value = category->GetElementValue(key.AsStringC());
    if (!value || value->GetType() == PDFOBJ_NULL) continue;
    if (value->GetObjNum() == 0) {
      // The table takes the object over; the entry then refers to it.
      uint32_t num = walk.m_pDoc->AddIndirectObject(value);
      category->SetAtReference(key.AsStringC(), walk.m_pDoc, num);
    }
    walk.m_Found.insert(value);
  }
}

void CollectForms(resource_walk& walk, pdf_dictionary* resources) {
  pdf_dictionary* xobjects = resources ? resources->GetDict("XObject") : nullptr;
  if (!xobjects) return;
  VX_POSITION pos = xobjects->GetStartPosition();
  std::vector<uint32_t> refs;
  while (pos) {
    vx_string key;
    pdf_object* value = xobjects->GetNextElement(pos, key);
    if (value && value->GetType() == PDFOBJ_REFERENCE)
      refs.push_back(static_cast<pdf_reference*>(value)->GetRefObjNum());
  }
  for (uint32_t num : refs) {
    VX_BOOL is_form = FALSE;
    VX_BOOL known = walk.m_pDoc->IsFormStream(num, is_form);
    if (known && !is_form) continue;
    pdf_object* obj = walk.m_pDoc->GetIndirectObject(num);
    if (!obj || obj->GetType() != PDFOBJ_STREAM) continue;
    pdf_dictionary* dict = obj->GetDict();
    if (!dict || dict->GetString("Subtype") != "Form") continue;
    CollectCategory(walk, dict->GetDict("Resources"));
  }
}

void WalkNode(resource_walk& walk, pdf_dictionary* node, int depth) {
  if (!node || depth > kMaxTreeDepth || !walk.m_Visited.insert(node).second) return;
  pdf_dictionary* resources = node->GetDict("Resources");
  if (resources) {
    CollectCategory(walk, resources);
    CollectForms(walk, resources);
  }
  pdf_array* kids = node->GetArray("Kids");
  for (int i = 0; kids && i < kids->GetCount(); i++) WalkNode(walk, kids->GetDict(i), depth + 1);
}

}  // namespace

void pdf_document::BuildResourceList(const char* category, vx_array_tmpl<void*>& out) {
  if (!category || !*category || !m_pRootDict) return;
  resource_walk walk;
  walk.m_pDoc = this;
  walk.m_Category = category;
  WalkNode(walk, m_pRootDict->GetDict("Pages"), 0);
  // Ascending object numbers, so the list does not depend on pointer order.
  std::vector<pdf_object*> found(walk.m_Found.begin(), walk.m_Found.end());
  std::sort(found.begin(), found.end(),
            [](pdf_object* a, pdf_object* b) { return a->GetObjNum() < b->GetObjNum(); });
  for (pdf_object* obj : found) out.Add(obj);
}

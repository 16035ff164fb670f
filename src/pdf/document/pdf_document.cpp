// The document: catalog, Info, identifiers, the page tree with its lazily
// filled page list, per-document module data and the file status.
#include "pdf/pdf_document.h"

#include <stdlib.h>

#include <algorithm>

#include "pdf/pdf_module.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_render_cache.h"

// Bounds on the page tree walks: counting stops deeper than this ...
static const int kMaxCountDepth = 128;
// ... and lookups, index searches and edits give up at this depth.
static const int kMaxWalkDepth = 1024;

// The map takes untyped, non-const pointers; the cast only lets a node's address serve as a key,
// and nothing is written through it.
static void* Key(const void* p) { return const_cast<void*>(p); }

// Remembers the inner nodes a walk has entered, so that a tree whose Kids
// lead back to an ancestor (or share a subtree) is walked once.
static bool Enter(vx_ptr2ptr_map& seen, pdf_dictionary* node) {
  void* value = nullptr;
  if (seen.Lookup(Key(node), value)) return false;
  // The stored value is never read back: finding the key at all is what marks a node as visited.
  seen.SetAt(Key(node), Key(node));
  return true;
}

// Leaves the catalog, Info and page list empty; LoadDoc has to run before the parser's file shows
// up in them.
pdf_document::pdf_document(pdf_parser* parser) : pdf_indirect_objects(parser) {
  VX_ASSERT(parser != nullptr);
  Init();
}

pdf_document::pdf_document() : pdf_indirect_objects(nullptr) { Init(); }

// Render data exists either way, from the module or from plain new. Page data exists only when a
// page module is registered, so users of m_pDocPage must test it for null.
void pdf_document::Init() {
  m_pRootDict = nullptr;
  m_pInfoDict = nullptr;
  m_pDocPage = nullptr;
  m_pDocRender = nullptr;
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  if (mgr && mgr->GetPageModule()) m_pDocPage = mgr->GetPageModule()->CreateDocData(this);
  if (mgr && mgr->GetRenderModule())
    m_pDocRender = mgr->GetRenderModule()->CreateDocData(this);
  else
    m_pDocRender = new pdf_docrender_data(this);
}

// Mirrors Init: data made by a module goes back to that module, data made with new is deleted.
// This pairing holds as long as the render module is present, or absent, at both ends of the
// document's life.
pdf_document::~pdf_document() {
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  if (mgr && mgr->GetRenderModule())
    mgr->GetRenderModule()->DestroyDocData(m_pDocRender);
  else
    delete m_pDocRender;
  m_pDocRender = nullptr;
  if (m_pDocPage) {
    if (mgr && mgr->GetPageModule()) {
      // ReleaseDoc comes first, while the document's page data still exists; ClearPageData keeps
      // the same order.
      mgr->GetPageModule()->ReleaseDoc(this);
      mgr->GetPageModule()->DestroyDocData(m_pDocPage);
    } else {
      delete m_pDocPage;
    }
    m_pDocPage = nullptr;
  }
}

void pdf_document::LoadDoc() {
  pdf_parser* parser = m_pParser;
  if (!parser) return;
  uint32_t last = parser->GetLastObjNum();
  // The number only moves up: with 40 already reached and a file ending at 25, it stays 40.
  if (last > m_LastObjNum) m_LastObjNum = last;
  // Old pointers and page entries go before the new root is checked, so a load that stops early
  // leaves no catalog rather than the previous one.
  m_pRootDict = nullptr;
  m_pInfoDict = nullptr;
  m_PageList.SetSize(0);
  ResetPageCache();
  pdf_object* root = GetIndirectObject(parser->GetRootObjNum());
  if (!root || root->GetType() != PDFOBJ_DICTIONARY) return;
  m_pRootDict = static_cast<pdf_dictionary*>(root);
  uint32_t info_num = parser->GetInfoObjNum();
  // Zero means that the trailer names no Info object. m_pInfoDict then stays null until
  // GetOrCreateInfo makes one.
  if (info_num) {
    pdf_object* info = GetIndirectObject(info_num);
    if (info && info->GetType() == PDFOBJ_DICTIONARY)
      m_pInfoDict = static_cast<pdf_dictionary*>(info);
  }
  pdf_array* ids = parser->GetIDArray();
  if (ids) {
    m_ID1 = ids->GetString(0);
    m_ID2 = ids->GetString(1);
  }
  LoadPages();
}

// Counts first, then sizes the list to one entry per page. Shrinking to zero in between drops the
// old numbers, so none is mistaken for a page of the new tree; GetPage reads an entry of 0 as not
// yet resolved.
void pdf_document::LoadPages() {
  int count = _GetPageCount();
  m_PageList.SetSize(0);
  m_PageList.SetSize(count);
  ResetPageCache();
}

// These three describe m_PageList and are reset together: whether the full walk has run, whether
// it met pages that have no usable object number, and the reverse map from object number to index.
void pdf_document::ResetPageCache() {
  m_bPageListFilled = false;
  m_bDirectPages = false;
  m_PageIndex.clear();
}

void pdf_document::CreateNewDoc() {
  VX_ASSERT(m_pRootDict == nullptr && m_pInfoDict == nullptr);
  pdf_dictionary* root = new pdf_dictionary;
  root->SetAtName("Type", "Catalog");
  AddIndirectObject(root);
  pdf_dictionary* pages = new pdf_dictionary;
  pages->SetAtName("Type", "Pages");
  pages->SetAtInteger("Count", 0);
  // The empty Kids array matters: _GetPageCount takes a Pages node with no Kids key for a single
  // page, so a new document would otherwise count one page instead of none.
  pages->SetAt("Kids", new pdf_array);
  // Added before the catalog refers to it, because the reference needs the object number assigned
  // here.
  AddIndirectObject(pages);
  root->SetAtReference("Pages", this, pages->GetObjNum());
  pdf_dictionary* info = new pdf_dictionary;
  AddIndirectObject(info);
  m_pRootDict = root;
  m_pInfoDict = info;
}

// Swaps the catalog only. The page list and its cache keep describing the previous tree until
// LoadPages or LoadDoc runs.
void pdf_document::SetRootObjNum(int objnum) {
  pdf_object* obj = GetIndirectObject((uint32_t)objnum);
  m_pRootDict = obj ? obj->GetDict() : nullptr;
}

void pdf_document::SetInfoObjNum(int objnum) {
  pdf_object* obj = GetIndirectObject((uint32_t)objnum);
  m_pInfoDict = obj ? obj->GetDict() : nullptr;
}

// Null both when there is no catalog and when the catalog has no Pages dictionary, so one test in
// the callers covers the two cases.
pdf_dictionary* pdf_document::GetPagesDict() const {
  return m_pRootDict ? m_pRootDict->GetDict("Pages") : nullptr;
}

// ---------------------------------------------------------------------------
// Counting
// ---------------------------------------------------------------------------
int pdf_document::_GetPageCount() {
  pdf_dictionary* pages = GetPagesDict();
  if (!pages) return 0;
  // A root without Kids is itself the page, which agrees with FindPage and FillNode returning or
  // recording such a node.
  if (!pages->KeyExist("Kids")) return 1;
  vx_ptr2ptr_map seen(10);
  // The root is marked before the walk, so a kid that leads back to it is not counted again.
  Enter(seen, pages);
  return CountPages(pages, 0, seen);
}

int pdf_document::CountPages(pdf_dictionary* node, int depth, vx_ptr2ptr_map& seen) {
  if (depth > kMaxCountDepth) return 0;
  int count = node->GetInteger("Count");
  // A stored Count from 1 to 65534 is believed and the subtree is not visited. Zero, negative and
  // larger values are recomputed from the kids: a node with Count 0 and three leaf kids yields 3.
  if (count > 0 && count < 65535) return count;
  pdf_array* kids = node->GetArray("Kids");
  if (!kids) return 0;
  int sum = 0;
  for (int i = 0; i < kids->GetCount(); i++) {
    pdf_dictionary* kid = kids->GetDict(i);
    if (!kid) continue;
    if (kid->KeyExist("Kids")) {
      // A node met a second time (a cycle or a shared subtree) adds nothing.
      if (!Enter(seen, kid)) continue;
      int sub = CountPages(kid, depth + 1, seen);
      // Tested by subtraction so that the check itself cannot overflow; sub is never negative. On
      // reaching the limit, the pages summed so far are kept.
      if (sum > 0x3FFFFFFF - sub) break;
      sum += sub;
    } else {
      sum++;
    }
  }
  // Stores the recomputed total, since the lookups use Count to step over whole subtrees, and a
  // later count can then stop at this node.
  node->SetAtInteger("Count", sum);
  return sum;
}

// ---------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------
pdf_dictionary* pdf_document::GetPage(int index) {
  // The bound is the page count, so the index is valid for m_PageList below.
  if (index < 0 || index >= GetPageCount()) return nullptr;
  uint32_t objnum = m_PageList[index];
  if (!objnum && !m_bPageListFilled) {
    // One walk fills the whole list, so that visiting every page stays
    // linear instead of walking the tree from its root for each index.
    FillPageList();
    objnum = m_PageList[index];
  }
  if (objnum) {
    pdf_object* obj = GetIndirectObject(objnum);
    // If the recorded number no longer gives a dictionary, control falls through to the tree walk
    // instead of failing here.
    if (obj && obj->GetType() == PDFOBJ_DICTIONARY) return static_cast<pdf_dictionary*>(obj);
  } else if (m_bPageListFilled && !m_bDirectPages) {
    // The full walk has run and every page it met had a number, so an empty entry means that there
    // is nothing to find at this position and another walk would be wasted.
    return nullptr;
  }
  pdf_dictionary* pages = GetPagesDict();
  if (!pages) return nullptr;
  // The walk counts n down as it passes pages, while index keeps the original position for filling
  // in entries on the way.
  int n = index;
  vx_ptr2ptr_map seen(10);
  Enter(seen, pages);
  pdf_dictionary* page = FindPage(pages, n, index, 0, seen);
  // Only a page with a usable object number can be remembered; a direct dictionary is found by
  // walking again on each call.
  if (page && page->GetObjNum() && page->GetObjNum() != PDF_DELETED_OBJNUM)
    m_PageList[index] = page->GetObjNum();
  return page;
}

// Fills every entry of the page list that the per-index lookup would find,
// in one walk: a node covering `Count` pages from position `pos` is entered
// once, as the lookup would enter it for any index in its range. A subtree
// met a second time (shared, or a cycle) is not walked again; its positions
// stay empty.
void pdf_document::FillPageList() {
  // Set before the early return, so an empty or missing tree is not walked again at every lookup.
  m_bPageListFilled = true;
  m_bDirectPages = false;
  m_PageIndex.clear();
  pdf_dictionary* pages = GetPagesDict();
  if (!pages || !m_PageList.GetSize()) return;
  vx_ptr2ptr_map seen(10);
  Enter(seen, pages);
  FillNode(pages, 0, m_PageList.GetSize(), 0, seen);
}

// Fills positions pos up to but not including end from this node's subtree. With kids leaf, node
// of Count 3, leaf, starting at 0, the leaves get 0 and 4 and the inner node gets 1 to 3.
// Positions are 64-bit so that adding up Counts from the file does not wrap.
void pdf_document::FillNode(pdf_dictionary* node, long long pos, long long end, int depth,
                            vx_ptr2ptr_map& seen) {
  int size = m_PageList.GetSize();
  pdf_array* kids = node->GetArray("Kids");
  if (!kids) {
    // A node without a Kids array stands for the page at its first position.
    if (pos >= 0 && pos < size && pos < end) {
      uint32_t objnum = node->GetObjNum();
      if (objnum && objnum != PDF_DELETED_OBJNUM) {
        // An entry that is already known wins; the walk only fills gaps.
        if (!m_PageList[(int)pos]) m_PageList[(int)pos] = objnum;
      } else {
        // The list cannot hold a page without a number. The flag tells GetPage and GetPageIndex
        // that an empty entry may still be a real page, so they go on to walk the tree.
        m_bDirectPages = true;
      }
    }
    return;
  }
  if (depth >= kMaxWalkDepth) return;
  for (int i = 0; i < kids->GetCount() && pos < end; i++) {
    pdf_dictionary* kid = kids->GetDict(i);
    if (!kid || kid == node) continue;
    if (kid->KeyExist("Kids")) {
      long long c = kid->GetInteger("Count");
      // Enter is tested last so that only subtrees really walked are marked. The end passed down
      // keeps a subtree within its own Count: with Count 2 at position 4, five leaves still fill
      // only 4 and 5, not the positions of the next sibling.
      if (c > 0 && pos + c > 0 && pos < size && Enter(seen, kid))
        FillNode(kid, pos, std::min(end, pos + c), depth + 1, seen);
      // Moves on by the stated Count even when the subtree was skipped, just as FindPage subtracts
      // it, so both give later kids the same positions.
      pos += c;
    } else {
      if (pos >= 0 && pos < size) {
        uint32_t objnum = kid->GetObjNum();
        if (objnum && objnum != PDF_DELETED_OBJNUM) {
          if (!m_PageList[(int)pos]) m_PageList[(int)pos] = objnum;
        } else {
          m_bDirectPages = true;
        }
      }
      pos++;
    }
  }
}

// n is the number of pages still to pass before the wanted one. For index 4 with kids leaf, node
// of Count 3, leaf: n goes from 4 to 3 to 0, and the last leaf is returned.
pdf_dictionary* pdf_document::FindPage(pdf_dictionary* node, int& n, int index, int depth,
                                       vx_ptr2ptr_map& seen) {
  pdf_array* kids = node->GetArray("Kids");
  if (!kids) return n == 0 ? node : nullptr;
  if (depth >= kMaxWalkDepth) return nullptr;
  for (int i = 0; i < kids->GetCount(); i++) {
    pdf_dictionary* kid = kids->GetDict(i);
    if (!kid || kid == node) continue;
    if (kid->KeyExist("Kids")) {
      int c = kid->GetInteger("Count");
      // The wanted page lies in this subtree by its Count, so the search commits to it: a failure
      // inside is final and the siblings after it are not tried.
      if (n < c) {
        if (!Enter(seen, kid)) return nullptr;
        return FindPage(kid, n, index, depth + 1, seen);
      }
      n -= c;
    } else {
      if (n == 0) return kid;
      // index - n is the position of the leaf being passed: for index 5, the first leaf is met
      // with n at 5 and so is page 0. A negative Count can push n above index, hence the check for
      // known >= 0.
      int known = index - n;
      if (known >= 0 && known < m_PageList.GetSize() && kid->GetObjNum() &&
          kid->GetObjNum() != PDF_DELETED_OBJNUM)
        m_PageList[known] = kid->GetObjNum();
      n--;
    }
  }
  return nullptr;
}

// Tries the cheapest source first: the reverse map once the list is complete, then a scan of the
// list, then a walk of the tree. Returns -1 when the page is not found or objnum is 0.
int pdf_document::GetPageIndex(uint32_t objnum) {
  if (objnum && m_bPageListFilled && !m_bDirectPages) {
    // Every page the walk below could find is in the list: look it up.
    if (m_PageIndex.empty()) {
      // emplace keeps the first index when a page is listed twice, the same answer that the
      // front-to-back scan below gives.
      for (int i = 0; i < m_PageList.GetSize(); i++)
        if (m_PageList[i]) m_PageIndex.emplace(m_PageList[i], i);
    }
    auto it = m_PageIndex.find(objnum);
    // The map is a copy of the list, and FindPage or FindPageIndex may have written to the list
    // since, so a hit counts only if the list still agrees.
    if (it != m_PageIndex.end() && it->second < m_PageList.GetSize() &&
        m_PageList[it->second] == objnum)
      return it->second;
    // A miss (or a stale entry) takes the walk below.
    if (it != m_PageIndex.end()) m_PageIndex.clear();
  }
  int size = m_PageList.GetSize();
  // skip becomes the first unresolved position. For the list 12, 15, 0, 0 it is 2: the first two
  // pages are known not to match, so the walk may pass over them. With no gap it falls back to 0
  // and the whole tree is searched.
  int skip = -1;
  for (int i = 0; i < size; i++) {
    uint32_t entry = m_PageList[i];
    if (entry == objnum && objnum) return i;
    if (entry == 0 && skip < 0) skip = i;
  }
  if (skip < 0) skip = 0;
  pdf_dictionary* pages = GetPagesDict();
  if (!pages || !objnum) return -1;
  int count = 0;
  vx_ptr2ptr_map seen(10);
  Enter(seen, pages);
  int found = FindPageIndex(pages, objnum, skip, count, 0, seen);
  return found < 0 ? -1 : found;
}

// skip and count are shared by the whole recursion: skip is how many leading pages may still be
// passed unexamined, count is the position reached so far.
int pdf_document::FindPageIndex(pdf_dictionary* node, uint32_t objnum, int& skip, int& count,
                                int depth, vx_ptr2ptr_map& seen) {
  if (!node->KeyExist("Kids")) {
    if (node->GetObjNum() == objnum) return count;
    if (skip) skip--;
    count++;
    return -1;
  }
  pdf_array* kids = node->GetArray("Kids");
  if (depth >= kMaxWalkDepth || !kids) return -1;
  int c = node->GetInteger("Count");
  // The whole subtree lies among the pages already ruled out, so it is passed without opening its
  // kids; count still advances to keep later positions right.
  if (skip >= c) {
    skip -= c;
    count += c;
    return -1;
  }
  // As many kids as pages is taken to mean that each kid is one page. The reference numbers are
  // then compared without resolving any kid: a match at i = 3 with count 10 is page 13. No match
  // falls through to the full loop.
  if (c != 0 && c == kids->GetCount()) {
    for (int i = 0; i < kids->GetCount(); i++) {
      pdf_object* kid = kids->GetElement(i);
      if (kid && kid->GetType() == PDFOBJ_REFERENCE &&
          static_cast<pdf_reference*>(kid)->GetRefObjNum() == objnum) {
        int index = count + i;
        if (index >= 0 && index < m_PageList.GetSize()) m_PageList[index] = objnum;
        return index;
      }
    }
  }
  for (int i = 0; i < kids->GetCount(); i++) {
    pdf_dictionary* kid = kids->GetDict(i);
    if (!kid || kid == node) continue;
    // Only inner nodes are marked; a leaf that appears twice takes up a position each time.
    if (kid->KeyExist("Kids") && !Enter(seen, kid)) continue;
    int found = FindPageIndex(kid, objnum, skip, count, depth + 1, seen);
    if (found >= 0) return found;
  }
  return -1;
}

// Follows Kids alone, using neither Count nor the page list, so the handler sees pages in tree
// order whatever the Counts say. It ends the walk by returning FALSE.
void pdf_document::EnumPages(pdfi_enumpage_handler* handler) {
  pdf_dictionary* pages = GetPagesDict();
  if (!pages || !handler) return;
  vx_ptr2ptr_map seen(10);
  Enter(seen, pages);
  EnumNode(pages, handler, 0, seen);
}

VX_BOOL pdf_document::EnumNode(pdf_dictionary* node, pdfi_enumpage_handler* handler, int depth,
                               vx_ptr2ptr_map& seen) {
  pdf_array* kids = node->GetArray("Kids");
  if (!kids) return handler->OnEnumPage(node);
  // TRUE means carry on: a branch that is too deep is dropped, but its siblings are still visited.
  if (depth >= kMaxWalkDepth) return TRUE;
  for (int i = 0; i < kids->GetCount(); i++) {
    pdf_dictionary* kid = kids->GetDict(i);
    if (!kid) continue;
    if (kid->KeyExist("Kids")) {
      if (!Enter(seen, kid)) continue;
      if (!EnumNode(kid, handler, depth + 1, seen)) return FALSE;
    } else if (!handler->OnEnumPage(kid)) {
      return FALSE;
    }
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Editing the page tree
// ---------------------------------------------------------------------------
pdf_dictionary* pdf_document::CreateNewPage(int index) {
  pdf_dictionary* pages = GetPagesDict();
  if (!pages) return nullptr;
  int c = pages->GetInteger("Count");
  // An index equal to Count is allowed and means after the last page.
  if (index < 0 || index > c) return nullptr;
  pdf_dictionary* page = new pdf_dictionary;
  page->SetAtName("Type", "Page");
  uint32_t objnum = AddIndirectObject(page);
  // Without an object number nothing can refer to the page, so it is destroyed here and the tree
  // stays untouched.
  if (!objnum) {
    page->Destroy();
    return nullptr;
  }
  // Appending needs no search: the page becomes the last kid of the root node, and only the root's
  // Count changes. Other positions go through UpdateTree, which finds the parent of the page now
  // at index.
  if (index == m_PageList.GetSize()) {
    pdf_array* kids = pages->GetArray("Kids");
    if (!kids) {
      kids = new pdf_array;
      pages->SetAt("Kids", kids);
    }
    kids->AddReference(this, objnum);
    pages->SetAtInteger("Count", c + 1);
    page->SetAtReference("Parent", this, pages->GetObjNum());
  } else {
    int n = index;
    UpdateTree(pages, n, page, true, 0);
  }
  if (index <= m_PageList.GetSize()) {
    // Later entries shift up by one, so the numbers already known stay with their pages: 12, 15
    // with a new page 20 at index 1 becomes 12, 20, 15.
    uint32_t* slot = (uint32_t*)m_PageList.InsertSpaceAt(index, 1);
    if (slot) *slot = objnum;
  }
  // Indexes from the edited position on have moved, so the reverse map is dropped; GetPageIndex
  // rebuilds it when next needed.
  m_PageIndex.clear();
  return page;
}

// Unlinks the page from its parent's Kids and from the page list. An index outside the root's
// Count changes nothing.
void pdf_document::DeletePage(int index) {
  pdf_dictionary* pages = GetPagesDict();
  if (!pages || index < 0) return;
  int c = pages->GetInteger("Count");
  if (c <= index) return;
  int n = index;
  UpdateTree(pages, n, nullptr, false, 0);
  if (index < m_PageList.GetSize()) m_PageList.RemoveAt(index);
  m_PageIndex.clear();
}

// Finds the page at position n and inserts before it or removes it. Each ancestor adjusts its own
// Count on the way back up, so every node on the path stays in step with the leaf edit.
VX_BOOL pdf_document::UpdateTree(pdf_dictionary* node, int& n, pdf_dictionary* page, bool insert,
                                 int depth) {
  if (depth >= kMaxWalkDepth) return FALSE;
  pdf_array* kids = node->GetArray("Kids");
  if (!kids) return FALSE;
  for (int i = 0; i < kids->GetCount(); i++) {
    pdf_dictionary* kid = kids->GetDict(i);
    if (!kid || kid == node) continue;
    if (kid->GetString("Type") != "Page") {
      int c = kid->GetInteger("Count");
      if (n < c) {
        // The Count is touched only after the edit below has succeeded; a failed search leaves it
        // as it was.
        if (!UpdateTree(kid, n, page, insert, depth + 1)) return FALSE;
        node->SetAtInteger("Count", node->GetInteger("Count") + (insert ? 1 : -1));
        return TRUE;
      }
      n -= c;
    } else {
      if (n == 0) {
        if (insert) {
          kids->InsertAt(i, new pdf_reference(this, page->GetObjNum()));
          page->SetAtReference("Parent", this, node->GetObjNum());
        } else {
          kids->RemoveAt(i);
        }
        node->SetAtInteger("Count", node->GetInteger("Count") + (insert ? 1 : -1));
        return TRUE;
      }
      n--;
    }
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// Content streams
// ---------------------------------------------------------------------------
pdf_stream* pdf_document::GetPageContentModify(pdf_dictionary* page) {
  // Returns a stream that no other page refers to, so that the caller can rewrite it without
  // changing another page. Contents of the given page may be redirected to achieve this.
  if (!page) return nullptr;
  pdf_object* contents = page->GetElementValue("Contents");
  pdf_stream* candidate = nullptr;
  if (contents && contents->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(contents);
    // Starts at 1 because element 0 is the one that may be handed back. The others are emptied
    // unless another page still shows them.
    for (int i = 1; i < array->GetCount(); i++) {
      pdf_stream* stream = array->GetStream(i);
      if (stream && !IsContentUsedElsewhere(stream->GetObjNum(), page))
        stream->SetData(nullptr, 0, FALSE, FALSE);
    }
    candidate = array->GetStream(0);
    if (candidate && candidate->GetObjNum())
      page->SetAtReference("Contents", this, candidate->GetObjNum());
  } else if (contents && contents->GetType() == PDFOBJ_STREAM) {
    candidate = static_cast<pdf_stream*>(contents);
  }
  if (candidate && candidate->GetObjNum() && !IsContentUsedElsewhere(candidate->GetObjNum(), page))
    return candidate;
  // There was no stream, or another page shares it. The page gets an empty one of its own, and the
  // shared stream keeps its data for the others.
  pdf_stream* stream = new pdf_stream(nullptr, 0, new pdf_dictionary);
  uint32_t objnum = AddIndirectObject(stream);
  if (!objnum) {
    stream->Destroy();
    return nullptr;
  }
  page->SetAtReference("Contents", this, objnum);
  return stream;
}

VX_BOOL pdf_document::IsContentUsedElsewhere(uint32_t objnum, pdf_dictionary* page) {
  int count = GetPageCount();
  for (int i = 0; i < count; i++) {
    pdf_dictionary* other = GetPage(i);
    // Compared by pointer, so the same page dictionary listed twice in the tree does not count as
    // another user.
    if (!other || other == page) continue;
    pdf_object* contents = other->GetElement("Contents");
    if (!contents) continue;
    // A reference is followed only to see whether it leads to an array. One that leads to a stream
    // stays a reference, since the match below is made on its object number.
    if (contents->GetType() == PDFOBJ_REFERENCE) {
      pdf_object* target = contents->GetDirect();
      if (target && target->GetType() == PDFOBJ_ARRAY) contents = target;
    }
    if (contents->GetType() == PDFOBJ_ARRAY) {
      pdf_array* array = static_cast<pdf_array*>(contents);
      for (int k = 0; k < array->GetCount(); k++) {
        pdf_object* e = array->GetElement(k);
        if (e && e->GetType() == PDFOBJ_REFERENCE &&
            static_cast<pdf_reference*>(e)->GetRefObjNum() == objnum)
          return TRUE;
      }
    } else if (contents->GetType() == PDFOBJ_REFERENCE &&
               static_cast<pdf_reference*>(contents)->GetRefObjNum() == objnum) {
      return TRUE;
    }
  }
  return FALSE;
}

// Two results: is_form holds the answer, and the return value says whether it could be determined.
// An object already in the table is judged from memory, and the parser is asked only about the
// rest.
VX_BOOL pdf_document::IsFormStream(uint32_t objnum, VX_BOOL& is_form) {
  is_form = FALSE;
  // The lock covers just the table lookup and is released before the parser is called.
  Lock();
  void* value = nullptr;
  bool stored = m_IndirectObjs.Lookup((void*)(uintptr_t)objnum, value) && value;
  Unlock();
  if (stored) {
    pdf_object* obj = static_cast<pdf_object*>(value);
    if (obj->GetType() == PDFOBJ_STREAM)
      is_form = static_cast<pdf_stream*>(obj)->GetDict()->GetString("Subtype") == "Form";
    return TRUE;
  }
  if (!m_pParser) return TRUE;
  return m_pParser->IsFormStream(objnum, is_form);
}

// ---------------------------------------------------------------------------
// Security, caches, file status
// ---------------------------------------------------------------------------
uint32_t pdf_document::GetUserPermissions() const {
  // A document without a parser was not opened from a file, so all permission bits are set;
  // IsOwner answers TRUE for the same case.
  return m_pParser ? m_pParser->GetPermissions() : 0xFFFFFFFFu;
}

VX_BOOL pdf_document::IsOwner() const { return m_pParser ? m_pParser->IsOwner() : TRUE; }

// Replaces the page data with a new, empty set, including the font map that AddStandardFont
// searches. Without a page module the existing data is left alone.
void pdf_document::ClearPageData() {
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  if (!mgr || !mgr->GetPageModule()) return;
  if (m_pDocPage) {
    mgr->GetPageModule()->ReleaseDoc(this);
    mgr->GetPageModule()->DestroyDocData(m_pDocPage);
  }
  m_pDocPage = mgr->GetPageModule()->CreateDocData(this);
}

void pdf_document::ClearRenderData() {
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  if (mgr && mgr->GetRenderModule()) {
    mgr->GetRenderModule()->DestroyDocData(m_pDocRender);
    m_pDocRender = mgr->GetRenderModule()->CreateDocData(this);
  } else {
    delete m_pDocRender;
    m_pDocRender = new pdf_docrender_data(this);
  }
}

pdf_dictionary* pdf_document::GetOrCreateInfo() {
  if (m_pInfoDict) return m_pInfoDict;
  pdf_dictionary* trailer = m_pParser ? m_pParser->GetTrailer() : nullptr;
  // A trailer may hold Info as a direct dictionary, which the document does
  // not take: its entries move into the new indirect one.
  pdf_object* old = trailer ? trailer->GetElement("Info") : nullptr;
  pdf_dictionary* info = nullptr;
  // Cloned because the trailer still holds the original until its entry is replaced below.
  if (old && old->GetType() == PDFOBJ_DICTIONARY) info = static_cast<pdf_dictionary*>(old->Clone());
  if (!info) info = new pdf_dictionary;
  uint32_t num = AddIndirectObject(info);
  if (!num) {
    info->Destroy();
    return nullptr;
  }
  // Looks the dictionary up again by its number and sets m_pInfoDict, which is what gets returned.
  SetInfoObjNum((int)num);
  // The writer copies the opened file's trailer: refer to the new Info there
  // so full and incremental saves both carry it.
  if (trailer) trailer->SetAtReference("Info", this, num);
  return m_pInfoDict;
}

void pdf_document::SetFileStatus(int status, const vx_wstring& reason) {
  if (!GetOrCreateInfo()) return;
  // The number is kept as text, so 3 is stored as the string "3", and GetFileStatus turns it back
  // with atoi.
  m_pInfoDict->SetAtString("FileStatus", vx_string::FromInteger(status, VX_FROMINT_SIGNED));
  m_pInfoDict->SetAt("FileStatusReason", new pdf_string(reason));
}

// 0 stands for no Info, no entry and text that is not a number alike, so it cannot be told apart
// from a stored status of 0.
int pdf_document::GetFileStatus() const {
  if (!m_pInfoDict) return 0;
  vx_string text = m_pInfoDict->GetString("FileStatus");
  return text.IsEmpty() ? 0 : atoi(text.c_str());
}

vx_wstring pdf_document::GetFileStatusReason() const {
  if (!m_pInfoDict) return vx_wstring();
  return m_pInfoDict->GetUnicodeText("FileStatusReason");
}

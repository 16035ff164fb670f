// Outline items: reading, walking and editing with Count upkeep.
#include "pdf/pdf_bookmark.h"

#include <math.h>

#include <unordered_set>

#include "pdf/pdf_document.h"
#include "pdf/pdf_nametree.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_graphstate.h"

namespace {

using item_set = std::unordered_set<const pdf_dictionary*>;

// Accepts a null item, so a walk can follow link after link and test for null once at the end.
pdf_dictionary* DictOf(const pdf_dictionary* item, const char* key) {
  return item ? item->GetDict(key) : nullptr;
}

// Looked up afresh by each caller, since InsertItem can create the outline root and Unlink can
// remove it. Null means that the document has no outline.
pdf_dictionary* OutlineRoot(pdf_document* doc) {
  pdf_dictionary* catalog = doc ? doc->GetRoot() : nullptr;
  return catalog ? catalog->GetDict("Outlines") : nullptr;
}

int ChannelOf(const pdf_array* color, int i) {
  float v = color->GetNumber(i) * 255.0f;
  // 0.5 gives 127.5 and so 128; 1.2 gives 306, which is then held to 255.
  long rounded = lroundf(v);  // half away from zero
  // Values outside 0..1 would spill into the neighbouring channels.
  if (rounded < 0) rounded = 0;
  if (rounded > 255) rounded = 255;
  return (int)rounded;
}

// Stores `key` as a reference to an indirect object.
void SetRef(pdf_dictionary* dict, const char* key, pdf_document* doc,
            const pdf_dictionary* target) {
  dict->SetAtReference(key, doc, target->GetObjNum());
}

// Count only when it changes, so that unchanged items are not rewritten.
void StoreCount(pdf_dictionary* item, int count) {
  pdf_object* old = item->GetElementValue("Count");
  bool has = old && old->GetType() == PDFOBJ_NUMBER;
  // A count of 0 is stored as no key at all, the form for an item without children.
  if (count == 0) {
    if (item->KeyExist("Count")) item->RemoveAt("Count");
    return;
  }
  // A real number such as 3.0 also reads as 3, so the type is checked too and such a value is
  // rewritten as an integer.
  if (has && old->GetInteger() == count && ((pdf_number*)old)->IsInteger()) return;
  item->SetAtInteger("Count", count);
}

// An object that may be stored under a key by reference: indirect already, or
// made so. A direct object that another container holds is copied instead.
uint32_t MakeIndirect(pdf_document* doc, pdf_object* obj) {
  // A nonzero object number marks an object that is already indirect.
  if (obj->GetObjNum()) return obj->GetObjNum();
  if (obj->GetContainer()) obj = obj->Clone();
  return doc->AddIndirectObject(obj);
}

}  // namespace

// --------------------------------------------------------------- pdf_bookmark

unsigned pdf_bookmark::GetColorRef() const {
  // An item without a colour is black.
  pdf_array* color = m_pDict ? m_pDict->GetArray("C") : nullptr;
  if (!color) return vx_rgb_encode(0, 0, 0);
  return vx_rgb_encode(ChannelOf(color, 0), ChannelOf(color, 1), ChannelOf(color, 2));
}

unsigned pdf_bookmark::GetFontStyle() const {
  return m_pDict ? (unsigned)m_pDict->GetInteger("F") : 0;
}

vx_wstring pdf_bookmark::GetTitle() const {
  if (!m_pDict) return vx_wstring();
  pdf_object* title = m_pDict->GetElementValue("Title");
  if (!title || title->GetType() != PDFOBJ_STRING) return vx_wstring();
  vx_wstring text = title->GetUnicodeText();
  // Control characters such as tabs and line breaks turn into spaces, which keeps the title on one
  // line. The cast makes a negative wchar_t large, so it isn't taken for a control character.
  for (int i = 0; i < text.GetLength(); i++)
    if ((unsigned)text[i] < 0x20) text.SetAt(i, L' ');
  return text;
}

// An array is the destination itself and needs no document. A string or a name is looked up among
// the document's named destinations, so without a document or catalog the result is empty.
pdf_dest pdf_bookmark::GetDest(pdf_document* doc) const {
  pdf_object* dest = m_pDict ? m_pDict->GetElementValue("Dest") : nullptr;
  if (!dest) return pdf_dest();
  if (dest->GetType() == PDFOBJ_ARRAY) return pdf_dest(dest);
  if (dest->GetType() != PDFOBJ_STRING && dest->GetType() != PDFOBJ_NAME) return pdf_dest();
  pdf_dictionary* catalog = doc ? doc->GetRoot() : nullptr;
  if (!catalog) return pdf_dest();
  return pdf_dest(pdf_name_tree(catalog, "Dests").LookupNamedDest(catalog, dest->GetString()));
}

pdf_action pdf_bookmark::GetAction() const { return pdf_action(DictOf(m_pDict, "A")); }

// The sign carries the state: positive for an open item, negative for a closed one, 0 when there
// is no Count.
int pdf_bookmark::GetCount() const { return m_pDict ? m_pDict->GetInteger("Count") : 0; }

// ----------------------------------------------------------- pdf_bookmark_ext

void pdf_bookmark_ext::SetTitle(const wchar_t* title) {
  VX_ASSERT(m_pDict != nullptr);
  m_pDict->SetAt("Title", new pdf_string(vx_wstring(title ? title : L"")));
}

void pdf_bookmark_ext::SetColorRef(unsigned color) {
  VX_ASSERT(m_pDict != nullptr);
  int r, g, b;
  // Channels go from 0..255 to 0..1. GetColorRef rounds on the way back, so 128 is stored as about
  // 0.502 and reads as 128 again.
  vx_rgb_decode(color, r, g, b);
  pdf_array* array = new pdf_array;
  array->AddNumber(r / 255.0f);
  array->AddNumber(g / 255.0f);
  array->AddNumber(b / 255.0f);
  m_pDict->SetAt("C", array);
}

void pdf_bookmark_ext::SetFontStyle(unsigned style) {
  VX_ASSERT(m_pDict != nullptr);
  m_pDict->SetAtInteger("F", (int)style);
}

void pdf_bookmark_ext::SetAction(pdf_document* doc, pdf_action action) {
  VX_ASSERT(m_pDict != nullptr);
  if (!doc || !action.GetDict()) return;
  // The action is made indirect before the item is changed, because it may be the dictionary the
  // item now holds under "A". It then has a container and is copied before the old entry is
  // replaced.
  uint32_t objnum = MakeIndirect(doc, action.GetDict());
  // An item has either a destination or an action, so setting one removes the other.
  m_pDict->RemoveAt("Dest");
  m_pDict->SetAtReference("A", doc, objnum);
}

void pdf_bookmark_ext::SetDest(pdf_document* doc, pdf_dest dest) {
  VX_ASSERT(m_pDict != nullptr);
  // A reference is resolved to the array behind it. Named destinations are refused, and the item
  // then keeps what it had.
  pdf_object* array = dest.GetObject() ? dest.GetObject()->GetDirect() : nullptr;
  if (!doc || !array || array->GetType() != PDFOBJ_ARRAY) return;
  // This has to come before "A" is removed: the array may lie inside that very action and could go
  // away with it.
  uint32_t objnum = MakeIndirect(doc, array);
  m_pDict->RemoveAt("A");
  m_pDict->SetAtReference("Dest", doc, objnum);
}

// ---------------------------------------------------------- pdf_bookmark_tree

pdf_bookmark pdf_bookmark_tree::GetRoot() const { return pdf_bookmark(OutlineRoot(m_pDocument)); }

// An empty bookmark stands for the outline root, so a walk can begin without asking for it. A
// First that points back to its own node counts as no child.
pdf_bookmark pdf_bookmark_tree::GetFirstChild(pdf_bookmark item) const {
  pdf_dictionary* node = item.m_pDict ? item.m_pDict : OutlineRoot(m_pDocument);
  pdf_dictionary* first = DictOf(node, "First");
  return pdf_bookmark(first == node ? nullptr : first);
}

pdf_bookmark pdf_bookmark_tree::GetNextSibling(pdf_bookmark item) const {
  if (!item.m_pDict) return pdf_bookmark();
  pdf_dictionary* next = DictOf(item.m_pDict, "Next");
  // Ends the walk at an item that is its own successor and at a pair that point to each other.
  // Longer loops need the set of seen items that GetChildren keeps.
  if (next == item.m_pDict || (next && next == DictOf(item.m_pDict, "Prev"))) return pdf_bookmark();
  return pdf_bookmark(next);
}

pdf_bookmark pdf_bookmark_tree::GetParent(pdf_bookmark item) const {
  return pdf_bookmark(DictOf(item.m_pDict, "Parent"));
}

// Lists the direct children in order by following First and then Next. The list ends at the first
// item met twice, or at the node itself: links A, B, C and back to B give A, B and C. The counting
// and listing code here goes through this method rather than following links itself.
int pdf_bookmark_tree::GetChildren(pdf_bookmark item,
                                   vx_array_tmpl<pdf_dictionary*>& children) const {
  children.RemoveAll();
  pdf_dictionary* node = item.m_pDict ? item.m_pDict : OutlineRoot(m_pDocument);
  if (!node) return 0;
  item_set seen;
  seen.insert(node);
  for (pdf_dictionary* child = DictOf(node, "First"); child && seen.insert(child).second;
       child = DictOf(child, "Next"))
    children.Add(child);
  return children.GetSize();
}

namespace {

// Adds each child and then everything below it before turning to the next child. The seen set is
// shared by the whole walk, so an item is listed once even if two parents claim it.
void EnumBelow(const pdf_bookmark_tree& tree, pdf_dictionary* node, int depth, item_set& seen,
               vx_array_tmpl<pdf_dictionary*>& items, vx_array_tmpl<int>* depths) {
  if (depth >= pdf_bookmark_tree::kMaxDepth) return;
  vx_array_tmpl<pdf_dictionary*> children;
  tree.GetChildren(pdf_bookmark(node), children);
  for (int i = 0; i < children.GetSize(); i++) {
    pdf_dictionary* child = children[i];
    // An item reached a second time (through a looping First or a shared
    // kid) is not walked again.
    if (!seen.insert(child).second) continue;
    items.Add(child);
    if (depths) depths->Add(depth);
    EnumBelow(tree, child, depth + 1, seen, items, depths);
  }
}

}  // namespace

// Fills items with the whole outline, parents ahead of their descendants, an order RepairCounts
// depends on. The root is not listed. With A holding A1, followed by B, items are A, A1, B and
// depths 0, 1, 0. Both arrays are emptied first, even when there is no outline.
int pdf_bookmark_tree::EnumItems(vx_array_tmpl<pdf_dictionary*>& items,
                                 vx_array_tmpl<int>* depths) const {
  items.RemoveAll();
  if (depths) depths->RemoveAll();
  pdf_dictionary* root = OutlineRoot(m_pDocument);
  if (!root) return 0;
  item_set seen;
  seen.insert(root);
  EnumBelow(*this, root, 0, seen, items, depths);
  return items.GetSize();
}

namespace {

// Items shown below an open node; each item counted once and the depth
// bounded, so looping links cannot make it run away.
int VisibleBelow(const pdf_bookmark_tree& tree, pdf_dictionary* node, int depth, item_set& seen) {
  if (depth >= pdf_bookmark_tree::kMaxDepth) return 0;
  vx_array_tmpl<pdf_dictionary*> children;
  tree.GetChildren(pdf_bookmark(node), children);
  int total = 0;
  for (int i = 0; i < children.GetSize(); i++) {
    pdf_dictionary* child = children[i];
    if (!seen.insert(child).second) continue;
    total++;
    // A closed child counts for itself but hides what is below it. With one child open over two
    // leaves and another closed over three, the total is 1 + 2 + 1 = 4.
    if (child->GetInteger("Count") > 0) total += VisibleBelow(tree, child, depth + 1, seen);
  }
  return total;
}

}  // namespace

// The item's own Count isn't consulted, so the result is what would show if it were open. SetOpen
// needs this number for closed items as well.
int pdf_bookmark_tree::CountVisibleDescendants(pdf_bookmark item) const {
  pdf_dictionary* node = item.m_pDict ? item.m_pDict : OutlineRoot(m_pDocument);
  if (!node) return 0;
  item_set seen;
  seen.insert(node);
  return VisibleBelow(*this, node, 0, seen);
}

// ------------------------------------------------------ pdf_bookmark_tree_ext

namespace {

// The Count an item (or the root) should hold, from its children's Counts.
int CountFromChildren(const pdf_bookmark_tree& tree, pdf_dictionary* node, bool is_root) {
  vx_array_tmpl<pdf_dictionary*> children;
  tree.GetChildren(pdf_bookmark(node), children);
  int shown = 0;
  for (int i = 0; i < children.GetSize(); i++) {
    int c = children[i]->GetInteger("Count");
    // A child's positive Count already covers everything visible below it, so one level is enough.
    // Children with Counts 2, -3 and none give 3 + 1 + 1 = 5. This is right as long as the
    // children's own Counts are.
    shown += 1 + (c > 0 && children[i] != node ? c : 0);
  }
  // The root can't be closed, so its total keeps a positive sign whatever was stored.
  if (is_root) return shown;
  // A node without children has no Count; one that gains children opens
  // unless it was stored closed.
  if (children.GetSize() == 0) return 0;
  // An item stored closed stays closed and just the magnitude is corrected: 5 becomes -5.
  return node->GetInteger("Count") < 0 ? -shown : shown;
}

}  // namespace

// Recomputes the Count of each item the walk reaches and of the root, and returns how many had to
// change.
int pdf_bookmark_tree_ext::RepairCounts() {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_dictionary* root = OutlineRoot(m_pDocument);
  if (!root) return 0;
  vx_array_tmpl<pdf_dictionary*> items;
  EnumItems(items);
  int changed = 0;
  // Children come after their parent in the walk: going backwards, every
  // item's children are settled before the item itself.
  for (int i = items.GetSize() - 1; i >= -1; i--) {
    // The extra turn at -1 handles the root, after all the items.
    pdf_dictionary* node = i >= 0 ? items[i] : root;
    int count = CountFromChildren(*this, node, node == root);
    // Compared before storing, while the old value is still there. The second test catches a
    // stored 0, which reads the same as a missing key but is removed.
    if (count != node->GetInteger("Count") || (count == 0 && node->KeyExist("Count"))) changed++;
    StoreCount(node, count);
  }
  return changed;
}

// Climbs from an item whose child links have just changed up to the root. The links must be
// complete before the call, because the counts are taken from them. The set and the limit stop the
// climb when Parent links loop or run too deep.
void pdf_bookmark_tree_ext::UpdateCounts(pdf_dictionary* from) {
  pdf_dictionary* root = OutlineRoot(m_pDocument);
  item_set seen;
  // Each level is recounted from its children's own Counts: an ancestor
  // closed above shows nothing of the change, and a wrong Count read from
  // the file is mended on the way.
  for (pdf_dictionary* node = from;
       node && seen.insert(node).second && (int)seen.size() <= kMaxDepth + 1;
       node = DictOf(node, "Parent")) {
    // Each node is settled before its parent reads it. A closed node gets a negative Count, of
    // which its parent takes nothing.
    StoreCount(node, CountFromChildren(*this, node, node == root));
    if (node == root) break;
  }
}

// Tests a placement without changing anything, so that callers can refuse it before touching a
// link.
bool pdf_bookmark_tree_ext::CanPlace(pdf_dictionary* item, pdf_dictionary* parent,
                                     pdf_dictionary* after) const {
  // Links are stored as references, so each item involved needs an object number.
  if (!item || !item->GetObjNum() || !parent || !parent->GetObjNum()) return false;
  if (after == item || parent == item || (after && !after->GetObjNum())) return false;
  if (item == OutlineRoot(m_pDocument)) return false;
  // The new parent must not lie inside the item's own subtree.
  item_set seen;
  // Climbs from the new parent; meeting the item on the way means that it would end up below
  // itself. The set ends the climb if the Parent links loop.
  for (pdf_dictionary* node = parent; node && seen.insert(node).second;
       node = DictOf(node, "Parent"))
    if (node == item) return false;
  return true;
}

// Links an unattached item into the outline: right after the given sibling, or else as the first
// child of the parent, or of the root if neither is given. An item that still has a Parent is
// refused; MoveItem is for those. Returns 1 when linked and 0 when refused.
int pdf_bookmark_tree_ext::InsertItem(pdf_bookmark item_ref, pdf_bookmark parent_ref,
                                      pdf_bookmark after_ref) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_dictionary* item = item_ref.m_pDict;
  if (!item || item->KeyExist("Parent")) return 0;
  pdf_dictionary* after = after_ref.m_pDict;
  pdf_dictionary* parent = parent_ref.m_pDict;
  if (after) {
    // The sibling decides: its actual parent replaces the one passed in.
    parent = DictOf(after, "Parent");
    if (!parent) return 0;  // a sibling that is not linked anywhere
  }
  pdf_dictionary* root = OutlineRoot(m_pDocument);
  // Without an outline, a given parent or sibling can't belong to this document's outline.
  if (!root && (parent || after)) return 0;
  if (parent == item || after == item) return 0;
  if (root && !CanPlace(item, parent ? parent : root, after)) return 0;
  if (!root && !item->GetObjNum()) return 0;
  // The root is created after the checks on the item, so that a refused item doesn't leave an
  // empty outline behind.
  if (!root) {
    pdf_dictionary* catalog = m_pDocument->GetRoot();
    if (!catalog) return 0;
    root = new pdf_dictionary;
    root->SetAtName("Type", "Outlines");
    root->SetAtInteger("Count", 0);
    catalog->SetAtReference("Outlines", m_pDocument, m_pDocument->AddIndirectObject(root));
  }
  pdf_dictionary* p = parent ? parent : root;
  if (!p->GetObjNum()) return 0;
  // Sibling links left over from elsewhere would tie the item to strangers.
  item->RemoveAt("Prev");
  item->RemoveAt("Next");
  SetRef(item, "Parent", m_pDocument, p);
  // The item goes in front of what followed the sibling, or of the old first child.
  pdf_dictionary* next = after ? DictOf(after, "Next") : DictOf(p, "First");
  if (next == item) next = nullptr;
  if (next) {
    SetRef(item, "Next", m_pDocument, next);
    SetRef(next, "Prev", m_pDocument, item);
  }
  if (after) {
    SetRef(item, "Prev", m_pDocument, after);
    SetRef(after, "Next", m_pDocument, item);
  }
  // First moves when the list was empty or the item went in front of the old first child. With A
  // and B in the list, putting X after A leaves First at A and Last at B; X without a sibling
  // becomes First.
  if (!DictOf(p, "First") || DictOf(p, "First") == next) SetRef(p, "First", m_pDocument, item);
  if (!next) SetRef(p, "Last", m_pDocument, item);
  // Runs last, because counting follows the links set above.
  UpdateCounts(p);
  return 1;
}

pdf_bookmark pdf_bookmark_tree_ext::InsertItem(const wchar_t* title, pdf_bookmark parent,
                                               pdf_bookmark after) {
  VX_ASSERT(m_pDocument != nullptr);
  if (!title || !*title) return pdf_bookmark();
  pdf_dictionary* item = new pdf_dictionary;
  // The item needs its object number before it is inserted, since CanPlace refuses items without
  // one.
  m_pDocument->AddIndirectObject(item);
  pdf_bookmark_ext(item).SetTitle(title);
  InsertItem(pdf_bookmark(item), parent, after);
  return pdf_bookmark(item);
}

// Takes an item out of its sibling list and closes the gap. The item keeps its own children, and
// with Parent gone it can be inserted again. Returns false for an item that wasn't linked.
bool pdf_bookmark_tree_ext::Unlink(pdf_dictionary* item, bool keep_root) {
  pdf_dictionary* parent = DictOf(item, "Parent");
  if (!parent) return false;
  // Both neighbours are fetched before the item's links are removed, as they couldn't be found
  // afterwards.
  pdf_dictionary* next = DictOf(item, "Next");
  pdf_dictionary* prev = DictOf(item, "Prev");
  if (next == item) next = nullptr;
  if (prev == item) prev = nullptr;
  item->RemoveAt("Next");
  item->RemoveAt("Prev");
  item->RemoveAt("Parent");
  if (prev && next) {
    SetRef(prev, "Next", m_pDocument, next);
    SetRef(next, "Prev", m_pDocument, prev);
  } else if (prev) {
    prev->RemoveAt("Next");
    // The item was the last child, so Last moves back to the one before it.
    SetRef(parent, "Last", m_pDocument, prev);
  } else if (next) {
    next->RemoveAt("Prev");
    SetRef(parent, "First", m_pDocument, next);
  } else {
    pdf_dictionary* catalog = m_pDocument->GetRoot();
    // MoveItem sets keep_root because it puts the item back under the same root a moment later.
    if (!keep_root && catalog && parent == OutlineRoot(m_pDocument)) {
      // The last top-level item: the document has no outline any more.
      catalog->RemoveAt("Outlines");
      // No recount is needed, since the root is no longer part of the document's outline.
      return true;
    }
    parent->RemoveAt("First");
    parent->RemoveAt("Last");
  }
  UpdateCounts(parent);
  return true;
}

// Removes the item from the outline together with everything below it. The dictionaries themselves
// are not deleted here.
void pdf_bookmark_tree_ext::RemoveItem(pdf_bookmark item) {
  VX_ASSERT(m_pDocument != nullptr);
  if (!item.m_pDict) return;
  Unlink(item.m_pDict, false);
}

// Takes an item that is already linked and puts it elsewhere with its whole subtree. The place is
// chosen as in InsertItem, with the sibling overriding the parent.
int pdf_bookmark_tree_ext::MoveItem(pdf_bookmark item_ref, pdf_bookmark parent_ref,
                                    pdf_bookmark after_ref) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_dictionary* item = item_ref.m_pDict;
  if (!item || !item->KeyExist("Parent")) return 0;
  pdf_dictionary* parent = parent_ref.m_pDict;
  pdf_dictionary* after = after_ref.m_pDict;
  if (after) {
    parent = DictOf(after, "Parent");
    if (!parent) return 0;
  }
  pdf_dictionary* root = OutlineRoot(m_pDocument);
  // Checked before unlinking, so a refused move leaves the item where it was.
  if (!root || !CanPlace(item, parent ? parent : root, after)) return 0;
  // Unlinking clears Parent, which InsertItem requires, and recounts the old ancestors; the
  // insertion then recounts the new ones.
  Unlink(item, true);
  return InsertItem(item_ref, pdf_bookmark(parent), pdf_bookmark(after));
}

int pdf_bookmark_tree_ext::SetOpen(pdf_bookmark item, bool open) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_dictionary* node = item.m_pDict;
  if (!node || node == OutlineRoot(m_pDocument)) return 0;
  vx_array_tmpl<pdf_dictionary*> children;
  // An item without children has no Count and therefore can't be open or closed.
  if (!GetChildren(item, children)) return 0;
  // Store the sign first; recounting keeps it and fixes the magnitude.
  int shown = CountVisibleDescendants(item);
  // With three visible descendants this stores 3 for open and -3 for closed.
  StoreCount(node, open ? shown : -shown);
  pdf_dictionary* parent = DictOf(node, "Parent");
  // The recount starts at the parent, which now adds or drops the items below this node according
  // to the new sign.
  if (parent) UpdateCounts(parent);
  return 1;
}

// The document outline (bookmarks): items under the catalog's "Outlines"
// dictionary, linked to their parent, first and last children and siblings.
//
// An item with children carries "Count": positive when open (the number of
// descendants shown), negative when closed (the number that opening it would
// show). The editing classes keep Count right on every change.
//
// Outlines come from the file, so their links may loop: every walk here
// visits an item at most once and is bounded in depth.
#ifndef PDF_BOOKMARK_H
#define PDF_BOOKMARK_H

#include "pdf/pdf_action.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_link.h"
#include "vx/vx_array.h"
#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_document;

// One outline item (null when there is none).
class pdf_bookmark {
 public:
  pdf_bookmark() : m_pDict(nullptr) {}
  explicit pdf_bookmark(pdf_dictionary* dict) : m_pDict(dict) {}

  pdf_dictionary* GetDict() const { return m_pDict; }
  bool IsNull() const { return m_pDict == nullptr; }
  bool operator==(const pdf_bookmark& other) const { return m_pDict == other.m_pDict; }
  bool operator!=(const pdf_bookmark& other) const { return m_pDict != other.m_pDict; }

  // "C" in the engine's colour encoding (red in bits 0-7); 0 without "C".
  unsigned GetColorRef() const;
  // "F" (italic 1, bold 2), 0 when absent.
  unsigned GetFontStyle() const;
  // "Title" with control characters shown as spaces.
  vx_wstring GetTitle() const;
  // "Dest": an array, or a named destination resolved through the document.
  pdf_dest GetDest(pdf_document* doc) const;
  // "A" as an action, or a null action.
  pdf_action GetAction() const;
  // "Count" as stored (0 when absent).
  int GetCount() const;
  // An item that shows its children (positive Count).
  bool IsOpen() const { return GetCount() > 0; }

  pdf_dictionary* m_pDict;
};

// Setters of an outline item. Precondition of each: the item is not null.
class pdf_bookmark_ext : public pdf_bookmark {
 public:
  explicit pdf_bookmark_ext(pdf_dictionary* dict) : pdf_bookmark(dict) {}
  explicit pdf_bookmark_ext(const pdf_bookmark& item) : pdf_bookmark(item.m_pDict) {}

  void SetTitle(const wchar_t* title);
  // Colour channels each written as value / 255.
  void SetColorRef(unsigned color);
  void SetFontStyle(unsigned style);
  // Replaces "Dest" by a reference to the action (made indirect when it is
  // not; a direct action held by another object is copied).
  void SetAction(pdf_document* doc, pdf_action action);
  // Replaces "A" by a reference to the destination array (as SetAction).
  void SetDest(pdf_document* doc, pdf_dest dest);
};

// Walking the outline of a document.
class pdf_bookmark_tree {
 public:
  explicit pdf_bookmark_tree(pdf_document* doc) : m_pDocument(doc) {}

  // The outline root (the catalog's "Outlines"), or null.
  pdf_bookmark GetRoot() const;
  // "First" of the item; of the root for a null item.
  pdf_bookmark GetFirstChild(pdf_bookmark item) const;
  // "Next" of the item; null when it loops straight back (to the item
  // itself or to its previous sibling). Longer sibling loops are caught by
  // GetChildren and EnumItems, which callers walking the tree should use.
  pdf_bookmark GetNextSibling(pdf_bookmark item) const;
  // "Parent" of the item, or null.
  pdf_bookmark GetParent(pdf_bookmark item) const;
  // The children of the item (of the root for a null item) in order, each
  // once: a sibling chain that loops ends at the repeat. Returns the count.
  int GetChildren(pdf_bookmark item, vx_array_tmpl<pdf_dictionary*>& children) const;
  // Every item below the root, depth first in display order, each once and
  // at most kMaxDepth levels deep; `depths` (optional) gets each item's
  // level from 0. Returns the count.
  int EnumItems(vx_array_tmpl<pdf_dictionary*>& items, vx_array_tmpl<int>* depths = nullptr) const;
  // The number of items shown below the item when it is open: its children,
  // and theirs for every open child.
  int CountVisibleDescendants(pdf_bookmark item) const;

  static const int kMaxDepth = PDF_MAX_OUTLINE_DEPTH;

  pdf_document* m_pDocument;
};

// Editing the outline. Every change keeps Prev/Next/First/Last/Parent links
// and the Count of the parent and of each ancestor consistent. Preconditions
// of each operation: the tree has a document.
class pdf_bookmark_tree_ext : public pdf_bookmark_tree {
 public:
  explicit pdf_bookmark_tree_ext(pdf_document* doc) : pdf_bookmark_tree(doc) {}

  // A new item with the title, inserted as InsertItem(item, ...) does; null
  // for a null or empty title. The new item is returned even when the
  // insertion was refused (it then is an unlinked object of the document).
  pdf_bookmark InsertItem(const wchar_t* title, pdf_bookmark parent, pdf_bookmark after);
  // Links an unlinked indirect item under `parent` (the root for null) after
  // the sibling `after` (first child for null; a given sibling's own parent
  // wins over `parent`). Creates the root when the document has none and
  // neither parent nor sibling is given. 0 when refused: null or direct
  // item, an item already linked (it has a Parent), a parent or sibling
  // inside the item's own subtree, or no root while one of them is given.
  int InsertItem(pdf_bookmark item, pdf_bookmark parent, pdf_bookmark after);
  // Unlinks the item with its subtree; the objects stay in the document. The
  // catalog loses "Outlines" when the last top-level item goes.
  void RemoveItem(pdf_bookmark item);
  // Moves a linked item (with its subtree) to a new place as InsertItem
  // places it. 0 when refused (as InsertItem); nothing changes then.
  int MoveItem(pdf_bookmark item, pdf_bookmark parent, pdf_bookmark after);
  // Opens or closes an item with children (Count sign). 0 for an item
  // without children or a null item.
  int SetOpen(pdf_bookmark item, bool open);
  // Recomputes every Count from the items below it, keeping each item's
  // open or closed state (some writers store only the number of direct
  // children). Returns the number of Count entries changed.
  int RepairCounts();

 private:
  bool Unlink(pdf_dictionary* item, bool keep_root);
  bool CanPlace(pdf_dictionary* item, pdf_dictionary* parent, pdf_dictionary* after) const;
  void UpdateCounts(pdf_dictionary* from);
};

#endif  // PDF_BOOKMARK_H

// Optional content: reading the optional-content groups (OCGs), membership
// dictionaries (OCMDs), configurations and group sets of a document, and the
// visibility context that decides whether a group, a membership dictionary or
// marked content is shown for one purpose of use.
//
// The wrappers are light values around a dictionary, an array or a document
// they do not own. Every walk over file data is bounded: visibility
// expressions, "Order" trees and nested group sets that loop back or nest
// without end stop at a fixed depth and never visit an object twice.
//
// The editing forms (suffix _ext) are in pdf/pdf_ocg_ext.h.
#ifndef PDF_OCG_H
#define PDF_OCG_H

#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_memory.h"
#include "vx/vx_string.h"

class pdf_document;

// ---------------------------------------------------------------------------
// Shared routines.
// ---------------------------------------------------------------------------

// Whether the dictionary's "Intent" (a name, a string or an array of them)
// holds "All" or `intent`; without "Intent", whether `def_intent` equals
// `intent`. The dictionary must not be null.
int PDF_OCG_HasIntent(const pdf_dictionary* dict, const vx_stringc& intent,
                      const vx_stringc& def_intent);
// The configuration that governs a group: null when the catalog has no
// "OCProperties" or its "OCGs" does not list the group; else the default
// configuration "D", or, when there is none, the first "Configs" entry whose
// intent covers "View". Document and group must not be null.
pdf_dictionary* PDF_OCG_GetConfig(pdf_document* doc, const pdf_dictionary* group);
// The dictionary that gives the group an explicit state for the usage
// ("View", "Print", "Export", "Design"): the group's own Usage sub-dictionary
// with usage + "State", else such a sub-dictionary of a matching "AS" entry
// of the group's configuration; null when there is none.
pdf_dictionary* PDF_OCG_GetState(pdf_document* doc, const pdf_dictionary* group,
                                 const vx_stringc& usage);
// Whether `list` (an array, or a single dictionary) holds the dictionary;
// references are followed, dictionaries compare by identity.
int PDF_OCG_ListHas(const pdf_object* list, const pdf_dictionary* dict);

// ---------------------------------------------------------------------------
// Visibility context.
// ---------------------------------------------------------------------------

// One marked-content item of a page object, as the page content layer hands
// them over: the tag, and the property dictionary when it was named in the
// resources' "Properties" (inline dictionaries are not examined).
struct pdf_oc_mark_item {
  vx_string m_Tag;
  const pdf_dictionary* m_pProperties;
  int m_bFromResources;
};

// What the renderer and the annotation painter hold (null: no filtering).
class pdfi_oc_context {
 public:
  virtual ~pdfi_oc_context() {}
  // 1 when the group or membership dictionary is visible (1 for null).
  virtual int CheckOCGVisible(const pdf_dictionary* dict) = 0;

  // Visibility of a page object from its marked-content items, in order: 0 at
  // the first "OC" item whose property dictionary (from the resources) is
  // hidden, else 1. The page-object form of this check calls it with the
  // object's content marks.
  int CheckMarksVisible(const pdf_oc_mark_item* items, int count);
};

// Observer of state changes made through a visibility context.
class pdfi_oc_notify {
 public:
  virtual ~pdfi_oc_notify() {}
  virtual void OnOCGStateChanged(pdf_document* doc, pdf_dictionary* group, int state) = 0;
};

class pdf_oc_context : public vx_object, public pdfi_oc_context {
 public:
  enum UsageType : int { View = 0, Design = 1, Print = 2, Export = 3 };

  // The document must not be null.
  pdf_oc_context(pdf_document* doc, UsageType usage = View);
  ~pdf_oc_context() override;

  pdf_oc_context(const pdf_oc_context&) = delete;
  pdf_oc_context& operator=(const pdf_oc_context&) = delete;

  pdf_document* GetDocument() const { return m_pDocument; }
  UsageType GetUsageType() const { return m_eUsageType; }
  // "View", "Design", "Print" or "Export".
  vx_stringc GetUsageName() const;

  // Evaluates groups under this configuration instead of the document's
  // governing one (null: back to the document's). Empties the cache.
  void SetConfig(const pdf_dictionary* config);
  const pdf_dictionary* GetConfig() const { return m_pConfig; }

  int CheckOCGVisible(const pdf_dictionary* dict) override;
  // The cached state of a group, evaluated on first use. Must not be null.
  int GetOCGVisible(const pdf_dictionary* group);
  // A membership dictionary (must not be null); with `fresh` the groups are
  // evaluated anew and not cached.
  int LoadOCMDState(const pdf_dictionary* ocmd, int fresh);
  // A visibility expression at nesting depth `depth`: hidden (0) for null,
  // past the depth limit, or when the expression refers back to itself.
  int GetOCGVE(const pdf_array* expression, int fresh, int depth);
  // One group, without the cache.
  int LoadOCGState(const pdf_dictionary* group);
  // The group's state under the configuration; `found` is set to 1 when a
  // configuration applies and left alone otherwise.
  int LoadOCGStateFromConfig(const vx_stringc& usage, const pdf_dictionary* group, int& found);

  // Overrides the state of a group in the cache (never in the document).
  // Nothing for null or when the state does not change. Turning a group on
  // turns off the other groups of its radio-button groups. With `notify`,
  // every observer hears of every group that changed.
  void SetOCGState(pdf_dictionary* group, int state, int notify);
  void ResetOCContext();
  void CopyContext(const pdf_oc_context& other);
  // Takes over the other context's states for the groups that have no
  // explicit state for this context's usage.
  void MergeContext(pdf_oc_context& other);

 private:
  struct ve_eval;
  int EvalVE(const pdf_array* expression, int fresh, int depth, ve_eval& eval);
  int GroupState(const pdf_dictionary* group, int fresh);
  const pdf_dictionary* GoverningConfig(const pdf_dictionary* group) const;
  void StoreState(pdf_dictionary* group, int state, int notify);
  void CacheState(const pdf_dictionary* group, int state);
  // The live group a cache entry stands for; null when it is gone or was a
  // direct dictionary (it cannot be found again).
  const pdf_dictionary* CachedGroup(uint64_t identity, uint64_t entry) const;

  pdf_document* m_pDocument;
  UsageType m_eUsageType;
  const pdf_dictionary* m_pConfig;
  // Keyed by the group's identity, never its address: a freed group's
  // state must not pass to a dictionary made later at the same place. The
  // value holds the group's object number (to find it again) and its state:
  // number << 1 | visible.
  vx_map_tmpl<uint64_t, uint64_t> m_OCGStates;
};

// ---------------------------------------------------------------------------
// Read wrappers.
// ---------------------------------------------------------------------------

// An optional-content group.
class pdf_oc_group {
 public:
  explicit pdf_oc_group(pdf_dictionary* group = nullptr) : m_pDict(group) {}
  pdf_dictionary* GetDict() const { return m_pDict; }

  // 1 with the decoded "Name" when present.
  int GetName(vx_wstring& name) const;
  int HasIntent(const vx_stringc& intent) const;
  pdf_dictionary* GetUsage() const;

  // The readers of pdf_oc_usage_ext applied to the group's "Usage".
  int GetCreatorInfo(vx_wstring& creator, vx_string& subtype) const;
  int GetLanguageInfo(vx_string& lang, int& preferred) const;
  int GetExportState() const;
  int GetZoomRange(float& min, float& max) const;
  int GetPrintInfo(vx_string& subtype, int& state) const;
  int GetViewState() const;
  int GetUserType(vx_string& type, vx_objectarray_tmpl<vx_wstring>& names) const;
  int GetPageElementType(vx_string& subtype) const;

 protected:
  pdf_dictionary* m_pDict;
};

// A group set: an array, optionally led by a text label, of groups and nested
// sets (a configuration's "Order", "ON", "OFF", "Locked", an "RBGroups"
// entry), or a single group dictionary. Element indexes count after the
// label; FindGroup and the editing operations use array positions.
class pdf_oc_groupset {
 public:
  explicit pdf_oc_groupset(pdf_object* obj = nullptr) : m_pObj(obj ? obj->GetDirect() : nullptr) {}

  operator pdf_array*() const;
  pdf_object* GetObject() const { return m_pObj; }

  int CountElements() const;
  int IsSubGroupSet(int index) const;
  pdf_dictionary* GetGroup(int index) const;
  pdf_array* GetSubGroupSet(int index) const;
  // Array position of the group, 0 for a single dictionary that is it, -1.
  int FindGroup(const pdf_dictionary* group) const;
  // 1 with the label when position 0 holds a text string.
  int GetSubGroupSetName(vx_wstring& name) const;

 protected:
  int HasLabel() const;
  pdf_object* m_pObj;
};

// The document's optional-content properties and its current configuration.
class pdf_oc_properties {
 public:
  // The document must not be null.
  explicit pdf_oc_properties(pdf_document* doc);

  pdf_document* GetDocument() const { return m_pDocument; }
  pdf_dictionary* GetOCProperties() const;
  pdf_dictionary* GetCurrentConfig() const { return m_pCurConfig; }

  // 0 is "D", i > 0 the "Configs" element i - 1.
  pdf_dictionary* GetConfig(int index) const;
  int CountConfigs() const;
  pdf_array* GetGroups() const;

  // Appends the groups of the document (page < 0) or of one page's resources
  // (those listed in "OCGs"); returns the size of `out`.
  int GetOCGroups(vx_array_tmpl<void*>& out, int page) const;
  // Appends the pages that use the group; returns how many.
  int RetrieveOCGPages(const pdf_dictionary* group, vx_array_tmpl<void*>& pages) const;
  // 1 when the page's resources name the group or a membership dictionary
  // that refers to it.
  int IsOCGInPage(const pdf_dictionary* page, const pdf_dictionary* group) const;
  pdf_array* GetOCGroupOrder() const;

  int IsDefaultConfig(const pdf_dictionary* config) const;
  int HasConfig(const pdf_dictionary* config) const;
  // 1 and makes it current when the document has it.
  int SetCurrentConfig(pdf_dictionary* config);
  // 1 (on) or 0 (off) in the current configuration.
  int GetGroupState(const pdf_dictionary* group) const;
  // Whether the current configuration's "Locked" lists the group.
  int IsGroupLocked(const pdf_dictionary* group) const;

  static void AddOCNotify(pdfi_oc_notify* notify);
  static void RemoveOCNotify(pdfi_oc_notify* notify);
  static vx_array_tmpl<pdfi_oc_notify*> gs_OCNotifiers;

 protected:
  int IsListed(const pdf_dictionary* group) const;
  void FindCurrentConfig();

  pdf_document* m_pDocument;
  pdf_dictionary* m_pCurConfig;
};

#endif  // PDF_OCG_H

// Optional content: shared routines, the visibility context and the read
// wrappers of groups, group sets and the document's properties.
#include "pdf/pdf_ocg.h"
#include "pdf/pdf_limits.h"

#include <stdint.h>
#include <utility>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_ocg_ext.h"
#include "pdf_ocg_internal.h"
#include "vx/vx_system.h"

// Decides which optional content of a document is visible and gives read access to its groups,
// group sets and configurations. A visibility query enters through CheckMarksVisible or
// CheckOCGVisible; groups are answered from a per-context cache, membership dictionaries from
// their expression or policy. A group's state comes from its own usage dictionary first, then from
// the governing configuration. Overrides made with SetOCGState live in that same cache, so
// clearing it drops them. pdf_oc_properties reads the document-wide dictionary and keeps a current
// configuration, while its static observer list is shared by all contexts.
vx_array_tmpl<pdfi_oc_notify*> pdf_oc_properties::gs_OCNotifiers;

namespace pdf_ocg_internal {

// Resolves a reference before testing the type, so callers get the dictionary whether it was
// stored directly or by reference. Null, an unresolved reference and any other type give null,
// which lets callers pass a lookup's result straight in.
pdf_dictionary* AsDict(pdf_object* obj) {
  if (!obj) return nullptr;
  obj = obj->GetDirect();
  return obj && obj->GetType() == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(obj) : nullptr;
}

pdf_array* AsArray(pdf_object* obj) {
  if (!obj) return nullptr;
  obj = obj->GetDirect();
  return obj && obj->GetType() == PDFOBJ_ARRAY ? static_cast<pdf_array*>(obj) : nullptr;
}

pdf_dictionary* DictAt(const pdf_array* array, int i) { return AsDict(array->GetElement(i)); }

// Null stands for a null document, one without a catalog, or an entry that is not a dictionary;
// callers read all three as a document without optional content.
pdf_dictionary* GetOCProperties(pdf_document* doc) {
  pdf_dictionary* root = doc ? doc->GetRoot() : nullptr;
  return root ? AsDict(root->GetElement("OCProperties")) : nullptr;
}

// "D" wins whatever its intent. Without it, the first entry of "Configs" with a view intent stands
// in; an entry that has no "Intent" qualifies too, because "View" is also passed as the default.
pdf_dictionary* DefaultConfig(const pdf_dictionary* ocp) {
  if (!ocp) return nullptr;
  if (pdf_dictionary* d = AsDict(ocp->GetElement("D"))) return d;
  if (pdf_array* configs = AsArray(ocp->GetElement("Configs"))) {
    for (int i = 0; i < configs->GetCount(); i++) {
      pdf_dictionary* c = DictAt(configs, i);
      if (c && PDF_OCG_HasIntent(c, "View", "View")) return c;
    }
  }
  return nullptr;
}

// The result is the number of leading label elements, 0 or 1, so callers can add it to an index:
// in [label, A, B] group 0 is found at 0 + 1.
int HasLabel(const pdf_array* array) {
  pdf_object* first = array->GetElementValue(0);
  return first && first->GetType() == PDFOBJ_STRING ? 1 : 0;
}

// Admits each node once, which ends walks over arrays that contain themselves and visits a shared
// array a single time. Depth is tested before the node is recorded, so a node refused as too deep
// can still be entered later by a shorter path. m_bCut lets a caller tell a cut walk from a
// complete one.
bool tree_walk::Enter(const void* node, int depth) {
  if (depth > PDF_OCG_MAX_DEPTH) {
    m_bCut = true;
    return false;
  }
  // Lookup wants a place for the value, but the presence of the key is the whole answer; the 1
  // stored below is only a mark.
  void* dummy = nullptr;
  if (m_Seen.Lookup(const_cast<void*>(node), dummy)) return false;
  m_Seen[const_cast<void*>(node)] = (void*)1;
  return true;
}

// Depth-first search that compares resolved elements with the target by address, so the target may
// be a group or an array. The starting array itself is not compared. False can also mean that the
// walk was cut at the depth limit.
bool TreeHas(const pdf_array* tree, const pdf_object* target, int depth, tree_walk& walk) {
  if (!tree || !walk.Enter(tree, depth)) return false;
  for (int i = 0; i < tree->GetCount(); i++) {
    pdf_object* e = tree->GetElementValue(i);
    if (!e) continue;
    if (e == target) return true;
    if (e->GetType() == PDFOBJ_ARRAY &&
        TreeHas(static_cast<pdf_array*>(e), target, depth + 1, walk))
      return true;
  }
  return false;
}

// Removes every occurrence and returns how many there were. Going backwards keeps the indexes
// still to be visited valid after a removal: taking A out of [A, B, A] removes index 2, then index
// 0, and returns 2.
int RemoveFromList(pdf_array* list, const pdf_object* target) {
  if (!list) return 0;
  int removed = 0;
  for (int i = list->GetCount() - 1; i >= 0; i--) {
    if (list->GetElementValue(i) == target) {
      list->RemoveAt(i);
      removed++;
    }
  }
  return removed;
}

// Works like RemoveFromList but also descends into nested arrays and adds up their removals. A
// nested array left empty, or with only its label, stays in the tree.
int RemoveFromTree(pdf_array* tree, const pdf_object* target, int depth, tree_walk& walk) {
  if (!tree || !walk.Enter(tree, depth)) return 0;
  int removed = 0;
  for (int i = tree->GetCount() - 1; i >= 0; i--) {
    pdf_object* e = tree->GetElementValue(i);
    if (!e) continue;
    if (e == target) {
      tree->RemoveAt(i);
      removed++;
    } else if (e->GetType() == PDFOBJ_ARRAY) {
      removed += RemoveFromTree(static_cast<pdf_array*>(e), target, depth + 1, walk);
    }
  }
  return removed;
}

// Serves two uses: with out it collects the groups an expression names, with wanted it stops at
// the first match and sets found. A group named twice is collected twice. found travels by
// reference through the recursion, so one match ends the outer loops as well.
void CollectVEGroups(const pdf_array* ve, vx_array_tmpl<void*>* out, const pdf_dictionary* wanted,
                     int& found, int depth, tree_walk& walk) {
  if (!ve || found || !walk.Enter(ve, depth)) return;
  // Element 0 holds the operator, so operands start at 1.
  for (int i = 1; i < ve->GetCount(); i++) {
    pdf_object* e = ve->GetElementValue(i);
    if (!e) continue;
    if (e->GetType() == PDFOBJ_ARRAY) {
      CollectVEGroups(static_cast<pdf_array*>(e), out, wanted, found, depth + 1, walk);
    } else if (e->GetType() == PDFOBJ_DICTIONARY) {
      if (out) out->Add(e);
      if (wanted && e == wanted) found = 1;
    }
    if (found) return;
  }
}

}  // namespace pdf_ocg_internal

using namespace pdf_ocg_internal;

// ---------------------------------------------------------------------------
// Shared routines
// ---------------------------------------------------------------------------

int PDF_OCG_HasIntent(const pdf_dictionary* pDict, const vx_stringc& intent,
                      const vx_stringc& def_intent) {
  VX_ASSERT(pDict != nullptr);
  // def_intent answers for a dictionary that states no readable intent: with "View" as the
  // default, asking for "View" gives 1 and asking for "Design" gives 0. "All" in the dictionary
  // matches whatever is asked. An empty array matches nothing, unlike a missing entry.
  pdf_object* value = pDict->GetElementValue("Intent");
  int kind = value ? value->GetType() : PDFOBJ_NULL;
  // An intent of any other kind is unreadable: as good as absent.
  if (kind != PDFOBJ_ARRAY && kind != PDFOBJ_NAME && kind != PDFOBJ_STRING)
    return def_intent == intent ? 1 : 0;
  if (value->GetType() == PDFOBJ_ARRAY) {
    const pdf_array* list = static_cast<const pdf_array*>(value);
    for (int i = 0; i < list->GetCount(); i++) {
      vx_string s = list->GetString(i);
      if (s == "All" || s == intent) return 1;
    }
    return 0;
  }
  vx_string s = value->GetString();
  return s == "All" || s == intent ? 1 : 0;
}

// Takes what a list entry may hold: a lone dictionary, an array, or a reference to either.
// Dictionaries are matched by address, not by equal content. A null list gives 0, so callers can
// pass an absent entry straight in.
int PDF_OCG_ListHas(const pdf_object* list, const pdf_dictionary* dict) {
  if (!list || !dict) return 0;
  pdf_object* direct = list->GetDirect();
  if (!direct) return 0;
  if (direct->GetType() == PDFOBJ_DICTIONARY) return direct == dict ? 1 : 0;
  if (direct->GetType() != PDFOBJ_ARRAY) return 0;
  const pdf_array* array = static_cast<const pdf_array*>(direct);
  for (int i = 0; i < array->GetCount(); i++) {
    if (DictAt(array, i) == dict) return 1;
  }
  return 0;
}

// A group that the document's "OCGs" does not list has no governing configuration and gets null,
// which LoadOCGStateFromConfig then reads as visible.
pdf_dictionary* PDF_OCG_GetConfig(pdf_document* pDoc, const pdf_dictionary* pOCGDict) {
  VX_ASSERT(pDoc && pOCGDict);
  pdf_dictionary* ocp = GetOCProperties(pDoc);
  if (!ocp) return nullptr;
  pdf_array* ocgs = AsArray(ocp->GetElement("OCGs"));
  if (!ocgs || !PDF_OCG_ListHas(ocgs, pOCGDict)) return nullptr;
  // The default configuration is what a document shows when opened; the
  // alternates in "Configs" only apply when chosen.
  return DefaultConfig(ocp);
}

namespace {

// The "AS" entry's sub-dictionary that sets the group's state for the usage.
pdf_dictionary* UsageAppState(const pdf_dictionary* app, const pdf_dictionary* group,
                              const vx_stringc& usage) {
  if (!app) return nullptr;
  // The entry counts only if its event is the usage asked for, a missing "Event" being read as
  // "View", and its "OCGs" names the group. For usage "Print", an entry without "Event" is
  // therefore passed over.
  if (app->GetString("Event", "View") != usage) return nullptr;
  pdf_array* ocgs = AsArray(app->GetElement("OCGs"));
  if (!ocgs || !PDF_OCG_ListHas(ocgs, group)) return nullptr;
  return AsDict(app->GetElement(usage));
}

}  // namespace

// Returns the dictionary that states the group's visibility for a usage, not the state itself; for
// "Print" it must hold "PrintState". The group's "Usage" is tried first, if its intent is viewing,
// then the "AS" entries of the default configuration in order. Null means nothing speaks for this
// usage, which MergeContext takes as leave to use another context's state.
pdf_dictionary* PDF_OCG_GetState(pdf_document* pDoc, const pdf_dictionary* pOCGDict,
                                 const vx_stringc& usage) {
  VX_ASSERT(pDoc && pOCGDict);
  vx_string key = vx_string(usage) + "State";
  if (PDF_OCG_HasIntent(pOCGDict, "View", "View")) {
    pdf_dictionary* u = AsDict(pOCGDict->GetElement("Usage"));
    pdf_dictionary* sub = u ? AsDict(u->GetElement(usage)) : nullptr;
    if (sub && sub->KeyExist(key)) return sub;
  }
  pdf_dictionary* config = PDF_OCG_GetConfig(pDoc, pOCGDict);
  pdf_array* apps = config ? AsArray(config->GetElement("AS")) : nullptr;
  if (!apps) return nullptr;
  for (int i = 0; i < apps->GetCount(); i++) {
    pdf_dictionary* sub = UsageAppState(DictAt(apps, i), pOCGDict, usage);
    if (sub && sub->KeyExist(key)) return sub;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// pdfi_oc_context
// ---------------------------------------------------------------------------

int pdfi_oc_context::CheckMarksVisible(const pdf_oc_mark_item* items, int count) {
  // The first mark that hides the content settles the answer, so nested marks must all be visible.
  // Marks with another tag, with properties not taken from resources, or with none are skipped,
  // and a list without marks means visible.
  if (!items) return 1;
  for (int i = 0; i < count; i++) {
    const pdf_oc_mark_item& item = items[i];
    if (item.m_Tag != "OC" || !item.m_bFromResources || !item.m_pProperties) continue;
    if (!CheckOCGVisible(item.m_pProperties)) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// pdf_oc_context
// ---------------------------------------------------------------------------

namespace {

// Memo slots hold the result plus 1, so 1 is hidden and 2 is visible; 3 lies outside both and
// marks an expression whose evaluation has begun but not ended.
const intptr_t kInProgress = 3;
const int kMaxExpressions = PDF_OCG_MAX_EXPRESSIONS;

inline int EntryState(uint64_t entry) { return (int)(entry & 1); }

}  // namespace

// Per-evaluation record of the expressions seen: their results, and those
// still being evaluated (met again: the expression loops back).
struct pdf_oc_context::ve_eval {
  ve_eval() : memo(10), looped(0) { memo.InitHashTable(97, FALSE); }
  vx_ptr2ptr_map memo;
  // Set on a back reference and when the expression limit is reached. GetOCGVE then answers 0
  // whatever EvalVE returned; otherwise a "Not" around the loop would turn its 0 into visible.
  int looped;
};

pdf_oc_context::pdf_oc_context(pdf_document* pDoc, UsageType usage)
    : m_pDocument(pDoc), m_eUsageType(usage), m_pConfig(nullptr), m_OCGStates(10) {
  VX_ASSERT(pDoc != nullptr);
}

pdf_oc_context::~pdf_oc_context() {}

// The name is the key of the usage sub-dictionary and, with "State" appended, the key inside it:
// Print leads to "Print" and "PrintState".
vx_stringc pdf_oc_context::GetUsageName() const {
  switch (m_eUsageType) {
    case Design:
      return "Design";
    case Print:
      return "Print";
    case Export:
      return "Export";
    default:
      return "View";
  }
}

// Cached states were worked out under the previous configuration, so they must go. Overrides made
// with SetOCGState go with them.
void pdf_oc_context::SetConfig(const pdf_dictionary* config) {
  m_pConfig = config;
  m_OCGStates.RemoveAll();
}

// A dictionary without "Type" is read as a group; any other type takes the membership path.
// Membership results are not cached, only the states of the groups they consult.
int pdf_oc_context::CheckOCGVisible(const pdf_dictionary* dict) {
  if (!dict) return 1;
  if (dict->GetString("Type", "OCG") != "OCG") return LoadOCMDState(dict, 0);
  return GetOCGVisible(dict);
}

// The cached value may be an override stored by SetOCGState, so a hit wins over whatever the
// document's dictionaries say. They are read only on a miss.
int pdf_oc_context::GetOCGVisible(const pdf_dictionary* pOCGDict) {
  VX_ASSERT(pOCGDict != nullptr);
  uint64_t entry = 0;
  if (m_OCGStates.Lookup(pOCGDict->GetIdentity(), entry)) return EntryState(entry);
  int state = LoadOCGState(pOCGDict);
  CacheState(pOCGDict, state);
  return state;
}

// A nonzero fresh bypasses the cache both ways: the state is read from the dictionaries and not
// stored, so overrides play no part in it.
int pdf_oc_context::GroupState(const pdf_dictionary* group, int fresh) {
  return fresh ? LoadOCGState(group) : GetOCGVisible(group);
}

// An expression in "VE" takes precedence; "P" and "OCGs" are consulted only when there is no such
// array.
int pdf_oc_context::LoadOCMDState(const pdf_dictionary* pOCMDDict, int fresh) {
  VX_ASSERT(pOCMDDict != nullptr);
  if (pdf_array* ve = AsArray(pOCMDDict->GetElement("VE"))) return GetOCGVE(ve, fresh, 0);

  enum { kAllOn, kAnyOn, kAnyOff, kAllOff };
  vx_string p = pOCMDDict->GetString("P", "AnyOn");
  // An unknown policy reads as the default, as the policy getter reports it.
  int policy = p == "AllOn" ? kAllOn : p == "AnyOff" ? kAnyOff : p == "AllOff" ? kAllOff : kAnyOn;

  pdf_object* ocgs = pOCMDDict->GetElementValue("OCGs");
  if (!ocgs) return 1;
  const pdf_array* list = nullptr;
  const pdf_dictionary* single = nullptr;
  if (ocgs->GetType() == PDFOBJ_DICTIONARY)
    single = static_cast<const pdf_dictionary*>(ocgs);
  else if (ocgs->GetType() == PDFOBJ_ARRAY)
    list = static_cast<const pdf_array*>(ocgs);
  else
    return 1;

  // The answer when no group settles it inside the loop. For one group on and one off, AnyOn
  // returns 1 at the first and AllOn returns 0 at the second. Reaching the end under AllOn means
  // no group was hidden, hence 1; under AnyOn it means none was visible, hence 0.
  int start = policy == kAllOn || policy == kAllOff ? 1 : 0;
  int count = single ? 1 : list->GetCount();
  int groups = 0;
  for (int i = 0; i < count; i++) {
    const pdf_dictionary* group = single ? single : DictAt(list, i);
    if (!group) continue;  // null or deleted groups have no say
    groups++;
    int visible = GroupState(group, fresh);
    switch (policy) {
      case kAnyOn:
        if (visible) return 1;
        break;
      case kAnyOff:
        if (!visible) return 1;
        break;
      case kAllOn:
        if (!visible) return 0;
        break;
      case kAllOff:
        if (visible) return 0;
        break;
    }
  }
  // A membership naming no group has no effect on visibility: hiding the
  // content would make it vanish for no reason the file states.
  if (!groups) return 1;
  return start;
}

// Each call gets a memo of its own, since group states can change between calls and a kept result
// would go stale.
int pdf_oc_context::GetOCGVE(const pdf_array* expression, int fresh, int depth) {
  ve_eval eval;
  int result = EvalVE(expression, fresh, depth, eval);
  // An expression that refers back to itself (or is absurdly large) is
  // malformed: hidden.
  return eval.looped ? 0 : result;
}

// Arrays are evaluated recursively and dictionaries are taken as groups. An unknown operator gives
// 0, as does a "Not" without a usable operand. Under "And" and "Or" null operands are skipped,
// while operands of other kinds count as 0.
int pdf_oc_context::EvalVE(const pdf_array* expression, int fresh, int depth, ve_eval& eval) {
  if (!expression || depth > PDF_OCG_MAX_DEPTH) return 0;
  void* slot = nullptr;
  if (eval.memo.Lookup((void*)expression, slot)) {
    if ((intptr_t)slot == kInProgress) {
      eval.looped = 1;
      return 0;
    }
    // A shared sub-expression: evaluated once per expression, so that
    // expressions built of shared parts cannot take exponential time.
    return (int)(intptr_t)slot - 1;
  }
  // The memo has one entry per distinct array, so this bounds the arrays evaluated, not the
  // references to them.
  if (eval.memo.GetCount() >= kMaxExpressions) {
    eval.looped = 1;
    return 0;
  }
  // Marked before the operands are visited, so that meeting this array again beneath itself is
  // recognised as a loop instead of recursing further.
  eval.memo[(void*)expression] = (void*)kInProgress;

  int result = 0;
  vx_string op = expression->GetString(0);
  if (op == "Not") {
    pdf_object* operand = expression->GetElementValue(1);
    if (operand && operand->GetType() == PDFOBJ_ARRAY)
      result = !EvalVE(static_cast<pdf_array*>(operand), fresh, depth + 1, eval);
    else if (operand && operand->GetType() == PDFOBJ_DICTIONARY)
      result = !GroupState(static_cast<pdf_dictionary*>(operand), fresh);
  } else if ((op == "And" || op == "Or") && expression->GetCount() >= 2) {
    bool is_or = op == "Or";
    bool first = true;
    // There is no early exit, so a loop in a later operand is still noticed after the result is
    // settled. Bitwise operators suffice because each value is 0 or 1: "And" over on, off, on goes
    // 1, then 1 & 0 = 0, then 0 & 1 = 0.
    for (int i = 1; i < expression->GetCount(); i++) {
      pdf_object* operand = expression->GetElementValue(i);
      if (!operand) continue;
      int value = 0;
      if (operand->GetType() == PDFOBJ_ARRAY)
        value = EvalVE(static_cast<pdf_array*>(operand), fresh, depth + 1, eval);
      else if (operand->GetType() == PDFOBJ_DICTIONARY)
        value = GroupState(static_cast<pdf_dictionary*>(operand), fresh);
      // The first operand that is not null seeds the result; combining it with the initial 0 would
      // make every "And" false.
      if (first) {
        result = value;
        first = false;
      } else {
        result = is_or ? (result | value) : (result & value);
      }
    }
  }
  eval.memo[(void*)expression] = (void*)(intptr_t)(result + 1);
  return result;
}

int pdf_oc_context::LoadOCGState(const pdf_dictionary* group) {
  if (!group) return 1;
  // Groups meant for other purposes (design layers) take no part in viewing.
  if (!PDF_OCG_HasIntent(group, "View", "View")) return 1;
  vx_stringc usage = GetUsageName();
  // The group's own usage state decides before any configuration is looked at, and any value but
  // "OFF" means on.
  if (pdf_dictionary* u = AsDict(group->GetElement("Usage"))) {
    vx_string key = vx_string(usage) + "State";
    pdf_dictionary* sub = AsDict(u->GetElement(usage));
    if (sub && sub->KeyExist(key)) return sub->GetString(key) != "OFF";
    // A usage without a state of its own falls back on the viewing state: a Print context hides a
    // group that has no "PrintState" but whose "ViewState" is "OFF".
    if (usage != "View") {
      sub = AsDict(u->GetElement("View"));
      if (sub && sub->KeyExist("ViewState")) return sub->GetString("ViewState") != "OFF";
    }
  }
  int found = 0;
  return LoadOCGStateFromConfig(usage, group, found);
}

// A configuration set with SetConfig takes the place of the document's default, but either one
// governs only groups listed in "OCGs". Null tells callers that the group is ungoverned.
const pdf_dictionary* pdf_oc_context::GoverningConfig(const pdf_dictionary* group) const {
  if (!m_pConfig) return PDF_OCG_GetConfig(m_pDocument, group);
  pdf_dictionary* ocp = GetOCProperties(m_pDocument);
  pdf_array* ocgs = ocp ? AsArray(ocp->GetElement("OCGs")) : nullptr;
  return ocgs && PDF_OCG_ListHas(ocgs, group) ? m_pConfig : nullptr;
}

int pdf_oc_context::LoadOCGStateFromConfig(const vx_stringc& usage, const pdf_dictionary* group,
                                           int& found) {
  if (!group) return 1;
  const pdf_dictionary* config = GoverningConfig(group);
  if (!config) return 1;
  found = 1;
  // Later steps override earlier ones. With a base state of "OFF", a group in "ON" becomes 1, and
  // one that is also in "OFF" goes back to 0. Matching "AS" entries come last, and the last of
  // them wins.
  int state = config->GetString("BaseState", "ON") != "OFF";
  if (PDF_OCG_ListHas(config->GetElement("ON"), group)) state = 1;
  if (PDF_OCG_ListHas(config->GetElement("OFF"), group)) state = 0;
  if (pdf_array* apps = AsArray(config->GetElement("AS"))) {
    vx_string key = vx_string(usage) + "State";
    for (int i = 0; i < apps->GetCount(); i++) {
      pdf_dictionary* sub = UsageAppState(DictAt(apps, i), group, usage);
      if (sub) state = sub->GetString(key) != "OFF";
    }
  }
  return state;
}

// Packs the object number above the visibility bit: group 7 switched on is stored as 7 * 2 + 1 =
// 15, and 15 >> 1 gives 7 back. A direct group has number 0, so its entry carries only the state.
void pdf_oc_context::CacheState(const pdf_dictionary* group, int state) {
  m_OCGStates.SetAt(group->GetIdentity(), ((uint64_t)group->GetObjNum() << 1) | (state ? 1 : 0));
}

// Finds the group again from its cache entry. The identity must match as well as the number, so an
// object that is not the one cached is refused.
const pdf_dictionary* pdf_oc_context::CachedGroup(uint64_t identity, uint64_t entry) const {
  uint32_t objnum = (uint32_t)(entry >> 1);
  if (!objnum) return nullptr;
  pdf_object* obj = m_pDocument->GetIndirectObject(objnum);
  if (!obj || obj->GetType() != PDFOBJ_DICTIONARY || obj->GetIdentity() != identity) return nullptr;
  return static_cast<const pdf_dictionary*>(obj);
}

// The state is stored before observers are called, so one that asks this context about the group
// gets the new answer.
void pdf_oc_context::StoreState(pdf_dictionary* group, int state, int notify) {
  CacheState(group, state);
  if (!notify) return;
  // Observers may register or leave while being called: call a copy.
  vx_array_tmpl<pdfi_oc_notify*> observers;
  observers.Copy(pdf_oc_properties::gs_OCNotifiers);
  for (int i = 0; i < observers.GetSize(); i++)
    observers[i]->OnOCGStateChanged(m_pDocument, group, state);
}

// Overrides a group's state in this context only; the document's dictionaries are left as they
// are.
void pdf_oc_context::SetOCGState(pdf_dictionary* group, int state, int notify) {
  if (!group) return;
  // Membership dictionaries have no state of their own to override.
  if (group->GetString("Type", "OCG") != "OCG") return;
  state = state ? 1 : 0;
  // An unchanged state ends here, so observers hear only of real changes and the radio-button sets
  // are left alone.
  if (CheckOCGVisible(group) == state) return;
  StoreState(group, state, notify);
  if (!state) return;
  const pdf_dictionary* config = GoverningConfig(group);
  pdf_array* radio = config ? AsArray(config->GetElement("RBGroups")) : nullptr;
  if (!radio) return;
  // Turning a group on turns off the visible others in each radio-button set that holds it. With
  // the set [A, B, C] and B on, turning A on reports A, then B; C was already off and is not
  // reported. An "RBGroups" array that lists itself is passed over.
  for (int i = 0; i < radio->GetCount(); i++) {
    pdf_array* set = AsArray(radio->GetElement(i));
    if (!set || set == radio || !PDF_OCG_ListHas(set, group)) continue;
    for (int j = 0; j < set->GetCount(); j++) {
      pdf_dictionary* other = DictAt(set, j);
      if (!other || other == group) continue;
      if (GetOCGVisible(other)) StoreState(other, 0, notify);
    }
  }
}

void pdf_oc_context::ResetOCContext() { m_OCGStates.RemoveAll(); }

// Copying a context onto itself would clear the states before reading them, hence the test. Only
// cached states move across; usage and configuration stay as they were.
void pdf_oc_context::CopyContext(const pdf_oc_context& other) {
  if (&other == this) return;
  m_OCGStates.RemoveAll();
  VX_POSITION pos = other.m_OCGStates.GetStartPosition();
  while (pos) {
    uint64_t key = 0, value = 0;
    other.m_OCGStates.GetNextAssoc(pos, key, value);
    m_OCGStates.SetAt(key, value);
  }
}

// Takes states from a context with another usage for groups that state nothing for this one's
// usage. In a Print context, a group with a "PrintState" of its own keeps the state held here.
void pdf_oc_context::MergeContext(pdf_oc_context& other) {
  // Cache entries are groups of one document; another document's mean
  // nothing here.
  if (&other == this || other.m_pDocument != m_pDocument) return;
  if (other.m_eUsageType == m_eUsageType) return;
  vx_stringc usage = GetUsageName();

  // Groups are found again by object number: an entry whose group is gone
  // (or was direct) cannot be checked for a state of its own and is left.
  std::vector<std::pair<uint64_t, uint64_t>> own;
  // The entries are copied out first because CacheState writes to this same map in the loop that
  // follows.
  VX_POSITION pos = m_OCGStates.GetStartPosition();
  while (pos) {
    uint64_t key = 0, value = 0;
    m_OCGStates.GetNextAssoc(pos, key, value);
    own.emplace_back(key, value);
  }
  for (const auto& entry : own) {
    const pdf_dictionary* group = CachedGroup(entry.first, entry.second);
    if (!group || PDF_OCG_GetState(m_pDocument, group, usage)) continue;
    // This check can add entries to the other context's cache, so the position for the second pass
    // is taken only after the loop has ended.
    CacheState(group, other.CheckOCGVisible(group));
  }
  pos = other.m_OCGStates.GetStartPosition();
  while (pos) {
    uint64_t key = 0, value = 0;
    other.m_OCGStates.GetNextAssoc(pos, key, value);
    const pdf_dictionary* group = CachedGroup(key, value);
    if (!group || PDF_OCG_GetState(m_pDocument, group, usage)) continue;
    m_OCGStates.SetAt(key, value);
  }
}

// ---------------------------------------------------------------------------
// pdf_oc_group
// ---------------------------------------------------------------------------

int pdf_oc_group::GetName(vx_wstring& name) const {
  // A group without "Name" returns 0 and leaves the output untouched; an empty "Name" still
  // returns 1.
  if (!m_pDict || !m_pDict->KeyExist("Name")) return 0;
  name = m_pDict->GetUnicodeText("Name");
  return 1;
}

int pdf_oc_group::HasIntent(const vx_stringc& intent) const {
  return m_pDict ? PDF_OCG_HasIntent(m_pDict, intent, "View") : 0;
}

pdf_dictionary* pdf_oc_group::GetUsage() const {
  return m_pDict ? AsDict(m_pDict->GetElement("Usage")) : nullptr;
}

// This getter and those after it wrap the "Usage" dictionary in pdf_oc_usage_ext and forward the
// call. A group without "Usage" passes null, which that class's getters answer with 0.
int pdf_oc_group::GetCreatorInfo(vx_wstring& creator, vx_string& subtype) const {
  return pdf_oc_usage_ext(GetUsage()).GetCreatorInfo(creator, subtype);
}
int pdf_oc_group::GetLanguageInfo(vx_string& lang, int& preferred) const {
  return pdf_oc_usage_ext(GetUsage()).GetLanguageInfo(lang, preferred);
}
int pdf_oc_group::GetExportState() const { return pdf_oc_usage_ext(GetUsage()).GetExportState(); }
int pdf_oc_group::GetZoomRange(float& min, float& max) const {
  return pdf_oc_usage_ext(GetUsage()).GetZoomRange(min, max);
}
int pdf_oc_group::GetPrintInfo(vx_string& subtype, int& state) const {
  return pdf_oc_usage_ext(GetUsage()).GetPrintInfo(subtype, state);
}
int pdf_oc_group::GetViewState() const { return pdf_oc_usage_ext(GetUsage()).GetViewState(); }
int pdf_oc_group::GetUserType(vx_string& type, vx_objectarray_tmpl<vx_wstring>& names) const {
  return pdf_oc_usage_ext(GetUsage()).GetUserType(type, names);
}
int pdf_oc_group::GetPageElementType(vx_string& subtype) const {
  return pdf_oc_usage_ext(GetUsage()).GetPageElementType(subtype);
}

// ---------------------------------------------------------------------------
// pdf_oc_groupset
// ---------------------------------------------------------------------------

pdf_oc_groupset::operator pdf_array*() const {
  // A set may also be a lone group dictionary. The conversion then gives null, so methods that
  // support that form test for it before converting.
  return m_pObj && m_pObj->GetType() == PDFOBJ_ARRAY ? static_cast<pdf_array*>(m_pObj) : nullptr;
}

// The qualified name is needed, as the plain one would find this method again.
int pdf_oc_groupset::HasLabel() const {
  pdf_array* array = *this;
  return array ? pdf_ocg_internal::HasLabel(array) : 0;
}

// Counts what follows the label: [label, A, [B, C]] gives 2, the nested set counting as one
// element.
int pdf_oc_groupset::CountElements() const {
  if (!m_pObj) return 0;
  if (m_pObj->GetType() == PDFOBJ_DICTIONARY) return 1;
  pdf_array* array = *this;
  return array ? array->GetCount() - HasLabel() : 0;
}

int pdf_oc_groupset::IsSubGroupSet(int index) const { return GetSubGroupSet(index) ? 1 : 0; }

// Indexes leave out the label, so in [label, A, B] index 0 reads element 1. A nested set at the
// index gives null here; GetSubGroupSet returns it.
pdf_dictionary* pdf_oc_groupset::GetGroup(int index) const {
  if (!m_pObj || index < 0) return nullptr;
  if (m_pObj->GetType() == PDFOBJ_DICTIONARY)
    return index == 0 ? static_cast<pdf_dictionary*>(m_pObj) : nullptr;
  pdf_array* array = *this;
  return array ? DictAt(array, index + HasLabel()) : nullptr;
}

pdf_array* pdf_oc_groupset::GetSubGroupSet(int index) const {
  pdf_array* array = *this;
  if (!array || index < 0) return nullptr;
  return AsArray(array->GetElement(index + HasLabel()));
}

// The result is a position in the array itself with any label counted, so A in [label, A] gives 1.
// Nested sets are not searched.
int pdf_oc_groupset::FindGroup(const pdf_dictionary* group) const {
  if (!m_pObj || !group) return -1;
  if (m_pObj->GetType() == PDFOBJ_DICTIONARY) return m_pObj == group ? 0 : -1;
  pdf_array* array = *this;
  if (!array) return -1;
  for (int i = 0; i < array->GetCount(); i++) {
    if (DictAt(array, i) == group) return i;
  }
  return -1;
}

int pdf_oc_groupset::GetSubGroupSetName(vx_wstring& name) const {
  // Passing this test guarantees an array whose first element resolves to a string, so neither is
  // checked again below.
  if (!HasLabel()) return 0;
  pdf_array* array = *this;
  name = array->GetElementValue(0)->GetUnicodeText();
  return 1;
}

// ---------------------------------------------------------------------------
// pdf_oc_properties
// ---------------------------------------------------------------------------

pdf_oc_properties::pdf_oc_properties(pdf_document* pDoc)
    : m_pDocument(pDoc), m_pCurConfig(nullptr) {
  VX_ASSERT(pDoc != nullptr);
  FindCurrentConfig();
}

// The result is kept as a pointer to one of the document's dictionaries, so this must run again
// whenever that dictionary may have been replaced or removed.
void pdf_oc_properties::FindCurrentConfig() { m_pCurConfig = DefaultConfig(GetOCProperties()); }

pdf_dictionary* pdf_oc_properties::GetOCProperties() const {
  return pdf_ocg_internal::GetOCProperties(m_pDocument);
}

// Index 0 is "D" and higher ones are entries of "Configs", so index 2 reads entry 1. If "D" is
// missing, index 0 gives null rather than the first alternate.
pdf_dictionary* pdf_oc_properties::GetConfig(int index) const {
  pdf_dictionary* ocp = GetOCProperties();
  if (!ocp || index < 0) return nullptr;
  if (index == 0) return AsDict(ocp->GetElement("D"));
  pdf_array* configs = AsArray(ocp->GetElement("Configs"));
  return configs ? DictAt(configs, index - 1) : nullptr;
}

// One is added for "D" whether or not it is present, to match GetConfig's numbering: three
// alternates give 4, with indexes 0 to 3.
int pdf_oc_properties::CountConfigs() const {
  pdf_dictionary* ocp = GetOCProperties();
  if (!ocp) return 0;
  pdf_array* configs = AsArray(ocp->GetElement("Configs"));
  return (configs ? configs->GetCount() : 0) + 1;
}

pdf_array* pdf_oc_properties::GetGroups() const {
  pdf_dictionary* ocp = GetOCProperties();
  return ocp ? AsArray(ocp->GetElement("OCGs")) : nullptr;
}

int pdf_oc_properties::IsListed(const pdf_dictionary* group) const {
  pdf_array* ocgs = GetGroups();
  return ocgs && group ? PDF_OCG_ListHas(ocgs, group) : 0;
}

namespace {

// The page's "Properties" resources; resources the page does not hold itself
// come from the nearest page-tree node that does.
pdf_dictionary* PageProperties(const pdf_dictionary* page) {
  // The first node that has "Resources" ends the search even if it holds no "Properties", because
  // resources are inherited whole and not merged. The walk stops a "Parent" chain that loops.
  const pdf_dictionary* node = page;
  tree_walk walk;
  for (int depth = 0; node && walk.Enter(node, depth); depth++) {
    if (node->KeyExist("Resources")) {
      pdf_dictionary* resources = AsDict(node->GetElement("Resources"));
      return resources ? AsDict(resources->GetElement("Properties")) : nullptr;
    }
    node = AsDict(node->GetElement("Parent"));
  }
  return nullptr;
}

// Groups a membership dictionary names: its "OCGs" (a single group, or an
// array after an optional label) and the groups of its visibility expression.
// The groups of an "OCGs" value: a single group, or an array after an
// optional label.
void ListedGroups(pdf_object* ocgs, vx_array_tmpl<void*>& out) {
  if (ocgs && ocgs->GetType() == PDFOBJ_DICTIONARY) {
    out.Add(ocgs);
  } else if (ocgs && ocgs->GetType() == PDFOBJ_ARRAY) {
    pdf_array* list = static_cast<pdf_array*>(ocgs);
    for (int i = pdf_ocg_internal::HasLabel(list); i < list->GetCount(); i++) {
      if (pdf_dictionary* g = DictAt(list, i)) out.Add(g);
    }
  }
}

void MembershipGroups(const pdf_dictionary* ocmd, vx_array_tmpl<void*>& out) {
  ListedGroups(ocmd->GetElementValue("OCGs"), out);
  if (pdf_array* ve = AsArray(ocmd->GetElement("VE"))) {
    tree_walk walk;
    int found = 0;
    CollectVEGroups(ve, &out, nullptr, found, 0, walk);
  }
}

bool IsMembership(const pdf_dictionary* dict) { return dict->GetString("Type", "OCG") == "OCMD"; }

}  // namespace

// Appends to out and returns its whole size, including what the caller had put there. A negative
// page takes the document's list; otherwise the page's property entries are used, memberships are
// expanded into the groups they name, and only groups the document lists are kept.
int pdf_oc_properties::GetOCGroups(vx_array_tmpl<void*>& out, int page) const {
  pdf_dictionary* ocp = GetOCProperties();
  if (!ocp) return out.GetSize();
  pdf_object* ocgs = ocp->GetElementValue("OCGs");
  if (page < 0) {
    ListedGroups(ocgs, out);
    return out.GetSize();
  }
  pdf_dictionary* pagedict = m_pDocument->GetPage(page);
  pdf_dictionary* props = pagedict ? PageProperties(pagedict) : nullptr;
  if (!props) return out.GetSize();
  VX_POSITION pos = props->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_dictionary* entry = AsDict(props->GetNextElement(pos, key));
    if (!entry) continue;
    vx_array_tmpl<void*> taken;
    if (IsMembership(entry))
      MembershipGroups(entry, taken);
    else
      taken.Add(entry);
    for (int i = 0; i < taken.GetSize(); i++) {
      if (PDF_OCG_ListHas(ocgs, (const pdf_dictionary*)taken[i])) out.Add(taken[i]);
    }
  }
  return out.GetSize();
}

// Tells whether the page's resources name the group, directly or through a membership's "OCGs" or
// "VE". The page's content is not examined, nor is the document's group list.
int pdf_oc_properties::IsOCGInPage(const pdf_dictionary* page, const pdf_dictionary* group) const {
  if (!page || !group) return 0;
  pdf_dictionary* props = PageProperties(page);
  if (!props) return 0;
  VX_POSITION pos = props->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_dictionary* entry = AsDict(props->GetNextElement(pos, key));
    if (!entry) continue;
    if (!IsMembership(entry)) {
      if (entry == group) return 1;
      continue;
    }
    vx_array_tmpl<void*> named;
    MembershipGroups(entry, named);
    if (named.Find((void*)group) >= 0) return 1;
  }
  return 0;
}

// Returns the number of pages added by this call, not the size of the array.
int pdf_oc_properties::RetrieveOCGPages(const pdf_dictionary* group,
                                        vx_array_tmpl<void*>& pages) const {
  if (!group) return 0;
  int added = 0;
  int count = m_pDocument->GetPageCount();
  for (int i = 0; i < count; i++) {
    pdf_dictionary* page = m_pDocument->GetPage(i);
    if (page && IsOCGInPage(page, group)) {
      pages.Add(page);
      added++;
    }
  }
  return added;
}

pdf_array* pdf_oc_properties::GetOCGroupOrder() const {
  return m_pCurConfig ? AsArray(m_pCurConfig->GetElement("Order")) : nullptr;
}

int pdf_oc_properties::IsDefaultConfig(const pdf_dictionary* config) const {
  pdf_dictionary* ocp = GetOCProperties();
  return ocp && config && AsDict(ocp->GetElement("D")) == config ? 1 : 0;
}

int pdf_oc_properties::HasConfig(const pdf_dictionary* config) const {
  if (!config) return 0;
  if (IsDefaultConfig(config)) return 1;
  pdf_dictionary* ocp = GetOCProperties();
  pdf_array* configs = ocp ? AsArray(ocp->GetElement("Configs")) : nullptr;
  if (!configs) return 0;
  for (int i = 0; i < configs->GetCount(); i++) {
    if (DictAt(configs, i) == config) return 1;
  }
  return 0;
}

// Refuses a configuration that is neither "D" nor in "Configs" and keeps the current one.
int pdf_oc_properties::SetCurrentConfig(pdf_dictionary* config) {
  if (!HasConfig(config)) return 0;
  m_pCurConfig = config;
  return 1;
}

// Reads only the current configuration. Usage states, "AS" entries and a context's overrides play
// no part, so the answer can differ from that of pdf_oc_context.
int pdf_oc_properties::GetGroupState(const pdf_dictionary* group) const {
  if (!group || !IsListed(group) || !m_pCurConfig) return 1;
  // The same reading as the visibility context: the base state, then "ON",
  // then "OFF" (a group in both lists is off).
  int on = m_pCurConfig->GetString("BaseState", "ON") != "OFF";
  if (PDF_OCG_ListHas(m_pCurConfig->GetElement("ON"), group)) on = 1;
  if (PDF_OCG_ListHas(m_pCurConfig->GetElement("OFF"), group)) on = 0;
  return on;
}

int pdf_oc_properties::IsGroupLocked(const pdf_dictionary* group) const {
  return m_pCurConfig && group ? PDF_OCG_ListHas(m_pCurConfig->GetElement("Locked"), group) : 0;
}

// Adding an observer twice has no effect, so each hears of a change once. The list holds plain
// pointers, so an observer must be removed before it is destroyed.
void pdf_oc_properties::AddOCNotify(pdfi_oc_notify* notify) {
  if (!notify || gs_OCNotifiers.Find(notify) >= 0) return;
  gs_OCNotifiers.Add(notify);
}

void pdf_oc_properties::RemoveOCNotify(pdfi_oc_notify* notify) {
  int index = gs_OCNotifiers.Find(notify);
  if (index >= 0) gs_OCNotifiers.RemoveAt(index);
}

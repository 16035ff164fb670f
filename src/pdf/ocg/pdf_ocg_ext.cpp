// Optional content: the editing wrappers.
#include "pdf/pdf_ocg_ext.h"

#include "pdf/pdf_document.h"
#include "pdf_ocg_internal.h"
#include "vx/vx_system.h"

using namespace pdf_ocg_internal;

namespace {

// Edits optional content in place: groups, their usage, group sets, configurations, visibility
// expressions, memberships and the document's properties. The wrappers hold a pointer to a
// dictionary or array and write straight into it. Two helpers settle how things are stored:
// StoreObject picks between the object and a reference, and ReferenceTo numbers a dictionary so
// that lists can refer to it. pdf_oc_properties_ext ties the rest together, entering a group in
// the document's list, the default configuration's order and its on or off list. Its methods look
// the current configuration up again when an edit may have removed it.
const char* const g_OCConfigItems[] = {"ON", "OFF", "Order", "RBGroups", "Locked"};

// Stores an object under a key: an indirect one as a reference, a direct one
// itself (it becomes the dictionary's).
void StoreObject(pdf_dictionary* dict, const vx_stringc& key, pdf_object* obj,
                 pdf_indirect_objects* table) {
  // A null object means that the entry is to go. Otherwise the object number decides the form: a
  // numbered object belongs to the object table, and storing it here as well would give it two
  // owners. The table is needed only in that case.
  if (!obj) {
    dict->RemoveAt(key);
    return;
  }
  if (obj->GetObjNum()) {
    VX_ASSERT(table != nullptr);
    dict->SetAt(key, new pdf_reference(table, obj->GetObjNum()));
  } else {
    dict->SetAt(key, obj);
  }
}

// Inserts at a position inside the array, else appends; returns the position.
int InsertElement(pdf_array* array, int position, pdf_object* obj) {
  // The end position and anything beyond it append, as does a negative one. With three elements,
  // position 1 inserts and returns 1, while 3, 7 and -1 append and return 3.
  int count = array->GetCount();
  if (position < 0 || position >= count) {
    array->Add(obj);
    return count;
  }
  // CanNest reads this link to refuse an array that already has an owner.
  obj->m_pContainer = array;
  array->InsertAt(position, obj);
  return position;
}

// A reference can name only a numbered object, so a direct dictionary is first handed to the
// document. The list that takes the result then owns the reference, not the dictionary.
pdf_reference* ReferenceTo(pdf_document* doc, pdf_dictionary* dict) {
  if (!dict->GetObjNum()) doc->AddIndirectObject(dict);
  return new pdf_reference(doc, dict->GetObjNum());
}

// Whether a nested array may go into `into`: it must be direct and owned by
// no one yet, and must not reach `into` (the set would contain itself).
bool CanNest(const pdf_array* into, const pdf_array* nested) {
  if (nested == into || nested->GetObjNum() || nested->GetContainer()) return false;
  // The candidate is searched for the array it is to go into. If it already holds a reference to
  // that array, nesting it would make each contain the other, and walks over them would not end by
  // themselves.
  tree_walk walk;
  if (TreeHas(nested, into, 0, walk)) return false;
  // Too deep to tell: refuse rather than risk a loop.
  return !walk.WasCut();
}

pdf_dictionary* EnsureOCProperties(pdf_document* doc) {
  pdf_dictionary* pRoot = doc->GetRoot();
  VX_ASSERT(pRoot != nullptr);
  // Created on first need and stored directly in the catalog, which then owns it. An entry of
  // another type is replaced.
  pdf_dictionary* ocp = AsDict(pRoot->GetElement("OCProperties"));
  if (!ocp) {
    ocp = new pdf_dictionary;
    pRoot->SetAt("OCProperties", ocp);
  }
  return ocp;
}

// The group list under the key ("ON", "OFF", "OCGs"...) as an array, made
// when missing; a lone group dictionary found there is moved into it.
pdf_array* EnsureList(pdf_document* doc, pdf_dictionary* config, const vx_stringc& key) {
  // An existing array, direct or referenced, is edited where it is; a value that is neither array
  // nor dictionary is dropped. As this can write the key, callers that only want to remove
  // something test for the key first.
  pdf_object* value = config->GetElementValue(key);
  if (value && value->GetType() == PDFOBJ_ARRAY) return static_cast<pdf_array*>(value);
  pdf_array* list = new pdf_array;
  if (value && value->GetType() == PDFOBJ_DICTIONARY) {
    // Made indirect first, so replacing the entry does not destroy it.
    list->Add(ReferenceTo(doc, static_cast<pdf_dictionary*>(value)));
  }
  config->SetAt(key, list);
  return list;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared editing routines
// ---------------------------------------------------------------------------

void PDF_OCG_SetWideStringValue(pdf_dictionary* pDict, const vx_stringc& key,
                                const vx_wstring& text) {
  VX_ASSERT(pDict != nullptr);
  // Empty text removes the entry instead of storing an empty string, so a cleared text and one
  // that was not set read alike.
  if (text.IsEmpty())
    pDict->RemoveAt(key);
  else
    pDict->SetAt(key, new pdf_string(text));
}

// Keeps a single name while there is only one and switches to an array at the second: "View" plus
// "Design" becomes [View Design]. A name that is already there is not added again.
void PDF_OCG_AddNameElement(pdf_dictionary* pDict, const vx_stringc& key, const vx_stringc& name) {
  VX_ASSERT(pDict != nullptr);
  pdf_object* value = pDict->GetElementValue(key);
  if (!value) {
    pDict->SetAtName(key, vx_string(name));
    return;
  }
  if (value->GetType() == PDFOBJ_ARRAY) {
    pdf_array* list = static_cast<pdf_array*>(value);
    for (int i = 0; i < list->GetCount(); i++) {
      if (list->GetString(i) == name) return;
    }
    list->AddName(vx_string(name));
    return;
  }
  // A text string is read the same way as a name, and it becomes a name when it moves into the new
  // array.
  vx_string old = value->GetString();
  if (old == name) return;
  if (old.IsEmpty()) {
    pDict->SetAtName(key, vx_string(name));
    return;
  }
  pdf_array* list = new pdf_array;
  list->AddName(old);
  list->AddName(vx_string(name));
  pDict->SetAt(key, list);
}

// Positions count operands, not array elements. In [And A B], adding X at 1 inserts at element 2,
// gives [And A X B] and returns 1; adding at -1 appends and returns 2. An empty array first
// receives "And", so that element 0 is an operator.
int PDF_OCG_AddElementToVE(pdf_array* pArray, pdf_object* pElement, int i) {
  VX_ASSERT(pArray != nullptr && pElement != nullptr);
  if (pArray->GetCount() == 0) pArray->AddName("And");
  int operands = pArray->GetCount() - 1;
  int n = i >= 0 && i < operands ? i : operands;
  InsertElement(pArray, n + 1, pElement);
  return n;
}

// ---------------------------------------------------------------------------
// pdf_oc_usage_ext
// ---------------------------------------------------------------------------

pdf_dictionary* pdf_oc_usage_ext::SubDict(const vx_stringc& key, int create) const {
  // Without create, a missing entry or one of another type gives null; with it, a new dictionary
  // takes its place. m_pDict is used untested, so callers check it first.
  pdf_dictionary* sub = AsDict(m_pDict->GetElement(key));
  if (!sub && create) {
    sub = new pdf_dictionary;
    m_pDict->SetAt(key, sub);
  }
  return sub;
}

// Lets clearing the last key remove the whole category. It can destroy the sub-dictionary a caller
// has just edited, so it must come after the last use of that pointer.
void pdf_oc_usage_ext::DropIfEmpty(const vx_stringc& key) {
  pdf_dictionary* sub = AsDict(m_pDict->GetElement(key));
  if (sub && sub->GetCount() == 0) m_pDict->RemoveAt(key);
}

// Takes three cases: a negative state removes the key, 0 writes "OFF" and anything else writes
// "ON". Removal looks the category up without creating it, so clearing an absent state leaves no
// trace.
void pdf_oc_usage_ext::SetState(const vx_stringc& category, const vx_stringc& key, int state) {
  VX_ASSERT(m_pDict != nullptr);
  if (state < 0) {
    if (pdf_dictionary* sub = SubDict(category, 0)) {
      sub->RemoveAt(key);
      DropIfEmpty(category);
    }
    return;
  }
  SubDict(category, 1)->SetAtName(key, state ? "ON" : "OFF");
}

// Returning 1 means that the category exists, not that both of its entries do. On 0 the outputs
// are left untouched.
int pdf_oc_usage_ext::GetCreatorInfo(vx_wstring& creator, vx_string& subtype) const {
  pdf_dictionary* sub = m_pDict ? SubDict("CreatorInfo", 0) : nullptr;
  if (!sub) return 0;
  creator = sub->GetUnicodeText("Creator");
  subtype = sub->GetString("Subtype");
  return 1;
}

void pdf_oc_usage_ext::SetCreatorInfo(const vx_wstring& creator, const vx_stringc& subtype) {
  VX_ASSERT(m_pDict != nullptr);
  // The category is created only if there is something to write. With both values empty, an
  // existing one is still fetched so that its entries can be cleared, and a missing one ends the
  // call.
  pdf_dictionary* sub = SubDict("CreatorInfo", !creator.IsEmpty() || !subtype.IsEmpty());
  if (!sub) return;
  PDF_OCG_SetWideStringValue(sub, "Creator", creator);
  if (subtype.IsEmpty())
    sub->RemoveAt("Subtype");
  else
    sub->SetAtName("Subtype", vx_string(subtype));
  DropIfEmpty("CreatorInfo");
}

int pdf_oc_usage_ext::GetLanguageInfo(vx_string& lang, int& preferred) const {
  pdf_dictionary* sub = m_pDict ? SubDict("Language", 0) : nullptr;
  if (!sub) return 0;
  lang = vx_string::FromUnicode(sub->GetUnicodeText("Lang"));
  preferred = sub->GetString("Preferred") == "ON" ? 1 : 0;
  return 1;
}

// The language is taken as UTF-8 and stored as a text string, not as a name. A preference of 0
// removes its key, which GetLanguageInfo reads back as 0.
void pdf_oc_usage_ext::SetLanguageInfo(const vx_stringc& lang, int preferred) {
  VX_ASSERT(m_pDict != nullptr);
  pdf_dictionary* sub = SubDict("Language", !lang.IsEmpty() || preferred);
  if (!sub) return;
  if (lang.IsEmpty())
    sub->RemoveAt("Lang");
  else
    sub->SetAt("Lang", new pdf_string(vx_wstring::FromUTF8(lang)));
  if (preferred)
    sub->SetAtName("Preferred", "ON");
  else
    sub->RemoveAt("Preferred");
  DropIfEmpty("Language");
}

// A missing state and an explicit "OFF" both give 0, so a caller that must tell them apart has to
// look into the dictionary.
int pdf_oc_usage_ext::GetExportState() const {
  pdf_dictionary* sub = m_pDict ? SubDict("Export", 0) : nullptr;
  return sub && sub->GetString("ExportState") == "ON" ? 1 : 0;
}

void pdf_oc_usage_ext::SetExportState(int state) { SetState("Export", "ExportState", state); }

int pdf_oc_usage_ext::GetZoomRange(float& min, float& max) const {
  pdf_dictionary* sub = m_pDict ? SubDict("Zoom", 0) : nullptr;
  if (!sub) return 0;
  min = sub->GetNumber("min");
  max = sub->GetNumber("max");
  return 1;
}

void pdf_oc_usage_ext::SetZoomRange(float min, float max) {
  VX_ASSERT(m_pDict != nullptr);
  pdf_dictionary* sub = SubDict("Zoom", 1);
  sub->SetAtNumber("min", min);
  sub->SetAtNumber("max", max);
}

// A missing "PrintState" is reported as 0, the same as "OFF". Passing the values read here back to
// SetPrintInfo therefore turns an absent state into a written "OFF".
int pdf_oc_usage_ext::GetPrintInfo(vx_string& subtype, int& state) const {
  pdf_dictionary* sub = m_pDict ? SubDict("Print", 0) : nullptr;
  if (!sub) return 0;
  subtype = sub->GetString("Subtype");
  state = sub->GetString("PrintState") == "ON" ? 1 : 0;
  return 1;
}

void pdf_oc_usage_ext::SetPrintInfo(const vx_stringc& subtype, int state) {
  VX_ASSERT(m_pDict != nullptr);
  // The two values are independent: an empty subtype clears only "Subtype" and a negative state
  // only "PrintState". An empty subtype with state 1 leaves a category that holds just
  // "PrintState" as "ON".
  pdf_dictionary* sub = SubDict("Print", !subtype.IsEmpty() || state >= 0);
  if (!sub) return;
  if (subtype.IsEmpty())
    sub->RemoveAt("Subtype");
  else
    sub->SetAtName("Subtype", vx_string(subtype));
  if (state < 0)
    sub->RemoveAt("PrintState");
  else
    sub->SetAtName("PrintState", state ? "ON" : "OFF");
  DropIfEmpty("Print");
}

int pdf_oc_usage_ext::GetViewState() const {
  pdf_dictionary* sub = m_pDict ? SubDict("View", 0) : nullptr;
  return sub && sub->GetString("ViewState") == "ON" ? 1 : 0;
}

void pdf_oc_usage_ext::SetViewState(int state) { SetState("View", "ViewState", state); }

// Names are appended, so a caller that wants only this group's names passes an empty array. "Name"
// may be one string or an array of them.
int pdf_oc_usage_ext::GetUserType(vx_string& type, vx_objectarray_tmpl<vx_wstring>& names) const {
  pdf_dictionary* sub = m_pDict ? SubDict("User", 0) : nullptr;
  if (!sub) return 0;
  type = sub->GetString("Type");
  pdf_object* name = sub->GetElementValue("Name");
  if (name && name->GetType() == PDFOBJ_ARRAY) {
    pdf_array* list = static_cast<pdf_array*>(name);
    for (int i = 0; i < list->GetCount(); i++) {
      pdf_object* e = list->GetElementValue(i);
      // An element that resolves to nothing adds an empty name, which keeps positions in step with
      // the array.
      names.Add(e ? e->GetUnicodeText() : vx_wstring());
    }
  } else if (name) {
    names.Add(name->GetUnicodeText());
  }
  return 1;
}

void pdf_oc_usage_ext::SetUserType(const vx_stringc& type,
                                   const vx_objectarray_tmpl<vx_wstring>& names) {
  VX_ASSERT(m_pDict != nullptr);
  pdf_dictionary* sub = SubDict("User", 1);
  if (type.IsEmpty())
    sub->RemoveAt("Type");
  else
    sub->SetAtName("Type", vx_string(type));
  // One name is stored as a plain string and several as an array. GetUserType accepts both forms,
  // so the list reads back the same.
  if (names.GetSize() == 0) {
    sub->RemoveAt("Name");
  } else if (names.GetSize() == 1) {
    sub->SetAt("Name", new pdf_string(names[0]));
  } else {
    pdf_array* list = new pdf_array;
    for (int i = 0; i < names.GetSize(); i++) list->Add(new pdf_string(names[i]));
    sub->SetAt("Name", list);
  }
}

int pdf_oc_usage_ext::GetPageElementType(vx_string& subtype) const {
  pdf_dictionary* sub = m_pDict ? SubDict("PageElement", 0) : nullptr;
  if (!sub) return 0;
  subtype = sub->GetString("Subtype");
  return 1;
}

void pdf_oc_usage_ext::SetPageElementType(const vx_stringc& subtype) {
  VX_ASSERT(m_pDict != nullptr);
  pdf_dictionary* sub = SubDict("PageElement", !subtype.IsEmpty());
  if (!sub) return;
  if (subtype.IsEmpty())
    sub->RemoveAt("Subtype");
  else
    sub->SetAtName("Subtype", vx_string(subtype));
  DropIfEmpty("PageElement");
}

// ---------------------------------------------------------------------------
// pdf_oc_group_ext
// ---------------------------------------------------------------------------

pdf_dictionary* pdf_oc_group_ext::Create(pdf_document* pDoc, const vx_wstring& name) {
  VX_ASSERT(pDoc != nullptr);
  // The new group is numbered but not yet listed. Until AddGroup enters it in "OCGs", no
  // configuration governs it and GetGroupState answers 1.
  pdf_dictionary* group = new pdf_dictionary;
  group->SetAtName("Type", "OCG");
  // "Name" is required, even when empty.
  group->SetAt("Name", new pdf_string(name));
  pDoc->AddIndirectObject(group);
  return group;
}

void pdf_oc_group_ext::SetName(const vx_wstring& name) {
  VX_ASSERT(m_pDict != nullptr);
  PDF_OCG_SetWideStringValue(m_pDict, "Name", name);
}

void pdf_oc_group_ext::AddIntent(const vx_stringc& intent) {
  VX_ASSERT(m_pDict != nullptr);
  PDF_OCG_AddNameElement(m_pDict, "Intent", intent);
}

// Passing null removes the entry. The table is needed only when the dictionary is an indirect
// object, since it is then stored as a reference.
void pdf_oc_group_ext::SetUsage(pdf_dictionary* usage, pdf_indirect_objects* table) {
  VX_ASSERT(m_pDict != nullptr);
  StoreObject(m_pDict, "Usage", usage, table);
}

// A new dictionary is stored directly in the group, which owns it; the pointer returned is for
// filling in, not for storing elsewhere. An entry that is not a dictionary is replaced.
pdf_dictionary* pdf_oc_group_ext::GetOrCreateUsage() {
  VX_ASSERT(m_pDict != nullptr);
  pdf_dictionary* usage = GetUsage();
  if (!usage) {
    usage = new pdf_dictionary;
    m_pDict->SetAt("Usage", usage);
  }
  return usage;
}

// ---------------------------------------------------------------------------
// pdf_oc_groupset_ext
// ---------------------------------------------------------------------------

int pdf_oc_groupset_ext::InsertGroup(pdf_document* pDocument, pdf_dictionary* group, int position) {
  VX_ASSERT(m_pObj != nullptr && pDocument != nullptr);
  if (!group) return -1;
  // A group already in the set is not moved: its present position comes back whatever position was
  // asked for. Only the top level is searched, so a group inside a nested set can be added here as
  // well.
  int found = FindGroup(group);
  if (found >= 0) return found;
  pdf_array* array = *this;
  if (!array) return -1;
  return InsertElement(array, position, ReferenceTo(pDocument, group));
}

// On success the array owns the subset. A result of -1 means that nothing was stored, so the
// subset is still the caller's.
int pdf_oc_groupset_ext::InsertSubGroupSet(pdf_array* subset, int position) {
  pdf_array* array = *this;
  if (!subset || !array) return -1;
  if (!CanNest(array, subset)) return -1;
  return InsertElement(array, position, subset);
}

namespace {

int RemoveFirst(pdf_object* pGroupSet, const pdf_object* pElement) {
  VX_ASSERT(pGroupSet != nullptr && pElement != nullptr);
  if (pGroupSet->GetType() != PDFOBJ_ARRAY) return 0;
  pdf_array* array = static_cast<pdf_array*>(pGroupSet);
  for (int i = 0; i < array->GetCount(); i++) {
    // Resolved elements are compared, so an entry held as a reference matches its dictionary. Only
    // the first match is taken out, unlike RemoveFromList, and nested arrays are not searched.
    if (array->GetElementValue(i) == pElement) {
      array->RemoveAt(i);
      break;
    }
  }
  return 1;
}

}  // namespace

int pdf_oc_groupset_ext::RemoveGroup(const pdf_dictionary* group) {
  return RemoveFirst(m_pObj, group);
}

int pdf_oc_groupset_ext::RemoveSubGroupSet(const pdf_array* subset) {
  return RemoveFirst(m_pObj, subset);
}

void pdf_oc_groupset_ext::SetSubGroupSetName(const vx_wstring& name) {
  VX_ASSERT(m_pObj != nullptr);
  pdf_array* array = *this;
  if (!array) return;
  // An empty name removes the label and any other replaces or adds it. Elements shift by one when
  // a label comes or goes, but GetGroup's indexes stay the same because they leave it out. Before
  // and after naming [A, B], index 0 is A.
  if (HasLabel()) {
    if (name.IsEmpty())
      array->RemoveAt(0);
    else
      array->SetAt(0, new pdf_string(name));
    if (array->GetCount() && array->GetElement(0)) array->GetElement(0)->m_pContainer = array;
  } else if (!name.IsEmpty()) {
    InsertElement(array, 0, new pdf_string(name));
  }
}

// ---------------------------------------------------------------------------
// pdf_oc_usageapp_ext
// ---------------------------------------------------------------------------

int pdf_oc_usageapp_ext::GetEventName(vx_string& name) const {
  if (!m_pDict) return 0;
  name = m_pDict->GetString("Event");
  return 1;
}

void pdf_oc_usageapp_ext::SetEventName(const vx_stringc& name) {
  VX_ASSERT(m_pDict != nullptr);
  if (name.IsEmpty())
    m_pDict->RemoveAt("Event");
  else
    m_pDict->SetAtName("Event", vx_string(name));
}

pdf_array* pdf_oc_usageapp_ext::GetGroups() const {
  return m_pDict ? AsArray(m_pDict->GetElement("OCGs")) : nullptr;
}

void pdf_oc_usageapp_ext::SetGroups(pdf_array* groups, pdf_indirect_objects* table) {
  VX_ASSERT(m_pDict != nullptr);
  StoreObject(m_pDict, "OCGs", groups, table);
}

// The value may be a single name or an array of names. An empty category matches nothing, even an
// empty entry.
int pdf_oc_usageapp_ext::HasCategory(const vx_stringc& category) const {
  if (!m_pDict || category.IsEmpty()) return 0;
  pdf_object* value = m_pDict->GetElementValue("Category");
  if (!value) return 0;
  if (value->GetType() != PDFOBJ_ARRAY) return value->GetString() == category ? 1 : 0;
  pdf_array* list = static_cast<pdf_array*>(value);
  for (int i = 0; i < list->GetCount(); i++) {
    if (list->GetString(i) == category) return 1;
  }
  return 0;
}

// Unlike "Intent", which stays a single name until a second one arrives, "Category" is made an
// array with its first name.
void pdf_oc_usageapp_ext::AddCategory(const vx_stringc& category) {
  VX_ASSERT(m_pDict != nullptr);
  if (category.IsEmpty() || HasCategory(category)) return;
  pdf_object* value = m_pDict->GetElementValue("Category");
  pdf_array* list =
      value && value->GetType() == PDFOBJ_ARRAY ? static_cast<pdf_array*>(value) : nullptr;
  if (!list) {
    // "Category" is an array; a lone name found there is kept in it.
    list = new pdf_array;
    vx_string old = value ? value->GetString() : vx_string();
    if (!old.IsEmpty()) list->AddName(old);
    m_pDict->SetAt("Category", list);
  }
  list->AddName(vx_string(category));
}

// ---------------------------------------------------------------------------
// pdf_oc_config_ext
// ---------------------------------------------------------------------------

int pdf_oc_config_ext::GetDescName(vx_wstring& name) const {
  if (!m_pDict) return 0;
  name = m_pDict->GetUnicodeText("Name");
  return 1;
}

void pdf_oc_config_ext::SetDescName(const vx_wstring& name) {
  VX_ASSERT(m_pDict != nullptr);
  PDF_OCG_SetWideStringValue(m_pDict, "Name", name);
}

int pdf_oc_config_ext::GetCreator(vx_wstring& creator) const {
  if (!m_pDict) return 0;
  creator = m_pDict->GetUnicodeText("Creator");
  return 1;
}

void pdf_oc_config_ext::SetCreator(const vx_wstring& creator) {
  VX_ASSERT(m_pDict != nullptr);
  PDF_OCG_SetWideStringValue(m_pDict, "Creator", creator);
}

int pdf_oc_config_ext::GetBaseState() const {
  if (!m_pDict) return ON;
  vx_string state = m_pDict->GetString("BaseState");
  if (state == "ON") return ON;
  if (state == "OFF") return OFF;
  return Unchanged;
}

void pdf_oc_config_ext::SetBaseState(BaseState state) {
  VX_ASSERT(m_pDict != nullptr);
  m_pDict->SetAtName("BaseState", state == Unchanged ? "Unchanged" : state == OFF ? "OFF" : "ON");
}

int pdf_oc_config_ext::HasIntent(const vx_stringc& intent) const {
  return m_pDict ? PDF_OCG_HasIntent(m_pDict, intent, "View") : 0;
}

void pdf_oc_config_ext::AddIntent(const vx_stringc& intent) {
  VX_ASSERT(m_pDict != nullptr);
  PDF_OCG_AddNameElement(m_pDict, "Intent", intent);
}

// Counts array slots, including any that GetUsageApp resolves to null, so a loop over the indexes
// must test each result.
int pdf_oc_config_ext::CountUsageApps() const {
  pdf_array* apps = m_pDict ? AsArray(m_pDict->GetElement("AS")) : nullptr;
  return apps ? apps->GetCount() : 0;
}

pdf_dictionary* pdf_oc_config_ext::GetUsageApp(int index) const {
  pdf_array* apps = m_pDict ? AsArray(m_pDict->GetElement("AS")) : nullptr;
  return apps ? DictAt(apps, index) : nullptr;
}

// The index found is the one GetUsageApp takes. Entries are matched by identity, so an equal copy
// of a dictionary is not found.
int pdf_oc_config_ext::FindUsageApp(const pdf_dictionary* app) const {
  pdf_array* apps = m_pDict ? AsArray(m_pDict->GetElement("AS")) : nullptr;
  if (!apps || !app) return -1;
  for (int i = 0; i < apps->GetCount(); i++) {
    if (DictAt(apps, i) == app) return i;
  }
  return -1;
}

void pdf_oc_config_ext::AddUsageApp(pdf_dictionary* app, pdf_document* doc) {
  if (!app || !doc) return;
  VX_ASSERT(m_pDict != nullptr);
  // An entry already listed is left alone. Others are stored as references, so a direct dictionary
  // is given an object number on the way in.
  if (FindUsageApp(app) >= 0) return;
  pdf_array* apps = AsArray(m_pDict->GetElement("AS"));
  if (!apps) {
    apps = new pdf_array;
    m_pDict->SetAt("AS", apps);
  }
  apps->Add(ReferenceTo(doc, app));
}

void pdf_oc_config_ext::RemoveUsageApp(const pdf_dictionary* app) {
  VX_ASSERT(m_pDict != nullptr);
  pdf_array* apps = AsArray(m_pDict->GetElement("AS"));
  if (apps && app) RemoveFirst(apps, app);
}

int pdf_oc_config_ext::GetListMode() const {
  return m_pDict && m_pDict->GetString("ListMode", "AllPages") == "VisiblePages" ? VisiblePages
                                                                                 : AllPages;
}

// AllPages is stored as the absence of the key, which GetListMode reads back as AllPages.
void pdf_oc_config_ext::SetListMode(ListMode mode) {
  VX_ASSERT(m_pDict != nullptr);
  if (mode == VisiblePages)
    m_pDict->SetAtName("ListMode", "VisiblePages");
  else
    m_pDict->RemoveAt("ListMode");
}

pdf_object* pdf_oc_config_ext::GetGroupTree(OCGroupType type) const {
  // The type indexes g_OCConfigItems, so the order of that table must follow the enumerators from
  // ONGroups to Locked, and the range test keeps the access inside it. The value may be a lone
  // group as well as an array, hence the general return type.
  if (!m_pDict || type < ONGroups || type > Locked) return nullptr;
  return m_pDict->GetElementValue(g_OCConfigItems[type]);
}

void pdf_oc_config_ext::SetGroupTree(OCGroupType type, pdf_array* tree,
                                     pdf_indirect_objects* table) {
  VX_ASSERT(m_pDict != nullptr);
  if (type < ONGroups || type > Locked) return;
  StoreObject(m_pDict, g_OCConfigItems[type], tree, table);
}

// ---------------------------------------------------------------------------
// pdf_oc_visibleexp_ext
// ---------------------------------------------------------------------------

int pdf_oc_visibleexp_ext::GetOperator() const {
  // A missing or unknown operator reads as And here, whereas EvalVE gives 0 for an operator it
  // does not know.
  if (!m_pArray) return And;
  vx_string op = m_pArray->GetString(0);
  if (op == "Or") return Or;
  if (op == "Not") return Not;
  return And;
}

// Only element 0 changes; the operands stay as they are. Evaluation of "Not" looks at the first
// operand alone, so [Or A B] switched to Not is read as not A, although B is still in the array.
void pdf_oc_visibleexp_ext::SetOperator(VisibilityOperator op) {
  VX_ASSERT(m_pArray != nullptr);
  const char* name = op == Not ? "Not" : op == Or ? "Or" : "And";
  // An empty expression (as read from a file) simply gets its operator.
  if (m_pArray->GetCount() == 0)
    m_pArray->AddName(name);
  else
    m_pArray->SetAt(0, pdf_object::CreateName(name));
  m_pArray->GetElement(0)->m_pContainer = m_pArray;
}

// An array with only an operator has no operands. A null array also counts 0, and the range tests
// in the methods below rely on that to avoid reading it.
int pdf_oc_visibleexp_ext::CountElements() const {
  return m_pArray && m_pArray->GetCount() >= 2 ? m_pArray->GetCount() - 1 : 0;
}

int pdf_oc_visibleexp_ext::IsSubVisibleExp(int i) const { return GetSubVisibleExp(i) ? 1 : 0; }

// Operand i is array element i + 1, after the operator. A nested expression at that place gives
// null; GetSubVisibleExp returns it.
pdf_dictionary* pdf_oc_visibleexp_ext::GetGroup(int i) const {
  if (i < 0 || i >= CountElements()) return nullptr;
  return DictAt(m_pArray, i + 1);
}

pdf_array* pdf_oc_visibleexp_ext::GetSubVisibleExp(int i) const {
  if (i < 0 || i >= CountElements()) return nullptr;
  return AsArray(m_pArray->GetElement(i + 1));
}

// Looks at this expression's own operands, not at those of nested expressions, and returns an
// operand index that GetGroup accepts.
int pdf_oc_visibleexp_ext::FindGroup(const pdf_dictionary* group) const {
  if (!group) return -1;
  int operands = CountElements();
  for (int i = 0; i < operands; i++) {
    if (DictAt(m_pArray, i + 1) == group) return i;
  }
  return -1;
}

// A group that is already an operand stays where it is, and its index is returned in place of the
// position asked for.
int pdf_oc_visibleexp_ext::AddGroup(pdf_document* pDoc, pdf_dictionary* pGroup, int i) {
  VX_ASSERT(pDoc != nullptr && pGroup != nullptr && m_pArray != nullptr);
  int found = FindGroup(pGroup);
  if (found >= 0) return found;
  return PDF_OCG_AddElementToVE(m_pArray, ReferenceTo(pDoc, pGroup), i);
}

// A result of -1 means the nested array was refused: it is indirect, has an owner, leads back to
// this expression or is too deep to check.
int pdf_oc_visibleexp_ext::AddSubVisibleExp(pdf_array* pSub, int i) {
  VX_ASSERT(m_pArray != nullptr && pSub != nullptr);
  if (!CanNest(m_pArray, pSub)) return -1;
  return PDF_OCG_AddElementToVE(m_pArray, pSub, i);
}

// For [And A B], index 1 removes element 2 and leaves [And A]. Removing the last operand leaves
// the operator in place.
void pdf_oc_visibleexp_ext::RemoveElement(int i) {
  if (i < 0 || i >= CountElements()) return;
  m_pArray->RemoveAt(i + 1);
}

// ---------------------------------------------------------------------------
// pdf_oc_membership_ext
// ---------------------------------------------------------------------------

pdf_dictionary* pdf_oc_membership_ext::Create(pdf_document* pDoc) {
  VX_ASSERT(pDoc != nullptr);
  // A new membership has neither groups nor an expression, and pdf_oc_context treats content under
  // it as visible until one of them is set.
  pdf_dictionary* ocmd = new pdf_dictionary;
  ocmd->SetAtName("Type", "OCMD");
  pDoc->AddIndirectObject(ocmd);
  return ocmd;
}

// "OCGs" may also hold a lone group dictionary, which gives null here, so null does not prove that
// the membership names no group.
pdf_array* pdf_oc_membership_ext::GetGroups() const {
  return m_pDict ? AsArray(m_pDict->GetElement("OCGs")) : nullptr;
}

void pdf_oc_membership_ext::SetGroups(pdf_array* groups, pdf_indirect_objects* table) {
  VX_ASSERT(m_pDict != nullptr);
  StoreObject(m_pDict, "OCGs", groups, table);
}

// A missing or unknown policy reads as AnyOn. LoadOCMDState applies the same rule to the same key,
// and the two must stay in step.
int pdf_oc_membership_ext::GetVisiblePolicy() const {
  if (!m_pDict) return AnyOn;
  vx_string p = m_pDict->GetString("P", "AnyOn");
  if (p == "AllOn") return AllOn;
  if (p == "AnyOff") return AnyOff;
  if (p == "AllOff") return AllOff;
  return AnyOn;
}

void pdf_oc_membership_ext::SetVisiblePolicy(VisiblePolicy policy) {
  VX_ASSERT(m_pDict != nullptr);
  m_pDict->SetAtName("P", policy == AllOff   ? "AllOff"
                          : policy == AnyOff ? "AnyOff"
                          : policy == AllOn  ? "AllOn"
                                             : "AnyOn");
}

pdf_array* pdf_oc_membership_ext::GetVisibilityExpression() const {
  return m_pDict ? AsArray(m_pDict->GetElement("VE")) : nullptr;
}

// While an expression is set, LoadOCMDState ignores "OCGs" and "P". Passing null removes it and
// hands the decision back to them.
void pdf_oc_membership_ext::SetVisibilityExpression(pdf_array* expression,
                                                    pdf_indirect_objects* table) {
  VX_ASSERT(m_pDict != nullptr);
  StoreObject(m_pDict, "VE", expression, table);
}

// ---------------------------------------------------------------------------
// pdf_oc_properties_ext
// ---------------------------------------------------------------------------

void pdf_oc_properties_ext::SetGroups(pdf_array* groups) {
  pdf_dictionary* pRoot = m_pDocument->GetRoot();
  VX_ASSERT(pRoot != nullptr);
  // Clearing the list does not create "OCProperties" just to remove something from it.
  // Configurations are left alone and may still name the groups, but GetGroupState asks the
  // document's list first and answers 1 for them.
  if (!groups) {
    if (pdf_dictionary* ocp = GetOCProperties()) ocp->RemoveAt("OCGs");
    return;
  }
  StoreObject(EnsureOCProperties(m_pDocument), "OCGs", groups, m_pDocument);
}

void pdf_oc_properties_ext::AddConfig(pdf_dictionary* config, int make_default) {
  if (!config) return;
  pdf_dictionary* ocp = EnsureOCProperties(m_pDocument);
  if (make_default) {
    pdf_dictionary* old = AsDict(ocp->GetElement("D"));
    if (old == config) return;
    // The default becomes a reference, so config is numbered if it was direct. The previous
    // default is not moved to "Configs".
    ocp->SetAt("D", ReferenceTo(m_pDocument, config));
    // A direct previous default is gone now; do not keep pointing at it.
    if (m_pCurConfig == old) FindCurrentConfig();
    return;
  }
  if (HasConfig(config)) return;
  pdf_array* configs = AsArray(ocp->GetElement("Configs"));
  if (!configs) {
    configs = new pdf_array;
    ocp->SetAt("Configs", configs);
  }
  configs->Add(ReferenceTo(m_pDocument, config));
  // Without a current configuration the new alternate can become it, but only if it has a view
  // intent, as DefaultConfig requires.
  if (!m_pCurConfig) FindCurrentConfig();
}

void pdf_oc_properties_ext::RemoveConfig(pdf_dictionary* config) {
  pdf_dictionary* pRoot = m_pDocument->GetRoot();
  VX_ASSERT(pRoot != nullptr);
  pdf_dictionary* ocp = GetOCProperties();
  if (!ocp || !config) return;
  // Noted before the removal, since afterwards config may point at a destroyed dictionary.
  bool current = config == m_pCurConfig;
  if (AsDict(ocp->GetElement("D")) == config) {
    ocp->RemoveAt("D");
  } else if (pdf_array* configs = AsArray(ocp->GetElement("Configs"))) {
    for (int i = 0; i < configs->GetCount(); i++) {
      if (DictAt(configs, i) == config) {
        configs->RemoveAt(i);
        break;
      }
    }
  }
  // A direct configuration was destroyed with its entry.
  if (current) FindCurrentConfig();
}

int pdf_oc_properties_ext::SetGroupState(pdf_dictionary* group, int on) {
  // Writes to the current configuration in the document, where pdf_oc_context::SetOCGState changes
  // one context only. A context that has cached the group keeps its old answer until it is reset.
  // Without a current configuration, or for an unlisted group, nothing changes and 0 comes back.
  if (!m_pCurConfig || !group) return 0;
  pdf_array* ocgs = GetGroups();
  if (!ocgs || ocgs->GetCount() == 0 || !PDF_OCG_ListHas(ocgs, group)) return 0;
  // The group must enter one list and leave the other: readers let "OFF" win when both name it, so
  // a leftover entry there would undo turning it on.
  pdf_array* add_to = EnsureList(m_pDocument, m_pCurConfig, on ? "ON" : "OFF");
  pdf_oc_groupset_ext(add_to).InsertGroup(m_pDocument, group, -1);
  // The key is tested first so that EnsureList does not create an empty list only for it to be
  // searched.
  if (m_pCurConfig->KeyExist(on ? "OFF" : "ON"))
    RemoveFromList(EnsureList(m_pDocument, m_pCurConfig, on ? "OFF" : "ON"), group);
  if (!on) return 1;
  // Turning on one group of a radio-button group turns the others off.
  pdf_array* radio = AsArray(m_pCurConfig->GetElement("RBGroups"));
  if (!radio) return 1;
  // With "ON" [B], "OFF" [A] and the set [A, B], turning A on has by now given [B, A] and []. The
  // loop then moves B across, which leaves "ON" [A] and "OFF" [B].
  for (int i = 0; i < radio->GetCount(); i++) {
    pdf_array* set = AsArray(radio->GetElement(i));
    if (!set || set == radio || !PDF_OCG_ListHas(set, group)) continue;
    for (int j = 0; j < set->GetCount(); j++) {
      pdf_dictionary* other = DictAt(set, j);
      if (!other || other == group) continue;
      pdf_oc_groupset_ext(EnsureList(m_pDocument, m_pCurConfig, "OFF"))
          .InsertGroup(m_pDocument, other, -1);
      RemoveFromList(add_to, other);
    }
  }
  return 1;
}

int pdf_oc_properties_ext::AddGroup(pdf_dictionary* group, int on) {
  if (!group) return 0;
  // Enters the group in the document's list and in the default configuration, creating what is
  // missing. The work is done on "D", even when another configuration is current.
  pdf_dictionary* ocp = EnsureOCProperties(m_pDocument);
  if (!group->GetObjNum()) m_pDocument->AddIndirectObject(group);
  // A lone group found as "OCGs" stays listed in the array that replaces it.
  pdf_array* ocgs = EnsureList(m_pDocument, ocp, "OCGs");
  pdf_oc_groupset_ext(ocgs).InsertGroup(m_pDocument, group, -1);

  pdf_dictionary* config = AsDict(ocp->GetElement("D"));
  if (!config) {
    config = new pdf_dictionary;
    ocp->SetAt("D", config);
  }
  // "D" exists by now, so this finds a current configuration even for a document that had none.
  if (!m_pCurConfig) FindCurrentConfig();

  pdf_array* order = AsArray(config->GetElement("Order"));
  if (!order) {
    // Groups missing from "Order" are not shown in layer lists: list every
    // group the document has, not only the new one.
    order = new pdf_array;
    for (int i = 0; i < ocgs->GetCount(); i++) {
      if (pdf_dictionary* g = DictAt(ocgs, i)) order->Add(ReferenceTo(m_pDocument, g));
    }
    config->SetAt("Order", order);
  } else {
    // All levels of the order are searched, so a group already placed in a nested set is not added
    // again at the top. A new one goes to the end of the top level.
    tree_walk walk;
    if (!TreeHas(order, group, 0, walk)) order->Add(ReferenceTo(m_pDocument, group));
  }

  // SetGroupState works on the current configuration, so "D" is put in its place for the call and
  // the caller's choice is restored afterwards.
  pdf_dictionary* current = m_pCurConfig;
  m_pCurConfig = config;
  SetGroupState(group, on);
  m_pCurConfig = current;
  return 1;
}

int pdf_oc_properties_ext::RemoveGroup(const pdf_dictionary* group) {
  // Returns the number of entries removed from the document's list and all its configurations, so
  // 0 means that none named the group. Memberships, visibility expressions and page resources that
  // name it are not touched.
  pdf_dictionary* ocp = GetOCProperties();
  if (!ocp || !group) return 0;
  int removed = 0;
  // A lone group stored as "OCGs" is not in an array, so the entry itself is removed.
  if (ocp->GetElementValue("OCGs") == group) {
    ocp->RemoveAt("OCGs");
    removed++;
  } else {
    removed += RemoveFromList(AsArray(ocp->GetElement("OCGs")), group);
  }

  // Gathered first and without repeats, so a configuration that is both the default and an
  // alternate is swept once.
  vx_array_tmpl<pdf_dictionary*> configs;
  if (pdf_dictionary* d = AsDict(ocp->GetElement("D"))) configs.Add(d);
  if (pdf_array* list = AsArray(ocp->GetElement("Configs"))) {
    for (int i = 0; i < list->GetCount(); i++) {
      pdf_dictionary* c = DictAt(list, i);
      if (c && configs.Find(c) < 0) configs.Add(c);
    }
  }
  for (int c = 0; c < configs.GetSize(); c++) {
    pdf_dictionary* config = configs[c];
    // These keys hold a lone group or a flat array. "Order" nests and needs the tree walk, while
    // "RBGroups" is an array of sets that are swept one by one.
    for (const char* key : {"ON", "OFF", "Locked"}) {
      pdf_object* value = config->GetElementValue(key);
      if (value == group) {
        config->RemoveAt(key);
        removed++;
      } else if (value && value->GetType() == PDFOBJ_ARRAY) {
        removed += RemoveFromList(static_cast<pdf_array*>(value), group);
      }
    }
    tree_walk walk;
    removed += RemoveFromTree(AsArray(config->GetElement("Order")), group, 0, walk);
    if (pdf_array* radio = AsArray(config->GetElement("RBGroups"))) {
      for (int i = 0; i < radio->GetCount(); i++) {
        pdf_array* set = AsArray(radio->GetElement(i));
        if (set && set != radio) removed += RemoveFromList(set, group);
      }
    }
    if (pdf_array* apps = AsArray(config->GetElement("AS"))) {
      for (int i = 0; i < apps->GetCount(); i++) {
        pdf_dictionary* app = DictAt(apps, i);
        if (app) removed += RemoveFromList(AsArray(app->GetElement("OCGs")), group);
      }
    }
  }
  return removed;
}

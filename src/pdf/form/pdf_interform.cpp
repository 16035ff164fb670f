// The interactive form's field hierarchy: loading, the name tree, fields,
// widgets and the completion rule.
#include "pdf/pdf_interform.h"

#include <vector>

#include "action/pdf_action_internal.h"
#include "form/pdf_field_level_index.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_sigfield.h"
#include "pdf/pdf_text.h"
#include "pdf/pdf_xfa.h"
#include "vx/vx_crypt.h"
#include "vx/vx_util.h"

namespace {

const int kMaxDepth = PDF_FORM_MAX_DEPTH;

// Permission bits that allow filling a form: annotations, fill forms.
const uint32_t kFillBits = 0x20 | 0x100;

}  // namespace

vx_wstring PDF_GetFullName(const pdf_dictionary* dict) {
  vx_wstring result;
  for (int steps = 0; dict && steps <= PDF_FORM_MAX_PARENTS; steps++) {
    vx_wstring part = dict->GetUnicodeText("T");
    if (!part.IsEmpty()) {
      if (result.IsEmpty()) {
        result = part;
      } else {
        part += L'.';
        part += result;
        result = part;
      }
    }
    dict = dict->GetDict("Parent");
  }
  return result;
}

// ------------------------------------------------------------------ tree

pdf_field_tree::pdf_field_tree() {
  m_Root.m_pParent = nullptr;
  m_Root.m_pField = nullptr;
}

namespace {
// Starts above 0, which callers may keep as "nothing read yet".
std::atomic<uint64_t> g_HandwritingSerial{1};
}  // namespace

uint64_t PDF_HandwritingSerial() { return g_HandwritingSerial.load(std::memory_order_acquire); }

void PDF_NoteHandwritingChange() { g_HandwritingSerial.fetch_add(1, std::memory_order_acq_rel); }

pdf_field_tree::~pdf_field_tree() { RemoveAll(); }

// Deletes without recursion: a "T" full of dots can make the tree as deep as
// the text is long.
void pdf_field_tree::DeleteNode(tree_node* node) {
  std::vector<tree_node*> pending{node};
  while (!pending.empty()) {
    tree_node* n = pending.back();
    pending.pop_back();
    for (int i = 0; i < n->m_Children.GetSize(); i++) pending.push_back(n->m_Children[i]);
    if (n->m_pParent) {
      m_ChildIndex.erase(child_key{
          n->m_pParent, std::wstring(n->m_csShortName.c_str(), n->m_csShortName.GetLength())});
    }
    delete n;
  }
}

void pdf_field_tree::RemoveAll() {
  ForgetOrder();
  for (int i = 0; i < m_Root.m_Children.GetSize(); i++) DeleteNode(m_Root.m_Children[i]);
  m_Root.m_Children.RemoveAll();
  m_ChildIndex.clear();
}

pdf_field_tree::tree_node* pdf_field_tree::Lookup(const tree_node* parent,
                                                  const vx_wstringc& name) const {
  auto it = m_ChildIndex.find(
      child_key{parent, std::wstring(name.GetPtr(), static_cast<size_t>(name.GetLength()))});
  return it == m_ChildIndex.end() ? nullptr : it->second;
}

// The walk takes partial names from the left and stops at the end or at the
// first empty partial name; "a..b" ends at "a", ".a" at the root.
pdf_field_tree::tree_node* pdf_field_tree::Walk(const vx_wstring& name, VX_BOOL create) const {
  if (name.IsEmpty()) return nullptr;
  tree_node* node = const_cast<tree_node*>(&m_Root);
  const wchar_t* text = name.c_str();
  int len = name.GetLength();
  int start = 0;
  while (start < len) {
    int end = start;
    while (end < len && text[end] != L'.') end++;
    if (end == start) break;
    vx_wstringc part(text + start, end - start);
    tree_node* child = Lookup(node, part);
    if (!child) {
      if (!create) return nullptr;
      const_cast<pdf_field_tree*>(this)->ForgetOrder();
      child = new tree_node;
      child->m_pParent = node;
      child->m_csShortName = vx_wstring(part);
      child->m_pField = nullptr;
      node->m_Children.Add(child);
      m_ChildIndex.emplace(
          child_key{node, std::wstring(part.GetPtr(), static_cast<size_t>(part.GetLength()))},
          child);
    }
    node = child;
    start = end + 1;
  }
  return node;
}

VX_BOOL pdf_field_tree::SetField(const vx_wstring& name, pdf_form_field* field) {
  if (name.IsEmpty() || name.GetAt(0) == L'.') return FALSE;
  tree_node* node = Walk(name, TRUE);
  if (!node || node == &m_Root) return FALSE;
  node->m_pField = field;
  ForgetOrder();
  return TRUE;
}

pdf_form_field* pdf_field_tree::GetField(const vx_wstring& name) const {
  tree_node* node = Walk(name, FALSE);
  return node ? node->m_pField : nullptr;
}

pdf_field_tree::tree_node* pdf_field_tree::FindNode(const vx_wstring& name) const {
  return Walk(name, FALSE);
}

pdf_form_field* pdf_field_tree::RemoveField(const vx_wstring& name) {
  tree_node* node = Walk(name, FALSE);
  if (!node || node == &m_Root) return nullptr;
  ForgetOrder();
  pdf_form_field* field = node->m_pField;
  tree_node* parent = node->m_pParent;
  int pos = parent->m_Children.Find(node);
  if (pos >= 0) parent->m_Children.RemoveAt(pos);
  DeleteNode(node);
  return field;
}

namespace {

int CountBelow(const pdf_field_tree::tree_node* node, int depth) {
  if (depth > kMaxDepth) return 0;
  if (node->m_pField) return 1;
  int total = 0;
  for (int i = 0; i < node->m_Children.GetSize(); i++)
    total += CountBelow(node->m_Children[i], depth + 1);
  return total;
}

// Same order and same depth bound as CountBelow, so that every index below
// the count names a field and no field deeper than the bound shifts them.
pdf_form_field* FieldAt(const pdf_field_tree::tree_node* node, int* remaining, int depth) {
  if (depth > kMaxDepth) return nullptr;
  if (node->m_pField) {
    if (*remaining == 0) return node->m_pField;
    (*remaining)--;
    return nullptr;
  }
  for (int i = 0; i < node->m_Children.GetSize(); i++) {
    if (pdf_form_field* f = FieldAt(node->m_Children[i], remaining, depth + 1)) return f;
  }
  return nullptr;
}

// Every field FieldAt reaches from the node, in the order of its indexes.
void ListBelow(const pdf_field_tree::tree_node* node, int depth,
               std::vector<pdf_form_field*>& fields) {
  if (depth > kMaxDepth) return;
  if (node->m_pField) {
    fields.push_back(node->m_pField);
    return;
  }
  for (int i = 0; i < node->m_Children.GetSize(); i++)
    ListBelow(node->m_Children[i], depth + 1, fields);
}

}  // namespace

const std::vector<pdf_form_field*>& pdf_field_tree::Order() const {
  if (!m_OrderValid.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(m_OrderLock);
    if (!m_OrderValid.load(std::memory_order_relaxed)) {
      m_Order.clear();
      ListBelow(&m_Root, 0, m_Order);
      m_OrderValid.store(true, std::memory_order_release);
    }
  }
  return m_Order;
}

int pdf_field_tree::CountFields(const tree_node* node) const {
  if (node == &m_Root) return static_cast<int>(Order().size());
  return node ? CountBelow(node, 0) : 0;
}

pdf_form_field* pdf_field_tree::GetFieldByIndex(const tree_node* node, int index) const {
  if (index < 0) return nullptr;
  if (node == &m_Root) {
    const std::vector<pdf_form_field*>& order = Order();
    return static_cast<size_t>(index) < order.size() ? order[index] : nullptr;
  }
  return FindFieldByIndex(node, &index);
}

pdf_form_field* pdf_field_tree::FindFieldByIndex(const tree_node* node, int* remaining) {
  if (!node || !remaining) return nullptr;
  return FieldAt(node, remaining, 0);
}

// ------------------------------------------------------------------ form

pdf_interactive_form::pdf_interactive_form(pdf_document* doc, int bGenerateAP)
    : m_pDocument(doc),
      m_bGenerateAP(bGenerateAP),
      m_pFormDict(nullptr),
      m_ControlMap(10),
      m_Loaded(10),
      m_pFormNotify(nullptr),
      m_pXFAForm(nullptr),
      m_pLevelIndex(new pdf_field_level_index) {
  m_pAPUsage = nullptr;
  RegisterDocumentForm(this, true);
  m_pFieldTree = new pdf_field_tree;
  pdf_dictionary* root = doc ? doc->GetRoot() : nullptr;
  if (!root) return;
  m_pFormDict = root->GetDict("AcroForm");
  if (!m_pFormDict) return;
  // The XFA packets come as an array here; a single XDP stream is left to
  // whoever needs the whole XFA document.
  if (pdf_array* xfa = m_pFormDict->GetArray("XFA")) {
    m_pXFAForm = new pdf_xfa_form;
    m_pXFAForm->LoadForm(xfa);
  }
  pdf_array* fields = m_pFormDict->GetArray("Fields");
  if (!fields) return;
  for (int i = 0; i < fields->GetCount(); i++) LoadField(fields->GetDict(i), 0);
  // The visited set is only needed while loading.
  m_Loaded.RemoveAll();
}

pdf_interactive_form::~pdf_interactive_form() {
  RegisterDocumentForm(this, false);
  delete m_pAPUsage;
  VX_POSITION pos = m_ControlMap.GetStartPosition();
  while (pos) {
    uint64_t key = 0;
    pdf_form_control* value = nullptr;
    m_ControlMap.GetNextAssoc(pos, key, value);
    delete (pdf_form_control*)value;
  }
  m_ControlMap.RemoveAll();
  // Every field made, including those the tree cannot reach (names beginning
  // with "." or deeper than the counted levels).
  for (int i = 0; i < m_AllFields.GetSize(); i++) delete m_AllFields[i];
  delete m_pFieldTree;
  delete m_pXFAForm;
}

void pdf_interactive_form::LoadField(pdf_dictionary* dict, int depth) {
  if (!dict || depth > kMaxDepth) return;
  // Each dictionary once: kids that loop back to an ancestor or appear in
  // several arrays would otherwise be walked again on every level.
  void* seen = nullptr;
  if (m_Loaded.Lookup(dict, seen)) return;
  m_Loaded[dict] = dict;
  pdf_array* kids = dict->GetArray("Kids");
  if (!kids) {
    AddTerminalField(dict);
    return;
  }
  pdf_dictionary* first = kids->GetDict(0);
  if (!first) return;
  if (first->KeyExist("T") || first->KeyExist("FT") || !first->KeyExist("Subtype")) {
    for (int i = 0; i < kids->GetCount(); i++) {
      pdf_dictionary* kid = kids->GetDict(i);
      if (kid) LoadField(kid, depth + 1);
    }
    return;
  }
  AddTerminalField(dict);
}

pdf_form_field* pdf_interactive_form::AddTerminalField(pdf_dictionary* dict) {
  vx_wstring name = PDF_GetFullName(dict);
  if (name.IsEmpty()) return nullptr;
  pdf_form_field* field = m_pFieldTree->GetField(name);
  if (!field) {
    pdf_dictionary* field_dict = dict;
    if (!dict->KeyExist("T") && dict->GetString("Subtype") == "Widget") {
      pdf_dictionary* parent = dict->GetDict("Parent");
      if (parent) {
        field_dict = parent;
        if (!parent->KeyExist("FT")) {
          if (pdf_object* ft = dict->GetElementValue("FT")) parent->SetAt("FT", ft->Clone());
          if (pdf_object* ff = dict->GetElementValue("Ff")) parent->SetAt("Ff", ff->Clone());
        }
      }
    }
    field = new pdf_form_field(this, field_dict);
    m_AllFields.Add(field);
    m_pFieldTree->SetField(name, field);
  }
  if (pdf_array* kids = dict->GetArray("Kids")) {
    for (int i = 0; i < kids->GetCount(); i++) {
      pdf_dictionary* kid = kids->GetDict(i);
      if (kid && kid->GetString("Subtype") == "Widget") AddControl(field, kid);
    }
  } else if (dict->GetString("Subtype") == "Widget") {
    AddControl(field, dict);
  }
  return field;
}

pdf_form_control* pdf_interactive_form::AddControl(pdf_form_field* field, pdf_dictionary* widget) {
  pdf_form_control* existing = nullptr;
  if (m_ControlMap.Lookup(ControlKey(widget), existing)) return existing;
  pdf_form_control* control = new pdf_form_control(this, field, widget);
  ClearAPUsage();
  m_ControlMap.SetAt(ControlKey(widget), control);
  field->m_ControlList.Add(control);
  return control;
}

int pdf_interactive_form::CountFields(const vx_wstring& name) const {
  const pdf_field_tree::tree_node* node =
      name.IsEmpty() ? m_pFieldTree->GetRoot() : m_pFieldTree->FindNode(name);
  return m_pFieldTree->CountFields(node);
}

pdf_form_field* pdf_interactive_form::GetField(unsigned int index, const vx_wstring& name) const {
  const pdf_field_tree::tree_node* node =
      name.IsEmpty() ? m_pFieldTree->GetRoot() : m_pFieldTree->FindNode(name);
  if (index > 0x7FFFFFFFu) return nullptr;
  return m_pFieldTree->GetFieldByIndex(node, (int)index);
}

pdf_form_field* pdf_interactive_form::GetFieldByDict(const pdf_dictionary* dict) const {
  return dict ? m_pFieldTree->GetField(PDF_GetFullName(dict)) : nullptr;
}

int pdf_interactive_form::CountControls(const vx_wstring& name) const {
  if (name.IsEmpty()) return m_ControlMap.GetCount();
  pdf_form_field* field = m_pFieldTree->GetField(name);
  return field ? field->CountControls() : 0;
}

pdf_form_control* pdf_interactive_form::GetControl(unsigned int index,
                                                   const vx_wstring& name) const {
  if (name.IsEmpty()) return nullptr;
  pdf_form_field* field = m_pFieldTree->GetField(name);
  if (!field || index >= (unsigned)field->CountControls()) return nullptr;
  return field->GetControl((int)index);
}

pdf_form_control* pdf_interactive_form::GetControlByDict(const pdf_dictionary* widget) const {
  pdf_form_control* value = nullptr;
  if (!widget || !m_ControlMap.Lookup(ControlKey(widget), value)) return nullptr;
  return value;
}

VX_BOOL pdf_interactive_form::IsValidFormField(const void* p) const {
  if (!p) return FALSE;
  for (int i = 0, n = CountFields(); i < n; i++) {
    if (GetField((unsigned)i) == p) return TRUE;
  }
  return FALSE;
}

VX_BOOL pdf_interactive_form::IsValidFormControl(const void* p) const {
  if (!p) return FALSE;
  VX_POSITION pos = m_ControlMap.GetStartPosition();
  while (pos) {
    uint64_t key = 0;
    pdf_form_control* value = nullptr;
    m_ControlMap.GetNextAssoc(pos, key, value);
    if (value == p) return TRUE;
  }
  return FALSE;
}

void pdf_interactive_form::GetAllFieldNames(vx_objectarray_tmpl<vx_wstring>& names) const {
  names.RemoveAll();
  for (int i = 0, n = CountFields(); i < n; i++) names.Add(GetField((unsigned)i)->GetFullName());
}

int pdf_interactive_form::CountPageControls(const pdf_dictionary* page) const {
  pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
  int count = 0;
  for (int i = 0; annots && i < annots->GetCount(); i++) {
    if (GetControlByDict(annots->GetDict(i))) count++;
  }
  return count;
}

pdf_form_control* pdf_interactive_form::GetPageControl(const pdf_dictionary* page,
                                                       int index) const {
  pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
  for (int i = 0; annots && i < annots->GetCount() && index >= 0; i++) {
    pdf_form_control* control = GetControlByDict(annots->GetDict(i));
    if (control && index-- == 0) return control;
  }
  return nullptr;
}

pdf_form_control* pdf_interactive_form::GetControlAtPoint(const pdf_dictionary* page, float x,
                                                          float y) const {
  pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
  if (!annots) return nullptr;
  // Last first: later annotations are drawn on top.
  for (int i = annots->GetCount() - 1; i >= 0; i--) {
    pdf_form_control* control = GetControlByDict(annots->GetDict(i));
    if (control && control->GetRect().Contains(x, y)) return control;
  }
  return nullptr;
}

VX_BOOL pdf_interactive_form::PageHasControl(const pdf_dictionary* page) const {
  return CountPageControls(page) > 0;
}

int pdf_interactive_form::GetPageWithWidget(int page, VX_BOOL bNext) const {
  if (!m_pDocument) return -1;
  int count = m_pDocument->GetPageCount();
  if (page < 0 || page >= count) return -1;
  int step = bNext ? 1 : -1;
  for (int candidate = (page + step + count) % count; candidate != page;
       candidate = (candidate + step + count) % count) {
    if (PageHasControl(m_pDocument->GetPage(candidate))) return candidate;
  }
  return -1;
}

pdf_dictionary* pdf_interactive_form::GetFieldStateEntry(const vx_wstring& full_name) const {
  if (full_name.IsEmpty() || !m_pDocument || !m_pDocument->GetInfo()) return nullptr;
  pdf_dictionary* states = m_pDocument->GetInfo()->GetDict("FieldStates");
  if (!states) return nullptr;
  return states->GetDict(VX_MD5Digest(full_name.UTF8Encode()));
}

// The user permissions narrowed by a certification signature: DocMDP P 1
// (or less) permits no changes, P 2 form filling and signing only.
uint32_t pdf_interactive_form::GetFillPermissions() const {
  uint32_t perms = m_pDocument->GetUserPermissions();
  pdf_dictionary* root = m_pDocument->GetRoot();
  pdf_dictionary* perms_dict = root ? root->GetDict("Perms") : nullptr;
  pdf_dictionary* docmdp = perms_dict ? perms_dict->GetDict("DocMDP") : nullptr;
  if (!docmdp) return perms & kFillBits;
  return perms & (uint32_t)PDF_GetAccessPermissions(docmdp);
}

VX_BOOL pdf_interactive_form::IsFieldDealtWith(const pdf_form_field* field) const {
  if (field->GetFieldFlags() & PDF_FIELDFLAG_READONLY) return TRUE;
  if (field->IsFieldNA() || field->IsFieldVoid()) return TRUE;
  pdf_dictionary* dict = field->GetFieldDict();
  if (field->GetFieldTypeName() == "Sig") {
    // The value may sit on a parent of the widget.
    pdf_object* v = PDF_GetFieldAttr(dict, "V");
    pdf_dictionary* value = v ? v->GetDict() : nullptr;
    if (value && value->GetArray("ByteRange") && !value->GetString("Contents").IsEmpty())
      return TRUE;
    return pdf_signature_field(dict).IsFakeField();
  }
  return field->IsFieldHW() && field->IsFieldFinalValueHW();
}

VX_BOOL pdf_interactive_form::IsFormCompleted() const {
  if (!m_pDocument) return FALSE;
  if ((GetFillPermissions() & kFillBits) == 0) return TRUE;
  int count = CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = GetField((unsigned)i);
    if (field && !IsFieldDealtWith(field)) return FALSE;
  }
  return TRUE;
}

// The dictionary a full name leads to through Fields and Kids, comparing
// each partial name with the "T" texts; null when a part has no match.
pdf_dictionary* pdf_interactive_form::FindInternalDict(const vx_wstring& name,
                                                       pdf_array** fields) const {
  pdf_array* current = m_pFormDict ? m_pFormDict->GetArray("Fields") : nullptr;
  if (fields) *fields = current;
  if (!current || name.IsEmpty()) return nullptr;
  const wchar_t* text = name.c_str();
  int len = name.GetLength();
  int pos = 0;
  pdf_dictionary* found = nullptr;
  // Each step descends one level, so a looping Kids chain still ends with
  // the name.
  while (pos < len) {
    if (text[pos] == L'.') pos++;
    int end = pos;
    while (end < len && text[end] != L'.') end++;
    vx_wstring part(text + pos, end - pos);
    found = nullptr;
    for (int i = 0; current && i < current->GetCount(); i++) {
      pdf_dictionary* dict = current->GetDict(i);
      if (dict && dict->GetUnicodeText("T") == part) {
        found = dict;
        break;
      }
    }
    if (!found) return nullptr;
    pos = end;
    if (pos >= len) break;
    current = found->GetArray("Kids");
    if (!current) break;
  }
  return found;
}

int pdf_interactive_form::CountInternalFields(const vx_wstring& name) const {
  pdf_array* fields = nullptr;
  pdf_dictionary* dict = FindInternalDict(name, &fields);
  if (!fields) return 0;
  if (name.IsEmpty()) return fields->GetCount();
  if (!dict) return 0;
  pdf_array* kids = dict->GetArray("Kids");
  return kids ? kids->GetCount() : 1;
}

pdf_dictionary* pdf_interactive_form::GetInternalField(unsigned int index,
                                                       const vx_wstring& name) const {
  pdf_array* fields = nullptr;
  pdf_dictionary* dict = FindInternalDict(name, &fields);
  if (!fields) return nullptr;
  if (index > 0x7FFFFFFFu) return nullptr;
  if (name.IsEmpty()) return fields->GetDict((int)index);
  if (!dict) return nullptr;
  pdf_array* kids = dict->GetArray("Kids");
  return kids ? kids->GetDict((int)index) : dict;
}

void pdf_interactive_form::FixPageFields(const pdf_dictionary* page) {
  // A damaged page tree gives no page: nothing to fix.
  if (!page) return;
  pdf_array* annots = page->GetArray("Annots");
  for (int i = 0; annots && i < annots->GetCount(); i++) {
    pdf_dictionary* annot = annots->GetDict(i);
    if (annot && annot->GetString("Subtype") == "Widget") LoadField(annot, 0);
  }
  m_Loaded.RemoveAll();
}

namespace {

VX_BOOL ArrayHolds(const pdf_array* array, const pdf_dictionary* dict) {
  for (int i = 0; i < array->GetCount(); i++) {
    if (array->GetDict(i) == dict) return TRUE;
  }
  return FALSE;
}

}  // namespace

pdf_form_control* pdf_interactive_form::AdoptControl(pdf_dictionary* field_dict,
                                                     pdf_dictionary* widget) {
  // A field without a type (as a damaged file may hold) has no control.
  if (!field_dict || !widget || !field_dict->KeyExist("FT")) return nullptr;
  vx_wstring name = PDF_GetFullName(field_dict);
  if (name.IsEmpty()) return nullptr;
  pdf_form_field* field = m_pFieldTree->GetField(name);
  if (!field) {
    field = new pdf_form_field(this, field_dict);
    m_AllFields.Add(field);
    m_pFieldTree->SetField(name, field);
  }
  // Link the dictionary once: a second widget of the same field must not
  // list it twice.
  pdf_indirect_objects* table = m_pDocument;
  pdf_dictionary* parent = field_dict->GetDict("Parent");
  pdf_dictionary* holder = parent ? parent : m_pFormDict;
  if (!holder) return nullptr;
  const char* key = parent ? "Kids" : "Fields";
  pdf_array* list = holder->GetArray(key);
  if (!list) {
    list = new pdf_array;
    holder->SetAt(key, list);
  }
  // A direct dictionary already lives inside another object; only indirect
  // ones can be listed by reference.
  if (field_dict->GetObjNum() && !ArrayHolds(list, field_dict)) list->Add(field_dict, table);
  // A widget known already has its Opt entry: one entry per widget.
  if (GetControlByDict(widget)) return GetControlByDict(widget);
  if (field->GetType() == pdf_form_field::RadioButton ||
      field->GetType() == pdf_form_field::CheckBox) {
    if (pdf_array* opt = field_dict->GetArray("Opt")) {
      pdf_form_control probe(this, field, widget);
      vx_string on = probe.GetOnStateName();
      opt->AddString(on.IsEmpty() ? vx_string("Yes") : on);
    }
  }
  return AddControl(field, widget);
}

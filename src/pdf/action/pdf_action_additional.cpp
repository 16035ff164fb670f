// Additional-actions dictionaries keyed by trigger, and the document-level
// JavaScript actions of the catalog's "JavaScript" name tree.
#include "action/pdf_action_internal.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_nametree.h"

// "C" stands twice: page closed (11) and field calculate (15).
const char* const g_sAATypes[] = {"E", "X", "D", "U", "Fo", "Bl", "PO", "PC", "PV", "PI", "O",
                                  "C", "K", "F", "V", "C",  "WC", "WS", "DS", "WP", "DP", ""};

namespace {

// An out-of-range type gives null, and the callers treat that as having no such entry, so the
// table is not read outside its bounds. Types 11 and 15 both give "C" and therefore address the
// same dictionary entry.
const char* TriggerKey(pdf_aaction::AActionType type) {
  int t = (int)type;
  return t >= 0 && t < (int)pdf_aaction::NumberOfActions ? g_sAATypes[t] : nullptr;
}

}  // namespace

VX_POSITION pdf_aaction::GetStartPosition() const {
  return m_pDict ? m_pDict->GetStartPosition() : nullptr;
}

// Steps through the dictionary with pos, which moves on even when the value is no dictionary. An
// empty action may thus come back in mid-walk with type left unset, so a caller's loop has to test
// pos and not the action.
pdf_action pdf_aaction::GetNextAction(VX_POSITION& pos, AActionType& type) const {
  if (!m_pDict || !pos) return pdf_action();
  vx_string key;
  pdf_object* value = m_pDict->GetNextElement(pos, key);
  pdf_dictionary* dict = pdfact::AsDict(value);
  if (!dict) return pdf_action();
  // The search stops at the first match, so "C" gives 11. A key not in the table stops at the
  // empty string that ends it, index 21.
  int t = 0;
  while (g_sAATypes[t][0] && key != g_sAATypes[t]) t++;
  type = (AActionType)t;
  return pdf_action(dict);
}

int pdf_aaction::ActionExist(AActionType type) const {
  const char* key = TriggerKey(type);
  return m_pDict && key && m_pDict->KeyExist(key) ? 1 : 0;
}

pdf_action pdf_aaction::GetAction(AActionType type) const {
  const char* key = TriggerKey(type);
  if (!m_pDict || !key) return pdf_action();
  return pdf_action(pdfact::AsDict(m_pDict->GetElement(key)));
}

// Nothing here links the dictionary to its field, page or annotation; a caller starting with none
// has to store the one created below.
void pdf_aaction::SetAction(pdf_document* doc, AActionType type, const pdf_action& action) {
  const char* key = TriggerKey(type);
  pdf_dictionary* dict = action.m_pDict;
  // Storing the dictionary in itself would make a cycle.
  if (!dict || !key || dict == m_pDict) return;
  pdf_object* value = nullptr;
  if (doc) {
    // Only a reference is stored, so the action's dictionary may be used from other places too.
    value = new pdf_reference(doc, pdfact::MakeIndirect(doc, dict));
  } else {
    // Without a document the dictionary moves in: an indirect one cannot be
    // referred to and one held by another container cannot be held twice.
    if (dict->GetObjNum()) return;
    value = dict->GetContainer() ? dict->Clone(FALSE) : dict;
  }
  // Created after the value is settled, so a refused action leaves no empty dictionary behind.
  if (!m_pDict) {
    m_pDict = new pdf_dictionary;
    if (doc) doc->AddIndirectObject(m_pDict);
  }
  m_pDict->SetAt(key, value);
}

void pdf_aaction::RemoveAction(AActionType type) {
  const char* key = TriggerKey(type);
  if (m_pDict && key) m_pDict->RemoveAt(key);
}

// Tells whether another field or widget of the form uses this very dictionary, by comparing
// pointers. A direct dictionary (number 0) has one holder at most and gives 0 at once. The asking
// dictionary is passed over, since it would match itself.
int pdf_aaction::IsSharedAAction(pdf_interactive_form* form, pdf_dictionary* asking) const {
  if (!m_pDict || m_pDict->GetObjNum() == 0 || !form) return 0;
  int count = form->CountFields(vx_wstring());
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField((unsigned)i, vx_wstring());
    if (!field || field->GetFieldDict() == asking) continue;
    if (field->GetAdditionalAction().GetDict() == m_pDict) return 1;
    for (int c = 0; c < field->CountControls(); c++) {
      pdf_form_control* control = field->GetControl(c);
      if (control->GetWidget() == asking) continue;
      if (control->GetAdditionalAction().GetDict() == m_pDict) return 1;
    }
  }
  return 0;
}

// ------------------------------------------------------------------ document JavaScript

namespace {

// Built anew from the catalog on each call, so counts and indexes follow the tree as it is now.
pdf_name_tree ScriptTree(pdf_document* doc) { return pdf_name_tree(doc->GetRoot(), "JavaScript"); }

}  // namespace

int pdf_docjs_actions::CountJSActions() const {
  VX_ASSERT(m_pDocument != nullptr);
  return ScriptTree(m_pDocument).GetCount();
}

// The index selects the script and name receives its key; a negative index gives an empty action
// and leaves name alone.
pdf_action pdf_docjs_actions::GetJSAction(int index, vx_wstring& name) const {
  VX_ASSERT(m_pDocument != nullptr);
  if (index < 0) return pdf_action();
  return pdf_action(pdfact::AsDict(ScriptTree(m_pDocument).LookupValue(index, name)));
}

pdf_action pdf_docjs_actions::GetJSAction(const vx_wstring& name) const {
  VX_ASSERT(m_pDocument != nullptr);
  return pdf_action(pdfact::AsDict(ScriptTree(m_pDocument).LookupValue(name)));
}

// Gives -1 for an empty name, an empty action or a document without a catalog; otherwise the
// result is that of the name tree.
int pdf_docjs_actions::SetJSAction(const vx_wstring& name, const pdf_action& action) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_dictionary* dict = action.m_pDict;
  if (name.IsEmpty() || !dict || !m_pDocument->GetRoot()) return -1;
  // A direct dictionary held by another container is stored as a copy.
  pdf_object* value = dict;
  if (!dict->GetObjNum() && dict->GetContainer()) value = dict->Clone(FALSE);
  return pdf_name_tree::SetValue(m_pDocument, m_pDocument->GetRoot(), "JavaScript", name, value);
}

// The index found here is the kind that GetJSAction and RemoveJSAction take; look it up again
// after the tree has changed.
int pdf_docjs_actions::FindJSAction(const vx_wstring& name) const {
  VX_ASSERT(m_pDocument != nullptr);
  return ScriptTree(m_pDocument).GetIndex(name);
}

int pdf_docjs_actions::RemoveJSAction(int index) {
  VX_ASSERT(m_pDocument != nullptr);
  if (index < 0) return 0;
  return ScriptTree(m_pDocument).Remove(index, vx_wstring());
}

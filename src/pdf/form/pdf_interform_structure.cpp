// Changing the form's structure: new fields and widgets, moving a field or
// one widget to another full name (merging into a field of that name), and
// deleting fields and widgets. The document's dictionaries, the name tree
// and the control map are kept in step; dictionaries that leave the
// hierarchy stay in the document.
#include <set>
#include <string>

#include "form/pdf_field_level_index.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_text.h"

namespace {

// Parent chains are followed at most this far when unlinking.
const int kMaxParentSteps = 32;

// Field-level entries that belong on the field dictionary, not a widget.
const char* const kFieldStrings[] = {"DA", "T", "TU"};
const char* const kFieldValues[] = {"V", "DV", "Opt", "I"};
const char* const kFieldTriggers[] = {"K", "F", "V", "C"};

bool IsUnicodeBytes(const vx_string& bytes) {
  return bytes.GetLength() >= 2 && (unsigned char)bytes[0] == 0xFE &&
         (unsigned char)bytes[1] == 0xFF;
}

// Whether the array's element i is (or refers to) the dictionary. A
// reference to another object number cannot be it: only references that
// could be are resolved, so a walk along thousands of siblings stays cheap.
bool Refers(const pdf_array* array, int i, const pdf_dictionary* dict) {
  pdf_object* element = array->GetElement(i);
  if (!element) return false;
  if (element == dict) return true;
  if (element->GetType() != PDFOBJ_REFERENCE) return false;
  uint32_t num = dict->GetObjNum();
  if (num && static_cast<const pdf_reference*>(element)->GetRefObjNum() != num) return false;
  return array->GetDict(i) == dict;
}

// Removes the first element of the array that is (or refers to) the
// dictionary; its index, -1 when none is.
int RemoveFirst(pdf_array* array, const pdf_dictionary* dict) {
  for (int i = 0; array && dict && i < array->GetCount(); i++) {
    if (Refers(array, i, dict)) {
      array->RemoveAt(i);
      return i;
    }
  }
  return -1;
}

// The name's bytes when the name is printable ASCII stored as itself, for
// the index of top-level names; empty otherwise.
std::string PlainPart(const vx_wstring& part, const vx_string& bytes) {
  int length = part.GetLength();
  if (length == 0 || bytes.GetLength() != length) return std::string();
  for (int i = 0; i < length; i++) {
    if (part[i] < 0x20 || part[i] >= 0x7F || (unsigned char)bytes[i] != part[i])
      return std::string();
  }
  return std::string(bytes.c_str(), (size_t)length);
}

// Whether a dictionary's T reads as `part`, whose PDFDocEncoding is
// `part_bytes`. Without a byte-order mark each byte is one character, and
// printable ASCII reads as itself: such names compare as bytes, so a
// search along thousands of siblings decodes none of them.
bool HasName(const pdf_dictionary* kid, const vx_wstring& part, const vx_string& part_bytes) {
  pdf_object* t = kid->GetElementValue("T");
  if (!t) return part.IsEmpty();
  if (t->GetType() == PDFOBJ_STRING) {
    const vx_string& raw = static_cast<const pdf_string*>(t)->GetBytes();
    if (raw == part_bytes) return true;
    int len = raw.GetLength();
    bool marked = len >= 2 && (((unsigned char)raw[0] == 0xFE && (unsigned char)raw[1] == 0xFF) ||
                               ((unsigned char)raw[0] == 0xFF && (unsigned char)raw[1] == 0xFE));
    if (!marked) {
      if (len != part.GetLength()) return false;
      bool plain = true;
      for (int i = 0; plain && i < len; i++) {
        unsigned char ch = (unsigned char)raw[i];
        plain = ch >= 0x20 && ch < 0x7F;
      }
      if (plain && !IsUnicodeBytes(part_bytes)) return false;
    }
  }
  return t->GetUnicodeText() == part;
}

bool Contains(pdf_array* array, const pdf_dictionary* dict) {
  for (int i = 0; array && dict && i < array->GetCount(); i++)
    if (Refers(array, i, dict)) return true;
  return false;
}

uint32_t MakeIndirect(pdf_document* doc, pdf_dictionary* dict) {
  if (dict->GetObjNum() == 0) doc->AddIndirectObject(dict);
  return dict->GetObjNum();
}

pdf_dictionary* NewDict(pdf_document* doc) {
  pdf_dictionary* dict = new pdf_dictionary;
  doc->AddIndirectObject(dict);
  return dict;
}

void MakeWidget(pdf_dictionary* dict) {
  dict->SetAtName("Type", "Annot");
  dict->SetAtName("Subtype", "Widget");
  dict->SetAtInteger("F", 4);
}

void CopyEntry(pdf_dictionary* from, pdf_dictionary* to, const char* key) {
  pdf_object* value = from->GetElement(key);
  if (!value) return;
  pdf_object* copy = value->Clone();
  to->SetAt(key, copy);
}

// Strips the entries a widget must not carry once it sits under a field.
void StripFieldEntries(pdf_dictionary* widget) {
  static const char* const kKeys[] = {"T", "FT", "Ff", "TU", "V", "DV", "Opt", "I", "MaxLen"};
  for (const char* key : kKeys) widget->RemoveAt(key);
  if (pdf_dictionary* aa = widget->GetDict("AA")) {
    for (const char* key : kFieldTriggers) aa->RemoveAt(key);
  }
  widget->RemoveAt("Tabrix");
}

bool IsCheckKind(const pdf_form_field* field) {
  return field && (field->GetType() == pdf_form_field::CheckBox ||
                   field->GetType() == pdf_form_field::RadioButton);
}

}  // namespace

// ------------------------------------------------------------------ field side

void pdf_form_field::DeleteControl(const pdf_form_control* control) {
  int index = GetControlIndex(control);
  if (index < 0) return;
  if (m_Type == CheckBox || m_Type == RadioButton) {
    pdf_object* opt = PDF_GetFieldAttr(m_pDict, "Opt");
    pdf_object* direct = opt ? opt->GetDirect() : nullptr;
    if (direct && direct->GetType() == PDFOBJ_ARRAY) {
      pdf_array* array = static_cast<pdf_array*>(direct);
      if (index < array->GetCount()) array->RemoveAt(index);
    }
  }
  m_ControlList.RemoveAt(index);
  RemoveFirst(m_pDict->GetArray("Kids"), control->GetWidget());
}

// ------------------------------------------------------------------ creation

pdf_form_field* pdf_interactive_form::CreateField(vx_wstring& name, int kind) {
  if (name.IsEmpty() || kind < PDF_FIELDTYPE_PUSHBUTTON || kind > PDF_FIELDTYPE_SIGNATURE)
    return nullptr;
  if (!m_pDocument || !m_pDocument->GetRoot()) return nullptr;
  if (!ValidateFieldName(name, kind)) return nullptr;
  if (pdf_form_field* existing = m_pFieldTree->GetField(name)) return existing;
  static const struct {
    const char* m_FT;
    int m_Ff;
  } kKinds[] = {{"Btn", 65536}, {"Btn", 0}, {"Btn", 32768}, {"Ch", 131072},
                {"Ch", 0},      {"Tx", 0},  {"Sig", 0}};
  pdf_dictionary* dict = NewDict(m_pDocument);
  dict->SetAtName("FT", kKinds[kind - 1].m_FT);
  dict->SetAtInteger("Ff", kKinds[kind - 1].m_Ff);
  return CreateField(dict, name);
}

pdf_form_field* pdf_interactive_form::CreateField(pdf_dictionary* dict, const vx_wstring& name) {
  if (!dict) return nullptr;
  InitFormDict();
  if (!m_pFormDict) return nullptr;
  MakeIndirect(m_pDocument, dict);
  int encode = NeedPDFEncodeForFieldFullName(name);
  pdf_array* level = m_pFormDict->GetArray("Fields");
  pdf_dictionary* parent = m_pFormDict;
  pdf_dictionary* top = nullptr;
  const wchar_t* text = name.c_str();
  int len = name.GetLength();
  int pos = 0;
  while (pos < len) {
    if (text[pos] == L'.') pos++;
    int end = pos;
    while (end < len && text[end] != L'.') end++;
    vx_wstring part(text + pos, end - pos);
    bool last = end >= len;
    pos = end;
    vx_string plain_bytes = PDF_EncodeText(part.c_str(), part.GetLength());
    pdf_dictionary* found = nullptr;
    // The top level of a large form answers from its name index.
    std::string plain = parent == m_pFormDict ? PlainPart(part, plain_bytes) : std::string();
    pdf_level_answer answer =
        plain.empty() ? PDF_LEVEL_UNKNOWN : m_pLevelIndex->Find(level, plain, found);
    for (int i = 0; answer == PDF_LEVEL_UNKNOWN && level && i < level->GetCount(); i++) {
      pdf_dictionary* kid = level->GetDict(i);
      if (kid && HasName(kid, part, plain_bytes)) {
        found = kid;
        break;
      }
    }
    if (found && parent == m_pFormDict) {
      top = found;
      if (!encode) encode = NeedPDFEncodeForFieldTree(found, 0);
    }
    vx_string bytes = PDF_EncodeText(part.c_str(), part.GetLength());
    if (encode && !IsUnicodeBytes(bytes)) EncodeFieldName(part, bytes);
    if (!found) {
      pdf_dictionary* node = last ? dict : NewDict(m_pDocument);
      node->SetAtString("T", bytes);
      if (parent != m_pFormDict) node->SetAtReference("Parent", m_pDocument, parent->GetObjNum());
      if (!level) {
        level = new pdf_array;
        parent->SetAt(parent == m_pFormDict ? "Fields" : "Kids", level);
      }
      level->AddReference(m_pDocument, node->GetObjNum());
      if (parent == m_pFormDict)
        m_pLevelIndex->Added(level, node, std::string(bytes.c_str(), bytes.GetLength()));
      level = node->GetArray("Kids");
      parent = node;
    } else if (!last) {
      level = found->GetArray("Kids");
      parent = found;
    } else if (found != dict) {
      // A dictionary of that name that is no field of ours: both become
      // nameless kids of a new node carrying the name.
      pdf_dictionary* merged = NewDict(m_pDocument);
      merged->SetAtString("T", bytes);
      pdf_array* kids = new pdf_array;
      kids->AddReference(m_pDocument, MakeIndirect(m_pDocument, found));
      merged->SetAt("Kids", kids);
      if (parent != m_pFormDict) merged->SetAtReference("Parent", m_pDocument, parent->GetObjNum());
      if (parent == m_pFormDict) m_pLevelIndex->Drop();
      RemoveFirst(level, found);
      level->AddReference(m_pDocument, merged->GetObjNum());
      found->RemoveAt("T");
      found->SetAtReference("Parent", m_pDocument, merged->GetObjNum());
      kids->AddReference(m_pDocument, dict->GetObjNum());
      dict->SetAtReference("Parent", m_pDocument, merged->GetObjNum());
    }
  }
  if (top && encode) {
    // Names rewritten in place: the index no longer knows them.
    m_pLevelIndex->Drop();
    UpdateEncodeFieldName(top, 0);
  }
  return AddTerminalField(dict);
}

pdf_form_control* pdf_interactive_form::CreateControl(vx_wstring& name, int kind) {
  if (name.IsEmpty() || kind < PDF_FIELDTYPE_PUSHBUTTON || kind > PDF_FIELDTYPE_SIGNATURE)
    return nullptr;
  if (!m_pDocument || !m_pDocument->GetRoot()) return nullptr;
  if (!ValidateFieldName(name, kind)) return nullptr;
  pdf_form_field* field = m_pFieldTree->GetField(name);
  if (field) {
    pdf_dictionary* widget = NewDict(m_pDocument);
    MakeWidget(widget);
    return AddWidgetToField(field, widget);
  }
  field = CreateField(name, kind);
  if (!field) return nullptr;
  MakeWidget(field->GetFieldDict());
  return AddControl(field, field->GetFieldDict());
}

pdf_form_control* pdf_interactive_form::AddWidgetToField(pdf_form_field*& field,
                                                         pdf_dictionary* widget) {
  if (!field || !widget || !m_pDocument) return nullptr;
  MakeIndirect(m_pDocument, widget);
  pdf_dictionary* fd = field->GetFieldDict();
  if (!fd->GetArray("Kids") && field->CountControls() > 0) {
    // The field dictionary is its own widget: a new field dictionary takes
    // its place and the field-level entries, and both widgets become kids.
    pdf_dictionary* nf = NewDict(m_pDocument);
    nf->SetAt("Kids", new pdf_array);
    pdf_dictionary* up = fd->GetDict("Parent");
    pdf_array* level;
    if (up) {
      nf->SetAtReference("Parent", m_pDocument, up->GetObjNum());
      level = up->GetArray("Kids");
      if (!level) {
        level = new pdf_array;
        up->SetAt("Kids", level);
      }
    } else {
      InitFormDict();
      level = m_pFormDict->GetArray("Fields");
      if (!level) {
        level = new pdf_array;
        m_pFormDict->SetAt("Fields", level);
      }
    }
    if (!up) m_pLevelIndex->Drop();
    RemoveFirst(level, fd);
    level->AddReference(m_pDocument, nf->GetObjNum());
    field->m_pDict = nf;
    pdf_dictionary* first = field->GetControl(0)->GetWidget();
    for (const char* key : kFieldStrings) CopyEntry(first, nf, key);
    for (const char* key : {"FT", "Ff", "MaxLen"}) CopyEntry(first, nf, key);
    for (const char* key : kFieldValues) CopyEntry(first, nf, key);
    if (pdf_dictionary* aa = first->GetDict("AA")) {
      pdf_dictionary* new_aa = new pdf_dictionary;
      for (const char* key : kFieldTriggers) CopyEntry(aa, new_aa, key);
      nf->SetAt("AA", new_aa);
    }
    CopyEntry(first, nf, "Tabrix");
    StripFieldEntries(first);
    first->RemoveAt("DA");
    first->SetAtReference("Parent", m_pDocument, nf->GetObjNum());
    nf->GetArray("Kids")->AddReference(m_pDocument, first->GetObjNum());
    fd = nf;
    // The field's value now stands in another dictionary.
    PDF_NoteHandwritingChange();
  }
  StripFieldEntries(widget);
  pdf_array* kids = fd->GetArray("Kids");
  if (!kids) {
    // A field made without a widget: the new widget simply becomes its
    // first kid; there is nothing to split.
    kids = new pdf_array;
    fd->SetAt("Kids", kids);
  }
  kids->AddReference(m_pDocument, widget->GetObjNum());
  widget->SetAtReference("Parent", m_pDocument, fd->GetObjNum());
  return AddControl(field, widget);
}

// ------------------------------------------------------------------ deletion

void pdf_interactive_form::ReleaseControls(pdf_form_field* field, bool unlink_widgets) {
  ClearAPUsage();
  for (int i = field->CountControls() - 1; i >= 0; i--) {
    pdf_form_control* control = field->GetControl(i);
    if (unlink_widgets) {
      field->DeleteControl(control);
    } else {
      field->m_ControlList.RemoveAt(i);
    }
    if (control) {
      m_ControlMap.RemoveKey(ControlKey(control->GetWidget()));
      delete control;
    }
  }
}

void pdf_interactive_form::UnlinkFieldDict(pdf_dictionary* dict) {
  // A Parent chain that loops, or runs deeper than any form should, is cut.
  std::set<pdf_dictionary*> seen;
  pdf_dictionary* current = dict;
  for (int steps = 0; current && steps <= kMaxParentSteps; steps++) {
    if (!seen.insert(current).second) return;
    pdf_dictionary* parent = current->GetDict("Parent");
    if (!parent) {
      pdf_array* fields = m_pFormDict ? m_pFormDict->GetArray("Fields") : nullptr;
      int at = RemoveFirst(fields, current);
      if (at >= 0) m_pLevelIndex->Removed(fields, at, current);
      return;
    }
    pdf_array* kids = parent->GetArray("Kids");
    if (kids && kids->GetCount() > 0) {
      if (!Contains(kids, current)) return;
      RemoveFirst(kids, current);
      if (kids->GetCount() > 0) return;
    }
    current = parent;
  }
}

void pdf_interactive_form::ForgetField(pdf_form_field* field, const vx_wstring& name) {
  if (m_pFieldTree->GetField(name) == field) m_pFieldTree->RemoveField(name);
  int index = m_AllFields.Find(field);
  if (index >= 0) m_AllFields.RemoveAt(index);
  // Whatever the tree held under the name, no one may keep the field.
  PDF_NoteHandwritingChange();
  delete field;
}

void pdf_interactive_form::DeleteField(pdf_form_field*& field) {
  if (!field) return;
  vx_wstring name = field->GetFullName();
  ReleaseControls(field, true);
  UnlinkFieldDict(field->GetFieldDict());
  ForgetField(field, name);
  field = nullptr;
}

void pdf_interactive_form::DeleteField(vx_wstring name) {
  const pdf_field_tree::tree_node* node =
      name.IsEmpty() ? m_pFieldTree->GetRoot() : m_pFieldTree->FindNode(name);
  if (!node) return;
  int n = m_pFieldTree->CountFields(node);
  for (int i = n - 1; i >= 0; i--) {
    node = name.IsEmpty() ? m_pFieldTree->GetRoot() : m_pFieldTree->FindNode(name);
    if (!node) return;
    pdf_form_field* field = m_pFieldTree->GetFieldByIndex(node, i);
    DeleteField(field);
  }
}

void pdf_interactive_form::DeleteControl(pdf_form_control*& control) {
  if (!control) return;
  pdf_form_field* field = control->GetField();
  if (field && field->CountControls() > 1) {
    field->DeleteControl(control);
    m_ControlMap.RemoveKey(ControlKey(control->GetWidget()));
    delete control;
  } else if (field) {
    DeleteField(field);
  }
  control = nullptr;
}

// ------------------------------------------------------------------ renaming

VX_BOOL pdf_interactive_form::RenameField(pdf_form_field*& field, vx_wstring& newName) {
  if (!field || newName.IsEmpty()) return FALSE;
  if (field->GetFullName() == newName) return TRUE;
  if (!ValidateFieldName(field, newName)) return FALSE;
  pdf_form_field* existing = m_pFieldTree->GetField(newName);
  if (existing == field) return TRUE;
  if (existing) {
    vx_array_tmpl<pdf_dictionary*> widgets;
    for (int i = 0; i < field->CountControls(); i++) widgets.Add(field->GetControl(i)->GetWidget());
    DeleteField(field);
    for (int i = 0; i < widgets.GetSize(); i++) AddWidgetToField(existing, widgets[i]);
    if (IsCheckKind(existing)) existing->UpdateCheckOpt(-1, nullptr, 0);
    field = existing;
    return TRUE;
  }
  // The dictionary moves with its widgets: they stay its kids.
  pdf_dictionary* fd = field->GetFieldDict();
  vx_wstring old_name = field->GetFullName();
  ReleaseControls(field, false);
  UnlinkFieldDict(fd);
  ForgetField(field, old_name);
  fd->RemoveAt("T");
  fd->RemoveAt("Parent");
  field = CreateField(fd, newName);
  if (!field) return FALSE;
  // The field's recorded state follows it to its new name.
  MoveFieldStateEntry(old_name, field->GetFullName());
  return TRUE;
}

VX_BOOL pdf_interactive_form::RenameField(vx_wstring oldName, vx_wstring& newName) {
  if (newName == oldName) return TRUE;
  const pdf_field_tree::tree_node* node = m_pFieldTree->FindNode(oldName);
  if (!node) return FALSE;
  int n = m_pFieldTree->CountFields(node);
  vx_array_tmpl<pdf_form_field*> fields;
  for (int i = 0; i < n; i++) {
    pdf_form_field* f = m_pFieldTree->GetFieldByIndex(node, i);
    if (!f) continue;
    if (fields.GetSize() > 0 && f->GetFieldType() != fields[0]->GetFieldType()) return FALSE;
    fields.Add(f);
  }
  if (fields.GetSize() == 0) return FALSE;
  VX_BOOL all = TRUE;
  for (int i = 0; i < fields.GetSize(); i++) {
    pdf_form_field* f = fields[i];
    // A move that is refused is reported, not passed off as done.
    if (!RenameField(f, newName)) all = FALSE;
  }
  return all;
}

VX_BOOL pdf_interactive_form::RenameControl(pdf_form_control*& control, vx_wstring& newName) {
  if (!control || newName.IsEmpty() || !control->GetField()) return FALSE;
  pdf_dictionary* widget = control->GetWidget();
  pdf_form_field* field = control->GetField();
  pdf_dictionary* fd = field->GetFieldDict();
  if (field->GetFullName() == newName) return TRUE;
  if (!ValidateFieldName(control, newName)) return FALSE;
  bool check_kind = IsCheckKind(field);
  vx_wstring export_value;
  VX_BOOL checked = FALSE, default_checked = FALSE;
  if (check_kind) {
    export_value = control->GetExportValue();
    checked = control->IsChecked();
    default_checked = control->IsDefaultChecked();
  }
  // Field-level entries the moved widget needs when it becomes a field of
  // its own, read before the old field goes.
  pdf_dictionary* fd_copy = fd != widget ? static_cast<pdf_dictionary*>(fd->Clone()) : nullptr;
  if (field->CountControls() > 1) {
    field->DeleteControl(control);
    m_ControlMap.RemoveKey(ControlKey(widget));
    delete control;
  } else {
    DeleteField(field);
  }
  control = nullptr;
  widget->RemoveAt("T");
  widget->RemoveAt("Parent");
  if (fd_copy && fd_copy->KeyExist("Q") && !widget->KeyExist("Q")) CopyEntry(fd_copy, widget, "Q");
  pdf_form_field* existing = m_pFieldTree->GetField(newName);
  bool made_field = false;
  if (existing) {
    control = AddWidgetToField(existing, widget);
    if (IsCheckKind(existing)) existing->UpdateCheckOpt(-1, nullptr, 0);
  } else {
    if (fd_copy) {
      for (const char* key :
           {"DA", "TU", "FT", "Ff", "MaxLen", "V", "DV", "Opt", "I", "A", "Tabrix"})
        CopyEntry(fd_copy, widget, key);
      if (pdf_dictionary* aa = fd_copy->GetDict("AA")) {
        pdf_dictionary* own = widget->GetDict("AA");
        if (!own) {
          own = new pdf_dictionary;
          widget->SetAt("AA", own);
        }
        VX_POSITION pos = aa->GetStartPosition();
        while (pos) {
          vx_string key;
          aa->GetNextElement(pos, key);
          CopyEntry(aa, own, key.c_str());
        }
      }
    }
    pdf_form_field* made = CreateField(widget, newName);
    if (made && made->CountControls() > 0) {
      control = made->GetControl(0);
      made_field = true;
    }
  }
  if (fd_copy) fd_copy->Release();
  if (!control) return FALSE;
  if (check_kind) {
    control->SetExportValue(export_value, 0);
    if (made_field) {
      control->GetField()->CheckControl(0, checked, 0);
      control->GetField()->DefaultCheckControl(0, default_checked);
    }
  }
  return TRUE;
}

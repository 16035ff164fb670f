// Operations over many fields: required fields, FDF export and import,
// resets, reloading.
#include <stdio.h>
#include <string.h>

#include "pdf/pdf_decoders.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_fdf.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_text.h"
#include "vx/vx_memory.h"

namespace {

const int kMaxImportDepth = 32;
// Files larger than this are exported by name only.
const long long kMaxEmbeddedFile = 64LL * 1024 * 1024;

vx_string Encode(const vx_wstring& text) { return PDF_EncodeText(text.c_str(), text.GetLength()); }

bool TakesPart(const vx_array_tmpl<pdf_form_field*>& fields, const pdf_form_field* field,
               VX_BOOL include) {
  return (fields.Find((pdf_form_field*)field) >= 0) == (include != 0);
}

// The inherited V read as bytes; empty when absent.
bool ValueEmpty(const pdf_form_field* field) {
  pdf_object* v = PDF_GetFieldAttr(field->GetFieldDict(), "V");
  return !v || v->GetString().IsEmpty();
}

// The text after the last slash, colon or backslash, trimmed.
vx_wstring BaseName(const vx_wstring& path) {
  int cut = -1;
  for (int i = 0; i < path.GetLength(); i++) {
    wchar_t c = path[i];
    if (c == L'/' || c == L'\\' || c == L':') cut = i;
  }
  vx_wstring name = path.Right(path.GetLength() - cut - 1);
  name.Trim();
  return name.IsEmpty() ? vx_wstring(L"Embedded File") : name;
}

// The whole file when it can be read and holds at most the limit.
bool ReadSmallFile(const vx_wstring& path, vx_string& data) {
  vx_string utf8 = path.UTF8Encode();
  FILE* f = fopen(utf8.c_str(), "rb");
  if (!f) return false;
  bool ok = fseek(f, 0, SEEK_END) == 0;
  long long size = ok ? (long long)ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxEmbeddedFile && fseek(f, 0, SEEK_SET) == 0;
  if (ok && size > 0) {
    char* buf = data.GetBuffer((int)size);
    ok = buf && fread(buf, 1, (size_t)size, f) == (size_t)size;
    data.ReleaseBuffer(ok ? (int)size : 0);
  }
  fclose(f);
  return ok;
}

// A Filespec dictionary with the file embedded, compressed; null when the
// data cannot be compressed.
pdf_object* EmbedFile(pdf_fdf_document* fdf, const vx_wstring& path, const vx_string& data) {
  unsigned char* packed = nullptr;
  unsigned packed_size = 0;
  if (!PDF_FlateEncode((const unsigned char*)data.c_str(), (unsigned)data.GetLength(), packed,
                       packed_size) ||
      !packed)
    return nullptr;
  pdf_dictionary* sdict = new pdf_dictionary;
  sdict->SetAtName("Type", "EmbeddedFile");
  sdict->SetAtName("Filter", "FlateDecode");
  sdict->SetAtInteger("DL", data.GetLength());
  sdict->SetAtInteger("Length", (int)packed_size);
  pdf_stream* stream = new pdf_stream(packed, packed_size, sdict);
  uint32_t stream_num = fdf->AddIndirectObject(stream);
  vx_wstring name = BaseName(path);
  pdf_dictionary* filespec = new pdf_dictionary;
  filespec->SetAtName("Type", "Filespec");
  filespec->SetAtString("F", name.UTF8Encode());
  filespec->SetAtString("UF", Encode(name));
  pdf_dictionary* ef = new pdf_dictionary;
  ef->SetAtReference("F", fdf, stream_num);
  filespec->SetAt("EF", ef);
  return filespec;
}

// A value of an FDF entry as text: strings and names decoded as PDF text
// (PDFDocEncoding, or UTF-16 with a byte-order mark), so that what the
// export wrote comes back unchanged; an array gives its first element.
vx_wstring ImportedText(const pdf_object* v) {
  if (!v) return vx_wstring();
  if (v->GetType() == PDFOBJ_ARRAY) return ImportedText(v->GetArray()->GetElementValue(0));
  if (v->GetType() == PDFOBJ_STRING || v->GetType() == PDFOBJ_NAME)
    return PDF_DecodeText(v->GetString());
  if (v->GetType() == PDFOBJ_NUMBER) return vx_wstring::FromUTF8(v->GetString());
  return vx_wstring();
}

bool IsCheckKind(const pdf_form_field* f) {
  return f->GetType() == pdf_form_field::CheckBox || f->GetType() == pdf_form_field::RadioButton;
}

}  // namespace

pdf_form_field* pdf_interactive_form::CheckRequiredFields(
    const vx_array_tmpl<pdf_form_field*>* fields, VX_BOOL bInclude) const {
  int count = CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* f = GetField((unsigned)i);
    if (!f) continue;
    int type = f->GetType();
    if (type == pdf_form_field::PushButton || type == pdf_form_field::CheckBox ||
        type == pdf_form_field::ListBox)
      continue;
    uint32_t flags = f->GetFieldFlags();
    if (flags & PDF_FIELDFLAG_NOEXPORT) continue;
    if (fields ? !TakesPart(*fields, f, bInclude) : !bInclude) continue;
    if (!(flags & PDF_FIELDFLAG_REQUIRED)) continue;
    // A value inherited from a parent fills the field too.
    if (ValueEmpty(f)) return f;
  }
  return nullptr;
}

pdf_fdf_document* pdf_interactive_form::ExportToFDF(const vx_wstring& pdf_path,
                                                    VX_BOOL bSimple) const {
  vx_array_tmpl<pdf_form_field*> none;
  return ExportToFDF(pdf_path, none, FALSE, bSimple);
}

pdf_fdf_document* pdf_interactive_form::ExportToFDF(const vx_wstring& pdf_path,
                                                    const vx_array_tmpl<pdf_form_field*>& fields,
                                                    VX_BOOL bInclude, VX_BOOL bSimple) const {
  pdf_fdf_document* fdf = pdf_fdf_document::CreateNewDoc();
  pdf_dictionary* main = fdf ? fdf->GetFDFDict() : nullptr;
  if (!main) {
    delete fdf;
    return nullptr;
  }
  if (!pdf_path.IsEmpty()) {
    if (bSimple) {
      vx_wstring encoded = PDF_FileSpec_EncodeFileName(pdf_path.c_str());
      main->SetAtString("F", encoded.UTF8Encode());
      main->SetAtString("UF", Encode(encoded));
    } else {
      pdf_file_spec filespec;
      filespec.SetFileName(pdf_path.c_str(), 0);
      main->SetAt("F", filespec.GetObject());
    }
  }
  pdf_array* list = new pdf_array;
  main->SetAt("Fields", list);
  int count = CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* f = GetField((unsigned)i);
    if (!f || f->GetType() == pdf_form_field::PushButton) continue;
    uint32_t flags = f->GetFieldFlags();
    if (flags & PDF_FIELDFLAG_NOEXPORT) continue;
    if (!TakesPart(fields, f, bInclude)) continue;
    if ((flags & PDF_FIELDFLAG_REQUIRED) && ValueEmpty(f)) continue;
    pdf_dictionary* entry = new pdf_dictionary;
    entry->SetAtString("T", Encode(f->GetFullName()));
    pdf_dictionary* dict = f->GetFieldDict();
    if (IsCheckKind(f)) {
      vx_string value = Encode(f->GetCheckValue(FALSE));
      if (PDF_GetFieldAttr(dict, "Opt"))
        entry->SetAtString("V", value);
      else
        entry->SetAtName("V", value);
    } else if (flags & PDF_FIELDFLAG_FILESELECT) {
      vx_wstring path = f->GetFieldValue();
      vx_string data;
      pdf_object* filespec = nullptr;
      // Only a file the user picked in this session is read: a value in a
      // downloaded file must not pull local files into exported data.
      if (!path.IsEmpty() && m_PickedFiles.GetSize() > 0) {
        bool picked = false;
        for (int p = 0; p < m_PickedFiles.GetSize(); p++)
          picked = picked || m_PickedFiles[p] == path;
        if (picked && ReadSmallFile(path, data)) filespec = EmbedFile(fdf, path, data);
      }
      if (filespec) {
        uint32_t num = fdf->AddIndirectObject(filespec);
        entry->SetAtReference("V", fdf, num);
      } else if (!path.IsEmpty()) {
        entry->SetAtString("V", Encode(path));
      }
    } else if (pdf_object* v = PDF_GetFieldAttr(dict, "V")) {
      entry->SetAt("V", v->Clone(TRUE));
    }
    list->Add(entry);
  }
  return fdf;
}

VX_BOOL pdf_interactive_form::ImportFromFDF(const pdf_fdf_document* fdf, int notify) {
  pdf_dictionary* main = fdf ? fdf->GetFDFDict() : nullptr;
  pdf_array* list = main ? main->GetArray("Fields") : nullptr;
  if (!list) return FALSE;
  pdf_form_notify* notifier = notify ? m_pFormNotify : nullptr;
  if (notifier && notifier->BeforeFormImportData(this) < 0) return FALSE;
  std::unordered_set<const pdf_dictionary*> seen;
  for (int i = 0; i < list->GetCount(); i++) {
    if (pdf_dictionary* entry = list->GetDict(i))
      FDF_ImportField(entry, vx_wstring(), notify, 0, &seen);
  }
  if (notifier) notifier->AfterFormImportData(this);
  return TRUE;
}

void pdf_interactive_form::FDF_ImportField(const pdf_dictionary* entry, const vx_wstring& parent,
                                           int notify, int depth,
                                           std::unordered_set<const pdf_dictionary*>* seen) {
  std::unordered_set<const pdf_dictionary*> own;
  if (!seen) seen = &own;
  if (!entry || depth > kMaxImportDepth || !seen->insert(entry).second) return;
  vx_wstring name = entry->GetUnicodeText("T");
  if (!parent.IsEmpty()) name = parent + L"." + name;
  if (pdf_array* kids = entry->GetArray("Kids")) {
    for (int i = 0; i < kids->GetCount(); i++)
      FDF_ImportField(kids->GetDict(i), name, notify, depth + 1, seen);
    return;
  }
  pdf_object* v = entry->GetElementValue("V");
  pdf_form_field* field = v ? m_pFieldTree->GetField(name) : nullptr;
  if (!field) return;
  vx_wstring value = ImportedText(v);
  pdf_form_notify* notifier = notify ? m_pFormNotify : nullptr;
  int kind = field->GetFieldType();
  vx_array_tmpl<unsigned char> old_states;
  if (notifier) {
    if (kind == PDF_FIELDTYPE_LISTBOX) {
      if (notifier->BeforeSelectionChange(field, value) < 0) return;
    } else if (kind == PDF_FIELDTYPE_TEXTFIELD || kind == PDF_FIELDTYPE_COMBOBOX) {
      if (notifier->BeforeValueChange(field, value) < 0) return;
    } else if (IsCheckKind(field)) {
      PDF_SaveCheckedFieldStatus(field, old_states);
    }
  }
  // The appearance waits for the options too, and is rebuilt once. Every
  // value of a multiple-selection list is chosen, not only the first.
  vx_objectarray_tmpl<vx_wstring> values;
  if (kind == PDF_FIELDTYPE_LISTBOX && v->GetType() == PDFOBJ_ARRAY &&
      (field->GetFieldFlags() & PDF_FIELDFLAG_MULTISELECT)) {
    const pdf_array* array = v->GetArray();
    for (int i = 0; i < array->GetCount(); i++) values.Add(ImportedText(array->GetElementValue(i)));
  }
  bool changed = values.GetSize() > 1 ? field->SetSelectedValues(values, 0, 1) != FALSE
                                      : field->SetFieldValue(value, 0, 1) != FALSE;
  if (kind == PDF_FIELDTYPE_LISTBOX || kind == PDF_FIELDTYPE_COMBOBOX) {
    if (pdf_object* opt = entry->GetElementValue("Opt")) {
      field->GetFieldDict()->SetAt("Opt", opt->Clone(TRUE));
      changed = true;
    }
  }
  if (changed && UpdatingAPEnabled()) field->UpdateAP(nullptr);
  if (notifier) {
    if (IsCheckKind(field))
      notifier->AfterCheckedStatusChange(field, old_states);
    else if (kind == PDF_FIELDTYPE_LISTBOX)
      notifier->AfterSelectionChange(field);
    else if (kind == PDF_FIELDTYPE_TEXTFIELD || kind == PDF_FIELDTYPE_COMBOBOX)
      notifier->AfterValueChange(field);
  }
}

VX_BOOL pdf_interactive_form::ResetForm(int notify) {
  vx_array_tmpl<pdf_form_field*> none;
  return ResetForm(none, FALSE, notify);
}

VX_BOOL pdf_interactive_form::ResetForm(const vx_array_tmpl<pdf_form_field*>& fields,
                                        VX_BOOL bInclude, int notify) {
  pdf_form_notify* notifier = notify ? m_pFormNotify : nullptr;
  if (notifier && notifier->BeforeFormReset(this) < 0) return FALSE;
  int count = CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* f = GetField((unsigned)i);
    if (f && TakesPart(fields, f, bInclude)) f->ResetField(notify);
  }
  if (notifier) notifier->AfterFormReset(this);
  return TRUE;
}

void pdf_interactive_form::ReloadForm() {
  VX_POSITION pos = m_ControlMap.GetStartPosition();
  while (pos) {
    uint64_t key = 0;
    pdf_form_control* value = nullptr;
    m_ControlMap.GetNextAssoc(pos, key, value);
    delete (pdf_form_control*)value;
  }
  m_ControlMap.RemoveAll();
  for (int i = 0; i < m_AllFields.GetSize(); i++) delete m_AllFields[i];
  m_AllFields.RemoveAll();
  m_pFieldTree->RemoveAll();
  ClearAPUsage();
  pdf_array* fields = m_pFormDict ? m_pFormDict->GetArray("Fields") : nullptr;
  if (!fields) return;
  for (int i = 0; i < fields->GetCount(); i++) LoadField(fields->GetDict(i), 0);
  m_Loaded.RemoveAll();
}

// ---- one field

VX_BOOL pdf_form_field::ResetField(int notify) {
  if (!m_pDict) return FALSE;
  pdf_form_notify* notifier = Notifier(notify);
  if (m_Type == CheckBox || m_Type == RadioButton) {
    vx_array_tmpl<unsigned char> old_states;
    if (notifier) PDF_SaveCheckedFieldStatus(this, old_states);
    for (int i = 0; i < CountControls(); i++) {
      pdf_form_control* c = GetControl(i);
      if (c) CheckControl(i, c->IsDefaultChecked(), 0);
    }
    if (notifier) notifier->AfterCheckedStatusChange(this, old_states);
    return TRUE;
  }
  if (m_Type == ListBox || m_Type == ComboBox) {
    int index = GetDefaultSelectedItem();
    vx_wstring label = index >= 0 ? GetOptionLabel(index) : vx_wstring();
    // Asked before anything is cleared: a refusal keeps the selection.
    if (notifier) {
      int answer = m_Type == ListBox ? notifier->BeforeSelectionChange(this, label)
                                     : notifier->BeforeValueChange(this, label);
      if (answer < 0) return FALSE;
    }
    m_nRefreshHold++;
    ClearSelection(0);
    if (index >= 0) SetItemSelection(index, TRUE, 0);
    m_nRefreshHold--;
    RefreshAP();
    if (notifier) {
      if (m_Type == ListBox)
        notifier->AfterSelectionChange(this);
      else
        notifier->AfterValueChange(this);
    }
    return TRUE;
  }
  pdf_object* dv = GetAttr("DV");
  pdf_object* v = GetAttr("V");
  pdf_object* rv = GetAttr("RV");
  vx_wstring announced;
  if (m_Type == File) {
    bool same = (!dv && !v) || (dv && v && dv->IsIdentical(v));
    if (!rv && same) return FALSE;
    if (dv && dv->GetDict()) announced = dv->GetDict()->GetUnicodeText("UF");
    if (announced.IsEmpty() && dv && dv->GetDict()) announced = dv->GetDict()->GetUnicodeText("F");
    if (dv && dv->GetType() == PDFOBJ_STRING) announced = dv->GetUnicodeText();
  } else {
    if (!rv && GetFieldDefaultValue() == GetPlainText()) return FALSE;
    announced = GetFieldDefaultValue();
  }
  if (notifier && notifier->BeforeValueChange(this, announced) < 0) return FALSE;
  if (dv) {
    m_pDict->SetAt("V", dv->Clone());
    if (rv) m_pDict->SetAt("RV", dv->Clone());
  } else {
    m_pDict->RemoveAt("V");
    m_pDict->RemoveAt("RV");
  }
  RefreshAP();
  if (notifier) notifier->AfterValueChange(this);
  return TRUE;
}

// Tab order and form maintenance: the widgets in reading order, the next
// and previous fillable widget, whether anything is left to fill, radio
// appearance repairs and the names in signature lock lists.
#include <algorithm>
#include <utility>
#include <vector>

#include "framework/base/rf_convert.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widgetlist.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"

namespace {

// Form filling needs one of "fill in form fields" and "modify annotations".
const unsigned int kFillPermissionBits = 0x120;

}  // namespace

// Called through the observer that InitTabOrder registers on each listed widget. The slot is set
// to null and not erased, because the m_nTabOrder of the other widgets is their index in this
// array and erasing would shift them.
void CRF_InterForm::tab_watch::OnObjectDestroyed(void* object) {
  // The tab order must never hand out a freed widget.
  for (CRF_Widget*& widget : m_pForm->m_VisualOrder) {
    // The cast gives the address of the observable base, which need not equal the widget's own
    // address. Comparing the bare widget pointer with the void pointer could miss the match.
    if (widget && static_cast<CRF_Observable*>(widget) == object) widget = nullptr;
  }
}

// Builds the order on first use. While the flag is set, later calls return at once, so a widget
// that did not exist or had no page at that time is not added by a further call.
void CRF_InterForm::InitTabOrder() {
  if (m_bTabOrderBuilt) return;
  m_bTabOrderBuilt = 1;
  if (!m_pPDFInterForm) return;
  // The reading-order listing sorts by merging: the tolerant comparison is
  // not transitive, which a quicksort may answer by reading past the array.
  vx_array_tmpl<RF_PDFFormWidget> entries;
  RF_GetPDFFormWidgetArray(m_pDocument->GetPDFDocument(), m_pPDFInterForm, entries);
  for (int i = 0; i < entries.GetSize(); i++) {
    pdf_form_control* control = entries[i].control;
    // A control without a field could not be filled, and the tab searches need a field to compare
    // names.
    if (!control || !control->GetField()) continue;
    CRF_Widget* widget = GetWidget(control);
    if (!widget || !widget->GetPage()) continue;
    // The index is taken before the push, so it equals the position the widget is about to get.
    // The searches below rely on m_VisualOrder[w->m_nTabOrder] being that same widget.
    widget->m_nTabOrder = static_cast<int>(m_VisualOrder.size());
    widget->AddObserver(&m_TabWatch);
    m_VisualOrder.push_back(widget);
  }
}

// The array may hold null entries for widgets destroyed since it was built, so a caller has to
// test each one.
const std::vector<CRF_Widget*>& CRF_InterForm::GetVisualOrderWidgetArray() {
  InitTabOrder();
  return m_VisualOrder;
}

// The name test makes tabbing go from field to field and not from widget to widget: the other
// buttons of the current radio group share its full name and are passed over. A null widget, as a
// destroyed one leaves behind, is refused first.
int CRF_InterForm::IsFillable(CRF_Widget* widget, const vx_wstring& currentName) {
  if (!widget) return 0;
  pdf_form_field* field = widget->GetFormField();
  if (!field) return 0;
  if (field->IsReadOnly() || field->IsFieldNA() || field->IsFieldVoid()) return 0;
  return field->GetFullName() != currentName;
}

// Walks the order once, starting after the current widget and wrapping at the end. Without a
// current widget it starts at the first. Null means that no other field can take input.
CRF_Widget* CRF_InterForm::FindNextTabWidget(CRF_Widget* current) {
  InitTabOrder();
  int count = static_cast<int>(m_VisualOrder.size());
  if (count == 0) return nullptr;
  int start = current ? current->m_nTabOrder + 1 : 0;
  // With 5 widgets and the last one current, start is 5 and wraps to 0.
  if (start < 0 || start >= count) start = 0;
  pdf_form_field* currentField = current ? current->GetFormField() : nullptr;
  vx_wstring name = currentField ? currentField->GetFullName() : vx_wstring();
  // The full count of steps brings the walk back to the current widget at the end, where
  // IsFillable refuses it by its name.
  for (int n = 0; n < count; n++) {
    CRF_Widget* widget = m_VisualOrder[(start + n) % count];
    if (IsFillable(widget, name)) return widget;
  }
  return nullptr;
}

// The mirror of FindNextTabWidget: it starts before the current widget, or at the last one when
// there is none, and walks backwards.
CRF_Widget* CRF_InterForm::FindPrevTabWidget(CRF_Widget* current) {
  InitTabOrder();
  int count = static_cast<int>(m_VisualOrder.size());
  if (count == 0) return nullptr;
  int last = count - 1;
  int start = current ? current->m_nTabOrder - 1 : last;
  // From the first widget start is -1, which becomes the last index.
  if (start < 0 || start > last) start = last;
  pdf_form_field* currentField = current ? current->GetFormField() : nullptr;
  vx_wstring name = currentField ? currentField->GetFullName() : vx_wstring();
  for (int n = 0; n < count; n++) {
    // Adding count keeps the left side from going negative, since % in C++ would then give a
    // negative index. With count 5, start 1 and n 3 the sum is 3, the fourth widget.
    CRF_Widget* widget = m_VisualOrder[(start - n + count) % count];
    if (IsFillable(widget, name)) return widget;
  }
  return nullptr;
}

// The conditions for changing values by hand, also asked by ClearForm, ResetForm and
// HasFieldsToFill. Without a form host its switch is not consulted and the document's own state
// decides.
int CRF_InterForm::CanFillForm() const {
  if (!m_pDocument) return 0;
  IRF_FormHost* host = RF_GetFormHost(m_pDocument);
  if (host && !host->IsFillPermissionOn()) return 0;
  if (m_pDocument->IsFileReadOnly()) return 0;
  if (!m_pDocument->IsInitialized()) return 0;
  // One of the two bits in the mask is enough: permissions of 0x20 or of 0x100 both pass.
  return (m_pDocument->GetPermissions() & kFillPermissionBits) != 0;
}

// Picks the value a cleared field gets from its configuration entry. No entry gives empty text, an
// entry without an auto-fill gives the PDF default value, plain auto-fill text is used as it
// stands, and text starting with "@" names a source. So "@currentDate" gives the system date, and
// a name that is not built in is looked up among the host's variables.
vx_wstring CRF_InterForm::GetClearValue(pdf_form_field* field, CRF_FormConfig* config) {
  vxi_xml2_node* node = config ? config->GetField(field->GetFullName().c_str()) : nullptr;
  if (!node) return vx_wstring();
  vx_wstring fill = CRF_FCField(node).GetAutoFill();
  if (fill.IsEmpty()) return field->GetFieldDefaultValue();
  if (fill.c_str()[0] != L'@') return fill;
  vx_wstring source(fill.c_str() + 1);
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  if (source == L"user") return reader ? reader->GetCurrentUserName() : vx_wstring();
  if (source == L"currentDate") return vx_wstring::FromUTF8(RF_GetSystemDateString().c_str());
  if (source == L"currentTime") return vx_wstring::FromUTF8(RF_GetSystemTimeString().c_str());
  vx_wstring value;
  // An unknown variable, or no host to ask, clears the field to empty text and does not leave the
  // "@" name in it.
  if (!reader || !reader->FindVarValue(source, value)) return vx_wstring();
  return value;
}

// Sets each unlocked, writable field to its clear value, then runs the form-wide steps once.
// Unlike ResetForm it skips read-only fields and writes to the field directly, not through
// SetFieldValue.
void CRF_InterForm::ClearForm() {
  if (!m_pPDFInterForm || !CanFillForm()) return;
  CRF_FormConfig* config = GetFormConfig();
  int count = m_pPDFInterForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned>(i));
    if (!field || field->IsReadOnly()) continue;
    int kind = field->GetFieldType();
    if (kind == PDF_FIELDTYPE_PUSHBUTTON || kind == PDF_FIELDTYPE_SIGNATURE) continue;
    if (IsFieldLocked(field->GetFullName())) continue;
    // Formatted before the comparison below, because the stored value is in formatted form too.
    // Comparing the raw text could report a change where there is none.
    vx_wstring text = OnFieldFormat(field, GetClearValue(field, config));
    vx_string type;
    int oldHW = 0;
    vx_wstring old = GetFieldValue(field, type, oldHW);
    // An unchanged field gets no new appearance and no modification record.
    if (text == old) continue;
    // The marks are read before the write, as RecordValueChange needs the state from before the
    // change.
    int oldNA = field->IsFieldNA() ? 1 : 0;
    int oldVoid = field->IsFieldVoid() ? 1 : 0;
    // No script runs for a cleared field; the form-wide steps follow once.
    if (!field->SetFieldValue(text, 0)) continue;
    ResetFieldAppearance(field, nullptr, 1, -1);
    // Must follow the write, since RecordValueChange reads the new value back from the field.
    RecordValueChange(field, nullptr, old, oldHW, oldNA, oldVoid);
  }
  // These run after the loop so that they see all fields in their cleared state. ResetForm ends
  // with the same steps in the same order.
  OnResetQueryStates();
  OnInitialize();
  OnLogicalControl(nullptr);
  OnCalculate(nullptr);
  OnLogicalVerify(nullptr);
}

// Puts fields back to their PDF default values through SetFieldValue, so the length check, the
// format step and the modification record apply to each as for an ordinary change.
void CRF_InterForm::ResetForm() {
  if (!m_pPDFInterForm || !CanFillForm()) return;
  // The listener can refuse the reset, and then nothing has been touched and AfterFormReset is not
  // called.
  if (m_pFormNotify && !m_pFormNotify->BeforeFormReset(this)) return;
  int handled = 0;
  {
    // As in the engine's reset: the fields' keystroke and validate scripts
    // run, no change, calculation or logical chain starts per field.
    m_nEventDepth++;
    // The depth raised just above is lowered again after the loops. A return added in between
    // would leave it raised for later changes.
    int count = m_pPDFInterForm->CountFields();
    std::vector<vx_wstring> names;
    for (int i = 0; i < count; i++) {
      pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned>(i));
      if (!field) continue;
      int kind = field->GetType();
      if (kind == pdf_form_field::PushButton || kind == pdf_form_field::Sign) continue;
      vx_wstring name = field->GetFullName();
      // The parameters field holds form data that ParseFormParams_ByField reads, not user input,
      // so a reset keeps it.
      if (name == RF_FORMPARAMS_FIELD) continue;
      names.push_back(name);
    }
    // By name: a field's change may not be relied on to keep the others'
    // objects in place.
    for (const vx_wstring& name : names) {
      // The lookup can fail when an earlier field's scripts have removed this one, so null is
      // expected here.
      pdf_form_field* field = GetField(name);
      if (!field || IsFieldLocked(name)) continue;
      vx_wstring value = field->GetFieldDefaultValue();
      SetFieldValue(name, value, nullptr);
      // Counts the fields that were tried, including those already at their default.
      handled++;
    }
    m_nEventDepth--;
  }
  OnResetQueryStates();
  OnInitialize();
  OnLogicalControl(nullptr);
  OnCalculate(nullptr);
  OnLogicalVerify(nullptr);
  if (handled) m_pDocument->SetModified(1, 1);
  if (m_pFormNotify) m_pFormNotify->AfterFormReset(this);
}

// Appends the fields in the reading order of their first widget, each once. Widgets of fields A,
// B, A give A, B. The caller's array is not emptied first, and the duplicate check covers just
// what this call adds.
void CRF_InterForm::FetchFieldArray(vx_array_tmpl<pdf_form_field*>& fields) {
  if (!m_pPDFInterForm || !m_pDocument) return;
  vx_array_tmpl<RF_PDFFormWidget> entries;
  RF_GetPDFFormWidgetArray(m_pDocument->GetPDFDocument(), m_pPDFInterForm, entries);
  std::vector<pdf_form_field*> seen;
  for (int i = 0; i < entries.GetSize(); i++) {
    pdf_form_field* field = entries[i].control ? entries[i].control->GetField() : nullptr;
    if (!field || std::find(seen.begin(), seen.end(), field) != seen.end()) continue;
    seen.push_back(field);
    fields.Add(field);
  }
}

// Renames the field while its widgets stay alive: their map entries are taken out under the old
// controls, the engine renames, and the widgets are entered again under the new controls. The
// field pointer is passed on by reference, so the caller should use it as it stands after the
// call.
int CRF_InterForm::RenameField(pdf_form_field*& field, const vx_wstring& name) {
  VX_ASSERT(m_pPDFInterForm != nullptr);
  if (!field || !m_pPDFInterForm) return 0;
  // The engine makes new control objects; the widgets are found again by
  // their dictionaries, which stay.
  std::vector<std::pair<pdf_dictionary*, CRF_Widget*>> widgets;
  for (int i = 0; i < field->CountControls(); i++) {
    pdf_form_control* control = field->GetControl(i);
    void* value = nullptr;
    // A control without a widget has nothing to carry over.
    if (!control || !m_WidgetMap.Lookup(control, value) || !value) continue;
    widgets.emplace_back(control->GetWidget(), static_cast<CRF_Widget*>(value));
    // Has to happen before the rename, while the old control that serves as the map key still
    // exists.
    RemoveWidgetMap(control);
  }
  vx_wstring newName = name;
  // The outcome is kept, not returned at once, because the widgets have to be mapped again after a
  // failed rename as well.
  int renamed = m_pPDFInterForm->RenameField(field, newName) ? 1 : 0;
  for (const auto& entry : widgets) {
    pdf_form_control* control = m_pPDFInterForm->GetControlByDict(entry.first);
    if (control) Map(control, entry.second);
  }
  return renamed;
}

// Tells whether a writable field exists, not whether one is still empty: current values are not
// looked at. A signature field counts too, unless its dictionary has an "SV" entry.
int CRF_InterForm::HasFieldsToFill() {
  if (!m_pPDFInterForm || m_pPDFInterForm->CountFields() == 0) return 0;
  if (!CanFillForm()) return 0;
  int count = m_pPDFInterForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned>(i));
    if (!field || field->IsReadOnly()) continue;
    // The first writable field that is not a signature settles the answer.
    if (field->GetType() != pdf_form_field::Sign) return 1;
    pdf_dictionary* dict = field->GetFieldDict();
    if (!dict || !dict->GetDict("SV")) return 1;
  }
  return 0;
}

namespace {

// Null when the control, its widget dictionary or the "AP" entry is missing, so callers test just
// the result.
pdf_dictionary* WidgetAP(pdf_form_control* control) {
  pdf_dictionary* widget = control ? control->GetWidget() : nullptr;
  return widget ? widget->GetDict("AP") : nullptr;
}

// Keeps "Off" and the first other state; the rest go. True when any went.
bool KeepOneOnState(pdf_dictionary* states) {
  if (!states) return false;
  // The keys are collected first and removed after the walk, because removing an entry could
  // invalidate the position the walk stands on.
  std::vector<vx_string> extra;
  bool seenOn = false;
  VX_POSITION pos = states->GetStartPosition();
  while (pos) {
    vx_string key;
    states->GetNextElement(pos, key);
    if (key == "Off") continue;
    // With the states Off, 1 and 2, met in that order, Off and 1 stay and 2 goes. Which state
    // counts as first depends on the order in which the dictionary lists its keys.
    if (!seenOn)
      seenOn = true;
    else
      extra.push_back(key);
  }
  for (const vx_string& key : extra) states->RemoveAt(key);
  return !extra.empty();
}

}  // namespace

// Gives radio widgets with an incomplete set of states an "On" appearance borrowed from another
// widget of the same field. Targets are collected during the walk over the controls and filled
// afterwards, since the usable stream may turn up at a later control.
void CRF_InterForm::FixRadioAppearances() {
  if (!m_pPDFInterForm || !m_pDocument) return;
  pdf_document* doc = m_pDocument->GetPDFDocument();
  bool changed = false;
  int count = m_pPDFInterForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned>(i));
    if (!field || field->GetFieldType() != PDF_FIELDTYPE_RADIOBUTTON) continue;
    // Both are declared per field, so an appearance is not borrowed across radio groups.
    pdf_stream* on = nullptr;
    std::vector<pdf_dictionary*> targets;
    for (int k = 0; k < field->CountControls(); k++) {
      pdf_dictionary* ap = WidgetAP(field->GetControl(k));
      pdf_dictionary* normal = ap ? ap->GetDict("N") : nullptr;
      if (!normal) continue;
      pdf_dictionary* down = ap->GetDict("D");
      // At most one state means that Off or the on state is missing. A dictionary with just Off
      // becomes one with Off and On, and then has two entries, so a second run leaves it alone.
      if (down && down->GetCount() <= 1) targets.push_back(down);
      if (normal->GetCount() <= 1) {
        targets.push_back(normal);
        continue;
      }
      VX_POSITION pos = normal->GetStartPosition();
      // Ends at the first stream found, and later controls of the field skip this loop while still
      // adding their targets.
      while (!on && pos) {
        vx_string key;
        pdf_object* value = normal->GetNextElement(pos, key);
        pdf_object* direct = value ? value->GetDirect() : nullptr;
        if (key != "Off" && direct && direct->GetType() == PDFOBJ_STREAM)
          on = static_cast<pdf_stream*>(direct);
      }
    }
    // Only an indirect stream can be shared between widgets.
    if (!on || on->GetObjNum() == 0) continue;
    for (pdf_dictionary* target : targets) {
      // The targets get a reference by object number and not a copy, so the widgets share one
      // stream.
      target->SetAtReference("On", doc, on->GetObjNum());
      changed = true;
    }
  }
  if (changed) m_pDocument->SetModified(1, 1);
}

// Trims the normal and the down appearances of each radio widget to Off and one other state. The
// document is marked as modified when something was removed.
void CRF_InterForm::RemoveRadioReductantApppearances() {
  if (!m_pPDFInterForm || !m_pDocument) return;
  bool changed = false;
  int count = m_pPDFInterForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned>(i));
    if (!field || field->GetFieldType() != PDF_FIELDTYPE_RADIOBUTTON) continue;
    for (int k = 0; k < field->CountControls(); k++) {
      pdf_dictionary* ap = WidgetAP(field->GetControl(k));
      if (!ap) continue;
      if (KeepOneOnState(ap->GetDict("N"))) changed = true;
      // Kept apart from the test above: joined with a short-circuit "or", a change in "N" would
      // leave "D" untrimmed.
      if (KeepOneOnState(ap->GetDict("D"))) changed = true;
    }
  }
  if (changed) m_pDocument->SetModified(1, 1);
}

// Lets signature lock lists follow a field's rename. Names are compared whole, so renaming "a"
// leaves an entry "a.b" as it is.
void CRF_InterForm::UpdateSignatureLockFields(const vx_wstring& oldName,
                                              const vx_wstring& newName) {
  if (!m_pPDFInterForm) return;
  int count = m_pPDFInterForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned>(i));
    if (!field || field->GetType() != pdf_form_field::Sign) continue;
    pdf_dictionary* dict = field->GetFieldDict();
    pdf_dictionary* lock = dict ? dict->GetDict("Lock") : nullptr;
    pdf_array* names = lock ? lock->GetArray("Fields") : nullptr;
    // A signature without a lock list is passed over, not the end of the walk.
    if (!names) continue;
    for (int k = 0; k < names->GetCount(); k++) {
      pdf_object* element = names->GetElementValue(k);
      if (!element || element->GetUnicodeText() != oldName) continue;
      // Replaces the entry in place, so the length and order of the list stay the same while the
      // loop runs over it.
      names->SetAt(k, new pdf_string(PDF_EncodeText(newName.c_str(), newName.GetLength())));
    }
  }
}

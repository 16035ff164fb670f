/*
 * Holds the rules for designer fields: their reading order, their renaming, and what a data
 * definition sets on a widget. Single and batch binds rename through RF_RenameDesignerControl,
 * which carries signature locks and configuration entries along; ConfuseFields renames the whole
 * form in two passes and settles locks and entries once at the end. Binds and the form-wide sync
 * meet in RF_ApplyDataSpecToWidget, where options.kind decides what may be overwritten.
 * CompareFieldRecords depends on the rows that RF_SortFieldRecords assigns.
 */
#include "designer_fields.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>

#include "field_property_widget.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_fieldvalue.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_text.h"

namespace {

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }
vx_wstring W(const QString& text) { return RF_QString2VXWS(text); }

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3; values beyond the int range are
// left to the saturating conversion.
int RoundHalfAway(float value) { return VX_FloatToIntSat(value > 0 ? value + 0.5f : value - 0.5f); }

// The field whose full name is exactly the name (GetField also answers
// fields below it).
pdf_form_field* ExactField(pdf_interactive_form* form, const vx_wstring& name) {
  // The count and the index both run over the fields at or below the name, so the exact one has to
  // be searched for among them.
  int count = form->CountFields(name);
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned>(i), name);
    if (field && field->GetFullName() == name) return field;
  }
  return nullptr;
}

// Text and rich text share a prefix, and through it one counter in ConfuseFields. A kind without a
// prefix gives null and keeps its temporary name there.
const wchar_t* KindPrefix(int kind) {
  switch (kind) {
    case pdf_form_field::PushButton:
      return L"Button";
    case pdf_form_field::RadioButton:
      return L"Group";
    case pdf_form_field::CheckBox:
      return L"CheckBox";
    case pdf_form_field::Text:
    case pdf_form_field::RichText:
      return L"Text";
    case pdf_form_field::File:
      return L"File";
    case pdf_form_field::ListBox:
      return L"ListBox";
    case pdf_form_field::ComboBox:
      return L"ComboBox";
    case pdf_form_field::Sign:
      return L"Signature";
    default:
      return nullptr;
  }
}

// Moves configuration entries old -> new in two steps, so that a new name
// that is another entry's old name does not collide.
void MoveConfigEntries(CRF_FormConfig* config,
                       const std::vector<std::pair<vx_wstring, vx_wstring>>& moves) {
  if (!config) return;
  // For a swap A -> B and B -> A, both entries are first parked under unique "~" names; then both
  // A and B are free to be taken.
  std::vector<std::pair<vx_wstring, vx_wstring>> parked;
  for (const auto& move : moves) {
    // Moves onto the same name and fields without an entry need no step.
    if (move.first == move.second || !config->GetField(move.first.c_str())) continue;
    vx_wstring temp = L"~" + RF_GenerateUUID();
    if (config->RenameField(move.first.c_str(), temp.c_str()))
      parked.push_back({temp, move.second});
  }
  for (const auto& park : parked) {
    if (!config->RenameField(park.first.c_str(), park.second.c_str()))
      qWarning() << "Field entry kept under" << Q(park.first) << ": the name" << Q(park.second)
                 << "has an entry";
  }
}

}  // namespace

// ------------------------------------------------------------ reading order

void RF_SetRecordRect(RF_FieldRecord& record, pdf_page* page, const pdf_rect& rect) {
  // The matrix maps the page to its own size in whole units without extra rotation, so records of
  // one page share one coordinate system.
  vx_matrix matrix;
  page->GetDisplayMatrix(matrix, 0, 0, VX_FloatToIntSat(page->GetPageWidth()),
                         VX_FloatToIntSat(page->GetPageHeight()), 0);
  float left = rect.left, right = rect.right, top = rect.top, bottom = rect.bottom;
  matrix.TransformRect(left, right, top, bottom);
  // In display space y grows downward: the smaller y is the top edge.
  record.left = RoundHalfAway(std::min(left, right));
  record.right = RoundHalfAway(std::max(left, right));
  record.top = RoundHalfAway(std::min(top, bottom));
  record.bottom = RoundHalfAway(std::max(top, bottom));
}

// The sum is made in 64 bits, because two saturated edges would overflow an int; the half fits
// again.
static int CentreX(const RF_FieldRecord& r) {
  return static_cast<int>((static_cast<long long>(r.left) + r.right) / 2);
}
static int CentreY(const RF_FieldRecord& r) {
  return static_cast<int>((static_cast<long long>(r.top) + r.bottom) / 2);
}

// Has the signature qsort expects. Sorts by page, row, horizontal centre and then tree order,
// which keeps widgets lying on top of each other in a fixed order. The row has to be set before.
int CompareFieldRecords(const void* pa, const void* pb) {
  const RF_FieldRecord& a = *static_cast<const RF_FieldRecord*>(pa);
  const RF_FieldRecord& b = *static_cast<const RF_FieldRecord*>(pb);
  if (a.page != b.page) return a.page < b.page ? -1 : 1;
  if (a.row != b.row) return a.row < b.row ? -1 : 1;
  int xa = CentreX(a), xb = CentreX(b);
  if (xa != xb) return xa < xb ? -1 : 1;
  if (a.order != b.order) return a.order < b.order ? -1 : 1;
  return 0;
}

void RF_SortFieldRecords(std::vector<RF_FieldRecord>& records) {
  // Rows: by vertical centre within each page; a row's first widget
  // anchors it, so the grouping is the same whatever the input order.
  std::stable_sort(records.begin(), records.end(),
                   [](const RF_FieldRecord& a, const RF_FieldRecord& b) {
                     if (a.page != b.page) return a.page < b.page;
                     int ya = CentreY(a), yb = CentreY(b);
                     if (ya != yb) return ya < yb;
                     return a.order < b.order;
                   });
  // Row numbers run on across pages. The anchor is 64 bits wide so that adding the tolerance
  // cannot overflow.
  int row = -1, page = -1;
  long long anchor = 0;
  for (RF_FieldRecord& r : records) {
    long long y = CentreY(r);
    // The anchor stays put within a row: with tolerance T and centres at 100, 100+T and 101+T, the
    // first two share a row and the third opens a new one, though it is just 1 below the second. A
    // slanted line of widgets thus can't grow into one endless row.
    if (r.page != page || y > anchor + RF_READING_ROW_TOLERANCE) {
      page = r.page;
      anchor = y;
      row++;
    }
    r.row = row;
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const RF_FieldRecord& a, const RF_FieldRecord& b) {
                     return CompareFieldRecords(&a, &b) < 0;
                   });
  // The position is the index in the final order, counted from 0 over all pages.
  for (size_t i = 0; i < records.size(); i++) records[i].position = static_cast<int>(i);
}

// Numbers the controls 0, 1, 2 and on as the form lists its fields and each field its controls. A
// control met twice keeps its first number.
std::map<pdf_form_control*, int> RF_FieldTreeOrder(pdf_interactive_form* form) {
  std::map<pdf_form_control*, int> order;
  if (!form) return order;
  int count = form->CountFields();
  int n = 0;
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned>(i));
    if (!field) continue;
    for (int k = 0; k < field->CountControls(); k++) {
      pdf_form_control* control = field->GetControl(k);
      if (control && !order.count(control)) order[control] = n++;
    }
  }
  return order;
}

// ------------------------------------------------------------ renaming

bool RF_IsValidFieldName(const vx_wstring& name) {
  if (name.IsEmpty()) return false;
  QString text = Q(name);
  // The dot separates the levels of a PDF field name, so "a..b", ".a" and "a." are refused; the
  // split keeps empty parts, which is what makes them visible. A slash is an ordinary character
  // here.
  for (const QString& part : text.split(QLatin1Char('.'))) {
    if (part.isEmpty()) return false;
  }
  return true;
}

// Replaces each listed name by the names it maps to, without duplicates and in the old order. With
// A -> {A, B}, a lock on [A, C, B] becomes [A, B, C]. Names not in the map stay. Returns 1 when
// some lock was rewritten.
int RF_ReplaceLockNames(pdf_interactive_form* form,
                        const std::map<vx_wstring, std::vector<vx_wstring>>& names) {
  if (!form || names.empty()) return 0;
  int changedAny = 0;
  int count = form->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned>(i));
    // Only signature fields carry a Lock dictionary, whose Fields array names the fields that
    // signing locks.
    if (!field || field->GetType() != pdf_form_field::Sign) continue;
    pdf_dictionary* dict = field->GetFieldDict();
    pdf_dictionary* lock = dict ? dict->GetDict("Lock") : nullptr;
    pdf_array* list = lock ? lock->GetArray("Fields") : nullptr;
    if (!list) continue;
    std::vector<vx_wstring> out;
    bool changed = false;
    auto add = [&out](const vx_wstring& name) {
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    };
    for (int k = 0; k < list->GetCount(); k++) {
      pdf_object* element = list->GetElementValue(k);
      vx_wstring name = element ? element->GetUnicodeText() : vx_wstring();
      auto it = names.find(name);
      if (it == names.end()) {
        add(name);
        continue;
      }
      changed = true;
      for (const vx_wstring& n : it->second) add(n);
    }
    // An array without a mapped name is left untouched, not even rewritten.
    if (!changed) continue;
    while (list->GetCount() > 0) list->RemoveAt(list->GetCount() - 1);
    for (const vx_wstring& n : out)
      list->Add(new pdf_string(PDF_EncodeText(n.c_str(), n.GetLength())));
    changedAny = 1;
  }
  return changedAny;
}

// Gives one widget a new field name. Returns 1 on success, also when the name is already the
// wanted one; on failure returns 0 with the reason in *error, which may be null. `control` is
// replaced only on success, so the caller's pointer stays as it was after a refusal.
int RF_RenameDesignerControl(CRF_InterForm* form, pdf_form_control*& control,
                             const vx_wstring& newName, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    qWarning().noquote() << "Field rename refused:" << why;
    return 0;
  };
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm || !control || !control->GetField()) return fail(QStringLiteral("no field"));
  vx_wstring oldName = control->GetField()->GetFullName();
  if (!RF_IsValidFieldName(newName))
    return fail(QStringLiteral("\"%1\" -> \"%2\": empty name part").arg(Q(oldName), Q(newName)));
  if (oldName == newName) return 1;
  // Works on a copy, and the resulting name is compared too: a rename that ends under another name
  // counts as refused.
  pdf_form_control* renamed = control;
  if (!form->RenameControl(renamed, newName) || !renamed || !renamed->GetField() ||
      renamed->GetField()->GetFullName() != newName)
    return fail(
        QStringLiteral("\"%1\" -> \"%2\": the form refused it").arg(Q(oldName), Q(newName)));
  control = renamed;
  // Other widgets may still share the old name. If A had three widgets and one became B, locks on
  // A now cover A and B, and A keeps its configuration entry; only when the last widget leaves
  // does the entry move.
  pdf_form_field* rest = ExactField(pdfForm, oldName);
  bool oldGone = !rest || rest->CountControls() == 0;
  if (oldGone) {
    form->UpdateSignatureLockFields(oldName, newName);
    // A lock that listed both names would list the new one twice.
    RF_ReplaceLockNames(pdfForm, {{newName, {newName}}});
    MoveConfigEntries(form->GetFormConfig(), {{oldName, newName}});
  } else {
    // Widgets remain under the old name: a lock covers both fields now.
    RF_ReplaceLockNames(pdfForm, {{oldName, {oldName, newName}}});
  }
  return 1;
}

// ------------------------------------------------------------ the rule

QString RF_EscapeJSString(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    ushort u = c.unicode();
    switch (u) {
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '"':
        out += QLatin1String("\\\"");
        break;
      case '\'':
        out += QLatin1String("\\'");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      default:
        if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029) {
          out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Picks the scripts and flags for the definition's type. For float and percent the format is the
// number of decimals, 2 when blank: float with "3" gives AFNumber_Format(3, 1, 0, 0, "", false).
// For dates and times it is a pattern with a default, so a date without format gives
// AFDate_FormatEx("yyyy-mm-dd").
RF_TypeScripts RF_ScriptsForDefinition(const CRF_DataSpec* def, int comb) {
  RF_TypeScripts s;
  const vx_wstring& type = def->m_Type;
  QString trimmed = Q(def->m_Format).trimmed();
  int n = trimmed.isEmpty() ? 2 : W(trimmed).GetInteger();
  auto number = [n](const char* pattern) { return W(QString::fromLatin1(pattern).arg(n)); };
  auto text = [def](const char* pattern, const char* fallback) {
    // The format is put into a quoted script argument, hence the escaping.
    QString format = def->m_Format.IsEmpty() ? QString::fromLatin1(fallback) : Q(def->m_Format);
    return W(QString::fromLatin1(pattern).arg(RF_EscapeJSString(format)));
  };
  if (type == L"integer") {
    s.format = L"AFNumber_Format(0, 1, 0, 0, \"\", false);";
    s.keystroke = L"AFNumber_Keystroke(0, 1, 0, 0, \"\", false);";
  } else if (type == L"float") {
    s.format = number("AFNumber_Format(%1, 1, 0, 0, \"\", false);");
    s.keystroke = number("AFNumber_Keystroke(%1, 1, 0, 0, \"\", false);");
  } else if (type == L"percent") {
    s.format = number("AFPercent_Format(%1, 1);");
    s.keystroke = number("AFPercent_Keystroke(%1, 1);");
  } else if (type == L"date") {
    s.format = text("AFDate_FormatEx(\"%1\");", "yyyy-mm-dd");
    s.keystroke = text("AFDate_KeystrokeEx(\"%1\");", "yyyy-mm-dd");
  } else if (type == L"time") {
    s.format = text("AFTime_FormatEx(\"%1\");", "HH:MM:ss");
    s.keystroke = text("AFTime_Keystroke(\"%1\");", "HH:MM:ss");
  } else if (type == L"datetime") {
    s.format = text("AFDate_FormatEx(\"%1\");", "yyyy-mm-dd HH:MM:ss");
    s.keystroke = text("AFDate_KeystrokeEx(\"%1\");", "yyyy-mm-dd HH:MM:ss");
  } else if (type == L"file") {
    s.spellCheck = 0;
    s.fileSelect = 1;
  } else {
    // The other types are plain text. A comb field has fixed character cells, so it gets neither
    // scrolling nor spell checking.
    s.scroll = comb ? 0 : 1;
    s.spellCheck = comb ? 0 : 1;
  }
  return s;
}

void RF_ApplyDataSpecToWidget(CRF_Reader* reader, CRF_Document* document, CRF_Widget* widget,
                              CRF_DataSpec* def, const RF_ApplyOptions& options) {
  // Sets up one widget from the definition. The order matters in places: the comb flag is read
  // before the scroll flag is chosen, and the value is looked at before a default is set.
  if (!widget || !def) return;
  // A1 identity.
  widget->SetDSName(def->m_Name);
  widget->SetDataSpec(vx_wstring::FromUTF8(def->m_JsonText.c_str(), def->m_JsonText.GetLength()));
  // No caption in the definition is no reason to drop the designer's.
  if (!def->m_CnName.IsEmpty()) widget->SetAltName(def->m_CnName);
  // A2: names without a table part are read-only data.
  if (options.kind != RF_APPLY_SYNC && def->m_Name.Find(L'/') < 0) widget->SetReadOnly(1);
  // Push buttons and signatures hold no entered data: they get the identity, the read-only flag
  // and the handwriting state, but no scripts, codes, default or font.
  int type = widget->GetFieldType();
  if (type != PDF_FIELDTYPE_PUSHBUTTON && type != PDF_FIELDTYPE_SIGNATURE) {
    // A4 scripts and flags.
    RF_TypeScripts scripts = RF_ScriptsForDefinition(def, widget->IsComb());
    widget->SetFormatJS(scripts.format);
    widget->SetKeystrokeJS(scripts.keystroke);
    widget->SetScroll(scripts.scroll);
    widget->SetSpellCheck(scripts.spellCheck);
    widget->SetFileSelect(scripts.fileSelect);
    // A5 maximum length.
    int length = def->m_Length.GetInteger();
    // Without a positive length in the definition the field's own limit stays.
    if (length > 0) widget->SetMaxLen(length);
    // A6 logical scripts.
    if (options.script && options.kind != RF_APPLY_SYNC) {
      // A sync never gets here, so scripts attached by the designer survive it.
      widget->SetCalculateJS(options.script->m_CalcScript);
      widget->SetValidateJS(options.script->m_ValidScript);
      widget->SetMouseUpJS(options.script->m_ButtonUpScript);
      widget->SetBlurJS(options.script->m_BlurScript);
    }
    // A7 codes.
    widget->SetCodeName(def->m_Code);
    widget->SetCodeList(def->m_CodeArray, def->m_TitleArray);
    if (options.kind == RF_APPLY_BATCH && options.hasExportValue &&
        (type == PDF_FIELDTYPE_CHECKBOX || type == PDF_FIELDTYPE_RADIOBUTTON))
      widget->SetWidgetExportValue(options.exportValue);
    // A8 default only where none is set; the value takes it only where
    // it is empty, so a value the designer typed stays.
    bool params = options.kind == RF_APPLY_SYNC && widget->IsFormParamsField();
    // During a sync the form parameter field keeps its own default, whatever the definition says.
    pdf_form_field* valued = widget->GetFormField();
    if (!params && valued && !def->m_Default.IsEmpty() &&
        widget->GetWidgetDefaultValue().IsEmpty()) {
      if (valued->GetFieldValue().IsEmpty())
        widget->SetWidgetDefaultValue(def->m_Default);
      else
        valued->SetFieldDefaultValue(def->m_Default);
    }
    // A9 font.
    CRF_InterForm* form = widget->GetInterForm();
    pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
    if (reader && pdfForm) {
      // The font manager's PostScript name of a face is the face name itself.
      vx_wstring face = reader->GetFormDefaultFont();
      // The form's font list is searched by encoded name, so the face has to be encoded before the
      // lookup.
      vx_string encoded = PDF_EncodeText(face.c_str(), face.GetLength());
      pdf_font* font = nullptr;
      vx_string tag;
      if (!face.IsEmpty() && !pdfForm->FindFormFont(encoded, font, tag)) {
        font = pdf_interactive_form::AddSystemFont(pdfForm->GetDocument(), face, 1);
        // The system's substitute carries its own base font name, not the
        // face asked for: an earlier apply listed it under that name.
        pdf_font* listed = nullptr;
        if (font && !pdfForm->FindFormFont(font->GetBaseFont(), listed, tag))
          pdfForm->AddFormFont(font, tag);
      }
      // The tag is the font's name in the form, filled by a lookup or by the add. While it is
      // empty the widget keeps its font and only the size changes.
      if (!tag.IsEmpty()) widget->SetFont(tag);
      widget->SetFontSize(reader->GetFormDefaultFontSize());
    }
    // A10 options from the code list.
    bool options10 = false;
    // The kinds differ when the definition has no codes: a batch or a sync then empties the
    // options of a list or combo box, while a single bind leaves them alone.
    int codes = def->m_CodeArray.GetSize();
    if (options.kind == RF_APPLY_BATCH)
      options10 = type >= PDF_FIELDTYPE_CHECKBOX && type <= PDF_FIELDTYPE_LISTBOX;
    else if (options.kind == RF_APPLY_SYNC)
      options10 = type == PDF_FIELDTYPE_COMBOBOX || type == PDF_FIELDTYPE_LISTBOX;
    else
      options10 = (type == PDF_FIELDTYPE_COMBOBOX || type == PDF_FIELDTYPE_LISTBOX) && codes > 0;
    pdf_form_field* field = widget->GetFormField();
    if (options10 && field) {
      field->ClearOptions(1);
      // Titles and codes pair up by index, and the shorter list ends it: three codes with two
      // titles give two options. The title is the shown text, the code its value.
      for (int i = 0; i < codes && i < def->m_TitleArray.GetSize(); i++) {
        int at = field->InsertOption(def->m_TitleArray[i], -1, 1);
        if (at >= 0) field->SetOptionValue(at, def->m_CodeArray[i], 1);
      }
    }
  }
  // A11 handwriting.
  RF_SyncFieldHandwritingState(document, widget);
}

// ------------------------------------------------------------ whole form

void ConfuseFields(CRF_Reader* reader, CRF_Document* document) {
  (void)reader;
  // Strips a form of its meaning: every widget that can be moved becomes a field of its own with a
  // neutral name such as Text0, in reading order, and loses its definition, alternate name and
  // logical scripts.
  if (!document) return;
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return;
  // The tool is let go first, since it may still be working on controls that are about to change.
  if (document->GetCurrentToolHandler()) document->SetCurrentToolHandler(nullptr);

  std::map<pdf_form_control*, int> order = RF_FieldTreeOrder(pdfForm);
  std::vector<RF_FieldRecord> records;
  int count = pdfForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = pdfForm->GetField(static_cast<unsigned>(i));
    if (!field) continue;
    for (int k = 0; k < field->CountControls(); k++) {
      pdf_form_control* control = field->GetControl(k);
      CRF_Widget* widget = control ? form->GetWidget(control) : nullptr;
      CRF_Page* page = widget ? widget->GetPage() : nullptr;
      // Widgets without a loaded page have no place in the reading order and are left out of the
      // whole pass.
      if (!page || !page->GetPDFPage()) continue;
      RF_FieldRecord r;
      r.control = control;
      r.page = page->GetPageIndex();
      // The map was filled by the same walk, so the control has its number there.
      r.order = order[control];
      RF_SetRecordRect(r, page->GetPDFPage(), control->GetRect());
      records.push_back(r);
    }
  }
  RF_SortFieldRecords(records);

  std::vector<vx_wstring> oldNames(records.size());
  // Remembers which widgets left their old name; the others take no part in the numbering below.
  std::vector<bool> moved(records.size(), false);
  for (size_t i = 0; i < records.size(); i++) {
    oldNames[i] = records[i].control->GetField()->GetFullName();
    // Every widget a field of its own under a name nothing else has.
    vx_wstring temp = RF_GenerateUUID();
    pdf_form_control* control = records[i].control;
    // The temporary names free all the neutral ones first: a form that already has a Text0 further
    // down would otherwise block or merge with the new Text0.
    if (form->RenameControl(control, temp) && control) {
      records[i].control = control;
      moved[i] = true;
    } else {
      qWarning() << "Field kept its name:" << Q(oldNames[i]);
    }
  }
  std::map<vx_wstring, int> counters;
  std::map<vx_wstring, std::vector<vx_wstring>> lockNames;
  std::vector<std::pair<vx_wstring, vx_wstring>> entryMoves;
  for (size_t i = 0; i < records.size(); i++) {
    if (!moved[i]) continue;
    pdf_form_control* control = records[i].control;
    const wchar_t* prefix = KindPrefix(control->GetField()->GetType());
    vx_wstring name;
    if (prefix) {
      // Each prefix counts from 0, and the number advances only after a successful rename: two
      // texts and a check box become Text0, Text1 and CheckBox0.
      int& n = counters[prefix];
      name = vx_wstring(prefix) + W(QString::number(n));
      if (form->RenameControl(control, name) && control) {
        n++;
        records[i].control = control;
      } else {
        qWarning() << "Field rename refused:" << Q(name);
      }
    }
    // The name is read back from the field, because it is still the temporary one where the kind
    // has no prefix or the rename was refused.
    name = records[i].control->GetField()->GetFullName();
    std::vector<vx_wstring>& pieces = lockNames[oldNames[i]];
    // A field with several widgets falls into pieces, but has one configuration entry, which goes
    // to the first piece in reading order. If Sex becomes Text0 and Text1, the entry moves to
    // Text0 and a lock on Sex will list both.
    if (pieces.empty()) entryMoves.push_back({oldNames[i], name});
    pieces.push_back(name);
  }
  // Runs over all records, including widgets that kept their name.
  for (size_t i = 0; i < records.size(); i++) {
    CRF_Widget* widget = form->GetWidget(records[i].control);
    if (!widget) continue;
    widget->SetDSName(vx_wstring());
    widget->SetDataSpec(vx_wstring());
    widget->SetAltName(vx_wstring());
    // An empty alternate name is still an entry: neutral fields have none.
    pdf_form_field* field = widget->GetFormField();
    pdf_dictionary* dict = field ? field->GetFieldDict() : nullptr;
    if (dict && dict->KeyExist("TU")) dict->RemoveAt("TU");
    widget->SetCalculateJS(vx_wstring());
    widget->SetValidateJS(vx_wstring());
    widget->SetMouseUpJS(vx_wstring());
    widget->SetBlurJS(vx_wstring());
  }
  // A field whose name stays (some widget could not move) keeps its name
  // in the locks beside its pieces.
  for (auto& entry : lockNames) {
    if (ExactField(pdfForm, entry.first) &&
        std::find(entry.second.begin(), entry.second.end(), entry.first) == entry.second.end())
      entry.second.insert(entry.second.begin(), entry.first);
  }
  // Done once with the full map, after all names are final; replacing step by step would put
  // temporary names into the locks.
  RF_ReplaceLockNames(pdfForm, lockNames);
  MoveConfigEntries(form->GetFormConfig(), entryMoves);
  document->SetModified(1, 1);
  document->UpdateAllViews(nullptr);
}

// Tells whether a value could be held under the definition's type and length. An empty value or no
// definition fits. *why is cleared first, so it holds text only after a false result.
bool RF_ValueFitsDefinition(const vx_wstring& value, const CRF_DataSpec* def, QString* why) {
  if (why) why->clear();
  if (!def || value.IsEmpty()) return true;
  const QString text = Q(value), type = Q(def->m_Type);
  const QString format = Q(def->m_Format).trimmed();
  QString wanted;
  bool fits = true;
  if (type == QLatin1String("integer")) {
    // Signs and leading zeros pass, a decimal point does not: "-007" fits, "1.0" does not.
    static const QRegularExpression kInteger(QStringLiteral("^[+-]?[0-9]+$"));
    fits = kInteger.match(text.trimmed()).hasMatch();
    wanted = QObject::tr("a whole number");
  } else if (type == QLatin1String("float") || type == QLatin1String("percent")) {
    text.trimmed().toDouble(&fits);
    wanted = QObject::tr("a number");
  } else if (type == QLatin1String("date") || type == QLatin1String("time") ||
             type == QLatin1String("datetime")) {
    const char* fallback = type == QLatin1String("date")   ? "yyyy-mm-dd"
                           : type == QLatin1String("time") ? "HH:MM:ss"
                                                           : "yyyy-mm-dd HH:MM:ss";
    const QString pattern = format.isEmpty() ? QString::fromLatin1(fallback) : format;
    // The definition writes patterns the PDF way while fromString expects Qt's letters, so the
    // pattern is translated; the message below still shows the original one.
    const QString qt = RF_DTFormatPDF2QT(pattern);
    if (type == QLatin1String("date"))
      fits = QDate::fromString(text, qt).isValid();
    else if (type == QLatin1String("time"))
      fits = QTime::fromString(text, qt).isValid();
    else
      fits = QDateTime::fromString(text, qt).isValid();
    wanted = QObject::tr("a %1 written as %2").arg(type, pattern);
  }
  const int length = def->m_Length.GetInteger();
  // Checked only when the type fits, so the first reason is the one reported. "abcd" with length 3
  // fails here, and types not named above are tested for length alone.
  if (fits && length > 0 && text.size() > length) {
    fits = false;
    wanted = QObject::tr("at most %1 characters long").arg(length);
  }
  // The two-argument arg() fills both places in one go, so a "%2" inside the value is not taken
  // for a placeholder.
  if (!fits && why) *why = QObject::tr("\"%1\" is not %2").arg(text, wanted);
  return fits;
}

// Brings the bound fields in line with the current definitions. Returns the number of fields
// matched, not widgets; refused fields are not counted and are described in `refused`, which may
// be null.
int SyncFieldsByDataSpec(CRF_Reader* reader, CRF_Document* document, QStringList* refused) {
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  if (!config || !document) return 0;
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return 0;
  if (document->GetCurrentToolHandler()) document->SetCurrentToolHandler(nullptr);
  int matched = 0;
  int count = pdfForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = pdfForm->GetField(static_cast<unsigned>(i));
    vx_wstring fullName = field ? field->GetFullName() : vx_wstring();
    if (fullName.IsEmpty()) continue;
    vx_array_tmpl<void*> widgets;
    form->GetWidgets(fullName, widgets);
    if (widgets.GetSize() == 0) continue;
    CRF_Widget* first = static_cast<CRF_Widget*>(widgets[0]);
    // The first widget speaks for the field. Its stored definition name comes first, so a field
    // renamed since its bind is still found; the field's full name is tried when that name is
    // empty or no longer defined.
    vx_wstring dsName = first->GetDSName();
    CRF_DataSpec* def = dsName.IsEmpty() ? nullptr : config->GetDataSpec(dsName.c_str());
    if (!def) def = config->GetDataSpec(fullName.c_str());
    if (!def) continue;
    // A value the new type cannot hold is the designer's: the field stays
    // as it is rather than lose it or hold it under a type it breaks.
    QString why;
    // Only typed text is tested; the other kinds are synced whatever their value.
    if ((field->GetType() == pdf_form_field::Text ||
         field->GetType() == pdf_form_field::RichText) &&
        !RF_ValueFitsDefinition(field->GetFieldValue(), def, &why)) {
      if (refused)
        *refused << QObject::tr("%1 keeps its value and its definition: %2").arg(Q(fullName), why);
      continue;
    }
    matched++;
    RF_ApplyOptions options;
    options.kind = RF_APPLY_SYNC;
    for (int k = 0; k < widgets.GetSize(); k++) {
      CRF_Widget* widget = static_cast<CRF_Widget*>(widgets[k]);
      RF_ApplyDataSpecToWidget(reader, document, widget, def, options);
      // A lone check box with a single code, say Y, exports that code when ticked. With several
      // widgets or codes there is no telling which belongs to which, so the export values stay.
      if (widget->GetFieldType() == PDF_FIELDTYPE_CHECKBOX && widgets.GetSize() == 1 &&
          def->m_CodeArray.GetSize() == 1)
        widget->SetWidgetExportValue(def->m_CodeArray[0]);
    }
  }
  // A form without a match is not marked as modified.
  if (matched) {
    document->SetModified(1, 1);
    document->UpdateAllViews(nullptr);
  }
  return matched;
}

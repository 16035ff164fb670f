// Whole-form work of the template designer: the reading order of widgets,
// the one checked rename step every bulk rename goes through, binding a
// field to a data definition, neutral names and re-applying the
// definitions.
#ifndef TEMPLATECONFIG_DESIGNER_FIELDS_H
#define TEMPLATECONFIG_DESIGNER_FIELDS_H

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "vx/vx_array.h"
#include "vx/vx_string.h"

class CRF_DataSpec;
class CRF_Document;
class CRF_InterForm;
class CRF_LogicalScript;
class CRF_Reader;
class CRF_Widget;
class pdf_form_control;
class pdf_interactive_form;
class pdf_page;
struct pdf_rect;

// One widget in reading order. `row` is filled by RF_SortFieldRecords;
// `order` is the widget's place in the form's field tree, the last tie
// breaker, so the order never depends on the sort algorithm.
struct RF_FieldRecord {
  pdf_form_control* control = nullptr;
  int page = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  int order = 0;
  int row = 0;
  int position = 0;
};

// Rows: a new row starts at a widget whose vertical centre lies more than
// this many points below the centre of the row's first widget.
const int RF_READING_ROW_TOLERANCE = 10;

// The edges of a widget rectangle in the page's display space (y down,
// points), rounded half away from zero.
void RF_SetRecordRect(RF_FieldRecord& record, pdf_page* page, const pdf_rect& rect);
// Page, row, horizontal centre, field-tree place: a total order once the
// rows are set; usable with qsort.
int CompareFieldRecords(const void* a, const void* b);
// Assigns rows page by page and sorts stably; positions are set to the
// sorted indexes.
void RF_SortFieldRecords(std::vector<RF_FieldRecord>& records);
// Every control of the form -> its place in field-tree order.
std::map<pdf_form_control*, int> RF_FieldTreeOrder(pdf_interactive_form* form);

// A field name the designer may give: not empty, no empty part between
// dots.
bool RF_IsValidFieldName(const vx_wstring& name);

// The rename step: RenameControl with its result checked; only when it
// succeeded, the signature locks and the form-configuration entry of the
// old field follow (locks keep the old name too while other widgets stay
// under it; the entry moves only when none does). 0 changes nothing;
// `error` then says why.
int RF_RenameDesignerControl(CRF_InterForm* form, pdf_form_control*& control,
                             const vx_wstring& newName, QString* error = nullptr);
// Every lock list entry naming a key is replaced by the key's names, in
// their order, once each. 1 when a list changed.
int RF_ReplaceLockNames(pdf_interactive_form* form,
                        const std::map<vx_wstring, std::vector<vx_wstring>>& names);

// Text for a JavaScript string literal in double quotes.
QString RF_EscapeJSString(const QString& text);

// How the rule of binding a widget to a definition runs.
enum RF_ApplyKind : int { RF_APPLY_SINGLE = 0, RF_APPLY_BATCH = 1, RF_APPLY_SYNC = 2 };
struct RF_ApplyOptions {
  RF_ApplyKind kind = RF_APPLY_SINGLE;
  CRF_LogicalScript* script = nullptr;
  bool hasExportValue = false;
  vx_wstring exportValue;
};
// The format and keystroke scripts and the scroll, spell-check and
// file-select flags a definition type gives a text field.
struct RF_TypeScripts {
  vx_wstring format, keystroke;
  int scroll = 1, spellCheck = 1, fileSelect = 0;
};
RF_TypeScripts RF_ScriptsForDefinition(const CRF_DataSpec* def, int comb);
// Applies the definition; what the designer typed stays: an empty
// caption leaves the alternate name, an empty default the default value,
// and a default goes into the value only where the value is empty.
void RF_ApplyDataSpecToWidget(CRF_Reader* reader, CRF_Document* document, CRF_Widget* widget,
                              CRF_DataSpec* def, const RF_ApplyOptions& options);
// Whether a text field's value can stand under the definition: an empty
// value always; a date or time its pattern reads, a number for the number
// types, within the length. False with `why` (the value and what it is not).
bool RF_ValueFitsDefinition(const vx_wstring& value, const CRF_DataSpec* def, QString* why);

// Neutral names in reading order, bindings and field scripts cleared;
// locks and configuration entries follow. Nothing without a document.
void ConfuseFields(CRF_Reader* reader, CRF_Document* document);
// Re-applies the reader's definitions to the fields bound to one (or
// named like one); the number of fields that matched. A text field whose
// value does not fit its definition's type is left as it is, and
// `refused` gets a line saying why.
int SyncFieldsByDataSpec(CRF_Reader* reader, CRF_Document* document,
                         QStringList* refused = nullptr);

#endif  // TEMPLATECONFIG_DESIGNER_FIELDS_H

// The form-data report and what it reads of the document's signatures and
// annotations.
#include "framework/form/rf_export.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <QByteArray>

#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_fieldvalue.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_widgetlist.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_formext.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_sigfield.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_xml2.h"

namespace {

// Builds an XML report of a PDF's form fields, signatures and annotations, along with smaller JSON
// summaries that can be requested on their own. RF_GetFormData drives the full report:
// RF_GetSignatures runs first and fills two maps keyed by field name, one from reviewed field to
// the signature value reviewing it, the other marking locked fields. RF_GetFields then reads both
// maps while writing one element per field, so that order matters. RF_GetAnnots is independent of
// them. The maps hold plain pointers into the open document, so they must not outlive it.
// Signature and annotation lists are produced as JSON text and placed inside XML elements.
const uint32_t kRequiredFlag = 2;
// Fields carrying this bit are left out of the report by RF_GetFields.
const uint32_t kNoExportFlag = 4;
// Sends a non-signature field down the file branch of AddFieldElement, where its value is read as
// an embedded file instead of text.
const uint32_t kFileSelectFlag = 0x100000;
// Embedded files larger than this are not put into a report.
const uint32_t kMaxEmbeddedFile = 64u * 1024 * 1024;

// The length is passed explicitly, so the copy does not depend on where a terminator stands.
std::string Utf8(const vx_wstring& text) {
  vx_string bytes = text.UTF8Encode();
  return std::string(bytes.c_str(), static_cast<size_t>(bytes.GetLength()));
}

std::string Utf8(const vx_string& bytes) {
  return std::string(bytes.c_str(), static_cast<size_t>(bytes.GetLength()));
}

// Turns a name into a standard string because the hash sets here need a type that std::hash
// supports.
std::wstring Key(const vx_wstring& text) {
  return std::wstring(text.c_str(), static_cast<size_t>(text.GetLength()));
}

std::string Styled(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value) + "\n";
}

// An empty indentation makes the writer put the whole value on one line, unlike Styled; the
// closing newline is added in both.
std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value) + "\n";
}

// A PDF date string in the system format; empty when absent.
std::string SystemTime(const vx_string& pdfDate) {
  if (pdfDate.IsEmpty()) return std::string();
  pdf_datetime time;
  // The time is reset before parsing, so parts that a short date string leaves out do not start
  // from unset members.
  time.ResetDateTime();
  time.FromPDFDatetimeString(pdfDate);
  return Utf8(time.ToSystemDateTimeString());
}

// Wide text is escaped before it reaches the node. Text from the document can hold any character,
// so it should enter the XML through this overload or SetText.
void SetAttr(vxi_xml2_node* node, const char* name, const vx_wstring& value) {
  node->SetAttrUnicodeString(name, RF_EscapeXmlText(value).c_str());
}

// Hands the bytes on unchanged, without the escaping done for wide text. A string literal picks
// this overload because it needs no conversion to vx_wstring.
void SetAttr(vxi_xml2_node* node, const char* name, const char* value) {
  node->SetAttrString(name, value);
}

void SetBool(vxi_xml2_node* node, const char* name, bool value) {
  node->SetAttrString(name, value ? "true" : "false");
}

void SetInt(vxi_xml2_node* node, const char* name, int value) {
  node->SetAttrString(name, std::to_string(value).c_str());
}

void SetText(vxi_xml2_node* node, const vx_wstring& text) {
  node->SetUnicodeContent(RF_EscapeXmlText(text).c_str());
}

// Finds a field whose full name equals the given one. The lookup by name may yield other fields
// too, so each candidate is compared again; null means no exact match.
pdf_form_field* FieldByName(pdf_interactive_form* form, const vx_wstring& name) {
  int n = form->CountFields(name);
  for (int i = 0; i < n; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned int>(i), name);
    if (field && field->GetFullName() == name) return field;
  }
  return nullptr;
}

// A number at the very start of the text: optional minus and digits.
int LeadingNumber(const std::wstring& text, bool& found) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == L'-') {
    negative = true;
    i++;
  }
  long long value = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && digits < 9) {
    value = value * 10 + (text[i] - L'0');
    i++;
    digits++;
  }
  found = digits > 0;
  return static_cast<int>(negative ? -value : value);
}

std::wstring Trim(const std::wstring& text) {
  size_t a = text.find_first_not_of(L" \t\r\n");
  if (a == std::wstring::npos) return std::wstring();
  size_t b = text.find_last_not_of(L" \t\r\n");
  return text.substr(a, b - a + 1);
}

// The type and precision a format script gives the field's value.
void FormatTyping(const vx_wstring& script, std::string& type, int& precision, bool& hasPrecision) {
  std::wstring s(script.c_str(), static_cast<size_t>(script.GetLength()));
  // Compares a prefix only, so a longer function name also matches its shorter form.
  // AFDate_FormatEx must therefore be tested before AFDate_Format, or its format string would be
  // read as a number.
  auto starts = [&s](const wchar_t* name) { return s.compare(0, wcslen(name), name) == 0; };
  // The search is case-sensitive, which keeps months and minutes apart: "mm/dd/yyyy" has none of
  // these parts and is a date, while "mm/dd/yyyy HH:MM" is a datetime.
  auto hasTime = [](const std::wstring& format) {
    for (const wchar_t* part : {L"h", L"HH", L"MM", L"ss", L"tt"})
      if (format.find(part) != std::wstring::npos) return true;
    return false;
  };
  // The text between the first "(" and the first ")", quotes removed.
  auto argument = [&s]() {
    size_t open = s.find(L'('), close = s.find(L')');
    // Covers a missing bracket, a ")" ahead of the "(" and an empty "()", where close equals open
    // + 1. Without this test the length below could wrap around.
    if (open == std::wstring::npos || close == std::wstring::npos || close <= open + 1)
      return std::wstring();
    std::wstring arg = s.substr(open + 1, close - open - 1);
    arg.erase(std::remove(arg.begin(), arg.end(), L'"'), arg.end());
    return arg;
  };
  hasPrecision = false;
  if (starts(L"AFNumber_Format") || starts(L"AFPercent_Format")) {
    // GetNumberValues takes a non-const reference, so it gets a copy. The other variables start at
    // zero because it leaves some outputs alone when arguments are missing.
    vx_wstring copy = script;
    int decimals = 0, sep = 0, neg = 0, cur = 0, pre = 0;
    vx_wstring currency;
    GetNumberValues(copy, decimals, sep, neg, cur, currency, pre);
    // "AFNumber_Format(2, ...)" yields "float" with precision 2, and "AFNumber_Format(0, ...)"
    // yields "integer" with precision 0. A percent script stays "percent" whatever its decimals
    // are.
    type = starts(L"AFPercent_Format") ? "percent" : decimals >= 1 ? "float" : "integer";
    precision = decimals;
    hasPrecision = true;
  } else if (starts(L"AFDate_FormatEx")) {
    std::wstring arg = argument();
    type = !arg.empty() && hasTime(arg) ? "datetime" : "date";
  } else if (starts(L"AFTime_FormatEx")) {
    type = "time";
  } else if (starts(L"AFDate_Format")) {
    bool found = false;
    int index = LeadingNumber(Trim(argument()), found);
    // Keeps the index within 0 to 13 before the format lookup. An argument of 99 falls back to 0,
    // as does a missing one, since LeadingNumber returns 0 for empty text.
    if (index < 0 || index > 13) index = 0;
    type = hasTime(RF_GetDateFormat(index)) ? "datetime" : "date";
  } else if (starts(L"AFTime_Format")) {
    type = "time";
  }
}

// Returns the JavaScript of the field's format action, or an empty string when it has none.
// AddFieldElement takes empty as a plain text field.
vx_wstring FormatScript(pdf_form_field* field) {
  pdf_aaction aa = field->GetAdditionalAction();
  if (aa.IsNull() || !aa.ActionExist(pdf_aaction::Format)) return vx_wstring();
  return aa.GetAction(pdf_aaction::Format).GetJavaScript();
}

// The review value of a field from the review map.
bool ReviewValue(const vx_wstring2ptr_map& reviewed, const vx_wstring& name, vx_wstring& value,
                 pdf_dictionary** signature) {
  void* found = nullptr;
  if (!reviewed.Lookup(name, found) || !found) return false;
  pdf_dictionary* dict = static_cast<pdf_dictionary*>(found);
  if (!RF_GetReviewVal(dict, value)) value = dict->GetUnicodeText("Reason");
  if (signature) *signature = dict;
  return true;
}

// The map serves as a set: only a non-null pointer counts. RF_GetSignatures stores the document
// and RF_GetLockedFields the form, so the stored pointer must not be cast and used.
bool IsLocked(const vx_wstring2ptr_map& locked, const vx_wstring& name) {
  void* found = nullptr;
  return locked.Lookup(name, found) && found;
}

// Writes one "field" element and attaches it to the parent. The config may be null, in which case
// the attributes taken from it are empty. Common attributes come first, then the signature, file
// and text branches set the type, the default value and the text content.
void AddFieldElement(pdf_interactive_form* form, CRF_FormConfig* config, pdf_form_field* field,
                     vxi_xml2_node* parent, const vx_wstring2ptr_map& reviewed,
                     const vx_wstring2ptr_map& locked) {
  // The full name stays the key for the config, review and lock lookups. An export name replaces
  // it only in the written "name" attribute.
  vx_wstring name = field->GetFullName();
  CRF_FCField entry(config ? config->GetField(name.c_str()) : nullptr);
  vxi_xml2_node* node = vxi_xml2_node::Create("field");
  uint32_t flags = field->GetFieldFlags();
  pdf_signature_field signature(field->GetFieldDict());
  SetBool(node, "ext", false);
  vx_wstring exportName = config ? entry.GetExportName() : vx_wstring();
  SetAttr(node, "name", exportName.IsEmpty() ? name : exportName);
  SetAttr(node, "altName", field->GetAlternateName());
  SetBool(node, "required", (flags & kRequiredFlag) != 0);
  SetAttr(node, "autoFill", config ? entry.GetAutoFill() : vx_wstring());
  SetAttr(node, "varName", field->GetFieldVarName());
  SetAttr(node, "options", config ? entry.GetOptions() : vx_wstring());
  SetAttr(node, "terms", field->GetFieldTerms());
  SetAttr(node, "termCategory", field->GetFieldTermCategory());
  SetBool(node, "visible", field->IsVisible());
  SetBool(node, "readonly", field->IsReadOnly());
  SetBool(node, "rtf", field->IsRichText());
  SetBool(node, "na", field->IsFieldNA());
  SetBool(node, "void", field->IsFieldVoid());
  SetBool(node, "userChecked", field->IsFieldUserChecked());
  // "hw" and "HW" are two separate attributes with different sources, as XML names are
  // case-sensitive. Changing the case of one would merge them.
  SetBool(node, "hw", field->IsFieldFinalValueHW());
  SetBool(node, "HW", field->IsFieldHW());
  SetAttr(node, "value_params", field->GetFieldValueParams());
  SetAttr(node, "sign_date", Utf8(signature.GetSignatureSignedSystemTime()).c_str());
  SetBool(node, "allowEmpty", field->IsAllowEmpty());
  SetBool(node, "locked", IsLocked(locked, name));
  SetAttr(node, "dsName", field->GetDataSpecName());
  pdf_aaction aa = field->GetAdditionalAction();
  SetBool(node, "calculate", !aa.IsNull() && aa.ActionExist(pdf_aaction::Calculate));
  SetInt(node, "control_type", field->GetFieldType());

  vx_wstring review;
  pdf_dictionary* reviewDict = nullptr;
  bool hasReview = ReviewValue(reviewed, name, review, &reviewDict);
  vx_wstring text;
  // Signatures are tested before the file flag, so a signature field stays a signature whatever
  // its flags say.
  if (field->GetType() == pdf_form_field::Sign) {
    SetAttr(node, "type", "signature");
    SetAttr(node, "defaultValue", "");
    if (hasReview) {
      // The common part has already written sign_date from this field's own signature. For a
      // reviewed field the date of the reviewing signature takes its place, so this call must come
      // later.
      SetAttr(node, "sign_date", SystemTime(reviewDict->GetString("M")).c_str());
      text = review;
    } else {
      text = field->GetFieldValue();
    }
  } else if (flags & kFileSelectFlag) {
    SetAttr(node, "type", "file");
    vx_wstring defName, defDesc, valName, valDesc;
    vx_string defData = GetEmbededFileData(field->GetFieldDefaultObjectValue(), defName, defDesc);
    SetAttr(node, "defaultValue", Utf8(defData).c_str());
    pdf_object* value = field->GetFieldObjectValue();
    vx_string data = GetEmbededFileData(value, valName, valDesc);
    pdf_object* direct = value ? value->GetDirect() : nullptr;
    bool valueIsDict = direct && direct->GetType() == PDFOBJ_DICTIONARY;
    // For a file field the element's text is the base64 content, unless a review value replaces
    // it. A value that is not a dictionary gives empty data and so empty text.
    text = hasReview ? review : vx_wstring::FromUTF8(data.c_str(), data.GetLength());
    // The name and description follow the value only when it is a file dictionary and no review
    // exists. Otherwise those of the default are written. With a default "a.pdf" and no value, for
    // example, fileName is "a.pdf" while the text is empty.
    bool useDefault = hasReview || !valueIsDict;
    SetAttr(node, "fileName", useDefault ? defName : valName);
    SetAttr(node, "fileDesc", useDefault ? defDesc : valDesc);
  } else {
    SetAttr(node, "type", "text");
    SetAttr(node, "defaultValue", field->GetFieldDefaultValue());
    text = hasReview ? review : field->GetFieldValue();
    int kind = field->GetType();
    if ((kind == pdf_form_field::Text && !(flags & kFileSelectFlag)) ||
        kind == pdf_form_field::ComboBox) {
      // The limit is written only when positive, so a missing limitedLength means that no maximum
      // was reported.
      if (field->GetMaxLen() > 0) SetInt(node, "limitedLength", field->GetMaxLen());
      vx_wstring script = FormatScript(field);
      if (!script.IsEmpty()) {
        std::string type;
        int precision = 0;
        bool hasPrecision = false;
        FormatTyping(script, type, precision, hasPrecision);
        // Writes the type again in place of "text" when the script names a known format. An empty
        // type keeps "text".
        if (!type.empty()) SetAttr(node, "type", type.c_str());
        if (hasPrecision) SetInt(node, "precision", precision);
      }
    }
  }
  // The node joins its parent as the last step, after all attributes and the text are set.
  SetText(node, text);
  parent->AddNode(node);
}

}  // namespace

// ------------------------------------------------------------ number formats

void GetNumberValues(vx_wstring& script, int& decimals, int& separator_style, int& negative_style,
                     int& currency_style, vx_wstring& currency, int& currency_prepend) {
  std::wstring s(script.c_str(), static_cast<size_t>(script.GetLength()));
  // The arguments lie between the first "(" and the last ")"; a script
  // without them is read whole, never cut blindly.
  size_t open = s.find(L'(');
  size_t start = open == std::wstring::npos ? 0 : open + 1;
  size_t close = s.rfind(L')');
  // A ")" that is missing or stands before the start would give a negative length, so the text is
  // then read to its end.
  size_t end = close == std::wstring::npos || close < start ? s.size() : close;
  std::wstring args = s.substr(start, end - start);
  std::vector<std::wstring> pieces;
  size_t from = 0;
  // Setting comma to the size for the last piece makes from one past the size, which ends the
  // loop. Empty text passes through once and adds no piece.
  while (from <= args.size()) {
    size_t comma = args.find(L',', from);
    if (comma == std::wstring::npos) comma = args.size();
    std::wstring piece = Trim(args.substr(from, comma - from));
    // Blank pieces are dropped, so later ones move up a position. An empty currency written as ""
    // still holds its place, because its quotes are removed only after the split.
    if (!piece.empty()) pieces.push_back(piece);
    from = comma + 1;
  }
  bool found = false;
  decimals = pieces.size() > 0 ? LeadingNumber(pieces[0], found) : 0;
  if (pieces.size() > 1) separator_style = LeadingNumber(pieces[1], found);
  if (pieces.size() > 2) {
    int negative = LeadingNumber(pieces[2], found);
    // A style outside 0 to 3, or one that is no number, leaves the caller's value in place.
    if (found && negative >= 0 && negative <= 3) negative_style = negative;
  }
  if (pieces.size() > 3) currency_style = 0;
  if (pieces.size() > 4) {
    std::wstring text = pieces[4];
    // Quotes go first and spaces after them, so blanks inside the quotes are trimmed as well.
    text.erase(std::remove(text.begin(), text.end(), L'"'), text.end());
    text = Trim(text);
    currency = vx_wstring(text.c_str(), static_cast<int>(text.size()));
  }
  if (pieces.size() > 5) currency_prepend = pieces[5].find(L"true") != std::wstring::npos ? 1 : 0;
}

// Returns the content of an embedded file as base64 and passes its name and description back. An
// argument that is null or no dictionary leaves both outputs untouched. When the stream is missing
// or cannot be loaded, the data is empty but the name and description are already set.
vx_string GetEmbededFileData(pdf_object* file_dict, vx_wstring& name, vx_wstring& description) {
  pdf_object* direct = file_dict ? file_dict->GetDirect() : nullptr;
  if (!direct || direct->GetType() != PDFOBJ_DICTIONARY) return vx_string();
  pdf_file_spec file(direct);
  name = vx_wstring();
  file.GetFileName(name);
  description = direct->GetDict()->GetUnicodeText("Desc");
  pdf_stream* stream = file.GetFileStream();
  if (!stream) return vx_string();
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream, FALSE, 0, FALSE, kMaxEmbeddedFile)) return vx_string();
  // The bytes are copied and encoded while acc is still alive, since GetData points into it.
  // Base64 turns 3 bytes into 4 characters, so 64 MiB becomes 89,478,488 characters, which still
  // fits the int length.
  QByteArray base64 =
      QByteArray(reinterpret_cast<const char*>(acc.GetData()), static_cast<int>(acc.GetSize()))
          .toBase64();
  return vx_string(base64.constData(), base64.size());
}

// ------------------------------------------------------------ signatures

bool RF_ParseVersions(pdf_document* doc, pdf_interactive_form* form,
                      vx_array_tmpl<_PDFVersionParam>& versions) {
  pdf_parser* parser = doc ? doc->GetParser() : nullptr;
  if (!form || !parser) return false;
  vx_array_tmpl<int> lengths;
  parser->GetLengthOfVersions(lengths);
  if (lengths.GetSize() == 0) return false;
  // Remembers where the new entries begin, so entries the caller already had are neither searched
  // nor changed.
  int first = versions.GetSize();
  // Lengths are added from last to first because the search below stops at the first version that
  // is long enough, which makes the order of entries decide the match.
  for (int i = lengths.GetSize() - 1; i >= 0; i--) versions.Add({lengths[i], nullptr});
  bool any = false;
  int count = form->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned int>(i));
    if (!field || field->GetType() != pdf_form_field::Sign) continue;
    pdf_dictionary* value = pdf_signature_field(field->GetFieldDict()).GetSignatureDict();
    pdf_array* range = value ? value->GetArray("ByteRange") : nullptr;
    // A byte range of fewer than four numbers says nothing usable.
    if (!range || range->GetCount() < 4) continue;
    // A byte range is a list of start and length pairs, so element 1 is the length of the first
    // signed part, which ends where the gap for the signature begins.
    int offset = range->GetInteger(1);
    for (int v = first; v < versions.GetSize(); v++) {
      // With entries of length 1000 and 2500 and the range [0 1800 2100 400], 1800 passes over the
      // first and selects the second. Each entry holds one field, so a later signature matching
      // the same version replaces the earlier one.
      if (versions[v].length > offset) {
        versions[v].field = field;
        any = true;
        break;
      }
    }
  }
  return any;
}

// Lists the fields that a signature field's Lock dictionary covers, whether or not it has been
// signed. With fields A, B and C and B listed, "Include" gives B, "Exclude" gives A and C, and
// "All" gives all three. Names are added to the array without clearing it, and no Lock or another
// action adds nothing.
void RF_GetSignatureLockedFields(pdf_interactive_form* form, pdf_form_field* signature_field,
                                 vx_objectarray_tmpl<vx_wstring>& names) {
  if (!form || !signature_field) return;
  pdf_dictionary* dict = signature_field->GetFieldDict();
  pdf_dictionary* lock = dict ? dict->GetDict("Lock") : nullptr;
  if (!lock) return;
  vx_string action = lock->GetString("Action");
  pdf_array* listed = lock->GetArray("Fields");
  std::unordered_set<std::wstring> named;
  if (listed) {
    for (int i = 0; i < listed->GetCount(); i++) {
      pdf_object* item = listed->GetElementValue(i);
      vx_wstring text = item ? item->GetUnicodeText() : vx_wstring();
      if (text.IsEmpty()) continue;
      // Included names are added as listed, even when the form has no such field. The set beneath
      // takes only existing names and serves the "Exclude" comparison.
      if (action == "Include") names.Add(text);
      if (FieldByName(form, text)) named.insert(Key(text));
    }
  }
  if (action != "All" && action != "Exclude") return;
  int count = form->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned int>(i));
    if (!field) continue;
    vx_wstring name = field->GetFullName();
    // Names are compared whole, so listing a parent name does not exclude its children. "Exclude"
    // without a usable list covers every field.
    if (action == "All" || !named.count(Key(name))) names.Add(name);
  }
}

// Collects locks from the signature values themselves, through the TransformParams of each
// reference, whereas RF_GetSignatureLockedFields reads the field's Lock entry. Unsigned fields add
// nothing. Results are merged into the map, so one signature excluding a field does not undo a
// lock set by another.
void RF_GetLockedFields(pdf_interactive_form* form, vx_wstring2ptr_map& locked) {
  if (!form) return;
  int count = form->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned int>(i));
    if (!field || field->GetType() != pdf_form_field::Sign) continue;
    pdf_dictionary* value = pdf_signature_field(field->GetFieldDict()).GetSignatureDict();
    pdf_array* refs = value ? value->GetArray("Reference") : nullptr;
    for (int r = 0; refs && r < refs->GetCount(); r++) {
      pdf_dictionary* ref = refs->GetDict(r);
      pdf_dictionary* params = ref ? ref->GetDict("TransformParams") : nullptr;
      if (!params) continue;
      vx_string action = params->GetString("Action");
      pdf_array* listed = params->GetArray("Fields");
      std::unordered_set<std::wstring> named;
      for (int n = 0; listed && n < listed->GetCount(); n++) {
        pdf_object* item = listed->GetElementValue(n);
        vx_wstring text = item ? item->GetUnicodeText() : vx_wstring();
        // Names without a matching field are skipped for all actions here, so "Include" marks only
        // fields that exist in the form.
        if (text.IsEmpty() || !FieldByName(form, text)) continue;
        named.insert(Key(text));
        if (action == "Include") locked.SetAt(text, form);
      }
      if (action != "All" && action != "Exclude") continue;
      for (int k = 0; k < count; k++) {
        pdf_form_field* other = form->GetField(static_cast<unsigned int>(k));
        if (!other) continue;
        vx_wstring name = other->GetFullName();
        if (action == "All" || !named.count(Key(name))) locked.SetAt(name, form);
      }
    }
  }
}

// Maps the strictest DocMDP level among the references to a permission value. No DocMDP reference,
// or a null argument, leaves level 3 and gives -1033. Levels 1 and 3 together give 1, hence -1321.
int RF_GetAccessPermissions(pdf_dictionary* signature_value) {
  pdf_array* refs = signature_value ? signature_value->GetArray("Reference") : nullptr;
  int level = 3;
  for (int i = 0; refs && i < refs->GetCount(); i++) {
    pdf_dictionary* ref = refs->GetDict(i);
    if (!ref || ref->GetString("TransformMethod") != "DocMDP") continue;
    pdf_dictionary* params = ref->GetDict("TransformParams");
    // A DocMDP reference without a P entry counts as level 2, the default in the PDF format.
    int p = params && params->GetElementValue("P") ? params->GetInteger("P") : 2;
    level = std::min(level, p);
  }
  if (level >= 3) return -1033;
  if (level == 2) return -1065;
  return -1321;
}

// Walks the signed versions in order and fills the maps, and the JSON if requested. False means no
// signature could be matched to a version, and json is then left unchanged. The locked map is
// optional; reviewed is both read and updated, so entries already in it influence old_val.
bool RF_GetSignatures(pdf_document* doc, pdf_interactive_form* form, vx_wstring2ptr_map& reviewed,
                      vx_wstring2ptr_map* locked, bool make_json, const vx_wstring& rzbh,
                      std::string& json) {
  vx_array_tmpl<_PDFVersionParam> versions;
  if (!doc || !form || !RF_ParseVersions(doc, form, versions)) return false;
  Json::Value array(Json::arrayValue);
  for (int v = 0; v < versions.GetSize(); v++) {
    pdf_form_field* field = versions[v].field;
    if (!field) continue;
    pdf_signature_field signature(field->GetFieldDict());
    pdf_dictionary* value = signature.GetSignatureDict();
    if (!value) continue;
    if (locked) {
      vx_objectarray_tmpl<vx_wstring> names;
      RF_GetSignatureLockedFields(form, field, names);
      for (int i = 0; i < names.GetSize(); i++) locked->SetAt(names[i], doc);
    }
    vx_wstring reviewName = signature.GetDirectiveReviewField(form);
    if (!make_json) {
      // Without JSON only the map matters. A later signature reviewing the same field replaces the
      // earlier one, so the last review wins.
      if (!reviewName.IsEmpty()) reviewed.SetAt(reviewName, value);
      continue;
    }
    Json::Value o(Json::objectValue);
    o["field"] = Utf8(field->GetFullName());
    o["user_id"] = Utf8(signature.GetSignatureUserID());
    o["user_name"] = Utf8(signature.GetSignatureUserName());
    o["signer"] = Utf8(signature.GetSignatureSigner());
    o["reason"] = Utf8(signature.GetSignatureReason());
    o["time"] = Utf8(signature.GetSignatureSignedSystemTime());
    o["contact_info"] = Utf8(signature.GetSignatureContactInfo());
    o["location"] = Utf8(signature.GetSignatureLocation());
    // Certification is looked for only in the first signature listed. Later objects have no
    // "certify" key even if they carry a DocMDP reference.
    if (array.empty()) {
      pdf_array* refs = value->GetArray("Reference");
      bool certify = false;
      for (int i = 0; refs && i < refs->GetCount(); i++) {
        pdf_dictionary* ref = refs->GetDict(i);
        if (ref && ref->GetString("TransformMethod") == "DocMDP") certify = true;
      }
      if (certify) {
        o["certify"] = 1;
        o["RZBH"] = Utf8(rzbh);
      }
    }
    if (!reviewName.IsEmpty()) {
      vx_wstring old;
      void* previous = nullptr;
      // The old value is what an earlier signature left in the map, or the field's own value if
      // there was none. If a field holds 5 and is reviewed as 6 and then 7, the entries read 5 to
      // 6 and 6 to 7.
      if (reviewed.Lookup(reviewName, previous) && previous) {
        pdf_dictionary* prev = static_cast<pdf_dictionary*>(previous);
        if (!RF_GetReviewVal(prev, old)) old = prev->GetUnicodeText("Reason");
      } else if (pdf_form_field* target = FieldByName(form, reviewName)) {
        old = target->GetFieldValue();
      }
      vx_wstring now;
      if (!RF_GetReviewVal(value, now)) now = signature.GetSignatureReason();
      o["review"] = 1;
      o["review_field"] = Utf8(reviewName);
      o["old_val"] = Utf8(old);
      o["review_val"] = Utf8(now);
      // Stored only after the old value has been read, otherwise this signature would appear as
      // its own predecessor.
      reviewed.SetAt(reviewName, value);
    }
    array.append(o);
  }
  if (make_json) json = Styled(array);
  return true;
}

// Reads the certifying signature through the catalog's Perms entry, without going through the
// form. Outputs are written only on success. The date stays a raw PDF date string, not converted
// as in the report.
bool RF_GetCertifyInformation(pdf_document* doc, vx_wstring& name, vx_wstring& rzbh,
                              vx_string& date, unsigned int& permissions) {
  pdf_dictionary* root = doc ? doc->GetRoot() : nullptr;
  pdf_dictionary* perms = root ? root->GetDict("Perms") : nullptr;
  pdf_dictionary* value = perms ? perms->GetDict("DocMDP") : nullptr;
  if (!value) return false;
  rzbh = pdf_signature_field::GetRZBH(doc);
  name = value->GetUnicodeText("Name");
  date = value->GetString("M");
  // The negative permission value wraps to its unsigned form, for instance -1033 to 4294966263.
  permissions = static_cast<unsigned int>(RF_GetAccessPermissions(value));
  return true;
}

// Returns an empty string when there is no config or it names no fields. If fields exist but none
// has an ECS text, root stays null and the result is "null" and a newline, so callers must tell
// the two apart.
std::string RF_GetECSInformation(pdf_document* doc) {
  std::unique_ptr<CRF_FormConfig> config(doc ? CRF_FormConfig::LoadFromDocument(doc) : nullptr);
  vx_objectarray_tmpl<vx_wstring> names;
  if (config) config->GetAllFieldNames(names);
  if (names.GetSize() == 0) return std::string();
  Json::Value root;  // null until a field has an ECS text
  for (int i = 0; i < names.GetSize(); i++) {
    CRF_FCField entry(config->GetField(names[i].c_str()));
    vx_wstring ecs = entry.GetECS();
    // The first assignment turns the null value into an object. A dotted field name stays one flat
    // key, as this operator does not split paths.
    if (!ecs.IsEmpty()) root[Utf8(names[i])] = Utf8(ecs);
  }
  return Styled(root);
}

// Lists all signature fields, signed or not, with the names each would lock. A null document still
// gives valid JSON, an empty array.
std::string RF_GetSignatureInformation(pdf_document* doc) {
  Json::Value array(Json::arrayValue);
  if (doc) {
    pdf_interactive_form form(doc);
    int count = form.CountFields();
    for (int i = 0; i < count; i++) {
      pdf_form_field* field = form.GetField(static_cast<unsigned int>(i));
      if (!field || field->GetType() != pdf_form_field::Sign) continue;
      Json::Value o(Json::objectValue);
      o["name"] = Utf8(field->GetFullName());
      o["altName"] = Utf8(field->GetAlternateName());
      Json::Value locks(Json::arrayValue);
      vx_objectarray_tmpl<vx_wstring> names;
      RF_GetSignatureLockedFields(&form, field, names);
      for (int n = 0; n < names.GetSize(); n++) locks.append(Utf8(names[n]));
      o["lock_fields"] = locks;
      array.append(o);
    }
  }
  return Compact(array);
}

// ------------------------------------------------------------ annotations

bool RF_GetAnnots(pdf_document* doc, std::string& annotations, std::string& query_replies) {
  int pages = doc ? doc->GetPageCount() : 0;
  if (pages <= 0) return false;
  std::vector<std::pair<uint32_t, pdf_dictionary*>> noted;
  std::unordered_set<uint32_t> seen;
  for (int p = 0; p < pages; p++) {
    pdf_dictionary* page = doc->GetPage(p);
    pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
    for (int i = 0; annots && i < annots->GetCount(); i++) {
      pdf_dictionary* annot = annots->GetDict(i);
      if (!annot || annot->GetString("Subtype") == "Widget") continue;
      // Matched by object number: direct dictionaries are not listed.
      uint32_t number = annot->GetObjNum();
      // The set keeps an annotation that is listed twice, perhaps on two pages, from being
      // reported twice.
      if (number == 0 || !seen.insert(number).second) continue;
      noted.emplace_back(number, annot);
    }
  }
  if (noted.empty()) return false;
  // The output follows object numbers, not page order. The numbers are unique after the check
  // above, so the result is the same on each run.
  std::sort(noted.begin(), noted.end(),
            [](const std::pair<uint32_t, pdf_dictionary*>& a,
               const std::pair<uint32_t, pdf_dictionary*>& b) { return a.first < b.first; });
  Json::Value comments(Json::arrayValue), queries(Json::arrayValue);
  for (const auto& item : noted) {
    pdf_dictionary* annot = item.second;
    vx_string subtype = annot->GetString("Subtype");
    if (subtype == "QueryReply") {
      pdf_dictionary* priv = annot->GetDict("Tabrix");
      // A query reply without its private dictionary is left out altogether and does not appear
      // among the comments either.
      if (!priv) continue;
      Json::Value o(Json::objectValue);
      o["uuid"] = Utf8(priv->GetString("UUID"));
      o["name"] = Utf8(priv->GetUnicodeText("Name"));
      o["alt_name"] = Utf8(priv->GetUnicodeText("ALTName"));
      o["value"] = Utf8(priv->GetUnicodeText("Value"));
      o["questioner"] = Utf8(priv->GetUnicodeText("Questioner"));
      o["query_text"] = Utf8(priv->GetUnicodeText("QueryText"));
      o["query_time"] = SystemTime(priv->GetString("QueryTime"));
      Json::Value replies(Json::arrayValue);
      pdf_array* list = priv->GetArray("Replies");
      for (int r = 0; list && r < list->GetCount(); r++) {
        pdf_dictionary* reply = list->GetDict(r);
        if (!reply) continue;
        Json::Value ro(Json::objectValue);
        ro["answerer"] = Utf8(reply->GetUnicodeText("Answerer"));
        ro["reply_text"] = Utf8(reply->GetUnicodeText("ReplyText"));
        ro["reply_time"] = SystemTime(reply->GetString("ReplyTime"));
        replies.append(ro);
      }
      o["replies"] = replies;
      queries.append(o);
    } else {
      Json::Value o(Json::objectValue);
      o["author"] = Utf8(annot->GetUnicodeText("T"));
      o["type"] = Utf8(subtype);
      o["contents"] = Utf8(annot->GetUnicodeText("Contents"));
      o["create_time"] = SystemTime(annot->GetString("CreationDate"));
      o["modify_time"] = SystemTime(annot->GetString("M"));
      comments.append(o);
    }
  }
  annotations = Styled(comments);
  query_replies = Styled(queries);
  return true;
}

// ------------------------------------------------------------ the report

bool RF_GetFields(pdf_document* doc, pdf_interactive_form* form, vxi_xml2_node* parent,
                  const vx_wstring2ptr_map& reviewed, const vx_wstring2ptr_map& locked) {
  if (!doc || !form || !parent) return false;
  std::unique_ptr<CRF_FormConfig> config(CRF_FormConfig::LoadFromDocument(doc));
  vx_array_tmpl<RF_PDFFormWidget> widgets;
  RF_GetPDFFormWidgetArray(doc, form, widgets);
  std::unordered_set<std::wstring> seen;
  for (int i = 0; i < widgets.GetSize(); i++) {
    pdf_form_control* control = widgets[i].control;
    pdf_form_field* field = control ? control->GetField() : nullptr;
    if (!field) continue;
    // A field with several widgets is written once, at the position of its first widget. A field
    // with no control in the list is not written by this loop.
    if (!seen.insert(Key(field->GetFullName())).second) continue;
    if (field->GetType() == pdf_form_field::PushButton) continue;
    if (field->GetFieldFlags() & kNoExportFlag) continue;
    AddFieldElement(form, config.get(), field, parent, reviewed, locked);
  }
  int extras = form->CountExtraFieldCount();
  for (int i = 0; i < extras; i++) {
    pdf_dictionary* dict = form->GetExtraField(i);
    if (!dict) continue;
    pdf_extra_field extra(dict);
    vx_wstring name = extra.GetName();
    if (name.IsEmpty()) continue;
    vx_wstring value;
    // Both variables have defaults, so a lookup that sets nothing gives an empty value and "hw"
    // false.
    VX_BOOL handwriting = FALSE;
    form->GetExtraFieldValue(name, value, handwriting);
    vxi_xml2_node* node = vxi_xml2_node::Create("field");
    SetBool(node, "ext", true);
    SetAttr(node, "name", name);
    SetAttr(node, "altName", extra.GetAltName());
    SetBool(node, "required", false);
    // Extra fields have no source for these attributes, so fixed values keep the keys present for
    // readers of the report.
    for (const char* key : {"autoFill", "varName", "options", "terms", "termCategory"})
      SetAttr(node, key, "");
    for (const char* key : {"visible", "readonly", "rtf", "na"}) SetBool(node, key, false);
    SetBool(node, "allowEmpty", true);
    // Extra fields share the lock map with ordinary fields and are looked up by their own name.
    SetBool(node, "locked", IsLocked(locked, name));
    SetAttr(node, "dsName", extra.GetDataSpecName());
    SetBool(node, "calculate", false);
    SetInt(node, "control_type", 0);
    SetAttr(node, "type", Utf8(extra.GetFieldType()).c_str());
    SetAttr(node, "defaultValue", "");
    SetBool(node, "hw", handwriting != FALSE);
    SetBool(node, "HW", false);
    SetAttr(node, "value_params", "");
    SetText(node, value);
    parent->AddNode(node);
  }
  return true;
}

// Builds the whole report and returns it as canonical XML, or an empty string for a null document.
// A null file_name is written as an empty attribute.
vx_string RF_GetFormData(pdf_document* doc, const wchar_t* file_name) {
  if (!doc) return vx_string();
  VXXML2_Init();
  std::unique_ptr<vxi_xml2_doc> xml(vxi_xml2_doc::Create());
  vxi_xml2_node* root = vxi_xml2_node::Create("form");
  // The root is attached to the document before it is filled, and the later nodes are added
  // through the same pointer.
  xml->SetRootElement(root);
  vx_wstring rzbh = pdf_signature_field::GetRZBH(doc);
  SetAttr(root, "fileName", vx_wstring(file_name ? file_name : L""));
  SetAttr(root, "RZBH", rzbh);
  pdf_interactive_form form(doc);
  vx_wstring2ptr_map reviewed, locked;
  std::string signatures;
  // The result is not needed: on false the maps and the string remain empty, and a "signatures"
  // element without text is written all the same.
  RF_GetSignatures(doc, &form, reviewed, &locked, true, rzbh, signatures);
  vxi_xml2_node* node = vxi_xml2_node::Create("signatures");
  SetText(node, vx_wstring::FromUTF8(signatures.c_str(), static_cast<int>(signatures.size())));
  root->AddNode(node);
  RF_GetFields(doc, &form, root, reviewed, locked);
  std::string annotations, queries;
  // As with signatures, a document without annotations still gets both elements, with empty text,
  // so the outer structure of the report stays the same.
  RF_GetAnnots(doc, annotations, queries);
  node = vxi_xml2_node::Create("annotations");
  SetText(node, vx_wstring::FromUTF8(annotations.c_str(), static_cast<int>(annotations.size())));
  root->AddNode(node);
  node = vxi_xml2_node::Create("qr_annotations");
  SetText(node, vx_wstring::FromUTF8(queries.c_str(), static_cast<int>(queries.size())));
  root->AddNode(node);
  // The text is produced before the unique_ptr releases the document at the end of the function.
  return RF_CanonicalXML(xml.get());
}

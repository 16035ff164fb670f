// Field reports for the page and the designer: one field, all fields in
// reading order, the states of all fields, the export list, rich-text
// fields and a small XML text.
#include <json/value.h>
#include <json/writer.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_signatures.h"
#include "framework/form/rf_widgetlist.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_formext.h"
#include "pdf/pdf_sigfield.h"

namespace {

const uint32_t kRequiredFlag = 2;
const uint32_t kNoExportFlag = 4;
const uint32_t kFileSelectFlag = 0x100000;

// The keys of each report, per kind of field.
const char* const kFieldJsonKeys[] = {
    "ext",          "name",          "cn_name",       "alt_name", "ds_name",   "controls",
    "type",         "control_type",  "rtf",           "hw",       "HW",        "sign_date",
    "value_params", "value",         "display_value", "visible",  "code_name", "codes",
    "terms",        "term_category", "embeded_codes", "ds_data"};
const char* const kStatesKeys[] = {
    "cn_name",   "alt_name",     "ds_name",   "controls",    "type",         "control_type",
    "rtf",       "HW",           "hw",        "value",       "value_params", "sign_user",
    "sign_date", "visible",      "read_only", "allow_empty", "is_na",        "na",
    "void",      "user_checked", "locked",    "queried",     "frozen",       "externalLocked",
    "masked",    "calculate"};
const char* const kExportKeys[] = {
    "ext",           "name",         "cn_name",  "alt_name",    "ds_name",      "type",
    "rtf",           "hw",           "HW",       "sign_date",   "value_params", "value",
    "display_value", "visible",      "required", "read_only",   "is_na",        "na",
    "void",          "user_checked", "locked",   "allow_empty", "calculate"};

std::string Utf8(const vx_wstring& text) {
  vx_string bytes = text.UTF8Encode();
  return std::string(bytes.c_str(), static_cast<size_t>(bytes.GetLength()));
}

std::string Utf8(const vx_string& bytes) {
  return std::string(bytes.c_str(), static_cast<size_t>(bytes.GetLength()));
}

Json::Value CodeArray(const vx_objectarray_tmpl<vx_wstring>& codes,
                      const vx_objectarray_tmpl<vx_wstring>& titles) {
  Json::Value array(Json::arrayValue);
  for (int i = 0; i < codes.GetSize(); i++) {
    Json::Value item(Json::objectValue);
    item["code"] = Utf8(codes[i]);
    item["title"] = i < titles.GetSize() ? Utf8(titles[i]) : std::string();
    array.append(item);
  }
  return array;
}

template <size_t N>
Json::Value Pick(const Json::Value& all, const char* const (&keys)[N], const char* extra = nullptr,
                 const char* leave1 = nullptr, const char* leave2 = nullptr,
                 const char* leave3 = nullptr) {
  Json::Value out(Json::objectValue);
  for (const char* key : keys) {
    if ((leave1 && strcmp(key, leave1) == 0) || (leave2 && strcmp(key, leave2) == 0) ||
        (leave3 && strcmp(key, leave3) == 0))
      continue;
    out[key] = all[key];
  }
  if (extra) out[extra] = all[extra];
  return out;
}

QString Styled(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  builder["emitUTF8"] = true;
  return QString::fromStdString(Json::writeString(builder, value) + "\n");
}

QString Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return QString::fromStdString(Json::writeString(builder, value) + "\n");
}

// XML text content and attribute values: the five special characters.
// Text for the XML report: characters XML cannot carry in the records'
// escaped form, markup characters as entities, CR (and in an attribute also
// tab and LF, which a parser would turn into spaces) as character
// references, so that parsing gives back every value byte for byte.
std::string XmlEscape(const vx_wstring& value, bool attribute) {
  vx_string utf8 = RF_EscapeXmlText(value).UTF8Encode();
  std::string out;
  out.reserve((size_t)utf8.GetLength());
  for (int i = 0; i < utf8.GetLength(); i++) {
    char c = utf8.c_str()[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// Who locks what, gathered once for a whole report: the same answers as
// IsFieldLocked, without walking every field again for each one.
void CRF_InterForm::ScanLocks(lock_scan& scan) {
  scan.signatures = RF_GetSignatureCollection(m_pDocument);
  // Handwriting lock lists hold without a signature module too.
  if (!m_pPDFInterForm) return;
  int count = m_pPDFInterForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned int>(i));
    if (!field || !field->IsFieldValueHW()) continue;
    vx_objectarray_tmpl<vx_wstring> names;
    pdf_signature_field(field->GetFieldDict()).GetLockFields(m_pPDFInterForm, names);
    for (int k = 0; k < names.GetSize(); k++)
      scan.handwritingLocked.insert(std::wstring(names[k].c_str(), names[k].GetLength()));
  }
}

int CRF_InterForm::IsLockedIn(lock_scan& scan, const vx_wstring& fullName) {
  std::lock_guard<std::mutex> locker(m_Lock);
  for (int i = 0; scan.signatures && i < scan.signatures->CountSignedSignatures(); i++) {
    if (scan.signatures->IsFieldLocked(i, fullName)) return 1;
  }
  return scan.handwritingLocked.count(std::wstring(fullName.c_str(), fullName.GetLength())) ? 1 : 0;
}

Json::Value CRF_InterForm::FieldObject(pdf_form_field* field, lock_scan& scan) {
  Json::Value o(Json::objectValue);
  vx_wstring name = field->GetFullName();
  vx_string type;
  int hw = 0;
  vx_wstring value = GetFieldValue(field, type, hw);
  pdf_signature_field signature(field->GetFieldDict());
  std::string altName = Utf8(field->GetAlternateName());
  o["ext"] = false;
  o["name"] = Utf8(name);
  o["cn_name"] = altName;
  o["alt_name"] = altName;
  o["ds_name"] = Utf8(field->GetDataSpecName());
  o["controls"] = field->CountControls();
  o["type"] = Utf8(type);
  o["control_type"] = field->GetFieldType();
  o["rtf"] = field->IsRichText() ? true : false;
  o["hw"] = hw ? true : false;
  o["HW"] = field->IsFieldHW() ? true : false;
  o["sign_date"] = Utf8(signature.GetSignatureSignedSystemTime());
  o["sign_user"] = Utf8(signature.GetSignatureSigner());
  o["value_params"] = Utf8(field->GetFieldValueParams());
  o["value"] = Utf8(value);
  o["display_value"] = Utf8(GetFieldDisplayValue(field, value));
  o["visible"] = field->IsVisible() ? true : false;
  o["code_name"] = Utf8(field->GetCodeName());
  vx_objectarray_tmpl<vx_wstring> codes, titles;
  field->GetCodeList(codes, titles);
  o["codes"] = CodeArray(codes, titles);
  o["terms"] = Utf8(field->GetFieldTerms());
  o["term_category"] = Utf8(field->GetFieldTermCategory());
  vx_objectarray_tmpl<vx_wstring> embeddedCodes, embeddedTitles;
  field->GetEmbededCodeList(embeddedCodes, embeddedTitles);
  o["embeded_codes"] = CodeArray(embeddedCodes, embeddedTitles);
  o["ds_data"] = Utf8(field->GetDataSpec());
  pdf_aaction aa = field->GetAdditionalAction();
  o["calculate"] = !aa.IsNull() && aa.ActionExist(pdf_aaction::Calculate) ? true : false;
  o["read_only"] = field->IsReadOnly() ? true : false;
  o["allow_empty"] = field->IsAllowEmpty() ? true : false;
  o["is_na"] = field->IsFieldNA() ? true : false;
  o["na"] = o["is_na"];
  o["void"] = field->IsFieldVoid() ? true : false;
  o["user_checked"] = field->IsFieldUserChecked() ? true : false;
  o["locked"] = IsLockedIn(scan, name) ? true : false;
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  o["queried"] = m_pDocument->IsFieldQueried(name.c_str()) ? true : false;
  o["frozen"] = reader && reader->IsFieldFrozen(name);
  o["externalLocked"] = reader && reader->IsFieldExternalLocked(name);
  o["masked"] = reader && reader->IsMaskField(field) ? true : false;
  o["required"] = (field->GetFieldFlags() & kRequiredFlag) ? true : false;
  return o;
}

Json::Value CRF_InterForm::ExtraFieldObject(pdf_dictionary* dict, bool allowEmpty) {
  pdf_extra_field extra(dict);
  Json::Value o(Json::objectValue);
  vx_wstring name = extra.GetName();
  vx_string type;
  int hw = 0;
  vx_wstring value = GetFieldValue(name, type, hw);
  std::string altName = Utf8(extra.GetAltName());
  o["ext"] = true;
  o["name"] = Utf8(name);
  o["cn_name"] = altName;
  o["alt_name"] = altName;
  o["ds_name"] = Utf8(extra.GetDataSpecName());
  o["controls"] = 0;
  o["type"] = Utf8(type);
  o["control_type"] = 0;
  o["rtf"] = false;
  o["hw"] = false;
  o["HW"] = false;
  for (const char* key : {"sign_date", "sign_user", "value_params", "terms", "term_category"})
    o[key] = std::string();
  o["value"] = Utf8(value);
  o["display_value"] = Utf8(value);
  o["visible"] = false;
  o["code_name"] = Utf8(extra.GetCodeName());
  vx_objectarray_tmpl<vx_wstring> codes, titles;
  extra.GetCodeList(codes, titles);
  o["codes"] = CodeArray(codes, titles);
  o["ds_data"] = Utf8(extra.GetDataSpec());
  o["embeded_codes"] = Json::Value(Json::arrayValue);
  for (const char* key : {"calculate", "read_only", "is_na", "user_checked", "locked", "required"})
    o[key] = false;
  o["allow_empty"] = allowEmpty;
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  o["queried"] = m_pDocument->IsFieldQueried(name.c_str()) ? true : false;
  o["frozen"] = reader && reader->IsFieldFrozen(name);
  o["externalLocked"] = reader && reader->IsFieldExternalLocked(name);
  o["masked"] = reader && reader->IsMaskField(name) ? true : false;
  return o;
}

void CRF_InterForm::GetFieldsInReadingOrder(std::vector<pdf_form_field*>& fields) {
  if (!m_pPDFInterForm) return;
  vx_array_tmpl<RF_PDFFormWidget> widgets;
  RF_GetPDFFormWidgetArray(m_pDocument->GetPDFDocument(), m_pPDFInterForm, widgets);
  std::unordered_set<std::wstring> seen;
  for (int i = 0; i < widgets.GetSize(); i++) {
    pdf_form_control* control = widgets[i].control;
    pdf_form_field* field = control ? control->GetField() : nullptr;
    if (!field) continue;
    vx_wstring name = field->GetFullName();
    if (seen.insert(std::wstring(name.c_str(), name.GetLength())).second) fields.push_back(field);
  }
}

QString CRF_InterForm::GetFieldJson(pdf_form_field* field) {
  if (!field) return QString();
  lock_scan scan;
  ScanLocks(scan);
  return Styled(Pick(FieldObject(field, scan), kFieldJsonKeys));
}

QString CRF_InterForm::GetFieldJson(const vx_wstring& name) {
  pdf_form_field* field = GetField(name);
  if (field) return GetFieldJson(field);
  pdf_dictionary* extra = m_pPDFInterForm ? m_pPDFInterForm->GetExtraField(name) : nullptr;
  if (!extra) return QString();
  return Styled(Pick(ExtraFieldObject(extra, false), kFieldJsonKeys, "calculate"));
}

QString CRF_InterForm::GetFieldsJson() {
  Json::Value array(Json::arrayValue);
  lock_scan scan;
  ScanLocks(scan);
  std::vector<pdf_form_field*> fields;
  GetFieldsInReadingOrder(fields);
  for (pdf_form_field* field : fields)
    array.append(Pick(FieldObject(field, scan), kFieldJsonKeys, "calculate"));
  int extras = m_pPDFInterForm ? m_pPDFInterForm->CountExtraFieldCount() : 0;
  for (int i = 0; i < extras; i++) {
    pdf_dictionary* dict = m_pPDFInterForm->GetExtraField(i);
    if (dict)
      array.append(
          Pick(ExtraFieldObject(dict, false), kFieldJsonKeys, "calculate", "embeded_codes"));
  }
  return Styled(array);
}

QString CRF_InterForm::GetFieldStates() {
  Json::Value root(Json::objectValue);
  if (!m_pPDFInterForm) return Styled(root);
  lock_scan scan;
  ScanLocks(scan);
  int count = m_pPDFInterForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned int>(i));
    if (field) root[Utf8(field->GetFullName())] = Pick(FieldObject(field, scan), kStatesKeys);
  }
  int extras = m_pPDFInterForm->CountExtraFieldCount();
  for (int i = 0; i < extras; i++) {
    pdf_dictionary* dict = m_pPDFInterForm->GetExtraField(i);
    if (!dict) continue;
    root[Utf8(pdf_extra_field(dict).GetName())] =
        Pick(ExtraFieldObject(dict, false), kStatesKeys, "ext", "na", "void");
  }
  return Styled(root);
}

QString CRF_InterForm::GetExportFieldsJson() {
  Json::Value array(Json::arrayValue);
  lock_scan scan;
  ScanLocks(scan);
  std::vector<pdf_form_field*> fields;
  GetFieldsInReadingOrder(fields);
  for (pdf_form_field* field : fields) array.append(Pick(FieldObject(field, scan), kExportKeys));
  int extras = m_pPDFInterForm ? m_pPDFInterForm->CountExtraFieldCount() : 0;
  for (int i = 0; i < extras; i++) {
    pdf_dictionary* dict = m_pPDFInterForm->GetExtraField(i);
    if (dict)
      array.append(
          Pick(ExtraFieldObject(dict, true), kExportKeys, nullptr, "na", "void", "user_checked"));
  }
  return Compact(array);
}

QList<QMap<QString, QVariant>> CRF_InterForm::GetRichTextArray() {
  QList<QMap<QString, QVariant>> list;
  std::vector<pdf_form_field*> fields;
  GetFieldsInReadingOrder(fields);
  for (pdf_form_field* field : fields) {
    if (field->GetType() != pdf_form_field::RichText) continue;
    vx_string type;
    int hw = 0;
    QMap<QString, QVariant> item;
    item[QStringLiteral("alt_name")] = RF_VXWS2QString(field->GetAlternateName().c_str());
    item[QStringLiteral("value")] = RF_VXWS2QString(GetFieldValue(field, type, hw).c_str());
    pdf_form_control* first = field->m_ControlList.GetSize() ? field->m_ControlList[0] : nullptr;
    float size = 0;
    if (first) {
      vx_string font;
      first->GetDefaultAppearance().GetFont(font, size);
    }
    item[QStringLiteral("font_size")] = static_cast<double>(size);
    list.append(item);
  }
  return list;
}

vx_string CRF_InterForm::ExportToActiveXXML() {
  std::string xml = "<form>\n";
  int count = m_pPDFInterForm ? m_pPDFInterForm->CountFields() : 0;
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned int>(i));
    if (!field || field->GetType() == pdf_form_field::PushButton) continue;
    uint32_t flags = field->GetFieldFlags();
    if ((flags & kNoExportFlag) || (flags & kFileSelectFlag)) continue;
    if ((flags & kRequiredFlag) && field->GetFieldValue().IsEmpty()) continue;
    vx_string type;
    int hw = 0;
    vx_wstring value = GetFieldValue(field, type, hw);
    // Names and values come from the document: escaped, so the text stays
    // well-formed XML whatever they hold.
    xml += "<field type=\"" + XmlEscape(vx_wstring::FromUTF8(type), true) + "\" name=\"" +
           XmlEscape(field->GetFullName(), true) + "\">" + XmlEscape(value, false) + "</field>\n";
  }
  xml += "</form>\n";
  return vx_string(xml.data(), static_cast<int>(xml.size()));
}

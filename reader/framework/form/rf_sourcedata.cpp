#include "framework/form/rf_sourcedata.h"

#include <json/json.h>

#include <memory>
#include <set>
#include <sstream>

#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_document_host.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_export.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_sigfield.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml2.h"

namespace {

const wchar_t kMasked[] = L"******";

void SetText(vxi_xml2_node* node, const vx_wstring& text) {
  node->SetUnicodeContent(RF_EscapeXmlText(text).c_str());
}

// The export writes one "field" per form field; those the reader masks
// must not show their values here either, as records and the change
// summary already hide them.
void MaskFields(IRF_DocumentHost* host, pdf_interactive_form* form, vxi_xml2_node* parent) {
  if (!host || !form) return;
  std::set<std::wstring> masked;
  int n = form->CountFields();
  for (int i = 0; i < n; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned int>(i));
    if (!field || !host->IsMaskField(field)) continue;
    vx_wstring name = RF_EscapeXmlText(field->GetFullName());
    masked.insert(std::wstring(name.c_str()));
  }
  int count = parent->CountElements("field");
  for (int i = 0; i < count; i++) {
    vxi_xml2_node* node = parent->GetElement("field", i);
    if (!node) continue;
    vx_wstring name = node->GetAttrUnicodeString("name");
    if (!masked.count(std::wstring(name.c_str())) && !host->IsMaskField(name)) continue;
    node->RemoveAllChildren();
    SetText(node, kMasked);
    if (node->LookupAttr("defaultValue")) node->SetAttrUnicodeString("defaultValue", kMasked);
  }
}

std::string AsText(const Json::Value& value) {
  if (value.isNull()) return std::string();
  if (value.isString()) return value.asString();
  if (value.isBool()) return value.asBool() ? "true" : "false";
  return value.asString();
}

void AddRecord(vxi_xml2_node* out, const Json::Value& object) {
  vxi_xml2_node* record = vxi_xml2_node::Create("emr_record");
  vxi_xml2_node* params = vxi_xml2_node::Create("params");
  for (const std::string& key : object.getMemberNames()) {
    const Json::Value& value = object[key];
    if (key.empty() || value.isNull() || value.isObject() || value.isArray()) continue;
    vxi_xml2_node* param = vxi_xml2_node::Create("param");
    param->SetAttrUnicodeString("name",
                                RF_EscapeXmlText(vx_wstring::FromUTF8(key.c_str())).c_str());
    SetText(param, vx_wstring::FromUTF8(AsText(value).c_str()));
    params->AddNode(param);
  }
  record->AddNode(params);
  vxi_xml2_node* fields = vxi_xml2_node::Create("emr_fields");
  const Json::Value& list = object["fields"];
  if (list.isArray()) {
    for (const Json::Value& entry : list) {
      if (!entry.isObject()) continue;
      vxi_xml2_node* field = vxi_xml2_node::Create("emr_field");
      for (const std::string& key : entry.getMemberNames()) {
        const Json::Value& value = entry[key];
        if (key.empty() || key == "value" || value.isObject() || value.isArray()) continue;
        field->SetAttrUnicodeString(
            key.c_str(), RF_EscapeXmlText(vx_wstring::FromUTF8(AsText(value).c_str())).c_str());
      }
      SetText(field, vx_wstring::FromUTF8(AsText(entry["value"]).c_str()));
      fields->AddNode(field);
    }
  }
  record->AddNode(fields);
  out->AddNode(record);
}

}  // namespace

vx_string RF_SDGetSourceData(CRF_Document* doc) {
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  if (!pdf) return vx_string();
  pdf_dictionary* info = pdf->GetInfo();
  if (pdf_stream* stored = info ? info->GetStream("DataRecords") : nullptr) {
    pdf_stream_acc acc;
    if (!acc.LoadAllData(stored) || !acc.GetData()) return vx_string();
    return vx_string(reinterpret_cast<const char*>(acc.GetData()), acc.GetSize());
  }
  VXXML2_Init();
  std::unique_ptr<vxi_xml2_doc> xml(vxi_xml2_doc::Create());
  vxi_xml2_node* root = vxi_xml2_node::Create("file");
  xml->SetRootElement(root);
  vxi_xml2_node* metadata = vxi_xml2_node::Create("metadata");
  root->AddNode(metadata);
  if (info) {
    VX_POSITION pos = info->GetStartPosition();
    while (pos) {
      vx_string key;
      pdf_object* value = info->GetNextElement(pos, key);
      pdf_object* direct = value ? value->GetDirect() : nullptr;
      if (key.IsEmpty() || !direct || direct->GetType() != PDFOBJ_STRING) continue;
      vxi_xml2_node* item = vxi_xml2_node::Create("item");
      item->SetAttrUnicodeString("name",
                                 RF_EscapeXmlText(vx_wstring::FromUTF8(key.c_str())).c_str());
      SetText(item, direct->GetUnicodeText());
      metadata->AddNode(item);
    }
  }
  vx_wstring rzbh = pdf_signature_field::GetRZBH(pdf);
  pdf_interactive_form form(pdf);
  vx_wstring2ptr_map reviewed, locked;
  std::string unused;
  RF_GetSignatures(pdf, &form, reviewed, &locked, false, rzbh, unused);
  vxi_xml2_node* fields = vxi_xml2_node::Create("form");
  root->AddNode(fields);
  RF_GetFields(pdf, &form, fields, reviewed, locked);
  MaskFields(doc->GetReader(), &form, fields);
  return RF_CanonicalXML(xml.get());
}

void RF_SDBuildRTFRecords(vxi_xml2_node* out, const vx_string& html) {
  if (!out || html.IsEmpty()) return;
  VXXML2_Init();
  std::string text = "<body>" + std::string(html.c_str(), html.GetLength()) + "</body>";
  std::unique_ptr<vxi_stream_reader> reader(vxi_stream_reader::CreateMemoryStreamReader(
      reinterpret_cast<unsigned char*>(&text[0]), static_cast<unsigned long>(text.size()), 0));
  if (!reader) return;
  std::unique_ptr<vxi_xml2_doc> parsed(vxi_xml2_doc::ParseHTML(reader.get()));
  if (!parsed) return;
  RF_SDBuildRTFRecordsByRTFElement(out, parsed->GetRootElement());
}

void RF_SDBuildRTFRecordsByRTFElement(vxi_xml2_node* out, vxi_xml2_node* element) {
  if (!out || !element) return;
  vx_string data = element->GetAttrUTF8String("form-data");
  if (!data.IsEmpty()) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> parser(builder.newCharReader());
    Json::Value object;
    std::string errors;
    const char* begin = data.c_str();
    // Malformed data drops the element with everything under it.
    if (!parser->parse(begin, begin + data.GetLength(), &object, &errors) || !object.isObject())
      return;
    AddRecord(out, object);
  }
  int n = element->CountElements();
  for (int i = 0; i < n; i++) RF_SDBuildRTFRecordsByRTFElement(out, element->GetElement(i));
}

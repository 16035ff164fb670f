// The form parameters (form type, visit, sequence, fill rule), the long
// DataSpec names built from them, and dictionary lookups over the
// form's configuration and the reader's dictionaries.
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <string>

#include "framework/base/rf_json.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_metadata.h"

namespace {

// A member as text: integers in decimal, other scalars as JSON writes
// them; arrays and objects give nothing.
vx_wstring MemberText(const Json::Value& object, const char* name) {
  // A missing member reads as JSON null here, which passes none of the tests below and comes out
  // as empty text. The object must be a JSON object, which ParseFormParams_ByField checks first.
  const Json::Value& v = object[name];
  if (v.isString()) return vx_wstring::FromUTF8(v.asCString());
  // The integer tests stand before the double test because isDouble also accepts integers. A
  // number such as 2.0 counts as integral, so it comes out as "2", and one above the signed 64-bit
  // range falls to the unsigned test.
  if (v.isInt64()) return vx_wstring::FromUTF8(std::to_string(v.asInt64()).c_str());
  if (v.isUInt64()) return vx_wstring::FromUTF8(std::to_string(v.asUInt64()).c_str());
  if (v.isDouble() || v.isBool()) return vx_wstring::FromUTF8(v.asString().c_str());
  return vx_wstring();
}

}  // namespace

// Puts visit and sequence between the two halves of a short name: "AE/TERM" with visit "2" and
// sequence "1" becomes "AE/2/1/TERM". A name without a slash, or with two or more, comes back
// unchanged, so applying this to a long name again does no harm.
vx_wstring RF_GetDSLongName(const vx_wstring& dsName, const vx_wstring& visit,
                            const vx_wstring& sequence) {
  if (visit.IsEmpty() || sequence.IsEmpty()) return dsName;
  int slash = dsName.Find(L'/');
  if (slash < 0 || dsName.Find(L'/', slash + 1) >= 0) return dsName;
  return dsName.Left(slash) + L"/" + visit + L"/" + sequence + L"/" + dsName.Mid(slash + 1);
}

void CRF_InterForm::ParseFormParams_ByMetadata() {
  // Set before the load, so a document without these entries is not read again by the getters.
  m_bParamsLoaded = 1;
  pdf_metadata metadata;
  metadata.LoadDoc(m_pDocument->GetPDFDocument());
  const struct {
    const char* key;
    vx_wstring* out;
  } entries[] = {{"form_type", &m_wsFormType},
                 {"VISITNUM", &m_wsVisit},
                 {"sequence", &m_wsSequence},
                 {"fill_rule", &m_wsFillRule}};
  for (const auto& e : entries) {
    vx_wstring value;
    // A key that is missing from the metadata leaves the parameter as it was.
    if (metadata.GetString(e.key, value) >= 0) *e.out = value;
  }
}

void CRF_InterForm::ParseFormParams_ByField() {
  // Also stops the getters from loading the metadata over what is read here.
  m_bParamsLoaded = 1;
  pdf_form_field* field = GetField(vx_wstring(RF_FORMPARAMS_FIELD));
  vx_string text = field ? field->GetFieldValue().UTF8Encode() : vx_string();
  if (text.IsEmpty()) return;
  Json::CharReaderBuilder builder;
  Json::Value root;
  if (!RF_ParseJson(builder, text.c_str(), text.c_str() + text.GetLength(), root) ||
      !root.isObject())
    return;
  // From here on an absent member empties its parameter, unlike the metadata path. Empty or
  // unreadable text has returned above and changed nothing.
  m_wsFormType = MemberText(root, "type");
  m_wsVisit = MemberText(root, "VISITNUM");
  m_wsSequence = MemberText(root, "sequence");
  m_wsFillRule = MemberText(root, "fill_rule");
}

vx_wstring CRF_InterForm::FormParams_GetType() {
  if (!m_bParamsLoaded) ParseFormParams_ByMetadata();
  return m_wsFormType;
}

vx_wstring CRF_InterForm::FormParams_GetFillRule() {
  if (!m_bParamsLoaded) ParseFormParams_ByMetadata();
  return m_wsFillRule;
}

vx_wstring CRF_InterForm::FormParams_GetVisit() {
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  vx_wstring value;
  // A host variable wins over the form's own visit and is asked on each call, so a changed
  // variable shows at once, whereas the form's value is kept after the first load.
  if (reader && reader->FindVarValue(vx_wstring(L"file_VISITNUM"), value)) return value;
  if (!m_bParamsLoaded) ParseFormParams_ByMetadata();
  return m_wsVisit;
}

vx_wstring CRF_InterForm::FormParams_GetSequence() {
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  vx_wstring value;
  if (reader && reader->FindVarValue(vx_wstring(L"file_SequenceIndex"), value)) return value;
  if (!m_bParamsLoaded) ParseFormParams_ByMetadata();
  return m_wsSequence;
}

vx_wstring CRF_InterForm::GetDSLongName(const vx_wstring& dsName) {
  // Without a visit or a sequence the name stays in its short form.
  return RF_GetDSLongName(dsName, FormParams_GetVisit(), FormParams_GetSequence());
}

// The form's own dictionary hides a global one of the same name. On success just one of the two
// outputs is written, and on failure neither, so the caller should set both to null first to tell
// which kind was found.
int CRF_InterForm::GetDictFromFormConfig(const wchar_t* name, vxi_xml2_node*& xmlDict,
                                         CRF_DCDict*& globalDict) {
  if (!name || !*name) return 0;
  CRF_FormConfig* config = GetFormConfig();
  vxi_xml2_node* node = config ? config->GetDict(name) : nullptr;
  if (node) {
    xmlDict = node;
    return 1;
  }
  IRF_FormHost* host = RF_GetFormHost(m_pDocument);
  CRF_DictConfig* global = host ? host->GetGlobalDictConfig() : nullptr;
  CRF_DCDict* dict = global ? global->GetDict(name) : nullptr;
  if (!dict) return 0;
  globalDict = dict;
  return 1;
}

void CRF_InterForm::GetAllDictNamesFromFormConfig(vx_objectarray_tmpl<vx_wstring>& names) {
  CRF_FormConfig* config = GetFormConfig();
  vx_objectarray_tmpl<vx_wstring> own;
  if (config) config->GetAllDictNames(own);
  // With no configuration the list stays empty, so config is not used inside the loop.
  for (int i = 0; i < own.GetSize(); i++) {
    if (config->GetDict(own[i].c_str())) names.Add(own[i]);
  }
  IRF_FormHost* host = RF_GetFormHost(m_pDocument);
  CRF_DictConfig* global = host ? host->GetGlobalDictConfig() : nullptr;
  if (!global) return;
  vx_objectarray_tmpl<vx_wstring> others;
  global->GetAllDictNames(others);
  for (int i = 0; i < others.GetSize(); i++) {
    if (!global->GetDict(others[i].c_str())) continue;
    // Follows the precedence of GetDictFromFormConfig: a global name that the form also defines
    // has been added already and is not listed twice.
    if (config && config->GetDict(others[i].c_str())) continue;
    names.Add(others[i]);
  }
}

// The page's script, data-definition, dictionary and clinical-data methods.
// Whole JSON and script texts carry trial data: only the call is logged.
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_interform.h"

namespace {

// The trigger of an embedded-script type name; false for any other name
// (compared whole, with its case).
bool ScriptTrigger(const QString& type, pdf_aaction::AActionType* trigger) {
  if (type == QLatin1String("calc_script"))
    *trigger = pdf_aaction::Calculate;
  else if (type == QLatin1String("valid_script"))
    *trigger = pdf_aaction::Validate;
  else if (type == QLatin1String("button_up_script"))
    *trigger = pdf_aaction::ButtonUp;
  else if (type == QLatin1String("blur_script"))
    *trigger = pdf_aaction::LoseFocus;
  else
    return false;
  return true;
}

}  // namespace

bool VexoReaderActiveX::ImportDictData(QString dict_json) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "ImportDictData");
  return m_pReader->ImportDictData(dict_json);
}

bool VexoReaderActiveX::ImportDataSpec(QString definition_json) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "ImportDataSpec");
  return m_pReader->ImportDataSpec(definition_json);
}

void VexoReaderActiveX::SetDataCheckList(QString data_check_json) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetDataCheckList()");
  m_pReader->SetDataCheckList(data_check_json);
}

void VexoReaderActiveX::SetLogicalVerifyScriptList(QString logical_verify_json) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetLogicalVerifyScriptList()");
  m_pReader->SetLogicalVerifyScriptList(logical_verify_json);
}

QString VexoReaderActiveX::GetLogicalScript(QString item) {
  return m_pReader ? m_pReader->GetLogicalScript(item) : QString();
}

void VexoReaderActiveX::SetLogicalScript(QString item, QString scripts) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetLogicalScript(%s, %s)", item.toUtf8().constData(),
         scripts.toUtf8().constData());
  m_pReader->SetLogicalScript(item, scripts);
}

QString VexoReaderActiveX::GetInitializeScript() {
  return m_pReader ? m_pReader->GetInitializeScript() : QString();
}

void VexoReaderActiveX::SetInitializeScript(QString script) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetInitializeScript(%s)", script.toUtf8().constData());
  m_pReader->SetInitializeScript(script);
}

QString VexoReaderActiveX::GetLogicalControlScript() {
  return m_pReader ? m_pReader->GetLogicalControlScript() : QString();
}

void VexoReaderActiveX::SetLogicalControlScript(QString script) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetLogicalControlScript(%s)", script.toUtf8().constData());
  m_pReader->SetLogicalControlScript(script);
}

QString VexoReaderActiveX::GetEmbeddedScript(QString field, QString script_type) {
  CRF_Document* doc = CurrentDocument();
  pdf_aaction::AActionType trigger;
  if (field.isEmpty() || !doc || !ScriptTrigger(script_type, &trigger)) return QString();
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  pdf_form_field* target = form ? form->GetField(RF_QString2VXWS(field)) : nullptr;
  if (!target) return QString();
  return RF_VXWS2QString(form->GetEmbeddedJS(target, trigger).c_str());
}

void VexoReaderActiveX::SetEmbeddedScript(QString field, QString script_type, QString script) {
  if (!m_pReader || field.isEmpty()) return;
  RF_Log(RF_LOG_READER, "SetEmbeddedScript(%s, %s, %s)", field.toUtf8().constData(),
         script_type.toUtf8().constData(), script.toUtf8().constData());
  CRF_Document* doc = CurrentDocument();
  pdf_aaction::AActionType trigger;
  if (!doc || !ScriptTrigger(script_type, &trigger)) return;
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  pdf_form_field* target = form ? form->GetField(RF_QString2VXWS(field)) : nullptr;
  if (target) form->SetEmbeddedJS(target, trigger, RF_QString2VXWS(script));
}

QString VexoReaderActiveX::ExecPDFScript(QString script) {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "ExecPDFScript()");
  return m_pReader->ExecPDFScript(script);
}

void VexoReaderActiveX::ClearGlobalVars() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearGlobalVars()");
  ClearGlobalData();
  ClearSubjectData();
  ClearSASData();
}

void VexoReaderActiveX::ClearGlobalData() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearGlobalData()");
  m_pReader->CRF_Reader::ClearGlobalData();
}

void VexoReaderActiveX::ClearSubjectData() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearSubjectData()");
  m_pReader->CRF_Reader::ClearSubjectData();
}

void VexoReaderActiveX::ClearSASData() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearSASData()");
  m_pReader->CRF_Reader::ClearSASData();
}

QString VexoReaderActiveX::GetGlobalData() {
  return m_pReader ? m_pReader->GetGlobalDataJson() : QString();
}

void VexoReaderActiveX::SetGlobalData(QString global_data) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetGlobalData()");
  m_pReader->SetGlobalDataJson(global_data);
}

QString VexoReaderActiveX::GetSubjectData() {
  return m_pReader ? m_pReader->GetSubjectDataJson() : QString();
}

void VexoReaderActiveX::SetSubjectData(QString subject_data) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetSubjectData()");
  m_pReader->SetSubjectDataJson(subject_data);
}

QString VexoReaderActiveX::GetSASData() {
  return m_pReader ? m_pReader->GetSASDataJson() : QString();
}

void VexoReaderActiveX::SetSASData(QString sas_data) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetSASData()");
  m_pReader->SetSASDataJson(sas_data);
}

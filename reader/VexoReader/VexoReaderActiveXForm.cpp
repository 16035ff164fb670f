// The page's field value, form data, field name and field list methods, and
// the form-wide runs it asks for.
#include <json/json.h>

#include <QFileInfo>

#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_export.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_stream.h"

namespace {

const uint32_t kFileSelectFlag = 0x100000;

QByteArray U8(const QString& text) { return text.toUtf8(); }

// The focused widget of the document, or null.
CRF_Widget* FocusedWidget(CRF_Document* doc) {
  CRF_Annot* annot = doc ? doc->GetFocusAnnot() : nullptr;
  if (!annot || annot->GetType() != "Widget") return nullptr;
  return static_cast<CRF_Widget*>(annot);
}

// The cells of a CSV attachment: tabs count as commas and line ends are no
// separators, so the cells of several lines run on.
QStringList ReadCSVData(const QByteArray& bytes) {
  int end = bytes.indexOf('\0');
  QString text = QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
  text.replace(QLatin1Char('\t'), QLatin1Char(','));
  return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

pdf_dictionary* AttachedFileOf(pdf_form_field* field) {
  pdf_object* value = field ? field->GetFieldObjectValue() : nullptr;
  return value && value->GetType() == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(value)
                                                        : nullptr;
}

}  // namespace

// ------------------------------------------------------------ field values

bool VexoReaderActiveX::SetFieldValue(QString field, QString value) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SetFieldValue(%s, %s)", U8(field).constData(), U8(value).constData());
  return SetFieldValueOf(field, value, nullptr);
}

bool VexoReaderActiveX::SetFieldValueEx(QString field, QString value, QString modify_params) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SetFieldValueEx(%s, %s, %s)", U8(field).constData(), U8(value).constData(),
         U8(modify_params).constData());
  QByteArray params = U8(modify_params);
  return SetFieldValueOf(field, value, params.constData());
}

bool VexoReaderActiveX::SetFieldValueOf(const QString& field, const QString& value,
                                        const char* params) {
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  if (!form || !form->CanFillForm()) return false;
  vx_wstring name;
  if (!field.isEmpty()) {
    name = RF_QString2VXWS(field);
  } else {
    CRF_Widget* widget = FocusedWidget(doc);
    pdf_form_field* focused = widget ? widget->GetFormField() : nullptr;
    if (!focused) return false;
    name = focused->GetFullName();
  }
  doc->SetFocusAnnot(nullptr);
  int hw = 0;
  vx_wstring before = form->GetFieldValue(name, hw);
  // Missing, locked and refused fields are the form layer's false, and
  // only a value that changed marks the document.
  if (!form->SetFieldValue(name, RF_QString2VXWS(value), params)) return false;
  if (form->GetFieldValue(name, hw) != before) doc->SetModified(1, 1);
  return true;
}

bool VexoReaderActiveX::SetFieldFileData(QString field, QString file_name, QString file_data) {
  if (!m_pReader) return false;
  QByteArray data = QByteArray::fromBase64(file_data.toLatin1());
  // The file's content stays out of the log: its name and size only.
  RF_Log(RF_LOG_READER, "SetFieldFileData(%s, %s, %d bytes)", U8(field).constData(),
         U8(file_name).constData(), data.size());
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  if (!form || !form->CanFillForm() || !doc->GetPDFDocument()) return false;
  pdf_form_field* target = nullptr;
  CRF_Widget* widget = nullptr;
  if (!field.isEmpty()) {
    target = form->GetField(RF_QString2VXWS(field));
    if (!target || target->CountControls() < 1) return false;
    widget = form->GetWidget(target->GetControl(0));
  } else {
    widget = FocusedWidget(doc);
    target = widget ? widget->GetFormField() : nullptr;
  }
  if (!target || !widget || target->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD ||
      !(target->GetFieldFlags() & kFileSelectFlag))
    return false;
  if (doc->GetFocusAnnot()) doc->SetFocusAnnot(nullptr);

  pdf_document* pdf = doc->GetPDFDocument();
  vx_wstring newName = RF_QString2VXWS(file_name);
  vxi_stream_reader* stream = vxi_stream_reader::CreateMemoryStreamReader(
      reinterpret_cast<unsigned char*>(data.data()), static_cast<unsigned long>(data.size()), 0);
  if (!stream) return false;
  pdf_dictionary* existing = AttachedFileOf(target);
  vx_wstring oldName;
  pdf_dictionary* attached = nullptr;
  if (existing && existing->GetObjNum()) {
    // A replacement keeps the field's file dictionary.
    CRF_FileSpec fs(existing);
    oldName = fs.GetDA_F();
    if (fs.ReAttachFileStream(newName, stream)) attached = existing;
  } else {
    CRF_FileSpec fs(nullptr);
    if (fs.CreateFileSpecObj(pdf)) {
      if (fs.AttachFileStream(newName, stream))
        attached = fs.GetDict();
      else
        fs.DeleteFileSpecObj(pdf);
    }
  }
  delete stream;
  if (!attached) return false;
  int oldHW = target->IsFieldValueHW() ? 1 : 0;
  target->SetFieldFileObjectValue(attached, 0);
  int na = target->IsFieldNA() ? 1 : 0;
  int isVoid = target->IsFieldVoid() ? 1 : 0;
  pdf_datetime now;
  now.CurrentSystem();
  doc->AddDocumentModifyRecord(nullptr, now, 1, 0, target->GetFullName(),
                               target->GetAlternateName(), oldName, na, isVoid, oldHW, newName, na,
                               isVoid, target->IsFieldValueHW() ? 1 : 0, vx_wstring());
  widget->ResetAppearance();

  if (widget->IsData() && !widget->GetDataFNS().IsEmpty() &&
      QFileInfo(file_name).suffix().toLower() == QLatin1String("csv")) {
    const QStringList names =
        RF_VXWS2QString(widget->GetDataFNS().c_str()).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const QStringList cells = ReadCSVData(data);
    for (int i = 0; i < names.size() && i < cells.size(); i++)
      if (!names[i].isEmpty())
        form->SetFieldValue(RF_QString2VXWS(names[i]), RF_QString2VXWS(cells[i]), nullptr);
  }
  doc->SetModified(1, 1);
  return true;
}

QString VexoReaderActiveX::GetFieldValue(QString field) {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetFieldValue(%s)", U8(field).constData());
  QString type;
  return FieldValueAndType(field, &type);
}

QString VexoReaderActiveX::GetFieldType(QString field) {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetFieldType(%s)", U8(field).constData());
  QString type;
  FieldValueAndType(field, &type);
  return type;
}

QString VexoReaderActiveX::FieldValueAndType(const QString& field, QString* type) {
  CRF_Document* doc = CurrentDocument();
  if (!doc) return QString();
  vx_wstring name;
  if (!field.isEmpty()) {
    name = RF_QString2VXWS(field);
  } else {
    CRF_Widget* widget = FocusedWidget(doc);
    pdf_form_field* focused = widget ? widget->GetFormField() : nullptr;
    if (focused) name = focused->GetFullName();
  }
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  if (name.IsEmpty() || !form) return QString();
  vx_string kind;
  int hw = 0;
  vx_wstring value = form->GetFieldValue(name, kind, hw);
  *type = QString::fromUtf8(kind.c_str(), kind.GetLength());
  return RF_VXWS2QString(value.c_str());
}

QString VexoReaderActiveX::GetCurrentFieldName() {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetCurrentFieldName()");
  CRF_Widget* widget = FocusedWidget(CurrentDocument());
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  return field ? RF_VXWS2QString(field->GetFullName().c_str()) : QString();
}

bool VexoReaderActiveX::SelectField(QString field) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SelectField(%s)", U8(field).constData());
  return m_pReader->SelectField(field);
}

// ------------------------------------------------------------ form data

QString VexoReaderActiveX::AllFieldNamesJson(CRF_Document* doc) {
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  if (!form) return QString();
  vx_objectarray_tmpl<vx_wstring> names;
  form->GetAllFieldNames(names);
  Json::Value root(Json::arrayValue);
  for (int i = 0; i < names.GetSize(); i++) {
    vx_string bytes = names[i].UTF8Encode();
    root.append(std::string(bytes.c_str(), bytes.GetLength()));
  }
  return QString::fromStdString(Json::StyledWriter().write(root));
}

QString VexoReaderActiveX::GetAllFieldNames() {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetAllFieldNames()");
  return AllFieldNamesJson(CurrentDocument());
}

QString VexoReaderActiveX::GetFieldStates() {
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  return form ? form->GetFieldStates() : QString();
}

QString VexoReaderActiveX::GetFormData() {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetFormData()");
  CRF_Document* doc = CurrentDocument();
  if (!doc || !doc->GetPDFDocument()) return QString();
  QString name = get_FileName();
  if (name.isEmpty()) name = QFileInfo(RF_VXWS2QString(doc->GetFilePath().c_str())).fileName();
  vx_string data = RF_GetFormData(doc->GetPDFDocument(), RF_QString2VXWS(name).c_str());
  return QString::fromUtf8(data.c_str(), data.GetLength());
}

bool VexoReaderActiveX::SetFormData(QString form_data) {
  if (!m_pReader) return false;
  // The data are the patient's: only the call reaches the log.
  RF_Log(RF_LOG_READER, "SetFormData()");
  return m_pReader->SetFormData(form_data);
}

bool VexoReaderActiveX::SetFormDataEx(QString form_data, QString modify_params) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SetFormDataEx()");
  return m_pReader->SetFormDataEx(form_data, modify_params.isNull() ? QString("") : modify_params);
}

QString VexoReaderActiveX::GetModifiedData() {
  CRF_Document* doc = CurrentDocument();
  if (!doc) return QString();
  vx_string data = doc->GetModifiedData();
  return QString::fromUtf8(data.c_str(), data.GetLength());
}

QString VexoReaderActiveX::GetExportName(QString field) {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetExportName(%s)", U8(field).constData());
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
  if (!config) return QString();
  pdf_form_field* target = form->GetField(RF_QString2VXWS(field));
  if (!target) return QString();
  vx_wstring fullName = target->GetFullName();
  vxi_xml2_node* entry = config->GetField(fullName.c_str());
  if (!entry) return QString();
  vx_wstring exportName = CRF_FCField(entry).GetExportName();
  return RF_VXWS2QString(exportName.IsEmpty() ? fullName.c_str() : exportName.c_str());
}

QString VexoReaderActiveX::GetAltName(QString field) {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetAltName(%s)", U8(field).constData());
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  pdf_form_field* target = form ? form->GetField(RF_QString2VXWS(field)) : nullptr;
  return target ? RF_VXWS2QString(target->GetAlternateName().c_str()) : QString();
}

QString VexoReaderActiveX::GetFieldsJson() {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetFieldsJson()");
  return m_pReader->GetFieldsJson();
}

QString VexoReaderActiveX::GetExportFieldsJson() {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetExportFieldsJson()");
  return m_pReader->GetExportFieldsJson();
}

QString VexoReaderActiveX::GetFieldJson(QString field) {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetFieldJson(%s)", U8(field).constData());
  return field.isEmpty() ? QString() : m_pReader->GetFieldJson(field);
}

QString VexoReaderActiveX::GetModRecords() {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetModRecords()");
  return m_pReader->GetModRecords();
}

// ------------------------------------------------------------ field lists

void VexoReaderActiveX::SetMaskFields(QString mask_fields) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetMaskFields(%s)", U8(mask_fields).constData());
  m_pReader->SetMaskFields(mask_fields);
}

QString VexoReaderActiveX::GetMaskFields() {
  return m_pReader ? m_pReader->GetMaskFields() : QString();
}

void VexoReaderActiveX::ClearMaskFields() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearMaskFields()");
  m_pReader->ClearMaskFields();
}

void VexoReaderActiveX::SetFrozenFields(QString frozen_fields) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetFrozenFields(%s)", U8(frozen_fields).constData());
  m_pReader->SetFrozenFields(frozen_fields);
}

QString VexoReaderActiveX::GetFrozenFields() {
  return m_pReader ? m_pReader->GetFrozenFields() : QString();
}

void VexoReaderActiveX::ClearFrozenFields() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearFrozenFields()");
  m_pReader->CRF_Reader::ClearFrozenFields();
}

void VexoReaderActiveX::SetExternalLockedFields(QString external_locked_fields) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetExternalLockedFields(%s)", U8(external_locked_fields).constData());
  m_pReader->SetExternalLockedFields(external_locked_fields);
}

QString VexoReaderActiveX::GetExternalLockedFields() {
  return m_pReader ? m_pReader->GetExternalLockedFields() : QString();
}

void VexoReaderActiveX::ClearExternalLockedFields() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearExternalLockedFields()");
  m_pReader->CRF_Reader::ClearExternalLockedFields();
}

void VexoReaderActiveX::SetFieldPermissions(QString field_permissions) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetFieldPermissions(%s)", U8(field_permissions).constData());
  m_pReader->CRF_Reader::SetFieldPermissions(field_permissions);
}

QString VexoReaderActiveX::GetFieldPermissions() {
  return m_pReader ? m_pReader->CRF_Reader::GetFieldPermissions() : QString();
}

void VexoReaderActiveX::ClearFieldPermissions() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearFieldPermissions()");
  m_pReader->CRF_Reader::ClearFieldPermissions();
}

void VexoReaderActiveX::SetSelectedFields(QString selected_fields) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetSelectedFields(%s)", U8(selected_fields).constData());
  m_pReader->SetSelectedFieldsJson(selected_fields);
}

QString VexoReaderActiveX::GetSelectedFields() {
  return m_pReader ? m_pReader->GetSelectedFieldsJson() : QString();
}

void VexoReaderActiveX::ClearSelectedFields() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearSelectedFields()");
  m_pReader->UnselectAllFields();
}

void VexoReaderActiveX::ClearForm() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearForm()");
  CRF_Document* doc = CurrentDocument();
  if (CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr) form->ClearForm();
}

void VexoReaderActiveX::ExecCalculate() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ExecCalculate()");
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  if (!form) return;
  form->OnResetQueryStates();
  form->OnLogicalControl(nullptr);
  form->OnCalculate(nullptr);
  form->OnLogicalVerify(nullptr);
}

void VexoReaderActiveX::ExecLogicalVerify() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ExecLogicalVerify()");
  CRF_Document* doc = CurrentDocument();
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  if (!form) return;
  form->OnResetQueryStates();
  form->OnLogicalControl(nullptr);
  form->OnLogicalVerify(nullptr);
}

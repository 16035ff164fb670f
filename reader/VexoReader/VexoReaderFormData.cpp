// Form data and fields as the page drives them: values pushed as a JSON
// object, field reports, selection, masks, scrolling to a field, scanner
// input and the values of earlier visits from the server.
#include <json/json.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_sigfield.h"

namespace {

// The parser takes a byte range, so the end comes from the UTF-8 size, not from the number of
// characters; bytes must stay alive until the parse returns.
bool ParseJson(const QString& text, Json::Value& out) {
  QByteArray bytes = text.toUtf8();
  Json::CharReaderBuilder builder;
  return RF_ParseJson(builder, bytes.constData(), bytes.constData() + bytes.size(), out);
}

}  // namespace

// For example, 2.50 gives "2.5", 1e3 gives "1000" and 1234567.5 gives "1.23457e+06". Null,
// booleans, arrays and objects give an empty text, which SetFormDataEx passes on as the field's
// new value.
QString VexoReader::FormDataValueText(const Json::Value& value) {
  // By how the JSON text wrote it: an integer keeps all its digits (also
  // past the 32-bit range), a number with a fraction or an exponent reads
  // as printf's %g, even when its value is whole.
  switch (value.type()) {
    case Json::stringValue:
      return QString::fromStdString(value.asString());
    case Json::intValue:
      return QString::number(static_cast<qlonglong>(value.asInt64()));
    case Json::uintValue:
      return QString::number(static_cast<qulonglong>(value.asUInt64()));
    case Json::realValue:
      return QString::number(value.asDouble(), 'g', 6);
    default:
      return QString();
  }
}

// The null QString means that no parameters were given; an empty but non-null one would count as
// given.
bool VexoReader::SetFormData(const QString& json) { return SetFormDataEx(json, QString()); }

// True means that the JSON object was worked through, not that a value changed: names that
// PutFieldValue turns down are passed over without a report.
bool VexoReader::SetFormDataEx(const QString& json, const QString& modifyParams) {
  VexoPDFViewer* frame = GetActivePDFViewer();
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (!IsDocumentFillable(doc)) return false;
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  if (!form || json.isEmpty()) return false;
  Json::Value root;
  if (!ParseJson(json, root) || !root.isObject()) return false;
  // Focus is dropped only once the text has proved to be a JSON object, so rejected input leaves
  // it where it was.
  doc->SetFocusAnnot(nullptr);

  // isNull() and not isEmpty(): with "" the parameters are still parsed and handed to the records,
  // while a null string makes PutFieldValue get a null pointer.
  const bool withParams = !modifyParams.isNull();
  QByteArray paramsBytes = modifyParams.toUtf8();
  RF_ModifyParams params;
  // Values missing from the text take the reader's.
  if (withParams) RF_ParseModifyParams(this, paramsBytes.constData(), params);
  bool changed = false;
  // jsoncpp lists the names sorted, so fields are set in name order and not in the order of the
  // text.
  for (const std::string& member : root.getMemberNames()) {
    if (member.empty()) continue;
    vx_wstring name = vx_wstring::FromUTF8(member.c_str(), static_cast<int>(member.size()));
    // The last argument is false, so a field the user could not type into can still be set from
    // here; locked and signature fields are refused all the same.
    if (PutFieldValue(doc, form, name, RF_QString2VXWS(FormDataValueText(root[member])),
                      withParams ? &params : nullptr, false))
      changed = true;
  }
  FinishFieldValues(doc, form, changed);
  return true;
}

// Either permission bit is enough: 0x120 is 0x20 (bit 6) plus 0x100 (bit 9), so permissions of
// 0x100 pass and 0x04 do not. A null document gives false, which spares callers their own test.
bool VexoReader::IsDocumentFillable(CRF_Document* doc) const {
  return doc && IsFillPermissionOn() && !doc->IsFileReadOnly() && doc->IsInitialized() &&
         (doc->GetPermissions() & 0x120) != 0;
}

// Sets one field and records the change. False stands alike for an unknown, signature or locked
// field, one barred by userFillable, and a value that stays the same. The form-wide runs and the
// modified mark are left to FinishFieldValues, which must follow the last call of a batch.
bool VexoReader::PutFieldValue(CRF_Document* doc, CRF_InterForm* form, const vx_wstring& name,
                               const vx_wstring& text, void* modifyParams, bool userFillable) {
  pdf_form_field* field = form->GetField(name);
  if (!field || field->GetFieldType() == PDF_FIELDTYPE_SIGNATURE || form->IsFieldLocked(name))
    return false;
  if (userFillable && !FieldUserFillable(form, field)) return false;
  vx_string oldType;
  int oldHW = 0;
  // The old value and its oldHW have to be read before SetFieldValue replaces them, as the record
  // needs both sides.
  vx_wstring oldValue = form->GetFieldValue(field, oldType, oldHW);
  vx_wstring formatted = form->OnFieldFormat(field, text);
  // The comparison uses the formatted text, so input that differs only until it is formatted
  // writes nothing and adds no record.
  if (formatted == oldValue) return false;
  field->SetFieldValue(formatted, 0, 0);
  form->ResetFieldAppearance(field, nullptr, 1, -1);
  int na = field->IsFieldNA() ? 1 : 0;
  int isVoid = field->IsFieldVoid() ? 1 : 0;
  vx_string newType;
  int newHW = 0;
  // The new value is read back from the form instead of reusing formatted, so both sides of the
  // record come from the same call, each with its own HW number.
  vx_wstring newValue = form->GetFieldValue(field, newType, newHW);
  pdf_datetime now;
  now.CurrentSystem();
  doc->AddDocumentModifyRecord(modifyParams, now, 1, 0, field->GetFullName(),
                               field->GetAlternateName(), oldValue, na, isVoid, oldHW, newValue, na,
                               isVoid, newHW, vx_wstring());
  return true;
}

bool VexoReader::FieldUserFillable(CRF_InterForm* form, pdf_form_field* field) {
  // One control the user could type into is enough; a field no page shows
  // is not one the user could fill.
  for (int i = 0; i < field->CountControls(); i++) {
    pdf_form_control* control = field->GetControl(i);
    // A control without a widget is passed over, and the search goes on with the next one.
    CRF_Widget* widget = control ? form->GetWidget(control) : nullptr;
    if (widget && PFF_WidgetCanFill(widget)) return true;
  }
  return false;
}

// Closes a batch of PutFieldValue calls; changed must be true if any of them returned true, since
// only then is the document marked modified and its views updated. A batch of twenty names thus
// costs one round of the runs below, not twenty.
void VexoReader::FinishFieldValues(CRF_Document* doc, CRF_InterForm* form, bool changed) {
  // The form-wide runs come once, whether or not a value changed.
  form->OnResetQueryStates();
  form->OnLogicalControl(nullptr);
  form->OnCalculate(nullptr);
  form->OnLogicalVerify(nullptr);
  if (changed) {
    doc->SetModified(1, 0);
    doc->UpdateAllViews(nullptr);
  }
}

// A null string means that there is no active frame, document or form to ask.
QString VexoReader::GetFieldsJson() {
  VexoPDFViewer* frame = GetActivePDFViewer();
  CRF_InterForm* form =
      frame && frame->GetDocument() ? RF_GetInterForm(frame->GetDocument(), 1) : nullptr;
  return form ? form->GetFieldsJson() : QString();
}

QString VexoReader::GetFieldJson(const QString& name) {
  VexoPDFViewer* frame = GetActivePDFViewer();
  CRF_InterForm* form =
      frame && frame->GetDocument() ? RF_GetInterForm(frame->GetDocument(), 1) : nullptr;
  return form ? form->GetFieldJson(RF_QString2VXWS(name)) : QString();
}

QString VexoReader::GetExportFieldsJson() {
  VexoPDFViewer* frame = GetActivePDFViewer();
  CRF_InterForm* form =
      frame && frame->GetDocument() ? RF_GetInterForm(frame->GetDocument(), 1) : nullptr;
  return form ? form->GetExportFieldsJson() : QString();
}

QString VexoReader::GetModRecords() {
  VexoPDFViewer* frame = GetActivePDFViewer();
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (!doc || !doc->GetPDFDocument()) return QString();
  vx_string xml = CRF_ModifyRecords::LoadFromPDFDocument(doc->GetPDFDocument());
  return QString::fromUtf8(xml.c_str(), xml.GetLength());
}

// With multiple selection on, the name joins the reader's own selection and the views are updated;
// otherwise the field's first control becomes the document's selected annotation. Only the second
// way needs a control with a widget.
bool VexoReader::SelectField(const QString& name) {
  VexoPDFViewer* frame = GetActivePDFViewer();
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (name.isEmpty() || !doc) return false;
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  pdf_interactive_form* pdf = form ? form->GetPDFInterForm() : nullptr;
  if (!pdf) return false;
  vx_wstring wide = RF_QString2VXWS(name);
  pdf_form_field* field = pdf->GetField(0, wide);
  if (!field) return false;
  if (IsFieldMultiSelection()) {
    // The class name is needed, as this method hides the base class's method of the same name.
    CRF_Reader::SelectField(wide);
    doc->UpdateAllViews(nullptr);
    return true;
  }
  if (field->CountControls() < 1) return false;
  CRF_Widget* widget = form->GetWidget(field->GetControl(0));
  if (!widget) return false;
  doc->SetSelectedAnnot(widget);
  return true;
}

void VexoReader::SetMaskFields(const QString& json) {
  // The base class's method is called by its full name because the window's own ClearMaskFields
  // would also update the views, before the new set is in.
  CRF_Reader::ClearMaskFields();
  if (json.isEmpty()) return;
  // Text that is no array leaves the set empty.
  CRF_Reader::SetMaskFields(json);
  if (CRF_Document* doc = GetCurrentDocument()) doc->UpdateAllViews(nullptr);
}

void VexoReader::ClearMaskFields() {
  CRF_Reader::ClearMaskFields();
  if (CRF_Document* doc = GetCurrentDocument()) doc->UpdateAllViews(nullptr);
}

// Goes to the field's first control, finding the page through the P entry of its widget
// dictionary; without that entry the result is false.
bool VexoReader::GotoField(const QString& name) {
  VexoPDFViewer* frame = GetActivePDFViewer();
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (name.isEmpty() || !doc || !doc->GetPDFDocument()) return false;
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  pdf_interactive_form* pdf = form ? form->GetPDFInterForm() : nullptr;
  if (!pdf) return false;
  pdf_form_field* field = pdf->GetField(0, RF_QString2VXWS(name));
  if (!field || field->CountControls() < 1) return false;
  pdf_form_control* control = field->GetControl(0);
  pdf_dictionary* widget = control ? control->GetWidget() : nullptr;
  pdf_dictionary* page = widget ? widget->GetDict("P") : nullptr;
  // The destination below refers to the page by object number, so a page that has none cannot be
  // its target.
  if (!page || !page->GetObjNum()) return false;
  pdf_rect rect = control->GetRect();
  // The field's top edge two centimetres below the top of the view.
  pdf_array* dest = new pdf_array;
  dest->AddReference(doc->GetPDFDocument(), page->GetObjNum());
  dest->AddName("XYZ");
  dest->AddNumber(rect.left);
  // PDF coordinates grow upwards, so adding moves the target above the field: 2 / 2.54 * 72 is
  // about 56.69 points, and a field with its top at 700 puts the view's top at 756.69.
  dest->AddNumber(rect.top + 56.692913f);
  // A null zoom in an XYZ destination keeps the current zoom.
  dest->Add(pdf_object::CreateNull());
  pdf_dest target(dest);
  CRF_DocView* view = frame->GetPDFView();
  int result = view ? view->GotoPage(target) : 0;
  // Released only after GotoPage, because target was made from this array; the path without a view
  // comes through here too.
  dest->Release();
  return result != 0;
}

// Asks the server at m_wsHURL for earlier values by the document's RZBH and hands the XML in its
// answer to the form. It blocks until the reply is finished or the wait ends. Child documents are
// turned away at once, and every check comes before the request, so a document that cannot be
// filled causes no traffic.
bool VexoReader::ImportHistoryFormData() {
  VexoPDFViewer* frame = GetActivePDFViewer();
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (!doc || doc->GetParentDocument() || !doc->GetPDFDocument()) return false;
  CRF_App* app = CRF_App::Get();
  QNetworkAccessManager* manager = app ? app->GetNetworkAccessManager() : nullptr;
  if (!manager) return false;
  vx_wstring rzbh = pdf_signature_field::GetRZBH(doc->GetPDFDocument());
  if (rzbh.IsEmpty() || !IsDocumentFillable(doc)) return false;
  CRF_InterForm* form = RF_GetInterForm(doc, 0);
  if (!form || !form->GetPDFInterForm() || form->GetPDFInterForm()->CountFields(vx_wstring()) < 1)
    return false;
  // Without an address there is nobody to ask.
  if (m_wsHURL.IsEmpty()) return false;
  QUrl url(RF_VXWS2QString(m_wsHURL.c_str()));
  if (!url.isValid()) return false;
  QUrlQuery query(url);
  // Items already in the address stay, as the query starts from them. The value is encoded first
  // so that its own separators do not split the query: "A&B" is sent as "A%26B".
  query.addQueryItem(QStringLiteral("RZBH"),
                     QString::fromUtf8(QUrl::toPercentEncoding(RF_VXWS2QString(rzbh.c_str()))));
  url.setQuery(query);

  RF_Log_UrlStart(RF_LOG_GENERAL, "ImportHistoryFormData", url);
  QNetworkReply* reply = manager->get(QNetworkRequest(url));
  // A reply that has already failed or finished is not waited for.
  if (reply->error() == QNetworkReply::NoError && !reply->isFinished())
    CRF_Network::WaitForReplyFinished(nullptr, reply, false, app->GetNetworkTimeout(), false);
  // Without an HTTP status the attribute converts to 0, which the test for 200 below turns down.
  int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  RF_Log_UrlEnd(RF_LOG_GENERAL, "ImportHistoryFormData", url, status);
  bool result = false;
  if (reply->error() == QNetworkReply::NoError && status == 200) {
    QByteArray body = reply->readAll();
    Json::Value root;
    Json::CharReaderBuilder builder;
    // The order matters: jsoncpp's lookup by name needs an object, so isObject() has to come
    // before root["status"].
    if (!body.isEmpty() &&
        RF_ParseJson(builder, body.constData(), body.constData() + body.size(), root) &&
        root.isObject() && root["status"].isString() && root["status"].asString() == "success") {
      // A missing "form_data" reads as a null value, which is no string, so result stays false.
      const Json::Value& data = root["form_data"];
      if (data.isString()) {
        std::string xml = data.asString();
        result = form->ImportHistoryFormData(xml.c_str(), static_cast<int>(xml.size())) != 0;
      }
    }
  }
  reply->deleteLater();
  // Other handlers can run in here, so after this call only the local result is used and no longer
  // the frame, document or form.
  QCoreApplication::processEvents();
  return result;
}

void VexoReader::BarcodeInput(const QString& text) {
  CRF_Document* doc = GetCurrentDocument();
  if (!doc) return;
  // toUcs4 joins surrogate pairs, so a character outside the basic plane arrives as one code. A
  // carriage return is replaced: "12\r" sends 49, 50 and 0x1000004.
  for (uint code : text.toUcs4()) doc->OnChar(code == 13 ? 0x1000004u : code, 1, 0);
}

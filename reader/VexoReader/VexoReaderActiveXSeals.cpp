// The page's signature data, seal, mark, external-mode and input methods,
// and the saving of a verified seal password at certPassURL.
#include <json/json.h>
#include <openssl/crypto.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "VexoLoadCertsThread.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/network/rf_network.h"
#include "framework/network/rf_network_support.h"
#include "framework/reader/rf_app.h"
#include "framework/security/rf_seal.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_interform.h"

namespace {

std::string Utf8(const vx_wstring& text) {
  vx_string bytes = text.UTF8Encode();
  return std::string(bytes.c_str(), bytes.GetLength());
}

std::string Bytes(const vx_string& text) { return std::string(text.c_str(), text.GetLength()); }

// One signature as the page reads it (flags as 0 or 1).
Json::Value SignatureData(CSG_SignatureField* field, CSG_SignatureV* value, CRF_Widget* widget) {
  Json::Value out(Json::objectValue);
  pdf_form_field* formField = widget->GetFormField();
  out["name"] = formField ? Utf8(formField->GetFullName()) : std::string();
  out["signer"] = Utf8(value->GetSignerName());
  out["user_id"] = Utf8(value->GetUserID());
  out["user_name"] = Utf8(value->GetUserName());
  vx_wstring reason;
  value->GetReason(reason);
  out["reason"] = Utf8(reason);
  out["sign_date"] = Bytes(value->GetSignedTime().ToSystemDateTimeString());
  out["lock_fields"] = Utf8(field->GetLockedFields());
  out["serial_number"] = Bytes(value->GetSerialNumber());
  out["signature"] = Bytes(value->GetSignature());
  out["review_fields"] = widget->GetArbitraryReviewFields().toStdString();
  int review = widget->IsDirectiveReview() ? 1 : 0;
  std::string reviewField, oldValue, newValue;
  int na = 0, isVoid = 0, handwriting = 0;
  if (review) {
    reviewField = Utf8(widget->GetDirectiveReviewField());
    CRF_InterForm* form = widget->GetInterForm();
    pdf_form_field* reviewed = widget->GetDirectiveReview();
    if (form && reviewed) {
      vx_wstring name = reviewed->GetFullName();
      oldValue = Utf8(form->GetFieldValue(reviewed, handwriting));
      na = form->IsFieldNA(name) ? 1 : 0;
      isVoid = form->IsFieldVoid(name) ? 1 : 0;
    }
    vx_wstring confirmed;
    value->GetReviewVal(confirmed);
    newValue = Utf8(confirmed);
  }
  out["review"] = review;
  out["review_field"] = reviewField;
  out["old_val"] = oldValue;
  out["old_na"] = na;
  out["old_void"] = isVoid;
  out["old_hw"] = review ? (handwriting ? 1 : 0) : 0;
  out["new_val"] = newValue;
  out["new_na"] = na;
  out["new_void"] = isVoid;
  out["new_hw"] = 0;
  return out;
}

QString Write(const Json::Value& value) {
  Json::FastWriter writer;
  return QString::fromStdString(writer.write(value));
}

}  // namespace

// ------------------------------------------------------------ signature data

QString VexoReaderActiveX::GetSignatureData(QString signer) {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetSignatureData(%s)", signer.toUtf8().constData());
  CRF_Document* doc = CurrentDocument();
  CSG_Module* module = doc ? CSG_Module::FromReader(m_pReader) : nullptr;
  CSG_Signatures* signatures = module ? CSG_Signatures::GetSignatures(doc, module) : nullptr;
  if (!signatures) return QString();
  Json::Value list;
  for (int i = 0; i < signatures->CountSignedSignatures(); i++) {
    CSG_SignatureField* field = signatures->GetSignedSignatureField(i);
    CSG_SignatureV* value = field ? field->GetSignature() : nullptr;
    if (!value || RF_VXWS2QString(value->GetSignerName().c_str()) != signer) continue;
    CRF_Widget* widget = dynamic_cast<CRF_Widget*>(field->GetDescWidget());
    if (!widget) continue;
    list.append(SignatureData(field, value, widget));
  }
  return Write(list);
}

QString VexoReaderActiveX::GetSignatureDataByField(QString name) {
  if (!m_pReader) return QString();
  RF_Log(RF_LOG_READER, "GetSignatureDataByField(%s)", name.toUtf8().constData());
  CRF_Document* doc = CurrentDocument();
  CSG_Module* module = doc ? CSG_Module::FromReader(m_pReader) : nullptr;
  CSG_Signatures* signatures = module ? CSG_Signatures::GetSignatures(doc, module) : nullptr;
  if (!signatures) return QString();
  vx_wstring wide = RF_QString2VXWS(name);
  for (int i = 0; i < signatures->CountSignedSignatures(); i++) {
    CSG_SignatureField* field = signatures->GetSignedSignatureField(i);
    CSG_SignatureV* value = field ? field->GetSignature() : nullptr;
    pdf_form_field* formField = value ? field->GetFormField() : nullptr;
    if (!formField || formField->GetFullName() != wide) continue;
    CRF_Widget* widget = dynamic_cast<CRF_Widget*>(field->GetDescWidget());
    return widget ? Write(SignatureData(field, value, widget)) : QString();
  }
  return QString();
}

// ------------------------------------------------------------ seals

bool VexoReaderActiveX::AddSeal(QString cert_json) {
  if (!m_pReader) return false;
  // The fingerprint password and templates never reach the log.
  RF_Log(RF_LOG_READER, "AddSeal(%s)", VexoSealRequest::LogText(cert_json).constData());
  if (cert_json.isEmpty()) return false;
  return m_pReader->AddSeal(cert_json);
}

void VexoReaderActiveX::RemoveSeal(QString cert_name) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "RemoveSeal(%s)", cert_name.toUtf8().constData());
  m_pReader->RemoveSeal(cert_name);
}

void VexoReaderActiveX::SetSealPass(QString cert_name, QString cert_pass) {
  // No log line: the password must not reach it.
  if (!m_pReader) return;
  m_pReader->SetSealPass(cert_name, cert_pass);
}

bool VexoReaderActiveX::BatchAddSeals(QString certs_json) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "BatchAddSeals(...)");
  if (certs_json.isEmpty()) return false;
  return m_pReader->BatchAddSeals(certs_json);
}

void VexoReaderActiveX::ClearSeals() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearSeals()");
  m_pReader->ClearSeals();
}

void VexoReaderActiveX::SetVisibleSeals(QString cert_names) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetVisibleSeals(%s)", cert_names.toUtf8().constData());
  m_pReader->SetVisibleSeals(cert_names);
}

void VexoReaderActiveX::ClearVisibleSeals() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearVisibleSeals()");
  m_pReader->ClearVisibleSeals();
}

// ------------------------------------------------------------ seal passwords

void VexoReaderActiveX::put_CertPassURL(QString url) {
  m_CertPassURL = url;
  emit certPassURLChanged(url);
}

bool VexoReaderActiveX::UploadCertPass(const QString& cert_name, const QString& cert_pass) {
  // The page event carries no password; the one just verified is the
  // seal's cached one.
  QString password = cert_pass;
  if (password.isEmpty() && m_pReader) {
    CRF_SealStore* store = m_pReader->GetSealStore();
    std::string cached = store ? store->GetSealPassword(RF_QString2VXWS(cert_name)) : std::string();
    password = QString::fromLocal8Bit(cached.data(), static_cast<int>(cached.size()));
    if (!cached.empty()) OPENSSL_cleanse(&cached[0], cached.size());
  }
  if (password.isEmpty()) return false;
  return SaveCertPass(cert_name, password);
}

bool VexoReaderActiveX::SaveCertPass(const QString& cert_name, const QString& cert_pass) {
  if (m_CertPassURL.isEmpty()) return false;
  QUrl url(m_CertPassURL);
  // A password leaves only over verified TLS.
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
    RF_Log(RF_LOG_GENERAL, "SaveCertPass: refused, the address is not https");
    return false;
  }
  CRF_App* app = CRF_App::Get();
  QNetworkAccessManager* manager = app ? app->GetNetworkAccessManager() : nullptr;
  if (!manager) return false;
  // Names may hold "&" or "=": every pair is percent-encoded. The server
  // undoes the fixed-key scramble of the password (no per-install key).
  QByteArray body =
      RF_NetFormEncodePairs({{QStringLiteral("cert_name"), cert_name},
                             {QStringLiteral("cert_pass"), RF_LegacyScramble(cert_pass)}});
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArray("application/x-www-form-urlencoded"));
  RF_NetSetRedirects(request, false);
  RF_Log_UrlStart(RF_LOG_GENERAL, "SaveCertPass", url);
  QNetworkReply* reply = manager->put(request, body);
  body.fill('\0');
  bool ok = false;
  if (reply->error() == QNetworkReply::NoError) {
    CRF_Network::WaitForReplyFinished(nullptr, reply, false, app->GetNetworkTimeout(), false);
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    RF_Log_UrlEnd(RF_LOG_GENERAL, "SaveCertPass", url, status);
    if (status == 200 && reply->error() == QNetworkReply::NoError) {
      QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
      ok = answer.isObject() &&
           answer.object().value(QLatin1String("status")).toString() == QLatin1String("success");
    }
  }
  reply->deleteLater();
  QCoreApplication::processEvents();
  return ok;
}

// ------------------------------------------------------------ external modes

void VexoReaderActiveX::SetExternalCustomMode(QString text, QString icon_data) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetExternalCustomMode(%s, ...)", text.toUtf8().constData());
  m_pReader->SetExternalCustomMode(text, icon_data);
}

void VexoReaderActiveX::SetExternalBackMode(QString text, QString icon_data) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetExternalBackMode(%s, ...)", text.toUtf8().constData());
  m_pReader->SetExternalBackMode(text, icon_data);
}

void VexoReaderActiveX::SetMarkMode(QString text, QString icon_data) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetMarkMode(%s, ...)", text.toUtf8().constData());
  m_pReader->SetMarkMode(text, icon_data);
}

// ------------------------------------------------------------ marks

void VexoReaderActiveX::AddMark(QString field) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "AddMark(%s)", field.toUtf8().constData());
  m_pReader->AddMark(field);
}

void VexoReaderActiveX::RemoveMark(QString field) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "RemoveMark(%s)", field.toUtf8().constData());
  m_pReader->RemoveMark(field);
}

void VexoReaderActiveX::ClearMarks() {
  if (!m_pReader) return;
  // Pages and support staff know the call by this line.
  RF_Log(RF_LOG_READER, "RemoveMarks()");
  m_pReader->ClearMarks();
}

QString VexoReaderActiveX::GetMarks() { return m_pReader ? m_pReader->GetMarks() : QString(); }

void VexoReaderActiveX::AddQueryMark(QString field) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "AddQueryMark(%s)", field.toUtf8().constData());
  AddMark(field);
}

void VexoReaderActiveX::RemoveQueryMark(QString field) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "RemoveQueryMark(%s)", field.toUtf8().constData());
  RemoveMark(field);
}

// ------------------------------------------------------------ input

void VexoReaderActiveX::LoadKeyboardLayout(QString klid) {
  // Keyboard layouts are the desktop's here: the call is only noted.
  RF_Log(RF_LOG_READER, "LoadKeyboardLayout(%s)", klid.toUtf8().constData());
}

bool VexoReaderActiveX::InsertText(QString text) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "InsertText(%s)", text.toUtf8().constData());
  return m_pReader->InsertText(text);
}

bool VexoReaderActiveX::BarcodeInput(QString text) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "BarcodeInput(%s)", text.toUtf8().constData());
  if (!m_pReader->GetCurrentDocument()) return false;
  m_pReader->BarcodeInput(text);
  return true;
}

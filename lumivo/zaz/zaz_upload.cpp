// The subject and record uploads and the image recognition upload.
#include <QStringList>

#include "framework/base/rf_json.h"
#include "zaz/zaz_client.h"
#include "zaz_request.h"

namespace {

// Fills the parts of a call that the file uploads share. Credentials stay at their default of
// true, so Send refuses plain http for the call unless the setting allows it or the caller clears
// the flag.
zaz::Call UploadCall(const char* name, QThread* thread, QNetworkAccessManager* manager,
                     const QString& baseUrl, const char* path, const zaz::Pairs& query,
                     const QString& fileName, const QByteArray& fileData) {
  zaz::Call call;
  call.name = name;
  call.thread = thread;
  call.manager = manager;
  call.baseUrl = baseUrl;
  // Send joins this to the base URL as plain text: "/record" becomes "/zuq/api/v1/record", and no
  // slash is added or removed between the two.
  call.path = QStringLiteral("/zuq/api/v1") + QLatin1String(path);
  call.query = query;
  // This flag alone makes Send post and wait as for an upload; the verb stays kGet and is not
  // looked at.
  call.upload = true;
  call.fileName = fileName;
  // Only the address is kept, so the caller's array must stay alive and unchanged until Send has
  // returned.
  call.fileData = &fileData;
  return call;
}

// Returns 0 on success and the caller's failure number otherwise. The code and message are written
// only when the server answered with a JSON object that is not a success; in the other cases they
// keep what the caller put in.
int UploadFile(const char* name, int failure, QThread* thread, QNetworkAccessManager* manager,
               const QString& baseUrl, const char* path, const QString& token,
               const QString& projectId, const char* descriptionKey, const QString& description,
               const QString& fileName, const QByteArray& fileData, int& code, QString& message) {
  // The description travels in the query under the name the caller gives, beside the token and
  // project; the file's bytes alone form the upload body.
  zaz::Call call = UploadCall(name, thread, manager, baseUrl, path,
                              {{QStringLiteral("token"), token},
                               {QStringLiteral("project_id"), projectId},
                               {QLatin1String(descriptionKey), description}},
                              fileName, fileData);
  zaz::Answer answer;
  Json::Value root;
  // The order matters: the answer is filled by Send, and the body is parsed only after a whole
  // HTTP 200. An error object sent with status 400 therefore ends here, its message unread.
  if (!zaz::Send(call, answer) || !zaz::Complete(answer) || !zaz::ParseObject(answer.body, root))
    return failure;
  if (zaz::IsSuccess(root)) return 0;
  // Becomes 0 when the server sends no integer code, so the return value, not this number, tells
  // success from failure.
  code = zaz::Code(root, "code");
  message = zaz::Text(root, "message");
  return failure;
}

// A scalar's text for the recognised fields; false for objects and arrays.
bool ScalarText(const Json::Value& value, QString& text) {
  switch (value.type()) {
    case Json::nullValue:
      // Null counts as a scalar with empty text: a recognised field that is null still gets its
      // entry.
      text.clear();
      return true;
    case Json::intValue:
      text = QString::number(value.asLargestInt());
      return true;
    case Json::uintValue:
      text = QString::number(value.asLargestUInt());
      return true;
    case Json::realValue:
      // Six significant digits: 2.5 gives "2.5", while 1234567.5 gives "1.23457e+06".
      text = QString::number(value.asDouble(), 'g', 6);
      return true;
    case Json::booleanValue:
      text = value.asBool() ? QStringLiteral("true") : QStringLiteral("false");
      return true;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      // The length comes from the two pointers, so a text with a zero byte inside is not cut
      // there.
      text = QString::fromUtf8(begin, static_cast<int>(end - begin));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Returns 0 for a recognised image and -28 for every failure; the message is set only when the
// server's JSON object reports no success. The caller's map is added to, not cleared first.
int ZAZ_OCRImageFile(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                     const QString& imageJson, const QString& fileName, const QByteArray& fileData,
                     QString& text, QMap<QString, QVariant>& fields, QString& html,
                     QString& message) {
  zaz::Call call = UploadCall("ZAZ_OCRImageFile", thread, manager, baseUrl, "/image_ocr",
                              {{QStringLiteral("image_json"), imageJson}}, fileName, fileData);
  // No password or token goes with an image.
  call.credentials = false;
  zaz::Answer answer;
  Json::Value root;
  // An answer that is not a JSON object is a failure: the capture screens
  // would otherwise show an empty recognition as a success.
  if (!zaz::Send(call, answer) || !zaz::Complete(answer) || !zaz::ParseObject(answer.body, root))
    return -28;
  if (!zaz::IsSuccess(root)) {
    message = zaz::Text(root, "message");
    return -28;
  }
  const Json::Value* result = RF_JsonMember(root, "ocr_result");
  // A success without a result leaves text, fields and html as the caller passed them.
  if (!result) return 0;
  // The shape of the result picks the output: an object fills the fields, a plain string the text.
  // Another shape, such as an array, fills neither and still counts as success.
  if (result->isObject()) {
    for (auto it = result->begin(); it != result->end(); ++it) {
      std::string key = it.name();
      QString value;
      // Members without a name and nested objects or arrays are passed over; the remaining ones
      // are still taken.
      if (key.empty() || !ScalarText(*it, value)) continue;
      fields.insert(QString::fromUtf8(key.data(), static_cast<int>(key.size())), value);
    }
  } else if (result->isString()) {
    ScalarText(*result, text);
  }
  const Json::Value* data = RF_JsonMember(root, "html_data");
  QString page;
  // Missing, null or nested page data all end as an empty page, which then replaces what the
  // caller had in html.
  if (!data || data->isNull() || !ScalarText(*data, page)) page.clear();
  html = page;
  return 0;
}

// Sends the subject as a query parameter with an empty body, no file being involved. Transport
// errors, bad JSON and a server refusal all give -19, with no message for the caller.
int ZAZ_UploadProjectSubject(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& projectId,
                             const QString& subjectJson) {
  zaz::Call call;
  call.name = "ZAZ_UploadProjectSubject";
  call.thread = thread;
  call.manager = manager;
  call.baseUrl = baseUrl;
  call.path = QStringLiteral("/zuq/api/v1/record_subject");
  call.query = {{QStringLiteral("token"), token},
                {QStringLiteral("project_id"), projectId},
                {QStringLiteral("subject_json"), subjectJson}};
  // Must be set here: without the upload flag Send goes by the verb, whose default is a GET.
  call.verb = zaz::kPost;
  zaz::Answer answer;
  Json::Value root;
  if (!zaz::Send(call, answer) || !zaz::SuccessObject(answer, root)) return -19;
  return 0;
}

int ZAZ_UploadProjectTrialRecordFile(QThread* thread, QNetworkAccessManager* manager,
                                     const QString& baseUrl, const QString& token,
                                     const QString& projectId, const QString& trialRecordJson,
                                     const QString& fileName, const QByteArray& fileData, int& code,
                                     QString& message) {
  // Each record upload passes its own failure number, here -20, so the result also tells which
  // operation failed.
  return UploadFile("ZAZ_UploadProjectTrialRecordFile", -20, thread, manager, baseUrl,
                    "/trial_record", token, projectId, "trial_record_json", trialRecordJson,
                    fileName, fileData, code, message);
}

int ZAZ_UploadProjectRecordFile(QThread* thread, QNetworkAccessManager* manager,
                                const QString& baseUrl, const QString& token,
                                const QString& projectId, const QString& recordJson,
                                const QString& fileName, const QByteArray& fileData, int& code,
                                QString& message) {
  return UploadFile("ZAZ_UploadProjectRecordFile", -21, thread, manager, baseUrl, "/record", token,
                    projectId, "record_json", recordJson, fileName, fileData, code, message);
}

int ZAZ_UploadProjectImageRecordFile(QThread* thread, QNetworkAccessManager* manager,
                                     const QString& baseUrl, const QString& token,
                                     const QString& projectId, const QString& imageRecordJson,
                                     const QString& fileName, const QByteArray& fileData, int& code,
                                     QString& message) {
  return UploadFile("ZAZ_UploadProjectImageRecordFile", -22, thread, manager, baseUrl,
                    "/image_record", token, projectId, "image_record_json", imageRecordJson,
                    fileName, fileData, code, message);
}

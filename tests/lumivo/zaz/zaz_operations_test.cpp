// Every operation of the REST client against the stand-in server, in one
// table: a success, the server's failures (HTTP 500, an HTML page, a
// "status" that is not the text "success", a missing or null payload, a
// 200 cut short), a closed port, a hang and an empty base URL. Each
// failure gives the operation's own code and leaves its outputs as they
// were; the requests arrive with their query keys in order.
#include <functional>

#include <gtest/gtest.h>

#include "zaz_test_fixture.h"

namespace {

using zaztest::Json;
using zaztest::Pairs;

struct Out {
  QByteArray file = "untouched file";
  QByteArray list = "prior\n";
  QByteArray list2 = "prior2\n";
  QString token = QStringLiteral("old-token");
  QString message = QStringLiteral("old message");
  QString text = QStringLiteral("old text");
  QString html = QStringLiteral("old html");
  int kind = 7;
  int code = 99;
  long difference = 4242;
  QMap<QString, QVariant> fields{{QStringLiteral("kept"), QStringLiteral("yes")}};
};

void ExpectSame(const Out& want, const Out& got) {
  EXPECT_EQ(want.file, got.file);
  EXPECT_EQ(want.list, got.list);
  EXPECT_EQ(want.list2, got.list2);
  EXPECT_EQ(want.token, got.token);
  EXPECT_EQ(want.message, got.message);
  EXPECT_EQ(want.text, got.text);
  EXPECT_EQ(want.html, got.html);
  EXPECT_EQ(want.kind, got.kind);
  EXPECT_EQ(want.code, got.code);
  EXPECT_EQ(want.difference, got.difference);
  EXPECT_EQ(want.fields, got.fields);
}

// How an operation reads its answer.
enum Kind : int {
  kFile,     // the raw body of a 200
  kList,     // a payload member appended as compact JSON
  kWhole,    // the whole answer appended
  kStatus,   // only "status"
  kUpload,   // multipart; a refusal fills code and message
  kLogin,    // a token, then an audit entry
  kAccount,  // the account object
  kTime,     // "date_time"
  kOcr,      // the recognition
};

enum Scenario : int {
  kSuccess,
  kHttp500,
  kHtml,
  kStatusTrue,
  kMissingPayload,
  kNullPayload,
  kCutShort,
  kClosedPort,
  kHang,
  kEmptyBase,
};

const char* ScenarioName(Scenario s) {
  static const char* names[] = {
      "success",      "HTTP 500",  "HTML",        "status true", "missing payload",
      "null payload", "cut short", "closed port", "hang",        "empty base"};
  return names[s];
}

using Call = std::function<int(const QString& base, Out& out)>;

struct Op {
  const char* name;
  int code;
  Kind kind;
  const char* route;  // "METHOD /path"
  QStringList keys;   // the query keys in order
  const char* payload;
  QJsonValue payloadValue;
  Call call;
  // The outputs of a success, from fresh ones.
  std::function<void(Out&)> success;
};

const QByteArray kFileBytes("%PDF-1.7 served bytes\n\x01\x02");
const QByteArray kHtmlPage("<html><body>Service unavailable</body></html>");

QJsonObject SuccessJson(const Op& op) {
  QJsonObject json{{"status", "success"}};
  if (op.payload) json.insert(op.payload, op.payloadValue);
  if (op.kind == kOcr) json.insert("html_data", "<b>read</b>");
  return json;
}

// The stand-in's answer for an operation in a scenario.
QJsonObject AnswerFor(const Op& op, Scenario scenario) {
  switch (scenario) {
    case kSuccess:
      if (op.kind == kFile)
        return QJsonObject{{"body_b64", QString::fromLatin1(kFileBytes.toBase64())},
                           {"headers", QJsonObject{{"Content-Type", "application/octet-stream"}}}};
      if (op.kind == kTime)
        return QJsonObject{
            {"server_time", QJsonObject{{"shift", -30}, {"zone_hours", 8}, {"suffix", "+08'00'"}}}};
      return QJsonObject{{"json", SuccessJson(op)}};
    case kHttp500:
      return QJsonObject{{"status", 500}, {"json", SuccessJson(op)}};
    case kHtml:
      return QJsonObject{{"body", QString::fromLatin1(kHtmlPage)},
                         {"headers", QJsonObject{{"Content-Type", "text/html"}}}};
    case kStatusTrue: {
      QJsonObject json = SuccessJson(op);
      json["status"] = true;
      json["code"] = 7;
      json["message"] = "refused";
      return QJsonObject{{"json", json}};
    }
    case kMissingPayload:
      return QJsonObject{{"json", QJsonObject{{"status", "success"}}}};
    case kNullPayload: {
      QJsonObject json{{"status", "success"}};
      if (op.payload) json.insert(op.payload, QJsonValue::Null);
      return QJsonObject{{"json", json}};
    }
    case kCutShort: {
      // A 200 that announces more than it sends, then goes silent.
      QJsonObject answer = AnswerFor(op, kSuccess);
      if (answer.contains("server_time"))
        answer = QJsonObject{
            {"json", QJsonObject{{"status", "success"}, {"date_time", "D:20240101120000+08'00'"}}}};
      answer["content_length"] = 100000;
      answer["stall_after"] = 1 << 20;
      answer["stall"] = 25;
      return answer;
    }
    case kHang:
    default:
      return QJsonObject{{"hang", 25}};
  }
}

const QString T = QStringLiteral("tok");

std::vector<Op> Operations() {
  std::vector<Op> ops;
  auto add = [&ops](Op op) { ops.push_back(std::move(op)); };
  QStringList tokenKeys{"token"};
  QStringList tokenProject{"token", "project_id"};
  QStringList fileKeys{"token", "uid", "project_id", "file_id", "file_type"};
  // Audit entries.
  add({"ZAZ_AddUserAuditLog",
       -23,
       kStatus,
       "POST /pas/api/v1/gcp_system_log",
       {"token", "uid", "project_id"},
       nullptr,
       QJsonValue(),
       [](const QString& b, Out&) {
         return ZAZ_AddUserAuditLog(nullptr, nullptr, b, T, "u1", "p1", "k", "a", "d");
       },
       [](Out&) {}});
  add({"ZAZ_AddAuditLog",
       -23,
       kStatus,
       "POST /pas/api/v1/gcp_system_log",
       {"token", "uid", "project_id"},
       nullptr,
       QJsonValue(),
       [](const QString& b, Out&) {
         // Only kind 1 is a subject.
         return ZAZ_AddAuditLog(nullptr, nullptr, b, T, "u1", 2, "p1", "k", "a", "d");
       },
       [](Out&) {}});
  add({"ZAZ_AddSubjectAuditLog",
       -101,
       kStatus,
       "POST /zuq/api/v1/gcp_sv_system_log",
       {"sv_token", "id_card", "project_id"},
       nullptr,
       QJsonValue(),
       [](const QString& b, Out&) {
         return ZAZ_AddSubjectAuditLog(nullptr, nullptr, b, T, "110", "p1", "k", "a", "d");
       },
       [](Out&) {}});
  // Recognition.
  add({"ZAZ_OCRImageFile",
       -28,
       kOcr,
       "POST /zuq/api/v1/image_ocr",
       {"image_json"},
       "ocr_result",
       QJsonObject{{"a", 1}},
       [](const QString& b, Out& o) {
         return ZAZ_OCRImageFile(nullptr, nullptr, b, "{\"project_id\":\"p1\"}", "shot.png",
                                 kFileBytes, o.text, o.fields, o.html, o.message);
       },
       [](Out& o) {
         o.fields.insert("a", "1");
         o.html = "<b>read</b>";
       }});
  // Logins, account, logout, time.
  add({"ZAZ_FetchToken",
       -2,
       kLogin,
       "GET /pas/api/v1/token",
       {"username", "password", "login_host"},
       "token",
       "T-user",
       [](const QString& b, Out& o) {
         return ZAZ_FetchToken(nullptr, nullptr, b, "ann", "pw", o.token, o.kind, o.message);
       },
       [](Out& o) {
         o.token = "T-user";
         o.kind = 0;
       }});
  add({"ZAZ_FetchUserToken",
       -2,
       kLogin,
       "GET /pas/api/v1/token",
       {"username", "password", "login_host"},
       "token",
       "T-user",
       [](const QString& b, Out& o) {
         return ZAZ_FetchUserToken(nullptr, nullptr, b, "ann", "pw", o.token, o.message);
       },
       [](Out& o) { o.token = "T-user"; }});
  add({"ZAZ_FetchSubjectToken",
       -100,
       kLogin,
       "GET /zuq/api/v1/sv_token",
       {"id_card", "password", "login_host"},
       "sv_token",
       "T-subject",
       [](const QString& b, Out& o) {
         return ZAZ_FetchSubjectToken(nullptr, nullptr, b, "110", "pw", o.token, o.message);
       },
       [](Out& o) { o.token = "T-subject"; }});
  add({"ZAZ_FetchUser", -26, kAccount, "POST /pas/api/v1/token", tokenKeys, "user",
       QJsonObject{{"name", "Ann"}, {"id", 5}},
       [](const QString& b, Out& o) {
         return ZAZ_FetchUser(nullptr, nullptr, b, T, "ann", 0, o.list);
       },
       [](Out& o) { o.list += "{\"id\":5,\"name\":\"Ann\"}\n"; }});
  add({"ZAZ_FetchUser subject",
       -26,
       kAccount,
       "POST /zuq/api/v1/sv_token",
       {"sv_token"},
       "dm",
       QJsonObject{{"NAME", "Bo"}, {"uid", 3}},
       [](const QString& b, Out& o) {
         return ZAZ_FetchUser(nullptr, nullptr, b, T, "110", 1, o.list);
       },
       [](Out& o) { o.list += "{\"NAME\":\"Bo\",\"real_name\":\"Bo\",\"uid\":\"110\"}\n"; }});
  add({"ZAZ_Logout", -24, kStatus, "DELETE /pas/api/v1/token", tokenKeys, nullptr, QJsonValue(),
       [](const QString& b, Out&) { return ZAZ_Logout(nullptr, nullptr, b, T); }, [](Out&) {}});
  // Before ZAZ_SyncTime: the shared route takes its answers.
  add({"ZAZ_CheckTime", -4, kTime, "GET /pas/api/v1/time_service", tokenKeys, "date_time",
       QJsonValue(),
       [](const QString& b, Out& o) { return ZAZ_CheckTime(nullptr, nullptr, b, T, o.difference); },
       [](Out& o) { o.difference = 30; }});
  add({"ZAZ_SyncTime", -3, kStatus, "GET /pas/api/v1/time_service", tokenKeys, nullptr,
       QJsonValue(), [](const QString& b, Out&) { return ZAZ_SyncTime(nullptr, nullptr, b, T); },
       [](Out&) {}});
  // Fetches.
  auto fileOp = [&](const char* name, int code, const char* route, QStringList keys,
                    std::function<int(const QString&, QByteArray&)> fetch) {
    add({name, code, kFile, route, keys, nullptr, QJsonValue(),
         [fetch](const QString& b, Out& o) { return fetch(b, o.file); },
         [](Out& o) { o.file = kFileBytes; }});
  };
  auto listOp = [&](const char* name, int code, const char* route, QStringList keys,
                    const char* payload, QJsonValue value,
                    std::function<int(const QString&, QByteArray&)> fetch) {
    QByteArray line =
        QJsonDocument::fromVariant(QVariantList{value.toVariant()}).toJson(QJsonDocument::Compact);
    line = line.mid(1, line.size() - 2) + "\n";  // the value alone
    add({name, code, kList, route, keys, payload, value,
         [fetch](const QString& b, Out& o) { return fetch(b, o.list); },
         [line](Out& o) { o.list += line; }});
  };
  fileOp(
      "ZAZ_FetchCACert", -5, "GET /pas/ds/data/simple_ca/cacert.pem", tokenKeys,
      [](const QString& b, QByteArray& f) { return ZAZ_FetchCACert(nullptr, nullptr, b, T, f); });
  fileOp("ZAZ_FetchUserPublicCert", -6, "GET /zuq/api/v1/project_file", fileKeys,
         [](const QString& b, QByteArray& f) {
           return ZAZ_FetchUserPublicCert(nullptr, nullptr, b, T, "u1", f);
         });
  fileOp("ZAZ_FetchUserPrivateCert", -7, "GET /zuq/api/v1/project_file", fileKeys,
         [](const QString& b, QByteArray& f) {
           return ZAZ_FetchUserPrivateCert(nullptr, nullptr, b, T, "u1", f);
         });
  fileOp(
      "ZAZ_FetchQVFormJS", -8, "GET /static/js/qv_form.js", tokenKeys,
      [](const QString& b, QByteArray& f) { return ZAZ_FetchQVFormJS(nullptr, nullptr, b, T, f); });
  listOp("ZAZ_FetchProjectList", -9, "GET /zuq/api/v1/record_project", tokenKeys, "project_list",
         QJsonArray{QJsonObject{{"id", "p1"}}}, [](const QString& b, QByteArray& l) {
           return ZAZ_FetchProjectList(nullptr, nullptr, b, T, l);
         });
  fileOp("ZAZ_FetchProjectJavascript", -10, "GET /zuq/api/v1/record_project_file", fileKeys,
         [](const QString& b, QByteArray& f) {
           return ZAZ_FetchProjectJavascript(nullptr, nullptr, b, T, "u1", "p1", f);
         });
  add({"ZAZ_FetchProjectDataSpec",
       -11,
       kWhole,
       "GET /zuq/api/v1/record_data_spec",
       {"token", "project_id", "list_only"},
       "data_check_list",
       QJsonArray{1},
       [](const QString& b, Out& o) {
         return ZAZ_FetchProjectDataSpec(nullptr, nullptr, b, T, "p1", o.list);
       },
       [](Out& o) { o.list += "{\"data_check_list\":[1],\"status\":\"success\"}\n"; }});
  listOp("ZAZ_FetchProjectDict", -12, "GET /zuq/api/v1/record_general_dictionary", tokenProject,
         "dictionary_list", QJsonObject{{"sex", QJsonArray{"M", "F"}}},
         [](const QString& b, QByteArray& l) {
           return ZAZ_FetchProjectDict(nullptr, nullptr, b, T, "p1", l);
         });
  listOp("ZAZ_FetchProjectForms", -13, "GET /zuq/api/v1/record_form", tokenProject, "form_list",
         QJsonArray{QJsonObject{{"fid", "f1"}}}, [](const QString& b, QByteArray& l) {
           return ZAZ_FetchProjectForms(nullptr, nullptr, b, T, "p1", l);
         });
  listOp("ZAZ_FetchProjectTrialContents", -14, "GET /zuq/api/v1/record_trial_content", tokenProject,
         "trial_contents", QJsonArray{QJsonObject{{"tc_id", 4}}},
         [](const QString& b, QByteArray& l) {
           return ZAZ_FetchProjectTrialContents(nullptr, nullptr, b, T, "p1", l);
         });
  listOp("ZAZ_FetchProjectSubjects", -16, "GET /zuq/api/v1/record_subject",
         {"token", "project_id", "status_list"}, "ps_list", QJsonArray{QJsonObject{{"s", "S1"}}},
         [](const QString& b, QByteArray& l) {
           return ZAZ_FetchProjectSubjects(nullptr, nullptr, b, T, "p1", l);
         });
  fileOp("ZAZ_FetchProjectFormFile", -15, "GET /zuq/api/v1/record_project_file",
         {"token", "uid", "project_id", "file_id", "file_type", "afid"},
         [](const QString& b, QByteArray& f) {
           return ZAZ_FetchProjectFormFile(nullptr, nullptr, b, T, "u1", "p1", "f1", f);
         });
  add({"ZAZ_FetchProjectTrialRecords", -17, kList, "GET /zuq/api/v1/trial_record", tokenProject,
       "trial_records", QJsonArray{QJsonObject{{"taid", "a1"}}},
       [](const QString& b, Out& o) {
         return ZAZ_FetchProjectTrialRecords(nullptr, nullptr, b, T, "p1", o.list, o.list2);
       },
       [](Out& o) { o.list += "[{\"taid\":\"a1\"}]\n"; }});
  fileOp("ZAZ_FetchProjectTrialRecordFile", -18, "GET /zuq/api/v1/project_file", fileKeys,
         [](const QString& b, QByteArray& f) {
           QMap<QString, QVariant> record{{"taid", "a1"}};
           return ZAZ_FetchProjectTrialRecordFile(nullptr, nullptr, b, T, "u1", "p1", record, f);
         });
  // Uploads.
  add({"ZAZ_UploadProjectSubject",
       -19,
       kStatus,
       "POST /zuq/api/v1/record_subject",
       {"token", "project_id", "subject_json"},
       nullptr,
       QJsonValue(),
       [](const QString& b, Out&) {
         return ZAZ_UploadProjectSubject(nullptr, nullptr, b, T, "p1", "{\"s\":1}");
       },
       [](Out&) {}});
  auto uploadOp = [&](const char* name, int code, const char* route, const char* key,
                      decltype(&ZAZ_UploadProjectRecordFile) upload) {
    add({name,
         code,
         kUpload,
         route,
         {"token", "project_id", key},
         nullptr,
         QJsonValue(),
         [upload](const QString& b, Out& o) {
           return upload(nullptr, nullptr, b, T, "p1", "{\"r\":1}", "r.pdf", kFileBytes, o.code,
                         o.message);
         },
         [](Out&) {}});
  };
  uploadOp("ZAZ_UploadProjectTrialRecordFile", -20, "POST /zuq/api/v1/trial_record",
           "trial_record_json", ZAZ_UploadProjectTrialRecordFile);
  uploadOp("ZAZ_UploadProjectRecordFile", -21, "POST /zuq/api/v1/record", "record_json",
           ZAZ_UploadProjectRecordFile);
  uploadOp("ZAZ_UploadProjectImageRecordFile", -22, "POST /zuq/api/v1/image_record",
           "image_record_json", ZAZ_UploadProjectImageRecordFile);
  return ops;
}

class ZazOperationsTest : public zaztest::ZazTest {};

TEST_F(ZazOperationsTest, EveryOperationInEveryCase) {
  std::vector<Op> ops = Operations();
  const Scenario scenarios[] = {kSuccess,     kHttp500,  kHtml,       kStatusTrue, kMissingPayload,
                                kNullPayload, kCutShort, kClosedPort, kHang,       kEmptyBase};
  for (Scenario scenario : scenarios) {
    SCOPED_TRACE(ScenarioName(scenario));
    QJsonObject routes;
    for (const Op& op : ops)
      if (!routes.contains(op.route)) routes.insert(op.route, AnswerFor(op, scenario));
    m_Server.Stop();
    ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
    QString base = Base();
    if (scenario == kClosedPort)
      base = QStringLiteral("http://127.0.0.1:%1").arg(nettest::ClosedPort());
    if (scenario == kEmptyBase) base.clear();
    for (const Op& op : ops) {
      SCOPED_TRACE(op.name);
      if (scenario == kNullPayload && !op.payload) continue;
      int before = m_Server.Requests().size();
      QFile::remove(LogPath());
      Out out;
      int result = op.call(base, out);

      bool payloadOptional = op.kind == kFile || op.kind == kWhole || op.kind == kStatus ||
                             op.kind == kUpload || op.kind == kOcr;
      bool ok = scenario == kSuccess || (scenario == kHtml && op.kind == kFile) ||
                (scenario == kMissingPayload && payloadOptional) ||
                (scenario == kNullPayload && (op.kind == kOcr || op.kind == kWhole));
      EXPECT_EQ(ok ? 0 : op.code, result);
      Out want;
      if (scenario == kSuccess) op.success(want);
      if (scenario == kHtml && ok) want.file = kHtmlPage;
      if (scenario == kMissingPayload && op.kind == kFile) want.file = "{\"status\": \"success\"}";
      if (scenario == kMissingPayload && op.kind == kWhole)
        want.list += "{\"status\":\"success\"}\n";
      if (scenario == kNullPayload && op.kind == kOcr) want.html.clear();
      if (scenario == kNullPayload && op.kind == kWhole)
        want.list += "{\"data_check_list\":null,\"status\":\"success\"}\n";
      // A refusal tells why.
      if (scenario == kStatusTrue && (op.kind == kLogin || op.kind == kUpload || op.kind == kOcr))
        want.message = "refused";
      if (scenario == kStatusTrue && op.kind == kUpload) want.code = 7;
      // A login that brings no token leaves none.
      if ((scenario == kMissingPayload || scenario == kNullPayload) && op.kind == kLogin)
        want.token.clear();
      // The combined login starts as a user login, whatever comes.
      if (QByteArray(op.name) == "ZAZ_FetchToken") want.kind = 0;
      if (op.kind == kTime && scenario == kSuccess) {
        // ±1 s for the time the request took.
        EXPECT_NEAR(30, out.difference, 1);
        out.difference = 30;
      }
      ExpectSame(want, out);

      QList<QJsonObject> requests = m_Server.Requests().mid(before);
      int expected = 1;
      if (scenario == kClosedPort || scenario == kEmptyBase) expected = 0;
      if (scenario == kSuccess && op.kind == kLogin) expected = 2;  // and its audit entry
      EXPECT_EQ(expected, requests.size());
      if (!requests.isEmpty()) {
        QString route = QString::fromLatin1(op.route);
        EXPECT_EQ(route.section(' ', 0, 0), requests[0]["method"].toString());
        EXPECT_EQ(route.section(' ', 1), requests[0]["path"].toString());
        QStringList keys;
        for (const QString& pair : Pairs(requests[0])) keys << pair.section('=', 0, 0);
        EXPECT_EQ(op.keys, keys);
      }
      if (scenario == kEmptyBase) {
        EXPECT_EQ(QByteArray(), LogText());
      }
    }
  }
}

}  // namespace

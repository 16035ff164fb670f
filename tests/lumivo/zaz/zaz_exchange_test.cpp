// What the REST client sends and what it makes of the answers, checked
// against outside readers: Python's parse_qsl, email.parser and json.dumps
// (through the stand-in and python3), curl's --data-urlencode and -F, and
// cmp for files.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <memory>
#include <vector>

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "framework/network/rf_network_support.h"
#include "zaz_test_fixture.h"

namespace {

using zaztest::Json;
using zaztest::Pairs;

const QString kAwkward = QStringLiteral("a&b#c+d=e%f %41 g\u00e9 \u4e2d\u6587");

QJsonObject Reply(const QJsonObject& json) { return QJsonObject{{"json", json}}; }
QJsonObject Ok() { return Reply(QJsonObject{{"status", "success"}}); }

std::string Q(const QString& text) { return vxtest::ShellQuote(text.toStdString()); }

class ZazExchangeTest : public zaztest::ZazTest {
 protected:
  QString WriteScratch(const QString& name, const QByteArray& data) {
    QString path = QString::fromStdString(vxtest::ScratchDir()) + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
  }
};

// Values with "&", "#", "+", "=", "%", blanks and non-ASCII arrive whole,
// each under its own key and in order.
TEST_F(ZazExchangeTest, QueryValuesArriveWhole) {
  QJsonObject routes{
      {"/pas/api/v1/token", Reply(QJsonObject{{"status", "success"}, {"token", "T"}})},
      {"/pas/api/v1/gcp_system_log", Ok()},
      {"/zuq/api/v1/record_project_file", QJsonObject{{"body", "form"}}},
      {"/zuq/api/v1/project_file", QJsonObject{{"body", "att"}}},
      {"/zuq/api/v1/record_subject", Ok()},
      {"GET /zuq/api/v1/record_subject",
       Reply(QJsonObject{{"status", "success"}, {"ps_list", QJsonArray()}})},
      {"/zuq/api/v1/record", Ok()}};
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
  const QString v = kAwkward;
  QString token, message;
  QByteArray data, list;
  int code = 0;
  ASSERT_EQ(0, ZAZ_FetchUserToken(nullptr, nullptr, Base(), v, v, token, message));
  ASSERT_EQ(0, ZAZ_FetchProjectFormFile(nullptr, nullptr, Base(), v, v, v, v, data));
  ASSERT_EQ(0, ZAZ_FetchProjectTrialRecordFile(nullptr, nullptr, Base(), v, v, v, {}, data));
  ASSERT_EQ(0, ZAZ_UploadProjectSubject(nullptr, nullptr, Base(), v, v, v));
  ASSERT_EQ(0, ZAZ_FetchProjectSubjects(nullptr, nullptr, Base(), v, v, list));
  ASSERT_EQ(0, ZAZ_UploadProjectRecordFile(nullptr, nullptr, Base(), v, v, v, "r.pdf", "x", code,
                                           message));
  QList<QJsonObject> requests = m_Server.Requests();
  ASSERT_EQ(7, requests.size());
  QStringList login = Pairs(requests[0]);
  ASSERT_EQ(3, login.size());
  EXPECT_EQ("username=" + v, login[0]);
  EXPECT_EQ("password=" + v, login[1]);
  EXPECT_TRUE(login[2].startsWith("login_host={"));
  EXPECT_EQ((QStringList{"token=T", "uid=" + v, "project_id="}), Pairs(requests[1]));
  EXPECT_EQ((QStringList{"token=" + v, "uid=" + v, "project_id=" + v, "file_id=" + v,
                         "file_type=certified_form", "afid=" + v}),
            Pairs(requests[2]));
  // A record without "taid" asks for an empty file id.
  EXPECT_EQ((QStringList{"token=" + v, "uid=" + v, "project_id=" + v, "file_id=", "file_type=att"}),
            Pairs(requests[3]));
  EXPECT_EQ((QStringList{"token=" + v, "project_id=" + v, "subject_json=" + v}),
            Pairs(requests[4]));
  EXPECT_EQ((QStringList{"token=" + v, "project_id=" + v, "status_list=[1, 2, 3, 4, 5, 6, 7]"}),
            Pairs(requests[5]));
  // The description travels in the query, the file alone in the body.
  EXPECT_EQ((QStringList{"token=" + v, "project_id=" + v, "record_json=" + v}), Pairs(requests[6]));
  ASSERT_EQ(1, requests[6]["parts"].toArray().size());
}

// The audit form holds the same pairs as curl --data-urlencode sends.
TEST_F(ZazExchangeTest, AuditFormEqualsCurl) {
  VX_REQUIRE_TOOL("curl");
  ASSERT_TRUE(
      m_Server.Start(QJsonObject{{"routes", QJsonObject{{"/pas/api/v1/gcp_system_log", Ok()}}}}));
  const QString v = kAwkward;
  for (const QString& description : {v, QString()}) {
    SCOPED_TRACE(description.toStdString());
    int before = m_Server.Requests().size();
    ASSERT_EQ(0, ZAZ_AddUserAuditLog(nullptr, nullptr, Base(), "t", "u", "p", v, v, description));
    std::string cmd = "curl -s -o /dev/null " + Q(Base() + "/pas/api/v1/gcp_system_log?x=1");
    for (const QString& pair : {"action_key=" + v, "action=" + v, "desc=" + description,
                                QString("log_type=action"), QString("log_level=0"),
                                QString("action_level=1"), QString("signed=1"), QString("reason=")})
      cmd += " --data-urlencode " + Q(pair);
    ASSERT_EQ(0, vxtest::RunCommand(cmd));
    QList<QJsonObject> requests = m_Server.Requests().mid(before);
    ASSERT_EQ(2, requests.size());
    EXPECT_EQ("application/x-www-form-urlencoded",
              requests[0]["headers"].toObject()["content-type"].toString());
    EXPECT_EQ(Pairs(requests[1], "form_pairs"), Pairs(requests[0], "form_pairs"));
    EXPECT_EQ(8, Pairs(requests[0], "form_pairs").size());
  }
}

// A list payload is appended as Python's json.dumps writes it, sorted and
// compact, one line per call.
TEST_F(ZazExchangeTest, ListsAreAppendedAsPythonWritesThem) {
  QByteArray payload = R"({"status": "success",
    "project_list": [{"z": [1, 2.5, 0.1, 1e16, 1e15, 1.5e-05, 0.0001, -0.0, 100.0, 3e300,
                            123456789012345678, -9223372036854775808, 18446744073709551615],
                      "s": "\u4e2d\n\"\\\u0001/\u007f\u00e9\ud83d\ude00\t",
                      "b": true, "n": null, "o": {"b": 1, "a": {}, "\u00e9": [], "A": []}},
                     "second"],
    "dictionary_list": {"k": [1, {"y": 2, "x": 1}]}})";
  QString served = WriteScratch("answer.json", payload);
  ASSERT_TRUE(m_Server.Start(QJsonObject{
      {"default", QJsonObject{{"body_file", served},
                              {"headers", QJsonObject{{"Content-Type", "application/json"}}}}}}));
  for (const char* member : {"project_list", "dictionary_list"}) {
    SCOPED_TRACE(member);
    std::string expected;
    ASSERT_EQ(0, vxtest::RunCommand(
                     "python3 -c 'import json,sys; v=json.load(open(sys.argv[1]))[sys.argv[2]]; "
                     "sys.stdout.write(json.dumps(v, separators=(\",\", \":\"), sort_keys=True, "
                     "ensure_ascii=False) + \"\\n\")' " +
                         Q(served) + " " + member,
                     &expected));
    QByteArray list;
    for (int i = 0; i < 2; ++i) {
      int result = strcmp(member, "project_list") == 0
                       ? ZAZ_FetchProjectList(nullptr, nullptr, Base(), "t", list)
                       : ZAZ_FetchProjectDict(nullptr, nullptr, Base(), "t", "p", list);
      ASSERT_EQ(0, result);
    }
    QByteArray line = QByteArray::fromStdString(expected);
    EXPECT_EQ(line + line, list);
  }
}

// A fetched file is the served one byte for byte; a 200 JSON refusal is
// not taken for the file.
TEST_F(ZazExchangeTest, FetchedFilesAreTheServedOnes) {
  VX_REQUIRE_TOOL("cmp");
  QByteArray bytes(300 * 1024, Qt::Uninitialized);
  QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
  QString served = WriteScratch("served.pdf", bytes);
  QJsonObject routes{
      {"/zuq/api/v1/record_project_file", QJsonObject{{"body_file", served}}},
      {"/zuq/api/v1/project_file",
       Reply(QJsonObject{{"status", "fail"}, {"message", "no such file"}})},
      {"/static/js/qv_form.js", Reply(QJsonObject{{"status", "success"}, {"js", "x"}})}};
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
  QByteArray file("old");
  ASSERT_EQ(0, ZAZ_FetchProjectFormFile(nullptr, nullptr, Base(), "t", "u", "p", "f", file));
  QString fetched = WriteScratch("fetched.pdf", file);
  EXPECT_EQ(0, vxtest::RunCommand("cmp " + Q(served) + " " + Q(fetched)));
  // A refusal typed as JSON keeps the caller's bytes.
  QByteArray kept("kept");
  EXPECT_EQ(-18, ZAZ_FetchProjectTrialRecordFile(nullptr, nullptr, Base(), "t", "u", "p",
                                                 {{"taid", "a"}}, kept));
  EXPECT_EQ(QByteArray("kept"), kept);
  // JSON that is no refusal is a file like any other.
  ASSERT_EQ(0, ZAZ_FetchQVFormJS(nullptr, nullptr, Base(), "t", kept));
  EXPECT_EQ(QByteArray(R"({"js": "x", "status": "success"})"), kept);
}

// The part "tabrix_file" as email.parser reads it: the file's bytes, as
// curl -F sends them, under a boundary the file does not contain.
TEST_F(ZazExchangeTest, UploadedPartsEqualCurl) {
  VX_REQUIRE_TOOL("curl");
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"default", Ok()}}));
  QByteArray random(64 * 1024, Qt::Uninitialized);
  QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
  // The fixed boundary of old clients and the look of ours, inside the file.
  QByteArray tricky =
      "\r\n-----------------------------644993665348601\r\n"
      "------LumivoFormBoundary0123\r\n--\r\n" +
      random;
  struct Case {
    const char* name;
    QByteArray data;
  } cases[] = {{"record.pdf", tricky}, {"empty.pdf", QByteArray()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString path = WriteScratch(c.name, c.data);
    int before = m_Server.Requests().size();
    int code = 5;
    QString message("m");
    ASSERT_EQ(0, ZAZ_UploadProjectRecordFile(nullptr, nullptr, Base(), "t", "p", "{}", c.name,
                                             c.data, code, message));
    EXPECT_EQ(5, code);
    EXPECT_EQ("m", message);
    ASSERT_EQ(0, vxtest::RunCommand("curl -s -o /dev/null -F " +
                                    Q("tabrix_file=@" + path + ";filename=" + c.name +
                                      ";type=application/octet-stream") +
                                    " " + Q(Base() + "/zuq/api/v1/record")));
    QList<QJsonObject> requests = m_Server.Requests().mid(before);
    ASSERT_EQ(2, requests.size());
    QJsonArray ours = requests[0]["parts"].toArray();
    QJsonArray curl = requests[1]["parts"].toArray();
    ASSERT_EQ(1, ours.size());
    ASSERT_EQ(1, curl.size());
    EXPECT_EQ(QJsonDocument(curl[0].toObject()).toJson().toStdString(),
              QJsonDocument(ours[0].toObject()).toJson().toStdString());
    EXPECT_EQ(c.data.size(), ours[0].toObject()["size"].toInt());
    EXPECT_EQ(
        QString::fromLatin1(QCryptographicHash::hash(c.data, QCryptographicHash::Md5).toHex()),
        ours[0].toObject()["md5"].toString());
  }
  // A name cannot end the header or start another part.
  int before = m_Server.Requests().size();
  int code = 0;
  QString message;
  ASSERT_EQ(0, ZAZ_UploadProjectImageRecordFile(nullptr, nullptr, Base(), "t", "p", "{}",
                                                "a\"b\r\nContent-Type: text/x\r\n\r\nc.png", "img",
                                                code, message));
  QJsonArray parts = m_Server.Requests().mid(before)[0]["parts"].toArray();
  ASSERT_EQ(1, parts.size());
  EXPECT_EQ("tabrix_file", parts[0].toObject()["name"].toString());
  EXPECT_EQ("a%22b%0D%0AContent-Type: text/x%0D%0A%0D%0Ac.png",
            parts[0].toObject()["filename"].toString());
  EXPECT_EQ(3, parts[0].toObject()["size"].toInt());
}

// The upload's body device: the bytes of the one-piece body under the same
// boundary, read in any chunk size and again after a seek to the start (a
// resent request), taken in place from the caller's bytes, never copied.
TEST(UploadBody, DeviceReadsTheBodyInPlace) {
  for (int size : {0, 1, 16 * 1024 + 3, 1 << 20}) {
    SCOPED_TRACE(size);
    std::vector<char> bytes(static_cast<size_t>(size));
    QRandomGenerator(size).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    const QByteArray data = QByteArray::fromRawData(bytes.data(), size);
    QByteArray contentType;
    std::unique_ptr<QIODevice> device(
        RF_NetNewUploadBodyDevice(QStringLiteral("a \"b\".pdf"), data, contentType));
    ASSERT_TRUE(device && device->isOpen() && !device->isSequential());
    const QByteArray prefix = "multipart/form-data; boundary=";
    ASSERT_TRUE(contentType.startsWith(prefix));
    const QByteArray boundary = contentType.mid(prefix.size());
    EXPECT_FALSE(data.contains(boundary));
    const QByteArray expected =
        "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"tabrix_file\"; filename=\"a %22b%22.pdf\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" +
        QByteArray(bytes.data(), size) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(expected.size(), device->size());
    for (int chunk : {7, 16 * 1024, 1 << 21}) {
      SCOPED_TRACE(chunk);
      ASSERT_TRUE(device->seek(0));
      QByteArray read;
      while (!device->atEnd()) {
        const QByteArray piece = device->read(chunk);
        ASSERT_FALSE(piece.isEmpty());
        read += piece;
      }
      EXPECT_TRUE(read == expected);
    }
    if (size == 0) continue;
    // In place: a change to the caller's bytes shows in what is read.
    bytes[0] = static_cast<char>(bytes[0] ^ 0x5A);
    ASSERT_TRUE(device->seek(expected.indexOf("\r\n\r\n") + 4));
    EXPECT_EQ(bytes[0], device->read(1)[0]);
  }
}

TEST_F(ZazExchangeTest, Logins) {
  QJsonObject sentOn{{"status", "fail"}, {"code", 20001}, {"message", "a subject"}};
  struct Case {
    const char* name;
    QJsonObject userAnswer;
    QJsonObject subjectAnswer;
    int result;
    int kind;
    QString token;
    QString message;
    QStringList paths;  // "METHOD path" of every request
  } cases[] = {
      {"user", Reply(QJsonObject{{"status", "success"}, {"token", "U-1"}}), Ok(), 0, 0, "U-1",
       "old", QStringList{"GET /pas/api/v1/token", "POST /pas/api/v1/gcp_system_log"}},
      {"sent to the subject login", Reply(sentOn),
       Reply(QJsonObject{{"status", "success"}, {"sv_token", "S-1"}}), 0, 1, "S-1", "a subject",
       QStringList{"GET /pas/api/v1/token", "GET /zuq/api/v1/sv_token",
                   "POST /zuq/api/v1/gcp_sv_system_log"}},
      {"refused by both", Reply(sentOn),
       Reply(QJsonObject{{"status", "fail"}, {"code", 2033}, {"message", "a user"}}), -25, 1,
       "old-token", "a user", QStringList{"GET /pas/api/v1/token", "GET /zuq/api/v1/sv_token"}},
      {"subject login fails", Reply(sentOn), QJsonObject{{"status", 500}}, -100, 1, "old-token",
       "a subject", QStringList{"GET /pas/api/v1/token", "GET /zuq/api/v1/sv_token"}},
      {"other refusal", Reply(QJsonObject{{"status", "fail"}, {"code", 123}, {"message", "no"}}),
       Ok(), -2, 0, "old-token", "no", QStringList{"GET /pas/api/v1/token"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Server.Stop();
    ASSERT_TRUE(m_Server.Start(
        QJsonObject{{"routes", QJsonObject{{"GET /pas/api/v1/token", c.userAnswer},
                                           {"GET /zuq/api/v1/sv_token", c.subjectAnswer},
                                           {"/pas/api/v1/gcp_system_log", Ok()},
                                           {"/zuq/api/v1/gcp_sv_system_log", Ok()}}}}));
    QString token("old-token"), message("old");
    int kind = 9;
    EXPECT_EQ(c.result,
              ZAZ_FetchToken(nullptr, nullptr, Base(), "110", "pw", token, kind, message));
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(c.token, token);
    EXPECT_EQ(c.message, message);
    QList<QJsonObject> requests = m_Server.Requests();
    QStringList paths;
    for (const QJsonObject& r : requests)
      paths << r["method"].toString() + " " + r["path"].toString();
    EXPECT_EQ(c.paths, paths);
    if (c.result == 0) {
      // The audit entry of the login.
      bool subject = c.kind == 1;
      QStringList form = Pairs(requests.last(), "form_pairs");
      ASSERT_EQ(8, form.size());
      EXPECT_EQ(subject ? "action_key=sv_index_login" : "action_key=index_login", form[0]);
      EXPECT_EQ(
          QString("action={\"action_class\":\"/Offline-client login\",\"action_name\":\"%1\"}\n")
              .arg(subject ? "Subject login" : "User login"),
          form[1]);
      EXPECT_EQ(subject ? "desc=Subject[110] login success!" : "desc=User[110] login success!",
                form[2]);
      EXPECT_EQ(
          (QStringList{"log_type=action", "log_level=0", "action_level=1", "signed=1", "reason="}),
          form.mid(3));
      EXPECT_EQ((QStringList{subject ? "sv_token=S-1" : "token=U-1",
                             subject ? "id_card=110" : "uid=110", "project_id="}),
                Pairs(requests.last()));
    }
  }
}

TEST_F(ZazExchangeTest, SubjectAccountWithoutName) {
  ASSERT_TRUE(m_Server.Start(QJsonObject{
      {"routes",
       QJsonObject{{"POST /zuq/api/v1/sv_token",
                    Reply(QJsonObject{{"status", "success"},
                                      {"dm", QJsonObject{{"SEX", "F"}, {"uid", 4}}}})}}}}));
  QByteArray account;
  ASSERT_EQ(0, ZAZ_FetchUser(nullptr, nullptr, Base(), "t", "110", 1, account));
  ASSERT_EQ(0, ZAZ_FetchUser(nullptr, nullptr, Base(), "t", "110", 1, account));
  QByteArray line = "{\"SEX\":\"F\",\"real_name\":null,\"uid\":\"110\"}\n";
  EXPECT_EQ(line + line, account);
}

// The server's clock 30 s behind, in every way of writing its zone.
TEST_F(ZazExchangeTest, CheckTimeReadsTheServerZone) {
  VX_REQUIRE_TOOL("python3");
  ASSERT_TRUE(vxtest::RequireFile("/usr/share/zoneinfo/Asia/Shanghai"));
  struct Case {
    const char* suffix;
    const char* tz;
    long difference;
  } cases[] = {{"+08'00'", "Asia/Shanghai", 30}, {"+00'00'", "Asia/Shanghai", -28770},
               {"+08'00'", "UTC", 30},           {"+00'00'", "UTC", -28770},
               {"", "Asia/Shanghai", 30},        {"", "UTC", -28770}};
  const char* saved = getenv("TZ");
  std::string savedTz = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.suffix) + " " + c.tz);
    m_Server.Stop();
    ASSERT_TRUE(m_Server.Start(QJsonObject{
        {"default",
         QJsonObject{{"server_time",
                      QJsonObject{{"shift", -30}, {"zone_hours", 8}, {"suffix", c.suffix}}}}}}));
    setenv("TZ", c.tz, 1);
    tzset();
    long difference = 0;
    int result = ZAZ_CheckTime(nullptr, nullptr, Base(), "t", difference);
    if (saved)
      setenv("TZ", savedTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    EXPECT_EQ(0, result);
    EXPECT_NEAR(c.difference, difference, 1);
  }
  // A date that is no date.
  for (const char* bad : {"yesterday", "D:2024", "D:20241301120000+08'00'", ""}) {
    SCOPED_TRACE(bad);
    m_Server.Stop();
    ASSERT_TRUE(m_Server.Start(
        QJsonObject{{"default", Reply(QJsonObject{{"status", "success"}, {"date_time", bad}})}}));
    long difference = 77;
    EXPECT_EQ(-4, ZAZ_CheckTime(nullptr, nullptr, Base(), "t", difference));
    EXPECT_EQ(77, difference);
  }
}

TEST_F(ZazExchangeTest, RecognitionOutputs) {
  QByteArray fieldsAnswer = R"({"status": "success", "html_data": "<p>read</p>",
      "ocr_result": {"a": 1, "b": 1234567.5, "c": "x", "d": null, "e": [1], "f": {},
                     "": "empty key", "g": 4294967295, "h": true, "i": -5, "kept": "new"}})";
  struct Case {
    const char* name;
    QJsonObject answer;
    int result;
    QString text;
    QMap<QString, QVariant> fields;
    QString html;
    QString message;
  } cases[] = {
      {"fields", QJsonObject{{"body", QString::fromUtf8(fieldsAnswer)}}, 0, "old text",
       QMap<QString, QVariant>{{"kept", "new"},
                               {"other", "stays"},
                               {"a", "1"},
                               {"b", "1.23457e+06"},
                               {"c", "x"},
                               {"d", ""},
                               {"g", "4294967295"},
                               {"h", "true"},
                               {"i", "-5"}},
       "<p>read</p>", "old message"},
      {"text",
       Reply(QJsonObject{{"status", "success"}, {"ocr_result", "\u4e2d text"}, {"html_data", 3}}),
       0, "\u4e2d text", QMap<QString, QVariant>{{"kept", "old"}, {"other", "stays"}}, "3",
       "old message"},
      {"no result", Reply(QJsonObject{{"status", "success"}, {"html_data", "<p>"}}), 0, "old text",
       QMap<QString, QVariant>{{"kept", "old"}, {"other", "stays"}}, "old html", "old message"},
      {"refused", Reply(QJsonObject{{"status", "fail"}, {"message", "blurred"}}), -28, "old text",
       QMap<QString, QVariant>{{"kept", "old"}, {"other", "stays"}}, "old html", "blurred"},
      {"refused without message", Reply(QJsonObject{{"status", "fail"}}), -28, "old text",
       QMap<QString, QVariant>{{"kept", "old"}, {"other", "stays"}}, "old html", ""},
      {"not JSON", QJsonObject{{"body", "OK"}}, -28, "old text",
       QMap<QString, QVariant>{{"kept", "old"}, {"other", "stays"}}, "old html", "old message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Server.Stop();
    ASSERT_TRUE(m_Server.Start(QJsonObject{{"default", c.answer}}));
    QString text("old text"), html("old html"), message("old message");
    QMap<QString, QVariant> fields{{"kept", "old"}, {"other", "stays"}};
    EXPECT_EQ(c.result, ZAZ_OCRImageFile(nullptr, nullptr, Base(), "{\"tc_id\":1}", "p.png", "img",
                                         text, fields, html, message));
    EXPECT_EQ(c.text, text);
    EXPECT_EQ(c.fields, fields);
    EXPECT_EQ(c.html, html);
    EXPECT_EQ(c.message, message);
    QList<QJsonObject> requests = m_Server.Requests();
    ASSERT_EQ(1, requests.size());
    EXPECT_EQ(QStringList{"image_json={\"tc_id\":1}"}, Pairs(requests[0]));
  }
}

}  // namespace

namespace {

// A user without a certificate (HTTP 404) is told apart from a failure; a
// redirection is never followed.
TEST_F(ZazExchangeTest, MissingCertificatesAndRedirects) {
  struct Case {
    QJsonObject answer;
    int publicCert, privateCert, recordFile;
  } cases[] = {
      {QJsonObject{{"status", 404}, {"body", "none"}}, -27, -27, -18},
      {QJsonObject{{"status", 500}, {"body", "oops"}}, -6, -7, -18},
      {QJsonObject{{"status", 302},
                   {"headers", QJsonObject{{"Location", "/static/js/qv_form.js"}}}},
       -6, -7, -18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer["status"].toInt());
    m_Server.Stop();
    ASSERT_TRUE(m_Server.Start(QJsonObject{
        {"routes", QJsonObject{{"/zuq/api/v1/project_file", c.answer},
                               {"/static/js/qv_form.js", QJsonObject{{"body", "js"}}}}}}));
    QByteArray file("kept");
    EXPECT_EQ(c.publicCert, ZAZ_FetchUserPublicCert(nullptr, nullptr, Base(), "t", "u", file));
    EXPECT_EQ(c.privateCert, ZAZ_FetchUserPrivateCert(nullptr, nullptr, Base(), "t", "u", file));
    EXPECT_EQ(c.recordFile, ZAZ_FetchProjectTrialRecordFile(nullptr, nullptr, Base(), "t", "u", "p",
                                                            {{"taid", "a"}}, file));
    EXPECT_EQ(QByteArray("kept"), file);
    QList<QJsonObject> requests = m_Server.Requests();
    ASSERT_EQ(3, requests.size());
    EXPECT_EQ((QStringList{"token=t", "uid=u", "project_id=", "file_id=u", "file_type=cert_cer"}),
              Pairs(requests[0]));
    EXPECT_EQ("file_type=cert_pfx", Pairs(requests[1]).last());
  }
}

}  // namespace

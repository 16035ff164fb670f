// The certificate makers' tests share this: an application in a scratch
// folder, a test authority behind the stand-in enrolment form, and the
// outside tools (openssl, identify) that judge what the makers produce.
#ifndef CERTMAKER_FIXTURE_H
#define CERTMAKER_FIXTURE_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "tabrix_road.h"
#include "test_support.h"
#include "zaz_stand_in.h"

namespace certtest {

// Runs a tool with `input` on its standard input; its standard output, or
// a null array when it could not run or failed.
inline QByteArray Tool(const QString& program, const QStringList& args,
                       const QByteArray& input = QByteArray(), QByteArray* errors = nullptr) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForStarted(10000)) return QByteArray();
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(60000);
  QByteArray out = process.readAllStandardOutput();
  if (errors) *errors = process.readAllStandardError();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return QByteArray();
  return out.isNull() ? QByteArray("") : out;
}

inline QJsonObject JsonOf(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Logged form or query pairs as a name -> value map (last one wins) and in
// order as "name=value" texts.
inline QStringList PairList(const QJsonObject& request, const char* member) {
  QStringList pairs;
  for (const QJsonValue& pair : request.value(QLatin1String(member)).toArray())
    pairs << pair.toArray().at(0).toString() + "=" + pair.toArray().at(1).toString();
  return pairs;
}
inline QString PairValue(const QJsonObject& request, const char* member, const QString& name) {
  QString value;
  for (const QJsonValue& pair : request.value(QLatin1String(member)).toArray())
    if (pair.toArray().at(0).toString() == name) value = pair.toArray().at(1).toString();
  return value;
}

inline TabrixUserRecord User(const QString& cid, const QString& name) {
  TabrixUserRecord record;
  record["CID"] = cid;
  record["is_official"] = 0;
  record["CommonName"] = name;
  record["OrgName"] = "Test Org";
  record["OrgUnitName"] = "Trials";
  record["CountryName"] = "CN";
  record["ProvinceName"] = "Beijing";
  record["LocalityName"] = "Haidian";
  record["EmailAddress"] = "user@example.com";
  record["encryptStrength"] = 2048;
  record["fontSize"] = 9;
  record["password"] = "pfx-Pass1";
  return record;
}

class CertMakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    // Issuing runs openssl behind the stand-in: generous limits, except
    // where a test waits for a silent server.
    m_pApp->m_nNetworkTimeout = 10000;
    // The settings file lives in the test home, shared by every test.
    for (const char* key :
         {TABRIX_KEY_ENROL_USER, TABRIX_KEY_ENROL_PASSWORD, TABRIX_KEY_ALLOW_PLAIN_LOGIN,
          TABRIX_KEY_PASSWORD_IN_QUERY, TABRIX_KEY_PASSWORD_LENGTH})
      m_pApp->GetSetting()->RemoveKey(key);
    m_Settings.enrolPassword = QStringLiteral("Abcd12345678901");
    m_Settings.allowPlainLogin = true;
    m_Settings.timeoutMs = 10000;
  }
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // The test authority in the scratch folder.
  bool MakeCA() {
    m_CADir = m_Folder + QStringLiteral("/ca");
    return m_CA.Create(m_CADir);
  }
  // An enrolment answer that issues with the test authority behind a
  // Basic challenge for the settings' login.
  QJsonObject IssueAnswer() const {
    QJsonObject ca{{"cert", m_CA.CaPath()}, {"key", m_CADir + "/ca.key"}, {"days", 2}};
    return QJsonObject{{"ca", ca},
                       {"basic", m_Settings.enrolUser + ":" + m_Settings.enrolPassword}};
  }
  static QJsonObject Routes(const QJsonObject& routes) { return QJsonObject{{"routes", routes}}; }

  CRF_App* m_pApp = nullptr;
  QString m_Folder;
  QString m_CADir;
  nettest::TestCA m_CA;
  TabrixRoadSettings m_Settings;
};

}  // namespace certtest

#endif  // CERTMAKER_FIXTURE_H

// certroad as the operator runs it: the enrolment password from stdin into
// config.xml (sealed), then one user's road printing the request only.
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>

#include "certmaker_fixture.h"

namespace certtest {
namespace {

#ifdef VX_CERTROAD
TEST_F(CertMakerTest, CertroadStoresTheLoginAndPrintsOnlyTheRequest) {
  ASSERT_TRUE(MakeCA());
  QString home = QString::fromStdString(vxtest::ScratchDir());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  auto run = [&](const QStringList& args, const QByteArray& input, QByteArray* err) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(VX_CERTROAD, args);
    process.waitForStarted();
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    *err = process.readAllStandardError();
    return qMakePair(process.exitCode(), process.readAllStandardOutput());
  };
  QByteArray err;
  auto stored = run({"--set-enrol-password"}, "Wxyz12345678901\n", &err);
  ASSERT_EQ(0, stored.first) << err.constData();
  // The settings file holds it sealed.
  QDirIterator found(home, {"config.xml"}, QDir::Files | QDir::Hidden,
                     QDirIterator::Subdirectories);
  ASSERT_TRUE(found.hasNext());
  QFile config(found.next());
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  QByteArray configText = config.readAll();
  EXPECT_TRUE(configText.contains("enrol")) << configText.constData();
  EXPECT_FALSE(configText.contains("Wxyz12345678901"));

  nettest::StandIn server;
  QJsonObject answer = IssueAnswer();
  answer["basic"] = "Administrator:Wxyz12345678901";
  ASSERT_TRUE(server.Start(Routes(
      {{"/apply", answer}, {"/up", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
  QString user = home + "/user.json";
  QFile file(user);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"CID\":\"c9\",\"CommonName\":\"Xu\",\"CountryName\":\"CN\"}");
  file.close();
  auto road = run({"--size", "10", "--timeout", "5000", "--apply", server.Url("/apply"), "--upload",
                   server.Url("/up"), user},
                  QByteArray(), &err);
  // Without allowplainlogin the login is not sent over http: -4.
  EXPECT_NE(0, road.first);
  EXPECT_TRUE(err.contains("result=-4")) << err.constData();
  EXPECT_TRUE(road.second.startsWith("-----BEGIN CERTIFICATE REQUEST-----"));
  EXPECT_FALSE(road.second.contains("PRIVATE KEY"));
  EXPECT_FALSE(err.contains("PRIVATE KEY"));
  EXPECT_FALSE(err.contains("Wxyz12345678901"));
  EXPECT_FALSE(road.second.contains("Wxyz12345678901"));
  // Allowed for this run: the stored login is answered and the road ends.
  road = run({"--size", "10", "--timeout", "5000", "--allow-plain-login", "--apply",
              server.Url("/apply"), "--upload", server.Url("/up"), user},
             QByteArray(), &err);
  EXPECT_EQ(0, road.first) << err.constData();
  EXPECT_FALSE(road.second.contains("PRIVATE KEY"));
  int uploads = 0;
  for (const QJsonObject& request : server.Requests())
    if (request.value("path").toString() == "/up") ++uploads;
  EXPECT_EQ(1, uploads);
}
#endif

}  // namespace
}  // namespace certtest

// certroad as the operator runs it: the enrolment password from stdin into
// config.xml (sealed), then one user's road printing the request only.
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>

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
  // Each call is a new process, so only what lies under home passes from one run to the next. The
  // text in err is replaced, not appended, by every run.
  auto run = [&](const QStringList& args, const QByteArray& input, QByteArray* err) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(VX_CERTROAD, args);
    process.waitForStarted();
    process.write(input);
    // Ends stdin, so a program reading to end of input does not wait on.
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
  // The filter includes Hidden because the search has to enter .config, which Qt skips otherwise.
  ASSERT_TRUE(found.hasNext());
  QFile config(found.next());
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  QByteArray configText = config.readAll();
  // Checked first because an empty file would also pass the test for the missing plain text below.
  EXPECT_TRUE(configText.contains("enrol")) << configText.constData();
  EXPECT_FALSE(configText.contains("Wxyz12345678901"));

  nettest::StandIn server;
  QJsonObject answer = IssueAnswer();
  // The server asks for exactly the login stored above, so the road can succeed only if the
  // password is unsealed correctly.
  answer["basic"] = "Administrator:Wxyz12345678901";
  ASSERT_TRUE(server.Start(Routes(
      {{"/apply", answer}, {"/up", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
  QString user = home + "/user.json";
  QFile file(user);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"CID\":\"c9\",\"CommonName\":\"Xu\",\"CountryName\":\"CN\"}");
  // Flushes the record to disk before the child process opens it.
  file.close();
  auto road = run({"--size", "10", "--timeout", "5000", "--apply", server.Url("/apply"), "--upload",
                   server.Url("/up"), user},
                  QByteArray(), &err);
  // Without allowplainlogin the login is not sent over http: -4.
  EXPECT_NE(0, road.first);
  EXPECT_TRUE(err.contains("result=-4")) << err.constData();
  // The request is printed although the road failed at the apply step.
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
  // The count covers both runs of the road. One upload in total therefore also shows that the
  // refused run never reached /up.
  int uploads = 0;
  for (const QJsonObject& request : server.Requests())
    if (request.value("path").toString() == "/up") ++uploads;
  EXPECT_EQ(1, uploads);
}

// What certroad says when something is wrong: the file, the member or the
// exchange it is about, and why.
TEST_F(CertMakerTest, CertroadSaysWhatIsWrongAndWhere) {
  const QString home = QString::fromStdString(vxtest::ScratchDir());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(Routes({{"/apply", QJsonObject{{"status", 404}}}})));
  // A port where nothing listens: taken, then let go.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  // The port number must be read before close(), as a closed QTcpServer reports port 0.
  const QString silent = QStringLiteral("http://127.0.0.1:%1/apply").arg(probe.serverPort());
  probe.close();
  // The file is flushed and closed when the QFile goes out of scope, before the path is used.
  // EXPECT stands here because ASSERT cannot be used in a function that returns a value.
  auto write = [&](const char* name, const QByteArray& text) {
    const QString path = home + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  };
  const QString good =
      write("good.json", "{\"CID\":\"c9\",\"CommonName\":\"Xu\",\"CountryName\":\"CN\"}");
  const QByteArray longName(70, 'n');
  struct row {
    const char* name;
    QStringList args;
    // In these rows 2 means the user file or its contents were refused, 1 that an exchange failed,
    // and 0 that help was printed.
    int status;
    QString said;  // in stderr (stdout for --help)
  } rows[] = {
      {"missing file", {home + "/none.json"}, 2, home + "/none.json: no such file"},
      {"not JSON", {write("bad.json", "{\"CID\": ")}, 2, "bad.json: is not JSON"},
      {"not an object", {write("list.json", "[1]")}, 2, "list.json: is not a JSON object"},
      {"unsafe CID",
       {"--apply", server.Url("/apply"), "--upload", server.Url("/up"),
        write("cid.json", "{\"CID\":\"a/b\",\"CommonName\":\"Xu\"}")},
       2,
       "cid.json: CID holds '/'"},
      {"three-letter country",
       {write("fra.json", "{\"CommonName\":\"Xu\",\"CountryName\":\"FRA\"}")},
       2,
       "fra.json: CountryName \"FRA\" must be a two-letter country code"},
      {"long common name",
       {write("long.json", "{\"CommonName\":\"" + longName + "\"}")},
       2,
       "long.json: CommonName has 70 characters; at most 64 are allowed"},
      {"authority answers 404",
       {"--timeout", "5000", "--apply", server.Url("/apply"), "--upload", server.Url("/up"), good},
       1,
       "apply: -4 " + server.Url("/apply") + " answered HTTP 404"},
      {"nothing listening",
       {"--timeout", "5000", "--apply", silent, "--upload", server.Url("/up"), good},
       1,
       "apply: -4 no answer from " + silent + ": Connection refused"},
      {"help", {"--help"}, 0, "CountryName   two-letter country code"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(VX_CERTROAD, r.args);
    ASSERT_TRUE(process.waitForStarted());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(r.status, process.exitCode()) << err.toStdString();
    // Help is an answer and goes to stdout; everything with a nonzero status is explained on
    // stderr.
    EXPECT_TRUE((r.status == 0 ? out : err).contains(r.said))
        << "said: " << (r.status == 0 ? out : err).toStdString();
    EXPECT_FALSE(out.contains("PRIVATE KEY"));
  }
}
#endif

}  // namespace
}  // namespace certtest

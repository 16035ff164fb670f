// The page's side of "certMaker": a node client with Qt's qwebchannel.js
// sets the endpoints and parameters over a web channel and receives
// makeCertSuccess; jq reads the result it got.
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWebChannel>

#include <memory>

#include "CertMaker.h"
#include "CertMakerActiveX.h"
#include "certmaker_fixture.h"
#include "node_channel.h"

namespace certtest {
namespace {

const char kClient[] = R"(
const net = require('net');
const { QWebChannel } = require(process.argv[2]);
const [port, apply, upload, params] = process.argv.slice(3);
const socket = net.connect(Number(port), '127.0.0.1', () => {
  const transport = { send: (m) => socket.write(m + '\n'), onmessage: null };
  let buffer = '';
  socket.on('data', (data) => {
    buffer += data;
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      transport.onmessage({ data: line });
    }
  });
  new QWebChannel(transport, (channel) => {
    const maker = channel.objects.certMaker;
    maker.makeCertSuccess.connect((info) => {
      process.stdout.write(info, () => process.exit(0));
    });
    maker.makeCertFailed.connect((info) => {
      process.stdout.write('failed ' + info, () => process.exit(1));
    });
    maker.certApplyAPI = apply;
    maker.certUploadAPI = upload;
    maker.SetCertParams(params);
    maker.GetThumbnail((png) => process.stderr.write('ready ' + png.length + '\n'));
  });
});
)";

TEST_F(CertMakerTest, NodeClientGetsMakeCertSuccess) {
  ASSERT_TRUE(vxtest::RequireTool("node"));
  ASSERT_TRUE(vxtest::RequireTool("jq"));
  ASSERT_TRUE(MakeCA());
  nettest::StandIn server;
  ASSERT_TRUE(
      server.Start(Routes({{"/apply", QJsonObject{{"ca", IssueAnswer().value("ca")}}},
                           {"/up", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
  CertMaker::SetMessageHook([](const QString&) {});
  CertMakerActiveX page;
  QWebChannel channel;
  channel.registerObject(QStringLiteral("certMaker"), &page);
  vxtest::NodeChannel listener;
  ASSERT_TRUE(listener.Listen(&channel));

  QString dir = QString::fromStdString(vxtest::ScratchDir());
  ASSERT_TRUE(listener.WriteScripts(dir, kClient));

  QProcess node;
  node.start("node", {listener.ClientPath(), listener.JsPath(), QString::number(listener.Port()),
                      server.Url("/apply"), server.Url("/up"),
                      "{\"CID\":\"c1\",\"is_official\":0,\"CommonName\":\"Xu\"}"});
  QByteArray errors;
  ASSERT_TRUE(QTest::qWaitFor(
      [&]() {
        errors += node.readAllStandardError();
        return errors.contains("ready") || node.state() == QProcess::NotRunning;
      },
      30000))
      << errors.constData();
  ASSERT_TRUE(errors.contains("ready")) << errors.constData();
  EXPECT_EQ(server.Url("/apply"), page.get_CertApplyAPI());
  EXPECT_EQ("c1", page.get_CertID());
  page.Maker()->findChild<QPushButton*>("makeCertButton")->click();
  ASSERT_TRUE(QTest::qWaitFor([&]() { return node.state() == QProcess::NotRunning; }, 30000));
  CertMaker::SetMessageHook(nullptr);
  EXPECT_EQ(0, node.exitCode());
  QByteArray info = node.readAllStandardOutput();
  QByteArray read = Tool("jq", {"-r", ".error_code, .CID, .CommonName, .password"}, info);
  EXPECT_EQ("0\nc1\nXu\n\n", read) << info.constData();
}

}  // namespace
}  // namespace certtest

// The page's side of "config": a node client with Qt's qwebchannel.js reads
// the property defaults, writes properties and hears their signals, places
// the designer, takes its thumbnail (identify reads it), hears
// documentReady after the two modified signals (also after Reset), reads
// sURL, and closes the template while dcURL's download waits on a
// delaying stand-in server.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QProcess>
#include <QTest>
#include <QWebChannel>
#include <memory>

#include "../../TemplateConfig/TemplateConfig.h"
#include "../../TemplateConfig/TemplateConfigActiveX.h"
#include "../../TemplateConfig/VexoPdfDesigner.h"
#include "../reader/VexoReader/vexo_activex_fixture.h"
#include "form_builder.h"
#include "framework/base/rf_file.h"
#include "node_channel.h"
#include "zaz_stand_in.h"

namespace {

// Prints one JSON line per step; steps run one after the other.
const char kClient[] = R"(
const net = require('net');
const fs = require('fs');
const { QWebChannel } = require(process.argv[2]);
const [port, first, second, png, slowURL] = process.argv.slice(3);
const out = (o) => process.stdout.write(JSON.stringify(o) + '\n');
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
  new QWebChannel(transport, async (channel) => {
    const c = channel.objects.config;
    const call = (name, ...args) => new Promise((done) => c[name](...args, done));
    const signal = (name) => new Promise((done) => {
      const f = (...a) => { c[name].disconnect(f); done(a); };
      c[name].connect(f);
    });
    out({ step: 'defaults', userID: c.userID, defaultFontSize: c.defaultFontSize,
          networkTimeout: c.networkTimeout, previewMode: c.previewMode, sURL: c.sURL,
          isModified: c.isModified, version: c.version });
    for (const [name, value] of [['userID', 'u-9'], ['defaultFontSize', 14],
                                 ['networkTimeout', 4000], ['tURL', 'https://h/t']]) {
      const heard = signal(name + 'Changed');
      c[name] = value;
      out({ step: 'write', name, signal: (await heard)[0], read: c[name] });
    }
    await call('SetGeometry', 1, 1, 3, 3);
    const thumb = await call('GetThumbnail');
    fs.writeFileSync(png, Buffer.from(thumb, 'base64'));
    out({ step: 'thumbnail', length: thumb.length });
    for (const file of [first, second]) {
      const order = [];
      const listeners = ['isModifiedChanged', 'isAnnotModifiedChanged', 'documentReady'].map(
        (name) => { const f = () => order.push(name); c[name].connect(f); return [name, f]; });
      const ready = signal('documentReady');
      const opened = await call('OpenFile', file);
      await ready;
      // The channel batches property change signals: they may come after.
      for (let i = 0; i < 40 && order.length < 3; i++) await new Promise((r) => setTimeout(r, 50));
      listeners.forEach(([name, f]) => c[name].disconnect(f));
      out({ step: 'open', opened, order });
      if (file === first) await call('Reset');
    }
    const sURLHeard = signal('sURLChanged');
    c.sURL = 'https://h/asked';
    await sURLHeard;
    out({ step: 'sURL', read: c.sURL });
    const dcHeard = signal('dcURLChanged');
    c.dcURL = slowURL;
    // The page closes while the download waits.
    await new Promise((r) => setTimeout(r, 300));
    const closed = await call('CloseFile');
    const dc = await dcHeard;
    out({ step: 'close', closed, dcURL: dc[0], isModified: c.isModified });
    process.exit(0);
  });
});
)";

std::string Template(const std::string& file) {
  formbuild::form f;
  f.pages = {"/MediaBox [0 0 300 300]"};
  f.fields = {{"name", "Tx", "", {formbuild::W(0, 10, 260, 150, 280)}}};
  return f.Write(file);
}

TEST(ConfigChannel, NodeDrivesTheDesigner) {
  ASSERT_TRUE(vxtest::RequireTool("node"));
  ASSERT_TRUE(vxtest::RequireTool("identify"));
  vexofix::app_scope app;
  pdfopen::context_scope ctx;
  // The settings file lives as long as the test program: the defaults are
  // read from a fresh one.
  QFile::remove(RF_GetAppDataDir() + QStringLiteral("/config.xml"));
  CRF_App::Get()->m_bClientMode = 1;
  CRF_App::Get()->m_fZoomFactor = 1.5f;
  static std::vector<int> placed;
  placed.clear();
  CRF_App::Get()->SetPluginGeometryFuncCallback(
      [](void*, const char*, int x, int y, int w, int h) {
        placed = {x, y, w, h};
      },
      nullptr);

  // The data definitions come after two seconds.
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(QJsonObject{
      {"routes",
       QJsonObject{
           {"/dc", QJsonObject{{"delay", 2}, {"json", QJsonObject{{"tables", QJsonArray()}}}}}}}}));

  TemplateConfigActiveX page(false, nullptr);
  page.resize(640, 480);
  // The second template's save URL, as a URL-opened one would have it.
  QObject::connect(&page, &TemplateConfigActiveX::documentReady, [&]() {
    if (VexoPdfDesigner* frame = page.GetTemplateConfig()->GetActivePDFFrame())
      frame->GetDocument()->m_wsSURL = L"https://h/saved";
  });
  // Whether the page's close had run when the download ended.
  bool closedWhenLoaded = false;
  QObject::connect(&page, &TemplateConfigActiveX::dcURLChanged, [&]() {
    closedWhenLoaded = vexoax::LogText().find("CloseFile()") != std::string::npos;
  });
  QWebChannel channel;
  channel.registerObject(QStringLiteral("config"), &page);
  vxtest::NodeChannel listener;
  ASSERT_TRUE(listener.Listen(&channel));

  QString dir = QString::fromStdString(vxtest::ScratchDir());
  ASSERT_TRUE(listener.WriteScripts(dir, kClient));
  const QString png = dir + "/thumb.png";

  QProcess node;
  node.start("node",
             {listener.ClientPath(), listener.JsPath(), QString::number(listener.Port()),
              QString::fromStdString(Template("first.pdf")),
              QString::fromStdString(Template("second.pdf")), png, server.Url("/dc?token=secret")});
  ASSERT_TRUE(QTest::qWaitFor([&]() { return node.state() == QProcess::NotRunning; }, 60000));
  EXPECT_EQ(0, node.exitCode()) << node.readAllStandardError().constData();
  QMap<QString, QList<QJsonObject>> steps;
  for (const QByteArray& line : node.readAllStandardOutput().split('\n')) {
    QJsonObject o = QJsonDocument::fromJson(line).object();
    if (!o.isEmpty()) steps[o["step"].toString()] << o;
  }
  CRF_App::Get()->SetPluginGeometryFuncCallback(nullptr, nullptr);
  CRF_App::Get()->m_fZoomFactor = 1.0f;

  ASSERT_EQ(steps["defaults"].size(), 1);
  QJsonObject d = steps["defaults"][0];
  EXPECT_EQ(d["userID"], QJsonValue(""));
  EXPECT_EQ(d["defaultFontSize"], QJsonValue(10));
  EXPECT_EQ(d["networkTimeout"], QJsonValue(15000));
  EXPECT_EQ(d["previewMode"], QJsonValue(false));
  EXPECT_EQ(d["sURL"], QJsonValue(""));
  EXPECT_EQ(d["isModified"], QJsonValue(false));
  EXPECT_EQ(d["version"], QJsonValue(CRF_App::Get()->m_ProductVersion));

  ASSERT_EQ(steps["write"].size(), 4);
  for (const QJsonObject& w : steps["write"]) {
    EXPECT_EQ(w["signal"], w["read"]) << w["name"].toString().toStdString();
    EXPECT_FALSE(w["read"].isNull()) << w["name"].toString().toStdString();
  }
  EXPECT_EQ(steps["write"][1]["read"], QJsonValue(14));

  EXPECT_EQ(placed, std::vector<int>({2, 2, 5, 5}));
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand(
                   "identify -format '%m %w %h' " + vxtest::ShellQuote(png.toStdString()), &out))
      << out;
  EXPECT_EQ(out, "PNG 640 480");

  // The two modified signals and documentReady reach the page, also after
  // Reset. The object emits them in that order (checked in process); the
  // channel sends property change signals batched, so at the page
  // documentReady may come first.
  ASSERT_EQ(steps["open"].size(), 2);
  for (const QJsonObject& o : steps["open"]) {
    EXPECT_EQ(o["opened"], QJsonValue(true));
    QStringList order;
    for (const QJsonValue& v : o["order"].toArray()) order << v.toString();
    order.sort();
    order.removeDuplicates();
    EXPECT_EQ(order, QStringList({"documentReady", "isAnnotModifiedChanged", "isModifiedChanged"}));
  }
  // sURL reads the template's save URL, not the text written.
  ASSERT_EQ(steps["sURL"].size(), 1);
  EXPECT_EQ(steps["sURL"][0]["read"], QJsonValue("https://h/saved"));
  // The close ran while the download waited, and both ended.
  ASSERT_EQ(steps["close"].size(), 1);
  EXPECT_EQ(steps["close"][0]["closed"], QJsonValue(true));
  EXPECT_EQ(steps["close"][0]["dcURL"], QJsonValue(server.Url("/dc?token=secret")));
  // The second template closed during the wait; the first stays.
  EXPECT_TRUE(closedWhenLoaded);
  EXPECT_EQ(page.GetTemplateConfig()->GetMdiArea()->subWindowList().size(), 1);
  int dcRequests = 0;
  for (const QJsonObject& r : server.Requests()) dcRequests += r["path"].toString() == "/dc";
  EXPECT_EQ(dcRequests, 1);
}

}  // namespace

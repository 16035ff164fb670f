// The blocking server calls hand what they fetch to the network host and
// ask the application services for their manager and time-out: here both
// are small fakes, with no reader and no application object.
#include <QNetworkAccessManager>
#include <QObject>

#include <gtest/gtest.h>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_convert.h"
#include "framework/network/rf_network.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "test_support.h"
#include "zaz_stand_in.h"

namespace {

// Only the network manager and the two time-outs carry usable values; the other getters answer
// null, empty or false, so code under test that comes to depend on a setting or a database engine
// gets nothing from here.
class fake_app : public IRF_AppServices {
 public:
  QString GetApplicationFolder() const override { return QString(); }
  CRF_Setting* GetSetting() override { return nullptr; }
  CRF_SqliteEngine* GetAutoSaveSqliteEngine() override { return nullptr; }
  // The fake keeps ownership: the pointer is good only while this object lives.
  QNetworkAccessManager* GetNetworkAccessManager() override { return &manager; }
  int GetNetworkTimeout() const override { return 3000; }
  int GetUploadTimeout() const override { return 3000; }
  QString GetServerCAPath() const override { return QString(); }
  QString GetGlobalOCSPUrl() const override { return QString(); }
  QString GetDomainMapping(const QString&) const override { return QString(); }
  bool IsFileAudit() const override { return false; }
  bool IsStrongAudit() const override { return false; }
  QMap<QString, QString> GetURLFileParams() const override { return {}; }
  QNetworkAccessManager manager;
};

// Records what the server calls deliver. Each setter overwrites its string, so a test sees the
// last JSON passed, and an empty string where nothing arrived.
class fake_host : public IRF_NetworkHost {
 public:
  fake_host() : config(CRF_DataSpecConfig::Create()) {}
  ~fake_host() override { delete config; }
  // Const, yet it hands out the mutable config, so specs fetched through the host can be looked up
  // in `config` afterwards.
  CRF_DataSpecConfig* GetDataSpecConfig() const override { return config; }
  QObject* GetGuiContext() const override { return nullptr; }
  void SetGlobalDataJson(const QString& json) override { global = json; }
  void SetSubjectDataJson(const QString& json) override { subject = json; }
  void SetSASDataJson(const QString& json) override { sas = json; }
  CRF_DataSpecConfig* config;
  QString global, subject, sas;
};

// The payload travels as a JSON string inside the route object, not as a nested object, so its
// spacing is kept.
QJsonObject Body(const QByteArray& text) {
  return QJsonObject{{"status", 200}, {"body", QString::fromUtf8(text)}};
}

TEST(NetworkHost, ServerCallsReachOnlyTheirHostAndTheServices) {
  nettest::StandIn server;
  QJsonObject routes;
  routes["/vars"] = Body(
      R"({"status": "success", "global_data": {"site": "Lyon"}, "subject_data": [{"id": "S1"}],
          "sas_data": {"AE": []}})");
  routes["/ds"] = Body(
      R"({"data_spec_table_list": [{"name": "DM", "data_specs": [{"name": "AGE", "min": "18"}]}]})");
  // Fatal on failure, since the URLs below need a running server.
  ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}));
  vx_wstring vars = RF_QString2VXWS(server.Url("/vars"));
  vx_wstring ds = RF_QString2VXWS(server.Url("/ds"));
  fake_host host;

  // Without an application nothing is fetched.
  ASSERT_EQ(nullptr, RF_GetAppServices());
  EXPECT_FALSE(CRF_Network::UpdateGlobalVarSet(nullptr, nullptr, &host, vars.c_str()));
  EXPECT_EQ(0, CRF_Network::UpdateDataSpec(&host, ds.c_str()));
  EXPECT_TRUE(host.global.isEmpty());

  fake_app app;
  RF_SetAppServices(&app);
  EXPECT_TRUE(CRF_Network::UpdateGlobalVarSet(nullptr, nullptr, &host, vars.c_str()));
  // The route's text has a space after each colon and this has none: the host is handed compact,
  // re-serialised JSON, not a slice of the reply.
  EXPECT_EQ(QString(R"({"site":"Lyon"})"), host.global);
  EXPECT_EQ(QString(R"([{"id":"S1"}])"), host.subject);
  EXPECT_EQ(QString(R"({"AE":[]})"), host.sas);
  EXPECT_EQ(1, CRF_Network::UpdateDataSpec(&host, ds.c_str()));
  EXPECT_NE(nullptr, host.config->GetDataSpec(L"AGE"));
  // `app` is a local, so the global pointer must be cleared before it goes out of scope. The
  // checks since it was set are EXPECTs, which let a failing run still get here.
  RF_SetAppServices(nullptr);
}

}  // namespace

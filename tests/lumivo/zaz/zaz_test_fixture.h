// The REST client's tests share this: an application in a scratch folder
// with short network limits, its log, and the stand-in server.
#ifndef ZAZ_TEST_FIXTURE_H
#define ZAZ_TEST_FIXTURE_H

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "framework/base/rf_setting.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"
#include "zaz/zaz_client.h"
#include "zaz_stand_in.h"

namespace zaztest {

inline QJsonObject Json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// The query or form pairs the stand-in logged, as "key=value" texts.
inline QStringList Pairs(const QJsonObject& request, const char* member = "query_pairs") {
  QStringList pairs;
  for (const QJsonValue& pair : request.value(QLatin1String(member)).toArray())
    pairs << pair.toArray().at(0).toString() + "=" + pair.toArray().at(1).toString();
  return pairs;
}

class ZazTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    m_pApp->m_nNetworkTimeout = 800;
    m_pApp->m_nUploadTimeout = 800;
    // The stand-in speaks plain http; the TLS tests turn this off.
    AllowPlainHttp(true);
    m_Saved = CRF_Network::GetLimits();
    RF_NetworkLimits limits;
    limits.stallMs = 500;
    limits.uploadStallMs = 500;
    CRF_Network::SetLimits(limits);
    QFile::remove(LogPath());
  }
  void TearDown() override {
    CRF_Network::SetLimits(m_Saved);
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  void AllowPlainHttp(bool allow) {
    m_pApp->GetSetting()->SetBoolean(ZAZ_ALLOW_PLAIN_HTTP_KEY, allow ? 1 : 0);
  }
  QString LogPath() const { return m_pApp->GetLogDir() + QStringLiteral("/log.txt"); }
  QByteArray LogText() const {
    QFile file(LogPath());
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
  }
  // The stand-in's base URL ("http://127.0.0.1:<port>").
  QString Base() const { return m_Server.Url(QString()); }

  QString m_Folder;
  CRF_App* m_pApp = nullptr;
  RF_NetworkLimits m_Saved;
  nettest::StandIn m_Server;
};

}  // namespace zaztest

#endif  // ZAZ_TEST_FIXTURE_H

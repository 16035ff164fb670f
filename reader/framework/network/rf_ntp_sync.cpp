// CRF_Network's blocking network-time query over NTPClient.
#include <atomic>

#include <QEventLoop>
#include <QTimer>

#include "framework/base/rf_app_services.h"
#include "framework/network/rf_network.h"
#include "framework/network/rf_ntp_client.h"

namespace {
std::atomic<qint64> g_NtpOffsetMs{0};
}

bool CRF_Network::SyncNtpTime(const QString& host, quint16 port, int timeoutMs) {
  if (timeoutMs < 0) {
    IRF_AppServices* app = RF_GetAppServices();
    timeoutMs = app ? app->GetNetworkTimeout() : 15000;
  }
  if (host.isEmpty() || timeoutMs <= 0) return false;
  NTPClient client(host, port);
  // One exchange: the wait's own limit ends it, no retries.
  client.SetGiveUpMs(timeoutMs);
  client.SetRetryDelayMs(-1);
  QEventLoop loop;
  bool ok = false;
  bool done = false;
  QObject::connect(&client, &NTPClient::ntpFinished, &loop, [&]() {
    ok = done = true;
    loop.quit();
  });
  QObject::connect(&client, &NTPClient::ntpError, &loop, [&]() {
    done = true;
    loop.quit();
  });
  // A second bound in case the client's timer cannot fire (it runs on this
  // loop too, so this is only a guard).
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(timeoutMs + 1000);
  client.start();
  if (!done) loop.exec();
  client.stop();
  if (ok) g_NtpOffsetMs.store(client.GetOffsetMs());
  return ok;
}

qint64 CRF_Network::GetNtpTimeOffset() { return g_NtpOffsetMs.load(); }

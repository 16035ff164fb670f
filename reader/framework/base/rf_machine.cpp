// The machine's identity: its name, system and network interfaces. Apart
// from the file helpers, so that a program using those does not load the
// network library.
#include <sys/utsname.h>

#include <json/writer.h>

#include <chrono>
#include <mutex>

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkInterface>

#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"

QString RF_GetMachineName() {
  // Every modification record carries the name, a calculation writes one
  // per field: a name read less than a second ago is as current as a new
  // read, which costs a system call.
  static std::mutex lock;
  static QString name;
  static std::chrono::steady_clock::time_point read;
  static bool known = false;
  std::lock_guard<std::mutex> hold(lock);
  auto now = std::chrono::steady_clock::now();
  if (!known || now - read >= std::chrono::seconds(1)) {
    name = QHostInfo::localHostName();
    read = now;
    known = true;
  }
  return name;
}

QString RF_GetSystemVersion() { return QStringLiteral("Apple"); }

QString RF_GetUserName() { return QStringLiteral("Unknown"); }

QString RF_GetCpuID() {
  unsigned int words[2] = {0, 0};
  return QStringLiteral("%1%2")
      .arg(words[0], 8, 16, QLatin1Char('0'))
      .arg(words[1], 8, 16, QLatin1Char('0'))
      .toUpper();
}

QString RF_GetVolumeSerial() {
  struct utsname name;
  if (uname(&name) != 0) return QString();
  return QString::fromUtf8(name.machine);
}

QString RF_GetProductVersion(void*) { return QString(); }

QString RF_GetSystemInfo() {
  Json::Value root(Json::objectValue);
  root["machine_name"] = RF_GetMachineName().toUtf8().toStdString();
  root["user_name"] = RF_GetUserName().toUtf8().toStdString();
  Json::Value interfaces(Json::arrayValue);
  const QNetworkInterface::InterfaceFlags wanted =
      QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanBroadcast |
      QNetworkInterface::CanMulticast;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if ((iface.flags() & wanted) != wanted || (iface.flags() & QNetworkInterface::IsLoopBack))
      continue;
    Json::Value entry(Json::objectValue);
    entry["adapter_id"] = iface.name().toUtf8().toStdString();
    entry["adapter_name"] = iface.humanReadableName().toUtf8().toStdString();
    entry["mac"] = iface.hardwareAddress().toUtf8().toStdString();
    Json::Value ips(Json::arrayValue);
    for (const QNetworkAddressEntry& address : iface.addressEntries()) {
      if (address.ip().protocol() == QAbstractSocket::IPv6Protocol) continue;
      Json::Value ip(Json::objectValue);
      ip["ip"] = address.ip().toString().toUtf8().toStdString();
      ip["ip_v6"] = false;
      ips.append(ip);
    }
    entry["ip_list"] = ips;
    interfaces.append(entry);
  }
  root["network_interfaces"] = interfaces;
  root["system_version"] = RF_GetSystemVersion().toUtf8().toStdString();
  root["cpu_id"] = RF_GetCpuID().toUtf8().toStdString();
  root["volume_serial"] = RF_GetVolumeSerial().toUtf8().toStdString();
  root["app_name"] = QCoreApplication::applicationName().toUtf8().toStdString();
  root["app_version"] = QCoreApplication::applicationVersion().toUtf8().toStdString();
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  QString text = QString::fromStdString(Json::writeString(builder, root) + "\n");
  RF_Log(RF_LOG_GENERAL, "%s", text.toUtf8().constData());
  return text;
}

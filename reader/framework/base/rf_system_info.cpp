// The machine's description for the server, with its network interfaces.
#include <json/writer.h>

#include <QCoreApplication>
#include <QNetworkInterface>

#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"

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

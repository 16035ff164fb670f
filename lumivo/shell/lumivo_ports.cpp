/*
 * Settles each local port by trying the environment, then the stored setting, then the built-in
 * number. Rejected values are gathered on the way and reported in one warning that also names the
 * port used instead.
 */
#include "lumivo_ports.h"

#include <memory>

#include <QDebug>
#include <QSettings>

#include "lumivo_settings.h"

namespace {

// The port in `text`, or 0 when it is none.
quint16 PortOf(const QString& text) {
  bool ok = false;
  uint value = text.trimmed().toUInt(&ok, 10);
  // Zero can stand for "none" because it is outside the accepted range. " 8080 " gives 8080;
  // "70000" parses but is refused before the cast could cut it to 16 bits.
  return ok && value >= 1 && value <= 65535 ? static_cast<quint16>(value) : 0;
}

quint16 PortFor(const char* variable, const char* key, quint16 fallback) {
  QString complaint;
  quint16 port = LV_LocalPort(variable, key, fallback, &complaint);
  if (!complaint.isEmpty()) qWarning().noquote() << complaint;
  return port;
}

}  // namespace

quint16 LV_LocalPort(const char* variable, const char* key, quint16 fallback, QString* complaint) {
  QStringList bad;
  if (qEnvironmentVariableIsSet(variable)) {
    QString text = qEnvironmentVariable(variable);
    // A valid variable ends the search without opening the settings. A variable set to nothing
    // still counts as set and is complained of.
    if (quint16 port = PortOf(text)) return port;
    bad << QStringLiteral("%1=\"%2\"").arg(QLatin1String(variable), text);
  }
  quint16 port = fallback;
  std::unique_ptr<QSettings> settings(LV_OpenSettings());
  QString name = QLatin1String(key);
  if (settings->contains(name)) {
    QString text = settings->value(name).toString();
    if (quint16 stored = PortOf(text))
      port = stored;
    else
      bad << QStringLiteral("the setting %1=\"%2\"").arg(name, text);
  }
  if (complaint && !bad.isEmpty())
    *complaint = QStringLiteral("%1 is no port (1 to 65535); using %2")
                     .arg(bad.join(QStringLiteral(" and ")))
                     .arg(port);
  return port;
}

quint16 LV_ChannelPort() {
  return PortFor(LV_ENV_CHANNEL_PORT, LV_KEY_CHANNEL_PORT, LV_DEFAULT_CHANNEL_PORT);
}

quint16 LV_RelayPort() {
  return PortFor(LV_ENV_RELAY_PORT, LV_KEY_RELAY_PORT, LV_DEFAULT_RELAY_PORT);
}

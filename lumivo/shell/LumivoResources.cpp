/*
 * Serves icons and the style sheet from the compiled-in resources, registering them on first use
 * so callers need no set-up call.
 */
#include "LumivoResources.h"

#include <QFile>
#include <QHash>

// Q_INIT_RESOURCE must not be used inside a namespace, hence this file-level function.
static void InitLumivoResource() { Q_INIT_RESOURCE(lumivo); }

void LV_InitResources() {
  static bool done = false;
  if (done) return;
  done = true;
  InitLumivoResource();
}

QIcon LV_Icon(const char* name) {
  LV_InitResources();
  static QHash<QString, QIcon> icons;
  const QString key = QString::fromLatin1(name);
  auto found = icons.constFind(key);
  if (found != icons.constEnd()) return *found;
  QIcon icon(QStringLiteral(":/Lumivo/Resources/") + key);
  // Stored even if no such picture exists, so a name is looked up once.
  icons.insert(key, icon);
  return icon;
}

QString LV_StyleSheet() {
  LV_InitResources();
  QFile file(QStringLiteral(":/qss/Resources/qss/vexo.qss"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QByteArray bytes = file.readAll();
  const int zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  return QString::fromUtf8(bytes);
}

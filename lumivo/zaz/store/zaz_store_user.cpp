// Remembered sign-ins (user.dat, one protected entry per server host and
// login) and a user's display name.
#include <json/json.h>

#include <QFile>

#include "framework/base/rf_scramble.h"
#include "zaz/store/zaz_store.h"

namespace {

ZAZ_Dict TextDict(const QByteArray& bytes) {
  ZAZ_Dict out;
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isObject()) return out;
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string name = it.name();
    out.insert(QString::fromUtf8(name.data(), static_cast<int>(name.size())), ZAZ_MemberText(*it));
  }
  return out;
}

QByteArray TextJson(const ZAZ_Dict& dict) {
  Json::Value root(Json::objectValue);
  for (auto it = dict.constBegin(); it != dict.constEnd(); ++it)
    root[it.key().toUtf8().toStdString()] = it.value().toString().toUtf8().toStdString();
  return ZAZ_WriteJson(root);
}

QString CacheKey(const QString& server, const QString& user) {
  const QString key = ZAZ_GetServerKey(server);
  // The login names a folder of the store too: the same names are refused.
  if (key.isEmpty() || ZAZ_GetUserPath(server, user, 0).isEmpty()) return QString();
  return key + QLatin1Char('|') + user;
}

}  // namespace

ZAZ_Dict ZAZ_GetUserCacheDict(const QByteArray& bytes) { return TextDict(bytes); }
QByteArray ZAZ_GetUserCacheJson(const ZAZ_Dict& dict) { return TextJson(dict); }
ZAZ_Dict ZAZ_GetPrivateDataDict(const QByteArray& bytes) { return TextDict(bytes); }
QByteArray ZAZ_GetPrivateDataJson(const ZAZ_Dict& dict) { return TextJson(dict); }

QString ZAZ_GetUserPasswordByStore(const QString& server, const QString& user, int& userType) {
  userType = 0;
  const QString key = CacheKey(server, user);
  const QString data = ZAZ_GetDataPath(0);
  if (key.isEmpty() || data.isEmpty()) return QString();
  const ZAZ_Dict cache = ZAZ_GetUserCacheDict(ZAZ_GetFileData(data + QStringLiteral("/user.dat")));
  const QString scrambled = cache.value(key).toString();
  if (scrambled.isEmpty()) return QString();
  const ZAZ_Dict privateData = ZAZ_GetPrivateDataDict(RF_DecryptPassword(scrambled).toUtf8());
  userType = privateData.value(QStringLiteral("user_type")).toString().toInt();
  return privateData.value(QStringLiteral("password")).toString();
}

bool ZAZ_SetUserPasswordByStore(const QString& server, const QString& user, const QString& password,
                                int userType) {
  const QString key = CacheKey(server, user);
  const QString data = ZAZ_GetDataPath(1);
  if (key.isEmpty() || data.isEmpty()) return false;
  const QString path = data + QStringLiteral("/user.dat");
  Json::Value unused;
  // An unreadable user.dat is kept aside rather than overwritten.
  if (QFile::exists(path) && !(ZAZ_ParseJson(ZAZ_GetFileData(path), unused) && unused.isObject()) &&
      !ZAZ_ReadListForUpdate(path, unused))
    return false;
  ZAZ_Dict cache = ZAZ_GetUserCacheDict(ZAZ_GetFileData(path));
  ZAZ_Dict privateData;
  privateData.insert(QStringLiteral("password"), password);
  privateData.insert(QStringLiteral("user_type"), QString::number(userType));
  const QString scrambled =
      RF_EncryptPassword(QString::fromUtf8(ZAZ_GetPrivateDataJson(privateData)));
  if (scrambled.isEmpty()) return false;  // no key: never store it readable
  cache.insert(key, scrambled);
  if (!ZAZ_SetFileData(path, ZAZ_GetUserCacheJson(cache))) return false;
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString ZAZ_GetUserName(const QString& server, const QString& user) {
  const QString folder = ZAZ_GetUserPath(server, user, 0);
  if (folder.isEmpty()) return QString();
  Json::Value root;
  if (!ZAZ_ParseJson(ZAZ_GetFileData(folder + QStringLiteral("/user.json")), root) ||
      !root.isObject())
    return QString();
  return ZAZ_MemberText(root["real_name"]);
}

// The store's folders, whole-file reads and writes, side files and the JSON
// conventions every list shares.
#include <json/json.h>

#include <cstdlib>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "framework/base/rf_file.h"
#include "framework/base/rf_json.h"
#include "zaz/store/zaz_store.h"

namespace {

const QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A name that becomes one path part must stay one part.
bool IsSafePart(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0) return false;
  return !QDir::isAbsolutePath(name);
}

// The path stays at or below the data folder.
bool IsUnderData(const QString& path) {
  const QString data = ZAZ_GetDataPath(0);
  if (data.isEmpty()) return false;
  const QString clean = QDir::cleanPath(path);
  return clean == QDir::cleanPath(data) || clean.startsWith(QDir::cleanPath(data) + '/');
}

QString Child(const QString& parent, const QString& name, int create, bool privateFolder) {
  if (parent.isEmpty() || !IsSafePart(name)) return QString();
  const QString path = parent + QLatin1Char('/') + name;
  if (create && !QFileInfo::exists(path) && QDir(parent).mkdir(name) && privateFolder)
    QFile::setPermissions(path, kPrivateFolder);
  return path;
}

}  // namespace

QString ZAZ_GetCommonPath(const QString& parent, const QString& name, int create) {
  return Child(parent, name, create, false);
}

QString ZAZ_GetDataPath(int create) {
  const QString app = RF_GetAppDataDir();
  // Without an application folder the store would land in the working
  // directory: refused. The application makes its folder, never the store.
  if (app.isEmpty() || (create && !QFileInfo(app).isDir())) return QString();
  return Child(app, QStringLiteral("data"), create, true);
}

QString ZAZ_GetBackupPath(int create) {
  const QString app = RF_GetAppDataDir();
  if (app.isEmpty()) return QString();
  if (create && !QFileInfo(app).isDir()) return QString();
  return Child(app, QStringLiteral("backup"), create, true);
}

QString ZAZ_GetServerKey(const QString& server) {
  const QString host = QUrl(server, QUrl::TolerantMode).host(QUrl::FullyDecoded);
  if (host.isEmpty()) return QString();
  QString key = host;
  key.replace(QLatin1Char('.'), QLatin1Char('_'));
  return IsSafePart(key) ? key : QString();
}

QString ZAZ_GetServerPath(const QString& server, int create) {
  const QString key = ZAZ_GetServerKey(server);
  if (key.isEmpty()) return QString();  // never the data folder itself
  return Child(ZAZ_GetDataPath(create), key, create, false);
}

QString ZAZ_GetUserPath(const QString& server, const QString& user, int create) {
  if (!IsSafePart(user)) return QString();
  return Child(ZAZ_GetServerPath(server, create), user, create, false);
}

QString ZAZ_GetProjectPath(const QString& server, const QString& user, const QString& project,
                           int create) {
  if (!IsSafePart(user) || !IsSafePart(project)) return QString();
  const QString path = Child(ZAZ_GetUserPath(server, user, create), project, create, false);
  return IsUnderData(path) ? path : QString();
}

namespace {

QString ProjectChild(const QString& server, const QString& user, const QString& project,
                     const char* name, int create) {
  if (!IsSafePart(user) || !IsSafePart(project)) return QString();
  return Child(ZAZ_GetProjectPath(server, user, project, create), QLatin1String(name), create,
               false);
}

QString FileIn(const QString& folder, const QString& name, const QString& suffix) {
  if (folder.isEmpty() || !IsSafePart(name)) return QString();
  const QString path = folder + QLatin1Char('/') + name + suffix;
  return IsUnderData(path) ? path : QString();
}

}  // namespace

QString ZAZ_GetFormsPath(const QString& server, const QString& user, const QString& project,
                         int create) {
  return ProjectChild(server, user, project, "forms", create);
}

QString ZAZ_GetRecordsPath(const QString& server, const QString& user, const QString& project,
                           int create) {
  return ProjectChild(server, user, project, "records", create);
}

QString ZAZ_GetImageRecordsPath(const QString& server, const QString& user, const QString& project,
                                int create) {
  return ProjectChild(server, user, project, "images", create);
}

QString ZAZ_GetTrialRecordsPath(const QString& server, const QString& user, const QString& project,
                                int create) {
  return ProjectChild(server, user, project, "trial_records", create);
}

QString ZAZ_GetRecordFilePath(const QString& server, const QString& user, const QString& project,
                              const QString& name, int create) {
  if (!IsSafePart(name)) return QString();
  return FileIn(ZAZ_GetRecordsPath(server, user, project, create), name, ".pdf");
}

QString ZAZ_GetImageRecordFilePath(const QString& server, const QString& user,
                                   const QString& project, const QString& name, int create) {
  if (!IsSafePart(name)) return QString();
  return FileIn(ZAZ_GetImageRecordsPath(server, user, project, create), name, QString());
}

QString ZAZ_GetTrialRecordFilePath(const QString& server, const QString& user,
                                   const QString& project, const QString& name, int create) {
  if (!IsSafePart(name)) return QString();
  return FileIn(ZAZ_GetTrialRecordsPath(server, user, project, create), name, ".pdf");
}

QString ZAZ_GetMd5(const QString& a, const QString& b) {
  return QString::fromLatin1(
      QCryptographicHash::hash(a.toLatin1() + b.toLatin1(), QCryptographicHash::Md5).toHex());
}

QString ZAZ_GetMd5(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QString();
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QByteArray ZAZ_GetFileData(const QString& path) {
  if (path.isEmpty()) return QByteArray();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

bool ZAZ_SetFileData(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty() || bytes.isEmpty()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QString ZAZ_GetFileMd5(const QString& path) {
  if (path.isEmpty()) return QString();
  QByteArray text = ZAZ_GetFileData(path + QStringLiteral(".md5"));
  const int zero = text.indexOf('\0');
  if (zero >= 0) text.truncate(zero);
  return QString::fromUtf8(text);
}

bool ZAZ_SetFileMd5(const QString& path, const QString& md5) {
  if (path.isEmpty()) return false;
  const QString side = path + QStringLiteral(".md5");
  if (md5.isEmpty()) return !QFileInfo::exists(side) || QFile::remove(side);
  return ZAZ_SetFileData(side, md5.toUtf8());
}

bool ZAZ_IsUpdateNeeded(const QString& path, const QString& md5) {
  if (md5.isEmpty()) return true;
  // A side file without its file must not keep the file from coming back.
  if (!QFileInfo(path).isFile()) return true;
  return ZAZ_GetFileMd5(path) != md5;
}

bool ZAZ_UpdateFile(const QString& path, const QByteArray& bytes, const QString& md5) {
  if (!ZAZ_SetFileData(path, bytes)) return false;
  return ZAZ_SetFileMd5(path, md5);
}

bool ZAZ_ParseJson(const QByteArray& bytes, Json::Value& out) {
  Json::CharReaderBuilder builder;
  return RF_ParseJson(builder, bytes.constData(), bytes.constData() + bytes.size(), out);
}

QByteArray ZAZ_WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  const std::string text = Json::writeString(builder, value);
  return QByteArray(text.data(), static_cast<int>(text.size())) + '\n';
}

QString ZAZ_MemberText(const Json::Value& value) {
  switch (value.type()) {
    case Json::stringValue:
      return QString::fromUtf8(value.asCString());
    case Json::intValue:
      return QString::number(value.asLargestInt());
    case Json::uintValue:
      return QString::number(value.asLargestUInt());
    case Json::realValue:
      return QString::asprintf("%f", value.asDouble());
    case Json::booleanValue:
      return value.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
      return QString();
  }
}

long long ZAZ_MemberInt(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return value.asLargestInt();
    case Json::uintValue:
      return static_cast<long long>(value.asLargestUInt());
    case Json::realValue: {
      const double d = value.asDouble();
      return d > -9e18 && d < 9e18 ? static_cast<long long>(d) : 0;
    }
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    case Json::stringValue:
      return strtoll(value.asCString(), nullptr, 10);
    default:
      return 0;
  }
}

ZAZ_DictList ZAZ_ReadDictList(const QByteArray& bytes) {
  ZAZ_DictList out;
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isArray()) return out;
  for (const Json::Value& element : root) {
    if (!element.isObject()) continue;
    ZAZ_Dict dict;
    RF_JsonObjToDict(element, dict);
    out.append(dict);
  }
  return out;
}

bool ZAZ_ReadListForUpdate(const QString& path, Json::Value& list) {
  list = Json::Value(Json::arrayValue);
  if (path.isEmpty()) return false;
  if (!QFileInfo::exists(path)) return true;
  Json::Value root;
  if (ZAZ_ParseJson(ZAZ_GetFileData(path), root) && root.isArray()) {
    list = root;
    return true;
  }
  const QString aside =
      path + QStringLiteral(".unreadable-") +
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
  return QFile::rename(path, aside);
}

/*
 * Gathers file-system helpers: temporary files, copying and deleting folders, whole-file reads and
 * writes, application folders, name cleaning and a bounded stream reader. Wide paths are turned
 * into QString and handed to Qt, while a few functions go down to stdio or POSIX. File parameters
 * arrive as JSON text, and titles taken from them pass through the name cleaner before serving as
 * file names. Failure is reported through false, null or an empty value. The folder getters build
 * on one base folder, which is available only after the application services have been set.
 */
#include "framework/base/rf_file.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>
#include <wchar.h>

#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <string>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "vx/vx_conv.h"

namespace {

QString QPath(const wchar_t* path) { return RF_VXWS2QString(path); }

// Gives 32 lowercase hex digits. The uniqueness comes from the UUID; the MD5 only turns its text
// into a fixed form without braces or dashes.
QString NewHexId() {
  QByteArray text = QUuid::createUuid().toString().toLatin1();
  return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// A JSON value as text: strings as they are, numbers in printf form,
// booleans as words, everything else empty.
QString JsonText(const Json::Value& value) {
  char buf[64];
  switch (value.type()) {
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // Taking both ends keeps the length, so a string with a zero byte inside is not cut there.
      value.getString(&begin, &end);
      return QString::fromUtf8(begin, static_cast<int>(end - begin));
    }
    case Json::intValue:
      snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(value.asLargestInt()));
      return QString::fromLatin1(buf);
    case Json::uintValue:
      snprintf(buf, sizeof(buf), "%llu", static_cast<unsigned long long>(value.asLargestUInt()));
      return QString::fromLatin1(buf);
    case Json::realValue:
      // Always six decimals: 1.5 becomes "1.500000".
      snprintf(buf, sizeof(buf), "%f", value.asDouble());
      return QString::fromLatin1(buf);
    case Json::booleanValue:
      return QString::fromLatin1(value.asBool() ? "true" : "false");
    default:
      return QString(QLatin1String(""));
  }
}

bool ParseObject(const QString& text, Json::Value& root) {
  QByteArray bytes = text.toUtf8();
  Json::CharReaderBuilder builder;
  if (!RF_ParseJson(builder, bytes.constData(), bytes.constData() + bytes.size(), root))
    return false;
  // Callers index the root by member name, which jsoncpp does not allow on an array or a plain
  // value, so valid JSON of another kind is refused too.
  return root.isObject();
}

// The caller owns the returned object; both users hold it in a unique_ptr.
QSettings* PlatformSettings() {
  return new QSettings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
}

}  // namespace

bool RF_CanWriteFile(const wchar_t* path) {
  QString qpath = QPath(path);
  // A path that does not exist yet counts as writable, and its folder is not probed.
  if (!QFileInfo::exists(qpath)) return true;
  // "r+" asks for write access without creating or emptying the file; "w" would wipe its contents.
  FILE* file = VXSYS_wfopen(path, L"r+");
  if (!file) return false;
  fclose(file);
  return true;
}

QString RF_GetUniqueTempFile(const QString& name) {
  // The file is made here (exclusively, owner-only) and left in place, so
  // no other process can take the name between this call and its use.
  if (!name.isEmpty()) {
    // Qt adds a random part to the name, so callers must use the returned path and not the name
    // they passed.
    QTemporaryFile file(QDir::tempPath() + QLatin1Char('/') + name);
    // Without this the file would be deleted when the local object goes out of scope. Removing it
    // later is up to the caller.
    file.setAutoRemove(false);
    if (file.open()) return file.fileName();
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    QFile file(QDir::tempPath() + QLatin1Char('/') + NewHexId());
    // NewOnly makes the open fail if the name is taken, and the loop then tries a fresh id. After
    // 16 failures the result is a null string.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
      return file.fileName();
    }
  }
  return QString();
}

vx_wstring RF_GenerateUUID() { return RF_QString2VXWS(NewHexId()); }

QString RF_GenerateUUIDString() { return NewHexId(); }

bool RF_CopyFile(const wchar_t* from, const wchar_t* to, int failIfExists) {
  QString target = QPath(to);
  if (failIfExists && QFileInfo::exists(target)) return false;
  // QFile::copy never overwrites, so an existing target has to go first.
  QFile::remove(target);
  return QFile::copy(QPath(from), target);
}

bool RF_DeleteFile(const wchar_t* path) { return QFile::remove(QPath(path)); }

// Copies as much as it can: a failed entry turns the result false but the rest still go through. A
// file already present in the target counts as a failure, since QFile::copy does not replace it.
// Sub-folders are created as needed, but the top target folder should exist beforehand, as nothing
// creates it for plain files.
bool RF_CopyDirectory(const QString& from, const QString& to, bool makeWritable) {
  QDir source(from);
  if (from.isEmpty() || !source.exists()) return false;
  QString src = QDir::toNativeSeparators(from);
  QString dst = QDir::toNativeSeparators(to);
  if (!src.endsWith(QDir::separator())) src += QDir::separator();
  if (!dst.endsWith(QDir::separator())) dst += QDir::separator();
  bool ok = true;
  const QFileInfoList entries = source.entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    QString sourcePath = src + entry.fileName();
    QString targetPath = dst + entry.fileName();
    // Links to folders are not entered, so a link pointing back up the tree cannot cause endless
    // recursion.
    if (entry.isDir() && !entry.isSymLink()) {
      if (!QDir().mkpath(targetPath) || !RF_CopyDirectory(sourcePath, targetPath, makeWritable))
        ok = false;
      continue;
    }
    if (!QFile::copy(sourcePath, targetPath)) {
      ok = false;
      continue;
    }
    // QFile::copy carries the permissions over, so a read-only source would otherwise give a
    // read-only copy.
    if (makeWritable)
      QFile::setPermissions(targetPath, QFile::permissions(targetPath) | QFile::WriteOwner);
  }
  return ok;
}

namespace {

// Removes the visible entries of the folder, sub-folders included; what is
// left (hidden entries) stays.
void RemoveEntries(QDir dir) {
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    // A link to a folder takes the other branch: the link is removed and the folder it points to
    // keeps its contents.
    if (entry.isDir() && !entry.isSymLink()) {
      QDir sub(entry.absoluteFilePath());
      RemoveEntries(sub);
      // Works only on an empty folder, so one that still holds hidden entries stays.
      dir.rmdir(entry.fileName());
    } else {
      dir.remove(entry.fileName());
    }
  }
}

}  // namespace

bool RF_RemoveDirectory(const QString& path) {
  // An empty path would make QDir stand for the current directory, whose contents would then be
  // removed.
  if (path.isEmpty()) return false;
  QDir dir(path);
  // A folder that is already gone counts as success. One that keeps hidden entries makes the final
  // rmpath fail and the result false.
  if (!dir.exists()) return true;
  RemoveEntries(dir);
  // Only the folder asked for takes its empty parents with it.
  return dir.rmpath(dir.absolutePath());
}

// An unreadable file and an empty one both give an empty array.
QByteArray RF_GetFileData(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

bool RF_SetFileData(const QString& path, const QByteArray& data) {
  // Empty data means delete the file; the result is true if it is gone afterwards or was never
  // there.
  if (data.isEmpty()) return QFile::remove(path) || !QFileInfo::exists(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
  // write leaves the old content intact.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(data) != data.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QString RF_GetMd5(const QByteArray& data) {
  if (data.isEmpty()) return QString();
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// Cleans a name in steps: last path part, forbidden characters to '_', then trailing dots and
// blanks. "a/b:c. " becomes "b_c", and ".." shrinks to nothing and so takes the fallback.
QString RF_SafeFileName(const QString& name, const QString& fallback) {
  // Only the last path part counts: a name must not leave its folder.
  QString base = name;
  int cut = qMax(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
  if (cut >= 0) base = base.mid(cut + 1);
  QString out;
  out.reserve(base.size());
  for (QChar ch : base) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || QStringLiteral(":*?\"<>|").contains(ch))
      out += QLatin1Char('_');
    else
      out += ch;
  }
  // Trailing dots and blanks make names other systems cannot open.
  while (!out.isEmpty() && (out.endsWith(QLatin1Char('.')) || out.at(out.size() - 1).isSpace()))
    out.chop(1);
  out = out.trimmed();
  // The fallback is cleaned in the same way, with an empty fallback of its own, so the recursion
  // ends after one further call.
  if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
    return fallback.isEmpty() ? QString() : RF_SafeFileName(fallback, QString());
  return out;
}

QString RF_GetAppDataDir() {
  if (!RF_GetAppServices()) return QString();
  QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Replaces the last component of Qt's location with a fixed folder name, so the result does not
  // depend on the application name set in Qt.
  int cut = location.lastIndexOf(QLatin1Char('/'));
  if (cut >= 0) location.truncate(cut);
  return location + QStringLiteral("/Lumivo");
}

// Returns the characters needed, terminator included. Call it with null or a capacity of 0 to ask
// for the size. If the buffer is too small it receives an empty string and the result exceeds
// capacity: 20 characters of text need 21.
size_t RF_GetAppDataDirWithSlash(wchar_t* out, size_t capacity) {
  vx_wstring text = RF_QString2VXWS(RF_GetAppDataDir() + QLatin1Char('/'));
  size_t needed = static_cast<size_t>(text.GetLength()) + 1;
  if (!out || capacity == 0) return needed;
  if (needed > capacity) {
    out[0] = L'\0';
    return needed;
  }
  wmemcpy(out, text.c_str(), needed);
  return needed;
}

QString RF_GetAppBrowserCachePath() { return RF_GetAppDataDir() + QStringLiteral("/browser"); }

QString RF_GetAutoSavePath() { return RF_GetAppDataDir() + QStringLiteral("/auto_save"); }

QString RF_GetLocalBackupPath() {
  std::unique_ptr<QSettings> settings(PlatformSettings());
  QString path = settings->value(QStringLiteral("backup_path")).toString();
  if (path.isEmpty()) path = RF_GetAppDataDir() + QStringLiteral("/backup");
  return path;
}

int RF_GetLocalBackupDays() {
  std::unique_ptr<QSettings> settings(PlatformSettings());
  QString text = settings->value(QStringLiteral("backup_days")).toString();
  if (text.isEmpty()) return 30;
  int days = text.toInt();
  // Negative values fall back to 30 like a missing setting; 0 is passed on as it is.
  return days < 0 ? 30 : days;
}

// The four outputs are written only on success; on false they keep their old values. A missing
// member does not count as failure.
bool RF_GetFileParams(const QString& json, QString& projectId, QString& title, QString& userId,
                      QString& fileId) {
  if (json.isEmpty()) return false;
  Json::Value root;
  if (!ParseObject(json, root)) return false;
  projectId = JsonText(root["project_id"]);
  title = JsonText(root["title"]);
  userId = JsonText(root["user_id"]);
  fileId = JsonText(root["file_id"]);
  return true;
}

QString RF_GetFileNameFromFileParams(const QString& params, const QString& fallback) {
  if (params.isEmpty()) return fallback;
  Json::Value root;
  // The parameters may be a JSON object with a title or simply a name: "report.pdf" does not parse
  // and is used directly.
  if (ParseObject(params, root)) return RF_SafeFileName(JsonText(root["title"]), fallback);
  return RF_SafeFileName(params, fallback);
}

bool RF_IsIPhone() { return false; }

bool RF_IsIPad() { return false; }

void RF_PushLocalNotification(const QString&, const QString&) {}

CRF_SubStreamReader::CRF_SubStreamReader(vxi_stream_reader* base, int size)
    : m_pBase(base), m_nOffset(0), m_nPos(0), m_nSize(size < 0 ? 0 : size) {}

VX_BOOL CRF_SubStreamReader::SeekPos(int pos) {
  // The window's end is not a valid target, although reading up to it leaves the position there.
  if (pos < 0 || pos >= m_nSize) return FALSE;
  m_nPos = pos;
  return TRUE;
}

VX_BOOL CRF_SubStreamReader::Read(void* buffer, int length) {
  // Added in 64 bits, since two large ints could wrap to a negative sum and pass the test. Reads
  // are all or nothing, and the position moves only after success.
  if (length < 0 || static_cast<long long>(m_nPos) + length > m_nSize) return FALSE;
  if (!m_pBase->ReadAt(m_nOffset + m_nPos, buffer, length)) return FALSE;
  m_nPos += length;
  return TRUE;
}

// Offsets count from the start of the window, and the position used by Read is left alone.
VX_BOOL CRF_SubStreamReader::ReadAt(int offset, void* buffer, int length) {
  if (offset < 0 || length < 0 || static_cast<long long>(offset) + length > m_nSize) return FALSE;
  return m_pBase->ReadAt(m_nOffset + offset, buffer, length);
}

CRF_SubStreamReader* RF_CreateSubStreamReader(vxi_stream_reader* base, unsigned long size) {
  if (!base) return nullptr;
  int baseSize = base->GetSize();
  // The window is the smaller of the two sizes: asking for 500 on a 200-byte base gives 200. The
  // caller owns the returned reader.
  int window = size < static_cast<unsigned long>(baseSize) ? static_cast<int>(size) : baseSize;
  return new CRF_SubStreamReader(base, window);
}

// write() may accept only part of the data, so the loop goes on with the rest. An interrupted call
// is repeated, while a return of 0 counts as failure so that the loop cannot spin. After false,
// part of the data may already be written.
bool RF_WriteAll(int fd, const char* data, qint64 size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

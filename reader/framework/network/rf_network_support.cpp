#include "framework/network/rf_network_support.h"

#include <errno.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

#include "framework/base/rf_file.h"

bool RF_NetIsHeaderSafe(const QString& text) {
  for (QChar ch : text) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return false;
  }
  return true;
}

QByteArray RF_NetFormEncode(const QMap<QString, QString>& params) {
  QList<QPair<QString, QString>> pairs;
  for (auto it = params.constBegin(); it != params.constEnd(); ++it)
    pairs.append(qMakePair(it.key(), it.value()));
  return RF_NetFormEncodePairs(pairs);
}

QByteArray RF_NetFormEncodePairs(const QList<QPair<QString, QString>>& pairs) {
  QByteArray form;
  for (const auto& pair : pairs) {
    if (pair.first.isEmpty()) continue;
    if (!form.isEmpty()) form += '&';
    // Blanks as '+', the form encoding that curl and browsers send.
    form += QUrl::toPercentEncoding(pair.first, " ").replace(' ', '+');
    form += '=';
    form += QUrl::toPercentEncoding(pair.second, " ").replace(' ', '+');
  }
  return form;
}

QUrl RF_NetAppendQuery(const QString& url, const QByteArray& form) {
  QUrl result(url);
  if (form.isEmpty()) return result;
  QString query = result.query(QUrl::FullyEncoded);
  if (result.hasQuery() && !query.isEmpty()) query += QLatin1Char('&');
  query += QString::fromLatin1(form);
  // Already encoded: kept byte for byte.
  result.setQuery(query, QUrl::StrictMode);
  return result;
}

QString RF_NetSafeErrorText(const QNetworkReply* reply) {
  if (!reply) return QString();
  QString text = reply->errorString();
  QUrl url = reply->url();
  QString safe = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
  for (const QString& form :
       {url.toString(), url.toDisplayString(), QString::fromUtf8(url.toEncoded())}) {
    if (!form.isEmpty()) text.replace(form, safe);
  }
  return text;
}

void RF_NetSetRedirects(QNetworkRequest& request, bool follow) {
  request.setAttribute(
      QNetworkRequest::RedirectPolicyAttribute,
      follow ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
}

bool RF_NetSameOrigin(const QUrl& a, const QUrl& b) {
  const auto port = [](const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https")  ? 443
                    : scheme == QLatin1String("http") ? 80
                                                      : -1);
  };
  return a.isValid() && b.isValid() && !a.host().isEmpty() &&
         a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QByteArray RF_NetNewBoundary(const QByteArray& content) {
  for (;;) {
    quint32 words[6];
    QRandomGenerator::system()->fillRange(words);
    QByteArray boundary = "----LumivoFormBoundary" +
                          QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
    if (!content.contains(boundary)) return boundary;
  }
}

namespace {

// The value of one parameter of a header: a token or a quoted string.
bool ParameterValue(const QByteArray& header, const QByteArray& name, QByteArray& value) {
  int pos = 0;
  while (pos < header.size()) {
    int semicolon = header.indexOf(';', pos);
    if (semicolon < 0) return false;
    pos = semicolon + 1;
    while (pos < header.size() && (header[pos] == ' ' || header[pos] == '\t')) ++pos;
    int equals = header.indexOf('=', pos);
    if (equals < 0) return false;
    QByteArray key = header.mid(pos, equals - pos).trimmed().toLower();
    pos = equals + 1;
    while (pos < header.size() && (header[pos] == ' ' || header[pos] == '\t')) ++pos;
    QByteArray text;
    if (pos < header.size() && header[pos] == '"') {
      ++pos;
      while (pos < header.size() && header[pos] != '"') {
        if (header[pos] == '\\' && pos + 1 < header.size()) ++pos;
        text += header[pos++];
      }
      ++pos;
    } else {
      int end = header.indexOf(';', pos);
      if (end < 0) end = header.size();
      text = header.mid(pos, end - pos).trimmed();
      pos = end;
    }
    if (key == name) {
      value = text;
      return true;
    }
  }
  return false;
}

}  // namespace

QString RF_NetDispositionFileName(const QByteArray& header) {
  QString name;
  QByteArray value;
  if (ParameterValue(header, "filename*", value)) {
    // charset'language'percent-encoded
    int first = value.indexOf('\'');
    int second = first < 0 ? -1 : value.indexOf('\'', first + 1);
    if (second > 0 && value.left(first).toLower() == "utf-8")
      name = QString::fromUtf8(QByteArray::fromPercentEncoding(value.mid(second + 1)));
  }
  if (name.isEmpty() && ParameterValue(header, "filename", value)) name = QString::fromUtf8(value);
  if (!RF_NetIsHeaderSafe(name)) return QString();
  return name;
}

QByteArray RF_NetQuoteFileName(const QString& name) {
  QByteArray utf8 = name.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (char ch : utf8) {
    if (ch == '"')
      out += "%22";
    else if (ch == '\r')
      out += "%0D";
    else if (ch == '\n')
      out += "%0A";
    else
      out += ch;
  }
  out += '"';
  return out;
}

QString RF_NetDownloadDir() {
  QString path = QDir::tempPath() + QStringLiteral("/lumivo-") + QString::number(geteuid());
  QByteArray native = QFile::encodeName(path);
  if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return QString();
  // A folder someone else made (or a link to one) in the shared temporary
  // folder is never used.
  struct stat info;
  if (lstat(native.constData(), &info) != 0) return QString();
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return QString();
  if ((info.st_mode & 0777) != 0700 && chmod(native.constData(), 0700) != 0) return QString();
  return path;
}

bool RF_NetLengthMatches(const QNetworkReply* reply, qint64 received) {
  if (!reply->hasRawHeader("Content-Length")) return true;
  QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
  if (!encoding.isEmpty() && encoding != "identity") return true;
  bool ok = false;
  qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
  return !ok || announced == received;
}

namespace {

QByteArray PartHeaders(const QString& fileName) {
  return "Content-Disposition: form-data; name=\"tabrix_file\"; filename=" +
         RF_NetQuoteFileName(fileName) + "\r\nContent-Type: application/octet-stream\r\n";
}

}  // namespace

namespace {

// A boundary is long and made of few byte values: a search that skips by
// its length reads a small part of the file; comparing at every byte was a
// large part of an upload's whole cost.
bool Contains(const QByteArray& data, const QByteArray& what) {
  if (what.isEmpty()) return true;
  const char* begin = data.constData();
  const char* end = begin + data.size();
  std::boyer_moore_horspool_searcher<const char*> searcher(what.constData(),
                                                           what.constData() + what.size());
  return std::search(begin, end, searcher) != end;
}

// A large body's pages are made in one call (huge ones where the system
// gives them) instead of one fault per page as the file is read in, which
// cost more than the reading.
void Prefault(char* data, size_t size) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  if (size < (4u << 20) || page == 0 || (page & (page - 1)) != 0) return;
  uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
  if (end <= start) return;
    // Advice only: where the system refuses it, the pages come as before.
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

}  // namespace

QHttpMultiPart* RF_NetNewUploadBody(const QString& fileName, QIODevice* device) {
  QHttpMultiPart* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  // A fixed boundary could occur in the file and cut the part short.
  multipart->setBoundary(RF_NetNewBoundary(QByteArray()));
  QHttpPart part;
  part.setRawHeader("Content-Disposition",
                    "form-data; name=\"tabrix_file\"; filename=" + RF_NetQuoteFileName(fileName));
  part.setRawHeader("Content-Type", "application/octet-stream");
  device->setParent(multipart);
  part.setBodyDevice(device);
  multipart->append(part);
  return multipart;
}

void RF_NetUploadBodyEnds(const QString& fileName, QByteArray& head, QByteArray& tail,
                          QByteArray& contentType) {
  QByteArray boundary = RF_NetNewBoundary(QByteArray());
  head = "--" + boundary + "\r\n" + PartHeaders(fileName) + "\r\n";
  tail = "\r\n--" + boundary + "--\r\n";
  contentType = "multipart/form-data; boundary=" + boundary;
}

bool RF_NetUploadBodyBytes(const QString& fileName, int size,
                           const std::function<bool(char*)>& fill, QByteArray& body,
                           QByteArray& contentType) {
  // The bytes are read once, straight into their place in the body.
  QByteArray boundary = RF_NetNewBoundary(QByteArray());
  QByteArray head = "--" + boundary + "\r\n" + PartHeaders(fileName) + "\r\n";
  QByteArray tail = "\r\n--" + boundary + "--\r\n";
  body = QByteArray(head.size() + size + tail.size(), Qt::Uninitialized);
  Prefault(body.data(), static_cast<size_t>(body.size()));
  memcpy(body.data(), head.constData(), head.size());
  if (size > 0 && !fill(body.data() + head.size())) return false;
  QByteArray data = QByteArray::fromRawData(body.constData() + head.size(), size);
  if (Contains(data, boundary)) {
    // As good as never with 192 random bits; the bytes decide anyway.
    QByteArray copy(data.constData(), size);
    boundary = RF_NetNewBoundary(copy);
    head = "--" + boundary + "\r\n" + PartHeaders(fileName) + "\r\n";
    tail = "\r\n--" + boundary + "--\r\n";
    body = head + copy;
  } else {
    body.resize(head.size() + size);
  }
  body += tail;
  contentType = "multipart/form-data; boundary=" + boundary;
  return true;
}

QIODevice* RF_NetNewUploadBodyFile(const QString& fileName, qint64 size,
                                   const std::function<bool(qint64, char*, int)>& read,
                                   QByteArray& contentType, bool& readFailed) {
  readFailed = false;
  if (size < 0) return nullptr;
  // A file with no name in any folder: nobody else can open or change it,
  // and it goes when the device closes it.
  int fd = memfd_create("lumivo-upload", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  QByteArray boundary = RF_NetNewBoundary(QByteArray());
  QByteArray head = "--" + boundary + "\r\n" + PartHeaders(fileName) + "\r\n";
  QByteArray tail = "\r\n--" + boundary + "--\r\n";
  bool ok = RF_WriteAll(fd, head.constData(), head.size());
  // Read through one small buffer; the end of the last chunk stays in front
  // of the next one so that a boundary across two chunks is found too.
  const int kChunk = 1 << 20;
  const int keepMax = boundary.size() - 1;
  QByteArray buffer(keepMax + kChunk, Qt::Uninitialized);
  int kept = 0;
  for (qint64 at = 0; ok && at < size;) {
    const int n = static_cast<int>(qMin<qint64>(kChunk, size - at));
    if (!read(at, buffer.data() + kept, n)) {
      readFailed = true;
      ok = false;
      break;
    }
    // As good as never with 192 random bits; the caller then builds the
    // body in memory, where a boundary the bytes lack is chosen.
    if (Contains(QByteArray::fromRawData(buffer.constData(), kept + n), boundary)) {
      ok = false;
      break;
    }
    ok = RF_WriteAll(fd, buffer.constData() + kept, n);
    at += n;
    const int keep = qMin(kept + n, keepMax);
    memmove(buffer.data(), buffer.constData() + kept + n - keep, static_cast<size_t>(keep));
    kept = keep;
  }
  ok = ok && RF_WriteAll(fd, tail.constData(), tail.size()) && lseek(fd, 0, SEEK_SET) == 0;
  QFile* file = nullptr;
  if (ok) {
    file = new QFile;
    // Unbuffered: the network stack reads in chunks of its own.
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
      delete file;
      file = nullptr;
    }
  }
  if (!file) {
    close(fd);
    return nullptr;
  }
  contentType = "multipart/form-data; boundary=" + boundary;
  return file;
}

namespace {

// Head, file bytes and tail read one after the other, from where they are.
class UploadBodyDevice : public QIODevice {
 public:
  UploadBodyDevice(const QByteArray& head, const QByteArray& data, const QByteArray& tail)
      : m_Parts{head, data, tail} {}
  bool isSequential() const override { return false; }
  qint64 size() const override { return m_Parts[0].size() + m_Parts[1].size() + m_Parts[2].size(); }
  bool seek(qint64 pos) override {
    if (pos < 0 || pos > size()) return false;
    m_At = pos;
    return QIODevice::seek(pos);
  }

 protected:
  qint64 readData(char* to, qint64 max) override {
    qint64 done = 0, start = 0;
    for (const QByteArray& part : m_Parts) {
      const qint64 end = start + part.size();
      if (m_At < end && done < max) {
        const qint64 n = qMin(end - m_At, max - done);
        memcpy(to + done, part.constData() + (m_At - start), static_cast<size_t>(n));
        done += n;
        m_At += n;
      }
      start = end;
    }
    return done;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray m_Parts[3];
  qint64 m_At = 0;
};

}  // namespace

QIODevice* RF_NetNewUploadBodyDevice(const QString& fileName, const QByteArray& data,
                                     QByteArray& contentType) {
  QByteArray boundary = RF_NetNewBoundary(QByteArray());
  // As good as never with 192 random bits; the bytes decide anyway.
  while (Contains(data, boundary)) boundary = RF_NetNewBoundary(QByteArray());
  UploadBodyDevice* device =
      new UploadBodyDevice("--" + boundary + "\r\n" + PartHeaders(fileName) + "\r\n", data,
                           "\r\n--" + boundary + "--\r\n");
  // Unbuffered: the device's own reads would copy every byte once more.
  device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  contentType = "multipart/form-data; boundary=" + boundary;
  return device;
}

bool RF_NetStampFile(int fd, RF_NetFileStamp& stamp) {
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = static_cast<qint64>(info.st_size);
  stamp.modified = info.st_mtim;
  stamp.changed = info.st_ctim;
  return true;
}

namespace {

bool Before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

bool RF_NetSettledFileStamp(int fd, RF_NetFileStamp& stamp) {
  // Every change of the bytes sets the change time to the clock's coarse
  // time (or a finer one): when the clock, read before the stamp, was
  // already past the last change, no later one can leave the times alike.
  // A file being written all along is not waited for.
  for (int tries = 0; tries < 40; ++tries) {
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return false;
    if (!RF_NetStampFile(fd, stamp)) return false;
    if (stamp.changed.tv_nsec == 0 && stamp.modified.tv_nsec == 0) return false;
    if (Before(stamp.changed, now)) return true;
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

bool RF_NetSameFileStamp(const RF_NetFileStamp& a, const RF_NetFileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
         a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
}

bool RF_NetReadUploadAnswer(int status, const QByteArray& body, bool wholeBody, int& code,
                            QString& message) {
  code = -1;
  message = QStringLiteral("Network error.");
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (!wholeBody || error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  QJsonObject object = doc.object();
  bool success = object.value(QStringLiteral("status")).toString() == QLatin1String("success");
  if (success && status == 200) return true;
  QString text = object.value(QStringLiteral("message")).toString();
  if (!success && object.contains(QStringLiteral("code"))) {
    // A number or a numeric text.
    QJsonValue value = object.value(QStringLiteral("code"));
    bool ok = value.isDouble();
    int number = ok ? value.toInt() : value.toString().trimmed().toInt(&ok);
    if (ok) {
      code = number;
      message = text;
      return false;
    }
  }
  if (!text.isEmpty()) message = text;
  return false;
}

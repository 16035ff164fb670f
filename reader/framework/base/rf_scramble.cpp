/*
 * Encrypts stored passwords and backups, keeps older scrambled formats readable, and computes MD5
 * sums. New data is sealed with AES-256-GCM under a random key held in a file, which is created at
 * first use and read again for each operation. The older formats use RC4 or DES with keys derived
 * from constants, and a prefix or version field decides which way a value is decoded. Most
 * functions report failure as an empty result, so a caller that must tell failure from empty input
 * has to check the input itself.
 */
#include "framework/base/rf_scramble.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "framework/base/qv_utility.h"
#include "framework/base/rf_file.h"
#include "vx/vx_stream.h"

namespace {

// Fixed values of formats that others write or read. They are obfuscation,
// not protection: never use them for anything this system keeps secret.
const char kLegacyFpPrefix[] = "qvfp_";
const char kLegacyPassText[] = "qvpw";
const char kLegacyScrambleKey[] = "7a3c9e01b4d25f86e0c7a9b3d1f40e62";
const char kLegacyBackupKeyBase64[] = "cXYuYmFrMDE=";

// Marks the current password format and is also authenticated with the text.
// CRF_Setting::GetPassword tests for the same literal, so the two must change together.
const char kPasswordPrefix[] = "enc2:";
const int kKeySize = 32;
const int kNonceSize = 12;
const int kTagSize = 16;
// Magic (8), version (4) and flags (4). The 8-byte length of version 2 comes after these and is
// not counted.
const int kHeaderSize = 16;

std::atomic<int> g_logScrambling{0};
std::mutex g_keyMutex;
QString g_keyPath;

std::string Md5Hex16(const std::string& text) {
  return QV_HexEncodeLower(QV_MD5Digest(text)).substr(0, 16);
}

// Reads the random key, making it (owner-only) when there is none yet.
bool SecretKey(QByteArray& key) {
  // Fetched before locking: RF_GetSecretKeyPath takes the same mutex, which is not recursive.
  QString path = RF_GetSecretKeyPath();
  if (path.isEmpty()) return false;
  std::lock_guard<std::mutex> lock(g_keyMutex);
  QByteArray native = QFile::encodeName(path);
  // The second round is for losing the race to create the file: the key the other process made is
  // then read instead.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // One byte more than a key, so that a file that is too long shows up as 33 bytes read
      // instead of passing for a good key.
      char buf[kKeySize + 1];
      ssize_t n = read(fd, buf, sizeof(buf));
      close(fd);
      if (n != kKeySize) return false;  // damaged: never replace a key that data may depend on
      key = QByteArray(buf, kKeySize);
      return true;
    }
    // Only a missing file leads to a new key. Any other error, such as denied access, must not,
    // because existing data may depend on the key that is there.
    if (errno != ENOENT) return false;
    QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    unsigned char fresh[kKeySize];
    if (RAND_bytes(fresh, kKeySize) != 1) return false;
    // O_EXCL makes creation fail if the file has appeared meanwhile, so an existing key is not
    // overwritten.
    fd = open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // another process made it first
      return false;
    }
    bool ok = write(fd, fresh, kKeySize) == kKeySize;
    // Flushed to disk before the key is handed out; otherwise a crash could lose a key that has
    // already encrypted something.
    ok = fsync(fd) == 0 && ok;
    close(fd);
    if (!ok) {
      // A partial file left behind would be refused as damaged on every later call.
      unlink(native.constData());
      return false;
    }
    key = QByteArray(reinterpret_cast<char*>(fresh), kKeySize);
    return true;
  }
  return false;
}

// nonce | ciphertext | tag
bool GcmSeal(const QByteArray& key, const QByteArray& aad, const QByteArray& plain,
             QByteArray& out) {
  // A fresh nonce for each message: GCM breaks down if one repeats under the same key. It is not
  // secret and travels in front of the ciphertext.
  unsigned char nonce[kNonceSize];
  if (RAND_bytes(nonce, kNonceSize) != 1) return false;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  QByteArray body(plain.size(), '\0');
  unsigned char tag[kTagSize];
  int len = 0;
  // The order is fixed by GCM: key and nonce, then the extra data (null output), then the text,
  // and the tag only after the final call. Empty parts are skipped.
  bool ok =
      EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(key.constData()), nonce) == 1 &&
      (aad.isEmpty() || EVP_EncryptUpdate(ctx, nullptr, &len,
                                          reinterpret_cast<const unsigned char*>(aad.constData()),
                                          aad.size()) == 1) &&
      (plain.isEmpty() ||
       EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(body.data()), &len,
                         reinterpret_cast<const unsigned char*>(plain.constData()),
                         plain.size()) == 1) &&
      EVP_EncryptFinal_ex(ctx, nullptr, &len) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return false;
  // Adds 28 bytes: 5 bytes of text become 12 + 5 + 16 = 33.
  out = QByteArray(reinterpret_cast<char*>(nonce), kNonceSize) + body +
        QByteArray(reinterpret_cast<char*>(tag), kTagSize);
  return true;
}

// Reverses GcmSeal; key and aad must be the same as then. The final call fails if the tag does not
// match, and plain is assigned only after it succeeds, so unverified text does not reach the
// caller.
bool GcmOpen(const QByteArray& key, const QByteArray& aad, const QByteArray& sealed,
             QByteArray& plain) {
  if (sealed.size() < kNonceSize + kTagSize) return false;
  const unsigned char* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
  int bodySize = sealed.size() - kNonceSize - kTagSize;
  QByteArray body = sealed.mid(kNonceSize, bodySize);
  QByteArray tag = sealed.right(kTagSize);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  QByteArray out(bodySize, '\0');
  int len = 0;
  bool ok =
      EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(key.constData()), nonce) == 1 &&
      (aad.isEmpty() || EVP_DecryptUpdate(ctx, nullptr, &len,
                                          reinterpret_cast<const unsigned char*>(aad.constData()),
                                          aad.size()) == 1) &&
      (body.isEmpty() || EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                           reinterpret_cast<const unsigned char*>(body.constData()),
                                           body.size()) == 1) &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx, nullptr, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return false;
  plain = out;
  return true;
}

// RC4 is its own inverse, so this both scrambles and unscrambles. The argument is a copy, changed
// in place; sizeof less one keeps the terminating zero out of the key.
QByteArray LegacyRc4(QByteArray bytes) {
  if (!bytes.isEmpty())
    QV_RC4_CryptBlock(
        reinterpret_cast<unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()),
        reinterpret_cast<const unsigned char*>(kLegacyScrambleKey), sizeof(kLegacyScrambleKey) - 1);
  return bytes;
}

QByteArray Header(quint32 version, quint32 flags) {
  // The length is given because the magic ends in two zero bytes, which a plain C string would
  // lose.
  QByteArray h("qv.enc\0\0", 8);
  for (int shift = 24; shift >= 0; shift -= 8) h += static_cast<char>((version >> shift) & 0xFF);
  for (int shift = 24; shift >= 0; shift -= 8) h += static_cast<char>((flags >> shift) & 0xFF);
  return h;
}

quint64 BigEndian(const QByteArray& bytes, int offset, int count) {
  quint64 v = 0;
  // The cast stops bytes from 0x80 up being sign-extended over the higher bits. Bytes 00 00 01 02
  // give 258.
  for (int i = 0; i < count; ++i) v = v << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return v;
}

}  // namespace

void RF_SetSecretKeyPath(const QString& path) {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  g_keyPath = path;
}

// An explicitly set path wins; without one the key lives under the application data folder. Empty
// means there is no place for a key, and encryption then fails.
QString RF_GetSecretKeyPath() {
  {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    if (!g_keyPath.isEmpty()) return g_keyPath;
  }
  QString data = RF_GetAppDataDir();
  if (data.isEmpty()) return QString();
  return data + QStringLiteral("/data/secret.key");
}

// The result is the digest as 32 hex digits followed by the Base64 text. Decryption recomputes the
// digest from the salt and compares those digits, so a different salt gives an empty string
// instead of garbage.
std::string RF_FP_Encrypt(const std::string& text, const std::string& salt) {
  std::string key = QV_MD5Digest(kLegacyFpPrefix + salt);
  std::string data = text;
  QV_RC4_Crypt(data, key);
  return QV_HexEncode(key) + QV_Base64Encode(data);
}

std::string RF_FP_Decrypt(const std::string& text, const std::string& salt) {
  if (text.size() < 32) return std::string();
  std::string key = QV_MD5Digest(kLegacyFpPrefix + salt);
  if (text.compare(0, 32, QV_HexEncode(key)) != 0) return std::string();
  std::string data = QV_Base64Decode(text.substr(32));
  QV_RC4_Crypt(data, key);
  return data;
}

std::string RF_PassEncrypt(const std::string& text) {
  std::string k1 = Md5Hex16(kLegacyPassText);
  char stamp[16];
  snprintf(stamp, sizeof(stamp), "%d", static_cast<int>(time(nullptr)));
  // The 16 hex digits made from the current time act as a salt. They are stored in front of the
  // text because decryption needs them to derive the key again.
  std::string s = Md5Hex16(stamp);
  std::string key = Md5Hex16(k1 + s);
  std::string data = text;
  QV_RC4_Crypt(data, key);
  return s + QV_Base64Encode(data);
}

std::string RF_PassDecrypt(const std::string& text) {
  // 16 characters or fewer hold at most the salt and no text.
  if (text.size() <= 16) return std::string();
  std::string key = Md5Hex16(Md5Hex16(kLegacyPassText) + text.substr(0, 16));
  std::string data = QV_Base64Decode(text.substr(16));
  QV_RC4_Crypt(data, key);
  return data;
}

// Gives "enc2:" plus Base64, or an empty string when the key cannot be had or sealing fails.
QString RF_EncryptPassword(const QString& text) {
  if (text.isEmpty()) return QString();
  QByteArray key;
  QByteArray sealed;
  if (!SecretKey(key) || !GcmSeal(key, QByteArray(kPasswordPrefix), text.toUtf8(), sealed))
    return QString();
  return QString::fromLatin1(kPasswordPrefix) + QString::fromLatin1(sealed.toBase64());
}

QString RF_DecryptPassword(const QString& text) {
  if (text.isEmpty()) return QString();
  if (!text.startsWith(QLatin1String(kPasswordPrefix)))
    return RF_LegacyUnscramble(text);  // stored by an older version
  QByteArray key;
  QByteArray plain;
  // sizeof counts the terminating zero, so 6 - 1 skips the five characters of the prefix.
  QByteArray sealed = QByteArray::fromBase64(text.mid(int(sizeof(kPasswordPrefix)) - 1).toLatin1());
  if (!SecretKey(key) || !GcmOpen(key, QByteArray(kPasswordPrefix), sealed, plain))
    return QString();
  return QString::fromUtf8(plain);
}

void RF_SetLogScrambling(int on) { g_logScrambling = on ? 1 : 0; }

int RF_GetLogScrambling() { return g_logScrambling; }

// Returns the text unchanged while the switch is off, so log lines are then readable as they are.
QString RF_EncryptLog(const QString& text) {
  if (!g_logScrambling) return text;
  return QString::fromLatin1(LegacyRc4(text.toUtf8()).toBase64());
}

QString RF_LegacyScramble(const QString& text) {
  return QString::fromLatin1(LegacyRc4(text.toUtf8()).toBase64());
}

QString RF_LegacyUnscramble(const QString& text) {
  QByteArray bytes = LegacyRc4(QByteArray::fromBase64(text.toLatin1()));
  // Text ends at the first zero byte, so whatever follows it after decoding is dropped.
  int zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  return QString::fromUtf8(bytes);
}

// Reads the whole stream into memory. An empty stream still has a sum of 32 hex digits; an empty
// string means failure.
QString RF_GetMD5(vxi_stream_reader* stream) {
  if (!stream) return QString();
  int size = stream->GetSize();
  if (size < 0) return QString();
  QByteArray bytes(size, '\0');
  if (size > 0 && !stream->ReadAt(0, bytes.data(), size)) return QString();
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString RF_GetMD5(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!hash.addData(&file)) return QString();
  return QString::fromLatin1(hash.result().toHex());
}

// Layout: 16-byte header, 8-byte big-endian length, then nonce, ciphertext and tag. 100 bytes of
// data become 24 + 12 + 100 + 16 = 152. Header and length are authenticated too, so changing
// either makes decryption fail.
QByteArray RF_BackupEncrypt(const QByteArray& data) {
  if (data.isEmpty()) return QByteArray();
  QByteArray key;
  if (!SecretKey(key)) return QByteArray();
  QByteArray header = Header(2, 1);
  for (int shift = 56; shift >= 0; shift -= 8)
    header += static_cast<char>((static_cast<quint64>(data.size()) >> shift) & 0xFF);
  QByteArray sealed;
  if (!GcmSeal(key, header, data, sealed)) return QByteArray();
  return header + sealed;
}

QByteArray RF_BackupDecrypt(const QByteArray& blob) {
  if (blob.size() < kHeaderSize || !blob.startsWith(QByteArray("qv.enc\0\0", 8)))
    return QByteArray();
  quint64 version = BigEndian(blob, 8, 4);
  quint64 flags = BigEndian(blob, 12, 4);
  if (version == 2 && flags == 1) {
    if (blob.size() < kHeaderSize + 8) return QByteArray();
    quint64 length = BigEndian(blob, 16, 8);
    QByteArray sealed = blob.mid(kHeaderSize + 8);
    // The declared length must account for the rest exactly: for 100 bytes of data, 128 must
    // follow. Cut or extended files stop here, before the key is read.
    if (static_cast<quint64>(sealed.size()) != length + kNonceSize + kTagSize) return QByteArray();
    QByteArray key;
    QByteArray plain;
    if (!SecretKey(key) || !GcmOpen(key, blob.left(kHeaderSize + 8), sealed, plain))
      return QByteArray();
    return plain;
  }
  if (version != 1 && flags != 0) return QByteArray();
  // Written by older versions under the fixed key; the zero bytes that
  // filled the last block cannot be told from data and stay.
  std::string legacyKey = QV_Base64Decode(kLegacyBackupKeyBase64);
  // This layout has no length field, so the body starts right after the 16-byte header.
  std::string body(blob.constData() + kHeaderSize, static_cast<size_t>(blob.size() - kHeaderSize));
  std::string plain = QV_DES_Decrypt(body, legacyKey, QV_DES_CBC);
  return QByteArray(plain.data(), static_cast<int>(plain.size()));
}

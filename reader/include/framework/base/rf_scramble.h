// Protection of stored passwords and backups, the scrambled texts that seal
// descriptions carry, scrambled log parts, and MD5 of streams and files.
//
// Two kinds of protection live here. Stored passwords and new backups are
// encrypted with AES-256-GCM under a random key that this user alone may
// read. The fixed-key scramblers only keep texts from being read at a
// glance; they exist for formats that others write or read (seal
// descriptions, scrambled log parts, old backups and stored values) and
// protect nothing.
#ifndef RF_SCRAMBLE_H
#define RF_SCRAMBLE_H

#include <string>

#include <QByteArray>
#include <QString>

class vxi_stream_reader;

// Where the random key lives; by default "<application data>/data/secret.key".
// The file (0600) and its folder (0700) are made on first use.
void RF_SetSecretKeyPath(const QString& path);
QString RF_GetSecretKeyPath();

// Seal description texts (fixed-key scrambling, caller string as salt).
std::string RF_FP_Encrypt(const std::string& text, const std::string& salt);
std::string RF_FP_Decrypt(const std::string& text, const std::string& salt);
std::string RF_PassEncrypt(const std::string& text);
std::string RF_PassDecrypt(const std::string& text);

// Stored passwords: "enc2:" and Base64 of nonce, ciphertext and tag. Values
// stored by older versions (fixed-key scrambled Base64) still read. Empty
// for empty input, a missing key or a damaged value.
QString RF_EncryptPassword(const QString& text);
QString RF_DecryptPassword(const QString& text);

// Log parts that the page asks to scramble: fixed-key RC4 then Base64, for
// support staff who read the logs. Unchanged while scrambling is off.
void RF_SetLogScrambling(int on);
int RF_GetLogScrambling();
QString RF_EncryptLog(const QString& text);
// The reading side of the log scrambling (also older stored passwords).
QString RF_LegacyUnscramble(const QString& text);
// Its writing side whatever the log switch says, for the one server field
// that expects it (a verified certificate password).
QString RF_LegacyScramble(const QString& text);

QString RF_GetMD5(vxi_stream_reader* stream);
QString RF_GetMD5(const QString& path);

// Backup blobs: a 16-byte header ("qv.enc", two zero bytes, version,
// flags). New blobs (version 2, flags 1) carry the data length, a nonce and
// an authentication tag, so damage and truncation are detected and the data
// comes back exactly. Old blobs (version 1) still read, padding included.
QByteArray RF_BackupEncrypt(const QByteArray& data);
QByteArray RF_BackupDecrypt(const QByteArray& blob);

#endif  // RF_SCRAMBLE_H

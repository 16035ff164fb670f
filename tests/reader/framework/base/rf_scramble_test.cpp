/*
 * Runs the sealing, unscrambling and MD5 helpers over known inputs, checking that sealed values
 * come back and that altered ones come back empty. The key file path and the log scrambling switch
 * are shared by the whole process, so the fixture points the path into a scratch folder before
 * each test and resets both afterwards. Within a test, calling RF_SetSecretKeyPath again changes
 * which key the next call uses; that is how a wrong or unusable key is produced.
 */
#include "framework/base/rf_scramble.h"

#include <sys/stat.h>

#include <memory>
#include <string>

#include <QFile>

#include <gtest/gtest.h>

#include "framework/base/qv_utility.h"
#include "test_support.h"
#include "vx/vx_stream.h"

namespace {

// Each test gets its own secret key.
class RFScrambleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = QString::fromStdString(vxtest::ScratchDir());
    m_keyPath = m_dir + QStringLiteral("/keys/secret.key");
    RF_SetSecretKeyPath(m_keyPath);
  }
  void TearDown() override {
    RF_SetSecretKeyPath(QString());
    RF_SetLogScrambling(0);
  }
  QString m_dir;
  QString m_keyPath;
};

TEST_F(RFScrambleTest, SealTexts) {
  std::string fp = RF_FP_Encrypt("finger data", "uid-1");
  EXPECT_EQ(std::string::npos, fp.substr(0, 32).find_first_not_of("0123456789ABCDEF"));
  EXPECT_EQ("finger data", RF_FP_Decrypt(fp, "uid-1"));
  EXPECT_EQ("", RF_FP_Decrypt(fp, "uid-2"));
  EXPECT_EQ("", RF_FP_Decrypt(fp.substr(0, 32), "uid-1"));
  EXPECT_EQ("", RF_FP_Decrypt("short", "uid-1"));

  std::string pass = RF_PassEncrypt("seal password");
  EXPECT_EQ(std::string::npos, pass.substr(0, 16).find_first_not_of("0123456789abcdef"));
  EXPECT_EQ("seal password", RF_PassDecrypt(pass));
  EXPECT_EQ("", RF_PassDecrypt(pass.substr(0, 16)));
}

TEST_F(RFScrambleTest, StoredPasswordsUseTheRandomKey) {
  QString secret = QString::fromUtf8("pässwörd 123");
  QString stored = RF_EncryptPassword(secret);
  ASSERT_TRUE(stored.startsWith(QStringLiteral("enc2:")));
  EXPECT_FALSE(stored.contains(QStringLiteral("pässwörd")));
  EXPECT_NE(stored, RF_EncryptPassword(secret));  // a fresh nonce each time
  EXPECT_EQ(secret, RF_DecryptPassword(stored));
  struct stat st;
  // The test makes neither the key file nor its keys folder, so stat succeeds because sealing a
  // password created them. The mask drops the file type bits and leaves 0600, readable and
  // writable by the owner alone.
  ASSERT_EQ(0, stat(QFile::encodeName(m_keyPath).constData(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777u);
  EXPECT_EQ(32, st.st_size);

  // Damage and another key are detected.
  QString damaged = stored;
  // Choosing between two letters guarantees a real change: an A at this place becomes B, anything
  // else becomes A.
  damaged[damaged.size() - 3] =
      damaged[damaged.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
  EXPECT_TRUE(RF_DecryptPassword(damaged).isEmpty());
  RF_SetSecretKeyPath(m_dir + QStringLiteral("/other.key"));
  EXPECT_TRUE(RF_DecryptPassword(stored).isEmpty());
  EXPECT_TRUE(RF_EncryptPassword(QString()).isEmpty());
  EXPECT_TRUE(RF_DecryptPassword(QString()).isEmpty());
}

TEST_F(RFScrambleTest, DamagedKeyFileIsNeverReplaced) {
  QFile::remove(m_keyPath);
  // The file holds nine bytes where a full key takes 32. Sealing must then fail with an empty
  // result; a new key written over the file would make everything sealed under the old one
  // unreadable.
  ASSERT_TRUE(vxtest::WriteFile(m_dir.toStdString() + "/short.key", "too short"));
  RF_SetSecretKeyPath(m_dir + QStringLiteral("/short.key"));
  EXPECT_TRUE(RF_EncryptPassword(QStringLiteral("x")).isEmpty());
  EXPECT_TRUE(RF_BackupEncrypt(QByteArray("x")).isEmpty());
  std::string still;
  ASSERT_TRUE(vxtest::ReadFile(m_dir.toStdString() + "/short.key", &still));
  EXPECT_EQ("too short", still);
}

TEST_F(RFScrambleTest, OlderStoredPasswordsAndLogParts) {
  EXPECT_EQ(QStringLiteral("plain"), RF_EncryptLog(QStringLiteral("plain")));
  RF_SetLogScrambling(1);
  QString scrambled = RF_EncryptLog(QString::fromUtf8("https://host/?id=ü"));
  EXPECT_NE(QString::fromUtf8("https://host/?id=ü"), scrambled);
  EXPECT_EQ(QString::fromUtf8("https://host/?id=ü"), RF_LegacyUnscramble(scrambled));
  // A value stored by an older version reads; a zero byte ends it.
  EXPECT_EQ(QStringLiteral("old"), RF_DecryptPassword(RF_EncryptLog(QStringLiteral("old"))));
  // The count of 5 keeps the zero byte inside the text, so a, b, zero, c, d are scrambled and ab
  // is what reads back.
  EXPECT_EQ(QStringLiteral("ab"),
            RF_DecryptPassword(RF_EncryptLog(QString::fromLatin1("ab\0cd", 5))));
}

TEST_F(RFScrambleTest, BackupsComeBackExactlyAndDetectDamage) {
  const int sizes[] = {1, 10, 16, 1000};
  for (int n : sizes) {
    SCOPED_TRACE(n);
    QByteArray data(n, '\0');
    for (int i = 0; i < n; ++i) data[i] = static_cast<char>(i * 7);
    QByteArray blob = RF_BackupEncrypt(data);
    // The size is 52 bytes plus the data, so 10 bytes become 62: nothing is padded to a block.
    ASSERT_EQ(16 + 8 + 12 + n + 16, blob.size());
    EXPECT_EQ(QByteArray("qv.enc\0\0\0\0\0\2\0\0\0\1", 16), blob.left(16));
    EXPECT_EQ(data, RF_BackupDecrypt(blob));
    QByteArray flipped = blob;
    // Read in the order of the sum above, the data starts at offset 36. Byte 40 is then the fifth
    // data byte for n = 10, while for n = 1 it falls in the closing 16 bytes; a change in either
    // place has to be caught.
    flipped[40] = static_cast<char>(flipped[40] ^ 1);
    EXPECT_TRUE(RF_BackupDecrypt(flipped).isEmpty());
    EXPECT_TRUE(RF_BackupDecrypt(blob.left(blob.size() - 1)).isEmpty());
    QByteArray longer = blob;
    longer[23] = static_cast<char>(longer[23] + 1);  // the stated length
    EXPECT_TRUE(RF_BackupDecrypt(longer).isEmpty());
  }
  EXPECT_TRUE(RF_BackupEncrypt(QByteArray()).isEmpty());
}

TEST_F(RFScrambleTest, OldBackupsStillRead) {
  // An old blob: header version 1, DES-CBC under the old fixed key.
  std::string oldKey = QV_Base64Decode("cXYuYmFrMDE=");
  // DES works on 8-byte blocks, so ten bytes fill two of them. This format states no length, which
  // is why six zero bytes stay on the end of the accepted result below.
  std::string body = QV_DES_Encrypt("0123456789", oldKey, QV_DES_CBC);
  ASSERT_EQ(16u, body.size());
  // The bytes form two four-byte numbers. A first number of 1 is old with either 0 or 7 behind it,
  // while 2 is old with 0 behind it and new with 1, the header RF_BackupEncrypt writes.
  const struct {
    const char* header;  // bytes 8-15
    bool accepted;
  } cases[] = {
      {"\0\0\0\1\0\0\0\0", true},  {"\0\0\0\2\0\0\0\0", true}, {"\0\0\0\1\0\0\0\7", true},
      {"\0\0\0\2\0\0\0\1", false},  // the new format's header: must authenticate
      {"\0\0\0\3\0\0\0\2", false},
  };
  for (const auto& c : cases) {
    QByteArray blob = QByteArray("qv.enc\0\0", 8) + QByteArray(c.header, 8) +
                      QByteArray(body.data(), static_cast<int>(body.size()));
    QByteArray plain = RF_BackupDecrypt(blob);
    if (c.accepted)
      EXPECT_EQ(QByteArray("0123456789\0\0\0\0\0\0", 16), plain);
    else
      EXPECT_TRUE(plain.isEmpty());
  }
  EXPECT_TRUE(RF_BackupDecrypt(QByteArray("qv.enc")).isEmpty());
  EXPECT_TRUE(RF_BackupDecrypt(QByteArray("xx.enc\0\0\0\0\0\1\0\0\0\0", 16)).isEmpty());
}

TEST_F(RFScrambleTest, Md5OfStreamsAndFiles) {
  std::string path = m_dir.toStdString() + "/empty.bin";
  ASSERT_TRUE(vxtest::WriteFile(path, ""));
  EXPECT_EQ(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"),
            RF_GetMD5(QString::fromStdString(path)));
  EXPECT_TRUE(RF_GetMD5(QString::fromStdString(path + ".missing")).isEmpty());
  static unsigned char abc[] = {'a', 'b', 'c'};
  std::unique_ptr<vxi_stream_reader> stream(vxi_stream_reader::CreateMemoryStreamReader(abc, 3, 0));
  EXPECT_EQ(QStringLiteral("900150983cd24fb0d6963f7d28e17f72"), RF_GetMD5(stream.get()));
  EXPECT_TRUE(RF_GetMD5(static_cast<vxi_stream_reader*>(nullptr)).isEmpty());
}

}  // namespace

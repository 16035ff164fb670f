// Passwords, form encoding and messages of the certificate road.
#include <cstdlib>
#include <cstring>
#include <set>

#include "certmaker_fixture.h"

namespace certtest {
namespace {

TEST(TabrixHelpers, PasswordsAreRandomFromTheAlphabetAndLeaveRandAlone) {
  const QString alphabet =
      QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  std::srand(42);
  int expected = std::rand();
  std::srand(42);
  std::set<QString> seen;
  int counts[62] = {};
  for (int i = 0; i < 400; ++i) {
    QString password = Tabrix_GenernateRandomPWD(12);
    ASSERT_EQ(12, password.size());
    for (QChar c : password) {
      ASSERT_GE(alphabet.indexOf(c), 0) << password.toStdString();
      ++counts[alphabet.indexOf(c)];
    }
    seen.insert(password);
  }
  EXPECT_EQ(expected, std::rand());
  EXPECT_EQ(400u, seen.size());
  // 4800 characters: every one of the 62 turns up (about 77 each).
  for (int count : counts) EXPECT_GT(count, 20);
  EXPECT_EQ(20, Tabrix_GenernateRandomPWD(20).size());
}

TEST(TabrixHelpers, FormEncodingAndDecoding) {
  struct Case {
    QByteArray in;
    QByteArray out;
  } cases[] = {
      {"a b", "a+b"},
      {"~*", "%7E%2A"},
      {"\xE4", "%E4"},
      {"-._AZaz09", "-._AZaz09"},
      {"a&b=c\r\n", "a%26b%3Dc%0D%0A"},
      {QByteArray("\0x", 2), "%00x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.constData());
    int length = -1;
    char* encoded = tabrix_url_encode(reinterpret_cast<const unsigned char*>(c.in.constData()),
                                      c.in.size(), &length);
    ASSERT_NE(nullptr, encoded);
    EXPECT_EQ(c.out, QByteArray(encoded, length));
    EXPECT_EQ('\0', encoded[length]);
    // And back.
    int decoded = tabrix_url_decode(encoded, length);
    EXPECT_EQ(c.in, QByteArray(encoded, decoded));
    std::free(encoded);
  }
  struct Decode {
    const char* in;
    QByteArray out;
  } decodes[] = {{"%4a%4A", "JJ"}, {"%4", "%4"}, {"%zz", "%zz"}, {"a%2", "a%2"}, {"+%2B", " +"}};
  for (const Decode& d : decodes) {
    QByteArray buffer(d.in);
    int length = tabrix_url_decode(buffer.data(), buffer.size());
    EXPECT_EQ(d.out, QByteArray(buffer.constData(), length)) << d.in;
  }
}

TEST(TabrixHelpers, MessagesOfCodes) {
  const char* messages[] = {"Completed",
                            "User information missed",
                            "Seal mask size exceed 4K",
                            "Generate certificate request failed",
                            "Apply certificate failed",
                            "Generate PKCS12 failed",
                            "Upload certificate failed",
                            "Make certificate failed",
                            "Fetch token failed",
                            "Read user list failed"};
  for (int code = 0; code >= -9; --code) EXPECT_EQ(messages[-code], Tabrix_ErrorMessage(code));
  EXPECT_EQ("", Tabrix_ErrorMessage(-10));
  EXPECT_EQ("", Tabrix_ErrorMessage(1));
}

TEST(TabrixHelpers, SafeCids) {
  for (const char* cid : {"c1", "a&b c", "0123456789abcdef0123456789abcdef", "\xe5\xbc\xa0"})
    EXPECT_TRUE(Tabrix_IsSafeCID(QString::fromUtf8(cid))) << cid;
  for (QString cid : {QString(), QString("a\"b"), QString("a'b"), QString("a\rb"), QString("a\nb"),
                      QString("a") + QChar(0), QString("a/b"), QString("a\\b")})
    EXPECT_FALSE(Tabrix_IsSafeCID(cid));
}

}  // namespace
}  // namespace certtest

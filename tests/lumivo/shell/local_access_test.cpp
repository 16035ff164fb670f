#include "framework/reader/rf_local_access.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

TEST(ShellLocalAccess, WhoIsAdmitted) {
  ASSERT_TRUE(CRF_LocalAccess::CreateSessionToken());
  QString token = CRF_LocalAccess::GetSessionToken();
  ASSERT_EQ(token.size(), 64);
  struct stat st;
  ASSERT_EQ(stat(QFile::encodeName(CRF_LocalAccess::TokenPath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  QFile file(CRF_LocalAccess::TokenPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(file.readAll()), token);

  CRF_LocalAccess::SetAllowedOrigin(QUrl("https://Trial.Example:8443/site/index.html?x=1"));
  struct Case {
    const char* origin;
    QString query;
    bool allowed;
  } cases[] = {
      {"https://trial.example:8443", "", true},
      {"https://trial.example:8443", "?token=wrong", true},  // a browser is judged by origin
      {"http://trial.example:8443", "", false},
      {"https://trial.example", "", false},
      {"https://trial.example:8443.evil", "", false},
      {"https://evil.example", "?token=" + token, false},
      {"null", "?token=" + token, false},
      {"", "?token=" + token, true},
      {"", "", false},
      {"", "?token=", false},
      {"", "?token=" + token.left(63), false},
      {"", "?token=" + token + "0", false},
      {"", "?token=" + token.toUpper(), false},
  };
  for (const Case& c : cases) {
    QUrl url("ws://127.0.0.1:12345/" + c.query);
    EXPECT_EQ(CRF_LocalAccess::IsAllowed(QString::fromLatin1(c.origin), url), c.allowed)
        << c.origin << " " << c.query.toStdString();
  }
  // A new session invalidates the old token.
  ASSERT_TRUE(CRF_LocalAccess::CreateSessionToken());
  EXPECT_FALSE(CRF_LocalAccess::IsAllowed(QString(), QUrl("ws://127.0.0.1:1/?token=" + token)));
}

TEST(ShellLocalAccess, ConstantTimeEquals) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {{"", "", true},       {"abc", "abc", true}, {"abc", "abd", false},
               {"abc", "ab", false}, {"ab", "abc", false}, {"xbc", "abc", false}};
  for (const Case& c : cases)
    EXPECT_EQ(CRF_LocalAccess::ConstantTimeEquals(c.a, c.b), c.equal) << c.a << " " << c.b;
}

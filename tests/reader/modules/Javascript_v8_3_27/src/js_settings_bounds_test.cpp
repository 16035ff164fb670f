// The scripts' bounds come from the reader's settings: a value that cannot
// be read as a number in range gives the bound's default, never no bound;
// vxjs's -s settings hold for its run only and never reach the user's
// settings file.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include <string>

#include "Javascript_v8_3_27/src/JS_Limits.h"
#include "Javascript_v8_3_27/src/JS_Watchdog.h"
#include "framework/base/rf_setting.h"
#include "js_form_fixture.h"
#include "js_test_fixture.h"
#include "test_support.h"

namespace {

class SettingBounds : public jstest::ScriptTest {
 protected:
  // The settings file outlives each test: earlier ones may have left bounds.
  void SetUp() override {
    ScriptTest::SetUp();
    for (const char* key : kKeys) m_pApp->GetSetting()->RemoveKey(key);
  }
  void TearDown() override {
    for (const char* key : kKeys) m_pApp->GetSetting()->RemoveKey(key);
    ScriptTest::TearDown();
  }
  static constexpr const char* kKeys[] = {"app.javascript.heap.limit", "app.javascript.timers.max",
                                          "app.javascript.job.timelimit"};
  // The three bounds as they stand: heap MiB, timers, time limit in ms.
  std::string Bounds() {
    return std::to_string(JS_HeapLimit() >> 20) + "," + std::to_string(JS_TimerBound()) + "," +
           std::to_string(JS_JobTimeLimit().count());
  }
};
constexpr const char* SettingBounds::kKeys[];

TEST_F(SettingBounds, AnUnreadableBoundGivesItsDefault) {
  const std::string defaults = "512,1000,10000";
  EXPECT_EQ(defaults, Bounds());
  const char* unreadable[] = {"abc", "12abc", "0x40",   "inf", "-inf", "nan", "",
                              " ",   "1e999", "64 MiB", "6,5", "--1",  "1e3x"};
  for (const char* text : unreadable) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    for (const char* key : kKeys) m_pApp->GetSetting()->SetString(key, text);
    EXPECT_EQ(defaults, Bounds());
  }
  // Out of range, or not whole where a whole number is wanted.
  m_pApp->GetSetting()->SetString(kKeys[0], "8");
  m_pApp->GetSetting()->SetString(kKeys[1], "2.5");
  m_pApp->GetSetting()->SetString(kKeys[2], "-3");
  EXPECT_EQ(defaults, Bounds());
  m_pApp->GetSetting()->SetString(kKeys[2], "0");
  EXPECT_EQ(defaults, Bounds());
  // Readable values are taken, with white space around them.
  m_pApp->GetSetting()->SetString(kKeys[0], " 64 ");
  m_pApp->GetSetting()->SetString(kKeys[1], "7");
  m_pApp->GetSetting()->SetString(kKeys[2], "2.5");
  EXPECT_EQ("64,7,2500", Bounds());
  m_pApp->GetSetting()->SetString(kKeys[2], "1e1");
  EXPECT_EQ("64,7,10000", Bounds());
}

// A value for the run hides the file's and is never written; a later
// change of the key takes its place.
TEST_F(SettingBounds, ARunValueIsNeverWritten) {
  CRF_Setting* settings = m_pApp->GetSetting();
  settings->SetString(kKeys[2], "3");
  settings->SetRunValue(kKeys[2], L"abc");
  settings->SetRunValue(kKeys[0], L"64");
  EXPECT_EQ("64,1000,10000", Bounds());
  ASSERT_TRUE(settings->Save(0));
  QFile file(QString::fromUtf8(settings->GetFilePath().c_str()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_FALSE(text.contains("abc")) << text.toStdString();
  EXPECT_FALSE(text.contains("<limit>64")) << text.toStdString();
  EXPECT_TRUE(text.contains("<timelimit>3</timelimit>")) << text.toStdString();
  settings->SetString(kKeys[2], "4");
  EXPECT_EQ("64,1000,4000", Bounds());
}

// The settings files under a folder, with their text.
std::string SettingsFiles(const std::string& folder) {
  std::string found;
  QDirIterator it(QString::fromStdString(folder), {QStringLiteral("config.xml*")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly))
      found += file.fileName().toStdString() + ":" + file.readAll().toStdString() + "\n";
  }
  return found;
}

TEST(VxjsSettings, DashSHoldsForTheRunAndNeverReachesTheSettingsFile) {
  const std::string home = vxtest::ScratchDir() + "/vxjs-home";
  const std::string form = jsform::WriteForm("settings.pdf");
  const std::string script = vxtest::ScratchDir() + "/settings.js";
  // The time limit of the run stops the loop; a garbled one would have
  // left it running.
  vxtest::WriteFile(script, "app.log('started'); for (;;) {}");
  std::string out;
  int status =
      vxtest::RunCommand("XDG_DATA_HOME=" + jsform::Sh(home) + " " + VX_VXJS +
                             " -s app.javascript.job.timelimit=0.3 -s app.javascript.heap.limit=abc"
                             " -s app.javascript.timers.max=abc " +
                             jsform::Sh(form) + " " + jsform::Sh(script) + " 2>&1",
                         &out);
  EXPECT_EQ(1, status) << out;
  EXPECT_NE(std::string::npos, out.find("event=javascriptLog:started")) << out;
  EXPECT_NE(std::string::npos, out.find("event=javascriptError:")) << out;
  const std::string files = SettingsFiles(home);
  EXPECT_EQ(std::string::npos, files.find("javascript")) << files;
  EXPECT_EQ(std::string::npos, files.find("abc")) << files;
}

}  // namespace

// The client's local ports: the environment, then the setting, then the
// default; a value that is no port is said and passed over.
#include "lumivo_ports.h"

#include <gtest/gtest.h>

#include <memory>

#include <QSettings>

#include "lumivo_settings.h"

namespace {

// Runs LV_LocalPort over a table of environment and setting values, checking both the port it
// returns and the complaint it writes. Each case sets or clears both sources before the call, so
// nothing carries over from the case before.
const char kVariable[] = "LUMIVO_TEST_PORT";
const char kKey[] = "test_port";

TEST(ShellPorts, EnvironmentThenSettingThenDefault) {
  struct {
    const char* what;
    const char* env;      // nullptr: unset
    const char* setting;  // nullptr: absent
    quint16 port;
    const char* complaint;  // a part of it; nullptr: none
  } cases[] = {
      {"nothing set", nullptr, nullptr, 4000, nullptr},
      {"the setting", nullptr, "4100", 4100, nullptr},
      {"the environment over the setting", "4200", "4100", 4200, nullptr},
      {"spaces around a number", " 4300 ", nullptr, 4300, nullptr},
      {"the highest port", "65535", nullptr, 65535, nullptr},
      {"an empty variable", "", "4100", 4100, "LUMIVO_TEST_PORT=\"\""},
      {"a word", "abc", nullptr, 4000, "LUMIVO_TEST_PORT=\"abc\" is no port"},
      {"port 0", "0", "4100", 4100, "LUMIVO_TEST_PORT=\"0\""},
      {"past the last port", "65536", nullptr, 4000, "\"65536\""},
      {"a negative number", "-1", nullptr, 4000, "\"-1\""},
      {"a hexadecimal number", "0x1000", nullptr, 4000, "\"0x1000\""},
      {"a bad setting", nullptr, "12.5", 4000,
       "the setting test_port=\"12.5\" is no port (1 to 65535); using 4000"},
      {"both bad", "x", "y", 4000, "LUMIVO_TEST_PORT=\"x\" and the setting test_port=\"y\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The test is on the pointer: "" sets the variable to an empty value, which must draw a
    // complaint, while nullptr unsets it, which must not.
    if (c.env)
      qputenv(kVariable, c.env);
    else
      qunsetenv(kVariable);
    std::unique_ptr<QSettings> settings(LV_OpenSettings());
    if (c.setting)
      settings->setValue(QLatin1String(kKey), QString::fromLatin1(c.setting));
    else
      settings->remove(QLatin1String(kKey));
    // LV_LocalPort is given the key and not this QSettings object, so the value is written out
    // before the call.
    settings->sync();
    QString complaint;
    EXPECT_EQ(LV_LocalPort(kVariable, kKey, 4000, &complaint), c.port);
    if (c.complaint)
      EXPECT_NE(complaint.indexOf(QLatin1String(c.complaint)), -1) << complaint.toStdString();
    else
      EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
    settings->remove(QLatin1String(kKey));
  }
  // The environment belongs to the whole process, and the last case leaves "x" in it.
  qunsetenv(kVariable);
}

}  // namespace

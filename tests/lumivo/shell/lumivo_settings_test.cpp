/*
 * Checks the shell's start-up choices: zoom steps, browser switches, user agent and page defaults.
 * The first three tests only compare returned values, while the last changes the default web
 * profile's settings, which stay changed for the rest of the process.
 */
#include "lumivo_settings.h"

#include <gtest/gtest.h>

#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "Lumivo.h"

TEST(ShellZoom, StoredValuesMapToTheirStep) {
  struct Case {
    float stored;
    float factor;
    const char* text;
    const char* written;
  } cases[] = {
      {0.0f, 1.0f, "100%", "1"},  // absent
      {1.3f, 1.0f, "100%", "1"},  // not a step
      {1.25f, 1.25f, "125%", "1.25"}, {0.75f, 0.75f, "75%", "0.75"},   {3.0f, 3.0f, "300%", "3"},
      {-1.0f, 1.0f, "100%", "1"},     {1.2500001f, 1.0f, "100%", "1"},
  };
  for (const Case& c : cases) {
    // The match is exact: 1.2500001f is the float just above 1.25f, yet it falls back to 100% like
    // 1.3.
    int step = LV_ZoomStepOf(c.stored);
    EXPECT_FLOAT_EQ(LV_ZoomStepFactor(step), c.factor) << c.stored;
    EXPECT_EQ(LV_ZoomStepText(step).toStdString(), c.text) << c.stored;
    // The text comes from the step's factor, not from the stored number, so a stored 1.3 is
    // written as "1".
    EXPECT_EQ(LV_ZoomSettingText(LV_ZoomStepFactor(step)).toStdString(), c.written) << c.stored;
  }
}

TEST(ShellStart, SwitchesWeakenNothing) {
  const char* forbidden[] = {"--disable-web-security",
                             "--ignore-certificate-errors",
                             "--allow-running-insecure-content",
                             "--allow-insecure-localhost",
                             "--remote-debugging-port",
                             "--no-sandbox",
                             "audio-debug-recordings"};
  // Matching by substring also catches a switch that carries a value, such as
  // --remote-debugging-port=1234.
  for (const QString& s : LV_BrowserSwitches()) {
    for (const char* bad : forbidden)
      EXPECT_FALSE(s.contains(QLatin1String(bad))) << s.toStdString();
  }
}

TEST(ShellStart, UserAgentEndsWithTheClient) {
  struct Case {
    const char* engine;
    // An empty engine string must leave no leading space.
    const char* expected;
  } cases[] = {{"Mozilla/5.0 X", "Mozilla/5.0 X Lumivo/1.0 (Apple)"}, {"", "Lumivo/1.0 (Apple)"}};
  for (const Case& c : cases)
    EXPECT_EQ(Lumivo::UserAgentFor(QString::fromLatin1(c.engine)).toStdString(), c.expected);
}

TEST(ShellStart, BrowserDefaultsKeepInsecureContentOff) {
  QWebEngineSettings* settings = QWebEngineProfile::defaultProfile()->settings();
  // Turned on first, so that the false below proves the call cleared it rather than found it off.
  settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, true);
  LV_ApplyBrowserDefaults(settings, QStringLiteral("Noto Sans"));
  EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::AllowRunningInsecureContent));
  EXPECT_TRUE(settings->testAttribute(QWebEngineSettings::PluginsEnabled));
  EXPECT_EQ(settings->fontFamily(QWebEngineSettings::StandardFont).toStdString(), "Noto Sans");
}

/*
 * Holds the client's stored settings, its zoom steps and its browser defaults. A zoom factor read
 * from the settings is matched to a step, and an unknown one becomes 100%, so the factor handed
 * back is one from the table. The browser defaults include the limits on local content, which can
 * also be applied by themselves.
 */
#include "lumivo_settings.h"

#include <QWebEngineSettings>

namespace {
const float kZoomFactors[] = {0.75f, 0.8f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f};
// Runs parallel to kZoomFactors: an entry added to one table needs its partner at the same index,
// and kDefaultStep must keep pointing at 100%.
const char* const kZoomTexts[] = {"75%",  "80%",  "90%",  "100%", "110%", "125%",
                                  "150%", "175%", "200%", "250%", "300%"};
const int kDefaultStep = 3;
}  // namespace

QSettings* LV_OpenSettings() {
  // Each call makes a new object that the caller must delete.
  return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("TESVAR"),
                       QStringLiteral("Lumivo"));
}

int LV_ZoomStepCount() { return static_cast<int>(sizeof(kZoomFactors) / sizeof(kZoomFactors[0])); }

float LV_ZoomStepFactor(int index) {
  if (index < 0 || index >= LV_ZoomStepCount()) index = kDefaultStep;
  return kZoomFactors[index];
}

QString LV_ZoomStepText(int index) {
  if (index < 0 || index >= LV_ZoomStepCount()) index = kDefaultStep;
  return QString::fromLatin1(kZoomTexts[index]);
}

int GetZoomIndexByZoomFactor(float factor) {
  for (int i = 0; i < LV_ZoomStepCount(); ++i) {
    // Exact comparison works for stored steps, since six digits bring back the same float: 1.1f is
    // written as "1.1" and read as 1.1f. A factor between steps, such as 1.2, falls to the
    // default.
    if (kZoomFactors[i] == factor) return i;
  }
  return kDefaultStep;
}

int LV_ZoomStepOf(float factor) { return GetZoomIndexByZoomFactor(factor); }

QString LV_ZoomSettingText(float factor) { return QString::number(factor, 'g', 6); }

float LV_ReapplyStoredZoom() {
  QSettings* settings = LV_OpenSettings();
  // A missing or unreadable value reads as 0, matches no step and is written back as "1".
  float stored = settings->value(QStringLiteral(LV_KEY_ZOOM_FACTOR)).toFloat();
  float factor = LV_ZoomStepFactor(LV_ZoomStepOf(stored));
  settings->setValue(QStringLiteral(LV_KEY_ZOOM_FACTOR), LV_ZoomSettingText(factor));
  delete settings;
  return factor;
}

QStringList LV_BrowserSwitches() {
  return {QStringLiteral("--show-autofill-type-predictions"),
          QStringLiteral("--touch-events=enabled"), QStringLiteral("--lang=zh-CN"),
          QStringLiteral("--enable-media-stream=1")};
}

void LV_ApplyLocalContentLimits(QWebEngineSettings* settings) {
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

void LV_ApplyBrowserDefaults(QWebEngineSettings* settings, const QString& font) {
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
  settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
  settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
  LV_ApplyLocalContentLimits(settings);
  settings->setFontFamily(QWebEngineSettings::StandardFont, font);
}

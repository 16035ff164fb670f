// The shell's platform settings (organisation "TESVAR", application
// "Lumivo"), its browser zoom steps and the switches it gives the browser.
#ifndef LUMIVO_SETTINGS_H
#define LUMIVO_SETTINGS_H

#include <QSettings>
#include <QString>
#include <QStringList>

#define LV_KEY_SERVER "server"
#define LV_KEY_MULTIPLE_INSTANCE "multiple_instance"
#define LV_KEY_DEFAULT_FONT "default_font"
#define LV_KEY_ZOOM_FACTOR "zoom_factor"
#define LV_KEY_DISABLE_LOCAL_TIME_MONITOR "disable_local_time_monitor"
#define LV_KEY_LANG "lang"
#define LV_KEY_BACKUP_PATH "backup_path"
#define LV_KEY_BACKUP_DAYS "backup_days"
#define LV_KEY_CHANNEL_PORT "channel_port"
#define LV_KEY_RELAY_PORT "relay_port"

// A new store; the caller deletes it. Nobody caches the values.
QSettings* LV_OpenSettings();

// The eleven zoom steps, index 0 to 10.
int LV_ZoomStepCount();
float LV_ZoomStepFactor(int index);
QString LV_ZoomStepText(int index);
// The step whose factor equals `factor` in single precision; 3 (100 %)
// for any other value. Both names use the one table of steps.
int GetZoomIndexByZoomFactor(float factor);
int LV_ZoomStepOf(float factor);
// A factor as the setting stores it: the shortest text with up to six
// significant digits (1 for 1.0, 1.25 for 1.25).
QString LV_ZoomSettingText(float factor);
// The stored zoom mapped to its step, written back; the step's factor.
float LV_ReapplyStoredZoom();

// The switches the client adds behind its own arguments. None of them
// weakens the browser's security (no web security off, no certificate
// errors ignored, no insecure content, no remote debugging, no sandbox off).
QStringList LV_BrowserSwitches();

class QWebEngineSettings;
// A local document (a file the user opens) reads no other file and reaches
// no web site: the pages the shell shows come from its server.
void LV_ApplyLocalContentLimits(QWebEngineSettings* settings);
// The browser's defaults: plug-ins and screen capture on, insecure content
// in secure pages never run, the local content limits; the standard font
// family.
void LV_ApplyBrowserDefaults(QWebEngineSettings* settings, const QString& font);

#endif  // LUMIVO_SETTINGS_H

/*
 * Holds the helpers for the size box, for placing plug-in views, and for the JSON and thumbnails
 * handed to the page. Filling the size box and reading a size back use the same two tables and the
 * same translation, so a text chosen in the box finds its points again. The plug-in calls go
 * through the CRF_App instance and do nothing when there is none.
 */
#include "cm_common.h"

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <json/value.h>
#include <json/writer.h>

#include "framework/reader/rf_app.h"

namespace {

// `name` is the untranslated key; Translated looks it up at run time in the same "QObject" context
// that QT_TRANSLATE_NOOP marks.
struct NamedSize {
  const char* name;
  float points;
};

const NamedSize kNamedSizes[] = {
    {QT_TRANSLATE_NOOP("QObject", "Chuhao"), 42},   {QT_TRANSLATE_NOOP("QObject", "Xiaochu"), 36},
    {QT_TRANSLATE_NOOP("QObject", "Yihao"), 26},    {QT_TRANSLATE_NOOP("QObject", "Xiaoyi"), 24},
    {QT_TRANSLATE_NOOP("QObject", "Erhao"), 22},    {QT_TRANSLATE_NOOP("QObject", "Xiaoer"), 18},
    {QT_TRANSLATE_NOOP("QObject", "Sanhao"), 16},   {QT_TRANSLATE_NOOP("QObject", "Xiaosan"), 15},
    {QT_TRANSLATE_NOOP("QObject", "Sihao"), 14},    {QT_TRANSLATE_NOOP("QObject", "Xiaosi"), 12},
    {QT_TRANSLATE_NOOP("QObject", "Wuhao"), 10.5f}, {QT_TRANSLATE_NOOP("QObject", "Xiaowu"), 9},
    {QT_TRANSLATE_NOOP("QObject", "Liuhao"), 7.5f}, {QT_TRANSLATE_NOOP("QObject", "Xiaoliu"), 6.5f},
    {QT_TRANSLATE_NOOP("QObject", "Qihao"), 5.5f},  {QT_TRANSLATE_NOOP("QObject", "Bahao"), 5},
};
const int kNumberSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

QString Translated(const char* name) { return QCoreApplication::translate("QObject", name); }

Json::Value CertInfoValue(const QVariantMap& result) {
  Json::Value info(Json::objectValue);
  // A key missing from the result becomes an empty string here and 0 for the two numbers below, so
  // the members are present in each object.
  for (const char* key : {"CID", "CommonName", "EmailAddress", "OrgName", "OrgUnitName",
                          "CountryName", "ProvinceName", "LocalityName", "error_message"})
    info[key] = result.value(QLatin1String(key)).toString().toUtf8().toStdString();
  info["is_official"] = result.value(QStringLiteral("is_official")).toInt();
  info["error_code"] = result.value(QStringLiteral("error_code")).toInt();
  // The page gets no password (it would sit in the page's memory and
  // logs); the operator has the password file.
  info["password"] = "";
  return info;
}

QString Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return QString::fromStdString(Json::writeString(builder, value) + "\n");
}

}  // namespace

void CM_FillFontSizes(QComboBox* box) {
  for (int size : kNumberSizes) box->addItem(QString::number(size), static_cast<float>(size));
  for (const NamedSize& size : kNamedSizes) box->addItem(Translated(size.name), size.points);
  // In a box that was empty before, this is index 20: 16 plain numbers come first and Erhao is the
  // fifth name.
  int erhao = box->findText(Translated("Erhao"));
  box->setCurrentIndex(erhao >= 0 ? erhao : 0);
}

float CM_FontSizeOfText(const QString& text) {
  for (int size : kNumberSizes)
    if (text == QString::number(size)) return static_cast<float>(size);
  // Names are compared in the current translation, so a text stored under another language may not
  // match and falls to 18.
  for (const NamedSize& size : kNamedSizes)
    if (text == Translated(size.name)) return size.points;
  return 18;
}

int CM_ScaleToPage(int value, float zoom) {
  float scaled = static_cast<float>(value) * zoom;
  // The cast cuts towards zero, so the half is added away from zero first: 3 at zoom 1.5 is 4.5
  // and gives 5, -3 gives -5.
  return static_cast<int>(scaled > 0 ? scaled + 0.5f : scaled - 0.5f);
}

void CM_SetPluginVisible(const char* name, bool visible) {
  if (CRF_App* app = CRF_App::Get()) app->SetPluginVisible(name, visible);
}

void CM_SetPluginGeometry(const char* name, int left, int top, int width, int height) {
  CRF_App* app = CRF_App::Get();
  if (!app) return;
  float zoom = app->m_fZoomFactor;
  app->SetPluginGeometry(name, CM_ScaleToPage(left, zoom), CM_ScaleToPage(top, zoom),
                         CM_ScaleToPage(width, zoom), CM_ScaleToPage(height, zoom));
}

QString CM_Thumbnail(QWidget* widget) {
  QImage image = widget->grab().toImage();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // A failed save leaves `png` empty, and so the returned text.
  image.save(&buffer, "png");
  return QString::fromLatin1(png.toBase64());
}

QString RF_GetCertInfo(const QVariantMap& result) { return Compact(CertInfoValue(result)); }

QString RF_GetCertInfoList(const QVector<QVariantMap>& results) {
  Json::Value list(Json::arrayValue);
  for (const QVariantMap& result : results) list.append(CertInfoValue(result));
  return Compact(list);
}

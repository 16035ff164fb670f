// What the certificate maker and the batch maker share: the seal-mask size
// list, the page objects' placement through the application, thumbnails
// and the result JSON of one user.
#ifndef CM_COMMON_H
#define CM_COMMON_H

#include <QString>
#include <QVariantMap>
#include <QVector>

class QComboBox;
class QWidget;

// Fills a size box with the 32 seal-mask sizes (decimal and named ones,
// each with its points as item data) and selects "Erhao".
void CM_FillFontSizes(QComboBox* box);
// The points of a size box's text; 18 for a text not in the list.
float CM_FontSizeOfText(const QString& text);

// Page pixels times the application's page zoom, halves away from zero.
int CM_ScaleToPage(int value, float zoom);
// Shows or places the plug-in view of `name` through the application.
void CM_SetPluginVisible(const char* name, bool visible);
void CM_SetPluginGeometry(const char* name, int left, int top, int width, int height);
// The widget as PNG, Base64 without prefix; empty when nothing was encoded.
QString CM_Thumbnail(QWidget* widget);

// One user's result as the page sees it: twelve members in byte order,
// compact, ending with a line feed. The password is never sent to the page.
QString RF_GetCertInfo(const QVariantMap& result);
// The batch's results as one array, written the same way.
QString RF_GetCertInfoList(const QVector<QVariantMap>& results);

#endif  // CM_COMMON_H

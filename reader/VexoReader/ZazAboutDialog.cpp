/*
 * Shows the product name and version above a read-only page of third-party notices.
 * VexoCreditsHtml joins the page from the resource file, a fixed paragraph on the pictures and the
 * entries added through VexoAddCreditsEntry, in that order. The dialog builds this text once, in
 * its constructor, so an entry has to be added before the dialog is created to appear in it.
 */
#include "ZazAboutDialog.h"

#include <QFile>
#include <QPalette>
#include <QPixmap>
#include <QStringList>

#include "framework/reader/rf_app.h"

// The generated page lives in a resource file of its own.
static void InitCreditsResource() { Q_INIT_RESOURCE(credits); }

namespace {

// A function static is made on first use, so entries can be added even while other static objects
// are being set up.
QStringList& ExtraEntries() {
  static QStringList entries;
  return entries;
}

// Active and inactive get the same colour, so the labels do not change when the window loses
// focus.
QPalette LabelPalette(const QColor& normal) {
  QPalette palette;
  palette.setColor(QPalette::Active, QPalette::WindowText, normal);
  palette.setColor(QPalette::Inactive, QPalette::WindowText, normal);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x78, 0x78, 0x78));
  return palette;
}

}  // namespace

// The heading is plain text and gets escaped; the notice goes in as it is and must already be
// HTML.
void VexoAddCreditsEntry(const QString& heading, const QString& noticeHtml) {
  QString head = QStringLiteral("<h3>") + heading.toHtmlEscaped() + QStringLiteral("</h3>");
  // The heading is the key, and the first notice under it stays. The closing tag is part of the
  // comparison, so "zlib" does not match an entry headed "zlib-ng".
  for (const QString& entry : ExtraEntries())
    if (entry.startsWith(head)) return;
  ExtraEntries().append(head + QStringLiteral("\r\n") + noticeHtml + QStringLiteral("\r\n"));
}

QString VexoCreditsHtml() {
  // Resources linked in from a static library need this call before the file can be opened;
  // repeating it does no harm.
  InitCreditsResource();
  QString html;
  QFile file(QStringLiteral(":/VexoReader/Resources/credits.html"));
  // Notices carry names such as "Jean-loup Gailly" and "©": UTF-8, never Latin-1.
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) html = QString::fromUtf8(file.readAll());
  // Appended even when the resource page could not be opened, so the text is not empty.
  html += QStringLiteral(
      "<h3>Pictures</h3>\r\n<p>The tool-bar pictures, field marks, watermarks, logo and dialog "
      "backgrounds of the client and the reader are drawn for this program "
      "(scripts/draw_pictures.py) and are part of it, under its own licence.</p>\r\n");
  for (const QString& entry : ExtraEntries()) html += entry;
  return html;
}

ZazAboutDialog::ZazAboutDialog(CRF_Reader* reader, QWidget* parent) : CQV_Dialog(reader, parent) {
  setObjectName(QStringLiteral("ZazAboutDialog"));
  setFixedSize(680, 421);
  setWindowTitle(tr("About"));
  label = new QLabel(this);
  label->setObjectName(QStringLiteral("label"));
  label->setGeometry(0, 0, 150, 372);
  label->setPixmap(QPixmap(QStringLiteral(":/VexoReader/Resources/about_left_pic.png")));
  label->setScaledContents(true);
  QFont font(QStringLiteral("微软雅黑"));
  productLabel = new QLabel(this);
  productLabel->setObjectName(QStringLiteral("productLabel"));
  productLabel->setGeometry(170, 20, 491, 51);
  QFont productFont = font;
  productFont.setPointSize(14);
  productFont.setWeight(75);
  productLabel->setFont(productFont);
  productLabel->setPalette(LabelPalette(QColor(0x4d, 0x4d, 0x4d)));
  // The version is shown literally and not read as markup.
  productLabel->setTextFormat(Qt::PlainText);
  label_9 = new QLabel(tr("Third-party Libraries"), this);
  label_9->setObjectName(QStringLiteral("label_9"));
  label_9->setGeometry(170, 90, 161, 20);
  QFont headFont = font;
  headFont.setPointSize(11);
  label_9->setFont(headFont);
  label_9->setPalette(LabelPalette(QColor(0x33, 0x33, 0x33)));
  creditsTextEdit = new QTextEdit(this);
  creditsTextEdit->setObjectName(QStringLiteral("creditsTextEdit"));
  creditsTextEdit->setGeometry(160, 120, 508, 251);
  creditsTextEdit->setReadOnly(true);
  okPushButton = new QPushButton(tr("OK"), this);
  okPushButton->setObjectName(QStringLiteral("okPushButton"));
  okPushButton->setGeometry(302, 380, 75, 31);
  okPushButton->setFont(font);
  connect(okPushButton, &QPushButton::clicked, this, &QWidget::close);

  // Comes after all widgets have their geometry, and before centring, which depends on the final
  // size.
  AdaptSceenForUI();
  RFSA_CenterWidget(this);
  CRF_App* app = CRF_App::Get();
  // Without an application object the name stands without a version.
  productLabel->setText(tr("ZUQ Client Application") + QStringLiteral("  ") +
                        (app ? app->m_ProductVersion : QString()));
  creditsTextEdit->setHtml(VexoCreditsHtml());
}

// setFixedSize has set both the minimum and the maximum, so these are adapted along with the size;
// otherwise the old limits would hold the window at 680 by 421. The children have fixed
// coordinates and no layout, so a new widget must be added to this list to be scaled with the
// rest.
void ZazAboutDialog::AdaptSceenForUI() {
  RFSA_AdaptWidgetMinimumSize(this);
  RFSA_AdaptWidgetMaximumSize(this);
  RFSA_AdaptWidgetSize(this);
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(productLabel),
                     static_cast<QWidget*>(label_9), static_cast<QWidget*>(creditsTextEdit),
                     static_cast<QWidget*>(okPushButton)})
    RFSA_AdaptWidgetGeometry(w);
}

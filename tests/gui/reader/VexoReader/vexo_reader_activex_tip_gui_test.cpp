// The page's tool-tip look on a real display: with the shell's style sheet
// in force, a tool tip shown after the page wrote its size has the page's
// background on screen (grabbed from the X server and checked with
// ImageMagick), and the shell's own rules still style their widgets.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "VexoReaderActiveX.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"

namespace {

// The style sheet the client installs at start (it carries a button rule
// and a tool-tip rule of its own).
QString ShellSheet() {
  QFile file(QString::fromUtf8(VX_SHELL_QSS));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

QWidget* ShownTip() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) return w;
  return nullptr;
}

// The colour ImageMagick reads at a pixel of a PNG file, as "r,g,b".
std::string MagickPixel(const QString& png, int x, int y) {
  std::string out;
  vxtest::RunCommand("convert " + vxtest::ShellQuote(png.toStdString()) + " -format '%[pixel:p{" +
                         std::to_string(x) + "," + std::to_string(y) + "}]' info:",
                     &out);
  return out;
}

TEST(VexoReaderActiveXTipGui, ShownTipHasThePageColours) {
  VX_REQUIRE_TOOL("convert");
  QString folder = QString::fromStdString(vxtest::ScratchDir());
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  {
    VexoReaderActiveX facade(false, nullptr);
    const QString sheet = ShellSheet();
    ASSERT_TRUE(sheet.contains(QStringLiteral("QPushButton#blueButton"))) << VX_SHELL_QSS;
    ASSERT_TRUE(sheet.contains(QStringLiteral("QToolTip")));
    qApp->setStyleSheet(sheet);
    QWidget host;
    host.setGeometry(100, 100, 300, 200);
    QPushButton* blue = new QPushButton(QStringLiteral("Yes"), &host);
    blue->setObjectName(QStringLiteral("blueButton"));
    blue->setGeometry(10, 150, 80, 30);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    facade.put_TipFontSize(14);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QPushButton#blueButton")));
    QToolTip::showText(host.mapToGlobal(QPoint(20, 20)), QStringLiteral("Tip"), &host);
    QWidget* tip = nullptr;
    for (int i = 0; i < 100 && !tip; i++) {
      QTest::qWait(20);
      tip = ShownTip();
    }
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip));
    QTest::qWait(200);
    const QRect area = tip->frameGeometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The tip and the button on one picture, as the X server shows them.
    const QRect shotArea = area.united(blue->rect().translated(blue->mapToGlobal(QPoint())))
                               .adjusted(-10, -10, 10, 10);
    const QPixmap shot =
        screen->grabWindow(0, shotArea.x(), shotArea.y(), shotArea.width(), shotArea.height());
    const QString path = ShotPath("vexo_tip_shell_sheet.png");
    ASSERT_TRUE(shot.save(path, "PNG"));
    // Near the tip's corner, inside its border of width 0: background.
    const QPoint corner = area.topLeft() - shotArea.topLeft() + QPoint(2, 2);
    EXPECT_EQ(shot.toImage().pixelColor(corner), QColor(255, 242, 157));
    EXPECT_EQ(MagickPixel(path, corner.x(), corner.y()), "srgb(255,242,157)");
    // The shell's button rule still holds.
    const QPoint button = blue->mapToGlobal(QPoint(3, 3)) - shotArea.topLeft();
    EXPECT_EQ(shot.toImage().pixelColor(button), QColor(0x2d, 0x8c, 0xf0));
    QToolTip::hideText();
    facade.put_TipFontSize(12);
    qApp->setStyleSheet(QString());
  }
  CRF_App::Destroy();
}

}  // namespace

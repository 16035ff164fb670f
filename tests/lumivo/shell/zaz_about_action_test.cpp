// The browser window's About action: the About box over the page's reader,
// crediting the script engine only where the program links it (ldd of this
// program and dpkg -S as the oracle).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include "Lumivo.h"
#include "LumivoCredits.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "ZAZBrowserWindow.h"
#include "ZazAboutDialog.h"
#include "test_paths.h"

namespace {

QStringList Headings(QTextEdit* edit) {
  QStringList out;
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
    if (b.blockFormat().headingLevel() == 3) out << b.text().trimmed();
  return out;
}

// Whether a library of the Debian package starting with `package` is
// among what this program loads.
bool Links(const QString& package) {
  QProcess ldd;
  ldd.start(QStringLiteral("ldd"), {QCoreApplication::applicationFilePath()});
  EXPECT_TRUE(ldd.waitForFinished(-1)) << "ldd is needed";
  QStringList files;
  QRegularExpression line("=>\\s*(/\\S+)");
  for (const QString& l : QString::fromUtf8(ldd.readAllStandardOutput()).split('\n')) {
    QRegularExpressionMatch m = line.match(l);
    // dpkg knows a library by the path it installed: /usr/lib where /lib
    // is a link to it, and the versioned file behind the soname's link.
    if (!m.hasMatch()) continue;
    files << m.captured(1);
    const QString real = QFileInfo(m.captured(1)).canonicalFilePath();
    if (!real.isEmpty() && real != m.captured(1)) files << real;
  }
  QProcess dpkg;
  dpkg.start(QStringLiteral("dpkg"), QStringList("-S") + files);
  EXPECT_TRUE(dpkg.waitForFinished(-1)) << "dpkg is needed";
  for (const QString& l : QString::fromUtf8(dpkg.readAllStandardOutput()).split('\n'))
    if (l.startsWith(package)) return true;
  // Libraries of the build's own cache (libnode) are no package's.
  for (const QString& f : files)
    if (QFileInfo(f).fileName().startsWith(package + ".so")) return true;
  return false;
}

TEST(ShellAboutAction, CreditsTheScriptEngineOverThePagesReader) {
  Lumivo lumivo;
  ZAZBrowserWindow* window = lumivo.createWindow();
  // The browser's own menu; the reader windows inside have About actions too.
  QMenu* menu = window->findChild<QMenu*>(QStringLiteral("FrameMenu"));
  ASSERT_NE(menu, nullptr);
  QAction* about = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == QStringLiteral("About")) about = action;
  ASSERT_NE(about, nullptr);
  QStringList headings;
  QString product;
  bool overReader = false;
  QTimer::singleShot(0, [&]() {
    ZazAboutDialog* d = qobject_cast<ZazAboutDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    headings = Headings(d->creditsTextEdit);
    product = d->productLabel->text();
    CRF_Reader* expected = window->GetMainReader()->GetReader();
    overReader = d->GetReader() == expected;
    overReader = overReader && d->parentWidget() == window;
    d->close();
  });
  about->trigger();
  EXPECT_TRUE(overReader);
  EXPECT_EQ(product.toStdString(), "ZUQ Client Application  1.0.0.1");
  // Both ways for the engine: V8 is credited (once) exactly when the
  // program loads libnode; the client program does, this test program not.
  EXPECT_EQ(headings.count(QStringLiteral("V8")), Links(QStringLiteral("libnode")) ? 1 : 0)
      << headings.join(", ").toStdString();
  EXPECT_TRUE(headings.contains(QStringLiteral("Qt")));
  // The browser engine likewise: credited once, as the program loads it.
  EXPECT_EQ(headings.count(QStringLiteral("Qt WebEngine")),
            Links(QStringLiteral("libqt5webenginecore5")) ? 1 : 0)
      << headings.join(", ").toStdString();
  EXPECT_TRUE(Links(QStringLiteral("libqt5webenginecore5")));
  window->close();
  QTest::qWait(100);
}

// The engine's entry carries V8's licence as libnode's Debian package
// ships it (the copyright file fetch-libnode.sh keeps beside the library),
// whole, as the About box shows it.
TEST(ShellAboutAction, ScriptEngineEntryCarriesItsLicence) {
  QFile file(QString::fromUtf8(VX_LIBNODE_COPYRIGHT));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "libnode's copyright file is needed";
  const QString licence = QString::fromUtf8(file.readAll()).simplified();
  ASSERT_GT(licence.size(), 1000);
  QTextDocument shown;
  shown.setHtml(LV_ScriptEngineCreditsHtml());
  const QString text = shown.toPlainText().simplified();
  EXPECT_TRUE(text.contains(licence)) << "the whole licence text is in the entry";
  EXPECT_TRUE(text.startsWith(QStringLiteral("Copyright 2006-2011, the V8 project authors")));
  EXPECT_TRUE(text.contains(QStringLiteral("Debian package libnode108")));
}

// The browser engine's entry carries Qt WebEngine's licence, with
// Chromium's, as its Debian package ships it, whole.
TEST(ShellAboutAction, WebEngineEntryCarriesItsLicence) {
  QFile file(QString::fromUtf8(VX_WEBENGINE_COPYRIGHT));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "Qt WebEngine's copyright file is needed";
  const QString licence = QString::fromUtf8(file.readAll()).simplified();
  ASSERT_TRUE(licence.contains(QStringLiteral("chromium")));
  QTextDocument shown;
  shown.setHtml(LV_WebEngineCreditsHtml());
  const QString text = shown.toPlainText().simplified();
  EXPECT_TRUE(text.contains(licence)) << "the whole licence text is in the entry";
  EXPECT_TRUE(text.startsWith(QStringLiteral("Qt WebEngine is Copyright")));
  EXPECT_TRUE(text.contains(QStringLiteral("Chromium")));
  EXPECT_TRUE(text.contains(QStringLiteral("Debian package libqt5webenginecore5")));
}

}  // namespace

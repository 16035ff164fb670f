// The About box and the credits window: name and version, also without a
// reader, and credits whose headings are exactly the open-source libraries
// this program links (ldd and dpkg -S as oracles, deps.cmake for the one
// linked statically), read as UTF-8.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include "VexoAboutDialog.h"
#include "VexoCreditsDialog.h"
#include "ZazAboutDialog.h"
#include "vexo_dialog_test_util.h"
#include "vexo_window_fixture.h"

using namespace vexofix;

namespace {

QStringList Headings(QTextEdit* edit) {
  QStringList out;
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
    if (b.blockFormat().headingLevel() == 3) out << b.text().trimmed();
  return out;
}

QString Sorted(QStringList list) {
  list.sort();
  return list.join(", ");
}

// Debian packages of credited libraries and the heading each gets.
const struct {
  const char* package;  // a prefix of the package name
  const char* heading;
} kCredited[] = {
    {"libqt5core", "Qt"},   {"libfreetype", "FreeType"}, {"liblcms2", "Little CMS"},
    {"libjpeg", "libjpeg"}, {"libpng", "libpng"},        {"libtiff", "libtiff"},
    {"libxml2", "libxml2"}, {"libopenjp2", "OpenJPEG"},  {"zlib1g", "zlib"},
    {"libssl", "OpenSSL"},  {"libjsoncpp", "JsonCpp"},   {"libagg", "Anti-Grain Geometry"},
    {"libnode", "V8"},
};

// The headings the program's linked packages call for: the shared
// libraries ldd lists, and the static ones deps.cmake names.
QStringList LinkedHeadings(const QString& program) {
  QByteArray ldd;
  EXPECT_EQ(dlgtest::Run("ldd", {program}, &ldd), 0) << "ldd is needed";
  QStringList files;
  QRegularExpression line("=>\\s*(/\\S+)");
  for (const QString& l : QString::fromUtf8(ldd).split('\n')) {
    QRegularExpressionMatch m = line.match(l);
    if (m.hasMatch()) files << m.captured(1) << QFileInfo(m.captured(1)).canonicalFilePath();
  }
  QFile deps(QString::fromUtf8(VX_SOURCE_DIR) + QStringLiteral("/cmake/deps.cmake"));
  EXPECT_TRUE(deps.open(QIODevice::ReadOnly));
  if (deps.readAll().contains("libagg")) files << "/usr/lib/x86_64-linux-gnu/libagg.a";
  // One dpkg query for all; a library of the merged /usr is known to dpkg
  // under one of its names only.
  QStringList queries;
  for (const QString& f : files) {
    queries << f;
    if (f.startsWith("/usr/lib/")) queries << f.mid(4);
  }
  QByteArray owners;
  dlgtest::Run("dpkg", QStringList("-S") + queries, &owners);
  EXPECT_FALSE(owners.isEmpty()) << "dpkg -S is needed";
  QStringList out;
  for (const QString& l : QString::fromUtf8(owners).split('\n')) {
    QString package = l.section(':', 0, 0).trimmed();
    for (const auto& c : kCredited)
      if (package.startsWith(QLatin1String(c.package)) && !out.contains(c.heading))
        out << QString::fromLatin1(c.heading);
  }
  return out;
}

TEST(ZazAboutDialog, CreditsAreTheLinkedLibraries) {
  app_scope app;
  shown_window w;
  ZazAboutDialog d(w.window.get(), w.window.get());
  dlgtest::Shot(&d, "about_dialog");
  EXPECT_EQ(d.productLabel->text(), QStringLiteral("ZUQ Client Application  1.0.0.1"));
  QStringList headings = Headings(d.creditsTextEdit);
  // The entry another test of this process adds is no library.
  headings.removeAll(QStringLiteral("Extra <Library>"));
  // The tool bar's pictures come from an icon theme, not a linked library:
  // credited all the same.
  EXPECT_EQ(headings.removeAll(QStringLiteral("Breeze icons")), 1);
  // Nor are the program's own pictures.
  EXPECT_EQ(headings.removeAll(QStringLiteral("Pictures")), 1);
  EXPECT_EQ(headings.removeDuplicates(), 0);
  QStringList linked = LinkedHeadings(QCoreApplication::applicationFilePath());
  EXPECT_FALSE(linked.contains("V8"));
  // Both ways: each heading is linked, each linked library is credited.
  EXPECT_EQ(Sorted(headings).toStdString(), Sorted(linked).toStdString());
  // UTF-8 notices keep their letters.
  QString text = d.creditsTextEdit->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("Université catholique de Louvain")));
  EXPECT_TRUE(text.contains(QStringLiteral("copyright © The FreeType Project")));
  EXPECT_TRUE(d.creditsTextEdit->isReadOnly());
  // OK closes.
  d.show();
  QTest::mouseClick(d.okPushButton, Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
}

// Each library's entry carries its licence as its Debian package ships it
// (the package's copyright file, whole), under the entry's own heading.
TEST(ZazAboutDialog, CreditsCarryEachLicenceText) {
  app_scope app;
  ZazAboutDialog d(nullptr, nullptr);
  // The text under each heading, up to the next one.
  QMap<QString, QString> entryText;
  QString current;
  for (QTextBlock b = d.creditsTextEdit->document()->begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() == 3)
      current = b.text().trimmed();
    else if (!current.isEmpty())
      entryText[current] += b.text() + QLatin1Char('\n');
  }
  const struct {
    const char* heading;
    const char* package;
  } entries[] = {
      {"Qt", "libqt5core5a"},
      {"FreeType", "libfreetype6"},
      {"Anti-Grain Geometry", "libagg-dev"},
      {"Little CMS", "liblcms2-2"},
      {"libjpeg", "libjpeg62-turbo"},
      {"libpng", "libpng16-16"},
      {"libtiff", "libtiff6"},
      {"libxml2", "libxml2"},
      {"OpenJPEG", "libopenjp2-7"},
      {"zlib", "zlib1g"},
      {"OpenSSL", "libssl3"},
      {"JsonCpp", "libjsoncpp25"},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.package);
    QFile file(QStringLiteral("/usr/share/doc/%1/copyright").arg(QLatin1String(e.package)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the package's copyright file is needed";
    const QString licence = QString::fromUtf8(file.readAll()).simplified();
    ASSERT_GT(licence.size(), 100);
    ASSERT_TRUE(entryText.contains(QString::fromLatin1(e.heading)));
    EXPECT_TRUE(entryText[QString::fromLatin1(e.heading)].simplified().contains(licence))
        << "the whole licence text is under the heading " << e.heading;
  }
}

TEST(ZazAboutDialog, WithoutReaderShowsTheSame) {
  app_scope app;
  shown_window w;
  ZazAboutDialog with(w.window.get(), w.window.get());
  ZazAboutDialog without(nullptr, nullptr);
  EXPECT_EQ(without.productLabel->text(), with.productLabel->text());
  EXPECT_EQ(without.creditsTextEdit->toHtml(), with.creditsTextEdit->toHtml());
  VexoCreditsDialog credits(nullptr, nullptr);
  EXPECT_EQ(Headings(credits.creditsTextEdit), Headings(with.creditsTextEdit));
}

TEST(ZazAboutDialog, ProgramsAddWhatTheyLinkOnce) {
  app_scope app;
  const QString before = VexoCreditsHtml();
  const QString name = QStringLiteral("Extra <Library>");
  VexoAddCreditsEntry(name, QStringLiteral("<p>notice</p>"));
  VexoAddCreditsEntry(name, QStringLiteral("<p>notice</p>"));
  ZazAboutDialog d(nullptr, nullptr);
  QStringList headings = Headings(d.creditsTextEdit);
  EXPECT_EQ(headings.count(name), 1);
  EXPECT_EQ(headings.last(), name);
  EXPECT_TRUE(VexoCreditsHtml().startsWith(before));
}

TEST(VexoAboutDialog, AcknowledgementOpensTheCredits) {
  app_scope app;
  shown_window w;
  VexoAboutDialog d(w.window.get(), w.window.get());
  QStringList seen;
  QTimer::singleShot(0, [&]() {
    QWidget* modal = QApplication::activeModalWidget();
    if (VexoCreditsDialog* c = qobject_cast<VexoCreditsDialog*>(modal)) {
      seen = Headings(c->creditsTextEdit);
      QTest::mouseClick(c->pushButton, Qt::LeftButton);
    } else if (modal) {
      modal->close();
    }
  });
  QTest::mouseClick(d.acknowledgementButton, Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(seen.contains("OpenSSL")) << seen.join(", ").toStdString();
}

}  // namespace

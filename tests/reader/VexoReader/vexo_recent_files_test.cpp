// The recent files as opening files changes them: the stored list (most
// recent first, five at most, exact names) and the File menu's entries.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QSettings>

#include <functional>
#include <string>

#include "vexo_window_fixture.h"

namespace {

QStringList Stored() {
  return QSettings(QStringLiteral("TESVAR"), QStringLiteral("Reader"))
      .value(QStringLiteral("recentFileList"))
      .toStringList();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct recent_case {
  const char* name;
  // Entries stored before the window opens ("<n>" is fixture file n).
  QStringList before;
  // What the user does with the window.
  std::function<void(vexofix::shown_window&, const std::vector<std::string>&)> act;
  // The stored list afterwards ("<n>" again).
  QStringList after;
  const char* asked;  // the warning shown, if any
};

TEST(VexoReaderRecentFiles, OpeningFilesKeepsTheList) {
  const QString folder = QString::fromStdString(vxtest::ScratchDir());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
  vexofix::app_scope app;
  // Six forms, and two whose names differ in case only.
  std::vector<std::string> files;
  for (int i = 0; i < 6; i++)
    files.push_back(vexofix::FormFile("recent" + std::to_string(i) + ".pdf"));
  files.push_back(vexofix::FormFile("Case.pdf"));
  files.push_back(vexofix::FormFile("case.pdf"));
  // Each file is closed again, so that the next open of it opens it anew.
  auto open = [](vexofix::shown_window& s, const std::string& path, int temporary = 0) {
    ASSERT_TRUE(s.Open(path, temporary)) << path;
    s.window->Close(s.Doc());
    vexofix::Flush();
  };
  const recent_case cases[] = {
      {"twice, once in front",
       {},
       [&](vexofix::shown_window& s, const std::vector<std::string>& f) {
         open(s, f[0]);
         open(s, f[1]);
         open(s, f[0]);
       },
       {"<0>", "<1>"},
       ""},
      {"a sixth drops the oldest",
       {},
       [&](vexofix::shown_window& s, const std::vector<std::string>& f) {
         for (int i = 0; i < 6; i++) open(s, f[i]);
       },
       {"<5>", "<4>", "<3>", "<2>", "<1>"},
       ""},
      {"case makes two",
       {},
       [&](vexofix::shown_window& s, const std::vector<std::string>& f) {
         open(s, f[6]);
         open(s, f[7]);
       },
       {"<7>", "<6>"},
       ""},
      {"seven stored, five after a change",
       {"/x/1.pdf", "/x/2.pdf", "/x/3.pdf", "/x/4.pdf", "/x/5.pdf", "/x/6.pdf", "/x/7.pdf"},
       [&](vexofix::shown_window& s, const std::vector<std::string>& f) { open(s, f[0]); },
       {"<0>", "/x/1.pdf", "/x/2.pdf", "/x/3.pdf", "/x/4.pdf"},
       ""},
      {"working copies stay out",
       {"<1>"},
       [&](vexofix::shown_window& s, const std::vector<std::string>& f) {
         ASSERT_TRUE(s.Open(f[0], 1));
       },
       {"<1>"},
       ""},
      {"a deleted file chosen goes",
       {"<0>", "/gone/away.pdf", "<1>"},
       [&](vexofix::shown_window& s, const std::vector<std::string>&) {
         s.window->GetRecentFileActions()[1]->trigger();
         vexofix::Flush();
       },
       {"<0>", "<1>"},
       "Prompt|File not exist!"},
  };
  auto expand = [&](const QStringList& in) {
    QStringList out;
    for (QString e : in) {
      for (size_t i = 0; i < files.size(); i++)
        if (e == QStringLiteral("<%1>").arg(i)) e = Q(files[i]);
      out << e;
    }
    return out;
  };
  for (const recent_case& c : cases) {
    SCOPED_TRACE(c.name);
    QSettings(QStringLiteral("TESVAR"), QStringLiteral("Reader"))
        .setValue(QStringLiteral("recentFileList"), expand(c.before));
    vexofix::shown_window s;
    c.act(s, files);
    EXPECT_EQ(expand(c.after).join("|").toStdString(), Stored().join("|").toStdString());
    EXPECT_EQ(std::string(c.asked), s.window->asked.empty() ? "" : s.window->asked.back());
    // The menu shows the list as stored, with the separator.
    const QStringList now = Stored();
    const QList<QAction*>& entries = s.window->GetRecentFileActions();
    for (int i = 0; i < entries.size(); i++) {
      EXPECT_EQ(i < now.size(), entries[i]->isVisible()) << i;
      if (i < now.size()) {
        EXPECT_EQ(now[i], entries[i]->data().toString()) << i;
      }
    }
    EXPECT_EQ(!now.isEmpty(), s.window->GetRecentFilesSeparator()->isVisible());
  }
  QSettings(QStringLiteral("TESVAR"), QStringLiteral("Reader")).remove("recentFileList");
}

}  // namespace

// A designer window whose modal parts answer from a script, over an
// application of its own, with small templates written for each test.
#ifndef TESTS_TEMPLATECONFIG_TEMPLATE_CONFIG_FIXTURE_H
#define TESTS_TEMPLATECONFIG_TEMPLATE_CONFIG_FIXTURE_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../../TemplateConfig/TemplateConfig.h"
#include "form_builder.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"

namespace tcfix {

// What the window showed and what it was told to answer.
class test_window : public TemplateConfig {
 public:
  test_window() : TemplateConfig(nullptr, 1) {}

  int MessageBoxWarning(const QString& title, const QString& text,
                        QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton defaultButton) override {
    boxes.push_back(("warning " + title + ": " + text).toStdString());
    return Next(QMessageBox::Ok);
  }
  int MessageBoxQuestion(const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons,
                         QMessageBox::StandardButton defaultButton) override {
    boxes.push_back(("question " + title + ": " + text).toStdString());
    return Next(QMessageBox::Cancel);
  }
  int MessageBoxInformation(const QString& title, const QString& text) override {
    boxes.push_back(("information " + title + ": " + text).toStdString());
    return QMessageBox::Ok;
  }
  QString AskOpenFileName(const QString& caption, const QString& filter) override {
    asked.push_back(("open " + caption + " | " + filter).toStdString());
    return NextPath();
  }
  QString AskSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                          bool selectFilter) override {
    asked.push_back(("save " + caption + " | " + folder + " | " + filter).toStdString());
    return NextPath();
  }
  QString AskSaveTarget(const QString& suggested) override {
    asked.push_back(("save target | " + suggested).toStdString());
    return NextPath();
  }
  // "choice <title>: <text> [<button>|...]"; the answer is the button's index.
  int AskChoice(const QString& title, const QString& text, const QStringList& buttons) override {
    boxes.push_back(
        ("choice " + title + ": " + text + " [" + buttons.join('|') + "]").toStdString());
    return Next(-1);
  }
  int RunDialog(QDialog* dialog) override {
    dialogs.push_back(dialog->metaObject()->className());
    return 0;
  }

  // Qt delivers drops only to the target of a running drag.
  void Drop(QDropEvent* event) { dropEvent(event); }
  void DragEnter(QDragEnterEvent* event) { dragEnterEvent(event); }

  int Next(int fallback) {
    if (answers.empty()) return fallback;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  QString NextPath() {
    if (paths.empty()) return QString();
    QString p = paths.front();
    paths.pop_front();
    return p;
  }

  std::vector<std::string> boxes;
  std::vector<std::string> asked;
  std::vector<std::string> dialogs;
  std::deque<int> answers;
  std::deque<QString> paths;
};

// Answers the real message boxes that come up while it lives (the
// questions both windows share), one button text per box ("&" left out;
// "Escape" presses Escape), and notes each box as
// "<title>: <text> [<button>|...] default <button>", the buttons sorted. A
// box beyond the answers is escaped.
class box_answerer {
 public:
  explicit box_answerer(std::deque<QString> buttons) : m_Buttons(std::move(buttons)) {
    QObject::connect(&m_Timer, &QTimer::timeout, [this]() { Look(); });
    m_Timer.start(20);
  }
  std::vector<std::string> seen;
  // Answers not used (a box that never came).
  size_t Left() const { return m_Buttons.size(); }

 private:
  void Look() {
    QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    QStringList labels;
    for (QAbstractButton* b : box->buttons()) labels << b->text();
    // Their order on screen is the style's.
    labels.sort();
    const QString preset = box->defaultButton() ? box->defaultButton()->text() : QString();
    seen.push_back(
        (box->windowTitle() + ": " + box->text() + " [" + labels.join('|') + "] default " + preset)
            .toStdString());
    const QString want = m_Buttons.empty() ? QStringLiteral("Escape") : m_Buttons.front();
    if (!m_Buttons.empty()) m_Buttons.pop_front();
    for (QAbstractButton* b : box->buttons()) {
      if (QString(b->text()).remove('&') == want) {
        b->click();
        return;
      }
    }
    QTest::keyClick(box, Qt::Key_Escape);
  }
  std::deque<QString> m_Buttons;
  QTimer m_Timer;
};

struct fired_event {
  std::string name;
  QStringList args;
};

inline void Fire(void* context, const QString& event, const QStringList& args) {
  static_cast<std::vector<fired_event>*>(context)->push_back({event.toStdString(), args});
}

// Runs the event loop until the condition holds; false when it never did
// within a generous bound (a broken transfer, not a slow machine).
inline bool WaitFor(const std::function<bool()>& done, int boundMs = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > boundMs) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// A form of `pages` pages with one text field on the first.
inline std::string WriteTemplate(const std::string& file, int pages = 1) {
  formbuild::form f;
  for (int i = 0; i < pages; ++i) f.pages.push_back("/MediaBox [0 0 200 200]");
  formbuild::field t;
  t.name = "txt";
  t.type = "Tx";
  t.widgets.push_back(formbuild::W(0, 10, 10, 90, 30));
  f.fields.push_back(t);
  return f.Write(file);
}

inline std::string ReadAll(const std::string& path) {
  std::string out;
  vxtest::ReadFile(path, &out);
  return out;
}

inline int RunTool(const std::string& command) { return system(command.c_str()); }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir()) + "/app";
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    m_pApp->m_bEmbedded = 0;
    window = new test_window();
    window->SetFireFunc(&Fire, &events);
    window->resize(900, 600);
    window->show();
  }
  void TearDown() override {
    delete window;
    window = nullptr;
    while (CRF_App::Get()) CRF_App::Destroy();
  }

  bool Open(const std::string& path) {
    return window->OpenFile(RF_QString2VXWS(QString::fromStdString(path)).c_str(), 0) != 0;
  }
  int SubWindows() const { return window->GetMdiArea()->subWindowList().size(); }
  CRF_Document* Active() const {
    return window->GetActivePDFFrame() ? window->GetActivePDFFrame()->GetDocument() : nullptr;
  }
  QString Title(CRF_Document* doc) const {
    QMdiSubWindow* sub = window->findMdiSubWindow(doc);
    return sub ? sub->windowTitle() : QString();
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const fired_event& e : events) n += e.name == name;
    return n;
  }

  QString m_Folder;
  CRF_App* m_pApp = nullptr;
  test_window* window = nullptr;
  std::vector<fired_event> events;
};

}  // namespace tcfix

#endif  // TESTS_TEMPLATECONFIG_TEMPLATE_CONFIG_FIXTURE_H

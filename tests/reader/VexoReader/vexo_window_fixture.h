// A reader window that records its questions, alerts and page events, and
// small form documents written to files.
#ifndef TESTS_READER_VEXOREADER_VEXO_WINDOW_FIXTURE_H
#define TESTS_READER_VEXOREADER_VEXO_WINDOW_FIXTURE_H

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <memory>
#include <string>
#include <vector>

#include "../framework/document/docmodel_fixture.h"
#include "VexoPDFView.h"
#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"

namespace vexofix {

using docfix::journal;

// Lets tests drive a reader window with nobody at the dialogs: the overrides answer from preset
// fields and write down what was asked, alerted and fired. FormFile assembles a small form as text
// and writes it, shown_window opens it in a recording_window, and Flush runs the event loop after
// showing and after opening, so queued work is done before the test looks. The answers are read
// when a question comes up, so a test sets answer and save_as before the action that asks.
class recording_window : public VexoReader {
 public:
  recording_window() : VexoReader(nullptr, 1) {}
  int MessageBoxWarning(const QString& title, const QString& text, QMessageBox::StandardButtons,
                        QMessageBox::StandardButton) override {
    asked.push_back(title.toStdString() + "|" + text.toStdString());
    return answer;
  }
  int AppAlert(const QString& message, const QString& title, int buttons, int icon) override {
    log.push_back("alert " + title.toStdString() + "|" + message.toStdString() + "|" +
                  std::to_string(buttons) + "|" + std::to_string(icon));
    return 0;
  }
  QString AskSaveFileName(const QString&) override { return save_as; }
  // The place after a failed save: offered once, then cancelled (a person
  // would stop choosing a place that fails).
  QString AskSaveTarget(const QString&) override {
    // Counts this call too, so the first question gets save_as and the second an empty name; a
    // test can read how often the place was asked for.
    targets_asked++;
    return targets_asked == 1 ? save_as : QString();
  }
  void ExecFireFunc(const QString& event, const QStringList& arguments) override {
    // An event without arguments is journalled by its bare name, one with arguments "a" and "b" as
    // "name:a,b".
    std::string line = event.toStdString();
    if (!arguments.isEmpty()) line += ":" + arguments.join(",").toStdString();
    events.push_back(line);
  }
  void enableUI(int enable) override {
    // The base class does the real work first; the entry only marks that it ran, without the value
    // of enable.
    VexoReader::enableUI(enable);
    log.push_back("enableUI");
  }
  int answer = QMessageBox::Cancel;
  QString save_as;
  int targets_asked = 0;
  journal asked, log, events;
};

struct app_scope {
  app_scope() {
    folder = vxtest::ScratchDir();
    QString path = QString::fromStdString(folder);
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), path);
  }
  ~app_scope() { CRF_App::Destroy(); }
  std::string folder;
};

// One round can post events that only the next one delivers, such as a layout followed by a paint,
// hence several rounds.
inline void Flush() {
  for (int i = 0; i < 3; i++) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The name goes between parentheses unescaped, so it must not hold a backslash or an unpaired
// parenthesis. rect is four numbers parted by spaces: left, bottom, right, top.
inline std::string TextField(const std::string& name, const std::string& rect,
                             const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + rect + "] " +
         extra + " >>";
}

// One page of 100 × 100 points with the text fields "a" and "b"; `extra`
// goes into "a" (a term category, a rich value).
inline std::string FormFile(const std::string& file, const std::string& extra = "",
                            const std::string& catalog_extra = "") {
  return docfix::WriteDoc(file, {"4 0 R 5 0 R"},
                          {TextField("a", "10 60 90 80", extra), TextField("b", "10 20 90 40")},
                          "/AcroForm << /Fields [4 0 R 5 0 R] >> " + catalog_extra,
                          "/Root 1 0 R /Info << /Producer (test) >>");
}

// The window shown at a fixed size.
struct shown_window {
  explicit shown_window(int w = 1200, int h = 800) {
    window.reset(new recording_window);
    window->resize(w, h);
    window->show();
    Flush();
  }
  ~shown_window() { window.reset(); }
  // Null when the file does not open; otherwise the viewer active once the events have run.
  VexoPDFViewer* Open(const std::string& path, int temporary = 0) {
    if (!window->OpenFile(docfix::W(path).c_str(), temporary)) return nullptr;
    Flush();
    return window->GetActivePDFViewer();
  }
  CRF_Document* Doc() const {
    VexoPDFViewer* f = window->GetActivePDFViewer();
    return f ? f->GetDocument() : nullptr;
  }
  // Declared before the window, so it is built first and outlives it.
  pdfopen::context_scope ctx;
  std::unique_ptr<recording_window> window;
};

}  // namespace vexofix

#endif  // TESTS_READER_VEXOREADER_VEXO_WINDOW_FIXTURE_H

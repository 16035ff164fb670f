// The window's Properties, About, Annotation Settings and Signature
// Settings actions each run their dialog modally over the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include "vexo_window_fixture.h"

using namespace vexofix;

namespace {

TEST(VexoReaderDialogActions, ActionsRunTheirDialogs) {
  app_scope app;
  shown_window w;
  ASSERT_TRUE(w.Open(FormFile("dialog_actions.pdf")));
  const struct {
    const char* action;
    const char* dialog;
    const char* title;
  } cases[] = {
      {"actionFile_Properties", "VexoDocumentPropertiesDlg", "Document Attributes"},
      {"actionHelp_About", "ZazAboutDialog", "About"},
      {"actionAnnotSetting", "VexoAnnotSettingDialog", "Annotation Settings"},
      {"actionSignatureSetting", "VexoSignatureConfigDlg", "Signature Settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    QAction* action = w.window->GetAction(QString::fromLatin1(c.action));
    ASSERT_TRUE(action);
    // Declared afresh for each case, so a dialog that never appears leaves both strings empty and
    // fails the comparisons below.
    QString name, title;
    // Queued before the trigger because a modal dialog holds trigger() in its own event loop; the
    // zero timer fires inside that loop, and closing the dialog there lets trigger() return.
    QTimer::singleShot(0, [&]() {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      name = modal->objectName();
      title = modal->windowTitle();
      modal->close();
    });
    action->trigger();
    EXPECT_EQ(name.toStdString(), c.dialog);
    EXPECT_EQ(title.toStdString(), c.title);
  }
}

// Without a document the properties action has nothing to show.
TEST(VexoReaderDialogActions, PropertiesNeedADocument) {
  app_scope app;
  shown_window w;
  bool opened = false;
  // Closing a dialog that does appear keeps the test from hanging, so it fails on the flag
  // instead.
  QTimer::singleShot(0, [&]() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  // Invoked by name, the slot runs even if its action is disabled, when trigger() would do
  // nothing.
  QMetaObject::invokeMethod(w.window.get(), "on_actionFile_Properties_triggered");
  // With no dialog loop to run it, the timer fires here, while the flag it captures by reference
  // still exists.
  QApplication::processEvents();
  EXPECT_FALSE(opened);
}

}  // namespace

// One Qt application object for the whole test binary, without a display;
// a widget application, as transfers drive progress bars.
#include <QApplication>

#include <string>

#include <gtest/gtest.h>

#include "framework/base/rf_thread_join.h"
#include "test_sanitizers.h"
#include "test_support.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, data and caches of the code under test go to a test home.
    std::string home = vxtest::ScratchDir();
    qputenv("HOME", home.c_str());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").c_str());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").c_str());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").c_str());
    static int argc = 1;
    static char name[] = "test_reader";
    static char* argv[] = {name, nullptr};
    m_app = vxtest::Untracked([] { return new QApplication(argc, argv); });
    // Queued signals and events from workers are ordered for the thread
    // sanitizer too (Qt's queue is not built with it).
    CRF_ThreadJoin::WatchEvents(m_app);
  }
  void TearDown() override {
    delete m_app;
    m_app = nullptr;
    vxtest::AwaitQtThreadsEnding();
  }

 private:
  QApplication* m_app = nullptr;
};

::testing::Environment* const g_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

// Qt's offscreen platform plugin never frees the screen it creates, and Qt
// Quick's software renderer keeps the textures of a shown QQuickWidget's
// images after the widget is gone; the leak checker of sanitized builds is
// told so, and nothing else.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libqoffscreen.so\nleak:libQt5Quick.so\n";
}

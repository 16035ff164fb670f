// One Qt application on a real X display (the tests run under xvfb-run),
// for dialogs, menus and screenshots that need a window system.
#include <QApplication>

#include <string>

#include <gtest/gtest.h>

#include "test_sanitizers.h"
#include "test_support.h"

namespace {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // These tests need a display: none is a failure, never a skip.
    ASSERT_FALSE(qgetenv("DISPLAY").isEmpty()) << "run under xvfb-run";
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::string home = vxtest::ScratchDir();
    qputenv("HOME", home.c_str());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").c_str());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").c_str());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").c_str());
    static int argc = 1;
    static char name[] = "test_reader_gui";
    static char* argv[] = {name, nullptr};
    m_app = vxtest::Untracked([] { return new QApplication(argc, argv); });
  }
  void TearDown() override {
    delete m_app;
    m_app = nullptr;
    vxtest::AwaitQtThreadsEnding();
  }

 private:
  QApplication* m_app = nullptr;
};

::testing::Environment* const g_guiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace

// The system's D-Bus library that Qt's X platform loads keeps a buffer it
// never frees; the leak checker of sanitized builds is told so, and
// nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

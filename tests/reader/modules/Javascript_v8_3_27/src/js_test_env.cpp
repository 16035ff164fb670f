// One Qt application object for the script runtime's tests, without a
// display or a web view, so the leak checker watches the engine's objects.
#include <QCoreApplication>

#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A zone with daylight saving, for the engine and node alike (node is
    // started from this process and inherits it).
    qputenv("TZ", "Europe/Berlin");
    tzset();
    std::string home = vxtest::ScratchDir();
    qputenv("HOME", home.c_str());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").c_str());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").c_str());
    static int argc = 1;
    static char name[] = "test_js_engine";
    static char* argv[] = {name, nullptr};
    m_app = new QCoreApplication(argc, argv);
  }
  void TearDown() override {
    delete m_app;
    m_app = nullptr;
  }

 private:
  QCoreApplication* m_app = nullptr;
};

::testing::Environment* const g_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

// V8's process-wide platform and caches (libnode) live until exit; nothing
// else is excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libnode.so\n"; }

// One Qt application object for the signature module's tests, without a
// display: the module drives progress bars and widgets' pictures.
#include <QApplication>

#include <string>

#include <gtest/gtest.h>

#include "test_sanitizers.h"
#include "test_support.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string home = vxtest::ScratchDir();
    qputenv("HOME", home.c_str());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").c_str());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").c_str());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").c_str());
    // Signed copies go to a private folder under the temporary folder: one
    // of this process's own.
    qputenv("TMPDIR", vxtest::ScratchDir().c_str());
    static int argc = 1;
    static char name[] = "test_signature";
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

::testing::Environment* const g_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

// Qt's offscreen platform plugin never frees its screen; V8's platform
// (linked through the script layer) lives until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libqoffscreen.so\nleak:libnode.so\n";
}

// One Qt application for the capture tests. The screens are Qt Quick in a
// widget, drawn by the software renderer on the display xvfb-run provides.
#include <QApplication>

#include <string>

#include <gtest/gtest.h>

#include "test_sanitizers.h"
#include "test_support.h"

namespace {

class CaptureEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    // Settings, data and captures of the code under test go to a test home.
    std::string home = vxtest::ScratchDir();
    qputenv("HOME", home.c_str());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").c_str());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").c_str());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").c_str());
    static int argc = 1;
    static char name[] = "test_capture";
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

::testing::Environment* const g_captureEnvironment =
    ::testing::AddGlobalTestEnvironment(new CaptureEnvironment);

}  // namespace

// Qt leaves two things behind that the leak checker of sanitized builds is
// told about, and nothing else: the accessibility bridge's D-Bus
// connection, and the pictures and textures that Qt Quick's software
// renderer makes for Image items, which a QQuickWidget never frees.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:QQuickPixmap::load\n"
         "leak:QSGRenderContext::textureForFactory\n"
         "leak:QQuickImage::updatePaintNode\n";
}

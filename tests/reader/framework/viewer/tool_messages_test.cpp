// What vxview and vxrender say when they are started wrongly: files that
// are missing, unreadable, folders, devices or no PDF, encrypted files
// without or with a wrong password, pages past either end, bad values,
// --help. Each ends with its message and status 1, or clamps the page and
// goes on; none crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "viewer_fixture.h"
#include "viewer_wait.h"

namespace {

const std::string kForm = VX_SAMPLE_FORM;  // three pages

// Qt's platform libraries (the offscreen one among them) keep a few
// allocations to the end of the process; only those are excused.
std::string SanitizerEnv(const std::string& dir) {
  const std::string supp = dir + "/qt-leaks.supp";
  vxtest::WriteFile(supp,
                    "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libQt5XcbQpa.so\n"
                    "leak:libqoffscreen.so\n");
  chmod(supp.c_str(), 0644);
  return "LSAN_OPTIONS=suppressions=" + supp + " ";
}

// The window draws without OpenGL; Qt's GLX integration would load the GL
// driver, which leaves allocations behind when it is unloaded at exit.
const char kNoGl[] = "QT_XCB_GL_INTEGRATION=none ";

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

struct invocation {
  const char* what;
  std::string args;  // the file last
  int code;
  std::string message;
  bool as_other_user = false;  // root reads every file: the unreadable one is tried as nobody
  bool bare = false;           // no output prefix after the arguments
};

TEST(ToolMessages, BadInvocationsSayWhy) {
  VX_REQUIRE_FILE(kForm);
  const std::string locked =
      pdfopen::Corpus("005-libreoffice-writer-password/libreoffice-writer-password.pdf");
  VX_REQUIRE_FILE(locked);
  const std::string dir = vxtest::ScratchDir();
  const std::string text = dir + "/notes.pdf", unreadable = dir + "/unreadable.pdf";
  ASSERT_TRUE(vxtest::WriteFile(text, "Visit notes, not a PDF file.\n"));
  ASSERT_TRUE(vxtest::WriteFile(unreadable, pdfopen::ReadAll(kForm)));
  chmod(unreadable.c_str(), 0);
  const bool root = getuid() == 0;
  if (root) {
    VX_REQUIRE_TOOL("setpriv");
    // nobody may pass through the scratch folders, not list or read them.
    chmod(dir.c_str(), 0711);
    chmod(dir.substr(0, dir.rfind('/')).c_str(), 0711);
  }
  const std::string env = SanitizerEnv(dir);
  const std::string q_form = vxtest::ShellQuote(kForm), q_locked = vxtest::ShellQuote(locked);
  const invocation common[] = {
      {"missing file", "/nonexistent/visit.pdf", 1,
       "cannot open /nonexistent/visit.pdf: no such file"},
      {"folder", vxtest::ShellQuote(dir), 1, "it is a folder, not a file"},
      {"device", "/dev/null", 1, "cannot open /dev/null: not a PDF file"},
      {"text file", vxtest::ShellQuote(text), 1, "notes.pdf: not a PDF file"},
      {"unreadable file", vxtest::ShellQuote(unreadable), 1, "permission denied", true},
      {"encrypted, no password", q_locked, 1,
       "it is encrypted and needs a password; give it with -p PASSWORD"},
      {"encrypted, wrong password", "-p wrong " + q_locked, 1, ": wrong password"},
      {"unknown option", "-x " + q_form, 1, "unknown option -x"},
      {"option without its value", "-p", 1, "-p needs a value", false, true},
  };
  struct tool {
    const char* name;
    std::string command;  // before the arguments
    std::string after;    // after them
    std::vector<invocation> own;
  } tools[] = {
      {"vxview",
       "QT_QPA_PLATFORM=offscreen " + env + VX_VXVIEW + " -q",
       "",
       {{"page 0", "-g 0 " + q_form, 0,
         "page 0 is out of range (the file has 3 pages); showing page 1"},
        {"page 99", "-g 99 " + q_form, 0,
         "page 99 is out of range (the file has 3 pages); showing page 3"},
        {"zoom not a number", "-z abc " + q_form, 1,
         "bad value 'abc' for -z: a factor from 0.01 to 64"},
        {"page not a number", "-g two " + q_form, 1, "bad value 'two' for -g"},
        {"help", "--help", 0, "PgUp, PgDn", false, true}}},
      {"vxrender",
       env + VX_VXRENDER + " -r 20",
       " " + vxtest::ShellQuote(dir + "/out"),
       {{"page 0", "-f 0 -l 1 " + q_form, 0,
         "page 0 is out of range (the file has 3 pages); rendering from page 1"},
        {"page 99", "-f 99 " + q_form, 0,
         "page 99 is out of range (the file has 3 pages); rendering from page 3"},
        {"last before first", "-f 3 -l 2 " + q_form, 1,
         "the last page (2) is before the first (3)"},
        {"resolution not a number", "-r abc " + q_form, 1, "bad value 'abc' for -r"},
        {"help", "--help", 0, "-r dpi", false, true}}},
  };
  // The reader window links the script engine, unpacked in the builder's
  // own cache folder, where nobody cannot reach it: a copy beside the
  // scratch files lets nobody start the window and meet the file.
  std::string other_user_libs;
  if (root) {
    const std::string libs = dir + "/lib";
    mkdir(libs.c_str(), 0755);
    const std::string lib = libs + "/libnode.so.108";
    if (link(VX_LIBNODE_LIB, lib.c_str()) != 0) {
      ASSERT_TRUE(vxtest::WriteFile(lib, pdfopen::ReadAll(VX_LIBNODE_LIB)));
    }
    chmod(lib.c_str(), 0644);
    other_user_libs = "LD_LIBRARY_PATH=" + vxtest::ShellQuote(libs) + " ";
  }
  for (const tool& t : tools) {
    std::vector<invocation> cases(std::begin(common), std::end(common));
    cases.insert(cases.end(), t.own.begin(), t.own.end());
    for (const invocation& c : cases) {
      SCOPED_TRACE(std::string(t.name) + ": " + c.what);
      const std::string prefix =
          c.as_other_user && root
              ? "setpriv --reuid=65534 --regid=65534 --clear-groups env " + other_user_libs
              : "";
      std::string out;
      const int code = vxtest::RunCommand(
          prefix + t.command + " " + c.args + (c.bare ? "" : t.after) + " 2>&1", &out);
      EXPECT_EQ(code, c.code) << out;
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
      EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
    }
  }
  // vxrender drew the clamped pages and only those.
  EXPECT_TRUE(Exists(dir + "/out-1.png"));
  EXPECT_FALSE(Exists(dir + "/out-2.png"));
  EXPECT_TRUE(Exists(dir + "/out-3.png"));
}

// On a real (virtual) screen: a page past the end opens the last page,
// said on stderr, and Qt's start-up warning about an unset runtime folder
// does not appear.
TEST(ToolMessages, WindowOpensTheClampedPageQuietly) {
  VX_REQUIRE_FILE(kForm);
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xdotool");
  const std::string dir = vxtest::ScratchDir();
  const std::string err = dir + "/vxview-err.txt";
  const std::string script = "env -u XDG_RUNTIME_DIR " + SanitizerEnv(dir) + kNoGl +
                             std::string(VX_VXVIEW) + " -b" + std::string(" -g 99 ") +
                             vxtest::ShellQuote(kForm) + " 2>" + vxtest::ShellQuote(err) +
                             " &\n"
                             "pid=$!\n"
                             "win=$(timeout 30 xdotool search --sync --name 'page 3/3')\n"
                             "echo \"title=$(xdotool getwindowname $win)\"\n"
                             "xdotool key ctrl+q\n" +
                             std::string(vxtest::kAwaitViewerEnd);
  const std::string path = dir + "/screen-script.sh";
  ASSERT_TRUE(vxtest::WriteFile(path, script));
  std::string out;
  ASSERT_EQ(
      vxtest::RunCommand("env -u QT_QPA_PLATFORM timeout 120 xvfb-run -a -s '-noreset -r -screen 0 "
                         "1024x768x24 -dpi 96' bash " +
                             vxtest::ShellQuote(path),
                         &out),
      0)
      << out;
  std::string errors;
  vxtest::ReadFile(err, &errors);
  EXPECT_NE(out.find("title=sample-crf.pdf — page 3/3"), std::string::npos) << out << errors;
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out << errors;
  EXPECT_NE(errors.find("page 99 is out of range (the file has 3 pages); showing page 3"),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("XDG_RUNTIME_DIR"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
}

}  // namespace

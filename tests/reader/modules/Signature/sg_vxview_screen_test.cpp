// vxview on a virtual 96-dpi screen verifies a signed file as it opens: a
// signature whose signed bytes were changed, or whose file was changed
// after it in a way it does not allow (a hybrid update's stream included),
// or whose signer's revocation nothing tells, shows the status picture at
// its widget's top right; a valid one (with validation data added, too)
// shows none, and the rest of the widget is pdftoppm's page multiplied by
// the signature highlight.
#include "ppm_page.h"
#include "sg_sign_env.h"
#include "test_source.h"
#include "viewer_wait.h"

namespace {

using namespace sgsign;

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// A file with an invisible signature on its field "sig" (50 50 250 100),
// signed by the test root's signer.
std::string SignedFile() {
  std::string path = vxtest::ScratchDir() + "/screen_valid.pdf";
  env e(sgtest::Fixture("screen_in.pdf", "form"));
  e.pick.visible = 0;
  EXPECT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0), e.sig("sig")));
  e.Settle();
  sgtest::Shell("cp " + Q(e.current_path()) + " " + Q(path));
  return path;
}

// Qt's platform libraries keep a few allocations to the end of the
// process; only those are excused.
std::string SanitizerEnv() {
  const std::string supp = vxtest::ScratchDir() + "/screen-qt-leaks.supp";
  vxtest::WriteFile(supp, "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libQt5XcbQpa.so\n");
  return "LSAN_OPTIONS=suppressions=" + supp + " ";
}

// vxview's window alone on the screen; the screen as PPM.
bool Shot(const std::string& pdf, const std::string& trust, const std::string& shot,
          std::string* log) {
  const std::string dir = vxtest::ScratchDir();
  const std::string script = dir + "/screen.sh";
  vxtest::WriteFile(script, "cd " + Q(dir) + "\n" + SanitizerEnv() + VX_VXVIEW +
                                std::string(" -b -s 400x420 -z 1 -V -T ") + Q(trust) + " " +
                                Q(pdf) +
                                " 2>vxview-err.txt &\n"
                                "pid=$!\n"
                                "win=$(timeout 30 xdotool search --sync --name 'page 1/')\n"
                                "sleep 2\n"
                                "import -window root -depth 8 " +
                                Q(shot) +
                                "\n"
                                "xdotool key --window $win ctrl+q 2>/dev/null\n" +
                                std::string(vxtest::kAwaitViewerEnd) + "cat vxview-err.txt\n");
  int rc = vxtest::RunCommand(
      "env -u QT_QPA_PLATFORM QT_XCB_GL_INTEGRATION=none timeout 120 "
      "xvfb-run -a -s '-noreset -r -screen 0 600x600x24 -dpi 96' bash " +
          Q(script) + " 2>&1",
      log);
  return rc == 0 && log->find("exit=0") != std::string::npos &&
         log->find("Sanitizer") == std::string::npos;
}

TEST(SgVxViewScreen, StatusPictureOnlyOverAnInvalidSignature) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xdotool");
  VX_REQUIRE_TOOL("import");
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string valid = SignedFile();
  // One byte of the binary comment line changes: still a good file, but
  // no longer the bytes signed.
  const std::string invalid = vxtest::ScratchDir() + "/screen_invalid.pdf";
  sgtest::Shell(
      "python3 -c \"import sys;d=bytearray(open(sys.argv[1],'rb').read());"
      "assert d[10]==0xe2;d[10]=0xe4;open(sys.argv[2],'wb').write(d)\" " +
      Q(valid) + " " + Q(invalid));
  // Signed bytes intact, but an update gives the text field "a" (object 6)
  // another face with its value kept: a change the signature never allows.
  const std::string face = "BT /Helv 10 Tf 0 g 2 6 Td (Mallory) Tj ET";
  const std::string swapped = vxtest::ScratchDir() + "/screen_swapped.pdf";
  sgtest::Shell("python3 " + Q(vxtest::TestSource("reader/modules/Signature/sg_increment.py")) +
                " " + Q(valid) + " " + Q(swapped) +
                " new \"<< /Type /XObject /Subtype /Form /BBox [0 0 80 20] /Resources << /Font "
                "<< /Helv 3 0 R >> >> /Length " +
                std::to_string(face.size()) + " >>\nstream\n" + face +
                "\nendstream\" setkey 6 /AP \"<< /N @1 0 R >>\"");
  // A hybrid update whose table lists nothing while its stream redefines
  // the page content, as other readers read it: altered. Validation data
  // added to the catalog: still valid.
  const std::string hybrid = vxtest::ScratchDir() + "/screen_hybrid.pdf";
  sgtest::Shell("python3 " + Q(vxtest::TestSource("reader/modules/Signature/sg_increment.py")) +
                " " + Q(valid) + " " + Q(hybrid) +
                " form hybrid stream 4 'BT /F1 12 Tf 20 270 Td (Amount: 999999 EUR) Tj ET' hide 4");
  const std::string dss = vxtest::ScratchDir() + "/screen_dss.pdf";
  sgtest::Shell("python3 " + Q(vxtest::TestSource("reader/modules/Signature/sg_increment.py")) +
                " " + Q(valid) + " " + Q(dss) + " dss " + Q(Pki().root));
  struct row {
    const char* name;
    std::string pdf, trust;
    bool picture;
  } rows[] = {{"invalid", invalid, Pki().trust, true},
              {"valid", valid, Pki().trust, false},
              // The root alone tells nothing of the signer's revocation.
              {"revocation unknown", valid, Pki().root, true},
              {"face swapped", swapped, Pki().trust, true},
              {"hybrid update", hybrid, Pki().trust, true},
              {"validation data added", dss, Pki().trust, false}};
  const double s = 96.0 / 72.0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string shotPath = vxtest::ScratchDir() + "/shot_" + r.name + ".ppm";
    std::string log;
    ASSERT_TRUE(Shot(r.pdf, r.trust, shotPath, &log)) << log;
    const std::string stem = vxtest::ScratchDir() + "/oracle_" + r.name;
    ASSERT_EQ(0, vxtest::RunCommand("pdftoppm -r 96 -singlefile " + Q(r.pdf) + " " + Q(stem)));
    ppmpage::ppm shot, oracle;
    ASSERT_TRUE(shot.Read(shotPath));
    ASSERT_TRUE(oracle.Read(stem + ".ppm"));
    // The page's corner: the first white pixel beside the grey frame.
    int x0 = 0, y0 = 0;
    while (x0 < 40 && shot.At(x0, 60)[0] != 255) x0++;
    while (y0 < 40 && shot.At(60, y0)[0] != 255) y0++;
    ASSERT_LT(x0, 40);
    ASSERT_LT(y0, 40);
    // The widget in screen pixels, a point being 4/3 of a pixel; its top
    // right 32 × 32 holds the picture.
    const int left = x0 + (int)(50 * s), right = x0 + (int)(250 * s);
    const int top = y0 + (int)((300 - 100) * s), bottom = y0 + (int)((300 - 50) * s);
    int red = 0, off = 0, compared = 0;
    for (int y = top + 2; y < bottom - 2; y++) {
      for (int x = left + 2; x < right - 2; x++) {
        const unsigned char* p = shot.At(x, y);
        if (x >= right - 34 && y < top + 34) {
          // Any shade of the picture's red, its dark outline included.
          red += p[0] > p[1] + 60 && p[0] > p[2] + 60;
          continue;
        }
        const unsigned char* q = oracle.At(x - x0, y - y0);
        const int tint[3] = {251, 246, 231};
        ++compared;
        for (int c = 0; c < 3; c++)
          if (std::abs(p[c] - q[c] * tint[c] / 255) > 3) {
            ++off;
            break;
          }
      }
    }
    EXPECT_EQ(r.picture, red > 150) << red << "\n" << log;
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(0, off) << "of " << compared;
  }
}

}  // namespace

namespace {

// A trust file without certificates is an error, not a quiet start.
TEST(SgVxViewScreen, TrustFileWithoutCertificatesIsRefused) {
  const std::string pdf = sgtest::Fixture("screen_trust.pdf", "form");
  const std::string empty = vxtest::ScratchDir() + "/empty.pem";
  vxtest::WriteFile(empty, "not a certificate\n");
  for (const std::string& trust : {empty, vxtest::ScratchDir() + "/missing.pem"}) {
    SCOPED_TRACE(trust);
    std::string out;
    int rc =
        vxtest::RunCommand(SanitizerEnv() + "QT_QPA_PLATFORM=offscreen " + std::string(VX_VXVIEW) +
                               " -q -V -T " + Q(trust) + " " + Q(pdf) + " 2>&1",
                           &out);
    EXPECT_NE(0, rc);
    EXPECT_NE(std::string::npos, out.find("vxview: no certificates in " + trust)) << out;
  }
}

}  // namespace

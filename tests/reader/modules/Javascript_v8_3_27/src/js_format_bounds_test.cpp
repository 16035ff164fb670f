// The native helpers refuse formats no form needs instead of working past
// the job's time limit, with an error the script can catch.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "js_form_fixture.h"
#include "test_support.h"

namespace {

// Helpers that expand a format, picture or mask: each refuses one longer
// than the bound at once, with an error the script can catch, and takes
// one at the bound.
TEST(NativeHelperFormats, OverlongFormatsAreRefusedAndTheBoundItselfIsTaken) {
  struct {
    const char* name;
    const char* call;  // F stands for the format
  } rows[] = {
      {"util.printd", "util.printd(F, new Date(2020, 0, 2))"},
      {"util.printf", "util.printf(F, 1)"},
      {"util.printx", "util.printx(F, 'abc')"},
      {"util.scand", "util.scand(F, '2020/01/02')"},
      {"AF date format", "AFDate_FormatEx(F)"},
      {"AF date format", "AFTime_FormatEx(F)"},
      {"AF date keystroke", "AFDate_KeystrokeEx(F)"},
      {"AFSpecial_KeystrokeEx", "AFSpecial_KeystrokeEx(F)"},
      {"AFParseDateEx", "AFParseDateEx('2020/01/02', F)"},
  };
  std::string in = jsform::WriteForm("formats.pdf");
  std::string script = vxtest::ScratchDir() + "/formats.js";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.call);
    // 800 KB of "mm" (a month each), then exactly the bound.
    std::ostringstream text;
    text << "function attempt(F) { try { " << row.call
         << "; return 'taken'; } catch (e) { return e.name + ': ' + e.message; } }\n"
         << "app.log(attempt(new Array(400001).join('mm')));\n"
         << "app.log(attempt(new Array(2049).join('mm')));\n";
    vxtest::WriteFile(script, text.str());
    std::string out;
    int status = vxtest::RunCommand(std::string(VX_VXJS) + " -s app.javascript.job.timelimit=10 " +
                                        jsform::Sh(in) + " " + jsform::Sh(script) + " 2>&1",
                                    &out);
    EXPECT_EQ(0, status) << out.substr(0, 2000);
    std::string refused = std::string("event=javascriptLog:RangeError: ") + row.name +
                          ": the format is longer than 4096 characters\n";
    EXPECT_NE(std::string::npos, out.find(refused)) << out.substr(0, 2000);
    EXPECT_NE(std::string::npos, out.find("event=javascriptLog:taken\n")) << out.substr(0, 2000);
  }
}

}  // namespace

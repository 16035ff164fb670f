// The Document and Field objects as vxjs runs them on files, checked with
// pdfinfo, qpdf, jq, md5sum, stat and modrec, both ways.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "js_form_fixture.h"
#include "js_widget_form.h"
#include "test_support.h"

namespace {

using jsform::Out;
using jsform::Sh;

struct vxjs_run {
  int status = -1;
  std::string out;
  std::vector<std::string> events;  // "event=" lines without the prefix
  std::vector<std::string> logs;    // app.log texts
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : events)
      if (e == event) n++;
    return n;
  }
};

// Runs the script text on `in` (saved to `out` when given).
vxjs_run Vxjs(const std::string& in, const std::string& script, const std::string& out = "",
              const std::string& options = "") {
  std::string path = vxtest::ScratchDir() + "/script.js";
  vxtest::WriteFile(path, script);
  std::string command = std::string(VX_VXJS) + " " + options;
  if (!out.empty()) command += " -o " + Sh(out);
  command += " " + Sh(in) + " " + Sh(path) + " 2>&1";
  vxjs_run run;
  run.status = vxtest::RunCommand(command, &run.out);
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("event=javascriptLog:", 0) == 0)
      run.logs.push_back(line.substr(20));
    else if (line == "event=javascriptLog")
      run.logs.push_back("");
    else if (line.rfind("event=", 0) == 0)
      run.events.push_back(line.substr(6));
  }
  return run;
}

std::string PdfInfo(const std::string& path, const std::string& key) {
  return Out("pdfinfo " + Sh(path) + " | sed -n 's/^" + key + ": *//p'");
}

// A NUL inside a string literal is part of the script file: vxjs and
// jsbench read every byte and run the script whole (they used to stop at
// the NUL and report a syntax error).
TEST(ScriptFile, NulInsideAStringLiteralRuns) {
  const std::string script = std::string("var s = \"a") + '\0' +
                             "b\";\nvar result = s.length + ':' + s.charCodeAt(1) + ':' + "
                             "s.charAt(2);\n";
  vxjs_run run = Vxjs(jsform::WriteForm("nul.pdf"), script + "app.log(result);\n");
  EXPECT_EQ(0, run.status) << run.out;
  ASSERT_EQ(1u, run.logs.size()) << run.out;
  EXPECT_EQ("3:0:b", run.logs[0]);

  const std::string path = vxtest::ScratchDir() + "/nul_bench.js";
  ASSERT_TRUE(vxtest::WriteFile(path, script));
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand(std::string(VX_JSBENCH) + " jobs 2 " + Sh(path) + " 2>&1", &out))
      << out;
  EXPECT_NE(std::string::npos, out.find("\nresult 3:0:b\n")) << out;
}

TEST(DocumentFile, TitleWriteReachesPdfinfoAndMarksOnce) {
  std::string in = jsform::WriteForm("title.pdf");
  std::string out = vxtest::ScratchDir() + "/title_out.pdf";
  // Both ways: what pdfinfo reads is what the script reads.
  vxjs_run read = Vxjs(in, "app.log(title + '|' + author + '|' + subject + '|' + creator);");
  ASSERT_EQ(0, read.status) << read.out;
  ASSERT_EQ(1u, read.logs.size()) << read.out;
  EXPECT_EQ(PdfInfo(in, "Title") + "|" + PdfInfo(in, "Author") + "|" + PdfInfo(in, "Subject") +
                "|" + PdfInfo(in, "Creator"),
            read.logs[0]);
  vxjs_run run = Vxjs(in, "title = 42; app.log(typeof title + ':' + title);", out);
  ASSERT_EQ(0, run.status) << run.out;
  EXPECT_EQ("42", PdfInfo(out, "Title"));
  EXPECT_EQ(1, run.Count("isModifiedChanged")) << run.out;
  EXPECT_EQ("string:42", run.logs.at(0));
  EXPECT_EQ("", Out("qpdf --check " + Sh(out) + " >/dev/null && echo -n"));
}

TEST(DocumentFile, ACopyWithoutModifyPermissionStaysAsItWas) {
  std::string in = jsform::WriteForm("perm.pdf");
  std::string locked = vxtest::ScratchDir() + "/perm_locked.pdf";
  Out("qpdf --encrypt '' owner 256 --modify=none -- " + Sh(in) + " " + Sh(locked));
  std::string out = vxtest::ScratchDir() + "/perm_out.pdf";
  vxjs_run run = Vxjs(locked, "title = 42; author = 'x'; app.log(title + '|' + dirty);", out);
  ASSERT_EQ(0, run.status) << run.out;
  EXPECT_EQ("Form|false", run.logs.at(0));
  EXPECT_EQ(0, run.Count("isModifiedChanged"));
  EXPECT_EQ("Form", PdfInfo(out, "Title"));
  EXPECT_EQ(Out("md5sum < " + Sh(locked)), Out("md5sum < " + Sh(out)));
}

TEST(DocumentFile, NoInfoDictionaryReadsUndefined) {
  std::string in = jsform::WriteForm("noinfo.pdf", false);
  vxjs_run run = Vxjs(in,
                      "title = 'x'; app.log([typeof title, typeof author, typeof info, "
                      "typeof creationDate, dirty].join());");
  ASSERT_EQ(0, run.status) << run.out;
  EXPECT_EQ("undefined,undefined,undefined,undefined,false", run.logs.at(0));
}

TEST(DocumentFile, InfoKeysAndTypesEqualQpdf) {
  std::string in = jsform::WriteForm("info.pdf");
  vxjs_run run = Vxjs(in,
                      "var i = info, k = Object.keys(i).sort(), o = [];"
                      "for (var n of k) o.push(n + ':' + typeof i[n]); app.log(o.join(' '));");
  ASSERT_EQ(0, run.status) << run.out;
  // qpdf's view of the Info dictionary: strings and names are strings,
  // arrays have no script property.
  std::string expected =
      Out("qpdf --json=2 --json-key=qpdf " + Sh(in) +
          " | jq -r '.qpdf[1][\"obj:6 0 R\"].value | to_entries | map(select(.value|type != "
          "\"array\")) | map(.key[1:] + \":\" + (if (.value|type) == \"boolean\" then \"boolean\" "
          "elif (.value|type) == \"number\" then \"number\" else \"string\" end)) | sort | join(\" "
          "\")'");
  EXPECT_EQ(expected, run.logs.at(0));
  EXPECT_NE(std::string::npos, expected.find("Custom:number"));
  EXPECT_NE(std::string::npos, expected.find("Flag:boolean"));
}

TEST(DocumentFile, NumFieldsFilesizeAndPaths) {
  std::string in = jsform::WriteForm("count.pdf");
  vxjs_run run =
      Vxjs(in, "app.log([numFields, numPages, filesize, documentFileName, path].join('|'));");
  ASSERT_EQ(0, run.status) << run.out;
  std::string fields = Out("qpdf --json=1 --json-key=acroform " + Sh(in) +
                           " | jq '[.acroform.fields[].fullname] | unique | length'");
  std::string expected = fields + "|" + Out("qpdf --show-npages " + Sh(in)) + "|" +
                         Out("stat -c %s " + Sh(in)) + "|count.pdf|/" + in;
  EXPECT_EQ(expected, run.logs.at(0));
}

TEST(FieldFile, ValueWriteSavedWithStateAndOneRecord) {
  std::string in = jsform::WriteForm("value.pdf");
  std::string out = vxtest::ScratchDir() + "/value_out.pdf";
  vxjs_run run = Vxjs(in, "getField('t').value = '5'; app.log(getField('t').value);", out);
  ASSERT_EQ(0, run.status) << run.out;
  EXPECT_EQ("5", run.logs.at(0));
  EXPECT_EQ(1, run.Count("isModifiedChanged"));
  EXPECT_EQ("5", Out("qpdf --json=1 --json-key=acroform " + Sh(out) +
                     " | jq -r '.acroform.fields[] | select(.fullname == \"t\") | .value'"));
  // The field's state entry is keyed by the MD5 of its name.
  std::string key = Out("printf %s t | md5sum | cut -d' ' -f1");
  std::string keys = Out("qpdf --json=2 --json-key=qpdf " + Sh(out) +
                         " | jq -r '.qpdf[1] | to_entries[] | .value.value | objects | "
                         "select(has(\"/FieldStates\")) | .[\"/FieldStates\"]' | head -1");
  std::string states =
      Out("qpdf --json=2 --json-key=qpdf " + Sh(out) + " | jq -r '.qpdf[1][\"obj:" +
          Out("echo " + Sh(keys) + " | cut -d' ' -f1") + " 0 R\"].value | keys | join(\" \")'");
  EXPECT_NE(std::string::npos, states.find("/" + key)) << states;
  // One record from '' to '5' in the saved versions.
  EXPECT_EQ(">5", Out(std::string(VX_MODREC) + " " + Sh(out) +
                      " export | jq -r '[.[].records[] | select(.name == \"t\") | .old_val + "
                      "\">\" + .new_val] | join(\" \")'"));
  // The same value again: no record, no mark, nothing to save.
  std::string again = vxtest::ScratchDir() + "/value_again.pdf";
  vxjs_run same = Vxjs(out, "getField('t').value = 5; app.log(dirty);", again);
  EXPECT_EQ("false", same.logs.at(0));
  EXPECT_EQ(0, same.Count("isModifiedChanged"));
  EXPECT_EQ(Out("md5sum < " + Sh(out)), Out("md5sum < " + Sh(again)));
}

// What the widget properties and methods write, as qpdf, pdfinfo,
// pdftotext and pdftoppm read the saved file.
std::string WidgetEntry(const std::string& path, const std::string& name, const std::string& key) {
  return Out("qpdf --json=2 --json-key=qpdf " + Sh(path) +
             " | jq -c '[.qpdf[1][] | .value | objects | select(.[\"/T\"] == \"u:" + name +
             "\")][0][\"" + key + "\"]'");
}

TEST(WidgetFile, DisplayPrintAndRectInTheSavedFile) {
  std::string in = jsform::WriteWidgetForm("widgets_in.pdf");
  std::string out = vxtest::ScratchDir() + "/widgets_out.pdf";
  vxjs_run run = Vxjs(in,
                      "getField('t').display = display.hidden; getField('pb').print = false; "
                      "getField('far').rect = [100, 250, 300, 150]; "
                      "getField('fs').rect = [300, 400, 400, 300]; "
                      "getField('cb').borderStyle = 'beveled'; getField('cb').lineWidth = 2; "
                      "getField('r').checkThisBox(1);",
                      out);
  ASSERT_EQ(0, run.status) << run.out;
  EXPECT_EQ("6", WidgetEntry(out, "t", "/F"));
  EXPECT_EQ("0", WidgetEntry(out, "pb", "/F"));
  EXPECT_EQ("{\"/S\":\"/B\",\"/W\":2}", WidgetEntry(out, "cb", "/BS"));
  EXPECT_EQ("[70,120,120,130]", WidgetEntry(out, "fs", "/Rect"));
  // Page 2 has no crop box: its media box clips.
  std::string box = Out("pdfinfo -box -f 2 -l 2 " + Sh(out) +
                        " | sed -n 's/^Page *2 CropBox: *//p' | tr -s ' ' ','");
  EXPECT_EQ("0.00,0.00,200.00,200.00", box);
  EXPECT_EQ("[100,150,200,200]", WidgetEntry(out, "far", "/Rect"));
  // The three radios: only the second is on.
  std::string states = Out("qpdf --json=2 --json-key=qpdf " + Sh(out) +
                           " | jq -r '[.qpdf[1][] | .value | objects | select(.[\"/Parent\"] "
                           "== \"9 0 R\" or .[\"/Parent\"] == \"8 0 R\") | .[\"/AS\"]] | "
                           "join(\" \")'");
  EXPECT_EQ("/Off /b /Off", states);
  // Options stay as they were.
  std::string again = vxtest::ScratchDir() + "/widgets_options.pdf";
  ASSERT_EQ(0, Vxjs(out,
                    "var f = getField('t'); f.alignment = 'left'; f.charLimit = 1; "
                    "f.textSize = 30; f.multiline = true; f.userName = 'x';",
                    again)
                   .status);
  for (const char* key : {"/Q", "/MaxLen", "/DA", "/Ff", "/TU"})
    EXPECT_EQ(WidgetEntry(out, "t", key), WidgetEntry(again, "t", key)) << key;
}

// A hidden widget leaves its area as blank as the page around it, in the
// rendering of an outside tool.
TEST(WidgetFile, HiddenWidgetsLeaveTheirAreaBlank) {
  std::string in = jsform::WriteWidgetForm("hidden_in.pdf");
  std::string shown = vxtest::ScratchDir() + "/shown.pdf";
  std::string hidden = vxtest::ScratchDir() + "/hidden.pdf";
  ASSERT_EQ(0, Vxjs(in, "getField('t').value = '8';", shown).status);
  ASSERT_EQ(0,
            Vxjs(in, "getField('t').value = '8'; getField('t').display = display.hidden;", hidden)
                .status);
  std::string dir = vxtest::ScratchDir();
  Out("pdftoppm -r 72 -f 1 -l 1 -png " + Sh(shown) + " " + Sh(dir + "/shown"));
  Out("pdftoppm -r 72 -f 1 -l 1 -png " + Sh(hidden) + " " + Sh(dir + "/hidden"));
  // t sits at [10 180 60 190] with a red background: 72 dpi, page height
  // 200 (top-left origin).
  auto ink = [&](const std::string& png) {
    return Out("convert " + Sh(png) +
               " -crop 50x10+10+10 -colorspace gray -format '%[fx:minima]' info:");
  };
  EXPECT_EQ("1", ink(dir + "/hidden-1.png"));
  EXPECT_NE("1", ink(dir + "/shown-1.png"));
}

// A format script's text is what the widget shows: pdftotext finds it
// inside the widget's rectangle.
TEST(WidgetFile, FormatResultAppearsInTheWidget) {
  std::string in = jsform::WriteWidgetForm(
      "format_in.pdf",
      "/AA << /F << /S /JavaScript /JS (event.value = 'Fmt' + event.value;) >> >> ");
  std::string out = vxtest::ScratchDir() + "/format_out.pdf";
  ASSERT_EQ(0, Vxjs(in, "getField('t').value = '42';", out).status);
  std::string word = Out("pdftotext -f 1 -l 1 -bbox " + Sh(out) +
                         " - | grep -o '<word[^>]*>Fmt42</word>' | head -1");
  ASSERT_FALSE(word.empty()) << Out("pdftotext -f 1 -l 1 " + Sh(out) + " -");
  // xMin, yMin, xMax, yMax from the top-left corner; t is [10 180 60 190].
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(4, sscanf(word.c_str(), "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                      &x0, &y0, &x1, &y1))
      << word;
  EXPECT_GE(x0, 10 - 0.5);
  EXPECT_LE(x1, 60 + 0.5);
  EXPECT_GE(y0, 200 - 190 - 0.5);
  EXPECT_LE(y1, 200 - 180 + 0.5);
  EXPECT_EQ("\"u:42\"", WidgetEntry(out, "t", "/V"));
}

}  // namespace

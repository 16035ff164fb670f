// AFSimple_Calculate over the fields of a generated form: text, combo,
// list, check box, radio buttons and a parent, against node's arithmetic.
#include <math.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../framework/document/docmodel_fixture.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/form/rf_interform.h"
#include "js_test_fixture.h"

namespace {

// Builds a text field and its widget as one dictionary. Name and value go unescaped into PDF
// literal strings, so neither may hold an unbalanced parenthesis or a backslash.
std::string Text(const std::string& name, const std::string& value) {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [0 0 10 10] /V (" +
         value + ") >>";
}

// Objects from 4: a 1.1, b 2.2, big 12345678901234567.5, combo 3, list 4,
// chk checked with export 5, radio group r (6 on, 7 off), parent p with
// p.x 10 and p.y 20, empty e, words w.
std::string CalcPdf() {
  // Object numbers come from position: the first entry is object 4, and the references in the
  // dictionaries rely on that. An entry added in the middle shifts all later numbers, so /Kids,
  // /Parent, the `20 0 R` appearances and both lists below would have to change with it.
  std::vector<std::string> bodies = {
      Text("a", "1.1"),                    // 4
      Text("b", "2.2"),                    // 5
      Text("big", "12345678901234567.5"),  // 6
      "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (combo) /Rect [0 0 10 10] "
      "/Opt [(3) (8)] /V (3) >>",  // 7
      "<< /Type /Annot /Subtype /Widget /FT /Ch /T (list) /Rect [0 0 10 10] "
      "/Opt [(4) (9)] /V (4) /I [0] >>",  // 8
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (chk) /Rect [0 0 10 10] /V /5 /AS /5 "
      "/AP << /N << /5 20 0 R /Off 20 0 R >> >> >>",                  // 9
      "<< /FT /Btn /Ff 49152 /T (r) /V /6 /Kids [11 0 R 12 0 R] >>",  // 10
      "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /Rect [0 0 10 10] /AS /6 "
      "/AP << /N << /6 20 0 R /Off 20 0 R >> >> >>",  // 11
      "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /Rect [0 0 10 10] /AS /Off "
      "/AP << /N << /7 20 0 R /Off 20 0 R >> >> >>",  // 12
      "<< /T (p) /Kids [14 0 R 15 0 R] >>",           // 13
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Parent 13 0 R /T (x) /Rect [0 0 10 10] "
      "/V (10) >>",  // 14
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Parent 13 0 R /T (y) /Rect [0 0 10 10] "
      "/V (20) >>",                            // 15
      Text("e", ""),                           // 16
      Text("w", "1,5"),                        // 17
      Text("out", ""),                         // 18
      Text("neg", "-3"),                       // 19
      "<< /Length 0 >>\nstream\n\nendstream",  // 20
  };
  // The first list holds the page's widgets, so it leaves out 10 and 13, which are only parents.
  // /Fields is the reverse: it names the roots 10 and 13, and their children are reached through
  // /Kids.
  return docfix::WriteDoc("calc.pdf",
                          {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 11 0 R 12 0 R "
                           "14 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R"},
                          bodies,
                          "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R "
                          "13 0 R 16 0 R 17 0 R 18 0 R 19 0 R] >>");
}

class Calculate : public jstest::ScriptTest {};

}  // namespace

// Node computes the expected strings first, in one run for the whole table. Then each row runs as
// a script in the document's runtime, and the string left in the event value is compared with
// node's line of the same index.
TEST_F(Calculate, CombinesFieldsLikeNode) {
  docfix::open_doc opened(CalcPdf());
  ASSERT_NE(opened.doc, nullptr);
  CJS_Runtime* runtime = static_cast<CJS_Runtime*>(opened.doc->GetJSRuntime());
  ASSERT_NE(runtime, nullptr);
  CJS_Context* context = static_cast<CJS_Context*>(runtime->NewContext());
  // `list` is pasted into the call as it stands, so it carries its own quotes or brackets. The
  // rows fix the edge cases: a name without a field is skipped, an empty field counts as 0 (MAX of
  // -3 and e is 0), a trailing comma adds nothing, "1,5" reads as 1.5, and PRD over no fields is
  // 0, not 1. AVG divides by the fields found below a parent: p and chk give 35 / 3, not 35 / 2.
  struct {
    const char* name;
    const char* list;  // a script expression
    const char* node;  // the numbers node combines
  } rows[] = {
      {"SUM", "'a, b'", "sum([1.1, 2.2])"},
      {"SUM", "['a', 'b', 'combo', 'list', 'chk', 'r', 'p']",
       "sum([1.1, 2.2, 3, 4, 5, 6, 10, 20])"},
      {"PRD", "'a, b, combo'", "prd([1.1, 2.2, 3])"},
      {"prd", "'combo, list'", "prd([3, 4])"},
      {"AVG", "'p, chk'", "sum([10, 20, 5]) / 3"},
      {"avg", "'a, b'", "sum([1.1, 2.2]) / 2"},
      {"MIN", "'nothing, p, chk'", "Math.min(10, 20, 5)"},
      {"MAX", "'nothing, neg, e'", "Math.max(-3, 0)"},
      {"MIN", "'a, b'", "Math.min(1.1, 2.2)"},
      {"SUM", "'a, b, '", "sum([1.1, 2.2])"},
      {"SUM", "'big, a'", "sum([12345678901234567.5, 1.1])"},
      {"SUM", "'w'", "1.5"},
      {"SUM", "'nothing'", "0"},
      {"PRD", "'nothing'", "0"},
      {"AVG", "''", "0"},
  };
  // `out` rounds to six decimals before printing, which hides binary noise: 1.1 + 2.2 is
  // 3.3000000000000003, the floor of 3300000.49 is 3300000, and the line reads 3.3. For 35 / 3 it
  // prints 11.666667.
  std::string program =
      "const sum = a => a.reduce((x, y) => x + y, 0), prd = a => a.reduce((x, y) => x * y, 1);\n"
      "const out = (x) => console.log(String(Math.floor(x * 1e6 + 0.49) / 1e6));\n";
  // One printed line per row, in table order; the comparison by index depends on it.
  for (const auto& row : rows) program += std::string("out(") + row.node + ");\n";
  std::string path = vxtest::ScratchDir() + "/calc.js";
  // The temporary stream is flushed and closed at the end of this statement, so the script is
  // complete on disk before node opens it.
  std::ofstream(path) << program;
  FILE* pipe = popen(("node " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr) << "node is needed";
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
  // pclose waits for node and returns its exit status, so a script that throws fails here and not
  // as a puzzling mismatch later. The pipe has been read to its end by then.
  ASSERT_EQ(0, pclose(pipe)) << "node failed";
  std::istringstream in(text);
  std::vector<std::string> expected;
  std::string line;
  while (std::getline(in, line)) expected.push_back(line);
  // The loop below runs to expected.size() but also indexes `rows`, so the two counts must agree.
  ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), expected.size());

  v8::Isolate* isolate = runtime->GetIsolate();
  for (size_t i = 0; i < expected.size(); i++) {
    // A starting text that no row expects, so a call that writes nothing cannot pass.
    vx_wstring value = L"stale";
    bool rc = true;
    // Hands the context the address of this row's value before the script runs; the script's
    // result comes back through it. The string is new in each pass, so this has to be repeated for
    // each row.
    context->OnField_Calculate(nullptr, nullptr, &value, &rc);
    std::string script =
        std::string("AFSimple_Calculate('") + rows[i].name + "', " + rows[i].list + ")";
    {
      // V8 needs this order: lock the isolate, enter it, open a handle scope, then enter a
      // context. `result` is a local handle and is valid only inside this block, while `value` is
      // an ordinary string and can be checked after it.
      v8::Locker locker(isolate);
      v8::Isolate::Scope isolateScope(isolate);
      v8::HandleScope scope(isolate);
      v8::Context::Scope contextScope(runtime->NewJSContext());
      v8::Local<v8::Value> result;
      ZODUErr error;
      vx_wstring wide = vx_wstring::FromUTF8(script.c_str());
      ASSERT_EQ(0, JS_Execute(isolate, context, wide.c_str(), 0, result, &error));
      EXPECT_TRUE(result->IsUndefined()) << script;
    }
    EXPECT_EQ(expected[i], jstest::U8(value)) << script;
  }
  // Wrong arguments: undefined, the value untouched.
  vx_wstring value = L"kept";
  bool rc = true;
  // The strings of the loop are gone, so the context must be pointed at a living one before
  // another script runs.
  context->OnField_Calculate(nullptr, nullptr, &value, &rc);
  {
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(runtime->NewJSContext());
    v8::Local<v8::Value> result;
    ZODUErr error;
    // Too few arguments, a second argument that is neither string nor array, and one argument too
    // many. The last would be a valid call without its extra 1.
    for (const wchar_t* call : {L"AFSimple_Calculate('SUM')", L"AFSimple_Calculate('SUM', 5)",
                                L"AFSimple_Calculate('SUM', 'a', 1)"}) {
      ASSERT_EQ(0, JS_Execute(isolate, context, call, 0, result, &error));
      EXPECT_TRUE(result->IsUndefined());
    }
  }
  EXPECT_EQ("kept", jstest::U8(value));
  runtime->ReleaseContext(context);
}

namespace {

// CPU time of the whole process, all threads included, which matches what process.cpuUsage reports
// on node's side. Time spent waiting for a child process does not count.
double CpuSeconds() {
  struct timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// CPU seconds node takes for `body` (a loop), the smallest of three runs.
double NodeSeconds(const std::string& body) {
  std::string path = vxtest::ScratchDir() + "/bench.js";
  std::ofstream(path) << "let best = 1e9;\nfor (let r = 0; r < 3; r++) {\n"
                         "  const start = process.cpuUsage();\n"
                      << body
                      << "\n  const used = process.cpuUsage(start);\n"
                         "  best = Math.min(best, (used.user + used.system) / 1e6);\n}\n"
                         "console.log(best);\n";
  FILE* pipe = popen(("node " + path).c_str(), "r");
  // The ASSERT macros return without a value and so cannot be used in a function that returns
  // double; the explicit return below takes their place.
  EXPECT_NE(pipe, nullptr) << "node is needed";
  if (!pipe) return 0;
  char buffer[64] = "";
  // With no output the buffer is made empty and atof yields 0.
  if (!fgets(buffer, sizeof(buffer), pipe)) buffer[0] = 0;
  EXPECT_EQ(0, pclose(pipe));
  return atof(buffer);
}

}  // namespace

// Run by bench/js_af_ratio.sh (--gtest_also_run_disabled_tests): the CPU
// seconds of 1e5 calls as one script job beside node, smallest of three.
TEST_F(Calculate, DISABLED_Bench) {
  std::vector<std::string> bodies;
  std::string fields = "/AcroForm << /Fields [";
  std::string annots, list;
  // Fields f0 to f99 are objects 4 to 103 and hold 0.5 to 99.5. Their sum is 4950 + 100 * 0.5 =
  // 5000, the value checked at the end.
  for (int i = 0; i < 100; i++) {
    bodies.push_back(Text("f" + std::to_string(i), std::to_string(i) + ".5"));
    fields += std::to_string(4 + i) + " 0 R ";
    annots += std::to_string(4 + i) + " 0 R ";
    list += (i ? ", f" : "f") + std::to_string(i);
  }
  docfix::open_doc opened(docfix::WriteDoc("bench.pdf", {annots}, bodies, fields + "] >>"));
  ASSERT_NE(opened.doc, nullptr);
  CJS_Runtime* runtime = static_cast<CJS_Runtime*>(opened.doc->GetJSRuntime());
  CJS_Context* context = static_cast<CJS_Context*>(runtime->NewContext());
  v8::Isolate* isolate = runtime->GetIsolate();
  // Runs the script three times and keeps the smallest time. The clock starts after the scopes and
  // the string conversion, so only JS_Execute is measured. EXPECT is used because the lambda
  // returns a double.
  auto ours = [&](const std::string& script) {
    double best = 1e9;
    for (int r = 0; r < 3; r++) {
      v8::Locker locker(isolate);
      v8::Isolate::Scope isolateScope(isolate);
      v8::HandleScope scope(isolate);
      v8::Context::Scope contextScope(runtime->NewJSContext());
      v8::Local<v8::Value> result;
      ZODUErr error;
      vx_wstring wide = vx_wstring::FromUTF8(script.c_str());
      double start = CpuSeconds();
      EXPECT_EQ(0, JS_Execute(isolate, context, wide.c_str(), 0, result, &error))
          << jstest::U8(vx_wstring(error.message.c_str()));
      best = std::min(best, CpuSeconds() - start);
    }
    return best;
  };
  auto report = [](const char* what, double a, double b) {
    printf("[ figure ] %s: ours %.4f s, node %.4f s, ratio %.1f\n", what, a, b, a / b);
  };
  vx_wstring value = L"1234,5", change;
  int selStart = 0, selEnd = 0;
  bool rc = true;
  // Sets up the event that the AFNumber_Keystroke loop works on. It is given addresses of locals,
  // which therefore live at test scope, beyond all the timed runs.
  context->OnField_Keystroke(&change, L"", false, false, &selEnd, &selStart, false, nullptr, &value,
                             true, false, &rc);
  double parse = ours(
      "var t; for (var i = 0; i < 1e5; i++) t = AFParseDateEx('03/05/2024 14:07', "
      "'mm/dd/yyyy HH:MM');");
  double parseNode = NodeSeconds(
      "  let s; for (let i = 0; i < 1e5; i++) s = new Date(Date.parse('2024-03-05T14:07'))"
      ".toISOString();");
  report("AFParseDateEx x1e5 / Date.parse+toISOString", parse, parseNode);
  // JavaScript months count from 0, so 2 is March. The date is built once, outside the loop, and
  // the node figure from the parse benchmark serves again for the ratio.
  double printd = ours(
      "var d = new Date(2024, 2, 5, 14, 7, 9), s; for (var i = 0; i < 1e5; i++) s = "
      "util.printd('mm/dd/yyyy HH:MM', d);");
  report("util.printd x1e5 / Date.parse+toISOString", printd, parseNode);
  double keystroke =
      ours("for (var i = 0; i < 1e5; i++) AFNumber_Keystroke(2, 0, 0, 0, '', true);");
  // Varying texts, so that node cannot fold the loop away.
  double number = NodeSeconds(
      "  const v = [' 1234,5 ', '-1.5e+3', '12', '0,25', '1e+5', '3.14', '42', '7.5'];\n"
      "  let n = 0; for (let i = 0; i < 1e5; i++) n += Number(v[i & 7].replace(',', '.').trim());\n"
      "  if (isNaN(n)) process.exit(1);");
  report("AFNumber_Keystroke commit x1e5 / Number(replace, trim)", keystroke, number);
  // Still true only if the keystroke runs left the text accepted.
  EXPECT_TRUE(rc);
  // Switches the context from the keystroke event to a calculate event on the same string, so the
  // sum replaces the number text.
  context->OnField_Calculate(nullptr, nullptr, &value, &rc);
  // 1000 calls over 100 fields make 1e5 field reads; the node loop converts and adds as many
  // strings.
  double calc = ours("for (var i = 0; i < 1000; i++) AFSimple_Calculate('SUM', '" + list + "');");
  double calcNode = NodeSeconds(
      "  const v = []; for (let i = 0; i < 100; i++) v.push(i + '.5');\n"
      "  let x; for (let k = 0; k < 1000; k++) { let s = 0; for (const t of v) s += Number(t);\n"
      "    x = String(Math.floor(s * 1e6 + 0.49) / 1e6); }");
  report("AFSimple_Calculate over 100 fields x1000 / node sum of Number()", calc, calcNode);
  EXPECT_EQ("5000", jstest::U8(value));
  runtime->ReleaseContext(context);
}

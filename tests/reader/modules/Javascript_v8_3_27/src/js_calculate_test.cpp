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

std::string Text(const std::string& name, const std::string& value) {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [0 0 10 10] /V (" +
         value + ") >>";
}

// Objects from 4: a 1.1, b 2.2, big 12345678901234567.5, combo 3, list 4,
// chk checked with export 5, radio group r (6 on, 7 off), parent p with
// p.x 10 and p.y 20, empty e, words w.
std::string CalcPdf() {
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
  return docfix::WriteDoc("calc.pdf",
                          {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 11 0 R 12 0 R "
                           "14 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R"},
                          bodies,
                          "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R "
                          "13 0 R 16 0 R 17 0 R 18 0 R 19 0 R] >>");
}

class Calculate : public jstest::ScriptTest {};

}  // namespace

TEST_F(Calculate, CombinesFieldsLikeNode) {
  docfix::open_doc opened(CalcPdf());
  ASSERT_NE(opened.doc, nullptr);
  CJS_Runtime* runtime = static_cast<CJS_Runtime*>(opened.doc->GetJSRuntime());
  ASSERT_NE(runtime, nullptr);
  CJS_Context* context = static_cast<CJS_Context*>(runtime->NewContext());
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
  std::string program =
      "const sum = a => a.reduce((x, y) => x + y, 0), prd = a => a.reduce((x, y) => x * y, 1);\n"
      "const out = (x) => console.log(String(Math.floor(x * 1e6 + 0.49) / 1e6));\n";
  for (const auto& row : rows) program += std::string("out(") + row.node + ");\n";
  std::string path = vxtest::ScratchDir() + "/calc.js";
  std::ofstream(path) << program;
  FILE* pipe = popen(("node " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr) << "node is needed";
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
  ASSERT_EQ(0, pclose(pipe)) << "node failed";
  std::istringstream in(text);
  std::vector<std::string> expected;
  std::string line;
  while (std::getline(in, line)) expected.push_back(line);
  ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), expected.size());

  v8::Isolate* isolate = runtime->GetIsolate();
  for (size_t i = 0; i < expected.size(); i++) {
    vx_wstring value = L"stale";
    bool rc = true;
    context->OnField_Calculate(nullptr, nullptr, &value, &rc);
    std::string script =
        std::string("AFSimple_Calculate('") + rows[i].name + "', " + rows[i].list + ")";
    {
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
  context->OnField_Calculate(nullptr, nullptr, &value, &rc);
  {
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(runtime->NewJSContext());
    v8::Local<v8::Value> result;
    ZODUErr error;
    for (const wchar_t* call : {L"AFSimple_Calculate('SUM')", L"AFSimple_Calculate('SUM', 5)",
                                L"AFSimple_Calculate('SUM', 'a', 1)"}) {
      ASSERT_EQ(0, JS_Execute(isolate, context, call, 0, result, &error));
      EXPECT_TRUE(result->IsUndefined());
    }
  }
  EXPECT_EQ("kept", jstest::U8(value));
  runtime->ReleaseContext(context);
}
